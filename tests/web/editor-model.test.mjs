// The level editor's own logic under node, on the real levels folder: what
// its edits write into a level file (and what they leave alone), how an
// error's JSON path finds its control, and the share link's round trip.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Catalogue, readTemplates } from "../../app/web/editor/editor-catalogue.mjs";
import { Level, blankLevel, readCheck, targetOf } from "../../app/web/editor/editor-level.mjs";
import { decodeLevel, encodeLevel, readFragment } from "../../app/web/editor/editor-share.mjs";
import { root } from "./paths.mjs";

const levels = join(root, "levels");
const schema = JSON.parse(readFileSync(join(levels, "scene.schema.json"), "utf8"));
const readLevelFile = (path) => {
  try {
    return readFileSync(join(levels, path), "utf8");
  } catch (e) {
    return null;
  }
};
async function open(doc) {
  return new Level(doc, new Catalogue(await readTemplates(doc, readLevelFile), schema));
}
const campaign = (n) => JSON.parse(readFileSync(join(levels, `campaign/level${String(n).padStart(2, "0")}.json`), "utf8"));
const boardOf = (doc) => doc.objects[0].overrides.board.components[0];
const goalOf = (doc) => doc.objects[0].overrides.gm.components[0];

test("the catalogue tells the layout's templates apart", async () => {
  const level = await open(blankLevel());
  const cat = level.catalogue;
  assert.deepEqual(cat.colours(), ["Blue", "Green", "Purple", "Orange", "Red", "Yellow"]);
  assert.deepEqual(cat.tiles().map((t) => [t.id, t.tileType, t.hits]),
    [["TileNormal", "Normal", 0], ["TileObstacle", "Obstacle", 0], ["TileBreakableOnce", "Breakable", 1], ["TileBreakable", "Breakable", 2]]);
  assert.equal(cat.pieceOf("Red", true), "TimedPieceRed");
  assert.deepEqual(cat.bombs("Red").map((b) => b.bomb).sort(), ["Adjacent", "Column", "Row"]);
  assert.equal(cat.colourBomb().id, "ColorBomb");
  // What the layout's board gives a level that says nothing of it.
  assert.equal(level.value(level.board, "maxCollectibles"), 0);
  assert.equal(level.value(level.board, "fillYOffset"), 10);
});

test("painting writes starting tiles and pieces, keeping the order of what it does not touch", async () => {
  const doc = campaign(1);
  const level = await open(doc);
  const before = boardOf(doc).startingGamePieces.map((p) => ({ ...p }));
  // A table of strokes and the list each leaves.
  const cases = [
    ["a new cell goes last", () => level.paint("startingGamePieces", 5, 5, "PieceBlue"),
      [...before, { prefab: "@PieceBlue", x: 5, y: 5 }]],
    ["a painted cell keeps its place", () => level.paint("startingGamePieces", 1, 0, "ColorBomb"),
      [before[0], { ...before[1], prefab: "@ColorBomb" }, ...before.slice(2), { prefab: "@PieceBlue", x: 5, y: 5 }]],
    ["the fill's piece takes the entry away", () => level.paint("startingGamePieces", 0, 0, null),
      [{ ...before[1], prefab: "@ColorBomb" }, ...before.slice(2), { prefab: "@PieceBlue", x: 5, y: 5 }]],
  ];
  for (const [what, stroke, want] of cases) {
    assert.equal(stroke(), true, what);
    assert.deepEqual(boardOf(doc).startingGamePieces, want, what);
  }
  assert.equal(level.paint("startingGamePieces", 0, 0, null), false, "painting what is there changes nothing");
  const untouched = JSON.stringify(doc);
  assert.equal(level.paint("startingTiles", 6, 6, null), false);
  assert.equal(JSON.stringify(doc), untouched, "a stroke that changes nothing leaves the file as it was");
  // Two entries on one cell (a file written by hand) become one.
  boardOf(doc).startingTiles = [{ prefab: "@TileObstacle", x: 3, y: 3 }, { prefab: "@TileBreakable", x: 3, y: 3 }];
  level.paint("startingTiles", 3, 3, "TileBreakableOnce");
  assert.deepEqual(boardOf(doc).startingTiles, [{ prefab: "@TileBreakableOnce", x: 3, y: 3 }]);
  level.paint("startingTiles", 3, 3, null);
  assert.equal(boardOf(doc).startingTiles, undefined, "an emptied list is dropped");
  // A smaller board drops what lies outside it.
  level.resize(2, 7);
  assert.deepEqual(boardOf(doc).startingGamePieces.map((p) => [p.x, p.y]), [[1, 0], [0, 1], [1, 1]]);
});

