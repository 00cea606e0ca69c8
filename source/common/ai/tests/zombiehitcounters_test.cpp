// The weapons' timed hit counters by their limits and intervals, the counted reactions of the torch,
// the air horn and the power guitar, the pitchfork shotgun's impale and its hit event, and the update
// info's own step.
#include "source/common/ai/zombiehitcounters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

using zombietest::cZombieTestWorld;

// Shared by the tests that count callback fires. CountFire adds one per call and nothing resets it
// on its own, so a test must set it to 0 before the hits or updates it wants to measure; otherwise
// fires from an earlier test would count as its own.
int32_t gFires = 0;
int32_t CountFire(void*) { return ++gFires; }

// One step of a counter's timeline: time passes (Update), then a hit lands unless told otherwise.
struct tStep {
    // Seconds that pass before the hit. With 0 the list is not updated at all, so hits with a zero
    // advance land in the same frame.
    float mAdvance;
    bool mHit;
};

// Runs the steps on a list with one counter; the hit (1-based) on which it fired, 0 for none.
int32_t FiredAtHit(int32_t limit, float interval, const std::vector<tStep>& steps) {
    tHitCounterList list;
    tHitCounter entry;
    entry.mKey = tHitCounter::MakeKey("test_reaction", 5);
    entry.mCallback = CountFire;
    entry.mLimit = limit;
    entry.mInterval = interval;
    gFires = 0;
    // Counts hits delivered, not steps, so a step that only lets time pass does not shift the
    // result.
    int32_t hits = 0;
    for (const tStep& step : steps) {
        if (step.mAdvance > 0.0f) list.Update(step.mAdvance);
        if (!step.mHit) continue;
        ++hits;
        // The same entry is offered for every hit, and its unchanged key makes the hits add up in
        // one counter. It carries no data block, hence the size 0.
        list.AddHit(entry, 0);
        // Stops at the first fire. Later steps are not run, so a case says nothing about how the
        // counter behaves after firing.
        if (gFires > 0) return hits;
    }
    return 0;
}

// Pins the decay rule: a counter loses one hit per interval, and the interval runs on from the
// first hit instead of starting over with each new one. Every expected value depends on the time
// passing before the hit of the same step, as FiredAtHit does.
TEST(ZombieHitCounterList, FiresWhenHitsOutpaceTheDecayThatAHitNeverRestarts) {
    struct tCase {
        const char* mWhat;
        int32_t mLimit;
        float mInterval;
        std::vector<tStep> mSteps;
        int32_t mFiredAt;
    };
    // In the third case the touches fall at 0, 0.3 and 0.6 s. The count is 2 when the 0.5 s run
    // out, drops to 1, and the last touch only brings it back to 2, short of 3. In the guitar case
    // the third 0.04 s step passes 0.1 s, so the count goes 1, 2, 3, back to 2, then 3, 4, 5, and
    // the limit of 5 is met on the sixth hit.
    const std::vector<tCase> cases = {
        {"three torch touches within 0.5 s", 3, 0.5f, {{0, true}, {0.2f, true}, {0.2f, true}}, 3},
        {"touches 0.5 s apart", 3, 0.5f, {{0, true}, {0.5f, true}, {0.5f, true}, {0.5f, true}}, 0},
        // Had the second touch restarted the decay, the third would light the zombie.
        {"the decay counts from the first touch", 3, 0.5f, {{0, true}, {0.3f, true}, {0.3f, true}}, 0},
        {"a head explosion's twenty blasts at once", 20, 0.1f, std::vector<tStep>(20, {0, true}), 20},
        {"a guitar's blasts every 0.04 s lose one to the decay",
         5,
         0.1f,
         {{0, true}, {0.04f, true}, {0.04f, true}, {0.04f, true}, {0.04f, true}, {0.04f, true}},
         6},
        {"two light-reaction blasts 0.1 s apart", 2, 0.1f, {{0, true}, {0.1f, true}, {0.1f, true}}, 0},
        {"two light-reaction blasts within 0.1 s", 2, 0.1f, {{0, true}, {0.09f, true}}, 2},
    };
    for (const tCase& c : cases) EXPECT_EQ(FiredAtHit(c.mLimit, c.mInterval, c.mSteps), c.mFiredAt) << c.mWhat;
}

