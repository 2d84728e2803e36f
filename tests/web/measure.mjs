// Figures of the browser build, not a test: the download (every file of the page as a server sends
// it, gzip- or brotli-compressed but for the already compressed images; the sounds are in the data file), and
// over RUNS fresh browsers (default 3) the time from navigation to the first frame and the frame rate
// of the built-in player's level 10, at full speed and with the CPU throttled 4x (a mid-range
// phone's), min and median. Usage: node tests/web/measure.mjs [build/web] [runs]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { firstFrame, launch, lines, phonePage, serve } from './browser.mjs';

const site = process.argv[2] || 'build/web';
const runs = Number(process.argv[3] || 3);
let gzTotal = 0, brTotal = 0;
for (const f of readdirSync(site).filter((f) => statSync(join(site, f)).isFile()).sort()) {
  const raw = readFileSync(join(site, f));
  const packed = extname(f) === '.png';
  const gz = packed ? raw.length : gzipSync(raw, { level: 9 }).length;
  const br = packed ? raw.length : brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  gzTotal += gz;
  brTotal += br;
  console.log(`${f}: ${raw.length} bytes, ${gz} gzip, ${br} brotli`);
}
const mb = (n) => `${n} bytes (${(n / 1e6).toFixed(2)} MB)`;
console.log(`download: ${mb(gzTotal)} gzip, ${mb(brTotal)} brotli; the goal is at most 2.5 MB`);

const server = await serve(site);
const summary = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return `min ${s[0].toFixed(1)}, median ${s[Math.floor(s.length / 2)].toFixed(1)}`;
};
for (const throttle of [1, 4]) {
  const firsts = [], rates = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await launch();
    const { page } = await phonePage(browser);
    if (throttle > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.goto(server.url + '?autoplay=1&levels=1&level=10&seed=3');
    firsts.push(await firstFrame(page, 120000));
    await page.waitForFunction(() => window.woodlineLines.some((l) => l.includes('"wallTime"')),
                               { timeout: 300000, polling: 250 });
    const [level] = await lines(page, 'level');
    if (level.level !== 10) throw new Error(`measure.mjs: the player played level ${level.level}, not 10`);
    const [report] = await lines(page, 'wallTime');
    rates.push(report.frames / report.wallTime);
    await browser.close();
  }
  const label = throttle > 1 ? `, CPU throttled ${throttle}x` : '';
  console.log(`load to first frame (ms${label}): ${summary(firsts)}`);
  console.log(`level 10 frames per second${label}: ${summary(rates)}`);
}
await server.close();
