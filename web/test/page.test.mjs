// The page in Debian's Chromium, headless, running the real WebAssembly core:
// every file and report compared with the native program's at the same clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { unzipSync } from 'fflate';
import {
  startServer, openBrowser, openPage, runNative, exampleFiles, firstDifference, downloadAll, fixedClock, topFolder,
} from './support.mjs';

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const expectedFolder = path.join(topFolder, 'tests/e2e/fixtures/example/expected');
const notZip = ':not([download$=".zip"])';
const runOrder = ['saida.txt', 'T.dat', 'u.dat', 'e.dat', 's.dat', 'T.gnu', 'u.gnu', 'e.gnu', 's.gnu', 'dados.ent'];

function assertSameFiles(actual, expected, what) {
  assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort(), `${what}: the same files`);
  for (const name of Object.keys(expected)) {
    const difference = firstDifference(actual[name], expected[name]);
    assert.equal(difference, null, `${what}: ${name} differs: ${difference}`);
  }
}

async function runAndWait(page, button = '#run') {
  await page.click(button);
  await page.waitForSelector('body:is([data-run-state="finished"], [data-run-state="failed"])');
}

// The case text typed into the page's editor as a person would.
async function typeCase(page, text) {
  await page.fill('#dados', text);
}

const example = () => fs.readFileSync(path.join(topFolder, 'examples/dados.ent'), 'latin1');

test('the example: four plots of every node, the report\'s forces, every download the native bytes', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  assert.equal(await page.inputValue('#value-1'), '21');
  assert.equal(await page.inputValue('#value-10'), 'Barra aquecida');
  await runAndWait(page);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'finished');
  const plots = await page.$$eval('#plots figure', (figures) => figures.map((f) => [f.dataset.table, f.dataset.nodes, f.dataset.points,
    f.querySelectorAll('canvas').length]));
  assert.deepEqual(plots, ['T', 'u', 'e', 's'].map((name) => [name, '21', '21', 1]));

  const report = fs.readFileSync(path.join(expectedFolder, 'saida.txt'), 'latin1').split('\r\n');
  const forceOf = (words) => report.find((l) => l.includes(words)).split('=')[0].trim();
  assert.equal(await page.textContent('#force-left-analytic'), forceOf('esquerdo (anal'));
  assert.equal(await page.textContent('#force-left-numeric'), forceOf('esquerdo (num'));
  assert.equal(await page.textContent('#force-right-analytic'), forceOf('direito (anal'));
  assert.equal(await page.textContent('#force-right-numeric'), forceOf('direito (num'));
  assert.equal(await page.textContent('#force-left-difference'), (Number(forceOf('esquerdo (num')) - Number(forceOf('esquerdo (anal'))).toExponential(6));

  const expected = Object.fromEntries(fs.readdirSync(expectedFolder).map((n) => [n, fs.readFileSync(path.join(expectedFolder, n))]));
  expected['dados.ent'] = fs.readFileSync(path.join(topFolder, 'examples/dados.ent'));
  assertSameFiles(await downloadAll(page, '#file-list', notZip), expected, 'downloads');
  assert.deepEqual(errors, []);
  // The zip, from a run in a tab of its own.
  const again = await openPage(browser.context, server, fixedClock.query, { fresh: true });
  await runAndWait(again.page);
  const { 'zandovir-files.zip': zip } = await downloadAll(again.page, '#file-list', '[download$=".zip"]');
  assertSameFiles(unzipSync(zip), expected, 'the zip');
  assert.deepEqual(Object.keys(unzipSync(zip)), runOrder);
  await again.page.close();
  assert.deepEqual(again.errors, []);
  assert.ok(server.requests.every((r) => !r.startsWith('http')), 'only the page\'s own files are asked for');
});

// Failure cases: the value written into the form, the line the report names, whether
// the report has a cause line below its message.
const failures = [
  { name: 'a conductivity of 0', field: 5, value: '0.0', line: 5, causeLine: true },
  { name: 'a value that is not a number', field: 6, value: '1.OE4', line: 6, causeLine: false },
];

