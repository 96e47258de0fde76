// The README's hosting: its nginx and Apache configurations and its way to update, taken from
// the README itself and run with Debian's nginx and apache2 on the loopback, the page loaded
// from each in the browser. Skipped where those servers are not installed (they are not part
// of the build's packages: apt-get install nginx apache2 to run these).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { buildDir, Karel, launchBrowser, tempDir } from './harness.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const readme = fs.readFileSync(path.join(repo, 'README.md'), 'utf8');
const hosting = readme.slice(readme.indexOf('## Sivuston julkaiseminen / Hosting the site'));

function block(language) {
  const found = hosting.match(new RegExp(`\`\`\`${language}\\n([\\s\\S]*?)\`\`\``));
  assert.ok(found, `the README's ${language} block`);
  return found[1];
}

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function installed(program) {
  return ['/usr/sbin', '/usr/bin'].some((dir) => fs.existsSync(path.join(dir, program)));
}

// The site deployed into docroot/karel as the README says: twice, so that the second update
// swaps one build for another.
function deploy(docroot) {
  const tarball = path.join(buildDir, 'karel-site.tar.gz');
  const packed = spawnSync('python3', [path.join(repo, 'web/make_site.py'), 'archive',
                                       '--site', path.join(buildDir, 'site'), '--out', tarball], { encoding: 'utf8' });
  assert.equal(packed.status, 0, packed.stderr);
  fs.mkdirSync(path.join(docroot, 'karel-0'));
  fs.symlinkSync('karel-0', path.join(docroot, 'karel'));
  const script = block('sh').replaceAll('/var/www/html', docroot).replaceAll('~/karel-site.tar.gz', tarball);
  for (let i = 0; i < 2; i++) {
    const ran = spawnSync('bash', ['-e', '-c', script], { encoding: 'utf8' });
    assert.equal(ran.status, 0, ran.stderr);
  }
  assert.ok(fs.existsSync(path.join(docroot, 'karel', 'index.html')));
  // Readable by the servers' own users, as a document root is.
  spawnSync('chmod', ['-R', 'a+rX', path.dirname(docroot)]);
}

function nginxConfig(dir, docroot, port) {
  return `daemon off;
user www-data;
pid ${dir}/nginx.pid;
error_log ${dir}/nginx-error.log;
events {}
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log off;
    client_body_temp_path ${dir}/body;
    proxy_temp_path ${dir}/proxy;
    fastcgi_temp_path ${dir}/fastcgi;
    uwsgi_temp_path ${dir}/uwsgi;
    scgi_temp_path ${dir}/scgi;
    server {
        listen 127.0.0.1:${port};
        root ${docroot};
${block('nginx').replaceAll('/var/www/html', docroot)}
    }
}
`;
}

function apacheConfig(dir, docroot, port) {
  const modules = ['mpm_event', 'authz_core', 'mime', 'dir', 'headers', 'filter', 'deflate', 'alias'];
  return `${modules.map((name) => `LoadModule ${name}_module /usr/lib/apache2/modules/mod_${name}.so`).join('\n')}
ServerName localhost
Listen 127.0.0.1:${port}
PidFile ${dir}/apache.pid
DefaultRuntimeDir ${dir}
Mutex file:${dir} default
ErrorLog ${dir}/apache-error.log
User www-data
Group www-data
TypesConfig /etc/mime.types
DocumentRoot ${docroot}
DirectoryIndex index.html
<Directory />
    Options FollowSymLinks
    Require all granted
</Directory>
${block('apache').replaceAll('/var/www/html', docroot)}
`;
}

const Servers = {
  nginx: { program: 'nginx', config: nginxConfig, run: (file) => ['nginx', ['-c', file]] },
  apache: { program: 'apache2', config: apacheConfig, run: (file) => ['apache2', ['-f', file, '-DFOREGROUND']] },
};

