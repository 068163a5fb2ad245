// Tarrabel in Ardour 7 (Debian's ardour), driven headless through its Lua session tool
// (session.lua), as a VST 3 and as an LV2 plug-in: the built bundle on a MIDI track, every
// factory preset (the VST 3 program list; the LV2 bundle's own) listed once in Ardour's preset
// list and loaded through Ardour's own preset calls with the values Ardour reads back compared
// with the factory table, every bounce compared with tarrabel-render's render of the same preset,
// and the saved session reopened with its sound. Ardour runs on its "None (Dummy)" back end with
// a private HOME laid out as a Linux install leaves it (no factory .vstpreset files: the plug-in
// brings its presets), holding Ardour's configuration and plug-in cache; a run of Ardour's that
// dies by a signal in Ardour's own code is retried, one in Tarrabel fails.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "Vst3/Controller.h"

namespace tarrabel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* ardourLua = "/usr/bin/ardour7-lua";
constexpr const char* vst3Scanner = "/usr/lib/ardour7/ardour-vst3-scanner";
constexpr int attempts = 3;
// A run takes seconds; three attempts of both runs stay within the test's CTest timeout.
constexpr std::chrono::seconds ardourDeadline = 120s;
constexpr sf_count_t bounceFrames = 96000;  // 2 s at 48 kHz, tarrabel-render's default

// What one Ardour run printed: per preset label (or "reopened"), the plain value of every
// parameter Ardour lists, by title, and its bounce's two files.
struct SessionReport {
    std::map<std::string, std::map<std::string, double>> values;
    std::map<std::string, std::map<std::string, std::string>> texts;
    std::map<std::string, std::pair<fs::path, fs::path>> bounces;
    std::map<std::string, std::string> current;  // Ardour's current preset after each load
    // Ardour's preset box entries for the factory presets (label, URI): each preset by label,
    // any preset file of its name, any program past the last factory preset.
    std::vector<std::pair<std::string, std::string>> listed;
    std::string reopenedPreset;
    bool done = false;
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) result.push_back(field);
    return result;
}

SessionReport parse(const std::string& out) {
    SessionReport report;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        const std::vector<std::string> f = fields(line);
        if (f.size() == 4 && f[0] == "value") report.values[f[1]][f[2]] = std::stod(f[3]);
        if (f.size() == 4 && f[0] == "text") report.texts[f[1]][f[2]] = f[3];
        if (f.size() == 4 && f[0] == "bounce") report.bounces[f[1]] = {f[2], f[3]};
        if (f.size() == 3 && f[0] == "current") report.current[f[1]] = f[2];
        if (f.size() == 3 && f[0] == "listed") report.listed.emplace_back(f[1], f[2]);
        if (f.size() == 2 && f[0] == "reopened-preset") report.reopenedPreset = f[1];
        if (f.size() == 1 && f[0] == "done") report.done = true;
    }
    return report;
}

struct Channels {
    std::vector<std::vector<float>> samples;  // per channel
    int rate = 0;
};

Channels readWav(const fs::path& path) {
    Channels wav;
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
    wav.samples.resize(static_cast<std::size_t>(info.channels));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        wav.samples[i % wav.samples.size()].push_back(frames[i]);
    }
    return wav;
}

// The same samples (within `tolerance`), or where the first difference lies and how large
// the largest is.
std::string sampleDifference(const std::vector<float>& ours, const std::vector<float>& theirs,
                             float tolerance) {
    if (ours.size() != theirs.size()) {
        return std::to_string(ours.size()) + " against " + std::to_string(theirs.size()) +
               " samples";
    }
    std::size_t first = ours.size();
    float largest = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const float difference = std::fabs(ours[i] - theirs[i]);
        if (difference > tolerance && first == ours.size()) first = i;
        largest = std::max(largest, difference);
    }
    if (first == ours.size()) return {};
    return "first difference at sample " + std::to_string(first) + ", largest " +
           std::to_string(largest) + " (allowed " + std::to_string(tolerance) + ")";
}

float peak(const std::vector<float>& samples) {
    float result = 0;
    for (float sample : samples) result = std::max(result, std::fabs(sample));
    return result;
}

