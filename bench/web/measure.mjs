// The browser build's figures; see bench/web.sh.
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { join } from "node:path";
import { createRequire } from "node:module";

const root = join(import.meta.dirname, "..", "..");
const require = createRequire(join(root, "tests/web/package.json"));
const { chromium } = require("playwright-core");
const { measureCascade } = await import("./cascade.mjs");
// MATCH3_WEB_SITE: another build of the page (one linked with function names, to profile).
const site = process.env.MATCH3_WEB_SITE || join(root, "build/web");
const chromiumPath = process.env.MATCH3_CHROMIUM || "/usr/bin/chromium";

// A first visit fetches every file the service worker lists, plus the worker.
const worker = readFileSync(join(site, "sw.js"), "utf8");
const listed = JSON.parse("[" + /const FILES = \[(.*)\];/.exec(worker)[1] + "]").map((f) => (f === "./" ? "index.html" : f));
listed.push("sw.js");
let raw = 0, zipped = 0;
const rows = [];
for (const f of listed) {
  const bytes = readFileSync(join(site, f));
  const gz = f.endsWith(".png") ? bytes.length : gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  zipped += gz;
  rows.push([f, bytes.length, gz]);
}
rows.sort((a, b) => b[1] - a[1]);
console.log("First visit downloads:");
for (const [f, r, z] of rows) console.log(`  ${f.padEnd(28)} ${(r / 1024).toFixed(1).padStart(8)} KB ${(z / 1024).toFixed(1).padStart(8)} KB gzip`);
console.log(`  ${"total".padEnd(28)} ${(raw / 1e6).toFixed(2).padStart(8)} MB ${(zipped / 1e6).toFixed(2).padStart(8)} MB gzip (budget 4 MB, 2 MB gzip)`);

const server = spawn("python3", [join(root, "scripts/web-serve.py"), site, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
const origin = await new Promise((resolve) => server.stdout.on("data", (d) => {
  const m = /(http:\/\/127\.0\.0\.1:\d+)\//.exec(String(d));
  if (m) resolve(m[1]);
}));
try {
  const browser = await chromium.launch({ executablePath: chromiumPath, args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
  if (process.argv.includes("--cascade")) {
    const at = process.argv.indexOf("--profile");
    await measureCascade(browser, origin, { profileTo: at > 0 ? process.argv[at + 1] : null });
    await browser.close();
    server.kill();
    process.exit(0);
  }
  const readies = [], firsts = [], cpus = [];
  for (let run = 0; run < 3; ++run) {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
      serviceWorkers: "block" });
    const page = await context.newPage();
    await page.goto(`${origin}/?level=test/scored&trace=1`);
    // Downloaded and compiled: the page's "Play" button comes on.
    await page.waitForSelector("#play:not([disabled])", { timeout: 60000 });
    readies.push(await page.evaluate(() => performance.now()));
    const tapAt = page.evaluate(() => new Promise((resolve) =>
      document.getElementById("play").addEventListener("click", () => resolve(performance.now()), { once: true })));
    await page.tap("#play");
    // The first frame is drawn once the engine has run frame 1.
    await page.waitForFunction(() => window.match3 && window.match3.frame() >= 1, null, { timeout: 60000, polling: "raf" });
    firsts.push(await page.evaluate(() => performance.now()) - await tapAt);
    // Idle on the opening screen once its window has slid in.
    await page.waitForTimeout(3000);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    const a = await metric();
    await page.waitForTimeout(5000);
    const b = await metric();
    cpus.push((b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp));
    await context.close();
  }
  // A slow phone: the processor slowed four times, the campaign's map as a
  // new player opens it, from the tap on "Play" to the first drawn frame.
  const slow = [];
  for (let run = 0; run < 3; ++run) {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
      serviceWorkers: "block" });
    const page = await context.newPage();
    await page.goto(`${origin}/?trace=1`);
    await page.waitForSelector("#play:not([disabled])", { timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    const tapAt = page.evaluate(() => new Promise((resolve) =>
      document.getElementById("play").addEventListener("click", () => resolve(performance.now()), { once: true })));
    await page.tap("#play");
    await page.waitForFunction(() => window.match3 && window.match3.frame() >= 1, null, { timeout: 60000, polling: "raf" });
    slow.push(await page.evaluate(() => performance.now()) - await tapAt);
    await context.close();
  }
  await measureCascade(browser, origin);
  await browser.close();
  const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
  console.log(`"Play" to the map's first frame with the processor slowed 4 times: ${median(slow).toFixed(0)} ms ` +
    `(median of 3; ${slow.map((f) => f.toFixed(0)).join(", ")}; goal 600 ms)`);
  console.log(`Navigation to the game ready to play: ${median(readies).toFixed(0)} ms (median of 3; ${readies.map((f) => f.toFixed(0)).join(", ")})`);
  console.log(`"Play" to the first drawn frame: ${median(firsts).toFixed(0)} ms (median of 3; ${firsts.map((f) => f.toFixed(0)).join(", ")})`);
  console.log(`Main-thread CPU idle on the opening screen: ${(median(cpus) * 100).toFixed(1)} % (median of 3)`);

  if (process.argv.includes("--lighthouse")) {
    // Its score moves with the machine's load (it scales the CPU time it
    // sees), so the median of three runs, each given.
    const lighthouse = join(root, "bench/web/node_modules/.bin/lighthouse");
    mkdirSync(join(root, "build/web-bench"), { recursive: true });
    const reports = [];
    for (let run = 0; run < 3; ++run) {
      const out = execFileSync(lighthouse, [`${origin}/`, "--quiet", "--output=json", "--only-categories=performance,accessibility,best-practices",
        `--chrome-path=${chromiumPath}`, "--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader"],
        { maxBuffer: 256 << 20 });
      const report = JSON.parse(out);
      if (report.runtimeError) console.log(`Lighthouse failed: ${report.runtimeError.code} ${report.runtimeError.message}`);
      writeFileSync(join(root, `build/web-bench/lighthouse-${run + 1}.json`), out);
      reports.push(report);
    }
    const score = (report, k) => Math.round(report.categories[k].score * 100);
    reports.sort((a, b) => score(a, "performance") - score(b, "performance"));
    const report = reports[1];
    console.log(`Lighthouse (mobile, median of 3): performance ${score(report, "performance")} ` +
      `(${reports.map((r) => score(r, "performance")).join(", ")}), accessibility ${score(report, "accessibility")}, ` +
      `best practices ${score(report, "best-practices")}`);
    for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index", "cumulative-layout-shift"])
      console.log(`  ${report.audits[id].title}: ${reports.map((r) => r.audits[id].displayValue || r.audits[id].errorMessage).join(", ")}`);
  }
} finally {
  server.kill();
}
