// A second integrated-loudness measure (ITU-R BS.1770-4) written for the tests, apart
// from the library the tool uses, so that the two can check each other: K-weighting as
// two biquads made for the rate, 400 ms blocks every 100 ms, the absolute gate at
// -70 LUFS and the relative gate 10 LU below. Stereo. Test helper.
#pragma once

#include <optional>
#include <vector>

namespace tarrabel::test {

// LUFS of the two channels at `rate`; none when no block passes the gates. A signal
// shorter than one block is measured as if silence filled the block.
std::optional<double> integratedLoudness(const std::vector<double>& left,
                                         const std::vector<double>& right, double rate);

}  // namespace tarrabel::test
