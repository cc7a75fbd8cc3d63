// The page: wires the engine's worker to the transcript, the line and the sheet.
import { EngineHost } from './engineHost.js';
import { exampleLines, fillExamples } from './examples.js';
import { LineEditor } from './lineEditor.js';
import { keepOffline } from './offline.js';
import { Sheet } from './sheet.js';
import { linkFor, sharedLines } from './share.js';
import { Transcript } from './transcript.js';

// Runs this long show their progress and the Stop button.
const progressFrom = 1000;

const $ = (id) => document.getElementById(id);
const engine = new EngineHost();
const transcript = new Transcript($('transcript'));
const sheet = new Sheet($('sheet'), $('sheet-summary'), $('relations'));
const status = $('status');
// Runs under way in this session; a new session starts again from none.
let running = 0;
let session = 0;

function showProgress(done, total) {
  const area = $('progress-area');
  area.hidden = total < progressFrom;
  $('progress').max = total;
  $('progress').value = done;
  $('progress-text').textContent = `${done.toLocaleString('en')} of ${total.toLocaleString('en')} lines`;
}

function say(text) {
  status.textContent = text;
}

async function evaluate(lines) {
  const mine = session;
  ++running;
  document.body.classList.add('busy');
  showProgress(0, lines.length);
  try {
    const { table, before, stopped } = await engine.run(lines, ({ items, done, total }) => {
      transcript.append(items);
      showProgress(done, total);
    });
    sheet.update(table, before);
    if (stopped)
      say('Stopped: the remaining lines were not evaluated.');
  } catch (error) {
    if (error.replaced)
      return;
    if (error.table)
      sheet.update(error.table);
    say(`Failed: ${error.message}.`);
  } finally {
    if (mine === session && --running === 0) {
      document.body.classList.remove('busy');
      $('progress-area').hidden = true;
    }
  }
}

// lines: what the session begins with, as if typed.
async function startSession(lines) {
  document.body.dataset.ready = 'false';
  transcript.clear();
  const { banner, table } = await engine.ready;
  transcript.showBanner(banner);
  sheet.update(table);
  if (lines)
    await evaluate(lines);
  document.body.dataset.ready = 'true';
}

// A fresh engine, and the lines it begins with.
async function newSession(lines) {
  history.replaceState(null, '', location.pathname + location.search);
  $('share-area').hidden = true;
  engine.restart();
  ++session;
  running = 0;
  document.body.classList.remove('busy');
  $('progress-area').hidden = true;
  await startSession(lines);
  $('line').focus();
}

new LineEditor($('line'), {
  submit: evaluate,
  complete: (text) => engine.complete(text),
  showCompletions(names) {
    $('completions').textContent = names.length ? names.join('  ') : '';
  },
  help: () => $('help').showModal(),
});

$('stop').addEventListener('click', () => engine.stop());
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && running)
    engine.stop();
});

$('share').addEventListener('click', async () => {
  const link = linkFor(transcript.lines);
  history.replaceState(null, '', link);
  const field = $('share-link');
  field.value = link;
  $('share-area').hidden = false;
  field.focus();
  field.select();
  try {
    await navigator.clipboard.writeText(link);
    say('Link copied.');
  } catch {
    say('Link ready to copy.');
  }
});

$('download').addEventListener('click', () => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(transcript.download());
  link.download = 'tarsk-session.txt';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

$('new-session').addEventListener('click', async () => {
  await newSession();
  say('New session.');
});

fillExamples($('examples').querySelector('.example-list'), async (name, title) => {
  $('examples').close();
  await newSession(exampleLines(name));
  say(`Example: ${title}.`);
});
$('open-examples').addEventListener('click', () => $('examples').showModal());
$('open-help').addEventListener('click', () => $('help').showModal());
// Focus goes back to the line when a panel closes.
for (const dialog of document.querySelectorAll('dialog'))
  dialog.addEventListener('close', () => $('line').focus());

startSession(sharedLines())
  .then(() => keepOffline(say))
  .catch((error) => say(`The engine could not start: ${error.message}.`));
