#include "UserPresets/PresetCodec.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace tarrabel {
namespace {

// Layout: magic, version, name length N, record count C, name, C records of
// (u32 key, double value), CRC-32 of everything before it. Little-endian throughout.
constexpr std::string_view magic = "TARRABEL";
constexpr uint32_t formatVersion = 1;
constexpr std::size_t headerSize = 20;
constexpr std::size_t recordSize = 12;
constexpr std::size_t checksumSize = 4;
constexpr uint32_t maxRecords = paramCount;

constexpr const char* badNameMessage =
    "Use a non-empty name (up to 512 UTF-8 bytes), without control characters.";
constexpr const char* badValueMessage = "Invalid sound setting. The preset was not saved.";
constexpr const char* notPresetMessage = "This is not a Tarrabel .tarrabel file.";
constexpr const char* versionMessage = "This preset uses an unsupported format version.";
constexpr const char* incompleteMessage = "The preset is incomplete or invalid.";
constexpr const char* checksumMessage = "The preset is damaged (checksum mismatch).";
constexpr const char* nameMessage = "The preset name is invalid.";
constexpr const char* keyMessage = "The preset contains unknown or duplicate settings.";
constexpr const char* valueMessage = "The preset contains an invalid sound setting.";

}  // namespace

bool validPresetName(std::string_view name) noexcept {
    if (name.empty() || name.size() > maxPresetNameBytes) return false;
    bool printable = false;  // something besides spaces
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (lead < 0x20 || lead == 0x7F) return false;
        if (lead != 0x20) printable = true;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        uint32_t codePoint = 0;
        uint32_t lowest = 0;  // anything below is an overlong encoding
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, codePoint = lead & 0x1Fu, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, codePoint = lead & 0x0Fu, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, codePoint = lead & 0x07u, lowest = 0x10000;
        } else {
            return false;
        }
        if (name.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        if (codePoint < lowest || codePoint > 0x10FFFF) return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
        i += length;
    }
    return printable;
}

namespace {

bool validValue(double value) noexcept {
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

// Byte by byte: GCC 12 misreads a range insert after reserve() as an overflow.
void putBytes(std::vector<uint8_t>& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<uint8_t>(c));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putDouble(std::vector<uint8_t>& out, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

uint32_t getU32(const uint8_t* at) noexcept {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

double getDouble(const uint8_t* at) noexcept {
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) bits = bits << 8 | at[k];
    return std::bit_cast<double>(bits);
}

uint32_t checksum(const uint8_t* data, std::size_t size) noexcept {
    // Callers never pass more than maxPresetBytes, well within zlib's uInt.
    const uLong start = crc32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(crc32(start, data, static_cast<uInt>(size)));
}

}  // namespace

bool validatePreset(const UserPreset& preset, std::string& error) {
    error.clear();
    if (!validPresetName(preset.name)) {
        error = badNameMessage;
        return false;
    }
    for (unsigned i = 0; i < soundParamCount; ++i) {
        if (!validValue(preset.values[i])) {
            error = badValueMessage;
            return false;
        }
    }
    return true;
}

bool encodePreset(const UserPreset& preset, std::vector<uint8_t>& bytes, std::string& error) {
    if (!validatePreset(preset, error)) return false;
    std::vector<uint8_t> encoded;
    encoded.reserve(headerSize + preset.name.size() + recordSize * soundParamCount + checksumSize);
    putBytes(encoded, magic);
    putU32(encoded, formatVersion);
    putU32(encoded, static_cast<uint32_t>(preset.name.size()));
    putU32(encoded, soundParamCount);
    putBytes(encoded, preset.name);
    for (unsigned i = 0; i < soundParamCount; ++i) {
        putU32(encoded, i);
        putDouble(encoded, preset.values[i]);
    }
    putU32(encoded, checksum(encoded.data(), encoded.size()));
    bytes = std::move(encoded);
    return true;
}

bool decodePreset(const std::vector<uint8_t>& bytes, UserPreset& preset, std::string& error) {
    error.clear();
    const std::size_t size = bytes.size();
    const uint8_t* data = bytes.data();
    if (size < headerSize + checksumSize || size > maxPresetBytes ||
        !std::equal(magic.begin(), magic.end(), data)) {
        error = notPresetMessage;
        return false;
    }
    if (getU32(data + 8) != formatVersion) {
        error = versionMessage;
        return false;
    }
    const uint32_t nameSize = getU32(data + 12);
    const uint32_t records = getU32(data + 16);
    // 64-bit arithmetic: the fields are arbitrary u32 values until checked.
    const uint64_t expectedSize =
        uint64_t{headerSize} + nameSize + uint64_t{recordSize} * records + checksumSize;
    if (records == 0 || records > maxRecords || nameSize > maxPresetNameBytes ||
        expectedSize != size) {
        error = incompleteMessage;
        return false;
    }
    if (checksum(data, size - checksumSize) != getU32(data + size - checksumSize)) {
        error = checksumMessage;
        return false;
    }
    const std::string_view name(reinterpret_cast<const char*>(data + headerSize), nameSize);
    if (!validPresetName(name)) {
        error = nameMessage;
        return false;
    }
    SoundValues values = defaultSound();
    std::array<bool, soundParamCount> seen{};
    const uint8_t* record = data + headerSize + nameSize;
    for (uint32_t r = 0; r < records; ++r, record += recordSize) {
        const uint32_t key = getU32(record);
        if (key >= soundParamCount || seen[key]) {
            error = keyMessage;
            return false;
        }
        const double value = getDouble(record + 4);
        if (!validValue(value)) {
            error = valueMessage;
            return false;
        }
        values[key] = value;
        seen[key] = true;
    }
    // Everything that can throw happens before the caller's preset is touched.
    UserPreset decoded{std::string(name), values};
    preset = std::move(decoded);
    return true;
}

bool sameSound(const SoundValues& a, const SoundValues& b) noexcept {
    for (unsigned i = 0; i < soundParamCount; ++i)
        if (!(std::fabs(a[i] - b[i]) <= presetMatchTolerance)) return false;
    return true;
}

}  // namespace tarrabel
