// The browser build in headless Chromium: the page loads cleanly and shows the start panel,
// touch starts the run and steers, and, with the network gone after a first visit, the built-in
// player (from the query string) wins level 1, whose progress survives a reload. Run by
// tests/web/run.sh with the built page's folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { brightPixels, canvasPixels, firstFrame, laneCentreOf, lines, luma, phonePage, pixelAt, serve, sharedBrowser, sleep, Width } from './browser.mjs';

const site = process.env.WOODLINE_WEB_DIR;
assert.ok(site, 'WOODLINE_WEB_DIR names the built page folder');

const web = sharedBrowser(site);

const at = (px, x, y) => pixelAt(px, Width, x, y);
const brightIn = (px, x0, x1, y0, y1) => brightPixels(px, Width, x0, x1, y0, y1);
const laneCentre = (px, y0, y1) => laneCentreOf(px, Width, y0, y1);

// The characters a TrueType font maps to glyphs: its Windows Unicode cmap, format 4 or 12.
function charactersOf(font) {
  const v = new DataView(font.buffer, font.byteOffset, font.byteLength);
  let cmap = -1;
  for (let i = 0; i < v.getUint16(4); ++i) {
    if (String.fromCharCode(...font.subarray(12 + 16 * i, 16 + 16 * i)) === 'cmap') cmap = v.getUint32(20 + 16 * i);
  }
  assert.ok(cmap >= 0, 'the font has a cmap table');
  const chars = new Set();
  for (let i = 0; i < v.getUint16(cmap + 2); ++i) {
    const [platform, encoding] = [v.getUint16(cmap + 4 + 8 * i), v.getUint16(cmap + 6 + 8 * i)];
    const t = cmap + v.getUint32(cmap + 8 + 8 * i);
    if (platform !== 3 || (encoding !== 1 && encoding !== 10)) continue;
    if (v.getUint16(t) === 4) {
      const n = v.getUint16(t + 6) / 2, ends = t + 14, starts = ends + 2 * n + 2, deltas = starts + 2 * n, offsets = deltas + 2 * n;
      for (let s = 0; s < n; ++s) {
        const [first, last, offset] = [v.getUint16(starts + 2 * s), v.getUint16(ends + 2 * s), v.getUint16(offsets + 2 * s)];
        for (let c = first; c <= last && c !== 0xffff; ++c) {
          const glyph = offset === 0 ? (c + v.getInt16(deltas + 2 * s)) & 0xffff
                                     : v.getUint16(offsets + 2 * s + offset + 2 * (c - first));
          if (glyph !== 0) chars.add(c);
        }
      }
    } else if (v.getUint16(t) === 12) {
      for (let g = 0; g < v.getUint32(t + 12); ++g) {
        for (let c = v.getUint32(t + 16 + 12 * g); c <= v.getUint32(t + 20 + 12 * g); ++c) chars.add(c);
      }
    }
  }
  return chars;
}