async function startServer(kind) {
  const dir = tempDir();
  const docroot = path.join(dir, 'html');
  fs.mkdirSync(docroot);
  deploy(docroot);
  const port = await freePort();
  const file = path.join(dir, `${kind}.conf`);
  fs.writeFileSync(file, Servers[kind].config(dir, docroot, port));
  const [program, args] = Servers[kind].run(file);
  const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      await fetch(`${url}/`);
      break;
    } catch {
      if (i > 100 || child.exitCode !== null) throw new Error(`${kind} did not start: ${errors}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return { url, docroot, stop: () => child.kill('SIGTERM') };
}

for (const kind of Object.keys(Servers)) {
  test(`the README's ${kind} configuration: types, caching, compression, the CSP, and the page in the browser`, async (t) => {
    if (!installed(Servers[kind].program) || process.getuid?.() !== 0) {
      t.skip(`${Servers[kind].program} is not installed here (or not run as root)`);
      return;
    }
    const server = await startServer(kind);
    const browser = await launchBrowser();
    try {
      const site = `${server.url}/karel/`;
      const names = fs.readdirSync(path.join(server.docroot, 'karel'));
      const named = (pattern) => names.find((name) => pattern.test(name));
      const cases = [
        ['', 'text/html', 'no-cache'],
        ['index.html', 'text/html', 'no-cache'],
        ['sw.js', /javascript/, 'no-cache'],
        ['manifest.json', 'application/json', 'no-cache'],
        [named(/^karel\.\w{10}\.wasm$/), 'application/wasm', 'public, max-age=31536000, immutable', 'gzip'],
        [named(/^karel\.\w{10}\.js$/), /javascript/, 'public, max-age=31536000, immutable', 'gzip'],
        [named(/^lesson\.\w{10}\.json$/), 'application/json', 'public, max-age=31536000, immutable', 'gzip'],
        [named(/^page\.\w{10}\.css$/), 'text/css', 'public, max-age=31536000, immutable', 'gzip'],
      ];
      for (const [file, type, cache, encoding] of cases) {
        const response = await fetch(site + file, { headers: { 'Accept-Encoding': 'gzip' } });
        assert.equal(response.status, 200, file);
        assert.match(response.headers.get('content-type'), type instanceof RegExp ? type : new RegExp(`^${type}`), file);
        assert.equal(response.headers.get('cache-control'), cache, file);
        assert.match(response.headers.get('content-security-policy') ?? '', /script-src 'self' 'wasm-unsafe-eval'/, file);
        if (encoding) assert.equal(response.headers.get('content-encoding'), encoding, file);
        await response.arrayBuffer();
      }
      const bare = await fetch(`${server.url}/karel`, { redirect: 'manual' });
      assert.equal(bare.status, 301);
      assert.match(bare.headers.get('location'), /\/karel\/$/);
      assert.equal(bare.headers.get('cache-control'), 'public, max-age=31536000');
      const wasm = await fetch(site + named(/^karel\.\w{10}\.wasm$/), { headers: { 'Accept-Encoding': 'gzip' } });
      t.diagnostic(`${kind}: karel.wasm ${fs.statSync(path.join(server.docroot, 'karel', named(/^karel\.\w{10}\.wasm$/))).size} bytes, ` +
                   `${wasm.headers.get('content-length') ?? 'chunked'} on the wire`);

      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.violatedDirective));
      });
      const karel = new Karel(page);
      await page.goto(site);
      await karel.waitForRow(1, 'PÄÄVALIKKO:');
      await karel.servedByWorker();
      await karel.screenshot(`${kind}.png`);
      assert.deepEqual(await page.evaluate(() => window.violations), []);
      // Offline, by the address without its final slash too.
      await new Promise((resolve) => setTimeout(resolve, 500));
      server.stop();
      await page.goto(`${server.url}/karel`);
      await karel.waitForRow(1, 'PÄÄVALIKKO:');
      assert.deepEqual(karel.errors, []);
    } finally {
      await browser.close();
      server.stop();
    }
  });
}