test("colours, time bonus and the goal's kind change only their fields", async () => {
  const doc = campaign(1);
  const level = await open(doc);
  level.setColour("Orange", true);
  assert.deepEqual(boardOf(doc).gamePiecePrefabs, ["@PieceBlue", "@PieceGreen", "@PieceRed", "@PieceYellow", "@PiecePurple", "@PieceOrange"],
    "a new colour goes last; the file's own order stays");
  level.setColour("Blue", false);
  level.setTimeBonus(true);
  assert.deepEqual(boardOf(doc).gamePiecePrefabs, ["@TimedPieceGreen", "@TimedPieceRed", "@TimedPieceYellow", "@TimedPiecePurple", "@TimedPieceOrange"]);
  assert.deepEqual(level.colours(), ["Green", "Red", "Yellow", "Purple", "Orange"]);

  const kinds = [
    ["timed", { type: "LevelGoalTimed", scoreGoals: [600, 5480, 6740], timeLeft: 60 }],
    ["collected", { type: "LevelGoalCollected", scoreGoals: [600, 5480, 6740], timeLeft: 60, levelCounter: "Timer", collectionGoals: [] }],
    ["scored", { type: "LevelGoalScored", scoreGoals: [600, 5480, 6740], movesLeft: 20 }],
  ];
  for (const [kind, want] of kinds) {
    level.setGoalKind(kind);
    level.refresh();
    assert.deepEqual(goalOf(doc), want, kind);
  }
  level.setGoalKind("collected");
  level.refresh();
  level.setCounter("Moves");
  level.addCollectionGoal("PieceRed", 12);
  level.addCollectionGoal("PieceRed", 5);
  assert.deepEqual(goalOf(doc).collectionGoals, ["#GoalRed", "#GoalRed2"]);
  assert.deepEqual(level.collectionGoals().map((g) => [g.prefab, g.number, g.path]),
    [["PieceRed", 12, "objects[0].overrides.gm.children[0].components[0]"], ["PieceRed", 5, "objects[0].overrides.gm.children[1].components[0]"]]);
  level.removeCollectionGoal(0);
  assert.deepEqual(doc.objects[0].overrides.gm.children.map((c) => c.id), ["GoalRed2"]);
  level.setGoalKind("scored");
  assert.equal(doc.objects[0].overrides.gm.children, undefined, "the collection goals go with the kind");
  assert.deepEqual(goalOf(doc), { type: "LevelGoalScored", scoreGoals: [600, 5480, 6740], movesLeft: 20 });
});

test("cages, goals of what the board starts with and the tip write the fields the game reads", async () => {
  const doc = campaign(17);
  const level = await open(doc);
  const cages = () => boardOf(doc).startingCages.map((c) => [c.x, c.y]);
  const before = cages();
  assert.deepEqual(level.cell(4, 4).cage.path, "objects[0].overrides.board.components[0].startingCages[2]");
  const strokes = [
    ["a new cage goes last", () => level.paint("startingCages", 3, 3, "Cage"), [...before, [3, 3]]],
    ["a cage on a caged cell changes nothing", () => level.paint("startingCages", 3, 3, "Cage"), null],
    ["no cage takes its entry away", () => level.paint("startingCages", 2, 4, null), [...before.slice(1), [3, 3]]],
  ];
  for (const [what, stroke, want] of strokes) {
    assert.equal(stroke(), want !== null, what);
    if (want) assert.deepEqual(cages(), want, what);
  }
  assert.deepEqual(boardOf(doc).startingCages[0], { x: 4, y: 2 }, "an entry is only its cell");
  level.resize(5, 5);
  assert.deepEqual(cages(), [[4, 2], [4, 4], [3, 3]], "a smaller board drops its cages too");

  // The goal of every cage, then of a number of them, of pieces, of tiles.
  const goal = () => doc.objects[0].overrides.gm.children[0].components[0];
  assert.deepEqual(level.collectionGoals().map((g) => [g.collects, g.everyOne]), [["Cages", true]]);
  const steps = [
    ["a number of them", (l) => l.setEveryOne(0, false), { type: "CollectionGoal", collects: "Cages" }],
    ["how many", (l) => l.setCollectionGoal(0, null, 3), { type: "CollectionGoal", collects: "Cages", numberToCollect: 3 }],
    ["pieces", (l) => l.setCollectionGoal(0, "PieceRed"), { type: "CollectionGoal", numberToCollect: 3, prefabToCollect: "@PieceRed" }],
    ["every one of pieces is no goal", (l) => l.setEveryOne(0, true), { type: "CollectionGoal", numberToCollect: 3, prefabToCollect: "@PieceRed" }],
    ["tiles", (l) => l.setCollectionGoal(0, "BreakableTiles"), { type: "CollectionGoal", numberToCollect: 3, collects: "BreakableTiles" }],
    ["every tile", (l) => l.setEveryOne(0, true), { type: "CollectionGoal", collects: "BreakableTiles", everyOne: true }],
  ];
  for (const [what, step, want] of steps) {
    step(level);
    assert.deepEqual(goal(), want, what);
  }

  // A tip goes where the campaign's levels hold theirs: an override of the layout's tip object.
  const blank = blankLevel();
  const fresh = await open(blank);
  assert.equal(fresh.tipValue("tip"), "", "the layout's tip is off");
  fresh.setTip("tip", "swap");
  fresh.setTip("toY", 1);
  assert.deepEqual(blank.objects[0].overrides.tip, { components: [{ type: "LevelTip", tip: "swap", toY: 1 }] });
  fresh.refresh();
  assert.equal(fresh.fieldPath(fresh.tip, "toY"), "objects[0].overrides.tip.components[0].toY");
  assert.deepEqual(["fromX", "fromY", "toX", "toY"].map((f) => (fresh.tipValue(f))), [0, 0, 0, 1]);
});

