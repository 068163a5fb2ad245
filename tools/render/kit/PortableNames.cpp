/*
 * Tests one file name for refused characters, then for its last character, then for a reserved
 * device name, and returns the reason for the first test that fails.
 */
#include "kit/PortableNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tarrabel {
namespace {

constexpr std::string_view windowsRefuses = ":*?\"<>|\\";

constexpr std::array<std::string_view, 4> reservedDevices{"CON", "PRN", "AUX", "NUL"};

// Ignores case, as Windows does for device names. The casts are needed because toupper is
// undefined for negative values other than EOF.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool isReserved(std::string_view stem) {
    for (const std::string_view device : reservedDevices) {
        if (sameLetters(stem, device)) return true;
    }
    // COM1..COM9 and LPT1..LPT9.
    return stem.size() == 4 &&
           (sameLetters(stem.substr(0, 3), "COM") || sameLetters(stem.substr(0, 3), "LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string unportableReason(std::string_view fileName) {
    const std::size_t bad = fileName.find_first_of(windowsRefuses);
    if (bad != std::string_view::npos) {
        return std::string("Windows refuses '") + fileName[bad] + "' in a file name";
    }
    if (!fileName.empty() && (fileName.back() == '.' || fileName.back() == ' ')) {
        return "Windows refuses a file name ending in a dot or a blank";
    }
    // Cut at the first dot, not the last, since a device name counts with any extension:
    // "con.kick.wav" gives the stem "con" and is refused. Blanks before the dot are dropped too,
    // so "NUL .wav" is caught.
    std::string_view stem = fileName.substr(0, fileName.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (isReserved(stem)) {
        return std::string(stem) + " is a device name Windows reserves";
    }
    return {};
}

}  // namespace tarrabel
