// A hostile host, driven by the input: every byte string is a script of host calls on one
// plug-in instance (processor, controller and views, as the project's host makes them),
// with any arguments in any order. After every call the invariants below must hold; a
// broken one aborts with its name, so libFuzzer keeps the input.
//
// - no sanitizer report (address, undefined);
// - every output sample the processor writes is finite with |x| <= 0.97: the last stage
//   is 0.97 * tanh(y) * fade with fade in 0..1 and |tanh| <= 1 (the fast tanh saturates to
//   exactly 1 from |y| = 20 on), so only a NaN reaching the clip could pass it; channels it
//   must write and leaves alone still hold the host's fill of 4.0 and fail the same test;
// - process makes no heap allocation or release (the sanitizer allocator's hooks);
// - getState of processor and controller, given to setState of a second instance (and of
//   the same one, when the script asks), comes back from getState byte for byte; only the
//   processor's entries 47..49 (bend, audition, all sounds off) may differ: they are saved
//   as played and restored at rest, so the second save has their defaults there;
// - the controller's edits come as beginEdit, performEdit..., endEdit, one gesture at a time
//   for each parameter, group edits balanced; only a knob that is being dragged in an
//   attached editor may be left open between calls;
// - a removed or released editor has no window, and with no editor left the module's live
//   counts of windows, timers and graphics sessions are 0.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "AudioPathAllocations.h"
#include "Core/Parameters.h"
#include "EditLedger.h"
#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "EventList.h"
#include "HostController.h"
#include "Module.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "Script.h"
#include "ScriptedPlatform.h"
#include "StingyStream.h"
#include "Vst3/EditorCounters.h"
#include "Vst3/EditorPlugView.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

// The module's entry points are linked into this binary, not looked up in a shared library.
// LLVMFuzzerInitialize hands their addresses to Module::linked, so the signatures here must match
// the definitions.
extern "C" bool ModuleEntry(void*);
extern "C" bool ModuleExit();
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace tarrabel::fuzz {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// unwrittenFill must lie above the ceiling and be exact in both float and double; 4.0 is both, so
// an untouched sample fails withinCeiling in either sample size.
constexpr double outputCeiling = 0.97;
constexpr double unwrittenFill = 4.0;
// Upper bound on the block size passed through PluginInstance::setupProcessing; it equals the
// longest length in rawLengths.
constexpr int32 largestRawBlock = 4096;

void require(bool condition, const char* invariant) {
    if (condition) return;
    std::fprintf(stderr, "\ninvariant broken: %s\n", invariant);
    std::abort();
}

// A 32-bit sample is compared with the ceiling rounded to float. 0.97 becomes about 0.97000003 as
// a float, so a sample sitting exactly on the clip would fail against the double 0.97. A 64-bit
// sample is held to the double.
bool withinCeiling(double sample, bool narrow) {
    const double ceiling =
        narrow ? static_cast<double>(static_cast<float>(outputCeiling)) : outputCeiling;
    return std::isfinite(sample) && std::fabs(sample) <= ceiling;
}

// A processor state restored and saved again: the same bytes, except that the transient
// controls come back at rest.
bool sameRestorable(const std::vector<std::uint8_t>& saved,
                    const std::vector<std::uint8_t>& again) {
    // The layout patched below is 12 bytes followed by one 8-byte double per parameter, so entry
    // 47 starts at byte 12 + 8 * 47 = 388. A state of another length has no entries to patch and
    // must come back exactly equal.
    if (saved.size() != again.size() || saved.size() != 12 + 8 * paramCount) return saved == again;
    std::vector<std::uint8_t> expected = saved;
    const SoundValues defaults = defaultSound();
    // Only the expected copy gets the defaults. The restored state must therefore hold exactly
    // these values at rest; merely differing from the saved ones in these entries is not enough.
    for (unsigned i : {pitchBendIndex, auditionTriggerIndex, allSoundsOffIndex})
        std::memcpy(expected.data() + 12 + 8 * i, &defaults[i], sizeof(double));
    return again == expected;
}

// What lives for the whole run: the module, a second processor and controller for the
// round trips of the states, the buffers of the hand-built blocks.
struct Fixtures {
    // Members are destroyed in reverse order, so the module, declared first, outlives the
    // instances made from it. The shadow controller goes before the shadow processor whose host
    // context it was initialized with.
    std::shared_ptr<Module> module;
    std::unique_ptr<PluginInstance> shadowProcessor;
    IPtr<IEditController> shadowController;
    HostParameterChanges changes;
    HostEventList events;
    std::filesystem::path scratch;
};

// Built on first use, which is in LLVMFuzzerInitialize, and shared by all inputs after that. What
// one input leaves in the shadow instances is still there for the next.
Fixtures& fixtures() {
    static Fixtures made;
    return made;
}

// Copies the stream's whole content whatever its current position. A stream without a buffer gives
// an empty vector, so no range is formed from a null pointer.
std::vector<std::uint8_t> bytesOf(MemoryStream& stream) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.getData());
    return data ? std::vector<std::uint8_t>(data, data + stream.getSize())
                : std::vector<std::uint8_t>{};
}

// Makes a readable stream holding a copy of the bytes. owned takes over the reference that the new
// object starts with, so the stream is freed when the last IPtr to it goes.
IPtr<MemoryStream> streamOver(const std::vector<std::uint8_t>& bytes) {
    auto stream = owned(new MemoryStream);
    int32 written = 0;
    if (!bytes.empty())
        stream->write(const_cast<std::uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()),
                      &written);
    // The write leaves the position at the end; without the seek a reader would find no bytes at
    // all.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

