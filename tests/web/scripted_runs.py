#!/usr/bin/env python3
"""The browser edition's scripted runs against the native headless program: for each case of the
table the page is run by `chromium --headless --dump-dom` (or by a headless Firefox) and the
program natively, in this same run, with the same file under the same name and the same keys;
the exit code, every console byte, the final screen and the DAC must be the same, and so must
the page's capture and the native PC_CAPTURE's, to the byte: the picture taken when graphics end
(PNG) in every case, the run recorded (GIF) in the recorded ones. Only the digits of a run-time
error's LOCATION may differ, as the browser's code addresses are not the executable's.

    scripted_runs.py SITE PROGRAMS FIXTURES CORPUS [chromium|firefox]
                     (the site folder, the folder of the native programs, the folder of real
                      .asc files, the browser: Chromium unless named)
"""
import base64
import concurrent.futures
import pathlib
import re
import sys
import tempfile
import time
import urllib.parse

import marionette
import webtest

MODELS = pathlib.Path(__file__).resolve().parents[2] / "models"

# Frames of the demo: every key that does nothing is a frame shown.
def frames(count):
    return b"x" * count


SHADED = b"s"
ENTER = b"\r"
SPACE = b" "
CTRL_BREAK = b"\x03"
RIGHT_ARROW = b"\x00\x4d"  # acts as M
DELETE = b"\x00\x53"  # acts as S

SQUARE_1E300 = ("Tri-mesh, Vertices: 4     Faces: 2\r\nVertex list:\r\n"
                "Vertex 0:  X:0  Y:0  Z:0\r\nVertex 1:  X:1e300  Y:0  Z:0\r\n"
                "Vertex 2:  X:1e300  Y:1e300  Z:0\r\nVertex 3:  X:0  Y:1e300  Z:0\r\n"
                "Face list:\r\nFace 0:    A:0 B:1 C:2\r\nFace 1:    A:0 B:2 C:3\r\nend\r\n"
                ).encode()

# name, edition, argument, file's bytes (None: no file of that name), keys
CASES = [
    ("usage text", "polivista", None, None, b""),
    ("usage text, dudidaz", "dudidaz", None, None, b""),
    ("missing file", "polivista", "no-existe.asc", None, b""),
    ("empty file", "dudidaz", "vacio.asc", b"", b""),
    ("not a model", "polivista", "notas.asc", b"esto no es un modelo\r\n" * 50, b""),
    ("run-time error (float overflow)", "polivista", "enorme.asc", SQUARE_1E300, b""),
    ("torus, wireframe", "polivista", "toro.asc", "toro.asc", frames(30)),
    ("torus, shaded", "polivista", "toro.asc", "toro.asc", SHADED + frames(30)),
    ("torus, shaded, dudidaz", "dudidaz", "toro.asc", "toro.asc", SHADED + frames(30)),
    ("ramps: green, blue, yellow", "polivista", "nudo.asc", "nudo.asc",
     SHADED + ENTER + frames(3) + ENTER + frames(3) + ENTER + frames(3)),
    ("ramps round to red", "dudidaz", "cubo.asc", "cubo.asc", SHADED + ENTER * 4 + frames(5)),
    ("light turned to the side", "polivista", "icosfera.asc", "icosfera.asc",
     SHADED + SPACE * 45 + frames(2)),
    ("light turned behind", "polivista", "toro.asc", "toro.asc", SHADED + SPACE * 90 + frames(2)),
    ("light round again", "dudidaz", "nudo.asc", "nudo.asc", SHADED + SPACE * 180),
    ("wireframe again, by the arrow key", "polivista", "dos-bloques.asc", "dos-bloques.asc",
     DELETE + frames(5) + RIGHT_ARROW + frames(5)),
    ("Ctrl-Break in the demo", "polivista", "toro.asc", "toro.asc", SHADED + frames(5) + CTRL_BREAK),
    ("Ctrl-Break at the start key", "dudidaz", "cubo.asc", "cubo.asc", CTRL_BREAK),
    ("a long run: the frame rate", "polivista", "cubo.asc", "cubo.asc", SHADED + frames(400)),
]


# Runs recorded as GIFs, on the headless machine's clock: the recording's frames are sampled on
# it, so that every difference in timing or in the frames sampled shows. Same fields as CASES.
RECORDED = [
    ("recorded: no graphics, no recording", "polivista", None, None, b""),
    ("recorded: torus, wireframe then shaded", "polivista", "toro.asc", "toro.asc",
     frames(20) + SHADED + frames(20)),
    ("recorded: ramps and light, dudidaz", "dudidaz", "nudo.asc", "nudo.asc",
     SHADED + ENTER + frames(3) + SPACE * 20 + ENTER + frames(3)),
    ("recorded: Ctrl-Break in the demo", "polivista", "cubo.asc", "cubo.asc",
     SHADED + frames(10) + CTRL_BREAK),
]


