// The page at the scale of real work, in headless chromium: sessions that survive a
// reload and a closed tab, one per tab, storage refused or full, the saved sessions, long
// sessions and their links, stale rows, every row of a large table reachable, and a
// completion among thousands of names. Usage: node tests/sessions.test.js [page folder].
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  banner, downloaded, engineDir, idle, nodeCount, paste, seedSessions, ready, rowOf, sessionText, shareLink, transcript, type,
  withBrowser,
} from './harness.js';
import { inView } from './screen.js';

const problems = [];
const fixture = withBrowser(problems, []);
const open = (...options) => fixture.open(...options);

const lines = (count, line) => Array.from({ length: count }, (_, i) => line(i)).join('\n') + '\n';

// Waits until every line evaluated so far is saved.
const saved = (page) => page.waitForFunction(() => document.body.dataset.saving === undefined, null, { timeout: 60000 });

async function reload(page) {
  await page.reload();
  await ready(page);
}

const sheetNames = (page) => page.locator('#sheet tbody th').allTextContents();

async function savedSessions(page) {
  if (!await page.locator('#saved').evaluate((details) => details.open))
    await page.locator('#saved summary').click();
  else
    await page.locator('#saved').evaluate((details) => details.dispatchEvent(new Event('toggle')));
  await page.waitForFunction(() => document.querySelector('#session-list li'));
  return page.locator('#session-list .open').allTextContents();
}

test('a reload restores transcript, sheet and history exactly, and keeps no link', async () => {
  const context = await fixture.browser.newContext({ acceptDownloads: true });
  const page = await open({}, '', context);
  await paste(page, 'x=42\ny=x*2\n1/0\nx=5\n');
  await idle(page);
  await shareLink(page);
  assert.equal(new URL(page.url()).hash, '');
  await type(page, 'b=2');
  await saved(page);
  const shown = await transcript(page);
  const output = await downloaded(page, '#download');
  await reload(page);
  assert.equal(await transcript(page), shown);
  assert.deepEqual(await downloaded(page, '#download'), output);
  assert.deepEqual(await sheetNames(page), ['b', 'x', 'y']);
  assert.deepEqual(await rowOf(page, 'y').locator('td').allTextContents(), ['10', 'y=x*2']);
  await page.locator('#line').press('ArrowUp');
  assert.equal(await page.locator('#line').inputValue(), 'b=2');
  await page.locator('#line').press('ArrowUp');
  assert.equal(await page.locator('#line').inputValue(), 'x=5');
  // The session goes on where it was, and is saved on.
  await type(page, 'b+y');
  await saved(page);
  await reload(page);
  assert.ok((await transcript(page)).endsWith('b+y\n>> = 12\n\n'));
  await context.close();
});

test('each tab keeps its own session; a closed tab\'s opens in the next tab', async () => {
  const context = await fixture.browser.newContext();
  const first = await open({}, '', context);
  await type(first, 'a=1');
  // The latest session is the first tab's: a second tab starts one of its own.
  const second = await open({}, '', context);
  assert.equal(await transcript(second), banner);
  await type(second, 'b=2');
  await saved(first);
  await saved(second);
  await reload(first);
  await reload(second);
  assert.equal(await transcript(first), banner + 'a=1\n>> a= 1\n\n');
  assert.equal(await transcript(second), banner + 'b=2\n>> b= 2\n\n');
  // The second tab is closed: its session is free, and the latest.
  await second.close();
  const third = await open({}, '', context);
  assert.equal(await transcript(third), banner + 'b=2\n>> b= 2\n\n');
  await first.close();
  const fourth = await open({}, '', context);
  assert.equal(await transcript(fourth), banner);
  assert.deepEqual(await savedSessions(fourth), ['b=2', 'a=1']);
  await context.close();
});

test('a duplicated tab, which inherits the tab\'s session, goes on in a copy of it', async () => {
  const context = await fixture.browser.newContext();
  const first = await open({}, '', context);
  await type(first, 'a=1');
  await saved(first);
  const id = await first.evaluate(() => sessionStorage.getItem('tarsk-session'));
  // What a browser's Duplicate does: the new tab starts with a copy of session storage.
  const page = await context.newPage();
  await page.addInitScript((own) => sessionStorage.setItem('tarsk-session', own), id);
  await page.goto(fixture.server.url);
  await ready(page);
  assert.equal(await transcript(page), banner + 'a=1\n>> a= 1\n\n');
  assert.notEqual(await page.evaluate(() => sessionStorage.getItem('tarsk-session')), id);
  await type(page, 'b=2');
  await saved(page);
  await reload(first);
  assert.equal(await transcript(first), banner + 'a=1\n>> a= 1\n\n');
  assert.deepEqual(await savedSessions(first), ['a=1', 'a=1']);
  await context.close();
});

