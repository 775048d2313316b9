// match3-sim compiled for node plays the fixtures' scripts to the same traces
// as the native program: the golden traces, which the native tests hold to,
// byte for byte. A difference here is a difference between the browser's
// game and the desktop's.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { root } from "./paths.mjs";

const sim = join(root, "build/web-build/tools/sim/match3-sim.js");
const golden = join(root, "tests/golden");

function run(args) {
  // Node 20's fetch confuses this emscripten's loader into the browser's way of loading.
  return execFileSync(process.execPath, ["--no-experimental-fetch", sim, ...args], {
    cwd: root, maxBuffer: 64 << 20, stdio: ["ignore", "pipe", "pipe"],
  });
}

// The same runs as tests/golden/regenerate.sh.
const plays = [];
for (const level of ["scored", "timed", "collected"])
  for (const seed of [1, 7])
    plays.push({ trace: `${level}-${seed}.trace`, args: [`levels/test/${level}.json`, "--seed", `${seed}`,
      "--script", "tests/golden/swaps.script", "--check"] });
plays.push({ trace: "timed-end.trace", args: ["levels/test/timed.json", "--seed", "3", "--script",
  "tests/golden/end.script", "--check"] });
plays.push({ trace: "flow-end.trace", args: ["levels/test/flow.json", "--seed", "1", "--script", "tests/golden/end.script"] });

test("match3-sim for node is built", () => {
  assert.ok(existsSync(sim), `${sim} is missing: run scripts/web.sh`);
});

for (const { trace, args } of plays) {
  test(`play trace ${trace} is byte-identical`, { skip: !existsSync(sim) }, () => {
    const got = run(["play", ...args]);
    const want = readFileSync(join(golden, trace));
    assert.ok(got.equals(want), `${trace} differs from the native trace (${got.length} bytes against ${want.length})`);
  });
}

test("bot summary matches the native one but for the clock", { skip: !existsSync(sim) }, () => {
  const dir = mkdtempSync(join(tmpdir(), "match3-web-"));
  try {
    const file = join(dir, "bot.json");
    run(["bot", "levels/test/scored.json", "--plays", "50", "--seed", "1", "--json", file]);
    // The frame step and the games came into the JSON after the summary was recorded (for merges).
    const drop = (j) => { for (const k of ["level", "gameSecondsPerWallSecond", "wallSeconds", "dt", "games"]) delete j[k]; return j; };
    assert.deepEqual(drop(JSON.parse(readFileSync(file, "utf8"))),
      drop(JSON.parse(readFileSync(join(golden, "bot-scored-50.json"), "utf8"))));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("bot refuses more than one job, which needs processes", { skip: !existsSync(sim) }, () => {
  assert.throws(() => run(["bot", "levels/test/scored.json", "--plays", "2", "--jobs", "2"]),
    (e) => e.status === 2 && /--jobs above 1/.test(String(e.stderr)));
});
