// The page: wires the engine to the transcript, the line, the sheet and the sessions
// kept in the browser.
import { EngineHost } from './engineHost.js';
import { exampleLines, fillExamples } from './examples.js';
import { readFileLines } from './fileLines.js';
import { copyValue, ResultCopy } from './resultCopy.js';
import { Layout } from './layout.js';
import { LineEditor } from './lineEditor.js';
import { Menu } from './menu.js';
import {
  abandonedLines, engineReplaced, grouped, notEvaluated, notRenamed, openedFile, openedLink, plotNotDrawn, renamed,
  stoppedRun, undone,
} from './messages.js';
import { keepOffline } from './offline.js';
import { claim, kept, newSessionId, Sessions } from './sessions.js';
import { formatTime, SessionList, sessionLabel } from './sessionList.js';
import { Sheet } from './sheet.js';
import { Steps } from './steps.js';
import { isLink, linkFor, linesFile, longestLink, readLink } from './share.js';
import { Transcript } from './transcript.js';
import { WhatIf } from './whatIf.js';

// Runs this long show their progress and the Stop button.
const progressFrom = 1000;
// Names shown when Tab finds several.
const completionsShown = 50;
// How long a reloaded tab waits for its old page to let go of its session.
const reloadWait = 1500;
const tabKey = 'tarsk-session';

const $ = (id) => document.getElementById(id);
const engine = new EngineHost();
const transcript = new Transcript($('transcript'));
// The what-if plot, computed in sessions of its own of the same engine. A trap there
// leaves the engine unfit for the page's session too: it is replaced as after any trap.
const whatIf = new WhatIf(document.querySelector('#relations .what-if'), {
  compute: (input, output, values, onPoint) => engine.sweep(transcript.lines, input, output, values, onPoint)
    .catch((error) => {
      if (error.trapped)
        recover(Object.assign(error, { during: plotNotDrawn }), true);
      throw error;
    }),
  save: (blob, name) => offer(blob, name),
});
const sheet = new Sheet($('sheet'), $('sheet-summary'), $('relations'),
  { engine, variable: (name) => engine.variable(name), edit: (line) => editor.evaluate(line),
    find: $('sheet-find'), result: $('sheet-find-result'),
    shown: (variable, lookup) => whatIf.show(variable, lookup),
    copy: (value) => copyValue(value, (text, failed) => (failed ? sayFailure(text) : say(text))) });
// Each message appears next to what it is about: runs below the line, links beside the
// link, sessions beside the buttons that start them.
const status = $('status');
const layout = new Layout({
  main: document.querySelector('main'),
  tabs: document.querySelector('.tabs'),
  scrollers: { 'session-panel': $('transcript'), 'sheet-panel': document.querySelector('.sheet-scroll') },
  line: $('line'),
  sheetFocus: () => sheet.focus(),
});
new Menu($('menu-button'), $('menu'));
// The statements undone, the last undone last, for Redo.
let redoLines = [];
const steps = new Steps({ undoButton: $('undo'), redoButton: $('redo'), line: $('line'),
  undo: () => undo(), redo: () => redo() });
const updateSteps = () => steps.update(transcript.lineCount > 0, redoLines.length > 0);
new ResultCopy(transcript, {
  said: (text, failed) => (failed ? sayFailure(text) : say(text)),
  announce: (text) => { $('announce').textContent = text; },
});
// Runs under way in this session; a new session starts again from none.
let running = 0;
let generation = 0;
// The saved sessions (null until opened, false once the browser refused them) and the one
// this tab shows: {id, release}, release letting go of its lock.
let sessions = null;
let current = { id: null, release: () => {} };
// The host starts an engine of its own; only later sessions need a fresh one.
let firstEngine = true;

function showProgress(done, total) {
  const area = $('progress-area');
  area.hidden = total < progressFrom;
  $('progress').max = total;
  $('progress').value = done;
  $('progress-text').textContent = `${grouped(done)} of ${grouped(total)} lines`;
}

