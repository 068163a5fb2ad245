#include "Editor/Linux/X11Desktop.h"

#include <cstdlib>
#include <utility>

#include "Editor/Editor.h"
#include "Editor/Linux/ChildProcess.h"
#include "Editor/Linux/FileChooser.h"
#include "Editor/Linux/MessageWindow.h"
#include "Editor/Linux/PopupMenu.h"
#include "Editor/Linux/XConnection.h"

namespace tarrabel {

X11Desktop::X11Desktop(Editor& editor, X11EditorWindow& window) : editor(editor), window(window) {
    window.setCompanion(this);
}

X11Desktop::~X11Desktop() {
    window.setCompanion(nullptr);
    menu.reset();
    messageWindows.clear();
    chooser.reset();
    retiredChooser.reset();
    helpers.clear();
}

// --- from the window -----------------------------------------------------------------------

bool X11Desktop::handle(const xcb_generic_event_t& event) {
    if (menu && menu->handle(event)) return true;
    for (const auto& message : messageWindows) {
        if (message->handle(event)) return true;
    }
    return false;
}

void X11Desktop::dismissMenu() {
    if (menu) menu->dismiss();
}

void X11Desktop::tick() {
    retiredChooser.reset();
    if (chooser) chooser->tick();
    for (auto it = helpers.begin(); it != helpers.end();) {
        int status = 0;
        it = (*it)->exited(status) ? helpers.erase(it) : it + 1;
    }
    if (menu) menu->tick();
}

void X11Desktop::afterEvents() {
    if (menu && menu->finished()) {
        const int command = menu->command();
        menu.reset();
        MenuDone done = std::move(menuDone);
        if (done) done(command);
    }
    for (auto it = messageWindows.begin(); it != messageWindows.end();) {
        it = (*it)->closed() ? messageWindows.erase(it) : it + 1;
    }
}

void X11Desktop::windowGone() {
    messageWindows.clear();
    if (menu) {
        menu.reset();
        MenuDone done = std::move(menuDone);
        if (done) done(0);
    }
}

// --- EditorDesktop -------------------------------------------------------------------------

void X11Desktop::showMenu(const Menu& shown, int clientX, int clientY, MenuDone done) {
    if (menu) {
        // One menu at a time: the earlier one ends as dismissed.
        menu.reset();
        MenuDone earlier = std::move(menuDone);
        if (earlier) earlier(0);
    }
    if (window.quiet()) {
        if (done) done(0);
        return;
    }
    int rootX = clientX;
    int rootY = clientY;
    XConnection& x = window.connection();
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        x.get(),
        xcb_translate_coordinates(x.get(), window.id(), x.screen().root,
                                  static_cast<std::int16_t>(clientX),
                                  static_cast<std::int16_t>(clientY)),
        nullptr);
    if (origin != nullptr) {
        rootX = origin->dst_x;
        rootY = origin->dst_y;
        std::free(origin);
    }
    window.forgetClicks();
    menu = std::make_unique<PopupMenu>(x, shown, rootX, rootY,
                                       static_cast<float>(editor.contentScale()));
    menuDone = std::move(done);
}

void X11Desktop::showFileDialog(const FileDialogRequest& request, FileDialogDone done) {
    const FileDialogResult cancelled{FileDialogResult::Outcome::cancelled, {}};
    if (chooser) {
        if (done) done(cancelled);  // one dialog at a time
        return;
    }
    ChooserContext context;
    context.runLoop = &window.hostRunLoop();
    context.ownerWindow = window.topLevelWindow();
    context.noDialog = [this] { showMessage(noFileDialogMessage); };
    chooser = startFileChooser(request, context, [this, done](const FileDialogResult& result) {
        retiredChooser = std::move(chooser);  // the call comes from inside it
        if (done) done(result);
        if (!window.inRunLoopCall()) window.invalidate();
    });
    if (!chooser) {
        showMessage(noFileDialogMessage);
        if (done) done(cancelled);
    }
}

void X11Desktop::showMessage(const std::string& utf8) {
    if (window.quiet()) return;
    messageWindows.push_back(
        std::make_unique<MessageWindow>(window.connection(), utf8, window.topLevelWindow(),
                                        window.id(), static_cast<float>(editor.contentScale())));
}

bool X11Desktop::openFolder(const std::filesystem::path& folder) {
    const std::string program = findOnPath("xdg-open");
    if (program.empty()) return false;
    auto process = ChildProcess::start({program, folder.string()}, false,
                                       ChildProcess::OnDestroy::leaveRunning);
    if (!process) return false;
    helpers.push_back(std::move(process));
    return true;
}

std::vector<MenuPanel> X11Desktop::menuPanels() const {
    return menu ? menu->panels() : std::vector<MenuPanel>{};
}

std::vector<std::string> X11Desktop::messages() const {
    std::vector<std::string> shown;
    for (const auto& message : messageWindows) {
        if (!message->closed()) shown.push_back(message->text());
    }
    return shown;
}

}  // namespace tarrabel
