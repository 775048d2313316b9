// What the browser tests share: the page served from build/web, a phone's
// browser, and a finger on its touch screen through the DevTools protocol.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before } from "node:test";
import { chromium } from "playwright-core";
import { root } from "./paths.mjs";

export const pageDir = join(root, "build/web");
export const shots = join(root, "build/web-test");
export const chromiumPath = process.env.MATCH3_CHROMIUM || "/usr/bin/chromium";
export const ready = existsSync(join(pageDir, "index.html")) && existsSync(chromiumPath);

// Serves build/web on a free port; answers the server and its origin.
export async function serve() {
  const server = spawn("python3", [join(root, "scripts/web-serve.py"), pageDir, "--port", "0"],
    { stdio: ["ignore", "pipe", "inherit"] });
  const origin = await new Promise((resolve, reject) => {
    server.stdout.on("data", (d) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(d));
      if (m) resolve(m[1]);
    });
    server.on("exit", (code) => reject(new Error(`the server stopped (${code})`)));
  });
  return { server, origin };
}

export function launch() {
  return chromium.launch({ executablePath: chromiumPath,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"] });
}

// The page served and a browser open for the tests of one file (nothing when
// there is no build or no chromium): `site.origin` and `site.browser` once
// the file's tests run, closed after the last.
export function servePage() {
  const site = { server: null, origin: null, browser: null };
  before(async () => {
    if (!ready) return;
    mkdirSync(shots, { recursive: true });
    ({ server: site.server, origin: site.origin } = await serve());
    site.browser = await launch();
  });
  after(async () => {
    if (site.browser) await site.browser.close();
    if (site.server) site.server.kill();
  });
  return site;
}

// A phone: 390 x 844 CSS pixels at a device pixel ratio of 3, touch only.
export function phone(browser) {
  return browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true });
}

// The page's own "Play" button, tapped once the game has downloaded: the
// game starts at the player's first touch.
export async function play(page) {
  await page.waitForSelector("#play:not([disabled])", { timeout: 60000 });
  await page.tap("#play");
}

// A finger on `page`, with what the page said on its console.
export class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.lines = [];
    // Where the game's hooks are asked, and how far its frame lies from the page's corner.
    this.scope = page;
    this.offset = { x: 0, y: 0 };
    page.on("console", (m) => this.lines.push({ type: m.type(), text: m.text() }));
  }

  static async on(context, page) {
    return new Finger(page, await context.newCDPSession(page));
  }

  // The same finger on the game in a frame of the page (the level editor
  // plays it so); the console's lines are the whole page's.
  async inFrame(frameLocator) {
    const f = Object.create(this);
    const element = await frameLocator.elementHandle();
    f.scope = await element.contentFrame();
    const box = await element.boundingBox();
    f.offset = { x: box.x, y: box.y };
    return f;
  }

  traces() {
    return this.lines.filter((l) => l.text.startsWith("trace ")).map((l) => JSON.parse(l.text.slice(6)));
  }

  async waitForTrace(predicate, what, timeout = 20000) {
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      const found = this.traces().find(predicate);
      if (found) return found;
      await this.page.waitForTimeout(50);
    }
    throw new Error(`no trace event ${what} within ${timeout} ms`);
  }

  async touch(type, points) {
    await this.cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1, id: 0 })),
    });
  }

  async tap(at) {
    await this.touch("touchStart", [at]);
    await this.page.waitForTimeout(60);
    await this.touch("touchEnd", []);
  }

  async drag(from, to, steps = 8) {
    await this.touch("touchStart", [from]);
    for (let i = 1; i <= steps; ++i) {
      await this.page.waitForTimeout(16);
      await this.touch("touchMove", [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps }]);
    }
    await this.page.waitForTimeout(30);
    await this.touch("touchEnd", []);
  }

  // A page hook that may not answer yet: the game still starting, a control
  // still sliding on (the game refuses a press until it rests). A loaded
  // machine may take its time: the wait ends as soon as the hook answers.
  async ask(hook, ...args) {
    const end = Date.now() + 60000;
    for (;;) {
      try {
        const answer = await this.scope.evaluate(([h, a]) => window.match3[h](...a), [hook, args]);
        return answer && typeof answer.x === "number" ? { x: answer.x + this.offset.x, y: answer.y + this.offset.y } : answer;
      } catch (e) {
        if (Date.now() > end) throw e;
        await this.page.waitForTimeout(100);
      }
    }
  }

  // The board as rows of colour letters, bottom row first (y up, as the game counts).
  async board() {
    const text = await this.scope.evaluate(() => window.match3.board());
    return text.trim().split("\n").reverse();
  }

  // Swaps lines of the board until the level's closing message shows.
  async playToTheEnd(timeout = 150000) {
    const closed = () => this.traces().some((e) => e.event === "stage" && e.stage === "closing");
    const until = Date.now() + timeout;
    while (Date.now() < until && !closed()) {
      // A drag while the board is busy is ignored, as a finger's would be:
      // wait for it to come to rest, the same letters for half a second.
      let rows = await this.board();
      for (let calm = 0, i = 0; calm < 2 && i < 40; ++i) {
        await this.page.waitForTimeout(250);
        const again = await this.board();
        calm = again.join() === rows.join() ? calm + 1 : 0;
        rows = again;
      }
      if (closed()) break;
      const swap = findSwap(rows);
      if (!swap) {
        await this.page.waitForTimeout(500);
        continue;
      }
      await this.drag(await this.ask("where", swap.x, swap.y), await this.ask("where", swap.x2, swap.y2));
    }
    return this.waitForTrace((e) => e.event === "stage" && e.stage === "closing", "closing", 30000);
  }
}

// A swap of neighbours that leaves three of a colour in a line, or none.
export function findSwap(rows) {
  const h = rows.length, w = rows[0].length;
  const at = (g, x, y) => (x < 0 || y < 0 || x >= w || y >= h ? "." : g[y][x]);
  const lineThrough = (g, x, y) => {
    const c = at(g, x, y);
    if (c === "." || c === "?") return false;
    let run = 1;
    for (let i = x - 1; at(g, i, y) === c; --i) ++run;
    for (let i = x + 1; at(g, i, y) === c; ++i) ++run;
    if (run >= 3) return true;
    run = 1;
    for (let j = y - 1; at(g, x, j) === c; --j) ++run;
    for (let j = y + 1; at(g, x, j) === c; ++j) ++run;
    return run >= 3;
  };
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x)
      for (const [dx, dy] of [[1, 0], [0, 1]]) {
        const x2 = x + dx, y2 = y + dy;
        if (x2 >= w || y2 >= h || at(rows, x, y) === "." || at(rows, x2, y2) === ".") continue;
        const g = rows.map((r) => r.split(""));
        [g[y][x], g[y2][x2]] = [g[y2][x2], g[y][x]];
        if (lineThrough(g, x, y) || lineThrough(g, x2, y2)) return { x, y, x2, y2 };
      }
  return null;
}
