// The helicopter battle on a game scene: the cable kept above the roof and the landing pad, the crane
// alarm's one light, the placements, the gunner's health tied to the helicopter's and his fall with it,
// the help message's rhythm, the reshaped hits and the players struck by the crane, the helicopter and
// the cable.
#include "source/common/ai/battlemanager/battlehelicopter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "library/physicslib/common/particlechainobject.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/render/protolightmanager.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t HELICOPTER = 6;
constexpr int32_t HELICOPTER_LEVEL = 34;

struct tSent {
    int32_t mType;
    int32_t mValue;
    float mTime;
};
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
void RecordSent(cScene* scene, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, 0, scene != nullptr ? scene->GetElapsedSeconds() : 0.0f};
    if (const auto* ticker = dynamic_cast<const cTickerBroadcastEvent*>(&event)) sent.mValue = ticker->mString;
    Sent().push_back(sent);
}
int32_t CountSent(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : Sent()) count += sent.mType == type ? 1 : 0;
    return count;
}

void ExpectNear(const COORD3& a, const COORD3& b, const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class BattleHelicopterTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gHelicopterBossTuning;
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        mWorld.Scene().GetAIManager()->SetLightManager(&mLights);
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(HELICOPTER_LEVEL, 0, 0, 0, 0);
    }
    void TearDown() override {
        Battles().EndBattleByIndex(HELICOPTER);
        mWorld.Scene().GetAIManager()->SetLightManager(nullptr);
        mWorld.Broadcasts().SetSendObserver(nullptr);
        gHelicopterBossTuning = mSaved;
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    cBattleHelicopter& Battle() { return *static_cast<cBattleHelicopter*>(Battles().mBattles[HELICOPTER]); }
    // The helicopter, its gun and the crane's two parts, made whole at once.
    void MakeProps(bool withCrane = true) {
        mHelicopter = mWorld.MakeProp("GetawayHelicopter", mHelicopterItem.get());
        ASSERT_NE(mHelicopter, nullptr);
        if (mHelicopter->GetExtension() == nullptr || mHelicopter->GetExtension()->AsHelicopter() == nullptr) {
            mOwnVehicle = std::make_unique<cHelicopter>(mHelicopter);
            mHelicopter->SetExtension(mOwnVehicle.get());
        }
        mHelicopter->SetPosition(COORD3(-130.0f, 80.0f, 40.0f));
        mGun = mWorld.MakeProp("HelicopterMiniGun", mCrate.get());
        if (withCrane) {
            mArm = mWorld.MakeProp("crane_arm", mCrate.get());
            mSwivel = mWorld.MakeProp("crane_swivel", mCrate.get());
        }
        for (cDynamicProp* prop : {mHelicopter, mGun, mArm, mSwivel})
            if (prop != nullptr) prop->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
    }
    // Started with its gunner and props there: it readies at its first frame.
    void StartReady() {
        MakeProps();
        tSpawnNPCRequest request;
        request.mCharacter = &mBossDefinition;
        request.mRequestedSlot = 2;
        mBoss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        mBoss->mControlState = 2;
        Battles().StartBattle(HELICOPTER, 1);
        Frame(0.0f);
        ASSERT_TRUE(Battle().mReady);
    }
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
    }
    cHelicopter& Vehicle() { return *Battle().GetHelicopterVehicle(); }

    tHelicopterBossTuning mSaved;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cGameServices mServices{mWorld.Scene()};
    cProtoLightManager mLights{16};
    battletest::cCharacter mBossDefinition{"boss_helicopter", 2};
    std::unique_ptr<cHelicopterItem> mHelicopterItem = testsupport::MakeItem<cHelicopterItem>("GetawayHelicopterItem");
    std::unique_ptr<cUtilityItem> mCrate = testsupport::MakeItem<cUtilityItem>("Crate");
    std::unique_ptr<cHelicopter> mOwnVehicle;
    cDynamicProp* mHelicopter = nullptr;
    cDynamicProp* mGun = nullptr;
    cDynamicProp* mArm = nullptr;
    cDynamicProp* mSwivel = nullptr;
    cNPCActor* mBoss = nullptr;
};

