// Real-time safety of the processor: thousands of blocks with automation, notes and
// restored states make no heap allocation on the audio thread, whether the processor
// comes from the loaded module or is linked into this program.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "Core/Parameters.h"
#include "ModuleFixture.h"
#include "Vst3/Processor.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int blocks = 6000;
constexpr int32 blockSize = 64;

std::unique_ptr<PluginInstance> linkedProcessor(std::string& error) {
    IPtr<FUnknown> object = owned(Processor::createInstance(nullptr));
    FUnknownPtr<IComponent> component(object.get());
    return PluginInstance::adopt(component, error);
}

// Sets up `plugin`, counting what the processor's setupProcessing allocates (the
// engine's delay lines) as a check that this program sees the processor's allocations.
std::size_t setUpCounting(PluginInstance& plugin, int32 sampleSize) {
    ProcessSetup setup{kRealtime, sampleSize, blockSize, 48000.0};
    std::size_t counted = 0;
    {
        CountingScope scope;
        EXPECT_EQ(plugin.processor()->setupProcessing(setup), kResultOk);
        counted = scope.count();
    }
    // Again through the host, which sizes its own buffers.
    EXPECT_EQ(plugin.setupProcessing(48000.0, blockSize, sampleSize), kResultOk);
    return counted;
}

// Renders `blocks` blocks on a new thread with a point on one parameter in every block,
// a note every 125 ms and, from this thread meanwhile, a few restored states; returns the
// allocations and releases counted on the rendering thread.
std::size_t audioThreadOperations(PluginInstance& plugin) {
    EXPECT_EQ(plugin.setActive(true), kResultOk);
    EXPECT_EQ(plugin.setProcessing(true), kResultOk);
    for (int block = 0; block < blocks; ++block) {
        const std::int64_t start = std::int64_t{block} * blockSize;
        plugin.addParameterPoint(start + block % blockSize, layerParam(kickA, pitchOffset),
                                 0.3 + 0.4 * (block % 97) / 97.0);
        if (block % 10 == 0) plugin.addParameterPoint(start + 5, allSoundsOffIndex, 0.0);
        if (block % 30 == 0)
            plugin.addParameterPoint(start + 9, auditionTriggerIndex,
                                     block % 60 == 0 ? 0.75 : 0.25);
        if (start % 6000 < blockSize)
            plugin.addNoteOn(start + 3, static_cast<int16>(30 + block % 40), 0.9f);
    }
    std::vector<std::uint8_t> state;
    EXPECT_EQ(plugin.getState(state), kResultOk);
    std::vector<double> left(static_cast<std::size_t>(blocks) * blockSize);
    std::vector<double> right(left.size());

    std::atomic<bool> done{false};
    std::size_t counted = 0;
    bool rendered = false;
    std::string error;
    error.reserve(256);
    std::thread audio([&] {
        plugin.setPlaying(true);
        {
            CountingScope scope;
            rendered = plugin.render(left.size(), blockSize, left.data(), right.data(), error);
            counted = scope.count();
        }
        done = true;
    });
    while (!done) {
        EXPECT_EQ(plugin.setState(state), kResultOk);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_TRUE(rendered) << error;
    return counted;
}

TEST(RealtimeSafety, LoadedModuleAllocatesNothingOnTheAudioThread) {
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size);
        std::string error;
        std::unique_ptr<PluginInstance> plugin = PluginInstance::create(loadedModule(), error);
        ASSERT_TRUE(plugin) << error;
        if (setUpCounting(*plugin, size) == 0)
            GTEST_SKIP() << "the module's allocations are invisible to this program (its C++ "
                            "runtime is linked in statically); see the linked-processor test";
        EXPECT_EQ(audioThreadOperations(*plugin), 0u);
    }
}

TEST(RealtimeSafety, LinkedProcessorAllocatesNothingOnTheAudioThread) {
    for (int32 size : {kSample32, kSample64}) {
        SCOPED_TRACE(size);
        std::string error;
        std::unique_ptr<PluginInstance> plugin = linkedProcessor(error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_GT(setUpCounting(*plugin, size), 0u) << "the counter sees the engine's buffers";
        EXPECT_EQ(audioThreadOperations(*plugin), 0u);
    }
}

TEST(RealtimeSafety, CounterSeesAllocationsOnItsOwnThreadOnly) {
    CountingScope scope;
    // Through a volatile pointer, so the compiler cannot drop the pair.
    std::thread other([] {
        int* volatile value = new int(1);
        delete value;
    });
    other.join();
    const std::size_t afterOtherThread = scope.count();
    int* volatile value = new int(2);
    delete value;
    EXPECT_EQ(scope.count() - afterOtherThread, 2u);
}

}  // namespace
}  // namespace tarrabel::test