function say(text, where = status) {
  where.textContent = text;
  where.classList.remove('failed');
}

const sayOfSession = (text) => say(text, $('session-status'));

// A failure is said where it is seen, in the colour of a diagnostic: below the line,
// which may be at the foot of the window, the page scrolls as far as it takes to show it.
function sayFailure(text) {
  say(text);
  status.classList.add('failed');
  status.scrollIntoView({ block: 'nearest' });
}

// Said once: from then on the session goes on in this tab only.
function storageFailed(reason) {
  if (sessions === false)
    return;
  sessions = false;
  const note = $('storage-note');
  note.textContent = `This session is not being saved: the browser refused to store it (${reason}). ` +
    'It goes on in this tab until the tab is closed; what was saved before is kept.';
  note.hidden = false;
}

// The sessions opened from a link that no tab shows any more, removed once saves are done.
function dropLeftLinks() {
  if (sessions)
    sessions.saving.then(() => sessions.dropLeftLinks()).catch(() => {});
}

// More sessions typed in than the page keeps: asks about the oldest, beside the saved
// sessions, and removes it only when told to.
async function askAboutKept() {
  const { typed, beyond: [oldest] } = await sessions.beyondKept().catch(() => ({ beyond: [] }));
  const prompt = $('keep-prompt');
  prompt.hidden = !oldest;
  if (!oldest)
    return;
  prompt.dataset.id = oldest.id;
  $('keep-text').textContent = `${grouped(typed)} sessions you typed in are ` +
    `saved, more than the ${kept} this page keeps. Remove the oldest, ` +
    `${sessionLabel(oldest)} of ${formatTime(oldest.updated)}?`;
}

// Saves lines at the end of this tab's session, from origin ('typed' or 'link'), with
// the statements that Redo would evaluate again; the body carries data-saving while
// saves are under way.
let saving = 0;
function save(lines, origin) {
  if (sessions && current.id !== null)
    track(sessions.append(current.id, lines, redoLines.slice(), origin));
}

function track(saved) {
  ++saving;
  document.body.dataset.saving = 'true';
  saved.then((newlyTyped) => {
    if (newlyTyped === true)
      askAboutKept();
  }).catch((error) => storageFailed(error?.name || String(error)))
    .finally(() => {
      if (--saving === 0)
        delete document.body.dataset.saving;
    });
}

// Shows the chunks the engine ran: their lines and output in the transcript and the
// history, what they changed in the sheet, each drawn once; with store (where the lines
// come from: 'typed' or 'link'), saves their lines.
function show(chunks, store) {
  for (const chunk of chunks) {
    if (chunk.lines.length > 0) {
      transcript.add(chunk.lines, chunk.output, chunk.ends, chunk.diagnostics);
      editor.remember(chunk.lines);
      if (store)
        save(chunk.lines, store);
    }
  }
  const last = chunks[chunks.length - 1];
  if (!last)
    return;
  // The sheet first, which reads the layout that the transcript's drawing changes.
  sheet.refresh(last.done === last.total);
  transcript.follow();
  showProgress(last.done, last.total);
  updateSteps();
}

// The lines of text, which line feeds separate.
function lineCount(text) {
  let count = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1))
    ++count;
  return count;
}

