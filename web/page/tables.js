// Reading the result tables back for drawing. A table row is three 24-column
// exponent fields (x, closed form, numerical) and CR LF; the fields are read by a
// byte scan, precise to a few units in the last place, which is plenty for a
// picture (the files themselves are never rewritten).

const powersOfTen = Array.from({ length: 23 }, (_, i) => 10 ** i);

// mantissa · 10^exponent; past 10^±300 in two steps, so that no power overflows
// on the way to a subnormal or to a value near the largest double.
function scaleByTen(mantissa, exponent) {
  if (exponent > 300) return scaleByTen(mantissa * 1e100, exponent - 100);
  if (exponent < -300) return scaleByTen(mantissa / 1e100, exponent + 100);
  if (exponent >= 0) return exponent < 23 ? mantissa * powersOfTen[exponent] : mantissa * 10 ** exponent;
  return -exponent < 23 ? mantissa / powersOfTen[-exponent] : mantissa / 10 ** -exponent;
}

// Reads one field starting at `at` (blanks first); returns [value, next position].
// A field the scan does not know (not a number) is read by parseFloat.
function readField(bytes, at, end) {
  while (at < end && bytes[at] === 32) at++;
  const start = at;
  let negative = false;
  if (bytes[at] === 45 || bytes[at] === 43) negative = bytes[at++] === 45;
  let mantissa = 0;
  let fractionDigits = 0;
  let seenPoint = false;
  for (; at < end; at++) {
    const c = bytes[at];
    if (c >= 48 && c <= 57) {
      mantissa = mantissa * 10 + (c - 48);
      if (seenPoint) fractionDigits++;
    } else if (c === 46 && !seenPoint) seenPoint = true;
    else break;
  }
  // The exponent: E or D and a signed number, or (three digits) the sign alone.
  let exponent = 0;
  const c = bytes[at];
  if (c === 69 || c === 68 || c === 43 || c === 45) {
    if (c === 69 || c === 68) at++;
    let sign = 1;
    if (bytes[at] === 45 || bytes[at] === 43) sign = bytes[at++] === 45 ? -1 : 1;
    let digits = 0;
    while (at < end && bytes[at] >= 48 && bytes[at] <= 57) digits = digits * 10 + (bytes[at++] - 48);
    exponent = sign * digits;
  }
  if (at === start || (at < end && bytes[at] !== 32 && bytes[at] !== 13 && bytes[at] !== 10)) {
    let stop = at;
    while (stop < end && bytes[stop] !== 32 && bytes[stop] !== 13 && bytes[stop] !== 10) stop++;
    return [parseFloat(String.fromCharCode(...bytes.subarray(start, stop))), stop];
  }
  const value = scaleByTen(mantissa, exponent - fractionDigits);
  return [negative ? -value : value, at];
}

// The rows of a table as three Float64Arrays: x, closed form, numerical. Rows of
// the writer's fixed width (three 24-column fields and CR LF) are read in place;
// anything else line by line.
const rowBytes = 74;

// `reference`, a table read before ({bytes, columns}), lends its x where this
// table's x field holds the same bytes (the four tables share their x column).
export function readTable(bytes, reference = null) {
  if (bytes.length % rowBytes === 0 && bytes[rowBytes - 2] === 13 && bytes[rowBytes - 1] === 10) {
    return readFixedRows(bytes, reference && reference.bytes.length === bytes.length ? reference : null);
  }
  return readLines(bytes);
}

function readFixedRows(bytes, reference) {
  const rows = bytes.length / rowBytes;
  const columns = [new Float64Array(rows), new Float64Array(rows), new Float64Array(rows)];
  const [x, closed, numeric] = columns;
  for (let row = 0, at = 0; row < rows; row++, at += rowBytes) {
    x[row] = reference && sameField(bytes, reference.bytes, at) ? reference.columns[0][row] : fixedField(bytes, at);
    closed[row] = fixedField(bytes, at + 24);
    numeric[row] = fixedField(bytes, at + 48);
  }
  return columns;
}

function sameField(a, b, at) {
  for (let i = at; i < at + 24; i++) if (a[i] !== b[i]) return false;
  return true;
}

// A field " d.ddddddddddddddd E±dd" (or "±ddd" without the letter) at `at`, read by
// whole digits: the sixteen significant digits as two integers. Any other text in
// the field goes to the general reader.
function fixedField(bytes, at) {
  let i = at;
  const end = at + 24;
  while (i < end && bytes[i] === 32) i++;
  const negative = bytes[i] === 45;
  if (negative) i++;
  if (end - i < 21 || bytes[i + 1] !== 46) return readField(bytes, at, end)[0];
  let high = bytes[i] - 48;
  for (let k = i + 2; k < i + 9; k++) high = high * 10 + (bytes[k] - 48);
  let low = 0;
  for (let k = i + 9; k < i + 17; k++) low = low * 10 + (bytes[k] - 48);
  let e = i + 17;
  if (bytes[e] === 69) e++;
  const sign = bytes[e] === 45 ? -1 : 1;
  let exponent = 0;
  for (let k = e + 1; k < end; k++) exponent = exponent * 10 + (bytes[k] - 48);
  if (!(high >= 0 && low >= 0 && exponent >= 0)) return readField(bytes, at, end)[0];
  const value = scaleByTen(high * 1e8 + low, sign * exponent - 15);
  return negative ? -value : value;
}

function readLines(bytes) {
  let rows = 0;
  for (let i = 0; i < bytes.length; i++) if (bytes[i] === 10) rows++;
  if (bytes.length > 0 && bytes[bytes.length - 1] !== 10) rows++;
  const columns = [new Float64Array(rows), new Float64Array(rows), new Float64Array(rows)];
  let at = 0;
  let row = 0;
  while (at < bytes.length && row < rows) {
    let lineEnd = bytes.indexOf(10, at);
    if (lineEnd < 0) lineEnd = bytes.length;
    let position = at;
    for (let k = 0; k < 3; k++) {
      const [value, next] = readField(bytes, position, lineEnd);
      columns[k][row] = value;
      position = next;
    }
    row++;
    at = lineEnd + 1;
  }
  return columns.map((column) => (row === rows ? column : column.subarray(0, row)));
}

// The four end forces as the report writes them (its last lines): the field text and its value.
export function readForces(report) {
  const reportText = new TextDecoder('windows-1252').decode(report.subarray(Math.max(0, report.length - 1024)));
  const names = {
    leftAnalytic: /^(.*)= esquerdo \(anal/,
    leftNumeric: /^(.*)= esquerdo \(num/,
    rightAnalytic: /^(.*)= direito \(anal/,
    rightNumeric: /^(.*)= direito \(num/,
  };
  const forces = {};
  const lines = reportText.split('\r\n').slice(-8);
  for (const line of lines) {
    for (const [name, pattern] of Object.entries(names)) {
      const m = pattern.exec(line);
      if (m) forces[name] = { text: m[1].trim(), value: readField(asBytes(m[1]), 0, m[1].length)[0] };
    }
  }
  return Object.keys(forces).length === 4 ? forces : null;
}

function asBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes;
}