// The two formats Ardour hosts the plug-in in. A VST 3 plug-in is found through Ardour's
// scanner cache and its factory presets are its program list ("VST3-P:" URIs); an LV2 plug-in
// is found on LV2_PATH, its presets are in its bundle, its ports hold plain values and the bypass
// is "Enabled (Bypass off)".
struct Vst3InArdour {
    static constexpr const char* type = "VST3";
    static constexpr const char* bypassTitle = "Bypass";
    static constexpr double bypassPlays = 0.0;
    static constexpr bool storesNormalized = true;
    static constexpr bool printsWithItsUnits = false;  // Ardour asks the controller
    static constexpr const char* factoryUriPrefix = "VST3-P:";
    static constexpr bool savesModifiedMark = true;
    // A program's values reach the processor as Ardour's edits, and a reopened session's
    // values come back as its controls' values too, both single-precision plain values; where the
    // bit crusher quantizes (presets 07, 19), a rounded value moves a few samples by about one of
    // its steps (2^-11 at 12 bits, after the output's gain): inaudible, but no longer exact.
    static constexpr float editTolerance = 1e-3f;
};
struct Lv2InArdour {
    static constexpr const char* type = "LV2";
    static constexpr const char* bypassTitle = "Enabled (Bypass off)";
    static constexpr double bypassPlays = 1.0;
    static constexpr bool storesNormalized = false;
    static constexpr bool printsWithItsUnits = true;  // the ports' units:render
    static constexpr const char* factoryUriPrefix = "urn:hollowfen:tarrabel";
    static constexpr bool savesModifiedMark = false;
    static constexpr float editTolerance = 0;
};

