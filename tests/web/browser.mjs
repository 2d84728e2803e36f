// Shared by the browser tests: serves the built page from a folder on 127.0.0.1 and opens it in
// Debian's headless Chromium (WebGL 2 through SwiftShader) as a portrait touch phone.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

export const Width = 540;
export const Height = 960;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// A static file server for `root`, on a free loopback port.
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
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((ok) => server.close(ok)) };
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

// The canvas as RGBA rows, read from a screenshot of the page.
export async function canvasPixels(page) {
  const png = await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width: Width, height: Height } });
  const url = 'data:image/png;base64,' + Buffer.from(png).toString('base64');
  return page.evaluate(async (src, w, h) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = new OffscreenCanvas(w, h);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return Array.from(g.getImageData(0, 0, w, h).data);
  }, url, Width, Height);
}
