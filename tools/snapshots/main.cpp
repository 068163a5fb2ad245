// tarrabel-snapshots: writes the editor's snapshots into a bundle's
// Contents/Resources/Snapshots folder, or into a folder of its own.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "SnapshotWriter.h"

namespace {

constexpr const char* usage =
    "Usage: tarrabel-snapshots --bundle Tarrabel.vst3\n"
    "       tarrabel-snapshots --out FOLDER\n"
    "       tarrabel-snapshots --pages FOLDER\n"
    "Paints the editor's default frame at scale 1 and 2 into the PNG snapshots that hosts\n"
    "show in their plug-in browsers: into the bundle's Contents/Resources/Snapshots, or\n"
    "into FOLDER. With --pages, paints the default editor on each of its three fine-control\n"
    "pages at scale 2 into FOLDER (editor-page1.png to editor-page3.png), for the manual.\n"
    "Prints nothing unless it fails.\n";

int fail(const std::string& message) {
    std::cerr << "tarrabel-snapshots: " << message << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (args.size() != 2 || (args[0] != "--bundle" && args[0] != "--out" && args[0] != "--pages") ||
        args[1].empty())
        return fail(std::string("give --bundle BUNDLE, --out FOLDER or --pages FOLDER\n") + usage);
    std::filesystem::path folder{std::string(args[1])};
    if (args[0] == "--bundle") folder = folder / "Contents" / "Resources" / "Snapshots";

    std::string error;
    const bool written = args[0] == "--pages" ? tarrabel::writeEditorPages(folder, error)
                                              : tarrabel::writeSnapshots(folder, error);
    if (!written) {
        std::cerr << "tarrabel-snapshots: " << error << '\n';
        return 1;
    }
    return 0;
}
