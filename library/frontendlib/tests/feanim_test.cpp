// The key-frame animations on the null device: interpolation, loops and holds, events and sounds, the
// rest state, modal screens, borrowed key frames, the keyword table and the particle placeholder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/feshaderconstantmanager.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/feparticlefx.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/tests/fedrawtest.h"
#include "library/systemlib/common/debug.h"

namespace {

std::vector<std::string> gHeard;

// The screen's logic hears the key frames' events.
class cRecordingScreen : public cFECustomScreen {
public:
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        if (event.mKind != tFEEventRecord::KIND_NAMED) return false;
        for (const char* name : {"Begin", "Middle", "End", "ExitCompleted", "Pulse"})
            if (event.mNameHash == HashName(name)) gHeard.push_back(std::string("event ") + name);
        return true;
    }
};

class cExitHandler : public cFENavigationHandler {
public:
    void OnExitCompleted(cFEScreen*) override { ++mCompleted; }
    int32_t mCompleted = 0;
};

int32_t gAsserts = 0;
std::string gAssertFile;
void CountAssert(const char*, const char* file, int) {
    ++gAsserts;
    gAssertFile = file;
}

class FEAnimTest : public FEDrawTest {
protected:
    void SetUp() override {
        FEDrawTest::SetUp();
        gHeard.clear();
        mHooks = cFEScreen::GetHooks();
        tFEScreenHooks hooks = mHooks;
        hooks.mPlaySound = [](const char* name) { gHeard.push_back(std::string("sound ") + name); };
        cFEScreen::SetHooks(hooks);
        mSavedAssert = gAssertHandler;
        gAssertHandler = &CountAssert;
        gAsserts = 0;
    }
    void TearDown() override {
        gAssertHandler = mSavedAssert;
        cFEScreen::SetHooks(mHooks);
        FEDrawTest::TearDown();
    }
    // A screen with a widget "w" holding one animation "a" of the keys and frames given, and the logic
    // that hears its events.
    cFEScreen* LoadAnim(const std::string& widget, const std::string& anim, const std::string& frames) {
        const std::string text = "cFEScreen s { " + widget + " w { cFEAnim a { " + anim + " " + frames + " } } }";
        cFEScreen* screen = Load(text.c_str());
        if (screen != nullptr) screen->SetCustomScreen(new cRecordingScreen, 0);
        return screen;
    }
    static void Run(cFEScreen* screen, int32_t updates, float dt) {
        for (int32_t i = 0; i < updates; ++i) screen->Update(dt);
    }
    tFEScreenHooks mHooks;
    tAssertHook mSavedAssert = nullptr;
};

// Two frames 30 apart moving X from 0 to 1: after the first update (at time 0), each update applies the
// time the one before reached.
TEST_F(FEAnimTest, ChannelsFollowTheCurrentFramesInterpolation) {
    const float h = HermiteInterpolate(0.0f, 1.0f, 1.05f, 1.05f, 0.25f);
    struct tCase {
        const char* mInterpolation;
        int32_t mUpdates;  // of 0.125 s
        float mX;
    };
    const tCase cases[] = {
        {"linear", 5, 0.5f},  // 0.5 s
        {"linear", 3, 0.25f},
        {"none", 5, 0.0f},
        {"none", 8, 0.0f},  // 0.875 s: still the first value
        {"none", 9, 1.0f},  // the second at its frame
        {"ease", 3, h},     // tangents 1.05 at both ends (0.5 by 2.1)
        {"ease", 5, 0.5f},
        {"linear", 20, 1.0f},  // held at the end
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mInterpolation) + " " + std::to_string(c.mUpdates));
        cFEScreen* screen =
            LoadAnim("cFEWidget", "AnimateX = \"true\" StateFocus = \"true\"",
                     std::string("cFEKeyFrame k0 { Time = 0 X = 0 Interpolation = \"") + c.mInterpolation +
                         "\" } cFEKeyFrame k1 { Time = 30 X = 1 }");
        ASSERT_NE(screen, nullptr);
        cFEWidget* w = Find<cFEWidget>(screen, "w");
        w->mX = 0.75f;
        Run(screen, 3, 0.125f);
        EXPECT_EQ(w->mX, 0.75f) << "nothing plays outside its states";
        w->SetState(FE_STATE_FOCUS);
        Run(screen, c.mUpdates, 0.125f);
        EXPECT_NEAR(w->mX, c.mX, 1e-5f);
        delete screen;
    }
    EXPECT_NEAR(h, 0.2546875f, 1e-6f);
}

