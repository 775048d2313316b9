// The level editor's figures; see bench/editor.sh.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Finger, launch, serve } from "../../tests/web/finger.mjs";

const root = join(import.meta.dirname, "..", "..");
const levelFile = process.argv[2] || "levels/campaign/level15.json";
const workers = Number(process.argv[3] || 4);
const text = readFileSync(join(root, levelFile), "utf8");

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const quantile = (xs, q) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

const { server, origin } = await serve();
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  // Every load opens the level as kept from a visit before.
  await context.addInitScript((t) => localStorage.setItem("match3.editor.level", t), text);
  const page = await context.newPage();
  const finger = await Finger.on(context, page);
  const loaded = () => page.waitForFunction(() => { const c = window.match3Editor.check(); return c && c.current; }, null, { timeout: 60000 });
  const centre = async (selector) => {
    const l = page.locator(selector).first();
    await l.scrollIntoViewIfNeeded();
    const b = await l.boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };
  const started = Date.now();
  await page.goto(`${origin}/editor.html?workers=${workers}`);
  await loaded();
  console.log(`${levelFile}: editor open and first check in ${((Date.now() - started) / 1000).toFixed(2)} s`);

  // One cell a change, each by a tap, as a designer paints.
  const { width, height } = await page.evaluate(() => {
    const b = document.getElementById("board");
    return { width: Number(getComputedStyle(b).getPropertyValue("--cols")), height: b.children.length / Number(getComputedStyle(b).getPropertyValue("--cols")) };
  });
  const cells = [];
  for (let x = 0; x < width; ++x) cells.push([x, height - 1], [x, height - 2]);
  const before = (await page.evaluate(() => window.match3Editor.checkTimes())).length;
  for (const brush of ["tile:TileObstacle", "tile:", "piece:PieceBlue"]) {
    await finger.tap(await centre(`[data-brush="${brush}"]`));
    for (const [x, y] of cells) {
      const textBefore = await page.evaluate(() => window.match3Editor.text());
      await finger.tap(await centre(`.cell[data-x="${x}"][data-y="${y}"]`));
      await page.waitForFunction((t) => window.match3Editor.text() !== t, textBefore);
      await loaded();
    }
  }
  const times = (await page.evaluate(() => window.match3Editor.checkTimes())).slice(before);
  console.log(`one-cell change to its check on the screen, ${times.length} changes: median ${median(times).toFixed(0)} ms, ` +
    `90th percentile ${quantile(times, 0.9).toFixed(0)} ms, slowest ${Math.max(...times).toFixed(0)} ms (goal 100 ms)`);

  // 400 greedy games, the workers started by the first run and kept.
  await page.reload();
  await loaded();
  for (let run = 0; run < 3; ++run) {
    const previous = await page.evaluate(() => { const e = window.match3Editor.estimate(); return e ? e.finished : null; });
    await finger.tap(await centre("#estimate"));
    await page.waitForFunction((p) => { const e = window.match3Editor.estimate(); return e && e.finished !== p; }, previous,
      { timeout: 300000 });
    const e = await page.evaluate(() => window.match3Editor.estimate());
    console.log(`400 greedy games on ${e.workers} workers${run ? "" : " (workers started)"}: ${e.seconds.toFixed(2)} s ` +
      `(goal 10 s); win rate ${(100 * e.summary.winRate).toFixed(1)} %`);
  }
} finally {
  await browser.close();
  server.kill();
}
