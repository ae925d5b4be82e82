// SPDX-License-Identifier: MIT
// The page's entry points: the conversion, the three file forms and the
// arrangement picture, called from JavaScript through plain C functions.
// Results stay in this module's memory until the next call that makes them;
// the page copies them out by address and size.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/channel_summary.h"
#include "convert/conversion.h"
#include "convert/note_choices.h"
#include "convert/text_delivery.h"
#include "output/arrangement_svg.h"
#include "output/listing_formats.h"

namespace {

// The texts of the last conversion, in the order of TextPart. A choice the
// core refuses changes only ChoiceError, which a conversion empties.
enum class TextPart {
    InputReport,
    Statistics,
    EventLog,
    Listing,
    Svg,
    Warnings,
    Channels,
    ChoiceError,
    Count
};

struct LastConversion {
    std::string texts[static_cast<int>(TextPart::Count)];
};

LastConversion last;
std::string rendered;  // the bytes of the last file form asked for

std::string& Text(TextPart part) {
    return last.texts[static_cast<int>(part)];
}

// Each warning once per line, with how often it occurred when more than once.
std::string WarningLines(const tonvell::ConversionResult& result) {
    std::string lines;
    for (const auto& [warning, count] : result.warnings) {
        lines += tonvell::WarningText(warning);
        if (count > 1) {
            lines += " (" + std::to_string(count) + ")";
        }
        lines += '\n';
    }
    if (result.cutShort) {
        lines += std::string(tonvell::kUnexpectedEnd) + '\n';
    }
    return lines;
}

// Hands a long text to its kept string piece by piece, as the command line
// writes it: no line is kept on its own, and the string's memory is reused
// by the next conversion.
tonvell::TextDelivery StreamInto(TextPart part) {
    std::string& text = Text(part);
    text.clear();
    return tonvell::TextDelivery::Stream([&text](std::string_view piece) { text.append(piece); });
}

// Keeps the short texts of a result as the window shows them (the event log
// and the listing were streamed in as they were made); returns its status:
// 0 converted, 1 refused.
int Keep(const tonvell::ConversionResult& r, const tonvell::Arrangement* arrangement) {
    const bool converted = r.status == tonvell::ConversionResult::Status::Converted;
    Text(TextPart::InputReport) = r.sizeLine + '\n' + r.progressLine.value_or(std::string());
    // The statistics as the window shows them: the three lines, and the notes
    // passed over for their channel or transposition when there were any.
    std::vector<std::string> statistics(r.statistics.begin(), r.statistics.end());
    if (!r.passedOverLine.empty()) {
        statistics.push_back(r.passedOverLine);
    }
    Text(TextPart::Statistics) = tonvell::JoinLines(statistics);
    Text(TextPart::Svg) =
        converted && arrangement != nullptr ? tonvell::ArrangementSvg(*arrangement) : std::string();
    Text(TextPart::Warnings) = WarningLines(r);
    return converted ? 0 : 1;
}

// What each channel of the file holds, a line per channel 1 to 16: the
// number of notes, the General MIDI name of its program and the name of its
// track, separated by tabs (which, with the other control characters, a
// track's name has as spaces).
std::string ChannelLines(const tonvell::ChannelSummary& summary) {
    std::string lines;
    for (const tonvell::ChannelContents& channel : summary) {
        std::string track = channel.track;
        for (char& c : track) {
            if (static_cast<unsigned char>(c) < 0x20) {
                c = ' ';
            }
        }
        lines += std::to_string(channel.noteOns) + '\t';
        lines += tonvell::GeneralMidiProgramName(channel.program);
        lines += '\t' + track + '\n';
    }
    return lines;
}

// Reads the choices as the command line reads its options --channels,
// --transpose and --keep; returns an empty text, or the command line's
// message for the first choice that does not read.
std::string ReadChoices(std::string_view channels, std::string_view transpose,
                        std::string_view keep, tonvell::NoteChoices& choices) {
    if (std::string error = tonvell::ParseChannelList(channels, choices.channels); !error.empty()) {
        return "--channels: " + error;
    }
    if (std::string error = tonvell::ParseTranspose(transpose, choices.transpose); !error.empty()) {
        return "--transpose: " + error;
    }
    if (std::string error = tonvell::ParseKeepPolicy(keep, choices.keep); !error.empty()) {
        return "--keep: " + error;
    }
    return "";
}

bool ValidPart(int part) {
    return part >= 0 && part < static_cast<int>(TextPart::Count);
}

}  // namespace

