/*
 * Copies bytes between plain memory and the callers of the stream interfaces.
 */
#include "Core/ByteStream.h"

#include <algorithm>
#include <cstring>

namespace tarrabel {

std::size_t MemoryReader::read(void* into, std::size_t count) {
    // position never passes size, so the subtraction cannot wrap; at the end n is 0.
    const std::size_t n = std::min(count, size - position);
    if (n > 0) std::memcpy(into, data + position, n);
    position += n;
    return n;
}

std::size_t MemoryWriter::write(const void* from, std::size_t count) {
    const auto* first = static_cast<const std::uint8_t*>(from);
    bytes.insert(bytes.end(), first, first + count);
    return count;
}

}  // namespace tarrabel