for (const failure of failures) {
  test(`${failure.name}: the failure report (and cause line) as the native program gives them, the same files left`, async () => {
    const { page, errors } = await openPage(browser.context, server, fixedClock.query);
    await page.fill(`#value-${failure.field}`, failure.value);
    const text = await page.inputValue('#dados');
    assert.equal(text.split('\n')[failure.field - 1].split(/\s+/)[0], failure.value, 'the form writes the value into its line');
    assert.match(text.split('\n')[failure.field - 1], /\s{2,}\S/, 'the remark kept');
    await runAndWait(page);
    assert.equal(await page.getAttribute('body', 'data-run-state'), 'failed');
    const native = runNative('zandovir', ['--batch'], { ...exampleFiles(), 'dados.ent': Buffer.from(text.split('\n').join('\r\n'), 'latin1') });
    assert.equal(native.status, 1);
    const nativeReport = native.stderr.trimEnd().split('\n');
    assert.equal(await page.textContent('#report-text'), nativeReport.join('\n'));
    // The report's last line before what the failure left names the value's line.
    const named = nativeReport.filter((line) => !/ is cut short by this failure| left from an earlier run \(/.test(line)).at(-1);
    assert.equal(await page.isVisible('#cause'), failure.causeLine);
    if (failure.causeLine) assert.equal(await page.textContent('#cause-line'), named);
    assert.match(named, new RegExp(`line ${failure.line} of dados\\.ent`));
    assert.equal(await page.getAttribute(`#dados-gutter div:nth-child(${failure.line})`, 'class'), 'failure', 'its line is marked');
    assert.match(await page.textContent('#status'), /failure report \(exit status 1\)/);
    assertSameFiles(await downloadAll(page, '#file-list', notZip), native.files, 'files left by the failure');
    assert.deepEqual(errors, []);
  });
}

test('a warning case: each notice as the native program words it, beside the line it names', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  const lines = example().split('\n');
  lines[1] = lines[1].replace(/^1\.0 /, '-1.0');
  const text = `${lines.join('\n')}0.5\r\n`;
  await typeCase(page, text);
  assert.equal(await page.inputValue('#value-2'), '-1.0', 'the form follows the text');
  await runAndWait(page);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'finished');
  const native = runNative('zandovir', ['--batch'], { ...exampleFiles(), 'dados.ent': Buffer.from(text, 'latin1') });
  assert.equal(native.status, 0);
  const notices = native.stderr.trimEnd().split('\n');
  assert.equal(notices.length, 2, native.stderr);
  assert.deepEqual(await page.$$eval('#warnings li span', (s) => s.map((x) => x.textContent)), notices);
  assert.deepEqual(await page.$$eval('#warnings li .line-link', (b) => b.map((x) => x.textContent)).then((t) => t.sort()), ['Line 11', 'Line 2']);
  assert.equal(await page.getAttribute('#dados-gutter div:nth-child(2)', 'class'), 'warning');
  assert.equal(await page.getAttribute('#dados-gutter div:nth-child(11)', 'class'), 'warning');
  await page.click('#warnings .line-link >> text=Line 11');
  assert.equal(await page.evaluate(() => { const a = document.getElementById('dados'); return a.value.slice(a.selectionStart, a.selectionEnd); }), '0.5');
  assertSameFiles(await downloadAll(page, '#file-list', notZip), native.files, 'the warning case');
  assert.deepEqual(errors, []);
});

test('a case opened from a file and a script dropped on the page run byte for byte as the native program runs them', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  // Code page 1252 bytes in the title, LF line ends, a remark and an empty line.
  const dados = Buffer.concat([Buffer.from('11   pontos\n\n2.5\n100.0\n20.0\n50.0\n1.0E4\n1.2E-5\n2.0E11\n1.0E-4\n\'Tens', 'latin1'),
    Buffer.from([0xe3, 0x6f, 0x20, 0x74, 0xe9, 0x72, 0x6d, 0x69, 0x63, 0x61, 0x27, 0x0a])]);
  await page.setInputFiles('#open-file', { name: 'dados.ent', mimeType: 'text/plain', buffer: dados });
  await page.waitForFunction(() => document.getElementById('value-1').value === '11');
  assert.equal(await page.inputValue('#value-3'), '100.0', 'the empty line passed over');
  assert.equal(await page.inputValue('#value-10'), 'Tensão térmica');
  const script = Buffer.from("set xlabel 'x'\r\nset ylabel 'T'\r\nset grid\r\nset key left\r\nset style data lines\r\nplot 'T.dat' using 1:2, '' using 1:3\r\n", 'latin1');
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'T.gnu'));
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...script]);
  await page.waitForFunction(() => /T\.gnu/.test(document.getElementById('status').textContent));
  await runAndWait(page);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'finished');
  assert.equal(await page.getAttribute('#plots figure[data-table="u"]', 'data-points'), '11');
  const native = runNative('zandovir', ['--batch'], { ...exampleFiles(), 'dados.ent': dados, 'T.gnu': script });
  assert.equal(native.status, 0, native.stderr);
  assertSameFiles(await downloadAll(page, '#file-list', notZip), native.files, 'the opened case');
  assert.deepEqual(errors, []);
});

test('a typed title is stored in code page 1252; a character it lacks is refused with its line', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  await page.fill('#value-10', 'Tensão σ');
  await page.click('#run');
  await page.waitForSelector('body[data-run-state="refused"]');
  assert.match(await page.textContent('#status'), /^Line 10 of dados\.ent holds "σ"/);
  await page.fill('#value-10', "Tensão d'água");
  assert.equal((await page.inputValue('#dados')).split('\n')[9], "'Tensão d''água'", 'quoted, its quote doubled');
  await runAndWait(page);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'finished');
  const { 'dados.ent': dados } = await downloadAll(page, '#file-list', '[download="dados.ent"]');
  const native = runNative('zandovir', ['--batch'], { ...exampleFiles(), 'dados.ent': dados });
  assert.ok(dados.includes(Buffer.from("'Tens\xe3o d''\xe1gua'\r\n", 'latin1')), dados.toString('latin1'));
  assertSameFiles(await downloadAll(page, '#file-list', ':is([download="saida.txt"], [download="T.gnu"])'),
    { 'saida.txt': native.files['saida.txt'], 'T.gnu': native.files['T.gnu'] }, 'the typed title');
  assert.deepEqual(errors, []);
});

