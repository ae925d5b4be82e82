// SPDX-License-Identifier: MIT
// The page: a MIDI file chosen or dropped is converted by the core; the
// reports and the listing are shown as the window shows them, and the
// (possibly edited) listing is saved in the three file forms.
"use strict";

(() => {
  const texts = TonvellTexts.forLanguage(navigator.language);
  const byId = (id) => document.getElementById(id);
  const fileInput = byId("midi-file");
  const listing = byId("listing");
  const saveButtons = document.querySelectorAll("#save button");
  const MIDI_HEADER = [0x4d, 0x54, 0x68, 0x64]; // "MThd"
  let core = null;
  let sourceName = ""; // the file the listing came from
  let sourceBytes = null; // its bytes, converted again when a choice changes
  // What scripts and tests wait on: the number of files shown so far.
  const page = { conversions: 0, ready: false };
  window.tonvellPage = page;

  document.documentElement.lang = TonvellTexts.languageOf(navigator.language);
  for (const element of document.querySelectorAll("[data-text]")) {
    element.textContent = texts[element.dataset.text];
  }
  document.title = texts.title;

  function showMessages(lines) {
    byId("messages").textContent = lines.filter((line) => line !== "").join("\n");
  }

  function beginsAsMidi(bytes) {
    return bytes.length >= MIDI_HEADER.length && MIDI_HEADER.every((b, i) => bytes[i] === b);
  }

  // The arrangement picture: the core's SVG, parsed as an XML document (a
  // picture, never markup of the page) and shown in place.
  function showPicture(svg) {
    const box = byId("arrangement");
    const parsed = svg ? new DOMParser().parseFromString(svg, "image/svg+xml").documentElement : null;
    if (!parsed || parsed.nodeName !== "svg") {
      box.textContent = texts.noArrangement;
      playHead.setPicture(null);
      return;
    }
    box.replaceChildren(document.importNode(parsed, true));
    playHead.setPicture(box.firstElementChild);
  }

  const playedLineMark = new TonvellPlayedLine.Mark(listing, byId("played-line"));
  // The listing's number of lines, counted again only once its text changed:
  // it may be long, and the played line moves many times a second.
  let lineCount = null;
  listing.addEventListener("input", () => {
    lineCount = null;
  });
  // The listing's line number (from 1) shown as played: marked in the box.
  function showPlayedLine(number) {
    byId("line-label").textContent = texts.line + " " + number;
    if (playedLineMark.index !== number - 1) {
      lineCount = lineCount ?? listing.value.split("\n").length;
      playedLineMark.show(Math.min(Math.max(number - 1, 0), lineCount - 1));
    }
    page.playedLine = number;
    updatePlayerButtons();
  }

  // The player reports the line each frame while playing, and line 1 when
  // rewound (standing at 0, stopped): the play-head follows.
  const playHead = new TonvellPlayHead.PlayHead(byId("arrangement"));
  // The play-head and the line mark follow an output; both go when it
  // stands at the top, stopped.
  function followPlayHead(output) {
    if (output.playing || output.positionMs > 0) {
      playHead.place(output.positionMs, output.playing);
    } else {
      playHead.reset();
      playedLineMark.hide();
    }
  }
  const player = new TonvellPlayer.Player((line) => {
    showPlayedLine(line);
    followPlayHead(player);
  });
  let plan = null; // the schedule of planText
  let planText = null;
  page.player = player;
  page.playHead = playHead;
  // The instrument through Web Serial, the other output.
  const serial = new TonvellSerial.Output(
    texts,
    (line) => {
      showPlayedLine(line);
      followPlayHead(serial);
    },
    updatePlayerButtons,
    (text) => showMessages([text]),
  );
  let serialPlan = null; // the instrument's schedule of planText, made when first played
  page.serial = serial;

  function updatePlayerButtons() {
    const playing = player.playing || serial.playing;
    byId("play").disabled = playing || listing.value === "";
    byId("stop").disabled = !playing;
    serial.enableChoice(!playing);
  }

  function currentPlan() {
    if (planText !== listing.value) {
      planText = listing.value;
      plan = core.schedule(planText);
      serialPlan = null;
    }
    return plan;
  }

  function play() {
    const plan = currentPlan();
    if (serial.chosen) {
      serialPlan = serialPlan || core.serialSchedule(planText);
      serial.play(plan, serialPlan);
    } else {
      player.play(plan);
    }
    updatePlayerButtons();
  }

  // A click on the picture while stopped puts the player on the listing's
  // line of that moment: the first line played at or after it.
  byId("arrangement").addEventListener("click", (event) => {
    const svg = byId("arrangement").firstElementChild;
    if (player.playing || serial.playing || listing.value === "" || !playHead.svg || svg !== playHead.svg) {
      return;
    }
    const bounds = svg.getBoundingClientRect();
    const x = ((event.clientX - bounds.left) * Number(svg.getAttribute("width"))) / bounds.width;
    const ms = playHead.msAt(x);
    const label = currentPlan().labels.find((l) => l.ms >= ms);
    if (label && serial.chosen) {
      serial.moveTo(label.ms, label.line);
    } else if (label) {
      player.moveTo(plan, label.ms, label.line);
    }
  });

  // The event log and the picture, made from the file's bytes again when
  // first looked at (on_demand.js); page.parts holds what was made for tests.
  page.parts = { eventLog: null, svg: null };
  function makePart(name, source, wanted) {
    const text = source ? core.convert(source.bytes, source.name, wanted, source.choices)[name] : "";
    page.parts[name] = text;
    return text;
  }
  const eventLogPart = new TonvellOnDemand.Part((source) => {
    byId("event-log").value = makePart("eventLog", source, { picture: false });
  });
  const picturePart = new TonvellOnDemand.Part((source) => {
    showPicture(makePart("svg", source, { eventLog: false }));
  });
  TonvellOnDemand.whileOpen(byId("event-log-box"), eventLogPart);
  TonvellOnDemand.whileInView(byId("picture"), picturePart);

  // source: the file's {bytes, name, choices} when it was converted.
  function show(result, notice, source = null) {
    byId("input-report").textContent = result.inputReport;
    byId("statistics").textContent = result.statistics;
    page.parts = { eventLog: null, svg: null };
    byId("event-log").value = "";
    byId("arrangement").textContent = "";
    playHead.setPicture(null);
    eventLogPart.setSource(result.refused ? null : source);
    picturePart.setSource(result.refused ? null : source);
    player.reset();
    serial.reset();
    listing.value = result.listing;
    lineCount = null;
    listing.scrollTop = 0;
    updatePlayerButtons();
    showMessages([notice, result.warnings.trimEnd()]);
    choices.showChannels(result.channels);
    for (const button of saveButtons) {
      button.disabled = false;
    }
    page.lastResult = result;
    page.conversions += 1;
    document.dispatchEvent(new CustomEvent("tonvell-converted", { detail: result }));
  }

  const choices = new TonvellChoices.Panel(byId("choices"), texts, () => convertSource());
  page.choices = choices;

  // Converts the file last opened with the choices shown; a choice that does
  // not read is told and leaves the page as it was.
  function convertSource() {
    if (!core || !sourceBytes) {
      return;
    }
    const chosen = choices.values();
    const result = core.convert(sourceBytes, sourceName, { eventLog: false, picture: false }, chosen);
    if (result.choiceError) {
      showMessages([texts.badChoice, result.choiceError]);
      page.choiceError = result.choiceError;
      page.conversions += 1;
      return;
    }
    page.choiceError = "";
    show(result, result.refused || beginsAsMidi(sourceBytes) ? "" : texts.notMidi, {
      bytes: sourceBytes,
      name: sourceName,
      choices: chosen,
    });
  }

  async function open(file) {
    if (!core || !file) {
      return;
    }
    sourceName = file.name;
    sourceBytes = null;
    if (file.size > core.maxInputBytes) {
      // Refused as the programs refuse it, before a byte is read.
      show(core.refuseTooLarge(file.size), "");
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      showMessages([texts.cannotRead + error.message]);
      page.conversions += 1;
      return;
    }
    sourceBytes = bytes;
    convertSource();
  }

  // The name the window proposes: the input's name without its extension.
  function savedStem() {
    const dot = sourceName.lastIndexOf(".");
    return (dot < 0 ? sourceName : sourceName.slice(0, dot)) || "listing";
  }
  page.savedStem = savedStem;

  // The bytes of the listing box's text saved as type: what Save downloads.
  function fileBytes(type) {
    return core.render(listing.value, type);
  }
  // For tests: the bytes Save would download, in base64.
  page.fileBytesBase64 = (type) => btoa(Array.from(fileBytes(type), (b) => String.fromCharCode(b)).join(""));

  function save(type) {
    const bytes = fileBytes(type);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = savedStem() + "." + type;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  byId("play").addEventListener("click", play);
  byId("stop").addEventListener("click", () => {
    player.stop();
    serial.stop();
    updatePlayerButtons();
  });
  byId("rewind").addEventListener("click", () => {
    player.rewind();
    serial.rewind();
    updatePlayerButtons();
  });
  listing.addEventListener("input", updatePlayerButtons);
  fileInput.addEventListener("change", () => open(fileInput.files[0]));
  for (const button of saveButtons) {
    button.addEventListener("click", () => save(button.dataset.type));
  }
  const dropZone = document.body;
  dropZone.addEventListener("dragover", (event) => {
    event.preventDefault();
    byId("drop-zone").classList.add("dragging");
  });
  dropZone.addEventListener("dragleave", () => byId("drop-zone").classList.remove("dragging"));
  dropZone.addEventListener("drop", (event) => {
    event.preventDefault();
    byId("drop-zone").classList.remove("dragging");
    open(event.dataTransfer.files[0]);
  });

  TonvellCoreApi.load().then(
    (loaded) => {
      core = loaded;
      page.core = loaded;
      page.ready = true;
      byId("status").textContent = "";
      if (fileInput.files[0]) {
        open(fileInput.files[0]);
      }
    },
    (error) => {
      byId("status").textContent = String(error);
    },
  );
})();
