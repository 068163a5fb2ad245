// A stream that accepts a fixed number of write calls and then fails, either
// refusing the call outright or writing one byte short, for the writer's error paths.
#pragma once

#include <cstdint>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace tarrabel::test {

// Keeps the accepted bytes in order, so a test can check both what a writer reported and what it
// had written before the failure.
class ScriptedStream : public Steinberg::IBStream {
public:
    // A refused call returns kResultFalse and takes nothing. A short write still returns
    // kResultOk, so a writer notices it only by comparing the byte count.
    enum class Failure { refused, shortWrite };

    // With goodWrites 2, calls 1 and 2 succeed and the third and all later ones fail; 0 fails from
    // the first call.
    ScriptedStream(int goodWrites, Failure failure) : goodWrites_(goodWrites), failure_(failure) {}

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Includes failed calls, which shows whether a writer stopped at the first failure.
    int writeCalls() const { return writeCalls_; }

    Steinberg::tresult PLUGIN_API read(void*, Steinberg::int32,
                                       Steinberg::int32* numBytesRead) override {
        if (numBytesRead) *numBytesRead = 0;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override {
        ++writeCalls_;
        Steinberg::int32 accepted = numBytes;
        Steinberg::tresult result = Steinberg::kResultOk;
        if (writeCalls_ > goodWrites_) {
            // A short write of 8 bytes stores 7 and reports 7.
            accepted = failure_ == Failure::refused ? 0 : numBytes - 1;
            result = failure_ == Failure::refused ? Steinberg::kResultFalse : Steinberg::kResultOk;
        }
        const auto* data = static_cast<const uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), data, data + accepted);
        // The count is optional for the caller, hence the null check.
        if (numBytesWritten) *numBytesWritten = accepted;
        return result;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32,
                                       Steinberg::int64*) override {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override {
        // Writes only append and seek is refused, so the position equals the number of bytes
        // stored.
        if (pos) *pos = static_cast<Steinberg::int64>(bytes_.size());
        return Steinberg::kResultOk;
    }
    // Lives on the test's stack: no reference counting, no other interfaces.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The constant count means release never deletes the object; its owner's scope ends its life.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    int goodWrites_;
    Failure failure_;
    int writeCalls_ = 0;
    std::vector<uint8_t> bytes_;
};

}  // namespace tarrabel::test
