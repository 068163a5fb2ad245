// Three threads at once, as a DAW runs a plug-in: the audio thread processes blocks with
// host automation, notes and the user's edits; the user-interface thread edits through the
// editor and the controller (TRIGGER's message to the processor too), polls and paints the
// editor into an image; a third thread saves and restores the processor's state (autosave,
// undo). The test is the host: the controller's edits travel through a lock-free queue into
// the next block's parameter changes, controller and editor calls stay on the UI thread, and
// a restore reaches the controller on the UI thread too. Run by the linux-tsan preset (label
// tsan) as well.
//
// Long enough: until the UI and state threads have seen at least `distinctTarget` distinct
// moments at which one audio block, one UI operation and one state operation were all in
// flight (sequence numbers of the three), among them at least `pairTarget` of every pair of
// UI operation (edit, poll, paint, drag) and state operation (save, restore), and
// `checkedEditTarget` UI edits found in the processor's state right after their block; not
// reaching that within the time cap fails.
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "Core/Parameters.h"
#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/Linux/CairoPainter.h"
#include "EditorViews.h"
#include "EventList.h"
#include "LinkedModule.h"
#include "ParameterChanges.h"
#include "PluginInstance.h"
#include "ScriptedDesk.h"
#include "Vst3/Controller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr int32 blockSize = 64;
constexpr unsigned firstEdited = 1;  // the UI edits Kick A's continuous parameters 1..13
constexpr unsigned lastEdited = 13;
constexpr unsigned automated = 36;  // the host's own automation lane
constexpr std::size_t distinctTarget = 4000;
constexpr int pairTarget = 200;
constexpr int checkedTarget = 2000;     // blocks compared with the processor's state
constexpr int checkedEditTarget = 500;  // UI edits among them
constexpr auto timeCap = std::chrono::seconds(120);

bool edited(unsigned id) { return id >= firstEdited && id <= lastEdited; }
double uiValue(unsigned step) { return (step % 1000 + 0.5) / 1000.0; }

// The host's queue of the controller's edits, from the UI thread to the audio thread.
class EditQueue {
public:
    struct Edit {
        ParamID id;
        double value;
    };
    void push(Edit edit) {  // UI thread; waits while full, never drops
        const std::size_t at = tail.load(std::memory_order_relaxed);
        while (at - head.load(std::memory_order_acquire) == slots.size()) std::this_thread::yield();
        slots[at % slots.size()] = edit;
        tail.store(at + 1, std::memory_order_release);
    }
    template <class Take>
    void drain(Take&& take) {  // audio thread
        const std::size_t end = tail.load(std::memory_order_acquire);
        std::size_t at = head.load(std::memory_order_relaxed);
        for (; at != end; ++at) take(slots[at % slots.size()]);
        head.store(at, std::memory_order_release);
    }

private:
    std::array<Edit, 4096> slots{};
    std::atomic<std::size_t> head{0};
    std::atomic<std::size_t> tail{0};
};

// The host's component handler on the UI thread: gestures balanced, edits queued.
class QueueingHandler final : public IComponentHandler {
public:
    explicit QueueingHandler(EditQueue& queue) : queue(queue) {}
    tresult PLUGIN_API beginEdit(ParamID id) override {
        if (id < paramCount) ++open[id];
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
        if (id >= paramCount || open[id] != 1) ++badGestures;
        queue.push({id, value});
        ++queued;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        if (id < paramCount && --open[id] < 0) ++badGestures;
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<IComponentHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::array<int, paramCount> open{};
    int badGestures = 0;
    std::size_t queued = 0;

private:
    EditQueue& queue;
};

// What each thread is doing now: its operation's sequence number and kind (0: idle).
class Activity {
public:
    void begin(std::uint64_t kind) { word.store(++seq << 4 | kind); }
    void end() { word.store(seq << 4); }
    std::uint64_t now() const { return word.load(); }

private:
    std::atomic<std::uint64_t> word{0};
    std::uint64_t seq = 0;  // the owning thread's own
};

// Moments at which all three threads were in the middle of an operation, as one observer
// thread saw them; the counts may be read from any thread.
class Overlaps {
public:
    void look(std::uint64_t audio, std::uint64_t ui, std::uint64_t state) {
        if ((audio & 15) == 0 || (ui & 15) == 0 || (state & 15) == 0) return;
        if (!seen.emplace(audio >> 4, ui >> 4, state >> 4).second) return;
        ++distinct;
        ++pairs[ui & 15][state & 15];
    }
    std::size_t count() const { return distinct.load(); }
    int pair(unsigned ui, unsigned state) const { return pairs[ui][state].load(); }

private:
    std::set<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> seen;  // the observer's
    std::atomic<std::size_t> distinct{0};
    std::array<std::array<std::atomic<int>, 3>, 5> pairs{};  // [UI kind][state kind]
};

std::vector<std::uint8_t> saved(PluginInstance& plugin) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(plugin.getState(bytes), kResultOk);
    return bytes;
}

