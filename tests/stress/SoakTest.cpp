// One instance for a long stretch of audio at 48 kHz (TARRABEL_SOAK_SECONDS, 60 unless set):
// a hit every 20 ms, a point on one of the 51 parameters every 10 ms (each parameter in
// turn), a factory preset loaded through the controller every second, the project saved
// every 5 s, and the editor attached to a scripted window, polled every 50 ms and painted
// with cairo whenever it asks. Resident memory and open descriptors must stay flat after the
// first sixth of the run (a minute at most), and the output must equal a second render of
// the same script in other block sizes, sample for sample. Test thread only.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "Editor/Editor.h"
#include "Editor/Linux/CairoPainter.h"
#include "EditorViews.h"
#include "HostController.h"
#include "LinkedModule.h"
#include "PluginInstance.h"
#include "ScriptedDesk.h"
#include "Vst3/Controller.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000;
constexpr std::int64_t tick = 480;     // 10 ms: the script's grid
constexpr std::int64_t hitEvery = 2;   // ticks: 20 ms
constexpr std::int64_t pollEvery = 5;  // 50 ms
constexpr std::int64_t presetEvery = 100;
constexpr std::int64_t saveEvery = 500;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;  // the sanitizers' own bookkeeping grows the process
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

double soakSeconds() {
    const char* text = std::getenv("TARRABEL_SOAK_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 60.0;
    return seconds > 0 ? seconds : 60.0;
}

struct Figures {
    std::vector<std::uint64_t> secondHashes;  // FNV-1a over each second's sample bits
    std::size_t residentWarm = 0;             // KiB, after the warm-up
    std::size_t residentEnd = 0;
    std::size_t descriptorsWarm = 0;
    std::size_t descriptorsEnd = 0;
    double largestBlockMicros = 0;
    std::array<std::size_t, 2001> blockMicros{};  // 10 us bins, the last one open
    double peak = 0;
    std::size_t frames = 0;
};

// Renders `seconds` of the script in blocks cut as `slicing` says (sizes that fill a tick).
Figures render(double seconds, const std::vector<int32>& slicing, bool withEditor) {
    Figures figures;
    std::string error;
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(linkedModule(), error);
    EXPECT_TRUE(plugin) << error;
    if (!plugin) return figures;
    EXPECT_TRUE(plugin->setup(rate, static_cast<int32>(tick), kSample32, error)) << error;
    std::unique_ptr<HostController> host = HostController::create(linkedModule(), *plugin, error);
    EXPECT_TRUE(host) << error;
    if (!host) return figures;

    ScriptedDesk desk;
    int parent = 0;
    EditorPlugView* view = nullptr;
    Editor* editor = nullptr;  // inside the view
    cairo_surface_t* image = nullptr;
    if (withEditor) {
        view = newEditorView(controllerOf(host->controller()), desk.platform());
        editor = &editorIn(view);
        EXPECT_EQ(view->attached(&parent, ScriptedDesk::type), kResultTrue);
        image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1040, 780);
    }

    const auto ticks = static_cast<std::int64_t>(seconds * rate / tick);
    const std::int64_t warmTicks = std::min<std::int64_t>(ticks / 6, 6000);
    std::uint64_t hash = 1469598103934665603ull;
    Project project;
    std::size_t cut = 0;
    for (std::int64_t t = 0; t < ticks; ++t) {
        const std::int64_t at = t * tick;
        if (t % presetEvery == 0) {
            EXPECT_TRUE(host->loadFactoryPreset(int(t / presetEvery % 20), error)) << error;
        }
        if (t % saveEvery == 0) {
            EXPECT_TRUE(host->saveProject(project, error)) << error;
        }
        host->clearCalls();
        const auto param = static_cast<ParamID>(t % paramCount);
        double value = std::fmod(0.37 * static_cast<double>(t), 1.0);
        if (param == bypassIndex) value *= 0.5;  // automated, but never bypassed
        plugin->addParameterPoint(at + t % tick, param, value);
        if (t % hitEvery == 0)
            plugin->addNoteOn(at + 7, static_cast<int16>(30 + t % 13),
                              static_cast<float>(0.5 + 0.125 * static_cast<double>(t % 5)));

        for (std::int64_t done = 0; done < tick;) {
            const auto length = static_cast<int32>(
                std::min<std::int64_t>(slicing[cut++ % slicing.size()], tick - done));
            const Clock::time_point started = Clock::now();
            EXPECT_EQ(plugin->processBlock(length), kResultOk);
            const double micros =
                std::chrono::duration<double, std::micro>(Clock::now() - started).count();
            figures.largestBlockMicros = std::max(figures.largestBlockMicros, micros);
            ++figures
                  .blockMicros[std::min<std::size_t>(static_cast<std::size_t>(micros / 10), 2000)];
            for (int32 i = 0; i < length; ++i) {
                const auto sample = static_cast<float>(plugin->output(0, i));
                figures.peak = std::max(figures.peak, std::fabs(double(sample)));
                std::uint32_t bits = 0;
                std::memcpy(&bits, &sample, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
            done += length;
        }
        figures.frames += tick;
        if ((t + 1) % 100 == 0) {
            figures.secondHashes.push_back(hash);
            hash = 1469598103934665603ull;
        }

        if (editor != nullptr && t % pollEvery == 0) {
            editor->poll();
            ScriptedWindow* window = desk.windowOf(editor);
            if (window != nullptr && window->dirty) {
                Frame frame;
                editor->paint(frame, 1040, 780);
                cairo_t* cr = cairo_create(image);
                playFrame(cr, frame);
                cairo_destroy(cr);
                window->dirty = false;
            }
        }
        if (t + 1 == warmTicks) {
            figures.residentWarm = residentKiB();
            figures.descriptorsWarm = openDescriptors();
        }
    }
    figures.residentEnd = residentKiB();
    figures.descriptorsEnd = openDescriptors();
    if (editor != nullptr) {
        view->removed();
        view->release();
        cairo_surface_destroy(image);
    }
    return figures;
}

// The block time that `share` of all blocks stayed within, in microseconds (10 us steps).
double blockTimeWithin(const Figures& figures, double share) {
    std::size_t total = 0;
    for (std::size_t n : figures.blockMicros) total += n;
    std::size_t seen = 0;
    for (std::size_t bin = 0; bin < figures.blockMicros.size(); ++bin) {
        seen += figures.blockMicros[bin];
        if (static_cast<double>(seen) >= share * static_cast<double>(total))
            return 10.0 * static_cast<double>(bin + 1);
    }
    return figures.largestBlockMicros;
}

TEST(Soak, LongRunStaysFlatAndRepeatsItself) {
    const double seconds = soakSeconds();
    const std::size_t residentStart = residentKiB();
    const Figures soak = render(seconds, {480}, true);
    // The same script again, cut into blocks of other sizes, without the editor.
    const Figures reference = render(seconds, {100, 1, 64, 315, 7, 473}, false);

    std::printf(
        "soak: %.0f s of audio at 48 kHz; resident %zu KiB at the start, %zu after the "
        "warm-up, %zu at the end; %zu descriptors after the warm-up, %zu at the end; "
        "blocks of 480 samples (10000 us of audio): 99.9%% within %.0f us, largest %.0f us\n",
        seconds, residentStart, soak.residentWarm, soak.residentEnd, soak.descriptorsWarm,
        soak.descriptorsEnd, blockTimeWithin(soak, 0.999), soak.largestBlockMicros);
    EXPECT_GT(soak.peak, 0.1) << "the script plays";
    EXPECT_LE(soak.peak, 0.97);
    ASSERT_EQ(soak.secondHashes.size(), reference.secondHashes.size());
    for (std::size_t s = 0; s < soak.secondHashes.size(); ++s)
        ASSERT_EQ(soak.secondHashes[s], reference.secondHashes[s])
            << "the output differs from the reference render in second " << s;
    EXPECT_EQ(soak.descriptorsEnd, soak.descriptorsWarm);
    if (!sanitized) {
        EXPECT_LE(soak.residentEnd, soak.residentWarm + 1024) << "resident memory grew";
    }
}

}  // namespace
}  // namespace tarrabel::test
