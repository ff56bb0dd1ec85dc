#!/usr/bin/env python3
"""The page on every device, in headless Chromium (chromedriver) or headless Firefox
(Marionette): on a phone-sized touch screen in Chromium's device emulation the PC's keys start,
shade, change the ramp, draw the mesh, turn the light and end the demo, pressing exactly what the
keyboard presses; with the keyboard alone every control is reached, shows its focus and works,
and the browser keeps its shortcuts; when a program ends, the canvas is the text screen the
native program ends with (a refused file, a run-time error, a normal end); a page hidden while
the demo runs changes nothing the program sees (the rate it reports); the page breaks nothing
of its Content-Security-Policy; after one visit it reloads and runs with the server gone; and
opened as a file it runs, or says how to serve it; on a slow connection it says it loads, and
a key pressed meanwhile reaches the program, its loading counted in bytes, and on a first
visit the first program is fetched before anything else and the offline copy after its picture;
the picture is whole and 4:3 on a phone either way up, a small laptop and at 400 % zoom, when
the status wraps and as the run button's label changes; the canvas is described by the screen
it shows, and what each key chose and the report are said once each, in order, as the program
read the key whatever its name (arrows, Delete, the keypad, Ctrl+Alt+M, a held key, keys typed
ahead or never read); every control is named in Spanish; a dropped file is run by either
edition, and "otro archivo…" opens the picker; only the page's own scripts pass its Trusted Types policy; after the report a tap or a
key on the screen runs the program again.

    devices.py SITE FIXTURES [chromium|firefox [PROGRAMS]]
"""
import json
import os
import pathlib
import re
import subprocess
import tempfile
import time
import unittest

import page_case
import scripted_runs
import webtest

START_KEY = page_case.START_KEY
NO_OBJECT = page_case.NO_OBJECT
MODELS = pathlib.Path(__file__).resolve().parents[2] / "models"

# The presses that reach the PC, as the page hands them over (pc_host.js's passKey).
RECORD_PRESSES = """
    window.pressesSeen = [];
    const pass = host.passKey.bind(host);
    host.passKey = (press) => {
      window.pressesSeen.push([press.key, press.code, press.modifiers]);
      return pass(press);
    };"""


class DevicePage(page_case.PageCase):
    def choose_model(self, name):
        self.script(f"document.getElementById('model').value = '{name}';"
                    "document.getElementById('model').dispatchEvent(new Event('change'));")
        self.wait_for_text(f"El objeto cargado es: {name}")

    def ended_with(self, code):
        self.wait_for("the end", lambda: self.state() == "ended", 60)
        self.assertEqual(self.script("return document.documentElement.dataset.exit;"), str(code))

    def rate(self):
        found = re.search(r"Velocidad alcanzada: ([0-9.]+)", self.console())
        self.assertIsNotNone(found, self.console())
        return float(found.group(1))


