// The offline copy of one build: every file of it in a cache named after the build's content hash.
// A new build's worker fills its own cache, then takes over and drops the old one, so a page never
// mixes files of two builds. The two lines below are filled in by site.mjs.
const Build = '@BUILD@';
const Files = @FILES@;
const Cache = 'woodline-' + Build;

self.addEventListener('install', (e) => {
  // 'reload': the files as the server has them now, not as the browser's HTTP cache kept them.
  e.waitUntil(caches.open(Cache)
    .then((c) => c.addAll(Files.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('woodline-') && k !== Cache).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The query string only picks the game's options: the page is the same file.
  e.respondWith(caches.open(Cache)
    .then((c) => c.match(req, { ignoreSearch: req.mode === 'navigate' }))
    .then((hit) => hit || fetch(req)));
});
