// The page's class mode on the real grafolin-server, in headless Chromium
// with a browser context a tablet and one for the teacher: two learners of a
// class answer exercise 1, one goes on at another tablet after F2, and the
// teacher's table shows both with their grades beside the learner who has
// not started; the server stopped in the middle of an exercise, its grade
// arrives once the server is back, once; a SIGKILL right after a grade was
// answered loses nothing; a rule due, from the review lines the server
// keeps, is offered at the tablet. On SQLite, and on a PostgreSQL the test
// starts itself with two server processes on it (the tablets on one, the
// other tablet and the teacher on the other). A class of the second course:
// its learner's page runs that course, its grade and reviews reach the
// server as that course's and its teacher's table shows them.
// Needs GRAFOLIN_WEB_DIR (build/web) and GRAFOLIN_NATIVE_BIN (build/bin).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { idle, press, replay, rowWith, scriptEvents, suiteBrowser, waitForText, welcome } from './harness.mjs';

const webDir = path.resolve(process.env.GRAFOLIN_WEB_DIR || 'build/web');
const nativeBin = path.resolve(process.env.GRAFOLIN_NATIVE_BIN || 'build/bin');
const serverProgram = path.join(nativeBin, 'grafolin-server');
const courseDir = path.join(nativeBin, '..', 'course');
const course2Dir = path.join(nativeBin, '..', 'course2');
const kPassword = 'caballo-correcto';
const asRoot = process.getuid && process.getuid() === 0;

