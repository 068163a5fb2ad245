// A desktop played by a script, for the fuzzer and the stress tests: the editor's windows
// are ScriptedWindow objects that record what the editor asks of them and count themselves
// in the module's live counts as the native windows do; beside each, a DeskServices keeps a
// menu's or dialog's completion until the script answers it (as on Linux, where answers
// come later through the run loop) or drops it when the editor drops it. One thread: the
// test's user-interface thread.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/EditorDesktop.h"
#include "Editor/EditorPlatform.h"
#include "Editor/EditorWindow.h"
#include "Editor/LiveCounts.h"

namespace tarrabel::test {

class ScriptedDesk;

class ScriptedWindow final : public EditorWindow {
public:
    ScriptedWindow(ScriptedDesk& desk, Editor& editor, int width, int height);
    ~ScriptedWindow() override;
    ScriptedWindow(const ScriptedWindow&) = delete;
    ScriptedWindow& operator=(const ScriptedWindow&) = delete;

    void invalidate() override {
        ++invalidations;
        dirty = true;
    }
    void resize(int newWidth, int newHeight) override {
        width = newWidth;
        height = newHeight;
    }
    void captureMouse() override { captured = true; }
    void releaseMouse() override {
        // Releasing reports the loss at once, as Win32 does.
        if (!captured) return;
        captured = false;
        editor.onCaptureLost();
    }
    void trackMouseLeave() override { leaveArmed = true; }

    Editor& editor;
    int width;
    int height;
    int invalidations = 0;
    bool dirty = true;
    bool captured = false;
    bool leaveArmed = false;

private:
    ScriptedDesk& desk;
};

class DeskServices final : public EditorDesktop {
public:
    DeskServices(ScriptedDesk& desk, Editor& editor);
    ~DeskServices() override;
    DeskServices(const DeskServices&) = delete;
    DeskServices& operator=(const DeskServices&) = delete;

    void showMenu(const Menu& shown, int, int, MenuDone done) override;
    void showFileDialog(const FileDialogRequest& request, FileDialogDone done) override {
        dialog = request;
        dialogDone = std::move(done);
    }
    void showMessage(const std::string& utf8) override { lastMessage = utf8; }
    bool openFolder(const std::filesystem::path&) override { return false; }

    // Answers the open menu with `command` (0: dismissed); false when none is open.
    bool answerMenu(int command) {
        if (!menuDone) return false;
        MenuDone done = std::move(menuDone);
        menuDone = nullptr;
        menu.reset();
        done(command);  // may destroy nothing: the editor owns this object
        return true;
    }
    bool answerDialog(const FileDialogResult& result) {
        if (!dialogDone) return false;
        FileDialogDone done = std::move(dialogDone);
        dialogDone = nullptr;
        dialog.reset();
        done(result);
        return true;
    }

    Editor& editor;
    std::optional<Menu> menu;
    std::optional<FileDialogRequest> dialog;
    std::string lastMessage;

private:
    ScriptedDesk& desk;
    MenuDone menuDone;
    FileDialogDone dialogDone;
};

class ScriptedDesk {
public:
    static constexpr const char* type = "Scripted";

    explicit ScriptedDesk(std::filesystem::path presetFolder = {})
        : presetFolder(std::move(presetFolder)) {}

    // The platform for editors on this desk; the desk must outlive them.
    EditorPlatform platform() {
        EditorPlatform made;
        made.type = type;
        made.open = [this](Editor& editor, void*, EditorRunLoop*, int width,
                           int height) -> NativeParts {
            if (refuseOpen) return {};
            return {std::make_unique<ScriptedWindow>(*this, editor, width, height),
                    std::make_unique<DeskServices>(*this, editor)};
        };
        made.locatePresetFolder = [this](std::filesystem::path& folder, std::string& error) {
            folder = presetFolder;
            if (presetFolder.empty()) error = "no preset folder on this desk";
            return !presetFolder.empty();
        };
        made.createPresetFolder = [this](std::filesystem::path& folder, std::string& error) {
            std::error_code code;
            if (!presetFolder.empty()) std::filesystem::create_directories(presetFolder, code);
            if (presetFolder.empty() || code) {
                error = "cannot create the preset folder";
                return false;
            }
            folder = presetFolder;
            return true;
        };
        return made;
    }

    // The window of `editor`, or null when it has none.
    ScriptedWindow* windowOf(const Editor* editor) const {
        for (ScriptedWindow* window : windows)
            if (&window->editor == editor) return window;
        return nullptr;
    }
    // The desktop's services of `editor`, or null when it has none.
    DeskServices* servicesOf(const Editor* editor) const {
        for (DeskServices* services : desktops)
            if (&services->editor == editor) return services;
        return nullptr;
    }
    std::size_t alive() const { return windows.size(); }

    std::filesystem::path presetFolder;
    bool refuseOpen = false;
    // At least 0: menus are answered inside showMenu, as on Windows, with the command of
    // item (answerAtOnce modulo the item count); below 0 they wait for answerMenu.
    int answerAtOnce = -1;
    int opened = 0;

private:
    friend class ScriptedWindow;
    friend class DeskServices;
    std::vector<ScriptedWindow*> windows;
    std::vector<DeskServices*> desktops;
};

inline ScriptedWindow::ScriptedWindow(ScriptedDesk& desk, Editor& editor, int width, int height)
    : editor(editor), width(width), height(height), desk(desk) {
    desk.windows.push_back(this);
    ++desk.opened;
    ++liveCounts().windows;
    ++liveCounts().timers;
}

inline DeskServices::DeskServices(ScriptedDesk& desk, Editor& editor) : editor(editor), desk(desk) {
    desk.desktops.push_back(this);
}

inline DeskServices::~DeskServices() {
    desk.desktops.erase(std::find(desk.desktops.begin(), desk.desktops.end(), this));
}

inline void DeskServices::showMenu(const Menu& shown, int, int, MenuDone done) {
    if (desk.answerAtOnce >= 0) {
        const std::size_t count = shown.items.size();
        done(count == 0 ? 0
                        : shown.items[static_cast<std::size_t>(desk.answerAtOnce) % count].command);
        return;
    }
    menu = shown;
    menuDone = std::move(done);
}

inline ScriptedWindow::~ScriptedWindow() {
    --liveCounts().timers;
    --liveCounts().windows;
    desk.windows.erase(std::find(desk.windows.begin(), desk.windows.end(), this));
}

}  // namespace tarrabel::test
