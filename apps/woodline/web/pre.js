// Runs before main: the query string becomes the command line, and the data folder is an
// IndexedDB-backed folder loaded before the game reads its saved progress. Then the phone's side:
// the canvas's pixel ratio, the safe-area insets, and pausing while the page is hidden.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  const args = [];
  const q = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  // Flags take 1 to turn on; the numbers pass through. Anything else is not an option of the page.
  for (const flag of ['autoplay', 'lose']) if (q.get(flag) === '1') args.push('--' + flag);
  for (const option of ['levels', 'seed', 'scene']) if (q.has(option)) args.push('--' + option, q.get(option));
  if (q.has('level')) args.push('--from-level', q.get('level'));
  Module.arguments = args;

  const dataDir = '/home/web_user/.local/share/woodline';
  Module.preRun = (Module.preRun || []).concat([function () {
    let path = '';
    for (const part of dataDir.split('/').slice(1)) {
      path += '/' + part;
      try { FS.mkdir(path); } catch (e) { /* exists */ }
    }
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('woodline-data');
    FS.syncfs(true, function (err) {
      if (err) console.warn('woodline: cannot load saved progress: ' + err);
      removeRunDependency('woodline-data');
    });
  }]);

  if (typeof window === 'undefined') return;

  // SDL sizes the canvas from devicePixelRatio. Above 2 the fill cost grows with its square (3x a
  // 390-point phone is 3 million pixels a frame, 2.25 times 2x) while the flat-shaded scene and the HUD's
  // text look no sharper at arm's length; this page is the only reader, so the cap goes here.
  const MaxPixelRatio = 2;
  const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable !== false) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: () => Math.min(ratio.get.call(window) || 1, MaxPixelRatio),
    });
  }

  // The insets come from the CSS env() values a hidden probe takes as its padding.
  Module.woodlineSendInsets = function () {
    const probe = document.getElementById('safe-area');
    if (!probe || !Module.woodlineRunning) return;
    const s = getComputedStyle(probe);
    const px = (v) => parseFloat(v) || 0;
    Module._woodline_page_insets(px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom));
  };

  // The canvas takes the visual viewport (what is on screen past bars and keyboards); SDL then reads
  // its new size from the window's resize event.
  const fit = function () {
    const canvas = Module.canvas, vv = window.visualViewport;
    if (canvas && vv) {
      canvas.style.width = vv.width + 'px';
      canvas.style.height = vv.height + 'px';
    }
    Module.woodlineSendInsets();
  };
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', () => { fit(); window.dispatchEvent(new Event('resize')); });
  }
  window.addEventListener('orientationchange', fit);
  Module.preRun.push(fit);

  // The game's calls exist once it runs its frames (Module.woodlineRunning).
  const hide = (hidden) => { if (Module.woodlineRunning) Module._woodline_page_hidden(hidden ? 1 : 0); };
  document.addEventListener('visibilitychange', () => hide(document.hidden));
  // Backgrounded, a phone may end the page without another event: the store was saved on hide.
  window.addEventListener('pagehide', () => hide(true));
  window.addEventListener('pageshow', (e) => { if (e.persisted) hide(document.hidden); });
})();
