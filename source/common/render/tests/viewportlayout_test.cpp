// The main view's layout: the layout name for a display's shape, and a view taking the viewport shape
// of a name from the animation manager.
#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/render/renderview.h"

namespace {

// The samples bracket the switches between names: 1.5 is still 16x10 while 4/3 is 4x3, and 1.3 is
// still 4x3 while 1.25 is 5x4. The 16:9 name is the same with and without the letterbox, and
// forcing 16:9 gives that name even to a display of 1.25.
TEST(MainViewLayoutName, FollowsTheAspectRatioWithStrictBounds) {
    struct tCase {
        float mAspect;
        bool mForce16x9;
        const char* mName;
        const char* mLetterboxName;
    };
    const tCase cases[] = {
        {16.0f / 9.0f, false, "MainView_16x9", "MainView_16x9"},
        {1.7f, false, "MainView_16x10", "MainView_16x10_16x9_Letterbox"},  // 1.7 itself is not 16:9
        {1.6f, false, "MainView_16x10", "MainView_16x10_16x9_Letterbox"},
        {1.5f, false, "MainView_16x10", "MainView_16x10_16x9_Letterbox"},
        {4.0f / 3.0f, false, "MainView_4x3", "MainView_4x3_16x9_Letterbox"},
        {1.3f, false, "MainView_4x3", "MainView_4x3_16x9_Letterbox"},
        {1.25f, false, "MainView_5x4", "MainView_5x4_16x9_Letterbox"},
        {1.25f, true, "MainView_16x9", "MainView_16x9"},
    };
    for (const tCase& c : cases) {
        EXPECT_STREQ(GetMainViewLayoutName(c.mAspect, c.mForce16x9, false), c.mName) << c.mAspect;
        EXPECT_STREQ(GetMainViewLayoutName(c.mAspect, c.mForce16x9, true), c.mLetterboxName) << c.mAspect;
    }
}

TEST(ViewportLayout, AViewTakesTheShapeOfItsNameAndKeepsItsLayoutForAnUnknownName) {
    cRenderView view(14, false);
    EXPECT_FALSE(view.SetViewportLayout("MainView_4x3"));  // no animation manager yet
    // The refused call leaves the height at its default of 1, the full display.
    EXPECT_FLOAT_EQ(view.GetViewportLayout().mHeight, 1.0f);

    cAnimationManager* animation = cAnimationManager::Create();
    ASSERT_NE(animation, nullptr);
    // The numbers describe a 16:9 picture on a 4:3 display: 1.333333 / 0.75 = 1.777778, and Y is
    // half of the 0.25 left over, which centres it.
    const std::string text =
        "cViewportShape MainView_4x3_16x9_Letterbox\n{\n\tX = \"0\"\n\tY = \"0.125\"\n\tWidth = \"1\"\n"
        "\tHeight = \"0.75\"\n\tAspect = \"1.777778\"\n}\n";
    ASSERT_TRUE(animation->LoadObjectText(text.c_str(), static_cast<uint32_t>(text.size()), "viewport.txt"));
    EXPECT_TRUE(view.SetViewportLayout("MainView_4x3_16x9_Letterbox"));
    // Names match by exact case. Both refusals come after the accepted name, so the checks below
    // also show that a refusal leaves the earlier layout in place.
    EXPECT_FALSE(view.SetViewportLayout("mainview_4x3_16x9_letterbox"));
    EXPECT_FALSE(view.SetViewportLayout("MainView_16x9"));
    const tViewportLayout& layout = view.GetViewportLayout();
    EXPECT_STREQ(layout.mName.GetText(), "MainView_4x3_16x9_Letterbox");
    EXPECT_EQ(layout.mClassIndex, CLASS_cViewportShape);
    EXPECT_EQ(layout.mNameOrNumber, HashName("MainView_4x3_16x9_Letterbox"));
    EXPECT_FLOAT_EQ(layout.mY, 0.125f);
    EXPECT_FLOAT_EQ(layout.mHeight, 0.75f);
    EXPECT_FLOAT_EQ(layout.mAspect, 1.777778f);
    // The manager is global, and the first check of this test needs it to be absent when the test
    // is repeated in one process.
    cAnimationManager::Destroy();
}

}  // namespace
