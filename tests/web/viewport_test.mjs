// The page at the sizes of the screens it meets: the screen fills the
// viewport at the largest scale that stays crisp (only the palette's colours
// in a screenshot of it), a whole one where that fills nearly as much; a
// phone held upright is asked to turn; the touch buttons stay whole, large
// enough to tap, and clear of the screen.
// Needs GRAFOLIN_WEB_DIR (build/web).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { openPage, suiteBrowser, welcome } from './harness.mjs';

const webDir = path.resolve(process.env.GRAFOLIN_WEB_DIR || 'build/web');

const suite = suiteBrowser(webDir);

// The text screen's sixteen colours.
const kPalette = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
  '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];

// Where the canvas, the touch buttons and the note to turn stand, in CSS pixels.
async function layout(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const keys = document.getElementById('touchkeys');
    return {
      canvas: box(document.getElementById('screen')),
      keys: keys.hidden ? null : Array.from(keys.children, box),
      row: keys.hidden ? null : box(keys),
      turn: getComputedStyle(document.getElementById('turn')).display !== 'none',
      view: { width: innerWidth, height: innerHeight },
    };
  });
}

// The share of a screenshot of the canvas (its edge left out) in colours
// that are not the palette's: a smoothed scale blends the letters' edges.
async function foreignShare(page, canvas) {
  const clip = { x: canvas.left + 1, y: canvas.top + 1, width: canvas.width - 2, height: canvas.height - 2 };
  const shot = await page.screenshot({ clip, encoding: 'base64' });
  return page.evaluate(async (png, palette) => {
    const img = new Image();
    img.src = `data:image/png;base64,${png}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height).data;
    const known = new Set(palette);
    let foreign = 0;
    for (let i = 0; i < data.length; i += 4) {
      const rgb = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, '0');
      if (!known.has(rgb)) foreign++;
    }
    return foreign / (data.length / 4);
  }, shot, kPalette);
}

describe('the page at the size of its screen', () => {
  // scale: the text screen's width over 640 (CSS pixels); fills: the
  // dimension it fills.
  const cases = [
    { name: 'a 1366x768 laptop', viewport: { width: 1366, height: 768 }, fills: 'height', scale: [1.85, 2] },
    { name: 'a 1280x960 desktop at a whole 2x', viewport: { width: 1280, height: 960 }, scale: [2, 2] },
    { name: 'a 768x1024 tablet, upright', viewport: { width: 768, height: 1024, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
      fills: 'width', scale: [1.19, 1.2] },
    { name: 'a phone on its side', viewport: { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
      fills: 'height' },
    { name: 'a phone upright', viewport: { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
      fills: 'width', turn: true },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await openPage(suite.browser, suite.url, c.viewport);
      await welcome(page);
      const shown = await layout(page);
      const { canvas, keys, row, view } = shown;
      const scale = canvas.width / 640;
      assert.ok(Math.abs(canvas.height / canvas.width - 400 / 640) < 0.01, `the screen is ${canvas.width}x${canvas.height}`);
      if (c.scale) assert.ok(scale >= c.scale[0] - 1e-6 && scale <= c.scale[1] + 1e-6, `scale ${scale}`);
      const top = row ? Math.ceil(row.bottom) : 0;
      if (c.fills === 'width') assert.ok(canvas.width >= view.width - 1, `${canvas.width} of ${view.width} wide`);
      if (c.fills === 'height') assert.ok(canvas.height >= view.height - top - 1, `${canvas.height} of ${view.height - top} high`);
      // Inside the viewport, below the buttons.
      assert.ok(canvas.left >= 0 && canvas.right <= view.width + 0.5 && canvas.top >= top - 0.5 &&
        canvas.bottom <= view.height + 0.5, JSON.stringify(shown));
      assert.equal(shown.turn, Boolean(c.turn), 'the note to turn the phone');
      if (c.viewport.hasTouch) {
        for (const k of keys) {
          assert.ok(k.height >= 40 && k.width >= 40 && k.left >= 0 && k.right <= view.width && k.top >= 0, JSON.stringify(k));
        }
      }
      const share = await foreignShare(page, canvas);
      assert.ok(share < 0.001, `${(share * 100).toFixed(2)} % of the screen's pixels are not the palette's colours`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
