#include <gtest/gtest.h>

#include "ModulePath.h"
#include "RunTool.h"

namespace tarrabel {
namespace {

// Staged (out/bin beside out/linux) or installed (bin beside lib/vst3), nothing else.
TEST(ModulePath, OnlyABundleBesideTheToolIsFound) {
    test::ScratchFolder root;
    std::filesystem::create_directories(root / "bin");
    const auto tool = root / "bin" / "tarrabel-render";
    EXPECT_EQ(defaultModulePath(tool), std::filesystem::path());
    EXPECT_EQ(defaultModulePath({}), std::filesystem::path());
    std::filesystem::create_directories(root / "lib" / "vst3" / "Tarrabel.vst3");
    EXPECT_EQ(defaultModulePath(tool), root / "lib" / "vst3" / "Tarrabel.vst3");
    std::filesystem::create_directories(root / "linux" / "Tarrabel.vst3");
    EXPECT_EQ(defaultModulePath(tool), root / "linux" / "Tarrabel.vst3");
}

TEST(ModulePath, TheRunningProgramIsFound) {
    const auto self = executablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::exists(self));
}

}  // namespace
}  // namespace tarrabel
