// The level editor's page. The level is one JSON document (editor-level.mjs);
// every change is checked at once by the game's own loader in a worker
// (editor-sim.mjs), and its one-line error is shown beside the control or
// the cell that its JSON path names. Changes go on an undo list, the level
// is kept in the page's storage, and the game itself plays it in a frame.
import { Catalogue, readTemplates } from "./editor-catalogue.mjs";
import { CELL_LISTS, EDITED_FILE, Level, MAX_SIDE, blankLevel, readCheck, targetOf } from "./editor-level.mjs";
import { Checker, SimWorker, coreCount, estimate, tune, wilson } from "./editor-sim.mjs";
import { decodeLevel, readFragment, shareLinks } from "./editor-share.mjs";

const STORE_KEY = "match3.editor.level";
const FILE_LIMIT = 16 << 20;
const query = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);

// --- Small DOM helpers ----------------------------------------------------------

function el(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
    else if (k === "dataset") Object.assign(e.dataset, v);
    else e.setAttribute(k, v === true ? "" : v);
  }
  fill(e, children, true);
  return e;
}

// Puts `children` (nested lists, with nulls for what is left out) into `e`.
function fill(e, children, adding = false) {
  const list = children.flat(Infinity).filter((c) => c !== null && c !== undefined && c !== false);
  if (adding) e.append(...list);
  else e.replaceChildren(...list);
}

// What a designer typed into a number box, as the level file will hold it:
// a number when it reads as one, otherwise the text itself, which the loader
// then refuses with its own words beside the box.
function typedNumber(text) {
  const t = String(text).trim();
  return /^-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t) ? Number(t) : t;
}

// --- State ------------------------------------------------------------------------

const state = {
  level: null,        // Level
  catalogue: null,    // Catalogue of the level's includes
  cataloguedFor: "",  // The includes it was read for
  schema: null,
  brush: { layer: "piece", id: null },
  bombKind: null,     // Null: plain pieces; else a bomb type.
  past: [], future: [],
  lastKey: null, lastTime: 0,
  check: null,        // readCheck() of the current text
  checkedText: null,
  targets: [],
  estimate: null,     // The running estimate's handle
  result: null,       // The last estimate's answer
  resultText: null,   // The level text it was made for
  playing: null,      // Text of the level in the game
};

let core = null;  // The worker that checks and reads the package
function coreWorker() {
  // A worker whose program stopped (an abort) is replaced at the next request.
  if (!core) core = SimWorker.start().then((w) => { w.onDeath = () => { core = null; }; return w; }, (e) => { core = null; throw e; });
  return core;
}

// What the page measured of each check: milliseconds from a change to its
// result on the screen (bench/editor.mjs reads them).
const checkTimes = [];

const checker = new Checker(coreWorker, (text, answer, stamp) => {
  if (!state.level || text !== state.level.text()) return;  // A later change is on its way.
  state.check = readCheck(answer);
  state.checkedText = text;
  showCheck();
  checkTimes.push(performance.now() - stamp);
  if (checkTimes.length > 1000) checkTimes.shift();
});

// --- Opening a level ----------------------------------------------------------------

async function catalogueFor(doc) {
  const key = JSON.stringify([doc.include, doc.templates]);
  if (state.catalogue && state.cataloguedFor === key) return state.catalogue;
  const worker = await coreWorker();
  if (!state.schema) state.schema = JSON.parse((await worker.run(["schema"])).out);
  const templates = await readTemplates(doc, (path) => worker.read(path));
  state.catalogue = new Catalogue(templates, state.schema);
  state.cataloguedFor = key;
  return state.catalogue;
}

// Makes `doc` the level being edited. Answers why it cannot be, or null.
async function open(doc, { keepHistory = true } = {}) {
  const catalogue = await catalogueFor(doc);
  const problem = Level.problem(doc, catalogue);
  if (problem) return problem;
  if (state.level && keepHistory) pushHistory(state.level.text(), null);
  state.level = new Level(doc, catalogue);
  changed({ fresh: true });
  return null;
}

// --- Changes, undo and the live check --------------------------------------------------

function pushHistory(text, key) {
  const now = performance.now();
  // Typing into one box is one change, not one per key.
  if (key && key === state.lastKey && now - state.lastTime < 1500) {
    state.lastTime = now;
    return;
  }
  state.past.push(text);
  if (state.past.length > 300) state.past.shift();
  state.future = [];
  state.lastKey = key;
  state.lastTime = now;
}

// Runs `edit` on the level as one step of the undo list (`key`: the control
// whose typing is coalesced into one step).
function edit(edit_, key = null) {
  const before = state.level.text();
  edit_(state.level);
  state.level.refresh();
  if (state.level.text() === before) return;
  pushHistory(before, key);
  changed();
}

// After a change: check it, keep it, and draw what it touched (`cells`: only
// those cells of the board, as a stroke paints them).
function changed({ fresh = false, cells = null } = {}) {
  const text = state.level.text();
  checker.check(text, performance.now());
  keep(text);
  if (cells) {
    for (const [x, y] of cells) renderCell(x, y);
  } else {
    renderBoard();
    renderPanels();
    renderPalette();
  }
  $("undo").disabled = !state.past.length;
  $("redo").disabled = !state.future.length;
  $("export").disabled = false;
  $("share").disabled = false;
  if (fresh) state.check = null;
  showCheck();
}

function undo(step = -1) {
  const from = step < 0 ? state.past : state.future;
  const to = step < 0 ? state.future : state.past;
  if (!from.length) return;
  to.push(state.level.text());
  const doc = JSON.parse(from.pop());
  state.lastKey = null;
  catalogueFor(doc).then((catalogue) => {
    state.level = new Level(doc, catalogue);
    changed();
  });
}

let storageWarned = false;
function keep(text) {
  try {
    localStorage.setItem(STORE_KEY, text);
  } catch (e) {
    if (!storageWarned) notice("This browser keeps nothing for the page, so the level lasts only until it closes: save the level file to keep it.");
    storageWarned = true;
  }
}

function notice(text, info = false) {
  const n = $("notice");
  n.textContent = text;
  n.classList.toggle("info", info);
  n.classList.toggle("hidden", !text);
}

// --- The board ------------------------------------------------------------------------

const looks = new Map();  // sprite|colour -> data URL of the tinted picture

