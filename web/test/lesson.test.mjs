// A whole lesson in the browser, as a class does it: a world designed and saved, a program
// written and saved; the page reloaded, both loaded from the dialog's listing, the task read,
// the run single-stepped and finished at speed 9, the world put back with F4, Karel left and
// started again from the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Karel, sharedSite } from './harness.mjs';

const Program = [
  'BEGINNING-OF-PROGRAM',
  'DEFINE-NEW-INSTRUCTION TURNRIGHT AS ITERATE 3 TIMES TURNLEFT;',
  'DEFINE-NEW-INSTRUCTION TOWALL AS',
  'IF FRONT-IS-CLEAR THEN BEGIN MOVE; TOWALL END',
  'ELSE TURNRIGHT;',
  'BEGINNING-OF-EXECUTION',
  'WHILE NOT-NEXT-TO-A-BEEPER DO MOVE;',
  'PICKBEEPER;',
  'TOWALL;',
  'PUTBEEPER;',
  'TURNOFF',
  'END-OF-EXECUTION',
  'END-OF-PROGRAM',
];

const site = sharedSite();

// Place (x, y) of the world is drawn at column x, row y + 1.
async function place(karel, x, y) {
  return [...(await karel.row(y + 1))][x - 1];
}

async function designAndSaveTheWorld(karel) {
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('F2');
  await karel.waitForRow(1, 'KENTÄN SUUNNITTELU:');
  // Karel's start: (2, 22), heading east, no beepers in the bag.
  for (let i = 0; i < 10; i++) await karel.press('ArrowDown');
  await karel.press(' ', 'ArrowRight');
  await karel.waitFor('Montako beeperiä Karelilla on alussa pussissaan?');
  await karel.press('Enter');
  await karel.waitForGone('Montako beeperiä');
  // A beeper on (4, 22); a wall east of (6, 22), from the border square (7, 23) upwards.
  await karel.press('ArrowRight', 'F2');
  await karel.waitForRow(1, 'KENTÄN SUUNNITTELU:  Beepereitä: 1');
  await karel.press('F1', 'ArrowRight', 'F2', 'ArrowUp');
  await karel.waitForRow(23, '►─☺─┼║┼');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'KENTTÄ:');

  await karel.press('Ctrl+O');
  await karel.waitForRow(25, 'Anna tehtävän ohjeet');
  await karel.type('Hae beeperi ja vie se muurin viereen.');
  await karel.press('Escape');
  await karel.waitForRow(25, 'F1=lataa F2=muokkaa');

  await karel.press('F3');
  await karel.waitForRow(1, 'KENTÄN TALLENNUS:');
  await karel.type('LUOKKA.KAR');
  await karel.press('Enter');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
}

async function writeAndSaveTheProgram(karel) {
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F2');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  for (const line of Program) {
    await karel.type(line);
    await karel.press('Enter');
  }
  await karel.waitFor('END-OF-PROGRAM');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F3');
  await karel.waitForRow(1, 'TEKSTIN TALLETUS:');
  await karel.type('LUOKKA.KGB');
  await karel.press('Enter');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
}

// The dialog lists the files that match the pattern first, in order, case aside: the cursor
// goes down past the name and pattern rows to the file's entry.
async function chooseFromListing(karel, name, pattern) {
  const listed = (await karel.folder()).filter((file) => pattern.test(file))
    .sort((a, b) => a.toUpperCase().localeCompare(b.toUpperCase()));
  const index = listed.indexOf(name);
  assert.ok(index >= 0, `${name} in ${listed}`);
  // Rows 4-24 show the first 21 entries; further down the cursor scrolls the listing.
  await karel.waitForRow(4, listed[0]);
  if (index < 21) await karel.waitForRow(4 + index, name);
  for (let i = 0; i < index + 2; i++) await karel.press('ArrowDown');
  await karel.press('Enter');
}

test('a whole lesson: design, write, save, reload, load from the listing, run, F4, quit', async () => {
  const karel = await Karel.open(site.browser, site.url);
  await karel.waitForRow(25, 'F1=kenttä, F2=teksti, F3=ajo');
  await karel.screenshot('main-menu.png');
  await designAndSaveTheWorld(karel);
  await writeAndSaveTheProgram(karel);

  // The bytes are those the terminal program writes.
  const world = await karel.readFile('LUOKKA.KAR');
  assert.equal(world.length, 1674);
  const text = (await karel.readFile('LUOKKA.KGB')).toString('latin1');
  assert.ok(text.startsWith('BEGINNING-OF-PROGRAM\r\n'), text);
  assert.ok(text.includes('TOWALL END\r\n'), text);
  assert.ok(text.endsWith('END-OF-PROGRAM\r\n'), text);
  await karel.saved();

  // A new start of the page finds both in the folder, kept in IndexedDB.
  await karel.page.reload();
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTÄN LATAUS:');
  await chooseFromListing(karel, 'LUOKKA.KAR', /\.KAR$/i);
  await karel.waitForRow(23, '►─☺─┼║┼');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F1');
  await karel.waitForRow(1, 'TEKSTIN LATAUS:');
  await chooseFromListing(karel, 'LUOKKA.KGB', /\.KGB$/i);
  await karel.waitForRow(2, 'BEGINNING-OF-PROGRAM');
  await karel.waitForRow(1, 'TEKSTI:');

  // The task, read from the text editor.
  await karel.press('F2');
  await karel.waitForRow(25, '^O=ohje');
  await karel.press('Ctrl+O');
  await karel.waitForRow(12, 'Hae beeperi ja vie se muurin viereen.');
  await karel.press('Escape');
  await karel.waitForGone('Hae beeperi');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // Single steps: the WHILE, then its MOVE takes Karel onto the beeper.
  await karel.press('F3');
  await karel.waitForRow(1, 'AJO:');
  await karel.waitFor('0=askellus');
  await karel.press(' ', ' ');
  await karel.waitForRow(23, '║┼─►─┼║┼');
  await karel.screenshot('run-single-step.png');
  await karel.press('9');
  await karel.waitFor('TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)');
  // Karel at the wall, turned right (south), standing on the beeper it carried there.
  assert.equal(await place(karel, 6, 22), '▼');
  assert.equal(await place(karel, 4, 22), '┼');
  // Karel on a beeper blinks in the grid, as the PC's blinking attribute does.
  assert.deepEqual(await karel.glyphShown(6, 23, 1200), [false, true]);
  assert.deepEqual(await karel.glyphShown(5, 23, 600), [true], 'the grid line next to it stays');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // F4: the world as loaded again.
  await karel.press('F4');
  await karel.waitForRow(23, '║►─☺─┼║┼');

  // Leaving leaves a page that says so and starts Karel again.
  await karel.press('Ctrl+P');
  await karel.waitFor('Olet nyt poistumassa Karelista.');
  await karel.press('k');
  await karel.page.waitForSelector('#ended:not([hidden])');
  assert.match(await karel.page.$eval('#ended', (e) => e.textContent), /Karel on päättynyt/);
  await Promise.all([karel.page.waitForNavigation(), karel.page.click('#restart')]);
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  assert.deepEqual((await karel.folder()).filter((n) => n.startsWith('LUOKKA')),
                   ['LUOKKA.KAR', 'LUOKKA.KGB']);
  assert.deepEqual(karel.errors, []);
});