template <class Format>
class ArdourSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char folder[] = "/tmp/tarrabel-ardour.XXXXXX";
        setupError.clear();
        if (mkdtemp(folder) == nullptr) {
            setupError = "no scratch folder";
            return;
        }
        scratch = folder;
        if (!prepareHome()) return;
        first = runArdour(false, "the session with every preset");
        if (!setupError.empty()) return;
        std::ifstream file(scratch / "session/tarrabel.ardour");
        std::ostringstream text;
        text << file.rdbuf();
        savedSession = text.str();
        reopened = runArdour(true, "the saved session, reopened");
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!scratch.empty()) fs::remove_all(scratch, ignored);
    }
    void SetUp() override { ASSERT_TRUE(setupError.empty()) << setupError; }

    // Ardour trusts its scanner's cache of a module only when the module is older than the
    // cache in whole seconds: a module built in the second of the scan counts as changed
    // since, and Ardour lists nothing. (A user's scan comes long after the build.)
    static void waitUntilOlderThanNow(const fs::path& module) {
        std::error_code ignored;
        const auto newest =
            std::max(fs::last_write_time(module, ignored), fs::last_write_time(bundle, ignored));
        while (fs::file_time_type::clock::now() < newest + 2s) std::this_thread::sleep_for(100ms);
    }

    // A private HOME as a Linux install leaves it (the bundle, no factory .vstpreset files),
    // the bundle as the only one on the VST 3 path, and Ardour's plug-in cache of it (its
    // headless session reads only the cache; the scanner writes it).
    static bool prepareHome() {
        fs::create_directories(scratch / "home/.vst3");
        fs::create_directories(scratch / "vst3");
        fs::create_directories(scratch / "logs");
        bundle = scratch / "vst3/Tarrabel.vst3";
        fs::create_directory_symlink(TARRABEL_BUNDLE, bundle);
        if (std::string_view(Format::type) != "VST3") return true;
        waitUntilOlderThanNow(bundle / "Contents/x86_64-linux/Tarrabel.so");
        const ChildRun scan =
            runChild({vst3Scanner, "-q", bundle.string()}, environment(), 120s, scratch / "logs");
        if (scan.exitStatus != 0) {
            setupError = "ardour-vst3-scanner failed (" + std::to_string(scan.exitStatus) +
                         ", is Debian's ardour installed?): " + scan.out + scan.err;
            return false;
        }
        return true;
    }

    static std::map<std::string, std::string> environment() {
        return {{"HOME", (scratch / "home").string()},
                {"VST3_PATH", (scratch / "vst3").string()},
                {"LV2_PATH", TARRABEL_LV2_PATH},
                {"LD_PRELOAD", TARRABEL_CRASH_REPORT},
                {"LD_LIBRARY_PATH", "/usr/lib/ardour7"},
                {"XDG_CONFIG_HOME", ""},
                {"XDG_CACHE_HOME", ""},
                {"XDG_DATA_HOME", ""},
                {"DISPLAY", ""}};
    }

    // One ardour7-lua run of session.lua, retried when Ardour itself crashed.
    static SessionReport runArdour(bool reopen, const std::string& what) {
        const fs::path session = scratch / "session";
        std::ostringstream script;
        script << "PLUGIN_TYPE = \"" << Format::type << "\"\n"
               << "REOPEN = " << (reopen ? "true" : "false") << "\n"
               << "SESSION_FOLDER = [==[" << session.string() << "]==]\n"
               << "LAST_PRESET = [==[" << tarrabel::presets()[lastPreset].name << "]==]\n"
               << "SAVED_OUTPUT = " << savedOutput << "\n"
               << "PRESETS = {\n";
        for (const FactoryPreset& preset : tarrabel::presets()) {
            script << "  [==[" << preset.name << "]==],\n";
        }
        script << "}\n" << std::ifstream(TARRABEL_SESSION_SCRIPT).rdbuf();
        const fs::path scriptFile = scratch / (reopen ? "reopen.lua" : "create.lua");
        std::ofstream(scriptFile) << script.str();

        for (int attempt = 1; attempt <= attempts; ++attempt) {
            std::error_code ignored;
            if (!reopen) fs::remove_all(session, ignored);
            const ChildRun run = runChild({ardourLua, scriptFile.string()}, environment(),
                                          ardourDeadline, scratch / "logs");
            SessionReport report = parse(run.out);
            if (run.exitStatus == 0 && report.done) return report;
            const std::vector<std::string> frames = crashFrames(run.err);
            const bool inTarrabel = std::any_of(frames.begin(), frames.end(), [](auto& frame) {
                return frame.ends_with("/Tarrabel.so");
            });
            if (run.signal != 0 && !run.timedOut && !frames.empty() && !inTarrabel &&
                attempt < attempts) {
                std::cout << "ardour-tests: ardour7-lua (" << what << ") died by signal "
                          << run.signal << " outside Tarrabel (crash frames only in Ardour's "
                          << "and system libraries, first " << frames.front()
                          << "); retrying, attempt " << attempt + 1 << " of " << attempts
                          << std::endl;
                continue;
            }
            std::ostringstream failure;
            failure << "ardour7-lua (" << what << ") ";
            if (run.timedOut)
                failure << "did not finish within " << ardourDeadline.count() << " s";
            else if (run.signal != 0)
                failure << "died by signal " << run.signal
                        << (inTarrabel ? " inside Tarrabel.so" : "");
            else
                failure << "exited with " << run.exitStatus;
            failure << "\n--- stdout\n" << run.out << "\n--- stderr\n" << run.err;
            setupError = failure.str();
            return {};
        }
        return {};
    }

    // The values Ardour read back for `label`, against the factory table's row: Ardour keeps
    // each value as a float (the normalized value for VST 3, the port's plain value for LV2)
    // and reads it back in plain units.
    static void expectFactoryValues(const std::string& label, const SoundValues& sound,
                                    const SessionReport& report) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(report.values.contains(label));
        const auto& values = report.values.at(label);
        for (unsigned id = 0; id < soundParamCount; ++id) {
            const std::string& name = titles().at(id);
            ASSERT_TRUE(values.contains(name)) << "Ardour does not list " << name;
            const double stored =
                Format::storesNormalized ? static_cast<float>(sound[id]) : sound[id];
            EXPECT_FLOAT_EQ(static_cast<float>(values.at(name)),
                            static_cast<float>(plain(id, stored)))
                << name;
        }
        ASSERT_TRUE(values.contains(Format::bypassTitle));
        EXPECT_EQ(values.at(Format::bypassTitle), Format::bypassPlays);
    }

    // Ardour's bounce against our own render of factory preset `number`: sample for sample,
    // both channels (the same module and note; its output is independent of block sizes).
    // With `changed`, the preset with OUTPUT at savedOutput.
    static void expectBounceEqualsRender(const std::string& label, int number,
                                         const SessionReport& report, float tolerance,
                                         bool changed = false) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(report.bounces.contains(label));
        const fs::path ours =
            scratch / ("render-" + std::to_string(number) + (changed ? "-changed" : "") + ".wav");
        if (!fs::exists(ours)) {
            std::vector<std::string> command = {
                TARRABEL_RENDER,        "--module", TARRABEL_BUNDLE, "--preset",
                std::to_string(number), "-o",       ours.string()};
            if (changed) {
                command.push_back("--set");
                command.push_back(std::to_string(outputIndex) + "=" +
                                  std::to_string(savedSound()[outputIndex]));
            }
            const ChildRun render = runChild(command, {}, 120s, scratch / "logs");
            ASSERT_EQ(render.exitStatus, 0) << render.err;
        }
        const Channels rendered = readWav(ours);
        ASSERT_EQ(rendered.samples.size(), 2u);
        const auto& [leftFile, rightFile] = report.bounces.at(label);
        const Channels left = readWav(leftFile);
        const Channels right = readWav(rightFile);
        ASSERT_EQ(left.samples.size(), 1u);
        ASSERT_EQ(right.samples.size(), 1u);
        EXPECT_EQ(left.rate, 48000);
        ASSERT_EQ(left.samples[0].size(), static_cast<std::size_t>(bounceFrames));
        EXPECT_GT(peak(left.samples[0]), 0.05f) << "no kick in Ardour's bounce";
        EXPECT_EQ(sampleDifference(rendered.samples[0], left.samples[0], tolerance), "") << "left";
        EXPECT_EQ(sampleDifference(rendered.samples[1], right.samples[0], tolerance), "")
            << "right";
    }

    // Parameter titles by id, as the controller gives them to hosts.
    static const std::map<unsigned, std::string>& titles() {
        static const std::map<unsigned, std::string> table = [] {
            std::map<unsigned, std::string> result;
            auto* controller = new Controller;
            controller->initialize(nullptr);
            for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i) {
                Steinberg::Vst::ParameterInfo info{};
                controller->getParameterInfo(i, info);
                std::string title;
                for (const Steinberg::char16* c = info.title; *c != 0; ++c) {
                    title.push_back(static_cast<char>(*c));
                }
                result[info.id] = title;
            }
            controller->terminate();
            controller->release();
            return result;
        }();
        return table;
    }

    static constexpr int lastPreset = 6;       // "07  Industrial Press": saved, then reopened
    static constexpr double savedOutput = -9;  // dB, OUTPUT as changed before the save
    // The saved sound: the last preset with OUTPUT changed.
    static SoundValues savedSound() {
        SoundValues sound = tarrabel::presets()[lastPreset].values;
        sound[outputIndex] = normalized(outputIndex, savedOutput);
        return sound;
    }
    static inline fs::path scratch;
    static inline fs::path bundle;
    static inline std::string setupError;
    static inline SessionReport first;
    static inline SessionReport reopened;
    static inline std::string savedSession;  // the .ardour file the first run saved
};

