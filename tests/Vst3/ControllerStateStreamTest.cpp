// The controller's own state stream: whatever the writer stores, the reader gives back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Vst3/ControllerState.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel {
namespace {

UserPreset randomPreset(std::string name, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    UserPreset preset{std::move(name), {}};
    for (double& value : preset.values) value = unit(random);
    return preset;
}

TEST(ControllerStateStream, RoundTripsTheRememberedPreset) {
    UserPreset edges{"Edges", defaultSound()};
    edges.values[0] = 0.0;
    edges.values[23] = -0.0;
    edges.values[46] = 1.0;
    std::string longest;
    while (longest.size() + 2 <= maxPresetNameBytes) longest += "\xC3\xA9";  // 512 bytes of é
    const UserPreset cases[] = {
        UserPreset{},  // nothing remembered
        UserPreset{"Kick", defaultSound()},
        edges,
        randomPreset("Fat \xE2\x99\xAA", 7),
        randomPreset(longest, 11),
    };
    for (const UserPreset& saved : cases) {
        SCOPED_TRACE(saved.name);
        Steinberg::MemoryStream stream;
        ASSERT_EQ(writeControllerState(&stream, saved), Steinberg::kResultOk);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        UserPreset restored{"stale", {}};
        ASSERT_TRUE(readControllerState(&stream, restored));
        EXPECT_EQ(restored.name, saved.name);
        for (unsigned i = 0; i < paramCount; ++i) {
            // Only the sound belongs to a preset: the rest comes back at its defaults.
            const double expected = i < soundParamCount ? saved.values[i] : defaultSound()[i];
            EXPECT_EQ(std::signbit(restored.values[i]), std::signbit(expected)) << i;
            EXPECT_EQ(restored.values[i], expected) << i;
        }
        Steinberg::int64 end = 0;
        stream.tell(&end);
        EXPECT_EQ(end, static_cast<Steinberg::int64>(stream.getSize()));  // read to the end
    }
}

}  // namespace
}  // namespace tarrabel
