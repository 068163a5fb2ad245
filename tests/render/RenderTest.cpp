#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "Render.h"
#include "RunTool.h"

namespace tarrabel {
namespace {

// Writes each sample's own position (left) and its negation (right), records what
// it was asked, and fails on request.
class CountingBackend final : public RenderBackend {
public:
    void addParameterPoint(std::int64_t sample, unsigned index, double value) override {
        points.push_back({sample, index, value});
    }
    void addNoteOn(std::int64_t sample, int note, float velocity) override {
        notes.push_back({sample, note, velocity});
    }
    bool render(std::size_t frames, double* left, double* right, std::string& error) override {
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

    struct Point {
        std::int64_t sample;
        unsigned index;
        double value;
    };
    struct Note {
        std::int64_t sample;
        int note;
        float velocity;
    };
    std::vector<Point> points;
    std::vector<Note> notes;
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
    job.hits = {{0.5, 40, 0.25f}, {30.0, 36, 1.0f}};  // the second is past the end
    job.settings = {{3, 0.5}};
    job.points = {{1.0, 7, 0.75}};
    CountingBackend backend;
    std::string error;
    ASSERT_TRUE(renderToFile(job, backend, folder / "out.wav", error)) << error;

    ASSERT_EQ(backend.points.size(), 2u);
    EXPECT_EQ(backend.points[0].sample, 0);
    EXPECT_EQ(backend.points[0].index, 3u);
    EXPECT_EQ(backend.points[1].sample, 8000);
    EXPECT_EQ(backend.points[1].value, 0.75);
    ASSERT_EQ(backend.notes.size(), 1u);
    EXPECT_EQ(backend.notes[0].sample, 4000);
    EXPECT_EQ(backend.notes[0].note, 40);
    EXPECT_EQ(backend.notes[0].velocity, 0.25f);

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
    CountingBackend backend;
    backend.failAtCall = 2;
    std::string error;
    EXPECT_FALSE(renderToFile(job, backend, folder / "out.wav", error));
    EXPECT_EQ(error, "broken");
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace tarrabel
