// Bad input in the browser: files that are far too big or pure noise, the deepest program the
// editor can hold, a runaway recursion and a storm of random keys. The page keeps running and
// nothing is written outside Karel's folder.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sharedSite, tempDir } from './harness.mjs';

const site = sharedSite();

// Every file and directory outside the folder (and the devices), with its size.
function filesOutsideFolder(karel) {
  return karel.page.evaluate(() => {
    const FS = Module.FS;
    const seen = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const full = dir === '/' ? `/${name}` : `${dir}/${name}`;
        if (['/karel', '/dev', '/proc'].includes(full)) continue;
        const stat = FS.lstat(full);
        seen.push(`${full} ${stat.size}`);
        if (FS.isDir(stat.mode)) walk(full);
      }
    };
    walk('/');
    return seen.sort();
  });
}

async function alive(karel) {
  assert.deepEqual(karel.errors, []);
  assert.equal(await karel.page.$eval('#ended', (e) => e.hidden), true, 'Karel has not stopped');
  const rows = (await karel.screen()).split('\n');
  assert.equal(rows.length, 25);
  for (const row of rows) assert.equal([...row].length, 80);
}

// Back to the main menu from wherever the keys left Karel: a run is interrupted, a message
// box taken away, other questions answered no, editors and menus left.
async function toMainMenu(karel) {
  for (let i = 0; i < 40; i++) {
    const screen = await karel.screen();
    if (screen.startsWith('PÄÄVALIKKO:') && !screen.includes('(K/E)')) return;
    if (screen.includes('keskeyttää')) await karel.press('k');
    else if (screen.includes('(K/E)')) await karel.press('e');
    else if (screen.split('\n')[24].startsWith('0=askellus')) await karel.press('Escape');
    else await karel.press('Ctrl+P');
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  throw new Error(`not back in the main menu:\n${await karel.screen()}`);
}

test('huge and random files load without harm', async () => {
  const dir = tempDir();
  // As big as the tool bar imports (1 MB); beyond that it refuses the file (file_tools.test).
  const big = Buffer.alloc(1024 * 1024, 'MOVE; TURNLEFT; PICKBEEPER; PUTBEEPER; TURNOFF \r\n');
  fs.writeFileSync(path.join(dir, 'ISO.KGB'), big);
  fs.writeFileSync(path.join(dir, 'SOTKU.KAR'), crypto.randomBytes(1674));
  fs.writeFileSync(path.join(dir, 'SOTKU.KGB'), crypto.randomBytes(4000));
  const karel = await site.openAtMainMenu();
  const outside = await filesOutsideFolder(karel);
  await karel.importFiles(...['ISO.KGB', 'SOTKU.KAR', 'SOTKU.KGB'].map((n) => path.join(dir, n)));
  assert.equal((await karel.readFile('ISO.KGB')).length, big.length);

  for (const [menuKey, name] of [['F2', 'ISO.KGB'], ['F1', 'SOTKU.KAR'], ['F2', 'SOTKU.KGB']]) {
    await karel.loadByName(menuKey, name);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await toMainMenu(karel);
    // Whatever was loaded is run at speed 9 and interrupted.
    await karel.press('F3');
    await new Promise((resolve) => setTimeout(resolve, 500));
    await karel.press('9');
    await new Promise((resolve) => setTimeout(resolve, 500));
    await toMainMenu(karel);
    await alive(karel);
  }
  assert.deepEqual(await filesOutsideFolder(karel), outside);
  await karel.page.close();
});

test('the deepest nesting compiles with its message; a runaway recursion ends with its message', async () => {
  const dir = tempDir();
  // Five ITERATEs a line; 997 of them are as deep as the 999 lines a load takes allow.
  const nested = (lines) => {
    const text = ['BEGINNING-OF-PROGRAM'];
    for (let i = 0; i < lines; i++) text.push('ITERATE 1 TIMES '.repeat(5).trimEnd());
    text.push('MOVE END-OF-PROGRAM');
    return text.join('\r\n') + '\r\n';
  };
  fs.writeFileSync(path.join(dir, 'SYVA.KGB'), nested(700));
  fs.writeFileSync(path.join(dir, 'SYVIN.KGB'), nested(997));
  fs.writeFileSync(path.join(dir, 'IKUINEN.KGB'),
                   'BEGINNING-OF-PROGRAM\r\nDEFINE-NEW-INSTRUCTION AINA AS AINA;\r\n' +
                   'BEGINNING-OF-EXECUTION\r\nAINA\r\nEND-OF-EXECUTION\r\nEND-OF-PROGRAM\r\n');
  const karel = await site.openAtMainMenu();
  await karel.importFiles(...['SYVA.KGB', 'SYVIN.KGB', 'IKUINEN.KGB'].map((n) => path.join(dir, n)));

  const TooBig = 'Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)';
  await karel.loadProgram('SYVA.KGB', 20000);
  await karel.press('F3');
  await karel.waitFor(TooBig, 20000);
  await karel.press('Enter');
  await karel.waitForRow(25, 'F1=alku F2=loppu', 20000);
  await toMainMenu(karel);

  await karel.loadProgram('IKUINEN.KGB');
  await karel.press('F3');
  await karel.waitFor('0=askellus');
  await karel.press('+', '9');
  await karel.waitFor('SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)', 20000);
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await alive(karel);

  // The deepest text the editor holds: the message, and the editor again, not a stack
  // overflow in the browser (whose stack is far smaller than the terminal program's).
  await karel.loadProgram('SYVIN.KGB', 20000);
  await karel.press('F3');
  await karel.waitFor(TooBig, 20000);
  await karel.press('Enter');
  await karel.waitForRow(25, 'F1=alku F2=loppu', 20000);
  await alive(karel);
  await karel.page.close();
});

test('an endless empty loop in single steps still gives the page its turns and answers Esc', async () => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'TYHJA.KGB'),
                   'BEGINNING-OF-PROGRAM\r\n  WHILE FRONT-IS-CLEAR DO BEGIN END\r\nEND-OF-PROGRAM\r\n');
  const karel = await site.openAtMainMenu();
  await karel.importFiles(path.join(dir, 'TYHJA.KGB'));
  await karel.loadProgram('TYHJA.KGB');
  await karel.press('F3');
  await karel.waitFor('0=askellus');
  // The step into the loop, which then paces nothing; the page must still be answering.
  await karel.press(' ');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const answered = await Promise.race([
    karel.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true)))),
    new Promise((resolve) => setTimeout(() => resolve(false), 2000)),
  ]);
  assert.equal(answered, true, 'the page paints while the loop runs');
  await karel.press('Escape');
  await karel.waitFor('Haluatko keskeyttää ohjelman ajon', 5000);
  await karel.press('k');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await alive(karel);
  await karel.page.close();
});

