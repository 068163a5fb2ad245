/*
 * Runs one plug-in instance behind CLAP's C interface: static tables and lambdas find the Plugin
 * behind the host's pointer, check the calling thread and forward to a method. The editor's edits
 * travel through a queue that is filled on the main thread and emptied by process or params.flush,
 * which also report them to the host. Two counters per parameter tell whether an edit is still on
 * its way, so that reads on the main thread already see it. Audio is rendered in pieces between
 * the host's events.
 */
#include "Clap/ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "Clap/ClapFactory.h"
#include "Clap/ClapParams.h"
#include "Clap/ClapState.h"
#include "Core/Constants.h"
#include "Dsp/FlushToZero.h"
#include "Instrument/Instrument.h"
#include "clap/ext/audio-ports.h"
#include "clap/ext/latency.h"
#include "clap/ext/note-ports.h"

namespace tarrabel::clap {
namespace {

// The edited values are shared between threads; an atomic that took a lock could make the audio
// thread wait.
static_assert(std::atomic<double>::is_always_lock_free);

// The size is that of the whole event, not of the header, because receivers check it before they
// read further. The time is 0, the start of the block.
template <typename Event>
clap_event_header_t headerOf(uint16_t type) {
    return {static_cast<uint32_t>(sizeof(Event)), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

}  // namespace

// The extension tables: plain functions over the instance behind each clap_plugin_t.
struct Extensions {
    static uint32_t audioPortCount(const clap_plugin_t* /*plugin*/, bool isInput) {
        return isInput ? 0 : 1;
    }
    static bool audioPort(const clap_plugin_t* plugin, uint32_t index, bool isInput,
                          clap_audio_port_info_t* info) {
        Plugin::of(plugin).rules.mainThread("audio_ports.get");
        if (isInput || index != 0 || info == nullptr) return false;
        *info = clap_audio_port_info_t{};
        info->id = 0;
        std::snprintf(info->name, sizeof info->name, "%s", "Stereo Out");
        // The 64-bit flag is a promise that render() keeps by taking either kind of buffer; the
        // two have to change together.
        info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // There is no input port whose buffer the output could share.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }
    static constexpr clap_plugin_audio_ports_t audioPorts{audioPortCount, audioPort};

    static uint32_t notePortCount(const clap_plugin_t* /*plugin*/, bool isInput) {
        return isInput ? 1 : 0;
    }
    static bool notePort(const clap_plugin_t* plugin, uint32_t index, bool isInput,
                         clap_note_port_info_t* info) {
        Plugin::of(plugin).rules.mainThread("note_ports.get");
        if (!isInput || index != 0 || info == nullptr) return false;
        *info = clap_note_port_info_t{};
        info->id = 0;
        // Both dialects are named because applyEvent takes CLAP notes as well as raw MIDI
        // messages.
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
        std::snprintf(info->name, sizeof info->name, "%s", "MIDI In");
        return true;
    }
    static constexpr clap_plugin_note_ports_t notePorts{notePortCount, notePort};

    static uint32_t paramCountOf(const clap_plugin_t* plugin) {
        Plugin::of(plugin).rules.mainThread("params.count");
        return paramInfoCount;
    }
    static bool paramInfoOf(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) {
        Plugin::of(plugin).rules.mainThread("params.get_info");
        return info != nullptr && paramInfo(index, *info);
    }
    static bool paramValue(const clap_plugin_t* plugin, clap_id id, double* value) {
        Plugin::of(plugin).rules.mainThread("params.get_value");
        return value != nullptr && Plugin::of(plugin).paramsValue(id, *value);
    }
    static bool paramValueToText(const clap_plugin_t* plugin, clap_id id, double value,
                                 char* display, uint32_t size) {
        Plugin::of(plugin).rules.mainThread("params.value_to_text");
        return valueToText(id, value, display, size);
    }
    static bool paramTextToValue(const clap_plugin_t* plugin, clap_id id, const char* display,
                                 double* value) {
        Plugin::of(plugin).rules.mainThread("params.text_to_value");
        return value != nullptr && textToValue(id, display, *value);
    }
    static void paramFlush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                           const clap_output_events_t* out) {
        // No thread check at this point: which thread is right depends on whether the plug-in is
        // active, so paramsFlush decides.
        Plugin::of(plugin).paramsFlush(in, out);
    }
    static constexpr clap_plugin_params_t params{paramCountOf,     paramInfoOf,      paramValue,
                                                 paramValueToText, paramTextToValue, paramFlush};

    static bool save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
        Plugin::of(plugin).rules.mainThread("state.save");
        return stream != nullptr && Plugin::of(plugin).stateSave(*stream);
    }
    static bool load(const clap_plugin_t* plugin, const clap_istream_t* stream) {
        Plugin::of(plugin).rules.mainThread("state.load");
        return stream != nullptr && Plugin::of(plugin).stateLoad(*stream);
    }
    static constexpr clap_plugin_state_t state{save, load};

    static uint32_t latency(const clap_plugin_t* plugin) {
        Plugin::of(plugin).rules.mainThread("latency.get");
        return 0;
    }
    static constexpr clap_plugin_latency_t latencyTable{latency};
};

const clap_plugin_t* Plugin::create(const clap_host_t* host, GuiFactory gui) {
    if (host == nullptr) return nullptr;
    // The host owns the instance from here on and ends it through destroy(), which deletes it. A
    // failed allocation gives null instead of an exception crossing the C interface.
    auto* self = new (std::nothrow) Plugin(host, gui);
    return self != nullptr ? &self->plugin : nullptr;
}

// Only stores pointers and fills the table. The host's extensions may not be asked for before
// init.
Plugin::Plugin(const clap_host_t* host, GuiFactory gui) : host_(host), guiFactory(gui) {
    fillClapPlugin(plugin, this);
}

void Plugin::fillClapPlugin(clap_plugin_t& plugin, Plugin* self) {
    plugin.desc = &descriptor;
    // The way back from the C struct to the instance, which the gui's tables use too.
    plugin.plugin_data = self;
    plugin.init = [](const clap_plugin_t* p) { return of(p).init(); };
    plugin.destroy = [](const clap_plugin_t* p) { of(p).destroy(); };
    plugin.activate = [](const clap_plugin_t* p, double rate, uint32_t minFrames,
                         uint32_t maxFrames) { return of(p).activate(rate, minFrames, maxFrames); };
    plugin.deactivate = [](const clap_plugin_t* p) { of(p).deactivate(); };
    plugin.start_processing = [](const clap_plugin_t* p) { return of(p).startProcessing(); };
    plugin.stop_processing = [](const clap_plugin_t* p) { of(p).stopProcessing(); };
    plugin.reset = [](const clap_plugin_t* p) { of(p).reset(); };
    plugin.process = [](const clap_plugin_t* p, const clap_process_t* process) {
        return process != nullptr ? of(p).process(*process) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [](const clap_plugin_t* p, const char* id) {
        return id != nullptr ? of(p).extension(id) : nullptr;
    };
    plugin.on_main_thread = [](const clap_plugin_t* p) { of(p).onMainThread(); };
}

bool Plugin::init() {
    auto hostExtension = [this](const char* id) {
        return host_->get_extension != nullptr ? host_->get_extension(host_, id) : nullptr;
    };
    // Has to come before the first thread check, since the check works with the host extensions
    // handed over here.
    rules.use(host_,
              static_cast<const clap_host_thread_check_t*>(hostExtension(CLAP_EXT_THREAD_CHECK)),
              static_cast<const HostLog*>(hostExtension(logExtension)));
    rules.mainThread("init");
    hostParams = static_cast<const clap_host_params_t*>(hostExtension(CLAP_EXT_PARAMS));
    hostState = static_cast<const clap_host_state_t*>(hostExtension(CLAP_EXT_STATE));
    // Last, so that the gui is built on an instance that already has its host extensions.
    if (guiFactory != nullptr) gui_ = guiFactory(*this);
    return true;
}

void Plugin::destroy() {
    rules.mainThread("destroy");
    // The gui goes while the plug-in and its editor model are still whole, since its editor works
    // on that model.
    gui_.reset();
    // Matches the new in create(). Neither the instance nor the host's clap_plugin_t, which lies
    // inside it, may be touched afterwards.
    delete this;
}

bool Plugin::activate(double sampleRate, uint32_t /*minFrames*/, uint32_t /*maxFrames*/) {
    rules.mainThread("activate");
    // A second activation or a sample rate that the instrument refuses leaves the active flag as
    // it was.
    if (active || !instrument.prepare(sampleRate)) return false;
    instrument.activate();
    active = true;
    return true;
}

void Plugin::deactivate() {
    rules.mainThread("deactivate");
    // From now on params.flush is expected on the main thread instead of the audio thread.
    active = false;
}

bool Plugin::startProcessing() {
    rules.audioThread("start_processing");
    instrument.setProcessing(true);
    return true;
}

void Plugin::stopProcessing() {
    rules.audioThread("stop_processing");
    instrument.setProcessing(false);
}

void Plugin::reset() {
    rules.audioThread("reset");
    // The same call that activate() makes after preparing, here without a new sample rate.
    instrument.activate();
}

const void* Plugin::extension(const char* id) {
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &Extensions::audioPorts;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &Extensions::notePorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &Extensions::params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &Extensions::state;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &Extensions::latencyTable;
    // Ids unknown here go to the gui, which answers for itself and for the timer and descriptor
    // support it needs.
    return gui_ != nullptr ? gui_->extension(id) : nullptr;
}

void Plugin::onMainThread() { rules.mainThread("on_main_thread"); }

double Plugin::value(unsigned index) const noexcept {
    if (index >= paramCount) return 0.0;
    // Unequal counters mean that an edit is still queued, so the editor's latest value is
    // returned. After edits to 0.3 and 0.6 with only the first applied, the counts are 2 and 1 and
    // the answer is 0.6. The acquire pairs with the release in applyEditorEdits: once the counts
    // agree, the instrument has been given the value.
    if (editsQueued[index].load(std::memory_order_relaxed) !=
        editsApplied[index].load(std::memory_order_acquire))
        return editedValue[index].load(std::memory_order_relaxed);
    return instrument.value(index);
}

bool Plugin::edit(const EditorEdit& edit) {
    rules.mainThread("the editor's edit");
    const bool change = edit.kind == EditorEdit::change && edit.index < paramCount;
    if (change) {
        // Read back at once by the editor and the host, before the audio side applies it.
        editedValue[edit.index].store(clampUnit(edit.value), std::memory_order_relaxed);
        // Counted before the push. The other way round, the audio side could apply the edit and
        // count it before it was counted as queued.
        editsQueued[edit.index].fetch_add(1, std::memory_order_release);
    }
    if (!edits.push(edit)) {
        // A full queue takes the count back; otherwise the counters would never agree again and
        // value() would stay on the edited value.
        if (change) editsQueued[edit.index].fetch_sub(1, std::memory_order_release);
        return false;
    }
    // Asks the host to come and empty the queue. A flush is preferred because it works without
    // audio running; a request to process is the fallback.
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush(host_);
    else if (host_->request_process != nullptr)
        host_->request_process(host_);
    return true;
}

void Plugin::markDirty() const {
    if (hostState != nullptr && hostState->mark_dirty != nullptr) hostState->mark_dirty(host_);
}

bool Plugin::paramsValue(clap_id id, double& value) const {
    const unsigned index = paramOfId(id);
    if (index >= paramCount) return false;
    // The instrument's value is normalized and the host expects the plain one.
    value = hostOfNormalized(index, this->value(index));
    return true;
}

bool Plugin::stateSave(const clap_ostream_t& stream) {
    SoundValues sound{};
    // Read through value(), so edits that the audio side has not applied yet are saved as well.
    for (unsigned i = 0; i < paramCount; ++i) sound[i] = value(i);
    return writeStream(stream, encodeState(sound, model.controllerState()));
}

bool Plugin::stateLoad(const clap_istream_t& stream) {
    std::vector<uint8_t> bytes;
    SoundValues sound{};
    std::vector<uint8_t> remembered;
    // Everything is decoded into local variables first, so a stream that fails to read or decode
    // leaves the sound and the preset session as they were.
    if (!readStream(stream, bytes) || !decodeState(bytes.data(), bytes.size(), sound, remembered))
        return false;
    instrument.restore(sound);
    // Without a remembered preset in the state the bytes are empty, and the session forgets the
    // one it had.
    model.restoreControllerState(remembered);
    // The host did not make these changes itself, so it is told to read the values again.
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

// Applies one host event at the instrument's current position; process() renders up to the event's
// time first. Each case checks the event's size before the header is read as the larger struct,
// because a shorter event would be read past its end. Types without a case, among them CLAP's
// note-off, change nothing.
void Plugin::applyEvent(const clap_event_header_t& event) noexcept {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    switch (event.type) {
        case CLAP_EVENT_NOTE_ON: {
            if (event.size < sizeof(clap_event_note_t)) return;
            const auto& note = reinterpret_cast<const clap_event_note_t&>(event);
            // Keys outside 0 to 127 are refused, including the -1 that CLAP uses as a wildcard. A
            // velocity of zero, a negative one and one that is not finite start no note.
            if (note.port_index != 0 || note.key < 0 || note.key > 127 ||
                !std::isfinite(note.velocity) || !(note.velocity > 0.0))
                return;
            // As VST 3 hosts hand a velocity over (a float), so that a note plays alike in
            // every format.
            instrument.noteOn(note.key, static_cast<float>(note.velocity));
            return;
        }
        case CLAP_EVENT_NOTE_CHOKE:
            // A drum's choke: the one kick stops, whichever key it names.
            instrument.setParameter(allSoundsOffIndex, 0.0);
            return;
        case CLAP_EVENT_PARAM_VALUE: {
            if (event.size < sizeof(clap_event_param_value_t)) return;
            const auto& point = reinterpret_cast<const clap_event_param_value_t&>(event);
            const unsigned index = paramOfId(point.param_id, point.cookie);
            // An infinite value or a NaN is dropped before it could reach the conversion and the
            // instrument.
            if (index < paramCount && std::isfinite(point.value))
                instrument.setParameter(index, normalizedOfHost(index, point.value));
            return;
        }
        case CLAP_EVENT_TRANSPORT:
            if (event.size < sizeof(clap_event_transport_t)) return;
            instrument.transport((reinterpret_cast<const clap_event_transport_t&>(event).flags &
                                  CLAP_TRANSPORT_IS_PLAYING) != 0);
            return;
        case CLAP_EVENT_MIDI:
            if (event.size < sizeof(clap_event_midi_t)) return;
            if (reinterpret_cast<const clap_event_midi_t&>(event).port_index != 0) return;
            instrument.midi(reinterpret_cast<const clap_event_midi_t&>(event).data, 3);
            return;
        default:
            return;
    }
}

// Empties the queue: each change goes to the instrument first and then, like the gestures, to the
// host as an output event. Called once per block or flush, before the host's events in process()
// and after them in paramsFlush().
void Plugin::applyEditorEdits(const clap_output_events_t* out) noexcept {
    EditorEdit edit;
    while (edits.pop(edit)) {
        // The audition has no parameter, so it is handled before the index is looked at and is not
        // reported to the host.
        if (edit.kind == EditorEdit::audition) {
            instrument.audition();
            continue;
        }
        // edit() queues such an index without counting it, and skipping it here uncounted keeps
        // the two counters matched.
        if (edit.index >= paramCount) continue;
        if (edit.kind == EditorEdit::change) {
            instrument.setParameter(edit.index, edit.value);
            // Counted after the instrument has the value, and also when no event can be sent
            // below, since value() relies on the count.
            editsApplied[edit.index].fetch_add(1, std::memory_order_release);
        }
        const clap_id id = specs[edit.index].clapId;
        // Parameters without a host id still reach the instrument above, but the host has no id to
        // hear about them under.
        if (id == noClapId || out == nullptr || out->try_push == nullptr) continue;
        if (edit.kind == EditorEdit::change) {
            clap_event_param_value_t event{};
            event.header = headerOf<clap_event_param_value_t>(CLAP_EVENT_PARAM_VALUE);
            event.param_id = id;
            event.cookie = const_cast<ParamSpec*>(&specs[edit.index]);
            // In CLAP, -1 stands for any note, port, channel and key, so the value belongs to the
            // parameter as a whole.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            // Clamped before the conversion, so the host gets a value within the range it was
            // given for the parameter.
            event.value = hostOfNormalized(edit.index, clampUnit(edit.value));
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture_t event{};
            event.header = headerOf<clap_event_param_gesture_t>(
                edit.kind == EditorEdit::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                      : CLAP_EVENT_PARAM_GESTURE_END);
            event.param_id = id;
            out->try_push(out, &event.header);
        }
    }
}

void Plugin::paramsFlush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept {
    // CLAP calls flush on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    if (active)
        rules.audioThread("params.flush");
    else
        rules.mainThread("params.flush");
    if (in != nullptr && in->size != nullptr && in->get != nullptr) {
        const uint32_t count = in->size(in);
        for (uint32_t i = 0; i < count; ++i) {
            const clap_event_header_t* event = in->get(in, i);
            // Only parameter values are taken, so a note or MIDI event in this list does not
            // sound.
            if (event != nullptr && event->type == CLAP_EVENT_PARAM_VALUE) applyEvent(*event);
        }
    }
    // After the host's values, so an edit still waiting in the queue has the last word for its
    // parameter.
    applyEditorEdits(out);
}

void Plugin::render(const clap_audio_buffer_t* output, uint32_t from, uint32_t to) noexcept {
    // The 64-bit buffers are preferred when the host gives both kinds. With no usable buffer the
    // instrument is still called for the same frames, with null in place of the channels.
    if (output != nullptr && output->data64 != nullptr)
        instrument.render(output->data64[0], output->data64[1], from, to);
    else if (output != nullptr && output->data32 != nullptr)
        instrument.render(output->data32[0], output->data32[1], from, to);
    else
        instrument.render(static_cast<float*>(nullptr), nullptr, from, to);
}

clap_process_status Plugin::process(const clap_process_t& process) noexcept {
    rules.audioThread("process");
    // Held until the function returns, so it covers the edits, the events and each piece of audio
    // below.
    const ScopedFlushToZero flushToZero;
    // Stays empty when the host passes no transport, which the instrument can tell apart from a
    // stopped one.
    std::optional<bool> playing;
    if (process.transport != nullptr)
        playing = (process.transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    instrument.startBlock(playing);
    // Before the host's events, so an event at frame 0 for the same parameter overrides the
    // editor's value.
    applyEditorEdits(process.out_events);

    clap_audio_buffer_t* output = nullptr;
    if (process.audio_outputs_count > 0 && process.audio_outputs != nullptr &&
        process.audio_outputs[0].channel_count >= 2) {
        // Only reached with two channels or more, since render() uses the first two without a
        // further check.
        output = &process.audio_outputs[0];
        // Tells the host that no channel is marked as constant, so it has to read the samples.
        output->constant_mask = 0;
    }
    const uint32_t frames = process.frames_count;
    uint32_t done = 0;
    const clap_input_events_t* in = process.in_events;
    if (in != nullptr && in->size != nullptr && in->get != nullptr) {
        const uint32_t count = in->size(in);
        for (uint32_t i = 0; i < count; ++i) {
            const clap_event_header_t* event = in->get(in, i);
            if (event == nullptr) continue;
            // Times out of order or past the block act at the earliest frame still open.
            const uint32_t at = std::clamp(event->time, done, frames);
            // Renders the frames before the event with the old settings. In a block of 64, events
            // at 10, 5 and 100 act at 10, 10 and 64: the pieces are 0 to 10, an empty one and 10
            // to 64. The position never goes back, which the clamp above needs as its lower bound.
            render(output, done, at);
            done = at;
            applyEvent(*event);
        }
    }
    // The rest of the block, or the whole of it when there were no events; empty if the last event
    // acted at the end.
    render(output, done, frames);
    // Never asks the host to let the plug-in sleep, even when nothing sounds.
    return CLAP_PROCESS_CONTINUE;
}

}  // namespace tarrabel::clap
