// The tool bar's files: delete after a question and rename with the name checked; the export
// list in Karel's own order at any window size; emergency copies announced when the page opens
// and brought back as the program or world they were; every import refusal with its real
// reason; and a save that the browser's storage refuses reported as a disk error.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { engine, Karel, launchBrowser, sharedSite, startServer, tempDir } from './harness.mjs';

const site = sharedSite();
const Walk = Buffer.from('BEGINNING-OF-PROGRAM\r\nMOVE;\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n', 'latin1');
const World = Buffer.alloc(1674, 5);

function filesIn(dir, files) {
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return Object.keys(files).map((name) => path.join(dir, name));
}

async function openTool(karel, button, name) {
  await karel.page.click(button);
  await karel.page.waitForSelector('#files-dialog[open]');
  await karel.clickButton('#files-list button', name);
}

async function answer(karel, selector) {
  await karel.page.waitForSelector('#ask-dialog[open]');
  const question = await karel.page.$eval('#ask-text', (e) => e.textContent);
  await karel.page.click(selector);
  await karel.page.waitForSelector('#ask-dialog:not([open])');
  return question;
}

async function typeName(karel, name) {
  await karel.page.waitForSelector('#name-dialog[open]');
  await karel.page.$eval('#name-input', (input) => { input.value = ''; });
  await karel.page.type('#name-input', name);
  await karel.page.click('#name-ok');
}

async function reportRows(karel) {
  await karel.page.waitForSelector('#report-dialog[open]');
  const rows = await karel.page.$$eval('#report-list li', (items) => items.map((e) => e.textContent));
  await karel.page.click('#report-close');
  return rows;
}

test('delete asks first and rename checks the new name; both reach the storage', async () => {
  const dir = tempDir();
  const karel = await site.openAtMainMenu();
  await karel.importFiles(...filesIn(dir, { 'POIS.KGB': Walk, 'VANHA.KGB': Walk, 'TOINEN.KGB': World.subarray(0, 10) }));

  await openTool(karel, '#delete', 'POIS.KGB');
  assert.equal(await answer(karel, '#ask-no'), 'Poistetaanko POIS.KGB? Poistettua tiedostoa ei saa takaisin.');
  assert.ok((await karel.folder()).includes('POIS.KGB'), 'Peruuta keeps the file');
  await openTool(karel, '#delete', 'POIS.KGB');
  await answer(karel, '#ask-yes');
  await karel.saved();
  assert.ok(!(await karel.folder()).includes('POIS.KGB'));
  assert.match(await karel.note(), /POIS\.KGB poistettiin/);

  // Names Karel could not use are refused in the dialog, with the reason, until one will do.
  await openTool(karel, '#rename', 'VANHA.KGB');
  await karel.page.waitForSelector('#name-dialog[open]');
  assert.equal(await karel.page.$eval('#name-input', (e) => e.value), 'VANHA.KGB');
  const refused = [
    ['', /nimi puuttuu/],
    ['UUSI*.KGB', /jokerimerkki \*/],
    ['UUSI.TXT', /vain \.KGB-, \.KAR- ja \.TAVOITE-tiedostoja/],
    ['UUSI€.KGB', /merkkiä € ei ole Karelin merkistössä/],
    ['.UUSI.KGB', /piste nimen alussa/],
    ['C:UUSI.KGB', /C: nimen alussa on Karelissa levyaseman tunnus/],
    [`${'A'.repeat(252)}.KGB`, /nimi on liian pitkä \(yli 255 merkkiä\)/],
  ];
  for (const [name, reason] of refused) {
    await typeName(karel, name);
    assert.match(await karel.page.$eval('#name-problem', (e) => e.textContent), reason, name);
    assert.equal(await karel.page.$eval('#name-dialog', (e) => e.open), true, name);
  }
  await typeName(karel, 'UUSI.KGB');
  await karel.page.waitForSelector('#name-dialog:not([open])');

  // A name that is taken, apart from case, is replaced only after a question.
  await openTool(karel, '#rename', 'UUSI.KGB');
  await typeName(karel, 'toinen.kgb');
  assert.equal(await answer(karel, '#ask-yes'), 'Kansiossa on jo TOINEN.KGB. Korvataanko se?');
  await karel.saved();
  const expected = ['toinen.kgb'];
  const mine = (names) => names.filter((name) => /^(pois|vanha|uusi|toinen)\./i.test(name));
  assert.deepEqual(mine(await karel.folder()), expected);
  assert.deepEqual(await karel.readFile('toinen.kgb'), Walk);

  // As the storage has it.
  const again = await site.openAtMainMenu();
  assert.deepEqual(mine(await again.folder()), expected);
  assert.deepEqual(await again.readFile('toinen.kgb'), Walk);
  assert.deepEqual([...karel.errors, ...again.errors], []);
  await karel.page.close();
  await again.page.close();
});

