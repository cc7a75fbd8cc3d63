// What the page must never do to its user, in headless chromium: run or keep a hostile
// link, let a link remove a session, offer a link no browser opens, hide how a run
// ended; and how it is served: its content security policy, a folder of its own files,
// one fetch of each on a first visit. Usage: node tests/trust.test.js [page folder].
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { deflateRawSync } from 'node:zlib';
import {
  banner, downloaded, idle, pageDir, paste, ready, seedSessions, serve, transcript, type, withBrowser,
} from './harness.js';

const problems = [];
const fixture = withBrowser(problems, []);
const open = (...options) => fixture.open(...options);

const zLink = (text) => '#z=' + deflateRawSync(Buffer.from(text)).toString('base64url');
const plainLink = (text) => '#lines=' + encodeURIComponent(text);
const status = (page) => page.locator('#status').textContent();

// The saved sessions as IndexedDB holds them, the latest first.
function records(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('tarsk');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const all = request.result.transaction('sessions').objectStore('sessions').getAll();
      all.onsuccess = () => resolve(all.result.sort((a, b) => b.updated - a.updated)
        .map(({ first, origin }) => ({ first, origin: origin ?? 'typed' })));
    };
  }));
}

// Until the saved sessions are the firsts given, in order; resolves with their records.
async function settled(page, firsts) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const found = await records(page);
    if (JSON.stringify(found.map(({ first }) => first)) === JSON.stringify(firsts) || Date.now() > deadline)
      return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Starts recording the gaps between frames; gaps(page) gives the longest since.