// Evaluates the lines of text as typed or pasted; with store, they are saved as they
// run, and the statements undone before are forgotten unless keepRedo. A long run's slices are shown once a frame, and a typed line's result at once.
// Lines the engine abandoned for want of memory are left out of the transcript, the
// history and the saved session, and said in view. store is where the lines come from,
// 'typed' or 'link', or false for lines not to save.
// Resolves with {ended: 'done', 'stopped' or 'failed', said: the sentence that said how
// it ended, if any, failed: whether that is a failure's}, said on the page.
async function evaluate(text, { store = 'typed', keepRedo = false } = {}) {
  const mine = generation;
  if (store && !keepRedo)
    redoLines = [];
  ++running;
  document.body.classList.add('busy');
  const count = lineCount(text);
  showProgress(0, count);
  const waiting = [];
  const abandoned = [];
  let frame = 0;
  const showWaiting = () => {
    cancelAnimationFrame(frame);
    frame = 0;
    if (mine === generation)
      show(waiting.splice(0), store);
  };
  try {
    const { stopped, done } = await engine.run(text, (chunk) => {
      abandoned.push(...chunk.abandoned);
      waiting.push(chunk);
      if (count === 1)
        return;
      if (frame === 0)
        frame = requestAnimationFrame(showWaiting);
    });
    showWaiting();
    // A stopped run never showed its last line: its rows are placed now.
    if (stopped && mine === generation)
      sheet.refresh();
    const ended = stopped ? 'stopped' : 'done';
    const stop = stopped ? stoppedRun(done, count, stoppedBy) : '';
    const said = [abandoned.length > 0 ? abandonedLines(abandoned, count) : '', stop].filter(Boolean).join(' ');
    if (mine !== generation)
      return { ended, said: '', failed: false };
    if (abandoned.length > 0)
      sayFailure(said);
    else if (stopped)
      say(said);
    else if (count === 1)
      $('announce').textContent = transcript.lastOutput().slice(0, 400);
    return { ended, said, failed: abandoned.length > 0 };
  } catch (error) {
    showWaiting();
    if (!error.replaced && mine === generation)
      recover(Object.assign(error, { abandoned: [...abandoned, ...error.abandoned ?? []] }), store);
    return { ended: 'failed', said: '', failed: true };
  } finally {
    if (mine === generation && --running === 0) {
      document.body.classList.remove('busy');
      // The Stop button that had the focus is hidden now: the focus goes back to the line.
      if (document.activeElement === $('stop') || document.activeElement === document.body)
        $('line').focus();
      $('progress-area').hidden = true;
    }
  }
}

// A fresh engine showing the banner and nothing else, for session id; on a narrow
// screen the session's tab, unless keepPanel.
async function freshSession(id, release, keepPanel = false) {
  if (release !== current.release)
    current.release();
  // A session opened from a link that the tab leaves without a line typed into it goes.
  if (id !== current.id && current.id !== null)
    dropLeftLinks();
  current = { id, release };
  try {
    sessionStorage.setItem(tabKey, id);
  } catch {
    // A tab without session storage restores the latest free session instead.
  }
  ++generation;
  running = 0;
  document.body.classList.remove('busy');
  $('progress-area').hidden = true;
  $('share-area').hidden = true;
  say('');
  if (!keepPanel)
    layout.show('session-panel', false);
  document.body.dataset.ready = 'false';
  transcript.clear();
  editor.forget();
  const { banner } = await (firstEngine ? engine.ready : engine.restart());
  firstEngine = false;
  transcript.showBanner(banner);
  sheet.reset();
  updateSteps();
}

// A new entry of its own, with lines (saved as they run, from origin) when given;
// resolves with how their run ended, as evaluate.
async function newSession(lines = [], origin = 'typed') {
  const id = newSessionId();
  redoLines = [];
  await freshSession(id, await claim(id) ?? (() => {}));
  if (lines.length > 0)
    return evaluate(lines.join('\n'), { store: origin });
  return { ended: 'done', said: '', failed: false };
}

// The saved session id, run again through the engine.
async function restore(id, release) {
  const lines = await sessions.load(id).catch((error) => {
    release();
    throw error;
  });
  redoLines = sessions.record(id)?.redo ?? [];
  await freshSession(id, release);
  if (lines.length > 0)
    await evaluate(lines.join('\n'), { store: false });
  return lines.length;
}