test('the export list is in Karel\'s own order and usable with 50 files in any window', async () => {
  const dir = tempDir();
  // Case aside first, in code page 437 (ä and Ä are 0x84 and 0x8E, Å 0x8F, ö 0x94).
  const ordered = ['10.KGB', '9.KGB', 'A.KGB', 'b.KGB', 'Z.KGB', '_.KGB', 'ä.KGB', 'Å.KGB', 'ö.KGB'];
  const many = Object.fromEntries(Array.from({ length: 50 }, (_, i) => [`M${String(i).padStart(2, '0')}.KAR`, World]));
  const browser = await launchBrowser();  // a folder of these files alone
  const karel = await site.openAtMainMenu(browser);
  const shuffled = [...ordered].reverse();
  await karel.importFiles(...filesIn(dir, Object.fromEntries(shuffled.map((name) => [name, Walk]))),
                          ...filesIn(dir, many));

  await karel.page.click('#export');
  await karel.page.waitForSelector('#files-dialog[open]');
  const exported = await karel.page.$$eval('#files-list button', (b) => b.map((e) => e.textContent));
  await karel.page.click('#files-cancel');
  assert.deepEqual(exported.filter((name) => name.endsWith('.KGB')), ordered);
  // Karel's file dialog lists them in the same order.
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F1');
  await karel.waitForRow(1, 'TEKSTIN LATAUS:');
  await karel.waitForRow(4 + ordered.length - 1, ordered[ordered.length - 1]);
  const rows = (await karel.screen()).split('\n').slice(3, 3 + ordered.length);
  assert.deepEqual(rows.map((row) => [...row].slice(40).join('').trim()), ordered);
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');

  for (const [width, height] of [[800, 600], [360, 300]]) {
    await karel.page.setViewport({ width, height });
    await karel.page.click('#export');
    await karel.page.waitForSelector('#files-dialog[open]');
    const look = await karel.page.evaluate(() => {
      const inside = (element) => {
        const box = element.getBoundingClientRect();
        return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
      };
      const list = document.getElementById('files-list');
      return { cancel: inside(document.getElementById('files-cancel')),
               scrolls: list.scrollHeight > list.clientHeight };
    });
    assert.deepEqual(look, { cancel: true, scrolls: true }, `${width}×${height}`);
    await karel.screenshot(`export-list-${width}x${height}.png`);
    // The last file can be scrolled to, and Peruuta closes the list.
    const last = (await karel.page.$$('#files-list button')).at(-1);
    assert.equal(await last.evaluate((button) => {
      button.scrollIntoView();
      const box = button.getBoundingClientRect();
      const list = document.getElementById('files-list').getBoundingClientRect();
      return box.top >= list.top && box.bottom <= list.bottom + 1;
    }), true);
    await karel.page.click('#files-cancel');
    await karel.page.waitForSelector('#files-dialog:not([open])');
  }
  assert.deepEqual(karel.errors, []);
  await browser.close();
});

