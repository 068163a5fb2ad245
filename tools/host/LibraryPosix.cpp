#include <dlfcn.h>

#include <string>

#include "Library.h"

namespace tarrabel {

std::unique_ptr<Library> Library::open(const std::filesystem::path& path, std::string& error) {
    error.clear();
    // Local symbols: two modules (or a module and this program) never see each other's.
    void* native = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (native == nullptr) {
        const char* failure = dlerror();
        std::string reason = failure != nullptr ? failure : "unknown";
        // dlerror usually starts with the path already: once is enough.
        const std::string named = path.string() + ": ";
        if (reason.rfind(named, 0) == 0) reason.erase(0, named.size());
        error = "Cannot load " + path.string() + ": " + reason;
        return nullptr;
    }
    // The graphics libraries a module brings may stay when it goes, as in a DAW, which has
    // them loaded already: pixman keeps tables made by its load-time constructor for good,
    // and unloading it would leave them for the leak checker to find (no-op if absent).
    dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return std::unique_ptr<Library>(new Library(native));
}

Library::~Library() { dlclose(native); }

void* Library::symbol(const char* name) const { return dlsym(native, name); }

}  // namespace tarrabel
