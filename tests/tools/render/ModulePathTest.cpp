/*
 * Checks that the module path follows from where the tool sits, with the build tree's path as the
 * fallback, and that the running program can locate itself.
 */
#include <gtest/gtest.h>

#include "ModulePath.h"
#include "RunTool.h"

namespace tarrabel {
namespace {

TEST(ModulePath, TheStagedBundleBesideTheToolWinsOverTheBuildTree) {
    test::ScratchFolder out;
    std::filesystem::create_directories(out / "bin");
    // No file is created here, so the lookup must work from the path alone.
    const auto tool = out / "bin" / "tarrabel-render";
    const std::filesystem::path built = "/build/Tarrabel.vst3";
    EXPECT_EQ(defaultModulePath(tool, built), built);
    std::filesystem::create_directories(out / "linux" / "Tarrabel.vst3");
    EXPECT_EQ(defaultModulePath(tool, built), out / "linux" / "Tarrabel.vst3");
    // An empty tool path gives nowhere to search from, so the staged bundle, still on disk, is not
    // picked.
    EXPECT_EQ(defaultModulePath({}, built), built);
}

TEST(ModulePath, AnInstalledToolFindsTheInstalledBundle) {
    test::ScratchFolder usr;
    std::filesystem::create_directories(usr / "bin");
    std::filesystem::create_directories(usr / "lib" / "vst3" / "Tarrabel.vst3");
    // From usr/bin the bundle is one level up, then down lib/vst3.
    EXPECT_EQ(defaultModulePath(usr / "bin" / "tarrabel-render", "/build/Tarrabel.vst3"),
              usr / "lib" / "vst3" / "Tarrabel.vst3");
}

TEST(ModulePath, TheRunningProgramIsFound) {
    const auto self = executablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::exists(self));
}

}  // namespace
}  // namespace tarrabel
