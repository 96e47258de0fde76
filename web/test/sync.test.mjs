// A pupil's files follow them: the real karel-server (built natively, a data folder of its own)
// and one pupil on two devices, A and B, each a browser context of its own (its own storage and
// cookies) whose network the test takes away and gives back with the browser's offline mode
// (over WebDriver BiDi in both engines). A program saved on A opens on B; changes made on both
// while A is offline are both kept, one under the name and one as the named copy, on the server
// and both devices, and the page that made the copy says so; a removal on B reaches A at its next contact unless A changed the file meanwhile; signing
// out on B leaves nothing of the pupil in B's storage. Every step is checked byte for byte, and
// the orders of the steps that matter run as a table.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { Karel, launchBrowser, screenshotDir } from './harness.mjs';
import {
  Teacher, newPupil, serverBinary, serverFiles, signIn, startClassServer,
} from './class_server.mjs';

const File = 'P.KGB';

// ---- The devices ----

function program(...lines) {
  return ['BEGINNING-OF-PROGRAM', ...lines, 'TURNOFF', 'END-OF-PROGRAM'];
}

// The bytes Karel saves for these lines.
function saved(lines) {
  return Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'latin1');
}

// A device: a context of its own with Karel's page, signed in as the pupil.
async function device(browser, server, pupil) {
  const context = await browser.createBrowserContext();
  const karel = await Karel.open(context, server.url);
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  const page = karel.page;
  await signIn(page, pupil);
  await karel.page.bringToFront();
  return {
    karel, page, context,
    // The device's network, taken away and given back (the browser's own offline mode: every
    // request fails at once, and the page hears "offline" and "online").
    online: (on) => page.setOfflineMode(!on),
    name: await page.evaluate(() => KarelSync.device),
    // Everything committed so far sent, and the server's state taken in.
    synced: () => page.evaluate(() => KarelSync.settled()),
    syncState: () => page.$eval('#sync-state', (label) => label.textContent),
    async files(...names) {
      const folder = await karel.folder();
      const out = {};
      for (const name of names) out[name] = folder.includes(name) ? await karel.readFile(name) : null;
      return out;
    },
    async save(lines) {
      await page.bringToFront();
      await karel.saveProgram(lines, File);
      await karel.saved();
    },
    remove: (name) => page.evaluate((file) => KarelFolder.remove(file), name),
    told: () => page.evaluate(() => KarelSync.told()),
    close: () => context.close(),
  };
}

// The teacher's view of the pupil's files: the names listed, their times, and the program of
// the file shown first (the list is in the server's order of names; the test's names sort the
// same way).
async function teacherSeesFiles(browser, server, pupil) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`${server.url}opettaja/`);
  await page.waitForSelector('#login-view:not([hidden])');
  await page.type('#login-name', Teacher);
  await page.type('#login-password', server.password);
  await page.click('#login-form button[type="submit"]');
  await page.waitForSelector('#classes-view:not([hidden]) #class-list button');
  await page.evaluate((code) => [...document.querySelectorAll('#class-list button')].at(-1).click(), pupil.code);
  await page.waitForSelector('#pupil-rows tr');
  await page.evaluate(() => [...document.querySelectorAll('#pupil-rows button')]
    .find((b) => b.textContent.startsWith('Tiedostot')).click());
  await page.waitForSelector('#cell-dialog[open] #tries li');
  await page.waitForFunction(() => document.getElementById('try-program').textContent !== '');
  const seen = await page.evaluate(() => ({
    names: [...document.querySelectorAll('#tries li button')].map((b) => b.firstChild.textContent),
    times: [...document.querySelectorAll('#tries li small')].map((t) => t.textContent),
    first: document.getElementById('try-title').textContent,
    program: document.getElementById('try-program').textContent,
  }));
  await page.screenshot({ path: path.join(screenshotDir, 'sync-teacher-files.png') });
  await context.close();
  return seen;
}

