// A CLAP plug-in driven as a DAW drives it: the .clap file loaded, its clap_entry
// initialized, the plug-in made by its factory for a host of ours (ClapHost), activated and
// processed block by block with the host's own event lists (notes in either dialect,
// parameter values, chokes, transport) and output buffers in 32 or 64 bits, flushed, its
// state saved and loaded through the host's streams. Everything a block needs is allocated
// in activate, so processBlock and render allocate nothing.
// The thread that made it is the host's main thread; rendering marks its calls as audio
// calls (ClapHost::AudioCall), from whichever thread runs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ClapHost.h"
#include "clap/entry.h"
#include "clap/ext/params.h"
#include "clap/plugin-factory.h"
#include "clap/plugin.h"

namespace tarrabel {

class Library;

// A loaded .clap: its entry (init called once, deinit when the last user goes) and factory.
class ClapModule {
public:
    static std::shared_ptr<ClapModule> load(const std::filesystem::path& path, std::string& error);
    // The entry of a plug-in linked into this program.
    static std::shared_ptr<ClapModule> linked(const clap_plugin_entry_t& entry, std::string& error);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap_plugin_entry_t& entry() const { return *entry_; }
    const clap_plugin_factory_t& factory() const { return *factory_; }

private:
    ClapModule() = default;
    bool start(const std::string& path, std::string& error);
    std::unique_ptr<Library> library;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
};

// One event the plug-in sent the host (a parameter value or a gesture).
struct ClapOutEvent {
    uint16_t type;
    clap_id paramId;
    double value;  // plain (values only)
};

class ClapInstance {
public:
    static constexpr uint32_t maxEvents = 4096;

    // The factory's first plug-in (or the one with `id`), made and initialized for a host
    // that offers `offers`. Null with a message in `error` on failure.
    static std::unique_ptr<ClapInstance> create(std::shared_ptr<ClapModule> module,
                                                std::string& error, const char* id = nullptr,
                                                const ClapOffers& offers = {});
    // stop_processing and deactivate if on, destroy; the module goes last.
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin_t& plugin() const { return *plugin_; }
    ClapHost& host() { return host_; }
    // An extension of the plug-in, or null.
    template <typename T>
    const T* extension(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }

    // activate (and start_processing on the first block). `maxBlock` 1..(1 << 20).
    bool activate(double sampleRate, uint32_t maxBlock, bool wide, std::string& error);
    // stop_processing, then deactivate, each only if it is on.
    void deactivate();
    bool active() const { return isActive; }

    // Work at absolute sample positions (position() counts from 0 at creation); at one
    // sample, events reach the block in the order queued; a position already past goes to
    // the start of the next block.
    void addNoteOn(int64_t sample, int16_t key, double velocity, int16_t port = 0,
                   int16_t channel = 0);
    void addMidi(int64_t sample, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port = 0);
    void addParamValue(int64_t sample, clap_id id, double plainValue);
    void addChoke(int64_t sample, int16_t key = -1);
    void clearQueued();
    // The transport's playing flag in the following blocks; without transport none is sent.
    void setPlaying(bool playing) { playing_ = playing; }
    void sendTransport(bool send) { transport_ = send; }

    // Processes `numSamples` in blocks of `blockSize` (1..maxBlock) and copies channels 0 and
    // 1 to `left` and `right` (either may be null). False with a message when not active,
    // for a bad block size or when process fails.
    bool render(std::size_t numSamples, std::size_t blockSize, double* left, double* right,
                std::string& error);
    // One block of `numSamples` (0..maxBlock) with what is queued before its end.
    clap_process_status processBlock(uint32_t numSamples);
    int64_t position() const { return processed; }
    // Sample `index` of channel `channel` (0, 1) of the last block.
    double output(uint32_t channel, uint32_t index) const;

    // params.flush with what is queued (parameter values only), outside processing, from
    // the calling thread (an audio call while active).
    void flush();
    // The events the plug-in sent in the blocks and flushes since the last call.
    std::vector<ClapOutEvent> takeOutputEvents();

    // The plug-in's params extension, its value of a parameter (plain), its infos.
    const clap_plugin_params_t* params() const;
    bool paramValue(clap_id id, double& value) const;

    // The state through the host's streams; false when the plug-in refuses.
    bool saveState(std::vector<uint8_t>& bytes);
    // `chunk` > 0: the stream hands out at most that many bytes a read, as some hosts do.
    bool loadState(const std::vector<uint8_t>& bytes, std::size_t chunk = 0);

private:
    explicit ClapInstance(const ClapOffers& offers) : host_(offers) {}
    uint32_t fillEvents(uint32_t numSamples);

    struct Queued {
        int64_t sample;
        union {
            clap_event_header_t header;
            clap_event_note_t note;
            clap_event_midi_t midi;
            clap_event_param_value_t value;
        } event;
    };
    void enqueue(const Queued& item);

    std::shared_ptr<ClapModule> module;
    ClapHost host_;
    const clap_plugin_t* plugin_ = nullptr;
    bool initialized = false;
    bool isActive = false;
    bool processing = false;
    bool wide_ = false;
    uint32_t maxBlock_ = 0;

    std::vector<Queued> queued;  // sorted by sample, stable
    std::size_t nextQueued = 0;
    int64_t processed = 0;
    bool playing_ = false;
    bool transport_ = true;

    std::vector<const clap_event_header_t*> blockEvents;  // this block's, times relative
    std::vector<Queued> blockStorage;
    std::vector<ClapOutEvent> outEvents;
    std::vector<float> buffer32;
    std::vector<double> buffer64;
    float* channels32[2] = {nullptr, nullptr};
    double* channels64[2] = {nullptr, nullptr};
    clap_audio_buffer_t outputBuffer{};
    clap_event_transport_t transport{};
    clap_input_events_t inEvents{};
    clap_output_events_t outEventsList{};
};

}  // namespace tarrabel
