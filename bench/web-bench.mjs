// The web page's figures in headless Chromium on this machine: the bytes a
// first visit transfers (and gzipped, as a compressing server sends them),
// the time from navigation to the first screen, the CPU of Chromium's
// processes while the tutor waits at a blank (beside other forms of the
// blink, a hidden page and other pages), and the whole course replayed in
// the page (wall time, the tutor's own timed waits, the page's work, CPU)
// against the headless front end, with the tones of both compared.
// Usage: node bench/web-bench.mjs [BUILD_DIR [PART...]]   (default: build,
// and every part: load idle course; needs make web and make web-test-deps)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { idle, launch, openPage, press, replay, scriptEvents, serve } from '../tests/web/harness.mjs';

const build = path.resolve(process.argv[2] || path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'build'));
const parts = new Set(process.argv.length > 3 ? process.argv.slice(3) : ['load', 'idle', 'course']);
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
  if (parts.has('load')) {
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
  }

  if (parts.has('idle')) {
    // CPU at a blank of exercise 1 (the cursor blinks there), over 20 s: the
    // page as it is, then other forms of its blink put in its place, the page
    // hidden behind another tab, and beside them the same browser on an empty
    // page, on a page that only blinks a cursor-sized block as often, and on
    // one whose text field blinks its caret.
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
    // Each replaces the page's timer with another form of the same blink.
    const kOtherForms = {
      'with the blink stopped (the cursor shown)': () => {},
      'with the cursor blinked by visibility, no layer of its own': (c) => {
        c.style.willChange = 'auto';
        let on = true;
        setInterval(() => { on = !on; c.style.visibility = on ? 'visible' : 'hidden'; }, 266.667);
      },
      'with a CSS animation of opacity, steps(1), on a layer of its own': (c) => {
        c.style.animation = 'grafolin-blink-opacity 533.333ms steps(1, end) infinite';
      },
      'with a CSS animation of visibility, steps(1)': (c) => {
        c.style.willChange = 'auto';
        c.style.animation = 'grafolin-blink-visibility 533.333ms steps(1, end) infinite';
      },
    };
    for (const [what, form] of [['as it is', null], ...Object.entries(kOtherForms)]) {
      const page = await openPage(chromium.browser, server.url);
      await welcome(page);
      await new Promise((r) => setTimeout(r, 3000));  // the silent audio device stops
      if (form) {
        await page.evaluate((source) => {
          for (let id = 0; id < 100000; id++) clearInterval(id);
          const style = document.createElement('style');
          style.textContent = '@keyframes grafolin-blink-opacity { 0% { opacity: 1 } 50% { opacity: 0 } } ' +
            '@keyframes grafolin-blink-visibility { 0% { visibility: visible } 50% { visibility: hidden } }';
          document.head.appendChild(style);
          const c = document.getElementById('cursor');
          c.style.opacity = '1';
          (0, eval)(`(${source})`)(c);
        }, form.toString());
      }
      await cpuOver(`while the tutor waits at a blank, ${what}`);
      if (!form) {
        const other = await chromium.browser.newPage();
        await other.goto('about:blank');
        const blinks = await page.evaluate(() => window.grafolin.stats().blinks);
        await cpuOver('with the page at the blank hidden behind an empty tab');
        const hiddenBlinks = (await page.evaluate(() => window.grafolin.stats().blinks)) - blinks;
        console.log(`  blinks of the hidden page: ${hiddenBlinks}`);
        await other.close();
      }
      await page.close();
    }
    const kBlock = 'data:text/html,' + encodeURIComponent('<body style="margin:0;background:#000">' +
      '<div id="c" style="position:absolute;left:344px;top:82px;width:16px;height:28px;background:#fff;will-change:opacity"></div>' +
      '<script>let on=true;const c=document.getElementById("c");' +
      'setInterval(()=>{on=!on;c.style.opacity=on?"1":"0";},266.667);</script>');
    for (const [what, url] of [['on about:blank', 'about:blank'], ['on a page that only blinks a block as often', kBlock],
      ['on a page with a text field\'s blinking caret', 'data:text/html,<input autofocus>']]) {
      const other = await chromium.browser.newPage();
      await other.setViewport({ width: 1280, height: 960 });
      await other.goto(url);
      await new Promise((r) => setTimeout(r, 2000));
      await cpuOver(what);
      await other.close();
    }
  }

  if (parts.has('course')) {
    // The whole course, answered right, in the page and headless: the same key
    // script, each event typed when the tutor waits for a key (so every
    // animation and tune runs its course, as headless), after a graphic screen
    // not before the title's guard is over.
    const keys = execFileSync(path.join(build, 'bin', 'course_replay_script'), [courseDir], { encoding: 'utf8' });
    const events = scriptEvents(keys);
    const course = await openPage(chromium.browser, server.url);
    const cpuBefore = await cpuByProcess(chromium.browser);
    const before = await course.metrics();
    const started = Date.now();
    const typed = await replay(course, events);
    await course.waitForFunction(() => window.grafolin.exitStatus() !== null, { timeout: 60000, polling: 100 });
    const wallS = (Date.now() - started) / 1000;
    const cpuAfter = await cpuByProcess(chromium.browser);
    const status = await course.evaluate(() => window.grafolin.exitStatus());
    const after = await course.metrics();
    const pageStats = await course.evaluate(() => window.grafolin.stats());
    const taskS = after.TaskDuration - before.TaskDuration;
    const scriptS = after.ScriptDuration - before.ScriptDuration;
    const cpuS = Object.keys(cpuAfter).reduce((sum, k) => sum + cpuAfter[k] - (cpuBefore[k] || 0), 0);
    const last = (await course.evaluate(() => window.grafolin.screenText())).split('\n').find((row) => row.trim()) || '';
    const pageTones = await course.evaluate(() => window.grafolin.toneLog());
    console.log(`Whole course in the page: ended with status ${status} ("${last.trim()}") after ${typed} of ${events.length} key ` +
      `events in ${wallS.toFixed(1)} s of wall time`);
    console.log(`  the timed waits the tutor asked for (delays, retraces, timed polls of the keyboard): ` +
      `${(pageStats.askedMs / 1000).toFixed(1)} s, the floor of any run in real time`);
    console.log(`  the page's main thread worked ${taskS.toFixed(2)} s of it (${scriptS.toFixed(2)} s running the ` +
      `tutor and the page's script, the rest drawing); all Chromium's processes ${cpuS.toFixed(2)} s of CPU ` +
      `(${((cpuS / wallS) * 100).toFixed(1)} % of a core)`);
    console.log(`  the rest of the wall time: the tutor waited ${(pageStats.keyWaitMs / 1000).toFixed(1)} s for the ` +
      `replay's keys (their way into the page, and the title's guard), its timed waits ended ` +
      `${((pageStats.waitMs - pageStats.keyWaitMs - pageStats.askedMs) / 1000).toFixed(1)} s late in all ` +
      `(${pageStats.waits} waits for input, ${pageStats.sleeps} sleeps), and it ran ` +
      `${((wallS * 1000 - pageStats.waitMs) / 1000).toFixed(1)} s`);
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
      const headlessTones = fs.readFileSync(path.join(work, 'tones'), 'utf8').split('\n').filter(Boolean).map((line) => {
        const [hz, , lengthMs] = line.split(' ').map(Number);
        return { hz, lengthMs };
      });
      console.log(`Whole course headless (virtual clock): ${headlessS.toFixed(2)} s of wall time`);
      // The same run sounds the same tones; others mean the page's replay went astray.
      const sameHz = pageTones.length === headlessTones.length && pageTones.every((t, i) => t.hz === headlessTones[i].hz);
      const off = sameHz ? pageTones.map((t, i) => ({ i, hz: t.hz, page: t.lengthMs, headless: headlessTones[i].lengthMs }))
        .filter((t) => t.page !== t.headless) : [];
      console.log(`  tones: ${pageTones.length} in the page, ${headlessTones.length} headless` +
        (!sameHz ? ' (NOT the same run: the page\'s figures are not the course\'s)'
          : off.length === 0 ? ' (the same run: every tone of the same pitch and length)'
            : ` (the same pitches in order; ${off.length} of another length, by at most ` +
              `${Math.max(...off.map((t) => Math.abs(t.page - t.headless)))} ms: ` +
              off.slice(0, 5).map((t) => `#${t.i} ${t.hz} Hz ${t.page} ms, headless ${t.headless}`).join('; ') + ')'));
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
} finally {
  await chromium.close();
  await server.close();
}
