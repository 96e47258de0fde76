'use strict';
// After one visit the page opens without the network and can be installed as an app: the
// service worker (sw.js) keeps the page's files and serves them. A new version of the site
// takes their place at the next visit; the page that is open goes on as it is and says so.
(() => {
  if (!('serviceWorker' in navigator) || typeof KarelFolder === 'undefined') return;
  const hadWorker = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadWorker) return;
    const note = document.getElementById('note');
    note.textContent = 'Karelista on uusi versio: se on käytössä, kun sivu ladataan uudelleen.';
    note.title = note.textContent;
  });
  // Once Karel has started, so that the worker's downloads never delay the first screen.
  KarelFolder.ready.then(() => navigator.serviceWorker.register('sw.js')).catch(() => {
    // Without the worker the page still works while the network does.
  });
})();
