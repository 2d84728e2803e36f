// The page on a notched phone at pixel ratio 3: the canvas fills the screen at the capped ratio,
// the HUD's caption moves below the top inset, a touch drag steers and a second finger leaves it
// alone, and the game's time stands still while the page is hidden.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { brightPixels, canvasPixels, firstFrame, laneCentreOf, notchedPage, Phone, sharedBrowser, sleep } from './browser.mjs';

const site = process.env.WOODLINE_WEB_DIR;
assert.ok(site, 'WOODLINE_WEB_DIR names the built page folder');
const W = Phone.width, H = Phone.height;

const web = sharedBrowser(site);

// The top row of the level caption's white text, in CSS pixels (the caption is centred near the top).
function captionTop(px) {
  for (let y = 0; y < H / 3; ++y) if (brightPixels(px, W, W / 2 - 60, W / 2 + 60, y, y + 1) > 3) return y;
  return NaN;
}

async function open(insets) {
  const context = await web.browser.createBrowserContext();
  const { page, errors, cdp } = await notchedPage(context, insets);
  await page.goto(web.server.url);
  await firstFrame(page);
  await sleep(1500); // the HUD's captions fade in
  return { context, page, errors, cdp };
}

// One finger (or two) through the DevTools touch events: points are [x, y, id].
const touch = (cdp, type, points) =>
  cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })) });

describe('a notched phone', () => {
  let plain;
  before(async () => { plain = await open(null); });
  after(async () => plain?.context.close());

  test('the canvas fills the screen at pixel ratio 2, and the caption moves below the top inset', async () => {
    const box = await plain.page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height, c.width, c.height];
    });
    assert.deepEqual(box, [0, 0, W, H, W * 2, H * 2], 'CSS box and drawing buffer at the capped ratio');
    const top0 = captionTop(await canvasPixels(plain.page, W, H));
    assert.ok(top0 > 0, `the caption shows without insets (top ${top0})`);

    const notched = await open(Phone.insets);
    try {
      assert.equal(await notched.page.$eval('#safe-area', (e) => getComputedStyle(e).paddingTop), `${Phone.insets.top}px`);
      const top = captionTop(await canvasPixels(notched.page, W, H));
      assert.ok(top >= Phone.insets.top, `the caption (top ${top}) is below the ${Phone.insets.top}px inset`);
      assert.ok(top >= top0 + Phone.insets.top - 3, `it moved down by the inset (${top0} -> ${top})`);
      assert.deepEqual(notched.errors, []);
    } finally {
      await notched.context.close();
    }
  });

  test('a touch drag steers, and a second finger neither steers nor ends the drag', async () => {
    const { page, cdp, errors } = plain;
    const lane = async () => laneCentreOf(await canvasPixels(page, W, H), W, 250, 400);
    const startX = await lane();
    assert.ok(Math.abs(startX - W / 2) < 25, `the lane starts in the middle (x ${startX})`);
    const y = 700;
    await touch(cdp, 'touchStart', [[195, y, 1]]);
    for (let x = 195; x <= 235; x += 10) {
      await touch(cdp, 'touchMove', [[x, y, 1]]);
      await sleep(30);
    }
    await sleep(600);
    const first = await lane();
    assert.ok(first < startX - 15, `the column follows the finger to the right (lane x ${startX} -> ${first})`);

    // A second finger lands on the left and sweeps further left, then lifts; the first stays put.
    await touch(cdp, 'touchStart', [[235, y, 1], [120, 500, 2]]);
    for (let x = 120; x >= 20; x -= 20) {
      await touch(cdp, 'touchMove', [[235, y, 1], [x, 500, 2]]);
      await sleep(30);
    }
    await touch(cdp, 'touchMove', [[235, y, 1]]); // the points left: the second lifts
    await sleep(600);
    const held = await lane();
    // Steering left would move the lane right; the first drag may still be settling the other way.
    assert.ok(held < first + 12, `the second finger does not steer (lane x ${first} -> ${held})`);

    // The first finger still drags: further right moves the column further.
    for (let x = 235; x <= 285; x += 10) {
      await touch(cdp, 'touchMove', [[x, y, 1]]);
      await sleep(30);
    }
    await sleep(600);
    const further = await lane();
    await touch(cdp, 'touchEnd', []);
    assert.ok(further < held - 10, `the drag goes on after the second finger (lane x ${held} -> ${further})`);
    assert.deepEqual(errors, []);
  });

  test('the game time stands still while the page is hidden and goes on when shown', async () => {
    const { page, errors } = plain;
    // Headless tabs stay visible, so the page is told it is hidden as a tab switch tells it.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
      return performance.now();
    }, hidden);
    const clocks = () => page.evaluate(() => [performance.now(), Module._woodline_page_game_time()]);
    const saved = await page.evaluate(() => Module.woodlineSaved || 0);
    await setHidden(true);
    const [, hiddenAt] = await clocks();
    await sleep(1500);
    assert.equal((await clocks())[1], hiddenAt, 'no game time passes while hidden');
    await page.waitForFunction((n) => (Module.woodlineSaved || 0) > n && !Module.woodlineSyncing, { timeout: 10000 }, saved);
    const shownMs = await setHidden(false);
    await sleep(1000);
    const [nowMs, shownAfter] = await clocks();
    assert.ok(shownAfter > hiddenAt, `the game goes on when shown (${hiddenAt} -> ${shownAfter})`);
    // Game time runs at most as fast as the wall clock from the moment it was shown: none of the time away is made up.
    const wall = (nowMs - shownMs) / 1000;
    assert.ok(shownAfter - hiddenAt <= wall + 0.1, `${shownAfter - hiddenAt} s of game time in ${wall} s shown`);
    assert.deepEqual(errors, []);
  });
});
