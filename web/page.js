"use strict";
// The page: the edition and the model chosen (a bundled one, a file picked or dropped), the
// program run on the canvas, the canvas fitted to the page, the PC's keys for a touch screen,
// the text screen's lines for a screen reader, and the scripted runs of the tests:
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
const picture = document.getElementById("picture");
const loading = document.getElementById("loading");
const editionChoice = document.getElementById("edition");
const modelChoice = document.getElementById("model");
const otherFile = document.getElementById("other-file");
const fileChoice = document.getElementById("file");
const runButton = document.getElementById("run");
const fullscreenButton = document.getElementById("fullscreen");
const touchButton = document.getElementById("touch-keys");
const keysRow = document.getElementById("keys");
const status = document.getElementById("status");
const screenText = document.getElementById("screen-text");

const FILE_CHOICE = "*archivo";  // the model list's value for the file picked or dropped
const START_KEY = pcKeyPress("x", "KeyX");  // a key the demo does nothing with
const SHOWN_LINES = 25;
const SPEAK_AFTER_MS = 150;  // the console quiet this long: its new text is read out
const SERVED_AS_FILE = location.protocol === "file:";
const SERVE_HINT = "Abierta como archivo, la página no puede cargar los programas en este " +
    "navegador: sírvela con «make serve» (o con cualquier servidor de archivos estáticos) y " +
    "ábrela en la dirección http:// que te dé.";

// The run's host, a property of the window (a var) so that the tests' browser drivers see it.
var host = null;  // eslint-disable-line no-var
let lastRun = null;  // what runs again: {edition, argument, file, keys, headless}
let ranOnce = false;  // a program has shown its demo or ended since the page opened
let choicePending = false;  // the lists changed by keys and not yet chosen
let choiceByKeys = false;
let runningChoice = modelChoice.value;
let chosenFile = null;  // {name, bytes}: the file picked or dropped
let earlyPresses = [];  // pressed before the first run had begun: they are its
const loadedScripts = new Map();

// ----- The canvas' size -----

// The picture is 4:3 whatever the mode (320x200 with pixels 5 wide by 6 tall, or the text
// screen): in device pixels, a whole multiple of 1600x1200 where one fits, else the largest 4:3
// area; the browser scales it by nearest neighbour (page.css).
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = picture.clientWidth * ratio;
  const height = picture.clientHeight * ratio;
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
  } else if (monitor.requestFullscreen) {
    monitor.requestFullscreen().catch(() => say("El navegador no deja pasar a pantalla completa."));
  }
  canvas.focus();
}

// In full screen Esc is the program's where the browser lets the page have it (a long press
// still leaves full screen).
function onFullscreenChange() {
  const keyboard = navigator.keyboard;
  if (keyboard && keyboard.lock) {
    if (document.fullscreenElement) {
      keyboard.lock(["Escape"]).catch(() => {});
    } else {
      keyboard.unlock();
    }
  }
  fitCanvas();
}