// Equal times give t = 1; a loop raises its last and first frames' events and sounds once a round; a
// frame without Loop holds its last values and raises its last event once.
TEST_F(FEAnimTest, EqualTimesSnapLoopsRaiseEachRoundAndTheEndHolds) {
    cFEScreen* screen = LoadAnim("cFEWidget", "AnimateX = \"true\" StateNormal = \"true\"",
                                 "cFEKeyFrame k0 { Time = 0 X = 0 } cFEKeyFrame k1 { Time = 3 X = 0.5 } "
                                 "cFEKeyFrame k2 { Time = 3 X = 1 Event = \"End\" }");
    ASSERT_NE(screen, nullptr);
    cFEWidget* w = Find<cFEWidget>(screen, "w");
    auto* anim = Find<cFEAnim>(screen, "a");
    w->SetState(FE_STATE_NORMAL);
    Run(screen, 3, 0.05f);  // times 0, 0.05, 0.1 (frame 3: the two equal frames)
    EXPECT_EQ(w->mX, 1.0f) << "the second of two equal times, not the first";
    EXPECT_TRUE(anim->IsBusy());
    Run(screen, 10, 0.05f);
    EXPECT_EQ(w->mX, 1.0f);
    EXPECT_FALSE(anim->IsBusy()) << "at its end";
    EXPECT_EQ(gHeard, std::vector<std::string>{"event End"}) << "once, and never again while it holds";
    delete screen;

    // The first frame raises its event once, however many updates fall within its frame.
    gHeard.clear();
    screen = LoadAnim("cFEWidget", "AnimateX = \"true\" StateNormal = \"true\"",
                      "cFEKeyFrame k0 { Time = 0 X = 0 Event = \"Begin\" } cFEKeyFrame k1 { Time = 30 X = 1 }");
    ASSERT_NE(screen, nullptr);
    Find<cFEWidget>(screen, "w")->SetState(FE_STATE_NORMAL);
    Run(screen, 3, 0.01f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"event Begin"});
    delete screen;

    gHeard.clear();
    screen = LoadAnim("cFEWidget", "AnimateX = \"true\" StateNormal = \"true\" Loop = \"true\"",
                      "cFEKeyFrame k0 { Time = 0 X = 0 Event = \"Begin\" Audio = \"FEPulseStart\" } "
                      "cFEKeyFrame k1 { Time = 3 X = 1 Event = \"End\" Audio = \"FEPulseEnd\" }");
    ASSERT_NE(screen, nullptr);
    w = Find<cFEWidget>(screen, "w");
    anim = Find<cFEAnim>(screen, "a");
    w->SetState(FE_STATE_NORMAL);
    Run(screen, 1, 0.05f);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"sound FEPulseStart", "event Begin"}));
    Run(screen, 1, 0.05f);
    EXPECT_EQ(gHeard.size(), 2u) << "a frame raises once, not on every update at it";
    Run(screen, 1, 0.05f);  // frame 3: the round ends and the next starts at once
    const std::vector<std::string> round = {"sound FEPulseStart", "event Begin", "sound FEPulseEnd", "event End"};
    EXPECT_EQ(gHeard, (std::vector<std::string>{round[0], round[1], round[2], round[3], round[0], round[1]}));
    EXPECT_FALSE(anim->IsBusy()) << "a loop has no end to wait for";
    Run(screen, 4, 0.05f);  // a round is 3 frames, two updates
    EXPECT_EQ(gHeard.size(), 14u) << "two more rounds";
    delete screen;
}

