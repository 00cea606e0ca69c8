// The deviant's logic on a scripted deviant battle: the deviant in its first boss slot and his partner
// in the second, the chainsaw as the battle's first weapon, the arena's three nodes, four quad zones
// (0: x -30..-10, 1: -10..10, 2: 10..30, 3: 30..50, all z -30..30) and one patrol route parsed into the
// battle's lists, and the player as his target. The desire table with its ties, the effort and the
// rest, the pig band and the vulnerable window, the two stop distances, the target hold, the partner
// told defeated once and the partner and arena gone mid-state.
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battledeviant.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::AnimAt;
using bosslogictest::Main;
using bosslogictest::Place;

using Logic = cNPCAIDeviantLogic;
using Data = cDeviantBossData;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t RETREAT = Logic::STATE_RETREAT;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t VULNERABLE = Logic::STATE_VULNERABLE;
constexpr int32_t WINDUP = Logic::STATE_WINDUP;
constexpr int32_t SCRIPTED = Logic::STATE_SCRIPTED;
constexpr int32_t APPROACH = Logic::STATE_APPROACH;
constexpr int32_t PATROL = Logic::STATE_PATROL;
constexpr float NOW = 100.0f;
constexpr float FOOT = 0.3048037f;

class cTestDeviant : public bosslogictest::tBossLogicProbe<cNPCAIDeviantLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void SetTargetTime(float at) { mTargetTime = at; }
    void SetZones(int32_t target, int32_t deviant) {
        mTargetZone = target;
        mDeviantZone = deviant;
    }
    void SetBlocked(bool blocked) { mBlockedToTarget = blocked; }
    void SetRoomAhead(bool room) { mRoomAhead = room; }
    void SetLockout(float until) { mHitReactLockoutTime = until; }
    void DropTarget() { mTarget = nullptr; }
};

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_deviant.txt");
}

std::string Zone(int32_t type, float x0, float x1) {
    const auto p = [](float x, float z) { return "\"" + std::to_string(x) + ",0," + std::to_string(z) + "\""; };
    return "cMarkedZone Z" + std::to_string(type) + " { Boss = \"boss_sexdeviant\" Type = " + std::to_string(type) +
           " Height = 10 Point0 = " + p(x0, -30) + " Point1 = " + p(x1, -30) + " Point2 = " + p(x1, 30) +
           " Point3 = " + p(x0, 30) + " }\n";
}

