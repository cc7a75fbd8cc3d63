// The page's figures at scale, each printed against its goal: Enter to the frame that
// shows the result at 10, 10,000 and 100,000 variables, a key typed right after Enter,
// keys typed during a paste of 100,000 lines and the paste itself, the nodes and the
// memory after 200,000 lines, and the reload of a session of 100,000 lines. Each figure
// is the median of `runs` fresh pages.
import { readFileSync } from 'node:fs';
import { launch, nodeCount, paste as pasteText, ready } from './harness.js';

const runs = Number(process.env.TARSK_FIGURE_RUNS ?? 5);
const typedLines = 25;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil(p * values.length) - 1];
const ms = (value) => `${value.toFixed(1)} ms`;

function report(what, value, goal, holds) {
  console.log(`${what.padEnd(52)} ${value.padStart(12)}  (goal: ${goal}${holds === undefined ? '' : holds ? ', holds' : ', MISSED'})`);
}

// Every key's time from its event to the start of the frame after it (its
// requestAnimationFrame callback), in window.keyTimes; the time of each Enter's event in
// window.enterTimes, and of the frame after each run in window.shownTimes.
function watchKeys() {
  window.keyTimes = [];
  window.enterTimes = [];
  window.shownTimes = [];
  // The frame after each run's end, when the transcript and the sheet show it.
  new MutationObserver(() => {
    if (!document.body.classList.contains('busy'))
      requestAnimationFrame(() => window.shownTimes.push(performance.now()));
  }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
  const line = document.getElementById('line');
  line.addEventListener('keydown', (event) => {
    if (event.key === 'Enter')
      window.enterTimes.push(event.timeStamp);
  }, { capture: true });
  line.addEventListener('input', (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => window.keyTimes.push(performance.now() - start));
  });
}

async function freshPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await ready(page);
  await page.evaluate(watchKeys);
  return page;
}

// Resolves in the page once no run is under way and a frame has been drawn after it.
function settled(page) {
  return page.evaluate(() => new Promise((done) => {
    const check = () => {
      if (document.body.classList.contains('busy'))
        requestAnimationFrame(check);
      else
        requestAnimationFrame(() => done(performance.now()));
    };
    check();
  }));
}

// Enter to the frame that shows the line's result in transcript and sheet, and the key
// typed right after Enter, at a table of size variables.
async function typing(browser, url, size) {
  const page = await freshPage(browser, url);
  await pasteText(page, Array.from({ length: size }, (_, i) => `x${i}=${i}`).join('\n') + '\n');
  await settled(page);
  const enter = [];
  const keys = [];
  for (let i = 0; i < typedLines; ++i) {
    const k = (i * 7919) % size;
    await page.locator('#line').fill(i % 2 ? `x${k}=${i}` : `s${i}=x${k}*2`);
    await page.evaluate(() => { window.keyTimes = []; window.shownTimes = []; });
    await page.keyboard.press('Enter');
    await page.keyboard.type('1');
    await settled(page);
    await page.waitForFunction(() => window.shownTimes.length > 0);
    enter.push(await page.evaluate(() => window.shownTimes[0] - window.enterTimes.at(-1)));
    await page.waitForFunction(() => window.keyTimes.length > 0);
    keys.push(...await page.evaluate(() => window.keyTimes));
    await page.locator('#line').fill('');
  }
  await page.close();
  return { median: median(enter), p95: percentile(enter, 0.95), key: Math.max(...keys) };
}



// The pastes of 100,000 lines: the page test's, one store each, and one where every line
// sets off propagation through a ring of a hundred formulas, where the engine's own work
// is most of the time.
const pastes = {
  'v=i': Array.from({ length: 100000 }, (_, i) => `v=${i}`).join('\n') + '\n',
  'x(i%100)=i*2+x(i%100+1)': Array.from({ length: 100000 }, (_, i) => `x${i % 100}=${i}*2+x${(i + 1) % 100}`).join('\n') + '\n',
};

// A paste of text with a key typed every 40 ms meanwhile: the paste's time to the frame
// after it, and the slowest key.
async function pasteWhileTyping(browser, url, text) {
  const page = await freshPage(browser, url);
  const start = await page.evaluate(() => performance.now());
  await pasteText(page, text);
  let typing = true;
  const typist = (async () => {
    while (typing) {
      await page.keyboard.type('k');
      await new Promise((resolve) => setTimeout(resolve, 40));
    }
  })();
  const end = await settled(page);
  typing = false;
  await typist;
  await page.waitForTimeout(100);
  const keys = await page.evaluate(() => window.keyTimes);
  await page.close();
  return { time: end - start, key: keys.length ? Math.max(...keys) : NaN, keys: keys.length };
}

