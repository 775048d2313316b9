// The page in Debian's Chromium, as a phone: 390 x 844 CSS pixels at a device
// pixel ratio of 3, touch only. A finger taps "start" and drags pieces where
// the page's hooks say they are; the game's trace on the console tells what
// happened. Each step leaves a screenshot in build/web-test/.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { root } from "./paths.mjs";
import { findSwap, play } from "./finger.mjs";

const page_dir = join(root, "build/web");
const shots = join(root, "build/web-test");
const chromiumPath = process.env.MATCH3_CHROMIUM || "/usr/bin/chromium";
const ready = existsSync(join(page_dir, "index.html")) && existsSync(chromiumPath);

let server, origin, browser, context, page;
const lines = [];  // Every console line, in order.
const problems = [];  // Console errors and uncaught exceptions.

function traces() {
  return lines.filter((l) => l.startsWith("trace ")).map((l) => JSON.parse(l.slice(6)));
}

async function waitForTrace(predicate, what, timeout = 20000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const found = traces().find(predicate);
    if (found) return found;
    await page.waitForTimeout(50);
  }
  throw new Error(`no trace event ${what} within ${timeout} ms`);
}

async function shot(name) {
  await page.screenshot({ path: join(shots, name) });
}

// A finger through the DevTools protocol, as a phone's touch screen sends it.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1, id: 0 })),
  });
}

async function tap(cdp, at) {
  await touch(cdp, "touchStart", [at]);
  await page.waitForTimeout(60);
  await touch(cdp, "touchEnd", []);
}

async function drag(cdp, from, to, steps = 8) {
  await touch(cdp, "touchStart", [from]);
  for (let i = 1; i <= steps; ++i) {
    await page.waitForTimeout(16);
    await touch(cdp, "touchMove", [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps }]);
  }
  await page.waitForTimeout(30);
  await touch(cdp, "touchEnd", []);
}

// The board as rows of colour letters, bottom row first (y up, as the game counts).
async function board() {
  const text = await page.evaluate(() => window.match3.board());
  return text.trim().split("\n").reverse();
}

async function whereControl(action, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      return await page.evaluate((a) => window.match3.whereControl(a), action);
    } catch (e) {
      if (Date.now() > end) throw e;
      await page.waitForTimeout(100);
    }
  }
}

// Records what the page sends to its speakers: every node that plays to the
// output also plays into a tap that keeps the samples (mono) in
// window.soundHeard. Runs before the page's own scripts.
function recordSound() {
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode && !this.isTap) {
      const audio = this.context;
      if (!audio.tap) {
        audio.tap = audio.createScriptProcessor(4096, 1, 1);
        const mute = audio.createGain();
        mute.gain.value = 0;
        audio.tap.isTap = mute.isTap = true;
        window.soundHeard = { rate: audio.sampleRate, chunks: [] };
        audio.tap.onaudioprocess = (e) => window.soundHeard.chunks.push(Array.from(e.inputBuffer.getChannelData(0)));
        connect.call(audio.tap, mute);
        connect.call(mute, audio.destination);
      }
      connect.call(this, audio.tap);
    }
    return result;
  };
}

// 16-bit mono WAV of the recorded samples, to listen to.
function wav(rate, samples) {
  const out = Buffer.alloc(44 + samples.length * 2);
  out.write("RIFF", 0); out.writeUInt32LE(36 + samples.length * 2, 4); out.write("WAVEfmt ", 8);
  out.writeUInt32LE(16, 16); out.writeUInt16LE(1, 20); out.writeUInt16LE(1, 22); out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28); out.writeUInt16LE(2, 32); out.writeUInt16LE(16, 34); out.write("data", 36);
  out.writeUInt32LE(samples.length * 2, 40);
  samples.forEach((v, i) => out.writeInt16LE(Math.round(Math.max(-1, Math.min(1, v)) * 32767), 44 + i * 2));
  return out;
}

