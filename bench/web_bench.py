#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Converting the largest accepted file in the web page (headless chromium)
against tonvell-cli, side by side: each round runs each measurement once, in a
shuffled order, and the medians are compared.

- tonvell-cli: the whole process writing the listing to /dev/null
  (`tonvell-cli -q -t inc FILE`).
- the page's conversion: the core call the page makes for a file chosen (the
  bytes into the module, the listing and the reports made, the texts out),
  timed inside the page. The target holds on it: at most twice tonvell-cli.
- the page opening the file: from the file input's change to the listing and
  reports in their boxes (the file read, the conversion, the boxes filled),
  the browser's layout and painting of them not included.
- the event log, the picture: the core calls that make each when it is looked
  at (opened, scrolled into view), shown for what they cost on their own.

Usage: bench/web_bench.py DIST TONVELL_CLI MIDI_FILE [ROUNDS]
Exits 1 when the page's conversion takes more than twice tonvell-cli's time."""

import base64
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from cdp import Chromium  # noqa: E402

TARGET = 2.0
# One core call in the page, timed there; %s: the parts it makes besides the
# listing and the reports.
TIMED = ("(() => { const t = performance.now();"
         " tonvellPage.core.convert(benchBytes, 'bench.mid', %s);"
         " return performance.now() - t; })()")
LISTING = "{eventLog: false, picture: false}"
EVENT_LOG = "{picture: false}"
PICTURE = "{eventLog: false}"
# Times each opening of a file: from the input's change (caught before the
# page's own handler) to the page's tonvell-converted event.
OPEN_TIMER = """window.benchOpen = { start: 0, times: [] };
document.addEventListener("change", () => { benchOpen.start = performance.now(); }, true);
document.addEventListener("tonvell-converted", () => {
  benchOpen.times.push(performance.now() - benchOpen.start);
}); 0"""


def time_cli(cli, midi):
    start = time.perf_counter()
    subprocess.run([cli, "-q", "-t", "inc", midi], stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1000


def time_open(page, copies):
    """Opens one of the file's copies (the other one each time, so that the
    input sees a change) and returns the page's time for it."""
    count = page.evaluate("benchOpen.times.length")
    page.set_file("#midi-file", copies[count % len(copies)])
    page.wait_for("benchOpen.times.length > %d" % count)
    return page.evaluate("benchOpen.times[%d]" % count)


def row(name, times, base=None):
    median = statistics.median(times)
    ratio = "%.2f" % (median / base) if base else ""
    return "| %s | %.2f | %.2f | %d | %s |" % (name, median, min(times), len(times), ratio)


def main():
    dist, cli, midi = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 30
    data = pathlib.Path(midi).read_bytes()
    folder = tempfile.mkdtemp(prefix="tonvell-web-bench-")
    copies = []
    for name in ("a.mid", "b.mid"):
        copies.append(os.path.join(folder, name))
        shutil.copyfile(midi, copies[-1])
    load_before = os.getloadavg()[0]
    names = ["cli", "conversion", "open", "eventLog", "picture"]
    times = {name: [] for name in names}
    with Chromium() as browser:
        page = browser.open_page(pathlib.Path(dist, "index.html").resolve().as_uri())
        # A low window: the picture stays out of view, as the event log stays
        # closed, so that opening a file makes neither.
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": 1000, "height": 300, "deviceScaleFactor": 1, "mobile": False})
        page.load()
        page.evaluate("window.benchBytes = Uint8Array.from(atob('%s'), (c) => c.charCodeAt(0)); 0"
                      % base64.b64encode(data).decode())
        page.evaluate(OPEN_TIMER)
        measure = {
            "cli": lambda: time_cli(cli, midi),
            "conversion": lambda: page.evaluate(TIMED % LISTING),
            "open": lambda: time_open(page, copies),
            "eventLog": lambda: page.evaluate(TIMED % EVENT_LOG),
            "picture": lambda: page.evaluate(TIMED % PICTURE),
        }
        for name in names:  # warm-up: the module's memory grown, caches filled
            measure[name]()
        for _ in range(rounds):
            for name in random.sample(names, len(names)):
                times[name].append(measure[name]())
    shutil.rmtree(folder)
    base = statistics.median(times["cli"])
    ratio = statistics.median(times["conversion"]) / base
    print("| Conversion of %s (%d bytes) | Median [ms] | Min [ms] | Rounds | Ratio to tonvell-cli |"
          % (pathlib.Path(midi).name, len(data)))
    print("|:---|---:|---:|---:|---:|")
    print(row("`tonvell-cli -q -t inc FILE` (whole process)", times["cli"], base))
    print(row("the page's conversion (listing and reports)", times["conversion"], base))
    print(row("the page opening the file (read, converted, boxes filled)", times["open"], base))
    print(row("the event log, when opened", times["eventLog"], base))
    print(row("the picture, when in view (its SVG text)", times["picture"], base))
    print("the page's conversion / tonvell-cli: %.2f (target <= %.1f); load average %.2f before, %s after"
          % (ratio, TARGET, load_before, " ".join("%.2f" % x for x in os.getloadavg())))
    return 0 if ratio <= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