// A private PostgreSQL: initdb into a temporary folder, a Unix socket only,
// as the postgres user when the tests run as root.
function startPostgres() {
  const versions = fs.readdirSync('/usr/lib/postgresql').sort((a, b) => Number(a) - Number(b));
  assert.ok(versions.length, 'PostgreSQL is not installed (scripts/install-deps.sh installs it)');
  const bin = `/usr/lib/postgresql/${versions.at(-1)}/bin`;
  // As root the folder is handed to postgres, who must reach it: under /tmp
  // itself, whatever TMPDIR is (a TMPDIR inside a private folder would shut
  // postgres out).
  const dir = fs.mkdtempSync(path.join(asRoot ? '/tmp' : os.tmpdir(), 'grafolin-pg-e2e-'));
  const run = (program, args) => (asRoot
    ? execFileSync('runuser', ['-u', 'postgres', '--', `${bin}/${program}`, ...args], { stdio: 'pipe' })
    : execFileSync(`${bin}/${program}`, args, { stdio: 'pipe' }));
  if (asRoot) execFileSync('chown', ['postgres', dir]);
  run('initdb', ['-D', `${dir}/data`, '-A', 'trust', '-U', 'postgres', '-E', 'UTF8', '--locale=C.UTF-8', '--no-sync']);
  run('pg_ctl', ['-D', `${dir}/data`, '-w', '-l', `${dir}/log`, '-o', `-k ${dir} -c listen_addresses='' -c fsync=off`, 'start']);
  return {
    url: `host=${dir} user=postgres dbname=postgres`,
    stop: () => {
      run('pg_ctl', ['-D', `${dir}/data`, '-m', 'immediate', '-w', 'stop']);
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// One grafolin-server process on 127.0.0.1 (a free port at first, the same
// port when started again, so that the page's origin stays).
async function startServer(common, port = 0) {
  const proc = spawn(serverProgram, [...common, `--listen=127.0.0.1:${port}`, `--web=${webDir}`,
    `--courses=${path.dirname(courseDir)}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  proc.stderr.on('data', (d) => { log += d; });
  const bound = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`the server did not start:\n${log}`)), 20000);
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    proc.on('exit', (code) => reject(new Error(`the server ended (${code}):\n${log}`)));
  });
  const ended = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    port: bound, base: `http://127.0.0.1:${bound}/`, log: () => log,
    stop: () => { proc.kill('SIGTERM'); return ended; },
    kill: () => { proc.kill('SIGKILL'); return ended; },
  };
}

const outbox = (page) => page.evaluate(() => window.grafolin.outbox());
const gradesInOutbox = async (page) => (await outbox(page)).filter((e) => e.kind === 'grade').length;

async function until(what, check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) assert.fail(`${what} never happened`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

// A child at a tablet: the class code typed on the start page (or the
// roster's link), then their name picked; the tutor in class mode, ready.
async function joinAs(context, server, code, name, { typeCode = false } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: 1280, height: 960 });
  if (typeCode) {
    await page.goto(server.base);
    await page.type('#code', code.toLowerCase());
    await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  } else {
    await page.goto(`${server.base}join?code=${code}`);
  }
  await Promise.all([page.waitForNavigation(), page.evaluate((n) => {
    [...document.querySelectorAll('button.learner')].find((b) => b.textContent === n).click();
  }, name)]);
  assert.equal(new URL(page.url()).pathname, '/app/');
  await page.waitForFunction(() => Boolean(window.grafolin && window.grafolin.ready), { timeout: 20000 });
  await page.evaluate(() => window.grafolin.ready);
  return page;
}

async function save(page) {
  await press(page, 'F2');
  await waitForText(page, 'Ejercicio exitosamente grabado');
  await press(page, 'Enter');
  await idle(page);
}

// The class's figures as the command line exports them.
function exportedClass(common, name) {
  return JSON.parse(execFileSync(serverProgram, [...common, 'export', name, '--format=json'], { encoding: 'utf8' }));
}

function exported(common) {
  return Object.fromEntries(exportedClass(common, '4ºB').learners.map((l) => [l.learner, l]));
}

// The teacher signed in at a desk, on the page of their (first) class: the
// line of its join code and course, and the rows of its table by learner.
async function teacherTable(desk, server) {
  const teacher = await desk.newPage();
  await teacher.goto(`${server.base}teacher/login`);
  await teacher.type('#name', 'Ana Pérez');
  await teacher.type('#password', kPassword);
  await Promise.all([teacher.waitForNavigation(), teacher.click('button[type=submit]')]);
  await Promise.all([teacher.waitForNavigation(), teacher.click('a[href^="/teacher/class/"]')]);
  const rows = await teacher.$$eval('tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  const about = await teacher.$eval('.code', (el) => el.parentElement.textContent);
  await teacher.close();
  return { about, byName: Object.fromEntries(rows.map((r) => [r[0], r])) };
}

function classScenario(kind) {
  describe(`a class on ${kind}`, () => {
    const suite = suiteBrowser();
    let postgres = null, common = [], code = '', servers = [];
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'grafolin-e2e-'));
    before(async () => {
      if (kind === 'PostgreSQL') postgres = startPostgres();
      common = [`--data=${data}`, ...(postgres ? [`--database=${postgres.url}`] : [])];
      const admin = (args, input) => execFileSync(serverProgram, [...common, ...args], { encoding: 'utf8', input });
      admin(['teacher', 'add', 'Ana Pérez'], `${kPassword}\n`);
      code = admin(['class', 'add', '4ºB', '--teacher=Ana Pérez']).trim();
      for (const name of ['María José', 'Luis', 'Nadie']) admin(['learner', 'add', '4ºB', name]);
      servers.push(await startServer(common));
      // Two processes share one PostgreSQL; SQLite has one.
      servers.push(postgres ? await startServer(common) : servers[0]);
    });
    after(async () => {
      for (const s of new Set(servers)) await s.stop();
      if (postgres) postgres.stop();
      fs.rmSync(data, { recursive: true, force: true });
    });

    test('two learners, another tablet, the teacher\'s table, a server away and a SIGKILL', async () => {
      const events = scriptEvents(execFileSync(path.join(nativeBin, 'course_replay_script'), [courseDir], { encoding: 'utf8' })).slice(1);
      const toExercise2 = (text) => text.includes('Ejercicio # 2');

      // María answers exercise 1 at the first tablet and saves at exercise 2.
      const tablet1 = await suite.browser.createBrowserContext();
      const maria = await joinAs(tablet1, servers[0], code, 'María José', { typeCode: true });
      assert.equal(await maria.title(), 'Grafolin: María José');
      await welcome(maria);
      await replay(maria, events, toExercise2);
      await waitForText(maria, 'Ejercicio # 2');
      await save(maria);
      await until('María\'s grade and save committed', async () => (await outbox(maria)).length === 0);

      // Luis at the second tablet: the server goes away in the middle of
      // exercise 1 and comes back; his grade arrives once.
      const tablet2 = await suite.browser.createBrowserContext();
      const luisServer = servers[1];
      const luis = await joinAs(tablet2, luisServer, code, 'Luis');
      await welcome(luis);
      const typed = await replay(luis, events.slice(0, 10));
      assert.equal(typed, 10);
      const stopped = await luisServer.stop();
      assert.equal(stopped.code, 0, luisServer.log());
      await replay(luis, events.slice(10), toExercise2);
      await waitForText(luis, 'Ejercicio # 2');
      await until('the grade kept in the outbox', async () => (await gradesInOutbox(luis)) === 1);
      await new Promise((r) => setTimeout(r, 1000));
      assert.equal(await gradesInOutbox(luis), 1);
      assert.ok((await outbox(luis)).some((e) => e.kind === 'review'));
      const back = await startServer(common, luisServer.port);
      servers = servers.map((s) => (s === luisServer ? back : s));
      await until('Luis\'s grade committed once the server is back', async () => (await outbox(luis)).length === 0);
      assert.equal(exported(common)['Luis'].exercises[0].attempts, 1);

      // Answered, then SIGKILL: nothing of it is lost.
      const killed = await back.kill();
      assert.equal(killed.signal, 'SIGKILL');
      const again = await startServer(common, back.port);
      servers = servers.map((s) => (s === back ? again : s));
      const figures = exported(common);
      assert.equal(figures['María José'].exercises[0].attempts, 1);
      assert.equal(figures['Luis'].exercises[0].attempts, 1);
      assert.equal(figures['María José'].current_exercise, 2);

      // María goes on at the second tablet (the other process on PostgreSQL):
      // F3 brings back exercise 2.
      await luis.close();
      const maria2 = await joinAs(tablet2, servers[1], code, 'María José');
      await welcome(maria2);
      await press(maria2, 'F3');
      await maria2.waitForFunction(() => window.grafolin.graphics(), { timeout: 20000 });
      await welcome(maria2, 2);
      assert.deepEqual([...maria.errors, ...maria2.errors], []);

      // The teacher's table: both with their grades, and who has not started.
      const desk = await suite.browser.createBrowserContext();
      const { byName } = await teacherTable(desk, servers[0]);
      for (const name of ['María José', 'Luis']) {
        assert.match(byName[name][2], /^\d+ \/ \d+$/, `${name}: ${byName[name]}`);
        assert.equal(byName[name][14], '1', `${name}'s attempts: ${byName[name]}`);
      }
      assert.equal(byName['María José'][1], '2');
      assert.equal(byName['Nadie'][1], 'sin empezar');
      // The reviews the tutors sent: each learner's rules known of reviewed;
      // none for the learner who has not started.
      const kRulesKnown = 14 + 3;
      for (const name of ['María José', 'Luis']) {
        assert.match(byName[name][kRulesKnown], /^\d+ \/ [1-9]\d*$/, `${name}: ${byName[name]}`);
      }
      assert.deepEqual(byName['Nadie'].slice(kRulesKnown), ['', '', '']);
      for (const c of [tablet1, tablet2, desk]) await c.close();
    });

    test('a rule due comes back at the tablet, and the class\'s figures count it', async () => {
      // A rule missed a month ago, as the tutor sends a review line.
      const tablet = await suite.browser.createBrowserContext();
      const first = await joinAs(tablet, servers[0], code, 'Nadie');
      const status = await first.evaluate(async (line) => {
        const me = await (await fetch('/api/v1/me')).json();
        const answer = await fetch('/api/v1/events', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': me.csrf },
          body: JSON.stringify({ events: [{ id: 'r-1', kind: 'review', line }] }),
        });
        return answer.status;
      }, `${localDay(-30)}T10:00:00,1,19e,1`);
      assert.equal(status, 200);
      await first.close();
      assert.deepEqual(exported(common)['Nadie'].rules, { reviewed: 1, known: 0, due: 1, most_forgotten: [] });

      // The tutor started again (on the other process with PostgreSQL) reads
      // it from the server and offers the review; Esc leaves it for the exercises.
      const nadie = await joinAs(tablet, servers[1], code, 'Nadie');
      for (let i = 0; i < 10; i++) {
        await press(nadie, 'Enter');
        try {
          await nadie.waitForFunction(() => window.grafolin.screenText().includes('para repasar'), { timeout: 1500, polling: 50 });
          break;
        } catch (e) {
          // still on a title screen
        }
      }
      await waitForText(nadie, 'Tiene 1 regla para repasar', 1000);
      await idle(nadie);
      await press(nadie, 'Enter');
      await waitForText(nadie, 'Repaso : regla 1 de 1');
      await idle(nadie);
      await press(nadie, 'Escape');
      await waitForText(nadie, 'Conteste el siguiente ejercicio');
      assert.deepEqual(nadie.errors, []);
      await tablet.close();
    });
  });
}

// The day `offset` days from today by the local clock, as review lines date it.
function localDay(offset) {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

classScenario('SQLite');
classScenario('PostgreSQL');

// A class of the second course: its learner's page runs that course (the
// session says which), and the grade and the reviews reach the server as the
// second course's, in the teacher's table of that class.
describe('a class of the second course', () => {
  const suite = suiteBrowser();
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'grafolin-e2e2-'));
  const common = [`--data=${data}`];
  let server = null, code = '';
  before(async () => {
    const admin = (args, input) => execFileSync(serverProgram, [...common, ...args], { encoding: 'utf8', input });
    admin(['teacher', 'add', 'Ana Pérez'], `${kPassword}\n`);
    code = admin(['class', 'add', '5ºA', '--teacher=Ana Pérez', '--course=2']).trim();
    admin(['learner', 'add', '5ºA', 'Eva']);
    server = await startServer(common);
  });
  after(async () => {
    if (server) await server.stop();
    fs.rmSync(data, { recursive: true, force: true });
  });

  test('its learner answers the second course\'s exercise 1 and saves at exercise 2; the teacher sees the grade', async () => {
    const events = scriptEvents(execFileSync(path.join(nativeBin, 'course_replay_script'), [course2Dir], { encoding: 'utf8' })).slice(1);
    const tablet = await suite.browser.createBrowserContext();
    const eva = await joinAs(tablet, server, code, 'Eva');
    assert.equal(await eva.evaluate(() => window.grafolin.course()), 2);
    await welcome(eva);
    assert.match(await rowWith(eva, 'Ejercicio # 1 '), /correspondiente al uso de: {2}H\s*$/);
    await replay(eva, events, (text) => text.includes('Ejercicio # 2 '));
    await waitForText(eva, 'Ejercicio # 2 ');
    await save(eva);
    await until('the grade, its reviews and the save committed', async () => (await outbox(eva)).length === 0);

    // The server's copy of the learner's files: the grade, and the reviews
    // of the second course's rules.
    const files = await eva.evaluate(async () => (await fetch('/api/v1/files')).json());
    const grades = files.grades.split('\n').filter(Boolean), reviews = files.reviews.split('\n').filter(Boolean);
    assert.equal(grades.length, 1, files.grades);
    assert.match(grades[0], /^[-\dT:]+,1,100,0,\d+,\d+,$/);
    assert.ok(reviews.length > 0 && reviews.every((line) => /^[-\dT:]+,2,\w+,3$/.test(line)), files.reviews);
    const figures = exportedClass(common, '5ºA');
    assert.equal(figures.course, 2);
    assert.deepEqual([figures.learners[0].learner, figures.learners[0].current_exercise], ['Eva', 2]);

    const desk = await suite.browser.createBrowserContext();
    const { about, byName } = await teacherTable(desk, server);
    assert.match(about, /Curso 2$/);
    assert.deepEqual([byName['Eva'][1], byName['Eva'][2], byName['Eva'][14]], ['2', '100 / 100', '1']);
    assert.deepEqual(eva.errors, []);
    for (const c of [tablet, desk]) await c.close();
  });
});
