// The page as a place to work, in headless chromium: completion that follows the line,
// selection and marks that cannot be misread, the phone's layout, one stop of Tab per
// region, undo and redo, copying results, opening files, named sessions and the what-if
// plot. Usage: node tests/work.test.js [built page folder] (default build-web/web).
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  banner, downloaded, idle, pageDir, paste, ready, relationsOf, rowOf, sessionText, shareLink, transcript, type, withBrowser,
} from './harness.js';
import { axeViolations, boundaryFailures, inView } from './screen.js';

const problems = [];
const fixture = withBrowser(problems, []);
const open = (...options) => fixture.open(...options);
const lines = (count, line) => Array.from({ length: count }, (_, i) => line(i)).join('\n') + '\n';
const focused = (page) => page.evaluate(() => {
  const at = document.activeElement;
  return at === document.body ? 'body' : at.id || at.dataset.name || at.className || at.tagName;
});

test('completion closes when the line is edited, walked or evaluated, and when the session changes', async () => {
  const page = await open();
  await paste(page, 'tax=1\ntotal=2\n');
  await idle(page);
  const list = page.locator('#completions');
  const listed = async () => {
    await page.locator('#line').fill('(t');
    await page.locator('#line').press('Tab');
    await page.waitForFunction(() => document.getElementById('completions').textContent !== '');
    // After the line (t is evaluated, t is a name too.
    assert.match(await list.textContent(), /^(t  )?tax  total$/);
  };
  const closes = [
    ['a key typed', () => page.locator('#line').press('o')],
    ['a character deleted', () => page.locator('#line').press('Backspace')],
    ['the history walked', () => page.locator('#line').press('ArrowUp')],
    ['the line evaluated', () => page.locator('#line').press('Enter')],
    ['New session', async () => {
      await page.locator('#new-session').click();
      await ready(page);
    }],
  ];
  for (const [what, act] of closes) {
    await listed();
    await act();
    await idle(page);
    assert.equal(await list.textContent(), '', what);
    assert.equal(await page.locator('#completion-count').textContent(), '', what);
  }
  await page.close();
});

test('the selected row and node have a look of their own, apart from the changed rows', async () => {
  const page = await open();
  await paste(page, 'a=1\nb=a+1\nc=5\na=2\n');
  await idle(page);
  await rowOf(page, 'b').locator('button').click();
  await relationsOf(page, 'b');
  const look = (name) => rowOf(page, name).evaluate((row) => ({
    className: row.className,
    background: getComputedStyle(row).backgroundColor,
    outline: getComputedStyle(row).outlineStyle,
  }));
  const [selected, changed, plain] = [await look('b'), await look('a'), await look('c')];
  // b changed with a: selected wins, in a look that is neither changed nor plain.
  assert.match(selected.className, /\bselected\b/);
  assert.doesNotMatch(changed.className, /\bselected\b/);
  assert.equal(new Set([selected.background, changed.background, plain.background]).size, 3);
  assert.notEqual(selected.outline, 'none');
  assert.equal(plain.outline, 'none');
  // The picture draws the selected variable in the table's colour of selection.
  const fill = await page.locator('#relations .graph .selected rect').evaluate((rect) => getComputedStyle(rect).fill);
  assert.equal(fill, selected.background);
  // Selecting another row moves the look.
  await rowOf(page, 'c').locator('button').click();
  await relationsOf(page, 'c');
  assert.doesNotMatch((await look('b')).className, /\bselected\b/);
  assert.match((await look('c')).className, /\bselected\b/);
  await page.close();
});

test('a diagnostic\'s mark covers its whole excerpt in a straight bar within its own line', async () => {
  const page = await open();
  await paste(page, 'y=x*2\nt=3+\n1 2\nrate=zz\n');
  await idle(page);
  const marks = await page.locator('#transcript .typed').evaluateAll((typed) => typed.map((line) => {
    const mark = line.querySelector('.error-at');
    if (!mark)
      return null;
    const style = getComputedStyle(mark);
    const box = mark.getBoundingClientRect();
    // The row below: the diagnostic's own, whose excerpt must stay uncovered.
    const below = line.nextElementSibling ?? line.nextSibling;
    const range = document.createRange();
    range.selectNodeContents(below);
    const next = range.getClientRects()[0];
    return { text: mark.textContent, decoration: style.textDecorationLine, shadow: style.boxShadow,
      gap: next.top - box.bottom, height: box.height, width: box.width };
  }));
  assert.deepEqual(marks.map((mark) => mark.text), ['x*2', '', '2', 'zz']);
  for (const mark of marks) {
    assert.equal(mark.decoration, 'none', mark.text);
    assert.match(mark.shadow, /inset/, mark.text);
    assert.ok(mark.gap >= 0, `the mark of "${mark.text}" reaches ${-mark.gap} px into the row below`);
    assert.ok(mark.width > 4, `the mark of "${mark.text}" is ${mark.width} px wide`);
  }
  await page.close();
});

