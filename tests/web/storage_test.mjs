// The learner's files in the browser's storage, driven through the page:
// a full quota ends F2 and a grade with the tutor's own dialogs, the learner
// staying where they were; two tabs of one learner keep each one's grade;
// the files kept by the emscripten file system of earlier pages are read,
// once a tab of such a page lets go of them; a rule due in a learner's
// review log is offered after the welcome.
// Each case has an origin of its own (a server on its own port).
// Needs GRAFOLIN_WEB_DIR (build/web) and GRAFOLIN_NATIVE_BIN (build/bin).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { idle, openPage, press, replay, rowWith, screenText, scriptEvents, serve, suiteBrowser, waitForText, welcome } from './harness.mjs';

const webDir = path.resolve(process.env.GRAFOLIN_WEB_DIR || 'build/web');
const nativeBin = path.resolve(process.env.GRAFOLIN_NATIVE_BIN || 'build/bin');
const courseDir = path.join(nativeBin, '..', 'course');

const suite = suiteBrowser();

const origin = () => suite.keep(serve(webDir));

// The key events that answer exercise 1 right (the welcome's Enter left out).
function exerciseOneEvents() {
  const keys = execFileSync(path.join(nativeBin, 'course_replay_script'), [courseDir], { encoding: 'utf8' });
  return scriptEvents(keys).slice(1);
}

async function reportOf(page, url) {
  await page.goto(`${url}?report`);
  // The report reads every learner's database; on a loaded machine that can
  // take a while behind the other tab's writes.
  await page.waitForFunction(() => window.grafolin.exitStatus() !== null, { timeout: 60000 }).catch(async (e) => {
    assert.fail(`the report never ended (${e.message}); the page says: ${await page.evaluate(() => document.body.innerText)}`);
  });
  assert.equal(await page.evaluate(() => window.grafolin.exitStatus()), 0);
  return page.$eval('#report-text', (el) => el.textContent);
}

