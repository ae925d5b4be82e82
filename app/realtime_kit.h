// SPDX-License-Identifier: MIT
#pragma once
// Asks the desktop's RealtimeKit service (org.freedesktop.RealtimeKit1 on the
// system bus) to give a thread of this program the real-time class, which a
// program of an ordinary user without a real-time limit cannot take itself;
// refused, it asks for a better nice value, when the thread has none. The service
// grants the real-time class only to a process whose real-time CPU time limit
// is within its own maximum, so the limit is lowered to that first (the
// player's thread sleeps between its ticks, so it never comes near it).
//
// Every call is asynchronous and given up after a short time: the window
// never waits for the service (only connecting to the system bus, the first
// time, is done at once). No service, a refusal, an error or no answer leave
// the thread as it was, and nobody is told.

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/thread_priority.h"

class QDBusMessage;

namespace tonvell::playback {
class PlayerThread;
}

namespace tonvell::app {

class RealtimeKitRequest : public QObject {
    Q_OBJECT
public:
    // How long each call may wait for its answer.
    static constexpr std::chrono::milliseconds kTimeout{300};
    // Told what the service granted, on this object's thread; only called
    // when it granted something.
    using Granted = std::function<void(ThreadPriority)>;

    // Starts asking at once, on bus, for thread (a thread of this process,
    // by its kernel id), which has had by itself.
    RealtimeKitRequest(QDBusConnection bus, std::int64_t thread, ThreadPriority had,
                       Granted granted, std::chrono::milliseconds timeout = kTimeout,
                       QObject* parent = nullptr);

    // Whether an answer is still awaited.
    bool Pending() const { return pending_; }

signals:
    // Once, when the request is over, whatever its outcome.
    void finished();

private:
    using Reply = std::function<void(const QDBusMessage&)>;
    using Value = std::function<void(std::optional<qint64>)>;

    void Call(const QDBusMessage& message, Reply reply);
    void GetProperty(const char* name, Value value);
    void AskRealTime();
    void MakeRealTime(int priority, qint64 timeLimit);
    void AskBetterNice();
    void Finish();

    QDBusConnection bus_;
    std::int64_t thread_;
    ThreadPriority had_;
    Granted granted_;
    int timeoutMs_;
    bool pending_ = true;
};

// Asks RealtimeKit on bus for the player's thread, unless it has the
// real-time class already (then null); the player is told what is granted.
// The request must be destroyed before the player.
std::unique_ptr<RealtimeKitRequest> RaisePlayerThread(
    playback::PlayerThread& player, const std::function<QDBusConnection()>& bus,
    std::chrono::milliseconds timeout = RealtimeKitRequest::kTimeout);

}  // namespace tonvell::app
