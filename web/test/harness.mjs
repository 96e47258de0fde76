// Karel's page in a headless browser: the built site served by Python's http.server on a free
// port, a browser with a profile of its own, and a driver that reads the screen from #screen
// and types keys as real key events. KAREL_BROWSER chooses the engine: chromium (the default)
// or firefox. Both are driven over WebDriver BiDi with puppeteer's own calls only, so that
// every test runs the same steps in each.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const buildDir = process.env.KAREL_WEB_BUILD ?? path.resolve(here, '../../build-web');
export const siteDir = path.join(buildDir, 'site');
export const engine = process.env.KAREL_BROWSER || 'chromium';

// Each engine's program (the first of its names on the PATH) and its launch options.
const Engines = {
  chromium: {
    names: ['chromium', 'chromium-browser'],
    options: () => ({
      browser: 'chrome',
      args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
             '--disable-sync', '--no-first-run', '--mute-audio',
             ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
    }),
  },
  firefox: {
    names: ['firefox-esr', 'firefox'],
    options: () => ({
      browser: 'firefox',
      extraPrefsFirefox: { 'media.volume_scale': '0.0' },
    }),
  },
};
export const engineNames = Object.keys(Engines);
if (!(engine in Engines)) {
  throw new Error(`KAREL_BROWSER=${engine}: not one of ${engineNames.join(', ')}`);
}

// Screenshots of each engine apart, so that they can be put side by side.
export const screenshotDir = path.join(buildDir, 'screenshots', engine);

// The engine's program, or null where none is installed.
export function enginePath(name = engine) {
  for (const program of Engines[name].names) {
    for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
      const candidate = path.join(dir || '.', program);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not in this directory
      }
    }
  }
  return null;
}

