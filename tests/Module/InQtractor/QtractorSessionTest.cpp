// Tarrabel in Qtractor 0.9.31 (Debian's qtractor), played as a user plays a session: a
// session file with a MIDI track whose clip holds a few kicks and whose plug-in is the built
// bundle set to a factory preset, played through JACK's transport and Qtractor's master bus
// recorded (play-in-qtractor), the recording compared with tarrabel-render's render of the
// same MIDI file and preset, and the session Qtractor saved reopened with the same values and
// sound. The plug-in formats Qtractor hosts are rows of one table (Formats below).
// Qtractor's MIDI engine needs an ALSA sequencer, which these machines lack: a stand-in
// (SequencerStandIn.c) is preloaded. A run in which Qtractor dies by a signal in its own or
// the system's code is retried; one in Tarrabel fails.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Core/ComponentState.h"
#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "Lv2/Lv2Ports.h"
#include "QtractorSession.h"

namespace tarrabel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int attempts = 3;
constexpr int playSeconds = 6;
// Loading, playing 6 s and saving take seconds; three attempts of both runs stay within the
// test's CTest timeout.
constexpr std::chrono::seconds runDeadline = 120s;
constexpr int presetNumber = 7;  // "07  Industrial Press": long, loud, with rumble and drive

// Four kicks, one a beat apart from the second beat on, at three velocities and two notes
// (the note changes nothing with MIDI tuning off).
const std::vector<Kick> kicks = {
    {1 * ticksPerBeat, 36, 127},
    {2 * ticksPerBeat, 36, 64},
    {3 * ticksPerBeat, 40, 100},
    {5 * ticksPerBeat, 36, 1},
};

// The formats Qtractor hosts the plug-in in: how a session names it, the values it stores
// (by the format's parameter index, plain), where Qtractor looks for it and the shared
// object a crash inside it is in.
struct Lv2InQtractor {
    static constexpr const char* name = "LV2";
    static constexpr const char* moduleSuffix = "/Tarrabel.so";
    static constexpr const char* editorScreenshot = "";
    static PluginInSession plugin(const FactoryPreset& preset) {
        PluginInSession plugin{"LV2", lv2::pluginUri, "Tarrabel", {}, {}};
        for (unsigned k = 0; k < lv2::controlPortCount; ++k) {
            const unsigned param = lv2::portParam(k);
            plugin.params.push_back({lv2::firstControlPort + k, paramTitle(param),
                                     lv2::portValue(param, preset.values[param])});
        }
        return plugin;
    }
    static std::map<std::string, std::string> environment() {
        return {{"LV2_PATH", TARRABEL_LV2_PATH}};
    }
};

// CLAP: the parameters in the order the plug-in lists them (Qtractor's index), plain values,
// and the state, which is how Qtractor restores a CLAP plug-in (values it sets while loading
// a session are dropped when its engine starts).
struct ClapInQtractor {
    static constexpr const char* name = "CLAP";
    static constexpr const char* moduleSuffix = "/Tarrabel.clap";
    // The editor, opened in Qtractor before the first play and left open while it plays.
    static constexpr const char* editorScreenshot = TARRABEL_SCREENSHOTS "/qtractor-clap.png";
    static PluginInSession plugin(const FactoryPreset& preset) {
        PluginInSession plugin{"CLAP", TARRABEL_CLAP_FILE, "Tarrabel", {}, {}};
        unsigned k = 0;
        for (unsigned param = 0; param < paramCount; ++param) {
            if (specs[param].clapId == noClapId) continue;
            plugin.params.push_back({k++, paramTitle(param), plain(param, preset.values[param])});
        }
        plugin.configs["state"] = qtractorStateConfig(componentStateBytes(preset.values));
        return plugin;
    }
    static std::map<std::string, std::string> environment() {
        return {{"CLAP_PATH", fs::path(TARRABEL_CLAP_FILE).parent_path().string()}};
    }
};

struct Recording {
    std::vector<float> left;
    std::vector<float> right;
    int rate = 0;
};

Recording readWav(const fs::path& path) {
    Recording wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return wav;
    }
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    wav.rate = info.samplerate;
    if (info.channels != 2) {
        ADD_FAILURE() << path << " has " << info.channels << " channels";
        return wav;
    }
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
        wav.left.push_back(frames[i]);
        wav.right.push_back(frames[i + 1]);
    }
    return wav;
}

std::size_t firstSound(const std::vector<float>& samples) {
    const auto it = std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0; });
    return static_cast<std::size_t>(it - samples.begin());
}

