// The contacts a zombie decides itself: impaled zombies, thrown and vehicle-launched ragdolls, driven,
// linked and actor-moved props, the severed piece's release, the air blasts and the blast pushes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

using zombietest::cZombieTestWorld;

// Flat copy of the fields of one explode-limbs broadcast. The broadcast belongs to the rule that
// sends it, so the values are kept here, and the pointers are later compared by identity.
struct tLimbEvent {
    // Taken from the event's mAttackType: 7 when an impaled zombie is knocked against something, 4
    // when a thrown body hits.
    int32_t mKind;
    // One bit per limb row, so row 4 is 1 << 4 = 16. The thrown body's event carries 128, a bit
    // above the five limb rows.
    int32_t mMask;
    const cZombieInfo* mZombie;
    const cGameActor* mActor;
    const cProp* mProp;
};

// Stands in for the game around the contact rules: questions get scripted answers, and effects are
// logged instead of carried out. No hit, prop damage or limb event changes a zombie or a prop
// here, so a test that needs the consequence applies it itself.
class cReactionServices : public cZombieHitServices {
public:
    std::vector<tHitInfo> mHits;
    std::vector<tLimbEvent> mLimbEvents;
    std::vector<int32_t> mBroadcasts;
    // Prop and amount in call order. Nothing is subtracted from mPropHealth, so a prop can be
    // damaged any number of times.
    std::vector<std::pair<const cProp*, float>> mPropDamage;
    std::vector<COORD3> mPushes;
    std::vector<int32_t> mEffects;
    // A prop without an entry has no carrier; clearing the map takes the carrier away while the
    // zombie stays impaled.
    std::map<const cProp*, cGameActor*> mCarriers;
    // Keyed by the zombie's address. A zombie without an entry counts as not impaled.
    std::map<const cZombieInfo*, cProp*> mImpaling;
    // One health for all props. The default of 5 lies above the 1 point a zombie strike costs the
    // weapon; a test sets 0.4 to see the health become the limit.
    float mPropHealth = 5.0f;
    int32_t mNearestLimb = ZOMBIE_LIMB_NONE;
    bool mMotionMode6 = false;
    bool mBlastSource = true;
    bool mHasRagdoll = true;

    // Stores a copy and reports success, but leaves the victim's health and state as they were.
    // That is why one zombie can take several blows in a row within a test.
    int32_t ProcessHit(cZombieInfo&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return 1;
    }
    // Logs the type of each broadcast, then unpacks the limb events. The limbs themselves stay on:
    // mRemovedLimbs changes when the test changes it.
    void Broadcast(cZombieInfo&, cBroadcastEvent& event, int32_t) override {
        mBroadcasts.push_back(event.mBroadcastType);
        // The cast below is valid for this one event type, so other types must leave before it.
        if (event.mBroadcastType != cZombieExplodeLimbsBroadcastEvent::TYPE) return;
        const auto& limbs = static_cast<cZombieExplodeLimbsBroadcastEvent&>(event);
        mLimbEvents.push_back({limbs.mAttackType, limbs.mLimbsToExplode, limbs.mZombie, limbs.mActor, limbs.mProp});
    }
    int32_t SpawnEffectOnZombie(cZombieInfo&, int32_t effect, int32_t, const COORD3&, bool) override {
        mEffects.push_back(effect);
        return 1;
    }
    // Half the range on each call, which makes any random part of a rule repeatable: a range of 2
    // gives 1.
    float RandomFloat(float range) override { return 0.5f * range; }
    // The fixed bone 14 turns up again as mHitBone of the strike, which shows that the rule asked
    // for the nearest bone.
    int32_t FindNearestBone(const cZombieInfo&, const COORD3&) override { return 14; }
    // The reach is ignored: the test decides through mNearestLimb whether a limb is near enough,
    // with ZOMBIE_LIMB_NONE as the default.
    int32_t FindNearestLimbWithin(const cZombieInfo&, const COORD3&, float) override { return mNearestLimb; }
    cProp* GetImpalingProp(const cZombieInfo& zombie) override {
        auto it = mImpaling.find(&zombie);
        return it != mImpaling.end() ? it->second : nullptr;
    }
    cGameActor* GetPropCarrier(const cProp* prop) override {
        auto it = mCarriers.find(prop);
        return it != mCarriers.end() ? it->second : nullptr;
    }
    float GetPropHealth(const cProp*) override { return mPropHealth; }
    void DamageProp(cProp* prop, float amount) override { mPropDamage.push_back({prop, amount}); }
    // The fixed origin of a strike's direction. A contact at (0, 1, 2) minus this point leaves (0,
    // 0, 2), thus a direction of +z.
    COORD3 GetImpalePoint(cProp*) override { return COORD3(0.0f, 1.0f, 0.0f); }
    // Answers yes for mode 6 alone, so a rule that asked about another mode would not see the
    // softer swing.
    bool IsBodyInMotionMode(const cZombieInfo&, int32_t mode) override { return mMotionMode6 && mode == 6; }
    // Without a ragdoll it refuses and logs nothing, so callers can be checked for passing the
    // refusal on.
    bool PushRagdoll(cZombieInfo&, const COORD3& push) override {
        if (!mHasRagdoll) return false;
        mPushes.push_back(push);
        return true;
    }
    bool IsBlastSource(const cProp*) override { return mBlastSource; }
};

// The props the air blasts look up by instance id.
class cBlastEffectServices : public cZombieEffectServices {
public:
    std::map<int32_t, cProp*> mProps;
    // An id that was not registered gives null, the answer for a prop that does not exist.
    cProp* GetProp(cZombieInfo&, int32_t propId) override {
        auto it = mProps.find(propId);
        return it != mProps.end() ? it->second : nullptr;
    }
};

