#include <dlfcn.h>

#include "Library.h"

namespace tarrabel {

std::unique_ptr<Library> Library::open(const std::filesystem::path& path, std::string& error) {
    error.clear();
    // Local symbols: two modules (or a module and this program) never see each other's.
    void* native = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (native == nullptr) {
        const char* reason = dlerror();
        error = "Cannot load " + path.string() + ": " + (reason != nullptr ? reason : "unknown");
        return nullptr;
    }
    return std::unique_ptr<Library>(new Library(native));
}

Library::~Library() { dlclose(native); }

void* Library::symbol(const char* name) const { return dlsym(native, name); }

}  // namespace tarrabel