// A focus animation of a button's scale and colour: the focus leaving puts the button back to its
// rest state, and the next focus plays it from the start.
TEST_F(FEAnimTest, TheTargetReturnsToItsRestStateWhenTheStatesLeave) {
    cFEScreen* screen = LoadAnim(
        "cFEButton", "AnimateScaleX = \"true\" AnimateR = \"true\" AnimateRot = \"true\" StateFocus = \"true\"",
        "cFEKeyFrame k0 { Time = 0 ScaleX = 1 R = 1 } cFEKeyFrame k1 { Time = 6 ScaleX = 1.5 R = 0.5 RotZ = 0.5 }");
    ASSERT_NE(screen, nullptr);
    cFEWidget* w = Find<cFEWidget>(screen, "w");
    const float restScale = w->mScaleX;
    const QUAT restRotation = w->mRotation;
    w->mX = 0.3f;  // a channel it does not animate stays the game's
    w->SetState(FE_STATE_FOCUS);
    Run(screen, 3, 0.1f);
    EXPECT_NEAR(w->mScaleX, 1.5f, 1e-6f);
    EXPECT_NEAR(w->mColour[0], 0.5f, 1e-6f);
    EXPECT_NEAR(w->mRotation.z, std::sin(0.25f), 1e-5f);
    w->SetState(FE_STATE_NORMAL);
    EXPECT_EQ(w->mScaleX, restScale);
    EXPECT_EQ(w->mColour[0], 1.0f);
    EXPECT_EQ(w->mRotation.z, restRotation.z);
    EXPECT_EQ(w->mX, 0.3f);
    Run(screen, 3, 0.1f);
    EXPECT_EQ(w->mScaleX, restScale) << "idle outside its states";
    w->SetState(FE_STATE_FOCUS);
    Run(screen, 1, 0.1f);
    EXPECT_NEAR(w->mScaleX, 1.0f, 1e-6f) << "from the start again";
    delete screen;
}

// The focus itself plays a button's focus animation: the first button has it from the activation, and
// moving the focus puts that button back to rest and plays the next one's.
TEST_F(FEAnimTest, TheFocusPlaysTheFocusedButtonsAnimationAndTheOneItLeftRests) {
    const std::string grow =
        "cFEAnim g { AnimateScaleX = \"true\" StateFocus = \"true\" "
        "cFEKeyFrame k0 { Time = 0 ScaleX = 1 } cFEKeyFrame k1 { Time = 3 ScaleX = 2 } }";
    const std::string text = "cFEScreen s { cFEButton one { " + grow + " } cFEButton two { " + grow + " } }";
    cFEScreen* screen = Load(text.c_str());
    ASSERT_NE(screen, nullptr);
    cFEWidget* one = Find<cFEWidget>(screen, "one");
    cFEWidget* two = Find<cFEWidget>(screen, "two");
    Run(screen, 3, 0.1f);
    EXPECT_EQ(one->mScaleX, 2.0f) << "focused at the activation";
    EXPECT_EQ(two->mScaleX, 1.0f);
    ASSERT_TRUE(screen->FocusByName(HashName("two")));
    EXPECT_EQ(one->mScaleX, 1.0f) << "back to its rest at once";
    Run(screen, 3, 0.1f);
    EXPECT_EQ(two->mScaleX, 2.0f);
    EXPECT_EQ(one->mScaleX, 1.0f);
    EXPECT_EQ(screen->GetFocusWidget(0), two->GetFocusable()) << "the focus rules are unchanged";
    EXPECT_EQ(two->GetFocusable()->mState, static_cast<uint32_t>(FE_STATE_FOCUS));
    EXPECT_EQ(one->GetFocusable()->mState, static_cast<uint32_t>(FE_STATE_NORMAL));
    delete screen;
}

