// The level editor (editor.html) on a tablet, by touch: a painted fault is
// shown at the cell its JSON path names and mended, the level is played to
// its end in the game and the editor comes back, 400 bot games give the
// figures of match3-sim bot for the same seeds, the tuner's values are those
// of match3-sim tune, a shared link opens the same
// level in a fresh browser, the exported file passes match3-sim check, every
// campaign level opens and saves as the same data, a broken file says why,
// and the level is kept and the editor opens with the network cut.
// Screenshots of each step go to build/web-test/editor-*.png.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Finger, launch, play, ready, serve, shots } from "./finger.mjs";
import { root } from "./paths.mjs";

// The native simulator when a native build is there (CI's test.sh builds the
// debug one first), the newest if several, else the same code built for node.
function simulator() {
  const native = ["release", "debug"].map((build) => ({ build, path: join(root, `build/${build}/tools/sim/match3-sim`) }))
    .filter((b) => existsSync(b.path)).sort((a, b) => statSync(b.path).mtimeMs - statSync(a.path).mtimeMs)[0];
  if (native) return { command: native.path, prefix: [], what: `native (${native.build})` };
  return { command: process.execPath, prefix: ["--no-experimental-fetch", join(root, "build/web-build/tools/sim/match3-sim.js")],
    what: "built for node" };
}

function sim(args) {
  const s = simulator();
  return execFileSync(s.command, [...s.prefix, ...args], { cwd: root, stdio: ["ignore", "pipe", "pipe"], maxBuffer: 64 << 20 }).toString();
}

// Every wait is for a state of the page, never for a time; a loaded two-core
// machine (the workers' start, the first checks before the browser has
// optimised the game's code, the game's opening) can take many times what an
// idle one does, so a wait gives up only long after a fault is plain.
const patience = 180000;

async function patient(made) {
  const context = await made;
  context.setDefaultTimeout(patience);
  return context;
}
const tablet = (browser) => patient(browser.newContext({ viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true,
  isMobile: true, acceptDownloads: true }));

// The editor's state, as its test hooks report it.
const level = (page) => page.evaluate(() => JSON.parse(window.match3Editor.text()));
async function checked(page, ok) {
  try {
    await page.waitForFunction((want) => {
      const c = window.match3Editor && window.match3Editor.check();
      return c && c.current && c.ok === want;
    }, ok, { timeout: patience });
  } catch (e) {
    const status = await page.textContent("#status").catch(() => "(no page)");
    throw new Error(`the level was never checked ${ok ? "good" : "bad"}; the editor says "${status}" (${e.message})`);
  }
}

