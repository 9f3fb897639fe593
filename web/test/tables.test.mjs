// The page's own reading of the tables and its choice of points to draw, in Node.js:
// fields read back as their decimal text says, peaks never lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { readTable, readForces } from '../page/tables.js';
import { pointsToDraw, indexRange } from '../page/decimate.js';
import { topFolder } from './support.mjs';

const expected = path.join(topFolder, 'tests/e2e/fixtures/example/expected');
const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const field = (text) => text.padStart(24);

test('a stored table reads back as its decimal text, within two units in the last place', () => {
  const text = fs.readFileSync(path.join(expected, 'u.dat'), 'latin1');
  const columns = readTable(fs.readFileSync(path.join(expected, 'u.dat')));
  const rows = text.split('\r\n').filter((l) => l !== '');
  assert.equal(columns[0].length, 21);
  rows.forEach((row, i) => {
    for (let c = 0; c < 3; c++) {
      const want = Number(row.slice(24 * c, 24 * c + 24));
      const got = columns[c][i];
      assert.ok(Math.abs(got - want) <= 2 * Math.abs(want) * Number.EPSILON, `row ${i} column ${c}: ${got} for ${want}`);
    }
  });
});

test('fields of every shape the writer makes', () => {
  const cases = [
    // field text                        value
    ['1.000000000000000E+00', 1],
    ['-1.540000000000000E+04', -15400],
    ['0.000000000000000E+00', 0],
    ['1.000000000000000+100', 1e100],   // three-digit exponents lose their letter
    ['-2.500000000000000-126', -2.5e-126],
    ['4.940656458412465-324', 4.940656458412465e-324],
    ['1.797693134862315+308', 1.797693134862315e308],
    ['2.225073858507201-308', 2.225073858507201e-308],
  ];
  const table = cases.map(([t]) => field('0.000000000000000E+00') + field(t) + field(t) + '\r\n').join('');
  const [, closed, numeric] = readTable(bytesOf(table));
  cases.forEach(([text, value], i) => {
    const tolerance = Math.abs(value) * 4 * Number.EPSILON || Number.MIN_VALUE;
    assert.ok(Math.abs(closed[i] - value) <= tolerance, `${text}: ${closed[i]}`);
    assert.equal(numeric[i], closed[i]);
  });
  // Rows of another width are read line by line, to the same values.
  const [, closedByLines] = readTable(bytesOf(table.split('\r\n').join('\n')));
  assert.deepEqual(Array.from(closedByLines), Array.from(closed));
});

test('a table lends its x only where the other\'s x field holds the same bytes', () => {
  const row = (x, v) => field(x) + field(v) + field(v) + '\r\n';
  const first = bytesOf(row('0.000000000000000E+00', '1.0E+00') + row('5.000000000000000E-01', '2.0E+00'));
  const second = bytesOf(row('0.000000000000000E+00', '3.0E+00') + row('7.500000000000000E-01', '4.0E+00'));
  const reference = { bytes: first, columns: readTable(first) };
  reference.columns[0][0] = -1;  // a lent value shows itself
  const [x, closed] = readTable(second, reference);
  assert.deepEqual(Array.from(x), [-1, 0.75]);
  assert.deepEqual(Array.from(closed), [3, 4]);
});

test('the end forces come from the report as written', () => {
  const forces = readForces(fs.readFileSync(path.join(expected, 'saida.txt')));
  assert.equal(forces.leftAnalytic.text, '5.600000000000000E+03');
  assert.equal(forces.rightNumeric.text, '5.640000000000004E+03');
  assert.equal(forces.rightNumeric.value, 5640.000000000004);
});

test('drawing a long series keeps each column\'s extremes, all of them nodes, in order', () => {
  const n = 1_000_001;
  const x = new Float64Array(n).map((_, i) => i / (n - 1));
  const closed = x.map((v) => Math.sin(6 * v));
  const numeric = closed.map((v, i) => v + (i === 777_777 ? 5 : 0) - (i === 123_457 ? 3 : 0));
  const [dx, dc, dn] = pointsToDraw(x, closed, numeric, 0, n - 1, 500);
  assert.ok(dx.length <= 500 * 6 && dx.length >= 1000, `${dx.length} points`);
  assert.ok(dn.includes(numeric[777_777]) && dn.includes(numeric[123_457]), 'both spikes drawn');
  assert.equal(dx[0], 0);
  assert.equal(dx[dx.length - 1], 1);
  for (let k = 1; k < dx.length; k++) assert.ok(dx[k] > dx[k - 1], 'x ascending, no node twice');
  for (let k = 0; k < dx.length; k += 97) {
    const i = Math.round(dx[k] * (n - 1));
    assert.equal(dc[k], closed[i]);
    assert.equal(dn[k], numeric[i]);
  }
  const few = pointsToDraw(x.subarray(0, 21), closed, numeric, 0, 20, 500);
  assert.equal(few[0].length, 21, 'a short series is drawn whole');
});

test('the nodes in view, with one beyond each edge', () => {
  const x = Float64Array.from({ length: 11 }, (_, i) => i / 10);
  assert.deepEqual(indexRange(x, 0.25, 0.75), [2, 8]);
  assert.deepEqual(indexRange(x, 0, 1), [0, 10]);
  assert.deepEqual(indexRange(x, -5, 0.05), [0, 1]);
});
