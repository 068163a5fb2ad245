#include "render/Render.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "loudness/Loudness.h"
#include "output/SndfileWriter.h"
#include "render/Schedule.h"

namespace tarrabel {
namespace {

constexpr std::int64_t chunkFrames = 65536;  // per pass through the loop; whole blocks

std::int64_t chunkSize(int block) {
    const std::int64_t b = std::max(1, block);
    return std::max<std::int64_t>(1, chunkFrames / b) * b;
}

// Both channels' samples of one chunk at a time.
struct Chunk {
    explicit Chunk(std::int64_t frames)
        : left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames)) {}
    std::vector<double> left;
    std::vector<double> right;
};

// The gain a pass applies while measuring.
double passGain(const RenderSpec& spec) { return spec.gain.value_or(1.0); }

// One pass over a fresh source: where an automatic length ends, the peak and loudness of
// the samples kept at the spec's gain; with `take`, the samples kept too.
bool measure(const RenderSpec& spec, const SampleSource& source, RenderMeasure& measured,
             std::string& error, Take* take = nullptr) {
    const std::int64_t chunk = chunkSize(spec.block);
    Chunk samples(std::min(chunk, spec.frames));
    QuietEnd quiet(spec.quietFrom.value_or(0),
                   std::max<std::int64_t>(1, framesIn(quietSeconds, spec.format.rate)));
    measured = {};
    const double gain = passGain(spec);
    LoudnessMeter loudness(spec.format.rate, spec.format.channels);
    const auto finish = [&](std::int64_t frames, bool endsQuiet) {
        measured.frames = frames;
        measured.endsQuiet = endsQuiet;
        measured.loudness = loudness.integrated();
        measured.truePeak = loudness.truePeak();
        if (take == nullptr) return true;
        const auto kept = static_cast<std::size_t>(frames);
        take->left.resize(kept);
        take->right.resize(kept);
        if (endsQuiet) take->left.back() = take->right.back() = 0.0;
        take->measure = measured;
        return true;
    };
    for (std::int64_t done = 0; done < spec.frames;) {
        const auto count = static_cast<std::size_t>(std::min(chunk, spec.frames - done));
        if (!source(count, samples.left.data(), samples.right.data(), error)) {
            return false;
        }
        if (take != nullptr) {
            take->left.insert(take->left.end(), samples.left.begin(),
                              samples.left.begin() + static_cast<std::ptrdiff_t>(count));
            take->right.insert(take->right.end(), samples.right.begin(),
                               samples.right.begin() + static_cast<std::ptrdiff_t>(count));
        }
        const bool ended =
            spec.quietFrom && quiet.take(done, samples.left.data(), samples.right.data(), count);
        const std::int64_t end =
            ended ? quiet.quietStart() : done + static_cast<std::int64_t>(count);
        const std::int64_t kept =
            std::clamp<std::int64_t>(end - done, 0, static_cast<std::int64_t>(count));
        for (std::int64_t i = 0; i < kept; ++i) {
            const auto k = static_cast<std::size_t>(i);
            samples.left[k] *= gain;
            samples.right[k] *= gain;
            measured.peak =
                std::max({measured.peak, std::abs(samples.left[k]), std::abs(samples.right[k])});
        }
        loudness.add(samples.left.data(), samples.right.data(), static_cast<std::size_t>(kept));
        done += static_cast<std::int64_t>(count);
        if (ended) return finish(end + 1, true);
    }
    return finish(spec.frames, false);
}

}  // namespace

bool QuietEnd::take(std::int64_t at, const double* left, const double* right, std::size_t count) {
    for (std::size_t i = 0; i < count && end < 0; ++i) {
        const std::int64_t n = at + static_cast<std::int64_t>(i);
        if (n < from) continue;
        if (!(std::abs(left[i]) < quietLevel && std::abs(right[i]) < quietLevel)) {
            runStart = -1;
            continue;
        }
        if (runStart < 0) runStart = n;
        if (n - runStart + 1 >= need) end = runStart;
    }
    return end >= 0;
}

