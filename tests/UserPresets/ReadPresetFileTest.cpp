/*
 * Checks what readPresetFile accepts and how it refuses. The tests put a file, folder, device or
 * pipe at a path, call the reader with a preset that already holds other values, and compare the
 * error text and the preset afterwards. A refusal has to leave the caller's preset as it was, and
 * a success has to replace it and clear the error.
 */
#include <chrono>
#include <future>
#include <vector>

#include "PresetFileFixtures.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarrabel::testing {
namespace {

// Magic and version 1 followed by zeros: passes the first two decoding checks, so a
// file of this kind shows how far the size checks let it through.
Bytes headerThenZeros(std::size_t size) {
    // The size must be at least 9: eight magic bytes, then the version at index 8. The copy below
    // stops after eight to leave out the literal's terminating zero.
    Bytes bytes(size, 0);
    const char magic[] = "TARRABEL";
    std::copy(magic, magic + 8, bytes.begin());
    bytes[8] = 1;
    return bytes;
}

Bytes damaged(Bytes bytes) {
    // XOR with 1 flips one bit, so the byte is certain to change while the length stays the same.
    // The input needs at least 31 bytes.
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
    // The shift makes a partial load visible: values[0] is 0.11 * 0.5 + 0.25 = 0.305 here, against
    // 0.11 in an unshifted sample.
    const UserPreset before = samplePreset("Before", 0.5);
    UserPreset preset = before;
    std::string error = "stale";
    EXPECT_FALSE(readPresetFile(path, preset, error));
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(preset.name, before.name);
    EXPECT_EQ(preset.values, before.values);
}

// The two zero-filled files sit on either side of the size limit: 65536 bytes get as far as the
// decoder and fail there, while 65537 are refused for their size.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadRefused,
    ::testing::Values(ReadCase{"Missing", false, {}, "Cannot open this preset file."},
                      ReadCase{"Empty", true, {}, "This is not a Tarrabel .tarrabel file."},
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

// Whatever is not a regular file is refused by its type before a byte is read.
TEST_F(ReadPresetFile, OnlyRegularFilesAreRead) {
    struct Case {
        fs::path path;
        const char* message;
    };
    std::vector<Case> cases{{folder, "This is a folder, not a preset file."}};
#ifdef _WIN32
    cases.push_back({L"NUL", "This is a device or a pipe, not a preset file."});
#else
    cases.push_back({"/dev/null", "This is a device or a pipe, not a preset file."});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        UserPreset preset = samplePreset("Before");
        std::string error;
        EXPECT_FALSE(readPresetFile(c.path, preset, error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(preset.name, "Before");
    }
}

#ifndef _WIN32
TEST_F(ReadPresetFile, APipeIsRefusedWithoutWaitingForAWriter) {
    const fs::path pipe = folder / "Pipe.tarrabel";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    UserPreset preset = samplePreset("Before");
    std::string error;
    // The lambda writes preset and error by reference from another thread, so this thread must not
    // look at them until get() has returned.
    auto reading =
        std::async(std::launch::async, [&] { return readPresetFile(pipe, preset, error); });
    // A future from std::async waits for its task when destroyed, so a reader still blocked here
    // would hang the test instead of failing it.
    if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        // Release a reader stuck waiting for a writer, so the test can end.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        ADD_FAILURE() << "the read waited for a writer";
    }
    EXPECT_FALSE(reading.get());
    EXPECT_EQ(error, "This is a device or a pipe, not a preset file.");
    EXPECT_EQ(preset.name, "Before");
}
#endif

}  // namespace
}  // namespace tarrabel::testing