function copyName(deviceName) {
  return `P (kopio laitteelta ${deviceName}).KGB`;
}

// Resolves once the device has sent everything and says so.
async function backOnline(dev) {
  await dev.online(true);
  await dev.page.waitForFunction(() => document.getElementById('sync-state').textContent === 'Tallennettu palvelimelle',
                                 { timeout: 15000 });
  await dev.synced();
}

function assertFiles(actual, expected, where) {
  for (const [name, bytes] of Object.entries(expected)) {
    if (bytes === null) assert.equal(actual[name] ?? null, null, `${where}: ${name} is gone`);
    else assert.ok(actual[name] && Buffer.compare(actual[name], bytes) === 0,
                   `${where}: ${name} is ${JSON.stringify(bytes.toString('latin1'))}, not ` +
                   `${JSON.stringify(actual[name]?.toString('latin1') ?? null)}`);
  }
}

// ---- The tests ----

let classServer = null;
let browser = null;
const binary = serverBinary();
const missing = binary === null
  ? 'no build/karel-server (cmake --build build --target karel-server)' : false;
if (missing && process.env.CI === 'true') throw new Error(`CI: ${missing}`);

before(async () => {
  if (missing) return;
  classServer = await startClassServer(binary);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await classServer?.stop();
});

const First = program('MOVE;');
const OnA = program('MOVE;', 'TURNLEFT;');
const OnB = program('MOVE;', 'MOVE;');

// Changes of P.KGB on both devices while A is offline, in the orders that matter. `kept` is the
// device whose version keeps the name; the other's is the named copy, and that device is told.
const Conflicts = [
  { name: 'B saves online, then A offline, A comes back', steps: ['A offline', 'B saves', 'A saves', 'A online'], kept: 'B' },
  { name: 'A saves offline first, then B online, A comes back', steps: ['A offline', 'A saves', 'B saves', 'A online'], kept: 'B' },
  { name: 'both offline, A comes back first', steps: ['A offline', 'B offline', 'B saves', 'A saves', 'A online', 'B online'], kept: 'A' },
];

test('a program saved on device A opens on device B, and changes on both are both kept', { skip: missing, timeout: 300000 }, async (t) => {
  let n = 0;
  for (const row of Conflicts) {
    await t.test(row.name, async () => {
      const pupil = await newPupil(classServer.url, classServer.password, `S${++n}`);
      const a = await device(browser, classServer, pupil);
      await a.save(First);
      await a.synced();
      assertFiles(await serverFiles(classServer.url, pupil), { [File]: saved(First) }, 'the server after A saved');
      assert.equal(await a.syncState(), 'Tallennettu palvelimelle');

      const b = await device(browser, classServer, pupil);
      await b.synced();
      assertFiles(await b.files(File), { [File]: saved(First) }, 'B after signing in');
      await b.page.bringToFront();
      await b.karel.loadProgram(File);
      await b.karel.press('F2');
      await b.karel.waitFor('MOVE;');
      await b.karel.press('Ctrl+P');
      await b.karel.waitForRow(1, 'PÄÄVALIKKO:');

      const devices = { A: a, B: b };
      for (const step of row.steps) {
        const [who, what] = step.split(' ');
        const dev = devices[who];
        if (what === 'offline') await dev.online(false);
        else if (what === 'online') await backOnline(dev);
        else {
          await dev.save(who === 'A' ? OnA : OnB);
          const waiting = await dev.page.evaluate(() => KarelSync.waiting());
          if (waiting > 0) {
            await dev.page.waitForFunction(() => document.getElementById('sync-state').textContent === 'Odottaa yhteyttä: 1 tiedosto');
          } else {
            await dev.synced();
          }
        }
      }
      await a.synced();
      await b.synced();
      const keeper = devices[row.kept];
      const copier = row.kept === 'A' ? b : a;
      const kept = row.kept === 'A' ? OnA : OnB;
      const copied = row.kept === 'A' ? OnB : OnA;
      const copy = copyName(copier.name);
      const expected = { [File]: saved(kept), [copy]: saved(copied) };
      assertFiles(await serverFiles(classServer.url, pupil), expected, 'the server');
      assertFiles(await a.files(File, copy), expected, 'device A');
      assertFiles(await b.files(File, copy), expected, 'device B');
      const told = await copier.told();
      assert.ok(told.some((line) => line.includes(File) && line.includes(copy)), told.join(' | '));
      assert.ok((await copier.karel.note()).includes(copy));
      assert.deepEqual(await keeper.told(), []);
      if (n === 1) {
        fs.mkdirSync(screenshotDir, { recursive: true });
        await a.page.screenshot({ path: path.join(screenshotDir, 'sync-conflict.png') });
        // The teacher sees both files as last synchronised, with their times and bytes.
        const seen = await teacherSeesFiles(browser, classServer, pupil);
        assert.deepEqual(seen.names, [copy, File].sort());
        for (const time of seen.times) assert.match(time, /klo \d/);
        assert.equal(seen.first, copy);
        assert.equal(seen.program, copied.join('\n'));
      }
      await a.close();
      await b.close();
    });
  }
});

