// The game's own work per frame while a colour bomb goes off, on a slow
// phone: campaign level 6 as a player meets it (its art, effects and
// timings), played by touch with the processor slowed four times. The
// level's tip makes the bomb (five reds in a row); the bomb then swaps with
// the neighbour whose colour covers most of the board, and every frame from
// that touch until the picture stands still is timed inside the page
// (match3_time_frames: the engine's steps and building and handing over the
// draw, not the browser's compositing).
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { Finger, play } from "../../tests/web/finger.mjs";

const level = "campaign/level06";
const seed = 1;
const bombMove = { x: 4, y: 1, x2: 4, y2: 0 };

// The page as a player has it, without trace=1: writing every trace event
// to the console costs more than the frame it reports (the score's label
// alone changes four times a frame as it counts up). The finger's hooks are
// the game's exports, read as the page's own test hooks read them.
async function installHooks(page) {
  await page.waitForFunction(() => window.Module && Module._match3_frame && Module._match3_frame() >= 1, null,
    { timeout: 60000, polling: 100 });
  await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const toPage = (answer) => {
      const a = JSON.parse(answer);
      if (a.error) throw new Error(a.error);
      const r = canvas.getBoundingClientRect();
      return { x: r.left + a.x * r.width / a.width, y: r.top + a.y * r.height / a.height };
    };
    window.match3 = {
      where: (x, y) => toPage(Module.UTF8ToString(Module._match3_where(x, y))),
      whereControl: (action) => toPage(Module.UTF8ToString(Module.ccall("match3_where_control", "number", ["string"], [action]))),
      board: () => Module.UTF8ToString(Module._match3_board()),
      drawn: () => Module._match3_drawn(),
    };
  });
}

// Waits until no picture has been drawn for `quiet` ms: pieces landed, the
// effects faded (the hint comes seconds later).
async function untilStill(finger, quiet, timeout = 30000) {
  const end = Date.now() + timeout;
  let drawn = await finger.page.evaluate(() => window.match3.drawn()), since = Date.now();
  while (Date.now() < end) {
    await finger.page.waitForTimeout(50);
    const now = await finger.page.evaluate(() => window.match3.drawn());
    if (now !== drawn) {
      drawn = now;
      since = Date.now();
    } else if (Date.now() - since >= quiet) {
      return true;
    }
  }
  return false;
}

const timeFrames = (page, start) => page.evaluate((s) => JSON.parse(Module.UTF8ToString(Module._match3_time_frames(s))), start);

// Drags a piece onto its neighbour and waits until the board has taken the swap.
async function swap(finger, from, to) {
  const before = (await finger.board()).join();
  await finger.drag(await finger.ask("where", from.x, from.y), await finger.ask("where", to.x, to.y));
  for (const end = Date.now() + 20000; (await finger.board()).join() === before; await finger.page.waitForTimeout(50))
    if (Date.now() > end) throw new Error(`the board did not take the swap of (${from.x}, ${from.y}) and (${to.x}, ${to.y})`);
}

