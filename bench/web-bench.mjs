// The web page's figures in headless Chromium on this machine: the bytes a
// first visit transfers (and gzipped, as a compressing server sends them),
// the time from navigation to the first screen, the CPU of Chromium's
// processes while the tutor waits at a blank, and the whole course replayed
// in the page against the headless front end.
// Usage: node bench/web-bench.mjs [BUILD_DIR]   (default: build; needs
// make web and make web-test-deps)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { idle, launch, openPage, press, scriptEvents, serve } from '../tests/web/harness.mjs';

const build = path.resolve(process.argv[2] || path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'build'));
const webDir = path.join(build, 'web');
const courseDir = path.join(build, 'course');
const server = await serve(webDir);
const chromium = await launch();
if (!chromium) throw new Error('no Chromium on PATH (set GRAFOLIN_CHROMIUM)');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mib = (n) => (n / 1048576).toFixed(2) + ' MiB';

async function welcome(page) {
  for (let i = 0; i < 10 && !(await page.evaluate(() => window.grafolin.screenText().includes('Ejercicio # 1'))); i++) {
    await press(page, 'Enter');
    await new Promise((r) => setTimeout(r, 1200));
  }
  await idle(page);
  await new Promise((r) => setTimeout(r, 800));
}

// CPU seconds of each kind of Chromium process.
async function cpuByProcess(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  const out = {};
  for (const p of processInfo) out[p.type] = (out[p.type] || 0) + p.cpuTime;
  return out;
}

try {
  // Transfer size of one visit, and load to first screen, median of 5.
  const loads = [];
  let bytes = 0;
  for (let i = 0; i < 5; i++) {
    const before = server.stats.bytes;
    const page = await openPage(chromium.browser, server.url);
    loads.push(await page.evaluate(() => window.grafolin.stats().firstScreenMs));
    bytes = server.stats.bytes - before;
    await page.close();
  }
  let gzipped = 0;
  for (const f of ['index.html', 'tutor.js', 'tutor.wasm', 'tutor.data']) {
    gzipped += zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
  }
  console.log(`Transfer of one visit: ${mib(bytes)} (${bytes} bytes), gzipped ${mib(gzipped)}`);
  console.log(`Navigation to first screen: median ${median(loads).toFixed(0)} ms of 5 (${loads.map((x) => x.toFixed(0)).join(', ')})`);

  // CPU at a blank of exercise 1 (the cursor blinks there), over 20 s,
  // beside the same browser on an empty page and on a page whose text field
  // blinks its caret.
  const seconds = 20;
  async function cpuOver(what) {
    const a = await cpuByProcess(chromium.browser);
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const b = await cpuByProcess(chromium.browser);
    const parts = Object.keys(b).filter((k) => b[k] - (a[k] || 0) > 0)
      .map((k) => `${k} ${(((b[k] - (a[k] || 0)) / seconds) * 100).toFixed(2)}%`);
    const total = Object.keys(b).reduce((sum, k) => sum + b[k] - (a[k] || 0), 0);
    console.log(`CPU ${what}, ${seconds} s: ${((total / seconds) * 100).toFixed(2)}% of a core (${parts.join(', ')})`);
  }
  const page = await openPage(chromium.browser, server.url);
  await welcome(page);
  await new Promise((r) => setTimeout(r, 3000));  // the silent audio device stops
  await cpuOver('while the tutor waits at a blank');
  await page.evaluate(() => { for (let id = 0; id < 100000; id++) clearInterval(id); });
  await cpuOver('at the same blank with the cursor\'s blink stopped');
  await page.close();
  for (const [what, url] of [['on about:blank', 'about:blank'], ['on a page with a text field\'s blinking caret', 'data:text/html,<input autofocus>']]) {
    const other = await chromium.browser.newPage();
    await other.goto(url);
    await new Promise((r) => setTimeout(r, 2000));
    await cpuOver(what);
    await other.close();
  }

  // The whole course, answered right, in the page and headless: the same key
  // script, each event given when the tutor waits for a key.
  const keys = execFileSync(path.join(build, 'bin', 'course_replay_script'), [courseDir], { encoding: 'utf8' });
  const events = scriptEvents(keys).length;
  const course = await openPage(chromium.browser, server.url);
  const before = await course.metrics();
  const started = Date.now();
  // Its waits (long ones, for the virtual clock) become 0.8 s: an answer
  // must come 0.75 s after a title screen, which the page's clock takes.
  await course.evaluate((k) => window.grafolin.typeScript(k), keys.replace(/^wait \d+$/gm, 'wait 800'));
  await course.waitForFunction(() => window.grafolin.exitStatus() !== null, { timeout: 1800000, polling: 500 });
  const wallS = (Date.now() - started) / 1000;
  const status = await course.evaluate(() => window.grafolin.exitStatus());
  const after = await course.metrics();
  const taskS = after.TaskDuration - before.TaskDuration;
  const scriptS = after.ScriptDuration - before.ScriptDuration;
  const last = (await course.evaluate(() => window.grafolin.screenText())).split('\n').find((row) => row.trim()) || '';
  const pageTones = await course.evaluate(() => window.grafolin.toneLog().length);
  console.log(`Whole course in the page: ended with status ${status} ("${last.trim()}") after ${events} key events ` +
    `in ${wallS.toFixed(1)} s of wall time (the designed delays, tunes and animations at 70 Hz run in real time)`);
  console.log(`  the page's main thread worked ${taskS.toFixed(2)} s of it (${scriptS.toFixed(2)} s running the ` +
    `tutor and the page's script, the rest drawing)`);
  await course.close();

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'grafolin-web-bench-'));
  try {
    fs.cpSync(courseDir, path.join(work, 'course'), { recursive: true });
    fs.rmSync(path.join(work, 'course', 'Paused.Dat'), { force: true });
    fs.writeFileSync(path.join(work, 'keys'), keys);
    const t0 = process.hrtime.bigint();
    execFileSync(path.join(build, 'bin', 'tutor'), ['--display=headless', `--script=${path.join(work, 'keys')}`,
      `--tones=${path.join(work, 'tones')}`], { cwd: path.join(work, 'course'), stdio: 'ignore' });
    const headlessS = Number(process.hrtime.bigint() - t0) / 1e9;
    const headlessTones = fs.readFileSync(path.join(work, 'tones'), 'utf8').split('\n').filter(Boolean).length;
    console.log(`Whole course headless (virtual clock): ${headlessS.toFixed(2)} s of wall time`);
    // The same run sounds the same tones; fewer mean the page's replay went astray.
    console.log(`  tones: ${pageTones} in the page, ${headlessTones} headless` +
      (pageTones === headlessTones ? ' (the same run)' : ' (NOT the same run: the page\'s figures are not the course\'s)'));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
} finally {
  await chromium.close();
  await server.close();
}
