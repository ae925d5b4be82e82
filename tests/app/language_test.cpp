// SPDX-License-Identifier: MIT
// The window speaks the system's language. On a Russian system Qt's own parts
// (the save dialog, its question before replacing a file, the buttons of
// message boxes) and the program's own texts (the output list's entries, the
// built-in synthesizer's messages, the questions and notices) are Russian; on
// any other they are English. The window's fixed captions and messages are
// the same in both. The test sets the system's language itself, before the
// application starts, so it needs no locale installed on the machine:
// Russian, or English when its first argument is "C".

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/arrangement_window.h"
#include "app/listing_guard.h"
#include "app/listing_recovery.h"
#include "app/tform1.h"
#include "app/tonvell_application.h"
#include "app/transport_view.h"
#include "test_support.h"
#ifdef TONVELL_HAVE_SYNTH
#include "playback/fluid_synth_backend.h"
#include "playback/soundfont_lookup.h"
#endif

using tonvell::test::RecordingMessageBoxes;
using tonvell::test::ShownBox;
using tonvell::test::WhenModal;
using tonvell::test::WriteFile;

namespace {

// A button's text as the user reads it: without the "&" of its shortcut.
QString Shown(const QAbstractButton* button) {
    // A null button gives an empty string. Every "&" is removed, so a literal ampersand written as
    // "&&" vanishes as well.
    return button ? QString(button->text()).remove(QLatin1Char('&')) : QString();
}

// Gathers the shown texts of all of a box's buttons. A null box, such as a dialog without a
// QDialogButtonBox, gives an empty list.
QStringList ButtonTexts(const QDialogButtonBox* box) {
    QStringList texts;
    if (box) {
        for (const QAbstractButton* button : box->buttons()) {
            texts << Shown(button);
        }
    }
    // Sorted so the comparison does not depend on the order in which the box lays out its buttons.
    texts.sort();
    return texts;
}

// Reads the system locale, which main fixes through LANG before the application is built. So the
// answer follows the test's first argument, not the machine's settings.
bool Russian() {
    return QLocale::system().language() == QLocale::Russian;
}

// The window's sound outputs: the built-in synthesizer, which cannot load its
// library, where it is built.
tonvell::playback::SoundBackends Outputs() {
    // Without TONVELL_HAVE_SYNTH no output is added and the list stays empty.
    tonvell::playback::SoundBackends backends;
#ifdef TONVELL_HAVE_SYNTH
    tonvell::playback::FluidSynthBackend::Setup setup;
    // The library counts as installable but never loads. That is the case the "synthesizer fails"
    // row expects: a message asking to install the package.
    setup.libraryInstallable = [] { return true; };
    setup.loadLibrary = []() -> const tonvell::playback::FluidApi* { return nullptr; };
    backends.midi.push_back(std::make_unique<tonvell::playback::FluidSynthBackend>(setup));
#endif
    return backends;
}

}  // namespace

// Holds two kinds of check. A data-driven check compares each row's shown text with the English or
// Russian column, whichever matches the system language. A second check, run on Russian systems
// only, looks at Qt's own save dialog and its replace question.
class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textsInTheSystemsLanguage_data();
    void textsInTheSystemsLanguage();
    void saveDialogAndQuestionInRussian();

private:
    // What the window shows for a row of the table, by the row's name.
    QString ShownFor(const QString& row);
    // Returns the text of the first message box shown while the action runs. If no box is shown it
    // returns "(no message)", so a missing message fails the comparison instead of reading an
    // empty vector.
    QString FirstBoxAfter(const std::function<void()>& action);

    // A fresh temporary folder for each test, in which the rows write their files.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    // The boxes the window shows, recorded through the RecordingMessageBoxes handed to it in init.
    // FirstBoxAfter reads them.
    std::vector<ShownBox> boxes_;
};

// Qt calls this before every test function and before every data row, so each row gets a new
// window and an empty folder. The file list is pointed at that folder before any row writes into
// it.
void LanguageTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    boxes_.clear();
    form_ = std::make_unique<TForm1>(Outputs());
    form_->SetMessageBoxes(std::make_unique<RecordingMessageBoxes>(boxes_));
    form_->DirectoryListBox1->SetDirectory(dir_->path());
}

