// The helicopter's and the army's logics on a game scene. The helicopter battle runs with its
// helicopter, minigun and crane, its gunner in the first boss slot and four zones of kind 2: position A
// (x 20..30) and B (x -30..-20), attack zone 1 (z 10..20) and attack zone 6 (z -20..-10); the winch
// stands at the origin and the player 30 from it, in no zone. The helicopter opens in the winch and
// flies escape, pulls and recovery; the scores, the forced move, the shot limit, the shots, the target
// scores, the winch volume and its alarm; then the army gunner's hover loop and his shots in range.
#include "source/common/ai/npcai/assignments/npcaihelicopterlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlehelicopter.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/npcai/assignments/npcaiarmylogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using Logic = cNPCAIHelicopterLogic;
using Data = cNPCAIHelicopterStateData;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t SHOOT = Logic::STATE_SHOOT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t VULNERABLE = Logic::STATE_VULNERABLE;
constexpr int32_t BETTER = Logic::STATE_GET_BETTER_POSITION;
constexpr float NOW = 100.0f;

struct tSent {
    int32_t mType = 0;
    int32_t mAction = 0;
    int32_t mBattleType = 0;
    uint32_t mAnimHash = 0;
    COORD3 mHeliPos{0.0f, 0.0f, 0.0f};
    COORD3 mCranePos{0.0f, 0.0f, 0.0f};
    const cGameActor* mShooter = nullptr;
};
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
void Record(cScene*, const cBroadcastEvent& event) {
    tSent sent;
    sent.mType = event.mBroadcastType;
    if (event.mBroadcastType == cBossBattleActionBroadcastEvent::TYPE) {
        const auto& action = static_cast<const cBossBattleActionBroadcastEvent&>(event);
        sent.mAction = action.mAction;
        sent.mBattleType = action.mBattleType;
        sent.mAnimHash = action.mAnimHash;
        sent.mHeliPos = action.mHeliPos;
        sent.mCranePos = action.mCranePos;
    } else if (event.mBroadcastType == cGunShotFiredBroadcastEvent::TYPE) {
        sent.mShooter = static_cast<const cGunShotFiredBroadcastEvent&>(event).mShooter.mActor;
    }
    Sent().push_back(sent);
}
std::vector<tSent> SentOf(int32_t type) {
    std::vector<tSent> of;
    for (const tSent& sent : Sent())
        if (sent.mType == type) of.push_back(sent);
    return of;
}
std::vector<tSent> Actions() { return SentOf(cBossBattleActionBroadcastEvent::TYPE); }
uint32_t MoveHash(int32_t move) { return HashName(Logic::MOVES[move].mAnimation); }

class cTestHelicopterLogic : public cNPCAIHelicopterLogic {
public:
    using cNPCAIHelicopterLogic::cNPCAIHelicopterLogic;
    void SetClock(float now) { mClock = now; }
};

class cTestArmyLogic : public cNPCAIArmyLogic {
public:
    using cNPCAIArmyLogic::cNPCAIArmyLogic;
};

