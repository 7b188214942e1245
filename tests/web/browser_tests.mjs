// browser_tests.mjs -- the browser build in Debian's chromium, headless, against the desktop
// program: each case runs the same key script in both and compares the pictures pixel by pixel.
//
//   node browser_tests.mjs WEB_DIR BUILD_DIR SCENES_DIR OUT_DIR CHROMIUM
//
// The page is served from WEB_DIR on 127.0.0.1; the desktop program (BUILD_DIR/KUBOLUX4,
// BUILD_DIR/grafconf) runs headless in a scratch copy of SCENES_DIR whose folder is also the
// page's drive. A picture that differs is written to OUT_DIR as NAME-web.png and
// NAME-desktop.png.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launch, serve } from "./browser.mjs";

const [webDir, buildDir, scenes, outDir, chromiumPath] = process.argv.slice(2);
const clock = "10:08:30";
const into = "Enter Space Space"; // title menu -> manual control

// name, program, command line, key script (its shot is the picture compared)
const cases = [
  { name: "title", args: "haus.3dd /d9600 /f2000", keys: "shot:title.png Esc" },
  { name: "wireframe", args: "kugeln.3dd /p8 /d9600 /f2000",
    keys: `${into} "z" Left Left Up shot:wireframe.png Esc Esc` },
  { name: "filled", args: "haus.3dd /d9600 /f2000",
    keys: `${into} "c" "z" Left Left Left Up shot:filled.png Esc Esc` },
  { name: "manual", args: "haus.3dd /d9600 /f2000",
    keys: `${into} "c" Left Left Left Up "02" shot:manual.png Esc Esc` },
  { name: "choose", args: "/d9600 /f2000", keys: "shot:choose.png Esc" },
  { name: "grafconf", program: "grafconf", keys: "shot:grafconf.png Esc" },
];

let failures = 0;
function report(ok, name, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  if (!ok) failures++;
}

// ---- the desktop side ---------------------------------------------------------

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kubolux-web-"));
const work = path.join(scratch, "szenen");
fs.mkdirSync(work);
const sampleDate = new Date(1994, 5, 1, 12, 0, 0);
for (const n of fs.readdirSync(scenes).filter((n) => /\.(3dd|seq)$/.test(n))) {
  fs.copyFileSync(path.join(scenes, n), path.join(work, n));
  fs.utimesSync(path.join(work, n), sampleDate, sampleDate);
}

// The desktop program's shot for a case, as a PNG data address.
function desktopShot(c, shotName, extraFiles = []) {
  const dir = fs.mkdtempSync(path.join(scratch, "run-"));
  const env = { ...process.env, KUBOLUX_VIDEO: "headless", KUBOLUX_CLOCK: clock,
                KUBOLUX_DRIVES: "C=" + work, KUBOLUX_KEYS: c.keys.replaceAll("shot:", "shot:" + dir + "/") };
  if (c.card) env.KUBOLUX_CARD = c.card;
  if (c.trace) env.KUBOLUX_TRACE = c.trace;
  const args = (c.args || "").split(" ").filter((a) => a);
  try {
    execFileSync(path.join(c.bin || buildDir, c.program || "KUBOLUX4"), args,
                 { cwd: work, env, stdio: "ignore", timeout: 120000 });
  } catch (e) {
    if (e.status !== 255 && e.status !== 0) throw e; // an exhausted script ends as Ctrl-Break
  }
  return "data:image/png;base64," + fs.readFileSync(path.join(dir, shotName)).toString("base64");
}

// ---- the browser side ---------------------------------------------------------

const { server, base: root } = await serve(webDir);
const base = root + "index.html";
const chromium = await launch(chromiumPath);
const browser = chromium.browser;

function address(c, extra = {}) {
  const p = new URLSearchParams({ clock, drive: work, ...extra });
  if (c.program) p.set("program", c.program);
  if (c.args) p.set("args", c.args);
  if (c.keys !== undefined) p.set("keys", c.keys);
  if (c.card) p.set("card", c.card);
  return base + "?" + p.toString();
}

async function openPage(url) {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(url);
  return page;
}

async function waitFor(page, test, arg, ms = 60000) {
  await page.waitForFunction(test, arg, { timeout: ms, polling: 50 });
}

// Compares two PNG data addresses in the page: "" when every pixel is the same.
async function difference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    async function pixels(url) {
      const image = await createImageBitmap(await (await fetch(url)).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const c = canvas.getContext("2d");
      c.drawImage(image, 0, 0);
      return { w: image.width, h: image.height, data: c.getImageData(0, 0, image.width, image.height).data };
    }
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.w !== q.w || p.h !== q.h) return `size ${p.w}x${p.h} against ${q.w}x${q.h}`;
    let differ = 0;
    for (let i = 0; i < p.data.length; i += 4)
      if (p.data[i] !== q.data[i] || p.data[i + 1] !== q.data[i + 1] || p.data[i + 2] !== q.data[i + 2]) differ++;
    return differ ? `${differ} pixels differ` : "";
  }, [a, b]);
}