function showTouchKeys(shown) {
  keysRow.hidden = !shown;
  touchButton.setAttribute("aria-pressed", String(shown));
  fitCanvas();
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

const CP437_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

function fromCp437(bytes) {
  let text = "";
  for (const byte of bytes) text += byte < 0x80 ? String.fromCharCode(byte) : CP437_HIGH[byte - 0x80];
  return text;
}

function say(text) {
  status.textContent = text;
}

// ----- What a screen reader reads -----

// The program's console text, line by line as it wrote it, in the polite live region: each
// stretch of new text is added once the console has been quiet for a moment, so that a line
// is read whole, and only the last screenful is kept.
let spokenUpTo = 0;
let speakTimer = null;

function speakLater() {
  if (speakTimer === null) speakTimer = setTimeout(speakNewText, SPEAK_AFTER_MS);
}

function speakNewText() {
  speakTimer = null;
  if (host === null) return;
  const fresh = fromCp437(host.output.slice(spokenUpTo));
  spokenUpTo = host.output.length;
  for (const line of fresh.split("\r\n")) {
    if (line === "") continue;
    const shown = document.createElement("div");
    shown.textContent = line;
    screenText.appendChild(shown);
  }
  while (screenText.childElementCount > SHOWN_LINES) screenText.firstElementChild.remove();
}

function forgetSpokenText() {
  clearTimeout(speakTimer);
  speakTimer = null;
  spokenUpTo = 0;
  screenText.textContent = "";
}

// ----- Runs -----

function describeFailure() {
  return SERVED_AS_FILE ? SERVE_HINT : "No se pudo ejecutar el programa en este navegador.";
}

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

function updateRunButton(ended) {
  if (choicePending || !ranOnce) {
    runButton.textContent = "Empezar";
  } else {
    runButton.textContent = ended ? "Ejecutar de nuevo" : "Empezar de nuevo";
  }
}

function run(settings) {
  if (host !== null) host.stop();
  lastRun = settings;
  root.dataset.state = "running";
  for (const name of ["exit", "console", "screen", "palette", "error"]) delete root.dataset[name];
  forgetSpokenText();
  updateRunButton(false);
  loading.textContent = `Cargando ${settings.edition}…`;
  loading.hidden = false;
  say(settings.argument === null ? settings.edition : `${settings.edition} ${settings.argument}`);
  const thisHost = new PcHost(canvas, {
    opened: (title) => { document.title = title; },
    toggleFullscreen,
    shown: (width) => shown(thisHost, width),
    wrote: () => { if (host === thisHost) speakLater(); },
    ended: (code) => finished(thisHost, code),
    failed: (message) => failedRun(thisHost, message),
  });
  host = thisHost;
  for (const press of earlyPresses) thisHost.keyDown(press);
  earlyPresses = [];
  loadEdition(settings.edition).then(() => {
    if (host === thisHost) startProgram(thisHost, settings.edition, settings);
  }, (error) => failedRun(thisHost, error.message));
  canvas.focus();
}

function shown(shownHost, width) {
  if (shownHost !== host) return;
  loading.hidden = true;
  if (width !== 720 && !ranOnce) {  // graphics: the demo has begun
    ranOnce = true;
    updateRunButton(false);
  }
}

function finished(endedHost, code) {
  if (endedHost !== host) return;
  const screen = endedHost.screen;
  root.dataset.exit = String(code);
  root.dataset.console = toBase64(Uint8Array.from(endedHost.output));
  root.dataset.screen = screen ? toBase64(screen.pixels) : "";
  root.dataset.palette = screen ? toBase64(screen.dac) : "";
  root.dataset.state = "ended";
  loading.hidden = true;
  ranOnce = true;
  updateRunButton(true);
  speakNewText();
  say(`El programa ha terminado (código de salida ${code}).`);
}

function failedRun(failedHost, message) {
  if (failedHost !== host) return;
  root.dataset.error = message;
  root.dataset.state = "failed";
  loading.hidden = true;
  ranOnce = true;
  updateRunButton(true);
  say(describeFailure());
}

// The choice of the lists, run: a bundled model fetched, or the file picked or dropped; "otro
// archivo…" opens the picker instead.
function runChosen() {
  choicePending = false;
  const name = modelChoice.value;
  const edition = editionChoice.value;
  if (name === "") {
    modelChoice.value = runningChoice;
    updateRunButton(root.dataset.state !== "running");
    fileChoice.click();
    return;
  }
  runningChoice = name;
  if (name === FILE_CHOICE) {
    run({ edition, argument: chosenFile.name, file: chosenFile.bytes, keys: [], headless: false });
    return;
  }
  fetch(`models/${name}`).then((response) => {
    if (!response.ok) throw new Error(`models/${name}: ${response.status}`);
    return response.arrayBuffer();
  }).then((buffer) => run({ edition, argument: name, file: new Uint8Array(buffer), keys: [],
                            headless: false }),
          () => {
            loading.hidden = true;
            say(SERVED_AS_FILE ? SERVE_HINT : `No se pudo leer el modelo ${name}.`);
          });
}

// A file of the user's, whatever it is (the program itself says what it makes of it): kept as
// the list's own choice, so that the other edition runs it too.
function useFile(file) {
  say(`Leyendo ${file.name}…`);
  file.arrayBuffer().then((buffer) => {
    chosenFile = { name: file.name, bytes: new Uint8Array(buffer) };
    let option = modelChoice.querySelector(`option[value="${FILE_CHOICE}"]`);
    if (option === null) {
      option = document.createElement("option");
      option.value = FILE_CHOICE;
      modelChoice.insertBefore(option, otherFile);
    }
    option.textContent = `${file.name}: tu archivo`;
    modelChoice.value = FILE_CHOICE;
    runChosen();
  }, () => say(`No se pudo leer ${file.name}.`));
}

function runAgain() {
  if (choicePending || lastRun === null) {
    runChosen();
  } else if (!ranOnce && host !== null && host.waitingForKey) {
    host.keyDown(START_KEY);
    canvas.focus();
  } else {
    run(lastRun);
  }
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

// ----- Keys -----

// What the browser keeps for itself while the canvas has the focus: Tab and Shift+Tab (out of
// the canvas), the function keys (reload, full screen, developer tools, ...), and Ctrl, Alt and
// Meta with a key (address bar, find, print, new and closed tabs, history), but for Ctrl+C and
// Ctrl+Pause (the PC's Ctrl-Break) and Alt+Enter (the page's full screen). AltGr types.
function browserKeeps(event) {
  if (event.metaKey || event.key === "Tab" || /^F\d+$/.test(event.key)) return true;
  const altGraph = event.getModifierState("AltGraph");
  if (event.ctrlKey && !event.altKey) {
    return !(event.code === "KeyC" || event.key === "Pause" || event.key === "Cancel");
  }
  if (event.altKey && !event.ctrlKey && !altGraph) return event.key !== "Enter";
  return false;
}

// A press for the PC: the running program's, or the first one's while its model is fetched.
function pressKey(press) {
  if (host === null) {
    earlyPresses.push(press);
    return true;
  }
  return host.keyDown(press);
}

function onCanvasKey(event) {
  if (browserKeeps(event)) return;
  if (pressKey(pcKeyPressOf(event))) event.preventDefault();
}

function onTouchKey(event) {
  const button = event.target.closest("button");
  if (button === null) return;
  pressKey(pcKeyPress(button.dataset.key, button.dataset.code,
                      { ctrl: button.dataset.ctrl === "1" }));
}

// A tap on the picture while the program waits for a key presses one.
function onPictureTap(event) {
  if (event.pointerType !== "mouse" && host !== null && host.waitingForKey) {
    host.keyDown(START_KEY);
  }
}

// Changing a list with the keys (arrows, letters) only chooses once Enter or a button says so;
// with the pointer the choice is made at once.
function watchChoice(choice) {
  choice.addEventListener("pointerdown", () => { choiceByKeys = false; });
  choice.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      runChosen();
    } else if (event.key !== "Tab") {
      choiceByKeys = true;
    }
  });
  choice.addEventListener("change", () => {
    if (choiceByKeys) {
      choicePending = true;
      updateRunButton(false);
      say("Pulsa Intro o «Empezar» para ejecutar lo elegido.");
    } else {
      runChosen();
    }
  });
}

