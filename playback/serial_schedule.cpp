// SPDX-License-Identifier: MIT
#include "playback/serial_schedule.h"

#include <memory>
#include <string>

#include "playback/serial_line.h"
#include "playback/sound_port.h"

namespace tonvell::playback {

namespace {

// A serial port whose line appends every byte written to bytes.
class RecordingSerialBackend final : public SerialBackend {
public:
    // Holds a reference to the caller's pointer rather than its value, so repointing that pointer
    // later redirects where every line opened from this backend appends.
    explicit RecordingSerialBackend(std::vector<std::uint8_t>*& bytes) : bytes_(bytes) {}
    std::vector<std::string> Probe() override { return {"/dev/recorded-serial-line"}; }
    // The port name is ignored; opening always succeeds with a recording line.
    OpenResult Open(const std::string&, std::unique_ptr<SerialLine>& line) override {
        line = std::make_unique<Line>(bytes_);
        return OpenResult::Opened;
    }

private:
    class Line final : public SerialLine {
    public:
        explicit Line(std::vector<std::uint8_t>*& bytes) : bytes_(bytes) {}
        WriteResult WritePair(std::uint8_t first, std::uint8_t second) override {
            bytes_->push_back(first);
            bytes_->push_back(second);
            return WriteResult::Written;
        }

    private:
        // Each pair goes to whichever vector the shared pointer names at the moment of writing.
        std::vector<std::uint8_t>*& bytes_;
    };
    std::vector<std::uint8_t>*& bytes_;
};

// Only a serial backend is set, so no MIDI device is offered.
SoundBackends Recording(std::vector<std::uint8_t>*& bytes) {
    SoundBackends backends;
    backends.serial = std::make_unique<RecordingSerialBackend>(bytes);
    return backends;
}

}  // namespace

SerialSchedule PlaySerialOffline(MemoryView& view, VirtualClock& clock,
                                 const std::function<bool()>& keepGoing) {
    SerialSchedule schedule;
    // Bytes written outside a tick (none so far: Play writes nothing) go to
    // a tick of their own at the clock's time.
    std::vector<std::uint8_t> outside;
    std::vector<std::uint8_t>* into = &outside;
    schedule.played =
        PlayOfflineOn(view, Recording(into), clock, keepGoing, [&schedule, &into](PlayerTime time) {
            schedule.ticks.push_back({time, {}});
            into = &schedule.ticks.back().bytes;
        });
    // into never returns to outside after the first tick, so only bytes written before it are kept
    // here, appended last.
    if (!outside.empty()) {
        schedule.ticks.push_back({clock.Now(), outside});
    }
    return schedule;
}

std::vector<std::uint8_t> SerialSilencingBytes() {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t>* into = &bytes;
    MemoryView view;
    SoundPort port(view, Recording(into));
    port.FillOutputList();
    // Chooses the entry after the first one in the list that FillOutputList filled from the
    // recording backend.
    view.selected = 1;
    // When the port does not open, nothing is written and the list comes back empty.
    if (port.OpenSoundPort() == PortOpenResult::Ready) {
        port.SilenceSoundPort();
        port.CloseSoundPort();
    }
    return bytes;
}

}  // namespace tonvell::playback
