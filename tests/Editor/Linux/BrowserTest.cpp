// The preset browser of the built module's editor on a Linux desktop, with real clicks:
// SAVE AS and LOAD through the desktop's file dialog (a zenity on PATH) finishing when its
// answer arrives, the user submenu showing file names as they are ("&" itself; names no
// preset can have left out), FOLDER through xdg-open, and the messages as the editor's own windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "EditorInHost.h"
#include "UserPresets/PresetFiles.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class Browser : public EditorInHost {
protected:
    void SetUp() override {
        EditorInHost::SetUp();
        std::filesystem::remove_all(desktop->presetFolder());
        desktop->answer("");
    }

    // Clicks a button that opens the file dialog and waits until the dialog's helper has
    // answered and its pipe is let go (a host walking its handlers in place sees each change
    // only at its next timer call).
    void answerDialog(int x, int y) {
        const int registered = loop.eventHandlersRegistered();
        const int watches = loop.eventHandlerCount();
        input->click(x, y);
        EXPECT_TRUE(runUntil([&] {
            return loop.eventHandlersRegistered() > registered &&
                   loop.eventHandlerCount() == watches;
        })) << "the dialog did not finish";
    }

    // The texts of the editor's message windows on the screen.
    std::vector<xcb_window_t> messageWindows() const {
        xcb_connection_t* x = view->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        std::vector<xcb_window_t> found;
        for (xcb_window_t child : childrenOf(x, root)) {
            if (textProperty(x, child, "_NET_WM_NAME") == "Tarrabel - Presets" &&
                stateOf(x, child).viewable) {
                found.push_back(child);
            }
        }
        return found;
    }

    void writePreset(const std::filesystem::path& path, double pitch) {
        UserPreset preset;
        preset.name = "stored name";
        preset.values[2] = pitch;
        std::string error;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(writePresetFile(path, preset, error)) << error;
    }
};

