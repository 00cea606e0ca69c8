// The twins' logic on a scripted twins battle: the silver twin (slot 0) at (-4, 0, 0) and the gold twin
// (slot 1) at (8, 0, 0), both facing +z, the player between them as their target, five ring nodes of
// radius 10 round the origin, the centre node and two corner zones far off. The pair phase rules with
// the view test, the attack turn, the arbitration's ties and its one taunt, the fixed split and the
// pressure counts, the flips, the stomp's facing and distance, the exclusive hold-down, the lying time
// and the ring walked modulo the nodes found.
#include "source/common/ai/npcai/assignments/npcaitwinsduallogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <string>

#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battletwins.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"

namespace {

using bosslogictest::Anim;
using bosslogictest::AnimAt;
using bosslogictest::Place;

using Logic = cNPCAITwinsDualLogic;
using Data = cNPCAITwinsStateData;
using Probe = bosslogictest::tBossLogicProbe<cNPCAITwinsDualLogic>;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr float NOW = 100.0f;
const COORD3 SILVER_AT{-4.0f, 0.0f, 0.0f};
const COORD3 GOLD_AT{8.0f, 0.0f, 0.0f};
const COORD3 PLAYER_AT{2.0f, 0.0f, 0.0f};

class TwinsLogicTest : public testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        mSavedTuning = gTwinsBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleTwins*>(scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleTwins::INDEX));
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode R0 { Boss = "boss_twinsilver" Type = 1 Location = "0,0,10" }
            cBossNode R1 { Boss = "boss_twinsilver" Type = 1 Location = "9.5,0,3.1" }
            cBossNode R2 { Boss = "boss_twinsilver" Type = 1 Location = "5.9,0,-8.1" }
            cBossNode R3 { Boss = "boss_twinsilver" Type = 1 Location = "-5.9,0,-8.1" }
            cBossNode R4 { Boss = "boss_twinsilver" Type = 1 Location = "-9.5,0,3.1" }
            cBossNode C0 { Boss = "boss_twingold" Type = 4 Location = "0,0,0" }
            cBossNode A0 { Boss = "boss_twinsilver" Type = 4 Location = "50,0,50" }
            cBossNode A1 { Boss = "boss_twinsilver" Type = 4 Location = "60,0,50" }
            cBossNode A2 { Boss = "boss_twinsilver" Type = 4 Location = "60,0,60" }
            cBossNode A3 { Boss = "boss_twinsilver" Type = 4 Location = "55,0,65" }
            cBossNode A4 { Boss = "boss_twinsilver" Type = 4 Location = "50,0,60" }
        )",
                                         "battle_twins.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        for (int32_t slot = 0; slot < 2; ++slot) {
            (slot == 0 ? mSilver : mGold) = bosslogictest::SpawnNPC(scene, slot == 0 ? mSilverItem : mGoldItem, slot);
        }
        ASSERT_NE(mSilver, nullptr);
        ASSERT_NE(mGold, nullptr);
        mBattle->mBosses[cBattleTwins::SILVER_SLOT].mActor = tActorHandle::Of(mSilver);
        mBattle->mBosses[cBattleTwins::GOLD_SLOT].mActor = tActorHandle::Of(mGold);
        ASSERT_EQ(mBattle->GetBossActor(cBattleTwins::SILVER_SLOT), mSilver);
        ASSERT_EQ(mBattle->GetBossActor(cBattleTwins::GOLD_SLOT), mGold);
        mBattle->OnStart();
        mBattle->UpdateBattle(0.0f);
        ASSERT_NE(mBattle->GetCentreNode(), nullptr);
        // Player 0 alone takes part, so that both twins turn on him.
        for (int32_t index = 1; index < 4; ++index)
            if (cPlayerActor* other = scene.GetActorManager()->GetPlayer(index)) other->SetInactive(true);
        Place(mWorld.ActivePlayer(0), PLAYER_AT);
        Place(mSilver, SILVER_AT);
        Place(mGold, GOLD_AT);
        for (int32_t kind : {Logic::KIND_FIRST, Logic::KIND_SECOND}) bosslogictest::NameStates(kind);
        mFirst.SetKind(Logic::KIND_FIRST);
        mSecond.SetKind(Logic::KIND_SECOND);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mFirst.Execute(mSilver, &command));
        ASSERT_TRUE(mSecond.Execute(mGold, &command));
        mPlayer = mFirst.GetTarget();
        ASSERT_EQ(mPlayer, mWorld.ActivePlayer(0));
        ASSERT_EQ(mSecond.GetTarget(), mPlayer);
        ASSERT_EQ(mFirst.Block()->mCircleNodeCount, 5);
        Fresh();
    }
    void TearDown() override {
        gTwinsBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    // Both twins and the battle back to a quiet start: no hits, no flag, phase 4, both in Idle.
    void Fresh() {
        for (cNPCActor* twin : {mSilver, mGold}) {
            bosslogictest::Enter(twin, IDLE, NOW - 1.0f, NOW);
            for (float& left : bosslogictest::Info(twin).mExitTimes) left = -1.0f;
            for (float& entered : bosslogictest::Info(twin).mEnterTimes) entered = -1.0f;
            for (tBossTargetCandidate& candidate : bosslogictest::Info(twin).mCandidates) {
                candidate.mFirstList = tTimedEntryList();
                candidate.mSecondList = tTimedEntryList();
            }
            Data* block = BlockOf(twin);
            const int32_t count = block->mCircleNodeCount;
            int32_t nodes[Data::MAX_CIRCLE_NODES];
            std::copy(std::begin(block->mCircleNodes), std::end(block->mCircleNodes), nodes);
            *block = Data();
            block->mCircleNodeCount = count;
            std::copy(std::begin(nodes), std::end(nodes), block->mCircleNodes);
            for (tDamageHistory& history : block->mDamage) history.mCurrentTime = NOW;
            twin->GetStatusInfo().mPendingHit = false;
            twin->GetStatusInfo().mDead = false;
            Anim(twin, Logic::ANIM_LOCOMOTION);
        }
        mFirst.SetAnim(Logic::ANIM_LOCOMOTION);
        mSecond.SetAnim(Logic::ANIM_LOCOMOTION);
        Anim(mPlayer, 0);
        mBattle->mPhase = 4;
        mBattle->mPhaseTime = 0.0f;
        mBattle->mTargetPinned = false;
        mBattle->mPinnedChangeTime = NOW - 100.0f;
        SeenFor(mFirst, 5.0f);
        SeenFor(mSecond, 5.0f);
    }
    void SetNow(float now) {
        const float clock = bosslogictest::SetSceneNow(mWorld.Scene(), now);
        mFirst.SetClock(clock);
        mSecond.SetClock(clock);
    }
    static Data* BlockOf(cNPCActor* twin) {
        return static_cast<Data*>(bosslogictest::Info(twin).GetKindBlock(Logic::KIND_FIRST));
    }
    tBossTargetCandidate& Target(cNPCActor* twin) { return *bosslogictest::Info(twin).FindCandidate(mPlayer); }
    void SeenFor(Probe& logic, float seconds) {
        tBossTargetCandidate& candidate = Target(&logic == &mFirst ? mSilver : mGold);
        candidate.mVisible.mFalseTime = NOW - seconds;
        candidate.mVisible.mTrueTime = NOW;
    }
    // A history whose one entry, at the distance, lies the seconds back.
    static void Entry(tDamageHistory& history, float secondsAgo, float distance) {
        history.mCurrentTime = NOW - secondsAgo;
        history.Add(10.0f, distance);
        history.mCurrentTime = NOW;
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mSilverItem{"boss_twinsilver", Logic::KIND_FIRST};
    bosslogictest::cBossCharacter mGoldItem{"boss_twingold", Logic::KIND_SECOND};
    tTwinsBossTuning mSavedTuning;
    cBattleTwins* mBattle = nullptr;
    cNPCActor* mSilver = nullptr;
    cNPCActor* mGold = nullptr;
    cGameActor* mPlayer = nullptr;
    Probe mFirst{&mWorld.Scene()};
    Probe mSecond{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// The first twin steps the phase for both. From regroup, a target between the twins with no close blow
// for longer than "melee_duration" goes to the view test on viewport 14: the draw below
// "twins_dual_attack", or no twin leading, gives 4; else the leader's partner's phase (2 when the second
// twin leads, 3 when the first does). An attack phase falls back to regroup once older than
// "melee_duration" and the last blow, or at once on a pinned target; an old one-twin phase becomes 4; a
// knockdown of either twin or a second scored player forces 4. A twin with an empty history takes no part
// in regroup's least, but in an attack phase its -1 ends the phase.
TEST_F(TwinsLogicTest, ThePairPhaseFollowsItsRules) {
    struct tCase {
        const char* mName;
        int32_t mPhase;
        float mPhaseTime;
        float mCloseBlowAgo;  // -1 none
        float mHurtAgo;       // -1 none
        float mCameraX;       // the viewport's camera at (x, 0, -10) looking +z; 0 looks away (-z)
        int32_t mDualAttack;
        float mPinnedChangeAgo;
        int32_t mTargetAnim;
        int32_t mGoldAnim;
        bool mSecondScored;
        int32_t mPhaseAfter;
        bool mOneTwinLogged = false;  // the blow in the gold twin's history alone, the hurt in the silver's
    };
    const tCase cases[] = {
        {"start: regroup", 0, 0, -1, -1, 8, 0, 100, 0, 840, false, 1},
        {"the second twin in view leads: phase 2", 1, 0, 6, -1, 8, 0, 100, 0, 840, false, 2},
        {"never struck counts as long ago", 1, 0, -1, -1, 8, 0, 100, 0, 840, false, 2},
        {"the first twin in view leads: phase 3", 1, 0, 6, -1, -4, 0, 100, 0, 840, false, 3},
        {"the draw below twins_dual_attack: 4", 1, 0, 6, -1, 8, 100, 100, 0, 840, false, 4},
        {"neither in view: 4", 1, 0, 6, -1, 0, 0, 100, 0, 840, false, 4},
        {"a close blow lately: regroup holds", 1, 0, 3, -1, 8, 0, 100, 0, 840, false, 1},
        {"the pinned flag changed lately: regroup holds", 1, 0, 6, -1, 8, 0, 3, 0, 840, false, 1},
        {"an attack past melee_duration and the blow: regroup", 2, 6, 3, -1, 8, 0, 100, 0, 840, false, 1},
        {"an attack within melee_duration stays", 3, 4, 1, 1, 8, 0, 100, 0, 840, false, 3},
        {"one twin's attack past 3x: both attack", 2, 16, 50, 50, 8, 0, 100, 0, 840, false, 4},
        {"both attacking, old, blows older still: stays", 4, 16, 50, 50, 8, 0, 100, 0, 840, false, 4},
        {"a pinned target: regroup", 4, 1, 50, 50, 8, 0, 100, 848, 840, false, 1},
        {"the second twin knocked down: 4", 1, 0, 3, -1, 8, 0, 100, 0, 836, false, 4},
        {"a second scored player: 4", 1, 0, 3, -1, 8, 0, 100, 0, 840, true, 4},
        {"regroup: a twin that never struck leaves the other's old blow", 1, 0, 6, -1, 8, 0, 100, 0, 840, false, 2,
         true},
        {"an old attack with a twin that never struck: regroup", 4, 16, 50, 50, 8, 0, 100, 0, 840, false, 1, true},
        {"the second twin knocked down at the start: 4, not regroup", 0, 0, -1, -1, 8, 0, 100, 0, 836, false, 4},
        {"the second twin knocked down on a pinned target: 4", 4, 1, 50, 50, 8, 0, 100, 848, 837, false, 4},
        {"a second scored player in an old attack: 4", 2, 6, 3, -1, 8, 0, 100, 0, 840, true, 4},
    };
    cRenderView* view = cGame::Instance()->GetViewport(Logic::CAMERA_VIEWPORT);
    ASSERT_NE(view, nullptr);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        mBattle->mPhase = c.mPhase;
        mBattle->mPhaseTime = c.mPhaseTime;
        mBattle->mPinnedChangeTime = NOW - c.mPinnedChangeAgo;
        for (cNPCActor* twin : {mSilver, mGold}) {
            if (c.mCloseBlowAgo >= 0.0f && !(c.mOneTwinLogged && twin == mSilver))
                Entry(BlockOf(twin)->mDamage[Data::DAMAGE_DEALT], c.mCloseBlowAgo, 1.0f);
            if (c.mHurtAgo >= 0.0f && !(c.mOneTwinLogged && twin == mGold))
                Entry(BlockOf(twin)->mDamage[Data::DAMAGE_TAKEN], c.mHurtAgo, 5.0f);
        }
        view->GetCamera().mPosition = COORD3(c.mCameraX, 0.0f, -10.0f);
        view->GetCamera().mLook = COORD3(0.0f, 0.0f, c.mCameraX == 0.0f ? -1.0f : 1.0f);
        gTwinsBossTuning.mTwinsDualAttack = c.mDualAttack;
        Anim(mPlayer, c.mTargetAnim);
        Anim(mGold, c.mGoldAnim);
        int32_t scored = 0;
        for (tBossTargetCandidate& candidate : bosslogictest::Info(mSilver).mCandidates)
            candidate.mScore = candidate.mIdentity != tBossTargetCandidate::NO_IDENTITY &&
                                       (candidate.mIdentity == Target(mSilver).mIdentity || c.mSecondScored) &&
                                       scored++ < 2
                                   ? 5
                                   : -1;
        mFirst.StepPairPhase();
        EXPECT_EQ(mBattle->GetPhase(), c.mPhaseAfter);
    }
}

// Who may attack: both in phases 0 and 4, the first twin in 2, the second in 3, neither in regroup;
// the other twin's turn is this one's taunt.
TEST_F(TwinsLogicTest, TheAttackTurnFollowsThePhase) {
    const bool turns[5][2] = {{true, true}, {false, false}, {true, false}, {false, true}, {true, true}};
    for (int32_t phase = 0; phase < 5; ++phase) {
        mBattle->mPhase = phase;
        EXPECT_EQ(mBattle->IsAttackTurn(cBattleTwins::SILVER_SLOT), turns[phase][0]) << phase;
        EXPECT_EQ(mBattle->IsAttackTurn(cBattleTwins::GOLD_SLOT), turns[phase][1]) << phase;
    }
    mBattle->SetPhase(2);
    mBattle->mPhaseTime = 4.0f;
    mBattle->SetPhase(7);
    EXPECT_EQ(mBattle->GetPhase(), 2) << "no phase outside 0 to 4";
    EXPECT_FLOAT_EQ(mBattle->GetPhaseTime(), 4.0f);
    mBattle->SetPhase(3);
    EXPECT_FLOAT_EQ(mBattle->GetPhaseTime(), 0.0f) << "a change starts the phase's time";
}

// The table from the current state: each twin's first taunt of the battle at 18, later ones by the
// other twin's turn; equal or lower priorities keep the earlier state, so Taunt's 4 loses to Melee's 5
// and Chase's 7 to Clearout's 14; a fallen partner gives Dead 17. In regroup a melee waits on a fresh
// blow of the target, one that never struck counting as long past.
TEST_F(TwinsLogicTest, TheArbitrationTauntsOnceAndBreaksTiesByOrder) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mTauntLeftAgo;  // -1 never
        int32_t mPhase;
        float mDistance;  // the player ahead of the silver twin
        bool mPressure;
        bool mGoldDead;
        int32_t mWinner;
        float mTargetHitAgo = -1.0f;  // the target's close blow on the silver twin; -1 never
    };
    const tCase cases[] = {
        {"the first taunt of the battle", IDLE, -1, 4, 6, false, false, Logic::STATE_TAUNT},
        {"taunted already; phase 3 is the second twin's turn: taunt 2", IDLE, 5, 3, 6, false, false,
         Logic::STATE_TAUNT},
        {"taunted already; its own turn: no taunt, a chase", IDLE, 5, 2, 6, false, false, Logic::STATE_CHASE},
        {"taunting, the target in reach: Melee 5 over Taunt 4", Logic::STATE_TAUNT, 5, 3, 1.5f, false, false,
         Logic::STATE_MELEE},
        {"chasing under close pressure: Clearout 14 over Chase 7", Logic::STATE_CHASE, 5, 4, 1.5f, true, false,
         Logic::STATE_CLEAROUT},
        {"the partner fell", IDLE, 5, 4, 6, false, true, Logic::STATE_DEAD},
        {"regroup, the target never struck: no melee yet, the circling", IDLE, 5, 1, 1.5f, false, false,
         Logic::STATE_RELENT},
        {"regroup, the target's blow long past: no melee yet", IDLE, 5, 1, 1.5f, false, false, IDLE, 4.0f},
        {"regroup, a fresh blow: melee", IDLE, 5, 1, 1.5f, false, false, Logic::STATE_MELEE, 1.0f},
    };
    Place(mSilver, {0.0f, 0.0f, 0.0f});
    Place(mGold, {30.0f, 0.0f, 0.0f});
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        mBattle->mPhase = c.mPhase;
        bosslogictest::Enter(mSilver, c.mState, NOW - 1.0f, NOW);
        bosslogictest::Info(mSilver).mExitTimes[Logic::STATE_TAUNT] =
            c.mTauntLeftAgo < 0.0f ? -1.0f : NOW - c.mTauntLeftAgo;
        Place(mPlayer, {0.0f, 0.0f, c.mDistance}, PI);
        if (c.mPressure)
            for (int32_t i = 0; i < 4; ++i) Target(mSilver).mFirstList.Add(NOW - 6.0f, 10.0f, 0, 1.0f);
        if (c.mTargetHitAgo >= 0.0f) Target(mSilver).mFirstList.Add(NOW - c.mTargetHitAgo, 10.0f, 0, 1.0f);
        mGold->GetStatusInfo().mDead = c.mGoldDead;
        EXPECT_EQ(mFirst.ArbitrateState(c.mState), c.mWinner);
    }
}

