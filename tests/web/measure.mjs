// Figures of the browser build, not a test: the download (wasm, data and script as a server
// sends them gzip-compressed), and over RUNS fresh browsers (default 3) the time from navigation
// to the first frame and the frame rate of the built-in player's level 1 (min and median).
// Usage: node tests/web/measure.mjs [build/web] [runs]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { firstFrame, launch, lines, phonePage, serve } from './browser.mjs';

const site = process.argv[2] || 'build/web';
const runs = Number(process.argv[3] || 3);
let total = 0;
for (const f of ['woodline.wasm', 'woodline.data', 'woodline.js', 'index.html']) {
  const raw = readFileSync(join(site, f));
  const gz = gzipSync(raw, { level: 9 }).length;
  total += gz;
  console.log(`${f}: ${raw.length} bytes, ${gz} gzip-compressed`);
}
console.log(`download: ${total} bytes gzip-compressed`);

const server = await serve(site);
const firsts = [], rates = [];
for (let i = 0; i < runs; ++i) {
  const browser = await launch();
  const { page } = await phonePage(browser);
  await page.goto(server.url + '?autoplay=1&levels=1&seed=3');
  firsts.push(await firstFrame(page));
  await page.waitForFunction(() => window.woodlineLines.some((l) => l.includes('"wallTime"')),
                             { timeout: 170000, polling: 250 });
  const [report] = await lines(page, 'wallTime');
  rates.push(report.frames / report.wallTime);
  await browser.close();
}
await server.close();
const summary = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return `min ${s[0].toFixed(1)}, median ${s[Math.floor(s.length / 2)].toFixed(1)}`;
};
console.log(`load to first frame (ms): ${summary(firsts)}`);
console.log(`level 1 frames per second: ${summary(rates)}`);
