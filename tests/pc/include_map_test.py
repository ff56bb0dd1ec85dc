#!/usr/bin/env python3
"""scripts/include-map on small folders that break its rules: each must fail, naming the fault."""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
FIXTURES = "tests/pc/include_map"

CASES = [
    ("circle", ["1 circle(s):", "clock.cpp <-> vga.cpp"]),
    ("crossings", [
        "video.cpp includes shell/animation.h, from a layer above",
        "video.cpp includes capture/gif.h, which is not an interface of capture/",
        "host/host_time.cpp includes capture/capture.h: host/ sits beneath capture/",
        "host/host_time.cpp includes clock.h: host/ sits beneath the devices",
        "4 crossing(s)",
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
