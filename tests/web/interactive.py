#!/usr/bin/env python3
"""The page as a person uses it, in headless Chromium driven by chromedriver: real key presses
start the demo and switch its mode and ramp (seen in the canvas' pixels), Esc shows the frame
rate on the text screen, the page runs the program again, a file given to the file input is
loaded and shown, and bad files end in the program's own messages with the page still usable
and no error in the page's console.

    interactive.py SITE CORPUS
"""
import os
import pathlib
import sys
import tempfile
import time
import unittest

import webtest

SITE = CORPUS = None
NO_OBJECT = "El archivo no contiene ning\u00fan objeto que se pueda mostrar."
START_KEY = "Presiona una tecla para empezar..."


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = tempfile.TemporaryDirectory()
        cls.server = webtest.serve(SITE, cls.files.name)
        cls.base = cls.server.__enter__()
        cls.driver = webtest.start_driver()

    @classmethod
    def tearDownClass(cls):
        webtest.quit_driver(cls.driver)
        cls.server.__exit__(None, None, None)
        cls.files.cleanup()

    def setUp(self):
        self.driver.get(f"{self.base}/index.html")
        self.driver.get_log("browser")  # what earlier pages left

    def tearDown(self):
        errors = [entry["message"] for entry in self.driver.get_log("browser")
                  if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    # ----- Helpers -----

    def script(self, code):
        return self.driver.execute_script(code)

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

    def state(self):
        return self.script("return document.documentElement.dataset.state || '';")

    def press(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains  # pylint: disable=import-outside-toplevel
        for key in keys:
            ActionChains(self.driver).send_keys(key).perform()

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

    def wait_for_picture(self, what, test):
        self.wait_for(what, lambda: test(*self.canvas_colours()))

    def started_demo(self):
        self.wait_for_text(START_KEY)
        self.wait_for_picture("the text screen", lambda w, h, colours: (w, h) == (720, 400))
        self.press("x")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))

    # ----- The tests -----

    def test_keys_switch_mode_and_ramp_and_esc_reports_the_rate(self):
        self.started_demo()
        self.wait_for_picture("the wireframe in red",
                              lambda w, h, colours: colours == {(0, 0, 0), (255, 0, 0)})
        self.press("s")
        self.wait_for_picture("the red ramp's shades", lambda w, h, colours: len(colours) > 8 and
                              all(g == 0 and b == 0 for r, g, b in colours))
        from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel
        self.press(Keys.ENTER)
        self.wait_for_picture("the green ramp's shades", lambda w, h, colours: len(colours) > 8 and
                              all(r == 0 and b == 0 for r, g, b in colours))
        self.press("m")
        self.wait_for_picture("the wireframe in green",
                              lambda w, h, colours: colours == {(0, 0, 0), (0, 255, 0)})
        self.press(Keys.ESCAPE)
        self.wait_for(("the end"), lambda: self.state() == "ended")
        self.assertIn("Velocidad alcanzada: ", self.console())
        self.assertEqual(self.script("return document.documentElement.dataset.exit;"), "0")
        width, height, colours = self.canvas_colours()
        self.assertEqual((width, height), (720, 400))
        self.assertIn((0xAA, 0xAA, 0xAA), colours)  # the report's letters stay shown
        # Run again: the same program and model from the start.
        self.driver.find_element("id", "run").click()
        self.wait_for_text(START_KEY)
        self.assertIn("El objeto cargado es: toro.asc", self.console())

    def test_ctrl_c_breaks_the_demo(self):
        from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel
        self.started_demo()
        from selenium.webdriver.common.action_chains import ActionChains  # pylint: disable=import-outside-toplevel
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL) \
            .perform()
        self.wait_for("the end", lambda: self.state() == "ended")
        self.assertTrue(self.console().endswith("^C\r\n"))
        self.assertEqual(self.script("return document.documentElement.dataset.exit;"), "255")

    def test_a_file_given_to_the_file_input_is_loaded_and_shown(self):
        self.wait_for_text(START_KEY)
        self.driver.find_element("id", "file").send_keys(str(pathlib.Path(CORPUS) / "red-duck.asc"))
        self.wait_for_text("El objeto cargado es: red-duck.asc")
        self.started_demo()
        self.wait_for_picture("the duck", lambda w, h, colours: (255, 0, 0) in colours)

    def test_bad_files_end_in_the_programs_messages(self):
        folder = pathlib.Path(self.files.name)
        image = folder / "imagen.png"
        image.write_bytes(pathlib.Path(__file__).resolve().parents[2]
                          .joinpath("docs/img/toro-malla.png").read_bytes())
        empty = folder / "vacio.asc"
        empty.write_bytes(b"")
        garbage = folder / "basura.asc"
        garbage.write_bytes(os.urandom(10 * 1000 * 1000))
        large = folder / "grande.asc"
        with large.open("wb") as out:
            line = b"Vertex 1:  X:1.5  Y:2.5  Z:3.5  " * 3 + b"\r\n"
            out.write(line * (100 * 1000 * 1000 // len(line)))
        for path in (image, empty, garbage, large):
            with self.subTest(path.name):
                self.script("delete document.documentElement.dataset.state;")
                self.driver.find_element("id", "file").send_keys(str(path))
                self.wait_for(f"the end of {path.name}", lambda: self.state() == "ended", 120)
                self.assertIn(NO_OBJECT, self.console())
                self.assertEqual(self.script("return document.documentElement.dataset.exit;"), "1")
                width, height, _ = self.canvas_colours()
                self.assertEqual((width, height), (720, 400))
        # The page still works: a bundled model runs.
        self.script("document.getElementById('model').value = 'cubo.asc';"
                    "document.getElementById('model').dispatchEvent(new Event('change'));")
        self.wait_for_text("El objeto cargado es: cubo.asc")
        self.started_demo()


if __name__ == "__main__":
    SITE, CORPUS = (str(pathlib.Path(argument).resolve()) for argument in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
