/*
 * Translates LV2's ports, atom events and state calls into Instrument calls. Each run takes in a
 * restored state, then changed control ports, then renders between events so that each event acts
 * at its own frame, and last answers a waiting editor on the notify port. The controller state is
 * carried as plain bytes: run and restore keep a working copy in controllerState and publish it to
 * a triple buffer, from which save reads without touching the working copy.
 */
#include "Lv2/Lv2Instance.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Core/ComponentState.h"
#include "Dsp/FlushToZero.h"
#include "EditorModel/PresetSession.h"
#include "lv2/atom/util.h"
#include "lv2/midi/midi.h"
#include "lv2/time/time.h"

namespace tarrabel::lv2 {
namespace {

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    // The feature list ends with a null pointer, and the list itself may be null; both end the
    // search.
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*>((*f)->data);
    return nullptr;
}

}  // namespace

Instance* Instance::create(double sampleRate, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = findMap(features);
    // The rate is checked before anything is allocated, which is why the result of prepare below
    // needs no check.
    if (map == nullptr || !Instrument::supportsSampleRate(sampleRate)) return nullptr;
    auto* instance = new (std::nothrow) Instance(*map);
    if (instance == nullptr) return nullptr;
    instance->instrument.prepare(sampleRate);
    return instance;
}

Instance::Instance(const LV2_URID_Map& map) {
    auto urid = [&map](const char* uri) { return map.map(map.handle, uri); };
    // The values are matched by position, so this order has to follow the order of the members of
    // uris.
    uris = {urid(LV2_ATOM__Chunk), urid(LV2_ATOM__Object),    urid(LV2_ATOM__Blank),
            urid(LV2_ATOM__Float), urid(LV2_ATOM__Double),    urid(LV2_ATOM__Int),
            urid(LV2_ATOM__Long),  urid(LV2_MIDI__MidiEvent), urid(LV2_TIME__Position),
            urid(LV2_TIME__speed), urid(componentStateUri),   urid(controllerStateUri),
            urid(stateRequestUri), urid(auditionUri),         urid(finePageUri)};
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
    // Reserved once so that takeControllerState can assign up to this size on the audio thread
    // without allocating.
    controllerState.reserve(maxControllerStateBytes);
    // The ports are taken to stand at the defaults the instrument starts with, so a port that
    // holds its default in the first run does not count as a change.
    const SoundValues defaults = defaultSound();
    for (unsigned k = 0; k < controlPortCount; ++k)
        appliedPort[k] = static_cast<float>(portValue(portParam(k), defaults[portParam(k)]));
    controlPorts();  // built here, off the audio thread
}

// Only the pointer is kept here; the data behind it is read or written in run. An unconnected port
// stays null, which run allows for, and an unknown port number is ignored.
void Instance::connect(uint32_t port, void* data) noexcept {
    switch (port) {
        case eventsPort:
            events = static_cast<const LV2_Atom_Sequence*>(data);
            return;
        case leftPort:
            left = static_cast<float*>(data);
            return;
        case rightPort:
            right = static_cast<float*>(data);
            return;
        case notifyPort:
            notify = static_cast<LV2_Atom_Sequence*>(data);
            return;
        default:
            if (port >= firstControlPort && port < portCount)
                controls[port - firstControlPort] = static_cast<const float*>(data);
            return;
    }
}

void Instance::activate() noexcept { instrument.activate(); }

void Instance::applyControlPorts() noexcept {
    for (unsigned k = 0; k < controlPortCount; ++k) {
        if (controls[k] == nullptr) continue;
        const float value = *controls[k];
        // Only a port that moved is applied, so a port at rest does not undo in every run what
        // MIDI has set since. NaN differs from everything and is stopped by the finite check,
        // leaving the last good value in place.
        if (value == appliedPort[k] || !std::isfinite(value)) continue;
        appliedPort[k] = value;
        const unsigned param = portParam(k);
        instrument.setParameter(param, normalizedFromPort(param, value));
    }
}

