// Vodevida's per-frame tactics on the gunship battle's least form: Vodevida at the origin with the
// player as his target, a melee platform round him and the roof beyond. The flare strike's shells and
// timing, the off-target strike, the balcony props and his walk to one, his target score, and the
// flare's notifications, heard once: on the host or offline, in the gunship battle only, on two scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/contactlistener.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using bosslogictest::Place;
using Logic = cNPCAIVodevidaLogic;
using Block = cNPCAIVodevidaStateData;
constexpr int32_t GUNSHIP = 15;
constexpr int32_t GUNSHIP_LEVEL = 38;
constexpr float NOW = 100.0f;

using cTestVodevida = bosslogictest::tBossLogicProbe<cNPCAIVodevidaLogic>;

// One machine's gunship battle: its level, the running battle with the melee platform (-3..3 round the
// origin, 4 high) inside the roof (-20..20), Vodevida spawned and bound to his logic, the player his
// target; its props of the test's items.
struct tGunshipFight {
    void Start(cScene& scene) {
        mScene = &scene;
        scene.GetAIManager()->GetLevel()->SetLevel(GUNSHIP_LEVEL, 0, 0, 0, 0);
        Battles().StartBattle(GUNSHIP, 1);
        Battle().mReady = true;
        Battle().mElapsed = NOW;
        Square(mPlatform, 3.0f);
        Square(mRoof, 20.0f);
        Battle().mMeleeZone = &mPlatform;
        Battle().mAllowableZone = &mRoof;
        mBoss = bosslogictest::SpawnNPC(scene, mBossDefinition, 2);
        ASSERT_NE(mBoss, nullptr);
        Battle().RegisterBosses();
        for (int32_t i = 1; i < 4; ++i) scene.GetActorManager()->GetPlayer(i)->SetInactive(true);
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic = std::make_unique<cTestVodevida>(&scene);
        mLogic->SetKind(Logic::KIND);
        bosslogictest::SetSceneNow(scene, NOW);
        // His mover and his first state, as the NPC AI and the host's event would give them a client.
        mBoss->GetStatusInfo().mBossMover = &bosslogictest::Info(mBoss).mMover;
        ApplyBossStateChange(mBoss, nullptr, Logic::STATE_IDLE, NOW, false, NOW);
        tActorCommand command;
        // A client's logic waits for the host's events; bound to its boss it hears the notifications.
        if (!mLogic->Execute(mBoss, &command)) { ASSERT_TRUE(mLogic->BindBoss(mBoss)); }
        mPlayer = mLogic->GetTarget() != nullptr ? mLogic->GetTarget() : scene.GetPlayer(scene.GetLocalUserPlayer());
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Data(), nullptr);
    }
    void Stop() {
        if (mScene != nullptr) Battles().EndBattleByIndex(GUNSHIP);
    }
    static void Square(cMarkedZone& zone, float half) {
        const COORD3 corners[] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
        for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) zone.mPoints[i] = corners[i];
        zone.mHeight = 4.0f;
    }
    cBattleManager& Battles() { return *mScene->GetAIManager()->GetBattleManager(); }
    cBattleGunship& Battle() { return *static_cast<cBattleGunship*>(Battles().mBattles[GUNSHIP]); }
    cEnvironmentManager& Environment() { return *mScene->GetAIManager()->GetEnvironmentManager(); }
    Block* Data() { return mLogic->Block(); }
    tBossTargetCandidate& Target() { return *bosslogictest::Info(mBoss).FindCandidate(mPlayer); }
    // A prop of the named item at the point; its instance id, -1 when none was made.
    int32_t SpawnProp(const char* item, const COORD3& at) {
        tPropSpawnRequest request;
        request.Set(item, at, 0, 0);
        const int32_t id = Environment().RequestSpawnProp(request, __FILE__, __LINE__);
        cDynamicProp* prop = Environment().GetDynamicPropByInstanceId(id);
        if (prop == nullptr || prop->mTransform == nullptr) return -1;
        prop->mTransform->mPosition = at;
        return id;
    }
    // The thrown flare, lying at the point.
    cDynamicProp* SpawnFlare(const COORD3& at) {
        const int32_t id = SpawnProp(Logic::FLARE_ITEM, at);
        cDynamicProp* flare = Environment().GetDynamicPropByInstanceId(id);
        if (flare == nullptr) return nullptr;
        flare->mTransform->mFlag |= Logic::FLARE_PROP_FLAG;
        Data()->mFlarePropId = id;
        Data()->FlareInFlight() = true;
        return flare;
    }

    cScene* mScene = nullptr;
    cMarkedZone mPlatform, mRoof;
    bosslogictest::cBossCharacter mBossDefinition{"cast_vodevida_boss", Logic::KIND};
    std::unique_ptr<cTestVodevida> mLogic;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
};