TEST_F(Browser, SaveAsFinishesWhenTheDialogAnswers) {
    open();
    const std::filesystem::path chosen = desktop->root / "Saved Kick";  // no extension typed
    desktop->answer(chosen.string());
    answerDialog(at(670), at(84));  // SAVE AS...
    EXPECT_TRUE(std::filesystem::exists(desktop->root / "Saved Kick.tarrabel"));
    EXPECT_EQ(controller->presetTitle(), "Saved Kick");
    const std::string arguments = desktop->zenityArguments();
    EXPECT_NE(arguments.find("--save\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("Presets/01 Warehouse 909.tarrabel\n"), std::string::npos)
        << arguments;

    // A name with another extension is refused, in the editor's own message window.
    desktop->answer((desktop->root / "Deep.txt").string());
    answerDialog(at(670), at(84));
    EXPECT_FALSE(std::filesystem::exists(desktop->root / "Deep.txt"));
    ASSERT_TRUE(runUntil([&] { return messageWindows().size() == 1; })) << "no message";
    input->tap(0xFF1B);  // Escape goes to the focus; the OK button closes it for sure
    const WindowState box = stateOf(view->connection(), messageWindows().front());
    input->clickRoot(box.x + box.width - 40, box.y + box.height - 30);
    EXPECT_TRUE(runUntil([&] { return messageWindows().empty(); })) << "the message stayed";
}

TEST_F(Browser, LoadTakesTheFileNameAsThePresetsName) {
    const std::filesystem::path file = desktop->root / "elsewhere" / "Rock & Roll.tarrabel";
    writePreset(file, 0.9);
    open();
    desktop->answer(file.string());
    answerDialog(at(765), at(84));  // LOAD...
    EXPECT_EQ(controller->presetTitle(), "Rock & Roll");
    EXPECT_NEAR(value(2), 0.9, 1e-12);
    EXPECT_EQ(desktop->zenityArguments().find("--save"), std::string::npos);

    // Cancelled: nothing changes and nothing is said.
    desktop->answer("");
    answerDialog(at(765), at(84));
    EXPECT_EQ(controller->presetTitle(), "Rock & Roll");
    view->run(100);
    EXPECT_TRUE(messageWindows().empty());
}

// The SDK's editorhost walks its descriptor handlers in place while calling them: the
// dialog's pipe must be watched and let go without changing that list during the walk.
TEST_F(Browser, DialogsInAHostThatWalksItsHandlersInPlace) {
    loop.walkInPlace(true);
    loop.callHandlersAlways(true);
    open();
    const int watchesBefore = loop.eventHandlerCount();
    const std::filesystem::path saved = desktop->root / "In Place.tarrabel";
    desktop->answer(saved.string());
    answerDialog(at(670), at(84));  // SAVE AS...
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(controller->presetTitle(), "In Place");
    desktop->answer("");
    answerDialog(at(765), at(84));  // LOAD..., cancelled
    desktop->answer(saved.string());
    controller->controller()->setParamNormalized(2, 0.01);
    answerDialog(at(765), at(84));  // LOAD...
    EXPECT_EQ(controller->presetTitle(), "In Place");
    EXPECT_GE(loop.eventHandlersRegistered(), watchesBefore + 3);  // a pipe per dialog
    EXPECT_EQ(loop.eventHandlerCount(), watchesBefore);
    EXPECT_EQ(loop.changesDuringWalk(), 0);
}

TEST_F(Browser, TheUserSubmenuShowsFileNamesAsTheyAre) {
    writePreset(desktop->presetFolder() / "Rock & Roll.tarrabel", 0.7);
    writePreset(desktop->presetFolder() / "Bad \xFF name.tarrabel", 0.1);
    open();
    input->click(at(600), at(47));
    std::vector<WindowState> open = menusWhen(1);
    ASSERT_EQ(open.size(), 1u);
    const auto [userX, userY] = rowOf(open[0], 1);
    input->moveRoot(userX, userY);
    open = menusWhen(2);
    ASSERT_EQ(open.size(), 2u);
    // A name with an invalid byte can be no preset's: it is not listed.
    EXPECT_EQ(open[1].height, 2 * MenuMetrics(1.0f).padding + MenuMetrics(1.0f).rowHeight);
    std::string error;
    EXPECT_TRUE(view->saveScreenshot(
        std::filesystem::path(TARRABEL_SCREENSHOTS) / "preset-menu-user.png", error))
        << error;
    const auto [rockX, rockY] = rowOf(open[1], 0);
    input->moveRoot(rockX, rockY);
    input->clickRoot(rockX, rockY);
    view->run(100);
    EXPECT_EQ(controller->presetTitle(), "Rock & Roll");
    EXPECT_NEAR(value(2), 0.7, 1e-12);
}

// A library of 2,000 presets: the user submenu fits the screen, scrolls, and its last item
// is reached and chosen by keys and by the wheel.
class LargeLibrary : public Browser {
protected:
    void SetUp() override {
        Browser::SetUp();
        UserPreset preset;
        preset.name = "stored";
        preset.values[2] = 0.42;
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(encodePreset(preset, bytes, error)) << error;
        std::filesystem::create_directories(desktop->presetFolder());
        for (int i = 1; i <= presetCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Kick %04d.tarrabel", i);
            std::ofstream(desktop->presetFolder() / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        open();
    }

    // Opens the preset menu and its user submenu under the pointer; the submenu's level.
    WindowState openUserSubmenu() {
        input->click(at(600), at(47));
        std::vector<WindowState> levels = menusWhen(1);
        EXPECT_EQ(levels.size(), 1u);
        if (levels.empty()) return {};
        const auto [userX, userY] = rowOf(levels[0], 1);
        input->moveRoot(userX, userY);
        levels = menusWhen(2);
        EXPECT_EQ(levels.size(), 2u);
        return levels.size() == 2 ? levels[1] : WindowState{};
    }

    // The left part of the screen, where the editor and its menus are.
    void screenshot(const char* name) {
        view->captureArea(0, 0, 1400, 1600);
        std::string error;
        EXPECT_TRUE(view->saveScreenshot(std::filesystem::path(TARRABEL_SCREENSHOTS) / name, error))
            << error;
    }

    static constexpr int presetCount = 2000;
};

TEST_F(LargeLibrary, TheLastPresetIsChosenByKeys) {
    const WindowState user = openUserSubmenu();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(view->connection())).data;
    EXPECT_EQ(user.height, screen->height_in_pixels);  // as tall as the screen, no taller
    screenshot("preset-menu-2000-top.png");
    input->tap(0xFF57);  // End
    screenshot("preset-menu-2000-end.png");
    input->tap(0xFF0D);  // Return
    view->run(100);
    EXPECT_TRUE(menusWhen(0).empty());
    EXPECT_EQ(controller->presetTitle(), "Kick 2000");
    EXPECT_NEAR(value(2), 0.42, 1e-12);

    // The check mark follows into the scrolled list: Home, Page Down twice, Return.
    openUserSubmenu();
    input->tap(0xFF50);  // Home
    input->tap(0xFF56);  // Page Down
    input->tap(0xFF56);
    input->tap(0xFF0D);
    view->run(100);
    const int inView =
        (user.height - 2 * MenuMetrics(1.0f).scrollArrowHeight) / MenuMetrics(1.0f).rowHeight;
    char expected[32];
    std::snprintf(expected, sizeof expected, "Kick %04d", 1 + 2 * (inView - 1));
    EXPECT_EQ(controller->presetTitle(), expected);
}

TEST_F(LargeLibrary, TheLastPresetIsChosenByTheWheel) {
    const WindowState user = openUserSubmenu();
    const int x = user.x + user.width / 2;
    input->moveRoot(x, user.y + user.height / 2);
    for (int notch = 0; notch < presetCount / 3 + 10; ++notch) {
        input->press(5, 0);  // towards the user: down
        input->release(5, 0);
    }
    view->run(300);
    screenshot("preset-menu-2000-wheel.png");
    // The bottom row above the scroll arrow is the last preset.
    const MenuMetrics metrics(1.0f);
    const int lastRowY = user.y + user.height - metrics.scrollArrowHeight - metrics.rowHeight / 2;
    input->moveRoot(x, lastRowY);
    input->clickRoot(x, lastRowY);
    view->run(100);
    EXPECT_TRUE(menusWhen(0).empty());
    EXPECT_EQ(controller->presetTitle(), "Kick 2000");
}

// A 200-character name: the submenu keeps a readable width beside its parent, and the
// full name shows in its help line while the item is under the pointer.
TEST_F(Browser, LongNamesAreCappedBesideTheirParent) {
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "Very long " + std::to_string(i % 10);
    writePreset(desktop->presetFolder() / (longName.substr(0, 200) + ".tarrabel"), 0.3);
    open();
    input->click(at(600), at(47));
    std::vector<WindowState> levels = menusWhen(1);
    ASSERT_EQ(levels.size(), 1u);
    const auto [userX, userY] = rowOf(levels[0], 1);
    input->moveRoot(userX, userY);
    levels = menusWhen(2);
    ASSERT_EQ(levels.size(), 2u);
    const MenuMetrics metrics(1.0f);
    EXPECT_EQ(levels[1].width, metrics.maximumWidth);
    EXPECT_GE(levels[1].x, levels[0].x + levels[0].width - metrics.padding);
    const auto [itemX, itemY] = rowOf(levels[1], 0);
    input->moveRoot(itemX, itemY);
    view->captureArea(0, 0, 1500, 400);
    std::string error;
    EXPECT_TRUE(view->saveScreenshot(
        std::filesystem::path(TARRABEL_SCREENSHOTS) / "preset-menu-long-name.png", error))
        << error;
    input->tap(0xFF1B);
}

TEST_F(Browser, FolderOpensThePresetFolderWithXdgOpen) {
    open();
    input->click(at(844), at(84));  // FOLDER
    EXPECT_TRUE(runUntil([&] { return !desktop->shownFolder().empty(); })) << "nothing shown";
    EXPECT_EQ(desktop->shownFolder(), desktop->presetFolder().string());
    EXPECT_TRUE(std::filesystem::is_directory(desktop->presetFolder()));
}

}  // namespace
}  // namespace tarrabel::test