describe('the page on a phone', () => {
  let context, page, errors;
  before(async () => {
    context = await web.browser.createBrowserContext();
    ({ page, errors } = await phonePage(context));
    // Counts the WebGL calls that wait for the GPU process to answer.
    await page.evaluateOnNewDocument(() => {
      window.glReads = {};
      for (const name of ['getParameter', 'getError', 'readPixels', 'getBufferSubData', 'getProgramParameter', 'getShaderParameter']) {
        const real = WebGL2RenderingContext.prototype[name];
        WebGL2RenderingContext.prototype[name] = function (...args) {
          window.glReads[name] = (window.glReads[name] || 0) + 1;
          return real.apply(this, args);
        };
      }
    });
    await page.goto(web.server.url);
    await firstFrame(page);
    await sleep(1500); // the HUD's captions fade in
  });
  after(async () => context?.close());

  test('loads without console errors, the loading line gone, the start panel shown', async () => {
    assert.deepEqual(errors, []);
    assert.equal(await page.$eval('#status', (e) => getComputedStyle(e).display), 'none');
    const size = await page.$eval('#canvas', (c) => [c.width, c.height]);
    assert.deepEqual(size, [540, 960], 'the canvas fills the portrait screen');
    const px = await canvasPixels(page);
    // "Drag to steer": a dark pill above the column with white text, and the level caption at the top.
    assert.ok(luma(at(px, 100, 215)) < luma(at(px, 100, 150)) - 15, 'the pill is darker than the backdrop above it');
    assert.ok(brightIn(px, 160, 380, 198, 234) > 300, 'the pill holds its caption');
    assert.ok(brightIn(px, 200, 340, 80, 110) > 100, 'the level caption');
  });

  // Each read waits for the frame's drawing so far, so a frame that reads can run no faster than the
  // GPU process; the frames draw without one.
  test('frames read nothing back from WebGL', async () => {
    await page.evaluate(() => { window.glReads = {}; });
    const frames = await page.evaluate(() => new Promise((done) => {
      let n = 0;
      const tick = () => (++n < 30 ? requestAnimationFrame(tick) : done(n));
      requestAnimationFrame(tick);
    }));
    assert.equal(frames, 30);
    assert.deepEqual(await page.evaluate(() => window.glReads), {});
  });

  // The page ships the fonts cut down: each must still hold every character of the GUI's atlas
  // (GuiFonts: U+0020-00FF) that the whole font has.
  test('the fonts in the page hold every character the GUI draws', async () => {
    for (const path of ['/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf']) {
      const shipped = charactersOf(new Uint8Array(await page.evaluate((p) => Array.from(Module.FS.readFile(p)), path)));
      const whole = charactersOf(readFileSync(path));
      const missing = [];
      for (let c = 0x20; c <= 0xff; ++c) if (whole.has(c) && !shipped.has(c)) missing.push('U+' + c.toString(16).padStart(4, '0'));
      assert.deepEqual(missing, [], path);
      assert.ok(shipped.has(0x41) && shipped.has(0xe9), `${path} maps A and é`);
    }
  });

  test('touch starts the run and steers the column', async () => {
    const before = await canvasPixels(page);
    const startX = laneCentre(before, 300, 450);
    assert.ok(Math.abs(startX - Width / 2) < 30, `the lane starts in the middle (x ${startX})`);
    await page.touchscreen.touchStart(270, 800);
    for (let x = 270; x <= 400; x += 10) {
      await page.touchscreen.touchMove(x, 800);
      await sleep(30);
    }
    await sleep(800);
    const steered = await canvasPixels(page);
    await page.touchscreen.touchEnd();
    assert.ok(luma(at(steered, 100, 215)) > luma(at(steered, 100, 150)) - 15, 'the start panel is gone once the run starts');
    const x = laneCentre(steered, 300, 450);
    assert.ok(x < startX - 30, `the column follows the finger to the right (lane x ${startX} -> ${x})`);
    assert.deepEqual(errors, []);
  });
});

describe('the built-in player from the query string, offline', () => {
  let context, own;
  before(async () => {
    context = await web.browser.createBrowserContext();
    own = await serve(site); // its own server, closed to take the network away
  });
  after(async () => {
    await context?.close();
    await own?.close();
  });

  test('after one visit the page starts with no server, wins level 1 with the win panel, and a reload continues at level 2', async () => {
    const { page, errors } = await phonePage(context);
    await page.goto(own.url);
    // The worker holds every file once it controls the page.
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 60000, polling: 250 });
    const cached = await page.evaluate(async () => {
      const keys = await caches.keys();
      return keys.length === 1 ? (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname) : keys;
    });
    for (const f of ['/', '/index.html', '/woodline.js', '/woodline.wasm', '/woodline.data', '/manifest.webmanifest', '/icon-512.png']) {
      assert.ok(cached.includes(f), `${f} is kept offline (${cached})`);
    }
    await own.close();
    await page.setOfflineMode(true);

    const url = own.url + '?autoplay=1&levels=1&seed=3';
    await page.goto(url);
    await firstFrame(page);
    await page.waitForFunction(() => window.woodlineLines.some((l) => l.includes('"wallTime"')),
                               { timeout: 240000, polling: 250 });
    const [first] = await lines(page, 'level');
    assert.equal(first.level, 1);
    assert.equal(first.won, true);
    // The report comes as the level ends; the win panel then glides in for a moment, longer on a
    // busy machine, so wait for it to settle rather than read the frame the report came with.
    const green = ([r, g, b]) => g > r + 60 && g > b + 30;
    let next;
    for (const until = Date.now() + 15000; ; await sleep(250)) {
      next = at(await canvasPixels(page), 270, 810);
      if (green(next) || Date.now() > until) break;
    }
    assert.ok(green(next), `the win panel's green Next button (${next})`);
    // The level reached is in IndexedDB once the data folder's copy finished.
    await page.waitForFunction(() => Module.woodlineSaved > 0 && !Module.woodlineSyncing, { timeout: 10000 });

    await page.reload();
    await firstFrame(page);
    await page.waitForFunction(() => window.woodlineLines.some((l) => l.includes('"level"')),
                               { timeout: 240000, polling: 250 });
    const [second] = await lines(page, 'level');
    assert.equal(second.level, 2, 'the reloaded page goes on at level 2');
    assert.deepEqual(errors, []);
  });
});
