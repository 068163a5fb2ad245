// What one run of tarrabel-render is asked to do, as parsed from its command
// line: the sound (preset, preset file, parameter values), the hits and points to
// play, how each file is made and where the results go. A plain value; the tool's
// main thread only.
#pragma once

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Core/Constants.h"

namespace tarrabel {

enum class SampleFormat { f32, f64, s16, s24 };
// The kind of file written: WAV by the tool itself, FLAC and AIFF through libsndfile.
enum class FileType { wav, flac, aiff };

// A normalized value given to a parameter before the first sample.
struct ParamSetting {
    unsigned index;  // 0..50
    double value;    // normalized, finite
};

// A note-on at `time` seconds, as the plug-in plays it.
struct Hit {
    double time;     // s, >= 0, inside the render
    int note;        // MIDI note 0..127
    float velocity;  // above 0, at most 1
};

// A parameter change at `time` seconds.
struct ParamPoint {
    double time;     // s, >= 0, inside the render
    unsigned index;  // 0..50
    double value;    // normalized, finite
};

inline constexpr int defaultRate = 48000;
inline constexpr int minRate = static_cast<int>(minSampleRate);
inline constexpr int maxRate = static_cast<int>(maxSampleRate);
inline constexpr double defaultLength = 2.0;
inline constexpr int defaultBlock = 512;
inline constexpr int maxBlock = 1 << 20;
// The plug-in's tail: how long an automatic length may run on after the last event.
inline constexpr double tailSeconds = 15.0;
// An automatic length ends once the output has stayed below this level for this long.
inline constexpr double quietLevel = 1e-6;  // -120 dBFS
inline constexpr double quietSeconds = 0.05;
inline constexpr double minNormalizeDb = -100.0;
// A WAV file's chunk sizes are 32-bit; room is left for the header chunks.
inline constexpr double maxWavDataBytes = 4294967295.0 - 4096.0;

enum class Listing { none, params, presets };

// How a kit is laid out and described: what a sample-pack maker adds to a render.
struct KitOptions {
    std::vector<int> notes;          // empty: the hits' own notes
    std::string namePattern;         // empty: the default (see NamePattern.h)
    std::optional<double> loudness;  // the integrated loudness wanted, LUFS
    std::optional<double> truePeak;  // the ceiling --loudness and --normalize keep to, dBTP
    bool normalizeEach = false;      // one gain per file instead of one per sound
    std::filesystem::path manifest;  // empty: none
    bool sfz = false;                // an SFZ instrument per sound
    bool dspreset = false;           // a DecentSampler instrument per sound
    bool portableNames = false;      // refuse names Windows cannot hold, instead of a warning
    std::filesystem::path midiFile;  // where the hits came from, if not from --hit
};

inline constexpr double minLoudness = -70.0;  // LUFS; the measure's absolute gate
inline constexpr double maxLoudness = 0.0;
inline constexpr double minTruePeak = -60.0;  // dBTP
inline constexpr double maxTruePeak = 6.0;

struct RenderJob {
    Listing listing = Listing::none;     // print a list and do nothing else
    std::vector<ParamSetting> settings;  // applied in order, after any preset
    std::vector<Hit> hits{{0.0, 36, 1.0f}};
    std::vector<ParamPoint> points;
    int rate = defaultRate;  // Hz, minRate..maxRate
    // Fixed length in seconds; none: until the tail has died away (see quietLevel).
    std::optional<double> length = defaultLength;
    SampleFormat format = SampleFormat::f32;
    FileType fileType = FileType::wav;       // by --format or -o's extension
    int channels = 2;                        // 1 with --mono
    bool dither = false;                     // s16 only
    std::optional<double> normalizeDb;       // the peak level wanted, dBFS
    std::vector<double> velocities;          // empty: the hits' own velocities
    std::filesystem::path output;            // empty: no single render; "-": standard output
    std::filesystem::path module;            // empty: the default bundle
    int block = defaultBlock;                // 1..maxBlock
    bool force = false;                      // replace files that are not WAV files too
    std::optional<int> preset;               // factory preset 1..20 (the number a user sees)
    std::filesystem::path allPresetsFolder;  // empty: not asked for
    std::filesystem::path presetFile;        // empty: none
    std::filesystem::path savePreset;        // empty: none; as given (see presetSavePath)
    std::string presetName;                  // for savePreset
    KitOptions kit;
};

inline int bytesPerSample(SampleFormat format) {
    switch (format) {
        case SampleFormat::f64:
            return 8;
        case SampleFormat::s16:
            return 2;
        case SampleFormat::s24:
            return 3;
        case SampleFormat::f32:
            break;
    }
    return 4;
}

// The extension the files of a type get, and the type an extension names (WAV for any
// other).
inline const char* fileExtension(FileType type) {
    switch (type) {
        case FileType::flac:
            return ".flac";
        case FileType::aiff:
            return ".aiff";
        case FileType::wav:
            break;
    }
    return ".wav";
}
inline std::optional<FileType> typeOfExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".flac") return FileType::flac;
    if (extension == ".aif" || extension == ".aiff") return FileType::aiff;
    if (extension == ".wav") return FileType::wav;
    return std::nullopt;
}

// The shortest text that reads back as `value` ("0.25", "2", "1e-05").
inline std::string shortestText(double value) {
    char text[32];
    const auto [end, failure] = std::to_chars(text, text + sizeof text, value);
    return failure == std::errc{} ? std::string(text, end) : std::string("?");
}

// Where --save-preset writes: the path given, with ".tarrabel" added when it has no
// extension, as the plug-in's save dialog adds it.
inline std::filesystem::path presetSavePath(const std::filesystem::path& given) {
    std::filesystem::path path = given;
    if (!path.has_extension()) path += ".tarrabel";
    return path;
}

// `text` as a message quotes it: cut to its first 60 bytes (at a UTF-8 character)
// with "..." when longer.
inline std::string shortened(const std::string& text) {
    constexpr std::size_t most = 60;
    if (text.size() <= most) return text;
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// `text` with its control characters shown as \xNN, so that a message stays one line.
inline std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
            continue;
        }
        constexpr char digits[] = "0123456789ABCDEF";
        out += "\\x";
        out += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

// The spelling of -o that means standard output.
inline bool toStandardOutput(const std::filesystem::path& output) { return output == "-"; }

}  // namespace tarrabel
