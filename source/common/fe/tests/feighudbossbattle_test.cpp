// The boss-battle HUD on the null device, made by the screen factory from the sample layout and driven by
// the battles' AV events: the taunts and the timer, the fireworks' slots and their one announcement, the
// tug-of-war's range and beam, the button prompts with their radial timers, and the keyboard icons.
#include "source/common/fe/screen/custom/ig/feighudbossbattle.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Stands in for the game world behind the HUD: each query answers from a field the test sets, and
// each call the HUD makes is recorded for the test to read back.
class cScriptedBossWorld : public cHudBossBattleWorld {
public:
    void Listen(cAVListener*, bool on) override { mListening = on; }
    bool IsKeyboardPrompt() override { return mKeyboard; }
    bool IsBossShow() override { return mBossShow; }
    // With no first end set it reports failure and leaves the outputs alone. Otherwise the
    // positions are fixed, with heights 2 and 5, so the beam test can tell exactly what the HUD
    // added to them.
    bool FindBeamEnds(const void** first, const void** second, COORD3* firstAt, COORD3* secondAt) override {
        if (mFirst == nullptr) return false;
        *first = mFirst;
        *second = mSecond;
        *firstAt = COORD3(1.0f, 2.0f, 3.0f);
        *secondAt = COORD3(4.0f, 5.0f, 6.0f);
        return true;
    }
    int32_t GetTelekinesisTexture() override { return -1; }
    // The count tells a beam that was not handed on from one handed on again with the same values.
    void SetBeamEnds(const void* first, const void* second, const COORD3& firstAt, const COORD3& secondAt) override {
        ++mBeams;
        mBeamFirst = first;
        mBeamSecond = second;
        mFirstAt = firstAt;
        mSecondAt = secondAt;
    }

    bool mListening = false;
    bool mKeyboard = false;
    bool mBossShow = false;
    // The two ends are compared by address only; nothing here reads what they point to.
    const void* mFirst = nullptr;
    const void* mSecond = nullptr;
    int32_t mBeams = 0;
    const void* mBeamFirst = nullptr;
    const void* mBeamSecond = nullptr;
    COORD3 mFirstAt{0.0f, 0.0f, 0.0f};
    COORD3 mSecondAt{0.0f, 0.0f, 0.0f};
};

// The first two entries take minutes and seconds. The last has a bare percent sign and takes no
// numbers, so it has to reach the panel unformatted.
const tFEStringEntry STRINGS[] = {{3141, "%d:%02d left"}, {3142, "only %d:%02d"}, {4329, "100% beaten"}};

