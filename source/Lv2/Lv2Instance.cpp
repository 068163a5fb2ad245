#include "Lv2/Lv2Instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Core/Constants.h"
#include "Dsp/FlushToZero.h"
#include "EditorModel/PresetSession.h"
#include "Vst3/ComponentState.h"
#include "lv2/atom/util.h"
#include "lv2/midi/midi.h"
#include "lv2/time/time.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel::lv2 {
namespace {

// MIDI controllers that stop every sound: all sound off and all notes off.
constexpr uint8_t allSoundOffController = 120;
constexpr uint8_t allNotesOffController = 123;

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*>((*f)->data);
    return nullptr;
}

}  // namespace

Instance* Instance::create(double sampleRate, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = findMap(features);
    if (map == nullptr || !std::isfinite(sampleRate) || sampleRate < minSampleRate ||
        sampleRate > maxSampleRate)
        return nullptr;
    auto* instance = new (std::nothrow) Instance(*map);
    if (instance == nullptr) return nullptr;
    instance->engine.prepare(sampleRate);
    instance->syncState();
    instance->engine.reset();
    return instance;
}

Instance::Instance(const LV2_URID_Map& map) {
    auto urid = [&map](const char* uri) { return map.map(map.handle, uri); };
    uris = {urid(LV2_ATOM__Chunk), urid(LV2_ATOM__Object),    urid(LV2_ATOM__Blank),
            urid(LV2_ATOM__Float), urid(LV2_ATOM__Double),    urid(LV2_ATOM__Int),
            urid(LV2_ATOM__Long),  urid(LV2_MIDI__MidiEvent), urid(LV2_TIME__Position),
            urid(LV2_TIME__speed), urid(componentStateUri),   urid(controllerStateUri),
            urid(stateRequestUri), urid(auditionUri),         urid(finePageUri)};
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
    controllerState.reserve(maxControllerStateBytes);
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) latest[i].store(defaults[i]);
    for (unsigned k = 0; k < controlPortCount; ++k)
        appliedPort[k] = static_cast<float>(portValue(portParam(k), defaults[portParam(k)]));
    controlPorts();  // built here, off the audio thread
}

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

void Instance::activate() noexcept {
    syncState();
    engine.reset();
    playing = false;
}

void Instance::syncState() noexcept {
    SoundValues values{};
    for (unsigned i = 0; i < paramCount; ++i) values[i] = latest[i].load(std::memory_order_relaxed);
    engine.setSound(values);
}

void Instance::applyParameter(unsigned index, double value) noexcept {
    const double v = clampUnit(value);
    latest[index].store(v, std::memory_order_relaxed);
    engine.setParameter(index, v);
}

void Instance::applyControlPorts() noexcept {
    for (unsigned k = 0; k < controlPortCount; ++k) {
        if (controls[k] == nullptr) continue;
        const float value = *controls[k];
        if (value == appliedPort[k] || !std::isfinite(value)) continue;
        appliedPort[k] = value;
        const unsigned param = portParam(k);
        applyParameter(param, normalizedFromPort(param, value));
    }
}

void Instance::applyMidi(const uint8_t* message, uint32_t size) noexcept {
    if (size < 3) return;
    const uint8_t status = message[0] & 0xF0;
    const uint8_t channel = message[0] & 0x0F;
    const uint8_t data1 = message[1] & 0x7F;
    const uint8_t data2 = message[2] & 0x7F;
    switch (status) {
        case LV2_MIDI_MSG_NOTE_ON:
            // The velocity as VST 3 hosts hand it over (a float), so both builds play a MIDI
            // note alike.
            if (data2 > 0) engine.noteOn(data1, static_cast<float>(data2) / 127.0f);
            return;
        case LV2_MIDI_MSG_BENDER:
            // Bend and the stop controllers on the first channel, as the VST 3 build maps them.
            if (channel == 0) applyParameter(pitchBendIndex, (data1 | (data2 << 7)) / 16383.0);
            return;
        case LV2_MIDI_MSG_CONTROLLER:
            if (channel == 0 && (data1 == allSoundOffController || data1 == allNotesOffController))
                applyParameter(allSoundsOffIndex, data2 / 127.0);
            return;
        default:
            return;
    }
}

void Instance::applyPosition(const LV2_Atom_Object& position) noexcept {
    const LV2_Atom* speed = nullptr;
    lv2_atom_object_get(&position, uris.timeSpeed, &speed, 0);
    if (speed == nullptr || speed->type != uris.atomFloat) return;
    const bool nowPlaying = reinterpret_cast<const LV2_Atom_Float*>(speed)->body != 0.0f;
    // The transport stopping fades every sound out, as all sounds off does.
    if (playing && !nowPlaying) applyParameter(allSoundsOffIndex, 0.0);
    playing = nowPlaying;
}

