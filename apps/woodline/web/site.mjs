// Finishes the page folder after the link: copies the page and its manifest from this folder,
// draws the icons, and writes the service worker with the list of the build's files and their
// content hash. Run again on a changed folder (without --from) it only renews the worker.
// Usage: node site.mjs <site folder> [--from <folder of the page's sources>]
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const site = args[0];
if (!site || !existsSync(join(site, 'woodline.wasm'))) {
  console.error(`site.mjs: '${site}' is not a built page folder (no woodline.wasm); usage: node site.mjs <site> [--from <dir>]`);
  process.exit(1);
}
const from = args[1] === '--from' ? args[2] : null;
if (from) for (const f of ['index.html', 'manifest.webmanifest']) copyFileSync(join(from, f), join(site, f));

// --- icons -------------------------------------------------------------------------------------

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
// RGBA rows (0-255) as a PNG file.
function png(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    raw[y * (size * 4 + 1)] = 0; // no filter
    rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                        chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const Wood = [120, 82, 50], DarkWood = [72, 47, 29], Lane = [70, 70, 74], Edge = [40, 40, 44];
const Discs = [[236, 94, 72], [246, 196, 76], [86, 182, 160]];

// The game's picture in unit coordinates (0..1, y down): a grained board, the grey lane running
// up it in perspective, and the column of three discs on the lane. Null outside a rounded square
// when `rounded`; maskable icons fill the whole square and keep the picture inside the safe circle.
function colour(u, v, rounded, zoom) {
  if (rounded) {
    const r = 0.18, dx = Math.max(Math.abs(u - 0.5) - (0.5 - r), 0), dy = Math.max(Math.abs(v - 0.5) - (0.5 - r), 0);
    if (dx * dx + dy * dy > r * r) return null;
  }
  const x = (u - 0.5) / zoom + 0.5, y = (v - 0.5) / zoom + 0.5;
  const grain = 0.5 + 0.5 * Math.sin(y * 60 + Math.sin(x * 9) * 2.5 + Math.sin(x * 31) * 0.4);
  let c = mix(DarkWood, Wood, 0.35 + 0.65 * grain);
  const half = 0.08 + 0.22 * Math.max(0, Math.min(1, y)); // the lane widens towards the viewer
  const off = Math.abs(x - 0.5);
  if (off < half) c = off > half - 0.018 ? Edge : Lane;
  for (let i = 0; i < Discs.length; ++i) {
    const cy = 0.66 - i * 0.13, rx = 0.17, ry = 0.06;
    const side = (x - 0.5) / rx, top = (y - cy) / ry;
    if (Math.abs(side) < 1 && y > cy && y < cy + 0.07) c = mix(Discs[i], [0, 0, 0], 0.3); // the disc's rim
    if (Math.abs(side) < 1 && Math.abs(side) ** 2 + ((y - cy - 0.07) / ry) ** 2 < 1) c = mix(Discs[i], [0, 0, 0], 0.3);
    if (side * side + top * top < 1) c = mix(Discs[i], [255, 255, 255], 0.12 * (1 - top));
  }
  return c;
}

function icon(size, rounded, zoom) {
  const px = Buffer.alloc(size * size * 4);
  const n = 3; // samples a side, so the edges are smooth
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; ++sy) {
        for (let sx = 0; sx < n; ++sx) {
          const c = colour((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size, rounded, zoom);
          if (!c) continue;
          r += c[0]; g += c[1]; b += c[2]; a += 1;
        }
      }
      const o = (y * size + x) * 4;
      if (a > 0) { px[o] = r / a; px[o + 1] = g / a; px[o + 2] = b / a; }
      px[o + 3] = (255 * a) / (n * n);
    }
  }
  return png(size, px);
}

const icons = { 'icon-180.png': [180, false, 1], 'icon-192.png': [192, true, 1], 'icon-512.png': [512, true, 1],
                'icon-maskable-512.png': [512, false, 0.8] };
for (const [name, [size, rounded, zoom]] of Object.entries(icons)) {
  if (from || !existsSync(join(site, name))) writeFileSync(join(site, name), icon(size, rounded, zoom));
}

// --- service worker ----------------------------------------------------------------------------

const template = readFileSync(join(here, 'sw.js'), 'utf8');
// Every file of the page: the folder's top level (the build tree below it is not the page's).
const files = readdirSync(site).filter((f) => f !== 'sw.js' && statSync(join(site, f)).isFile()).sort();
const hash = createHash('sha256').update(template);
for (const f of files) hash.update(f + '\0').update(readFileSync(join(site, f)));
const build = hash.digest('hex').slice(0, 16);
const list = ['./', ...files.map((f) => './' + f)];
writeFileSync(join(site, 'sw.js'), template.replace('@BUILD@', build).replace('@FILES@', JSON.stringify(list)));
console.log(`site.mjs: ${files.length} files, build ${build}`);
