// Files between the computer and Karel's folder in the browser: the tool bar's import and
// export keep every byte, imported files run, work left unsaved when the page goes away comes
// back as an emergency copy, and a compile error shows its word highlighted in the grid.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { downloadingContext, launchBrowser, sharedSite, tempDir } from './harness.mjs';

const site = sharedSite();

// CP437 text with CR LF, as the terminal program writes it.
const Walk = Buffer.from('BEGINNING-OF-PROGRAM\r\n  WHILE FRONT-IS-CLEAR DO\r\n    MOVE;\r\n' +
                         '  TURNOFF\r\nEND-OF-PROGRAM\r\n', 'latin1');
// "kävelee seinään" with ä as 0x84, a byte that UTF-8 would never write alone.
const Finnish = Buffer.from('k\x84velee sein\x84\x84n\r\n', 'latin1');

test('imported files keep their bytes, run, and export unchanged', async () => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'SEINA.KGB'), Walk);
  const world = Buffer.alloc(1674);
  fs.writeFileSync(path.join(dir, 'TYHJA.KAR'), world);
  fs.writeFileSync(path.join(dir, 'KUVA.PNG'), 'not a Karel file');
  fs.writeFileSync(path.join(dir, 'SANAT.KGB'), Finnish);
  await site.start();
  const downloads = tempDir();
  const context = await downloadingContext(site.browser, downloads);
  const karel = await site.openAtMainMenu(context);
  await karel.importFiles(path.join(dir, 'SEINA.KGB'), path.join(dir, 'TYHJA.KAR'),
                          path.join(dir, 'KUVA.PNG'), path.join(dir, 'SANAT.KGB'));
  const folder = await karel.folder();
  assert.ok(folder.includes('SEINA.KGB') && folder.includes('TYHJA.KAR'), folder.join());
  assert.ok(!folder.includes('KUVA.PNG'), 'only Karel files are imported');
  assert.match(await karel.note(), /KUVA\.PNG/);
  // The refusal and its reason wait until they are read.
  await karel.page.waitForSelector('#report-dialog[open]');
  assert.match(await karel.page.$eval('#report-list', (e) => e.textContent),
               /KUVA\.PNG: Karel lukee vain \.KGB-, \.KAR- ja \.TAVOITE-tiedostoja/);
  await karel.page.click('#report-close');
  assert.deepEqual(await karel.readFile('SEINA.KGB'), Walk);

  assert.deepEqual(await karel.readFile('SANAT.KGB'), Finnish);
  await karel.loadProgram('SANAT.KGB');
  // The menu's title may come a frame before the pane's rows.
  await karel.until((screen) => / kävelee seinään +$/.test(screen.split('\n')[1] ?? ''),
                    'the loaded program in the pane');
  await karel.loadProgram('SEINA.KGB');
  await karel.press('F3');
  await karel.waitFor('0=askellus');
  await karel.press('9');
  await karel.waitFor('TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // Export: the dialog lists the folder, a click downloads the file as it is.
  await karel.page.click('#export');
  await karel.page.waitForSelector('#files-dialog[open]');
  const names = await karel.page.$$eval('#files-list button', (b) => b.map((e) => e.textContent));
  assert.deepEqual([...names].sort(), await karel.folder());
  await karel.clickButton('#files-list button', 'SEINA.KGB');
  // Some browsers make the file first and fill it afterwards.
  const file = path.join(downloads, 'SEINA.KGB');
  const downloaded = () => (fs.existsSync(file) ? fs.readFileSync(file) : null);
  for (let i = 0; i < 100 && !Walk.equals(downloaded() ?? Buffer.alloc(0)); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.deepEqual(downloaded(), Walk);
  // Keys go to Karel again once the dialog is closed.
  assert.equal(await karel.page.$eval('#files-dialog', (e) => e.open), false);
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  assert.deepEqual(karel.errors, []);
  await context.close();
});

test('a new folder starts with the lesson: the worlds, goals and programs at the top of examples/', async () => {
  const examples = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../examples');
  const lesson = fs.existsSync(examples)
    ? fs.readdirSync(examples).filter((name) => /\.(kar|kgb|tavoite)$/i.test(name) &&
                                               fs.statSync(path.join(examples, name)).isFile()).sort()
    : [];
  const fresh = await launchBrowser();
  try {
    const karel = await site.openAtMainMenu(fresh);
    assert.deepEqual(await karel.folder(), lesson);
    for (const name of lesson) {
      assert.deepEqual(await karel.readFile(name), fs.readFileSync(path.join(examples, name)), name);
    }
    // Read only on that first start, and kept nowhere else.
    assert.equal(await karel.page.evaluate(() =>
      (Module.FS.analyzePath('/lesson').exists ? Module.FS.readdir('/lesson').length : 2)), 2);
  } finally {
    await fresh.close();
  }
});

