// What the sync of a pupil's files costs and how fast it is, in each installed engine, against
// the real build/karel-server: node bench_sync.mjs (after `make build-web` and the native
// karel-server). Figures:
// - a save's way to the server while online: from the save Karel makes (the function its save
//   calls, Module.karel.storeFile) to the server's answer that it has the new version;
// - 200 files of a pupil on a new device: from the click that signs in to all 200 in Karel's
//   folder;
// - the save itself offline, side by side: this page not signed in, this page signed in with
//   its network cut (the sync queues every save), and with KAREL_WEB_BASE=DIR (another
//   commit's build-web) that page too.
import { Karel, engineNames, enginePath, launchBrowser, startServer } from './harness.mjs';
import { call, network, newPupil, serverBinary, signIn, startClassServer } from './class_server.mjs';

const Saves = 40;
const Files = 200;
const wanted = process.env.KAREL_BROWSER ? [process.env.KAREL_BROWSER] : engineNames;
const program = Buffer.from(`BEGINNING-OF-PROGRAM\r\n${'MOVE;\r\n'.repeat(150)}TURNOFF\r\nEND-OF-PROGRAM\r\n`, 'latin1');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const worst = (values) => Math.max(...values);
const ms = (value) => `${value.toFixed(1)} ms`;

// Saves as Karel makes them, one after another: the storage first (the function Karel's save
// calls), then the file in memory; each save's time.
function timedSaves(page, count, prefix) {
  return page.evaluate(async (n, name, bytes) => {
    const data = Uint8Array.from(bytes);
    const times = [];
    for (let i = 0; i < n; i++) {
      data[data.length - 20] = 65 + (i % 26);
      const start = performance.now();
      const path = `/karel/${name}${i % 5}.KGB`;
      const problem = await Module.karel.storeFile(path, data);
      Module.FS.writeFile(path, data);  // what the save does once the storage has the bytes
      times.push(performance.now() - start);
      if (problem !== null) throw new Error(`save refused: ${problem}`);
    }
    return times;
  }, count, prefix, [...program]);
}

async function openKarel(context, url) {
  const karel = await Karel.open(context, url);
  await karel.waitForRow(1, 'PÄÄVALIKKO:');
  return karel;
}

async function measure(engine, server, base) {
  const browser = await launchBrowser(undefined, engine);
  try {
    // Online: a save's way to the server.
    const pupil = await newPupil(server.url, server.password, `B-${engine}`);
    const online = await openKarel(await browser.createBrowserContext(), server.url);
    await signIn(online.page, pupil);
    await online.page.evaluate(() => KarelSync.settled());
    const reached = await online.page.evaluate(async (n, bytes) => {
      const data = Uint8Array.from(bytes);
      const times = [];
      for (let i = 0; i < n; i++) {
        const before = KarelSync.versions()['ONLINE.KGB'] ?? 0;
        data[data.length - 20] = 65 + (i % 26);
        const start = performance.now();
        await Module.karel.storeFile('/karel/ONLINE.KGB', data);
        Module.FS.writeFile('/karel/ONLINE.KGB', data);
        while ((KarelSync.versions()['ONLINE.KGB'] ?? 0) === before) await new Promise((r) => setTimeout(r, 2));
        times.push(performance.now() - start);
      }
      return times;
    }, 20, [...program]);

    // 200 files on a new device.
    const many = await newPupil(server.url, server.password, `M-${engine}`);
    const login = await call(server.url, 'POST', 'pupil/login', { class_code: many.code, pupil_id: many.id, word: many.word });
    const session = { cookie: login.cookie, csrf: login.data.csrf };
    for (let i = 0; i < Files; i++) {
      await call(server.url, 'PUT', `files/F${String(i).padStart(3, '0')}.KGB`,
                 { base: 0, device: 'bench', data_b64: program.toString('base64') }, session);
    }
    const fresh = await openKarel(await browser.createBrowserContext(), server.url);
    await fresh.page.evaluate(() => {
      document.getElementById('class-ok').addEventListener('click', () => { window.signInAt = performance.now(); });
    });
    await signIn(fresh.page, many);
    const arrived = await fresh.page.evaluate(async (n) => {
      while (Module.FS.readdir('/karel').filter((name) => /^F\d{3}\.KGB$/.test(name)).length < n) {
        await new Promise((r) => setTimeout(r, 5));
      }
      return performance.now() - window.signInAt;
    }, Files);

    // Offline saves, side by side.
    const alone = await openKarel(await browser.createBrowserContext(), server.url);
    const net = await network(server.port);
    const cut = await openKarel(await browser.createBrowserContext(), net.url);
    await signIn(cut.page, await newPupil(server.url, server.password, `O-${engine}`));
    await cut.page.evaluate(() => KarelSync.settled());
    net.online = false;
    const pages = [['not signed in', alone.page], ['signed in, offline', cut.page]];
    if (base) pages.push(['base page', (await openKarel(await browser.createBrowserContext(), base.url)).page]);
    const offline = Object.fromEntries(pages.map(([label]) => [label, []]));
    for (let round = 0; round < 3; round++) {
      for (const [label, page] of pages) offline[label].push(...await timedSaves(page, Saves, `S${round}`));
    }
    const queued = await cut.page.evaluate(() => KarelSync.waiting());
    net.close();
    return { reached, arrived, offline, queued };
  } finally {
    await browser.close();
  }
}

const binary = serverBinary();
if (binary === null) throw new Error('no build/karel-server');
const server = await startClassServer(binary);
const base = process.env.KAREL_WEB_BASE ? await startServer(`${process.env.KAREL_WEB_BASE}/site`) : null;
try {
  for (const engine of wanted) {
    if (enginePath(engine) === null) {
      console.log(`${engine}: not installed, not measured`);
      continue;
    }
    const { reached, arrived, offline, queued } = await measure(engine, server, base);
    console.log(`${engine}: a save on the server, online: median ${ms(median(reached))}, worst ${ms(worst(reached))} (${reached.length} saves)`);
    console.log(`${engine}: ${Files} files on a new device, from the sign-in's click: ${ms(arrived)}`);
    for (const [label, times] of Object.entries(offline)) {
      console.log(`${engine}: a save, ${label}: median ${ms(median(times))}, worst ${ms(worst(times))} (${times.length} saves)`);
    }
    console.log(`${engine}: files waiting in the offline page's queue: ${queued}`);
  }
} finally {
  await server.stop();
  base?.stop();
}
