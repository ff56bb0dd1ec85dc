#!/usr/bin/env python3
"""The page as a person uses it, in headless Chromium driven by chromedriver or in headless
Firefox driven through Marionette: real key presses start the demo and switch its mode and ramp
(seen in the canvas' pixels), Esc shows the frame rate on the text screen, the page runs the
program again, keys reach it embedded in a frame once it is clicked, a file given to the file
input is loaded and shown, bad files end in the program's own messages with the page still
usable and no error in the page's console, and "Captura" and "Grabar" offer the picture and the
recording as files.

    interactive.py SITE FIXTURES [chromium|firefox]     (Chromium unless named)
"""
import base64
import os
import pathlib
import shutil
import struct

import page_case
import webtest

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

    def test_captura_saves_the_picture_shown_as_png(self):
        self.keep_downloads()
        self.wait_for_text(START_KEY)
        self.browser.click("take-picture")  # the text screen: no picture to take
        self.assertIn("No hay imagen que capturar", self.status())
        self.started_demo()
        self.browser.press("s")
        self.wait_for_picture("the red ramp's shades", lambda w, h, colours: len(colours) > 8)
        self.browser.click("take-picture")
        [(name, png)] = self.downloaded(1)
        self.assertEqual(name, "polivista-captura.png")
        pixels, dac = webtest.decode_indexed_png(png)
        self.assertEqual(len(pixels), 320 * 200)
        colours = {tuple(dac[3 * index:3 * index + 3]) for index in set(pixels)}
        self.assertGreater(len(colours), 8)
        self.assertTrue(all(g == 0 and b == 0 for r, g, b in colours), colours)
        self.assertEqual(self.status(), "Captura guardada: polivista-captura.png.")

    def test_grabar_records_until_detener_or_the_end_of_the_demo(self):
        self.keep_downloads()
        self.started_demo()
        for stop in ("the button", "the demo's end"):
            with self.subTest(stop):
                self.record_said()
                self.browser.click("record")
                self.assertEqual(self.record_label(), "Detener")
                start = self.script("return host.frames;")
                self.wait_for("ten frames", lambda: self.script("return host.frames;") > start + 10)
                if stop == "the button":
                    self.browser.click("record")
                else:
                    self.browser.press("Escape")
                [*_, (name, gif)] = self.downloaded(1 if stop == "the button" else 2)
                self.assertEqual(name, "polivista.gif")
                self.assertEqual(gif[:6], b"GIF89a")
                self.assertEqual(struct.unpack("<HH", gif[6:10]), (320, 200))
                self.assertEqual(gif[-1], 0x3B)  # the trailer: the file is whole
                self.assertEqual(self.record_label(), "Grabar")
                # Said, on its own or after the report that comes with it.
                self.assertTrue(any(sentence.endswith("Grabación guardada: polivista.gif.")
                                    for sentence in self.said()), self.said())

    # ----- Helpers -----

    def status(self):
        return self.script("return document.getElementById('status').textContent;")

    def record_label(self):
        return self.script("return document.getElementById('record').innerText.trim();")

    def keep_downloads(self):
        """From now on, each file the page offers for download is kept instead (downloaded)."""
        self.script("""
            window.offered = [];
            const makeUrl = URL.createObjectURL;
            URL.createObjectURL = (blob) => {
              const file = {name: null, bytes: null};
              window.offered.push(file);
              blob.arrayBuffer().then((buffer) => {
                const bytes = new Uint8Array(buffer);
                let text = '';
                for (const byte of bytes) text += String.fromCharCode(byte);
                file.bytes = btoa(text);
              });
              return makeUrl.call(URL, blob);
            };
            document.addEventListener('click', (event) => {
              if (event.target.download) {
                window.offered.at(-1).name = event.target.download;
                event.preventDefault();
              }
            }, true);""")

    def downloaded(self, count):
        """The `count` files offered so far, once their bytes are read: (name, bytes)."""
        offered = "return window.offered.filter((file) => file.bytes !== null).length;"
        self.wait_for(f"{count} files offered", lambda: self.script(offered) >= count)
        files = self.script("return window.offered;")
        self.assertEqual(len(files), count)
        return [(file["name"], base64.b64decode(file["bytes"])) for file in files]


if __name__ == "__main__":
    page_case.main()
