// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include <string_view>

namespace tonvell::cli {

// --wav and --instrument are offered only where they work: a build without
// FluidSynth's headers (the Windows one) answers them with "not available".
#if TONVELL_CLI_HAS_WAV
#define TONVELL_WAV_USAGE                                                                      \
    "      --wav OUT.wav       render FILE (a MIDI file or an .inc listing) as the built-in\n" \
    "                          synthesizer plays it: 44.1 kHz 16-bit stereo WAV\n"             \
    "      --instrument TEXT   with --wav: the instrument box's text (default \"73 Flute\")\n"
#else
// The usage text then names neither --wav nor --instrument, but both stay in kOptionRows, so they
// are still parsed and checked here like any other option.
#define TONVELL_WAV_USAGE ""
#endif

// clang-format off
const char kUsage[] =
    "Usage: tonvell-cli [options] FILE...\n"
    "Converts Standard MIDI Files into ZUM note data.\n"
    "\n"
    "  -t, --type inc|zum|txt  output form: listing text, raw data block, or hex constants\n"
    "                          (default: from the output's extension, else inc)\n"
    "  -o, --output PATH       write the result to PATH (one input only)\n"
    "  -d, --output-dir DIR    write one file per input into DIR, named after the input\n"
    "      --log               write the event log to standard output instead of the listing\n"
    TONVELL_WAV_USAGE
    "      --svg OUT.svg       draw FILE's arrangement: every note against the six voices,\n"
    "                          cut and silent notes marked (an SVG picture for a browser;\n"
    "                          OUT.svg \"-\" is standard output)\n"
    "      --channels LIST     the MIDI channels played: numbers and ranges such as 1-9,\n"
    "                          1,2,5-8 or all (default 1-9); the others are passed over\n"
    "      --transpose N       shift every note by N semitones, -48 to 48 (default 0);\n"
    "                          a note shifted outside 0-127 is passed over\n"
    "      --keep new|old|high|low\n"
    "                          which notes sound when all six voices are busy: the new\n"
    "                          note takes a voice (new, the default), the sounding notes\n"
    "                          stay (old), the highest stay (high) or the lowest (low)\n"
    "  -q, --quiet             do not print the input report and statistics\n"
    "  -h, --help              show this help\n"
    "      --version           show the version\n"
    "\n"
    "Without -o or -d, a single input's result goes to standard output.\n"
    "\n"
    "Exit status:\n"
    "  0  every input was converted\n"
    "  1  an input could not be read or was refused (not a MIDI file, too large, or its\n"
    "     output would overwrite an input), or an output could not be written\n"
    "  2  usage error\n"
    "  3  every input was converted, but one was cut short (damaged or incomplete file):\n"
    "     what it held up to the cut was written\n";
// clang-format on

namespace {

// The match is exact and case-sensitive: "INC", " inc" or an empty name give nullopt, which
// ParseType turns into a usage error.
std::optional<ListingFileType> TypeByName(const std::string& name) {
    if (name == "inc") {
        return ListingFileType::Inc;
    }
    if (name == "zum") {
        return ListingFileType::Zum;
    }
    if (name == "txt") {
        return ListingFileType::Txt;
    }
    return std::nullopt;
}

// Splits "--name=value" and "-xVALUE"; returns the option name.
std::string SplitInlineValue(const std::string& arg, std::optional<std::string>& value) {
    // A long option splits at its first '=', so "--output=a=b.inc" gives "--output" and "a=b.inc",
    // and "--output=" gives an empty value that ApplyOption later refuses for a file name.
    if (arg.starts_with("--")) {
        const auto eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            return arg.substr(0, eq);
        }
        return arg;
    }
    // Any short argument longer than two characters is split after two, so "-tzum" gives "-t" with
    // "zum", and "-qx" gives "-q" with the value "x", which ApplyOption refuses because -q takes
    // none.
    if (arg.size() > 2) {
        value = arg.substr(2);
        return arg.substr(0, 2);
    }
    return arg;
}

// Runs once every argument has been read. The checks return at the first match, so their order
// chooses the message: with --svg or --wav present, "-o out.inc" is reported by their checks and
// never reaches the -o rules below.
std::string CheckCombination(const Options& o) {
    if (o.help || o.version) {
        return "";
    }
    if (o.inputs.empty()) {
        return "no input file given";
    }
    // The instrument text was already stored by ApplyOption; only here is it found to lack --wav.
    if (o.instrument && !o.wav) {
        return "--instrument goes with --wav";
    }
    if (o.svg) {
        if (o.inputs.size() > 1) {
            return "--svg draws one input";
        }
        if (o.output || o.outputDir || o.log || o.type || o.wav) {
            return "--svg cannot be used with -o, -d, --log, --type or --wav";
        }
        return "";
    }
    if (o.wav) {
        if (o.inputs.size() > 1) {
            return "--wav renders one input";
        }
        if (o.output || o.outputDir || o.log || o.type) {
            return "--wav cannot be used with -o, -d, --log or --type";
        }
        return "";
    }
    if (o.output && o.outputDir) {
        return "-o and -d cannot be used together";
    }
    if (o.output && o.inputs.size() > 1) {
        return "-o takes one input; use -d for several";
    }
    if (o.log && (o.output || o.outputDir)) {
        return "--log writes to standard output; it cannot be used with -o or -d";
    }
    // For example, "a.mid b.mid" with no option is refused, while "--log a.mid b.mid" passes
    // because several logs may follow one another on standard output.
    if (!o.log && !o.output && !o.outputDir && o.inputs.size() > 1) {
        return "several inputs need -d DIR (standard output takes one)";
    }
    return "";
}

// How an option takes its value.
enum class Takes {
    // A switch: a value written inline after it is a usage error.
    Nothing,
    Text,      // any text, the empty one too
    FileName,  // a name: an empty one is a mistake in the calling script
               // (an unset variable), never a wish for standard output
};

// Each row in kOptionRows sets exactly one of flag, value and parse, and ApplyOption tries them in
// that order.
struct OptionRow {
    std::string_view shortName;  // empty when there is none
    std::string_view longName;
    Takes takes;
    // Where the option goes: a switch sets flag, a value goes to value as it
    // is, or parse checks it and sets it (returning a usage error, or "").
    bool Options::*flag = nullptr;
    std::optional<std::string> Options::*value = nullptr;
    std::string (*parse)(Options& o, const std::string& value) = nullptr;
};

// A failed name still overwrites o.type with nullopt; a later -t replaces an earlier one.
std::string ParseType(Options& o, const std::string& value) {
    o.type = TypeByName(value);
    return o.type ? "" : "unknown type '" + value + "' (use inc, zum or txt)";
}

// The note choices' errors name their option.
std::string ParseChannels(Options& o, const std::string& value) {
    // The shared parser writes straight into o.choices; only its error text is prefixed here,
    // giving for example "--channels: ..." so the user sees which option failed.
    const std::string error = ParseChannelList(value, o.choices.channels);
    return error.empty() ? "" : "--channels: " + error;
}

std::string ParseTransposition(Options& o, const std::string& value) {
    const std::string error = ParseTranspose(value, o.choices.transpose);
    return error.empty() ? "" : "--transpose: " + error;
}

std::string ParseKeep(Options& o, const std::string& value) {
    const std::string error = ParseKeepPolicy(value, o.choices.keep);
    return error.empty() ? "" : "--keep: " + error;
}

// Every option: a new one is a row here and a field in Options.
const OptionRow kOptionRows[] = {
    {"-t", "--type", Takes::Text, nullptr, nullptr, ParseType},
    {"-o", "--output", Takes::FileName, nullptr, &Options::output},
    {"-d", "--output-dir", Takes::FileName, nullptr, &Options::outputDir},
    {"", "--wav", Takes::FileName, nullptr, &Options::wav},
    {"", "--instrument", Takes::Text, nullptr, &Options::instrument},
    {"", "--svg", Takes::FileName, nullptr, &Options::svg},
    {"", "--channels", Takes::Text, nullptr, nullptr, ParseChannels},
    {"", "--transpose", Takes::Text, nullptr, nullptr, ParseTransposition},
    {"", "--keep", Takes::Text, nullptr, nullptr, ParseKeep},
    {"", "--log", Takes::Nothing, &Options::log},
    {"-q", "--quiet", Takes::Nothing, &Options::quiet},
    {"-h", "--help", Takes::Nothing, &Options::help},
    {"", "--version", Takes::Nothing, &Options::version},
};

// A linear search by exact name; rows whose short name is empty are matched only by their long
// name, because of the empty check.
const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptionRows) {
        if (name == row.longName || (!row.shortName.empty() && name == row.shortName)) {
            return &row;
        }
    }
    return nullptr;
}

