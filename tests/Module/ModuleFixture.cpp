/*
 * Gives the tests ready plug-in instances from one shared module, and renders and measures their
 * output. makeProcessor takes the module from loadedModule, which loads the bundle on first use,
 * then creates an instance and sets it up. Problems on the way are recorded as test failures and
 * come back as null, so callers check the pointer before using it.
 */
#include "ModuleFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Parameters.h"

namespace tarrabel::test {

std::filesystem::path bundlePath() {
#ifdef _WIN32
    // Wine's Z: drive is the Unix root.
    std::string path = "Z:" + std::string(TARRABEL_BUNDLE);
    // Turns a Unix path such as /a/b, now Z:/a/b, into Z:\a\b.
    std::replace(path.begin(), path.end(), '/', '\\');
    return std::filesystem::path(path);
#else
    return std::filesystem::path(TARRABEL_BUNDLE);
#endif
}

std::shared_ptr<Module> loadedModule() {
    // Runs once per process. A failed load is remembered too: the error is reported only in the
    // test that asked first, and later callers just get null.
    static std::shared_ptr<Module> module = [] {
        std::string error;
        std::shared_ptr<Module> loaded = Module::load(bundlePath(), error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }();
    return module;
}

std::unique_ptr<PluginInstance> makeProcessor(double rate, Steinberg::int32 maxBlock,
                                              Steinberg::int32 sampleSize) {
    std::shared_ptr<Module> module = loadedModule();
    if (!module) return nullptr;
    std::string error;
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(module, error);
    if (!plugin) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    if (!plugin->setup(rate, maxBlock, sampleSize, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return plugin;
}

std::vector<double> renderMono(PluginInstance& plugin, std::size_t frames, std::size_t block) {
    std::vector<double> left(frames), right(frames);
    std::string error;
    EXPECT_TRUE(plugin.render(frames, block, left.data(), right.data(), error)) << error;
    // Exact comparison, which also fails on a NaN, as NaN is unequal to itself. Callers can then
    // work with the left channel alone.
    EXPECT_EQ(left, right) << "the two channels differ";
    return left;
}

double peak(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    double largest = 0.0;
    // The end is clamped to the samples present; an empty range gives 0.
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        largest = std::max(largest, std::fabs(samples[i]));
    return largest;
}

double maxDifference(const std::vector<double>& a, const std::vector<double>& b) {
    EXPECT_EQ(a.size(), b.size());
    double largest = 0.0;
    // After a size mismatch has been reported, only the common length is compared, so neither
    // vector is read past its end.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

void setLayerPlain(PluginInstance& plugin, unsigned offset, double plainA, double plainB) {
    const unsigned a = layerParam(kickA, offset);
    const unsigned b = layerParam(kickB, offset);
    // Each layer's value is normalized with its own parameter index. The points are queued for
    // time 0, so they belong before the first rendered block.
    plugin.addParameterPoint(0, a, normalized(a, plainA));
    plugin.addParameterPoint(0, b, normalized(b, plainB));
}

}  // namespace tarrabel::test
