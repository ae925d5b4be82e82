#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the web page (build-web/dist) in headless chromium and checks that it
gives the same bytes as tonvell-cli: the listing saved in the three forms,
the event log, the input report and statistics, the warnings; the event log
and the picture made only once looked at, and again for each file while they
stay in view; the refusal
of a file too large and the notice for a file that is not MIDI; an edited
listing saved as it stands; the player's schedule (its timing rules, the
sound an OfflineAudioContext renders from it, Play, Stop and Rewind); the
play-head on the picture and a click on it; the arranger's choices (channels,
transposition, notes kept) against tonvell-cli's --channels, --transpose and
--keep, and the message for a choice that does not read; playing
on the instrument through a stand-in for Web Serial (the bytes and times of
the window's serial player, Stop, playing on, a lost port, the page closed)
and the message where there is no Web Serial; the Russian captions.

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


PARTS_MADE = "tonvellPage.parts.eventLog !== null && tonvellPage.parts.svg !== null"


def show_parts(page):
    """Opens the event log's box and scrolls the picture into view; returns
    the event log and the SVG the page then makes."""
    page.evaluate("document.getElementById('event-log-box').open = true; "
                  "document.getElementById('picture').scrollIntoView()")
    page.wait_for(PARTS_MADE, timeout=60)
    return page.evaluate("tonvellPage.parts")


def check_parts_wait(page, name):
    """With the event log's box closed and the picture out of view, a
    converted file's log and picture are not made."""
    page.evaluate("document.getElementById('event-log-box').open = false; window.scrollTo(0, 0)")
    below = page.evaluate("document.getElementById('picture').getBoundingClientRect().top - innerHeight")
    # (The page starts the picture 200 px before it comes into view.)
    check(below > 200, "the picture is in view in the test's window (%r px below it)" % below)
    result = open_file(page, name)
    time.sleep(0.5)  # time for a part made too early to show
    check(not page.evaluate("tonvellPage.parts.eventLog !== null || tonvellPage.parts.svg !== null"),
          name + ": the event log or the picture was made before it was looked at")
    check(page.evaluate("document.getElementById('listing').value") == result["listing"],
          name + ": the listing is not shown")
    return result


def save(page, downloads, form, stem):
    page.evaluate("document.getElementById('save-%s').click()" % form)
    return downloads.take(stem + "." + form)


def saved_bytes(page, form):
    return base64.b64decode(page.evaluate("tonvellPage.fileBytesBase64('%s')" % form))


def check_file(page, downloads, cli, path, first):
    name = os.path.basename(path)
    stem = os.path.splitext(name)[0]
    # The first file is opened with the event log and the picture hidden; they
    # stay shown for the other files, which makes them at once.
    result = check_parts_wait(page, path) if first else open_file(page, path)
    parts = show_parts(page)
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
    check(parts["eventLog"] == log, name + ": event log differs")
    check(page.evaluate("document.getElementById('event-log').value") == log,
          name + ": the event log box differs")
    svg_path = os.path.join(tempfile.gettempdir(), "tonvell-web-test-%d.svg" % os.getpid())
    run_cli(cli, "-q", "--svg", svg_path, path)
    check(parts["svg"].encode() == pathlib.Path(svg_path).read_bytes(), name + ": SVG differs")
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
    # The picture in view and the log open (from the files before): both empty.
    page.wait_for(PARTS_MADE, timeout=60)
    check(page.evaluate("tonvellPage.parts.eventLog === '' && tonvellPage.parts.svg === '' && "
                        "document.querySelector('#arrangement > svg') === null"),
          "a refused file shows an event log or a picture")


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


# The listing's line under the middle of the played-line mark (from 1), or
# None when the mark is hidden.
MARKED_LINE = """(() => {
  const box = document.getElementById('listing');
  const mark = document.getElementById('played-line');
  if (mark.hidden) { return null; }
  const style = getComputedStyle(box);
  const middle = mark.getBoundingClientRect().top + mark.getBoundingClientRect().height / 2;
  const textTop = box.getBoundingClientRect().top + parseFloat(style.borderTopWidth) +
                  parseFloat(style.paddingTop);
  return Math.floor((middle - textTop + box.scrollTop) / parseFloat(style.lineHeight)) + 1;
})()"""


def check_line_mark(page, what):
    """The mark lies over the line the player reports, inside the box."""
    marked, played = page.evaluate("[%s, tonvellPage.playedLine]" % MARKED_LINE)
    check(marked == played, what + ": the mark is on line %r, the player on %r" % (marked, played))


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
    # The user's selection stays: the played line is marked beside it.
    page.evaluate("document.getElementById('listing').setSelectionRange(3, 7)")
    page.evaluate("document.getElementById('play').click()")
    page.wait_for("tonvellPage.playedLine >= 5")
    check(page.evaluate("document.getElementById('play').disabled && "
                        "!document.getElementById('stop').disabled"), "Play/Stop not switched")
    page.evaluate("document.getElementById('stop').click()")
    check_line_mark(page, "short listing")
    check(page.evaluate("[document.getElementById('listing').selectionStart, "
                        "document.getElementById('listing').selectionEnd]") == [3, 7],
          "playing moved the listing's selection")
    stopped_at = page.evaluate("tonvellPage.playedLine")
    check(page.evaluate("!tonvellPage.player.playing"), "Stop did not stop")
    check(stopped_at >= 5, "the played line is not followed")
    page.evaluate("document.getElementById('rewind').click()")
    check(page.evaluate("tonvellPage.playedLine") == 1, "Rewind did not go back to line 1")
    check(page.evaluate(MARKED_LINE) is None, "the played-line mark stayed after Rewind")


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
        check(show_parts(page)["svg"].encode() == svg, what + ": SVG differs")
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


def picture_scale(page):
    """The shown picture's x of time 0 and its pixels per second."""
    return page.evaluate("(() => { const s = document.querySelector('#arrangement > svg'); "
                         "return [Number(s.dataset.timeLeft), Number(s.dataset.pxPerSecond)]; })()")


def click_picture_at(page, ms):
    """Clicks the picture at the moment ms; returns the label of the first
    listing line played at or after it, where the player should stand."""
    left, scale = picture_scale(page)
    plan = page.evaluate("tonvellPage.core.schedule(document.getElementById('listing').value)")
    label = next(l for l in plan["labels"] if l["ms"] >= ms)
    page.evaluate("""(() => {
      const box = document.getElementById('arrangement');
      const svg = box.firstElementChild;
      box.scrollLeft = %f;
      const bounds = svg.getBoundingClientRect();
      svg.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: bounds.left + %f,
                                                 clientY: bounds.top + 100}));
    })()""" % (left + ms / 1000 * scale - 100, left + ms / 1000 * scale))
    return label


def check_play_head(page, path):
    open_file(page, path)
    show_parts(page)
    left, scale = picture_scale(page)
    check(page.evaluate(HEAD_X) is None, "a play-head before playing")
    # Narrow the box so that the picture is wider than it and has to scroll.
    page.evaluate("document.getElementById('arrangement').style.width = '300px'")
    page.evaluate("document.getElementById('play').click()")
    page.wait_for("%s > %f" % (HEAD_X, left + 0.3 * scale))
    first = page.evaluate(HEAD_X)
    page.wait_for("%s > %f" % (HEAD_X, first + 0.3 * scale))
    page.wait_for("document.getElementById('arrangement').scrollLeft > 0")
    page.evaluate("document.getElementById('stop').click()")
    check_line_mark(page, "demo, scrolled")
    check(page.evaluate("document.getElementById('listing').scrollTop") > 0,
          "the listing was not scrolled to the played line")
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
    label = click_picture_at(page, 1500)
    check(page.evaluate("tonvellPage.playedLine") == label["line"],
          "a click did not set the line: %r != %r" % (page.evaluate("tonvellPage.playedLine"),
                                                      label["line"]))
    check(page.evaluate(HEAD_X) == left + label["ms"] / 1000 * scale,
          "the play-head is not at the clicked line's moment")
    lines = page.evaluate("document.getElementById('listing').value").split("\n")
    check(re.search(r"DB\s", lines[label["line"] - 1]) is not None,
          "the clicked line holds no data: %r" % lines[label["line"] - 1])
    page.evaluate("document.getElementById('arrangement').style.width = ''")


# A stand-in for Web Serial: one port, which records the options it was
# opened with, every write with its time (performance.now()) and every close;
# each write and close is also kept in the local storage (fakeSerialReports),
# which outlives the page: what it did while closing is read there. fakeSerial.failWrites makes writes
# fail; fakeSerial.timerLatenessMs makes every timer of the page that late.
FAKE_SERIAL = """(() => {
  const log = { requested: 0, opens: [], signals: [], writes: [], closes: 0 };
  const report = (entry) => {
    const reports = JSON.parse(localStorage.getItem("fakeSerialReports") || "[]");
    localStorage.setItem("fakeSerialReports", JSON.stringify([...reports, entry]));
  };
  const fake = { log, failWrites: false, timerLatenessMs: 0 };
  class FakePort extends EventTarget {
    getInfo() { return { usbVendorId: 0x1a86, usbProductId: 0x7523 }; }
    async open(options) {
      log.opens.push({ ...options, at: performance.now() });
      this.writable = new WritableStream({
        write(chunk) {
          if (fake.failWrites) {
            throw new Error("write refused");
          }
          const entry = { t: performance.now(), bytes: Array.from(chunk) };
          log.writes.push(entry);
          report({ write: entry.bytes });
        },
      });
    }
    async setSignals(signals) { log.signals.push(signals); }
    async close() {
      log.closes += 1;
      report({ closed: true });
    }
  }
  fake.port = new FakePort();
  const serial = new EventTarget();
  serial.requestPort = async () => { log.requested += 1; return fake.port; };
  serial.getPorts = async () => [];
  Object.defineProperty(Navigator.prototype, "serial", { get: () => serial, configurable: true });
  const setTimeoutOf = window.setTimeout.bind(window);
  window.setTimeout = (callback, ms, ...rest) => setTimeoutOf(callback, (ms || 0) + fake.timerLatenessMs, ...rest);
  window.fakeSerial = fake;
})();"""
NO_SERIAL = "delete Navigator.prototype.serial;"

# What the window's player writes to the instrument for TIMED_LISTING (the
# C++ test of the serial schedule holds the same, checked against the
# player): 3Ch F0h, then the held 3Ch with 80h, 3Ch F1h, a tick that only
# reads a delay, and 3Ch 81h with the six silencing pairs at the end byte.
SILENCING = [0x11, 0x80, 0x11, 0x81, 0x11, 0x82, 0x11, 0x83, 0x11, 0x84, 0x11, 0x85]
TIMED_WRITES = [(10, [0x3C, 0xF0]), (98, [0x3C, 0x80]), (2958, [0x3C, 0xF1]),
                (5862, [0x3C, 0x81] + SILENCING)]
# Forty ticks 22 ms apart, the last with the end byte: a late timer must not
# make every tick after it late.
STEADY_LISTING = "DB 0Eh, 8Ah\n" + "DB 3Ch, F0h, 80h\n" * 40 + "DB 00h\n"
LINE_OPTIONS = {"baudRate": 9600, "dataBits": 8, "parity": "none", "stopBits": 1,
                "flowControl": "none"}


def serial_page(browser, url):
    page = browser.open_page(url)
    page.add_init_script(FAKE_SERIAL)
    page.load()
    return page


def play_on_instrument(page, listing):
    page.evaluate("document.getElementById('listing').value = %s; "
                  "document.getElementById('listing').dispatchEvent(new Event('input')); "
                  "document.getElementById('output-serial').click(); "
                  "document.getElementById('play').click()" % json.dumps(listing))


def written(page):
    return page.evaluate("fakeSerial.log.writes")


def flat(writes):
    return [b for w in writes for b in w["bytes"]]


def check_serial_timing(page, expected, name, late_by=0):
    """The writes of a whole play: the bytes, one write per tick that writes,
    each at its time from the port's opening: never early, and late by at
    most the timers' lateness and a generous margin (a late timer may find
    the next tick due too and write both at once, as the window's player
    does)."""
    writes = written(page)
    check(flat(writes) == [b for _, data in expected for b in data],
          name + ": the bytes written differ: %r" % flat(writes))
    opened = page.evaluate("fakeSerial.log.opens.at(-1).at")
    offsets = [w["t"] - opened for w in writes]
    due = [ms for ms, _ in expected]
    check(len(offsets) == len(due) and
          all(d - 2 <= o <= d + late_by + 400 for o, d in zip(offsets, due)),
          name + ": writes at %r ms, due at %r ms (timers late by %d ms)" % (offsets, due, late_by))


def check_serial(browser, url):
    page = serial_page(browser, url)
    schedule = page.evaluate("(() => { const s = tonvellPage.core.serialSchedule(%s); return {"
                             "silencing: Array.from(s.silencing), ticks: s.ticks.map("
                             "(t) => [t.ms, Array.from(t.bytes)])}; })()" % json.dumps(TIMED_LISTING))
    check(schedule["silencing"] == SILENCING, "the core's silencing bytes: %r" % schedule["silencing"])
    check([t for t in schedule["ticks"] if t[1]] == [list(w) for w in TIMED_WRITES],
          "the core's serial schedule: %r" % schedule["ticks"])

    # The port chosen beforehand, named by its USB identifiers; then a whole
    # play: the port opened as the instrument needs (and not asked for
    # again), the bytes at their times, the port closed at the end.
    page.evaluate("document.getElementById('serial-port').click()")
    note = page.wait_for("tonvellPage.serial.port && document.getElementById('serial-note').textContent")
    check("USB 1A86:7523" in note, "the chosen port is not named: %r" % note)
    play_on_instrument(page, TIMED_LISTING)
    check(page.evaluate("document.getElementById('output-audio').disabled"),
          "the output can be changed while playing")
    page.wait_for("fakeSerial.log.closes === 1 && !tonvellPage.serial.playing")
    log = page.evaluate("fakeSerial.log")
    opens = [{k: v for k, v in o.items() if k != "at"} for o in log["opens"]]
    check(log["requested"] == 1 and opens == [LINE_OPTIONS],
          "the port was not asked for once and opened at 9600 8N1: %r" % log)
    check(log["signals"] == [{"dataTerminalReady": True, "requestToSend": True}],
          "DTR and RTS not raised: %r" % log["signals"])
    check_serial_timing(page, TIMED_WRITES, "instrument")
    check(page.evaluate("tonvellPage.playedLine") == 1 and
          page.evaluate("!document.getElementById('play').disabled"),
          "the end of the listing did not rewind")

    # Timers 15 ms late (less than a tick): every tick is that late, no tick later still.
    steady = page.evaluate("(() => tonvellPage.core.serialSchedule(%s).ticks.map("
                           "(t) => [t.ms, Array.from(t.bytes)]))()" % json.dumps(STEADY_LISTING))
    page.evaluate("fakeSerial.log.writes = []; fakeSerial.timerLatenessMs = 15")
    play_on_instrument(page, STEADY_LISTING)
    page.wait_for("fakeSerial.log.closes === 2 && !tonvellPage.serial.playing")
    page.evaluate("fakeSerial.timerLatenessMs = 0")
    check(len(steady) == 40, "the steady listing's ticks: %d" % len(steady))
    check_serial_timing(page, [t for t in steady if t[1]], "late timers", late_by=15)

    # Stop: the silencing bytes at once and the port closed; Play goes on
    # with the next tick (the held command byte included) 1 ms after.
    page.evaluate("fakeSerial.log.writes = []")
    play_on_instrument(page, TIMED_LISTING)
    page.wait_for("fakeSerial.log.writes.length >= 2")  # in the 2860 ms delay
    page.evaluate("document.getElementById('stop').click()")
    page.wait_for("fakeSerial.log.closes === 3")
    before = flat(written(page))
    check(before[-len(SILENCING):] == SILENCING, "Stop did not silence the instrument: %r" % before)
    played = before[:-len(SILENCING)]
    page.evaluate("fakeSerial.log.writes = []; document.getElementById('play').click()")
    page.wait_for("fakeSerial.log.closes === 4 && !tonvellPage.serial.playing", timeout=30)
    after = written(page)
    check(played + flat(after) == flat([{"bytes": b} for _, b in TIMED_WRITES]),
          "playing on after Stop: %r then %r" % (played, flat(after)))
    opened = page.evaluate("fakeSerial.log.opens.at(-1).at")
    check(after[0]["t"] - opened < 400, "playing on waited for the stopped delay")

    # The port unplugged, a write failing: playing stops and says why.
    for name, act, text in (("unplugged", "fakeSerial.port.dispatchEvent(new Event('disconnect'))",
                             "port is gone"),
                            ("write failed", "fakeSerial.failWrites = true", "failed")):
        page.evaluate("document.getElementById('rewind').click()")
        play_on_instrument(page, STEADY_LISTING)
        page.wait_for("fakeSerial.log.writes.length >= 1 && tonvellPage.serial.playing")
        page.evaluate(act)
        page.wait_for("!tonvellPage.serial.playing")
        check(text in page.evaluate("document.getElementById('messages').textContent"),
              name + ": no message")
        page.evaluate("fakeSerial.failWrites = false; fakeSerial.log.writes = []")
        time.sleep(0.1)
        check(written(page) == [], name + ": writes went on")

    # The page closed while playing: the silencing bytes and the close go out.
    play_on_instrument(page, TIMED_LISTING)
    page.wait_for("fakeSerial.log.writes.length >= 1 && tonvellPage.serial.playing")
    page.evaluate("localStorage.removeItem('fakeSerialReports')")
    page.load()
    reports = page.evaluate("JSON.parse(localStorage.getItem('fakeSerialReports'))")
    check(reports[-2:] == [{"write": SILENCING}, {"closed": True}],
          "closing the page did not silence and close the port: %r" % reports)


def check_serial_from_picture(browser, url, path):
    """Playing on the instrument from a moment clicked on the picture: the
    line and the play-head go there, and Play writes the schedule's ticks
    from that moment on, the first at once."""
    page = serial_page(browser, url)
    page.evaluate("document.getElementById('serial-port').click()")
    page.wait_for("tonvellPage.serial.port !== null && tonvellPage.serial.port !== undefined")
    open_file(page, path)
    show_parts(page)
    page.evaluate("document.getElementById('output-serial').click()")
    label = click_picture_at(page, 1500)
    left, scale = picture_scale(page)
    check(page.evaluate("tonvellPage.playedLine") == label["line"],
          "instrument: a click did not set the line")
    head = page.evaluate(HEAD_X)
    check(head is not None and abs(head - (left + label["ms"] / 1000 * scale)) < 0.01,
          "instrument: the play-head is not at the clicked line's moment: %r" % head)
    ticks = page.evaluate("tonvellPage.core.serialSchedule(document.getElementById('listing').value)"
                          ".ticks.map((t) => [t.ms, Array.from(t.bytes)])")
    expected = [b for ms, data in ticks if ms >= label["ms"] for b in data][:8]
    page.evaluate("document.getElementById('play').click()")
    page.wait_for("fakeSerial.log.writes.flatMap((w) => w.bytes).length >= %d" % len(expected))
    page.evaluate("document.getElementById('stop').click()")
    writes = written(page)
    check(flat(writes)[:len(expected)] == expected,
          "instrument: playing from the clicked moment wrote %r, not %r" % (flat(writes)[:8], expected))
    opened = page.evaluate("fakeSerial.log.opens.at(-1).at")
    check(writes[0]["t"] - opened < 400, "instrument: the clicked moment's tick waited")


def check_no_serial(browser, url, language, text):
    page = browser.open_page(url)
    page.add_init_script(NO_SERIAL)
    if language:
        page.add_init_script(
            "Object.defineProperty(Navigator.prototype, 'language', {get: () => '%s'});" % language)
    page.load()
    check(page.evaluate("document.getElementById('output-serial').disabled"),
          "without Web Serial the instrument can be chosen (%s)" % language)
    note = page.evaluate("document.getElementById('serial-note').textContent")
    check(text in note, "without Web Serial no message (%s): %r" % (language, note))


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
        # A window low enough that the picture starts well below it.
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": 1000, "height": 300, "deviceScaleFactor": 1, "mobile": False})
        page.load()
        for index, path in enumerate(inputs):
            check_file(page, downloads if index == 0 else None, cli, os.path.abspath(path), index == 0)
        check_too_large(page, cli, folder)
        check_edited_listing(page, downloads)
        check_player(page)
        check_play_head(page, os.path.abspath(next(p for p in inputs if p.endswith("demo.mid"))))
        check_choices(page, cli, inputs)
        check_russian(browser, url, folder)
        check_serial(browser, url)
        check_serial_from_picture(browser, url,
                                  os.path.abspath(next(p for p in inputs if p.endswith("demo.mid"))))
        check_no_serial(browser, url, None, "cannot reach serial ports")
        check_no_serial(browser, url, "ru-RU", "не работает с последовательными портами")
    print("web page: %d files checked, %d failures" % (len(inputs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