// A Modal animation holds its screen until its last frame; SkipToEnd jumps there and still reports the
// end; Reset restarts at once on its state.
TEST_F(FEAnimTest, ModalHoldsTheScreenUntilTheLastFrameSkipAndResetJump) {
    cFEScreen* screen =
        LoadAnim("cFEWidget", "AnimateY = \"true\" StateSelect = \"true\" Modal = \"true\"",
                 "cFEKeyFrame k0 { Time = 0 Y = 0 } cFEKeyFrame k1 { Time = 6 Y = 1 Event = \"End\" }");
    ASSERT_NE(screen, nullptr);
    cFEWidget* w = Find<cFEWidget>(screen, "w");
    auto* anim = Find<cFEAnim>(screen, "a");
    EXPECT_FALSE(screen->mModalAnimation);
    w->SetState(FE_STATE_SELECT);
    EXPECT_TRUE(screen->mModalAnimation);
    Run(screen, 2, 0.1f);
    EXPECT_TRUE(screen->mModalAnimation);
    EXPECT_TRUE(screen->IsBusy());
    Run(screen, 1, 0.1f);
    EXPECT_FALSE(screen->mModalAnimation) << "released at its last frame";
    EXPECT_FALSE(screen->IsBusy());
    w->SetState(FE_STATE_NORMAL);
    EXPECT_FALSE(screen->mModalAnimation);

    gHeard.clear();
    w->SetState(FE_STATE_SELECT);
    Run(screen, 1, 0.1f);
    EXPECT_TRUE(screen->HasStateAnim(FE_STATE_SELECT));
    EXPECT_FALSE(screen->HasStateAnim(FE_STATE_FOCUS | FE_STATE_EXIT));
    screen->SkipToEnd(FE_STATE_FOCUS);
    EXPECT_TRUE(anim->IsBusy()) << "not a state it plays on";
    screen->SkipToEnd(FE_STATE_SELECT);
    Run(screen, 1, 0.0f);
    EXPECT_EQ(w->mY, 1.0f);
    EXPECT_FALSE(screen->mModalAnimation);
    EXPECT_EQ(gHeard, std::vector<std::string>{"event End"});
    Run(screen, 3, 0.1f);
    EXPECT_EQ(gHeard.size(), 1u);
    delete screen;

    screen = LoadAnim("cFEWidget", "AnimateY = \"true\" StateTrigger = \"true\" Reset = \"true\"",
                      "cFEKeyFrame k0 { Time = 0 Y = 0.25 } cFEKeyFrame k1 { Time = 6 Y = 1 }");
    ASSERT_NE(screen, nullptr);
    w = Find<cFEWidget>(screen, "w");
    w->SetState(FE_STATE_TRIGGER);
    EXPECT_EQ(w->mY, 0.25f) << "updated once at once";
    Run(screen, 2, 0.1f);  // the times 0 and 0.1
    EXPECT_NEAR(w->mY, 0.625f, 1e-5f);
    w->SetState(FE_STATE_TRIGGER);
    EXPECT_EQ(w->mY, 0.25f) << "restarted";
    delete screen;
}

// An exit animation ending in "ExitCompleted" tells the screen's navigation handler when it ends.
TEST_F(FEAnimTest, AnExitAnimationsLastFrameCompletesTheScreensExit) {
    cFEScreen* screen = Load(
        "cFEScreen s { cFEWidget w { cFEAnim out { AnimateA = \"true\" StateExit = \"true\" "
        "cFEKeyFrame k0 { Time = 0 A = 1 } cFEKeyFrame k1 { Time = 6 A = 0 Event = \"ExitCompleted\" } } } }");
    ASSERT_NE(screen, nullptr);
    cExitHandler handler;
    screen->SetNavigationHandler(&handler);
    ASSERT_TRUE(screen->BeginExit());
    Run(screen, 3, 0.1f);
    EXPECT_EQ(handler.mCompleted, 1);
    EXPECT_FALSE(screen->IsRequestPending());
    EXPECT_EQ(Find<cFEWidget>(screen, "w")->mColour[3], 0.0f);
    Run(screen, 3, 0.1f);
    EXPECT_EQ(handler.mCompleted, 1);
    delete screen;
}

