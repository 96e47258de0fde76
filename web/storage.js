'use strict';
// Karel's folder in the browser. The program reads and writes its files in memory
// (emscripten's MEMFS); each file is also kept on its own in IndexedDB, so that the folder
// outlives the page and every tab of the page shares it. A tab stores, renames and removes
// single files, never the folder as a whole. It takes in the other tabs' changes before Karel
// lists the folder or opens a file, and soon after another tab says it changed something; a
// file that Karel saves counts as saved once IndexedDB has it. Two tabs that save one name
// behave like two terminals: the last save holds the file.
//
// It takes the place of page.js's folder in memory (Module.karel) and offers the tool bar
// (file_tools.js) the folder as KarelFolder.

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
  let FS = null;
  let folder = '';
  let db = null;
  let channel = null;
  let report = () => {};
  const listeners = [];
  let opened;
  const ready = new Promise((resolve) => { opened = resolve; });

  // What this tab knows of the storage: each path's timestamp there, as last seen or written.
  const known = new Map();
  // Local changes not yet sent, and when each path last changed here (a running count).
  const dirty = new Set();
  const changedAt = new Map();
  let changes = 0;
  // Writes sent and not yet settled: how many for each path; for each path the last one's
  // outcome and transaction; all of them.
  const inFlight = new Map();
  const lastWrite = new Map();
  const latestWrite = new Map();
  const unsettled = new Set();
  // The content of Karel's saves, stored before the save put it in memory.
  const savedBytes = new Map();
  // New copies that another tab had stored under the same name first: theirs stays.
  const collided = new Set();
  // Set while the tab puts the storage's files into memory itself: those are no changes.
  let applying = false;
  let flushQueued = false;
  let emergency = false;

  // ---- Names ----

  function pathOf(name) {
    return `${folder}/${name}`;
  }

  function nameOf(path) {
    return path.slice(folder.length + 1);
  }

  // A file of the folder itself that Karel lists. Hidden names are the program's scratch
  // files (a save's new file before it takes the old one's name): they stay in memory.
  function isFolderFile(path) {
    if (typeof path !== 'string' || !path.startsWith(`${folder}/`)) return false;
    const name = nameOf(path);
    return name !== '' && !name.includes('/') && !name.startsWith('.');
  }

  function absolute(path) {
    const parts = [];
    for (const part of (path.startsWith('/') ? path : `${FS.cwd()}/${path}`).split('/')) {
      if (part === '..') parts.pop();
      else if (part !== '' && part !== '.') parts.push(part);
    }
    return `/${parts.join('/')}`;
  }

  function exists(path) {
    return FS.analyzePath(path).exists;
  }

  function isFile(path) {
    try {
      return FS.isFile(FS.stat(path).mode);
    } catch (error) {
      return false;
    }
  }

  // The folder's files as Karel lists them, in no particular order.
  function names() {
    return FS.readdir(folder).filter((name) => isFolderFile(pathOf(name)) && isFile(pathOf(name)));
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
    const found = FS.analyzePath(pathOf(name));
    return found.exists && FS.isDir(found.object.mode);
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
          if (db !== database) return;
          db = null;
          report('Karelin uudempi versio on avattu toisessa välilehdessä: tämä välilehti ei enää ' +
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
    const was = applying;
    applying = true;
    try {
      return fn();
    } finally {
      applying = was;
    }
  }

  // A file as the storage has it, put in place in one step: a reader that has the old one
  // open goes on reading that. A directory of the same name stays.
  function putInMemory(path, entry) {
    if (exists(path) && !isFile(path)) return false;
    const scratch = `${folder}/.karel-storage`;
    const time = timeOf(entry);
    quietly(() => {
      FS.writeFile(scratch, new Uint8Array(entry.contents.buffer, entry.contents.byteOffset,
                                           entry.contents.byteLength));
      FS.utime(scratch, time, time);
      FS.rename(scratch, path);
    });
    known.set(path, time);
    return true;
  }

  function removeFromMemory(path) {
    quietly(() => {
      if (isFile(path)) FS.unlink(path);
    });
    known.delete(path);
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
      return db === null ? null : db.transaction([StoreName], mode);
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
      channel?.postMessage('changed');
    } catch (error) {
      // A closed channel: the others look again before their next listing anyway.
    }
  }

  // A private window keeps the storage only while it is open. Firefox then has no service
  // workers for the page, where a page of the same origin otherwise has them.
  function privateWindow() {
    try {
      return window.isSecureContext && !('serviceWorker' in navigator && navigator.serviceWorker);
    } catch (error) {
      return false;
    }
  }

  // Once the storage has said it is full, Firefox refuses the next writes as if the database
  // were closing: those are the same full storage.
  let full = false;
  let failureShown = false;

  function problemOf(error) {
    if (error?.name === 'QuotaExceededError') full = true;
    if (error?.name === 'QuotaExceededError' || (full && error?.name === 'InvalidStateError')) {
      return 'selaimen tallennustila on täynnä';
    }
    if (FS !== null && error instanceof FS.ErrnoError) return `kansioon ei voitu kirjoittaa (virhe ${error.errno})`;
    return `selain ei tallentanut sitä (${error?.name ?? 'tuntematon virhe'})`;
  }

  // A failure is told until a later write goes through.
  function reportFailure(text) {
    failureShown = true;
    report(text);
  }

  function succeeded() {
    full = false;
    if (!failureShown) return;
    failureShown = false;
    report('');
  }

  // ---- Local changes to the storage ----

  function touched(path) {
    if (applying || !isFolderFile(path)) return;
    dirty.add(path);
    changedAt.set(path, ++changes);
    if (flushQueued) return;
    flushQueued = true;
    // After the program's current stretch, which may still be renaming the file it wrote.
    Promise.resolve().then(() => {
      flushQueued = false;
      flush();
    });
  }

  // Every file closed after writing, renamed or removed in the folder goes to the storage.
  function watch() {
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

  // A newer version always has a later time in the storage, or other tabs would take it for
  // the one they have already.
  function storedTime(path, time) {
    return Math.max(time, (known.get(path) ?? 0) + 1);
  }

  function localEntry(path) {
    const stat = FS.stat(path);
    return { timestamp: new Date(storedTime(path, stat.mtime.getTime())), mode: stat.mode,
             contents: FS.readFile(path) };
  }

  function newEntry(path, contents) {
    return { timestamp: new Date(storedTime(path, Date.now())), mode: 0o100666, contents };
  }

  function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  // Removes the stored file if it is still the one this tab knew: another tab's newer file of
  // that name stays. A page that is going away has no time to look first; the names it removes
  // then are its own emergency copies.
  function removeStored(store, path, time) {
    if (emergency) {
      if (!collided.delete(path)) store.delete(path);
      return;
    }
    const look = store.get(path);
    look.onsuccess = () => {
      if (timeOf(look.result) === time) store.delete(path);
    };
  }

  // The local changes to the storage, in one transaction; resolves to null or its error.
  function flush() {
    if (dirty.size === 0) return Promise.resolve(null);
    const paths = [...dirty];
    dirty.clear();
    if (db === null) return Promise.resolve(null);
    const before = new Map(paths.map((path) => [path, known.get(path)]));
    const transaction = begin('readwrite');
    if (transaction === null) {
      const refused = Promise.resolve(settled(paths, before, new DOMException('', 'InvalidStateError')));
      for (const path of paths) lastWrite.set(path, refused);
      return refused;
    }
    const store = transaction.objectStore(StoreName);
    const refusedPaths = new Map();
    for (const path of paths) {
      try {
        // What a save of Karel's put here, which the storage took before the save went on.
        const saved = savedBytes.get(path);
        savedBytes.delete(path);
        if (saved !== undefined && (!isFile(path) || sameBytes(FS.readFile(path), saved))) continue;
        if (isFile(path)) {
          const entry = localEntry(path);
          if (emergency && before.get(path) === undefined) {
            // A new copy never takes the place of another tab's copy of the same name.
            const request = store.add(entry, path);
            request.onerror = (event) => {
              event.preventDefault();
              collided.add(path);
              known.delete(path);
            };
          } else {
            store.put(entry, path);
          }
          known.set(path, timeOf(entry));
        } else if (before.get(path) !== undefined) {
          removeStored(store, path, before.get(path));
          known.delete(path);
        }
      } catch (error) {
        // This path fails on its own; the transaction keeps the others.
        refusedPaths.set(path, error);
      }
    }
    // A page being closed may not live to see a transaction's later steps.
    if (emergency && transaction.commit) transaction.commit();
    for (const path of paths) inFlight.set(path, (inFlight.get(path) ?? 0) + 1);
    const done = transactionDone(transaction).then((error) => settled(paths, before, error, refusedPaths, done));
    unsettled.add(done);
    for (const path of paths) {
      latestWrite.set(path, done);
      lastWrite.set(path, done.then((error) => error ?? refusedPaths.get(path) ?? null));
    }
    return done;
  }

  // Resolves the transaction's outcome: null when it and every path in it went through.
  function settled(paths, before, error, refusedPaths = new Map(), done = undefined) {
    unsettled.delete(done);
    for (const path of paths) {
      const left = (inFlight.get(path) ?? 1) - 1;
      if (left > 0) inFlight.set(path, left);
      else inFlight.delete(path);
    }
    const failed = paths.filter((path) => error !== null || refusedPaths.has(path));
    if (failed.length < paths.length) tellOtherTabs();
    if (failed.length === 0) {
      succeeded();
      return null;
    }
    for (const path of failed) {
      if (done !== undefined && latestWrite.get(path) !== done) continue;  // a later write counts
      if (before.get(path) === undefined) known.delete(path);
      else known.set(path, before.get(path));
    }
    const why = error ?? refusedPaths.get(failed[0]);
    reportFailure(`Selain ei tallentanut: ${failed.map(nameOf).join(', ')}: ${problemOf(why)}.`);
    return error;
  }

  // Before Karel's save puts bytes at path: null once the storage has them, or 'full' or
  // 'failed', and then the save leaves the file as it was, as a save to a full disk does.
  async function storeFile(path, bytes) {
    path = absolute(path);
    if (db === null || !isFolderFile(path)) return null;
    flush();  // what changed before goes first
    const entry = newEntry(path, bytes);
    const transaction = begin('readwrite');
    let error = transaction === null ? new DOMException('', 'InvalidStateError') : null;
    if (error === null) {
      try {
        transaction.objectStore(StoreName).put(entry, path);
      } catch (refusal) {
        error = refusal;
        transaction.abort();
      }
    }
    inFlight.set(path, (inFlight.get(path) ?? 0) + 1);
    const done = error === null ? transactionDone(transaction) : Promise.resolve(error);
    unsettled.add(done);
    error = await done;
    unsettled.delete(done);
    if (inFlight.get(path) > 1) inFlight.set(path, inFlight.get(path) - 1);
    else inFlight.delete(path);
    if (error !== null) {
      const problem = problemOf(error);
      reportFailure(`Selain ei tallentanut: ${nameOf(path)}: ${problem}.`);
      return full ? 'full' : 'failed';
    }
    succeeded();
    known.set(path, timeOf(entry));
    savedBytes.set(path, bytes);
    tellOtherTabs();
    return null;
  }

  // ---- The other tabs' changes ----

  function untouchedSince(path, since) {
    return !dirty.has(path) && !inFlight.has(path) && !((changedAt.get(path) ?? 0) > since) &&
           !collided.has(path);
  }

  // The storage's files as they are now: new and newer ones into memory, and those removed
  // there out of it. A file this tab changed meanwhile is left as it is here.
  function refreshOnce() {
    if (db === null) return Promise.resolve();
    flush();  // this tab's own changes go first; the read below comes after them
    const since = changes;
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
        if (known.get(path) === time || !untouchedSince(path, since)) continue;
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
        if (!stored.has(path) && known.has(path) && untouchedSince(path, since)) {
          removeFromMemory(path);
          changed = true;
        }
      }
      if (changed) listeners.forEach((listener) => listener());
    });
  }

  // Each call is answered by a look that starts after it; calls that wait together share one.
  let lastRefresh = Promise.resolve();
  let nextRefresh = null;
  function refresh() {
    if (nextRefresh === null) {
      nextRefresh = lastRefresh.then(() => {
        nextRefresh = null;
        return refreshOnce().catch(() => {});
      });
      lastRefresh = nextRefresh;
    }
    return nextRefresh;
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
      // Without localStorage the lesson is given to a new folder only, and copies are claimed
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
    quietly(() => held.forEach((path) => FS.writeFile(path, new Uint8Array(0))));
    const before = new Set(names());
    try {
      write();
    } finally {
      quietly(() => held.forEach((path) => {
        if (isFile(path)) FS.unlink(path);
      }));
      const made = names().filter((name) => !before.has(name)).map(pathOf);
      writeJson(ClaimsKey, Object.fromEntries([...claims, ...made.map((path) => [path, now + ClaimMs])]));
      emergency = true;
      try {
        flush();
      } finally {
        emergency = false;
      }
    }
  }

  // ---- The lesson ----

  function fetchLesson() {
    return fetch('lesson.json')
      .then((response) => (response.ok ? response.json() : { files: [] }))
      .then((pack) => pack.files.map((file) => ({ name: file.name, bytes: fromBase64(file.data) })))
      .catch(() => null);
  }

  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // A new folder gets the lesson's worlds and programs; a folder that has them gets those
  // that a new version of the site added. A file of the pupil's is never replaced, and a
  // lesson file the pupil has removed does not come back.
  async function giveLesson() {
    const files = await lesson;
    const present = names();
    if (files === null) {
      if (present.length === 0) report('Tehtäviä ei saatu ladattua: kansio on tyhjä.');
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
      FS.writeFile(pathOf(file.name), file.bytes);
    }
    writeJson(LessonKey, [...given]);
  }

  // ---- For Karel (Module.karel) ----

  async function loadFolder(path) {
    FS = Module.FS;
    folder = path;
    FS.mkdir(path);
    db = await openDatabase(path);
    if (db === null) report(StorageDenied);
    else if (privateWindow()) report(PrivateWindow);
    if (db !== null) await loadAll();
    watch();
    try {
      await giveLesson();
    } catch (error) {
      report(`Kaikkia tehtäviä ei saatu kansioon: ${problemOf(error)}.`);
    }
    // Nothing outside the folder would be kept: Karel may not write there.
    for (const dir of ['/', '/tmp', '/home', '/home/web_user']) {
      if (FS.analyzePath(dir).exists) FS.chmod(dir, 0o555);
    }
    try {
      channel = new BroadcastChannel(`karel ${path}`);
      channel.onmessage = () => refresh();
    } catch (error) {
      // None where the browser has no channel, or denies the page its storage (a school's
      // setting to block site data): the other tabs' changes are still seen before each
      // listing.
      channel = null;
    }
    opened();
  }

  // Resolves once everything written so far is in the storage.
  function settledAll() {
    flush();
    return Promise.all([...unsettled]).then(() => {});
  }

  Object.assign(Module.karel, {
    loadFolder,
    saveFolder: settledAll,
    refreshFolder: refresh,
    storeFile,
    paused,
    saved: () => Promise.resolve().then(settledAll),
  });

  // ---- For the tool bar ----

  // One change made by the tool bar: the storage first, then the folder in memory, so that a
  // refusal leaves both as they were.
  function change(operations, inMemory) {
    const done = (async () => {
      if (db !== null) {
        const transaction = begin('readwrite');
        if (transaction === null) throw new DOMException('', 'InvalidStateError');
        const store = transaction.objectStore(StoreName);
        for (const [kind, path, entry] of operations) {
          if (kind === 'put') store.put(entry, path);
          else store.delete(path);
        }
        const error = await transactionDone(transaction);
        if (error !== null) throw error;
      }
      inMemory();
      tellOtherTabs();
      listeners.forEach((listener) => listener());
    })();
    const settledChange = done.then(() => {}, () => {});
    unsettled.add(settledChange);
    settledChange.then(() => unsettled.delete(settledChange));
    return done;
  }

  return {
    ready,
    // Whether the browser keeps the folder (it may deny the page its storage).
    kept: () => db !== null,
    // The lesson's files, [{ name, bytes }], or null when they could not be fetched.
    lessonFiles: () => lesson,
    names,
    listingOrder,
    sameName,
    find,
    isDirectory,
    refresh,
    problemOf,
    isCopy: (name) => CopyName.test(name),
    // The name a copy had as a program or a world: LOOP.KGB for LOOP.KGB.save.2.
    original: (name) => name.replace(/\.save(\.\d+)?$/i, ''),
    read: (name) => FS.readFile(pathOf(name)),
    modified: (name) => FS.stat(pathOf(name)).mtime,
    onChange: (listener) => listeners.push(listener),
    setReporter: (fn) => { report = fn; },
    // bytes as the file name; replacing is the folder's file that it replaces (the same name
    // or the same apart from case), or null.
    store(name, bytes, replacing) {
      const path = pathOf(name);
      const entry = newEntry(path, bytes);
      const operations = [['put', path, entry]];
      if (replacing !== null && replacing !== name) operations.push(['delete', pathOf(replacing)]);
      return change(operations, () => {
        if (replacing !== null && replacing !== name) removeFromMemory(pathOf(replacing));
        putInMemory(path, entry);
        if (db === null) known.delete(path);
      });
    },
    remove(name) {
      const path = pathOf(name);
      return change([['delete', path]], () => removeFromMemory(path));
    },
    rename(from, to, replacing) {
      const path = pathOf(to);
      const entry = newEntry(path, FS.readFile(pathOf(from)));
      const operations = [['put', path, entry], ['delete', pathOf(from)]];
      if (replacing !== null && replacing !== to && replacing !== from) {
        operations.push(['delete', pathOf(replacing)]);
      }
      return change(operations, () => {
        if (replacing !== null && replacing !== to && replacing !== from) {
          removeFromMemory(pathOf(replacing));
        }
        removeFromMemory(pathOf(from));
        putInMemory(path, entry);
        if (db === null) known.delete(path);
      });
    },
  };
})();