async function compare(page, name, web, desktop) {
  const diff = await difference(page, web, desktop);
  if (diff) {
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, name + "-web.png"), Buffer.from(web.split(",")[1], "base64"));
    fs.writeFileSync(path.join(outDir, name + "-desktop.png"), Buffer.from(desktop.split(",")[1], "base64"));
  }
  report(!diff, name, diff);
}

// Each case: the key script's shot in the page against the desktop's.
for (const c of cases) {
  const shotName = c.name + ".png";
  const page = await openPage(address(c));
  try {
    await waitFor(page, (n) => window.kubolux.shots[n] !== undefined, shotName);
    const web = await page.evaluate((n) => window.kubolux.shots[n], shotName);
    await compare(page, c.name, web, desktopShot(c, shotName));
  } catch (e) {
    report(false, c.name, e.message.split("\n")[0]);
  }
  await page.close();
}

// The page's own keyboard: keys pressed in the page (among them keys the browser would
// take) reach the program as the script's keys do; the canvas, read back, shows the
// desktop's picture. Each case: the page's keys and the same keys as a script.
// A page step is a key name, or a mouse action: "click" (captures the pointer), "down",
// "up", "move:DX,DY" (one motion of the captured pointer), "wheel:N" (N notches).
const pageKeys = [
  { name: "page-keys", page: ["Enter", " ", " ", "c", "z", "ArrowLeft", "ArrowLeft", "ArrowUp"],
    script: `${into} "c" "z" Left Left Up` },
  { name: "page-mouse", page: ["Enter", " ", " ", "c", "click", "move:48,0"], script: `${into} "c" mouse:48,0` },
  { name: "page-mouse-up", page: ["Enter", " ", " ", "c", "click", "move:0,-32"], script: `${into} "c" mouse:0,-32` },
  { name: "page-wheel", page: ["Enter", " ", " ", "c", "click", "wheel:1", "wheel:1", "wheel:-1"],
    script: `${into} "c" End End Home` },
  { name: "page-help", page: ["Enter", " ", " ", "F1"], script: `${into} F1` },
  { name: "page-turn", page: ["Enter", " ", " ", "c", "PageUp", "Home", "Home", "Insert"],
    script: `${into} "c" PgUp Home Home Ins` },
];
for (const k of pageKeys) {
  const c = { name: k.name, args: "haus.3dd /d9600 /f2000", keys: "" };
  const page = await openPage(address(c));
  try {
    // one key at a time, each when the program waits for input again (as the script types)
    const idle = () => page.evaluate(() => window.kubolux.idle);
    await waitFor(page, () => window.kubolux.idle > 0);
    let x = 400, y = 400;
    for (const step of k.page) {
      const before = await idle();
      const [action, value] = step.split(":");
      if (action === "click") await page.mouse.click(x, y);
      else if (action === "down") await page.mouse.down();
      else if (action === "up") await page.mouse.up();
      else if (action === "move") {
        const [dx, dy] = value.split(",").map(Number);
        await page.mouse.move((x += dx), (y += dy));
      } else if (action === "wheel") await page.mouse.wheel(0, 100 * Number(value));
      else await page.keyboard.press(step);
      if (!["click", "down", "up", "move", "wheel"].includes(action)) {
        await waitFor(page, (n) => window.kubolux.idle > n + 1, before);
      } else {
        // a held button keeps the program busy: wait until it has taken the event and has
        // waited again or pumped a while
        const pumps = await page.evaluate(() => window.kubolux.pumps);
        await waitFor(page, ([i, p]) => window.kubolux.eventsWaiting() === 0 &&
                      (window.kubolux.idle > i + 1 || window.kubolux.pumps > p + 20), [before, pumps], 10000)
          .catch(() => { throw new Error(`no response to ${step}`); });
      }
    }
    const desktop = desktopShot({ ...c, keys: `${k.script} shot:${k.name}.png Esc Esc Esc` }, k.name + ".png");
    // a waiting prompt blinks its cursor: the picture matches in the cursor's off phase
    const canvas = () => page.evaluate(() => window.kubolux.screenPng());
    for (let tries = 0; tries < 50 && (await difference(page, await canvas(), desktop)); ++tries)
      await page.waitForTimeout(100);
    await compare(page, k.name, await canvas(), desktop);
  } catch (e) {
    report(false, k.name, e.message.split("\n")[0]);
  }
  await page.close();
}

