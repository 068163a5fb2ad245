// What a host negotiates with the processor before processing: buses and their
// arrangements, sample sizes, sample-rate bounds, tail, latency and the process
// context it needs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ModuleFixture.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Each test gets a new instance on which setupProcessing has not been called, so a test can check
// the values that hold before any setup.
class ProcessorSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::shared_ptr<Module> module = loadedModule();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // dereference the plugin without checking it.
        ASSERT_TRUE(module);
        std::string error;
        plugin = PluginInstance::create(module, error);
        ASSERT_TRUE(plugin) << error;
    }
    IComponent& component() { return *plugin->component(); }
    IAudioProcessor& processor() { return *plugin->processor(); }
    // Calls the processor directly, so the tests see its own result code. The block size is fixed
    // at 512, leaving rate and sample size as the inputs under test.
    tresult setup(double rate, int32 size = kSample32) {
        ProcessSetup setup{kRealtime, size, 512, rate};
        return processor().setupProcessing(setup);
    }
    std::unique_ptr<PluginInstance> plugin;
};

// Converts the UTF-16 bus name for comparison. The buffer has one zeroed element more than the 128
// that may be written, so the text stays terminated even at full length. The cast is needed
// because UString takes a mutable pointer; the name is only read.
std::string nameOf(const BusInfo& info) {
    char name[129] = {};
    UString(const_cast<char16*>(info.name), 128).toAscii(name, 128);
    return name;
}

