// Figures of the browser build, not a test: the download (every file of the page as a server sends
// it, gzip- or brotli-compressed but for the already compressed images; the sounds are in the data file), and
// over RUNS fresh browsers (default 3) the time from navigation to the first frame and the frame rate
// of the built-in player's level 10, at full speed and with the CPU throttled 4x (a mid-range
// phone's), min and median, beside an empty page's frame rate in the same browser right after (the
// most the machine gives then); also the frames of the level's slowest second, where a burst (the paint
// spray's hundreds of flecks) shows that the level's average hides. With --profile, each run also samples the page's main thread over the
// level and prints what its time went to (a build with WOODLINE_WEB_PROFILING=ON names the game's own
// functions). Usage: node tests/web/measure.mjs [build/web] [runs] [--profile]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { firstFrame, launch, lines, phonePage, serve } from './browser.mjs';

const profiling = process.argv.includes('--profile');
const positional = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const site = positional[0] || 'build/web';
const runs = Number(positional[1] || 3);

// Where a CPU profile's samples went, as shares of the sampled time: each sample counts for the first
// of these it finds on its stack, innermost first; the rest of a frame's work counts as 'frame, other'.
const buckets = [
  ['idle', (f) => f === '(idle)'],
  ['WebGL reads (wait for the GPU process)', (f) => /^(getParameter|getError|readPixels|getBufferSubData)$/.test(f)],
  ['garbage collection', (f) => f === '(garbage collector)'],
  ['audio', (f) => /onaudioprocess|HandleAudioProcess/.test(f)],
  ['frame: rendering', (f) => f.startsWith('Engine::Renderer::Run')],
  ['frame: physics', (f) => f.startsWith('Engine::PhysicsWorld::Run')],
  ['frame: GUI', (f) => f.startsWith('Engine::GuiLayer::Run')],
  ['frame: other', (f) => /Browser_mainLoop_runner|BrowserRunner::Frame/.test(f)],
];
function breakdown(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const share = new Map();
  let total = 0;
  profile.samples.forEach((id, i) => {
    const dt = profile.timeDeltas[i];
    total += dt;
    let name = 'other (browser, page scripts)';
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const f = byId.get(at).callFrame.functionName;
      const hit = buckets.find(([, match]) => match(f));
      if (hit) { name = hit[0]; break; }
    }
    share.set(name, (share.get(name) || 0) + dt);
  });
  return [...share].sort((a, b) => b[1] - a[1]).map(([k, v]) => `${(100 * v / total).toFixed(1)}% ${k}`).join(', ');
}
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
  const firsts = [], rates = [], blanks = [], worst = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await launch();
    const { page } = await phonePage(browser);
    // The time of every frame the page shows, from the start.
    await page.evaluateOnNewDocument(() => {
      window.woodlineFrameTimes = [];
      const tick = (t) => { window.woodlineFrameTimes.push(t); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    if (throttle > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.goto(server.url + '?autoplay=1&levels=1&level=10&seed=3');
    firsts.push(await firstFrame(page, 120000));
    const cdp = profiling ? await page.createCDPSession() : null;
    if (cdp) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
      await cdp.send('Profiler.start');
    }
    await page.waitForFunction(() => window.woodlineLines.some((l) => l.includes('"wallTime"')),
                               { timeout: 300000, polling: 250 });
    if (cdp) {
      const { profile } = await cdp.send('Profiler.stop');
      console.log(`main thread over the level${throttle > 1 ? `, CPU throttled ${throttle}x` : ''}: ${breakdown(profile)}`);
    }
    const [level] = await lines(page, 'level');
    if (level.level !== 10) throw new Error(`measure.mjs: the player played level ${level.level}, not 10`);
    const [report] = await lines(page, 'wallTime');
    rates.push(report.frames / report.wallTime);
    // Over the level's last wallTime seconds: the fewest frames shown in any one second.
    worst.push(await page.evaluate((seconds) => {
      const t = window.woodlineFrameTimes, from = t[t.length - 1] - seconds * 1000;
      let fewest = Infinity, at = 0;
      for (let a = t.findIndex((x) => x >= from), b = a; b < t.length; ++b) {
        while (t[b] - t[a] > 1000) ++a;
        if (t[b] - from >= 1000 && b - a < fewest) [fewest, at] = [b - a, (t[a] - from) / 1000];
      }
      return { fewest, at };
    }, report.wallTime));
    // The floor: the frame rate this browser gives an empty page right after, as loaded as the game's.
    await page.setContent('<html><body></body></html>');
    blanks.push(await page.evaluate(() => new Promise((done) => {
      let n = 0, t0 = 0;
      const tick = (t) => {
        if (!t0) t0 = t;
        if (t - t0 < 3000) { ++n; requestAnimationFrame(tick); } else done((n - 1) / ((t - t0) / 1000));
      };
      requestAnimationFrame(tick);
    })));
    await browser.close();
  }
  const label = throttle > 1 ? `, CPU throttled ${throttle}x` : '';
  console.log(`load to first frame (ms${label}): ${summary(firsts)}`);
  console.log(`level 10 frames per second${label}: ${summary(rates)}; an empty page's: ${summary(blanks)}; ` +
              `ratio ${summary(rates.map((r, k) => r / blanks[k]).map((x) => x * 100))}%; ` +
              `its slowest second's frames: ${summary(worst.map((w) => w.fewest))} ` +
              `(from ${worst.map((w) => w.at.toFixed(1)).join(', ')} s in)`);
}
await server.close();
