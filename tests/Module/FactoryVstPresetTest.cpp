// The factory presets as VST 3 preset files: one file per preset, named after it, and each
// loaded into a fresh instance as a DAW loads it (component state to the processor and the
// controller, then the controller state) gives that factory preset's sound and title, through
// the project's host and through the SDK's own reader alike. Damaged files change nothing.
//
// The module and the files are this build's, the files exported afresh into a temporary
// folder, unless TARRABEL_MODULE and TARRABEL_VSTPRESETS name an installed bundle and its
// installed preset folder (the release checks run this program on what they installed).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>

#include "FactoryPresetExport.h"
#include "HostController.h"
#include "ModuleFixture.h"
#include "VstPresetFile.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t settleFrames = 24000;  // 0.5 s: every smoothed value has arrived
constexpr std::size_t kickFrames = 48000;
constexpr std::size_t factoryPresetCount = 20;

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? utf8Path(value) : std::filesystem::path{};
}

struct Instance {
    std::unique_ptr<PluginInstance> processor;
    std::unique_ptr<HostController> host;
};

class FactoryVstPresets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::filesystem::path bundle = fromEnvironment("TARRABEL_MODULE");
        if (bundle.empty()) bundle = bundlePath();
        std::string error;
        module = Module::load(bundle, error);
        ASSERT_NE(module, nullptr) << error;
        const ClassRecord* record = module->findClass(kVstAudioEffectClass);
        ASSERT_NE(record, nullptr);
        processorClass = classIdText(record->cid);

        folder = fromEnvironment("TARRABEL_VSTPRESETS");
        if (folder.empty()) {
            exported =
                std::filesystem::temp_directory_path() /
                ("tarrabel-factory-vstpresets-" + std::to_string(std::random_device{}()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
            std::vector<ExportedPreset> written;
            ASSERT_TRUE(exportFactoryPresets(module, exported, written, error)) << error;
            folder = exported;
        }
    }
    static void TearDownTestSuite() {
        module.reset();
        if (!exported.empty()) std::filesystem::remove_all(exported);
    }

    static Instance open() {
        Instance instance;
        std::string error;
        instance.processor = PluginInstance::create(module, error);
        EXPECT_NE(instance.processor, nullptr) << error;
        if (!instance.processor) return instance;
        EXPECT_TRUE(instance.processor->setup(testRate, 512, Vst::kSample64, error)) << error;
        instance.host = HostController::create(module, *instance.processor, error);
        EXPECT_NE(instance.host, nullptr) << error;
        return instance;
    }

    // What the instance plays now: silence until every value has settled, then one kick.
    static std::vector<double> kick(Instance& instance) {
        renderMono(*instance.processor, settleFrames);
        instance.processor->addNoteOn(instance.processor->position(), 36, 1.0f);
        return renderMono(*instance.processor, kickFrames);
    }

    // An instance that loaded factory preset `index` through its controller; its title and
    // kick. Empty title when the controller has no such preset.
    static std::string factoryPreset(int index, std::vector<double>& sound) {
        Instance reference = open();
        std::string error;
        if (!reference.host || !reference.host->loadFactoryPreset(index, error)) return {};
        sound = kick(reference);
        return reference.host->presetTitle();
    }

    static VstPreset readFile(const std::string& name) {
        VstPreset preset;
        std::string error;
        EXPECT_TRUE(readVstPresetFile(folder / presetFileName(name), preset, error)) << error;
        return preset;
    }

    static std::shared_ptr<Module> module;
    static std::string processorClass;
    static std::filesystem::path folder;
    static std::filesystem::path exported;
};

std::shared_ptr<Module> FactoryVstPresets::module;
std::string FactoryVstPresets::processorClass;
std::filesystem::path FactoryVstPresets::folder;
std::filesystem::path FactoryVstPresets::exported;

TEST_F(FactoryVstPresets, OneFilePerFactoryPresetNamedAfterIt) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".vstpreset") files.push_back(entry.path());
    EXPECT_EQ(files.size(), factoryPresetCount);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        VstPreset preset;
        std::string error;
        ASSERT_TRUE(readVstPresetFile(file, preset, error)) << error;
        EXPECT_EQ(preset.classId, processorClass);
        EXPECT_EQ(metaAttribute(preset.metaInfo, nameAttribute), utf8Text(file.stem()));
        EXPECT_EQ(metaAttribute(preset.metaInfo, categoryAttribute), "Drum");
        EXPECT_EQ(metaAttribute(preset.metaInfo, plugInNameAttribute), "Tarrabel");
        EXPECT_EQ(metaAttribute(preset.metaInfo, plugInCategoryAttribute), "Instrument|Drum");
    }
}