// Covers storage rather than timing. Three keys are offered to a list that holds two entries, and
// each stays at one hit, below the limit of 3, so the callback has no reason to run.
TEST(ZombieHitCounterList, EntriesKeepTheirOwnDataAndAFullListGivesUpItsFirst) {
    tHitCounterList list;
    int32_t payload[2] = {11, 22};
    tHitCounter entry;
    entry.mCallback = CountFire;
    entry.mLimit = 3;
    entry.mInterval = 1.0f;
    entry.mData = payload;
    // One entry object is reused and only its key changes, which works because the list keeps its
    // own record of each hit, data block included.
    for (int32_t source = 0; source < 3; ++source) {
        entry.mKey = tHitCounter::MakeKey("reaction", source);
        tHitCounter* kept = list.AddHit(entry, sizeof(payload));
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(kept->mData, nullptr);
        EXPECT_NE(kept->mData, static_cast<void*>(payload)) << "a copy of the caller's block";
        EXPECT_EQ(static_cast<int32_t*>(kept->mData)[1], 22);
        EXPECT_EQ(kept->mCount, 1);
        // A new counter starts with its whole interval ahead of it.
        EXPECT_FLOAT_EQ(kept->mTimer, 1.0f);
    }
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetEntry(0).mKey, tHitCounter::MakeKey("reaction", 2)) << "the third source took entry 0";
    EXPECT_EQ(list.GetEntry(1).mKey, tHitCounter::MakeKey("reaction", 1));
    // A copied record starts with no counters, and the decay of a last hit clears without firing.
    const tHitCounterList copy = list;
    EXPECT_EQ(copy.GetCount(), 0);
    gFires = 0;
    // Exactly one interval passes, and both entries hold a single hit, so both drop to zero and
    // leave the list together.
    list.Update(1.0f);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(gFires, 0);
    // A cleared slot can still be read by index although the count is 0.
    EXPECT_TRUE(list.GetEntry(0).IsEmpty());
}

// Records the hits and events of the counted reactions and the impale.
class cCounterHitServices : public cZombieHitServices {
public:
    std::vector<tHitInfo> mHits;
    std::vector<cZombieHealthChangeBroadcastEvent> mHealthChanges;
    std::map<const cProp*, cGameActor*> mCarriers;
    int32_t ProcessHit(cZombieInfo&, tHitInfo& hit) override {
        // Stores a copy of the hit and leaves the zombie's health alone, so a test sees the damage
        // that was requested, not its result.
        mHits.push_back(hit);
        return 1;
    }
    void Broadcast(cZombieInfo&, cBroadcastEvent& event, int32_t) override {
        // The type tag is checked before the downcast, and other events are ignored. The event is
        // stored by value, so the tests can read it after the sender's object is gone.
        if (event.mBroadcastType == cZombieHealthChangeBroadcastEvent::TYPE)
            mHealthChanges.push_back(static_cast<cZombieHealthChangeBroadcastEvent&>(event));
    }
    cGameActor* GetPropCarrier(const cProp* prop) override {
        auto it = mCarriers.find(prop);
        // A prop that was not registered through Weapon has no carrier.
        return it != mCarriers.end() ? it->second : nullptr;
    }
};

