#include "Editor/Win32/Win32Dialogs.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "Editor/Win32/Utf16.h"

namespace tarrabel {
namespace {

constexpr wchar_t caption[] = L"Tarrabel - Presets";
// One pair of description and pattern; the array's own terminator ends the list.
constexpr wchar_t presetFilter[] = L"Tarrabel presets (*.tarrabel)\0*.tarrabel\0";
constexpr wchar_t defaultExtension[] = L"tarrabel";
constexpr DWORD fileBufferLength = 32768;
constexpr DWORD saveFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER;
constexpr DWORD loadFlags =
    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER;
static_assert(saveFlags == 0x8080E && loadFlags == 0x8180C);

// A menu takes "&" as the mark of a keyboard mnemonic; doubled, it shows as itself.
std::wstring menuText(const std::string& utf8) {
    std::wstring text;
    for (wchar_t c : utf16(utf8)) {
        text += c;
        if (c == L'&') text += c;
    }
    return text;
}

bool appendItems(HMENU menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
            continue;
        }
        const std::wstring text = menuText(item.text);
        if (!item.submenu.empty()) {
            HMENU submenu = CreatePopupMenu();
            if (submenu == nullptr) return false;
            if (!appendItems(submenu, item.submenu) ||
                !AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                             text.c_str())) {
                DestroyMenu(submenu);
                return false;
            }
            continue;
        }
        const UINT flags = MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED) |
                           (item.grayed ? MF_GRAYED : MF_ENABLED);
        if (!AppendMenuW(menu, flags, static_cast<UINT_PTR>(item.command), text.c_str())) {
            return false;
        }
    }
    return true;
}

}  // namespace

HMENU buildPopupMenu(const Menu& menu) {
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr) return nullptr;
    if (!appendItems(popup, menu.items)) {
        DestroyMenu(popup);
        return nullptr;
    }
    return popup;
}

int runPopupMenu(HWND owner, const Menu& menu, POINT screen) {
    HMENU popup = buildPopupMenu(menu);
    if (popup == nullptr) return 0;
    const BOOL command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                        screen.x, screen.y, 0, owner, nullptr);
    DestroyMenu(popup);
    return static_cast<int>(command);
}

FileDialogResult runFileDialog(HWND owner, const FileDialogRequest& request) {
    std::vector<wchar_t> buffer(fileBufferLength, L'\0');
    if (request.save) {
        const std::wstring name = utf16(request.proposedName);
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), fileBufferLength - 1),
                    buffer.begin());
    }
    const std::wstring folder = request.folder.wstring();
    const std::wstring title = utf16(request.title);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = presetFilter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = fileBufferLength;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = request.save ? saveFlags : loadFlags;
    dialog.lpstrDefExt = defaultExtension;

    const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    FileDialogResult result;
    if (!chosen) {
        // False with no extended error is the user's cancel.
        result.outcome = CommDlgExtendedError() != 0 ? FileDialogResult::Outcome::failed
                                                     : FileDialogResult::Outcome::cancelled;
        return result;
    }
    result.outcome = FileDialogResult::Outcome::chosen;
    result.path = std::filesystem::path(std::wstring(buffer.data()));
    return result;
}

void showWarning(HWND owner, const std::string& utf8) {
    MessageBoxW(owner, utf16(utf8).c_str(), caption, MB_OK | MB_ICONWARNING);
}

bool shellOpenFolder(HWND owner, const std::filesystem::path& folder) {
    const HINSTANCE result =
        ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace tarrabel
