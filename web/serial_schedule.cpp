// SPDX-License-Identifier: MIT
// The instrument's schedule for the page: the bytes the window's player
// writes to the serial line, tick by tick, which the page writes to a port
// through Web Serial at the same times.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/byte_text.h"
#include "convert/cp1251.h"
#include "playback/memory_view.h"
#include "playback/serial_schedule.h"
#include "web/schedule_text.h"

namespace {

using tonvell::web::kLongestSchedule;
using tonvell::web::Milliseconds;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        tonvell::AppendHex2(text, byte);
    }
    return text;
}

std::string schedule;

}  // namespace

extern "C" {

// Plays the listing text (UTF-8, as the listing box holds it) offline on a
// serial line and returns the size of its schedule, which
// tonvell_serial_schedule_text gives: first "0\tS\tHEX", the bytes that
// silence the instrument at Stop; then a line per tick of the player,
// "MS\tT\tHEX" (HEX empty when the tick wrote nothing); "MS\tE" at the end.
std::size_t tonvell_serial_schedule(const char* text, std::size_t size) {
    tonvell::playback::VirtualClock clock;
    tonvell::playback::MemoryView view;
    view.SetListing(tonvell::Utf8ToCp1251(std::string_view(text, size)));
    const auto played = tonvell::playback::PlaySerialOffline(
        view, clock, [&clock] { return clock.Now() < kLongestSchedule; });
    schedule = "0\tS\t" + Hex(tonvell::playback::SerialSilencingBytes()) + '\n';
    for (const auto& tick : played.ticks) {
        schedule += Milliseconds(tick.time) + "\tT\t" + Hex(tick.bytes) + '\n';
    }
    schedule += Milliseconds(played.played.end) + "\tE\n";
    return schedule.size();
}
const char* tonvell_serial_schedule_text() {
    return schedule.data();
}

}  // extern "C"