// "UseRealTime" runs on the manager's frame time when the screen's step is 0; drop-shadow channels are
// written only into texts.
TEST_F(FEAnimTest, RealTimeRunsWithoutTheStepAndDropShadowsAreOnlyForTexts) {
    tFEStartupWords words;
    cFEManager* manager = cFEManager::Create(words);
    ASSERT_NE(manager, nullptr);
    manager->Update(0.1f);
    const std::string frames = "cFEKeyFrame k0 { Time = 0 X = 0 } cFEKeyFrame k1 { Time = 6 X = 1 }";
    cFEScreen* screen = LoadAnim("cFEWidget", "AnimateX = \"true\" StateNormal = \"true\" UseRealTime = \"true\"", frames);
    ASSERT_NE(screen, nullptr);
    cFEWidget* w = Find<cFEWidget>(screen, "w");
    w->SetState(FE_STATE_NORMAL);
    Run(screen, 2, 0.0f);
    EXPECT_NEAR(w->mX, 0.5f, 1e-5f);
    delete screen;
    screen = LoadAnim("cFEWidget", "AnimateX = \"true\" StateNormal = \"true\"", frames);
    w = Find<cFEWidget>(screen, "w");
    w->SetState(FE_STATE_NORMAL);
    Run(screen, 2, 0.0f);
    EXPECT_EQ(w->mX, 0.0f) << "the step is its clock";
    delete screen;

    const std::string shadow =
        "cFEKeyFrame k0 { Time = 0 R = 1 DropShadowR = 0 DropShadowA = 1 } "
        "cFEKeyFrame k1 { Time = 6 R = 1 DropShadowR = 1 DropShadowA = 0.5 }";
    for (const char* type : {"cFEText", "cFEWidget", "cFEButton"}) {
        SCOPED_TRACE(type);
        screen = LoadAnim(type, "AnimateR = \"true\" AnimateDropShadow = \"true\" StateNormal = \"true\"", shadow);
        ASSERT_NE(screen, nullptr);
        w = Find<cFEWidget>(screen, "w");
        w->SetState(FE_STATE_NORMAL);
        Run(screen, 4, 0.1f);
        EXPECT_EQ(w->mColour[0], 1.0f);
        if (w->GetType() == FE_TYPE_TEXT) {
            const float* drawn = static_cast<cFEText*>(w)->GetDropShadow();
            EXPECT_EQ(drawn[2], 1.0f);
            EXPECT_EQ(drawn[5], 0.5f);
            w->SetState(FE_STATE_FOCUS);
            EXPECT_EQ(drawn[2], 0.0f) << "its rest again";
            EXPECT_EQ(drawn[5], 1.0f);
        }
        delete screen;
    }
}

// A "UseCurrent" frame plays from the values the target had when the animation started.
TEST_F(FEAnimTest, AUseCurrentFramePlaysFromTheTargetsValuesAtTheStart) {
    cFEScreen* screen = LoadAnim("cFEWidget", "AnimateX = \"true\" AnimateA = \"true\" StateFocus = \"true\"",
                                 "cFEKeyFrame k0 { Time = 0 UseCurrent = \"true\" } cFEKeyFrame k1 { Time = 30 X = 1 A = 0 }");
    ASSERT_NE(screen, nullptr);
    cFEWidget* w = Find<cFEWidget>(screen, "w");
    w->mX = 0.25f;
    w->mColour[3] = 0.5f;
    w->SetState(FE_STATE_FOCUS);
    Run(screen, 6, 0.1f);  // 0.5 s
    EXPECT_NEAR(w->mX, 0.625f, 1e-5f);
    EXPECT_NEAR(w->mColour[3], 0.25f, 1e-5f);
    delete screen;
}