describe('the learner\'s files in the browser', () => {
  for (const quota of [1, 500]) {
    test(`at a storage quota of ${quota} bytes F2 and the grade say they were not kept, and the learner goes on`, async () => {
      const server = await origin();
      const page = await suite.browser.newPage();
      const cdp = await page.createCDPSession();
      await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(server.url).origin, quotaSize: quota });
      await page.setViewport({ width: 1280, height: 960 });
      await page.goto(`${server.url}?learner=Lleno`);
      await page.evaluate(() => window.grafolin.ready);
      await welcome(page);

      await press(page, 'F2');
      await waitForText(page, 'No se pudo grabar el ejercicio', 10000);
      assert.doesNotMatch(await screenText(page), /exitosamente grabado/);
      await press(page, 'Enter');
      await idle(page);
      // Back at the blank, which takes its answer; F3 finds no save.
      await press(page, 'v');
      await idle(page);
      assert.match(await rowWith(page, 'abuelo Ramón'), /vivía/);
      await press(page, 'F3');
      await waitForText(page, 'NO se encontró', 10000);
      await press(page, 'Enter');
      await idle(page);

      if (quota === 500) {
        // The rest of exercise 1 (its first answer typed above): the grade is
        // shown, then the dialog that says it was not kept.
        const events = exerciseOneEvents().slice(1);
        await replay(page, events, (text) => text.includes('no se pudo anotar'));
        await waitForText(page, 'Problema : no se pudo anotar la calificación en Grades.csv', 1000);
      }
      await page.close();
    });
  }

  test('a rule due in a named learner\'s review log comes back: offered after the welcome, its card, Esc to the exercises', async () => {
    const server = await origin();
    const url = `${server.url}?learner=Eva`;
    const page = await openPage(suite.browser, url);
    await welcome(page);
    // Rule 19e missed a month ago, as the tutor appends it: a line event of
    // Reviews.csv in her database.
    const missed = new Date(Date.now() - 30 * 86400e3).toISOString().slice(0, 19);
    await page.evaluate((line) => new Promise((resolve, reject) => {
      const open = indexedDB.open('/learners/Eva');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('events', 'readwrite');
        tx.objectStore('events').add({ id: crypto.randomUUID(), kind: 'review', file: 'Reviews.csv', line });
        tx.oncomplete = () => { open.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }), `${missed},1,19e,1`);
    await page.goto(url);
    await page.evaluate(() => window.grafolin.ready);
    for (let i = 0; i < 12 && !(await screenText(page)).includes('Tiene 1 regla para repasar'); i++) {
      await press(page, 'Enter');
      await new Promise((r) => setTimeout(r, 1200));
    }
    await waitForText(page, 'Tiene 1 regla para repasar');
    await press(page, 'Enter');  // "Repasar"
    await waitForText(page, 'Repaso : regla 1 de 1');
    assert.match(await screenText(page), /Regla # 19/);
    await press(page, 'Escape');
    await waitForText(page, 'usando: BV');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('two tabs of one learner keep the grade of each', async () => {
    const server = await origin();
    const url = `${server.url}?learner=Gemela`;
    const events = exerciseOneEvents();
    const tabs = await Promise.all([0, 1].map(() => openPage(suite.browser, url)));
    await Promise.all(tabs.map((tab) => welcome(tab)));
    // Both answer exercise 1 at once, up to exercise 2.
    await Promise.all(tabs.map(async (tab) => {
      await replay(tab, events, (text) => text.includes('Ejercicio # 2'));
      await waitForText(tab, 'Ejercicio # 2');
      await tab.evaluate(() => window.grafolin.stored());
    }));
    // Both grades are in storage: the report, read once the other tab has
    // gone, finds them.
    assert.deepEqual(tabs[1].errors, []);
    await tabs[1].close();
    const shown = await reportOf(tabs[0], server.url);
    assert.match(shown, /^Gemela: 1 ejercicio, 2 intentos, /m);
    assert.deepEqual(tabs[0].errors, []);
    await tabs[0].close();
  });

  test('a tab of an earlier page that holds the database open is asked to close, and then the tutor starts', async () => {
    const server = await origin();
    const holder = await openPage(suite.browser, `${server.url}?learner=Otra`);
    // As an earlier page's file system holds it: open, at its version.
    await holder.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/saved', 21);
      open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
      open.onsuccess = () => { window.held = open.result; resolve(); };
      open.onerror = () => reject(open.error);
    }));
    const page = await suite.browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('Cierre las otras pestañas'),
      { timeout: 20000 });
    await holder.close();
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    assert.equal(await page.$eval('#status', (el) => el.hidden), true);
    await page.close();
  });

  test('the files that earlier pages kept in emscripten\'s file system are read and moved over', async () => {
    const server = await origin();
    const page = await openPage(suite.browser, server.url);
    // As that file system kept them: one entry a path, the folder's too.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/learners/Olga', 21);
      open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction('FILE_DATA', 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        const now = new Date();
        store.put({ timestamp: now, mode: 0o40777 }, '/learners/Olga');
        store.put({ timestamp: now, mode: 0o100644, contents: new Uint8Array([2]) }, '/learners/Olga/Paused.Dat');
        store.put({ timestamp: now, mode: 0o100644, contents: new TextEncoder().encode('2026-12-20T14:52:07,1,98,1,80,312,19e\n') },
          '/learners/Olga/Grades.csv');
        tx.oncomplete = () => { db.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
    }));
    assert.match(await reportOf(page, server.url), /^Olga: 1 ejercicio, 1 intento, /m);
    // The saved exercise 3 comes back with F3.
    await page.goto(`${server.url}?learner=Olga`);
    await page.evaluate(() => window.grafolin.ready);
    await welcome(page);
    await press(page, 'F3');
    await page.waitForFunction(() => window.grafolin.graphics(), { timeout: 20000 });
    await welcome(page, 3);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
