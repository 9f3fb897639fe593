// The run's own thread: the WebAssembly core runs here, so that the page stays
// responsive; the page ends a run by terminating this worker.
import { runCase, prepare } from './engine.js';
import { readTable } from './tables.js';

const tableNames = ['T', 'u', 'e', 's'];

self.onmessage = async (event) => {
  if (event.data.type === 'prepare') {
    prepare(event.data.program).catch(() => {});  // a failed fetch is told by the run that needs it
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
    const tables = {};
    const transfer = [];
    if (program === 'zandovir') {
      const present = tableNames.filter((name) => result.files[`${name}.dat`]?.length > 0);
      let reference = null;
      present.forEach((name, k) => {
        progress(0.8 + (0.2 * k) / present.length, 'reading the tables for the plots');
        const bytes = result.files[`${name}.dat`];
        tables[name] = readTable(bytes, reference);
        reference ??= { bytes, columns: tables[name] };
        for (const column of tables[name]) transfer.push(column.buffer);
      });
    }
    for (const [name, bytes] of Object.entries(result.files)) {
      // A view into a larger buffer would carry all of it: each file goes as its own.
      const own = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
      result.files[name] = own;
      if (!transfer.includes(own.buffer)) transfer.push(own.buffer);
    }
    timings.readMs = performance.now() - started - timings.coreMs;
    self.postMessage({ type: 'done', result, tables, timings }, transfer);
  } catch (error) {
    self.postMessage({ type: 'crash', message: String((error && error.message) || error) });
  }
};
