// Karel on a tablet, by touch alone: taps on the screen (the key line's labels, the text, the
// question's K), the key bar, and the device's own keyboard typing into the hidden field.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KnownDevices } from 'puppeteer-core';
import { Karel, sharedSite } from './harness.mjs';

const site = sharedSite();
const Tablet = KnownDevices['iPad Mini landscape'];

// A page on an emulated touch device, at the main menu, with the key bar. A browser that
// cannot emulate a finger as the main pointer gets the bar from the tool bar's button.
async function openOnDevice(device) {
  await site.start();
  const karel = await Karel.open(site.browser, 'about:blank', device.viewport);
  await karel.page.emulate(device);
  await karel.page.goto(site.url);
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  const fingers = new Fingers(karel);
  fingers.emulated = await karel.page.evaluate(() => window.matchMedia('(pointer: coarse)').matches);
  await fingers.showKeyBar();
  return fingers;
}

// Taps and the device keyboard on a page.
class Fingers {
  constructor(karel) {
    this.karel = karel;
    this.page = karel.page;
  }

  // The key bar, from the tool bar where the page did not show it by itself.
  async showKeyBar() {
    if (!await this.page.$eval('#keybar', (bar) => bar.hidden)) return;
    const box = await this.page.$eval('#keys-toggle', (button) => {
      const r = button.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await this.page.touchscreen.tap(...box);
  }

  // The middle of cell (x, y) on the page.
  async cellPoint(x, y) {
    const box = await this.page.$eval('#grid', (grid) => {
      const r = grid.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, rows: Module.karel.shownRows() };
    });
    const place = box.rows.indexOf(y);
    assert.ok(place >= 0, `row ${y} is shown`);
    return [box.left + ((x - 0.5) * box.width) / 80, box.top + ((place + 0.5) * box.height) / box.rows.length];
  }

  async tapCell(x, y) {
    await this.page.touchscreen.tap(...(await this.cellPoint(x, y)));
  }

  // A tap on the middle of the first place where the key line shows `text`.
  async tapLabel(text) {
    const row = await this.karel.row(25);
    const at = row.indexOf(text);
    assert.ok(at >= 0, `${text} on the key line: ${row}`);
    await this.tapCell(at + 1 + Math.floor(text.length / 2), 25);
  }

  // A tap on a key of the key bar, by the key it sends ('F1', 'Enter', 'ArrowUp', '9'), a
  // modifier ('ctrl') or 'keyboard' for the device's own keyboard.
  async tapKey(name) {
    const selector = name === 'keyboard' ? '#device-keyboard'
      : name === 'ctrl' || name === 'alt' ? `#keybar [data-modifier="${name}"]`
        : `#keybar [data-key="${name}"]`;
    const box = await this.page.$eval(selector, (button) => {
      const r = button.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, shown: r.width > 0 };
    });
    assert.ok(box.shown, `${name} is on the key bar`);
    await this.page.touchscreen.tap(box.x, box.y);
  }

  // Text from the device's keyboard, into the focused hidden field.
  async typeOnDevice(text) {
    for (const character of text) await this.page.keyboard.sendCharacter(character);
  }

  // The device's keyboard up: the hidden field has the focus.
  async showDeviceKeyboard() {
    if (await this.page.evaluate(() => document.activeElement?.id === 'typing')) return;
    await this.tapKey('keyboard');
    await this.page.waitForFunction(() => document.activeElement?.id === 'typing');
  }

  // Ctrl+X from the key bar and the device's keyboard, then a name and Enter: a file by name.
  async typeFileName(name) {
    await this.showDeviceKeyboard();
    await this.tapKey('ctrl');
    await this.typeOnDevice('x');
    await this.typeOnDevice(name);
    await this.tapKey('Enter');
  }
}

// The program of the lesson pack's second task, with a typing error mended by a tap.
const Program = [
  'BEGINNING-OF-PROGRAM',
  'DEFINE-NEW-INSTRUCTION TURNRIGHT AS ITERATE 3 TIMES TURNLEFT;',
  'BEGINNING-OF-EXECUTION',
  'ITERATE 4 TIMES MOVE;',
  'TURNRIGHT;',
  'ITERATE 5 TIMES MOVE;',
  'TURNRIGHT;',
  'ITERATE 3 TIMES MOV;',
  'PICKBEEPER;',
  'TURNOFF',
  'END-OF-EXECUTION',
  'END-OF-PROGRAM',
];