export function startServer(directory = siteDir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', directory],
                         { stdio: ['ignore', 'pipe', 'ignore'] });
    server.on('error', reject);
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const port = seen.match(/port (\d+)/);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}`, stop: () => server.kill() });
    });
  });
}

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm', '.ttf': 'font/ttf',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

// A web server as a school's is set up: the site's files with the headers headersOf(path)
// gives each answer (the CSP, Cache-Control), a directory's address without its final slash
// redirected to it (permanently, as nginx and Apache do). server.files counts the requests
// for each path.
export function startStaticServer(directory, headersOf = () => ({})) {
  return new Promise((resolve) => {
    const requests = new Map();
    const server = http.createServer((request, response) => {
      const url = new URL(request.url, 'http://localhost');
      const pathname = decodeURIComponent(url.pathname);
      requests.set(pathname, (requests.get(pathname) ?? 0) + 1);
      let file = path.join(directory, pathname);
      if (!file.startsWith(directory)) {
        response.writeHead(403).end();
        return;
      }
      let stat = fs.statSync(file, { throwIfNoEntry: false });
      if (stat?.isDirectory()) {
        if (!pathname.endsWith('/')) {
          response.writeHead(301, { Location: `${pathname}/`, ...headersOf(pathname, 301) }).end();
          return;
        }
        file = path.join(file, 'index.html');
        stat = fs.statSync(file, { throwIfNoEntry: false });
      }
      if (!stat?.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      response.writeHead(200, {
        'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream',
        'Content-Length': stat.size, ...headersOf(pathname, 200),
      });
      fs.createReadStream(file).pipe(response);
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        stop: () => { server.close(); server.closeAllConnections(); },
      });
    });
  });
}

// A new, empty profile unless one is given (to start the browser again on the same storage).
// A profile made here is removed when the browser is closed.
export async function launchBrowser(userDataDir, name = engine, firefoxPrefs = {}) {
  const executablePath = enginePath(name);
  if (executablePath === null) throw new Error(`no ${Engines[name].names.join(' or ')} on the PATH`);
  const ownProfile = userDataDir === undefined;
  userDataDir ??= fs.mkdtempSync(path.join(os.tmpdir(), `karel-${name}-`));
  const options = Engines[name].options();
  if (name === 'firefox') options.extraPrefsFirefox = { ...options.extraPrefsFirefox, ...firefoxPrefs };
  const browser = await puppeteer.launch({
    ...options, executablePath, headless: true, userDataDir,
    protocol: 'webDriverBiDi',
  });
  browser.userDataDir = userDataDir;
  if (ownProfile) {
    const close = browser.close.bind(browser);
    browser.close = async () => {
      await close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    };
  }
  return browser;
}

// A browser context whose downloads go to downloadPath without a question (its storage is its
// own, as in a private window).
export function downloadingContext(browser, downloadPath) {
  return browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath } });
}

// One server and one browser for all the tests of a file, started before the first test (or
// by whichever hook asks first) and ended after the last; `site.browser` and `site.url` are
// there while the tests run.
export function sharedSite() {
  let starting;
  const site = {};
  site.start = () => {
    starting ??= (async () => {
      site.server = await startServer();
      site.url = `${site.server.url}/`;
      site.browser = await launchBrowser();
    })();
    return starting;
  };
  before(site.start);
  after(async () => {
    await site.browser?.close();
    site.server?.stop();
  });
  // A new page of the site (in the shared browser unless another browser or a context is
  // given), once it shows the main menu.
  site.openAtMainMenu = async (browser) => {
    await site.start();
    const karel = await Karel.open(browser ?? site.browser, site.url);
    await karel.waitForRow(1, 'PÄÄVALIKKO:');
    return karel;
  };
  return site;
}

const Poll = 20;

// WebDriver's characters for the named keys, which a typed string may hold among letters.
const WebDriverKeys = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', PageUp: '\uE00E',
  PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xE031 + i)])),
};

export class Karel {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  // A new page of a browser or a browser context.
  static async open(browser, url, viewport = { width: 1280, height: 860 }) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    const karel = new Karel(page);
    await page.goto(url);
    return karel;
  }

  screen() {
    return this.page.$eval('#screen', (element) => element.textContent);
  }

  async row(n) {
    return (await this.screen()).split('\n')[n - 1] ?? '';
  }

  // Polls until test(screen) holds; fails with the last screen.
  async until(test, what, timeout = 10000) {
    const end = Date.now() + timeout;
    let screen = '';
    for (;;) {
      screen = await this.screen();
      if (test(screen)) return screen;
      if (Date.now() > end) throw new Error(`no ${what} on the screen:\n${screen}`);
      await new Promise((resolve) => setTimeout(resolve, Poll));
    }
  }

  waitFor(text, timeout) {
    return this.until((screen) => screen.includes(text), JSON.stringify(text), timeout);
  }

  waitForGone(text, timeout) {
    return this.until((screen) => !screen.includes(text), `end of ${JSON.stringify(text)}`, timeout);
  }

  waitForRow(n, text, timeout) {
    return this.until((screen) => (screen.split('\n')[n - 1] ?? '').includes(text),
                      `${JSON.stringify(text)} in row ${n}`, timeout);
  }

  // Keys by their DOM names ('F1', 'ArrowDown', 'Enter', ' ', 'a'); 'Ctrl+P' holds Control.
  // A run of keys without Control goes to the browser as one command.
  async press(...keys) {
    let run = '';
    const sendRun = async () => {
      if (run !== '') await this.page.keyboard.type(run);
      run = '';
    };
    for (const key of keys) {
      const chord = key.match(/^Ctrl\+(.+)$/);
      if (chord) {
        await sendRun();
        await this.page.keyboard.down('Control');
        await this.page.keyboard.press(chord[1].length === 1 ? `Key${chord[1].toUpperCase()}` : chord[1]);
        await this.page.keyboard.up('Control');
      } else if (key in WebDriverKeys || [...key].length === 1) {
        run += WebDriverKeys[key] ?? key;
      } else {
        await sendRun();
        await this.page.keyboard.press(key);
      }
    }
    await sendRun();
  }

  // Text as typed on a keyboard: every character is a keydown with that key, as a layout
  // that has the letter sends it (ä on a Finnish keyboard, say).
  type(text) {
    return this.page.keyboard.type(text);
  }

  // From the main menu, a file by name through the file dialog of the world menu (F1) or the
  // text menu (F2), typed over the name chosen last time; Karel is left at the load's answer.
  async loadByName(menuKey, name) {
    const world = menuKey === 'F1';
    await this.press(menuKey);
    await this.waitForRow(1, world ? 'KENTTÄ:' : 'TEKSTI:');
    await this.press('F1');
    await this.waitForRow(1, world ? 'KENTÄN LATAUS:' : 'TEKSTIN LATAUS:');
    await this.press('Ctrl+X');
    await this.type(name);
    await this.press('Enter');
  }

  // From the main menu, a program by name into the text, and back to the main menu.
  async loadProgram(name, timeout) {
    await this.loadByName('F2', name);
    await this.waitForRow(1, 'TEKSTI:', timeout);
    await this.press('Ctrl+P');
    await this.waitForRow(1, 'PÄÄVALIKKO:');
  }

  // From the main menu into the text editor, where text is typed (and left unsaved).
  async typeInEditor(text) {
    await this.press('F2');
    await this.waitForRow(1, 'TEKSTI:');
    await this.press('F2');
    await this.waitForRow(25, 'F1=alku F2=loppu');
    await this.type(text);
    await this.waitFor(text);
  }

  // For the page's next load: resolves to the time from its start to the main menu's key line.
  async timeToMainMenu() {
    await this.page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (window.keyLineAt === undefined &&
            document.getElementById('screen')?.textContent.includes('F1=kenttä, F2=teksti')) {
          window.keyLineAt = performance.now();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    return async () => {
      await this.page.waitForFunction(() => window.keyLineAt !== undefined);
      return this.page.evaluate(() => window.keyLineAt);
    };
  }

  // From the main menu: the text becomes lines, typed in the editor, and is saved as name
  // (a question on the way, such as whether to save over another's newer file, answered K);
  // Karel is left at the save's answer, in the text menu or a box.
  async saveProgramAs(lines, name) {
    await this.press('F2');
    await this.waitForRow(1, 'TEKSTI:');
    await this.press('F4');
    await this.waitFor('Hävitetäänkö tämä teksti todellakin');
    await this.press('k');
    const asked = await this.until((screen) => screen.includes('Ohjelmaan viimeksi') ||
                                               !screen.includes('Hävitetäänkö'), 'the text cleared');
    if (asked.includes('Ohjelmaan viimeksi')) await this.press('e');
    await this.waitForGone('(K/E)?');
    await this.press('F2');
    await this.waitForRow(25, 'F1=alku F2=loppu');
    for (const line of lines) {
      await this.type(line);
      await this.press('Enter');
    }
    await this.waitFor(lines[lines.length - 1]);
    await this.press('Ctrl+P');
    await this.waitForRow(1, 'TEKSTI:');
    await this.press('F3');
    await this.waitForRow(1, 'TEKSTIN TALLETUS:');
    await this.press('Ctrl+X');
    await this.type(name);
    await this.press('Enter');
    const answer = await this.until((screen) => !screen.startsWith('TEKSTIN TALLETUS:'), 'the save');
    if (answer.includes('(K/E)?')) await this.press('k');
  }

  // The same, back in the main menu after a save that went through.
  async saveProgram(lines, name) {
    await this.saveProgramAs(lines, name);
    await this.waitForRow(1, 'TEKSTI:');
    await this.waitForGone('(K/E)?');
    await this.press('Ctrl+P');
    await this.waitForRow(1, 'PÄÄVALIKKO:');
  }

  // The colours drawn in the grid at the middle of a cell's top edge (its background) and the
  // attribute byte behind it, for cell (x, y), 1-based.
  cellLook(x, y) {
    return this.page.evaluate((column, row) => {
      const grid = document.getElementById('grid');
      const cellWidth = grid.width / 80;
      const cellHeight = grid.height / 25;
      const pixel = grid.getContext('2d').getImageData(
        Math.floor((column - 1) * cellWidth + cellWidth / 2), Math.floor((row - 1) * cellHeight + 1),
        1, 1).data;
      const hex = (v) => v.toString(16).padStart(2, '0');
      return `#${hex(pixel[0])}${hex(pixel[1])}${hex(pixel[2])}`;
    }, x, y);
  }

  // Whether the glyph of cell (x, y) shows, sampled every 50 ms for ms: a set of true/false.
  glyphShown(x, y, ms) {
    return this.page.evaluate((column, row, span) => new Promise((done) => {
      const grid = document.getElementById('grid');
      const width = grid.width / 80;
      const height = grid.height / 25;
      const seen = new Set();
      const look = () => {
        const pixels = grid.getContext('2d').getImageData((column - 1) * width, (row - 1) * height,
                                                          width, height).data;
        let lit = false;
        for (let i = 0; i < pixels.length; i += 4) lit ||= pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
        seen.add(lit);
      };
      const timer = setInterval(look, 50);
      setTimeout(() => { clearInterval(timer); done([...seen].sort()); }, span);
    }), x, y, ms);
  }

  // Karel's folder as the program sees it.
  folder() {
    return this.page.evaluate(() => Module.FS.readdir('/karel').filter((n) => n !== '.' && n !== '..').sort());
  }

  // A file's bytes, brought over as a latin1 string: a large array of numbers takes seconds
  // to cross from some engines, and megabytes not at all.
  async readFile(name) {
    const text = await this.page.evaluate((file) => {
      const bytes = Module.FS.readFile(`/karel/${file}`);
      const chunks = [];
      for (let at = 0; at < bytes.length; at += 0x8000) {
        chunks.push(String.fromCharCode(...bytes.subarray(at, at + 0x8000)));
      }
      return chunks.join('');
    }, name);
    return Buffer.from(text, 'latin1');
  }

  // Resolves once Karel waits for a key with none left to take: all that the keys so far
  // asked for is done. A save, say, shows the menu again before it has written the file,
  // since it waits for the browser's storage first.
  idle() {
    return this.page.waitForFunction(() => Module.karel.idle(), { polling: Poll });
  }

  // Resolves once everything written so far is in IndexedDB.
  saved() {
    return this.page.evaluate(() => Module.karel.saved());
  }

  // Imports files through the tool bar's button, as a user choosing them does.
  async importFiles(...paths) {
    // The import's note is the sign that it is done; an older one must not pass for it.
    await this.page.$eval('#note', (note) => { note.textContent = ''; });
    const [chooser] = await Promise.all([this.page.waitForFileChooser(), this.page.click('#import')]);
    await chooser.accept(paths);
    await this.page.waitForFunction(() => document.getElementById('note').textContent !== '');
    await this.saved();
  }

  // Resolves once the page's service worker serves it.
  servedByWorker() {
    return this.page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                     { timeout: 20000 });
  }

  // The tool bar's note.
  note() {
    return this.page.$eval('#note', (element) => element.textContent);
  }

  // Clicks, as a user does, the button among selector whose text is text.
  async clickButton(selector, text) {
    for (const button of await this.page.$$(selector)) {
      if (await button.evaluate((element) => element.textContent) === text) return button.click();
    }
    throw new Error(`no button ${JSON.stringify(text)} in ${selector}`);
  }

  screenshot(name) {
    fs.mkdirSync(screenshotDir, { recursive: true });
    return this.page.screenshot({ path: path.join(screenshotDir, name) });
  }
}

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'karel-web-'));
}

const repo = path.resolve(here, '../..');

// The site the build makes with this lesson, from the program already built (web/make_site.py),
// with any further options of make_site.py's assemble.
export function assembleSite(lessons, out, ...extra) {
  return spawnSync('python3', [path.join(repo, 'web/make_site.py'), 'assemble',
                               '--web', path.join(repo, 'web'), '--app', path.join(buildDir, 'app'),
                               '--font', '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf',
                               '--font-licence', '/usr/share/doc/fonts-dejavu-core/copyright',
                               '--cp437', path.join(repo, 'src/platform/cp437.cpp'),
                               '--lessons', lessons, '--out', out, ...extra], { encoding: 'utf8' });
}

// A lesson folder of these files (name: bytes).
export function lessonDir(files) {
  const dir = tempDir();
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

// axe-core's violations of the WCAG 2.1 A and AA rules on the page as it stands, one line each.
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
export async function axeViolations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
    const results = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return results.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
}
