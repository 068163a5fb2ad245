// An attached editor over an answering window, for tests that drive it with synthetic mouse
// events: the window records what the editor asks of it and answers menus and dialogs as
// a test chooses, on the spot like the Win32 back end. The controller is real, with a
// recording component handler; the user preset folder is a fresh temporary one.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../controller/ControllerFixture.h"
#include "Editor/Editor.h"

namespace tarrabel::test {

namespace fs = std::filesystem;

struct ShownMenu {
    Menu menu;
    int x = 0;
    int y = 0;
};

class AnsweringWindow final : public EditorWindow {
public:
    int invalidations = 0;
    int captures = 0;
    int releases = 0;
    int leaveRequests = 0;
    std::vector<ShownMenu> menus;
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::string> messages;
    std::vector<fs::path> openedFolders;

    // The answers: the command chosen in a menu (0: dismissed), a dialog's outcome, and
    // whether the file browser starts.
    std::function<int(const Menu&)> chooseMenu = [](const Menu&) { return 0; };
    std::function<FileDialogResult(const FileDialogRequest&)> answerDialog =
        [](const FileDialogRequest&) { return FileDialogResult{}; };
    bool folderOpens = true;

    void invalidate() override { ++invalidations; }
    void resize(int, int) override {}
    void captureMouse() override { ++captures; }
    void releaseMouse() override { ++releases; }
    void trackMouseLeave() override { ++leaveRequests; }
    void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) override {
        menus.push_back({menu, clientX, clientY});
        done(chooseMenu(menu));
    }
    void showFileDialog(const FileDialogRequest& request, FileDialogDone done) override {
        dialogs.push_back(request);
        done(answerDialog(request));
    }
    void showMessage(const std::string& utf8) override { messages.push_back(utf8); }
    bool openFolder(const fs::path& folder) override {
        openedFolders.push_back(folder);
        return folderOpens;
    }
};

inline MenuItem commandItem(std::string text, int command, bool checked = false,
                            bool grayed = false) {
    MenuItem item;
    item.text = std::move(text);
    item.command = command;
    item.checked = checked;
    item.grayed = grayed;
    return item;
}

inline FileDialogResult chosenFile(const fs::path& path) {
    return {FileDialogResult::Outcome::chosen, path};
}

// The host's frame: it resizes its window at once and tells the view with onSize.
class AgreeingPlugFrame final : public Steinberg::IPlugFrame {
public:
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override {
        return view->onSize(newSize);
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class AttachedEditorTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        std::random_device random;
        folder = fs::temp_directory_path() /
                 ("tarrabel-editor-" + std::to_string(random()) + std::to_string(random())) /
                 "Presets";

        EditorPlatform platform;
        platform.type = "test";
        platform.open = [this](Editor&, void*, Steinberg::IPlugFrame*, int, int) {
            auto created = std::make_unique<AnsweringWindow>();
            window = created.get();
            return std::unique_ptr<EditorWindow>(std::move(created));
        };
        platform.locatePresetFolder = [this](fs::path& found, std::string& error) {
            if (!folderFound) error = "no user folder";
            found = folder;
            return folderFound;
        };
        platform.createPresetFolder = [this](fs::path& found, std::string& error) {
            std::error_code code;
            if (folderCreatable) fs::create_directories(folder, code);
            if (!folderCreatable || code) {
                error = "cannot create";
                return false;
            }
            found = folder;
            return true;
        };
        editor = new Editor(controller, std::move(platform));
        editor->setFrame(&frame);
        ASSERT_EQ(editor->attached(&parentWindow, "test"), Steinberg::kResultTrue);
        ASSERT_NE(window, nullptr);
        handler.calls.clear();
    }

    void TearDown() override {
        editor->removed();
        editor->setFrame(nullptr);
        editor->release();
        std::error_code ignored;
        fs::remove_all(folder.parent_path(), ignored);
        ControllerTest::TearDown();
    }

    // A click at a logical point, at the editor's scale.
    void click(double x, double y) { editor->onMouseDown(device(x), device(y)); }
    int device(double logical) const {
        return static_cast<int>(std::lround(logical * editor->contentScale()));
    }
    void showPage(int page) {
        static constexpr double tabCentres[] = {183, 520, 857};
        click(tabCentres[page], 547);
    }

    // The calls a single edit gesture of `param` to `value` makes at the host.
    static std::vector<HandlerCall> gesture(uint32 param, double value) {
        return {{HandlerCall::begin, param, 0},
                {HandlerCall::perform, param, value},
                {HandlerCall::end, param, 0}};
    }

    // The host's calls so far, values within rounding of the expected ones.
    void expectCalls(const std::vector<HandlerCall>& expected) const {
        ASSERT_EQ(handler.calls.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(handler.calls[i].kind, expected[i].kind) << "call " << i;
            EXPECT_EQ(handler.calls[i].id, expected[i].id) << "call " << i;
            EXPECT_NEAR(handler.calls[i].value, expected[i].value, 1e-12) << "call " << i;
        }
    }

    fs::path folder;  // the user preset folder, created by the editor when it first needs it
    bool folderFound = true;
    bool folderCreatable = true;
    int parentWindow = 0;
    AgreeingPlugFrame frame;
    Editor* editor = nullptr;
    AnsweringWindow* window = nullptr;  // owned by the editor while attached
};

}  // namespace tarrabel::test
