"use strict";
// The emulated PC's host in the page, one for each run of a program: the clock the machine
// follows, the waits that give the page's thread back to the browser (pc/web/web_time.cpp),
// the monitor drawn into the canvas at the animation frame after the program changed it, or at
// once when it then waits for a key (pc/web/web.cpp), the keys passed on (those pressed while it loads kept for it), and what the
// program leaves when it ends.

// The page's time in milliseconds: the time since it was loaded less the time it was hidden, so
// that a hidden page stops the machine's clock and a page shown again goes on without a burst of
// frames. A page shown again counts as hidden until its first animation frame, which a browser
// may be slow to give it then.
const pageClock = (() => {
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenFor = 0;
  const shownAgain = () => {
    if (document.hidden || hiddenSince === null) return;
    hiddenFor += performance.now() - hiddenSince;
    hiddenSince = null;
  };
  document.addEventListener("visibilitychange", () => {
    if (document.hidden && hiddenSince === null) {
      hiddenSince = performance.now();
    } else if (!document.hidden) {
      requestAnimationFrame(shownAgain);
    }
  });
  return () => (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenFor;
})();

// How long a machine waiting for a key sleeps before it looks at its screen again, unless it said
// how long its screen stays as it is (till the cursor's next blink).
const KEY_WAIT_MS = 40;

// How long a run on the virtual clock, or a long file read, keeps the thread before it lets the
// page go on for a moment.
const BREATH_EVERY_MS = 50;

// Where the captures are written in the module's files, to be read back.
const PICTURE_FILE = "/polivista-captura.png";
const RECORDING_FILE = "/polivista.gif";

// The modifiers as pc/web/web_keys.h numbers them.
const WEB_SHIFT = 1;
const WEB_CTRL = 2;
const WEB_ALT = 4;
const WEB_NUM_LOCK = 8;

// A key press as the page passes it on: KeyboardEvent's `key` and `code`, its modifiers, and
// whether it is the keyboard's repeat.
function pcKeyPress(key, code, { shift = false, ctrl = false, alt = false, numLock = false,
                                 repeat = false } = {}) {
  const modifiers = (shift ? WEB_SHIFT : 0) | (ctrl ? WEB_CTRL : 0) | (alt ? WEB_ALT : 0) |
      (numLock ? WEB_NUM_LOCK : 0);
  return { key, code, modifiers, repeat };
}

function pcKeyPressOf(event) {
  return pcKeyPress(event.key, event.code, {
    shift: event.shiftKey, ctrl: event.ctrlKey,
    alt: event.altKey && !event.getModifierState("AltGraph"),
    numLock: event.getModifierState("NumLock"), repeat: event.repeat });
}

class PcHost {
  // `canvas` is the monitor; `events` is told of the run's end: `ended(code)` or
  // `failed(message)`, `opened(title)` when the program first needs its monitor, `shown()` at
  // its first picture, `screenText(cells)` when the screen may have changed: the text
  // screen's character and attribute bytes, or null when graphics are shown, and
  // `graphicsEnded()` when graphics end (the picture still shown), `keyRead(byte)` for each
  // byte the program reads from the keyboard, and `recorded(bytes)` when a recording has ended:
  // the GIF's bytes, or null when it has none.
  constructor(canvas, events) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.events = events;
    this.module = null;
    this.alive = true;
    this.frameWake = null;
    this.keyWake = null;
    this.lastBreath = performance.now();
    this.picture = null;  // {pointer, width, height} in the module's memory
    this.pictureDrawn = false;
    this.screen = null;  // what a capture would save: {pixels, dac}
    this.recording = false;
    this.output = [];
    this.frames = 0;  // new pictures the program showed
    this.drawn = 0;  // pictures the canvas showed
    this.pendingKeys = [];  // pressed before the program could take them
    this.pictureSize = null;  // [width, height] in device pixels, as the page fits the canvas
    this.channel = new MessageChannel();
    this.channel.port1.onmessage = () => this.wakeFromMessage();
    this.messageWake = null;
    this.animation = null;  // the animation frame asked for, if any
    this.keyTimer = null;
    this.quietMs = KEY_WAIT_MS;
  }

  // ----- Called by the program (EM_JS) -----

  now() {
    return pageClock();
  }

  waitForFrame(wakeUp) {
    this.frameWake = wakeUp;
    this.askForFrame();
  }

  // Until a key is pressed, or KEY_WAIT_MS have passed for the machine to look at its screen
  // again. A picture it left (the text screen's rows, the cursor's blink) is drawn at once: no
  // animation frame is kept for a machine that waits for none.
  waitForKey(wakeUp) {
    if (this.frameWake === null && this.animation !== null) {
      cancelAnimationFrame(this.animation);
      this.animation = null;
    }
    this.draw();
    this.keyWake = wakeUp;
    this.keyTimer = setTimeout(() => this.wakeFromKeyWait(), this.quietMs + 1);
    this.quietMs = KEY_WAIT_MS;
  }

  quietFor(milliseconds) {
    this.quietMs = milliseconds;
  }

  breathDue() {
    return performance.now() - this.lastBreath >= BREATH_EVERY_MS;
  }

  breathe(wakeUp) {
    if (this.picture !== null && !this.pictureDrawn) this.askForFrame();
    this.messageWake = wakeUp;
    this.channel.port2.postMessage(0);
  }

  open(title) {
    this.events.opened(title);
  }

  // The rows from `top` up to `bottom` are new; rows new in a picture not yet drawn stay new. It
  // is drawn when the machine gives the thread back: at the animation frame it waits for, at once
  // when it waits for a key, at the next animation frame when it pauses for breath.
  show(pointer, width, height, top, bottom) {
    const before = this.picture;
    if (before !== null && !this.pictureDrawn && before.pointer === pointer &&
        before.width === width && before.height === height) {
      top = Math.min(top, before.top);
      bottom = Math.max(bottom, before.bottom);
    }
    this.picture = { pointer, width, height, top, bottom };
    this.pictureDrawn = false;
    this.frames += 1;
  }

  wrote(byte) {
    this.output.push(byte & 0xFF);
  }

  screenText(cells) {
    this.events.screenText(cells);
  }

  keyRead(byte) {
    this.events.keyRead(byte);
  }

  // Graphics ended on this screen; a recording under way ended with them.
  graphicsEnded(pixels, dac) {
    this.screen = { pixels, dac };
    this.events.graphicsEnded();
    if (this.recording) this.recordingEnded();
  }

  // ----- Called by the page -----

  // The machine waits for a key.
  get waitingForKey() {
    return this.keyWake !== null;
  }

  // A key press (pcKeyPress) for the PC: true when it is one of the PC's, and the browser should
  // not act on it. A machine waiting for a key is woken at once. While the program loads, every
  // press is kept for it.
  keyDown(press) {
    if (!this.alive) return false;
    if (this.module === null || !this.module.calledRun) {
      this.pendingKeys.push(press);
      return true;
    }
    return this.passKey(press);
  }

  passKey(press) {
    // Called straight, not through ccall, which would take the machine's own wait for this
    // call's and answer with a promise.
    const module = this.module;
    const stack = module.stackSave();
    const taken = module._WebKeyDown(module.allocateUTF8OnStack(press.key),
                                     module.allocateUTF8OnStack(press.code), press.modifiers);
    module.stackRestore(stack);
    if (taken === 2 && !press.repeat) this.events.toggleFullscreen();
    if (taken !== 0 && this.keyWake !== null) {
      clearTimeout(this.keyTimer);
      this.messageWake = this.keyWake;
      this.keyWake = null;
      this.channel.port2.postMessage(0);
    }
    return taken !== 0;
  }

  // What the program's own rule says a key it read does (WebKeyAction, shell/animation.h's
  // KeyAction numbered).
  keyAction(byte) {
    return this.module._WebKeyAction(byte);
  }

  // The picture shown, as a PNG's bytes (what PC_CAPTURE=NAME.png writes): null when graphics
  // are not shown.
  takePicture() {
    if (!this.running()) return null;
    return this.callWithName("_WebTakePicture", PICTURE_FILE) ? this.takeFile(PICTURE_FILE) : null;
  }

  // A recording from the next picture shown, or from the next entry to graphics, as
  // PC_CAPTURE=NAME.gif records it: it ends with graphics or by stopRecording, and `recorded` is
  // told.
  startRecording() {
    if (!this.running() || this.recording) return false;
    this.recording = this.callWithName("_WebStartRecording", RECORDING_FILE) !== 0;
    return this.recording;
  }

  stopRecording() {
    if (!this.recording || !this.running()) return;
    this.module._WebStopRecording();
    this.recordingEnded();
  }

  // The picture's size on the page in device pixels, for the back end (which shrinks a text
  // screen shown smaller than its own picture).
  fitted(width, height) {
    this.pictureSize = [width, height];
    if (this.alive && this.module !== null && this.module.calledRun) {
      this.module._WebPictureSize(width, height);
    }
  }

  // The program's runtime is up and its main not yet called: the picture's size and the keys
  // pressed while it loaded are handed over, in order, before it first looks for one.
  passPendingKeys() {
    if (this.pictureSize !== null) this.module._WebPictureSize(...this.pictureSize);
    const keys = this.pendingKeys;
    this.pendingKeys = [];
    for (const press of keys) this.passKey(press);
  }

  // The run is given up: no wake-up and no picture any more.
  stop() {
    this.alive = false;
    this.recording = false;
    if (this.animation !== null) cancelAnimationFrame(this.animation);
    clearTimeout(this.keyTimer);
    this.frameWake = this.keyWake = this.messageWake = null;
    this.channel.port1.onmessage = null;
  }

  // ----- Inside -----

  running() {
    return this.alive && this.module !== null && this.module.calledRun === true;
  }

  callWithName(name, file) {
    const module = this.module;
    const stack = module.stackSave();
    const result = module[name](module.allocateUTF8OnStack(file));
    module.stackRestore(stack);
    return result;
  }

  // The capture's bytes, taken out of the module's files; null when there is none.
  takeFile(name) {
    const fs = this.module.FS;
    if (fs.analyzePath(name).exists !== true) return null;
    const bytes = fs.readFile(name);
    fs.unlink(name);
    return bytes;
  }

  recordingEnded() {
    this.recording = false;
    this.events.recorded(this.takeFile(RECORDING_FILE));
  }

  wakeFromMessage() {
    const wakeUp = this.messageWake;
    this.messageWake = null;
    if (wakeUp !== null) this.resume(wakeUp);
  }

  wakeFromKeyWait() {
    const wakeUp = this.keyWake;
    this.keyWake = null;
    if (wakeUp !== null) this.resume(wakeUp);
  }

  // An animation frame is asked for only while the machine waits for one or has a new picture,
  // so that a page at rest does nothing at all between the machine's looks at its keys.
  askForFrame() {
    if (this.animation === null && this.alive) {
      this.animation = requestAnimationFrame(() => this.onAnimationFrame());
    }
  }

  // The animation frame lets a machine waiting for it go on (it runs the retraces that are due
  // and waits again), then shows its latest picture.
  onAnimationFrame() {
    this.animation = null;
    if (!this.alive) return;
    const wakeUp = this.frameWake;
    this.frameWake = null;
    if (wakeUp !== null) this.resume(wakeUp);
    this.draw();
  }

  resume(wakeUp) {
    if (!this.alive) return;
    this.lastBreath = performance.now();
    try {
      wakeUp();
    } catch (error) {
      this.caught(error);
    }
  }

  // The program's end unwinds the module's stack as an ExitStatus, after onExit has been told.
  caught(error) {
    if (error && error.name === "ExitStatus") return;
    this.failed(String(error && error.message ? error.message : error));
  }

  draw() {
    if (this.picture === null || this.pictureDrawn || this.module === null) return;
    const { pointer, width, height } = this.picture;
    let { top, bottom } = this.picture;
    // A canvas given a new size is cleared: all of the picture goes into it.
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      top = 0;
      bottom = height;
    }
    const bytes = new Uint8ClampedArray(this.module.HEAPU8.buffer, pointer, width * height * 4);
    this.context.putImageData(new ImageData(bytes, width, height), 0, 0, 0, top, width,
                              bottom - top);
    this.pictureDrawn = true;
    this.drawn += 1;
    if (this.drawn === 1) this.events.shown();
  }

  ended(code) {
    this.draw();
    this.stop();
    this.events.ended(code);
  }

  failed(message) {
    if (!this.alive) return;
    this.draw();
    this.stop();
    this.events.failed(message);
  }
}

