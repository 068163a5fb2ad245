/*
 * Reads the texts of the kit options into `job.kit`, and checks them in two passes. readKitArgs
 * takes each option by itself, loads the MIDI file into `job.hits` and adds the --set-text
 * settings behind those already in the job. checkKitArgs judges the options against each other and
 * needs `job.output` filled in, so it has to run once the paths are read. Both stop at the first
 * problem and return it as text, with an empty string for success.
 */
#include "options/KitArgs.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "kit/NamePattern.h"
#include "loudness/Loudness.h"
#include "midi/MidiFile.h"
#include "options/SetText.h"

namespace tarrabel {
namespace {

// A MIDI file of a kick pattern is small; a large one is not what was meant.
constexpr std::uintmax_t maxMidiBytes = 16u << 20;

// "--notes TEXT: " and what is wrong with one of its fields.
std::string notesProblem(const std::string& text, const std::string& problem) {
    // The whole list is repeated in front, so the message shows which argument it came from as
    // well as the bad field.
    return "--notes " + text + ": " + problem;
}

// Appends the notes in the order given, so "36,38" gives 36 then 38. An empty field, as in "36,",
// is an error, and so is a note given twice; the numbers are compared, not the texts, so "36,036"
// is refused. After an error `notes` may hold the fields before it.
std::string readNotes(const std::string& text, std::vector<int>& notes) {
    std::set<int> seen;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string field =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        int note = 0;
        const auto [end, failure] =
            std::from_chars(field.data(), field.data() + field.size(), note);
        // The end must be reached too, or "36x" would pass as 36. A number too large for an int
        // comes back as a failure.
        if (field.empty() || failure != std::errc{} || end != field.data() + field.size()) {
            return notesProblem(text, "'" + field + "' is not a MIDI note number");
        }
        if (note < 0 || note > 127) {
            return notesProblem(text, field + " is not a MIDI note from 0 to 127");
        }
        if (!seen.insert(note).second) return notesProblem(text, field + " is given twice");
        notes.push_back(note);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
}

std::string readMidiHits(const std::filesystem::path& path, std::vector<Hit>& hits) {
    const std::string where = "--midi " + path.string() + ": ";
    std::error_code failure;
    // The calls that take an error_code report trouble through it instead of throwing, so a path
    // that cannot be looked up still ends in a one-line message.
    if (!std::filesystem::is_regular_file(path, failure)) {
        return where +
               (std::filesystem::exists(path, failure) ? "not a regular file" : "no such file");
    }
    // Checked before reading, so a huge file is not loaded into memory first.
    if (std::filesystem::file_size(path, failure) > maxMidiBytes) {
        return where + "larger than 16 MB, which is no kick pattern";
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return where + "cannot read it";
    std::vector<MidiNoteOn> notes;
    std::string error;
    if (!readMidiFile(bytes.data(), bytes.size(), notes, error)) return where + error;
    if (notes.empty()) return where + "the file holds no note-ons";
    hits.clear();
    // Replaces the hits the job held before. Velocity 127 becomes 1.0 and 64 about 0.504;
    // readMidiFile leaves out velocity 0, so each hit is above 0.
    for (const MidiNoteOn& n : notes) {
        hits.push_back({n.time, n.note, static_cast<float>(n.velocity) / 127.0f});
    }
    return {};
}

}  // namespace

std::string readKitArgs(const GivenOptions& options, RenderJob& job) {
    // Looks the name up without checking the result, so `name` must be an option that takes one
    // value. CommandLine::addTo makes an entry for each of those, given or not.
    const auto value = [&](const char* name) -> const std::string& {
        return options.values.find(name)->second;
    };
    KitOptions& kit = job.kit;
    if (options.given("--notes")) {
        if (std::string problem = readNotes(value("--notes"), kit.notes); !problem.empty()) {
            return problem;
        }
    }
    if (options.given("--name-pattern")) {
        kit.namePattern = value("--name-pattern");
        if (const std::string problem = namePatternProblem(kit.namePattern); !problem.empty()) {
            return "--name-pattern " + printable(kit.namePattern) + ": " + problem;
        }
    }
    if (options.given("--loudness")) {
        const std::string& text = value("--loudness");
        double lufs = 0.0;
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), lufs);
        // from_chars also reads "inf" and "nan". A NaN would slip through both range comparisons,
        // so isfinite has to refuse it.
        if (text.empty() || failure != std::errc{} || end != text.data() + text.size() ||
            !std::isfinite(lufs) || lufs < minLoudness || lufs > maxLoudness) {
            return "--loudness " + text + ": the loudness must be a number of LUFS from -70 to 0";
        }
        kit.loudness = lufs;
    }
    if (options.given("--true-peak")) {
        const std::string& text = value("--true-peak");
        double dbtp = 0.0;
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), dbtp);
        if (text.empty() || failure != std::errc{} || end != text.data() + text.size() ||
            !std::isfinite(dbtp) || dbtp < minTruePeak || dbtp > maxTruePeak) {
            return "--true-peak " + text + ": the ceiling must be a number of dBTP from -60 to 6";
        }
        kit.truePeak = dbtp;
    }
    kit.normalizeEach = options.given("--normalize-each");
    kit.sfz = options.given("--sfz");
    kit.dspreset = options.given("--dspreset");
    kit.portableNames = options.given("--portable-names");
    if (options.given("--manifest")) {
        kit.manifest = value("--manifest");
        if (kit.manifest.empty()) return "--manifest: the file name is empty";
        if (toStandardOutput(kit.manifest)) {
            return "--manifest -: the manifest is written to a file; give its name";
        }
    }
    if (options.given("--midi")) {
        kit.midiFile = value("--midi");
        if (kit.midiFile.empty()) return "--midi: the file name is empty";
        // Refused before the file is read, because readMidiHits would throw away the hits that
        // --hit has put into the job.
        if (options.given("--hit")) return "--midi and --hit cannot be used together";
        if (std::string problem = readMidiHits(kit.midiFile, job.hits); !problem.empty()) {
            return problem;
        }
    }
    // Added behind the --set values already in the job; checkCombinations pairs settings with
    // their options by this order.
    for (const std::string& given : options.lists.find("--set-text")->second) {
        std::string error;
        const std::optional<ParamSetting> setting = readSetText(given, error);
        if (!setting) return error;
        job.settings.push_back(*setting);
    }
    return {};
}

