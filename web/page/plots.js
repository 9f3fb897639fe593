// The four comparisons drawn with uPlot: the closed form as a line, the numerical
// values as points, every node while few and the extremes of each column beyond.
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import { pointsToDraw, indexRange } from './decimate.js';

export const fieldNames = {
  T: { title: 'T — temperature (temperatura)', axis: 'temperature' },
  u: { title: 'u — displacement (deslocamento)', axis: 'displacement' },
  e: { title: 'e — strain (deformação)', axis: 'strain' },
  s: { title: 's — stress (tensão)', axis: 'stress' },
};

const closedColour = '#1b4f8f';
const numericColour = '#b3261e';
const height = 260;

function chartWidth(element) {
  return Math.max(240, Math.floor(element.clientWidth || 600));
}

// Columns of drawing: about one per two pixels of the plot's width.
function columnsFor(width) {
  return Math.max(100, Math.floor(width / 2));
}

// Tick labels that stay apart at any magnitude: exponent form for the very small and large.
function tickLabels(u, ticks) {
  const span = Math.max(...ticks.map((v) => Math.abs(v ?? 0)));
  return ticks.map((v) => {
    if (v === null || v === undefined) return '';
    if (v === 0) return '0';
    if (span < 1e-3 || span >= 1e5) return v.toExponential(span === 0 ? 2 : 3).replace(/\.?0+e/, 'e');
    return String(Number(v.toPrecision(6)));
  });
}

function chartOptions(name, width, onZoom) {
  return {
    width,
    height,
    scales: { x: { time: false } },
    axes: [
      { label: 'x', stroke: '#222', grid: { stroke: '#ddd' }, values: tickLabels },
      { label: fieldNames[name].axis, stroke: '#222', grid: { stroke: '#ddd' }, size: 90, values: tickLabels },
    ],
    series: [
      { label: 'x' },
      { label: 'closed form', stroke: closedColour, width: 2, points: { show: false } },
      {
        label: 'numerical',
        stroke: numericColour,
        width: 0,
        paths: () => null,
        points: { show: true, size: 5, stroke: numericColour, fill: numericColour },
      },
    ],
    cursor: { drag: { x: true, y: false } },
    hooks: { setScale: [(u, key) => { if (key === 'x') onZoom(u); }] },
  };
}

// One plot of one table: draws into `figure`; returns its controls.
export function drawPlot(figure, name, table) {
  const [x, closed, numeric] = table;
  const holder = figure.querySelector('.chart');
  const summary = figure.querySelector('.summary');
  let drawing = false;
  let chart = null;
  const show = (first, last) => {
    const data = pointsToDraw(x, closed, numeric, first, last, columnsFor(chartWidth(holder)));
    figure.dataset.points = String(data[0].length);
    return data;
  };
  const redrawRange = (u) => {
    if (drawing || x.length === 0) return;
    const [first, last] = indexRange(x, u.scales.x.min, u.scales.x.max);
    drawing = true;
    u.setData(show(first, last), false);
    drawing = false;
  };
  chart = new uPlot(chartOptions(name, chartWidth(holder), redrawRange), show(0, x.length - 1), holder);
  figure.dataset.nodes = String(x.length);
  summary.textContent = describe(x, closed, numeric, Number(figure.dataset.points));
  const full = () => [x[0], x[x.length - 1]];
  const controls = {
    chart,
    reset() { const [min, max] = full(); chart.setScale('x', { min, max }); },
    zoom(factor) {
      const { min, max } = chart.scales.x;
      const middle = (min + max) / 2;
      const half = ((max - min) * factor) / 2;
      const [lo, hi] = full();
      chart.setScale('x', { min: Math.max(lo, middle - half), max: Math.min(hi, middle + half) });
    },
    pan(share) {
      const { min, max } = chart.scales.x;
      const [lo, hi] = full();
      const shift = Math.max(lo - min, Math.min(hi - max, (max - min) * share));
      chart.setScale('x', { min: min + shift, max: max + shift });
    },
    resize() { chart.setSize({ width: chartWidth(holder), height }); },
    destroy() { chart.destroy(); },
  };
  holder.addEventListener('wheel', (event) => {
    event.preventDefault();
    controls.zoom(event.deltaY < 0 ? 0.8 : 1.25);
  }, { passive: false });
  return controls;
}

// A sentence for those who cannot see the picture.
function describe(x, closed, numeric, drawn) {
  let largest = 0;
  let at = 0;
  for (let i = 0; i < x.length; i++) {
    const difference = Math.abs(numeric[i] - closed[i]);
    if (difference > largest) { largest = difference; at = i; }
  }
  const nodes = x.length.toLocaleString('en');
  const shown = drawn === x.length ? 'every node drawn' : `${drawn.toLocaleString('en')} drawn (the extremes of each column)`;
  return `${nodes} nodes, ${shown}; largest |numerical − closed form| ${largest.toExponential(3)} at x = ${x.length ? Number(x[at].toPrecision(6)) : '—'}.`;
}

// The convergence study's picture: each error against dx, both axes logarithmic.
export function drawStudy(holder, columns) {
  const names = ['T', 'u', 'e', 's', 'force left', 'force right'];
  const colours = ['#1b4f8f', '#2e7d32', '#6a1b9a', '#b3261e', '#e65100', '#455a64'];
  const order = columns[1].map((_, i) => i).sort((a, b) => columns[1][a] - columns[1][b]);
  const positive = (v) => (v > 0 && Number.isFinite(v) ? v : null);
  const data = [order.map((i) => columns[1][i]), ...names.map((_, k) => order.map((i) => positive(columns[k + 2][i])))];
  return new uPlot({
    width: chartWidth(holder),
    height: 320,
    scales: { x: { time: false, distr: 3 }, y: { distr: 3 } },
    axes: [
      { label: 'dx', stroke: '#222', grid: { stroke: '#ddd' }, values: tickLabels },
      { label: 'largest error', stroke: '#222', grid: { stroke: '#ddd' }, size: 90, values: tickLabels },
    ],
    series: [{ label: 'dx' }, ...names.map((label, k) => ({ label, stroke: colours[k], width: 2, points: { show: true, size: 6 } }))],
  }, data, holder);
}