// Starts `edition` ("polivista" or "dudidaz") as a new process on `host`: `argument` its command
// line's argument (or none when null), `file` the bytes stored under that name first (or none),
// `keys` the bytes of its standard input, `headless` the headless machine on the virtual clock;
// `wasm` the bytes of its WebAssembly, fetched by the page (or null: the module fetches it);
// with `capture` "gif", the run recorded from before its start.
function startProgram(host, edition, wasm, { argument, file, keys, headless, capture }) {
  const factory = edition === "dudidaz" ? window.start_dudidaz : window.start_polivista;
  let keyIndex = 0;
  // The settings are the module itself: the program's memory and calls appear on it.
  const module = {
    arguments: argument === null ? [] : [argument],
    thisProgram: edition,
    pcHost: host,
    wasmBinary: wasm ?? undefined,
    preRun: [() => {
      module.FS.init(() => (keyIndex < keys.length ? keys[keyIndex++] : null),
                     (byte) => { if (byte !== null) host.wrote(byte); },
                     () => {});
      module.ENV.PC_VIDEO = headless ? "headless" : "window";
      if (file !== null) storeFile(module.FS, argument, file);
    }],
    onRuntimeInitialized: () => {
      host.passPendingKeys();
      if (capture === "gif") host.startRecording();
    },
    onExit: (code) => host.ended(code),
    onAbort: (what) => host.failed(String(what)),
    print: () => {},
    printErr: () => {},
  };
  host.module = module;
  factory(module).catch((error) => host.caught(error));
}

// The file under its own name, in the folders its name asks for.
function storeFile(fs, name, bytes) {
  const slash = name.lastIndexOf("/");
  if (slash > 0) fs.mkdirTree(name.slice(0, slash));
  fs.writeFile(name, bytes);
}