before(async () => {
  if (!ready) return;
  mkdirSync(shots, { recursive: true });
  server = spawn("python3", [join(root, "scripts/web-serve.py"), page_dir, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  origin = await new Promise((resolve, reject) => {
    server.stdout.on("data", (d) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(d));
      if (m) resolve(m[1]);
    });
    server.on("exit", (code) => reject(new Error(`the server stopped (${code})`)));
  });
  browser = await chromium.launch({ executablePath: chromiumPath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"] });
  context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true });
  page = await context.newPage();
  await page.addInitScript(recordSound);
  page.on("console", (m) => {
    lines.push(m.text());
    // Chromium's own notice about SDL's audio node is not the game's fault.
    if (m.type() === "error" || (m.type() === "warning" && !/ScriptProcessorNode/.test(m.text())))
      problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`uncaught: ${e.message}`));
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

test("the page plays a level by touch, pauses while hidden and starts offline", { skip: !ready && "no build/web or no chromium" }, async (t) => {
  await page.goto(`${origin}/?level=test/scored&seed=1&trace=1`);
  await shot("0-loading.png");
  assert.equal(await page.evaluate(() => window.match3), undefined, "the game waits for the first touch");
  await page.waitForSelector("#play:not([disabled])", { timeout: 60000 });
  await shot("0b-ready.png");
  await play(page);
  await page.waitForFunction(() => window.match3, null, { timeout: 30000 });
  await waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening");
  await page.waitForTimeout(700);
  await shot("1-opening.png");
  // The game draws on the whole canvas at its density, not in a corner at CSS pixels.
  const sizes = await page.evaluate(() => [JSON.parse(Module.UTF8ToString(Module._match3_where(0, 0))),
    document.getElementById("canvas").width, document.getElementById("canvas").height]);
  assert.deepEqual([sizes[0].width, sizes[0].height], [sizes[1], sizes[2]]);
  assert.deepEqual([sizes[1], sizes[2]], [390 * 2, 844 * 2]);
  const cdp = await context.newCDPSession(page);

  await t.test("a still screen runs frames only when something is due", async () => {
    // Every refresh would be some 180 frames in 3 s; a busy machine only ever runs fewer.
    const [f0, t0] = await page.evaluate(() => [window.match3.frame(), performance.now()]);
    await page.waitForTimeout(3000);
    const [f1, t1] = await page.evaluate(() => [window.match3.frame(), performance.now()]);
    assert.ok(f1 - f0 < (t1 - t0) / (1000 / 60) / 2, `${f1 - f0} frames in ${Math.round(t1 - t0)} ms`);
    // The level's tune plays from its first frame, though the page's sound
    // opens only as the game starts; once the tune is over and nothing else
    // plays, the sound stops too, until the next one (heard below).
    const tune = await page.evaluate(() => (window.soundHeard ? window.soundHeard.chunks.flat() : [])
      .reduce((m, v) => Math.max(m, Math.abs(v)), 0));
    assert.ok(tune > 0.05, `the loudest sample of the opening was ${tune}`);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === "suspended", null, { timeout: 15000 });
  });

  await t.test("a tap on start and a drag that makes a line score and take a move", async () => {
    await tap(cdp, await whereControl("GameManager.BeginGame"));
    await waitForTrace((e) => e.event === "stage" && e.stage === "play", "play");
    await page.waitForTimeout(500);
    await shot("2-play.png");
    const swap = findSwap(await board());
    assert.ok(swap, "the board has no swap that makes a line");
    const from = await page.evaluate(([x, y]) => window.match3.where(x, y), [swap.x, swap.y]);
    const to = await page.evaluate(([x, y]) => window.match3.where(x, y), [swap.x2, swap.y2]);
    await drag(cdp, from, to);
    await waitForTrace((e) => e.event === "moves" && e.movesLeft === 29, "moves 29");
    const score = await waitForTrace((e) => e.event === "score" && e.points > 0, "score");
    assert.ok(score.total > 0);
    assert.equal(traces().filter((e) => e.event === "moves")[0].movesLeft, 30);
    await page.waitForTimeout(400);
    await shot("3-scored.png");
    // The line's clearing was heard: the page's output is not silence. (Browsers
    // let sound start only from a touch; the first was "Play".)
    const heard = await page.evaluate(() => window.soundHeard);
    assert.ok(heard, "nothing was played to the speakers");
    const samples = heard.chunks.flat();
    writeFileSync(join(shots, "3-sound.wav"), wav(heard.rate, samples));
    const peak = samples.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
    assert.ok(peak > 0.05, `the loudest sample after the first touch was ${peak} of ${samples.length}`);
  });

  await t.test("a hidden page runs no frames and no game time", async () => {
    // Headless Chromium never hides a page (another tab, a minimised window
    // stay "visible"), so the page is told what a phone's browser tells it.
    const setVisibility = (state) => page.evaluate((s) => {
      Object.defineProperty(document, "visibilityState", { value: s, configurable: true });
      Object.defineProperty(document, "hidden", { value: s === "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, state);
    await setVisibility("hidden");
    const frameBefore = await page.evaluate(() => window.match3.frame());
    const timeBefore = traces().length;
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => window.match3.frame()), frameBefore, "frames ran while the page was hidden");
    assert.equal(traces().slice(timeBefore).filter((e) => e.event === "time").length, 0);
    await setVisibility("visible");
    await page.waitForFunction((f) => window.match3.frame() > f + 5, frameBefore, { timeout: 5000 });
  });

  await t.test("turned to landscape, the game fills the new screen at the capped density", async () => {
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => document.getElementById("canvas").width === 844 * 2, null, { timeout: 5000 });
    const before = await page.evaluate(() => window.match3.frame());
    await page.waitForFunction((f) => window.match3.frame() > f + 10, before);
    await shot("3b-landscape.png");
    const cell = await page.evaluate(() => window.match3.where(0, 0));
    assert.ok(cell.x > 0 && cell.x < 844 && cell.y > 0 && cell.y < 390, `cell (0, 0) at ${JSON.stringify(cell)}`);
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => document.getElementById("canvas").height === 844 * 2, null, { timeout: 5000 });
  });

  await t.test("the whole level plays to its end screen", async () => {
    // A drag while the board is still busy is ignored, as a finger's would be: try until the time is up.
    const until = Date.now() + 150000;
    while (Date.now() < until && !traces().some((e) => e.event === "stage" && e.stage === "closing")) {
      // Wait for the board to come to rest: the same letters for half a second.
      let rows = await board();
      for (let calm = 0, i = 0; calm < 2 && i < 40; ++i) {
        await page.waitForTimeout(250);
        const again = await board();
        calm = again.join() === rows.join() ? calm + 1 : 0;
        rows = again;
      }
      if (traces().some((e) => e.event === "stage" && e.stage === "closing")) break;
      const swap = findSwap(rows);
      if (!swap) {
        await page.waitForTimeout(500);
        continue;
      }
      const from = await page.evaluate(([x, y]) => window.match3.where(x, y), [swap.x, swap.y]);
      const to = await page.evaluate(([x, y]) => window.match3.where(x, y), [swap.x2, swap.y2]);
      await drag(cdp, from, to);
    }
    const seen = traces();
    const movesLeft = seen.filter((e) => e.event === "moves").pop();
    await waitForTrace((e) => e.event === "stage" && e.stage === "closing",
      `closing (stages ${seen.filter((e) => e.event === "stage").map((e) => e.stage).join(" ")}; ` +
      `moves left ${movesLeft && movesLeft.movesLeft})`, 30000);
    await page.waitForTimeout(1500);
    await shot("4-end.png");
  });

  await t.test("after one visit the game starts with the network cut", async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    lines.length = 0;
    await page.reload();
    await play(page);
    await page.waitForFunction(() => window.match3, null, { timeout: 30000 });
    await waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening offline");
    await page.waitForTimeout(700);
    await shot("5-offline.png");
    await context.setOffline(false);
  });

  assert.deepEqual(problems, [], "the console had errors");
});