test('the marks and the colours of diagnostics come from the engine: no message of its own is in the page\'s scripts', async () => {
  const source = fileURLToPath(new URL('../..', import.meta.url));
  const messages = [...readFileSync(join(source, 'language/diagnostic.h'), 'utf8')
    .matchAll(/\{DiagnosticId::\w+, "((?:[^"\\]|\\.)*)", Severity::/g)].map((match) => match[1].trim());
  assert.ok(messages.length >= 10, `${messages.length} messages`);
  // The page's own modules; tarsk.mjs is the engine's.
  const web = join(source, 'web');
  for (const file of readdirSync(web).filter((name) => name.endsWith('.js'))) {
    const text = readFileSync(join(web, file), 'utf8');
    for (const message of messages)
      assert.ok(!text.includes(message), `${file} holds "${message}"`);
  }
  // The budget's notice and a warning of a formula evaluated again: coloured by their
  // severity, marking nothing in the typed line.
  const page = await open();
  await paste(page, lines(12, (i) => `a${i + 1}=a${i}+1`) + 'a0=1\ny=x*2\nx=1/0\n');
  await idle(page);
  const warnings = await page.locator('#transcript .warning').allTextContents();
  assert.ok(warnings.some((row) => row.startsWith('stopped')), warnings.join('|'));
  assert.equal(warnings.filter((row) => /^ {5}\.\. /.test(row)).length, 2);
  const marked = await page.locator('#transcript .typed', { has: page.locator('.error-at') }).allTextContents();
  assert.deepEqual(marked, ['a1=a0+1\n', 'y=x*2\n', 'x=1/0\n']);
  await page.close();
});

test('a phone of 320 by 640: a compact bar, ten rows of variables, panels open at their top', async () => {
  const page = await open({ viewport: { width: 320, height: 640 } });
  await paste(page, lines(40, (i) => `n${i}=${i}`));
  await idle(page);
  const chrome = await page.locator('.tabs').evaluate((tabs) => tabs.getBoundingClientRect().bottom);
  assert.ok(chrome <= 0.2 * 640, `the chrome above the content is ${chrome} px high`);
  await page.locator('#tab-sheet').click();
  const shown = await page.locator('#sheet tbody tr:not(.spacer)').evaluateAll((rows) => rows.filter((row) => {
    const box = row.getBoundingClientRect();
    const view = document.querySelector('.sheet-scroll').getBoundingClientRect();
    return box.top >= view.top - 1 && box.bottom <= view.bottom + 1 && box.bottom <= innerHeight;
  }).length);
  assert.ok(shown >= 10, `${shown} rows in view`);
  // The menu holds the rest, from its top; Escape gives the focus back to its button.
  const menu = page.locator('#menu');
  assert.equal(await page.locator('#new-session').isVisible(), false);
  await page.locator('#menu-button').click();
  assert.equal(await inView(page.locator('#open-examples')), true);
  assert.equal(await menu.evaluate((panel) => panel.scrollTop), 0);
  assert.deepEqual(await axeViolations(page), []);
  assert.deepEqual(await boundaryFailures(page), []);
  await page.keyboard.press('Escape');
  assert.equal(await menu.isVisible(), false);
  assert.equal(await focused(page), 'menu-button');
  // The Keys panel opens with its heading in view.
  await page.locator('#menu-button').click();
  await page.locator('#open-help').click();
  assert.equal(await inView(page.locator('#help-heading')), true);
  assert.equal(await page.locator('#help').evaluate((dialog) => dialog.scrollTop), 0);
  await page.keyboard.press('Escape');
  await page.close();
});