async function loadWorldByTouch(fingers, name) {
  const { karel } = fingers;
  await fingers.tapLabel('F1=kenttä');
  await karel.waitForRow(1, 'KENTTÄ:');
  await fingers.tapLabel('F1=lataa');
  await karel.waitForRow(1, 'KENTÄN LATAUS:');
  await fingers.typeFileName(name);
  await karel.waitForRow(1, 'KENTTÄ:');
}

async function loadProgramByTouch(fingers, name) {
  const { karel } = fingers;
  await fingers.tapLabel('F2=teksti');
  await karel.waitForRow(1, 'TEKSTI:');
  await fingers.tapLabel('F1=lataa');
  await karel.waitForRow(1, 'TEKSTIN LATAUS:');
  await fingers.typeFileName(name);
  await karel.waitForRow(2, 'BEGINNING-OF-PROGRAM');
  await karel.waitForRow(1, 'TEKSTI:');
}

test('a whole lesson by touch on a tablet: load a world, read the task, write, save, run, reload, load again', async () => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page } = fingers;
  assert.equal(await page.$eval('#keybar', (bar) => bar.hidden), false, 'the key bar');

  // The world, and its task read from the world menu's Ctrl+O: the key line's ESC leaves it.
  await loadWorldByTouch(fingers, '02OIKEA.KAR');
  await fingers.tapLabel('^O=ohje');
  await karel.waitForRow(25, 'Anna tehtävän ohjeet');
  const task = (await karel.screen()).split('\n').slice(11, 14).join(' ');
  assert.match(task, /beeper/i, task);
  await karel.screenshot('touch-task.png');
  await fingers.tapLabel('ESC');
  await karel.waitForRow(25, 'F1=lataa F2=muokkaa');
  await fingers.tapLabel('^P=päävalikkoon');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // The program, typed on the device's keyboard; a tap puts the cursor on the ";" of the
  // line that lacks an E.
  await fingers.tapLabel('F2=teksti');
  await karel.waitForRow(1, 'TEKSTI:');
  await fingers.tapLabel('F2=muokkaa');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  await fingers.showDeviceKeyboard();
  for (const line of Program) {
    await fingers.typeOnDevice(line);
    await fingers.tapKey('Enter');
  }
  await karel.waitForRow(13, 'END-OF-PROGRAM');
  await fingers.tapCell(41 + Program[7].indexOf(';'), 9);
  await fingers.typeOnDevice('E');
  await karel.waitForRow(9, 'ITERATE 3 TIMES MOVE;');
  await karel.screenshot('touch-editor.png');
  await fingers.tapLabel('^P=palaa');
  await karel.waitForRow(25, 'F3=talleta');
  await fingers.tapLabel('F3=talleta');
  await karel.waitForRow(1, 'TEKSTIN TALLETUS:');
  await fingers.typeFileName('KOSKETUS.KGB');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.idle();
  const saved = (await karel.readFile('KOSKETUS.KGB')).toString('latin1');
  assert.equal(saved, `${Program.join('\r\n').replace('MOV;', 'MOVE;')}\r\n`);
  await fingers.tapLabel('^P=palaa');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // The run: one step, then the key line's 9 for speed 9; the bar's Enter closes the messages.
  await fingers.tapLabel('F3=ajo');
  await karel.waitFor('0=askellus');
  await fingers.tapKey('Enter');
  await fingers.tapCell((await karel.row(25)).indexOf('1-9') + 3, 25);  // the "9" of "1-9"
  await karel.waitFor('TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)');
  await karel.screenshot('touch-run-ended.png');
  await fingers.tapKey('Enter');
  // The world's goal is reached, and the box after the run says so.
  await karel.waitFor('Tehtävä ratkaistu!');
  await fingers.tapKey('Enter');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.saved();

  // A new start of the page, and both loaded again.
  await page.reload();
  await karel.cdp?.();
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await fingers.showKeyBar();
  await loadWorldByTouch(fingers, '02OIKEA.KAR');
  await fingers.tapLabel('^P=päävalikkoon');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await loadProgramByTouch(fingers, 'KOSKETUS.KGB');
  await karel.waitForRow(9, 'ITERATE 3 TIMES MOVE;');
  await fingers.tapLabel('^P=palaa');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');

  // Leaving: the question's K answers it.
  await fingers.tapLabel('^P=poistuminen');
  await karel.waitFor('(K/E)?');
  const question = (await karel.screen()).split('\n');
  const row = question.findIndex((line) => line.includes('(K/E)?'));
  await fingers.tapCell(question[row].indexOf('(K/E)?') + 2, row + 1);
  await page.waitForSelector('#ended:not([hidden])');
  assert.deepEqual(karel.errors, []);
  await page.close();
});

