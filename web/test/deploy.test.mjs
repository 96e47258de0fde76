// The site on a school's server, as it is really updated and served: a page changed on the
// server, a new build uploaded file by file, the address without its final slash offline, a
// strict Content-Security-Policy, storage denied by the browser, and a lesson folder with names
// that no build tool likes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { buildDir, engine, Karel, launchBrowser, startStaticServer, tempDir } from './harness.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tool = path.join(repo, 'web/make_site.py');

function assemble(lessons, out) {
  return spawnSync('python3', [tool, 'assemble', '--web', path.join(repo, 'web'),
                               '--app', path.join(buildDir, 'app'),
                               '--font', '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf',
                               '--font-licence', '/usr/share/doc/fonts-dejavu-core/copyright',
                               '--cp437', path.join(repo, 'src/platform/cp437.cpp'),
                               '--lessons', lessons, '--out', out], { encoding: 'utf8' });
}

function lessonDir(files) {
  const dir = tempDir();
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

// A build of the site with this lesson, in a directory of its own.
function build(files) {
  const out = path.join(tempDir(), 'site');
  const made = assemble(lessonDir(files), out);
  assert.equal(made.status, 0, made.stderr);
  return out;
}

const World = (n) => Buffer.alloc(1674, n);
const Strict = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
               "img-src 'self'; font-src 'self'; connect-src 'self'; worker-src 'self'; " +
               "manifest-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

// The files a page took, by name (the navigation aside).
function loaded(page) {
  return page.evaluate(() => performance.getEntriesByType('resource')
    .map((entry) => new URL(entry.name).pathname.split('/').pop()).filter((name) => name.includes('.')));
}

function ourCaches(page) {
  return page.evaluate(() => caches.keys().then((names) => names.filter((name) => name.startsWith('karel '))));
}

function versionOf(site) {
  return fs.readFileSync(path.join(site, 'sw.js'), 'utf8').match(/const Version = "(\w+)"/)[1];
}

test('a strict Content-Security-Policy: the page, the key bar, the guide and the worker all work', async () => {
  const server = await startStaticServer(path.join(buildDir, 'site'), () => ({ 'Content-Security-Policy': Strict }));
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (event) => {
        window.violations.push(`${event.violatedDirective} ${event.blockedURI} ${event.sourceFile}:${event.lineNumber}`);
      });
    });
    const karel = new Karel(page);
    await page.goto(`${server.url}/`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await page.click('#keys-toggle');
    await page.click('#keybar [data-key="F2"]');
    await karel.waitForRow(1, 'TEKSTI:');
    const placed = await page.evaluate(() => ['Escape', 'Enter', 'F10'].map((key) =>
      getComputedStyle(document.querySelector(`#keybar [data-key="${key}"]`)).gridRowStart));
    assert.deepEqual(placed, ['esc', 'enter', 'f10'], 'the key bar laid out by the style sheet');
    await page.click('#guide');
    await page.waitForSelector('#guide-dialog[open]');
    const scroller = await page.$eval('#guide-text', (text) => getComputedStyle(text).overflowY);
    assert.equal(scroller, 'auto', 'the guide scrolls inside its dialog');
    await page.keyboard.press('Escape');
    await karel.servedByWorker();
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(karel.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('an update never mixes two builds: a page changed on the server, a build uploaded file by file', async () => {
  const www = tempDir();
  const site = path.join(www, 'karel');
  const first = build({ 'EKA.KAR': World(1) });
  fs.cpSync(first, site, { recursive: true });
  const firstFiles = new Set(fs.readdirSync(first));
  const server = await startStaticServer(www);
  const browser = await launchBrowser();
  try {
    const karel = await Karel.open(browser, `${server.url}/karel/`);
    const { page } = karel;
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await karel.servedByWorker();
    assert.deepEqual(await ourCaches(page), [`karel ${server.url}/karel/ ${versionOf(first)}`]);

    // A page changed by hand on the server, the worker as it was: the next start shows it.
    const index = path.join(site, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>Karel</title>', '<title>Karel (koulu)</title>'));
    await page.reload();
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.equal(await page.title(), 'Karel (koulu)');

    // A new build, uploaded with its worker first: the worker cannot take in the new build's
    // page yet and stays out, and the page goes on with the first build whole.
    const second = build({ 'EKA.KAR': World(1), 'TOKA.KAR': World(2) });
    fs.copyFileSync(path.join(second, 'sw.js'), path.join(site, 'sw.js'));
    for (let i = 0; i < 2; i++) {
      await page.reload();
      await karel.waitForRow(1, 'PÄÄVALIKKO:');
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {}));
      assert.ok((await loaded(page)).every((name) => firstFiles.has(name)), 'only the first build');
    }
    assert.deepEqual(await ourCaches(page), [`karel ${server.url}/karel/ ${versionOf(first)}`]);
    assert.deepEqual(await karel.folder(), ['EKA.KAR']);

    // The rest arrives (the old files removed): the next start finds it, and the one after
    // runs it, the lesson's new world with it.
    fs.rmSync(site, { recursive: true });
    fs.cpSync(second, site, { recursive: true });
    const secondFiles = new Set(fs.readdirSync(second));
    await page.reload();
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction((name) => caches.keys().then((names) => names.includes(name)),
                               { timeout: 20000 }, `karel ${server.url}/karel/ ${versionOf(second)}`);
    await page.reload();
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.ok((await loaded(page)).every((name) => secondFiles.has(name)), 'only the second build');
    assert.deepEqual(await karel.folder(), ['EKA.KAR', 'TOKA.KAR']);
    assert.deepEqual(await ourCaches(page), [`karel ${server.url}/karel/ ${versionOf(second)}`]);
    // The worker that stayed out said why, where the browser shows a worker's errors.
    assert.deepEqual(karel.errors.filter((error) => !/: of another build of the site$/.test(error)), []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('the address without its final slash opens the site offline too', async () => {
  const www = tempDir();
  fs.cpSync(path.join(buildDir, 'site'), path.join(www, 'karel'), { recursive: true });
  // The redirect kept for a year, as the README's configurations give it.
  const server = await startStaticServer(www, (file, status) => (status === 301 ? { 'Cache-Control': 'max-age=31536000' } : {}));
  const browser = await launchBrowser();
  try {
    const karel = await Karel.open(browser, `${server.url}/karel/`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await karel.servedByWorker();
    const end = Date.now() + 10000;
    while (!server.requests.has('/karel') && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.ok(server.requests.has('/karel'), 'the page asked for its redirect');
    server.stop();
    await karel.page.goto(`${server.url}/karel`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.equal(karel.page.url(), `${server.url}/karel/`);
    assert.deepEqual(karel.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('a browser that denies the site its storage still starts Karel, and says the files are not kept', async (t) => {
  if (engine !== 'firefox') {
    t.skip('cookies and site data are blocked by a setting of Firefox');
    return;
  }
  const server = await startStaticServer(path.join(buildDir, 'site'));
  // "Block cookies and site data", as schools set it.
  const browser = await launchBrowser(undefined, 'firefox', { 'network.cookie.cookieBehavior': 2 });
  try {
    const karel = await Karel.open(browser, `${server.url}/`);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await karel.page.waitForFunction(() => document.getElementById('note').textContent !== '');
    assert.match(await karel.note(), /^Selain ei anna Karelin tallentaa tiedostoja: ne katoavat, kun sivu suljetaan\./);
    // The lesson is there and work is kept while the page is open.
    assert.ok((await karel.folder()).includes('01SEINA.KAR'));
    await karel.saveProgram(['BEGINNING-OF-PROGRAM', 'TURNOFF', 'END-OF-PROGRAM'], 'MUISTI.KGB');
    assert.ok((await karel.folder()).includes('MUISTI.KGB'));
    await karel.screenshot('storage-denied.png');
    assert.deepEqual(karel.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('a lesson folder with names no build tool likes: lesson files taken, the rest named', () => {
  const hostile = {
    'X;Y.KGB': 'BEGINNING-OF-PROGRAM\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n',
    'Q"Z $(x).KAR': World(3),
    'a:b;c"d\\e\nf.txt': 'not a lesson file',
    'Makefile': 'all:\n\tfalse\n',
  };
  const out = path.join(tempDir(), 'site');
  const made = assemble(lessonDir(hostile), out);
  assert.equal(made.status, 0, made.stderr);
  assert.equal(made.stderr.trim().split('\n').length, 1, made.stderr);
  assert.match(made.stderr, /not lesson files, left out: Makefile, a:b;c"d\\e\\nf\.txt$/m);
  const lesson = fs.readdirSync(out).find((name) => /^lesson\.\w+\.json$/.test(name));
  const names = JSON.parse(fs.readFileSync(path.join(out, lesson), 'utf8')).files.map((file) => file.name);
  assert.deepEqual(names, ['Q"Z $(x).KAR', 'X;Y.KGB']);

  // Lesson files of names Karel cannot use stop the build, each named on a line of its own.
  const refused = assemble(lessonDir({ ...hostile, 'RIVI\nVAIHTO.KGB': 'x', 'KANSIO\\A.KAR': World(4) }), path.join(tempDir(), 'site'));
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /KANSIO\\A\.KAR: "\\" separates directories in Karel$/m);
  assert.match(refused.stderr, /RIVI\\nVAIHTO\.KGB: "\\n" cannot be typed in Karel$/m);
});

test('files are named by their content and so are the names that refer to them, in folders too', () => {
  const script = `
import json, sys
sys.path.insert(0, ${JSON.stringify(path.join(repo, 'web'))})
import make_site
site = {
    'index.html': b'<link href="page.css"><script src="a.js"></script><link rel="manifest" href="manifest.json">',
    'a.js': b"fetch('b.json'); // a.js and b.json named in a comment stay as they are",
    'b.json': b'{}',
    'page.css': b'@font-face { src: url(f.ttf) }',
    'f.ttf': b'font',
    'manifest.json': b'{"icons": [{"src": "f.ttf"}]}',
    'opettaja/index.html': b'<script src="../a.js"></script><link href="o.css"><a href="../index.html">',
    'opettaja/o.css': b'x',
}
first = make_site.named_by_content(site)
site['b.json'] = b'{"new": 1}'
second = make_site.named_by_content(site)
print(json.dumps([{name: data.decode() for name, data in run.items()} for run in (first, second)]))
`;
  const ran = spawnSync('python3', ['-c', script], { encoding: 'utf8' });
  assert.equal(ran.status, 0, ran.stderr);
  const [out, changed] = JSON.parse(ran.stdout);
  const named = (pattern) => Object.keys(out).find((name) => pattern.test(name));
  const [a, b, css, font, o] = [/^a\.\w{10}\.js$/, /^b\.\w{10}\.json$/, /^page\.\w{10}\.css$/, /^f\.\w{10}\.ttf$/,
                                /^opettaja\/o\.\w{10}\.css$/].map(named);
  assert.ok(a && b && css && font && o, Object.keys(out).join(' '));
  assert.deepEqual(Object.keys(out).filter((name) => !/\.\w{10}\./.test(name)).sort(),
                   ['index.html', 'manifest.json', 'opettaja/index.html']);
  assert.equal(out['index.html'], `<link href="${css}"><script src="${a}"></script><link rel="manifest" href="manifest.json">`);
  assert.equal(out[a], `fetch('${b}'); // a.js and b.json named in a comment stay as they are`);
  assert.equal(out[css], `@font-face { src: url(${font}) }`);
  assert.equal(out['manifest.json'], `{"icons": [{"src": "${font}"}]}`);
  assert.equal(out['opettaja/index.html'], `<script src="../${a}"></script><link href="${o.slice('opettaja/'.length)}"><a href="../index.html">`);
  // A file whose content is the same keeps its name; one that names a changed file is changed
  // itself, and so on up to the page.
  assert.ok(css in changed && font in changed, 'unchanged files keep their names');
  assert.ok(!(a in changed) && !(b in changed), 'b.json and a.js, which names it, have new names');
  assert.notEqual(changed['index.html'], out['index.html']);
});
