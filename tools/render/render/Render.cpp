#include "render/Render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "loudness/Loudness.h"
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

bool measure(const RenderSpec& spec, const SampleSource& source, RenderMeasure& measured,
             std::string& error) {
    const std::int64_t chunk = chunkSize(spec.block);
    Chunk samples(std::min(chunk, spec.frames));
    QuietEnd quiet(spec.quietFrom.value_or(0),
                   std::max<std::int64_t>(1, framesIn(quietSeconds, spec.format.rate)));
    measured = {};
    LoudnessMeter loudness(spec.format.rate, spec.format.channels);
    for (std::int64_t done = 0; done < spec.frames;) {
        const auto count = static_cast<std::size_t>(std::min(chunk, spec.frames - done));
        if (!source(count, samples.left.data(), samples.right.data(), error)) {
            return false;
        }
        const bool ended =
            spec.quietFrom && quiet.take(done, samples.left.data(), samples.right.data(), count);
        const std::int64_t end =
            ended ? quiet.quietStart() : done + static_cast<std::int64_t>(count);
        const std::int64_t kept =
            std::clamp<std::int64_t>(end - done, 0, static_cast<std::int64_t>(count));
        for (std::int64_t i = 0; i < kept; ++i) {
            const auto k = static_cast<std::size_t>(i);
            measured.peak =
                std::max({measured.peak, std::abs(samples.left[k]), std::abs(samples.right[k])});
        }
        loudness.add(samples.left.data(), samples.right.data(), static_cast<std::size_t>(kept));
        done += static_cast<std::int64_t>(count);
        if (ended) {
            measured.frames = end + 1;
            measured.endsQuiet = true;
            measured.loudness = loudness.integrated();
            return true;
        }
    }
    measured.frames = spec.frames;
    measured.loudness = loudness.integrated();
    return true;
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

bool renderToFile(const RenderSpec& spec, const SourceMaker& makeSource,
                  const std::filesystem::path& output, WrittenFile& written, std::string& error,
                  const CommitStep& beforeCommit) {
    RenderMeasure plan{spec.frames, false, 0.0, std::nullopt};
    if (spec.quietFrom || (!spec.gain && spec.level.any())) {
        if (!measureRender(spec, makeSource, plan, error)) return false;
    }
    const std::string name = toStandardOutput(output) ? "standard output" : output.string();
    const auto silent = [&](const char* level) {
        error = name + ": the render is silent (" + level + ")" +
                (spec.silenceReason.empty() ? "" : ": " + spec.silenceReason);
        return false;
    };
    if ((spec.quietFrom || (!spec.gain && spec.level.any())) && plan.peak == 0.0) {
        return silent("every sample is zero");
    }
    double gain = spec.gain.value_or(1.0);
    if (!spec.gain && spec.level.any() &&
        !levelGain(spec.level, spec.format.format, {plan}, name, gain, error)) {
        return false;
    }
    const SampleSource source = makeSource(error);
    if (!source) {
        return false;
    }
    WavWriter writer;
    if (!writer.open(output, spec.format, static_cast<std::uint64_t>(plan.frames), error, {},
                     spec.tags)) {
        return false;
    }
    LoudnessMeter loudness(spec.format.rate, spec.format.channels);
    const std::int64_t chunk = chunkSize(spec.block);
    Chunk samples(std::min(chunk, plan.frames));
    for (std::int64_t done = 0; done < plan.frames;) {
        const auto count = static_cast<std::size_t>(std::min(chunk, plan.frames - done));
        if (!source(count, samples.left.data(), samples.right.data(), error)) {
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
        loudness.add(samples.left.data(), samples.right.data(), count);
        if (!writer.write(samples.left.data(), samples.right.data(), count, error)) {
            return false;
        }
    }
    if (writer.peak() == 0.0) {
        return silent(spec.format.format == SampleFormat::s16 ||
                              spec.format.format == SampleFormat::s24
                          ? "every sample rounds to zero"
                          : "every sample is zero");
    }
    if (beforeCommit && !beforeCommit(error)) return false;
    if (!writer.commit(error)) return false;
    written = {plan.frames, writer.peak(), loudness.integrated()};
    return true;
}

}  // namespace tarrabel
