/*
 * Puts one Instrument behind the host's component and processor calls. Set-up runs through
 * initialize, which makes the buses, setupProcessing, which prepares the instrument for a sample
 * rate, and setActive. Each process call then passes on the transport state and walks the block in
 * stretches: the slicer hands over the points and notes due, and render fills the samples up to
 * the next stop. State and audition messages reach the same instrument outside that path.
 */
#include "Vst3/Processor.h"

#include <optional>

#include "Dsp/FlushToZero.h"
#include "Vst3/AuditionMessage.h"
#include "Vst3/BlockSlicer.h"
#include "Vst3/ComponentState.h"
#include "Vst3/PluginIds.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace tarrabel {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Channels 0 and 1 of output bus 0 in the block's sample type, or nothing to write.
struct Processor::StereoOutput {
    Sample32* out32[2] = {nullptr, nullptr};
    Sample64* out64[2] = {nullptr, nullptr};
    bool wide = false;
    bool present = false;

    // present turns true only when both channel pointers are there. No output bus, a mono bus or a
    // null buffer leaves it false, and render then runs the instrument without buffers.
    static StereoOutput of(ProcessData& data) noexcept {
        StereoOutput o;
        o.wide = data.symbolicSampleSize == kSample64;
        if (data.numOutputs <= 0 || data.outputs == nullptr || data.outputs[0].numChannels < 2)
            return o;
        AudioBusBuffers& bus = data.outputs[0];
        // A set flag would tell the host that a channel is silent and let it skip the samples, so
        // all flags are cleared before anything is written.
        bus.silenceFlags = 0;
        if (o.wide) {
            if (bus.channelBuffers64 != nullptr) {
                o.out64[0] = bus.channelBuffers64[0];
                o.out64[1] = bus.channelBuffers64[1];
                o.present = o.out64[0] != nullptr && o.out64[1] != nullptr;
            }
        } else if (bus.channelBuffers32 != nullptr) {
            o.out32[0] = bus.channelBuffers32[0];
            o.out32[1] = bus.channelBuffers32[1];
            o.present = o.out32[0] != nullptr && o.out32[1] != nullptr;
        }
        return o;
    }
};

Processor::Processor() {
    setControllerClass(controllerID);
    processContextRequirements.add(IProcessContextRequirements::kNeedTempo)
        .add(IProcessContextRequirements::kNeedTransportState);
}

FUnknown* Processor::createInstance(void* /*context*/) {
    // FUnknown is a base by more than one path, so the cast goes through IAudioProcessor to pick
    // one. The caller takes over the new object's first reference.
    return static_cast<IAudioProcessor*>(new Processor());
}

tresult PLUGIN_API Processor::initialize(FUnknown* context) {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addEventInput(STR16("MIDI In"), 1, kMain, BusInfo::kDefaultActive);
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    return kResultOk;
}

tresult PLUGIN_API Processor::setActive(TBool state) {
    // The instrument is made ready before the base learns of it; deactivation goes to the base
    // alone.
    if (state) instrument.activate();
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API Processor::setState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    // Read into a local first, so a stream that fails half way leaves the instrument's sound as it
    // was.
    SoundValues values{};
    if (!readState(state, values)) return kResultFalse;
    instrument.restore(values);
    return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    return writeState(state, instrument.values());
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* /*inputs*/, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns == 0 && numOuts == 1 && outputs != nullptr && outputs[0] == SpeakerArr::kStereo)
        return kResultTrue;
    return kResultFalse;
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                              : kResultFalse;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup) {
    // Both refusals come before prepare, so a rejected set-up does not touch the instrument.
    if (!Instrument::supportsSampleRate(setup.sampleRate)) return kInvalidArgument;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    instrument.prepare(setup.sampleRate);
    return kResultOk;
}

tresult PLUGIN_API Processor::setProcessing(TBool state) {
    instrument.setProcessing(state != 0);
    return AudioEffect::setProcessing(state);
}

uint32 PLUGIN_API Processor::getTailSamples() { return instrument.tailSamples(); }

tresult PLUGIN_API Processor::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    if (!FIDStringsEqual(message->getMessageID(), auditionMessageId)) {
        return AudioEffect::notify(message);
    }
    IAttributeList* attributes = message->getAttributes();
    double value = 0.0;
    if (attributes == nullptr || attributes->getFloat(auditionValueAttribute, value) != kResultOk)
        return kInvalidArgument;
    instrument.requestAudition(value);
    return kResultOk;
}

void Processor::noteOn(const Event& event) noexcept {
    // Note-offs and other event types are dropped here. The channel is not looked at, so a note
    // counts on any channel.
    if (event.type != Event::kNoteOnEvent || event.busIndex != 0) return;
    instrument.noteOn(event.noteOn.pitch, event.noteOn.velocity);
}

void Processor::render(const StereoOutput& output, int32 from, int32 to) noexcept {
    const auto start = static_cast<uint32>(from);
    const auto end = static_cast<uint32>(to);
    if (!output.present)
        instrument.render(static_cast<Sample32*>(nullptr), nullptr, start, end);
    else if (output.wide)
        instrument.render(output.out64[0], output.out64[1], start, end);
    else
        instrument.render(output.out32[0], output.out32[1], start, end);
}

tresult PLUGIN_API Processor::process(ProcessData& data) noexcept {
    const ScopedFlushToZero flushToZero;

    // Left empty without a context, which keeps an unknown transport apart from a stopped one.
    std::optional<bool> playing;
    if (data.processContext != nullptr)
        playing = (data.processContext->state & ProcessContext::kPlaying) != 0;
    instrument.startBlock(playing);

    BlockSlicer slicer(data.inputParameterChanges, data.inputEvents, data.numSamples);
    auto point = [this](ParamID id, ParamValue value) { instrument.setParameter(id, value); };
    auto event = [this](const Event& e) { noteOn(e); };
    const StereoOutput output = StereoOutput::of(data);
    const int32 numSamples = data.numSamples;
    // Hosts may send parameter changes in a block without samples; the loop below would not run
    // and they would be lost.
    if (numSamples == 0) {
        slicer.applyDue(0, point, event);  // an empty block applies everything
        return kResultOk;
    }
    for (int32 k = 0; k < numSamples;) {
        // If applyDue(0) returns 10 in a 64-sample block, samples [0, 10) are rendered before the
        // changes due at 10 are applied, then [10, 64). It must return more than k, or the loop
        // would not end.
        const int32 until = slicer.applyDue(k, point, event);
        render(output, k, until);
        k = until;
    }
    return kResultOk;
}

}  // namespace tarrabel
