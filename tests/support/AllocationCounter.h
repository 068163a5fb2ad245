// Counts the heap allocations and releases that go through the global operator new and
// delete on the calling thread while a CountingScope is open. A test program that links
// tarrabel_allocation_counter replaces the global operators; a module loaded with dlopen
// uses them too when it links the C++ runtime dynamically (Linux).
#pragma once

#include <cstddef>

namespace tarrabel::test {

class CountingScope {
public:
    CountingScope() noexcept;
    ~CountingScope();
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;

    // Allocations plus releases on this thread since the scope opened.
    std::size_t count() const noexcept;

private:
    std::size_t start;
};

}  // namespace tarrabel::test
