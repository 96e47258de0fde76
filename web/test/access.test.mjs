// Accessibility: axe-core's WCAG 2.1 A and AA rules in every state a pupil reaches, the text
// view of the screen against the cells the canvas draws, what the live regions say, the focus
// key that leaves the screen for the tool bar and back, Karel's whereabouts, the palettes, the
// flashes measured against WCAG 2.3.1, and the page at 200 % zoom and 320 CSS pixels wide.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Karel, assembleSite, axeViolations, engine, screenshotDir, sharedSite, tempDir } from './harness.mjs';


const site = sharedSite();
let karel;
before(async () => {
  karel = await site.openAtMainMenu();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const violations = (page = karel.page) => axeViolations(page);

// The screen as the canvas last drew it, in words by the test's own reading: the frame and
// line characters left out, Karel and the beepers named, the file dialog's "_" fill and runs
// of blanks as one blank.
const Words = {
  '▲': ' Karel pohjoiseen ', '►': ' Karel itään ', '▼': ' Karel etelään ', '◄': ' Karel länteen ',
  '☺': ' beeperi ', '☻': ' beepereitä ',
};
function inWords(row) {
  const text = [...row].map((c) => Words[c] ?? (/[\u2500-\u259F]/.test(c) ? ' ' : c)).join('');
  return text.replace(/__+/g, ' ').replace(/ +/g, ' ').trim() || '\u00A0';
}

// Once Karel waits with nothing left to do and a frame has been drawn since: the text view
// must say what the program's cells hold.
async function assertTextViewIsTheScreen(what) {
  await karel.idle();
  await karel.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const { cells, view } = await karel.page.evaluate(() => {
    const at = Module.karel.cellsAddress();
    const rows = [];
    for (let y = 0; y < 25; y++) {
      let row = '';
      for (let x = 0; x < 80; x++) row += String.fromCodePoint(Module._karel_unicode_of(Module.HEAPU8[at + (y * 80 + x) * 2]));
      rows.push(row);
    }
    return { cells: rows, view: Module.karel.textView() };
  });
  assert.deepEqual(view, cells.map(inWords), `the text view in ${what}`);
}

async function assertAccessible(what) {
  assert.deepEqual(await violations(), [], `axe-core in ${what}`);
  await assertTextViewIsTheScreen(what);
}

const said = (id) => karel.page.$eval(`#${id}`, (element) => element.textContent.trim());

async function waitForSaid(id, text, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const now = await said(id);
    if (now.includes(text)) return now;
    if (Date.now() > end) throw new Error(`#${id} says ${JSON.stringify(now)}, not ${JSON.stringify(text)}`);
    await pause(20);
  }
}

const Program = [
  'BEGINNING-OF-PROGRAM',
  'MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE;',
  'TURNOFF',
  'END-OF-PROGRAM',
];

test('every state a pupil reaches meets WCAG 2.1 AA, and the text view is the screen', async () => {
  await assertAccessible('the main menu');
  await waitForSaid('say-title', 'PÄÄVALIKKO: F1=kenttä, F2=teksti');

  await karel.page.click('#keys-toggle');
  await karel.page.waitForSelector('#keybar:not([hidden])');
  await assertAccessible('the key bar');
  await karel.page.click('#keys-toggle');

  await karel.press('Ctrl+A');
  await karel.waitForRow(25, 'APUTEKSTI:');
  await assertAccessible('the help');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // A question is said at once.
  await karel.press('Ctrl+P');
  await karel.waitFor('(K/E)?');
  await waitForSaid('say-assertive', 'Olet nyt poistumassa Karelista. Tahdotko todellakin suorittaa sen (K/E)?');
  await assertAccessible('a question');
  await karel.press('e');
  await karel.waitForGone('(K/E)?');

  // The file dialog: its name row is where the cursor is, and is said.
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTÄN LATAUS:');
  await karel.press('Ctrl+X');
  await karel.type('01SEINA.KAR');
  await karel.waitFor('01SEINA.KAR');
  await assertAccessible('the file dialog');
  await karel.press('ArrowDown');
  await waitForSaid('say-cursor', '*.KAR');
  await karel.press('ArrowUp', 'Enter');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // The editor: each new line the cursor reaches is said.
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F2');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  for (const line of Program) {
    await karel.type(line);
    await karel.press('Enter');
  }
  await karel.waitFor('END-OF-PROGRAM');
  await karel.press('ArrowUp', 'ArrowUp');
  await waitForSaid('say-cursor', 'TURNOFF');
  await assertAccessible('the editor');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // A run, stepped and then at speed; its end and the goal check are said at once.
  await karel.press('F3');
  await karel.waitForRow(25, '0=askellus');
  await assertAccessible('a run');
  await karel.press(' ', ' ');
  await waitForSaid('say-title', 'Karel: 1. rivi alhaalta');
  await karel.press('9');
  await karel.waitFor('TurnOff');
  await waitForSaid('say-assertive', 'TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)');
  await assertAccessible('the end of a run');
  await karel.press('Enter');
  await karel.waitFor('Tehtävä ratkaistu!');
  await waitForSaid('say-assertive', 'Tehtävä ratkaistu!');
  await assertAccessible('the goal check');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // The position key says where the run left Karel, in the goal check's words.
  await karel.press('F7');
  await waitForSaid('say-assertive', 'Karel: 1. rivi alhaalta, 10. sarake vasemmalta, suunta itä.');

  // The file tools and the language guide.
  await karel.page.click('#rename');
  await karel.page.waitForSelector('dialog[open]');
  await assertAccessible('a file tool');
  await karel.page.keyboard.press('Escape');
  await karel.page.waitForFunction(() => document.querySelector('dialog[open]') === null);
  await karel.page.click('#guide');
  await karel.page.waitForSelector('#guide-dialog[open]');
  assert.deepEqual(await violations(), [], 'axe-core in the language guide');
  await karel.page.click('#guide-close');
  await karel.page.waitForFunction(() => document.querySelector('dialog[open]') === null);
});