// One cascade in a fresh page: the frame times in ms, the wall time they took.
async function oneCascade(browser, origin, profile) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true, serviceWorkers: "block", reducedMotion: "no-preference" });
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${origin}/?level=${level}&seed=${seed}`);
    await play(page);
    await installHooks(page);
    await finger.tap(await finger.ask("whereControl", "GameManager.BeginGame"));
    // The first-time tip's hand moves until the first touch, below the board
    // here; the tip may come after a tap that was too early.
    for (let tries = 0; ; ++tries) {
      await page.waitForTimeout(1000);
      await finger.tap({ x: 195, y: 844 - 12 });
      if (await untilStill(finger, 500, 3000)) break;
      if (tries === 10) throw new Error("the screen never came to rest after the level opened");
    }
    await finger.cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await swap(finger, { x: bombMove.x, y: bombMove.y }, { x: bombMove.x2, y: bombMove.y2 });
    if (!(await untilStill(finger, 500))) throw new Error("the board did not come to rest after the bomb was made");

    const rows = await finger.board();  // Bottom row first; the bomb has no colour ("?").
    const bomb = { x: bombMove.x2, y: bombMove.y2 };
    if (rows[bomb.y][bomb.x] !== "?") throw new Error(`no colour bomb at (${bomb.x}, ${bomb.y}):\n${[...rows].reverse().join("\n")}`);
    const count = (c) => rows.join("").split(c).length - 1;
    const neighbours = [[1, 0], [-1, 0], [0, 1], [0, -1]]
      .map(([dx, dy]) => ({ x: bomb.x + dx, y: bomb.y + dy }))
      .filter((n) => n.y >= 0 && n.y < rows.length && n.x >= 0 && n.x < rows[0].length && /[A-Z]/.test(rows[n.y][n.x]))
      .sort((a, b) => count(rows[b.y][b.x]) - count(rows[a.y][a.x]));
    const target = neighbours[0];
    const colour = rows[target.y][target.x];

    if (profile) {
      await finger.cdp.send("Profiler.enable");
      await finger.cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await finger.cdp.send("Profiler.start");
    }
    // The trace's animation frames (the page's frame function runs in
    // each) carry the main thread's processor time beside their wall time:
    // a busy machine that takes the core away for a moment stretches only
    // the wall time, so the two apart tell the game's spikes from the
    // machine's.
    const events = [];
    finger.cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
    await finger.cdp.send("Tracing.start", { categories: "devtools.timeline", transferMode: "ReportEvents" });
    await timeFrames(page, 1);
    const t0 = await page.evaluate(() => performance.now());
    await swap(finger, bomb, target);
    if (!(await untilStill(finger, 500))) throw new Error("the board did not come to rest after the colour bomb");
    const frames = await timeFrames(page, 0);
    const wall = await page.evaluate(() => performance.now()) - t0;
    const traced = new Promise((resolve) => finger.cdp.once("Tracing.tracingComplete", resolve));
    await finger.cdp.send("Tracing.end");
    await traced;
    const cpu = events.filter((e) => e.name === "FireAnimationFrame" && e.ph === "X" && e.tdur !== undefined)
      .map((e) => e.tdur / 1000);
    if (profile) {
      const { profile: p } = await finger.cdp.send("Profiler.stop");
      mkdirSync(dirname(profile), { recursive: true });
      writeFileSync(profile, JSON.stringify(p));
      writeFileSync(profile.replace(/(\.cpuprofile)?$/, ".frames.json"), JSON.stringify(frames));
    }
    return { frames, cpu, wall, colour, count: count(colour) };
  } finally {
    await context.close();
  }
}

const percentile = (sorted, p) => sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
const figures = (frames) => {
  const s = [...frames].sort((a, b) => a - b);
  return { n: s.length, median: percentile(s, 0.5), p99: percentile(s, 0.99), max: s[s.length - 1] };
};

// Three cascades; the figures of all their frames together and of each.
// With `profileTo`, the first cascade's CPU profile goes to that file, its
// frame times beside it (.frames.json).
export async function measureCascade(browser, origin, { runs = 3, profileTo = null } = {}) {
  const all = [], cpus = [];
  const each = [];
  for (let run = 0; run < runs; ++run) {
    const r = await oneCascade(browser, origin, run === 0 ? profileTo : null);
    all.push(...r.frames);
    cpus.push(...r.cpu);
    each.push({ ...figures(r.frames), cpu: figures(r.cpu), wall: r.wall, colour: r.colour, pieces: r.count });
  }
  const f = figures(all), c = figures(cpus);
  const ms = (v) => v.toFixed(2);
  console.log(`A colour bomb's cascade (level 6, seed ${seed}, 390 x 844, processor slowed 4 times), the game's work per frame: ` +
    `median ${ms(f.median)} ms, p99 ${ms(f.p99)} ms, max ${ms(f.max)} ms over ${f.n} frames of ${runs} cascades (goal: p99 under 8 ms)`);
  console.log(`  the same frames' processor time in the trace (slowed too; the machine's other work does not stretch it): ` +
    `median ${ms(c.median)} ms, p99 ${ms(c.p99)} ms, max ${ms(c.max)} ms over ${c.n} frames`);
  for (const e of each)
    console.log(`  bomb swapped with ${e.colour} (${e.pieces} on the board): ${e.n} frames in ${(e.wall / 1000).toFixed(2)} s, ` +
      `median ${ms(e.median)}, p99 ${ms(e.p99)}, max ${ms(e.max)} ms; processor time p99 ${ms(e.cpu.p99)}, max ${ms(e.cpu.max)} ms`);
  return f;
}
