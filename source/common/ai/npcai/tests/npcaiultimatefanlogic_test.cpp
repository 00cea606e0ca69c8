// The ultimate fan's logic on a scripted ultimate fan battle: the fan at the origin seated on a
// recorded bike (a bike prop whose place, turn and velocity the test sets) facing +z, the player as his
// target, a home path and a path of the far type parsed into the battle's list, and the arena's outline
// (zone 3) round them. The arbitration's
// fallback, ties and edges, the charge, taunt, donut, stuck, retreat and hit rules, the replayed path
// indices, and bike values that stay numbers.
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleultimatefan.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicledriving.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

using bosslogictest::AnimAt;
using bosslogictest::Place;

using Logic = cNPCAIUltimateFanLogic;
using Data = cNPCAIUltimateFanStateData;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t CHASE = Logic::STATE_CHASE;
constexpr int32_t RELENT = Logic::STATE_RELENT;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t RETREAT = Logic::STATE_RETREAT;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t SCRIPTED = Logic::STATE_SCRIPTED;
constexpr int32_t PATROL = Logic::STATE_PATROL;
constexpr int32_t FACING = Logic::STATE_FACING_DONUT;
constexpr int32_t CRAZY = Logic::STATE_CRAZY_DONUT;
constexpr int32_t STUCK = Logic::STATE_STUCK;
constexpr float NOW = 100.0f;
constexpr float DEG = 0.017453292f;

using cTestFan = bosslogictest::tBossLogicProbe<cNPCAIUltimateFanLogic>;

// Every sample gone, not only the list's total.
void ClearHits(tTimedEntryList& list) {
    for (tTimedEntryList::tEntry& entry : list.mEntries) tTimedEntryList::InitEntry(entry);
    list.Init();
}

