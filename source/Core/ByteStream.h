// The byte streams the state readers and writers work on, free of any plug-in format: a
// format's stream (a VST 3 IBStream) is adapted to them by its wrapper, and plain memory is
// read and written by the two classes here. Called on whichever thread reads or writes a
// state, never on the audio thread (writing memory allocates).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarrabel {

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Delivers up to `count` bytes into `into`; returns how many it delivered (fewer at the
    // end of the data or on an error).
    virtual std::size_t read(void* into, std::size_t count) = 0;
};

class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // Takes up to `count` bytes from `from`; returns how many it took (fewer on an error).
    virtual std::size_t write(const void* from, std::size_t count) = 0;
};

// Reads `size` bytes at `data` from the start; the memory must outlive the reader.
class MemoryReader final : public ByteReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    std::size_t read(void* into, std::size_t count) override;

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Appends every byte to `bytes`.
class MemoryWriter final : public ByteWriter {
public:
    std::size_t write(const void* from, std::size_t count) override;
    std::vector<std::uint8_t> bytes;
};

}  // namespace tarrabel