class cCounterEffectServices : public cZombieEffectServices {
public:
    std::map<int32_t, cProp*> mProps;
    cGameActor* mHolder = nullptr;
    int32_t mTimedEffects = 0;
    cProp* GetProp(cZombieInfo&, int32_t propId) override {
        auto it = mProps.find(propId);
        return it != mProps.end() ? it->second : nullptr;
    }
    cGameActor* GetPropHolder(cZombieInfo&, int32_t propId) override {
        // One holder serves all props, but only for ids that are registered; an unknown id gives
        // null.
        return mProps.count(propId) ? mHolder : nullptr;
    }
    const cBaseItem* GetPropItem(cZombieInfo&, int32_t) override { return nullptr; }
    bool IsIncapacitated(const cGameActor&) override { return false; }
    // The middle of the range instead of a random draw, which keeps results repeatable: a range of
    // 2 always gives 1.
    float RandomFloat(float range) override { return 0.5f * range; }
    void Broadcast(cZombieInfo&, cBroadcastEvent& event, int32_t) override {
        mTimedEffects += event.mBroadcastType == cTimedEffectBroadcastEvent::TYPE ? 1 : 0;
    }
};

// Adds nothing to its base; an instance on the stack serves as the fork's item definition in the
// impale test.
class cPitchForkItem : public cPhysicsItem {};

// Puts the recording services in place of the global ones and gives each test a world, zombies and
// held weapons. Weapon must be called before a blast or touch refers to its instance id, since the
// services look props up in the maps it fills.
class ZombieWeaponCounters : public ::testing::Test {
protected:
    void SetUp() override {
        SetZombieHitServices(&mServices);
        SetZombieEffectServices(&mEffects);
        mEffects.mHolder = Player();
    }
    void TearDown() override {
        // The globals point at members of this fixture, so they are cleared before it is
        // destroyed; otherwise they would dangle into the next test.
        SetZombieHitServices(nullptr);
        SetZombieEffectServices(nullptr);
    }
    cZombieInfo& Zombie(int32_t index) {
        cZombieInfo& zombie = mWorld.Spawn(index);
        zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
        // Current and desired state are set alike, so the zombie is not left heading for another
        // state.
        zombie.mDesiredState = ZOMBIESTATE_IDLE;
        zombie.mHealth = 100.0f;
        return zombie;
    }
    cGameActor* Player() { return mWorld.Scene().GetPlayer(0); }
    // A weapon prop the player holds, known to the air blasts by its instance id.
    cDynamicProp& Weapon(const char* name) {
        cDynamicProp* prop = testsupport::MakeNamedProp(mEnvironment, name, COORD3(0.0f, 0.0f, 0.0f));
        // The id comes from the number of props registered so far: the first weapon gets 100, the
        // second 101. Nothing is removed from the map, so ids stay unique within a test. It has to
        // be set before the next line uses it as the key.
        prop->mTransform->mInstanceId = 100 + static_cast<int32_t>(mEffects.mProps.size());
        mEffects.mProps[prop->GetInstanceId()] = prop;
        mServices.mCarriers[prop] = Player();
        return *prop;
    }
    int32_t CountHits(int32_t first, int32_t second) const {
        int32_t count = 0;
        // Matches the reaction and the death reaction as a pair, and only for attack type 16, so
        // other recorded hits do not disturb the count.
        for (const tHitInfo& hit : mServices.mHits)
            count += hit.mAttackType == 16 && hit.mReaction == first && hit.mDeathReaction == second ? 1 : 0;
        return count;
    }

    cZombieTestWorld mWorld;
    // Built from the world's scene, so it must stay declared after mWorld; members are constructed
    // in this order and destroyed in reverse.
    cEnvironmentManager mEnvironment{&mWorld.Scene()};
    cCounterHitServices mServices;
    cCounterEffectServices mEffects;
};