TEST_F(ProcessorSetupTest, HasOneEventInputAndOneStereoOutput) {
    EXPECT_EQ(component().getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(component().getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(component().getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(component().getBusCount(kEvent, kOutput), 0);

    struct Case {
        MediaType type;
        BusDirection direction;
        int32 channels;
        const char* name;
    };
    for (const Case& c :
         {Case{kEvent, kInput, 1, "MIDI In"}, Case{kAudio, kOutput, 2, "Stereo Out"}}) {
        SCOPED_TRACE(c.name);
        BusInfo info{};
        ASSERT_EQ(component().getBusInfo(c.type, c.direction, 0, info), kResultOk);
        EXPECT_EQ(info.mediaType, c.type);
        EXPECT_EQ(info.direction, c.direction);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(nameOf(info), c.name);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    }
    BusInfo info{};
    // Index 1 lies past the single output, and audio input has no bus at all. Both must be refused
    // as invalid arguments.
    EXPECT_EQ(component().getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(component().getBusInfo(kAudio, kInput, 0, info), kInvalidArgument);

    // Starts at 0, which is not the stereo value, so the check cannot pass without a write by the
    // processor.
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(processor().getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    EXPECT_EQ(processor().getBusArrangement(kInput, 0, arrangement), kInvalidArgument);
}

// A refusal is kResultFalse, also for a null array with a count of 1. The cases share one
// instance, so a refused request that changed the bus would be noticed straight after it.
TEST_F(ProcessorSetupTest, AcceptsOnlyNoInputsAndOneStereoOutput) {
    struct Case {
        const char* what;
        int32 numIns;
        int32 numOuts;
        SpeakerArrangement first;
        bool withOutputs;
        tresult expected;
    };
    const Case cases[] = {
        {"stereo out", 0, 1, SpeakerArr::kStereo, true, kResultTrue},
        {"mono out", 0, 1, SpeakerArr::kMono, true, kResultFalse},
        {"5.1 out", 0, 1, SpeakerArr::k51, true, kResultFalse},
        {"stereo in and out", 1, 1, SpeakerArr::kStereo, true, kResultFalse},
        {"no output", 0, 0, SpeakerArr::kStereo, true, kResultFalse},
        {"two outputs", 0, 2, SpeakerArr::kStereo, true, kResultFalse},
        {"missing array", 0, 1, SpeakerArr::kStereo, false, kResultFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeakerArrangement inputs[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
        // Two entries keep the "two outputs" request within the array. Both are stereo there, so
        // it is the count that gets it refused.
        SpeakerArrangement outputs[2] = {c.first, SpeakerArr::kStereo};
        EXPECT_EQ(processor().setBusArrangements(inputs, c.numIns,
                                                 c.withOutputs ? outputs : nullptr, c.numOuts),
                  c.expected);
        // Whatever was asked, the output stays stereo.
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(processor().getBusArrangement(kOutput, 0, arrangement), kResultTrue);
        EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    }
}

TEST_F(ProcessorSetupTest, ProcessesThirtyTwoAndSixtyFourBitSamples) {
    EXPECT_EQ(processor().canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(processor().canProcessSampleSize(kSample64), kResultTrue);
    // 2 and -1 are the direct neighbours of the two valid constants, 0 and 1.
    EXPECT_EQ(processor().canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(processor().canProcessSampleSize(-1), kResultFalse);
}

TEST_F(ProcessorSetupTest, SetupProcessingChecksRateThenSampleSize) {
    struct Case {
        double rate;
        int32 size;
        tresult expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both limits, 8000 and 384000, are accepted. 7999.999 is refused, so the rate is not rounded
    // first. The last row is wrong in both respects and must report the rate: kInvalidArgument,
    // where a bad size alone gives kResultFalse.
    const Case cases[] = {
        {7999.0, kSample32, kInvalidArgument},
        {8000.0, kSample32, kResultOk},
        {384000.0, kSample64, kResultOk},
        {384001.0, kSample32, kInvalidArgument},
        {7999.999, kSample32, kInvalidArgument},
        {nan, kSample32, kInvalidArgument},
        {inf, kSample32, kInvalidArgument},
        {-48000.0, kSample32, kInvalidArgument},
        {0.0, kSample32, kInvalidArgument},
        {48000.0, 2, kResultFalse},
        {48000.0, -1, kResultFalse},
        {nan, 2, kInvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, size " << c.size);
        // Returns to a known rate before each case, so a refused setup has a previous rate to
        // keep.
        ASSERT_EQ(setup(44100.0), kResultOk);
        EXPECT_EQ(setup(c.rate, c.size), c.expected);
        // A refused setup leaves the engine at the previous rate.
        const double rate = c.expected == kResultOk ? c.rate : 44100.0;
        // The tail reveals the rate in use: after a refusal it must still be 15 * 44100 = 661500.
        EXPECT_EQ(processor().getTailSamples(), static_cast<uint32>(15.0 * rate));
    }
}

TEST_F(ProcessorSetupTest, TailIsFifteenSecondsAtTheEnginesRate) {
    // 15 * 48000 = 720000.
    EXPECT_EQ(processor().getTailSamples(), 720000u) << "before any setup the rate is 48 kHz";
    // The rates go up and down on one instance, so the tail must follow each setup and not keep
    // the first or the largest value.
    for (double rate : {44100.0, 8000.0, 22050.0, 96000.0, 384000.0}) {
        SCOPED_TRACE(rate);
        ASSERT_EQ(setup(rate), kResultOk);
        EXPECT_EQ(processor().getTailSamples(), static_cast<uint32>(15.0 * rate));
    }
    ASSERT_EQ(setup(44100.0), kResultOk);
    EXPECT_EQ(processor().getTailSamples(), 661500u);
}

TEST_F(ProcessorSetupTest, NoLatencyAndAsksForTempoAndTransport) {
    EXPECT_EQ(processor().getLatencySamples(), 0u);
    FUnknownPtr<IProcessContextRequirements> requirements(plugin->component());
    ASSERT_TRUE(requirements);
    // 0x440 is 0x40 for tempo plus 0x400 for transport state. The match is exact, so requesting
    // any further field fails too.
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0x440u);
}

// Hosts may repeat a switch, so setting the state it already has must succeed as well.
TEST_F(ProcessorSetupTest, ProcessingSwitchesAnswerOk) {
    ASSERT_EQ(setup(48000.0), kResultOk);
    EXPECT_EQ(component().setActive(true), kResultOk);
    EXPECT_EQ(processor().setProcessing(true), kResultOk);
    EXPECT_EQ(processor().setProcessing(true), kResultOk);
    EXPECT_EQ(processor().setProcessing(false), kResultOk);
    EXPECT_EQ(processor().setProcessing(false), kResultOk);
    EXPECT_EQ(component().setActive(false), kResultOk);
}

TEST_F(ProcessorSetupTest, SecondInitializeIsRefusedAndAddsNoBuses) {
    // The instance was initialized when it was created. A repeat must be refused before any bus is
    // added, otherwise the counts below would be 2.
    EXPECT_EQ(component().initialize(plugin->hostContext()), kResultFalse);
    EXPECT_EQ(component().getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(component().getBusCount(kAudio, kOutput), 1);
}

}  // namespace
}  // namespace tarrabel::test
