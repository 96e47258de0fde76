// The class server for the page's tests and benches: the real build/karel-server on a free
// port with a data folder of its own and one teacher, a device's network to it that can be cut
// and mended, the API as the tests call it, and a page signed in as a pupil.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { siteDir, tempDir } from './harness.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const nativeBuild = path.join(repo, 'build');
export const Teacher = 'Opettaja';

// ---- The server and the devices' networks ----

export function serverBinary() {
  const binary = process.env.KAREL_SERVER ?? path.join(nativeBuild, 'karel-server');
  if (!fs.existsSync(binary) && process.env.KAREL_SERVER === undefined &&
      fs.existsSync(path.join(nativeBuild, 'CMakeCache.txt'))) {
    spawnSync('cmake', ['--build', nativeBuild, '-j4', '--target', 'karel-server'], { stdio: 'ignore' });
  }
  return fs.existsSync(binary) ? binary : null;
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

async function freePort() {
  const probe = net.createServer();
  const port = await listen(probe);
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

export async function startClassServer(binary) {
  const data = tempDir();
  const made = spawnSync(binary, ['--add-teacher', Teacher, '--data', data], { encoding: 'utf8' });
  assert.equal(made.status, 0, `--add-teacher: ${made.stderr}`);
  const last = made.stdout.trim().split('\n').at(-1);
  const password = last.slice(last.lastIndexOf(':') + 1).trim();
  const port = await freePort();
  const server = spawn(binary, ['--listen', `127.0.0.1:${port}`, '--data', data, '--site', siteDir],
                       { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  const url = `http://127.0.0.1:${port}/`;
  for (const end = Date.now() + 20000; ;) {
    if (server.exitCode !== null) throw new Error(`karel-server ended (${server.exitCode}): ${errors}`);
    try {
      if ((await fetch(`${url}api/session`)).status === 401) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error(`karel-server never answered: ${errors}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    port, url, password,
    stop: () => new Promise((resolve) => {
      if (server.exitCode !== null) return resolve();
      server.on('exit', resolve);
      server.kill('SIGTERM');
    }),
  };
}

// A device's network: a TCP proxy to the server that can be cut (every connection dropped,
// new ones refused) and mended.
export async function network(serverPort) {
  const open = new Set();
  let cut = false;
  const proxy = net.createServer((socket) => {
    if (cut) return socket.destroy();
    const upstream = net.connect(serverPort, '127.0.0.1');
    for (const end of [socket, upstream]) {
      open.add(end);
      end.on('error', () => {});
      end.on('close', () => { open.delete(end); socket.destroy(); upstream.destroy(); });
    }
    socket.pipe(upstream);
    upstream.pipe(socket);
  });
  const port = await listen(proxy);
  return {
    url: `http://127.0.0.1:${port}/`,
    set online(on) {
      cut = !on;
      if (cut) for (const end of open) end.destroy();
    },
    close: () => { for (const end of open) end.destroy(); proxy.close(); },
  };
}

// ---- The API from the test's side ----

export async function call(url, method, route, body, session = {}) {
  const headers = { Accept: 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (session.cookie) headers.Cookie = session.cookie;
  if (session.csrf) headers['X-Karel-CSRF'] = session.csrf;
  const response = await fetch(`${url}api/${route}`, {
    method, headers, body: body === undefined ? undefined : JSON.stringify(body),
  });
  const cookie = response.headers.get('set-cookie')?.split(';')[0];
  const data = await response.json();
  return { status: response.status, data, cookie };
}

// A class of one pupil: { code, id, word }.
export async function newPupil(url, password, className) {
  const login = await call(url, 'POST', 'teacher/login', { name: Teacher, password });
  assert.equal(login.status, 200, JSON.stringify(login.data));
  const teacher = { cookie: login.cookie, csrf: login.data.csrf };
  const made = await call(url, 'POST', 'classes', { name: className, pupils: ['Aino K'] }, teacher);
  assert.equal(made.status, 201, JSON.stringify(made.data));
  const pupil = made.data.pupils[0];
  return { code: made.data.code, id: pupil.id, word: pupil.word, teacher };
}

// The pupil's files on the server: { name: bytes }.
export async function serverFiles(url, pupil) {
  const login = await call(url, 'POST', 'pupil/login', { class_code: pupil.code, pupil_id: pupil.id, word: pupil.word });
  assert.equal(login.status, 200);
  const session = { cookie: login.cookie };
  const list = await call(url, 'GET', 'files', undefined, session);
  const files = {};
  for (const file of list.data) {
    const whole = await call(url, 'GET', `files/${encodeURIComponent(file.name)}`, undefined, session);
    files[file.name] = Buffer.from(whole.data.data_b64, 'base64');
  }
  return files;
}

// Signs the page's pupil in through the tool bar's dialog, as the pupil does.
export async function signIn(page, pupil) {
  await page.click('#class-login');
  await page.waitForSelector('#class-dialog[open]');
  await page.waitForFunction(() => !document.getElementById('class-code').disabled);
  await page.type('#class-code', pupil.code);
  await page.click('#class-names');
  await page.waitForFunction(() => document.getElementById('class-pupil').options.length > 1);
  await page.select('#class-pupil', String(pupil.id));
  await page.type('#class-word', pupil.word);
  await page.click('#class-ok');
  await page.waitForFunction(() => !document.getElementById('class-dialog').open);
}
