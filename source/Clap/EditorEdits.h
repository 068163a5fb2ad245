// The editor's edits on their way from the main thread to the audio side: a fixed ring that
// one thread fills (the main thread) and one empties (the thread that runs process or
// flush), without locks or allocation.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace tarrabel::clap {

struct EditorEdit {
    enum Kind : unsigned char { gestureBegin, change, gestureEnd, audition };
    Kind kind = change;
    unsigned index = 0;  // parameter index (not for audition)
    double value = 0.0;  // 0..1, normalized (change only)
};

class EditorEditQueue {
public:
    static constexpr std::size_t capacity = 1024;

    // Main thread. False when full.
    bool push(const EditorEdit& edit) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) % slots.size();
        if (next == head_.load(std::memory_order_acquire)) return false;
        slots[tail] = edit;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Audio side; real-time. False when empty.
    bool pop(EditorEdit& edit) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        edit = slots[head];
        head_.store((head + 1) % slots.size(), std::memory_order_release);
        return true;
    }

    // Audio side: everything queued so far is dropped.
    void clear() noexcept { head_.store(tail_.load(std::memory_order_acquire)); }

private:
    std::array<EditorEdit, capacity + 1> slots{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace tarrabel::clap
