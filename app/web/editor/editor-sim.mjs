// The editor's workers, each running match3-sim (see editor-worker.js): one
// that checks the level after every change, and for an estimate one per core
// the browser reports, which play the bot's games in runs of neighbouring
// seeds and whose runs `match3-sim merge` then sums up, exactly as runs of
// native `bot` on several machines are merged into the figures of one run.
import { EDITED_FILE } from "./editor-level.mjs";

let program = null;

// The program compiled once and the package downloaded once, for every worker.
export function loadProgram() {
  if (!program) {
    program = (async () => {
      const wasmResponse = fetch("match3-editor.wasm");
      let wasm;
      try {
        wasm = await WebAssembly.compileStreaming(wasmResponse);
      } catch (e) {
        // A server that sends no wasm type: compile from the bytes.
        wasm = await WebAssembly.compile(await (await fetch("match3-editor.wasm")).arrayBuffer());
      }
      const data = await fetch("match3.data");
      if (!data.ok) throw new Error("the level package could not be downloaded");
      return { wasm, data: await data.arrayBuffer() };
    })();
    program.catch(() => { program = null; });
  }
  return program;
}

export class SimWorker {
  constructor() {
    this.worker = new Worker("editor-worker.js");
    this.next = 0;
    this.waiting = new Map();
    this.dead = null;
    this.worker.onmessage = (e) => {
      const m = e.data;
      if (m.aborted) return this.die(new Error("the game's code stopped: " + m.aborted));
      const w = this.waiting.get(m.id);
      if (!w) return;
      this.waiting.delete(m.id);
      if (m.error !== undefined) w.reject(new Error(m.error));
      else w.resolve(m.answer);
    };
    this.worker.onerror = (e) => { e.preventDefault(); this.die(new Error(e.message || "the worker stopped")); };
  }

  static async start() {
    const { wasm, data } = await loadProgram();
    const w = new SimWorker();
    await w.request({ op: "start", wasm, data: data.slice(0) });
    return w;
  }

  die(error) {
    if (this.dead) return;
    this.dead = error;
    if (this.onDeath) this.onDeath();
    for (const w of this.waiting.values()) w.reject(error);
    this.waiting.clear();
    this.worker.terminate();
  }

  request(message) {
    if (this.dead) return Promise.reject(this.dead);
    const id = ++this.next;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ ...message, id });
    });
  }

  // match3-sim with these arguments, the level (if given) written first as
  // edited.json: {status, out, err}.
  run(args, level, files = {}) {
    const all = { ...files };
    if (level !== undefined) all[EDITED_FILE] = level;
    return this.request({ op: "run", args, files: all, remove: Object.keys(files) });
  }

  read(path, binary = false) { return this.request({ op: "read", path, binary }); }
  terminate() { this.die(new Error("stopped")); }
}

// Checks the latest text only: a change that comes while a check runs waits
// for it, and any change before it is never checked.
export class Checker {
  // `worker()` answers the worker to check on (started once, shared).
  constructor(worker, onResult) {
    this.worker = worker;
    this.onResult = onResult;
    this.pending = null;
    this.busy = false;
    this.warmups = 0;
  }
  check(text, stamp) {
    this.pending = { text, stamp };
    this.lastText = text;
    if (!this.busy) this.pump();
  }
  async pump() {
    this.busy = true;
    while (this.pending) {
      const { text, stamp } = this.pending;
      this.pending = null;
      try {
        const worker = await this.worker();
        this.onResult(text, await worker.run(["check", EDITED_FILE], text), stamp);
      } catch (e) {
        this.onResult(text, { status: -1, out: "", err: String(e.message || e) }, stamp);
      }
    }
    this.busy = false;
    this.warm();
  }
  // The browser first runs the program's code unoptimised, which makes the
  // first checks several times slower: a few checks of the same text while
  // the designer has changed nothing get the checker up to speed before the
  // first change.
  async warm() {
    for (; this.warmups < 6 && !this.pending && this.lastText !== undefined; ++this.warmups) {
      this.busy = true;
      try {
        await (await this.worker()).run(["check", EDITED_FILE], this.lastText);
      } catch (e) {
        break;
      } finally {
        this.busy = false;
      }
    }
    if (this.pending) this.pump();
  }
}

