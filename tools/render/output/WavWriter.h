// Writes a WAV file so that the target appears only when complete: the samples go to
// a temporary file for it (see TemporaryFile), which takes the target's place on
// commit(); for the target "-" they go straight to standard output as they come. Integer samples
// are rounded to the nearest step (s16 optionally with triangular dither). Float files carry the
// format chunk's extension field and a fact chunk, as the format asks of every
// non-PCM file, so that every reader takes them without complaint. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "options/RenderJob.h"
#include "output/TemporaryFile.h"
#include "output/WavChunks.h"

namespace tarrabel {

struct WavFormat {
    int rate = defaultRate;
    SampleFormat format = SampleFormat::f32;
    int channels = 2;               // 1: the left channel only
    bool dither = false;            // s16 only
    FileType type = FileType::wav;  // FLAC and AIFF go through SndfileWriter
};

// An integer sample of `bits` bits (16 or 24) for a sample x: x scaled by 2^(bits-1)
// plus `dither` (in steps), rounded to the nearest step and clipped to the range.
std::int32_t quantize(double x, int bits, double dither) noexcept;

// Triangular noise spanning two steps (the sum of two uniform variables, one subtracted),
// from a xorshift generator with a fixed seed: the same render always gives the same bytes.
class TriangularDither {
public:
    double next() noexcept;

private:
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
};

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    // Starts the temporary file for `target` ("-": standard output) and writes the header
    // for `frames` frames, the number that will be written (standard output must get
    // exactly that many; a file's header is mended at commit if fewer came), with the
    // `tags` before the samples; false with `error` set if it cannot.
    bool open(const std::filesystem::path& target, const WavFormat& format, std::uint64_t frames,
              std::string& error, const TemporaryFile::Options& options = {},
              const WavTags& tags = {});
    // Appends `frames` frames, left[i] and right[i] each.
    bool write(const double* left, const double* right, std::size_t frames, std::string& error);
    // Finishes the file and puts it in place.
    bool commit(std::string& error);

    // The largest magnitude written so far, as a reader gets it back (0 to 1 and more
    // for floats).
    double peak() const { return writtenPeak; }
    // The temporary file's name while it exists.
    const std::filesystem::path& temporaryPath() const { return temporary.path(); }

private:
    bool failed(const std::string& reason, std::string& error);
    int descriptor() const;
    bool writeBytes(const std::uint8_t* data, std::size_t size, std::string& error);
    void discard() noexcept;

    std::filesystem::path target;
    TemporaryFile temporary;
    bool isOpen = false;
    WavFormat format;
    std::uint64_t frames = 0;  // written so far
    std::uint64_t expectedFrames = 0;
    double writtenPeak = 0.0;
    TriangularDither dither;
    std::vector<std::uint8_t> tagBytes;  // the tag chunks, as written
    std::vector<std::uint8_t> bytes;     // scratch for write()
};

}  // namespace tarrabel