test('an engine that fails is replaced by a fresh one that runs the session again', async () => {
  const context = await fixture.browser.newContext();
  // window.breakEngine() makes every call into the engines made so far fail, as a trap
  // leaves an instance; an engine made afterwards works.
  await context.addInitScript(() => {
    const instantiate = WebAssembly.instantiate;
    let made = 0;
    let broken = 0;
    window.breakEngine = () => { broken = made; };
    WebAssembly.instantiate = async (...values) => {
      const { module, instance } = await instantiate(...values);
      const number = made++;
      const exports = Object.fromEntries(Object.entries(instance.exports).map(([name, value]) =>
        [name, typeof value !== 'function' ? value : (...given) => {
          if (number < broken)
            throw new WebAssembly.RuntimeError('unreachable');
          return value(...given);
        }]));
      return { module, instance: { exports } };
    };
  });
  const page = await open({}, '', context);
  await paste(page, 'x=1\ny=x+1\n');
  await idle(page);
  await saved(page);
  await page.evaluate(() => window.breakEngine());
  await type(page, 'x=5');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The engine failed'));
  await ready(page);
  assert.equal(await page.locator('#status').textContent(),
    "The engine failed (unreachable): a fresh one ran the session's 2 lines again; x=5 was not evaluated.");
  assert.equal(await transcript(page), banner + 'x=1\n>> x= 1\n\ny=x+1\n>> y= 2\n\n');
  await type(page, 'x=5');
  assert.deepEqual(await rowOf(page, 'y').locator('td').allTextContents(), ['6', 'y=x+1']);
  await saved(page);
  await reload(page);
  assert.ok((await transcript(page)).endsWith('y=x+1\n>> y= 2\n\nx=5\n>> x= 5\n>> y= 6\n\n'));
  await context.close();
});

// The names the build gives the engine's exports tarsk_input, tarsk_run, malloc and free,
// found by running the engine once under node.
async function engineExportNames() {
  const { default: createTarskEngine } = await import(pathToFileURL(join(engineDir, 'tarsk-engine.js')));
  const engine = await createTarskEngine({ wasmBinary: readFileSync(join(engineDir, 'tarsk-engine.wasm')) });
  engine._tarsk_input(0);
  engine._tarsk_run(0);
  engine._free(engine._malloc(8));
  const nameOf = (call) => Object.keys(engine.asm).find((name) => engine.asm[name] === call);
  return {
    input: nameOf(engine._tarsk_input), run: nameOf(engine._tarsk_run),
    malloc: nameOf(engine._malloc), free: nameOf(engine._free),
  };
}

// A context whose engines trap on the line window.trapOn: a run that holds it evaluates
// the lines before it and then traps, as the engine would if that line made it trap.
// With window.trapBreaks, every later call into that engine fails too; else it goes on
// answering, as a trapped instance may, though what it holds can no longer be trusted.
async function trappingContext() {
  const context = await fixture.browser.newContext();
  await context.addInitScript((names) => {
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = async (...values) => {
      const { module, instance } = await instantiate(...values);
      const real = instance.exports;
      const memory = Object.values(real).find((value) => value instanceof WebAssembly.Memory);
      let input = { at: 0, size: 0 };
      let broken = false;
      const run = (withBanner) => {
        const lines = new TextDecoder().decode(new Uint8Array(memory.buffer, input.at, input.size)).split('\n');
        const at = lines.indexOf(window.trapOn);
        if (window.trapOn === undefined || at < 0 || at === lines.length - 1)
          return real[names.run](withBanner);
        const before = new TextEncoder().encode(lines.slice(0, at).map((line) => line + '\n').join(''));
        new Uint8Array(memory.buffer).set(before, real[names.input](before.length));
        real[names.run](withBanner);
        broken = window.trapBreaks;
        throw new WebAssembly.RuntimeError('unreachable');
      };
      const exports = Object.fromEntries(Object.entries(real).map(([name, value]) =>
        [name, typeof value !== 'function' ? value : (...given) => {
          if (broken)
            throw new WebAssembly.RuntimeError('unreachable');
          if (name === names.run)
            return run(...given);
          const result = value(...given);
          if (name === names.input)
            input = { at: result, size: given[0] };
          return result;
        }]));
      return { module, instance: { exports } };
    };
  }, await engineExportNames());
  return context;
}

