// run_bench.mjs -- the benchmark page (bench.html) in headless chromium; prints its line.
//   node run_bench.mjs WEB_DIR CHROMIUM
import { launch, serve } from "./browser.mjs";

const [webDir, chromiumPath] = process.argv.slice(2);
const { server, base } = await serve(webDir);
const chromium = await launch(chromiumPath);
const page = await chromium.browser.newPage();
await page.goto(base + "bench.html");
await page.waitForFunction(() => document.getElementById("result").textContent.includes("torus_picture_ms"),
                           null, { timeout: 300000 });
const text = await page.evaluate(() => document.getElementById("result").textContent);
console.log(text.split("\n").find((line) => line.startsWith("torus_picture_ms")));
await chromium.close();
server.close();
