// The instrument's values shared between threads: a host saves and restores states on
// other threads while the audio thread plays blocks with parameter points. Run by the
// thread sanitizer preset; every saved value is one a thread wrote, never a torn one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Dsp/FlushToZero.h"
#include "Instrument/Instrument.h"

namespace tarrabel {
namespace {

TEST(InstrumentThreads, StatesSavedAndRestoredWhileBlocksPlay) {
    Instrument instrument;
    ASSERT_TRUE(instrument.prepare(48000.0));
    instrument.activate();
    instrument.setProcessing(true);
    std::atomic<bool> done{false};
    std::atomic<int> restores{0};

    std::thread host([&] {
        for (int k = 0; !done.load(); ++k) {
            const SoundValues saved = instrument.values();
            for (double v : saved) EXPECT_TRUE(v >= 0.0 && v <= 1.0);
            instrument.restore(presets()[static_cast<std::size_t>(k % 20)].values);
            instrument.requestAudition(k % 2 == 0 ? 1.0 : 0.5);
            restores.fetch_add(1);
        }
    });
    std::vector<float> out(256);
    int taken = 0;
    // Plays until the other thread has restored a few states, however the two are scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int block = 0; block < 2000 || restores.load() < 10; ++block) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the other thread restored only " << restores.load() << " states";
            break;
        }
        const ScopedFlushToZero flushToZero;
        if (instrument.startBlock(block % 100 != 99)) ++taken;
        instrument.setParameter(outputIndex, (block % 10) / 10.0);
        instrument.noteOn(36, 1.0f);
        instrument.render(out.data(), nullptr, 0, 128);
        instrument.render(out.data(), nullptr, 128, 256);
    }
    done.store(true);
    host.join();
    EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace tarrabel