// A template's picture as the game draws it: its sprite times its colour.
function look(kind) {
  if (!kind || !kind.sprite) return Promise.resolve(null);
  const key = kind.sprite + "|" + kind.color.join(",");
  if (!looks.has(key)) {
    looks.set(key, (async () => {
      const worker = await coreWorker();
      const bytes = await worker.read(kind.sprite, true);
      if (!bytes) return null;
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 96;
      const g = canvas.getContext("2d");
      g.drawImage(bitmap, 0, 0, 96, 96);
      const [r, gr, b, a] = kind.color;
      if (r !== 1 || gr !== 1 || b !== 1) {
        g.globalCompositeOperation = "multiply";
        g.fillStyle = `rgb(${r * 255}, ${gr * 255}, ${b * 255})`;
        g.fillRect(0, 0, 96, 96);
        g.globalCompositeOperation = "destination-in";
        g.drawImage(bitmap, 0, 0, 96, 96);
      }
      if (a !== undefined && a < 1) {
        g.globalCompositeOperation = "destination-in";
        g.fillStyle = `rgba(0, 0, 0, ${a})`;
        g.fillRect(0, 0, 96, 96);
      }
      return canvas.toDataURL();
    })());
  }
  return looks.get(key);
}

function picture(kind, into, asBackground = false) {
  look(kind).then((url) => {
    if (!url) return;
    if (asBackground) into.style.backgroundImage = `url(${url})`;
    else into.src = url;
  });
}