// A ninth channel is ignored; at run time a channel gets a pair only when its animation animates it;
// "LocalLink" plays another animation's frames, which stay that animation's.
TEST_F(FEAnimTest, FramesHoldEightChannelsAndLocalLinksBorrowAnotherAnimationsFrames) {
    cFEScreen* screen = Load(
        "cFEScreen s { cFEWidget w { cFEAnim a { AnimateX = \"true\" StateFocus = \"true\" "
        "cFEKeyFrame k { Time = 0 X = 1 Y = 2 Z = 3 ScaleX = 4 ScaleY = 5 R = 6 G = 7 B = 8 A = 9 } "
        "cFEKeyFrame k1 { Time = 6 X = 2 } cFEButton stray { X = 5 cFEText t { } } } } "
        "cFEWidget v { cFEAnim b { AnimateX = \"true\" StateFocus = \"true\" LocalLink = \"a\" } } }");
    ASSERT_NE(screen, nullptr);
    auto* a = Find<cFEAnim>(screen, "a");
    auto* frame = const_cast<cFEKeyFrame*>(a->GetFirstFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetChannelCount(), 8);
    EXPECT_EQ(frame->GetChannel(HashName("B")), 8.0f);
    EXPECT_FALSE(frame->HasChannel(HashName("A")));
    auto* second = frame->GetNextFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetNextFrame(), nullptr) << "a widget in an animation's block is no frame of it";
    EXPECT_EQ(screen->FindChild(HashName("stray")), nullptr);
    EXPECT_FALSE(second->SetChannel(HashName("Y"), 1.0f)) << "Y is not animated";
    EXPECT_TRUE(second->SetChannel(HashName("X"), 3.0f));
    EXPECT_TRUE(frame->SetChannel(HashName("Y"), 0.5f)) << "an existing pair takes any value";
    EXPECT_FALSE(frame->SetChannel(HashName("Wobble"), 0.5f));
    EXPECT_EQ(second->GetChannel(HashName("X")), 3.0f);

    auto* b = Find<cFEAnim>(screen, "b");
    EXPECT_TRUE(b->IsBorrowing());
    EXPECT_EQ(b->GetFirstFrame(), a->GetFirstFrame());
    cFEWidget* v = Find<cFEWidget>(screen, "v");
    v->SetState(FE_STATE_FOCUS);
    Run(screen, 4, 0.1f);
    EXPECT_NEAR(v->mX, 3.0f, 1e-5f);
    delete screen;  // the borrowed frames go once, with their own animation
}

