// The page's class mode against a small class server of the harness that
// plays the server's side of the API: the tutor starts with the session's
// files; saves and grades reach the server from the outbox once each and in
// order, also when the server was away, lost its answer, failed with 503,
// took a token no more or refused an event; a session that ended sends the
// learner back to the start page, the outbox kept for their return; a
// class of the second course runs it, the session's course winning over the
// address's; a rule due in the session's review log is offered after the
// welcome.
// Needs GRAFOLIN_WEB_DIR (build/web) and GRAFOLIN_NATIVE_BIN (build/bin).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { idle, press, replay, rowWith, scriptEvents, serveClass, suiteBrowser, waitForText, welcome } from './harness.mjs';

const webDir = path.resolve(process.env.GRAFOLIN_WEB_DIR || 'build/web');
const nativeBin = path.resolve(process.env.GRAFOLIN_NATIVE_BIN || 'build/bin');
const courseDir = path.join(nativeBin, '..', 'course');
const kUuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const kGradeLine = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,1,\d+,\d+,\d+,\d+,/;

const suite = suiteBrowser();

// A class server of its own (a origin of its own, so outboxes never meet).
const classServer = (files) => suite.keep(serveClass(webDir, files));

// The page in class mode, signed in (in the browser's first context, or in
// `context`: another tablet), at `query`.
async function openClass(server, context = suite.browser, query = '?class=1') {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: 1280, height: 960 });
  await page.setCookie(server.cookie);
  await page.goto(server.app + query);
  await page.evaluate(() => window.grafolin.ready);
  return page;
}

const outbox = (page) => page.evaluate(() => window.grafolin.outbox());

