"""What the tests of the page as a person uses it share: the site served, one browser for a
class of tests, the page opened for each test, and what a test reads of it (the console's text,
the root element's state, the canvas' colours and pixels). The command line names the site, the
folder of the tests' .asc fixtures and the browser:

    TEST.py SITE FIXTURES [chromium|firefox [PROGRAMS]]
            (Chromium unless named; PROGRAMS the folder of the native programs, where a test
             compares with them)
"""
import base64
import pathlib
import sys
import tempfile
import time
import unittest

import webtest

CONFIG = {"site": None, "fixtures": None, "browser": "chromium", "programs": None}
NO_OBJECT = "El archivo no contiene ning\u00fan objeto que se pueda mostrar."
START_KEY = "Presiona una tecla para empezar..."


class PageCase(unittest.TestCase):
    """A browser on the site served for the class, the page opened afresh for each test, and at
    its end no error in the page's console and no breach of its Content-Security-Policy."""

    @classmethod
    def setUpClass(cls):
        # Class cleanups run even when a later step fails, so a browser that cannot start
        # leaves no server behind to hang the exit.
        cls.files = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.files.cleanup)
        cls.csp_reports = []
        cls.requests = []
        server = webtest.serve(CONFIG["site"], cls.files.name, cls.csp_reports, cls.requests)
        cls.base = server.__enter__()
        cls.addClassCleanup(server.__exit__, None, None, None)
        cls.browser = webtest.open_browser(CONFIG["browser"])
        cls.addClassCleanup(cls.browser.quit)

    def setUp(self):
        self.browser.get(f"{self.base}/index.html")

    def tearDown(self):
        # The choices the page keeps are forgotten: each test opens it as on a first visit.
        self.script("try { localStorage.clear(); } catch (error) { /* no storage here */ }")
        self.assertEqual(self.browser.errors(), [])
        self.assertEqual(self.csp_reports, [])

    # ----- Helpers -----

    def script(self, code):
        return self.browser.execute_script(code)

    def wait_for(self, what, condition, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        self.fail(f"waited {seconds} s for {what}; the console says {self.console()!r}")

    def console(self):
        """What the program has written so far, code page 437 decoded."""
        output = self.script("return host === null ? [] : host.output;")
        return bytes(output).decode("cp437")

    def wait_for_text(self, text, seconds=30):
        self.wait_for(repr(text), lambda: text in self.console(), seconds)

    def run_label(self):
        """The run button's label as shown (the others it keeps room for are unseen)."""
        return self.script("return document.getElementById('run').innerText.trim();")

    def said(self):
        """What the live region has said since record_said, each announcement as it last
        stood: one that grew by what was said with it before the page was drawn counts once."""
        said = []
        for text in self.script("return window.saidSoFar;"):
            if said and text.startswith(said[-1] + " "):
                said[-1] = text
            else:
                said.append(text)
        return said

    def record_said(self):
        """From now on, each sentence the live region says is kept, in order (said); what was
        kept before is forgotten."""
        self.script("""
            if (window.saidWatch) window.saidWatch.disconnect();
            window.saidSoFar = [];
            const region = document.getElementById('said');
            window.saidWatch = new MutationObserver(() => window.saidSoFar.push(region.textContent));
            window.saidWatch.observe(region, {childList: true, characterData: true, subtree: true});""")

    def state(self):
        return self.script("return document.documentElement.dataset.state || '';")

    def canvas_colours(self):
        """The canvas' size and the set of its colours, as (red, green, blue)."""
        width, height, colours = self.script("""
            const canvas = document.getElementById('screen');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width,
                                                              canvas.height).data;
            const seen = new Set();
            for (let i = 0; i < data.length; i += 4) {
              seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
            }
            return [canvas.width, canvas.height, Array.from(seen)];""")
        return width, height, {((c >> 16) & 255, (c >> 8) & 255, c & 255) for c in colours}

    def canvas_rgb(self):
        """The canvas' size and its pixels' red, green and blue bytes, row by row."""
        width, height, encoded = self.script("""
            const canvas = document.getElementById('screen');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width,
                                                              canvas.height).data;
            let text = '';
            for (let i = 0; i < data.length; i += 4) {
              text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
            }
            return [canvas.width, canvas.height, btoa(text)];""")
        return width, height, base64.b64decode(encoded)

    def wait_for_picture(self, what, test):
        self.wait_for(what, lambda: test(*self.canvas_colours()))

    def started_demo(self):
        self.wait_for_text(START_KEY)
        # The text screen: 720x400, or shrunk to the canvas where that is smaller.
        self.wait_for_picture("the text screen", lambda w, h, colours: (w, h) != (320, 200))
        self.browser.press("x")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))



def main():
    """Runs the calling module's tests with the command line's site, fixtures and browser."""
    CONFIG["site"], CONFIG["fixtures"] = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:3])
    CONFIG["browser"] = webtest.browser_named(sys.argv, 3)
    if len(sys.argv) > 4:
        CONFIG["programs"] = str(pathlib.Path(sys.argv[4]).resolve())
    unittest.main(module="__main__", argv=sys.argv[:1], verbosity=2)
