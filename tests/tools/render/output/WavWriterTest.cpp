#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "RunTool.h"
#include "output/WavWriter.h"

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

bool writeWav(const std::filesystem::path& target, const WavFormat& format,
              const std::vector<double>& left, const std::vector<double>& right) {
    WavWriter writer;
    std::string error;
    const bool written = writer.open(target, format, left.size(), error) &&
                         writer.write(left.data(), right.data(), left.size(), error) &&
                         writer.commit(error);
    EXPECT_TRUE(written) << error;
    return written;
}

TEST(WavWriter, EachFormatIsAWavOfItsSampleTypeInEitherChannelCount) {
    struct Case {
        SampleFormat format;
        int subtype;
        int bits;  // 0: float
    };
    const Case cases[] = {
        {SampleFormat::f32, SF_FORMAT_FLOAT, 0},
        {SampleFormat::f64, SF_FORMAT_DOUBLE, 0},
        {SampleFormat::s16, SF_FORMAT_PCM_16, 16},
        {SampleFormat::s24, SF_FORMAT_PCM_24, 24},
    };
    // Values exact in 32-bit floats, so the float formats must give them back bit for bit;
    // an odd count, so the 24-bit mono data chunk needs its pad byte.
    const std::vector<double> left{0.0, 0.5, -0.75, 0.96875, -0.96875, 0.1234567890123f, -1.0};
    const std::vector<double> right{0.25, -0.5, 0.125, 0.0, 0.015625, -0.3f, 0.999f};
    for (const Case& c : cases) {
        for (const int channels : {2, 1}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " x" +
                         std::to_string(channels));
            ScratchFolder folder;
            const auto target = folder / "out.wav";
            WavWriter writer;
            std::string error;
            ASSERT_TRUE(writer.open(target, {44100, c.format, channels, false}, 0, error)) << error;
            // Two writes: the file continues where the first stopped.
            ASSERT_TRUE(writer.write(left.data(), right.data(), 2, error)) << error;
            ASSERT_TRUE(writer.write(left.data() + 2, right.data() + 2, left.size() - 2, error))
                << error;
            ASSERT_TRUE(writer.commit(error)) << error;
            EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});

            const ReadBack r = readWav(target);
            EXPECT_EQ(r.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
            EXPECT_EQ(r.info.format & SF_FORMAT_SUBMASK, c.subtype);
            EXPECT_EQ(r.info.channels, channels);
            EXPECT_EQ(r.info.samplerate, 44100);
            ASSERT_EQ(r.info.frames, static_cast<sf_count_t>(left.size()));
            double peak = 0.0;
            for (std::size_t i = 0; i < left.size(); ++i) {
                for (int ch = 0; ch < channels; ++ch) {
                    const double x = ch == 0 ? left[i] : right[i];
                    const double expected =
                        c.bits == 0 ? x : quantize(x, c.bits, 0.0) / std::ldexp(1.0, c.bits - 1);
                    EXPECT_EQ(r.samples[i * channels + ch], expected) << i;
                    peak = std::max(peak, std::abs(expected));
                }
            }
            EXPECT_EQ(writer.peak(), peak);
            const std::string bytes = test::readBytes(target);
            EXPECT_EQ(bytes.size() % 2, 0u);
            if (c.bits == 0) {
                // Format 3 with its (empty) extension field, then a fact chunk.
                EXPECT_EQ(bytes.substr(12, 8), std::string("fmt \x12\0\0\0", 8));
                EXPECT_EQ(bytes.substr(38, 4), "fact");
            }
        }
    }
}

