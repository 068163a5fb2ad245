// Counts every heap allocation and release that the sanitizer allocator sees on the
// calling thread while an AudioPathScope is open: malloc, calloc, new and free alike, so
// that a process call that allocates is caught however it does it. install() once, before
// the first scope. Any thread; the count is the thread's own.
#pragma once

#include <cstddef>

namespace tarrabel::fuzz {

void installAllocationHooks();

class AudioPathScope {
public:
    AudioPathScope() noexcept;
    ~AudioPathScope();
    AudioPathScope(const AudioPathScope&) = delete;
    AudioPathScope& operator=(const AudioPathScope&) = delete;

    // Allocations plus releases on this thread since the scope opened.
    std::size_t count() const noexcept;

private:
    std::size_t start;
};

}  // namespace tarrabel::fuzz