float peak(const std::vector<float>& samples) {
    float result = 0;
    for (float sample : samples) result = std::max(result, std::fabs(sample));
    return result;
}

// A recording against the render, from its first sound: Qtractor starts the clip where JACK's
// transport starts, jack_capture its recording in the period in which it sees the transport
// rolling, which may be a period before Qtractor's first or after it. Empty when the samples
// agree within `tolerance`, else where they do not.
std::string difference(const std::vector<float>& recorded, const std::vector<float>& rendered,
                       float tolerance) {
    const std::size_t recordedStart = firstSound(recorded);
    const std::size_t renderedStart = firstSound(rendered);
    if (recordedStart == recorded.size()) return "the recording is silent";
    if (renderedStart == rendered.size()) return "the render is silent";
    // Sample i of the render is sample i + shift of the recording.
    const long shift = static_cast<long>(recordedStart) - static_cast<long>(renderedStart);
    const long period = 4096;  // far more than a JACK period here
    if (shift > period || shift < -period) {
        return "the recording's first sound is " + std::to_string(shift) +
               " samples from the render's";
    }
    float largest = 0;
    long where = 0;
    for (long i = std::max(0L, -shift);
         i < static_cast<long>(rendered.size()) && i + shift < static_cast<long>(recorded.size());
         ++i) {
        const float d = std::fabs(recorded[static_cast<std::size_t>(i + shift)] -
                                  rendered[static_cast<std::size_t>(i)]);
        if (d > largest) {
            largest = d;
            where = i;
        }
    }
    if (largest <= tolerance) return {};
    return "largest difference " + std::to_string(largest) + " at sample " + std::to_string(where) +
           " of the render (the recording shifted by " + std::to_string(shift) + ")";
}

template <class Format>
class QtractorSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char folder[] = "/tmp/tarrabel-qtractor-test.XXXXXX";
        setupError.clear();
        if (mkdtemp(folder) == nullptr) {
            setupError = "no scratch folder";
            return;
        }
        scratch = folder;
        fs::create_directories(scratch / "home");
        fs::create_directories(scratch / "session");
        fs::create_directories(scratch / "logs");
        writeMidiFile(scratch / "session/kicks.mid", kicks);
        writeSession(session(), "kicks.mid", long{playSeconds} * sessionRate,
                     Format::plugin(preset()));
        if (!play("the written session", "first.wav", Format::editorScreenshot)) return;
        std::string error;
        if (!readSavedPlugin(session(), saved, error)) {
            setupError = error;
            return;
        }
        if (!play("the saved session, reopened", "reopened.wav")) return;
        render();
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!scratch.empty()) fs::remove_all(scratch, ignored);
    }
    void SetUp() override { ASSERT_TRUE(setupError.empty()) << setupError; }

    static fs::path session() { return scratch / "session/tarrabel.qtr"; }
    static const FactoryPreset& preset() { return tarrabel::presets()[presetNumber - 1]; }

    // One run of play-in-qtractor on an X server of its own, retried when Qtractor itself
    // crashed.
    static bool play(const std::string& what, const std::string& recording,
                     const std::string& screenshot = "") {
        std::map<std::string, std::string> environment = Format::environment();
        environment["HOME"] = (scratch / "home").string();
        for (const char* unset : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "DISPLAY",
                                  "JACK_DEFAULT_SERVER"}) {
            environment[unset] = "";
        }
        const std::string preload =
            std::string(TARRABEL_SEQUENCER_STAND_IN) + " " + TARRABEL_CRASH_REPORT;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            const ChildRun run = runChild(
                {TARRABEL_WITH_XVFB, TARRABEL_PLAY_IN_QTRACTOR, session().string(),
                 (scratch / recording).string(), std::to_string(playSeconds), preload, screenshot},
                environment, runDeadline, scratch / "logs");
            const bool quit = run.out.find("qtractor-exit 0") != std::string::npos;
            const bool shown =
                screenshot.empty() || run.out.find("editor-shown") != std::string::npos;
            if (run.exitStatus == 0 && quit && shown &&
                run.out.find("saved") != std::string::npos) {
                recordings[recording] = readWav(scratch / recording);
                return true;
            }
            const std::vector<std::string> frames = crashFrames(run.err);
            const bool inTarrabel = std::any_of(frames.begin(), frames.end(), [](auto& frame) {
                return frame.ends_with(Format::moduleSuffix);
            });
            if (!run.timedOut && !frames.empty() && !inTarrabel && attempt < attempts) {
                std::cout << "qtractor-tests: Qtractor (" << what << ") crashed outside "
                          << "Tarrabel (crash frames only in Qtractor's and system libraries, "
                          << "first " << frames.front() << "); retrying, attempt " << attempt + 1
                          << " of " << attempts << std::endl;
                continue;
            }
            std::ostringstream failure;
            failure << "Qtractor (" << what << ") ";
            if (run.timedOut)
                failure << "did not finish within " << runDeadline.count() << " s";
            else if (inTarrabel)
                failure << "crashed inside Tarrabel";
            else
                failure << "failed";
            failure << "\n--- stdout\n" << run.out << "\n--- stderr\n" << run.err;
            setupError = failure.str();
            return false;
        }
        return false;
    }

    // Our own render of the same MIDI file through the VST 3 bundle, as long as the recording.
    static void render() {
        const fs::path ours = scratch / "render.wav";
        const ChildRun run = runChild(
            {TARRABEL_RENDER, "--module", TARRABEL_BUNDLE, "--preset", std::to_string(presetNumber),
             "--midi", (scratch / "session/kicks.mid").string(), "--length",
             std::to_string(playSeconds), "-o", ours.string()},
            {}, 120s, scratch / "logs");
        if (run.exitStatus != 0) {
            setupError = "tarrabel-render failed: " + run.err;
            return;
        }
        rendered = readWav(ours);
    }

    // Qtractor passes the plug-in's output to its master outputs at the track's and the
    // master bus's gain, 1 here, and at centre pan, where its equal-power pan law leaves
    // both channels at gain 1: the samples are the plug-in's own, exactly the render's.
    static void expectSameSound(const std::string& recording) {
        ASSERT_TRUE(recordings.contains(recording));
        const Recording& recorded = recordings.at(recording);
        EXPECT_EQ(recorded.rate, sessionRate);
        EXPECT_GT(peak(recorded.left), 0.1f) << "no kick in Qtractor's recording";
        EXPECT_EQ(difference(recorded.left, rendered.left, tolerance), "") << "left";
        EXPECT_EQ(difference(recorded.right, rendered.right, tolerance), "") << "right";
    }

    static constexpr float tolerance = 0;
    static inline fs::path scratch;
    static inline std::string setupError;
    static inline SavedPlugin saved;
    static inline std::map<std::string, Recording> recordings;
    static inline Recording rendered;
};