test('ten thousand random keys leave the page running and write only in the folder', async () => {
  const karel = await site.openAtMainMenu();
  const outside = await filesOutsideFolder(karel);
  const named = ['F1', 'F2', 'F3', 'F4', 'F5', 'F10', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'Tab', 'Backspace', 'Enter',
                 'Escape'];
  const typed = 'abcdefghijklmnopqrstuvwxyzäöåÄÖÅ0123456789;.,-+*?<>/\\ ';
  let seed = 14;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const keys = [];
  for (let i = 0; i < 10000; i++) {
    const pick = next(10);
    if (pick < 4) keys.push(named[next(named.length)]);
    else if (pick < 5) keys.push(`Ctrl+${String.fromCharCode(65 + next(26))}`);
    else keys.push([...typed][next([...typed].length)]);
  }
  await karel.press(...keys);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  assert.deepEqual(karel.errors, []);
  assert.equal(await karel.page.$eval('#screen', (e) => e.textContent.split('\n').length), 25);
  // Either still at work on the keys or ended by a Ctrl+P and K among them, never stopped.
  assert.doesNotMatch(await karel.page.$eval('#ended-text', (e) => e.textContent), /virheeseen/);
  assert.deepEqual(await filesOutsideFolder(karel), outside);
  await karel.page.close();
});
