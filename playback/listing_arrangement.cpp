// SPDX-License-Identifier: MIT
#include "playback/listing_arrangement.h"

#include <array>
#include <chrono>
#include <vector>

#include "convert/zum_protocol.h"
#include "playback/listing_player.h"
#include "playback/offline_playback.h"

namespace tonvell::playback {

namespace {

// The listing of a view, read only: what the player shows goes nowhere.
class ListingOnly final : public PlayerView {
public:
    explicit ListingOnly(const PlayerView& view) : view_(view) {}
    int LineCount() const override { return view_.LineCount(); }
    std::string Line(int index) const override { return view_.Line(index); }
    int CaretPosition() const override { return 0; }
    void SetLineLabel(const std::string&) override {}
    void SetControls(const PlayerControls&) override {}
    void ShowMessage(const std::string&) override {}

private:
    const PlayerView& view_;
};

// Where the pairs go: into the arrangement, at the clock's time and the
// player's line. Tempo commands set the time unit as the sound port's do.
class ArrangingOutput final : public PlayerOutput {
public:
    ArrangingOutput(Arrangement& out, const VirtualClock& clock) : out_(out), clock_(clock) {
        voiceNote_.fill(-1);
    }
    void Watch(const ListingPlayer& player) { player_ = &player; }

    PortOpenResult OpenSoundPort() override { return PortOpenResult::Ready; }
    SendResult SendPair(std::uint8_t first, std::uint8_t second) override;
    void SilenceSoundPort() override {}
    void CloseSoundPort() override {}
    int TimeUnitMs() const override { return unitMs_; }

    // Notes still sounding last to the end of playback.
    void Finish();

private:
    Moment Now() const;

    Arrangement& out_;
    const VirtualClock& clock_;
    const ListingPlayer* player_ = nullptr;
    int unitMs_ = zum::kInitialTimeUnitMs;
    std::array<std::int32_t, zum::kVoiceCount> voiceNote_{};
};

Moment ArrangingOutput::Now() const {
    // Counted from the first tick, which comes the player's first interval
    // after Play, as the transport counts.
    const PlayerTime since =
        clock_.Now() - std::chrono::milliseconds(ListingPlayer::kFirstIntervalMs);
    return {std::chrono::duration_cast<std::chrono::milliseconds>(since).count(),
            std::chrono::duration<double>(since).count()};
}

SendResult ArrangingOutput::SendPair(std::uint8_t first, std::uint8_t second) {
    if (first == zum::kTempoCommand) {
        unitMs_ = zum::TimeUnitMs(second);
    }
    const Moment now = Now();
    const std::int32_t line = player_->LineIndex();
    out_.commands.push_back({now.tick, now.seconds, line, unitMs_});
    const zum::VoiceChange change = zum::VoiceChangeOf(first, second);
    if (change.voice < 0) {
        return SendResult::Sent;
    }
    std::int32_t& holder = voiceNote_[static_cast<std::size_t>(change.voice)];
    if (holder >= 0) {
        ArrangedNote& ended = out_.notes[static_cast<std::size_t>(holder)];
        ended.end = now;
        ended.endSeen = true;
        ended.offLine = line;
        holder = -1;
    }
    if (change.code != 0) {
        ArrangedNote note;
        // The key a MIDI device is given for the code: what "Play" sounds.
        note.note = static_cast<std::uint8_t>(zum::NoteKey(change.code) & 0x7F);
        note.voice = static_cast<std::int8_t>(change.voice);
        note.start = now;
        note.end = now;
        note.onLine = line;
        holder = static_cast<std::int32_t>(out_.notes.size());
        out_.notes.push_back(note);
    }
    return SendResult::Sent;
}

void ArrangingOutput::Finish() {
    out_.end = Now();
    for (const std::int32_t index : voiceNote_) {
        if (index >= 0) {
            out_.notes[static_cast<std::size_t>(index)].end = out_.end;
        }
    }
    // A note its voice was given again at the moment it began is never
    // heard: the conversion draws it as silent, and here it is left out.
    std::erase_if(out_.notes,
                  [](const ArrangedNote& n) { return n.endSeen && n.end.tick == n.start.tick; });
}

}  // namespace

Arrangement ArrangementOfListing(const PlayerView& view, const std::string& fileName) {
    Arrangement arrangement;
    arrangement.fileName = fileName;
    arrangement.fromListing = true;
    ListingOnly listing(view);
    VirtualClock clock;
    VirtualTimer timer;
    ArrangingOutput output(arrangement, clock);
    ListingPlayer player(listing, output, timer, clock);
    output.Watch(player);
    player.Play();
    RunOffline(player, timer, clock);
    output.Finish();
    return arrangement;
}

}  // namespace tonvell::playback
