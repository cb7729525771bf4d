// What the browser tests and the web benchmark share: a static server of the
// web build on a free loopback port, headless Chromium (Debian's, found on
// PATH or named by GRAFOLIN_CHROMIUM) with a fresh profile, and keys typed as
// real keyboard events.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// The files of `root` as a static server answers them; counts the bytes sent.
function staticHandler(root, stats = { bytes: 0, requests: 0 }) {
  return (req, res) => {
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
  };
}

// Serves `root` on 127.0.0.1 at a port the system picks; counts the bytes sent.
export async function serve(root) {
  const stats = { bytes: 0, requests: 0 };
  const server = http.createServer(staticHandler(root, stats));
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

// Headless Chromium for the tests of one file, launched before them and
// closed after them with the servers they made through `keep`; with `root`,
// a static server of it too (`url`).
export function suiteBrowser(root = null) {
  let chromium = null, main = null;
  const servers = [];
  before(async () => {
    if (root) main = await serve(root);
    chromium = await launch();
    assert.ok(chromium, 'no Chromium on PATH (set GRAFOLIN_CHROMIUM)');
  });
  after(async () => {
    if (chromium) await chromium.close();
    await Promise.all([main, ...servers].filter(Boolean).map((s) => s.close()));
  });
  return {
    get browser() { return chromium.browser; },
    get url() { return main.url; },
    keep: async (made) => {
      const server = await made;
      servers.push(server);
      return server;
    },
  };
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

// A class server as the page's class mode meets it, on a free loopback port:
// the web build under /app/, a start page at /, and the API of the learner's
// session (/api/v1/me, /api/v1/files, /api/v1/events). It keeps the events it
// took (each id once) and the posts it saw. `state.mode` plays its failures:
// 'down' (every request's connection dropped), 'lose' (the events taken, the
// answer lost), '503' (storage failing); `state.failures` counts down the
// posts that fail before it answers again ('up').
export async function serveClass(root, files = {}) {
  const state = {
    session: true, token: 'learner-token', csrf: 'csrf-1', me: { class: '4ºB', learner: 'María José', course: 1 },
    paused: files.paused ?? null, grades: files.grades ?? '', reviews: files.reviews ?? '', mode: 'up', failures: Infinity,
    rejectKinds: new Set(), taken: [], posts: [], requests: [],
  };
  const ids = new Set();
  const json = (res, status, body) => {
    const text = JSON.stringify(body);
    res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), 'Cache-Control': 'no-store' });
    res.end(text);
  };
  const signedIn = (req) => state.session && (req.headers.cookie || '').split(/; */).includes(`grafolin_learner=${state.token}`);
  const failing = () => state.mode !== 'up' && state.failures > 0;
  const statics = staticHandler(root);
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    state.requests.push(`${req.method} ${url.pathname}`);
    if (url.pathname.startsWith('/api/') && state.mode === 'down' && state.failures > 0) {
      state.failures--;
      req.socket.destroy();
      return;
    }
    if (url.pathname === '/') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end('<!DOCTYPE html><title>Grafolin: la clase</title><p>Código de la clase</p>');
      return;
    }
    if (url.pathname.startsWith('/app/')) {
      req.url = url.pathname.slice('/app'.length) + url.search;
      statics(req, res);
      return;
    }
    if (!url.pathname.startsWith('/api/v1/')) {
      res.writeHead(404).end();
      return;
    }
    if (!signedIn(req)) {
      json(res, 401, { error: 'no session' });
      return;
    }
    const what = url.pathname.slice('/api/v1/'.length);
    if (req.method === 'GET' && what === 'me') {
      json(res, 200, { ...state.me, csrf: state.csrf });
    } else if (req.method === 'GET' && what === 'files') {
      json(res, 200, { paused: state.paused, grades: state.grades, reviews: state.reviews });
    } else if (req.method === 'POST' && what === 'events') {
      let body = '';
      for await (const chunk of req) body += chunk;
      if (req.headers['x-csrf-token'] !== state.csrf) {
        json(res, 403, { error: 'bad token' });
        return;
      }
      const events = JSON.parse(body).events;
      state.posts.push(events.map((e) => e.id));
      if (state.mode === '503' && failing()) {
        state.failures--;
        json(res, 503, { error: 'storage' });
        return;
      }
      const committed = [], rejected = [];
      for (const e of events) {
        if (ids.has(e.id)) {
          committed.push(e.id);
        } else if (state.rejectKinds.has(e.kind) || !/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(e.id)) {
          rejected.push(e.id);
        } else {
          ids.add(e.id);
          state.taken.push(e);
          if (e.kind === 'save') state.paused = e.data;
          if (e.kind === 'grade') state.grades += `${e.line}\n`;
          committed.push(e.id);
        }
      }
      if (state.mode === 'lose' && failing()) {
        state.failures--;
        req.socket.destroy();
        return;
      }
      json(res, rejected.length > 0 ? 400 : 200, rejected.length > 0 ? { committed, rejected } : { committed });
    } else {
      json(res, 404, { error: 'no such call' });
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    url: base, app: `${base}app/`, state,
    // The cookie of the session, as the server's login sets it.
    cookie: { name: 'grafolin_learner', value: state.token, url: base, httpOnly: true, sameSite: 'Strict' },
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
