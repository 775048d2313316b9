// The page without a level plays the campaign: a phone's finger opens level 1
// from the map, plays it to its end, and after a reload the map shows the
// stars and level 2 open, read back from the browser's storage. A damaged or
// newer save in that storage is set aside or kept, as on the desktop.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { Buffer } from "node:buffer";
import { join } from "node:path";
import { Finger, phone, play, ready, servePage, shots } from "./finger.mjs";
import { root } from "./paths.mjs";

const key = "match3.progress";
// The saves the native tests plant, so the page is held to what the window reads.
const fixture = (name) => readFileSync(join(root, "tests/game/saves", name), "utf8");
const site = servePage();

async function openMap(finger) {
  await play(finger.page);
  await finger.page.waitForFunction(() => window.match3 && window.match3.scene().scene === "Map", null, { timeout: 30000 });
  // The buttons are laid out on the map's first frame.
  await finger.page.waitForFunction(() => window.match3.scene().levels.length > 0, null, { timeout: 5000 });
  return (await finger.ask("scene")).levels;
}

const problems = (finger) => finger.lines.filter((l) => l.type === "error" || (l.type === "warning" && !/ScriptProcessorNode/.test(l.text)));

test("level 1 is played from the map by touch, and a reload shows its stars and level 2 open", { skip: !ready && "no build/web or no chromium" }, async () => {
  const context = await phone(site.browser);
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    let levels = await openMap(finger);
    assert.equal(levels.length, 40);
    assert.deepEqual(levels.slice(0, 2), [{ level: 1, open: true, stars: 0 }, { level: 2, open: false, stars: 0 }]);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(shots, "c1-map-fresh.png") });

    await finger.tap(await finger.ask("whereLevel", 1));
    await finger.waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening");
    await page.waitForTimeout(800);
    await page.screenshot({ path: join(shots, "c2-level1-opening.png") });
    await finger.tap(await finger.ask("whereControl", "GameManager.BeginGame"));
    await finger.waitForTrace((e) => e.event === "stage" && e.stage === "play", "play");
    await finger.playToTheEnd();
    const result = await finger.waitForTrace((e) => e.event === "result", "result");
    assert.ok(result.winner, `level 1 was lost with ${result.score} points`);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: join(shots, "c3-level1-won.png") });
    const saved = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), key));
    assert.deepEqual(saved.levels["campaign/level01.json"], { score: result.score, stars: result.stars, won: true });

    await page.reload();
    levels = await openMap(finger);
    assert.deepEqual(levels.slice(0, 3), [{ level: 1, open: true, stars: result.stars }, { level: 2, open: true, stars: 0 },
      { level: 3, open: false, stars: 0 }]);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(shots, "c4-map-after-reload.png") });
    assert.deepEqual(problems(finger), [], "the console had errors");
  } finally {
    await context.close();
  }
});

test("a campaign level that cannot be read as it opens says so in one line, with the way back to the campaign", { skip: !ready && "no build/web or no chromium" }, async () => {
  const context = await phone(site.browser);
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    await openMap(finger);
    // The levels are read as they open; the map does not include their layout.
    await page.evaluate(() => Module.FS.writeFile("/levels/campaign/layout.json", '{"templates": [}'));
    await finger.tap(await finger.ask("whereLevel", 1));
    await page.waitForFunction(() => document.getElementById("loading").classList.contains("failed"), null, { timeout: 30000 });
    const text = await page.evaluate(() => document.getElementById("status").textContent);
    assert.match(text, /^campaign\/layout\.json: line 1, column \d+: malformed JSON/);
    await page.screenshot({ path: join(shots, "c7-level-unreadable.png") });
    await page.tap("#campaign");
    await page.waitForURL(`${site.origin}/`);
  } finally {
    await context.close();
  }
});

test("a damaged save is set aside under a free name, and a newer one is kept as it is", { skip: !ready && "no build/web or no chromium" }, async () => {
  const context = await phone(site.browser);
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    await openMap(finger);
    const store = (k, v) => page.evaluate(([k, v]) => (v === null ? localStorage.removeItem(k) : localStorage.setItem(k, v)), [k, v]);
    const stored = (k) => page.evaluate((k) => localStorage.getItem(k), k);

    // An earlier set-aside save keeps its name; the new one takes the next.
    for (const [name, keptAs] of [["tampered.json", `${key}.bad2`], ["truncated.json", `${key}.bad3`]]) {
      await store(`${key}.bad`, "an earlier damaged save");
      await store(key, fixture(name));
      finger.lines.length = 0;
      await page.reload();
      const levels = await openMap(finger);
      assert.equal(levels[1].open, false, `${name}: level 2 is open`);
      const warnings = problems(finger);
      assert.equal(warnings.length, 1, `${name}: ${JSON.stringify(warnings)}`);
      assert.match(warnings[0].text, new RegExp(`cannot be used: .*kept as ${keptAs.replace(/\./g, "\\.")}`));
      assert.equal(await stored(key), null);
      assert.equal(await stored(keptAs), fixture(name));
      assert.equal(await stored(`${key}.bad`), "an earlier damaged save");
    }

    await store(key, fixture("newer.json"));
    finger.lines.length = 0;
    await page.reload();
    await openMap(finger);
    const warnings = problems(finger);
    assert.equal(warnings.length, 1, JSON.stringify(warnings));
    assert.match(warnings[0].text, /kept as it is/);
    assert.equal(await stored(key), fixture("newer.json"));
  } finally {
    await context.close();
  }
});

