// Writes a stereo WAV file so that the target appears only when complete: the
// samples go to a temporary file beside it, which replaces the target on commit()
// and is removed if anything fails or commit() is never reached. Main thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderJob.h"

struct sf_private_tag;

namespace tarrabel {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    // Starts the temporary file for `target`; false with `error` set if it cannot.
    bool open(const std::filesystem::path& target, int rate, SampleFormat format,
              std::string& error);
    // Appends `frames` frames, left[i] and right[i] each.
    bool write(const double* left, const double* right, std::size_t frames, std::string& error);
    // Finishes the file and moves it over the target.
    bool commit(std::string& error);

    // The name the samples are written to before commit().
    static std::filesystem::path temporaryPath(const std::filesystem::path& target);

private:
    void discard() noexcept;

    sf_private_tag* file = nullptr;
    std::filesystem::path target;
    std::filesystem::path temporary;
    std::vector<double> interleaved;  // scratch for write()
};

}  // namespace tarrabel
