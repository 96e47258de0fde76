'use strict';
// Karel's page without the network: this worker keeps the files of one build of the site in a
// cache of their own and serves them from it. The build writes the version and every file
// with the SHA-256 of its content below. Every file but the pages, this worker and the
// manifest is named by its content, so a page finds exactly its own build's files wherever it
// comes from.
//
// A new build is a new worker, which the browser looks for at each start of the page
// (offline.js). It takes in the new files only when every one of them is the one its build
// made (a site still being uploaded file by file is not), and otherwise stays out, so that
// the worker before it goes on with its own files; then it takes over at once and removes the
// caches of earlier versions of the same site (its scope). Other sites of the same server keep
// theirs.
//
// A page is asked for from the network first, for a moment, so that a page changed on the
// server is seen even when this worker is not; without an answer it comes from the cache.
const Version = '@VERSION@';
const Files = {'@FILES@': ''};
const Prefix = `karel ${self.registration.scope} `;
const Cache = Prefix + Version;
const NetworkMs = 2500;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The file from the server, past the browser's own HTTP cache; an error unless it is the one
// of this build.
async function fetchChecked(file) {
  const response = await fetch(new Request(file, { cache: 'reload' }));
  if (!response.ok || response.redirected) throw new Error(`${file}: ${response.status}`);
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== Files[file]) throw new Error(`${file}: of another build of the site`);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.keys(Files).map(fetchChecked));
    const cache = await caches.open(Cache);
    await Promise.all(Object.keys(Files).map((file, i) => cache.put(file, responses[i])));
    await self.skipWaiting();
  })().catch(async (error) => {
    await caches.delete(Cache);
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(Prefix) && name !== Cache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The network's answer within NetworkMs, or null.
function fromNetwork(request) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), NetworkMs);
    fetch(request, { cache: 'no-cache' }).then((response) => {
      clearTimeout(timer);
      resolve(response.ok ? response : null);
    }, () => {
      clearTimeout(timer);
      resolve(null);
    });
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // The class server's API is no file of the site: its answers are never kept, and a failed
  // request is the page's to handle (a worker's rejected answer is reported as an error).
  if (request.url.startsWith(new URL('api/', self.registration.scope).href)) return;
  event.respondWith((async () => {
    const cache = await caches.open(Cache);
    if (request.mode === 'navigate') {
      const fresh = await fromNetwork(request.url.split(/[?#]/)[0]);
      if (fresh !== null && !fresh.redirected) return fresh;
    }
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return kept ?? fetch(request);
  })());
});
