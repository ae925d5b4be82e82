// SPDX-License-Identifier: MIT
// Asking RealtimeKit for the player's thread, against a stand-in service on a
// private bus of the test's own: the service is asked for the player's
// thread, with the process's real-time CPU time limit lowered within the
// service's maximum first (and never raised); what it grants is what the
// player reports, and a refusal, a failure, no answer, a service without its
// properties or no service at all leave the player playing with the priority
// it had. Run without the right to change priorities (see
// without_priority_right.sh), so that the thread cannot take the real-time
// class by itself.

#include <sys/resource.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/realtime_kit.h"
#include "playback/player_thread.h"
#include "playback/sound_port.h"
#include "tests/support/playback_fakes.h"

namespace {

using tonvell::ThreadPriority;
using tonvell::app::RaisePlayerThread;
using tonvell::app::RealtimeKitRequest;
using tonvell::playback::PlayerThread;

// How the stand-in answers a request.
enum class Answer {
    Grant,
    Refuse,   // the service's refusal
    Fail,     // an error of another kind
    Silence,  // no answer at all
};

// The process's real-time CPU time limit.
rlimit RealTimeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit;
}

// What a request to the stand-in asked, and the caller's state then.
struct Asked {
    qulonglong thread = 0;
    qlonglong value = 0;         // the real-time priority or the nice value
    bool callersThread = false;  // the thread belongs to the calling process
    rlimit timeLimit{};          // the caller's real-time CPU time limit
};

// The service's methods and properties as RealtimeKit has them.
class FakeRealtimeKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ MaxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ MinNiceLevel)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ RTTimeUSecMax)
public:
    int MaxRealtimePriority() const { return 5; }
    int MinNiceLevel() const { return -15; }
    qlonglong RTTimeUSecMax() const { return timeLimitMax; }

    qlonglong timeLimitMax = 200000;
    Answer realTime = Answer::Grant;
    Answer highPriority = Answer::Grant;
    std::optional<Asked> realTimeAsked;
    std::optional<Asked> highPriorityAsked;

public slots:
    void MakeThreadRealtime(qulonglong thread, uint priority) {
        Respond(realTimeAsked, realTime, thread, priority);
    }
    void MakeThreadHighPriority(qulonglong thread, int nice) {
        Respond(highPriorityAsked, highPriority, thread, nice);
    }

private:
    // Answered once the call's handling is over: the caller is looked up on
    // the bus, as the real service does, to see whether the thread is one of
    // the caller's.
    void Respond(std::optional<Asked>& asked, Answer answer, qulonglong thread, qlonglong value) {
        setDelayedReply(true);
        asked = Asked{thread, value, false, RealTimeLimit()};
        const QDBusMessage call = message();
        const QDBusConnection bus = connection();
        QMetaObject::invokeMethod(
            this,
            [&asked, answer, call, bus] {
                const uint pid = bus.interface()->servicePid(call.service()).value();
                asked->callersThread = QFileInfo::exists(
                    QStringLiteral("/proc/%1/task/%2").arg(pid).arg(asked->thread));
                if (answer != Answer::Silence) {
                    bus.send(Reply(call, answer));
                }
            },
            Qt::QueuedConnection);
    }
    static QDBusMessage Reply(const QDBusMessage& call, Answer answer) {
        switch (answer) {
            case Answer::Refuse:
                return call.createErrorReply(QDBusError::AccessDenied,
                                             QStringLiteral("Operation not permitted"));
            case Answer::Fail:
                return call.createErrorReply(QDBusError::Failed,
                                             QStringLiteral("Something went wrong"));
            case Answer::Grant:
            case Answer::Silence:
                break;
        }
        return call.createReply();
    }
};

// A message bus of the test's own, with the system's configuration of a
// session bus.
class PrivateBus {
public:
    bool Start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            return false;
        }
        daemon_.start(program, {QStringLiteral("--session"), QStringLiteral("--print-address"),
                                QStringLiteral("--nofork")});
        if (!daemon_.waitForStarted(5000)) {
            return false;
        }
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        return !address_.isEmpty();
    }
    ~PrivateBus() {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    QDBusConnection Connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
};

}  // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(ThreadPriority)

class RealtimeKitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersReachThePlayer_data();
    void answersReachThePlayer();

private:
    std::unique_ptr<PrivateBus> bus_;
    int services_ = 0;  // each case's service on a connection of its own
};

void RealtimeKitTest::initTestCase() {
    bus_ = std::make_unique<PrivateBus>();
    if (!bus_->Start()) {
        QSKIP("dbus-daemon is not installed (Debian: dbus-daemon)");
    }
}

void RealtimeKitTest::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("player"));
    bus_.reset();
}

