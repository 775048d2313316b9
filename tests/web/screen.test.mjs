// The play screen at the five sizes a new player brings, by touch: three
// phones, a tablet and a phone on its side. Everything fits: the whole board
// and every control on the screen, no control and no part of the HUD over
// the board, cells and controls large enough for a finger. A phone turned in
// the middle of a cascade refits and plays on. Screenshots go to
// build/web-test/screen-*.png.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { Finger, findSwap, play, ready, servePage, shots } from "./finger.mjs";

const site = servePage();

// A finger's smallest target, in CSS pixels.
const kFinger = 44;

// Each size with the smallest cell the 7 x 8 board of level 3 may have there.
const sizes = [
  { w: 360, h: 740, cell: 46 },
  { w: 390, h: 844, cell: 48 },
  { w: 412, h: 915, cell: 50 },
  { w: 768, h: 1024, cell: 80 },
  { w: 844, h: 390, cell: 42 },
];

function overlap(a, b) {
  return a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
}

function onScreen(r, w, h) {
  return r.x >= -0.5 && r.y >= -0.5 && r.x + r.w <= w + 0.5 && r.y + r.h <= h + 0.5;
}

const box = (r) => `${Math.round(r.x)},${Math.round(r.y)} ${Math.round(r.w)}x${Math.round(r.h)}`;

// The controls of the screen as it is, each large enough and on the screen.
function checkControls(layout, w, h, what) {
  assert.ok(layout.controls.length > 0, `${what}: no control`);
  for (const c of layout.controls) {
    assert.ok(onScreen(c.rect, w, h), `${what}: ${c.name} at ${box(c.rect)} is off the ${w}x${h} screen`);
    assert.ok(c.rect.w >= kFinger && c.rect.h >= kFinger, `${what}: ${c.name} is ${box(c.rect)}`);
  }
}

// The board in play: all of it on the screen, clear of the HUD and of every
// control, its cells at least `cell` across.
function checkBoard(layout, w, h, cell, what) {
  assert.ok(layout.board, `${what}: no board`);
  assert.ok(onScreen(layout.board, w, h), `${what}: the board at ${box(layout.board)} is off the screen`);
  assert.ok(layout.cell >= cell, `${what}: cells of ${layout.cell.toFixed(1)} px, fewer than ${cell}`);
  for (const c of [...layout.controls, ...layout.clear])
    assert.ok(!overlap(c.rect, layout.board), `${what}: ${c.name} at ${box(c.rect)} covers the board at ${box(layout.board)}`);
  assert.ok(layout.clear.length > 0, `${what}: the board keeps clear of nothing`);
}

