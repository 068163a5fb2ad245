/*
 * Checks how the user preset folder is located and created. The lookup runs first on environment
 * values passed in as arguments, then on the real environment; creation runs with XDG_DATA_HOME
 * redirected to a scratch folder. That redirect affects the whole process, so the fixture puts the
 * old value back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "UserPresets/PresetFolder.h"

namespace tarrabel {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
TEST(PresetFolder, FromTheEnvironment) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* folder;  // null: refused
    };
    // An absolute XDG_DATA_HOME wins, even without a home. If it is unset, empty or relative,
    // .local/share under an absolute home takes over, so "data" with "/home/u" lands under
    // /home/u/.local/share. With neither absolute, the lookup is refused.
    const Case cases[] = {
        {"/data", "/home/u", "/data/Hollowfen/Tarrabel/Presets"},
        {nullptr, "/home/u", "/home/u/.local/share/Hollowfen/Tarrabel/Presets"},
        {"", "/home/u", "/home/u/.local/share/Hollowfen/Tarrabel/Presets"},
        {"data", "/home/u", "/home/u/.local/share/Hollowfen/Tarrabel/Presets"},  // relative
        {"/data", nullptr, "/data/Hollowfen/Tarrabel/Presets"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
        {"data", "home/u", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        // Marker values in both outputs let the checks see that success clears an old error and a
        // refusal leaves the folder argument alone.
        fs::path folder = "unchanged";
        std::string error = "stale";
        const bool found = presetFolderFromEnvironment(c.xdgDataHome, c.home, folder, error);
        if (c.folder == nullptr) {
            EXPECT_FALSE(found);
            EXPECT_EQ(error, "Cannot locate your home folder.");
            EXPECT_EQ(folder, "unchanged");
        } else {
            EXPECT_TRUE(found);
            EXPECT_EQ(error, "");
            EXPECT_EQ(folder, fs::path(c.folder));
        }
    }
}

#endif

TEST(PresetFolder, TheUsersFolderEndsInTheThreeComponents) {
    fs::path folder;
    std::string error;
    // The base depends on the machine, so the checks cover the absolute form and the last three
    // components.
    ASSERT_TRUE(userPresetFolder(folder, error)) << error;
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "Presets");
    EXPECT_EQ(folder.parent_path().filename(), "Tarrabel");
    EXPECT_EQ(folder.parent_path().parent_path().filename(), "Hollowfen");
}

#ifndef _WIN32
// XDG_DATA_HOME pointed at a scratch folder for the test's length.
class ScratchDataHome : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the getenv pointer may not survive the setenv below. An
        // empty optional means unset, which differs from set but empty.
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
        base = fs::temp_directory_path() / ("tarrabel-folder-test-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    }
    void TearDown() override {
        if (saved) {
            ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        fs::remove_all(base);
    }
    fs::path base;
    std::optional<std::string> saved;
};

TEST_F(ScratchDataHome, TheFolderIsCreatedWithItsParentsOnce) {
    fs::path folder;
    std::string error;
    ASSERT_TRUE(createUserPresetFolder(folder, error)) << error;
    EXPECT_EQ(folder, base / "Hollowfen" / "Tarrabel" / "Presets");
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_TRUE(createUserPresetFolder(folder, error)) << error;  // already there: fine
}

TEST_F(ScratchDataHome, AFileInTheWaySaysTheFolderCannotBeCreated) {
    // The temporary stream closes at the end of this statement, leaving a plain file where the
    // first folder component has to go.
    std::ofstream(base / "Hollowfen") << "in the way";
    fs::path folder = "unchanged";
    std::string error;
    EXPECT_FALSE(createUserPresetFolder(folder, error));
    EXPECT_EQ(error, "Cannot create your user preset folder.");
    EXPECT_EQ(folder, "unchanged");
}
#endif

}  // namespace
}  // namespace tarrabel
