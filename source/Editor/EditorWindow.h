// What the editor needs of its platform: one native child window per attached view, with
// its change-poll timer, invalidation, mouse capture and leave tracking, pop-up menus,
// file dialogs, message boxes and the file browser. Each platform has one implementation
// (Win32/, Linux/); tests use a scripted one. Menus and dialogs report through a completion,
// because a Linux plug-in may not run a nested loop: on Windows the completion runs right
// after the modal call returns, elsewhere when the answer arrives through the host's run
// loop. Every call and every completion happens on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Steinberg {
class IPlugFrame;
}

namespace tarrabel {

class Editor;

// One item of a pop-up menu. A separator has no text; a submenu item carries its items.
struct MenuItem {
    std::string text;  // UTF-8, shown as it is ("&" is no mnemonic)
    int command = 0;
    bool checked = false;
    bool grayed = false;
    bool separator = false;
    std::vector<MenuItem> submenu;
    bool operator==(const MenuItem&) const = default;
};

struct Menu {
    std::vector<MenuItem> items;
    bool operator==(const Menu&) const = default;
};

// The chosen command, or 0 when the menu was dismissed.
using MenuDone = std::function<void(int command)>;

struct FileDialogRequest {
    bool save = false;
    std::filesystem::path folder;  // the initial folder
    std::string proposedName;      // saving: the proposed file name (UTF-8, extension included)
    std::string title;             // UTF-8
};

struct FileDialogResult {
    enum class Outcome { chosen, cancelled, failed };
    Outcome outcome = Outcome::cancelled;
    std::filesystem::path path;  // when chosen
};

using FileDialogDone = std::function<void(const FileDialogResult& result)>;

// The native window of one attached editor. Destroying it destroys the window, its timer
// and anything it still shows (an open menu's completion is then never called).
class EditorWindow {
public:
    virtual ~EditorWindow() = default;

    // Repaint the whole client area soon, without erasing it first.
    virtual void invalidate() = 0;
    // New client size in device pixels.
    virtual void resize(int width, int height) = 0;
    // Mouse capture for a drag; losing it reaches Editor::onCaptureLost.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // Ask for one Editor::onMouseLeave when the pointer next leaves the window.
    virtual void trackMouseLeave() = 0;

    // A pop-up menu with its top left corner at a client point (device pixels).
    virtual void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) = 0;
    virtual void showFileDialog(const FileDialogRequest& request, FileDialogDone done) = 0;
    // A warning with one OK button, captioned "Tarrabel - Presets".
    virtual void showMessage(const std::string& utf8) = 0;
    // Shows a folder in the desktop's file browser; false when that could not be started.
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
};

// Where an editor's windows come from: the native platform of the build, or a test's.
struct EditorPlatform {
    // The one platform type `attached` accepts ("HWND" on Windows); null: none at all.
    const char* type = nullptr;
    // Creates the child window of `editor` in `parent`, width x height device pixels, with
    // its 50 ms timer running. Null when it cannot (an unusable parent, no display, no run
    // loop from the host's frame); nothing is left behind then.
    std::function<std::unique_ptr<EditorWindow>(
        Editor& editor, void* parent, Steinberg::IPlugFrame* frame, int width, int height)>
        open;
    // The user preset folder: where it is (not created), and the same created with every
    // missing parent; both false with a message on failure. Empty: the user's own folder
    // (userPresetFolder and createUserPresetFolder); tests give a folder of their own.
    std::function<bool(std::filesystem::path& folder, std::string& error)> locatePresetFolder;
    std::function<bool(std::filesystem::path& folder, std::string& error)> createPresetFolder;
};

// The native platform of this build (one implementation file per platform).
EditorPlatform nativeEditorPlatform();

// Graphics library start-up for one editor (GDI+ on Windows); 0 when nothing was started.
std::uintptr_t startGraphics();
void stopGraphics(std::uintptr_t token);

}  // namespace tarrabel
