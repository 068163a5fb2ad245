// Standard output for tarrabel-render's text (help, listings, report lines): a stream
// buffer over descriptor 1 that remembers why the first write failed, so the tool can
// say so and exit with a failure instead of losing the text. The tool's main thread.
#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace tarrabel {

class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer();
    // Writes out what is buffered; false (and error() set) if anything was lost.
    bool finish();
    // The first failure's reason; empty while nothing failed.
    const std::string& error() const { return failure; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    std::array<char, 4096> buffer{};
    std::string failure;
};

}  // namespace tarrabel