// ----- Start -----

function onDrop(event) {
  event.preventDefault();
  const files = event.dataTransfer ? event.dataTransfer.files : [];
  if (files.length > 0) useFile(files[0]);
}

canvas.addEventListener("keydown", onCanvasKey);
canvas.addEventListener("pointerup", onPictureTap);
keysRow.addEventListener("click", onTouchKey);
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", onDrop);
window.addEventListener("resize", fitCanvas);
document.addEventListener("fullscreenchange", onFullscreenChange);
document.addEventListener("pointerdown", (event) => {
  if (!event.target.closest("select, input, button, label")) canvas.focus();
});
document.getElementById("choices").addEventListener("submit", (event) => event.preventDefault());
watchChoice(editionChoice);
watchChoice(modelChoice);
fileChoice.addEventListener("change", () => {
  if (fileChoice.files.length > 0) useFile(fileChoice.files[0]);
  fileChoice.value = "";
});
runButton.addEventListener("click", runAgain);
fullscreenButton.addEventListener("click", toggleFullscreen);
touchButton.addEventListener("click", () => showTouchKeys(keysRow.hidden));

showTouchKeys(window.matchMedia("(any-pointer: coarse)").matches);
const query = new URLSearchParams(location.search);
if (query.has("edition") || query.has("file") || query.has("name") || query.has("keys")) {
  scriptedRun(query);
} else {
  if ("serviceWorker" in navigator && !SERVED_AS_FILE) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
  runChosen();
}
window.focus();
canvas.focus();
