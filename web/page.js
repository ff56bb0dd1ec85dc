"use strict";
// The page: the edition and the model chosen (a bundled one, a file picked or dropped), the
// program run on the canvas, the canvas fitted to the page, the PC's keys for a touch screen,
// the text screen's lines for a screen reader, and the scripted runs of the tests:
//
//   index.html?edition=polivista|dudidaz&file=URL&name=NAME&keys=KEYS&headless=1&capture=png|gif
//
// fetches URL (same origin) and stores it as NAME (by default the last part of the URL), starts
// the edition with NAME as its argument (no argument without either), gives it the bytes of
// KEYS (base64url) as its keys, on the headless machine with headless=1. With capture=png the
// picture is taken as "Captura" takes it, when graphics end; with capture=gif the run is
// recorded as "Grabar" records it, from before the program starts. When the program has ended,
// the root element carries data-exit, data-console (base64 of what it wrote), data-screen and
// data-palette (base64 of the screen and the DAC as PC_CAPTURE would save them; empty when
// graphics were never shown), data-capture (base64 of the capture asked for; empty when there is
// none), and data-state="ended"; data-state="failed" and data-error when the page could not run
// it.
//
//   index.html?programa=polivista|dudidaz&modelo=NAME
//
// opens the page on that edition and bundled model: the address the page shows for its choice,
// to keep or to share. Without one, the page opens on the last choice made here.

const root = document.documentElement;
const canvas = document.getElementById("screen");
const monitor = document.getElementById("monitor");
const picture = document.getElementById("picture");
const loading = document.getElementById("loading");
const editionChoice = document.getElementById("edition");
const modelChoice = document.getElementById("model");
const otherFile = document.getElementById("other-file");
const fileChoice = document.getElementById("file");
const openFileButton = document.getElementById("open-file");
const runButton = document.getElementById("run");
const fullscreenButton = document.getElementById("fullscreen");
const pictureButton = document.getElementById("take-picture");
const recordButton = document.getElementById("record");
const touchButton = document.getElementById("touch-keys");
const keysRow = document.getElementById("keys");
const status = document.getElementById("status");
const screenText = document.getElementById("screen-text");
const said = document.getElementById("said");

const FILE_CHOICE = "*archivo";  // the model list's value for the file picked or dropped
const START_KEY = pcKeyPress("x", "KeyX");  // a key the demo does nothing with
const FOCUS_ROOM = 5;  // CSS pixels around the canvas for its focus ring (page.css)
const RAMPS = ["rojo", "verde", "azul", "amarillo"];  // the demo's colours, in Enter's order
// What a key read in the demo does, as the demo's own rule numbers it (KeyAction,
// shell/animation.h); 0 is nothing.
const KEY_NEXT_RAMP = 1;
const KEY_TURN_LIGHT = 2;
const KEY_WIREFRAME = 3;
const KEY_SHADED = 4;
const KEPT = "polivista-y-dudidaz";  // the choices kept in the browser's storage
const SERVED_AS_FILE = location.protocol === "file:";
const SERVE_HINT = "Abierta como archivo, la página no puede cargar los programas en este " +
    "navegador: sírvela con «make serve» (o con cualquier servidor de archivos estáticos) y " +
    "ábrela en la dirección http:// que te dé.";

// The run's host, a property of the window (a var) so that the tests' browser drivers see it.
var host = null;  // eslint-disable-line no-var
let lastRun = null;  // what runs again: {edition, argument, file, keys, headless, capture}
let scriptedCapture = null;  // a scripted run's capture: its bytes once taken
let saidNow = null;  // what the live region says until the page is next shown: {sentences, note}
let ranOnce = false;  // a program has shown its demo or ended since the page opened
let choicePending = false;  // the lists changed by keys and not yet chosen
let choiceByKeys = false;
let runningChoice = modelChoice.value;
let chosenFile = null;  // {name, bytes}: the file picked or dropped
let earlyPresses = [];  // pressed before the first run had begun: they are its
let demo = null;  // while the demo is shown: {mode, ramp} as its keys chose them
let repeating = false;  // the last press passed on was the keyboard's repeat of a held key
let demoShown = false;  // the run has shown its demo
let offlineWanted = false;  // the site is to be kept for offline use after the first picture
let touchKeysChosen = false;  // the user has shown or hidden the PC's keys
let firstPictureShown = false;
let fittedSize = null;  // the canvas' size in device pixels, as last fitted
const loadedEditions = new Map();