// Owns the world and both service objects for one test. The rules reach the services through
// global pointers, so these are set before the test body and cleared after it, while the objects
// are still alive.
class ZombieCollisionReactions : public ::testing::Test {
protected:
    void SetUp() override {
        SetZombieHitServices(&mServices);
        SetZombieEffectServices(&mEffects);
    }
    // Runs before the fixture's members are destroyed, so the globals do not point at dead
    // services when the next test starts.
    void TearDown() override {
        SetZombieHitServices(nullptr);
        SetZombieEffectServices(nullptr);
    }
    // Sets the current and the desired state alike, because the rules look at both: a zombie that
    // merely wants to be in TAKINGDAMAGE is already spared. Health starts at 100.
    cZombieInfo& Zombie(int32_t index, int32_t state = ZOMBIESTATE_IDLE) {
        cZombieInfo& zombie = mWorld.Spawn(index);
        zombie.GetPriorityCalcInfo()->SetState(state);
        zombie.mDesiredState = static_cast<int8_t>(state);
        zombie.mHealth = 100.0f;
        return zombie;
    }
    // The same actor serves as carrier, thrower and attacker. Its status info holds the time of
    // the last limb event, so that interval belongs to the actor and not to the zombie.
    cGameActor* Player() { return mWorld.Scene().GetPlayer(0); }
    // A prop of the pool at a point (no item, model or body).
    cDynamicProp& Prop(const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        return *testsupport::MakeNamedProp(mEnvironment, "Prop", at);
    }
    // A zombie impaled on a prop the player carries.
    cZombieInfo& Impaled(int32_t index, cDynamicProp& weapon) {
        // The rule needs three things together: the held state, the impaling prop and a carrier
        // for that prop. Leaving out the last makes contacts count as handled without effect.
        cZombieInfo& zombie = Zombie(index, ZOMBIESTATE_HELDBYACTOR);
        mServices.mImpaling[&zombie] = &weapon;
        mServices.mCarriers[&weapon] = Player();
        return zombie;
    }
    // A contact heavy enough to tear a limb off: 25 passes the weight test, whereas the 19 used
    // further down does not. A null prop is allowed and stands for the world.
    static tZombieContactObject Heavy(cProp* prop) {
        tZombieContactObject other;
        other.mProp = prop;
        other.mItemWeight = 25.0f;
        other.mHalfExtent = 0.4f;
        return other;
    }

    cZombieTestWorld mWorld;
    // Built from the world's scene, so mWorld has to stay declared above it.
    cEnvironmentManager mEnvironment{&mWorld.Scene()};
    cReactionServices mServices;
    cBlastEffectServices mEffects;
};

// Two independent intervals run through one timeline: the carrier's interval between limbs and
// each prop's interval between damages. Two props alternate so that a step can pass one interval
// and fail the other.
TEST_F(ZombieCollisionReactions, AnImpaledZombieLosesOneLimbPerCarrierIntervalInItsOrder) {
    cDynamicProp& weapon = Prop();
    cZombieInfo& zombie = Impaled(0, weapon);
    cDynamicProp& wall = Prop();
    cDynamicProp& crate = Prop();
    // With the clock starting at 10, a last event at -1 lies 11 s back, so the first contact is
    // free to cost a limb.
    Player()->GetStatusInfo().mLastLimbEventTime = -1.0f;
    mWorld.Scene().SetElapsedSeconds(10.0f);
    // A timeline of heavy contacts: the limbs come off at most every 0.750001 s (the removal itself is
    // the broadcast's handler's: the test takes them off), each prop is damaged at most every 0.250001 s.
    struct tStep {
        float mTime;
        cDynamicProp* mProp;
        int32_t mLimbRow;  // -1: no limb event
        // Whether this contact damages the struck prop. At 10.7 the wall was last damaged 0.1 s
        // before, so it is spared; at 10.8 the crate's last damage is 0.3 s old, so it is hit
        // again.
        bool mPropDamaged;
    };
    const tStep steps[] = {
        {10.0f, &wall, 4, true},    // the right leg first
        {10.5f, &crate, -1, true},  // a second heavy hit within 0.75 s costs no limb
        {10.6f, &wall, -1, true},   // the first prop again, 0.6 s after its damage
        {10.7f, &wall, -1, false},  // ... and not 0.25 s after
        {10.8f, &crate, 3, true},   // 0.8 s after the first limb: the left leg
        {11.6f, &crate, 1, true},   // the left arm
        {12.4f, &wall, 2, true},    // the right arm
        {13.2f, &wall, 0, true},    // the head
        {14.0f, &wall, -1, true},   // nothing of the order is left
    };
    for (const tStep& step : steps) {
        // The clock moves before the contact because the rule reads the time from the scene and
        // stamps it on the carrier.
        mWorld.Scene().SetElapsedSeconds(step.mTime);
        mServices.mLimbEvents.clear();
        mServices.mPropDamage.clear();
        // The contact reports handled on each step, also on those where both intervals hold
        // everything back.
        EXPECT_TRUE(zombie.ReactToContact(Heavy(step.mProp), COORD3(0.0f, 1.0f, 1.0f))) << step.mTime;
        if (step.mLimbRow < 0) {
            EXPECT_TRUE(mServices.mLimbEvents.empty()) << step.mTime;
        } else {
            // Asserted, not just expected, because the next line indexes the first event.
            ASSERT_EQ(mServices.mLimbEvents.size(), 1u) << step.mTime;
            const tLimbEvent& event = mServices.mLimbEvents[0];
            EXPECT_EQ(event.mKind, 7);
            // The order of loss is rows 4, 3, 1, 2, 0, which gives the masks 16, 8, 2, 4 and 1.
            EXPECT_EQ(event.mMask, 1 << step.mLimbRow) << step.mTime;
            EXPECT_EQ(event.mActor, Player());
            // The event names the prop that impales the zombie, not the wall or crate it was
            // knocked against.
            EXPECT_EQ(event.mProp, &weapon);
            // Takes the limb off in place of the broadcast's handler. Without this the next due
            // contact would find row 4 still there and choose it again.
            zombie.mRemovedLimbs = static_cast<uint8_t>(zombie.mRemovedLimbs | (1 << step.mLimbRow));
        }
        ASSERT_EQ(mServices.mPropDamage.size(), step.mPropDamaged ? 1u : 0u) << step.mTime;
        if (step.mPropDamaged) {
            EXPECT_EQ(mServices.mPropDamage[0].second, 10.0f);
        }
    }
    // With every limb of the order gone the carrier's time is still taken.
    EXPECT_EQ(Player()->GetStatusInfo().mLastLimbEventTime, 14.0f);
}