// The world editor says each place its cursor reaches; a box's field typed in is not said again
// as a new box.
test('the world editor says its places, and a box is said once however its field is typed in', async () => {
  await karel.press('F1');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('F2');
  await karel.waitForRow(1, 'KENTÄN SUUNNITTELU:');
  await waitForSaid('say-cursor', '11. rivi alhaalta, 1. sarake vasemmalta, beepereitä 0');
  await karel.press('ArrowRight', 'F2');
  await karel.waitForRow(1, 'Beepereitä: 1');
  await karel.press('ArrowRight');
  await waitForSaid('say-cursor', '11. rivi alhaalta, 3. sarake vasemmalta, beepereitä 0');
  await karel.press('F1');
  await waitForSaid('say-cursor', 'ruutu rivien 10 ja 11, sarakkeiden 3 ja 4 välissä');
  await karel.press('F1', ' ', 'ArrowUp');
  const question = 'Montako beeperiä Karelilla on alussa pussissaan? 0';
  await waitForSaid('say-assertive', question);
  await karel.press('Ctrl+X');
  await karel.type('25');
  await karel.waitForRow(14, '25');
  await karel.idle();
  await pause(200);
  assert.equal(await karel.page.$eval('#say-assertive', (e) => e.textContent), question);
  await assertAccessible('the world editor\'s number box');
  await karel.press('Enter');
  await karel.waitForGone('Montako beeperiä');
  await karel.press('F7');
  await waitForSaid('say-assertive', 'Karel: 11. rivi alhaalta, 3. sarake vasemmalta, suunta pohjoinen. Pussissa 25 beeperiä.');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
});

