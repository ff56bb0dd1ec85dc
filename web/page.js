"use strict";
// The page: the edition and the model chosen (a bundled one, a file picked or dropped), the
// program run on the canvas, the canvas fitted to the page, and the scripted runs of the tests:
//
//   index.html?edition=polivista|dudidaz&file=URL&name=NAME&keys=KEYS&headless=1
//
// fetches URL (same origin) and stores it as NAME (by default the last part of the URL), starts
// the edition with NAME as its argument (no argument without either), gives it the bytes of
// KEYS (base64url) as its keys, on the headless machine with headless=1. When the program has
// ended, the root element carries data-exit, data-console (base64 of what it wrote),
// data-screen and data-palette (base64 of the screen and the DAC as PC_CAPTURE would save them;
// empty when graphics were never shown), and data-state="ended"; data-state="failed" and
// data-error when the page could not run it.

const root = document.documentElement;
const canvas = document.getElementById("screen");
const monitor = document.getElementById("monitor");
const editionChoice = document.getElementById("edition");
const modelChoice = document.getElementById("model");
const fileChoice = document.getElementById("file");
const runButton = document.getElementById("run");
const fullscreenButton = document.getElementById("fullscreen");
const status = document.getElementById("status");

let host = null;
let lastRun = null;  // what runs again: {edition, argument, file, keys, headless}
const loadedScripts = new Map();

// ----- The canvas' size -----

// The picture is 4:3 whatever the mode (320x200 with pixels 5 wide by 6 tall, or the text
// screen): in device pixels, a whole multiple of 1600x1200 where one fits, else the largest 4:3
// area; the browser scales it by nearest neighbour (page.css).
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = monitor.clientWidth * ratio;
  const height = monitor.clientHeight * ratio;
  const multiple = Math.floor(Math.min(width / 1600, height / 1200));
  let shownWidth;
  if (multiple >= 1) {
    shownWidth = 1600 * multiple;
  } else {
    shownWidth = Math.floor(Math.min(width, height * 4 / 3) / 4) * 4;
  }
  canvas.style.width = `${shownWidth / ratio}px`;
  canvas.style.height = `${shownWidth * 3 / 4 / ratio}px`;
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    monitor.requestFullscreen().catch(() => {});
  }
  canvas.focus();
}

// ----- Bytes and text -----

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function fromBase64Url(text) {
  const plain = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

function say(text) {
  status.textContent = text;
}

// ----- Runs -----

// Each edition's module is loaded once, the first time it runs.
function loadEdition(edition) {
  if (!loadedScripts.has(edition)) {
    loadedScripts.set(edition, new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = `${edition}.js`;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`no se pudo cargar ${edition}.js`));
      document.head.appendChild(script);
    }));
  }
  return loadedScripts.get(edition);
}

function run(settings) {
  if (host !== null) host.stop();
  lastRun = settings;
  root.dataset.state = "running";
  for (const name of ["exit", "console", "screen", "palette", "error"]) delete root.dataset[name];
  runButton.textContent = "Empezar de nuevo";
  say(settings.argument === null ? settings.edition : `${settings.edition} ${settings.argument}`);
  const thisHost = new PcHost(canvas, {
    opened: (title) => { document.title = title; },
    toggleFullscreen,
    ended: (code) => finished(thisHost, code),
    failed: (message) => failedRun(thisHost, message),
  });
  host = thisHost;
  loadEdition(settings.edition).then(() => {
    if (host === thisHost) startProgram(thisHost, settings.edition, settings);
  }, (error) => failedRun(thisHost, error.message));
  canvas.focus();
}

function finished(endedHost, code) {
  if (endedHost !== host) return;
  const screen = endedHost.screen;
  root.dataset.exit = String(code);
  root.dataset.console = toBase64(Uint8Array.from(endedHost.output));
  root.dataset.screen = screen ? toBase64(screen.pixels) : "";
  root.dataset.palette = screen ? toBase64(screen.dac) : "";
  root.dataset.state = "ended";
  runButton.textContent = "Ejecutar de nuevo";
  say(`El programa ha terminado (código de salida ${code}).`);
}