test('emergency copies are announced when the page opens and come back as the work they were', async () => {
  const dir = tempDir();
  const karel = await site.openAtMainMenu();
  await karel.typeInEditor('BEGINNING-OF-PROGRAM');
  await karel.page.goto('about:blank');  // closed with the text unsaved

  // The next page says so at once, and the copy comes back as a program under its old name.
  const again = await site.openAtMainMenu();
  await again.page.waitForFunction(() => /karel\.KGB\.save/.test(document.getElementById('note').textContent));
  assert.match(await again.note(), /^Tallentamatonta työtä on tallessa: karel\.KGB\.save\./);
  assert.equal(await again.page.$eval('#copies', (e) => (e.hidden ? '' : e.textContent)), 'Varakopiot (1)');
  await again.screenshot('copies-announced.png');
  await again.page.click('#copies');
  await again.page.waitForSelector('#copies-dialog[open]');
  assert.match(await again.page.$eval('#copies-list', (e) => e.textContent), /karel\.KGB\.saveohjelma, \d+\.\d+\.\d{4} klo \d+\.\d\d/);
  await again.screenshot('copies-dialog.png');
  await again.clickButton('#copies-list button', 'Palauta');
  await again.page.waitForSelector('#name-dialog[open]');
  assert.equal(await again.page.$eval('#name-input', (e) => e.value), 'karel.KGB');
  await again.page.click('#name-ok');
  await again.page.waitForFunction(() => /palautettu/.test(document.getElementById('note').textContent));
  assert.match(await again.note(), /^karel\.KGB on palautettu\. Lataa se Karelissa: päävalikosta F2 \(teksti\) ja F1 \(lataa\)\.$/);
  assert.equal(await again.page.$eval('#copies', (e) => e.hidden), true);
  assert.deepEqual((await again.folder()).filter((name) => name.startsWith('karel.')), ['karel.KGB']);
  await again.loadProgram('karel.KGB');
  await again.press('F2');
  await again.waitForRow(2, 'BEGINNING-OF-PROGRAM');
  await again.press('Ctrl+P');
  await again.waitForRow(1, 'PÄÄVALIKKO:');

  // Copies exported elsewhere come back in by import, a world's as a world.
  await again.importFiles(...filesIn(dir, { 'MAA.KAR': World.subarray(0), 'MAA.KAR.save.2': Buffer.alloc(1674, 7) }));
  assert.equal(await again.page.$eval('#copies', (e) => e.textContent), 'Varakopiot (1)');
  await again.page.click('#copies');
  await again.page.waitForSelector('#copies-dialog[open]');
  assert.match(await again.page.$eval('#copies-list', (e) => e.textContent), /MAA\.KAR\.save\.2kenttä/);
  // Its own name is taken (by the world it was made from): the name proposed replaces nothing.
  await again.clickButton('#copies-list button', 'Palauta');
  await again.page.waitForSelector('#name-dialog[open]');
  assert.equal(await again.page.$eval('#name-input', (e) => e.value), 'MAA-2.KAR');
  await again.page.click('#name-ok');
  await again.page.waitForFunction(() => /palautettu/.test(document.getElementById('note').textContent));
  assert.equal(await again.page.$eval('#ask-dialog', (e) => e.open), false, 'no question');
  await again.saved();
  assert.deepEqual(await again.readFile('MAA-2.KAR'), Buffer.alloc(1674, 7));
  assert.deepEqual(await again.readFile('MAA.KAR'), World);
  assert.match(await again.note(), /päävalikosta F1 \(kenttä\) ja F1 \(lataa\)/);
  assert.deepEqual(again.errors, []);
  await karel.page.close();
  await again.page.close();
});

test('every import refusal says its real reason, and the other files are imported', async () => {
  const dir = tempDir();
  const karel = await site.openAtMainMenu();
  await karel.page.evaluate(() => {
    Module.FS.mkdir('/karel/KANSIO.KGB');
    // The browser's storage is full for one file.
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (String(key).endsWith('/TAYSI.KGB')) throw new DOMException('täynnä', 'QuotaExceededError');
      return put.apply(this, arguments);
    };
  });
  const cases = [
    ['ohjelmä€.kgb', Walk, 'merkkiä € ei ole Karelin merkistössä (koodisivu 437)'],
    ['KUVA.PNG', Walk, 'Karel lukee vain .KGB-, .KAR- ja .TAVOITE-tiedostoja (ja niiden .save-varakopioita)'],
    ['TÄHTI*.KGB', Walk, 'nimessä on jokerimerkki *, jolla Karel hakee tiedostoja'],
    ['KYSY?.KAR', World, 'nimessä on jokerimerkki ?, jolla Karel hakee tiedostoja'],
    ['SYDÄN♥.KGB', Walk, 'merkkiä ♥ ei voi kirjoittaa Karelissa'],
    ['.PIILO.KGB', Walk, 'piste nimen alussa piilottaa tiedoston Karelin luettelosta'],
    ['A:LEVY.KGB', Walk, 'A: nimen alussa on Karelissa levyaseman tunnus'],
    ['ISO.KGB', Buffer.alloc(1024 * 1024 + 1, 'MOVE; '),
     'tiedosto on liian suuri (1 048 577 tavua, enintään 1 Mt eli 1 048 576 tavua)'],
    ['LYHYT.KAR', World.subarray(0, 1673), 'tiedosto on liian lyhyt kentäksi (1673 tavua, kentässä on 1674)'],
    ['KANSIO.KGB', Walk, 'kansiossa on samanniminen kansio'],
    ['TAYSI.KGB', Walk, 'selaimen tallennustila on täynnä'],
    // A character that turns the line's direction or is not seen shows as its code, in the
    // name and the reason alike.
    ['OIKEA\u202eBGK.KGB', Walk, 'merkkiä <U+202E> ei ole Karelin merkistössä (koodisivu 437)', 'OIKEA<U+202E>BGK.KGB'],
    ['NOLLA\u200bVALI.KGB', Walk, 'merkkiä <U+200B> ei ole Karelin merkistössä (koodisivu 437)', 'NOLLA<U+200B>VALI.KGB'],
  ];
  // A name written with a combining mark (as macOS keeps them) is the same name.
  const taken = { 'HYVÄ.KGB': Walk, 'KENTTA\u0308.KAR': World };
  await karel.importFiles(...filesIn(dir, Object.fromEntries(cases.map(([name, bytes]) => [name, bytes]))),
                          ...filesIn(dir, taken));
  // (Numbers are grouped with a no-break space.)
  const rows = (await reportRows(karel)).map((row) => row.replace(/[\u00a0\u202f]/g, ' '));
  assert.deepEqual(rows, cases.map(([name, , reason, shown]) => `${shown ?? name}: ${reason}.`));
  const folder = await karel.folder();
  assert.ok(folder.includes('HYVÄ.KGB') && folder.includes('KENTTÄ.KAR'), folder.join());
  assert.ok(!folder.includes('TAYSI.KGB'), 'a file the storage refused is not in the folder either');
  assert.match(await karel.note(), /^Tuotu: HYVÄ\.KGB, KENTTÄ\.KAR\. Ei tuotu: ohjelmä€\.kgb, KUVA\.PNG/);

  // A file that went away from the computer while the pupil was asked about replacing.
  const [gone] = filesIn(dir, { 'POISTUU.KGB': Walk });
  await karel.importFiles(gone);
  const [chooser] = await Promise.all([karel.page.waitForFileChooser(), karel.page.click('#import')]);
  await chooser.accept([gone]);
  await karel.page.waitForSelector('#ask-dialog[open]');
  fs.unlinkSync(gone);
  await karel.page.click('#ask-yes');
  const [row] = await reportRows(karel);
  assert.match(row, /^POISTUU\.KGB: tiedostoa ei voitu lukea tietokoneelta \(\w+\)\.$/);
  assert.deepEqual(await karel.readFile('POISTUU.KGB'), Walk);
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
});