async function until(what, check, timeoutMs = 20000, detail = null) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) assert.fail(`${what} never happened${detail ? `: ${JSON.stringify(detail())}` : ''}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// F2 and its confirmation, back at the blank.
async function save(page) {
  await press(page, 'F2');
  await waitForText(page, 'Ejercicio exitosamente grabado');
  await press(page, 'Enter');
  await idle(page);
}

describe('the page of a class server', () => {
  test('a rule due comes back in class mode: offered after the welcome, its card, Esc to the exercises; &review at once', async () => {
    // Rule 19e missed a month ago: due today, whatever today is.
    const missed = new Date(Date.now() - 30 * 86400e3).toISOString().slice(0, 19);
    for (const [query, offered] of [['?class=1', true], ['?class=1&review', false]]) {
      const server = await classServer({ reviews: `${missed},1,19e,1\n` });
      const page = await openClass(server, suite.browser, query);
      const want = offered ? 'Tiene 1 regla para repasar' : 'Repaso : regla 1 de 1';
      for (let i = 0; i < 12 && !(await page.evaluate(() => window.grafolin.screenText())).includes(want); i++) {
        await press(page, 'Enter');
        await new Promise((r) => setTimeout(r, 1200));
      }
      await waitForText(page, want);
      if (offered) {
        await press(page, 'Enter');  // "Repasar"
        await waitForText(page, 'Repaso : regla 1 de 1');
      }
      assert.match(await page.evaluate(() => window.grafolin.screenText()), /Regla # 19/);
      // Esc leaves the review for exercise 1's title screen.
      await press(page, 'Escape');
      await waitForText(page, 'usando: BV');
      await welcome(page);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test('starts with the session\'s files and sends its grades and saves, which the next start finds', async () => {
    const before = '2026-12-20T14:52:07,1,98,1,80,312,19e';
    const server = await classServer({ grades: `${before}\n` });
    const page = await openClass(server);
    assert.equal(await page.title(), 'Grafolin: María José');
    await welcome(page);
    // No save on the server yet.
    await press(page, 'F3');
    await waitForText(page, 'NO se encontró');
    await press(page, 'Enter');
    await idle(page);
    // Exercise 1 answered right: its grade line reaches the server.
    const keys = execFileSync(path.join(nativeBin, 'course_replay_script'), [courseDir], { encoding: 'utf8' });
    await replay(page, scriptEvents(keys).slice(1), (text) => text.includes('Ejercicio # 2'));
    await waitForText(page, 'Ejercicio # 2');
    await save(page);
    // The grade's reviews of rules go with it.
    const besideReviews = () => server.state.taken.filter((e) => e.kind !== 'review');
    await until('the save reaching the server', () => besideReviews().length === 2, 20000, () => server.state);
    const [grade, saved] = besideReviews();
    assert.ok(server.state.taken.some((e) => e.kind === 'review' && /^[-\dT:]+,1,\w+,3$/.test(e.line)));
    assert.equal(grade.kind, 'grade');
    assert.match(grade.line, kGradeLine);
    assert.deepEqual([saved.kind, saved.data], ['save', Buffer.from([1]).toString('base64')]);
    assert.ok(kUuid.test(grade.id) && kUuid.test(saved.id) && grade.id !== saved.id);
    assert.deepEqual(await outbox(page), []);
    assert.equal(server.state.grades, `${before}\n${grade.line}\n`);

    // Another tablet: the save of the server brings exercise 2 back.
    await page.close();
    const other = await suite.browser.createBrowserContext();
    const tablet = await openClass(server, other);
    await welcome(tablet);
    await press(tablet, 'F3');
    await tablet.waitForFunction(() => window.grafolin.graphics(), { timeout: 20000 });
    await welcome(tablet, 2);
    await other.close();
  });

  test('a class of the second course runs it whatever the address says, with an outbox of its own', async () => {
    const server = await classServer();
    server.state.me.course = 2;
    const page = await openClass(server, suite.browser, '?class=1&course=1');
    await welcome(page);
    assert.match(await rowWith(page, 'Ejercicio # 1 '), /correspondiente al uso de: {2}H\s*$/);
    await save(page);
    await until('the save reaching the server', () => server.state.taken.length === 1);
    const names = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
    assert.deepEqual(names, ['/class/["4ºB","María José",2]']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('with the server away the tutor goes on; once back, every event arrives once, in order', async () => {
    const server = await classServer();
    const page = await openClass(server);
    await welcome(page);
    server.state.mode = 'down';
    await save(page);
    await press(page, 'v');
    await idle(page);
    await save(page);
    assert.match(await rowWith(page, 'abuelo Ramón'), /vivía/);
    const kept = await outbox(page);
    assert.equal(kept.length, 2);
    await new Promise((r) => setTimeout(r, 1500));
    assert.deepEqual(server.state.taken, []);
    // Back, but the answer to the first post is lost: the page sends the
    // same events again, which the server takes once.
    server.state.mode = 'lose';
    server.state.failures = 1;
    await until('the outbox emptying', async () => (await outbox(page)).length === 0, 60000);
    assert.deepEqual(server.state.taken.map((e) => e.id), kept.map((e) => e.id));
    assert.ok(server.state.posts.filter((ids) => ids.includes(kept[0].id)).length >= 2, 'the first event was never sent again');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a server that answers 503, a token it no longer takes and an event it refuses', async () => {
    const server = await classServer();
    const page = await openClass(server);
    await welcome(page);
    server.state.mode = '503';
    server.state.failures = 2;
    await save(page);
    await until('the save after two 503s', () => server.state.taken.length === 1, 30000);
    assert.ok(server.state.posts.length >= 3, `${server.state.posts.length} posts`);
    // A new token: the page asks the session for it and sends again.
    server.state.csrf = 'csrf-2';
    await save(page);
    await until('the save with the new token', () => server.state.taken.length === 2, 30000);
    // A refused event leaves the outbox; the next goes on.
    server.state.rejectKinds.add('save');
    await save(page);
    await until('the refused event leaving the outbox', async () => (await outbox(page)).length === 0, 30000);
    assert.equal(server.state.taken.length, 2);
    assert.equal((await page.evaluate(() => window.grafolin.sendStats())).rejected, 1);
    await page.close();
  });

  test('a session that ended goes back to the start page and keeps the outbox for the learner\'s return', async () => {
    const server = await classServer();
    server.state.session = false;
    const page = await suite.browser.newPage();
    await page.setCookie(server.cookie);
    await page.goto(`${server.app}?class=1`);
    await page.waitForFunction(() => location.pathname === '/', { timeout: 20000 });

    server.state.session = true;
    await page.goto(`${server.app}?class=1`);
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    server.state.session = false;
    await press(page, 'F2');
    await page.waitForFunction(() => location.pathname === '/', { timeout: 20000 });
    assert.deepEqual(server.state.taken, []);
    // Signed in again, the save kept in the outbox is sent.
    server.state.session = true;
    await page.goto(`${server.app}?class=1`);
    await page.evaluate(() => window.grafolin.ready);
    await until('the kept save reaching the server', () => server.state.taken.length === 1);
    assert.equal(server.state.taken[0].kind, 'save');
    await page.close();
  });
});