// A win rate's 95 % Wilson interval, as match3-sim's summary gives it; for
// the figures shown while the games are still coming in.
export function wilson(wins, games) {
  if (!games) return { rate: 0, low: 0, high: 0 };
  const p = wins / games, z = 1.96, n = games;
  const centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const half = z * Math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  return { rate: p, low: Math.max(0, centre - half), high: Math.min(1, centre + half) };
}

// The workers that play the bot's games, kept from one estimate to the next.
const pool = [];

export function coreCount(asked) {
  const n = Number(asked) || navigator.hardwareConcurrency || 1;
  return Math.max(1, Math.min(64, Math.floor(n)));
}

async function workers(count) {
  while (pool.length && pool.some((w) => w.dead)) pool.splice(pool.findIndex((w) => w.dead), 1);
  const started = [];
  while (pool.length + started.length < count) started.push(SimWorker.start());
  pool.push(...(await Promise.all(started)));
  return pool.slice(0, count);
}

// Plays `plays` games of the level from seed `seed` on `count` workers and
// sums them up with match3-sim merge. `progress({games, wins})` hears each
// run that comes in. Answers {summary, text, seconds, workers} or
// {failure}; `stop()` on the answer's handle ends it early ({stopped}).
export function estimate({ text, plays, seed, policy, think, extra = [], count, progress }) {
  let stopped = false;
  const handle = { stop() { stopped = true; } };
  handle.done = (async () => {
    const started = performance.now();
    const team = await workers(count);
    const first = BigInt(seed);
    const runSize = Math.max(1, Math.min(20, Math.ceil(plays / (team.length * 6))));
    const runs = [];
    for (let at = 0; at < plays; at += runSize) runs.push({ from: first + BigInt(at), plays: Math.min(runSize, plays - at) });
    let next = 0, games = 0, wins = 0;
    const failures = [];
    const common = ["--policy", policy, "--think", String(think), ...extra, "--json", "-"];
    await Promise.all(team.map(async (w) => {
      while (!stopped && !failures.length && next < runs.length) {
        const run = runs[next++];
        const answer = await w.run(["bot", EDITED_FILE, "--plays", String(run.plays), "--seed", String(run.from), ...common], text)
          .catch((e) => ({ status: -1, out: "", err: String(e.message || e) }));
        if (answer.status !== 0) {
          failures.push({ from: run.from, line: answer.err.trim().split("\n").pop() });
          continue;
        }
        run.json = answer.out.trim();
        const games_ = JSON.parse(run.json).games;
        games += games_.length;
        wins += games_.filter((g) => g.winner).length;
        if (progress) progress({ games, wins, plays });
      }
    }));
    if (failures.length) {
      failures.sort((a, b) => (a.from < b.from ? -1 : 1));
      return { failure: failures[0].line };
    }
    if (stopped) return { stopped: true, games, wins };
    const files = {};
    runs.forEach((r, i) => { files[`/tmp/estimate/run-${i}.json`] = r.json; });
    const merged = await team[0].run(["merge", ...Object.keys(files), "--json", "-"], undefined, files);
    if (merged.status !== 0) return { failure: merged.err.trim() };
    const summary = JSON.parse(merged.out);
    delete summary.games;
    return { summary, text: merged.err.trim(), seconds: (performance.now() - started) / 1000, workers: team.length };
  })();
  return handle;
}

// match3-sim tune on one worker (its rounds follow from one another), with
// --write on the worker's copy of the level, so that the values it finds
// come back as the tuner itself writes them into a level file. Answers
// {lines, outcome, written} (written: the level's text with the new values,
// or null when nothing changed) or {failure}.
export async function tune({ text, args }) {
  const [worker] = await workers(1);
  const answer = await worker.run(["tune", EDITED_FILE, ...args, "--write", "--json", "-"], text);
  if (answer.status !== 0) return { failure: answer.err.trim().split("\n").pop() || "the tuner stopped" };
  const lines = answer.out.trim().split("\n");
  const json = lines.filter((l) => l.startsWith("{")).pop();
  const written = await worker.read(EDITED_FILE);
  return { lines: lines.filter((l) => !l.startsWith("{") && !/^wrote /.test(l)), outcome: json ? JSON.parse(json) : null,
    written: written !== null && written !== text ? written : null };
}
