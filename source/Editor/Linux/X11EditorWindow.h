// The editor's native window on Linux: an X11 child window of the host's window (XEmbed
// client, mapped by itself), driven only by the host's run loop (Steinberg::Linux::
// IRunLoop from the view's frame): a 50 ms timer for the change poll and a watch on the X
// connection's descriptor. It turns X input into the editor's mouse calls (the double
// click recognised here), paints double-buffered with the cairo back end, and shows the
// pop-up menus, message windows and file dialogs without any loop of its own.
// User-interface thread (the host's run loop thread).
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

#include "Editor/ClickTracker.h"
#include "Editor/EditorWindow.h"
#include "Editor/Linux/RunLoopHandlers.h"
#include "Editor/MenuLayout.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel {

class BufferedWindow;
class ChildProcess;
class FileChooser;
class MessageWindow;
class PopupMenu;
class XConnection;

// What the user is told when the desktop has neither the portal nor zenity nor kdialog.
inline constexpr const char* noFileDialogMessage =
    "No file dialog is available on this desktop. Install zenity or kdialog, or run the XDG "
    "desktop portal, to save and load preset files.";

class X11EditorWindow final : public EditorWindow {
public:
    // The window in `parent` (an X window id) of width x height device pixels; null when
    // the frame offers no run loop, the parent is no window, or the display cannot be
    // opened. Nothing is left behind then.
    static std::unique_ptr<EditorWindow> open(Editor& editor, void* parent,
                                              Steinberg::IPlugFrame* frame, int width, int height);
    ~X11EditorWindow() override;

    void invalidate() override;
    void resize(int width, int height) override;
    void captureMouse() override;
    void releaseMouse() override;
    void trackMouseLeave() override;
    void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) override;
    void showFileDialog(const FileDialogRequest& request, FileDialogDone done) override;
    void showMessage(const std::string& utf8) override;
    bool openFolder(const std::filesystem::path& folder) override;

    // --- for tests -----------------------------------------------------------------------
    std::uint32_t id() const { return window; }
    // The open menu's levels (root coordinates), outermost first; empty without a menu.
    std::vector<MenuPanel> menuPanels() const;
    // The messages shown and not yet closed, oldest first.
    std::vector<std::string> messages() const;
    bool connectionLost() const { return dead; }

private:
    X11EditorWindow(Editor& editor, Steinberg::Linux::IRunLoop* loop,
                    std::unique_ptr<XConnection> x);
    bool create(xcb_window_t parent, int width, int height);

    void onReadable();
    void onTimer();
    void drainEvents();
    void dispatch(const xcb_generic_event_t& event);
    void afterEvents();
    void paintNow();
    bool viewable() const;
    void stopTimer();
    void loseCapture();
    void loseConnection();
    void loseWindow();
    // After the connection or the window went: everything shown ends, every call is void.
    void goQuiet();

    Editor& editor;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
    std::unique_ptr<XConnection> x;
    xcb_window_t window = 0;
    xcb_window_t topLevel = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<BufferedWindow> buffer;
    HostTimer timer;
    HostFdWatch events;

    std::unique_ptr<PopupMenu> menu;
    MenuDone menuDone;
    std::vector<std::unique_ptr<MessageWindow>> messageWindows;
    std::unique_ptr<FileChooser> chooser;
    std::unique_ptr<FileChooser> retiredChooser;  // finished inside its own callback
    std::vector<std::unique_ptr<ChildProcess>> helpers;

    ClickTracker clicks;
    bool dirty = true;
    bool inHandler = false;
    bool wakePending = false;
    bool captured = false;
    bool trackingLeave = false;
    bool dead = false;
    bool counted = false;  // in the module's count of live windows
};

}  // namespace tarrabel
