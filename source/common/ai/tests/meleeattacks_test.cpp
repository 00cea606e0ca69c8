// The combat manager's melee attack frames: the stages a frame runs, the damage, reactions, magnitude,
// direction clamp and immunity rules, the once-per-animation rule for props, and the held-zombie and
// field-goal-kick stages in a game scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/gameactors/goals/propgoals.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/tests/camerashakeprobe.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// A combat manager that notes the stages a frame reaches, in order.
class cStageRecorder : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    void WornItemAttack(cGameActor*, const tAttackInfo&) override { mStages += "worn "; }
    void WeaponSwingSweep(cGameActor*, const tAttackInfo&) override { mStages += "weapon "; }
    void LimbSweep(cGameActor*, const tAttackInfo&) override { mStages += "limbs "; }
    void StompAttack(cGameActor*, const tAttackInfo&) override { mStages += "stomp "; }
    void FieldGoalKick(cGameActor*, const tAttackInfo&) override { mStages += "kick "; }
    void GrabZombie(cGameActor*, const tAttackInfo&) override { mStages += "grab "; }
    void ReleaseGrabbedZombie(cGameActor*) override { mStages += "release "; }
    void HeldZombieMelee(cGameActor*, const tAttackInfo&) override { mStages += "held "; }
    void RadiusAttack(cGameActor*, const tAttackInfo&) override { mStages += "radius "; }
    std::string mStages;
};

class MeleeAttacks : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->ActivePlayer(0);
        mCombat = mWorld->Scene().GetAIManager()->GetCombatManager();
        ASSERT_NE(mCombat, nullptr);
        gUnarmedMoveDamage = 20.0f;
        mWorld->Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
            if (gSent != nullptr) gSent->push_back(event.mBroadcastType);
            if (event.mBroadcastType == cActorHitActorBroadcastEvent::TYPE && gActorDamage != nullptr)
                gActorDamage->push_back(static_cast<const cActorHitActorBroadcastEvent&>(event).mDamage);
            if (event.mBroadcastType == cZombieHealthChangeBroadcastEvent::TYPE && gHealth != nullptr) {
                const auto& health = static_cast<const cZombieHealthChangeBroadcastEvent&>(event);
                gHealth->push_back(health.mAttackType);
            }
        });
        gSent = &mSent;
        gHealth = &mHealthTypes;
        gActorDamage = &mActorDamage;
    }
    void TearDown() override {
        mWorld->Broadcasts().SetSendObserver(nullptr);
        gSent = nullptr;
        gHealth = nullptr;
        gActorDamage = nullptr;
        gUnarmedMoveDamage = 20.0f;
        mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
        mZombies.clear();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    int32_t CountSent(int32_t type) const {
        int32_t count = 0;
        for (int32_t sent : mSent) count += sent == type;
        return count;
    }
    void SetState(int32_t state) {
        cAnimStateController* main = mPlayer->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
        ASSERT_NE(main, nullptr);
        main->mCurrentState = state;
    }
    testsupport::cLoneZombie* Zombie(const COORD3& at, float health) {
        mZombies.push_back(std::make_unique<testsupport::cLoneZombie>(&mWorld->Scene(),
                                                                      static_cast<int32_t>(mZombies.size())));
        mZombies.back()->StorePosition(at);
        mZombies.back()->SetHealth(health);
        return mZombies.back().get();
    }

    static inline std::vector<int32_t>* gSent = nullptr;
    static inline std::vector<int32_t>* gHealth = nullptr;
    static inline std::vector<float>* gActorDamage = nullptr;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cPlayerActor* mPlayer = nullptr;
    cCombatManager* mCombat = nullptr;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    std::vector<int32_t> mSent;
    std::vector<int32_t> mHealthTypes;
    std::vector<float> mActorDamage;
    bool mOwnFactory = false;
};