// The items the fights' props are made of.
struct tFightItems {
    tFightItems() {
        for (const char* name : {Logic::FLARE_ITEM, "Crate", "dufflebag"})
            mItems.push_back(testsupport::MakeItem<cUtilityItem>(name));
        for (auto& item : mItems) mManager.AddTopLevel(item.get());
        cItemManager::SetInstance(&mManager);
    }
    ~tFightItems() { cItemManager::SetInstance(nullptr); }
    std::vector<std::unique_ptr<cUtilityItem>> mItems;
    testsupport::cBorrowedItems mManager;
};

class VodevidaTacticsTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gVodevidaBossTuning;
        mFight.Start(mWorld.Scene());
    }
    void TearDown() override {
        mFight.Stop();
        gVodevidaBossTuning = mSavedTuning;
    }
    tVodevidaBossTuning mSavedTuning;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    tFightItems mItems;
    tGunshipFight mFight;
};

}  // namespace

// When the strike time passes, a line strike at the flare: 3 shells (gunship_max_shots) below a third
// of his health, else 1 (gunship_min_shots), owned by the target once the flare was picked up, else by
// the gunship's actor; the flare is destroyed. A flare that has gone makes no strike; a cleared time
// (-1) never passes. The id and the time are cleared after every strike.
TEST_F(VodevidaTacticsTest, TheFlareStrikeFollowsTheBossesHealthAndNeedsItsFlare) {
    struct tCase {
        const char* mWhat;
        float mHealthFraction;
        bool mFlare;
        bool mOwnerIsTarget;
        float mStrikeTime;
        int32_t mShells;  // 0: no strike
    } cases[] = {
        {"healthy: the fewest shells", 0.5f, true, false, NOW - 0.1f, 1},
        {"low: the most shells", 0.3f, true, false, NOW - 0.1f, 3},
        {"at the step-up itself: the fewest", 0.33f, true, true, NOW - 0.1f, 1},
        {"owned by the target", 0.2f, true, true, NOW - 0.1f, 3},
        {"not yet due", 0.2f, true, false, NOW + 0.1f, 0},
        {"cleared, never due", 0.2f, true, false, -1.0f, 0},
        {"the flare gone: no strike", 0.2f, false, false, NOW - 0.1f, 0},
    };
    const float health = mFight.mBossDefinition.mHealthAmount;
    for (const tCase& c : cases) {
        mFight.mLogic->GetCoordinator().mBarrage.mRequest = tGunshipBarrageRequest();
        mFight.mBoss->GetStatusInfo().SetHealth(health * c.mHealthFraction);
        cDynamicProp* flare = c.mFlare ? mFight.SpawnFlare({5.0f, 0.0f, 5.0f}) : nullptr;
        if (!c.mFlare) mFight.Data()->mFlarePropId = 4000;  // an id no prop has
        mFight.Data()->StrikeOwnerIsTarget() = c.mOwnerIsTarget;
        mFight.Data()->mFlareStrikeTime = c.mStrikeTime;
        mFight.mLogic->UpdateFlareStrike();
        const tGunshipBarrageRequest& request = mFight.mLogic->GetCoordinator().mBarrage.mRequest;
        EXPECT_EQ(request.mCount, c.mShells) << c.mWhat;
        const bool due = c.mStrikeTime >= 0.0f && c.mStrikeTime < NOW;
        if (c.mShells > 0) {
            EXPECT_EQ(request.mOwner.Get(), c.mOwnerIsTarget ? mFight.mPlayer : mFight.Battle().GetGunshipActor())
                << c.mWhat;
            EXPECT_NEAR((request.mTargetPosition - COORD3(5.0f, 0.0f, 5.0f)).Length(), 0.0f, 1e-5f) << c.mWhat;
        }
        if (due) {
            EXPECT_EQ(mFight.Data()->mFlarePropId, BOSS_NO_ID) << c.mWhat;
            EXPECT_EQ(mFight.Data()->mFlareStrikeTime, -1.0f) << c.mWhat;
        } else {
            EXPECT_EQ(mFight.Data()->mFlarePropId, c.mFlare ? flare->GetInstanceId() : BOSS_NO_ID)
                << c.mWhat << ": a gone flare is forgotten every frame";
        }
        mFight.Data()->mFlarePropId = BOSS_NO_ID;
    }
}

