// Keys in the browser: keydown events become the PC's key codes on any layout, and the
// browser's own meaning of Karel's keys is held back.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { sharedSite } from './harness.mjs';

const site = sharedSite();
let karel;
before(async () => {
  karel = await site.openAtMainMenu();
});

const E = 0x100;  // extended: a scan code after a zero byte

// [what, keydown properties, PC key or null for none]
const Cases = [
  ['F1', { key: 'F1', code: 'F1' }, E | 0x3B],
  ['F5', { key: 'F5', code: 'F5' }, E | 0x3F],
  ['F10', { key: 'F10', code: 'F10' }, E | 0x44],
  ['F12', { key: 'F12', code: 'F12' }, E | 0x86],
  ['Up', { key: 'ArrowUp' }, E | 0x48],
  ['PgDn', { key: 'PageDown' }, E | 0x51],
  ['Ins', { key: 'Insert' }, E | 0x52],
  ['Del', { key: 'Delete' }, E | 0x53],
  ['Ctrl+Left', { key: 'ArrowLeft', ctrlKey: true }, E | 0x73],
  ['Ctrl+Right', { key: 'ArrowRight', ctrlKey: true }, E | 0x74],
  ['Ctrl+PgUp', { key: 'PageUp', ctrlKey: true }, E | 0x84],
  ['Ctrl+PgDn', { key: 'PageDown', ctrlKey: true }, E | 0x76],
  ['Shift+Up has no PC code', { key: 'ArrowUp', shiftKey: true }, null],
  ['Enter', { key: 'Enter' }, 0x0D],
  ['Esc', { key: 'Escape' }, 0x1B],
  ['Tab', { key: 'Tab' }, 0x09],
  ['Shift+Tab is the PC\'s Shift+Tab', { key: 'Tab', shiftKey: true }, E | 0x0F],
  ['Backspace', { key: 'Backspace' }, 0x08],
  ['Ctrl+A', { key: 'a', code: 'KeyA', ctrlKey: true }, 0x01],
  ['Ctrl+P with Shift', { key: 'P', code: 'KeyP', ctrlKey: true, shiftKey: true }, 0x10],
  ['Ctrl+J is Enter, as a line feed', { key: 'j', code: 'KeyJ', ctrlKey: true }, 0x0D],
  ['Ctrl+letter on a Cyrillic layout', { key: 'ф', code: 'KeyA', ctrlKey: true }, 0x01],
  ['Ctrl+O on AZERTY (the key says o)', { key: 'o', code: 'KeyO', ctrlKey: true }, 0x0F],
  ['ä', { key: 'ä', code: 'Quote' }, 0x84],
  ['Ö', { key: 'Ö', code: 'Semicolon', shiftKey: true }, 0x99],
  ['å', { key: 'å', code: 'BracketLeft' }, 0x86],
  ['é after a dead key', { key: 'é', code: 'KeyE' }, 0x82],
  ['ñ', { key: 'ñ' }, 0xA4],
  ['AltGr+2 on a Finnish keyboard is @', { key: '@', code: 'Digit2', ctrlKey: true, altKey: true }, 0x40],
  ['Option+a on a Mac types å', { key: 'å', code: 'KeyA', altKey: true }, 0x86],
  ['a character CP437 lacks', { key: '€', code: 'KeyE', ctrlKey: true, altKey: true }, null],
  ['a dead key alone', { key: 'Dead', code: 'Equal' }, null],
  ['Cmd+C stays the browser\'s', { key: 'c', code: 'KeyC', metaKey: true }, null],
  ['space', { key: ' ', code: 'Space' }, 0x20],
  ['Alt+F is the PC\'s Alt code', { key: 'f', code: 'KeyF', altKey: true }, E | 0x21],
  ['Alt+Shift+X', { key: 'X', code: 'KeyX', altKey: true, shiftKey: true }, E | 0x2D],
  ['Alt+A', { key: 'a', code: 'KeyA', altKey: true }, E | 0x1E],
  ['Alt+Z', { key: 'z', code: 'KeyZ', altKey: true }, E | 0x2C],
  // A Chromebook's top row, left to right, as F1-F10.
  ['Chromebook Back', { key: 'BrowserBack', code: 'BrowserBack' }, E | 0x3B],
  ['Chromebook Forward', { key: 'BrowserForward', code: 'BrowserForward' }, E | 0x3C],
  ['Chromebook Refresh', { key: 'BrowserRefresh', code: 'BrowserRefresh' }, E | 0x3D],
  ['Chromebook Fullscreen', { key: 'ZoomToggle', code: 'ZoomToggle' }, E | 0x3E],
  ['Chromebook Fullscreen, other name', { key: 'Fullscreen' }, E | 0x3E],
  ['Chromebook Overview', { key: 'LaunchApplication1', code: 'LaunchApp1' }, E | 0x3F],
  ['Chromebook Overview, other name', { key: 'SelectTask' }, E | 0x3F],
  ['Chromebook Brightness down', { key: 'BrightnessDown' }, E | 0x40],
  ['Chromebook Brightness up', { key: 'BrightnessUp' }, E | 0x41],
  ['Chromebook Mute', { key: 'AudioVolumeMute', code: 'AudioVolumeMute' }, E | 0x42],
  ['Chromebook Volume down', { key: 'AudioVolumeDown', code: 'AudioVolumeDown' }, E | 0x43],
  ['Chromebook Volume up', { key: 'AudioVolumeUp', code: 'AudioVolumeUp' }, E | 0x44],
];