class TouchTest(DevicePage):
    """A phone, 390x844 CSS pixels at 3 device pixels each, with touch."""

    def setUp(self):
        if page_case.CONFIG["browser"] != "chromium":
            self.skipTest("device emulation is Chromium's (DevTools protocol)")
        self.phone(390, 844, "portraitPrimary")
        super().setUp()

    def tearDown(self):
        super().tearDown()
        self.browser.cdp("Emulation.clearDeviceMetricsOverride", {})
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def phone(self, width, height, orientation):
        self.browser.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True,
            "screenOrientation": {"type": orientation,
                                  "angle": 0 if orientation.startswith("portrait") else 90}})
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True,
                                                                "maxTouchPoints": 5})

    def layout(self):
        """Each key's box, each control's, the canvas' box and what of the page is shown, in
        CSS pixels."""
        return self.script("""
            const box = (e) => { const r = e.getBoundingClientRect();
                                 return [r.left, r.top, r.width, r.height]; };
            const shown = (e) => getComputedStyle(e).display !== 'none';
            return {keys: Array.from(document.querySelectorAll('#keys button'),
                                     (b) => [b.textContent, ...box(b)]),
                    controls: Array.from(document.querySelectorAll('header select, header button'),
                                         (c) => [c.id, ...box(c)]),
                    canvas: box(document.getElementById('screen')),
                    viewport: [innerWidth, innerHeight],
                    scrolls: [document.scrollingElement.scrollWidth,
                              document.scrollingElement.scrollHeight],
                    title: shown(document.querySelector('h1')),
                    footer: shown(document.querySelector('footer'))};""")

    def tap(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.browser.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap_key(self, label):
        for name, left, top, width, height in self.layout()["keys"]:
            if name == label:
                self.tap(left + width / 2, top + height / 2)
                return
        self.fail(f"no key {label!r}")

    def check_layout(self, layout):
        width, height = layout["viewport"]
        self.assertLessEqual(layout["scrolls"], [width, height], "the page scrolls")
        for name, _, _, control_width, control_height in layout["controls"]:
            self.assertGreaterEqual(min(control_width, control_height), 44, name)
        for name, left, top, key_width, key_height in layout["keys"]:
            self.assertGreaterEqual(min(key_width, key_height), 44, name)
            self.assertTrue(0 <= left and left + key_width <= width and
                            0 <= top and top + key_height <= height, f"{name} is off the screen")
        self.assertEqual([key[0] for key in layout["keys"]],
                         ["Tecla", "Intro", "Espacio", "M", "S", "Esc", "Ctrl+C"])

    def test_the_keys_on_a_phone_drive_the_demo_as_the_keyboard_does(self):
        portrait = self.layout()
        self.check_layout(portrait)
        self.assertTrue(portrait["title"] and portrait["footer"])
        self.wait_for_text(START_KEY)
        self.script(RECORD_PRESSES)
        left, top, width, height = portrait["canvas"]
        self.tap(left + width / 2, top + height / 2)  # at the start key's wait: a key
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
        self.record_said()
        self.tap_key("S")
        self.wait_for_picture("the red ramp's shades", lambda w, h, colours: len(colours) > 8 and
                              all(g == 0 and b == 0 for r, g, b in colours))
        self.tap_key("Intro")
        self.wait_for_picture("the green ramp's shades", lambda w, h, colours: len(colours) > 8 and
                              all(r == 0 and b == 0 for r, g, b in colours))
        self.tap_key("Espacio")
        self.tap_key("M")
        self.wait_for_picture("the wireframe in green",
                              lambda w, h, colours: colours == {(0, 0, 0), (0, 255, 0)})
        self.tap(left + width / 2, top + height / 2)  # no key wait in the demo: nothing
        # Said as the keyboard's keys are.
        self.assertEqual(" ".join(self.said()), "Sombreado. Color verde. La luz se mueve. Malla.")
        self.tap_key("Esc")
        self.ended_with(0)
        self.assertIn("Velocidad alcanzada: ", self.console())
        touched = self.script("return window.pressesSeen;")

        # The same keys on the keyboard.
        self.browser.click("run")
        self.wait_for_text(START_KEY)
        self.script(RECORD_PRESSES)
        for key in ("x", "s", "Enter", " ", "m", "Escape"):
            self.browser.press(key)
        self.ended_with(0)
        self.assertEqual(touched, self.script("return window.pressesSeen;"))

    def test_ctrl_c_on_the_phone_breaks_the_demo(self):
        self.wait_for_text(START_KEY)
        self.tap_key("Tecla")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
        self.tap_key("Ctrl+C")
        self.ended_with(255)
        self.assertTrue(self.console().endswith("^C\r\n"))

    def test_after_the_report_a_tap_on_the_picture_or_a_key_runs_it_again(self):
        self.wait_for_text(START_KEY)
        left, top, width, height = self.layout()["canvas"]
        picture = ("a tap on the picture", lambda: self.tap(left + width / 2, top + height / 2))
        for what, touch in (picture, ("the key Tecla", lambda: self.tap_key("Tecla")),
                            ("the key Intro", lambda: self.tap_key("Intro"))):
            with self.subTest(what):
                self.tap_key("Tecla")
                self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
                self.tap_key("Esc")
                self.ended_with(0)
                self.script("window.firstHost = host;")
                touch()
                self.wait_for("a new run", lambda: self.script(
                    "return host !== window.firstHost;"))
                self.wait_for_text(START_KEY)
                self.assertEqual(self.state(), "running")

    def test_sideways_the_title_and_footer_give_way_to_the_picture(self):
        self.phone(844, 390, "landscapePrimary")
        self.browser.get(f"{self.base}/index.html")
        landscape = self.layout()
        self.check_layout(landscape)
        self.assertFalse(landscape["title"] or landscape["footer"])
        self.assertGreaterEqual(landscape["canvas"][3], 390 * 0.6)


class FitTest(DevicePage):
    """The picture whole, 4:3 and with room for its focus ring, and every control reachable,
    on the screens a person uses, as the page's room changes."""

    # what, CSS pixels across and down, device pixels to a CSS pixel, touch
    SCREENS = [("a phone on its side", 844, 390, 3, True),
               ("a phone upright", 390, 844, 3, True),
               ("a small laptop", 640, 400, 1, False),
               ("1280x800 at 400 %", 320, 200, 4, False)]
    # Firefox's own window (no emulation): what its size allows, 500 CSS pixels across at least.
    FIREFOX_SCREENS = [("a small laptop", 640, 400, 1, False),
                       ("Firefox's narrowest window", 500, 300, 1, False)]
    LONG_STATUS = "Un mensaje largo que ocupa varias líneas del estado " * 6

    def firefox(self):
        return page_case.CONFIG["browser"] == "firefox"

    def tearDown(self):
        super().tearDown()
        if self.firefox():
            self.browser.command("WebDriver:SetWindowRect", {"width": 1280, "height": 1024})
            return
        self.browser.cdp("Emulation.clearDeviceMetricsOverride", {})
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def screen(self, width, height, ratio, touch):
        if self.firefox():
            # The window's size less its viewport's: what the browser's own parts take.
            taken = self.script("return [outerWidth - innerWidth, outerHeight - innerHeight];")
            self.browser.command("WebDriver:SetWindowRect", {"width": width + taken[0],
                                                             "height": height + taken[1]})
            return
        self.browser.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch,
            "screenOrientation": {"type": "landscapePrimary" if width > height else
                                  "portraitPrimary", "angle": 90 if width > height else 0}})
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": touch,
                                                                "maxTouchPoints": 5})

    def boxes(self):
        """The canvas', the picture area's and each control's box in the page (not the
        viewport: what scrolls can be reached), the page's scrolled size and the viewport's."""
        return self.script("""
            const box = (e) => { const r = e.getBoundingClientRect();
                                 return [r.left + scrollX, r.top + scrollY, r.width, r.height]; };
            return {canvas: box(document.getElementById('screen')),
                    area: box(document.getElementById('picture')),
                    controls: Array.from(document.querySelectorAll(
                        'header select, header button, #keys:not([hidden]) button'),
                        (c) => [c.id || c.textContent, ...box(c)]),
                    page: [document.scrollingElement.scrollWidth,
                           document.scrollingElement.scrollHeight],
                    viewport: [innerWidth, innerHeight]};""")

    def check_fit(self, what):
        # A frame for the page's own refit after a change of room.
        self.script("return new Promise((done) => requestAnimationFrame(() => "
                    "requestAnimationFrame(done)));")
        boxes = self.boxes()
        left, top, width, height = boxes["canvas"]
        area_left, area_top, area_width, area_height = boxes["area"]
        page_width, page_height = boxes["page"]
        room = 5  # the focus ring's width and offset
        self.assertGreater(width, 100, what)
        self.assertAlmostEqual(width / height, 4 / 3, delta=0.01, msg=what)
        self.assertTrue(left >= area_left + room and top >= area_top + room and
                        left + width <= area_left + area_width - room and
                        top + height <= area_top + area_height - room,
                        f"{what}: the canvas {boxes['canvas']} is not whole in {boxes['area']}")
        self.assertLessEqual(page_width, boxes["viewport"][0], f"{what}: the page scrolls across")
        for name, control_left, control_top, control_width, control_height in boxes["controls"]:
            self.assertTrue(control_width > 0 and control_left >= 0 and
                            control_left + control_width <= page_width and
                            control_top + control_height <= page_height,
                            f"{what}: {name} cannot be reached")

    def test_the_picture_is_whole_on_every_screen_and_when_the_status_wraps(self):
        for what, width, height, ratio, touch in (self.FIREFOX_SCREENS if self.firefox() else
                                                  self.SCREENS):
            with self.subTest(what):
                self.screen(width, height, ratio, touch)
                self.browser.get(f"{self.base}/index.html")
                self.wait_for_text(START_KEY)
                self.check_fit(what)
                self.script(f"document.getElementById('status').textContent = "
                            f"{self.LONG_STATUS!r};")
                self.check_fit(f"{what}, the status wrapped")

    def test_text_shrunk_below_its_own_size_keeps_every_lit_pixel(self):
        if page_case.CONFIG["programs"] is None:
            self.skipTest("no native programs named")
        # what, CSS pixels across and down, device pixels to a CSS pixel (Firefox's own: 1)
        cases = [("a small laptop", 640, 400, 1), ("a small window, sharp screen", 400, 400, 1.5)]
        for what, width, height, ratio in cases[:1] if self.firefox() else cases:
            with self.subTest(what):
                self.screen(width, height, ratio, False)
                self.browser.get(f"{self.base}/index.html")
                self.wait_for_text(START_KEY)
                shown = self.script("""
                    const box = document.getElementById('screen').getBoundingClientRect();
                    return [box.width * devicePixelRatio, box.height * devicePixelRatio];""")
                self.assertLess(shown[0], 720, "the text is not shrunk here")
                self.wait_for("the shrunk text screen", lambda: all(
                    abs(a - b) <= 1 for a, b in zip(self.canvas_rgb()[:2], shown)))
                picture = pathlib.Path(page_case.CONFIG["programs"]) / "tests" / "web" / \
                    "text_screen_picture"
                source = subprocess.run([str(picture)], input=self.console().encode("cp437"),
                                        capture_output=True, check=True, timeout=60).stdout
                canvas_width, canvas_height, pixels = self.canvas_rgb()
                lost = [(x, y) for y in range(400) for x in range(720)
                        if any(source[(y * 720 + x) * 3:(y * 720 + x) * 3 + 3]) and not any(
                            pixels[(int((y + 0.5) * canvas_height / 400) * canvas_width +
                                    int((x + 0.5) * canvas_width / 720)) * 3:][:3])]
                self.assertEqual(lost[:5], [], f"{len(lost)} lit pixels of the text lost")

    def test_the_picture_stays_put_as_the_run_buttons_label_changes(self):
        if self.firefox():
            self.skipTest("a phone's screen is emulated by Chromium (DevTools protocol)")
        self.screen(390, 844, 3, True)
        self.browser.get(f"{self.base}/index.html")
        self.wait_for_text(START_KEY)
        labels = [self.run_label()]
        canvases = [self.boxes()["canvas"]]
        self.browser.press("x")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
        labels.append(self.run_label())
        canvases.append(self.boxes()["canvas"])
        self.browser.press("Escape")
        self.ended_with(0)
        labels.append(self.run_label())
        canvases.append(self.boxes()["canvas"])
        self.check_fit("at the report")
        self.assertEqual(labels, ["Empezar", "Empezar de nuevo", "Ejecutar de nuevo"])
        self.assertEqual(canvases, [canvases[0]] * 3)