// The deviant at the origin facing +z in the running deviant battle (zone 1); the player 2 ahead.
class DeviantLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gDeviantBossTuning;
        mSavedLoco = gBossLocoDefs[Logic::KIND];
        cScene& scene = mWorld.Scene();
        mBattle =
            static_cast<cBattleDeviant*>(scene.GetAIManager()->GetBattleManager()->GetBattle(Logic::BATTLE_INDEX));
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(),
                          R"(
            cBossNode RetreatA { Boss = "boss_sexdeviant" Type = 5 Location = "-20,0,0" }
            cBossNode RetreatB { Boss = "boss_sexdeviant" Type = 5 Location = "-20,0,20" }
            cBossNode Scene { Boss = "boss_sexdeviant" Type = 5 Location = "-25,0,0" Rotation = "0,1.5,0" }
            cPatrolPath Round { Boss = "boss_sexdeviant" Type = 0 NumPoints = 3 Point0 = "0,0,0" Point1 = "0,0,10" Point2 = "0,0,20" }
        )" + Zone(0, -30, -10) +
                              Zone(1, -10, 10) + Zone(2, 10, 30) + Zone(3, 30, 50)));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mElapsed = NOW;
        mDeviant.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mDeviant.mBossType = Logic::KIND;
        mBoss = Spawn(mDeviant, 0);
        mPartner = Spawn(mBride, 1);
        ASSERT_NE(mBoss, nullptr);
        ASSERT_NE(mPartner, nullptr);
        mPartner->GetStatusInfo().SetHealth(100.0f);
        mBattle->mBosses[cBattleDeviant::BOSS_SLOT] = {true, tActorHandle::Of(mBoss), Logic::KIND};
        mBattle->mBosses[cBattleDeviant::SURVIVOR_SLOT] = {true, tActorHandle::Of(mPartner),
                                                           tBattleBossSlot::KIND_NONE};
        mBattle->mWeapons[0] = tPropHandle::Of(mWorld.MakeProp("DeviantChainsaw"));
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 2.0f});
        // The other players stand far outside the arena.
        for (int32_t i = 1; i < 4; ++i)
            if (cGameActor* other = scene.GetPlayer(i)) Place(other, {100.0f * static_cast<float>(i), 0.0f, 500.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        Place(mPartner, {-20.0f, 0.0f, 2.0f});
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[Logic::KIND][state].mKind = Logic::KIND;
            BossStateDefTable[Logic::KIND][state].mState = state;
        }
        // A stationary, a cycling and a stopping locomotion, already measured.
        tBossLocoDefBlock& loco = gBossLocoDefs[Logic::KIND];
        loco = tBossLocoDefBlock();
        loco.mCount = 3;
        loco.mDefs[1].mInSpeed = loco.mDefs[1].mOutSpeed = 1.0f;
        loco.mDefs[2].mInSpeed = 1.0f;
        loco.mMeasured = true;
        mBoss->GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
        mLogic.SetKind(Logic::KIND);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        ASSERT_NE(mLogic.GetZone(3), nullptr);
        ASSERT_EQ(mLogic.GetZoneIndex(mBoss), 1);
    }
    void TearDown() override {
        gDeviantBossTuning = mSavedTuning;
        gBossLocoDefs[Logic::KIND] = mSavedLoco;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    cNPCActor* Spawn(cNPCItem& definition, int32_t slot) {
        tSpawnNPCRequest request;
        request.mCharacter = &definition;
        request.mRequestedSlot = slot;
        return mWorld.Scene().GetActorManager()->SpawnNPC(request);
    }
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Block() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    void Enter(int32_t state, float enteredAt = NOW) { bosslogictest::Enter(mBoss, state, enteredAt, NOW); }
    void EnterFirstFrame(int32_t state) {
        Enter(state);
        Info().mStateChanged = true;
    }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    void Loco(int32_t index) { Info().mMover.mCurrentLocoDef = index; }
    void HitByPlayer(int32_t type, const COORD3& at) {
        mLogic.OnWeaponHitObjectB(mPlayer, mBoss, nullptr, type, 1.0f, &at);
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    gametest::cNamed<cNPCItem> mDeviant{"boss_sexdeviant"};
    gametest::cNamed<cNPCItem> mBride{"srv_danni"};
    tDeviantBossTuning mSavedTuning;
    tBossLocoDefBlock mSavedLoco;
    cBattleDeviant* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cNPCActor* mPartner = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestDeviant mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Each desire from the current state; the best starts as Idle with 0 and a later state replaces it
// only with a strictly greater desire, so the earlier of two equal desires keeps the choice.
TEST_F(DeviantLogicTest, TheDesireTableChoosesFromTheCurrentStateAndEarlierWinsTies) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mDistanceSq;  // the target's, in the candidate record
        int32_t mMode;
        bool mInSector;  // the target stands in front within the melee reach
        float mEffort;
        bool mPigHit, mPendingHit, mTauntOnHit, mScenePending, mDead;
        bool mEngagedLong;
        int32_t mWinner;
    };
    const float approach = 18.0f * FOOT;
    const float atApproach = approach * approach;
    const tCase cases[] = {
        {"far and engaged: Charge 4", IDLE, 400.0f, 0, false, 0, false, false, false, false, false, false, CHARGE},
        {"near: Approach 5 over Charge 4", IDLE, 4.0f, 0, false, 0, false, false, false, false, false, false, APPROACH},
        {"exactly at the approach range: Charge", IDLE, atApproach, 0, false, 0, false, false, false, false, false,
         false, CHARGE},
        {"in Charge, Approach does not take over", CHARGE, 4.0f, 0, false, 0, false, false, false, false, false, false,
         CHARGE},
        {"in a sector: Melee 7", IDLE, 1.0f, 0, true, 0, false, false, false, false, false, false, MELEE},
        {"a taunt owed: Melee 7 over Taunt 6", IDLE, 1.0f, 0, true, 0, false, false, true, false, false, false, MELEE},
        {"a taunt owed out of reach: Taunt 6 over Approach 5", IDLE, 4.0f, 0, false, 0, false, false, true, false,
         false, false, TAUNT},
        {"effort exactly 75: no Windup", IDLE, 1.0f, 0, true, 75.0f, false, false, false, false, false, false, MELEE},
        {"effort above 75: Windup 9 over Melee 7", IDLE, 1.0f, 0, true, 75.5f, false, false, false, false, false, false,
         WINDUP},
        {"engaged too long: Clearout 8 over Melee 7", IDLE, 1.0f, 0, true, 0, false, false, false, false, false, true,
         CLEAROUT},
        {"in Clearout 14 over ReactToHit 14 of a pending hit", CLEAROUT, 1.0f, 0, false, 0, false, true, false, false,
         false, false, CLEAROUT},
        {"a pig hit: ReactToHit 12 over Windup 9", WINDUP, 1.0f, 0, false, 80.0f, true, false, false, false, false,
         false, HIT},
        {"a pending hit in Vulnerable: ReactToHit 12 over Vulnerable 11", VULNERABLE, 1.0f, 0, false, 0, false, true,
         false, false, false, false, HIT},
        {"in retreat mode: Retreat 2", IDLE, 400.0f, 2, false, 0, false, false, false, false, false, false, RETREAT},
        {"the scene pending with the player in zone 1: Retreat 2", IDLE, 400.0f, 2, false, 0, false, false, false, true,
         false, false, RETREAT},
        {"dead: Dead 15 over everything", HIT, 1.0f, 0, true, 80.0f, true, true, true, false, true, false, DEAD},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        Data* block = Block();
        *block = Data();
        block->mMode = c.mMode;
        block->mEffort = c.mEffort;
        block->mPigHit = c.mPigHit;
        block->mTauntOnHit = c.mTauntOnHit;
        block->mScenePending = c.mScenePending;
        Place(mPlayer, c.mInSector ? COORD3(0.0f, 0.0f, 1.0f) : COORD3(0.0f, 0.0f, 6.0f));
        mLogic.Update(mBoss, 0.0f);
        Target().mDistanceSq = c.mDistanceSq;
        mBoss->GetStatusInfo().mPendingHit = c.mPendingHit;
        mBoss->GetStatusInfo().mDead = c.mDead;
        Target().mEngaged = tBossConditionClock();
        if (c.mEngagedLong) {
            Target().mEngaged.mFalseTime = NOW - 10.0f;
            Target().mEngaged.mTrueTime = NOW;
        }
        mLogic.SetBlocked(false);
        mLogic.SetLockout(0.0f);
        EXPECT_EQ(mLogic.ArbitrateState(c.mState), c.mWinner);
    }
}

