// The Win32 side of menus, warnings and file dialogs, run for real under the window
// manager of the system: a timer inside each modal loop reads what is shown and answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Editor/PresetMenu.h"
#include "Editor/Win32/Win32Dialogs.h"

namespace tarrabel {
namespace {

namespace fs = std::filesystem;

// Looks items up by position, since separators and submenus have no command id to go by. Texts
// longer than 255 characters are cut.
std::wstring itemText(HMENU menu, int position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    return text;
}

// Callers must test single flags with &, because for a submenu the value also carries its item
// count. A missing item gives -1 with every bit set, so the tests assert the count first.
UINT itemState(HMENU menu, int position) {
    return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

TEST(Win32Menu, ItemsCarryTheirTextsIdsMarksAndSubmenus) {
    const std::vector<PresetFile> entries = {{"Rock & Roll.tarrabel", "Rock & Roll"},
                                             {"Caf\xC3\xA9.tarrabel", "Caf\xC3\xA9"}};
    // Given both a factory index and a user name, the model marks both items, so one menu covers
    // both kinds of mark.
    HMENU menu = buildPopupMenu(presetMenuModel(4, "Rock & Roll", entries));
    ASSERT_NE(menu, nullptr);
    // Two submenus, the separator and three commands.
    ASSERT_EQ(GetMenuItemCount(menu), 6);

    HMENU factory = GetSubMenu(menu, 0);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(itemText(menu, 0), L"FACTORY PRESETS");
    ASSERT_EQ(GetMenuItemCount(factory), 20);
    for (int i = 0; i < 20; ++i) {
        // The command of the model becomes the Win32 item id, which is what a choice returns.
        EXPECT_EQ(GetMenuItemID(factory, i), static_cast<UINT>(100 + i));
        EXPECT_EQ((itemState(factory, i) & MF_CHECKED) != 0, i == 4) << i;
    }
    EXPECT_EQ(itemText(factory, 3), L"04  Peak Time");

    HMENU user = GetSubMenu(menu, 1);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(GetMenuItemCount(user), 2);
    // Win32 takes a single & as the mark of an access key and would not draw it.
    EXPECT_EQ(itemText(user, 0), L"Rock && Roll");  // shown as "Rock & Roll"
    EXPECT_EQ(itemText(user, 1), L"Caf\u00E9");
    EXPECT_EQ(GetMenuItemID(user, 1), 1001u);
    EXPECT_NE(itemState(user, 0) & MF_CHECKED, 0u);
    EXPECT_EQ(itemState(user, 1) & MF_CHECKED, 0u);

    EXPECT_NE(itemState(menu, 2) & MF_SEPARATOR, 0u);
    const wchar_t* commands[] = {L"Save as...", L"Load file...", L"Open user preset folder"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(itemText(menu, 3 + i), commands[i]);
        EXPECT_EQ(GetMenuItemID(menu, 3 + i), static_cast<UINT>(1 + i));
    }
    // Destroys the submenus too, so `factory` and `user` are invalid from here on.
    DestroyMenu(menu);

    HMENU empty = buildPopupMenu(presetMenuModel(-1, "", {}));
    HMENU placeholder = GetSubMenu(empty, 1);
    ASSERT_EQ(GetMenuItemCount(placeholder), 1);
    EXPECT_EQ(itemText(placeholder, 0), L"No presets yet - use SAVE AS...");
    // Id 0 equals the result of a dismissed menu, and graying keeps the item from being chosen at
    // all.
    EXPECT_EQ(GetMenuItemID(placeholder, 0), 0u);
    EXPECT_NE(itemState(placeholder, 0) & MF_GRAYED, 0u);
    DestroyMenu(empty);
}

// What the timer saw and how it answers the modal window that is open.
struct ModalScript {
    explicit ModalScript(std::wstring caption, std::wstring fileName = {})
        : caption(std::move(caption)), fileName(std::move(fileName)) {}
    std::wstring caption;      // the window to find
    std::wstring text;         // read from it
    std::wstring fileName;     // typed into a file dialog; empty: cancel
    std::vector<WPARAM> keys;  // pressed in a menu
    bool found = false;
};
// A timer callback gets no user data, so the script is reached through this pointer. It refers to
// a local of the running test, which must outlive the modal call.
ModalScript* script = nullptr;

BOOL CALLBACK readStatic(HWND child, LPARAM) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    // Statics without text are passed over, and the first text found is kept.
    if (std::wstring(className) == L"Static" && GetWindowTextLengthW(child) > 0) {
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        if (script->text.empty()) script->text = text;
    }
    return TRUE;
}

// Called on the test's own thread by the message loop of the open menu or dialog, since the test
// itself is blocked in that call.
void CALLBACK answerModal(HWND, UINT, UINT_PTR timer, DWORD) {
    // A pop-up menu is a window of the class "#32768" without a caption.
    HWND box = script->caption.empty() ? FindWindowW(L"#32768", nullptr)
                                       : FindWindowW(nullptr, script->caption.c_str());
    // The timer is left running here, so the search is repeated until the window is visible.
    if (box == nullptr || !IsWindowVisible(box)) return;
    // Stopped before answering, so that each script answers one window once.
    KillTimer(nullptr, timer);
    script->found = true;
    if (script->caption.empty()) {
        // Posted rather than sent: the keys wait in the queue and the menu's own loop takes them
        // in order.
        for (WPARAM key : script->keys) PostMessageW(box, WM_KEYDOWN, key, 0);
        return;
    }
    // Reads the text before the window is told to close; the enumeration is finished when this
    // returns.
    EnumChildWindows(box, readStatic, 0);
    if (script->fileName.empty()) {
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The file name box of an Explorer-style dialog.
    HWND name = GetDlgItem(box, 0x47C);
    // The second id is tried only when the dialog has no control with the first.
    if (name == nullptr) name = GetDlgItem(box, 0x480);
    // Set at once, while the OK below is merely posted, so the dialog finds the name when it
    // handles the button.
    SetWindowTextW(name, script->fileName.c_str());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

class Win32Modal : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random part keeps test runs side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("tarrabel-dialogs-" + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        // With an error code the removal does not throw, so a file still in use cannot fail the
        // test here.
        fs::remove_all(folder, ignored);
        script = nullptr;
    }
    // Must come before the modal call, which does not return until it is answered. Without a
    // window the timer gets a fresh id from the system, and the callback receives it to stop the
    // timer.
    void answer(ModalScript& s) {
        script = &s;
        SetTimer(nullptr, 0, 50, answerModal);
    }
    fs::path folder;
};

TEST_F(Win32Modal, PopupMenuReturnsTheChosenCommandOrZero) {
    HWND owner = CreateWindowExW(0, L"Static", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    Menu menu;
    for (int i = 0; i < 3; ++i) {
        MenuItem item;
        item.text = "Item " + std::to_string(i);
        item.command = 200 + i;
        menu.items.push_back(item);
    }
    ModalScript chooseSecond{L""};
    // The first Down selects item 0 and the second item 1, whose command is 201.
    chooseSecond.keys = {VK_DOWN, VK_DOWN, VK_RETURN};
    answer(chooseSecond);
    EXPECT_EQ(runPopupMenu(owner, menu, POINT{10, 10}), 201);
    // Shows that the timer met the menu, so the result did not come from a menu that failed to
    // open.
    EXPECT_TRUE(chooseSecond.found);

    ModalScript dismiss{L""};
    dismiss.keys = {VK_ESCAPE};
    answer(dismiss);
    // The same menu model can be run again, and Escape gives 0.
    EXPECT_EQ(runPopupMenu(owner, menu, POINT{10, 10}), 0);
    EXPECT_TRUE(dismiss.found);
    DestroyWindow(owner);
}

TEST_F(Win32Modal, WarningShowsTheTextUnderTheBrowsersCaption) {
    ModalScript s{L"Tarrabel - Presets"};
    answer(s);
    showWarning(nullptr, "Cannot read this preset file. Caf\xC3\xA9");
    EXPECT_TRUE(s.found);
    // The UTF-8 bytes C3 A9 must arrive as the one character U+00E9.
    EXPECT_EQ(s.text, L"Cannot read this preset file. Caf\u00E9");
}

TEST_F(Win32Modal, LoadDialogReturnsTheChosenFileOrACancel) {
    const fs::path preset = folder / "Deep.tarrabel";
    // The file has to exist for the comparison below; its content does not matter here.
    std::ofstream(preset) << "x";
    FileDialogRequest request{false, folder, "", "Load Tarrabel preset"};

    ModalScript chosen{L"Load Tarrabel preset", preset.wstring()};
    answer(chosen);
    const FileDialogResult result = runFileDialog(nullptr, request);
    EXPECT_TRUE(chosen.found);
    EXPECT_EQ(result.outcome, FileDialogResult::Outcome::chosen);
    // Compares the files and not the spelling, since the dialog may write the same path in another
    // way.
    EXPECT_TRUE(fs::equivalent(result.path, preset));

    // Without a file name the script presses Cancel.
    ModalScript cancelled{L"Load Tarrabel preset"};
    answer(cancelled);
    EXPECT_EQ(runFileDialog(nullptr, request).outcome, FileDialogResult::Outcome::cancelled);
    EXPECT_TRUE(cancelled.found);
}

TEST_F(Win32Modal, SaveDialogAddsTheDefaultExtension) {
    FileDialogRequest request{true, folder, "04  Peak Time.tarrabel",
                              "Save Tarrabel preset - choose a name"};
    // The script types over the proposed name with a path that has no extension, so the result
    // must come back as Deep.tarrabel.
    ModalScript typed{L"Save Tarrabel preset - choose a name", (folder / "Deep").wstring()};
    answer(typed);
    const FileDialogResult result = runFileDialog(nullptr, request);
    EXPECT_TRUE(typed.found);
    ASSERT_EQ(result.outcome, FileDialogResult::Outcome::chosen);
    EXPECT_EQ(result.path.filename(), fs::path(L"Deep.tarrabel"));

    ModalScript other{L"Save Tarrabel preset - choose a name", (folder / "Deep.txt").wstring()};
    answer(other);
    // An extension typed by the user is kept as it is; refusing it is the editor's part.
    EXPECT_EQ(runFileDialog(nullptr, request).path.filename(), fs::path(L"Deep.txt"));
}

}  // namespace
}  // namespace tarrabel