// The stages run in their order, each under its flag: the limb sweep takes a push-aside attack
// without a radius only under event 48, a stomp named "fieldgoalkick" is the kick and never the stomp,
// the radius attack runs only when no held-zombie melee does, and a remote actor's frame runs nothing.
TEST_F(MeleeAttacks, AFrameRunsItsStagesInOrderUnderTheirFlags) {
    cStageRecorder combat(&mWorld->Scene());
    struct tCase {
        const char* mWhat;
        void (*mSet)(tAttackInfo&);
        bool mBoss;
        const char* mStages;
    };
    const tCase cases[] = {
        {"every flag", [](tAttackInfo& a) {
             a.mWearableAttack = a.mWeaponAttack = a.mHandToHandAttack = a.mStompAttack = true;
             a.mGrabAndGrappleZombie = a.mReleaseGrabbedZombie = a.mRadiusAttack = true;
         }, false, "worn weapon limbs stomp grab release radius "},
        {"a held-zombie melee instead of the radius", [](tAttackInfo& a) {
             a.mIsGrabZombieFromFrontMelee = a.mRadiusAttack = true;
         }, false, "held "},
        {"from behind", [](tAttackInfo& a) { a.mIsGrabZombieFromBehindMelee = true; }, false, "held "},
        {"push-aside under 48", [](tAttackInfo& a) { a.mPushAsideAttack = true; }, false, "limbs "},
        {"push-aside under 69", [](tAttackInfo& a) { a.mPushAsideAttack = true; }, true, ""},
        {"push-aside with a radius", [](tAttackInfo& a) { a.mPushAsideAttack = a.mRadiusAttack = true; }, false,
         "radius "},
        {"hand to hand under 69", [](tAttackInfo& a) { a.mHandToHandAttack = true; }, true, "limbs "},
        {"the field-goal kick", [](tAttackInfo& a) {
             a.mStompAttack = true;
             a.mAttackType = cCombatManager::ATTACK_FIELD_GOAL_KICK;
         }, false, "kick "},
        {"a plain stomp", [](tAttackInfo& a) { a.mStompAttack = true; }, false, "stomp "},
    };
    for (const tCase& c : cases) {
        tAttackInfo attack;
        c.mSet(attack);
        combat.mStages.clear();
        if (c.mBoss)
            combat.HandleNPCAttackEvent(mPlayer, &attack);
        else
            combat.HandleAttackEvent(mPlayer, &attack);
        EXPECT_EQ(combat.mStages, c.mStages) << c.mWhat;
    }
    tAttackInfo all;
    all.mWeaponAttack = all.mHandToHandAttack = all.mRadiusAttack = true;
    mPlayer->mNotLocallyControlled = true;
    combat.mStages.clear();
    combat.HandleAttackEvent(mPlayer, &all);
    mPlayer->mNotLocallyControlled = false;
    EXPECT_EQ(combat.mStages, "") << "another machine drives the actor";
}

// The AI manager's attack operations reach the combat manager's dispatch as events 48 and 69.
TEST_F(MeleeAttacks, TheAttackWindowsFramesReachTheCombatManager) {
    tAttackInfo attack;
    const int32_t before = mCombat->GetAttackFrameCount();
    mWorld->Scene().GetAIManager()->UpdateAttack(mPlayer, attack);
    mWorld->Scene().GetAIManager()->UpdateRerodipathAttack(mPlayer, attack);
    EXPECT_EQ(mCombat->GetAttackFrameCount(), before + 2);
}

