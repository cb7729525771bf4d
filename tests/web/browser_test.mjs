// The web build in headless Chromium, driven by real keyboard events: the
// welcome, answers in exercise 1 (typed letters and ñ as text), the canvas,
// F1 help, F2, a reload, F3, tones against the headless front end, Esc and
// " Sí " to the goodbye and the link to start again; the text of graphic
// screens read out; named learners, the record and the report from the
// page's address.
// Needs GRAFOLIN_WEB_DIR (build/web) and GRAFOLIN_NATIVE_BIN (build/bin).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { idle, openPage, press, replay, rowWith, screenText, scriptEvents, suiteBrowser, waitForText, welcome } from './harness.mjs';

const webDir = path.resolve(process.env.GRAFOLIN_WEB_DIR || 'build/web');
const nativeBin = path.resolve(process.env.GRAFOLIN_NATIVE_BIN || 'build/bin');
const courseDir = path.join(nativeBin, '..', 'course');
const course2Dir = path.join(nativeBin, '..', 'course2');

const suite = suiteBrowser(webDir);

// Pixel colours of the canvas, as 'rrggbb' -> count.
async function canvasColours(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const counts = {};
    for (let i = 0; i < data.length; i += 4) {
      const key = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, '0');
      counts[key] = (counts[key] || 0) + 1;
    }
    return { width: c.width, height: c.height, cssWidth: c.getBoundingClientRect().width, counts };
  });
}