test('a save the browser\'s storage refuses is a disk error and leaves the file as stored', async () => {
  const dir = tempDir();
  const karel = await site.openAtMainMenu();
  await karel.importFiles(...filesIn(dir, { 'VANHA.KGB': Walk }));
  // Each write of these two ends in a refusal, as a full storage ends it.
  await karel.page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.refuse = true;
    IDBObjectStore.prototype.put = function (value, key) {
      const request = put.apply(this, arguments);
      if (window.refuse && /\/(VANHA|UUSI)\.KGB$/.test(String(key))) this.transaction.abort();
      return request;
    };
  });
  const text = ['BEGINNING-OF-PROGRAM', 'TURNLEFT;', 'TURNOFF', 'END-OF-PROGRAM'];
  for (const name of ['VANHA.KGB', 'UUSI.KGB']) {
    await karel.saveProgramAs(text, name);
    await karel.waitFor('L E V Y V I R H E !');
    await karel.press('Enter');
    await karel.waitForRow(1, 'TEKSTI:');
    await karel.press('Ctrl+P');
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.match(await karel.note(), new RegExp(`Selain ei tallentanut: ${name.replace('.', '\\.')}`));
  }
  assert.deepEqual(await karel.readFile('VANHA.KGB'), Walk);
  assert.ok(!(await karel.folder()).includes('UUSI.KGB'));
  // The text is still unsaved, and saves once the storage takes it.
  await karel.page.evaluate(() => { window.refuse = false; });
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F3');
  await karel.waitForRow(1, 'TEKSTIN TALLETUS:');
  await karel.press('Ctrl+X');
  await karel.type('UUSI.KGB');
  await karel.press('Enter');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.idle();
  assert.equal(await karel.note(), '', 'the failure no longer told once a save went through');
  const again = await Karel.open(site.browser, site.url);
  await again.waitForRow(1, 'PÄÄVALIKKO:');
  assert.deepEqual(await again.readFile('VANHA.KGB'), Walk);
  assert.equal((await again.readFile('UUSI.KGB')).toString('latin1'), text.map((l) => `${l}\r\n`).join(''));
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
  await again.page.close();
});

