// The hangman's logic on a running hangman battle with the player as his target: the order of his
// common transition test, the battle-start grace, the cooldowns outside his area, the catch table, the
// led throw and the swept catch of his noose, and the outcomes of his button minigame.
#include "source/common/ai/npcai/assignments/npcaihangmanlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlehangman.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Place;
using Logic = cNPCAIHangmanLogic;
constexpr float NOW = 100.0f;

std::vector<int32_t>* gSent = nullptr;
// The attach events' props and values, in the order sent.
std::vector<std::pair<const cDynamicProp*, int32_t>>* gAttached = nullptr;
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (gSent != nullptr) gSent->push_back(event.mBroadcastType);
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        if (gAttached != nullptr) gAttached->push_back({attach->mProp, attach->mState});
}

// The hangman at the origin facing +z, registered as the boss of the running hangman battle, well
// past its start, with the player 3 m ahead of him as his target.
class HangmanLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gHangmanBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleHangman*>(
            scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleManager::BATTLE_HANGMAN));
        bosslogictest::RunBattle(*mBattle, NOW);
        mBattle->mDataLoaded = true;
        mBoss = bosslogictest::SpawnNPC(scene, mCharacter, 0);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 3.0f});
        mLogic.SetKind(Logic::KIND);
        bosslogictest::SetSceneNow(scene, NOW);
        tActorCommand command;
        mLogic.Execute(mBoss, &command);
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        gSent = &mSent;
        gAttached = &mAttached;
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        gSent = nullptr;
        gAttached = nullptr;
        gHangmanBossTuning = mSavedTuning;
        mBattle->mState = cBattleInterface::STATE_IDLE;
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    cNPCAIHangmanStateData* Block() { return mLogic.Block(); }
    void Enter(int32_t state, bool first) { bosslogictest::Enter(mBoss, state, NOW, NOW, first); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    int32_t Count(int32_t type) const {
        int32_t n = 0;
        for (int32_t sent : mSent) n += sent == type ? 1 : 0;
        return n;
    }

    testfamily::cFamilyFixture mFamily;
    bosslogictest::cBossCharacter mCharacter{"boss_hangman", Logic::KIND};
    gametest::cGameWorld mWorld;
    Logic mLogic{&mWorld.Scene()};
    cBattleHangman* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    tActorCommand mCommand;
    // A prop of the item beside the hangman.
    cDynamicProp* SpawnProp(cUtilityItem& item) {
        cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        tPropSpawnRequest request;
        request.Set(item.GetName(), COORD3(1.0f, 0.0f, 0.0f), 0, 0);
        return environment->GetDynamicPropByInstanceId(environment->RequestSpawnProp(request, __FILE__, __LINE__));
    }

    std::vector<int32_t> mSent;
    std::vector<std::pair<const cDynamicProp*, int32_t>> mAttached;
    tHangmanBossTuning mSavedTuning;
};

}  // namespace

// Rows by (faces ? 0 : 1) + (rides ? 2 : 0).
TEST(HangmanNoose, TheCatchTableGivesTheDelaysAndAnimationOfEachCatch) {
    struct tCase {
        bool mFaces, mRides;
        float mCatch, mLanding;
        int32_t mAnim;
    } const cases[] = {
        {true, false, 0.95f, 1.67f, 515},
        {false, false, 0.76f, 1.42f, 516},
        {true, true, 0.75f, 1.05f, 510},
        {false, true, 0.56f, 0.96f, 509},
    };
    for (const tCase& c : cases) {
        const Logic::tCatchRow& row = Logic::CATCH_TABLE[Logic::CatchRowIndex(c.mFaces, c.mRides)];
        EXPECT_FLOAT_EQ(row.mCatchDelay, c.mCatch) << c.mFaces << c.mRides;
        EXPECT_FLOAT_EQ(row.mLandingDelay, c.mLanding);
        EXPECT_EQ(row.mTargetAnim, c.mAnim);
    }
}