using Formats = ::testing::Types<Vst3InArdour, Lv2InArdour>;
class FormatName {
public:
    template <class Format>
    static std::string GetName(int) {
        return Format::type;
    }
};
TYPED_TEST_SUITE(ArdourSession, Formats, FormatName);

// Ardour's preset list (its preset box) is the factory presets, each once, from the plug-in
// itself (VST 3: its programs; LV2: its bundle): no second copy of any preset.
TYPED_TEST(ArdourSession, ArdourListsEveryFactoryPresetOnceFromThePlugin) {
    const auto& listed = TestFixture::first.listed;
    for (const FactoryPreset& preset : tarrabel::presets()) {
        const auto count = std::count_if(listed.begin(), listed.end(), [&](const auto& entry) {
            return entry.first == preset.name;
        });
        EXPECT_EQ(count, 1) << preset.name;
    }
    for (const auto& [label, uri] : listed) {
        EXPECT_TRUE(uri.starts_with(TypeParam::factoryUriPrefix)) << label << ": " << uri;
    }
    EXPECT_EQ(listed.size(), tarrabel::presets().size());
}

// Each factory preset, loaded by Ardour's own preset call, gives the factory values and
// becomes Ardour's current preset, under its own name.
TYPED_TEST(ArdourSession, EveryFactoryPresetLoadsThroughArdourWithTheFactoryValues) {
    for (const FactoryPreset& preset : tarrabel::presets()) {
        TestFixture::expectFactoryValues(preset.name, preset.values, TestFixture::first);
        EXPECT_EQ(TestFixture::first.current[preset.name], preset.name) << preset.name;
    }
}

