#!/usr/bin/env python3
"""The page as a person uses it, in headless Chromium driven by chromedriver or in headless
Firefox driven through Marionette: real key presses start the demo and switch its mode and ramp
(seen in the canvas' pixels), Esc shows the frame rate on the text screen, the page runs the
program again, keys reach it embedded in a frame once it is clicked, a file given to the file
input is loaded and shown, and bad files end in the program's own messages with the page still
usable and no error in the page's console.

    interactive.py SITE FIXTURES [chromium|firefox]     (Chromium unless named)
"""
import os
import pathlib
import shutil

import page_case

NO_OBJECT = page_case.NO_OBJECT
START_KEY = page_case.START_KEY


class PageTest(page_case.PageCase):
    # ----- The tests -----

    def test_keys_switch_mode_and_ramp_and_esc_reports_the_rate(self):
        self.started_demo()
        self.wait_for_picture("the wireframe in red",
                              lambda w, h, colours: colours == {(0, 0, 0), (255, 0, 0)})
        self.browser.press("s")
        self.wait_for_picture("the red ramp's shades", lambda w, h, colours: len(colours) > 8 and
                              all(g == 0 and b == 0 for r, g, b in colours))
        self.browser.press("Enter")
        self.wait_for_picture("the green ramp's shades", lambda w, h, colours: len(colours) > 8 and
                              all(r == 0 and b == 0 for r, g, b in colours))
        self.browser.press("m")
        self.wait_for_picture("the wireframe in green",
                              lambda w, h, colours: colours == {(0, 0, 0), (0, 255, 0)})
        self.browser.press("Escape")
        self.wait_for(("the end"), lambda: self.state() == "ended")
        self.assertIn("Velocidad alcanzada: ", self.console())
        self.assertEqual(self.script("return document.documentElement.dataset.exit;"), "0")
        width, height, colours = self.canvas_colours()
        self.assertEqual((width, height), (720, 400))
        self.assertIn((0xAA, 0xAA, 0xAA), colours)  # the report's letters stay shown
        # Run again: the same program and model from the start.
        self.browser.click("run")
        self.wait_for_text(START_KEY)
        self.assertIn("El objeto cargado es: toro.asc", self.console())

    def test_ctrl_c_breaks_the_demo(self):
        self.started_demo()
        self.browser.press("c", with_control=True)
        self.wait_for("the end", lambda: self.state() == "ended")
        self.assertTrue(self.console().endswith("^C\r\n"))
        self.assertEqual(self.script("return document.documentElement.dataset.exit;"), "255")

    def test_keys_reach_the_page_embedded_in_a_frame_once_clicked(self):
        embedding = pathlib.Path(self.files.name) / "marco.html"
        embedding.write_text('<!DOCTYPE html><html lang="es"><head><meta charset="utf-8">'
                             '<link rel="icon" href="data:,"><title>Marco</title></head><body>'
                             '<h1>Otra p\u00e1gina</h1><iframe id="demo" src="/index.html" '
                             'width="900" height="700"></iframe></body></html>', encoding="utf-8")
        self.browser.get(f"{self.base}/files/marco.html")
        self.browser.click("demo")
        self.browser.enter_frame("demo")
        try:
            self.started_demo()
            self.browser.press("s")
            self.wait_for_picture("the red ramp's shades", lambda w, h, colours: len(colours) > 8)
        finally:
            self.browser.leave_frame()

    def test_a_file_given_to_the_file_input_is_loaded_and_shown(self):
        self.wait_for_text(START_KEY)
        # Given from the test's own folder: chromedriver cannot find a file whose path has a
        # letter beyond ASCII (a checkout's may) under LC_ALL=C.
        fixture = pathlib.Path(self.files.name) / "luces-y-camara.asc"
        shutil.copyfile(pathlib.Path(page_case.CONFIG["fixtures"]) / fixture.name, fixture)
        self.browser.give_file("file", fixture)
        self.wait_for_text("El objeto cargado es: luces-y-camara.asc")
        self.started_demo()
        self.wait_for_picture("the box and the tetrahedron",
                              lambda w, h, colours: (255, 0, 0) in colours)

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
                self.browser.give_file("file", path)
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
    page_case.main()