test('a trap part way through a run: the lines before it shown, saved and replayed; the rest reported', async () => {
  const ab = 'a=1\n>> a= 1\n\nb=a+1\n>> b= 2\n\n';
  const cases = [
    // A slice that traps on its third line, the engine broken or answering after it.
    ...[true, false].map((breaks) => ({ before: 'p=7\n', run: 'a=1\nb=a+1\nc=b*10\nd=c+1\n', breaks,
      shown: 'p=7\n>> p= 7\n\n' + ab, names: ['a', 'b', 'p'],
      status: "The engine failed (unreachable): a fresh one ran the session's 3 lines again; " +
        'line 3 of the run of 4, c=b*10, was not evaluated, nor the 1 after it.' })),
    // The last line of a run, which goes through the engine on its own.
    { before: '', run: 'a=1\nb=a+1\nc=b*10\n', breaks: false, shown: ab, names: ['a', 'b'],
      status: "The engine failed (unreachable): a fresh one ran the session's 2 lines again; " +
        'line 3 of the run of 3, c=b*10, was not evaluated.' },
    // A typed line.
    { before: 'a=1\nb=a+1\n', run: 'c=b*10', breaks: true, shown: ab, names: ['a', 'b'],
      status: "The engine failed (unreachable): a fresh one ran the session's 2 lines again; " +
        'c=b*10 was not evaluated.' },
    // The first line of a run.
    { before: 'a=1\nb=a+1\n', run: 'c=b*10\nd=c+1\n', breaks: false, shown: ab, names: ['a', 'b'],
      status: "The engine failed (unreachable): a fresh one ran the session's 2 lines again; " +
        'line 1 of the run of 2, c=b*10, was not evaluated, nor the 1 after it.' },
  ];
  for (const { before, run, breaks, shown, names, status } of cases) {
    const where = `${JSON.stringify(run)}, ${breaks ? 'broken' : 'answering'} after`;
    const context = await trappingContext();
    const page = await open({}, '', context);
    if (before)
      await paste(page, before);
    await idle(page);
    await page.evaluate((broken) => Object.assign(window, { trapOn: 'c=b*10', trapBreaks: broken }), breaks);
    if (run.includes('\n'))
      await paste(page, run);
    else
      await type(page, run);
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The engine failed'));
    await ready(page);
    assert.equal(await page.locator('#status').textContent(), status, where);
    assert.equal(await inView(page.locator('#status')), true, where);
    assert.equal(await transcript(page), banner + shown, where);
    assert.deepEqual(await sheetNames(page), names, where);
    // The fresh engine holds what is shown and goes on from it; a reload brings it back.
    await type(page, 'b');
    assert.equal(await transcript(page), banner + shown + 'b\n>> = 2\n\n', where);
    await saved(page);
    await reload(page);
    assert.equal(await transcript(page), banner + shown + 'b\n>> = 2\n\n', where);
    await context.close();
  }
});

test('a trap in a later slice of a long run keeps the slices before it and the lines before it', async () => {
  const context = await trappingContext();
  const page = await open({}, '', context);
  await page.evaluate(() => Object.assign(window, { trapOn: 'x2000=2000', trapBreaks: true }));
  await paste(page, lines(3000, (i) => `x${i}=${i}`));
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The engine failed'));
  await ready(page);
  assert.equal(await page.locator('#status').textContent(), "The engine failed (unreachable): a fresh one ran " +
    "the session's 2,000 lines again; line 2,001 of the run of 3,000, x2000=2000, was not evaluated, nor the 999 after it.");
  assert.equal(await page.locator('#sheet-summary').textContent(), '2,000 variables.');
  const seen = await sessionText(page);
  assert.ok(seen.endsWith('x1999=1999\n>> x1999= 1999\n\n'));
  await saved(page);
  await reload(page);
  assert.equal(await sessionText(page), seen);
  await context.close();
});

// A context whose engines run short of memory on the line window.shortOn: a run through
// the engine that holds it (its slice of a run, or the line alone) finds the heap full but
// for window.shortRoom bytes and WebAssembly.Memory refusing to grow, as at the browser's
// limit, so that a line that needs more than that fails for want of memory and the small
// lines around it do not; after the run the memory is given back.
async function shortOfMemoryContext() {
  const context = await fixture.browser.newContext();
  await context.addInitScript((names) => {
    const grow = WebAssembly.Memory.prototype.grow;
    let refused = false;
    WebAssembly.Memory.prototype.grow = function (...pages) {
      if (refused)
        throw new RangeError('WebAssembly.Memory.grow(): Maximum memory size exceeded');
      return grow.apply(this, pages);
    };
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = async (...values) => {
      const { module, instance } = await instantiate(...values);
      const real = instance.exports;
      const memory = Object.values(real).find((value) => value instanceof WebAssembly.Memory);
      let input = { at: 0, size: 0 };
      const run = (withBanner) => {
        const text = new TextDecoder().decode(new Uint8Array(memory.buffer, input.at, input.size));
        if (window.shortOn === undefined || !text.split('\n').includes(window.shortOn))
          return real[names.run](withBanner);
        const room = real[names.malloc](window.shortRoom);
        refused = true;
        const taken = [];
        for (let size = 1 << 26; size >= 8; size >>= 1)
          for (let at = real[names.malloc](size); at !== 0; at = real[names.malloc](size))
            taken.push(at);
        real[names.free](room);
        try {
          return real[names.run](withBanner);
        } finally {
          refused = false;
          taken.forEach((at) => real[names.free](at));
        }
      };
      const exports = Object.fromEntries(Object.entries(real).map(([name, value]) =>
        [name, name === names.run ? run : name !== names.input ? value : (size) => {
          input = { at: value(size), size };
          return input.at;
        }]));
      return { module, instance: { exports } };
    };
  }, await engineExportNames());
  return context;
}