// Both formats: the bounce equals the VST 3 render, so the LV2 build sounds the same too.
TYPED_TEST(ArdourSession, EveryBounceEqualsOurRenderOfThePreset) {
    for (int n = 1; n <= factoryPresetCount; ++n) {
        const std::string name = tarrabel::presets()[n - 1].name;
        TestFixture::expectBounceEqualsRender(name, n, TestFixture::first,
                                              TypeParam::editTolerance);
    }
    // Played just after the live change of OUTPUT, whose smoothing has nearly settled.
    constexpr float settling = 1e-3f;
    TestFixture::expectBounceEqualsRender("saved", TestFixture::lastPreset + 1, TestFixture::first,
                                          settling, true);
}

// Ardour prints an LV2 port's value with its unit's format: the VST 3 controller's text,
// but in Hz where that text is in kHz (and without the blank a bare number's text ends in).
TYPED_TEST(ArdourSession, PrintsEveryValueAsTheVst3ControllerDoes) {
    if (!TypeParam::printsWithItsUnits) GTEST_SKIP() << "Ardour shows the controller's texts";
    const FactoryPreset& preset = tarrabel::presets()[TestFixture::lastPreset];
    ASSERT_TRUE(TestFixture::first.texts.contains(preset.name));
    const auto& texts = TestFixture::first.texts.at(preset.name);
    for (unsigned id = 0; id < soundParamCount; ++id) {
        const std::string& title = TestFixture::titles().at(id);
        std::string expected = display(id, preset.values[id]);
        if (expected.ends_with(" kHz")) {
            char hz[32];
            std::snprintf(hz, sizeof hz, "%.0f Hz", plain(id, preset.values[id]));
            expected = hz;
        }
        while (expected.ends_with(' ')) expected.pop_back();
        const bool words = std::isalpha(static_cast<unsigned char>(expected.front())) != 0;
        if (words) {
            EXPECT_FALSE(texts.contains(title)) << title << " shows its step names";
        } else {
            ASSERT_TRUE(texts.contains(title)) << "Ardour has no format for " << title;
            EXPECT_EQ(texts.at(title), expected) << title;
        }
    }
}

// The session names the last preset; a VST 3 plug-in's is saved as modified after the
// change of a value (Ardour 7.3's headless session saves no such mark for an LV2 plug-in's
// control changed through the same call).
TYPED_TEST(ArdourSession, TheSavedSessionNamesThePresetAndWhetherItWasModified) {
    const std::string label = tarrabel::presets()[TestFixture::lastPreset].name;
    EXPECT_NE(TestFixture::savedSession.find("last-preset-label=\"" + label + "\""),
              std::string::npos);
    if (TypeParam::savesModifiedMark) {
        EXPECT_NE(TestFixture::savedSession.find("parameter-changed-since-last-preset=\"1\""),
                  std::string::npos);
    }
}

// The session names the preset last loaded and keeps the change made after it: Ardour sets
// the program before the session's own state, and the state's sound wins.
TYPED_TEST(ArdourSession, TheReopenedSessionHasTheSavedPresetAndSound) {
    const FactoryPreset& saved = tarrabel::presets()[TestFixture::lastPreset];
    EXPECT_EQ(TestFixture::reopened.reopenedPreset, saved.name);
    TestFixture::expectFactoryValues("reopened", TestFixture::savedSound(), TestFixture::reopened);
    TestFixture::expectBounceEqualsRender("reopened", TestFixture::lastPreset + 1,
                                          TestFixture::reopened, TypeParam::editTolerance, true);
}

}  // namespace
}  // namespace tarrabel::test