// The scene waits while a player stands in zones 1 to 3; once the arena is empty it wins.
TEST_F(DeviantLogicTest, TheScenePendingWaitsForAnEmptyArena) {
    Enter(IDLE);
    Block()->mMode = Data::MODE_RETREAT;
    Block()->mScenePending = true;
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), RETREAT) << "the player stands in zone 1";
    Place(mPlayer, {-20.0f, 0.0f, -20.0f});
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), SCRIPTED);
    gDeviantBossTuning.mDeviantDisableScript = true;
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), RETREAT);
}

// Five per blow, ten per run-effort interval of a running charge; the rest empties it and lasts 5 s.
TEST_F(DeviantLogicTest, TheEffortFillsWithBlowsAndChargesAndTheRestEmptiesIt) {
    Place(mPlayer, {0.0f, 0.0f, 1.0f});
    mLogic.Update(mBoss, 0.0f);
    EnterFirstFrame(MELEE);
    Block()->mEffort = 70.0f;
    EXPECT_EQ(Run(MELEE), MELEE);
    EXPECT_FLOAT_EQ(Block()->mEffort, 75.0f);
    EXPECT_EQ(Block()->mMeleeSector, Data::SECTOR_FRONT);

    // A charge: the first frame starts the 1.5 s interval; it pays only while the run is a cycle.
    Place(mPlayer, {0.0f, 0.0f, 20.0f});
    EnterFirstFrame(CHARGE);
    Block()->mEffort = 0.0f;
    Run(CHARGE);
    EXPECT_FLOAT_EQ(Block()->mRunEffortWatch.mLimit, 1.5f);
    Info().mStateChanged = false;
    Loco(1);
    mLogic.Update(mBoss, 1.4f);
    Run(CHARGE);
    EXPECT_FLOAT_EQ(Block()->mEffort, 0.0f);
    mLogic.Update(mBoss, 0.1f);
    Run(CHARGE);
    EXPECT_FLOAT_EQ(Block()->mEffort, 10.0f);
    EXPECT_FLOAT_EQ(Block()->mRunEffortWatch.mElapsed, 0.0f);
    gDeviantBossTuning.mDeviantDisableEffort = true;
    mLogic.Update(mBoss, 1.5f);
    Run(CHARGE);
    EXPECT_FLOAT_EQ(Block()->mEffort, 10.0f) << "the switch stops every gain";

    // The rest: effort 0 at once; after 5 s it ends in Melee with the target in a sector, else Idle.
    Loco(0);
    EnterFirstFrame(WINDUP);
    Block()->mEffort = 80.0f;
    EXPECT_EQ(Run(WINDUP), WINDUP);
    EXPECT_FLOAT_EQ(Block()->mEffort, 0.0f);
    Enter(WINDUP, NOW - 5.0f);
    EXPECT_EQ(Run(WINDUP), WINDUP) << "exactly 5 s still rests";
    Enter(WINDUP, NOW - 5.1f);
    EXPECT_EQ(Run(WINDUP), IDLE);
    Place(mPlayer, {0.0f, 0.0f, 1.0f});
    mLogic.Update(mBoss, 0.0f);
    EXPECT_EQ(Run(WINDUP), MELEE);
}