bool measureRender(const RenderSpec& spec, const SourceMaker& makeSource, RenderMeasure& measured,
                   std::string& error) {
    const SampleSource source = makeSource(error);
    return source && measure(spec, source, measured, error);
}

namespace {

// Fills `count` frames from frame `at` on into both channels.
using ChunkFiller = std::function<bool(std::int64_t at, std::size_t count, double* left,
                                       double* right, std::string& error)>;

std::string targetName(const std::filesystem::path& output) {
    return toStandardOutput(output) ? "standard output" : output.string();
}

bool silentRender(const RenderSpec& spec, const std::filesystem::path& output, const char* level,
                  std::string& error) {
    error = targetName(output) + ": the render is silent (" + level + ")" +
            (spec.silenceReason.empty() ? "" : ": " + spec.silenceReason);
    return false;
}

bool openWriter(WavWriter& writer, const RenderSpec& spec, const RenderMeasure& plan,
                const std::filesystem::path& output, std::string& error) {
    return writer.open(output, spec.format, static_cast<std::uint64_t>(plan.frames), error, {},
                       spec.tags);
}

bool openWriter(SndfileWriter& writer, const RenderSpec& spec, const RenderMeasure&,
                const std::filesystem::path& output, std::string& error) {
    return writer.open(output, spec.format, error, spec.tags);
}

// The samples `fill` gives, scaled by `gain`, into the file for `output`. Measured on
// the way unless `measured` already holds the loudness and true peak of what is written.
template <typename Writer>
bool writeSamplesWith(const RenderSpec& spec, const RenderMeasure& plan, double gain,
                      const ChunkFiller& fill, const std::filesystem::path& output,
                      WrittenFile& written, std::string& error, const CommitStep& beforeCommit,
                      const WrittenFile* measured) {
    Writer writer;
    if (!openWriter(writer, spec, plan, output, error)) {
        return false;
    }
    std::optional<LoudnessMeter> loudness;
    if (!measured) loudness.emplace(spec.format.rate, spec.format.channels);
    const std::int64_t chunk = chunkSize(spec.block);
    Chunk samples(std::min(chunk, plan.frames));
    for (std::int64_t done = 0; done < plan.frames;) {
        const auto count = static_cast<std::size_t>(std::min(chunk, plan.frames - done));
        if (!fill(done, count, samples.left.data(), samples.right.data(), error)) {
            return false;
        }
        if (gain != 1.0) {
            for (std::size_t i = 0; i < count; ++i) {
                samples.left[i] *= gain;
                samples.right[i] *= gain;
            }
        }
        done += static_cast<std::int64_t>(count);
        if (plan.endsQuiet && done == plan.frames) {
            samples.left[count - 1] = 0.0;
            samples.right[count - 1] = 0.0;
        }
        if (loudness) loudness->add(samples.left.data(), samples.right.data(), count);
        if (!writer.write(samples.left.data(), samples.right.data(), count, error)) {
            return false;
        }
    }
    if (writer.peak() == 0.0) {
        return silentRender(
            spec, output,
            spec.format.format == SampleFormat::s16 || spec.format.format == SampleFormat::s24
                ? "every sample rounds to zero"
                : "every sample is zero",
            error);
    }
    if (beforeCommit && !beforeCommit(error)) return false;
    if (!writer.commit(error)) return false;
    written =
        measured
            ? WrittenFile{plan.frames, writer.peak(), measured->loudness, measured->truePeak}
            : WrittenFile{plan.frames, writer.peak(), loudness->integrated(), loudness->truePeak()};
    return true;
}

bool writeSamples(const RenderSpec& spec, const RenderMeasure& plan, double gain,
                  const ChunkFiller& fill, const std::filesystem::path& output,
                  WrittenFile& written, std::string& error, const CommitStep& beforeCommit,
                  const WrittenFile* measured = nullptr) {
    return spec.format.type == FileType::wav
               ? writeSamplesWith<WavWriter>(spec, plan, gain, fill, output, written, error,
                                             beforeCommit, measured)
               : writeSamplesWith<SndfileWriter>(spec, plan, gain, fill, output, written, error,
                                                 beforeCommit, measured);
}

}  // namespace