class KeyboardTest(DevicePage):
    CONTROLS = ["edition", "model", "open-file", "run", "take-picture", "record", "fullscreen",
                "touch-keys", "screen"]

    def focused(self):
        return self.script("return document.activeElement.id;")

    def focus_shown(self):
        """The width of the outline around the focused control, and how far outside its box
        it is drawn."""
        return self.script("""
            const style = getComputedStyle(document.activeElement);
            return style.outlineStyle === 'none' ? [0, 0] :
                [parseFloat(style.outlineWidth), parseFloat(style.outlineOffset)];""")

    def test_tab_reaches_every_control_with_its_focus_shown_outside_it(self):
        self.wait_for_text(START_KEY)
        # Nothing has the focus at first, and the program has the keys.
        self.assertEqual(self.focused(), "")
        self.browser.press("Tab")
        self.assertEqual(self.focused(), self.CONTROLS[0])
        for control in self.CONTROLS:
            with self.subTest(control):
                self.assertEqual(self.focused(), control)
                width, offset = self.focus_shown()
                self.assertGreaterEqual(width, 2)
                self.assertGreaterEqual(offset, 0)
                self.browser.press("Tab")
        self.assertNotEqual(self.focused(), "screen")

    def test_the_canvas_ring_is_drawn_in_the_room_left_around_it(self):
        self.wait_for_text(START_KEY)
        self.script("document.getElementById('screen').focus();")
        width, offset = self.focus_shown()
        room = self.script("""
            const canvas = document.getElementById('screen').getBoundingClientRect();
            const area = document.getElementById('picture').getBoundingClientRect();
            return Math.min(canvas.left - area.left, canvas.top - area.top,
                            area.right - canvas.right, area.bottom - canvas.bottom);""")
        self.assertGreaterEqual(room, width + offset)

    def test_before_anything_is_focused_the_keys_reach_the_program(self):
        self.wait_for_text(START_KEY)
        self.assertEqual(self.focused(), "")
        self.browser.press("x")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
        self.browser.press("Escape")
        self.ended_with(0)

    def test_the_controls_work_with_enter_and_space(self):
        self.wait_for_text(START_KEY)
        self.assertEqual(self.run_label(), "Empezar")
        self.script("document.getElementById('touch-keys').focus();")
        for key, pressed in ((" ", "true"), ("Enter", "false")):
            self.browser.press(key)
            self.assertEqual(self.script(
                "return document.getElementById('touch-keys').getAttribute('aria-pressed');"),
                pressed, key)
        # "Empezar" at the start key's wait starts the demo; then it runs the program again.
        self.script("document.getElementById('run').focus();")
        self.browser.press("Enter")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
        self.assertEqual(self.run_label(), "Empezar de nuevo")
        self.script("window.firstHost = host; document.getElementById('run').focus();")
        self.browser.press(" ")
        self.wait_for("a new run", lambda: self.script("return host !== window.firstHost;"))
        self.wait_for_text(START_KEY)

    def test_the_model_list_runs_its_choice_only_once_made(self):
        self.wait_for_text("El objeto cargado es: toro.asc")
        self.script("window.firstHost = host; document.getElementById('model').focus();")
        self.browser.press("ArrowDown")
        self.assertEqual(self.script("return document.getElementById('model').value;"),
                         "nudo.asc")
        time.sleep(0.5)
        self.assertTrue(self.script("return host === window.firstHost;"))
        self.assertEqual(self.focused(), "model")
        self.browser.press("Enter")
        self.wait_for_text("El objeto cargado es: nudo.asc")

    def test_only_the_pcs_keys_are_taken_from_the_browser(self):
        self.started_demo()
        # Whether the page keeps each press from the browser: synthetic presses, so that the
        # browser's own shortcuts are not carried out.
        kept = self.script("""
            const canvas = document.getElementById('screen');
            const presses = [
              ['F5', 'F5', {}], ['r', 'KeyR', {ctrlKey: true}], ['l', 'KeyL', {ctrlKey: true}],
              ['f', 'KeyF', {ctrlKey: true}], ['F11', 'F11', {}], ['F12', 'F12', {}],
              ['d', 'KeyD', {ctrlKey: true}], ['p', 'KeyP', {ctrlKey: true}],
              ['t', 'KeyT', {ctrlKey: true}], ['w', 'KeyW', {ctrlKey: true}],
              ['I', 'KeyI', {ctrlKey: true, shiftKey: true}], ['ArrowLeft', 'ArrowLeft',
              {altKey: true}], ['Tab', 'Tab', {}], ['Tab', 'Tab', {shiftKey: true}],
              ['m', 'KeyM', {}], ['Enter', 'Enter', {}], [' ', 'Space', {}],
              ['ArrowRight', 'ArrowRight', {}], ['S', 'KeyS', {shiftKey: true}]];
            return presses.map(([key, code, more]) => {
              const event = new KeyboardEvent('keydown', {key, code, bubbles: true,
                                                          cancelable: true, ...more});
              canvas.dispatchEvent(event);
              return [key, Object.keys(more).join('+'), event.defaultPrevented];
            });""")
        browser_keys = [press for press in kept if not press[2]]
        self.assertEqual([press[:2] for press in browser_keys], [press[:2] for press in kept[:14]])