// The narrow band (0.7..1.0 above him) takes type 4 while he is in set 41; during Windup every other
// type counts in the melee band (0.5..1.2); both strictly inside and within 60 degrees of his facing.
TEST_F(DeviantLogicTest, PigBandHitsOpenTheVulnerableWindow) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mType;
        COORD3 mAt;
        bool mPig;
    };
    const tCase cases[] = {
        {"type 4 in the narrow band, in front", IDLE, 4, {0.0f, 0.85f, 1.0f}, true},
        {"type 4 at the band's top: outside", IDLE, 4, {0.0f, 1.0f, 1.0f}, false},
        {"type 4 in the band, behind him", IDLE, 4, {0.0f, 0.85f, -1.0f}, false},
        {"type 4 below the narrow band but in the melee one", IDLE, 4, {0.0f, 0.6f, 1.0f}, false},
        {"another type outside Windup", IDLE, 1, {0.0f, 0.85f, 1.0f}, false},
        {"another type in the melee band during Windup", WINDUP, 1, {0.0f, 0.6f, 1.0f}, true},
        {"another type above the melee band during Windup", WINDUP, 1, {0.0f, 1.2f, 1.0f}, false},
    };
    Main(mBoss)->mCurrentState = 52;  // a state of set 41
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        *Block() = Data();
        HitByPlayer(c.mType, c.mAt);
        EXPECT_EQ(Block()->mPigHit, c.mPig);
        EXPECT_EQ(Block()->mMode, Data::MODE_ENGAGE);
    }

    // The reaction: 92 with hold, fifth and sixth flags, the window opened for 6 s.
    Enter(HIT);
    Block()->mPigHit = true;
    EXPECT_EQ(Run(HIT), HIT);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_PIG_HIT);
    EXPECT_FLOAT_EQ(Block()->mVulnerableWatch.mLimit, 6.0f);
    EXPECT_EQ(mLogic.GetDefaultState(), VULNERABLE);
    AnimAt(mBoss, Logic::ANIM_PIG_HIT, 1.0f);
    mBoss->GetStatusInfo().mPendingHit = true;
    EXPECT_EQ(Run(HIT), VULNERABLE);

    // Exactly three hits keep the window; a fourth closes it.
    Enter(VULNERABLE);
    for (int32_t i = 0; i < 3; ++i) HitByPlayer(1, {0.0f, 2.0f, 1.0f});
    EXPECT_FLOAT_EQ(Block()->mVulnerableWatch.mLimit, 6.0f);
    HitByPlayer(4, {0.0f, 2.0f, 1.0f});
    EXPECT_EQ(Block()->mVulnerableHits, 3) << "type 4 is not counted";
    HitByPlayer(1, {0.0f, 2.0f, 1.0f});
    EXPECT_FLOAT_EQ(Block()->mVulnerableWatch.mLimit, 0.0f);
    mBoss->GetStatusInfo().mPendingHit = false;
    EXPECT_EQ(Run(VULNERABLE), IDLE);
}

