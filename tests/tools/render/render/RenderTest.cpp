#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RunTool.h"
#include "render/Render.h"

namespace tarrabel {
namespace {

// Plays a signal given as a function of the sample position on both channels (the
// right one negated), records the chunk sizes it was asked for, and fails on request.
struct ScriptedSource {
    explicit ScriptedSource(std::function<double(std::int64_t)> signal)
        : signal(std::move(signal)) {}

    std::function<double(std::int64_t)> signal;
    std::vector<std::size_t> calls;
    std::size_t failAtCall = 0;  // 1-based; 0 never
    int made = 0;                // sources handed out

    SourceMaker maker() {
        return [this](std::string&) -> SampleSource {
            ++made;
            auto position = std::make_shared<std::int64_t>(0);
            return [this, position](std::size_t frames, double* left, double* right,
                                    std::string& error) {
                calls.push_back(frames);
                if (failAtCall == calls.size()) {
                    error = "broken";
                    return false;
                }
                for (std::size_t i = 0; i < frames; ++i, ++*position) {
                    left[i] = signal(*position);
                    right[i] = -left[i];
                }
                return true;
            };
        };
    }
};

std::vector<double> readLeft(const std::filesystem::path& path, SF_INFO& info) {
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<double> left;
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels)) {
        left.push_back(frames[i]);
    }
    return left;
}

RenderSpec fixedSpec(std::int64_t frames, SampleFormat format = SampleFormat::f64) {
    RenderSpec spec;
    spec.format = {8000, format, 2, false};
    spec.block = 1000;
    spec.frames = frames;
    return spec;
}

TEST(Render, LongRendersGoInWholeBlocksAndJoinUpInTheFile) {
    test::ScratchFolder folder;
    ScriptedSource source([](std::int64_t n) { return static_cast<double>(n) * 1e-6; });
    WrittenFile written;
    std::string error;
    ASSERT_TRUE(renderToFile(fixedSpec(200000), source.maker(), folder / "out.wav", written, error))
        << error;
    EXPECT_EQ(source.made, 1);  // a fixed length needs no measuring pass
    std::size_t total = 0;
    for (std::size_t i = 0; i < source.calls.size(); ++i) {
        total += source.calls[i];
        if (i + 1 < source.calls.size()) {
            EXPECT_EQ(source.calls[i] % 1000, 0u) << "call " << i;
        }
    }
    EXPECT_EQ(total, 200000u);
    EXPECT_GT(source.calls.size(), 2u);
    EXPECT_EQ(written.frames, 200000);
    EXPECT_EQ(written.peak, 199999 * 1e-6);

    SF_INFO info;
    const std::vector<double> left = readLeft(folder / "out.wav", info);
    ASSERT_EQ(info.frames, 200000);
    for (std::size_t k = 0; k < 200000; k += 997) {
        ASSERT_EQ(left[k], static_cast<double>(k) * 1e-6) << k;
    }
}

TEST(Render, ASourceFailureLeavesNoFile) {
    test::ScratchFolder folder;
    ScriptedSource source([](std::int64_t) { return 0.5; });
    source.failAtCall = 2;
    WrittenFile written;
    std::string error;
    EXPECT_FALSE(
        renderToFile(fixedSpec(160000), source.maker(), folder / "out.wav", written, error));
    EXPECT_EQ(error, "broken");
    EXPECT_TRUE(folder.entries().empty());
}

// A tail that dips below -120 dBFS for 30 ms, comes back, and then stays below: the end
// is where the second quiet stretch starts, and nothing before the last event counts.
TEST(QuietEnd, OnlyAStretchOfTheFullLengthEndsTheRender) {
    const auto level = [](std::int64_t n) {
        if (n < 100) return 0.0;       // before the last event: ignored
        if (n < 1000) return 0.5;      // the hit
        if (n < 1300) return 1e-7;     // 30 ms quiet at 10 kHz: too short
        if (n < 1400) return -2e-6;    // back above the threshold
        if (n < 1500) return 0.99e-6;  // just below
        return 0.0;
    };
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(chunk);
        QuietEnd quiet(100, 500);
        std::vector<double> left(chunk), right(chunk);
        std::int64_t at = 0;
        while (!quiet.found() && at < 5000) {
            for (std::size_t i = 0; i < chunk; ++i) {
                left[i] = level(at + static_cast<std::int64_t>(i));
                right[i] = -left[i];
            }
            quiet.take(at, left.data(), right.data(), chunk);
            at += static_cast<std::int64_t>(chunk);
        }
        ASSERT_TRUE(quiet.found());
        EXPECT_EQ(quiet.quietStart(), 1400);
    }
    // Silence from the last event on ends the render right there.
    QuietEnd silent(10, 5);
    const std::vector<double> zeros(20, 0.0);
    EXPECT_TRUE(silent.take(0, zeros.data(), zeros.data(), zeros.size()));
    EXPECT_EQ(silent.quietStart(), 10);
}

