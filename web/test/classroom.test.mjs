// A lesson with the class server: the real karel-server (built natively, with a data folder of
// its own and the built site) in front of a teacher and two pupils, each in a browser context of
// their own. The teacher signs in, makes a class of three and prints the cards; one pupil on a
// tablet and one on a desktop sign in with their cards, open exercise 01 from the class's list,
// write and run a program and hand it in, one solved and one not; the teacher's table shows both
// within seconds with the right program behind each cell, and the CSV export has their rows.
// Without the server the page is as it always was: the sign-in says there is no class server.
// KAREL_SERVER=PATH tries another build of the server; without one (and not under CI) the test
// is skipped with a note.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { KnownDevices } from 'puppeteer-core';
import { Karel, axeViolations, launchBrowser, screenshotDir, siteDir, startServer, tempDir } from './harness.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const nativeBuild = path.join(repo, 'build');
const Teacher = 'Opettaja';
const Pupils = ['Aino K', 'Eero L', 'Siiri M'];
const Exercise = '01SEINA';
const Desktop = { width: 1280, height: 800 };
const TabletSize = { width: 768, height: 1024 };
const PhoneSize = { width: 390, height: 844 };
const Tablet = {
  userAgent: KnownDevices['iPad Mini'].userAgent,
  viewport: { ...TabletSize, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
};
// The lesson pack's solution of exercise 01, and a program that stops short of the goal.
const Solved = fs.readFileSync(path.join(repo, 'examples/ratkaisut/01SEINA.KGB'), 'latin1')
  .split('\r\n').filter((line) => line !== '');
const Unsolved = ['BEGINNING-OF-PROGRAM', '  MOVE; MOVE;', '  TURNOFF', 'END-OF-PROGRAM'];

// ---- The server ----

// build/karel-server, built first where a native build is there to build it in. Without it the
// test is skipped, with a note, except under CI, where it must be there.
function serverBinary() {
  const binary = process.env.KAREL_SERVER ?? path.join(nativeBuild, 'karel-server');
  if (!fs.existsSync(binary) && process.env.KAREL_SERVER === undefined) {
    if (!fs.existsSync(path.join(nativeBuild, 'CMakeCache.txt'))) {
      spawnSync('cmake', ['-S', repo, '-B', nativeBuild, '-DCMAKE_BUILD_TYPE=Release'], { stdio: 'ignore' });
    }
    spawnSync('cmake', ['--build', nativeBuild, '-j4', '--target', 'karel-server'], { stdio: 'ignore' });
  }
  return fs.existsSync(binary) ? binary : null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The server on a free port with a new data folder and one teacher, once it answers.
async function startClassServer(binary) {
  const data = tempDir();
  const made = spawnSync(binary, ['--add-teacher', Teacher, '--data', data], { encoding: 'utf8' });
  assert.equal(made.status, 0, `--add-teacher: ${made.stderr}`);
  const last = made.stdout.trim().split('\n').at(-1);
  const password = last.slice(last.lastIndexOf(':') + 1).trim();
  const port = await freePort();
  const url = `http://127.0.0.1:${port}/`;
  const server = spawn(binary, ['--listen', `127.0.0.1:${port}`, '--data', data, '--site', siteDir],
                       { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  const end = Date.now() + 20000;
  for (;;) {
    if (server.exitCode !== null) throw new Error(`karel-server ended (${server.exitCode}): ${errors}`);
    try {
      if ((await fetch(`${url}api/session`)).status === 401) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error(`karel-server never answered on ${url}: ${errors}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    url, password,
    stop: () => new Promise((resolve) => {
      if (server.exitCode !== null) return resolve();
      server.on('exit', resolve);
      server.kill('SIGTERM');
    }),
  };
}

// ---- Pages ----

function shot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  return page.screenshot({ path: path.join(screenshotDir, name) });
}

// Clicks, or on a touch device taps, the middle of the element.
async function press(page, selector, touch = false) {
  await page.waitForSelector(selector, { visible: true });
  if (!touch) return page.click(selector);
  const [x, y] = await page.$eval(selector, (element) => {
    element.scrollIntoView({ block: 'nearest' });
    const r = element.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  return page.touchscreen.tap(x, y);
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

async function fill(page, selector, value) {
  await page.$eval(selector, (element) => { element.value = ''; });
  await page.type(selector, value);
}

// The teacher's view, signed in, at the list of classes.
async function teacherSignsIn(page, url, password) {
  await page.goto(`${url}opettaja/`);
  await page.waitForSelector('#login-view:not([hidden])');
  await fill(page, '#login-name', Teacher);
  await fill(page, '#login-password', password);
  await shot(page, 'teacher-sign-in.png');
  assert.deepEqual(await axeViolations(page), [], 'axe-core: the teacher\'s sign-in');
  await page.click('#login-form button[type="submit"]');
  await page.waitForSelector('#classes-view:not([hidden])');
}

// The cards on the sheet: { name, code, word } each.
function cards(page) {
  return page.$$eval('#card-list .card', (list) => list.map((card) => ({
    name: card.querySelector('.card-name').textContent,
    code: card.querySelector('.card-code').textContent,
    word: card.querySelector('.card-word').textContent,
  })));
}

// A pupil's page at Karel's main menu, signed in with their card.
async function pupilSignsIn(context, url, card, device) {
  const touch = device.viewport.hasTouch === true;
  const karel = await Karel.open(context, 'about:blank', device.viewport);
  if (touch) await karel.page.emulate(device);
  await karel.page.goto(url);
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  const page = karel.page;
  await press(page, '#class-login', touch);
  await page.waitForSelector('#class-dialog[open]');
  await page.waitForFunction(() => !document.getElementById('class-code').disabled);
  await page.type('#class-code', card.code.toLowerCase());
  await press(page, '#class-names', touch);
  await page.waitForFunction(() => document.getElementById('class-pupil').options.length > 1);
  const id = await page.$$eval('#class-pupil option', (options, name) =>
    options.find((option) => option.textContent === name)?.value, card.name);
  assert.ok(id, `${card.name} on the class's list`);
  await page.select('#class-pupil', id);
  await page.type('#class-word', card.word);
  return { karel, page, touch };
}

// The sign-in dialog gone, or what it said instead.
async function signedIn(page) {
  await page.waitForFunction(() => !document.getElementById('class-dialog').open ||
                                   document.getElementById('class-problem').textContent !== '');
  assert.equal(await text(page, '#class-problem'), '');
}

// From the main menu: the class's exercise from the list, opened as Karel's world.
async function opensExercise({ karel, page, touch }, screenshot) {
  await page.bringToFront();
  await press(page, '#class-tasks', touch);
  await page.waitForSelector('#tasks-list button');
  if (screenshot) await shot(page, screenshot);
  assert.deepEqual(await axeViolations(page), [], 'axe-core: the class\'s exercises');
  const buttons = await page.$$('#tasks-list button');
  const names = await Promise.all(buttons.map((b) => b.evaluate((e) => e.querySelector('strong').textContent)));
  assert.deepEqual(names, [Exercise]);
  await press(page, '#tasks-list button', touch);
  await page.waitForFunction((name) => document.getElementById('note').textContent.includes(`Tehtävä ${name} on avattu`),
                             {}, Exercise);
  const folder = await karel.folder();
  assert.ok(folder.includes(`${Exercise}.KAR`) && folder.includes(`${Exercise}.TAVOITE`), folder.join(' '));
}

// From the main menu: the program typed into the text and run; the goal check's box is read
// and Karel is left at the main menu.
async function writesAndRuns(karel, lines) {
  // Keys go to the window in front, as on a real device.
  await karel.page.bringToFront();
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F2');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  for (const line of lines) {
    await karel.type(line);
    await karel.press('Enter');
  }
  await karel.waitFor(lines.at(-1).trim());
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('F3');
  await karel.waitFor('0=askellus');
  await karel.press('9');
  const ended = await karel.until((screen) => screen.includes('TurnOff') || screen.includes('ratkaistu'), 'the run\'s end');
  if (ended.includes('TurnOff')) {
    await karel.press('Enter');
  }
  const check = await karel.until((screen) => screen.includes('ratkaistu'), 'the goal check');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  return check;
}

// The program in the pupil's editor as the hand-in takes it, its lines.
function programLines(page) {
  return page.evaluate(() => {
    const at = Module._karel_program_bytes();
    const bytes = Module.HEAPU8.slice(at, at + Module._karel_program_size());
    return String.fromCharCode(...bytes).split('\r\n').filter((line, i, all) => line !== '' || i < all.length - 1);
  });
}

async function handsIn({ page, touch }) {
  await page.bringToFront();
  await page.$eval('#handin-title', (title) => { title.textContent = ''; });
  await press(page, '#class-send', touch);
  await page.waitForSelector('#handin-dialog[open]');
  await page.waitForFunction(() => !document.getElementById('handin-title').textContent.startsWith('Lähetetään'),
                             { timeout: 15000 });
  return {
    title: await text(page, '#handin-title'),
    differences: await page.$$eval('#handin-differences li', (items) => items.map((item) => item.textContent)),
  };
}

// The table's cell of a pupil and an exercise, as its words.
function cellText(page, pupil, exercise) {
  return page.evaluate((who, what) => {
    const table = document.getElementById('progress');
    if (table === null) return null;
    const column = [...table.tHead.rows[0].cells].findIndex((cell) => cell.textContent === what);
    const row = [...table.tBodies[0].rows].find((r) => r.cells[0].textContent === who);
    return row && column > 0 ? row.cells[column].textContent : null;
  }, pupil, exercise);
}

async function openedCell(page, pupil, exercise, click = true) {
  if (click) await page.evaluate((who, what) => {
    const table = document.getElementById('progress');
    const column = [...table.tHead.rows[0].cells].findIndex((cell) => cell.textContent === what);
    const row = [...table.tBodies[0].rows].find((r) => r.cells[0].textContent === who);
    row.cells[column].querySelector('button').click();
  }, pupil, exercise);
  await page.waitForSelector('#cell-dialog[open]');
  await page.waitForFunction(() => document.getElementById('try-program').textContent !== '');
  return {
    title: await text(page, '#cell-title'),
    program: await text(page, '#try-program'),
    verdict: await text(page, '#try-verdict'),
    tries: await page.$$eval('#tries li', (items) => items.length),
  };
}

// ---- The lesson ----

let classServer = null;
let browser = null;
const binary = serverBinary();
const missing = binary === null
  ? 'no build/karel-server (the class server is built natively: cmake --build build --target karel-server)'
  : false;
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

test('a lesson: the teacher\'s class, two pupils\' hand-ins, the table and its export', { skip: missing, timeout: 240000 }, async (t) => {
  const { url, password } = classServer;
  const teacherContext = await browser.createBrowserContext();
  const teacher = await teacherContext.newPage();
  await teacher.setViewport(Desktop);
  const teacherErrors = [];
  teacher.on('pageerror', (error) => teacherErrors.push(error.message));

  // The class of three, and its cards.
  await teacherSignsIn(teacher, url, password);
  await teacher.$eval('#new-class-box', (box) => { box.open = true; });
  await fill(teacher, '#new-class-name', '7B');
  await teacher.type('#new-class-pupils', Pupils.join('\n'));
  await shot(teacher, 'teacher-new-class.png');
  await teacher.click('#new-class-form button[type="submit"]');
  await teacher.waitForSelector('#cards:not([hidden]) .card');
  const code = await text(teacher, '#class-code');
  const sheet = await cards(teacher);
  assert.deepEqual(sheet.map((card) => card.name), Pupils);
  for (const card of sheet) {
    assert.equal(card.code, code);
    assert.match(card.word, /\S{4,}/);
  }
  assert.equal(new Set(sheet.map((card) => card.word)).size, Pupils.length, 'each pupil a word of their own');
  // On paper the sheet is the cards alone.
  await teacher.emulateMediaType('print').catch(() => t.diagnostic('no print media in this browser'));
  const printed = await teacher.evaluate(() => Object.fromEntries(
    ['header', '#class-title', '#table-title', '#pupils-title', '.card'].map((selector) => [
      selector, [...document.querySelectorAll(selector)].map((element) => element.checkVisibility())])));
  if (await teacher.evaluate(() => matchMedia('print').matches)) {
    assert.deepEqual(printed, { 'header': [false], '#class-title': [false], '#table-title': [false],
                                '#pupils-title': [false], '.card': [true, true, true] });
    await shot(teacher, 'teacher-cards-print.png');
  }
  await teacher.emulateMediaType('screen').catch(() => {});
  await shot(teacher, 'teacher-cards.png');
  assert.deepEqual(await axeViolations(teacher), [], 'axe-core: the class and its cards');
  await teacher.setViewport(PhoneSize);
  await shot(teacher, 'teacher-cards-phone.png');
  await teacher.setViewport(Desktop);
  await teacher.click('#close-cards');

  // The exercise from the lesson pack.
  await teacher.select('#lesson-choice', Exercise);
  await teacher.click('#lesson-form button[type="submit"]');
  await teacher.waitForFunction((name) => document.getElementById('progress')?.tHead.textContent.includes(name), {}, Exercise);
  assert.equal(await cellText(teacher, Pupils[0], Exercise), '–ei aloitettu');

  // Pupil 1 on a tablet solves it; pupil 2 on a desktop does not.
  const tabletContext = await browser.createBrowserContext();
  const desktopContext = await browser.createBrowserContext();
  const first = await pupilSignsIn(tabletContext, url, sheet[0], Tablet);
  await shot(first.page, 'pupil-sign-in-tablet.png');
  await press(first.page, '#class-ok', true);
  await signedIn(first.page);
  assert.equal(await text(first.page, '#class-who'), `${Pupils[0]}, luokka 7B`);
  const second = await pupilSignsIn(desktopContext, url, sheet[1], { viewport: Desktop });
  await shot(second.page, 'pupil-sign-in-desktop.png');
  assert.deepEqual(await axeViolations(second.page), [], 'axe-core: the pupil\'s sign-in');
  await second.page.keyboard.press('Enter');
  await signedIn(second.page);
  assert.equal(await text(second.page, '#class-who'), `${Pupils[1]}, luokka 7B`);

  // The sign-in on a phone, for its screenshot only.
  const phoneContext = await browser.createBrowserContext();
  const phone = await pupilSignsIn(phoneContext, url, sheet[2], {
    userAgent: KnownDevices['iPhone 13'].userAgent,
    viewport: { ...PhoneSize, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
  });
  await shot(phone.page, 'pupil-sign-in-phone.png');
  await phoneContext.close();

  await opensExercise(first, 'pupil-tasks-tablet.png');
  // In the editor Karel's world is not the page's to change: the page says what to do.
  await second.page.bringToFront();
  await second.karel.press('F2');
  await second.karel.waitForRow(1, 'TEKSTI:');
  await second.karel.press('F2');
  await second.karel.waitForRow(25, 'F1=alku F2=loppu');
  await second.page.click('#class-tasks');
  await second.page.waitForSelector('#tasks-list button');
  await second.page.click('#tasks-list button');
  await second.page.waitForFunction(() => document.getElementById('note').textContent.includes('palaa valikkoon'));
  await second.karel.press('Ctrl+P');
  await second.karel.waitForRow(1, 'TEKSTI:');
  await second.karel.press('Ctrl+P');
  await second.karel.waitForRow(1, 'PÄÄVALIKKO:');
  await opensExercise(second);
  assert.match(await writesAndRuns(first.karel, Solved), /Tehtävä ratkaistu!/);
  assert.match(await writesAndRuns(second.karel, Unsolved), /Tehtävää ei ole vielä ratkaistu/);

  const written = [await programLines(first.page), await programLines(second.page)];
  assert.deepEqual(written.map((lines) => lines.map((line) => line.trim())), [Solved, Unsolved].map((lines) => lines.map((line) => line.trim())));
  const solved = await handsIn(first);
  assert.equal(solved.title, 'Tehtävä ratkaistu!');
  assert.deepEqual(solved.differences, []);
  await shot(first.page, 'pupil-handin-solved-tablet.png');
  const unsolved = await handsIn(second);
  const handedIn = Date.now();
  assert.match(unsolved.title, /Tehtävää ei ole vielä ratkaistu/);
  assert.ok(unsolved.differences.length > 0, 'the differences are shown');
  await shot(second.page, 'pupil-handin-unsolved-desktop.png');
  assert.deepEqual(await axeViolations(second.page), [], 'axe-core: a hand-in\'s answer');
  for (const [name, size] of [['tablet', TabletSize], ['phone', PhoneSize]]) {
    await second.page.setViewport(size);
    await shot(second.page, `pupil-handin-unsolved-${name}.png`);
  }
  await second.page.setViewport(Desktop);

  // The teacher's table has both within 5 seconds, without a reload (the view in front: a
  // hidden one asks nothing until it is shown again).
  await teacher.bringToFront();
  await teacher.waitForFunction((who, what) => {
    const cells = [...document.querySelectorAll('#progress tbody tr')].map((row) => row.textContent);
    return cells.some((row) => row.startsWith(who[0]) && row.includes('ratkaistu') && !row.includes('ei ratkaistu')) &&
           cells.some((row) => row.startsWith(who[1]) && row.includes('ei ratkaistu'));
  }, { timeout: 5000, polling: 50 }, Pupils, Exercise);
  t.diagnostic(`the table showed both hand-ins ${Date.now() - handedIn} ms after the second`);
  // As seen, ✓ and ✗ 1; as heard, the whole sentence.
  assert.equal(await cellText(teacher, Pupils[0], Exercise), `✓${Pupils[0]}, ${Exercise}: ratkaistu`);
  assert.equal(await cellText(teacher, Pupils[1], Exercise), `✗${Pupils[1]}, ${Exercise}: ei ratkaistu, 1 yritys`);
  assert.equal(await cellText(teacher, Pupils[2], Exercise), '–ei aloitettu');
  assert.match(await text(teacher, '#status'), /Eero L lähetti tehtävän 01SEINA/);
  await shot(teacher, 'teacher-table-desktop.png');
  assert.deepEqual(await axeViolations(teacher), [], 'axe-core: the teacher\'s table');

  // Behind each cell the program that pupil wrote, as Karel shows it.
  const behindFirst = await openedCell(teacher, Pupils[0], Exercise);
  assert.equal(behindFirst.program, written[0].join('\n'));
  assert.match(behindFirst.verdict, /Tehtävä ratkaistu!/);
  await shot(teacher, 'teacher-cell-desktop.png');
  assert.deepEqual(await axeViolations(teacher), [], 'axe-core: a pupil\'s program behind a cell');
  await teacher.keyboard.press('Escape');
  await teacher.waitForSelector('#cell-dialog:not([open])');
  // By keyboard: from one cell down to the next, and Enter opens it.
  await teacher.evaluate(() => document.querySelector('#progress tbody button').focus());
  await teacher.keyboard.press('ArrowDown');
  assert.match(await teacher.evaluate(() => document.activeElement.textContent), /Eero L, 01SEINA/);
  await teacher.keyboard.press('Enter');
  const behindSecond = await openedCell(teacher, Pupils[1], Exercise, false);
  assert.equal(behindSecond.program, written[1].join('\n'));
  assert.equal(behindSecond.tries, 1);
  for (const [name, size] of [['tablet', TabletSize], ['phone', PhoneSize]]) {
    await teacher.setViewport(size);
    await shot(teacher, `teacher-cell-${name}.png`);
  }
  await teacher.keyboard.press('Escape');
  for (const [name, size] of [['tablet', TabletSize], ['phone', PhoneSize]]) {
    await teacher.setViewport(size);
    await teacher.$eval('#table-title', (title) => title.scrollIntoView());
    await shot(teacher, `teacher-table-${name}.png`);
  }
  await teacher.setViewport(Desktop);

  // The exports, as the teacher's links fetch them.
  const exported = (selector) => teacher.$eval(selector, async (link) => {
    const response = await fetch(link.href);
    return { type: response.headers.get('content-type'), body: await response.text() };
  });
  const csv = await exported('#export-csv');
  assert.match(csv.type, /^text\/csv/);
  assert.deepEqual(csv.body.split(/\r?\n/).filter((line) => line !== ''),
                   [`pupil,${Exercise}`, `${Pupils[0]},oikein`, `${Pupils[1]},väärin (1)`, `${Pupils[2]},`]);
  const excel = await teacher.$eval('#export-excel', async (link) => {
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return [...bytes.slice(0, 3)].concat(new TextDecoder().decode(bytes.slice(3)).split('\r\n').slice(0, 2));
  });
  assert.deepEqual(excel, [0xEF, 0xBB, 0xBF, `pupil;${Exercise}`, `${Pupils[0]};oikein`]);
  const zip = await teacher.$eval('#export-zip', async (link) => {
    const response = await fetch(link.href);
    return [response.status, ...new Uint8Array(await response.arrayBuffer()).slice(0, 2)];
  });
  assert.deepEqual(zip, [200, 0x50, 0x4B], 'the programs come as a zip');

  // The teacher's own exercise from a world and its goal on the computer.
  const own = tempDir();
  fs.copyFileSync(path.join(repo, 'examples/02OIKEA.KAR'), path.join(own, 'OMA1.KAR'));
  fs.copyFileSync(path.join(repo, 'examples/02OIKEA.TAVOITE'), path.join(own, 'OMA1.TAVOITE'));
  const [chooser] = await Promise.all([teacher.waitForFileChooser(), teacher.click('#own-files')]);
  await chooser.accept([path.join(own, 'OMA1.KAR'), path.join(own, 'OMA1.TAVOITE')]);
  await teacher.click('#own-form button[type="submit"]');
  await teacher.waitForFunction(() => document.getElementById('progress')?.tHead.textContent.includes('OMA1'));
  assert.equal(await cellText(teacher, Pupils[0], 'OMA1'), '–ei aloitettu');

  // A new word for one pupil, on a card of its own; a pupil removed after the question.
  // The controls of a pupil's row: Uusi sana, Lataa tiedot, Poista.
  const rowButton = (who, at) => teacher.evaluateHandle((name, index) => [...document.querySelectorAll('#pupil-rows tr')]
    .find((row) => row.cells[0].textContent === name).querySelectorAll('button, a')[index], who, at);
  await (await rowButton(Pupils[2], 0)).click();
  await teacher.waitForSelector('#confirm-dialog[open]');
  await teacher.click('#confirm-yes');
  await teacher.waitForFunction(() => document.querySelectorAll('#cards:not([hidden]) .card').length === 1);
  const [renewed] = await cards(teacher);
  assert.equal(renewed.name, Pupils[2]);
  assert.notEqual(renewed.word, sheet[2].word);
  const data = await (await rowButton(Pupils[2], 1)).evaluate(async (link) => {
    const response = await fetch(link.href);
    return { status: response.status, disposition: response.headers.get('content-disposition'), body: await response.json() };
  });
  assert.equal(data.status, 200);
  assert.match(data.disposition ?? '', /attachment/);
  assert.match(JSON.stringify(data.body), new RegExp(Pupils[2]));
  await (await rowButton(Pupils[2], 2)).click();
  await teacher.waitForSelector('#confirm-dialog[open]');
  assert.match(await text(teacher, '#confirm-text'), /Poistetaanko Siiri M/);
  await teacher.click('#confirm-yes');
  await teacher.waitForFunction(() => document.querySelectorAll('#progress tbody tr').length === 2 &&
                                      document.querySelectorAll('#pupil-rows tr').length === 2);
  assert.deepEqual(await teacher.$$eval('#pupil-rows th', (cells) => cells.map((cell) => cell.textContent)), Pupils.slice(0, 2));

  // The server gone in the middle of the lesson: the pupil's hand-in says it did not go, the
  // program stays, and the teacher's view says its table is not up to date.
  await classServer.stop();
  await second.page.click('#handin-close');
  const refused = await handsIn(second);
  assert.equal(refused.title, 'Ohjelmaa ei lähetetty.');
  assert.match(await text(second.page, '#handin-detail'), /yhteyttä.*tallessa/s);
  assert.deepEqual(await programLines(second.page), written[1]);
  await teacher.bringToFront();
  await teacher.waitForFunction(() => document.getElementById('status').textContent.includes('Taulukkoa ei saatu päivitettyä'),
                                { timeout: 10000 });

  // Firefox reports what the server's Content-Security-Policy refused as page errors. The
  // page's own style attributes (index.html's key bar) are refused until they move to its
  // style sheet; nothing else may be.
  const inlineStyles = / style="/.test(fs.readFileSync(path.join(repo, 'web/index.html'), 'utf8'));
  const errors = [...teacherErrors, ...first.karel.errors, ...second.karel.errors].filter(
    (message) => !(inlineStyles && /blocked an inline style \(style-src-attr\)/.test(message)));
  assert.deepEqual(errors, []);
  for (const context of [teacherContext, tabletContext, desktopContext]) await context.close();
});

test('on a site without the class server the sign-in says so and Karel goes on as before', { skip: missing ? 'see above' : false }, async () => {
  const plain = await startServer();
  const context = await browser.createBrowserContext();
  try {
    const requests = [];
    const karel = await Karel.open(context, 'about:blank');
    karel.page.on('request', (request) => requests.push(new URL(request.url()).pathname));
    await karel.page.goto(`${plain.url}/`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.deepEqual(requests.filter((name) => name.startsWith('/api/')), [], 'nothing asked before the pupil signs in');
    assert.equal(await karel.page.$eval('#class-send', (button) => button.hidden), true);
    await karel.page.click('#class-login');
    await karel.page.waitForFunction(() => document.getElementById('class-problem').textContent !== '');
    assert.match(await text(karel.page, '#class-problem'), /Tällä sivulla ei ole luokkapalvelinta/);
    assert.equal(await karel.page.$eval('#class-code', (input) => input.disabled), true);
    await karel.page.keyboard.press('Escape');
    await karel.page.waitForSelector('#class-dialog:not([open])');
    // The keys are Karel's again.
    await karel.press('F1');
    await karel.waitForRow(1, 'KENTTÄ:');
    assert.deepEqual(karel.errors, []);
  } finally {
    await context.close();
    plain.stop();
  }
});
