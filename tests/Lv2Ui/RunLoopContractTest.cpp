// The two Linux run loops, the LV2 editor's (served from the host's idle calls) and the
// project's host's, answer every registration call alike, so that the editor meets the same
// loop in both kinds of host.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Lv2Ui/IdleRunLoop.h"
#include "X11RunLoop.h"

namespace tarrabel {
namespace {

using namespace Steinberg;

// Runs one test body against both loop types, each time on a loop of its own, and compares the
// answer of every registration call with a fixed expected result. The calls are made while the
// table of cases is being filled, and the loop at the end only compares. One handler is registered
// and removed, while a second one stays unknown to the loop; both implement the event and the
// timer interface, so either can go to any of the calls.
struct Handler final : Linux::IEventHandler, Linux::ITimerHandler {
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {}
    void PLUGIN_API onTimer() override {}
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The handlers are locals of the test, so the count is a constant and a release never deletes
    // one.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
};

template <class Loop>
class RunLoopContract : public ::testing::Test {};
using Loops = ::testing::Types<lv2::IdleRunLoop, X11RunLoop>;
TYPED_TEST_SUITE(RunLoopContract, Loops);

TYPED_TEST(RunLoopContract, AnswersEveryCallAlike) {
    TypeParam loop;
    Handler handler;
    Handler stranger;
    int fds[2];
    // Without a real descriptor the rows using fds[0] would prove nothing, so a failed pipe ends
    // the test here.
    ASSERT_EQ(::pipe(fds), 0);
    Linux::IEventHandler* const noEvents = nullptr;
    Linux::ITimerHandler* const noTimer = nullptr;
    // The elements of a braced list are evaluated in order, so each row makes its call after the
    // rows above it. The order matters: the "again" rows expect kResultFalse because the rows
    // before them have just removed the handler.
    const struct {
        const char* call;
        tresult answer;
        tresult expected;
    } cases[] = {
        {"null event handler", loop.registerEventHandler(noEvents, fds[0]), kInvalidArgument},
        {"negative descriptor", loop.registerEventHandler(&handler, -1), kInvalidArgument},
        {"null timer", loop.registerTimer(noTimer, 10), kInvalidArgument},
        {"zero interval", loop.registerTimer(&handler, 0), kInvalidArgument},
        {"unknown event handler", loop.unregisterEventHandler(&stranger), kResultFalse},
        {"unknown timer", loop.unregisterTimer(&stranger), kResultFalse},
        {"null event handler removed", loop.unregisterEventHandler(noEvents), kInvalidArgument},
        {"null timer removed", loop.unregisterTimer(noTimer), kInvalidArgument},
        {"event handler", loop.registerEventHandler(&handler, fds[0]), kResultOk},
        {"timer", loop.registerTimer(&handler, 10), kResultOk},
        {"event handler removed", loop.unregisterEventHandler(&handler), kResultOk},
        {"timer removed", loop.unregisterTimer(&handler), kResultOk},
        {"event handler removed again", loop.unregisterEventHandler(&handler), kResultFalse},
        {"timer removed again", loop.unregisterTimer(&handler), kResultFalse},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected) << c.call;
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace tarrabel
