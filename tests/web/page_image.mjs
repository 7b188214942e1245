// page_image.mjs -- a picture of the page for the README: the house filled and lit in the viewer.
//   node page_image.mjs WEB_DIR CHROMIUM OUT.png
import { launch, serve } from "./browser.mjs";

const [webDir, chromiumPath, out] = process.argv.slice(2);
const { server, base } = await serve(webDir);
const chromium = await launch(chromiumPath);
const page = await chromium.browser.newPage({ viewport: { width: 1100, height: 640 } });
const keys = 'Enter Space Space "c" Left Left Left Up shot:done.png';
await page.goto(base + "index.html?" + new URLSearchParams({ args: "haus.3dd /d9600 /f2000", keys, clock: "10:08:30" }));
await page.waitForFunction(() => window.kubolux.shots["done.png"] !== undefined, null, { timeout: 60000 });
await page.screenshot({ path: out });
await chromium.close();
server.close();
