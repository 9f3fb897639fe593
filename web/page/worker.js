// The run's own thread: the WebAssembly core runs here, so that the page stays
// responsive; the page ends a run by terminating this worker.
import { runCase } from './engine.js';
import { readTable } from './tables.js';

const tableNames = ['T', 'u', 'e', 's'];

self.onmessage = async (event) => {
  const { program, args, files, clock } = event.data;
  let lastSent = -1;
  const onProgress = (fraction) => {
    // At most a hundred messages a run: the page only moves a bar.
    const step = fraction === null ? -1 : Math.floor(fraction * 100);
    if (step !== lastSent) { lastSent = step; self.postMessage({ type: 'progress', fraction }); }
  };
  try {
    const result = await runCase({ program, args, files, clock, onProgress });
    const tables = {};
    const transfer = [];
    if (program === 'zandovir') {
      for (const name of tableNames) {
        const bytes = result.files[`${name}.dat`];
        if (!bytes || bytes.length === 0) continue;
        tables[name] = readTable(bytes);
        for (const column of tables[name]) transfer.push(column.buffer);
      }
    }
    for (const bytes of Object.values(result.files)) {
      if (bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength && !transfer.includes(bytes.buffer)) transfer.push(bytes.buffer);
    }
    self.postMessage({ type: 'done', result, tables }, transfer);
  } catch (error) {
    self.postMessage({ type: 'crash', message: String((error && error.message) || error) });
  }
};
