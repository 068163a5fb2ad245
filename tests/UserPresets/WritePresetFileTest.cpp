/*
 * Checks that writePresetFile either replaces the target completely or leaves it untouched. A save
 * encodes the preset, creates a temporary file beside the target under a name built from the
 * process id and a serial, writes, flushes and closes it, then moves it over the target. The tests
 * compare the target byte for byte and list the folder, which exposes a forgotten temporary file.
 * Failures are injected through the optional file operations argument. The serial counter is
 * shared by saves in the process, so tests that predict a name read it just before saving.
 */
#include "PresetFileFixtures.h"

namespace tarrabel::testing {
namespace {

using WritePresetFile = ScratchFolder;

TEST_F(WritePresetFile, NewFileHoldsExactlyTheEncodingAndReadsBack) {
    const fs::path target = folder / "Deep.tarrabel";
    const UserPreset preset = samplePreset("Deep");
    std::string error = "stale";
    ASSERT_TRUE(writePresetFile(target, preset, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(readBytes(target), encoded(preset));
    // The listing shows that the temporary file is gone as well as that the target exists.
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Deep.tarrabel"});

    UserPreset back;
    ASSERT_TRUE(readPresetFile(target, back, error)) << error;
    EXPECT_EQ(back.name, preset.name);
    EXPECT_EQ(back.values, preset.values);
}

TEST_F(WritePresetFile, ReplacesALongerExistingFileCompletely) {
    const fs::path target = folder / "Deep.tarrabel";
    // The filler is not a valid preset, so the save must not depend on what the target held. Any
    // tail left from the 5000 bytes would break the comparison below.
    writeBytes(target, Bytes(5000, 0xAB));
    const UserPreset preset = samplePreset("Deep 2", 0.25);
    std::string error;
    ASSERT_TRUE(writePresetFile(target, preset, error)) << error;
    EXPECT_EQ(readBytes(target), encoded(preset));
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Deep.tarrabel"});
}

TEST_F(WritePresetFile, NonAsciiTargetNameIsKept) {
    // The bytes are spelled out as UTF-8, so the test does not depend on the source file's
    // encoding. A hex escape runs on through following hex digits; the space after \xA9 ends it.
    const std::string name = "Kick\xC3\xA9 \xE2\x98\x83";  // "Kické ☃"
    // Goes through utf8Path because a plain narrow string would be read in the system's code page
    // on Windows.
    const fs::path target = folder / utf8Path(name + ".tarrabel");
    std::string error;
    ASSERT_TRUE(writePresetFile(target, samplePreset(name), error)) << error;
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{name + ".tarrabel"});
    UserPreset back;
    ASSERT_TRUE(readPresetFile(target, back, error)) << error;
    EXPECT_EQ(back.name, name);
}

TEST(TemporaryPresetPath, AppendsProcessAndSerialInDecimal) {
    const fs::path folder = fs::path("presets");
    // The suffix follows the whole filename, extension included. The second case uses the largest
    // 32-bit serial, which has to print as unsigned and not as -1.
    EXPECT_EQ(temporaryPresetPath(folder / "Deep.tarrabel", 4242, 0),
              folder / "Deep.tarrabel.tmp-4242-0");
    EXPECT_EQ(temporaryPresetPath(folder / "Deep.tarrabel", 7, 4294967295u),
              folder / "Deep.tarrabel.tmp-7-4294967295");
}

// Cases that are refused before anything is created.
struct RefusedCase {
    const char* label;
    std::string name;
    // Replaces values[0] of the sample. The name cases pass 0.5, which is in range, so the name is
    // the sole reason for their refusal.
    double value0;
    const char* message;
};

class WriteRefused : public ScratchFolder, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(WriteRefused, LeavesTheExistingTargetAndCreatesNothing) {
    const fs::path target = folder / "Deep.tarrabel";
    const Bytes old = encoded(samplePreset("Old"));
    writeBytes(target, old);
    UserPreset preset = samplePreset(GetParam().name);
    preset.values[0] = GetParam().value0;
    std::string error;
    EXPECT_FALSE(writePresetFile(target, preset, error));
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Deep.tarrabel"});
}

INSTANTIATE_TEST_SUITE_P(
    Encoder, WriteRefused,
    ::testing::Values(
        RefusedCase{"EmptyName", "", 0.5,
                    "Use a non-empty name (up to 512 UTF-8 bytes), without control characters."},
        RefusedCase{"TabInName", "De\tep", 0.5,
                    "Use a non-empty name (up to 512 UTF-8 bytes), without control characters."},
        RefusedCase{"ValueAboveOne", "Deep", 1.5,
                    "Invalid sound setting. The preset was not saved."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WritePresetFile, PathWithoutFileNameIsRefused) {
    const UserPreset preset = samplePreset("Deep");
    // Appending an empty component leaves a trailing separator, so that path has a folder but an
    // empty filename. The second path is empty altogether.
    for (const fs::path& target : {folder / "", fs::path()}) {
        std::string error;
        EXPECT_FALSE(writePresetFile(target, preset, error)) << target;
        EXPECT_EQ(error, "Choose a preset filename.") << target;
    }
    EXPECT_TRUE(folderContents(folder).empty());
}

TEST_F(WritePresetFile, MissingFolderIsNotWritable) {
    const fs::path missing = folder / "missing";
    std::string error;
    EXPECT_FALSE(writePresetFile(missing / "Deep.tarrabel", samplePreset("Deep"), error));
    EXPECT_EQ(error, "Cannot save in this folder. Choose a writable location.");
    // Saving does not create missing parent folders; that is left to the caller.
    EXPECT_FALSE(fs::exists(missing));
}

// A folder in the target's place cannot be replaced by a file; it stays as it was.
TEST_F(WritePresetFile, FolderInTheTargetsPlaceIsLeftAlone) {
    const fs::path target = folder / "Deep.tarrabel";
    fs::create_directory(target);
    // The file inside shows whether the folder's contents survive, not just its name.
    writeBytes(target / "inside", Bytes{7});
    std::string error;
    EXPECT_FALSE(writePresetFile(target, samplePreset("Deep"), error));
    EXPECT_EQ(error, "Cannot finish saving. The previous preset was preserved.");
    EXPECT_EQ(readBytes(target / "inside"), Bytes{7});
    // The save gets past creating its temporary file before it fails, so this also checks the
    // cleanup.
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Deep.tarrabel"});
}

// A leftover temporary file (say from a crashed save) holding the very name the next
// save would build: it is skipped, not overwritten and not deleted.
TEST_F(WritePresetFile, SkipsALeftoverTemporaryName) {
    const fs::path target = folder / "Deep.tarrabel";
    // Reading the next serial does not use it up, so this is the name the save below tries first.
    // Another save in between would make the prediction wrong.
    const fs::path leftover =
        temporaryPresetPath(target, platformFileOperations().processId(), nextTemporarySerial());
    writeBytes(leftover, Bytes{1, 2, 3});
    const UserPreset preset = samplePreset("Deep");
    std::string error;
    ASSERT_TRUE(writePresetFile(target, preset, error)) << error;
    EXPECT_EQ(readBytes(target), encoded(preset));
    EXPECT_EQ(readBytes(leftover), (Bytes{1, 2, 3}));
    // The target and the leftover; the save's own temporary file, made under a later serial, is
    // gone.
    EXPECT_EQ(folderContents(folder).size(), 2u);
}

// Every failure after the encoding, with the real operations doing the rest: the old
// file survives byte for byte (or no file appears) and no temporary file remains.
struct FaultCase {
    const char* label;
    Fault fault;
    const char* message;
};

// Combine pairs each fault with both values of the flag, so every failure runs once over an
// existing target and once without one.
class WriteFault : public ScratchFolder,
                   public ::testing::WithParamInterface<std::tuple<FaultCase, bool>> {};

TEST_P(WriteFault, PreservesTheTargetAndRemovesTheTemporaryFile) {
    const auto& [failure, targetExists] = GetParam();
    const fs::path target = folder / "Deep.tarrabel";
    // Differs from the new preset in name and values, so a target that was replaced or partly
    // written cannot pass as the old one.
    const Bytes old = encoded(samplePreset("Old", 0.5));
    if (targetExists) {
        writeBytes(target, old);
    }
    FaultyFileOperations operations(failure.fault);
    std::string error;
    EXPECT_FALSE(writePresetFile(target, samplePreset("New"), error, operations));
    EXPECT_EQ(error, failure.message);
    // The count also catches a double close. In the CloseFails case the real handle is closed
    // although failure is reported, so closing it again would bring the count to -1.
    EXPECT_EQ(operations.openHandles, 0) << "a handle was left open";
    if (targetExists) {
        EXPECT_EQ(readBytes(target), old);
        EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Deep.tarrabel"});
    } else {
        EXPECT_TRUE(folderContents(folder).empty());
    }
}

// ShortWrite reports success with half the bytes written, so the save has to compare the written
// count with the size and not rely on the return value. OutOfMemory throws from inside the write:
// the save must catch it, close the handle, remove the file and return false.
INSTANTIATE_TEST_SUITE_P(
    EachStep, WriteFault,
    ::testing::Combine(
        ::testing::Values(FaultCase{"CreateFails", Fault::createFails,
                                    "Cannot save in this folder. Choose a writable location."},
                          FaultCase{"ShortWrite", Fault::shortWrite,
                                    "Cannot finish saving. The previous preset was preserved."},
                          FaultCase{"WriteFails", Fault::writeFails,
                                    "Cannot finish saving. The previous preset was preserved."},
                          FaultCase{"FlushFails", Fault::flushFails,
                                    "Cannot finish saving. The previous preset was preserved."},
                          FaultCase{"CloseFails", Fault::closeFails,
                                    "Cannot finish saving. The previous preset was preserved."},
                          FaultCase{"ReplaceFails", Fault::replaceFails,
                                    "Cannot finish saving. The previous preset was preserved."},
                          FaultCase{"OutOfMemory", Fault::writeThrows,
                                    "Cannot save this preset file."}),
        ::testing::Bool()),
    [](const auto& info) {
        // Gives names such as ShortWriteOverExisting and ShortWriteNewFile; GoogleTest needs them
        // unique within the suite.
        return std::string(std::get<0>(info.param).label) +
               (std::get<1>(info.param) ? "OverExisting" : "NewFile");
    });

// Names found taken: each attempt takes the next serial; 64 taken names in a row end
// the save, 63 do not.
struct TakenCase {
    int taken;
    bool saved;
};

class WriteTakenNames : public ScratchFolder, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(WriteTakenNames, TriesConsecutiveSerialsUpToSixtyFour) {
    const fs::path target = folder / "Deep.tarrabel";
    const Bytes old = encoded(samplePreset("Old", 0.5));
    writeBytes(target, old);
    const UserPreset preset = samplePreset("New");
    // The first `taken` creations report a taken name without touching the disk; later ones are
    // real.
    FaultyFileOperations operations(Fault::createExists, GetParam().taken);
    // Must be read before the save, which moves the counter on.
    const std::uint32_t first = nextTemporarySerial();
    std::string error;
    EXPECT_EQ(writePresetFile(target, preset, error, operations), GetParam().saved);

    // A successful save needs one attempt beyond the taken names, so 63 taken gives 64. With 64
    // taken it stops at 64 as well; a 65th attempt would have succeeded, so a higher limit would
    // show up as a wrong result.
    const std::size_t attempts = GetParam().saved ? GetParam().taken + 1 : 64;
    // Asserted, not just expected, because the loop below indexes the list up to this count.
    ASSERT_EQ(operations.createAttempts.size(), attempts);
    const std::uint32_t pid = platformFileOperations().processId();
    for (std::size_t i = 0; i < attempts; ++i) {
        EXPECT_EQ(operations.createAttempts[i],
                  temporaryPresetPath(target, pid, first + static_cast<std::uint32_t>(i)));
    }
    // Refused names use up their serials too, so the next save starts after the last one tried.
    EXPECT_EQ(nextTemporarySerial(), first + attempts);
    if (GetParam().saved) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(readBytes(target), encoded(preset));
    } else {
        EXPECT_EQ(error, "Cannot create a temporary preset file.");
        EXPECT_EQ(readBytes(target), old);
    }
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Deep.tarrabel"});
}

// One taken name covers a plain retry; 63 and 64 are the two sides of the limit.
INSTANTIATE_TEST_SUITE_P(Serials, WriteTakenNames,
                         ::testing::Values(TakenCase{1, true}, TakenCase{63, true},
                                           TakenCase{64, false}),
                         [](const auto& info) {
                             return "Taken" + std::to_string(info.param.taken);
                         });

}  // namespace
}  // namespace tarrabel::testing
