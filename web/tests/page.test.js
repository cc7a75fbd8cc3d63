// The page as a person uses it, in headless chromium: keys typed, text read back from
// the screen. Usage: node tests/page.test.js [built page folder] (default build-web/site);
// TARSK_SCREENSHOTS names a folder for the screenshots (default: the page folder's parent).
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  banner, downloaded, idle, pageDir, paste, ready, relationsOf, serve, sessionText, shareLink, transcript,
  type, withBrowser,
} from './harness.js';
import { axeViolations, boundaryFailures, clippedElements, inView } from './screen.js';

const sessions = join(dirname(fileURLToPath(import.meta.url)), '../../tests/sessions');
const screenshots = process.env.TARSK_SCREENSHOTS ?? join(pageDir, '..', 'screenshots');
// Every console error and page error of every page, and every request after loading.
const problems = [];
const lateRequests = [];
const fixture = withBrowser(problems, lateRequests);
const open = (...options) => fixture.open(...options);

test('typing a line and Enter shows it and its result', async () => {
  const page = await open();
  await page.locator('#line').pressSequentially('1+2');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.equal(await transcript(page), banner + '1+2\n>> = 3\n\n');
  assert.equal(await page.locator('#line').inputValue(), '');
  await page.close();
});

test('the sheet follows propagation and marks the changed rows', async () => {
  const page = await open();
  for (const line of ['price=12.5', 'total=price*qty', 'qty=4'])
    await type(page, line);
  const total = page.locator('#sheet tbody tr', { has: page.locator('th', { hasText: /^total$/ }) });
  assert.deepEqual(await total.locator('td').allTextContents(), ['50', 'total=price*qty']);
  assert.match(await total.getAttribute('class'), /\bchanged\b/);
  const price = page.locator('#sheet tbody tr', { has: page.locator('th', { hasText: /^price$/ }) });
  assert.doesNotMatch((await price.getAttribute('class')) ?? '', /\bchanged\b/);
  // Selecting total shows what it reads; selecting qty shows that total reads it.
  await total.locator('button').click();
  await relationsOf(page, 'total');
  assert.deepEqual(await page.locator('#relations .reads li').allTextContents(), ['price = 12.5', 'qty = 4']);
  assert.deepEqual(await page.locator('#relations .readers li').allTextContents(), ['none']);
  await page.locator('#relations .reads button', { hasText: 'qty' }).click();
  await relationsOf(page, 'qty');
  assert.deepEqual(await page.locator('#relations .readers li').allTextContents(), ['total = 50']);
  await page.close();
});

test('Up and Down walk the history, duplicates and empty lines once or not at all', async () => {
  const page = await open();
  for (const line of ['a=1', 'a=1', '', 'b=2'])
    await type(page, line);
  const line = page.locator('#line');
  await line.fill('draft');
  await line.press('ArrowUp');
  assert.equal(await line.inputValue(), 'b=2');
  await line.press('ArrowUp');
  assert.equal(await line.inputValue(), 'a=1');
  await line.press('ArrowUp');
  assert.equal(await line.inputValue(), 'a=1');
  await line.press('ArrowDown');
  await line.press('ArrowDown');
  assert.equal(await line.inputValue(), 'draft');
  await page.close();
});

// The completion comes back from the engine: wait until the line shows it.
async function lineBecomes(page, expected) {
  await page.waitForFunction((text) => document.getElementById('line').value === text, expected,
    { timeout: 5000 }).catch(() => {});
  assert.equal(await page.locator('#line').inputValue(), expected);
}

test('Tab completes a stored name in any letter case, after an operator', async () => {
  const page = await open();
  await type(page, 'total=3');
  await type(page, 'tax=1');
  const line = page.locator('#line');
  await line.fill('1+TOT');
  await line.press('Tab');
  await lineBecomes(page, '1+total');
  await expectFocus(page, 'line');
  // Several candidates: their common prefix, and the list of them.
  await line.fill('(t');
  await line.press('Tab');
  await page.waitForFunction(() => document.getElementById('completions').textContent !== '');
  assert.equal(await page.locator('#completions').textContent(), 'tax  total');
  assert.equal(await line.inputValue(), '(t');
  await line.fill('(ta');
  await line.press('Tab');
  await lineBecomes(page, '(tax');
  await page.close();
});