// The target on the melee platform for more than 7 s asks the coordinator for an off-target strike,
// and again only once 7 more seconds have passed.
TEST_F(VodevidaTacticsTest, AnOffTargetStrikeComesAfterSevenSecondsOnThePlatformAtMostEverySeven) {
    cGunshipCoordinator& coordinator = mFight.mLogic->GetCoordinator();
    mFight.Data()->mTargetZoneClass = GUNSHIP_ZONE_MELEE;
    tBossConditionClock& inReach = mFight.Target().mInArea;
    inReach.mFalseTime = NOW;
    struct tStep {
        float mAt;
        bool mRequested;
    } steps[] = {{NOW + 6.9f, false},  {NOW + 7.1f, true},  {NOW + 8.0f, false},
                 {NOW + 14.0f, false}, {NOW + 14.2f, true}, {NOW + 20.0f, false}};
    for (const tStep& step : steps) {
        inReach.mTrueTime = step.mAt;
        coordinator.mOffTargetRequest = false;
        mFight.mLogic->SetClock(step.mAt);
        mFight.mLogic->UpdateOffTargetStrike();
        EXPECT_EQ(coordinator.mOffTargetRequest, step.mRequested) << step.mAt;
        if (step.mRequested) {
            EXPECT_EQ(coordinator.mOffTargetActor.Get(), mFight.mPlayer);
        }
    }
    // Off the platform, never.
    mFight.Data()->mTargetZoneClass = GUNSHIP_ZONE_SAFE;
    coordinator.mOffTargetRequest = false;
    mFight.mLogic->SetClock(NOW + 40.0f);
    mFight.mLogic->UpdateOffTargetStrike();
    EXPECT_FALSE(coordinator.mOffTargetRequest);
}