void LanguageTest::cleanup() {
    // The window goes first, while the folder it lists still exists.
    form_.reset();
    dir_.reset();
}

QString LanguageTest::FirstBoxAfter(const std::function<void()>& action) {
    // Cleared first so that only boxes shown by this action are counted.
    boxes_.clear();
    action();
    return boxes_.empty() ? QStringLiteral("(no message)") : boxes_.front().text;
}

// Maps each row name to a lambda, and only the lambda for the asked row runs. Side effects such as
// writing x.mid or setting TONVELL_SOUNDFONT therefore happen for that row alone. An unknown name
// gives "(no such row)", which fails the comparison.
QString LanguageTest::ShownFor(const QString& row) {
    TForm1& f = *form_;
    // Writes the bytes to x.mid, rereads the folder and selects the file. The "not a MIDI file"
    // and "long delta" rows expect their message to follow from that selection.
    const auto convert = [&](const QByteArray& bytes) {
        return FirstBoxAfter([&] {
            WriteFile(dir_->filePath(QStringLiteral("x.mid")), bytes);
            f.DirectoryListBox1->SetDirectory(dir_->path());
            // If this check fails, it records the failure and returns from this inner lambda only.
            // FirstBoxAfter then still returns a text.
            QVERIFY(f.FileListBox1->SelectFile(QStringLiteral("x.mid")));
        });
    };
    const std::map<QString, std::function<QString()>> shown = {
        {"output none", [&] { return f.ComboBox11->itemText(0); }},
        {"not a MIDI file", [&] { return convert("This is text.\n"); }},
        {"question", [] { return tonvell::app::ListingEditedQuestion(); }},
        {"question on close", [] { return tonvell::app::ListingEditedOnCloseQuestion(); }},
        {"recovered listing",
         [] { return tonvell::app::RecoveryNoticeText({QStringLiteral("/home/u/a.txt")}); }},
#ifdef TONVELL_HAVE_SYNTH
        {"synthesizer", [&] { return f.ComboBox11->itemText(1); }},
        {"synthesizer fails",
         [&] {
             // Index 1 is the synthesizer entry, and a one-line listing gives Play something to
             // play. Because the library cannot load, the click should bring the failure message.
             f.ComboBox11->setCurrentIndex(1);
             f.Memo2->setPlainText(QStringLiteral("DB 00h"));
             return FirstBoxAfter([&] { QTest::mouseClick(f.Button4, Qt::LeftButton); });
         }},
        {"chosen SoundFont",
         [&] {
             // Points the variable at a folder, not a SoundFont file. It is unset right after the
             // lookup so later rows and tests do not see it. The expected text's %1 becomes this
             // same path in textsInTheSystemsLanguage.
             qputenv("TONVELL_SOUNDFONT", QFile::encodeName(dir_->path()));
             const std::string problem = tonvell::playback::ChosenSoundFontProblem();
             qunsetenv("TONVELL_SOUNDFONT");
             return QString::fromStdString(tonvell::playback::FluidSynthBackend::FailureText(
                 tonvell::playback::FluidSynthBackend::Failure::ChosenSoundFont, problem));
         }},
#endif
        {"transport",
         [&] {
             tonvell::app::TransportView& transport = *f.Transport();
             // Expected: bar 3 appears on the first line, voice 0 shows C4 and voice 1, with code
             // 0, shows as silent.
             transport.SetBar(3);
             transport.SetVoices({0x51, 0, 0, 0, 0, 0});
             return transport.toolTip().section(u'\n', 0, 2);
         }},
        {"opened listing's picture",
         [&] {
             const QString path = dir_->filePath(QStringLiteral("tune.inc"));
             WriteFile(path, "DB 51h, F0h\nDB 8Ah\nDB 51h, 80h\nDB 00h\n");
             f.OpenListingFile(path);
             f.ShowArrangementWindow();
             QStringList shown;
             // The labels are found by their object names, and their texts are joined with a
             // newline so one row can hold both.
             for (const char* name : {"title", "statistics"}) {
                 shown << f.ArrangementWindow()->findChild<QLabel*>(QLatin1String(name))->text();
             }
             return shown.join(u'\n');
         }},
        // The fixed captions and messages of the window, in every language.
        {"title", [&] { return f.windowTitle(); }},
        {"convert", [&] { return f.Button2->text(); }},
        {"input", [&] { return f.GroupBox2->title(); }},
        {"save", [&] { return f.Button3->text(); }},
        {"player", [&] { return f.GroupBox3->title(); }},
        {"play", [&] { return f.Button4->text(); }},
        {"line", [&] { return f.Label2->text(); }},
        {"first instrument", [&] { return f.ComboBox12->itemText(0); }},
        {"long delta", [&] { return convert(tonvell::test::LongDeltaFile()); }},
    };
    const auto found = shown.find(row);
    return found == shown.end() ? QStringLiteral("(no such row)") : found->second();
}