// The keyword table: equal names share a slot; the 256th name asserts and its frame plays no sound.
TEST_F(FEAnimTest, TheKeywordTableSharesSlotsAndTheLastAssertsWhenFull) {
    const int32_t slot = cFEKeyFrame::FindSoundKeyword("FEShared");
    EXPECT_GT(slot, 0);
    EXPECT_EQ(cFEKeyFrame::FindSoundKeyword("FEShared"), slot);
    EXPECT_NE(cFEKeyFrame::FindSoundKeyword("FEshared"), slot) << "compared exactly";
    EXPECT_EQ(cFEKeyFrame::FindSoundKeyword(""), 0);
    // Filling the table is for the whole program: done in a process of its own.
    EXPECT_EXIT(
        {
            gAsserts = 0;
            for (int32_t i = cFEKeyFrame::GetSoundKeywordCount(); i < cFEKeyFrame::NUM_KEYWORD_SLOTS; ++i)
                cFEKeyFrame::FindSoundKeyword(("FEFill" + std::to_string(i)).c_str());
            const bool full = gAsserts == 0 && cFEKeyFrame::GetSoundKeywordCount() == 255;
            cFEScreen* last = LoadAnim("cFEWidget", "AnimateX = \"true\" StateNormal = \"true\"",
                                       "cFEKeyFrame k { Time = 0 X = 1 Audio = \"FEOneTooMany\" }");
            const bool asserted = gAsserts == 1 && gAssertFile == "library/frontendlib/common/widget/fekeyframe";
            const bool silent = last != nullptr && Find<cFEAnim>(last, "a")->GetFirstFrame()->GetAudio() == 0;
            delete last;
            std::_Exit(full && asserted && silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The particle widget reads its keys and asserts once, at its first use, whatever follows.
TEST_F(FEAnimTest, TheParticleWidgetAssertsOnceAndIsSilentAfter) {
    cFEScreen* screen = Load(
        "cFEScreen s { cFEParticleFX p { StateFocus = \"true\" Loop = \"true\" Delay = 0.5 Effect = \"sparks\" } }");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gAsserts, 1);
    EXPECT_EQ(gAssertFile, "library/frontendlib/common/widget/feparticlefx");
    auto* p = Find<cFEParticleFX>(screen, "p");
    EXPECT_TRUE(p->GetLoop());
    EXPECT_EQ(p->GetDelay(), 0.5f);
    EXPECT_EQ(p->GetPlayStates(), static_cast<uint32_t>(FE_STATE_FOCUS));
    RenderCount(screen);
    RenderCount(screen);
    screen->SetState(FE_STATE_FOCUS);
    screen->SetState(FE_STATE_NORMAL);
    delete screen;
    EXPECT_EQ(gAsserts, 1);
}

}  // namespace

namespace {

// The front end's two constants: each a set of its own at the front end's place, on the stack between
// the push and its pop; the materials found in the sample shaders.
TEST_F(FEAnimTest, TheShaderConstantsArePushedAsOneSetEachAndPoppedAgain) {
    cFEShaderConstantManager& constants = cFEShaderConstantManager::Instance();
    constants.Start();
    for (int32_t m = 0; m < cFEShaderConstantManager::NUM_MATERIALS; ++m)
        EXPECT_NE(constants.GetMaterial(m), 0u) << m;
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    ASSERT_NE(stack, nullptr);
    const int32_t depth = stack->GetDepth();
    ASSERT_TRUE(constants.SetMaterialColour({0.25f, 0.5f, 0.75f, 1.0f}));
    ASSERT_TRUE(constants.SetUVScale(2.0f, 0.5f));
    EXPECT_EQ(stack->GetDepth(), depth + 2);
    const cShaderConstantNameRegistry* names = cSubmitRender::Instance().GetShaderConstantNameRegistry();
    const struct {
        const char* mName;
        COORD4 mValue;
    } expected[] = {{"gUVScale", {2.0f, 0.5f, 0.0f, 0.0f}}, {"gMatColour", {0.25f, 0.5f, 0.75f, 1.0f}}};
    int32_t node = stack->GetTopNode();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.mName);
        ASSERT_NE(stack->GetNode(node), nullptr);
        const cShaderConstantSet* set = stack->GetManager().GetSet(stack->GetNode(node)->mHandle);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->mCount, 1);
        EXPECT_EQ(set->mPairs[0].mConstant,
                  const_cast<cShaderConstantNameRegistry*>(names)->FindConstantIndex(HashTextCrc(e.mName)));
        EXPECT_EQ(*set->mPairs[0].mData, e.mValue);
        EXPECT_STREQ(set->mSourceFile, "library/frontendlib/common/feshaderconstantmanager");
        node = stack->GetNode(node)->mParent;
    }
    constants.PopConstants();
    constants.PopConstants();
    EXPECT_EQ(stack->GetDepth(), depth);
    constants.PopConstants();  // nothing open: the sets below are not the manager's to take
    EXPECT_EQ(stack->GetDepth(), depth);
    EXPECT_EQ(constants.GetOpenCount(), 0);
}

}  // namespace
