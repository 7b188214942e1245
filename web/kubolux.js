// kubolux.js -- the page around the browser build: starts KUBOLUX4 or grafconf with the
// address's settings, shows the screen, passes keys, mouse and sound, keeps the drive.
//
// Address: program=KUBOLUX4|grafconf, args (the command line, split at blanks),
// keys (a key script), card, clock, speed, mouse -- as KUBOLUX_KEYS, KUBOLUX_CARD, ...;
// drive (the folder that is C:\, for tests).
// The drive C:\ is /szenen (MEMFS, the sample scenes preloaded); GRAFCARD.CFG lives
// beside the program in /kubolux, kept in the browser's storage (IDBFS).
// For tests: window.kubolux.shots holds the key script's shots by path as PNG data
// addresses, window.kubolux.exitCode the program's exit code once it has ended.
"use strict";

(() => {
  const params = new URLSearchParams(location.search);
  const program = params.get("program") === "grafconf" ? "grafconf" : "KUBOLUX4";
  // the folder of C:\ (another one only to match a desktop run's folder in tests)
  const drive = params.get("drive") || "/szenen";
  const home = "/kubolux";
  // the sample files carry one date, so the file picker looks the same everywhere
  const sampleDate = new Date(1994, 5, 1, 12, 0, 0).getTime();

  const view = document.getElementById("view");
  const box = document.getElementById("screen");
  const stateLine = document.getElementById("state");
  const output = document.getElementById("output");
  const screen = document.createElement("canvas"); // the mode's own pixels
  const sharp = document.createElement("canvas"); // ... times whole factors
  let aspect = 1; // pixel aspect of the mode shown

  // presents: pictures shown; idle: times the program waited for input with none queued;
  // pumps: the program's event pumps; sounds: "tone HZ" (0: silent) and "bell HZ MS" as the
  // speaker asked for them
  // configKept: times the drive's /kubolux went into the browser's storage
  const page = { shots: {}, exitCode: null, running: false, presents: 0, idle: 0, pumps: 0, sounds: [],
                 configKept: 0 };
  page.eventsWaiting = () => events.length;
  window.kubolux = page;
  page.screenPng = () => screen.toDataURL("image/png");

  let mod = null; // the running program's module
  const kept = new Map(); // the drive's files, carried from one run to the next
  const events = []; // page events waiting for the program's next pump

  // ---- screen ---------------------------------------------------------------

  // The largest rectangle of the mode's shape in the box, whole factors by
  // nearest neighbour, the rest linear, as the window scales.
  function draw() {
    if (screen.width === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const boxW = Math.max(1, Math.floor(box.clientWidth * ratio));
    const boxH = Math.max(1, Math.floor(box.clientHeight * ratio));
    const shape = (screen.width * aspect) / screen.height;
    let w = boxW, h = boxH;
    if (boxW > boxH * shape) w = Math.round(boxH * shape);
    else h = Math.round(boxW / shape);
    view.width = w;
    view.height = h;
    view.style.width = w / ratio + "px";
    view.style.height = h / ratio + "px";
    const fx = Math.max(1, Math.floor(w / screen.width));
    const fy = Math.max(1, Math.floor(h / screen.height));
    const c = view.getContext("2d");
    if (fx * screen.width === w && fy * screen.height === h) {
      c.imageSmoothingEnabled = false;
      c.drawImage(screen, 0, 0, w, h);
      return;
    }
    sharp.width = screen.width * fx;
    sharp.height = screen.height * fy;
    const s = sharp.getContext("2d");
    s.imageSmoothingEnabled = false;
    s.drawImage(screen, 0, 0, sharp.width, sharp.height);
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = "high";
    c.drawImage(sharp, 0, 0, w, h);
  }
  window.addEventListener("resize", draw);

  function present(pointer, width, height, pixelAspect) {
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    aspect = pixelAspect;
    const pixels = new Uint8ClampedArray(mod.HEAPU8.buffer, pointer, width * height * 4);
    screen.getContext("2d").putImageData(new ImageData(pixels.slice(), width, height), 0, 0);
    page.presents++;
    draw();
  }

  // A shot of the key script: RGB at the mode's size, kept as a PNG address.
  function shot(path, pointer, width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const rgba = new Uint8ClampedArray(width * height * 4);
    const rgb = mod.HEAPU8.subarray(pointer, pointer + width * height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgba[i] = rgb[j];
      rgba[i + 1] = rgb[j + 1];
      rgba[i + 2] = rgb[j + 2];
      rgba[i + 3] = 255;
    }
    canvas.getContext("2d").putImageData(new ImageData(rgba, width, height), 0, 0);
    page.shots[path] = canvas.toDataURL("image/png");
  }

  // ---- keys and mouse -------------------------------------------------------

  const ModShift = 1, ModCtrl = 2, ModAlt = 4;

  function typing(target) {
    return target && (target.tagName === "INPUT" || target.tagName === "BUTTON");
  }

  document.addEventListener("keydown", (e) => {
    if (!page.running || typing(e.target)) return;
    startSound();
    if (e.altKey && e.key === "Enter") {
      e.preventDefault(); // Alt+Enter: full screen, as in the window
      if (document.fullscreenElement) document.exitFullscreen();
      else box.requestFullscreen();
      return;
    }
    if (e.key === "Dead" || e.key === "Shift" || e.key === "Control" || e.key === "Alt" ||
        e.key === "AltGraph" || e.key === "Meta" || e.key === "CapsLock") return;
    const altGr = e.getModifierState && e.getModifierState("AltGraph");
    let mods = (e.shiftKey ? ModShift : 0);
    if (!altGr) mods |= (e.ctrlKey ? ModCtrl : 0) | (e.altKey ? ModAlt : 0);
    e.preventDefault(); // F1, F5, Tab, Backspace, Ctrl+letters: the program's keys
    if ((mods & ModCtrl) && e.key === "F10") {
      document.exitPointerLock();
      return;
    }
    events.push(() => call("WebKey", e.key, mods));
  });

  function locked() {
    return document.pointerLockElement === view;
  }
  view.addEventListener("mousedown", (e) => {
    startSound();
    box.focus();
    if (!locked()) {
      // the first click captures the pointer when a program uses the mouse
      if (mod && mod._WebMouseActive()) view.requestPointerLock();
      return;
    }
    buttons(e);
  });
  document.addEventListener("mouseup", (e) => { if (locked()) buttons(e); });
  document.addEventListener("mousemove", (e) => {
    if (locked() && (e.movementX || e.movementY))
      events.push(() => mod._WebMouseMotion(e.movementX, e.movementY));
  });
  document.addEventListener("pointerlockchange", () => {
    if (!locked()) events.push(() => mod._WebMouseButtons(0));
  });
  function buttons(e) {
    const held = (e.buttons & 1 ? 1 : 0) | (e.buttons & 2 ? 2 : 0);
    events.push(() => mod._WebMouseButtons(held));
  }
  view.addEventListener("contextmenu", (e) => e.preventDefault());
  view.addEventListener("wheel", (e) => {
    e.preventDefault();
    // one notch per event, positive towards the user
    if (e.deltaY !== 0) events.push(() => mod._WebMouseWheel(e.deltaY > 0 ? 1 : -1));
  }, { passive: false });

  // Called from the program's pump: the events go in now, in their order.
  function pump() {
    page.pumps++;
    while (events.length > 0) events.shift()();
  }

  // A call of an exported function with string arguments copied into the program's memory.
  function call(name, ...args) {
    const held = [];
    const values = args.map((a) => {
      if (typeof a !== "string") return a;
      const size = mod.lengthBytesUTF8(a) + 1;
      const p = mod._malloc(size);
      mod.stringToUTF8(a, p, size);
      held.push(p);
      return p;
    });
    mod["_" + name](...values);
    held.forEach((p) => mod._free(p));
  }

  // ---- sound ----------------------------------------------------------------

  let audio = null, tone = null, toneGain = null;
  // Browsers let a page sound only after a key or a click.
  function startSound() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    tone = audio.createOscillator();
    tone.type = "square";
    toneGain = audio.createGain();
    toneGain.gain.value = 0;
    tone.connect(toneGain).connect(audio.destination);
    tone.start();
  }
  function playTone(hz) {
    page.sounds.push("tone " + hz);
    if (!audio) return;
    const t = audio.currentTime;
    if (hz > 0) tone.frequency.setValueAtTime(hz, t);
    toneGain.gain.setValueAtTime(hz > 0 ? 0.08 : 0, t);
  }
  function bell(hz, ms) {
    page.sounds.push("bell " + hz + " " + ms);
    if (!audio) return;
    const o = audio.createOscillator(), g = audio.createGain();
    o.type = "square";
    o.frequency.value = hz;
    g.gain.value = 0.08;
    o.connect(g).connect(audio.destination);
    o.start();
    o.stop(audio.currentTime + ms / 1000);
  }

  // ---- the drive ------------------------------------------------------------

  function putFiles(files) {
    if (!mod) return;
    for (const file of files) {
      file.arrayBuffer().then((data) => {
        const name = file.name.replace(/[\/\\]/g, "_");
        mod.FS.writeFile(drive + "/" + name, new Uint8Array(data));
        if (file.lastModified) mod.FS.utime(drive + "/" + name, file.lastModified, file.lastModified);
        listFiles();
      });
    }
  }
  document.getElementById("open").addEventListener("change", (e) => {
    putFiles(e.target.files);
    e.target.value = "";
    box.focus();
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    putFiles(e.dataTransfer.files);
  });

  // The drive's files, each one a download.
  function listFiles() {
    if (!mod) return;
    const list = document.getElementById("files");
    const names = mod.FS.readdir(drive).filter((n) => n !== "." && n !== "..").sort();
    list.replaceChildren(...names.filter((n) => mod.FS.isFile(mod.FS.stat(drive + "/" + n).mode))
      .map((n) => {
        const item = document.createElement("li");
        const link = document.createElement("a");
        link.textContent = n;
        link.href = "#";
        link.addEventListener("click", (e) => {
          e.preventDefault();
          const blob = new Blob([mod.FS.readFile(drive + "/" + n)]);
          const a = document.createElement("a");
          a.href = URL.createObjectURL(blob);
          a.download = n;
          a.click();
          setTimeout(() => URL.revokeObjectURL(a.href), 1000);
        });
        item.append(link);
        return item;
      }));
  }

  // The drive as the program left it, for the next run (Neu starten).
  function keepDrive() {
    kept.clear();
    for (const n of mod.FS.readdir(drive)) {
      const p = drive + "/" + n;
      if (n === "." || n === ".." || !mod.FS.isFile(mod.FS.stat(p).mode)) continue;
      kept.set(n, { data: mod.FS.readFile(p), time: mod.FS.stat(p).mtime.getTime() });
    }
  }

  // GRAFCARD.CFG into the browser's storage.
  function keepConfig() {
    if (mod) mod.FS.syncfs(false, (error) => { if (!error) page.configKept++; });
  }

  // ---- the program ----------------------------------------------------------

  function show(text) {
    output.textContent += text + "\n";
  }

  function env(target) {
    const names = { keys: "KUBOLUX_KEYS", card: "KUBOLUX_CARD", clock: "KUBOLUX_CLOCK",
                    speed: "KUBOLUX_SPEED", mouse: "KUBOLUX_MOUSE" };
    for (const [param, name] of Object.entries(names))
      if (params.has(param)) target[name] = params.get(param);
    target.KUBOLUX_DRIVES = "C=" + drive;
  }

  function start() {
    if (mod) keepDrive();
    page.shots = {};
    page.sounds = [];
    page.exitCode = null;
    output.textContent = "";
    stateLine.textContent = "Wird geladen …";
    const args = (params.get("args") || "").split(/\s+/).filter((a) => a !== "");
    const settings = {
      arguments: args,
      thisProgram: home + "/" + program,
      print: show,
      printErr: (text) => { console.error(text); show(text); },
      kuboluxPresent: present,
      kuboluxShot: shot,
      kuboluxPump: pump,
      kuboluxEventsWaiting: () => {
        if (events.length === 0) page.idle++;
        return events.length;
      },
      kuboluxTone: playTone,
      kuboluxBell: bell,
      kuboluxShown: () => {},
      preRun: [() => {
        const FS = settings.FS;
        FS.mkdir(home);
        FS.mount(FS.filesystems.IDBFS, {}, home);
        settings.addRunDependency("config");
        FS.syncfs(true, () => settings.removeRunDependency("config"));
        env(settings.ENV);
      }],
      onRuntimeInitialized() {
        const FS = settings.FS;
        if (!FS.analyzePath(home + "/GRAFCARD.CFG").exists)
          FS.writeFile(home + "/GRAFCARD.CFG", FS.readFile("/vorgabe/GRAFCARD.CFG"));
        FS.mkdirTree(drive);
        const samples = FS.analyzePath("/szenen").exists ? FS.readdir("/szenen") : [];
        for (const n of samples) {
          if (n === "." || n === "..") continue;
          if (drive !== "/szenen") FS.writeFile(drive + "/" + n, FS.readFile("/szenen/" + n));
          FS.utime(drive + "/" + n, sampleDate, sampleDate);
        }
        for (const [n, file] of kept) {
          FS.writeFile(drive + "/" + n, file.data);
          FS.utime(drive + "/" + n, file.time, file.time);
        }
        FS.chdir(drive);
        page.running = true;
        stateLine.textContent = program + " läuft.";
        box.focus();
      },
      onExit(code) {
        page.running = false;
        page.exitCode = code;
        stateLine.textContent = program + " ist beendet (Code " + code + ").";
        document.exitPointerLock();
        keepConfig();
        listFiles();
      },
    };
    const create = program === "grafconf" ? window.creategrafconf : window.createKUBOLUX4;
    events.length = 0;
    mod = settings;
    create(settings).then((m) => { mod = m; listFiles(); });
  }

  document.getElementById("restart").addEventListener("click", () => {
    if (page.running) return;
    start();
  });
  document.getElementById("break").addEventListener("click", () => {
    if (page.running) events.push(() => mod._WebBreak());
    box.focus();
  });
  setInterval(() => { if (page.running) { listFiles(); keepConfig(); } }, 3000);

  const script = document.createElement("script");
  script.src = program + ".js";
  script.onload = start;
  document.body.append(script);
})();
