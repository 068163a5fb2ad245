// The audio processor: one event input and a stereo output; on the audio thread it
// applies the block's parameter points and note-ons sample by sample, runs the engine
// and writes its mono signal to both channels. The set-up calls come from the host
// outside process; getState and setState may come from any thread, also during process.
#pragma once

#include <array>
#include <atomic>

#include "Core/Parameters.h"
#include "Dsp/Engine.h"
#include "Vst3/AudioEffect.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace tarrabel {

class Processor : public Steinberg::Vst::AudioEffect {
public:
    using tresult = Steinberg::tresult;

    Processor();

    // Creation function for the class factory; the context is ignored.
    static Steinberg::FUnknown* createInstance(void* context);

    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // Any thread: the values go to `pending`; the sound takes them at the next block.
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    // Any thread: the latest value of every parameter.
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                          Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          Steinberg::int32 numOuts) override;
    tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // Audio thread; real-time.
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) noexcept override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    // Any thread: the controller's audition message (AuditionMessage.h) is kept for the next
    // block, which applies it at its start as a point of the audition trigger. Other
    // messages go to the base.
    tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

private:
    struct StereoOutput;

    // Renders samples [from, to) of the block into the output, if there is one. Real-time.
    void render(const StereoOutput& output, Steinberg::int32 from, Steinberg::int32 to) noexcept;
    // Records one parameter point for getState and hands it to the engine. Audio thread;
    // real-time.
    void parameter(Steinberg::Vst::ParamID index, double value) noexcept;
    // Fires both layers for one note-on event, if it is one that plays. Real-time.
    void noteOn(const Steinberg::Vst::Event& event) noexcept;
    // Hands `pending` to the engine as a whole sound. Processing side; real-time.
    void syncState() noexcept;

    Engine engine;
    // 0..1, normalized; written by process and setState, read by getState and syncState.
    std::array<std::atomic<double>, paramCount> pending;
    std::atomic<bool> stateChanged{false};
    // The audition trigger's value from the last message not yet applied; below 0: none.
    std::atomic<double> auditionRequest{-1.0};
    bool wasPlaying = false;
};

}  // namespace tarrabel