// The private memory of the browser's largest renderer, the page's own with one page open.
async function rendererMemory(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let largest = 0;
  for (const { type, id } of processInfo) {
    if (type !== 'renderer')
      continue;
    try {
      const rollup = readFileSync(`/proc/${id}/smaps_rollup`, 'utf8');
      const kb = [...rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)].reduce((sum, [, n]) => sum + +n, 0);
      largest = Math.max(largest, kb * 1024);
    } catch {
      // A renderer that has gone meanwhile.
    }
  }
  return largest;
}

async function collectGarbage(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await page.waitForTimeout(500);
}

// The nodes in transcript and sheet after 200,000 lines, and the memory of the tab then
// and when empty, each in a browser of its own.
async function longSession(url) {
  let browser = await launch();
  const empty = await freshPage(browser, url);
  await collectGarbage(empty);
  const emptyMemory = await rendererMemory(browser);
  await browser.close();
  browser = await launch();
  const page = await freshPage(browser, url);
  await pasteText(page, Array.from({ length: 200000 }, (_, i) => `v${i % 1000}=${i}`).join('\n') + '\n');
  await settled(page);
  await type(page, 'v1+1');
  await collectGarbage(page);
  const memory = await rendererMemory(browser);
  const nodes = await nodeCount(page);
  await browser.close();
  return { nodes, memory, emptyMemory };
}

async function type(page, line) {
  await page.locator('#line').fill(line);
  await page.keyboard.press('Enter');
  await settled(page);
}

// From the reload of a session of 100,000 lines to the sheet that shows all of them.
async function reload(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await ready(page);
  await pasteText(page, Array.from({ length: 100000 }, (_, i) => `x${i}=${i}`).join('\n') + '\n');
  await settled(page);
  await page.waitForFunction(() => document.body.dataset.saving === undefined, null, { timeout: 60000 });
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      if (document.getElementById('sheet-summary')?.textContent.startsWith('100,000 variables')) {
        window.restored = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  await page.reload();
  const restored = await page.waitForFunction(() => window.restored, null, { timeout: 30000 })
    .then((handle) => handle.jsonValue(), () => NaN);
  await context.close();
  return restored;
}

export async function printScaleFigures(url) {
  const browser = await launch();
  try {
    for (const size of [10, 10000, 100000]) {
      const samples = [];
      for (let i = 0; i < runs; ++i)
        samples.push(await typing(browser, url, size));
      const enter = median(samples.map((s) => s.median));
      const p95 = median(samples.map((s) => s.p95));
      const key = median(samples.map((s) => s.key));
      const label = `${size.toLocaleString('en')} variables`;
      report(`Enter to transcript and sheet, ${label}: median`, ms(enter), 'at most 16 ms', enter <= 16);
      report(`Enter to transcript and sheet, ${label}: 95th pct`, ms(p95), 'at most 33 ms', p95 <= 33);
      report(`a key right after Enter, ${label}: slowest`, ms(key), 'next frame within 50 ms', key <= 50);
    }
    for (const [workload, text] of Object.entries(pastes)) {
      const samples = [];
      for (let i = 0; i < runs; ++i)
        samples.push(await pasteWhileTyping(browser, url, text));
      const time = median(samples.map((p) => p.time));
      const key = median(samples.map((p) => p.key));
      const first = workload === 'v=i';
      report(`paste of 100,000 lines ${workload}`, ms(time), first ? 'no slower than 1,661 ms' : 'none; the engine\'s own work', first ? time <= 1661 : undefined);
      report(`  keys typed during it (${median(samples.map((p) => p.keys))} keys): slowest`, ms(key), 'next frame within 50 ms', key <= 50);
    }
    const longs = [];
    for (let i = 0; i < runs; ++i)
      longs.push(await longSession(url));
    const nodes = median(longs.map((l) => l.nodes));
    const memory = median(longs.map((l) => l.memory));
    const emptyMemory = median(longs.map((l) => l.emptyMemory));
    const mb = (bytes) => `${(bytes / 1e6).toFixed(0)} MB`;
    report('after 200,000 lines: nodes in transcript and sheet', nodes.toLocaleString('en'), 'at most 5,000', nodes <= 5000);
    report(`after 200,000 lines: tab memory (empty: ${mb(emptyMemory)})`, mb(memory), 'at most twice the empty page', memory <= 2 * emptyMemory);
    const reloads = [];
    for (let i = 0; i < runs; ++i)
      reloads.push(await reload(browser, url));
    const reloaded = median(reloads);
    report('reload of 100,000 lines to the sheet shown', Number.isNaN(reloaded) ? 'not restored' : ms(reloaded), 'at most 2 s', reloaded <= 2000);
  } finally {
    await browser.close();
  }
}
