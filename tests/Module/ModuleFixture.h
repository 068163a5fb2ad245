// Shared helpers of the module tests: the plug-in bundle of this build tree loaded
// through the project's host, instances set up as a DAW sets them up, and small
// measurements of rendered audio.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "Core/Parameters.h"
#include "Module.h"
#include "PluginInstance.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace tarrabel::test {

inline constexpr double testRate = 48000.0;

// The bundle built beside the tests, spelt for this platform (a Z: path under Wine).
std::filesystem::path bundlePath();
// The module, loaded once per test program.
std::shared_ptr<Module> loadedModule();

// A processor from the module, set up (rate, block, size), active and processing; null
// after a test failure.
std::unique_ptr<PluginInstance> makeProcessor(
    double rate = testRate, Steinberg::int32 maxBlock = 512,
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample64);

// Renders `frames` in blocks of `block`; returns channel 0 and expects channel 1 to be equal.
std::vector<double> renderMono(PluginInstance& plugin, std::size_t frames, std::size_t block = 64);

// Largest magnitude in [from, to).
double peak(const std::vector<double>& samples, std::size_t from, std::size_t to);
// Largest difference between two equally long signals.
double maxDifference(const std::vector<double>& a, const std::vector<double>& b);
// Sets a layer parameter of both kicks to the plain value `plainA` / `plainB` at sample 0.
void setLayerPlain(PluginInstance& plugin, unsigned offset, double plainA, double plainB);

}  // namespace tarrabel::test
