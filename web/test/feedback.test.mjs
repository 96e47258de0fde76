// What the page tells a pupil, from the same C++ as the terminal: the check against a lesson
// exercise's goal after a run, the messages of the two full cases, and the language guide from
// the tool bar.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sharedSite } from './harness.mjs';

const site = sharedSite();

// A program file in Karel's folder, lines ended by CR LF.
function writeProgram(karel, name, statements) {
  const text = ['BEGINNING-OF-PROGRAM', ...statements, 'END-OF-PROGRAM', ''].join('\r\n');
  return karel.page.evaluate((file, content) => {
    Module.FS.writeFile(`/karel/${file}`, content);
  }, name, text);
}

// A click on the middle of cell (x, y), as a tap lands there.
async function clickCell(karel, x, y) {
  const box = await karel.page.$eval('#grid', (grid) => {
    const r = grid.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  await karel.page.mouse.click(box.left + ((x - 0.5) * box.width) / 80,
                               box.top + ((y - 0.5) * box.height) / 25);
}

async function loadWorld(karel, name) {
  await karel.loadByName('F1', name);
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
}

// F3 and speed 9 from the main menu, until the screen shows the text.
async function runUntil(karel, text) {
  await karel.press('F3');
  await karel.waitFor('0=askellus');
  await karel.press('9');
  return karel.waitFor(text, 20000);
}

test('a lesson exercise: solved, what still differs, and no check after an error', async () => {
  const karel = await site.openAtMainMenu();
  await writeProgram(karel, 'OIKEIN.KGB', ['ITERATE 9 TIMES MOVE;', 'TURNOFF']);
  await writeProgram(karel, 'VAJAA.KGB', ['ITERATE 8 TIMES MOVE;', 'TURNOFF']);
  await writeProgram(karel, 'SEINAAN.KGB', ['ITERATE 10 TIMES MOVE;', 'TURNOFF']);
  await loadWorld(karel, '01SEINA.KAR');

  await karel.loadProgram('OIKEIN.KGB');
  await runUntil(karel, 'TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)');
  await karel.press('Enter');
  await karel.waitForRow(13, 'Tehtävä ratkaistu!');
  await karel.screenshot('goal-solved.png');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  await karel.loadProgram('VAJAA.KGB');
  await runUntil(karel, 'TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)');
  await karel.press('Enter');
  await karel.waitForRow(12, 'Tehtävää ei ole vielä ratkaistu:');
  await karel.waitForRow(13, 'Karel: 1. rivi alhaalta, 9. sarake vasemmalta, pitäisi olla 10. sarake');
  await karel.waitForRow(14, 'F1=näytä tavoite kentällä');
  await karel.screenshot('goal-not-yet.png');
  // F1 shows the goal on the world pane, Karel's place now and its goal place marked; a key
  // goes back to the box. A click (a tap) on the box's F1 does the same, and on the world back.
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTÄN TAVOITE:');
  await karel.waitForRow(25, 'ESC=takaisin ajon kenttään');
  await karel.screenshot('goal-view.png');
  await karel.press('Escape');
  await karel.waitForRow(14, 'F1=näytä tavoite kentällä');
  const keys = (await karel.row(14)).indexOf('F1=');
  await clickCell(karel, keys + 1, 14);
  await karel.waitForRow(1, 'KENTÄN TAVOITE:');
  await clickCell(karel, 20, 12);
  await karel.waitForRow(14, 'F1=näytä tavoite kentällä');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  await karel.loadProgram('SEINAAN.KGB');
  await runUntil(karel, 'SHUTOFF!  Karel ei pääse seinän läpi :-)');
  await karel.press('Enter');
  const screen = await karel.waitForRow(1, 'PÄÄVALIKKO:');
  assert.ok(!screen.includes('Tehtävä'), screen);
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
});

test('a full intersection and a full bag end the run with their own messages', async () => {
  const karel = await site.openAtMainMenu();
  // Round the block of exercise 11 until the bag is empty: the corners fill up first.
  await writeProgram(karel, 'KIERROS.KGB', [
    'DEFINE-NEW-INSTRUCTION TURNRIGHT AS ITERATE 3 TIMES TURNLEFT;',
    'DEFINE-NEW-INSTRUCTION STEP AS',
    '  IF RIGHT-IS-CLEAR THEN BEGIN PUTBEEPER; TURNRIGHT; MOVE END ELSE MOVE;',
    'BEGINNING-OF-EXECUTION',
    '  MOVE;',
    '  WHILE ANY-BEEPERS-IN-BEEPERBAG DO STEP',
    'END-OF-EXECUTION',
  ]);
  await loadWorld(karel, '11KORTT.KAR');
  await karel.loadProgram('KIERROS.KGB');
  await runUntil(karel, 'SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)');
  const counter = [...(await karel.row(2))].slice(0, 39).join('');
  assert.ok(counter.endsWith(' 24═╗'), `the bag keeps what the corners did not take: ${counter}`);
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // The first exercise's world with a full bag and a beeper under Karel.
  await karel.page.evaluate(() => {
    const world = Module.FS.readFile('/karel/01SEINA.KAR');
    new DataView(world.buffer, world.byteOffset).setInt32(902, 2147483647, true);
    world[(22 - 1) * 39 + (2 - 1)] = 1;
    Module.FS.writeFile('/karel/TAYSI.KAR', world);
  });
  await writeProgram(karel, 'POIMI.KGB', ['PICKBEEPER']);
  await loadWorld(karel, 'TAYSI.KAR');
  await karel.loadProgram('POIMI.KGB');
  await runUntil(karel, 'SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
});

test('the tool bar shows the language guide that follows the text menu\'s help', async () => {
  const karel = await site.openAtMainMenu();
  // The main menu's flashes are over when the title line's separator stands.
  await karel.until((screen) => [...screen.split('\n')[0]][39] === '│', 'the settled main menu');
  await karel.page.click('#guide');
  await karel.page.waitForSelector('#guide-dialog[open]');
  const guide = await karel.page.$eval('#guide-text', (e) => e.textContent);
  for (const text of ['KAREL-KIELEN OPAS', 'OHJELMAN RAKENNE', 'NO-BEEPERS-IN-BEEPERBAG',
                      '"Ohjelma alkaa aina sanalla', '"Toistojen lukumäärässä virhe"']) {
    assert.ok(guide.includes(text), text);
  }
  await karel.screenshot('language-guide.png');

  // Karel's keys stay with the dialog while it is open; Esc closes it.
  const before = await karel.screen();
  await karel.press('F1', 'F2');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await karel.screen(), before);
  await karel.press('Escape');
  await karel.page.waitForSelector('#guide-dialog:not([open])');

  // The same lines as the help viewer's guide, reached with PgDn past the text menu's help.
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+A');
  await karel.waitForRow(1, 'APU: PgDn=kielen opas');
  await karel.press('PageDown');
  await karel.waitForRow(4, 'KAREL-KIELEN OPAS');
  const shown = (await karel.screen()).split('\n').slice(2, 23)
    .map((row) => [...row].slice(0, 40).join('').trimEnd()).filter((row) => row !== '');
  assert.deepEqual(shown, guide.split('\n').filter((line) => line !== '').slice(0, shown.length));
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
});
