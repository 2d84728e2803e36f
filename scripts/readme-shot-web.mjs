// The README's browser picture: the built page in headless Chromium on a phone-sized portrait
// screen, the built-in player steering level 1, one screenshot once the column is under way.
// Usage: node scripts/readme-shot-web.mjs SITE_DIR OUT.png [WIDTHxHEIGHT] [SECONDS]
import { writeFileSync } from 'node:fs';
import { serve, launch } from '../tests/web/browser.mjs';

const [site, out, size = '390x844', seconds = '7'] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: readme-shot-web.mjs SITE_DIR OUT.png [WIDTHxHEIGHT] [SECONDS]');
  process.exit(2);
}
const m = /^(\d+)x(\d+)$/.exec(size);
if (!m) {
  console.error(`readme-shot-web: expected a size such as 390x844, got ${size}`);
  process.exit(2);
}
const [width, height] = [Number(m[1]), Number(m[2])];

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.goto(server.url + '?autoplay=1&levels=1&seed=1');
  await page.waitForFunction(() => window.woodlineFirstFrameMs > 0, { timeout: 90000, polling: 100 });
  // Wall-clock time: the page plays in real time, so the picture is of a moment, not a frame.
  await new Promise((ok) => setTimeout(ok, Number(seconds) * 1000));
  const png = await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width, height } });
  writeFileSync(out, png);
} finally {
  await browser.close();
  await server.close();
}
