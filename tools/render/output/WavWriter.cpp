/*
 * Turns rendered samples into a WAV byte stream that goes either to a temporary file or to
 * standard output. open() resets the writer and sends a header for the promised frame count,
 * write() encodes each block into a reused buffer and appends it, and commit() settles padding and
 * header before the file is moved into place. The calls must come in that order. Errors pass
 * through failed(), which also closes the writer, so after one the next step can only be open()
 * again.
 */
#include "output/WavWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace tarrabel {
namespace {

constexpr std::uint16_t pcmTag = 1;
constexpr std::uint16_t floatTag = 3;

bool isInteger(SampleFormat format) {
    return format == SampleFormat::s16 || format == SampleFormat::s24;
}

// Appends the low `size` bytes of `value`, lowest first, as RIFF wants them. Higher bytes are
// dropped, which is what makes negative samples work: -2 arrives as 0xFFFFFFFE and at 24 bits
// leaves FE FF FF.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putText(std::vector<std::uint8_t>& out, const char (&fourCharacters)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(fourCharacters[i]));
}

// The header for `frames` frames: RIFF, "fmt " (16 bytes for PCM; 18 with the empty
// extension for float) and for float a fact chunk with the frame count, then the data
// chunk's own header, with the tag chunks between. Its length does not depend on `frames`.
std::vector<std::uint8_t> header(const WavFormat& format, std::uint64_t frames,
                                 const std::vector<std::uint8_t>& tags) {
    const bool floating = !isInteger(format.format);
    const auto sampleBytes = static_cast<std::uint64_t>(bytesPerSample(format.format));
    const std::uint64_t frameBytes = sampleBytes * static_cast<std::uint64_t>(format.channels);
    const std::uint64_t dataBytes = frames * frameBytes;
    const std::uint64_t formatBytes = floating ? 18 : 16;
    const std::uint64_t factBytes = floating ? 12 : 0;
    const std::uint64_t pad = dataBytes % 2;  // chunks are padded to an even length
    std::vector<std::uint8_t> out;
    putText(out, "RIFF");
    // Counts everything after this field, the pad byte included. Three mono s24 frames without
    // tags give 4 + 24 + 0 + 0 + 8 + 9 + 1 = 46, for a file of 54 bytes.
    put(out, 4 + (8 + formatBytes) + factBytes + tags.size() + 8 + dataBytes + pad, 4);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put(out, formatBytes, 4);
    put(out, floating ? floatTag : pcmTag, 2);
    put(out, static_cast<std::uint64_t>(format.channels), 2);
    put(out, static_cast<std::uint64_t>(format.rate), 4);
    put(out, static_cast<std::uint64_t>(format.rate) * frameBytes, 4);
    put(out, frameBytes, 2);
    put(out, 8 * sampleBytes, 2);
    if (floating) {
        put(out, 0, 2);  // no extension bytes
        putText(out, "fact");
        put(out, 4, 4);
        put(out, frames, 4);
    }
    out.insert(out.end(), tags.begin(), tags.end());
    putText(out, "data");
    // Unlike the RIFF size, this one leaves the pad byte out.
    put(out, dataBytes, 4);
    return out;
}

}  // namespace

// At 16 bits the scale is 32768, so -1.0 gives -32768 while 1.0 gives 32768 and is clipped to
// 32767. NaN must be caught before the cast: it passes both range tests, and converting it to an
// integer is undefined. Infinities are clipped like other large values.
std::int32_t quantize(double x, int bits, double dither) noexcept {
    const double scale = std::ldexp(1.0, bits - 1);
    const double step = std::nearbyint(x * scale + dither);
    if (std::isnan(step)) return 0;
    if (step < -scale) return static_cast<std::int32_t>(-scale);
    if (step > scale - 1.0) return static_cast<std::int32_t>(scale - 1.0);
    return static_cast<std::int32_t>(step);
}

WavWriter::~WavWriter() { discard(); }

// Returns false in every case, so callers can return its result directly.
bool WavWriter::failed(const std::string& reason, std::string& error) {
    error = "cannot write " +
            (toStandardOutput(target) ? std::string("to standard output") : target.string()) +
            ": " + reason;
    discard();
    return false;
}

