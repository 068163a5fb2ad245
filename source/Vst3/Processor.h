// The VST 3 audio processor: one event input and a stereo output over the instrument. It
// translates the host's calls, the block's parameter points and note-ons (sample by sample)
// and its buffers into the instrument, and holds no sound logic of its own. The set-up
// calls come from the host outside process; getState and setState may come from any
// thread, also during process.
#pragma once

#include "Instrument/Instrument.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "vst3sdk/AudioEffect.h"

namespace tarrabel {

class Processor : public Steinberg::Vst::AudioEffect {
public:
    using tresult = Steinberg::tresult;

    Processor();

    // Creation function for the class factory; the context is ignored.
    static Steinberg::FUnknown* createInstance(void* context);

    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // Any thread: the values become the instrument's; the sound takes them at the next block.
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
    // Hands one note-on event to the instrument, if it is one on the event bus. Real-time.
    void noteOn(const Steinberg::Vst::Event& event) noexcept;

    Instrument instrument;
};

}  // namespace tarrabel