TEST_F(FactoryVstPresets, EachLoadsIntoAFreshInstanceAsItsFactoryPreset) {
    std::size_t count = 0;
    for (int index = 0;; ++index) {
        std::vector<double> expected;
        const std::string name = factoryPreset(index, expected);
        if (name.empty()) break;
        ++count;
        SCOPED_TRACE(name);
        ASSERT_GT(peak(expected, 0, expected.size()), 0.1);

        Instance fresh = open();
        ASSERT_TRUE(fresh.host);
        std::string error;
        ASSERT_TRUE(fresh.host->loadVstPreset(readFile(name), error)) << error;
        EXPECT_EQ(fresh.host->presetTitle(), name);
        EXPECT_EQ(fresh.host->presetAccess()->factoryPresetIndex(), index);
        EXPECT_EQ(kick(fresh), expected);
    }
    EXPECT_EQ(count, factoryPresetCount);
}

// What a DAW built on the SDK does with the file: the SDK's reader, on a stream of it.
bool sdkLoad(const Bytes& bytes, const std::string& classId, Instance& instance) {
    auto stream = owned(new MemoryStream);
    int32 written = 0;
    stream->write(const_cast<std::uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()),
                  &written);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    FUID cid;
    if (!cid.fromString(classId.c_str())) return false;
    return Vst::PresetFile::loadPreset(stream, cid, instance.processor->component(),
                                       instance.host->controller());
}

TEST_F(FactoryVstPresets, TheSdkReaderLoadsThemAlike) {
    for (int index = 0; index < int(factoryPresetCount); ++index) {
        std::vector<double> expected;
        const std::string name = factoryPreset(index, expected);
        SCOPED_TRACE(name);
        ASSERT_FALSE(name.empty());
        Instance fresh = open();
        ASSERT_TRUE(fresh.host);
        ASSERT_TRUE(sdkLoad(encodeVstPreset(readFile(name)), processorClass, fresh));
        EXPECT_EQ(fresh.host->presetTitle(), name);
        EXPECT_EQ(kick(fresh), expected);
    }
}

TEST_F(FactoryVstPresets, DamagedFilesAreRefusedAndChangeNothing) {
    std::vector<double> unused;
    const std::string name = factoryPreset(6, unused);
    ASSERT_FALSE(name.empty());
    const VstPreset good = readFile(name);
    const Bytes bytes = encodeVstPreset(good);
    const std::size_t comp = 48;  // the component state's first byte
    const std::size_t cont = comp + good.componentState.size();

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool sdkRefuses;  // the SDK's reader refuses it too and applies nothing
    };
    const Case cases[] = {
        // The SDK's reader takes the entries it can read, and both states are whole here.
        {"cut in the chunk list", [](Bytes& b) { b.resize(b.size() - 7); }, false},
        {"cut in the component state", [=](Bytes& b) { b.resize(comp + 100); }, true},
        {"foreign header", [](Bytes& b) { b[0] = 'X'; }, true},
        {"another plug-in's class", [](Bytes& b) { b[8] = b[8] == 'A' ? 'B' : 'A'; }, true},
        {"component state's tag", [=](Bytes& b) { b[comp] ^= 0xFF; }, true},
        {"component state's value count", [=](Bytes& b) { b[comp + 8] = 0xFF; }, true},
        // The SDK's reader has applied the component state before it meets this one.
        {"controller state's tag", [=](Bytes& b) { b[cont] ^= 0xFF; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = bytes;
        c.damage(damaged);
        for (const bool sdk : {false, true}) {
            if (sdk && !c.sdkRefuses) continue;
            SCOPED_TRACE(sdk ? "the SDK's reader" : "the host's reader");
            // An instance playing another factory preset, saved as a DAW saves a project.
            Instance instance = open();
            ASSERT_TRUE(instance.host);
            std::string error;
            ASSERT_TRUE(instance.host->loadFactoryPreset(2, error)) << error;
            ASSERT_EQ(instance.processor->processBlock(64), kResultOk);
            const std::string title = instance.host->presetTitle();
            Project before, after;
            ASSERT_TRUE(instance.host->saveProject(before, error)) << error;

            if (sdk) {
                EXPECT_FALSE(sdkLoad(damaged, processorClass, instance));
            } else {
                VstPreset preset;
                if (decodeVstPreset(damaged, preset, error)) {
                    EXPECT_FALSE(instance.host->loadVstPreset(preset, error));
                }
                EXPECT_FALSE(error.empty());
            }
            EXPECT_EQ(instance.host->presetTitle(), title);
            ASSERT_TRUE(instance.host->saveProject(after, error)) << error;
            EXPECT_EQ(after.componentState, before.componentState);
            EXPECT_EQ(after.controllerState, before.controllerState);

            // The instance still takes a good preset afterwards.
            ASSERT_TRUE(instance.host->loadVstPreset(good, error)) << error;
            EXPECT_EQ(instance.host->presetTitle(), name);
        }
    }
}

}  // namespace
}  // namespace tarrabel::test
