'use strict';
// Karel's folder in the browser. The program reads and writes its files in memory
// (emscripten's MEMFS); each file is also kept on its own in IndexedDB, so that the folder
// outlives the page and every tab of the page shares it. A tab stores, renames and removes
// single files, never the folder as a whole. It takes in the other tabs' changes before Karel
// lists the folder or opens a file, and soon after another tab says it changed something; a
// file that Karel saves counts as saved once IndexedDB has it. Two tabs that save one name
// behave like two terminals: the last save holds the file.
//
// Every change of a file reaches the storage through one function, commit: a save of Karel's
// (before the save puts the bytes in memory), what Karel otherwise writes, renames or removes
// in memory (seen where the file system closes, renames and unlinks), and the tool bar's
// imports, renames and removals. Whatever keeps the files elsewhere too listens there
// (onCommit). page.js asks this folder for Karel's (KarelFolder.forKarel); the tool bar
// (file_tools.js) uses the rest.

const KarelFolder = (() => {
  // The database of emscripten's IDBFS, which earlier versions of the page used, so that a
  // folder stored by one of them opens as it was. One record per path:
  // { timestamp: Date, mode, contents: Uint8Array }, and an index on the timestamps.
  const DatabaseVersion = 21;
  const StoreName = 'FILE_DATA';
  const OpenTimeoutMs = 5000;
  // In localStorage: the lesson's files that the folder has been given, and the emergency
  // copies that tabs have just written (see paused).
  const LessonKey = 'karel.lesson';
  const ClaimsKey = 'karel.copies';
  const ClaimMs = 60000;
  // Work kept when the page went away: PROGRAM.KGB.save, world.KAR.save.2, GOAL.TAVOITE.save …
  const CopyName = /\.(kgb|kar|tavoite)\.save(\.\d+)?$/i;
  const StorageDenied = 'Selain ei anna Karelin tallentaa tiedostoja: ne katoavat, kun sivu ' +
                        'suljetaan. Vie työsi talteen Vie tiedosto -painikkeella.';
  const PrivateWindow = 'Yksityinen ikkuna: tiedostot katoavat, kun ikkuna suljetaan. Vie työsi ' +
                        'talteen Vie tiedosto -painikkeella.';

  const lesson = fetchLesson();
  let opened;
  const ready = new Promise((resolve) => { opened = resolve; });

  // All that this tab holds of the folder.
  const state = {
    FS: null,
    folder: '',
    db: null,          // null: the browser keeps nothing (denied, or closed for a newer page)
    channel: null,     // to the other tabs
    report: () => {},  // the tool bar's note
    listeners: [],     // told when the folder changed under Karel (other tabs, the tool bar)
    committed: [],     // told of every change the storage took
    // Each path's timestamp in the storage, as this tab last saw or wrote it.
    known: new Map(),
    // Local changes not yet sent, and when each path last changed here (a running count).
    dirty: new Set(),
    changedAt: new Map(),
    changes: 0,
    // Commits sent and not yet settled: how many for each path; the last one for each path;
    // all of them, and the tool bar's work that may still commit.
    inFlight: new Map(),
    latestCommit: new Map(),
    unsettled: new Set(),
    // Paths whose new content a save of Karel's committed before putting it in memory: the
    // watch leaves the save's own writes of them alone.
    savedByKarel: new Set(),
    // New copies that another tab had stored under the same name first: theirs stays.
    collided: new Set(),
    // Set while the tab puts the storage's files into memory itself: those are no changes.
    applying: false,
    flushQueued: false,
    emergency: false,
    // Once the storage has said it is full, Firefox refuses the next writes as if the database
    // were closing: those are the same full storage.
    full: false,
    failureShown: false,
    lastRefresh: Promise.resolve(),
    nextRefresh: null,
  };

  // ---- Names ----

  function pathOf(name) {
    return `${state.folder}/${name}`;
  }

  function nameOf(path) {
    return path.slice(state.folder.length + 1);
  }

  // A file of the folder itself that Karel lists. Hidden names are the program's scratch
  // files (a save's new file before it takes the old one's name): they stay in memory.
  function isFolderFile(path) {
    if (typeof path !== 'string' || !path.startsWith(`${state.folder}/`)) return false;
    const name = nameOf(path);
    return name !== '' && !name.includes('/') && !name.startsWith('.');
  }

  function absolute(path) {
    const parts = [];
    for (const part of (path.startsWith('/') ? path : `${state.FS.cwd()}/${path}`).split('/')) {
      if (part === '..') parts.pop();
      else if (part !== '' && part !== '.') parts.push(part);
    }
    return `/${parts.join('/')}`;
  }

  function exists(path) {
    return state.FS.analyzePath(path).exists;
  }

  function isFile(path) {
    try {
      return state.FS.isFile(state.FS.stat(path).mode);
    } catch (error) {
      return false;
    }
  }

  // The folder's files as Karel lists them, in no particular order.
  function names() {
    return state.FS.readdir(state.folder).filter((name) => isFolderFile(pathOf(name)) && isFile(pathOf(name)));
  }

  // Karel's order and matching of names: code page 437, case aside (file_system.cpp).
  function codes(name) {
    return [...name].map((c) => {
      const byte = Module._karel_cp437_of(c.codePointAt(0));
      return byte >= 0 ? byte : 0x100 + c.codePointAt(0);
    });
  }

  function folded(bytes) {
    return bytes.map((byte) => (byte < 0x100 ? Module._karel_fold_case(byte) : byte));
  }

  function compareCodes(a, b) {
    for (let i = 0; i < Math.min(a.length, b.length); i++) if (a[i] !== b[i]) return a[i] - b[i];
    return a.length - b.length;
  }

  function listingOrder(a, b) {
    const codesA = codes(a);
    const codesB = codes(b);
    return compareCodes(folded(codesA), folded(codesB)) || compareCodes(codesA, codesB);
  }

  function sameName(a, b) {
    return compareCodes(folded(codes(a)), folded(codes(b))) === 0;
  }

  // The folder's file of this name, case aside (the exact name first), or null.
  function find(name) {
    const all = names();
    return all.includes(name) ? name : all.find((other) => sameName(other, name)) ?? null;
  }

  function isDirectory(name) {
    const found = state.FS.analyzePath(pathOf(name));
    return found.exists && state.FS.isDir(found.object.mode);
  }

  // ---- The storage ----

  function openDatabase(name) {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open(name, DatabaseVersion);
      } catch (error) {
        resolve(null);
        return;
      }
      // A browser that never answers (storage switched off) must not keep Karel from starting.
      const timer = setTimeout(() => resolve(null), OpenTimeoutMs);
      request.onupgradeneeded = () => {
        const database = request.result;
        const store = database.objectStoreNames.contains(StoreName)
          ? request.transaction.objectStore(StoreName)
          : database.createObjectStore(StoreName);
        if (!store.indexNames.contains('timestamp')) {
          store.createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      request.onsuccess = () => {
        clearTimeout(timer);
        const database = request.result;
        // A later version of the page wants the database: this tab lets it go.
        database.onversionchange = () => {
          database.close();
          if (state.db !== database) return;
          state.db = null;
          state.report('Karelin uudempi versio on avattu toisessa välilehdessä: tämä välilehti ei enää ' +
                 'tallenna tiedostoja. Lataa sivu uudelleen.');
        };
        resolve(database);
      };
      request.onerror = (event) => {
        event.preventDefault();
        clearTimeout(timer);
        resolve(null);
      };
    });
  }

  function timeOf(entry) {
    return entry?.timestamp instanceof Date ? entry.timestamp.getTime() : NaN;
  }

  function isStoredFile(entry) {
    return entry !== undefined && ArrayBuffer.isView(entry.contents) && !Number.isNaN(timeOf(entry));
  }

  // Runs fn with the folder's watch off: what it changes in memory is the storage's already.
  function quietly(fn) {
    const was = state.applying;
    state.applying = true;
    try {
      return fn();
    } finally {
      state.applying = was;
    }
  }

  // A file as the storage has it, put in place in one step: a reader that has the old one
  // open goes on reading that. A directory of the same name stays.
  function putInMemory(path, entry) {
    if (exists(path) && !isFile(path)) return false;
    const scratch = `${state.folder}/.karel-storage`;
    const time = timeOf(entry);
    quietly(() => {
      state.FS.writeFile(scratch, new Uint8Array(entry.contents.buffer, entry.contents.byteOffset,
                                           entry.contents.byteLength));
      state.FS.utime(scratch, time, time);
      state.FS.rename(scratch, path);
    });
    state.known.set(path, time);
    return true;
  }

  function removeFromMemory(path) {
    quietly(() => {
      if (isFile(path)) state.FS.unlink(path);
    });
    state.known.delete(path);
  }

  // What every tab's storage request comes to: true or the error.
  function transactionDone(transaction) {
    return new Promise((resolve) => {
      transaction.oncomplete = () => resolve(null);
      transaction.onabort = () => resolve(transaction.error ?? new DOMException('', 'AbortError'));
    });
  }

  // A transaction on the store, or null when the storage is gone (closed for a newer page).
  function begin(mode) {
    try {
      return state.db === null ? null : state.db.transaction([StoreName], mode);
    } catch (error) {
      return null;
    }
  }

  function loadAll() {
    const transaction = begin('readonly');
    if (transaction === null) return Promise.resolve();
    const store = transaction.objectStore(StoreName);
    const keys = store.getAllKeys();
    const values = store.getAll();
    return transactionDone(transaction).then((error) => {
      if (error !== null) return;
      keys.result.forEach((path, i) => {
        if (isFolderFile(path) && isStoredFile(values.result[i])) putInMemory(path, values.result[i]);
      });
    });
  }

  function tellOtherTabs() {
    try {
      state.channel?.postMessage('changed');
    } catch (error) {
      // A closed channel: the others look again before their next listing anyway.
    }
  }

  // A private window keeps the storage only while it is open. Some browsers then run no
  // service workers for the page, where a page of the same origin otherwise has them.
  function privateWindow() {
    try {
      return window.isSecureContext && !('serviceWorker' in navigator && navigator.serviceWorker);
    } catch (error) {
      return false;
    }
  }

  function problemOf(error) {
    if (error?.name === 'QuotaExceededError') state.full = true;
    if (error?.name === 'QuotaExceededError' || (state.full && error?.name === 'InvalidStateError')) {
      return 'selaimen tallennustila on täynnä';
    }
    if (state.FS !== null && error instanceof state.FS.ErrnoError) {
      return `kansioon ei voitu kirjoittaa (virhe ${error.errno})`;
    }
    return `selain ei tallentanut sitä (${error?.name ?? 'tuntematon virhe'})`;
  }

  // A failure is told until a later write goes through.
  function reportFailure(text) {
    state.failureShown = true;
    state.report(text);
  }

  function succeeded() {
    state.full = false;
    if (!state.failureShown) return;
    state.failureShown = false;
    state.report('');
  }

  // ---- Every change: commit ----

  // A newer version always has a later time in the storage, or other tabs would take it for
  // the one they have already.
  function storedTime(path, time) {
    return Math.max(time, (state.known.get(path) ?? 0) + 1);
  }

  function entryOf(path, contents, time = Date.now(), mode = 0o100666) {
    return { timestamp: new Date(storedTime(path, time)), mode, contents };
  }

  // Removes the stored file if it is still the one this tab knew: another tab's newer file of
  // that name stays. A page that is going away has no time to look first; the names it removes
  // then are its own emergency copies.
  function removeStored(store, path, time, emergency) {
    if (emergency) {
      if (!state.collided.delete(path)) store.delete(path);
      return;
    }
    const look = store.get(path);
    look.onsuccess = () => {
      if (timeOf(look.result) === time) store.delete(path);
    };
  }

  // The one way a change of the folder reaches the storage, whoever made it: changes are
  // [path, entry] for a file's new content and [path, null] for its removal, in one
  // transaction. A page going away (emergency) makes its requests at once and never puts a
  // new copy over another tab's copy of the same name. Resolves to null, or to the error of a
  // refusal (a path refused alone leaves the others stored); the known times go back for what
  // was refused, and the tool bar hears why.
  function commit(changes, emergency = false) {
    if (state.db === null || changes.length === 0) return Promise.resolve(null);
    const before = new Map(changes.map(([path]) => [path, state.known.get(path)]));
    const transaction = begin('readwrite');
    if (transaction === null) {
      return Promise.resolve(settle(changes, before, new DOMException('', 'InvalidStateError')));
    }
    const store = transaction.objectStore(StoreName);
    const refused = new Map();
    for (const [path, entry] of changes) {
      try {
        if (entry !== null && emergency && before.get(path) === undefined) {
          const request = store.add(entry, path);
          request.onerror = (event) => {
            event.preventDefault();
            state.collided.add(path);
            state.known.delete(path);
          };
        } else if (entry !== null) {
          store.put(entry, path);
        } else if (before.get(path) !== undefined) {
          removeStored(store, path, before.get(path), emergency);
        }
        if (entry !== null) state.known.set(path, timeOf(entry));
        else state.known.delete(path);
      } catch (error) {
        refused.set(path, error);
      }
    }
    // A page being closed may not live to see a transaction's later steps.
    if (emergency && transaction.commit) transaction.commit();
    for (const [path] of changes) state.inFlight.set(path, (state.inFlight.get(path) ?? 0) + 1);
    const done = transactionDone(transaction).then((error) => settle(changes, before, error, refused, done));
    state.unsettled.add(done);
    for (const [path] of changes) state.latestCommit.set(path, done);
    return done;
  }

  // The outcome of a commit: null when it and every path in it went through.
  function settle(changes, before, error, refused = new Map(), done = undefined) {
    state.unsettled.delete(done);
    const paths = changes.map(([path]) => path);
    if (done !== undefined) {
      for (const path of paths) {
        const left = (state.inFlight.get(path) ?? 1) - 1;
        if (left > 0) state.inFlight.set(path, left);
        else state.inFlight.delete(path);
      }
    }
    const failed = paths.filter((path) => error !== null || refused.has(path));
    if (failed.length < paths.length) {
      tellOtherTabs();
      const taken = changes.filter(([path]) => !failed.includes(path));
      state.committed.forEach((listener) => listener(taken));
    }
    if (failed.length === 0) {
      succeeded();
      return null;
    }
    for (const path of failed) {
      if (done !== undefined && state.latestCommit.get(path) !== done) continue;  // a later one counts
      if (before.get(path) === undefined) state.known.delete(path);
      else state.known.set(path, before.get(path));
    }
    const why = error ?? refused.get(failed[0]);
    reportFailure(`Selain ei tallentanut: ${failed.map(nameOf).join(', ')}: ${problemOf(why)}.`);
    return why;
  }

  // ---- What Karel writes in memory ----

  function touched(path) {
    if (state.applying || !isFolderFile(path)) return;
    state.dirty.add(path);
    state.changedAt.set(path, ++state.changes);
    if (state.flushQueued) return;
    state.flushQueued = true;
    // After the program's current stretch, which may still be renaming the file it wrote.
    Promise.resolve().then(() => {
      state.flushQueued = false;
      flush();
    });
  }

  // Every file closed after writing, renamed or removed in the folder is a change.
  function watch() {
    const FS = state.FS;
    const { close, rename, unlink } = FS;
    FS.close = function (stream) {
      const path = stream.path;
      const result = close.apply(this, arguments);
      if ((stream.flags & 3) !== 0 && typeof path === 'string') touched(absolute(path));
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      touched(absolute(from));
      touched(absolute(to));
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      touched(absolute(path));
      return result;
    };
  }

  // The changes in memory since the last flush, committed; a path a save of Karel's committed
  // already is left out. Resolves as commit does.
  function flush() {
    if (state.dirty.size === 0) return Promise.resolve(null);
    const paths = [...state.dirty];
    const saved = state.savedByKarel;
    state.dirty.clear();
    state.savedByKarel = new Set();
    const changes = [];
    for (const path of paths) {
      if (saved.has(path)) continue;
      if (isFile(path)) {
        const stat = state.FS.stat(path);
        changes.push([path, entryOf(path, state.FS.readFile(path), stat.mtime.getTime(), stat.mode)]);
      } else {
        changes.push([path, null]);
      }
    }
    return commit(changes, state.emergency);
  }

  // Before Karel's save puts bytes at path: null once the storage has them, or 'full' or
  // 'failed', and then the save leaves the file as it was, as a save to a full disk does.
  async function storeFile(path, bytes) {
    path = absolute(path);
    if (state.db === null || !isFolderFile(path)) return null;
    flush();  // what changed before goes first
    if (await commit([[path, entryOf(path, bytes)]]) !== null) return state.full ? 'full' : 'failed';
    state.savedByKarel.add(path);
    return null;
  }

  // ---- The other tabs' changes ----

  function untouchedSince(path, since) {
    return !state.dirty.has(path) && !state.inFlight.has(path) && !((state.changedAt.get(path) ?? 0) > since) &&
           !state.collided.has(path);
  }

  // The storage's files as they are now: new and newer ones into memory, and those removed
  // there out of it. A file this tab changed meanwhile is left as it is here.
  function refreshOnce() {
    if (state.db === null) return Promise.resolve();
    flush();  // this tab's own changes go first; the read below comes after them
    const since = state.changes;
    const transaction = begin('readonly');
    if (transaction === null) return Promise.resolve();
    const store = transaction.objectStore(StoreName);
    const stored = new Map();
    const fetched = new Map();
    const cursor = store.index('timestamp').openKeyCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (at !== null) {
        if (isFolderFile(at.primaryKey) && at.key instanceof Date) {
          stored.set(at.primaryKey, at.key.getTime());
        }
        at.continue();
        return;
      }
      for (const [path, time] of stored) {
        if (state.known.get(path) === time || !untouchedSince(path, since)) continue;
        const request = store.get(path);
        request.onsuccess = () => {
          if (isStoredFile(request.result)) fetched.set(path, request.result);
        };
      }
    };
    return transactionDone(transaction).then((error) => {
      if (error !== null) return;
      let changed = false;
      for (const [path, entry] of fetched) {
        if (untouchedSince(path, since)) changed = putInMemory(path, entry) || changed;
      }
      for (const name of names()) {
        const path = pathOf(name);
        if (!stored.has(path) && state.known.has(path) && untouchedSince(path, since)) {
          removeFromMemory(path);
          changed = true;
        }
      }
      if (changed) state.listeners.forEach((listener) => listener());
    });
  }

  // Each call is answered by a look that starts after it; calls that wait together share one.
  function refresh() {
    if (state.nextRefresh === null) {
      state.nextRefresh = state.lastRefresh.then(() => {
        state.nextRefresh = null;
        return refreshOnce().catch(() => {});
      });
      state.lastRefresh = state.nextRefresh;
    }
    return state.nextRefresh;
  }

  // ---- The emergency copies ----

  function readJson(key) {
    try {
      return JSON.parse(localStorage.getItem(key));
    } catch (error) {
      return null;
    }
  }

  function writeJson(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
    } catch (error) {
      // Without localStorage the lesson is given to a new state.folder only, and copies are claimed
      // by their name in the storage alone.
    }
  }

  // The page is going away (or hidden) with unsaved work: write() makes Karel's emergency
  // copies, which go to the storage in requests made at once. Tabs closed together (a whole
  // window) would pick the same names, since none has heard of the others' copies yet; the
  // names that tabs have claimed in localStorage in the last minute are held taken meanwhile.
  function paused(write) {
    const now = Date.now();
    const claims = Object.entries(readJson(ClaimsKey) ?? {}).filter(([, until]) => until > now);
    const held = claims.map(([path]) => path).filter((path) => isFolderFile(path) && !exists(path));
    quietly(() => held.forEach((path) => state.FS.writeFile(path, new Uint8Array(0))));
    const before = new Set(names());
    try {
      write();
    } finally {
      quietly(() => held.forEach((path) => {
        if (isFile(path)) state.FS.unlink(path);
      }));
      const made = names().filter((name) => !before.has(name)).map(pathOf);
      writeJson(ClaimsKey, Object.fromEntries([...claims, ...made.map((path) => [path, now + ClaimMs])]));
      state.emergency = true;
      try {
        flush();
      } finally {
        state.emergency = false;
      }
    }
  }

  // ---- The lesson ----

  function fetchLesson() {
    return fetch('lesson.json')
      .then((response) => (response.ok ? response.json() : { files: [] }))
      .then((pack) => pack.files.map((file) => ({ name: file.name, bytes: KarelBytes.fromBase64(file.data) })))
      .catch(() => null);
  }

  // A new folder gets the lesson's worlds and programs; a folder that has them gets those
  // that a new version of the site added. A file of the pupil's is never replaced, and a
  // lesson file the pupil has removed does not come back.
  async function giveLesson() {
    const files = await lesson;
    const present = names();
    if (files === null) {
      if (present.length === 0) state.report('Tehtäviä ei saatu ladattua: kansio on tyhjä.');
      return;
    }
    const list = readJson(LessonKey);
    let given = new Set(Array.isArray(list) ? list : []);
    if (present.length === 0) given = new Set();
    else if (!Array.isArray(list)) given = new Set(files.map((file) => file.name));
    for (const file of files) {
      if (given.has(file.name)) continue;
      given.add(file.name);
      if (present.some((name) => sameName(name, file.name)) || isDirectory(file.name)) continue;
      state.FS.writeFile(pathOf(file.name), file.bytes);
    }
    writeJson(LessonKey, [...given]);
  }

  // ---- For Karel (page.js) ----

  async function loadFolder(path) {
    state.FS = Module.FS;
    state.folder = path;
    state.FS.mkdir(path);
    state.db = await openDatabase(path);
    if (state.db === null) state.report(StorageDenied);
    else if (privateWindow()) state.report(PrivateWindow);
    if (state.db !== null) await loadAll();
    watch();
    try {
      await giveLesson();
    } catch (error) {
      state.report(`Kaikkia tehtäviä ei saatu kansioon: ${problemOf(error)}.`);
    }
    // Nothing outside the folder would be kept: Karel may not write there.
    for (const dir of ['/', '/tmp', '/home', '/home/web_user']) {
      if (state.FS.analyzePath(dir).exists) state.FS.chmod(dir, 0o555);
    }
    try {
      state.channel = new BroadcastChannel(`karel ${path}`);
      state.channel.onmessage = () => refresh();
    } catch (error) {
      // None where the browser has no channel, or denies the page its storage (a school's
      // setting to block site data): the other tabs' changes are still seen before each
      // listing.
      state.channel = null;
    }
    opened();
  }

  // Resolves once everything written so far is in the storage, the tool bar's work included.
  function settledAll() {
    flush();
    return Promise.all([...state.unsettled]).then(() => {});
  }

  // ---- For the tool bar ----

  // One change made by the tool bar: the storage first, then the folder in memory, so that a
  // refusal leaves both as they were.
  async function change(changes, inMemory) {
    const error = await commit(changes);
    if (error !== null) throw error;
    inMemory();
    state.listeners.forEach((listener) => listener());
  }

  // Work of the tool bar's that may still change files: a save of everything waits for it.
  function track(work) {
    const settledWork = Promise.resolve(work).then(() => {}, () => {});
    state.unsettled.add(settledWork);
    settledWork.then(() => state.unsettled.delete(settledWork));
  }

  return {
    ready,
    // What page.js calls for Karel, and the test harness through it.
    forKarel: {
      load: loadFolder,
      save: settledAll,
      refresh,
      store: storeFile,
      paused,
      saved: () => Promise.resolve().then(settledAll),
    },
    // Whether the browser keeps the folder (it may deny the page its storage).
    kept: () => state.db !== null,
    // The lesson's files, [{ name, bytes }], or null when they could not be fetched.
    lessonFiles: () => lesson,
    names,
    listingOrder,
    sameName,
    find,
    isDirectory,
    refresh,
    problemOf,
    track,
    isCopy: (name) => CopyName.test(name),
    // The name a copy had as a program or a world: LOOP.KGB for LOOP.KGB.save.2.
    original: (name) => name.replace(/\.save(\.\d+)?$/i, ''),
    read: (name) => state.FS.readFile(pathOf(name)),
    modified: (name) => state.FS.stat(pathOf(name)).mtime,
    onChange: (listener) => state.listeners.push(listener),
    // Every change the storage took, from whichever side: listener(changes), each
    // [path, entry] or [path, null] for a removal.
    onCommit: (listener) => state.committed.push(listener),
    setReporter: (fn) => { state.report = fn; },
    // bytes as the file name; replacing is the folder's file that it replaces (the same name
    // or the same apart from case), or null.
    store(name, bytes, replacing) {
      const path = pathOf(name);
      const entry = entryOf(path, bytes);
      const changes = [[path, entry]];
      if (replacing !== null && replacing !== name) changes.push([pathOf(replacing), null]);
      return change(changes, () => {
        if (replacing !== null && replacing !== name) removeFromMemory(pathOf(replacing));
        putInMemory(path, entry);
      });
    },
    remove(name) {
      const path = pathOf(name);
      return change([[path, null]], () => removeFromMemory(path));
    },
    rename(from, to, replacing) {
      const path = pathOf(to);
      const entry = entryOf(path, state.FS.readFile(pathOf(from)));
      const changes = [[path, entry], [pathOf(from), null]];
      const other = replacing !== null && replacing !== to && replacing !== from;
      if (other) changes.push([pathOf(replacing), null]);
      return change(changes, () => {
        if (other) removeFromMemory(pathOf(replacing));
        removeFromMemory(pathOf(from));
        putInMemory(path, entry);
      });
    },
  };
})();