class EndScreenTest(DevicePage):
    """The canvas at the end of a run: the page's console must be the native program's, but for
    what depends on the run (a run-time error's location, the rate reached), and the canvas the
    text screen that console leaves, drawn by the PC's own text picture (text_screen_picture),
    with the cursor in either phase of its blink."""

    RUN_DEPENDENT = re.compile(rb"(Runtime error \d+ at )[0-9A-F]+|(Velocidad alcanzada: )[0-9.]+")

    def masked(self, console):
        return self.RUN_DEPENDENT.sub(lambda m: (m.group(1) or m.group(2)) + b"#", console)

    def screens(self, console, after):
        """The text screen `console` leaves, in both phases of the cursor: the text written
        since the screen was last cleared, by the return to text mode after the demo (the
        text after `after`)."""
        shown = console[console.rindex(after) + len(after):] if after else console
        picture = pathlib.Path(page_case.CONFIG["programs"]) / "tests" / "web" / "text_screen_picture"
        return [subprocess.run([str(picture)] + phase, input=shown, capture_output=True,
                               check=True, timeout=60).stdout for phase in ([], ["cursor"])]

    def check_end(self, name, content, keys, page_keys, after):
        folder = pathlib.Path(self.files.name)
        (folder / name).write_bytes(content)
        with tempfile.TemporaryDirectory() as native_folder:
            (pathlib.Path(native_folder) / name).write_bytes(content)
            code, native_console, _, _ = webtest.run_native(
                pathlib.Path(page_case.CONFIG["programs"]) / "polivista", native_folder, name,
                keys)
        self.script("delete document.documentElement.dataset.state;")
        self.browser.give_file("file", folder / name)
        if page_keys:
            self.wait_for_text(f"El objeto cargado es: {name}")
            self.wait_for_text(START_KEY)
            for key in page_keys:
                if key == "Escape":
                    time.sleep(1)  # time enough for the rate to be measured
                self.browser.press(key)
        self.ended_with(code)
        console = bytes(self.script("return host.output;"))
        self.assertEqual(self.masked(console), self.masked(native_console))
        width, height, pixels = self.canvas_rgb()
        self.assertEqual((width, height), (720, 400))
        self.assertTrue(pixels in self.screens(console, after),
                        f"{name}: the canvas is not the program's last screen")

    def test_the_canvas_ends_on_the_programs_last_text_screen(self):
        if page_case.CONFIG["programs"] is None:
            self.skipTest("no native programs named")
        # what, file name, its bytes, the native run's keys, the page's, where the screen begins
        cases = [
            ("a refused file", "basura.asc", bytes(range(256)) * 40, b"", [], b""),
            ("a run-time error", "enorme.asc", scripted_runs.SQUARE_1E300, b"", [], b""),
            ("a normal end", "cubo.asc", (MODELS / "cubo.asc").read_bytes(),
             b"xs" + b"x" * 70 + b"\x1b", ["x", "s", "Escape"], START_KEY.encode() + b"\r\n"),
        ]
        self.started_demo()  # the screen before: the demo's
        for what, name, content, keys, page_keys, after in cases:
            with self.subTest(what):
                self.check_end(name, content, keys, page_keys, after)


