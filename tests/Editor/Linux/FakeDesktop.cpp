/*
 * Sets up a throwaway folder and points the process environment at it, so that programs started
 * later find shell scripts under the names zenity and xdg-open. Test and scripts talk through
 * plain files in that folder: the test writes the next answer, and the scripts write down what
 * they were given. The folder goes with the object, so the object has to outlive whatever runs the
 * scripts.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "EditorInHost.h"

namespace tarrabel::test {
namespace {

// A file that does not exist reads as empty, as before a script's first run.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void script(const std::filesystem::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

FakeDesktop::FakeDesktop()
    : root(std::filesystem::temp_directory_path() /
           ("tarrabel-desktop-" + std::to_string(::getpid()) + "-" +
            std::to_string(std::random_device{}()))) {
    const std::filesystem::path bin = root / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(root / "data");
    const std::string r = root.string();
    // A missing or empty answer file makes the script exit with 1 and print nothing, which stands
    // for a cancelled dialog.
    script(bin / "zenity", "printf '%s\\n' \"$@\" > '" + r + "/zenity-arguments'\n" +
                               "answer=$(cat '" + r + "/answer' 2>/dev/null)\n" +
                               "[ -n \"$answer\" ] || exit 1\nprintf '%s\\n' \"$answer\"");
    script(bin / "xdg-open", "printf '%s' \"$1\" > '" + r + "/shown-folder'");
    ::setenv("PATH", (bin.string() + ":/bin:/usr/bin").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
}

FakeDesktop::~FakeDesktop() { std::filesystem::remove_all(root); }

void FakeDesktop::answer(const std::string& path) const {
    std::ofstream(root / "answer", std::ios::binary) << path;
}

std::string FakeDesktop::zenityArguments() const { return readAll(root / "zenity-arguments"); }

std::string FakeDesktop::shownFolder() const { return readAll(root / "shown-folder"); }

std::filesystem::path FakeDesktop::presetFolder() const {
    return root / "data" / "Hollowfen" / "Tarrabel" / "Presets";
}

}  // namespace tarrabel::test
