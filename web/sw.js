// The page's service worker: the page's own files kept in a cache named after the build,
// so that a reload without a network shows the page and runs the engine. A new build
// has a new name: on the next load its worker fills a new cache with the new files, takes
// over and deletes the old cache, so the files never mix two builds.
//
// A first visit has just fetched every file: the worker takes each from the browser's
// HTTP cache when it is there, so that nothing is fetched twice, and keeps a file only
// when its SHA-256 digest is the one this build gave it; another (a file of an older
// build still in the HTTP cache) is fetched again from the server, and a file that still
// differs fails the install, which the next load tries again.
const cacheName = 'tarsk-@TARSK_PAGE_VERSION@';
// [path, hex digest of its bytes]; './' is the page itself.
const files = [@TARSK_PAGE_FILES@];

async function hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The response for path whose body has the digest, from the HTTP cache or the server.
async function checked(path, digest) {
  for (const cache of ['force-cache', 'reload']) {
    const response = await fetch(new Request(path, { cache }));
    if (!response.ok)
      continue;
    const body = await response.arrayBuffer();
    if (await hex(body) === digest)
      return new Response(body, { headers: response.headers });
  }
  throw new Error(`${path} is not the file of this build`);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => Promise.all(files.map(async ([path, digest]) => cache.put(path, await checked(path, digest)))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('tarsk-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache (any page of the folder, with any query or fragment, is
// the page); anything else from the network.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin)
    return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => (request.mode === 'navigate' ? cache.match('./') : cache.match(request)))
    .then((cached) => cached ?? fetch(request)));
});