// ----- The canvas' size -----

// The picture is 4:3 whatever the mode (320x200 with pixels 5 wide by 6 tall, or the text
// screen): in device pixels, a whole multiple of 1600x1200 where one fits, else the largest 4:3
// area; the browser scales it by nearest neighbour (page.css). Its area leaves room for the
// focus ring around it. Fitted again whenever the area changes (a status that wraps, the keys
// shown, a rotation, a zoom, full screen).
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const area = picture.getBoundingClientRect();
  const width = Math.floor(Math.max(0, area.width - 2 * FOCUS_ROOM) * ratio);
  const height = Math.floor(Math.max(0, area.height - 2 * FOCUS_ROOM) * ratio);
  const multiple = Math.floor(Math.min(width / 1600, height / 1200));
  let shownWidth;
  if (multiple >= 1) {
    shownWidth = 1600 * multiple;
  } else {
    shownWidth = Math.floor(Math.min(width, height * 4 / 3) / 4) * 4;
  }
  fittedSize = [shownWidth, shownWidth * 3 / 4];
  canvas.style.width = `${shownWidth / ratio}px`;
  canvas.style.height = `${shownWidth * 3 / 4 / ratio}px`;
  if (host !== null) host.fitted(...fittedSize);
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (monitor.requestFullscreen) {
    monitor.requestFullscreen()
      .catch(() => tell("El navegador no deja pasar a pantalla completa."));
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
}