async function expectFocus(page, id) {
  assert.equal(await page.evaluate(() => document.activeElement?.id), id);
}

test('a paste of several lines evaluates each; the rest stays in the line', async () => {
  const page = await open();
  await paste(page, 'x=2\ny=x*3\n\nx=5\n1+');
  await idle(page);
  assert.equal(await transcript(page), banner +
    'x=2\n>> x= 2\n\n' +
    'y=x*3\n>> y= 6\n\n' +
    '\n.. identifier, number or \'(\' expected\n\n' +
    'x=5\n>> x= 5\n>> y= 15\n\n');
  assert.equal(await page.locator('#line').inputValue(), '1+');
  // The marks are those of the last statement, x=5 and its propagation to y.
  assert.deepEqual(await page.locator('#sheet tbody tr.changed th').allTextContents(), ['x', 'y']);
  await paste(page, 'z=1\nw=2\n');
  await idle(page);
  assert.deepEqual(await page.locator('#sheet tbody tr.changed th').allTextContents(), ['w']);
  await page.close();
});

test('an over-long line gets the console\'s diagnostic', async () => {
  const page = await open();
  await type(page, '1'.repeat(1048));
  assert.equal(await transcript(page), banner + '1'.repeat(1048) + '\n' +
    '111.. line too long (more than 1047 characters)\n\n');
  await page.close();
});

