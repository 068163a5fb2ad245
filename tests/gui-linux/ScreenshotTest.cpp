// The built module's editor as a user sees it in the project's host under X11: PNG
// screenshots in out/screenshots/linux/ (the same set as the Windows build's) and the
// pixels that must hold in them, so that a blank, black, misplaced or stretched frame fails.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "Editor/Layout.h"
#include "EditorInHost.h"
#include "Plugin/Parameters.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class Screenshots : public EditorInHost {
protected:
    // Captures the editor, saved as `name` unless that is empty, with the pixels every
    // frame shows checked.
    ScreenImage shoot(const std::string& name = {}) {
        view->run(120);  // past the next change poll
        ScreenImage image;
        std::string error;
        EXPECT_TRUE(view->capture(image, error)) << error;
        if (!name.empty()) {
            EXPECT_TRUE(
                view->saveScreenshot(std::filesystem::path(TARRABEL_SCREENSHOTS) / name, error))
                << error;
        }
        if (image.pixels.empty()) return image;
        EXPECT_EQ(pixel(image, 3, 3), backgroundColour) << "top left corner";
        EXPECT_EQ(pixel(image, 1036, 776), backgroundColour) << "bottom right corner";
        // The stripes' columns, all three at scale 1; elsewhere their middle.
        const std::vector<float> stripeA =
            scale == 1.0f ? std::vector<float>{22, 23, 24} : std::vector<float>{23.5f};
        const std::vector<float> stripeB =
            scale == 1.0f ? std::vector<float>{529, 530, 531} : std::vector<float>{530.5f};
        for (float x : stripeA) EXPECT_EQ(pixel(image, x, 300), accentA) << "Kick A stripe " << x;
        for (float x : stripeB) EXPECT_EQ(pixel(image, x, 300), accentB) << "Kick B stripe " << x;
        EXPECT_EQ(pixel(image, 89, 250), knobDiscColour) << "PITCH knob disc";
        EXPECT_EQ(pixel(image, 30, 756), accentA) << "TRIGGER button";
        return image;
    }

    // The pixel under a point of the logical canvas.
    std::uint32_t pixel(const ScreenImage& image, float x, float y) const {
        return image.at(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }

    // A point on the value arc of the knob at (x, y) with radius r, just past its start.
    std::uint32_t valueArc(const ScreenImage& image, float x, float y, float r) const {
        const double angle = 140.0 * std::numbers::pi / 180.0;
        return pixel(image, static_cast<float>(x + (r + 4) * std::cos(angle)),
                     static_cast<float>(y + (r + 4) * std::sin(angle)));
    }
};

TEST_F(Screenshots, DefaultSoundOnEachPage) {
    open(1.0f);
    struct Page {
        const char* file;
        float tabX;
        Argb underline;
    };
    const Page pages[] = {
        {"default-page0.png", 183, accentA},
        {"default-page1.png", 520, accentB},
        {"default-page2.png", 857, accentA},
    };
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(pages[page].file);
        if (page > 0) input->click(at(pages[page].tabX), at(547));
        input->move(1, 1);
        const ScreenImage image = shoot(pages[page].file);
        if (image.pixels.empty()) continue;
        for (int tab = 0; tab < 3; ++tab) {
            const std::uint32_t seen = pixel(image, pages[tab].tabX, 562);
            EXPECT_EQ(seen, tab == page ? pages[tab].underline : panelColour) << "tab " << tab;
        }
    }
}

TEST_F(Screenshots, ScaleOneAndAHalfIsDrawnAtTheDeviceResolution) {
    open(1.5f);
    const ScreenImage image = shoot("scale-1.5.png");
    ASSERT_FALSE(image.pixels.empty());
    EXPECT_EQ(image.width, 1560);
    EXPECT_EQ(image.height, 1170);
    // The Kick A panel's left edge lies at device x 33: drawn at the device resolution, not
    // stretched from 1040 x 780, the pixels on either side stay unmixed.
    EXPECT_EQ(image.at(32, 450), backgroundColour);
    EXPECT_EQ(image.at(34, 450), accentA);
}

TEST_F(Screenshots, FactoryPresetSevenAfterThePollRepaints) {
    open(1.0f);
    std::string error;
    ASSERT_TRUE(controller->loadFactoryPreset(6, error)) << error;  // "07  Industrial Press"
    shoot("preset-07.png");
}

TEST_F(Screenshots, KickADisabledMutesItsValueArcs) {
    open(1.0f);
    const ScreenImage enabled = shoot();
    ASSERT_FALSE(enabled.pixels.empty());
    EXPECT_EQ(valueArc(enabled, 89, 237, 27), accentA);

    // As a DAW's automation does it: the controller first, the processor in the next block.
    controller->controller()->setParamNormalized(0, 0.0);
    processor->addParameterPoint(processor->position(), 0, 0.0);
    ASSERT_EQ(processor->processBlock(64), kResultOk);
    const ScreenImage disabled = shoot("kick-a-disabled.png");
    ASSERT_FALSE(disabled.pixels.empty());
    EXPECT_EQ(valueArc(disabled, 89, 237, 27), mutedColour) << "Kick A PITCH";
    EXPECT_EQ(valueArc(disabled, 596, 237, 27), accentB) << "Kick B PITCH";
}

TEST_F(Screenshots, HoveredKnobGetsItsRing) {
    open(1.0f);
    // The ring of the PITCH knob passes 35 pixels right of its centre.
    const ScreenImage plain = shoot();
    ASSERT_FALSE(plain.pixels.empty());
    EXPECT_EQ(pixel(plain, 124, 237), panelColour);
    input->move(at(89), at(237));
    const ScreenImage hovered = shoot("knob-hovered.png");
    ASSERT_FALSE(hovered.pixels.empty());
    const auto red = [&](float x) { return (pixel(hovered, x, 237) >> 16) & 0xFF; };
    EXPECT_GT(std::max(red(123), red(124)), (panelColour >> 16 & 0xFF) + 20u) << "no ring";
}

}  // namespace
}  // namespace tarrabel::test
