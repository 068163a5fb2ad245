// What the editor asks of the desktop beside its window: pop-up menus, file dialogs,
// message boxes and the file browser. Each platform has one implementation (Win32/,
// Linux/); tests use a scripted one. Menus and dialogs report through a completion, because
// a Linux plug-in may not run a nested loop: on Windows the completion runs right after the
// modal call returns, elsewhere when the answer arrives through the host's run loop. Every
// call and every completion happens on the host's user-interface thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarrabel {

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

// The desktop's services for one attached editor, placed over its window. Destroying it
// closes anything it still shows (an open menu's completion is then never called).
class EditorDesktop {
public:
    virtual ~EditorDesktop() = default;

    // A pop-up menu with its top left corner at a client point (device pixels).
    virtual void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) = 0;
    virtual void showFileDialog(const FileDialogRequest& request, FileDialogDone done) = 0;
    // A warning with one OK button, captioned "Tarrabel - Presets".
    virtual void showMessage(const std::string& utf8) = 0;
    // Shows a folder in the desktop's file browser; false when that could not be started.
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
};

}  // namespace tarrabel