// A game scene with the helicopter battle's props and gunner, and the player as the target.
class HelicopterLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gHelicopterBossTuning;
        mSavedArmy = gArmyBossTuning;
        gHelicopterBossTuning.mWinchPosition = COORD3(0.0f, 0.0f, 0.0f);
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(Record);
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleHelicopter*>(Battles().GetBattle(Logic::BATTLE_INDEX));
        ASSERT_NE(mBattle, nullptr);
        const char* zones = R"(
            cMarkedZone ZoneA { Boss = "boss_helicopter" Type = -2 Height = 10
                Point0 = "20,0,-5" Point1 = "30,0,-5" Point2 = "30,0,5" Point3 = "20,0,5" }
            cMarkedZone ZoneB { Boss = "boss_helicopter" Type = -1 Height = 10
                Point0 = "-30,0,-5" Point1 = "-20,0,-5" Point2 = "-20,0,5" Point3 = "-30,0,5" }
            cMarkedZone Strafe1 { Boss = "boss_helicopter" Type = 1 Height = 10
                Point0 = "-5,0,10" Point1 = "5,0,10" Point2 = "5,0,20" Point3 = "-5,0,20" }
            cMarkedZone Strafe6 { Boss = "boss_helicopter" Type = 6 Height = 10
                Point0 = "-5,0,-20" Point1 = "5,0,-20" Point2 = "5,0,-10" Point3 = "-5,0,-10" }
        )";
        const char* cursor = zones;
        ASSERT_TRUE(scene.GetBattleAssetManager()->ParseFile(zones, &cursor, nullptr, 0, "battle_helicopter.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mHelicopter = mWorld.MakeProp("GetawayHelicopter", mHelicopterItem.get());
        ASSERT_NE(mHelicopter, nullptr);
        if (mHelicopter->GetExtension() == nullptr || mHelicopter->GetExtension()->AsHelicopter() == nullptr) {
            mOwnVehicle = std::make_unique<cHelicopter>(mHelicopter);
            mHelicopter->SetExtension(mOwnVehicle.get());
        }
        mHelicopter->SetPosition(COORD3(25.0f, 10.0f, 0.0f));
        mGun = mWorld.MakeProp("HelicopterMiniGun", mGunItem.get());
        ASSERT_NE(mGun, nullptr);
        if (mGun->GetExtension() == nullptr || mGun->GetExtension()->AsGun() == nullptr) {
            mOwnGun = std::make_unique<cGun>(mGun);
            mGun->SetExtension(mOwnGun.get());
        }
        cDynamicProp* arm = mWorld.MakeProp("crane_arm", mCrate.get());
        cDynamicProp* swivel = mWorld.MakeProp("crane_swivel", mCrate.get());
        for (cDynamicProp* prop : {mHelicopter, mGun, arm, swivel})
            if (prop != nullptr) prop->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
        mGunnerDefinition.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mBoss = battletest::SpawnNPC(mWorld, mGunnerDefinition, 2, 2);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        ASSERT_EQ(mBattle->GetBossActor(0), mBoss);
        ASSERT_EQ(mBattle->GetWeapon(cBattleHelicopter::WEAPON_HELICOPTER), mHelicopter);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mElapsed = NOW;
        Vehicle().SetGun(mGun);
        Vehicle().SetGunner(mBoss);
        mBoss->SetPosition(COORD3(25.0f, 9.0f, 0.0f));
        // Player 0 alone is there to be the target.
        for (int32_t i = 1; i < 4; ++i)
            if (cPlayerActor* other = scene.GetActorManager()->GetPlayer(i)) other->SetInactive(true);
        mPlayer = mWorld.ActivePlayer(0);
        Place(mPlayer, {0.0f, 0.0f, -30.0f});
        mLogic.SetKind(Logic::KIND);
        SetNow(NOW);
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        gHelicopterBossTuning = mSavedTuning;
        gArmyBossTuning = mSavedArmy;
        ResetBossDefinitionsForTest();
        mBattle->mState = 0;
        mBattle->UnloadBattleData();
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    cHelicopter& Vehicle() { return *mHelicopter->GetExtension()->AsHelicopter(); }
    void SetNow(float now) {
        cScene& scene = mWorld.Scene();
        scene.SetClock(SecondsToTicks(now));
        scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
        mLogic.SetClock(scene.GetElapsedSeconds());
    }
    static void Place(cGameActor* actor, const COORD3& at) {
        actor->GetStatusInfo().mPosition = at;
        actor->SetPosition(at);
    }
    // One frame of the boss's logic.
    int32_t Frame(float dt = 0.0f) {
        SetNow(mWorld.Scene().GetElapsedSeconds() + dt);
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(mBoss, &command));
        // The test scene counts no frame time: the frame's time is handed on here.
        if (dt > 0.0f) mLogic.Update(mBoss, dt);
        return Info().GetCurrentStateId();
    }
    // Bound, out of the winch and hovering at A, with the arbitration's inputs neutral.
    void Hovering() {
        ASSERT_EQ(Frame(), IDLE);
        ASSERT_NE(mLogic.Block(), nullptr);
        ASSERT_NE(mLogic.Helicopter(), nullptr);
        Data& block = *mLogic.Block();
        block.mWinch = false;
        block.mPosition = block.mPreviousPosition = Data::POSITION_A;
        block.mShotsHere = 0;
        block.mShotLimit = 3;
        block.mHoldCount = 0;
        ASSERT_TRUE(mLogic.PlayMove(Logic::MOVE_HOVER_A, true));
        Sent().clear();
    }
    cNPCAIBossStateInfo& Info() { return mBoss->GetNPCStatusInfo()->mBossStateInfo; }

    tHelicopterBossTuning mSavedTuning;
    tArmyBossTuning mSavedArmy;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cTestHelicopterLogic mLogic{&mWorld.Scene()};
    cBattleHelicopter* mBattle = nullptr;
    battletest::cCharacter mGunnerDefinition{"boss_helicopter", Logic::KIND};
    std::unique_ptr<cHelicopterItem> mHelicopterItem = testsupport::MakeItem<cHelicopterItem>("GetawayHelicopterItem");
    std::unique_ptr<cFirearmItem> mGunItem = testsupport::MakeItem<cFirearmItem>("HeliGun");
    std::unique_ptr<cUtilityItem> mCrate = testsupport::MakeItem<cUtilityItem>("Crate");
    std::unique_ptr<cHelicopter> mOwnVehicle;
    std::unique_ptr<cGun> mOwnGun;
    cDynamicProp* mHelicopter = nullptr;
    cDynamicProp* mGun = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
};

