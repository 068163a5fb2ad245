#include <atomic>
#include <thread>

#include "PresetFileFixtures.h"

namespace tarrabel::testing {
namespace {

using ConcurrentSave = ScratchFolder;

// Several saves to one target at once: each takes its own temporary name, and the
// target ends up as one complete preset, the last one renamed. POSIX renames onto one
// target never collide; Windows may refuse a rename while another replaces the same
// file, and such a save must then fail as any failed rename does.
TEST_F(ConcurrentSave, OneTargetEndsAsOneCompletePreset) {
    constexpr int writers = 6;
    constexpr int rounds = 15;
    const fs::path target = folder / "Shared.tarrabel";
    std::vector<UserPreset> presets;
    presets.reserve(writers);
    for (int i = 0; i < writers; ++i) {
        presets.push_back(samplePreset("Writer " + std::to_string(i), i / 10.0));
    }
    std::string error;
    ASSERT_TRUE(writePresetFile(target, presets[0], error)) << error;

    std::vector<int> saved(writers, 0);
    std::atomic<int> failures{0};
    std::atomic<int> wrongMessages{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    threads.reserve(writers);
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < rounds; ++round) {
                std::string message;
                if (writePresetFile(target, presets[i], message)) {
                    ++saved[i];
                } else {
                    ++failures;
                    if (message != "Cannot finish saving. The previous preset was preserved.") {
                        ++wrongMessages;
                    }
                }
            }
        });
    }
#ifndef _WIN32
    // Readers never see a partial file. (On Windows an open reader blocks the rename.)
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (writing) {
            UserPreset preset;
            std::string message;
            if (!readPresetFile(target, preset, message)) {
                ++badReads;
            }
        }
    });
#endif
    for (auto& thread : threads) {
        thread.join();
    }
    writing = false;
#ifndef _WIN32
    reader.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(failures, 0);
#endif
    EXPECT_EQ(wrongMessages, 0);
    EXPECT_LT(failures, writers * rounds);

    UserPreset result;
    ASSERT_TRUE(readPresetFile(target, result, error)) << error;
    bool matched = false;
    for (int i = 0; i < writers; ++i) {
        const UserPreset& preset = presets[i];
        if (preset.name == result.name && (saved[i] > 0 || i == 0)) {
            matched = true;
            for (unsigned k = 0; k < soundParamCount; ++k) {
                EXPECT_EQ(result.values[k], preset.values[k]) << k;
            }
        }
    }
    EXPECT_TRUE(matched) << result.name;
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"Shared.tarrabel"});
}

}  // namespace
}  // namespace tarrabel::testing