class HiddenPageTest(DevicePage):
    """Hidden for real by a tab opened over it where the browser then hides it, and else told it
    is hidden as the browser would tell it (the visibility state and its event)."""

    def hide_for(self, seconds):
        self.script("""
            window.hiddenSeen = 0;
            document.addEventListener('visibilitychange', () => {
              if (document.hidden) window.hiddenSeen += 1; });""")
        self.browser.hide_for(seconds)
        if self.script("return window.hiddenSeen;") > 0:
            return "a tab opened over it"
        self.script("""
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
            Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                                 get: () => 'hidden'});
            document.dispatchEvent(new Event('visibilitychange'));""")
        time.sleep(seconds)
        self.script("""
            delete document.hidden;
            delete document.visibilityState;
            document.dispatchEvent(new Event('visibilitychange'));""")
        return "its visibility state"

    def test_a_page_hidden_mid_run_reports_the_machines_rate(self):
        self.choose_model("cubo.asc")
        self.started_demo()
        self.browser.press("s")
        # Ten seconds shown in all: the rate is counted in BIOS ticks, 18.2 a second, so that a
        # shorter run could not tell 70 from 71.
        time.sleep(5)
        how = self.hide_for(3)
        print(f"hidden by {how}")
        time.sleep(5)
        self.browser.press("Escape")
        self.ended_with(0)
        self.assertAlmostEqual(self.rate(), 70.086, delta=1)


class PolicyTest(DevicePage):
    def test_a_run_breaks_nothing_of_the_pages_policy_and_a_breach_would_be_seen(self):
        self.started_demo()
        self.browser.press("s")
        self.browser.click("touch-keys")
        self.browser.click("screen")
        self.browser.press("Escape")
        self.ended_with(0)
        time.sleep(1)
        self.assertEqual(self.csp_reports, [])
        # A breach is reported: an image from a data: URL.
        self.script("const image = new Image(); image.src = 'data:,';"
                    "document.body.appendChild(image);")
        self.wait_for("the breach's report", lambda: len(self.csp_reports) > 0, 10)
        self.csp_reports.clear()
        self.browser.errors()  # what the breach wrote in the console, read

    def test_only_the_pages_own_scripts_pass_its_trusted_types_policy(self):
        if not self.script("return 'trustedTypes' in window;"):
            self.skipTest("this browser has no Trusted Types")
        self.started_demo()
        self.script("window.firstHost = host;"
                    "document.getElementById('edition').value = 'dudidaz';"
                    "document.getElementById('edition').dispatchEvent(new Event('change'));")
        self.wait_for("the other edition, its script added", lambda: self.script(
            "return host !== window.firstHost && document.title.startsWith('dudidaz');"))
        self.wait_for_text(START_KEY)
        time.sleep(1)
        self.assertEqual(self.csp_reports, [])
        # A script of any other name is refused, and a plain string reported.
        refused = self.script("""
            const script = document.createElement('script');
            const refused = [];
            for (const url of ['otro.js', 'https://example.org/polivista.js']) {
              try { script.src = url; } catch (error) { refused.push(error.name); }
            }
            return refused;""")
        self.assertEqual(refused, ["TypeError", "TypeError"])
        self.wait_for("the breaches' reports", lambda: len(self.csp_reports) >= 2, 10)
        self.csp_reports.clear()
        self.browser.errors()


class OfflineTest(DevicePage):
    def test_after_one_visit_the_page_is_installable_and_runs_with_the_server_gone(self):
        with tempfile.TemporaryDirectory() as files, webtest.serve(page_case.CONFIG["site"],
                                                                   files) as base:
            self.browser.get(f"{base}/index.html")
            self.wait_for_text(START_KEY)
            if page_case.CONFIG["browser"] == "chromium":  # what makes it installable
                self.assertEqual(self.browser.cdp("Page.getAppManifest", {})["errors"], [])
                self.wait_for("the page installable", lambda: self.browser.cdp(
                    "Page.getInstallabilityErrors", {})["installabilityErrors"] == [])
            # Every file of the site kept (its list is in sw.js).
            site_files = len(re.findall(r'^  "', (pathlib.Path(page_case.CONFIG["site"]) /
                                                  "sw.js").read_text(), re.M))
            self.wait_for("the site kept", lambda: self.script("""
                caches.open('polivista-y-dudidaz').then((store) => store.keys())
                  .then((kept) => { window.keptFiles = kept.length; });
                return (window.keptFiles || 0) >= arguments_count;""".replace(
                    "arguments_count", str(site_files))), 60)
        self.browser.get(f"{base}/index.html")
        self.wait_for_text(START_KEY)
        self.script("window.firstHost = host;"
                    "document.getElementById('edition').value = 'dudidaz';"
                    "document.getElementById('edition').dispatchEvent(new Event('change'));")
        self.wait_for("the other edition", lambda: self.script(
            "return host !== window.firstHost && document.title.startsWith('dudidaz');"))
        self.started_demo()


def screen_lines(console):
    """The text screen a console leaves while it fits on one, as the page describes it: lines
    without their trailing blanks, no blank lines at the end."""
    return "\n".join(line.rstrip() for line in console.split("\r\n")).rstrip("\n")


# The demo's ramps by the colours of their shades: red, green, blue and yellow.
RAMP_COLOURS = {(1, 0, 0): "rojo", (0, 1, 0): "verde", (0, 0, 1): "azul", (1, 1, 0): "amarillo"}


