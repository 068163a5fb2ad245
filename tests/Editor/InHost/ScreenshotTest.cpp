// The editor as a user sees it: screenshots of its window in the project's host, saved as
// PNG files for people to look at, and the pixels that must hold in them, so that a blank,
// black, misplaced or stretched frame fails.
#include <cmath>
#include <numbers>
#include <string>

#include "Core/Parameters.h"
#include "Editor/Layout.h"
#include "EditorHost.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class Screenshots : public EditorHost {
protected:
    // Opens the editor at `scale`, with the host's calls in `order`, and waits for its first
    // frame.
    void openAt(float scale, HostOrder order = HostOrder::frameFirst) {
        HostViewOptions options;
        options.order = order;
        options.scale = scale;
        ASSERT_NE(open(options), nullptr);
        this->scale = scale;
        ASSERT_TRUE(runUntilPainted());
        view->run(200);  // past the first change poll, which repaints once more
        const int width = static_cast<int>(std::trunc(scale * 1040.0));
        const int height = static_cast<int>(std::trunc(scale * 780.0));
        EXPECT_EQ(view->windowSize().getWidth(), width);
        EXPECT_EQ(view->windowSize().getHeight(), height);
        EXPECT_EQ(view->viewWindowSize().getWidth(), width);
        EXPECT_EQ(view->viewWindowSize().getHeight(), height);
    }

    // Captures the editor's window, saved as `name` unless that is empty, and checks what
    // every frame shows.
    Screenshot shoot(const std::string& name = {}) {
        Screenshot shot;
        std::string error;
        if (name.empty()) {
            EXPECT_TRUE(view->capture(shot, error)) << error;
        } else {
            EXPECT_TRUE(view->saveScreenshot(screenshotFolder() / name, shot, error)) << error;
        }
        if (shot.pixels.empty()) return shot;
        EXPECT_TRUE(colourNear(pixel(shot, 3, 3), backgroundColour)) << "top left corner";
        EXPECT_TRUE(colourNear(pixel(shot, 1036, 776), backgroundColour)) << "bottom right corner";
        EXPECT_TRUE(colourNear(pixel(shot, 23.5f, 300), accentA)) << "Kick A stripe";
        EXPECT_TRUE(colourNear(pixel(shot, 530.5f, 300), accentB)) << "Kick B stripe";
        EXPECT_TRUE(colourNear(pixel(shot, 89, 237), knobDiscColour)) << "PITCH knob disc";
        EXPECT_TRUE(colourNear(pixel(shot, 30, 756), accentA)) << "TRIGGER button";
        return shot;
    }

    // The pixel under a point of the logical canvas; black outside the shot.
    std::uint32_t pixel(const Screenshot& shot, float x, float y) const {
        const int px = static_cast<int>(x * scale);
        const int py = static_cast<int>(y * scale);
        if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) return 0xFF000000u;
        return shot.at(px, py);
    }

    // A point inside the value arc of the knob at (x, y) with radius r, just past its start.
    std::uint32_t valueArc(const Screenshot& shot, float x, float y, float r) const {
        const double angle = 140.0 * std::numbers::pi / 180.0;
        return pixel(shot, static_cast<float>(x + (r + 4) * std::cos(angle)),
                     static_cast<float>(y + (r + 4) * std::sin(angle)));
    }

    // Clicks a point of the logical canvas.
    void click(float x, float y) {
        view->click(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }

    // How many pixels of the logical box differ between two shots of the same size.
    int differing(const Screenshot& a, const Screenshot& b, float x, float y, float width,
                  float height) const {
        int count = 0;
        for (float py = y; py < y + height; ++py) {
            for (float px = x; px < x + width; ++px) {
                if (pixel(a, px, py) != pixel(b, px, py)) ++count;
            }
        }
        return count;
    }

    float scale = 1.0f;
};