bool renderTake(const RenderSpec& spec, const SourceMaker& makeSource, Take& take,
                std::string& error) {
    RenderSpec unscaled = spec;
    unscaled.gain.reset();
    take = {};
    const SampleSource source = makeSource(error);
    RenderMeasure measured;
    return source && measure(unscaled, source, measured, error, &take);
}

std::optional<double> takeLoudness(const Take& take, const WavFormat& format, double gain) {
    if (gain == 1.0) return take.measure.loudness;
    LoudnessMeter loudness(format.rate, format.channels, false);
    constexpr std::size_t chunk = 65536;
    std::vector<double> left(chunk);
    std::vector<double> right(chunk);
    for (std::size_t done = 0; done < take.left.size(); done += chunk) {
        const std::size_t count = std::min(chunk, take.left.size() - done);
        for (std::size_t i = 0; i < count; ++i) {
            left[i] = take.left[done + i] * gain;
            right[i] = take.right[done + i] * gain;
        }
        loudness.add(left.data(), right.data(), count);
    }
    return loudness.integrated();
}

bool writeTake(const RenderSpec& spec, const Take& take, double gain,
               const std::filesystem::path& output, WrittenFile& written, std::string& error,
               const CommitStep& beforeCommit) {
    if (take.measure.peak == 0.0) return silentRender(spec, output, "every sample is zero", error);
    const ChunkFiller fill = [&take](std::int64_t at, std::size_t count, double* left,
                                     double* right, std::string&) {
        const auto from = static_cast<std::size_t>(at);
        std::copy_n(take.left.begin() + static_cast<std::ptrdiff_t>(from), count, left);
        std::copy_n(take.right.begin() + static_cast<std::ptrdiff_t>(from), count, right);
        return true;
    };
    // Loudness and true peak as the pass over the take found them, at the gain: the true
    // peak scales with it, the loudness is measured again where the gain is not 1.
    WrittenFile measured;
    measured.loudness = takeLoudness(take, spec.format, gain);
    if (take.measure.truePeak) measured.truePeak = *take.measure.truePeak * gain;
    return writeSamples(spec, take.measure, gain, fill, output, written, error, beforeCommit,
                        &measured);
}

bool renderToFile(const RenderSpec& spec, const SourceMaker& makeSource,
                  const std::filesystem::path& output, WrittenFile& written, std::string& error,
                  const CommitStep& beforeCommit) {
    RenderMeasure plan;
    plan.frames = spec.frames;
    const bool measures = spec.quietFrom || (!spec.gain && spec.level.any());
    if (spec.known) {
        plan = *spec.known;
    } else if (measures) {
        RenderSpec unscaled = spec;
        unscaled.gain.reset();
        if (!measureRender(unscaled, makeSource, plan, error)) return false;
    }
    if (measures && plan.peak == 0.0) {
        return silentRender(spec, output, "every sample is zero", error);
    }
    double gain = spec.gain.value_or(1.0);
    if (!spec.gain && spec.level.any() &&
        !levelGain(spec.level, spec.format.format, {plan}, targetName(output), gain, error)) {
        return false;
    }
    const SampleSource source = makeSource(error);
    if (!source) {
        return false;
    }
    const ChunkFiller fill = [&source](std::int64_t, std::size_t count, double* left, double* right,
                                       std::string& failure) {
        return source(count, left, right, failure);
    };
    return writeSamples(spec, plan, gain, fill, output, written, error, beforeCommit);
}

}  // namespace tarrabel
