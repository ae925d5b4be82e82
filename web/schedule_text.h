// SPDX-License-Identifier: MIT
#pragma once
// What the page's two schedules (the sound's and the instrument's) share:
// how long a listing is played at most, and how a time is written.

#include <chrono>
#include <string>

#include "playback/player_clock.h"

namespace tonvell::web {

// The longest schedule made: a listing that plays longer is cut there (and
// silenced).
inline constexpr std::chrono::hours kLongestSchedule{4};

// A time on the player's clock as milliseconds in the schedule's text.
inline std::string Milliseconds(playback::PlayerTime time) {
    return std::to_string(std::chrono::duration<double, std::milli>(time).count());
}

}  // namespace tonvell::web