// Bare hands: the unarmed move's damage lifted by the combat rank, twice it at rank 7 and no more for a
// rank beyond it from a save; a held weapon: its action's damage, else its own, else 25 (0 while
// minigame 4 runs); nothing in the no-damage states.
TEST_F(MeleeAttacks, TheMeleeDamageFollowsTheRankTheWeaponAndItsAction) {
    struct tRank {
        int32_t mRank;
        float mDamage;
    };
    for (const tRank& r : {tRank{1, 20.0f}, tRank{4, 30.0f}, tRank{7, 40.0f}, tRank{12, 40.0f}, tRank{-5, 20.0f}}) {
        mCombat->SetCombatRank(r.mRank);
        EXPECT_FLOAT_EQ(mCombat->GetMeleeDamage(mPlayer), r.mDamage) << "rank " << r.mRank;
    }
    // The unarmed move's damage is the power the attack goal gives the move it starts (the haymaker's 45).
    mCombat->SetCombatRank(1);
    propgoals::SetMovePower(45.0f);
    EXPECT_FLOAT_EQ(mCombat->GetMeleeDamage(mPlayer), 45.0f) << "the attack goal's move power";
    propgoals::SetMovePower(propgoals::INITIAL_MOVE_POWER);
    // The strength attribute lifts it by its scaled value.
    cPlayerAttributes* attributes = mWorld->Scene().GetPlayerAttributes(0);
    ASSERT_NE(attributes, nullptr);
    attributes->SetLevel(15, 2);
    mCombat->SetCombatRank(7);
    const float scaled = attributes->GetScaledAttribute(15);
    EXPECT_FLOAT_EQ(mCombat->GetMeleeDamage(mPlayer), 40.0f * (scaled + 1.0f));
    attributes->SetLevel(15, 0);
    mCombat->SetCombatRank(1);
    cPlayerWeaponItem weapon;
    cDynamicProp* prop = mWorld->MakeProp("SampleWeapon", &weapon);
    ASSERT_NE(prop, nullptr);
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    tItemAction& action = const_cast<tItemAction&>(*weapon.GetOwnAction(2));
    struct tWeaponCase {
        float mItem;
        int32_t mAction;
        float mActionDamage;
        int32_t mMinigame;
        float mDamage;
    };
    const tWeaponCase cases[] = {
        {30.0f, -1, 0.0f, cMiniGameManager::MINIGAME_NONE, 30.0f},
        {30.0f, 2, 55.0f, cMiniGameManager::MINIGAME_NONE, 55.0f},
        {0.0f, -1, 0.0f, cMiniGameManager::MINIGAME_NONE, 25.0f},
        {0.0f, 2, 0.0f, cMiniGameManager::MINIGAME_NONE, 25.0f},
        {0.0f, 2, 0.0f, 4, 0.0f},
    };
    cMiniGameManager* minigames = mWorld->Scene().GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    for (const tWeaponCase& c : cases) {
        weapon.mMaxDamageDealtPerAttack = c.mItem;
        action.mAttackDamage = c.mActionDamage;
        status.mCurrentAction = c.mAction;
        minigames->SetCurrentMiniGame(c.mMinigame);
        EXPECT_FLOAT_EQ(mCombat->GetMeleeDamage(mPlayer), c.mDamage)
            << c.mItem << " " << c.mAction << " " << c.mActionDamage << " " << c.mMinigame;
    }
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    status.mCurrentAction = -1;
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    prop->mItemDef = nullptr;  // the definition ends with the test, the prop with the world
}

