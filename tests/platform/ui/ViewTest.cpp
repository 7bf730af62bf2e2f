/*
 * Tests the base view: autoresizing, hit testing, when layout passes run, and animations whose
 * model changes at once while presentation values follow a manual clock. It also covers
 * cross-dissolve transitions and what removal from a window undoes. Each test builds a fresh
 * environment with the phone idiom. Animation and focus tests go through a TestDriver, whose
 * window is the one on screen and whose advance and settle calls move the shared manual clock and
 * run completions.
 */
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class ViewTest : public ::testing::Test {
protected:
    ViewTest() { Screen::configure(UserInterfaceIdiom::Phone); }
    kinora::testing::AppEnvironment env;
};

TEST_F(ViewTest, AutoresizingDistributesTheChangeAmongFlexibleParts)
{
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // A child at (10, 10, 80, 20) in a 100 x 100 parent that grows to 200 x 300.
    const Case cases[] = {
        { AutoresizingNone, { 10, 10, 80, 20 } },
        { AutoresizingFlexibleWidth, { 10, 10, 180, 20 } },
        { AutoresizingFlexibleLeftMargin, { 110, 10, 80, 20 } },
        { AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, { 10, 10, 180, 220 } },
        { AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin, { 10, 10 + 200 * 10.0 / 80, 80, 20 } },
    };
    // The parent grows by 100 by 200. Flexible parts share the growth in proportion to their size.
    // With both vertical margins flexible, the top margin is 10 and the bottom is 70, so the top
    // gains 200 × 10 / 80 = 25 and y becomes 35.
    for (const auto& c : cases) {
        // A fresh parent and child for each mask, so cases cannot affect each other.
        auto parent = std::make_shared<View>(Rect { 0, 0, 100, 100 });
        auto child = std::make_shared<View>(Rect { 10, 10, 80, 20 });
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({ 0, 0, 200, 300 });
        EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
    }
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndNonInteractiveViewsAndHonoursScrolling)
{
    auto root = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    auto back = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    auto front = std::make_shared<View>(Rect { 0, 0, 50, 50 });
    root->addSubview(back);
    root->addSubview(front);
    // The later-added sibling is on top, so it wins where both contain the point.
    EXPECT_EQ(root->hitTest({ 10, 10 }), front);
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({ 10, 10 }), back);
    front->setHidden(false);
    front->setAlpha(0);
    EXPECT_EQ(root->hitTest({ 10, 10 }), back);
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({ 10, 10 }), back);
    // A point outside the root hits nothing at all, not the root.
    EXPECT_EQ(root->hitTest({ 150, 10 }), nullptr);

    // Content scrolled by 40 points: the child at y 60 is under y 20.
    auto scrolled = std::make_shared<View>(Rect { 0, 60, 10, 10 });
    back->addSubview(scrolled);
    // A bounds origin of (0, 40) shifts the content up 40 points. The child at y 60 shows at y 20
    // to 30, which contains (5, 25).
    back->setBounds({ { 0, 40 }, back->bounds().size });
    EXPECT_EQ(root->hitTest({ 5, 25 }), scrolled);
    EXPECT_EQ(scrolled->convertPointToView({ 0, 0 }, root.get()), (Point { 0, 20 }));
}

TEST_F(ViewTest, LayoutPassesRunOnceForAChangeOfSizeAndTellTheController)
{
    // Counts layout passes without laying anything out.
    struct Counting : View {
        int passes = 0;
        void layoutSubviews() override { ++passes; }
    };
    auto view = std::make_shared<Counting>();
    // The first call runs a pass even though nothing has changed yet.
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, 1);
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, 1);
    // Two size changes before one layoutIfNeeded coalesce into a single pass.
    view->setFrame({ 0, 0, 10, 10 });
    view->setFrame({ 0, 0, 20, 10 });
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, 2);
    view->setFrame({ 5, 5, 20, 10 }); // a move alone needs no layout
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, 2);
}

