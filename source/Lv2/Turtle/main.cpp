// tarrabel-lv2-turtle FOLDER BINARY [EDITOR-BINARY]: writes the LV2 bundle's Turtle files
// into FOLDER (manifest.ttl, Tarrabel.ttl, presets.ttl). Run by the build.
#include <cstdio>
#include <fstream>
#include <string>

#include "Lv2/Turtle/TurtleWriter.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes what is still buffered, so a full disk is noticed here just
    // like a file that could not be opened.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tarrabel-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tarrabel-lv2-turtle FOLDER BINARY [EDITOR-BINARY]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Empty means no editor: the manifest then leaves out its entry and pluginTurtle gets false,
    // so the two texts agree.
    const std::string editor = argc == 4 ? argv[3] : "";
    using namespace tarrabel::lv2;
    // The first failure ends the chain; files written before it stay in the folder.
    const bool ok = writeFile(folder + "/manifest.ttl", manifestTurtle(argv[2], editor)) &&
                    writeFile(folder + "/Tarrabel.ttl", pluginTurtle(!editor.empty())) &&
                    writeFile(folder + "/presets.ttl", presetsTurtle());
    return ok ? 0 : 1;
}
