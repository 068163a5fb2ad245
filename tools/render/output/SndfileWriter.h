// Writes a FLAC or AIFF file through libsndfile, as WavWriter writes a WAV: into a
// temporary file that takes the target's place on commit(), integer samples rounded
// (and dithered) exactly as WavWriter rounds them, so the files hold the same samples.
// FLAC carries the title, the tool and the key as Vorbis comments; AIFF carries them as
// text chunks and the key's note in its instrument chunk. Builds without libsndfile write
// none (available() is false). Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "output/TemporaryFile.h"
#include "output/WavChunks.h"
#include "output/WavWriter.h"

namespace tarrabel {

class SndfileWriter {
public:
    SndfileWriter();
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;
    ~SndfileWriter();

    static bool available();

    // `format.type` is flac (s16 or s24) or aiff (any sample type); not standard output.
    bool open(const std::filesystem::path& target, const WavFormat& format, std::string& error,
              const WavTags& tags = {});
    bool write(const double* left, const double* right, std::size_t frames, std::string& error);
    bool commit(std::string& error);
    double peak() const { return writtenPeak; }

private:
    bool failed(const std::string& reason, std::string& error);
    void discard() noexcept;

    struct File;
    std::unique_ptr<File> file;
    std::filesystem::path target;
    TemporaryFile temporary;
    WavFormat format;
    TriangularDither dither;
    double writtenPeak = 0.0;
};

}  // namespace tarrabel