// Every position move goes from its row's position to its column's; each attack zone n is served by
// the strafe n + 10; the sound slots follow the moves.
TEST_F(HelicopterLogicTest, TheMoveMatrixTheStrafesAndTheSoundSlotsFollowTheMoveTable) {
    for (int32_t from = 0; from < 2; ++from)
        for (int32_t to = 0; to < 2; ++to) {
            const Logic::tMove& move = Logic::MOVES[Logic::POSITION_MOVES[from * 2 + to]];
            EXPECT_EQ(move.mStart, from);
            EXPECT_EQ(move.mEnd, to);
        }
    for (int32_t zone = 1; zone <= 10; ++zone) {
        EXPECT_EQ(gHelicopterAttackMap[zone], zone + 10);
        EXPECT_EQ(mLogic.AttackZoneStartPosition(zone), zone <= 5 ? 0 : 1) << zone;
    }
    EXPECT_EQ(mLogic.AttackZoneStartPosition(0), Data::POSITION_WINCH) << "entry 0 is no strafe";
    EXPECT_EQ(mLogic.AttackZoneStartPosition(11), Data::POSITION_WINCH);
    const int32_t slots[Logic::NUM_MOVES + 1] = {-1, 4, 4, -1, 7, -1, 8, -1, -1, 9, 9,
                                                 6,  6, 5, 5,  6, 6,  6, 5,  5,  6, -1};
    for (int32_t move = 0; move <= Logic::NUM_MOVES; ++move)
        EXPECT_EQ(Logic::SoundSlotOfMove(move), slots[move]) << move;
}