// A host frame that, as hosts do, answers a resize request with onSize at once, or not.
class AnsweringFrame final : public IPlugFrame {
public:
    // When false, the frame still reports success but never calls onSize: the view has to cope
    // with a host that agrees to a resize and does not carry it out.
    bool answer = true;
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        if (view == nullptr || newSize == nullptr) return kInvalidArgument;
        // onSize runs before resizeView returns, so the view is entered again in the middle of its
        // own request.
        if (answer) view->onSize(newSize);
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counts are constant because the frame is a member of Session, not a heap object.
    // Session must therefore release its views before the frame is destroyed, which its destructor
    // does explicitly.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Usual rates stand beside two values just outside 8000 and 384000, and beside zero, a negative
// rate, NaN, infinity and a huge finite rate.
constexpr std::array<double, 14> sampleRates{44100,
                                             48000,
                                             96000,
                                             8000,
                                             384000,
                                             22050,
                                             192000,
                                             7999.999,
                                             384000.5,
                                             0,
                                             -48000,
                                             std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity(),
                                             1e300};
// 0, -1 and (1 << 20) + 1 fall outside the range tested in setupProcessing and so reach the
// processor directly; the other entries take the path through PluginInstance.
constexpr std::array<int32, 12> maxBlocks{512,  64, 1, 7,  128,           1024,
                                          4096, 33, 0, -1, (1 << 20) + 1, 256};
// Lengths cluster around 32 and 128, one below, equal and one above, to hit the edges of
// power-of-two chunks. The negative ones give buffers with no frames while numSamples stays
// negative.
constexpr std::array<int32, 16> rawLengths{64,  0,   1,   2,   31,   32,   33, 100,
                                           127, 128, 129, 512, 1000, 4096, -1, -4096};
constexpr std::array<float, 12> scaleFactors{1.0f,
                                             1.5f,
                                             2.0f,
                                             0.3f,
                                             3.5f,
                                             0.5f,
                                             3.0f,
                                             1.25f,
                                             0.0f,
                                             -1.0f,
                                             std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN()};
// "editor" is the VST 3 name for an editor view; the rest are near misses in case or length,
// another word, and a null pointer.
constexpr std::array<const char*, 6> viewNames{"editor",  "Editor",  "",
                                               "editor ", "generic", nullptr};
constexpr std::array<const char*, 5> platformTypes{test::ScriptedDesk::type, "X11EmbedWindowID",
                                                   "HWND", "", nullptr};
// Names cover a wrong extension, none, nothing but an extension, a subfolder and UTF-8 bytes
// outside ASCII. No file exists under them until answerDialog writes one or the plug-in saves one.
constexpr std::array<const char*, 8> fileNames{
    "Kick.tarrabel",     "Deep Sub.tarrabel",    "kick.txt",        "noext", ".tarrabel",
    "sub/Kick.tarrabel", "Gr\xc3\xbcn.tarrabel", "missing.tarrabel"};
// Logical points of the click areas: preset box, arrows, save, load, folder, tabs, trigger.
constexpr std::array<std::array<float, 2>, 10> areaPoints{{{600, 47},
                                                           {830, 47},
                                                           {860, 47},
                                                           {670, 85},
                                                           {766, 85},
                                                           {844, 85},
                                                           {183, 547},
                                                           {520, 547},
                                                           {857, 547},
                                                           {80, 756}}};

// Byte values below 240 wrap to a known parameter, so most draws are useful; the top 16 pick an
// odd id. Byte 250, for example, gives odd[10 % 6], which is odd[4] = 0x80000000.
ParamID paramId(Script& script) {
    const std::uint8_t kind = script.byte();
    if (kind < 240) return kind % paramCount;
    static constexpr std::array<ParamID, 6> odd{51, 63, 1000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    return odd[(kind - 240) % odd.size()];
}

// One input's host, from creating the plug-in to closing it. run draws a step number, the step
// draws its own arguments from the same script, and checkAfterCall then tests the invariants. The
// destructor closes what the script left open and tests once more, so a script may stop at any
// point.
class Session {
public:
    explicit Session(Script& script) : script(script) {
        std::string error;
        plugin = PluginInstance::create(fixtures().module, error);
        require(plugin != nullptr, "the processor is created");
        plugin->layout().fill = unwrittenFill;
        // The controller side is created from the processor instance, so plugin has to exist first
        // and has to outlive host.
        host = HostController::create(fixtures().module, *plugin, error);
        require(host != nullptr, "the controller is created");
        // Creation may already have produced handler calls. They are judged here so that a fault
        // is not blamed on the first step of the script.
        checkEdits();
    }

    ~Session() {
        // Views are released by hand because the member order would destroy the frame before them.
        // Doing it here also brings the edits that a closing editor makes into the ledger while
        // host still records them.
        for (auto& view : views) view = nullptr;
        checkEdits();
        // With the views gone there is no drag left to excuse an open edit, so the ledger must be
        // fully closed, unlike between steps.
        require(ledger.openCount() == 0 && !ledger.grouping(), "no edit is open without an editor");
        require(desk().alive() == 0, "no window outlives its editor");
        LiveCounts& counts = liveCounts();
        require(counts.windows == 0 && counts.timers == 0 && counts.graphicsSessions == 0,
                "the live counts are 0 without an editor");
        // The controller side goes before the processor it was created from.
        host.reset();
        plugin.reset();
    }

    // TARRABEL_FUZZ_TRACE set: each call's number goes to standard error, for reading a
    // failing input.
    void run() {
        // Static, so the environment is read once per process and not for each input.
        static const bool trace = std::getenv("TARRABEL_FUZZ_TRACE") != nullptr;
        while (!script.done()) {
            // The sequence of draws is the input format. Changing stepCount, the numbering of the
            // cases or what a step draws can give a saved input a different meaning.
            const unsigned which = script.below(stepCount);
            if (trace) std::fprintf(stderr, "call %u\n", which);
            step(which);
            checkAfterCall();
        }
    }

private:
    // Must stay one above the highest case in step; a new case is not reached until this is
    // raised.
    static constexpr unsigned stepCount = 30;

    // Steps that need a view, an editor, a menu or a dialog do nothing when there is none, and the
    // invariants are tested all the same. Results of most calls are ignored: refusing bad
    // arguments is allowed, breaking an invariant is not.
    void step(unsigned which) {
        switch (which) {
            case 0:
                setupProcessing();
                break;
            case 1:
                plugin->setActive(script.flag());
                break;
            case 2:
                plugin->setProcessing(script.flag());
                break;
            case 3:
                queuePoint();
                break;
            case 4:
                queueNote();
                break;
            case 5:
                hostBlock();
                break;
            case 6:
                rawBlock();
                break;
            case 7:
                hostLayout();
                break;
            case 8:
                processorState();
                break;
            case 9:
                componentLifecycle();
                break;
            case 10:
                busCalls();
                break;
            case 11:
                host->controller()->setParamNormalized(paramId(script), script.value());
                break;
            case 12:
                texts();
                break;
            case 13:
                controllerComponentState();
                break;
            case 14:
                controllerState();
                break;
            case 15:
                host->pushComponentState();
                break;
            case 16:
                presets();
                break;
            case 17:
                controllerQueries();
                break;
            case 18:
                controllerLifecycle();
                break;
            case 19:
                createView();
                break;
            case 20:
                attach();
                break;
            case 21:
                // The view stays in its slot after removed, so a later step can attach it again,
                // remove it twice or call it while detached.
                if (IPlugView* view = slot()) view->removed();
                break;
            case 22:
                // Drops the session's reference without calling removed first, even when the view
                // is still attached.
                views[script.below(2)] = nullptr;
                break;
            case 23:
                viewSizing();
                break;
            case 24:
                input();
                break;
            case 25:
                if (Editor* editor = attachedEditor()) editor->poll();
                break;
            case 26:
                paint();
                break;
            case 27:
                answerMenu();
                break;
            case 28:
                answerDialog();
                break;
            case 29:
                sameObjectRoundTrips();
                break;
            default:
                break;
        }
    }

    // --- processor --------------------------------------------------------------------------
    void setupProcessing() {
        const double rate = script.pick(sampleRates);
        const int32 maxBlock = script.pick(maxBlocks);
        const int32 size = static_cast<int32>(script.below(3));  // 2: neither 32 nor 64 bit
        // Block sizes in 1..1048576 go through PluginInstance, which hostBlock later asks for its
        // maxBlock. Others, such as 0, -1 or 1048577, go straight to the processor, so the host
        // wrapper never has to work with them.
        if (maxBlock >= 1 && maxBlock <= (1 << 20)) {
            plugin->setupProcessing(rate, std::min(maxBlock, largestRawBlock), size);
            return;
        }
        ProcessSetup setup{script.flag() ? kRealtime : kOffline, size, maxBlock, rate};
        plugin->processor()->setupProcessing(setup);
    }

    void queuePoint() {
        // The point lies 0..255 samples ahead of the host's position, so it can belong to the next
        // block or to a later one. With blocks of 64, a distance of 200 is sample 8 of the fourth
        // block.
        const std::int64_t at = plugin->position() + script.byte();
        plugin->addParameterPoint(at, paramId(script), script.value());
    }

    void queueNote() {
        const std::int64_t at = plugin->position() + script.byte();
        // Half of the draws give pitches 24..71; the others take any 16-bit value, negative ones
        // included.
        const auto pitch = static_cast<int16>(script.flag() ? 24 + script.below(48) : script.u16());
        const auto velocity = static_cast<float>(script.value());
        plugin->addNoteOn(at, pitch, velocity, static_cast<int32>(script.below(3)) - 1);
    }

    void hostLayout() {
        // This is a reference into the plug-in wrapper, so the chosen layout applies to all host
        // blocks until the step runs again.
        BlockLayout& layout = plugin->layout();
        // A set bit takes something away, so byte 0 is a complete stereo block that is not
        // playing. Byte 40 (8 + 32) removes the outputs and draws a channel count of 0..3.
        const std::uint8_t bits = script.byte();
        layout.parameterChanges = (bits & 1) == 0;
        layout.events = (bits & 2) == 0;
        layout.processContext = (bits & 4) == 0;
        layout.outputs = (bits & 8) == 0;
        layout.channelBuffers = (bits & 16) == 0;
        layout.outputChannels = (bits & 32) == 0 ? 2 : static_cast<int32>(script.below(4));
        plugin->setPlaying((bits & 64) != 0);
    }

    void hostBlock() {
        // The modulo below divides by maxBlock + 1, which would be zero for -1. The resulting
        // length runs from 0 up to and including maxBlock; empty blocks are legal in VST 3 and can
        // carry parameter changes.
        if (plugin->maxBlock() < 1) return;
        const int32 length = static_cast<int32>(script.u16() % (plugin->maxBlock() + 1));
        tresult result = kResultOk;
        std::size_t allocations = 0;
        {
            // The scope surrounds the call alone and is read before it closes. It counts the whole
            // thread, so the wrapper's own work inside processBlock must not allocate either.
            AudioPathScope scope;
            result = plugin->processBlock(length);
            allocations = scope.count();
        }
        require(allocations == 0, "process allocates nothing");
        // A refused block promises no output, so its samples are not tested.
        if (result != kResultOk) return;
        const BlockLayout& layout = plugin->layout();
        // Without two channels of real buffers there is nothing complete to test. With three
        // channels in the layout, only the first two are examined.
        if (!layout.outputs || !layout.channelBuffers || layout.outputChannels < 2) return;
        // A sample size that is neither 32 nor 64 bit is judged with the float ceiling.
        const bool narrow = plugin->sampleSize() != kSample64;
        for (int32 c = 0; c < 2; ++c)
            for (int32 i = 0; i < length; ++i)
                require(withinCeiling(plugin->output(c, i), narrow),
                        "output samples are finite and within the soft clip's ceiling");
    }

    // A block built by hand: any length, any points and events, odd buses.
    void rawBlock() {
        const int32 length = script.pick(rawLengths);
        const int32 size = static_cast<int32>(script.below(3));
        const bool wide = size == kSample64;
        // A negative length gives zero frames. The extra element in each vector keeps data()
        // non-null, so an empty block still passes valid channel pointers.
        const auto frames = static_cast<std::size_t>(std::max(length, 0));
        std::vector<float> narrow(2 * frames + 1, static_cast<float>(unwrittenFill));
        std::vector<double> broad(2 * frames + 1, unwrittenFill);
        std::array<float*, 2> narrowChannels{narrow.data(), narrow.data() + frames};
        std::array<double*, 2> broadChannels{broad.data(), broad.data() + frames};
        AudioBusBuffers bus{};
        // Kind 0 has no bus, 2 has one channel, 4 a null channel array and 5 a null second
        // channel. Kinds 1 and 3 are ordinary stereo, the only ones whose output is tested.
        const unsigned busKind = script.below(6);
        bus.numChannels = busKind == 2 ? 1 : 2;
        if (wide)
            bus.channelBuffers64 = busKind == 4 ? nullptr : broadChannels.data();
        else
            bus.channelBuffers32 = busKind == 4 ? nullptr : narrowChannels.data();
        // The bus points at these arrays, not at copies, so clearing an entry now changes what the
        // processor sees.
        if (busKind == 5) {
            narrowChannels[1] = nullptr;
            broadChannels[1] = nullptr;
        }

        HostParameterChanges& changes = fixtures().changes;
        // The list is shared by all raw blocks and all inputs, so the former block's points have
        // to go before new ones are added.
        changes.clear();
        // Up to five rounds of up to seven points each. Ids may repeat between rounds, and a round
        // may add no point at all.
        for (unsigned q = script.below(6); q > 0; --q) {
            const ParamID id = paramId(script);
            for (unsigned p = script.below(8); p > 0; --p)
                changes.add(id, script.offset(length), script.value());
        }
        HostEventList& events = fixtures().events;
        events.clear();
        for (unsigned e = script.below(10); e > 0; --e) {
            Event event{};
            // Note-ons are listed twice to make them more frequent. 77 is no event type of the
            // API.
            static constexpr std::array<uint16, 6> types{
                Event::kNoteOnEvent,       Event::kNoteOnEvent,          Event::kNoteOffEvent,
                Event::kPolyPressureEvent, Event::kLegacyMIDICCOutEvent, 77};
            event.type = script.pick(types);
            // Gives bus indices from -1 to 2.
            event.busIndex = static_cast<int32>(script.below(3)) - (script.flag() ? 1 : 0);
            event.sampleOffset = script.offset(length);
            event.flags = Event::kIsLive;
            // The noteOn fields are filled whatever the type is. Event keeps its payloads in a
            // union, so the other event types get these same bytes as arbitrary content.
            event.noteOn.channel = static_cast<int16>(script.u16());
            event.noteOn.pitch = static_cast<int16>(script.flag() ? 36 : script.u16());
            event.noteOn.velocity = static_cast<float>(script.value());
            event.noteOn.tuning = static_cast<float>(script.value());
            event.noteOn.noteId = -1;
            events.addEvent(event);
        }
        ProcessContext context{};
        context.state = script.flag() ? ProcessContext::kPlaying : 0;
        context.sampleRate = 48000;

        ProcessData data{};
        data.processMode = static_cast<int32>(script.below(3));
        data.symbolicSampleSize = size;
        data.numSamples = length;
        data.numOutputs = busKind == 0 ? 0 : 1;
        data.outputs = busKind == 0 ? nullptr : &bus;
        // Points and events are built even when they are then withheld, which separates an absent
        // list (null) from an empty one.
        data.inputParameterChanges = script.flag() ? &changes : nullptr;
        data.inputEvents = script.flag() ? &events : nullptr;
        data.processContext = script.flag() ? &context : nullptr;

        std::size_t allocations = 0;
        {
            // As in hostBlock, only the call is measured; the vectors and lists above are filled
            // before the scope opens.
            AudioPathScope scope;
            plugin->processor()->process(data);
            allocations = scope.count();
        }
        require(allocations == 0, "process allocates nothing");
        // The result of process is deliberately not consulted. For kinds 1 and 3 both channels
        // must be written even if the call is refused, or the fill of 4.0 fails the test.
        if (busKind == 0 || busKind == 2 || busKind == 4 || busKind == 5) return;
        // The two channels lie end to end in one buffer, so a single loop over 2 * frames covers
        // both and leaves out the spare element.
        for (std::size_t i = 0; i < 2 * frames; ++i)
            require(withinCeiling(wide ? broad[i] : narrow[i], !wide),
                    "output samples are finite and within the soft clip's ceiling");
    }

    // A stream from the script: the last good state as it is, cut, with one byte changed,
    // or raw bytes.
    std::vector<std::uint8_t> stateBytes(const std::vector<std::uint8_t>& good) {
        // Before a state has been saved, good is empty: the first three cases then all give an
        // empty stream.
        switch (script.below(4)) {
            case 0:
                return good;
            case 1:
                // Keeps a prefix of 0 up to all bytes; the min stops the end from passing the
                // vector's own.
                return {good.begin(),
                        good.begin() + std::min<std::size_t>(script.u16(), good.size())};
            case 2: {
                std::vector<std::uint8_t> changed = good;
                // The | 1 makes the mask non-zero, so the byte is certain to change: 0x40 with a
                // drawn 0x02 becomes 0x40 ^ 0x03 = 0x43. The test for empty avoids a modulo by
                // zero.
                if (!changed.empty()) changed[script.u16() % changed.size()] ^= script.byte() | 1;
                return changed;
            }
            default:
                return script.bytes(600);
        }
    }

    void processorState() {
        switch (script.below(3)) {
            case 0: {
                // The saved bytes also feed controllerComponentState, since a host gives the
                // processor's state to the controller.
                plugin->getState(lastComponentState);
                break;
            }
            case 1:
                plugin->setState(stateBytes(lastComponentState));
                break;
            default: {
                // Through a stream that moves a few bytes at a time and then refuses.
                StingyStream stream(stateBytes(lastComponentState),
                                    static_cast<int32>(script.below(16)), script.u16());
                if (script.flag())
                    plugin->component()->setState(&stream);
                else
                    plugin->component()->getState(&stream);
                break;
            }
        }
    }

    void componentLifecycle() {
        IComponent* component = plugin->component();
        // Neither call is paired with the other: the component may be terminated twice or
        // initialized twice, and the following steps go on using it in whatever state that leaves.
        if (script.flag()) {
            component->terminate();
        } else {
            component->initialize(plugin->hostContext());
        }
    }

    void busCalls() {
        IComponent* component = plugin->component();
        // Media type and direction have two valid values each, 0 and 1, so 2 is invalid for both.
        // The index runs from -1 to 2.
        const auto type = static_cast<MediaType>(script.below(3));
        const auto direction = static_cast<BusDirection>(script.below(3));
        const auto index = static_cast<int32>(script.below(4)) - 1;
        switch (script.below(4)) {
            case 0:
                component->activateBus(type, direction, index, script.flag());
                break;
            case 1: {
                BusInfo info{};
                component->getBusInfo(type, direction, index, info);
                component->getBusCount(type, direction);
                break;
            }
            case 2: {
                // Up to one input and two outputs are announced, and the output pointer may be
                // null although its count is 1 or 2. Two outputs would be stereo and mono.
                std::array<SpeakerArrangement, 2> arrangement{SpeakerArr::kStereo,
                                                              SpeakerArr::kMono};
                plugin->processor()->setBusArrangements(
                    arrangement.data(), static_cast<int32>(script.below(2)),
                    script.flag() ? arrangement.data() : nullptr,
                    static_cast<int32>(script.below(3)));
                break;
            }
            default:
                plugin->processor()->getTailSamples();
                plugin->processor()->getLatencySamples();
                plugin->processor()->canProcessSampleSize(static_cast<int32>(script.u16()));
                break;
        }
    }

    // --- controller ---------------------------------------------------------------------------
    void texts() {
        IEditController* controller = host->controller();
        const ParamID id = paramId(script);
        switch (script.below(3)) {
            case 0: {
                // On the heap, exactly 128 characters: a longer text is an overflow.
                std::vector<TChar> text(128, 0x7777);
                // The buffer is filled with 0x7777, so a zero found in it must have been written
                // by the controller.
                if (controller->getParamStringByValue(id, script.value(), text.data()) == kResultOk)
                    require(std::find(text.begin(), text.end(), TChar(0)) != text.end(),
                            "a value's text is terminated within 128 characters");
                break;
            }
            case 1: {
                std::vector<std::uint8_t> raw = script.bytes(300);
                std::vector<TChar> text;
                if (script.flag()) {
                    for (std::uint8_t b : raw) text.push_back(b);  // ASCII and Latin-1
                } else {
                    // Joins byte pairs, low byte first, and drops an odd last byte: 0x41 0x00 0x42
                    // gives the single character 0x41. Such text can hold zeros, which end it
                    // early, and unpaired surrogates.
                    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
                        text.push_back(static_cast<TChar>(raw[i] | raw[i + 1] << 8));
                }
                text.push_back(0);
                // Starts outside 0..1, so a success that never writes the value fails the test
                // below.
                ParamValue value = -7.0;
                if (controller->getParamValueByString(id, text.data(), value) == kResultOk)
                    require(value >= 0.0 && value <= 1.0, "a value read from text is normalized");
                break;
            }
            default: {
                // The results are not tested here; these calls are made for the sanitizers and for
                // the invariants that follow the step. plainParamToNormalized gets either the same
                // value or an arbitrary double.
                const double v = script.value();
                controller->normalizedParamToPlain(id, v);
                controller->plainParamToNormalized(id, script.flag() ? v : script.f64());
                controller->getParamNormalized(id);
                ParameterInfo info{};
                // The id doubles as an index, so 0x80000000 and 0xFFFFFFFF arrive as negative
                // numbers.
                controller->getParameterInfo(static_cast<int32>(id), info);
                break;
            }
        }
    }

    void controllerComponentState() {
        // Bytes from the processor's last saved state, or a damaged form of them, so that the
        // controller meets both states it should follow and broken ones.
        const std::vector<std::uint8_t> bytes = stateBytes(lastComponentState);
        if (script.flag()) {
            auto stream = streamOver(bytes);
            host->controller()->setComponentState(stream);
        } else {
            StingyStream stream(bytes, static_cast<int32>(script.below(16)), script.u16());
            host->controller()->setComponentState(&stream);
        }
    }

    void controllerState() {
        switch (script.below(3)) {
            case 0:
                host->getControllerState(lastControllerState);
                break;
            case 1:
                // Until case 0 has saved a state, the bytes to mutate are empty.
                host->setControllerState(stateBytes(lastControllerState));
                break;
            default: {
                StingyStream stream(stateBytes(lastControllerState),
                                    static_cast<int32>(script.below(16)), script.u16());
                if (script.flag())
                    host->controller()->setState(&stream);
                else
                    host->controller()->getState(&stream);
                break;
            }
        }
    }

    void presets() {
        IPresetAccess* access = host->presetAccess();
        // The controller may not offer this interface, in which case the step has nothing to call.
        if (access == nullptr) return;
        switch (script.below(3)) {
            case 0:
                // Indices run from -4 to 251, covering both sides of the list's start and far
                // beyond a short list.
                access->loadFactoryPreset(static_cast<int32>(script.byte()) - 4);
                break;
            case 1:
                access->factoryPresetIndex();
                break;
            default: {
                // Sizes run from 0 to 599. Size 0 goes with a null buffer and has to be refused:
                // the vector then holds a single 'x', so an OK would fail the search for a
                // terminator.
                const auto size = static_cast<int32>(script.u16() % 600);
                std::vector<char> title(static_cast<std::size_t>(std::max(size, 1)), 'x');
                if (access->getPresetTitle(size > 0 ? title.data() : nullptr, size) == kResultOk)
                    require(std::find(title.begin(), title.end(), '\0') != title.end(),
                            "a preset title is terminated within its buffer");
                break;
            }
        }
    }

    void controllerQueries() {
        IEditController* controller = host->controller();
        IMidiMapping* mapping = host->midiMapping();
        ParamID id = 0;
        if (mapping != nullptr)
            mapping->getMidiControllerAssignment(static_cast<int32>(script.below(3)) - 1,
                                                 static_cast<int16>(script.below(18)) - 1,
                                                 static_cast<CtrlNumber>(script.byte()), id);
        controller->getParameterCount();
        // FUnknownPtr asks the controller for the interface and releases it at the end of the
        // block; a controller without it skips these calls.
        if (FUnknownPtr<IUnitInfo> units(controller); units) {
            UnitInfo info{};
            units->getUnitInfo(static_cast<int32>(script.below(8)) - 1, info);
            units->getUnitCount();
            units->getProgramListCount();
        }
    }

    // A host closes the controller's views before it terminates the controller or changes
    // its handler; a gesture still open then ends with its view.
    void controllerLifecycle() {
        for (auto& view : views) view = nullptr;
        // The edits that end with the views are judged before the handler can be replaced, as
        // later calls might no longer reach this host.
        checkEdits();
        require(ledger.openCount() == 0, "no edit is open without an editor");
        IEditController* controller = host->controller();
        switch (script.below(3)) {
            case 0:
                controller->terminate();
                break;
            case 1:
                controller->initialize(plugin->hostContext());
                break;
            default:
                // With a null handler the ledger sees no further edits. That keeps it consistent
                // because no edit is open at this point.
                controller->setComponentHandler(script.flag() ? host.get() : nullptr);
                break;
        }
    }

    // --- views --------------------------------------------------------------------------------
    IPlugView* slot() { return views[script.below(2)].get(); }
    // The module's views are the VST 3 view over the editor (the controller makes no other).
    static Editor* editorOf(IPlugView* view) {
        // Both casts are unchecked. If the controller returned another view class, or a view over
        // another editor class, the steps that use this would be undefined behaviour.
        return &static_cast<Editor&>(static_cast<EditorPlugView*>(view)->editor());
    }

    Editor* attachedEditor() {
        IPlugView* view = slot();
        // A detached view counts as absent, so input, polling, menus and dialogs reach attached
        // editors only.
        if (view == nullptr || !editorOf(view)->attached()) return nullptr;
        return editorOf(view);
    }

    void createView() {
        const unsigned index = script.below(2);
        // Replaces what the slot held, releasing the former view even if it was attached. owned
        // takes over the returned reference, and a null result just empties the slot.
        views[index] = owned(host->controller()->createView(script.pick(viewNames)));
    }

    void attach() {
        IPlugView* view = slot();
        if (view == nullptr) return;
        // The frame is set on half of the attempts, possibly to null, so a view can be attached
        // with no frame or with one from an earlier attempt.
        if (script.flag()) view->setFrame(script.flag() ? &frame : nullptr);
        frame.answer = script.flag();
        // The desk is shared by both views and keeps these settings until the next attach or the
        // next input. frame.answer, too, changes for both views at once.
        desk().refuseOpen = script.below(8) == 0;
        desk().answerAtOnce = script.flag() ? script.byte() : -1;
        // The view may already be attached; nothing here prevents a second attach. The parent is
        // just the address of an int, standing for a window handle.
        view->attached(script.flag() ? &parentWindow : nullptr, script.pick(platformTypes));
    }

    void viewSizing() {
        IPlugView* view = slot();
        if (view == nullptr) return;
        switch (script.below(5)) {
            case 0: {
                if (FUnknownPtr<IPlugViewContentScaleSupport> scaling(view); scaling)
                    scaling->setContentScaleFactor(script.pick(scaleFactors));
                break;
            }
            case 1: {
                // Coordinates take the full signed 16-bit range, so the rectangle may be inverted,
                // empty or far off screen.
                ViewRect rect(static_cast<int16>(script.u16()), static_cast<int16>(script.u16()),
                              static_cast<int16>(script.u16()), static_cast<int16>(script.u16()));
                view->onSize(script.flag() ? &rect : nullptr);
                break;
            }
            case 2: {
                ViewRect rect;
                view->getSize(&rect);
                // Starts from the view's own answer to getSize, so the constraint is applied to a
                // size the view itself reports.
                view->checkSizeConstraint(&rect);
                view->canResize();
                break;
            }
            case 3:
                view->isPlatformTypeSupported(script.pick(platformTypes));
                break;
            default:
                view->onFocus(script.flag());
                view->onWheel(static_cast<float>(script.value()));
                view->onKeyDown(static_cast<char16>(script.u16()), 0, 0);
                break;
        }
    }

    // A device point: on a control row, on a click area, or anywhere.
    std::array<int, 2> point(const Editor& editor) {
        // Positions below are logical and are multiplied by this scale at the end, so a table
        // point keeps hitting its control when the editor is scaled.
        const double scale = editor.contentScale();
        float x = 0;
        float y = 0;
        switch (script.below(3)) {
            case 0: {
                const Control& row = controlTable()[script.below(controlCount)];
                x = row.choice ? row.x + 4 : row.x;
                y = row.choice ? row.y + 4 : row.y;
                break;
            }
            case 1: {
                const auto& at = areaPoints[script.below(areaPoints.size())];
                x = at[0];
                y = at[1];
                break;
            }
            default:
                // A signed 16-bit number divided by 8 gives -4096 to just under 4096 in steps of
                // an eighth, which includes points outside the editor.
                x = static_cast<float>(static_cast<int16>(script.u16())) / 8.0f;
                y = static_cast<float>(static_cast<int16>(script.u16())) / 8.0f;
                break;
        }
        // The signed byte divided by 16 shifts the point by -8..7 device pixels. A logical x of
        // 600 at scale 1.5 is 900, and byte 0xE0 (-32) moves it to 898. Division truncates toward
        // zero, so no shift is the most frequent outcome.
        return {static_cast<int>(std::lround(x * scale)) + static_cast<int8>(script.byte()) / 16,
                static_cast<int>(std::lround(y * scale)) + static_cast<int8>(script.byte()) / 16};
    }

    void input() {
        // The handlers are called on the editor itself in any order, so a move or release can come
        // without a press, and capture can be lost when none was taken.
        Editor* editor = attachedEditor();
        if (editor == nullptr) return;
        switch (script.below(7)) {
            case 0: {
                const auto [x, y] = point(*editor);
                editor->onMouseDown(x, y);
                break;
            }
            case 1: {
                const auto [x, y] = point(*editor);
                editor->onMouseMove(x, y, script.flag());
                break;
            }
            case 2:
                editor->onMouseUp();
                break;
            case 3: {
                const auto [x, y] = point(*editor);
                editor->onDoubleClick(x, y);
                break;
            }
            case 4: {
                const auto [x, y] = point(*editor);
                editor->onWheel(x, y, static_cast<int16>(script.u16()), script.flag());
                break;
            }
            case 5:
                editor->onCaptureLost();
                break;
            default:
                editor->onMouseLeave();
                break;
        }
    }

    void paint() {
        IPlugView* view = slot();
        if (view == nullptr) return;
        Frame painted;
        // Uses the slot directly, so a detached editor is painted too. Sizes reach 3999 by 2999
        // and include 0.
        editorOf(view)->paint(painted, static_cast<int>(script.u16() % 4000),
                              static_cast<int>(script.u16() % 3000));
    }

    void answerMenu() {
        Editor* editor = attachedEditor();
        test::DeskServices* services = editor ? desk().servicesOf(editor) : nullptr;
        // A menu can be answered only while one is pending for this editor.
        if (services == nullptr || !services->menu) return;
        std::vector<int> commands;
        for (const MenuItem& item : services->menu->items) {
            commands.push_back(item.command);
            // Submenu entries follow their parent in one flat list, so a single byte can choose at
            // either level.
            for (const MenuItem& sub : item.submenu) commands.push_back(sub.command);
        }
        const unsigned pickIndex = script.byte();
        // With 12 commands, byte 5 chooses commands[5], byte 100 gives 0, and bytes 250..255 give
        // an arbitrary 32-bit number that the menu may never have offered.
        const int command = pickIndex < commands.size() ? commands[pickIndex]
                            : pickIndex < 250           ? 0
                                                        : static_cast<int>(script.u32());
        services->answerMenu(command);
    }

    void answerDialog() {
        Editor* editor = attachedEditor();
        test::DeskServices* services = editor ? desk().servicesOf(editor) : nullptr;
        if (services == nullptr || !services->dialog) return;
        FileDialogResult result;
        result.outcome = static_cast<FileDialogResult::Outcome>(script.below(3));
        result.path = desk().presetFolder / script.pick(fileNames);
        // The order of the tests matters to the script: a save dialog draws no flag here. An open
        // dialog without content may name a file that does not exist.
        if (!services->dialog->save && script.flag()) {
            // The file the user picks holds whatever the script says.
            std::error_code ignored;
            // The preset folder is deleted before each input and one name has a subfolder, so the
            // path may have to be made. If that fails, the stream does not open and the pick is a
            // missing file.
            std::filesystem::create_directories(result.path.parent_path(), ignored);
            const std::vector<std::uint8_t> content = script.bytes(700);
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before answerDialog lets the editor read it.
            std::ofstream(result.path, std::ios::binary)
                .write(reinterpret_cast<const char*>(content.data()),
                       static_cast<std::streamsize>(content.size()));
        }
        services->answerDialog(result);
    }

    // getState, setState with its bytes, getState again on the instance itself.
    void sameObjectRoundTrips() {
        std::vector<std::uint8_t> first;
        std::vector<std::uint8_t> second;
        // A failing getState, as after terminate, is accepted and ends this half. Once a state has
        // been given out, the instance must take it back.
        if (plugin->getState(first) == kResultOk) {
            require(plugin->setState(first) == kResultOk, "the processor takes its own state");
            require(plugin->getState(second) == kResultOk && sameRestorable(first, second),
                    "the processor's state survives its own round trip");
        }
        // The controller gets no allowance for transient entries: its bytes must match exactly.
        if (host->getControllerState(first) == kResultOk) {
            require(host->setControllerState(first) == kResultOk,
                    "the controller takes its own state");
            require(host->getControllerState(second) == kResultOk && second == first,
                    "the controller's state survives its own round trip");
        }
    }

    // --- invariants ---------------------------------------------------------------------------
    void checkEdits() {
        // The ledger keeps its state between calls, so a gesture may begin in one step and end in
        // a later one. The fault is a string literal and stays valid after clearCalls.
        const char* fault = ledger.take(host->calls());
        host->clearCalls();
        if (fault != nullptr) require(false, fault);
    }

    void checkAfterCall() {
        checkEdits();
        require(!ledger.grouping(), "a group edit ends within the call that starts it");
        // Collects the parameters dragged in either view, since both editors report their edits to
        // the same ledger.
        std::array<bool, paramCount> dragged{};
        for (const auto& view : views) {
            if (!view) continue;
            const Editor* editor = editorOf(view.get());
            if (!editor->attached()) {
                require(desk().windowOf(editor) == nullptr, "a removed editor has no window");
                require(editor->draggedRow() < 0, "a removed editor drags nothing");
                continue;
            }
            require(desk().windowOf(editor) != nullptr, "an attached editor has its window");
            if (editor->draggedRow() >= 0)
                dragged[controlTable()[static_cast<unsigned>(editor->draggedRow())].param] = true;
        }
        // The rule works one way: an open edit needs a drag, but a drag without an open edit is
        // accepted.
        for (unsigned i = 0; i < paramCount; ++i)
            require(!ledger.isOpen(i) || dragged[i], "only a dragged knob keeps its edit open");
        // Applies when both slots are empty. A view that exists but is detached skips this test;
        // the loop above has already checked that it has no window.
        if (std::none_of(views.begin(), views.end(), [](const auto& v) { return bool(v); })) {
            require(desk().alive() == 0, "no window outlives its editor");
            require(liveCounts().windows == 0 && liveCounts().timers == 0 &&
                        liveCounts().graphicsSessions == 0,
                    "the live counts are 0 without an editor");
        }
        checkStatesTravel();
    }

    // What either side saves, a second instance restores and saves again unchanged.
    void checkStatesTravel() {
        // The shadow instances are never reset, so they still hold whatever they restored last,
        // perhaps from an earlier input. A value that setState failed to replace would therefore
        // show up as a difference.
        Fixtures& f = fixtures();
        std::vector<std::uint8_t> saved;
        if (plugin->getState(saved) == kResultOk) {
            std::vector<std::uint8_t> again;
            require(f.shadowProcessor->setState(saved) == kResultOk,
                    "a second processor takes the processor's state");
            require(f.shadowProcessor->getState(again) == kResultOk, "a second processor saves");
            if (!sameRestorable(saved, again)) {
                // The offset is that of the first raw difference. It can fall in entries 47..49,
                // which are allowed to differ, when the byte that breaks the rule comes later.
                const auto at =
                    std::mismatch(saved.begin(), saved.end(), again.begin(), again.end());
                std::fprintf(stderr, "first difference at byte %td\n", at.first - saved.begin());
            }
            require(sameRestorable(saved, again),
                    "the processor's state comes back unchanged from a second processor");
        }
        MemoryStream controllerSaved;
        // As with the processor, a controller that declines to save, for instance after terminate,
        // is not tested.
        if (host->controller()->getState(&controllerSaved) == kResultOk) {
            auto in = streamOver(bytesOf(controllerSaved));
            require(f.shadowController->setState(in) == kResultOk,
                    "a second controller takes the controller's state");
            MemoryStream again;
            require(f.shadowController->getState(&again) == kResultOk &&
                        bytesOf(again) == bytesOf(controllerSaved),
                    "the controller's state comes back unchanged from a second controller");
        }
    }

    // Not owned: the script must outlive the session, because the steps read from it throughout.
    Script& script;
    std::unique_ptr<PluginInstance> plugin;
    std::unique_ptr<HostController> host;
    // Two slots, so that two editors of one controller can be open together and influence each
    // other.
    std::array<IPtr<IPlugView>, 2> views;
    AnsweringFrame frame;
    int parentWindow = 0;
    EditLedger ledger;
    std::vector<std::uint8_t> lastComponentState;
    std::vector<std::uint8_t> lastControllerState;
};

void removeScratch() {
    // Errors are dropped because the process is already exiting and the folder may never have been
    // created.
    std::error_code ignored;
    std::filesystem::remove_all(fixtures().scratch, ignored);
}

}  // namespace
}  // namespace tarrabel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace tarrabel;
    using namespace tarrabel::fuzz;
    // Comes first and once per process; without the hooks each AudioPathScope would count 0 and
    // the allocation test would pass unseen.
    installAllocationHooks();
    Fixtures& f = fixtures();
    std::string error;
    LinkedEntryPoints entryPoints;
    entryPoints.entry = &ModuleEntry;
    entryPoints.exit = &ModuleExit;
    entryPoints.getFactory = &GetPluginFactory;
    f.module = Module::linked(entryPoints, error);
    require(f.module != nullptr, "the linked module loads");
    f.shadowProcessor = PluginInstance::create(f.module, error);
    require(f.shadowProcessor != nullptr, "the second processor is created");
    Steinberg::TUID controllerClass{};
    // The controller's class id comes from the processor, the way a VST 3 host finds the matching
    // controller.
    f.shadowProcessor->component()->getControllerClassId(controllerClass);
    f.shadowController = f.module->createInstance<Steinberg::Vst::IEditController>(controllerClass);
    require(f.shadowController && f.shadowController->initialize(
                                      f.shadowProcessor->hostContext()) == Steinberg::kResultOk,
            "the second controller is created");
    // The process id keeps fuzzers that run side by side from deleting each other's files.
    f.scratch = std::filesystem::temp_directory_path() /
                ("tarrabel-fuzz-module-" + std::to_string(::getpid()));
    desk().presetFolder = f.scratch / "Presets";
    // Registered after fixtures() has built its static object. Exit handlers and static
    // destructors run in reverse order, so the scratch path still exists when removeScratch reads
    // it.
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarrabel::fuzz;
    std::error_code ignored;
    // Files saved or written by an earlier input would change what this one finds, so the folder
    // goes first. The desk's settings are global too and return to their defaults for the same
    // reason.
    std::filesystem::remove_all(desk().presetFolder, ignored);
    desk().refuseOpen = false;
    desk().answerAtOnce = -1;
    // Declared before the session, so it is destroyed after it. The session's destructor makes the
    // final checks when this function returns.
    Script script(data, size);
    Session session(script);
    session.run();
    return 0;
}
