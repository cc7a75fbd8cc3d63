// Prints the page's figures: the size of everything a first visit fetches (bytes and
// gzip bytes: the page, the engine, and what the service worker then caches for offline
// use), the time from navigation to the first result in headless chromium, and the time
// to evaluate and show a paste of 10,000 lines. Usage: node tests/figures.js [page folder].
// Each time is the median of five fresh pages.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, pageDir, serve } from './harness.js';
import { printScaleFigures } from './scaleFigures.js';

const runs = Number(process.env.TARSK_FIGURE_RUNS ?? 5);

// The files a first visit fetches, by path, in the order first asked for, once the
// service worker has cached the page.
async function firstVisit(browser, url) {
  const context = await browser.newContext();
  const files = new Set();
  context.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    files.add(path === '/' ? 'index.html' : path.slice(1));
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  // Browsers fetch the manifest when they look at installing the page.
  await (await context.newCDPSession(page)).send('Page.getAppManifest');
  await context.close();
  return [...files];
}

function sizes(files) {
  let raw = 0;
  let gzip = 0;
  for (const name of files) {
    const bytes = readFileSync(join(pageDir, name));
    const packed = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzip += packed;
    console.log(`${name.padEnd(22)} ${String(bytes.length).padStart(8)} B ${String(packed).padStart(8)} B gzip`);
  }
  // 60 KB read as 60,000 bytes, the stricter of its two readings.
  const verdict = gzip <= 60000 ? 'holds' : 'MISSED';
  console.log(`${'all'.padEnd(22)} ${String(raw).padStart(8)} B ${String(gzip).padStart(8)} B gzip (goal: at most 60 KB gzip, ${verdict})`);
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Milliseconds from navigation until the transcript shows the result of 1+1, which the
// link's fragment carries.
async function firstResult(browser, url) {
  const page = await browser.newPage();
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

const server = await serve();
const browser = await launch();
try {
  sizes(await firstVisit(browser, server.url));
  const first = [];
  const pasted = [];
  for (let i = 0; i < runs; ++i) {
    first.push(await firstResult(browser, server.url));
    pasted.push(await paste(browser, server.url));
  }
  const firstTime = median(first);
  const pasteTime = median(pasted);
  console.log(`first result after loading: ${firstTime.toFixed(0)} ms (goal: at most 200 ms, ${firstTime <= 200 ? 'holds' : 'MISSED'})`);
  console.log(`paste of 10,000 lines:      ${pasteTime.toFixed(0)} ms (goal: under 2 s, ${pasteTime < 2000 ? 'holds' : 'MISSED'})`);
  await printScaleFigures(server.url);
} finally {
  await browser.close();
  await server.close();
}
