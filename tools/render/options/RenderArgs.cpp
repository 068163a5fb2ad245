/*
 * Turns the command line into a RenderJob, or into one line that says what is wrong. CLI11 only
 * sorts the words into options and their texts, kept in CommandLine; the readers below turn the
 * texts into numbers and paths, and throw BadArgument through fail() at the first problem. Their
 * order matters: rate, format and hits, with those of a MIDI file, must be in the job before the
 * length is checked, and the paths before the combinations. parseRenderArgs runs them in that
 * order and catches what they throw.
 */
#include "options/RenderArgs.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "EventList.h"
#include "ParameterChanges.h"
#include "ProjectVersion.h"
#include "UserPresets/PresetFiles.h"
#include "options/KitArgs.h"
#include "options/RenderOptions.h"
#include "output/SndfileWriter.h"
#include "render/Schedule.h"

namespace tarrabel {
namespace {

constexpr unsigned lastParamIndex = paramCount - 1;
struct Format {
    const char* name;
    SampleFormat format;
};
// The sample formats only. "flac" and "aiff" are also values of --format, but name a kind of file
// and are handled in readFileType.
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

// Does not return, which is why the readers can use an optional's value right after the check that
// calls it.
[[noreturn]] void fail(std::string message) { throw BadArgument{std::move(message)}; }

// Whole-text numbers only: no blanks, no trailing characters; "." as decimal point.
std::optional<double> readDouble(std::string_view text) {
    // "inf" and "nan" are numbers to from_chars, so callers that need a finite value check for it
    // themselves. A value too large for a double, such as 1e999, gives none.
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
    // For an unsigned Int a minus sign is not part of a number, so "-1" gives none instead of
    // wrapping round. A value outside the range of Int gives none as well.
    Int value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Gives at least one field: an empty text is one empty field, and "0.5:" is "0.5" and an empty
// one, which the number readers then refuse. The fields are views into `text`, so it must outlive
// them.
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

// Used for --set and --param alike, so an index that passes here can be used on `specs` without
// another check.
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

// Only the lower bound is known here. checkInside compares the time with the end of the render
// once the length has been read.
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
    // The range is checked on the float, since that is what a note carries: 1.00000001 rounds to 1
    // and is taken, 1e-50 rounds to 0 and is refused. Written as a negated test so that a NaN
    // fails it too.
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
    // Braces are evaluated from left to right, so when both fields are bad the message is about
    // the index.
    const ParamSetting setting{readIndex("--set", fields[0]), readNormalized("--set", fields[1])};
    // A parameter that is an action has no place among the settings, so the message sends the user
    // to --param, where readPoint accepts it.
    if (!carriedByState(setting.index)) {
        fail("--set " + text + ": " + specs[setting.index].name +
             " is an action, not part of the sound; play it with --param TIME:" +
             std::to_string(setting.index) + ":VALUE (and notes with --hit)");
    }
    return setting;
}

// "0.5:36:1" is a hit of note 36 at 0.5 s with full velocity. The fields are read from left to
// right, and the first bad one is reported.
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

// Unlike readSetting it takes any parameter index, actions included, since a point is played at a
// time and not stored as part of the sound.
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
    // Floats, because two numbers that round to the same float would play the same velocity:
    // "0.5,0.50" is refused.
    std::set<float> seen;
    for (const std::string_view field : split(text, ',')) {
        // The list's option, and the field where the number itself is fine but its range not.
        const std::string option = "--velocities " + text;
        const float velocity = readVelocity(
            readDouble(field) ? option + ": '" + std::string(field) + "'" : option, field);
        if (!seen.insert(velocity).second) {
            fail("--velocities " + text + ": " + std::string(field) + " is given twice");
        }
        // The double is kept, not the rounded float. readVelocity has already refused a field that
        // is no number, so there is a value to take.
        velocities.push_back(*readDouble(field));
    }
    return velocities;
}

// A time must fall inside a fixed-length render (one that rounds to its end plays on
// the last sample).
void checkInside(const std::string& option, double time, const RenderJob& job) {
    // Without a length the render is as long as its events need, so there is nothing to check.
    // With --length 1 a time of 0.999 is taken and 1 is refused.
    if (job.length && time >= *job.length) {
        fail(option + ": the time must be inside the render, before " + shortestText(*job.length) +
             " s (see --length)");
    }
}

// An integer format's smallest step as a level, dBFS; none for floats.
std::optional<double> smallestStepDb(SampleFormat format) {
    switch (format) {
        case SampleFormat::s16:
            // One step of 16 bits is 2^-15 of full scale, about -90.31 dBFS; of 24 bits it is
            // 2^-23, about -138.47 dBFS.
            return -15.0 * 20.0 * std::log10(2.0);
        case SampleFormat::s24:
            return -23.0 * 20.0 * std::log10(2.0);
        case SampleFormat::f32:
        case SampleFormat::f64:
            break;
    }
    return std::nullopt;
}

// What one block carries at one sample: the host's event list and each parameter's
// queue have fixed sizes, so a crowd that no block size can split is refused here.
void checkCrowding(const RenderJob& job) {
    // Counted by sample, not by time as typed, so two different times that land on one sample add
    // up. This needs the final `job.rate`.
    std::map<double, int> hitsAt;
    for (const Hit& h : job.hits) {
        if (++hitsAt[sampleAt(h.time, job.rate)] > HostEventList::capacity) {
            fail("--hit: more than " + std::to_string(HostEventList::capacity) + " hits at " +
                 shortestText(h.time) + " s, the most one sample can carry");
        }
    }
    // Counted for each parameter apart, since each has its own queue; points of different
    // parameters on one sample do not add up.
    std::map<std::pair<double, unsigned>, int> pointsAt;
    for (const ParamPoint& p : job.points) {
        if (++pointsAt[{sampleAt(p.time, job.rate), p.index}] > HostParamQueue::capacity) {
            fail("--param: more than " + std::to_string(HostParamQueue::capacity) +
                 " points of parameter " + std::to_string(p.index) + " at " + shortestText(p.time) +
                 " s, the most one sample can carry");
        }
    }
}

// CLI11 messages may span lines; the tool's errors are one line each.
std::string oneLine(std::string text) {
    // A line break at the end turns into a blank too, which the loop then takes off.
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::string examplesFooter() {
    std::string text = "\nExamples:\n";
    for (const ExampleSpec& example : renderExamples()) {
        text += std::string("  ") + example.what + "\n    " + example.command + "\n";
    }
    return text;
}

// "--mono=1" for a flag of the table, if `arg` is one.
const OptionSpec* flagGivenAValue(std::string_view arg) {
    const std::size_t equals = arg.find('=');
    if (equals == std::string_view::npos) return nullptr;
    const OptionSpec* option = findOption(arg.substr(0, equals));
    return option && option->kind == OptionKind::flag ? option : nullptr;
}

// An option of one value given more than once: which one, in words.
std::string givenTwice(const CLI::App& app) {
    // Asked only after CLI11 has refused the command line, to say it in plainer words. Flags and
    // repeatable options are passed over, as giving them again is not this error.
    for (const OptionSpec& option : renderOptions()) {
        if (option.kind != OptionKind::value) continue;
        const std::string name(longName(option));
        if (app.get_option(name)->count() > 1) {
            const std::string shown = name == "--output" ? "-o" : name;
            return shown + " is given more than once; give it once" +
                   (name == "--notes" || name == "--velocities"
                        ? " with a list (" + std::string(option.valueName) + ")"
                        : std::string());
        }
    }
    return {};
}

// Every option of the table, its values kept by long name.
struct CommandLine {
    std::map<std::string, std::string, std::less<>> values;
    std::map<std::string, std::vector<std::string>, std::less<>> lists;
    std::map<std::string, bool, std::less<>> flags;

    void addTo(CLI::App& app) {
        for (const OptionSpec& option : renderOptions()) {
            const std::string name(longName(option));
            const std::string help = helpWithDefault(option);
            CLI::Option* added = nullptr;
            switch (option.kind) {
                case OptionKind::flag:
                    // CLI11 handles --help itself and throws CallForHelp for it, so it gets no
                    // entry in `flags`, and `added` stays null; the continue skips the lines that
                    // would use it.
                    if (name == "--help") {
                        app.set_help_flag(option.names, help)->group(option.group);
                        continue;
                    }
                    // Without an override "--mono=1" is a parse error, which parseRenderArgs then
                    // puts into words with flagGivenAValue.
                    added = app.add_flag(option.names, flags[name], help)->disable_flag_override();
                    break;
                case OptionKind::value:
                    // The [] creates the entry even for an option that is not given. Given::value
                    // and readKitArgs look entries up without a check and depend on it.
                    added = app.add_option(option.names, values[name], help);
                    break;
                case OptionKind::repeatable:
                    // One value for each time the option is given, so a stray word after "--hit
                    // 0:36:1" is reported and not taken as a second hit.
                    added =
                        app.add_option(option.names, lists[name], help)->allow_extra_args(false);
                    break;
            }
            added->group(option.group);
            if (*option.valueName != '\0') added->type_name(option.valueName);
        }
    }
};

// The command line as parsed, for the readers below: every value by long name and
// whether an option was given.
struct Given {
    const CommandLine& line;
    const CLI::App& app;

    bool operator()(const char* option) const { return app.count(option) > 0; }
    // The text is empty for an option that was not given, so ask operator() where the two must be
    // told apart. The name must be in the table as an option with a value; a flag or a repeatable
    // option has no entry here.
    const std::string& value(const char* option) const { return line.values.find(option)->second; }
    const std::vector<std::string>& list(const char* option) const {
        return line.lists.find(option)->second;
    }
};

// --version, --list-params and --list-presets stand alone; true when one was given.
bool readStandalone(const Given& given, const std::vector<std::string>& args, ParseResult& result) {
    if (given("--version")) {
        // Counts the words, not the options, so giving the same flag twice is refused too.
        if (args.size() != 1) fail("--version takes no other options");
        // The help outcome makes main print the message and exit with 0, which is all that
        // --version needs.
        result.outcome = ParseOutcome::help;
        result.message = std::string(toolName) + " " + versionString + "\n";
        return true;
    }
    for (const char* listing : {"--list-params", "--list-presets"}) {
        if (!given(listing)) continue;
        if (args.size() != 1) {
            fail(std::string(listing) + " takes no other options");
        }
        result.job.listing =
            std::string_view(listing) == "--list-params" ? Listing::params : Listing::presets;
        result.outcome = ParseOutcome::run;
        return true;
    }
    return false;
}

// --set, --hit and --param.
void readEvents(const Given& given, RenderJob& job) {
    // These must go in first: readKitArgs adds the --set-text settings after them, and
    // checkCombinations counts on that order.
    for (const std::string& s : given.list("--set")) {
        job.settings.push_back(readSetting(s));
    }
    const std::vector<std::string>& hits = given.list("--hit");
    // Without --hit the hits the job starts with stay. With it they are replaced, so that
    // job.hits[i] belongs to the i-th --hit, as checkEventsAndLevel assumes.
    if (!hits.empty()) {
        job.hits.clear();
        for (const std::string& h : hits) {
            job.hits.push_back(readHit(h));
        }
    }
    for (const std::string& p : given.list("--param")) {
        job.points.push_back(readPoint(p));
    }
}

// --format and -o's extension: the samples and the kind of file. A FLAC or AIFF file
// holds 24-bit samples unless told otherwise; FLAC holds integers only.
void readFileType(const Given& given, RenderJob& job) {
    // Empty when --format is not given, so neither comparison below matches and `found` is the end
    // of the table.
    const std::string& format = given.value("--format");
    std::optional<FileType> named;
    if (format == "flac") named = FileType::flac;
    if (format == "aiff") named = FileType::aiff;
    const auto* found = std::find_if(std::begin(formats), std::end(formats),
                                     [&format](const Format& f) { return format == f.name; });
    if (given("--format") && !named && found == std::end(formats)) {
        fail("--format " + format + ": the format must be f32, f64, s16, s24, flac or aiff");
    }
    // Read from the option's text, because `job.output` is not filled in until readPaths.
    const std::filesystem::path output = given.value("--output");
    // Nothing for "-", for a name without an extension and with --all-presets alone; then --format
    // decides, or WAV is taken.
    const std::optional<FileType> byName =
        given("--output") && !toStandardOutput(output) && output.has_extension()
            ? typeOfExtension(output)
            : std::nullopt;
    if (named && byName && *named != *byName) {
        fail("--format " + format + ": -o " + output.string() + " names another kind of file");
    }
    job.fileType = named ? *named : byName.value_or(FileType::wav);
    // True only when --format names samples, and the check above has then made sure that `found`
    // points at an entry. "--format flac" says nothing about samples, so it gets s24, while
    // "--format s16" with an AIFF name keeps s16.
    const bool sampleGiven = given("--format") && !named;
    job.format = sampleGiven                     ? found->format
                 : job.fileType == FileType::wav ? SampleFormat::f32
                                                 : SampleFormat::s24;
    if (job.fileType == FileType::flac && sampleGiven &&
        (job.format == SampleFormat::f32 || job.format == SampleFormat::f64)) {
        fail("--format " + format +
             ": a FLAC file holds integer samples; give --format s16 or s24");
    }
    // An extension cannot clash here, since "-" is not asked for one: this is met by "--format
    // flac -o -".
    if (job.fileType != FileType::wav && toStandardOutput(output)) {
        fail("-o - writes WAV only");
    }
    if (job.fileType != FileType::wav && !SndfileWriter::available()) {
        fail(std::string(job.fileType == FileType::flac ? "FLAC" : "AIFF") +
             " files: this build of tarrabel-render writes WAV files only (it was built "
             "without libsndfile)");
    }
}

// --rate, --format, --dither, --mono, --force, --normalize and --velocities.
void readFileOptions(const Given& given, RenderJob& job) {
    if (given("--rate")) {
        const std::string& rate = given.value("--rate");
        const auto value = readInt<int>(rate);
        if (!value || *value < minRate || *value > maxRate) {
            fail("--rate " + rate + ": the rate must be a whole number of Hz from 8000 to 384000");
        }
        job.rate = *value;
    }
    // Has to come before the dither check, which looks at the format that was settled on and not
    // at the text of --format: "--format flac --dither" ends up as s24 and is refused.
    readFileType(given, job);
    job.dither = given("--dither");
    if (job.dither && job.format != SampleFormat::s16) {
        fail("--dither is for --format s16 only");
    }
    job.channels = given("--mono") ? 1 : 2;
    job.force = given("--force");
    if (given("--normalize")) {
        const std::string& normalize = given.value("--normalize");
        const auto value = readDouble(normalize);
        // The upper end is 0 dBFS, full scale. The lower bound here is the same for all formats;
        // checkEventsAndLevel tests the one that depends on the sample size.
        if (!value || !std::isfinite(*value) || *value < minNormalizeDb || *value > 0.0) {
            fail("--normalize " + normalize +
                 ": the peak level must be a number of dBFS from -100 to 0");
        }
        job.normalizeDb = *value;
    }
    if (given("--velocities")) {
        job.velocities = readVelocities(given.value("--velocities"));
    }
}

// --length, and whether the render it gives fits in a file.
void readLength(const Given& given, RenderJob& job) {
    const std::string& length = given.value("--length");
    // No length in the job means automatic. That is also the choice for --all-presets without
    // --length; a single render without it keeps the length the job starts with.
    if (length == "auto" || (!given("--length") && given("--all-presets"))) {
        job.length.reset();
    } else if (given("--length")) {
        const auto value = readDouble(length);
        if (!value || !std::isfinite(*value) || *value <= 0.0) {
            fail("--length " + length + ": the length must be auto or a number of seconds above 0");
        }
        job.length = *value;
        // Depends on `job.rate`: 0.00001 s is 0.48 of a sample at 48000 Hz, but 3.84 samples at
        // 384000 Hz.
        if (sampleAt(*value, job.rate) < 1.0) {
            fail("--length " + length + ": the length is shorter than one sample");
        }
    }
    // The most a file can hold: an automatic length may run on for the tail.
    const double frames = job.length ? sampleAt(*job.length, job.rate)
                                     : static_cast<double>(lastSoundingSample(job)) +
                                           sampleAt(tailSeconds, job.rate) + 1.0;
    // Worked out in doubles, so even an absurd length cannot overflow before it is compared.
    // 480000 stereo frames of f32 take 480000 * 2 * 4 = 3840000 bytes. The limit is applied to
    // FLAC and AIFF files as well.
    if (frames * job.channels * bytesPerSample(job.format) > maxWavDataBytes) {
        fail(job.length ? "--length " + length + ": the render would not fit in a WAV file"
                        : std::string("--length auto: the last hit is too late for "
                                      "its tail to fit in a WAV file"));
    }
}

// Every event inside the render and carried by its blocks; a peak level an integer
// format can hold.
void checkEventsAndLevel(const Given& given, const RenderJob& job) {
    const std::vector<std::string>& hits = given.list("--hit");
    // Runs over the options given, not over `job.hits`: without --hit there is no text to show in
    // a message. With --midi this list is empty, since the two are refused together.
    for (std::size_t i = 0; i < hits.size(); ++i) {
        checkInside("--hit " + hits[i], job.hits[i].time, job);
    }
    const std::vector<std::string>& points = given.list("--param");
    // readEvents adds one point for each --param in order, so the same index finds the text the
    // point was read from.
    for (std::size_t i = 0; i < job.points.size(); ++i) {
        checkInside("--param " + points[i], job.points[i].time, job);
    }
    if (!job.kit.midiFile.empty()) {
        for (const Hit& h : job.hits) {
            checkInside("--midi " + job.kit.midiFile.string() + ": the note-on at " +
                            shortestText(h.time) + " s",
                        h.time, job);
        }
    }
    checkCrowding(job);
    // The bound as the message shows it, to two decimals: a level given as shown is taken.
    const auto step = smallestStepDb(job.format);
    // The exact bound for s16 is about -90.309, shown as -90.31. Compared with the exact one, a
    // user who typed the -90.31 from the message would be refused again.
    const auto shownStep =
        step ? std::optional<double>(std::round(*step * 100.0) / 100.0) : std::nullopt;
    // Float formats have no bound, so `shownStep` is empty and the check is passed over.
    if (job.normalizeDb && shownStep && *job.normalizeDb < *shownStep) {
        char level[16];
        std::snprintf(level, sizeof level, "%.2f", *shownStep);
        fail("--normalize " + given.value("--normalize") + ": below " + level +
             " dBFS, the smallest step of --format " + given.value("--format") +
             ", the file would hold only rounding or silence; give a higher level or a "
             "float format");
    }
}

// --block and --preset.
void readBlockAndPreset(const Given& given, RenderJob& job) {
    if (given("--block")) {
        const std::string& block = given.value("--block");
        const auto value = readInt<int>(block);
        if (!value || *value < 1 || *value > maxBlock) {
            fail("--block " + block + ": the block size must be a whole number from 1 to " +
                 std::to_string(maxBlock));
        }
        job.block = *value;
    }
    if (given("--preset")) {
        const std::string& preset = given.value("--preset");
        const auto value = readInt<int>(preset);
        // Numbers start at 1, as --list-presets prints them, and `job.preset` keeps that number
        // unchanged; whoever uses it as an index must subtract 1.
        if (!value || *value < 1 || *value > factoryPresetCount) {
            fail("--preset " + preset + ": the factory preset number must be 1 to " +
                 std::to_string(factoryPresetCount));
        }
        job.preset = *value;
    }
}

// The paths: -o, --module, --all-presets, --preset-file, --save-preset and its --name.
void readPaths(const Given& given, RenderJob& job) {
    // Assigned whether given or not: the path is empty for an option left out, which is how later
    // code can tell that there is none.
    job.output = given.value("--output");
    job.module = given.value("--module");
    job.allPresetsFolder = given.value("--all-presets");
    job.presetFile = given.value("--preset-file");
    job.savePreset = given.value("--save-preset");
    job.presetName = given.value("--name");
    struct Named {
        const char* option;
        // A reference into the job, so the table below must be built after the assignments above
        // and not outlive the job.
        const std::filesystem::path& path;
        const char* message;
    };
    const Named named[] = {
        {"--output", job.output, "-o: the output file name is empty"},
        {"--all-presets", job.allPresetsFolder, "--all-presets: the folder name is empty"},
        {"--preset-file", job.presetFile, "--preset-file: the file name is empty"},
        {"--save-preset", job.savePreset, "--save-preset: the file name is empty"},
        {"--module", job.module, "--module: the bundle path is empty"},
    };
    for (const Named& n : named) {
        // Both tests are needed: an option left out has an empty path as well, and only one given
        // with an empty text is an error.
        if (given(n.option) && n.path.empty()) fail(n.message);
    }
    if (given("--save-preset")) {
        const std::string& savePreset = given.value("--save-preset");
        // As the plug-in's save dialog: any extension but its own is refused (the one
        // missing is added when the file is written, see presetSavePath).
        if (!job.savePreset.has_filename()) {
            fail("--save-preset " + savePreset + ": give a file name, not a folder");
        }
        // "kick" passes, "kick.wav" does not.
        if (job.savePreset.has_extension() && !presetExtension(job.savePreset)) {
            fail("--save-preset " + savePreset + ": please use the .tarrabel file extension");
        }
    }
}

// What the options cannot do together, once each has been read.
void checkCombinations(const Given& given, const RenderJob& job) {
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
    // Differs when exactly one of the two is given; both or neither is fine.
    if (given("--save-preset") != given("--name")) {
        fail("--save-preset and --name go together");
    }
    if (!given("--output") && !given("--all-presets") && !given("--save-preset")) {
        fail("nothing to do: give -o FILE.wav, --all-presets DIR or --save-preset PATH");
    }
    // Reached with --save-preset alone. The kit options have a list of their own in checkKitArgs;
    // another option that only a render uses must go into one of the two.
    if (!given("--output") && !given("--all-presets")) {
        for (const char* renderOnly : {"--length", "--rate", "--format", "--dither", "--normalize",
                                       "--mono", "--velocities", "--hit", "--param", "--block"}) {
            if (given(renderOnly)) {
                fail(std::string(renderOnly) + " needs a render: give -o or --all-presets");
            }
        }
    }
    const bool renders = given("--output") || given("--all-presets");
    // The settings hold the --set values, then the --set-text ones, one for each given.
    std::vector<std::string> givenAs;
    // Built in the order in which readEvents and readKitArgs filled `job.settings`, so entry i is
    // the option behind setting i. A change of order there would put the wrong option in the
    // message.
    for (const std::string& s : given.list("--set")) givenAs.push_back("--set " + s);
    for (const std::string& s : given.list("--set-text")) givenAs.push_back("--set-text " + s);
    for (std::size_t i = 0; renders && i < job.settings.size() && i < givenAs.size(); ++i) {
        // A value from 0.5 up counts as on. Only renders are refused: a preset may be saved with
        // Bypass on.
        if (job.settings[i].index == bypassIndex && job.settings[i].value >= 0.5) {
            fail(givenAs[i] + " turns Bypass on, so every render would be silent");
        }
    }
    // Needs `job.output`, so readPaths must have run.
    if (given("--velocities") && toStandardOutput(job.output)) {
        fail("--velocities writes several files, which -o - cannot");
    }
}

}  // namespace

// Errors come back in `result.message`. The outcome is set only for help and for a job that is
// ready to run; on an error it keeps the value ParseResult starts with, and `result.job` may be
// half filled and must not be used.
ParseResult parseRenderArgs(const std::vector<std::string>& args) {
    CLI::App app{toolSummary, toolName};
    app.footer(examplesFooter());
    CommandLine line;
    line.addTo(app);
    ParseResult result;
    // CLI11 takes a vector from its back, so the words must be handed over in reverse or the last
    // would be parsed first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp and ExtrasError are kinds of ParseError, so they have to be caught before
        // it.
        result.outcome = ParseOutcome::help;
        result.message = app.help();
        return result;
    } catch (const CLI::ExtrasError&) {
        // CLI11 lists them last first; the words as they were given read better.
        std::string words;
        for (const std::string& word : app.remaining()) words += " " + word;
        result.message = "not expected:" + words + " (see --help)";
        return result;
    } catch (const CLI::ParseError& e) {
        // CLI11's own text is the last resort: first an option given twice is looked for, then a
        // flag given a value, as both can be said more plainly.
        if (const std::string twice = givenTwice(app); !twice.empty()) {
            result.message = twice;
            return result;
        }
        const auto flag = std::find_if(args.begin(), args.end(), [](const std::string& arg) {
            return flagGivenAValue(arg) != nullptr;
        });
        result.message = flag != args.end()
                             ? std::string(longName(*flagGivenAValue(*flag))) +
                                   " takes no value: give it to turn it on, leave it out for off"
                             : oneLine(e.what());
        return result;
    }

