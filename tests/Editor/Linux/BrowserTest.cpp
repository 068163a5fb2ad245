// The preset browser of the built module's editor on a Linux desktop, with real clicks:
// SAVE AS and LOAD through the desktop's file dialog (a zenity on PATH) finishing when its
// answer arrives, the user submenu showing file names as they are ("&" itself, invalid
// UTF-8 as U+FFFD), FOLDER through xdg-open, and the messages as the editor's own windows.
#include <gtest/gtest.h>

#include <filesystem>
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

    // Waits for the helper's answer to arrive through the run loop.
    void settle() {
        for (int i = 0; i < 20; ++i) view->run(50);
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
    input->click(at(670), at(84));  // SAVE AS...
    settle();
    EXPECT_TRUE(std::filesystem::exists(desktop->root / "Saved Kick.tarrabel"));
    EXPECT_EQ(controller->presetTitle(), "Saved Kick");
    const std::string arguments = desktop->zenityArguments();
    EXPECT_NE(arguments.find("--save\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("Presets/01  Warehouse 909.tarrabel\n"), std::string::npos)
        << arguments;

    // A name with another extension is refused, in the editor's own message window.
    desktop->answer((desktop->root / "Deep.txt").string());
    input->click(at(670), at(84));
    settle();
    EXPECT_FALSE(std::filesystem::exists(desktop->root / "Deep.txt"));
    ASSERT_EQ(messageWindows().size(), 1u);
    input->tap(0xFF1B);  // Escape goes to the focus; the OK button closes it for sure
    const WindowState box = stateOf(view->connection(), messageWindows().front());
    input->clickRoot(box.x + box.width - 40, box.y + box.height - 30);
    EXPECT_TRUE(messageWindows().empty());
}

TEST_F(Browser, LoadTakesTheFileNameAsThePresetsName) {
    const std::filesystem::path file = desktop->root / "elsewhere" / "Rock & Roll.tarrabel";
    writePreset(file, 0.9);
    open();
    desktop->answer(file.string());
    input->click(at(765), at(84));  // LOAD...
    settle();
    EXPECT_EQ(controller->presetTitle(), "Rock & Roll");
    EXPECT_NEAR(value(2), 0.9, 1e-12);
    EXPECT_EQ(desktop->zenityArguments().find("--save"), std::string::npos);

    // Cancelled: nothing changes and nothing is said.
    desktop->answer("");
    input->click(at(765), at(84));
    settle();
    EXPECT_EQ(controller->presetTitle(), "Rock & Roll");
    EXPECT_TRUE(messageWindows().empty());
}

TEST_F(Browser, TheUserSubmenuShowsFileNamesAsTheyAre) {
    writePreset(desktop->presetFolder() / "Rock & Roll.tarrabel", 0.7);
    writePreset(desktop->presetFolder() / "Bad \xFF name.tarrabel", 0.1);
    open();
    input->click(at(600), at(47));
    std::vector<WindowState> open = menus();
    ASSERT_EQ(open.size(), 1u);
    const auto [userX, userY] = rowOf(open[0], 1);
    input->moveRoot(userX, userY);
    open = menus();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1].height, 2 * MenuMetrics(1.0f).padding + 2 * MenuMetrics(1.0f).rowHeight);
    std::string error;
    EXPECT_TRUE(view->saveScreenshot(
        std::filesystem::path(TARRABEL_SCREENSHOTS) / "preset-menu-user.png", error))
        << error;
    // Listed by name: the file with the invalid byte first.
    const auto [rockX, rockY] = rowOf(open[1], 1);
    input->moveRoot(rockX, rockY);
    input->clickRoot(rockX, rockY);
    view->run(100);
    EXPECT_EQ(controller->presetTitle(), "Rock & Roll");
    EXPECT_NEAR(value(2), 0.7, 1e-12);
}

TEST_F(Browser, FolderOpensThePresetFolderWithXdgOpen) {
    open();
    input->click(at(844), at(84));  // FOLDER
    settle();
    EXPECT_EQ(desktop->shownFolder(), desktop->presetFolder().string());
    EXPECT_TRUE(std::filesystem::is_directory(desktop->presetFolder()));
}

}  // namespace
}  // namespace tarrabel::test
