// SPDX-License-Identifier: MIT
#include "output/arrangement_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "output/fixed_decimal.h"

namespace tonvell {

namespace {

// Each second of the piece adds this many pixels to the width LayOutArrangement gives the picture.
constexpr double kPxPerSecond = 100;  // a five-minute piece is 30,000 px wide
constexpr double kRowPx = 7;          // one semitone
constexpr double kLeft = 56;          // room for the note names
constexpr double kRight = 24;
// The title stands at y 20, the statistics at 40, the legend at 52 to 62, and the bar or second
// labels 5 px above the rows, at 87.
constexpr double kRowsTop = 92;  // below the header, legend and bar numbers
constexpr double kBottom = 12;
// The legend's entries run from x 10 to past x 820 (six voices at 84 px each, then 130 and 176
// px), so no picture is made narrower than this, however short the piece.
constexpr double kLegendWidth = 930;
constexpr double kMinNotePx = 1.5;  // the shortest note stays visible
// In pixels between the starts of two time labels; a grid line closer than this to the last label
// drawn gets no label of its own.
constexpr double kMinLabelGap = 28;
// Caps the bar lines and the second lines alike: BarTicks returns no bars once it reaches this
// many, and the time grid then draws seconds, also capped.
constexpr std::size_t kMaxGridLines = 200000;

constexpr Rgb kText = 0x000000;

constexpr std::array<const char*, 12> kToneNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};

// Seconds with three decimals, whatever the locale.
std::string Seconds(double seconds) {
    std::string text;
    AppendFixed(text, seconds, 3);
    return text;
}

// The smallest whole number at or above x, for x >= 0 (std::ceil, without
// the maths library: see fixed_decimal.h). From 2^52 up every double is whole.
double Ceiling(double x) {
    // The negated test passes NaN and negatives through unchanged. The cast to an unsigned whole
    // drops the fraction: 3.2 becomes 3, which is below 3.2, so 4 is returned; 3.0 stays 3.
    if (!(x >= 0 && x < 4503599627370496.0)) {
        return x;
    }
    const auto whole = static_cast<double>(static_cast<std::uint64_t>(x));
    return whole < x ? whole + 1 : whole;
}

// kind is not set, so the shape keeps Shape's default kind.
Shape Rect(double x, double y, double w, double h, Rgb fill) {
    Shape s;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.fill = fill;
    return s;
}

// A line runs from (x, y) by (w, h): the grid and the cut marks pass w 0, the octave lines h 0.
Shape Line(double x, double y, double w, double h, Rgb stroke, double width = 1) {
    Shape s;
    s.kind = Shape::Kind::Line;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.stroke = stroke;
    s.strokeWidth = width;
    return s;
}

Shape Text(double x, double y, std::string text, double size = 11,
           Shape::Anchor anchor = Shape::Anchor::Start, Rgb colour = kText) {
    Shape s;
    s.kind = Shape::Kind::Text;
    s.x = x;
    s.y = y;
    s.text = std::move(text);
    s.fontSize = size;
    s.anchor = anchor;
    s.fill = colour;
    return s;
}

// A rectangle with no fill, drawn by its stroke only.
Shape Outline(double x, double y, double w, double h, Rgb stroke) {
    Shape s = Rect(x, y, w, h, kNoColour);
    s.stroke = stroke;
    return s;
}

void AddHeader(const Arrangement& a, std::vector<Shape>& out) {
    Shape title = Text(10, 20, a.fileName, 14);
    title.bold = true;
    out.push_back(std::move(title));
    std::string statistics;
    // Empty statistics lines are skipped and the rest joined with " · ", so lines "a", "", "b"
    // give "a · b".
    for (const std::string& line : a.statistics) {
        if (line.empty()) {
            continue;
        }
        statistics += (statistics.empty() ? "" : " · ") + line;
    }
    out.push_back(Text(10, 40, statistics, 12));
    // The legend: a swatch per voice, then the three ways a note is drawn
    // besides a plain bar.
    const double y = 52;
    // Each voice's swatch and label take 84 px; the lost-part swatch is voice 0's colour at the
    // lost-part opacity, as DrawNote draws the lost part of a cut note.
    double x = 10;
    for (int v = 0; v < zum::kVoiceCount; ++v) {
        out.push_back(Rect(x, y, 16, 10, VoiceColour(v)));
        out.push_back(Text(x + 21, y + 9.5, "голос " + std::to_string(v)));
        x += 84;
    }
    Shape lost = Rect(x, y, 16, 10, VoiceColour(0));
    lost.opacity = kLostPartOpacity;
    out.push_back(lost);
    out.push_back(Text(x + 21, y + 9.5, "потерянная часть"));
    x += 130;
    out.push_back(Line(x + 8, y - 2, 0, 14, kCutMarkColour, 2));
    out.push_back(Text(x + 16, y + 9.5, "голос взят другой нотой"));
    x += 176;
    Shape silent = Outline(x, y, 16, 10, kSilentColour);
    silent.dashed = true;
    out.push_back(silent);
    out.push_back(Text(x + 21, y + 9.5, "не звучит"));
}

void AddPitchRows(const ArrangementPicture& p, std::vector<Shape>& out) {
    // Black-key rows are shaded first. Since LayOutArrangement rounds lowNote down to a multiple
    // of 12, each step of 12 in the next loop lands on a C, whose row gets a line along its bottom
    // edge and its name just left of the rows.
    for (int note = p.lowNote; note <= p.highNote; ++note) {
        if (IsBlackKey(note)) {
            out.push_back(
                Rect(kLeft, p.RowTop(note), p.width - kLeft - kRight, kRowPx, kBlackKeyRowColour));
        }
    }
    for (int note = p.lowNote; note <= p.highNote; note += 12) {
        const double bottom = p.RowTop(note) + kRowPx;
        out.push_back(Line(kLeft, bottom, p.width - kLeft - kRight, 0, kOctaveLineColour));
        out.push_back(
            Text(kLeft - 6, bottom - 0.5, NoteName(note), 10, Shape::Anchor::End, kLabelColour));
    }
}

// The time grid: bar lines when the file gives a metre, else a line per second.
void AddTimeGrid(const Arrangement& a, const ArrangementPicture& p, std::vector<Shape>& out) {
    const double top = p.rowsTop;
    // The grid lines span every row from lowNote to highNote.
    const double height = (p.highNote - p.lowNote + 1) * kRowPx;
    // Starting far to the left lets the first line always take its label.
    double lastLabel = -1e9;
    const auto addLine = [&](double seconds, const std::string& label, bool strong) {
        const double x = p.X(seconds);
        out.push_back(Line(x, top, 0, height, strong ? kStrongLineColour : kBarLineColour));
        if (!label.empty() && x - lastLabel >= kMinLabelGap) {
            out.push_back(Text(x + 2, top - 5, label, 10, Shape::Anchor::Start, kLabelColour));
            lastLabel = x;
        }
    };
    const std::vector<std::int64_t> bars = BarTicks(a, kMaxGridLines);
    if (!bars.empty()) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            // Bars are numbered from 1, and every fourth bar (1, 5, 9 and so on) gets the strong
            // colour.
            addLine(a.SecondsAtTick(bars[i]), std::to_string(i + 1), i % 4 == 0);
        }
        return;
    }
    const double seconds = Ceiling(a.end.seconds);
    for (int s = 0; s <= seconds && static_cast<std::size_t>(s) < kMaxGridLines; ++s) {
        addLine(s, s % 5 == 0 ? ClockText(s) : std::string(), s % 5 == 0);
    }
}

}  // namespace

