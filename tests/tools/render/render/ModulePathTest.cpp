/*
 * Grows a scratch install tree bundle by bundle to check which one the lookup picks, then checks
 * that the running program's own path exists.
 */
#include <gtest/gtest.h>

#include "RunTool.h"
#include "render/ModulePath.h"

namespace tarrabel {
namespace {

// Beside the tool, staged (out/bin beside out/linux), installed (bin beside lib/vst3),
// then the system's VST 3 folders; nothing else.
TEST(ModulePath, OnlyAnInstalledBundleIsFoundInOrder) {
    test::ScratchFolder root;
    std::filesystem::create_directories(root / "bin");
    const auto tool = root / "bin" / "tarrabel-render";
    // Passed in, so bundles installed on the machine cannot sway the result.
    const std::vector<std::filesystem::path> system{root / "vst3"};
    EXPECT_EQ(defaultModulePath(tool, system), std::filesystem::path());
    EXPECT_EQ(defaultModulePath({}, {}), std::filesystem::path());
    // Lowest priority first: earlier bundles stay on disk, so each new one must win over them. In
    // the opposite order, bin's bundle would keep winning and the second pass would fail.
    const std::filesystem::path places[] = {
        root / "vst3" / "Tarrabel.vst3",
        root / "lib" / "vst3" / "Tarrabel.vst3",
        root / "linux" / "Tarrabel.vst3",
        root / "bin" / "Tarrabel.vst3",
    };
    for (const auto& place : places) {
        std::filesystem::create_directories(place);
        EXPECT_EQ(defaultModulePath(tool, system), place);
    }
}

TEST(ModulePath, TheRunningProgramIsFound) {
    const auto self = executablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::exists(self));
}

}  // namespace
}  // namespace tarrabel