class ScreenReaderTest(DevicePage):
    def demo_shown(self):
        """The mode and ramp the canvas shows: the mesh in one colour (malla) or in many
        (sombreado), and the ramp those colours are of; None where it shows neither."""
        width, height, colours = self.canvas_colours()
        lit = colours - {(0, 0, 0)}
        ramps = {tuple(int(channel > 0) for channel in colour) for colour in lit}
        if (width, height) != (320, 200) or len(ramps) != 1:
            return None
        mode = "malla" if len(lit) == 1 else "sombreado" if len(lit) > 8 else None
        return mode, RAMP_COLOURS.get(ramps.pop())

    def press_at_once(self, presses):
        """The page's presses (key, code, modifiers of pcKeyPress), passed on at one go as the
        keyboard's and the on-screen keys' are, before the program reads any of them."""
        self.script(f"for (const [key, code, modifiers] of {json.dumps(presses)}) "
                    "pressKey(pcKeyPress(key, code, modifiers));")

    def description(self):
        return self.script("""
            const canvas = document.getElementById('screen');
            return document.getElementById(canvas.getAttribute('aria-describedby')).textContent;""")

    def test_the_canvas_is_described_by_the_screen_it_shows(self):
        self.assertEqual(self.script("return document.documentElement.lang;"), "es")
        self.wait_for_text(START_KEY)
        self.wait_for("the prompt described", lambda: START_KEY in self.description())
        self.assertEqual(self.description(), screen_lines(self.console()))
        self.browser.press("x")
        self.wait_for("the demo described", lambda: "toro.asc" in self.description() and
                      START_KEY not in self.description())
        self.browser.press("s")
        self.wait_for("the shading described", lambda: "sombreado" in self.description())
        time.sleep(1)  # the rate measured
        self.browser.press("Escape")
        self.ended_with(0)
        after_demo = self.console().split(START_KEY + "\r\n")[-1]
        self.assertIn("Velocidad alcanzada", after_demo)
        self.assertEqual(self.description(), screen_lines(after_demo))

    def test_what_each_key_chose_is_said_once_in_order_and_the_report_as_written(self):
        self.wait_for_text(START_KEY)
        self.record_said()
        self.browser.press("x")
        self.wait_for_picture("graphics", lambda w, h, colours: (w, h) == (320, 200))
        # the key, what is said
        presses = [("s", "Sombreado."), ("Enter", "Color verde."), (" ", "La luz se mueve."),
                   ("m", "Malla."), ("Enter", "Color azul."), ("Enter", "Color amarillo."),
                   ("Enter", "Color rojo."), ("x", None)]
        for key, _ in presses:
            self.browser.press(key)
        time.sleep(1)
        self.browser.press("Escape")
        self.ended_with(0)
        report = " ".join(line.strip() for line in
                          self.console().split(START_KEY + "\r\n")[-1].split("\r\n")
                          if line.strip())
        self.assertIn("Velocidad alcanzada", report)
        # Keys read before the page was drawn again are said in one announcement.
        self.assertEqual(" ".join(self.said()),
                         " ".join(["Empieza la demostración: malla de color rojo."] +
                                  [sentence for _, sentence in presses if sentence] + [report]))

    def test_what_a_key_did_is_said_as_the_demo_read_it_whatever_its_name(self):
        self.started_demo()
        # the route, the press, what is said (None: nothing) and the mode and ramp then shown
        routes = [
            ("Delete: its code 83 is S", ("Delete", {}), "Sombreado.", ("sombreado", "rojo")),
            ("the right arrow: its code 77 is M", ("ArrowRight", {}), "Malla.",
             ("malla", "rojo")),
            ("Ctrl+Alt+M: Ctrl+M is Enter's character", ("m", {"with_control": True,
                                                              "with_alt": True}),
             "Color verde.", ("malla", "verde")),
            ("the keypad's . without Num Lock: Delete", ("NumpadDecimal", {}), "Sombreado.",
             ("sombreado", "verde")),
            ("the keypad's Enter", ("NumpadEnter", {}), "Color azul.", ("sombreado", "azul")),
            ("the keypad's 6 without Num Lock: the right arrow", ("Numpad6", {}), "Malla.",
             ("malla", "azul")),
            ("Shift+S: its character S", ("S", {"with_shift": True}), "Sombreado.",
             ("sombreado", "azul")),
            ("the down arrow: its code 80 is P, nothing", ("ArrowDown", {}), None,
             ("sombreado", "azul")),
        ]
        for route, (key, modifiers), sentence, shown in routes:
            with self.subTest(route):
                self.record_said()
                self.browser.press(key, **modifiers)
                if sentence is None:
                    time.sleep(0.5)
                self.wait_for(f"{shown} shown", lambda shown=shown: self.demo_shown() == shown)
                self.wait_for(f"{sentence} said", lambda sentence=sentence: self.said() ==
                              ([sentence] if sentence else []), 5)
                self.assertIn(f"en {shown[0]}, de color {shown[1]}", self.description())

    def test_keys_the_demo_reads_late_or_never_are_said_as_it_read_them(self):
        self.wait_for_text(START_KEY)
        self.record_said()
        # Typed while the program waits at its prompt: Delete starts the demo with its first
        # byte, and its second, S, is the demo's first key.
        self.press_at_once([("Delete", "Delete", {}), ("m", "KeyM", {"ctrl": True, "alt": True}),
                            (" ", "Space", {}), ("6", "Numpad6", {})])
        self.wait_for("the green mesh", lambda: self.demo_shown() == ("malla", "verde"))
        self.wait_for("all said", lambda: " ".join(self.said()) ==
                      "Empieza la demostración: malla de color rojo. Sombreado. Color verde. "
                      "La luz se mueve. Malla.", 5)
        # A held key: each repeat changes the ramp, only the press is said.
        self.record_said()
        self.press_at_once([("Enter", "Enter", {})])
        self.wait_for("the blue mesh", lambda: self.demo_shown() == ("malla", "azul"))
        self.press_at_once([("Enter", "Enter", {"repeat": True})] * 2)
        self.wait_for("the red mesh", lambda: self.demo_shown() == ("malla", "rojo"))
        self.assertIn("de color rojo", self.description())
        self.assertEqual(self.said(), ["Color azul."])
        # Keys the keyboard had no room for: never read, never said.
        self.record_said()
        self.press_at_once([("x", "KeyX", {})] * 64 + [("Enter", "Enter", {})])
        time.sleep(2)  # the 64 keys read, one a frame
        self.assertEqual(self.demo_shown(), ("malla", "rojo"))
        self.assertEqual(self.said(), [])
        # A key after Esc: the demo ends before it reads it.
        self.press_at_once([("Escape", "Escape", {}), ("s", "KeyS", {})])
        self.ended_with(0)
        self.assertEqual(len(self.said()), 1)
        self.assertTrue(self.said()[0].startswith("Velocidad alcanzada"), self.said())

    def test_a_refused_file_is_said_as_the_program_wrote_it(self):
        self.wait_for_text(START_KEY)
        self.record_said()
        folder = pathlib.Path(self.files.name)
        (folder / "nada.asc").write_bytes(b"")
        self.browser.give_file("file", folder / "nada.asc")
        self.ended_with(1)
        self.assertEqual(self.said(), [NO_OBJECT])
        self.assertIn(NO_OBJECT, self.description())

    def test_every_control_is_named_in_spanish(self):
        if page_case.CONFIG["browser"] != "chromium":
            self.skipTest("the accessibility tree is read through Chromium's DevTools protocol")
        self.wait_for_text(START_KEY)
        nodes = self.browser.cdp("Accessibility.getFullAXTree", {})["nodes"]
        controls = {}
        for node in nodes:
            role = node.get("role", {}).get("value")
            if role in ("button", "combobox", "ComboBoxSelect", "textbox", "Canvas"):
                name = node.get("name", {}).get("value", "")
                value = str(node.get("value", {}).get("value", ""))
                controls[name] = value
        self.assertIn("Abrir un archivo .asc…", controls)
        self.assertIn("Empezar", controls)
        for name, value in controls.items():
            with self.subTest(name):
                self.assertNotEqual(name.strip(), "")
                for english in ("file", "choose", "browse", "selected"):
                    self.assertNotIn(english, f"{name} {value}".lower())