// The held weapon's action decides first (missing, no button or no animation: reaction 1; its -1
// keeps the block's); a push-aside block skips the weapon; without a block the reaction is 1; a
// block's "none" is carried as itself.
TEST_F(MeleeAttacks, TheAttackReactionComesFromTheWeaponsActionElseTheBlock) {
    cPlayerWeaponItem weapon;
    cDynamicProp* prop = mWorld->MakeProp("SampleWeapon", &weapon);
    ASSERT_NE(prop, nullptr);
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    tItemAction& action = const_cast<tItemAction&>(*weapon.GetOwnAction(0));
    tAttackInfo block;
    block.mHitReaction = 5;
    block.mFatalReaction = 8;
    tAttackInfo none;
    none.mHitReaction = tAttackInfo::NO_HIT_REACTION;
    none.mFatalReaction = tAttackInfo::NO_HIT_REACTION;
    tAttackInfo shove = block;
    shove.mPushAsideAttack = true;
    struct tCase {
        const char* mWhat;
        bool mHeld;
        int32_t mIndex, mButton, mState, mReaction, mFatal;
        const tAttackInfo* mBlock;
        int32_t mExpected, mExpectedFatal;
    };
    const tCase cases[] = {
        {"no weapon", false, 0, 0, 100, 3, 4, &block, 5, 8},
        {"no weapon, no block", false, 0, 0, 100, 3, 4, nullptr, 1, 1},
        {"the action's own", true, 0, 0, 100, 3, 4, &block, 3, 4},
        {"the action keeps the block's", true, 0, 0, 100, -1, -1, &block, 5, 8},
        {"an action without a button", true, 0, 95, 100, 3, 4, &block, 1, 1},
        {"an action without an animation", true, 0, 0, 891, 3, 4, &block, 1, 1},
        {"an action index beyond the table", true, 20, 0, 100, 3, 4, &block, 1, 1},
        {"no action played", true, -1, 0, 100, 3, 4, &block, 5, 8},
        {"a push-aside block", true, 0, 0, 100, 3, 4, &shove, 5, 8},
        {"a block of none", false, 0, 0, 100, 3, 4, &none, 87, 87},
    };
    for (const tCase& c : cases) {
        if (c.mHeld)
            status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
        else
            status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
        status.mCurrentAction = c.mIndex;
        action.mButton = c.mButton;
        action.mDesiredState = c.mState;
        action.mHitReaction = c.mReaction;
        action.mFatalHitReaction = c.mFatal;
        EXPECT_EQ(cCombatManager::GetAttackReaction(mPlayer, c.mBlock, false), c.mExpected) << c.mWhat;
        EXPECT_EQ(cCombatManager::GetAttackReaction(mPlayer, c.mBlock, true), c.mExpectedFatal) << c.mWhat;
    }
    status.mCurrentAction = -1;
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    prop->mItemDef = nullptr;
}

// The magnitude runs from the block's minimum at rank 1 to its maximum at rank 7.
TEST_F(MeleeAttacks, TheHitMagnitudeIsTheBlocksRangeLerpedByTheRank) {
    tAttackInfo attack;
    attack.mMinHitMagnitude = 1.0f;
    attack.mMaxHitMagnitude = 3.0f;
    for (const auto& [rank, magnitude] : {std::pair{1, 1.0f}, std::pair{4, 2.0f}, std::pair{7, 3.0f}}) {
        mCombat->SetCombatRank(rank);
        EXPECT_FLOAT_EQ(mCombat->GetHitMagnitude(attack), magnitude) << rank;
    }
    mCombat->SetCombatRank(1);
}

// A direction within 65 degrees of the heading stays; beyond it, the unit vector 65 degrees to the
// side it lay on.
TEST(MeleeHitDirection, ADirectionOutsideTheFrontSectorIsClampedTo65DegreesOnItsSide) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(0);
    const float limit = cCombatManager::HIT_DIRECTION_LIMIT;
    struct tCase {
        float mHeading;
        float mDirection;  // its heading
        float mExpected;
    };
    const tCase cases[] = {
        {0.0f, 1.5707963f, limit},         {0.0f, -1.5707963f, -limit}, {0.0f, 0.5f, 0.5f},
        {0.0f, 3.1f, limit},               {1.0f, 1.0f + 1.2f, 1.0f + limit},
        {3.0f, -3.0f, -3.0f},  // 0.28 across the wrap
    };
    for (const tCase& c : cases) {
        player->SetHeading(c.mHeading);
        const COORD3 direction(std::sin(c.mDirection) * 2.0f, 0.0f, std::cos(c.mDirection) * 2.0f);
        const COORD3 clamped = cCombatManager::ClampHitDirection(player, direction);
        const float length = std::sqrt(clamped.x * clamped.x + clamped.z * clamped.z);
        EXPECT_NEAR(std::atan2(clamped.x, clamped.z), std::atan2(std::sin(c.mExpected), std::cos(c.mExpected)), 1e-4f)
            << c.mHeading << " " << c.mDirection;
        if (std::fabs(c.mExpected - c.mDirection) > 1e-4f) {
            EXPECT_NEAR(length, 1.0f, 1e-5f);
        }
    }
}

