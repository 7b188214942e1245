// run_bench.mjs -- the benchmark page (bench.html) in headless chromium; prints its line.
//   node run_bench.mjs WEB_DIR CHROMIUM
import { launch, serve } from "./browser.mjs";

const [webDir, chromiumPath] = process.argv.slice(2);
const { server, base } = await serve(webDir);
const chromium = await launch(chromiumPath);
const page = await chromium.browser.newPage();
await page.goto(base + "bench.html");
await page.waitForFunction(() => document.getElementById("result").textContent.startsWith("torus"),
                           null, { timeout: 300000 });
console.log(await page.evaluate(() => document.getElementById("result").textContent));
await chromium.close();
server.close();
