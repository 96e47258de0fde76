// The page's timing: from loading to the main menu's key line, the size of what is loaded,
// and a run at speed 9 that still lets every frame be painted and answers Esc at once. The
// frames are measured with nothing else running (make test runs this file alone).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { Karel, sharedSite, siteDir, tempDir } from './harness.mjs';

const site = sharedSite();

// Start-up flashes the left and right titles and the empty key line, 200 ms each, before
// the main menu writes its key line.
const FlashesBeforeKeyLine = 600;

test('the page loads to the main menu in under a second plus the flashes, from under 2 MB', async (t) => {
  const karel = await Karel.open(site.browser, 'about:blank');
  const mainMenuAt = await karel.timeToMainMenu();
  await karel.page.goto(site.url);
  const keyLineAt = await mainMenuAt();
  // Everything the site has, which the service worker keeps: the page loads all of it but the
  // icons and the font's licence.
  const files = fs.readdirSync(siteDir);
  const bytes = files.reduce((sum, name) => sum + fs.statSync(path.join(siteDir, name)).size, 0);
  t.diagnostic(`key line after ${keyLineAt.toFixed(0)} ms (${FlashesBeforeKeyLine} ms of flashes); page files ${bytes} bytes`);
  assert.ok(keyLineAt < 1000 + FlashesBeforeKeyLine, `${keyLineAt} ms`);
  assert.ok(bytes < 2 * 1024 * 1024, `${bytes} bytes`);
  await karel.page.close();
});

test('a run at speed 9 goes on between frames, lets every frame be painted and answers Esc within 50 ms', async (t) => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'PITKA.KGB'),
                   'BEGINNING-OF-PROGRAM\r\n  ITERATE 30000 TIMES ITERATE 30000 TIMES\r\n' +
                   '    TURNLEFT\r\nEND-OF-PROGRAM\r\n');
  const karel = await site.openAtMainMenu();
  await karel.importFiles(path.join(dir, 'PITKA.KGB'));
  await karel.loadProgram('PITKA.KGB');
  await karel.press('F3');
  await karel.waitFor('0=askellus');
  await karel.press('+', '9');
  await karel.waitFor('+=näytä suoritus');

  // Each frame's time; whether Karel (turning left all the time) faces another way than in the
  // frame before; and the share of the time that the run had, outside the page's turns.
  const { gaps, turned, share } = await karel.page.evaluate(() => new Promise((done) => {
    const times = [];
    const karels = [];
    const { turn } = Module.karel;
    let inTurns = 0;
    Module.karel.turn = async () => {
      const from = performance.now();
      await turn();
      inTurns += performance.now() - from;
    };
    const frame = (now) => {
      times.push(now);
      karels.push(document.getElementById('screen').textContent.match(/[►▲◄▼]/)?.[0]);
      if (times.length < 120) {
        requestAnimationFrame(frame);
        return;
      }
      Module.karel.turn = turn;
      done({ gaps: times.slice(1).map((time, i) => time - times[i]),
             turned: karels.slice(1).filter((karel, i) => karel !== karels[i]).length,
             share: 1 - inTurns / (times.at(-1) - times[0]) });
    };
    requestAnimationFrame(frame);
  }));
  const longest = Math.max(...gaps);
  await karel.screenshot('run-speed-9.png');
  await karel.page.evaluate(() => {
    window.addEventListener('keydown', () => { window.escAt = performance.now(); }, { capture: true });
    new MutationObserver(() => {
      if (window.askedAt === undefined &&
          document.getElementById('screen').textContent.includes('keskeyttää')) {
        window.askedAt = performance.now();
      }
    }).observe(document.getElementById('screen'), { childList: true, characterData: true, subtree: true });
  });
  await karel.press('Escape');
  await karel.waitFor('keskeyttää');
  const answer = await karel.page.evaluate(() => window.askedAt - window.escAt);
  t.diagnostic(`longest frame ${longest.toFixed(1)} ms over ${gaps.length} frames, Karel turned ` +
               `between ${turned} of them, the run had ${(share * 100).toFixed(0)} % of the time; ` +
               `Esc answered after ${answer.toFixed(1)} ms`);
  assert.ok(longest < 20, `a frame of ${longest} ms`);
  // At random a quarter of the frames find Karel facing as in the one before.
  assert.ok(turned > gaps.length / 2, `Karel turned between ${turned} of ${gaps.length} frames`);
  assert.ok(share > 2 / 3, `the run had ${share} of the time`);
  assert.ok(answer < 50, `${answer} ms`);
  await karel.press('k');
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  await karel.page.close();
});
