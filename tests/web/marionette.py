"""Debian's Firefox ESR, headless, driven through Marionette, the remote protocol built into it
(what geckodriver would translate WebDriver's HTTP into; Debian has no geckodriver). A message
is its length in decimal, a colon and a JSON array: [0, id, command, parameters] for a command,
[1, id, error, result] for its answer."""
import json
import os
import pathlib
import shutil
import socket
import subprocess
import tempfile
import time

# What a test's Firefox must not do: fetch anything from outside, or ask anything first.
PREFERENCES = {
    "marionette.port": 0,  # any free port, written to MarionetteActivePort in the profile
    "app.update.disabledForTesting": True,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False,
    "browser.safebrowsing.downloads.remote.enabled": False,
}

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # WebDriver's key of an element reference
# Enter is the main keyboard's, which WebDriver calls Return (its Enter is the keypad's).
KEYS = {"Enter": "\ue006", "Escape": "\ue00c", "Control": "\ue009", "Shift": "\ue008",
        "Alt": "\ue00a", "Tab": "\ue004", "ArrowDown": "\ue015", "ArrowRight": "\ue014",
        "Delete": "\ue017", "NumpadEnter": "\ue007", "Numpad6": "\ue020",
        "NumpadDecimal": "\ue028"}


def firefox_path():
    """Firefox from the FIREFOX setting, or Debian's firefox-esr on PATH."""
    found = os.environ.get("FIREFOX") or shutil.which("firefox-esr")
    if not found:
        raise SystemExit("firefox-esr not found: scripts/install-deps installs it")
    return found


class Firefox:
    """One headless Firefox with a fresh profile (and a home of its own, so that it writes
    nothing of the user's), and the Marionette session that drives it."""

    def __init__(self, timeout=60):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="firefox-"))
        profile = self.folder / "profile"
        profile.mkdir()
        (profile / "user.js").write_text("".join(
            f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
            for name, value in PREFERENCES.items()))
        env = dict(os.environ, HOME=str(self.folder), MOZ_HEADLESS="1")
        env.pop("DISPLAY", None)
        self.process = subprocess.Popen(
            [firefox_path(), "--headless", "--marionette", "--no-remote", "--profile",
             str(profile)], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.connection = self._connect(profile / "MarionetteActivePort", timeout)
        self.received = b""
        self.last_id = 0
        self._message()  # the greeting: the application and the protocol's version
        self.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {}}})
        # Chromium's size (webtest.start_driver): the text screen at its own size or larger.
        self.command("WebDriver:SetWindowRect", {"width": 1280, "height": 1024})

    def _connect(self, port_file, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"firefox ended with {self.process.returncode} at its start")
            try:
                port = int(port_file.read_text())
                return socket.create_connection(("127.0.0.1", port), timeout=timeout)
            except (OSError, ValueError):
                time.sleep(0.1)
        self.quit()
        raise RuntimeError(f"firefox offered no Marionette port within {timeout} s")

    def _message(self):
        while b":" not in self.received:
            self.received += self._receive()
        length, rest = self.received.split(b":", 1)
        length = int(length)
        while len(rest) < length:
            rest += self._receive()
        self.received = rest[length:]
        return json.loads(rest[:length])

    def _receive(self):
        chunk = self.connection.recv(1 << 20)
        if not chunk:
            raise RuntimeError("firefox closed its Marionette connection")
        return chunk

    def command(self, name, parameters):
        """The result of one command; its error raised."""
        self.last_id += 1
        data = json.dumps([0, self.last_id, name, parameters]).encode()
        self.connection.sendall(str(len(data)).encode() + b":" + data)
        while True:
            kind, answered, error, result = self._message()
            if kind == 1 and answered == self.last_id:
                if error:
                    raise RuntimeError(f"{name}: {error.get('error')}: {error.get('message')}")
                return result

    # ----- What the tests use -----

    def get(self, url):
        """Opens the page and listens for its uncaught errors from then on (Marionette has no
        log of the page's console to read)."""
        self.command("WebDriver:Navigate", {"url": url})
        self.execute_script("""
            window.testErrors = [];
            window.addEventListener('error', (e) => window.testErrors.push(String(e.message)));
            window.addEventListener('unhandledrejection',
                                    (e) => window.testErrors.push(String(e.reason)));""")

    def errors(self):
        return self.execute_script("return window.testErrors || [];")

    def execute_script(self, code):
        """What the function body `code` returns. Marionette runs it in a sandbox whose global
        is backed by the page's window: the page's `var` globals are seen there, its `let` and
        `const` are not. (No eval of the page's: its Content-Security-Policy forbids it.)"""
        return self.command("WebDriver:ExecuteScript", {"script": code, "args": []})["value"]

    def element(self, element_id):
        found = self.command("WebDriver:FindElement", {"using": "css selector",
                                                        "value": f"#{element_id}"})
        return found["value"][ELEMENT]

    def click(self, element_id):
        self.command("WebDriver:ElementClick", {"id": self.element(element_id)})

    def give_file(self, element_id, path):
        self.command("WebDriver:ElementSendKeys", {"id": self.element(element_id),
                                                   "text": str(path)})

    def enter_frame(self, element_id):
        """What follows runs in the frame `element_id`, until leave_frame."""
        # The focus is left where the page's own clicks and scripts put it.
        self.command("WebDriver:SwitchToFrame", {"element": self.element(element_id),
                                                 "focus": False})

    def leave_frame(self):
        self.command("WebDriver:SwitchToParentFrame", {})

    def press(self, key, with_control=False, with_shift=False, with_alt=False):
        """A key pressed and let go, as a person would, with Control, Shift or Alt held when
        asked; `key` is a character or a name of KEYS."""
        key = KEYS.get(key, key)
        held = [KEYS[name] for name, wanted in (("Control", with_control), ("Shift", with_shift),
                                                ("Alt", with_alt)) if wanted]
        steps = ([{"type": "keyDown", "value": k} for k in held] +
                 [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}] +
                 [{"type": "keyUp", "value": k} for k in reversed(held)])
        self.command("WebDriver:PerformActions",
                     {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]})
        self.command("WebDriver:ReleaseActions", {})

    def hide_for(self, seconds):
        """A new tab opened over the page for `seconds`, then closed."""
        page = self.command("WebDriver:GetWindowHandle", {})["value"]
        tab = self.command("WebDriver:NewWindow", {"type": "tab", "focus": True})["handle"]
        self.command("WebDriver:SwitchToWindow", {"handle": tab, "focus": True})
        time.sleep(seconds)
        self.command("WebDriver:CloseWindow", {})
        self.command("WebDriver:SwitchToWindow", {"handle": page, "focus": True})

    def quit(self):
        try:
            if getattr(self, "connection", None):
                self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (OSError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
