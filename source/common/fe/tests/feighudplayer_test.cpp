// The player status HUD, the screen fade and the transition screen on the null device, read from their
// sample layouts: the pips' flashing rule and their loss sequence, no pips without blocks, the money
// tally and its sounds across a suspension, the drink effects' flashing, the level meter's ends, the
// fades' states, the transition's one hand-over and its other navigations.
#include "source/common/fe/screen/custom/ig/feighudplayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/fe/screen/custom/ig/feigscreenfade.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// The money checks expect texts such as "$5,000", which need both the "," and the "$%s" entry, so
// changing either changes those expected strings.
const tFEStringEntry STRINGS[] = {{21, ","}, {3100, "$%s"}, {4053, "%d kills"}};

// One fake serves both the HUD and the fade screens. Tests edit mState between frames, and
// GetPlayerState hands out a full copy on each call, so an edit is there for the next read. Listen
// and SetControllerState only record what they were given.
class cScriptedPlayerWorld : public cHudPlayerWorld, public cIGFadeWorld {
public:
    void Listen(cAVListener*, bool on) override { mListening = on; }
    float GetNow() override { return mNow; }
    bool GetPlayerState(tPlayerState* out) override {
        *out = mState;
        return true;
    }
    // Each level spans 1000 points and level 1 starts at 0, so level 3 starts at 2000 and level 4
    // at 3000.
    int32_t GetLevelPoints(int32_t level) override { return level <= 1 ? 0 : (level - 1) * 1000; }
    const char* GetEffectName(int32_t) override { return "Energy"; }
    bool IsNetworkGameConnected() override { return false; }
    void SetControllerState(int32_t state) override { mControllerStates.push_back(state); }
    tPlayerState mState;
    float mNow = 0.0f;
    bool mListening = false;
    std::vector<int32_t> mControllerStates;
};

// Accepts every navigation and records it instead of changing screens. GoTo pushes to both
// vectors, so entry n of mParams belongs to entry n of mTargets. Null parameters are stored as an
// empty vector, which keeps them distinct from a pair of zeros.
class cCountedFlow : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    void GoTo(uint32_t target, const tFENavParams* params) override {
        mTargets.push_back(target);
        mParams.push_back(params != nullptr ? std::vector<int32_t>{params->mA, params->mB} : std::vector<int32_t>{});
    }
    std::vector<uint32_t> mTargets;
    std::vector<std::vector<int32_t>> mParams;
};

// Loads a layout, attaches a custom screen of type T and activates it. The destructor deletes only
// mScreen, and mCustom is a plain pointer for the tests to call through. mFlow is a member, so it
// is still alive while the destructor body deletes the screen that points to it.
template <typename T>
class cLayoutFixture {
public:
    void Open(const std::string& layout, const char* file, int32_t id) {
        cFEWidget* root = LoadLayoutText(layout.c_str(), static_cast<int32_t>(layout.size()), file, 0, MEM_TEMP);
        ASSERT_NE(root, nullptr);
        // The type is checked first because the static_cast below does no check of its own.
        ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
        mScreen = static_cast<cFEScreen*>(root);
        mCustom = new T;
        // The custom screen and the navigation handler are both in place before Activate, so
        // activation already runs with them attached.
        mScreen->SetCustomScreen(mCustom, id);
        mScreen->SetNavigationHandler(&mFlow);
        ASSERT_TRUE(mScreen->Activate(nullptr, nullptr, nullptr));
    }
    ~cLayoutFixture() { delete mScreen; }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    // Looks for the animation below one named widget, because the layouts reuse animation names
    // such as "Flash" and "In" under several parents. The result is false both for a stopped
    // animation and for one that is not found. The parent itself must exist, as it is dereferenced
    // directly.
    bool Playing(const char* parent, const char* anim) const {
        cFEWidget* widget = Widget(parent)->FindChildByNameAndType(HashName(anim), FE_TYPE_ANIM);
        return widget != nullptr && static_cast<cFEAnim*>(widget)->IsPlaying();
    }
    cFEScreen* mScreen = nullptr;
    T* mCustom = nullptr;
    cCountedFlow mFlow;
};

class FEIGHudPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        cFEIGHudPlayer::SetDefaultWorld(&mWorld);
        cFEIGScreenFade::SetDefaultWorld(&mWorld);
        // The audio manager is a single shared instance, so posts left by an earlier test would
        // otherwise be included in the counts from Posts.
        cAudioManager::Instance().ClearNamedPosts();
    }
    void TearDown() override {
        cFEIGHudPlayer::SetDefaultWorld(nullptr);
        cFEIGScreenFade::SetDefaultWorld(nullptr);
        festringtesting::SetTable(nullptr, 0);
    }
    // Health and blocks are set before the screen opens, because activation already reads the
    // player state: the tally test sees "$5,000" without running a frame. Other starting values,
    // such as money, must likewise be set before this call.
    void OpenPlayer(float health, int32_t blocks) {
        mWorld.mState.mHealth = health;
        mWorld.mState.mHealthBlocks = blocks;
        mHud.Open(samplelayouts::Read("hud_player.txt"), "hud_player.txt", cFEIGHudPlayer::SCREEN_ID);
    }
    // The screen updates first and the clock moves afterwards, so the first frame runs at time 0
    // and the second at 1/30.
    void Frame() {
        mHud.mScreen->Update(1.0f / 30.0f);
        mWorld.mNow += 1.0f / 30.0f;
    }
    bool Named(const char* name) { return mHud.mCustom->HandleEvent({7, HashName(name), 0, 0}, 0); }
    // The two values default to 0, so a test passes only those that matter, such as the signed
    // change in money.
    void AV(int32_t id, int32_t first = 0, int32_t second = 0) {
        tAVEventData event(id);
        event.mValues[0] = first;
        event.mValues[1] = second;
        mHud.mCustom->OnAVEvent(&event);
    }
    // Counts posts by comparing the name's text, not its pointer. Empty slots are skipped, and
    // only posts still held in the manager's NUM_KEPT_POSTS slots can be counted.
    static int32_t Posts(const char* name) {
        int32_t count = 0;
        for (int32_t i = 0; i < cAudioManager::NUM_KEPT_POSTS; ++i)
            if (const cAudioManager::tNamedPost* post = cAudioManager::Instance().GetNamedPost(i);
                post != nullptr && std::string(post->mName) == name)
                ++count;
        return count;
    }
    std::string Money() const {
        return static_cast<cFEText*>(mHud.mScreen->FindChildByNameAndType(HashName("money"), FE_TYPE_TEXT))->GetText();
    }
    int32_t MeterIndex(const char* name) const {
        return static_cast<cFEMeter*>(mHud.Widget(name))->GetSelection().GetIndex();
    }

    // Declared before mHud so that it is destroyed after it, which keeps the world alive while the
    // HUD screen is being deleted.
    cScriptedPlayerWorld mWorld;
    cLayoutFixture<cFEIGHudPlayer> mHud;
};

}  // namespace