// The prop counts once its four low flags are set; bound, the battle opens in the winch: Vulnerable
// turns the alarm off, escapes (a placed move with the crane), pulls twice and recovers to A.
TEST_F(HelicopterLogicTest, TheBattleOpensInTheWinchEscapesPullsTwiceAndRecoversToA) {
    mHelicopter->mTransform->mFlag2 &= ~Logic::PROP_READY_FLAGS;
    Frame();
    ASSERT_NE(mLogic.Block(), nullptr);
    EXPECT_EQ(mLogic.Helicopter(), nullptr) << "not set up yet";
    EXPECT_EQ(mLogic.GetAttackZoneCount(), 2);
    EXPECT_EQ(mLogic.GetPositionZoneCount(), 2);
    mHelicopter->mTransform->mFlag2 |= Logic::PROP_READY_FLAGS;
    SetNow(NOW + 1.0f);
    Sent().clear();
    // Bound in the winch, it is Vulnerable at once.
    EXPECT_EQ(Frame(), VULNERABLE);
    const Data& block = *mLogic.Block();
    ASSERT_EQ(mLogic.Helicopter(), &Vehicle());
    EXPECT_FLOAT_EQ(block.mStartTime, NOW + 1.0f);
    EXPECT_EQ(block.mPreviousPosition, Data::POSITION_A);
    std::vector<tSent> actions = Actions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].mAction, Logic::ACTION_ALARM_OFF);
    EXPECT_EQ(actions[0].mBattleType, -1);
    EXPECT_EQ(actions[1].mAction, 8) << "a placed move";
    EXPECT_EQ(actions[1].mBattleType, Logic::BATTLE_INDEX);
    EXPECT_EQ(actions[1].mAnimHash, MoveHash(Logic::MOVE_ESCAPE_WINCH));
    const COORD3 anchor = mBattle->LocalToWorld(gHelicopterBossTuning.mAnimPosOffset);
    EXPECT_NEAR(actions[1].mHeliPos.x, anchor.x, 1e-4f);
    EXPECT_NEAR(actions[1].mCranePos.y, anchor.y + gHelicopterBossTuning.mCranePosOffset.y, 1e-4f);
    EXPECT_EQ(block.mPosition, Data::POSITION_WINCH);
    EXPECT_FALSE(block.mWinch);
    EXPECT_TRUE(Vehicle().IsSoundPlaying(7)) << "the escape's pull";

    // While the helicopter still plays its move nothing new starts.
    Vehicle().mAnimPlaying = true;
    Sent().clear();
    EXPECT_EQ(Frame(), VULNERABLE);
    EXPECT_TRUE(Actions().empty());
    Vehicle().mAnimPlaying = false;
    std::vector<uint32_t> moves;
    for (int32_t frame = 0; frame < 3; ++frame) {
        Frame();
        for (const tSent& sent : Actions()) moves.push_back(sent.mAnimHash);
        Sent().clear();
    }
    // Back at A in Idle the free helicopter hovers at once (the test's set piece plays nothing).
    EXPECT_EQ(moves, (std::vector<uint32_t>{MoveHash(5), MoveHash(5), MoveHash(6), MoveHash(0)}));
    EXPECT_EQ(block.mPosition, Data::POSITION_A);
    EXPECT_EQ(Info().GetCurrentStateId(), IDLE);
    EXPECT_FALSE(Vehicle().IsSoundPlaying(7));
    EXPECT_FALSE(Vehicle().IsSoundPlaying(8)) << "the recovery's sound ends with it";
}

// From a hover with no attack zone holding the target Shoot (3) wins; with every score at 1 or below
// it is GetBetterPosition. In Shoot (5) a target in an attack zone (Melee 4) does not end the burst; a
// set winch flag (Vulnerable 6) does.
TEST_F(HelicopterLogicTest, ShootIsPickedKeptAgainstMeleeAndEndedByTheWinch) {
    Hovering();
    Data& block = *mLogic.Block();
    ASSERT_EQ(mLogic.GetTarget(), mPlayer);
    EXPECT_EQ(mLogic.ScoreShoot(), 3);
    EXPECT_EQ(mLogic.ScoreMelee(), 0);
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), SHOOT);
    block.mShotsHere = block.mShotLimit;
    EXPECT_EQ(mLogic.ScoreShoot(), 0) << "the limit reached, 30 from the winch";
    EXPECT_EQ(mLogic.ArbitrateState(IDLE), BETTER);
    gHelicopterBossTuning.mAccuracyMaxDist = 30.0f;
    EXPECT_EQ(mLogic.ScoreShoot(), 3) << "within accuracy_max_dist it keeps shooting";

    Info().EnterStateOfKind(mBoss, SHOOT);
    Place(mPlayer, {0.0f, 0.0f, 15.0f});
    Vehicle().mShootState = cHelicopter::SHOOT_WARMING_UP;
    EXPECT_EQ(mLogic.ScoreMelee(), 0) << "not while the gunner warms up or fires";
    Vehicle().mShootState = cHelicopter::SHOOT_RESTING;
    EXPECT_EQ(mLogic.ScoreMelee(), 4) << "attack zone 1 from A";
    EXPECT_EQ(mLogic.ArbitrateState(SHOOT), SHOOT);
    block.mWinch = true;
    EXPECT_EQ(mLogic.ArbitrateState(SHOOT), VULNERABLE);
}