// [file name, viewport, where the key bar goes: 'beside', 'below', or 'turn' for a request to
// turn the device]
const Screens = [
  ['tablet-1280x800.png', { width: 1280, height: 800, isLandscape: true }, 'beside'],
  ['tablet-1024x768.png', { width: 1024, height: 768, isLandscape: true }, 'below'],
  ['tablet-768x1024.png', { width: 768, height: 1024, isLandscape: false }, 'below'],
  ['phone-390x844.png', { width: 390, height: 844, isLandscape: false, deviceScaleFactor: 2 }, 'turn'],
  ['phone-844x390.png', { width: 844, height: 390, isLandscape: true, deviceScaleFactor: 2 }, 'beside'],
];

// Where the page's parts lie, and whether the empty world's frame is drawn without seams: the
// number of pixel rows of its bottom line (row 24) and pixel columns of its west line
// (column 1) that are lit all along.
function pageLayout() {
  const rect = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const grid = document.getElementById('grid');
  const bar = document.getElementById('keybar');
  const canvas = grid.getContext('2d');
  const cw = grid.width / 80;
  const ch = grid.height / 25;
  const lit = (data, i) => data[i] > 128 && data[i + 1] > 128 && data[i + 2] < 128;
  const along = (x, y, w, h, horizontal) => {
    const { data } = canvas.getImageData(Math.floor(x), Math.floor(y), Math.floor(w), Math.floor(h));
    const width = Math.floor(w);
    const height = Math.floor(h);
    let lines = 0;
    for (let a = 0; a < (horizontal ? height : width); a++) {
      let all = true;
      for (let b = 0; all && b < (horizontal ? width : height); b++) {
        all = lit(data, ((horizontal ? a * width + b : b * width + a)) * 4);
      }
      if (all) lines++;
    }
    return lines;
  };
  return {
    viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
    scale: window.visualViewport?.scale ?? 1,
    toolbar: rect(document.getElementById('toolbar')),
    tools: [...document.querySelectorAll('#toolbar button')].map((b) => ({ text: b.textContent, ...rect(b) })),
    grid: rect(grid),
    pixels: { width: grid.width, height: grid.height },
    bar: bar.hidden ? null : rect(bar),
    buttons: bar.hidden ? [] : [...bar.querySelectorAll('button')].map((b) => ({ text: b.textContent, ...rect(b) })),
    beside: document.getElementById('stage').classList.contains('keys-beside'),
    turn: !document.getElementById('turn-notice').hidden,
    frameRows: along(cw * 1.5, ch * 23, cw * 37, ch, true),
    frameColumns: along(0, ch * 2, cw, ch * 21, false),
  };
}

// The layout once it holds still, looked at in animation frames (each time after the page's
// own drawing in that frame) until two looks find every part where it was: a change of size
// (the key bar shown, the tool bar in two rows) takes the page a frame or more to follow.
async function settledLayout(page) {
  const look = () => page.evaluate(`new Promise((resolve) => requestAnimationFrame(() => resolve((${pageLayout})())))`);
  const where = ({ frameRows, frameColumns, ...parts }) => JSON.stringify(parts);
  let last = await look();
  for (let i = 0; i < 50; i++) {
    const layout = await look();
    if (where(layout) === where(last)) return layout;
    last = layout;
  }
  throw new Error(`the layout never held still: ${where(last)}`);
}