// The balcony keeps at most eight props lying on the melee platform, never a "dufflebag", oldest first,
// and lets go of one that is held or leaves. With nobody in reach for more than 2 s and a prop there
// longer than "prop_on_balcony_time", Vodevida walks to the prop (move request 0) before any approach.
TEST_F(VodevidaTacticsTest, TheBalconyTracksPropsButTheDufflebagAndHeWalksToTheOldest) {
    cBalconyPropTracker& balcony = mFight.mLogic->GetBalcony();
    const int32_t bag = mFight.SpawnProp("dufflebag", {1.0f, 0.5f, 1.0f});
    const int32_t off = mFight.SpawnProp("Crate", {10.0f, 0.5f, 10.0f});  // on the roof, off the balcony
    std::vector<int32_t> crates;
    for (int32_t i = 0; i < 10; ++i) crates.push_back(mFight.SpawnProp("Crate", {-2.0f + 0.4f * i, 0.5f, -1.0f}));
    ASSERT_GE(bag, 0);
    ASSERT_GE(off, 0);
    balcony.Update(mFight.mScene, &mFight.Battle(), NOW);
    ASSERT_EQ(balcony.mCount, cBalconyPropTracker::CAPACITY);
    for (int32_t i = 0; i < balcony.mCount; ++i) {
        EXPECT_NE(balcony.mEntries[i].mPropId, bag) << "never the dufflebag";
        EXPECT_NE(balcony.mEntries[i].mPropId, off);
        EXPECT_EQ(balcony.mEntries[i].mTime, NOW);
    }
    // One taken away: the slot goes to a newer prop, which sorts after the older ones.
    const int32_t first = balcony.mEntries[0].mPropId;
    mFight.Environment().GetDynamicPropByInstanceId(first)->mTransform->mPosition = COORD3(12.0f, 0.5f, 0.0f);
    balcony.Update(mFight.mScene, &mFight.Battle(), NOW + 1.0f);
    ASSERT_EQ(balcony.mCount, cBalconyPropTracker::CAPACITY);
    EXPECT_FALSE(balcony.IsTracked(first));
    EXPECT_EQ(balcony.mEntries[7].mTime, NOW + 1.0f);
    EXPECT_EQ(balcony.GetKickCandidate(NOW + 4.0f, 5.0f), -1) << "not lain long enough";

    // Nobody in reach since 3 s ago, the target out of sight and on the roof (approach-ready): the
    // oldest prop, lain past 5 s, comes first.
    const float later = NOW + 6.0f;
    mFight.mLogic->SetClock(later);
    Place(mFight.mPlayer, {15.0f, 0.0f, 0.0f});
    mFight.Target().mInArea = {later - 3.0f, later - 0.1f};
    mFight.Target().mVisible = {later - 2.0f, later - 0.1f};
    mFight.mLogic->UpdateZoneClasses();
    mFight.Data()->mMoveRequest = Block::MOVE_NONE;
    mFight.mLogic->UpdateEngagement();
    const int32_t oldest = balcony.mEntries[0].mPropId;
    EXPECT_EQ(mFight.Data()->mKickPropId, oldest);
    EXPECT_EQ(mFight.Data()->mMoveRequest, Block::MOVE_TO_POINT) << "he walks to the prop";
    const COORD3 prop = mFight.Environment().GetDynamicPropByInstanceId(oldest)->mTransform->mPosition;
    EXPECT_LT(std::hypot(mFight.Data()->mMovePoint.x - prop.x, mFight.Data()->mMovePoint.z - prop.z), 1.01f);
    // The next frame, with no move asked for, he means to kick it.
    mFight.Data()->mMoveRequest = Block::MOVE_NONE;
    mFight.mLogic->UpdateEngagement();
    EXPECT_EQ(mFight.Data()->mMeleeType, Block::MELEE_KICK_PROP);

    // Someone in reach a second ago: not free, no kick.
    mFight.Target().mInArea = {later - 1.0f, later - 0.1f};
    mFight.Data()->mKickPropId = BOSS_NO_ID;
    mFight.Data()->mMoveRequest = Block::MOVE_NONE;
    mFight.mLogic->UpdateEngagement();
    EXPECT_EQ(mFight.Data()->mKickPropId, BOSS_NO_ID);
    EXPECT_NE(mFight.Data()->mMeleeType, Block::MELEE_KICK_PROP);
}

// The score: the base's, with the proximity term 60 on the melee platform, 30 on the roof and 0 off
// it, the visibility term left out of a player's sum; a boss scores -1.
TEST_F(VodevidaTacticsTest, HisTargetScoreFavoursThePlatformThenTheRoof) {
    tBossTargetCandidate& candidate = mFight.Target();
    struct tCase {
        COORD3 mAt;
        int32_t mProximity;
    } cases[] = {{{1.0f, 0.0f, 1.0f}, 60}, {{10.0f, 0.0f, 0.0f}, 30}, {{50.0f, 0.0f, 0.0f}, 0}};
    for (const tCase& c : cases) {
        Place(mFight.mPlayer, c.mAt);
        candidate.mDistanceSq = c.mAt.x * c.mAt.x + c.mAt.z * c.mAt.z;
        candidate.mVisible = {NOW, NOW - 1.0f};
        mFight.mLogic->cNPCAIBossLogic::ScoreTarget(candidate);
        const int32_t base = candidate.mDistanceScore;
        mFight.mLogic->ScoreTarget(candidate);
        EXPECT_EQ(candidate.mDistanceScore, c.mProximity == 0 ? 0 : base + c.mProximity) << c.mAt.x;
        EXPECT_EQ(candidate.mScore, candidate.mBattleZoneScore + candidate.mVsBossExcessiveScore +
                                        candidate.mVsBossScore + candidate.mDistanceScore + 1)
            << "no visibility term " << c.mAt.x;
    }
    tBossTargetCandidate* own = bosslogictest::Info(mFight.mBoss).FindCandidate(mFight.mBoss);
    ASSERT_NE(own, nullptr);
    mFight.mLogic->ScoreTarget(*own);
    EXPECT_EQ(own->mScore, -1);
}