bool Finite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Public: the case tables set the fixture up through it.
class UltimateFanLogicTest : public testing::Test {
public:
    void SetUp() override {
        mSavedTuning = gUltimateFanBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = scene.GetAIManager()->GetBattleManager()->GetBattle(Logic::BATTLE_INDEX);
        ASSERT_NE(mBattle, nullptr);
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), R"(
            cPatrolPath Home { Boss = "boss_ultimatefan" Type = 0 NumPoints = 2 Point0 = "0,0,20" Point1 = "20,0,20" }
            cPatrolPath Far { Boss = "boss_ultimatefan" Type = 3 NumPoints = 2 Point0 = "-300,0,0" Point1 = "-300,0,20" }
            cBossNode Arena0 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "-50,0,-50" }
            cBossNode Arena1 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "50,0,-50" }
            cBossNode Arena2 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "50,0,50" }
            cBossNode Arena3 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "-50,0,50" }
            cBossNode Beyond { Boss = "boss_ultimatefan" Type = 5 Location = "0,0,200" }
            cBossNode Near { Boss = "boss_ultimatefan" Type = 5 Location = "0,0,20" }
        )",
                                         "battle_ultimatefan.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mFan, 0);
        ASSERT_NE(mBoss, nullptr);
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 10.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[Logic::KIND][state] = tBossStateDef();
            BossStateDefTable[Logic::KIND][state].mKind = Logic::KIND;
            BossStateDefTable[Logic::KIND][state].mState = state;
        }
        // The recorded bike: a bike prop with no body, ridden by the fan.
        mBikeItem = testsupport::MakeItem<cBikeItem>("UltimateFanBike");
        tDynamicPropParams params;
        params.mItem = mBikeItem.get();
        mBikeProp = scene.GetAIManager()->GetEnvironmentManager()->CreateDynamicProp(params);
        ASSERT_NE(mBikeProp, nullptr);
        mBike = std::make_unique<cBike>(mBikeProp);
        mBike->PlaceActorInSeat(mBoss, 0);
        ASSERT_EQ(mBoss->GetStatusInfo().GetVehicle(), mBike.get());
        SetBike({0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f});
        mLogic.SetKind(Logic::KIND);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Record(), nullptr);
        // The arena may have been read already; the two records hold the two paths either way.
        for (int32_t i = 0; i < 2; ++i) {
            mLogic.mPaths[i].Bind(scene.GetBattleAssetManager(), i);
            ASSERT_NE(mLogic.mPaths[i].GetPath(), nullptr);
        }
        ASSERT_EQ(mLogic.mPaths[1].GetPath()->mPathType, Logic::PATH_TYPE_OUTER);
        mLogic.mPathCount = 2;
        *Record() = Data();
        Info().mClock = NOW;
    }
    void TearDown() override {
        mBike->RemovePassenger(mBoss, true);
        mBike.reset();
        gUltimateFanBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Record() { return mLogic.Record(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    // The boss in the state since the time; first marks the state's first frame.
    void Enter(int32_t state, float enteredAt = NOW, bool first = false) {
        bosslogictest::Enter(mBoss, state, enteredAt, NOW, first);
        Info().mClock = NOW;
    }
    // The state's runner alone, without the arbitration before it.
    int32_t Run(int32_t state) {
        mCommand.Reset();
        switch (state) {
            case CHASE: return mLogic.RunChase(mBoss, &mCommand);
            case RELENT: return mLogic.RunRelent(mBoss, &mCommand);
            case SCRIPTED: return mLogic.RunScripted(mBoss, &mCommand);
            case HIT: return mLogic.RunReactToHit(mBoss, &mCommand);
            case RETREAT: return mLogic.RunRetreat(mBoss, &mCommand);
            case TAUNT: return mLogic.RunTaunt(mBoss, &mCommand);
            case CHARGE: return mLogic.RunCharge(mBoss, &mCommand);
            case FACING: return mLogic.RunFacingDonut(mBoss, &mCommand);
            case CRAZY: return mLogic.RunCrazyDonut(mBoss, &mCommand);
            case STUCK: return mLogic.RunStuck(mBoss, &mCommand);
            default: return mLogic.RunState(state, mBoss, &mCommand);
        }
    }
    void SetBike(const COORD3& at, float heading, const COORD3& velocity) {
        mBikeProp->mTransform->mPosition = at;
        mBike->mPosition = at;
        mBike->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
        mBike->mLinearVelocity = velocity;
    }
    void SetBikeHeading(float heading) {
        mBike->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    }
    // km/h along the bike's facing +z.
    void SetBikeSpeed(float kmh) { mBike->mLinearVelocity = COORD3(0.0f, 0.0f, kmh / 3.6f); }
    void PlacePlayer(const COORD3& at) {
        Place(mPlayer, at);
        Target().mDistanceSq = at.x * at.x + at.z * at.z;
    }
    void Rides(bool on) {
        Target().mInVehicle.mTrueTime = on ? NOW : NOW - 1.0f;
        Target().mInVehicle.mFalseTime = on ? NOW - 1.0f : NOW;
    }
    void OnHomePath() { Record()->mCurrentPath = Record()->mHomePath = 0; }
    // Both in the arena with the target in view along a clear line.
    void InArena() {
        Record()->mFanZone = Record()->mTargetZone = Logic::ZONE_ARENA;
        Record()->mTargetVisible = Record()->mChargeLineClear = true;
    }
    // Damage taken now from a player at that distance.
    void Hurt(float amount, float distance) { Target().mFirstList.Add(NOW, amount, 0, distance); }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mFan{"boss_ultimatefan", Logic::KIND};
    tUltimateFanBossTuning mSavedTuning;
    cBattleInterface* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    std::unique_ptr<cBikeItem> mBikeItem;
    cDynamicProp* mBikeProp = nullptr;
    std::unique_ptr<cBike> mBike;
    cTestFan mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

// ---- The arbitration ----

TEST_F(UltimateFanLogicTest, TheTableFallsBackOnPatrolAndBreaksTiesByItsOrder) {
    struct tCase {
        const char* mName;
        int32_t mState;
        void (*mSetUp)(UltimateFanLogicTest&);
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"nothing wanted: Patrol, never Idle", IDLE, [](UltimateFanLogicTest&) {}, PATROL},
        {"nothing wanted from Patrol", PATROL, [](UltimateFanLogicTest&) {}, PATROL},
        {"opening taunt", IDLE, [](UltimateFanLogicTest& t) { t.Record()->mOpeningTaunt = true; }, TAUNT},
        {"Taunt ties Scripted at 7 and comes first", IDLE,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mOpeningTaunt = true;
             t.Record()->mTargetZone = 5;
         },
         TAUNT},
        {"Scripted alone, target out of the arena", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = 5;
         },
         SCRIPTED},
        {"Scripted not while the target is in the arena", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
         },
         PATROL},
        {"Dead 12 beats ReactToHit 11", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.mBoss->GetStatusInfo().mDead = true;
             t.mBoss->GetStatusInfo().mPendingHit = true;
         },
         DEAD},
        {"ReactToHit on the home path", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.mBoss->GetStatusInfo().mPendingHit = true;
         },
         HIT},
        {"the second failed charge calls Taunt", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.Record()->mChargeCount = 2;
         },
         TAUNT},
        {"a downed target calls Taunt", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.Target().mDown.SetTrueFromNow(NOW);
         },
         TAUNT},
        {"heavy damage calls Relent", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.Hurt(101.0f, 1.0f);
         },
         RELENT},
        {"ranged damage calls Retreat over Relent", PATROL,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.Hurt(101.0f, 3.0f);
         },
         RETREAT},
        {"no path yet: the home-path states wait (both -1)", PATROL,
         [](UltimateFanLogicTest& t) {
             t.Record()->mTargetZone = 5;
             t.Record()->mChargeCount = 2;
             t.Hurt(101.0f, 3.0f);
             t.mBoss->GetStatusInfo().mPendingHit = true;
         },
         PATROL},
        {"stuck off the far path", PATROL, [](UltimateFanLogicTest& t) { t.Record()->mStuck = true; }, STUCK},
        {"never stuck on the far path", PATROL,
         [](UltimateFanLogicTest& t) {
             t.Record()->mStuck = true;
             t.Record()->mCurrentPath = 1;
         },
         PATROL},
        {"FacingDonut holds while turning", FACING,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.Record()->mDonutPhase = Data::DONUT_TURNING;
         },
         FACING},
        {"FacingDonut gives way once done", FACING,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
         },
         PATROL},
        {"CrazyDonut holds while driving off", CRAZY,
         [](UltimateFanLogicTest& t) {
             t.OnHomePath();
             t.Record()->mTargetZone = Logic::ZONE_ARENA;
             t.Record()->mDonutPhase = Data::DONUT_DRIVING_OFF;
         },
         CRAZY},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        *Record() = Data();
        Record()->mOpeningTaunt = false;
        ClearHits(Target().mFirstList);
        Target().mDown = tBossConditionClock();
        mBoss->GetStatusInfo().mDead = mBoss->GetStatusInfo().mPendingHit = false;
        c.mSetUp(*this);
        EXPECT_EQ(mLogic.Arbitrate(c.mState), c.mWinner);
    }
}