void Instance::applyEvent(const LV2_Atom_Event& event) noexcept {
    const LV2_Atom& body = event.body;
    if (body.type == uris.midiEvent) {
        applyMidi(reinterpret_cast<const uint8_t*>(&body + 1), body.size);
        return;
    }
    if (body.type != uris.atomObject && body.type != uris.atomBlank) return;
    const auto& object = reinterpret_cast<const LV2_Atom_Object&>(body);
    if (object.body.otype == uris.timePosition)
        applyPosition(object);
    else if (object.body.otype == uris.audition)
        engine.trigger(1.0, engine.plainValue(pitchBendIndex));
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
    if (page == nullptr || page->type != uris.atomInt || page->size != sizeof(int32_t)) return;
    const int32_t shown = reinterpret_cast<const LV2_Atom_Int*>(page)->body;
    if (shown >= 0 && shown < PresetSession::finePageCount) finePage = shown;
}

void Instance::takeControllerState(const LV2_Atom_Object& message) noexcept {
    const LV2_Atom* bytes = nullptr;
    lv2_atom_object_get(&message, uris.controllerState, &bytes, 0);
    if (bytes == nullptr || bytes->type != uris.atomChunk || bytes->size > maxControllerStateBytes)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes + 1);
    controllerState.assign(data, data + bytes->size);  // within the reserved capacity
    savedControllerState.publish(controllerState.data(), controllerState.size());
}

// The controller state, as one event on the notification output, for the editor.
void Instance::notifyControllerState() noexcept {
    if (notify == nullptr || !editorWaiting.exchange(false, std::memory_order_relaxed)) return;
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &frame, 0, uris.controllerState);
    lv2_atom_forge_key(&forge, uris.controllerState);
    lv2_atom_forge_atom(&forge, static_cast<uint32_t>(controllerState.size()), uris.atomChunk);
    lv2_atom_forge_write(&forge, controllerState.data(),
                         static_cast<uint32_t>(controllerState.size()));
    lv2_atom_forge_key(&forge, uris.finePage);
    lv2_atom_forge_int(&forge, finePage);
    lv2_atom_forge_pop(&forge, &frame);
}

void Instance::render(uint32_t from, uint32_t to) noexcept {
    std::array<double, Engine::chunk> samples;
    for (uint32_t done = from; done < to;) {
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(to - done, samples.size()));
        engine.render(samples.data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            const auto value = static_cast<float>(samples[i]);
            if (left != nullptr) left[done + i] = value;
            if (right != nullptr) right[done + i] = value;
        }
        done += n;
    }
}

void Instance::run(uint32_t frames) noexcept {
    const ScopedFlushToZero flushToZero;
    if (stateRestored.exchange(false)) {
        syncState();
        engine.reset();
        for (unsigned k = 0; k < controlPortCount; ++k) {
            const unsigned param = portParam(k);
            appliedPort[k] = static_cast<float>(portValue(param, latest[param].load()));
        }
    }
    applyControlPorts();
    LV2_Atom_Forge_Frame notifyFrame;
    if (notify != nullptr) {
        // The host says in the atom's size how much room the output has.
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notify), notify->atom.size);
        lv2_atom_forge_sequence_head(&forge, &notifyFrame, 0);
    }

    uint32_t done = 0;
    if (events != nullptr) {
        LV2_ATOM_SEQUENCE_FOREACH(events, event) {
            // Frames out of order or past the block act at the earliest frame still open.
            const auto at = static_cast<uint32_t>(
                std::clamp<int64_t>(event->time.frames, done, static_cast<int64_t>(frames)));
            render(done, at);
            done = at;
            applyEvent(*event);
        }
    }
    render(done, frames);
    if (notify != nullptr) {
        notifyControllerState();
        lv2_atom_forge_pop(&forge, &notifyFrame);
    }
}

LV2_State_Status Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    SoundValues values{};
    for (unsigned i = 0; i < paramCount; ++i) values[i] = latest[i].load();
    Steinberg::MemoryStream stream;
    if (writeState(&stream, values) != Steinberg::kResultOk) return LV2_STATE_ERR_UNKNOWN;
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    const LV2_State_Status status =
        store(handle, uris.componentState, stream.getData(), static_cast<size_t>(stream.getSize()),
              uris.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) return status;
    std::size_t size = 0;
    const uint8_t* controller = savedControllerState.latest(size);
    if (size == 0) return LV2_STATE_SUCCESS;
    return store(handle, uris.controllerState, controller, size, uris.atomChunk, flags);
}

LV2_State_Status Instance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, uris.componentState, &size, &type, &flags);
    if (data == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != uris.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    Steinberg::MemoryStream stream(const_cast<void*>(data), static_cast<Steinberg::TSize>(size));
    SoundValues values{};
    if (!readState(&stream, values)) return LV2_STATE_ERR_UNKNOWN;
    for (unsigned i = 0; i < paramCount; ++i) latest[i].store(values[i]);

    // The remembered preset comes with it; a state without one (a factory preset) forgets it.
    const void* controller = retrieve(handle, uris.controllerState, &size, &type, &flags);
    const bool usable =
        controller != nullptr && type == uris.atomChunk && size <= maxControllerStateBytes;
    const auto* bytes = static_cast<const uint8_t*>(controller);
    if (usable)
        controllerState.assign(bytes, bytes + size);
    else
        controllerState.clear();
    savedControllerState.publish(controllerState.data(), controllerState.size());
    editorWaiting.store(true);
    stateRestored.store(true);
    return LV2_STATE_SUCCESS;
}

}  // namespace tarrabel::lv2
