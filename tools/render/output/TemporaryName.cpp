// The temporary names, alike on every platform.
#include <cstdio>
#include <random>
#include <string>

#include "output/TemporaryFile.h"
#include "platform/Platform.h"

namespace tarrabel {
namespace {

constexpr std::size_t suffixBytes = 5 + 16;  // ".tmp-" and the number

// `filename` cut to at most `bytes` bytes, at the start of a UTF-8 character.
std::string cutName(const std::string& filename, std::size_t bytes) {
    if (filename.size() <= bytes) return filename;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(filename[end]) & 0xC0) == 0x80) --end;
    return filename.substr(0, end);
}

}  // namespace

std::filesystem::path temporaryName(const std::filesystem::path& target, std::uint64_t number) {
    const std::filesystem::path folder = target.parent_path();
    const std::size_t limit = nameLimit(folder.empty() ? "." : folder);
    const auto utf8 = target.filename().u8string();
    const std::string name(utf8.begin(), utf8.end());
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
    const std::string base = cutName(name, limit > suffixBytes ? limit - suffixBytes : 0);
    const std::string temporary = base + ".tmp-" + digits;
    return folder / std::filesystem::path(std::u8string(temporary.begin(), temporary.end()));
}

std::uint64_t randomNumber() {
    static std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace tarrabel