// The immunity tests in their order: no victim, the protecting link, the immune logic kinds, and the
// immune states, which also clear the victim's pending flag.
TEST_F(MeleeAttacks, ImmuneVictimsAreFoundInOrderAndTheStatesClearThePendingFlag) {
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    EXPECT_FALSE(mCombat->IsHitImmune(nullptr, mPlayer));
    SetState(62);
    EXPECT_FALSE(mCombat->IsHitImmune(mPlayer, nullptr));
    status.mProtectingLink = mPlayer;
    EXPECT_TRUE(mCombat->IsHitImmune(mPlayer, nullptr));
    status.mProtectingLink = nullptr;
    for (int32_t kind = 0; kind < 17; ++kind) {
        status.mLogicKind = kind;
        const bool immune = kind == 1 || kind == 2 || kind == 3 || kind == 7 || kind == 13 || kind == 15;
        EXPECT_EQ(mCombat->IsHitImmune(mPlayer, nullptr), immune) << kind;
    }
    status.mLogicKind = -1;
    for (int32_t state : {137, 667, 138, 669, 866, 867, 136, 74}) {
        SetState(state);
        status.mPendingHit = true;
        const bool immune = state != 136 && state != 74;
        EXPECT_EQ(mCombat->IsHitImmune(mPlayer, nullptr), immune) << state;
        EXPECT_EQ(status.mPendingHit, !immune) << state;
    }
    SetState(62);
}

// A worn item that strikes an actor asks it for a reaction with the attack's hit type, heading against
// the attacker's facing; an immune actor and one already in a hit reaction are left alone.
TEST_F(MeleeAttacks, AWornItemStrikingAnActorAsksItForAReaction) {
    cPlayerActor* attacker = mWorld->ActivePlayer(1);
    ASSERT_NE(attacker, nullptr);
    attacker->SetHeading(0.5f);
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    tAttackInfo attack;
    attack.mWearableAttack = true;
    attack.mAttackType = 6;
    const tShapeCastHit hit;
    struct tCase {
        int32_t mState;
        bool mAsked;
    };
    for (const tCase& c : {tCase{62, true}, tCase{137, false}, tCase{286, false}}) {
        SetState(c.mState);
        status.mRequestedReaction = -1;
        mCombat->WornItemHitActor(attacker, mPlayer, attack, hit);
        EXPECT_EQ(status.mRequestedReaction, c.mAsked ? 6 : -1) << c.mState;
        if (!c.mAsked) continue;
        const COORD3 forward = attacker->GetObjectForwardVector();
        EXPECT_FLOAT_EQ(status.mRequestedReactionDirection, std::atan2(-forward.x, -forward.z));
    }
    SetState(62);
}

// Two props struck in one animation: only the first takes the damage and the prestige strike.
TEST_F(MeleeAttacks, TwoPropsStruckByOneAnimationCountOnce) {
    cBaseItem crate;
    cDynamicProp* first = mWorld->MakeProp("SampleCrateA", &crate);
    cDynamicProp* second = mWorld->MakeProp("SampleCrateB", &crate);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->mDurability = second->mDurability = 100.0f;
    cPrestigePointsManager* prestige = mWorld->Scene().GetAIManager()->GetPrestigePointsManager();
    ASSERT_NE(prestige, nullptr);
    const COORD3 impact(0.0f, 0.0f, 1.0f);
    const COORD3 at(0.0f, 1.0f, 1.0f);
    mPlayer->GetStatusInfo().mLastObjectStrikeAnimation = &mSent;
    const int32_t strikes = prestige->GetMeleeStrikes();
    mSent.clear();
    mCombat->MeleeHitProp(mPlayer, first, nullptr, impact, at);
    const size_t once = mSent.size();
    mCombat->MeleeHitProp(mPlayer, second, nullptr, impact, at);
    EXPECT_EQ(prestige->GetMeleeStrikes(), strikes + 1);
    EXPECT_EQ(CountSent(cDynamicPropTakeDamageBroadcastEvent::TYPE), 1) << "the first prop's damage";
    EXPECT_EQ(mSent.size(), once) << "the second prop sends nothing";
    // A new animation strikes again.
    mPlayer->GetStatusInfo().mLastObjectStrikeAnimation = &mSent;
    mCombat->MeleeHitProp(mPlayer, second, nullptr, impact, at);
    EXPECT_EQ(prestige->GetMeleeStrikes(), strikes + 2);
    first->mItemDef = second->mItemDef = nullptr;
}