void LanguageTest::textsInTheSystemsLanguage_data() {
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    // Converts the UTF-8 literals, so the Cyrillic columns reach QString intact.
    const auto row = [](const char* name, const char* english, const char* russian) {
        QTest::newRow(name) << QString::fromUtf8(english) << QString::fromUtf8(russian);
    };
    row("output none", "none", "нет");
    row("not a MIDI file",
        "This file is not a MIDI file: it does not begin with the header MThd.\n"
        "Choose a file in the MIDI format (*.mid).",
        "Этот файл не является MIDI-файлом: он не начинается с заголовка MThd.\n"
        "Выберите файл в формате MIDI (*.mid).");
    row("question", "The listing was changed. Save the changes before converting another file?",
        "Листинг был изменён. Сохранить изменения перед обработкой другого файла?");
    row("question on close",
        "The listing was changed. Save the changes before closing the program?",
        "Листинг был изменён. Сохранить изменения перед закрытием программы?");
    row("recovered listing",
        "The program was closed by a signal, and the edited listing was kept in the file:\n"
        "/home/u/a.txt",
        "Программа была закрыта сигналом, и изменённый листинг сохранён в файле:\n"
        "/home/u/a.txt");
#ifdef TONVELL_HAVE_SYNTH
    row("synthesizer", "Built-in synthesizer (FluidSynth)", "Встроенный синтезатор");
    row("synthesizer fails",
        "The built-in synthesizer needs the FluidSynth library, which cannot be loaded. "
        "Install the package libfluidsynth3.",
        "Встроенному синтезатору нужна библиотека FluidSynth, а её не удаётся загрузить. "
        "Установите пакет libfluidsynth3.");
    // A message with a message inside it, both in the one language; %1 is
    // the folder chosen as the SoundFont.
    row("chosen SoundFont",
        "The built-in synthesizer cannot take the SoundFont you chose (TONVELL_SOUNDFONT "
        "names %1: a folder, not a SoundFont). Correct TONVELL_SOUNDFONT, or unset it to use "
        "the system's.",
        "Встроенный синтезатор не может взять выбранный вами SoundFont (TONVELL_SOUNDFONT "
        "указывает на %1: папка, а не SoundFont). Исправьте TONVELL_SOUNDFONT или уберите эту "
        "переменную, чтобы звучал системный.");
#endif
    row("transport", "0:00 / 0:00, bar 3\nvoice 0: C4\nvoice 1: silent",
        "0:00 / 0:00, такт 3\nголос 0: C4\nголос 1: молчит");
    row("opened listing's picture",
        "Listing opened from a file: tune.inc\nNotes: 1 · voices used: 1 · playing time 0:00",
        "Листинг из файла: tune.inc\nНот: 1 · голосов занято: 1 · время звучания 0:00");
    // These rows hold the same text in both columns, so they pass whichever language is set.
    row("title", "MIDI-to-ZUM converter", "MIDI-to-ZUM converter");
    row("convert", "Обработать! -->", "Обработать! -->");
    row("input", "Входной файл:", "Входной файл:");
    row("save", "Сохранить...", "Сохранить...");
    row("player", "Проигрыватель", "Проигрыватель");
    row("play", "Play", "Play");
    row("line", "Line:", "Line:");
    row("first instrument", "00 Piano", "00 Piano");
    row("long delta", "Time field is too long", "Time field is too long");
}

