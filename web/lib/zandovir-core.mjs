// zandovir-core.mjs: the programs of ZANDOVIR (zandovir, zandovir-study) built for
// WebAssembly, run one at a time on a case folder held in memory. The same module
// serves the Node.js runners (web/zandovir-node.mjs) and the page's Web Worker.
//
//   import { runProgram } from './lib/zandovir-core.mjs';
//   const result = await runProgram({
//     program: 'zandovir',            // or 'zandovir-study'
//     args: ['--batch'],              // the program's own command line, as the native one takes it
//     files: { 'dados.ent': bytes },  // the case folder: name -> Uint8Array (strings are taken as UTF-8)
//     clock: { year, month, day, hour, minute, second },  // the local time of the run stamp; null: no clock
//     utf8: true,                     // the user's text is UTF-8 (titles in code page 1252 are shown converted)
//     readOnly: ['dados.ent'],        // names in files that the run may read but not write (optional)
//     folderError: 0,                 // what entering a -C folder meets: 0 none, 2 not found (optional)
//     moduleBase: new URL('./', import.meta.url),  // where <program>.mjs and <program>.wasm are (optional)
//     wasmBinary: undefined,          // the .wasm bytes, when the caller has them already (optional)
//     programName: undefined,         // the name its messages give the program, when not `program` (optional)
//   });
//   // result: { status,                 exit status, as the native program's
//   //           stdout, stderr,         Uint8Array: the bytes the program wrote there
//   //           files,                  { name: Uint8Array }: the whole folder as the run left it
//   //           launches }              [string]: the command lines the run would have given the
//   //                                   command interpreter (editor, viewers), in order; none ran
//
// Every call gets a fresh instance of the program, so nothing of one run reaches
// the next; the module and its compiled code are loaded once per program.
// folderError takes the numbers of the platform's SysError: 0 none, 1 access refused,
// 2 not found, 8 other.

export const SysError = Object.freeze({ none: 0, accessDenied: 1, notFound: 2, other: 8 });

const loaded = new Map();  // program -> { factory, wasm: Promise<Uint8Array> }

const isNode = typeof process === 'object' && process.versions != null && process.versions.node != null;

async function readBytes(url) {
  if (isNode && url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return new Uint8Array(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function programFiles(program, moduleBase, wasmBinary) {
  const key = `${moduleBase}|${program}`;
  if (!loaded.has(key)) {
    if (program !== 'zandovir' && program !== 'zandovir-study') throw new Error(`no program ${program}`);
    const base = new URL(moduleBase);
    loaded.set(key, {
      factory: import(new URL(`${program}.mjs`, base).href).then((m) => m.default),
      wasm: wasmBinary ? Promise.resolve(wasmBinary) : readBytes(new URL(`${program}.wasm`, base)),
    });
  }
  return loaded.get(key);
}

function asBytes(content) {
  return typeof content === 'string' ? new TextEncoder().encode(content) : new Uint8Array(content);
}

// A growing byte buffer for the standard streams.
function byteSink() {
  let bytes = new Uint8Array(1024);
  let length = 0;
  return {
    put(byte) {
      if (byte === null || byte === undefined) return;
      if (length === bytes.length) {
        const grown = new Uint8Array(bytes.length * 2);
        grown.set(bytes);
        bytes = grown;
      }
      bytes[length++] = byte & 0xff;
    },
    take: () => bytes.slice(0, length),
  };
}

// Copies a string into the instance's memory, zero-terminated; the caller frees it.
function cString(instance, text) {
  const bytes = new TextEncoder().encode(text);
  const pointer = instance._malloc(bytes.length + 1);
  instance.HEAPU8.set(bytes, pointer);
  instance.HEAPU8[pointer + bytes.length] = 0;
  return pointer;
}

function putFile(instance, name, content, readOnly) {
  const bytes = asBytes(content);
  const namePointer = cString(instance, name);
  const dataPointer = instance._malloc(Math.max(bytes.length, 1));
  instance.HEAPU8.set(bytes, dataPointer);
  const stored = instance._zandovir_web_put_file(namePointer, dataPointer, bytes.length, readOnly ? 1 : 0);
  instance._free(dataPointer);
  instance._free(namePointer);
  if (!stored) throw new Error(`no memory for ${name}`);
}

export async function runProgram({
  program = 'zandovir',
  args = [],
  files = {},
  clock = null,
  utf8 = true,
  readOnly = [],
  folderError = 0,
  moduleBase = new URL('./', import.meta.url),
  wasmBinary = undefined,
  programName = program,
} = {}) {
  const { factory, wasm } = programFiles(program, moduleBase, wasmBinary);
  const stdout = byteSink();
  const stderr = byteSink();
  const result = { status: null, stdout: null, stderr: null, files: {}, launches: [] };
  const instance = await (await factory)({
    wasmBinary: await wasm,
    thisProgram: program,
    noInitialRun: true,
    print: () => {},
    printErr: () => {},
    preRun: [(module) => module.FS.init(() => null, stdout.put, stderr.put)],
    onExit: (status) => { result.status = status; },
    zandovirHost: {
      takeFile: (name, bytes) => { result.files[name] = bytes; },
      takeLaunch: (line) => { result.launches.push(line); },
    },
  });
  for (const [name, content] of Object.entries(files)) putFile(instance, name, content, readOnly.includes(name));
  if (clock) {
    instance._zandovir_web_set_clock(clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second);
  }
  instance._zandovir_web_set_utf8(utf8 ? 1 : 0);
  instance._zandovir_web_set_folder_error(folderError);
  const namePointer = cString(instance, programName);
  instance._zandovir_web_set_program_name(namePointer);
  instance._free(namePointer);
  try {
    const returned = instance.callMain(args.map(String));
    if (result.status === null) result.status = returned;
  } catch (thrown) {
    if (result.status === null) {
      if (thrown && thrown.name === 'ExitStatus') result.status = thrown.status;
      else throw thrown;
    }
  }
  result.stdout = stdout.take();
  result.stderr = stderr.take();
  return result;
}

// The local date and time of this host in its time zone (TZ in Node.js), as the
// native program reads its clock.
export function localClock(now = new Date()) {
  return {
    year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate(),
    hour: now.getHours(), minute: now.getMinutes(), second: now.getSeconds(),
  };
}
