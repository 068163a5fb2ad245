// A host stream that gives and takes less than asked: each read or write moves at most
// `chunk` bytes, and after `budget` bytes the stream refuses (a full disk, a cut network
// file). Over a byte vector that it owns; seek and tell work. Fuzzer thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace tarrabel::fuzz {

// Serves reads and writes from one byte vector through a single cursor, which both advance and
// seek can move. Both also draw on the same budget, so bytes read leave fewer to write, and
// seeking back restores none of it. A transfer is cut to the smallest limit that applies, and
// callers have to loop on the reported count to move more than one chunk.
class StingyStream final : public Steinberg::IBStream {
public:
    // A chunk of 0 would make every non-empty transfer fail with budget still left, so it is
    // raised to 1.
    StingyStream(std::vector<std::uint8_t> bytes, Steinberg::int32 chunk, Steinberg::int64 budget)
        : bytes(std::move(bytes)), chunk(std::max<Steinberg::int32>(chunk, 1)), budget(budget) {}

    const std::vector<std::uint8_t>& contents() const { return bytes; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override {
        const Steinberg::int64 available =
            std::max<Steinberg::int64>(static_cast<Steinberg::int64>(bytes.size()) - position, 0);
        // With chunk 4, budget 10 and 6 bytes left, requests for 8 give 4, then 2, then
        // kResultFalse with 4 of the budget unspent.
        const Steinberg::int64 n =
            std::min({static_cast<Steinberg::int64>(std::max(numBytes, 0)),
                      static_cast<Steinberg::int64>(chunk), available, budget});
        // After a seek past the end n is 0, and the skipped copy keeps the pointer from being
        // formed outside the vector.
        if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
        position += n;
        budget -= n;
        if (numBytesRead != nullptr) *numBytesRead = static_cast<Steinberg::int32>(n);
        // A short transfer still counts as success; only a positive request that moves nothing
        // fails.
        return n > 0 || numBytes == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override {
        const Steinberg::int64 n = std::min({static_cast<Steinberg::int64>(std::max(numBytes, 0)),
                                             static_cast<Steinberg::int64>(chunk), budget});
        if (n > 0) {
            const auto end = static_cast<std::size_t>(position + n);
            // Grows only, so overwriting the middle keeps the tail. Writing 2 bytes at position 5
            // of a 3-byte vector gives 7 bytes, with zeros at 3 and 4.
            if (bytes.size() < end) bytes.resize(end);
            std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(n));
        }
        position += n;
        budget -= n;
        if (numBytesWritten != nullptr) *numBytesWritten = static_cast<Steinberg::int32>(n);
        return n > 0 || numBytes == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override {
        Steinberg::int64 base = 0;
        if (mode == kIBSeekCur) base = position;
        if (mode == kIBSeekEnd) base = static_cast<Steinberg::int64>(bytes.size());
        // A refused seek leaves both the cursor and the caller's result untouched.
        if (base + pos < 0) return Steinberg::kResultFalse;
        position = base + pos;
        if (result != nullptr) *result = position;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
        if (pos == nullptr) return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The count is constant and release never deletes, so the lifetime is up to whoever created
    // the object.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::uint8_t> bytes;
    Steinberg::int32 chunk;
    Steinberg::int64 budget;
    Steinberg::int64 position = 0;
};

}  // namespace tarrabel::fuzz