function showTouchKeys(shown) {
  keysRow.hidden = !shown;
  touchButton.setAttribute("aria-pressed", String(shown));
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

function kilobytes(bytes) {
  return `${Math.round(bytes / 1000)} kB`;
}

// The status line, seen.
function say(text) {
  status.textContent = text;
}

// A short sentence for a screen reader, in the live region: one for each thing that happens.
// What is said before the page is next drawn, which is when a screen reader is told, is said
// together, in order, not one over the other: the keys the program read in one animation frame,
// the demo's start and a key read with it. A capture's note (`note`: a recording that ends with
// the demo, whose report follows) is said last. Once the page is drawn, the next one starts
// afresh.
function announce(text, note = false) {
  if (saidNow === null) {
    saidNow = { sentences: [], note: null };
    requestAnimationFrame(() => setTimeout(() => { saidNow = null; }));
  }
  if (note) {
    saidNow.note = text;
  } else {
    saidNow.sentences.push(text);
  }
  const sentences = saidNow.note === null ? saidNow.sentences :
    [...saidNow.sentences, saidNow.note];
  said.textContent = sentences.join(" ");
}

// What a capture saved says: seen, and heard after what else is said at the moment.
function noteSaved(text) {
  say(text);
  announce(text, true);
}

// Seen and heard.
function tell(text) {
  say(text);
  announce(text);
}

// ----- What a screen reader reads -----

// The screen has changed (`cells` the text screen's, null for graphics): graphics are the demo
// begun; text after them, the demo over.
function screenChanged(cells) {
  if (cells === null && !demoShown) {
    ranOnce = true;
    demoShown = true;
    updateRunButton(false);
    demoStarted();
  } else if (cells !== null) {
    demo = null;
  }
  describeScreen(cells);
}

// The canvas' description is what its screen says: the text screen's lines without their
// trailing blanks, or, during the demo, the model and how it is drawn.
function describeScreen(cells) {
  let text;
  if (cells === null) {
    text = demo === null ? "Gráficos." : describeDemo();
  } else {
    const lines = [];
    for (let row = 0; row < cells.length; row += 160) {
      const characters = [];
      for (let at = row; at < row + 160; at += 2) {
        characters.push(cells[at] < 0x20 ? 0x20 : cells[at]);
      }
      lines.push(fromCp437(characters).trimEnd());
    }
    while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
    text = lines.join("\n");
  }
  if (screenText.textContent !== text) screenText.textContent = text;
}

function describeDemo() {
  const model = lastRun !== null && lastRun.argument !== null ? `${lastRun.argument} ` : "";
  return `La demostración: el modelo ${model}girando, en ${demo.mode}, ` +
      `de color ${RAMPS[demo.ramp]}.`;
}

// The demo has begun: said once, with how it is drawn.
function demoStarted() {
  demo = { mode: "malla", ramp: 0 };
  announce(`Empieza la demostración: malla de color ${RAMPS[demo.ramp]}.`);
}

// A byte the program read from its keyboard. In the demo, what the demo does with it is what
// its own rule says (the byte, not the key's name: an arrow's second byte, 77, is its M): the
// canvas is described anew and, once for each key, it is said in a word or two. A held key's
// repeats change what is described, not what is said.
function keyRead(byte) {
  if (demo === null) return;
  const text = followKeyAction(host.keyAction(byte));
  if (text === null) return;
  describeScreen(null);
  if (!repeating) announce(text);
}

// The demo's state after a key action, followed: what is said of it, or null for no action.
function followKeyAction(action) {
  switch (action) {
    case KEY_NEXT_RAMP:
      demo.ramp = (demo.ramp + 1) % RAMPS.length;
      return `Color ${RAMPS[demo.ramp]}.`;
    case KEY_TURN_LIGHT:
      return "La luz se mueve.";
    case KEY_WIREFRAME:
      demo.mode = "malla";
      return "Malla.";
    case KEY_SHADED:
      demo.mode = "sombreado";
      return "Sombreado.";
    default:
      return null;
  }
}

// The report: the text screen the program wrote after the demo, as it wrote it; for a run that
// ended without one (a refused file, a break), the last line it wrote.
function announceReport(endedHost) {
  const fromScreen = demoShown && demo === null;
  const lines = (fromScreen ? screenText.textContent.split("\n") :
    fromCp437(endedHost.output).split("\r\n")).map((line) => line.trim())
    .filter((line) => line !== "");
  if (lines.length === 0) {
    announce("El programa ha terminado.");
  } else {
    announce(fromScreen ? lines.join(" ") : lines[lines.length - 1]);
  }
}

// ----- Runs -----

function describeFailure() {
  return SERVED_AS_FILE ? SERVE_HINT : "No se pudo ejecutar el programa en este navegador.";
}

// The only scripts the page adds: the editions' modules, under a Trusted Types policy where the
// browser has them (the page's policy requires it).
const EDITIONS = ["polivista", "dudidaz"];
const scriptUrls = window.trustedTypes ? window.trustedTypes.createPolicy("page", {
  createScriptURL: (url) => {
    if (!EDITIONS.some((edition) => url === `${edition}.js`) && url !== "sw.js") {
      throw new TypeError(`${url} is none of the page's scripts`);
    }
    return url;
  },
}) : { createScriptURL: (url) => url };

// The WebAssembly of an edition, its bytes counted in the loading message as they come.
function fetchWasm(edition) {
  const url = `${edition}.wasm`;
  return fetch(url).then((response) => {
    if (!response.ok || response.body === null) throw new Error(`${url}: ${response.status}`);
    const plain = !response.headers.has("Content-Encoding");
    const total = plain ? Number(response.headers.get("Content-Length")) || 0 : 0;
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    // The parts joined here, not through a Blob, whose read a browser's virtual time (the
    // tests' scripted runs) does not wait for.
    const joined = () => {
      const bytes = new Uint8Array(got);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes.buffer;
    };
    const readOn = () => reader.read().then(({ done, value }) => {
      if (done) return joined();
      parts.push(value);
      got += value.length;
      if (host !== null && host.module === null) {
        loading.textContent = `Cargando ${edition}… ${kilobytes(got)}` +
            (total > 0 ? ` de ${kilobytes(total)}` : "");
      }
      return readOn();
    });
    return readOn();
  });
}

function fetchScript(edition) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = scriptUrls.createScriptURL(`${edition}.js`);
    script.onload = resolve;
    script.onerror = () => reject(new Error(`no se pudo cargar ${edition}.js`));
    document.head.appendChild(script);
  });
}

