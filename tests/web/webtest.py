"""What the browser tests share: the site served on an ephemeral port of 127.0.0.1, Debian's
Chromium started headless with a fresh profile, the native headless program run beside it, and
the PNG captures it writes read back as screen bytes and DAC values."""
import contextlib
import functools
import http.server
import os
import pathlib
import re
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib

import marionette

CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync"]


def chromium_path():
    """Chromium from the CHROMIUM setting, or the one on PATH."""
    found = os.environ.get("CHROMIUM") or shutil.which("chromium")
    if not found:
        raise SystemExit("chromium not found: scripts/install-deps installs Debian's chromium")
    return found


def chromium_flags(profile):
    """The flags of every start: headless, nothing fetched from outside, a fresh profile; the
    sandbox only where it cannot start, as root."""
    flags = CHROMIUM_FLAGS + [f"--user-data-dir={profile}"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


# The page's own policy, sent by the server too, with a place to report what breaks it.
CONTENT_SECURITY_POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
                           "style-src 'self'; require-trusted-types-for 'script'; "
                           "trusted-types page")
CSP_REPORTS = "/csp-reports"


class _Handler(http.server.SimpleHTTPRequestHandler):
    """The site at /, under the page's Content-Security-Policy, whose breaches are reported to
    CSP_REPORTS and kept in `reports`; and the test's own files at /files/. The path of every
    GET is added to `requests` as it comes."""

    def __init__(self, *args, site, files, reports, requests, **kwargs):
        self.files = files
        self.reports = reports
        self.requests = requests
        super().__init__(*args, directory=site, **kwargs)

    def do_GET(self):  # pylint: disable=invalid-name
        self.requests.append(self.path.split("?")[0])
        super().do_GET()

    def translate_path(self, path):
        if path.startswith("/files/"):
            name = path[len("/files/"):].split("?")[0]
            return str(pathlib.Path(self.files) / os.path.basename(name))
        return super().translate_path(path)

    def do_POST(self):  # pylint: disable=invalid-name
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        if self.path.startswith(CSP_REPORTS):
            self.reports.append(body)
        self.send_response(204)
        self.end_headers()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        if not self.path.startswith("/files/"):
            self.send_header("Content-Security-Policy",
                             f"{CONTENT_SECURITY_POLICY}; report-uri {CSP_REPORTS}")
        super().end_headers()

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(site, files, reports=None, requests=None):
    """Serves `site` at / and the folder `files` at /files/ on 127.0.0.1; yields the base URL.
    What breaches the page's Content-Security-Policy is added to the list `reports`, the path
    of each GET to the list `requests`."""
    if not (pathlib.Path(site) / "index.html").exists():
        raise SystemExit(f"{site}/index.html is missing: run make web")
    handler = functools.partial(_Handler, site=str(site), files=str(files),
                                reports=reports if reports is not None else [],
                                requests=requests if requests is not None else [])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}"
    finally:
        server.shutdown()
        server.server_close()


ROOT_ATTRIBUTE = re.compile(r'data-([a-z]+)="([^"]*)"')


def dump_dom(url, budget_ms):
    """The root element's data- attributes once Chromium has run the page for `budget_ms` of
    virtual time (--dump-dom)."""
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run([chromium_path(), *chromium_flags(profile),
                                 f"--virtual-time-budget={budget_ms}", "--dump-dom", url],
                                capture_output=True, timeout=300, check=False)
    start = result.stdout.find(b"<html")
    tag = result.stdout[start:result.stdout.find(b">", start)].decode("ascii", "replace")
    return dict(ROOT_ATTRIBUTE.findall(tag))


def run_native(program, folder, argument, keys):
    """The native program run headless in `folder` as a user would, with `keys` on standard
    input and its screen captured: (exit code, console bytes, screen bytes, DAC values), the
    last two empty when it never showed graphics."""
    code, console, capture = run_native_capturing(program, folder, argument, keys,
                                                  "captura-de-prueba.png")
    screen, dac = decode_indexed_png(capture) if capture else (b"", b"")
    return code, console, screen, dac


def run_native_capturing(program, folder, argument, keys, capture_name):
    """The native program run as run_native runs it, with PC_CAPTURE naming `capture_name` in
    `folder`: (exit code, console bytes, the capture's bytes, empty when it wrote none)."""
    capture = pathlib.Path(folder) / capture_name
    capture.unlink(missing_ok=True)
    env = dict(os.environ, PC_VIDEO="headless", PC_CAPTURE=str(capture))
    command = [str(program)] + ([argument] if argument is not None else [])
    result = subprocess.run(command, cwd=folder, input=keys, capture_output=True, env=env,
                            timeout=300, check=False)
    written = capture.read_bytes() if capture.exists() else b""
    capture.unlink(missing_ok=True)
    return result.returncode, result.stdout, written


