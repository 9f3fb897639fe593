#!/usr/bin/env node
// zandovir under Node.js, from its WebAssembly build:
//   node web/zandovir-node.mjs [--study] [zandovir's own options: --batch, -C DIR, ...]
// runs the case folder (the current one, or -C DIR) as zandovir does: the same files
// byte for byte, the same reports on standard error, the same exit status, the run
// stamp from the system clock in the time zone of TZ. --study first runs
// zandovir-study instead (as web/zandovir-study-node.mjs does). There is no command
// interpreter: the editor and the viewers are not launched, so --batch is the usual
// way. The built programs are taken from ZANDOVIR_WEB_BUILD, else build-web/.
import { runCaseFolder } from './lib/case-folder-node.mjs';

const words = process.argv.slice(2);
const study = words[0] === '--study';
process.exitCode = await runCaseFolder({
  program: study ? 'zandovir-study' : 'zandovir',
  args: study ? words.slice(1) : words,
});