// The speaker: a key manual control does not know rings the bell, in the page as on the
// desktop (its trace), and the page hands it to Web Audio.
{
  const c = { name: "bell", args: "haus.3dd /d9600 /f2000", keys: `${into} "q" "q" shot:bell.png Esc Esc` };
  const page = await openPage(address(c));
  try {
    await waitFor(page, () => window.kubolux.shots["bell.png"] !== undefined);
    const sounds = await page.evaluate(() => window.kubolux.sounds.filter((s) => s.startsWith("bell")));
    const trace = path.join(scratch, "bell.trace");
    desktopShot({ ...c, trace }, "bell.png");
    const bells = fs.readFileSync(trace, "utf8").split("\n").filter((l) => l === "bell").length;
    const ok = bells === 2 && sounds.length === bells && sounds.every((s) => s === "bell 800 150");
    report(ok, c.name, ok ? "" : `page ${JSON.stringify(sounds)}, desktop ${bells} bells`);
  } catch (e) {
    report(false, c.name, e.message.split("\n")[0]);
  }
  await page.close();
}

// A user's scene from the page's file input: after the next start the file
// picker shows it among the samples, and it opens.
{
  const own = path.join(scratch, "eigene.3dd");
  fs.copyFileSync(path.join(scenes, "wuerfel.3dd"), own);
  fs.utimesSync(own, sampleDate, sampleDate);
  const keys = `shot:user-choose.png Enter ${into} shot:user-scene.png Esc Esc`;
  const c = { name: "user-scene", args: "/d9600 /f2000", keys };
  const page = await openPage(address(c));
  try {
    await waitFor(page, () => window.kubolux.exitCode !== null);
    await page.setInputFiles("#open", own);
    await waitFor(page, () => [...document.querySelectorAll("#files a")].some((a) => a.textContent === "eigene.3dd"));
    await page.click("#restart");
    await waitFor(page, () => window.kubolux.exitCode === null);
    await waitFor(page, () => window.kubolux.shots["user-scene.png"] !== undefined);
    fs.copyFileSync(own, path.join(work, "eigene.3dd"));
    fs.utimesSync(path.join(work, "eigene.3dd"), sampleDate, sampleDate);
    for (const shot of ["user-choose", "user-scene"]) {
      const web = await page.evaluate((n) => window.kubolux.shots[n], shot + ".png");
      await compare(page, shot, web, desktopShot(c, shot + ".png"));
    }
  } catch (e) {
    report(false, c.name, e.message.split("\n")[0]);
  }
  fs.rmSync(path.join(work, "eigene.3dd"), { force: true });
  await page.close();
}

// grafconf in the page chooses another card: its GRAFCARD.CFG stays in the browser's
// storage, and the viewer, loaded anew, shows that card's mode as the desktop does with the
// same configuration (programs copied beside their own GRAFCARD.CFG).
{
  const bin = path.join(scratch, "bin");
  fs.mkdirSync(bin);
  for (const f of ["KUBOLUX4", "grafconf", "GRAFCARD.CFG"]) fs.copyFileSync(path.join(buildDir, f), path.join(bin, f));
  const choose = { name: "config", program: "grafconf", card: "et4000", bin,
                   keys: "Home Down Down Enter " + "Down ".repeat(14) + "Enter" };
  const view = { name: "config-view", card: "et4000", bin, args: "wuerfel.3dd /d9600 /f2000",
                 keys: "shot:config-view.png Esc" };
  let page = await openPage(address(choose));
  try {
    await waitFor(page, () => window.kubolux.exitCode !== null && window.kubolux.configKept > 0);
    const code = await page.evaluate(() => window.kubolux.exitCode);
    await page.close();
    page = await openPage(address(view));
    await waitFor(page, () => window.kubolux.shots["config-view.png"] !== undefined);
    const web = await page.evaluate(() => window.kubolux.shots["config-view.png"]);
    execFileSync(path.join(bin, "grafconf"), [], { env: { ...process.env, KUBOLUX_VIDEO: "headless",
      KUBOLUX_CARD: "et4000", KUBOLUX_KEYS: choose.keys }, stdio: "ignore", timeout: 120000 });
    if (code !== 0) report(false, "config", `grafconf ended with ${code}`);
    await compare(page, "config-view", web, desktopShot(view, "config-view.png"));
  } catch (e) {
    report(false, "config", e.message.split("\n")[0]);
  }
  await page.close();
}

await chromium.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
console.log(failures ? `${failures} browser test(s) failed` : "all browser tests passed");
process.exit(failures ? 1 : 0);
