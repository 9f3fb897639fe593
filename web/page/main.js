// The page: the case (form and text in step), a run in a worker, its report, its
// plots and its files; the convergence study in its own tab.
import { formValues, withValue, valueCount, decodeBytes, encodeText } from './case-text.js';
import { drawPlot, drawStudy, fieldNames } from './plots.js';
import { listFiles } from './files.js';
import { readForces } from './tables.js';

const $ = (id) => document.getElementById(id);
const scriptNames = ['T.gnu', 'u.gnu', 'e.gnu', 's.gnu'];
const runFileOrder = ['saida.txt', 'T.dat', 'u.dat', 'e.dat', 's.dat', ...scriptNames, 'dados.ent'];

const state = {
  text: '',            // dados.ent as shown
  lineEnd: '\n',       // the line ending of the file as it came
  original: null,      // its bytes while the text is not edited, so they go to the run unchanged
  scripts: {},         // the four plot scripts
  plots: [],
  worker: null,        // the worker of the run going on
  runUi: null,         // and the buttons, bar and status line it moves
  spare: {},           // per program, a worker ready for the next run
};

// ---- the case ----

function setText(text, { fromForm = -1 } = {}) {
  state.text = text;
  if ($('dados').value !== text) $('dados').value = text;
  const values = formValues(text);
  for (let i = 0; i < valueCount; i++) {
    if (i !== fromForm) $(`value-${i + 1}`).value = values[i];
  }
  drawGutter(new Map());
}

function setCase(bytes) {
  const text = decodeBytes(bytes);
  state.lineEnd = text.includes('\r\n') ? '\r\n' : '\n';
  state.original = bytes;
  setText(text.split('\r\n').join('\n'));
}

function caseBytes() {
  if (state.original) return state.original;
  const encoded = encodeText(state.text.split('\n').join(state.lineEnd));
  if (!encoded.bytes) {
    throw new Error(`Line ${encoded.line} of dados.ent holds "${encoded.character}", which the file's code page 1252 cannot store; write it otherwise.`);
  }
  return encoded.bytes;
}

// Line numbers beside the text, with the lines the notices name marked.
function drawGutter(marked) {
  const gutter = $('dados-gutter');
  const count = state.text.split('\n').length;
  const rows = [];
  for (let line = 1; line <= count; line++) {
    const row = document.createElement('div');
    row.textContent = String(line);
    if (marked.has(line)) { row.className = marked.get(line); row.title = 'named by a notice below'; }
    rows.push(row);
  }
  gutter.replaceChildren(...rows);
  gutter.scrollTop = $('dados').scrollTop;
}

function selectLine(line) {
  const area = $('dados');
  const lines = state.text.split('\n');
  const start = lines.slice(0, line - 1).reduce((sum, l) => sum + l.length + 1, 0);
  area.focus();
  area.setSelectionRange(start, start + (lines[line - 1] || '').length);
}

// Each notice (and a failure's cause line) beside the line of dados.ent it names;
// `entries` are {text, kind}, kind 'warning' or 'failure'.
function showNotices(entries) {
  const list = $('warnings');
  const marked = new Map();
  const items = entries.map(({ text, kind }) => {
    const item = document.createElement('li');
    item.className = kind;
    const named = /\bline (\d+)\b/.exec(text);
    if (named) {
      const line = Number(named[1]);
      marked.set(line, kind);
      const go = document.createElement('button');
      go.type = 'button';
      go.className = 'line-link';
      go.textContent = `Line ${line}`;
      go.setAttribute('aria-label', `Show line ${line} of dados.ent`);
      go.addEventListener('click', () => selectLine(line));
      item.append(go, ' ');
    }
    const message = document.createElement('span');
    message.textContent = text;
    item.append(message);
    return item;
  });
  if (items.length === 0) {
    const none = document.createElement('li');
    none.className = 'none';
    none.textContent = 'None: every value was read as written.';
    items.push(none);
  }
  list.replaceChildren(...items);
  drawGutter(marked);
}

