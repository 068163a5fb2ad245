// One render into one WAV file. The samples come from a source in chunks of whole
// blocks and go straight to the file, so memory stays small whatever the length. An
// automatic length or a normalised level needs the whole render known first: a first
// pass from one fresh source measures it (where the tail has died away, the peak), a
// second from another writes it. The tool's main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loudness/Levels.h"
#include "options/RenderJob.h"
#include "output/WavWriter.h"

namespace tarrabel {

// Fills the next `frames` samples of both channels, continuing where the last call
// stopped; false with `error` set when it cannot.
using SampleSource =
    std::function<bool(std::size_t frames, double* left, double* right, std::string& error)>;
// A fresh source that starts at the render's first sample, or an empty function with
// `error` set.
using SourceMaker = std::function<SampleSource(std::string& error)>;

// Where an automatic length ends: the first sample from `from` on that opens a run of
// `quietFrames` samples all below quietLevel on both channels.
class QuietEnd {
public:
    QuietEnd(std::int64_t from, std::int64_t quietFrames) : from(from), need(quietFrames) {}
    // The samples from sample `at` on; true once the end is known.
    bool take(std::int64_t at, const double* left, const double* right, std::size_t count);
    bool found() const { return end >= 0; }
    // The first sample of the quiet run, once found.
    std::int64_t quietStart() const { return end; }

private:
    std::int64_t from;
    std::int64_t need;
    std::int64_t runStart = -1;  // the current quiet run's first sample, or -1
    std::int64_t end = -1;
};

struct RenderSpec {
    WavFormat format;
    int block = defaultBlock;
    // The length; for an automatic one the most it may run to.
    std::int64_t frames = 0;
    // Automatic length: look for the end from this sample on (the last event's).
    std::optional<std::int64_t> quietFrom;
    LevelTarget level;           // the level wanted for this file alone
    std::optional<double> gain;  // or a gain set for it (one for a sound's files)
    // The first pass's findings, when already made: the render is not measured again.
    std::optional<RenderMeasure> known;
    WavTags tags;
    // Why the render may be silent, for the message that refuses a silent file.
    std::string silenceReason;
};

struct WrittenFile {
    std::int64_t frames = 0;
    double peak = 0.0;               // the largest magnitude in the file, linear
    std::optional<double> loudness;  // LUFS, where it can be measured
    std::optional<double> truePeak;  // linear, where it can be measured
};

// A whole render kept in memory, cut where an automatic length ends (its last frame
// exact silence), with what the pass over it found; written with any gain later.
struct Take {
    std::vector<double> left;
    std::vector<double> right;
    RenderMeasure measure;
};

// One pass from a fresh source into `take`.
bool renderTake(const RenderSpec& spec, const SourceMaker& makeSource, Take& take,
                std::string& error);

// The integrated loudness of `take` scaled by `gain`, as the file would measure.
std::optional<double> takeLoudness(const Take& take, const WavFormat& format, double gain);

// Writes `take` scaled by `gain` as renderToFile writes a render.
bool writeTake(const RenderSpec& spec, const Take& take, double gain,
               const std::filesystem::path& output, WrittenFile& written, std::string& error,
               const std::function<bool(std::string&)>& beforeCommit = {});

// The first pass alone: where an automatic length ends, the peak, true peak and loudness
// of what would be written at the spec's gain (1 when it has none).
bool measureRender(const RenderSpec& spec, const SourceMaker& makeSource, RenderMeasure& measured,
                   std::string& error);

// A render that is all zeros (after rounding) is refused: no file is left.
// With an automatic length the file holds the samples before the quiet run and ends on
// one frame of exact silence; if the output never falls quiet it runs to `frames`.
// On failure no file is left at `output` that was not there before. `beforeCommit`,
// when given, runs once the whole render is written but not yet in place; if it fails,
// the render is thrown away.
using CommitStep = std::function<bool(std::string& error)>;
bool renderToFile(const RenderSpec& spec, const SourceMaker& makeSource,
                  const std::filesystem::path& output, WrittenFile& written, std::string& error,
                  const CommitStep& beforeCommit = {});

}  // namespace tarrabel
