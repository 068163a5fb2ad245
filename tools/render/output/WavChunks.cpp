#include "output/WavChunks.h"

#include <cmath>

namespace tarrabel {
namespace {

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putId(std::vector<std::uint8_t>& out, const char (&id)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// An INFO text: zero-terminated, the size counting the terminator, padded to even.
void putText(std::vector<std::uint8_t>& out, const char (&id)[5], const std::string& text) {
    putId(out, id);
    put(out, text.size() + 1, 4);
    for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
    if ((text.size() + 1) % 2 != 0) out.push_back(0);
}

// Long names are cut: the chunk is a label, not a store.
constexpr std::size_t maxTextBytes = 1024;

std::string limited(const std::string& text) {
    if (text.size() <= maxTextBytes) return text;
    std::size_t cut = maxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);  // whole UTF-8 characters only
}

}  // namespace

std::vector<std::uint8_t> tagChunks(const WavTags& tags, int rate) {
    std::vector<std::uint8_t> out;
    if (tags.rootNote) {
        putId(out, "smpl");
        put(out, 36, 4);  // the fixed fields, no loops
        put(out, 0, 4);   // manufacturer
        put(out, 0, 4);   // product
        put(out, static_cast<std::uint64_t>(std::llround(1e9 / rate)), 4);  // ns per sample
        put(out, static_cast<std::uint64_t>(*tags.rootNote), 4);
        put(out, tags.pitchFraction, 4);
        put(out, 0, 4);  // SMPTE format
        put(out, 0, 4);  // SMPTE offset
        put(out, 0, 4);  // loops
        put(out, 0, 4);  // sampler data bytes
    }
    std::vector<std::uint8_t> info;
    if (!tags.title.empty()) putText(info, "INAM", limited(tags.title));
    if (!tags.software.empty()) putText(info, "ISFT", limited(tags.software));
    if (!info.empty()) {
        putId(out, "LIST");
        put(out, 4 + info.size(), 4);
        putId(out, "INFO");
        out.insert(out.end(), info.begin(), info.end());
    }
    return out;
}

}  // namespace tarrabel