async function loadExample() {
  const fetched = await Promise.all(['dados.ent', ...scriptNames].map(async (name) => {
    const response = await fetch(`examples/${name}`);
    if (!response.ok) throw new Error(`examples/${name}: ${response.status}`);
    return [name, new Uint8Array(await response.arrayBuffer())];
  }));
  for (const [name, bytes] of fetched) {
    if (name === 'dados.ent') setCase(bytes); else state.scripts[name] = bytes;
  }
}

async function openFiles(fileList) {
  const opened = [];
  for (const file of fileList) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (scriptNames.includes(file.name)) state.scripts[file.name] = bytes;
    else setCase(bytes);
    opened.push(file.name);
  }
  if (opened.length) $('status').textContent = `Opened ${opened.join(', ')}.`;
}

// ---- runs in the worker ----

function clockNow() {
  // ?clock=YYYY-MM-DDTHH:MM:SS runs at that local time (for a run to compare with a stored one).
  const fixed = /^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)$/.exec(new URLSearchParams(location.search).get('clock') || '');
  if (fixed) {
    const [year, month, day, hour, minute, second] = fixed.slice(1).map(Number);
    return { year, month, day, hour, minute, second };
  }
  const d = new Date();
  return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate(), hour: d.getHours(), minute: d.getMinutes(), second: d.getSeconds() };
}

// Runs `program` in a fresh worker; `ui` holds the run's buttons and bar.
function newWorker(program) {
  const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.postMessage({ type: 'prepare', program });
  return worker;
}

// A worker with its core loaded waits for the next run of each program; a run
// takes it and a new one is made when the run is over.
function readyWorker(program) {
  const worker = state.spare[program] || newWorker(program);
  delete state.spare[program];
  return worker;
}

function prepareSpares() {
  for (const program of ['zandovir', 'zandovir-study']) state.spare[program] ||= newWorker(program);
}

function startRun(program, args, files, ui, onDone) {
  // One run at a time: a run still going on in the other tab is cancelled, and says so.
  if (state.worker) cancel(state.runUi, false);
  const worker = readyWorker(program);
  state.worker = worker;
  state.runUi = ui;
  const started = performance.now();
  setBusy(ui, true);
  ui.status.textContent = 'Running…';
  document.body.dataset.runState = 'running';
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'progress') {
      if (message.fraction === null) ui.progress.removeAttribute('value'); else ui.progress.value = message.fraction;
      if (message.phase) ui.status.textContent = `Running: ${message.phase}…`;
      return;
    }
    stopWorker();
    setBusy(ui, false);
    ui.progress.value = 1;
    if (message.type === 'crash') {
      finish(ui, `The run stopped: ${message.message}`, 'failed');
      return;
    }
    const shown = performance.now();
    onDone(message.result, message.tables);
    // The plots are drawn by the next frame: the run's time is taken there, with its
    // parts (the core, reading the tables, showing) for the bench.
    requestAnimationFrame(() => {
      const { coreMs, readMs } = message.timings;
      Object.assign(document.body.dataset, {
        coreMs: Math.round(coreMs), readMs: Math.round(readMs), showMs: Math.round(performance.now() - shown),
        runMs: Math.round(performance.now() - started),
      });
    });
  };
  worker.onerror = (event) => {
    event.preventDefault();
    stopWorker();
    setBusy(ui, false);
    finish(ui, `The run stopped: ${event.message || 'the browser ended it (most often too little memory)'}`, 'failed');
  };
  worker.postMessage({ program, args, files, clock: clockNow() });
}

function stopWorker() {
  if (state.worker) {
    state.worker.terminate();
    setTimeout(prepareSpares, 300);  // after the run's results are shown
  }
  state.worker = null;
}

function setBusy(ui, busy) {
  ui.run.disabled = busy;
  ui.cancel.disabled = !busy;
  if (busy) ui.progress.value = 0;
}

function finish(ui, text, runState) {
  ui.status.textContent = text;
  document.body.dataset.runState = runState;
}

function cancel(ui, focusRun = true) {
  stopWorker();
  setBusy(ui, false);
  ui.progress.value = 0;
  finish(ui, 'Cancelled: the run was stopped and nothing was kept.', 'cancelled');
  if (focusRun) ui.run.focus();
}