namespace {

// A note of a listing read back: no channel or ticks, and every note played.
std::string ListingNoteTitle(const ArrangedNote& n) {
    // This title shows no channel or ticks, and of the note's fate only its voice and whether it
    // lasts to the end.
    std::string t = NoteName(n.note) + " (" + std::to_string(n.note) + ")\n" +
                    Seconds(n.start.seconds) + "–" + Seconds(n.end.seconds) + " с\nзвучит: голос " +
                    std::to_string(n.voice);
    if (!n.endSeen) {
        t += ", до конца пьесы";
    }
    return t;
}

}  // namespace

std::string NoteTitle(const Arrangement& a, const ArrangedNote& n) {
    if (a.fromListing) {
        return ListingNoteTitle(n);
    }
    // The title's lines: the note's name and number with its channel, then its span in seconds and
    // in ticks, then what became of it.
    std::string t = NoteName(n.note) + " (" + std::to_string(n.note) + "), канал " +
                    std::to_string(n.channel + 1) + "\n" + Seconds(n.start.seconds) + "–" +
                    Seconds(n.end.seconds) + " с, тики " + std::to_string(n.start.tick) + "–" +
                    std::to_string(n.end.tick) + "\n";
    const std::string voice = "голос " + std::to_string(n.voice);
    // Called only in the CutShort branch, where takenBy holds the index of the note that took the
    // voice.
    const auto taker = [&] {
        const ArrangedNote& by = a.notes[static_cast<std::size_t>(n.takenBy)];
        return NoteName(by.note) + " (канал " + std::to_string(by.channel + 1) + ")";
    };
    switch (n.fate) {
        case NoteFate::IgnoredChannel:
            // With the default channels the reason names the whole range 10 to 16; with another
            // set it names this note's channel.
            t += a.choices.channels == kDefaultChannels
                     ? "не звучит: каналы 10–16 не участвуют"
                     : "не звучит: канал " + std::to_string(n.channel + 1) + " не выбран";
            break;
        case NoteFate::Muted:
            t += "не звучит: все шесть голосов заняты";
            break;
        case NoteFate::Played:
            t += "звучит: " + voice;
            if (!n.endSeen) {
                t += ", до конца пьесы";
            }
            break;
        case NoteFate::CutShort:
            // A cut note whose voice was taken at or before its start, or at the same moment of
            // the listing, is told as never sounding.
            if (n.NeverSounds()) {
                t += "не звучит: " + voice + " сразу взят нотой " + taker();
            } else {
                // The lost time is end minus cut: a note cut at 2.000 s that was to end at 2.500 s
                // has lost 0.500 s.
                t += "обрезана: " + voice + " взят в " + Seconds(n.cut.seconds) + " с нотой " +
                     taker() + "; потеряно " + Seconds(n.end.seconds - n.cut.seconds) + " с";
            }
            break;
    }
    if (n.OctaveFolded()) {
        // For note 100, 100 % 12 is 4, so the note sharing its code is 88, E6.
        t += "\nвыше B6: тот же код ноты, что у " + NoteName(84 + n.note % 12);
    }
    return t;
}