test('unsaved work becomes emergency copies when the page goes away, one per work', async () => {
  const karel = await site.openAtMainMenu();
  await karel.typeInEditor('BEGINNING-OF-PROGRAM');
  // Hidden once while the pupil goes on typing: the copy holds what was there then...
  await karel.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  await karel.saved();
  assert.deepEqual((await karel.readFile('karel.KGB.save')).toString('latin1'),
                   'BEGINNING-OF-PROGRAM\r\n');
  // What a terminal would write to standard error, the page keeps.
  assert.deepEqual(await karel.page.evaluate(() => Module.karel.lastHangupNotes()),
                   ['Karel: Tallentamaton ohjelma tallennettiin tiedostoon karel.KGB.save']);
  await karel.press('Enter');
  await karel.type('MOVE');
  await karel.waitFor('MOVE');

  // ...and closing the page replaces it with the latest text.
  await karel.page.goto('about:blank');
  const again = await site.openAtMainMenu();
  const copies = (await again.folder()).filter((name) => name.includes('.save'));
  assert.deepEqual(copies, ['karel.KGB.save']);
  assert.equal((await again.readFile('karel.KGB.save')).toString('latin1'),
               'BEGINNING-OF-PROGRAM\r\nMOVE\r\n');
  await karel.page.close();

  // Nothing unsaved, nothing written.
  await again.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  await again.saved();
  assert.deepEqual((await again.folder()).filter((name) => name.includes('.save')), copies);
  await again.page.close();
});

test('a compile error highlights its word in the grid in the bar colours', async () => {
  const dir = tempDir();
  const broken = 'BEGINNING-OF-PROGRAM\r\n  MOVE;\r\n  HYPPAA;\r\n  TURNOFF\r\nEND-OF-PROGRAM\r\n';
  fs.writeFileSync(path.join(dir, 'VIRHE.KGB'), broken);
  const karel = await site.openAtMainMenu();
  await karel.importFiles(path.join(dir, 'VIRHE.KGB'));
  await karel.loadProgram('VIRHE.KGB');
  await karel.press('F3');
  // The error box in the message band, the word on its line in the text pane.
  const screen = await karel.waitFor('Kirjoitusvirhe');
  const row = screen.split('\n')[3];
  const column = [...row].indexOf('H', 40) + 1;
  assert.equal([...row].slice(column - 1, column + 5).join(''), 'HYPPAA');
  await new Promise((resolve) => setTimeout(resolve, 100));  // a frame for the colours
  const magenta = '#aa00aa';
  for (let x = column; x < column + 6; x++) assert.equal(await karel.cellLook(x, 4), magenta);
  assert.equal(await karel.cellLook(column + 6, 4), '#000000', 'the ; is not highlighted');
  assert.equal(await karel.cellLook(column, 3), '#000000', 'MOVE is not highlighted');
  await karel.press('Enter');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  await karel.page.close();
});

test('every change of a file reaches the storage once, by one path, from Karel and the tool bar alike', async () => {
  const karel = await site.openAtMainMenu();
  const { page } = karel;
  await page.evaluate(() => {
    window.commits = [];
    KarelFolder.onCommit((changes) => window.commits.push(
      ...changes.map(([path, entry]) => `${entry === null ? 'remove' : 'put'} ${path.split('/').pop()}`)));
  });
  const commits = async () => {
    await karel.saved();
    return page.evaluate(() => window.commits.splice(0));
  };
  const Lines = ['BEGINNING-OF-PROGRAM', 'TURNOFF', 'END-OF-PROGRAM'];
  // A save: the storage takes the file before the save writes it, and its writes in memory
  // (a new file renamed over the old) are not taken again.
  await karel.saveProgram(Lines, 'YKSI.KGB');
  assert.deepEqual(await commits(), ['put YKSI.KGB']);
  assert.deepEqual((await karel.readFile('YKSI.KGB')).toString('latin1'), `${Lines.join('\r\n')}\r\n`);
  // The tool bar's rename.
  await page.click('#rename');
  await page.waitForSelector('#files-dialog[open]');
  await karel.clickButton('#files-list button', 'YKSI.KGB');
  await page.waitForSelector('#name-dialog[open]');
  await page.$eval('#name-input', (input) => { input.value = 'KAKSI.KGB'; });
  await page.click('#name-ok');
  await page.waitForFunction(() => /KAKSI\.KGB/.test(document.getElementById('note').textContent));
  assert.deepEqual(await commits(), ['put KAKSI.KGB', 'remove YKSI.KGB']);
  // An emergency copy written as the page is hidden, and removed as Karel ends in order.
  await karel.typeInEditor('MOVE');
  await page.evaluate(() => Module.karel.paused(() => Module._karel_page_hidden()));
  assert.deepEqual(await commits(), ['put YKSI.KGB.save']);
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('Ctrl+P');
  await karel.waitFor('Olet nyt poistumassa Karelista.');
  await karel.press('k');
  await karel.waitFor('Ohjelmaan viimeksi tehtyjä muutoksia EI ole talletettu.');
  await karel.press('e');
  await page.waitForSelector('#ended:not([hidden])');
  assert.deepEqual(await commits(), ['remove YKSI.KGB.save']);
  assert.deepEqual(karel.errors, []);
  await page.close();
});
