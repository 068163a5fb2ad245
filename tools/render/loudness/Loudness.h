// Integrated loudness (ITU-R BS.1770, in LUFS) and true peak of a render as it is
// written, through libebur128. A mono file is measured as the sound it carries, heard on both
// speakers, so a render measures the same in one channel or two. A render shorter than one 0.4 s
// measuring block is measured as if silence filled the block. Builds without the library measure
// nothing (available() is false). The tool's main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace tarrabel {

class LoudnessMeter {
public:
    // channels: 1 or 2; `truePeaks` false leaves out the true peak (oversampling costs).
    LoudnessMeter(int rate, int channels, bool truePeaks = true);
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;
    ~LoudnessMeter();

    // Whether this build measures loudness at all.
    static bool available();

    // The next `frames` frames (`right` is ignored for one channel).
    void add(const double* left, const double* right, std::size_t frames);
    // LUFS; none for silence (below the -70 LUFS gate) or without the library.
    std::optional<double> integrated();
    // The largest true peak (oversampled, as the measure defines it) of the frames added,
    // linear; none without the library.
    std::optional<double> truePeak() const;

private:
    struct State;
    std::unique_ptr<State> state;
    int rate;
    int channels;
    std::size_t framesSeen = 0;
    std::vector<double> interleaved;  // scratch for add()
};

}  // namespace tarrabel