TEST_F(UltimateFanLogicTest, ChaseStartsBeyondFifteenForARidingTargetAndChargeNeedsAStrictlySmallerBearing) {
    Record()->mOpeningTaunt = false;
    InArena();
    Rides(true);
    struct tCase {
        float mDistance;
        int32_t mWinner;
    };
    for (const tCase& c : {tCase{15.0f, PATROL}, tCase{15.01f, CHASE}}) {
        SCOPED_TRACE(c.mDistance);
        PlacePlayer({0.0f, 0.0f, c.mDistance});
        EXPECT_EQ(mLogic.Arbitrate(PATROL), c.mWinner);
    }
    // On foot: within 4 he does not start a chase, beyond it he does.
    Rides(false);
    PlacePlayer({0.0f, 0.0f, 4.0f});
    EXPECT_EQ(mLogic.Arbitrate(PATROL), PATROL);
    PlacePlayer({0.0f, 0.0f, 4.5f});
    EXPECT_EQ(mLogic.Arbitrate(PATROL), CHASE);
    // From Chase, at a bearing of exactly the largest charge angle, and a hair less.
    PlacePlayer({10.0f * std::sin(0.5f), 0.0f, 10.0f * std::cos(0.5f)});
    const float bearing = std::fabs(mLogic.BearingToTarget());
    ASSERT_NEAR(bearing, 0.5f, 1e-4f);
    gUltimateFanBossTuning.mMaxChargeAngle = bearing;
    EXPECT_EQ(mLogic.Arbitrate(CHASE), CHASE);
    gUltimateFanBossTuning.mMaxChargeAngle = std::nextafter(bearing, 1.0f);
    EXPECT_EQ(mLogic.Arbitrate(CHASE), CHARGE);
    // Never from Patrol, and not at a riding target.
    EXPECT_EQ(mLogic.Arbitrate(PATROL), CHASE);
    Rides(true);
    EXPECT_EQ(mLogic.Arbitrate(CHASE), CHASE);
}

// ---- The runners ----

TEST_F(UltimateFanLogicTest, AChargeEndsBehindAndFarWithACountAndRamsOnBehindAndNear) {
    Enter(CHARGE, NOW - 1.0f);
    PlacePlayer({0.0f, 0.0f, -10.0f});
    EXPECT_EQ(Run(CHARGE), FACING);
    EXPECT_EQ(Record()->mChargeCount, 1);
    PlacePlayer({0.5f, 0.0f, -2.0f});
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Record()->mChargeCount, 1);
    EXPECT_EQ(mLogic.mInputs.mThrottle, 1.0f);
    EXPECT_EQ(mLogic.mInputs.mBrake, 0.0f);
    EXPECT_EQ(mLogic.mInputs.mSteering, 0.0f);
    EXPECT_EQ(mLogic.mInputs.mWheelie, 0.0f);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_RIDE);
    EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_FORWARD);
    // Ahead he drives on at it.
    PlacePlayer({0.0f, 0.0f, 10.0f});
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Record()->mChargeCount, 1);
}

TEST_F(UltimateFanLogicTest, TheTauntShowEndsInTheVariantOfTheChargeCountAndLeavingItClearsTheCount) {
    struct tCase {
        int32_t mChargeCount;
        int32_t mVariant;
    };
    for (const tCase& c : {tCase{0, Logic::VARIANT_TAUNT}, tCase{1, Logic::VARIANT_TAUNT}, tCase{2, 7}}) {
        SCOPED_TRACE(c.mChargeCount);
        Record()->mOpeningTaunt = false;
        Record()->mChargeCount = c.mChargeCount;
        // Past the show and facing the target: straight to the stop.
        Enter(TAUNT, NOW - 5.0f);
        EXPECT_EQ(Run(TAUNT), TAUNT);
        EXPECT_EQ(Info().mChosenVariant, c.mVariant);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STOP);
        EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_IDLE);
    }
    // The stop played out: Idle, and leaving Taunt clears the count and the opening taunt.
    AnimAt(mBoss, Logic::ANIM_STOP, 1.0f);
    EXPECT_EQ(Run(TAUNT), IDLE);
    Record()->mOpeningTaunt = true;
    mLogic.OnStateChange(TAUNT, IDLE);
    EXPECT_EQ(Record()->mChargeCount, 0);
    EXPECT_FALSE(Record()->mOpeningTaunt);
    // A target well off his bearing early in the show: he spins towards it first.
    AnimAt(mBoss, Logic::ANIM_RIDE, 0.0f);
    Info().mChosenVariant = 0;
    PlacePlayer({10.0f, 0.0f, 0.0f});
    Enter(TAUNT, NOW - 1.0f, true);
    EXPECT_EQ(Run(TAUNT), TAUNT);
    EXPECT_EQ(Record()->mTurnSign, -1.0f);
    EXPECT_EQ(mLogic.mInputs.mThrottle, 1.0f);
    EXPECT_EQ(mLogic.mInputs.mBrake, 1.0f);
    EXPECT_EQ(Info().mChosenVariant, 0);
}

TEST_F(UltimateFanLogicTest, TheFacingDonutTurnsUntilWithinASixteenthOfPiAndDrivesOffUntilSlowOrFaster) {
    Record()->mStuckCheckTime = NOW;
    struct tTurn {
        float mAngle;  // of the target from the bike's facing
        int32_t mPhase;
    };
    for (const tTurn& c : {tTurn{0.2f, Data::DONUT_TURNING}, tTurn{0.19f, Data::DONUT_DRIVING_OFF}}) {
        SCOPED_TRACE(c.mAngle);
        PlacePlayer({10.0f * std::sin(c.mAngle), 0.0f, 10.0f * std::cos(c.mAngle)});
        Enter(FACING, NOW, true);
        EXPECT_EQ(Run(FACING), FACING);
        EXPECT_EQ(Record()->mDonutPhase, c.mPhase);
    }
    // Turning too long on the spot also drives off.
    PlacePlayer({10.0f, 0.0f, 0.0f});
    Record()->mStuckCheckTime = NOW - 1.3f;
    Enter(FACING, NOW, true);
    Run(FACING);
    EXPECT_EQ(Record()->mDonutPhase, Data::DONUT_DRIVING_OFF);
    struct tDriveOff {
        float mLastSpeed;  // negative: the speed itself
        float mSpeed;
        int32_t mPhase;
    };
    const tDriveOff driveOffs[] = {
        {20.0f, 15.0f, Data::DONUT_DRIVING_OFF},
        {20.0f, 4.9f, Data::DONUT_DONE},
        {20.0f, 21.0f, Data::DONUT_DONE},
        {-1.0f, 20.0f, Data::DONUT_DRIVING_OFF},
    };
    Enter(FACING, NOW - 1.0f);
    for (const tDriveOff& c : driveOffs) {
        SCOPED_TRACE(c.mSpeed);
        SetBikeSpeed(c.mSpeed);
        Record()->mDonutPhase = Data::DONUT_DRIVING_OFF;
        Record()->mDonutLastSpeed = c.mLastSpeed < 0.0f ? mLogic.GetBikeSpeedKmh() : c.mLastSpeed;
        EXPECT_EQ(Run(FACING), FACING);
        EXPECT_EQ(Record()->mDonutPhase, c.mPhase);
        EXPECT_NEAR(Record()->mDonutLastSpeed, c.mSpeed, 1e-3f);
    }
}