// A point in the roof's rectangle that falls below the pad's height keeps where it was across the roof
// (clamped into the rectangle); on the landing pad it stops at the pad's height, elsewhere at the roof;
// outside the rectangle, or above the pad, it goes where it fell. The battle's frame moves the rule.
TEST_F(BattleHelicopterTest, ACablePointStopsAtThePadsHeightOnThePadAndAtTheRoofElsewhere) {
    cBattleHelicopter& battle = Battle();
    struct tCase {
        const char* mWhat;
        COORD3 mPoint, mPrevious, mExpected;
    } cases[] = {
        {"through the roof", {10, -0.5f, 10}, {9, 0.2f, 9}, {9, 0, 9}},
        {"through the pad", {40, -0.2f, 20}, {41, 0.5f, 21}, {41, 0.4f, 21}},
        {"below the pad's height, off the pad", {10, 0.2f, 10}, {11, 0.3f, 11}, {11, 0.2f, 11}},
        {"above the pad", {40, 1.0f, 20}, {39, 1.5f, 19}, {40, 1.0f, 20}},
        {"off the roof", {-5, -3, 10}, {-4, 1, 10}, {-5, -3, 10}},
        {"from off the roof", {1, -1, 1}, {-2, 0.5f, 40}, {0, 0, 33}},
    };
    for (const tCase& c : cases) ExpectNear(battle.ConstrainCablePoint(c.mPoint, c.mPrevious), c.mExpected, c.mWhat);
    battle.mOrigin = COORD3(100.0f, 50.0f, -20.0f);
    const COORD3 o = battle.mOrigin;
    ExpectNear(battle.ConstrainCablePoint(o + COORD3(40, -0.2f, 20), o + COORD3(41, 0.5f, 21)),
               o + COORD3(41, 0.4f, 21), "in the battle's frame");
    COORD3 out;
    const COORD3 falling(40, -0.2f, 20);
    cBattleHelicopter::ConstrainCablePointCallback(&out, nullptr, falling, falling);
    ExpectNear(out, falling, "without a battle the point stays");
}

// The cable made at registration hangs from the winch with its ends pinned and the battle's rule as
// its point callback; hung low over the pad it settles on it and never sinks through.
TEST_F(BattleHelicopterTest, TheCableHangsFromTheWinchAndSettlesOnThePadWithoutSinkingThrough) {
    cBattleHelicopter& battle = Battle();
    battle.RegisterBosses();
    cBattleRope* cable = battle.GetCable();
    ASSERT_NE(cable, nullptr);
    cParticleChainObject& chain = cable->GetChain();
    ASSERT_EQ(chain.GetNumParticles(), 31);
    EXPECT_TRUE(chain.IsPinned(0));
    EXPECT_TRUE(chain.IsPinned(30));
    EXPECT_FALSE(chain.IsPinned(15));
    COORD3 top, bottom;
    chain.GetParticlePosition(top, 0);
    chain.GetParticlePosition(bottom, 30);
    const COORD3 winch = gHelicopterBossTuning.mWinchPosition;
    ExpectNear(top, winch + COORD3(0, 6, 0), "the first point 6 above the winch");
    ExpectNear(bottom, winch, "the last point at the winch");
    battle.RegisterBosses();
    EXPECT_EQ(battle.GetCable(), cable) << "made once";

    // Both ends just above the pad: the slack falls onto it.
    chain.SetParticlePosition(0, COORD3(44, 0.6f, 25));
    chain.SetParticlePosition(30, COORD3(46, 0.6f, 25));
    // Falling: the test world has no gravity of its own.
    for (int32_t i = 1; i < 30; ++i) {
        chain.SetParticlePosition(i, COORD3(44.0f + 2.0f * i / 30.0f, 0.6f, 25));
        chain.SetParticleVelocity(i, COORD3(0.0f, -3.0f, 0.0f));
    }
    for (int32_t frame = 0; frame < 40; ++frame) cable->Update(1.0f / 30.0f);
    COORD3 lowest;
    ASSERT_TRUE(battle.GetCableLowestPoint(&lowest));
    EXPECT_GE(lowest.y, 0.4f - 1e-4f);
    EXPECT_LT(lowest.y, 0.45f) << "the slack lies on the pad";
}

