// SPDX-License-Identifier: MIT
#pragma once
// A higher scheduling priority for a thread whose timing matters (the
// listing player's), taken only as far as the system grants it to an
// unprivileged program: nothing is asked of the user and a refusal is no
// error.

#include <cstdint>

namespace tonvell {

// Low in the real-time range: above every ordinary thread, below the audio
// servers' and the kernel's own real-time threads.
constexpr int kRealTimePriority = 10;
// The nice value a raised thread asks a system service for (its own attempt
// goes as many steps above the process's).
constexpr int kRaisedNiceValue = -10;

// From the highest down: a smaller value is a higher priority.
enum class ThreadPriority {
    RealTime,  // the real-time class (a real-time limit, as audio groups have, or the right)
    Raised,    // a better nice value than the process's (the user's nice limit allows it)
    Normal,    // as the process: nothing was granted
};

// Raises the calling thread's priority as far as allowed and says how far it
// got. Also narrows the thread's timer slack, so its sleeps end on time.
ThreadPriority RaiseCurrentThreadPriority();

// The calling thread's id as the kernel numbers it, by which a system
// service can raise it on the program's behalf; 0 where threads have none.
std::int64_t CurrentSystemThreadId();

// Lowers the process's limit on the CPU time a real-time thread may take
// without sleeping (soft and hard) to at most microseconds, as a service
// granting the real-time class to an unprivileged program demands; a lower
// limit stays. False when the limit is not within it now.
bool LimitRealTimeSlice(std::int64_t microseconds);

}  // namespace tonvell
