// The speed of a run at speed 9 in each installed browser engine beside the native headless
// figure, in one run: node bench.mjs [rounds] (after `make build build-web`). Each round runs
// the native bench and then the page's in every engine, so that all see the same load; a
// shared machine only ever slows a run down, so the figures are the best of all rounds.
// KAREL_BROWSER=firefox (or chromium) measures that engine alone.
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { engineNames, enginePath, launchBrowser, startServer } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.KAREL_WEB_BUILD ?? path.join(root, 'build-web');
const rounds = Number(process.argv[2] ?? 3);
const wanted = process.env.KAREL_BROWSER ? [process.env.KAREL_BROWSER] : engineNames;
const engines = wanted.filter((name) => {
  if (enginePath(name) !== null) return true;
  process.stdout.write(`${name}: not installed, not measured\n`);
  return false;
});

// The figure of the line that starts with label: the number before "instructions/s".
const rateIn = (text, label) =>
  Number(text.match(new RegExp(`^${label}\\b.*?([\\d.]+) instructions/s`, 'm'))?.[1] ?? 0);
const millions = (rate) => (rate / 1e6).toFixed(1).padStart(6);

function nativeRates() {
  const run = spawnSync(path.join(root, 'build/bench/bench_run'), { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`build/bench/bench_run: ${run.stderr || run.error}`);
  return { off: rateIn(run.stdout, 'headless, highlight off'), on: rateIn(run.stdout, 'headless, highlight on') };
}

async function browserRates(server, name) {
  const browser = await launchBrowser(undefined, name);
  try {
    const page = await browser.newPage();
    await page.goto(`${server.url}/bench.html`);
    await page.waitForFunction(() => /highlight on/.test(document.getElementById('result').textContent),
                               { timeout: 120000, polling: 500 });
    const result = await page.$eval('#result', (e) => e.textContent);
    return { off: rateIn(result, 'browser, highlight off'), on: rateIn(result, 'browser, highlight on') };
  } finally {
    await browser.close();
  }
}

const server = await startServer(path.join(build, 'bench'));
const best = { native: { off: 0, on: 0 } };
const keepBest = (name, rates) => {
  best[name] ??= { off: 0, on: 0 };
  best[name].off = Math.max(best[name].off, rates.off);
  best[name].on = Math.max(best[name].on, rates.on);
};
try {
  process.stdout.write('million instructions/s at speed 9, highlight off / on\n');
  for (let round = 1; round <= rounds; round++) {
    const native = nativeRates();
    keepBest('native', native);
    let text = `round ${round}: native ${millions(native.off)} /${millions(native.on)}`;
    for (const name of engines) {
      const rates = await browserRates(server, name);
      keepBest(name, rates);
      text += `   ${name} ${millions(rates.off)} /${millions(rates.on)}`;
    }
    process.stdout.write(`${text}\n`);
  }
} finally {
  server.stop();
}
process.stdout.write(`best: native ${millions(best.native.off)} /${millions(best.native.on)}\n`);
for (const name of engines) {
  const { off, on } = best[name];
  process.stdout.write(`best: ${name} ${millions(off)} /${millions(on)}; ${name} / native: ` +
                       `${(off / best.native.off).toFixed(2)} highlight off, ` +
                       `${(on / best.native.on).toFixed(2)} highlight on\n`);
}
