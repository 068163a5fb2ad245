/*
 * Checks how sample files are spread over MIDI keys and velocities, and how the result is written
 * for samplers. Generated kits go through the mapping, and the regions are tested by trying the
 * key and velocity pairs one by one instead of comparing with fixed ranges. The sampler tests then
 * cover relative sample paths and characters that one text format refuses and another accepts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kit/KitMapping.h"
#include "kit/SamplerFiles.h"

namespace tarrabel {
namespace {

std::vector<KitEntry> grid(const std::vector<int>& notes, const std::vector<double>& velocities) {
    std::vector<KitEntry> files;
    for (const int note : notes) {
        for (const double v : velocities) {
            KitEntry f;
            // Note 36 at 0.25 gives "kit/n36 v0.250000.wav". The names must differ, as the mapping
            // test finds a region's entry by its file name.
            f.file = "kit/n" + std::to_string(note) + " v" + std::to_string(v) + ".wav";
            f.note = note;
            f.velocity = v;
            files.push_back(f);
        }
    }
    return files;
}

TEST(KitMapping, EveryKeyAndVelocityPlaysExactlyOneFileOfItsOwnNoteAndLayer) {
    const std::vector<std::pair<std::vector<int>, std::vector<double>>> cases = {
        {{36}, {1.0}},           {{36, 48, 60}, {0.25, 0.5, 0.75, 1.0}},
        {{0, 127}, {0.01, 1.0}}, {{60, 61}, {0.3}},
        {{24, 100}, {0.9, 0.1}},  // layers given in any order
    };
    for (const auto& [notes, velocities] : cases) {
        const std::vector<KitEntry> files = grid(notes, velocities);
        std::string error;
        const std::vector<KitRegion> regions = mapRegions(files, error);
        ASSERT_EQ(regions.size(), files.size()) << error;
        for (int key = 0; key <= 127; ++key) {
            // Starts at 1 because a MIDI note-on with velocity 0 means note-off.
            for (int vel = 1; vel <= 127; ++vel) {
                int hits = 0;
                for (const KitRegion& r : regions) {
                    // Adds 1 for a region holding the pair: a total of 0 is a gap, 2 or more an
                    // overlap.
                    hits += r.loKey <= key && key <= r.hiKey && r.loVel <= vel && vel <= r.hiVel;
                }
                ASSERT_EQ(hits, 1) << "key " << key << " velocity " << vel;
            }
        }
        std::set<std::filesystem::path> mapped;
        for (const KitRegion& r : regions) {
            const auto file = std::find_if(files.begin(), files.end(),
                                           [&](const KitEntry& f) { return f.file == r.file; });
            ASSERT_NE(file, files.end());
            EXPECT_EQ(r.rootKey, file->note);
            EXPECT_TRUE(r.loKey <= file->note && file->note <= r.hiKey);
            // Entries hold velocity as a fraction, regions as MIDI numbers, so it is converted
            // before comparing.
            const int own = midiVelocity(file->velocity);
            EXPECT_TRUE(r.loVel <= own && own <= r.hiVel) << r.file;
            mapped.insert(r.file);
        }
        // Regions and files are equal in number, so a full set means no file was left out or used
        // twice.
        EXPECT_EQ(mapped.size(), files.size());
    }
}

TEST(SamplerFiles, SamplePathsAreRelativeToTheMappingFile) {
    const auto here = std::filesystem::current_path();
    // Covers an empty folder, a nested file, an absolute file against a relative folder, and a
    // file outside the folder, which needs "../".
    const struct {
        std::filesystem::path file, folder;
        const char* path;
    } cases[] = {
        {"Kick v050.wav", "", "Kick v050.wav"},  // both in the working folder
        {"kit/a.wav", "kit", "a.wav"},
        {"kit/sub/a.wav", "kit", "sub/a.wav"},
        {here / "kit" / "a.wav", "kit", "a.wav"},
        {"a.wav", "kit", "../a.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(samplePath(c.file, c.folder), c.path) << c.file;
}

// 0.001 and 0.002 both become MIDI velocity 1, so no key press could choose between them. The
// refusal is an empty result plus a message.
TEST(KitMapping, LayersOnOneMidiVelocityAreRefused) {
    std::string error;
    EXPECT_TRUE(mapRegions(grid({36}, {0.001, 0.002}), error).empty());
    EXPECT_NE(error.find("fall on one note and MIDI velocity (1)"), std::string::npos) << error;
}

TEST(SamplerFiles, NamesTheFormatsCannotHoldAreRefusedOrEscaped) {
    SamplerKit kit;
    kit.name = "Kick & \"Sub\"";
    kit.folder = "kit";
    kit.files = grid({36}, {1.0});
    // The equals sign makes sfzText return nothing, yet dsPresetText keeps it as it is and escapes
    // only the ampersand and quotes in the kit name.
    kit.files[0].file = "kit/a=b.wav";
    std::string error;
    EXPECT_EQ(sfzText(kit, error), "");
    EXPECT_NE(error.find("'='"), std::string::npos) << error;
    error.clear();
    const std::string xml = dsPresetText(kit, error);
    EXPECT_NE(xml.find("name=\"Kick &amp; &quot;Sub&quot;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("path=\"a=b.wav\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace tarrabel