// Example: on ru_RU the "output none" row expects "нет", and under "C" it expects "none". Only a
// text containing %1 (the chosen SoundFont row) gets the folder path substituted. The data tag is
// the row name passed to ShownFor.
void LanguageTest::textsInTheSystemsLanguage() {
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QString expected = Russian() ? russian : english;
    if (expected.contains(QLatin1String("%1"))) {
        expected = expected.arg(dir_->path());
    }
    QCOMPARE(ShownFor(QString::fromUtf8(QTest::currentDataTag())), expected);
}

void LanguageTest::saveDialogAndQuestionInRussian() {
    if (!Russian()) {
        QSKIP("Qt's own texts in Russian: on a Russian system only");
    }
    // A separate folder holds a file that already exists. Saving under its name makes the dialog
    // ask before replacing it.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.inc"));
    WriteFile(existing, "old");
    TForm1& form = *form_;
    form.SetSaveDialogRunner(std::make_unique<tonvell::app::QtSaveDialogRunner>(true));
    // A listing in the box gives the Save button something to write.
    form.Memo2->setPlainText(QStringLiteral("DB 00h"));
    form.show();

    QStringList dialogButtons;
    QStringList types;
    QStringList questionButtons;
    // The handler reads the dialog's buttons and its file-type list, which it finds by Qt's widget
    // name. It then prepares a handler for the replace question, types the existing path and asks
    // the dialog to accept.
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialogButtons = ButtonTexts(dialog->findChild<QDialogButtonBox*>());
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count(); ++i) {
                types << combo->itemText(i);
            }
        }
        WhenModal<QMessageBox>([&, dialog](QMessageBox* question) {
            for (QAbstractButton* button : question->buttons()) {
                questionButtons << Shown(button);
            }
            questionButtons.sort();
            // Answering No leaves the dialog open. Rejecting it 50 ms later closes it without
            // saving. Using the dialog as the timer's context drops the timer if the dialog is
            // already gone.
            question->button(QMessageBox::No)->click();
            QTimer::singleShot(50, dialog, [dialog] { dialog->reject(); });
        });
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(existing);
        }
        // Queued, so accept runs from the dialog's event loop after this handler returns, not
        // inside it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    // The comparisons below read what the handlers collected while the dialog was open.
    QTest::mouseClick(form.Button3, Qt::LeftButton);

    QCOMPARE(dialogButtons, QStringList({"Отмена", "Сохранить"}));
    QCOMPARE(types, QStringList({"Файлы *.inc", "Файлы *.zum", "Файлы *.txt", "Все файлы"}));
    // A message box's buttons (Russian keeps "OK" as it is).
    QCOMPARE(questionButtons, QStringList({"Да", "Нет"}));
    // The file still holding "old" shows that No was honoured and nothing was written.
    QCOMPARE(tonvell::test::ReadFile(existing), QByteArray("old"));
}

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the test runs without a display, unless a platform is
    // already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The system's language, as LANG says it to Qt, whatever locales are
    // installed: Russian, or English for the first argument "C".
    const bool english = argc > 1 && std::strcmp(argv[1], "C") == 0;
    // Drops "C" so QTest does not take it for a test function name. Example: {"t", "C", "-v2"}
    // with argc 3 becomes {"t", "-v2"} with argc 2.
    if (english) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    // These variables would take precedence over LANG, so they are cleared to let LANG alone
    // decide.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        qunsetenv(name);
    }
    qputenv("LANG", english ? "C.UTF-8" : "ru_RU.UTF-8");
    // The locale variables are set before this point because the application reads the system
    // language when it starts.
    tonvell::app::TonvellApplication app(argc, argv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"