// No update runs between the blasts, so nothing decays and the counts depend on the number of
// blasts alone.
TEST_F(ZombieWeaponCounters, BlastsFlinchTheZombieAndHeldOnLongEnoughTakeItsHead) {
    struct tCase {
        const char* mWeapon;
        void (*mBlast)(cZombieInfo*, int32_t);
        int32_t mHeadBlasts;
    };
    const tCase cases[] = {{"AirHorn", cZombieInfo::AddAirHornBlast, 20},
                           {"PowerGuitar", cZombieInfo::AddPowerGuitarBlast, 5}};
    int32_t index = 0;
    for (const tCase& c : cases) {
        // A new zombie for each weapon, so the counters of one case cannot carry over into the
        // next.
        cZombieInfo& zombie = Zombie(index++);
        zombie.mHealth = 64.0f;
        cDynamicProp& weapon = Weapon(c.mWeapon);
        mServices.mHits.clear();
        // One frame of blasts: the light reaction at every second one, the head at the last.
        for (int32_t blast = 1; blast < c.mHeadBlasts; ++blast) c.mBlast(&zombie, weapon.GetInstanceId());
        EXPECT_EQ(CountHits(69, 69), 0) << c.mWeapon;
        // The air horn's 19 blasts give 19 / 2 = 9 light reactions, the guitar's 4 give 2; integer
        // division drops the odd blast.
        EXPECT_EQ(CountHits(81, 51), (c.mHeadBlasts - 1) / 2) << c.mWeapon;
        c.mBlast(&zombie, weapon.GetInstanceId());
        ASSERT_EQ(CountHits(69, 69), 1) << c.mWeapon;
        // The air horn's 20th blast is an even one and can bring a light reaction along with the
        // head hit, so the head hit may be last or last but one. The guitar's fifth is odd and
        // completes no pair.
        const tHitInfo& head = mServices.mHits.back().mReaction == 69 ? mServices.mHits.back()
                                                                      : mServices.mHits[mServices.mHits.size() - 2];
        EXPECT_FLOAT_EQ(head.mDamage, 64.0f) << "the whole health";
        EXPECT_EQ(head.mAttacker, Player());
        EXPECT_EQ(head.mSource, &weapon);
    }
}

// A blast feeds two counters, the light reaction and then the head, and the list holds two. The
// first horn fills entry 0 with its light counter and entry 1 with its head counter. The second
// horn's light counter replaces entry 0, and its head counter then replaces entry 0 again, so the
// first horn's head counter survives in entry 1.
TEST_F(ZombieWeaponCounters, ASecondAirHornEvictsTheFirstEntryTwice) {
    cZombieInfo& zombie = Zombie(0);
    cDynamicProp& first = Weapon("AirHorn");
    cDynamicProp& second = Weapon("AirHorn");
    cZombieInfo::AddAirHornBlast(&zombie, first.GetInstanceId());
    cZombieInfo::AddAirHornBlast(&zombie, second.GetInstanceId());
    const tHitCounterList& list = zombie.GetUpdateInfo()->mHitCounters;
    EXPECT_EQ(list.GetEntry(0).mKey, tHitCounter::MakeKey("airhorn_explode_head", second.GetInstanceId()));
    EXPECT_EQ(list.GetEntry(1).mKey, tHitCounter::MakeKey("airhorn_explode_head", first.GetInstanceId()));
    EXPECT_EQ(list.GetEntry(1).mLimit, 20);
}

TEST_F(ZombieWeaponCounters, ThreeQuickTorchTouchesLightTheZombie) {
    cZombieInfo& zombie = Zombie(0);
    cDynamicProp& torch = Weapon("Tikitorch");
    const int32_t id = torch.GetInstanceId();
    EXPECT_NE(cZombieInfo::AddTikiTorchTouch(&zombie, id, 0), nullptr);
    // Two steps of 0.2 s put the third touch at 0.4 s, inside the torch's 0.5 s interval, so no
    // touch has decayed by then.
    cZombieInfo::UpdateInfoStep(&mWorld.Scene(), 0.2f, &zombie);
    EXPECT_NE(cZombieInfo::AddTikiTorchTouch(&zombie, id, 0), nullptr);
    cZombieInfo::UpdateInfoStep(&mWorld.Scene(), 0.2f, &zombie);
    EXPECT_EQ(cZombieInfo::AddTikiTorchTouch(&zombie, id, 0), nullptr) << "the third fires";
    // The three touches cost 0.75 health in all.
    EXPECT_FLOAT_EQ(zombie.mHealth, 99.25f);
    EXPECT_EQ(mEffects.mTimedEffects, 1) << "set on fire for every machine";
    // Firing removes the counter, which is also why the third call had no entry to return.
    EXPECT_EQ(zombie.GetUpdateInfo()->mHitCounters.GetCount(), 0);
    // A zombie that is not updating has no counters.
    zombie.mUpdateInfo = nullptr;
    EXPECT_EQ(cZombieInfo::AddTikiTorchTouch(&zombie, id, 0), nullptr);
}