// A removal on B while A is offline; `changedOnA`: A changed the file meanwhile.
const Removals = [
  { name: 'removed on B, unchanged on A: gone from A at its next contact', changedOnA: false },
  { name: 'removed on B, changed on A meanwhile: kept and A is told', changedOnA: true },
];

test('a file removed on one device goes from the other unless it was changed there', { skip: missing, timeout: 240000 }, async (t) => {
  let n = 0;
  for (const row of Removals) {
    await t.test(row.name, async () => {
      const pupil = await newPupil(classServer.url, classServer.password, `R${++n}`);
      const a = await device(browser, classServer, pupil);
      await a.save(First);
      await a.synced();
      const b = await device(browser, classServer, pupil);
      await b.synced();
      assertFiles(await b.files(File), { [File]: saved(First) }, 'B after signing in');
      await a.online(false);
      await b.remove(File);
      await b.synced();
      assertFiles(await serverFiles(classServer.url, pupil), { [File]: null }, 'the server after B removed it');
      if (row.changedOnA) await a.save(OnA);
      await backOnline(a);
      const left = row.changedOnA ? saved(OnA) : null;
      assertFiles(await a.files(File), { [File]: left }, 'device A');
      assertFiles(await serverFiles(classServer.url, pupil), { [File]: left }, 'the server');
      await b.synced();
      assertFiles(await b.files(File), { [File]: left }, 'device B');
      const told = await a.told();
      if (row.changedOnA) assert.ok(told.some((line) => line.includes(`${File} oli poistettu toisella laitteella`)), told.join(' | '));
      else assert.deepEqual(told, []);
      await a.close();
      await b.close();
    });
  }
});

// What the browser keeps of the folder, its names and bytes, read from IndexedDB itself.
function storedFolder(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/karel');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const store = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
      const keys = store.getAllKeys();
      keys.onsuccess = () => { resolve(keys.result.map((key) => String(key).replace(/^\/karel\//, ''))); open.result.close(); };
    };
  }));
}

