/*
 * Expands three constant tables into complete sounds. Each sound starts from defaultSound(), then
 * takes twelve layer values from a dense table, then takes a few extra values from a sparse list,
 * so a parameter named in neither table keeps its default. The tables hold plain units such as Hz,
 * ms and dB, and buildPresets() passes each number through normalized() before storing it. The
 * catalogue and the dense table are joined by position alone, while the sparse list names its row.
 * presets() keeps the finished table and hands out a reference to it.
 */
#include "Core/FactoryPresets.h"

namespace tarrabel {
namespace {

// Text and tempo of one sound. Row n here belongs to row n of layerValues, so inserting, removing
// or moving a sound means doing the same in both tables and renumbering the rows in furtherValues.
// The pointers refer to string literals, which live as long as the program, so copying them into a
// FactoryPreset is enough.
struct CatalogueRow {
    const char* name;
    const char* genre;
    const char* description;
    // Only copied into the preset: no step here derives a parameter value from it.
    int32_t tempo;
};

// clang-format off
constexpr std::array<CatalogueRow, factoryPresetCount> catalogue{{
    {"01  Warehouse 909", "Raw techno", "Punch medium, attaque claire, corps rond.", 136},
    {"02  Deep Current", "Deep techno", "Grave profond, attaque douce, queue ample.", 124},
    {"03  Hypnotic Pulse", "Hypnotic techno", "Impact sec et repetitif, grain contenu.", 138},
    {"04  Peak Time", "Peak-time techno", "Gros corps et claquement pour le club.", 140},
    {"05  Rumble Chamber", "Rumble techno", "Kick sombre et trainee grave duckee.", 138},
    {"06  Hard Concrete", "Hard techno", "Impact dur et compression par saturation.", 150},
    {"07  Industrial Press", "Industrial techno", "Texture metallique, distorsion et bits reduits.", 145},
    {"08  Schranz Driver", "Schranz", "Kick rapide, rugueux et dense.", 155},
    {"09  Acid Floor", "Acid techno", "Grave incisif pour accompagner une ligne acid.", 142},
    {"10  Dub Concrete", "Dub techno", "Corps feutre et ambiance grave longue.", 122},
    {"11  Minimal Micro", "Minimal", "Tres court, discret et precis.", 128},
    {"12  Detroit Machine", "Detroit techno", "Punch chaud, attaque vintage.", 132},
    {"13  Tech House Punch", "Tech house", "Court, rond, avec une attaque lisible.", 128},
    {"14  House Classic", "House", "Kick souple et chaleureux.", 124},
    {"15  Electro 808", "Electro / 808", "Sinus grave, longue descente, petit clic.", 120},
    {"16  Trance Lift", "Trance", "Impact plein et queue propre.", 138},
    {"17  Psytrance Tight", "Psytrance", "Balayage rapide, queue courte pour laisser la basse.", 145},
    {"18  DnB Breaker", "Drum and bass", "Impact court et claquement pour breaks rapides.", 174},
    {"19  Hardcore Impact", "Hardcore", "Saturation lourde et attaque agressive.", 180},
    {"20  Hardstyle Tail", "Hardstyle", "Attaque dure et queue tonale distordue.", 150},
}};
// clang-format on

// Every row sets these twelve layer parameters (plain values below, in this column order).
// clang-format off
constexpr std::array<unsigned, 12> layerColumns{
    layerParam(kickA, pitchOffset), layerParam(kickA, pitchSweepOffset),
    layerParam(kickA, pitchDecayOffset), layerParam(kickA, decayOffset),
    layerParam(kickA, driveOffset), layerParam(kickA, clickAmountOffset),
    layerParam(kickB, pitchOffset), layerParam(kickB, pitchSweepOffset),
    layerParam(kickB, pitchDecayOffset), layerParam(kickB, decayOffset),
    layerParam(kickB, levelOffset), layerParam(kickB, clickAmountOffset),
};
// clang-format on

// clang-format off
constexpr double layerValues[factoryPresetCount][layerColumns.size()] = {
    {52, 36, 45, 430, 7, 20, 84, 24, 18, 110, -14, 42},
    {42, 22, 72, 850, 2, 5, 67, 12, 30, 160, -22, 12},
    {49, 31, 29, 310, 9, 15, 103, 32, 10, 65, -19, 28},
    {53, 41, 39, 520, 13, 30, 92, 35, 15, 140, -11, 60},
    {46, 34, 55, 470, 12, 12, 87, 32, 14, 95, -16, 40},
    {50, 48, 31, 420, 22, 35, 116, 39, 9, 92, -13, 64},
    {45, 54, 47, 610, 25, 50, 145, 29, 17, 180, -16, 85},
    {57, 45, 23, 250, 24, 37, 135, 36, 8, 70, -13, 70},
    {52, 47, 33, 380, 17, 23, 95, 29, 12, 125, -16, 45},
    {40, 19, 82, 770, 5, 4, 62, 15, 37, 240, -25, 15},
    {58, 25, 19, 140, 3, 17, 120, 18, 7, 48, -27, 18},
    {54, 33, 50, 410, 6, 17, 80, 18, 22, 125, -20, 28},
    {50, 32, 26, 240, 8, 26, 105, 24, 9, 65, -20, 50},
    {55, 26, 51, 380, 4, 12, 83, 18, 25, 140, -22, 23},
    {38, 18, 98, 1800, 1, 6, 78, 21, 21, 60, -26, 55},
    {52, 37, 30, 380, 9, 22, 96, 31, 11, 105, -17, 60},
    {55, 46, 17, 190, 7, 14, 100, 35, 7, 55, -23, 38},
    {59, 39, 15, 165, 12, 30, 135, 29, 6, 48, -16, 73},
    {49, 57, 25, 340, 29, 55, 128, 44, 8, 98, -12, 90},
    {46, 49, 38, 780, 28, 45, 100, 42, 9, 90, -10, 83},
};
// clang-format on

// The values some rows set beyond the twelve: row number (1-based), parameter, plain value.
struct FurtherValue {
    // Matches the number at the start of the catalogue name, so 5 means "05  Rumble Chamber",
    // stored at table index 4. The range 1 to 20 is not checked when the list is applied.
    int row;
    // A full parameter index, not an offset inside a layer; the constants below combine layer and
    // offset for this purpose.
    unsigned index;
    // In the parameter's own unit. normalized() clamps it to the range in specs, so a number
    // outside that range ends up at the nearest limit.
    double plainValue;
};

constexpr unsigned toneA = layerParam(kickA, toneOffset);
constexpr unsigned decayCurveA = layerParam(kickA, decayCurveOffset);
constexpr unsigned holdA = layerParam(kickA, holdOffset);
// Waveform values are positions in waveNames: 1 selects TRIANGLE, 2 SQUARE and 3 SAW. Sounds
// without an entry keep the default 0, SINE.
constexpr unsigned waveformA = layerParam(kickA, waveformOffset);
constexpr unsigned driveB = layerParam(kickB, driveOffset);
constexpr unsigned waveformB = layerParam(kickB, waveformOffset);
constexpr unsigned startDelayB = layerParam(kickB, startDelayOffset);

// clang-format off
constexpr FurtherValue furtherValues[] = {
    {2, toneA, 1600}, {2, outputIndex, -3},
    {3, decayCurveA, 0.85}, {3, masterDriveIndex, 3},
    {4, masterDriveIndex, 5}, {4, outputIndex, -6},
    {5, rumbleMixIndex, 52}, {5, rumbleDecayIndex, 1.2}, {5, rumbleToneIndex, 230},
    {5, rumbleDuckingIndex, 97}, {5, outputIndex, -6},
    {6, holdA, 8}, {6, masterDriveIndex, 8}, {6, outputIndex, -8},
    {7, driveB, 24}, {7, waveformB, 2}, {7, masterDriveIndex, 9}, {7, bitDepthIndex, 7},
    {7, crusherMixIndex, 22}, {7, rumbleMixIndex, 14}, {7, outputIndex, -9},
    {8, waveformA, 1}, {8, masterDriveIndex, 10}, {8, bitDepthIndex, 9},
    {8, crusherMixIndex, 12}, {8, outputIndex, -8},
    {9, toneA, 4800}, {9, masterDriveIndex, 6}, {9, outputIndex, -6},
    {10, toneA, 1300}, {10, rumbleMixIndex, 38}, {10, rumbleDecayIndex, 1.8},
    {10, rumbleToneIndex, 150}, {10, rumbleDuckingIndex, 82}, {10, outputIndex, -5},
    {11, decayCurveA, 0.8}, {11, masterDriveIndex, 0}, {11, outputIndex, -2},
    {12, startDelayB, 0.6}, {12, masterToneIndex, 7800},
    {13, decayCurveA, 1.2}, {13, masterDriveIndex, 3},
    {14, toneA, 5000}, {14, masterDriveIndex, 1}, {14, outputIndex, -3},
    {15, decayCurveA, 1.2}, {15, toneA, 2400}, {15, masterDriveIndex, 0}, {15, outputIndex, -2},
    {16, decayCurveA, 1.2}, {16, masterDriveIndex, 4}, {16, outputIndex, -5},
    {17, decayCurveA, 1.35}, {17, masterDriveIndex, 1}, {17, outputIndex, -3},
    {18, decayCurveA, 0.95}, {18, masterDriveIndex, 4}, {18, outputIndex, -5},
    {19, waveformA, 3}, {19, driveB, 25}, {19, masterDriveIndex, 14}, {19, bitDepthIndex, 9},
    {19, crusherMixIndex, 18}, {19, outputIndex, -10},
    {20, holdA, 25}, {20, decayCurveA, 1.8}, {20, toneA, 3700}, {20, waveformA, 1},
    {20, driveB, 25}, {20, masterDriveIndex, 11}, {20, outputIndex, -9},
};
// clang-format on

std::array<FactoryPreset, factoryPresetCount> buildPresets() {
    // Returned by value and filled in two passes; the second relies on the first having given
    // every row its defaults.
    std::array<FactoryPreset, factoryPresetCount> table{};
    for (int n = 0; n < factoryPresetCount; ++n) {
        const CatalogueRow& row = catalogue[n];
        FactoryPreset& preset = table[n];
        // The braces follow the field order of FactoryPreset. defaultSound() fills all the values,
        // including those no table mentions: the level of layer A, for instance, stays at -6 dB in
        // all the sounds.
        preset = {row.name, row.genre, row.description, row.tempo, defaultSound()};
        // Column c of the values goes to the parameter in layerColumns[c], so both must keep the
        // same order. In row 1, column 0 is 52 Hz on a logarithmic range of 25 to 180, stored as
        // ln(52/25) / ln(180/25), about 0.371.
        for (std::size_t c = 0; c < layerColumns.size(); ++c)
            preset.values[layerColumns[c]] = normalized(layerColumns[c], layerValues[n][c]);
    }
    // Runs after the dense pass, so an entry here would win over a column for the same parameter,
    // and a later entry over an earlier one. Row 1 has no entries and therefore keeps the default
    // output of -4 dB and master drive of 2 dB.
    for (const FurtherValue& further : furtherValues)
        table[further.row - 1].values[further.index] =
            normalized(further.index, further.plainValue);
    return table;
}

}  // namespace

// The first call builds the table; later calls only return the reference. The language makes this
// initialization happen once even if several threads arrive together, the others waiting for it.
// The build reads specs, which is constant-initialized, so a call made during another file's
// static initialization finds it ready.
const std::array<FactoryPreset, factoryPresetCount>& presets() {
    static const std::array<FactoryPreset, factoryPresetCount> table = buildPresets();
    return table;
}

}  // namespace tarrabel