// HoldStill converts "DEVIANT_IDLE_STOPDIST" from feet; StopAndFace uses it as it stands.
TEST_F(DeviantLogicTest, TheIdleStopDistanceIsFeetOnlyWhenHoldingStill) {
    mLogic.HoldStill(mBoss, &mCommand);
    EXPECT_NEAR(Info().mMover.mArrivalDistance, 4.0f * FOOT, 1e-5f);
    mLogic.StopAndFace(mBoss, &mCommand, true);
    EXPECT_FLOAT_EQ(Info().mMover.mArrivalDistance, 4.0f);
    EXPECT_FLOAT_EQ(Info().mMover.mPivotAngle, 0.1f);
}

// The target is kept until it has been held more than 10 s; Taunt and Scripted may always switch.
TEST_F(DeviantLogicTest, TheTargetIsHeldForTenSeconds) {
    Enter(IDLE);
    mLogic.SetTargetTime(NOW - 10.0f);
    EXPECT_FALSE(mLogic.ShouldSwitchTarget(nullptr));
    mLogic.SetTargetTime(NOW - 10.5f);
    EXPECT_TRUE(mLogic.ShouldSwitchTarget(nullptr));
    mLogic.SetTargetTime(NOW);
    Enter(TAUNT);
    EXPECT_TRUE(mLogic.ShouldSwitchTarget(nullptr));
}

// The partner dead and idle: the listeners hear it once, with the local player (whose player AI lets go
// of the two actors' link), and she dies in place.
TEST_F(DeviantLogicTest, ThePartnersDefeatIsToldOnce) {
    mPartner->GetStatusInfo().mHealth = 0.0f;
    AnimAt(mPartner, Logic::PARTNER_IDLE, 0.5f);
    mPlayer->GetStatusInfo().mEvents.mLinkedPartner = tActorHandle::Of(mPartner);
    mLogic.KeepPartnerUp(IDLE);
    EXPECT_TRUE(mPartner->GetNPCStatusInfo()->mDefeatAnnounced);
    EXPECT_EQ(mPlayer->GetStatusInfo().mEvents.mLinkedPartner.Get(), nullptr);
    mPlayer->GetStatusInfo().mEvents.mLinkedPartner = tActorHandle::Of(mPartner);
    mLogic.KeepPartnerUp(IDLE);
    EXPECT_EQ(mPlayer->GetStatusInfo().mEvents.mLinkedPartner.Get(), mPartner) << "told only once";
}

// The scene with the partner gone mid-state, and the arena's nodes missing: nothing is read from what
// is not there.
TEST_F(DeviantLogicTest, ThePartnerAndTheArenaMayGoMidState) {
    Place(mPlayer, {-20.0f, 0.0f, -20.0f});
    EnterFirstFrame(SCRIPTED);
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED);
    EXPECT_FLOAT_EQ(mPartner->GetPosition().x, -25.0f) << "placed at the scene node";
    mBattle->mBosses[cBattleDeviant::SURVIVOR_SLOT] = tBattleBossSlot();
    mWorld.Scene().GetActorManager()->DespawnNPC(mPartner, 0);
    mPartner = nullptr;
    Info().mStateChanged = false;
    EXPECT_EQ(Run(SCRIPTED), IDLE);
    EXPECT_TRUE(mLogic.IsPartnerGone());

    // Without the nodes: Retreat gives the fight back, the scene ends before it starts.
    mWorld.Scene().GetBattleAssetManager()->Unload();
    EXPECT_EQ(mLogic.GetZoneIndex(mBoss), Logic::NO_ZONE);
    EnterFirstFrame(RETREAT);
    Block()->mMode = Data::MODE_RETREAT;
    EXPECT_EQ(mLogic.RunRetreat(mBoss, &mCommand), IDLE);
    EXPECT_EQ(Block()->mMode, Data::MODE_ENGAGE);
}