TEST_F(UltimateFanLogicTest, ATargetBehindTheChaseDrawsTheDonutAndItsHalfTurns) {
    Enter(CHASE, NOW - 1.0f);
    PlacePlayer({0.0f, 0.0f, -10.0f});
    // Seeds whose two draws fall on each side of the edges (above 20; below 71).
    struct tCase {
        bool mFirstAbove20;
        bool mSecondBelow71;
        int32_t mState;
        int32_t mWanted;
    };
    const tCase cases[] = {{true, true, FACING, 0}, {false, true, CRAZY, 3}, {false, false, CRAZY, 5}};
    for (const tCase& c : cases) {
        uint32_t seed = 1;
        for (;; ++seed) {
            SeedRand(0, seed);
            const int32_t first = RandomInt(100);
            const int32_t second = RandomInt(100);
            if ((first > 20) == c.mFirstAbove20 && (c.mFirstAbove20 || (second < 71) == c.mSecondBelow71)) break;
        }
        SCOPED_TRACE(seed);
        Record()->mDonutHalfTurnsWanted = 0;
        SeedRand(0, seed);
        EXPECT_EQ(Run(CHASE), c.mState);
        EXPECT_EQ(Record()->mDonutHalfTurnsWanted, c.mWanted);
    }
    // A riding target draws nothing: always the facing donut.
    Rides(true);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SeedRand(0, seed);
        EXPECT_EQ(Run(CHASE), FACING);
    }
    // Ahead he keeps chasing.
    PlacePlayer({0.0f, 0.0f, 10.0f});
    EXPECT_EQ(Run(CHASE), CHASE);
}

TEST_F(UltimateFanLogicTest, TheCrazyDonutEndsItsTurningOnTheWantedSignChange) {
    Record()->mStuckCheckTime = NOW;
    Record()->mDonutHalfTurnsWanted = 3;
    PlacePlayer({0.0f, 0.0f, 10.0f});
    SetBikeHeading(0.0f);
    Enter(CRAZY, NOW, true);
    EXPECT_EQ(Run(CRAZY), CRAZY);
    EXPECT_EQ(Record()->mDonutPhase, Data::DONUT_TURNING);
    EXPECT_EQ(Record()->mDonutStartHeading, 0.0f);
    Info().mStateChanged = false;
    struct tStep {
        float mHeading;
        int32_t mHalfTurns;
    };
    // About one and a half turns: through the opposite heading, the start, and the opposite again.
    const tStep steps[] = {{1.0f, 0}, {2.0f, 0}, {3.0f, 0}, {-3.0f, 1}, {-1.5f, 1}, {-0.1f, 1},
                           {0.5f, 2}, {2.0f, 2}, {3.1f, 2}, {-3.1f, 3}};
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.mHeading);
        SetBikeHeading(s.mHeading);
        EXPECT_EQ(Run(CRAZY), CRAZY);
        EXPECT_EQ(Record()->mDonutHalfTurns, s.mHalfTurns);
        EXPECT_EQ(Record()->mDonutPhase, s.mHalfTurns < 3 ? Data::DONUT_TURNING : Data::DONUT_DRIVING_OFF);
        if (s.mHalfTurns < 3) { EXPECT_EQ(mLogic.mInputs.mBrake, 1.0f) << "spinning"; }
    }
    EXPECT_EQ(Run(CRAZY), CRAZY);
    EXPECT_EQ(Record()->mDonutPhase, Data::DONUT_DONE);
    EXPECT_EQ(mLogic.mInputs.mBrake, 0.0f) << "driving off at the target";
}