void DrawNote(const ArrangedNote& n, const ArrangementPicture& p, std::vector<Shape>& shapes) {
    // One pixel off the top and two off the height leave a pixel between neighbouring rows.
    const double y = p.RowTop(n.note) + 1;
    const double h = p.rowPx - 2;
    const double x0 = p.X(n.start.seconds);
    // A pixel's gap at the end keeps repeated notes of one pitch apart.
    const auto width = [](double from, double to) {
        const double w = to - from;
        // A bar wider than 4.5 px loses 1 px, so 10 px draws 9; a narrower one keeps its width but
        // never drops below 1.5 px, so 0.5 px draws 1.5.
        return w > 3 * kMinNotePx ? w - 1 : std::max(w, kMinNotePx);
    };
    // Notes that never had a voice draw as a dashed outline in the silent colour over their whole
    // span.
    if (n.fate == NoteFate::IgnoredChannel || n.fate == NoteFate::Muted) {
        Shape s = Outline(x0, y, width(x0, p.X(n.end.seconds)), h, kSilentColour);
        s.dashed = true;
        shapes.push_back(s);
        return;
    }
    const Rgb colour = VoiceColour(n.voice);
    if (n.fate == NoteFate::Played) {
        shapes.push_back(Rect(x0, y, width(x0, p.X(n.end.seconds)), h, colour));
        return;
    }
    const double xCut = p.X(n.cut.seconds);
    const double xEnd = p.X(n.end.seconds);
    // A cut note that never sounded draws as an outline in its voice's colour; one that sounded
    // draws solid up to the cut and faded from there to its end. Either way the cut mark below
    // stands at the cut, 2 px beyond the bar at top and bottom.
    if (n.NeverSounds()) {
        shapes.push_back(Outline(x0, y, width(x0, xEnd), h, colour));
    } else {
        shapes.push_back(Rect(x0, y, width(x0, xCut), h, colour));
        if (xEnd > xCut) {
            Shape lost = Rect(xCut, y, xEnd - xCut, h, colour);
            lost.opacity = kLostPartOpacity;
            shapes.push_back(lost);
        }
    }
    shapes.push_back(Line(xCut, y - 2, 0, h + 4, kCutMarkColour, 1.5));
}

