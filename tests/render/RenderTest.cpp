#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "Render.h"
#include "RunTool.h"

namespace tarrabel {
namespace {

// Writes each sample's own position (left) and its negation (right), records the
// chunk sizes it was asked for, and fails on request.
struct CountingSource {
    bool render(std::size_t frames, double* left, double* right, std::string& error) {
        calls.push_back(frames);
        if (failAtCall == calls.size()) {
            error = "broken";
            return false;
        }
        for (std::size_t i = 0; i < frames; ++i, ++position) {
            left[i] = static_cast<double>(position) * 1e-6;
            right[i] = -left[i];
        }
        return true;
    }
    SampleSource source() {
        return [this](std::size_t frames, double* left, double* right, std::string& error) {
            return render(frames, left, right, error);
        };
    }

    std::vector<std::size_t> calls;
    std::size_t failAtCall = 0;  // 1-based; 0 never
    std::int64_t position = 0;
};

TEST(Render, LongRendersGoInWholeBlocksAndJoinUpInTheFile) {
    test::ScratchFolder folder;
    RenderJob job;
    job.rate = 8000;
    job.length = 25.0;  // 200000 frames: several chunks
    job.block = 1000;
    job.format = SampleFormat::f64;
    CountingSource backend;
    std::string error;
    ASSERT_TRUE(renderToFile(job, backend.source(), folder / "out.wav", error)) << error;

    std::size_t total = 0;
    for (std::size_t i = 0; i < backend.calls.size(); ++i) {
        total += backend.calls[i];
        if (i + 1 < backend.calls.size()) {
            EXPECT_EQ(backend.calls[i] % 1000, 0u) << "call " << i;
        }
    }
    EXPECT_EQ(total, 200000u);
    EXPECT_GT(backend.calls.size(), 2u);

    SF_INFO info{};
    SNDFILE* file = sf_open((folder / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<double> frames(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    ASSERT_EQ(info.frames, 200000);
    for (std::size_t k = 0; k < 200000; k += 997) {
        ASSERT_EQ(frames[2 * k], static_cast<double>(k) * 1e-6) << k;
        ASSERT_EQ(frames[2 * k + 1], -static_cast<double>(k) * 1e-6) << k;
    }
}

TEST(Render, ABackendFailureLeavesNoFile) {
    test::ScratchFolder folder;
    RenderJob job;
    job.rate = 8000;
    job.length = 20.0;
    CountingSource backend;
    backend.failAtCall = 2;
    std::string error;
    EXPECT_FALSE(renderToFile(job, backend.source(), folder / "out.wav", error));
    EXPECT_EQ(error, "broken");
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace tarrabel
