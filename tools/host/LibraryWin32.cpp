#include <windows.h>

#include "Library.h"

namespace tarrabel {

std::unique_ptr<Library> Library::open(const std::filesystem::path& path, std::string& error) {
    error.clear();
    HMODULE native = LoadLibraryW(path.c_str());
    if (native == nullptr) {
        error =
            "Cannot load " + path.string() + ": Windows error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::unique_ptr<Library>(new Library(native));
}

Library::~Library() { FreeLibrary(static_cast<HMODULE>(native)); }

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(native), name));
}

}  // namespace tarrabel