test('a share link replays the lines; the downloads are the session and the output', async () => {
  const input = readFileSync(join(sessions, 'guide/example.in'), 'utf8');
  const expected = readFileSync(join(sessions, 'guide/example.out'));
  const page = await open();
  await paste(page, input);
  await idle(page);
  const link = await shareLink(page);
  assert.match(link, /^#z=[A-Za-z0-9_-]+$/);
  // The output alone is what the console prints; the session as seen has the lines too.
  assert.deepEqual(await downloaded(page, '#download'), expected);
  assert.equal(await sessionText(page), await transcript(page));
  assert.ok((await sessionText(page)).includes('\n' + input.split('\n')[0] + '\n'));

  const shared = await open({}, link);
  assert.equal(await transcript(shared), await transcript(page));
  assert.deepEqual(await shared.locator('#sheet tbody th').allTextContents(),
    await page.locator('#sheet tbody th').allTextContents());
  // The address no longer holds the link; the replayed lines are in the history.
  assert.equal(new URL(shared.url()).hash, '');
  await shared.locator('#line').press('ArrowUp');
  assert.equal(await shared.locator('#line').inputValue(), input.trimEnd().split('\n').pop());
  // A link of one empty line replays that line; a link of no lines replays nothing.
  await shared.locator('#new-session').click();
  await ready(shared);
  await type(shared, '');
  const replayed = await open({}, await shareLink(shared));
  assert.equal(await transcript(replayed), banner + '\n.. identifier, number or \'(\' expected\n\n');
  await replayed.close();
  for (const plain of ['#lines=%0A', '#lines=']) {
    const old = await open({}, plain);
    assert.equal(await transcript(old), banner + (plain === '#lines=' ? '' : '\n.. identifier, number or \'(\' expected\n\n'));
    await old.close();
  }

  // A new session is a fresh engine: the banner alone and no variables.
  await shared.locator('#new-session').click();
  await ready(shared);
  assert.equal(await transcript(shared), banner);
  assert.equal(await shared.locator('#sheet tbody tr:not(.spacer)').count(), 0);
  await type(shared, 'price');
  assert.match(await transcript(shared), /price not defined/);
  await page.close();
  await shared.close();
});

test('a link that cannot be read says what is wrong and replays only what it can', async () => {
  const cases = [
    ['#lines=x%3D%E9%0A', [], /cannot be read: line 1 has "%E9", which is not UTF-8 text\. Nothing was replayed\./],
    ['#lines=%FF%FE', [], /line 1 has "%FF%FE", which is not UTF-8 text/],
    ['#lines=%C3%28', [], /line 1 has "%C3%28", which is not UTF-8 text/],
    ['#lines=1%2B1%0Ay%3D%', ['1+1'], /up to line 1 only: line 2 has a "%" not followed by two hexadecimal digits \("%"\)\. Lines 1 to 1 were replayed\./],
    ['#lines=a%3D1%0Ab%3D2%0Ac%3D%E9%0Ad%3D4', ['a=1', 'b=2'], /up to line 2 only: line 3 has "%E9"/],
    ['#z=not*base64', [], /cannot be read: it holds characters that no link of this page has/],
    ['#z=AAAA', [], /damaged .*nothing could be read/],
  ];
  for (const [fragment, lines, problem] of cases) {
    const page = await open({}, fragment);
    assert.match(await page.locator('#status').textContent(), problem, fragment);
    const typed = await page.locator('#transcript .typed').allTextContents();
    assert.deepEqual(typed, lines.map((line) => line + '\n'), fragment);
    assert.equal(new URL(page.url()).hash, '', fragment);
    await page.close();
  }
  // A compressed link cut short replays its whole lines before the cut.
  const page = await open();
  await paste(page, Array.from({ length: 3000 }, (_, i) => `n${i}=${i * 7919 % 10007}`).join('\n') + '\n');
  await idle(page);
  const link = await shareLink(page);
  const cut = await open({}, link.slice(0, Math.floor(link.length / 2)));
  const status = await cut.locator('#status').textContent();
  const [, replayed] = status.match(/after line (\d+): lines 1 to \1 were replayed/) ?? [];
  assert.ok(Number(replayed) > 0 && Number(replayed) < 3000, status);
  assert.match(await sessionText(cut), new RegExp(`\nn${Number(replayed) - 1}=\\d+\n>> n${Number(replayed) - 1}= \\d+\n\n$`));
  await page.close();
  await cut.close();
});

test('a fragment changed in an open tab opens a new session; the old one stays saved', async () => {
  const context = await fixture.browser.newContext();
  const page = await open({}, '', context);
  await type(page, 'kept=1');
  await page.evaluate(() => { location.hash = '#lines=' + encodeURIComponent('fresh=2\n'); });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Opened a link'));
  await ready(page);
  assert.equal(await transcript(page), banner + 'fresh=2\n>> fresh= 2\n\n');
  assert.equal(new URL(page.url()).hash, '');
  await page.locator('#saved summary').click();
  await page.waitForFunction(() => document.querySelectorAll('#session-list li').length === 2);
  assert.deepEqual(await page.locator('#session-list .open').allTextContents(), ['fresh=2', 'kept=1']);
  await context.close();
});

test('a paste of 100,000 lines finishes, and another can be stopped', async () => {
  const page = await open();
  const lines = Array.from({ length: 100000 }, (_, i) => `v=${i}`);
  await paste(page, lines.join('\n') + '\n');
  await idle(page);
  assert.ok((await transcript(page)).endsWith('v=99999\n>> v= 99999\n\n'));
  assert.equal(await page.locator('#progress-area').isHidden(), true);

  // The engine is quicker than any click: press Stop as soon as the paste has shown it.
  const stopShown = await page.locator('#line').evaluate((input, pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    const stop = document.getElementById('stop');
    const shown = stop.checkVisibility();
    stop.click();
    return shown;
  }, lines.map((line) => `w${line}`).join('\n') + '\n');
  assert.equal(stopShown, true);
  await idle(page);
  assert.match(await page.locator('#status').textContent(), /^Stopped/);
  await expectFocus(page, 'line');
  const session = await sessionText(page);
  const evaluated = session.split('\nwv=').length - 1;
  assert.ok(evaluated > 0 && evaluated < 100000, `${evaluated} lines evaluated before the stop`);
  // The history ends with the last line evaluated, not with one the stop left out.
  await page.locator('#line').press('ArrowUp');
  assert.equal(await page.locator('#line').inputValue(), `wv=${evaluated - 1}`);
  // The engine goes on from where it stopped.
  await type(page, 'wv+1');
  assert.match(await transcript(page), new RegExp(`wv\\+1\\n>> = ${evaluated}\\n\\n$`));
  await page.close();
});

test('keyboard alone: focus order and the line at hand', async () => {
  const page = await open();
  await expectFocus(page, 'line');
  await page.keyboard.press('Shift+Tab');
  await expectFocus(page, 'transcript');
  await page.keyboard.press('Tab');
  await expectFocus(page, 'line');
  // An empty line lets Tab move on, to Go to variable and to the sheet's rows.
  await type(page, 'a=1');
  await page.keyboard.press('Tab');
  await expectFocus(page, 'sheet-find');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'a');
  await page.keyboard.press('Enter');
  await relationsOf(page, 'a');
  await page.close();
});