function inside(box, viewport, what) {
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width + 0.5 &&
            box.bottom <= viewport.height + 0.5, `${what} ${JSON.stringify(box)} inside ${JSON.stringify(viewport)}`);
}

test('screenshots on tablets and phones: the largest legible screen beside or below the key bar', async (t) => {
  for (const [file, size, place] of Screens) {
    const phone = size.width < 600 || size.height < 600;
    const device = {
      userAgent: (phone ? KnownDevices['iPhone 13'] : Tablet).userAgent,
      viewport: { deviceScaleFactor: 1, isMobile: true, hasTouch: true, ...size },
    };
    const { karel, page, emulated } = await openOnDevice(device);
    if (!emulated && place === 'turn') {
      t.diagnostic(`${file}: no finger as the main pointer in this browser, so no request to turn`);
      await page.close();
      continue;
    }
    const { frameRows, frameColumns } = await settledLayout(page);
    // Something to see: a world of the lesson pack and a program beside it.
    await karel.loadByName('F1', '02OIKEA.KAR');
    await karel.waitForRow(1, 'KENTTÄ:');
    await karel.press('Ctrl+P', 'F2', 'F2');
    await karel.waitForRow(25, 'F1=alku');
    for (const line of Program.slice(0, 4)) {
      await karel.type(line);
      await karel.press('Enter');
    }
    await karel.waitForRow(5, Program[3]);
    const layout = await settledLayout(page);
    await karel.screenshot(file);
    const cell = layout.grid.width / 80;
    t.diagnostic(`${file}: cells ${cell.toFixed(1)} x ${(layout.grid.height / 25).toFixed(1)} px, key bar ${layout.beside ? 'beside' : 'below'}${layout.turn ? ', asked to turn' : ''}`);

    assert.equal(layout.turn, place === 'turn', `${file}: the request to turn`);
    inside(layout.toolbar, layout.viewport, `${file}: tool bar`);
    for (const tool of layout.tools) inside(tool, layout.viewport, `${file}: ${tool.text}`);
    if (place !== 'turn') {
      assert.ok(layout.bar?.width > 0, `${file}: the key bar shows on a touch device`);
      inside(layout.bar, layout.viewport, `${file}: key bar`);
      for (const button of layout.buttons) {
        inside(button, layout.viewport, `${file}: key ${button.text}`);
        assert.ok(button.width >= 30 && button.height >= 28, `${file}: key ${button.text} ${button.width}x${button.height}`);
      }
      assert.equal(layout.beside, place === 'beside', `${file}: key bar ${place}`);
      inside(layout.grid, layout.viewport, `${file}: screen`);
      const apart = layout.beside ? layout.grid.right <= layout.bar.left : layout.grid.bottom <= layout.bar.top;
      assert.ok(apart, `${file}: screen and key bar apart`);
      assert.ok(cell >= 8, `${file}: cells ${cell} px wide`);
      assert.ok(frameRows >= 2 && frameColumns >= 2,
                `${file}: the double lines of the frame are joined (${frameRows}, ${frameColumns})`);
    }
    assert.deepEqual(karel.errors, []);
    await page.close();
  }
});

// What row y of the text pane shows, without the blanks at its end.
function textPaneRow(screen, y) {
  return [...screen.split('\n')[y - 1]].slice(40).join('').trimEnd();
}