// Each edition's module and its WebAssembly are fetched once, side by side, the first time it
// runs; resolves to the WebAssembly's bytes. A scripted run leaves the WebAssembly to the
// module, which compiles it as it arrives: under a browser's virtual time (the tests' runs),
// the compiling of bytes fetched before is not waited for, and the time would run out.
function loadEdition(edition) {
  if (!loadedEditions.has(edition)) {
    const loaded = Promise.all([fetchScript(edition), scripted ? null : fetchWasm(edition)]);
    loadedEditions.set(edition, loaded.then(([, wasm]) => wasm));
    loaded.catch(() => loadedEditions.delete(edition));
  }
  return loadedEditions.get(edition);
}

// The button's label: "start" until a program has shown its demo or ended, then "again" while
// one runs and "rerun" once it has ended (page.css shows the label named).
function updateRunButton(ended) {
  if (choicePending || !ranOnce) {
    runButton.dataset.label = "start";
  } else {
    runButton.dataset.label = ended ? "rerun" : "again";
  }
}

// Once the first picture is there, the site is kept for offline use: its files are fetched
// then, not while the first program loads.
function afterFirstPicture() {
  if (firstPictureShown) return;
  firstPictureShown = true;
  if (offlineWanted) {
    navigator.serviceWorker.register(scriptUrls.createScriptURL("sw.js")).catch(() => {});
  }
}

function run(settings) {
  if (host !== null) host.stop();
  lastRun = settings;
  root.dataset.state = "running";
  for (const name of ["exit", "console", "screen", "palette", "capture", "error"]) {
    delete root.dataset[name];
  }
  scriptedCapture = null;
  recordButton.dataset.label = "start";
  demo = null;
  demoShown = false;
  repeating = false;
  updateRunButton(false);
  loading.textContent = `Cargando ${settings.edition}…`;
  loading.hidden = false;
  say(settings.argument === null ? settings.edition : `${settings.edition} ${settings.argument}`);
  const thisHost = new PcHost(canvas, {
    opened: (title) => { document.title = title; },
    toggleFullscreen,
    shown: () => shown(thisHost),
    screenText: (cells) => { if (host === thisHost) screenChanged(cells); },
    keyRead: (byte) => { if (host === thisHost) keyRead(byte); },
    ended: (code) => finished(thisHost, code),
    graphicsEnded: () => {
      if (settings.capture === "png") scriptedCapture = thisHost.takePicture();
    },
    recorded: (bytes) => { if (host === thisHost) recorded(settings, bytes); },
    failed: (message) => failedRun(thisHost, message),
  });
  host = thisHost;
  if (fittedSize !== null) thisHost.fitted(...fittedSize);
  for (const press of earlyPresses) thisHost.keyDown(press);
  earlyPresses = [];
  loadEdition(settings.edition).then((wasm) => {
    if (host === thisHost) startProgram(thisHost, settings.edition, wasm, settings);
  }, (error) => failedRun(thisHost, error.message));
}

// ----- Captures -----

// The bytes saved by the browser under `name`, as a download.
function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // Released once the browser has surely begun the download.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function takePicture() {
  const bytes = host !== null ? host.takePicture() : null;
  if (bytes === null) {
    tell("No hay imagen que capturar: la captura guarda la imagen de la demostración.");
    return;
  }
  const name = `${lastRun.edition}-captura.png`;
  download(bytes, name, "image/png");
  noteSaved(`Captura guardada: ${name}.`);
}