test('signing out on a shared device leaves none of the pupil\'s files, but only once all is sent', { skip: missing, timeout: 120000 }, async () => {
  const pupil = await newPupil(classServer.url, classServer.password, 'U1');
  const b = await device(browser, classServer, pupil);
  await b.save(First);
  await b.synced();
  const lessonFiles = (await storedFolder(b.page)).filter((name) => name !== File);
  assert.ok((await storedFolder(b.page)).includes(File));

  // Offline: the file cannot be sent, so nothing is removed and the pupil stays signed in.
  await b.online(false);
  await b.save(OnB);
  await b.page.click('#class-logout');
  await b.page.waitForFunction(() => document.getElementById('note').textContent.includes('odottaa yhteyttä'));
  assert.ok(!(await b.page.$eval('#class-logout', (button) => button.hidden)), 'still signed in');
  assert.equal(await b.syncState(), 'Odottaa yhteyttä: 1 tiedosto');
  await b.karel.screenshot('sync-waiting.png');
  assertFiles(await b.files(File), { [File]: saved(OnB) }, 'B offline, after the refused sign-out');

  await b.online(true);
  await b.page.click('#class-logout');
  await b.page.waitForFunction(() => document.getElementById('note').textContent.includes('poistettiin tästä selaimesta'));
  assertFiles(await serverFiles(classServer.url, pupil), { [File]: saved(OnB) }, 'the server');
  assert.deepEqual((await storedFolder(b.page)).sort(), lessonFiles.sort(), 'only the lesson\'s files stay');
  assert.ok(!(await b.karel.folder()).includes(File));
  const record = await b.page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('karel-sync');
    open.onsuccess = () => {
      const keys = open.result.transaction(['pupils'], 'readonly').objectStore('pupils').getAllKeys();
      keys.onsuccess = () => resolve(keys.result);
    };
  }));
  assert.deepEqual(record, []);
  await b.close();
});

test('a file over the server\'s limit stays in the browser, and the page says why', { skip: missing, timeout: 60000 }, async () => {
  const pupil = await newPupil(classServer.url, classServer.password, 'L1');
  const dev = await device(browser, classServer, pupil);
  // A program of 300 kB, more than the server keeps (256 KiB) but less than the page takes.
  const big = Buffer.from(`BEGINNING-OF-PROGRAM\r\n${'MOVE;\r\n'.repeat(50000)}TURNOFF\r\nEND-OF-PROGRAM\r\n`, 'latin1');
  await dev.page.evaluate((bytes) => KarelFolder.store('BIG.KGB', Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)), null),
                          big.toString('base64'));
  await dev.save(First);
  await dev.synced();
  const told = await dev.told();
  assert.ok(told.some((line) => line.startsWith('BIG.KGB jäi vain tähän selaimeen: Tiedosto on liian suuri')), told.join(' | '));
  assertFiles(await dev.files('BIG.KGB'), { 'BIG.KGB': big }, 'the device');
  assertFiles(await serverFiles(classServer.url, pupil), { [File]: saved(First), 'BIG.KGB': null }, 'the server');
  assert.equal(await dev.page.evaluate(() => KarelSync.waiting()), 0);
  // Signing out removes only what the server has: the big file stays.
  await dev.page.click('#class-logout');
  await dev.page.waitForFunction(() => document.getElementById('note').textContent.includes('poistettiin tästä selaimesta'));
  assert.match(await dev.karel.note(), /Palvelin ei ottanut vastaan tiedostoja BIG\.KGB: ne jäivät tähän selaimeen\./);
  assertFiles(await dev.files('BIG.KGB', File), { 'BIG.KGB': big, [File]: null }, 'the device after signing out');
  await dev.close();
});

test('a lesson file changed on one device replaces the untouched lesson file on the next', { skip: missing, timeout: 60000 }, async () => {
  const pupil = await newPupil(classServer.url, classServer.password, 'K1');
  const a = await device(browser, classServer, pupil);
  const world = (await a.karel.folder()).find((name) => /\.KAR$/i.test(name));
  assert.ok(world, 'the lesson has a world');
  const changed = Buffer.from(await a.karel.readFile(world));
  changed[changed.length - 1] ^= 1;
  await a.page.evaluate((name, bytes) => KarelFolder.store(name, Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)), name),
                        world, changed.toString('base64'));
  await a.synced();
  const b = await device(browser, classServer, pupil);
  await b.synced();
  assertFiles(await b.files(world), { [world]: changed }, 'device B');
  assert.deepEqual(Object.keys(await serverFiles(classServer.url, pupil)), [world], 'no copy of the lesson\'s file');
  assert.deepEqual(await b.told(), []);
  await a.close();
  await b.close();
});