test('the sheet is one stop of Tab: the picture a few presses from the line among 10,000 rows', async () => {
  const page = await open();
  await paste(page, lines(10000, (i) => `v${i}=${i}`) + 's=v1+v2\n');
  await idle(page);
  await rowOf(page, 's').locator('button').click();
  await relationsOf(page, 's');
  await page.locator('#line').focus();
  const stops = [];
  for (let press = 0; press < 6 && !stops.includes('graph-scroll'); ++press) {
    await page.keyboard.press('Tab');
    stops.push(await focused(page));
  }
  // Go to variable, the row last focused (s), the picture's option, then the picture.
  assert.deepEqual(stops, ['sheet-find', 's', 'whole', 'graph-scroll']);
  assert.equal(await page.locator('#sheet tbody button[tabindex="0"]').count(), 1);
  // Back into the sheet, to the same row; the keys move along it.
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 's');
  const order = Array.from({ length: 10000 }, (_, i) => `v${i}`).concat('s').sort();
  for (const [key, name] of [['Home', order[0]], ['ArrowDown', order[1]], ['End', order.at(-1)],
    ['ArrowUp', order.at(-2)], ['Home', order[0]]]) {
    await page.keyboard.press(key);
    assert.equal(await focused(page), name, key);
  }
  await page.keyboard.press('PageDown');
  const paged = order.indexOf(await focused(page));
  assert.ok(paged > 3, `Page Down went to row ${paged}`);
  await page.keyboard.press('PageUp');
  assert.equal(await focused(page), order[0]);
  // Scrolled away from the active row, the table takes the stop and hands it on.
  await page.locator('.sheet-scroll').evaluate((box) => { box.scrollTop = box.scrollHeight; });
  await page.waitForFunction(() => !document.querySelector('#sheet tbody button[tabindex="0"]'));
  await page.locator('#sheet-find').focus();
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), order[0]);
  await page.close();
});

test('the focus lands on the next session after a Delete, and on the line after a dialog', async () => {
  const context = await fixture.browser.newContext();
  const page = await open({}, '', context);
  for (const line of ['one=1', 'two=2', 'three=3']) {
    await page.locator('#new-session').click();
    await ready(page);
    await type(page, line);
  }
  await page.waitForFunction(() => document.body.dataset.saving === undefined);
  await page.locator('#saved summary').click();
  // three=3 is shown here and has no Delete; two=2 is listed before one=1.
  await page.waitForFunction(() => document.querySelectorAll('#session-list .delete').length === 2);
  await page.locator('#session-list .delete').first().click();
  await page.waitForFunction(() => document.querySelectorAll('#session-list .delete').length === 1);
  const within = () => page.evaluate(() => document.activeElement.closest('#session-list li')?.textContent ?? 'elsewhere');
  assert.match(await within(), /^one=1/, await focused(page));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#session-list .delete').length === 0);
  // Only the session shown here is left, which cannot be deleted: its Rename.
  assert.match(await within(), /^three=3/);
  assert.equal(await focused(page), 'rename');
  // The dialog's close event, a task after the key, gives the focus to the line.
  await page.locator('#open-examples').click();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.activeElement.id === 'line', null, { timeout: 5000 }).catch(() => {});
  assert.equal(await focused(page), 'line');
  await context.close();
});

