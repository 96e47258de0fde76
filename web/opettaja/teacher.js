'use strict';
// The teacher's view of the class server: sign-in, the classes, a class's pupils with their
// sign-in cards, its exercises, and the table of pupils × exercises, which follows the lesson by
// asking the server every few seconds whether anything changed. A cell opens the pupil's
// program as Karel's screen shows it (code page 437), its result and the earlier tries.
// Everything a user or the server wrote reaches the page as text (textContent), never as HTML.

(() => {
  const Api = '../api/';
  const PollMs = 2500;
  const byId = (id) => document.getElementById(id);

  let csrf = '';
  let current = null;  // the open class: { code, name }
  let table = null;    // its last table from the server
  let pollTimer = 0;
  let polling = 0;     // a count that ends a poll begun for another class
  let connectionLost = false;

  // ---- The server ----

  class ApiError extends Error {
    constructor(status, code, message) {
      super(message);
      this.status = status;
      this.code = code;
    }
  }

  // The answer's JSON (null for 304); ApiError with the server's Finnish message otherwise.
  async function api(method, path, body) {
    const { status, ok, data } = await KarelClassApi.request(Api + path, method, body, csrf);
    if (status === 0) {
      throw new ApiError(0, 'offline', 'Palvelimeen ei saatu yhteyttä. Tarkista verkkoyhteys ja yritä uudelleen.');
    }
    if (status === 304) return null;
    // Without JSON: a proxy's page or a plain web server without the class server.
    if (!ok || data === null) {
      const message = typeof data?.message === 'string' ? data.message
        : status === 404 && data === null
          ? 'Luokkapalvelinta ei löytynyt: tämä sivu toimii vain Karelin luokkapalvelimen kautta.'
          : `Palvelin vastasi virheellä ${status}.`;
      throw new ApiError(status, data?.error ?? 'http', message);
    }
    return data;
  }

  const path = (...parts) => parts.map((part) => encodeURIComponent(part)).join('/');

  // ---- Telling the teacher ----

  function say(text) {
    byId('status').textContent = text;
  }

  function complain(text) {
    byId('problem').textContent = text;
  }

  // Runs an action of the teacher's: its error is shown, and a lost session leads to sign-in.
  async function act(run) {
    complain('');
    try {
      return await run();
    } catch (error) {
      if (!(error instanceof ApiError)) throw error;
      if (error.status === 401 && error.code !== 'bad_login') {
        showLogin('Istunto on päättynyt. Kirjaudu uudelleen.');
        return undefined;
      }
      complain(error.message);
      return undefined;
    }
  }

  function element(tag, properties = {}, ...children) {
    const made = document.createElement(tag);
    for (const [key, value] of Object.entries(properties)) {
      if (key === 'class') made.className = value;
      else if (key.startsWith('aria-') || key === 'scope' || key === 'role') made.setAttribute(key, value);
      else made[key] = value;
    }
    made.append(...children);
    return made;
  }

  function hiddenText(text) {
    return element('span', { class: 'visually-hidden' }, text);
  }

  function button(text, onClick, properties = {}) {
    const made = element('button', { type: 'button', ...properties }, ...[text].flat());
    made.addEventListener('click', onClick);
    return made;
  }

  function tries(n) {
    return n === 1 ? '1 yritys' : `${n} yritystä`;
  }

  function clock(time) {
    const date = new Date(time);
    if (Number.isNaN(date.getTime())) return '';
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getDate()}.${date.getMonth() + 1}. klo ${date.getHours()}.${two(date.getMinutes())}.${two(date.getSeconds())}`;
  }

  // A question that must be answered before something is lost for good.
  function confirm(text, yes) {
    const dialog = byId('confirm-dialog');
    byId('confirm-text').textContent = text;
    byId('confirm-yes').textContent = yes;
    return new Promise((resolve) => {
      dialog.returnValue = '';
      dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), { once: true });
      dialog.showModal();
    });
  }
  byId('confirm-yes').addEventListener('click', () => byId('confirm-dialog').close('yes'));
  byId('confirm-no').addEventListener('click', () => byId('confirm-dialog').close(''));

  // ---- The views ----

  function showView(id) {
    for (const view of ['login-view', 'classes-view', 'class-view']) byId(view).hidden = view !== id;
  }

  function signedIn(session) {
    csrf = session.csrf;
    byId('who-name').textContent = `Kirjautunut: ${session.name}`;
    byId('who').hidden = false;
    byId('setup-form').hidden = true;
    // The printed one-time password is to be changed at once.
    const mustChange = session.must_change_password === true;
    byId('password-box').open = mustChange;
    byId('password-first').hidden = !mustChange;
    // Then it comes first, above the classes.
    if (mustChange) byId('classes-title').after(byId('password-box'));
    else byId('new-class-box').after(byId('password-box'));
  }

  function showLogin(message = '') {
    stopPolling();
    forgetCards();
    current = null;
    byId('who').hidden = true;
    showView('login-view');
    if (message !== '') complain(message);
    byId('login-name').focus();
  }

  async function start() {
    let session = null;
    try {
      session = await api('GET', 'session');
    } catch (error) {
      if (error.status !== 401) complain(error.message);
    }
    if (session?.role === 'teacher') {
      signedIn(session);
      await showClasses(decodeURIComponent(location.hash.slice(1)));
      return;
    }
    showLogin();
    if (session?.role === 'pupil') {
      csrf = session.csrf;
      byId('login-pupil').hidden = false;
    }
    // A server without teachers, opened on its own machine, makes the first one here.
    const setup = await api('GET', 'setup').catch(() => null);
    byId('setup-form').hidden = !(setup?.needed && setup?.allowed_here);
  }

  byId('setup-form').addEventListener('submit', (event) => {
    event.preventDefault();
    act(async () => {
      const session = await api('POST', 'teacher/setup', {
        name: byId('setup-name').value.trim(), password: byId('setup-password').value,
      });
      byId('setup-form').reset();
      signedIn(session);
      say(`Opettaja ${session.name} on luotu, ja olet kirjautunut sisään.`);
      await showClasses();
    });
  });

  byId('login-form').addEventListener('submit', (event) => {
    event.preventDefault();
    act(async () => {
      const session = await api('POST', 'teacher/login', {
        name: byId('login-name').value.trim(), password: byId('login-password').value,
      });
      byId('login-password').value = '';
      byId('login-pupil').hidden = true;
      signedIn(session);
      say(`Kirjauduit sisään nimellä ${session.name}.`);
      await showClasses(decodeURIComponent(location.hash.slice(1)));
    });
  });

  async function logOut() {
    await act(async () => {
      await api('POST', 'logout', {});
      byId('login-pupil').hidden = true;
      history.replaceState(null, '', location.pathname);
      showLogin();
      say('Kirjauduit ulos.');
    });
  }
  byId('logout').addEventListener('click', logOut);
  byId('login-pupil-out').addEventListener('click', logOut);

  byId('password-form').addEventListener('submit', (event) => {
    event.preventDefault();
    act(async () => {
      await api('POST', 'teacher/password', {
        old: byId('password-old').value, new: byId('password-new').value,
      });
      byId('password-form').reset();
      byId('password-box').open = false;
      byId('password-first').hidden = true;
      say('Salasana on vaihdettu.');
    });
  });

  // ---- Classes ----

  async function showClasses(open = '') {
    stopPolling();
    current = null;
    const classes = await act(() => api('GET', 'classes'));
    if (classes === undefined) return;
    byId('class-list').replaceChildren(...classes.map((c) => element('li', {},
      button([c.name, element('span', { class: 'detail' },
                              ` ${c.pupils} oppilasta, ${c.assignments} tehtävää`)],
             () => openClass(c.code)))));
    byId('no-classes').hidden = classes.length > 0;
    if (classes.length === 0) byId('new-class-box').open = true;
    if (open !== '' && classes.some((c) => c.code === open)) {
      await openClass(open);
      return;
    }
    history.replaceState(null, '', location.pathname);
    showView('classes-view');
  }
  byId('back-to-classes').addEventListener('click', async () => {
    await showClasses();
    byId('classes-title').focus();
  });

  function namesOf(text) {
    return text.split('\n').map((line) => line.trim()).filter((line) => line !== '');
  }

  byId('new-class-form').addEventListener('submit', (event) => {
    event.preventDefault();
    act(async () => {
      const made = await api('POST', 'classes', {
        name: byId('new-class-name').value.trim(), pupils: namesOf(byId('new-class-pupils').value),
      });
      byId('new-class-form').reset();
      byId('new-class-box').open = false;
      await openClass(made.code);
      showCards(made.pupils);
      say(`Luokka ${made.name} on tehty: ${made.pupils.length} oppilasta. Tulosta kirjautumiskortit nyt.`);
    });
  });

  async function openClass(code) {
    stopPolling();
    const [info, lessons] = await Promise.all([
      act(() => api('GET', `classes/${path(code)}`)),
      act(() => api('GET', 'lessons')),
    ]);
    if (info === undefined) return;
    current = { code: info.code, name: info.name };
    table = null;
    history.replaceState(null, '', `#${encodeURIComponent(info.code)}`);
    byId('class-title').textContent = `Luokka ${info.name}`;
    byId('class-code').textContent = info.code;
    forgetCards();
    byId('table-box').replaceChildren();
    const base = `${Api}classes/${path(info.code)}`;
    byId('export-csv').href = `${base}/export.csv`;
    byId('export-excel').href = `${base}/export.csv?format=excel`;
    byId('export-zip').href = `${base}/programs.zip`;
    lessonsOffered = lessons ?? [];
    showAssignments(info.assignments);
    showPupils(info.pupils);
    showView('class-view');
    byId('class-title').tabIndex = -1;
    byId('class-title').focus();
    await refreshTable();
    startPolling();
  }

  byId('delete-class').addEventListener('click', async () => {
    const c = current;
    if (c === null) return;
    if (!(await confirm(`Poistetaanko luokka ${c.name} ja kaikki sen oppilaat ja palautukset? ` +
                        'Tätä ei voi perua.', 'Poista luokka'))) return;
    await act(async () => {
      await api('DELETE', `classes/${path(c.code)}`);
      say(`Luokka ${c.name} on poistettu.`);
      await showClasses();
    });
  });

  // ---- Sign-in cards ----

  // The words are shown only when the server has just made them: now is the time to print.
  function showCards(pupils) {
    const address = new URL('../', location.href).href;
    byId('card-list').replaceChildren(...pupils.map((pupil) => element('li', { class: 'card' },
      element('p', { class: 'card-class' }, `Karel · luokka ${current.name}`),
      element('dl', {},
        element('dt', {}, 'Nimi'), element('dd', { class: 'card-name' }, pupil.name),
        element('dt', {}, 'Luokan koodi'), element('dd', { class: 'card-code code' }, current.code),
        element('dt', {}, 'Sana'), element('dd', { class: 'card-word code' }, pupil.word)),
      element('p', { class: 'card-address' }, `${address} → Kirjaudu luokkaan`))));
    byId('cards').hidden = false;
    byId('cards-title').tabIndex = -1;
    byId('cards-title').focus();
  }
  // Once hidden, the words are gone from the page too.
  function forgetCards() {
    byId('cards').hidden = true;
    byId('card-list').replaceChildren();
  }
  byId('print-cards').addEventListener('click', () => window.print());
  byId('close-cards').addEventListener('click', () => {
    forgetCards();
    byId('class-title').focus();
  });

  byId('new-words').addEventListener('click', async () => {
    if (current === null) return;
    if (!(await confirm('Kaikki oppilaat saavat uuden sanan, eivätkä vanhat sanat enää käy. ' +
                        'Tehdäänkö uudet sanat?', 'Tee uudet sanat'))) return;
    await act(async () => {
      const made = await api('POST', `classes/${path(current.code)}/words`);
      showCards(made.pupils);
      say('Kaikilla oppilailla on uusi sana. Tulosta kortit nyt.');
    });
  });

  // ---- Pupils ----

  function showPupils(pupils) {
    byId('pupil-rows').replaceChildren(...pupils.map((pupil) => {
      const data = element('a', {
        class: 'button', href: `${Api}pupils/${path(pupil.id)}/data`, download: '',
      }, 'Lataa tiedot', hiddenText(`: ${pupil.name}`));
      return element('tr', {},
        element('th', { scope: 'row' }, pupil.name),
        element('td', {}, element('div', { class: 'actions' },
          button(['Uusi sana', hiddenText(`: ${pupil.name}`)], () => newWord(pupil)),
          data,
          button(['Poista', hiddenText(`: ${pupil.name}`)], () => removePupil(pupil), { class: 'danger' }),
          button(['Tiedostot', hiddenText(`: ${pupil.name}`)], () => openFiles(pupil)))));
    }));
  }

  async function newWord(pupil) {
    if (!(await confirm(`Saako ${pupil.name} uuden sanan? Vanha sana ei enää käy.`, 'Tee uusi sana'))) return;
    await act(async () => {
      const made = await api('POST', `pupils/${path(pupil.id)}/word`);
      showCards([made]);
      say(`${made.name} sai uuden sanan. Tulosta hänen korttinsa.`);
    });
  }

  async function removePupil(pupil) {
    if (!(await confirm(`Poistetaanko ${pupil.name} ja kaikki hänen palautuksensa ja tiedostonsa? ` +
                        'Tätä ei voi perua.', 'Poista oppilas'))) return;
    await act(async () => {
      await api('DELETE', `pupils/${path(pupil.id)}`);
      say(`${pupil.name} on poistettu luokalta.`);
      await reloadClass();
    });
  }

  byId('add-pupils-form').addEventListener('submit', (event) => {
    event.preventDefault();
    act(async () => {
      const made = await api('POST', `classes/${path(current.code)}/pupils`,
                             { names: namesOf(byId('add-pupils').value) });
      byId('add-pupils-form').reset();
      await reloadClass();
      showCards(made.pupils);
      say(`Lisätty ${made.pupils.length} oppilasta. Tulosta heidän korttinsa.`);
    });
  });

  // The class's pupils and exercises after a change, and its table at once.
  async function reloadClass() {
    const info = await api('GET', `classes/${path(current.code)}`);
    showAssignments(info.assignments);
    showPupils(info.pupils);
    await refreshTable();
  }

  // ---- Exercises ----

  let lessonsOffered = [];

  function showAssignments(assignments) {
    byId('assignment-list').replaceChildren(...assignments.map((a) => element('li', {},
      element('span', { class: 'code' }, a.name), ` ${a.title} `,
      button(['Poista', hiddenText(`: ${a.name}`)], () => removeAssignment(a), { class: 'danger' }))));
    byId('no-assignments').hidden = assignments.length > 0;
    const given = new Set(assignments.map((a) => a.name));
    const choice = byId('lesson-choice');
    choice.replaceChildren(...lessonsOffered.filter((lesson) => !given.has(lesson.name)).map(
      (lesson) => element('option', { value: lesson.name }, `${lesson.name} – ${lesson.title}`)));
    choice.disabled = choice.options.length === 0;
  }

  byId('lesson-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const lesson = byId('lesson-choice').value;
    if (lesson === '') return;
    act(async () => {
      await api('POST', `classes/${path(current.code)}/assignments`, { lesson });
      say(`Tehtävä ${lesson} on lisätty.`);
      await reloadClass();
    });
  });

  function base64Of(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  byId('own-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const files = [...byId('own-files').files];
    const world = files.find((file) => /\.kar$/i.test(file.name));
    const goal = files.find((file) => /\.tavoite$/i.test(file.name));
    const name = world?.name.replace(/\.kar$/i, '');
    if (world === undefined || goal === undefined || files.length !== 2 ||
        goal.name.replace(/\.tavoite$/i, '').toUpperCase() !== name.toUpperCase()) {
      complain('Valitse kaksi samannimistä tiedostoa: kenttä NIMI.KAR ja sen tavoite NIMI.TAVOITE.');
      return;
    }
    // The exercise's files go to the pupils' folders under this name: a classic file name.
    if (!/^[A-Za-z0-9_-]{1,8}$/.test(name)) {
      complain(`Tehtävän nimi ${name} ei käy: enintään 8 merkkiä, vain kirjaimet A–Z, numerot, _ ja -.`);
      return;
    }
    act(async () => {
      const [worldBytes, goalBytes] = await Promise.all(
        [world, goal].map(async (file) => new Uint8Array(await file.arrayBuffer())));
      await api('POST', `classes/${path(current.code)}/assignments`,
                { name, world_b64: base64Of(worldBytes), goal_b64: base64Of(goalBytes) });
      byId('own-form').reset();
      say(`Oma tehtävä ${name} on lisätty.`);
      await reloadClass();
    });
  });

  async function removeAssignment(assignment) {
    if (!(await confirm(`Poistetaanko tehtävä ${assignment.name} luokalta? Sen palautukset eivät ` +
                        'enää näy taulukossa.', 'Poista tehtävä'))) return;
    await act(async () => {
      await api('DELETE', `classes/${path(current.code)}/assignments/${path(assignment.name)}`);
      say(`Tehtävä ${assignment.name} on poistettu.`);
      await reloadClass();
    });
  }

  // ---- The table ----

  const StateWords = { solved: 'ratkaistu', tried: 'ei ratkaistu', none: 'ei aloitettu' };

  // The cell's content: a button that opens the pupil's tries, or a dash for none. A button
  // already there stays (with the focus it may have); only its words change. What is seen is
  // short, so that a whole class's exercises fit across the screen (the legend above says
  // what the marks mean); what is heard says it in full, with the pupil and the exercise.
  function fillCell(td, cell, pupil, assignment) {
    td.className = `cell ${cell.state}`;
    if (cell.state === 'none' || cell.last === null) {
      if (td.firstChild?.nodeName === 'BUTTON' && td.contains(document.activeElement)) return;
      td.replaceChildren(element('span', { 'aria-hidden': 'true' }, '–'), hiddenText(StateWords.none));
      return;
    }
    const solved = cell.state === 'solved';
    const parts = [element('span', { class: 'mark', 'aria-hidden': 'true' }, solved ? '✓' : '✗'),
                   hiddenText(`${pupil.name}, ${assignment.name}: ${StateWords[cell.state]}`)];
    if (!solved || cell.tries > 1) {
      parts.push(hiddenText(', '), element('span', { class: 'count' }, String(cell.tries)),
                 hiddenText(cell.tries === 1 ? ' yritys' : ' yritystä'));
    }
    let open = td.querySelector('button');
    if (open === null) {
      open = element('button', { type: 'button' });
      td.replaceChildren(open);
    }
    open.replaceChildren(...parts);
    open.onclick = () => openCell(pupil, assignment);
  }

  function shapeOf(t) {
    return JSON.stringify([t.pupils.map((p) => [p.id, p.name]), t.assignments.map((a) => [a.name, a.title])]);
  }

  function buildTable(t) {
    const head = element('tr', {}, element('th', { scope: 'col' }, 'Oppilas'),
      ...t.assignments.map((a) => element('th', { scope: 'col', title: a.title },
                                          element('span', { class: 'code' }, a.name))));
    const rows = t.pupils.map((pupil, p) => element('tr', {},
      element('th', { scope: 'row' }, pupil.name),
      ...t.assignments.map((assignment, a) => {
        const td = element('td');
        fillCell(td, t.cells[p][a], pupil, assignment);
        return td;
      })));
    const made = element('table', { class: 'progress', id: 'progress' },
      element('caption', {}, `Luokan ${t.class.name} tehtävät oppilaittain`),
      element('thead', {}, head), element('tbody', {}, ...rows));
    if (t.assignments.length === 0 || t.pupils.length === 0) {
      byId('table-box').replaceChildren(element('p', {}, t.pupils.length === 0
        ? 'Luokalla ei ole oppilaita.' : 'Lisää luokalle tehtäviä alta: taulukko näyttää, kuka on ratkaissut minkäkin.'));
      return;
    }
    byId('table-box').replaceChildren(made);
  }

  // What changed since the last table, told in a sentence or two.
  function changesBetween(before, after) {
    if (before === null || shapeOf(before) !== shapeOf(after)) return [];
    const told = [];
    after.pupils.forEach((pupil, p) => after.assignments.forEach((assignment, a) => {
      const was = before.cells[p][a];
      const is = after.cells[p][a];
      if (was.tries === is.tries && was.state === is.state) return;
      told.push(is.state === 'solved' ? `${pupil.name} ratkaisi tehtävän ${assignment.name}.`
        : `${pupil.name} lähetti tehtävän ${assignment.name}: ei vielä ratkaistu (${tries(is.tries)}).`);
    }));
    if (told.length > 3) return [...told.slice(0, 2), `Lisäksi ${told.length - 2} muuta palautusta.`];
    return told;
  }

  function showTable(t) {
    const before = table;
    table = t;
    if (before === null || shapeOf(before) !== shapeOf(t) || byId('progress') === null) {
      buildTable(t);
    } else {
      const rows = byId('progress').tBodies[0].rows;
      t.pupils.forEach((pupil, p) => t.assignments.forEach((assignment, a) => {
        fillCell(rows[p].cells[a + 1], t.cells[p][a], pupil, assignment);
      }));
    }
    const told = changesBetween(before, t);
    if (told.length > 0) say(told.join(' '));
    byId('table-updated').textContent = `Päivitetty ${clock(Date.now())}.`;
  }

  // The arrow keys move from a cell's button to the next one in that direction (past cells
  // with nothing to open), as in a spreadsheet.
  byId('table-box').addEventListener('keydown', (event) => {
    const step = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0] }[event.key];
    const cell = event.target.closest?.('td');
    if (step === undefined || !cell || event.altKey || event.ctrlKey || event.metaKey) return;
    const rows = [...cell.parentElement.parentElement.rows];
    let row = rows.indexOf(cell.parentElement);
    let column = cell.cellIndex;
    for (;;) {
      row += step[0];
      column += step[1];
      if (row < 0 || row >= rows.length || column < 1 || column >= rows[row].cells.length) return;
      const next = rows[row].cells[column].querySelector('button');
      if (next !== null) {
        event.preventDefault();
        next.focus();
        return;
      }
    }
  });

  async function refreshTable() {
    if (current === null) return;
    const code = current.code;
    const since = table === null ? '' : `?since=${encodeURIComponent(table.version)}`;
    const t = await api('GET', `classes/${path(code)}/table${since}`);
    if (current?.code !== code) return;
    if (t !== null) showTable(t);
    else byId('table-updated').textContent = `Päivitetty ${clock(Date.now())}.`;
  }

  function stopPolling() {
    clearTimeout(pollTimer);
    polling++;
  }

  function startPolling() {
    stopPolling();
    const mine = polling;
    const next = () => {
      pollTimer = setTimeout(async () => {
        if (mine !== polling) return;
        try {
          await refreshTable();
          if (connectionLost) say('Yhteys palvelimeen palasi.');
          connectionLost = false;
        } catch (error) {
          if (error instanceof ApiError && error.status === 401) {
            showLogin('Istunto on päättynyt. Kirjaudu uudelleen.');
            return;
          }
          if (!connectionLost) say(`Taulukkoa ei saatu päivitettyä: ${error.message} Yritetään uudelleen.`);
          connectionLost = true;
        }
        if (mine === polling) next();
      }, PollMs);
    };
    next();
  }

  // ---- A cell: the pupil's tries ----

  // A program file's lines as Karel shows them: each byte its screen character, the lines
  // ended by CR LF (or either alone).
  function programText(bytes) {
    const lines = [];
    let line = '';
    for (let i = 0; i < bytes.length; i++) {
      const byte = bytes[i];
      if (byte === 0x0D || byte === 0x0A) {
        lines.push(line);
        line = '';
        if (byte === 0x0D && bytes[i + 1] === 0x0A) i++;
      } else {
        line += KarelCp437[byte];
      }
    }
    if (line !== '') lines.push(line);
    return lines.join('\n');
  }

  let cellRequest = 0;

  async function openCell(pupil, assignment) {
    const asked = ++cellRequest;
    const dialog = byId('cell-dialog');
    byId('cell-title').textContent = `${pupil.name} – tehtävä ${assignment.name}`;
    byId('tries-title').textContent = 'Yritykset';
    byId('tries').replaceChildren();
    showTry(null);
    const list = await act(() => api('GET', `pupils/${path(pupil.id)}/handins?assignment=${encodeURIComponent(assignment.name)}`));
    if (list === undefined || asked !== cellRequest) return;
    byId('tries').replaceChildren(...list.map((handin, i) => element('li', {},
      button([`${clock(handin.time)}: `, handin.solved ? 'oikein' : 'väärin'],
             () => loadTry(handin.id, list.length - i), { class: handin.solved ? 'solved' : 'tried' }))));
    if (!dialog.open) dialog.showModal();
    if (list.length > 0) await loadTry(list[0].id, list.length);
    byId('cell-close').focus();
  }

  function showTry(handin, number) {
    byId('try-title').textContent = handin === null ? '' : `Yritys ${number}, ${clock(handin.time)}`;
    byId('try-verdict').textContent = handin === null ? ''
      : handin.solved ? handin.message || 'Tehtävä ratkaistu!' : handin.message || 'Tehtävää ei ole vielä ratkaistu.';
    byId('try-verdict').className = `verdict ${handin?.solved ? 'solved' : 'tried'}`;
    byId('try-differences').replaceChildren(...(handin?.differences ?? []).map((d) => element('li', {}, d)));
    byId('try-steps').textContent = handin === null ? ''
      : `Tiedosto ${handin.file}${Number.isFinite(handin.steps) ? `, ${handin.steps} askelta` : ''}.`;
    byId('try-program').textContent = handin === null ? '' : programText(KarelBytes.fromBase64(handin.program_b64));
  }

  async function loadTry(id, number) {
    const asked = cellRequest;
    const handin = await act(() => api('GET', `handins/${path(id)}`));
    if (handin === undefined || asked !== cellRequest) return;
    showTry(handin, number);
    for (const item of byId('tries').querySelectorAll('button')) item.removeAttribute('aria-current');
    const chosen = byId('tries').querySelectorAll('button')[byId('tries').children.length - number];
    chosen?.setAttribute('aria-current', 'true');
  }

  // The pupil's own files as their devices last synchronised them, each with its time.
  async function openFiles(pupil) {
    const asked = ++cellRequest;
    byId('cell-title').textContent = `${pupil.name} – tiedostot`;
    byId('tries-title').textContent = 'Tiedostot';
    byId('tries').replaceChildren();
    showTry(null);
    const files = await act(() => api('GET', `pupils/${path(pupil.id)}/files`));
    if (files === undefined || asked !== cellRequest) return;
    byId('tries').replaceChildren(...files.map((file) => element('li', {},
      button([file.name, element('small', {}, ` ${clock(file.time)}`)], () => loadFile(pupil, file)))));
    if (files.length === 0) byId('try-title').textContent = 'Oppilaalla ei ole tiedostoja palvelimella.';
    if (!byId('cell-dialog').open) byId('cell-dialog').showModal();
    if (files.length > 0) await loadFile(pupil, files[0]);
    byId('cell-close').focus();
  }

  async function loadFile(pupil, file) {
    const asked = cellRequest;
    const whole = await act(() => api('GET', `pupils/${path(pupil.id)}/files/${encodeURIComponent(file.name)}`));
    if (whole === undefined || asked !== cellRequest) return;
    showTry(null);
    byId('try-title').textContent = whole.name;
    byId('try-steps').textContent = `Tallennettu ${clock(whole.time)} laitteelta ${whole.device} ` +
                                    `(versio ${whole.version}, ${file.size} tavua).`;
    byId('try-program').textContent = /\.kgb(\.save(\.\d+)?)?$/i.test(whole.name)
      ? programText(KarelBytes.fromBase64(whole.data_b64)) : 'Kenttä tai tavoite: sen näkee Karelissa.';
    for (const item of byId('tries').querySelectorAll('button')) {
      if (item.firstChild.textContent === whole.name) item.setAttribute('aria-current', 'true');
      else item.removeAttribute('aria-current');
    }
  }

  byId('cell-close').addEventListener('click', () => byId('cell-dialog').close());
  byId('cell-dialog').addEventListener('close', () => { cellRequest++; });

  document.addEventListener('visibilitychange', () => {
    // A hidden tab asks nothing; shown again, it is up to date at once.
    if (current === null) return;
    if (document.hidden) stopPolling();
    else refreshTable().catch(() => {}).then(startPolling);
  });

  start();
})();
