// The game in a real browser: Debian's Chromium, headless, with touch emulation on before the
// page loads, playing the web build (build/web/) served over HTTP.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as h from './harness.js';

let server;
let browser;

before(async () => {
  server = await h.startServer();
  browser = await h.startBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

// Screen points of the state dump (pixels from the bottom left) as the page's CSS pixels.
async function toPage(page, position) {
  const { w, h: height, cssW, cssH } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height };
  });
  return { x: (position[0] * cssW) / w, y: cssH - (position[1] * cssH) / height };
}

async function objectOnPage(page, dump, name) {
  const o = dump.objects.find((x) => x.name === name && x.activeInHierarchy);
  assert.ok(o, name + ' is in the scene');
  return toPage(page, o.position);
}

async function tapObject(game, name) {
  const dump = await h.stateDump(game.page);
  const at = await objectOnPage(game.page, dump, name);
  await h.tap(game.cdp, game.page, at.x, at.y);
}

async function newGame(game) {
  const menu = await h.waitForState(game.page, (d) => d.activeScene === 'Level0' && d.time.sinceSceneLoad > 1.5, 'the start menu');
  // On a touch screen the menu's hint speaks of taps, the joystick and the pause button, not keys.
  const hint = menu.objects.find((o) => o.name === 'Hint' && o.activeInHierarchy);
  const text = hint.components.find((c) => c.type === 'UiText').fields.text;
  assert.match(text, /^Tap a button to start/, 'the menu hint on a touch screen: ' + text);
  await tapObject(game, 'NewGameButton');
  return h.waitForState(game.page, (d) => d.activeScene === 'Level1' && h.player(d) && d.time.sinceSceneLoad > 1.5,
                        'Level1 after New game');
}

test('the start menu looks as it does in the native build', async () => {
  const frames = 90;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'paperstitch-web-'));
  const nativeShot = path.join(dir, 'native.png');
  execFileSync(h.nativeProgram, ['--headless', '--scene', 'Level0', '--frames', String(frames), '--width',
                                 String(h.WIDTH), '--height', String(h.HEIGHT), '--screenshot', nativeShot,
                                 '--data-dir', path.join(dir, 'data')],
               { stdio: 'ignore', env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' } });
  const game = await h.openGame(browser, server.url);
  try {
    await h.waitForState(game.page, (d) => d.activeScene === 'Level0' && d.frame >= frames, 'the menu');
    await game.page.evaluate(() => { document.getElementById('fullscreen').hidden = true; });
    const webShot = await game.page.screenshot({ path: path.join(dir, 'web.png') });
    const a = await h.decodePng(game.page, fs.readFileSync(nativeShot));
    const b = await h.decodePng(game.page, webShot);
    const d = h.compareImages(a, b);
    // The same picture but for the drift of the clouds and the pointer's drift of the layers
    // (the browser's frames are real time) and the renderers' rounding.
    assert.ok(d.mean < 6, `mean difference ${d.mean.toFixed(2)} per channel`);
    assert.ok(d.farShare < 0.05, `${(d.farShare * 100).toFixed(2)} % of the pixels differ much`);
  } finally {
    await game.context.close();
  }
});

test('a tap on New game starts Level1; the joystick walks the player and a second finger jumps', async () => {
  const game = await h.openGame(browser, server.url);
  try {
    let dump = await newGame(game);
    const start = h.player(dump).position;
    const stick = await objectOnPage(game.page, dump, 'Joystick');
    const jump = await objectOnPage(game.page, dump, 'JumpButton');

    // One finger holds the joystick pushed to the right.
    await h.touch(game.cdp, 'touchStart', [{ id: 1, x: stick.x, y: stick.y }]);
    for (let i = 1; i <= 6; ++i) {
      await h.touch(game.cdp, 'touchMove', [{ id: 1, x: stick.x + 12 * i, y: stick.y }]);
      await game.page.waitForTimeout(16);
    }
    await game.page.waitForTimeout(700);
    dump = await h.stateDump(game.page);
    const walked = h.player(dump).position;
    assert.ok(walked[0] > start[0] + 0.5, `the player walked right: x ${start[0]} -> ${walked[0]}`);

    // A second finger taps the jump button while the first still holds the joystick.
    const ground = walked[1];
    const held = { id: 1, x: stick.x + 72, y: stick.y };
    const second = { id: 2, x: jump.x, y: jump.y };
    await h.touch(game.cdp, 'touchStart', [held, second]);
    await game.page.waitForTimeout(80);
    await h.touch(game.cdp, 'touchEnd', [second]);  // the second finger lifts; the first stays
    let highest = -Infinity;
    const until = Date.now() + 900;
    while (Date.now() < until) {
      dump = await h.stateDump(game.page);
      highest = Math.max(highest, h.player(dump).position[1]);
      await game.page.waitForTimeout(30);
    }
    await h.touch(game.cdp, 'touchEnd', []);
    assert.ok(highest > ground + 0.5, `the player jumped: y ${ground} -> ${highest} at most`);
    assert.ok(h.player(dump).position[0] > walked[0], 'and kept walking while jumping');
  } finally {
    await game.context.close();
  }
});