// A player's blow on him, heard on the host in his battle: a close hit in Taunt or Shoot asks for a
// dodge; a blocked blow with a weapon from his target, while he lives, opens a parry; a knockdown needs
// his hit flag. Every blow is logged in the attacker's candidate.
TEST_F(VodevidaTacticsTest, APlayersBlowsAskForADodgeOrAParry) {
    cProp* weapon = mFight.Environment().GetPropByInstanceId(mFight.SpawnProp("Crate", {1.0f, 0.0f, 1.0f}));
    ASSERT_NE(weapon, nullptr);
    struct tCase {
        const char* mWhat;
        int32_t mState;
        int32_t mHitType;
        bool mWeapon;
        bool mDodge, mParry;
    } cases[] = {
        {"close hit in Taunt", Logic::STATE_TAUNT, 4, false, true, false},
        {"close hit in Shoot", Logic::STATE_SHOOT, 4, false, true, false},
        {"close hit in Idle", Logic::STATE_IDLE, 4, false, false, false},
        {"blocked with a weapon", Logic::STATE_IDLE, 13, true, false, true},
        {"blocked bare-handed", Logic::STATE_IDLE, 13, false, false, false},
    };
    for (const tCase& c : cases) {
        ApplyBossStateChange(mFight.mBoss, nullptr, c.mState, NOW, false, NOW);
        mFight.mLogic->mDodgeRequest = false;
        mFight.Data()->ParryOpportunity() = false;
        mFight.Data()->KnockdownRequest() = false;
        mFight.mBoss->GetStatusInfo().mHitFlag = false;
        const int32_t logged = mFight.Target().mFirstList.CountInRange(0.0f, 1e20f, -1.0f, 1e20f);
        mFight.mLogic->OnWeaponHitObjectB(mFight.mPlayer, mFight.mBoss, c.mWeapon ? weapon : nullptr, c.mHitType,
                                          5.0f, nullptr);
        EXPECT_EQ(mFight.mLogic->mDodgeRequest, c.mDodge) << c.mWhat;
        EXPECT_EQ(mFight.Data()->ParryOpportunity(), c.mParry) << c.mWhat;
        EXPECT_FALSE(mFight.Data()->KnockdownRequest()) << c.mWhat << ": no hit flag, no knockdown";
        EXPECT_EQ(mFight.Target().mFirstList.CountInRange(0.0f, 1e20f, -1.0f, 1e20f), logged + 1) << c.mWhat;
    }
}

// ---- The flare's notifications on two machines ----

namespace {

class VodevidaNotificationsSession : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gVodevidaBossTuning;
        for (int32_t machine : {HOST, CLIENT})
            mSession.As(machine, [&] { mFights[machine].Start(mSession.Scene(machine)); });
    }
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT}) mSession.As(machine, [&] { mFights[machine].Stop(); });
        gVodevidaBossTuning = mSavedTuning;
    }
    // The same notification heard on each machine by its own logic.
    template <class F>
    void OnBoth(F&& hear) {
        for (int32_t machine : {HOST, CLIENT}) mSession.As(machine, [&] { hear(mFights[machine]); });
    }
    static constexpr int32_t HOST = gametest::cTwoSceneSession::HOST;
    static constexpr int32_t CLIENT = gametest::cTwoSceneSession::CLIENT;
    tVodevidaBossTuning mSavedTuning;
    testsupport::tGameObjectFactoryScope mFactory;
    tFightItems mItems;
    gametest::cTwoSceneSession mSession;
    tGunshipFight mFights[2];
};

tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }

}  // namespace

