/*
 * A render goes through open, write and commit in that order: open makes the temporary file and
 * gives its descriptor to libsndfile, write converts blocks of samples to what the file stores,
 * and commit closes the encoder and has the file moved to the target. A handle that is not null
 * marks an open file; write and commit refuse without one. Errors pass through failed(), which
 * drops the unfinished file, so a new attempt starts at open. Builds without libsndfile get the
 * second set of definitions, which refuse with a message.
 */
#include "output/SndfileWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef TARRABEL_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace tarrabel {

#ifdef TARRABEL_HAVE_SNDFILE

// Defined here so that the header does without sndfile.h. The vectors are members so that their
// capacity lasts from one write to the next.
struct SndfileWriter::File {
    SNDFILE* handle = nullptr;
    std::vector<int> integers;
    std::vector<double> reals;
};

namespace {

// The 24-bit type stands unless the switch picks another. A pair such as FLAC with f32 is still
// put together here; sf_format_check in open turns it down.
int sndfileFormat(const WavFormat& format) {
    int samples = SF_FORMAT_PCM_24;
    switch (format.format) {
        case SampleFormat::s16:
            samples = SF_FORMAT_PCM_16;
            break;
        case SampleFormat::f32:
            samples = SF_FORMAT_FLOAT;
            break;
        case SampleFormat::f64:
            samples = SF_FORMAT_DOUBLE;
            break;
        case SampleFormat::s24:
            break;
    }
    return (format.type == FileType::flac ? SF_FORMAT_FLAC : SF_FORMAT_AIFF) | samples;
}

}  // namespace

SndfileWriter::SndfileWriter() : file(std::make_unique<File>()) {}
SndfileWriter::~SndfileWriter() { discard(); }
bool SndfileWriter::available() { return true; }

// Callers' text from sf_strerror is already copied into `reason`, so it outlives the handle that
// discard closes.
bool SndfileWriter::failed(const std::string& reason, std::string& error) {
    error = "cannot write " + target.string() + ": " + reason;
    discard();
    return false;
}

void SndfileWriter::discard() noexcept {
    // The encoder closes first, as it may still write through the descriptor that
    // temporary.discard() closes.
    if (file->handle != nullptr) {
        sf_close(file->handle);
        file->handle = nullptr;
    }
    temporary.discard();
}