// A save as the game signs it: FNV-1a over the compact document without its
// check (keys in order, as the game's JSON writes them).
function signed(levels) {
  const doc = { format: 1, game: "match3", levels, settings: {} };
  let h = 14695981039346656037n;
  for (const b of Buffer.from("match3 progress " + JSON.stringify(doc), "utf8")) {
    h ^= BigInt(b);
    h = (h * 1099511628211n) & 0xffffffffffffffffn;
  }
  return JSON.stringify({ check: h.toString(16).padStart(16, "0"), ...doc });
}

test("a tab whose save another tab wrote over writes back the records it lacked", { skip: !ready && "no build/web or no chromium" }, async () => {
  const context = await phone(site.browser);
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [key, fixture("good.json")]);
    await page.reload();
    assert.equal((await openMap(finger))[1].open, true, "the planted save was read");
    // The other tab read the storage before this one saved, and now saves
    // its own level over it: without an answer, level 1 would be lost.
    const other = await context.newPage();
    await other.goto(`${site.origin}/manifest.webmanifest`);
    const theirs = { "campaign/level03.json": { score: 900, stars: 2, won: true } };
    await other.evaluate(([k, v]) => localStorage.setItem(k, v), [key, signed(theirs)]);
    await other.waitForFunction((k) => {
      const levels = JSON.parse(localStorage.getItem(k)).levels;
      return "campaign/level01.json" in levels && "campaign/level03.json" in levels;
    }, key, { timeout: 10000 });
    const levels = JSON.parse(await other.evaluate((k) => localStorage.getItem(k), key)).levels;
    assert.deepEqual(levels["campaign/level01.json"], { score: 1450, stars: 2, won: true });
    assert.deepEqual(levels["campaign/level03.json"], theirs["campaign/level03.json"]);
    assert.deepEqual(problems(finger), [], "the console had errors");
  } finally {
    await context.close();
  }
});

test("when progress cannot be kept the map says so once, and a damaged save too large to copy is replaced", { skip: !ready && "no build/web or no chromium" }, async () => {
  // A tap on a control of the screen as it is now.
  const press = async (finger, action) => finger.tap(await finger.ask("whereControl", action));
  const pausedInLevel1 = async (finger) => {
    await finger.tap(await finger.ask("whereLevel", 1));
    await finger.waitForTrace((e) => e.event === "stage" && e.stage === "opening", "opening");
    await press(finger, "PauseMenu.Pause");
    await finger.waitForTrace((e) => e.event === "pause" && e.paused, "the pause");
  };

  // Storage turned off: the first map says so at once.
  let context = await phone(site.browser);
  try {
    await context.addInitScript(() => Object.defineProperty(window, "localStorage", {
      get() { throw new DOMException("The operation is insecure.", "SecurityError"); } }));
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    await openMap(finger);
    assert.match((await finger.ask("scene")).notice, /^Progress is not saved:/);
    await page.screenshot({ path: join(shots, "c5-map-storage-off.png") });
  } finally {
    await context.close();
  }

  context = await phone(site.browser);
  try {
    const page = await context.newPage();
    const finger = await Finger.on(context, page);
    await page.goto(`${site.origin}/?seed=1&trace=1`);
    await openMap(finger);
    // Damaged, and too large to copy beside itself in the storage's room.
    await page.evaluate((k) => localStorage.setItem(k, "x".repeat(4 << 20)), key);
    finger.lines.length = 0;
    await page.reload();
    await openMap(finger);
    assert.equal((await finger.ask("scene")).notice, "", "nothing is lost that a later save cannot keep");
    assert.match(problems(finger).map((l) => l.text).join("\n"), /cannot be moved aside .*its first save replaces it/);
    await pausedInLevel1(finger);
    await press(finger, "PauseMenu.ToggleSound");
    await page.waitForFunction((k) => localStorage.getItem(k).startsWith("{"), key, { timeout: 5000 });
    assert.equal(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), key)).settings.sound, false);

    // A full storage refuses the next save: the map says so, once.
    await page.evaluate(() => {
      Storage.prototype.setItem = function () { throw new DOMException("The quota has been exceeded.", "QuotaExceededError"); };
    });
    await press(finger, "PauseMenu.ToggleSound");
    await press(finger, "PauseMenu.OpenMap");
    await page.waitForFunction(() => window.match3.scene().scene === "Map", null, { timeout: 10000 });
    await page.waitForTimeout(200);
    assert.match((await finger.ask("scene")).notice, /^Progress could not be saved:/);
    await page.screenshot({ path: join(shots, "c6-map-save-failed.png") });
    await pausedInLevel1(finger);
    await press(finger, "PauseMenu.OpenMap");
    await page.waitForFunction(() => window.match3.scene().scene === "Map", null, { timeout: 10000 });
    await page.waitForTimeout(200);
    assert.equal((await finger.ask("scene")).notice, "", "said once");
  } finally {
    await context.close();
  }
});
