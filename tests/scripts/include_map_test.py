#!/usr/bin/env python3
"""scripts/include-map on small trees that break its rules: each must fail, naming every fault
and no other."""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
FIXTURES = "tests/scripts/include_map"

CASES = [
    ("circle", ["2 circle(s):", "pc/clock.cpp <-> pc/vga.cpp",
                "shell/animation.cpp <-> shell/startup.cpp"]),
    ("crossings", [
        "pc/video.cpp includes shell/animation.h: pc/ does not use shell/",
        "pc/video.cpp includes pc/capture/gif.h, which is not an interface of pc/capture/",
        "pc/host/host_time.cpp includes pc/capture/capture.h: pc/host/ sits beneath pc/capture/",
        "pc/host/host_time.cpp includes pc/clock.h: pc/host/ sits beneath the devices",
        "4 crossing(s)",
    ]),
    ("layers", [
        "mesh/drawing.cpp includes shell/light.h: mesh/ does not use shell/",
        "gfx13/display.cpp includes math3d/math3d.h: gfx13/ does not use math3d/",
        "shell/demo.cpp includes tools/options.h: nothing of the programs uses a tool",
        "tools/output.cpp includes pc/files.h: tools/ may use of pc/ only its declared leaves",
        "desktop/png_file.cpp includes pc/capture/gif_file.h: desktop/ may use of pc/ only its"
        " devices and interfaces",
        "pc/host/write_all.h, declared a leaf of pc/, has pc/host/write_all.cpp include"
        " pc/host/host_time.h",
        "bench/frame_bench.cpp includes tests/e2e/run_program.h: a test helper used here belongs"
        " in tests/support/",
        "tests/mesh/golden_test.cpp includes tests/gfx13/test_surface.h: a test helper used here"
        " belongs in tests/support/",
        "extras/thing.cpp: extras/ has no place in the layers",
        "9 crossing(s)",
    ]),
]


def main():
    failures = 0
    for folder, expected in CASES:
        run = subprocess.run([sys.executable, str(ROOT / "scripts/include-map"),
                              f"{FIXTURES}/{folder}"], capture_output=True, text=True)
        if run.returncode != 1:
            print(f"{folder}: exit {run.returncode}, not 1\n{run.stdout}{run.stderr}")
            failures += 1
        for text in expected:
            if text not in run.stdout:
                print(f"{folder}: no line saying {text!r}\n{run.stdout}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
