// The tiger's logic on a scripted tundra battle: the tiger in its first boss slot, the arena square
// (-30..30 on both axes), three perches and a round zone parsed into the battle's lists, and the player
// as its target. The score table from each state, the start hold, the survivor left alone, the perch
// and prey search with its held zombie, the food rules and the food set-up, the push out of the zones,
// the fire hits and the rams of fast vehicles.
#include "source/common/ai/npcai/assignments/npcaitundralogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battletundra.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using bosslogictest::AnimAt;
using bosslogictest::Main;
using bosslogictest::Place;

using Logic = cNPCAITundraLogic;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t RELENT = Logic::STATE_RELENT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t SCRIPTED = Logic::STATE_SCRIPTED;
constexpr int32_t POUNCE = Logic::STATE_MELEE_POUNCE;
constexpr int32_t MAUL = Logic::STATE_MELEE_SPECIAL;
constexpr float NOW = 100.0f;

using cTestTundra = bosslogictest::tBossLogicProbe<cNPCAITundraLogic>;

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_tundra.txt");
}

// The tiger at the origin facing +z in the running tundra battle; the player 5 ahead of it.
class TundraLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gTundraBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleTundra*>(scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleTundra::INDEX));
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode A0 { Boss = "boss_tundra_t1" Type = 4 Location = "-30,0,-30" }
            cBossNode A1 { Boss = "boss_tundra_t1" Type = 4 Location = "30,0,-30" }
            cBossNode A2 { Boss = "boss_tundra_t1" Type = 4 Location = "30,0,30" }
            cBossNode A3 { Boss = "boss_tundra_t1" Type = 4 Location = "-30,0,30" }
            cBossNode Near { Boss = "boss_tundra_t1" Type = 6 Location = "10,0,0" }
            cBossNode Mid { Boss = "boss_tundra_t1" Type = 6 Location = "0,0,-28" }
            cBossNode Far { Boss = "boss_tundra_t1" Type = 6 Location = "-29,0,29" }
            cMarkedZone Rock { Boss = "boss_tundra_t1" Point0 = "20,0,0" CircleRadius = 3 Height = 5 }
        )"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mReady = true;
        mBattle->mElapsed = NOW;
        mTiger.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mTiger.mBossType = Logic::KIND;
        tSpawnNPCRequest request;
        request.mCharacter = &mTiger;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        ASSERT_EQ(mBattle->GetBossActor(0), mBoss);
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 5.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        // The tiger's statedefs: Melee within 3, MeleePounce from 3 to 8.
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[Logic::KIND][state].mKind = Logic::KIND;
            BossStateDefTable[Logic::KIND][state].mState = state;
        }
        BossStateDefTable[Logic::KIND][MELEE].mMaxDist = 3.0f;
        BossStateDefTable[Logic::KIND][POUNCE].mMinDist = 3.0f;
        BossStateDefTable[Logic::KIND][POUNCE].mMaxDist = 8.0f;
        mLogic.SetKind(Logic::KIND);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        ASSERT_TRUE(Block()->mStarted);
        EXPECT_FLOAT_EQ(Block()->mStartTime, NOW + 2.0f) << "\"start_delay\" after the first ready frame";
        ASSERT_EQ(mLogic.GetAreaNodeCount(), 4);
        ASSERT_EQ(mLogic.GetPerchNodeCount(), 3);
        ASSERT_EQ(mLogic.GetZoneCount(), 1);
        Target().mInArea.SetTrueFromNow(NOW);
    }
    void TearDown() override {
        gTundraBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    cNPCAITundraStateData* Block() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    void Enter(int32_t state, float enteredAt = NOW) { bosslogictest::Enter(mBoss, state, enteredAt, NOW); }
    int32_t Run(int32_t state) { return bosslogictest::Run(mLogic, mBoss, mCommand, state); }
    void Hits(int32_t count, float distance) {
        Block()->mDamage.mCurrentTime = NOW;
        for (int32_t i = 0; i < count; ++i) Block()->mDamage.Add(10.0f, distance);
    }
    // A prop of the item, placed at the point; its instance id.
    int32_t SpawnProp(cUtilityItem& item, const COORD3& at) {
        cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        tPropSpawnRequest request;
        request.Set(item.GetName(), at, 0, 0);
        const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
        cDynamicProp* prop = environment->GetDynamicPropByInstanceId(id);
        if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mPosition = at;
        return prop != nullptr ? id : -1;
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    gametest::cNamed<cNPCItem> mTiger{"boss_tundra_t1"};
    tTundraBossTuning mSavedTuning;
    cBattleTundra* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestTundra mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Each score from the current state; a later state wins only with a strictly greater score.
TEST_F(TundraLogicTest, TheScoreTableChoosesFromTheCurrentState) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mDistance, mHeight;
        int32_t mNearHits;
        bool mBossDead, mPendingHit, mInArea, mIdleOverride, mOnVehicle;
        int32_t mAnim;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"a dead tiger: Dead 10", IDLE, 5, 0, 0, true, true, true, false, false, 712, DEAD},
        {"a pending hit: ReactToHit 8", IDLE, 5, 0, 0, false, true, true, false, false, 712, HIT},
        {"a pending hit in Charge goes unanswered", CHARGE, 20, 0, 0, false, true, true, false, false, 712, CHARGE},
        {"playing 710 in ReactToHit: 8 holds", HIT, 5, 0, 0, false, false, true, false, false, 710, HIT},
        {"a target 2 above: Relent 7", IDLE, 5, 2.0f, 0, false, false, true, false, false, 712, RELENT},
        {"a target out of the arena: Relent 7", IDLE, 5, 0, 0, false, false, false, false, false, 712, RELENT},
        {"four close hits in the window: Relent 7", IDLE, 20, 0, 4, false, false, true, false, false, 712, RELENT},
        {"three close hits: Relent 3 over Charge 2", IDLE, 20, 0, 3, false, false, true, false, false, 712, RELENT},
        {"in Charge, Relent gives way: Charge 2", CHARGE, 20, 0, 4, false, false, true, false, false, 712, CHARGE},
        {"within the Melee band: Melee 4", IDLE, 2, 0, 0, false, false, true, false, false, 712, MELEE},
        {"in the pounce band: MeleePounce 5", IDLE, 5, 0, 0, false, false, true, false, false, 712, POUNCE},
        {"in Melee the pounce band does not count", MELEE, 5, 0, 0, false, false, true, false, false, 712, MELEE},
        {"a rider in Melee: MeleePounce 5", MELEE, 20, 0, 0, false, false, true, false, true, 712, POUNCE},
        {"the idle override: Idle 7", CHARGE, 20, 0, 0, false, false, true, true, false, 712, IDLE},
        {"mauling: MeleeSpecial 9 over the override", MAUL, 20, 0, 0, false, false, true, true, false, 715, MAUL},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        mLogic.SetAnim(c.mAnim);
        Place(mPlayer, {0.0f, c.mHeight, c.mDistance});
        Block()->mDamage = tDamageHistory();
        Hits(c.mNearHits, 1.0f);
        Hits(3, 10.0f);  // beyond "damage_dist": never counted
        Block()->mIdleOverride = c.mIdleOverride;
        mBoss->GetStatusInfo().mDead = c.mBossDead;
        mBoss->GetStatusInfo().mPendingHit = c.mPendingHit;
        if (c.mInArea)
            Target().mInArea.SetTrueFromNow(NOW);
        else
            Target().mInArea.Update(false, NOW);
        if (c.mOnVehicle)
            Target().mInVehicle.SetTrueFromNow(NOW);
        else
            Target().mInVehicle.Update(false, NOW);
        EXPECT_EQ(mLogic.ArbitrateState(c.mState), c.mWinner);
    }
}