class FEIGHudBossBattleTest : public ::testing::Test {
protected:
    // The layout, the strings and the world are put in place before the screen is created, because
    // creating the screen builds the HUD that uses them. A failed ASSERT here skips the test body,
    // but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install({"hud_bossbattle.txt"}));
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        cFEIGHudBossBattle::SetDefaultWorld(&mWorld);
        mManager = new cFEScreenManager(0);
        mScreen = mManager->CreateScreen("hud_bossbattle.txt");
        ASSERT_NE(mScreen, nullptr);
        ASSERT_EQ(mScreen->GetScreenId(), cFEIGHudBossBattle::SCREEN_ID);
        mManager->AddScreen(mScreen, nullptr);
        // The cast is unchecked; the screen id compared above is what makes it valid.
        mHud = static_cast<cFEIGHudBossBattle*>(mScreen->GetCustomScreen());
        ASSERT_NE(mHud, nullptr);
    }
    // The manager goes first, while the world and the string table are still installed. The
    // default world is then cleared, because mWorld dies with this fixture and the next test
    // brings its own.
    void TearDown() override {
        delete mManager;
        cFEIGHudBossBattle::SetDefaultWorld(nullptr);
        festringtesting::SetTable(nullptr, 0);
        samplelayouts::Remove();
    }
    // Sends one event with up to four integers, those left out being zero. The event lives on the
    // stack, so it is valid only during the call.
    void Values(int32_t id, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
        tAVEventData event(id);
        event.mValues[0] = a;
        event.mValues[1] = b;
        event.mValues[2] = c;
        event.mValues[3] = d;
        mHud->OnAVEvent(&event);
    }
    // Floats travel in the integer slots as their raw bits: 0.5f goes as 0x3F000000, where a plain
    // conversion would send 0.
    static int32_t Bits(float value) { return std::bit_cast<int32_t>(value); }
    // Each row holds a state, a firework id, an icon index and a meter value, in that order; {0,
    // 2, 3, 40} gives slot 2 icon 3 and a meter at 40.
    void Fireworks(int32_t mode, std::initializer_list<std::array<int32_t, 4>> rows) {
        tAVCounterTrackEvent track;
        track.mMode = mode;
        int32_t n = 0;
        for (const auto& row : rows) {
            for (int32_t i = 0; i < 4; ++i) track.mRows[n][i] = row[i];
            ++n;
        }
        mHud->OnAVEvent(&track);
    }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    // Reads the widget's own flag, and a missing widget counts as not shown.
    static bool Shown(const cFEWidget* widget) { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }
    // The type is checked before the cast. A missing widget or one that is not a meter gives -1,
    // which no test here expects as an index.
    static int32_t Index(cFEWidget* widget) {
        return widget != nullptr && widget->GetType() == FE_TYPE_METER
                   ? static_cast<cFEMeter*>(widget)->GetSelection().GetIndex()
                   : -1;
    }
    // The animation is looked up beneath the named widget, and one that is not found counts as not
    // playing.
    bool Playing(const char* widget, const char* anim) const {
        cFEWidget* found = Widget(widget)->FindChildByNameAndType(HashName(anim), FE_TYPE_ANIM);
        return found != nullptr && static_cast<cFEAnim*>(found)->IsPlaying();
    }
    std::string Text(const char* panel) const {
        cFEWidget* text = Widget(panel)->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT);
        return text != nullptr ? static_cast<cFEText*>(text)->GetText() : "<none>";
    }
    // Compares quaternion parts rather than angles. In the usual half-angle form a full turn has w
    // = -1 and no turn has w = 1, so the two are told apart although they look the same on screen.
    static void ExpectTurn(const cFEWidget* widget, float angle) {
        const QUAT expected = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), angle, false);
        EXPECT_NEAR(widget->mRotation.z, expected.z, 1e-5f) << angle;
        EXPECT_NEAR(widget->mRotation.w, expected.w, 1e-5f) << angle;
        EXPECT_NEAR(widget->mRotation.x, 0.0f, 1e-6f);
        EXPECT_NEAR(widget->mRotation.y, 0.0f, 1e-6f);
    }

    cScriptedBossWorld mWorld;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
    cFEIGHudBossBattle* mHud = nullptr;
};

}  // namespace

TEST_F(FEIGHudBossBattleTest, StartsWithTheButtonsAndFireworksResetAndTheTimerEmpty) {
    EXPECT_TRUE(mWorld.mListening);
    EXPECT_FALSE(Shown(Widget("w_boss_timer")));
    EXPECT_EQ(Text("w_boss_timer"), "");
    EXPECT_FALSE(Shown(Widget("w_diva_fireworks")));
    EXPECT_EQ(mHud->GetLastFireworkAnnounced(), cFEIGHudBossBattle::NO_FIREWORK);
    // At rest the button is off while its grey-out and red mask are on. The button game's end has
    // to bring the buttons back to this state.
    for (int32_t n = 0; n < cFEIGHudBossBattle::NUM_BUTTONS; ++n) {
        const auto& button = mHud->GetButton(n);
        ASSERT_NE(button.mButton, nullptr) << n;
        EXPECT_FALSE(Shown(button.mButton));
        EXPECT_TRUE(Shown(button.mGreyOut));
        EXPECT_TRUE(Shown(button.mMaskRed));
        EXPECT_FALSE(Shown(button.mWrong));
    }
    for (int32_t n = 0; n < cFEIGHudBossBattle::NUM_FIREWORKS; ++n) {
        ASSERT_NE(mHud->GetFirework(n).mSlot, nullptr) << n;
        EXPECT_EQ(Index(mHud->GetFirework(n).mMeter), 100);
    }
}