// A state neither current nor previous counts from its last entry, not from when it was left: a
// reaction entered long ago lets no dodge in, a dodge entered long ago keeps no reaction out.
TEST_F(TwinsLogicTest, AnOlderStateCountsFromItsEntryNotItsExit) {
    struct tCase {
        const char* mName;
        int32_t mOldState;
        float mEnteredAgo;  // left 0.5 s ago for a chase, then Idle
        int32_t (Logic::*mRate)(int32_t);
        int32_t mRating;
    };
    const tCase cases[] = {
        {"a reaction entered 10 s ago: no dodge", Logic::STATE_REACT_TO_HIT, 10.0f, &Logic::RateDodge, 0},
        {"a reaction entered 0.8 s ago: the dodge", Logic::STATE_REACT_TO_HIT, 0.8f, &Logic::RateDodge, 13},
        {"a dodge entered 20 s ago: the reaction", Logic::STATE_DODGE, 20.0f, &Logic::RateReactToHit, 12},
        {"a dodge entered 3 s ago: no reaction", Logic::STATE_DODGE, 3.0f, &Logic::RateReactToHit, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        cNPCAIBossStateInfo& info = bosslogictest::Info(mSilver);
        info.EnterState(&BossStateDefTable[Logic::KIND_FIRST][c.mOldState], NOW - c.mEnteredAgo);
        info.EnterState(&BossStateDefTable[Logic::KIND_FIRST][Logic::STATE_CHASE], NOW - 0.5f);
        info.EnterState(&BossStateDefTable[Logic::KIND_FIRST][IDLE], NOW - 0.2f);
        Target(mSilver).mFirstList.Add(NOW - 1.0f, 10.0f, 0, 5.0f);  // hurt from range
        mSilver->GetStatusInfo().mPendingHit = true;
        EXPECT_EQ((mFirst.*c.mRate)(IDLE), c.mRating);
    }
}

// A ranged hit is one from 2.0 or more, a copy of the default reach that a tuned "melee_range" does not
// move: one such hit in 7 s hurts from range. Close pressure is 300 damage or 4 hits from under 2.0 in
// 7 s, one hit while stuck in the painting.
TEST_F(TwinsLogicTest, TheRangedSplitIsFixedAndPressureCountsCloseHits) {
    struct tCase {
        const char* mName;
        int32_t mHits;
        float mAmount, mDistance, mAgo;
        int32_t mDesired;
        bool mHurt, mPressure;
    };
    const tCase cases[] = {
        {"one hit at 2.0", 1, 10, 2.0f, 1, 840, true, false},
        {"one hit just inside 2.0", 1, 10, 1.99f, 1, 840, false, false},
        {"a ranged hit 8 s ago", 1, 10, 5.0f, 8, 840, false, false},
        {"three close hits", 3, 10, 1.0f, 1, 840, false, false},
        {"four close hits", 4, 10, 1.0f, 1, 840, false, true},
        {"one close hit of 300", 1, 300, 1.0f, 1, 840, false, true},
        {"one close hit in the painting", 1, 10, 1.0f, 1, 846, false, true},
        {"four close hits 8 s ago", 4, 10, 1.0f, 8, 840, false, false},
    };
    gTwinsBossTuning.mMeleeRange = 5.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        mFirst.SetAnim(c.mDesired);
        for (int32_t i = 0; i < c.mHits; ++i) Target(mSilver).mFirstList.Add(NOW - c.mAgo, c.mAmount, 0, c.mDistance);
        EXPECT_EQ(mFirst.IsHurtFromRange(), c.mHurt);
        EXPECT_EQ(mFirst.IsUnderClosePressure(), c.mPressure);
    }
}