test('every example opens as a new session and shows what the console prints', async () => {
  const page = await open({ acceptDownloads: true });
  await type(page, 'left=1');
  const titles = await page.locator('#examples .example-list button').allTextContents();
  assert.equal(titles.length, 4);
  for (const [index, name] of ['follow', 'warnings', 'listing', 'budget'].entries()) {
    await page.locator('#open-examples').click();
    await page.locator(`#examples button[data-example="${name}"]`).click();
    await page.waitForFunction((text) => document.getElementById('session-status').textContent === text,
      `Example: ${titles[index]}.`);
    await idle(page);
    await expectFocus(page, 'line');
    const expected = readFileSync(join(sessions, `examples/${name}.out`));
    assert.deepEqual(await downloaded(page, '#download'), expected);
    // On screen each typed line stands above its output, which ends with an empty line.
    const lines = readFileSync(join(sessions, `examples/${name}.in`), 'utf8').split('\n').slice(0, -1);
    const outputs = expected.toString().slice(banner.length).split('\n\n');
    assert.equal(await transcript(page),
      banner + lines.map((line, i) => `${line}\n${outputs[i]}\n\n`).join(''));
  }
  // The last example's table, not the one before it.
  assert.equal(await page.locator('#sheet tbody th', { hasText: /^left$/ }).count(), 0);
  assert.equal(await page.locator('#sheet tbody tr:not(.spacer)').count(), 13);
  // The budget left a11 behind a10, and a12 was computed from a11: both marked in words,
  // with a border that stands out.
  assert.deepEqual(await page.locator('#sheet tbody tr.stale th').allTextContents(), ['a11', 'a12']);
  assert.deepEqual(await boundaryFailures(page), []);
  await page.close();
});

test('? in an empty line shows the keys, and so does the Keys button; Escape closes them', async () => {
  const page = await open();
  const help = page.locator('#help');
  await page.keyboard.press('?');
  assert.equal(await help.isVisible(), true);
  assert.match(await help.textContent(), /Tab\s*completes a variable's name/);
  await page.keyboard.press('Escape');
  assert.equal(await help.isVisible(), false);
  await expectFocus(page, 'line');
  assert.equal(await page.locator('#line').inputValue(), '');
  // Anywhere else in the line the question mark is typed, and the engine reports it.
  await page.locator('#line').pressSequentially('1?');
  assert.equal(await help.isVisible(), false);
  await page.keyboard.press('Enter');
  await idle(page);
  assert.match(await transcript(page), /\n1\?\n \?\.\. end of input expected\n\n$/);
  await page.locator('#open-help').click();
  assert.equal(await help.isVisible(), true);
  await help.locator('button', { hasText: 'Close' }).click();
  assert.equal(await help.isVisible(), false);
  await page.close();
});

// A copy of the built page in a folder of its own, for a test that changes it.
function pageCopy() {
  const dir = mkdtempSync(join(tmpdir(), 'tarsk-page-'));
  cpSync(pageDir, dir, { recursive: true, filter: (source) => !source.includes('CMakeFiles') });
  return dir;
}

test('offline: a reload without a network works; a new build replaces the cached files', async () => {
  const dir = pageCopy();
  let site = await serve(dir);
  const context = await fixture.browser.newContext({ acceptDownloads: true });
  try {
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForSelector('body[data-ready="true"]');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    // Installable, but for the private window that every test context is.
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map(({ errorId }) => errorId).filter((id) => id !== 'in-incognito'), []);

    // No server and no network: the page, the engine and the examples still come.
    await site.close();
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await type(page, '1+1');
    assert.equal(await transcript(page), banner + '1+1\n>> = 2\n\n');
    await page.locator('#open-examples').click();
    await page.locator('#examples button[data-example="follow"]').click();
    await page.waitForFunction(() => document.getElementById('session-status').textContent.startsWith('Example'));
    await idle(page);
    assert.deepEqual(await downloaded(page, '#download'), readFileSync(join(sessions, 'examples/follow.out')));

    // A new build on the same address: the next load brings its worker, which caches the
    // new files under its own name and drops the old cache; the load after shows them.
    const oldCache = await page.evaluate(async () => (await caches.keys()).join());
    const index = join(dir, 'index.html');
    const rebuilt = readFileSync(index, 'utf8').replace('<title>tarsk', '<title>tarsk, rebuilt,');
    writeFileSync(index, rebuilt);
    // Its worker names the page's new digest: it keeps no file but the one of its build.
    const worker = join(dir, 'sw.js');
    const digest = createHash('sha256').update(rebuilt).digest('hex');
    const newWorker = readFileSync(worker, 'utf8').replace(/tarsk-[0-9a-f]+/, 'tarsk-rebuilt')
      .replace(/(["']\.\/["'],\s*["'])[0-9a-f]{64}/, `$1${digest}`);
    assert.match(newWorker, new RegExp(digest));
    writeFileSync(worker, newWorker);
    await context.setOffline(false);
    site = await serve(dir, new URL(page.url()).port);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.match(await page.title(), /^tarsk in/);
    await page.waitForFunction(() => document.getElementById('session-status').textContent.startsWith('A new version'));
    assert.notEqual(oldCache, 'tarsk-rebuilt');
    await page.waitForFunction(async () => (await caches.keys()).join() === 'tarsk-rebuilt');
    await site.close();
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.match(await page.title(), /^tarsk, rebuilt,/);
  } finally {
    await context.close();
    await site.close();
    rmSync(dir, { recursive: true });
  }
});