// Before the start time the tiger only holds in its locomotion, in Idle whatever the state; a survivor
// named "srv_otto" never scores as a target.
TEST_F(TundraLogicTest, TheTigerHoldsUntilItsStartAndLeavesTheSurvivorAlone) {
    Enter(CHARGE);
    Place(mPlayer, {0.0f, 0.0f, 20.0f});
    EXPECT_EQ(Run(CHARGE), IDLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_LOCOMOTION);
    SetNow(NOW + 2.5f);
    EXPECT_EQ(Run(CHARGE), CHARGE) << "started";

    gametest::cNamed<cNPCItem> otto{"srv_otto"};
    otto.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    tSpawnNPCRequest request;
    request.mCharacter = &otto;
    request.mRequestedSlot = 1;
    cNPCActor* survivor = mWorld.Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(survivor, nullptr);
    tBossTargetCandidate candidate;
    candidate.mIdentity = mWorld.Scene().GetActorManager()->GetActorIndex(survivor);
    mLogic.ScoreTarget(candidate);
    EXPECT_EQ(candidate.mScore, -1);
}

// The perch: the nearest beyond 25 from the raised tiger, then each farther one while no ray hits;
// the last tried stays chosen, none leaves it unset. The prey: the first listed zombie alive, not in
// state 6, 20 or more away, level with the tiger and inside the arena; held by record and generation.
TEST_F(TundraLogicTest, RelentChoosesAPerchAndTheFirstFitZombie) {
    struct tZombieCase {
        const char* mName;
        COORD3 mAt;
        float mHealth;
        int32_t mState;
        bool mChosen;
    };
    const tZombieCase cases[] = {
        {"dead", {0, 0, 25}, 0.0f, 0, false},       {"in state 6", {0, 0, 25}, 50.0f, 6, false},
        {"too near", {0, 0, 19}, 50.0f, 0, false},   {"above", {0, 0.5f, 25}, 50.0f, 0, false},
        {"outside", {0, 0, 40}, 50.0f, 0, false},    {"fit", {0, 0.3f, 25}, 50.0f, 0, true},
    };
    for (const tZombieCase& c : cases) {
        SCOPED_TRACE(c.mName);
        testsupport::cLoneZombie zombie(&mWorld.Scene());
        zombie.StorePosition(c.mAt);
        zombie.mHealth = c.mHealth;
        zombie.GetPriorityCalcInfo()->SetState(c.mState);
        cPerceptionList& seen = mBoss->GetNPCStatusInfo()->GetPerceptionList();
        seen.Clear();
        seen.AddZombie(&zombie, 1.0f, 1.0f, c.mAt);
        mLogic.FindPerchAndPrey(mBoss);
        EXPECT_EQ(Block()->mPrey.Get(), c.mChosen ? &zombie : nullptr);
        const COORD3 perch = Block()->mPositions[cNPCAITundraStateData::PERCH_POINT];
        EXPECT_FLOAT_EQ(perch.x, -29.0f) << "no ray hits: the last perch tried";
        EXPECT_FLOAT_EQ(perch.z, 29.0f);
        if (c.mChosen) {
            zombie.TakeOutOfPlay();
            zombie.TakeInUse(0, 0);
            EXPECT_EQ(Block()->mPrey.Get(), nullptr) << "a reused record is not the prey";
        }
        seen.Clear();
    }
    // Once the battle stops, its markers are let go: no perch at all.
    mBattle->mState = cBattleInterface::STATE_IDLE;
    mLogic.Update(mBoss, 0.0f);
    EXPECT_EQ(mLogic.GetPerchNodeCount(), 0);
    mLogic.FindPerchAndPrey(mBoss);
    EXPECT_EQ(Block()->mPositions[cNPCAITundraStateData::PERCH_POINT].x, BOSS_INVALID_COORD);
    mBattle->mState = cBattleInterface::STATE_RUNNING;
}