// Drops a file of text made in the page, as a file from the desktop would be dropped.
function dropFile(page, name, text, size = 0) {
  return page.evaluate(([fileName, content, padding]) => {
    const data = new DataTransfer();
    data.items.add(new File([content, new Uint8Array(padding)], fileName, { type: 'text/plain' }));
    for (const type of ['dragover', 'drop'])
      document.getElementById('transcript').dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [name, text, size]);
}

test('a file picked or dropped runs its lines as a paste does, after the session\'s; one too large runs nothing', async () => {
  const page = await open();
  await type(page, 'kept=1');
  await page.locator('#file-input').setInputFiles({ name: 'rates.txt', mimeType: 'text/plain',
    buffer: Buffer.from('rate=0.05\nyears=10\nend=rate*years') });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Opened'));
  await idle(page);
  assert.equal(await page.locator('#status').textContent(), 'Opened rates.txt: 3 lines evaluated.');
  assert.equal(await transcript(page), banner + 'kept=1\n>> kept= 1\n\n' + 'rate=0.05\n>> rate= 0.05\n\n' +
    'years=10\n>> years= 10\n\n' + 'end=rate*years\n>> end= 0.5\n\n');
  await dropFile(page, 'more.txt', 'years=20\n');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Opened more'));
  await idle(page);
  assert.match(await transcript(page), /years=20\n>> years= 20\n>> end= 1\n\n$/);
  const before = await transcript(page);
  for (const [name, text, padding, said] of [
    ['huge.txt', 'x=1\n', 64 * 1024 * 1024, /^huge\.txt is larger than 64 MiB, the most the page takes from a file: nothing was evaluated\.$/],
    ['long.txt', 'x=1\ny=', 2000, /^long\.txt holds a line longer than 1,047 bytes, more than a session of this page holds: nothing was evaluated\.$/],
    ['empty.txt', '', 0, /^empty\.txt is empty: nothing was evaluated\.$/],
  ]) {
    await dropFile(page, name, text, padding);
    await page.waitForFunction((file) => document.getElementById('status').textContent.startsWith(file), name);
    assert.match(await page.locator('#status').textContent(), said);
    assert.equal(await page.locator('#status').getAttribute('class'), 'status failed');
    assert.equal(await transcript(page), before);
  }
  // The button opens the picker.
  const chooser = page.waitForEvent('filechooser');
  await page.locator('#open-file').click();
  await chooser;
  await page.close();
});

test('a result is copied as printed: its Copy button, Ctrl+C on the one chosen, Alt+C for the latest; Ctrl+A takes all', async () => {
  const context = await fixture.browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  const page = await open({}, '', context);
  await paste(page, 'rate=0.05\n!\n1/3\nx=1/0\nbad+\n');
  await idle(page);
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  const before = await transcript(page);
  // The pointer over a result: its button, beside the row, whose text stays the console's.
  await page.locator('#transcript .result', { hasText: '>> = 0.3333333333333333' }).hover();
  const button = page.locator('#transcript .copy-result');
  assert.equal(await button.getAttribute('aria-label'), 'Copy 0.3333333333333333');
  await button.click();
  assert.equal(await clipboard(), '0.3333333333333333');
  assert.equal(await page.locator('#status').textContent(), 'Copied 0.3333333333333333.');
  assert.equal(await transcript(page), before);
  // The keys: from the end, Up goes from result to result, past the listing and the
  // diagnostics; Ctrl+C copies the one chosen.
  await page.locator('#transcript').focus();
  const chosen = [];
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Control+C');
    chosen.push(await clipboard());
  }
  assert.deepEqual(chosen, ['1.797693134862316e+308', 'inf', '0.3333333333333333', '0.05', '0.05']);
  assert.equal(await page.locator('#transcript .result.chosen').textContent(), '>> rate= 0.05\n');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Control+C');
  assert.equal(await clipboard(), '0.3333333333333333');
  // Alt+C from the line: the latest result.
  await page.locator('#line').focus();
  await type(page, 'y=rate*2');
  await page.keyboard.press('Alt+C');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Copied 0.1.');
  assert.equal(await clipboard(), '0.1');
  // Ctrl+C on a focused row of the sheet: its value.
  await rowOf(page, 'rate').locator('button').focus();
  await page.keyboard.press('Control+C');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Copied 0.05.');
  assert.equal(await clipboard(), '0.05');
  // Ctrl+A and Ctrl+C in the transcript: the whole session, not the page.
  await page.locator('#transcript').focus();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Control+C');
  assert.equal(await clipboard(), await transcript(page));
  assert.deepEqual(await axeViolations(page), []);
  await context.close();
});

// What a person sees of a session: the transcript, the sheet with its marks, the history.
async function seen(page) {
  const history = [];
  await page.locator('#line').fill('');
  for (let i = 0; i < 4; ++i) {
    await page.locator('#line').press('ArrowUp');
    history.push(await page.locator('#line').inputValue());
  }
  await page.locator('#line').fill('');
  return {
    transcript: await sessionText(page),
    sheet: await page.locator('#sheet tbody tr:not(.spacer)').evaluateAll((rows) =>
      rows.map((row) => `${row.className.replace(/\s*selected/, '')}|${row.textContent}`)),
    history,
  };
}

