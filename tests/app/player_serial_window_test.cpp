// SPDX-License-Identifier: MIT
// The real window on a virtual X server, playing to an instrument on a
// serial line: socat makes the line, TONVELL_SERIAL_PORTS lists one end, the
// worked listing is pasted into the listing box, the port is chosen in the
// output list, "| <--" and "Play" are clicked; the test reads the other end.
// While it plays, the transport's lamps show the notes that came over the
// line, and its time where the listing stands.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/tform1.h"
#include "app/transport_view.h"
#include "convert/zum_protocol.h"
#include "output/arrangement_picture.h"
#include "playback/listing_player.h"
#include "playback/player_thread.h"
#include "test_support.h"
#include "tests/support/run_until.h"
#include "tests/support/socat_pair.h"

namespace {

using tonvell::test::RunUntil;

const QString kWorkedListing = QStringLiteral(
    "; \n; x.mid\n; \nDWL 8 ;size in bytes\n; \nDB 0Eh, 87h\nDB 51h, F0h\nDB 9Fh ;delay\n"
    "DB 51h, 80h\nDB 00h ;end of block\n");

const std::vector<std::uint8_t> kExpected = {0x51, 0xF0, 0x51, 0x80, 0x11, 0x80, 0x11, 0x81,
                                             0x11, 0x82, 0x11, 0x83, 0x11, 0x84, 0x11, 0x85};

// A second between steps (67 units of 15 ms), long enough to look at the
// lamps while they hold: C4 and E4, then G4 with C4 silenced, then A4 in
// E4's place, then a rest of 133 units; 4.005 s in all.
const QString kSteppedListing = QStringLiteral(
    "; lamps\nDB 0Eh, 87h\nDB 51h, F0h\nDB 55h, F1h\nDB 0C2h ;delay\nDB 58h, F2h\n"
    "DB 51h, 80h\nDB 0C2h ;delay\nDB 5Ah, F1h\nDB 85h, 81h ;delay\n"
    "DB 00h ;end of block\n");

QString Name(int key) {
    return QString::fromStdString(tonvell::NoteName(key));
}

QStringList Lamps(const tonvell::app::TransportView& transport) {
    QStringList notes;
    for (int v = 0; v < tonvell::app::TransportView::kVoices; ++v) {
        notes << transport.VoiceText(v);
    }
    return notes;
}

// What the lamps should show after the pairs that came over the line.
QStringList LampsOf(const std::vector<std::uint8_t>& bytes) {
    QStringList notes(tonvell::app::TransportView::kVoices);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const tonvell::zum::VoiceChange change =
            tonvell::zum::VoiceChangeOf(bytes[i], bytes[i + 1]);
        if (change.voice >= 0) {
            notes[change.voice] =
                change.code == 0 ? QString() : Name(tonvell::zum::NoteKey(change.code));
        }
    }
    return notes;
}

// The window with one end of a serial line as its output; the listing
// pasted, the player at its top and the port chosen.
struct SerialWindow {
    tonvell::test::SocatPair line;
    std::unique_ptr<tonvell::test::LineReader> far;
    std::vector<tonvell::test::ShownBox> boxes;
    std::unique_ptr<TForm1> form;

    // Empty when ready; else why the test cannot run.
    QString Open(const QString& listing) {
        QString why;
        if (!line.Start(why)) {
            return why;
        }
        far = std::make_unique<tonvell::test::LineReader>(line.FarEnd());
        qputenv("TONVELL_SERIAL_PORTS", line.NearLink().toLocal8Bit());
        form = std::make_unique<TForm1>();
        form->SetMessageBoxes(std::make_unique<tonvell::test::RecordingMessageBoxes>(boxes));
        form->show();
        if (!far->Opened() || !QTest::qWaitForWindowExposed(form.get())) {
            return QStringLiteral("the line or the window did not open");
        }
        QGuiApplication::clipboard()->setText(listing);
        form->Memo2->setFocus();
        QTest::keyClick(form->Memo2, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        form->ComboBox11->setFocus();
        form->ComboBox11->setCurrentIndex(form->ComboBox11->findText(line.NearEnd()));
        return {};
    }
};

}  // namespace

class PlayerSerialWindowTest : public QObject {
    Q_OBJECT
private slots:
    void pastedListingPlaysOnTheSerialLine();
    void transportShowsWhatTheLinePlays();
};