// The zones behind "DEVIANT_SHOW_ZONES", the one he stands in green; the two stop circles behind
// "DEVIANT_SHOW_STOP_DIST" with their labels; nothing with both off.
TEST_F(DeviantLogicTest, TheDebugDisplayDrawsTheZonesAndStopCirclesBehindTheirKeys) {
    struct cRecorder : cZoneDebugDrawer {
        void DrawLine(const COORD3&, const COORD3&, uint32_t colour) override {
            ++mLines;
            mGreen += colour == 0xFF00FF00u ? 1 : 0;
        }
        void DrawText(const COORD3&, const char* text, uint32_t) override { mTexts += std::string(text) + ";"; }
        int32_t mLines = 0, mGreen = 0;
        std::string mTexts;
    } none, zones, circles;
    EXPECT_EQ(mLogic.DebugDisplay(none), 0);
    gDeviantBossTuning.mDeviantShowZones = true;
    EXPECT_EQ(mLogic.DebugDisplay(zones), 16);
    EXPECT_EQ(zones.mGreen, 4);
    gDeviantBossTuning.mDeviantShowZones = false;
    gDeviantBossTuning.mDeviantShowStopDist = true;
    EXPECT_EQ(mLogic.DebugDisplay(circles), 32);
    EXPECT_EQ(circles.mTexts, "run stop dist;charge stop dist;");
}

// The sector a point lies in (side A at +56.25 degrees, the front, side B at -56.25, 8 feet each; 10
// feet in front while he runs in Approach) and the taunt kind from the room ahead, the finished route,
// the facing and the 5-foot line.
TEST_F(DeviantLogicTest, TheMeleeSectorsAndTheTauntKind) {
    struct tSector {
        const char* mName;
        COORD3 mAt;
        int32_t mState;
        int32_t mLoco;
        int32_t mSector;
    };
    const float reach = 8.0f * FOOT;
    const float side = 56.25f * 0.017453292f;
    const tSector sectors[] = {
        {"in front", {0.0f, 0.0f, 1.0f}, IDLE, 0, Data::SECTOR_FRONT},
        {"to side A",
         {reach * 0.9f * std::sin(side), 0.0f, reach * 0.9f * std::cos(side)},
         IDLE,
         0,
         Data::SECTOR_SIDE_A},
        {"to side B",
         {-reach * 0.9f * std::sin(side), 0.0f, reach * 0.9f * std::cos(side)},
         IDLE,
         0,
         Data::SECTOR_SIDE_B},
        {"behind", {0.0f, 0.0f, -1.0f}, IDLE, 0, Data::SECTOR_NONE},
        {"9 feet ahead", {0.0f, 0.0f, 9.0f * FOOT}, IDLE, 0, Data::SECTOR_NONE},
        {"9 feet ahead, running in Approach", {0.0f, 0.0f, 9.0f * FOOT}, APPROACH, 1, Data::SECTOR_FRONT},
    };
    for (const tSector& c : sectors) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        Loco(c.mLoco);
        mLogic.Update(mBoss, 0.0f);
        EXPECT_EQ(mLogic.GetMeleeSector(c.mAt), c.mSector);
    }

    struct tTaunt {
        const char* mName;
        bool mRoom, mAfterPatrol;
        COORD3 mTarget;
        int32_t mKind;
    };
    const tTaunt taunts[] = {
        {"no room ahead", false, true, {0.0f, 0.0f, 1.0f}, 5},
        {"a route finished", true, true, {0.0f, 0.0f, 1.0f}, 0},
        {"ahead within 5 feet", true, false, {0.0f, 0.0f, 1.0f}, 1},
        {"ahead beyond 5 feet", true, false, {0.0f, 0.0f, 3.0f}, 2},
        {"behind him", true, false, {0.0f, 0.0f, -3.0f}, 3},
    };
    for (const tTaunt& c : taunts) {
        SCOPED_TRACE(c.mName);
        Block()->mTauntAfterPatrol = c.mAfterPatrol;
        mLogic.SetRoomAhead(c.mRoom);
        Target().mDistanceSq = c.mTarget.z * c.mTarget.z;
        Place(mPlayer, c.mTarget);
        EXPECT_EQ(mLogic.GetTauntKind(), c.mKind);
    }
}