TEST(WavWriter, TagsGiveTheRootNoteTheNameAndTheToolAndLeaveTheSamplesAlone) {
    const std::vector<double> left{0.5, -0.25, 0.125};
    const std::vector<double> right{0.0, 0.75, -1.0};
    struct Case {
        WavTags tags;
        SampleFormat format;
    };
    const Case cases[] = {
        {{36, "Deep Sub", "tarrabel-render 1.0.0", 0, ""}, SampleFormat::s24},
        {{127, "Odd", "", 0, ""}, SampleFormat::f32},  // an odd-length text is padded
        {{std::nullopt, "", "tool", 0, ""}, SampleFormat::s16},
        {{0, std::string(3000, 'x'), "t", 0, ""}, SampleFormat::f64},  // long names are cut
        // A pitch between notes: half a semitone above G#1.
        {{32, "Tuned", "t", 0x80000000u, ""}, SampleFormat::s16},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(folder / "t.wav", {48000, c.format, 2, false}, left.size(), error,
                                {}, c.tags) &&
                    writer.write(left.data(), right.data(), left.size(), error) &&
                    writer.commit(error))
            << error;
        SF_INFO info{};
        SNDFILE* file = sf_open((folder / "t.wav").c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        SF_INSTRUMENT instrument{};
        const bool hasSmpl =
            sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE;
        EXPECT_EQ(hasSmpl, c.tags.rootNote.has_value());
        if (hasSmpl) {
            EXPECT_EQ(instrument.basenote, *c.tags.rootNote);
            // The fraction's place: after the id, size, manufacturer, product, period, note.
            const std::string bytes = test::readBytes(folder / "t.wav");
            const std::size_t at = bytes.find("smpl") + 24;
            ASSERT_LT(at + 4, bytes.size());
            std::uint32_t fraction = 0;
            for (int k = 3; k >= 0; --k) {
                fraction = (fraction << 8) |
                           static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
            }
            EXPECT_EQ(fraction, c.tags.pitchFraction);
        }
        const char* title = sf_get_string(file, SF_STR_TITLE);
        const char* software = sf_get_string(file, SF_STR_SOFTWARE);
        EXPECT_EQ(title ? std::string(title) : "", c.tags.title.substr(0, 1024));
        EXPECT_EQ(software ? std::string(software) : "", c.tags.software);
        std::vector<double> samples(6);
        ASSERT_EQ(sf_readf_double(file, samples.data(), 3), 3);
        sf_close(file);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(samples[2 * i], left[i], 1e-6);
            EXPECT_NEAR(samples[2 * i + 1], right[i], 1e-6);
        }
    }
}

TEST(WavWriter, IntegerSamplesRoundToTheNearestStep) {
    struct Case {
        double steps;  // the sample in steps of the format
        int bits;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0.0, 16, 0},
        {0.4, 16, 0},
        {0.6, 16, 1},
        {-0.3, 16, 0},
        {-0.6, 16, -1},
        {-0.999, 16, -1},
        {0.5, 16, 0},
        {1.5, 16, 2},
        {-1.5, 16, -2},  // halves to even
        {1000.49, 16, 1000},
        {-1000.51, 16, -1001},
        {32766.6, 16, 32767},
        {32768.0, 16, 32767},
        {-32768.0, 16, -32768},
        {-40000.0, 16, -32768},
        {100.5, 24, 100},
        {-7.7, 24, -8},
        {8388606.5, 24, 8388606},
        {8388608.0, 24, 8388607},
    };
    ScratchFolder folder;
    for (const int bits : {16, 24}) {
        std::vector<double> samples;
        std::vector<std::int32_t> expected;
        for (const Case& c : cases) {
            if (c.bits != bits) continue;
            const double x = c.steps / std::ldexp(1.0, bits - 1);
            EXPECT_EQ(quantize(x, bits, 0.0), c.expected) << c.steps << " at " << bits;
            samples.push_back(x);
            expected.push_back(c.expected);
        }
        EXPECT_EQ(quantize(std::numeric_limits<double>::quiet_NaN(), bits, 0.0), 0);
        // The same steps come back from a file.
        const auto path = folder / (std::to_string(bits) + ".wav");
        ASSERT_TRUE(writeWav(path,
                             {48000, bits == 16 ? SampleFormat::s16 : SampleFormat::s24, 1, false},
                             samples, samples));
        const ReadBack r = readWav(path);
        ASSERT_EQ(r.samples.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(r.samples[i] * std::ldexp(1.0, bits - 1), expected[i]) << i;
        }
    }
}

