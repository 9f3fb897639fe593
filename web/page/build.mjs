// Builds the static page into one folder (default web/dist): the bundled scripts,
// the WebAssembly core, the example case and the model page. Usage:
//   node page/build.mjs [--out DIR] [--core DIR]
// --core is the folder of the WebAssembly build (default build-web at the top).
import { build } from 'esbuild';
import { marked } from 'marked';
import katex from 'katex';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const top = path.dirname(web);
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? path.resolve(process.argv[at + 1]) : fallback;
};
const out = option('--out', path.join(web, 'dist'));
const core = option('--core', path.join(top, 'build-web'));

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, 'examples'), { recursive: true });

await build({
  entryPoints: {
    app: path.join(web, 'page/main.js'),
    worker: path.join(web, 'page/worker.js'),
    'tables-worker': path.join(web, 'page/tables-worker.js'),
  },
  bundle: true,
  format: 'esm',
  minify: true,
  target: 'es2022',
  outdir: out,
  logLevel: 'warning',
  // The core's loader names Node's modules for its Node.js side; a browser never loads them.
  external: ['node:*', 'fs', 'path', 'url', 'module', 'crypto', 'worker_threads'],
  loader: { '.wasm': 'file' },
  assetNames: '[name]',
});

for (const name of ['index.html', 'style.css']) fs.copyFileSync(path.join(web, 'page', name), path.join(out, name));
for (const name of fs.readdirSync(path.join(top, 'examples'))) {
  fs.copyFileSync(path.join(top, 'examples', name), path.join(out, 'examples', name));
}

// The programs the core's loader fetches beside the worker: each an ES module and its .wasm.
const programs = ['zandovir', 'zandovir-study'];
const coreFiles = programs.flatMap((p) => [`${p}.mjs`, `${p}.wasm`]);
for (const name of coreFiles) {
  if (!fs.existsSync(path.join(core, name))) throw new Error(`${path.join(core, name)} is missing: build the WebAssembly programs first (scripts/web.sh)`);
}
for (const name of coreFiles) fs.copyFileSync(path.join(core, name), path.join(out, name));

writeModelPage();

const size = (dir) => fs.readdirSync(dir, { withFileTypes: true })
  .reduce((sum, e) => sum + (e.isDirectory() ? size(path.join(dir, e.name)) : fs.statSync(path.join(dir, e.name)).size), 0);
console.log(`page built in ${path.relative(process.cwd(), out) || '.'}: ${(size(out) / 1024).toFixed(0)} KB`);

// docs/model.md as a page, its $…$ and $$…$$ math set by KaTeX here, at build
// time, so that the page needs only KaTeX's style sheet and fonts.
function writeModelPage() {
  const source = path.join(top, 'docs', 'model.md');
  let body;
  let katexUsed = false;
  if (fs.existsSync(source)) {
    const math = [];
    const keep = (tex, display) => {
      math.push(katex.renderToString(tex, { displayMode: display, throwOnError: false }));
      return `@@MATH${math.length - 1}@@`;
    };
    // Code keeps its dollars: it is set aside before the math is looked for.
    const code = [];
    const text = fs.readFileSync(source, 'utf8')
      .replace(/```[\s\S]*?```|`[^`\n]+`/g, (block) => `@@CODE${code.push(block) - 1}@@`)
      .replace(/\$\$([\s\S]+?)\$\$/g, (_, tex) => keep(tex, true))
      .replace(/(^|[^\\$])\$([^$\n]+?)\$/g, (_, before, tex) => before + keep(tex, false))
      .replace(/@@CODE(\d+)@@/g, (_, i) => code[Number(i)]);
    body = marked.parse(text).replace(/@@MATH(\d+)@@/g, (_, i) => math[Number(i)]);
    katexUsed = math.length > 0;
    body = body.replace(/href="([^"]+)\.md"/g, (whole, target) => (target.endsWith('README') ? 'href="index.html"' : whole));
  } else {
    body = '<p>The model page was not part of this build.</p>';
  }
  if (katexUsed) {
    const dist = path.join(web, 'node_modules/katex/dist');
    fs.mkdirSync(path.join(out, 'fonts'), { recursive: true });
    fs.copyFileSync(path.join(dist, 'katex.min.css'), path.join(out, 'katex.min.css'));
    for (const font of fs.readdirSync(path.join(dist, 'fonts')).filter((n) => n.endsWith('.woff2'))) {
      fs.copyFileSync(path.join(dist, 'fonts', font), path.join(out, 'fonts', font));
    }
  }
  fs.writeFileSync(path.join(out, 'model.html'), `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ZANDOVIR — the model</title>
<link rel="icon" href="data:,">
${katexUsed ? '<link rel="stylesheet" href="katex.min.css">\n' : ''}<link rel="stylesheet" href="style.css">
</head>
<body>
<header><nav aria-label="Pages"><a href="index.html">Back to the bar</a></nav></header>
<main class="model">
${body}
</main>
</body>
</html>
`);
}