const watchFrames = (page) => page.evaluate(() => {
  window.longestGap = 0;
  let last = performance.now();
  const tick = (now) => {
    window.longestGap = Math.max(window.longestGap, now - last);
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
const longestGap = (page) => page.evaluate(() => window.longestGap);

test('a link beyond what a session holds is refused as it inflates: said, nothing run or saved, the page drawing', async () => {
  const cases = [
    ['100 MB of lines', zLink(`y=${'1'.repeat(997)}\n`.repeat(100000)), /it holds more than 64 MiB of text/],
    ['2,000,000 lines', zLink('1\n'.repeat(2000000)), /it holds more than 1,000,000 lines/],
    ['a line of 10 MB', zLink(`x=${'1'.repeat(10 * 1024 * 1024)}\n`), /it holds a line longer than 1,047 bytes/],
    ['a line of 2,000 bytes, plain', plainLink(`x=${'1'.repeat(2000)}\n`), /it holds a line longer than 1,047 bytes/],
  ];
  const context = await fixture.browser.newContext();
  const page = await open({}, '', context);
  await type(page, 'mine=1');
  const shown = await transcript(page);
  for (const [name, link, reason] of cases) {
    await watchFrames(page);
    await page.evaluate((hash) => { location.hash = hash; }, link);
    await page.waitForFunction(() => /refused/.test(document.getElementById('status').textContent), null, { timeout: 10000 });
    await ready(page);
    assert.match(await status(page), reason, name);
    assert.match(await status(page), /^This link was refused: .* Nothing of it was run or saved\.$/, name);
    assert.ok(await longestGap(page) < 1000, `${name}: a frame ${await longestGap(page)} ms after the one before`);
    assert.equal(await transcript(page), shown, name);
    assert.equal(new URL(page.url()).hash, '', name);
  }
  assert.deepEqual(await settled(page, ['mine=1']), [{ first: 'mine=1', origin: 'typed' }]);
  // Opened in a tab of its own, the refused link leaves the tab with the latest session.
  const [, link, reason] = cases[0];
  await page.close();
  const fresh = await open({}, link, context);
  assert.match(await status(fresh), reason);
  assert.equal(await transcript(fresh), shown);
  assert.equal((await records(fresh)).length, 1);
  await context.close();
});

test('a paste beyond what a session holds is refused: said, nothing evaluated, the line as it was', async () => {
  const page = await open();
  await type(page, 'mine=1');
  const shown = await transcript(page);
  await page.locator('#line').fill('kept');
  await paste(page, '1\n'.repeat(1000001));
  assert.equal(await status(page),
    'This paste was refused: it holds more than 1,000,000 lines, more than a session of this page holds. Nothing of it was evaluated.');
  await idle(page);
  assert.equal(await transcript(page), shown);
  assert.equal(await page.locator('#line').inputValue(), 'kept');
  // A pasted line too long to evaluate is the engine's to report, as a typed one is.
  await page.locator('#line').fill('');
  await paste(page, `${'1'.repeat(1048)}\n`);
  await idle(page);
  assert.match(await transcript(page), /111\.\. line too long \(more than 1047 characters\)\n\n$/);
  await page.close();
});

test('links never remove a session of the user\'s: the rule is stated, and the page asks before it removes one', async () => {
  const context = await fixture.browser.newContext();
  const page = await open({}, '', context);
  const typed = Array.from({ length: 20 }, (_, i) => `old${i}=${i}`);
  await seedSessions(page, 20);
  // Another site opens the page and changes only its fragment, twenty times.
  for (let i = 0; i < 20; ++i) {
    await page.evaluate((hash) => { location.hash = hash; }, plainLink(`l${i}=${i}\n`));
    await page.waitForFunction((line) => document.getElementById('transcript').textContent.includes(line), `l${i}= ${i}`);
    await ready(page);
  }
  // The session of the last link stays while it is shown; those left go; the user's stay.
  const latestFirst = [...typed].reverse();
  assert.deepEqual(await settled(page, ['l19=19', ...latestFirst]),
    [{ first: 'l19=19', origin: 'link' }, ...latestFirst.map((first) => ({ first, origin: 'typed' }))]);
  assert.equal(await page.locator('#keep-prompt').isHidden(), true);
  await page.locator('#saved summary').click();
  assert.match(await page.locator('#saved .help').textContent(), /Every session you type in is kept until you delete it/);
  assert.match(await page.locator('#session-list li').first().textContent(), /opened from a link: kept while a tab shows it, or once you type in it/);

  // Typed into, the link's session is the user's: 21 of them, and the page asks.
  await type(page, 'mine=1');
  await page.waitForSelector('#keep-prompt:not([hidden])');
  assert.match(await page.locator('#keep-text').textContent(), /^21 sessions you typed in are saved, more than the 20 this page keeps\. Remove the oldest, old0=0 of .*\?$/);
  await page.locator('#keep-all').click();
  assert.equal((await settled(page, ['l19=19', ...latestFirst])).length, 21);
  await page.locator('#new-session').click();
  await ready(page);
  await type(page, 'next=1');
  await page.waitForSelector('#keep-prompt:not([hidden])');
  assert.match(await page.locator('#keep-text').textContent(), /^22 sessions .* Remove the oldest, old0=0 /);
  await page.locator('#keep-remove').click();
  await page.waitForFunction(() => /old1=1/.test(document.getElementById('keep-text').textContent));
  assert.equal(await page.locator('#session-status').textContent(), 'The oldest session was removed.');
  const left = await settled(page, ['next=1', 'l19=19', ...latestFirst.slice(0, -1)]);
  assert.equal(left.length, 21);
  await context.close();
});

test('a share link too long for a browser is not offered: the page says so and offers the lines as a file', async () => {
  const page = await open();
  // Random digits that deflate cannot shrink much: a link of some 2.3 million characters.
  const digits = (count) => Array.from(randomBytes(count), (byte) => String(byte % 10)).join('');
  const lines = Array.from({ length: 4000 }, (_, i) => `r${i}=${Array.from({ length: 16 }, () => digits(60)).join('+')}`);
  await paste(page, lines.join('\n') + '\n');
  await idle(page);
  await page.locator('#share').click();
  await page.waitForFunction(() => document.getElementById('share-status').textContent !== '');
  assert.match(await page.locator('#share-status').textContent(),
    /^These lines make a link of [\d,]+ characters, longer than the 2,097,152 a browser opens, so no link is offered: download them as a file instead\.$/);
  assert.equal(await page.locator('#share-link').isHidden(), true);
  assert.equal(await page.locator('#share-link').inputValue(), '');
  assert.equal((await downloaded(page, '#download-lines')).toString(), lines.join('\n') + '\n');
  // A short session gets its link again.
  await page.locator('#new-session').click();
  await ready(page);
  await type(page, 'x=1');
  await page.locator('#share').click();
  await page.waitForFunction(() => document.getElementById('share-link').value !== '');
  assert.equal(await page.locator('#download-lines').isHidden(), true);
  await page.close();
});

test('a run\'s message says how it ended: every line, stopped by Escape or Stop after how many', async () => {
  const count = 250000;
  const page = await fixture.browser.newPage();
  // Escape as soon as the run has shown a slice: the engine is quicker than a round trip.
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      const progress = document.getElementById('progress-text');
      if (progress?.textContent && !progress.textContent.startsWith('0 of')) {
        observer.disconnect();
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  await page.goto(fixture.server.url + zLink(Array.from({ length: count }, (_, i) => `v${i}=${i}\n`).join('')));
  await ready(page);
  const said = await status(page);
  const [, done, rest] = said.match(/^Opened a link of 250,000 lines\. Stopped by Escape after ([\d,]+) lines of 250,000: the other ([\d,]+) were not evaluated\.$/) ?? [];
  assert.ok(done, said);
  const evaluated = Number(done.replaceAll(',', ''));
  assert.equal(evaluated + Number(rest.replaceAll(',', '')), count);
  assert.equal((await page.locator('#sheet-summary').textContent()), `${done} variables.`);
  await page.close();

  const whole = await open({}, zLink('a=1\nb=a+1\n'));
  assert.equal(await status(whole), 'Opened a link of 2 lines.');
  await whole.close();
});

test('the content security policy is the one given, and nothing the page does breaks it', async () => {
  const page = await fixture.browser.newPage({ acceptDownloads: true });
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (event) =>
      window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  await page.goto(fixture.server.url);
  await ready(page);
  // The page's own script, when the build puts it inside the page, is allowed by its digest.
  const inline = await page.locator('script:not([src])').evaluateAll((scripts) => scripts.map((script) => script.text));
  const digests = inline.map((text) => ` 'sha256-${createHash('sha256').update(text).digest('base64')}'`).join('');
  assert.equal(await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content'),
    `default-src 'self'; script-src 'self'${digests} 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; ` +
    "img-src 'self' data:; object-src 'none'; base-uri 'none'");
  await type(page, 'x=2');
  await paste(page, 'y=x*3\nz=y+x/0\n');
  await idle(page);
  await page.locator('#sheet tbody button', { hasText: /^y$/ }).click();
  await page.waitForSelector('#relations:not([hidden])');
  await page.locator('#open-examples').click();
  await page.locator('#examples button[data-example="follow"]').click();
  await idle(page);
  await page.locator('#share').click();
  await page.waitForFunction(() => document.getElementById('share-link').value !== '');
  await downloaded(page, '#download');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  assert.match(await transcript(page), /^Tarsk toy language/);
  // Any other inline script is refused.
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.text = 'window.injected = true';
    document.head.append(script);
  });
  await page.waitForFunction(() => window.violations.length > 0);
  assert.deepEqual(await page.evaluate(() => [window.injected, window.violations]), [undefined, ['script-src-elem inline']]);
  await page.close();
});

test('the served folder holds the page\'s files and only those, each fetched once on a first visit, the engine preloaded', async () => {
  const files = readdirSync(pageDir).sort();
  for (const file of files)
    assert.ok(statSync(join(pageDir, file)).isFile(), `${file} is a folder`);
  const worker = readFileSync(join(pageDir, 'sw.js'), 'utf8');
  const cached = [...worker.matchAll(/\[["']([^"']+)["'],\s*["'][0-9a-f]{64}["']\]/g)]
    .map(([, path]) => (path === './' ? 'index.html' : path));
  // Beside them the engine as a module for other scripts, and its loader (doc/web.md).
  assert.deepEqual(files, [...new Set([...cached, 'sw.js', 'tarsk.mjs', 'tarsk-engine.js'])].sort());

  const fetched = new Map();
  const site = await serve(pageDir, 0, { served: (path) => fetched.set(path, (fetched.get(path) ?? 0) + 1) });
  const context = await fixture.browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(site.url);
    await ready(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await (await context.newCDPSession(page)).send('Page.getAppManifest');
    await type(page, '1+1');
    assert.equal(await transcript(page), banner + '1+1\n>> = 2\n\n');
    assert.deepEqual([...fetched].filter(([, times]) => times > 1), []);
    assert.equal(await page.evaluate(() => performance.getEntriesByType('resource')
      .find((entry) => entry.name.endsWith('/tarsk-engine.wasm'))?.initiatorType), 'link');
  } finally {
    await context.close();
    await site.close();
  }
});

test('every line of a transcript taller than a browser lays out stays reachable: the end, the middle, the start', async () => {
  const page = await open();
  // 2,100,003 rows of some 17 px: 36 million px, past the 33,554,430 px of an element.
  const count = 700000;
  await paste(page, Array.from({ length: count }, (_, i) => `v=${i}`).join('\n') + '\n');
  await idle(page);
  const shows = (text) => page.locator('#transcript').evaluate((element, wanted) => {
    const view = element.getBoundingClientRect();
    return [...element.querySelectorAll('.window > *')].some((node) => {
      const box = node.getBoundingClientRect();
      return node.textContent.includes(wanted) && box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
    });
  }, text);
  assert.equal(await shows(`v=${count - 1}`), true);
  await type(page, '6*7');
  assert.equal(await shows('>> = 42'), true);
  // Scrolled to its middle and to its start, the view shows the lines there.
  const at = (fraction) => page.locator('#transcript').evaluate(async (element, part) => {
    element.scrollTop = (element.scrollHeight - element.clientHeight) * part;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return element.querySelector('.window').textContent;
  }, fraction);
  const middle = await at(0.5);
  const shown = [...middle.matchAll(/^v=(\d+)$/gm)].map(([, n]) => Number(n));
  assert.ok(shown.some((n) => Math.abs(n - count / 2) < 2000), `the middle shows v=${shown[0]} to v=${shown.at(-1)}`);
  assert.match(await at(0), /^Tarsk toy language/);
  await page.close();
});

test('no console error, no page error', () => {
  assert.deepEqual(problems, []);
});
