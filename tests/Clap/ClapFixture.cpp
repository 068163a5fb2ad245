/*
 * Loads the built plug-in once for the whole test program and hands out activated instances of it,
 * then renders them and compares the samples. A load or activation that fails is recorded as a
 * test failure and comes back as null, so callers check the pointer before they go on.
 */
#include "ClapFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/ComponentState.h"

namespace tarrabel::test {

std::filesystem::path hostPath(const std::string& path) {
#ifdef _WIN32
    // For example, /build/a.clap becomes Z:\build\a.clap.
    std::string spelt = "Z:" + path;
    std::replace(spelt.begin(), spelt.end(), '/', '\\');
    return std::filesystem::path(spelt);
#else
    return std::filesystem::path(path);
#endif
}

std::filesystem::path clapPath() { return hostPath(TARRABEL_CLAP); }

std::shared_ptr<ClapModule> loadedClap() {
    // Null is kept as well: a failed load is reported once, and later calls return null without
    // trying again.
    static std::shared_ptr<ClapModule> module = [] {
        std::string error;
        std::shared_ptr<ClapModule> loaded = ClapModule::load(clapPath(), error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }();
    return module;
}

std::unique_ptr<ClapInstance> makeClap(double rate, uint32_t maxBlock, bool wide) {
    std::shared_ptr<ClapModule> module = loadedClap();
    if (!module) return nullptr;
    std::string error;
    std::unique_ptr<ClapInstance> plugin = ClapInstance::create(module, error);
    if (!plugin) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    if (!plugin->activate(rate, maxBlock, wide, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return plugin;
}

std::vector<double> renderClap(ClapInstance& plugin, std::size_t frames, std::size_t block) {
    std::vector<double> left(frames), right(frames);
    std::string error;
    // Does not stop the test: after a failed render the buffer is still returned.
    EXPECT_TRUE(plugin.render(frames, block, left.data(), right.data(), error)) << error;
    EXPECT_EQ(left, right) << "the two channels differ";
    return left;
}

std::vector<uint8_t> componentBytes(const SoundValues& values) {
    return componentStateBytes(values);
}

long firstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

double peakOf(const std::vector<double>& samples) {
    double p = 0.0;
    // Starts from 0, so no samples give 0; a dip to -0.8 counts as 0.8.
    for (double s : samples) p = std::max(p, std::fabs(s));
    return p;
}

}  // namespace tarrabel::test