// The flips go on while the count is below the twin's limit and the target stands at least the end
// distance away: the first twin at most two at 1.15, the second at most four at "twins_slide_speed";
// the end distance is 3.5 for the first, 0.75 with a carrying target and 2.5 otherwise for the second.
TEST_F(TwinsLogicTest, TheFlipsStopAtTheTwinsLimitOrEndDistance) {
    struct tCase {
        bool mFirst;
        float mDistance;
        bool mCarrying;
        int32_t mFlips;
    };
    const tCase cases[] = {{true, 5, false, 2},  {true, 3, false, 1}, {false, 5, false, 4},
                           {false, 2, false, 1}, {false, 1, true, 4}, {false, 0.5f, true, 1}};
    gTwinsBossTuning.mTwinsSlideSpeed = 1.3f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mFirst ? "first" : "second") << " at " << c.mDistance);
        Fresh();
        cNPCActor* twin = c.mFirst ? mSilver : mGold;
        Probe& logic = c.mFirst ? mFirst : mSecond;
        const COORD3 at = twin->GetPosition();
        Place(mPlayer, {at.x, 0.0f, at.z + c.mDistance});
        mPlayer->GetStatusInfo().mCarrying = c.mCarrying;
        bosslogictest::Enter(twin, Logic::STATE_CHASE, NOW - 1.0f, NOW);
        BlockOf(twin)->mAttackStep = Data::STEP_FLIP;
        int32_t frames = 0;
        while (BlockOf(twin)->mAttackStep == Data::STEP_FLIP && frames++ < 10) {
            AnimAt(twin, Logic::ANIM_FLIP, 1.0f);
            logic.SetAnim(Logic::ANIM_FLIP);
            mCommand.Reset();
            EXPECT_EQ(logic.RunChase(twin, &mCommand), Logic::STATE_CHASE);
            if (BlockOf(twin)->mAttackStep == Data::STEP_FLIP) {
                EXPECT_FLOAT_EQ(twin->GetStatusInfo().mAnimRateScale, c.mFirst ? 1.15f : 1.3f);
            }
        }
        EXPECT_EQ(BlockOf(twin)->mFlipCount, c.mFlips);
        EXPECT_EQ(BlockOf(twin)->mAttackStep, Data::STEP_FINISH);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_FLIP_FINISH);
        mPlayer->GetStatusInfo().mCarrying = false;
    }
}

