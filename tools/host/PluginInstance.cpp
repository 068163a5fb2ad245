#include "PluginInstance.h"

#include <algorithm>

#include "public.sdk/source/common/memorystream.h"

namespace tarrabel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int32 largestBlock = 1 << 20;

std::string resultText(tresult result) { return "result " + std::to_string(result); }

}  // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<Module> module,
                                                       std::string& error, FUnknown* context) {
    error.clear();
    if (!module) {
        error = "No module";
        return nullptr;
    }
    const ClassRecord* record = module->findClass(kVstAudioEffectClass);
    if (record == nullptr) {
        error = "The module has no audio processor class";
        return nullptr;
    }
    IPtr<IComponent> component = module->createInstance<IComponent>(record->cid);
    if (!component) {
        error = "The factory did not create the audio processor class \"" + record->name + "\"";
        return nullptr;
    }
    std::unique_ptr<PluginInstance> instance(new PluginInstance());
    instance->module = std::move(module);
    instance->component_ = component;
    if (!instance->initialize(error, context)) return nullptr;
    return instance;
}

std::unique_ptr<PluginInstance> PluginInstance::adopt(const IPtr<IComponent>& component,
                                                      std::string& error, FUnknown* context) {
    error.clear();
    if (!component) {
        error = "No component";
        return nullptr;
    }
    std::unique_ptr<PluginInstance> instance(new PluginInstance());
    instance->component_ = component;
    if (!instance->initialize(error, context)) return nullptr;
    return instance;
}

bool PluginInstance::initialize(std::string& error, FUnknown* context) {
    if (context != nullptr)
        hostContext_ = context;
    else
        hostContext_ = owned(static_cast<FUnknown*>(new HostApplication()));
    processor_ = FUnknownPtr<IAudioProcessor>(component_.get());
    if (!processor_) {
        error = "The component is no IAudioProcessor";
        return false;
    }
    const tresult result = component_->initialize(hostContext_.get());
    if (result != kResultOk) {
        // A component whose initialize failed is released without terminate.
        error = "initialize failed with " + resultText(result);
        return false;
    }
    initialized = true;
    data.processMode = kRealtime;
    return true;
}

PluginInstance::~PluginInstance() {
    stop();
    if (initialized) component_->terminate();
    processor_ = nullptr;
    component_ = nullptr;
    hostContext_ = nullptr;
    module.reset();
}

tresult PluginInstance::setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize) {
    if (maxBlock < 1 || maxBlock > largestBlock) return kInvalidArgument;
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
    const tresult result = processor_->setupProcessing(setup);
    if (result != kResultOk) return result;

    const auto size = static_cast<std::size_t>(maxChannels) * static_cast<std::size_t>(maxBlock);
    channels32.assign(maxChannels, nullptr);
    channels64.assign(maxChannels, nullptr);
    if (sampleSize == kSample64) {
        buffer32.clear();
        buffer32.shrink_to_fit();
        buffer64.assign(size, 0.0);
        for (int32 c = 0; c < maxChannels; ++c)
            channels64[static_cast<std::size_t>(c)] = buffer64.data() + c * maxBlock;
    } else {
        buffer64.clear();
        buffer64.shrink_to_fit();
        buffer32.assign(size, 0.0f);
        for (int32 c = 0; c < maxChannels; ++c)
            channels32[static_cast<std::size_t>(c)] = buffer32.data() + c * maxBlock;
    }
    setupDone = setup;
    setUp = true;
    outsideFilled = false;
    return kResultOk;
}

tresult PluginInstance::setActive(bool state) {
    const tresult result = component_->setActive(state);
    if (result == kResultOk) active = state;
    return result;
}

tresult PluginInstance::setProcessing(bool state) {
    const tresult result = processor_->setProcessing(state);
    if (result == kResultOk) processing = state;
    return result;
}