std::string checkKitArgs(const GivenOptions& options, const RenderJob& job) {
    if (options.given("--loudness") && options.given("--normalize")) {
        return "--loudness and --normalize cannot be used together: one sets the loudness, "
               "the other the peak";
    }
    if (options.given("--normalize-each") && !options.given("--normalize") &&
        !options.given("--loudness")) {
        return "--normalize-each goes with --normalize or --loudness";
    }
    if (options.given("--true-peak") && !options.given("--normalize") &&
        !options.given("--loudness")) {
        return "--true-peak goes with --normalize or --loudness";
    }
    if (job.kit.truePeak && !LoudnessMeter::available()) {
        return "--true-peak: this build of tarrabel-render measures no true peak (it was built "
               "without libebur128)";
    }
    if (job.kit.loudness && !LoudnessMeter::available()) {
        return "--loudness: this build of tarrabel-render measures no loudness (it was built "
               "without libebur128)";
    }
    const bool renders = options.given("--output") || options.given("--all-presets");
    // Options that mean nothing when only a preset is saved. --set-text is not among them, so it
    // can go with --save-preset alone, as --set can. A new kit option that needs a render belongs
    // in this list.
    for (const char* renderOnly :
         {"--notes", "--name-pattern", "--loudness", "--true-peak", "--normalize-each",
          "--manifest", "--sfz", "--dspreset", "--midi", "--portable-names"}) {
        if (!renders && options.given(renderOnly)) {
            return std::string(renderOnly) + " needs a render: give -o or --all-presets";
        }
    }
    // --midi, --loudness and --true-peak are not listed here: they change the sound of the one
    // file, which standard output can carry.
    if (toStandardOutput(job.output)) {
        for (const char* several :
             {"--notes", "--name-pattern", "--manifest", "--sfz", "--dspreset"}) {
            if (options.given(several)) {
                // Compared as a string_view, since == on two char pointers would compare
                // addresses.
                return std::string(several) + (std::string_view(several) == "--notes"
                                                   ? " writes several files, which -o - cannot"
                                                   : " names or lists files, and -o - writes none");
            }
        }
    }
    return {};
}

}  // namespace tarrabel
