// The browser build in headless Chromium: the page loads cleanly and shows the start panel,
// touch starts the run and steers, and, with the network gone after a first visit, the built-in
// player (from the query string) wins level 1, whose progress survives a reload. Run by
// tests/web/run.sh with the built page's folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { brightPixels, canvasPixels, firstFrame, laneCentreOf, lines, luma, phonePage, pixelAt, serve, sharedBrowser, sleep, Width } from './browser.mjs';

const site = process.env.WOODLINE_WEB_DIR;
assert.ok(site, 'WOODLINE_WEB_DIR names the built page folder');

const web = sharedBrowser(site);

const at = (px, x, y) => pixelAt(px, Width, x, y);
const brightIn = (px, x0, x1, y0, y1) => brightPixels(px, Width, x0, x1, y0, y1);
const laneCentre = (px, y0, y1) => laneCentreOf(px, Width, y0, y1);

describe('the page on a phone', () => {
  let context, page, errors;
  before(async () => {
    context = await web.browser.createBrowserContext();
    ({ page, errors } = await phonePage(context));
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
