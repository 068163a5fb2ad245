/*
 * Joins and splits the two parts of a state and moves its bytes through the host's stream in
 * pieces of whatever size the host takes. Loading runs readStream, which bounds the size, then
 * decodeState, which finds the seam between the parts from the first header's count; saving runs
 * encodeState, then writeStream.
 */
#include "Clap/ClapState.h"

#include <algorithm>

#include "Core/ByteStream.h"
#include "Core/ComponentState.h"
#include "UserPresets/ControllerState.h"
#include "UserPresets/PresetCodec.h"

namespace tarrabel::clap {
namespace {

constexpr std::size_t componentHeaderBytes = 12;
constexpr std::size_t controllerHeaderBytes = 12;

uint32_t wordAt(const uint8_t* bytes) noexcept {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::size_t maxStateBytes() noexcept {
    return componentHeaderBytes + 8 * paramCount + controllerHeaderBytes + maxPresetBytes;
}

std::vector<uint8_t> encodeState(const SoundValues& sound, const std::vector<uint8_t>& controller) {
    std::vector<uint8_t> bytes = componentStateBytes(sound);
    bytes.insert(bytes.end(), controller.begin(), controller.end());
    return bytes;
}

bool decodeState(const uint8_t* bytes, std::size_t size, SoundValues& sound,
                 std::vector<uint8_t>& controller) {
    if (bytes == nullptr || size < componentHeaderBytes) return false;
    // The component part ends after its count of values; the shared reader checks the rest.
    const uint32_t count = wordAt(bytes + 8);
    // Checked before it sizes anything: a count of 3 puts the seam at 12 + 24 = 36 bytes, but a
    // huge one could overflow the product where size_t has 32 bits.
    if (count > paramCount) return false;
    const std::size_t componentBytes = componentHeaderBytes + 8 * std::size_t{count};
    if (size < componentBytes) return false;
    SoundValues read{};
    if (!readComponentState(bytes, componentBytes, read)) return false;

    std::vector<uint8_t> rest(bytes + componentBytes, bytes + size);
    // The length test must come first: below 12 bytes, the word at offset 8 would lie past the end
    // and the subtraction would wrap. A rest of 40 bytes must state 28.
    if (!rest.empty()) {
        // Only a whole controller state may follow, nothing after it.
        if (rest.size() < controllerHeaderBytes ||
            wordAt(rest.data() + 8) != rest.size() - controllerHeaderBytes)
            return false;
        MemoryReader stream(rest.data(), rest.size());
        // Decoded only to prove that it can be read; the caller gets the raw bytes.
        UserPreset remembered;
        if (!readControllerState(stream, remembered)) return false;
    }
    sound = read;
    controller = std::move(rest);
    return true;
}

bool readStream(const clap_istream_t& stream, std::vector<uint8_t>& bytes) {
    if (stream.read == nullptr) return false;
    const std::size_t limit = maxStateBytes();
    // One byte more than the limit, so that an overlong stream shows as have > limit instead of
    // being cut unnoticed.
    std::vector<uint8_t> read(limit + 1);
    std::size_t have = 0;
    while (have < read.size()) {
        const int64_t n = stream.read(&stream, read.data() + have, read.size() - have);
        if (n < 0 || static_cast<uint64_t>(n) > read.size() - have) return false;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > limit) return false;
    read.resize(have);
    bytes = std::move(read);
    return true;
}

bool writeStream(const clap_ostream_t& stream, const std::vector<uint8_t>& bytes) {
    if (stream.write == nullptr) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int64_t n = stream.write(&stream, bytes.data() + done, bytes.size() - done);
        // Zero is a failure too: a stream that takes nothing would keep this loop running forever.
        if (n <= 0 || static_cast<uint64_t>(n) > bytes.size() - done) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tarrabel::clap
