// The page's service worker: the page's own files kept in a cache named after the build,
// so that a reload without a network shows the page and runs the engine. A new build
// has a new name: on the next load its worker fills a new cache with the new files, takes
// over and deletes the old cache, so the files never mix two builds.
const cacheName = 'tarsk-@TARSK_PAGE_VERSION@';
const files = [@TARSK_PAGE_FILES@];

self.addEventListener('install', (event) => {
  // Asked of the server, not of the browser's HTTP cache, which may still hold the
  // files of the build before.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('tarsk-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache (a link's query or fragment makes no difference);
// anything else from the network.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin)
    return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: request.mode === 'navigate' }))
    .then((cached) => cached ?? fetch(request)));
});
