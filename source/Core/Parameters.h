// The parameter table: the single source of names, units, ranges, defaults,
// steps and groups for all 51 parameters, and the mappings between normalized
// values (0..1, what hosts, states and presets store) and plain values (what the
// engine uses). Constant and pure: safe on every thread, the audio thread included.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Core/Constants.h"

namespace tarrabel {

struct ParamSpec {
    const char* name;  // without the "A "/"B " layer prefix
    const char* unit;  // empty for unitless parameters
    double min;
    double max;
    double defaultValue;  // plain
    bool logarithmic;
    int32_t stepCount;  // 0: continuous; else the parameter has stepCount + 1 values
    int32_t unitId;
    // The parameter's CLAP id, fixed forever: hosts store it in their projects. noClapId for
    // the controls that reach CLAP builds as note and MIDI events only (bend, audition, stop).
    uint32_t clapId;
};

inline constexpr uint32_t noClapId = 0xFFFFFFFF;

inline constexpr unsigned paramCount = 51;
inline constexpr unsigned soundParamCount = 47;  // 0..46 are stored in presets

// Indices that code refers to by name.
enum ParamIndex : unsigned {
    layerBaseA = layerParam(kickA, 0),
    layerBaseB = layerParam(kickB, 0),
    masterDriveIndex = 36,
    masterToneIndex = 37,
    bitDepthIndex = 38,
    crusherMixIndex = 39,
    rumbleMixIndex = 40,
    rumbleDecayIndex = 41,
    rumbleToneIndex = 42,
    rumbleDuckingIndex = 43,
    velocitySensitivityIndex = 44,
    outputIndex = 45,
    midiTuningIndex = 46,
    pitchBendIndex = 47,
    auditionTriggerIndex = 48,
    allSoundsOffIndex = 49,
    bypassIndex = 50,
};

// Offsets of the layer parameters inside a layer (see layerParam).
enum LayerOffset : unsigned {
    enabledOffset = 0,
    levelOffset = 1,
    pitchOffset = 2,
    pitchSweepOffset = 3,
    pitchDecayOffset = 4,
    attackOffset = 5,
    holdOffset = 6,
    decayOffset = 7,
    decayCurveOffset = 8,
    clickAmountOffset = 9,
    clickLengthOffset = 10,
    clickToneOffset = 11,
    driveOffset = 12,
    toneOffset = 13,
    waveformOffset = 14,
    startDelayOffset = 15,  // "Offset": the layer starts this many ms after the hit
    phaseOffset = 16,
    polarityOffset = 17,
};

// Parameter groups (VST 3 units).
enum UnitId : int32_t {
    rootUnit = 0,
    kickAUnit = 1,
    kickBUnit = 2,
    driveUnit = 3,
    rumbleUnit = 4,
};

// One normalized value per parameter, in index order.
using SoundValues = std::array<double, paramCount>;

extern const std::array<ParamSpec, paramCount> specs;
extern const std::array<const char*, 4> waveNames;

// Normalized value of a plain value; index < 51, unchecked.
double normalized(unsigned index, double plainValue) noexcept;
// Plain value of a normalized value, rounded for stepped parameters; index < 51, unchecked.
double plain(unsigned index, double normalizedValue) noexcept;
// Text shown for a value in the host and the editor; index < 51 (callers check). UI thread.
std::string display(unsigned index, double normalizedValue);
// Decimals of the number in display()'s text of a parameter with a unit; a value in Hz from
// 1 kHz on is shown in kHz with two instead. index < 51, unchecked.
int displayDecimals(unsigned index) noexcept;

// The title hosts list: the name with "A " or "B " before a layer's parameters. UI thread.
std::string paramTitle(unsigned index);

// Every parameter at its default normalized value.
SoundValues defaultSound() noexcept;

}  // namespace tarrabel
