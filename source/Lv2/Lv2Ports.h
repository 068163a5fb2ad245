// The LV2 plug-in's ports and URIs: one table that the plug-in's run, the Turtle writer and
// the tests read, so the bundle's description and the code cannot disagree. Constants only;
// any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Core/Parameters.h"

namespace tarrabel::lv2 {

inline constexpr const char* pluginUri = "urn:hollowfen:tarrabel";
inline constexpr const char* uiUri = "urn:hollowfen:tarrabel#ui";
// The state's one property: the same component-state bytes the VST 3 processor stores.
inline constexpr const char* componentStateUri = "urn:hollowfen:tarrabel#componentState";
// The state's second property and the message that carries it between editor and plug-in:
// the edit controller's own state (the remembered user preset), which the editor keeps and
// an LV2 host can only store with the plug-in.
inline constexpr const char* controllerStateUri = "urn:hollowfen:tarrabel#controllerState";
// The editor's request, when it opens, for the controller state the plug-in holds.
inline constexpr const char* stateRequestUri = "urn:hollowfen:tarrabel#stateRequest";
// The audition trigger, an object the editor sends on the event input.
inline constexpr const char* auditionUri = "urn:hollowfen:tarrabel#audition";
// The fine-control page (an Int, 0..2) the instance's last editor showed: the editor sends
// it when its page changes, the plug-in keeps it for the instance's life (in no state) and
// hands it back beside the controller state, so that a new editor opens on it.
inline constexpr const char* finePageUri = "urn:hollowfen:tarrabel#finePage";

// Controller states above this size are refused (a remembered preset needs far less).
inline constexpr std::size_t maxControllerStateBytes = 16384;

// Port indices: the event input, the two outputs, the notification output to the editor,
// then one control port per row of controlPorts() in its order.
enum PortIndex : uint32_t {
    eventsPort = 0,
    leftPort = 1,
    rightPort = 2,
    notifyPort = 3,
    firstControlPort = 4,
};

// Every sound parameter (0..46) and the bypass, which LV2 hosts know as "enabled" (1 plays,
// the inverse of the parameter). Pitch bend and all sounds off come as MIDI, the audition
// from the editor: they are actions, not controls a host should list.
inline constexpr unsigned controlPortCount = soundParamCount + 1;
// The bypass port's name: hosts show the "enabled" port as a switch that is on while the
// plug-in plays, so its name says which way round it is the VST 3 build's "Bypass".
inline constexpr const char* enabledPortName = "Enabled (Bypass off)";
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