class FilesTest(DevicePage):
    def new_run_of(self, name):
        self.wait_for(f"a new run of {name}", lambda: self.script(
            "return host !== window.firstHost;") and f"El objeto cargado es: {name}"
            in self.console())

    def test_a_dropped_file_stays_the_choice_and_other_file_opens_the_picker(self):
        self.wait_for_text(START_KEY)
        cube = (MODELS / "cubo.asc").read_text(encoding="ascii")
        self.script(f"""
            window.firstHost = host;
            const kept = new DataTransfer();
            kept.items.add(new File([{cube!r}], 'mio.asc'));
            document.body.dispatchEvent(new DragEvent('drop', {{dataTransfer: kept,
                                                               bubbles: true}}));""")
        self.new_run_of("mio.asc")
        self.assertTrue(self.script("return document.title.startsWith('polivista');"))
        # The other edition runs the dropped file.
        self.script("window.firstHost = host;"
                    "document.getElementById('edition').value = 'dudidaz';"
                    "document.getElementById('edition').dispatchEvent(new Event('change'));")
        self.new_run_of("mio.asc")
        self.assertTrue(self.script("return document.title.startsWith('dudidaz');"))
        # "otro archivo…" opens the picker and leaves the run and the list's choice alone.
        self.script("""
            window.firstHost = host;
            window.pickerOpened = false;
            document.getElementById('file').click = () => { window.pickerOpened = true; };
            document.getElementById('model').value = '';
            document.getElementById('model').dispatchEvent(new Event('change'));""")
        self.assertTrue(self.script("return window.pickerOpened;"))
        self.assertTrue(self.script("return host === window.firstHost;"))
        self.assertEqual(self.script("return document.getElementById('model').value;"),
                         "*archivo")


class ChoiceKeptTest(DevicePage):
    def lists(self):
        return self.script("return [document.getElementById('edition').value,"
                           "        document.getElementById('model').value,"
                           "        document.getElementById('keys').hidden];")

    def check_running(self, edition, model):
        self.wait_for(f"{edition} running {model}", lambda: self.script(
            f"return document.title.startsWith('{edition}');") and
            f"El objeto cargado es: {model}" in self.console())

    def test_a_link_opens_its_edition_and_bundled_model(self):
        # the link's query, what runs
        cases = [("programa=dudidaz&modelo=cubo.asc", "dudidaz", "cubo.asc"),
                 ("modelo=nudo.asc", "polivista", "nudo.asc"),
                 ("programa=otro&modelo=..%2Fsw.js", "polivista", "toro.asc"),
                 ("programa=dudidaz&modelo=no-esta.asc", "dudidaz", "toro.asc")]
        for query, edition, model in cases:
            with self.subTest(query):
                self.browser.get(f"{self.base}/index.html?{query}")
                self.check_running(edition, model)
                self.assertEqual(self.lists()[:2], [edition, model])
                self.script("localStorage.clear();")

    def test_the_last_choice_is_kept_for_the_next_visit_and_named_in_the_address(self):
        self.wait_for_text(START_KEY)
        keys_shown = self.lists()[2]
        self.script("window.firstHost = host;"
                    "document.getElementById('edition').value = 'dudidaz';"
                    "document.getElementById('edition').dispatchEvent(new Event('change'));")
        self.wait_for("the other edition", lambda: self.script("return host !== window.firstHost;"))
        self.choose_model("icosfera.asc")
        self.browser.click("touch-keys")
        address = self.script("return location.search;")
        self.assertEqual(address, "?programa=dudidaz&modelo=icosfera.asc")
        self.browser.get(f"{self.base}/index.html")
        self.check_running("dudidaz", "icosfera.asc")
        self.assertEqual(self.lists(), ["dudidaz", "icosfera.asc", not keys_shown])
        # A file of the user's is not kept: the next visit opens the last bundled model.
        folder = pathlib.Path(self.files.name)
        (folder / "mio.asc").write_bytes((MODELS / "cubo.asc").read_bytes())
        self.browser.give_file("file", folder / "mio.asc")
        self.wait_for_text("El objeto cargado es: mio.asc")
        self.browser.get(f"{self.base}/index.html")
        self.check_running("dudidaz", "icosfera.asc")


