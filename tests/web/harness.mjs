// What the browser tests and the web benchmark share: a static server of the
// web build on a free loopback port, headless Chromium (Debian's, found on
// PATH or named by GRAFOLIN_CHROMIUM) with a fresh profile, and keys typed as
// real keyboard events.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves `root` on 127.0.0.1 at a port the system picks; counts the bytes sent.
export async function serve(root) {
  const stats = { bytes: 0, requests: 0 };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    stats.bytes += body.length;
    stats.requests++;
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-store' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, stats,
    close: () => new Promise((resolve) => server.close(resolve)) };
}

export function findChromium() {
  if (process.env.GRAFOLIN_CHROMIUM) return process.env.GRAFOLIN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}

// Headless Chromium with a profile of its own, removed by close().
export async function launch(extraArgs = []) {
  const executablePath = findChromium();
  if (!executablePath) return null;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'grafolin-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage', `--user-data-dir=${profile}`, ...extraArgs];
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // No limit on one call into the page: a replay of the course waits long.
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir: profile, protocolTimeout: 1800000 });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page on the server, with the page's errors collected.
export async function openPage(browser, url, viewport = { width: 1280, height: 960 }) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport(viewport);
  await page.goto(url);
  await page.evaluate(() => window.grafolin.ready);
  return page;
}

// One key as a real keyboard event: a key name of KeyboardEvent.key
// ('Enter', 'F2', 'ArrowRight') or one character; a character that a US
// keyboard lacks (ñ, á, ¿) arrives as from another layout: its key and text.
export async function press(page, key) {
  if ([...key].length > 1 || /^[\x20-\x7e]$/.test(key)) {
    await page.keyboard.press(key);
    return;
  }
  if (!page.cdp) page.cdp = await page.createCDPSession();
  await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, text: key, unmodifiedText: key });
  await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
}

export async function screenText(page) {
  return page.evaluate(() => window.grafolin.screenText());
}

// Waits until the text screen holds `text`; fails with the screen shown.
export async function waitForText(page, text, timeoutMs = 20000) {
  try {
    await page.waitForFunction((t) => window.grafolin.screenText().includes(t), { timeout: timeoutMs, polling: 50 }, text);
  } catch (e) {
    throw new Error(`the screen never showed "${text}"; it shows:\n${await screenText(page)}`);
  }
}

// Waits until the program waits for a key with none left to read.
export async function idle(page, timeoutMs = 20000) {
  const result = await page.evaluate((ms) => Promise.race([window.grafolin.idle().then(() => 'idle'),
    new Promise((resolve) => setTimeout(() => resolve('busy'), ms))]), timeoutMs);
  if (result !== 'idle') {
    throw new Error(`the program did not come to wait for a key; the screen shows:\n${await screenText(page)}`);
  }
}

// From the welcome title screens to the first page of exercise `exercise`.
// Each screen takes its Enter once its animation is over (keys typed before
// are dropped), so Enter is pressed again until the exercise page is there.
export async function welcome(page, exercise = 1) {
  const header = `Ejercicio # ${exercise} `;
  for (let i = 0; i < 10; i++) {
    await press(page, 'Enter');
    try {
      await page.waitForFunction((h) => window.grafolin.screenText().includes(h), { timeout: 1500, polling: 50 }, header);
      break;
    } catch (e) {
      // still on a title screen
    }
  }
  await waitForText(page, header, 1000);
  await idle(page);
  // An answer within 0.75 s of the title screen counts as its second Enter.
  await new Promise((r) => setTimeout(r, 800));
}

// The row of the screen that holds `text`.
export async function rowWith(page, text) {
  return (await screenText(page)).split('\n').find((row) => row.includes(text)) || '';
}

// The events of a headless key script, one string each ("keys b", "key Esc").
export function scriptEvents(text) {
  return text.split('\n').filter((line) => /^\s*(keys|key) /.test(line)).map((line) => line.trim());
}

// An answer this soon after a title screen gave way to the exercise page is
// taken for the title's second key and dropped; the replay waits it out, with
// a margin for the work between the two.
export const kTitleGuardMs = 750 + 100;

// Types a headless key script's events as the headless front end delivers
// them when every event waits long: each at the program's next wait for a
// key, so every animation and tune runs its course; after a graphic screen,
// not before the title's guard is over. Stops before the event at which
// `done(screenText)` holds, or when the program ends; returns how many
// events were typed.
export async function replay(page, events, done = () => false, timeoutMs = 120000) {
  for (let i = 0; i <= events.length; i++) {
    // One call a event: the one before typed, then the wait for this one's turn.
    const state = await page.evaluate(async (typed, guardMs, ms) => {
      const g = window.grafolin;
      if (typed !== null) g.typeScript(typed);
      let poll, limit;
      const settled = await Promise.race([g.idle().then(() => 'idle'),
        new Promise((resolve) => { poll = setInterval(() => g.exitStatus() !== null && resolve('ended'), 100); }),
        new Promise((resolve) => { limit = setTimeout(() => resolve('busy'), ms); })]);
      clearInterval(poll);
      clearTimeout(limit);
      if (g.exitStatus() !== null) return { at: 'ended' };
      if (settled !== 'idle') return { at: 'busy' };
      const left = (g.stats().graphicsEndedMs ?? -Infinity) + guardMs - performance.now();
      if (left > 0) await new Promise((resolve) => setTimeout(resolve, left));
      return { at: 'idle', text: g.screenText() };
    }, i > 0 ? events[i - 1] : null, kTitleGuardMs, timeoutMs);
    if (state.at === 'ended' || i === events.length) return i;
    if (state.at === 'busy') {
      throw new Error(`the program did not come to wait for a key before event ${i} (${events[i]}); the screen shows:\n${await screenText(page)}`);
    }
    if (done(state.text)) return i;
  }
  return events.length;
}
