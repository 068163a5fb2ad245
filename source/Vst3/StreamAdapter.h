// A VST 3 IBStream as the byte streams the format-free state readers and writers use: each
// read or write is one call of the stream's, and only the number of bytes it moved counts,
// not its result code. Used by the processor's and controller's state calls, on whichever
// thread the host asks for the state.
#pragma once

#include <climits>

#include "Core/ByteStream.h"
#include "pluginterfaces/base/ibstream.h"

namespace tarrabel {

// The stream's calls count in int32: a larger request asks for what fits (and so fails).
inline Steinberg::int32 clampedCount(std::size_t count) {
    return count > INT_MAX ? INT_MAX : static_cast<Steinberg::int32>(count);
}

class StreamReader final : public ByteReader {
public:
    explicit StreamReader(Steinberg::IBStream& stream) : stream(stream) {}
    std::size_t read(void* into, std::size_t count) override {
        Steinberg::int32 delivered = 0;
        stream.read(into, clampedCount(count), &delivered);
        return delivered > 0 ? static_cast<std::size_t>(delivered) : 0;
    }

private:
    Steinberg::IBStream& stream;
};

class StreamWriter final : public ByteWriter {
public:
    explicit StreamWriter(Steinberg::IBStream& stream) : stream(stream) {}
    std::size_t write(const void* from, std::size_t count) override {
        Steinberg::int32 written = 0;
        stream.write(const_cast<void*>(from), clampedCount(count), &written);
        return written > 0 ? static_cast<std::size_t>(written) : 0;
    }

private:
    Steinberg::IBStream& stream;
};

}  // namespace tarrabel