void PlayerSerialWindowTest::pastedListingPlaysOnTheSerialLine() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs a real X server (run under xvfb-run)");
    }
    tonvell::test::SocatPair line;
    QString why;
    if (!line.Start(why)) {
        QSKIP(qPrintable(why));
    }
    tonvell::test::LineReader far(line.FarEnd());
    QVERIFY(far.Opened());

    qputenv("TONVELL_SERIAL_PORTS", line.NearLink().toLocal8Bit());
    std::vector<tonvell::test::ShownBox> boxes;
    TForm1 form;
    form.SetMessageBoxes(std::make_unique<tonvell::test::RecordingMessageBoxes>(boxes));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QGuiApplication::clipboard()->setText(kWorkedListing);
    form.Memo2->setFocus();
    QTest::keyClick(form.Memo2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Memo2->toPlainText(), kWorkedListing);
    // The caret stands after the pasted text, and so does the player: back
    // to the top.
    QCOMPARE(form.Label2->text(), QStringLiteral("Line: 11"));
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    QCOMPARE(form.Label2->text(), QStringLiteral("Line: 1"));

    const int port = form.ComboBox11->findText(line.NearEnd());
    QVERIFY2(port > 0, qPrintable(line.NearEnd()));
    form.ComboBox11->setFocus();
    form.ComboBox11->setCurrentIndex(port);
    QVERIFY(!form.ComboBox12->isEnabled());

    QTest::mouseClick(form.Button4, Qt::LeftButton);
    QVERIFY(form.Button5->isEnabled());
    QVERIFY(RunUntil([&] { return !form.Button5->isEnabled(); }));
    QVERIFY(far.WaitFor(kExpected.size(), std::chrono::seconds(5)));
    QCOMPARE(far.Values(), kExpected);
    QCOMPARE(form.Label2->text(), QStringLiteral("Line: 1"));
    QVERIFY(boxes.empty());
    const auto bytes = far.Bytes();
    qInfo("51 80 came %.2f ms after 51 F0 (480 ms written)",
          std::chrono::duration<double, std::milli>(bytes[2].time - bytes[0].time).count());
}

// At each step the lamps come to show the notes that came over the line
// (and nothing more has come meanwhile), and the time the step's line
// plays at; Stop darkens the lamps and keeps the time where it stopped;
// "| <--" returns it to 0:00.
void PlayerSerialWindowTest::transportShowsWhatTheLinePlays() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs a real X server (run under xvfb-run)");
    }
    SerialWindow w;
    if (const QString why = w.Open(kSteppedListing); !why.isEmpty()) {
        QSKIP(qPrintable(why));
    }
    TForm1& form = *w.form;
    tonvell::app::TransportView& transport = *form.Transport();
    QVERIFY2(tonvell::test::RunUntil(
                 [&] { return transport.TimeText() == QStringLiteral("0:00 / 0:04"); }),
             qPrintable(transport.TimeText() + u' ' + form.Memo2->toPlainText()));
    QCOMPARE(Lamps(transport), QStringList(6));

    QTest::mouseClick(form.Button4, Qt::LeftButton);
    QVERIFY(form.Player().Playing());
    const struct {
        std::size_t bytes;
        QStringList lamps;
        QString time;
    } steps[] = {
        {4, {Name(60), Name(64), {}, {}, {}, {}}, QStringLiteral("0:00 / 0:04")},
        {8, {{}, Name(64), Name(67), {}, {}, {}}, QStringLiteral("0:01 / 0:04")},
        {10, {{}, Name(69), Name(67), {}, {}, {}}, QStringLiteral("0:02 / 0:04")},
    };
    for (const auto& step : steps) {
        QVERIFY2(w.far->WaitFor(step.bytes, std::chrono::seconds(5)),
                 qPrintable(QString::number(step.bytes)));
        const std::vector<std::uint8_t> sent = w.far->Values();
        QCOMPARE(sent.size(), step.bytes);
        QCOMPARE(LampsOf(sent), step.lamps);
        QVERIFY2(tonvell::test::RunUntil([&] { return Lamps(transport) == step.lamps; }, 900),
                 qPrintable(Lamps(transport).join(u',')));
        QCOMPARE(transport.TimeText(), step.time);
        QCOMPARE(transport.BarText(), QString());      // a pasted listing gives no metre
        QCOMPARE(w.far->Values().size(), step.bytes);  // the lamps showed this step
    }

    // Stopped in the rest: every voice silenced on the line, the lamps
    // dark, the time where the player stopped.
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QVERIFY(!form.Player().Playing());
    QVERIFY(
        w.far->WaitFor(std::size_t{10 + 2 * tonvell::zum::kVoiceCount}, std::chrono::seconds(5)));
    QVERIFY(tonvell::test::RunUntil([&] { return Lamps(transport) == QStringList(6); }));
    QCOMPARE(LampsOf(w.far->Values()), QStringList(6));
    QCOMPARE(transport.TimeText(), QStringLiteral("0:02 / 0:04"));
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    QCOMPARE(transport.TimeText(), QStringLiteral("0:00 / 0:04"));
    QCOMPARE(form.Label2->text(), QStringLiteral("Line: 1"));
    QVERIFY(w.boxes.empty());
}

QTEST_MAIN(PlayerSerialWindowTest)
#include "player_serial_window_test.moc"