test("a bad parameter or a missing level is told at once, in its own words, with a way on to the campaign", { skip: !ready && "no build/web or no chromium" }, async () => {
  const fresh = await context.newPage();
  try {
    for (const [query, words] of [["level=no/such/level", /level="no\/such\/level" names no level of the game .*no\/such\/level\.json/],
                                  ["seed=12ab", /seed="12ab" is not a whole number/],
                                  ["seed=-1", /seed="-1" is below 0: a seed is a whole number from 0 to 18446744073709551615/],
                                  ["seed=99999999999999999999999", /seed="99999999999999999999999" is too large/],
                                  ["level=../secret", /\.\./], ["trace=2", /trace="2" is not 0 or 1/]]) {
      await fresh.goto(`${origin}/?${query}`);
      // No "Play" tap: the message comes as soon as the game has downloaded.
      await fresh.waitForFunction(() => document.getElementById("loading").classList.contains("failed"), null, { timeout: 30000 });
      const text = await fresh.evaluate(() => document.getElementById("status").textContent);
      assert.match(text, words, `?${query} showed "${text}"`);
      assert.equal(await fresh.evaluate(() => window.match3), undefined, `?${query}: the game started anyway`);
    }
    await fresh.screenshot({ path: join(shots, "6-bad-level.png") });
    // The way on: the campaign, by touch.
    const link = await fresh.locator("#campaign").boundingBox();
    assert.ok(link && link.width >= 44 && link.height >= 44, `the link to the campaign is ${JSON.stringify(link)}`);
    await fresh.tap("#campaign");
    await fresh.waitForURL(`${origin}/`);
    await play(fresh);
    await fresh.waitForFunction(() => window.Module && Module.SDL2 && document.getElementById("loading").classList.contains("hidden"),
      null, { timeout: 30000 });
  } finally {
    await fresh.close();
  }
});