using Formats = ::testing::Types<Lv2InQtractor, ClapInQtractor>;
class FormatName {
public:
    template <class Format>
    static std::string GetName(int) {
        return Format::name;
    }
};
TYPED_TEST_SUITE(QtractorSession, Formats, FormatName);

TYPED_TEST(QtractorSession, PlaysTheClipAsTarrabelRendersTheSameNotes) {
    TestFixture::expectSameSound("first.wav");
}

// Qtractor saves the plug-in's state and its values, each value as the preset's.
TYPED_TEST(QtractorSession, SavesThePluginWithItsStateAndValues) {
    const SavedPlugin& saved = TestFixture::saved;
    const PluginInSession written = TypeParam::plugin(TestFixture::preset());
    EXPECT_EQ(saved.type, written.type);
    EXPECT_EQ(saved.filename, written.filename);
    EXPECT_FALSE(saved.configs.empty()) << "Qtractor saved no state of the plug-in";
    for (const SessionParam& param : written.params) {
        SCOPED_TRACE(param.name);
        ASSERT_TRUE(saved.params.contains(param.index));
        // Qtractor writes a value with six significant digits.
        EXPECT_NEAR(saved.params.at(param.index), param.value,
                    1e-5 * std::max(1.0, std::fabs(param.value)));
    }
}

// The editor opened in Qtractor's window (the first play's screenshot, painted): 1040 x 780,
// as the PNG's header gives it. The sound it played meanwhile is checked above.
TYPED_TEST(QtractorSession, OpensItsEditorAsAUserDoes) {
    const std::string png = TypeParam::editorScreenshot;
    if (png.empty()) GTEST_SKIP() << "no editor opened for " << TypeParam::name;
    std::ifstream file(png, std::ios::binary);
    std::vector<unsigned char> header(24);
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(header.data()), 24)) << "no " << png;
    auto word = [&](std::size_t at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(word(16), 1040);
    EXPECT_EQ(word(20), 780);
}

TYPED_TEST(QtractorSession, TheReopenedSessionPlaysTheSameSound) {
    TestFixture::expectSameSound("reopened.wav");
}

}  // namespace
}  // namespace tarrabel::test
