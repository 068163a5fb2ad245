// The modal Win32 parts of the editor: pop-up menus, the file dialogs, warnings and the
// shell. Called by the Windows editor window right before it runs the completion.
// User-interface thread.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "Editor/EditorDesktop.h"

namespace tarrabel {

// The native pop-up menu for `menu`, submenus included; null when it cannot be built.
// Destroying it destroys its submenus.
HMENU buildPopupMenu(const Menu& menu);
// Runs `menu` at a screen point and returns the chosen command, or 0.
int runPopupMenu(HWND owner, const Menu& menu, POINT screen);
FileDialogResult runFileDialog(HWND owner, const FileDialogRequest& request);
// MessageBoxW with the caption "Tarrabel - Presets" and MB_ICONWARNING.
void showWarning(HWND owner, const std::string& utf8);
// ShellExecuteW "open"; false for a result of 32 or less.
bool shellOpenFolder(HWND owner, const std::filesystem::path& folder);

}  // namespace tarrabel
