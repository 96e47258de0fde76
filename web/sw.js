'use strict';
// Karel's page without the network: this worker keeps the page's files in a cache of this
// version of the site and serves them from it. Every build writes the version and the files
// below, the version computed from the files' content; a new build is thus a new worker,
// which the browser installs at the next visit: it fetches the new files, takes over at once
// and removes the caches of earlier versions of the same site (its scope). Other sites of the
// same server keep theirs.
const Version = '@VERSION@';
const Files = ['@FILES@'];
const Prefix = `karel ${self.registration.scope} `;
const Cache = Prefix + Version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(Cache);
    // Past the browser's own HTTP cache, whose older copies would mix two versions.
    await cache.addAll(Files.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(Prefix) && name !== Cache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  event.respondWith((async () => {
    const cache = await caches.open(Cache);
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return kept ?? fetch(request);
  })());
});