// "Grabar" starts a recording, "Detener" ends it; it ends too when the demo does.
function toggleRecording() {
  if (host !== null && host.recording) {
    host.stopRecording();
  } else if (host !== null && host.startRecording()) {
    recordButton.dataset.label = "stop";
    tell("Grabando: la grabación acaba con «Detener» o cuando termina la demostración.");
  } else {
    tell("No se puede grabar ahora: el programa aún se carga o ya ha terminado.");
  }
}

function recorded(settings, bytes) {
  recordButton.dataset.label = "start";
  if (settings.capture === "gif") {
    scriptedCapture = bytes;
  } else if (bytes === null) {
    tell("Nada grabado: la demostración no llegó a mostrar un cuadro.");
  } else {
    const name = `${settings.edition}.gif`;
    download(bytes, name, "image/gif");
    noteSaved(`Grabación guardada: ${name}.`);
  }
}

function shown(shownHost) {
  if (shownHost !== host) return;
  loading.hidden = true;
  afterFirstPicture();
}

function finished(endedHost, code) {
  if (endedHost !== host) return;
  const screen = endedHost.screen;
  root.dataset.exit = String(code);
  root.dataset.console = toBase64(Uint8Array.from(endedHost.output));
  root.dataset.screen = screen ? toBase64(screen.pixels) : "";
  root.dataset.palette = screen ? toBase64(screen.dac) : "";
  recordButton.dataset.label = "start";
  root.dataset.capture = scriptedCapture !== null ? toBase64(scriptedCapture) : "";
  root.dataset.state = "ended";
  loading.hidden = true;
  ranOnce = true;
  updateRunButton(true);
  say(`El programa ha terminado (código de salida ${code}).`);
  announceReport(endedHost);
}

function failedRun(failedHost, message) {
  if (failedHost !== host) return;
  root.dataset.error = message;
  root.dataset.state = "failed";
  loading.hidden = true;
  ranOnce = true;
  updateRunButton(true);
  tell(describeFailure());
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
  keepChoice();
  if (name === FILE_CHOICE) {
    run({ edition, argument: chosenFile.name, file: chosenFile.bytes, keys: [], headless: false });
    return;
  }
  loadEdition(edition).catch(() => {});  // side by side with the model
  fetch(`models/${name}`).then((response) => {
    if (!response.ok) throw new Error(`models/${name}: ${response.status}`);
    return response.arrayBuffer();
  }).then((buffer) => run({ edition, argument: name, file: new Uint8Array(buffer), keys: [],
                            headless: false }),
          () => {
            loading.hidden = true;
            tell(SERVED_AS_FILE ? SERVE_HINT : `No se pudo leer el modelo ${name}.`);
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
    canvas.focus();
  }, () => tell(`No se pudo leer ${file.name}.`));
}

function runAgain() {
  if (choicePending || lastRun === null) {
    runChosen();
  } else if (!ranOnce && host !== null && host.waitingForKey) {
    host.keyDown(START_KEY);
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
                     headless: query.get("headless") === "1", capture: query.get("capture") };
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
  const taken = host.keyDown(press);
  if (taken) repeating = press.repeat;
  return taken;
}

// The canvas' keys, and the page's while nothing has the focus: the keyboard reaches the
// program from the start without the canvas being focused (and its ring drawn) before anyone
// asked for it.
function onKey(event) {
  if (event.target !== canvas && event.target !== document.body && event.target !== root) return;
  if (browserKeeps(event)) return;
  if (pressKey(pcKeyPressOf(event))) event.preventDefault();
}

function programEnded() {
  return root.dataset.state === "ended" || root.dataset.state === "failed";
}

// The PC's keys on the screen; once the program has ended, any of them runs it again.
function onTouchKey(event) {
  const button = event.target.closest("button");
  if (button === null) return;
  if (programEnded()) {
    runAgain();
    return;
  }
  pressKey(pcKeyPress(button.dataset.key, button.dataset.code,
                      { ctrl: button.dataset.ctrl === "1" }));
}

