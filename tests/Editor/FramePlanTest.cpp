// The frame cache's plan as data: for a small frame and one change at a time, which pixels
// are redrawn, which operations are drawn there and which come from the image.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Editor/FramePlan.h"

namespace tarrabel::test {
namespace {

// Every region expected below is worked out against this frame size.
constexpr int width = 200;
constexpr int height = 100;
// A PixelBox holds edges (left, top, right, bottom), while the boxes of operations hold a position
// and a size. With its origin at zero, this one reads the same both ways.
constexpr PixelBox whole{0, 0, width, height};

// A panel, twenty unchanged marks beside it (enough for an image), a disc on the panel with
// a text under it.
Frame sample() {
    // The order of insertion fixes the indices used below: the panel is 0, the marks are 1 to 20,
    // the disc is 21 and the text is 22.
    Frame frame;
    frame.clear = 0xFF000000;
    frame.ops.emplace_back(FillBox{{10, 10, 60, 60}, 0xFF203040});
    // The marks start at x = 100, 104 and so on up to 176, each 3 wide, so they neither touch each
    // other nor reach the panel, which ends at x = 70.
    for (int k = 0; k < 20; ++k)
        frame.ops.emplace_back(FillBox{{100.0f + 4 * static_cast<float>(k), 10, 3, 3}, 0xFFFFFFFF});
    frame.ops.emplace_back(FillEllipse{{20, 20, 20, 20}, 0xFF101010});
    frame.ops.emplace_back(TextBox{"12 Hz", {20, 50, 40, 10}, 10, 0xFFFFFFFF, false, true});
    return frame;
}
// One panel and twenty marks come before the disc. An operation added to the sample ahead of it
// would shift both constants.
constexpr std::size_t disc = 21;
constexpr std::size_t text = 22;

struct Case {
    std::string name;
    std::function<void(Frame&)> change;
    PixelBox region;                 // redrawn
    // Compared only when fromImage is true; otherwise the test just counts the operations, so the
    // list is left empty.
    std::vector<std::size_t> drawn;  // over the image
    bool fromImage;
};

TEST(FramePlan, OneChangeAtATime) {
    // The filled shapes and the text grow by one pixel on each side: the text at 20, 50 with size
    // 40 x 10 covers 20 to 60 and 50 to 60, which gives {19, 49, 61, 61}.
    const std::vector<Case> cases{
        {"unchanged", [](Frame&) {}, {}, {}, true},
        {"the text's colour",
         [](Frame& f) { std::get<TextBox>(f.ops[text]).colour = 0xFFFF0000; },
         {19, 49, 61, 61},
         {text},
         true},
        {"the disc's colour, under nothing changed",
         [](Frame& f) { std::get<FillEllipse>(f.ops[disc]).colour = 0xFF202020; },
         {19, 19, 41, 41},
         {disc},
         true},
        {"a ring put in after the disc",
         [](Frame& f) {
             // The ring takes index 22 and pushes the text to 23. The text must still count as
             // unchanged, so operations cannot be matched by index alone. The ring spans 16 to 44,
             // and its stroke takes the region one pixel further out than a fill would, to 14 and
             // 46.
             std::vector<DrawOp> ops;
             for (std::size_t i = 0; i < f.ops.size(); ++i) {
                 ops.push_back(f.ops[i]);
                 if (i == disc) ops.emplace_back(StrokeEllipse{{16, 16, 28, 28}, {0x78FFFFFF, 1}});
             }
             f.ops = std::move(ops);
         },
         {14, 14, 46, 46},
         {disc + 1},
         true},
        {"the disc moved: both places",
         [](Frame& f) { std::get<FillEllipse>(f.ops[disc]).box.x = 40; },
         {19, 19, 61, 41},
         {disc},
         true},
        {"another scale", [](Frame& f) { f.scaleX = 0.5f; }, whole, {}, false},
        {"another clear", [](Frame& f) { f.clear = 0xFF111111; }, whole, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePlan plan;
        // A fresh plan for each case keeps one change from affecting the next. The repeated frame
        // must give an empty region, so that what follows comes from the change alone.
        Frame frame = sample();
        EXPECT_EQ(plan.plan(frame, width, height).region, whole) << "the first frame";
        EXPECT_EQ(plan.plan(frame, width, height).region, PixelBox{});
        c.change(frame);
        const FramePlan::Step& step = plan.plan(frame, width, height);
        EXPECT_EQ(step.region, c.region);
        EXPECT_EQ(step.fromImage, c.fromImage);
        if (c.fromImage) {
            EXPECT_EQ(step.drawn, c.drawn);
        } else {
            EXPECT_EQ(step.drawn.size(), frame.ops.size());
        }
    }
}

TEST(FramePlan, AnUnchangedOperationOverAChangedOneIsDrawnAfterIt) {
    FramePlan plan;
    Frame frame = sample();
    plan.plan(frame, width, height);
    // The panel covers 10 to 70 both ways, so it lies under the disc and the text but not under
    // the marks, which begin at x = 100.
    std::get<FillBox>(frame.ops[0]).colour = 0xFF405060;  // the panel under the disc and text
    const FramePlan::Step& step = plan.plan(frame, width, height);
    // The panel, the disc and the text leave the image together, which leaves 20 of the 23
    // operations in it and means it has to be made anew.
    EXPECT_TRUE(step.redrawImage);
    EXPECT_EQ(step.imageOps.size(), 20u);  // the marks only
    EXPECT_EQ(step.drawn, (std::vector<std::size_t>{0, disc, text}));
    // Changing again keeps the image: the disc and the text stay over it.
    std::get<FillBox>(frame.ops[0]).colour = 0xFF506070;
    const FramePlan::Step& again = plan.plan(frame, width, height);
    EXPECT_FALSE(again.redrawImage);
    EXPECT_TRUE(again.fromImage);
    EXPECT_EQ(again.drawn, (std::vector<std::size_t>{0, disc, text}));
}

TEST(FramePlan, TheRegionHoldsEveryOperationDrawnInIt) {
    // Two texts overlapping by a pixel, each changing: the region takes both whole, and the
    // box they share with the image's mark below them.
    FramePlan plan;
    Frame frame = sample();
    // The sample ends at index 22, so these become 23 and 24. They cover x from 100 to 140 and
    // from 139 to 179.
    frame.ops.emplace_back(TextBox{"a", {100, 50, 40, 10}, 10, 0xFFFFFFFF, false, false});
    frame.ops.emplace_back(TextBox{"b", {139, 50, 40, 10}, 10, 0xFFFFFFFF, false, false});
    plan.plan(frame, width, height);
    plan.plan(frame, width, height);
    std::get<TextBox>(frame.ops[23]).colour = 0xFFFF0000;
    std::get<TextBox>(frame.ops[24]).colour = 0xFFFF0000;
    plan.plan(frame, width, height);  // the texts leave the image
    std::get<TextBox>(frame.ops[23]).colour = 0xFF00FF00;
    const FramePlan::Step& step = plan.plan(frame, width, height);
    // Only text 23 changed this time. Its own box would end at 141, which cuts into text 24, so
    // the region widens to 180 and 24 is drawn again as well.
    EXPECT_EQ(step.region, (PixelBox{99, 49, 180, 61}));
    EXPECT_EQ(step.drawn, (std::vector<std::size_t>{23, 24}));
}

TEST(FramePlan, ChangesApartAreRedrawnApart) {
    FramePlan plan;
    Frame frame = sample();
    plan.plan(frame, width, height);
    plan.plan(frame, width, height);
    std::get<FillEllipse>(frame.ops[disc]).colour = 0xFF202020;
    std::get<FillBox>(frame.ops[20]).colour = 0xFF808080;  // the last mark, far from the disc
    const FramePlan::Step& step = plan.plan(frame, width, height);
    // The mark at x = 176 and the disc stay two small boxes instead of one spanning the gap
    // between 41 and 175. The comparison is of vectors, so the order of the regions counts too.
    EXPECT_EQ(step.regions, (std::vector<PixelBox>{{175, 9, 180, 14}, {19, 19, 41, 41}}));
    EXPECT_EQ(step.drawn, (std::vector<std::size_t>{20, disc}));
}

TEST(FramePlan, WholeFramesWithoutAnImage) {
    Frame frame = sample();
    {
        SCOPED_TRACE("a new size");
        FramePlan plan;
        plan.plan(frame, width, height);
        plan.plan(frame, width, height);
        // The frame itself is the same as before, so the doubled width alone has to cause the full
        // redraw.
        EXPECT_EQ(plan.plan(frame, 2 * width, height).region, (PixelBox{0, 0, 2 * width, height}));
    }
    {
        SCOPED_TRACE("an image that could not be made");
        FramePlan plan;
        plan.plan(frame, width, height);
        std::get<TextBox>(frame.ops[text]).colour = 0xFFFF0000;
        // This has to hold before imageFailed is called, since the failure refers to the image
        // this step asked for.
        ASSERT_TRUE(plan.plan(frame, width, height).redrawImage);
        plan.imageFailed();
        const FramePlan::Step& step = plan.plan(frame, width, height);
        // Either answer is accepted: drawing without the image, or asking for it to be made again.
        // Only relying on the image that failed is ruled out.
        EXPECT_FALSE(step.fromImage && !step.redrawImage) << "no image to draw from";
    }
    {
        SCOPED_TRACE("an operation beyond every bound");
        FramePlan plan;
        plan.plan(frame, width, height);
        // An infinite position gives no finite pixel box to redraw, so the plan has to fall back
        // to the whole frame.
        std::get<FillEllipse>(frame.ops[disc]).box.x = std::numeric_limits<float>::infinity();
        EXPECT_EQ(plan.plan(frame, width, height).region, whole);
    }
    {
        SCOPED_TRACE("after reset");
        FramePlan plan;
        plan.plan(frame, width, height);
        plan.reset();
        // Without the reset, this repeated frame would give an empty region.
        EXPECT_EQ(plan.plan(frame, width, height).region, whole);
    }
}

}  // namespace
}  // namespace tarrabel::test
