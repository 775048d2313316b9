// A level file as the editor sees it. The JSON document itself is what the
// editor holds and changes in place: whatever it shows no control for (a
// field it does not know, another object, the order of keys and entries)
// comes out exactly as it went in, so an opened level exports as the same
// data. The rest of this file only finds things in the document and writes
// the few fields the editor's controls stand for, at JSON paths spelt as the
// loader spells them in its errors ("objects[0].overrides.board...").

export const EDITED_FILE = "edited.json";
export const MAX_SIDE = 12;

// A new level: the campaign's layout with a small board and a score goal.
export function blankLevel() {
  return {
    $schema: "../scene.schema.json",
    name: "New level",
    include: ["campaign/layout.json"],
    objects: [{
      id: "level", template: "@CampaignLevel",
      overrides: {
        gm: { components: [{ type: "LevelGoalScored", scoreGoals: [600, 1200, 1800], movesLeft: 20 }] },
        board: { components: [{ type: "Board", width: 7, height: 7,
          gamePiecePrefabs: ["@PieceBlue", "@PieceGreen", "@PieceOrange", "@PieceRed", "@PieceYellow"] }] },
      },
    }],
  };
}

// The board's lists of entries that each name a cell.
export const CELL_LISTS = ["startingTiles", "startingGamePieces", "startingCages"];

export const member = (path, key) => (path ? `${path}.${key}` : key);
export const item = (path, i) => `${path}[${i}]`;
const clone = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));
const refId = (ref) => (typeof ref === "string" && (ref[0] === "@" || ref[0] === "#") ? ref.slice(1) : null);

export const GOAL_TYPES = { scored: "LevelGoalScored", timed: "LevelGoalTimed", collected: "LevelGoalCollected" };
const GOAL_KIND = Object.fromEntries(Object.entries(GOAL_TYPES).map(([k, v]) => [v, k]));

// One component the editor works on: the document's own (`own`, at `path`),
// or, while the document has none, the one a taken-in template gives (`base`):
// the first edit then writes it as an override of that template's object.
class Part {
  constructor(found, type) {
    this.type = type || (found.own ? found.own.type : found.base.type);
    this.own = found.own || null;
    this.path = found.path || null;
    this.base = found.base || null;
    this.owner = found.owner;
  }
  ensure() {
    if (!this.own) {
      const object = this.owner.make();
      if (!Array.isArray(object.components)) object.components = [];
      this.own = { type: this.type };
      object.components.push(this.own);
      this.path = item(member(this.owner.path, "components"), object.components.length - 1);
    }
    return this.own;
  }
}

// Finds the first component of one of `types` among the level's objects and
// the overrides of the templates they take in; failing that, the template's
// own, with the place an override of its object would take.
function findComponent(doc, types, templates) {
  const objects = Array.isArray(doc.objects) ? doc.objects : [];
  const firstOf = (o) => (o && Array.isArray(o.components) ? o.components.findIndex((c) => c && types.includes(c.type)) : -1);
  const plain = (object, path) => ({ object, path, make: () => object });
  let found = null;
  const visit = (o, path) => {
    if (found || !o || typeof o !== "object") return;
    const j = firstOf(o);
    if (j >= 0) {
      found = { own: o.components[j], path: item(member(path, "components"), j), owner: plain(o, path) };
      return;
    }
    (Array.isArray(o.children) ? o.children : []).forEach((c, k) => visit(c, item(member(path, "children"), k)));
  };
  objects.forEach((o, i) => {
    if (found || !o || typeof o !== "object") return;
    const path = item("objects", i);
    if (typeof o.template === "string") {
      const template = templates.get(refId(o.template));
      const overrides = o.overrides && typeof o.overrides === "object" && !Array.isArray(o.overrides) ? o.overrides : {};
      for (const [id, ov] of Object.entries(overrides)) {
        const j = firstOf(ov);
        if (j < 0) continue;
        const at = member(member(path, "overrides"), id);
        found = { own: ov.components[j], path: item(member(at, "components"), j),
          base: template ? baseOf(template, id, ov.components[j].type) : null, owner: plain(ov, at) };
        return;
      }
      const inTemplate = template && findInTree(template, types);
      if (inTemplate) {
        const id = inTemplate.id;
        found = { own: null, base: inTemplate.component,
          owner: { object: overrides[id] || null, path: member(member(path, "overrides"), id),
            make() {
              if (!o.overrides || typeof o.overrides !== "object" || Array.isArray(o.overrides)) o.overrides = {};
              if (!o.overrides[id] || typeof o.overrides[id] !== "object") o.overrides[id] = {};
              return (this.object = o.overrides[id]);
            } } };
        return;
      }
    }
    visit(o, path);
  });
  return found;
}

