#include "RenderArgs.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "Plugin/Core/FactoryPresets.h"
#include "Plugin/Core/Parameters.h"
#include "Schedule.h"
#include "UserPresets/PresetFiles.h"

namespace tarrabel {
namespace {

constexpr unsigned lastParamIndex = paramCount - 1;
struct Format {
    const char* name;
    SampleFormat format;
};
constexpr Format formats[] = {
    {"f32", SampleFormat::f32},
    {"f64", SampleFormat::f64},
    {"s16", SampleFormat::s16},
    {"s24", SampleFormat::s24},
};

// Thrown by the field readers below with a message that already names the option.
struct BadArgument {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw BadArgument{std::move(message)}; }

// Whole-text numbers only: no blanks, no trailing characters; "." as decimal point.
std::optional<double> readDouble(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

template <typename Int>
std::optional<Int> readInt(std::string_view text) {
    Int value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            return fields;
        }
        start = at + 1;
    }
}

unsigned readIndex(std::string_view option, std::string_view text) {
    const auto index = readInt<unsigned>(text);
    if (!index) {
        fail(std::string(option) + ": '" + std::string(text) + "' is not a parameter index");
    }
    if (*index > lastParamIndex) {
        fail(std::string(option) + ": parameter index " + std::string(text) +
             " is above 50 (the indices are 0 to 50, see --list-params)");
    }
    return *index;
}

double readNormalized(std::string_view option, std::string_view text) {
    const auto value = readDouble(text);
    if (!value || !std::isfinite(*value)) {
        fail(std::string(option) + ": '" + std::string(text) + "' is not a number");
    }
    if (*value < 0.0 || *value > 1.0) {
        fail(std::string(option) + ": " + std::string(text) +
             " is not a normalized value from 0 to 1");
    }
    return *value;
}

double readTime(std::string_view option, std::string_view text) {
    const auto value = readDouble(text);
    if (!value || !std::isfinite(*value) || *value < 0.0) {
        fail(std::string(option) + ": '" + std::string(text) +
             "' is not a time in seconds (0 or more)");
    }
    return *value;
}

// A velocity as a note-on carries it: a 32-bit float above 0 and at most 1.
float readVelocity(const std::string& option, std::string_view text) {
    const auto value = readDouble(text);
    if (!value) {
        fail(option + ": '" + std::string(text) + "' is not a velocity");
    }
    const auto velocity = static_cast<float>(*value);
    if (!(velocity > 0.0f && velocity <= 1.0f)) {
        fail(option + ": the velocity must be above 0 and at most 1");
    }
    return velocity;
}

ParamSetting readSetting(const std::string& text) {
    const auto fields = split(text, '=');
    if (fields.size() != 2) {
        fail("--set " + text + ": expected INDEX=VALUE");
    }
    return {readIndex("--set", fields[0]), readNormalized("--set", fields[1])};
}

Hit readHit(const std::string& text) {
    const auto fields = split(text, ':');
    if (fields.size() != 3) {
        fail("--hit " + text + ": expected TIME:NOTE:VELOCITY");
    }
    const double time = readTime("--hit", fields[0]);
    const auto note = readInt<int>(fields[1]);
    if (!note) {
        fail("--hit " + text + ": '" + std::string(fields[1]) + "' is not a MIDI note number");
    }
    if (*note < 0 || *note > 127) {
        fail("--hit " + text + ": the note must be a MIDI note number from 0 to 127");
    }
    return {time, *note, readVelocity("--hit " + text, fields[2])};
}

ParamPoint readPoint(const std::string& text) {
    const auto fields = split(text, ':');
    if (fields.size() != 3) {
        fail("--param " + text + ": expected TIME:INDEX:VALUE");
    }
    return {readTime("--param", fields[0]), readIndex("--param", fields[1]),
            readNormalized("--param", fields[2])};
}

std::vector<double> readVelocities(const std::string& text) {
    std::vector<double> velocities;
    std::set<float> seen;
    for (const std::string_view field : split(text, ',')) {
        const float velocity = readVelocity("--velocities " + text, field);
        if (!seen.insert(velocity).second) {
            fail("--velocities " + text + ": " + std::string(field) + " is given twice");
        }
        velocities.push_back(*readDouble(field));
    }
    return velocities;
}

// A time must fall on a sample of a fixed-length render.
void checkInside(const std::string& option, double time, const RenderJob& job) {
    if (job.length && sampleAt(time, job.rate) >= sampleAt(*job.length, job.rate)) {
        fail(option + ": the time must be inside the render, before " + shortestText(*job.length) +
             " s (see --length)");
    }
}

// CLI11 messages may span lines; the tool's errors are one line each.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

constexpr const char* examples = R"(
Examples:
  One hit of the default sound, 2 s:
    tarrabel-render -o kick.wav
  A factory preset, cut where its tail has died away:
    tarrabel-render --preset 7 --length auto -o press.wav
  The factory kit, 24-bit, each file normalised to -0.3 dBFS:
    tarrabel-render --all-presets kit --format s24 --normalize -0.3
  Velocity layers of the kit:
    tarrabel-render --all-presets layers --velocities 0.25,0.5,0.75,1
  Key tracking ("MIDI tuning" on): note 36, then an octave up:
    tarrabel-render --set 46=1 --hit 0:36:1 --hit 0.5:48:1 --length auto -o keys.wav
  A user preset, and a new one saved from a factory preset:
    tarrabel-render --preset-file ~/.local/share/Hollowfen/Tarrabel/Presets/Fat.tarrabel -o fat.wav
    tarrabel-render --preset 4 --set 45=0.9 --save-preset Loud --name "Loud Peak"
)";

}  // namespace

