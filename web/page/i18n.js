// SPDX-License-Identifier: MIT
// The page's texts in English and Russian, chosen by the browser's language.
// The Russian captions are the window's.
"use strict";

const TonvellTexts = (() => {
  const texts = {
    en: {
      title: "MIDI-to-ZUM converter",
      chooseFile: "MIDI file:",
      dropHint: "or drop a MIDI file here",
      inputReport: "Input file:",
      statistics: "Output file:",
      eventLog: "Event log",
      listing: "Listing",
      save: "Save as",
      noData: "No data",
      noFile: "No file loaded",
      loading: "Loading the converter…",
      notMidi:
        "This file is not a MIDI file: it does not begin with the header MThd.\nChoose a file in the MIDI format (*.mid).",
      cannotRead: "The file cannot be read: ",
      arrangement: "Arrangement",
      noArrangement: "No arrangement: convert a MIDI file first.",
      edited: "The listing was edited: the picture shows the converted file.",
      player: "Player",
      play: "Play",
      stop: "Stop",
      rewind: "| <--",
      line: "Line:",
      device: "Play on",
      webAudio: "this computer (Web Audio)",
      serial: "the instrument (serial port, 9600 8N1)",
      noSerial:
        "This browser cannot reach serial ports: to play on the instrument, use Chrome, Edge or Opera, with the page opened from a file or over https://.",
      serialFailed: "The serial port cannot be opened: ",
      choices: "Channels and notes",
      channelsPlayed: "Channels the voices play:",
      channel: "Channel %1",
      notes: "%1 notes",
      transposition: "Transposition, semitones:",
      keepWhenBusy: "When all six voices are busy:",
      keepNew: "the new note takes a voice",
      keepOld: "the sounding notes stay",
      keepHigh: "the highest notes stay (melody)",
      keepLow: "the lowest notes stay (bass)",
      defaults: "Defaults",
      defaultsHint: "Channels 1–9, no transposition, the new note takes a voice",
      badChoice: "The file was not converted again: a choice is not valid.",
      choosePort: "Choose port…",
      noPortChosen: "No port chosen yet: Play asks for one.",
      portChosen: "Port chosen:",
      serialLost: "The instrument's port is gone (unplugged?): playing stopped.",
      serialWriteFailed: "Writing to the instrument's port failed, playing stopped: ",
    },
    ru: {
      title: "MIDI-to-ZUM converter",
      chooseFile: "MIDI-файл:",
      dropHint: "или перетащите MIDI-файл сюда",
      inputReport: "Входной файл:",
      statistics: "Выходной файл:",
      eventLog: "События",
      listing: "Листинг",
      save: "Сохранить как",
      noData: "Нет данных",
      noFile: "Файл не загружен",
      loading: "Загрузка конвертера…",
      notMidi:
        "Этот файл не является MIDI-файлом: он не начинается с заголовка MThd.\nВыберите файл в формате MIDI (*.mid).",
      cannotRead: "Файл не прочитан: ",
      arrangement: "Аранжировка",
      noArrangement: "Аранжировки нет: сначала откройте MIDI-файл.",
      edited: "Листинг изменён: картинка показывает исходный файл.",
      player: "Проигрыватель",
      play: "Play",
      stop: "Stop",
      rewind: "| <--",
      line: "Line:",
      device: "Выбор устройства для проигрывания",
      webAudio: "этот компьютер (Web Audio)",
      serial: "инструмент (последовательный порт, 9600 8N1)",
      noSerial:
        "Этот браузер не работает с последовательными портами: для игры на инструменте откройте страницу (из файла или по https://) в Chrome, Edge или Opera.",
      serialFailed: "Последовательный порт не открыт: ",
      choices: "Каналы и ноты",
      channelsPlayed: "Каналы, которые играют голоса:",
      channel: "Канал %1",
      notes: "%1 нот",
      transposition: "Транспонирование, полутонов:",
      keepWhenBusy: "Когда заняты все шесть голосов:",
      keepNew: "новая нота берёт голос",
      keepOld: "звучащие ноты остаются",
      keepHigh: "остаются верхние ноты (мелодия)",
      keepLow: "остаются нижние ноты (бас)",
      defaults: "По умолчанию",
      defaultsHint: "Каналы 1–9, без транспонирования, новая нота берёт голос",
      badChoice: "Файл не преобразован заново: выбор недопустим.",
      choosePort: "Выбрать порт…",
      noPortChosen: "Порт ещё не выбран: Play предложит выбрать.",
      portChosen: "Выбран порт:",
      serialLost: "Порт инструмента пропал (отключён?): проигрывание остановлено.",
      serialWriteFailed: "Запись в порт инструмента не удалась, проигрывание остановлено: ",
    },
  };

  // "ru", "ru-RU", … choose Russian; every other language English.
  function languageOf(tag) {
    return /^ru\b/i.test(tag || "") ? "ru" : "en";
  }

  return {
    languageOf,
    forLanguage: (tag) => texts[languageOf(tag)],
  };
})();