TEST_F(UltimateFanLogicTest, StuckCreditsAHitOrHeavyDamageAndKicksTheBikeTurningEachHalfSecond) {
    Record()->mFanZone = Logic::ZONE_ARENA;
    Record()->mStuck = true;
    // Stuck for 2 s: the stuck show.
    Enter(STUCK, NOW - 2.0f);
    EXPECT_EQ(Run(STUCK), STUCK);
    EXPECT_EQ(Info().mChosenVariant, Logic::VARIANT_STUCK);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STOP);
    // A hit he dealt the target a second ago adds 5.5 s; with the flag clear he leaves, the check
    // restarted.
    Record()->mStuck = false;
    Target().mSecondList.Add(NOW - 1.0f, 10.0f, 0, 1.0f);
    SetBike({3.0f, 0.0f, 4.0f}, 0.25f, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Run(STUCK), IDLE);
    EXPECT_EQ(Record()->mStuckCheckTime, NOW);
    EXPECT_NEAR(Record()->mStuckCheckHeading, 0.25f, 1e-5f);
    EXPECT_EQ(Record()->mStuckCheckPosition.x, 3.0f);
    // A hit older than the time in Stuck counts not.
    ClearHits(Target().mSecondList);
    Target().mSecondList.Add(NOW - 3.0f, 10.0f, 0, 1.0f);
    EXPECT_EQ(Run(STUCK), STUCK);
    ClearHits(Target().mSecondList);
    // Out of zones 2 and 3 he leaves at once.
    Record()->mFanZone = 5;
    EXPECT_EQ(Run(STUCK), IDLE);
    // Still stuck after 10 s: the kick, 10 degrees further round for each half second past 10.
    Record()->mFanZone = 2;
    Record()->mStuck = true;
    struct tKick {
        float mSeconds;
        float mTurn;
    };
    for (const tKick& k : {tKick{10.4f, 0.0f}, tKick{11.0f, 20.0f * DEG}, tKick{11.6f, 30.0f * DEG}}) {
        SCOPED_TRACE(k.mSeconds);
        SetBike({0.0f, 0.0f, 0.0f}, 0.25f, {0.0f, 0.0f, 0.0f});
        Enter(STUCK, NOW - k.mSeconds);
        EXPECT_EQ(Run(STUCK), STUCK);
        const float a = -(0.25f + k.mTurn);
        EXPECT_NEAR(mBike->mLinearVelocity.x, 7.5f * std::sin(a), 1e-4f);
        EXPECT_NEAR(mBike->mLinearVelocity.y, 0.7f, 1e-6f);
        EXPECT_NEAR(mBike->mLinearVelocity.z, 7.5f * std::cos(a), 1e-4f);
    }
    // Under 10 s no kick.
    SetBike({0.0f, 0.0f, 0.0f}, 0.25f, {0.0f, 0.0f, 0.0f});
    Enter(STUCK, NOW - 9.0f);
    EXPECT_EQ(Run(STUCK), STUCK);
    EXPECT_EQ(mBike->mLinearVelocity.x, 0.0f);
}

TEST_F(UltimateFanLogicTest, RetreatTurnsThePathBackOnceUntilTheTargetHasBeenOutOfReachOverThreeSeconds) {
    OnHomePath();
    PlacePlayer({0.0f, 0.0f, 10.0f});
    const auto inReach = [this](bool on, float since) {
        Target().mInArea.mTrueTime = on ? NOW : NOW - since;
        Target().mInArea.mFalseTime = on ? NOW - since : NOW;
    };
    const int32_t& direction = mLogic.mPaths[0].mDirection;
    // Entering counts as reversed already: no turn while the target stays near. (The entry frame
    // takes up the path, which chooses its direction.)
    inReach(true, 1.0f);
    Enter(RETREAT, NOW, true);
    EXPECT_EQ(Run(RETREAT), RETREAT);
    EXPECT_TRUE(Record()->mRetreatReversed);
    const int32_t chosen = direction;
    ASSERT_TRUE(chosen == tPatrolPathRecord::FORWARD || chosen == tPatrolPathRecord::BACKWARD);
    const int32_t turned = chosen == tPatrolPathRecord::FORWARD ? tPatrolPathRecord::BACKWARD : tPatrolPathRecord::FORWARD;
    Info().mStateChanged = false;
    Run(RETREAT);
    EXPECT_EQ(direction, chosen);
    // Out of reach for 3 s is not enough; over 3 s clears the mark.
    inReach(false, 3.0f);
    Run(RETREAT);
    EXPECT_TRUE(Record()->mRetreatReversed);
    inReach(false, 3.5f);
    Run(RETREAT);
    EXPECT_FALSE(Record()->mRetreatReversed);
    EXPECT_EQ(direction, chosen);
    // Back in reach and within the flee distance: turned back once, and only once.
    inReach(true, 0.5f);
    Run(RETREAT);
    EXPECT_TRUE(Record()->mRetreatReversed);
    EXPECT_EQ(direction, turned);
    Run(RETREAT);
    EXPECT_EQ(direction, turned);
    // Beyond the flee distance no turn is made.
    Record()->mRetreatReversed = false;
    PlacePlayer({0.0f, 0.0f, 80.0f});
    Run(RETREAT);
    EXPECT_EQ(direction, turned);
    // Without a path being followed nothing is turned and nothing breaks.
    Record()->mCurrentPath = Record()->mHomePath = Data::NO_PATH;
    Record()->mRetreatReversed = false;
    PlacePlayer({0.0f, 0.0f, 10.0f});
    EXPECT_EQ(Run(RETREAT), RETREAT);
    EXPECT_TRUE(Record()->mRetreatReversed);
}

TEST_F(UltimateFanLogicTest, RelentSteersAwayUntilTheTargetIsBehindAndBeyondTwo) {
    struct tCase {
        COORD3 mAt;
        float mSteering;
        int32_t mNext;
    };
    const tCase cases[] = {
        {{5.0f, 0.0f, 5.0f}, 1.0f, RELENT},    // ahead to the side of increasing heading
        {{-5.0f, 0.0f, 5.0f}, -1.0f, RELENT},  // ahead to the other side
        {{1.0f, 0.0f, -1.0f}, 1.0f, RELENT},   // behind but within 2
        {{1.0f, 0.0f, -5.0f}, 1.0f, PATROL},   // behind and away
    };
    Enter(RELENT, NOW - 1.0f);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mAt.x + c.mAt.z);
        PlacePlayer(c.mAt);
        EXPECT_EQ(Run(RELENT), c.mNext);
        EXPECT_EQ(mLogic.mInputs.mThrottle, 0.6f);
        EXPECT_EQ(mLogic.mInputs.mBrake, 0.0f);
        EXPECT_EQ(mLogic.mInputs.mSteering, c.mSteering);
    }
}

