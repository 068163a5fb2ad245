#include "Editor/Win32/Win32Desktop.h"

#include "Editor/Win32/Win32Dialogs.h"

namespace tarrabel {

void Win32Desktop::showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) {
    const HWND owner = window.nativeHandle();
    if (owner == nullptr) return;
    POINT anchor{clientX, clientY};
    ClientToScreen(owner, &anchor);
    const std::shared_ptr<bool> stillAlive = alive;
    const int command = runPopupMenu(owner, menu, anchor);
    if (*stillAlive && done) done(command);
}

void Win32Desktop::showFileDialog(const FileDialogRequest& request, FileDialogDone done) {
    const HWND owner = window.nativeHandle();
    if (owner == nullptr) return;
    const std::shared_ptr<bool> stillAlive = alive;
    const FileDialogResult result = runFileDialog(owner, request);
    if (*stillAlive && done) done(result);
}

void Win32Desktop::showMessage(const std::string& utf8) {
    const HWND owner = window.nativeHandle();
    if (owner != nullptr) showWarning(owner, utf8);
}

bool Win32Desktop::openFolder(const std::filesystem::path& folder) {
    const HWND owner = window.nativeHandle();
    return owner != nullptr && shellOpenFolder(owner, folder);
}

}  // namespace tarrabel
