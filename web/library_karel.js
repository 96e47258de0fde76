// Linked into karel.js. The page writes Karel's folder to IndexedDB whenever a file in it is
// closed after writing or renamed (page.js), so fsync has nothing left to wait for. Waiting
// there would also be wrong: the emergency copies are written while the program is paused,
// and a wait inside that pause would break the paused program's stack.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return 0;
  },
});
