// SPDX-License-Identifier: MIT
// The serial schedule the web page writes to the instrument, checked against
// the listing player itself on a fake serial line fired by hand: the same
// bytes at the same times, tick by tick, for whole listings and for playing
// on after Stop; and the silencing bytes the port writes at Stop.

#include "playback/serial_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "playback/listing_player.h"
#include "playback/sound_port.h"
#include "tests/support/playback_fakes.h"

namespace tonvell::test {
namespace {

using playback::ListingPlayer;
using playback::SerialSchedule;
using playback::SoundPort;

// A pair written to the line and when, in ms from Play.
struct TimedPair {
    double ms;
    std::uint8_t first;
    std::uint8_t second;
    friend bool operator==(const TimedPair&, const TimedPair&) = default;
};

void PrintTo(const TimedPair& pair, std::ostream* out) {
    *out << pair.ms << "ms " << std::hex << int{pair.first} << ' ' << int{pair.second};
}

double Ms(PlayerTime time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

// The pairs of a schedule, each at the time of the tick that wrote it.
std::vector<TimedPair> PairsOf(const SerialSchedule& schedule) {
    std::vector<TimedPair> pairs;
    for (const auto& tick : schedule.ticks) {
        for (std::size_t i = 0; i + 1 < tick.bytes.size(); i += 2) {
            pairs.push_back({Ms(tick.time), tick.bytes[i], tick.bytes[i + 1]});
        }
    }
    return pairs;
}

SerialSchedule ScheduleOf(const std::string& listing) {
    playback::VirtualClock clock;
    playback::MemoryView view;
    view.SetListing(listing);
    return playback::PlaySerialOffline(view, clock);
}

// The window's player on the serial port "/dev/ttyUSB0" of a fake line, its
// timer fired by hand at each due time.
class WindowPlayer {
public:
    explicit WindowPlayer(const std::string& listing) {
        FakeDevices devices(record_, clock_, clock_);
        port_ = std::make_unique<SoundPort>(view_, std::move(devices.backends));
        port_->FillOutputList();
        view_.Choose("/dev/ttyUSB0");
        view_.SetListing(listing);
        player_ = std::make_unique<ListingPlayer>(view_, *port_, timer_, clock_);
        player_->Rewind();
    }
    void Play() {
        playedAt_ = clock_.now;
        pairsBeforePlay_ = record_.times.size();
        player_->Play();
    }
    // Fires the timer count times (or until playback ends).
    void Fire(int count = 1000000) {
        for (int i = 0; i < count && timer_.active; ++i) {
            timer_.active = false;
            clock_.now = std::max(clock_.now, timer_.due);
            player_->Tick();
        }
    }
    void Stop() { player_->Stop(); }
    // The pairs written since the last Play, timed from it.
    std::vector<TimedPair> PairsSincePlay() const {
        std::vector<TimedPair> pairs;
        for (std::size_t i = pairsBeforePlay_; i < record_.times.size(); ++i) {
            pairs.push_back(
                {Ms(record_.times[i] - playedAt_), record_.bytes[2 * i], record_.bytes[2 * i + 1]});
        }
        return pairs;
    }
    std::size_t PairsWritten() const { return record_.times.size(); }

private:
    FakeClock clock_;
    FakeTimer timer_;
    FakeView view_;
    SerialRecord record_;
    std::unique_ptr<SoundPort> port_;
    std::unique_ptr<ListingPlayer> player_;
    PlayerTime playedAt_{};
    std::size_t pairsBeforePlay_ = 0;
};

// Tempo (22 ms a unit), a one-byte delay that holds the next command byte
// over the tick, a two-byte delay, a three-byte run, the end byte. The page's
// test plays the same listing.
const char kTimedListing[] =
    "; timing\nDB 0Eh, 8Ah\nDB 3Ch, F0h\nDB 83h ;delay\nDB 3Ch, 80h\nDB 81h, 81h ;delay\n"
    "DB 3Ch, F1h\nDB 80h, 81h, 82h ;delay\nDB 3Ch, 81h\nDB 00h\n";

// Voices on two lines of one DB, odd spacing, an edited line with lower-case
// digits and a comment holding "h", no end byte (the listing's end stops it).
const char kUntidyListing[] =
    "DB 0Eh, 87h\r\nDB 51h, F0h, 45h, F1h, 9Fh\r\nDB 51h,80h ; 12h\r\n  DB 3ch, 0f2h,85h,\r\n"
    "DB 3Ch, 82h, 45h, 81h\r\n";

const std::vector<std::uint8_t> kSilencing = {0x11, 0x80, 0x11, 0x81, 0x11, 0x82,
                                              0x11, 0x83, 0x11, 0x84, 0x11, 0x85};

TEST(SerialSchedule, TimedListingWritesTheseBytesAtTheseTicks) {
    const SerialSchedule schedule = ScheduleOf(kTimedListing);
    std::vector<std::uint8_t> last = {0x3C, 0x81};
    last.insert(last.end(), kSilencing.begin(), kSilencing.end());
    const std::vector<std::pair<double, std::vector<std::uint8_t>>> expected = {
        {10, {0x3C, 0xF0}},             // the tempo pair is not written
        {10 + 4 * 22, {0x3C, 0x80}},    // 3Ch held over the one-byte delay
        {98 + 130 * 22, {0x3C, 0xF1}},  // after the two-byte delay
        {2958 + 129 * 22, {}},          // reads the third delay byte only
        {5796 + 3 * 22, last},          // the end byte silences the voices
    };
    ASSERT_EQ(schedule.ticks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(Ms(schedule.ticks[i].time), expected[i].first);
        EXPECT_EQ(schedule.ticks[i].bytes, expected[i].second);
    }
    EXPECT_DOUBLE_EQ(Ms(schedule.played.end), 5862);
}

TEST(SerialSchedule, EqualsWhatThePlayerWritesToTheLine) {
    for (const char* listing : {kTimedListing, kUntidyListing}) {
        SCOPED_TRACE(listing);
        WindowPlayer window(listing);
        window.Play();
        window.Fire();
        const auto written = window.PairsSincePlay();
        EXPECT_GT(written.size(), kSilencing.size() / 2);
        EXPECT_EQ(PairsOf(ScheduleOf(listing)), written);
    }
}

// Stopped after some ticks, the player writes the silencing pairs; playing
// on writes the schedule's remaining ticks, the first 1 ms after Play and the
// rest at the schedule's intervals from it: what the page does on Play after
// Stop.
TEST(SerialSchedule, PlayingOnAfterStopWritesTheRemainingTicksFromOneMillisecond) {
    const SerialSchedule schedule = ScheduleOf(kTimedListing);
    for (int ticksBeforeStop = 1; ticksBeforeStop < static_cast<int>(schedule.ticks.size());
         ++ticksBeforeStop) {
        SCOPED_TRACE(ticksBeforeStop);
        WindowPlayer window(kTimedListing);
        window.Play();
        window.Fire(ticksBeforeStop);
        const std::size_t before = window.PairsWritten();
        window.Stop();
        ASSERT_EQ(window.PairsWritten(), before + kSilencing.size() / 2);
        window.Play();
        window.Fire();

        std::vector<TimedPair> expected;
        const auto next = static_cast<std::size_t>(ticksBeforeStop);
        const double base = Ms(schedule.ticks[next].time) - 1;
        for (std::size_t t = next; t < schedule.ticks.size(); ++t) {
            const auto& bytes = schedule.ticks[t].bytes;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                expected.push_back({Ms(schedule.ticks[t].time) - base, bytes[i], bytes[i + 1]});
            }
        }
        EXPECT_EQ(window.PairsSincePlay(), expected);
    }
}

TEST(SerialSchedule, SilencingBytesTurnEveryVoiceOff) {
    EXPECT_EQ(playback::SerialSilencingBytes(), kSilencing);
}

}  // namespace
}  // namespace tonvell::test