const steps = async (page) => page.evaluate(() => [!document.getElementById('undo').disabled, !document.getElementById('redo').disabled]);

test('undo and redo of whole statements: the session as if never typed, saved, shared, across a reload', async () => {
  const context = await fixture.browser.newContext();
  const page = await open({}, '', context);
  const typed = ['rate=0.05', 'years=10', 'total=1000*(1+rate)^years', 'rate=5'];
  for (const line of typed)
    await type(page, line);
  // What the first lines alone give, in a session of their own.
  const expected = [];
  for (let kept = typed.length - 2; kept <= typed.length - 1; ++kept) {
    const alone = await open();
    for (const line of typed.slice(0, kept))
      await type(alone, line);
    expected[kept] = { seen: await seen(alone), link: await shareLink(alone) };
    await alone.close();
  }
  assert.deepEqual(await steps(page), [true, false]);
  // Ctrl+Z in the empty line; a line with text keeps its own undo.
  await page.locator('#line').fill('draft');
  await page.locator('#line').press('Control+Z');
  await ready(page);
  assert.match(await transcript(page), /rate=5\n>> rate= 5\n/);
  await page.locator('#line').fill('');
  await page.locator('#line').press('Control+Z');
  await ready(page);
  assert.equal(await page.locator('#status').textContent(), 'Undone: rate=5.');
  assert.deepEqual(await seen(page), expected[3].seen);
  assert.equal(await shareLink(page), expected[3].link);
  // The button, a second step.
  await page.locator('#undo').click();
  await ready(page);
  assert.deepEqual(await seen(page), expected[2].seen);
  assert.deepEqual(await steps(page), [true, true]);
  // A reload brings back the session as undone, and what Redo would evaluate.
  await page.waitForFunction(() => document.body.dataset.saving === undefined);
  await page.reload();
  await ready(page);
  assert.deepEqual(await seen(page), expected[2].seen);
  assert.deepEqual(await steps(page), [true, true]);
  await page.locator('#line').press('Control+Shift+Z');
  await idle(page);
  assert.deepEqual(await seen(page), expected[3].seen);
  await page.locator('#redo').click();
  await idle(page);
  assert.match(await transcript(page), /\nrate=5\n>> rate= 5\n>> total= [^\n]+\n\n$/);
  assert.deepEqual(await steps(page), [true, false]);
  // A new statement after an undo forgets what was undone, across a reload too.
  await page.locator('#undo').click();
  await ready(page);
  await type(page, 'rate=0.06');
  assert.deepEqual(await steps(page), [true, false]);
  await page.waitForFunction(() => document.body.dataset.saving === undefined);
  await page.reload();
  await ready(page);
  assert.deepEqual(await steps(page), [true, false]);
  assert.match(await transcript(page), /\nyears=10\n>> years= 10\n\ntotal=[^\n]+\n>> total= [^\n]+\n\nrate=0.06\n/);
  // Undo down to nothing.
  for (let i = 0; i < 4; ++i) {
    await page.locator('#undo').click();
    await ready(page);
  }
  assert.equal(await transcript(page), banner);
  assert.deepEqual(await steps(page), [false, true]);
  await context.close();
});