void Instance::applyPosition(const LV2_Atom_Object& position) noexcept {
    const LV2_Atom* speed = nullptr;
    lv2_atom_object_get(&position, uris.timeSpeed, &speed, 0);
    // A position without a speed, or with one of another type, leaves the transport as it was.
    if (speed == nullptr || speed->type != uris.atomFloat) return;
    // Any speed other than zero counts as playing, backwards included.
    instrument.transport(reinterpret_cast<const LV2_Atom_Float*>(speed)->body != 0.0f);
}

void Instance::applyEvent(const LV2_Atom_Event& event) noexcept {
    const LV2_Atom& body = event.body;
    if (body.type == uris.midiEvent) {
        // An atom's body follows directly after its header, so the MIDI bytes start one LV2_Atom
        // further on.
        instrument.midi(reinterpret_cast<const uint8_t*>(&body + 1), body.size);
        return;
    }
    // Blank is the older atom type for objects and has the same layout, so hosts that still send
    // it are served too.
    if (body.type != uris.atomObject && body.type != uris.atomBlank) return;
    const auto& object = reinterpret_cast<const LV2_Atom_Object&>(body);
    if (object.body.otype == uris.timePosition)
        applyPosition(object);
    else if (object.body.otype == uris.audition)
        instrument.audition();
    else if (object.body.otype == uris.controllerState)
        takeControllerState(object);
    else if (object.body.otype == uris.stateRequest)
        editorWaiting.store(true, std::memory_order_relaxed);
    else if (object.body.otype == uris.finePage)
        takeFinePage(object);
}

void Instance::takeFinePage(const LV2_Atom_Object& message) noexcept {
    const LV2_Atom* page = nullptr;
    lv2_atom_object_get(&message, uris.finePage, &page, 0);
    // The size is checked along with the type, before the body is read as an integer.
    if (page == nullptr || page->type != uris.atomInt || page->size != sizeof(int32_t)) return;
    const int32_t shown = reinterpret_cast<const LV2_Atom_Int*>(page)->body;
    if (shown >= 0 && shown < PresetSession::finePageCount) finePage = shown;
}

void Instance::takeControllerState(const LV2_Atom_Object& message) noexcept {
    const LV2_Atom* bytes = nullptr;
    // The same URID names both the message's type and the property that holds the bytes.
    lv2_atom_object_get(&message, uris.controllerState, &bytes, 0);
    if (bytes == nullptr || bytes->type != uris.atomChunk || bytes->size > maxControllerStateBytes)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes + 1);
    controllerState.assign(data, data + bytes->size);  // within the reserved capacity
    // Published at once, so that a save during this or a later run finds the new bytes. An empty
    // chunk is accepted too and makes save store no controller state.
    savedControllerState.publish(controllerState.data(), controllerState.size());
}

// The controller state, as one event on the notification output, for the editor.
void Instance::notifyControllerState() noexcept {
    // The request is cleared only when there is an output to answer on; without one it waits for a
    // later run.
    if (notify == nullptr || !editorWaiting.exchange(false, std::memory_order_relaxed)) return;
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &frame, 0, uris.controllerState);
    lv2_atom_forge_key(&forge, uris.controllerState);
    // This writes only the chunk's header; the write after it adds the bytes and the padding that
    // atoms need before the next key.
    lv2_atom_forge_atom(&forge, static_cast<uint32_t>(controllerState.size()), uris.atomChunk);
    lv2_atom_forge_write(&forge, controllerState.data(),
                         static_cast<uint32_t>(controllerState.size()));
    lv2_atom_forge_key(&forge, uris.finePage);
    lv2_atom_forge_int(&forge, finePage);
    lv2_atom_forge_pop(&forge, &frame);
}

