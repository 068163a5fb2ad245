// TRIGGER clicked in the editor's window sounds exactly one kick, whatever the host carries
// to the processor: every edit and the controller's messages (most DAWs), only the
// parameters it lists and the messages (Ardour, which drops the hidden audition trigger's
// edits), or every edit and no messages at all.
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "EditorHost.h"
#include "HostApplication.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

constexpr std::size_t frames = 4800;
constexpr std::size_t block = 64;

std::vector<double> renderLeft(PluginInstance& plugin) {
    std::vector<double> left(frames);
    std::string error;
    EXPECT_TRUE(plugin.render(frames, block, left.data(), nullptr, error)) << error;
    return left;
}

using Trigger = EditorHost;

TEST_F(Trigger, ClickSoundsOneKickInEveryKindOfHost) {
    std::string error;
    std::unique_ptr<PluginInstance> reference = PluginInstance::create(module, error);
    ASSERT_NE(reference, nullptr) << error;
    ASSERT_TRUE(reference->setup(48000, 256, Vst::kSample32, error)) << error;
    reference->addNoteOn(0, 36, 1.0f);
    const std::vector<double> oneKick = renderLeft(*reference);

    struct Case {
        const char* what;
        Forwarding forwarding;
        bool messages;
        HostOrder order;
    };
    const Case cases[] = {
        {"every edit, messages", Forwarding::every, true, HostOrder::frameFirst},
        {"listed parameters only, messages (Ardour)", Forwarding::listedOnly, true,
         HostOrder::ardour},
        {"every edit, no messages", Forwarding::every, false, HostOrder::editorHost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.reset();
        host.reset();
        processor = PluginInstance::create(module, error, owned(new HostApplication(c.messages)));
        ASSERT_NE(processor, nullptr) << error;
        ASSERT_TRUE(processor->setup(48000, 256, Vst::kSample32, error)) << error;
        host = HostController::create(module, *processor, error, c.forwarding);
        ASSERT_NE(host, nullptr) << error;
        if (c.forwarding == Forwarding::listedOnly) {
            for (unsigned i = 0; i < paramCount; ++i) {
                const bool hidden =
                    i == pitchBendIndex || i == auditionTriggerIndex || i == allSoundsOffIndex;
                EXPECT_EQ(host->forwards(i), !hidden) << "parameter " << i;
            }
        }

        HostViewOptions options;
        options.order = c.order;
        ASSERT_NE(open(options), nullptr);
        ASSERT_TRUE(runUntilPainted());
        view->click(80, 756);  // TRIGGER, 22..139 x 744..768
        view->run(200);
        EXPECT_EQ(host->controller()->getParamNormalized(auditionTriggerIndex), 0.75)
            << "the click did not reach the editor";
        EXPECT_EQ(renderLeft(*processor), oneKick);
    }
}

}  // namespace
}  // namespace tarrabel::test