// A single write() may take only part of the data, so the loop goes on from `done`. An interrupted
// call is repeated; a result of zero counts as a failure, since retrying it could loop forever.
bool WavWriter::writeBytes(const std::uint8_t* data, std::size_t size, std::string& error) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(descriptor(), data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed(n < 0 ? std::strerror(errno) : "nothing was written", error);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int WavWriter::descriptor() const {
    return toStandardOutput(target) ? STDOUT_FILENO : temporary.descriptor();
}

bool WavWriter::open(const std::filesystem::path& path, const WavFormat& wanted,
                     std::uint64_t frameCount, std::string& error,
                     const TemporaryFile::Options& options, const WavTags& tags) {
    discard();
    // Kept for commit(), which may have to build the header again with exactly the same length.
    tagBytes = tagChunks(tags, wanted.rate);
    target = path;
    format = wanted;
    frames = 0;
    expectedFrames = frameCount;
    writtenPeak = 0.0;
    // Puts the generator back on its seed, so a reused writer gives a second file the same noise
    // as a new writer would.
    dither = {};
    std::string reason;
    if (!toStandardOutput(path) && !temporary.create(path, reason, options)) {
        return failed(reason, error);
    }
    // Set before the header is written: if that fails, failed() clears it again.
    isOpen = true;
    const std::vector<std::uint8_t> start = header(format, frameCount, tagBytes);
    return writeBytes(start.data(), start.size(), error);
}

// The top 53 bits times 2^-53 give a value from 0 to just below 1, so the difference lies strictly
// between -1 and 1. The first draw has a name because the operands of a subtraction may be
// evaluated in either order, which would leave the sign of the noise open.
double TriangularDither::next() noexcept {
    const auto uniform = [this] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    const double a = uniform();
    return a - uniform();
}

bool WavWriter::write(const double* left, const double* right, std::size_t count,
                      std::string& error) {
    if (!isOpen) {
        return failed("the file is not open", error);
    }
    const auto channels = static_cast<std::size_t>(format.channels);
    const int sampleBytes = bytesPerSample(format.format);
    bytes.clear();
    bytes.reserve(count * channels * static_cast<std::size_t>(sampleBytes));
    const int bits = 8 * sampleBytes;
    const double fullScale = std::ldexp(1.0, bits - 1);
    for (std::size_t i = 0; i < count; ++i) {
        // One dither value per frame keeps identical channels identical; digital
        // silence stays silent.
        const double d = format.dither ? dither.next() : 0.0;
        for (std::size_t c = 0; c < channels; ++c) {
            // With one channel `right` is never read.
            const double x = c == 0 ? left[i] : right[i];
            if (isInteger(format.format)) {
                const std::int32_t q = quantize(x, bits, x == 0.0 ? 0.0 : d);
                // Taken after rounding and clipping, so an integer file's peak never exceeds 1; a
                // sample clipped at the top counts as 32767 / 32768 at 16 bits.
                writtenPeak = std::max(writtenPeak, std::abs(q) / fullScale);
                put(bytes, static_cast<std::uint32_t>(q), sampleBytes);
            } else if (format.format == SampleFormat::f32) {
                // The peak is measured on the narrowed value, since that is what a reader gets
                // back.
                const auto narrow = static_cast<float>(x);
                writtenPeak = std::max(writtenPeak, static_cast<double>(std::abs(narrow)));
                std::uint32_t pattern = 0;
                std::memcpy(&pattern, &narrow, sizeof pattern);
                put(bytes, pattern, 4);
            } else {
                writtenPeak = std::max(writtenPeak, std::abs(x));
                std::uint64_t pattern = 0;
                std::memcpy(&pattern, &x, sizeof pattern);
                put(bytes, pattern, 8);
            }
        }
    }
    frames += count;
    return writeBytes(bytes.data(), bytes.size(), error);
}

bool WavWriter::commit(std::string& error) {
    if (!isOpen) {
        return failed("the file is not open", error);
    }
    const std::uint64_t dataBytes =
        frames * static_cast<std::uint64_t>(format.channels * bytesPerSample(format.format));
    // Happens for an odd number of mono s24 frames: three of them make 9 bytes. The pad has to be
    // written before the header is mended, while the descriptor still stands at the end of the
    // samples.
    if (dataBytes % 2 != 0) {
        const std::uint8_t pad = 0;
        if (!writeBytes(&pad, 1, error)) return false;
    }
    if (toStandardOutput(target)) {
        // The header went out first: a pipe cannot be rewound.
        isOpen = false;
        return frames == expectedFrames ||
               failed("the render has " + std::to_string(frames) + " frames, not the " +
                          std::to_string(expectedFrames) + " its header gave",
                      error);
    }
    // The new header has the length of the first one, so it replaces it without touching the
    // samples behind it.
    if (frames != expectedFrames) {
        const std::vector<std::uint8_t> finished = header(format, frames, tagBytes);
        if (::lseek(descriptor(), 0, SEEK_SET) != 0) {
            return failed(std::strerror(errno), error);
        }
        if (!writeBytes(finished.data(), finished.size(), error)) return false;
    }
    std::string reason;
    const bool placed = temporary.moveTo(target, reason);
    isOpen = false;
    return placed || failed(reason, error);
}

// Also runs on a writer that was never opened and, through the destructor, after a successful
// commit(), so the temporary's own discard() must accept having nothing to drop. Bytes already
// sent to standard output cannot be taken back.
void WavWriter::discard() noexcept {
    isOpen = false;
    temporary.discard();
}

}  // namespace tarrabel
