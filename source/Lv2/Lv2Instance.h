// One LV2 plug-in instance over the instrument: it translates the host's run calls, control
// ports and the events on the event input (at their frames) into the instrument, keeps the
// state as the component-state bytes and the editor's controller state, and holds no sound
// logic. The C entry points (the module's) forward to it.
// run is the host's audio thread; instantiate, activate and restore come from the host's
// set-up side, never during run; save may come from any thread, also during run.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Instrument/Instrument.h"
#include "Lv2/ByteTripleBuffer.h"
#include "Lv2/Lv2Ports.h"
#include "lv2/atom/atom.h"
#include "lv2/atom/forge.h"
#include "lv2/core/lv2.h"
#include "lv2/state/state.h"
#include "lv2/urid/urid.h"

namespace tarrabel::lv2 {

class Instance {
public:
    // Null without the host's URID map or for a rate outside 8000..384000 Hz.
    static Instance* create(double sampleRate, const LV2_Feature* const* features);

    void connect(uint32_t port, void* data) noexcept;
    void activate() noexcept;
    void run(uint32_t frames) noexcept;

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    explicit Instance(const LV2_URID_Map& map);

    void applyControlPorts() noexcept;
    void applyEvent(const LV2_Atom_Event& event) noexcept;
    void applyPosition(const LV2_Atom_Object& position) noexcept;
    void render(uint32_t from, uint32_t to) noexcept;
    void takeControllerState(const LV2_Atom_Object& message) noexcept;
    void takeFinePage(const LV2_Atom_Object& message) noexcept;
    void notifyControllerState() noexcept;

    struct Uris {
        LV2_URID atomChunk;
        LV2_URID atomObject;
        LV2_URID atomBlank;
        LV2_URID atomFloat;
        LV2_URID atomDouble;
        LV2_URID atomInt;
        LV2_URID atomLong;
        LV2_URID midiEvent;
        LV2_URID timePosition;
        LV2_URID timeSpeed;
        LV2_URID componentState;
        LV2_URID controllerState;
        LV2_URID stateRequest;
        LV2_URID audition;
        LV2_URID finePage;
    };

    Uris uris{};
    Instrument instrument;
    const LV2_Atom_Sequence* events = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    LV2_Atom_Forge forge{};
    float* left = nullptr;
    float* right = nullptr;
    std::array<const float*, controlPortCount> controls{};
    // The value each control port had when last applied: a port only acts when it changes,
    // so a restored state keeps its exact values while the host shows them rounded to float.
    std::array<float, controlPortCount> appliedPort{};
    // The edit controller's state the editor last sent (or a restore brought): the writer's
    // own copy, written by run and restore, which the editor is sent on request, and the
    // same handed to save.
    std::vector<uint8_t> controllerState;
    ByteTripleBuffer<maxControllerStateBytes> savedControllerState;
    std::atomic<bool> editorWaiting{false};  // the editor asked, or a restore changed it
    // The page the editor last showed; run's alone, kept in no state (Lv2Ports.h).
    int32_t finePage = 0;
};

}  // namespace tarrabel::lv2