TEST_F(Screenshots, DefaultSoundOnEachPage) {
    openAt(1.0f);
    // The selected tab's underline: mint for pages 0 and 2, orange for page 1.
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
        if (page > 0) {
            click(pages[page].tabX, 547);
            EXPECT_TRUE(runUntilPainted());
        }
        const Screenshot shot = shoot(pages[page].file);
        if (shot.pixels.empty()) continue;
        // The BITS knob of the master page lies between two knobs of the layer pages.
        const bool bitsShown = colourNear(pixel(shot, 301, 647), knobDiscColour);
        EXPECT_EQ(bitsShown, page == 2) << "BITS knob";
        for (int tab = 0; tab < 3; ++tab) {
            const std::uint32_t seen = pixel(shot, pages[tab].tabX, 562);
            if (tab == page) {
                EXPECT_TRUE(colourNear(seen, pages[tab].underline)) << "tab " << tab;
            } else {
                EXPECT_TRUE(colourNear(seen, panelColour)) << "tab " << tab;
            }
        }
    }
}

TEST_F(Screenshots, ScaleOneAndAHalfIsDrawnAtTheDeviceResolution) {
    openAt(1.5f);
    const Screenshot shot = shoot("scale-1.5.png");
    ASSERT_FALSE(shot.pixels.empty());
    // The panel's left edge lies at device x 33: a canvas drawn at 1040 x 780 and smoothed
    // while stretched would mix the pixels on both sides of it.
    EXPECT_TRUE(colourNear(shot.at(32, 450), backgroundColour, 0));
    EXPECT_TRUE(colourNear(shot.at(34, 450), accentA, 0));
}

// Hosts send the scale at different moments: the SDK's editorhost before the view has a
// frame, its window already made at the first getSize; Ardour after attaching. Either way
// the editor fills a window 1.5 times its size, out to the footer's right end.
TEST_F(Screenshots, OneAndAHalfInTheOrdersOfRealHosts) {
    struct Case {
        HostOrder order;
        const char* file;
    };
    for (const Case& c : {Case{HostOrder::editorHost, "editorhost-1.5.png"},
                          Case{HostOrder::ardour, "ardour-1.5.png"}}) {
        SCOPED_TRACE(c.file);
        openAt(1.5f, c.order);
        const Screenshot shot = shoot(c.file);
        ASSERT_EQ(shot.width, 1560);
        ASSERT_EQ(shot.height, 1170);
        EXPECT_TRUE(colourNear(shot.at(1559, 1169), backgroundColour)) << "last pixel";
        EXPECT_TRUE(colourNear(pixel(shot, 136, 756), accentA)) << "TRIGGER's right end";
        // The version text, centred in 955, 744, 63 x 24: its strokes are light.
        int lit = 0;
        for (float y = 748; y < 764; y += 1.0f / 1.5f) {
            for (float x = 957; x < 1016; x += 1.0f / 1.5f) {
                if (((pixel(shot, x, y) >> 8) & 0xFF) > 0x60) ++lit;
            }
        }
        EXPECT_GT(lit, 20) << "no version text";
        view.reset();
    }
}

// The snapshots that the release bundles carry for hosts' plug-in browsers.
TEST_F(Screenshots, SnapshotsAtOneAndTwoTimes) {
    openAt(1.0f);
    shoot("editor.png");
    view.reset();
    openAt(2.0f);
    shoot("editor_2.0x.png");
}

TEST_F(Screenshots, FactoryPresetSevenAfterThePollRepaints) {
    openAt(1.0f);
    std::string error;
    ASSERT_TRUE(host->loadFactoryPreset(6, error)) << error;  // "07  Industrial Press"
    EXPECT_TRUE(runUntilPainted()) << "the change poll did not repaint";
    shoot("preset-07.png");
}