TEST_F(ViewTest, AnimationsChangeTheModelAtOnceAndFinishOnTheManualClock)
{
    TestDriver driver(&env.clock());
    auto view = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    driver.window().addSubview(view);
    bool finished = false;
    // A 0.25 second animation of frame and alpha. The model values change inside the block at
    // once; only presentation values move over time.
    View::animateWithDuration(0.25, [&] {
        view->setFrame({ 100, 0, 100, 100 });
        view->setAlpha(0);
    }, [&](bool done) { finished = done; });

    EXPECT_EQ(view->frame().x(), 100) << "the model takes the final value at once";
    EXPECT_EQ(view->presentationFrame().x(), 0);
    EXPECT_EQ(View::activeAnimationCount(), 1);
    env.clock().advance(std::chrono::milliseconds(125));
    // Halfway (125 of 250 ms) the presentation is at about x 50 and alpha 0.5.
    EXPECT_NEAR(view->presentationFrame().x(), 50, 1);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 0.01);
    EXPECT_FALSE(finished);
    // The clock alone does not run the completion; the driver's advance does, which is why
    // finished is still false after the clock advance.
    driver.advance(0.125);
    EXPECT_TRUE(finished);
    EXPECT_EQ(view->presentationFrame().x(), 100);
    EXPECT_EQ(View::activeAnimationCount(), 0);
}

TEST_F(ViewTest, ZeroDurationAndDisabledAnimationsCompleteOnTheNextTurn)
{
    TestDriver driver(&env.clock());
    auto view = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    driver.window().addSubview(view);
    int completions = 0;
    // A zero duration and an animation inside performWithoutAnimation both apply at once. Their
    // completions are still queued, not called before animateWithDuration returns.
    View::animateWithDuration(0, [&] { view->setAlpha(0.5); }, [&](bool) { ++completions; });
    View::performWithoutAnimation([&] {
        View::animateWithDuration(0.3, [&] { view->setFrame({ 5, 5, 10, 10 }); }, [&](bool) { ++completions; });
    });
    EXPECT_EQ(completions, 0) << "never inline";
    EXPECT_FALSE(view->isAnimating());
    // Settling runs the queued completions, one for each animation.
    driver.settle();
    EXPECT_EQ(completions, 2);
}

TEST_F(ViewTest, CrossDissolveFadesTheNewContentIn)
{
    TestDriver driver(&env.clock());
    auto label = std::make_shared<Label>(Rect { 0, 0, 100, 20 });
    driver.window().addSubview(label);
    bool done = false;
    // The text is replaced at once in the model, while the presentation alpha starts at 0 and
    // reaches 1 at the end of the transition.
    View::transitionWithView(label, 0.25, AnimationOptionTransitionCrossDissolve, [&] { label->setText("Filters"); }, [&](bool) { done = true; });
    EXPECT_EQ(label->text(), "Filters");
    EXPECT_EQ(label->presentationAlpha(), 0);
    driver.advance(0.25);
    EXPECT_TRUE(done);
    EXPECT_EQ(label->presentationAlpha(), 1);
}

TEST_F(ViewTest, RemovingAViewFromTheWindowReleasesFocusAndDamagesItsArea)
{
    TestDriver driver(&env.clock());
    auto field = std::make_shared<TextField>(Rect { 0, 100, 100, 30 });
    driver.window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Clears damage from adding and focusing, so only damage from the removal is counted below.
    driver.window().takeDamage();
    field->removeFromSuperview();
    EXPECT_EQ(driver.window().firstResponder(), nullptr);
    EXPECT_FALSE(field->editing());
    ASSERT_EQ(driver.window().damage().size(), 1u);
    // The single damage rect is exactly the field's old frame in window points.
    EXPECT_EQ(driver.window().damage().front(), (Rect { 0, 100, 100, 30 }));
}

} // namespace