// Undo: the session becomes what it would be had its last statement never been typed,
// its lines run again through a fresh engine, the saved session cut to them; the
// statement goes on the stack that Redo takes from, which is saved with the session.
async function undo() {
  const lines = transcript.lines;
  if (running || recovering || document.body.dataset.ready !== 'true' || lines.length === 0)
    return;
  const line = lines.pop();
  const redo = [...redoLines, line];
  await whenReady(async () => {
    await freshSession(current.id, current.release, true);
    redoLines = redo;
    if (sessions)
      track(sessions.truncate(current.id, lines, redo));
    if (lines.length > 0)
      await evaluate(lines.join('\n'), { store: false });
  });
  say(undone(line));
  updateSteps();
}

// Redo: the statement undone last is evaluated again as if typed.
async function redo() {
  if (running || recovering || document.body.dataset.ready !== 'true' || redoLines.length === 0)
    return;
  const line = redoLines.pop();
  await evaluate(line, { keepRedo: true });
}

// An engine that trapped, or failed so that it cannot even show its table, is replaced:
// a fresh one runs the session's lines again, as a reload would, then the lines of the
// failed run that the old one evaluated before the trap (saved with the run's own store,
// so that what is saved is what is shown), and the page says from which line on the run
// was not evaluated. A replay that fails too is only reported, one that is stopped said.
let recovering = false;
async function recover(failure, store) {
  const reason = failure.message;
  if (recovering) {
    sayFailure(`Failed: ${reason}.`);
    return;
  }
  recovering = true;
  const lines = transcript.lines;
  const evaluated = failure.evaluated ?? [];
  try {
    let replayed = 'done';
    await whenReady(async () => {
      await freshSession(current.id, current.release);
      if (lines.length > 0)
        ({ ended: replayed } = await evaluate(lines.join('\n'), { store: false }));
      if (replayed === 'done' && evaluated.length > 0)
        ({ ended: replayed } = await evaluate(evaluated.join('\n'), { store }));
    });
    if (replayed === 'failed')
      return;
    const count = lines.length + evaluated.length;
    const before = failure.abandoned?.length > 0 ? ` ${abandonedLines(failure.abandoned, failure.total)}` : '';
    sayFailure(`${engineReplaced(reason, replayed, count)} ${failure.during ?? notEvaluated(failure)}${before}`);
  } finally {
    recovering = false;
  }
}

// A link opens as a new session; the address keeps no link, so a reload restores the
// session rather than the link. A link beyond the bounds of outside input opens nothing,
// and the tab shows what it showed: resolves with the sentence that says why, which
// the caller says once the tab shows its session, or with null.
async function openLink(hash) {
  history.replaceState(null, '', location.pathname + location.search);
  const { lines, problem, refused } = await readLink(hash);
  if (refused)
    return problem;
  const { ended, said, failed } = await newSession(lines, 'link');
  if (ended === 'failed')
    return null;
  const message = problem ?? openedLink(lines.length, said);
  if (failed)
    sayFailure(message);
  else
    say(message);
  return null;
}

// What a tab opens with: a link; else the session this tab showed before a reload (or,
// when another tab holds it, as in a duplicated tab, a copy of it); else the latest
// session when no tab holds it; else a new one.
async function startPage() {
  try {
    sessions = await Sessions.open();
  } catch (error) {
    storageFailed(error?.name || String(error));
  }
  if (!isLink(location.hash))
    return startSaved();
  const refused = await openLink(location.hash);
  if (refused) {
    await startSaved();
    sayFailure(refused);
  }
  return undefined;
}

// What a tab opens with when it opens no link.
async function startSaved() {
  if (!sessions)
    return newSession();
  try {
    return await openSaved();
  } catch (error) {
    storageFailed(error?.name || String(error));
    return newSession();
  }
}