extern "C" {

// What tonvell_convert makes besides the listing and the reports.
enum Parts { kEventLog = 1, kArrangement = 2 };

// Converts size bytes at bytes; fileName (UTF-8, NUL-terminated) goes into the
// listing; parts (Parts ORed) adds the event log and the arrangement picture.
// channels, transpose and keep (NUL-terminated) are the note choices as the
// command line's options take them. Returns the result's status: 0
// converted, 1 refused, 2 a choice that does not read (nothing converted;
// the message is the text ChoiceError).
int tonvell_convert(const std::uint8_t* bytes, std::size_t size, const char* fileName, int parts,
                    const char* channels, const char* transpose, const char* keep) {
    tonvell::NoteChoices choices;
    Text(TextPart::ChoiceError) = ReadChoices(channels, transpose, keep, choices);
    if (!Text(TextPart::ChoiceError).empty()) {
        return 2;
    }
    tonvell::Arrangement arrangement;
    tonvell::ChannelSummary summary;
    Text(TextPart::EventLog).clear();
    const tonvell::ConvertOptions options{
        .eventLog = (parts & kEventLog) != 0 ? StreamInto(TextPart::EventLog)
                                             : tonvell::TextDelivery::Skip(),
        .listing = StreamInto(TextPart::Listing),
        .arrangement = (parts & kArrangement) != 0 ? &arrangement : nullptr,
        .channels = &summary,
        .choices = choices};
    const int status =
        Keep(tonvell::ConvertBytes(std::span<const std::uint8_t>(bytes, size), fileName, options),
             (parts & kArrangement) != 0 ? &arrangement : nullptr);
    Text(TextPart::Channels) = ChannelLines(summary);
    return status;
}

// Refuses a file of size bytes, more than the largest converted, without
// reading it. Returns 1, the status of a refusal.
int tonvell_refuse_too_large(double size) {
    Text(TextPart::Channels).clear();
    Text(TextPart::ChoiceError).clear();
    Text(TextPart::EventLog).clear();
    Text(TextPart::Listing).clear();
    return Keep(tonvell::TooLargeResult(static_cast<std::int64_t>(size)), nullptr);
}

// The address and size of one text of the last conversion (UTF-8).
const char* tonvell_text(int part) {
    return ValidPart(part) ? Text(static_cast<TextPart>(part)).data() : nullptr;
}
std::size_t tonvell_text_size(int part) {
    return ValidPart(part) ? Text(static_cast<TextPart>(part)).size() : 0;
}

// Renders the listing text (UTF-8, as the listing box holds it) as a file of
// type 0 .inc, 1 .zum or 2 .txt; returns the size of the bytes, which
// tonvell_rendered gives.
std::size_t tonvell_render(const char* text, std::size_t size, int type) {
    const auto form = type == 1   ? tonvell::ListingFileType::Zum
                      : type == 2 ? tonvell::ListingFileType::Txt
                                  : tonvell::ListingFileType::Inc;
    rendered = tonvell::RenderListingFile(std::string_view(text, size), form);
    return rendered.size();
}
const char* tonvell_rendered() {
    return rendered.data();
}

// The largest file converted, for the page's own check before reading one.
int tonvell_max_input_bytes() {
    return static_cast<int>(tonvell::kMaxInputBytes);
}

}  // extern "C"
