// What a level can name: the templates of its includes (and its own), each
// told as the editor offers it (a tile, a piece of a colour, a bomb, a
// collectible, a cage), and the default of every component field, from the game's
// own schema (`match3-sim schema`). The loader stays the judge of what a level
// may hold; this only tells the editor what to offer and how to draw it.

const LIMIT = 16 << 20;

// Reads `include` lists as the loader does, each file once, paths relative
// to the levels folder. `read(path)` answers a file's text, or null.
export async function readTemplates(doc, read) {
  const templates = new Map();
  const seen = new Set();
  const take = (list, file) => {
    for (const t of Array.isArray(list) ? list : [])
      if (t && typeof t.id === "string" && !templates.has(t.id)) templates.set(t.id, { ...t, file });
  };
  const walk = async (includes) => {
    for (const path of Array.isArray(includes) ? includes : []) {
      if (typeof path !== "string" || seen.has(path)) continue;
      seen.add(path);
      const text = await read(path);
      if (text === null || text.length > LIMIT) continue;
      let file;
      try {
        file = JSON.parse(text);
      } catch (e) {
        continue;  // The loader names the fault.
      }
      await walk(file && file.include);
      take(file && file.templates, path);
    }
  };
  take(doc && doc.templates, null);
  await walk(doc && doc.include);
  return templates;
}

// Defaults of every component's fields, from the schema's definitions.
export function schemaDefaults(schema) {
  const defaults = new Map();
  const enums = new Map();
  const ranges = new Map();
  const definitions = (schema && schema.definitions) || {};
  for (const [name, d] of Object.entries(definitions)) {
    if (!name.startsWith("component.") || !d || !d.properties) continue;
    const type = name.slice("component.".length);
    const fields = new Map();
    for (const [field, p] of Object.entries(d.properties)) {
      if (p && p.default !== undefined) fields.set(field, p.default);
      if (p && Array.isArray(p.enum)) enums.set(type + "." + field, p.enum);
      if (p && (p.minimum !== undefined || p.maximum !== undefined)) ranges.set(type + "." + field, { min: p.minimum, max: p.maximum });
    }
    defaults.set(type, fields);
  }
  return { defaults, enums, ranges };
}

export class Catalogue {
  constructor(templates, schema) {
    this.templates = templates;
    const { defaults, enums, ranges } = schemaDefaults(schema);
    this.defaults = defaults;
    this.ranges = ranges;
    this.matchValues = enums.get("GamePiece.matchValue") || [];
    this.kinds = new Map();
    for (const [id, t] of templates) {
      const kind = this.describe(t);
      if (kind) this.kinds.set(id, kind);
    }
  }

  fieldDefault(type, field) {
    const fields = this.defaults.get(type);
    return fields ? fields.get(field) : undefined;
  }
  range(type, field) { return this.ranges.get(type + "." + field) || {}; }

  // One template as the editor offers it, or null for one it does not
  // place (effects, widgets).
  describe(t) {
    const comps = new Map();
    for (const c of Array.isArray(t.components) ? t.components : [])
      if (c && typeof c.type === "string" && !comps.has(c.type)) comps.set(c.type, c);
    const field = (type, name) => {
      const c = comps.get(type);
      return c && c[name] !== undefined ? c[name] : this.fieldDefault(type, name);
    };
    const sprite = comps.get("SpriteRenderer");
    const look = { sprite: sprite && typeof sprite.sprite === "string" ? sprite.sprite : null,
      color: sprite && Array.isArray(sprite.color) ? sprite.color : [1, 1, 1, 1] };
    if (comps.has("Tile")) {
      const tileType = field("Tile", "tileType");
      return { id: t.id, kind: "tile", tileType, hits: tileType === "Breakable" ? field("Tile", "breakableValue") : 0, ...look };
    }
    if (comps.has("Cage")) return { id: t.id, kind: "cage", ...look };
    if (comps.has("Collectible")) return { id: t.id, kind: "collectible", ...look };
    if (comps.has("Bomb")) {
      const bomb = field("Bomb", "bombType");
      return { id: t.id, kind: "bomb", bomb, colour: bomb === "Color" ? null : field("Bomb", "matchValue"), ...look };
    }
    if (comps.has("GamePiece"))
      return { id: t.id, kind: "piece", colour: field("GamePiece", "matchValue"), timed: comps.has("TimeBonus"), ...look };
    return null;
  }

  kindOf(id) { return id ? this.kinds.get(id) || null : null; }
  colourOrder(colour) {
    const i = this.matchValues.indexOf(colour);
    return i < 0 ? this.matchValues.length : i;
  }
  all(kind) { return [...this.kinds.values()].filter((k) => k.kind === kind); }
  // The template of a colour's ordinary piece, with a time bonus or without.
  pieceOf(colour, timed) {
    const k = this.all("piece").find((p) => p.colour === colour && p.timed === Boolean(timed));
    return k ? k.id : null;
  }
  // Every colour that has an ordinary piece, in the game's order.
  colours() {
    const set = new Set(this.all("piece").filter((p) => !p.timed).map((p) => p.colour));
    return [...set].sort((a, b) => this.colourOrder(a) - this.colourOrder(b));
  }
  tiles() {
    const order = { Normal: 0, Obstacle: 1, Breakable: 2 };
    return this.all("tile").sort((a, b) => (order[a.tileType] ?? 3) - (order[b.tileType] ?? 3) || a.hits - b.hits);
  }
  bombs(colour) { return this.all("bomb").filter((b) => b.colour === colour); }
  colourBomb() { return this.all("bomb").find((b) => b.bomb === "Color") || null; }
}
