'use strict';
// A signed-in pupil's files on the class server, so that they follow the pupil from device to
// device. The folder in this browser stays the pupil's working copy and works offline as
// before; every change the folder commits (KarelFolder.onCommit) is queued here, the queue kept
// in IndexedDB, and sent in order whenever the server answers. Each file's record says which
// server version this device last agreed on; a change sent on an older version is kept by the
// server under a copy's name, and both versions come to this folder, so no change made on two
// devices is lost. A file removed on another device goes from here at the next contact,
// unless it was changed here meanwhile: then it is sent back. classroom.js starts and stops
// the sync as the pupil signs in and out.

const KarelSync = (() => {
  const Api = 'api/';
  const DatabaseName = 'karel-sync';
  const StoreName = 'pupils';
  const DeviceKey = 'karel.device';
  // How soon the page asks again: after a failed contact, and while all is well (another
  // device's changes).
  const RetryMs = 2000;
  const PollMs = 10000;
  const Parallel = 6;

  const state = {
    key: null,          // `${class_code}/${pupil_id}` while a pupil is signed in
    csrf: null,
    db: null,
    // What this device knows of the pupil's files on the server, kept in IndexedDB:
    // versions: { name: the server's version this folder's file was last equal to },
    // queue: names changed here and not yet sent, in the order they changed.
    record: { versions: {}, queue: [] },
    changes: new Map(),  // name → a count of changes, to see one made while it is being sent
    applying: new Set(), // names the sync itself is writing into the folder
    refused: new Set(),  // names the server refused (too large, too many): only in this browser
    running: null,       // the contact in progress
    starting: null,      // a sign-in's start in progress
    generation: 0,       // counts starts and stops, so that a stale start stays out
    again: false,
    reachable: true,
    timer: 0,
    told: [],            // what the pupil was told, newest last
  };

  const byId = (id) => document.getElementById(id);

  // ---- This device ----

  function deviceName() {
    try {
      const kept = localStorage.getItem(DeviceKey);
      if (kept) return kept;
    } catch (error) {
      // No localStorage: a name for this page only.
    }
    const agent = navigator.userAgent;
    const browser = /Firefox\//.test(agent) ? 'Firefox' : /Edg\//.test(agent) ? 'Edge'
      : /Chrome\//.test(agent) ? 'Chrome' : /Safari\//.test(agent) ? 'Safari' : 'selain';
    const system = /iPad|iPhone/.test(agent) ? 'iPad' : /CrOS/.test(agent) ? 'Chromebook'
      : /Android/.test(agent) ? 'Android' : /Windows/.test(agent) ? 'Windows'
      : /Mac OS/.test(agent) ? 'Mac' : /Linux/.test(agent) ? 'Linux' : 'laite';
    const tag = Array.from(crypto.getRandomValues(new Uint8Array(2)),
                           (b) => b.toString(16).padStart(2, '0')).join('').toUpperCase();
    const name = `${browser} ${system} ${tag}`;
    try {
      localStorage.setItem(DeviceKey, name);
    } catch (error) {
      // As above.
    }
    return name;
  }
  const device = deviceName();

  // ---- The record in IndexedDB ----

  function openDatabase() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open(DatabaseName, 1);
      } catch (error) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(StoreName);
      request.onsuccess = () => resolve(request.result);
      request.onerror = (event) => {
        event.preventDefault();
        resolve(null);
      };
    });
  }

  function request(mode, act) {
    return new Promise((resolve) => {
      if (state.db === null) return resolve(undefined);
      let transaction;
      try {
        transaction = state.db.transaction([StoreName], mode);
      } catch (error) {
        return resolve(undefined);
      }
      const asked = act(transaction.objectStore(StoreName));
      transaction.oncomplete = () => resolve(asked?.result);
      transaction.onabort = () => resolve(undefined);
    });
  }

  function keep() {
    if (state.key === null) return Promise.resolve();
    const record = { versions: { ...state.record.versions }, queue: [...state.record.queue] };
    return request('readwrite', (store) => store.put(record, state.key));
  }

  // ---- The server ----

  class Failure extends Error {
    constructor(status, body) {
      super(body?.message ?? `Palvelin vastasi ${status}.`);
      this.status = status;
      this.body = body;
    }
  }

  // The answer's JSON; a Failure for an error, with status 0 when the server was not reached.
  async function api(method, path, body) {
    const { status, ok, data } = await KarelClassApi.request(Api + path, method, body, state.csrf);
    // Not the class server's answer (a proxy's error page, say): as if not reached.
    if (status === 0 || data === null) throw new Failure(0, null);
    if (!ok) throw new Failure(status, data);
    return data;
  }

  // A change, sent again once with a new token when the session's token had changed.
  async function change(method, path, body) {
    try {
      return await api(method, path, body);
    } catch (error) {
      if (error.status !== 403 || error.body?.error !== 'csrf') throw error;
      state.csrf = (await api('GET', 'session')).csrf;
      return api(method, path, body);
    }
  }

  function fileUrl(name) {
    return `files/${encodeURIComponent(name)}`;
  }

  // ---- What the pupil sees ----

  function countText(n) {
    return n === 1 ? '1 tiedosto' : `${n} tiedostoa`;
  }

  function showState() {
    const label = byId('sync-state');
    if (label === null) return;
    label.hidden = state.key === null;
    const waiting = state.record.queue.length;
    label.textContent = waiting > 0 ? `Odottaa yhteyttä: ${countText(waiting)}`
      : state.reachable ? 'Tallennettu palvelimelle' : 'Ei yhteyttä palvelimeen';
    label.className = waiting > 0 || !state.reachable ? 'waiting' : 'sent';
  }

  function tell(text) {
    state.told.push(text);
    const note = byId('note');
    if (note === null) return;
    note.textContent = text;
    note.title = text;
  }

  // ---- The folder ----

  function inFolder(name) {
    return KarelFolder.find(name) === name;
  }

  // The sync's own writes: no changes of the pupil's to send back.
  async function quietly(names, work) {
    names.forEach((name) => state.applying.add(name));
    try {
      return await work();
    } finally {
      names.forEach((name) => state.applying.delete(name));
    }
  }

  function putInFolder(name, bytes) {
    return quietly([name], () => KarelFolder.store(name, bytes, KarelFolder.find(name)));
  }

  function removeFromFolder(name) {
    return quietly([name], () => (inFolder(name) ? KarelFolder.remove(name) : undefined));
  }

  function queued(name) {
    return state.record.queue.includes(name);
  }

  // Every change the folder took: its files' new names and removed names, queued to be sent.
  function committed(changes) {
    if (state.key === null) return;
    let added = false;
    for (const [path] of changes) {
      const name = path.slice(path.lastIndexOf('/') + 1);
      if (state.applying.has(name)) continue;
      state.changes.set(name, (state.changes.get(name) ?? 0) + 1);
      if (!queued(name)) {
        state.record.queue.push(name);
        added = true;
      }
    }
    if (added) keep();
    showState();
    soon(0);
  }

  // ---- One contact ----

  // The server's version of name into the folder, or false when the server has none.
  async function fetchInto(name) {
    let file;
    try {
      file = await api('GET', fileUrl(name));
    } catch (error) {
      if (error.status === 404) return false;
      throw error;
    }
    await putInFolder(name, KarelBytes.fromBase64(file.data_b64));
    state.record.versions[name] = file.version;
    return true;
  }

  // This device's version went to the server as a copy: both come into the folder.
  async function conflicted(name, bytes, answer) {
    const copy = answer.copy;
    await putInFolder(copy, bytes);
    state.record.versions[copy] = answer.copy_version;
    const there = await fetchInto(name);
    if (!there) {
      await removeFromFolder(name);
      delete state.record.versions[name];
    }
    tell(`${name} oli muutettu myös toisella laitteella. Molemmat versiot ovat tallessa: ` +
         `${there ? `toisen laitteen versio nimellä ${name} ja ` : ''}tämän laitteen versio ` +
         `nimellä ${copy}.`);
  }

  // Sends the folder's present state of name: its bytes, or its removal.
  async function send(name) {
    const base = state.record.versions[name];
    if (inFolder(name)) {
      const bytes = KarelFolder.read(name);
      try {
        const answer = await change('PUT', fileUrl(name), { base: base ?? 0, device, data_b64: KarelBytes.toBase64(bytes) });
        state.record.versions[name] = answer.version;
      } catch (error) {
        if (error.status === 409 && typeof error.body?.copy === 'string') await conflicted(name, bytes, error.body);
        else throw error;
      }
      return;
    }
    if (base === undefined) return;  // never on the server
    try {
      await change('DELETE', `${fileUrl(name)}?base=${base}`);
      delete state.record.versions[name];
    } catch (error) {
      if (error.status !== 409) throw error;
      if (!(error.body?.version > 0) || !(await fetchInto(name))) {
        delete state.record.versions[name];
        return;
      }
      tell(`${name} oli muutettu toisella laitteella, joten sitä ei poistettu: se on taas kansiossa.`);
    }
  }

  // A refusal that sending again would not change: the file stays here, and the pupil hears why.
  function final(error) {
    return error.status === 400 || error.status === 413 ||
           (error.status === 403 && error.body?.error !== 'csrf');
  }

  async function pushQueue() {
    while (state.key !== null && state.record.queue.length > 0) {
      const name = state.record.queue[0];
      const before = state.changes.get(name) ?? 0;
      try {
        await send(name);
        state.refused.delete(name);
      } catch (error) {
        if (!final(error)) throw error;
        state.refused.add(name);
        tell(`${name} jäi vain tähän selaimeen: ${error.message}`);
      }
      // A change made while it was on its way goes next, on the new version.
      if ((state.changes.get(name) ?? 0) === before) {
        state.record.queue.shift();
        state.changes.delete(name);
      }
      await keep();
      showState();
    }
  }

  // The server's files into this folder: new and newer ones fetched, those removed elsewhere
  // removed here. A file changed here and not yet sent is left to the queue.
  async function pull(list) {
    const listed = new Map(list.map((file) => [file.name, file]));
    const names = [];
    for (const file of list) {
      if (queued(file.name) || state.record.versions[file.name] === file.version) continue;
      names.push(file.name);
    }
    const lessons = await KarelFolder.lessonFiles();
    let next = 0;
    const worker = async () => {
      while (next < names.length) {
        const name = names[next++];
        const known = state.record.versions[name] !== undefined;
        if (!known && inFolder(name)) {
          // A file of this name that this device had before the pupil signed in: the same
          // bytes agree, other bytes are both kept through the conflict rule.
          const file = await api('GET', fileUrl(name));
          const here = KarelFolder.read(name);
          const lesson = lessons?.find((given) => given.name === name);
          if (KarelBytes.same(here, KarelBytes.fromBase64(file.data_b64))) {
            state.record.versions[name] = file.version;
          } else if (lesson !== undefined && KarelBytes.same(here, lesson.bytes)) {
            // The lesson's file as it came, never changed here: the pupil's own version wins.
            await fetchInto(name);
          } else if (!queued(name)) {
            state.record.queue.push(name);
          }
          continue;
        }
        if (!queued(name)) await fetchInto(name);
      }
    };
    await Promise.all(Array.from({ length: Parallel }, worker));
    for (const name of Object.keys(state.record.versions)) {
      if (listed.has(name)) continue;
      // Removed on another device.
      delete state.record.versions[name];
      if (queued(name)) {
        if (inFolder(name)) {
          tell(`${name} oli poistettu toisella laitteella, mutta sitä oli muutettu tällä ` +
               'laitteella: se on säilytetty.');
        }
      } else {
        await removeFromFolder(name);
      }
    }
    await keep();
  }

  async function contactOnce() {
    const list = await api('GET', 'files');
    state.reachable = true;
    // Removals elsewhere first, so that a file changed here after one is sent as new.
    const removedThere = Object.keys(state.record.versions).filter(
      (name) => queued(name) && !list.some((file) => file.name === name));
    for (const name of removedThere) {
      delete state.record.versions[name];
      if (inFolder(name)) {
        tell(`${name} oli poistettu toisella laitteella, mutta sitä oli muutettu tällä ` +
             'laitteella: se on säilytetty.');
      }
    }
    await pushQueue();
    await pull(await api('GET', 'files'));
    await pushQueue();  // files of this device's own that the server had otherwise
  }

  // One contact at a time; a call during one makes another after it.
  function contact() {
    if (state.key === null) return Promise.resolve();
    if (state.running !== null) {
      state.again = true;
      return state.running;
    }
    const key = state.key;
    state.running = (async () => {
      do {
        state.again = false;
        try {
          await KarelFolder.ready;
          await contactOnce();
        } catch (error) {
          if (error.status === 401) {
            state.reachable = true;
            break;  // signed out elsewhere: classroom.js hears it at its next call
          }
          state.reachable = false;
        }
      } while (state.again && state.key === key);
    })().finally(() => {
      state.running = null;
      showState();
      soon(state.reachable && state.record.queue.length === 0 ? PollMs : RetryMs);
    });
    return state.running;
  }

  function soon(ms) {
    clearTimeout(state.timer);
    if (state.key === null) return;
    state.timer = setTimeout(() => { contact(); }, ms);
  }

  // ---- For classroom.js ----

  // Not awaited by classroom.js; settled() waits for it, so that a sign-in's first contact
  // is never missed by whoever asks right after the dialog closed.
  function start(session) {
    state.starting = begin(session, ++state.generation);
    return state.starting;
  }

  async function begin(session, generation) {
    const key = `${session.class_code}/${session.pupil_id}`;
    state.csrf = session.csrf;
    if (state.key === key) return;
    state.db ??= await openDatabase();
    const record = await request('readonly', (store) => store.get(key));
    if (generation !== state.generation) return;  // signed out (or in again) meanwhile
    state.key = key;
    state.record = record ?? { versions: {}, queue: [] };
    state.changes = new Map();
    state.refused = new Set();
    showState();
    soon(0);
  }

  function stop() {
    ++state.generation;
    clearTimeout(state.timer);
    state.key = null;
    state.csrf = null;
    state.record = { versions: {}, queue: [] };
    showState();
  }

  // Before signing out: everything sent; resolves to the number of files that could not be.
  async function finish() {
    if (state.key === null) return 0;
    await KarelSync.settled();
    return state.record.queue.length;
  }

  // After signing out on a shared device: the pupil's files leave this browser, all of them
  // on the server already (finish). Resolves to how many went, and the names of those the
  // server refused, which stay.
  async function clear(key) {
    const names = Object.keys(state.record.versions);
    const kept = [...state.refused].filter(inFolder);
    stop();
    for (const name of names) await removeFromFolder(name);
    if (key !== null) await request('readwrite', (store) => store.delete(key));
    return { removed: names.length, kept };
  }

  if (typeof KarelFolder !== 'undefined') KarelFolder.onCommit(committed);
  window.addEventListener('online', () => soon(0));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') soon(0);
  });

  return {
    start,
    stop,
    finish,
    signedOut: () => clear(state.key),
    device,
    // Resolves once a contact that starts now has ended (the folder's commits first).
    async settled() {
      await state.starting;
      await KarelFolder.forKarel.saved();
      await contact();
      if (state.again || state.running !== null) await contact();
    },
    waiting: () => state.record.queue.length,
    told: () => [...state.told],
    versions: () => ({ ...state.record.versions }),
  };
})();