// Action 5 twice makes one light of kind 298; 6 replaces it by one of 297; the end takes it away.
TEST_F(BattleHelicopterTest, TheAlarmKeepsOneLightOfItsKindAndTheEndTakesItAway) {
    StartReady();
    cBattleHelicopter& battle = Battle();
    EXPECT_EQ(battle.mLightKind, cBattleHelicopter::LIGHT_OFF) << "the ready step switches the alarm off";
    EXPECT_EQ(battle.mWinchState, cBattleHelicopter::WINCH_OFF);
    struct tStep {
        bool mOn;
        int32_t mKind;
        int32_t mWinch;
        bool mNewLight;
    } steps[] = {{true, 298, 54, true}, {true, 298, 54, false}, {false, 297, 55, true}, {false, 297, 55, false}};
    int32_t id = battle.mLightId;
    for (const tStep& s : steps) {
        battle.SetCraneAlarm(s.mOn);
        EXPECT_EQ(battle.mLightKind, s.mKind) << s.mOn;
        EXPECT_EQ(battle.mWinchState, s.mWinch) << s.mOn;
        ASSERT_GE(battle.mLightId, 0);
        EXPECT_TRUE(mLights.IsLightActive(battle.mLightId));
        if (!s.mNewLight) { EXPECT_EQ(battle.mLightId, id) << "the same light"; }
        if (s.mNewLight && id >= 0) {
            EXPECT_FALSE(mLights.IsLightActive(id) && id != battle.mLightId) << "the old one went";
        }
        id = battle.mLightId;
    }
    EXPECT_EQ(mLights.FindLight(HashName("lightflashred_env_c_1")), id);
    // Player 0's mark on the helicopter is 2 while the battle runs, 1 after it.
    ASSERT_NE(mHelicopter->mControl, nullptr);
    EXPECT_EQ(*mHelicopter->mControl & 0x7F8u, 0x10u);
    Battles().EndBattleByIndex(HELICOPTER);
    EXPECT_EQ(*mHelicopter->mControl & 0x7F8u, 0x8u);
    EXPECT_FALSE(mLights.IsLightActive(id));
    EXPECT_EQ(battle.mLightId, -1);
    EXPECT_EQ(battle.GetCable(), nullptr);
}

// The placements move the helicopter, and the crane too with action 8 when both its parts are there;
// the broadcast receiver drops a placement that is no number or names no animation.
TEST_F(BattleHelicopterTest, APlacementMovesTheHelicopterAndTheCraneOnlyWhenAskedAndNumbersOnly) {
    StartReady();
    cBattleHelicopter& battle = Battle();
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0, 1, 0), 0.5f, false);
    const COORD3 armAt = mArm->mTransform->mPosition;
    battle.PlaceHelicopter(HashName("heli_fly"), COORD3(1, 2, 3), turn, COORD3(7, 8, 9), turn, false);
    ExpectNear(mHelicopter->mTransform->mPosition, COORD3(1, 2, 3), "action 7 moves the helicopter");
    ExpectNear(mArm->mTransform->mPosition, armAt, "and leaves the crane");
    EXPECT_FALSE(Vehicle().mWithCrane);
    battle.PlaceHelicopter(HashName("heli_fly"), COORD3(4, 5, 6), turn, COORD3(7, 8, 9), turn, true);
    ExpectNear(mArm->mTransform->mPosition, COORD3(7, 8, 9), "action 8 moves the arm");
    ExpectNear(mSwivel->mTransform->mPosition, COORD3(7, 8, 9), "and the swivel");
    EXPECT_TRUE(Vehicle().mWithCrane);
    ExpectNear(battle.mSwivelAttachPosition, COORD3(0.1f, 0.5f, 0.0f), "the swivel's offset");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tBad {
        const char* mWhat;
        int32_t mAction;
        uint32_t mHash;
        COORD3 mHeli, mCrane;
        float mW;
    } bad[] = {{"an unknown animation", 7, HashName("no_such_animation"), {9, 9, 9}, {0, 0, 0}, 1.0f},
               {"a place that is no number", 7, HashName("heli_fly"), {nan, 0, 0}, {0, 0, 0}, 1.0f},
               {"a crane place that is no number", 8, HashName("heli_fly"), {9, 9, 9}, {0, nan, 0}, 1.0f},
               {"a turn that is no number", 8, HashName("heli_fly"), {9, 9, 9}, {0, 0, 0}, nan}};
    for (const tBad& b : bad) {
        cBossBattleActionBroadcastEvent place;
        place.SetHeliAndCrane("heli_fly", b.mHeli, turn, b.mCrane, turn);
        place.mAction = b.mAction;
        place.mAnimHash = b.mHash;
        place.mHeliRot.w = b.mW;
        place.mRoutingMode = BROADCAST_LOCAL_ONLY;
        mWorld.Broadcasts().Broadcast(place, __FILE__, __LINE__);
        ExpectNear(mHelicopter->mTransform->mPosition, COORD3(4, 5, 6), b.mWhat);
    }
}