function failedRun(failedHost, message) {
  if (failedHost !== host) return;
  root.dataset.error = message;
  root.dataset.state = "failed";
  runButton.textContent = "Ejecutar de nuevo";
  say(`No se pudo ejecutar el programa: ${message}`);
}

function runAgain() {
  if (lastRun !== null) run(lastRun);
}

// A model of the page's list, or a file of the user's: fetched or read, then run.
function runChosenModel() {
  const name = modelChoice.value;
  if (name === "") {
    if (fileChoice.files.length > 0) runFile(fileChoice.files[0]);
    return;
  }
  fetch(`models/${name}`).then((response) => {
    if (!response.ok) throw new Error(`models/${name}: ${response.status}`);
    return response.arrayBuffer();
  }).then((buffer) => run({ edition: editionChoice.value, argument: name,
                            file: new Uint8Array(buffer), keys: [], headless: false }),
          (error) => say(`No se pudo leer el modelo: ${error.message}`));
}

// Whatever file it is: the program itself says what it makes of it.
function runFile(file) {
  modelChoice.value = "";
  say(`Leyendo ${file.name}…`);
  file.arrayBuffer().then((buffer) => run({ edition: editionChoice.value, argument: file.name,
                                           file: new Uint8Array(buffer), keys: [],
                                           headless: false }),
                          (error) => say(`No se pudo leer ${file.name}: ${error.message}`));
}

// ----- Scripted runs -----

function scriptedRun(query) {
  const edition = query.get("edition") === "dudidaz" ? "dudidaz" : "polivista";
  const url = query.get("file");
  const name = query.get("name") ?? (url !== null ? url.split("/").pop() : null);
  const settings = { edition, argument: name, file: null,
                     keys: fromBase64Url(query.get("keys") ?? ""),
                     headless: query.get("headless") === "1" };
  editionChoice.value = edition;
  if (url === null) {
    run(settings);
    return;
  }
  fetch(url).then((response) => {
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    return response.arrayBuffer();
  }).then((buffer) => run({ ...settings, file: new Uint8Array(buffer) }),
          (error) => {
            root.dataset.error = error.message;
            root.dataset.state = "failed";
          });
}

// ----- Start -----

// Keys go to the program wherever the page has the focus, but for the choices being made.
function onKeyDown(event) {
  if (host === null || event.target instanceof HTMLSelectElement ||
      event.target instanceof HTMLInputElement) {
    return;
  }
  if (host.keyDown(event)) event.preventDefault();
}

function onDrop(event) {
  event.preventDefault();
  const files = event.dataTransfer ? event.dataTransfer.files : [];
  if (files.length > 0) runFile(files[0]);
}

window.addEventListener("keydown", onKeyDown, true);
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", onDrop);
window.addEventListener("resize", fitCanvas);
document.addEventListener("fullscreenchange", fitCanvas);
document.addEventListener("pointerdown", (event) => {
  if (!(event.target instanceof HTMLSelectElement || event.target instanceof HTMLInputElement ||
        event.target instanceof HTMLButtonElement)) {
    canvas.focus();
  }
});
editionChoice.addEventListener("change", runChosenModel);
modelChoice.addEventListener("change", runChosenModel);
fileChoice.addEventListener("change", () => {
  if (fileChoice.files.length > 0) runFile(fileChoice.files[0]);
});
runButton.addEventListener("click", () => (lastRun !== null ? runAgain() : runChosenModel()));
fullscreenButton.addEventListener("click", toggleFullscreen);

fitCanvas();
const query = new URLSearchParams(location.search);
if (query.has("edition") || query.has("file") || query.has("name") || query.has("keys")) {
  scriptedRun(query);
} else {
  runChosenModel();
}
window.focus();
canvas.focus();