def decode_indexed_png(data):
    """The pixels and the 6-bit DAC values of an 8-bit indexed PNG as the capture writes it,
    whose palette holds each level as (v << 2) | (v >> 4)."""
    at = 8
    width = height = 0
    palette = b""
    compressed = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    raw = zlib.decompress(compressed)
    pixels = bytearray()
    previous = bytearray(width)
    for row in range(height):
        line = raw[row * (width + 1):(row + 1) * (width + 1)]
        previous = _unfilter(line[0], bytearray(line[1:]), previous)
        pixels += previous
    return bytes(pixels), bytes(level >> 2 for level in palette)


def _unfilter(kind, line, above):
    for i, value in enumerate(line):
        left = line[i - 1] if i > 0 else 0
        up = above[i]
        corner = above[i - 1] if i > 0 else 0
        if kind == 1:
            value += left
        elif kind == 2:
            value += up
        elif kind == 3:
            value += (left + up) // 2
        elif kind == 4:
            guess = left + up - corner
            near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                       (abs(guess - corner), 2, corner))
            value += near[2]
        line[i] = value & 0xFF
    return line


def start_driver():
    """Chromium under chromedriver (Debian's), for the tests that press keys; the caller quits
    it. Its profile goes with it."""
    from selenium import webdriver  # pylint: disable=import-outside-toplevel
    from selenium.webdriver.chrome.service import Service  # pylint: disable=import-outside-toplevel

    profile = tempfile.mkdtemp(prefix="chromium-profile-")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium_path()
    for flag in chromium_flags(profile):
        options.add_argument(flag)
    # Tall enough for the text screen at its own size or larger (a smaller one is shrunk).
    options.add_argument("--window-size=1280,1024")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "chromedriver"),
                              options=options)
    driver.profile_folder = profile
    return driver


def quit_driver(driver):
    driver.quit()
    shutil.rmtree(driver.profile_folder, ignore_errors=True)


# The keys the tests press by name, as selenium names them: Enter is the main keyboard's, which
# WebDriver calls Return (its Enter is the keypad's).
KEY_NAMES = {"Enter": "RETURN", "Escape": "ESCAPE", "Tab": "TAB", "ArrowDown": "ARROW_DOWN",
             "ArrowRight": "ARROW_RIGHT", "Delete": "DELETE", "NumpadEnter": "ENTER",
             "Numpad6": "NUMPAD6", "NumpadDecimal": "DECIMAL"}


class Chromium:
    """Chromium under chromedriver with the few calls the page's tests make, named as
    marionette.Firefox names them."""

    def __init__(self):
        self.driver = start_driver()

    def get(self, url):
        self.driver.get(url)
        self.driver.get_log("browser")  # what earlier pages left

    def execute_script(self, code):
        return self.driver.execute_script(code)

    def click(self, element_id):
        self.driver.find_element("id", element_id).click()

    def give_file(self, element_id, path):
        self.driver.find_element("id", element_id).send_keys(str(path))

    def enter_frame(self, element_id):
        """What follows runs in the frame `element_id`, until leave_frame."""
        self.driver.switch_to.frame(self.driver.find_element("id", element_id))

    def leave_frame(self):
        self.driver.switch_to.default_content()

    def press(self, key, with_control=False, with_shift=False, with_alt=False):
        """A key pressed and let go, with Control, Shift or Alt held when asked; `key` is a
        character or a name of KEY_NAMES."""
        from selenium.webdriver.common.action_chains import ActionChains  # pylint: disable=import-outside-toplevel
        from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel
        key = getattr(Keys, KEY_NAMES.get(key, ""), key)
        held = [modifier for modifier, wanted in ((Keys.CONTROL, with_control),
                                                  (Keys.SHIFT, with_shift),
                                                  (Keys.ALT, with_alt)) if wanted]
        actions = ActionChains(self.driver)
        for modifier in held:
            actions.key_down(modifier)
        actions.send_keys(key)
        for modifier in held:
            actions.key_up(modifier)
        actions.perform()

    def hide_for(self, seconds):
        """A new tab opened over the page for `seconds`, then closed."""
        page = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        time.sleep(seconds)
        self.driver.close()
        self.driver.switch_to.window(page)

    def cdp(self, command, parameters):
        """A command of Chromium's DevTools protocol."""
        return self.driver.execute_cdp_cmd(command, parameters)

    def errors(self):
        """The page's errors since it was opened: the browser's log at its SEVERE level."""
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def quit(self):
        quit_driver(self.driver)


BROWSERS = ("chromium", "firefox")


def browser_named(arguments, at):
    """The browser the command line names at position `at` (Chromium where it names none);
    another name ends the test with the choices."""
    name = arguments[at] if len(arguments) > at else BROWSERS[0]
    if name not in BROWSERS:
        raise SystemExit(f"no such browser: {name} ({' or '.join(BROWSERS)})")
    return name


def open_browser(name):
    """The browser `name` started for the page's tests; the caller quits it."""
    return marionette.Firefox() if name == "firefox" else Chromium()