// The session this tab showed before, or the latest one, as startPage says.
async function openSaved() {
  let own = null;
  try {
    own = sessionStorage.getItem(tabKey);
  } catch {
    // No session storage: this tab has no session of its own yet.
  }
  if (own !== null) {
    const release = await claim(own, reloadWait);
    if (release)
      return restore(own, release);
    return newSession(await sessions.load(own));
  }
  const [latest] = await sessions.list();
  const release = latest ? await claim(latest.id) : null;
  if (release)
    return restore(latest.id, release);
  return newSession();
}

function showCompletions(names, count) {
  const list = $('completions');
  list.textContent = names.join('  ') + (count > names.length
    ? `  and ${grouped(count - names.length)} more` : '');
  $('completion-count').textContent = count > 1 ? `${grouped(count)} names` : '';
}

const editor = new LineEditor($('line'), {
  submit: evaluate,
  complete: (text) => engine.complete(text, completionsShown),
  showCompletions,
  help: () => $('help').showModal(),
  refused: ({ reason }) => sayFailure(`This paste was refused: it holds ${reason}, more than a session of this page holds. Nothing of it was evaluated.`),
});

// What stopped the run under way, as a message names it.
let stoppedBy = 'Escape';
$('stop').addEventListener('click', () => {
  stoppedBy = 'the Stop button';
  engine.stop();
  $('line').focus();
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && running) {
    stoppedBy = 'Escape';
    engine.stop();
  }
});

// A link that a browser would not open is never offered: the lines go as a file instead.
$('share').addEventListener('click', async () => {
  const link = await linkFor(transcript.lines);
  const field = $('share-link');
  $('share-area').hidden = false;
  const tooLong = link.length > longestLink;
  field.hidden = tooLong;
  $('share-link-label').hidden = tooLong;
  $('download-lines').hidden = !tooLong;
  if (tooLong) {
    field.value = '';
    say(`These lines make a link of ${grouped(link.length)} characters, longer than the ` +
      `${grouped(longestLink)} a browser opens, so no link is offered: download them as a file instead.`,
    $('share-status'));
    $('download-lines').focus();
    return;
  }
  field.value = link;
  field.focus();
  field.select();
  try {
    await navigator.clipboard.writeText(link);
    say('Link copied.', $('share-status'));
  } catch {
    say('Link ready to copy.', $('share-status'));
  }
});