// The notices before a failure report, and the report (with its cause line) itself.
function splitStandardError(stderr, failed) {
  const lines = stderr.split('\n').map((l) => l.replace(/\r$/, '')).filter((l) => l !== '');
  const start = failed ? lines.findIndex((l) => l === 'run-time error') : -1;
  if (!failed) return { notices: lines, report: [] };
  if (start < 0) return { notices: [], report: lines };
  return { notices: lines.slice(0, start), report: lines.slice(start) };
}

// The line of a failure report that tells which files the failure cut short or left
// from an earlier run.
function isWhatWasLeft(line) {
  return / is cut short by this failure| (is|are) left from an earlier run \(/.test(line);
}

const caseUi = () => ({ run: $('run'), cancel: $('cancel'), progress: $('progress'), status: $('status') });
const studyUi = () => ({ run: $('study-run'), cancel: $('study-cancel'), progress: $('study-progress'), status: $('study-status') });

function runCase() {
  let dados;
  try {
    dados = caseBytes();
  } catch (error) {
    finish(caseUi(), error.message, 'refused');
    return;
  }
  const files = { 'dados.ent': dados };
  for (const name of scriptNames) if (state.scripts[name]) files[name] = state.scripts[name];
  startRun('zandovir', ['--batch'], files, caseUi(), showRun);
}

function showRun(result, tables) {
  const failed = result.status !== 0;
  const { notices, report } = splitStandardError(result.stderr, failed);
  // A report may end with what the failure left (files cut short, files of an earlier
  // run); before it, an arithmetic or storage report ("M6103: MATH", "F6772") has its
  // message and then its cause line, and a report of a file names its line in its second.
  const body = report.length > 0 && isWhatWasLeft(report[report.length - 1]) ? report.slice(0, -1) : report;
  const cause = body.length > 3 && /^[FM]\d{4}(: MATH)?$/.test(body[1]) ? body[3] : '';
  const failure = body.length > 0 ? [{ text: body[body.length - 1], kind: 'failure' }] : [];
  showNotices([...notices.map((text) => ({ text, kind: 'warning' })), ...failure]);
  $('report').hidden = !failed;
  $('report-text').textContent = report.join('\n');
  $('cause').hidden = cause === '';
  $('cause-line').textContent = cause;
  for (const plot of state.plots) plot.destroy();
  state.plots = [];
  $('plots').replaceChildren();
  const forces = !failed && result.files['saida.txt'] ? readForces(result.files['saida.txt']) : null;
  $('results').hidden = failed && Object.keys(tables).length === 0;
  $('forces').hidden = !forces;
  if (forces) showForces(forces);
  for (const name of Object.keys(fieldNames)) if (tables[name]) addPlot(name, tables[name]);
  $('files').hidden = false;
  listFiles($('file-list'), result.files, runFileOrder, 'zandovir-files.zip');
  const words = failed ? `The run ended with a failure report (exit status ${result.status}).` : 'Finished.';
  finish(caseUi(), words, failed ? 'failed' : 'finished');
}

function showForces(forces) {
  for (const side of ['left', 'right']) {
    const analytic = forces[`${side}Analytic`];
    const numeric = forces[`${side}Numeric`];
    $(`force-${side}-analytic`).textContent = analytic.text;
    $(`force-${side}-numeric`).textContent = numeric.text;
    $(`force-${side}-difference`).textContent = (numeric.value - analytic.value).toExponential(6);
  }
}

function addPlot(name, table) {
  const figure = document.createElement('figure');
  figure.className = 'plot';
  figure.dataset.table = name;
  const id = `plot-${name}`;
  figure.innerHTML = `<figcaption id="${id}-caption"></figcaption><div class="chart" aria-hidden="true"></div>
    <p class="summary" id="${id}-summary"></p><div class="plot-controls" role="group"></div>`;
  figure.querySelector('figcaption').textContent = fieldNames[name].title;
  figure.setAttribute('aria-labelledby', `${id}-caption`);
  figure.setAttribute('aria-describedby', `${id}-summary`);
  $('plots').append(figure);
  const plot = drawPlot(figure, name, table);
  const controls = figure.querySelector('.plot-controls');
  controls.setAttribute('aria-label', `Zoom and pan ${name}`);
  const buttons = [['Zoom in', () => plot.zoom(0.5)], ['Zoom out', () => plot.zoom(2)], ['Pan left', () => plot.pan(-0.25)],
    ['Pan right', () => plot.pan(0.25)], ['Whole bar', () => plot.reset()]];
  for (const [label, action] of buttons) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', `${label}: ${name}`);
    button.addEventListener('click', action);
    controls.append(button);
  }
  state.plots.push(plot);
}