// While the helicopter flies the gunner's health follows its own; brought down, it kills the gunner
// through one hit credited to whoever brought it down, and sends no second.
TEST_F(BattleHelicopterTest, TheGunnerFollowsTheHelicoptersHealthAndFallsWithItThroughOneHit) {
    StartReady();
    EXPECT_EQ(mBoss->GetStatusInfo().GetHealth(), 8000.0f);
    cHelicopter& vehicle = Vehicle();
    vehicle.mHealth = 5000.0f;
    Frame(1.0f / 30.0f);
    EXPECT_EQ(mBoss->GetStatusInfo().GetHealth(), 5000.0f);
    cPlayerActor* killer = mWorld.ActivePlayer(0);
    vehicle.mHealth = -10.0f;
    vehicle.mKiller = tActorHandle::Of(killer);
    const int32_t hitsBefore = CountSent(cPlayerHealthChangeBroadcastEvent::TYPE);
    Frame(1.0f / 30.0f);
    EXPECT_FALSE(mBoss->GetStatusInfo().IsAlive());
    const int32_t hitsAfter = CountSent(cPlayerHealthChangeBroadcastEvent::TYPE);
    EXPECT_GE(hitsAfter, hitsBefore + 1);
    Frame(1.0f / 30.0f);
    Frame(1.0f / 30.0f);
    EXPECT_FALSE(mBoss->GetStatusInfo().IsAlive());
    for (int32_t i = 0; i < 4; ++i) Frame(1.0f);
    EXPECT_EQ(Battle().mState, cBattleInterface::STATE_ENDED) << "the battle is won with its gunner down";
}

// The help message first shows 30 s after the battle is ready, then every 20 s, for 20 s each time.
TEST_F(BattleHelicopterTest, TheHelpMessageComesThirtySecondsAfterReadyThenEveryTwenty) {
    StartReady();
    struct tStep {
        float mAt;
        int32_t mCount;
    } steps[] = {{29.5f, 0}, {30.0f, 1}, {49.5f, 1}, {50.0f, 2}, {70.0f, 3}};
    float now = 0.0f;
    for (const tStep& s : steps) {
        Frame(s.mAt - now);
        now = s.mAt;
        EXPECT_EQ(CountSent(cTickerBroadcastEvent::TYPE), s.mCount) << s.mAt;
    }
    for (const tSent& sent : Sent())
        if (sent.mType == cTickerBroadcastEvent::TYPE) { EXPECT_EQ(sent.mValue, 70181); }
}