// For 125 seconds this gives "2:05".
std::string ClockText(std::int64_t seconds) {
    const std::int64_t s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::vector<std::int64_t> BarTicks(const Arrangement& a, std::size_t limit) {
    std::vector<std::int64_t> bars;
    if (a.ticksPerQuarter == 0 || a.timeSignatures.empty()) {
        return bars;
    }
    for (std::size_t i = 0; i < a.timeSignatures.size() && bars.size() < limit; ++i) {
        const TimeSignatureAt& ts = a.timeSignatures[i];
        // A signature holds until the next one's tick, and the last until one past the end tick,
        // so a bar line falling on the very end is drawn. Each signature counts its bars from its
        // own tick.
        const std::int64_t until =
            i + 1 < a.timeSignatures.size() ? a.timeSignatures[i + 1].at.tick : a.end.tick + 1;
        // For 480 ticks per quarter in 3/4: 480 * 4 * 3 / 4 = 1440 ticks per bar. A numerator of 0
        // gives a length of 0 and stops the bars there.
        const std::int64_t bar =
            std::int64_t{a.ticksPerQuarter} * 4 * ts.numerator / ts.denominator;
        if (bar <= 0) {
            break;
        }
        for (std::int64_t t = ts.at.tick; t < until && bars.size() < limit; t += bar) {
            bars.push_back(t);
        }
    }
    // Reaching the limit drops every bar, so AddTimeGrid falls back to a line per second; a piece
    // with exactly limit bars falls back too.
    if (bars.size() >= limit) {
        bars.clear();
    }
    return bars;
}

Rgb VoiceColour(int voice) {
    static constexpr std::array<Rgb, zum::kVoiceCount> kColours = {
        0xE69F00,  // orange
        0x0072B2,  // blue
        0x009E73,  // green
        0xD55E00,  // vermilion
        0xCC79A7,  // purple
        0x56B4E9,  // sky blue
    };
    // Voice -1, a note given no voice, and any number past the six get the silent colour.
    return voice >= 0 && voice < zum::kVoiceCount ? kColours[static_cast<std::size_t>(voice)]
                                                  : kSilentColour;
}

bool IsBlackKey(int note) {
    const int tone = note % 12;
    // Tones 1, 3, 6, 8 and 10 are C#, D#, F#, G# and A#.
    return tone == 1 || tone == 3 || tone == 6 || tone == 8 || tone == 10;
}

std::string NoteName(int note) {
    // The octave number is note / 12 - 1, so note 60 is C4 and note 0 is C-1.
    return kToneNames[static_cast<std::size_t>(note % 12)] + std::to_string(note / 12 - 1);
}

ArrangementPicture LayOutArrangement(const Arrangement& a) {
    ArrangementPicture p;
    int low = 127;
    int high = 0;
    for (const ArrangedNote& n : a.notes) {
        low = std::min<int>(low, n.note);
        high = std::max<int>(high, n.note);
    }
    // With no notes low stays 127 and high 0, and the rows fall back to C4 to B4 (60 to 71).
    if (low > high) {
        low = 60;
        high = 71;
    }
    // The rows are widened to whole octaves: notes 62 to 79 give rows 60 to 83. The top row stops
    // at 127, as 120 + 11 would pass it.
    p.lowNote = low / 12 * 12;
    p.highNote = std::min(high / 12 * 12 + 11, 127);
    p.rowPx = kRowPx;
    p.rowsTop = kRowsTop;
    p.timeLeft = kLeft;
    p.pxPerSecond = kPxPerSecond;
    // The width covers the end of the walk and any note ending after it: 10 s gives 56 + 1000 + 24
    // = 1080 px, raised to the legend width when smaller and rounded up to a whole pixel.
    double last = a.end.seconds;
    for (const ArrangedNote& n : a.notes) {
        last = std::max(last, n.end.seconds);
    }
    p.width = Ceiling(std::max(kLeft + last * kPxPerSecond + kRight, kLegendWidth));
    p.height = kRowsTop + (p.highNote - p.lowNote + 1) * kRowPx + kBottom;

    // The background's shapes are pushed in this order: fill, header, pitch rows, time grid.
    p.background.push_back(Rect(0, 0, p.width, p.height, kPictureBackground));
    AddHeader(a, p.background);
    AddPitchRows(p, p.background);
    AddTimeGrid(a, p, p.background);
    p.notes.reserve(a.notes.size());
    // One entry per note, in the order of a.notes, with its index, its title and its shapes.
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        NoteShapes& drawn = p.notes.emplace_back();
        drawn.note = static_cast<std::int32_t>(i);
        drawn.title = NoteTitle(a, a.notes[i]);
        DrawNote(a.notes[i], p, drawn.shapes);
    }
    return p;
}

}  // namespace tonvell
