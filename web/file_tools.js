'use strict';
// The tool bar's files: importing them from the computer and exporting them to it, renaming
// and removing them, and the emergency copies of work left unsaved when the page went away,
// which it announces when the page opens and can bring back as the program or world they
// were. It works on the folder through KarelFolder (storage.js). While one of its dialogs is
// open the keys are the dialog's, not Karel's.

(() => {
  // Karel's longest file name (its file dialog's name row holds 255 characters), and the
  // largest file taken in: far more than a program (999 lines) or a world (one record of
  // 1674 bytes) can use.
  const MaxNameLength = 255;
  const MaxFileBytes = 1024 * 1024;
  const WorldBytes = 1674;
  const KarelFile = /\.(kgb|kar|tavoite)(\.save(\.\d+)?)?$/i;
  const WorldFile = /\.(kar|tavoite)(\.save(\.\d+)?)?$/i;
  const NoteMs = 8000;

  const byId = (id) => document.getElementById(id);
  const note = byId('note');
  const importInput = byId('import-files');
  const copiesButton = byId('copies');
  let noteTimer = 0;
  let ready = false;
  let busy = false;

  function showNote(text, stays = false) {
    note.textContent = text;
    note.title = text;
    clearTimeout(noteTimer);
    if (!stays) noteTimer = setTimeout(() => { note.textContent = ''; note.title = ''; }, NoteMs);
  }

  // A name as a message shows it: a character that is not seen or that turns the direction of
  // the text (a right-to-left override, a zero-width space) as its code, so that it can
  // neither hide nor mirror the rest of the line.
  function visible(name) {
    return name.replace(/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu,
                        (c) => `<U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
  }

  function listed(names) {
    return [...names].sort(KarelFolder.listingOrder);
  }

  // ---- Names ----

  // Why Karel could not use a file of this name, or null. The characters come first: a name
  // with one that Karel cannot show is refused for that, whatever its extension.
  function nameProblem(name) {
    if (name === '') return 'nimi puuttuu';
    for (const c of name) {
      if (c === '*' || c === '?') return `nimessä on jokerimerkki ${c}, jolla Karel hakee tiedostoja`;
      if (c === '/' || c === '\\') return `merkki ${c} erottaa Karelissa kansiot toisistaan`;
      const byte = Module._karel_cp437_of(c.codePointAt(0));
      if (byte < 0) return `merkkiä ${c} ei ole Karelin merkistössä (koodisivu 437)`;
      if (byte < 0x20) return `merkkiä ${c} ei voi kirjoittaa Karelissa`;
    }
    if (name.startsWith('.')) return 'piste nimen alussa piilottaa tiedoston Karelin luettelosta';
    if (/^[a-z]:/i.test(name)) return `${name.slice(0, 2)} nimen alussa on Karelissa levyaseman tunnus`;
    if ([...name].length > MaxNameLength) return `nimi on liian pitkä (yli ${MaxNameLength} merkkiä)`;
    if (!KarelFile.test(name)) {
      return 'Karel lukee vain .KGB-, .KAR- ja .TAVOITE-tiedostoja (ja niiden .save-varakopioita)';
    }
    return null;
  }

  function sizeProblem(name, size) {
    if (size > MaxFileBytes) {
      return `tiedosto on liian suuri (${size.toLocaleString('fi-FI')} tavua, enintään 1 Mt eli ` +
             `${MaxFileBytes.toLocaleString('fi-FI')} tavua)`;
    }
    if (WorldFile.test(name) && size < WorldBytes) {
      return `tiedosto on liian lyhyt kentäksi (${size} tavua, kentässä on ${WorldBytes})`;
    }
    return null;
  }

  // ---- Dialogs ----

  // Resolves to the value the dialog was closed with ('' for Esc or Peruuta).
  function openDialog(dialog) {
    return new Promise((resolve) => {
      dialog.returnValue = '';
      dialog.addEventListener('close', () => resolve(dialog.returnValue), { once: true });
      dialog.showModal();
    });
  }

  for (const dialog of document.querySelectorAll('dialog')) {
    for (const button of dialog.querySelectorAll('button[data-answer]')) {
      button.addEventListener('click', () => dialog.close(button.dataset.answer));
    }
  }

  // A question with two answers: true for the first.
  async function ask(text, yes, no) {
    byId('ask-text').textContent = text;
    byId('ask-yes').textContent = yes;
    byId('ask-no').textContent = no;
    return (await openDialog(byId('ask-dialog'))) === 'yes';
  }

  // Up and Down move between the buttons of a list, Home and End to its ends.
  function listKeys(list) {
    list.addEventListener('keydown', (event) => {
      const buttons = [...list.querySelectorAll('button')];
      const at = buttons.indexOf(document.activeElement);
      const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: buttons.length - 1 }[event.key];
      if (to === undefined || buttons.length === 0) return;
      event.preventDefault();
      buttons[Math.max(0, Math.min(buttons.length - 1, to))].focus();
    });
  }
  listKeys(byId('files-list'));
  listKeys(byId('copies-list'));

  function button(text, onClick) {
    const element = document.createElement('button');
    element.type = 'button';
    element.textContent = text;
    element.addEventListener('click', onClick);
    return element;
  }

  // One of the given files, chosen from a list in Karel's order; null when cancelled. An
  // entry for all of them, when named, comes first and answers true.
  async function chooseFile(title, names, all = null) {
    const dialog = byId('files-dialog');
    byId('files-title').textContent = title;
    const list = byId('files-list');
    list.replaceChildren(...listed(names).map((name) => button(name, () => dialog.close(`file:${name}`))));
    if (all !== null && names.length > 0) {
      const every = button(all, () => dialog.close('all'));
      every.className = 'all';
      list.prepend(every);
    }
    if (names.length === 0) list.textContent = 'Kansio on tyhjä.';
    const answer = await openDialog(dialog);
    if (answer === 'all') return true;
    return answer.startsWith('file:') ? answer.slice(5) : null;
  }

  // A name typed for a file, checked before the dialog closes; null when cancelled.
  async function askName(title, start, action) {
    const dialog = byId('name-dialog');
    const input = byId('name-input');
    byId('name-title').textContent = title;
    byId('name-ok').textContent = action;
    byId('name-problem').textContent = '';
    input.value = start;
    const answer = openDialog(dialog);
    input.focus();
    input.setSelectionRange(0, start.replace(KarelFile, '').length);
    return (await answer) === 'ok' ? input.value.normalize('NFC') : null;
  }

  byId('name-form').addEventListener('submit', (event) => {
    const name = byId('name-input').value.normalize('NFC');
    let problem = nameProblem(name);
    if (problem === null && KarelFolder.isDirectory(name)) problem = 'kansiossa on samanniminen kansio';
    if (problem === null) return;
    event.preventDefault();
    byId('name-problem').textContent = `Nimi ei käy: ${problem}.`;
  });
  byId('name-input').addEventListener('input', () => { byId('name-problem').textContent = ''; });

  // What went wrong, file by file.
  function showReport(title, rows) {
    byId('report-title').textContent = title;
    byId('report-list').replaceChildren(...rows.map(([name, why]) => {
      const row = document.createElement('li');
      const strong = document.createElement('strong');
      strong.textContent = visible(name);
      row.append(strong, `: ${visible(why)}.`);
      return row;
    }));
    return openDialog(byId('report-dialog'));
  }

  // ---- The tools ----

  function download(name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([KarelFolder.read(name)], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Each file on its own: a refusal or a failure names the file and its reason, and the rest
  // are still imported.
  async function importFiles(files) {
    await KarelFolder.refresh();
    const taken = [];
    const kept = [];
    const refused = [];
    for (const file of files) {
      const name = file.name.normalize('NFC');
      try {
        let problem = nameProblem(name) ?? sizeProblem(name, file.size);
        if (problem === null && KarelFolder.isDirectory(name)) problem = 'kansiossa on samanniminen kansio';
        if (problem !== null) {
          refused.push([name, problem]);
          continue;
        }
        const existing = KarelFolder.find(name);
        if (existing !== null &&
            !(await ask(`Kansiossa on jo ${existing}. Korvataanko se tuotavalla tiedostolla ${name}?`,
                        'Korvaa', 'Älä korvaa'))) {
          kept.push(name);
          continue;
        }
        let bytes;
        try {
          bytes = new Uint8Array(await file.arrayBuffer());
        } catch (error) {
          refused.push([name, `tiedostoa ei voitu lukea tietokoneelta (${error.name})`]);
          continue;
        }
        // The file may have changed on the computer since it was chosen.
        problem = sizeProblem(name, bytes.length);
        if (problem !== null) {
          refused.push([name, problem]);
          continue;
        }
        await KarelFolder.store(name, bytes, existing);
        taken.push(name);
      } catch (error) {
        refused.push([name, KarelFolder.problemOf(error)]);
      }
    }
    const parts = [];
    if (taken.length > 0) parts.push(`Tuotu: ${taken.join(', ')}`);
    if (kept.length > 0) parts.push(`Ei korvattu: ${kept.join(', ')}`);
    if (refused.length > 0) parts.push(`Ei tuotu: ${refused.map(([name]) => visible(name)).join(', ')}`);
    if (parts.length > 0) showNote(`${parts.join('. ')}.`);
    updateCopies();
    // The import is over; the report stays until the pupil has read it.
    if (refused.length > 0) showReport('Näitä tiedostoja ei tuotu:', refused);
  }

  async function exportFile() {
    await KarelFolder.refresh();
    const name = await chooseFile('Mikä tiedosto viedään?', KarelFolder.names());
    if (name !== null) download(name);
  }

  async function removeFile(name) {
    if (!(await ask(`Poistetaanko ${name}? Poistettua tiedostoa ei saa takaisin.`, 'Poista', 'Peruuta'))) return;
    try {
      await KarelFolder.remove(name);
      showNote(`${name} poistettiin.`);
    } catch (error) {
      showNote(`${name} jäi poistamatta: ${KarelFolder.problemOf(error)}.`);
    }
  }

  async function deleteFile() {
    await KarelFolder.refresh();
    const name = await chooseFile('Mikä tiedosto poistetaan?', KarelFolder.names());
    if (name !== null) await removeFile(name);
  }

  // The new name, or null when nothing was renamed.
  async function renameTo(from, title, action, start) {
    const to = await askName(title, start, action);
    if (to === null || to === from) return null;
    const existing = KarelFolder.find(to);
    const replacing = existing !== null && existing !== from ? existing : null;
    if (replacing !== null && !(await ask(`Kansiossa on jo ${replacing}. Korvataanko se?`, 'Korvaa', 'Peruuta'))) {
      return null;
    }
    try {
      await KarelFolder.rename(from, to, replacing);
      return to;
    } catch (error) {
      showNote(`${from} jäi ennalleen: ${KarelFolder.problemOf(error)}.`);
      return null;
    }
  }

  async function renameFile() {
    await KarelFolder.refresh();
    const from = await chooseFile('Minkä tiedoston nimi muutetaan?', KarelFolder.names());
    if (from === null) return;
    const to = await renameTo(from, `Uusi nimi tiedostolle ${from}:`, 'Nimeä', from);
    if (to !== null) showNote(`${from} on nyt ${to}.`);
  }

  // ---- The lesson ----

  // The lesson's files as the site has them, one or all, into the folder: a file of the same
  // name that differs is replaced only when the pupil says so.
  async function restoreLesson() {
    await KarelFolder.refresh();
    const files = await KarelFolder.lessonFiles();
    if (files === null || files.length === 0) {
      showNote('Tehtäviä ei saatu palvelimelta: yritä uudelleen, kun verkko toimii.');
      return;
    }
    const chosen = await chooseFile('Mikä tehtävän tiedosto palautetaan alkuperäiseksi?',
                                    files.map((file) => file.name), 'Kaikki tehtävät');
    if (chosen === null) return;
    const wanted = chosen === true ? files : files.filter((file) => file.name === chosen);
    const missing = [];
    const differing = [];
    for (const file of wanted) {
      if (KarelFolder.isDirectory(file.name)) continue;
      const existing = KarelFolder.find(file.name);
      if (existing === null) missing.push([file, null]);
      else if (existing !== file.name || !KarelBytes.same(KarelFolder.read(existing), file.bytes)) {
        differing.push([file, existing]);
      }
    }
    let replacing = [];
    if (differing.length > 0) {
      const names = differing.map(([, existing]) => existing).join(', ');
      const question = differing.length === 1
        ? `Tiedosto ${names} on muuttunut. Korvataanko se tehtävän alkuperäisellä?`
        : `Nämä tiedostot ovat muuttuneet: ${names}. Korvataanko ne tehtävien alkuperäisillä?`;
      if (await ask(question, 'Korvaa', missing.length > 0 ? 'Vain puuttuvat' : 'Älä korvaa')) {
        replacing = differing;
      }
    }
    const restored = [];
    for (const [file, existing] of [...missing, ...replacing]) {
      await KarelFolder.store(file.name, file.bytes, existing);
      restored.push(file.name);
    }
    if (restored.length > 0) showNote(`Palautettu: ${restored.join(', ')}.`);
    else if (differing.length === 0) showNote('Tehtävän tiedostot ovat kansiossa alkuperäisinä.');
    else showNote('Mitään ei korvattu.');
  }

  // ---- Emergency copies ----

  function copies() {
    return listed(KarelFolder.names().filter(KarelFolder.isCopy));
  }

  function isProgram(name) {
    return /\.kgb$/i.test(KarelFolder.original(name));
  }

  function when(date) {
    const minutes = String(date.getMinutes()).padStart(2, '0');
    return `${date.getDate()}.${date.getMonth() + 1}.${date.getFullYear()} klo ${date.getHours()}.${minutes}`;
  }

  // The name a copy is proposed to get back: the name it had, or where that is taken (the
  // lesson world it was made from, say) the first of NAME-2.KGB, NAME-3.KGB … that is free.
  function freeName(original) {
    if (KarelFolder.find(original) === null && !KarelFolder.isDirectory(original)) return original;
    const dot = original.lastIndexOf('.');
    const [stem, extension] = dot > 0 ? [original.slice(0, dot), original.slice(dot)] : [original, ''];
    for (let n = 2; ; n++) {
      const name = `${stem}-${n}${extension}`;
      if (KarelFolder.find(name) === null && !KarelFolder.isDirectory(name)) return name;
    }
  }

  // A copy becomes the program or world it was, under a name that replaces nothing unless the
  // pupil types one that does (and then says so).
  async function restoreCopy(name) {
    const program = isProgram(name);
    const to = await renameTo(name, `Varakopio ${name} palautetaan ${program ? 'ohjelmaksi' : 'kentäksi'} nimellä:`,
                              'Palauta', freeName(KarelFolder.original(name)));
    if (to === null) return;
    showNote(`${to} on palautettu. Lataa se Karelissa: päävalikosta ` +
             `${program ? 'F2 (teksti) ja F1 (lataa)' : 'F1 (kenttä) ja F1 (lataa)'}.`, true);
  }

  async function showCopies() {
    await KarelFolder.refresh();
    const dialog = byId('copies-dialog');
    const list = byId('copies-list');
    list.replaceChildren(...copies().map((name) => {
      const row = document.createElement('div');
      row.className = 'copy';
      const label = document.createElement('span');
      const what = document.createElement('small');
      what.textContent = `${isProgram(name) ? 'ohjelma' : 'kenttä'}, ${when(KarelFolder.modified(name))}`;
      label.append(name, what);
      row.append(label, button('Palauta', () => dialog.close(`restore:${name}`)),
                 button('Vie', () => dialog.close(`export:${name}`)),
                 button('Poista', () => dialog.close(`delete:${name}`)));
      return row;
    }));
    if (list.childElementCount === 0) list.textContent = 'Varakopioita ei ole.';
    const answer = await openDialog(dialog);
    const split = answer.indexOf(':');
    const [action, name] = [answer.slice(0, split), answer.slice(split + 1)];
    if (action === 'restore') await restoreCopy(name);
    else if (action === 'export') download(name);
    else if (action === 'delete') await removeFile(name);
  }

  function updateCopies() {
    const count = copies().length;
    copiesButton.hidden = count === 0;
    copiesButton.textContent = `Varakopiot (${count})`;
  }

  // ---- The tool bar ----

  // One tool at a time, and only once the folder is there.
  let running = Promise.resolve();
  function tool(run) {
    return () => {
      if (!ready || busy) return running;
      busy = true;
      running = (async () => {
        try {
          await run();
        } catch (error) {
          // Karel goes on whatever a tool met; the pupil hears what it was.
          showNote(`Toiminto keskeytyi: ${KarelFolder.problemOf(error)}.`, true);
        } finally {
          busy = false;
          updateCopies();
        }
      })();
      // What was written is kept once the tool at work has finished, too.
      KarelFolder.track(running);
      return running;
    };
  }

  byId('import').addEventListener('click', () => {
    if (ready && !busy) importInput.click();
  });
  importInput.addEventListener('change', () => {
    const files = [...importInput.files];
    importInput.value = '';
    tool(() => importFiles(files))();
  });
  byId('export').addEventListener('click', tool(exportFile));
  byId('rename').addEventListener('click', tool(renameFile));
  byId('delete').addEventListener('click', tool(deleteFile));
  copiesButton.addEventListener('click', tool(showCopies));
  byId('lesson').addEventListener('click', tool(restoreLesson));

  // A failure to store stays told until a later write goes through ('').
  KarelFolder.setReporter((text) => {
    if (text !== '') showNote(text, true);
    else if (note.textContent.startsWith('Selain ei tallentanut')) showNote('');
  });
  KarelFolder.onChange(updateCopies);
  KarelFolder.ready.then(() => {
    ready = true;
    const found = copies();
    updateCopies();
    if (found.length > 0) {
      showNote(`Tallentamatonta työtä on tallessa: ${found.join(', ')}. Palauta se Varakopiot-painikkeesta.`, true);
    }
  }).catch(() => {});
})();