test('memory short on a line of a run: the other lines shown, saved and replayed, the line reported', async () => {
  // 150 names that the table holds, read by one line: more than 2 KiB of memory to
  // evaluate it, though it stores nothing.
  const long = Array.from({ length: 150 }, (_, i) => `y${i}`).join('+');
  const shownLong = `${long.slice(0, 60)}…`;
  const ab = 'a=1\n>> a= 1\n\nb=a+1\n>> b= 2\n\n';
  const c = 'c=b*10\n>> c= 20\n\n';
  const failed = (reason) => `The engine failed (${reason}): a fresh one ran the session's 303 lines again; ` +
    'line 3 of the run of 4, ';
  const cases = [
    // Abandoned before it changed the table: left out, and the engine goes on after it.
    { run: `a=1\nb=a+1\n${long}\nc=b*10\n`, on: long, shown: ab + c, size: '304 variables.', x: '1',
      status: `Out of memory: line 3 of the run of 4, ${shownLong}, was abandoned and not evaluated.` },
    // The last line of a run, which goes through the engine on its own.
    { run: `a=1\nb=a+1\n${long}\n`, on: long, shown: ab, size: '303 variables.', x: '1',
      status: `Out of memory: line 3 of the run of 3, ${shownLong}, was abandoned and not evaluated.` },
    // A typed line.
    { before: 'a=1\nb=a+1\n', run: long, on: long, shown: '', size: '303 variables.', x: '1',
      status: `Out of memory: ${shownLong} was abandoned and not evaluated.` },
    // x stored, its 300 readers not all evaluated again: a table that no replay gives, so
    // a fresh engine takes over from the lines before it.
    { run: 'a=1\nb=a+1\nx=2\nc=b*10\n', on: 'x=2', shown: ab, size: '303 variables.', x: '1',
      status: failed('out of memory part way through a line that had changed the table') +
        'x=2, was not evaluated, nor the 1 after it.' },
    // Both in one run: the first left out, the engine replaced from the second, both said.
    { run: `a=1\n${long}\nb=a+1\nx=2\nc=b*10\n`, on: long, shown: ab, size: '303 variables.', x: '1',
      status: "The engine failed (out of memory part way through a line that had changed the table): a fresh " +
        "one ran the session's 303 lines again; line 4 of the run of 5, x=2, was not evaluated, nor the 1 after " +
        `it. Out of memory: line 2 of the run of 5, ${shownLong}, was abandoned and not evaluated.` },
    // The listing of 301 rows runs out, and so does the output for the lines after it.
    { run: 'a=1\nb=a+1\n!\nc=b*10\n', on: '!', shown: ab, size: '303 variables.', x: '1',
      status: failed('out of memory for the output of its lines') + '!, was not evaluated, nor the 1 after it.' },
  ];
  for (const { before, run, on, shown, size, x, status } of cases) {
    const where = JSON.stringify(run).slice(0, 40);
    const context = await shortOfMemoryContext();
    const page = await open({}, '', context);
    await paste(page, 'x=1\n' + lines(300, (i) => `y${i}=x+${i}`) + (before ?? ''));
    await idle(page);
    const start = await sessionText(page);
    await page.evaluate((line) => Object.assign(window, { shortOn: line, shortRoom: 2048 }), on);
    if (run.includes('\n'))
      await paste(page, run);
    else
      await type(page, run);
    await page.waitForFunction(() => /^(Out of memory|The engine failed)/.test(document.getElementById('status').textContent));
    await ready(page);
    assert.equal(await page.locator('#status').textContent(), status, where);
    assert.equal(await inView(page.locator('#status')), true, where);
    assert.equal(await page.locator('#status.failed').count(), 1, where);
    assert.equal(await sessionText(page), start + shown, where);
    assert.equal(await page.locator('#sheet-summary').textContent(), size, where);
    assert.deepEqual(await rowOf(page, 'x').locator('td').allTextContents(), [x, `x=${x}`], where);
    assert.deepEqual(await rowOf(page, 'b').locator('td').allTextContents(), ['2', 'b=a+1'], where);
    // Typing goes on from what is shown, and a reload brings back the same session.
    await page.evaluate(() => delete window.shortOn);
    await type(page, 'b');
    assert.equal(await sessionText(page), start + shown + 'b\n>> = 2\n\n', where);
    await saved(page);
    await reload(page);
    assert.equal(await sessionText(page), start + shown + 'b\n>> = 2\n\n', where);
    assert.equal(await page.locator('#sheet-summary').textContent(), size, where);
    await context.close();
  }
});

test('storage refused: said once, in view, and the session goes on', async () => {
  const context = await fixture.browser.newContext();
  await context.addInitScript(() => {
    IDBFactory.prototype.open = () => {
      throw new DOMException('The user denied permission to access the database.', 'SecurityError');
    };
  });
  const page = await open({}, '', context);
  const note = page.locator('#storage-note');
  assert.equal(await note.isVisible(), true);
  assert.match(await note.textContent(), /not being saved: the browser refused to store it \(SecurityError\)/);
  await type(page, 'x=1');
  await type(page, 'x+1');
  assert.equal(await transcript(page), banner + 'x=1\n>> x= 1\n\nx+1\n>> = 2\n\n');
  assert.equal(await page.locator('#storage-note, .note').count(), 1);
  await reload(page);
  assert.equal(await transcript(page), banner);
  await context.close();
});

