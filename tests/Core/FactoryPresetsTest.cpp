// The factory preset table against the catalogue and the plain values of every row, typed
// here row by row: each listed value, every other parameter at its default.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "Core/FactoryPresets.h"
#include "UserPresets/PresetCodec.h"

namespace tarrabel::test {
namespace {

// One expected row of the table, kept sparse: plainValues names only the parameters that differ
// from, or are worth pinning against, the defaults in specs. A changed default therefore shifts
// the expectation of each row that does not list that index, while a listed index stays pinned to
// the number typed here.
struct ExpectedPreset {
    const char* name;
    const char* genre;
    int tempo;
    const char* description;
    // The list refers to its pairs rather than owning them. The arrays behind the rows below last
    // as long as expectedPresets itself because the rows are initialised in place at namespace
    // scope. A row built from a temporary list and copied elsewhere would be left pointing at dead
    // pairs. The order of the pairs matters only if an index repeats, when the later one wins.
    std::initializer_list<std::pair<unsigned, double>> plainValues;  // index, plain value
};

// clang-format off
const ExpectedPreset expectedPresets[] = {
    {"01  Warehouse 909", "Raw techno", 136, "Punch medium, attaque claire, corps rond.",
     {{2, 52}, {3, 36}, {4, 45}, {7, 430}, {12, 7}, {9, 20}, {20, 84}, {21, 24}, {22, 18}, {25, 110}, {19, -14}, {27, 42}}},
    {"02  Deep Current", "Deep techno", 124, "Grave profond, attaque douce, queue ample.",
     {{2, 42}, {3, 22}, {4, 72}, {7, 850}, {12, 2}, {9, 5}, {20, 67}, {21, 12}, {22, 30}, {25, 160}, {19, -22}, {27, 12}, {13, 1600}, {45, -3}}},
    {"03  Hypnotic Pulse", "Hypnotic techno", 138, "Impact sec et repetitif, grain contenu.",
     {{2, 49}, {3, 31}, {4, 29}, {7, 310}, {12, 9}, {9, 15}, {20, 103}, {21, 32}, {22, 10}, {25, 65}, {19, -19}, {27, 28}, {8, 0.85}, {36, 3}}},
    {"04  Peak Time", "Peak-time techno", 140, "Gros corps et claquement pour le club.",
     {{2, 53}, {3, 41}, {4, 39}, {7, 520}, {12, 13}, {9, 30}, {20, 92}, {21, 35}, {22, 15}, {25, 140}, {19, -11}, {27, 60}, {36, 5}, {45, -6}}},
    {"05  Rumble Chamber", "Rumble techno", 138, "Kick sombre et trainee grave duckee.",
     {{2, 46}, {3, 34}, {4, 55}, {7, 470}, {12, 12}, {9, 12}, {20, 87}, {21, 32}, {22, 14}, {25, 95}, {19, -16}, {27, 40}, {40, 52}, {41, 1.2}, {42, 230}, {43, 97}, {45, -6}}},
    {"06  Hard Concrete", "Hard techno", 150, "Impact dur et compression par saturation.",
     {{2, 50}, {3, 48}, {4, 31}, {7, 420}, {12, 22}, {9, 35}, {20, 116}, {21, 39}, {22, 9}, {25, 92}, {19, -13}, {27, 64}, {6, 8}, {36, 8}, {45, -8}}},
    {"07  Industrial Press", "Industrial techno", 145, "Texture metallique, distorsion et bits reduits.",
     {{2, 45}, {3, 54}, {4, 47}, {7, 610}, {12, 25}, {9, 50}, {20, 145}, {21, 29}, {22, 17}, {25, 180}, {19, -16}, {27, 85}, {30, 24}, {32, 2}, {36, 9}, {38, 7}, {39, 22}, {40, 14}, {45, -9}}},
    {"08  Schranz Driver", "Schranz", 155, "Kick rapide, rugueux et dense.",
     {{2, 57}, {3, 45}, {4, 23}, {7, 250}, {12, 24}, {9, 37}, {20, 135}, {21, 36}, {22, 8}, {25, 70}, {19, -13}, {27, 70}, {14, 1}, {36, 10}, {38, 9}, {39, 12}, {45, -8}}},
    {"09  Acid Floor", "Acid techno", 142, "Grave incisif pour accompagner une ligne acid.",
     {{2, 52}, {3, 47}, {4, 33}, {7, 380}, {12, 17}, {9, 23}, {20, 95}, {21, 29}, {22, 12}, {25, 125}, {19, -16}, {27, 45}, {13, 4800}, {36, 6}, {45, -6}}},
    {"10  Dub Concrete", "Dub techno", 122, "Corps feutre et ambiance grave longue.",
     {{2, 40}, {3, 19}, {4, 82}, {7, 770}, {12, 5}, {9, 4}, {20, 62}, {21, 15}, {22, 37}, {25, 240}, {19, -25}, {27, 15}, {13, 1300}, {40, 38}, {41, 1.8}, {42, 150}, {43, 82}, {45, -5}}},
    {"11  Minimal Micro", "Minimal", 128, "Tres court, discret et precis.",
     {{2, 58}, {3, 25}, {4, 19}, {7, 140}, {12, 3}, {9, 17}, {20, 120}, {21, 18}, {22, 7}, {25, 48}, {19, -27}, {27, 18}, {8, 0.8}, {36, 0}, {45, -2}}},
    {"12  Detroit Machine", "Detroit techno", 132, "Punch chaud, attaque vintage.",
     {{2, 54}, {3, 33}, {4, 50}, {7, 410}, {12, 6}, {9, 17}, {20, 80}, {21, 18}, {22, 22}, {25, 125}, {19, -20}, {27, 28}, {33, 0.6}, {37, 7800}}},
    {"13  Tech House Punch", "Tech house", 128, "Court, rond, avec une attaque lisible.",
     {{2, 50}, {3, 32}, {4, 26}, {7, 240}, {12, 8}, {9, 26}, {20, 105}, {21, 24}, {22, 9}, {25, 65}, {19, -20}, {27, 50}, {8, 1.2}, {36, 3}}},
    {"14  House Classic", "House", 124, "Kick souple et chaleureux.",
     {{2, 55}, {3, 26}, {4, 51}, {7, 380}, {12, 4}, {9, 12}, {20, 83}, {21, 18}, {22, 25}, {25, 140}, {19, -22}, {27, 23}, {13, 5000}, {36, 1}, {45, -3}}},
    {"15  Electro 808", "Electro / 808", 120, "Sinus grave, longue descente, petit clic.",
     {{2, 38}, {3, 18}, {4, 98}, {7, 1800}, {12, 1}, {9, 6}, {20, 78}, {21, 21}, {22, 21}, {25, 60}, {19, -26}, {27, 55}, {8, 1.2}, {13, 2400}, {36, 0}, {45, -2}}},
    {"16  Trance Lift", "Trance", 138, "Impact plein et queue propre.",
     {{2, 52}, {3, 37}, {4, 30}, {7, 380}, {12, 9}, {9, 22}, {20, 96}, {21, 31}, {22, 11}, {25, 105}, {19, -17}, {27, 60}, {8, 1.2}, {36, 4}, {45, -5}}},
    {"17  Psytrance Tight", "Psytrance", 145, "Balayage rapide, queue courte pour laisser la basse.",
     {{2, 55}, {3, 46}, {4, 17}, {7, 190}, {12, 7}, {9, 14}, {20, 100}, {21, 35}, {22, 7}, {25, 55}, {19, -23}, {27, 38}, {8, 1.35}, {36, 1}, {45, -3}}},
    {"18  DnB Breaker", "Drum and bass", 174, "Impact court et claquement pour breaks rapides.",
     {{2, 59}, {3, 39}, {4, 15}, {7, 165}, {12, 12}, {9, 30}, {20, 135}, {21, 29}, {22, 6}, {25, 48}, {19, -16}, {27, 73}, {8, 0.95}, {36, 4}, {45, -5}}},
    {"19  Hardcore Impact", "Hardcore", 180, "Saturation lourde et attaque agressive.",
     {{2, 49}, {3, 57}, {4, 25}, {7, 340}, {12, 29}, {9, 55}, {20, 128}, {21, 44}, {22, 8}, {25, 98}, {19, -12}, {27, 90}, {14, 3}, {30, 25}, {36, 14}, {38, 9}, {39, 18}, {45, -10}}},
    {"20  Hardstyle Tail", "Hardstyle", 150, "Attaque dure et queue tonale distordue.",
     {{2, 46}, {3, 49}, {4, 38}, {7, 780}, {12, 28}, {9, 45}, {20, 100}, {21, 42}, {22, 9}, {25, 90}, {19, -10}, {27, 83}, {6, 25}, {8, 1.8}, {13, 3700}, {14, 1}, {30, 25}, {36, 11}, {45, -9}}},
};
// clang-format on

TEST(FactoryPresets, EveryRowMatchesTheCatalogueAndItsPlainValues) {
    // Bound by reference, so the rows are checked where they are stored and not in a copy.
    const auto& table = presets();
    // Must stop the test, not just record a failure: the loop runs over the size of the real table
    // and uses the same n on expectedPresets, so a longer table would read past the end of the
    // array.
    ASSERT_EQ(table.size(), std::size(expectedPresets));
    for (std::size_t n = 0; n < table.size(); ++n) {
        // Rows are paired by position and not looked up by name, so reordering the table fails
        // here even when each row is otherwise right.
        const ExpectedPreset& expected = expectedPresets[n];
        const FactoryPreset& row = table[n];
        SCOPED_TRACE(expected.name);
        // The text fields are compared by their characters. A plain EXPECT_EQ on C strings would
        // compare addresses, which differ between two equal literals in separate files or match
        // only by luck.
        EXPECT_STREQ(row.name, expected.name);
        EXPECT_STREQ(row.genre, expected.genre);
        EXPECT_EQ(row.tempo, expected.tempo);
        EXPECT_STREQ(row.description, expected.description);

        // The full set of expected values is built in two passes, and the order matters: defaults
        // go in everywhere first, then the listed values overwrite them. In the first row index 7
        // ends at 430, while index 5, which is not listed, keeps specs[5].defaultValue.
        SoundValues plainValues{};
        for (unsigned i = 0; i < paramCount; ++i) plainValues[i] = specs[i].defaultValue;
        for (const auto& [index, value] : expected.plainValues) plainValues[index] = value;
        for (unsigned i = 0; i < paramCount; ++i) {
            // Stored as the normalized value of the plain value, nothing rounded on the way.
            EXPECT_EQ(row.values[i], normalized(i, plainValues[i])) << "parameter " << i;
            // The way back through plain() may pick up rounding, so it gets a margin that is
            // relative for large values and absolute near zero: about 4.3e-7 for 430, and 1e-9 for
            // 0. This also catches a listed value outside its range or between two steps, since it
            // would not come back unchanged.
            EXPECT_NEAR(plain(i, row.values[i]), plainValues[i],
                        1e-9 * (1 + std::abs(plainValues[i])))
                << "parameter " << i;
        }
    }
}

// The comparison is exact over the whole set of values. As the row test pins index 19 of this row
// to normalized(19, -14), defaultSound() has to hold that same number, so a default listed in the
// first row can only change together with the row.
TEST(FactoryPresets, FirstRowIsExactlyTheDefaultSound) {
    EXPECT_EQ(presets()[0].values, defaultSound());
}

TEST(FactoryPresets, TheTableIsBuiltOnceAndEveryRowIsDistinct) {
    // Compares addresses, not contents: two calls must return the same object, which lets callers
    // keep a reference or a row pointer between calls.
    EXPECT_EQ(&presets(), &presets());
    // Holds std::string copies so that duplicates are found by text. With const char* keys two
    // equal names at different addresses would both be kept.
    std::set<std::string> names;
    // n counts from 0 while the printed number counts from 1, so n = 8 expects "09  " and n = 9
    // expects "10  " without the extra zero. The inner loop over m compares only with earlier
    // rows, which covers each pair once.
    for (std::size_t n = 0; n < presets().size(); ++n) {
        const FactoryPreset& row = presets()[n];
        names.insert(row.name);
        // The name starts with its row number and two blanks.
        EXPECT_EQ(std::string(row.name).substr(0, 4),
                  std::string(n < 9 ? "0" : "") + std::to_string(n + 1) + "  ");
        // Parameters from index 47 upwards are not part of what a preset varies: each row must
        // hold the default there. A preset that needs one of them breaks this rule as well as its
        // expected row.
        for (unsigned i = 47; i < paramCount; ++i) EXPECT_EQ(row.values[i], defaultSound()[i]);
        // No two rows share a sound, so the current preset is never ambiguous.
        for (std::size_t m = 0; m < n; ++m)
            EXPECT_FALSE(sameSound(row.values, presets()[m].values)) << n << " and " << m;
    }
    // A repeated name is dropped by the set, leaving it smaller than the table.
    EXPECT_EQ(names.size(), presets().size());
}

}  // namespace
}  // namespace tarrabel::test
