// The run's own thread: the WebAssembly core runs here, so that the page stays
// responsive; the page ends a run by terminating this worker.
import { runCase, prepare } from './engine.js';
import { readTable } from './tables.js';

const tableNames = ['T', 'u', 'e', 's'];

// Helpers that read u, e and s while this thread reads T; made as the worker is
// readied for zandovir, so that they are ready when the core has finished.
let readers = [];
function makeReaders() {
  if (readers.length === 0) {
    readers = tableNames.slice(1).map(() => new Worker(new URL('./tables-worker.js', import.meta.url), { type: 'module' }));
  }
}

function readElsewhere(reader, bytes) {
  return new Promise((resolve, reject) => {
    reader.onmessage = (event) => resolve(event.data);
    reader.onerror = (event) => reject(new Error(event.message || 'a table could not be read'));
    reader.postMessage({ bytes }, [bytes.buffer]);
  });
}

// A view into a larger buffer would carry all of it: each file goes as its own.
function ownBuffer(bytes) {
  return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
}

// The tables of the run read into columns; their bytes come back into `files`.
async function readTables(files) {
  const present = tableNames.filter((name) => files[`${name}.dat`]?.length > 0);
  const tables = {};
  const elsewhere = present.slice(1).map((name, k) => readElsewhere(readers[k], files[`${name}.dat`]).then((read) => {
    files[`${name}.dat`] = read.bytes;
    tables[name] = read.columns;
  }));
  if (present.length > 0) tables[present[0]] = readTable(files[`${present[0]}.dat`]);
  await Promise.all(elsewhere);
  return tables;
}

self.onmessage = async (event) => {
  if (event.data.type === 'prepare') {
    prepare(event.data.program).catch(() => {});  // a failed fetch is told by the run that needs it
    if (event.data.program === 'zandovir') makeReaders();
    return;
  }
  const { program, args, files, clock } = event.data;
  let lastSent = -2;
  // The bar moves by whole percents; null while the core works without telling.
  const progress = (fraction, phase) => {
    const step = fraction === null ? -1 : Math.floor(fraction * 100);
    if (step !== lastSent || phase) { lastSent = step; self.postMessage({ type: 'progress', fraction, phase }); }
  };
  try {
    progress(null, 'solving and writing the files');
    const started = performance.now();
    const result = await runCase({ program, args, files, clock, onProgress: (fraction) => progress(fraction) });
    const timings = { coreMs: performance.now() - started };
    for (const name of Object.keys(result.files)) result.files[name] = ownBuffer(result.files[name]);
    progress(0.8, 'reading the tables for the plots');
    if (program === 'zandovir') makeReaders();
    const tables = program === 'zandovir' ? await readTables(result.files) : {};
    const transfer = [...Object.values(result.files).map((b) => b.buffer), ...Object.values(tables).flat().map((c) => c.buffer)];
    timings.readMs = performance.now() - started - timings.coreMs;
    self.postMessage({ type: 'done', result, tables, timings }, transfer);
  } catch (error) {
    self.postMessage({ type: 'crash', message: String((error && error.message) || error) });
  } finally {
    for (const reader of readers) reader.terminate();
  }
};