void Instance::run(uint32_t frames) noexcept {
    const ScopedFlushToZero flushToZero;
    // LV2 hosts report the transport by events at their frames, not per run.
    if (instrument.startBlock(std::nullopt)) {
        // After a restore the ports are compared with the restored sound: a port that already
        // holds the restored value applies nothing, while one that differs is applied just below
        // and wins over the state.
        for (unsigned k = 0; k < controlPortCount; ++k) {
            const unsigned param = portParam(k);
            appliedPort[k] = static_cast<float>(portValue(param, instrument.value(param)));
        }
    }
    applyControlPorts();
    LV2_Atom_Forge_Frame notifyFrame;
    if (notify != nullptr) {
        // The host says in the atom's size how much room the output has.
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notify), notify->atom.size);
        // Writing the head replaces the size field that held the output's room, so the room has to
        // be read before this.
        lv2_atom_forge_sequence_head(&forge, &notifyFrame, 0);
    }

    uint32_t done = 0;
    if (events != nullptr) {
        // With 64 frames and 32 already rendered, an event at frame 10 acts at 32 and one at 100
        // acts at 64. Events that share a frame give empty spans, which render skips, and so act
        // in the order they arrive.
        LV2_ATOM_SEQUENCE_FOREACH(events, event) {
            // Frames out of order or past the block act at the earliest frame still open.
            const auto at = static_cast<uint32_t>(
                std::clamp<int64_t>(event->time.frames, done, static_cast<int64_t>(frames)));
            instrument.render(left, right, done, at);
            done = at;
            applyEvent(*event);
        }
    }
    // Renders what is left after the last event, or the whole block when there was none.
    instrument.render(left, right, done, frames);
    if (notify != nullptr) {
        // Comes after the events, so a request or a new controller state from this run is already
        // answered in it; the pop then closes the sequence opened above.
        notifyControllerState();
        lv2_atom_forge_pop(&forge, &notifyFrame);
    }
}

LV2_State_Status Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    // The values come from atomics, so they can be read while run is changing them.
    const std::vector<uint8_t> bytes = componentStateBytes(instrument.values());
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    const LV2_State_Status status =
        store(handle, uris.componentState, bytes.data(), bytes.size(), uris.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) return status;
    std::size_t size = 0;
    const uint8_t* controller = savedControllerState.latest(size);
    // No controller state is stored when there is none, and restore takes its absence as a preset
    // to forget.
    if (size == 0) return LV2_STATE_SUCCESS;
    return store(handle, uris.controllerState, controller, size, uris.atomChunk, flags);
}

LV2_State_Status Instance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, uris.componentState, &size, &type, &flags);
    // Each refusal up to the end of this check comes before anything is changed, so a state that
    // cannot be read leaves the sound and the remembered preset as they were.
    if (data == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != uris.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    SoundValues values{};
    if (!readComponentState(static_cast<const uint8_t*>(data), size, values))
        return LV2_STATE_ERR_UNKNOWN;

    // The remembered preset comes with it; a state without one (a factory preset) forgets it.
    const void* controller = retrieve(handle, uris.controllerState, &size, &type, &flags);
    // An unusable controller state does not fail the restore; the sound is still taken, with no
    // preset remembered.
    const bool usable =
        controller != nullptr && type == uris.atomChunk && size <= maxControllerStateBytes;
    const auto* bytes = static_cast<const uint8_t*>(controller);
    if (usable)
        controllerState.assign(bytes, bytes + size);
    else
        controllerState.clear();
    // The buffer allows one writer at a time and run is the other one, so restore must not overlap
    // run. Empty bytes are published too, or save would store the earlier preset again.
    savedControllerState.publish(controllerState.data(), controllerState.size());
    // The next run with a connected notify port then tells the editor of the change without being
    // asked.
    editorWaiting.store(true);
    instrument.restore(values);
    return LV2_STATE_SUCCESS;
}

}  // namespace tarrabel::lv2
