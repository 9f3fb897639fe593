// What the browser tests share: a static server on a free port of 127.0.0.1 for
// the built page, and Debian's Chromium, headless, with a profile of its own.
import http from 'node:http';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const webFolder = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
export const topFolder = path.dirname(webFolder);
export const pageFolder = process.env.ZANDOVIR_PAGE || path.join(webFolder, 'dist');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.woff2': 'font/woff2', '.png': 'image/png', '.json': 'application/json',
};

// Serves `root` read-only; every request is recorded so that a test can see that
// the page asked for nothing outside it.
export async function startServer(root = pageFolder) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(name);
    const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, requests, close: () => new Promise((r) => server.close(r)) };
}

export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// Chromium from Debian, nothing downloaded, in a fresh profile; `viewport` as given.
export async function openBrowser(viewport = { width: 1280, height: 900 }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zandovir-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport,
    acceptDownloads: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// A page of `context` that fails the test on any request outside `server`, and
// keeps the console's errors; `fresh`: in a tab of its own (Chromium lets one tab
// download ten files in a row, then asks the user, whom a headless browser lacks).
export async function openPage(context, server, query = '', { fresh = false } = {}) {
  const page = (!fresh && context.pages()[0]) || (await context.newPage());
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await context.route('**/*', (route) => {
    if (route.request().url().startsWith(server.url)) return route.continue();
    errors.push(`request outside the page: ${route.request().url()}`);
    return route.abort();
  });
  await page.goto(`${server.url}${query}`);
  await page.waitForSelector('body[data-run-state="ready"]');
  return { page, errors };
}

// ---- the native program, the oracle of every byte ----


export const nativeBuild = process.env.ZANDOVIR_NATIVE_BUILD || path.join(topFolder, 'build');
// The clock of the stored example run: 11/12/2026 9:30:15.
export const fixedClock = { query: '?clock=2026-12-11T09:30:15', epochSecondsUtc: '1796981415' };

// Runs the native `program` (zandovir or zandovir-study) with `args` on a scratch
// folder holding `files`, at the fixed clock; returns what the page's core returns.
export function runNative(program, args, files) {
  const binary = path.join(nativeBuild, program);
  const shim = path.join(nativeBuild, 'libzandovir_clock_shim.so');
  for (const needed of [binary, shim]) {
    if (!fs.existsSync(needed)) throw new Error(`${needed} is missing: build the native program first (cmake --build build)`);
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zandovir-native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  const run = spawnSync(binary, args, {
    cwd: folder,
    env: { ...process.env, LD_PRELOAD: shim, ZANDOVIR_CLOCK_SECONDS: fixedClock.epochSecondsUtc, TZ: 'UTC', LC_ALL: 'C.UTF-8' },
    stdio: ['ignore', 'pipe', 'pipe'],
    maxBuffer: 1 << 30,
  });
  const out = {};
  for (const name of fs.readdirSync(folder)) out[name] = fs.readFileSync(path.join(folder, name));
  fs.rmSync(folder, { recursive: true, force: true });
  return { status: run.status, stdout: run.stdout.toString('utf8'), stderr: run.stderr.toString('utf8'), files: out };
}

export const exampleFiles = () => Object.fromEntries(
  fs.readdirSync(path.join(topFolder, 'examples')).map((n) => [n, fs.readFileSync(path.join(topFolder, 'examples', n))]),
);

// The first difference of two byte strings, for a failure message.
export function firstDifference(actual, expected) {
  const a = Buffer.from(actual);
  const b = Buffer.from(expected);
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  if (i === a.length && i === b.length) return null;
  const show = (x) => JSON.stringify(x.subarray(Math.max(0, i - 40), i + 40).toString('latin1'));
  return `lengths ${a.length} and ${b.length}, first difference at byte ${i}:\n page:   ${show(a)}\n native: ${show(b)}`;
}

// Every file the page offers for download in `list` (a CSS selector), by clicking
// its link; `narrower` narrows the selector (e.g. ':not([download$=".zip"])').
export async function downloadAll(page, list, narrower = '') {
  const links = page.locator(`${list} a[download]${narrower}`);
  const files = {};
  for (let i = 0; i < (await links.count()); i++) {
    const name = await links.nth(i).getAttribute('download');
    const [download] = await Promise.all([
      page.waitForEvent('download').catch((error) => { throw new Error(`no download of ${name}: ${error.message}`); }),
      links.nth(i).click(),
    ]);
    files[download.suggestedFilename()] = fs.readFileSync(await download.path());
  }
  return files;
}
