// The audio-effect base class of the VST 3 SDK's public part, which the installed SDK
// lacks: a Component that is also an IAudioProcessor and an IProcessContextRequirements,
// with the bus helpers the processor uses. Hosts call the set-up methods outside process;
// process runs on the audio thread.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vstcomponent.h"

namespace Steinberg {
namespace Vst {

// The process-context fields a processor asks the host for (IProcessContextRequirements
// flags), built up with `add`.
struct ProcessContextRequirements {
    uint32 flags = 0;

    ProcessContextRequirements& add(uint32 flag) {
        flags |= flag;
        return *this;
    }
};

class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements {
public:
    // Bus helpers: the new bus is appended to the matching list and owned by it.
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    // Null for an index out of range.
    AudioBus* getAudioInput(int32 index);
    AudioBus* getAudioOutput(int32 index);

    // --- IAudioProcessor ---
    // The bus arrangements, the sample sizes, the set-up, process and the tail are the
    // processor's own.
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arr) SMTG_OVERRIDE;
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return 0; }
    // kResultOk: hosts refuse a processor that answers "not implemented" here.
    tresult PLUGIN_API setProcessing(TBool state) SMTG_OVERRIDE;

    // --- IProcessContextRequirements ---
    uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE {
        return processContextRequirements.flags;
    }

    OBJ_METHODS(AudioEffect, Component)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAudioProcessor)
    DEF_INTERFACE(IProcessContextRequirements)
    END_DEFINE_INTERFACES(Component)
    REFCOUNT_METHODS(Component)

protected:
    ProcessContextRequirements processContextRequirements;
};

}  // namespace Vst
}  // namespace Steinberg
