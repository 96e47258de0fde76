// The speed of a run at speed 9 in headless Chromium beside the native headless figure, in one
// run: node bench.mjs (after `make build build-web`).
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, startServer } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.KAREL_WEB_BUILD ?? path.join(root, 'build-web');

const native = spawnSync(path.join(root, 'build/bench/bench_run'), { encoding: 'utf8' });
const nativeLine = native.stdout.split('\n').find((line) => line.startsWith('headless, highlight off'));
const nativeRate = Number(nativeLine?.match(/([\d.]+) instructions\/s/)?.[1] ?? 0);

const server = await startServer(path.join(build, 'bench'));
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}/bench.html`);
  await page.waitForFunction(() => /highlight on/.test(document.getElementById('result').textContent),
                             { timeout: 120000, polling: 500 });
  const result = await page.$eval('#result', (e) => e.textContent);
  const browserRate = Number(result.match(/highlight off\s+([\d.]+)/)[1]);
  process.stdout.write(`native headless, highlight off ${nativeRate.toFixed(0).padStart(12)} instructions/s\n`);
  process.stdout.write(result);
  process.stdout.write(`browser / native, highlight off: ${(browserRate / nativeRate).toFixed(2)}\n`);
} finally {
  await browser.close();
  server.stop();
}