TEST_F(UltimateFanLogicTest, TheScriptedTauntRidesToTheFanNodeNearestTheTargetAndShowsThereWhileItStaysOut) {
    tBossStateDef& def = BossStateDefTable[Logic::KIND][SCRIPTED];
    def.mMinDist = 3.0f;
    def.mMaxDist = 40.0f;
    ASSERT_EQ(mLogic.mFanNodeCount, 2);
    ASSERT_NE(mLogic.FanNode(1), nullptr);
    EXPECT_EQ(mLogic.FanNode(1)->mLocation, COORD3(0.0f, 0.0f, 20.0f));
    PlacePlayer({0.0f, 0.0f, 25.0f});
    Record()->mTargetZone = 5;
    Enter(SCRIPTED, NOW - 1.0f);
    // Far from the node: he rides at it.
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED);
    EXPECT_EQ(mLogic.mInputs.mThrottle, 0.5f);
    EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_FORWARD);
    // At the node facing the target: the stop show in variant 7.
    SetBike({0.0f, 0.0f, 18.0f}, 0.0f, {0.0f, 0.0f, 0.0f});
    Place(mBoss, {0.0f, 0.0f, 18.0f});
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED);
    EXPECT_EQ(Info().mChosenVariant, Logic::VARIANT_TAUNT_CHARGED);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STOP);
    // The show played out: back to Patrol.
    AnimAt(mBoss, Logic::ANIM_STOP, 1.0f);
    EXPECT_EQ(Run(SCRIPTED), PATROL);
    // The target back in the arena, or no node within the reach: Patrol.
    AnimAt(mBoss, Logic::ANIM_RIDE, 0.0f);
    Record()->mTargetZone = Logic::ZONE_ARENA;
    EXPECT_EQ(Run(SCRIPTED), PATROL);
    Record()->mTargetZone = 5;
    mLogic.mFanNodeCount = 1;
    EXPECT_EQ(Run(SCRIPTED), PATROL);
}

// The battle's data read again under the fan, without a new boss: the freed nodes are never read; the
// fan nodes of the new load are taken at the next frame.
TEST_F(UltimateFanLogicTest, TheScriptedTauntTakesTheFanNodesOfTheBattlesDataReadAgain) {
    tBossStateDef& def = BossStateDefTable[Logic::KIND][SCRIPTED];
    def.mMinDist = 3.0f;
    def.mMaxDist = 40.0f;
    ASSERT_EQ(mLogic.mFanNodeCount, 2);
    mBattle->mMissionStarted = false;
    mBattle->UnloadBattleData();
    cScene& scene = mWorld.Scene();
    // The fan node comes first now: the held indices name a zone node and nothing.
    ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), R"(
        cPatrolPath Home { Boss = "boss_ultimatefan" Type = 0 NumPoints = 2 Point0 = "0,0,20" Point1 = "20,0,20" }
        cBossNode Moved { Boss = "boss_ultimatefan" Type = 5 Location = "0,0,30" }
        cBossNode Arena0 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "-50,0,-50" }
        cBossNode Arena1 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "50,0,-50" }
        cBossNode Arena2 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "50,0,50" }
        cBossNode Arena3 { Boss = "boss_ultimatefan" Type = 4 SubID = 3 Location = "-50,0,50" }
    )",
                                     "battle_ultimatefan.txt"));
    mBattle->LoadBattleData("data/datafile/battles/absent.txt");
    mBattle->mState = cBattleInterface::STATE_RUNNING;
    OnHomePath();
    PlacePlayer({0.0f, 0.0f, 25.0f});
    Record()->mTargetZone = 5;
    Enter(SCRIPTED, NOW - 1.0f);
    EXPECT_EQ(mLogic.FanNode(0), nullptr);
    EXPECT_EQ(mLogic.FanNode(1), nullptr);
    EXPECT_EQ(Run(SCRIPTED), PATROL) << "no node held before the lists are read again";
    mLogic.LoadArena();
    ASSERT_EQ(mLogic.mFanNodeCount, 1);
    ASSERT_NE(mLogic.FanNode(0), nullptr);
    EXPECT_EQ(mLogic.FanNode(0)->mLocation, COORD3(0.0f, 0.0f, 30.0f));
    EXPECT_EQ(Run(SCRIPTED), SCRIPTED);
    EXPECT_EQ(mLogic.mInputs.mThrottle, 0.5f);
    // Read once: a further frame keeps the same node.
    mLogic.LoadArena();
    EXPECT_EQ(mLogic.mFanNodeCount, 1);
    EXPECT_EQ(mLogic.FanNode(0)->mLocation, COORD3(0.0f, 0.0f, 30.0f));
}

TEST_F(UltimateFanLogicTest, AHitReactionAfterTauntEndsInIdleAndOtherwiseInThePreviousState) {
    struct tCase {
        int32_t mPrevious;
        int32_t mAfter;
    };
    for (const tCase& c : {tCase{TAUNT, IDLE}, tCase{PATROL, PATROL}, tCase{CHASE, CHASE}}) {
        SCOPED_TRACE(c.mPrevious);
        Enter(c.mPrevious, NOW - 3.0f);
        Enter(HIT, NOW - 1.0f);
        mBoss->GetStatusInfo().mPendingHit = true;
        AnimAt(mBoss, Logic::ANIM_HIT, 0.5f);
        EXPECT_EQ(Run(HIT), HIT);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_HIT);
        EXPECT_TRUE(mCommand.mBoss.mNetworkSync);
        AnimAt(mBoss, Logic::ANIM_HIT, 1.0f);
        EXPECT_EQ(Run(HIT), c.mAfter);
        EXPECT_FALSE(mBoss->GetStatusInfo().mPendingHit);
    }
    // The steering of the hit: a draw between 0.25 and 0.75 towards the target's side on the home
    // path, none off it.
    AnimAt(mBoss, Logic::ANIM_HIT, 0.5f);
    PlacePlayer({10.0f, 0.0f, 1.0f});
    Enter(PATROL, NOW - 3.0f);
    Enter(HIT, NOW, true);
    Run(HIT);
    EXPECT_EQ(Record()->mHitSteering, 0.0f);
    OnHomePath();
    Run(HIT);
    EXPECT_GE(Record()->mHitSteering, 0.25f);
    EXPECT_LE(Record()->mHitSteering, 0.75f);
    EXPECT_EQ(mLogic.mInputs.mThrottle, 1.0f);
    EXPECT_EQ(mLogic.mInputs.mSteering, Record()->mHitSteering);
}

