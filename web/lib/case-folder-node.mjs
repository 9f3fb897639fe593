// A program of ZANDOVIR run under Node.js on a case folder on disk, as the native
// program runs there: the folder's files are read into memory, the program runs on
// them (zandovir-core.mjs), and every file it created or changed is written back;
// its standard output and error are written out and its exit status returned.
// Shared by the runners (zandovir-node.mjs, zandovir-study-node.mjs) and the tests.
import { readdirSync, readFileSync, writeFileSync, accessSync, statSync, constants } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { runProgram, localClock, SysError } from './zandovir-core.mjs';

// Where the built programs are: ZANDOVIR_WEB_BUILD, else build-web/ at the top of
// the source tree.
export function defaultModuleBase() {
  const folder = process.env.ZANDOVIR_WEB_BUILD || fileURLToPath(new URL('../../build-web/', import.meta.url));
  return pathToFileURL(folder.endsWith('/') ? folder : `${folder}/`);
}

// The case folder the words name (-C DIR, --directory DIR, --directory=DIR; the
// last one counts), else the current folder. The program itself judges the words.
export function caseFolderOf(args) {
  let folder = null;
  for (let i = 0; i < args.length; ++i) {
    if ((args[i] === '-C' || args[i] === '--directory') && i + 1 < args.length) folder = args[++i];
    else if (args[i].startsWith('--directory=')) folder = args[i].slice('--directory='.length);
  }
  return folder === null ? { path: process.cwd(), named: false } : { path: resolve(folder), named: true };
}

// What entering the folder meets, as the native run's change of folder reports it.
function folderError(path) {
  try {
    if (!statSync(path).isDirectory()) return SysError.notFound;
    accessSync(path, constants.X_OK | constants.R_OK);
    return SysError.none;
  } catch (error) {
    if (error.code === 'EACCES' || error.code === 'EPERM') return SysError.accessDenied;
    if (error.code === 'ENOENT' || error.code === 'ENOTDIR' || error.code === 'ENAMETOOLONG') return SysError.notFound;
    return SysError.other;
  }
}

// The regular files of the folder (no subfolders), and those the run may not write.
function readFolder(path) {
  const files = {};
  const readOnly = [];
  for (const entry of readdirSync(path, { withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const full = join(path, entry.name);
    try {
      files[entry.name] = readFileSync(full);
    } catch {
      continue;  // unreadable: the run meets it as the native one would, refused
    }
    try {
      accessSync(full, constants.W_OK);
    } catch {
      readOnly.push(entry.name);
    }
  }
  return { files, readOnly };
}

// True when the user's locale is UTF-8, as the C library finds it from the
// environment (LC_ALL, then LC_CTYPE, then LANG).
export function localeIsUtf8(env = process.env) {
  const locale = env.LC_ALL || env.LC_CTYPE || env.LANG || '';
  return /utf-?8/i.test(locale);
}

// Runs the program on the folder; returns its exit status once its output is written.
export async function runCaseFolder({
  program, args, clock = localClock(), moduleBase = defaultModuleBase(), programName = program,
}) {
  const folder = caseFolderOf(args);
  const error = folder.named ? folderError(folder.path) : SysError.none;
  const { files, readOnly } = error === SysError.none ? readFolder(folder.path) : { files: {}, readOnly: [] };
  const result = await runProgram({
    program, args, files, readOnly, clock, utf8: localeIsUtf8(), folderError: error, moduleBase, programName,
  });
  for (const [name, bytes] of Object.entries(result.files)) {
    const before = files[name];
    if (before && Buffer.compare(before, Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength)) === 0) continue;
    writeFileSync(join(folder.path, name), bytes);
  }
  await writeAll(process.stdout, result.stdout);
  await writeAll(process.stderr, result.stderr);
  return result.status;
}

function writeAll(stream, bytes) {
  return bytes.length === 0 ? Promise.resolve() : new Promise((done) => stream.write(bytes, done));
}
