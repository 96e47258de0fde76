// A school's own site: the page with a teacher's lesson instead of the lesson pack, as one
// tarball for any web server and any path on it; a new build of it replaces what the browsers
// keep and brings the lesson's new files into the pupils' folders, never over theirs; a lesson
// the page could not use stops the build with the file and the reason.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { buildDir, Karel, launchBrowser, siteDir, startServer, tempDir } from './harness.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tool = path.join(repo, 'web/make_site.py');

function run(...args) {
  return spawnSync('python3', [tool, ...args], { encoding: 'utf8' });
}

// The site the build makes with this lesson, from the program already built.
function assemble(lessons, out) {
  return run('assemble', '--web', path.join(repo, 'web'), '--app', path.join(buildDir, 'app'),
             '--font', path.join(siteDir, 'DejaVuSansMono.ttf'),
             '--font-licence', path.join(siteDir, 'DejaVuSansMono-LICENSE.txt'),
             '--cp437', path.join(repo, 'src/platform/cp437.cpp'), '--lessons', lessons, '--out', out);
}

function lessonDir(files) {
  const dir = tempDir();
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

// The site as a tarball, unpacked into www/koulu/ as a teacher puts it on the school's server.
function publish(lessons, www) {
  const out = tempDir();
  const made = assemble(lessons, path.join(out, 'site'));
  assert.equal(made.status, 0, made.stderr);
  const tarball = path.join(out, 'karel-site.tar.gz');
  const packed = run('archive', '--site', path.join(out, 'site'), '--out', tarball);
  assert.equal(packed.status, 0, packed.stderr);
  fs.mkdirSync(path.join(www, 'koulu'), { recursive: true });
  const unpacked = spawnSync('tar', ['-xzf', tarball, '-C', path.join(www, 'koulu')], { encoding: 'utf8' });
  assert.equal(unpacked.status, 0, unpacked.stderr);
  const version = fs.readFileSync(path.join(out, 'site', 'sw.js'), 'utf8').match(/const Version = "(\w+)"/)[1];
  return { tarball, site: path.join(out, 'site'), version };
}

const World1 = Buffer.alloc(1674, 1);
const World2 = Buffer.alloc(1674, 2);
const Text = Buffer.from('BEGINNING-OF-PROGRAM\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n', 'latin1');

test('a school\'s site from its tarball: its lesson, any path, offline; a new build takes over', async () => {
  const www = tempDir();
  const first = publish(lessonDir({ 'KOULU1.KAR': World1, 'KOULU1.KGB': Text, 'LUEMINUT.txt': 'x' }), www);
  // One folder, karel/, holding exactly the site, readable by any web server.
  const listed = spawnSync('tar', ['-tvzf', first.tarball], { encoding: 'utf8' }).stdout.trim().split('\n');
  const inSite = fs.readdirSync(first.site, { recursive: true, withFileTypes: true }).map((entry) => {
    const name = path.relative(first.site, path.join(entry.parentPath ?? entry.path, entry.name));
    return `karel/${name}${entry.isDirectory() ? '/' : ''}`;
  });
  assert.deepEqual(listed.map((line) => line.split(/\s+/).at(-1)).sort(), ['karel/', ...inSite].sort());
  for (const line of listed) assert.match(line, /^(drwxr-xr-x|-rw-r--r--) root\/root /, line);

  const server = await startServer(www);
  const browser = await launchBrowser();
  try {
    const url = `${server.url}/koulu/karel/`;
    const karel = await Karel.open(browser, url);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.deepEqual(await karel.folder(), ['KOULU1.KAR', 'KOULU1.KGB']);
    assert.deepEqual(await karel.readFile('KOULU1.KAR'), World1);
    await karel.servedByWorker();
    assert.equal(await karel.page.evaluate(async () => (await navigator.serviceWorker.ready).scope), url);
    // The pupil has no use for the program and removes it.
    await karel.page.click('#delete');
    await karel.page.waitForSelector('#files-dialog[open]');
    await karel.clickButton('#files-list button', 'KOULU1.KGB');
    await karel.page.waitForSelector('#ask-dialog[open]');
    await karel.page.click('#ask-yes');
    await karel.saved();

    // The teacher changes a world and adds one. The open page goes on as it was; the browser
    // finds the new version, which removes the old one's files.
    const second = publish(lessonDir({ 'KOULU1.KAR': World2, 'KOULU1.KGB': Text, 'KOULU2.KAR': World2 }), www);
    assert.notEqual(second.version, first.version);
    await karel.page.reload();
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    await karel.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    const scope = `karel ${url} `;
    await karel.page.waitForFunction((prefix, version) => caches.keys().then((names) => {
      const ours = names.filter((name) => name.startsWith(prefix));
      return ours.length === 1 && ours[0] === prefix + version;
    }), { timeout: 20000 }, scope, second.version);
    await karel.page.reload();
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    // The new world is there; the pupil's world and choice stay as they were.
    assert.deepEqual(await karel.folder(), ['KOULU1.KAR', 'KOULU2.KAR']);
    assert.deepEqual(await karel.readFile('KOULU1.KAR'), World1);
    assert.deepEqual(await karel.readFile('KOULU2.KAR'), World2);

    // And without the server, from the same path.
    server.stop();
    await karel.page.reload();
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    assert.deepEqual(await karel.folder(), ['KOULU1.KAR', 'KOULU2.KAR']);
    assert.deepEqual(karel.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

test('the build stops at a lesson the page could not use, naming the file and the reason', () => {
  const cases = [
    ['an empty directory', {}, /no \.KAR, \.TAVOITE or \.KGB files at its top/],
    ['a world too short', { 'LYHYT.KAR': Buffer.alloc(100) }, /LYHYT\.KAR: 100 bytes: a world file has 1674/],
    ['a wildcard', { 'A*.KAR': World1 }, /A\*\.KAR: "\*" is a wildcard in Karel/],
    ['no code page 437 form', { 'EURO€.KGB': Text }, /EURO€\.KGB: "€" has no code page 437 form/],
    ['names equal apart from case', { 'kenttä.kar': World1, 'KENTTÄ.KAR': World1 }, /differ only in case/],
    ['a file too big', { 'ISO.KGB': Buffer.alloc(1024 * 1024 + 1, 0x20) }, /ISO\.KGB: 1048577 bytes, more than 1048576/],
  ];
  for (const [what, files, reason] of cases) {
    const out = tempDir();
    const made = assemble(lessonDir(files), path.join(out, 'site'));
    assert.equal(made.status, 1, what);
    assert.match(made.stderr, reason, what);
    assert.ok(!fs.existsSync(path.join(out, 'site')), `${what}: no site is left half made`);
  }
  const missing = assemble(path.join(tempDir(), 'ei-ole'), path.join(tempDir(), 'site'));
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /ei-ole: not a directory/);
});
