import puppeteer, { KnownDevices } from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer, Karel } from './harness.mjs';
const server = await startServer();
const browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'karel-ff-')) });
const page = await browser.newPage();
const dev = KnownDevices['iPad Mini landscape'];
try { await page.emulate(dev); console.log('emulate ok'); } catch (e) { console.log('emulate failed', e.message); await page.setViewport(dev.viewport).catch((e2) => console.log('viewport failed', e2.message)); }
await page.goto(server.url + '/');
await page.waitForFunction(() => document.getElementById('screen').textContent.includes('PÄÄVALIKKO'), { timeout: 10000 });
console.log(await page.evaluate(() => ({ coarse: matchMedia('(pointer: coarse)').matches, touch: navigator.maxTouchPoints, bar: document.getElementById('keybar').hidden, w: innerWidth, h: innerHeight })));
const karel = new Karel(page);
const box = await page.$eval('#grid', (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
await page.evaluate(() => { window.log = []; for (const t of ['pointerdown','pointerup','click','touchstart','touchend']) window.addEventListener(t, (e) => window.log.push([t, e.pointerType]), true); });
await page.touchscreen.tap(box.x + 4.5 * box.w / 80, box.y + 24.5 * box.h / 25);
await new Promise(r => setTimeout(r, 500));
console.log(await page.evaluate(() => window.log), (await karel.row(1)).slice(0, 20));
await page.click('#keys-toggle');
await page.focus('#typing');
await page.keyboard.sendCharacter('x');
await browser.close(); server.stop();