TEST_F(FEIGHudBossBattleTest, TauntsAndTheTimerShowTheirTexts) {
    struct tCase {
        int32_t mKind;
        const char* mText;
    };
    // Kinds 0 and 1 fill in the minutes and seconds, the seconds padded to two digits; kinds 3 and
    // 4 share the text that takes no numbers.
    const tCase taunts[] = {{0, "2:05 left"}, {1, "only 2:05"}, {4, "100% beaten"}, {3, "100% beaten"}};
    for (const tCase& c : taunts) {
        Values(66, c.mKind, 2, 5);
        EXPECT_EQ(Text("w_boss_messages"), c.mText) << c.mKind;
        EXPECT_TRUE(Shown(Widget("w_boss_messages")));
        EXPECT_TRUE(Playing("w_boss_messages", "Flash"));
    }
    // Part seconds are dropped, not rounded: 125.9 becomes 125, which is 2 minutes and 5 seconds,
    // and 59.99 stays at 00:59. At zero the timer is still shown.
    const struct {
        float mSeconds;
        const char* mText;
    } timers[] = {{125.9f, "02:05"}, {59.99f, "00:59"}, {0.0f, "00:00"}, {600.0f, "10:00"}};
    for (const auto& c : timers) {
        Values(70, 0, Bits(c.mSeconds));
        EXPECT_EQ(Text("w_boss_timer"), c.mText) << c.mSeconds;
        EXPECT_TRUE(mHud->IsTimerShown());
        EXPECT_TRUE(Shown(Widget("w_boss_timer")));
    }
    Values(70, 1);
    EXPECT_FALSE(mHud->IsTimerShown());
    EXPECT_FALSE(Shown(Widget("w_boss_timer")));
    // This switch runs the other way from the timer's: 1 shows the button and 0 hides it, while
    // event 70 shows on 0 and hides on 1.
    Values(67, 1);
    EXPECT_TRUE(Shown(Widget("w_flashing_button")));
    Values(67, 0);
    EXPECT_FALSE(Shown(Widget("w_flashing_button")));
}

TEST_F(FEIGHudBossBattleTest, TheDivasShowKeepsTheTauntsAndTheTimerOffTheStage) {
    Values(66, 0, 1, 0);
    Values(70, 0, Bits(30.0f));
    mWorld.mBossShow = true;
    mHud->Update();
    EXPECT_FALSE(Shown(Widget("w_boss_messages")));
    EXPECT_FALSE(Shown(Widget("w_boss_timer")));
    // No event is sent again, so the HUD must have kept both panels' wanted state through the show
    // for Update to restore them.
    mWorld.mBossShow = false;
    mHud->Update();
    EXPECT_TRUE(Shown(Widget("w_boss_messages")));
    EXPECT_TRUE(Shown(Widget("w_boss_timer")));
}

TEST_F(FEIGHudBossBattleTest, AFireworkPassedHidesItsSlotAndASuccessIsAnnouncedOnce) {
    // The first row only fills slot 2. The second has state 1, a success, so slot 3 is announced,
    // and its meter value of 150 stops at 100.
    Fireworks(0, {{0, 2, 3, 40}, {1, 3, 1, 150}});
    EXPECT_TRUE(Shown(Widget("w_diva_fireworks")));
    EXPECT_TRUE(Shown(mHud->GetFirework(2).mSlot));
    EXPECT_EQ(Index(mHud->GetFirework(2).mMeter), 40);
    EXPECT_EQ(Index(mHud->GetFirework(2).mIcons), 3);
    EXPECT_EQ(Index(mHud->GetFirework(3).mMeter), 100) << "clamped";
    EXPECT_EQ(mHud->GetLastFireworkAnnounced(), 3);
    EXPECT_TRUE(Playing("result", "Success"));
    EXPECT_EQ(Index(Widget("w_state")), 1);
    EXPECT_TRUE(Playing("w_diva_fireworks", "Pop"));

    // The same success again is not announced: the state's pop stays where it was.
    static_cast<cFEMeter*>(Widget("w_state"))->GetSelection().SetIndex(0, true);
    // Id 8 lands on slot 3, as id 7 lands on slot 2 below. The index was just forced to 0, so a
    // second announcement would show as 1.
    Fireworks(0, {{1, 8, 1, 60}});
    EXPECT_EQ(Index(Widget("w_state")), 0);
    EXPECT_EQ(mHud->GetLastFireworkAnnounced(), 3);

    // Id 7 is slot 2: passed, it goes even though it showed; another slot's failure is announced.
    Fireworks(0, {{3, 7, 0, 0}, {2, 4, 0, 10}});
    EXPECT_FALSE(Shown(mHud->GetFirework(2).mSlot));
    EXPECT_EQ(mHud->GetLastFireworkAnnounced(), 4);
    EXPECT_TRUE(Playing("result", "Failure"));
    EXPECT_FALSE(Playing("result", "Success"));
    EXPECT_EQ(Index(Widget("w_state")), 2);

    // Mode 1 ends the show: the panel goes, the last announcement is forgotten, and slot 4, last
    // sent 10, is back at a full meter.
    Fireworks(1, {});
    EXPECT_FALSE(Shown(Widget("w_diva_fireworks")));
    EXPECT_EQ(mHud->GetLastFireworkAnnounced(), cFEIGHudBossBattle::NO_FIREWORK);
    EXPECT_EQ(Index(mHud->GetFirework(4).mMeter), 100);
}

