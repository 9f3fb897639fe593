// What the browser tests share: a static server on a free port of 127.0.0.1 for
// the built page, and Debian's Chromium, headless, with a profile of its own.
import http from 'node:http';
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
// keeps the console's errors.
export async function openPage(context, server, query = '') {
  const page = context.pages()[0] || (await context.newPage());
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