class FileReleasedTest(DevicePage):
    def test_a_file_no_longer_listed_is_released(self):
        if page_case.CONFIG["browser"] != "chromium":
            self.skipTest("garbage is collected on demand through Chromium's DevTools protocol")
        self.wait_for_text(START_KEY)
        cube = (MODELS / "cubo.asc").read_text(encoding="ascii")
        drop = """
            const kept = new DataTransfer();
            kept.items.add(new File([NAME_TEXT], NAME));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: kept,
                                                               bubbles: true}));"""
        self.script(drop.replace("NAME_TEXT", repr(cube)).replace("NAME", "'primero.asc'"))
        self.wait_for_text("El objeto cargado es: primero.asc")
        self.script("""
            window.released = false;
            window.watch = new FinalizationRegistry(() => { window.released = true; });
            watch.register(chosenFile.bytes, 'primero.asc');""")
        # Another file takes its place in the list: the first one's bytes must go.
        self.script(drop.replace("NAME_TEXT", repr(cube)).replace("NAME", "'segundo.asc'"))
        self.wait_for_text("El objeto cargado es: segundo.asc")

        def collected():
            self.browser.cdp("HeapProfiler.collectGarbage", {})
            return self.script("return window.released;")
        self.wait_for("the first file released", collected, 20)


class LoadingTest(DevicePage):
    def setUp(self):
        # The slow visit must be the first: after one, the service worker may serve the
        # programs from its cache, and nothing is left to load.
        pass

    def test_on_a_slow_connection_the_page_says_it_loads_and_keeps_the_keys_pressed(self):
        if page_case.CONFIG["browser"] != "chromium":
            self.skipTest("a slow connection is Chromium's to emulate (DevTools protocol)")
        self.browser.cdp("Network.enable", {})
        self.browser.cdp("Network.emulateNetworkConditions", {
            "offline": False, "latency": 100, "downloadThroughput": 200000,
            "uploadThroughput": 200000})  # 1.6 Mbit/s
        try:
            self.browser.get(f"{self.base}/index.html")
            loading = self.script("const shown = document.getElementById('loading');"
                                  "return shown.hidden ? '' : shown.textContent;")
            self.assertTrue(loading.startswith("Cargando"), loading)
            self.browser.press("x")  # the start key, before the program is there
        finally:
            self.browser.cdp("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1,
                "uploadThroughput": -1})
        self.wait_for_picture("the demo, started by the key", lambda w, h, colours:
                              (w, h) == (320, 200))
        self.assertTrue(self.script("return document.getElementById('loading').hidden;"))


class FirstVisitTest(DevicePage):
    def setUp(self):
        # A browser of its own: no service worker yet, nothing kept.
        pass

    def test_the_first_program_is_fetched_first_and_the_offline_copy_after_its_picture(self):
        if page_case.CONFIG["browser"] != "chromium":
            self.skipTest("a slow connection is Chromium's to emulate (DevTools protocol)")
        self.browser.cdp("Network.enable", {})
        self.browser.cdp("Network.setCacheDisabled", {"cacheDisabled": True})
        self.browser.cdp("Network.emulateNetworkConditions", {
            "offline": False, "latency": 150, "downloadThroughput": 200000,
            "uploadThroughput": 200000})  # 1.6 Mbit/s
        try:
            self.requests.clear()
            self.browser.get(f"{self.base}/index.html?programa=polivista&modelo=cubo.asc")
            progress = set()
            kept_while_loading = False
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and not self.script(
                    "return document.getElementById('loading').hidden;"):
                # The page hides the loading line before it asks for the offline copy: a request
                # seen while the line still shows came before the first picture.
                if "/sw.js" in self.requests and not self.script(
                        "return document.getElementById('loading').hidden;"):
                    kept_while_loading = True
                progress.add(self.script("return document.getElementById('loading').textContent;"))
                time.sleep(0.05)
            self.wait_for("the offline copy", lambda: "/sw.js" in self.requests, 30)
        finally:
            self.browser.cdp("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1,
                "uploadThroughput": -1})
            self.browser.cdp("Network.setCacheDisabled", {"cacheDisabled": False})
        counted = sorted(int(n) for text in progress for n in re.findall(r"(\d+) kB", text))
        self.assertGreater(len(set(counted)), 1, f"no progress in bytes: {progress}")
        self.assertFalse(kept_while_loading, "the offline copy began before the first picture")
        # Before it, only the first program's files, and the icon and manifest (a few hundred
        # bytes each) the browser fetches by itself.
        first = {"/index.html", "/page.css", "/pc_host.js", "/page.js", "/polivista.js",
                 "/polivista.wasm", "/models/cubo.asc", "/icon-192.png", "/manifest.webmanifest"}
        before_copy = self.requests[:self.requests.index("/sw.js")]
        self.assertLessEqual(set(before_copy), first)
        self.assertIn("/polivista.wasm", before_copy)
        self.wait_for("the site kept", lambda: "/dudidaz.wasm" in self.requests, 60)


class FileUrlTest(DevicePage):
    def test_opened_as_a_file_the_page_runs_or_says_how_to_serve_it(self):
        self.browser.get((pathlib.Path(page_case.CONFIG["site"]) / "index.html").as_uri())
        self.wait_for("the program or the advice", lambda: START_KEY in self.console() or
                      "make serve" in self.script(
                          "return document.getElementById('status').textContent;"))
        if START_KEY not in self.console():
            self.assertTrue(self.script("return document.getElementById('loading').hidden;"))
            print("the browser refuses to load the programs from a file: it says so")


if __name__ == "__main__":
    page_case.main()