// 21 forces nothing; a forced move in the table runs every frame the helicopter is free, in Idle; a
// value outside the table forces nothing; "debug_attack_zone" forces the strafe of that list entry.
TEST_F(HelicopterLogicTest, AForcedMoveRunsWhileThePropIsFreeAndOnlyInRange) {
    Hovering();
    struct tCase {
        int32_t mTargetAnim;
        int32_t mDebugZone;
        int32_t mForced;  // -1: none
    } cases[] = {{21, -1, -1}, {12, -1, 12}, {25, -1, -1}, {-3, -1, -1}, {21, 1, 16}, {21, 2, -1}, {21, 0, -1}};
    for (const tCase& c : cases) {
        gHelicopterBossTuning.mTargetAnim = c.mTargetAnim;
        gHelicopterBossTuning.mDebugAttackZone = c.mDebugZone;
        for (int32_t frame = 0; frame < 2; ++frame) {
            Sent().clear();
            mLogic.Block()->mPosition = Data::POSITION_A;
            tActorCommand command;
            const int32_t next = mLogic.RunState(IDLE, mBoss, &command);
            const std::vector<tSent> actions = Actions();
            if (c.mForced < 0) {
                for (const tSent& sent : actions) EXPECT_NE(sent.mAnimHash, MoveHash(12)) << c.mTargetAnim;
                continue;
            }
            EXPECT_EQ(next, IDLE) << c.mTargetAnim;
            ASSERT_EQ(actions.size(), 1u) << c.mTargetAnim << " " << c.mDebugZone;
            EXPECT_EQ(actions[0].mAnimHash, MoveHash(c.mForced));
            EXPECT_EQ(mLogic.GetCurrentMove(), c.mForced);
        }
        Vehicle().mAnimPlaying = true;
        Sent().clear();
        tActorCommand command;
        mLogic.RunState(IDLE, mBoss, &command);
        if (c.mForced >= 0) {
            EXPECT_TRUE(Actions().empty()) << "busy: " << c.mTargetAnim;
        }
        Vehicle().mAnimPlaying = false;
    }
}

// The zone lists are the battle's of this frame: once a strafe zone leaves the list, "debug_attack_zone"
// past the new count forces nothing, not the zone an earlier frame held in that slot.
TEST_F(HelicopterLogicTest, TheDebugZoneIndexesOnlyTheZonesOfThisFrame) {
    Hovering();
    gHelicopterBossTuning.mDebugAttackZone = 1;
    ASSERT_EQ(mLogic.GetAttackZoneCount(), 2);
    cLevelMarkedZone* zones[Logic::MAX_BATTLE_ZONES] = {};
    const int32_t count = mBattle->FindZones(Logic::KIND, zones, Logic::MAX_BATTLE_ZONES);
    cMarkedZone* strafe6 = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (zones[i]->mObject->mZoneType == 6) strafe6 = const_cast<cMarkedZone*>(zones[i]->mObject);
    ASSERT_NE(strafe6, nullptr);
    strafe6->mZoneType = -3;  // now a position zone
    mLogic.Update(mBoss, 0.0f);
    ASSERT_EQ(mLogic.GetAttackZoneCount(), 1);
    Sent().clear();
    mLogic.Block()->mPosition = Data::POSITION_A;
    tActorCommand command;
    mLogic.RunState(IDLE, mBoss, &command);
    for (const tSent& sent : Actions()) {
        EXPECT_NE(sent.mAnimHash, MoveHash(16));
        EXPECT_NE(sent.mAnimHash, MoveHash(7)) << "the stale slot's zone";
    }
    strafe6->mZoneType = 6;
}

