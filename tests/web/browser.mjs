// Shared by the browser tests: serves the built page from a folder on 127.0.0.1 and opens it in
// Debian's headless Chromium (WebGL 2 through SwiftShader) as a portrait touch phone, or as a
// notched phone at pixel ratio 3.
import { createServer } from 'node:http';
import { after, before } from 'node:test';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

export const Width = 540;
export const Height = 960;

// A phone with a notch: its CSS size, pixel ratio and the insets it reports.
export const Phone = { width: 390, height: 844, ratio: 3, insets: { top: 59, bottom: 34 } };

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// A static file server for `root`, on a free loopback port; setRoot serves another folder from
// then on, close drops the open connections too (the page is then offline).
export async function serve(root) {
  const server = createServer(async (req, res) => {
    let path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    if (path.endsWith('/')) path += 'index.html';
    try {
      const body = await readFile(join(root, path));
      res.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    setRoot: (r) => { root = r; },
    close: () => new Promise((ok) => { server.close(ok); server.closeAllConnections(); }),
  };
}

// One server of `site` and one browser for a whole test file: made before its tests, closed after.
export function sharedBrowser(site) {
  const web = {};
  before(async () => {
    web.server = await serve(site);
    web.browser = await launch();
  });
  after(async () => {
    await web.browser?.close();
    await web.server?.close();
  });
  return web;
}

export async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', `--window-size=${Width},${Height}`],
  });
}

// A page in `browser` that records console errors and the page's uncaught exceptions.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: Width, height: Height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  return { page, errors };
}

// A page as the notched phone, the insets as env(safe-area-inset-*) reports them (none with insets null).
export async function notchedPage(browser, insets = Phone.insets) {
  const page = await browser.newPage();
  await page.setViewport({ width: Phone.width, height: Phone.height, deviceScaleFactor: Phone.ratio, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  const i = insets || {};
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {
    insets: { top: i.top || 0, topMax: i.top || 0, bottom: i.bottom || 0, bottomMax: i.bottom || 0,
              left: 0, leftMax: 0, right: 0, rightMax: 0 },
  });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  return { page, errors, cdp };
}

// Waits for the game's first frame; returns the milliseconds from navigation start to it.
export async function firstFrame(page, timeout = 60000) {
  await page.waitForFunction(() => window.woodlineFirstFrameMs > 0, { timeout, polling: 100 });
  return page.evaluate(() => window.woodlineFirstFrameMs);
}

// The JSON lines the game printed that hold `key`, parsed.
export async function lines(page, key) {
  const all = await page.evaluate(() => window.woodlineLines.slice());
  return all.filter((l) => l.startsWith('{') && l.includes(`"${key}"`)).map((l) => JSON.parse(l));
}

// The canvas as RGBA rows, read from a screenshot of the page, one pixel per CSS pixel.
export async function canvasPixels(page, w = Width, h = Height) {
  const png = await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width: w, height: h } });
  const url = 'data:image/png;base64,' + Buffer.from(png).toString('base64');
  return page.evaluate(async (src, w, h) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = new OffscreenCanvas(w, h);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, w, h);
    return Array.from(g.getImageData(0, 0, w, h).data);
  }, url, w, h);
}

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
// Reading the RGBA rows of a screen `w` pixels wide.
export const pixelAt = (px, w, x, y) => px.slice((y * w + x) * 4, (y * w + x) * 4 + 3);
export const luma = ([r, g, b]) => (r + g + b) / 3;
// Pixels of a band that are near white: the captions' text.
export function brightPixels(px, w, x0, x1, y0, y1) {
  let n = 0;
  for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (luma(pixelAt(px, w, x, y)) > 215) ++n;
  return n;
}
// Mean x of the lane's dark grey pixels in a band of rows: the camera follows the column, so
// steering right moves the lane left on screen.
export function laneCentreOf(px, w, y0, y1) {
  let sum = 0, n = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = 0; x < w; ++x) {
      const [r, g, b] = pixelAt(px, w, x, y);
      if (luma([r, g, b]) < 110 && Math.abs(r - b) < 16) { sum += x; ++n; }
    }
  }
  return n > 0 ? sum / n : NaN;
}