TEST(Render, AnAutomaticLengthEndsOnExactSilenceWhereTheTailDiedAway) {
    test::ScratchFolder folder;
    // A decaying tone from sample 0: below 1e-6 from sample 4606 on (0.5 x 0.997^n).
    ScriptedSource source([](std::int64_t n) {
        return 0.5 * std::pow(0.997, static_cast<double>(n)) * (n % 2 == 0 ? 1.0 : -1.0);
    });
    RenderSpec spec = fixedSpec(8000 * 15);
    spec.quietFrom = 0;
    WrittenFile written;
    std::string error;
    ASSERT_TRUE(renderToFile(spec, source.maker(), folder / "auto.wav", written, error)) << error;
    EXPECT_EQ(source.made, 2);  // measured, then written
    std::int64_t quiet = 0;
    while (0.5 * std::pow(0.997, static_cast<double>(quiet)) >= 1e-6) ++quiet;
    EXPECT_EQ(written.frames, quiet + 1);
    SF_INFO info;
    const std::vector<double> left = readLeft(folder / "auto.wav", info);
    ASSERT_EQ(static_cast<std::int64_t>(left.size()), quiet + 1);
    EXPECT_EQ(left.back(), 0.0);
    EXPECT_EQ(left[static_cast<std::size_t>(quiet - 1)], source.signal(quiet - 1));

    // A tail that never dies away runs to the limit.
    ScriptedSource loud([](std::int64_t) { return 0.1; });
    spec.frames = 3000;
    ASSERT_TRUE(renderToFile(spec, loud.maker(), folder / "long.wav", written, error)) << error;
    EXPECT_EQ(written.frames, 3000);
    EXPECT_EQ(readLeft(folder / "long.wav", info).back(), 0.1);
}

TEST(Render, NormalizingPutsThePeakAtTheLevelAsked) {
    test::ScratchFolder folder;
    ScriptedSource source(
        [](std::int64_t n) { return 0.3 * std::sin(0.01 * static_cast<double>(n)); });
    for (const double db : {-0.3, -6.0, 0.0, -100.0}) {
        SCOPED_TRACE(db);
        RenderSpec spec = fixedSpec(20000);
        spec.level.peakDb = db;
        WrittenFile written;
        std::string error;
        ASSERT_TRUE(renderToFile(spec, source.maker(), folder / "n.wav", written, error)) << error;
        const double wanted = std::pow(10.0, db / 20.0);
        EXPECT_NEAR(written.peak, wanted, wanted * 1e-15);
        SF_INFO info;
        double peak = 0.0;
        for (const double x : readLeft(folder / "n.wav", info)) peak = std::max(peak, std::abs(x));
        EXPECT_NEAR(peak, wanted, wanted * 1e-15);
        // In 16 bits the peak is the step nearest the level (or the top step, at 0 dBFS);
        // below the smallest step the file would be silent, which is refused.
        spec.format.format = SampleFormat::s16;
        const bool quantized =
            renderToFile(spec, source.maker(), folder / "n16.wav", written, error);
        if (db < -96.4) {
            EXPECT_FALSE(quantized);
            EXPECT_NE(error.find("silent (every sample rounds to zero)"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(quantized) << error;
        EXPECT_NEAR(written.peak * 32768, wanted * 32768, 1.0);
    }
    // Silence cannot be brought to a level.
    ScriptedSource silence([](std::int64_t) { return 1e-7; });
    RenderSpec spec = fixedSpec(100);
    spec.level.peakDb = -1.0;
    WrittenFile written;
    std::string error;
    EXPECT_FALSE(renderToFile(spec, silence.maker(), folder / "s.wav", written, error));
    EXPECT_NE(error.find("silent"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "s.wav"));
}

}  // namespace
}  // namespace tarrabel
