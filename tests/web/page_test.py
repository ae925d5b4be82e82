#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the web page (build-web/dist) in headless chromium and checks that it
gives the same bytes as tonvell-cli: the listing saved in the three forms,
the event log, the input report and statistics, the warnings; the refusal
of a file too large and the notice for a file that is not MIDI; an edited
listing saved as it stands; the player's schedule (its timing rules, the
sound an OfflineAudioContext renders from it, Play, Stop and Rewind); the
play-head on the picture and a click on it; the arranger's choices (channels,
transposition, notes kept) against tonvell-cli's --channels, --transpose and
--keep, and the message for a choice that does not read; the Russian captions.

Usage: page_test.py DIST_DIR TONVELL_CLI MIDI_FILE...
"""

import base64
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

from cdp import Chromium

FORMS = ("inc", "zum", "txt")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def run_cli(cli, *args):
    return subprocess.run([cli, *args], capture_output=True, timeout=60)


def cli_report(cli, path):
    """What tonvell-cli says about a file: its report lines and its warnings."""
    stderr = run_cli(cli, "-t", "inc", path).stderr.decode()
    report, warnings = [], []
    for line in stderr.splitlines():
        if line.startswith("warning: " + path + ": "):
            text = line[len("warning: " + path + ": "):]
            warnings.append(re.sub(r" \((\d+) times\)$", r" (\1)", text))
        elif line.startswith(path + ": "):
            report.append(line[len(path) + 2:])
    return report, warnings


def page_report(result):
    lines = result["inputReport"].split("\n")
    if lines[-1] == "":
        lines.pop()  # no progress line
    return lines + result["statistics"].splitlines()


class Downloads:
    def __init__(self, browser):
        self.folder = tempfile.mkdtemp(prefix="tonvell-downloads-")
        browser.send("Browser.setDownloadBehavior",
                     {"behavior": "allow", "downloadPath": self.folder})

    def take(self, name):
        """The bytes of the downloaded file name, removed once read."""
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if os.path.exists(path) and not any(n.endswith(".crdownload")
                                                for n in os.listdir(self.folder)):
                data = pathlib.Path(path).read_bytes()
                os.remove(path)
                return data
            time.sleep(0.02)
        return None


def open_file(page, path):
    before = page.evaluate("tonvellPage.conversions")
    # Emptied first: choosing the file the input holds already is no change.
    page.evaluate("document.getElementById('midi-file').value = ''")
    page.set_file("#midi-file", path)
    page.wait_for("tonvellPage.conversions > %d" % before)
    return page.evaluate("tonvellPage.lastResult")


def save(page, downloads, form, stem):
    page.evaluate("document.getElementById('save-%s').click()" % form)
    return downloads.take(stem + "." + form)


def saved_bytes(page, form):
    return base64.b64decode(page.evaluate("tonvellPage.fileBytesBase64('%s')" % form))


def check_file(page, downloads, cli, path):
    name = os.path.basename(path)
    stem = os.path.splitext(name)[0]
    result = open_file(page, path)
    listing = page.evaluate("document.getElementById('listing').value")
    refused_as_not_midi = b"not a MIDI file" in run_cli(cli, "-q", "-t", "inc", path).stderr
    if refused_as_not_midi:
        # The command line refuses it; the page, as the window, converts it
        # and says it is not MIDI.
        check("not a MIDI file" in page.evaluate("document.getElementById('messages').textContent"),
              name + ": no notice that the file is not MIDI")
        return
    check(listing == result["listing"], name + ": the listing box differs from the listing")
    for form in FORMS:
        expected = run_cli(cli, "-q", "-t", form, path).stdout
        # Chromium lets a page download only so many files in a row: the
        # first file goes through the download itself, the others through
        # the bytes the Save buttons download.
        saved = save(page, downloads, form, stem) if downloads else saved_bytes(page, form)
        check(saved == expected, name + ": ." + form + (" differs" if saved else " not saved"))
    log = run_cli(cli, "-q", "--log", path).stdout.decode()
    check(result["eventLog"] == log, name + ": event log differs")
    svg_path = os.path.join(tempfile.gettempdir(), "tonvell-web-test-%d.svg" % os.getpid())
    run_cli(cli, "-q", "--svg", svg_path, path)
    check(result["svg"].encode() == pathlib.Path(svg_path).read_bytes(), name + ": SVG differs")
    os.remove(svg_path)
    check(page.evaluate("document.querySelector('#arrangement > svg') !== null"),
          name + ": the picture is not shown")
    report, warnings = cli_report(cli, path)
    check(page_report(result) == report,
          name + ": report differs: %r != %r" % (page_report(result), report))
    check(result["warnings"].splitlines() == warnings,
          name + ": warnings differ: %r != %r" % (result["warnings"], warnings))


def check_too_large(page, cli, folder):
    path = os.path.join(folder, "too-large.mid")
    with open(path, "wb") as f:
        f.write(b"MThd" + bytes(300000 - 4))
    result = open_file(page, path)
    cli_error = run_cli(cli, "-t", "inc", path).stderr.decode()
    check("too large: 300000 bytes (at most 250000 bytes)" in cli_error,
          "tonvell-cli's refusal changed: " + cli_error)
    check(result["refused"] and result["listing"] == "", "a file too large was converted")
    check(result["inputReport"].endswith("\nФайл слишком большой"),
          "no refusal in the input report: " + result["inputReport"])
    check("300000" in result["inputReport"], "the refused file's size is not shown")


def check_edited_listing(page, downloads):
    edited = "; Правка\n\tDB 1,2,3\n"
    page.evaluate("document.getElementById('listing').value = %r" % edited)
    saved = save(page, downloads, "inc", page.evaluate("tonvellPage.savedStem()"))
    check(saved == edited.replace("\n", "\r\n").encode("cp1251"),
          "the edited listing was not saved as it stands: %r" % saved)


# A listing with the player's timing rules: the tempo command's unit (value
# 10: 22 ms), a one-byte delay (3: 4 units), a two-byte delay (1 + 128 * 1:
# 130 units), and a third delay byte that starts a new delay (128 + 1 units,
# then 2 + 1 units).
TIMED_LISTING = """; timing
DB 0Eh, 8Ah
DB 3Ch, F0h
DB 83h ;delay
DB 3Ch, 80h
DB 81h, 81h ;delay
DB 3Ch, F1h
DB 80h, 81h, 82h ;delay
DB 3Ch, 81h
DB 00h
"""
TIMED_GAPS_MS = [4 * 22, 130 * 22, 129 * 22 + 3 * 22]

# Renders the schedule with an OfflineAudioContext at 8 kHz and returns the
# loudest sample in each of the given windows [from ms, to ms).
RENDER_WINDOWS = """(async (text, windows) => {
  const plan = tonvellPage.core.schedule(text);
  const buffer = await TonvellPlayer.renderOffline(plan, 8000);
  const samples = buffer.getChannelData(0);
  return windows.map(([from, to]) => {
    let peak = 0;
    for (let i = Math.round(from * 8); i < Math.min(Math.round(to * 8), samples.length); i++) {
      peak = Math.max(peak, Math.abs(samples[i]));
    }
    return peak;
  });
})"""


def check_player(page):
    plan = page.evaluate("tonvellPage.core.schedule(%s)" % json.dumps(TIMED_LISTING))
    notes = [m for m in plan["messages"] if m["status"] & 0xE0 == 0x80]
    times = [m["ms"] for m in notes]
    gaps = [b - a for a, b in zip(times, times[1:])]
    check(gaps == TIMED_GAPS_MS, "the player's timing: %r != %r" % (gaps, TIMED_GAPS_MS))
    on, off = times[0], times[-1]
    sounding = [(on + 5, times[1] - 5), (times[2] + 5, off - 5)]
    silent = [(0, on - 2), (times[1] + 5, times[2] - 5), (off + 5, plan["end"] + 40)]
    peaks = page.evaluate("%s(%s, %s)" % (RENDER_WINDOWS, json.dumps(TIMED_LISTING),
                                          json.dumps(sounding + silent)))
    check(all(p > 0.01 for p in peaks[:2]) and all(p == 0 for p in peaks[2:]),
          "the rendered sound does not follow the schedule: %r" % peaks)
    # Play, the played line, Stop and Rewind on the page's own listing.
    page.evaluate("document.getElementById('listing').value = %s; "
                  "document.getElementById('listing').dispatchEvent(new Event('input'))"
                  % json.dumps(TIMED_LISTING))
    page.evaluate("document.getElementById('play').click()")
    page.wait_for("tonvellPage.playedLine >= 5")
    check(page.evaluate("document.getElementById('play').disabled && "
                        "!document.getElementById('stop').disabled"), "Play/Stop not switched")
    page.evaluate("document.getElementById('stop').click()")
    stopped_at = page.evaluate("tonvellPage.playedLine")
    check(page.evaluate("!tonvellPage.player.playing"), "Stop did not stop")
    check(stopped_at >= 5, "the played line is not followed")
    page.evaluate("document.getElementById('rewind').click()")
    check(page.evaluate("tonvellPage.playedLine") == 1, "Rewind did not go back to line 1")


# The page's note choices against the command line's options: the channels
# ticked, the transposition typed, the notes kept. None is the default.
CHOICES = [
    # file name, channels ticked, --channels, --transpose, --keep
    ("demo.mid", [1, 3], "1,3", "0", "new"),
    ("demo.mid", [2, 3, 4], "2-4", "-5", "high"),
    ("demo.mid", list(range(1, 17)), "all", "12", "low"),
    ("waltz_many_voices.mid", list(range(1, 10)), None, "0", "old"),
    ("waltz_many_voices.mid", list(range(1, 10)), None, "0", "low"),
    ("waltz_many_voices.mid", [1, 2], "1,2", "48", "high"),
    ("drums_and_programs.mid", [10], "10", "-48", "new"),
]

SET_CHOICES = """((channels, transpose, keep) => {
  for (let c = 1; c <= 16; c++) {
    document.getElementById('channel-' + c).checked = channels.includes(c);
  }
  document.getElementById('transpose').value = transpose;
  const select = document.getElementById('keep');
  select.value = keep;
  select.dispatchEvent(new Event('change'));
})"""


def set_choices(page, channels, transpose, keep):
    before = page.evaluate("tonvellPage.conversions")
    page.evaluate("%s(%s, %s, %s)" % (SET_CHOICES, json.dumps(channels), json.dumps(transpose),
                                      json.dumps(keep)))
    page.wait_for("tonvellPage.conversions > %d" % before)


def cli_choice_options(channels, transpose, keep):
    options = ["--transpose", transpose, "--keep", keep]
    return options + (["--channels", channels] if channels is not None else [])


def check_choices(page, cli, inputs):
    by_name = {os.path.basename(path): os.path.abspath(path) for path in inputs}
    opened = None
    for name, ticked, channels, transpose, keep in CHOICES:
        what = "%s with %s/%s/%s" % (name, channels, transpose, keep)
        if name not in by_name:
            check(False, what + ": no such test file")
            continue
        if opened != name:
            set_choices(page, list(range(1, 10)), "0", "new")
            open_file(page, by_name[name])
            opened = name
        set_choices(page, ticked, transpose, keep)
        options = cli_choice_options(channels, transpose, keep)
        check(page.evaluate("tonvellPage.choiceError") == "", what + ": refused")
        for form in FORMS:
            expected = run_cli(cli, "-q", "-t", form, *options, by_name[name]).stdout
            check(saved_bytes(page, form) == expected, what + ": ." + form + " differs")
        svg = run_cli(cli, "-q", "--svg", "-", *options, by_name[name]).stdout
        check(page.evaluate("tonvellPage.lastResult.svg").encode() == svg, what + ": SVG differs")
    # The channels the file uses, as the window shows them.
    set_choices(page, list(range(1, 10)), "0", "new")
    open_file(page, by_name["demo.mid"])
    counts = page.evaluate("Array.from(document.querySelectorAll('#choices .notes'), "
                           "(e) => [e.textContent, e.classList.contains('unused')])")
    check(all(not unused and text != "0 notes" for text, unused in counts[:4])
          and all(unused and text == "0 notes" for text, unused in counts[4:]),
          "the channels demo.mid uses are not shown: %r" % counts)
    # A choice that does not read: the command line's message, and the
    # listing stays as it was.
    listing = page.evaluate("document.getElementById('listing').value")
    for ticked, transpose, option in (([1], "60", ["--transpose", "60"]),
                                      ([], "0", ["--channels", ""])):
        set_choices(page, ticked, transpose, "new")
        stderr = run_cli(cli, *option, by_name["demo.mid"]).stderr.decode()
        message = page.evaluate("tonvellPage.choiceError")
        check(message != "" and "tonvell-cli: " + message in stderr,
              "a bad choice's message %r is not the command line's %r" % (message, stderr))
        check(message in page.evaluate("document.getElementById('messages').textContent"),
              "a bad choice's message is not shown")
        check(page.evaluate("document.getElementById('listing').value") == listing,
              "a bad choice changed the listing")
    # Defaults: back to the command line's defaults, converted again.
    set_choices(page, [2], "7", "low")
    before = page.evaluate("tonvellPage.conversions")
    page.evaluate("document.getElementById('choice-defaults').click()")
    page.wait_for("tonvellPage.conversions > %d" % before)
    check(saved_bytes(page, "inc") == run_cli(cli, "-q", "-t", "inc", by_name["demo.mid"]).stdout,
          "Defaults did not convert with the default choices")


# The x of the play-head on the picture, None when there is none.
HEAD_X = "(() => { const l = document.getElementById('play-head'); return l ? Number(l.getAttribute('x1')) : null; })()"


def check_play_head(page, path):
    open_file(page, path)
    svg = page.evaluate("(() => { const s = document.querySelector('#arrangement > svg'); "
                        "return [Number(s.dataset.timeLeft), Number(s.dataset.pxPerSecond)]; })()")
    left, scale = svg
    check(page.evaluate(HEAD_X) is None, "a play-head before playing")
    # Narrow the box so that the picture is wider than it and has to scroll.
    page.evaluate("document.getElementById('arrangement').style.width = '300px'")
    page.evaluate("document.getElementById('play').click()")
    page.wait_for("%s > %f" % (HEAD_X, left + 0.3 * scale))
    first = page.evaluate(HEAD_X)
    page.wait_for("%s > %f" % (HEAD_X, first + 0.3 * scale))
    page.wait_for("document.getElementById('arrangement').scrollLeft > 0")
    page.evaluate("document.getElementById('stop').click()")
    stopped = page.evaluate("[%s, tonvellPage.player.positionMs]" % HEAD_X)
    check(abs(stopped[0] - (left + stopped[1] / 1000 * scale)) < 0.01,
          "the play-head is not at the player's time: %r" % stopped)
    box = page.evaluate("(() => { const b = document.getElementById('arrangement'); "
                        "return [b.scrollLeft, b.clientWidth]; })()")
    check(abs(stopped[0] - box[0] - box[1] / 3) < 2,
          "the play-head is not a third from the box's left: %r %r" % (stopped, box))
    time.sleep(0.3)
    check(page.evaluate(HEAD_X) == stopped[0], "the play-head moved after Stop")
    page.evaluate("document.getElementById('rewind').click()")
    check(page.evaluate(HEAD_X) is None, "the play-head stayed after Rewind")
    check(page.evaluate("document.getElementById('arrangement').scrollLeft") == 0,
          "Rewind did not scroll the picture back")
    # A click on the picture while stopped: the player stands on the line of
    # the first label at or after that moment, and the play-head there.
    click_ms = 1500
    plan = page.evaluate("tonvellPage.core.schedule(document.getElementById('listing').value)")
    label = next(l for l in plan["labels"] if l["ms"] >= click_ms)
    page.evaluate("""(() => {
      const box = document.getElementById('arrangement');
      const svg = box.firstElementChild;
      box.scrollLeft = %f;
      const bounds = svg.getBoundingClientRect();
      svg.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: bounds.left + %f,
                                                 clientY: bounds.top + 100}));
    })()""" % (left + click_ms / 1000 * scale - 100, left + click_ms / 1000 * scale))
    check(page.evaluate("tonvellPage.playedLine") == label["line"],
          "a click did not set the line: %r != %r" % (page.evaluate("tonvellPage.playedLine"),
                                                      label["line"]))
    check(page.evaluate(HEAD_X) == left + label["ms"] / 1000 * scale,
          "the play-head is not at the clicked line's moment")
    lines = page.evaluate("document.getElementById('listing').value").split("\n")
    check(re.search(r"DB\s", lines[label["line"] - 1]) is not None,
          "the clicked line holds no data: %r" % lines[label["line"] - 1])
    page.evaluate("document.getElementById('arrangement').style.width = ''")


def check_russian(browser, url, folder):
    page = browser.open_page(url)
    page.add_init_script(
        "Object.defineProperty(Navigator.prototype, 'language', {get: () => 'ru-RU'});")
    page.load()
    captions = page.evaluate("document.body.innerText")
    check("Входной файл:" in captions and "Выходной файл:" in captions
          and "Каналы и ноты" in captions, "no Russian captions for a Russian browser")
    path = os.path.join(folder, "not-midi.mid")
    pathlib.Path(path).write_bytes(b"RIFF....")
    open_file(page, path)
    check("не является MIDI-файлом" in page.evaluate("document.getElementById('messages').textContent"),
          "no Russian notice for a file that is not MIDI")


def main():
    dist, cli, inputs = sys.argv[1], sys.argv[2], sys.argv[3:]
    url = pathlib.Path(dist, "index.html").resolve().as_uri()
    folder = tempfile.mkdtemp(prefix="tonvell-web-test-")
    with Chromium() as browser:
        downloads = Downloads(browser)
        page = browser.open_page(url)
        page.load()
        for index, path in enumerate(inputs):
            check_file(page, downloads if index == 0 else None, cli, os.path.abspath(path))
        check_too_large(page, cli, folder)
        check_edited_listing(page, downloads)
        check_player(page)
        check_play_head(page, os.path.abspath(next(p for p in inputs if p.endswith("demo.mid"))))
        check_choices(page, cli, inputs)
        check_russian(browser, url, folder)
    print("web page: %d files checked, %d failures" % (len(inputs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
