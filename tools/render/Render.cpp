#include "Render.h"

#include <algorithm>
#include <vector>

#include "Schedule.h"
#include "WavWriter.h"

namespace tarrabel {
namespace {

constexpr std::int64_t chunkFrames = 65536;  // per write; rounded to whole blocks

}  // namespace

bool renderToFile(const RenderJob& job, const SampleSource& source,
                  const std::filesystem::path& output, std::string& error,
                  const CommitStep& beforeCommit) {
    const std::int64_t frames = frameCount(job);
    WavWriter writer;
    if (!writer.open(output, job.rate, job.format, error)) {
        return false;
    }
    const std::int64_t block = std::max(1, job.block);
    const std::int64_t chunk = std::max<std::int64_t>(1, chunkFrames / block) * block;
    std::vector<double> left(static_cast<std::size_t>(std::min(chunk, frames)));
    std::vector<double> right(left.size());
    for (std::int64_t done = 0; done < frames;) {
        const auto count = static_cast<std::size_t>(std::min(chunk, frames - done));
        if (!source(count, left.data(), right.data(), error) ||
            !writer.write(left.data(), right.data(), count, error)) {
            return false;
        }
        done += static_cast<std::int64_t>(count);
    }
    if (beforeCommit && !beforeCommit(error)) return false;
    return writer.commit(error);
}

}  // namespace tarrabel