// A move to a new side draws a shot limit of "max_shoot_from_loc" - 1 drawn plus 2: 2 to 4 with 4.
// Only A and B index the position matrix.
TEST_F(HelicopterLogicTest, ANewPositionDrawsAShotLimitOfTwoToFourAndOnlyAAndBMove) {
    Hovering();
    Data& block = *mLogic.Block();
    SeedRand(0, 7);
    std::set<int32_t> limits;
    for (int32_t i = 0; i < 200; ++i) {
        block.mPosition = Data::POSITION_A;
        block.mShotsHere = block.mShotLimit = 0;
        block.mHoldCount = 0;
        tActorCommand command;
        EXPECT_EQ(mLogic.RunGetBetterPosition(mBoss, &command), BETTER);
        ASSERT_EQ(block.mPosition, Data::POSITION_B) << "the limit reached: the other side";
        limits.insert(block.mShotLimit);
    }
    EXPECT_EQ(limits, (std::set<int32_t>{2, 3, 4}));
    for (int32_t position : {Data::POSITION_WINCH, Data::POSITION_NONE}) {
        block.mPosition = position;
        Sent().clear();
        EXPECT_FALSE(mLogic.PlayPositionMove(Data::POSITION_A)) << position;
        EXPECT_TRUE(Actions().empty());
    }
}

// The gunner's shot goes out on burst counts 0, 2, 4 ... and, with "single_shot", on 0 and 2 only,
// with the boss as its actor.
TEST_F(HelicopterLogicTest, FireShotFiresOnEvenCountsAndWithSingleShotOnZeroAndTwoOnly) {
    Hovering();
    for (bool single : {false, true}) {
        gHelicopterBossTuning.mSingleShot = single;
        std::vector<int32_t> fired;
        for (int32_t count = 0; count <= 6; ++count) {
            Sent().clear();
            Vehicle().mShotCount = count;
            mLogic.FireShot();
            const std::vector<tSent> shots = SentOf(cGunShotFiredBroadcastEvent::TYPE);
            if (shots.empty()) continue;
            fired.push_back(count);
            EXPECT_EQ(shots[0].mShooter, mBoss);
        }
        EXPECT_EQ(fired, single ? (std::vector<int32_t>{0, 2}) : (std::vector<int32_t>{0, 2, 4, 6})) << single;
    }
}

// 10000 less 100 a metre from the winch, at least 1 (far beyond the integer range too); 0 when down.
TEST_F(HelicopterLogicTest, ATargetScoresByNearnessToTheWinch) {
    Frame();
    cGameActor* player = mPlayer;
    tBossTargetCandidate* candidate = Info().FindCandidate(player);
    ASSERT_NE(candidate, nullptr);
    struct tCase {
        float mZ;
        int32_t mScore;
    } cases[] = {{0.0f, 10000}, {30.0f, 7000}, {99.5f, 50}, {100.0f, 1}, {150.0f, 1}, {1.0e30f, 1}};
    for (const tCase& c : cases) {
        Place(player, {0.0f, 0.0f, c.mZ});
        mLogic.ScoreTarget(*candidate);
        EXPECT_EQ(candidate->mScore, c.mScore) << c.mZ;
    }
    candidate->mDown.SetTrueFromNow(NOW);
    mLogic.ScoreTarget(*candidate);
    EXPECT_EQ(candidate->mScore, 0);
}

