// Shared helpers of the CLAP tests: Tarrabel.clap of this build tree loaded through the
// project's host, instances activated as a DAW activates them, and the state bytes the
// VST 3 build stores for a sound.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ClapInstance.h"
#include "Core/Parameters.h"

namespace tarrabel::test {

inline constexpr double clapRate = 48000.0;

std::filesystem::path clapPath();
// A path of this build's tree as the test program spells it (a Z: path under Wine).
std::filesystem::path hostPath(const std::string& path);
std::shared_ptr<ClapModule> loadedClap();

// An instance of the plug-in, active at `rate`; null after a test failure.
std::unique_ptr<ClapInstance> makeClap(double rate = clapRate, uint32_t maxBlock = 512,
                                       bool wide = false);

// Renders `frames` in blocks of `block`; returns channel 0 and expects channel 1 to equal it.
std::vector<double> renderClap(ClapInstance& plugin, std::size_t frames, std::size_t block = 512);

// The component state the VST 3 processor writes for `values`.
std::vector<uint8_t> componentBytes(const SoundValues& values);

// Index of the first sample where two renders differ, or -1 (0 for different lengths).
long firstDifference(const std::vector<double>& a, const std::vector<double>& b);
double peakOf(const std::vector<double>& samples);

}  // namespace tarrabel::test