test("the level editor by touch", { skip: !ready && "no build/web or no chromium" }, async (t) => {
  mkdirSync(shots, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), "match3-editor-"));
  const { server, origin } = await serve();
  const browser = await launch();
  try {
    const context = await tablet(browser);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const finger = await Finger.on(context, page);
    const centre = async (locator) => {
      await locator.scrollIntoViewIfNeeded();
      const b = await locator.boundingBox();
      return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
    };
    const tap = async (selector) => finger.tap(await centre(page.locator(selector).first()));
    const cell = (x, y) => page.locator(`.cell[data-x="${x}"][data-y="${y}"]`);
    const type = async (key, text) => {
      await tap(`[data-key="${key}"]`);
      await page.locator(`[data-key="${key}"]`).fill(text);
    };
    const fileMenu = async (item) => {
      await tap("#file");
      await tap(item);
    };

    await page.goto(`${origin}/editor.html?trace=1&seed=3`);
    await checked(page, true);
    let shared = null;

    await t.test("a painted fault shows at the cell it names, undo and redo, and the mend", async () => {
      await tap('[data-brush="piece:PieceRed"]');
      await finger.drag(await centre(cell(0, 0)), await centre(cell(2, 0)), 10);
      await tap('[data-brush="tile:TileObstacle"]');
      await finger.tap(await centre(cell(1, 0)));
      await checked(page, false);
      const board = (await level(page)).objects[0].overrides.board.components[0];
      assert.deepEqual(board.startingGamePieces.map((p) => [p.prefab, p.x, p.y]),
        [["@PieceRed", 0, 0], ["@PieceRed", 1, 0], ["@PieceRed", 2, 0]]);
      assert.equal(await page.locator(".cell.error").count(), 1);
      assert.equal(await cell(1, 0).getAttribute("class"), "cell error");
      const bubble = await page.textContent("#cell-error");
      assert.match(bubble, /startingGamePieces\[1\]: expected a cell that is not an obstacle, found \(1, 0\)/);
      // Beside its cell: the line sits just above or below it.
      const [c, b] = [await cell(1, 0).boundingBox(), await page.locator("#cell-error").boundingBox()];
      assert.ok(b.y > c.y + c.height - 1 || b.y + b.height < c.y + 1, "the error line covers its cell");
      assert.ok(Math.abs(b.y - c.y) < c.height + b.height + 12, "the error line is far from its cell");
      await page.screenshot({ scale: "css", path: join(shots, "editor-1-fault.png") });

      await tap("#undo");
      await checked(page, true);
      assert.equal(await page.locator(".cell.error").count(), 0);
      await tap("#redo");
      await checked(page, false);
      await tap('[data-brush="tile:"]');
      await finger.tap(await centre(cell(1, 0)));
      await checked(page, true);
      assert.equal((await level(page)).objects[0].overrides.board.components[0].startingTiles, undefined);
    });

    await t.test("a field's fault shows beside the field", async () => {
      await type("limit", "2x");
      await checked(page, false);
      const line = await page.textContent('[data-error-for="limit"]');
      assert.match(line, /gm\.components\[0\]\.movesLeft: expected an integer/);
      assert.equal(await page.getAttribute('[data-key="limit"]', "aria-invalid"), "true");
      await type("limit", "2");
      await checked(page, true);
      assert.equal(await page.locator(".field-error:not(.hidden)").count(), 0);
    });

    await t.test("cages, a goal of breakable tiles and the tip are checked as they change", async () => {
      // A cage over a hole: the loader's line at the cell, then no cage and no hole.
      await tap('[data-brush="tile:TileObstacle"]');
      await finger.tap(await centre(cell(3, 3)));
      await tap('[data-brush="cage:Cage"]');
      await finger.tap(await centre(cell(3, 3)));
      await checked(page, false);
      assert.equal(await cell(3, 3).getAttribute("class"), "cell error");
      assert.match(await page.textContent("#cell-error"), /startingCages\[0\]: expected a cell that is not an obstacle, found \(3, 3\)/);
      await tap('[data-brush="both:"]');
      await finger.tap(await centre(cell(3, 3)));
      await checked(page, true);
      assert.equal((await level(page)).objects[0].overrides.board.components[0].startingCages, undefined);

      // Ten breakable tiles asked of a board that has none: the game's warning beside the goal.
      await tap('[data-goal-kind="collected"]');
      await tap('[data-action="add-goal"]');
      await page.selectOption('[data-key="collect0-prefab"]', "BreakableTiles");
      await checked(page, true);
      await page.waitForSelector('[data-error-for="collect0"].warn');
      assert.match(await page.textContent('[data-error-for="collect0"]'), /asks for 10 breakable tiles, and the board starts with 0/);
      await tap('[data-key="collect0-all"]');
      await page.waitForSelector('[data-key="collect0-number"]', { state: "detached" });
      await checked(page, true);
      assert.equal(await page.locator(".field-error.warn").count(), 0);
      const goal = await level(page);
      assert.deepEqual(goal.objects[0].overrides.gm.children[0].components[0],
        { type: "CollectionGoal", collects: "BreakableTiles", everyOne: true });
      await tap('[data-goal-kind="scored"]');
      await checked(page, true);

      // A tip whose swap the opening board cannot make, then one it can, then none.
      await type("tipName", "swap");
      await type("tipToX", "2");
      await checked(page, true);
      await page.waitForSelector('[data-error-for="tip"].warn');
      assert.match(await page.textContent('[data-error-for="tip"]'), /^Tip "swap": swapping \(0, 0\) with \(2, 0\): cells that are not neighbours/);
      await type("tipToX", "1");
      await checked(page, true);
      assert.equal(await page.locator(".field-error.warn").count(), 0);
      assert.equal(await cell(1, 0).getAttribute("class"), "cell tip-to");
      await page.screenshot({ scale: "css", path: join(shots, "editor-tip.png"), fullPage: true });
      await type("tipName", "");
      await checked(page, true);
      assert.equal(await cell(1, 0).getAttribute("class"), "cell");
    });

    await t.test("the level plays to its end in the game and the editor comes back", async () => {
      const before = await level(page);
      await tap("#play");
      try {
        await finger.waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening", patience);
        const game = await finger.inFrame(page.locator("#game-frame"));
        // The hook answers once the opening's window has come to rest.
        await game.tap(await game.ask("whereControl", "GameManager.BeginGame"));
        await finger.waitForTrace((e) => e.event === "stage" && e.stage === "play", "play", patience);
        await game.playToTheEnd(patience);
        const result = await finger.waitForTrace((e) => e.event === "result", "result", patience);
        assert.equal(result.movesLeft, 0);
        assert.ok(finger.traces().some((e) => e.event === "label" && e.text === "2 moves"), "the game played another level");
        await page.screenshot({ scale: "css", path: join(shots, "editor-2-played.png") });
        await tap("#back-to-editor");
        assert.ok(await page.locator("#game").isHidden());
        assert.deepEqual(await level(page), before);
      } finally {
        // A game left open covers the editor and would fail every step after this one.
        await page.evaluate(() => document.getElementById("game").classList.contains("hidden") ||
          document.getElementById("back-to-editor").click());
      }
    });

    await t.test("400 games on the workers give the figures of match3-sim bot", async () => {
      await type("limit", "5");
      await checked(page, true);
      const file = join(work, "estimated.json");
      writeFileSync(file, await page.evaluate(() => window.match3Editor.text()));
      await tap("#estimate");
      await page.waitForFunction(() => window.match3Editor.estimate());
      const got = (await page.evaluate(() => window.match3Editor.estimate())).summary;
      const want = JSON.parse(sim(["bot", file, "--levels", "levels", "--plays", "400", "--seed", "1", "--policy", "greedy", "--json", "-"]));
      for (const k of ["level", "wallSeconds", "gameSecondsPerWallSecond", "games"]) {
        delete got[k];
        delete want[k];
      }
      t.diagnostic(`compared with match3-sim ${simulator().what}`);
      assert.deepEqual(got, want);
      assert.match(await page.textContent(".figures"), new RegExp(`${(want.winRate * 100).toFixed(1)} %`));

      // The search bot, a few games: its rollouts and the figures of its best games too.
      await page.selectOption('[data-setting="policy"]', "search");
      await tap('[data-setting="plays"]');
      await page.locator('[data-setting="plays"]').fill("12");
      const before = await page.evaluate(() => window.match3Editor.estimate().finished);
      await tap("#estimate");
      await page.waitForFunction((b) => window.match3Editor.estimate().finished !== b, before);
      const searched = (await page.evaluate(() => window.match3Editor.estimate())).summary;
      const native = JSON.parse(sim(["bot", file, "--levels", "levels", "--plays", "12", "--seed", "1", "--policy", "search", "--json", "-"]));
      for (const k of ["level", "wallSeconds", "gameSecondsPerWallSecond", "games"]) {
        delete searched[k];
        delete native[k];
      }
      assert.equal(searched.policy, "search");
      assert.deepEqual(searched, native);
      await page.screenshot({ scale: "css", path: join(shots, "editor-3-estimate.png"), fullPage: true });
    });

    await t.test("the tuner finds the moves for a win rate, as match3-sim tune does, and applies them", async () => {
      const file = join(work, "tuned.json");
      writeFileSync(file, await page.evaluate(() => window.match3Editor.text()));
      await page.selectOption('[data-setting="policy"]', "greedy");
      await tap('[data-setting="most"]');
      await page.locator('[data-setting="most"]').fill("100");
      await tap("#tune");
      await page.waitForFunction(() => window.match3Editor.lastTune);
      const got = (await page.evaluate(() => window.match3Editor.lastTune)).outcome;
      const out = sim(["tune", file, "--levels", "levels", "--target", "50%", "--plays", "100", "--seed", "1", "--policy", "greedy",
        "--think", "1", "--json", "-"]).trim().split("\n");
      const want = JSON.parse(out.filter((l) => l.startsWith("{")).pop());
      delete got.level;
      delete want.level;
      assert.deepEqual(got, want);
      await tap("#apply-tune");
      await page.waitForFunction((to) => JSON.parse(window.match3Editor.text()).objects[0].overrides.gm.components[0].movesLeft === to, want.to);
      await checked(page, true);
      await tap("#undo");
      await page.waitForFunction(() => JSON.parse(window.match3Editor.text()).objects[0].overrides.gm.components[0].movesLeft === 5);
    });

    await t.test("a shared link opens the level in a fresh browser, or straight in the game", async () => {
      const want = await level(page);
      await tap("#share");
      await page.waitForFunction(() => document.getElementById("share-dialog").open && document.getElementById("share-edit").value);
      const edit = (shared = await page.inputValue("#share-edit"));
      const playLink = await page.inputValue("#share-play");
      assert.match(edit, /editor\.html#level=[A-Za-z0-9_-]+$/);
      await tap("#share-dialog button.primary");
      const fresh = await tablet(browser);
      try {
        const other = await fresh.newPage();
        await other.goto(edit);
        await checked(other, true);
        assert.deepEqual(await level(other), want);
        assert.equal(new URL(other.url()).hash, "", "the link's level stays in the address bar");
        await other.goto(playLink);
        await other.waitForSelector("#game:not(.hidden)");
        assert.match(await other.getAttribute("#game-frame", "src"), /level=edited/);
      } finally {
        await fresh.close();
      }
    });

    await t.test("the saved file passes match3-sim check; campaign levels open and save as the same data", async () => {
      const save = async (name) => {
        const [download] = await Promise.all([page.waitForEvent("download"), fileMenu("#export")]);
        const path = join(work, name);
        await download.saveAs(path);
        return path;
      };
      const saved = await save("saved.json");
      assert.equal(sim(["check", saved, "--levels", "levels"]).trim(), `ok ${saved}`);

      const campaign = join(root, "levels/campaign");
      const files = readdirSync(campaign).filter((f) => /^level\d+\.json$/.test(f)).sort();
      assert.ok(files.length >= 20);
      for (const f of files) {
        const [chooser] = await Promise.all([page.waitForEvent("filechooser"), fileMenu("#import")]);
        await chooser.setFiles(join(campaign, f));
        const want = JSON.parse(readFileSync(join(campaign, f), "utf8"));
        await page.waitForFunction((name) => JSON.parse(window.match3Editor.text()).name === name, want.name);
        await checked(page, true);
        assert.deepEqual(JSON.parse(readFileSync(await save(f), "utf8")), want, f);
      }
      await page.screenshot({ scale: "css", path: join(shots, "editor-4-campaign.png") });
    });

    await t.test("a file that cannot be read says why and changes nothing", async () => {
      const before = await level(page);
      const broken = join(work, "broken.json");
      writeFileSync(broken, '{"name": "x",\n  "objects": [}\n');
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), fileMenu("#import")]);
      await chooser.setFiles(broken);
      await page.waitForSelector("#notice:not(.hidden)");
      assert.match(await page.textContent("#notice"), /^broken\.json cannot be opened: line 2, column 15: malformed JSON/);
      assert.deepEqual(await level(page), before);
    });

    await t.test("the last level is kept, and the editor opens with the network cut", async () => {
      const want = await level(page);
      assert.equal(await page.evaluate(() => window.match3Editor.keptForOffline()), true);
      await context.setOffline(true);
      await page.reload();
      await checked(page, true);
      assert.deepEqual(await level(page), want);
      await context.setOffline(false);
    });

    await t.test("the editor control in the map's settings opens the editor", async () => {
      const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
        isMobile: true });
      try {
        const p = await phone.newPage();
        const f = await Finger.on(phone, p);
        await p.goto(`${origin}/?trace=1`);
        await play(p);
        await f.tap(await f.ask("whereControl", "SettingsPanel.Open"));
        await f.tap(await f.ask("whereControl", "LevelMap.OpenEditor"));
        await p.waitForURL(/\/editor\.html$/);
        await checked(p, true);
      } finally {
        await phone.close();
      }
    });

    await t.test("on a phone", async () => {
      const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
        isMobile: true });
      try {
        const p = await phone.newPage();
        await p.goto(shared || `${origin}/editor.html`);
        await checked(p, true);
        const box = await p.locator("#board").boundingBox();
        assert.ok(box.x >= 0 && box.x + box.width <= 390, "the board is wider than the phone");
        await p.screenshot({ scale: "css", path: join(shots, "editor-5-phone.png") });
      } finally {
        await phone.close();
      }
    });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.kill();
    rmSync(work, { recursive: true, force: true });
  }
});
