// node bench/page_bench.mjs [NODES] [PAIRS]: one case of NODES nodes (default
// 1000001), run in turn by the native program and by the page in headless
// Chromium, PAIRS times (default 3). The page's time is from Run to the four plots
// drawn; the native one is the whole run. Prints each pair and the medians.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { performance } from 'node:perf_hooks';
import { startServer, openBrowser, openPage, runNative, exampleFiles, fixedClock, pageFolder } from '../web/test/support.mjs';

const nodes = process.argv[2] || '1000001';
const pairs = Number(process.argv[3] || 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const example = exampleFiles();
const dados = Buffer.from(example['dados.ent'].toString('latin1').replace(/^21(\s)/, `${nodes}$1`), 'latin1');

const server = await startServer();
const browser = await openBrowser();
const native = [];
const page = [];
try {
  const { page: tab, errors } = await openPage(browser.context, server, fixedClock.query);
  await tab.fill('#value-1', nodes);
  for (let i = 0; i < pairs; i++) {
    const start = performance.now();
    const run = runNative('zandovir', ['--batch'], { ...example, 'dados.ent': dados });
    native.push((performance.now() - start) / 1000);
    if (run.status !== 0) throw new Error(run.stderr);
    await tab.evaluate(() => { delete document.body.dataset.runMs; });
    await tab.click('#run');
    await tab.waitForSelector('body[data-run-ms]', { timeout: 600000 });
    if ((await tab.getAttribute('body', 'data-run-state')) !== 'finished') throw new Error(await tab.textContent('#status'));
    page.push(Number(await tab.getAttribute('body', 'data-run-ms')) / 1000);
    const part = async (name) => (Number(await tab.getAttribute('body', `data-${name}-ms`)) / 1000).toFixed(2);
    console.log(`pair ${i + 1}: native ${native.at(-1).toFixed(2)} s, page ${page.at(-1).toFixed(2)} s ` +
      `(core ${await part('core')}, reading the tables ${await part('read')}, showing ${await part('show')})`);
  }
  if (errors.length) throw new Error(errors.join('\n'));
} finally {
  await browser.close();
  await server.close();
}
const ratios = page.map((p, i) => p / native[i]);
console.log(`${nodes} nodes: native ${median(native).toFixed(2)} s, page ${median(page).toFixed(2)} s, ratio ${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`);

// What a first visit downloads: the page itself, then the core at the first run
// and the study's at the first study; raw and as gzip would send it.
const sizes = (names) => names.reduce(([raw, packed], n) => {
  const bytes = fs.readFileSync(path.join(pageFolder, n));
  return [raw + bytes.length, packed + zlib.gzipSync(bytes, { level: 9 }).length];
}, [0, 0]);
const kilobytes = ([raw, packed]) => `${(raw / 1024).toFixed(0)} KB (${(packed / 1024).toFixed(0)} KB gzipped)`;
const examples = fs.readdirSync(path.join(pageFolder, 'examples')).map((n) => `examples/${n}`);
console.log(`first load ${kilobytes(sizes(['index.html', 'app.js', 'app.css', 'style.css', ...examples]))}; ` +
  `the first run adds ${kilobytes(sizes(['worker.js', 'tables-worker.js', 'zandovir.mjs', 'zandovir.wasm']))}, ` +
  `the first study ${kilobytes(sizes(['zandovir-study.mjs', 'zandovir-study.wasm']))}`);
