#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "WavWriter.h"

namespace tarrabel {
namespace {

using test::ScratchFolder;

struct ReadBack {
    SF_INFO info{};
    std::vector<double> samples;  // interleaved
};

ReadBack readWav(const std::filesystem::path& path) {
    ReadBack r;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &r.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return r;
    }
    r.samples.resize(static_cast<std::size_t>(r.info.frames * r.info.channels));
    sf_readf_double(file, r.samples.data(), r.info.frames);
    sf_close(file);
    return r;
}

TEST(WavWriter, EachFormatIsAStereoWavOfItsSampleType) {
    struct Case {
        SampleFormat format;
        int subtype;
        double tolerance;
    };
    const Case cases[] = {
        {SampleFormat::f32, SF_FORMAT_FLOAT, 0.0},
        {SampleFormat::f64, SF_FORMAT_DOUBLE, 0.0},
        {SampleFormat::s16, SF_FORMAT_PCM_16, 1.0 / 32767},
        {SampleFormat::s24, SF_FORMAT_PCM_24, 1.0 / 8388607},
    };
    // Values exact in 32-bit floats, so the float formats must give them back bit for bit.
    const std::vector<double> left{0.0, 0.5, -0.75, 0.96875, -0.96875, 0.1234567890123f};
    const std::vector<double> right{0.25, -0.5, 0.125, 0.0, 0.015625, -0.3f};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        ScratchFolder folder;
        const auto target = folder / "out.wav";
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(target, 44100, c.format, error)) << error;
        // Two writes: the file continues where the first stopped.
        ASSERT_TRUE(writer.write(left.data(), right.data(), 2, error)) << error;
        ASSERT_TRUE(writer.write(left.data() + 2, right.data() + 2, left.size() - 2, error))
            << error;
        ASSERT_TRUE(writer.commit(error)) << error;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});

        const ReadBack r = readWav(target);
        EXPECT_EQ(r.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        EXPECT_EQ(r.info.format & SF_FORMAT_SUBMASK, c.subtype);
        EXPECT_EQ(r.info.channels, 2);
        EXPECT_EQ(r.info.samplerate, 44100);
        ASSERT_EQ(r.info.frames, static_cast<sf_count_t>(left.size()));
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_NEAR(r.samples[2 * i], left[i], c.tolerance) << i;
            EXPECT_NEAR(r.samples[2 * i + 1], right[i], c.tolerance) << i;
        }
    }
}

TEST(WavWriter, IntegerFormatsClipInsteadOfWrapping) {
    ScratchFolder folder;
    const std::vector<double> loud{1.5, -1.5};
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(folder / "out.wav", 48000, SampleFormat::s16, error)) << error;
    ASSERT_TRUE(writer.write(loud.data(), loud.data() + 1, 1, error)) << error;
    ASSERT_TRUE(writer.commit(error)) << error;
    const ReadBack r = readWav(folder / "out.wav");
    ASSERT_EQ(r.samples.size(), 2u);
    EXPECT_GT(r.samples[0], 0.99);
    EXPECT_LT(r.samples[1], -0.99);
}

TEST(WavWriter, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
    ScratchFolder folder;
    const auto target = folder / "out.wav";
    std::ofstream(target) << "earlier";
    {
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(target, 48000, SampleFormat::f32, error)) << error;
        const double zero = 0.0;
        ASSERT_TRUE(writer.write(&zero, &zero, 1, error)) << error;
        EXPECT_TRUE(std::filesystem::exists(WavWriter::temporaryPath(target)));
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(test::readBytes(target), "earlier");
}

TEST(WavWriter, UnwritableTargetsFailWithAMessageAndLeaveNothing) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "taken.wav");
    const std::filesystem::path targets[] = {
        folder / "missing" / "out.wav",  // no such folder
        folder / "taken.wav",            // a folder is in the way
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        WavWriter writer;
        std::string error;
        const double zero = 0.0;
        const bool written = writer.open(target, 48000, SampleFormat::f32, error) &&
                             writer.write(&zero, &zero, 1, error) && writer.commit(error);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(target.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.wav"});
    EXPECT_TRUE(std::filesystem::is_empty(folder / "taken.wav"));
}

}  // namespace
}  // namespace tarrabel