// Once the clearout has played, a rolled stomp goes on only over a downed player within 6.0 when the
// twin and he face each other within 45 degrees each; otherwise the twin lets him up and idles.
TEST_F(TwinsLogicTest, TheStompNeedsMutualFacingAndSixMetres) {
    struct tCase {
        float mDistance, mTwinTurn, mPlayerTurn;
        bool mStomp;
    };
    const tCase cases[] = {{5, 0, 0, true},      {6.5f, 0, 0, false}, {5, 0.7f, 0, true},
                           {5, 0.85f, 0, false}, {5, 0, 0.7f, true},  {5, 0, -0.85f, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mDistance << " m, turned " << c.mTwinTurn << " and " << c.mPlayerTurn);
        Fresh();
        Place(mSilver, {0.0f, 0.0f, 0.0f}, c.mTwinTurn);
        Place(mPlayer, {0.0f, 0.0f, c.mDistance}, PI + c.mPlayerTurn);
        Anim(mPlayer, Logic::ANIM_TARGET_STOMPED);
        bosslogictest::Enter(mSilver, Logic::STATE_CLEAROUT, NOW - 1.0f, NOW);
        BlockOf(mSilver)->mStompChance = true;
        AnimAt(mSilver, Logic::ANIM_CLEAROUT, 1.0f);
        mFirst.SetAnim(Logic::ANIM_CLEAROUT);
        mCommand.Reset();
        EXPECT_EQ(mFirst.RunClearout(mSilver, &mCommand), c.mStomp ? Logic::STATE_CLEAROUT : IDLE);
        EXPECT_EQ(BlockOf(mSilver)->mStomping, c.mStomp);
        EXPECT_FLOAT_EQ(BlockOf(mSilver)->mPinnedHeading, mPlayer->GetHeading());
    }
}

