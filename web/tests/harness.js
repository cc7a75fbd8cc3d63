// What the browser tests and the figures share: a static server over the built page
// and Debian's chromium driven headless by playwright-core.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.in': 'text/plain; charset=utf-8',
};

// The built page: the folder given on the command line or in TARSK_WEB, else build-web/web
// of this source tree.
const sourceTree = fileURLToPath(new URL('../..', import.meta.url));
export const pageDir = resolve(process.argv[2] ?? process.env.TARSK_WEB
  ?? join(sourceTree, 'build-web/web'));

// Serves dir (the built page unless told) on port (a free one unless told) of 127.0.0.1;
// resolves with {url, port, close}.
export function serve(dir = pageDir, port = 0) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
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

// Waits until no run is under way.
export function idle(page) {
  return page.waitForFunction(() => !document.body.classList.contains('busy'));
}
