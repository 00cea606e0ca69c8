// Meters and flip books on the null device: the fill's texture window by direction, mirroring and
// "UVFill" with the constants pushed around its draw, the fill's rate and its parent's states, the count
// meter's icons and the thumb's travel, and the flip book's frames, cross-fades and state rules.
#include "library/frontendlib/common/widget/femeter.h"

#include <gtest/gtest.h>

#include <string>

#include "library/frontendlib/tests/fedrawtest.h"

namespace {

using FEMeterTest = FEDrawTest;
constexpr float FRAME = 1.0f / 30.0f;

// The value of the constant in the latest set pushed this frame that carries it (the renderer pushes its
// own colour after the meter's window).
const COORD4* LatestPushed(const char* name) {
    cSubmitRender& render = cSubmitRender::Instance();
    const cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    const int32_t index = render.GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
    for (int32_t node = stack->GetNodeCount() - 1; index != -1 && node >= 0; --node) {
        const cShaderConstantSet* set = stack->GetManager().GetSet(stack->GetNode(node)->mHandle);
        for (uint16_t i = 0; set != nullptr && i < set->mCount; ++i)
            if (set->mPairs[i].mConstant == index) return set->mPairs[i].mData;
    }
    return nullptr;
}

TEST_F(FEMeterTest, TheFillsWindowFollowsItsDirectionMirroringAndUVFillAndIsPushedForItsDraw) {
    struct tCase {
        const char* mKeys;
        float mScale[2];
        float mOffset[2];
    };
    // One of four: the window is a quarter long, from the beginning or from three quarters on.
    const tCase cases[] = {
        {"Direction = \"up\"", {1.0f, 0.25f}, {0.0f, 0.0f}},
        {"Direction = \"up\" UVFill = \"true\"", {1.0f, 0.25f}, {0.0f, 0.75f}},
        {"Direction = \"up\" ScaleY = -1", {1.0f, 0.25f}, {0.0f, 0.75f}},
        {"Direction = \"down\"", {1.0f, 0.25f}, {0.0f, 0.75f}},
        {"Direction = \"down\" UVFill = \"true\"", {1.0f, 0.25f}, {0.0f, 0.0f}},
        {"Direction = \"down\" ScaleY = -1", {1.0f, 0.25f}, {0.0f, 0.0f}},
        {"Direction = \"left\"", {0.25f, 1.0f}, {0.0f, 0.0f}},
        {"Direction = \"right\"", {0.25f, 1.0f}, {0.75f, 0.0f}},
        {"Direction = \"right\" ScaleX = -1", {0.25f, 1.0f}, {0.0f, 0.0f}},
        // Mirrored by its parent: the scale that counts is the meter's times its ancestors'.
        {"Direction = \"left\" Parent", {0.25f, 1.0f}, {0.75f, 0.0f}},
    };
    for (const tCase& c : cases) {
        std::string keys = c.mKeys;
        const bool parent = keys.ends_with(" Parent");
        if (parent) keys.resize(keys.size() - 7);
        const std::string meter = "cFEMeter m { W = 0.5 H = 0.1 File = \"pic\" Size = 4 Init = 1 " + keys + " }";
        const std::string text =
            parent ? "cFEScreen s { cFEWidget p { ScaleX = -1 " + meter + " } }" : "cFEScreen s { " + meter + " }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mKeys;
        auto* m = Find<cFEMeter>(screen, "m");
        EXPECT_EQ(m->GetDisplayed(), 1) << c.mKeys;
        EXPECT_FLOAT_EQ(m->GetFraction(), 0.25f) << c.mKeys;
        for (int32_t axis = 0; axis < 2; ++axis) {
            EXPECT_FLOAT_EQ(m->GetUVScale()[axis], c.mScale[axis]) << c.mKeys << " axis " << axis;
            EXPECT_FLOAT_EQ(m->GetUVOffset()[axis], c.mOffset[axis]) << c.mKeys << " axis " << axis;
        }
        ASSERT_EQ(RenderCount(screen), 1) << c.mKeys;
        const COORD4* scale = LatestPushed("gUV0Scale");
        const COORD4* offset = LatestPushed("gUV0Offset");
        ASSERT_NE(scale, nullptr) << c.mKeys;
        ASSERT_NE(offset, nullptr) << c.mKeys;
        EXPECT_EQ(*scale, (COORD4{c.mScale[0], c.mScale[1], 0.0f, 0.0f})) << c.mKeys;
        EXPECT_EQ(*offset, (COORD4{c.mOffset[0], c.mOffset[1], 0.0f, 0.0f})) << c.mKeys;
        // Popped after the draw: nothing of the meter stays on the stack.
        EXPECT_EQ(cSubmitRender::Instance().GetShaderConstantSetStack()->GetDepth(), 0) << c.mKeys;
        delete screen;
    }
}

TEST_F(FEMeterTest, TheFillsGrowingEndStaysInPlace) {
    struct tCase {
        const char* mDirection;
        bool mCorner;
        int32_t mAxis;
        float mAnchor;  // the end that stays, as a fraction of the meter's size along the axis
    };
    const tCase cases[] = {{"up", false, 1, 1.0f},  {"up", true, 1, 1.0f},    {"down", false, 1, 0.0f},
                           {"down", true, 1, 0.0f}, {"left", false, 0, 1.0f}, {"right", true, 0, 0.0f}};
    for (const tCase& c : cases) {
        const std::string text = std::string("cFEScreen s { cFEMeter m { X = 0.1 Y = 0.2 W = 0.5 H = 0.4 ") +
                                 "File = \"pic\" Size = 4 Init = 1 CornerScaling = \"" +
                                 (c.mCorner ? "true" : "false") + "\" Direction = \"" + c.mDirection + "\" } }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mDirection;
        auto* m = Find<cFEMeter>(screen, "m");
        RenderCount(screen);
        // The quad's corners through the world matrix, against the screen's placing of where the whole
        // meter's ends would be: the anchored end stays, the other comes a quarter of the way.
        const auto along = [&](const COORD3& p) { return c.mAxis == 1 ? p.y : p.x; };
        const float size = c.mAxis == 1 ? m->mHeight : m->mWidth;
        const COORD3 start{0.1f * FE_SCREEN_ASPECT, 0.2f, 0.0f};
        COORD3 end = start;
        (c.mAxis == 1 ? end.y : end.x) += size;
        const float wholeLow = along(screen->mWorld.TransformPoint(start));
        const float wholeHigh = along(screen->mWorld.TransformPoint(end));
        const float low = along(m->mWorld.TransformPoint({0.0f, 0.0f, 0.0f}));
        const float high = along(m->mWorld.TransformPoint({m->mWidth, m->mHeight, 0.0f}));
        EXPECT_NEAR(c.mAnchor == 1.0f ? high : low, c.mAnchor == 1.0f ? wholeHigh : wholeLow, 1e-5f)
            << c.mDirection << " " << c.mCorner;
        EXPECT_NEAR(high - low, 0.25f * (wholeHigh - wholeLow), 1e-5f) << c.mDirection << " " << c.mCorner;
        delete screen;
    }
}

TEST_F(FEMeterTest, AFillMovesAtItsRateAndDrivesItsParentsStates) {
    // The flip book beside the meter keeps the states the parent passes to its children.
    cFEScreen* screen = Load(
        "cFEScreen s { cFEWidget p { cFEMeter m { File = \"pic\" Size = 4 FillRate = 4 } cFEFlipBook seen { } } "
        "cFEMeter one { File = \"pic\" Size = 0 } cFEMeter rate0 { File = \"pic\" Size = 4 } }");
    ASSERT_NE(screen, nullptr);
    auto* m = Find<cFEMeter>(screen, "m");
    auto* seen = Find<cFEFlipBook>(screen, "seen");
    constexpr uint32_t MOVES = FE_STATE_INCREASE | FE_STATE_DECREASE | FE_STATE_FULL;
    auto step = [&](int32_t updates) {
        for (int32_t i = 0; i < updates; ++i) screen->Update(FRAME);
    };
    EXPECT_FALSE(m->IsBusy());
    // Up from the first value the previous one started from: shown at once, the states left alone.
    m->GetSelection().SetIndex(2, false);
    step(1);
    EXPECT_FLOAT_EQ(m->GetFraction(), 0.5f);
    EXPECT_EQ(seen->GetStates() & MOVES, 0u);
    // Then up again: the fill moves a quarter of the way each update and the parent is told.
    m->GetSelection().SetIndex(4, false);
    step(1);
    EXPECT_EQ(m->GetPrevious(), 2);
    EXPECT_FLOAT_EQ(m->GetFraction(), 0.625f);
    EXPECT_EQ(seen->GetStates() & MOVES, FE_STATE_INCREASE);
    EXPECT_TRUE(m->IsBusy());
    step(3);
    EXPECT_FLOAT_EQ(m->GetFraction(), 1.0f);
    EXPECT_FALSE(m->IsBusy());
    step(1);
    EXPECT_EQ(seen->GetStates() & MOVES, FE_STATE_FULL);
    // Down: the parent hears of it, and once the fill is over, is neither full nor moving.
    m->GetSelection().SetIndex(1, false);
    step(1);
    EXPECT_EQ(seen->GetStates() & MOVES, FE_STATE_DECREASE);
    EXPECT_FLOAT_EQ(m->GetFraction(), 1.0f + 0.25f * (0.25f - 1.0f));
    step(4);
    EXPECT_FLOAT_EQ(m->GetFraction(), 0.25f);
    EXPECT_EQ(seen->GetStates() & MOVES, 0u);
    // One value without a source: nothing to divide by, the fraction is 0.
    auto* one = Find<cFEMeter>(screen, "one");
    EXPECT_EQ(one->GetSelection().GetCount(), 1);
    EXPECT_FLOAT_EQ(one->GetFraction(), 0.0f);
    // No fill rate: every change is done at once.
    auto* rate0 = Find<cFEMeter>(screen, "rate0");
    for (int32_t index : {3, 1, 4}) {
        rate0->GetSelection().SetIndex(index, false);
        step(1);
        EXPECT_FLOAT_EQ(rate0->GetFraction(), static_cast<float>(index) / 4.0f) << index;
        EXPECT_FALSE(rate0->IsBusy());
    }
    delete screen;
}

// A layout's fill rate is outside input: the largest one settles like any other, its count of updates
// never running past the largest integer.
TEST_F(FEMeterTest, TheLargestFillRateSettlesWithoutOverflow) {
    cFEScreen* screen = Load("cFEScreen s { cFEMeter m { File = \"pic\" Size = 4 FillRate = 2147483647 } }");
    ASSERT_NE(screen, nullptr);
    auto* m = Find<cFEMeter>(screen, "m");
    EXPECT_FALSE(m->IsBusy());
    // The first change is shown at once.
    m->GetSelection().SetIndex(2, false);
    for (int32_t i = 0; i < 2; ++i) screen->Update(FRAME);
    EXPECT_FALSE(m->IsBusy());
    EXPECT_FLOAT_EQ(m->GetFraction(), 0.5f);
    EXPECT_GT(m->GetFillStep(), 0);
    delete screen;
}

TEST_F(FEMeterTest, ACountMeterDrawsAnIconPerUnitAndAThumbTravelsItsTrack) {
    cFEScreen* screen = Load(
        "cFEScreen s { cFEWidget p { W = 0.5 H = 0.5 "
        "cFEMeter c { W = 0.1 H = 0.1 File = \"icon0\" Type = \"count\" Direction = \"right\" Offset = 0.1 Size = 5 } "
        "cFEMeter many { File = \"icon0\" Type = \"count\" Size = 100000 } "
        "cFEMeter t { File = \"pic\" Type = \"thumb\" Direction = \"right\" Offset = 0.1 Size = 4 "
        "cFEWidget thumb { W = 0.2 } } "
        "cFEMeter u { File = \"pic\" Type = \"thumb\" Direction = \"up\" Size = 4 cFEWidget thumb2 { H = 0.5 } } } }");
    ASSERT_NE(screen, nullptr);
    auto* c = Find<cFEMeter>(screen, "c");
    ASSERT_EQ(c->GetIconCount(), 5);
    EXPECT_EQ(Find<cFEMeter>(screen, "many")->GetIconCount(), cFEMeter::MAX_ICONS);
    struct tCount {
        int32_t mValue;
        int32_t mDraws;
    };
    // "many" shows none at 0; "t" and "u" draw their tracks.
    for (const tCount& k : {tCount{0, 2}, tCount{3, 5}, tCount{5, 7}}) {
        c->GetSelection().SetIndex(k.mValue, false);
        screen->Update(FRAME);
        EXPECT_EQ(RenderCount(screen), k.mDraws) << k.mValue;
    }
    // Each icon is the meter's width plus a tenth of the parent's on from the last.
    const float step = c->mWidth + 0.1f * Find<cFEWidget>(screen, "p")->mWidth;
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(c->GetIcon(i)->GetCorners()[0], step * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(c->GetIcon(i)->GetCorners()[1], 0.0f) << i;
    }
    EXPECT_EQ(c->GetIcon(5), nullptr);
    EXPECT_EQ(Renderer().GetModel(c->GetQuad().GetInstance()), nullptr);
    auto* t = Find<cFEMeter>(screen, "t");
    auto* thumb = Find<cFEWidget>(screen, "thumb");
    auto* u = Find<cFEMeter>(screen, "u");
    auto* thumb2 = Find<cFEWidget>(screen, "thumb2");
    struct tThumb {
        int32_t mValue;
        float mRight;  // the thumb's X along the rightward track
        float mUp;     // its Y along the upward one
    };
    for (const tThumb& k : {tThumb{0, 0.1f, 0.5f}, tThumb{2, 0.4f, 0.25f}, tThumb{4, 0.7f, 0.0f}}) {
        t->GetSelection().SetIndex(k.mValue, false);
        u->GetSelection().SetIndex(k.mValue, false);
        screen->Update(FRAME);
        EXPECT_NEAR(thumb->mX, k.mRight, 1e-6f) << k.mValue;
        EXPECT_NEAR(thumb2->mY, k.mUp, 1e-6f) << k.mValue;
    }
    delete screen;
}

using FEFlipBookTest = FEDrawTest;

TEST_F(FEFlipBookTest, FramesAdvanceAtTheRateAndCrossFadeIntoTheNext) {
    cFEScreen* screen = Load(
        "cFEScreen s { cFEFlipBook b { StateNormal = \"true\" Rate = 4 Fade = \"true\" "
        "cFEFlipFrame f0 { File = \"icon0\" } cFEFlipFrame f1 { File = \"icon1\" } cFEFlipFrame f2 { File = \"icon2\" "
        "} } }");
    ASSERT_NE(screen, nullptr);
    auto* book = Find<cFEFlipBook>(screen, "b");
    const cFEWidget* frames[] = {Find<cFEWidget>(screen, "f0"), Find<cFEWidget>(screen, "f1"),
                                 Find<cFEWidget>(screen, "f2")};
    EXPECT_EQ(RenderCount(screen), 0) << "not playing before its state";
    book->SetState(FE_STATE_NORMAL);
    struct tUpdate {
        int32_t mUpdate;
        int32_t mCurrent;
        float mNextAlpha;
        int32_t mDraws;
    };
    const tUpdate expected[] = {{0, 0, 0.0f, 2}, {2, 0, 0.5f, 2},  {4, 1, 0.0f, 2},  {6, 1, 0.5f, 2},
                                {8, 2, 0.0f, 1}, {11, 2, 0.0f, 1}, {12, 2, 0.0f, 1}, {20, 2, 0.0f, 1}};
    int32_t update = 0;
    for (const tUpdate& e : expected) {
        for (; update <= e.mUpdate; ++update) screen->Update(FRAME);
        EXPECT_EQ(book->GetCurrentFrame(), frames[e.mCurrent]) << e.mUpdate;
        EXPECT_FLOAT_EQ(book->GetNextAlpha(), e.mNextAlpha) << e.mUpdate;
        EXPECT_FLOAT_EQ(book->GetCurrentAlpha(), 1.0f - e.mNextAlpha) << e.mUpdate;
        EXPECT_EQ(RenderCount(screen), e.mDraws) << e.mUpdate;
    }
    // A state above the low four starts it over.
    book->SetState(FE_STATE_TRIGGER);
    EXPECT_EQ(book->GetCurrentFrame(), frames[0]);
    EXPECT_EQ(book->GetCounter(), 0);
    delete screen;
}

TEST_F(FEFlipBookTest, LoopResetModalAndOneFrameBooks) {
    struct tCase {
        const char* mKeys;
        int32_t mFrames;
        int32_t mCurrentAfter;  // after twelve updates past the last frame's turn
        bool mActiveAfter;
        int32_t mDraws;
    };
    const tCase cases[] = {
        {"Rate = 2", 3, 2, true, 1},
        {"Rate = 2 Loop = \"true\"", 3, -1, true, 1},
        {"Rate = 2 Reset = \"true\"", 3, 0, false, 1},
        // Fade at the one frame: nothing to fade into, the frame draws once.
        {"Rate = 2 Fade = \"true\"", 1, 0, true, 1},
    };
    for (const tCase& c : cases) {
        std::string text =
            std::string("cFEScreen s { cFEFlipBook b { StateFocus = \"true\" Modal = \"true\" ") + c.mKeys + " ";
        for (int32_t i = 0; i < c.mFrames; ++i)
            text += "cFEFlipFrame f" + std::to_string(i) + " { File = \"icon" + std::to_string(i) + "\" } ";
        text += "} }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mKeys;
        auto* book = Find<cFEFlipBook>(screen, "b");
        book->SetState(FE_STATE_FOCUS);
        EXPECT_TRUE(screen->mModalAnimation) << c.mKeys;
        for (int32_t i = 0; i < 2 * c.mFrames + 1; ++i) screen->Update(FRAME);
        if (c.mCurrentAfter >= 0) {
            const std::string name = "f" + std::to_string(c.mCurrentAfter);
            EXPECT_EQ(book->GetCurrentFrame(), Find<cFEWidget>(screen, name.c_str())) << c.mKeys;
        } else {
            // Looping: round again to the first frame.
            EXPECT_EQ(book->GetCurrentFrame(), Find<cFEWidget>(screen, "f0")) << c.mKeys;
        }
        EXPECT_EQ(book->HasFlag(cFEWidget::ACTIVE), c.mActiveAfter) << c.mKeys;
        EXPECT_EQ(RenderCount(screen), c.mDraws) << c.mKeys;
        // No longer meeting its states: back to the first frame, the screen no longer held.
        book->SetState(FE_STATE_NORMAL);
        EXPECT_FALSE(book->IsPlaying()) << c.mKeys;
        EXPECT_EQ(book->GetCurrentFrame(), Find<cFEWidget>(screen, "f0")) << c.mKeys;
        EXPECT_FALSE(screen->mModalAnimation) << c.mKeys;
        EXPECT_EQ(RenderCount(screen), 0) << c.mKeys;
        delete screen;
    }
}

TEST_F(FEFlipBookTest, ABookInsideACountMeterDrawsOnTheMetersFirstIcon) {
    cFEScreen* screen = Load(
        "cFEScreen s { cFEMeter m { File = \"pic\" Type = \"count\" Size = 3 Init = 0 "
        "cFEFlipBook b { StateNormal = \"true\" cFEFlipFrame f { File = \"icon1\" } } } }");
    ASSERT_NE(screen, nullptr);
    auto* meter = Find<cFEMeter>(screen, "m");
    auto* book = Find<cFEFlipBook>(screen, "b");
    EXPECT_EQ(book->GetHost(), meter);
    book->SetState(FE_STATE_NORMAL);
    const tDynamicModel* icon = Renderer().GetModel(meter->GetFirstQuad().GetInstance());
    ASSERT_NE(icon, nullptr);
    // The meter at 0 draws no icon; the book its one frame.
    EXPECT_EQ(RenderCount(screen), 1);
    delete screen;
}

}  // namespace
