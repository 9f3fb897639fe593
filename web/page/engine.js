// The one place the page meets the WebAssembly core: a change of the core's
// interface is an edit here and nowhere else.
import { runProgram } from '../lib/zandovir-core.mjs';

// Runs `program` ('zandovir' or 'zandovir-study') with `args` on the case folder
// `files` (name -> Uint8Array) at the calendar `clock`; resolves to
// {status, stdout, stderr, files}. `onProgress` gets a fraction in [0, 1] or null.
export async function runCase({ program, args, files, clock, onProgress }) {
  const result = await runProgram({
    program,
    args,
    files,
    clock,
    wasmBinary: await prepare(program),
    // Messages in UTF-8, as the native program gives them in a UTF-8 locale.
    utf8: true,
    onProgress: onProgress ? (p) => onProgress(progressFraction(p)) : undefined,
  });
  return {
    status: result.status,
    stdout: textOf(result.stdout),
    stderr: textOf(result.stderr),
    files: result.files,
  };
}

// Fetches `program`'s module and .wasm (beside this script) ahead of its run, once:
// a worker made ready while the page is idle starts its run at once.
const prepared = new Map();
export function prepare(program) {
  if (!prepared.has(program)) {
    const base = new URL('./', import.meta.url);
    const bytes = fetch(new URL(`${program}.wasm`, base)).then((response) => {
      if (!response.ok) throw new Error(`cannot load ${program}.wasm: ${response.status}`);
      return response.arrayBuffer();
    });
    prepared.set(program, Promise.all([import(new URL(`${program}.mjs`, base).href), bytes])
      .then(([, buffer]) => new Uint8Array(buffer)));
  }
  return prepared.get(program);
}

// The core may report progress as a fraction or as {done, total}; either becomes a fraction.
function progressFraction(p) {
  if (typeof p === 'number') return Math.min(1, Math.max(0, p));
  if (p && typeof p.done === 'number' && p.total > 0) return Math.min(1, p.done / p.total);
  if (p && typeof p.fraction === 'number') return p.fraction;
  return null;
}

// The standard streams as text: UTF-8, the encoding the run was given.
function textOf(stream) {
  if (typeof stream === 'string') return stream;
  if (stream instanceof Uint8Array) return new TextDecoder('utf-8').decode(stream);
  return '';
}