TEST(WavWriter, DitherDecorrelatesTheErrorAndLeavesSilenceSilent) {
    ScratchFolder folder;
    // A quarter of a step, which plain rounding turns into nothing, then digital silence.
    std::vector<double> signal(200000, 0.25 / 32768);
    signal.resize(250000, 0.0);
    const WavFormat dithered{48000, SampleFormat::s16, 2, true};
    ASSERT_TRUE(writeWav(folder / "a.wav", dithered, signal, signal));
    ASSERT_TRUE(writeWav(folder / "b.wav", dithered, signal, signal));
    EXPECT_TRUE(test::readBytes(folder / "a.wav") == test::readBytes(folder / "b.wav"));
    const ReadBack r = readWav(folder / "a.wav");
    ASSERT_EQ(r.samples.size(), 500000u);
    double sum = 0.0;
    for (std::size_t i = 0; i < 200000; ++i) {
        const double steps = r.samples[2 * i] * 32768;
        ASSERT_EQ(r.samples[2 * i], r.samples[2 * i + 1]) << i;  // one value per frame
        ASSERT_LE(std::abs(steps - 0.25), 1.25) << i;
        sum += steps;
    }
    EXPECT_NEAR(sum / 200000, 0.25, 0.01);  // the mean survives
    for (std::size_t i = 400000; i < r.samples.size(); ++i) {
        ASSERT_EQ(r.samples[i], 0.0) << i;
    }
}

// Unnamed where the file system allows it (nothing to see in the folder, nothing left
// by a killed run); named beside the target where it does not.
TEST(WavWriter, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        ScratchFolder folder;
        const auto target = folder / "out.wav";
        std::ofstream(target) << "earlier";
        {
            WavWriter writer;
            std::string error;
            ASSERT_TRUE(writer.open(target, {}, 1, error, {{}, named, {}})) << error;
            const double zero = 0.0;
            ASSERT_TRUE(writer.write(&zero, &zero, 1, error)) << error;
            if (named) {
                EXPECT_EQ(writer.temporaryPath().parent_path(), folder.path());
                EXPECT_EQ(writer.temporaryPath().filename().string().rfind("out.wav.tmp-", 0), 0u);
                EXPECT_TRUE(std::filesystem::exists(writer.temporaryPath()));
            } else {
                EXPECT_TRUE(writer.temporaryPath().empty());
                EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});
            }
        }
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});
        EXPECT_EQ(test::readBytes(target), "earlier");
    }
}

// Every way a file is put in place: a new name, or an existing file replaced, through a
// named temporary file or an unnamed one.
struct Placing {
    const char* what;
    bool named;
    bool replaces;
};
constexpr Placing placings[] = {
    {"named, new", true, false},
    {"named, replacing", true, true},
    {"unnamed, new", false, false},
    {"unnamed, replacing", false, true},
};

// One sample written to `target` and committed; the result and the error.
bool writeOne(const std::filesystem::path& target, const TemporaryFile::Options& options,
              std::string& error) {
    WavWriter writer;
    const double zero[] = {0.5};
    return writer.open(target, {}, 1, error, options) && writer.write(zero, zero, 1, error) &&
           writer.commit(error);
}

// A name swapped for a link to another file just before the rename: nothing is put in
// place, the link's target is untouched, and the failure says why.
TEST(TemporaryFile, ANameSwappedBeforeTheRenameIsNotPutInPlace) {
    for (const Placing& p : placings) {
        SCOPED_TRACE(p.what);
        ScratchFolder folder;
        const auto target = folder / "out.wav";
        if (p.replaces) std::ofstream(target) << "earlier";
        std::ofstream(folder / "victim") << "keep";
        bool swapped = false;
        const auto swap = [&](const std::filesystem::path& name) {
            std::filesystem::create_symlink(folder / "victim", folder / "link");
            std::filesystem::rename(folder / "link", name);
            swapped = true;
        };
        std::string error;
        const bool written = writeOne(target, {{}, p.named, swap}, error);
        if (!p.named && !p.replaces) {
            // No name exists at any time to swap: linked straight into place.
            EXPECT_TRUE(written) << error;
            EXPECT_FALSE(swapped);
            continue;
        }
        EXPECT_TRUE(swapped);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("was taken by another file"), std::string::npos) << error;
        EXPECT_EQ(test::readBytes(folder / "victim"), "keep");
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        if (p.replaces) {
            EXPECT_EQ(test::readBytes(target), "earlier");
        }
    }
}

