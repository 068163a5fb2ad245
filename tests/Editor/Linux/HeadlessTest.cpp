// The module where there is no display at all, as a headless validator or a render server
// loads it (run with DISPLAY unset): it loads, its classes are scanned, the controller
// hands out its editor view, and only attaching fails, leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostController.h"
#include "HostViewX11.h"
#include "Module.h"
#include "PluginInstance.h"
#include "X11RunLoop.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

TEST(Headless, TheModuleLoadsAndOnlyAttachingNeedsADisplay) {
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "run this test without DISPLAY";
    std::string error;
    std::shared_ptr<Module> module = Module::load(TARRABEL_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    ASSERT_EQ(module->classes().size(), 2u);
    EXPECT_TRUE(module->findClass("Audio Module Class"));
    EXPECT_TRUE(module->findClass("Component Controller Class"));

    auto processor = PluginInstance::create(module, error);
    ASSERT_TRUE(processor) << error;
    auto controller = HostController::create(module, *processor, error);
    ASSERT_TRUE(controller) << error;
    IPlugView* view = controller->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);

    X11RunLoop loop;
    HostFrame frame(&loop);
    EXPECT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_EQ(view->attached(viewParent(0x200001), "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(loop.timerCount(), 0);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);

    // The project's host says so too, instead of failing later.
    EXPECT_FALSE(HostView::open(*controller->controller(), {}, error));
    EXPECT_NE(error.find("display"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarrabel::test
