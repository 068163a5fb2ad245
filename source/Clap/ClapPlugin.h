// One Tarrabel instance as a CLAP host sees it: the clap_plugin_t the factory hands out,
// its extensions (audio and note ports, params, state, latency, and the gui through the
// editor the module joins in), translating the host's calls, buffers and events into the
// instrument. Threads as the format has them: init, destroy, activate, deactivate, the
// parameter infos and texts, state and gui on the main thread; start/stop processing,
// reset, process and (while active) flush on the audio thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Clap/ClapEditorModel.h"
#include "Clap/ClapExtensions.h"
#include "Clap/EditorEdits.h"
#include "Clap/ThreadRules.h"
#include "Core/Parameters.h"
#include "Instrument/Instrument.h"
#include "clap/ext/gui.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin.h"

namespace tarrabel::clap {

class Plugin;

// The editor behind clap.gui, made by the module (which joins the editor to the plug-in).
// Main thread, as every gui call.
class Gui {
public:
    virtual ~Gui() = default;
    virtual const void* extension(const char* id) = 0;
};
using GuiFactory = std::unique_ptr<Gui> (*)(Plugin& plugin);

class Plugin {
public:
    // The plug-in for `host`, not yet initialized; its clap_plugin_t is `clapPlugin()`, which
    // the host destroys through its own destroy call. Null when out of memory.
    static const clap_plugin_t* create(const clap_host_t* host, GuiFactory gui);

    const clap_plugin_t* clapPlugin() const { return &plugin; }
    const clap_host_t* host() const { return host_; }
    const ThreadRules& threads() const { return rules; }
    // The gui the module joined in (null: none).
    Gui* gui() const { return gui_.get(); }

    // --- for the editor, main thread ---------------------------------------------------
    // The latest normalized value of a parameter (host edits, automation, state included).
    double value(unsigned index) const noexcept;
    // An edit of the editor's: begin, value, end, or the audition; it reaches the sound and
    // the host at the next process or flush (requested here). False when the queue is full.
    bool edit(const EditorEdit& edit);
    // The editor model of the instance, with its preset session (saved after the sound).
    ClapEditorModel& editorModel() { return model; }
    // Tells the host that the state should be saved again.
    void markDirty() const;

private:
    Plugin(const clap_host_t* host, GuiFactory gui);

    bool init();
    void destroy();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process(const clap_process_t& process) noexcept;
    const void* extension(const char* id);
    void onMainThread();

    void paramsFlush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
    bool paramsValue(clap_id id, double& value) const;
    bool stateSave(const clap_ostream_t& stream);
    bool stateLoad(const clap_istream_t& stream);

    // Applies one host event; real-time.
    void applyEvent(const clap_event_header_t& event) noexcept;
    // The editor's queued edits to the sound and, as events, to the host; real-time.
    void applyEditorEdits(const clap_output_events_t* out) noexcept;
    void render(const clap_audio_buffer_t* output, uint32_t from, uint32_t to) noexcept;

    static Plugin& of(const clap_plugin_t* plugin) {
        return *static_cast<Plugin*>(plugin->plugin_data);
    }
    static void fillClapPlugin(clap_plugin_t& plugin, Plugin* self);
    friend struct Extensions;

    clap_plugin_t plugin{};
    const clap_host_t* host_;
    GuiFactory guiFactory;
    std::unique_ptr<Gui> gui_;
    ThreadRules rules;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;

    Instrument instrument;
    EditorEditQueue edits;
    // An editor's value the audio side has not applied yet is what value() reads: its value,
    // and per parameter the edits queued (main thread) and applied (audio side).
    std::array<std::atomic<double>, paramCount> editedValue{};
    std::array<std::atomic<uint32_t>, paramCount> editsQueued{};
    std::array<std::atomic<uint32_t>, paramCount> editsApplied{};
    bool active = false;           // main thread
    ClapEditorModel model{*this};  // main thread
};

}  // namespace tarrabel::clap