test('keydown events become PC keys', async () => {
  const got = await karel.page.evaluate((cases) => cases.map(([, init]) =>
    Module.karel.pcKey(new KeyboardEvent('keydown', init))), Cases);
  Cases.forEach(([what, , wanted], i) => assert.equal(got[i], wanted, what));
});

test('Karel keeps F5, Ctrl+P, Ctrl+S and Backspace from the browser; letters of any layout arrive', async () => {
  await karel.page.evaluate(() => { window.stillThisPage = true; });
  await karel.press('F2');
  await karel.waitForRow(1, 'TEKSTI:');
  await karel.press('F2');
  await karel.waitForRow(25, 'F1=alku F2=loppu');
  await karel.type('äöåÄÖÅ é');
  await karel.waitForRow(2, 'äöåÄÖÅ é');
  await karel.press('Backspace', 'Backspace');
  // The row already holds 'äöåÄÖÅ ' before the keys arrive: wait for the é to go.
  const row2 = await karel.until((screen) => !screen.split('\n')[1].includes('é'), 'é erased');
  assert.match(row2.split('\n')[1], /äöåÄÖÅ {2}/);
  await karel.press('F5', 'Ctrl+S', 'Ctrl+O', 'Escape');
  await karel.press('Ctrl+P');
  await karel.waitForRow(1, 'TEKSTI:');
  assert.equal(await karel.page.evaluate(() => window.stillThisPage), true, 'no reload');
  // Ins is the PC's: it toggles the indicator wherever Karel waits.
  await karel.press('Insert');
  await karel.waitForRow(25, '│OVR');
  await karel.press('Insert');
  await karel.waitForRow(25, '│INS');
  assert.deepEqual(karel.errors, []);
});

// Whether the browser was kept from acting on a key: a listener behind Karel's sees it.
async function watchDefaults(page) {
  await page.evaluate(() => {
    window.kept = [];
    window.addEventListener('keydown', (event) => window.kept.push([event.key, event.defaultPrevented]));
  });
}

test('a Chromebook\'s top row acts as F1-F10 and stays from the browser; so do Shift+Tab and Alt+letter', async () => {
  const page = await site.openAtMainMenu();
  await watchDefaults(page.page);
  // The top row's keys as a Chromebook sends them (no test browser knows them as keys):
  // BrowserBack is F1, the world menu, and the page stays.
  const topRow = (key) => page.page.evaluate((name) => {
    const event = new KeyboardEvent('keydown', { key: name, code: name, cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  }, key);
  assert.equal(await topRow('BrowserBack'), true);
  await page.waitForRow(1, 'KENTTÄ:');
  await page.press('Ctrl+P');
  await page.waitForRow(1, 'PÄÄVALIKKO:');
  assert.equal(await topRow('AudioVolumeMute'), true);
  // Shift+Tab leaves the focus where it was, here in the field the device's keyboard types into.
  await page.page.focus('#typing');
  await page.page.keyboard.down('Shift');
  await page.press('Tab');
  await page.page.keyboard.up('Shift');
  assert.equal(await page.page.evaluate(() => document.activeElement.id), 'typing');
  await page.page.keyboard.down('Alt');
  await page.press('f');
  await page.page.keyboard.up('Alt');
  const kept = await page.page.evaluate(() => window.kept);
  for (const key of ['Tab', 'f']) {
    assert.deepEqual(kept.find(([name]) => name === key), [key, true], `${key} in ${JSON.stringify(kept)}`);
  }
  assert.deepEqual(page.errors, []);
  await page.page.close();
});
