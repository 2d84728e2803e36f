// Runs before main: the query string becomes the command line, and the data folder is an
// IndexedDB-backed folder loaded before the game reads its saved progress.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  const args = [];
  const q = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  // Flags take 1 to turn on; the numbers pass through. Anything else is not an option of the page.
  for (const flag of ['autoplay', 'lose']) if (q.get(flag) === '1') args.push('--' + flag);
  for (const option of ['levels', 'seed', 'scene']) if (q.has(option)) args.push('--' + option, q.get(option));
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
})();