TEST_F(UltimateFanLogicTest, WithoutABikeNothingRunsAndTheKickNeverWritesANumberThatIsNone) {
    // A bike turned to no number: the heading counts as 0 and the kick stays a number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mBike->mRotation = QUAT(nan, nan, nan, nan);
    EXPECT_EQ(mLogic.GetBikeHeading(), 0.0f);
    Record()->mFanZone = Logic::ZONE_ARENA;
    Record()->mStuck = true;
    Enter(STUCK, NOW - 11.0f);
    EXPECT_EQ(Run(STUCK), STUCK);
    EXPECT_TRUE(Finite(mBike->mLinearVelocity));
    mLogic.SetBikeVelocity(COORD3(nan, 0.0f, 0.0f));
    EXPECT_TRUE(Finite(mBike->mLinearVelocity)) << "refused";
    mBike->mLinearVelocity = COORD3(nan, 0.0f, 0.0f);
    EXPECT_EQ(mLogic.GetBikeSpeedKmh(), 0.0f);
    // Off the bike: the state comes back as it was and no input is written.
    mBike->RemovePassenger(mBoss, true);
    ASSERT_EQ(mBoss->GetStatusInfo().GetVehicle(), nullptr);
    mLogic.mInputs = tFanRiderInputs();
    Record()->mOpeningTaunt = true;
    EXPECT_EQ(Run(PATROL), PATROL);
    EXPECT_EQ(mLogic.mInputs.mThrottle, 0.0f);
    EXPECT_EQ(mCommand.mType, tActorCommand().mType);
}

// ---- The frame around the states ----

TEST_F(UltimateFanLogicTest, TheFrameKeepsTheRecordAndTheStatesRunOnlyAsTheTableAndTheFirstFrameSay) {
    // Update: his zone and the arena reached, the stop variant cleared, the bike snapshot taken.
    ASSERT_GT(mLogic.mZonePolygons[Logic::ZONE_ARENA].mCount, 0) << "the outline was read";
    Info().mChosenVariant = Logic::VARIANT_STUCK;
    SetBike({2.0f, 0.0f, 1.0f}, 0.5f, {0.0f, 0.0f, 0.0f});
    mLogic.Update(mBoss, 1.0f / 30.0f);
    EXPECT_EQ(Record()->mFanZone, Logic::ZONE_ARENA);
    EXPECT_EQ(Record()->mTargetZone, Logic::ZONE_ARENA);
    EXPECT_TRUE(Record()->mReachedArena);
    EXPECT_EQ(Info().mChosenVariant, 0);
    EXPECT_EQ(Record()->mBike.mPosition.x, 2.0f);
    EXPECT_NEAR(Record()->mBike.mHeading, 0.5f, 1e-5f);
    // PostExecute keeps the inputs the frame ended with and clears the pending hit.
    mLogic.mInputs = {0.25f, 0.5f, -1.0f, 1.0f};
    mBoss->GetStatusInfo().mPendingHit = true;
    mLogic.PostExecute(mBoss, PATROL);
    EXPECT_FALSE(mBoss->GetStatusInfo().mPendingHit);
    const float inputs[4] = {0.25f, 0.5f, -1.0f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Record()->mLastInputs[i], inputs[i]) << i;
    // RunState: a winner other than the state is answered at once; on a state's first frame the
    // table is skipped and its runner runs.
    *Record() = Data();
    Enter(PATROL, NOW - 1.0f);
    EXPECT_EQ(mLogic.RunState(PATROL, mBoss, &mCommand), TAUNT) << "the owed opening taunt";
    Enter(CHARGE, NOW, true);
    PlacePlayer({0.0f, 0.0f, -10.0f});
    EXPECT_EQ(mLogic.RunState(CHARGE, mBoss, &mCommand), FACING);
    EXPECT_EQ(Record()->mChargeCount, 1);
    // OnStateChange ends any avoiding spin.
    Record()->mAvoidSide = 1.0f;
    mLogic.OnStateChange(CHASE, PATROL);
    EXPECT_EQ(Record()->mAvoidSide, 0.0f);
}

TEST_F(UltimateFanLogicTest, ReachIsTheArenaOutsideTheForbiddenAreasAndHitsCountOnlyInHisBattle) {
    tFanPolygon& forbidden = mLogic.mForbiddenPolygons[1];
    const float corners[4][2] = {{5.0f, 5.0f}, {15.0f, 5.0f}, {15.0f, 15.0f}, {5.0f, 15.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        forbidden.mPoints[i][0] = corners[i][0];
        forbidden.mPoints[i][1] = corners[i][1];
    }
    forbidden.mCount = 4;
    struct tCase {
        COORD3 mAt;
        bool mInReach;
    };
    for (const tCase& c : {tCase{{0.0f, 0.0f, 10.0f}, true}, tCase{{10.0f, 0.0f, 10.0f}, false},
                           tCase{{60.0f, 0.0f, 0.0f}, false}}) {
        SCOPED_TRACE(c.mAt.x);
        Place(mPlayer, c.mAt);
        EXPECT_EQ(mLogic.IsTargetInReach(mPlayer), c.mInReach);
    }
    EXPECT_FALSE(mLogic.IsTargetInReach(nullptr));
    mLogic.mZonePolygons[Logic::ZONE_ARENA].Clear();
    Place(mPlayer, {0.0f, 0.0f, 10.0f});
    EXPECT_FALSE(mLogic.IsTargetInReach(mPlayer)) << "no outline, no reach";
    // A player's hit on him and his on a player are taken only while his battle runs.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        mBattle->mState = running ? cBattleInterface::STATE_RUNNING : cBattleInterface::STATE_IDLE;
        ClearHits(Target().mFirstList);
        ClearHits(Target().mSecondList);
        mLogic.OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 0, 30.0f, nullptr);
        const float damage = 20.0f;
        mLogic.OnPlayerKnockedA(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(mPlayer), 0, 0,
                                static_cast<tAIWord>(std::bit_cast<uint32_t>(damage)), 0);
        EXPECT_EQ(Target().mFirstList.mTotal, running ? 30.0f : 0.0f);
        EXPECT_EQ(Target().mSecondList.mTotal, running ? 20.0f : 0.0f);
    }
    mBattle->mState = cBattleInterface::STATE_RUNNING;
}