// Sorts contacts into three outcomes: full effect, handled with little or no effect (true), and
// not handled by these rules (false), which leaves the contact to other code.
TEST_F(ZombieCollisionReactions, ImpaledContactsThatDoNotCountOrAreNotTheirs) {
    cDynamicProp& weapon = Prop();
    cZombieInfo& zombie = Impaled(0, weapon);
    mWorld.Scene().SetElapsedSeconds(5.0f);
    Player()->GetStatusInfo().mLastLimbEventTime = -1.0f;
    cDynamicProp& light = Prop();
    tZombieContactObject small = Heavy(&light);
    // Below the weight that tears a limb off, which lies above 19 and no higher than the 25 of
    // Heavy.
    small.mItemWeight = 19.0f;
    EXPECT_TRUE(zombie.ReactImpaledContact(small, COORD3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(mServices.mLimbEvents.empty()) << "a light prop tears nothing off";
    EXPECT_EQ(mServices.mPropDamage.size(), 1u) << "but it is damaged";
    // The world (no prop) counts.
    EXPECT_TRUE(zombie.ReactImpaledContact(tZombieContactObject(), COORD3(0.0f, 0.0f, 0.0f)));
    // The clock still stands at 5, so this event also shows that the light contact did not use up
    // the carrier's interval. Had it stamped 5.0, the world contact would have come 0 s later and
    // cost nothing.
    EXPECT_EQ(mServices.mLimbEvents.size(), 1u);
    // The impaling prop itself, and a zombie not held, are not these rules' contacts.
    EXPECT_FALSE(zombie.ReactImpaledContact(Heavy(&weapon), COORD3(0.0f, 0.0f, 0.0f)));
    cZombieInfo& free = Zombie(1);
    EXPECT_FALSE(free.ReactToContact(Heavy(&light), COORD3(0.0f, 0.0f, 0.0f)));
    // Without a carrier the contact is handled and does nothing.
    mServices.mCarriers.clear();
    mServices.mLimbEvents.clear();
    // Four seconds past the last event, so the limb interval cannot be the reason that nothing
    // happens; the absent carrier is.
    mWorld.Scene().SetElapsedSeconds(9.0f);
    EXPECT_TRUE(zombie.ReactImpaledContact(tZombieContactObject(), COORD3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(mServices.mLimbEvents.empty());
}

// One ragdoll is taken through three sets of rules by changing mCurrentAnimation alone: thrown by
// an actor, launched by a vehicle, and anything else, which these rules turn down.
TEST_F(ZombieCollisionReactions, ThrownAndVehicleLaunchedRagdollsByImpact) {
    cZombieInfo& zombie = Zombie(0, ZOMBIESTATE_RAGDOLL);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    // Kind and pointer are set together; the attacker named here is the actor that the limb events
    // report, and its status holds the interval.
    info.mLastAttackerKind = tZombieBodyPart::ATTACKER_ACTOR;
    info.mLastAttacker = Player();
    cHumanStatusInfo& status = Player()->GetStatusInfo();
    cDynamicProp& crate = Prop();

    // Thrown by an actor: the whole body goes once per 0.03 s, unless it is gone already.
    info.mCurrentAnimation = cZombieInfo::ANIM_THROWN_BY_ACTOR;
    status.mLastLimbEventTime = -1.0f;
    mWorld.Scene().SetElapsedSeconds(1.0f);
    EXPECT_TRUE(zombie.ReactToContact(Heavy(&crate), COORD3(0.0f, 0.0f, 1.0f)));
    ASSERT_EQ(mServices.mLimbEvents.size(), 1u);
    EXPECT_EQ(mServices.mLimbEvents[0].mKind, 4);
    EXPECT_EQ(mServices.mLimbEvents[0].mMask, 128);
    // 0.02 s after the first event and thus inside the 0.03 s interval: the contact is handled,
    // but the count stays at 1.
    mWorld.Scene().SetElapsedSeconds(1.02f);
    EXPECT_TRUE(zombie.ReactToContact(Heavy(&crate), COORD3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(mServices.mLimbEvents.size(), 1u) << "within 0.03 s of the last";
    tZombieContactObject soft = Heavy(&crate);
    // An object that takes no impacts is not handled at all. The false sets it apart from the
    // interval case just above, which returns true.
    soft.mTakesImpacts = false;
    EXPECT_FALSE(zombie.ReactToContact(soft, COORD3(0.0f, 0.0f, 1.0f)));

    // Launched by a vehicle: by the impact speed, the nearest limb within reach and the prop's damage.
    info.mCurrentAnimation = cZombieInfo::ANIM_VEHICLE_LAUNCH;
    // The scripted search now finds the left arm at each contact, so the impact speed alone
    // decides whether the limb goes.
    mServices.mNearestLimb = ZOMBIE_LIMB_LEFT_ARM;
    struct tCase {
        float mImpact;
        bool mLimb;
        float mPropDamage;
    };
    // Both limits include their own value: 7.0 still costs the limb and 6.9 does not, 2.0 still
    // gives the prop 99999 and 1.9 gives it 1.
    const tCase cases[] = {
        {cZombieInfo::DRIVEN_IMPACT_SPEED, true, 99999.0f},
        {7.0f, true, 99999.0f},
        {6.9f, false, 99999.0f},
        {2.0f, false, 99999.0f},
        {1.9f, false, 1.0f},
    };
    float now = 2.0f;
    for (const tCase& c : cases) {
        // Contacts run from 3 s to 7 s, one second apart, so neither the limb interval nor the
        // prop's damage interval hides a case.
        now += 1.0f;
        mWorld.Scene().SetElapsedSeconds(now);
        info.mImpactStrength = c.mImpact;
        mServices.mLimbEvents.clear();
        mServices.mPropDamage.clear();
        EXPECT_TRUE(zombie.ReactRagdollContact(Heavy(&crate), COORD3(0.0f, 1.0f, 0.0f))) << c.mImpact;
        ASSERT_EQ(mServices.mLimbEvents.size(), c.mLimb ? 1u : 0u) << c.mImpact;
        if (c.mLimb) {
            EXPECT_EQ(mServices.mLimbEvents[0].mMask, 1 << ZOMBIE_LIMB_LEFT_ARM);
            EXPECT_EQ(mServices.mLimbEvents[0].mActor, Player());
        }
        ASSERT_EQ(mServices.mPropDamage.size(), 1u);
        EXPECT_EQ(mServices.mPropDamage[0].second, c.mPropDamage) << c.mImpact;
    }
    // The launch's damage is reported once for the actor.
    status.mVehicleLaunchPending = true;
    mServices.mBroadcasts.clear();
    zombie.ReactRagdollContact(tZombieContactObject(), COORD3(0.0f, 0.0f, 0.0f));
    zombie.ReactRagdollContact(tZombieContactObject(), COORD3(0.0f, 0.0f, 0.0f));
    int32_t reports = 0;
    // Counted by type, because the log holds broadcasts of all types.
    for (int32_t type : mServices.mBroadcasts) reports += type == cZombieTakingDamageBroadcastEvent::TYPE ? 1 : 0;
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(status.mVehicleLaunchPending);
    // Any other ragdoll: not these rules'.
    info.mCurrentAnimation = 0x12345678;
    EXPECT_FALSE(zombie.ReactRagdollContact(Heavy(&crate), COORD3(0.0f, 0.0f, 0.0f)));
}

// Follows one strike in full, then repeats it with the arguments swapped, with a softer swing,
// with a struck zombie that is already reeling, and through the general zombie contact.
TEST_F(ZombieCollisionReactions, AnImpaledZombieSwungIntoAnotherStrikesIt) {
    cDynamicProp& weapon = Prop();
    cZombieInfo& impaled = Impaled(0, weapon);
    cZombieInfo& other = Zombie(1, ZOMBIESTATE_CHASE);
    Player()->GetStatusInfo().mLastLimbEventTime = -1.0f;
    mWorld.Scene().SetElapsedSeconds(3.0f);
    // Below 1, so the weapon's damage has to be its health: the smaller of 1 and 0.4 is 0.4.
    mServices.mPropHealth = 0.4f;
    // Either side may be the impaled one.
    EXPECT_TRUE(cZombieInfo::ReactImpaledZombieContact(other, impaled, COORD3(0.0f, 1.0f, 2.0f)));
    ASSERT_EQ(mServices.mHits.size(), 1u);
    // A reference into the log. The next recorded hit may move the vector's storage, so these
    // checks must come before the second strike.
    const tHitInfo& hit = mServices.mHits[0];
    EXPECT_EQ(hit.mVictimZombie, &other);
    EXPECT_EQ(hit.mAttackType, 17);
    EXPECT_EQ(hit.mReaction, 34);
    EXPECT_EQ(hit.mDeathReaction, 34);
    EXPECT_EQ(hit.mDamage, 300.0f);
    EXPECT_EQ(hit.mAttacker, Player());
    EXPECT_EQ(hit.mHitBone, 14);
    EXPECT_FLOAT_EQ(hit.mHitMagnitude, 1.5f);
    EXPECT_NEAR(hit.mImpactDirection.z, 1.0f, 1e-5f) << "from the impaling point to the contact";
    ASSERT_EQ(mServices.mPropDamage.size(), 1u);
    EXPECT_FLOAT_EQ(mServices.mPropDamage[0].second, 0.4f) << "the smaller of 1 and its health";
    ASSERT_EQ(mServices.mLimbEvents.size(), 1u);
    // The struck zombie takes the hit, but the limb comes off the impaled one: row 4, the first of
    // the order, as against a wall.
    EXPECT_EQ(mServices.mLimbEvents[0].mZombie, &impaled);
    EXPECT_EQ(mServices.mLimbEvents[0].mMask, 1 << 4);
    // A swinging body strikes more softly, and no limb within the carrier's interval.
    mServices.mMotionMode6 = true;
    // Half a second after the limb at 3.0 and inside the carrier's 0.75 s, so the blow lands while
    // the limb count stays at 1.
    mWorld.Scene().SetElapsedSeconds(3.5f);
    EXPECT_TRUE(cZombieInfo::ReactImpaledZombieContact(impaled, other, COORD3(0.0f, 1.0f, 2.0f)));
    EXPECT_FLOAT_EQ(mServices.mHits.back().mHitMagnitude, 1.0f);
    EXPECT_EQ(mServices.mLimbEvents.size(), 1u);
    // A struck zombie that is held or reeling already, and a pair with nobody impaled.
    mServices.mHits.clear();
    // A struck zombie in this state gets no hit, but the pair still counts as handled, unlike the
    // pair below in which neither is impaled.
    other.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_TAKINGDAMAGE);
    EXPECT_TRUE(cZombieInfo::ReactImpaledZombieContact(impaled, other, COORD3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(mServices.mHits.empty());
    cZombieInfo& third = Zombie(2);
    EXPECT_FALSE(cZombieInfo::ReactImpaledZombieContact(other, third, COORD3(0.0f, 0.0f, 0.0f)));
    // The knock of zombie on zombie hands the pair over first.
    other.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_CHASE);
    impaled.OnZombieContact(other, COORD3(0.0f, 1.0f, 2.0f));
    ASSERT_EQ(mServices.mHits.size(), 1u);
    EXPECT_EQ(mServices.mHits[0].mAttackType, 17);
}

// The linked prop's blow depends on its speed and on whether the zombie is at its front; the
// actor-moved prop has one fixed blow at the front. The same moving record is adjusted from part
// to part, so values carry over.
TEST_F(ZombieCollisionReactions, LinkedPropsStrikeBySpeedBandsAndActorMovedPropsByTheirVelocity) {
    cZombieInfo& zombie = Zombie(0);
    // Stands 2 m behind the zombie on z, so the direction from prop to zombie is +z and the
    // direction toward the prop is -z.
    cDynamicProp& drum = Prop(COORD3(0.0f, 0.0f, -2.0f));
    tZombieMovingProp moving;
    moving.mProp = &drum;
    moving.mPosition = COORD3(0.0f, 0.0f, -2.0f);
    moving.mAttacker = Player();
    // Distances of 0.5 and -0.7 count as the front here and 0.76 does not, so the sign is no
    // obstacle.
    moving.mFrontPlaneDistance = 0.5f;
    moving.mThresholdScale = 2.0f;  // H
    moving.mDamageFactor = 3.0f;
    moving.mBaseDamage = 10.0f;
    // Speeds in units of H against the bands 10H, 5H, 4H and 2H (checked from the top, exceeded).
    struct tBand {
        float mSpeedInH;
        int32_t mReaction;  // -1: no blow
    };
    // With H = 2 the bands begin above 20, 10, 8 and 4. A speed of 10.5H is 21 and gives 34; 10H
    // is exactly 20, does not exceed the top band and falls to 33.
    const tBand bands[] = {{10.5f, 34}, {10.0f, 33}, {5.5f, 33}, {5.0f, 32}, {4.5f, 32},
                           {4.0f, 3},   {2.5f, 3},   {2.0f, -1}, {1.0f, -1}};
    for (const tBand& band : bands) {
        mServices.mHits.clear();
        const float v = band.mSpeedInH * moving.mThresholdScale;
        moving.mVelocity = COORD3(0.0f, 0.0f, v);
        const int32_t result = zombie.OnLinkedPropImpact(moving, COORD3(0.0f, 1.0f, -0.5f));
        if (band.mReaction < 0) {
            EXPECT_EQ(result, 0) << band.mSpeedInH;
            EXPECT_TRUE(mServices.mHits.empty()) << band.mSpeedInH;
            continue;
        }
        ASSERT_EQ(mServices.mHits.size(), 1u) << band.mSpeedInH;
        const tHitInfo& hit = mServices.mHits[0];
        EXPECT_EQ(hit.mAttackType, 9);
        EXPECT_EQ(hit.mReaction, band.mReaction) << band.mSpeedInH;
        EXPECT_EQ(hit.mDeathReaction, band.mReaction);
        // Speed times the factor plus the base: at 21 this is 21 * 3 + 10 = 73.
        EXPECT_FLOAT_EQ(hit.mDamage, v * 3.0f + 10.0f);
        // The contact point handed in, with z = -0.5, is not used. At 21 the point lies at 0.07 *
        // 21 = 1.47.
        EXPECT_FLOAT_EQ(hit.mContactPoint.z, 0.07f * v) << "the zombie moved on along the forward axis";
        EXPECT_NEAR(hit.mImpactDirection.z, 1.0f, 1e-5f);
        EXPECT_EQ(hit.mAttacker, Player());
        EXPECT_EQ(hit.mSource, &drum);
    }
    // Away from the front: a light side blow, toward the prop.
    moving.mFrontPlaneDistance = 0.76f;
    mServices.mHits.clear();
    zombie.OnLinkedPropImpact(moving, COORD3(0.5f, 1.0f, 0.0f));
    ASSERT_EQ(mServices.mHits.size(), 1u);
    EXPECT_EQ(mServices.mHits[0].mReaction, 6);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mDamage, 1.0f);
    EXPECT_NEAR(mServices.mHits[0].mImpactDirection.z, -1.0f, 1e-5f);
    // An actor's prop at the front: 38, damage 100, along its velocity with its speed as the impulse.
    moving.mFrontPlaneDistance = -0.7f;
    // Length 5, so the direction is (0.6, 0, 0.8). The damage is a flat 100; the linked prop's
    // formula would give 5 * 3 + 10 = 25.
    moving.mVelocity = COORD3(3.0f, 0.0f, 4.0f);
    mServices.mHits.clear();
    zombie.OnActorPropImpact(moving, COORD3(0.0f, 1.0f, -0.5f));
    ASSERT_EQ(mServices.mHits.size(), 1u);
    EXPECT_EQ(mServices.mHits[0].mReaction, 38);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mDamage, 100.0f);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mHitMagnitude, 5.0f);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mImpactDirection.x, 0.6f);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mContactPoint.z, -0.5f) << "at the contact point";
}

// Checks what keeps a moving prop from hitting: the zombie's current or desired state, an
// incapacitated or absent attacker, and death, which turns the blow into a push.
TEST_F(ZombieCollisionReactions, MovingPropsSpareReelingZombiesAndTipTheDeadIntoRagdolls) {
    cZombieInfo& zombie = Zombie(0);
    cDynamicProp& drum = Prop();
    tZombieMovingProp moving;
    moving.mProp = &drum;
    moving.mAttacker = Player();
    // Well off the front, so the blow does not depend on a speed band; the velocity is left unset.
    moving.mFrontPlaneDistance = 5.0f;
    struct tGate {
        int32_t mState;
        int32_t mDesired;
        bool mEarlyOut;  // the hit reaction's interruptible window
        bool mHit;
    };
    // The first row is the control. The next four differ from it in the desired state alone, and
    // the last two differ from each other in the active event alone.
    const tGate gates[] = {
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_IDLE, false, true},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_TAKINGDAMAGE, false, false},
        {ZOMBIESTATE_IDLE, 28, false, false},
        {ZOMBIESTATE_IDLE, 45, false, false},
        {ZOMBIESTATE_IDLE, ZOMBIESTATE_FROZENRAGDOLL, false, false},
        {ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_IDLE, false, false},
        {ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_IDLE, true, true},
    };
    for (const tGate& gate : gates) {
        zombie.GetPriorityCalcInfo()->SetState(gate.mState);
        zombie.mDesiredState = static_cast<int8_t>(gate.mDesired);
        // The same zombie serves all rows, so an event left from an earlier row would open the
        // window for a later one.
        zombie.mActiveAnimEventCount = 0;
        if (gate.mEarlyOut) zombie.AddActiveAnimEvent(0xE66014AD);
        mServices.mHits.clear();
        zombie.OnActorPropImpact(moving, COORD3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(mServices.mHits.size(), gate.mHit ? 1u : 0u) << gate.mState << " " << gate.mDesired;
    }
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    zombie.mDesiredState = ZOMBIESTATE_IDLE;
    mServices.mHits.clear();
    moving.mAttackerIncapacitated = true;
    EXPECT_EQ(zombie.OnActorPropImpact(moving, COORD3(0.0f, 0.0f, 0.0f)), 0);
    // Cleared again so that the null attacker is the one reason for the next refusal.
    moving.mAttackerIncapacitated = false;
    moving.mAttacker = nullptr;
    EXPECT_EQ(zombie.OnLinkedPropImpact(moving, COORD3(0.0f, 0.0f, 0.0f)), 0);
    EXPECT_TRUE(mServices.mHits.empty());
    // A dead zombie is nudged into its ragdoll and remembers the blow.
    moving.mAttacker = Player();
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_DEAD);
    zombie.mDesiredState = ZOMBIESTATE_DEAD;
    EXPECT_EQ(zombie.OnActorPropImpact(moving, COORD3(1.0f, 2.0f, 3.0f)), 0);
    EXPECT_TRUE(mServices.mHits.empty());
    ASSERT_EQ(mServices.mPushes.size(), 1u);
    // The push goes up by 0.1, just enough of a nudge to be told from a blow, which would show up
    // in mHits.
    EXPECT_FLOAT_EQ(mServices.mPushes[0].y, 0.1f);
    EXPECT_TRUE(zombie.GetUpdateInfo()->mStruckByMovingProp);
    // The contact point (1, 2, 3) is kept on the zombie together with the prop, although no hit
    // was made.
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mStruckPoint.z, 3.0f);
    EXPECT_EQ(zombie.GetUpdateInfo()->mLastHitProp, &drum);
}