test('storage full: said once; what was saved before is kept', async () => {
  const context = await fixture.browser.newContext();
  await context.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...values) {
      if (localStorage.getItem('full'))
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.apply(this, values);
    };
  });
  const page = await open({}, '', context);
  await type(page, 'kept=1');
  await saved(page);
  await page.evaluate(() => localStorage.setItem('full', 'yes'));
  for (const line of ['lost=2', 'lost+kept', 'lost*3'])
    await type(page, line);
  await saved(page);
  const note = page.locator('#storage-note');
  assert.equal(await note.isVisible(), true);
  assert.match(await note.textContent(), /\(QuotaExceededError\)/);
  assert.ok((await transcript(page)).endsWith('lost*3\n>> = 6\n\n'));
  await page.evaluate(() => localStorage.removeItem('full'));
  await reload(page);
  assert.equal(await transcript(page), banner + 'kept=1\n>> kept= 1\n\n');
  assert.equal(await page.locator('#storage-note').isVisible(), false);
  await context.close();
});

// A context whose IndexedDB fails on cue, as when the browser gives up on a transaction:
// failStore(page, op, store, times) makes the next times calls of op ('put', 'get',
// 'getAll', 'delete') on that object store abort their transaction (every call, with
// times -1), so that its requests and the transaction fail with an AbortError. The cue is kept in
// localStorage, so it holds across reloads and for every tab of the context.
async function failingStoreContext() {
  const context = await fixture.browser.newContext();
  await context.addInitScript(() => {
    for (const op of ['put', 'get', 'getAll', 'delete']) {
      const real = IDBObjectStore.prototype[op];
      IDBObjectStore.prototype[op] = function (...values) {
        const request = real.apply(this, values);
        const key = `fail-${op}-${this.name}`;
        const times = Number(localStorage.getItem(key) ?? 0);
        if (times !== 0) {
          localStorage.setItem(key, String(times - 1));
          // Once the calls of this task are made, as the browser would fail them.
          const { transaction } = this;
          queueMicrotask(() => {
            try {
              transaction.abort();
            } catch {
              // Aborted already by another cue.
            }
          });
        }
        return request;
      };
    }
  });
  return context;
}

const failStore = (page, op, store, times) => page.evaluate(
  ([key, count]) => localStorage.setItem(key, String(count)), [`fail-${op}-${store}`, times]);

test('one save that failed: no later save stores lines after the gap, and the page says so once, in view', async () => {
  const context = await failingStoreContext();
  const page = await open({}, '', context);
  await type(page, 'kept=1');
  await saved(page);
  // Only the next save fails; the store would take the ones after it.
  await failStore(page, 'put', 'sessions', 1);
  for (const line of ['lost=2', 'lost+kept', 'lost*3'])
    await type(page, line);
  await saved(page);
  const note = page.locator('#storage-note');
  assert.equal(await note.isVisible(), true);
  assert.equal(await inView(note), true);
  assert.match(await note.textContent(), /^This session is not being saved: the browser refused to store it \(AbortError\)\./);
  assert.equal(await page.locator('#storage-note, .note').count(), 1);
  await type(page, 'lost*4');
  await saved(page);
  assert.equal(await page.locator('#storage-note, .note').count(), 1);
  assert.ok((await transcript(page)).endsWith('lost*4\n>> = 8\n\n'));
  await reload(page);
  assert.equal(await transcript(page), banner + 'kept=1\n>> kept= 1\n\n');
  assert.equal(await note.isVisible(), false);
  await context.close();
});

test('a removal of the oldest session that failed says so and keeps saving on; asked again, it goes', async () => {
  const context = await failingStoreContext();
  const page = await open({}, '', context);
  await seedSessions(page, 21);
  await failStore(page, 'delete', 'sessions', -1);
  // The first save of this session makes 22: the page asks, and the removal fails.
  await type(page, 'a=1');
  await saved(page);
  await page.waitForSelector('#keep-prompt:not([hidden])');
  await page.locator('#keep-remove').click();
  await page.waitForFunction(() => document.getElementById('session-status').textContent !== '');
  assert.equal(await page.locator('#session-status').textContent(), 'The session could not be removed (AbortError).');
  await type(page, 'b=a+1');
  await saved(page);
  assert.equal(await page.locator('#storage-note').isVisible(), false);
  assert.equal((await savedSessions(page)).length, 22);
  await reload(page);
  assert.equal(await transcript(page), banner + 'a=1\n>> a= 1\n\nb=a+1\n>> b= 2\n\n');
  await failStore(page, 'delete', 'sessions', 0);
  await page.locator('#new-session').click();
  await ready(page);
  await type(page, 'c=3');
  await saved(page);
  await page.waitForFunction(() => /Remove the oldest, old0=0 /.test(document.getElementById('keep-text').textContent));
  await page.locator('#keep-remove').click();
  await page.waitForFunction(() => /Remove the oldest, old1=1 /.test(document.getElementById('keep-text').textContent));
  await page.locator('#keep-all').click();
  const kept = await savedSessions(page);
  assert.deepEqual([kept.length, kept[0], kept[1], kept[21]], [22, 'c=3', 'a=1', 'old1=1']);
  await context.close();
});