// A let-go ready prop joins the food once, up to 30; a pick-up or a removal takes it off; no battle, no
// change. The food set-up lists a spawned prop and refuses an id of -1 and a full list. The tiger in
// Charge goes to eat food in its cone within "food_search_radius", not food behind it.
TEST_F(TundraLogicTest, TheFoodRulesKeepTheListAndDrawTheTigerToEat) {
    const std::unique_ptr<cUtilityItem> meat = testsupport::MakeItem<cUtilityItem>("HunkOfMeat");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(meat.get());
    cItemManager::SetInstance(&items);
    const int32_t ahead = SpawnProp(*meat, {0.0f, 0.0f, 6.0f});
    const int32_t behind = SpawnProp(*meat, {0.0f, 0.0f, -6.0f});
    ASSERT_GE(ahead, 0);
    ASSERT_GE(behind, 0);
    cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cProp* aheadProp = environment->GetPropByInstanceId(ahead);
    cProp* behindProp = environment->GetPropByInstanceId(behind);
    tBossFoodTracker& food = Block()->mFood;
    food.Clear();
    mLogic.OnNotify23(mPlayer, aheadProp);
    mLogic.OnNotify23(mPlayer, aheadProp);
    EXPECT_EQ(food.mCount, 1) << "listed once";
    mLogic.OnPlayerTookObject(mPlayer, aheadProp);
    EXPECT_EQ(food.mCount, 0);
    mLogic.OnNotify23(mPlayer, behindProp);
    mLogic.OnNotify46(behindProp);
    EXPECT_EQ(food.mCount, 0);
    for (int32_t i = 0; i < tBossFoodTracker::CAPACITY; ++i) food.mIds[i] = 1000 + i;
    food.mCount = tBossFoodTracker::CAPACITY;
    mLogic.OnNotify23(mPlayer, aheadProp);
    EXPECT_EQ(food.mCount, tBossFoodTracker::CAPACITY) << "a full list takes no more";
    EXPECT_FALSE(mBattle->LayOutFood(mBoss, ahead));
    EXPECT_FALSE(Block()->mFoodPresent);

    food.Clear();
    EXPECT_FALSE(mBattle->LayOutFood(mBoss, -1)) << "a refused spawn";
    EXPECT_EQ(food.mCount, 0);
    EXPECT_TRUE(mBattle->LayOutFood(mBoss, behind));
    EXPECT_TRUE(Block()->mFoodPresent);
    Enter(CHARGE);
    EXPECT_NE(mLogic.ArbitrateState(CHARGE), SCRIPTED) << "the food lies behind the tiger";
    EXPECT_TRUE(mBattle->LayOutFood(mBoss, ahead));
    EXPECT_EQ(food.mCount, 2);
    Place(mPlayer, {0.0f, 0.0f, 20.0f});
    EXPECT_EQ(mLogic.ArbitrateState(CHARGE), SCRIPTED);
    EXPECT_EQ(mLogic.FindFood(mBoss, gTundraBossTuning.mFoodSearchAngle, 5.0f), -1) << "beyond the radius";

    mBattle->mState = cBattleInterface::STATE_IDLE;
    mLogic.OnNotify46(aheadProp);
    EXPECT_EQ(food.mCount, 2) << "outside the battle the list stands";
    mBattle->mState = cBattleInterface::STATE_RUNNING;
    cItemManager::SetInstance(nullptr);
}