bool PluginInstance::setup(double sampleRate, int32 maxBlock, int32 sampleSize,
                           std::string& error) {
    error.clear();
    stop();
    // As DAWs do: the main buses on, the output stereo, then the processing calls.
    component_->activateBus(kEvent, kInput, 0, true);
    component_->activateBus(kAudio, kOutput, 0, true);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    processor_->setBusArrangements(nullptr, 0, &stereo, 1);
    tresult result = setupProcessing(sampleRate, maxBlock, sampleSize);
    if (result != kResultOk) {
        error = "setupProcessing failed with " + resultText(result);
        return false;
    }
    result = setActive(true);
    if (result != kResultOk) {
        error = "setActive(true) failed with " + resultText(result);
        return false;
    }
    result = setProcessing(true);
    if (result != kResultOk) {
        error = "setProcessing(true) failed with " + resultText(result);
        stop();
        return false;
    }
    return true;
}

void PluginInstance::stop() {
    if (processing) setProcessing(false);
    if (active) setActive(false);
}

void PluginInstance::enqueue(const Queued& item) {
    if (nextQueued > 0 && nextQueued * 2 >= queued.size()) {
        queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(nextQueued));
        nextQueued = 0;
    }
    if (queued.size() == nextQueued || queued.back().sample <= item.sample) {
        queued.push_back(item);
        return;
    }
    const auto at = std::upper_bound(
        queued.begin() + static_cast<std::ptrdiff_t>(nextQueued), queued.end(), item.sample,
        [](std::int64_t sample, const Queued& other) { return sample < other.sample; });
    queued.insert(at, item);
}

void PluginInstance::addParameterPoint(std::int64_t sample, ParamID id, double value) {
    enqueue(Queued{sample, false, id, value, 0, 0.0f, 0});
}

void PluginInstance::addNoteOn(std::int64_t sample, int16 pitch, float velocity, int32 busIndex) {
    enqueue(Queued{sample, true, 0, 0.0, pitch, velocity, busIndex});
}

void PluginInstance::clearQueued() {
    queued.clear();
    nextQueued = 0;
}

int32 PluginInstance::fillBlock(int32 numSamples) noexcept {
    for (;;) {
        // An empty block carries what is due now; otherwise what falls before its end.
        const std::int64_t end = processed + std::max<int32>(numSamples, 1);
        parameterChanges.clear();
        events.clear();
        std::size_t i = nextQueued;
        bool full = false;
        for (; i < queued.size() && queued[i].sample < end; ++i) {
            const Queued& item = queued[i];
            const auto offset =
                static_cast<int32>(std::max<std::int64_t>(item.sample - processed, 0));
            if (item.isNote) {
                Event event{};
                event.busIndex = item.busIndex;
                event.sampleOffset = offset;
                event.flags = Event::kIsLive;
                event.type = Event::kNoteOnEvent;
                event.noteOn = NoteOnEvent{0, item.pitch, 0.0f, item.velocity, 0, -1};
                full = events.addEvent(event) != kResultOk;
            } else {
                full = !parameterChanges.add(item.id, offset, item.value);
            }
            if (full) break;
        }
        if (!full) {
            filledUntil = i;
            return numSamples;
        }
        // End the block before the sample that overflowed, so nothing of it is split.
        const std::int64_t overflow = std::max(queued[i].sample, processed);
        if (overflow <= processed) return -1;
        numSamples = static_cast<int32>(overflow - processed);
    }
}