test('a saved session that cannot be read at start: the storage notice and a new session', async () => {
  // The tab's own session after a reload, or the latest one in a new tab; its lines, its
  // record or the list of sessions unreadable.
  const cases = [
    { op: 'getAll', store: 'lines', tab: 'reload' },
    { op: 'get', store: 'sessions', tab: 'reload' },
    { op: 'getAll', store: 'lines', tab: 'new' },
    { op: 'getAll', store: 'sessions', tab: 'new' },
  ];
  for (const { op, store, tab } of cases) {
    const where = `${op} of ${store}, ${tab} tab`;
    const context = await failingStoreContext();
    let page = await open({}, '', context);
    await type(page, 'a=1');
    await saved(page);
    await failStore(page, op, store, -1);
    if (tab === 'reload') {
      await reload(page);
    } else {
      await page.close();
      page = await open({}, '', context);
    }
    assert.equal(await page.locator('#status').textContent(), '', where);
    const note = page.locator('#storage-note');
    assert.equal(await note.isVisible(), true, where);
    assert.match(await note.textContent(), /^This session is not being saved: the browser refused to store it \(AbortError\)\./, where);
    assert.equal(await transcript(page), banner, where);
    await type(page, 'b=2');
    assert.equal(await transcript(page), banner + 'b=2\n>> b= 2\n\n', where);
    // What was saved before is kept.
    await failStore(page, op, store, 0);
    await page.close();
    page = await open({}, '', context);
    assert.equal(await transcript(page), banner + 'a=1\n>> a= 1\n\n', where);
    await context.close();
  }
});

// Two saved sessions, first=1 and then second=2, the second shown in page.
async function twoSavedSessions(page) {
  await type(page, 'first=1');
  await page.locator('#new-session').click();
  await ready(page);
  await type(page, 'second=2');
  await saved(page);
  assert.deepEqual(await savedSessions(page), ['second=2', 'first=1']);
}

// Whether some tab holds the lock of the session listed with its first line.
async function lockHeld(page, first) {
  const id = await page.locator('#session-list .open', { hasText: first }).getAttribute('data-id');
  return page.evaluate(async (session) => (await navigator.locks.query()).held
    .some((lock) => lock.name === `tarsk-session-${session}`), id);
}

test('saved sessions that cannot be read or deleted say so and let go of their lock', async () => {
  const context = await failingStoreContext();
  const page = await open({}, '', context);
  await twoSavedSessions(page);
  const shown = await transcript(page);
  const cases = [
    { op: 'getAll', store: 'lines', button: '.open', said: 'That session could not be read (AbortError).' },
    { op: 'get', store: 'sessions', button: '.open', said: 'That session could not be read (AbortError).' },
    { op: 'delete', store: 'sessions', button: '.delete', said: 'The session could not be deleted (AbortError).' },
    { op: 'delete', store: 'lines', button: '.delete', said: 'The session could not be deleted (AbortError).' },
  ];
  for (const { op, store, button, said } of cases) {
    const where = `${op} of ${store}`;
    await failStore(page, op, store, 1);
    await page.locator('#session-status').evaluate((status) => { status.textContent = ''; });
    await page.locator(`#session-list li:has(.open:text-is("first=1")) ${button}`).click();
    await page.waitForFunction(() => document.getElementById('session-status').textContent !== '');
    await ready(page);
    assert.equal(await page.locator('#session-status').textContent(), said, where);
    assert.equal(await lockHeld(page, 'first=1'), false, where);
    assert.equal(await transcript(page), shown, where);
    assert.deepEqual(await savedSessions(page), ['second=2', 'first=1'], where);
  }
  // Once the store answers again, the session opens, and this tab holds it.
  await page.locator('#session-list .open', { hasText: 'first=1' }).click();
  await ready(page);
  assert.equal(await transcript(page), banner + 'first=1\n>> first= 1\n\n');
  assert.equal(await lockHeld(page, 'first=1'), true);
  // A session another tab holds is not deleted from under it: a new tab opens the latest
  // free one, and cannot delete the first.
  const other = await open({}, '', context);
  assert.equal(await transcript(other), shown);
  await savedSessions(other);
  await other.locator('#session-list li:has(.open:text-is("first=1")) .delete').click();
  await other.waitForFunction(() => document.getElementById('session-status').textContent !== '');
  assert.equal(await other.locator('#session-status').textContent(), 'That session is open in another tab.');
  assert.deepEqual(await savedSessions(other), ['second=2', 'first=1']);
  await reload(page);
  assert.equal(await transcript(page), banner + 'first=1\n>> first= 1\n\n');
  await context.close();
});

