// Keeps two runs of the tool from writing one kit at once: a run that writes a kit holds
// a lock on each folder it writes into for as long as it runs, and a second run is refused
// while the first holds it. The lock is an open handle the system drops when the process
// ends, however it ends, so a killed run never leaves a folder locked: on Linux a flock on
// the folder itself (nothing is written into it), on Windows a file opened without sharing
// and removed when its handle closes. The tool's main thread.
#pragma once

#include <filesystem>
#include <string>

namespace tarrabel {

class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

    // Takes the lock on the existing `folder`; false with `error` set when another run
    // holds it or it cannot be taken.
    bool take(const std::filesystem::path& folder, std::string& error);

private:
    long long handle = -1;  // a descriptor, or a Windows handle's value
};

}  // namespace tarrabel