// The boxes and arrows of the dependency drawing, as drawn.
function drawing(page) {
  return page.locator('#relations .graph').evaluate((picture) => ({
    height: picture.getBBox().height,
    boxes: [...picture.querySelectorAll('.node')].map((node) => {
      const rect = node.querySelector('rect');
      return { text: node.querySelector('text').textContent, className: node.getAttribute('class'),
        x: +rect.getAttribute('x'), y: +rect.getAttribute('y'), height: +rect.getAttribute('height') };
    }),
    ends: [...picture.querySelectorAll('.arrow line')].map((line) =>
      ({ x: +line.getAttribute('x2'), y: +line.getAttribute('y2') })),
  }));
}

const listed = (page, list) => page.locator(`#relations .${list} li`).allTextContents();

test('the dependency view: an arrowhead each, long columns collapsed, the whole chain with its cycles', async () => {
  const page = await open();
  await paste(page, 'a=1\nb=2\nc=3\ns=a+b+c\n');
  await idle(page);
  await page.locator('#sheet tbody button', { hasText: /^s$/ }).click();
  await relationsOf(page, 's');
  let { boxes, ends } = await drawing(page);
  const selected = boxes.find((box) => box.className.includes('selected'));
  assert.equal(ends.length, 3);
  assert.equal(new Set(ends.map(({ x, y }) => `${x},${y}`)).size, 3);
  for (const end of ends)
    assert.ok(end.x < selected.x && end.x > selected.x - 3 && end.y > selected.y && end.y < selected.y + selected.height);

  // A formula of a hundred names: eleven boxes and one for the rest, all of them listed.
  const names = Array.from({ length: 100 }, (_, i) => `v${i + 1}`);
  await type(page, `big=${names.join('+')}`);
  await page.locator('#sheet tbody button', { hasText: /^big$/ }).click();
  await relationsOf(page, 'big');
  let height;
  ({ boxes, height } = await drawing(page));
  const reads = boxes.filter((box) => !box.className.includes('selected'));
  // In the order of the table, where v10 comes before v2.
  assert.deepEqual(reads.map((box) => box.text), [...[...names].sort().slice(0, 11), 'and 89 more']);
  assert.ok(height < 500, `the drawing is ${height} px high`);
  assert.equal((await listed(page, 'reads')).length, 100);
  await page.locator('#relations .reads button', { hasText: /^v100 = 0$/ }).click();
  await relationsOf(page, 'v100');
  assert.deepEqual(await listed(page, 'readers'), ['big = 0']);

  // The whole upstream and downstream, level by level, and the cycles among them.
  await paste(page, 'x=1\np=x+1\nq=p+1\nr=q*2\nm=n+1\nn=m+1\n');
  await idle(page);
  await page.locator('#sheet tbody button', { hasText: /^q$/ }).click();
  await relationsOf(page, 'q');
  await page.locator('#relations .whole').check();
  await page.waitForFunction(() => document.querySelector('#relations .reads-heading').textContent === 'depends on');
  assert.deepEqual(await listed(page, 'reads'), ['p = 2', 'x = 1']);
  assert.deepEqual(await listed(page, 'readers'), ['r = 6']);
  ({ boxes } = await drawing(page));
  assert.deepEqual(boxes.map((box) => box.text), ['x', 'p', 'q', 'r']);
  assert.deepEqual([...new Set(boxes.map((box) => box.x))].length, 4);
  assert.equal(await page.locator('#relations .cycle-note').isVisible(), false);
  await page.locator('#sheet tbody button', { hasText: /^m$/ }).click();
  await page.waitForFunction(() => document.querySelector('#relations .selected-name').textContent === 'm');
  assert.equal(await page.locator('#relations .cycle-note').isVisible(), true);
  assert.match((await listed(page, 'reads')).join('|'), /^n = \d+ \u21bb in a cycle$/);
  ({ boxes } = await drawing(page));
  assert.ok(boxes.every((box) => box.className.includes('cycle')));
  await page.close();
});