// A page whose live region's announcements are logged from the start.
async function openLogged(url) {
  const page = await suite.browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: 1280, height: 960 });
  await page.evaluateOnNewDocument(() => {
    window.spoken = [];
    document.addEventListener('DOMContentLoaded', () => {
      const live = document.getElementById('live');
      new MutationObserver(() => window.spoken.push(live.textContent)).observe(live, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(url);
  await page.evaluate(() => window.grafolin.ready);
  return page;
}

async function waitForSpoken(page, text, timeoutMs = 20000) {
  try {
    await page.waitForFunction((t) => window.spoken.some((s) => s.includes(t)), { timeout: timeoutMs, polling: 50 }, text);
  } catch (e) {
    throw new Error(`"${text}" was never read out; the live region said:\n${(await page.evaluate(() => window.spoken)).join('\n--\n')}`);
  }
}

// The program's end on a page that never draws (a refused option, the report).
async function exitOf(page) {
  await page.waitForFunction(() => window.grafolin.exitStatus() !== null, { timeout: 20000 });
  return page.evaluate(() => window.grafolin.exitStatus());
}

describe('the tutor in a browser', () => {
  // After F2's confirmation: Enter, the save stored, the page reloaded, and F3
  // at the first blank, up to the restored exercise's title screen.
  async function reloadAndRestore(page) {
    await press(page, 'Enter');
    await idle(page);
    await page.evaluate(() => window.grafolin.stored());
    await page.reload();
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    await press(page, 'F3');
    await page.waitForFunction(() => document.getElementById('mirror').dataset.graphics === '1', { timeout: 20000 });
  }

  test('welcome, answers, help, save, reload, restore and goodbye', async () => {
    const page = await openPage(suite.browser, suite.url);
    // The title screen is a graphic screen: the canvas holds the adapter's 640x480.
    assert.equal((await canvasColours(page)).height, 480);
    assert.equal(await page.$eval('#touchkeys', (el) => el.hidden), true, 'touch buttons without a touch screen');
    await welcome(page);

    // The exercise page on the canvas: 80x25 cells of 8x16, at a whole scale,
    // in the palette's blue paper, white letters and grey pattern.
    const shown = await canvasColours(page);
    assert.deepEqual([shown.width, shown.height], [640, 400]);
    assert.equal(shown.cssWidth % 640, 0, `the canvas is ${shown.cssWidth} px wide, not a whole scale`);
    // A screenshot of the canvas as the page shows it: the whole scale, and
    // the palette's blue paper, white letters and grey pattern.
    const shot = await (await page.$('#screen')).screenshot();
    const shotSize = [shot.readUInt32BE(16), shot.readUInt32BE(20)];
    const keep = () => {
      const file = path.join(os.tmpdir(), `grafolin-web-exercise-${process.pid}.png`);
      fs.writeFileSync(file, shot);
      return ` (screenshot kept in ${file})`;
    };
    if (shotSize[0] !== shown.cssWidth || shotSize[1] !== (shown.cssWidth * 400) / 640) {
      assert.fail(`the screenshot is ${shotSize.join('x')}, not the canvas${keep()}`);
    }
    for (const colour of ['0000aa', 'ffffff', 'aaaaaa']) {
      const n = shown.counts[colour] || 0;
      assert.ok(n > 2000, `too few pixels of #${colour}: ${n}${n > 2000 ? '' : keep()}`);
    }

    // The cursor blinks at the first blank (column 44, row 6) as a block of
    // lines 1 to 8 in the cell's white, an element of its own over the canvas.
    const cursorAt = () => page.$eval('#cursor', (el) => {
      const pixels = (v, size) => Math.round((parseFloat(v) / 100) * size);
      return [pixels(el.style.left, 640), pixels(el.style.top, 400), pixels(el.style.height, 400), el.style.background];
    });
    assert.deepEqual(await cursorAt(), [43 * 8, 5 * 16 + 2, 14, 'rgb(255, 255, 255)']);

    // "vi_ía": v is right; "lleva_an": a refused ñ stays visible in the blank
    // until the next key, then b is right.
    assert.match(await rowWith(page, 'abuelo Ramón'), /vi_ía/);
    await press(page, 'v');
    await idle(page);
    assert.match(await rowWith(page, 'abuelo Ramón'), /vivía/);
    await press(page, 'ñ');
    await idle(page);
    assert.match(await rowWith(page, 'mis padres'), /llevaña/);
    await press(page, 'b');
    await idle(page);
    assert.match(await rowWith(page, 'mis padres'), /llevaban/);
    // The left arrow goes back to the blank before (column 45 of row 7).
    await press(page, 'ArrowLeft');
    await idle(page);
    assert.deepEqual((await cursorAt()).slice(0, 2), [44 * 8, 6 * 16 + 2]);

    // F1 opens the exercise's help over the page; Esc closes it.
    const before = await screenText(page);
    await press(page, 'F1');
    await idle(page);
    assert.notEqual(await screenText(page), before, 'F1 showed no help');
    await press(page, 'Escape');
    await idle(page);
    assert.equal(await screenText(page), before, 'the help did not give the page back');

    // F3 before any save finds nothing.
    await press(page, 'F3');
    await waitForText(page, 'NO se encontró');
    await press(page, 'Enter');
    await idle(page);

    // F2 saves; after a reload F3 finds the saved exercise.
    await press(page, 'F2');
    await waitForText(page, 'Ejercicio exitosamente grabado');
    await idle(page);
    // A screen reader is told what the dialog brought, and only that.
    const spoken = await page.$eval('#live', (el) => el.textContent);
    assert.match(spoken, /Ejercicio exitosamente grabado. Utilice F3 para restaurarlo/);
    assert.doesNotMatch(spoken, /abuelo Ramón/);
    // F3 starts exercise 1 again from its title screen: its blanks are empty.
    await reloadAndRestore(page);
    await welcome(page);
    assert.match(await rowWith(page, 'abuelo Ramón'), /vi_ía/);

    // Esc, then " Sí " (the chooser's first answer), ends with the goodbye.
    await press(page, 'Escape');
    await waitForText(page, '¿ Desea abandonar el ejercicio ?');
    await press(page, 'Enter');
    await page.waitForFunction(() => window.grafolin.exitStatus() !== null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.grafolin.exitStatus()), 0);
    assert.equal(await page.$eval('#again', (a) => a.hidden), false, 'no link to start again');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the saved exercise number survives a reload: exercise 2 comes back', async () => {
    const keys = execFileSync(path.join(nativeBin, 'course_replay_script'), [courseDir], { encoding: 'utf8' });
    const events = scriptEvents(keys);
    const page = await openPage(suite.browser, suite.url);
    await welcome(page);
    // Exercise 1 answered right, up to the first page of exercise 2 (the
    // first event is the welcome's Enter).
    await replay(page, events.slice(1), (text) => text.includes('Ejercicio # 2'));
    await idle(page);
    assert.ok(await rowWith(page, 'Ejercicio # 2'), 'exercise 2 was never reached');
    await press(page, 'F2');
    await waitForText(page, 'Ejercicio exitosamente grabado');
    await reloadAndRestore(page);
    await replay(page, ['key Enter', 'key Enter', 'key Enter'], (text) => text.includes('Ejercicio # 2'));
    await waitForText(page, 'Ejercicio # 2');
    await page.close();
  });

  test('the cursor blinks while the page is in sight, rests after 10 s without a key, and nothing runs while it is hidden', async () => {
    const page = await openPage(suite.browser, suite.url);
    await welcome(page);
    const blinks = () => page.evaluate(() => window.grafolin.stats().blinks);
    const opacity = () => page.$eval('#cursor', (el) => el.style.opacity);
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    const first = await blinks();
    await pause(1500);
    assert.ok((await blinks()) - first >= 2, 'the cursor did not blink at the blank');

    // Another tab in front hides the page: its blink timer stops.
    const other = await suite.browser.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    for (let i = 0; i < 50 && !(await page.evaluate(() => document.hidden)); i++) await pause(100);
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    const hidden = await blinks();
    await pause(2500);
    assert.equal((await blinks()) - hidden, 0, 'the hidden page went on blinking');

    // Back in front, the cursor is shown at once and blinks again.
    await page.bringToFront();
    await page.waitForFunction(() => !document.hidden, { timeout: 5000, polling: 50 });
    assert.equal(await opacity(), '1');
    const back = await blinks();
    await pause(1500);
    assert.ok((await blinks()) - back >= 2, 'the cursor did not blink again');
    await other.close();

    // Ten seconds without a key: the cursor rests, shown, and no timer runs;
    // the next key sets it blinking again.
    await pause(10600);
    const resting = await blinks();
    await pause(1500);
    assert.equal((await blinks()) - resting, 0, 'the cursor went on blinking after 10 s without a key');
    assert.equal(await opacity(), '1', 'the resting cursor is not shown');
    await page.keyboard.press('ArrowRight');  // no meaning at a blank
    const woken = await blinks();
    await pause(1500);
    assert.ok((await blinks()) - woken >= 2, 'a key did not set the cursor blinking again');
    await page.close();
  });

  test('the adapter named in the address: CGA, 640x200 in two colours', async () => {
    const page = await openPage(suite.browser, suite.url + '?adapter=cga');
    const title = await canvasColours(page);
    assert.deepEqual([title.width, title.height], [640, 200]);
    assert.deepEqual(Object.keys(title.counts).sort(), ['000000', 'ffffff']);
    await page.close();
  });

  test('on a touch screen: buttons for the keys, letters from the on-screen keyboard', async () => {
    const page = await openPage(suite.browser, suite.url, { width: 1024, height: 768, hasTouch: true, isMobile: true });
    assert.equal(await page.$eval('#touchkeys', (el) => el.hidden), false, 'no buttons on a touch screen');
    for (let i = 0; i < 10 && !(await rowWith(page, 'Ejercicio # 1')); i++) {
      await page.tap('button[data-key="Enter"]');
      await new Promise((r) => setTimeout(r, 1200));
    }
    await waitForText(page, 'Ejercicio # 1');
    await idle(page);
    // The on-screen keyboard types text into the field, with no key events.
    await page.focus('#typing');
    await page.keyboard.sendCharacter('v');
    await idle(page);
    assert.match(await rowWith(page, 'abuelo Ramón'), /vivía/);
    assert.equal(await page.$eval('#typing', (el) => el.value), '');
    await page.tap('button[data-key="Escape"]');
    await waitForText(page, '¿ Desea abandonar el ejercicio ?');
    await page.tap('button[data-key="ArrowRight"]');
    await page.tap('button[data-key="Enter"]');
    await idle(page);
    // " No ": the exercise goes on.
    assert.doesNotMatch(await screenText(page), /Desea abandonar/);
    assert.match(await rowWith(page, 'abuelo Ramón'), /vivía/);
    await page.close();
  });

  test('tones sound in the order and lengths of the headless front end', async () => {
    // A wrong answer and a right one in exercise 1, in both front ends.
    const typed = ['Enter', 'b', 'v'];
    const page = await openPage(suite.browser, suite.url);
    await welcome(page);
    for (const key of typed.slice(1)) {
      await press(page, key);
      await idle(page);
    }
    const web = await page.evaluate(() => window.grafolin.toneLog());
    await page.close();

    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'grafolin-web-tones-'));
    try {
      fs.cpSync(courseDir, path.join(work, 'course'), { recursive: true });
      fs.rmSync(path.join(work, 'course', 'Paused.Dat'), { force: true });
      // The long waits let each title screen run until its key is due.
      fs.writeFileSync(path.join(work, 'keys'), 'wait 100000000\nkey Enter\nwait 100000000\nkeys b\nwait 100000000\nkeys v\n');
      try {
        execFileSync(path.join(nativeBin, 'tutor'), ['--display=headless', `--script=${path.join(work, 'keys')}`,
          `--tones=${path.join(work, 'tones')}`], { cwd: path.join(work, 'course'), stdio: 'ignore' });
      } catch (e) {
        assert.equal(e.status, 250, 'the headless run did not end at the end of its script');
      }
      const headless = fs.readFileSync(path.join(work, 'tones'), 'utf8').split('\n').filter(Boolean).map((line) => {
        const [hz, , lengthMs] = line.split(' ').map(Number);
        return { hz, lengthMs };
      });
      assert.ok(headless.length > 0, 'the headless run sounded nothing');
      assert.deepEqual(web.map(({ hz, lengthMs }) => ({ hz, lengthMs })), headless);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });
  test('graphic screens are read out once they settle: the welcome, a title and its circle letters', async () => {
    const page = await openLogged(suite.url);
    await waitForSpoken(page, 'Bienvenidos a');
    // The circles' letters in the order of the word, then the lines of the
    // message from the top.
    const welcomeText = 'B I E N V E N I D O\nBienvenidos a\nGrafolin\n(Letra correcta)\nPresione <Enter> 2 veces';
    assert.equal((await page.evaluate(() => window.spoken))[0], welcomeText);
    assert.equal(await page.evaluate(() => window.grafolin.graphics()), true);
    assert.match(await screenText(page), /^B I E N V E N I D O\nBienvenidos a\n/);
    // While the circles revolve and scatter, nothing more is read out.
    await new Promise((r) => setTimeout(r, 2000));
    assert.deepEqual(await page.evaluate(() => window.spoken), [welcomeText]);

    await welcome(page);
    const spoken = await page.evaluate(() => window.spoken);
    const instructions = spoken.findIndex((s) => s.startsWith('Enseguida usted deberá\ncontestar los ejercicios siguientes'));
    const title = spoken.findIndex((s) => s === 'B V\nConteste el siguiente ejercicio\nusando: BV\nsegún convenga\n' +
      'Presione 2 veces <Enter> cuando esté listo.');
    assert.ok(instructions > 0 && title > instructions, `the instructions and the title were not read out in turn:\n${spoken.join('\n--\n')}`);
    // After the title the text screen's rows are read again, header first.
    await waitForSpoken(page, 'Ejercicio # 1 correspondiente al uso de:  B V');
    const after = (await page.evaluate(() => window.spoken)).slice(title + 1);
    assert.ok(after.length > 0 && after.every((s) => !s.includes('Conteste')), after.join('\n--\n'));
    assert.equal(await page.evaluate(() => window.grafolin.graphics()), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('options from the address are refused with the tutor\'s own message', async () => {
    const cases = [
      // The page speaks the Spanish of the messages' catalogue.
      ['?learner=../x', "tutor: opción «--learner»: el nombre de un alumno se compone de letras, cifras, espacios, «-» y «_», no '../x' (U+002E)"],
      ['?learner=%20Ana', "tutor: opción «--learner»: el nombre de un alumno no puede empezar ni terminar con un espacio"],
      ['?exercise=13', "tutor: la opción «--exercise» admite un número del 1 al 12, no «13»"],
      ['?report&exercise=2', "tutor: la opción «--report» imprime y sale: no admite «--exercise» ni «--show-answers»"],
      ['?report&format=xml', "tutor: la opción «--format» admite text|csv, no «xml»"],
      ['?show-answers=1&utm_source=mail', "tutor: la opción «--show-answers» no lleva valor"],
      ['?course=9', 'Esta página no tiene el curso 9.'],
      ['?course=x&learner=Ana', 'Esta página no tiene el curso x.'],
    ];
    for (const [query, message] of cases) {
      const page = await openLogged(suite.url + query);
      assert.equal(await exitOf(page), 64, query);
      assert.equal(await page.$eval('#status', (el) => el.hidden ? '' : el.textContent), message, query);
      // The link starts the page again without the refused options.
      assert.equal(await page.$eval('#again', (a) => [a.hidden, new URL(a.href).search].join()), 'false,', query);
      // Nothing was kept for a refused name.
      const names = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
      assert.ok(!names.some((n) => n.includes('..') || n.includes('Ana')), `${query}: ${names}`);
      await page.close();
    }
  });

  test('?course=1 is the first course, with the files of the page without it', async () => {
    const page = await openPage(suite.browser, `${suite.url}?course=1&learner=Uno`);
    await welcome(page);
    await press(page, 'F2');
    await waitForText(page, 'Ejercicio exitosamente grabado');
    await press(page, 'Enter');
    await idle(page);
    await page.goto(`${suite.url}?learner=Uno`);
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    await press(page, 'F3');
    await page.waitForFunction(() => window.grafolin.graphics(), { timeout: 20000 });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('?course=2 runs the second course, whose record and saved exercise a named learner keeps apart from the first\'s', async () => {
    const events = scriptEvents(execFileSync(path.join(nativeBin, 'course_replay_script'), [course2Dir], { encoding: 'utf8' })).slice(1);
    const url = `${suite.url}?course=2&learner=Dos`;
    const page = await openPage(suite.browser, url);
    await welcome(page);
    // Its first exercise, h or nothing: h typed, and Space for none closes the blank up.
    assert.match(await rowWith(page, 'Ejercicio # 1 '), /correspondiente al uso de: {2}H\s*$/);
    assert.match(await rowWith(page, 'Este verano'), /mi _ermano y yo _emos/);
    await replay(page, events.slice(0, 3));
    await idle(page);
    assert.match(await rowWith(page, 'Este verano'), /mi hermano y yo hemos/);
    assert.match(await rowWith(page, 'abuelo Julián'), /Julián\. Era la primera vez que _íbamos/);
    // Answered right up to exercise 2, saved there.
    await replay(page, events.slice(3), (text) => text.includes('Ejercicio # 2 '));
    await waitForText(page, 'Ejercicio # 2 ');
    await press(page, 'F2');
    await waitForText(page, 'Ejercicio exitosamente grabado');
    await press(page, 'Enter');
    await idle(page);
    await page.evaluate(() => window.grafolin.stored());

    // All of it in the learner's course2 store, the reviews as the second
    // course's; the first course's store was never made.
    const kept = await page.evaluate(async () => {
      const names = (await indexedDB.databases()).map((d) => d.name).filter((n) => n.startsWith('/learners/Dos'));
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open('/learners/Dos/course2');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const tx = db.transaction(['files', 'events']);
      const files = tx.objectStore('files').getAllKeys(), lines = tx.objectStore('events').getAll();
      await new Promise((resolve) => { tx.oncomplete = resolve; });
      db.close();
      return { names, files: files.result, lines: lines.result.map((e) => [e.file, e.line]) };
    });
    assert.deepEqual(kept.names, ['/learners/Dos/course2']);
    assert.deepEqual(kept.files, ['Paused.Dat']);
    const grades = kept.lines.filter(([file]) => file === 'Grades.csv').map(([, line]) => line);
    const reviews = kept.lines.filter(([file]) => file === 'Reviews.csv').map(([, line]) => line);
    assert.equal(grades.length, 1, grades.join('\n'));
    assert.match(grades[0], /^[-\dT:]+,1,100,0,\d+,\d+,$/);
    assert.ok(reviews.length > 0 && reviews.every((line) => /^[-\dT:]+,2,\w+,3$/.test(line)), reviews.join('\n'));

    // The first course of the same learner has no saved exercise; the
    // report says the grade is the second course's.
    await page.goto(`${suite.url}?learner=Dos`);
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    await press(page, 'F3');
    await waitForText(page, 'NO se encontró');
    await page.goto(`${suite.url}?report&format=csv`);
    await page.waitForFunction(() => window.grafolin.exitStatus() !== null, { timeout: 20000 });
    const csv = await page.$eval('#report-text', (el) => el.textContent);
    assert.match(csv, /^Dos,2,1,1,100,100,\d+,$/m);
    assert.doesNotMatch(csv, /^Dos,1,1,/m);

    // Back in the second course, F3 brings its exercise 2 back.
    await page.goto(url);
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    await press(page, 'F3');
    await page.waitForFunction(() => window.grafolin.graphics(), { timeout: 20000 });
    await welcome(page, 2);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('named learners keep their own saved exercise across a reload', async () => {
    const page = await openLogged(suite.url);
    // Ana saves exercise 2, Ben exercise 3 (started there by the address).
    for (const [learner, exercise] of [['Ana', 2], ['Ben', 3]]) {
      await page.goto(`${suite.url}?learner=${learner}&exercise=${exercise}`);
      await page.evaluate(() => window.grafolin.ready);
      await welcome(page, exercise);
      await press(page, 'F2');
      await waitForText(page, 'Ejercicio exitosamente grabado');
      await press(page, 'Enter');
      await idle(page);
      await page.evaluate(() => window.grafolin.stored());
    }
    // Each finds their own after a reload; a new learner finds none.
    for (const [learner, exercise] of [['Ana', 2], ['Ben', 3], ['Cruz', 0]]) {
      await page.goto(`${suite.url}?learner=${learner}`);
      await page.evaluate(() => window.grafolin.ready);
      await welcome(page);
      await press(page, 'F3');
      if (exercise === 0) {
        await waitForText(page, 'NO se encontró');
        continue;
      }
      // The saved exercise starts again from its title screen.
      await page.waitForFunction(() => window.grafolin.graphics(), { timeout: 20000 });
      await welcome(page, exercise);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a grade is in the report and its CSV download after the tab was closed at once', async () => {
    const keys = execFileSync(path.join(nativeBin, 'course_replay_script'), [courseDir], { encoding: 'utf8' });
    const events = scriptEvents(keys).slice(1);
    const learner = 'María José';
    let page = await openLogged(`${suite.url}?learner=${encodeURIComponent(learner)}`);
    await welcome(page);
    // Exercise 1 answered right, up to the grade: the tab is closed while
    // the grade's bar fills, before the tutor waits for a key again.
    const grading = () => window.grafolin.screenText().includes('Evaluando');
    for (const event of events) {
      if (await page.evaluate(grading)) break;
      await page.evaluate((e) => window.grafolin.typeScript(e), `wait 0\n${event}`);
      await page.evaluate(() => new Promise((resolve) => {
        const done = () => {
          clearInterval(timer);
          resolve();
        };
        const timer = setInterval(() => { if (window.grafolin.screenText().includes('Evaluando')) done(); }, 5);
        window.grafolin.idle().then(done);
      }));
    }
    assert.ok(await page.evaluate(grading), 'the grade was never shown');
    await page.close();

    page = await openLogged(`${suite.url}?report`);
    assert.equal(await exitOf(page), 0);
    await page.waitForFunction(() => !document.getElementById('download').hidden, { timeout: 30000 });
    const shown = await page.$eval('#report-text', (el) => el.textContent);
    assert.match(shown, /^María José: 1 ejercicio, 1 intento, /m);
    assert.match(shown, /^ {10}1 {9}1 {5}100 {4}100 /m);
    // The download, as a browser saves it.
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'grafolin-web-csv-'));
    try {
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await page.click('#download');
      const file = path.join(downloads, 'grafolin-calificaciones.csv');
      for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
      const csv = fs.readFileSync(file, 'utf8').split('\n');
      assert.equal(csv[0], 'learner,course,exercise,attempts,last_grade,best_grade,seconds,missed_rules');
      assert.ok(csv.some((line) => /^María José,1,1,1,100,100,\d+,$/.test(line)), csv.join('\n'));
    } finally {
      fs.rmSync(downloads, { recursive: true, force: true });
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