// Times to the first change of the screen: from each press of a finger (pointerdown, when a
// key of the key bar acts) and from each lift (pointerup, when a tap on the screen does).
async function watchPresses(page) {
  await page.evaluate(() => {
    window.fromPress = [];
    window.fromLift = [];
    let pressedAt = null;
    let liftedAt = null;
    window.addEventListener('pointerdown', () => { pressedAt = performance.now(); }, { capture: true });
    window.addEventListener('pointerup', () => { liftedAt = performance.now(); }, { capture: true });
    new MutationObserver(() => {
      if (pressedAt === null) return;
      window.fromPress.push(performance.now() - pressedAt);
      window.fromLift.push(performance.now() - liftedAt);
      pressedAt = null;
    }).observe(document.getElementById('screen'), { childList: true, characterData: true, subtree: true });
  });
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, longest ${sorted.at(-1).toFixed(1)} ms over ${sorted.length}`;
}

test('a tap and a key of the key bar change the screen within 50 ms', async (t) => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page } = fingers;
  const settle = () => new Promise((resolve) => setTimeout(resolve, 450));  // the flashes end
  const times = () => page.evaluate(() => ({ press: window.fromPress.splice(0), lift: window.fromLift.splice(0) }));
  await watchPresses(page);
  await settle();
  for (let i = 0; i < 5; i++) {
    await fingers.tapLabel('F2=teksti');
    await karel.waitForRow(1, 'TEKSTI:');
    await settle();
    await fingers.tapLabel('^P=palaa');
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await settle();
  }
  const taps = await times();
  assert.equal(taps.lift.length, 10, JSON.stringify(taps));

  await fingers.tapLabel('F2=teksti');
  await karel.waitForRow(1, 'TEKSTI:');
  await fingers.tapLabel('F2=muokkaa');
  await karel.waitForRow(25, 'F1=alku');
  await settle();
  await times();
  for (let i = 0; i < 5; i++) {
    await fingers.tapKey('7');
    await karel.until((screen) => textPaneRow(screen, 2) === '7', 'the 7 typed');
    await fingers.tapKey('Backspace');
    await karel.until((screen) => textPaneRow(screen, 2) === '', 'the 7 erased');
  }
  const keys = await times();
  assert.equal(keys.press.length, 10, JSON.stringify(keys));
  t.diagnostic(`tap (lifted) to screen: ${summary(taps.lift)}; from its touch: ${summary(taps.press)}`);
  t.diagnostic(`key bar (pressed) to screen: ${summary(keys.press)}`);
  assert.ok(Math.max(...taps.lift) < 50, `taps ${taps.lift}`);
  assert.ok(Math.max(...keys.press) < 50, `keys ${keys.press}`);
  await page.close();
});

test('the device keyboard types Finnish letters, composed ones and Backspace as a keyboard does', async (t) => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page } = fingers;
  await fingers.tapLabel('F2=teksti');
  await karel.waitForRow(1, 'TEKSTI:');
  await fingers.tapLabel('F2=muokkaa');
  await karel.waitForRow(25, 'F1=alku');
  await fingers.showDeviceKeyboard();
  await fingers.typeOnDevice('äöåÄÖÅ x€y');
  await karel.waitForRow(2, 'äöåÄÖÅ xy');
  // A Backspace the keyboard sends as an edit of the field, not as a key.
  await page.evaluate(() => document.execCommand('delete'));
  await karel.until((screen) => textPaneRow(screen, 2) === 'äöåÄÖÅ x', 'the y erased');

  // An input method's composition: the letters it shows and takes back while composing, then
  // what it commits, arrive as the keys of the committed text.
  const cdp = await page.createCDPSession?.().catch(() => null);
  if (cdp) {
    const compose = (text) => cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await compose('¨');
    await compose('ä');
    await cdp.send('Input.insertText', { text: 'ä' });
    await compose('mov');
    await compose('MOVE');
    await cdp.send('Input.insertText', { text: 'MOVE' });
    await karel.until((screen) => textPaneRow(screen, 2) === 'äöåÄÖÅ xäMOVE', 'the composed text');
  } else {
    t.diagnostic('no input method composition in this browser');
  }
  // The sticky Ctrl with a letter from the device's keyboard: Ctrl+Y cuts the line's end.
  await fingers.tapKey('Home');
  await fingers.tapKey('ctrl');
  await fingers.typeOnDevice('y');
  await karel.until((screen) => textPaneRow(screen, 2) === '', 'the line cut');
  assert.deepEqual(karel.errors, []);
  await page.close();
});

test('a desktop shows the key bar from the tool bar, and the screen taps still work by mouse', async () => {
  await site.start();
  const karel = await Karel.open(site.browser, site.url, { width: 1280, height: 800 });
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  assert.equal(await karel.page.$eval('#keybar', (bar) => bar.hidden), true, 'no key bar without touch');
  await karel.page.click('#keys-toggle');
  assert.equal(await karel.page.$eval('#keybar', (bar) => bar.hidden), false);
  await karel.screenshot('desktop-key-bar.png');
  const fingers = new Fingers(karel);
  const [x, y] = await fingers.cellPoint((await karel.row(25)).indexOf('F1=kenttä') + 3, 25);
  await karel.page.mouse.click(x, y);
  await karel.waitForRow(1, 'KENTTÄ:');
  await karel.page.click('#keybar [data-key="F2"]');
  await karel.waitForRow(1, 'KENTÄN SUUNNITTELU:');
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
});

test('a screen of a new size is drawn at once, never shown empty for a frame', async () => {
  const karel = await site.openAtMainMenu();
  const { page } = karel;
  // The part of the grid that is drawn when the page has just laid it out for a new size, and
  // before the browser shows it: this observer comes after the page's own.
  await page.evaluate(() => new Promise((observing) => {
    window.drawnAfterResize = [];
    const grid = document.getElementById('grid');
    let first = true;
    new ResizeObserver(() => {
      if (first) {
        first = false;  // the size it had already
        observing();
        return;
      }
      const { data } = grid.getContext('2d').getImageData(0, 0, grid.width, grid.height);
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) lit++;
      window.drawnAfterResize.push(lit);
    }).observe(document.getElementById('display'));
  }));
  const resized = async (change) => {
    const seen = await page.evaluate(() => window.drawnAfterResize.length);
    await change();
    await page.waitForFunction((n) => window.drawnAfterResize.length > n, { polling: 20 }, seen);
  };
  await resized(() => page.click('#keys-toggle'));  // the key bar takes room below
  await resized(() => page.setViewport({ width: 900, height: 700 }));
  await resized(() => page.click('#keys-toggle'));
  const drawn = await page.evaluate(() => window.drawnAfterResize);
  assert.ok(drawn.every((lit) => lit > 0), `pixels lit after each new size: ${drawn}`);
  assert.deepEqual(karel.errors, []);
  await page.close();
});

test('a pinch zoom leaves the layout as it was, and a tap still finds its cell', async (t) => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page } = fingers;
  const cdp = await page.createCDPSession?.().catch(() => null);
  if (!cdp) {
    t.skip('no way to zoom the page in this browser');
    await page.close();
    return;
  }
  await fingers.tapLabel('F1=kenttä');
  await karel.waitForRow(1, 'KENTTÄ:');
  await fingers.tapLabel('F2=muokkaa');
  await karel.waitForRow(1, 'KENTÄN SUUNNITTELU:');
  const before = await settledLayout(page);
  await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2.5 });
  await page.waitForFunction(() => window.visualViewport.scale > 2);
  const zoomed = await settledLayout(page);
  for (const part of ['viewport', 'grid', 'bar', 'beside', 'turn']) {
    assert.deepEqual(zoomed[part], before[part], part);
  }
  // The intersection (6, 4): the world editor's cursor goes there.
  await fingers.tapCell(6, 5);
  // An intersection's line through the top of its cell: light cyan under the cursor, cyan
  // elsewhere.
  const Cursor = '#55ffff';
  for (let i = 0; i < 100 && await karel.cellLook(6, 5) !== Cursor; i++) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.equal(await karel.cellLook(6, 5), Cursor, 'the cursor at (6, 4)');
  assert.equal(await karel.cellLook(2, 3), '#00aaaa', 'and no longer at (2, 2)');
  await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
  assert.deepEqual(karel.errors, []);
  await page.close();
});

// ---- No dead ends by touch ----

const Phone = {
  userAgent: KnownDevices['iPhone 13'].userAgent,
  viewport: { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
};
const TouchLaptop = {
  userAgent: Tablet.userAgent,
  viewport: { width: 1366, height: 768, deviceScaleFactor: 1, isMobile: false, hasTouch: true, isLandscape: true },
};

async function middleOf(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
}

test('quitting by touch ends Karel and stays ended; only a press on the restart button restarts', async () => {
  for (const [what, device] of [['a phone at 844x390', Phone], ['a touch laptop at 1366x768', TouchLaptop]]) {
    const fingers = await openOnDevice(device);
    const { karel, page } = fingers;
    await page.evaluate(() => { window.notRestarted = true; });
    await fingers.tapLabel('^P=poistuminen');
    await karel.waitFor('(K/E)?');
    const question = (await karel.screen()).split('\n');
    const row = question.findIndex((line) => line.includes('(K/E)?'));
    // The K lies where the restart button comes up.
    await fingers.tapCell(question[row].indexOf('(K/E)?') + 2, row + 1);
    await page.waitForSelector('#ended:not([hidden])');
    await new Promise((resolve) => setTimeout(resolve, 700));
    assert.equal(await page.evaluate(() => window.notRestarted), true, `${what}: Karel was not restarted`);
    await karel.screenshot(`ended-${device.viewport.width}x${device.viewport.height}.png`);
    const restart = await middleOf(page, '#restart');
    await Promise.all([page.waitForNavigation(), page.touchscreen.tap(...restart)]);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.equal(await page.evaluate(() => window.notRestarted), undefined, `${what}: restarted by its button`);
    assert.deepEqual(karel.errors, [], what);
    await page.close();
  }
});

test('a tap on a file name chooses it, and a second tap loads it', async () => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page } = fingers;
  await fingers.tapLabel('F1=kenttä');
  await karel.waitForRow(1, 'KENTTÄ:');
  await fingers.tapLabel('F1=lataa');
  await karel.waitForRow(1, 'KENTÄN LATAUS:');
  const listing = await karel.until((screen) => textPaneRow(screen, 5) === '02OIKEA.KAR', 'the listing');
  assert.match(textPaneRow(listing, 2), /^_*$/, 'no name yet');
  await fingers.tapCell(50, 5);
  // The bar moves to the name, as the arrows would; a second tap is its Enter.
  for (let i = 0; i < 100 && await karel.cellLook(60, 5) === await karel.cellLook(60, 6); i++) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.notEqual(await karel.cellLook(60, 5), await karel.cellLook(60, 6), 'the bar on the tapped name');
  await fingers.tapCell(50, 5);
  await karel.waitForRow(1, 'KENTTÄ:');
  await fingers.tapLabel('F1=lataa');
  await karel.waitForRow(1, 'KENTÄN LATAUS:');
  await karel.until((screen) => textPaneRow(screen, 2).startsWith('02OIKEA.KAR'), 'the name chosen last');
  assert.deepEqual(karel.errors, []);
  await page.close();
});

test('a message box closes by a tap on it, and says so on a touch device', async () => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page, emulated } = fingers;
  await karel.typeInEditor('BEGINNING-OF-PROGRAM MOVE');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await fingers.tapLabel('F3=ajo');
  const box = await karel.waitFor('Kirjoitusvirhe');
  if (emulated) assert.match(box.split('\n')[14], /Sulje napauttamalla tätä tai painamalla jotakin näppäintä\./);
  await karel.screenshot('box-on-touch.png');
  // Off the box a tap does nothing; on it the box closes as a key would.
  await fingers.tapCell(40, 5);
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.match(await karel.screen(), /Kirjoitusvirhe/);
  await fingers.tapCell(60, 12);
  await karel.waitForGone('Kirjoitusvirhe');
  await karel.waitForRow(25, 'F1=alku');
  assert.deepEqual(karel.errors, []);
  await page.close();
});

test('a tap on the text being edited brings up the device keyboard, unless the device has a keyboard', async () => {
  const fingers = await openOnDevice(Tablet);
  const { karel, page } = fingers;
  const typing = () => page.evaluate(() => document.activeElement?.id === 'typing');
  await fingers.tapLabel('F2=teksti');
  await karel.waitForRow(1, 'TEKSTI:');
  await fingers.tapCell(50, 5);  // the menu's text pane takes no typing
  assert.equal(await typing(), false, 'not in the text menu');
  await fingers.tapLabel('F2=muokkaa');
  await karel.waitForRow(25, 'F1=alku');
  await page.waitForFunction(() => Module.karel.typing.left !== 0);  // the menu's flash is over
  await fingers.tapCell(50, 5);
  await page.waitForFunction(() => document.activeElement?.id === 'typing');
  await fingers.typeOnDevice('MOVE');
  await karel.waitForRow(2, 'MOVE');
  // Typed on a keyboard of the device's own: a tap then leaves the on-screen one down.
  await page.evaluate(() => document.activeElement.blur());
  await karel.press('End');
  await fingers.tapCell(50, 3);
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await typing(), false, 'not with a keyboard of its own');
  assert.deepEqual(karel.errors, []);
  await page.close();
});

// The grid's rows from the top, its cells' size, and where the key bar's keys lie.
function lowLayout() {
  const grid = document.getElementById('grid');
  const box = grid.getBoundingClientRect();
  const rows = Module.karel.shownRows();
  const keys = {};
  for (const button of document.querySelectorAll('#keybar button')) {
    const r = button.getBoundingClientRect();
    keys[button.dataset.key ?? button.dataset.modifier ?? button.id] = { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
  }
  return {
    viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
    rows, cell: { width: box.width / 80, height: box.height / rows.length },
    grid: { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height },
    bar: document.getElementById('keybar').getBoundingClientRect().toJSON(),
    keys,
  };
}

test('with the device keyboard up on a low display: legible rows around the cursor, the key bar in reach', async (t) => {
  for (const height of [200, 320]) {
    const device = { ...Phone, viewport: { ...Phone.viewport, height } };
    const fingers = await openOnDevice(device);
    const { karel, page } = fingers;
    await fingers.tapLabel('F2=teksti');
    await karel.waitForRow(1, 'TEKSTI:');
    await fingers.tapLabel('F2=muokkaa');
    await karel.waitForRow(25, 'F1=alku');
    await fingers.showDeviceKeyboard();
    for (let i = 1; i <= 14; i++) {
      await fingers.typeOnDevice(`MOVE; { rivi ${i} }`);
      await fingers.tapKey('Enter');
    }
    await karel.waitForRow(15, 'MOVE; { rivi 14 }');
    await fingers.tapKey('ArrowUp');
    await fingers.tapKey('ArrowUp');
    const layout = await page.evaluate(`new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve((${lowLayout})()))))`);
    await karel.screenshot(`keyboard-up-844x${height}.png`);
    t.diagnostic(`844x${height}: rows ${layout.rows.join(' ')}, cells ${layout.cell.width.toFixed(1)} x ${layout.cell.height.toFixed(1)} px`);
    // The title, the key line and the edited line (row 15: line 14) with its neighbours.
    assert.equal(layout.rows[0], 1);
    assert.equal(layout.rows.at(-1), 25);
    for (const row of [14, 15, 16]) assert.ok(layout.rows.includes(row), `row ${row} in ${layout.rows}`);
    assert.ok(layout.rows.length < 25, 'a band, not the whole screen');
    assert.ok(layout.cell.height >= 12 && layout.cell.width >= 8, JSON.stringify(layout.cell));
    inside(layout.grid, layout.viewport, `844x${height}: screen`);
    for (const key of ['Escape', 'Enter', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Tab', 'device-keyboard']) {
      inside(layout.keys[key], layout.viewport, `844x${height}: ${key}`);
    }
    // A tap on a row of the band finds its cell: the cursor goes to line 13's start.
    const place = layout.rows.indexOf(14);
    await page.touchscreen.tap(layout.grid.left + layout.cell.width * 40.5,
                               layout.grid.top + layout.cell.height * (place + 0.5));
    await fingers.typeOnDevice('X');
    await karel.waitForRow(14, 'XMOVE; { rivi 13 }');
    // The bar scrolls sideways to its function keys, and a tap there is a key.
    await page.$eval('#keybar', (bar) => { bar.scrollLeft = bar.scrollWidth; });
    await fingers.tapKey('F5');  // the editor's line delete
    await karel.until((screen) => !screen.includes('XMOVE; { rivi 13 }'), 'the line deleted');
    assert.deepEqual(karel.errors, []);
    await page.close();
  }
});