TEST_F(FEIGHudBossBattleTest, TheTugOfWarsRangeIsInDangerUpToTwenty) {
    struct tCase {
        int32_t mValue;
        bool mDanger;
    };
    // 20 and 21 sit on either side of the limit. The order alternates, so the danger animation has
    // to stop as well as start.
    const tCase cases[] = {{20, true}, {21, false}, {0, true}, {100, false}};
    for (const tCase& c : cases) {
        Values(71, 0, c.mValue);
        EXPECT_TRUE(mHud->IsKCActive());
        EXPECT_TRUE(Shown(Widget("w_kc_battle")));
        EXPECT_EQ(Index(Widget("w_arrow")), c.mValue);
        EXPECT_EQ(Playing("meter_range", "Danger"), c.mDanger) << c.mValue;
    }
    Values(72, 0);
    EXPECT_TRUE(Playing("w_kc_battle", "Pull"));
    Values(73, 0);
    EXPECT_FALSE(Playing("w_kc_battle", "Pull"));
    Values(71, 1);
    EXPECT_FALSE(mHud->IsKCActive());
    EXPECT_FALSE(Shown(Widget("w_kc_battle")));
    Values(72, 0);
    EXPECT_FALSE(Playing("w_kc_battle", "Pull")) << "no pull without the tug-of-war";
}

TEST_F(FEIGHudBossBattleTest, TheBeamsEndsAreRaisedAMetreAndHandedOnOnlyWhileTheTugOfWarRuns) {
    const int32_t first = 1;
    const int32_t second = 2;
    mWorld.mFirst = &first;
    mWorld.mSecond = &second;
    // Both ends can already be found here, so only the missing tug-of-war keeps the beam back.
    mHud->PreRender();
    EXPECT_EQ(mWorld.mBeams, 0);
    Values(71, 0, 50);
    mHud->PreRender();
    ASSERT_EQ(mWorld.mBeams, 1);
    EXPECT_EQ(mWorld.mBeamFirst, &first);
    EXPECT_EQ(mWorld.mBeamSecond, &second);
    // The scripted heights of 2 and 5 each gain 1.
    EXPECT_FLOAT_EQ(mWorld.mFirstAt.y, 3.0f);
    EXPECT_FLOAT_EQ(mWorld.mSecondAt.y, 6.0f);
    // The tug-of-war is still running, but the ends can no longer be found, so the count stays at
    // 1.
    mWorld.mFirst = nullptr;
    mHud->PreRender();
    EXPECT_EQ(mWorld.mBeams, 1);
}

