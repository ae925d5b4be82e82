// SPDX-License-Identifier: MIT
// The musician's choice of what the six voices play, as the window offers
// it: a check box per MIDI channel (with the channel's number of notes and
// the names the file gives it), the transposition, which notes to keep when
// all six voices sound, and a way back to the defaults. The panel only shows
// and collects the choices, as the texts of the command line's --channels,
// --transpose and --keep; the page converts again when they change.
"use strict";

const TonvellChoices = (() => {
  const CHANNEL_COUNT = 16;
  const DEFAULT_CHANNELS = 9; // channels 1 to 9
  const MAX_TRANSPOSE = 48;
  // In the order of the keep select's captions.
  const KEEP_NAMES = ["new", "old", "high", "low"];
  const KEEP_TEXTS = ["keepNew", "keepOld", "keepHigh", "keepLow"];

  function element(tag, properties = {}, children = []) {
    const made = Object.assign(document.createElement(tag), properties);
    made.append(...children);
    return made;
  }

  // The names a channel's line of the core's summary gives it: the program's
  // General MIDI name and the track's name in guillemets.
  function channelNames(program, track) {
    const names = [];
    if (program) {
      names.push(program);
    }
    const simplified = (track || "").replace(/\s+/g, " ").trim();
    if (simplified) {
      names.push("«" + simplified + "»");
    }
    return names.join(", ");
  }

  // The panel in container; onChange() is called when the musician changes
  // a choice.
  class Panel {
    constructor(container, texts, onChange) {
      this.texts = texts;
      this.channelBoxes = [];
      this.noteCounts = [];
      this.names = [];
      // Two columns of eight channels, as the window lays them out.
      const columns = [element("div"), element("div")];
      const grid = element("div", { className: "channels" }, columns);
      for (let c = 0; c < CHANNEL_COUNT; c++) {
        const box = element("input", { type: "checkbox", id: "channel-" + (c + 1) });
        box.addEventListener("change", onChange);
        const label = element("label", { htmlFor: box.id }, [texts.channel.replace("%1", c + 1)]);
        const count = element("span", { className: "notes" });
        const names = element("span", { className: "names" });
        columns[c < CHANNEL_COUNT / 2 ? 0 : 1].append(element("span", {}, [box, label]), count, names);
        this.channelBoxes.push(box);
        this.noteCounts.push(count);
        this.names.push(names);
      }
      this.transpose = element("input", {
        type: "number",
        id: "transpose",
        min: -MAX_TRANSPOSE,
        max: MAX_TRANSPOSE,
        step: 1,
      });
      this.transpose.addEventListener("change", onChange);
      this.keep = element(
        "select",
        { id: "keep" },
        KEEP_NAMES.map((name, i) => element("option", { value: name }, [texts[KEEP_TEXTS[i]]])),
      );
      this.keep.addEventListener("change", onChange);
      const defaults = element("button", { type: "button", id: "choice-defaults", title: texts.defaultsHint }, [
        texts.defaults,
      ]);
      defaults.addEventListener("click", () => {
        if (!this.isDefault()) {
          this.setDefaults();
          onChange();
        }
      });
      container.replaceChildren(
        element("summary", {}, [texts.choices]),
        element("p", {}, [texts.channelsPlayed]),
        grid,
        element("p", {}, [
          element("label", { htmlFor: "transpose" }, [texts.transposition]),
          " ",
          this.transpose,
        ]),
        element("p", {}, [element("label", { htmlFor: "keep" }, [texts.keepWhenBusy]), " ", this.keep]),
        element("p", {}, [defaults]),
      );
      this.setDefaults();
      this.showChannels("");
    }

    setDefaults() {
      this.channelBoxes.forEach((box, c) => {
        box.checked = c < DEFAULT_CHANNELS;
      });
      this.transpose.value = "0";
      this.keep.value = KEEP_NAMES[0];
    }

    isDefault() {
      return (
        this.channelBoxes.every((box, c) => box.checked === c < DEFAULT_CHANNELS) &&
        this.transpose.value === "0" &&
        this.keep.value === KEEP_NAMES[0]
      );
    }

    // The choices as the command line's options take them: the channels
    // ticked as a list of numbers ("1,3,4"), "" for none.
    values() {
      const ticked = [];
      this.channelBoxes.forEach((box, c) => box.checked && ticked.push(c + 1));
      return { channels: ticked.join(","), transpose: this.transpose.value, keep: this.keep.value };
    }

    // Shows what each channel of the converted file holds: the core's
    // summary, a line per channel of notes, program name and track name
    // separated by tabs. Channels without notes are greyed.
    showChannels(summary) {
      const lines = summary.split("\n");
      for (let c = 0; c < CHANNEL_COUNT; c++) {
        const [notes, program, track] = (lines[c] || "0").split("\t");
        this.noteCounts[c].textContent = this.texts.notes.replace("%1", Number(notes) || 0);
        this.names[c].textContent = channelNames(program, track);
        this.names[c].title = this.names[c].textContent;
        const used = Number(notes) > 0;
        this.noteCounts[c].classList.toggle("unused", !used);
        this.names[c].classList.toggle("unused", !used);
      }
    }
  }

  return { Panel };
})();