// Every melee hit carries its attack block into hit processing: the block's effectiveness scales the
// attacker's base melee damage on an actor (a bare-handed player's: the unarmed move's power, lifted
// by his combat rank), and a push-aside blow makes a zombie that cannot be grabbed take its damage
// without reacting, while any other blow makes it react.
TEST_F(MeleeAttacks, AHitCarriesItsAttackBlockIntoHitProcessing) {
    cPlayerActor* victim = mWorld->ActivePlayer(1);
    ASSERT_NE(victim, nullptr);
    victim->SetPosition(mPlayer->GetPosition() + COORD3(0.0f, 0.0f, 0.5f));
    gUnarmedMoveDamage = 40.0f;
    tAttackInfo attack;
    attack.mHandToHandAttack = true;
    attack.mAttackEffectiveness = 0.5f;
    const struct {
        int32_t mRank;
        float mDamage;
    } ranks[] = {{1, 20.0f}, {7, 40.0f}};
    for (const auto& r : ranks) {
        mActorDamage.clear();
        mCombat->SetCombatRank(r.mRank);
        victim->GetStatusInfo().SetHealth(1000.0f);
        mCombat->LimbHitActor(mPlayer, victim, attack, victim->GetPosition());
        ASSERT_EQ(mActorDamage.size(), 1u);
        EXPECT_FLOAT_EQ(mActorDamage[0], r.mDamage) << "half the base melee damage at rank " << r.mRank;
    }
    mCombat->SetCombatRank(1);

    struct tCase {
        bool mPushAside;
        bool mGrabbable;
        bool mReacts;
    };
    const tCase cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const tCase& c : cases) {
        testsupport::cLoneZombie* zombie = Zombie(COORD3(0.0f, 0.0f, 1.0f), 60.0f);
        tZombieUpdateInfo update;
        zombie->mUpdateInfo = &update;
        zombie->mCanBeGrabbed = c.mGrabbable;
        tAttackInfo blow;
        blow.mPushAsideAttack = c.mPushAside;
        mSent.clear();
        mCombat->ProcessStandardZombieHit(mPlayer, zombie, &blow, 10.0f, nullptr, COORD3(0.0f, 0.0f, 1.0f),
                                          zombie->GetPosition(), 1.0f);
        EXPECT_EQ(CountSent(cZombieTakingDamageBroadcastEvent::TYPE), c.mReacts ? 1 : 0)
            << "push-aside " << c.mPushAside << ", grabbable " << c.mGrabbable;
        EXPECT_EQ(CountSent(cZombieHealthChangeBroadcastEvent::TYPE), c.mReacts ? 0 : 1);
        zombie->mUpdateInfo = nullptr;
    }
}

