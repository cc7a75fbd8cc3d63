// What the browser tests and the figures share: a static server over the built page
// and Debian's chromium driven headless by playwright-core.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.in': 'text/plain; charset=utf-8',
};

// The built page: the folder given on the command line or in TARSK_WEB, else build-web/site
// of this source tree.
const sourceTree = fileURLToPath(new URL('../..', import.meta.url));
export const pageDir = resolve(process.argv[2] ?? process.env.TARSK_WEB
  ?? join(sourceTree, 'build-web/site'));
// The engine and its loader as emcc writes them, beside cli.mjs: web/ of the same build.
export const engineDir = resolve(process.env.TARSK_ENGINE ?? join(pageDir, '..', 'web'));

// Serves dir (the built page unless told) on port (a free one unless told) of 127.0.0.1;
// resolves with {url, port, close}. With gzip, files go gzip-compressed to a browser that
// takes it, as most servers send them; served(path, bytes sent) is told of each file.
export function serve(dir = pageDir, port = 0, { gzip = false, served = () => {} } = {}) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'content-type': types[extname(file)] ?? 'application/octet-stream' };
    if (gzip && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      const body = gzipSync(readFileSync(file), { level: 9 });
      served(path, body.length);
      response.writeHead(200, { ...headers, 'content-encoding': 'gzip', 'content-length': body.length }).end(body);
      return;
    }
    served(path, statSync(file).size);
    response.writeHead(200, headers);
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => {
    server.listen(port, '127.0.0.1', () => done({
      url: `http://127.0.0.1:${server.address().port}/`,
      port: server.address().port,
      close: () => new Promise((closed) => {
        server.close(closed);
        server.closeAllConnections();
      }),
    }));
  });
}

// Debian's chromium, headless; no browser is downloaded.
export function launch() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  return chromium.launch({ executablePath, args: ['--no-sandbox'] });
}

// Opens the page and waits until the engine has written its banner (and replayed the
// lines of a shared link or a saved session); watch(page) is called before the page
// loads. In a browser the page gets a context of its own, with its own storage; in a
// context it shares the context's storage with the other pages there, as tabs do.
export async function openPage(browserOrContext, url, options = {}, watch = () => {}) {
  const page = await (browserOrContext.newContext
    ? browserOrContext.newPage(options) : browserOrContext.newPage());
  watch(page);
  await page.goto(url);
  await ready(page);
  return page;
}

// Waits until the page has started its session and evaluated what that session replays.
export async function ready(page) {
  await page.waitForSelector('body[data-ready="true"]');
  await idle(page);
}

// Pastes text into the statement line as the clipboard would.
export function paste(page, text) {
  return page.locator('#line').evaluate((input, pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

// Writes count sessions of one line each straight into the store, older than any other.
export const seedSessions = (page, count) => page.evaluate((number) => new Promise((resolve, reject) => {
  const request = indexedDB.open('tarsk', 1);
  request.onsuccess = () => {
    const transaction = request.result.transaction(['sessions', 'lines'], 'readwrite');
    for (let i = 0; i < number; ++i) {
      const id = `seeded-${i}`;
      transaction.objectStore('sessions').put({ id, created: i + 1, updated: i + 1, first: `old${i}=${i}`, count: 1 });
      transaction.objectStore('lines').put({ id, chunk: 0, lines: [`old${i}=${i}`] });
    }
    transaction.oncomplete = () => { request.result.close(); resolve(); };
    transaction.onerror = () => reject(transaction.error);
  };
  request.onerror = () => reject(request.error);
}), count);

// Waits until no run is under way.
export function idle(page) {
  return page.waitForFunction(() => !document.body.classList.contains('busy'));
}

// What the page shows before any line.
export const banner = 'Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n' +
  'print statement !, or just expression e.g. 3*(5+x)\n\n';

// open(options, fragment, context): a page of url in a context of its own, or in context
// (another tab of the same browser profile), that puts every console error and page
// error into problems and every request after loading into lateRequests.
export function opener(browser, url, problems, lateRequests) {
  return (options = {}, fragment = '', context = browser) => openWatched(context, url + fragment,
    { acceptDownloads: true, ...options }, problems, lateRequests);
}

async function openWatched(context, url, options, problems, lateRequests) {
  let loaded = false;
  const page = await openPage(context, url, options, (watched) => {
    watched.on('console', (message) => {
      if (message.type() === 'error')
        problems.push(message.text());
    });
    watched.on('pageerror', (error) => problems.push(error.message));
    watched.on('request', (request) => {
      if (loaded)
        lateRequests.push(request.url());
    });
  });
  loaded = true;
  return page;
}

export async function type(page, line) {
  await page.locator('#line').fill(line);
  await page.locator('#line').press('Enter');
  await idle(page);
}

// The transcript as drawn: all of it while it is short.
export const transcript = (page) => page.locator('#transcript').textContent();

// The bytes of one of the page's downloads.
export async function downloaded(page, button) {
  const download = page.waitForEvent('download');
  await page.locator(button).click();
  return readFileSync(await (await download).path());
}

// The whole session as seen, however long: the download of it.
export const sessionText = async (page) => (await downloaded(page, '#download-session')).toString('utf8');

// The relations of the selected variable come from the engine: wait until they show name.
export async function relationsOf(page, name) {
  await page.waitForFunction((shown) =>
    document.querySelector('#relations .selected-name')?.textContent === shown, name);
}

// Share link: the link it shows once it has packed the lines.
export async function shareLink(page) {
  await page.locator('#share-link').evaluate((field) => { field.value = ''; });
  await page.locator('#share').click();
  await page.waitForFunction(() => document.getElementById('share-link').value !== '');
  const link = await page.locator('#share-link').inputValue();
  return link.slice(link.indexOf('#'));
}

// The row of name in the sheet, as a locator.
export const rowOf = (page, name) => page.locator('#sheet tbody tr', { has: page.locator('th', { hasText: new RegExp(`^${name}$`) }) });

// Elements and text nodes in the transcript and the sheet.
export function nodeCount(page) {
  return page.evaluate(() => ['transcript', 'sheet'].reduce((sum, id) => {
    const walker = document.createTreeWalker(document.getElementById(id));
    let count = 0;
    while (walker.nextNode())
      ++count;
    return sum + count;
  }, 0));
}

// For a test file: the server and the browser, started before its tests and closed
// after them, and open as opener makes it, once they are started.
export function withBrowser(problems, lateRequests) {
  const fixture = {};
  before(async () => {
    fixture.server = await serve();
    fixture.browser = await launch();
    fixture.open = opener(fixture.browser, fixture.server.url, problems, lateRequests);
  });
  after(async () => {
    await fixture.browser?.close();
    await fixture.server?.close();
  });
  return fixture;
}
