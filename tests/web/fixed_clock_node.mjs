// The web build's zandovir with its clock set from the command line, as the native
// zandovir_fixed_clock is: node fixed_clock_node.mjs YEAR MONTH DAY HOUR MINUTE SECOND
// [zandovir's own words], or "none" for a clock that is not available. --study first
// runs zandovir-study (which reads no clock).
import { runCaseFolder } from '../../web/lib/case-folder-node.mjs';

let words = process.argv.slice(2);
const study = words[0] === '--study';
if (study) words = words.slice(1);
let clock = null;
if (words[0] === 'none') {
  words = words.slice(1);
} else if (words.length >= 6) {
  const [year, month, day, hour, minute, second] = words.slice(0, 6).map((w) => parseInt(w, 10) || 0);
  clock = { year, month, day, hour, minute, second };
  words = words.slice(6);
}
// Named as the native fixed-clock program is, for the messages that give its name.
process.exitCode = await runCaseFolder({
  program: study ? 'zandovir-study' : 'zandovir',
  programName: study ? 'zandovir-study' : 'zandovir_fixed_clock',
  args: words,
  clock,
});