// Out of a round zone along the line from its middle, 0.3048 beyond its edge; at the very middle the
// tiger backs out against its heading.
TEST_F(TundraLogicTest, TheTigerIsPushedOutOfTheZones) {
    struct tCase {
        const char* mName;
        COORD3 mAt;
        float mHeading;
        float mX, mZ;
    };
    const float out = 3.0f + Logic::PUSH_OUT_MARGIN;
    const tCase cases[] = {
        {"outside: left where it is", {10.0f, 0.0f, 0.0f}, 0.0f, 10.0f, 0.0f},
        {"off the middle: straight out", {21.0f, 0.0f, 0.0f}, 0.0f, 20.0f + out, 0.0f},
        {"at the middle, facing +z: out behind", {20.0f, 0.0f, 0.0f}, 0.0f, 20.0f, -out},
        {"at the middle, facing +x: out behind", {20.0f, 0.0f, 0.0f}, 1.5707964f, 20.0f - out, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const COORD3 at = mLogic.PushOutOfZones(c.mAt, c.mHeading);
        EXPECT_NEAR(at.x, c.mX, 1e-3f);
        EXPECT_NEAR(at.z, c.mZ, 1e-3f);
    }
}

// A player's hit enters the damage list only more than 5 s after the last hit reaction began, and a
// fire weapon sets the fire flag.
TEST_F(TundraLogicTest, FireHitsAndTheQuietAfterAHitReaction) {
    const std::unique_ptr<cUtilityItem> torch = testsupport::MakeItem<cUtilityItem>("FlameThrower");
    const std::unique_ptr<cUtilityItem> bat = testsupport::MakeItem<cUtilityItem>("BaseballBat");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(torch.get());
    items.AddTopLevel(bat.get());
    cItemManager::SetInstance(&items);
    cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cProp* flame = environment->GetPropByInstanceId(SpawnProp(*torch, {1.0f, 0.0f, 1.0f}));
    cProp* club = environment->GetPropByInstanceId(SpawnProp(*bat, {1.0f, 0.0f, 1.0f}));
    ASSERT_NE(flame, nullptr);
    ASSERT_NE(club, nullptr);
    struct tCase {
        const char* mName;
        cProp* mWeapon;
        float mSinceReaction;
        int32_t mEntries;
        bool mFire;
    };
    const tCase cases[] = {
        {"no weapon", nullptr, 10.0f, 0, false},
        {"a club just after a reaction", club, 5.0f, 0, false},
        {"a club later", club, 5.5f, 1, false},
        {"a flame thrower later", flame, 6.0f, 1, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Block()->mDamage = tDamageHistory();
        Block()->mFire = false;
        Block()->mLastHitReactionTime = NOW - c.mSinceReaction;
        mLogic.OnWeaponHitObjectB(mPlayer, mBoss, c.mWeapon, 3, 20.0f, nullptr);
        EXPECT_EQ(Block()->mDamage.CountInWindow(100.0f, 0.0f, 1.0e20f), c.mEntries);
        EXPECT_EQ(Block()->mFire, c.mFire);
    }
    cItemManager::SetInstance(nullptr);
}

namespace {
// A vehicle whose driver the test seats.
class cRammingVehicle : public cVehicle {
public:
    using cVehicle::cVehicle;
    void Seat(cGameActor* driver) { mSeats[0] = driver; }
};
}  // namespace

// A vehicle with a rider that strikes the tiger hurts it only when faster than "fast_vehicle_speed";
// one at that speed, one without a rider, or one striking a tiger already reacting to a hit does not,
// nor does a ram seen on a machine that does not drive the tiger (it is hurt once, by its driver).
TEST_F(TundraLogicTest, OnlyAFastRiddenVehicleHurtsTheTigerItRams) {
    const std::unique_ptr<cVehicleItem> car = testsupport::MakeItem<cVehicleItem>("Car");
    tDynamicPropParams params;
    params.mItem = car.get();
    cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* prop = environment->CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    cRammingVehicle vehicle(prop);
    prop->SetExtension(&vehicle);
    cActorManager* actors = mWorld.Scene().GetActorManager();
    ASSERT_NE(actors->GetPlayer(1), nullptr);
    struct tCase {
        const char* mName;
        float mSpeed;  // metres a second
        bool mRider;
        int32_t mState;
        bool mRemote;
        bool mHurt;
    };
    const tCase cases[] = {
        {"fast, ridden", 7.0f, true, CHARGE, false, true},
        {"at the limit", 6.0f, true, CHARGE, false, false},
        {"fast, no rider", 7.0f, false, CHARGE, false, false},
        {"fast, in a hit reaction", 7.0f, true, HIT, false, false},
        {"fast, ridden, the tiger driven elsewhere", 7.0f, true, CHARGE, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mState);
        mBoss->GetStatusInfo().SetHealth(600.0f);
        vehicle.mLinearVelocity = COORD3(0.0f, 0.0f, c.mSpeed);
        vehicle.Seat(c.mRider ? mPlayer : nullptr);
        mBoss->SetOwner(*actors->GetPlayer(c.mRemote ? 1 : 0));
        ASSERT_EQ(mBoss->IsRemote(), c.mRemote);
        mLogic.OnObjectCollision(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(prop), 0);
        EXPECT_EQ(mBoss->GetStatusInfo().GetHealth() < 600.0f, c.mHurt) << mBoss->GetStatusInfo().GetHealth();
    }
    mBoss->SetOwner(*actors->GetPlayer(0));
    vehicle.Seat(nullptr);
    prop->SetExtension(nullptr);
}

// A pounce lands on the wind-up's event with the target within "pounce_dist" and "pounce_angle"; the
// maul follows the flight only when the target then faces the tiger within "maul_angle", else Relent.
// Without the event the wind-up goes on; one that ends unlanded gives Melee (Charge for a high pounce).
TEST_F(TundraLogicTest, APounceMaulsOnlyATargetThatFacesTheTiger) {
    struct tCase {
        const char* mName;
        float mTargetHeading;
        bool mMaul;
    };
    const tCase cases[] = {
        {"facing the tiger", PI, true},
        {"just inside the maul angle", PI - 0.2f, true},
        {"beyond the maul angle", PI - 0.4f, false},
        {"turned away", 0.0f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(POUNCE);
        Place(mPlayer, {0.0f, 0.0f, 2.5f});
        mPlayer->SetHeading(c.mTargetHeading);
        mLogic.SetAnim(Logic::ANIM_GROUND_WINDUP, 0.4f);
        mBoss->mActiveAnimEvents[0] = Logic::EVENT_POUNCE;
        mBoss->mActiveAnimEventCount = 1;
        mCommand.Reset();
        EXPECT_EQ(mLogic.ExecutePounce(mBoss, &mCommand, Logic::ANIM_GROUND_WINDUP, Logic::ANIM_GROUND_FLIGHT), 2);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_GROUND_FLIGHT) << "landed: the flight starts";
        EXPECT_EQ(Block()->mMaul, c.mMaul);
        EXPECT_EQ(mLogic.PounceOutcome(4, false), c.mMaul ? MAUL : RELENT);
    }
    // Out of "pounce_dist", or without the event, the wind-up is asked again and nothing lands.
    for (const bool event : {true, false}) {
        SCOPED_TRACE(event ? "too far" : "no event");
        Block()->mMaul = false;
        Place(mPlayer, {0.0f, 0.0f, event ? 4.0f : 2.5f});
        mPlayer->SetHeading(PI);
        mBoss->mActiveAnimEventCount = event ? 1 : 0;
        mCommand.Reset();
        EXPECT_EQ(mLogic.ExecutePounce(mBoss, &mCommand, Logic::ANIM_GROUND_WINDUP, Logic::ANIM_GROUND_FLIGHT), 2);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_GROUND_WINDUP);
        EXPECT_FALSE(Block()->mMaul);
    }
    mBoss->mActiveAnimEventCount = 0;
    EXPECT_EQ(mLogic.PounceOutcome(3, false), MELEE);
    EXPECT_EQ(mLogic.PounceOutcome(3, true), CHARGE);
    EXPECT_EQ(mLogic.PounceOutcome(2, false), POUNCE);
}

// At the end of 710 (within 0.01): a set relent byte gives Relent and is cleared; after Relent or Melee
// the tiger charges; after any other state it goes back to that state. Before the end it keeps 710.
TEST_F(TundraLogicTest, AHitReactionEndsByWhatCameBefore) {
    struct tCase {
        const char* mName;
        int32_t mBefore;
        bool mRelent;
        float mTime;
        int32_t mNext;
    };
    const tCase cases[] = {
        {"the relent byte", CHARGE, true, 0.995f, RELENT},
        {"after Relent", RELENT, false, 0.995f, CHARGE},
        {"after Melee", MELEE, false, 1.0f, CHARGE},
        {"after Charge: back to it", CHARGE, false, 0.995f, CHARGE},
        {"after Idle: back to it", IDLE, false, 0.995f, IDLE},
        {"not yet at the end", IDLE, false, 0.98f, HIT},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Enter(c.mBefore);
        Enter(HIT);
        ASSERT_EQ(Info().GetPreviousStateId(), c.mBefore);
        Block()->mRelent = c.mRelent;
        Block()->mScripted = true;
        mLogic.SetAnim(Logic::ANIM_HIT, c.mTime);
        mCommand.Reset();
        EXPECT_EQ(mLogic.RunReactToHit(mBoss, &mCommand), c.mNext);
        EXPECT_FALSE(Block()->mScripted);
        if (c.mNext == HIT) {
            EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_HIT);
            EXPECT_TRUE(Block()->mRelent == c.mRelent);
        } else {
            EXPECT_FALSE(Block()->mRelent);
        }
        if (c.mNext == c.mBefore && !c.mRelent) { EXPECT_EQ(Info().GetCurrentStateId(), c.mBefore) << "reverted"; }
    }
}