def folder_cases(label, folder):
    """Every .asc file of the folder, shaded for a few frames, in both editions by turns."""
    files = sorted(pathlib.Path(folder).glob("*.asc"))
    return [(f"{label} {path.name}", ("polivista", "dudidaz")[i % 2], path.name, path,
             SHADED + frames(4)) for i, path in enumerate(files)]


def corpus_cases(corpus):
    """The real files of the corpus, where it is beside the checkout."""
    if not pathlib.Path(corpus).is_dir():
        print(f"no corpus of real .asc files at {corpus}: its runs are left out")
        return []
    return folder_cases("corpus", corpus)


def file_bytes(source):
    if source is None or isinstance(source, bytes):
        return source
    if isinstance(source, str):
        return (MODELS / source).read_bytes()
    return pathlib.Path(source).read_bytes()


LOCATION = re.compile(rb"(Runtime error \d+ at )[0-9A-F]{8,}\.")


def masked(console):
    return LOCATION.sub(rb"\1LOCATION.", console)


def page_url(base, case_index, edition, argument, content, keys, capture):
    query = {"edition": edition, "headless": "1", "capture": capture,
             "keys": base64.urlsafe_b64encode(keys).decode().rstrip("=")}
    if argument is not None:
        query["name"] = argument
    if content is not None:
        query["file"] = f"files/{case_index}.asc"
    return f"{base}/index.html?{urllib.parse.urlencode(query)}"


def run_in_firefox(firefox, url, seconds=120):
    """The root element's data- attributes once the page has ended its run in `firefox`, or
    as they stand after `seconds`."""
    firefox.get(url)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        data = firefox.execute_script("return Object.assign({}, document.documentElement.dataset);")
        if data.get("state") in ("ended", "failed"):
            break
        time.sleep(0.05)
    return data


def check(case_index, case, base, programs, served, run_page):
    """The differences between the page, run by `run_page` (a URL to the root element's data-
    attributes), and the native program for one case, (CASES' fields, "png" or "gif"): none is
    a pass."""
    (name, edition, argument, source, keys), capture = case
    content = file_bytes(source)
    with tempfile.TemporaryDirectory() as folder:
        if content is not None:
            (pathlib.Path(folder) / argument).write_bytes(content)
            (pathlib.Path(served) / f"{case_index}.asc").write_bytes(content)
        native = webtest.run_native_capturing(pathlib.Path(programs).resolve() / edition, folder,
                                              argument, keys, f"captura-de-prueba.{capture}")
    page = run_page(page_url(base, case_index, edition, argument, content, keys, capture))
    if page.get("state") != "ended":
        return [f"{name}: the page did not end its run: {page}"]
    code, console, captured = native
    problems = []
    web_capture = base64.b64decode(page["capture"])
    if web_capture != captured:
        problems.append(f"the {capture} captures differ: {len(web_capture)} bytes, natively "
                        f"{len(captured)}")
    if int(page["exit"]) != code:
        problems.append(f"exit code {page['exit']}, natively {code}")
    web_console = base64.b64decode(page["console"])
    if masked(web_console) != masked(console):
        problems.append(f"console {web_console!r}, natively {console!r}")
    if capture == "png":
        screen, dac = webtest.decode_indexed_png(captured) if captured else (b"", b"")
        if base64.b64decode(page["screen"]) != screen:
            problems.append("the screens differ")
        if base64.b64decode(page["palette"]) != dac:
            problems.append("the palettes differ")
    return [f"{name}: {problem}" for problem in problems]


def check_all(cases, base, programs, served, browser):
    """Each case's differences: Chromium runs three pages at a time, each its own process;
    Firefox one after another in one browser."""
    if browser == "firefox":
        firefox = marionette.Firefox()
        try:
            return [check(index, case, base, programs, served,
                          lambda url: run_in_firefox(firefox, url))
                    for index, case in enumerate(cases)]
        finally:
            firefox.quit()
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        return list(pool.map(lambda item: check(item[0], item[1], base, programs, served,
                                                lambda url: webtest.dump_dom(url, 60000)),
                             enumerate(cases)))


def main():
    site, programs, fixtures, corpus = sys.argv[1:5]
    browser = webtest.browser_named(sys.argv, 5)
    pictured = CASES + folder_cases("fixture", fixtures) + corpus_cases(corpus)
    cases = [(case, "png") for case in pictured] + [(case, "gif") for case in RECORDED]
    with tempfile.TemporaryDirectory() as served, webtest.serve(site, served) as base:
        results = check_all(cases, base, programs, served, browser)
    failures = [problem for problems in results for problem in problems]
    for failure in failures:
        print(failure)
    print(f"{len(cases) - sum(1 for problems in results if problems)} passed, "
          f"{sum(1 for problems in results if problems)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
