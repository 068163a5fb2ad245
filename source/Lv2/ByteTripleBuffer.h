// Bytes handed from one writer to one reader on another thread without a lock: the writer
// fills its back buffer and swaps it with the middle one; the reader swaps the middle one
// with its front buffer when something new is there. Neither ever touches the buffer the
// other holds, and no call allocates after construction.
// The LV2 plug-in writes from run (the controller state the editor sends) and reads from
// save, which hosts may call during run.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarrabel::lv2 {

template <std::size_t capacity>
class ByteTripleBuffer {
public:
    ByteTripleBuffer() {
        for (auto& b : buffers) b.bytes.resize(capacity);
    }

    // Writer: publishes `size` bytes (at most capacity; false, nothing changes, above it).
    // Real-time.
    bool publish(const void* data, std::size_t size) noexcept {
        if (size > capacity) return false;
        Buffer& b = buffers[back];
        if (size != 0) std::memcpy(b.bytes.data(), data, size);
        b.size = size;
        back = middle.exchange(back | fresh, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    // Reader: the latest bytes published, valid until the reader's next call.
    const std::uint8_t* latest(std::size_t& size) noexcept {
        if ((middle.load(std::memory_order_acquire) & fresh) != 0)
            front = middle.exchange(front, std::memory_order_acq_rel) & indexMask;
        size = buffers[front].size;
        return buffers[front].bytes.data();
    }

private:
    struct Buffer {
        std::vector<std::uint8_t> bytes;
        std::size_t size = 0;
    };
    static constexpr unsigned fresh = 4;
    static constexpr unsigned indexMask = 3;
    std::array<Buffer, 3> buffers;
    unsigned back = 0;                // the writer's
    std::atomic<unsigned> middle{1};  // index, with `fresh` when not read yet
    unsigned front = 2;               // the reader's
};

}  // namespace tarrabel::lv2
