// SPDX-License-Identifier: MIT
#pragma once
// What the window's player writes to the instrument's serial line, and when:
// the listing player and the sound port run offline on a line that records
// every byte. The web page writes this schedule to a serial port itself, so
// the rules of which bytes go when (the tempo command kept back, the command
// byte held over a one-byte delay, the silencing pairs at the end) stay here.

#include <cstdint>
#include <functional>
#include <vector>

#include "playback/memory_view.h"
#include "playback/offline_playback.h"

namespace tonvell::playback {

// One tick of the player: when it ran (the clock started at 0) and the bytes
// it wrote, in order. A tick may write nothing (it only read a delay); it
// still counts, since playing on after Stop begins with the next tick.
struct SerialTick {
    PlayerTime time{};
    std::vector<std::uint8_t> bytes;
};

struct SerialSchedule {
    std::vector<SerialTick> ticks;
    OfflinePlayback played;
};

// Plays the listing of view from its first line on a serial port, as a first
// "Play" after start-up would; keepGoing is asked before every tick.
SerialSchedule PlaySerialOffline(
    MemoryView& view, VirtualClock& clock,
    const std::function<bool()>& keepGoing = [] { return true; });

// The bytes the sound port writes to silence the instrument (at Stop and at
// the end of the listing).
std::vector<std::uint8_t> SerialSilencingBytes();

}  // namespace tonvell::playback