test('a diagnostic marks the excerpt it shows; diagnostics and warnings stand apart', async () => {
  const page = await open({ acceptDownloads: true });
  await paste(page, 'y=x*2\nt=3+\n1 2\nz=1/x\nx=0+0*12345\n');
  await idle(page);
  // Each typed line with its marks: the text before, the marked text, its kind.
  const marks = await page.locator('#transcript .typed').evaluateAll((lines) => lines.map((line) =>
    [...line.querySelectorAll('.error-at')].map((mark) => {
      const before = document.createRange();
      before.setStart(line, 0);
      before.setEndBefore(mark);
      return [before.toString(), mark.textContent, mark.className.replace('error-at ', '')];
    })));
  assert.deepEqual(marks, [
    [['y=', 'x*2', 'at-warning']],
    [['t=3+', '', 'at-error']],
    [['1 ', '2', 'at-error']],
    [['z=1/x', '', 'at-warning']],
    // The overflow warning of z's formula, evaluated again, counts in z's own text.
    [],
  ]);
  // The mark and the excerpt of its diagnostic stand in the same columns.
  const columns = await page.locator('#transcript').evaluate((box) => {
    const mark = box.querySelector('.typed .error-at').getBoundingClientRect();
    const row = box.querySelector('.warning').firstChild;
    const range = document.createRange();
    range.setStart(row, 2);
    range.setEnd(row, 5);
    const excerpt = range.getBoundingClientRect();
    return [mark.left - excerpt.left, mark.right - excerpt.right];
  });
  assert.ok(columns.every((offset) => Math.abs(offset) < 0.5), `the mark is ${columns} px off the excerpt`);
  const rows = (kind) => page.locator(`#transcript .${kind}`).allTextContents();
  assert.deepEqual(await rows('warning'), ['  x*2.. x not defined (set to 0.0)\n',
    '     .. floating point overflow (=DBL_MAX)\n', '     .. floating point overflow (=DBL_MAX)\n']);
  assert.deepEqual(await rows('error'), ["    .. identifier, number or '(' expected\n",
    '  2.. end of input expected\n']);
  const colours = await page.evaluate(() => ['.error', '.warning', '.typed'].map((selector) =>
    getComputedStyle(document.querySelector(`#transcript ${selector}`)).color)
    .concat(getComputedStyle(document.getElementById('transcript')).color));
  assert.equal(new Set(colours).size, 4, `colours ${colours}`);
  // The download is the console's bytes: the transcript without the typed lines.
  const shown = await page.locator('#transcript').evaluate((box) => {
    const copy = box.cloneNode(true);
    copy.querySelectorAll('.typed').forEach((line) => line.remove());
    return copy.textContent;
  });
  assert.equal((await downloaded(page, '#download')).toString(), shown);
  await page.close();
});

