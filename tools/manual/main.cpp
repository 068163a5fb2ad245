// tarrabel-manual: writes the user manual (one HTML page) from its template, the program's
// tables, the factory kit's renders and the editor's pictures. Run by the build.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ManualDocument.h"

namespace {

constexpr const char* usage =
    "Usage: tarrabel-manual --template Manual.template.html --kit KIT_FOLDER\n"
    "                       --pictures PICTURE_FOLDER --formats vst3,lv2[,clap] -o MANUAL.html\n"
    "Writes the user manual as one self-contained HTML page: KIT_FOLDER holds the factory\n"
    "presets rendered by tarrabel-render --all-presets, PICTURE_FOLDER the editor's pages\n"
    "painted by tarrabel-snapshots --pages.\n";

int fail(const std::string& message) {
    std::cerr << "tarrabel-manual: " << message << '\n';
    return 2;
}

std::vector<std::string> splitCommas(std::string_view text) {
    std::vector<std::string> parts;
    std::stringstream in{std::string(text)};
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    tarrabel::manual::ManualInputs inputs;
    std::string output;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || args[i + 1].empty())
            return fail("missing value after " + std::string(args[i]) + "\n" + usage);
        const std::string value(args[i + 1]);
        if (args[i] == "--template")
            inputs.templateFile = value;
        else if (args[i] == "--kit")
            inputs.kitFolder = value;
        else if (args[i] == "--pictures")
            inputs.pictureFolder = value;
        else if (args[i] == "--formats")
            inputs.formats = splitCommas(value);
        else if (args[i] == "-o")
            output = value;
        else
            return fail("unknown option " + std::string(args[i]) + "\n" + usage);
    }
    if (inputs.templateFile.empty() || inputs.kitFolder.empty() || inputs.pictureFolder.empty() ||
        output.empty())
        return fail(std::string("give --template, --kit, --pictures and -o\n") + usage);

    std::string html;
    std::string error;
    if (!tarrabel::manual::buildManual(inputs, html, error)) return fail(error);
    const std::string partial = output + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << html;
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            return fail("cannot write " + partial);
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        return fail("cannot rename " + partial + " to " + output);
    }
    return 0;
}
