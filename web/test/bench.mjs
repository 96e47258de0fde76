// The speed of a run at speed 9 in each installed browser engine beside the native headless
// figure, in one run: node bench.mjs [rounds] (after `make build build-web`). Each round runs
// the native bench and then the page's in every engine, so that all see the same load; the
// page's figure is set against the native one of its own round. A shared machine's speed
// varies from round to round, so the summary gives the median and the best of the rounds.
// KAREL_BROWSER=firefox (or chromium) measures that engine alone; KAREL_WEB_BASE=DIR (another
// commit's build-web) measures that page too in every round, side by side with this one.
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
const pages = [{ label: '', dir: path.join(build, 'bench') }];
if (process.env.KAREL_WEB_BASE) {
  pages.push({ label: ' (base)', dir: path.join(path.resolve(process.env.KAREL_WEB_BASE), 'bench') });
}

// The figure of the line that starts with label: the number before "instructions/s".
const rateIn = (text, label) =>
  Number(text.match(new RegExp(`^${label}\\b.*?([\\d.]+) instructions/s`, 'm'))?.[1] ?? 0);
const millions = (rate) => (rate / 1e6).toFixed(1);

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

// Each measured thing's figures over the rounds: the rates, and the page's ratio to native.
const figures = new Map();
const keep = (name, key, value) => {
  if (!figures.has(name)) figures.set(name, { off: [], on: [], ratioOff: [], ratioOn: [] });
  figures.get(name)[key].push(value);
};
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const best = (values) => Math.max(...values);

const servers = await Promise.all(pages.map((page) => startServer(page.dir)));
try {
  process.stdout.write('speed 9, million instructions/s, highlight off / on; in brackets the ' +
                       "page's ratio to native in the same round\n");
  for (let round = 1; round <= rounds; round++) {
    const native = nativeRates();
    keep('native', 'off', native.off);
    keep('native', 'on', native.on);
    let text = `round ${round}: native ${millions(native.off)} / ${millions(native.on)}`;
    for (const name of engines) {
      for (const [i, page] of pages.entries()) {
        const rates = await browserRates(servers[i], name);
        const which = name + page.label;
        keep(which, 'off', rates.off);
        keep(which, 'on', rates.on);
        keep(which, 'ratioOff', rates.off / native.off);
        keep(which, 'ratioOn', rates.on / native.on);
        text += `; ${which} ${millions(rates.off)} / ${millions(rates.on)} ` +
                `(${(rates.off / native.off).toFixed(2)} / ${(rates.on / native.on).toFixed(2)})`;
      }
    }
    process.stdout.write(`${text}\n`);
  }
} finally {
  servers.forEach((server) => server.stop());
}
process.stdout.write(`over ${rounds} rounds, median (best):\n`);
for (const [name, f] of figures) {
  let text = `${name}: highlight off ${millions(median(f.off))} (${millions(best(f.off))}), ` +
             `on ${millions(median(f.on))} (${millions(best(f.on))}) million instructions/s`;
  // The ratio of each round, and that of the medians, which a round that caught the native
  // run and the page's at different loads sways less.
  if (f.ratioOff.length > 0) {
    const native = figures.get('native');
    text += `; / native: highlight off ${median(f.ratioOff).toFixed(2)} ` +
            `(${best(f.ratioOff).toFixed(2)}), on ${median(f.ratioOn).toFixed(2)} ` +
            `(${best(f.ratioOn).toFixed(2)}); median / native median: ` +
            `${(median(f.off) / median(native.off)).toFixed(2)} off, ` +
            `${(median(f.on) / median(native.on)).toFixed(2)} on`;
  }
  process.stdout.write(`${text}\n`);
}
