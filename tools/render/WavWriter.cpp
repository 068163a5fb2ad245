#include "WavWriter.h"

#include <sndfile.h>
#include <unistd.h>

#include <system_error>

namespace tarrabel {
namespace {

int sndfileFormat(SampleFormat format) {
    switch (format) {
        case SampleFormat::f64:
            return SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
        case SampleFormat::s16:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case SampleFormat::s24:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        case SampleFormat::f32:
            break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

}  // namespace

WavWriter::~WavWriter() { discard(); }

std::filesystem::path WavWriter::temporaryPath(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid());
    return temporary;
}

bool WavWriter::open(const std::filesystem::path& path, int rate, SampleFormat format,
                     std::string& error) {
    discard();
    target = path;
    temporary = temporaryPath(path);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = sndfileFormat(format);
    file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + target.string() + ": " + sf_strerror(nullptr);
        // libsndfile may leave an empty file behind when it fails after creating it.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        temporary.clear();
        return false;
    }
    // Integer formats: clip instead of wrapping around (the plug-in stays below 1).
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The float formats' PEAK chunk carries a time stamp: without it, the same
    // render always gives the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return true;
}

bool WavWriter::write(const double* left, const double* right, std::size_t frames,
                      std::string& error) {
    if (file == nullptr) {
        error = "cannot write " + target.string() + ": the file is not open";
        return false;
    }
    interleaved.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    const auto count = static_cast<sf_count_t>(frames);
    if (sf_writef_double(file, interleaved.data(), count) != count) {
        error = "cannot write " + target.string() + ": " + sf_strerror(file);
        discard();
        return false;
    }
    return true;
}

bool WavWriter::commit(std::string& error) {
    if (file == nullptr) {
        error = "cannot write " + target.string() + ": the file is not open";
        return false;
    }
    sf_write_sync(file);
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != 0) {
        error = "cannot write " + target.string() + ": " + sf_error_number(closed);
        discard();
        return false;
    }
    std::error_code failure;
    std::filesystem::rename(temporary, target, failure);
    if (failure) {
        error = "cannot write " + target.string() + ": " + failure.message();
        discard();
        return false;
    }
    temporary.clear();
    return true;
}

void WavWriter::discard() noexcept {
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    if (!temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        temporary.clear();
    }
}

}  // namespace tarrabel