// One twin at a time holds the heavily hit player on his back (his scripted action 848); every state
// change of the holder lets him up (847), and then the other twin may hold him.
TEST_F(TwinsLogicTest, TheHoldDownIsExclusiveAndEndsWithEveryStateChange) {
    const int32_t changes[][2] = {
        {Logic::STATE_CHASE, IDLE}, {Logic::STATE_CLEAROUT, Logic::STATE_REACT_TO_HIT}, {IDLE, Logic::STATE_TAUNT}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change[0]);
        Fresh();
        Anim(mPlayer, 249);
        mPlayer->GetStatusInfo().mAnimRequest.mState = tActorCommand::NO_ANIM_STATE;
        ASSERT_TRUE(mFirst.BeginHoldDown(mPlayer));
        EXPECT_EQ(mPlayer->GetStatusInfo().mAnimRequest.mState, Logic::ANIM_TARGET_ON_BACK);
        EXPECT_FALSE(mSecond.BeginHoldDown(mPlayer)) << "the other twin holds him";
        EXPECT_FALSE(BlockOf(mGold)->mHoldingDown);
        mFirst.OnStateChange(change[0], change[1]);
        EXPECT_FALSE(BlockOf(mSilver)->mHoldingDown);
        EXPECT_EQ(mPlayer->GetStatusInfo().mAnimRequest.mState, Logic::ANIM_TARGET_GET_UP);
        Anim(mPlayer, 249);
        EXPECT_TRUE(mSecond.BeginHoldDown(mPlayer));
    }
}

