// A shared library opened by path and searched for exported functions: dlopen on
// Linux, LoadLibraryW on Windows (one implementation file per platform). Closing it
// unloads the library. Host side.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tarrabel {

class Library {
public:
    // Null, with the system's reason in `error`, when the library cannot be opened.
    static std::unique_ptr<Library> open(const std::filesystem::path& path, std::string& error);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // An exported symbol, or null.
    void* symbol(const char* name) const;
    // The platform handle (dlopen handle, HMODULE).
    void* handle() const { return native; }

private:
    explicit Library(void* native) : native(native) {}
    void* native;
};

}  // namespace tarrabel