tresult PluginInstance::runBlock(int32 numSamples) noexcept {
    const int32 channelCount = std::clamp<int32>(layout_.outputChannels, 0, maxChannels);
    const bool wide = setupDone.symbolicSampleSize == kSample64;
    // The bus's channels every block, as a DAW clears what it hands over; the channels
    // beyond it, which nothing may write, only when they do not hold the fill yet. (Refilling
    // all eight every block made the host's buffers four times what a stereo plug-in uses,
    // which 64 instances side by side paid for in cache misses.)
    const bool outsideStale =
        !outsideFilled || outsideFill != layout_.fill || outsideFrom != channelCount;
    const int32 refilled = outsideStale ? maxChannels : channelCount;
    const int32 length = outsideStale ? setupDone.maxSamplesPerBlock : numSamples;
    for (int32 c = 0; c < refilled; ++c) {
        const int32 n = c < channelCount ? numSamples : length;
        if (wide)
            std::fill_n(channels64[static_cast<std::size_t>(c)], n, layout_.fill);
        else
            std::fill_n(channels32[static_cast<std::size_t>(c)], n,
                        static_cast<float>(layout_.fill));
    }
    outsideFilled = true;
    outsideFill = layout_.fill;
    outsideFrom = channelCount;
    outputBus.numChannels = channelCount;
    outputBus.silenceFlags = 0;
    if (!layout_.channelBuffers)
        outputBus.channelBuffers64 = nullptr;
    else if (wide)
        outputBus.channelBuffers64 = channels64.data();
    else
        outputBus.channelBuffers32 = channels32.data();

    processContext.state = ProcessContext::kTempoValid | ProcessContext::kContTimeValid;
    if (playing_) processContext.state |= ProcessContext::kPlaying;
    processContext.sampleRate = setupDone.sampleRate;
    processContext.projectTimeSamples = processed;
    processContext.continousTimeSamples = processed;
    processContext.tempo = 120.0;
    processContext.timeSigNumerator = 4;
    processContext.timeSigDenominator = 4;

    data.processMode = setupDone.processMode;
    data.symbolicSampleSize = setupDone.symbolicSampleSize;
    data.numSamples = numSamples;
    data.numInputs = 0;
    data.inputs = nullptr;
    data.numOutputs = layout_.outputs ? 1 : 0;
    data.outputs = layout_.outputs ? &outputBus : nullptr;
    data.inputParameterChanges = layout_.parameterChanges ? &parameterChanges : nullptr;
    data.outputParameterChanges = nullptr;
    data.inputEvents = layout_.events ? &events : nullptr;
    data.outputEvents = nullptr;
    data.processContext = layout_.processContext ? &processContext : nullptr;

    const tresult result = processor_->process(data);
    processed += numSamples;
    nextQueued = filledUntil;
    return result;
}

tresult PluginInstance::processBlock(int32 numSamples) {
    if (!setUp) return kNotInitialized;
    if (numSamples < 0 || numSamples > setupDone.maxSamplesPerBlock) return kInvalidArgument;
    if (fillBlock(numSamples) != numSamples) return kOutOfMemory;
    return runBlock(numSamples);
}

bool PluginInstance::render(std::size_t numSamples, std::size_t blockSize, double* left,
                            double* right, std::string& error) {
    if (!setUp) {
        error = "The processor is not set up";
        return false;
    }
    if (blockSize < 1 || blockSize > static_cast<std::size_t>(setupDone.maxSamplesPerBlock)) {
        error = "Block size " + std::to_string(blockSize) + " is outside 1.." +
                std::to_string(setupDone.maxSamplesPerBlock);
        return false;
    }
    std::size_t done = 0;
    while (done < numSamples) {
        const auto wanted = static_cast<int32>(std::min(blockSize, numSamples - done));
        const int32 length = fillBlock(wanted);
        if (length < 0) {
            error = "More points or events at sample " + std::to_string(processed) +
                    " than one block can carry";
            return false;
        }
        const tresult result = runBlock(length);
        if (result != kResultOk) {
            error = "process failed with " + resultText(result);
            return false;
        }
        for (int32 channel = 0; channel < 2; ++channel) {
            double* to = channel == 0 ? left : right;
            if (to == nullptr) continue;
            to += done;
            if (const double* wide = output64(channel))
                std::copy_n(wide, length, to);
            else
                std::copy_n(output32(channel), length, to);
        }
        done += static_cast<std::size_t>(length);
    }
    return true;
}

const float* PluginInstance::output32(int32 channel) const {
    if (channel < 0 || channel >= maxChannels || channels32.empty()) return nullptr;
    return channels32[static_cast<std::size_t>(channel)];
}

const double* PluginInstance::output64(int32 channel) const {
    if (channel < 0 || channel >= maxChannels || channels64.empty()) return nullptr;
    return channels64[static_cast<std::size_t>(channel)];
}

double PluginInstance::output(int32 channel, int32 index) const {
    if (const double* wide = output64(channel)) return wide[index];
    if (const float* narrow = output32(channel)) return narrow[index];
    return 0.0;
}

tresult PluginInstance::getState(std::vector<std::uint8_t>& bytes) {
    MemoryStream stream;
    const tresult result = component_->getState(&stream);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(stream.getData());
    if (begin != nullptr)
        bytes.assign(begin, begin + stream.getSize());
    else
        bytes.clear();
    return result;
}

tresult PluginInstance::setState(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> copy = bytes;  // the stream may not write, but takes a pointer
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    return component_->setState(&stream);
}

}  // namespace tarrabel
