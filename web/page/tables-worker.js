// Reads one result table for the run's worker, beside it: the tables of a large run
// are read at once, each on a thread of its own.
import { readTable } from './tables.js';

self.onmessage = (event) => {
  const { bytes } = event.data;
  const columns = readTable(bytes);
  self.postMessage({ bytes, columns }, [bytes.buffer, ...columns.map((c) => c.buffer)]);
};