// On a client the food listeners leave the list alone: the host's list is the one the tiger eats from,
// so each let-go, pick-up or removal counts once in a session.
TEST_F(TundraLogicTest, OnAClientTheFoodListenersDoNothing) {
    const std::unique_ptr<cUtilityItem> meat = testsupport::MakeItem<cUtilityItem>("HunkOfMeat");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(meat.get());
    cItemManager::SetInstance(&items);
    const int32_t id = SpawnProp(*meat, {0.0f, 0.0f, 6.0f});
    cProp* prop = mWorld.Scene().GetAIManager()->GetEnvironmentManager()->GetPropByInstanceId(id);
    ASSERT_NE(prop, nullptr);
    tBossFoodTracker& food = Block()->mFood;
    food.Clear();
    SetOnlineSessionState(false, nullptr);
    mLogic.OnNotify23(mPlayer, prop);
    EXPECT_EQ(food.mCount, 0) << "a client lists no food";
    SetOnlineSessionState(true, nullptr);
    mLogic.OnNotify23(mPlayer, prop);
    ASSERT_EQ(food.mCount, 1);
    SetOnlineSessionState(false, nullptr);
    mLogic.OnNotify46(prop);
    mLogic.OnPlayerTookObject(mPlayer, prop);
    EXPECT_EQ(food.mCount, 1) << "nor takes any off";
    SetOnlineSessionState(true, nullptr);
    cItemManager::SetInstance(nullptr);
}