// A run at speed is summed up at most once a second, not at every step.
test('a run at speed says where Karel is at most once a second', async () => {
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F4');
  await karel.waitFor('Hävitetäänkö tämä teksti todellakin');
  await karel.press('k');
  const asked = await karel.until((screen) => screen.includes('Ohjelmaan viimeksi') ||
                                              !screen.includes('Hävitetäänkö'), 'the text cleared');
  if (asked.includes('Ohjelmaan viimeksi')) await karel.press('e');
  await karel.waitForGone('(K/E)?');
  await karel.press('F2');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  for (const line of ['BEGINNING-OF-PROGRAM', 'ITERATE 30000 TIMES', 'BEGIN ITERATE 30000 TIMES TURNLEFT END;', 'TURNOFF', 'END-OF-PROGRAM']) {
    await karel.type(line);
    await karel.press('Enter');
  }
  await karel.waitFor('END-OF-PROGRAM');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('F3');
  await karel.waitForRow(25, '0=askellus');
  await karel.page.evaluate(() => {
    window.summaries = [];
    new MutationObserver(() => window.summaries.push([performance.now(), document.getElementById('say-title').textContent]))
      .observe(document.getElementById('say-title'), { childList: true, characterData: true, subtree: true });
  });
  await karel.press('9');
  await pause(3500);
  const summaries = await karel.page.evaluate(() => window.summaries.filter(([, text]) => text.startsWith('Karel:')));
  await karel.press('Escape');
  await karel.waitFor('Haluatko keskeyttää');
  await karel.press('k');
  await karel.waitFor('F1=kenttä');
  await karel.press('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  assert.ok(summaries.length >= 2 && summaries.length <= 4, `${summaries.length} summaries in 3.5 s`);
  for (let i = 1; i < summaries.length; i++) {
    assert.ok(summaries[i][0] - summaries[i - 1][0] >= 990, `summaries ${summaries[i][0] - summaries[i - 1][0]} ms apart`);
  }
});

test('F6 takes the focus to the tool bar and back; the tool bar is worked by keys alone', async () => {
  const focused = () => karel.page.evaluate(() => document.activeElement.id);
  await karel.page.focus('#screen-text');
  await karel.press('F6');
  assert.equal(await focused(), 'import');
  // Tab walks the tool bar, and its keys are not Karel's.
  await karel.press('Tab');
  assert.equal(await focused(), 'export');
  await karel.press('F1');
  await karel.idle();
  assert.match(await karel.row(1), /^PÄÄVALIKKO:/);
  // Past the file buttons and "Palauta tehtävät" ("Varakopiot" is hidden without copies).
  for (let i = 0; i < 4; i++) await karel.press('Tab');
  assert.equal(await focused(), 'guide');
  await karel.press('Enter');
  await karel.page.waitForSelector('#guide-dialog[open]');
  await karel.press('Escape');
  await karel.page.waitForFunction(() => document.querySelector('dialog[open]') === null);
  // The key bar's keys, by keyboard: Enter on one is that key, once.
  await karel.page.click('#keys-toggle');
  await karel.page.focus('#keybar [data-key="F2"]');
  await karel.press('Enter');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.page.focus('#keybar [data-key="Escape"]');
  await karel.press('F6');
  assert.equal(await focused(), 'screen-text');
  await karel.page.click('#keys-toggle');
  // Back on the screen every key is Karel's again, Tab too.
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.press('F6');
  assert.equal(await focused(), 'import');
  await karel.press('Escape');
  assert.equal(await focused(), 'screen-text');
  // The focus is seen: an outline of its own on the screen and on a button.
  const outline = (selector) => karel.page.$eval(selector, (e) => getComputedStyle(e).outlineStyle);
  assert.equal(await outline('#display'), 'solid');
  await karel.press('F6');
  assert.equal(await outline('#import'), 'solid');
  await karel.press('F6');
  // The key bar's symbols have names in words.
  const names = await karel.page.$$eval('#keybar button', (buttons) =>
    buttons.map((b) => b.getAttribute('aria-label') ?? b.textContent));
  for (const name of ['Askelpalautin', 'Enter', 'Ylös', 'Vasemmalle', 'Alas', 'Oikealle']) {
    assert.ok(names.includes(name), `${name} among ${names}`);
  }
});

test('the high-contrast palette draws the bars black on white, and the tool bar chooses it', async () => {
  const bar = () => karel.cellLook(10, 25);
  assert.equal(await bar(), '#aa00aa');
  await karel.page.click('#contrast');
  await karel.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  assert.equal(await bar(), '#ffffff');
  assert.equal(await karel.page.$eval('#contrast', (b) => b.getAttribute('aria-pressed')), 'true');
  await karel.screenshot('access-high-contrast.png');
  assert.deepEqual(await violations(), [], 'axe-core with the high-contrast palette');
  await karel.page.click('#contrast');
  await karel.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  assert.equal(await bar(), '#aa00aa');
});

// WCAG 2.3.1's general flash: a pair of opposing changes of relative luminance by 10 % or more
// (the darker below 0.8), no more than three in any second where a flash takes a quarter or more
// of a 10-degree field (341 x 256 pixels of a 1024 x 768 screen). The fields that flash are the
// left and the right title and the key line; each is sampled each frame at one cell's
// background, which is what changes (black, then magenta again).
const FlashCells = { 'left title': [20, 1], 'right title': [60, 1], 'key line': [38, 25] };

function sampleFlashCells() {
  const grid = document.getElementById('grid');
  if (grid === null || grid.width === 0) return null;
  const context = grid.getContext('2d');
  const linear = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const cells = { 'left title': [20, 1], 'right title': [60, 1], 'key line': [38, 25] };
  const sample = { at: performance.now() };
  for (const [name, [x, y]] of Object.entries(cells)) {
    const [r, g, b] = context.getImageData(Math.floor((x - 0.5) * (grid.width / 80)),
                                           Math.floor((y - 1) * (grid.height / 25)) + 1, 1, 1).data;
    sample[name] = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  }
  return sample;
}

// The most flashes in any one second, for each field and for row 1 as a whole (its two halves
// lie in one 10-degree field).
function flashesPerSecond(samples) {
  const transitions = (name) => {
    const at = [];
    let level = samples[0][name];
    let direction = 0;
    for (const sample of samples) {
      const value = sample[name];
      if (Math.abs(value - level) >= 0.1 && Math.min(value, level) < 0.8) {
        const way = Math.sign(value - level);
        if (way !== direction) at.push(sample.at);
        direction = way;
        level = value;
      }
    }
    return at;
  };
  const worst = (times) => {
    let most = 0;
    for (const t of times) most = Math.max(most, times.filter((u) => u >= t && u < t + 1000).length);
    return Math.floor(most / 2);
  };
  const result = {};
  for (const name of Object.keys(FlashCells)) result[name] = worst(transitions(name));
  result['title row'] = worst([...transitions('left title'), ...transitions('right title')].sort((a, b) => a - b));
  return result;
}

// The share of a 10-degree field that one field's flash takes, at the page's present size.
async function flashArea(page) {
  const figures = await page.evaluate(() => {
    const box = document.getElementById('grid').getBoundingClientRect();
    return { cellWidth: box.width / 80, cellHeight: box.height / 25, width: window.innerWidth,
             height: window.innerHeight };
  });
  const field = { width: (figures.width * 341) / 1024, height: (figures.height * 256) / 768 };
  const area = Math.min(76 * figures.cellWidth, field.width) * Math.min(figures.cellHeight, field.height);
  return area / (field.width * field.height);
}

// Samples each frame for ms while a key that the menu ignores comes each time the menu waits
// for one (the fastest a menu flashes: keys that wait already are passed over at once).
function measureMenuFlashes(page, ms) {
  return page.evaluate(async (sampleSource, span) => {
    const sample = new Function(`return (${sampleSource})()`);
    const samples = [];
    const start = performance.now();
    await new Promise((done) => {
      const frame = () => {
        samples.push(sample());
        if (Module.karel.idle()) Module.karel.deliver(0x78);  // 'x'
        if (performance.now() - start < span) requestAnimationFrame(frame);
        else done();
      };
      requestAnimationFrame(frame);
    });
    return samples;
  }, sampleFlashCells.toString(), ms);
}

test('the menu flashes stay within WCAG 2.3.1, and reduced motion has none', async () => {
  const page = karel.page;
  const samples = await measureMenuFlashes(page, 3000);
  const flashes = flashesPerSecond(samples);
  const share = await flashArea(page);
  const frames = samples.length / 3;
  console.log(`${engine}: a menu re-drawn by key after key: worst second ${JSON.stringify(flashes)}; ` +
              `${frames.toFixed(0)} frames a second; one flash takes ${(share * 100).toFixed(1)} % ` +
              `of a 10-degree field (${(share * 200).toFixed(1)} % with the text at 200 %)`);
  assert.ok(flashes['title row'] >= 1, 'the measurement sees the flashes');
  for (const [name, count] of Object.entries(flashes)) {
    assert.ok(count <= 3 || share * 2 < 0.25, `${name}: ${count} flashes a second`);
  }
  assert.ok(share * 2 < 0.25, 'below the general flash threshold even at twice the text size');
  await karel.idle();
  await page.evaluate(() => { Module.karel.motionReduced = () => true; });
  const still = flashesPerSecond(await measureMenuFlashes(page, 2000));
  assert.deepEqual(Object.values(still), [0, 0, 0, 0], 'no flash under reduced motion');
  await karel.idle();
  await page.evaluate(() => { Module.karel.motionReduced = () => false; });
});

// The system's own setting, where the browser lets a test set it (Chromium).
test('the system\'s "reduce motion" leaves the flashes out from the start', async (t) => {
  const page = await site.browser.newPage();
  try {
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  } catch (error) {
    t.skip(`${engine} cannot set the preference for a test: ${error.message}`);
    await page.close();
    return;
  }
  const still = new Karel(page);
  await page.goto(site.url);
  await still.waitForRow(1, 'PÄÄVALIKKO:');
  assert.equal(await page.evaluate(() => Module.karel.motionReduced()), true);
  const flashes = flashesPerSecond(await measureMenuFlashes(page, 2000));
  assert.deepEqual(Object.values(flashes), [0, 0, 0, 0]);
  await page.close();
});

test('the start-up flashes, measured from the first frame', async () => {
  const page = await site.browser.newPage();
  await page.setViewport({ width: 1280, height: 860 });
  await page.evaluateOnNewDocument((sampleSource) => {
    const sample = new Function(`return (${sampleSource})()`);
    window.flashSamples = [];
    const frame = () => {
      const taken = sample();
      if (taken !== null) window.flashSamples.push(taken);
      if (performance.now() < 5000) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, sampleFlashCells.toString());
  await page.goto(site.url);
  await page.waitForFunction(() => performance.now() > 5000, { polling: 200, timeout: 15000 });
  const flashes = flashesPerSecond(await page.evaluate(() => window.flashSamples));
  await page.close();
  console.log(`${engine}: start-up: worst second ${JSON.stringify(flashes)}`);
  for (const [name, count] of Object.entries(flashes)) assert.ok(count <= 3, `${name}: ${count}`);
  assert.ok(flashes['title row'] >= 1, 'the measurement sees the flashes');
});

test('at 200 % zoom, at 320 CSS pixels and with the text twice as large the page stays usable', async () => {
  for (const [name, viewport] of [['zoom-200', { width: 640, height: 430 }], ['width-320', { width: 320, height: 560 }]]) {
    const small = await Karel.open(site.browser, site.url, viewport);
    // Keys go to the tab in front (Firefox), as a pupil's do.
    await small.page.bringToFront();
    await small.waitForRow(1, 'PÄÄVALIKKO:');
    const layout = await small.page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth, width: window.innerWidth,
      toolbar: document.getElementById('toolbar').offsetHeight, height: window.innerHeight,
      controls: [...document.querySelectorAll('#toolbar button:not([hidden]), #toolbar a')].map((b) => {
        const r = b.getBoundingClientRect();
        return { text: b.textContent, left: r.left, right: r.right, bottom: r.bottom };
      }),
    }));
    assert.ok(layout.scrollWidth <= layout.width, `${name}: the page does not scroll sideways`);
    // The tool bar reflows into rows, every control in sight, and leaves the screen the most.
    assert.ok(layout.toolbar < layout.height * 0.3, `${name}: the tool bar takes ${layout.toolbar} of ${layout.height} pixels`);
    for (const box of layout.controls) {
      assert.ok(box.left >= 0 && box.right <= layout.width && box.bottom <= layout.toolbar + 1,
                `${name}: ${box.text} in sight ${JSON.stringify(box)}`);
    }
    assert.deepEqual(await violations(small.page), [], `axe-core at ${name}`);
    await small.screenshot(`access-${name}.png`);
    // Twice the fitted size: the screen scrolls and follows the cursor into the editor.
    await small.page.click('#text-size');
    await small.page.click('#text-size');
    const cell = await small.page.$eval('#grid', (grid) => grid.getBoundingClientRect().width / 80);
    await small.press('F2');
    await small.waitForRow(1, 'TEKSTI:');
    await small.press('F2');
    await small.waitForRow(25, 'F1=alku F2=loppu');
    await small.page.waitForFunction(() => {
      const display = document.getElementById('display');
      const grid = document.getElementById('grid');
      const cursorLeft = grid.offsetLeft + (40 * grid.offsetWidth) / 80;
      return display.scrollWidth > display.clientWidth && cursorLeft >= display.scrollLeft &&
             cursorLeft < display.scrollLeft + display.clientWidth;
    }, { timeout: 5000 });
    await small.screenshot(`access-${name}-text-200.png`);
    assert.equal(await small.page.$eval('#ended', (e) => e.hidden), true, `${name}: Karel still runs`);
    assert.ok(cell > 0);
    await small.page.close();
  }
});