// The same contact is made without a pose, with a pose, and with a zombie already reeling. The
// pose decides whether a hit is added to the throw.
TEST_F(ZombieCollisionReactions, ADrivenPropThrowsTheZombieAsideWithAKillingBlow) {
    cZombieInfo& zombie = Zombie(0);
    // The side axis is +x, so x = -1 puts the zombie on the negative side, and it is thrown toward
    // -x.
    zombie.StorePosition(COORD3(-1.0f, 0.0f, 0.0f));
    cDynamicProp& train = Prop();
    tZombieMovingProp driven;
    driven.mProp = &train;
    driven.mForward = COORD3(0.0f, 0.0f, 1.0f);
    driven.mSide = COORD3(1.0f, 0.0f, 0.0f);
    driven.mOwnerHeading = 0.0f;
    // Without a pose the zombie is only thrown: the push-back, the impact speed and the heading to the
    // side it stands on (here the negative one).
    EXPECT_TRUE(zombie.ReactDrivenPropContact(driven, COORD3(0.0f, 0.0f, 0.0f)));
    const tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    EXPECT_NE(info.mFlagByte2 & tZombieUpdateInfo::FLAG2_PUSH_BACK, 0);
    EXPECT_FLOAT_EQ(info.mImpactStrength, 215.99998f);
    EXPECT_FLOAT_EQ(info.mCollisionTimer, 2.0f);
    EXPECT_TRUE(mServices.mHits.empty());
    // The sum is pi / 3, about 1.047.
    const float expected = -3.14159265f * 0.5f + 3.14159265f - 3.14159265f / 6.0f;
    // The difference is wrapped, so a heading that is a full turn away still counts as equal.
    EXPECT_NEAR(WrapAngle(zombie.GetHeading() - expected), 0.0f, 1e-4f);
    // With one: hit type 9, 66 twice, 1000, ahead of the zombie along the prop's forward axis.
    cAnimationPoseBuffer pose;
    zombie.mPoseBuffer = &pose;
    EXPECT_TRUE(zombie.ReactDrivenPropContact(driven, COORD3(0.0f, 0.0f, 0.0f)));
    // The pose is a local, while the zombie belongs to the world and outlives it. The pointer is
    // withdrawn before the assertion below, which could leave the test early.
    zombie.mPoseBuffer = nullptr;
    ASSERT_EQ(mServices.mHits.size(), 1u);
    const tHitInfo& hit = mServices.mHits[0];
    EXPECT_EQ(hit.mAttackType, 9);
    EXPECT_EQ(hit.mReaction, 66);
    EXPECT_FLOAT_EQ(hit.mDamage, 1000.0f);
    EXPECT_NEAR(hit.mContactPoint.z, 0.07f * 60.0f, 1e-4f);
    EXPECT_NEAR(hit.mImpactDirection.x, -1.0f, 1e-5f);
    // A zombie reeling already is left alone.
    zombie.mDesiredState = ZOMBIESTATE_TAKINGDAMAGE;
    EXPECT_TRUE(zombie.ReactDrivenPropContact(driven, COORD3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(mServices.mHits.size(), 1u);
    // The prop contact hands a driven prop over before the thrown-prop rules.
    zombie.mDesiredState = ZOMBIESTATE_IDLE;
    tZombiePropContact contact;
    contact.mProp = &train;
    contact.mDriven = &driven;
    EXPECT_TRUE(zombie.OnPropContact(contact, COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f)));
}

// Both blasts find their prop by id, and then the actor holding it, who becomes the attacker. They
// differ in damage and in which zombies they skip.
TEST_F(ZombieCollisionReactions, AirBlastsHitFromTheHolderAndSkipWhatTheyMustNot) {
    cZombieInfo& zombie = Zombie(0);
    zombie.StorePosition(COORD3(0.0f, 0.0f, 3.0f));
    cDynamicProp& horn = Prop(COORD3(0.0f, 0.0f, 0.0f));
    mEffects.mProps[77] = &horn;
    mServices.mCarriers[&horn] = Player();
    // An odd value, so damage equal to the health cannot be mistaken for a constant.
    zombie.mHealth = 42.0f;
    EXPECT_EQ(cZombieInfo::AirBlastExplodeHead(&zombie, 77), 1);
    // Lands although the head blast came first, since the recorded hit left the health at 42.
    EXPECT_EQ(cZombieInfo::AirBlastLightReaction(&zombie, 77), 1);
    ASSERT_EQ(mServices.mHits.size(), 2u);
    EXPECT_EQ(mServices.mHits[0].mAttackType, 16);
    EXPECT_EQ(mServices.mHits[0].mReaction, 69);
    EXPECT_EQ(mServices.mHits[0].mDeathReaction, 69);
    EXPECT_FLOAT_EQ(mServices.mHits[0].mDamage, 42.0f) << "the whole health";
    EXPECT_EQ(mServices.mHits[0].mAttacker, Player());
    EXPECT_NEAR(mServices.mHits[0].mImpactDirection.z, 1.0f, 1e-5f);
    EXPECT_EQ(mServices.mHits[1].mReaction, 81);
    // The light blast has a separate reaction for a zombie that dies of it, whereas the head blast
    // uses 69 for both.
    EXPECT_EQ(mServices.mHits[1].mDeathReaction, 51);
    EXPECT_FLOAT_EQ(mServices.mHits[1].mDamage, 0.001f);
    // No such prop; a reeling zombie for the light one; a dead zombie for both.
    mServices.mHits.clear();
    EXPECT_EQ(cZombieInfo::AirBlastExplodeHead(&zombie, 78), 0);
    // A reeling zombie is spared the light blast but not the head blast; with no health left the
    // head blast refuses too. One hit in all is left in the log.
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_TAKINGDAMAGE);
    EXPECT_EQ(cZombieInfo::AirBlastLightReaction(&zombie, 77), 0);
    EXPECT_EQ(cZombieInfo::AirBlastExplodeHead(&zombie, 77), 1);
    zombie.SetHealth(0.0f);
    EXPECT_EQ(cZombieInfo::AirBlastExplodeHead(&zombie, 77), 0);
    EXPECT_EQ(mServices.mHits.size(), 1u);
}