function findInTree(object, types) {
  if (!object || typeof object !== "object") return null;
  const c = Array.isArray(object.components) ? object.components.find((x) => x && types.includes(x.type)) : null;
  if (c && object.id) return { id: object.id, component: c };
  for (const child of Array.isArray(object.children) ? object.children : []) {
    const f = findInTree(child, types);
    if (f) return f;
  }
  return null;
}

function baseOf(template, id, type) {
  const find = (o) => {
    if (!o || typeof o !== "object") return null;
    if (o.id === id) return o;
    for (const c of Array.isArray(o.children) ? o.children : []) {
      const f = find(c);
      if (f) return f;
    }
    return null;
  };
  const object = id === template.id ? template : find(template);
  return object && Array.isArray(object.components) ? object.components.find((c) => c && c.type === type) || null : null;
}

// The editor's view of one level document. `catalogue` tells templates and
// the defaults of every component field (see editor-catalogue.mjs).
export class Level {
  constructor(doc, catalogue) {
    this.doc = doc;
    this.catalogue = catalogue;
    this.refresh();
  }

  // Looks the parts up again after an edit that may have moved them.
  refresh() {
    const templates = this.catalogue.templates;
    const board = findComponent(this.doc, ["Board"], templates);
    this.board = board ? new Part(board) : null;
    // A level without a goal yet gets one beside its game manager.
    const goal = findComponent(this.doc, Object.values(GOAL_TYPES), templates);
    const manager = goal ? null : findComponent(this.doc, ["GameManager"], templates);
    this.goal = goal ? new Part(goal) : manager ? new Part({ owner: manager.owner }, GOAL_TYPES.scored) : null;
    // The campaign's layout holds the tip's card and hand; a level gives its words and its swap.
    const tip = findComponent(this.doc, ["LevelTip"], templates);
    this.tip = tip ? new Part(tip) : null;
  }

  // Why the editor cannot work on this document, or null.
  static problem(doc, catalogue) {
    if (!doc || typeof doc !== "object" || Array.isArray(doc)) return "it is not a level file (a JSON object)";
    if (!findComponent(doc, ["Board"], catalogue.templates)) return "it holds no Board";
    return null;
  }

  text() { return JSON.stringify(this.doc); }

  // A field as the game reads it: the document's value, else the template's,
  // else the field's default.
  value(part, field) {
    if (!part) return undefined;
    if (part.own && part.own[field] !== undefined) return part.own[field];
    if (part.base && part.base[field] !== undefined) return part.base[field];
    return this.catalogue.fieldDefault(part.type, field);
  }
  set(part, field, value) {
    part.ensure()[field] = value;
  }
  // A list field the document does not hold yet starts as the game would read it.
  ownList(part, field) {
    const own = part.ensure();
    if (!Array.isArray(own[field])) own[field] = clone(this.value(part, field)) || [];
    return own[field];
  }
  fieldPath(part, field) { return part ? member(part.path || "", field) : ""; }

  // --- Name -----------------------------------------------------------------
  get name() { return typeof this.doc.name === "string" ? this.doc.name : ""; }
  set name(text) { this.doc.name = text; }

  // --- The board --------------------------------------------------------------
  get width() { return this.value(this.board, "width"); }
  get height() { return this.value(this.board, "height"); }

  // Resizes, dropping what lies outside the new board.
  resize(width, height) {
    this.set(this.board, "width", width);
    this.set(this.board, "height", height);
    for (const field of CELL_LISTS) {
      const list = this.value(this.board, field);
      if (!Array.isArray(list)) continue;
      const kept = list.filter((e) => !e || typeof e.x !== "number" || typeof e.y !== "number" ||
        (e.x < width && e.y < height));
      if (kept.length !== list.length) this.set(this.board, field, clone(kept));
    }
  }