async function open(size, query) {
  const context = await site.browser.newContext({ viewport: { width: size.w, height: size.h }, deviceScaleFactor: 3,
    hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const finger = await Finger.on(context, page);
  await page.goto(`${site.origin}/?${query}&trace=1`);
  await play(page);
  await page.waitForFunction(() => window.match3, null, { timeout: 30000 });
  await finger.waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening");
  return { context, page, finger };
}

const layoutOf = (finger) => finger.ask("layout");

// The centre of a control once it has come to rest (a window slides in).
async function control(finger, action) {
  for (const end = Date.now() + 10000; Date.now() < end; await finger.page.waitForTimeout(100)) {
    const c = (await layoutOf(finger)).controls.find((k) => k.action === action);
    if (c) return { x: c.rect.x + c.rect.w / 2, y: c.rect.y + c.rect.h / 2 };
  }
  throw new Error(`no control for ${action} came to rest`);
}

for (const size of sizes) {
  test(`at ${size.w} x ${size.h} the board and every control fit, large enough for a finger`,
    { skip: !ready && "no build/web or no chromium" }, async () => {
      const { context, page, finger } = await open(size, "level=campaign/level03&seed=1");
      const what = `${size.w}x${size.h}`;
      try {
        const start = await control(finger, "GameManager.BeginGame");
        checkControls(await layoutOf(finger), size.w, size.h, `${what} opening`);
        await finger.tap(start);
        await finger.waitForTrace((e) => e.event === "stage" && e.stage === "play", "play");
        await page.waitForTimeout(1200);
        await page.screenshot({ path: join(shots, `screen-${what}.png`) });
        const layout = await layoutOf(finger);
        checkControls(layout, size.w, size.h, `${what} play`);
        checkBoard(layout, size.w, size.h, size.cell, `${what} play`);
        if (size.h > size.w) {
          // The height is used: what stays empty below the board is a small part of it.
          const below = size.h - (layout.board.y + layout.board.h);
          assert.ok(below <= 0.2 * size.h, `${what}: ${Math.round(below)} px empty below the board`);
        }
        // The pause menu's buttons, as large.
        await finger.tap(await control(finger, "PauseMenu.Pause"));
        await finger.waitForTrace((e) => e.event === "pause" && e.paused, "the pause");
        const paused = await layoutOf(finger);
        checkControls({ controls: paused.controls.filter((c) => c.inPauseLayer) }, size.w, size.h, `${what} pause menu`);
        await page.screenshot({ path: join(shots, `screen-${what}-pause.png`) });
      } finally {
        await context.close();
      }
    });
}

test("a phone turned in the middle of a cascade refits the board and plays on", { skip: !ready && "no build/web or no chromium" }, async () => {
  const { context, page, finger } = await open(sizes[4], "level=campaign/level03&seed=1");
  try {
    await finger.tap(await control(finger, "GameManager.BeginGame"));
    await finger.waitForTrace((e) => e.event === "stage" && e.stage === "play", "play");
    await page.waitForTimeout(1000);
    const swap = findSwap(await finger.board());
    assert.ok(swap, "the board has no swap that makes a line");
    await finger.drag(await finger.ask("where", swap.x, swap.y), await finger.ask("where", swap.x2, swap.y2));
    await finger.waitForTrace((e) => e.event === "score", "the first score");
    // The pieces are still clearing and falling as the phone turns.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => document.getElementById("canvas").height === 844 * 2, null, { timeout: 5000 });
    await page.waitForTimeout(100);
    checkBoard(await layoutOf(finger), 390, 844, 48, "turned mid-cascade");
    await page.screenshot({ path: join(shots, "screen-turned.png") });
    const scored = finger.traces().filter((e) => e.event === "score").length;
    // And a finger goes on playing where the board now is.
    for (let tries = 0; tries < 20 && finger.traces().filter((e) => e.event === "score").length === scored; ++tries) {
      await page.waitForTimeout(1500);
      const next = findSwap(await finger.board());
      if (next) await finger.drag(await finger.ask("where", next.x, next.y), await finger.ask("where", next.x2, next.y2));
    }
    assert.ok(finger.traces().filter((e) => e.event === "score").length > scored, "no swap scored after the turn");
  } finally {
    await context.close();
  }
});

test("back opens the pause menu during a level, then the map, and leaves the page from the map", { skip: !ready && "no build/web or no chromium" }, async () => {
  const context = await site.browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true });
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto("about:blank");
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    await play(page);
    await page.waitForFunction(() => window.match3 && window.match3.scene().levels.length > 0, null, { timeout: 30000 });
    await finger.tap(await finger.ask("whereLevel", 1));
    await finger.waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening");
    await finger.tap(await control(finger, "GameManager.BeginGame"));
    await finger.waitForTrace((e) => e.event === "stage" && e.stage === "play", "play");
    const back = () => page.evaluate(() => history.back());
    await back();
    await finger.waitForTrace((e) => e.event === "pause" && e.paused, "the pause menu");
    assert.equal(await page.evaluate(() => window.match3.scene().scene), "Level 1", "the level is still there");
    assert.ok((await layoutOf(finger)).controls.some((c) => c.action === "PauseMenu.Resume"));
    await back();
    await page.waitForFunction(() => window.match3.scene().scene === "Map", null, { timeout: 10000 });
    await back();
    await page.waitForURL("about:blank", { timeout: 10000 });
  } finally {
    await context.close();
  }
});

test("a still play screen draws no frames, and a glow or the hint's pulse only a few a second", { skip: !ready && "no build/web or no chromium" }, async () => {
  // Pictures drawn a second (frames that only make up the time slept
  // through draw nothing).
  const rate = async (finger, ms) => {
    const [f0, t0] = await finger.page.evaluate(() => [window.match3.drawn(), performance.now()]);
    await finger.page.waitForTimeout(ms);
    const [f1, t1] = await finger.page.evaluate(() => [window.match3.drawn(), performance.now()]);
    return (f1 - f0) * 1000 / (t1 - t0);
  };
  for (const [level, what] of [["campaign/level01", "moves"], ["campaign/level03", "timed"]]) {
    const { context, page, finger } = await open(sizes[1], `level=${level}&seed=1`);
    try {
      await finger.tap(await control(finger, "GameManager.BeginGame"));
      await finger.waitForTrace((e) => e.event === "stage" && e.stage === "play", "play");
      // A level played alone shows its first-time tip, whose hand moves until
      // a touch: a player who has read it taps it away below the board.
      await finger.waitForTrace((e) => e.event === "tip", "the first-time tip", 10000);
      await finger.tap({ x: sizes[1].w / 2, y: sizes[1].h - 12 });
      // The board deals and comes to rest.
      await page.waitForTimeout(1500);
      const still = await rate(finger, 1500);
      if (what === "moves") {
        assert.ok(still < 5, `${what}: ${still.toFixed(1)} frames a second with nothing moving`);
        await finger.waitForTrace((e) => e.event === "hint", "the hint", 10000);
        const pulse = await rate(finger, 1500);
        assert.ok(pulse < 20, `${what}: ${pulse.toFixed(1)} frames a second while the hint pulses`);
      } else {
        assert.ok(still < 25, `${what}: ${still.toFixed(1)} frames a second while the time bonuses glow`);
      }
    } finally {
      await context.close();
    }
  }
});
