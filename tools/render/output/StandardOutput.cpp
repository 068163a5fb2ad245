/*
 * Text gathers in the buffer until it is full, flushed or finished, and drain() then writes it to
 * the descriptor. After a failure the first reason is kept and later text is dropped. finish()
 * closes the descriptor, so it comes last.
 */
#include "output/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarrabel {

StandardOutputBuffer::StandardOutputBuffer() { setp(buffer.data(), buffer.data() + buffer.size()); }

bool StandardOutputBuffer::drain() {
    const char* data = pbase();
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer.data(), buffer.data() + buffer.size());
    if (!failure.empty()) return false;  // the rest of a lost text is lost too
    // One write may take only part of the text: 1000 of 4096 bytes leaves 3096 for the next round.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// After drain() the buffer is empty, so `c` has room; an eof for `c` just flushes.
StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutputBuffer::sync() { return drain() ? 0 : -1; }

bool StandardOutputBuffer::finish() {
    if (!drain()) return false;
    // A file system may report a failed write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) {
        failure = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tarrabel
