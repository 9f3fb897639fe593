#!/usr/bin/env node
// zandovir-study under Node.js, from its WebAssembly build:
//   node web/zandovir-study-node.mjs [zandovir-study's own options: --batch, -C DIR, ...]
// See web/zandovir-node.mjs.
import { runCaseFolder } from './lib/case-folder-node.mjs';

process.exitCode = await runCaseFolder({ program: 'zandovir-study', args: process.argv.slice(2) });
