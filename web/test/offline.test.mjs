// The page without the network: after one visit its service worker serves it, as fast as from
// the network, with the folder as it was; its manifest makes it an app with icons of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { Karel, launchBrowser, sharedSite, startServer, tempDir } from './harness.mjs';

const site = sharedSite();
const FlashesBeforeKeyLine = 600;  // as in timing.test.mjs

test('after one visit the page opens with no network, from the worker, in under a second plus the flashes', async (t) => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const karel = await Karel.open(browser, `${server.url}/`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    const dir = tempDir();
    fs.writeFileSync(path.join(dir, 'MATKA.KGB'), 'BEGINNING-OF-PROGRAM\r\nMOVE;\r\nEND-OF-PROGRAM\r\n');
    await karel.importFiles(path.join(dir, 'MATKA.KGB'));
    await karel.servedByWorker();

    // No server, and no network where the browser can be told so.
    server.stop();
    await karel.page.setOfflineMode(true).catch(() => {});
    const mainMenuAt = await karel.timeToMainMenu();
    await karel.page.reload();
    const keyLineAt = await mainMenuAt();
    t.diagnostic(`offline, from the worker's cache: key line after ${keyLineAt.toFixed(0)} ms ` +
                 `(${FlashesBeforeKeyLine} ms of flashes)`);
    assert.ok(keyLineAt < 1000 + FlashesBeforeKeyLine, `${keyLineAt} ms`);
    assert.ok((await karel.folder()).includes('MATKA.KGB'));
    await karel.loadProgram('MATKA.KGB');
    await karel.press('F2');
    await karel.waitForRow(3, 'MOVE;');
    await karel.screenshot('offline.png');
    assert.deepEqual(karel.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('the manifest makes the page an app: its name, a display of its own and icons of the sizes named', async () => {
  const karel = await site.openAtMainMenu();
  const app = await karel.page.evaluate(async () => {
    const href = new URL(document.querySelector('link[rel=manifest]').getAttribute('href'), document.baseURI);
    const manifest = await (await fetch(href)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const image = new Image();
      image.src = new URL(icon.src, href);
      await image.decode();
      icons.push({ ...icon, drawn: `${image.naturalWidth}x${image.naturalHeight}` });
    }
    return { manifest, icons, start: new URL(manifest.start_url, href).href, page: location.href };
  });
  const { manifest, icons } = app;
  assert.equal(manifest.name, 'Karel');
  assert.equal(manifest.short_name, 'Karel');
  assert.equal(manifest.display, 'standalone');
  assert.equal(app.start, app.page);
  const pngs = icons.filter((icon) => icon.type === 'image/png');
  assert.deepEqual(pngs.map((icon) => icon.sizes), ['192x192', '512x512']);
  for (const icon of pngs) assert.equal(icon.drawn, icon.sizes, icon.src);
  assert.ok(icons.some((icon) => icon.type === 'image/svg+xml' && icon.sizes === 'any'));
  await karel.servedByWorker();
  assert.deepEqual(karel.errors, []);
  await karel.page.close();
});
