// The browser tests' driver: serves build/web/ on a port of its own (web/serve.py), starts
// Debian's Chromium headless (/usr/bin/chromium, or PAPERSTITCH_CHROMIUM) through the DevTools
// protocol with touch emulation on before any page loads, and gives the tests a page of the game
// with a few helpers: fingers (several at once), the game's state dump, the saved data.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const site = process.env.PAPERSTITCH_WEB_SITE || path.join(repo, 'build', 'web');

export const WIDTH = 1280;
export const HEIGHT = 720;

// The static server, on a free port of the loopback address.
export async function startServer() {
  const child = spawn('python3', [path.join(repo, 'web', 'serve.py'), '--dir', site, '--host', '127.0.0.1',
                                  '--port', '0', '--quiet'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 10000);
    child.stdout.on('data', (d) => {
      text += d;
      const m = /on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
  return { url, stop: () => child.kill() };
}

// Chromium headless, drawing WebGL with its software renderer (SwiftShader); as root (CI) it
// needs --no-sandbox.
export async function startBrowser() {
  return chromium.launch({
    executablePath: process.env.PAPERSTITCH_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required'],
  });
}

// A page of the game at `address` (relative to the site), in a browser context whose touch
// emulation is on from the start; `context` may be given to share the browser's storage.
export async function openGame(browser, base, address = '', { context } = {}) {
  const ctx = context || await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT }, hasTouch: true,
                                                    deviceScaleFactor: 1 });
  const page = await ctx.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.goto(new URL(address, base).href);
  await page.waitForFunction(() => window.paperstitch && window.paperstitch.started, null, { timeout: 60000 });
  const cdp = await ctx.newCDPSession(page);
  return { page, context: ctx, cdp, log };
}

// The game's state dump now.
export function stateDump(page) {
  return page.evaluate(() => window.paperstitch.stateDump());
}

// Waits until `test(dump)` holds (polled every 100 ms), and answers the dump.
export async function waitForState(page, test, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let dump = null;
  while (Date.now() < end) {
    dump = await stateDump(page);
    if (dump && test(dump)) return dump;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out waiting for ' + what + (dump ? ' (scene ' + dump.activeScene + ', frame ' + dump.frame + ')' : ''));
}

export function findObject(dump, predicate) {
  return dump.objects.find(predicate);
}

export function player(dump) {
  return dump.objects.find((o) => o.tag === 'Player' && o.activeInHierarchy);
}

// Fingers on the touch screen, as the page's touch events ({id, x, y} in CSS pixels from the
// top left): touchStart and touchMove list every finger down; touchEnd lists the fingers that
// lift (none: all of them).
export async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

export async function tap(cdp, page, x, y) {
  await touch(cdp, 'touchStart', [{ id: 1, x, y }]);
  await page.waitForTimeout(120);
  await touch(cdp, 'touchEnd', []);
}

// The native build's program, for pictures and dumps to compare with.
export const nativeProgram = process.env.PAPERSTITCH_NATIVE || path.join(repo, 'build', 'test', 'app', 'paperstitch');

// Decodes a PNG's pixels in the page (the browser reads PNGs): width, height, RGBA bytes.
export async function decodePng(page, bytes) {
  const data = await page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let s = '';
    for (let i = 0; i < px.length; i += 32768) s += String.fromCharCode.apply(null, px.subarray(i, i + 32768));
    return { width: bitmap.width, height: bitmap.height, rgba: btoa(s) };
  }, Buffer.from(bytes).toString('base64'));
  return { width: data.width, height: data.height, rgba: Buffer.from(data.rgba, 'base64') };
}

// How far two pictures of one size are apart: the mean absolute difference per channel (0..255)
// and the share of pixels that differ by more than `threshold` in any channel.
export function compareImages(a, b, threshold = 48) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('the pictures differ in size');
  let sum = 0;
  let far = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgba[i + c] - b.rgba[i + c]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > threshold) ++far;
  }
  const pixels = a.rgba.length / 4;
  return { mean: sum / (pixels * 3), farShare: far / pixels };
}
