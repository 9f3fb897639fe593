// The form and the text of dados.ent kept in step. Each of the ten values stands
// at the start of its own line, empty lines passed over; the form shows a value as
// written (it does not read numbers: the program's reader does that on Run) and
// writing a value back replaces only that text, so remarks after it stay.

export const valueCount = 10;

// The lines of `text` and, for each of the ten values, where it stands: {line, start, end}.
export function valuePlaces(text) {
  const lines = text.split('\n');
  const places = [];
  for (let line = 0; line < lines.length && places.length < valueCount; line++) {
    const content = lines[line].replace(/\r$/, '');
    if (content.trim() === '') continue;
    const start = content.length - content.trimStart().length;
    const isTitle = places.length === valueCount - 1;
    places.push({ line, start, end: start + tokenLength(content.slice(start), isTitle) });
  }
  return { lines, places };
}

// A value ends at a blank or a comma; a quoted title at its closing quote (a doubled
// quote stands for one).
function tokenLength(rest, isTitle) {
  if (isTitle && (rest[0] === "'" || rest[0] === '"')) {
    const quote = rest[0];
    for (let i = 1; i < rest.length; i++) {
      if (rest[i] !== quote) continue;
      if (rest[i + 1] === quote) { i++; continue; }
      return i + 1;
    }
    return rest.length;
  }
  const stop = rest.search(isTitle ? /[ \t]/ : /[ \t,]/);
  return stop < 0 ? rest.length : Math.max(stop, 1);
}

// The ten values as the form shows them: the title without its quotes.
export function formValues(text) {
  const { lines, places } = valuePlaces(text);
  return Array.from({ length: valueCount }, (_, i) => {
    const place = places[i];
    if (!place) return '';
    const token = lines[place.line].slice(place.start, place.end);
    return i === valueCount - 1 ? unquoteTitle(token) : token;
  });
}

function unquoteTitle(token) {
  const quote = token[0];
  if (quote !== "'" && quote !== '"') return token;
  const inner = token.endsWith(quote) && token.length > 1 ? token.slice(1, -1) : token.slice(1);
  return inner.split(quote + quote).join(quote);
}

// `text` with value `index` (0-based) written as `value`; a missing line is added.
export function withValue(text, index, value) {
  const written = index === valueCount - 1 ? `'${value.split("'").join("''")}'` : value;
  const { lines, places } = valuePlaces(text);
  const place = places[index];
  if (place) {
    const line = lines[place.line];
    lines[place.line] = line.slice(0, place.start) + written + line.slice(place.end);
    return lines.join('\n');
  }
  const kept = text === '' || text.endsWith('\n') ? text : `${text}\n`;
  const padding = Array.from({ length: index - places.length }, () => '0').join('\n');
  return `${kept}${padding ? `${padding}\n` : ''}${written}\n`;
}

// Code page 1252 both ways, the table taken from the browser's own decoder.
const decoder = new TextDecoder('windows-1252');
const byteOf = new Map(Array.from({ length: 256 }, (_, b) => [decoder.decode(new Uint8Array([b])), b]));

export function decodeBytes(bytes) {
  return decoder.decode(bytes);
}

// The bytes of `text`, or {line, character} of the first character code page 1252 has no byte for.
export function encodeText(text) {
  const bytes = new Uint8Array(text.length);
  let line = 1;
  for (let i = 0; i < text.length; i++) {
    const byte = byteOf.get(text[i]);
    if (byte === undefined) return { line, character: String.fromCodePoint(text.codePointAt(i)) };
    if (byte === 10) line++;
    bytes[i] = byte;
  }
  return { bytes };
}
