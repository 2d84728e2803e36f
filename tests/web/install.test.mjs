// The page as an installable app: its manifest and icons, and a second build served after a
// first visit: that visit says an update is ready, the next one runs the new build.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { firstFrame, phonePage, serve, sharedBrowser } from './browser.mjs';

const site = process.env.WOODLINE_WEB_DIR;
assert.ok(site, 'WOODLINE_WEB_DIR names the built page folder');
const siteScript = join(dirname(fileURLToPath(import.meta.url)), '../../apps/woodline/web/site.mjs');

const web = sharedBrowser(site);

describe('the installable page', () => {
  test('the manifest names the game, portrait and full screen, with icons of the sizes it lists', async () => {
    const context = await web.browser.createBrowserContext();
    try {
      const { page } = await phonePage(context);
      await page.goto(web.server.url);
      const m = await page.evaluate(async () => {
        const href = document.querySelector('link[rel=manifest]').href;
        const manifest = await (await fetch(href)).json();
        for (const icon of manifest.icons) {
          const img = new Image();
          img.src = new URL(icon.src, href);
          await img.decode();
          icon.drawn = `${img.naturalWidth}x${img.naturalHeight}`;
        }
        return manifest;
      });
      assert.equal(m.name, 'Woodline');
      assert.ok(m.short_name && m.short_name.length <= 12);
      assert.equal(m.orientation, 'portrait');
      assert.equal(m.display, 'fullscreen');
      assert.match(m.theme_color, /^#[0-9a-f]{6}$/);
      for (const icon of m.icons) assert.equal(icon.drawn, icon.sizes, icon.src);
      assert.ok(m.icons.some((i) => i.sizes === '192x192') && m.icons.some((i) => i.sizes === '512x512' && i.purpose === 'maskable'));
    } finally {
      await context.close();
    }
  });

  test('a second build is taken at the next visit, the visit that found it saying so', async () => {
    const second = mkdtempSync(join(tmpdir(), 'woodline-second-build-'));
    const context = await web.browser.createBrowserContext();
    const own = await serve(site);
    try {
      for (const f of ['index.html', 'woodline.js', 'woodline.wasm', 'woodline.data', 'manifest.webmanifest', 'sw.js',
                       'icon-180.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png']) {
        cpSync(join(site, f), join(second, f));
      }
      const page2 = readFileSync(join(second, 'index.html'), 'utf8').replace('<head>', '<head>\n<meta name="test-build" content="2">');
      writeFileSync(join(second, 'index.html'), page2);
      execFileSync(process.execPath, [siteScript, second]);
      const build = (dir) => /const Build = '([0-9a-f]+)'/.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1];
      assert.notEqual(build(second), build(site), 'the changed page is a new build');

      const { page, errors } = await phonePage(context);
      const marker = () => page.evaluate(() => document.querySelector('meta[name=test-build]')?.content || '1');
      await page.goto(own.url);
      await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 60000, polling: 250 });
      await firstFrame(page);
      assert.equal(await page.$eval('#update', (e) => getComputedStyle(e).display), 'none', 'no notice on a first visit');

      own.setRoot(second);
      await page.reload();
      await firstFrame(page);
      assert.equal(await marker(), '1', 'this visit still runs the build it started with');
      await page.waitForFunction(() => getComputedStyle(document.getElementById('update')).display !== 'none',
                                 { timeout: 60000, polling: 250 });

      await page.reload();
      await firstFrame(page);
      assert.equal(await marker(), '2', 'the next visit runs the new build');
      const caches = await page.evaluate(() => caches.keys());
      assert.deepEqual(caches, ['woodline-' + build(second)], 'only the new build is kept');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      await own.close();
      rmSync(second, { recursive: true, force: true });
    }
  });
});