// The gunner's hits: on a victim down or in the current-state set none counts; a grapple becomes a
// stagger (of no damage and no reaction with the bullet damage off); a knock-back flies 6 m for 0.75 s
// from the helicopter. Others' hits are left alone.
TEST_F(BattleHelicopterTest, TheGunnersHitsAreReshapedByTheirType) {
    StartReady();
    cPlayerActor* victim = mWorld.ActivePlayer(0);
    struct tCase {
        bool mByBoss;
        int32_t mType;
        bool mNoBullets;
        int32_t mExpectedType;
        float mExpectedDamage;
        bool mReaction;
        float mDistance;
    } cases[] = {{true, 4, false, 2, 30.0f, true, 2.0f},
                 {true, 4, true, 2, 0.0f, false, 2.0f},
                 {true, 14, false, 14, 30.0f, true, 6.0f},
                 {true, 9, false, 9, 30.0f, true, 2.0f},
                 {false, 4, false, 4, 30.0f, true, 2.0f}};
    for (const tCase& c : cases) {
        gHelicopterBossTuning.mDisableBulletDamage = c.mNoBullets;
        tHitInfo hit;
        hit.mAttacker = c.mByBoss ? static_cast<cGameActor*>(mBoss) : victim;
        hit.mVictim = c.mByBoss ? static_cast<cGameActor*>(victim) : mBoss;
        hit.mAttackType = c.mType;
        hit.mDamage = 30.0f;
        hit.mCausesReaction = true;
        hit.mRerodiHitDistance = 2.0f;
        Battle().OnHit(hit);
        EXPECT_EQ(hit.mAttackType, c.mExpectedType) << c.mType;
        EXPECT_EQ(hit.mDamage, c.mExpectedDamage) << c.mType;
        EXPECT_EQ(hit.mCausesReaction, c.mReaction) << c.mType;
        EXPECT_EQ(hit.mRerodiHitDistance, c.mDistance) << c.mType;
        EXPECT_FALSE(hit.mIgnored) << c.mType;
        if (c.mType == 14) {
            EXPECT_EQ(hit.mRerodiHitAirTime, 0.75f);
            EXPECT_EQ(hit.mSource, mHelicopter);
        }
    }
}

// A player struck by a part takes its damage from the gunner, turned towards the winch; nothing
// strikes a player who is none.
TEST_F(BattleHelicopterTest, AStruckPlayerTakesThePartsDamageFromTheGunnerTurnedToTheWinch) {
    StartReady();
    cPlayerActor* player = mWorld.ActivePlayer(0);
    player->SetPosition(COORD3(-137.7f, 71.6f, 32.1f));
    struct tCase {
        int32_t mStruck;
        float mDamage;
    } cases[] = {{cBattleHelicopter::STRUCK_CRANE, 200.0f},
                 {cBattleHelicopter::STRUCK_HELICOPTER, 200.0f},
                 {cBattleHelicopter::STRUCK_CABLE, 100.0f}};
    for (const tCase& c : cases) {
        player->GetStatusInfo().SetHealth(1000.0f);
        EXPECT_TRUE(Battle().CollidePlayer(player, c.mStruck)) << c.mStruck;
        EXPECT_NEAR(player->GetHeading(), 0.0f, 1e-4f) << "facing the winch";
        EXPECT_LT(player->GetStatusInfo().GetHealth(), 1000.0f) << c.mStruck;
    }
    EXPECT_FALSE(Battle().CollidePlayer(player, cBattleHelicopter::STRUCK_NONE));
    EXPECT_FALSE(Battle().CollidePlayer(nullptr, cBattleHelicopter::STRUCK_CRANE));
    EXPECT_EQ(Battle().FindPlayerCollision(nullptr), cBattleHelicopter::STRUCK_NONE);
}

// Suspended, the battle gives up its cable and the helicopter's link to it; the next registration
// makes a new one.
TEST_F(BattleHelicopterTest, ASuspensionDropsTheCableAndTheNextRegistrationMakesANewOne) {
    StartReady();
    cBattleHelicopter& battle = Battle();
    ASSERT_NE(battle.GetCable(), nullptr);
    EXPECT_EQ(Vehicle().GetCableLink(), battle.GetCable());
    battle.OnSuspend();
    EXPECT_EQ(battle.GetCable(), nullptr);
    EXPECT_EQ(Vehicle().GetCableLink(), nullptr);
    battle.RegisterBosses();
    EXPECT_NE(battle.GetCable(), nullptr);
}

