#include "Editor/Win32/Win32Dialogs.h"

namespace tarrabel {

// To be written: every menu is dismissed, every dialog cancelled.
int runPopupMenu(HWND, const Menu&, POINT) { return 0; }
FileDialogResult runFileDialog(HWND, const FileDialogRequest&) { return {}; }
void showWarning(HWND, const std::string&) {}
bool shellOpenFolder(HWND, const std::filesystem::path&) { return false; }

}  // namespace tarrabel
