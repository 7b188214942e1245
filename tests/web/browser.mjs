// browser.mjs -- what the browser test and the browser benchmark share: the page's folder
// served on 127.0.0.1, and Debian's chromium started headless with a new, empty profile.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".css": "text/css", ".data": "application/octet-stream" };

// Serves `folder`; resolves to { server, base } with base = "http://127.0.0.1:PORT/".
export async function serve(folder) {
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    if (file.endsWith("/")) file += "index.html";
    const full = path.join(folder, path.normalize(file));
    fs.readFile(full, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "content-type": types[path.extname(full)] || "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

// Starts the browser at `executable`; close() ends it and removes its profile.
export async function launch(executable) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kubolux-chromium-"));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    chromiumSandbox: process.getuid() !== 0, // without the sandbox only as root
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport: { width: 1280, height: 800 },
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
