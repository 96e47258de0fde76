// Linked into karel.js: the program's calls that may wait for the page's storage (web/storage.js).
mergeInto(LibraryManager.library, {
  // A file counts as saved once the storage has it (karel_folder_store below), so fsync has
  // nothing left to wait for. Waiting there would also be wrong: the emergency copies are
  // written while the program is paused, and a wait inside that pause would break the paused
  // program's stack.
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return 0;
  },

  // The program can wait unless it is waiting already: the page writes the emergency copies
  // from its own handlers while the program is paused, and the storage then takes them
  // after the handler (storage.js, paused). A wait resumed is always finished.
  $karelMayWait__deps: ['$Asyncify'],
  $karelMayWait: function () {
    return Asyncify.state === Asyncify.State.Rewinding || Asyncify.currData === null;
  },

  // Other tabs' changes, before a listing or a file is opened (platform/shared_folder.h).
  karel_folder_refresh__deps: ['$karelMayWait'],
  karel_folder_refresh: function () {
    if (!karelMayWait()) return;
    Asyncify.handleAsync(() => Promise.resolve()
      .then(() => Module.karel.refreshFolder())
      .catch(() => {}));
  },

  // Before a save puts size bytes at path: 0 once the storage has them; ENOSPC or EIO when it
  // refused them.
  karel_folder_store__deps: ['$karelMayWait'],
  karel_folder_store: function (path, bytes, size) {
    if (!karelMayWait()) return 0;
    return Asyncify.handleAsync(() => Promise.resolve()
      .then(() => Module.karel.storeFile(UTF8ToString(path), HEAPU8.slice(bytes, bytes + size)))
      .then((problem) => (problem === null ? 0
                          : problem === 'full' ? {{{ cDefine('ENOSPC') }}} : {{{ cDefine('EIO') }}}))
      .catch(() => {{{ cDefine('EIO') }}}));
  },
});
