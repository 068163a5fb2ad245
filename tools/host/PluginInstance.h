// One audio processor driven as a DAW drives it: created from a module's factory and
// initialized with the host's context, then set up (setupProcessing, setActive,
// setProcessing) and processed block by block with the host's own parameter changes,
// events, process context and output buffers. Everything a block needs is allocated
// in setupProcessing, so processBlock and render allocate nothing.
// One thread at a time drives an instance (it may be another thread than the one that
// set it up); getState and setState may also come from a second thread while another
// renders, as hosts do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EventList.h"
#include "HostApplication.h"
#include "Module.h"
#include "ParameterChanges.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace tarrabel {

// What the following blocks hand to process; tests change it to build the blocks
// that hosts get wrong.
struct BlockLayout {
    bool parameterChanges = true;         // inputParameterChanges present (even when empty)
    bool events = true;                   // inputEvents present (even when empty)
    bool processContext = true;           // processContext present
    bool outputs = true;                  // numOutputs 1 and outputs present
    Steinberg::int32 outputChannels = 2;  // numChannels of output bus 0, 0..maxChannels
    bool channelBuffers = true;           // the channel-buffer array present
    double fill = 0.0;                    // written into every output sample before each block
};

class PluginInstance {
public:
    static constexpr Steinberg::int32 maxChannels = 8;

    // Creates the module's first "Audio Module Class" class, asks it for IComponent and
    // IAudioProcessor and initializes it with `context` (null: the instance's own
    // HostApplication). Null with a message in `error` on failure.
    static std::unique_ptr<PluginInstance> create(std::shared_ptr<Module> module,
                                                  std::string& error,
                                                  Steinberg::FUnknown* context = nullptr);
    // The same for a component made elsewhere (a processor linked into a test program).
    static std::unique_ptr<PluginInstance> adopt(
        const Steinberg::IPtr<Steinberg::Vst::IComponent>& component, std::string& error,
        Steinberg::FUnknown* context = nullptr);

    // setProcessing(false) and setActive(false) if still on, terminate, release; the
    // module goes last.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // --- driving as a DAW does -------------------------------------------------------
    // setupProcessing (realtime mode), setActive(true), setProcessing(true). `sampleSize`
    // is Steinberg::Vst::kSample32 or kSample64; `maxBlock` 1..(1 << 20).
    bool setup(double sampleRate, Steinberg::int32 maxBlock, Steinberg::int32 sampleSize,
               std::string& error);
    // setProcessing(false) and setActive(false), each only if it is on.
    void stop();

    // Work at absolute sample positions, counted from 0 at creation (position()). At one
    // sample, points and note-ons reach the block in the order queued; a position that is
    // already past goes to the start of the next block.
    void addParameterPoint(std::int64_t sample, Steinberg::Vst::ParamID id, double value);
    void addNoteOn(std::int64_t sample, Steinberg::int16 pitch, float velocity,
                   Steinberg::int32 busIndex = 0);
    // Drops everything queued and not yet processed.
    void clearQueued();
    // The transport's playing bit in the process context of the following blocks.
    void setPlaying(bool playing) { playing_ = playing; }

    // Processes `numSamples` in blocks of `blockSize` (1..maxBlock; a block ends early
    // only when its points would not fit the host's queues) and copies channels 0 and 1
    // of every block to `left` and `right` (either may be null). False with a message
    // when not set up, for a bad block size or when process fails.
    bool render(std::size_t numSamples, std::size_t blockSize, double* left, double* right,
                std::string& error);
    // One block of `numSamples` (0..maxBlock) with what is queued before its end (for an
    // empty block: what is due at position()). Returns process's result; kOutOfMemory,
    // without processing, when its points or events do not fit the host's queues,
    // kNotInitialized before a successful setupProcessing.
    Steinberg::tresult processBlock(Steinberg::int32 numSamples);
    // Samples processed so far.
    std::int64_t position() const { return processed; }

    // The component state through a memory stream; the calls' own results.
    Steinberg::tresult getState(std::vector<std::uint8_t>& bytes);
    Steinberg::tresult setState(const std::vector<std::uint8_t>& bytes);

    // --- lower level, for tests ---------------------------------------------------------
    Steinberg::Vst::IComponent* component() const { return component_.get(); }
    Steinberg::Vst::IAudioProcessor* processor() const { return processor_.get(); }
    Steinberg::FUnknown* hostContext() const { return hostContext_.get(); }
    // The plain calls, tracked so that stop() and the destructor undo what is on.
    // setupProcessing sizes the output buffers when it succeeds.
    Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlock,
                                       Steinberg::int32 sampleSize);
    Steinberg::tresult setActive(bool state);
    Steinberg::tresult setProcessing(bool state);

    BlockLayout& layout() { return layout_; }
    // Output channel `channel` (0..maxChannels-1) of the last block, in the set-up size.
    const float* output32(Steinberg::int32 channel) const;
    const double* output64(Steinberg::int32 channel) const;
    // Sample `index` of output channel `channel` of the last block, either size, as double.
    double output(Steinberg::int32 channel, Steinberg::int32 index) const;
    Steinberg::int32 maxBlock() const { return setupDone.maxSamplesPerBlock; }
    Steinberg::int32 sampleSize() const { return setupDone.symbolicSampleSize; }

private:
    PluginInstance() = default;
    bool initialize(std::string& error, Steinberg::FUnknown* context);
    // Fills the host's lists for a block of at most `numSamples` from the queue; the
    // length that fits (-1 when not even the first sample's work fits).
    Steinberg::int32 fillBlock(Steinberg::int32 numSamples) noexcept;
    // Processes a block of `numSamples` with the filled lists and consumes what they hold.
    Steinberg::tresult runBlock(Steinberg::int32 numSamples) noexcept;

    struct Queued {
        std::int64_t sample;
        bool isNote;
        Steinberg::Vst::ParamID id;  // points
        double value;                // points
        Steinberg::int16 pitch;      // notes
        float velocity;              // notes
        Steinberg::int32 busIndex;   // notes
    };
    void enqueue(const Queued& item);

    std::shared_ptr<Module> module;
    Steinberg::IPtr<Steinberg::FUnknown> hostContext_;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    bool initialized = false;
    bool active = false;
    bool processing = false;
    bool setUp = false;
    Steinberg::Vst::ProcessSetup setupDone{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 0,
                                           0.0};

    std::vector<Queued> queued;  // sorted by sample, stable
    std::size_t nextQueued = 0;
    std::size_t filledUntil = 0;  // queue index after what the filled lists hold
    std::int64_t processed = 0;
    bool playing_ = false;
    BlockLayout layout_;
    // Channels `outsideFrom` and up (those beyond the bus) hold `outsideFill` in the whole
    // set-up size.
    bool outsideFilled = false;
    double outsideFill = 0.0;
    Steinberg::int32 outsideFrom = 0;

    HostParameterChanges parameterChanges;
    HostEventList events;
    Steinberg::Vst::ProcessContext processContext{};
    std::vector<float> buffer32;   // maxChannels * maxBlock
    std::vector<double> buffer64;  // maxChannels * maxBlock
    std::vector<float*> channels32;
    std::vector<double*> channels64;
    Steinberg::Vst::AudioBusBuffers outputBus{};
    Steinberg::Vst::ProcessData data{};
};

}  // namespace tarrabel
