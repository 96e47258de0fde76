import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer } from './harness.mjs';
const server = await startServer();
const browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'karel-ff-')) });
const chords = [['Control','t'],['Control','n'],['Control','w'],['Control','Shift','T'],['Control','Shift','N'],['Control','Shift','P'],['Control','Shift','W'],['Control','Tab'],['Control','Shift','Tab'],['Control','PageUp'],['Control','PageDown'],['Control','q'],['F11'],['Alt','F4'],['Control','Shift','Delete'],['Control','l'],['Control','d'],['Control','h'],['Control','u'],['Control','r'],['Alt','f'],['Alt','e'],['Alt','ArrowLeft'],['F6'],['F7'],['Control','j'],['Control','b'],['Control','k'],['Control','e'],['F1']];
for (const chord of chords) {
  const page = await browser.newPage();
  await page.goto(server.url + '/');
  await page.waitForFunction(() => document.getElementById('screen').textContent.includes('PÄÄVALIKKO'), { timeout: 10000 });
  await page.evaluate(() => { window.seen = []; window.addEventListener('keydown', (e) => window.seen.push([e.key, e.defaultPrevented])); });
  const pagesBefore = (await browser.pages()).length;
  for (const k of chord) await page.keyboard.down(k);
  for (const k of [...chord].reverse()) await page.keyboard.up(k);
  await new Promise(r => setTimeout(r, 400));
  let seen = 'page gone';
  try { seen = JSON.stringify(await page.evaluate(() => window.seen)); } catch (e) { seen = 'page gone: ' + e.message.slice(0, 60); }
  const pagesAfter = (await browser.pages()).length;
  console.log(chord.join('+'), seen, `pages ${pagesBefore}->${pagesAfter}`);
  for (const p of await browser.pages()) if (p !== page) { try { if ((await p.url()) !== 'about:blank' || (await browser.pages()).length > 1) await p.close(); } catch {} }
  try { await page.close(); } catch {}
  if (!browser.connected) { console.log('browser gone'); break; }
}
await browser.close(); server.stop();