// The winch timer runs from the binding: the alarm goes on once, on the frame it runs out, and the
// battle's alarm going off starts it again. The winch volume catches the helicopter only while the
// alarm is on and neither its position nor its last one is the winch; another volume never.
TEST_F(HelicopterLogicTest, TheAlarmGoesOnWhenTheWinchTimerRunsOutAndOnlyThenTheVolumeCatches) {
    gHelicopterBossTuning.mWinchCooldown = 1.0f;
    Hovering();
    Data& block = *mLogic.Block();
    cTriggerVolumeProp winch, other;
    winch.mName.Set(Logic::WINCH_VOLUME_NAME);
    other.mName.Set("SomewhereElse");
    const tAIWord player = reinterpret_cast<tAIWord>(mPlayer);
    mLogic.OnTriggerVolumeEntered(player, reinterpret_cast<tAIWord>(&winch));
    EXPECT_FALSE(block.mWinch) << "the alarm is off";
    auto alarms = [] {
        int32_t on = 0;
        for (const tSent& sent : Actions()) on += sent.mAction == Logic::ACTION_ALARM_ON ? 1 : 0;
        return on;
    };
    std::vector<int32_t> onAt;
    for (int32_t frame = 1; frame <= 6; ++frame) {
        Sent().clear();
        block.mWinch = false;
        block.mPosition = block.mPreviousPosition = Data::POSITION_A;
        Frame(0.3f);
        if (alarms() > 0) onAt.push_back(frame);
    }
    EXPECT_EQ(onAt, std::vector<int32_t>{4}) << "once, as 1.2 s passed";
    block.mWinch = false;
    block.mPosition = block.mPreviousPosition = Data::POSITION_A;
    mLogic.OnTriggerVolumeEntered(player, reinterpret_cast<tAIWord>(&other));
    EXPECT_FALSE(block.mWinch);
    block.mPreviousPosition = Data::POSITION_WINCH;
    mLogic.OnTriggerVolumeEntered(player, reinterpret_cast<tAIWord>(&winch));
    EXPECT_FALSE(block.mWinch) << "just out of the winch";
    block.mPreviousPosition = Data::POSITION_A;
    mLogic.OnTriggerVolumeEntered(player, reinterpret_cast<tAIWord>(&winch));
    EXPECT_TRUE(block.mWinch);

    mBattle->SetCraneAlarm(false);
    EXPECT_FLOAT_EQ(block.mTimer.mElapsed, 0.0f);
    block.mWinch = false;
    mLogic.OnTriggerVolumeEntered(player, reinterpret_cast<tAIWord>(&winch));
    EXPECT_FALSE(block.mWinch) << "the alarm is off again";
}