test('saved sessions: each New session an entry, listed, restored, deleted; past 20 the page asks', async () => {
  const context = await fixture.browser.newContext();
  const page = await open({}, '', context);
  await twoSavedSessions(page);
  assert.match(await page.locator('#session-list li').first().textContent(), /\d{4}, \d{1,2}:\d\d [AP]M, 1 line \(shown here\)/);
  await page.locator('#session-list .open', { hasText: 'first=1' }).click();
  await ready(page);
  assert.equal(await transcript(page), banner + 'first=1\n>> first= 1\n\n');
  assert.deepEqual(await sheetNames(page), ['first']);
  await page.locator('#session-list .delete').click();
  await page.waitForFunction(() => document.querySelectorAll('#session-list li').length === 1);
  assert.deepEqual(await savedSessions(page), ['first=1']);
  for (let i = 0; i < 21; ++i) {
    await page.locator('#new-session').click();
    await ready(page);
    await type(page, `s${i}=${i}`);
    await saved(page);
  }
  // Nothing goes unasked: 22 sessions, and the page offers to remove the oldest.
  const kept = await savedSessions(page);
  assert.equal(kept.length, 22);
  assert.deepEqual([kept[0], kept[21]], ['s20=20', 'first=1']);
  assert.match(await page.locator('#keep-text').textContent(), /^22 sessions you typed in are saved, more than the 20 this page keeps\. Remove the oldest, first=1 of /);
  await context.close();
});

test('a session of 100,000 lines comes back whole after a reload; its link is compact', async () => {
  const context = await fixture.browser.newContext({ acceptDownloads: true });
  const page = await open({}, '', context);
  const text = lines(100000, (i) => `x${i}=${i}`);
  await paste(page, text);
  await idle(page);
  await saved(page);
  const seen = await sessionText(page);
  await reload(page);
  assert.equal(await page.locator('#sheet-summary').textContent(), '100,000 variables.');
  assert.equal(await sessionText(page), seen);
  const link = await shareLink(page);
  const plain = '#lines=' + encodeURIComponent(text);
  assert.ok(link.length * 2 < plain.length, `${link.length} characters against ${plain.length}`);
  const shared = await open({}, link);
  assert.match(await shared.locator('#status').textContent(), /^Opened a link of 100,000 lines\.$/);
  assert.equal(await sessionText(shared), seen);
  await context.close();
  await shared.close();
});

test('stale rows: the cut of a chain and the end of a fan-out with all downstream of them, until evaluated again', async () => {
  const page = await open();
  await paste(page, lines(10000, (i) => (i === 0 ? 'a0=1' : `a${i}=a${i - 1}+1`)));
  await idle(page);
  await type(page, 'a0=2');
  assert.match(await transcript(page), /stopped: more than 10 recursive calls \n\n$/);
  // a11 reads a10, stored after it, and a12 to a9999 were computed from a11.
  assert.equal(await page.locator('#sheet-summary').textContent(), '10,000 variables; 9,989 stale.');
  await goTo(page, 'A11');
  const a11 = rowOf(page, 'a11');
  assert.match(await a11.getAttribute('class'), /\bstale\b/);
  assert.equal(await a11.locator('.stale-mark').textContent(), 'stale');
  assert.match(await a11.locator('button').getAttribute('aria-description'), /stale: computed from a value that has changed since, or that is stale itself/);
  for (const name of ['a12', 'a5000', 'a9999']) {
    await goTo(page, name);
    assert.match(await rowOf(page, name).getAttribute('class'), /\bstale\b/, name);
  }
  await goTo(page, 'a10');
  assert.doesNotMatch(await rowOf(page, 'a10').getAttribute('class'), /\bstale\b/);
  await type(page, 'a11=a10+1');
  assert.equal(await page.locator('#sheet-summary').textContent(), '10,000 variables; 9,978 stale.');
  for (const [name, stale] of [['a11', false], ['a21', false], ['a22', true], ['a9999', true]]) {
    await goTo(page, name);
    assert.equal(/\bstale\b/.test(await rowOf(page, name).getAttribute('class')), stale, name);
  }

  await page.locator('#new-session').click();
  await ready(page);
  await paste(page, 'x=1\n' + 'abcdefghij'.split('').map((name) => `${name}=x\n`).join('') + 'z=j\ny=z+1\n');
  await idle(page);
  await type(page, 'x=2');
  assert.deepEqual(await page.locator('#sheet tbody tr.stale th').allTextContents(), ['y', 'z']);
  assert.deepEqual(await rowOf(page, 'z').locator('td.value').textContent(), '1 stale');
  await type(page, 'z=j');
  assert.deepEqual(await page.locator('#sheet tbody tr.stale').count(), 0);
  assert.equal(await rowOf(page, 'y').locator('td.value').textContent(), '3');
  assert.equal(await page.locator('#sheet-summary').textContent(), '13 variables.');
  await page.close();
});

