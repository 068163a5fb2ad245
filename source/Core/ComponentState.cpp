/*
 * Turns the values into bytes and back, one word at a time through readWord and writeWord, so the
 * same code serves memory and a format's own stream. The memory overloads only wrap the stream
 * versions.
 */
#include "Core/ComponentState.h"

#include <array>
#include <cmath>
#include <cstring>

#include "Core/Constants.h"

namespace tarrabel {
namespace {

// Little-endian words and doubles, one read or write each, whatever the machine's order.
template <class Word>
bool readWord(ByteReader& stream, Word& word) {
    std::array<std::uint8_t, sizeof(Word)> bytes{};
    if (stream.read(bytes.data(), bytes.size()) != bytes.size()) return false;
    std::uint64_t value = 0;
    // Goes from the last byte to the first, so the first ends up lowest: 33 00 00 00 (hex) gives
    // 51.
    for (std::size_t k = bytes.size(); k-- > 0;) value = value << 8 | bytes[k];
    // Eight-byte words are doubles here: their bit pattern is copied, since a cast would convert
    // the number instead.
    if constexpr (sizeof(Word) == 8) {
        std::memcpy(&word, &value, sizeof word);
    } else {
        word = static_cast<Word>(value);
    }
    return true;
}

template <class Word>
bool writeWord(ByteWriter& stream, Word word) {
    std::uint64_t value = 0;
    if constexpr (sizeof(Word) == 8) {
        std::memcpy(&value, &word, sizeof word);
    } else {
        value = word;
    }
    std::array<std::uint8_t, sizeof(Word)> bytes{};
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(value >> (8 * k));
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}

}  // namespace

bool readComponentState(ByteReader& stream, SoundValues& values) {
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!readWord(stream, tag) || !readWord(stream, version) || !readWord(stream, count))
        return false;
    if (tag != componentStateTag || version != componentStateVersion) return false;
    if (count > paramCount) return false;

    // Built apart so that a stream rejected halfway leaves the caller's values alone.
    SoundValues read = defaultSound();
    // Values fill from index 0; a count of 48 leaves 48 to 50 at their defaults.
    for (std::uint32_t k = 0; k < count; ++k) {
        double value = 0.0;
        if (!readWord(stream, value)) return false;
        if (!std::isfinite(value)) return false;
        // clampUnit would turn a non-finite value into 0, so the refusal has to come before it.
        read[k] = clampUnit(value);
    }
    // A restored project never replays a bend, an audition hit or an "All sounds off".
    const SoundValues defaults = defaultSound();
    for (unsigned i : {pitchBendIndex, auditionTriggerIndex, allSoundsOffIndex})
        read[i] = defaults[i];
    values = read;
    return true;
}

bool readComponentState(const std::uint8_t* data, std::size_t size, SoundValues& values) {
    // Null data becomes an empty stream, which fails at the first word.
    MemoryReader stream(data, data == nullptr ? 0 : size);
    return readComponentState(stream, values);
}

bool writeComponentState(ByteWriter& stream, const SoundValues& values) {
    if (!writeWord(stream, componentStateTag) || !writeWord(stream, componentStateVersion) ||
        !writeWord(stream, static_cast<std::uint32_t>(paramCount)))
        return false;
    for (double value : values)
        if (!writeWord(stream, value)) return false;
    return true;
}

std::vector<std::uint8_t> componentStateBytes(const SoundValues& values) {
    MemoryWriter stream;
    stream.bytes.reserve(componentStateSize);
    // The result can be ignored because MemoryWriter takes every byte it is given.
    writeComponentState(stream, values);
    // The move is needed: a member of a local is not moved out by a plain return.
    return std::move(stream.bytes);
}

}  // namespace tarrabel
