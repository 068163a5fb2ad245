#include "RenderArgs.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "Plugin/FactoryPresets.h"
#include "Plugin/Parameters.h"
#include "Schedule.h"

namespace tarrabel {
namespace {

constexpr unsigned lastParamIndex = paramCount - 1;
// A WAV file's chunk sizes are 32-bit; leave room for the header chunks.
constexpr double maxWavDataBytes = 4294967295.0 - 4096.0;

struct Format {
    const char* name;
    SampleFormat format;
    int bytes;
};
constexpr Format formats[] = {
    {"f32", SampleFormat::f32, 4},
    {"f64", SampleFormat::f64, 8},
    {"s16", SampleFormat::s16, 2},
    {"s24", SampleFormat::s24, 3},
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
        fail(std::string(option) + ": parameter index " + std::string(text) + " is above " +
             std::to_string(lastParamIndex));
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
    const auto note = readInt<std::int16_t>(fields[1]);
    if (!note) {
        fail("--hit " + text + ": '" + std::string(fields[1]) + "' is not a MIDI note number");
    }
    // Any number is passed on; the plug-in decides what it plays.
    const auto velocity = readDouble(fields[2]);
    if (!velocity) {
        fail("--hit " + text + ": '" + std::string(fields[2]) + "' is not a velocity");
    }
    return {time, *note, static_cast<float>(*velocity)};
}

ParamPoint readPoint(const std::string& text) {
    const auto fields = split(text, ':');
    if (fields.size() != 3) {
        fail("--param " + text + ": expected TIME:INDEX:VALUE");
    }
    return {readTime("--param", fields[0]), readIndex("--param", fields[1]),
            readNormalized("--param", fields[2])};
}

// CLI11 messages may span lines; the tool's errors are one line each.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

ParseResult parseRenderArgs(const std::vector<std::string>& args) {
    CLI::App app{"Renders Tarrabel kicks into WAV files through the plug-in module.",
                 "tarrabel-render"};
    std::vector<std::string> sets, hits, points;
    std::string rate, length, format, output, module, block, preset, allPresets, presetFile,
        savePreset, name;
    app.add_option("--set", sets, "A parameter's normalized value before the first sample")
        ->type_name("INDEX=VALUE")
        ->allow_extra_args(false);
    app.add_option("--hit", hits, "A note-on (default: one hit 0:36:1)")
        ->type_name("TIME:NOTE:VELOCITY")
        ->allow_extra_args(false);
    app.add_option("--param", points, "A parameter change at a time in seconds")
        ->type_name("TIME:INDEX:VALUE")
        ->allow_extra_args(false);
    app.add_option("--rate", rate, "Sample rate, 8000 to 384000 (default 48000)")->type_name("HZ");
    app.add_option("--length", length, "Length of each render (default 2)")->type_name("SECONDS");
    app.add_option("--format", format, "Sample type: f32 (default), f64, s16 or s24")
        ->type_name("FORMAT");
    app.add_option("-o,--output", output, "The stereo WAV file to write")->type_name("FILE.wav");
    app.add_option("--module", module, "The Tarrabel.vst3 bundle to render with")
        ->type_name("PATH");
    app.add_option("--block", block, "Block size the plug-in is driven with (default 512)")
        ->type_name("N");
    app.add_option("--preset", preset, "Start from factory preset N (1 to 20)")->type_name("N");
    app.add_option("--all-presets", allPresets,
                   "Render every factory preset into DIR, one WAV named after each preset")
        ->type_name("DIR");
    app.add_option("--preset-file", presetFile, "Start from a user preset file")->type_name("PATH");
    app.add_option("--save-preset", savePreset,
                   "Write the sound (after --preset and --set) as a user preset file")
        ->type_name("PATH");
    app.add_option("--name", name, "The name stored by --save-preset")->type_name("NAME");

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
        int bytesPerSample = 4;
        if (given("--format")) {
            const auto* found =
                std::find_if(std::begin(formats), std::end(formats),
                             [&format](const Format& f) { return format == f.name; });
            if (found == std::end(formats)) {
                fail("--format " + format + ": the format must be f32, f64, s16 or s24");
            }
            job.format = found->format;
            bytesPerSample = found->bytes;
        }
        if (given("--length")) {
            const auto value = readDouble(length);
            if (!value || !std::isfinite(*value) || *value <= 0.0) {
                fail("--length " + length + ": the length must be a number of seconds above 0");
            }
            job.length = *value;
        }
        const double frames = sampleAt(job.length, job.rate);
        if (frames < 1.0) {
            fail("--length " + length + ": the length is shorter than one sample");
        }
        if (frames * 2.0 * bytesPerSample > maxWavDataBytes) {
            fail("--length " + length + ": the render would not fit in a WAV file");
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
        if (given("--output") && given("--save-preset") &&
            std::filesystem::path(output).lexically_normal() ==
                std::filesystem::path(savePreset).lexically_normal()) {
            fail("-o and --save-preset name the same file");
        }
        if (given("--save-preset") != given("--name")) {
            fail("--save-preset and --name go together");
        }
        if (!given("--output") && !given("--all-presets") && !given("--save-preset")) {
            fail("nothing to do: give -o FILE.wav, --all-presets DIR or --save-preset PATH");
        }
    } catch (const BadArgument& e) {
        result.message = e.message;
        return result;
    }
    result.outcome = ParseOutcome::run;
    return result;
}

}  // namespace tarrabel