test('a full storage in Firefox is told as full, however Firefox refuses the writes after the first', async (t) => {
  if (engine !== 'firefox') {
    t.skip('a small storage is a setting of Firefox');
    return;
  }
  const server = await startServer();
  const browser = await launchBrowser(undefined, 'firefox', { 'dom.quotaManager.temporaryStorage.fixedLimit': 3000 });
  try {
    const karel = await Karel.open(browser, `${server.url}/`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    // Files that do not compress, until the storage is full.
    const refusals = await karel.page.evaluate(async () => {
      const seen = [];
      for (let i = 0; i < 6; i++) {
        const bytes = new Uint8Array(1000000);
        for (let at = 0; at < bytes.length; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
        try {
          await KarelFolder.store(`ISO${i}.KGB`, bytes, null);
        } catch (error) {
          seen.push(KarelFolder.problemOf(error));
        }
      }
      return seen;
    });
    assert.ok(refusals.length > 0);
    for (const problem of refusals) assert.equal(problem, 'selaimen tallennustila on täynnä');
    await karel.saveProgramAs(['BEGINNING-OF-PROGRAM', 'TURNOFF', 'END-OF-PROGRAM'], 'PIENI.KGB');
    await karel.waitFor('L E V Y V I R H E !');
    assert.equal(await karel.note(), 'Selain ei tallentanut: PIENI.KGB: selaimen tallennustila on täynnä.');
    assert.deepEqual(karel.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('the lesson comes back from the tool bar: a file removed, then all, a changed one only when asked', async () => {
  const dir = tempDir();
  const karel = await site.openAtMainMenu();
  const { page } = karel;
  const lesson = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../examples');
  const original = (name) => fs.readFileSync(path.join(lesson, name));
  const note = () => page.waitForFunction(() => document.getElementById('note').textContent !== '').then(() => karel.note());
  const clearNote = () => page.$eval('#note', (e) => { e.textContent = ''; });
  // The note once it begins so (notes of earlier steps may still come in), or as it is then.
  const noteStarting = (start) => page.waitForFunction((s) => document.getElementById('note').textContent.startsWith(s),
    { timeout: 5000 }, start).catch(() => {}).then(() => karel.note());

  // Removed by mistake, brought back by name.
  await openTool(karel, '#delete', '03PORTA.KAR');
  await answer(karel, '#ask-yes');
  await karel.saved();
  assert.ok(!(await karel.folder()).includes('03PORTA.KAR'));
  await clearNote();
  await openTool(karel, '#lesson', '03PORTA.KAR');
  assert.equal(await note(), 'Palautettu: 03PORTA.KAR.');
  await karel.saved();
  assert.deepEqual(await karel.readFile('03PORTA.KAR'), original('03PORTA.KAR'));

  // A world of the pupil's over the lesson's, and another removed: all of them back, the
  // changed one only if the pupil says so.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
  await chooser.accept(filesIn(dir, { '01SEINA.KAR': World }));
  await answer(karel, '#ask-yes');
  await karel.saved();
  await openTool(karel, '#delete', '02OIKEA.TAVOITE');
  await answer(karel, '#ask-yes');
  // The removal's own note first, so that it cannot come after the note is cleared.
  assert.equal(await noteStarting('02OIKEA.TAVOITE'), '02OIKEA.TAVOITE poistettiin.');
  await karel.saved();
  await clearNote();
  await page.click('#lesson');
  await page.waitForSelector('#files-dialog[open]');
  await karel.screenshot('lesson-restore.png');
  await karel.clickButton('#files-list button', 'Kaikki tehtävät');
  assert.equal(await answer(karel, '#ask-no'), 'Tiedosto 01SEINA.KAR on muuttunut. Korvataanko se tehtävän alkuperäisellä?');
  assert.equal(await noteStarting('Palautettu'), 'Palautettu: 02OIKEA.TAVOITE.');
  await karel.saved();
  assert.deepEqual(await karel.readFile('01SEINA.KAR'), World);
  assert.deepEqual(await karel.readFile('02OIKEA.TAVOITE'), original('02OIKEA.TAVOITE'));
  // And now replaced too, asked once more.
  await clearNote();
  await openTool(karel, '#lesson', '01SEINA.KAR');
  assert.match(await answer(karel, '#ask-yes'), /^Tiedosto 01SEINA\.KAR on muuttunut\./);
  assert.equal(await note(), 'Palautettu: 01SEINA.KAR.');
  await karel.saved();
  assert.deepEqual(await karel.readFile('01SEINA.KAR'), original('01SEINA.KAR'));
  // Everything as the lesson has it: nothing to do, nothing asked.
  await clearNote();
  await openTool(karel, '#lesson', 'Kaikki tehtävät');
  assert.equal(await note(), 'Tehtävän tiedostot ovat kansiossa alkuperäisinä.');
  // A new tab sees the same folder.
  const again = await site.openAtMainMenu();
  assert.deepEqual(await again.readFile('01SEINA.KAR'), original('01SEINA.KAR'));
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
  await again.page.close();
});