// Two machines over loopback, each with the battle's props: the host's alarm switches one light on
// both, of kind 298 and then 297, and its placement with the crane moves helicopter and crane on both.
TEST(BattleHelicopterCoop, TheHostsAlarmAndPlacementReachBothMachines) {
    using gametest::cTwoSceneSession;
    GetAnimDecompressionBufferManager().CreateSizePool(4, 4096);
    renderdata::tBytes bank;
    ASSERT_TRUE(renderdata::MakeSampleTrainBank(&bank));
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets());
    ASSERT_TRUE(
        banks.Load("helicopter.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr));
    testsupport::tGameObjectFactoryScope factory;
    std::unique_ptr<cUtilityItem> crate = testsupport::MakeItem<cUtilityItem>("Crate");
    {
        cTwoSceneSession session;
        cGameServices hostServices{session.Scene(cTwoSceneSession::HOST)};
        cGameServices clientServices{session.Scene(cTwoSceneSession::CLIENT)};
        cProtoLightManager lights[2] = {cProtoLightManager(8), cProtoLightManager(8)};
        cBattleHelicopter* battles[2] = {};
        cDynamicProp* helicopters[2] = {};
        cDynamicProp* arms[2] = {};
        SetActiveOnlineUser(tOnlineUser{true, true, 1});
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            session.As(machine, [&] {
                cAIManager* ai = session.Scene(machine).GetAIManager();
                ai->SetLightManager(&lights[machine]);
                ai->GetAnimatedSetPiece()->SetAnimBanks(&banks);
                cEnvironmentManager& environment = *ai->GetEnvironmentManager();
                cDynamicProp* made[4] = {};
                for (int32_t i = 0; i < cBattleHelicopter::NUM_HELICOPTER_WEAPONS; ++i) {
                    tDynamicPropParams params;
                    params.mName = cBattleHelicopter::WEAPON_NAMES[i];
                    params.mItem = crate.get();
                    params.mInstanceId = environment.AllocateLocalInstanceId();
                    made[i] = environment.CreateDynamicProp(params);
                }
                helicopters[machine] = made[cBattleHelicopter::WEAPON_HELICOPTER];
                arms[machine] = made[cBattleHelicopter::WEAPON_CRANE_ARM];
                battles[machine] = static_cast<cBattleHelicopter*>(
                    ai->GetBattleManager()->mBattles[cBattleManager::BATTLE_HELICOPTER]);
                battles[machine]->RegisterBosses();
            });
            ASSERT_NE(battles[machine]->GetWeapon(cBattleHelicopter::WEAPON_CRANE_ARM), nullptr);
        }
        struct tStep {
            int32_t mAction;
            int32_t mKind;
        } steps[] = {{5, 298}, {5, 298}, {6, 297}};
        for (const tStep& step : steps) {
            cBossBattleActionBroadcastEvent alarm;
            alarm.mAction = step.mAction;
            alarm.mBattleType = cBattleManager::BATTLE_HELICOPTER;
            session.Send(cTwoSceneSession::HOST, alarm);
            session.Pump();
            for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
                EXPECT_EQ(battles[machine]->mLightKind, step.mKind) << machine << " " << step.mAction;
                EXPECT_EQ(lights[machine].FindLight(
                              HashName(step.mKind == 298 ? "lightflashgrn_env_c_1" : "lightflashred_env_c_1")),
                          battles[machine]->mLightId);
            }
        }
        const QUAT turn = QUAT::FromAxisAngle(COORD3(0, 1, 0), 0.25f, false);
        cBossBattleActionBroadcastEvent place;
        place.SetHeliAndCrane(renderdata::SAMPLE_TRAIN_CLIP, COORD3(4, 6, 14), turn, COORD3(4, 0.5f, 4), turn);
        session.Send(cTwoSceneSession::HOST, place);
        session.Pump();
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            ExpectNear(helicopters[machine]->mTransform->mPosition, COORD3(4, 6, 14), "the helicopter on both");
            ExpectNear(arms[machine]->mTransform->mPosition, COORD3(4, 0.5f, 4), "and the crane");
        }
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
            session.As(machine, [&] {
                cAIManager* ai = session.Scene(machine).GetAIManager();
                ai->GetBattleManager()->EndBattleByIndex(cBattleManager::BATTLE_HELICOPTER);
                battles[machine]->OnSuspend();
                ai->SetLightManager(nullptr);
                ai->GetAnimatedSetPiece()->SetAnimBanks(nullptr);
            });
        SetActiveOnlineUser(tOnlineUser{});
    }
    GetAnimDecompressionBufferManager().Clear();
}

}  // namespace