test('the accessibility statement is in the site, in Finnish, with its feedback and date', async () => {
  const page = await site.browser.newPage();
  await page.goto(`${site.url}saavutettavuusseloste.html`);
  assert.equal(await page.$eval('html', (e) => e.lang), 'fi');
  assert.equal(await page.$eval('h1', (e) => e.textContent), 'Saavutettavuusseloste');
  assert.match(await page.$eval('#assessed', (e) => e.getAttribute('datetime')), /^\d{4}-\d{2}-\d{2}$/);
  assert.ok(await page.$('#feedback, #no-feedback'));
  assert.deepEqual(await violations(page), [], 'axe-core on the statement');
  await page.setViewport({ width: 320, height: 640 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 320), 'the statement reflows at 320 px');
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: `${screenshotDir}/access-statement-320.png` });
  await page.close();
  assert.equal(await karel.page.$eval('#statement', (a) => a.getAttribute('href')), 'saavutettavuusseloste.html');
});

// The statement's feedback channel and date as `make site FEEDBACK=… ASSESSED=…` give them.
test('make site puts the school\'s feedback channel and date into the statement, or refuses them', async () => {
  const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
  const assemble = (...extra) => {
    const out = tempDir();
    const made = assembleSite(path.join(repo, 'examples'), out, ...extra);
    const file = path.join(out, 'saavutettavuusseloste.html');
    const page = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
    fs.rmSync(out, { recursive: true, force: true });
    return { made, page };
  };
  // [what, arguments, what the page holds, what it must not]
  const Cases = [
    ['an e-mail address', ['--feedback', 'saavutettavuus@koulu.fi', '--assessed', '2027-08-15'],
     ['href="mailto:saavutettavuus@koulu.fi"', 'datetime="2027-08-15">15.8.2027<'], ['no-feedback', '@FEEDBACK@']],
    ['a web address', ['--feedback', 'https://koulu.fi/palaute'],
     ['href="https://koulu.fi/palaute"', '>https://koulu.fi/palaute<'], ['mailto:', 'no-feedback']],
    ['no address yet', [], ['<p id="no-feedback">', 'ei ole vielä antanut palauteosoitetta'], ['id="feedback"', 'hidden']],
  ];
  for (const [what, args, has, lacks] of Cases) {
    const { made, page } = assemble(...args);
    assert.equal(made.status, 0, `${what}: ${made.stderr}`);
    for (const text of has) assert.ok(page.includes(text), `${what}: ${text}`);
    for (const text of lacks) assert.ok(!page.includes(text), `${what}: no ${text}`);
  }
  for (const [args, complaint] of [[['--feedback', 'a"><script>'], 'FEEDBACK='],
                                   [['--feedback', 'palaute koulu.fi'], 'FEEDBACK='],
                                   [['--assessed', '15.8.2027'], 'ASSESSED=']]) {
    const { made } = assemble(...args);
    assert.notEqual(made.status, 0, args.join(' '));
    assert.match(made.stderr, new RegExp(complaint), args.join(' '));
  }
});
