// Paints the editor of a fresh controller (the default sound, the first page) into PNG
// files through the Linux editor's cairo painter, as the bundle's snapshots: the names hosts
// look for in Contents/Resources/Snapshots. Called by tarrabel-snapshots and its tests, on
// one thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarrabel {

struct Snapshot {
    int scale;         // 1 or 2
    std::string name;  // "<processor class id>_snapshot.png", "..._snapshot_2.0x.png"
};

// The snapshots a bundle carries, in the order they are written.
std::vector<Snapshot> snapshotList();

// Writes every snapshot into `folder` (created with its parents when missing), each under a
// temporary name first and then renamed, so no half-written file is left under a host's
// name. False with a message when a folder or file cannot be written.
bool writeSnapshots(const std::filesystem::path& folder, std::string& error);

// Writes the default editor on each fine-control page at scale 2 into `folder` as
// "editor-page1.png" to "editor-page3.png", for the user manual; the same rules as above.
bool writeEditorPages(const std::filesystem::path& folder, std::string& error);

}  // namespace tarrabel
