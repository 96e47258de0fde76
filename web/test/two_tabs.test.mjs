// Two tabs of the page share one folder and never lose each other's files: each stores,
// renames and removes single files; a file saved in one tab is in the other's file dialog
// the next time it lists the folder; two tabs that save one name behave like two terminals,
// the last save holding the file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { Karel, sharedSite, tempDir } from './harness.mjs';

const site = sharedSite();

function program(...body) {
  return ['BEGINNING-OF-PROGRAM', ...body, 'TURNOFF', 'END-OF-PROGRAM'];
}

function fileBytes(lines) {
  return Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'latin1');
}

// A pupil works in the tab in front; one in the background is hidden and paints nothing.
async function inFront(karel) {
  await karel.page.bringToFront();
  return karel;
}

// Karel's files (not its emergency copies, which hiding a tab may write).
async function files(karel) {
  return (await karel.folder()).filter((name) => !name.includes('.save'));
}

// The other tabs' changes, as the next listing takes them in.
function lookAgain(karel) {
  return karel.page.evaluate(() => Module.karel.refreshFolder());
}

async function renameWithTool(karel, from, to) {
  await karel.page.click('#rename');
  await karel.page.waitForSelector('#files-dialog[open]');
  await karel.clickButton('#files-list button', from);
  await karel.page.waitForSelector('#name-dialog[open]');
  await karel.page.$eval('#name-input', (input) => { input.value = ''; });
  await karel.page.type('#name-input', to);
  await karel.page.click('#name-ok');
  await karel.page.waitForSelector('#name-dialog:not([open])');
  await karel.saved();
}

async function deleteWithTool(karel, name) {
  await karel.page.click('#delete');
  await karel.page.waitForSelector('#files-dialog[open]');
  await karel.clickButton('#files-list button', name);
  await karel.page.waitForSelector('#ask-dialog[open]');
  await karel.page.click('#ask-yes');
  await karel.page.waitForSelector('#ask-dialog:not([open])');
  await karel.saved();
}

// The entries of the file dialog's listing that Karel shows now (rows 4-24, the right half).
async function listing(karel) {
  const rows = (await karel.screen()).split('\n').slice(3, 24);
  return rows.map((row) => [...row].slice(40).join('').trim()).filter((entry) => entry !== '');
}

test('interleaved imports, saves, renames and deletes in two tabs keep every file', async () => {
  const dir = tempDir();
  const tabA = fileBytes(program('MOVE;'));
  const world = Buffer.alloc(1674, 3);
  fs.writeFileSync(path.join(dir, 'TABA.KGB'), tabA);
  fs.writeFileSync(path.join(dir, 'TABC.KAR'), world);
  const a = await site.openAtMainMenu();
  const b = await site.openAtMainMenu();

  // The classic fault: A imports, B saves, A saves again; the folder as a whole was written
  // by whichever tab wrote last.
  await (await inFront(a)).importFiles(path.join(dir, 'TABA.KGB'));
  await (await inFront(b)).saveProgram(program('TURNLEFT;'), 'TABB.KGB');
  await (await inFront(a)).saveProgram(program('PUTBEEPER;'), 'TABA2.KGB');
  await (await inFront(b)).importFiles(path.join(dir, 'TABC.KAR'));
  await renameWithTool(await inFront(a), 'TABA.KGB', 'TABD.KGB');
  await deleteWithTool(await inFront(b), 'TABA2.KGB');

  // B's file dialog lists the folder as it is now: A's rename is there.
  await b.loadByName('F2', 'TABD.KGB');
  await b.waitForRow(2, 'BEGINNING-OF-PROGRAM');
  await b.waitForRow(1, 'TEKSTI:');
  await b.press('F1');
  await b.waitForRow(1, 'TEKSTIN LATAUS:');
  await b.waitForRow(4, '.KGB');
  const listed = await listing(b);
  assert.ok(listed.includes('TABD.KGB') && listed.includes('TABB.KGB'), listed.join());
  assert.ok(!listed.includes('TABA.KGB') && !listed.includes('TABA2.KGB'), listed.join());
  await b.press('Ctrl+P');
  await b.waitForRow(1, 'TEKSTI:');

  const expected = ['TABB.KGB', 'TABC.KAR', 'TABD.KGB'];
  const fresh = await site.openAtMainMenu();
  assert.deepEqual((await files(fresh)).filter((name) => name.startsWith('TAB')), expected);
  for (const karel of [a, b]) {
    await lookAgain(karel);
    assert.deepEqual(await files(karel), await files(fresh));
  }
  assert.deepEqual(await fresh.readFile('TABD.KGB'), tabA);
  assert.deepEqual(await fresh.readFile('TABB.KGB'), fileBytes(program('TURNLEFT;')));
  assert.deepEqual(await fresh.readFile('TABC.KAR'), world);
  for (const karel of [a, b, fresh]) {
    assert.deepEqual(karel.errors, []);
    await karel.page.close();
  }
});