// Approach's variant word is 1 from exactly the approach range on; his blows of type 11 or 7 away from
// zone 0 owe a taunt, other types do not.
TEST_F(DeviantLogicTest, TheApproachVariantAndTheTauntOwedForABlow) {
    const float approach = 18.0f * FOOT;
    struct tCase {
        float mDistanceSq;
        int32_t mVariant;
    };
    for (const tCase& c : {tCase{approach * approach, 1}, tCase{approach * approach * 0.99f, 0}}) {
        EnterFirstFrame(APPROACH);
        Target().mDistanceSq = c.mDistanceSq;
        mLogic.RunApproach(mBoss, &mCommand);
        EXPECT_EQ(Info().mChosenVariant, c.mVariant) << c.mDistanceSq;
    }
    const float damage = 5.0f;
    const auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    const tAIWord amount = static_cast<tAIWord>(std::bit_cast<uint32_t>(damage));
    const COORD3 at{0.0f, 1.0f, 1.0f};
    for (int32_t type : {11, 7, 1}) {
        Block()->mTauntOnHit = false;
        mLogic.OnPlayerKnockedA(word(mBoss), word(mPlayer), 0, static_cast<tAIWord>(type), amount, word(&at));
        EXPECT_EQ(Block()->mTauntOnHit, type != 1) << type;
    }
}

// The scene: the partner put at the scene node, the deviant's ranges closed and the kiss stopwatch
// started; the stopwatch restarts each time it runs out; engaged again, the end part plays out and the
// ranges open again. Every update also sets his noise and takes his reactions to incoming attacks.
TEST_F(DeviantLogicTest, TheSceneWithThePartnerClosesAndReopensHisRanges) {
    cNPCStatusInfo* npc = mBoss->GetNPCStatusInfo();
    Place(mPlayer, {-20.0f, 0.0f, -20.0f});
    Target().mDistanceSq = 800.0f;
    mLogic.Update(mBoss, 0.0f);
    EXPECT_TRUE(npc->mNoiseMultiplierOn);
    EXPECT_FLOAT_EQ(npc->mNoiseMultiplier, 0.1f);
    EXPECT_FALSE(npc->mReactionAllowed);
    Block()->mMode = Data::MODE_RETREAT;
    Block()->mScenePending = true;
    Block()->mEffort = 40.0f;
    EnterFirstFrame(SCRIPTED);
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED);
    EXPECT_FLOAT_EQ(mPartner->GetPosition().x, -25.0f);
    EXPECT_FLOAT_EQ(mPartner->GetHeading(), 1.5f);
    EXPECT_FLOAT_EQ(Block()->mEffort, 0.0f);
    EXPECT_FLOAT_EQ(npc->mInnerRange, 0.0f);
    EXPECT_FLOAT_EQ(npc->mOuterRangeSquared, 0.0f);
    EXPECT_FLOAT_EQ(Block()->mKissWatch.mLimit, 2.0f);

    Info().mStateChanged = false;
    mLogic.Update(mBoss, 2.0f);
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED);
    EXPECT_FLOAT_EQ(Block()->mKissWatch.mElapsed, 0.0f) << "run out: restarted";

    Block()->mMode = Data::MODE_ENGAGE;
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED) << "the end part plays first";
    AnimAt(mBoss, Logic::ANIM_SCENE_END, 1.0f);
    EXPECT_EQ(Run(SCRIPTED), IDLE);
    EXPECT_FALSE(Block()->mScenePending);
    EXPECT_FLOAT_EQ(npc->mOuterRangeSquared, cNPCStatusInfo::OUTER_RANGE_SQUARED);
    EXPECT_NEAR(npc->mInnerRange, cNPCStatusInfo::INNER_RANGE, 1e-3f);
}