TEST_F(ZombieWeaponCounters, ThePitchforkShotgunImpalesWithAHitEventSentOnceTheReactionLies) {
    cZombieInfo& zombie = Zombie(0);
    zombie.mHeading = 0.0f;
    cPitchForkItem item;
    cDynamicProp& fork = Weapon("PitchForkShotgun");
    fork.mItemDef = &item;
    cZombieInfo::tHeldWeaponTarget target;
    target.mZombie = &zombie;
    // The hit type sits above bit 30 of the flag word. The 64-bit literal is needed because 21
    // shifted by 30 does not fit in 32 bits; the type comes back below as the event's mValueB of
    // 21.
    constexpr uint64_t HIT_TYPE_21 = 21ull << 30;
    const uint64_t impale = cZombieInfo::HIT_FLAG_IMPALE | HIT_TYPE_21;
    const COORD3 fromTheRight(1.0f, 0.0f, 0.0f);

    // A frozen zombie, a prop without its item and a plain hit do not impale.
    zombie.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
    zombie.GetUpdateInfo()->mTargetFreezeLevel = 1.0f;
    cZombieInfo::OnHeldWeaponHit(nullptr, Player(), &fork, target, &impale, fromTheRight);
    EXPECT_FALSE(zombie.GetUpdateInfo()->mImpaled);
    // Only the state is put back; the target level stays at 1. The impale further down still
    // succeeds, so it is the state that blocks it, not the level.
    zombie.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_NONE;
    const uint64_t plain = HIT_TYPE_21;
    cZombieInfo::OnHeldWeaponHit(nullptr, Player(), &fork, target, &plain, fromTheRight);
    // The flags pointer may be null, which counts as a hit without the impale flag.
    cZombieInfo::OnHeldWeaponHit(nullptr, Player(), &fork, target, nullptr, fromTheRight);
    EXPECT_FALSE(zombie.GetUpdateInfo()->mImpaled);

    cZombieInfo::OnHeldWeaponHit(nullptr, Player(), &fork, target, &impale, fromTheRight);
    const tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    EXPECT_TRUE(info.mImpaled);
    EXPECT_EQ(info.mHoldingActor, Player());
    // With the zombie's heading at 0, a direction along +x is a quarter turn, pi / 2.
    EXPECT_NEAR(info.mImpaleAngle, 1.5707963f, 1e-5f);
    EXPECT_TRUE(Player()->GetStatusInfo().mImpaling);
    EXPECT_EQ(Player()->GetStatusInfo().mGrappledZombie, &zombie);
    EXPECT_EQ(info.mHitEvent.mConditionFlags, 7u);
    EXPECT_EQ(info.mHitEvent.mActor, Player());
    EXPECT_EQ(info.mHitEvent.mValueB, 21);

    // The event waits for the reaction's lying pose (or a running ragdoll), then goes out once.
    struct tCase {
        int32_t mAnimEventKind;
        bool mSent;
    };
    // The order matters. Kinds 0 and 5 leave the event pending, kind 2 sends it, and kind 1 then
    // finds it already reset. Kind 1 does send a pending event in the next test, so its place at
    // the end shows that nothing goes out twice.
    for (const tCase& c : {tCase{0, false}, tCase{5, false}, tCase{2, true}, tCase{1, false}}) {
        zombie.GetUpdateInfo()->mAnimEventKind = c.mAnimEventKind;
        mServices.mHealthChanges.clear();
        cZombieInfo::SendHitEvent(&mWorld.Scene(), 0.03f, &zombie);
        EXPECT_EQ(mServices.mHealthChanges.size(), c.mSent ? 1u : 0u) << c.mAnimEventKind;
    }
    // The reference reads the live record, so these are the values left by sending: no actor, and
    // defaults in place of the impale's 7 and 21.
    const tZombieUpdateInfo::tHitEvent& reset = info.mHitEvent;
    EXPECT_EQ(reset.mConditionFlags, 1u);
    EXPECT_EQ(reset.mActor, nullptr);
    EXPECT_EQ(reset.mValueB, 36);
}

