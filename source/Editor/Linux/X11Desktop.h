// The desktop's services for the editor on Linux: its own pop-up menus and message windows
// on the editor window's X connection, the desktop's file dialogs (FileChooser) and the
// file browser through xdg-open. It runs no loop of its own: the window passes it its events
// and timer ticks (WindowCompanion) and it answers through the completions then.
// User-interface thread (the host's run loop thread).
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

#include "Editor/EditorDesktop.h"
#include "Editor/Linux/X11EditorWindow.h"
#include "Editor/MenuLayout.h"

namespace tarrabel {

class ChildProcess;
class Editor;
class FileChooser;
class MessageWindow;
class PopupMenu;

// What the user is told when the desktop has neither the portal nor zenity nor kdialog.
inline constexpr const char* noFileDialogMessage =
    "No file dialog is available on this desktop. Install zenity or kdialog, or run the XDG "
    "desktop portal, to save and load preset files.";

class X11Desktop final : public EditorDesktop, private WindowCompanion {
public:
    // Over `window`, which it must not outlive.
    X11Desktop(Editor& editor, X11EditorWindow& window);
    // Closes what is shown; an open menu's completion is not called.
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) override;
    void showFileDialog(const FileDialogRequest& request, FileDialogDone done) override;
    void showMessage(const std::string& utf8) override;
    bool openFolder(const std::filesystem::path& folder) override;

    // --- for tests -----------------------------------------------------------------------
    // The open menu's levels (root coordinates), outermost first; empty without a menu.
    std::vector<MenuPanel> menuPanels() const;
    // The messages shown and not yet closed, oldest first.
    std::vector<std::string> messages() const;

private:
    bool handle(const xcb_generic_event_t& event) override;
    bool menuOpen() const override { return menu != nullptr; }
    void dismissMenu() override;
    void tick() override;
    void afterEvents() override;
    void windowGone() override;

    Editor& editor;
    X11EditorWindow& window;
    std::unique_ptr<PopupMenu> menu;
    MenuDone menuDone;
    std::vector<std::unique_ptr<MessageWindow>> messageWindows;
    std::unique_ptr<FileChooser> chooser;
    std::unique_ptr<FileChooser> retiredChooser;  // finished inside its own callback
    std::vector<std::unique_ptr<ChildProcess>> helpers;
};

}  // namespace tarrabel
