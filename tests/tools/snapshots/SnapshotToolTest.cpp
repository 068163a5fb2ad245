// tarrabel-snapshots end to end: the two PNG files under the names hosts look for, at 1x and
// 2x, showing the editor's default frame (pixels that every frame shows, at both scales),
// anti-aliased, the same bytes as the build put into its bundle, and its errors.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Editor/Layout.h"
#include "SnapshotWriter.h"

namespace tarrabel::test {
namespace {

namespace fs = std::filesystem;

struct Image {
    explicit Image(const fs::path& path)
        : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool valid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // The pixel under a point of the logical canvas.
    std::uint32_t at(float x, float y, int scale) const {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(surface) +
            static_cast<int>(y * scale) * cairo_image_surface_get_stride(surface));
        return 0xFF000000u | (row[static_cast<int>(x * scale)] & 0xFFFFFFu);
    }

    cairo_surface_t* surface;
};

bool near(std::uint32_t actual, Argb expected, int tolerance = 6) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

int runTool(const std::string& arguments, std::string& output) {
    const fs::path log = fs::temp_directory_path() / ("snapshot-tests-" + std::to_string(getpid()));
    const int status = std::system(
        (std::string(TARRABEL_SNAPSHOT_TOOL) + " " + arguments + " >" + log.string() + " 2>&1")
            .c_str());
    output = contents(log);
    fs::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SnapshotTool : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tarrabel-snapshots.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(SnapshotTool, PaintsTheDefaultEditorAtOneAndTwoTimesIntoTheBundle) {
    std::string output;
    ASSERT_EQ(runTool("--bundle " + folder.string(), output), 0) << output;
    const fs::path snapshots = folder / "Contents/Resources/Snapshots";
    const auto list = snapshotList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "3AE76D9A755287F48FA1752F5CE5305A_snapshot.png");
    EXPECT_EQ(list[1].name, "3AE76D9A755287F48FA1752F5CE5305A_snapshot_2.0x.png");
    EXPECT_EQ(std::distance(fs::directory_iterator(snapshots), fs::directory_iterator()), 2)
        << "no partial files are left";

    for (const Snapshot& snapshot : list) {
        SCOPED_TRACE(snapshot.name);
        const Image image(snapshots / snapshot.name);
        ASSERT_TRUE(image.valid());
        const int s = snapshot.scale;
        EXPECT_EQ(image.width(), canvasWidth * s);
        EXPECT_EQ(image.height(), canvasHeight * s);
        EXPECT_TRUE(near(image.at(3, 3, s), backgroundColour)) << "top left corner";
        EXPECT_TRUE(near(image.at(1036, 776, s), backgroundColour)) << "bottom right corner";
        EXPECT_TRUE(near(image.at(23.5f, 300, s), accentA)) << "Kick A stripe";
        EXPECT_TRUE(near(image.at(530.5f, 300, s), accentB)) << "Kick B stripe";
        EXPECT_TRUE(near(image.at(89, 237, s), knobDiscColour)) << "PITCH knob disc";
        EXPECT_TRUE(near(image.at(30, 756, s), accentA)) << "TRIGGER button";
        EXPECT_TRUE(near(image.at(183, 562, s), accentA)) << "first tab's underline";

        // The logo's slanted strokes are smoothed: their edges blend mint into the background,
        // where a painter without anti-aliasing leaves only the two colours.
        int blended = 0;
        for (float y = 20; y < 72; y += 1.0f / static_cast<float>(s)) {
            for (float x = 20; x < 74; x += 1.0f / static_cast<float>(s)) {
                const std::uint32_t pixel = image.at(x, y, s);
                if (!near(pixel, backgroundColour, 2) && !near(pixel, accentA, 2)) ++blended;
            }
        }
        EXPECT_GT(blended, 100 * s) << "the logo is not anti-aliased";
    }

#ifdef TARRABEL_BUNDLE_SNAPSHOTS
    // What the build put into its bundle is this painting, byte for byte.
    for (const Snapshot& snapshot : list) {
        EXPECT_EQ(contents(snapshots / snapshot.name),
                  contents(fs::path(TARRABEL_BUNDLE_SNAPSHOTS) / snapshot.name))
            << snapshot.name;
    }
#endif
}

TEST_F(SnapshotTool, RefusesWrongArgumentsAndUnwritableFolders) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    std::ofstream(folder / "file") << "not a folder";
    const Case cases[] = {
        {"", 2, "give --bundle BUNDLE, --out FOLDER or --pages FOLDER"},
        {"--bundle", 2, "give --bundle BUNDLE, --out FOLDER or --pages FOLDER"},
        {"--folder x", 2, "give --bundle BUNDLE, --out FOLDER or --pages FOLDER"},
        {"--out " + (folder / "file").string(), 1, "cannot create"},
        {"--pages " + (folder / "file").string(), 1, "cannot create"},
        {"--out " + (folder / "file/below").string(), 1, "cannot create"},
        {"--help", 0, "Usage: tarrabel-snapshots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string output;
        EXPECT_EQ(runTool(c.arguments, output), c.status);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }

    // A folder without write permission: nothing is written, the error says why.
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::string output;
    if (access((folder / "locked").c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_EQ(runTool("--out " + (folder / "locked").string(), output), 1);
        EXPECT_NE(output.find("cannot write"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_empty(folder / "locked"));
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace tarrabel::test
