'use strict';
// The page in a class: a pupil signs in to the class server with the class code, their name
// and their word; the class's exercises open as Karel's world (their .KAR and .TAVOITE put in
// the folder, so the goal check after each run works as with any world); and the program in
// the editor goes to the teacher, who sees it graded. Until the pupil signs in the page asks
// the network for nothing and works as it always has, alone and offline; on a site without the
// class server the sign-in says so and nothing else changes. Whatever the server or a user
// wrote reaches the page as text only.

(() => {
  const Api = 'api/';
  const RememberKey = 'karel.class';      // who is signed in here: { name, class_name, class_code }
  const ExerciseKey = 'karel.class.exercise';  // the exercise opened last, for the hand-in
  const NoteMs = 10000;
  // What Karel answers when asked to open a world (shell::OpenWorldResult).
  const Opened = 0;
  const NotAtMenu = 1;
  const Unsaved = 2;

  const byId = (id) => document.getElementById(id);
  const note = byId('note');
  let noteTimer = 0;
  let csrf = null;
  let busy = false;

  function showNote(text) {
    note.textContent = text;
    note.title = text;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => {
      if (note.textContent === text) { note.textContent = ''; note.title = ''; }
    }, NoteMs);
  }

  // ---- What this browser remembers ----

  function read(key) {
    try {
      return JSON.parse(localStorage.getItem(key));
    } catch (error) {
      return null;
    }
  }

  function write(key, value) {
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, JSON.stringify(value));
    } catch (error) {
      // Without localStorage the sign-in lasts as long as the page.
    }
  }

  let signedIn = read(RememberKey);

  // ---- The server ----

  class ApiError extends Error {
    constructor(status, code, message) {
      super(message);
      this.status = status;
      this.code = code;
    }
  }

  const NoServer = 'Tällä sivulla ei ole luokkapalvelinta: luokkaan kirjaudutaan koulun ' +
                   'Karel-palvelimen osoitteessa. Karel toimii silti tavalliseen tapaan.';
  const Offline = 'Luokkapalvelimeen ei saatu yhteyttä. Tarkista verkkoyhteys ja yritä uudelleen.';

  async function api(method, path, body) {
    const { status, ok, data } = await KarelClassApi.request(Api + path, method, body, csrf);
    if (status === 0) throw new ApiError(0, 'offline', Offline);
    // Not the class server's answer: a plain web server has only the page's files.
    if (data === null) throw new ApiError(status, 'no_server', NoServer);
    if (!ok) {
      throw new ApiError(status, data.error ?? 'http',
                         typeof data.message === 'string' ? data.message : `Palvelin vastasi virheellä ${status}.`);
    }
    return data;
  }

  // The session's CSRF token, asked for once after a reload; a change is sent again once when
  // the token was not yet known or had changed.
  async function change(method, path, body) {
    if (csrf === null) await checkSession();
    try {
      return await api(method, path, body);
    } catch (error) {
      if (!(error instanceof ApiError) || error.code !== 'csrf') throw error;
      await checkSession();
      return api(method, path, body);
    }
  }

  // ---- The tool bar ----

  const loginButton = byId('class-login');
  const whoLabel = byId('class-who');
  const tasksButton = byId('class-tasks');
  const sendButton = byId('class-send');
  const logoutButton = byId('class-logout');

  function showState() {
    const on = signedIn !== null;
    loginButton.hidden = on;
    for (const control of [whoLabel, tasksButton, sendButton, logoutButton]) control.hidden = !on;
    whoLabel.textContent = on ? `${signedIn.name}, luokka ${signedIn.class_name}` : '';
  }

  function adopt(session) {
    csrf = session.csrf;
    signedIn = { name: session.name, class_name: session.class_name, class_code: session.class_code };
    write(RememberKey, signedIn);
    showState();
    if (typeof KarelSync !== 'undefined') KarelSync.start(session);
  }

  function forget(why) {
    csrf = null;
    signedIn = null;
    write(RememberKey, null);
    write(ExerciseKey, null);
    showState();
    if (typeof KarelSync !== 'undefined') KarelSync.stop();
    if (why) showNote(why);
  }

  // Whether the pupil is still signed in (a reload, another tab signed out, a word reset).
  async function checkSession() {
    try {
      const session = await api('GET', 'session');
      if (session.role === 'pupil') adopt(session);
      else forget('Tällä selaimella on kirjauduttu opettajana: kirjaudu luokkaan uudelleen.');
    } catch (error) {
      if (error.status === 401) forget('Kirjautuminen luokkaan on päättynyt: kirjaudu uudelleen.');
      else throw error;
    }
  }

  function karelReady() {
    return typeof Module._karel_open_world === 'function' && typeof KarelFolder !== 'undefined';
  }

  // One thing at a time; Karel's keys stay Karel's whenever no dialog is open.
  function tool(run) {
    return async () => {
      if (busy) return;
      busy = true;
      try {
        await run();
      } catch (error) {
        showNote(error instanceof ApiError ? error.message : `Toiminto keskeytyi: ${error.message ?? error}`);
      } finally {
        busy = false;
      }
    };
  }

  function openDialog(dialog) {
    return new Promise((resolve) => {
      dialog.returnValue = '';
      dialog.addEventListener('close', () => resolve(dialog.returnValue), { once: true });
      dialog.showModal();
    });
  }

  // ---- Signing in ----

  const classDialog = byId('class-dialog');
  const codeInput = byId('class-code');
  const pupilChoice = byId('class-pupil');
  const wordInput = byId('class-word');
  const classProblem = byId('class-problem');
  let namesOf = '';  // the class code whose names the list holds

  function setNames(names, placeholder) {
    pupilChoice.replaceChildren(new Option(placeholder, ''), ...names.map((pupil) => new Option(pupil.name, String(pupil.id))));
    pupilChoice.disabled = names.length === 0;
  }

  function normalCode(text) {
    return text.trim().toUpperCase().replace(/\s+/g, '');
  }

  // The class's names for the list, once per code: a second ask while the first is on its way
  // (the field's change and the button together) waits for the same answer.
  let asking = null;  // { code, answer }
  function fetchNames() {
    const code = normalCode(codeInput.value);
    if (code === '') return Promise.resolve(false);
    if (code === namesOf) return Promise.resolve(true);
    if (asking?.code === code) return asking.answer;
    classProblem.textContent = '';
    setNames([], 'Haetaan nimiä…');
    const answer = (async () => {
      try {
        const list = await api('GET', `classes/${encodeURIComponent(code)}/names`);
        if (normalCode(codeInput.value) !== code) return false;
        namesOf = code;
        setNames(list.pupils, `Valitse nimesi (luokka ${list.class_name})`);
        pupilChoice.focus();
        return true;
      } catch (error) {
        if (normalCode(codeInput.value) !== code) return false;
        setNames([], 'Kirjoita ensin luokan koodi');
        classProblem.textContent = error.status === 404 && error.code !== 'no_server'
          ? 'Tällä koodilla ei löytynyt luokkaa. Tarkista koodi kortista.' : error.message;
        codeInput.focus();
        return false;
      } finally {
        if (asking?.answer === answer) asking = null;
      }
    })();
    asking = { code, answer };
    return answer;
  }

  codeInput.addEventListener('change', () => { fetchNames(); });
  codeInput.addEventListener('input', () => {
    if (normalCode(codeInput.value) === namesOf) return;
    namesOf = '';
    setNames([], 'Hae ensin luokan nimet');
  });
  byId('class-names').addEventListener('click', () => { fetchNames(); });

  byId('class-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    // Enter in the code field fetches the names first.
    if (!(await fetchNames())) return;
    if (pupilChoice.value === '') {
      classProblem.textContent = 'Valitse nimesi luettelosta.';
      pupilChoice.focus();
      return;
    }
    if (wordInput.value.trim() === '') {
      classProblem.textContent = 'Kirjoita kortissa oleva sana.';
      wordInput.focus();
      return;
    }
    classProblem.textContent = '';
    byId('class-ok').disabled = true;
    try {
      const session = await api('POST', 'pupil/login', {
        class_code: namesOf, pupil_id: Number(pupilChoice.value), word: wordInput.value.trim(),
      });
      adopt(session);
      wordInput.value = '';
      classDialog.close('ok');
      showNote(`Olet kirjautunut luokkaan ${session.class_name} nimellä ${session.name}. Tehtävät-painike näyttää luokan tehtävät.`);
    } catch (error) {
      classProblem.textContent = error.message;
      (error.code === 'bad_login' ? wordInput : codeInput).focus();
    } finally {
      byId('class-ok').disabled = false;
    }
  });

  async function signIn() {
    classProblem.textContent = '';
    wordInput.value = '';
    const fields = [codeInput, pupilChoice, wordInput, byId('class-names'), byId('class-ok')];
    const answer = openDialog(classDialog);
    codeInput.focus();
    // The first request of all, made only now that the pupil asked to sign in: is there a
    // class server here, and is this browser signed in already (in another tab)?
    let problem = null;
    try {
      const session = await api('GET', 'session');
      if (session.role === 'pupil') {
        adopt(session);
        classDialog.close('ok');
      }
    } catch (error) {
      if (error.status !== 401) problem = error;
    }
    const usable = problem?.code !== 'no_server';
    fields.forEach((field) => { field.disabled = !usable; });
    if (usable && namesOf === '') pupilChoice.disabled = true;
    if (problem !== null) {
      classProblem.textContent = problem.message;
      if (!usable) byId('class-cancel').focus();
    }
    await answer;
  }

  // On a shared device the pupil's files leave the browser, but only once the server has
  // them all: otherwise nothing is removed and the pupil stays signed in.
  async function signOut() {
    const syncing = typeof KarelSync !== 'undefined';
    const unsent = syncing ? await KarelSync.finish() : 0;
    if (unsent > 0) {
      showNote(`Et ole vielä kirjautunut ulos: ${unsent === 1 ? '1 tiedosto' : `${unsent} tiedostoa`} ` +
               'odottaa yhteyttä palvelimeen. Ne ovat tallessa tässä selaimessa; kirjaudu ulos, kun yhteys toimii.');
      return;
    }
    try {
      await change('POST', 'logout', {});
    } catch (error) {
      if (error.status !== 401) {
        showNote(`Uloskirjautuminen ei onnistunut: ${error.message}`);
        return;
      }
    }
    const files = syncing ? await KarelSync.signedOut() : null;
    forget();
    const kept = files?.kept.length > 0
      ? ` Palvelin ei ottanut vastaan tiedostoja ${files.kept.join(', ')}: ne jäivät tähän selaimeen.` : '';
    showNote(syncing
      ? `Olet kirjautunut ulos luokasta. Tiedostosi (${files.removed}) ovat tallessa palvelimella, ja ne poistettiin tästä selaimesta.${kept}`
      : 'Olet kirjautunut ulos luokasta. Karel toimii kuten ennenkin, ja tiedostosi ovat tallessa tässä selaimessa.');
  }

  // ---- The exercises ----

  const tasksDialog = byId('tasks-dialog');
  // Up and Down move between the exercises, Home and End to the ends, as in the file lists.
  byId('tasks-list').addEventListener('keydown', (event) => {
    const buttons = [...byId('tasks-list').querySelectorAll('button')];
    const at = buttons.indexOf(document.activeElement);
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: buttons.length - 1 }[event.key];
    if (to === undefined || buttons.length === 0) return;
    event.preventDefault();
    buttons[Math.max(0, Math.min(buttons.length - 1, to))].focus();
  });

  function stateWords(assignment) {
    const tries = assignment.tries === 1 ? '1 yritys' : `${assignment.tries} yritystä`;
    if (assignment.state === 'solved') return `✓ ratkaistu (${tries})`;
    if (assignment.state === 'tried') return `ei vielä ratkaistu (${tries})`;
    return 'ei aloitettu';
  }

  // The class's exercises in a list; resolves to the one chosen, or null.
  async function chooseExercise(title) {
    byId('tasks-title').textContent = title;
    const list = byId('tasks-list');
    list.textContent = 'Haetaan tehtäviä…';
    const answer = openDialog(tasksDialog);
    let assignments = [];
    try {
      assignments = await api('GET', 'assignments');
    } catch (error) {
      if (error.status === 401) forget('Kirjautuminen luokkaan on päättynyt: kirjaudu uudelleen.');
      list.textContent = error.message;
      await answer;
      return null;
    }
    const current = read(ExerciseKey);
    list.replaceChildren(...assignments.map((assignment) => {
      const item = document.createElement('li');
      const choose = document.createElement('button');
      choose.type = 'button';
      const name = document.createElement('strong');
      name.textContent = assignment.name;
      const state = document.createElement('small');
      state.textContent = stateWords(assignment);
      state.className = assignment.state;
      choose.append(name, ` ${assignment.title}`, state);
      if (assignment.name === current) choose.setAttribute('aria-current', 'true');
      choose.addEventListener('click', () => tasksDialog.close(`task:${assignment.name}`));
      item.append(choose);
      return item;
    }));
    if (assignments.length === 0) list.textContent = 'Luokalla ei ole vielä tehtäviä.';
    (list.querySelector('[aria-current]') ?? list.querySelector('button'))?.focus();
    const chosen = await answer;
    return chosen.startsWith('task:') ? assignments.find((a) => a.name === chosen.slice(5)) ?? null : null;
  }

  // The exercise's file in the folder. A world of that name that the pupil has changed is kept
  // under another name first.
  async function putInFolder(name, bytes, keepOld) {
    const existing = KarelFolder.find(name);
    if (existing !== null && KarelBytes.same(KarelFolder.read(existing), bytes)) return;
    if (existing !== null && keepOld) {
      const kept = name.replace(/(\.[^.]*)$/, ' (oma)$1');
      if (KarelFolder.find(kept) === null) {
        await KarelFolder.rename(existing, kept, null);
        showNote(`Muuttamasi kenttä ${existing} on nyt nimellä ${kept}.`);
        await KarelFolder.store(name, bytes, null);
        return;
      }
    }
    await KarelFolder.store(name, bytes, existing);
  }

  function openWorldNow(name, dropChanges) {
    const utf8 = new TextEncoder().encode(name);
    const at = Module._karel_name_buffer(utf8.length);
    Module.HEAPU8.set(utf8, at);
    Module.HEAPU8[at + utf8.length] = 0;
    return Module._karel_open_world(at, dropChanges ? 1 : 0);
  }

  // A menu that has just been entered flashes its lines before it waits for its key: the
  // world is asked for again for a moment before the page gives up.
  const MenuWaitMs = 1500;
  async function openWorld(name, dropChanges) {
    const until = performance.now() + MenuWaitMs;
    for (;;) {
      const result = openWorldNow(name, dropChanges);
      if (result !== NotAtMenu || performance.now() > until) return result;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  function ask(text, yes, no) {
    byId('ask-text').textContent = text;
    byId('ask-yes').textContent = yes;
    byId('ask-no').textContent = no;
    return openDialog(byId('ask-dialog')).then((answer) => answer === 'yes');
  }

  async function openExercise() {
    if (!karelReady()) return;
    await KarelFolder.ready;
    const assignment = await chooseExercise(`Luokan ${signedIn?.class_name ?? ''} tehtävät`);
    if (assignment === null) return;
    const world = `${assignment.name}.KAR`;
    await KarelFolder.refresh();
    await putInFolder(world, KarelBytes.fromBase64(assignment.world_b64), true);
    await putInFolder(`${assignment.name}.TAVOITE`, KarelBytes.fromBase64(assignment.goal_b64), false);
    write(ExerciseKey, assignment.name);
    let result = await openWorld(world, false);
    if (result === Unsaved &&
        await ask('Kenttään tehtyjä muutoksia ei ole tallennettu. Jos avaat tehtävän, ne menetetään. Avataanko tehtävä?',
                  'Avaa tehtävä', 'Peruuta')) {
      result = await openWorld(world, true);
    }
    if (result === Opened) {
      showNote(`Tehtävä ${assignment.name} on avattu. Kirjoita ohjelma ja aja se (F3); lähetä se sitten opettajalle.`);
    } else if (result === NotAtMenu) {
      showNote(`Tehtävän tiedostot ovat kansiossa. Karel on kesken muun: palaa valikkoon (Esc) ja avaa ` +
               `tehtävä uudelleen, tai lataa ${world} kentän valikosta (F1, F1).`);
    } else if (result !== Unsaved) {
      showNote(`Tehtävän kenttää ${world} ei voitu avata.`);
    }
  }

  // ---- Handing in ----

  const handinDialog = byId('handin-dialog');

  function programNow() {
    const at = Module._karel_program_bytes();
    const size = Module._karel_program_size();
    const bytes = Module.HEAPU8.slice(at, at + size);
    const nameAt = Module._karel_program_name();
    let end = nameAt;
    while (Module.HEAPU8[end] !== 0) end++;
    const name = new TextDecoder().decode(Module.HEAPU8.slice(nameAt, end));
    return { bytes, name: name.split(/[\\/]/).pop() };
  }

  function showHandin(title, differences = [], detail = '', kind = '') {
    byId('handin-title').textContent = title;
    byId('handin-title').className = kind;
    byId('handin-differences').replaceChildren(...differences.map((difference) => {
      const item = document.createElement('li');
      item.textContent = difference;
      return item;
    }));
    byId('handin-detail').textContent = detail;
  }

  function clock(time) {
    const date = new Date(time);
    return `${date.getHours()}.${String(date.getMinutes()).padStart(2, '0')}`;
  }

  async function handIn() {
    if (!karelReady()) return;
    let exercise = read(ExerciseKey);
    if (exercise === null) {
      exercise = (await chooseExercise('Minkä tehtävän ratkaisu ohjelma on?'))?.name ?? null;
      if (exercise === null) return;
      write(ExerciseKey, exercise);
    }
    const program = programNow();
    if (!/[^\s]/.test(String.fromCharCode(...program.bytes))) {
      showHandin('Ohjelma on tyhjä.', [], 'Kirjoita ohjelma Karelin tekstiin (F2, F2) ennen kuin lähetät sen.', 'tried');
      await openDialog(handinDialog);
      return;
    }
    const file = program.name !== '' ? program.name : `${exercise}.KGB`;
    showHandin(`Lähetetään tehtävän ${exercise} ratkaisua opettajalle…`);
    const closed = openDialog(handinDialog);
    try {
      const result = await change('POST', 'handins', { assignment: exercise, program_b64: KarelBytes.toBase64(program.bytes), file });
      const count = result.differences?.length ?? 0;
      const title = result.solved ? 'Tehtävä ratkaistu!'
        : result.message || (count > 2 ? `Tehtävää ei ole vielä ratkaistu. Eroja on ${count}:` : 'Tehtävää ei ole vielä ratkaistu:');
      const steps = Number.isFinite(result.steps) ? ` Karel otti ${result.steps} askelta.` : '';
      showHandin(title, result.differences ?? [],
                 `Lähetetty klo ${clock(result.time)} tehtävän ${exercise} ratkaisuna (${file}); opettaja näkee sen nyt.${steps}`,
                 result.solved ? 'solved' : 'tried');
      showNote(result.solved ? `Tehtävä ${exercise} ratkaistu ja lähetetty opettajalle.`
        : `Ratkaisu lähetetty opettajalle: tehtävää ${exercise} ei ole vielä ratkaistu.`);
    } catch (error) {
      if (error.status === 401) forget();
      const again = error.status === 401 ? ' Kirjaudu uudelleen luokkaan ja lähetä ohjelma sitten.'
        : error.code === 'offline' || error.status >= 500 || error.status === 429
          ? ' Ohjelmasi on tallessa tässä: lähetä se uudelleen hetken kuluttua.' : '';
      showHandin('Ohjelmaa ei lähetetty.', [], `${error.message}${again}`, 'tried');
    }
    await closed;
  }

  // ---- Start ----

  loginButton.addEventListener('click', tool(signIn));
  logoutButton.addEventListener('click', tool(signOut));
  tasksButton.addEventListener('click', tool(openExercise));
  sendButton.addEventListener('click', tool(handIn));
  // Another tab signed in or out.
  window.addEventListener('storage', (event) => {
    if (event.key !== RememberKey) return;
    signedIn = read(RememberKey);
    csrf = null;
    showState();
  });
  showState();
  // Signed in before this page was opened: the server says whether that still holds.
  if (signedIn !== null) checkSession().catch(() => {});
})();