double valueIn(const std::vector<std::uint8_t>& state, unsigned index) {
    double value = 0;
    std::memcpy(&value, state.data() + 12 + 8 * index, sizeof value);
    return value;
}

bool whole(const std::vector<std::uint8_t>& state) {
    static const std::uint8_t header[12] = {0x53, 0x42, 0x52, 0x54, 1, 0, 0, 0, 51, 0, 0, 0};
    if (state.size() != 420 || std::memcmp(state.data(), header, sizeof header) != 0) return false;
    for (unsigned i = 0; i < paramCount; ++i)
        if (!(valueIn(state, i) >= 0.0 && valueIn(state, i) <= 1.0)) return false;
    return true;
}

TEST(ThreeThreads, EditsAutomationAndStatesMeetWithoutLossOrRace) {
    std::string error;
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(linkedModule(), error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_TRUE(plugin->setup(48000, blockSize, kSample32, error)) << error;
    TUID controllerClass{};
    ASSERT_EQ(plugin->component()->getControllerClassId(controllerClass), kResultOk);
    IPtr<IEditController> editController =
        linkedModule()->createInstance<IEditController>(controllerClass);
    ASSERT_TRUE(editController);
    ASSERT_EQ(editController->initialize(plugin->hostContext()), kResultOk);
    EditQueue queue;
    QueueingHandler handler(queue);
    editController->setComponentHandler(&handler);
    // Connected as hosts connect them: TRIGGER also reaches the processor as a message, which
    // the processor takes on the UI thread during processing.
    FUnknownPtr<IConnectionPoint> processorPoint(plugin->component());
    FUnknownPtr<IConnectionPoint> controllerPoint(editController);
    ASSERT_TRUE(processorPoint && controllerPoint);
    processorPoint->connect(controllerPoint);
    controllerPoint->connect(processorPoint);
    Controller* controller = controllerOf(editController.get());

    ScriptedDesk desk;
    int parent = 0;
    EditorPlugView* view = newEditorView(controller, desk.platform());
    Editor* editor = &editorIn(view);
    ASSERT_EQ(view->attached(&parent, ScriptedDesk::type), kResultTrue);
    view->setContentScaleFactor(0.5);

    // Sounds to restore: every value on a grid of its own, apart from the UI's.
    const std::vector<std::uint8_t> base = saved(*plugin);
    std::vector<std::vector<std::uint8_t>> sounds;
    for (int k = 0; k < 6; ++k) {
        std::vector<std::uint8_t> sound = base;
        for (unsigned i = 0; i < soundParamCount; ++i) {
            const double v = std::fmod(0.1234 * (k + 1) + 0.0371 * i, 1.0);
            std::memcpy(sound.data() + 12 + 8 * i, &v, sizeof v);
        }
        sounds.push_back(sound);
    }

    Activity audioActivity, uiActivity, stateActivity;
    std::atomic<bool> stopState{false}, stopAudio{false};
    std::atomic<std::uint64_t> restoreSeq{0};  // odd while a restore is in progress
    std::atomic<std::size_t> delivered{0};
    std::atomic<std::uint64_t> audioBlocks{0};
    std::atomic<int> lostEdits{0}, badOutput{0}, checkedBlocks{0}, checkedEdits{0};
    std::mutex restoredLock;  // the host's hand-over of a restore to the UI thread
    std::vector<std::uint8_t> restoredForUi;

    std::thread audio([&] {
        HostParameterChanges changes;
        HostEventList events;
        std::vector<float> left(blockSize), right(blockSize);
        std::array<float*, 2> channels{left.data(), right.data()};
        AudioBusBuffers bus{};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels.data();
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = blockSize;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        std::array<double, paramCount> last{};
        std::array<bool, paramCount> touched{};
        for (std::uint64_t b = 0; !stopAudio.load(); ++b) {
            changes.clear();
            events.clear();
            touched.fill(false);
            queue.drain([&](const EditQueue::Edit& edit) {
                changes.add(edit.id, 0, edit.value);
                if (edit.id < paramCount) {
                    last[edit.id] = edit.value;
                    touched[edit.id] = true;
                }
                ++delivered;
            });
            changes.add(automated, static_cast<int32>(b % blockSize), (b % 97) / 96.0);
            if (b % 10 == 0) {
                Event note{};
                note.type = Event::kNoteOnEvent;
                note.sampleOffset = static_cast<int32>(b % blockSize);
                note.noteOn = NoteOnEvent{0, static_cast<int16>(30 + b % 40), 0, 0.9f, 0, -1};
                events.addEvent(note);
            }
            const std::uint64_t restoreBefore = restoreSeq.load();
            audioActivity.begin(1);
            plugin->processor()->process(data);
            audioActivity.end();
            ++audioBlocks;
            for (int32 i = 0; i < blockSize; ++i)
                if (!(std::fabs(left[i]) <= 0.97f) || left[i] != right[i]) ++badOutput;
            // Unless a restore ran meanwhile, every edit of the block is the processor's now.
            const std::vector<std::uint8_t> state = saved(*plugin);
            if (restoreBefore % 2 == 0 && restoreSeq.load() == restoreBefore) {
                ++checkedBlocks;
                for (unsigned id = 0; id < paramCount; ++id) {
                    if (!touched[id]) continue;
                    ++checkedEdits;
                    if (valueIn(state, id) != last[id]) ++lostEdits;
                }
            }
        }
    });

    Overlaps uiSaw, stateSaw;
    std::atomic<int> brokenSaves{0}, lostRestores{0};
    std::thread state([&] {
        for (std::size_t k = 0; !stopState.load(); ++k) {
            const bool restore = k % 8 == 7;  // autosaves often, an undo now and then
            stateActivity.begin(restore ? 2 : 1);
            stateSaw.look(audioActivity.now(), uiActivity.now(), stateActivity.now());
            if (restore) {
                const std::vector<std::uint8_t>& sound = sounds[k % sounds.size()];
                ++restoreSeq;
                if (plugin->setState(sound) != kResultOk) ++lostRestores;
                const std::vector<std::uint8_t> after = saved(*plugin);
                ++restoreSeq;
                // Only the UI's parameters and the automation lane may have moved since.
                for (unsigned i = 0; i < soundParamCount; ++i)
                    if (!edited(i) && i != automated && valueIn(after, i) != valueIn(sound, i))
                        ++lostRestores;
                const std::lock_guard<std::mutex> lock(restoredLock);
                restoredForUi = sound;
            } else if (!whole(saved(*plugin))) {
                ++brokenSaves;
            }
            stateSaw.look(audioActivity.now(), uiActivity.now(), stateActivity.now());
            stateActivity.end();
        }
    });

    // The UI thread is this one.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 520, 390);
    std::array<double, paramCount> uiLast{};
    const Clock::time_point started = Clock::now();
    unsigned step = 0;
    auto enough = [&] {
        if (uiSaw.count() + stateSaw.count() < distinctTarget) return false;
        if (checkedBlocks.load() < checkedTarget || checkedEdits.load() < checkedEditTarget)
            return false;
        for (unsigned ui = 1; ui <= 4; ++ui)
            for (unsigned st = 1; st <= 2; ++st)
                if (uiSaw.pair(ui, st) + stateSaw.pair(ui, st) < pairTarget) return false;
        return true;
    };
    while (!enough() && Clock::now() - started < timeCap) {
        // Edits, polls and drags often, a paint (the slow one) every eighth operation.
        static constexpr std::array<unsigned, 8> kinds{1, 2, 4, 1, 2, 4, 1, 3};
        const unsigned kind = kinds[step % kinds.size()];
        uiActivity.begin(kind);
        uiSaw.look(audioActivity.now(), uiActivity.now(), stateActivity.now());
        const unsigned param = firstEdited + step % (lastEdited - firstEdited + 1);
        switch (kind) {
            case 1:
                if (step % 5 == 0) {
                    editor->onMouseDown(40, 378);  // TRIGGER, at half scale
                    break;
                }
                editor->single(param, uiValue(step));
                uiLast[param] = controller->getParamNormalized(param);
                break;
            case 2: {
                editor->poll();
                std::vector<std::uint8_t> restored;
                {
                    const std::lock_guard<std::mutex> lock(restoredLock);
                    restored.swap(restoredForUi);
                }
                if (!restored.empty()) {
                    MemoryStream stream(restored.data(), static_cast<TSize>(restored.size()));
                    editController->setComponentState(&stream);
                }
                break;
            }
            case 3: {
                Frame frame;
                editor->paint(frame, 520, 390);
                cairo_t* cr = cairo_create(image);
                playFrame(cr, frame);
                cairo_destroy(cr);
                break;
            }
            default: {
                // A drag on the knob of `param` (Kick A's rows 3..10 carry 2, 3, 4, 7, 1, 12,
                // 9, 13), through the editor's mouse input.
                const Control& row = controlTable()[3 + step % 8];
                const int x = static_cast<int>(row.x * 0.5);
                const int y = static_cast<int>(row.y * 0.5);
                editor->onMouseDown(x, y);
                editor->onMouseMove(x, y - 7, false);
                editor->onMouseUp();
                uiLast[row.param] = controller->getParamNormalized(row.param);
                break;
            }
        }
        uiSaw.look(audioActivity.now(), uiActivity.now(), stateActivity.now());
        uiActivity.end();
        ++step;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    stopState = true;
    state.join();

    // A last edit of every UI parameter after the last restore; the audio thread delivers it.
    for (unsigned p = firstEdited; p <= lastEdited; ++p) {
        editor->single(p, uiValue(step + p));
        uiLast[p] = controller->getParamNormalized(p);
    }
    while (delivered.load() < handler.queued) std::this_thread::yield();
    const std::uint64_t blocksAfter = checkedBlocks.load() + 2;
    while (static_cast<std::uint64_t>(checkedBlocks.load()) < blocksAfter)
        std::this_thread::yield();
    stopAudio = true;
    audio.join();

    view->removed();
    view->release();
    cairo_surface_destroy(image);
    controllerPoint->disconnect(processorPoint);
    processorPoint->disconnect(controllerPoint);
    editController->setComponentHandler(nullptr);
    editController->terminate();

    const std::vector<std::uint8_t> final = saved(*plugin);
    for (unsigned p = firstEdited; p <= lastEdited; ++p)
        EXPECT_EQ(valueIn(final, p), uiLast[p]) << "the last edit of parameter " << p;

    const std::size_t distinct = uiSaw.count() + stateSaw.count();
    std::printf(
        "three threads: %.1f s, %llu audio blocks (%d checked, no restore meanwhile), %u UI "
        "operations, %zu edits delivered (%d checked against the processor's state), %zu "
        "distinct (audio block, UI op, state op) overlaps\n",
        seconds, static_cast<unsigned long long>(audioBlocks.load()), checkedBlocks.load(), step,
        delivered.load(), checkedEdits.load(), distinct);
    for (unsigned ui = 1; ui <= 4; ++ui)
        std::printf("  UI %-5s with save %5d, with restore %5d\n",
                    std::array<const char*, 4>{"edit", "poll", "paint", "drag"}[ui - 1],
                    uiSaw.pair(ui, 1) + stateSaw.pair(ui, 1),
                    uiSaw.pair(ui, 2) + stateSaw.pair(ui, 2));
    EXPECT_TRUE(enough()) << "the interleavings wanted were not seen within the time cap";
    EXPECT_EQ(delivered.load(), handler.queued);
    EXPECT_EQ(lostEdits.load(), 0);
    EXPECT_EQ(lostRestores.load(), 0);
    EXPECT_EQ(brokenSaves.load(), 0);
    EXPECT_EQ(badOutput.load(), 0);
    EXPECT_EQ(handler.badGestures, 0);
    for (int open : handler.open) EXPECT_EQ(open, 0);
    EXPECT_EQ(desk.alive(), 0u);
}

}  // namespace
}  // namespace tarrabel::test