// A tap on the picture while the program waits for a key presses one; once it has ended, it
// runs it again.
function onPictureTap(event) {
  if (event.pointerType === "mouse" || host === null) return;
  if (programEnded()) {
    runAgain();
  } else if (host.waitingForKey) {
    pressKey(START_KEY);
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
      canvas.focus();
    } else if (event.key !== "Tab") {
      choiceByKeys = true;
    }
  });
  choice.addEventListener("change", () => {
    if (choiceByKeys) {
      choicePending = true;
      updateRunButton(false);
      tell("Pulsa Intro o «Empezar» para ejecutar lo elegido.");
    } else {
      runChosen();
      canvas.focus();
    }
  });
}

// ----- The choice kept and shared -----

function keptChoice() {
  try {
    return JSON.parse(window.localStorage.getItem(KEPT)) || {};
  } catch {
    return {};
  }
}

function isBundled(name) {
  return typeof name === "string" && name !== "" && name !== FILE_CHOICE &&
      Array.from(modelChoice.options).some((option) => option.value === name);
}

// The edition, the bundled model last run and whether the PC's keys are shown (once the user
// has said), kept in the browser for the next visit; the address names the edition and model,
// to keep or share.
function keepChoice() {
  const kept = keptChoice();
  kept.edition = editionChoice.value;
  if (isBundled(runningChoice)) kept.model = runningChoice;
  if (touchKeysChosen) kept.touchKeys = !keysRow.hidden;
  try {
    window.localStorage.setItem(KEPT, JSON.stringify(kept));
  } catch {
    // A browser that keeps nothing for the page: the choice lasts the visit.
  }
  if (!scripted && isBundled(kept.model)) {
    const link = new URLSearchParams({ programa: kept.edition, modelo: kept.model });
    history.replaceState(null, "", `?${link}`);
  }
}

// The choice the address names, or else the last one kept; whether to show the PC's keys.
function restoreChoice(link) {
  const kept = keptChoice();
  const edition = link.get("programa") ?? kept.edition;
  const model = link.get("modelo") ?? kept.model;
  if (EDITIONS.includes(edition)) editionChoice.value = edition;
  if (isBundled(model)) modelChoice.value = model;
  runningChoice = modelChoice.value;
  return typeof kept.touchKeys === "boolean" ? kept.touchKeys :
      window.matchMedia("(any-pointer: coarse)").matches;
}

// ----- Start -----

function onDrop(event) {
  event.preventDefault();
  const files = event.dataTransfer ? event.dataTransfer.files : [];
  if (files.length > 0) useFile(files[0]);
}

document.addEventListener("keydown", onKey);
canvas.addEventListener("pointerup", onPictureTap);
keysRow.addEventListener("click", onTouchKey);
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", onDrop);
window.addEventListener("resize", fitCanvas);  // a zoom may change the pixel ratio alone
new ResizeObserver(fitCanvas).observe(picture);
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
openFileButton.addEventListener("click", () => fileChoice.click());
runButton.addEventListener("click", () => {
  runAgain();
  canvas.focus();
});
fullscreenButton.addEventListener("click", toggleFullscreen);
pictureButton.addEventListener("click", () => {
  takePicture();
  canvas.focus();
});
recordButton.addEventListener("click", () => {
  toggleRecording();
  canvas.focus();
});
touchButton.addEventListener("click", () => {
  showTouchKeys(keysRow.hidden);
  touchKeysChosen = true;
  keepChoice();
});

const query = new URLSearchParams(location.search);
const scripted = ["edition", "file", "name", "keys"].some((name) => query.has(name));
if (scripted) {
  showTouchKeys(window.matchMedia("(any-pointer: coarse)").matches);
  scriptedRun(query);
} else {
  showTouchKeys(restoreChoice(query));
  offlineWanted = "serviceWorker" in navigator && !SERVED_AS_FILE;
  runChosen();
}
