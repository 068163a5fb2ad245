#include "PresetFileFixtures.h"

namespace tarrabel::testing {
namespace {

// Magic and version 1 followed by zeros: passes the first two decoding checks, so a
// file of this kind shows how far the size checks let it through.
Bytes headerThenZeros(std::size_t size) {
    Bytes bytes(size, 0);
    const char magic[] = "TARRABEL";
    std::copy(magic, magic + 8, bytes.begin());
    bytes[8] = 1;
    return bytes;
}

Bytes damaged(Bytes bytes) {
    bytes[30] ^= 0x01;
    return bytes;
}

struct ReadCase {
    const char* label;
    bool exists;
    Bytes content;
    const char* message;
};

class ReadRefused : public ScratchFolder, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRefused, ReportsWhyAndLeavesThePresetUntouched) {
    const fs::path path = folder / "Deep.tarrabel";
    if (GetParam().exists) {
        writeBytes(path, GetParam().content);
    }
    const UserPreset before = samplePreset("Before", 0.5);
    UserPreset preset = before;
    std::string error = "stale";
    EXPECT_FALSE(readPresetFile(path, preset, error));
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(preset.name, before.name);
    EXPECT_EQ(preset.values, before.values);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadRefused,
    ::testing::Values(ReadCase{"Missing", false, {}, "Cannot open this preset file."},
                      ReadCase{"Empty", true, {}, "This is not an Tarrabel .tarrabel file."},
                      ReadCase{"LargestReadable", true, headerThenZeros(65536),
                               "The preset is incomplete or invalid."},
                      ReadCase{"OneByteTooLarge", true, headerThenZeros(65537),
                               "The preset file is too large or unreadable."},
                      ReadCase{"Damaged", true, damaged(encoded(samplePreset("Deep"))),
                               "The preset is damaged (checksum mismatch)."}),
    [](const auto& info) { return std::string(info.param.label); });

using ReadPresetFile = ScratchFolder;

TEST_F(ReadPresetFile, ReplacesTheWholePreset) {
    const fs::path path = folder / "Deep.tarrabel";
    const UserPreset saved = samplePreset("Deep");
    writeBytes(path, encoded(saved));
    UserPreset preset = samplePreset("Before", 0.5);
    preset.values[pitchBendIndex] = 0.0;  // not stored: comes back as its default
    std::string error = "stale";
    ASSERT_TRUE(readPresetFile(path, preset, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(preset.name, "Deep");
    for (unsigned i = 0; i < soundParamCount; ++i) {
        EXPECT_EQ(preset.values[i], saved.values[i]) << i;
    }
    EXPECT_EQ(preset.values[pitchBendIndex], defaultSound()[pitchBendIndex]);
}

TEST_F(ReadPresetFile, FolderIsNoPreset) {
    UserPreset preset = samplePreset("Before");
    std::string error;
    EXPECT_FALSE(readPresetFile(folder, preset, error));
    EXPECT_NE(error, "");
    EXPECT_EQ(preset.name, "Before");
}

}  // namespace
}  // namespace tarrabel::testing