TEST_F(FEIGHudBossBattleTest, TheRadialTimerTurnsTheBlackMaskToHalfWayAndTheRedOneAfter) {
    const cFEWidget* black = mHud->GetButton(1).mMaskBlack;
    const cFEWidget* red = mHud->GetButton(1).mMaskRed;
    ASSERT_NE(black, nullptr);
    ASSERT_NE(red, nullptr);
    // The values after the first are the action, the button and the fraction. The black mask
    // stands at PI plus the fraction of a full turn: 0.5 gives 2 PI, and 0.1 below gives 1.2 PI.
    // At exactly half the red mask is still hidden.
    Values(77, 0, 1, 1, Bits(0.5f));
    ExpectTurn(black, 2.0f * PI);
    EXPECT_FALSE(Shown(red));
    // Past half way the red mask turns by the fraction itself, without the added PI: 0.75 of 2 PI
    // is 1.5 PI.
    Values(77, 0, 1, 1, Bits(0.75f));
    ExpectTurn(red, 1.5f * PI);
    EXPECT_TRUE(Shown(red));
    Values(77, 0, 1, 1, Bits(0.1f));
    ExpectTurn(black, 1.2f * PI);
}

TEST_F(FEIGHudBossBattleTest, TheButtonGameShowsItsPromptsMarksAndResetsAtItsEnd) {
    // Action 0 opens the game on all the buttons at once, and the first value, 5, picks the
    // twist's picture.
    Values(77, 5, 0, 0);
    EXPECT_TRUE(Playing("w_minigame_buttons", "Enter"));
    for (int32_t n = 0; n < cFEIGHudBossBattle::NUM_BUTTONS; ++n) {
        const auto& button = mHud->GetButton(n);
        EXPECT_TRUE(Shown(button.mButton));
        EXPECT_FALSE(Shown(button.mGreyOut));
        EXPECT_TRUE(Shown(button.mTwist));
        EXPECT_EQ(Index(button.mTwist), 5);
    }
    Values(77, 0, 2, 0);
    EXPECT_TRUE(Shown(mHud->GetButton(0).mCorrect));
    // Action 3 marks a button wrong and also puts its radial timer back to the start: red mask
    // off, black mask at PI.
    Values(77, 0, 3, 2);
    EXPECT_TRUE(Shown(mHud->GetButton(2).mWrong));
    EXPECT_FALSE(Shown(mHud->GetButton(2).mMaskRed));
    ExpectTurn(mHud->GetButton(2).mMaskBlack, PI);
    Values(77, 0, 3, 7);  // a button outside the three changes nothing
    Values(77, 0, 4, 0);
    EXPECT_TRUE(Playing("w_minigame_buttons", "Leave"));
    // Action 4 only has its leaving animation checked; the reset is checked after this named
    // event, which the HUD reports as handled. Another name, as below, is reported as not handled.
    EXPECT_TRUE(mHud->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("BattleButtonEnd"), 0, 0}, 0));
    EXPECT_FALSE(Shown(mHud->GetButton(2).mWrong));
    EXPECT_FALSE(Shown(mHud->GetButton(0).mButton));
    EXPECT_TRUE(Shown(mHud->GetButton(2).mMaskRed));
    EXPECT_FALSE(mHud->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("AnimEnd"), 0, 0}, 0));
}

TEST_F(FEIGHudBossBattleTest, DryIceAndTheKeyboardIconsFollowTheirSwitches) {
    // The second value drives the indicator, where 130 stops at 100, and the third drives the
    // timer meter.
    Values(75, 0, 130, 40);
    EXPECT_TRUE(Shown(Widget("w_diva_dryice")));
    EXPECT_EQ(Index(Widget("w_indicator")), 100);
    EXPECT_EQ(Index(Widget("timermeter")), 40);
    Values(75, 1);
    EXPECT_FALSE(Shown(Widget("w_diva_dryice")));
    // The keyboard setting is picked up in Update, which swaps the two icon sets so that one of
    // them is on at a time.
    mWorld.mKeyboard = true;
    mHud->Update();
    EXPECT_FALSE(Shown(mHud->GetFirework(0).mIcons));
    EXPECT_TRUE(Shown(mHud->GetFirework(0).mIconsPC));
    mWorld.mKeyboard = false;
    mHud->Update();
    EXPECT_TRUE(Shown(mHud->GetFirework(0).mIcons));
    EXPECT_FALSE(Shown(mHud->GetFirework(0).mIconsPC));
}