test('a formula edited in the sheet runs as a typed line: F2, Enter or a double click; Escape leaves it', async () => {
  const page = await open();
  await paste(page, 'price=12.5\nqty=4\ntotal=price*qty\ny=w+1\n');
  await idle(page);
  const edit = page.locator('#sheet input.edit');
  // Keyboard alone: from the empty line past Go to variable to the rows, down to qty,
  // F2, a new formula, Enter.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'qty');
  await page.keyboard.press('F2');
  assert.equal(await edit.inputValue(), 'qty=4');
  await expectFocusOn(page, '#sheet input.edit');
  assert.deepEqual(await boundaryFailures(page), []);
  assert.deepEqual(await axeViolations(page), []);
  await page.keyboard.press('Backspace');
  await page.keyboard.type('10');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.match(await transcript(page), /\nqty=10\n>> qty= 10\n>> total= 125\n\n$/);
  assert.equal(await edit.count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'qty');
  assert.deepEqual(await page.locator('#sheet tbody tr', { has: page.locator('th', { hasText: /^qty$/ }) })
    .locator('td').allTextContents(), ['10', 'qty=10']);
  // Escape leaves the formula and the session as they were.
  const before = await transcript(page);
  await page.keyboard.press('F2');
  await page.keyboard.type('+1');
  await page.keyboard.press('Escape');
  assert.equal(await edit.count(), 0);
  assert.equal(await transcript(page), before);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'qty');
  // Enter on the selected row opens it too; a name only read starts as "name=".
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'w');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  assert.equal(await edit.inputValue(), 'w=');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await idle(page);
  assert.match(await transcript(page), /\nw=2\n>> w= 2\n>> y= 3\n\n$/);
  // A double click on a formula, with the mouse.
  await page.locator('#sheet tbody tr', { has: page.locator('th', { hasText: /^total$/ }) })
    .locator('td.formula').dblclick();
  assert.equal(await edit.inputValue(), 'total=price*qty');
  await edit.press('End');
  await edit.pressSequentially('*2');
  await edit.press('Enter');
  await idle(page);
  assert.match(await transcript(page), /\ntotal=price\*qty\*2\n>> total= 250\n\n$/);
  // Each edit is in the history of the line, as a typed line would be.
  await page.locator('#line').focus();
  for (const expected of ['total=price*qty*2', 'w=2', 'qty=10']) {
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('#line').inputValue(), expected);
  }
  await page.close();
});

async function expectFocusOn(page, selector) {
  assert.equal(await page.evaluate((wanted) => document.activeElement?.matches(wanted), selector), true);
}

// The widths of the screenshots in doc/, each in light and dark.
const screens = [[320, 640], [360, 740], [768, 1024], [1440, 900], [2560, 1440]];

test('every width from 320 px: nothing cut off, the line in view, contrast; the screenshots', async () => {
  mkdirSync(screenshots, { recursive: true });
  const lines = 'price=12.5\ntotal=price*qty\ntax=total*0.2\n1/0\n!\nprincipal=1000\nrate=0.05\nyears=10\n' +
    'total=principal*(1+rate)^years\nx=3+\nqty=4\n';
  for (const [width, height] of screens) {
    for (const colorScheme of ['light', 'dark']) {
      const where = `${width} px, ${colorScheme}`;
      const page = await open({ viewport: { width, height }, colorScheme }, '#lines=' + encodeURIComponent(lines));
      await page.locator('#line').fill('1+TOT');
      await page.locator('#line').focus();
      assert.deepEqual(await clippedElements(page), [], where);
      const pageWidth = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(pageWidth <= width, `the page is ${pageWidth} px wide at ${where}`);
      // While typing: the line and the end of the transcript in view.
      assert.equal(await inView(page.locator('#line')), true, where);
      assert.equal(await inView(page.locator('#transcript')), true, where);
      assert.equal(await page.locator('#transcript').evaluate((box) =>
        box.scrollTop + box.clientHeight >= box.scrollHeight - 1), true, where);
      assert.deepEqual(await boundaryFailures(page), [], where);
      assert.deepEqual(await axeViolations(page), [], where);
      await page.screenshot({ path: join(screenshots, `web-${width}-${colorScheme}.png`) });
      // The sheet, a tap away on a narrow screen and in view beside or below the line on
      // a wider one.
      if (width < 600)
        await page.locator('#tab-sheet').click();
      assert.equal(await inView(page.locator('#sheet tbody tr').first()), true, where);
      await page.locator('#sheet tbody button', { hasText: /^total$/ }).click();
      assert.deepEqual(await clippedElements(page), [], `${where}, the sheet`);
      assert.deepEqual(await boundaryFailures(page), [], `${where}, the sheet`);
      assert.deepEqual(await axeViolations(page), [], `${where}, the sheet`);
      if (width < 600)
        await page.screenshot({ path: join(screenshots, `web-${width}-${colorScheme}-sheet.png`) });
      await page.close();
    }
  }
});

