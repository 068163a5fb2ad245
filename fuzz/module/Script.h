// Reads a fuzzer input from the front as the arguments of host calls: small unsigned
// numbers, picks from tables, values that a hostile host sends (NaN, infinities, just
// outside 0..1) and raw byte strings. Past the end every read gives 0, so every input is a
// complete script. make-seeds.py writes seeds in the same layout. Fuzzer thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace tarrabel::fuzz {

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool done() const { return at >= size; }

    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    bool flag() { return (byte() & 1) != 0; }
    // 0..count-1.
    unsigned below(unsigned count) { return count == 0 ? 0 : byte() % count; }

    template <typename T, std::size_t N>
    T pick(const std::array<T, N>& table) {
        return table[below(static_cast<unsigned>(N))];
    }

    double f64() {
        std::uint64_t bits = u32() | static_cast<std::uint64_t>(u32()) << 32;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A normalized value as a host may send it: mostly a step of 1/199 in 0..1, else one
    // of the values just outside or not numbers at all, or any 64 bits.
    double value() {
        const std::uint8_t kind = byte();
        if (kind < 200) return kind / 199.0;
        static constexpr std::array<double, 10> odd{
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            -0.0,
            -1e-300,
            1.0 + std::numeric_limits<double>::epsilon(),
            std::numeric_limits<double>::denorm_min(),
            -1.0,
            1e308,
        };
        if (kind < 200 + odd.size()) return odd[kind - 200];
        return f64();
    }

    // A sample offset: mostly inside a block of `length` (its end included), else at its
    // edges, past it or at the int32 limits.
    std::int32_t offset(std::int32_t length) {
        const std::uint8_t kind = byte();
        if (kind < 240) return length <= 0 ? 0 : static_cast<std::int32_t>(kind % (length + 1));
        const std::int64_t n = length;
        const std::array<std::int64_t, 8> edges{-1,
                                                n + 1,
                                                n,
                                                n - 1,
                                                2 * n + 7,
                                                4096,
                                                std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()};
        return static_cast<std::int32_t>(edges[(kind - 240) % edges.size()]);
    }

    // Up to `limit` raw bytes, the count first.
    std::vector<std::uint8_t> bytes(std::size_t limit) {
        std::size_t count = u16() % (limit + 1);
        count = std::min(count, size - std::min(at, size));
        std::vector<std::uint8_t> out(data + at, data + at + count);
        at += count;
        return out;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

}  // namespace tarrabel::fuzz
