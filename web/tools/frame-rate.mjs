// Measures the web build's frame rate in headless Chromium (its WebGL is the software
// SwiftShader, so the picture's filling is paid on the processor): opens a scene of build/web/
// at a given size, lets it settle, then times the animation frames the page gets for a while and
// prints frames a second, the median, the 99th-percentile and the longest frame, with the
// machine's load and when the page showed its first picture. The browser and the server are the browser tests' (web/tests/harness.js).
//
//   node web/tools/frame-rate.mjs                         Level2, 1280 x 720, 3 runs of 10 s
//   node web/tools/frame-rate.mjs --scene Level1 --width 640 --height 360 --seconds 5 --runs 2
//   node web/tools/frame-rate.mjs --walk                  the player walks right meanwhile
//   taskset -c 0,1 node web/tools/frame-rate.mjs          on two cores only (Chromium inherits it)
//
// Needs build/web/ (./scripts/web.sh --build-only) and web/tests/node_modules (web/test.sh
// installs it). The frames are the page's requestAnimationFrame callbacks, which the game's own
// frame loop shares: a frame the browser could not draw in time is a longer gap.
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const tests = path.join(here, '..', 'tests');
// The harness imports playwright-core from web/tests/node_modules, beside itself.
const h = await import(pathToFileURL(path.join(tests, 'harness.js')).href);

const options = { scene: 'Level2', width: 1280, height: 720, seconds: 10, runs: 3, settle: 2, walk: false };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const a = argv[i];
  const value = () => {
    if (i + 1 >= argv.length) throw new Error(a + ' needs a value');
    return argv[++i];
  };
  switch (a) {
    case '--scene': options.scene = value(); break;
    case '--width': options.width = Number(value()); break;
    case '--height': options.height = Number(value()); break;
    case '--seconds': options.seconds = Number(value()); break;
    case '--runs': options.runs = Number(value()); break;
    case '--settle': options.settle = Number(value()); break;
    case '--walk': options.walk = true; break;
    case '-h': case '--help':
      console.log('usage: node web/tools/frame-rate.mjs [--scene S] [--width W] [--height H] [--seconds N] ' +
                  '[--runs N] [--settle N] [--walk]');
      process.exit(0);
    default: throw new Error('unknown option ' + a + ' (see --help)');
  }
}
for (const k of ['width', 'height', 'seconds', 'runs', 'settle']) {
  if (!(options[k] > 0)) throw new Error('--' + k + ' must be a positive number');
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const load = () => os.loadavg()[0].toFixed(1);
const server = await h.startServer();
const browser = await h.startBrowser();
try {
  console.log(`# ${options.scene} at ${options.width} x ${options.height}, ${options.runs} runs of ` +
              `${options.seconds} s, ${os.cpus().length} processors, affinity as started`);
  for (let run = 1; run <= options.runs; ++run) {
    const context = await browser.newContext({ viewport: { width: options.width, height: options.height },
                                               deviceScaleFactor: 1 });
    const page = await context.newPage();
    const address = new URL('?arg=--scene&arg=' + encodeURIComponent(options.scene), server.url).href;
    await page.goto(address);
    await page.waitForFunction(() => window.paperstitch && window.paperstitch.started, null, { timeout: 60000 });
    await h.waitForState(page, (d) => d.activeScene === options.scene && d.time.sinceSceneLoad > options.settle,
                         options.scene, 60000);
    if (options.walk) {
      await page.focus('#canvas');
      await page.keyboard.down('ArrowRight');
    }
    const firstPicture = await page.evaluate(() => window.paperstitch.firstFrameMs);
    const loadBefore = load();
    const before = await h.stateDump(page);
    const gaps = await page.evaluate((seconds) => new Promise((resolve) => {
      const times = [];
      const end = performance.now() + seconds * 1000;
      const step = (t) => {
        times.push(t);
        if (t < end) requestAnimationFrame(step);
        else resolve(times.slice(1).map((x, i) => x - times[i]));
      };
      requestAnimationFrame(step);
    }), options.seconds);
    const after = await h.stateDump(page);
    if (options.walk) await page.keyboard.up('ArrowRight');
    await context.close();

    const total = gaps.reduce((a, b) => a + b, 0);
    const sorted = [...gaps].sort((a, b) => a - b);
    const result = {
      fps: (gaps.length * 1000) / total,
      median: percentile(sorted, 50),
      p99: percentile(sorted, 99),
      longest: sorted[sorted.length - 1],
      gameFrames: after.frame - before.frame,
    };
    console.log(`run ${run}: ${result.fps.toFixed(1)} frames/s, median ${result.median.toFixed(1)} ms, ` +
                `99th percentile ${result.p99.toFixed(1)} ms, longest ${result.longest.toFixed(1)} ms ` +
                `(${gaps.length} frames, the game stepped ${result.gameFrames}; first picture ` +
                `${(firstPicture / 1000).toFixed(2)} s after navigation; load ${loadBefore} -> ${load()})`);
  }
} finally {
  await browser.close();
  server.stop();
}
