// The page's side of the game in a browser: checks what the browser can do, shows the loading
// bar, loads the saved data folder from the browser's storage (IndexedDB) before the game starts
// and writes it back after every save, starts the sound on the first tap, offers screenshots as
// downloads and says when the game has ended.
//
// The address may ask for a run other than play (for tests and tools):
//   ?replay=replays/whole-game.jsonl   play a replay of the content headless at full speed; its
//                                      state dump is then in window.paperstitch.dump
//   ?arg=--scene&arg=Level2            command-line options for the game, as natively
// window.paperstitch tells a test how the game is doing: started, ended, code, dump, frames of
// the log (log), and flush() (a promise: every save written to the browser's storage).
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const state = (window.paperstitch = {
    started: false, ended: false, code: null, dump: null, log: [], firstFrameMs: null, runMs: null,
    flush: () => syncQueue,
    // The game's state dump now (docs/state-dump.md), or null before the game runs.
    stateDump: () => {
      const text = Module.ccall('paperstitch_state_dump', 'string', [], []);
      return text ? JSON.parse(text) : null;
    },
  });

  function showMessage(text, buttonText, onClick) {
    $('loading').hidden = true;
    $('message-text').textContent = text;
    const b = $('message-button');
    b.hidden = !buttonText;
    if (buttonText) {
      b.textContent = buttonText;
      b.onclick = onClick;
    }
    $('message').hidden = false;
  }

  // ---- what the browser can do ------------------------------------------------------------
  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(c.getContext('webgl2') || c.getContext('webgl') || c.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('Paperstitch needs WebAssembly, which this browser does not have (or has switched off). ' +
                'Try a current version of Chrome, Firefox, Safari or Edge.');
    return;
  }
  if (!hasWebGL()) {
    showMessage('Paperstitch needs WebGL to draw, which this browser does not have (or has switched off). ' +
                'Try switching on hardware acceleration, or another browser.');
    return;
  }

  // ---- the run asked for ------------------------------------------------------------------
  const params = new URLSearchParams(location.search);
  const contentFolder = '/paperstitch/share/paperstitch';
  const dumpFile = '/tmp/paperstitch-state.json';
  let args = params.getAll('arg');
  const replay = params.get('replay');
  const headless = replay !== null || args.includes('--headless');
  if (replay !== null) {
    // A replay of the content, at full speed, in a data folder of its own (the saved game is
    // left alone); its state dump is handed to the page.
    const safe = replay.replace(/^\/+/, '').split('/').filter((s) => s && s !== '..').join('/');
    args = ['--headless', '--replay', contentFolder + '/' + safe, '--dump-state', dumpFile,
            '--data-dir', '/tmp/replay-data'].concat(args);
  }

  // ---- sound starts with the first tap ----------------------------------------------------
  // Browsers keep an audio context silent until the page is touched, clicked or typed at.
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = function (...a) {
      const ctx = new Original(...a);
      audioContexts.push(ctx);
      return ctx;
    };
    window[name].prototype = Original.prototype;
  }
  function resumeSound() {
    for (const ctx of audioContexts) if (ctx.state === 'suspended') ctx.resume();
  }
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  }

  // ---- full screen ------------------------------------------------------------------------
  const root = document.documentElement;
  const fullscreenButton = $('fullscreen');
  const canFullscreen = !!(root.requestFullscreen || root.webkitRequestFullscreen);
  function updateFullscreenButton() {
    const on = !!(document.fullscreenElement || document.webkitFullscreenElement);
    fullscreenButton.hidden = !canFullscreen || on || headless || !state.started;
  }
  fullscreenButton.addEventListener('click', () => {
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    Promise.resolve(request.call(root)).then(() => {
      // A phone plays sideways; where the browser allows it, full screen holds it there.
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', updateFullscreenButton);
  document.addEventListener('webkitfullscreenchange', updateFullscreenButton);

  // ---- the saved data folder --------------------------------------------------------------
  // Saves are written to the browser's storage one after another: a save made while one is
  // being written is written after it.
  let syncQueue = Promise.resolve();
  function persist() {
    syncQueue = syncQueue.then(() => new Promise((resolve) => {
      FS.syncfs(false, (err) => {
        if (err) console.warn('[Web] Could not write the saved data to the browser\'s storage:', err);
        resolve();
      });
    }));
    return syncQueue;
  }

  // ---- downloads --------------------------------------------------------------------------
  let toastTimer = 0;
  function offer(path) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return;
    }
    const name = path.split('/').pop();
    const url = URL.createObjectURL(new Blob([bytes], { type: name.endsWith('.png') ? 'image/png' : 'application/octet-stream' }));
    const toast = $('toast');
    toast.textContent = '';
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = 'Download ' + name;
    toast.append('Screenshot taken. ', link);
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { toast.hidden = true; }, 8000);
    link.click();
  }

  // ---- the loading bar --------------------------------------------------------------------
  function setProgress(done, total) {
    $('loading-fill').style.width = (total > 0 ? Math.min(100, (100 * done) / total) : 0) + '%';
  }

  // ---- the game module --------------------------------------------------------------------
  window.Module = {
    canvas,
    print: (text) => {
      state.log.push(text);
      if (state.log.length > 2000) state.log.shift();
      console.log(text);
    },
    printErr: (text) => {
      state.log.push(text);
      if (state.log.length > 2000) state.log.shift();
      console.warn(text);
    },
    setStatus: (text) => {
      // "Downloading data... (12345/67890)" while the content loads.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        setProgress(Number(m[1]), Number(m[2]));
        $('loading-text').textContent = 'Loading Paperstitch\u2026 ' + Math.round(Number(m[1]) / 1048576 * 10) / 10 +
          ' of ' + Math.round(Number(m[2]) / 1048576 * 10) / 10 + ' MB';
      }
    },
    onAbort: (what) => showMessage('Paperstitch stopped: ' + what, 'Reload', () => location.reload()),
    onRuntimeInitialized: () => {
      setProgress(1, 1);
      // The persistent data folder (preferences, the saved checkpoint, settings, screenshots):
      // loaded from the browser's storage before the game starts.
      FS.mkdir('/persistent');
      FS.mount(FS.filesystems.IDBFS, {}, '/persistent');
      FS.syncfs(true, (err) => {
        if (err) console.warn('[Web] Could not read the saved data from the browser\'s storage:', err);
        start();
      });
    },
    paperstitchSaved: () => { persist(); },
    paperstitchOffer: (path) => offer(path),
    paperstitchEnded: (code) => {
      state.runMs = performance.now() - startedAt;
      state.ended = true;
      state.code = code;
      if (replay !== null) {
        try {
          state.dump = new TextDecoder().decode(FS.readFile(dumpFile));
        } catch (e) {
          state.dump = null;
        }
      }
      persist().then(() => {
        if (headless) return;
        // Quit on the menu: a page cannot close its own tab, so it says what quitting did.
        showMessage(code === 0 ? 'You have quit Paperstitch. Your progress is saved in this browser; ' +
                                 'close the tab, or play again.'
                               : 'Paperstitch stopped (exit code ' + code + ').',
                    'Play again', () => location.reload());
      });
    },
  };

  let startedAt = 0;
  function start() {
    startedAt = performance.now();
    $('loading').hidden = true;
    state.started = true;
    updateFullscreenButton();
    canvas.focus();
    // The first picture: the first animation frame after the game's first frame.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      state.firstFrameMs = performance.now();  // since the navigation began
    }));
    try {
      Module.callMain(args);
    } catch (e) {
      if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
    }
  }

  // The canvas takes the keys once touched, and the page never scrolls or zooms under a finger.
  canvas.addEventListener('pointerdown', () => canvas.focus());
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
  document.addEventListener('gesturestart', (e) => e.preventDefault());

  const script = document.createElement('script');
  script.src = 'paperstitch.js';
  script.onerror = () => showMessage('The game\'s files could not be loaded. Check the connection and reload.',
                                     'Reload', () => location.reload());
  document.body.appendChild(script);
})();