TEST_F(FEIGHudPlayerTest, TheLastBlockFlashesOnlyWhenAtMostHalfFull) {
    struct tCase {
        float mHealth;
        int32_t mBlocks;
        int32_t mPips;
        bool mFlashes;
    };
    // The values fit 100 health to a block, with a part block still shown: 150 gives two pips.
    // With one block, 100 is full and stays steady, while 40 is below half and flashes. The last
    // case has health but no blocks.
    for (const tCase& c : {tCase{100.0f, 1, 1, false}, tCase{150.0f, 2, 2, false}, tCase{40.0f, 1, 1, true},
                           tCase{240.0f, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.mHealth << " with " << c.mBlocks);
        // A fresh HUD for each case keeps a flash or pip count from the previous case out of the
        // next one. The fixture's own mHud stays unopened here.
        cLayoutFixture<cFEIGHudPlayer> hud;
        mWorld.mState.mHealth = c.mHealth;
        mWorld.mState.mHealthBlocks = c.mBlocks;
        hud.Open(samplelayouts::Read("hud_player.txt"), "hud_player.txt", cFEIGHudPlayer::SCREEN_ID);
        hud.mScreen->Update(1.0f / 30.0f);
        EXPECT_EQ(hud.mCustom->GetDisplayedPips(), c.mPips);
        EXPECT_EQ(hud.Playing("pip0", "Flash"), c.mFlashes);
        // No blocks owned: no pips shown and nothing divided by nothing.
        EXPECT_EQ(hud.Widget("pip0")->HasFlag(cFEWidget::VISIBLE), c.mPips > 0);
    }
}

TEST_F(FEIGHudPlayerTest, FivePipsToTwoPlayThreeDecreasesOneAfterTheOther) {
    OpenPlayer(500.0f, 5);
    Frame();
    ASSERT_EQ(mHud.mCustom->GetDisplayedPips(), 5);
    mWorld.mState.mHealth = 200.0f;
    Frame();
    // The displayed count drops to 2 at once, although the three lost pips are still on screen
    // waiting for their animations.
    EXPECT_EQ(mHud.mCustom->GetDisplayedPips(), 2);
    for (const char* pip : {"pip4", "pip3", "pip2"}) {
        SCOPED_TRACE(pip);
        EXPECT_TRUE(mHud.Playing(pip, "Loss"));
        EXPECT_TRUE(mHud.Widget(pip)->HasFlag(cFEWidget::VISIBLE));
        // The animation's end starts the next pip's and takes this one away.
        EXPECT_TRUE(Named("health_bar_expand"));
        EXPECT_FALSE(mHud.Widget(pip)->HasFlag(cFEWidget::VISIBLE));
    }
    // Three pips were lost, so the third end event must not start a fourth loss: pip1 is one of
    // the two that remain.
    EXPECT_FALSE(mHud.Playing("pip1", "Loss"));
    EXPECT_TRUE(mHud.Widget("pip1")->HasFlag(cFEWidget::VISIBLE));
}

TEST_F(FEIGHudPlayerTest, ALossTalliesAtOnceAGainWaitsAndTheSoundsFollowASuspension) {
    mWorld.mState.mMoney = 5000;
    OpenPlayer(300.0f, 3);
    EXPECT_EQ(Money(), "$5,000");
    // A loss starts at once and counts down, faster the longer it runs.
    mWorld.mState.mMoney = 1000;
    AV(97, -4000);
    EXPECT_TRUE(mHud.mCustom->IsTallyRunning());
    EXPECT_EQ(Posts("MoneyAnimLossStart"), 1);
    Frame();
    Frame();
    // Two frames in, the shown amount lies strictly between the old and new totals, which proves
    // it counts down rather than jumping.
    EXPECT_LT(mHud.mCustom->GetShownMoney(), 5000);
    EXPECT_GT(mHud.mCustom->GetShownMoney(), 1000);
    EXPECT_TRUE(Named("ScreenSuspended"));
    EXPECT_EQ(Posts("MoneyAnimLossStop"), 1);
    EXPECT_TRUE(Named("ScreenSuspended"));
    EXPECT_EQ(Posts("MoneyAnimLossStop"), 1) << "held once";
    EXPECT_TRUE(Named("ScreenResumed"));
    EXPECT_EQ(Posts("MoneyAnimLossStart"), 2);
    // The limit of 60 frames, two seconds of screen time, makes a stuck tally fail the checks
    // below instead of looping forever.
    for (int32_t n = 0; n < 60 && mHud.mCustom->GetShownMoney() != 1000; ++n) Frame();
    Frame();
    EXPECT_EQ(Money(), "$1,000");
    // One stop came from the suspension and the second from reaching the total.
    EXPECT_EQ(Posts("MoneyAnimLossStop"), 2);
    EXPECT_TRUE(Named("tally_end"));
    // A gain waits for the pick-up animation's "start_tally".
    mWorld.mState.mMoney = 1250;
    AV(97, 250);
    Frame();
    EXPECT_FALSE(mHud.mCustom->IsTallyRunning());
    // The state already holds 1250, so the old text shows that the HUD keeps its own amount until
    // the tally is started.
    EXPECT_EQ(Money(), "$1,000");
    EXPECT_TRUE(Named("start_tally"));
    EXPECT_EQ(Posts("MoneyAnimGainStart"), 1);
    for (int32_t n = 0; n < 60 && mHud.mCustom->GetShownMoney() != 1250; ++n) Frame();
    EXPECT_EQ(Money(), "$1,250");
}

TEST_F(FEIGHudPlayerTest, DrinksFlashInTheirLastTenSecondsAndTheLevelMeterFillsAtTheTop) {
    OpenPlayer(300.0f, 3);
    mWorld.mState.mEffectIds[0] = 4;
    // 10.0 and 10.1 seconds sit on either side of the limit and show that exactly ten seconds
    // already flashes.
    mWorld.mState.mEffectSeconds[0] = 10.0f;
    mWorld.mState.mEffectIds[1] = 5;
    mWorld.mState.mEffectSeconds[1] = 10.1f;
    Frame();
    EXPECT_TRUE(mHud.Widget("drink0")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(mHud.Playing("drink0", "Flash"));
    EXPECT_TRUE(mHud.Widget("drink1")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(mHud.Playing("drink1", "Flash"));
    EXPECT_FALSE(mHud.Widget("drink2")->HasFlag(cFEWidget::VISIBLE));
    mWorld.mState.mEffectIds[0] = -1;
    Frame();
    EXPECT_FALSE(mHud.Widget("drink0")->HasFlag(cFEWidget::VISIBLE));

    struct tCase {
        int32_t mLevel;
        int32_t mPoints;
        int32_t mIndex;
    };
    // Level 50 reads full even with 0 points, while level 51 with the same points reads empty.
    // Level 3 runs from 2000 to 3000, so 2500 points are 500 of 1000, or 50.
    for (const tCase& c : {tCase{50, 0, 100}, tCase{51, 0, 0}, tCase{3, 2500, 50}}) {
        SCOPED_TRACE(c.mLevel);
        mWorld.mState.mLevel = c.mLevel;
        mWorld.mState.mPrestigePoints = c.mPoints;
        Frame();
        EXPECT_EQ(MeterIndex("pp1"), c.mIndex);
    }
}

TEST(FEIGScreenFadeTest, EachFadeSetsItsStateAndTheTransitionHandsOverOnce) {
    cScriptedPlayerWorld world;
    cFEIGScreenFade::SetDefaultWorld(&world);
    {
        cLayoutFixture<cFEIGScreenFade> fade;
        fade.Open(samplelayouts::Read("screenfade.txt"), "screenfade.txt", cFEIGScreenFade::SCREEN_ID);
        EXPECT_TRUE(world.mListening);
        struct tCase {
            int32_t mAV;
            const char* mWidget;
            const char* mAnim;
        };
        for (const tCase& c :
             {tCase{113, "w_fadein", "In"}, tCase{114, "w_fadeout", "Out"}, tCase{115, "w_fadeinlong", "In"},
              tCase{116, "w_fadeoutlong", "Out"}, tCase{117, "w_instant_black", "Black"}}) {
            SCOPED_TRACE(c.mAV);
            // Checked before the event is sent, so a fade started by an earlier case's event would
            // show up here.
            EXPECT_FALSE(fade.Playing(c.mWidget, c.mAnim));
            tAVEvent event(c.mAV);
            fade.mCustom->OnAVEvent(&event);
            EXPECT_TRUE(fade.Playing(c.mWidget, c.mAnim));
            // Again: the state is only set, the running animation is not cleared first.
            fade.mScreen->Update(0.2f);
            fade.mCustom->OnAVEvent(&event);
            EXPECT_TRUE(fade.Playing(c.mWidget, c.mAnim));
        }
    }
    EXPECT_FALSE(world.mListening);
    {
        cLayoutFixture<cFEIGTransition> transition;
        transition.Open(samplelayouts::Read("igtransition.txt"), "igtransition.txt", cFEIGTransition::SCREEN_ID);
        transition.mScreen->Update(1.0f / 30.0f);
        EXPECT_TRUE(transition.mFlow.mTargets.empty());
        // Event 4 must have no effect, and event 3 arrives twice and is followed by two updates.
        // The single target and single controller state below therefore cover both a repeated
        // event and a repeated update.
        tAVEvent ready(3), other(4);
        transition.mCustom->OnAVEvent(&other);
        transition.mCustom->OnAVEvent(&ready);
        transition.mCustom->OnAVEvent(&ready);
        transition.mScreen->Update(1.0f / 30.0f);
        transition.mScreen->Update(1.0f / 30.0f);
        EXPECT_EQ(transition.mFlow.mTargets, (std::vector<uint32_t>{HashName("IGOverlay")}));
        EXPECT_EQ(world.mControllerStates, (std::vector<int32_t>{1}));
    }
    // The default world points to a local variable, so it is cleared before that variable goes out
    // of scope.
    cFEIGScreenFade::SetDefaultWorld(nullptr);
}

TEST(FEIGScreenFadeTest, EachTransitionActionAsksForItsScreenWithItsParametersAndLeaves) {
    cScriptedPlayerWorld world;
    cFEIGScreenFade::SetDefaultWorld(&world);
    struct tCase {
        void (*mAction)(cFEIGTransition*);
        const char* mTarget;
        // An empty list means the request is expected without parameters, matching how
        // cCountedFlow stores a null pointer.
        std::vector<int32_t> mParams;
        std::vector<int32_t> mStates;
    };
    const tCase cases[] = {
        {[](cFEIGTransition* t) { t->GoToWatch(); }, "WatchHud", {}, {4}},
        {[](cFEIGTransition* t) { t->GoToPokerTable(); }, "PokerTableHud", {}, {}},
        {[](cFEIGTransition* t) { t->GoToGameOver(); }, "IGGameOver", {1, 2}, {}},
        {[](cFEIGTransition* t) { t->GoToWatchPage(HashName("MapPage")); },
         "WatchHud",
         {2, static_cast<int32_t>(HashName("MapPage"))},
         {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mTarget);
        // The world is shared by all cases, so its record is emptied here, while the navigation
        // record starts empty with each new fixture.
        world.mControllerStates.clear();
        cLayoutFixture<cFEIGTransition> transition;
        transition.Open(samplelayouts::Read("igtransition.txt"), "igtransition.txt", cFEIGTransition::SCREEN_ID);
        EXPECT_FALSE(transition.mCustom->IsLeaving());
        c.mAction(transition.mCustom);
        EXPECT_TRUE(transition.mCustom->IsLeaving());
        transition.mScreen->Update(1.0f / 30.0f);
        EXPECT_EQ(transition.mFlow.mTargets, (std::vector<uint32_t>{HashName(c.mTarget)}));
        // The outer list has exactly one entry even when c.mParams is empty, so this also checks
        // that a single request was made.
        EXPECT_EQ(transition.mFlow.mParams, (std::vector<std::vector<int32_t>>{c.mParams}));
        EXPECT_EQ(world.mControllerStates, c.mStates);
    }
    cFEIGScreenFade::SetDefaultWorld(nullptr);
}