const refId = (ref) => (typeof ref === "string" ? ref.replace(/^[@#]/, "") : null);

// Cells as large as the column allows; beside the panels (a tablet across,
// a desktop) also low enough that the palette stays on the screen under the
// board, which stays put while the panels scroll.
function cellSize(width, height) {
  const wrap = $("board-wrap").clientWidth || window.innerWidth - 24;
  let size = Math.floor((wrap - 12) / width) - 2;
  if (window.matchMedia("(min-width: 900px)").matches) {
    const palette = $("palette").offsetHeight || 220;
    // The section sticks 74 pixels down (editor.css); the status line sits above the board.
    const room = window.innerHeight - 74 - $("board-wrap").offsetTop - palette - 44;
    size = Math.min(size, Math.floor((room - 12) / height) - 2);
  }
  return Math.max(22, Math.min(72, size));
}

function renderBoard() {
  const level = state.level;
  const board = $("board");
  const w = Math.max(1, Math.min(64, level.width | 0)), h = Math.max(1, Math.min(64, level.height | 0));
  board.style.setProperty("--cols", w);
  document.documentElement.style.setProperty("--cell", cellSize(w, h) + "px");
  board.replaceChildren();
  for (let y = h - 1; y >= 0; --y) for (let x = 0; x < w; ++x) board.append(cellElement(x, y));
  markCheck();
}

function cellElement(x, y) {
  const level = state.level;
  const { tile, piece, cage } = level.cell(x, y);
  const tileKind = tile ? level.catalogue.kindOf(refId(tile.entry.prefab))
    : level.catalogue.kindOf(refId(level.value(level.board, "tileNormalPrefab")));
  const pieceKind = piece ? level.catalogue.kindOf(refId(piece.entry.prefab)) : null;
  const label = [`cell ${x}, ${y}`, tileKind && tileKind.tileType !== "Normal" ? describeKind(tileKind) : null,
    pieceKind ? describeKind(pieceKind) : piece ? refId(piece.entry.prefab) : null, cage ? "caged" : null].filter(Boolean).join(": ");
  const tipMark = tipCells().find(([tx, ty]) => tx === x && ty === y);
  const cell = el("div", { class: tipMark ? "cell " + tipMark[2] : "cell", role: "gridcell", "aria-label": label, dataset: { x, y } });
  if (tileKind) picture(tileKind, cell, true);
  if (tileKind && tileKind.tileType === "Breakable") cell.append(el("span", { class: "hits", text: String(tileKind.hits) }));
  if (piece) {
    const img = el("img", { alt: "" });
    if (pieceKind) picture(pieceKind, img);
    cell.append(img);
  }
  if (cage) {
    const img = el("img", { alt: "", class: "cage" });
    picture(cageKind(), img);
    cell.append(img);
  }
  return cell;
}

// The cage as the board draws it: its own cagePrefab, else the first cage the includes hold.
function cageKind() {
  const level = state.level;
  return level.catalogue.kindOf(refId(level.value(level.board, "cagePrefab"))) || level.catalogue.all("cage")[0] || null;
}

function renderCell(x, y) {
  const old = document.querySelector(`.cell[data-x="${x}"][data-y="${y}"]`);
  if (old) old.replaceWith(cellElement(x, y));
}

function describeKind(k) {
  if (!k) return "";
  if (k.kind === "tile") return k.tileType === "Obstacle" ? "hole" : k.tileType === "Breakable" ? `breakable, ${k.hits} hit${k.hits === 1 ? "" : "s"}` : "normal tile";
  if (k.kind === "collectible") return "collectible " + k.id;
  if (k.kind === "cage") return "cage";
  if (k.kind === "bomb") return k.bomb === "Color" ? "colour bomb" : `${k.colour.toLowerCase()} ${k.bomb.toLowerCase()} bomb`;
  return `${k.colour.toLowerCase()} piece${k.timed ? " with time bonus" : ""}`;
}

// Painting: a press paints the cell under the finger or the mouse, a drag
// every cell it crosses; a whole stroke is one step of the undo list.
let stroke = null;

function cellAt(event) {
  const board = $("board");
  const first = board.firstElementChild;
  if (!first) return null;
  const r = board.getBoundingClientRect();
  const style = getComputedStyle(board);
  const pad = parseFloat(style.paddingLeft) || 0, gap = parseFloat(style.columnGap) || 0;
  const size = first.getBoundingClientRect().width + gap;
  const w = state.level.width, h = state.level.height;
  const col = Math.floor((event.clientX - r.left - pad) / size), row = Math.floor((event.clientY - r.top - pad) / size);
  if (col < 0 || row < 0 || col >= w || row >= h) return null;
  return { x: col, y: h - 1 - row };
}

function paintCell(at) {
  const { layer, id } = state.brush;
  const level = state.level;
  let any = false;
  if (layer === "tile" || layer === "both") any = level.paint("startingTiles", at.x, at.y, layer === "both" ? null : id) || any;
  if (layer === "piece" || layer === "both") any = level.paint("startingGamePieces", at.x, at.y, layer === "both" ? null : id) || any;
  if (layer === "cage" || layer === "both") any = level.paint("startingCages", at.x, at.y, layer === "both" ? null : id) || any;
  if (any) {
    level.refresh();
    changed({ cells: [[at.x, at.y]] });
  }
}

function startPainting() {
  const board = $("board");
  board.addEventListener("pointerdown", (e) => {
    if (!state.level || (e.pointerType === "mouse" && e.button !== 0)) return;
    const at = cellAt(e);
    if (!at) return;
    e.preventDefault();
    board.setPointerCapture(e.pointerId);
    stroke = { id: e.pointerId, before: state.level.text(), last: at };
    paintCell(at);
  });
  board.addEventListener("pointermove", (e) => {
    if (!stroke || e.pointerId !== stroke.id) return;
    const at = cellAt(e);
    if (!at || (at.x === stroke.last.x && at.y === stroke.last.y)) return;
    // Every cell on the way, so that a quick drag leaves no gaps.
    const steps = Math.max(Math.abs(at.x - stroke.last.x), Math.abs(at.y - stroke.last.y));
    for (let i = 1; i <= steps; ++i)
      paintCell({ x: Math.round(stroke.last.x + (at.x - stroke.last.x) * i / steps),
        y: Math.round(stroke.last.y + (at.y - stroke.last.y) * i / steps) });
    stroke.last = at;
  });
  const end = (e) => {
    if (!stroke || e.pointerId !== stroke.id) return;
    if (state.level.text() !== stroke.before) {
      pushHistory(stroke.before, null);
      state.lastKey = null;
      $("undo").disabled = false;
      $("redo").disabled = true;
    }
    stroke = null;
  };
  board.addEventListener("pointerup", end);
  board.addEventListener("pointercancel", end);
}

// --- Brushes ----------------------------------------------------------------------------

function renderPalette() {
  const level = state.level, cat = level.catalogue;
  const brush = state.brush;
  const pressed = (layer, id) => String(brush.layer === layer && brush.id === id);
  // A brush is taken as the finger lands, as a painter expects (and a tap
  // that the browser does not turn into a click still takes it); the keyboard
  // takes it with a click.
  const choose = (pick) => ({
    onpointerdown: (e) => { if (e.button === 0) pick(); },
    onclick: (e) => { if (e.detail === 0) pick(); },
  });
  const button = (label, layer, id, kind, { short, swatch } = {}) => {
    const b = el("button", { type: "button", class: "brush", "aria-pressed": pressed(layer, id), title: label,
      "aria-label": label, dataset: { brush: layer + ":" + (id || "") }, ...choose(() => { state.brush = { layer, id }; renderPalette(); }) });
    const face = kind ? el("img", { alt: "" }) : el("i", { style: swatch || "" });
    if (kind) picture(kind, face);
    b.append(face, el("span", { text: short || label }));
    return b;
  };
  const normal = cat.kindOf(refId(level.value(level.board, "tileNormalPrefab")));
  const tiles = el("div", { class: "brush-row" }, el("span", { class: "label", text: "Tiles" }),
    button("Normal tile", "tile", null, normal, { short: "Normal" }),
    cat.tiles().filter((t) => t.tileType !== "Normal").map((t) =>
      button(t.tileType === "Obstacle" ? "Hole" : `Breakable, ${t.hits} hit${t.hits === 1 ? "" : "s"}`, "tile", t.id, t,
        { short: t.tileType === "Obstacle" ? "Hole" : `Break ${t.hits}` })));
  const kinds = [[null, "Piece"], ["Row", "Row"], ["Column", "Column"], ["Adjacent", "Square"]];
  const kindSwitch = el("span", { class: "segmented", role: "group", "aria-label": "Kind of piece" },
    kinds.map(([k, label]) => el("button", { type: "button", "aria-pressed": String(state.bombKind === k), text: label,
      dataset: { bombKind: k || "plain" }, ...choose(() => { state.bombKind = k; state.brush = { layer: "piece", id: null }; renderPalette(); }) })));
  const colours = level.colours();
  const pieceButtons = colours.map((c) => {
    const id = state.bombKind ? (cat.bombs(c).find((b) => b.bomb === state.bombKind) || {}).id : cat.pieceOf(c, false);
    const kind = cat.kindOf(id);
    return kind ? button(describeKind(kind), "piece", id, kind, { short: c }) : null;
  });
  const colourBomb = cat.colourBomb();
  const pieces = el("div", { class: "brush-row" }, el("span", { class: "label", text: "Starting pieces" }), kindSwitch,
    button("Any piece (the fill deals it)", "piece", null, null, { short: "Any", swatch: "background: repeating-linear-gradient(45deg,#3a3158 0 6px,#2a2245 6px 12px)" }),
    pieceButtons,
    colourBomb ? button("Colour bomb", "piece", colourBomb.id, colourBomb, { short: "Colour bomb" }) : null,
    cat.all("collectible").map((k) => button(describeKind(k), "piece", k.id, k, { short: k.id.replace(/^Collectible/, "Item ") })),
    button("Clear the cell (normal tile, any piece, no cage)", "both", null, null, { short: "Clear", swatch: "background:#1b1530;border:2px dashed #8f86b0" }));
  // A cage locks whatever piece the cell starts with, dealt or painted.
  const cage = cageKind();
  const cages = cage ? el("div", { class: "brush-row" }, el("span", { class: "label", text: "Cages" }),
    button("Cage over the cell's piece", "cage", cage.id, cage, { short: "Cage" }),
    button("No cage", "cage", null, null, { short: "No cage",
      swatch: "background:linear-gradient(45deg,transparent 44%,#ff6b7d 44% 56%,transparent 56%),#2d2650;border:2px solid #8f86b0" })) : null;
  fill($("palette"), [tiles, pieces, cages]);
}

// --- Panels -------------------------------------------------------------------------------

// A labelled box bound to the level: `read` gives what it shows, `write`
// takes what the designer typed; `path` is the JSON path its errors name.
function field({ key, label, path, read, write, narrow = true, inputmode = "numeric", type = "text", multiline = false }) {
  state.targets.push({ path, key });
  const input = el(multiline ? "textarea" : "input", { type: multiline ? null : type, inputmode, rows: multiline ? 3 : null,
    value: multiline ? null : String(read() ?? ""), dataset: { key }, oninput: (e) => edit((level) => write(level, e.target.value), key) });
  if (multiline) input.value = String(read() ?? "");
  return el("label", { class: `field ${narrow ? "narrow" : "grow"}`, dataset: { field: key } },
    el("span", { text: label }), input);
}

function errorSlot(key) { return el("p", { class: "field-error hidden", dataset: { errorFor: key } }); }

function chip(label, on, onclick, kind, key) {
  const b = el("button", { type: "button", class: "chip", "aria-pressed": String(on), onclick, dataset: { chip: key } });
  if (kind) {
    const img = el("img", { alt: "" });
    picture(kind, img);
    b.append(img);
  }
  b.append(el("span", { text: label }));
  return b;
}

function renderPanels() {
  const focus = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.key : null;
  const caret = focus && document.activeElement.selectionStart;
  state.targets = [];
  const level = state.level, cat = level.catalogue, board = level.board;
  state.targets.push({ path: board.path, key: "board" });

  // The level itself.
  const colours = level.colours();
  const colourKey = "colours";
  state.targets.push({ path: level.fieldPath(board, "gamePiecePrefabs"), key: colourKey });
  const collectibles = level.collectiblePrefabs.map(refId);
  state.targets.push({ path: level.fieldPath(board, "collectiblePrefabs"), key: "collectibles" });
  const timedAvailable = cat.all("piece").some((p) => p.timed);
  const sizeWrite = (which) => (l, text) => {
    const n = typedNumber(text);
    if (!Number.isInteger(n) || n < 1 || n > MAX_SIDE) return;  // The board must stay drawable.
    l.resize(which === "width" ? n : l.width, which === "height" ? n : l.height);
  };
  fill($("level-panel"), [
    el("h2", { text: "Level" }),
    el("div", { class: "row" },
      field({ key: "name", label: "Name", path: "name", narrow: false, inputmode: "text", read: () => level.name,
        write: (l, t) => { l.name = t; } }), errorSlot("name")),
    el("div", { class: "row" },
      field({ key: "width", label: `Columns (1 to ${MAX_SIDE})`, path: level.fieldPath(board, "width"), read: () => level.width,
        write: sizeWrite("width") }),
      field({ key: "height", label: `Rows (1 to ${MAX_SIDE})`, path: level.fieldPath(board, "height"), read: () => level.height,
        write: sizeWrite("height") }), errorSlot("width"), errorSlot("height"), errorSlot("board")),
    el("div", { class: "field grow" }, el("span", { text: "Colours in play" }),
      el("div", { class: "chips", dataset: { field: colourKey } }, cat.colours().map((c) =>
        chip(c, colours.includes(c), () => edit((l) => l.setColour(c, !colours.includes(c))), cat.kindOf(cat.pieceOf(c, false)), "colour-" + c)))),
    errorSlot(colourKey),
    timedAvailable ? el("label", { class: "row" }, el("input", { type: "checkbox", checked: level.timeBonus, dataset: { key: "timeBonus" },
      onchange: (e) => edit((l) => l.setTimeBonus(e.target.checked)) }), el("span", { text: "Pieces may carry a time bonus" })) : null,
    cat.all("collectible").length ? el("div", { class: "field grow" }, el("span", { text: "Collectibles that fall in" }),
      el("div", { class: "chips", dataset: { field: "collectibles" } }, cat.all("collectible").map((k) => chip(k.id.replace(/^Collectible/, "Item "),
        collectibles.includes(k.id), () => edit((l) => {
          const list = l.collectiblePrefabs.slice();
          const i = list.findIndex((r) => refId(r) === k.id);
          if (i >= 0) list.splice(i, 1); else list.push("@" + k.id);
          l.set(l.board, "collectiblePrefabs", list);
        }), k, "collectible-" + k.id)))) : null,
    errorSlot("collectibles"),
    el("div", { class: "row" },
      field({ key: "maxCollectibles", label: "At most on the board", path: level.fieldPath(board, "maxCollectibles"),
        read: () => level.value(board, "maxCollectibles"), write: (l, t) => l.set(l.board, "maxCollectibles", typedNumber(t)) }),
      field({ key: "chance", label: "Chance per new top cell", path: level.fieldPath(board, "chanceForCollectible"),
        inputmode: "decimal", read: () => level.value(board, "chanceForCollectible"),
        write: (l, t) => l.set(l.board, "chanceForCollectible", typedNumber(t)) }),
      errorSlot("maxCollectibles"), errorSlot("chance"))]);

  renderGoal();
  renderTip();
  renderDifficulty();
  markCheck();
  if (focus) {
    const again = document.querySelector(`[data-key="${focus}"]`);
    if (again) {
      again.focus();
      try { if (caret !== null && caret !== undefined) again.setSelectionRange(caret, caret); } catch (e) { /* not a text box */ }
    }
  }
}

function renderGoal() {
  const level = state.level, cat = level.catalogue, goal = level.goal;
  const panel = $("goal-panel");
  if (!goal) {
    fill(panel, [el("h2", { text: "Goal" }), el("p", { class: "hint", text: "This level has no game manager, so it has no goal to set." })]);
    return;
  }
  state.targets.push({ path: goal.path || goal.owner.path, key: "goal" });
  const kind = level.goalKind;
  const kinds = [["scored", "Score in moves"], ["timed", "Score in time"], ["collected", "Collect"]];
  const counter = level.counter;
  const limitKey = "limit";
  const goals = level.scoreGoals;
  state.targets.push({ path: level.fieldPath(goal, "scoreGoals"), key: "scoreGoals" });
  const collection = level.collectionGoals();
  const wanted = [...cat.all("piece"), ...cat.all("collectible")];
  fill(panel, [
    el("h2", { text: "Goal" }),
    el("div", { class: "row" }, el("span", { class: "segmented", role: "group", "aria-label": "Kind of goal" },
      kinds.map(([k, label]) => el("button", { type: "button", "aria-pressed": String(kind === k), text: label, dataset: { goalKind: k },
        onclick: () => edit((l) => l.setGoalKind(k)) }))), errorSlot("goal")),
    kind === "collected" ? el("div", { class: "row" }, el("span", { class: "segmented", role: "group", "aria-label": "Limited by" },
      [["Moves", "Moves"], ["Timer", "Time"]].map(([c, label]) => el("button", { type: "button", "aria-pressed": String(counter === c),
        text: label, dataset: { counter: c }, onclick: () => edit((l) => l.setCounter(c)) })))) : null,
    el("div", { class: "row" },
      field({ key: limitKey, label: counter === "Timer" ? "Seconds" : "Moves", path: level.fieldPath(goal, level.limitField),
        read: () => level.limit, write: (l, t) => { l.limit = typedNumber(t); } }),
      goals.map((g, i) => {
        state.targets.push({ path: `${level.fieldPath(goal, "scoreGoals")}[${i}]`, key: "scoreGoal" + i });
        return field({ key: "scoreGoal" + i, label: `Score for ${i + 1} star${i ? "s" : ""}`, path: null,
          read: () => g, write: (l, t) => l.setScoreGoal(i, typedNumber(t)) });
      }),
      errorSlot(limitKey), errorSlot("scoreGoals"), goals.map((g, i) => errorSlot("scoreGoal" + i))),
    kind === "collected" ? el("div", {},
      collection.map((c) => {
        const key = "collect" + c.index;
        state.targets.push({ path: c.refPath, key }, { path: c.path, key });
        // Pieces cleared, or what the board starts with: its breakable tiles or its cages, broken.
        const broken = c.collects === "BreakableTiles" || c.collects === "Cages";
        const select = el("select", { dataset: { key: key + "-prefab" }, "aria-label": "What to collect",
          onchange: (e) => edit((l) => l.setCollectionGoal(c.index, e.target.value)) },
          wanted.map((k) => el("option", { value: k.id, text: describeKind(k), selected: !broken && k.id === c.prefab })),
          [["BreakableTiles", "breakable tiles, broken"], ["Cages", "cages, broken"]].map(([v, text]) =>
            el("option", { value: v, text, selected: c.collects === v })),
          broken || wanted.some((k) => k.id === c.prefab) ? null
            : el("option", { value: c.prefab || "", text: c.prefab || "(none)", selected: true }));
        return el("div", { class: "goal-row", dataset: { field: key } },
          el("label", { class: "field" }, el("span", { text: "Collect" }), select),
          broken ? el("label", { class: "row check" }, el("input", { type: "checkbox", checked: c.everyOne, dataset: { key: key + "-all" },
            onchange: (e) => edit((l) => l.setEveryOne(c.index, e.target.checked)) }), el("span", { text: "Every one on the board" })) : null,
          broken && c.everyOne ? null : field({ key: key + "-number", label: "How many", path: null, read: () => c.number,
            write: (l, t) => l.setCollectionGoal(c.index, null, typedNumber(t)) }),
          el("button", { type: "button", text: "Remove", "aria-label": "Remove this goal", onclick: () => edit((l) => l.removeCollectionGoal(c.index)) }),
          errorSlot(key));
      }),
      collection.length < 3 ? el("button", { type: "button", text: "Add a piece to collect", dataset: { action: "add-goal" },
        onclick: () => edit((l) => l.addCollectionGoal((cat.kindOf(cat.pieceOf(level.colours()[0], false)) || wanted[0]).id, 10)) }) : null)
      : null]);
}

// The first-time tip: the card's words and the swap the hand shows; the
// check warns beside it when the swap would not work on the opening board.
function renderTip() {
  const level = state.level, tip = level.tip;
  const panel = $("tip-panel");
  panel.classList.toggle("hidden", !tip);
  if (!tip) return;
  if (tip.path) state.targets.push({ path: tip.path, key: "tip" });
  const text = (key, label, f, more = {}) => field({ key, label, path: level.fieldPath(tip, f), inputmode: "text", narrow: false,
    read: () => level.tipValue(f), write: (l, t) => l.setTip(f, t), ...more });
  const cell = (key, label, f) => field({ key, label, path: level.fieldPath(tip, f), read: () => level.tipValue(f),
    write: (l, t) => l.setTip(f, typedNumber(t)) });
  fill(panel, [
    el("h2", { text: "Tip" }),
    el("p", { class: "hint", text: "A card and a hand dragging a piece, shown on the opening board the first time a player opens the level. Both cells hold starting pieces that the swap lines up." }),
    el("div", { class: "row" }, text("tipName", "Name, which the save remembers (empty: no tip)", "tip"), errorSlot("tipName")),
    el("div", { class: "row" }, text("tipText", "What the card says", "text", { multiline: true }), errorSlot("tipText")),
    el("div", { class: "row" }, cell("tipFromX", "Drag from column", "fromX"), cell("tipFromY", "row", "fromY"),
      cell("tipToX", "onto column", "toX"), cell("tipToY", "row", "toY"),
      ["tipFromX", "tipFromY", "tipToX", "tipToY"].map(errorSlot)),
    errorSlot("tip")]);
}

// The cells of the tip's swap, marked on the board while the level has a tip.
function tipCells() {
  const level = state.level;
  if (!level.tip || !level.tipValue("tip")) return [];
  return [[level.tipValue("fromX"), level.tipValue("fromY"), "tip-from"], [level.tipValue("toX"), level.tipValue("toY"), "tip-to"]];
}

// --- Difficulty -----------------------------------------------------------------------------

const estimateSettings = { plays: "400", seed: "1", policy: "greedy", think: "1", candidates: "5", rollouts: "4",
  target: "50", knob: "limit", most: "400", stars: false };

// The bots this build of match3-sim offers, read from its own help: the
// search bot's option appears with the build that has it.
const policies = { random: "random: any swap that clears", greedy: "greedy: the best first clear",
  search: "search: plays its best swaps out" };
let offered = ["greedy", "random"];
async function readPolicies() {
  const help = (await (await coreWorker()).run(["bot", "--help"])).out;
  const m = /--policy ([a-z|]+)/.exec(help);
  if (m) offered = m[1].split("|").filter((p) => policies[p]).sort((a, b) => (a === "greedy" ? -1 : b === "greedy" ? 1 : 0));
  tunable = /^\s+tune\s/m.test((await (await coreWorker()).run(["--help"])).out);
}

function renderDifficulty() {
  const panel = $("difficulty-panel");
  if (panel.dataset.built) return updateDifficulty();
  panel.dataset.built = "1";
  const setting = (key, label, inputmode = "numeric") => el("label", { class: "field narrow" }, el("span", { text: label }),
    el("input", { type: "text", inputmode, value: estimateSettings[key], dataset: { setting: key },
      oninput: (e) => { estimateSettings[key] = e.target.value.trim(); } }));
  const workers = coreCount(query.get("workers"));
  panel.replaceChildren(
    el("h2", { text: "Difficulty" }),
    el("p", { class: "hint", text: `The game's own bots play the level, ${workers} game${workers === 1 ? "" : "s"} at a time (one per core this browser reports); the figures are those of match3-sim bot for the same seeds.` }),
    el("div", { class: "row" },
      el("label", { class: "field" }, el("span", { text: "Bot" }), el("select", { dataset: { setting: "policy" },
        onchange: (e) => {
          estimateSettings.policy = e.target.value;
          $("search-settings").classList.toggle("hidden", e.target.value !== "search");
        } },
        offered.map((p) => el("option", { value: p, text: policies[p], selected: p === estimateSettings.policy })))),
      setting("plays", "Games"), setting("seed", "First seed"), setting("think", "Seconds a move", "decimal")),
    el("div", { id: "search-settings", class: "row hidden" },
      setting("candidates", "Swaps it weighs"), setting("rollouts", "Play-outs of each")),
    el("div", { class: "row" },
      el("button", { id: "estimate", type: "button", class: "primary", text: "Estimate", onclick: startEstimate }),
      el("button", { id: "stop-estimate", type: "button", text: "Stop", disabled: true, onclick: () => state.estimate && state.estimate.stop() })),
    el("progress", { id: "estimate-progress", max: "1", value: "0", class: "hidden" }),
    el("p", { id: "estimate-line", class: "hint", "aria-live": "polite" }),
    el("dl", { id: "estimate-figures", class: "figures hidden" }),
    el("pre", { id: "estimate-summary", class: "summary hidden" }),
    tunable ? el("h3", { text: "Tune" }) : null,
    tunable ? el("p", { class: "hint", text: "Finds the moves, seconds or goals that bring the bot's win rate to a target (match3-sim tune, on one worker; the bot, the first seed and the seconds a move are those above)." }) : null,
    tunable ? el("div", { class: "row" },
      setting("target", "Win rate wanted (%)", "decimal"),
      el("label", { class: "field" }, el("span", { text: "Change" }), el("select", { dataset: { setting: "knob" },
        onchange: (e) => { estimateSettings.knob = e.target.value; } },
        el("option", { value: "limit", text: "the moves or seconds", selected: true }),
        el("option", { value: "goals", text: "the goals" }))),
      setting("most", "Games at most per value")) : null,
    tunable ? el("label", { class: "row" },
      el("input", { type: "checkbox", dataset: { setting: "stars" }, onchange: (e) => { estimateSettings.stars = e.target.checked; } }),
      el("span", { text: "Also set the 2- and 3-star scores from the games won" })) : null,
    tunable ? el("div", { class: "row" },
      el("button", { id: "tune", type: "button", class: "primary", text: "Tune", onclick: startTune }),
      el("button", { id: "apply-tune", type: "button", text: "Apply", class: "hidden", onclick: applyTune })) : null,
    tunable ? el("p", { id: "tune-line", class: "hint", "aria-live": "polite" }) : null,
    tunable ? el("pre", { id: "tune-summary", class: "summary hidden" }) : null);
  updateDifficulty();
}

// The tuner, where this match3-sim has it.
let tunable = false;
let tuned = null;  // {from, written}: the level it tuned and the tuner's proposal

async function startTune() {
  const s = estimateSettings;
  const line = $("tune-line");
  const target = Number(s.target), most = Number(s.most), think = Number(s.think);
  if (!Number.isFinite(target) || target <= 0 || target >= 100) return void (line.textContent = "Win rate wanted: a percentage above 0 and below 100.");
  if (!Number.isInteger(most) || most < 100 || most > 100000) return void (line.textContent = "Games at most per value: a whole number from 100 to 100000.");
  if (!/^\d{1,20}$/.test(s.seed)) return void (line.textContent = "First seed: a whole number from 0 to 2^64 - 1.");
  if (!Number.isFinite(think) || think < 0) return void (line.textContent = "Seconds a move: a number of 0 or more.");
  const args = ["--target", `${target}%`, "--plays", String(most), "--seed", s.seed, "--policy", s.policy, "--think", s.think];
  if (s.policy === "search") args.push("--candidates", s.candidates, "--rollouts", s.rollouts);
  if (s.knob === "goals") args.push("--knob", "goals");
  if (s.stars) args.push("--stars");
  const text = state.level.text();
  $("tune").disabled = true;
  $("apply-tune").classList.add("hidden");
  $("tune-summary").classList.add("hidden");
  line.textContent = `Tuning with the ${s.policy} bot: up to ${most} games for each value tried…`;
  let answer;
  try {
    answer = await tune({ text, args });
  } catch (e) {
    answer = { failure: e.message };
  }
  $("tune").disabled = false;
  if (answer.failure) return void (line.textContent = "The tuner could not tune it: " + answer.failure);
  const pre = $("tune-summary");
  pre.textContent = answer.lines.join("\n");
  pre.classList.remove("hidden");
  const o = answer.outcome;
  tuned = answer.written ? { from: text, written: answer.written } : null;
  line.textContent = !o ? "Done." : answer.written
    ? `${o.knob}: ${o.from} → ${o.to}` + (o.winRate !== undefined ? ` (wins ${(100 * o.winRate).toFixed(1)} %, target ${target} %)` : "") + ". Apply to take it."
    : "The level is as the tuner would have it: nothing to change.";
  $("apply-tune").classList.toggle("hidden", !answer.written);
  if (window.match3Editor) window.match3Editor.lastTune = { ...answer, finished: performance.now() };
}

// Takes the tuner's values: one step of the undo list.
async function applyTune() {
  if (!tuned) return;
  if (tuned.from !== state.level.text()) {
    $("tune-line").textContent = "The level has changed since it was tuned: tune it again.";
    $("apply-tune").classList.add("hidden");
    return;
  }
  const problem = await open(JSON.parse(tuned.written));
  $("tune-line").textContent = problem ? "The tuned level cannot be opened: " + problem : "Applied.";
  $("apply-tune").classList.add("hidden");
  tuned = null;
}

function updateDifficulty() {
  const button = $("estimate");
  if (button) button.disabled = Boolean(state.estimate) || !levelLoads();
  const tuneButton = $("tune");
  if (tuneButton && !/Tuning/.test($("tune-line").textContent)) tuneButton.disabled = !levelLoads();
  const line = $("estimate-line");
  if (line && state.result && state.resultText !== state.level.text() && !state.estimate)
    line.textContent = "These figures are of the level before its latest change.";
}

function levelLoads() { return Boolean(state.check && state.check.ok && state.checkedText === state.level.text()); }

function startEstimate() {
  const s = estimateSettings;
  const plays = Number(s.plays), think = Number(s.think);
  const line = $("estimate-line");
  if (!Number.isInteger(plays) || plays < 1 || plays > 100000) return void (line.textContent = "Games: a whole number from 1 to 100000.");
  if (!/^\d{1,20}$/.test(s.seed) || BigInt(s.seed) > 2n ** 64n - 1n - BigInt(plays)) return void (line.textContent = "First seed: a whole number from 0 to 2^64 - 1, leaving room for the games.");
  if (!Number.isFinite(think) || think < 0) return void (line.textContent = "Seconds a move: a number of 0 or more.");
  const text = state.level.text();
  const progress = $("estimate-progress");
  progress.classList.remove("hidden");
  progress.max = plays;
  progress.value = 0;
  $("estimate-figures").classList.add("hidden");
  $("estimate-summary").classList.add("hidden");
  $("stop-estimate").disabled = false;
  line.textContent = "Starting the bots…";
  const started = performance.now();
  const extra = [];
  if (s.policy === "search") {
    for (const k of ["candidates", "rollouts"])
      if (!/^[1-9]\d{0,2}$/.test(s[k])) return void (line.textContent = "The search bot's counts: whole numbers from 1 to 999.");
    extra.push("--candidates", s.candidates, "--rollouts", s.rollouts);
  }
  state.estimate = estimate({ text, plays, seed: s.seed, policy: s.policy, think: s.think, extra, count: coreCount(query.get("workers")),
    progress: ({ games, wins }) => {
      progress.value = games;
      const w = wilson(wins, games);
      line.textContent = `${games} of ${plays} games: ${wins} won, ${pct(w.rate)} (95 % interval ${pct(w.low)} to ${pct(w.high)})`;
    } });
  updateDifficulty();
  state.estimate.done.then((answer) => {
    state.estimate = null;
    $("stop-estimate").disabled = true;
    progress.classList.add("hidden");
    if (answer.failure) line.textContent = "The bots could not play it: " + answer.failure;
    else if (answer.stopped) line.textContent = `Stopped after ${answer.games} games.`;
    else showEstimate(answer, text, (performance.now() - started) / 1000);
    updateDifficulty();
  }, (e) => {
    state.estimate = null;
    line.textContent = "The bots could not start: " + e.message;
    updateDifficulty();
  });
}

const pct = (x) => (100 * x).toFixed(1) + " %";

function showEstimate(answer, text, seconds) {
  state.result = { ...answer, finished: performance.now() };
  state.resultText = text;
  const s = answer.summary;
  $("estimate-line").textContent = `${s.plays} games in ${seconds.toFixed(1)} s on ${answer.workers} worker${answer.workers === 1 ? "" : "s"}.`;
  const stars = Object.entries(s.stars).map(([k, v]) => `${k}: ${v}`).join(", ");
  const rows = [["Win rate", `${pct(s.winRate)} (95 % interval ${pct(s.winRate95[0])} to ${pct(s.winRate95[1])})`],
    ["Stars", stars], ["Score", `mean ${s.score.mean.toFixed(1)}, sd ${s.score.sd.toFixed(1)}`],
    ["Moves used", `mean ${s.movesUsed.mean.toFixed(1)}, sd ${s.movesUsed.sd.toFixed(1)}`],
    ["Game time", `mean ${s.gameTime.mean.toFixed(1)} s`]];
  // The search bot's summary tells what its best games had left.
  if (s.bestFivePercentLeft !== undefined)
    rows.push([`${s.counter === "time" ? "Seconds" : "Moves"} left, best 5 %`, Number(s.bestFivePercentLeft).toFixed(1)]);
  const dl = $("estimate-figures");
  dl.replaceChildren(...rows.flatMap(([k, v]) => [el("dt", { text: k }), el("dd", { text: v })]));
  dl.classList.remove("hidden");
  const pre = $("estimate-summary");
  // match3-sim names the file it played; the designer knows the level by its name.
  pre.textContent = answer.text.replace(/^edited\.json:/, (state.level.name || "the level") + ":");
  pre.classList.remove("hidden");
}

// --- What the loader said, where it says it ----------------------------------------------------

function showCheck() {
  const status = $("status");
  const check = state.check;
  const current = state.level && check && state.checkedText === state.level.text();
  status.className = "status";
  if (!current) {
    status.textContent = "Checking…";
  } else if (!check.ok) {
    const target = targetOf(check.error.path, allTargets());
    status.classList.add("bad");
    status.textContent = target ? "The level does not load: see the marked " + (target.cell ? "cell." : "field.")
      : "The level does not load: " + check.error.line;
  } else if (check.warnings.length) {
    status.classList.add("warn");
    status.textContent = "The level loads, with a warning: " + check.warnings.join("; ");
  } else {
    status.classList.add("ok");
    status.textContent = "The level loads.";
  }
  $("play").disabled = !levelLoads();
  markCheck();
  updateDifficulty();
}

// Marks the field or the cell that the error's path names, with the line.
function markCheck() {
  document.querySelectorAll(".cell.error").forEach((c) => c.classList.remove("error"));
  document.querySelectorAll("[aria-invalid]").forEach((c) => c.removeAttribute("aria-invalid"));
  document.querySelectorAll(".field-error").forEach((p) => { p.textContent = ""; p.classList.add("hidden"); p.classList.remove("warn"); });
  const bubble = $("cell-error");
  bubble.classList.add("hidden");
  const check = state.check;
  if (!state.level || !check || state.checkedText !== state.level.text()) return;
  if (check.ok) return void check.warnings.forEach(markWarning);
  const target = targetOf(check.error.path, allTargets());
  if (!target) return;
  if (target.cell) {
    const [x, y] = target.cell;
    const cell = document.querySelector(`.cell[data-x="${x}"][data-y="${y}"]`);
    if (!cell) return;
    cell.classList.add("error");
    bubble.textContent = check.error.line;
    bubble.classList.remove("hidden");
    bubble.dataset.x = x;
    bubble.dataset.y = y;
    placeBubble(cell, bubble);
    return;
  }
  const slot = document.querySelector(`[data-error-for="${target.key}"]`);
  if (slot) {
    slot.textContent = check.error.line;
    slot.classList.remove("hidden");
  }
  const control = document.querySelector(`[data-key="${target.key}"]`) || document.querySelector(`[data-field="${target.key}"] .chips, [data-field="${target.key}"]`);
  if (control) control.setAttribute("aria-invalid", "true");
}

// A warning of the level's start beside what it is about: a collection goal
// (by its place in the goal's list) or the tip. Others stay in the status line.
function markWarning(line) {
  const goal = /^Collection goal (\d+) /.exec(line);
  const slot = document.querySelector(`[data-error-for="${goal ? "collect" + goal[1] : /^Tip "/.test(line) ? "tip" : ""}"]`);
  if (!slot) return;
  slot.textContent = line;
  slot.classList.remove("hidden");
  slot.classList.add("warn");
}

// The controls of the panels, and each starting tile and piece, which names
// its cell (one off the board names the board's size).
function allTargets() {
  return state.targets.concat(cellTargets());
}

function cellTargets() {
  const level = state.level;
  const out = [];
  for (const field of CELL_LISTS)
    for (const e of level.entries(field)) {
      const on = e.entry && Number.isInteger(e.entry.x) && Number.isInteger(e.entry.y) && e.entry.x >= 0 && e.entry.y >= 0 &&
        e.entry.x < level.width && e.entry.y < level.height;
      out.push(on ? { path: e.path, key: `cell-${e.entry.x}-${e.entry.y}`, cell: [e.entry.x, e.entry.y] } : { path: e.path, key: "width" });
    }
  return out;
}

function placeBubble(cell, bubble) {
  const wrap = $("board-wrap");
  const wr = wrap.getBoundingClientRect(), cr = cell.getBoundingClientRect();
  bubble.style.left = "0px";
  bubble.style.top = "0px";
  const bw = bubble.offsetWidth, bh = bubble.offsetHeight;
  const left = Math.max(0, Math.min(wr.width - bw, cr.left - wr.left + cr.width / 2 - bw / 2));
  const below = cr.bottom - wr.top + 6;
  const top = below + bh > wr.height && cr.top - wr.top - bh - 6 >= 0 ? cr.top - wr.top - bh - 6 : below;
  bubble.style.left = left + "px";
  bubble.style.top = top + "px";
}

// --- Play ---------------------------------------------------------------------------------------

// The game page in the frame asks for the level it is to play (index.html).
window.match3Editor = {
  levelToPlay: () => (state.playing === null ? null : { file: EDITED_FILE, text: state.playing }),
  // For the tests and the bench: what the page measured and found.
  checkTimes: () => checkTimes.slice(),
  check: () => state.check && { ...state.check, current: state.checkedText === (state.level && state.level.text()) },
  text: () => state.level && state.level.text(),
  estimate: () => state.result,
  lastTune: null,
  keptForOffline: () => editorKept,
};

function play() {
  if (!levelLoads()) return;
  state.playing = state.level.text();
  const params = new URLSearchParams({ level: EDITED_FILE.replace(/\.json$/, "") });
  for (const k of ["seed", "trace"]) if (query.has(k)) params.set(k, query.get(k));
  $("game-title").textContent = state.level.name;
  $("game").classList.remove("hidden");
  // "./", as the game's worker keeps the page for offline play.
  $("game-frame").src = "./?" + params;
}

function backToEditor() {
  $("game-frame").src = "about:blank";
  $("game").classList.add("hidden");
  state.playing = null;
}

// --- Share, files, storage --------------------------------------------------------------------------

async function share() {
  const text = state.level.text();
  const base = location.origin + location.pathname;
  const links = await shareLinks(base, text);
  $("share-edit").value = links.edit;
  $("share-play").value = links.play;
  $("share-size").textContent = `${links.edit.length} characters (the level's ${text.length} compressed).`;
  const native = $("share-native");
  native.classList.toggle("hidden", !navigator.share);
  native.onclick = () => navigator.share({ title: state.level.name, url: links.edit }).catch(() => {});
  $("share-dialog").showModal();
}

function fileName() {
  const slug = state.level.name.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "");
  return (slug || "level") + ".json";
}

function exportLevel() {
  const text = JSON.stringify(state.level.doc, null, 2) + "\n";
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const a = el("a", { href: url, download: fileName() });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// Opens a level file; a file that cannot be read says so in one line and
// leaves the level being edited as it was.
async function importFile(file) {
  if (!file) return;
  const refuse = (why) => notice(`${file.name} cannot be opened: ${why}`);
  if (file.size > FILE_LIMIT) return refuse("it is larger than 16 MB");
  let text;
  try {
    text = await file.text();
  } catch (e) {
    return refuse("the browser could not read it");
  }
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (e) {
    // The loader's own words say where: "line 3, column 5: malformed JSON ...".
    const answer = await (await coreWorker()).run(["check", EDITED_FILE], text);
    const check = readCheck(answer);
    return refuse(check.error ? check.error.line : "it is not JSON");
  }
  const problem = await open(doc);
  if (problem) return refuse(problem);
  notice("");
}

function readKept() {
  try {
    return localStorage.getItem(STORE_KEY);
  } catch (e) {
    return null;
  }
}

// --- Start ------------------------------------------------------------------------------------------

function wire() {
  $("undo").onclick = () => undo(-1);
  $("redo").onclick = () => undo(1);
  $("play").onclick = play;
  $("back-to-editor").onclick = backToEditor;
  $("share").onclick = share;
  const menu = $("file-menu"), fileButton = $("file");
  const closeMenu = () => { menu.classList.add("hidden"); fileButton.setAttribute("aria-expanded", "false"); };
  fileButton.onclick = () => {
    const open_ = menu.classList.contains("hidden");
    menu.classList.toggle("hidden", !open_);
    fileButton.setAttribute("aria-expanded", String(open_));
  };
  document.addEventListener("pointerdown", (e) => { if (!menu.contains(e.target) && e.target !== fileButton) closeMenu(); });
  $("new").onclick = () => { closeMenu(); open(blankLevel()); };
  $("import").onclick = () => { closeMenu(); $("import-file").click(); };
  $("import-file").onchange = (e) => { importFile(e.target.files[0]); e.target.value = ""; };
  $("export").onclick = () => { closeMenu(); exportLevel(); };
  document.querySelectorAll("[data-copy]").forEach((b) => {
    b.onclick = () => {
      const input = $(b.dataset.copy);
      input.select();
      (navigator.clipboard ? navigator.clipboard.writeText(input.value) : Promise.reject()).then(
        () => { b.textContent = "Copied"; }, () => { document.execCommand("copy"); b.textContent = "Copied"; });
      setTimeout(() => { b.textContent = "Copy"; }, 1500);
    };
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    importFile(e.dataTransfer && e.dataTransfer.files[0]);
  });
  document.addEventListener("keydown", (e) => {
    if (!(e.ctrlKey || e.metaKey) || !state.level) return;
    const k = e.key.toLowerCase();
    if (k === "z" || k === "y") {
      e.preventDefault();
      undo(k === "y" || e.shiftKey ? 1 : -1);
    }
  });
  window.addEventListener("resize", () => state.level && renderBoard());
  window.addEventListener("hashchange", () => openLink(false));
  startPainting();
}

// A shared link's level, opened in place of the kept one (which stays one
// undo away).
async function openLink(atStart) {
  const link = readFragment(location.hash);
  if (!link) return false;
  history.replaceState(null, "", location.pathname + location.search);
  let text;
  try {
    text = await decodeLevel(link.data);
  } catch (e) {
    notice("This link's level cannot be opened: " + e.message.replace(/^the link's level /, "it "));
    return false;
  }
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (e) {
    notice("This link's level cannot be opened: it is not a level file.");
    return false;
  }
  const problem = await open(doc, { keepHistory: !atStart || Boolean(state.level) });
  if (problem) {
    notice("This link's level cannot be opened: " + problem + ".");
    return false;
  }
  if (link.play) {
    // Straight to the game once the loader has passed it.
    const wait = () => (state.check && state.checkedText === state.level.text() ? Promise.resolve()
      : new Promise((r) => setTimeout(r, 30)).then(wait));
    await wait();
    if (levelLoads()) play();
  }
  return true;
}

// The game's service worker keeps the editor's files once asked: after one
// visit the editor opens offline, while a player's first visit to the game
// downloads only the game.
let editorKept = null;
function keepForOffline() {
  if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
  editorKept = new Promise((resolve) => {
    navigator.serviceWorker.addEventListener("message", (e) => { if (e.data === "editor-kept") resolve(true); });
  });
  navigator.serviceWorker.register("sw.js", { updateViaCache: "none" })
    .then(() => navigator.serviceWorker.ready)
    .then((registration) => registration.active.postMessage("keep-editor"))
    .catch((e) => console.warn("offline use unavailable: " + e));
}

async function boot() {
  wire();
  keepForOffline();
  try {
    await coreWorker();
  } catch (e) {
    $("status").textContent = "The editor could not start the game's code: " + e.message;
    $("status").className = "status bad";
    return;
  }
  const kept = readKept();
  let doc = null;
  if (kept) {
    try { doc = JSON.parse(kept); } catch (e) { doc = null; }
  }
  await readPolicies().catch(() => {});
  const problem = doc ? await open(doc, { keepHistory: false }) : "none kept";
  if (problem) await open(blankLevel(), { keepHistory: false });
  await openLink(true);
}

boot();
