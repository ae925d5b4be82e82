// SPDX-License-Identifier: MIT
#pragma once
// The arrangement of a listing as it stands, with no MIDI file behind it: a
// listing opened from a file is drawn as the player plays it. The listing
// player itself decodes it, offline on a virtual clock, so the picture
// times every note as "Play" sends it.

#include <string>

#include "convert/arrangement.h"
#include "playback/player_view.h"

namespace tonvell::playback {

// The notes of view's listing played from its first line to the end: a note
// starts with a pair that gives one of the six voices a note code and ends
// with the next pair of that voice (another note or silence) or with the
// end of playback. Each note keeps the lines of the pairs that began and
// ended it; commands list every pair sent with its line and time. Times are
// seconds from the first tick, as the transport counts them. The result is
// marked fromListing and named fileName.
Arrangement ArrangementOfListing(const PlayerView& view, const std::string& fileName);

}  // namespace tonvell::playback