    RenderJob& job = result.job;
    const Given given{line, app};
    try {
        // A listing or the version is complete at this point, and its outcome has been set.
        if (readStandalone(given, args, result)) return result;
        readEvents(given, job);
        // Holds references to the maps in `line` and a copy of `given`, which itself refers to
        // `line` and `app`; the three must live as long as it is used.
        const GivenOptions kitOptions{line.values, line.lists, given};
        // Before the length is read, since it may replace the hits, and after readEvents, whose
        // settings come first. Its problem is thrown on so that it leaves by the same way as the
        // others.
        if (const std::string problem = readKitArgs(kitOptions, job); !problem.empty()) {
            fail(problem);
        }
        readFileOptions(given, job);
        readLength(given, job);
        checkEventsAndLevel(given, job);
        readBlockAndPreset(given, job);
        readPaths(given, job);
        checkCombinations(given, job);
        // Comes last because it reads `job.output`, and so that a plain misuse such as "nothing to
        // do" is reported before a kit option that lacks its render.
        if (const std::string problem = checkKitArgs(kitOptions, job); !problem.empty()) {
            fail(problem);
        }
    } catch (const BadArgument& e) {
        result.message = e.message;
        return result;
    }
    result.outcome = ParseOutcome::run;
    return result;
}

}  // namespace tarrabel