test("a level that leaves the board and the goal to its template gets overrides on its first edit", async () => {
  const doc = { name: "bare", include: ["campaign/layout.json"], objects: [{ id: "level", template: "@CampaignLevel" }] };
  const level = await open(doc);
  assert.equal(level.width, 8, "the layout's board");
  assert.equal(level.goalKind, "scored");
  level.resize(5, 6);
  level.limit = 12;
  assert.deepEqual(doc.objects[0].overrides, { board: { components: [{ type: "Board", width: 5, height: 6 }] },
    gm: { components: [{ type: "LevelGoalScored", movesLeft: 12 }] } });
  level.refresh();
  assert.equal(level.fieldPath(level.goal, "movesLeft"), "objects[0].overrides.gm.components[0].movesLeft");
  assert.match(Level.problem({ objects: [] }, level.catalogue), /no Board/);
  assert.match(Level.problem([], level.catalogue), /not a level file/);
});

test("an error's path finds its cell or field; other lines stay general", () => {
  const targets = [
    { path: "objects[0].overrides.board.components[0]", key: "board" },
    { path: "objects[0].overrides.board.components[0].startingTiles[2]", key: "cell", cell: [1, 0] },
    { path: "objects[0].overrides.gm.components[0].movesLeft", key: "limit" },
    { path: "name", key: "name" },
  ];
  const cases = [
    ["edited.json: objects[0].overrides.board.components[0].startingTiles[2].x: expected a column from 0 to 6, found the number 9", "cell"],
    ["edited.json: objects[0].overrides.gm.components[0].movesLeft: expected an integer, found the string \"x\"", "limit"],
    ["edited.json: objects[0].overrides.board.components[0].gamePiecePrefabs: expected at least 3 colours", "board"],
    ["edited.json: name: expected a string, found the number 3", "name"],
    ["edited.json: objects[0].overrides.gm.components[0].movesLeftover: unknown field", null],
    ["edited.json: line 2, column 15: malformed JSON: syntax error", null],
    ["campaign/layout.json: templates[0].id: expected a string", null],
  ];
  for (const [line, key] of cases) {
    const check = readCheck({ status: 2, out: "", err: line + "\n" });
    assert.equal(check.ok, false);
    assert.equal(check.error.line, line.replace(/^edited\.json: /, ""));
    const found = targetOf(check.error.path, targets);
    assert.equal(found ? found.key : null, key, line);
  }
  const warned = readCheck({ status: 0, out: "ok edited.json\n", err: "edited.json: warning: Level goal: setup score goals in increasing order!\n" });
  assert.deepEqual([warned.ok, warned.error, warned.warnings], [true, null, ["Level goal: setup score goals in increasing order!"]]);
});

test("a share link holds the level and nothing else", async () => {
  const text = JSON.stringify(campaign(5));
  const data = await encodeLevel(text);
  assert.match(data, /^[A-Za-z0-9_-]+$/);
  assert.ok(data.length < text.length / 2, "the link is not compressed");
  assert.equal(await decodeLevel(data), text);
  assert.deepEqual(readFragment(`#level=${data}&play=1`), { data, play: true });
  assert.equal(readFragment("#other=1"), null);
  for (const bad of [data.slice(0, data.length / 2), "not+base64", ""])
    await assert.rejects(decodeLevel(bad), /cannot be read|characters/);
});