void RealtimeKitTest::answersReachThePlayer_data() {
    QTest::addColumn<bool>("service");     // the service is on the bus
    QTest::addColumn<bool>("properties");  // and tells its limits
    QTest::addColumn<Answer>("realTime");
    QTest::addColumn<Answer>("highPriority");
    QTest::addColumn<qlonglong>("timeLimitMax");
    QTest::addColumn<ThreadPriority>("granted");  // the best the service gives
    QTest::addColumn<bool>("realTimeAsked");
    QTest::addColumn<bool>("highPriorityAsked");  // when the thread has the ordinary one

    const auto grant = Answer::Grant;
    const auto refuse = Answer::Refuse;
    const auto normal = ThreadPriority::Normal;
    QTest::newRow("real-time granted")
        << true << true << grant << grant << 200000LL << ThreadPriority::RealTime << true << false;
    // A larger maximum than the limit set before leaves the lower limit.
    QTest::newRow("refused, a better nice value granted")
        << true << true << refuse << grant << 400000LL << ThreadPriority::Raised << true << true;
    QTest::newRow("refused, then failing")
        << true << true << refuse << Answer::Fail << 100000LL << normal << true << true;
    QTest::newRow("no answer") << true << true << Answer::Silence << Answer::Silence << 100000LL
                               << normal << true << true;
    QTest::newRow("a service without its properties")
        << true << false << grant << grant << 100000LL << normal << false << false;
    QTest::newRow("no service") << false << false << grant << grant << 100000LL << normal << false
                                << false;
}

void RealtimeKitTest::answersReachThePlayer() {
    QFETCH(bool, service);
    QFETCH(bool, properties);
    QFETCH(Answer, realTime);
    QFETCH(Answer, highPriority);
    QFETCH(qlonglong, timeLimitMax);
    QFETCH(ThreadPriority, granted);
    QFETCH(bool, realTimeAsked);
    QFETCH(bool, highPriorityAsked);

    FakeRealtimeKit kit;
    kit.realTime = realTime;
    kit.highPriority = highPriority;
    kit.timeLimitMax = timeLimitMax;
    const QString serviceName = QStringLiteral("service%1").arg(++services_);
    // Closed once the last copy of the connection is gone.
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(serviceName); });
    QDBusConnection serviceBus = bus_->Connect(serviceName);
    QVERIFY(serviceBus.isConnected());
    if (service) {
        QDBusConnection::RegisterOptions exported = QDBusConnection::ExportAllSlots;
        if (properties) {
            exported |= QDBusConnection::ExportAllProperties;
        }
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &kit,
                                          exported));
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));
    }

    tonvell::playback::SteadyClock clock;
    tonvell::test::FakeClock serialClock;
    tonvell::test::SerialRecord serial;
    tonvell::test::FakeView view;
    tonvell::test::FakeDevices devices(serial, serialClock, clock);
    tonvell::playback::RecordingMidiBackend& midi = *devices.midi;
    tonvell::playback::SoundPort port(view, std::move(devices.backends));
    port.FillOutputList();
    PlayerThread player(view, port, clock);
    const ThreadPriority had = player.Priority();
    if (had == ThreadPriority::RealTime) {
        QSKIP("the thread took the real-time class by itself");
    }
    const rlimit limitBefore = RealTimeLimit();

    const std::unique_ptr<RealtimeKitRequest> request = RaisePlayerThread(
        player, [this] { return bus_->Connect(QStringLiteral("player")); },
        std::chrono::milliseconds(200));
    QVERIFY(request);
    QTRY_VERIFY_WITH_TIMEOUT(!request->Pending(), 10000);

    QCOMPARE(player.Priority(), std::min(had, granted));
    const auto expectedLimit = static_cast<rlim_t>(timeLimitMax);
    QCOMPARE(kit.realTimeAsked.has_value(), realTimeAsked);
    if (realTimeAsked) {
        QCOMPARE(kit.realTimeAsked->thread, static_cast<qulonglong>(player.SystemThreadId()));
        QVERIFY(kit.realTimeAsked->callersThread);
        QVERIFY(kit.realTimeAsked->value >= 1);
        QVERIFY(kit.realTimeAsked->value <= kit.MaxRealtimePriority());
        // Lowered within the maximum, never raised.
        QCOMPARE(kit.realTimeAsked->timeLimit.rlim_max,
                 std::min(limitBefore.rlim_max, expectedLimit));
        QVERIFY(kit.realTimeAsked->timeLimit.rlim_cur <= kit.realTimeAsked->timeLimit.rlim_max);
    } else {
        QCOMPARE(RealTimeLimit().rlim_max, limitBefore.rlim_max);  // only lowered when asking
    }
    const bool highPriorityExpected = highPriorityAsked && had == ThreadPriority::Normal;
    QCOMPARE(kit.highPriorityAsked.has_value(), highPriorityExpected);
    if (highPriorityExpected) {
        QCOMPARE(kit.highPriorityAsked->thread, static_cast<qulonglong>(player.SystemThreadId()));
        QVERIFY(kit.highPriorityAsked->value >= kit.MinNiceLevel());
        QVERIFY(kit.highPriorityAsked->value < 0);
    }

    // Whatever the answer, the player plays.
    view.Choose("Synth");
    view.SetListing("DB 0Eh, 81h\nDB 51h, F0h\nDB 84h\nDB 51h, 80h\nDB 00h\n");
    player.Rewind();
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(!player.Playing(), 10000);
    int notesOn = 0;
    for (const auto& message : midi.Messages()) {
        notesOn += (message.status & 0xF0) == 0x90 && message.data2 > 0;
    }
    QCOMPARE(notesOn, 1);
}

QTEST_GUILESS_MAIN(RealtimeKitTest)
#include "realtime_kit_test.moc"