  // Each starting tile and piece with its place in its list (the JSON path
  // of an error names it so).
  entries(field) {
    const list = this.value(this.board, field);
    return (Array.isArray(list) ? list : []).map((e, i) => ({ entry: e, index: i, path: item(this.fieldPath(this.board, field), i) }));
  }

  // What lies on cell (x, y): its starting tile, piece and cage (null for
  // the board's normal tile, for a piece the fill deals, for no cage).
  cell(x, y) {
    const at = (field) => {
      let found = null;
      for (const e of this.entries(field))
        if (e.entry && e.entry.x === x && e.entry.y === y) found = e;
      return found;
    };
    return { tile: at("startingTiles"), piece: at("startingGamePieces"), cage: at("startingCages") };
  }

  // Puts template `id` on the cell (null: none), in place of what the
  // list held there; the first entry of the cell keeps its place. A cage's
  // entry is only its cell: any `id` puts one there.
  paint(field, x, y, id) {
    const here = [];
    const current = this.value(this.board, field);
    (Array.isArray(current) ? current : []).forEach((e, i) => { if (e && e.x === x && e.y === y) here.push(i); });
    const cage = field === "startingCages";
    const prefab = id ? "@" + id : null;
    // Nothing to change: the document stays as it is, not even made its own list.
    if (here.length === 1 && prefab && (cage || current[here[0]].prefab === prefab)) return false;
    if (!here.length && !prefab) return false;
    const list = this.ownList(this.board, field);
    for (let k = here.length - 1; k >= (prefab ? 1 : 0); --k) list.splice(here[k], 1);
    if (prefab) {
      if (here.length && !cage) list[here[0]].prefab = prefab;
      else if (!here.length) list.push(cage ? { x, y } : { prefab, x, y });
    }
    // An emptied list that the template does not fill goes, as if never set.
    if (!list.length && !(this.board.base && Array.isArray(this.board.base[field]) && this.board.base[field].length))
      delete this.board.own[field];
    return true;
  }

  // --- Pieces in play -----------------------------------------------------------
  get piecePrefabs() {
    const list = this.value(this.board, "gamePiecePrefabs");
    return Array.isArray(list) ? list : [];
  }
  colours() {
    return this.piecePrefabs.map((ref) => this.catalogue.kindOf(refId(ref))).filter((k) => k && k.kind === "piece")
      .map((k) => k.colour);
  }
  get timeBonus() {
    return this.piecePrefabs.some((ref) => { const k = this.catalogue.kindOf(refId(ref)); return k && k.timed; });
  }
  // Adds (last) or removes a colour of the fill; the others keep their order.
  setColour(colour, on) {
    const timed = this.timeBonus;
    const current = this.piecePrefabs;
    const next = current.filter((ref) => { const k = this.catalogue.kindOf(refId(ref)); return !k || k.colour !== colour; });
    if (on) {
      const id = this.catalogue.pieceOf(colour, timed);
      if (!id) return false;
      next.push("@" + id);
    }
    if (next.length === current.length && next.every((r, i) => r === current[i])) return false;
    this.set(this.board, "gamePiecePrefabs", next);
    return true;
  }
  // Pieces with a time bonus, or plain ones, of the same colours.
  setTimeBonus(on) {
    const next = this.piecePrefabs.map((ref) => {
      const k = this.catalogue.kindOf(refId(ref));
      const id = k && k.kind === "piece" ? this.catalogue.pieceOf(k.colour, on) : null;
      return id ? "@" + id : ref;
    });
    this.set(this.board, "gamePiecePrefabs", next);
  }

  // --- Collectibles that fall in --------------------------------------------------
  get collectiblePrefabs() {
    const list = this.value(this.board, "collectiblePrefabs");
    return Array.isArray(list) ? list : [];
  }

  // --- The goal -------------------------------------------------------------------
  get goalKind() { return this.goal ? GOAL_KIND[this.goal.type] || null : null; }

  // "Moves" or "Timer": what limits the level.
  get counter() {
    const kind = this.goalKind;
    if (kind === "scored") return "Moves";
    if (kind === "timed") return "Timer";
    return this.value(this.goal, "levelCounter") === "Timer" ? "Timer" : "Moves";
  }
  get limitField() { return this.counter === "Timer" ? "timeLeft" : "movesLeft"; }
  get limit() { return this.value(this.goal, this.limitField); }
  set limit(n) { this.set(this.goal, this.limitField, n); }