test('the study tab: the native table, a point a grid, the native files', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  await page.click('#tab-study');
  assert.equal(await page.isVisible('#panel-case'), false);
  await page.fill('#study-max-nodes', '641');
  await runAndWait(page, '#study-run');
  const native = runNative('zandovir-study', ['--batch', '--max-nodes', '641'], { 'dados.ent': fs.readFileSync(path.join(topFolder, 'examples/dados.ent')) });
  assert.equal(native.status, 0);
  assert.equal(await page.textContent('#study-table'), native.stdout);
  assert.equal(await page.getAttribute('#study-figure', 'data-points'), '6');
  assert.equal(await page.locator('#study-plot canvas').count(), 1);
  const downloads = await downloadAll(page, '#study-file-list');
  const zip = downloads['zandovir-study.zip'];
  delete downloads['zandovir-study.zip'];
  delete native.files['dados.ent'];
  assertSameFiles(downloads, native.files, 'the study');
  assertSameFiles(unzipSync(zip), native.files, 'the study\'s zip');
  assert.deepEqual(errors, []);
});

test('Cancel ends a long run at once; the page answers during the run and runs again after', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  await page.fill('#value-1', '3000001');
  await page.click('#run');
  await page.waitForSelector('body[data-run-state="running"]');
  // The page answers while the core works: the form still writes into the text.
  await page.fill('#value-10', 'still answering');
  assert.match(await page.inputValue('#dados'), /'still answering'/);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'running', 'the run is long enough to be cancelled');
  await page.click('#cancel');
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'cancelled');
  assert.match(await page.textContent('#status'), /Cancelled/);
  assert.equal(await page.isDisabled('#cancel'), true);
  await page.fill('#value-1', '21');
  await runAndWait(page);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'finished');
  assert.equal(await page.getAttribute('#plots figure[data-table="T"]', 'data-points'), '21');
  assert.deepEqual(errors, []);
});

test('a case too large for the browser ends with the native storage report', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  await page.fill('#value-1', '2000000000');
  await runAndWait(page);
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'failed');
  const native = runNative('zandovir', ['--batch'], { ...exampleFiles(), 'dados.ent': Buffer.from(await page.inputValue('#dados'), 'latin1') });
  assert.equal(native.status, 1);
  // The report itself; the notices before it (the files' size, and the free space,
  // which the page has no folder to tell) are shown beside the lines of dados.ent.
  const nativeStderr = native.stderr.trimEnd();
  assert.equal(await page.textContent('#report-text'), nativeStderr.slice(nativeStderr.indexOf('run-time error')));
  assert.deepEqual(errors, []);
});

test('a whole run by keyboard alone', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  const tabTo = async (selector) => {
    for (let i = 0; i < 80; i++) {
      if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return;
      await page.keyboard.press('Tab');
    }
    assert.fail(`Tab never reached ${selector}`);
  };
  await tabTo('#value-1');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('11');
  await tabTo('#run');
  await page.keyboard.press('Enter');
  await page.waitForSelector('body:is([data-run-state="finished"], [data-run-state="failed"])');
  assert.equal(await page.getAttribute('body', 'data-run-state'), 'finished');
  assert.equal(await page.getAttribute('#plots figure[data-table="s"]', 'data-points'), '11');
  await tabTo('#plots figure[data-table="T"] button[aria-label="Zoom in: T"]');
  await page.keyboard.press('Enter');
  assert.ok(Number(await page.getAttribute('#plots figure[data-table="T"]', 'data-points')) < 11, 'zoomed in: fewer nodes in view');
  await tabTo('#file-list a[download="saida.txt"]');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.equal(fs.statSync(await download.path()).size, 752 + 296 * 11);
  // The study tab by the arrow keys.
  await tabTo('#tab-case');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-study');
  assert.equal(await page.isVisible('#panel-study'), true);
  assert.deepEqual(errors, []);
});

test('the model page is one link away, its math set without a request outside the page', async () => {
  const { page, errors } = await openPage(browser.context, server, fixedClock.query);
  await page.click('text=The model behind the numbers');
  await page.waitForURL(/model\.html$/);
  if (fs.existsSync(path.join(topFolder, 'docs/model.md'))) {
    assert.ok((await page.locator('.katex').count()) > 0, 'the math is set');
    assert.equal(await page.locator('.katex-error').count(), 0);
  } else {
    assert.match(await page.textContent('main'), /not part of this build/);
  }
  await page.click('text=Back to the bar');
  await page.waitForSelector('body[data-run-state="ready"]');
  assert.deepEqual(errors, []);
});
