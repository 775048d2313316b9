import { launch, serve } from "./finger.mjs";
const t0 = Date.now();
const log = (m) => console.log(((Date.now() - t0) / 1000).toFixed(2), m);
const { server, origin } = await serve();
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
const page = await context.newPage();
page.on("console", (m) => log("console " + m.text()));
log("goto");
await page.goto(`${origin}/editor.html?trace=1&seed=3`);
log("loaded");
for (let i = 0; i < 600; ++i) {
  const s = await page.evaluate(() => ({ st: document.getElementById("status").textContent, c: window.match3Editor && window.match3Editor.check() && window.match3Editor.check().ok }));
  if (i % 5 == 0 || s.c) log(JSON.stringify(s));
  if (s.c) break;
  await page.waitForTimeout(200);
}
await browser.close();
server.kill();