test('a finger alone pauses a level: the pause button opens the panel, Resume plays on', async () => {
  const game = await h.openGame(browser, server.url, '?arg=--scene&arg=Level1');
  try {
    await h.waitForState(game.page, (d) => h.player(d) && d.time.sinceSceneLoad > 1.0, 'Level1');
    await tapObject(game, 'PauseButton');
    await h.waitForState(game.page, (d) => d.time.timeScale === 0 &&
                         d.objects.some((o) => o.name === 'ResumeButton' && o.activeInHierarchy), 'the pause panel');
    await tapObject(game, 'ResumeButton');
    await h.waitForState(game.page, (d) => d.time.timeScale === 1 &&
                         !d.objects.some((o) => o.name === 'ResumeButton' && o.activeInHierarchy), 'the level again');
  } finally {
    await game.context.close();
  }
});

test('the whole-game replay played in the browser ends on the menu in dusk colours, as natively', async () => {
  const game = await h.openGame(browser, server.url, '?replay=replays/whole-game.jsonl');
  try {
    const started = Date.now();
    await game.page.waitForFunction(() => window.paperstitch.ended, null, { timeout: 15 * 60 * 1000, polling: 500 });
    const seconds = (Date.now() - started) / 1000;
    const { code, dump, runMs, log } = await game.page.evaluate(() => ({
      code: window.paperstitch.code, dump: window.paperstitch.dump, runMs: window.paperstitch.runMs,
      log: window.paperstitch.log }));
    assert.equal(code, 0, 'the run ended normally');
    const state = JSON.parse(dump);
    assert.equal(state.activeScene, 'Level0');
    assert.equal(state.prefs.MENU_ALTBG_GLOBAL_ON, 1);
    console.log(`# whole-game replay: ${state.frame} frames in ${(runMs / 1000).toFixed(2)} s of the game's run ` +
                `(${seconds.toFixed(1)} s with the page's loading)`);
    const stepping = log.find((l) => l.startsWith('[Web]'));
    if (stepping) console.log('# ' + stepping);
  } finally {
    await game.context.close();
  }
});

test('a saved checkpoint survives a reload of the page, and Continue returns to it', async () => {
  const context = await browser.newContext({ viewport: { width: h.WIDTH, height: h.HEIGHT }, hasTouch: true });
  try {
    let game = await h.openGame(browser, server.url, '', { context });
    let dump = await newGame(game);
    const stick = await objectOnPage(game.page, dump, 'Joystick');
    // Walk right past the first flag, which saves the checkpoint.
    await h.touch(game.cdp, 'touchStart', [{ id: 1, x: stick.x, y: stick.y }]);
    await h.touch(game.cdp, 'touchMove', [{ id: 1, x: stick.x + 70, y: stick.y }]);
    dump = await h.waitForState(game.page, (d) => d.prefs.TQ_LastCheckpoint_v1 !== undefined, 'the checkpoint saved', 20000);
    await h.touch(game.cdp, 'touchEnd', []);
    const saved = JSON.parse(dump.prefs.TQ_LastCheckpoint_v1);
    await game.page.evaluate(() => window.paperstitch.flush());
    await game.page.close();

    game = await h.openGame(browser, server.url, '', { context });
    dump = await h.waitForState(game.page, (d) => d.activeScene === 'Level0' && d.time.sinceSceneLoad > 1.5, 'the menu again');
    assert.equal(dump.prefs.TQ_LastCheckpoint_v1 !== undefined, true, 'the checkpoint is still saved after the reload');
    await tapObject(game, 'ContinueButton');
    dump = await h.waitForState(game.page, (d) => d.activeScene === saved.scene && h.player(d) &&
                                               d.time.sinceSceneLoad > 1.0, 'the saved scene after Continue');
    const p = h.player(dump).position;
    assert.ok(Math.abs(p[0] - saved.px) < 1.0, `the player is back at the checkpoint: x ${p[0]}, saved ${saved.px}`);
  } finally {
    await context.close();
  }
});

test('a page in the background stands still: the time away is not play', async (t) => {
  const game = await h.openGame(browser, server.url, '?arg=--scene&arg=Level1');
  try {
    await h.waitForState(game.page, (d) => d.time.sinceSceneLoad > 1.0, 'Level1');
    const other = await game.context.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    await game.page.waitForTimeout(300);
    const away = await h.stateDump(game.page);
    await game.page.waitForTimeout(2000);
    const stillAway = await h.stateDump(game.page);
    await game.page.bringToFront();
    await other.close();
    const back = await h.waitForState(game.page, (d) => d.frame > stillAway.frame + 20, 'frames again');
    if (stillAway.frame - away.frame > 30) {
      t.skip('this browser kept giving the page in the background its frames');
      return;
    }
    assert.ok(stillAway.time.unscaled - away.time.unscaled < 0.5,
              `game time away: ${(stillAway.time.unscaled - away.time.unscaled).toFixed(2)} s of 2 s`);
    assert.ok(back.time.unscaled > stillAway.time.unscaled, 'the game goes on when the page comes back');
  } finally {
    await game.context.close();
  }
});