// The hand at (0, 1.5, 0), the target's neck at (0, 1.5, 10) walking +x at 2 m/s since the aim point
// was taken a second ago: the flight of 10 m at 40 m/s leads it by 2 x 0.2 x 0.25 = 0.1 m.
TEST(HangmanNoose, AWalkingTargetIsLedByItsFlatVelocityTimesTheAccuracyAndFlight) {
    const COORD3 hand(0.0f, 1.5f, 0.0f);
    const COORD3 neck(2.0f, 1.5f, 10.0f);
    const COORD3 aim(0.0f, 1.5f, 10.0f);
    COORD3 led = Logic::LeadThrowDirection(hand, neck, aim, 1.0f, 10.0f, 40.0f, 0.2f, 0.05f);
    EXPECT_NEAR(led.x, 2.0f + 0.1f, 1e-5f);
    EXPECT_NEAR(led.z, 10.0f, 1e-5f);
    EXPECT_NEAR(led.y, 0.0f, 1e-5f);
    // A neck 2 m above the hand is aimed at 95 percent of the height.
    led = Logic::LeadThrowDirection(hand, COORD3(0.0f, 3.5f, 10.0f), COORD3(0.0f, 3.5f, 10.0f), 1.0f, 10.0f, 40.0f,
                                    0.2f, 0.05f);
    EXPECT_NEAR(led.y, 1.9f, 1e-5f);
    EXPECT_NEAR(led.x, 0.0f, 1e-5f);
    // An aim taken this very frame gives no velocity.
    led = Logic::LeadThrowDirection(hand, neck, aim, 0.005f, 10.0f, 40.0f, 0.2f, 0.05f);
    EXPECT_NEAR(led.x, 2.0f, 1e-5f);
}

// The target's neck at (0, 1.5, 5), radius 0.5: a rope end that passes it between two frames catches.
TEST(HangmanNoose, TheSweptCatchTakesTheSegmentBetweenTheRopeEndsLastTwoPositions) {
    const COORD3 neck(0.0f, 1.5f, 5.0f);
    struct tCase {
        const char* mName;
        COORD3 mFrom, mTo;
        bool mCaught;
    } const cases[] = {
        {"passed through between frames", {0.2f, 1.4f, 3.0f}, {0.2f, 1.4f, 7.0f}, true},
        {"not yet come as far as the target", {0.0f, 1.4f, 1.0f}, {0.0f, 1.4f, 4.0f}, false},
        {"passed beside it", {1.0f, 1.4f, 3.0f}, {1.0f, 1.4f, 7.0f}, false},
        {"far below the neck", {0.0f, 0.2f, 3.0f}, {0.0f, 0.2f, 7.0f}, false},
    };
    for (const tCase& c : cases) EXPECT_EQ(Logic::IsSweptCatch(c.mFrom, c.mTo, neck, 0.5f), c.mCaught) << c.mName;
}

TEST_F(HangmanLogicTest, TheCommonTestAnswersInItsOrder) {
    int32_t next = -1;
    gHangmanBossTuning.mHangmanAlwaysDoNooseThrow = true;
    ASSERT_TRUE(mLogic.CheckTransitions(mBoss, next));
    EXPECT_EQ(next, Logic::STATE_WINDUP) << "the switch wins over everything";
    gHangmanBossTuning.mHangmanAlwaysDoNooseThrow = false;
    // A sentry gun that has dealt more than 50 makes him shoot at once, and he takes no hit reaction.
    mBoss->GetStatusInfo().mPendingHit = true;
    Block()->mSentryGunDamage.Add(51.0f);
    ASSERT_TRUE(mLogic.CheckTransitions(mBoss, next));
    EXPECT_EQ(next, Logic::STATE_SHOOT);
    EXPECT_FALSE(mLogic.ShouldReactToHit(mBoss, next));
    Block()->mSentryGunDamage = tCappedAccumulator();
    ASSERT_TRUE(mLogic.CheckTransitions(mBoss, next));
    EXPECT_EQ(next, Logic::STATE_REACT_TO_HIT);
    mBoss->GetStatusInfo().mPendingHit = false;
    // Three metres off and unarmed inside his area: nothing holds but Shoot, which needs sight.
    Place(mBoss, {0.0f, 0.0f, 0.0f});
    Place(mPlayer, {0.0f, 0.0f, 3.0f});
    Block()->mTargetInSight = false;
    Block()->mTargetInArea = true;
    EXPECT_FALSE(mLogic.CheckTransitions(mBoss, next)) << next;
}

