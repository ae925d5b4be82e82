// SPDX-License-Identifier: MIT
// The arrangement of a listing read back: the notes, voices, times and
// lines the player's own decoding gives, for a hand-made listing, one with
// faulty lines, an empty one, and a converted one against the arrangement
// its conversion built.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/arrangement.h"
#include "convert/conversion.h"
#include "convert/zum_protocol.h"
#include "playback/listing_arrangement.h"
#include "playback/memory_view.h"
#include "playback/offline_playback.h"
#include "tests/support/midi_builder.h"

namespace tonvell::playback {
namespace {

Arrangement OfListing(const std::string& text) {
    MemoryView view;
    view.SetListing(text);
    return ArrangementOfListing(view, "piece.inc");
}

struct ExpectedNote {
    int key;
    int voice;
    double start;
    double end;
    int onLine;
    int offLine;
    bool endSeen;
};

struct ExpectedCommand {
    int line;
    double seconds;
    int unitMsAfter;
};

void ExpectNotes(const Arrangement& a, const std::vector<ExpectedNote>& expected) {
    ASSERT_EQ(a.notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        const ArrangedNote& n = a.notes[i];
        const ExpectedNote& e = expected[i];
        EXPECT_EQ(n.note, e.key);
        EXPECT_EQ(n.voice, e.voice);
        EXPECT_EQ(n.fate, NoteFate::Played);
        EXPECT_NEAR(n.start.seconds, e.start, 1e-9);
        EXPECT_NEAR(n.end.seconds, e.end, 1e-9);
        EXPECT_EQ(n.onLine, e.onLine);
        EXPECT_EQ(n.offLine, e.offLine);
        EXPECT_EQ(n.endSeen, e.endSeen);
        EXPECT_EQ(n.channel, 0);
        EXPECT_EQ(n.velocity, 0);
    }
}

void ExpectCommands(const Arrangement& a, const std::vector<ExpectedCommand>& expected) {
    ASSERT_EQ(a.commands.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(a.commands[i].line, expected[i].line);
        EXPECT_NEAR(a.commands[i].seconds, expected[i].seconds, 1e-9);
        EXPECT_EQ(a.commands[i].unitMsAfter, expected[i].unitMsAfter);
    }
}

// Worked by hand: delays wait value + 1 units of 15 ms until the tempo
// command 94h sets 20 * 223 / 100 = 44 ms; a pair of a voice ends the note
// that voice sounded.
TEST(ListingArrangement, NotesVoicesTimesAndLinesOfAHandMadeListing) {
    const Arrangement a = OfListing(
        "; hand-made\n"           // 0
        "DB 51h, F0h\n"           // 1: C4 on voice 0 at 0
        "DB 55h, F1h\n"           // 2: E4 on voice 1 at 0
        "DB 89h ;delay\n"         // 3: 10 units of 15 ms
        "DB 0Eh, 94h\n"           // 4: 44 ms from here, at 0.15
        "DB 51h, 80h\n"           // 5: voice 0 silent at 0.15
        "DB 84h ;delay\n"         // 6: 5 units of 44 ms
        "DB 58h, F1h\n"           // 7: G4 takes voice 1 at 0.37
        "DB 80h, 81h ;delay\n"    // 8: 129 units of 44 ms
        "DB 00h ;end of block\n"  // 9: the end at 6.046
        "DB 5Ah, F2h\n");         // 10: never reached
    EXPECT_TRUE(a.fromListing);
    EXPECT_EQ(a.fileName, "piece.inc");
    ExpectNotes(a, {{60, 0, 0, 0.15, 1, 5, true},
                    {64, 1, 0, 0.37, 2, 7, true},
                    {67, 1, 0.37, 6.046, 7, -1, false}});
    ExpectCommands(a, {{1, 0, 15}, {2, 0, 15}, {4, 0.15, 44}, {5, 0.15, 44}, {7, 0.37, 44}});
    EXPECT_NEAR(a.end.seconds, 6.046, 1e-9);
    EXPECT_EQ(a.end.tick, 6046);  // milliseconds
    // The play-head and the bar: seconds at a line, no metre.
    EXPECT_NEAR(a.SecondsAtLine(6), 0.15, 1e-9);
    EXPECT_NEAR(a.SecondsAtLine(9), 0.37, 1e-9);
    EXPECT_EQ(a.BarAtLine(9), 0);
    EXPECT_EQ(a.LastCommandLine(), 7);

    // The transport measures the same listing to the same length.
    MemoryView view;
    view.SetListing("DB 51h, F0h\nDB 89h\nDB 0Eh, 94h\nDB 80h, 81h\nDB 00h\n");
    EXPECT_NEAR(ArrangementOfListing(view, "").end.seconds, MeasureTimeline(view).totalSeconds,
                1e-9);
}

// Faulty lines play as the player reads them: text without bytes is passed
// over, a pair may span two lines (its line is the parameter's), a comment
// hides what follows it, a voice past the six sounds no note, a voice's
// silence with nothing sounding ends nothing, and without an end byte the
// piece ends with its last line.
TEST(ListingArrangement, FaultyLinesAsThePlayerReadsThem) {
    const Arrangement a = OfListing(
        "garbage\n"              // 0
        "DB 3Ch\n"               // 1: a command waiting for its parameter
        "DB F0h ;DB 44h, F1h\n"  // 2: B2 on voice 0 at 0; the comment is not read
        "DB 52h, F9h\n"          // 3: voice 9: no note
        "DB 53h, 83h\n"          // 4: voice 3 silent: it was
        "DB 8Ah\n"               // 5: 11 units of 15 ms
        "DB 11h, 80h\n"          // 6: voice 0 silent at 0.165
        "DB 57h, F2h\n");        // 7: F#4 on voice 2, to the end
    ExpectNotes(a, {{47, 0, 0, 0.165, 2, 6, true}, {66, 2, 0.165, 0.165, 7, -1, false}});
    ExpectCommands(a, {{2, 0, 15}, {3, 0, 15}, {4, 0, 15}, {6, 0.165, 15}, {7, 0.165, 15}});
    EXPECT_NEAR(a.end.seconds, 0.165, 1e-9);
}

TEST(ListingArrangement, EmptyListingHasNoNotes) {
    for (const char* text : {"", "; only a comment\n", "DB 00h\nDB 51h, F0h\n"}) {
        SCOPED_TRACE(text);
        const Arrangement a = OfListing(text);
        EXPECT_TRUE(a.fromListing);
        EXPECT_TRUE(a.notes.empty());
        EXPECT_TRUE(a.commands.empty());
        EXPECT_EQ(a.end.seconds, 0.0);
        EXPECT_EQ(a.LastCommandLine(), -1);
    }
}

// A converted listing read back draws the notes its conversion drew as
// sounding, at the same times, voices and lines, and lists the same commands.
TEST(ListingArrangement, ConvertedListingReadBackAgreesWithItsConversion) {
    using namespace midi_test;
    // Seven notes at once on six voices (one taken, one muted), a tempo
    // change, overlapping ends and a rest.
    Bytes events = Ev(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (std::uint8_t k = 0; k < 7; ++k) {
        events = Cat({events, Ev(0, {0x90, static_cast<std::uint8_t>(60 + 2 * k), 0x64})});
    }
    events = Cat({events, Ev(48, {0x80, 60, 0}), Ev(0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}),
                  Ev(24, {0x80, 62, 0}), Ev(0, {0x90, 98, 0x50}), Ev(96, {0x80, 98, 0}),
                  Ev(10, {0x80, 64, 0}), Ev(300, {0x90, 40, 0x40}), Ev(20, {0x80, 40, 0}),
                  EndOfTrack(5)});
    Arrangement converted;
    const ConversionResult r =
        ConvertBytes(Format0(96, events), "piece.mid", {.arrangement = &converted});
    ASSERT_EQ(r.status, ConversionResult::Status::Converted);

    MemoryView view;
    view.lines = r.listing;
    const Arrangement read = ArrangementOfListing(view, "piece.inc");

    std::vector<const ArrangedNote*> sounding;
    for (const ArrangedNote& n : converted.notes) {
        if (!n.NeverSounds()) {
            sounding.push_back(&n);
        }
    }
    ASSERT_GE(sounding.size(), 8u);
    ASSERT_EQ(read.notes.size(), sounding.size());
    for (std::size_t i = 0; i < sounding.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        const ArrangedNote& c = *sounding[i];
        const ArrangedNote& n = read.notes[i];
        EXPECT_EQ(n.note, zum::NoteKey(zum::NoteCode(c.note)));  // octave 7 folded as played
        EXPECT_EQ(n.voice, c.voice);
        EXPECT_DOUBLE_EQ(n.start.seconds, c.start.seconds);
        if (c.endSeen || c.fate == NoteFate::CutShort) {
            EXPECT_DOUBLE_EQ(n.end.seconds, c.end.seconds);
        }
        EXPECT_EQ(n.onLine, c.onLine);
        if (c.offLine >= 0) {
            EXPECT_EQ(n.offLine, c.offLine);
        }
    }
    ASSERT_EQ(read.commands.size(), converted.commands.size());
    for (std::size_t i = 0; i < read.commands.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(read.commands[i].line, converted.commands[i].line);
        EXPECT_DOUBLE_EQ(read.commands[i].seconds, converted.commands[i].seconds);
        EXPECT_EQ(read.commands[i].unitMsAfter, converted.commands[i].unitMsAfter);
    }
}

}  // namespace
}  // namespace tonvell::playback