// Sets the record directly and runs the whole update step, which shows that the step itself sends
// a pending event.
TEST_F(ZombieWeaponCounters, TheImpalesHitEventCarriesItsValuesLocally) {
    cZombieInfo& zombie = Zombie(0);
    tZombieUpdateInfo::tHitEvent record;
    record.mConditionFlags = 1;
    record.mActor = Player();
    record.mValueA = 0.0f;
    record.mValueB = 21;
    zombie.SetHitEvent(record);
    zombie.GetUpdateInfo()->mAnimEventKind = 1;
    cZombieInfo::UpdateInfoStep(&mWorld.Scene(), 0.03f, &zombie);
    ASSERT_EQ(mServices.mHealthChanges.size(), 1u);
    const cZombieHealthChangeBroadcastEvent& event = mServices.mHealthChanges[0];
    EXPECT_EQ(event.mRoutingMode, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(event.mActor, Player());
    EXPECT_EQ(event.mZombie, &zombie);
    EXPECT_EQ(event.mOtherZombie, nullptr);
    // This is the record's mValueA; the zombie's own health is still 100.
    EXPECT_FLOAT_EQ(event.mCurrentHealth, 0.0f);
    EXPECT_EQ(event.mAttackType, 21);
    EXPECT_EQ(event.mPropID, -1);
}

TEST_F(ZombieWeaponCounters, HoldsLapseWhenTheActorReturnsToItsIdleStates) {
    cZombieInfo& zombie = Zombie(0);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    cHumanStatusInfo& status = Player()->GetStatusInfo();
    cAnimStateController* main = Player()->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    struct tCase {
        int32_t mActorState;
        bool mRecordsZombie;
        int32_t mZombieState;
        bool mReleased;
        bool mOwnershipCleared;
    };
    // The second row is released but keeps its dead reckoning flags, as the zombie is not in the
    // held state. The third keeps its hold while the actor's status still names the zombie. The
    // last has no such record and is held all the same, so a missing record alone does not end a
    // hold.
    const tCase cases[] = {
        {62, false, ZOMBIESTATE_HELDBYACTOR, true, true},
        {309, false, ZOMBIESTATE_TAKINGDAMAGE, true, false},
        {636, true, ZOMBIESTATE_HELDBYACTOR, false, false},
        {100, false, ZOMBIESTATE_HELDBYACTOR, false, false},
    };
    for (const tCase& c : cases) {
        main->mCurrentState = c.mActorState;
        status.mGrappledZombie = c.mRecordsZombie ? &zombie : nullptr;
        zombie.GetPriorityCalcInfo()->SetState(c.mZombieState);
        // A released case clears these fields, so all of them are set again for each row. The
        // flags only need to be nonzero here for a later 0 to prove that the step cleared them.
        zombie.GetDeadReckonInfo()->mFlags = 0x18;
        info.mImpaled = true;
        info.mHoldingActor = Player();
        info.mGrabbingActor = Player();
        cZombieInfo::UpdateInfoStep(&mWorld.Scene(), 0.03f, &zombie);
        EXPECT_EQ(info.mHoldingActor == nullptr, c.mReleased) << c.mActorState;
        EXPECT_EQ(info.mImpaled, !c.mReleased) << c.mActorState;
        EXPECT_EQ(info.mGrabbingActor == nullptr, c.mReleased) << c.mActorState;
        EXPECT_EQ(zombie.GetDeadReckonInfo()->mFlags == 0, c.mOwnershipCleared) << c.mActorState;
    }
    status.mGrappledZombie = nullptr;
}

}  // namespace