TEST_F(HangmanLogicTest, TheBattlesFirstFiveSecondsHoldHimUnlessHeIsHit) {
    mBattle->mElapsed = 1.0f;
    mBoss->GetStatusInfo().mPendingHit = true;
    Enter(Logic::STATE_IDLE, false);
    EXPECT_EQ(Run(Logic::STATE_IDLE), Logic::STATE_IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LOCOMOTION) << "he holds his ground";
    Info().FindCandidate(mPlayer)->mFirstList.Add(NOW - 1.0f, 10.0f, 1, 2.0f);
    EXPECT_EQ(Run(Logic::STATE_IDLE), Logic::STATE_REACT_TO_HIT) << "a hit lets the graph run at once";
}

TEST_F(HangmanLogicTest, OutsideTheAreaTheNooseAndShootCooldownsRunTwiceAsFast) {
    Block()->mAreaNodeCount = 0;  // no area: the target is outside it
    Block()->mNooseCooldown = tBossTimer();
    Block()->mShootCooldown = tBossTimer();
    Block()->mWindup = tBossTimer();
    mLogic.Update(mBoss, 0.5f);
    EXPECT_FALSE(Block()->mTargetInArea);
    EXPECT_FLOAT_EQ(Block()->mNooseCooldown.mElapsed, 1.0f);
    EXPECT_FLOAT_EQ(Block()->mShootCooldown.mElapsed, 1.0f);
    EXPECT_FLOAT_EQ(Block()->mWindup.mElapsed, 0.5f);
}

TEST_F(HangmanLogicTest, TheRopeTakesItsActionsOnlyInTheStateTheyNeed) {
    cHangmanNooseRig* rope = mBattle->GetNooseRig();
    ASSERT_NE(rope, nullptr) << "the battle made its rope at registration";
    ASSERT_TRUE(rope->IsAtRest());
    mLogic.SetNooseAtRest();
    EXPECT_EQ(Count(cHangmanNooseActionBroadcastEvent::TYPE), 0) << "at rest already";
    mLogic.SetNooseInUse();
    EXPECT_EQ(Count(cHangmanNooseActionBroadcastEvent::TYPE), 1);
    EXPECT_FALSE(rope->IsAtRest()) << "the event is applied at once";
    mLogic.SetNooseInUse();
    EXPECT_EQ(Count(cHangmanNooseActionBroadcastEvent::TYPE), 1);
    mLogic.SetNooseAtRest();
    EXPECT_EQ(Count(cHangmanNooseActionBroadcastEvent::TYPE), 2);
    EXPECT_TRUE(rope->IsAtRest());
}

