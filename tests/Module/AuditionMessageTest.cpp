// The audition trigger by message, as the controller sends it for hosts that carry only the
// parameters they list: a kick at the start of the next block, one kick when the host also
// carries the same value as a point, messages refused when they are not the audition's.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Core/Parameters.h"
#include "ModuleFixture.h"
#include "Vst3/AuditionMessage.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Plays a short script of audition messages, parameter points and pauses into a processor and
// compares the output with that of a second processor given plain notes where kicks are expected.
// The script advances the render to each step's sample before making the step, so a message
// arrives between two blocks, as the render stands still. Both renders have the same length and
// block size and must be equal sample for sample. A second test sends messages that must be
// refused and expects silence.
constexpr std::size_t length = 9600;
constexpr std::size_t block = 64;

// A message made by the processor's host; `value` null: without the value attribute.
IPtr<IMessage> message(PluginInstance& plugin, const char* id, const double* value) {
    FUnknownPtr<IHostApplication> host(plugin.hostContext());
    if (!host) return nullptr;
    // The new message already carries a reference; owned takes that one over without adding
    // another, so the message is freed with its last IPtr.
    IPtr<IMessage> made = owned(allocateMessage(host));
    if (!made) return nullptr;
    made->setMessageID(id);
    if (value != nullptr) made->getAttributes()->setFloat(auditionValueAttribute, *value);
    return made;
}

tresult notify(PluginInstance& plugin, IMessage* sent) {
    FUnknownPtr<IConnectionPoint> point(plugin.component());
    return point ? point->notify(sent) : kNoInterface;
}

// One entry of a script. Entries must be in ascending order of sample, since the render only moves
// forward; entries at the same sample are made in the order listed, before the next block.
struct Step {
    enum Kind { message, point, pause } kind;
    std::int64_t sample;  // a block start: rendering stops there for the step
    double value = 0.0;
};

// Renders `length` samples with each step made when the render reaches its sample.
std::vector<double> render(const std::vector<Step>& steps) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    if (!plugin) return {};
    std::vector<double> out;
    // Renders only what is still missing. For steps at 0 and 2432 the second call asks for 2432
    // samples, which is 38 blocks of 64. A sample before the end of the output would make the
    // unsigned difference wrap to a huge count.
    auto renderUntil = [&](std::size_t sample) {
        const std::vector<double> part = renderMono(*plugin, sample - out.size(), block);
        out.insert(out.end(), part.begin(), part.end());
    };
    for (const Step& step : steps) {
        renderUntil(static_cast<std::size_t>(step.sample));
        switch (step.kind) {
            case Step::message:
                // The temporary message lives until the whole expression ends, so the pointer
                // stays valid during the call. kResultOk is expected for zero, 7.0 and NaN too:
                // such values are accepted, and only the kicks show how they were taken.
                EXPECT_EQ(notify(*plugin, message(*plugin, auditionMessageId, &step.value)),
                          kResultOk);
                break;
            case Step::point:
                // The point carries its absolute sample and is queued for the block that starts
                // there.
                plugin->addParameterPoint(step.sample, auditionTriggerIndex, step.value);
                break;
            case Step::pause:
                // Switching processing off and on before the next block must discard a message
                // that is still waiting.
                plugin->setProcessing(false);
                plugin->setProcessing(true);
                break;
        }
    }
    renderUntil(length);
    return out;
}

// The reference render: note 36 at full velocity at each given sample, which an audition kick must
// match exactly. An empty list gives the output of an untouched processor.
std::vector<double> kicksAt(const std::vector<std::int64_t>& samples) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    if (!plugin) return {};
    for (std::int64_t s : samples) plugin->addNoteOn(s, 36, 1.0f);
    return renderMono(*plugin, length, block);
}

TEST(AuditionMessage, KicksAtTheNextBlockAndOnceWhenThePointComesToo) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::int64_t> kicks;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A kick is expected when a nonzero value differs from the one last taken, whether by message
    // or point. So 0.75 at 0 and 0.25 at 2432 kick twice, while 0.75 at both kicks once. Steps sit
    // on multiples of 64, such as 4864 = 76 * 64, to fall on block starts.
    const Case cases[] = {
        {"a message", {{Step::message, 0, 0.75}}, {0}},
        {"a message mid-render", {{Step::message, 2432, 0.75}}, {2432}},
        {"message, then the point", {{Step::message, 0, 0.75}, {Step::point, 0, 0.75}}, {0}},
        {"point, then the message a block later",
         {{Step::point, 0, 0.75}, {Step::message, 64, 0.75}},
         {0}},
        {"two clicks, each by message and point",
         {{Step::message, 0, 0.75},
          {Step::point, 0, 0.75},
          {Step::message, 2432, 0.25},
          {Step::point, 2432, 0.25}},
         {0, 2432}},
        {"three clicks by message only",
         {{Step::message, 0, 0.75}, {Step::message, 2432, 0.25}, {Step::message, 4864, 0.75}},
         {0, 2432, 4864}},
        {"two messages before one block: one kick",
         {{Step::message, 0, 0.75}, {Step::message, 0, 0.25}},
         {0}},
        {"the same value twice", {{Step::message, 0, 0.75}, {Step::message, 2432, 0.75}}, {0}},
        {"zero", {{Step::message, 0, 0.0}}, {}},
        {"above 1 is 1", {{Step::message, 0, 7.0}}, {0}},
        {"not a number is 0", {{Step::message, 0, nan}}, {}},
        {"sent while not processing", {{Step::message, 0, 0.75}, {Step::pause, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render(c.steps), kicksAt(c.kicks));
    }
}

TEST(AuditionMessage, OtherMessagesAreRefused) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    const double value = 0.75;
    EXPECT_EQ(notify(*plugin, nullptr), kInvalidArgument);
    // The right id without its value is an invalid argument, whereas a foreign id on the next line
    // gets kResultFalse even with a valid value.
    EXPECT_EQ(notify(*plugin, message(*plugin, auditionMessageId, nullptr)), kInvalidArgument);
    EXPECT_EQ(notify(*plugin, message(*plugin, "Other", &value)), kResultFalse);
    const std::vector<double> out = renderMono(*plugin, length, block);
    // The peak must be exactly zero, so even a faint kick from one of the three calls would fail.
    EXPECT_EQ(peak(out, 0, length), 0.0) << "a refused message kicked";
}

}  // namespace
}  // namespace tarrabel::test