  setCounter(counter) {
    if (this.goalKind !== "collected" || counter === this.counter) return;
    const before = this.limit;
    this.set(this.goal, "levelCounter", counter);
    const own = this.goal.own;
    delete own[counter === "Timer" ? "movesLeft" : "timeLeft"];
    if (own[this.limitField] === undefined) own[this.limitField] = counter === "Timer" ? 60 : Math.max(1, before | 0);
  }

  // Changes the goal's kind, keeping its score goals and, where it still
  // applies, its limit; the collection goals go with the collect kind.
  setGoalKind(kind) {
    if (!this.goal || kind === this.goalKind || !GOAL_TYPES[kind]) return;
    const own = this.goal.ensure();
    const counterBefore = this.counter, limitBefore = this.limit;
    if (this.goalKind === "collected") this.removeCollectionGoals();
    own.type = GOAL_TYPES[kind];
    this.goal.type = own.type;
    const counter = kind === "scored" ? "Moves" : kind === "timed" ? "Timer" : counterBefore;
    delete own.levelCounter;
    delete own.collectionGoals;
    delete own[counter === "Timer" ? "movesLeft" : "timeLeft"];
    if (kind === "collected") {
      own.levelCounter = counter;
      own.collectionGoals = [];
    }
    const field = counter === "Timer" ? "timeLeft" : "movesLeft";
    if (own[field] === undefined) own[field] = counter === counterBefore ? limitBefore : counter === "Timer" ? 60 : 20;
  }

  get scoreGoals() {
    const goals = this.value(this.goal, "scoreGoals");
    return Array.isArray(goals) ? goals : [];
  }
  setScoreGoal(i, n) {
    this.ownList(this.goal, "scoreGoals")[i] = n;
  }

  // The collection goals: the objects that the goal's collectionGoals name.
  collectionGoals() {
    if (this.goalKind !== "collected") return [];
    const refs = this.value(this.goal, "collectionGoals");
    const index = objectsById(this.doc);
    const own = (component, field) => (component[field] !== undefined ? component[field]
      : this.catalogue.fieldDefault("CollectionGoal", field));
    return (Array.isArray(refs) ? refs : []).map((ref, i) => {
      const found = index.get(refId(ref));
      const component = found && Array.isArray(found.object.components)
        ? found.object.components.find((c) => c && c.type === "CollectionGoal") : null;
      const j = component ? found.object.components.indexOf(component) : -1;
      return { index: i, ref, object: found ? found.object : null, component,
        refPath: item(this.fieldPath(this.goal, "collectionGoals"), i),
        path: found ? (j >= 0 ? item(member(found.path, "components"), j) : found.path) : null,
        prefab: component ? refId(component.prefabToCollect) : null,
        collects: component ? own(component, "collects") : null,
        everyOne: component ? own(component, "everyOne") === true : false,
        number: component ? own(component, "numberToCollect") : null };
    });
  }

  addCollectionGoal(prefabId, number) {
    const owner = this.goal.owner.make();
    const taken = objectsById(this.doc);
    const base = "Goal" + prefabId.replace(/^(Timed)?Piece/, "");
    let id = base;
    for (let n = 2; taken.has(id); ++n) id = base + n;
    if (!Array.isArray(owner.children)) owner.children = [];
    owner.children.push({ id, components: [{ type: "CollectionGoal", prefabToCollect: "@" + prefabId, numberToCollect: number }] });
    this.ownList(this.goal, "collectionGoals").push("#" + id);
  }

  // `what`: a template's id (pieces like it), or what the board starts
  // with: "BreakableTiles" or "Cages". A goal of what the board starts with
  // names no piece, and a goal of pieces none of "every one".
  setCollectionGoal(i, what, number) {
    const goal = this.collectionGoals()[i];
    if (!goal || !goal.component) return;
    const c = goal.component;
    if (what === "BreakableTiles" || what === "Cages") {
      c.collects = what;
      delete c.prefabToCollect;
    } else if (what) {
      c.prefabToCollect = "@" + what;
      if (c.collects !== undefined) delete c.collects;
      delete c.everyOne;
    }
    if (number !== undefined) c.numberToCollect = number;
  }

