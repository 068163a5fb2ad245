#include "Vst3/Processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Constants.h"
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

namespace {

constexpr double tailSeconds = 15.0;
constexpr double noAudition = -1.0;
static_assert(std::atomic<double>::is_always_lock_free);

}  // namespace

// Channels 0 and 1 of output bus 0 in the block's sample type, or nothing to write.
struct Processor::StereoOutput {
    Sample32* out32[2] = {nullptr, nullptr};
    Sample64* out64[2] = {nullptr, nullptr};
    bool wide = false;
    bool present = false;

    static StereoOutput of(ProcessData& data) noexcept {
        StereoOutput o;
        o.wide = data.symbolicSampleSize == kSample64;
        if (data.numOutputs <= 0 || data.outputs == nullptr || data.outputs[0].numChannels < 2)
            return o;
        AudioBusBuffers& bus = data.outputs[0];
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
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) pending[i].store(defaults[i]);
    processContextRequirements.add(IProcessContextRequirements::kNeedTempo)
        .add(IProcessContextRequirements::kNeedTransportState);
}

FUnknown* Processor::createInstance(void* /*context*/) {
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
    if (state) {
        syncState();
        engine.reset();
    }
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API Processor::setState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    SoundValues values{};
    if (!readState(state, values)) return kResultFalse;
    for (unsigned i = 0; i < paramCount; ++i) pending[i].store(values[i]);
    // Last, so that process never sees the flag before all values are in.
    stateChanged.store(true);
    return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    SoundValues values{};
    for (unsigned i = 0; i < paramCount; ++i) values[i] = pending[i].load();
    return writeState(state, values);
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
    const double rate = setup.sampleRate;
    if (!std::isfinite(rate) || rate < minSampleRate || rate > maxSampleRate)
        return kInvalidArgument;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    syncState();
    engine.prepare(std::clamp(rate, minSampleRate, maxSampleRate));
    engine.reset();
    return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API Processor::setProcessing(TBool state) {
    // A click made while nothing was processed would otherwise sound whenever playing resumes.
    auditionRequest.store(noAudition);
    if (!state) {
        engine.reset();
        wasPlaying = false;
    }
    return AudioEffect::setProcessing(state);
}

uint32 PLUGIN_API Processor::getTailSamples() {
    return static_cast<uint32>(tailSeconds * engine.sampleRate());
}

tresult PLUGIN_API Processor::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    if (!FIDStringsEqual(message->getMessageID(), auditionMessageId)) {
        return AudioEffect::notify(message);
    }
    IAttributeList* attributes = message->getAttributes();
    double value = 0.0;
    if (attributes == nullptr || attributes->getFloat(auditionValueAttribute, value) != kResultOk)
        return kInvalidArgument;
    auditionRequest.store(clampUnit(value), std::memory_order_release);
    return kResultOk;
}

void Processor::parameter(ParamID index, double value) noexcept {
    if (index >= paramCount) return;
    // Values from the host may be anything.
    const double v = clampUnit(value);
    pending[index].store(v, std::memory_order_relaxed);
    engine.setParameter(index, v);
}

void Processor::noteOn(const Event& event) noexcept {
    if (event.type != Event::kNoteOnEvent || event.busIndex != 0) return;
    const NoteOnEvent& note = event.noteOn;
    if (note.pitch < 0 || note.pitch > 127 || !std::isfinite(note.velocity) ||
        !(note.velocity > 0.0f))
        return;
    engine.noteOn(note.pitch, static_cast<double>(note.velocity));
}

void Processor::render(const StereoOutput& output, int32 from, int32 to) noexcept {
    const auto count = static_cast<std::size_t>(to - from);
    if (output.present && output.wide) {
        Sample64* left = output.out64[0] + from;
        engine.render(left, count);
        std::copy(left, left + count, output.out64[1] + from);
        return;
    }
    // 32-bit samples, or nothing to write: the engine renders into a scratch span.
    std::array<double, Engine::chunk> scratch;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(count - done, scratch.size());
        engine.render(scratch.data(), n);
        if (output.present) {
            for (std::size_t i = 0; i < n; ++i) {
                const auto value = static_cast<Sample32>(scratch[i]);
                output.out32[0][static_cast<std::size_t>(from) + done + i] = value;
                output.out32[1][static_cast<std::size_t>(from) + done + i] = value;
            }
        }
        done += n;
    }
}

void Processor::syncState() noexcept {
    SoundValues values{};
    for (unsigned i = 0; i < paramCount; ++i) values[i] = pending[i].load();
    engine.setSound(values);
}

tresult PLUGIN_API Processor::process(ProcessData& data) noexcept {
    const ScopedFlushToZero flushToZero;

    if (stateChanged.exchange(false)) {
        syncState();
        engine.reset();
    }

    if (data.processContext != nullptr) {
        const bool playing = (data.processContext->state & ProcessContext::kPlaying) != 0;
        // A stopping transport silences the kick as "All sounds off" does.
        if (wasPlaying && !playing) engine.setParameter(allSoundsOffIndex, 0.0);
        wasPlaying = playing;
    }

    // The editor's TRIGGER by message. Hosts that also carry the parameter deliver the same
    // value as a point, which then finds it unchanged and fires no second kick.
    const double audition = auditionRequest.exchange(noAudition, std::memory_order_acquire);
    if (audition >= 0.0) parameter(auditionTriggerIndex, audition);

    BlockSlicer slicer(data.inputParameterChanges, data.inputEvents, data.numSamples);
    auto point = [this](ParamID id, ParamValue value) { parameter(id, value); };
    auto event = [this](const Event& e) { noteOn(e); };
    const StereoOutput output = StereoOutput::of(data);
    const int32 numSamples = data.numSamples;
    if (numSamples == 0) {
        slicer.applyDue(0, point, event);  // an empty block applies everything
        return kResultOk;
    }
    for (int32 k = 0; k < numSamples;) {
        const int32 until = slicer.applyDue(k, point, event);
        render(output, k, until);
        k = until;
    }
    return kResultOk;
}

}  // namespace tarrabel