ParseResult parseRenderArgs(const std::vector<std::string>& args) {
    CLI::App app{"Renders Tarrabel kicks into WAV files through the plug-in module.",
                 "tarrabel-render"};
    app.footer(examples);
    // Read back through app.count; CLI11 wants somewhere to put them.
    bool listParams = false, listPresets = false, dither = false, mono = false;
    std::vector<std::string> sets, hits, points;
    std::string rate, length, format, output, module, block, preset, allPresets, presetFile,
        savePreset, name, normalize, velocities;
    app.add_flag("--list-params", listParams,
                 "List the parameters (index, name, unit, range, default) and exit");
    app.add_flag("--list-presets", listPresets,
                 "List the factory presets (with their --preset numbers) and your user presets "
                 "(with their paths) and exit");
    app.add_option("--set", sets,
                   "A parameter's normalized value (0 to 1) for the whole render; repeatable")
        ->type_name("INDEX=VALUE")
        ->allow_extra_args(false);
    app.add_option("--hit", hits,
                   "A note-on: time in s, MIDI note 0 to 127, velocity above 0 up to 1; "
                   "repeatable (default: one hit 0:36:1)")
        ->type_name("TIME:NOTE:VELOCITY")
        ->allow_extra_args(false);
    app.add_option("--param", points, "A parameter's normalized value from a time on; repeatable")
        ->type_name("TIME:INDEX:VALUE")
        ->allow_extra_args(false);
    app.add_option("--length", length,
                   "Length of each render in s, or auto: until the output has stayed below "
                   "-120 dBFS for 50 ms after the last hit, at most 15 s after it "
                   "(default: 2 with -o, auto with --all-presets)")
        ->type_name("SECONDS|auto");
    app.add_option("--rate", rate, "Sample rate, 8000 to 384000 (default 48000)")->type_name("HZ");
    app.add_option("--format", format, "Sample type: f32 (default), f64, s16 or s24")
        ->type_name("FORMAT");
    app.add_flag("--dither", dither, "Add triangular dither before rounding to 16 bits (s16 only)");
    app.add_option("--normalize", normalize,
                   "Scale each file so its peak sits at DB dBFS, -100 to 0 (default: no scaling)")
        ->type_name("DB");
    app.add_flag("--mono", mono, "Write one channel instead of two (the sound is mono)");
    app.add_option("-o,--output", output, "The WAV file to write; - writes it to standard output")
        ->type_name("FILE.wav");
    app.add_option("--preset", preset, "Start from factory preset N, 1 to 20 (see --list-presets)")
        ->type_name("N");
    app.add_option("--preset-file", presetFile, "Start from a user preset file")->type_name("PATH");
    app.add_option("--all-presets", allPresets,
                   "Render every factory preset into DIR, one WAV named after each preset; "
                   "--set, --hit, --param, --length, --rate, --format, --normalize and --mono "
                   "apply to each")
        ->type_name("DIR");
    app.add_option("--velocities", velocities,
                   "Render each file once per velocity (each above 0 up to 1), every hit at "
                   "that velocity; the file names end in \" vVELOCITY\"")
        ->type_name("V,V,...");
    app.add_option("--save-preset", savePreset,
                   "Write the sound (after --preset or --preset-file and --set) as a user preset "
                   "file; .tarrabel is added to a name without extension")
        ->type_name("PATH");
    app.add_option("--name", name, "The name stored by --save-preset")->type_name("NAME");
    app.add_option("--module", module,
                   "The Tarrabel.vst3 bundle to render with (default: the one installed beside "
                   "the tool, else the build's)")
        ->type_name("PATH");
    app.add_option("--block", block,
                   "Block size the plug-in is driven with, 1 to 1048576 (default 512)")
        ->type_name("N");

    ParseResult result;
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.outcome = ParseOutcome::help;
        result.message = app.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.message = oneLine(e.what());
        return result;
    }

    RenderJob& job = result.job;
    const auto given = [&app](const char* option) { return app.count(option) > 0; };
    try {
        for (const char* listing : {"--list-params", "--list-presets"}) {
            if (!given(listing)) continue;
            if (args.size() != 1) {
                fail(std::string(listing) + " takes no other options");
            }
            job.listing =
                std::string_view(listing) == "--list-params" ? Listing::params : Listing::presets;
            result.outcome = ParseOutcome::run;
            return result;
        }
        for (const std::string& s : sets) {
            job.settings.push_back(readSetting(s));
        }
        if (!hits.empty()) {
            job.hits.clear();
            for (const std::string& h : hits) {
                job.hits.push_back(readHit(h));
            }
        }
        for (const std::string& p : points) {
            job.points.push_back(readPoint(p));
        }
        if (given("--rate")) {
            const auto value = readInt<int>(rate);
            if (!value || *value < minRate || *value > maxRate) {
                fail("--rate " + rate +
                     ": the rate must be a whole number of Hz from 8000 to 384000");
            }
            job.rate = *value;
        }
        if (given("--format")) {
            const auto* found =
                std::find_if(std::begin(formats), std::end(formats),
                             [&format](const Format& f) { return format == f.name; });
            if (found == std::end(formats)) {
                fail("--format " + format + ": the format must be f32, f64, s16 or s24");
            }
            job.format = found->format;
        }
        job.dither = given("--dither");
        if (job.dither && job.format != SampleFormat::s16) {
            fail("--dither is for --format s16 only");
        }
        job.channels = given("--mono") ? 1 : 2;
        if (given("--normalize")) {
            const auto value = readDouble(normalize);
            if (!value || !std::isfinite(*value) || *value < minNormalizeDb || *value > 0.0) {
                fail("--normalize " + normalize +
                     ": the peak level must be a number of dBFS from -100 to 0");
            }
            job.normalizeDb = *value;
        }
        if (given("--velocities")) {
            job.velocities = readVelocities(velocities);
        }
        if (length == "auto" || (!given("--length") && given("--all-presets"))) {
            job.length.reset();
        } else if (given("--length")) {
            const auto value = readDouble(length);
            if (!value || !std::isfinite(*value) || *value <= 0.0) {
                fail("--length " + length +
                     ": the length must be auto or a number of seconds above 0");
            }
            job.length = *value;
            if (sampleAt(*value, job.rate) < 1.0) {
                fail("--length " + length + ": the length is shorter than one sample");
            }
        }
        // The most a file can hold: an automatic length may run on for the tail.
        const double frames = job.length ? sampleAt(*job.length, job.rate)
                                         : static_cast<double>(lastEventSample(job)) +
                                               sampleAt(tailSeconds, job.rate) + 1.0;
        if (frames * job.channels * bytesPerSample(job.format) > maxWavDataBytes) {
            fail(job.length ? "--length " + length + ": the render would not fit in a WAV file"
                            : std::string("--length auto: the last hit or point is too late for "
                                          "its tail to fit in a WAV file"));
        }
        for (std::size_t i = 0; i < hits.size(); ++i) {
            checkInside("--hit " + hits[i], job.hits[i].time, job);
        }
        for (std::size_t i = 0; i < job.points.size(); ++i) {
            checkInside("--param " + points[i], job.points[i].time, job);
        }
        if (given("--block")) {
            const auto value = readInt<int>(block);
            if (!value || *value < 1 || *value > maxBlock) {
                fail("--block " + block + ": the block size must be a whole number from 1 to " +
                     std::to_string(maxBlock));
            }
            job.block = *value;
        }
        if (given("--preset")) {
            const auto value = readInt<int>(preset);
            if (!value || *value < 1 || *value > factoryPresetCount) {
                fail("--preset " + preset + ": the factory preset number must be 1 to " +
                     std::to_string(factoryPresetCount));
            }
            job.preset = *value;
        }
        job.output = output;
        job.module = module;
        job.allPresetsFolder = allPresets;
        job.presetFile = presetFile;
        job.savePreset = savePreset;
        job.presetName = name;
        if (given("--output") && output.empty()) {
            fail("-o: the output file name is empty");
        }
        if (given("--all-presets") && allPresets.empty()) {
            fail("--all-presets: the folder name is empty");
        }
        if (given("--preset-file") && presetFile.empty()) {
            fail("--preset-file: the file name is empty");
        }
        if (given("--save-preset") && savePreset.empty()) {
            fail("--save-preset: the file name is empty");
        }
        if (given("--module") && module.empty()) {
            fail("--module: the bundle path is empty");
        }
        if (given("--save-preset")) {
            // As the plug-in's save dialog: any extension but its own is refused (the one
            // missing is added when the file is written, see presetSavePath).
            if (!job.savePreset.has_filename()) {
                fail("--save-preset " + savePreset + ": give a file name, not a folder");
            }
            if (job.savePreset.has_extension() && !presetExtension(job.savePreset)) {
                fail("--save-preset " + savePreset + ": please use the .tarrabel file extension");
            }
        }
        if (given("--preset") && given("--preset-file")) {
            fail("--preset and --preset-file cannot be used together");
        }
        if (given("--all-presets")) {
            for (const char* other : {"--output", "--preset", "--preset-file", "--save-preset"}) {
                if (given(other)) {
                    fail(std::string("--all-presets cannot be used with ") +
                         (std::string_view(other) == "--output" ? "-o" : other));
                }
            }
        }
        if (given("--save-preset") != given("--name")) {
            fail("--save-preset and --name go together");
        }
        if (!given("--output") && !given("--all-presets") && !given("--save-preset")) {
            fail("nothing to do: give -o FILE.wav, --all-presets DIR or --save-preset PATH");
        }
        if (!given("--output") && !given("--all-presets")) {
            for (const char* renderOnly :
                 {"--length", "--rate", "--format", "--dither", "--normalize", "--mono",
                  "--velocities", "--hit", "--param", "--block"}) {
                if (given(renderOnly)) {
                    fail(std::string(renderOnly) + " needs a render: give -o or --all-presets");
                }
            }
        }
        if (given("--velocities") && toStandardOutput(job.output)) {
            fail("--velocities writes several files, which -o - cannot");
        }
    } catch (const BadArgument& e) {
        result.message = e.message;
        return result;
    }
    result.outcome = ParseOutcome::run;
    return result;
}

}  // namespace tarrabel