// A twin lying after a knockdown gets up once "knockdown_duration" has passed, or at once when the
// player is pinned or the other twin is down too; otherwise it stays lying.
TEST_F(TwinsLogicTest, ALyingTwinGetsUpAfterTheKnockdownDuration) {
    struct tCase {
        const char* mName;
        float mKnockedAgo;
        int32_t mTargetAnim, mGoldAnim;
        bool mGetsUp;
    };
    const tCase cases[] = {
        {"within the duration", 2, 0, 840, false},
        {"past the duration", 3.5f, 0, 840, true},
        {"the player pinned", 1, 848, 840, true},
        {"the other twin lying too", 1, 0, 839, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        Anim(mPlayer, c.mTargetAnim);
        Anim(mGold, c.mGoldAnim);
        BlockOf(mSilver)->mKnockdownTime = NOW - c.mKnockedAgo;
        bosslogictest::Enter(mSilver, Logic::STATE_REACT_TO_HIT, NOW - 1.0f, NOW);
        AnimAt(mSilver, Logic::ANIM_LYING, 1.0f);
        mFirst.SetAnim(Logic::ANIM_LYING);
        mCommand.Reset();
        EXPECT_EQ(mFirst.RunReactToHit(mSilver, &mCommand), Logic::STATE_REACT_TO_HIT);
        EXPECT_EQ(mCommand.mBoss.mState, c.mGetsUp ? Logic::ANIM_GET_UP : Logic::ANIM_LYING);
        EXPECT_EQ(mSilver->GetStatusInfo().mHitImmune, !c.mGetsUp) << "immune only while lying";
    }
}

// The ring is walked modulo the nodes found (five here), never into empty slots; a run-up planned from
// where the target stands has no direction and aims at the target itself.
TEST_F(TwinsLogicTest, TheRingStepsModuloTheNodesFoundAndARunUpAtTheOriginAimsAtTheTarget) {
    Place(mSilver, {0.0f, 0.0f, 0.0f});
    Data* block = BlockOf(mSilver);
    block->mCircleIndex = -1;
    COORD3 first = mFirst.NextCircleNode();
    ASSERT_LT(first.x, 1e19f);
    for (int32_t step = 0; step < 10; ++step) {
        const COORD3 next = mFirst.NextCircleNode();
        EXPECT_LT(next.x, 1e19f) << step;
        EXPECT_GE(block->mCircleIndex, 0);
        EXPECT_LT(block->mCircleIndex, 5);
        if (step == 4) { EXPECT_FLOAT_EQ(next.x, first.x) << "round the ring in five steps"; }
    }
    bool blocked = true;
    const COORD3 point = mFirst.ComputeRunUpPoint(mPlayer->GetPosition(), &blocked);
    EXPECT_FLOAT_EQ(point.x, mPlayer->GetPosition().x);
    EXPECT_FLOAT_EQ(point.z, mPlayer->GetPosition().z);
    EXPECT_FALSE(blocked);
}

// A twin's blow on a player goes into his dealt history and a player's blow on him into his taken one,
// each with the 3D distance between the two and only for the twin struck or striking, and only while
// the twins battle runs; a type 7 blow plays the health loss with its damage.
TEST_F(TwinsLogicTest, HitsAreLoggedForTheTwinInvolvedWhileTheBattleRuns) {
    const auto damageWord = [](float amount) { return static_cast<tAIWord>(std::bit_cast<uint32_t>(amount)); };
    const auto word = [](const void* pointer) { return reinterpret_cast<tAIWord>(pointer); };
    mFirst.OnPlayerKnockedA(word(mSilver), word(mPlayer), 0, 1, damageWord(25.0f), 0);
    mSecond.OnPlayerKnockedA(word(mSilver), word(mPlayer), 0, 1, damageWord(25.0f), 0);
    mFirst.OnBossHitByNPC(mPlayer, mGold, nullptr, 1, 40.0f, nullptr);
    mSecond.OnBossHitByNPC(mPlayer, mGold, nullptr, 1, 40.0f, nullptr);
    const auto apart = [&](const cGameActor* twin) {
        const COORD3 d = twin->GetPosition() - mPlayer->GetPosition();
        return std::sqrt(Dot(d, d));
    };
    const tDamageHistory& dealt = BlockOf(mSilver)->mDamage[Data::DAMAGE_DEALT];
    const tDamageHistory& taken = BlockOf(mGold)->mDamage[Data::DAMAGE_TAKEN];
    EXPECT_EQ(dealt.CountInWindow(1.0f, apart(mSilver) - 0.01f, apart(mSilver) + 0.01f), 1) << "once, at the distance";
    EXPECT_FLOAT_EQ(dealt.SumInWindow(1.0f, 0.0f, 100.0f), 25.0f);
    EXPECT_EQ(taken.CountInWindow(1.0f, apart(mGold) - 0.01f, apart(mGold) + 0.01f), 1);
    EXPECT_FLOAT_EQ(taken.SumInWindow(1.0f, 0.0f, 100.0f), 40.0f);
    EXPECT_EQ(BlockOf(mSilver)->mDamage[Data::DAMAGE_TAKEN].CountInWindow(1.0f, 0.0f, 100.0f), 0);
    EXPECT_EQ(BlockOf(mGold)->mDamage[Data::DAMAGE_DEALT].CountInWindow(1.0f, 0.0f, 100.0f), 0);
    mBattle->mState = cBattleInterface::STATE_IDLE;
    mSecond.OnBossHitByNPC(mPlayer, mGold, nullptr, 1, 40.0f, nullptr);
    mBattle->mState = cBattleInterface::STATE_RUNNING;
    EXPECT_EQ(taken.CountInWindow(1.0f, 0.0f, 100.0f), 1) << "nothing while the battle is not running";

    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearPostedEvents();
    mFirst.OnPlayerKnockedA(word(mSilver), word(mPlayer), 0, 7, damageWord(12.5f), 0);
    ASSERT_EQ(audio.GetPostedEventCount(), 1) << "a type 7 blow plays the health loss";
    EXPECT_STREQ(audio.GetPostedEvent(0)->GetName(), "RerodiVardoHealthLoss");
    const cAudioEvent::tVariable* damage = audio.GetPostedEvent(0)->FindVariable("Damage");
    ASSERT_NE(damage, nullptr);
    EXPECT_FLOAT_EQ(damage->AsFloat(), 12.5f);
}

// Every state change bursts the twin's own painting while it is shown (the black one the first twin's):
// it is hidden, the other twin's stays, and a hidden one is left alone.
TEST_F(TwinsLogicTest, AStateChangeBurstsTheTwinsOwnPaintingOnce) {
    cDynamicProp* props[cBattleTwins::NUM_TWIN_WEAPONS] = {};
    for (int32_t i = 0; i < cBattleTwins::NUM_TWIN_WEAPONS; ++i)
        props[i] = mWorld.MakeProp(cBattleTwins::WEAPON_NAMES[i]);
    mBattle->RegisterBosses();
    cDynamicProp* black = mBattle->GetPaintingProp(cBattleTwins::SILVER_SLOT);
    cDynamicProp* white = mBattle->GetPaintingProp(cBattleTwins::GOLD_SLOT);
    ASSERT_EQ(black, props[2]);
    ASSERT_EQ(white, props[3]);
    mFirst.OnStateChange(Logic::STATE_MELEE_SPECIAL, IDLE);
    EXPECT_EQ(black->IsHidden(), 1);
    EXPECT_EQ(white->IsHidden(), 0);
    mFirst.OnStateChange(IDLE, Logic::STATE_CHASE);
    EXPECT_EQ(black->IsHidden(), 1);
    mSecond.OnStateChange(IDLE, Logic::STATE_CHASE);
    EXPECT_EQ(white->IsHidden(), 1);
}

// Circling and the attack run wait for the battle's first 10 s unless a player has struck since it
// began; circling belongs to regroup (not from a chase) and gives way while the last attacker stands
// close after a recent blow.
TEST_F(TwinsLogicTest, RelentAndChaseWaitForTheBattlesStartOrAHit) {
    struct tCase {
        const char* mName;
        float mElapsed, mHitAgo;  // -1 no hit
        float mDistance;
        int32_t mPhase, mState;
        int32_t mRelent, mChase;
    };
    const tCase cases[] = {
        {"the first seconds, no hit", 5, -1, 6, 1, IDLE, 0, 0},
        {"the first seconds, struck since", 5, 1, 6, 1, IDLE, 3, 0},
        {"regroup later on", 50, -1, 6, 1, IDLE, 3, 0},
        {"regroup, from a chase", 50, -1, 6, 1, Logic::STATE_CHASE, 0, 7},
        {"both attacking", 50, -1, 6, 4, IDLE, 0, 7},
        {"struck lately from close by", 50, 1, 2.5f, 1, IDLE, 0, 0},
    };
    Place(mSilver, {0.0f, 0.0f, 0.0f});
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        mBattle->mElapsed = c.mElapsed;
        mBattle->mPhase = c.mPhase;
        Place(mPlayer, {0.0f, 0.0f, c.mDistance}, PI);
        if (c.mHitAgo >= 0.0f) Target(mSilver).mFirstList.Add(NOW - c.mHitAgo, 10.0f, 0, c.mDistance);
        bosslogictest::Enter(mSilver, c.mState, NOW - 1.0f, NOW);
        EXPECT_EQ(mFirst.RateRelent(c.mState), c.mRelent);
        EXPECT_EQ(mFirst.RateChase(c.mState), c.mChase);
    }
    mBattle->mElapsed = NOW;
}