bool SndfileWriter::open(const std::filesystem::path& path, const WavFormat& wanted,
                         std::string& error, const WavTags& tags) {
    discard();
    target = path;
    format = wanted;
    dither = {};
    writtenPeak = 0.0;
    std::string reason;
    if (!temporary.create(path, reason)) return failed(reason, error);
    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = format.channels;
    info.format = sndfileFormat(format);
    if (sf_format_check(&info) == SF_FALSE) {
        return failed("libsndfile cannot write these samples in this format", error);
    }
    // SF_FALSE leaves the descriptor to `temporary`, which needs it after sf_close to put the file
    // in place.
    file->handle = sf_open_fd(temporary.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file->handle == nullptr) return failed(sf_strerror(nullptr), error);
    // Text before the first sample, as the formats' headers want it.
    if (!tags.title.empty()) sf_set_string(file->handle, SF_STR_TITLE, tags.title.c_str());
    if (!tags.software.empty()) {
        sf_set_string(file->handle, SF_STR_SOFTWARE, tags.software.c_str());
    }
    if (!tags.key.empty()) {
        const std::string comment = "key " + tags.key;
        sf_set_string(file->handle, SF_STR_COMMENT, comment.c_str());
    }
    if (tags.rootNote && format.type == FileType::aiff) {
        SF_INSTRUMENT instrument{};
        instrument.basenote = static_cast<char>(*tags.rootNote);
        // The instrument chunk's detune is whole cents, -50..50: the fraction above the
        // note rounds to the nearer note's detune.
        const double cents = static_cast<double>(tags.pitchFraction) * 100.0 / 4294967296.0;
        // For note 60, a fraction of 3221225472 is 75 cents and becomes note 61 with detune -25.
        // Exactly 50 stays with the lower note, and note 127 has none above it, so 75 is cut to 50
        // there.
        if (cents > 50.0 && *tags.rootNote < 127) {
            instrument.basenote = static_cast<char>(*tags.rootNote + 1);
            instrument.detune = static_cast<char>(std::lround(cents - 100.0));
        } else {
            instrument.detune = static_cast<char>(std::lround(std::min(cents, 50.0)));
        }
        instrument.velocity_lo = 1;
        instrument.velocity_hi = 127;
        instrument.key_lo = 0;
        instrument.key_hi = 127;
        instrument.gain = 0;
        sf_command(file->handle, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
    }
    return true;
}

bool SndfileWriter::write(const double* left, const double* right, std::size_t frames,
                          std::string& error) {
    if (file->handle == nullptr) return failed("the file is not open", error);
    const auto channels = static_cast<std::size_t>(format.channels);
    const bool integer = format.format == SampleFormat::s16 || format.format == SampleFormat::s24;
    const int bits = format.format == SampleFormat::s16 ? 16 : 24;
    const double fullScale = std::ldexp(1.0, bits - 1);
    file->integers.clear();
    file->reals.clear();
    for (std::size_t i = 0; i < frames; ++i) {
        // As WavWriter: one dither value per frame, none on digital silence.
        const double d = format.dither ? dither.next() : 0.0;
        // With one channel `right` is never read.
        for (std::size_t c = 0; c < channels; ++c) {
            const double x = c == 0 ? left[i] : right[i];
            if (integer) {
                // A zero sample goes without dither, but the frame's value has been drawn all the
                // same, so the sequence moves on one step per frame.
                const std::int32_t q = quantize(x, bits, x == 0.0 ? 0.0 : d);
                // The peak is taken after rounding: 16384 at 16 bits gives 16384 / 32768 = 0.5.
                writtenPeak = std::max(writtenPeak, std::abs(q) / fullScale);
                // libsndfile reads int samples at 32-bit full scale, so the value moves to the top
                // bits: 1 at 16 bits becomes 65536. The shift is unsigned because q may be
                // negative.
                file->integers.push_back(
                    static_cast<int>(static_cast<std::uint32_t>(q) << (32 - bits)));
            } else if (format.format == SampleFormat::f32) {
                // Narrowed first so that the peak is that of the stored float; widening it again
                // for sf_writef_double changes nothing.
                const auto narrow = static_cast<float>(x);
                writtenPeak = std::max(writtenPeak, static_cast<double>(std::abs(narrow)));
                file->reals.push_back(narrow);
            } else {
                writtenPeak = std::max(writtenPeak, std::abs(x));
                file->reals.push_back(x);
            }
        }
    }
    const auto count = static_cast<sf_count_t>(frames);
    const sf_count_t written = integer ? sf_writef_int(file->handle, file->integers.data(), count)
                                       : sf_writef_double(file->handle, file->reals.data(), count);
    if (written != count) return failed(sf_strerror(file->handle), error);
    return true;
}

bool SndfileWriter::commit(std::string& error) {
    if (file->handle == nullptr) return failed("the file is not open", error);
    sf_write_sync(file->handle);
    // Closing completes the header, so it comes before the move. The handle is cleared before
    // failed() can run, or discard would close it twice, and the error is looked up by number
    // because no handle is left to ask.
    const int closed = sf_close(file->handle);
    file->handle = nullptr;
    if (closed != 0) return failed(sf_error_number(closed), error);
    std::string reason;
    return temporary.moveTo(target, reason) || failed(reason, error);
}

#else

struct SndfileWriter::File {};
SndfileWriter::SndfileWriter() : file(std::make_unique<File>()) {}
SndfileWriter::~SndfileWriter() = default;
bool SndfileWriter::available() { return false; }
bool SndfileWriter::failed(const std::string& reason, std::string& error) {
    error = "cannot write " + target.string() + ": " + reason;
    return false;
}
void SndfileWriter::discard() noexcept {}
bool SndfileWriter::open(const std::filesystem::path& path, const WavFormat&, std::string& error,
                         const WavTags&) {
    target = path;
    return failed("this build writes WAV files only (it was built without libsndfile)", error);
}
bool SndfileWriter::write(const double*, const double*, std::size_t, std::string& error) {
    return failed("the file is not open", error);
}
bool SndfileWriter::commit(std::string& error) { return failed("the file is not open", error); }

#endif

}  // namespace tarrabel