function offer(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// A file picked or dropped on the page: its lines are evaluated as a paste's, after the
// session's, so nothing of the session is lost.
async function openFile(file) {
  const { lines, problem } = await readFileLines(file);
  if (problem) {
    sayFailure(problem);
    return;
  }
  say('');
  const { ended } = await evaluate(lines.join('\n'));
  if (ended === 'done' && status.textContent === '')
    say(openedFile(file.name, lines.length));
  $('line').focus();
}

$('open-file').addEventListener('click', () => $('file-input').click());
$('file-input').addEventListener('change', () => {
  const [file] = $('file-input').files;
  $('file-input').value = '';
  if (file)
    openFile(file);
});
const carriesFile = (event) => event.dataTransfer?.types.includes('Files');
document.addEventListener('dragover', (event) => {
  if (carriesFile(event)) {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  }
});
document.addEventListener('drop', (event) => {
  if (!carriesFile(event))
    return;
  event.preventDefault();
  const [file] = event.dataTransfer.files;
  if (file)
    openFile(file);
});

// A download's file name: what it holds, and the session's name where it has one, without
// the characters that file systems refuse.
function fileName(what) {
  const name = (sessions && sessions.record(current.id)?.name) ?? '';
  const stem = name.replace(/[\\/:*?"<>|\x00-\x1f]+/g, '-').trim().slice(0, 80);
  return stem ? `tarsk-${what}-${stem}.txt` : `tarsk-${what}.txt`;
}

$('download').addEventListener('click', () => offer(transcript.download(), fileName('output')));
$('download-session').addEventListener('click', () => offer(transcript.downloadSession(), fileName('session')));
$('download-lines').addEventListener('click', () => offer(linesFile(transcript.lines), fileName('lines')));

async function whenReady(work) {
  document.body.dataset.ready = 'false';
  try {
    await work();
  } finally {
    document.body.dataset.ready = 'true';
  }
}

$('new-session').addEventListener('click', () => whenReady(async () => {
  await newSession();
  sayOfSession('New session.');
  $('line').focus();
}));

fillExamples($('examples').querySelector('.example-list'), (name, title) => {
  $('examples').close();
  whenReady(async () => {
    await newSession(exampleLines(name));
    sayOfSession(`Example: ${title}.`);
    $('line').focus();
  });
});
$('open-examples').addEventListener('click', () => $('examples').showModal());
$('open-help').addEventListener('click', () => $('help').showModal());
// Focus goes back to the line when a panel closes.
for (const dialog of document.querySelectorAll('dialog'))
  dialog.addEventListener('close', () => $('line').focus());

window.addEventListener('hashchange', () => {
  if (isLink(location.hash))
    whenReady(async () => {
      const refused = await openLink(location.hash);
      if (refused)
        sayFailure(refused);
    });
});

// The saved sessions, listed when the list is opened. Renaming a session another tab
// shows would be undone by that tab's next save: like Delete, it takes the lock.
const sessionList = new SessionList($('session-list'), $('saved').querySelector('summary'), {
  said: sayOfSession,
  rename: async (id, name) => {
    const release = id === current.id ? () => {} : await claim(id);
    if (!release)
      return 'That session is open in another tab.';
    try {
      await sessions.rename(id, name);
      return renamed(name);
    } catch (error) {
      return notRenamed(error?.name || error);
    } finally {
      release();
    }
  },
});
const listSessions = () => sessionList.show(sessions, current.id);

$('keep-remove').addEventListener('click', async () => {
  const prompt = $('keep-prompt');
  const release = await claim(prompt.dataset.id);
  let said = 'The oldest session was removed.';
  try {
    if (!release)
      said = 'That session is open in another tab.';
    else
      await sessions.remove(prompt.dataset.id);
  } catch (error) {
    said = `The session could not be removed (${error?.name || error}).`;
  } finally {
    release?.();
  }
  prompt.hidden = true;
  sayOfSession(said);
  if ($('saved').open)
    await listSessions();
  await askAboutKept();
});
$('keep-all').addEventListener('click', () => {
  $('keep-prompt').hidden = true;
  sayOfSession('All sessions kept.');
});

$('saved').addEventListener('toggle', () => {
  if ($('saved').open)
    listSessions();
});
$('session-list').addEventListener('click', async (event) => {
  const button = event.target.closest('button.open, button.delete');
  if (!button)
    return;
  const { id } = button.dataset;
  if (button.classList.contains('delete')) {
    // A session that another tab shows is not deleted from under it: that tab would go on
    // saving lines after the gap.
    const release = await claim(id);
    let said = 'Session deleted.';
    if (!release) {
      said = 'That session is open in another tab.';
    } else {
      try {
        await sessions.remove(id);
      } catch (error) {
        said = `The session could not be deleted (${error?.name || error}).`;
      } finally {
        release();
      }
    }
    const place = [...$('session-list').children].indexOf(button.closest('li'));
    await listSessions();
    sayOfSession(said);
    sessionList.focusAt(place);
    return;
  }
  await whenReady(async () => {
    const release = await claim(id);
    if (!release) {
      sayOfSession('That session is open in another tab.');
      return;
    }
    let count;
    try {
      count = await restore(id, release);
    } catch (error) {
      sayOfSession(`That session could not be read (${error?.name || error}).`);
      return;
    }
    sayOfSession(`Session restored: ${grouped(count)} line${count === 1 ? '' : 's'}.`);
  });
  await listSessions();
  $('line').focus();
});

whenReady(startPage)
  .then(() => {
    dropLeftLinks();
    keepOffline(sayOfSession);
  })
  .catch((error) => say(`The engine could not start: ${error.message}.`));
