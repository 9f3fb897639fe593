// What is drawn of a long series: every node while there are few; beyond that,
// per column of the plot the nodes holding the least and the greatest value of
// either series, so that no peak is lost. Every point drawn is a node's own.

export function pointsToDraw(x, closed, numeric, first, last, columns) {
  const count = last - first + 1;
  if (count <= columns * 4) {
    return [x.slice(first, last + 1), closed.slice(first, last + 1), numeric.slice(first, last + 1)];
  }
  const picked = [];
  for (let c = 0; c < columns; c++) {
    const from = first + Math.floor((c * count) / columns);
    const to = first + Math.floor(((c + 1) * count) / columns) - 1;
    let lowA = from, highA = from, lowB = from, highB = from;
    for (let i = from + 1; i <= to; i++) {
      if (closed[i] < closed[lowA]) lowA = i;
      if (closed[i] > closed[highA]) highA = i;
      if (numeric[i] < numeric[lowB]) lowB = i;
      if (numeric[i] > numeric[highB]) highB = i;
    }
    const inBucket = [from, lowA, highA, lowB, highB, to].sort((a, b) => a - b);
    for (let k = 0; k < inBucket.length; k++) if (k === 0 || inBucket[k] !== inBucket[k - 1]) picked.push(inBucket[k]);
  }
  const out = [new Float64Array(picked.length), new Float64Array(picked.length), new Float64Array(picked.length)];
  picked.forEach((i, k) => {
    out[0][k] = x[i];
    out[1][k] = closed[i];
    out[2][k] = numeric[i];
  });
  return out;
}

// The nodes whose x lies in [min, max], as the first and last index (x ascending).
export function indexRange(x, min, max) {
  let lo = 0, hi = x.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (x[mid] < min) lo = mid + 1; else hi = mid; }
  let first = lo;
  lo = first; hi = x.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (x[mid] <= max) lo = mid + 1; else hi = mid; }
  let last = lo - 1;
  // One node either side keeps the line running to the plot's edges.
  first = Math.max(0, first - 1);
  last = Math.min(x.length - 1, last + 1);
  return [first, last];
}