// Applies the option arg (args[i]), taking its value from the next argument
// when it has none inline; returns a usage error, or "".
std::string ApplyOption(const std::vector<std::string>& args, std::size_t& i, Options& o) {
    const std::string& arg = args[i];
    std::optional<std::string> value;
    const std::string name = SplitInlineValue(arg, value);
    const OptionRow* row = FindOption(name);
    const bool takesValue = row != nullptr && row->takes != Takes::Nothing;
    // An inline value on an option that takes none is refused before the unknown-name check; for a
    // short switch such as "-qx" the message calls the whole argument "-qx" unknown.
    if (!takesValue && value) {
        return name.starts_with("--") ? "option " + name + " takes no value"
                                      : "unknown option '" + arg + "'";
    }
    if (row == nullptr) {
        return "unknown option '" + arg + "'";
    }
    // The next argument is taken whatever it looks like, so "-o -q" sets the output to "-q".
    // Advancing i makes ParseOptions skip that argument.
    if (takesValue && !value) {
        if (i + 1 >= args.size()) {
            return "option " + name + " needs a value";
        }
        value = args[++i];
    }
    // The empty name is refused whether it came inline ("--wav=") or as its own argument (an unset
    // variable in a script expanding to "").
    if (row->takes == Takes::FileName && value->empty()) {
        return "option " + name + " needs a file name, not an empty one";
    }
    // A repeated switch just sets its flag again, and a repeated value option keeps the last value
    // given.
    if (row->flag != nullptr) {
        o.*row->flag = true;
    } else if (row->value != nullptr) {
        o.*row->value = *value;
    } else {
        return row->parse(o, *value);
    }
    return "";
}

}  // namespace

// Arguments shorter than two characters, a lone "-" included, and any argument not starting with
// '-' are inputs. After "--" every argument is an input, even one such as "-q".
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg.size() < 2 || !arg.starts_with("-")) {
            r.options.inputs.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (r.error = ApplyOption(args, i, r.options); !r.error.empty()) {
            return r;
        }
    }
    r.error = CheckCombination(r.options);
    return r;
}

// An explicit -t wins over the name: "-t txt -o song.inc" gives Txt.
ListingFileType OutputType(const Options& options, const std::string& outputPath) {
    if (options.type) {
        return *options.type;
    }
    return FileTypeByExtension(outputPath);
}

}  // namespace tonvell::cli
