// SPDX-License-Identifier: MIT
#include "app/realtime_kit.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <algorithm>
#include <utility>

#include "playback/player_thread.h"

namespace tonvell::app {

namespace {

// The RealtimeKit service's bus name, object path and interface.
const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString kInterface = QStringLiteral("org.freedesktop.RealtimeKit1");

QDBusMessage ServiceCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// A number the service's answer holds as a variant; nothing for an error,
// no answer in time or an answer of another kind.
std::optional<qint64> NumberIn(const QDBusMessage& reply) {
    // A property Get answers with exactly one variant argument. An error reply, or a value that is
    // not a number, gives nothing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = reply.arguments().front().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

bool Succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// Without a connected bus or a positive thread id, nothing is asked. Finish is queued rather than
// called, so finished() arrives after construction, once a caller can have connected to it.
RealtimeKitRequest::RealtimeKitRequest(QDBusConnection bus, std::int64_t thread, ThreadPriority had,
                                       Granted granted, std::chrono::milliseconds timeout,
                                       QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      thread_(thread),
      had_(had),
      granted_(std::move(granted)),
      timeoutMs_(static_cast<int>(timeout.count())) {
    if (!bus_.isConnected() || thread_ <= 0) {
        // Told once the caller could have connected to finished.
        QMetaObject::invokeMethod(this, &RealtimeKitRequest::Finish, Qt::QueuedConnection);
        return;
    }
    AskRealTime();
}

void RealtimeKitRequest::Call(const QDBusMessage& message, Reply reply) {
    // The watcher is a child of this request, so it goes away with it if the request is destroyed
    // first. Otherwise it is deleted after its answer has been passed on. Each call waits at most
    // timeoutMs_.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [reply = std::move(reply)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                reply(call->reply());
            });
}

// Reads a property through the standard Properties.Get(interface, name) call and passes on its
// number, or nothing.
void RealtimeKitRequest::GetProperty(const char* name, Value value) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << kInterface << QString::fromLatin1(name);
    Call(message,
         [value = std::move(value)](const QDBusMessage& reply) { value(NumberIn(reply)); });
}

void RealtimeKitRequest::AskRealTime() {
    // Real time needs a maximum priority of at least 1 and a positive CPU time limit. Anything
    // less, or an unreadable property, falls back to the nice value. The priority asked for is the
    // smaller of the service's maximum and kRealTimePriority: a maximum of 5 below it gives 5.
    GetProperty("MaxRealtimePriority", [this](std::optional<qint64> maxPriority) {
        if (!maxPriority || *maxPriority < 1) {
            AskBetterNice();
            return;
        }
        GetProperty("RTTimeUSecMax", [this, maxPriority](std::optional<qint64> timeLimit) {
            if (!timeLimit || *timeLimit <= 0) {
                AskBetterNice();
                return;
            }
            MakeRealTime(static_cast<int>(std::min<qint64>(*maxPriority, kRealTimePriority)),
                         *timeLimit);
        });
    });
}

void RealtimeKitRequest::MakeRealTime(int priority, qint64 timeLimit) {
    // The limit must be lowered first. If that fails, asking for real time is skipped.
    if (!LimitRealTimeSlice(timeLimit)) {
        AskBetterNice();
        return;
    }
    QDBusMessage message = ServiceCall(QStringLiteral("MakeThreadRealtime"));
    // The thread id goes as an unsigned 64-bit value and the priority as an unsigned 32-bit one.
    message << QVariant::fromValue(static_cast<qulonglong>(thread_))
            << QVariant::fromValue(static_cast<uint>(priority));
    Call(message, [this](const QDBusMessage& reply) {
        if (!Succeeded(reply)) {
            AskBetterNice();
            return;
        }
        granted_(ThreadPriority::RealTime);
        Finish();
    });
}

// A thread that already has more than the Normal priority is left as it is.
void RealtimeKitRequest::AskBetterNice() {
    if (had_ != ThreadPriority::Normal) {
        Finish();  // it has a better one already
        return;
    }
    GetProperty("MinNiceLevel", [this](std::optional<qint64> minNice) {
        // The larger, less favourable value is asked for. If the service allows −15 and
        // kRaisedNiceValue is −10, −10 is asked. An unreadable MinNiceLevel counts as 0, so
        // nothing negative results and nothing is asked.
        const qint64 nice = std::max<qint64>(minNice.value_or(0), kRaisedNiceValue);
        if (nice >= 0) {
            Finish();  // nothing better than the ordinary value to be had
            return;
        }
        QDBusMessage message = ServiceCall(QStringLiteral("MakeThreadHighPriority"));
        message << QVariant::fromValue(static_cast<qulonglong>(thread_))
                << QVariant::fromValue(static_cast<int>(nice));
        Call(message, [this](const QDBusMessage& reply) {
            if (Succeeded(reply)) {
                granted_(ThreadPriority::Raised);
            }
            Finish();
        });
    });
}

// Each route through the request ends here. pending_ is cleared before the signal, so a slot
// already reads the request as over.
void RealtimeKitRequest::Finish() {
    pending_ = false;
    emit finished();
}

// The bus function is called only when a request is really made, so a thread that already has real
// time never connects to the system bus. The granted callback holds the player by reference and
// forwards to player.Granted.
std::unique_ptr<RealtimeKitRequest> RaisePlayerThread(playback::PlayerThread& player,
                                                      const std::function<QDBusConnection()>& bus,
                                                      std::chrono::milliseconds timeout) {
    const ThreadPriority had = player.Priority();
    if (had == ThreadPriority::RealTime) {
        return nullptr;
    }
    return std::make_unique<RealtimeKitRequest>(
        bus(), player.SystemThreadId(), had,
        [&player](ThreadPriority granted) { player.Granted(granted); }, timeout);
}

}  // namespace tonvell::app