// The battle writes the minigame's end for its boss; a target that broke free leaves him in Scripted
// with the won flag, a non-player target left hanging for 2.9 s loses.
TEST_F(HangmanLogicTest, TheMinigameEndsInEscapeOrHanging) {
    Enter(Logic::STATE_MINIGAME, true);
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_MINIGAME);
    EXPECT_EQ(Info().mHeldActor.Get(), mPlayer);
    EXPECT_EQ(Block()->mNoosePhase, cNPCAIHangmanStateData::PHASE_LIFTED);
    mBattle->OnBossGrappleStart(reinterpret_cast<tAIWord>(mPlayer), reinterpret_cast<tAIWord>(mBoss));
    EXPECT_EQ(Block()->mMinigameResult, cNPCAIHangmanStateData::MINIGAME_RUNNING);
    mBattle->OnBossGrappleEnd(reinterpret_cast<tAIWord>(mPlayer), reinterpret_cast<tAIWord>(mBoss), 3);
    EXPECT_EQ(Block()->mMinigameResult, cNPCAIHangmanStateData::MINIGAME_WON);
    Info().mStateChanged = false;
    mBoss->GetStatusInfo().mButtonMinigame.mBossGame = false;
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_SCRIPTED);
    EXPECT_TRUE(Block()->mMinigameWon);
    EXPECT_FALSE(Block()->mRelentAfterScripted);
    EXPECT_EQ(Info().mHeldActor.Get(), nullptr);
    // Lost: Scripted, then Relent, then the taunt.
    Block()->mMinigameWon = false;
    Block()->mMinigameResult = cNPCAIHangmanStateData::MINIGAME_LOST;
    EXPECT_EQ(Run(Logic::STATE_MINIGAME), Logic::STATE_SCRIPTED);
    EXPECT_TRUE(Block()->mMinigameLost);
    EXPECT_TRUE(Block()->mRelentAfterScripted);
    mBoss->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
    EXPECT_EQ(Run(Logic::STATE_SCRIPTED), Logic::STATE_RELENT);
    EXPECT_TRUE(Block()->mShortIdle);
}

// The battle's club carries the noose and its gun is the prop he throws: he takes each into his hand
// by letting go of the other first (attach 5, then 3), and only the thrown prop is released.
TEST_F(HangmanLogicTest, TheHandSwapLetsGoFirstAndTakesTheOtherProp) {
    const std::unique_ptr<cUtilityItem> clubItem = testsupport::MakeItem<cUtilityItem>("HangmanBillyClub");
    const std::unique_ptr<cUtilityItem> gunItem = testsupport::MakeItem<cUtilityItem>("HangmanGun");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(clubItem.get());
    items.AddTopLevel(gunItem.get());
    cItemManager::SetInstance(&items);
    cDynamicProp* club = SpawnProp(*clubItem);
    cDynamicProp* gun = SpawnProp(*gunItem);
    ASSERT_NE(club, nullptr);
    ASSERT_NE(gun, nullptr);
    mBattle->mWeapons[cBattleHangman::WEAPON_CLUB] = tPropHandle::Of(club);
    mBattle->mWeapons[cBattleHangman::WEAPON_GUN] = tPropHandle::Of(gun);
    *Block() = cNPCAIHangmanStateData();
    Block()->mNooseCooldown.mLimit = 0.0f;
    mLogic.BindBattleProps(mBoss);
    EXPECT_EQ(Block()->mNooseProp.Get(), club);
    EXPECT_EQ(Block()->mThrowProp.Get(), gun);
    EXPECT_EQ(Block()->mHeldProp.Get(), club) << "the noose is in his hand from the start";
    EXPECT_FLOAT_EQ(Block()->mNooseCooldown.mLimit, gHangmanBossTuning.mNooseCooldownTime);
    mAttached.clear();
    mLogic.HoldThrowProp(mBoss);
    ASSERT_EQ(mAttached.size(), 2u);
    EXPECT_EQ(mAttached[0], std::make_pair(static_cast<const cDynamicProp*>(club), 5));
    EXPECT_EQ(mAttached[1], std::make_pair(static_cast<const cDynamicProp*>(gun), 3));
    EXPECT_EQ(Block()->mHeldProp.Get(), gun);
    mLogic.HoldThrowProp(mBoss);
    EXPECT_EQ(mAttached.size(), 2u) << "held already";
    mLogic.HoldNoose(mBoss);
    ASSERT_EQ(mAttached.size(), 4u);
    EXPECT_EQ(mAttached[2], std::make_pair(static_cast<const cDynamicProp*>(gun), 5));
    EXPECT_EQ(mAttached[3], std::make_pair(static_cast<const cDynamicProp*>(club), 3));
    EXPECT_EQ(Block()->mHeldProp.Get(), club);
    cItemManager::SetInstance(nullptr);
}