test('a file saved in one tab is in the other\'s next listing, and the last of two saves holds', async () => {
  const a = await site.openAtMainMenu();
  const b = await site.openAtMainMenu();
  const first = program('MOVE;', 'MOVE;');
  const second = program('TURNLEFT;');
  const last = program('PICKBEEPER;');

  // B's dialog is open before A saves; its listing does not have the file yet...
  await inFront(b);
  await b.press('F2');
  await b.waitForRow(1, 'TEKSTI:');
  await b.press('F1');
  await b.waitForRow(1, 'TEKSTIN LATAUS:');
  assert.ok(!(await listing(b)).includes('VUORO.KGB'));
  await b.press('Ctrl+P');
  await b.waitForRow(1, 'TEKSTI:');
  await b.press('Ctrl+P');
  await b.waitForRow(1, 'PÄÄVALIKKO:');
  await (await inFront(a)).saveProgram(first, 'VUORO.KGB');

  // ...and has it when it opens again, with the content A saved.
  await inFront(b);
  await b.press('F2');
  await b.waitForRow(1, 'TEKSTI:');
  await b.press('F1');
  await b.waitForRow(1, 'TEKSTIN LATAUS:');
  await b.waitFor('VUORO.KGB');
  assert.ok((await listing(b)).includes('VUORO.KGB'));
  await b.press('Ctrl+X');
  await b.type('VUORO.KGB');
  await b.press('Enter');
  await b.waitForRow(3, 'MOVE;');
  await b.waitForRow(1, 'TEKSTI:');
  await b.press('Ctrl+P');
  await b.waitForRow(1, 'PÄÄVALIKKO:');

  // Both save the name again, B then A: A's save is the file.
  await b.saveProgram(second, 'VUORO.KGB');
  await (await inFront(a)).saveProgram(last, 'VUORO.KGB');
  const fresh = await site.openAtMainMenu();
  assert.deepEqual(await fresh.readFile('VUORO.KGB'), fileBytes(last));
  await (await inFront(b)).loadProgram('VUORO.KGB');
  await b.press('F2');
  await b.waitForRow(1, 'TEKSTI:');
  await b.waitForRow(3, 'PICKBEEPER;');
  for (const karel of [a, b, fresh]) {
    assert.deepEqual(karel.errors, []);
    await karel.page.close();
  }
});

// The storage slow to answer, as on a loaded machine: each transaction's end is heard ms
// later; and the paths that the page has asked it to store.
function slowStorage(karel, ms) {
  return karel.page.evaluate((delay) => {
    window.storing = [];
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      window.storing.push(String(key));
      return put.apply(this, arguments);
    };
    const complete = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, 'oncomplete');
    Object.defineProperty(IDBTransaction.prototype, 'oncomplete', {
      configurable: true,
      get() { return complete.get.call(this); },
      set(handler) {
        complete.set.call(this, (event) => setTimeout(() => handler.call(this, event), delay));
      },
    });
  }, ms);
}

test('a save that the storage is slow to take loses nothing to another tab\'s change meanwhile', async () => {
  const a = await site.openAtMainMenu();
  const b = await site.openAtMainMenu();
  await (await inFront(a)).saveProgram(program('MOVE;'), 'HIDAS2.KGB');
  await slowStorage(a, 300);
  // [the file A saves, over a file of its own or as a new one; the file B stores meanwhile]
  for (const [name, other] of [['HIDAS1.KGB', 'MUU1.KGB'], ['HIDAS2.KGB', 'MUU2.KGB']]) {
    const text = program('TURNLEFT;', `{ ${name} }`);
    await a.saveProgramAs(text, name);
    // While A waits for the storage to take its file, B stores one and tells A so.
    await a.page.waitForFunction((path) => window.storing.includes(path), { polling: 20 }, `/karel/${name}`);
    await b.page.evaluate((file) => KarelFolder.store(file, new Uint8Array([0x4d, 0x0d, 0x0a]), null), other);
    // A's next listing has both.
    await a.press('F1');
    await a.waitForRow(1, 'TEKSTIN LATAUS:');
    await a.until((screen) => screen.includes(name) && screen.includes(other), `${name} and ${other} listed`);
    await a.press('Ctrl+P');
    await a.waitForRow(1, 'TEKSTI:');
    await a.press('Ctrl+P');
    await a.waitForRow(1, 'PÄÄVALIKKO:');
    await a.saved();
    assert.deepEqual(await a.readFile(name), fileBytes(text), name);
    const fresh = await site.openAtMainMenu();
    assert.deepEqual(await fresh.readFile(name), fileBytes(text), name);
    assert.deepEqual(await fresh.readFile(other), Buffer.from('M\r\n'), other);
    assert.deepEqual(fresh.errors, []);
    await fresh.page.close();
    await inFront(a);
  }
  for (const karel of [a, b]) {
    assert.deepEqual(karel.errors, []);
    await karel.page.close();
  }
});

test('tabs hidden at once, before they hear of each other\'s copies, keep both copies', async () => {
  // Tabs that cannot tell each other of their changes: as when a whole window closes and each
  // tab writes its copy before the other's news arrives.
  const deaf = async () => {
    const karel = await Karel.open(site.browser, 'about:blank');
    await karel.page.evaluateOnNewDocument(() => { delete window.BroadcastChannel; });
    await karel.page.goto(site.url);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    return karel;
  };
  const a = await deaf();
  const b = await deaf();
  await (await inFront(a)).typeInEditor('AAAA');
  await (await inFront(b)).typeInEditor('BBBB');  // A is hidden now and has written its copy
  const hide = () => window.dispatchEvent(new PageTransitionEvent('pagehide'));
  await Promise.all([a.page.evaluate(hide), b.page.evaluate(hide)]);
  await a.saved();
  await b.saved();
  const fresh = await site.openAtMainMenu();
  const copies = {};
  for (const name of (await fresh.folder()).filter((file) => file.startsWith('karel.KGB.save'))) {
    copies[name] = (await fresh.readFile(name)).toString('latin1');
  }
  assert.deepEqual(Object.values(copies).sort(), ['AAAA\r\n', 'BBBB\r\n'], JSON.stringify(copies));
  for (const karel of [a, b, fresh]) {
    assert.deepEqual(karel.errors, []);
    await karel.page.close();
  }
});