// The launch stores a callback on the launched zombie, and the callback pushes whoever it meets
// away from the blast source, not away from the launched zombie.
TEST_F(ZombieCollisionReactions, ABlastLaunchedZombiePushesTheZombiesItMeets) {
    cZombieInfo& launched = Zombie(0, ZOMBIESTATE_RAGDOLL);
    cZombieInfo& other = Zombie(1);
    // Seen from the source at the origin the offset is (3, 2, 4). The height is dropped, (3, 0, 4)
    // has length 5, and 50 times the unit vector is (30, 0, 40).
    other.StorePosition(COORD3(3.0f, 2.0f, 4.0f));
    cDynamicProp& blower = Prop(COORD3(0.0f, 0.0f, 0.0f));
    launched.SetBlastLaunch(&blower, false);
    // Asserted because the pointer is called on the next line.
    ASSERT_NE(launched.GetUpdateInfo()->mLaunchContact, nullptr);
    EXPECT_TRUE(launched.GetUpdateInfo()->mLaunchContact(&launched, &other));
    ASSERT_EQ(mServices.mPushes.size(), 1u);
    EXPECT_NEAR(mServices.mPushes[0].x, 30.0f, 1e-4f) << "level, away from the source, times 50";
    EXPECT_NEAR(mServices.mPushes[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(mServices.mPushes[0].z, 40.0f, 1e-4f);
    // The low push rises by two feet before normalising, at half the strength.
    EXPECT_TRUE(cZombieInfo::PushRagdollFromBlastLow(&launched, &other));
    const COORD3 low = mServices.mPushes.back();
    const float length = std::sqrt(9.0f + 0.6096074f * 0.6096074f + 16.0f);
    // The length of (3, 0.6096, 4) is about 5.037, so y is about 25 * 0.6096 / 5.037 = 3.03.
    EXPECT_NEAR(low.y, 25.0f * 0.6096074f / length, 1e-4f);
    // A launch by anything but a blast source installs nothing; no ragdoll, no push.
    mServices.mBlastSource = false;
    // The callback of the first launch was still installed, so this launch has to clear it and not
    // just skip setting it.
    launched.SetBlastLaunch(&blower, false);
    EXPECT_EQ(launched.GetUpdateInfo()->mLaunchContact, nullptr);
    EXPECT_FALSE(cZombieInfo::PushRagdollFromBlast(&launched, &other));
    // The source is valid again and the callback is back, so the refusal below comes from the
    // absent ragdoll alone.
    mServices.mBlastSource = true;
    launched.SetBlastLaunch(&blower, false);
    mServices.mHasRagdoll = false;
    EXPECT_FALSE(cZombieInfo::PushRagdollFromBlast(&launched, &other));
}

TEST_F(ZombieCollisionReactions, LimbRemovalAndTheSeveredPiecesRelease) {
    cZombieInfo& zombie = Zombie(0);
    // The second argument decides whether the limb is also marked in mRemovedLimbs. With false the
    // part is just hidden, so the next call can still remove it properly.
    EXPECT_TRUE(zombie.RemoveLimb(ZOMBIE_LIMB_LEFT_ARM, false));
    // A set bit in mPartMask hides the part and a clear bit shows it; the checks on the severed
    // piece read the mask the same way.
    EXPECT_NE(zombie.mPartMask & cZombieInfo::PART_LEFT_ARM, 0u);
    EXPECT_EQ(zombie.mRemovedLimbs, 0) << "hidden, not marked";
    EXPECT_TRUE(zombie.RemoveLimb(ZOMBIE_LIMB_LEFT_ARM, true));
    EXPECT_FALSE(zombie.RemoveLimb(ZOMBIE_LIMB_LEFT_ARM, true)) << "already missing";
    EXPECT_FALSE(zombie.RemoveHeldLimb(ZOMBIE_LIMB_LEFT_ARM));

    // A piece of the right arm still linked to its parent: it keeps only the arm, the parent loses it.
    cZombieInfo& parent = Zombie(1);
    cZombieInfo& piece = Zombie(2);
    tZombieUpdateInfo& info = *piece.GetUpdateInfo();
    // Static because the callback is a plain function pointer, so the lambda cannot capture
    // locals.
    static const cZombieInfo* gCalledFor[2] = {};
    piece.LinkSeveredPiece(&parent, ZOMBIE_LIMB_RIGHT_ARM, [](cZombieInfo* from, cZombieInfo* limb) {
        gCalledFor[0] = from;
        gCalledFor[1] = limb;
    });
    // Calls the stored callback with parent and piece, hides all but the arm on the piece, takes
    // the arm off the parent, spawns the two effects and then drops the link.
    piece.ReleaseSeveredPiece();
    EXPECT_EQ(gCalledFor[0], &parent);
    EXPECT_EQ(gCalledFor[1], &piece);
    EXPECT_NE(piece.mFireFlags & cZombieInfo::FIRE_LIMB_TORN_WHILE_HELD, 0);
    EXPECT_EQ(piece.mPartMask & cZombieInfo::PART_RIGHT_ARM, 0u) << "the piece shows its arm";
    EXPECT_NE(piece.mPartMask & cZombieInfo::PART_HEAD, 0u) << "and nothing else";
    EXPECT_TRUE(parent.IsRightArmRemoved());
    // The log was not cleared since the start, so the exact match also shows that the limb
    // removals above spawned no effect.
    EXPECT_EQ(mServices.mEffects, (std::vector<int32_t>{211, 212}));
    EXPECT_EQ(info.mSeveredParent, nullptr);
    EXPECT_EQ(info.mSeveredRow, tZombieUpdateInfo::NO_SEVERED_ROW);
    // Released once: a second call finds no link.
    piece.ReleaseSeveredPiece();
    EXPECT_EQ(mServices.mEffects.size(), 2u);
    // A parent freed since only drops the link.
    cZombieInfo& other = Zombie(3);
    piece.LinkSeveredPiece(&other, ZOMBIE_LIMB_HEAD, nullptr);
    // The link still names this parent, but its slot is free now, so the release must not take a
    // limb from it or spawn effects; the effect count stays at 2.
    other.MarkFree();
    piece.ReleaseSeveredPiece();
    EXPECT_EQ(mServices.mEffects.size(), 2u);
    EXPECT_EQ(info.mSeveredParent, nullptr);
}

}  // namespace