  // Every breakable tile (or cage) the board starts with, or a number of
  // them (the field's own, else its default, which the check then holds to
  // what the board has).
  setEveryOne(i, on) {
    const goal = this.collectionGoals()[i];
    if (!goal || !goal.component || goal.collects === "Pieces") return;
    if (on) {
      goal.component.everyOne = true;
      delete goal.component.numberToCollect;
    } else {
      delete goal.component.everyOne;
    }
  }

  // --- The tip ------------------------------------------------------------------------
  tipValue(field) { return this.value(this.tip, field); }
  setTip(field, value) { this.set(this.tip, field, value); }

  removeCollectionGoal(i) {
    const goal = this.collectionGoals()[i];
    if (!goal) return;
    this.ownList(this.goal, "collectionGoals").splice(i, 1);
    if (goal.object) removeObject(this.doc, goal.object);
  }

  removeCollectionGoals() {
    for (let i = this.collectionGoals().length - 1; i >= 0; --i) this.removeCollectionGoal(i);
  }
}

// Every object of the document with an id, scene and overrides alike.
function objectsById(doc) {
  const index = new Map();
  const visit = (o, path) => {
    if (!o || typeof o !== "object") return;
    if (typeof o.id === "string" && !index.has(o.id)) index.set(o.id, { object: o, path });
    (Array.isArray(o.children) ? o.children : []).forEach((c, k) => visit(c, item(member(path, "children"), k)));
    if (o.overrides && typeof o.overrides === "object")
      for (const [id, ov] of Object.entries(o.overrides)) visit(ov, member(member(path, "overrides"), id));
  };
  (Array.isArray(doc.objects) ? doc.objects : []).forEach((o, i) => visit(o, item("objects", i)));
  return index;
}

function removeObject(doc, target) {
  const visit = (o) => {
    if (!o || typeof o !== "object") return false;
    if (Array.isArray(o.children)) {
      const k = o.children.indexOf(target);
      if (k >= 0) {
        o.children.splice(k, 1);
        if (!o.children.length) delete o.children;
        return true;
      }
      if (o.children.some(visit)) return true;
    }
    return o.overrides && typeof o.overrides === "object" ? Object.values(o.overrides).some(visit) : false;
  };
  (Array.isArray(doc.objects) ? doc.objects : []).some(visit);
}

// --- What the loader said -------------------------------------------------------

// Reads `match3-sim check` on the edited file: {ok, error, warnings}, the
// error as {line, file, path, message}; `path` is null when the error names
// no place in the level (a line and column, another file).
export function readCheck(answer) {
  const lines = String(answer.err || "").split("\n").filter((l) => l);
  const warnings = [];
  let error = null;
  const prefix = EDITED_FILE + ": ";
  for (const line of lines) {
    const own = line.startsWith(prefix);
    const rest = own ? line.slice(prefix.length) : line;
    const w = /^(warning|error): (.*)$/.exec(rest);
    if (own && w && answer.status === 0) {
      warnings.push(w[2]);
      continue;
    }
    if (error) continue;
    const m = /^([A-Za-z_$][\w$]*(?:\[\d+\]|\.[A-Za-z_$][\w$]*)*): (.*)$/.exec(rest);
    const fileMatch = own ? null : /^(.+?): (.*)$/.exec(line);
    error = { line: own ? rest : line, file: own ? EDITED_FILE : fileMatch ? fileMatch[1] : null,
      path: own && m ? m[1] : null, message: own && m ? m[2] : rest };
  }
  if (answer.status !== 0 && !error) error = { line: "the level does not load", file: null, path: null, message: "" };
  return { ok: answer.status === 0, error, warnings };
}

// The control an error path names: the target of the longest path that is
// the error's own or lies above it (a field's error may name an item of it).
export function targetOf(path, targets) {
  if (!path) return null;
  let best = null;
  for (const t of targets) {
    if (!t.path) continue;
    const above = path === t.path || path.startsWith(t.path + ".") || path.startsWith(t.path + "[");
    if (above && (!best || t.path.length > best.path.length)) best = t;
  }
  return best;
}