test('formulas wrap between terms, never inside a name', async () => {
  const page = await open({ viewport: { width: 360, height: 740 } });
  await type(page, 'compounded=principal*(1+monthlyrate)^numberofmonths-downpayment/2');
  await page.locator('#tab-sheet').click();
  const lines = await page.locator('#sheet tbody tr', { hasText: 'compounded=' }).locator('td.formula')
    .evaluate((cell) => {
      // Each character's line, by the top of its box.
      const text = cell.textContent;
      const range = document.createRange();
      const tops = [];
      let node;
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      while ((node = walker.nextNode())) {
        for (let i = 0; i < node.length; ++i) {
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          tops.push(Math.round(range.getBoundingClientRect().top));
        }
      }
      const rows = [];
      [...text].forEach((c, i) => {
        if (i === 0 || tops[i] !== tops[i - 1])
          rows.push('');
        rows[rows.length - 1] += c;
      });
      return rows;
    });
  assert.ok(lines.length > 1, `one line: ${lines}`);
  for (const line of lines.slice(0, -1))
    assert.match(line, /[-+*/^=(]$/, `a line ends inside a name: ${lines.join(' | ')}`);
  await page.close();
});

test('a narrow screen: two tabs that keep their scroll place; Alt+V and Alt+L; messages by their control', async () => {
  const page = await open({ viewport: { width: 360, height: 740 } });
  await paste(page, Array.from({ length: 200 }, (_, i) => `n${i}=${i}`).join('\n') + '\n');
  await idle(page);
  const sheetBox = page.locator('.sheet-scroll');
  assert.equal(await sheetBox.isVisible(), false);
  await page.keyboard.press('Alt+V');
  assert.equal(await sheetBox.isVisible(), true);
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'n0');
  assert.equal(await page.locator('#tab-sheet').getAttribute('aria-selected'), 'true');
  await sheetBox.evaluate((box) => { box.scrollTop = 900; });
  await page.keyboard.press('Alt+L');
  await expectFocus(page, 'line');
  assert.equal(await sheetBox.isVisible(), false);
  // The transcript grows while the sheet is away, and is at its end again on return.
  await type(page, 'n0=7');
  await page.locator('#tab-sheet').click();
  assert.equal(await sheetBox.evaluate((box) => box.scrollTop), 900);
  await page.locator('#tab-sheet').press('ArrowLeft');
  await expectFocus(page, 'tab-session');
  assert.equal(await page.locator('#transcript').evaluate((box) =>
    box.scrollTop + box.clientHeight >= box.scrollHeight - 1), true);
  assert.match(await transcript(page), /n0=7\n>> n0= 7\n\n$/);
  // The share link's message next to the link, Share link in the menu.
  await page.locator('#menu-button').click();
  await page.locator('#share').click();
  await page.waitForFunction(() => document.getElementById('share-status').textContent !== '');
  const [button, message] = await Promise.all(['#share-link', '#share-status'].map((selector) =>
    page.locator(selector).boundingBox()));
  assert.ok(Math.abs(message.y - button.y) < 60, `the message is ${message.y - button.y} px away`);
  await page.close();
});

test('no console error, no page error, no request after loading', () => {
  assert.deepEqual(problems, []);
  assert.deepEqual(lateRequests.filter((url) => !url.startsWith('blob:')), []);
});