// The lines of the debug display by colour.
class cColourCounter : public cZoneDebugDrawer {
public:
    void DrawLine(const COORD3&, const COORD3&, uint32_t colour) override { ++mLines[colour]; }
    void DrawText(const COORD3&, const char*, uint32_t) override {}
    std::map<uint32_t, int32_t> mLines;
};

TEST_F(UltimateFanLogicTest, TheDebugDisplayDrawsOnlyAfterThreeSecondsOfHisBattleWithItsSwitchOn) {
    gUltimateFanBossTuning.mUfShowZones = true;
    Record()->mTargetZone = Logic::ZONE_ARENA;
    struct tCase {
        bool mSwitch;
        float mElapsed;
        int32_t mLines;
    };
    // The arena's outline: four lines in the target's colour.
    for (const tCase& c : {tCase{false, 10.0f, 0}, tCase{true, 2.9f, 0}, tCase{true, 3.0f, 4}}) {
        SCOPED_TRACE(c.mElapsed);
        gUltimateFanBossTuning.mUfDebugRender = c.mSwitch;
        mBattle->mElapsed = c.mElapsed;
        cColourCounter drawer;
        EXPECT_EQ(mLogic.DebugDisplay(drawer), c.mLines);
        EXPECT_EQ(drawer.mLines.size(), c.mLines > 0 ? 1u : 0u);
    }
    // The next point of the current path: a cross and a line to him.
    gUltimateFanBossTuning.mUfShowZones = false;
    gUltimateFanBossTuning.mUfDrawPatrolDest = true;
    cColourCounter none;
    EXPECT_EQ(mLogic.DebugDisplay(none), 0) << "no current path";
    OnHomePath();
    cColourCounter drawer;
    EXPECT_EQ(mLogic.DebugDisplay(drawer), 3);
}

// The inputs reach the bike through the scene's vehicle input table, as the bike reads it: at its
// slot, or for a bike without one at the entry its NPC rider reads.
TEST_F(UltimateFanLogicTest, TheRiderInputsReachTheBikeThroughTheVehicleInputTable) {
    gUltimateFanBossTuning.mWheelieY = 0.75f;
    const tVehicleInputTable& table = mWorld.Scene().GetVehicleInputTable();
    for (const int32_t slot : {-1, 5}) {
        SCOPED_TRACE(slot);
        mBike->mInputSlot = slot;
        mLogic.BikeDrive(mBoss, &mCommand, 0.4f, -0.5f, true);
        EXPECT_EQ(GetVehicleThrottle(mBike.get(), table), 0.4f);
        EXPECT_EQ(GetVehicleBrake(mBike.get(), table), 0.0f);
        EXPECT_EQ(GetVehicleSteer(mBike.get(), table), -0.5f);
        EXPECT_EQ(GetVehicleAxisY(mBike.get(), table), 0.75f);
        mLogic.BikeDonut(mBoss, &mCommand, 1.0f, false);
        EXPECT_EQ(GetVehicleBrake(mBike.get(), table), 1.0f);
        EXPECT_EQ(GetVehicleSteer(mBike.get(), table), 1.0f);
    }
    mBike->mInputSlot = -1;
}

// ---- The record in the replay ----

TEST_F(UltimateFanLogicTest, AReplayedPathIndexOutsideTheRecordsIsRefused) {
    const auto saved = gConfig.enable_boss_replay;
    gConfig.enable_boss_replay = 1;
    cBossReplayStream written;
    Info().WriteReplay(written);
    gConfig.enable_boss_replay = saved;
    const size_t block = Info().GetKindBlock(Logic::KIND)->GetReplayBytes();
    ASSERT_EQ(written.Size(), BOSS_REPLAY_FRAME_BYTES + block);
    // The current path's word follows the damage history and the opening-taunt word.
    const size_t at = BOSS_REPLAY_FRAME_BYTES + tDamageHistory::NUM_SLOTS * 12 + 16 + 4;
    struct tCase {
        int32_t mCurrent;
        int32_t mHome;
        bool mLoads;
    };
    for (const tCase& c : {tCase{63, 0, true}, tCase{-1, -1, true}, tCase{64, 0, false}, tCase{0, -2, false},
                           tCase{1 << 20, 0, false}}) {
        SCOPED_TRACE(c.mCurrent);
        std::vector<uint8_t> bytes(written.Data(), written.Data() + written.Size());
        std::memcpy(&bytes[at], &c.mCurrent, 4);
        std::memcpy(&bytes[at + 4], &c.mHome, 4);
        cBossReplayStream a(bytes.data(), bytes.size()), b(bytes.data(), bytes.size());
        cNPCAIBossStateInfo copy;
        copy.Reset(Logic::KIND);
        EXPECT_EQ(copy.Sync(a, b), c.mLoads);
        const auto* fan = static_cast<const Data*>(copy.GetKindBlock(Logic::KIND));
        EXPECT_EQ(fan->mCurrentPath, c.mLoads ? c.mCurrent : Data::NO_PATH);
    }
}

}  // namespace