// Within 8 feet and not blocked the charge fixes its end point and runs at it with the hold flag; a
// stopping run holds him there, a stationary one ends the charge. Far off without a path, with the
// target outside zones 1 to 3, he turns to retreat.
TEST_F(DeviantLogicTest, TheChargeCommitsNearTheTargetAndRetreatsWithoutAWay) {
    Place(mPlayer, {0.0f, 0.0f, 2.0f});
    EnterFirstFrame(CHARGE);
    Loco(1);
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_TRUE(Block()->mChargeCommitted);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LOCOMOTION);
    EXPECT_TRUE(mCommand.mBoss.mForce);
    EXPECT_FLOAT_EQ(Block()->mChargePoint.z, 2.0f);
    Info().mStateChanged = false;
    Place(mPlayer, {0.0f, 0.0f, 5.0f});
    Loco(2);
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_FLOAT_EQ(Block()->mChargePoint.z, 2.0f) << "the committed point holds";
    Loco(0);
    EXPECT_EQ(Run(CHARGE), IDLE);

    Place(mPlayer, {-20.0f, 0.0f, -20.0f});
    mLogic.Update(mBoss, 0.0f);
    EnterFirstFrame(CHARGE);
    Target().mDistanceSq = 800.0f;
    EXPECT_EQ(Run(CHARGE), IDLE);
    EXPECT_EQ(Block()->mMode, Data::MODE_RETREAT);
}

// Dead, he keeps arbitrating past the first frame even when no target is left.
TEST_F(DeviantLogicTest, DeadWithoutATargetHeStaysDead) {
    mBoss->GetStatusInfo().mDead = true;
    Block()->mMode = Data::MODE_ENGAGE;
    Enter(DEAD);
    mLogic.DropTarget();
    EXPECT_EQ(Run(DEAD), DEAD);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_DEAD);
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), DEAD);
}

// Without the battle's chainsaw, or with "DEVIANT_DISABLE_LOGIC", he only holds still.
TEST_F(DeviantLogicTest, WithoutHisChainsawOrWithTheLogicOffHeHoldsStill) {
    Place(mPlayer, {0.0f, 0.0f, 1.0f});
    mLogic.Update(mBoss, 0.0f);
    Enter(IDLE);
    EXPECT_EQ(Run(IDLE), MELEE);
    gDeviantBossTuning.mDeviantDisableLogic = true;
    EXPECT_EQ(Run(IDLE), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LOCOMOTION);
    gDeviantBossTuning.mDeviantDisableLogic = false;
    mBattle->mWeapons[0].Clear();
    EXPECT_EQ(Run(IDLE), IDLE);
}

// The block travels whole in the boss replay; a mode or melee sector outside its range refuses the
// block and leaves it as it was.
TEST(DeviantBossData, TheReplayCarriesTheBlockAndRefusesAModeOutOfRange) {
    Data written;
    written.mEffort = 42.0f;
    written.mMode = Data::MODE_RETREAT;
    written.mMeleeSector = Data::SECTOR_SIDE_B;
    written.mSectors[1].mOuterRadius = 2.5f;
    written.mChargePoint = COORD3(1.0f, 2.0f, 3.0f);
    cBossReplayStream out;
    written.WriteReplay(out);
    ASSERT_EQ(out.Size(), written.GetReplayBytes());
    std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());
    cBossReplayStream a(bytes.data(), bytes.size()), b(bytes.data(), bytes.size());
    Data read;
    ASSERT_TRUE(read.LoadReplay(a, b));
    EXPECT_FLOAT_EQ(read.mEffort, 42.0f);
    EXPECT_EQ(read.mMode, Data::MODE_RETREAT);
    EXPECT_EQ(read.mMeleeSector, Data::SECTOR_SIDE_B);
    EXPECT_FLOAT_EQ(read.mSectors[1].mOuterRadius, 2.5f);
    EXPECT_FLOAT_EQ(read.mChargePoint.z, 3.0f);
    // The mode is the third word from the end.
    bytes[bytes.size() - 12] = 7;
    cBossReplayStream c(bytes.data(), bytes.size()), d(bytes.data(), bytes.size());
    Data kept;
    EXPECT_FALSE(kept.LoadReplay(c, d));
    EXPECT_EQ(kept.mMode, Data::MODE_ENGAGE);
}