// A prop struck by melee reacts to the impact: a utility object whose item turns under attacks spins
// about the contact point, one whose item does not stays still.
TEST_F(MeleeAttacks, AStruckPropReactsToTheImpact) {
    // The props get their game objects from the factory the game makes at start-up; it outlives the
    // scene's props.
    mOwnFactory = cGameObjectFactory::Instance() == nullptr;
    if (mOwnFactory) cGameObjectFactory::CreateInstance();
    for (const bool turns : {true, false}) {
        std::unique_ptr<cUtilityItem> rack = testsupport::MakeItem<cUtilityItem>("Crate");
        rack->mCanBeRotatedByAttacks = turns;
        cDynamicProp* prop = mWorld->MakeProp(turns ? "SampleSpinningCrate" : "SampleStillCrate", rack.get());
        ASSERT_NE(prop, nullptr);
        cUtilityObject* utility = prop->GetExtension() != nullptr ? prop->GetExtension()->AsUtilityObject() : nullptr;
        ASSERT_NE(utility, nullptr);
        prop->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
        mPlayer->GetStatusInfo().mLastObjectStrikeAnimation = rack.get();
        // A push at right angles to the line from the contact to the centre.
        mCombat->MeleeHitProp(mPlayer, prop, nullptr, COORD3(0.0f, 0.0f, 1.0f), COORD3(1.0f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(utility->GetSpinSpeed(), turns ? -40.0f : 0.0f) << turns;
        prop->mItemDef = nullptr;
    }
}

// The held-zombie melee deals the zombie's health (70 for the facebreaker, 0 for the pick-up), sets the
// finisher for those and the belly flop, counts the hit, and strikes nothing while combat is suspended.
TEST_F(MeleeAttacks, TheHeldZombieMeleeDealsByItsHitTypeAndCountsTheHit) {
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    struct tCase {
        int32_t mType;
        int32_t mSuspended;
        bool mFinisher;
        int32_t mHits;
    };
    const tCase cases[] = {{2, 0, false, 1}, {19, 0, true, 1}, {20, 0, true, 1}, {27, 0, true, 1}, {2, 1, false, 0}};
    for (const tCase& c : cases) {
        testsupport::cLoneZombie* zombie = Zombie(COORD3(0.0f, 0.0f, 1.0f), 60.0f);
        status.mGrapple.mHeldZombie = tGrappleZombieRef::Of(zombie);
        status.mCombatSuspended = c.mSuspended;
        status.mFinisher = false;
        const int32_t hits = status.mMeleeHitCount;
        tAttackInfo attack;
        attack.mIsGrabZombieFromFrontMelee = true;
        attack.mAttackType = c.mType;
        mHealthTypes.clear();
        mSent.clear();
        mCombat->HeldZombieMelee(mPlayer, attack);
        // The pick-up deals nothing, so hit processing has nothing to send for it.
        EXPECT_EQ(mSent.empty(), c.mHits == 0 || c.mType == 27) << c.mType << ": the hit goes to hit processing";
        EXPECT_EQ(status.mMeleeHitCount - hits, c.mHits) << c.mType;
        EXPECT_EQ(status.mFinisher, c.mFinisher) << c.mType;
        EXPECT_FALSE(status.mGrabMeleeInProgress);
        status.mGrapple.mHeldZombie.Clear();
    }
    status.mCombatSuspended = 0;
}

// The field-goal kick strikes the held zombie from above with the shake of preset 4; a living zombie
// of an ordinary kind takes the kick's own damage.
TEST_F(MeleeAttacks, TheFieldGoalKickStrikesTheHeldZombieAndShakesTheCamera) {
    cCameraDirector* camera = mWorld->Scene().GetCameraDirector();
    ASSERT_NE(camera, nullptr);
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    testsupport::cLoneZombie* zombie = Zombie(COORD3(0.0f, 0.0f, 1.0f), 60.0f);
    status.mGrapple.mHeldZombie = tGrappleZombieRef::Of(zombie);
    cameratest::cCameraShakeProbe shakes;
    tAttackInfo attack;
    attack.mStompAttack = true;
    attack.mAttackType = cCombatManager::ATTACK_FIELD_GOAL_KICK;
    mCombat->FieldGoalKick(mPlayer, attack);
    ASSERT_EQ(shakes.Count(), 1);
    EXPECT_FLOAT_EQ(shakes.Last()->mPitchAmplitude, 0.02f);
    EXPECT_FLOAT_EQ(shakes.Last()->mDuration, 0.5f);
    status.mGrapple.mHeldZombie.Clear();
    mCombat->FieldGoalKick(mPlayer, attack);
    EXPECT_EQ(shakes.Count(), 1) << "no target, no kick";
}

}  // namespace