TEST_F(Screenshots, KickADisabledMutesItsValueArcs) {
    openAt(1.0f);
    ASSERT_GT(normalized(2, specs[2].defaultValue), 0.05);
    ASSERT_GT(normalized(20, specs[20].defaultValue), 0.05);
    const Screenshot enabled = shoot();
    ASSERT_FALSE(enabled.pixels.empty());
    EXPECT_TRUE(colourNear(valueArc(enabled, 89, 237, 27), accentA, 12));

    // As a DAW's automation does it: the controller first, the processor in the next block.
    host->controller()->setParamNormalized(0, 0.0);
    processor->addParameterPoint(processor->position(), 0, 0.0);
    ASSERT_EQ(processor->processBlock(64), kResultOk);
    EXPECT_TRUE(runUntilPainted()) << "the change poll did not repaint";
    const Screenshot disabled = shoot("kick-a-disabled.png");
    ASSERT_FALSE(disabled.pixels.empty());
    EXPECT_TRUE(colourNear(valueArc(disabled, 89, 237, 27), mutedColour, 12)) << "Kick A PITCH";
    EXPECT_TRUE(colourNear(valueArc(disabled, 596, 237, 27), accentB, 12)) << "Kick B PITCH";
}

TEST_F(Screenshots, HoveredKnobGetsItsRing) {
    openAt(1.0f);
    // The ring of the PITCH knob passes 35 pixels right of its centre.
    const Screenshot plain = shoot();
    ASSERT_FALSE(plain.pixels.empty());
    EXPECT_TRUE(colourNear(pixel(plain, 124, 237), panelColour));
    view->mouseMove(89, 237);
    EXPECT_TRUE(runUntilPainted());
    const Screenshot hovered = shoot("knob-hovered.png");
    ASSERT_FALSE(hovered.pixels.empty());
    const auto red = [&](float x) { return (pixel(hovered, x, 237) >> 16) & 0xFF; };
    EXPECT_GT(std::max(red(123), red(124)), (panelColour >> 16 & 0xFF) + 20u) << "no ring";
}

TEST_F(Screenshots, KnobDragMovesItsValueArc) {
    openAt(1.0f);
    const unsigned pitch = 2;  // Kick A PITCH, centre 89, 237, radius 27
    const double start = host->controller()->getParamNormalized(pitch);
    ASSERT_LT(start, 0.55);
    // A point of the track at the value the drag passes by 0.1.
    const double angle = (135 + 270 * (start + 0.3)) * std::numbers::pi / 180;
    const float x = static_cast<float>(89 + 31 * std::cos(angle));
    const float y = static_cast<float>(237 + 31 * std::sin(angle));
    const Screenshot before = shoot();
    ASSERT_FALSE(before.pixels.empty());
    EXPECT_TRUE(colourNear(pixel(before, x, y), lineColour, 12)) << "track before the drag";
    view->mouseDown(89, 237);
    view->mouseMove(89, 137);  // 100 pixels up: +0.4
    view->mouseUp(89, 137);
    EXPECT_TRUE(runUntilPainted());
    ASSERT_NEAR(host->controller()->getParamNormalized(pitch), start + 0.4, 1e-9);
    const Screenshot after = shoot("knob-dragged.png");
    ASSERT_FALSE(after.pixels.empty());
    EXPECT_TRUE(colourNear(pixel(after, x, y), accentA, 12)) << "value arc after the drag";
}

TEST_F(Screenshots, HoverOverLoadHighlightsItAndChangesTheHelpLine) {
    openAt(1.0f);
    const Screenshot plain = shoot();
    ASSERT_FALSE(plain.pixels.empty());
    EXPECT_TRUE(colourNear(pixel(plain, 737, 77), panelColour, 2));
    view->mouseMove(766, 84);  // LOAD..., box 734, 74, 64 x 21
    EXPECT_TRUE(runUntilPainted());
    const Screenshot hovered = shoot("load-hovered.png");
    ASSERT_FALSE(hovered.pixels.empty());
    EXPECT_TRUE(colourNear(pixel(hovered, 737, 77), highlightColour, 2)) << "LOAD button";
    EXPECT_TRUE(colourNear(pixel(hovered, 623, 77), panelColour, 2)) << "SAVE AS button";
    EXPECT_GT(differing(plain, hovered, 299, 744, 650, 24), 100) << "help line unchanged";
    EXPECT_EQ(differing(plain, hovered, 22, 105, 996, 410), 0) << "the panels changed";
}

}  // namespace
}  // namespace tarrabel::test