async function goTo(page, name) {
  await page.locator('#sheet-find').fill(name);
  await page.locator('#sheet-find').press('Enter');
  await page.waitForFunction((wanted) => document.activeElement?.dataset?.name?.toLowerCase() === wanted.toLowerCase(), name);
}

test('every row of 100,000 is reached by scrolling, by the keys and by name; the nodes stay few', async () => {
  const page = await open();
  // In table order n0, n1, n10, n100, ...: the rows are not in the order of the lines.
  await paste(page, lines(100000, (i) => `n${i}=${i}`));
  await idle(page);
  const order = Array.from({ length: 100000 }, (_, i) => `n${i}`).sort();
  const scroller = page.locator('.sheet-scroll');
  // Scrolls as a person does: towards the row until it is drawn, by the rows drawn.
  const rowAt = async (index) => {
    for (let tries = 0; tries < 20; ++tries) {
      const drawn = await page.locator('#sheet tbody').evaluate((body) => {
        const rows = [...body.querySelectorAll('tr[aria-rowindex]')];
        const [first, last] = [rows[0], rows.at(-1)];
        return { first: +first.getAttribute('aria-rowindex') - 2, last: +last.getAttribute('aria-rowindex') - 2,
          step: (last.getBoundingClientRect().bottom - first.getBoundingClientRect().top) / rows.length };
      });
      if (index >= drawn.first && index <= drawn.last)
        return page.locator(`#sheet tr[aria-rowindex="${index + 2}"] th`).textContent();
      await scroller.evaluate((element, by) => { element.scrollTop += by; },
        (index - (drawn.first + drawn.last) / 2) * drawn.step);
      await page.evaluate(() => new Promise(requestAnimationFrame));
      await page.evaluate(() => new Promise(requestAnimationFrame));
    }
    return undefined;
  };
  assert.equal(await rowAt(2000), order[2000]);
  assert.equal(await rowAt(99999), order[99999]);
  await scroller.evaluate((element) => { element.scrollTop = element.scrollHeight; });
  await page.waitForFunction((last) => [...document.querySelectorAll('#sheet tbody th')].at(-1)?.textContent === last, order[99999]);
  // Home and End from any row, once the scroll has been drawn; the name typed into Go to
  // variable.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.locator('#sheet tbody button').first().focus();
  await page.keyboard.press('Home');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), order[0]);
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), order[99999]);
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), order[99998]);
  await goTo(page, 'n54321');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), order[order.indexOf('n54321') + 1]);
  await page.locator('#sheet-find').fill('nothing');
  await page.locator('#sheet-find').press('Enter');
  assert.equal(await page.locator('#sheet-find-result').textContent(), 'No variable nothing.');
  // The transcript scrolls back to its first line.
  await page.locator('#transcript').evaluate((element) => { element.scrollTop = 0; });
  await page.waitForFunction(() => document.querySelector('#transcript .typed')?.textContent === 'n0=0\n');
  assert.ok((await transcript(page)).startsWith(banner + 'n0=0\n>> n0= 0\n\n'));
  assert.ok(await nodeCount(page) < 5000, `${await nodeCount(page)} nodes`);
  await page.close();
});

test('a run stopped at once has its rows in the sheet, in table order among 100,000', async () => {
  const page = await open();
  await paste(page, lines(100000, (i) => `n${i}=${i}`));
  await idle(page);
  // Stopped after its first slice, the run leaves far fewer new rows than the sheet holds.
  await page.locator('#line').evaluate((input, pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    document.getElementById('stop').click();
  }, lines(100000, (i) => `m${i}=${i}`));
  await idle(page);
  const entered = Number((await page.locator('#sheet-summary').textContent()).replace(/\D/g, '')) - 100000;
  assert.ok(entered > 0 && entered < 50000, `${entered} rows entered`);
  assert.equal(await page.locator('#sheet tbody th').first().textContent(), 'm0');
  await goTo(page, `m${entered - 1}`);
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'n99999');
  // A typed name goes between its neighbours.
  await type(page, 'n49999a=1');
  await goTo(page, 'N49999A');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'n49999');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'n5');
  await page.close();
});

test('Tab among 10,000 names lists 50 of them and says how many there are', async () => {
  const page = await open();
  await paste(page, lines(10000, (i) => `a${i}=${i}`));
  await idle(page);
  await page.locator('#line').fill('a1');
  await page.locator('#line').press('Tab');
  await page.waitForFunction(() => document.getElementById('completion-count').textContent !== '');
  assert.equal(await page.locator('#completion-count').textContent(), '1,111 names');
  const shown = await page.locator('#completions').textContent();
  const names = shown.split(/\s+and /)[0].split('  ');
  assert.equal(names.length, 50);
  assert.deepEqual(names.slice(0, 3), ['a1', 'a10', 'a100']);
  assert.match(shown, /  and 1,061 more$/);
  assert.equal(await page.locator('#line').inputValue(), 'a1');
  await page.close();
});

// Reloads fetch the page again, so only the errors count here.
test('no console error, no page error', () => {
  assert.deepEqual(problems, []);
});
