// SPDX-License-Identifier: MIT
// Playing on the instrument through Web Serial: the bytes of the core's
// serial schedule (what the window's player writes to the line, tick by tick)
// written to a port opened at 9600 baud, 8N1, each tick at its time counted
// from the moment playing began. The port is opened at Play and closed at
// Stop, as the window does, and silenced at Stop, at the end and when the
// page goes away.
"use strict";

const TonvellSerial = (() => {
  // The instrument's line, as the window sets it up.
  const LINE = { baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };
  // A tick later than this restarts the schedule from now instead of
  // hurrying to catch up, as the window's player does.
  const LONGEST_CATCH_UP_MS = 100;
  // Playing on after Stop: the next tick comes 1 ms after Play, as the
  // window's timer runs after Stop.
  const RESUME_AFTER_MS = 1;
  // The position is the time of the last tick written; a position this much
  // before a tick's time makes that tick the next one.
  const MOVED_BEFORE_MS = 0.001;

  // Web Serial is there only in Chromium-based browsers, on secure pages.
  const supported = () => typeof navigator !== "undefined" && "serial" in navigator && !!navigator.serial;

  // How a port is named to the user: its USB identifiers when it has them.
  function portName(port) {
    const info = typeof port.getInfo === "function" ? port.getInfo() : {};
    const hex = (value) => value.toString(16).toUpperCase().padStart(4, "0");
    return info.usbVendorId !== undefined
      ? "USB " + hex(info.usbVendorId) + ":" + hex(info.usbProductId || 0)
      : "";
  }

  // An opened port and its writer; writes go out in the order made.
  class Line {
    static async open(port) {
      await port.open(LINE);
      if (typeof port.setSignals === "function") {
        // The window raises both; lines without modem signals work without.
        await port.setSignals({ dataTerminalReady: true, requestToSend: true }).catch(() => {});
      }
      return new Line(port, port.writable.getWriter());
    }

    constructor(port, writer) {
      this.port = port;
      this.writer = writer;
    }

    // Queues bytes; onFailure(error) when they do not go out.
    write(bytes, onFailure) {
      this.writer.write(bytes).catch(onFailure);
    }

    // Queues last (if given) and closes the port once everything queued went
    // out. The writes are queued at once, so they go out even when the page
    // is going away; never rejects.
    close(last) {
      if (last && last.length > 0) {
        this.writer.write(last).catch(() => {});
      }
      const closed = this.writer.close().catch(() => {});
      return closed
        .then(() => this.writer.releaseLock())
        .then(() => this.port.close())
        .catch(() => {});
    }
  }

  // The instrument as the page's second output: the choice between browser
  // sound and the instrument, the port, and the player of the schedule.
  // onLine(number) follows the played line; onChange() after every change of
  // state; showMessage(text) tells what went wrong.
  class Output {
    constructor(texts, onLine, onChange, showMessage) {
      this.texts = texts;
      this.onLine = onLine;
      this.onChange = onChange;
      this.showMessage = showMessage;
      this.port = null;
      this.line = null;
      this.opening = false;
      this.closing = Promise.resolve();
      this.session = 0; // counts plays and stops: a stale step or open does nothing
      this.timer = null;
      this.schedule = null;
      this.labels = [];
      this.positionMs = null; // the time of the last tick written; null at the top
      this.byId = (id) => document.getElementById(id);
      this.setUpChoice();
      window.addEventListener("pagehide", () => this.stop());
    }

    setUpChoice() {
      const instrument = this.byId("output-serial");
      const choose = this.byId("serial-port");
      if (!supported()) {
        instrument.disabled = true;
        choose.hidden = true;
        this.note(this.texts.noSerial);
        return;
      }
      choose.addEventListener("click", () => this.choosePort().catch(() => {}));
      for (const radio of document.querySelectorAll("input[name=output]")) {
        radio.addEventListener("change", () => this.showPort());
      }
      // A port this page was allowed before is taken again without asking.
      navigator.serial.getPorts().then(
        (ports) => {
          if (!this.port && ports.length > 0) {
            this.usePort(ports[0]);
          }
        },
        () => {},
      );
      this.showPort();
    }

    note(text) {
      this.byId("serial-note").textContent = text;
    }

    showPort() {
      if (!supported()) {
        return;
      }
      const name = this.port ? portName(this.port) : "";
      this.note(this.port ? this.texts.portChosen + (name ? " " + name : "") : this.texts.noPortChosen);
    }

    usePort(port) {
      this.port = port;
      port.addEventListener("disconnect", () => {
        if (this.port === port) {
          this.port = null;
          this.fail(this.texts.serialLost);
          this.showPort();
        }
      });
      this.showPort();
    }

    // Asks the user for the instrument's port (the browser's own list).
    async choosePort() {
      const port = await navigator.serial.requestPort();
      this.usePort(port);
      this.byId("output-serial").checked = true;
      return port;
    }

    // True when the instrument is the output chosen.
    get chosen() {
      return supported() && this.byId("output-serial").checked;
    }

    get playing() {
      return this.line !== null || this.opening;
    }

    // The output can be changed only while nothing plays, as in the window.
    enableChoice(enabled) {
      for (const radio of document.querySelectorAll("input[name=output]")) {
        radio.disabled = !enabled || (radio.id === "output-serial" && !supported());
      }
      this.byId("serial-port").disabled = !enabled;
    }

    // Plays schedule (core.serialSchedule of the listing) from where the last
    // Stop left it; plan (core.schedule of the same listing) gives the lines.
    async play(plan, schedule) {
      if (this.playing) {
        return;
      }
      if (this.schedule !== schedule) {
        this.schedule = schedule;
        this.positionMs = this.positionMs === null ? null : Math.min(this.positionMs, schedule.end);
      }
      this.labels = plan.labels;
      const session = ++this.session;
      this.opening = true;
      this.onChange();
      let line;
      try {
        const port = this.port || (await this.choosePort());
        await this.closing;
        line = await Line.open(port);
      } catch (error) {
        if (session === this.session) {
          this.opening = false;
          this.showMessage(this.texts.serialFailed + error.message);
          this.onChange();
        }
        return;
      }
      if (session !== this.session) {
        this.closing = line.close(); // stopped while the port opened
        return;
      }
      this.opening = false;
      this.line = line;
      this.onChange();
      this.run(session);
    }

    // Writes the ticks from the one after positionMs on, each at its time
    // from the anchor: a late timer makes that tick late, never the ones
    // after it.
    run(session) {
      const ticks = this.schedule.ticks;
      let next = 0;
      let anchor = performance.now();
      if (this.positionMs !== null) {
        next = ticks.findIndex((tick) => tick.ms > this.positionMs);
        next = next < 0 ? ticks.length : next;
        anchor -= next < ticks.length ? ticks[next].ms - RESUME_AFTER_MS : 0;
      }
      const step = () => {
        if (session !== this.session) {
          return;
        }
        const now = performance.now();
        if (next < ticks.length && now - (anchor + ticks[next].ms) > LONGEST_CATCH_UP_MS) {
          anchor = now - ticks[next].ms;
        }
        while (next < ticks.length && anchor + ticks[next].ms <= now) {
          const tick = ticks[next++];
          if (tick.bytes.length > 0) {
            this.line.write(tick.bytes, (error) => this.fail(this.texts.serialWriteFailed + error.message, session));
          }
          this.positionMs = tick.ms;
        }
        if (this.positionMs !== null) {
          this.showLine(this.positionMs);
        }
        if (next >= ticks.length) {
          this.finish();
          return;
        }
        this.timer = setTimeout(step, anchor + ticks[next].ms - performance.now());
      };
      step();
    }

    showLine(ms) {
      this.onLine(TonvellPlayer.lineAt(this.labels, ms));
    }

    // Ends playing: the port is silenced with silencing (if given) and closed.
    halt(silencing) {
      this.session += 1;
      clearTimeout(this.timer);
      const line = this.line;
      this.line = null;
      this.opening = false;
      if (line) {
        this.closing = line.close(silencing);
      }
    }

    // The listing's end: its last tick wrote the silencing bytes already.
    finish() {
      this.halt(null);
      this.positionMs = null;
      this.onLine(1);
      this.onChange();
    }

    // The port is gone or a write failed: playing stops, and says why. The
    // position stays, as after Stop.
    fail(message, session = this.session) {
      if (session !== this.session || !this.playing) {
        return;
      }
      this.halt(null);
      this.showMessage(message);
      this.onChange();
    }

    // While stopped: the next Play starts with the first tick at or after
    // ms (a click on the picture), line being the listing's line there.
    moveTo(ms, line) {
      if (this.playing) {
        return;
      }
      this.positionMs = ms > 0 ? ms - MOVED_BEFORE_MS : null;
      this.onLine(line);
    }

    stop() {
      if (!this.playing) {
        return;
      }
      this.halt(this.schedule.silencing);
      this.onChange();
    }

    rewind() {
      this.stop();
      this.positionMs = null;
      this.onLine(1);
    }

    // A new listing: the next Play starts at its top.
    reset() {
      this.rewind();
      this.schedule = null;
    }
  }

  return { Output, supported, LINE };
})();