test('a session can be named: in the list, and in the names of its downloads', async () => {
  const context = await fixture.browser.newContext({ acceptDownloads: true });
  const page = await open({}, '', context);
  await type(page, 'loan=1000');
  await page.locator('#new-session').click();
  await ready(page);
  await type(page, 'other=1');
  await page.waitForFunction(() => document.body.dataset.saving === undefined);
  await page.locator('#saved summary').click();
  await page.waitForFunction(() => document.querySelectorAll('#session-list .rename').length === 2);
  const rename = async (first, name, key = 'Enter') => {
    await page.locator('#session-list li', { hasText: first }).locator('.rename').click();
    await page.locator('#session-list .rename-field').fill(name);
    await page.locator('#session-list .rename-field').press(key);
    await page.waitForFunction(() => !document.querySelector('#session-list .rename-field'));
  };
  await rename('loan=1000', 'Loan plan');
  await rename('other=1', 'What/if: "rates"');
  assert.deepEqual(await page.locator('#session-list .open').allTextContents(), ['What/if: "rates"', 'Loan plan']);
  assert.equal(await focused(page), 'rename');
  await rename('Loan plan', 'Not kept', 'Escape');
  assert.deepEqual(await page.locator('#session-list .open').allTextContents(), ['What/if: "rates"', 'Loan plan']);
  // The shown session's name is in the names of its downloads, without / : and ".
  for (const [button, name] of [['#download-session', 'tarsk-session-What-if- -rates-.txt'],
    ['#download', 'tarsk-output-What-if- -rates-.txt']]) {
    const download = page.waitForEvent('download');
    await page.locator(button).click();
    assert.equal((await download).suggestedFilename(), name);
  }
  // Names stay across a reload and later lines; the one opened is named in its downloads.
  await type(page, 'other=2');
  await page.waitForFunction(() => document.body.dataset.saving === undefined);
  await page.reload();
  await ready(page);
  await page.locator('#saved summary').click();
  await page.waitForFunction(() => document.querySelectorAll('#session-list .open').length === 2);
  assert.deepEqual(await page.locator('#session-list .open').allTextContents(), ['What/if: "rates"', 'Loan plan']);
  await page.locator('#session-list .open', { hasText: 'Loan plan' }).click();
  await ready(page);
  const download = page.waitForEvent('download');
  await page.locator('#download-session').click();
  assert.equal((await download).suggestedFilename(), 'tarsk-session-Loan plan.txt');
  // An empty name gives the label back to the first line.
  await page.waitForFunction(() => document.querySelectorAll('#session-list .rename').length === 2);
  await rename('Loan plan', '');
  assert.deepEqual(await page.locator('#session-list .open').allTextContents(), ['What/if: "rates"', 'loan=1000']);
  await context.close();
});

// What typing input=value after lines gives for output, by the engine's own module.
async function typedGives(lines, input, output, values) {
  const { createEngine } = await import(pathToFileURL(join(pageDir, 'tarsk.mjs')));
  const engine = await createEngine();
  return values.map((value) => {
    const session = engine.newSession();
    session.run(lines + `${input}=${value}\n`);
    const found = session.variables().find((variable) => variable.name === output);
    session.dispose();
    // As the page shows it: printed with 16 significant digits.
    return Number(found.value.toPrecision(16));
  });
}

const plotOpen = (page) => page.locator('#relations .what-if > summary').click();
const plotted = (page, text) => page.waitForFunction((wanted) =>
  document.querySelector('#relations .plot-status').textContent.startsWith(wanted), text);