// A replaced file keeps its mode and (where this process may give it) its owner.
TEST(TemporaryFile, AReplacedFileKeepsItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    for (const Placing& p : placings) {
        if (!p.replaces) continue;
        SCOPED_TRACE(p.what);
        ScratchFolder folder;
        const auto target = folder / "out.wav";
        std::ofstream(target) << "earlier";
        ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
        }
        std::string error;
        ASSERT_TRUE(writeOne(target, {{}, p.named, {}}, error)) << error;
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0604u);
        if (root) {
            EXPECT_EQ(info.st_uid, 4321u);
            EXPECT_EQ(info.st_gid, 4322u);
        }
        EXPECT_EQ(readWav(target).info.frames, 1);
    }
}

// Names up to the file system's limit: the temporary name is cut to fit beside them.
TEST(TemporaryFile, NamesUpToTheLimitAreWritten) {
    for (const Placing& p : placings) {
        for (const std::size_t length : {200u, 235u, 255u}) {
            SCOPED_TRACE(std::string(p.what) + " " + std::to_string(length));
            ScratchFolder folder;
            const auto target = folder / (std::string(length - 4, 'k') + ".wav");
            if (p.replaces) std::ofstream(target) << "earlier";
            std::string error;
            ASSERT_TRUE(writeOne(target, {{}, p.named, {}}, error)) << error;
            EXPECT_EQ(folder.entries(), std::vector<std::string>{target.filename().string()});
            EXPECT_EQ(readWav(target).info.frames, 1);
        }
    }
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
        const bool written = writer.open(target, {}, 1, error) &&
                             writer.write(&zero, &zero, 1, error) && writer.commit(error);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(target.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.wav"});
    EXPECT_TRUE(std::filesystem::is_empty(folder / "taken.wav"));
}

// Names that the random numbers 1 and 2 give are taken by a link to another file and by a
// folder: both are passed over and left as they are, and the file is written under 3.
TEST(TemporaryFile, WhatIsFoundAtATemporaryNameIsNeverUsedOrRemoved) {
    ScratchFolder folder;
    const auto target = folder / "out.wav";
    const auto nameFor = [&](int n) {
        std::string name = "out.wav.tmp-";
        name.append(15, '0');
        name += std::to_string(n);
        return folder / name;
    };
    std::ofstream(folder / "victim") << "keep";
    std::filesystem::create_symlink(folder / "victim", nameFor(1));
    std::filesystem::create_directory(nameFor(2));
    std::uint64_t next = 1;
    const TemporaryFile::RandomSource counting = [&next] { return next++; };

    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(target, {}, 1, error, {counting, true, {}})) << error;
    EXPECT_EQ(writer.temporaryPath(), nameFor(3));
    const double zero = 0.0;
    ASSERT_TRUE(writer.write(&zero, &zero, 1, error) && writer.commit(error)) << error;
    EXPECT_EQ(test::readBytes(folder / "victim"), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(nameFor(1)));
    EXPECT_TRUE(std::filesystem::is_directory(nameFor(2)));
    EXPECT_EQ(readWav(target).info.frames, 1);

    // A file put in place of the temporary one while it was open is not the tool's to remove.
    TemporaryFile temporary;
    ASSERT_TRUE(temporary.create(target, error, {counting, true, {}})) << error;
    std::ofstream(folder / "other") << "someone else's";
    std::filesystem::rename(folder / "other", temporary.path());
    const auto planted = temporary.path();
    temporary.discard();
    EXPECT_EQ(test::readBytes(planted), "someone else's");
}

}  // namespace
}  // namespace tarrabel
