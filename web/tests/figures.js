// Prints the page's figures: the gzip bytes of every fetch a first visit makes (the page,
// the engine, and what the service worker then caches for offline use), the time from
// navigation to the first result in headless chromium, on this machine and over a slow
// network, the time to evaluate and show a paste of 10,000 lines, the cost of the
// power's slow path (powerFigures.js), and the engine's CPU time under node against the
// console program's (engineFigures.js). Usage: node tests/figures.js [page folder]
// [cli.mjs] [native program]. Each time is the median of five fresh pages.
import { launch, pageDir, serve } from './harness.js';
import { printEngineFigures } from './engineFigures.js';
import { printPowerFigures } from './powerFigures.js';
import { printScaleFigures } from './scaleFigures.js';

const runs = Number(process.env.TARSK_FIGURE_RUNS ?? 5);

// Every fetch of a first visit until the service worker has cached the page, from a
// server that sends gzip as most do: [path, bytes sent], in the order asked for.
async function firstVisit(browser) {
  const fetched = [];
  const site = await serve(pageDir, 0, { gzip: true, served: (path, bytes) => fetched.push([path, bytes]) });
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForSelector('body[data-ready="true"]');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    // Browsers fetch the manifest when they look at installing the page.
    await (await context.newCDPSession(page)).send('Page.getAppManifest');
  } finally {
    await context.close();
    await site.close();
  }
  return fetched;
}

function sizes(fetched) {
  let gzip = 0;
  for (const [path, bytes] of fetched) {
    gzip += bytes;
    console.log(`${(path === '/' ? 'index.html' : path.slice(1)).padEnd(22)} ${String(bytes).padStart(8)} B gzip`);
  }
  const paths = fetched.map(([path]) => path);
  const twice = paths.filter((path, i) => paths.indexOf(path) !== i);
  // 60 KB read as 60,000 bytes, the stricter of its two readings.
  const verdict = gzip <= 60000 ? 'holds' : 'MISSED';
  console.log(`${'all'.padEnd(22)} ${String(gzip).padStart(8)} B gzip in ${fetched.length} fetches (goal: at most 60 KB gzip, ${verdict})`);
  console.log(`files fetched twice: ${twice.length === 0 ? 'none' : twice.join(', ')} (goal: none, ${twice.length === 0 ? 'holds' : 'MISSED'})`);
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Milliseconds from navigation until the transcript shows the result of 1+1, which the
// link's fragment carries; with network, over a network of that round trip (ms) and
// throughput (bits a second) from a server that sends gzip, the browser's caches empty.
async function firstResult(browser, url, network) {
  const page = await browser.newPage();
  if (network) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: network.roundTrip, downloadThroughput: network.bits / 8, uploadThroughput: network.bits / 8,
    });
  }
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      const transcript = document.getElementById('transcript');
      if (transcript?.textContent.includes('>> = 2')) {
        window.firstResult = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  await page.goto(url + '#lines=1%2B1');
  await page.waitForFunction(() => window.firstResult !== undefined);
  const time = await page.evaluate(() => window.firstResult);
  await page.close();
  return time;
}

// Milliseconds from the paste of 10,000 lines until the last is shown and painted.
async function paste(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  const lines = Array.from({ length: 10000 }, (_, i) => `x${i % 100}=${i}*2+x${(i + 1) % 100}`);
  const time = await page.locator('#line').evaluate((input, text) => new Promise((done) => {
    const start = performance.now();
    new MutationObserver((_, observer) => {
      if (document.body.classList.contains('busy'))
        return;
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)));
    }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
    const data = new DataTransfer();
    data.setData('text/plain', text);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }), lines.join('\n') + '\n');
  await page.close();
  return time;
}

// A paste of count lines xN=N, each a new variable: milliseconds from the paste until the
// last line is shown and painted, and the gaps between the frames drawn meanwhile (their
// 95th percentile and the longest).
async function pasteAtScale(browser, url, count) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  const text = Array.from({ length: count }, (_, i) => `x${i}=${i}`).join('\n') + '\n';
  const result = await page.locator('#line').evaluate((input, pasted) => new Promise((done) => {
    const gaps = [];
    let last = performance.now();
    let running = true;
    const tick = (now) => {
      gaps.push(now - last);
      last = now;
      if (running)
        requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const start = performance.now();
    new MutationObserver((_, observer) => {
      if (document.body.classList.contains('busy'))
        return;
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => {
        running = false;
        gaps.sort((a, b) => a - b);
        done({ time: performance.now() - start, p95: gaps[Math.ceil(0.95 * gaps.length) - 1], longest: gaps.at(-1) });
      }));
    }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }), text);
  await page.close();
  return result;
}

async function printPasteScale(browser, url) {
  const small = [];
  for (let i = 0; i < runs; ++i)
    small.push(await pasteAtScale(browser, url, 100000));
  const time = median(small.map((run) => run.time));
  const large = await pasteAtScale(browser, url, 1000000);
  const ratio = large.time / time;
  const verdict = (holds) => (holds ? 'holds' : 'MISSED');
  console.log(`paste of 100,000 lines xN=N:   ${time.toFixed(0)} ms`);
  console.log(`paste of 1,000,000 lines xN=N: ${large.time.toFixed(0)} ms, ${ratio.toFixed(1)} times the 100,000 (goal: at most 12, ${verdict(ratio <= 12)})`);
  const p95 = Math.max(large.p95, median(small.map((run) => run.p95)));
  console.log(`frames during those pastes: 95th percentile ${p95.toFixed(0)} ms apart, longest ${large.longest.toFixed(0)} ms (goal: at most 100 ms at the 95th percentile, ${verdict(p95 <= 100)})`);
}

const server = await serve();
const gzipServer = await serve(pageDir, 0, { gzip: true });
const browser = await launch();
const slow = { roundTrip: 150, bits: 1.6e6 };
try {
  sizes(await firstVisit(browser));
  const first = [];
  const slowFirst = [];
  const pasted = [];
  for (let i = 0; i < runs; ++i) {
    first.push(await firstResult(browser, server.url));
    slowFirst.push(await firstResult(browser, gzipServer.url, slow));
    pasted.push(await paste(browser, server.url));
  }
  const firstTime = median(first);
  const slowTime = median(slowFirst);
  const pasteTime = median(pasted);
  console.log(`first result after loading: ${firstTime.toFixed(0)} ms (goal: at most 200 ms, ${firstTime <= 200 ? 'holds' : 'MISSED'})`);
  console.log(`first result at 150 ms round trip, 1.6 Mbit/s: ${slowTime.toFixed(0)} ms (goal: at most 600 ms, ${slowTime <= 600 ? 'holds' : 'MISSED'})`);
  console.log(`paste of 10,000 lines:      ${pasteTime.toFixed(0)} ms (goal: under 2 s, ${pasteTime < 2000 ? 'holds' : 'MISSED'})`);
  await printPasteScale(browser, server.url);
  await printScaleFigures(server.url);
  await printPowerFigures(pageDir);
  printEngineFigures(process.argv[3], process.argv[4]);
} finally {
  await browser.close();
  await server.close();
  await gzipServer.close();
}