// ---- the study ----

function runStudy() {
  let dados;
  try {
    dados = caseBytes();
  } catch (error) {
    finish(studyUi(), error.message, 'refused');
    return;
  }
  const maxNodes = $('study-max-nodes').value.trim();
  startRun('zandovir-study', ['--batch', '--max-nodes', maxNodes], { 'dados.ent': dados }, studyUi(), showStudy);
}

function showStudy(result) {
  const failed = result.status !== 0;
  $('study-report').hidden = !failed;
  $('study-report-text').textContent = result.stderr.trim();
  $('study-results').hidden = false;
  $('study-table').textContent = result.stdout;
  const holder = $('study-plot');
  holder.replaceChildren();
  const table = result.files['convergence.dat'];
  if (table) {
    const rows = decodeBytes(table).split('\n').filter((l) => l.trim() !== '' && !l.startsWith('#'))
      .map((l) => l.trim().split(/\s+/).map(Number));
    const columns = Array.from({ length: 8 }, (_, k) => rows.map((r) => r[k]));
    drawStudy(holder, columns);
    $('study-figure').dataset.points = String(rows.length);
  }
  const studyFiles = {};
  for (const name of ['convergence.dat', 'convergence.gnu']) if (result.files[name]) studyFiles[name] = result.files[name];
  listFiles($('study-file-list'), studyFiles, ['convergence.dat', 'convergence.gnu'], 'zandovir-study.zip');
  finish(studyUi(), failed ? `The study ended with a failure report (exit status ${result.status}).` : 'Finished.', failed ? 'failed' : 'finished');
}

// ---- tabs ----

function selectTab(tab) {
  for (const other of document.querySelectorAll('[role="tab"]')) {
    const chosen = other === tab;
    other.setAttribute('aria-selected', String(chosen));
    other.tabIndex = chosen ? 0 : -1;
    $(other.getAttribute('aria-controls')).hidden = !chosen;
  }
  tab.focus();
}

function wireTabs() {
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  for (const tab of tabs) {
    tab.addEventListener('click', () => selectTab(tab));
    tab.addEventListener('keydown', (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!step) return;
      event.preventDefault();
      selectTab(tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length]);
    });
  }
}

// ---- wiring ----

function wire() {
  wireTabs();
  for (let i = 0; i < valueCount; i++) {
    $(`value-${i + 1}`).addEventListener('input', (event) => {
      state.original = null;
      setText(withValue(state.text, i, event.target.value), { fromForm: i });
    });
  }
  const area = $('dados');
  area.addEventListener('input', () => { state.original = null; setText(area.value); });
  area.addEventListener('scroll', () => { $('dados-gutter').scrollTop = area.scrollTop; });
  area.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) { event.preventDefault(); runCase(); }
  });
  $('open-file').addEventListener('change', (event) => openFiles(event.target.files));
  const zone = $('drop-zone');
  // Files dropped here open as the case (or its scripts); dropped text goes into the text as usual.
  const carriesFiles = (event) => [...(event.dataTransfer?.types || [])].includes('Files');
  zone.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    zone.classList.remove('dragging');
    openFiles(event.dataTransfer.files);
  });
  $('load-example').addEventListener('click', () => loadExample().then(() => { $('status').textContent = 'The example case.'; }));
  $('run').addEventListener('click', runCase);
  $('cancel').addEventListener('click', () => cancel(caseUi()));
  $('study-run').addEventListener('click', runStudy);
  $('study-cancel').addEventListener('click', () => cancel(studyUi()));
  let resizing = 0;
  new ResizeObserver(() => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(() => { for (const plot of state.plots) plot.resize(); });
  }).observe($('plots'));
}

wire();
prepareSpares();
loadExample().then(
  () => finish(caseUi(), 'Ready: the example case. Change it, then Run.', 'ready'),
  (error) => finish(caseUi(), `The example case could not be loaded (${error.message}); open a case of your own.`, 'ready'),
);
