// Tarrabel.clap's editor through clap.gui in the project's host (X11 on a private X server,
// Win32 under Wine): the
// size agreed in the orders hosts use (the scale before and after set_parent), shown,
// hidden and destroyed again and again with nothing left registered or open; a knob dragged
// in the editor reaches the host as one gesture with values; host changes reach the editor;
// a screenshot of the editor as a CLAP host shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ClapFixture.h"
#include "ClapGuiHost.h"
#include "Editor/Layout.h"

namespace tarrabel::test {
namespace {

constexpr uint32_t block = 256;
#if defined(_WIN32)
constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
constexpr const char* otherApi = CLAP_WINDOW_API_X11;
#else
constexpr const char* windowApi = CLAP_WINDOW_API_X11;
constexpr const char* otherApi = CLAP_WINDOW_API_WIN32;
#endif

// The gui is opened on the plug-in, so it is declared after it: members are destroyed in reverse
// order and the gui goes first.
struct Opened {
    std::unique_ptr<ClapInstance> plugin;
    std::unique_ptr<ClapGuiHost> gui;
};

// On a failure gui stays null whether the plug-in or its editor could not be made, so the tests
// check gui alone.
Opened opened() {
    Opened o;
    o.plugin = makeClap(clapRate, block);
    if (!o.plugin) return o;
    std::string error;
    o.gui = ClapGuiHost::open(*o.plugin, error);
    EXPECT_NE(o.gui, nullptr) << error;
    return o;
}

TEST(ClapGui, OffersEmbeddingInTheHostsWindowOnly) {
    Opened o = opened();
    ASSERT_NE(o.gui, nullptr);
    const clap_plugin_gui_t& gui = o.gui->gui();
    const clap_plugin_t* p = o.gui->plugin();
    EXPECT_TRUE(gui.is_api_supported(p, windowApi, false));
    EXPECT_FALSE(gui.is_api_supported(p, windowApi, true));
    EXPECT_FALSE(gui.is_api_supported(p, otherApi, false));
    EXPECT_FALSE(gui.is_api_supported(p, CLAP_WINDOW_API_WAYLAND, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui.get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, windowApi);
    EXPECT_FALSE(floating);
    // Two refused creates come first, so the one that follows also shows that a refusal leaves the
    // editor free to be created.
    EXPECT_FALSE(gui.create(p, windowApi, true));
    EXPECT_FALSE(gui.create(p, CLAP_WINDOW_API_COCOA, false));
    ASSERT_TRUE(o.gui->create());
    EXPECT_FALSE(gui.create(p, windowApi, false));  // one at a time
    clap_window_t wrong{};
    wrong.api = otherApi;
    EXPECT_FALSE(gui.set_parent(p, &wrong));
    EXPECT_FALSE(gui.set_transient(p, &wrong));
}

TEST(ClapGui, AgreesItsSizeWithTheScaleBeforeOrAfterTheParent) {
    struct Order {
        const char* name;
        bool scaleFirst;
        double scale;
        uint32_t width;
        uint32_t height;
    };
    // The sizes are 1040 by 780 times the scale: 1.5 gives 1560 by 1170 and 2 gives 2080 by 1560.
    // In the first row setScale is not called at all, as its scale is 1.0.
    const Order orders[] = {
        {"no scale", true, 1.0, 1040, 780},
        {"scale, then parent", true, 1.5, 1560, 1170},
        {"parent, then scale", false, 1.5, 1560, 1170},
        {"parent, then scale 2", false, 2.0, 2080, 1560},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        Opened o = opened();
        ASSERT_NE(o.gui, nullptr);
        ASSERT_TRUE(o.gui->create());
        if (order.scaleFirst && order.scale != 1.0) {
            EXPECT_TRUE(o.gui->setScale(order.scale));
        }
        // A scale that is not a number is refused. In the rows that set their scale first, the
        // sizes below also show that the refusal left it alone.
        EXPECT_FALSE(o.gui->gui().set_scale(o.gui->plugin(), NAN));
        ASSERT_TRUE(o.gui->setParent());
        ASSERT_TRUE(o.gui->show());
        if (!order.scaleFirst) {
            EXPECT_TRUE(o.gui->setScale(order.scale));
        }
        o.gui->run(200);
        uint32_t width = 0;
        uint32_t height = 0;
        // The size is checked in three places that must agree: the plug-in's answer, the host's
        // window and the plug-in's own window.
        ASSERT_TRUE(o.gui->getSize(width, height));
        EXPECT_EQ(width, order.width);
        EXPECT_EQ(height, order.height);
        int w = 0;
        int h = 0;
        o.gui->windowSize(w, h);
        EXPECT_EQ(w, static_cast<int>(order.width));
        EXPECT_EQ(h, static_cast<int>(order.height));
        o.gui->pluginWindowSize(w, h);
        EXPECT_EQ(w, static_cast<int>(order.width));
        EXPECT_EQ(h, static_cast<int>(order.height));
        EXPECT_TRUE(o.plugin->host().violations().empty());
    }
}

TEST(ClapGui, ResizesByTheHostKeepingItsShape) {
    Opened o = opened();
    ASSERT_NE(o.gui, nullptr);
    ASSERT_TRUE(o.gui->create());
    const clap_plugin_gui_t& gui = o.gui->gui();
    EXPECT_TRUE(gui.can_resize(o.gui->plugin()));
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui.get_resize_hints(o.gui->plugin(), &hints));
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    // Multiplied crosswise, so any pair in the ratio 4 to 3 passes: with 4 and 3 both sides are
    // 3120.
    EXPECT_EQ(hints.aspect_ratio_width * 780, hints.aspect_ratio_height * 1040);
    // Too wide for its height. The exact ratio needs a height divisible by 3, so the largest size
    // that meets both checks is 932 by 699, as 932 * 3 and 699 * 4 are both 2796.
    uint32_t width = 1300;
    uint32_t height = 700;
    ASSERT_TRUE(gui.adjust_size(o.gui->plugin(), &width, &height));
    EXPECT_EQ(width * 3, height * 4);
    EXPECT_LE(height, 700u);
    ASSERT_TRUE(o.gui->setParent());
    ASSERT_TRUE(o.gui->show());
    ASSERT_TRUE(o.gui->setSize(width, height));
    o.gui->run(150);
    int w = 0;
    int h = 0;
    o.gui->pluginWindowSize(w, h);
    EXPECT_EQ(w, static_cast<int>(width));
    EXPECT_EQ(h, static_cast<int>(height));
    EXPECT_FALSE(gui.set_size(o.gui->plugin(), 0, 100));
}

TEST(ClapGui, ShownHiddenAndDestroyedAgainAndAgainLeavesNothingBehind) {
    Opened o = opened();
    ASSERT_NE(o.gui, nullptr);
    ClapHost& host = o.plugin->host();
    // The same instance goes through all the rounds, so a timer, descriptor or window left by one
    // would show in the next.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(o.gui->create());
        ASSERT_TRUE(o.gui->setParent());
        ASSERT_TRUE(o.gui->show());
        o.gui->run(60);
#if !defined(_WIN32)
        // Exact counts: a shown editor holds one timer and one descriptor watch, and a second
        // registration of either would fail here.
        EXPECT_EQ(host.timers().size(), 1u);
        EXPECT_EQ(host.fds().size(), 1u);
#endif
        int w = 0;
        int h = 0;
        o.gui->pluginWindowSize(w, h);
        EXPECT_EQ(w, 1040);
        ASSERT_TRUE(o.gui->hide());
        o.gui->run(30);
        EXPECT_TRUE(host.timers().empty());
        EXPECT_TRUE(host.fds().empty());
        o.gui->pluginWindowSize(w, h);
        EXPECT_EQ(w, 0);  // hidden: the window is closed
        // The loop does not run between these three calls, so hiding has to undo a show that was
        // given no time to settle.
        ASSERT_TRUE(o.gui->show());
        ASSERT_TRUE(o.gui->hide());
        ASSERT_TRUE(o.gui->show());
        o.gui->run(30);
        // Destroyed while still shown, so destroy itself has to close the window and drop the
        // registrations.
        o.gui->destroy();
        EXPECT_TRUE(host.timers().empty());
        EXPECT_TRUE(host.fds().empty());
        o.gui->pluginWindowSize(w, h);
        EXPECT_EQ(w, 0);
    }
#if !defined(_WIN32)
    EXPECT_EQ(host.timersEverRegistered(), 30);  // one timer for each of the three opens a round
#endif
    EXPECT_TRUE(host.violations().empty());
}

#if !defined(_WIN32)
TEST(ClapGui, WithoutTheHostsDescriptorWatchItsTimerServesTheWindow) {
    std::string error;
    ClapOffers offers;
    offers.fds = false;
    auto plugin = ClapInstance::create(loadedClap(), error, nullptr, offers);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(plugin->activate(clapRate, block, false, error)) << error;
    auto gui = ClapGuiHost::open(*plugin, error);
    ASSERT_NE(gui, nullptr) << error;
    ASSERT_TRUE(gui->create());
    ASSERT_TRUE(gui->setParent());
    ASSERT_TRUE(gui->show());
    gui->run(150);
    EXPECT_EQ(plugin->host().timers().size(), 1u);
    EXPECT_TRUE(plugin->host().fds().empty());
    // TRIGGER, clicked, plays a kick: the window's input arrives through the timer.
    gui->click(80, 756);
    ASSERT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    // 4800 frames are 0.1 s at clapRate, in which the kick must rise above 0.05; the right channel
    // is not asked for.
    std::vector<double> left(4800);
    ASSERT_TRUE(plugin->render(left.size(), block, left.data(), nullptr, error)) << error;
    EXPECT_GT(peakOf(left), 0.05);
}

TEST(ClapGui, WithoutTheHostsTimersThereIsNoEditorOnLinux) {
    std::string error;
    ClapOffers offers;
    offers.timers = false;
    auto plugin = ClapInstance::create(loadedClap(), error, nullptr, offers);
    ASSERT_NE(plugin, nullptr) << error;
    auto gui = ClapGuiHost::open(*plugin, error);
    ASSERT_NE(gui, nullptr) << error;
    // The plug-in may refuse at create or only at setParent; both count as no editor, and neither
    // may leave a descriptor watched.
    if (gui->create()) {
        EXPECT_FALSE(gui->setParent());
    }
    EXPECT_TRUE(plugin->host().fds().empty());
}

#endif

TEST(ClapGui, AKnobDraggedInTheEditorIsOneGestureWithValuesForTheHost) {
    Opened o = opened();
    ASSERT_NE(o.gui, nullptr);
    ASSERT_TRUE(o.gui->create());
    ASSERT_TRUE(o.gui->setParent());
    ASSERT_TRUE(o.gui->show());
    o.gui->run(200);
    const Control* knob = nullptr;
    // The position comes from the editor's own table, so the test follows the layout. It is used
    // as window pixels, which fits because no scale was set.
    for (const Control& row : controlTable())
        if (!row.choice && row.page == -1 && row.param == layerParam(kickA, decayOffset))
            knob = &row;
    ASSERT_NE(knob, nullptr);
    const int x = static_cast<int>(knob->x);
    const int y = static_cast<int>(knob->y);
    // y grows downwards, so 60 pixels less is an upward drag.
    o.gui->drag(x, y, x, y - 60);
    // Edits reach the host as output events of a processed block, so one block runs before they
    // are taken.
    ASSERT_EQ(o.plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    const std::vector<ClapOutEvent> events = o.plugin->takeOutputEvents();
    // Begin, one value and end are the least that passes here. The assertion also stops the test
    // before front, back and size() - 2 are used on a shorter list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    const clap_id id = specs[knob->param].clapId;
    for (const ClapOutEvent& e : events) EXPECT_EQ(e.paramId, id);
    for (std::size_t k = 1; k + 1 < events.size(); ++k)
        EXPECT_EQ(events[k].type, CLAP_EVENT_PARAM_VALUE);
    double value = 0.0;
    ASSERT_TRUE(o.plugin->paramValue(id, value));
    EXPECT_GT(value, specs[knob->param].defaultValue);  // dragged up: longer
    // The second last event is the last value before the gesture's end; the host must have been
    // told the value the plug-in now holds.
    EXPECT_EQ(value, events[events.size() - 2].value);
    EXPECT_GE(o.plugin->host().flushRequests(), 3);
    EXPECT_TRUE(o.plugin->host().violations().empty());
}

TEST(ClapGui, AScreenshotShowsTheEditorWithTheHostsValues) {
    Opened o = opened();
    ASSERT_NE(o.gui, nullptr);
    // A host's automation before the editor opens and while it is open.
    o.plugin->addParamValue(0, specs[layerParam(kickB, waveformOffset)].clapId, 3.0);
    // The value waits until a block is processed; without this block the editor would open on the
    // old waveform.
    ASSERT_EQ(o.plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    ASSERT_TRUE(o.gui->create());
    ASSERT_TRUE(o.gui->setParent());
    ASSERT_TRUE(o.gui->show());
    o.gui->run(150);
    Screenshot before;
    std::string error;
    ASSERT_TRUE(o.gui->capture(before, error)) << error;
    o.plugin->addParamValue(o.plugin->position(), specs[layerParam(kickA, enabledOffset)].clapId,
                            0.0);
    ASSERT_EQ(o.plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    o.gui->run(200);
    Screenshot after;
    // Fills after as well as writing the file, so the picture compared below is the one saved.
    ASSERT_TRUE(
        o.gui->saveScreenshot(hostPath(TARRABEL_SCREENSHOTS "/clap-editor.png"), after, error))
        << error;
    EXPECT_EQ(after.width, 1040);
    EXPECT_EQ(after.height, 780);
    EXPECT_NE(before.pixels, after.pixels);  // Kick A switched off shows
}

}  // namespace
}  // namespace tarrabel::test