// The army gunner (kind 22) on his helicopter: the loop starts at its place unless the helicopter still
// plays; he fires only when the gun is aimed, the gunner firing and the target strictly nearer than
// "ambient_fire_dist"; only players are seen. A placement by node moves and turns the helicopter, each
// only when the node sets it, then plays the effect.
TEST_F(HelicopterLogicTest, TheArmyGunnerHoversInHisLoopAndFiresOnlyAimedFiringAndInRange) {
    cBattleInterface* army = Battles().GetBattle(cBattleManager::BATTLE_ARMY);
    ASSERT_NE(army, nullptr);
    mBattle->mState = 0;
    army->mState = cBattleInterface::STATE_RUNNING;
    army->mReady = true;
    army->mDataLoaded = true;
    battletest::cCharacter definition{"boss_army_helicopter_1", cNPCAIArmyLogic::FIRST_KIND};
    definition.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    cNPCActor* gunner = battletest::SpawnNPC(mWorld, definition, 3, 2);
    ASSERT_NE(gunner, nullptr);
    army->RegisterBosses();
    ASSERT_EQ(army->GetBossActor(0), gunner);
    cTestArmyLogic logic{&mWorld.Scene()};
    logic.SetKind(cNPCAIArmyLogic::FIRST_KIND);
    Place(gunner, {0.0f, 10.0f, 0.0f});
    tActorCommand command;
    ASSERT_TRUE(logic.Execute(gunner, &command));
    cNPCAIArmyStateData* block = logic.Block();
    ASSERT_NE(block, nullptr);
    block->mHelicopter = tPropHandle::Of(mHelicopter);
    block->mLoopIndex = 1;
    block->mPlacements[1].mPosition = COORD3(5.0f, 20.0f, 5.0f);
    block->mPlaced[1] = true;
    Vehicle().SetGunner(gunner);
    Vehicle().mAnimPlaying = true;
    logic.RunArmyStep(gunner, &command);
    EXPECT_NEAR(mHelicopter->mTransform->mPosition.x, 25.0f, 1e-4f) << "busy: left where it is";
    Vehicle().mAnimPlaying = false;
    logic.RunArmyStep(gunner, &command);
    EXPECT_NEAR(mHelicopter->mTransform->mPosition.y, 20.0f, 1e-4f) << "placed for its loop";
    ASSERT_NE(logic.GetTarget(), nullptr);
    struct tCase {
        float mDistance;
        bool mAimed, mFiring, mFires;
    } cases[] = {{79.9f, true, true, true},
                 {80.0f, true, true, false},
                 {10.0f, false, true, false},
                 {10.0f, true, false, false}};
    for (const tCase& c : cases) {
        Sent().clear();
        Place(logic.GetTarget(), gunner->GetPosition() + COORD3(0.0f, 0.0f, c.mDistance));
        Vehicle().mDesiredYaw = 0.0f;
        Vehicle().mGunYaw = c.mAimed ? 0.0f : 1.0f;
        Vehicle().mShootState = c.mFiring ? cHelicopter::SHOOT_SHOOTING : cHelicopter::SHOOT_RESTING;
        Vehicle().mAnimPlaying = true;
        logic.RunArmyStep(gunner, &command);
        EXPECT_EQ(SentOf(cGunShotFiredBroadcastEvent::TYPE).size(), c.mFires ? 1u : 0u) << c.mDistance;
    }
    EXPECT_FALSE(logic.IsTargetVisible(mBoss)) << "an NPC";

    // A hidden helicopter takes no loop: the hover step leaves it where it is.
    mHelicopter->mTransform->mFlag2 |= cDynamicProp::FLAG2_HIDDEN;
    Vehicle().mAnimPlaying = false;
    mHelicopter->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    logic.RunArmyStep(gunner, &command);
    EXPECT_NEAR(mHelicopter->mTransform->mPosition.y, 2.0f, 1e-4f) << "hidden: not placed";
    mHelicopter->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_HIDDEN;

    // A placement by node: an unset place or turn leaves that part as it was.
    struct tNodeCase {
        const char* mWhat;
        bool mLocation, mRotation;
    } nodes[] = {{"both", true, true}, {"no location", false, true}, {"no rotation", true, false}};
    for (const tNodeCase& c : nodes) {
        mHelicopter->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
        mHelicopter->SetRotation(QUAT(0.0f, 0.0f, 0.0f, 1.0f));
        cNPCAIArmyStateData::tPlacement node;
        node.mPosition = c.mLocation ? COORD3(7.0f, 8.0f, 9.0f) : BOSS_INVALID_POSITION;
        node.mAngles = c.mRotation ? COORD3(0.0f, 1.0f, 0.0f) : BOSS_INVALID_POSITION;
        Vehicle().mAnimPlaying = false;
        EXPECT_TRUE(logic.PlaceHelicopter("battle_army_effect~prop.anm", &node)) << c.mWhat;
        EXPECT_NEAR(mHelicopter->mTransform->mPosition.x, c.mLocation ? 7.0f : 1.0f, 1e-4f) << c.mWhat;
        EXPECT_NEAR(mHelicopter->mTransform->mRotation.y, c.mRotation ? std::sin(0.5f) : 0.0f, 1e-4f) << c.mWhat;
    }
    mHelicopter->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(logic.PlaceHelicopter("battle_army_effect~prop.anm", nullptr)) << "the effect alone";
    EXPECT_NEAR(mHelicopter->mTransform->mPosition.x, 1.0f, 1e-4f);
    mHelicopter->mTransform->mFlag2 |= cDynamicProp::FLAG2_HIDDEN;
    EXPECT_FALSE(logic.PlaceHelicopter("battle_army_effect~prop.anm", nullptr)) << "hidden";
    mHelicopter->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_HIDDEN;
    block->mHelicopter.Clear();
    EXPECT_FALSE(logic.PlaceHelicopter("battle_army_effect~prop.anm", nullptr)) << "no helicopter";
    army->mState = 0;
    army->mDataLoaded = false;
}

}  // namespace
