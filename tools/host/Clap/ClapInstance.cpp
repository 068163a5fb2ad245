/*
 * Plays the host's side of the CLAP protocol: it starts an entry, makes a plug-in from its factory
 * and drives that through activation, blocks, flushes and state streams. The add calls put events
 * into one queue sorted by absolute sample; fillEvents moves the due ones into blockStorage, and
 * the plug-in reads them through pointers in blockEvents. Events coming back land in outEvents
 * until takeOutputEvents collects them. The queue, the position and the output buffers are shared
 * without a lock, so calls on one instance must not overlap. activate has to succeed before
 * processBlock or render will run.
 */
#include "ClapInstance.h"

#include <algorithm>
#include <cstring>

#include "Library.h"
#include "clap/ext/state.h"

namespace tarrabel {
namespace {

// At this limit the two-channel buffers take 8 MiB as floats and 16 MiB as doubles.
constexpr uint32_t largestBlock = 1u << 20;

// The size is that of the whole event, not of the header, so a reader can check it before casting.
// Time starts at 0; fillEvents sets it for queued events.
template <typename Event>
clap_event_header_t headerOf(uint16_t type) {
    return {static_cast<uint32_t>(sizeof(Event)), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

// Read position for loadState's stream. `at` never passes the end of `bytes`, so the remaining
// length cannot wrap below zero.
struct ReadCursor {
    const std::vector<uint8_t>* bytes;
    std::size_t at;
    std::size_t chunk;
};

}  // namespace

// --- ClapModule ------------------------------------------------------------------------

std::shared_ptr<ClapModule> ClapModule::load(const std::filesystem::path& path,
                                             std::string& error) {
    std::shared_ptr<ClapModule> module(new ClapModule());
    module->library = Library::open(path, error);
    if (!module->library) return nullptr;
    module->entry_ = static_cast<const clap_plugin_entry_t*>(module->library->symbol("clap_entry"));
    if (module->entry_ == nullptr) {
        error = path.string() + " exports no clap_entry";
        return nullptr;
    }
    if (!module->start(path.string(), error)) return nullptr;
    return module;
}

std::shared_ptr<ClapModule> ClapModule::linked(const clap_plugin_entry_t& entry,
                                               std::string& error) {
    std::shared_ptr<ClapModule> module(new ClapModule());
    // The entry is only borrowed here and must outlive the module.
    module->entry_ = &entry;
    if (!module->start("", error)) return nullptr;
    return module;
}

// A null entry_ tells the destructor that no deinit is due. It is therefore reset when the version
// check or init fails, but kept when only the factory is absent, because init has succeeded by
// then and needs its deinit.
bool ClapModule::start(const std::string& path, std::string& error) {
    if (!clap_version_is_compatible(entry_->clap_version)) {
        error = "clap_entry has an incompatible CLAP version";
        entry_ = nullptr;
        return false;
    }
    if (!entry_->init(path.c_str())) {
        error = "clap_entry.init failed";
        entry_ = nullptr;
        return false;
    }
    factory_ =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (factory_ == nullptr) {
        error = "clap_entry has no plug-in factory";
        return false;
    }
    return true;
}

ClapModule::~ClapModule() {
    // Runs before the members are destroyed, so the library object still exists while deinit
    // executes.
    if (entry_ != nullptr) entry_->deinit();
}

// --- ClapInstance ----------------------------------------------------------------------

std::unique_ptr<ClapInstance> ClapInstance::create(std::shared_ptr<ClapModule> module,
                                                   std::string& error, const char* id,
                                                   const ClapOffers& offers) {
    if (!module) {
        error = "no module";
        return nullptr;
    }
    const clap_plugin_factory_t& factory = module->factory();
    if (id == nullptr) {
        const clap_plugin_descriptor_t* first = factory.get_plugin_count(&factory) > 0
                                                    ? factory.get_plugin_descriptor(&factory, 0)
                                                    : nullptr;
        if (first == nullptr) {
            error = "the factory lists no plug-in";
            return nullptr;
        }
        id = first->id;
    }
    std::unique_ptr<ClapInstance> instance(new ClapInstance(offers));
    // Taking the module before create_plugin keeps the entry and factory alive for as long as the
    // instance exists, also on the failure returns below.
    instance->module = std::move(module);
    instance->plugin_ = factory.create_plugin(&factory, instance->host_.clapHost(), id);
    if (instance->plugin_ == nullptr) {
        error = std::string("the factory made no plug-in ") + id;
        return nullptr;
    }
    if (!instance->plugin_->init(instance->plugin_)) {
        error = "the plug-in's init failed";
        return nullptr;  // the destructor destroys it
    }
    // Until this is set, the destructor skips deactivate and goes straight to destroy.
    instance->initialized = true;

    // The C callbacks cannot capture, so ctx carries the instance. The pointer stays good because
    // the instance lives on the heap and cannot be copied or moved.
    instance->inEvents.ctx = instance.get();
    instance->inEvents.size = [](const clap_input_events_t* list) {
        return static_cast<uint32_t>(
            static_cast<const ClapInstance*>(list->ctx)->blockEvents.size());
    };
    instance->inEvents.get = [](const clap_input_events_t* list,
                                uint32_t index) -> const clap_event_header_t* {
        const auto& events = static_cast<const ClapInstance*>(list->ctx)->blockEvents;
        return index < events.size() ? events[index] : nullptr;
    };
    instance->outEventsList.ctx = instance.get();
    instance->outEventsList.try_push = [](const clap_output_events_t* list,
                                          const clap_event_header_t* event) {
        auto& out = static_cast<ClapInstance*>(list->ctx)->outEvents;
        // A full list refuses the event instead of growing, so push_back never reallocates during
        // an audio call. Room returns once takeOutputEvents empties the list.
        if (event == nullptr || out.size() == out.capacity()) return false;
        if (event->type == CLAP_EVENT_PARAM_VALUE &&
            event->size >= sizeof(clap_event_param_value_t)) {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
            out.push_back({event->type, value->param_id, value->value});
        } else if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                    event->type == CLAP_EVENT_PARAM_GESTURE_END) &&
                   event->size >= sizeof(clap_event_param_gesture_t)) {
            const auto* gesture = reinterpret_cast<const clap_event_param_gesture_t*>(event);
            out.push_back({event->type, gesture->param_id, 0.0});
        } else {
            // Other event types, and known ones whose size is too small for their struct, are
            // still recorded, but without a parameter id or value.
            out.push_back({event->type, CLAP_INVALID_ID, 0.0});
        }
        return true;
    };
    instance->outEvents.reserve(maxEvents);
    instance->blockEvents.reserve(maxEvents);
    instance->blockStorage.reserve(maxEvents);
    return instance;
}

ClapInstance::~ClapInstance() {
    if (plugin_ == nullptr) return;
    if (initialized) deactivate();
    plugin_->destroy(plugin_);
}

// Position and queue are left alone, so a plug-in activated again continues at the sample where it
// stopped.
bool ClapInstance::activate(double sampleRate, uint32_t maxBlock, bool wide, std::string& error) {
    if (isActive) {
        error = "already active";
        return false;
    }
    if (maxBlock < 1 || maxBlock > largestBlock) {
        error = "bad block size";
        return false;
    }
    if (!plugin_->activate(plugin_, sampleRate, 1, maxBlock)) {
        error = "activate refused";
        return false;
    }
    isActive = true;
    wide_ = wide;
    maxBlock_ = maxBlock;
    buffer32.assign(2 * std::size_t{maxBlock}, 0.0f);
    buffer64.assign(2 * std::size_t{maxBlock}, 0.0);
    // Both channels share one allocation, one after the other: with maxBlock 512, channel 1 starts
    // at element 512 of 1024.
    for (std::size_t c = 0; c < 2; ++c) {
        channels32[c] = buffer32.data() + c * maxBlock;
        channels64[c] = buffer64.data() + c * maxBlock;
    }
    // Starting from an empty struct clears the pointer of the other sample width, which an earlier
    // activation may have set.
    outputBuffer = clap_audio_buffer_t{};
    outputBuffer.channel_count = 2;
    if (wide)
        outputBuffer.data64 = channels64;
    else
        outputBuffer.data32 = channels32;
    return true;
}

void ClapInstance::deactivate() {
    if (processing) {
        // The guard ends with this block, so the plug-in's deactivate below is not marked as an
        // audio call.
        const ClapHost::AudioCall audio;
        plugin_->stop_processing(plugin_);
        processing = false;
    }
    if (isActive) {
        plugin_->deactivate(plugin_);
        isActive = false;
    }
}

// Searches only the undelivered part, from nextQueued on, so a late event cannot land among those
// already sent. upper_bound places it after its equals: a new event at 20 joining 10, 20, 30 goes
// between 20 and 30.
void ClapInstance::enqueue(const Queued& item) {
    const auto at = std::upper_bound(
        queued.begin() + static_cast<std::ptrdiff_t>(nextQueued), queued.end(), item.sample,
        [](int64_t sample, const Queued& q) { return sample < q.sample; });
    queued.insert(at, item);
}

void ClapInstance::addNoteOn(int64_t sample, int16_t key, double velocity, int16_t port,
                             int16_t channel) {
    Queued item{};
    item.sample = sample;
    item.event.note.header = headerOf<clap_event_note_t>(CLAP_EVENT_NOTE_ON);
    // In CLAP, -1 means that the note has no id.
    item.event.note.note_id = -1;
    item.event.note.port_index = port;
    item.event.note.channel = channel;
    item.event.note.key = key;
    item.event.note.velocity = velocity;
    enqueue(item);
}

void ClapInstance::addChoke(int64_t sample, int16_t key) {
    Queued item{};
    item.sample = sample;
    item.event.note.header = headerOf<clap_event_note_t>(CLAP_EVENT_NOTE_CHOKE);
    item.event.note.note_id = -1;
    item.event.note.port_index = 0;
    // -1 is CLAP's wildcard, so the choke matches its key on every channel; a key of -1 widens it
    // to all keys.
    item.event.note.channel = -1;
    item.event.note.key = key;
    enqueue(item);
}

void ClapInstance::addMidi(int64_t sample, uint8_t status, uint8_t data1, uint8_t data2,
                           uint16_t port) {
    Queued item{};
    item.sample = sample;
    item.event.midi.header = headerOf<clap_event_midi_t>(CLAP_EVENT_MIDI);
    item.event.midi.port_index = port;
    item.event.midi.data[0] = status;
    item.event.midi.data[1] = data1;
    item.event.midi.data[2] = data2;
    enqueue(item);
}

void ClapInstance::addParamValue(int64_t sample, clap_id id, double plainValue) {
    Queued item{};
    item.sample = sample;
    item.event.value.header = headerOf<clap_event_param_value_t>(CLAP_EVENT_PARAM_VALUE);
    item.event.value.param_id = id;
    // With note, port, channel and key all at -1, the value applies to the parameter as a whole
    // and not to single voices.
    item.event.value.note_id = -1;
    item.event.value.port_index = -1;
    item.event.value.channel = -1;
    item.event.value.key = -1;
    item.event.value.value = plainValue;
    enqueue(item);
}

void ClapInstance::clearQueued() {
    queued.clear();
    nextQueued = 0;
}

uint32_t ClapInstance::fillEvents(uint32_t numSamples) {
    blockEvents.clear();
    blockStorage.clear();
    // A block of 0 samples still covers one position, so events due right now are delivered.
    const int64_t end = processed + std::max<int64_t>(numSamples, 1);
    std::size_t k = nextQueued;
    for (; k < queued.size() && queued[k].sample < end && blockStorage.size() < maxEvents; ++k) {
        // Times become offsets into the block: at position 1000 with 256 samples, an event at 1100
        // gets 100 and a late one at 900 gets 0. Beyond maxEvents, the rest waits for the next
        // block.
        Queued item = queued[k];
        item.event.header.time =
            static_cast<uint32_t>(std::max<int64_t>(item.sample - processed, 0));
        blockStorage.push_back(item);
    }
    // Pointers are taken only after blockStorage is complete, so no push_back can invalidate them.
    for (const Queued& item : blockStorage) blockEvents.push_back(&item.event.header);
    nextQueued = k;
    if (nextQueued == queued.size()) clearQueued();
    return numSamples;
}

clap_process_status ClapInstance::processBlock(uint32_t numSamples) {
    // Refusing before fillEvents leaves the queue untouched.
    if (!isActive || numSamples > maxBlock_) return CLAP_PROCESS_ERROR;
    fillEvents(numSamples);
    const ClapHost::AudioCall audio;
    if (!processing) {
        if (!plugin_->start_processing(plugin_)) return CLAP_PROCESS_ERROR;
        processing = true;
    }
    transport = clap_event_transport_t{};
    transport.header = headerOf<clap_event_transport_t>(CLAP_EVENT_TRANSPORT);
    transport.flags = playing_ ? CLAP_TRANSPORT_IS_PLAYING : 0;
    clap_process_t process{};
    // The position of the block's first frame, the same origin the event offsets use; it advances
    // only after process returns.
    process.steady_time = processed;
    process.frames_count = numSamples;
    process.transport = transport_ ? &transport : nullptr;
    process.audio_outputs = &outputBuffer;
    process.audio_outputs_count = 1;
    process.in_events = &inEvents;
    process.out_events = &outEventsList;
    const clap_process_status status = plugin_->process(plugin_, &process);
    processed += numSamples;
    return status;
}

// Valid only after activate, and only until the next block overwrites the buffers.
double ClapInstance::output(uint32_t channel, uint32_t index) const {
    return wide_ ? channels64[channel][index] : static_cast<double>(channels32[channel][index]);
}

bool ClapInstance::render(std::size_t numSamples, std::size_t blockSize, double* left,
                          double* right, std::string& error) {
    if (!isActive) {
        error = "not active";
        return false;
    }
    if (blockSize < 1 || blockSize > maxBlock_) {
        error = "bad block size";
        return false;
    }
    for (std::size_t done = 0; done < numSamples;) {
        // The last block takes the remainder: 1000 samples in blocks of 256 run as 256, 256, 256
        // and 232.
        const auto n = static_cast<uint32_t>(std::min(blockSize, numSamples - done));
        if (processBlock(n) == CLAP_PROCESS_ERROR) {
            error = "process failed";
            return false;
        }
        for (uint32_t i = 0; i < n; ++i) {
            if (left != nullptr) left[done + i] = output(0, i);
            if (right != nullptr) right[done + i] = output(1, i);
        }
        done += n;
    }
    return true;
}

// Values are sent regardless of their sample position, all at time 0 since there is no block to
// place them in. What stays behind keeps its order, so the queue remains sorted for enqueue.
void ClapInstance::flush() {
    const clap_plugin_params_t* p = params();
    if (p == nullptr || p->flush == nullptr) return;
    // Only values travel through a flush; the rest stays queued.
    blockEvents.clear();
    blockStorage.clear();
    std::vector<Queued> rest;
    for (std::size_t k = nextQueued; k < queued.size(); ++k) {
        if (queued[k].event.header.type == CLAP_EVENT_PARAM_VALUE &&
            blockStorage.size() < maxEvents) {
            Queued item = queued[k];
            item.event.header.time = 0;
            blockStorage.push_back(item);
        } else {
            rest.push_back(queued[k]);
        }
    }
    queued = std::move(rest);
    nextQueued = 0;
    for (const Queued& item : blockStorage) blockEvents.push_back(&item.event.header);
    if (isActive) {
        const ClapHost::AudioCall audio;
        p->flush(plugin_, &inEvents, &outEventsList);
    } else {
        p->flush(plugin_, &inEvents, &outEventsList);
    }
    blockEvents.clear();
}

std::vector<ClapOutEvent> ClapInstance::takeOutputEvents() {
    // Copying and then clearing keeps the capacity of outEvents. Moving the vector out would lose
    // the reserved room that try_push relies on.
    std::vector<ClapOutEvent> taken(outEvents.begin(), outEvents.end());
    outEvents.clear();
    return taken;
}

const clap_plugin_params_t* ClapInstance::params() const {
    return extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
}

bool ClapInstance::paramValue(clap_id id, double& value) const {
    const clap_plugin_params_t* p = params();
    return p != nullptr && p->get_value(plugin_, id, &value);
}

bool ClapInstance::saveState(std::vector<uint8_t>& bytes) {
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (state == nullptr) return false;
    // The stream appends, so old content has to go first. Without a state extension, `bytes` keeps
    // what it held.
    bytes.clear();
    clap_ostream_t stream{};
    stream.ctx = &bytes;
    stream.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
        auto* out = static_cast<std::vector<uint8_t>*>(s->ctx);
        const auto* data = static_cast<const uint8_t*>(buffer);
        out->insert(out->end(), data, data + size);
        return static_cast<int64_t>(size);
    };
    return state->save(plugin_, &stream);
}

bool ClapInstance::loadState(const std::vector<uint8_t>& bytes, std::size_t chunk) {
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (state == nullptr) return false;
    ReadCursor cursor{&bytes, 0, chunk};
    clap_istream_t stream{};
    stream.ctx = &cursor;
    stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
        auto* c = static_cast<ReadCursor*>(s->ctx);
        std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(size), c->bytes->size() - c->at);
        // With 10 bytes and a chunk of 4, reads return 4, 4, 2 and then 0, which signals the end
        // of the stream. A chunk of 0 sets no limit.
        if (c->chunk > 0) n = std::min(n, c->chunk);
        if (n > 0) std::memcpy(buffer, c->bytes->data() + c->at, n);
        c->at += n;
        return static_cast<int64_t>(n);
    };
    return state->load(plugin_, &stream);
}

}  // namespace tarrabel
