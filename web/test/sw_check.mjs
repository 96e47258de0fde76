import puppeteer from 'puppeteer-core';
const [url, spki, code, pupilId, word] = process.argv.slice(2);
const host = new URL(url).hostname;
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: 'new',
  args: ['--no-sandbox', '--disable-gpu', `--ignore-certificate-errors-spki-list=${spki}`,
         `--host-resolver-rules=MAP ${host} 127.0.0.1`],
});
const page = await browser.newPage();
page.on('console', (m) => console.log('console:', m.text()));
await page.goto(url, { waitUntil: 'load' });
console.log('secure context:', await page.evaluate(() => window.isSecureContext));
const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
console.log('service worker ready, scope', scope);
await page.reload({ waitUntil: 'load' });
console.log('controlled:', await page.evaluate(() => !!navigator.serviceWorker.controller));
const login = await page.evaluate(async (c, id, w) => {
  const r = await fetch('/api/pupil/login', { method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ class_code: c, pupil_id: Number(id), word: w }) });
  const body = await r.json();
  const s = await fetch('/api/session');
  const h = await fetch('/api/handins', { method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Karel-CSRF': body.csrf },
    body: JSON.stringify({ assignment: '01SEINA', file: 'SEINA.KGB',
      program_b64: btoa('BEGINNING-OF-PROGRAM\r\n  MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE; MOVE;\r\n  TURNOFF\r\nEND-OF-PROGRAM\r\n') }) });
  return { login: r.status, session: s.status, handin: h.status, verdict: (await h.json()).message };
}, code, pupilId, word);
console.log('through the proxy:', JSON.stringify(login));
await page.setOfflineMode(true);
await page.reload({ waitUntil: 'load' });
console.log('offline reload title:', await page.title(), '; screen:', await page.$('#screen') !== null);
await page.screenshot({ path: '/tmp/ngx/offline.png' });
await browser.close();
