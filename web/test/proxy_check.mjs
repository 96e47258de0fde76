// The page through an HTTPS reverse proxy in headless Chromium, as a pupil's tablet would open
// it off localhost (tools/proxy-check.sh runs it):
//
//     node proxy_check.mjs URL SPKI CLASS_CODE PUPIL_ID WORD SCREENSHOT
//
// URL's host name is mapped to 127.0.0.1; the self-signed certificate is trusted by its key's
// hash (SPKI), so the origin is a secure context like a real one. Checked: the service worker
// registers and controls the page, a pupil signs in and hands in through the proxy, and the page
// reloads with the network off. Prints one line per step; exit status 1 when one fails.
import puppeteer from 'puppeteer-core';
import { enginePath } from './harness.mjs';

const [url, spki, classCode, pupilId, word, screenshot] = process.argv.slice(2);
const host = new URL(url).hostname;
const browser = await puppeteer.launch({
  executablePath: enginePath('chromium'),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', `--ignore-certificate-errors-spki-list=${spki}`,
         `--host-resolver-rules=MAP ${host} 127.0.0.1`,
         ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
let failed = false;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${detail ? ` (${detail})` : ''}`);
  failed ||= !ok;
}
const refused = [];
try {
  const page = await browser.newPage();
  page.on('console', (m) => { if (/Content Security Policy/.test(m.text())) refused.push(m.text()); });
  await page.goto(url, { waitUntil: 'load' });
  check('a secure context', await page.evaluate(() => window.isSecureContext));
  const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
  check('the service worker is ready', scope === url, scope);
  await page.reload({ waitUntil: 'load' });
  check('the service worker controls the page',
        await page.evaluate(() => navigator.serviceWorker.controller !== null));

  const answers = await page.evaluate(async (code, id, w) => {
    const json = { 'Content-Type': 'application/json' };
    const login = await fetch('/api/pupil/login', {
      method: 'POST', headers: json, body: JSON.stringify({ class_code: code, pupil_id: id, word: w }),
    });
    const { csrf } = await login.json();
    const program = 'BEGINNING-OF-PROGRAM\r\n  MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE;\r\n'
                    + '  TURNOFF\r\nEND-OF-PROGRAM\r\n';
    const handin = await fetch('/api/handins', {
      method: 'POST', headers: { ...json, 'X-Karel-CSRF': csrf },
      body: JSON.stringify({ assignment: '01SEINA', file: 'SEINA.KGB', program_b64: btoa(program) }),
    });
    return { login: login.status, handin: handin.status, message: (await handin.json()).message };
  }, classCode, Number(pupilId), word);
  check('a pupil signs in through the proxy', answers.login === 200, `HTTP ${answers.login}`);
  check('a hand-in is graded through the proxy',
        answers.handin === 201 && answers.message === 'Tehtävä ratkaistu!',
        `HTTP ${answers.handin} ${answers.message}`);

  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  check('the page reloads offline from the service worker',
        await page.evaluate(() => document.querySelector('#screen') !== null));
  await page.screenshot({ path: screenshot });
  check('the Content-Security-Policy refuses nothing of the page', refused.length === 0,
        refused.length ? `${refused.length} refusals, the first: ${refused[0].slice(0, 120)}` : '');
} catch (e) {
  check('the page through the proxy', false, e.message);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
