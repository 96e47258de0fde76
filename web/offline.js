'use strict';
// After one visit the page opens without the network and can be installed as an app: the
// service worker (sw.js) keeps the page's files and serves them. At each start the page asks
// the server for a new version of the site, which takes their place once all of its files
// have come; the page that is open goes on as it is and says so.
(() => {
  let workers = null;
  try {
    workers = navigator.serviceWorker ?? null;  // refused where the site's storage is denied
  } catch (error) {
    workers = null;
  }
  if (workers === null || typeof KarelFolder === 'undefined') return;
  const hadWorker = workers.controller !== null;
  workers.addEventListener('controllerchange', () => {
    if (!hadWorker) return;
    const note = document.getElementById('note');
    note.textContent = 'Karelista on uusi versio: se on käytössä, kun sivu ladataan uudelleen.';
    note.title = note.textContent;
  });

  // The site's address without its final slash is outside the worker's reach: the server's
  // redirect from it to the site is asked for once, so that the browser keeps it and finds
  // the site by that address offline too.
  function keepRedirect() {
    const site = new URL('./', window.location.href);
    if (site.pathname === '/') return;
    const bare = site.href.slice(0, -1);
    fetch(bare, { redirect: 'manual', credentials: 'same-origin' }).catch(() => {});
  }

  // Once Karel has started, so that the worker's downloads never delay the first screen.
  // A browser that keeps none of the site's data keeps no worker either: it is not asked.
  KarelFolder.ready
    .then(() => (KarelFolder.kept() ? workers.register('sw.js', { updateViaCache: 'none' }) : Promise.reject()))
    .then((registration) => {
      keepRedirect();
      // The browser looks for a new worker only now and then by itself.
      return hadWorker ? registration.update() : null;
    })
    .catch(() => {
      // Without the worker the page still works while the network does.
    });
})();