test('the what-if plot: the output over a range of an input, as typing it would give, budget included', async () => {
  const page = await open({ acceptDownloads: true });
  // a12 is beyond the budget of a0's ten passes: typing a0=v leaves it as it was.
  const lines = 'principal=1000\nrate=0.05\nyears=10\ntotal=principal*(1+rate)^years\n' +
    'a0=1\n' + Array.from({ length: 12 }, (_, i) => `a${i + 1}=a${i}*2`).join('\n') + '\n';
  await paste(page, lines);
  await idle(page);
  const before = { text: await sessionText(page), sheet: await page.locator('#sheet tbody').textContent() };
  await rowOf(page, 'total').locator('button').click();
  await relationsOf(page, 'total');
  await plotOpen(page);
  await plotted(page, 'total against principal, 101 points from 0 to 2000');
  // The inputs are the numbers upstream, principal first; the user's session untouched.
  assert.deepEqual(await page.locator('#relations .what-if .input option').allTextContents(), ['principal', 'rate', 'years']);
  await page.locator('#relations .what-if .input').selectOption('rate');
  await plotted(page, 'total against rate, 101 points from 0 to 0.1');
  const table = async () => page.locator('#relations .points-table tbody tr').evaluateAll((rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
  let points = await table();
  assert.equal(points.length, 101);
  // The points are spread as the page spreads them; the table shows them as printed.
  const spread = (from, to, count) => Array.from({ length: count }, (_, i) => from + (to - from) * i / (count - 1));
  const rates = spread(0, 0.1, 101);
  assert.deepEqual(points.map(([input]) => Number(input)), rates.map((rate) => Number(rate.toPrecision(16))));
  assert.deepEqual(points.map(([, output]) => Number(output)), await typedGives(lines, 'rate', 'total', rates));
  assert.deepEqual({ text: await sessionText(page), sheet: await page.locator('#sheet tbody').textContent() }, before);
  // Axes with numbers; the point under the pointer named, and the one Left and Right choose.
  const labels = await page.locator('#relations .plot text').allTextContents();
  for (const expected of ['0', '0.04', '0.1', 'rate', 'total'])
    assert.ok(labels.includes(expected), `${expected} in ${labels}`);
  const box = await page.locator('#relations .plot').boundingBox();
  await page.locator('#relations .plot').hover({ position: { x: box.width - 14 * box.width / 380, y: box.height / 2 } });
  assert.equal(await page.locator('#relations .readout').textContent(), `rate = 0.1: total = ${points[100][1]}`);
  await page.locator('#relations .plot-area').focus();
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.locator('#relations .readout').textContent(), `rate = ${points[1][0]}: total = ${points[1][1]}`);
  // The range set by hand, with more points.
  await page.locator('#relations .what-if .from').fill('0.01');
  await page.locator('#relations .what-if .to').fill('0.02');
  await page.locator('#relations .what-if .points').fill('201');
  await page.locator('#relations .what-if .points').press('Enter');
  await plotted(page, 'total against rate, 201 points from 0.01 to 0.02');
  points = await table();
  assert.equal(points.length, 201);
  assert.equal(points[200][0], '0.02');
  // The picture in a file, in the page's colours and with its numbers.
  const svg = (await downloaded(page, '#relations .save-svg')).toString();
  assert.match(svg, /^<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  assert.match(svg, /stroke:rgb\(/);
  assert.match(svg, />0\.012</);
  assert.doesNotMatch(svg, /fill="rgba\(0, 0, 0, 0\)"/);
  // Drawn with the same hand as the dependency picture.
  const fonts = await page.evaluate(() => ['.graph text', '.plot text'].map((selector) =>
    getComputedStyle(document.querySelector(`#relations ${selector}`)).font));
  assert.equal(fonts[0], fonts[1]);
  // The budget: a12, past a0's ten passes, keeps its value whatever a0 is; a10 follows.
  for (const [output, flat] of [['a12', true], ['a10', false]]) {
    await rowOf(page, output).locator('button').click();
    await relationsOf(page, output);
    // The count of points set before stays; the range is the new input's.
    await plotted(page, `${output} against a0, 201 points from 0 to 2`);
    points = await table();
    const values = spread(0, 2, 201);
    assert.deepEqual(points.map(([, value]) => Number(value)), await typedGives(lines, 'a0', output, values));
    assert.equal(new Set(points.map(([, value]) => value)).size === 1, flat, output);
  }
  assert.deepEqual(await axeViolations(page), []);
  await page.close();
});

// The folder of the screenshots, as for the page's tests.
const screenshots = process.env.TARSK_SCREENSHOTS ?? join(pageDir, '..', 'screenshots');

test('the selected variable and its what-if plot at every width, light and dark: contrast, axe; the screenshots', async () => {
  mkdirSync(screenshots, { recursive: true });
  const lines = 'principal=1000\nrate=0.05\nyears=10\ntotal=principal*(1+rate)^years\ntax=total*0.2\nrate=0.06\n';
  for (const [width, height] of [[320, 640], [360, 740], [1440, 900], [2560, 1440]]) {
    for (const colorScheme of ['light', 'dark']) {
      const where = `${width} px, ${colorScheme}`;
      const page = await open({ viewport: { width, height }, colorScheme }, '#lines=' + encodeURIComponent(lines));
      if (width < 600)
        await page.locator('#tab-sheet').click();
      await rowOf(page, 'total').locator('button').click();
      await relationsOf(page, 'total');
      await plotOpen(page);
      await page.locator('#relations .what-if .input').selectOption('rate');
      await plotted(page, 'total against rate');
      await page.locator('#relations .plot-area').focus();
      await page.keyboard.press('End');
      await page.locator('#relations .what-if').evaluate((panel) => panel.scrollIntoView({ block: 'end' }));
      assert.deepEqual(await boundaryFailures(page), [], where);
      assert.deepEqual(await axeViolations(page), [], where);
      await page.screenshot({ path: join(screenshots, `web-${width}-${colorScheme}-plot.png`) });
      await page.close();
    }
  }
});

test('no console error, no page error', () => {
  assert.deepEqual(problems, []);
});
