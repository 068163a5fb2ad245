// The LV2 plug-in's ports and URIs: one table that the plug-in's run, the Turtle writer and
// the tests read, so the bundle's description and the code cannot disagree. Constants only;
// any thread.
#pragma once

#include <array>
#include <cstdint>

#include "Plugin/Core/Parameters.h"

namespace tarrabel::lv2 {

inline constexpr const char* pluginUri = "urn:hollowfen:tarrabel";
inline constexpr const char* uiUri = "urn:hollowfen:tarrabel#ui";
// The state's one property: the same component-state bytes the VST 3 processor stores.
inline constexpr const char* componentStateUri = "urn:hollowfen:tarrabel#componentState";
// The audition trigger, an object the editor sends on the event input.
inline constexpr const char* auditionUri = "urn:hollowfen:tarrabel#audition";

// Port indices: the event input, the two outputs, then one control port per row of
// controlPorts() in its order.
enum PortIndex : uint32_t {
    eventsPort = 0,
    leftPort = 1,
    rightPort = 2,
    firstControlPort = 3,
};

// Every sound parameter (0..46) and the bypass, which LV2 hosts know as "enabled" (1 plays,
// the inverse of the parameter). Pitch bend and all sounds off come as MIDI, the audition
// from the editor: they are actions, not controls a host should list.
inline constexpr unsigned controlPortCount = soundParamCount + 1;
inline constexpr uint32_t portCount = firstControlPort + controlPortCount;

struct ControlPort {
    unsigned param;   // parameter index
    char symbol[32];  // a C identifier, unique in the plug-in
};

const std::array<ControlPort, controlPortCount>& controlPorts();

// Parameter index of control port `k` (< controlPortCount). Real-time.
constexpr unsigned portParam(unsigned k) { return k < soundParamCount ? k : bypassIndex; }

// Plain value a port carries for a parameter's normalized value, and back. The bypass port
// is inverted ("enabled"); every other port carries the parameter's plain value.
double portValue(unsigned param, double normalizedValue) noexcept;
double normalizedFromPort(unsigned param, double portValue) noexcept;

}  // namespace tarrabel::lv2
