/*
 * Creates an effect's buses and looks them up again, in the bus lists it inherits. Both add
 * methods go through one template that hands the new bus to a list, and the audio getters share
 * one bounds-checked lookup, on which the arrangement query also relies.
 */
#include "vst3sdk/AudioEffect.h"

namespace Steinberg {
namespace Vst {

namespace {

// The bus lists own their buses through the SDK's counted pointers.
template <typename BusClass, typename Layout>
BusClass* addBus(BusList& list, const TChar* name, BusType busType, int32 flags, Layout layout) {
    auto* bus = new BusClass(name, busType, flags, layout);
    // owned() takes over the reference that new created without adding another, so the list alone
    // keeps the bus alive and the returned raw pointer must not be released.
    list.emplace_back(owned(bus));
    return bus;
}

}  // namespace

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                      int32 flags) {
    return addBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType,
                                     int32 flags) {
    return addBus<EventBus>(eventInputs, name, busType, flags, channels);
}

namespace {

template <typename BusClass>
BusClass* busAt(BusList& list, int32 index) {
    if (index < 0 || index >= static_cast<int32>(list.size())) return nullptr;
    // FCast gives null if the entry is not a BusClass.
    return FCast<BusClass>(list.at(static_cast<size_t>(index)).get());
}

}  // namespace

AudioBus* AudioEffect::getAudioInput(int32 index) { return busAt<AudioBus>(audioInputs, index); }
AudioBus* AudioEffect::getAudioOutput(int32 index) { return busAt<AudioBus>(audioOutputs, index); }

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index,
                                                  SpeakerArrangement& arr) {
    AudioBus* bus = dir == kInput ? getAudioInput(index) : getAudioOutput(index);
    if (bus == nullptr) return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool /*state*/) { return kResultOk; }

}  // namespace Vst
}  // namespace Steinberg