// The flare lands on a floor (normal up above 0.70710677): the strike is timed 1.6 s on, once, on the
// host only; a steep slope starts nothing; a pick-up puts the strike off by 3.2 s once. In another
// battle nothing is heard.
TEST_F(VodevidaNotificationsSession, TheFlaresNotificationsActOnceOnTheHostInTheGunshipBattle) {
    cDynamicProp* flares[2] = {};
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] { flares[machine] = mFights[machine].SpawnFlare({4.0f, 0.0f, 4.0f}); });
    ASSERT_NE(flares[HOST], nullptr);
    ASSERT_NE(flares[CLIENT], nullptr);
    tCollisionReport steep, floor;
    steep.mNormal = COORD3(0.71f, 0.70f, 0.0f);
    floor.mNormal = COORD3(0.0f, 1.0f, 0.0f);
    OnBoth([&](tGunshipFight& fight) {
        fight.mLogic->OnPropHitWorld(Word(flares[&fight - mFights]), 0, Word(&steep), 0);
    });
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mFights[machine].Data()->mFlareStrikeTime, -1.0f) << "a slope steeper than 45 degrees " << machine;
        EXPECT_TRUE(mFights[machine].Data()->FlareInFlight());
    }
    OnBoth([&](tGunshipFight& fight) {
        fight.mLogic->OnPropHitWorld(Word(flares[&fight - mFights]), 0, Word(&floor), 0);
    });
    EXPECT_NEAR(mFights[HOST].Data()->mFlareStrikeTime, NOW + 1.6f, 1e-4f);
    EXPECT_FALSE(mFights[HOST].Data()->FlareInFlight());
    EXPECT_EQ(mFights[CLIENT].Data()->mFlareStrikeTime, -1.0f) << "the client hears nothing";
    EXPECT_TRUE(mFights[CLIENT].Data()->FlareInFlight());
    // Landing again once it rests: it waits no more, so nothing moves.
    OnBoth([&](tGunshipFight& fight) {
        fight.mLogic->OnPropHitWorld(Word(flares[&fight - mFights]), 0, Word(&floor), 0);
    });
    EXPECT_NEAR(mFights[HOST].Data()->mFlareStrikeTime, NOW + 1.6f, 1e-4f);

    // Picked up: 3.2 s later, once; the strike is then the target's.
    for (int32_t pickUps = 0; pickUps < 2; ++pickUps)
        OnBoth(
            [&](tGunshipFight& fight) { fight.mLogic->OnPlayerTookObject(fight.mPlayer, flares[&fight - mFights]); });
    EXPECT_NEAR(mFights[HOST].Data()->mFlareStrikeTime, NOW + 1.6f + 3.2f, 1e-4f);
    EXPECT_TRUE(mFights[HOST].Data()->StrikeOwnerIsTarget());
    EXPECT_EQ(mFights[CLIENT].Data()->mFlareStrikeTime, -1.0f);
    EXPECT_FALSE(mFights[CLIENT].Data()->FlarePickedUp());

    // Another battle running: the host hears nothing either.
    mSession.As(HOST, [&] {
        tGunshipFight& fight = mFights[HOST];
        fight.Data()->FlareInFlight() = true;
        fight.Data()->mFlareStrikeTime = -1.0f;
        fight.Battle().mState = cBattleInterface::STATE_ENDED;
        fight.mLogic->OnPropHitWorld(Word(flares[HOST]), 0, Word(&floor), 0);
        EXPECT_EQ(fight.Data()->mFlareStrikeTime, -1.0f);
        fight.Battle().mState = cBattleInterface::STATE_RUNNING;
    });
}

// The flare striking another prop while neither is held times the strike too; a held flare does not.
TEST_F(VodevidaNotificationsSession, TheFlareStrikingAPropLandsItOnTheHostOnly) {
    cDynamicProp* flares[2] = {};
    cDynamicProp* crates[2] = {};
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] {
            flares[machine] = mFights[machine].SpawnFlare({4.0f, 0.0f, 4.0f});
            crates[machine] = mFights[machine].Environment().GetDynamicPropByInstanceId(
                mFights[machine].SpawnProp("Crate", {4.0f, 0.0f, 4.5f}));
        });
    ASSERT_NE(crates[HOST], nullptr);
    ASSERT_NE(crates[CLIENT], nullptr);
    OnBoth([&](tGunshipFight& fight) {
        const int32_t machine = static_cast<int32_t>(&fight - mFights);
        fight.mLogic->OnPropHitActor(Word(crates[machine]), Word(flares[machine]), 0);
    });
    EXPECT_NEAR(mFights[HOST].Data()->mFlareStrikeTime, NOW + 1.6f, 1e-4f);
    EXPECT_EQ(mFights[CLIENT].Data()->mFlareStrikeTime, -1.0f);
}
