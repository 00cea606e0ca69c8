// The small members of the AI manager: the prop tracker's notifications, the arena kill counter, the
// player condition, the food and drink tables, the weapon manager's records and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "library/frontendlib/common/festringtable.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/arenakillcounter/arenakillcounter.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerai/playeractions.h"
#include "source/common/ai/playerconditionmanager/playerconditionmanager.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// Runs small members of the AI manager in a game world that is built anew for each case. A case
// mostly sets the scene's time or a player's state, calls a member's notification or update
// directly, and reads back the slots, records or status info it changed. Members are fetched by
// number from the scene's AI manager, so they are the objects the manager itself notifies. State
// outside the world, such as the global config, is not renewed between cases and has to be put
// back by the case that changes it.
class SmallManagers : public ::testing::Test {
protected:
    // The cast is unchecked: T has to be the class the manager holds under this number, since a
    // mismatched pair still compiles.
    template <typename T>
    T& Member(eAIMember member) {
        return *static_cast<T*>(mWorld.Scene().GetAIManager()->GetMember(member));
    }
    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }

    cGameWorld mWorld;
};

// A prop's game object with a scripted speed and, unless taken away, a body.
class cScriptedMotion : public testsupport::cTestGameObject {
public:
    explicit cScriptedMotion(cDynamicProp* owner) : cTestGameObject(owner) {}
    // Returns null once mHasBody is cleared, which is how a case takes the support away from a
    // prop without touching its speed.
    cPhysicsObject* GetMainPhysicsObject() const override { return mHasBody ? &mBody : nullptr; }
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    bool mHasBody = true;
    // Mutable because the const getter above hands out a non-const pointer to it.
    mutable cPhysicsObject mBody;
};

// Tracked props of the scene's environment manager, each of an item of its name, whole, with a body
// and at rest until a case moves it.
class PropTrackerTest : public SmallManagers {
protected:
    void SetUp() override {
        mTracker = &Member<cPropTracker>(AI_MEMBER_PROP_TRACKER);
        mTracker->Init();
    }
    // The motions are members of this class and die before the base's world and its props. The
    // tracker is set back first and then the motions come off, so no surviving prop is left
    // pointing at a destroyed one.
    void TearDown() override {
        mTracker->Init();
        // The handle yields null for a prop a case has destroyed, and the comparison leaves alone
        // a prop whose extension is no longer the one made for it.
        for (auto& [handle, motion] : mMotions)
            if (cDynamicProp* prop = handle.Get(); prop != nullptr && prop->GetExtension() == motion.get())
                prop->SetExtension(nullptr);
    }
    // The prop receives raw pointers to its item and its motion. Both are separate heap objects
    // held by unique_ptr, so those pointers stay good when the vectors grow with further calls.
    cDynamicProp* Make(const char* item = "Crate") {
        mItems.push_back(testsupport::MakeItem<cPhysicsItem>(item));
        cEnvironmentManager& manager = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        cDynamicProp* prop = testsupport::MakeNamedProp(manager, item, COORD3(0.0f, 0.0f, 0.0f));
        prop->SetItemDefinition(mItems.back().get());
        // Above zero, since a tracked prop with no durability left comes loose at the first update
        // whatever its speed.
        prop->mDurability = 10.0f;
        auto motion = std::make_unique<cScriptedMotion>(prop);
        prop->SetExtension(motion.get());
        mMotions.emplace_back(tPropHandle::Of(prop), std::move(motion));
        return prop;
    }
    // Valid only while the prop still carries the motion Make gave it; with an explosive or no
    // extension in its place the cast would be wrong.
    cScriptedMotion& Motion(cDynamicProp* prop) { return *static_cast<cScriptedMotion*>(prop->GetExtension()); }
    bool Tracked(const cDynamicProp* prop) const { return mTracker->FindTrackedProp(prop) != nullptr; }
    // Reads the bit on the prop's transform rather than the tracker's list, so a case can check
    // that the two agree.
    static bool Flagged(const cDynamicProp* prop) { return (prop->mTransform->mFlag & cPropTracker::PROP_FLAG_TRACKED) != 0; }

    cPropTracker* mTracker = nullptr;
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::vector<std::pair<tPropHandle, std::unique_ptr<cScriptedMotion>>> mMotions;
};

TEST_F(PropTrackerTest, TheTrackerTakesThrownPropsByTheirThrowerAndForgetsRemovedOnesInOrder) {
    cPropTracker& tracker = *mTracker;
    cDynamicProp* props[3] = {Make(), Make(), Make()};
    // Well above the rest speed, so the updates below age the records without letting the props
    // come loose.
    for (cDynamicProp* prop : props) Motion(prop).mVelocity = COORD3(10.0f, 0.0f, 0.0f);
    // A thrown prop with thrower 0 gets no record. That rule belongs to this notification alone:
    // TrackProp and TrackPropNoValue do accept props with the value 0.
    tracker.OnPropThrown(0, reinterpret_cast<tAIWord>(props[0]));
    EXPECT_EQ(tracker.GetTrackedCount(), 0) << "no thrower";
    for (cDynamicProp* prop : props)
        tracker.OnPropThrown(reinterpret_cast<tAIWord>(Player(0)), reinterpret_cast<tAIWord>(prop));
    ASSERT_EQ(tracker.GetTrackedCount(), 3);
    // The thrower's pointer is kept as a plain word in the record's mValue.
    EXPECT_EQ(tracker.FindTrackedProp(props[1])->mValue, reinterpret_cast<tAIWord>(Player(0)));
    EXPECT_TRUE(Flagged(props[1]));
    EXPECT_TRUE(cPropTracker::IsStuck(props[1]));
    EXPECT_FALSE(cPropTracker::IsStuck(nullptr));
    // A record's mTime grows by the frame time even while the prop moves: 0 + 0.5 = 0.5 here, with
    // the prop at speed 10.
    tracker.Update(0.5f);
    EXPECT_FLOAT_EQ(tracker.FindTrackedProp(props[2])->mTime, 0.5f);

    // Removing the first of three leaves the other two records in place, and the flag goes
    // together with the record, so the same prop can be tracked afresh below.
    tracker.OnNotify46(props[0]);
    EXPECT_EQ(tracker.GetTrackedCount(), 2);
    EXPECT_FALSE(Tracked(props[0]));
    EXPECT_FALSE(Flagged(props[0]));
    EXPECT_FALSE(cPropTracker::IsStuck(props[0])) << "set and cleared again";
    EXPECT_TRUE(tracker.TrackPropNoValue(props[0]));
    EXPECT_EQ(tracker.FindTrackedProp(props[0])->mValue, 0);
    tPropTransform loose;
    cProp notDynamic(&loose);
    EXPECT_FALSE(tracker.TrackPropNoValue(&notDynamic)) << "only a prop it can hold by handle";

    // A prop destroyed while tracked resolves to none and its record goes at the next update.
    cEnvironmentManager& manager = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    // The motion belongs to the fixture, so it is taken off before the environment manager
    // destroys the prop.
    props[1]->SetExtension(nullptr);
    ASSERT_TRUE(manager.DestroyProp(props[1]->GetSlot()));
    tracker.Update(0.1f);
    // There were three records, for props 1, 2 and the re-added 0; losing the destroyed one leaves
    // two.
    EXPECT_EQ(tracker.GetTrackedCount(), 2);
    tracker.OnLevelTransitionFinishing();
    EXPECT_EQ(tracker.GetTrackedCount(), 0);
}

// A full list turns the newcomer away instead of dropping an older record, and the flag is set
// only for a prop that was really taken. A flag without a record would mark a prop the tracker no
// longer looks after.
TEST_F(PropTrackerTest, SixtyPropsAtMostAndTheSixtyFirstIsNeverFlagged) {
    std::vector<cDynamicProp*> props;
    // One more than the list holds, so the last prop made is the one refused.
    for (int32_t i = 0; i < cPropTracker::MAX_TRACKED_PROPS + 1; ++i) props.push_back(Make());
    for (cDynamicProp* prop : props) mTracker->TrackProp(1, prop);
    EXPECT_EQ(mTracker->GetTrackedCount(), cPropTracker::MAX_TRACKED_PROPS);
    EXPECT_FALSE(Tracked(props.back()));
    EXPECT_FALSE(Flagged(props.back()));
    // The second call offers the value 2, but the record keeps the 1 it was made with.
    EXPECT_FALSE(mTracker->TrackProp(2, props[0])) << "already tracked: the record stays";
    EXPECT_EQ(mTracker->FindTrackedProp(props[0])->mValue, 1);
}

// The frame (of 0.25 s each) on which a prop comes loose, 0 for none in six frames.
TEST_F(PropTrackerTest, APropComesLooseOnceAtRestForHalfASecondOrAtOnceWhenNothingHoldsItUp) {
    // The first four cases differ only in speed. The others remove the prop's body or durability,
    // or swap its motion for a sticky explosive with its fuse lit or unlit.
    enum eSetUp { AT_REST, BELOW_REST_SPEED, ABOVE_REST_SPEED, FAST, NO_BODY, NO_HEALTH, STICKY_ARMED, STICKY_IDLE };
    // At rest, two updates of 0.25 s bring the rest time to 0.5 s and the third lets the prop go,
    // hence frame 3. Frame 1 means that no waiting time applied.
    const struct {
        eSetUp mSetUp;
        int32_t mFrame;
    } cases[] = {{AT_REST, 3},  {BELOW_REST_SPEED, 3}, {ABOVE_REST_SPEED, 0},   {FAST, 0},
                 {NO_BODY, 1},  {NO_HEALTH, 1},        {STICKY_ARMED, 0},    {STICKY_IDLE, 1}};
    for (const auto& c : cases) {
        // The cases of frame 0 end with their prop still tracked, so the next one begins with a
        // fresh Init.
        mTracker->Init();
        cDynamicProp* prop = Make();
        cScriptedMotion& motion = Motion(prop);
        std::unique_ptr<cExplosive> explosive;
        switch (c.mSetUp) {
            // 3.048 still counts as rest and 3.05 in the next case does not, so the pair brackets
            // the limit closely.
            case BELOW_REST_SPEED: motion.mVelocity = COORD3(0.0f, 3.048f, 0.0f); break;
            case ABOVE_REST_SPEED: motion.mVelocity = COORD3(0.0f, 3.05f, 0.0f); break;
            // The speed is negative along z: comparing a signed component with the limit would
            // take this prop to be at rest.
            case FAST: motion.mVelocity = COORD3(0.0f, 0.0f, -20.0f); break;
            // The speed stays zero here, yet the prop goes at frame 1 instead of 3: a missing body
            // is not made to wait out the half second.
            case NO_BODY: motion.mHasBody = false; break;
            case NO_HEALTH: prop->mDurability = 0.0f; break;
            case STICKY_ARMED:
            case STICKY_IDLE:
                // The explosive has no body of its own here, so only its fuse keeps it.
                explosive = std::make_unique<cExplosive>(prop);
                // Stickiness alone does not hold the prop. With the fuse unlit it goes at frame 1
                // like a prop without a body, and with the fuse lit it stays through all six
                // frames.
                explosive->mInfo.mSticky = true;
                if (c.mSetUp == STICKY_ARMED) explosive->SetFuseState(cExplosive::FUSE_LIT_HERE);
                // From here the prop's extension is no longer a scripted motion, so Motion(prop)
                // must not be called; the reference taken earlier is what gets put back at the
                // end.
                prop->SetExtension(explosive.get());
                break;
            default: break;
        }
        ASSERT_TRUE(mTracker->TrackProp(7, prop));
        int32_t released = 0;
        // Stops at the first release, so released is the frame number, or still 0 if the prop held
        // out for the whole 1.5 s.
        for (int32_t frame = 1; frame <= 6 && released == 0; ++frame) {
            mTracker->Update(0.25f);
            if (!Tracked(prop)) released = frame;
        }
        EXPECT_EQ(released, c.mFrame) << c.mSetUp;
        // The flag has to follow the list: still set for the cases that stay tracked, cleared for
        // those that came loose.
        EXPECT_EQ(Flagged(prop), c.mFrame == 0) << c.mSetUp;
        // The explosive is destroyed at the end of this pass. Putting the motion back avoids a
        // dangling extension and lets TearDown recognise the prop as its own.
        if (explosive) prop->SetExtension(&motion);
    }
}

// Time at rest adds up over the frames below the rest speed only, so the crate that moved in between
// comes loose with the others; props side by side in the list come loose in the same frame; only the
// kept props remember who threw them.
TEST_F(PropTrackerTest, RestTimeAddsUpAndOnlyTheKeptPropsKeepTheirThrower) {
    cDynamicProp* crate = Make("Crate");
    cDynamicProp* ball = Make("ArcBall");
    cDynamicProp* rake = Make("ElectricRake");
    for (cDynamicProp* prop : {crate, ball, rake}) {
        // The owner is set on the prop apart from the value given to the tracker, so the checks at
        // the end show what a release does to the prop itself.
        prop->SetOwnerActor(Player(0));
        ASSERT_TRUE(mTracker->TrackProp(reinterpret_cast<tAIWord>(Player(0)), prop));
    }
    // The crate moves every other frame, the two kept props only over the first two.
    const float crateSpeeds[] = {0.0f, 5.0f, 0.0f, 5.0f, 0.0f};
    // The crate rests on frames 0, 2 and 4 and the other two on frames 2, 3 and 4. The third
    // resting frame is frame 4 for all three, so they leave together. Were the crate's rest time
    // reset by movement, it would still be tracked then.
    for (int32_t frame = 0; frame < 5; ++frame) {
        Motion(crate).mVelocity = COORD3(crateSpeeds[frame], 0.0f, 0.0f);
        Motion(ball).mVelocity = Motion(rake).mVelocity = COORD3(frame < 2 ? 5.0f : 0.0f, 0.0f, 0.0f);
        mTracker->Update(0.25f);
        for (cDynamicProp* prop : {crate, ball, rake}) EXPECT_EQ(Tracked(prop), frame < 4) << frame;
    }
    // On release the tracker clears the crate's owner but leaves the owners of the ArcBall and the
    // ElectricRake. The props were made alike, so only their names tell them apart.
    EXPECT_EQ(crate->GetOwnerActor(), nullptr);
    EXPECT_EQ(ball->GetOwnerActor(), Player(0));
    EXPECT_EQ(rake->GetOwnerActor(), Player(0));
}

// Letting go of a prop whose hit was still to be dealt deals it first, as a release of the prop.
TEST_F(PropTrackerTest, APendingHitIsDealtWhenItsPropLeavesTheTracker) {
    cDynamicProp* hitting = Make();
    cDynamicProp* quiet = Make();
    // The third argument says whether the prop still has a hit to deal; it is the only difference
    // between the two props.
    ASSERT_TRUE(mTracker->TrackProp(0, hitting, true));
    ASSERT_TRUE(mTracker->TrackProp(0, quiet, false));
    mTracker->StopTracking(hitting);
    mTracker->StopTracking(quiet);
    // GetThrowState fills six output arguments together; only the kind matters here, and the rest
    // are there to complete the call.
    const auto throwKind = [](const cDynamicProp* prop) {
        int32_t kind = 0, b = 0;
        float a = 0.0f, c = 0.0f;
        bool flag = false;
        cGameActor* target = nullptr;
        prop->GetThrowState(kind, a, b, flag, c, target);
        return kind;
    };
    EXPECT_EQ(throwKind(hitting), cEnvironmentManager::RELEASED_STATE);
    // Without a pending hit, leaving the tracker does not put the prop in the released state, so
    // the state above comes from the hit and not from StopTracking as such.
    EXPECT_NE(throwKind(quiet), cEnvironmentManager::RELEASED_STATE);
    EXPECT_EQ(mTracker->GetTrackedCount(), 0);
    EXPECT_FALSE(Flagged(hitting));
}

// Answers a prop holder, as hit processing's services do.
class cKillServices : public cHitServices {
public:
    // Ignores which prop is asked about and answers with mHolder, where null means that nobody
    // holds it.
    cGameActor* GetPropHolder(const cProp*) override { return mHolder; }
    cGameActor* mHolder = nullptr;
};

TEST_F(SmallManagers, KillsCountOnlyInMinigameKind5ForThePlayerWhoMadeThem) {
    cKillServices services;
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    // The manager keeps using these services until they are replaced, and they live on this
    // function's stack, so the last line of the case has to take them off again.
    ai.SetHitServices(&services);
    cMiniGameManager& minigames = *ai.GetMiniGameManager();
    cArenaKillCounter& counter = Member<cArenaKillCounter>(AI_MEMBER_ARENA_KILL_COUNTER);
    tPropTransform transform;
    cProp weapon(&transform);
    cPlayerAttributes& record = *mWorld.Scene().GetPlayerAttributes(1);
    // The kill count is read from mHeader. The checks compare with its value at the start instead
    // of assuming that it begins at zero.
    const uint32_t before = record.mHeader;

    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_LAWNMOWER);
    counter.OnNotify61(Player(1), nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before) << "outside the arena and minigame 5";
    minigames.SetCurrentMiniGame(5);
    counter.OnNotify61(Player(1), nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before + 1);
    // With no killer in the notification, the counter asks the hit services who holds the weapon
    // and credits that player.
    services.mHolder = Player(1);
    counter.OnNotify61(nullptr, nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before + 2) << "the weapon's holder made the kill";
    // Neither a killer nor a holder: there is no player to credit, so the count stays at two above
    // the start.
    services.mHolder = nullptr;
    counter.OnNotify61(nullptr, nullptr, &weapon, nullptr, 0);
    EXPECT_EQ(record.mHeader, before + 2);
    minigames.SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    ai.SetHitServices(nullptr);
}

TEST_F(SmallManagers, TheHandlerServicesAskTheMinigameManagerWhichMinigameRuns) {
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cHandlerServices& services = ai.GetHandlerServices();
    // Set through the minigame manager and read through the services, so the answers have to come
    // from the manager's current state.
    ai.GetMiniGameManager()->SetCurrentMiniGame(5);
    EXPECT_TRUE(services.IsActiveOrMinigameRunning(5));
    EXPECT_TRUE(services.IsMinigameRunning(5));
    EXPECT_FALSE(services.IsMinigameRunning(3));
    ai.GetMiniGameManager()->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    EXPECT_FALSE(services.IsActiveOrMinigameRunning(5)) << "not in the arena either";
}

TEST_F(SmallManagers, AForcedSickStateGivesEveryPlayerAFreshMinuteWheneverTheLastEnds) {
    // The config is global and outlives the world, so it is saved whole and restored on the last
    // line. The checks between are EXPECTs, which carry on after a failure, so the restoring line
    // is still reached.
    const tConfig saved = gConfig;
    gConfig.force_sick_state = 1;
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    cScene& scene = mWorld.Scene();
    // Started at second 10 for 60 seconds, the condition has to end at 70.
    scene.SetElapsedSeconds(10.0f);
    conditions.Update(0.1f);
    for (int32_t index = 0; index < 4; ++index) {
        const tTimedState& condition = Player(index)->GetStatusInfo().mTimedState;
        EXPECT_TRUE(condition.mActive) << index;
        EXPECT_FLOAT_EQ(condition.mEnd, 70.0f);
        EXPECT_EQ(condition.mValue, 3);
        EXPECT_EQ(condition.mKind, 0);
    }
    // The update that finds the condition over only ends it. The next one, at 70.6, starts
    // another, which then runs to 70.6 + 60 = 130.6.
    scene.SetElapsedSeconds(70.5f);
    conditions.Update(0.1f);
    EXPECT_FALSE(Player(0)->GetStatusInfo().mTimedState.mActive) << "ended";
    scene.SetElapsedSeconds(70.6f);
    conditions.Update(0.1f);
    EXPECT_FLOAT_EQ(Player(0)->GetStatusInfo().mTimedState.mEnd, 130.6f) << "and started again";
    // With the forcing off, the running condition is not cut short; it ends by its own time, and
    // no new one follows.
    gConfig.force_sick_state = 0;
    scene.SetElapsedSeconds(131.0f);
    conditions.Update(0.1f);
    EXPECT_FALSE(Player(0)->GetStatusInfo().mTimedState.mActive);
    // Ending a condition also sets its stamp back to -1.
    EXPECT_FLOAT_EQ(Player(0)->GetStatusInfo().mTimedState.mLastUpdate, -1.0f);
    gConfig = saved;
}

TEST_F(SmallManagers, NotificationsPushAConditionsStampToThreeSecondsAhead) {
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    mWorld.Scene().SetElapsedSeconds(5.0f);
    // Lasts from second 5 to 35, so it is still running at second 6 when the notifications arrive.
    conditions.StartCondition(Player(0), 30.0f, 2, 1);
    tTimedState& condition = Player(0)->GetStatusInfo().mTimedState;
    mWorld.Scene().SetElapsedSeconds(6.0f);
    // The stamp becomes 6 + 3 = 9. The hurt player is the second argument here, while the freed
    // actor below is the first.
    conditions.OnPlayerHurt(nullptr, Player(0), 0, 0.0f);
    EXPECT_FLOAT_EQ(condition.mLastUpdate, 9.0f);
    // Already later than the 9 a notification would give, so it has to stay: the stamp moves only
    // forward.
    condition.mLastUpdate = 20.0f;
    conditions.OnActorFreedFromZombie(Player(0), nullptr);
    EXPECT_FLOAT_EQ(condition.mLastUpdate, 20.0f) << "never moved back";
    // With the condition inactive, the stamp of 1 is left alone although 9 would be later.
    condition.mActive = false;
    condition.mLastUpdate = 1.0f;
    conditions.OnActorFreedFromZombie(Player(0), nullptr);
    EXPECT_FLOAT_EQ(condition.mLastUpdate, 1.0f) << "only an active condition";
}

TEST_F(SmallManagers, TakingAKind4WeaponEndsAMode1ConditionAndStopsItsLayer) {
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    tDynamicPropTransform transform;
    cDynamicProp prop(&mWorld.Scene(), &transform, 0);
    cPlayerWeaponItem weapon;
    cBaseItem plain;
    struct tCase {
        const cBaseItem* item;
        int32_t kind;
        int32_t mode;
        bool ends;
    };
    // The item must be a player weapon, its type 4 and the condition's mode 1. The first row meets
    // all three, and each later row breaks one of them.
    const tCase cases[] = {{&weapon, 4, 1, true},  {&weapon, 4, 0, false}, {&weapon, 3, 1, false},
                           {&plain, 4, 1, false},  {nullptr, 4, 1, false}};
    cActorStatusInfo& status = Player(0)->GetStatusInfo();
    mWorld.Scene().SetElapsedSeconds(1.0f);
    for (const tCase& each : cases) {
        // One weapon object serves several rows, so its type is set again on every pass; for the
        // plain and null items it plays no part.
        weapon.mWeaponType = each.kind;
        prop.mItemDef = each.item;
        // Started anew for each row, since a row may have ended the condition or left it running
        // from the row before.
        conditions.StartCondition(Player(0), 30.0f, 2, each.mode);
        ASSERT_TRUE(status.mConditionLayerRunning) << "a long condition plays its layer";
        // The AI manager's took-object notification reaches the condition manager.
        mWorld.Scene().GetAIManager()->OnPlayerTookObject(Player(0), &prop);
        // The condition and its layer end together or not at all; stopping only the condition
        // would leave the layer playing.
        EXPECT_EQ(!status.mTimedState.mActive, each.ends) << each.kind << " " << each.mode;
        EXPECT_EQ(!status.mConditionLayerRunning, each.ends) << each.kind << " " << each.mode;
        if (each.ends) {
            EXPECT_FLOAT_EQ(status.mTimedState.mLastUpdate, -1.0f);
        }
    }
    prop.mItemDef = nullptr;
    conditions.StartCondition(Player(0), 1.0f, 2, 0);
    // The last row left its layer running, so it is stopped by hand; otherwise the check after the
    // short mode would see that old layer.
    status.StopConditionLayer();
    conditions.StartCondition(Player(0), 30.0f, 2, cPlayerConditionManager::SHORT_MODE);
    EXPECT_FALSE(status.mConditionLayerRunning) << "neither a short condition nor the short mode plays it";
    conditions.StartCondition(Player(0), 30.0f, 2, 0);
    // The 30 seconds began at second 1, so 40 is well past the end. Update is called with 0
    // seconds, which shows that expiry goes by the scene's clock and not by the frame time.
    mWorld.Scene().SetElapsedSeconds(40.0f);
    conditions.Update(0.0f);
    EXPECT_FALSE(status.mTimedState.mActive);
    EXPECT_FALSE(status.mConditionLayerRunning) << "an expired condition stops its layer";
}

TEST_F(SmallManagers, TheTwoGasZombiesGiveASecondOfConditionInPlaceOfAReaction) {
    cPlayerConditionManager& conditions = Member<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    testsupport::cLoneZombie zombie;
    zombie.mBodyType = BODYTYPE_GAS_ZOMBIE;
    // Both the body type and one of two definition hashes have to match. The rest of the case
    // changes one at a time to show that neither is enough.
    zombie.mDefinitionHash = cPlayerConditionManager::GAS_DEFINITION_B;
    tHitInfo hit;
    hit.mVictim = Player(0);
    hit.mAttackerZombie = &zombie;
    mWorld.Scene().SetElapsedSeconds(2.0f);
    // False means that the player does not react; in its place the call starts a condition from
    // second 2 to 3, with value 1 and kind 2.
    EXPECT_FALSE(conditions.AllowsReaction(hit));
    const tTimedState& condition = Player(0)->GetStatusInfo().mTimedState;
    EXPECT_FLOAT_EQ(condition.mEnd, 3.0f);
    EXPECT_EQ(condition.mValue, 1);
    EXPECT_EQ(condition.mKind, 2);
    zombie.mDefinitionHash = 1;
    EXPECT_TRUE(conditions.AllowsReaction(hit));

    // Hit processing asks the manager: the player hit by the gas zombie does not react.
    zombie.mDefinitionHash = cPlayerConditionManager::GAS_DEFINITION_A;
    tHitInfo processed;
    // A different player, so the condition already given to player 0 cannot satisfy the check that
    // this path starts one too.
    processed.mVictim = Player(1);
    processed.mAttackerZombie = &zombie;
    EXPECT_FALSE(mWorld.Scene().GetAIManager()->DecideReaction(processed));
    EXPECT_TRUE(Player(1)->GetStatusInfo().mTimedState.mActive);
    // The hash is right again but the body type is not, so the hit is an ordinary one and the
    // reaction is allowed.
    zombie.mDefinitionHash = cPlayerConditionManager::GAS_DEFINITION_A;
    zombie.mBodyType = 0;
    EXPECT_TRUE(conditions.AllowsReaction(hit));
}

TEST_F(SmallManagers, TwoWinchesterNotificationsMakeItsValue225Percent) {
    cWeaponManager& weapons = Member<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    cInventoryManager& inventory = Member<cInventoryManager>(AI_MEMBER_INVENTORY_MANAGER);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    // The same parameters are used twice with only the name changed, so the name is what separates
    // the weapon that gains from the one that does not.
    params.mName = "Winchester";
    cDynamicProp* winchester = environment.CreateDynamicProp(params);
    params.mName = "Pistol";
    cDynamicProp* pistol = environment.CreateDynamicProp(params);
    ASSERT_TRUE(winchester && pistol);
    // The handles and values are written straight into player 1's slots 3 and 4, without going
    // through a pickup.
    inventory.GetSlot(1, 3)->mItem = tPropHandle::Of(winchester);
    inventory.GetSlot(1, 3)->mValue = 4.0f;
    inventory.GetSlot(1, 4)->mItem = tPropHandle::Of(pistol);
    inventory.GetSlot(1, 4)->mValue = 4.0f;
    weapons.OnNotify166(Player(1));
    weapons.OnNotify166(Player(1));
    // Each notification multiplies the value by 1.5: 4 becomes 6, then 9. The pistol beside it
    // keeps its 4.
    EXPECT_FLOAT_EQ(inventory.GetSlot(1, 3)->mValue, 9.0f);
    EXPECT_FLOAT_EQ(inventory.GetSlot(1, 4)->mValue, 4.0f);
    inventory.GetSlot(1, 3)->mItem.Clear();
    inventory.GetSlot(1, 4)->mItem.Clear();
}

TEST_F(SmallManagers, TheWeaponManagerRecordsFourteenActorsAndForgetsAWeaponLetGo) {
    cWeaponManager& weapons = Member<cWeaponManager>(AI_MEMBER_WEAPON_MANAGER);
    weapons.Init();
    tDynamicPropTransform transform;
    cDynamicProp bat(&mWorld.Scene(), &transform, 0);
    // Only compared, never used: stands for the weapon's game object.
    int32_t token = 0;
    auto* behaviour = reinterpret_cast<cDynamicPropExtension*>(&token);
    // The manager records the weapon's extension rather than the prop, which is why a bare address
    // is enough for the comparisons.
    bat.SetExtension(behaviour);
    weapons.OnPlayerTookObject(Player(0), &bat);
    EXPECT_EQ(weapons.GetRecordedWeapon(Player(0)), behaviour);
    weapons.OnNotify23(Player(0), &bat);
    EXPECT_EQ(weapons.GetRecordedWeapon(Player(0)), nullptr);

    std::vector<std::unique_ptr<cGameActor>> actors;
    for (int32_t i = 0; i < 15; ++i) actors.push_back(std::make_unique<cGameActor>(&mWorld.Scene()));
    int32_t recorded = 0;
    // Player 0 kept its entry when the weapon was let go, so 13 of the 14 places are left.
    // Fourteen actors ask, from index 1 to 14, and the last is refused. Actor 0 is left out so
    // that there is a stranger to try against the full table.
    for (int32_t i = 1; i < 15; ++i) recorded += weapons.RecordWeapon(actors[i].get(), behaviour) ? 1 : 0;
    EXPECT_EQ(recorded, 13) << "the first player keeps its pair";
    EXPECT_FALSE(weapons.RecordWeapon(actors[0].get(), behaviour));
    EXPECT_TRUE(weapons.RecordWeapon(Player(0), behaviour)) << "an actor present is updated";
    // An actor present keeps its entry; a full table writes nothing.
    EXPECT_EQ(weapons.SetActorWeapon(actors[5].get(), nullptr), 5);
    EXPECT_EQ(weapons.GetRecordedWeapon(actors[5].get()), nullptr);
    // The return value is the entry's index: player 0 took entry 0 first, and actor 5 got entry 5
    // because actors 1 to 4 came before it. The value -1 stands for no entry, whether the table is
    // full or the actor is null.
    EXPECT_EQ(weapons.SetActorWeapon(Player(0), behaviour), 0);
    EXPECT_EQ(weapons.SetActorWeapon(actors[0].get(), behaviour), -1);
    EXPECT_EQ(weapons.SetActorWeapon(nullptr, behaviour), -1);
    weapons.OnLevelTransitionFinishing();
    EXPECT_EQ(weapons.GetRecordedWeapon(actors[1].get()), nullptr);
    // The extension is only the address of a local integer, so it comes off before the prop's
    // destructor runs.
    bat.SetExtension(nullptr);
}

// The players' timed effects: each row is the slots (type, time) before one update of 0.25 s and the
// types left after it, in order. An effect ends on the frame after its time ran out, the slots behind
// it move up, and two ending together both go.
TEST_F(SmallManagers, TimedEffectsCountDownAndEndOnTheFrameAfterTheyRunOut) {
    cFoodAndDrinkManager& food = Member<cFoodAndDrinkManager>(AI_MEMBER_FOOD_AND_DRINK_MANAGER);
    struct tSlot {
        int32_t mType;
        float mTime;
    };
    // In the second row 0.1 - 0.25 = -0.15, yet the type stays for that frame; a slot already at
    // or below zero before the update goes. In the fourth row types 6 and 7 end, so 8 moves from
    // slot 3 to slot 1 while 4 counts down from 1.0 to 0.75.
    const struct {
        std::vector<tSlot> mBefore;
        std::vector<int32_t> mAfter;
        float mFirstTime;  // the first slot's time after the update
    } cases[] = {
        {{{3, 0.0f}}, {}, 0.0f},
        {{{3, 0.1f}}, {3}, -0.15f},
        {{{1, 0.0f}, {2, -1.0f}, {5, 2.0f}}, {5}, 1.75f},
        {{{4, 1.0f}, {6, 0.0f}, {7, 0.0f}, {8, 3.0f}}, {4, 8}, 0.75f},
    };
    cGameActor* player = Player(0);
    // Points into the player's own status info, so the manager's changes show here without
    // fetching it again.
    tStatusEffect* slots = player->GetStatusInfo().mStatusEffects;
    for (const auto& c : cases) {
        for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) slots[i] = tStatusEffect{};
        for (size_t i = 0; i < c.mBefore.size(); ++i) slots[i] = {c.mBefore[i].mType, c.mBefore[i].mTime};
        food.Update(0.25f);
        std::vector<int32_t> after;
        for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i)
            if (slots[i].mId != tStatusEffect::FREE) after.push_back(slots[i].mId);
        EXPECT_EQ(after, c.mAfter) << c.mBefore.size();
        if (!after.empty()) {
            EXPECT_FLOAT_EQ(slots[0].mTime, c.mFirstTime);
        }
        // Moving a slot up must also free the place it came from, or the same effect would count
        // down twice.
        for (size_t i = after.size(); i < 8; ++i) EXPECT_EQ(slots[i].mId, tStatusEffect::FREE) << i;
    }

    // Ending them all frees every slot and keeps the times; the timed state ends only while it runs.
    slots[0] = {2, 5.0f};
    slots[4] = {6, 1.0f};
    food.EndAllEffects(player);
    EXPECT_EQ(slots[0].mId, tStatusEffect::FREE);
    EXPECT_EQ(slots[4].mId, tStatusEffect::FREE);
    EXPECT_FLOAT_EQ(slots[4].mTime, 1.0f);
    tTimedState& state = player->GetStatusInfo().mTimedState;
    state = tTimedState{};
    // A value other than the -1 that ending writes, so an unwanted reset of the idle state would
    // show.
    state.mValue = 7;
    cFoodAndDrinkManager::EndTimedState(player);
    EXPECT_EQ(state.mValue, 7) << "not running: left alone";
    state.mActive = true;
    state.mStart = 1.0f;
    state.mEnd = 9.0f;
    cFoodAndDrinkManager::EndTimedState(player);
    EXPECT_FALSE(state.mActive);
    // Ending the state resets its end time and value as well as clearing the active flag.
    EXPECT_FLOAT_EQ(state.mEnd, 0.0f);
    EXPECT_EQ(state.mValue, -1);
    for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) slots[i] = tStatusEffect{};
}

// The local player's slots go out as saved and come back in their places over whatever ran; a record
// with a bad slot, or cut short, changes nothing.
TEST_F(SmallManagers, TheEffectRecordKeepsTheSlotsInPlaceAndABadOneAppliesNothing) {
    cFoodAndDrinkManager& food = Member<cFoodAndDrinkManager>(AI_MEMBER_FOOD_AND_DRINK_MANAGER);
    tStatusEffect* slots = Player(mWorld.Scene().GetLocalUserPlayer())->GetStatusInfo().mStatusEffects;
    // Writes the slots directly, without telling the manager, so nothing is ended through it.
    const auto clear = [&] {
        for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) slots[i] = tStatusEffect{};
    };
    clear();
    // The gap from slot 2 to 4 is deliberate: a record that packed the running effects together
    // would bring type 8 back in slot 2 instead of 5.
    slots[0] = {1, 4.0f};
    slots[1] = {2, -0.1f};  // ran out: saved as 0, ends on the next update
    slots[5] = {8, 30.0f};
    uint8_t saved[cFoodAndDrinkManager::EFFECT_RECORD_SIZE] = {};
    // The last argument chooses the direction: false writes into the buffer and true reads from
    // it, through the same Serialise call.
    cAIMemoryStream out(saved, sizeof(saved), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(food.Serialise(&out, &cursor, 0));
    EXPECT_EQ(cursor, cFoodAndDrinkManager::EFFECT_RECORD_SIZE);

    clear();
    // Stands for an effect running before the load. Its slot is free in the record, so the load
    // has to clear it and not merely fill the used slots.
    slots[2] = {6, 9.0f};
    cAIMemoryStream in(saved, sizeof(saved), true);
    cursor = 0;
    ASSERT_TRUE(food.Serialise(&in, &cursor, 0));
    EXPECT_EQ(slots[0].mId, 1);
    EXPECT_FLOAT_EQ(slots[1].mTime, 0.0f);
    EXPECT_EQ(slots[2].mId, tStatusEffect::FREE) << "what ran before the load ended";
    EXPECT_EQ(slots[5].mId, 8);
    EXPECT_FLOAT_EQ(slots[5].mTime, 30.0f);

    // Builds the record by hand: eight bytes a slot, first the type and then the bits of the float
    // time, both with the lowest byte first. Slot 3 therefore starts at byte 24.
    const auto put = [](uint8_t* record, int32_t slot, int32_t type, float time) {
        uint32_t word = 0;
        // Copying the bytes gets at the float's bits; a cast would convert the value instead.
        std::memcpy(&word, &time, sizeof(word));
        for (int32_t b = 0; b < 4; ++b) {
            record[slot * 8 + b] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> (8 * b));
            record[slot * 8 + 4 + b] = static_cast<uint8_t>(word >> (8 * b));
        }
    };
    // The first three rows have types outside 1 to 8, and the next three a time that is negative,
    // not a number or infinite. In the last row the slot itself is valid, but the record is four
    // bytes short.
    const struct {
        int32_t mType;
        float mTime;
        uint32_t mSize;
    } bad[] = {{0, 1.0f, 64}, {9, 1.0f, 64}, {-2, 1.0f, 64}, {3, -1.0f, 64}, {3, NAN, 64}, {3, INFINITY, 64},
               {3, 1.0f, 60}};
    for (const auto& c : bad) {
        uint8_t record[cFoodAndDrinkManager::EFFECT_RECORD_SIZE];
        std::memcpy(record, saved, sizeof(record));
        // Only slot 3 is spoiled. Slots 0 and 5 still hold good effects from the record saved
        // above.
        put(record, 3, c.mType, c.mTime);
        clear();
        slots[4] = {7, 2.0f};
        cAIMemoryStream read(record, c.mSize, true);
        cursor = 0;
        EXPECT_FALSE(food.Serialise(&read, &cursor, 0)) << c.mType << " " << c.mTime;
        // Slot 4 keeps what ran before and slot 0 stays free although its entry comes before the
        // bad one. So the whole record has to be checked before the first slot is written.
        EXPECT_EQ(slots[4].mId, 7) << c.mType << " " << c.mTime;
        EXPECT_EQ(slots[0].mId, tStatusEffect::FREE) << c.mType << " " << c.mTime;
    }
    clear();
}

// An effects manager of the scene that notes what it starts and ends.
class cNotingEffects : public cFoodAndDrinkManager {
public:
    using cFoodAndDrinkManager::cFoodAndDrinkManager;
    // Neither override calls the base, so an effect's own consequences do not happen here; the
    // manager still writes the slots and the timed state itself.
    void ApplyEffect(cGameActor*, int32_t type, bool restoring) override { mApplied.push_back({type, restoring}); }
    void EndEffect(int32_t type, cGameActor*) override { mEnded.push_back(type); }
    std::vector<std::pair<int32_t, bool>> mApplied;
    std::vector<int32_t> mEnded;
};

// A named type goes into its running slot or the first free one, for its base time, and ends a running
// timed state; a full list gives nothing, an unknown type changes nothing.
TEST_F(SmallManagers, GivingAnEffectStartsItOrStretchesTheOneRunning) {
    // A separate manager from the scene's own member, but it works on the same players, so the
    // slots checked below are the real ones.
    cNotingEffects effects(&mWorld.Scene());
    cGameActor* player = Player(0);
    cActorStatusInfo& status = player->GetStatusInfo();
    struct tSlot {
        int32_t mType;
        float mTime;
    };
    // A running type takes the longer of its remaining and its base time: type 7 rises from 1 to
    // 60 but keeps 100. A new type takes the first free slot, so 2 lands in slot 1 behind 4. With
    // eight slots taken by another type, nothing is given.
    const struct {
        std::vector<tSlot> mBefore;
        int32_t mType;
        bool mGiven;
        int32_t mSlot;  // where the type runs after, -1 none
        float mTime;
        bool mApplied;
    } cases[] = {
        {{}, 1, true, 0, 10.0f, true},
        {{{4, 3.0f}}, 2, true, 1, 360.0f, true},
        {{{5, 3.0f}, {7, 1.0f}}, 7, true, 1, 60.0f, true},
        {{{7, 100.0f}}, 7, true, 0, 100.0f, true},
        {{{2, 5.0f}}, 2, true, 0, 360.0f, false},  // the queen bee's effect is not started again
        {{{1, 1.0f}, {1, 1.0f}, {1, 1.0f}, {1, 1.0f}, {1, 1.0f}, {1, 1.0f}, {1, 1.0f}, {1, 1.0f}},
         3,
         false,
         -1,
         0.0f,
         false},
        {{}, 9, false, -1, 0.0f, false},
        {{}, -1, false, -1, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.mType << " over " << c.mBefore.size());
        for (tStatusEffect& slot : status.mStatusEffects) slot = tStatusEffect{};
        for (size_t i = 0; i < c.mBefore.size(); ++i)
            status.mStatusEffects[i] = {c.mBefore[i].mType, c.mBefore[i].mTime};
        // Set by hand before every row, so the check below can tell whether the give ended it.
        status.mTimedState.mActive = true;
        effects.mApplied.clear();
        EXPECT_EQ(effects.GiveEffect(player, c.mType), c.mGiven);
        // This goes by the type alone: the row with the full list gives nothing, yet type 3 is
        // known and so still ends the timed state.
        EXPECT_EQ(status.mTimedState.mActive, c.mType < 1 || c.mType > 8) << "a known type ends the timed state";
        if (c.mSlot >= 0) {
            EXPECT_EQ(status.mStatusEffects[c.mSlot].mId, c.mType);
            EXPECT_FLOAT_EQ(status.mStatusEffects[c.mSlot].mTime, c.mTime);
        }
        // A refused give starts nothing. Stretching type 2 starts nothing either, though it does
        // count as given.
        EXPECT_EQ(effects.mApplied.size(), c.mApplied ? 1u : 0u);
    }
    for (tStatusEffect& slot : status.mStatusEffects) slot = tStatusEffect{};
    status.mTimedState = tTimedState{};
}

// A random give starts the alternative timed state (180 s, value 3) or takes the deck's next type;
// over many gives both happen, and the timed state far more often.
TEST_F(SmallManagers, ARandomGiveMostlyStartsTheTimedStateElseDrawsFromTheDeck) {
    cNotingEffects effects(&mWorld.Scene());
    cGameActor* player = Player(0);
    cActorStatusInfo& status = player->GetStatusInfo();
    int32_t timed = 0;
    int32_t drawn = 0;
    for (int32_t give = 0; give < 200; ++give) {
        // Emptied before every give, so a drawn effect has to land in slot 0 and the list cannot
        // fill up over the 200 rounds.
        for (tStatusEffect& slot : status.mStatusEffects) slot = tStatusEffect{};
        status.mTimedState = tTimedState{};
        effects.mApplied.clear();
        // Read before the give, because drawing moves the deck position on.
        const int32_t next = effects.mSlots[effects.mDeckPosition];
        // Type 0 asks for a random give. The return value is true only when an effect came from
        // the deck; the timed state counts as false.
        if (effects.GiveEffect(player, 0)) {
            ++drawn;
            EXPECT_EQ(status.mStatusEffects[0].mId, next);
            EXPECT_FALSE(status.mTimedState.mActive);
            ASSERT_EQ(effects.mApplied.size(), 1u);
        } else {
            ++timed;
            EXPECT_TRUE(status.mTimedState.mActive);
            // The length is the difference of two float times, so a small tolerance is allowed.
            EXPECT_NEAR(status.mTimedState.mEnd - status.mTimedState.mStart, 180.0f, 0.01f);
            EXPECT_EQ(status.mTimedState.mValue, 3);
            EXPECT_EQ(status.mStatusEffects[0].mId, tStatusEffect::FREE);
            EXPECT_TRUE(effects.mApplied.empty());
        }
    }
    // The bounds are loose because the choice is random: out of 200 gives, 1 to 49 draws pass, as
    // 49 draws leave 151 timed states and 151 is more than 147.
    EXPECT_GT(drawn, 0);
    EXPECT_GT(timed, drawn * 3);
    for (tStatusEffect& slot : status.mStatusEffects) slot = tStatusEffect{};
    status.mTimedState = tTimedState{};
}

// A load ends what ran, then starts each saved effect again as restored.
TEST_F(SmallManagers, ALoadedEffectRecordRestartsEachSavedEffectAsRestored) {
    cNotingEffects effects(&mWorld.Scene());
    tStatusEffect* slots = Player(mWorld.Scene().GetLocalUserPlayer())->GetStatusInfo().mStatusEffects;
    for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) slots[i] = tStatusEffect{};
    slots[1] = {4, 20.0f};
    slots[5] = {6, 8.0f};
    uint8_t saved[cFoodAndDrinkManager::EFFECT_RECORD_SIZE] = {};
    cAIMemoryStream out(saved, sizeof(saved), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(effects.Serialise(&out, &cursor, 0));
    // The saved effects are wiped directly and not through the manager, so EndEffect is not called
    // for them and does not show up in mEnded.
    slots[1] = tStatusEffect{};
    slots[5] = tStatusEffect{};
    slots[0] = {3, 1.0f};
    cAIMemoryStream in(saved, sizeof(saved), true);
    cursor = 0;
    ASSERT_TRUE(effects.Serialise(&in, &cursor, 0));
    // Only type 3 was running when the load began, so it alone is ended. The saved types then
    // start in slot order, flagged as restoring.
    EXPECT_EQ(effects.mEnded, (std::vector<int32_t>{3}));
    EXPECT_EQ(effects.mApplied, (std::vector<std::pair<int32_t, bool>>{{4, true}, {6, true}}));
    EXPECT_EQ(slots[0].mId, tStatusEffect::FREE);
    EXPECT_EQ(slots[5].mId, 6);
    for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) slots[i] = tStatusEffect{};
}

// Eight draws give each type once; the deck is then shuffled and starts again.
TEST_F(SmallManagers, TheEffectDeckGivesEachTypeOnceInEightDraws) {
    cFoodAndDrinkManager& food = Member<cFoodAndDrinkManager>(AI_MEMBER_FOOD_AND_DRINK_MANAGER);
    // Several rounds, because the later ones run on a deck that has been reshuffled and must still
    // hold each type exactly once.
    for (int32_t round = 0; round < 3; ++round) {
        std::vector<int32_t> drawn;
        // The draws are sorted before comparing, since their order is random and only the set of
        // types is fixed.
        for (int32_t draw = 0; draw < cFoodAndDrinkManager::NUM_SLOTS; ++draw) drawn.push_back(food.DrawEffect());
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << round;
        // The position is back at 0 after the eighth draw already, without waiting for a ninth.
        EXPECT_EQ(food.mDeckPosition, 0);
    }
}

TEST_F(SmallManagers, FoodAndDrinkNamesAreSortedBytewiseAndTheSlotsShuffled) {
    cFoodAndDrinkManager& food = Member<cFoodAndDrinkManager>(AI_MEMBER_FOOD_AND_DRINK_MANAGER);
    // Equal neighbours fail too, so a table that passes is strictly ascending and has no
    // duplicates.
    auto sorted = [](const char* const* names, int32_t count) {
        for (int32_t i = 1; i < count; ++i)
            if (std::strcmp(names[i - 1], names[i]) >= 0) return false;
        return true;
    };
    EXPECT_TRUE(sorted(cFoodAndDrinkManager::GetFoods(), cFoodAndDrinkManager::NUM_FOODS));
    EXPECT_TRUE(sorted(cFoodAndDrinkManager::GetJuices(), cFoodAndDrinkManager::NUM_JUICES));
    EXPECT_TRUE(sorted(cFoodAndDrinkManager::GetAlcohol(), cFoodAndDrinkManager::NUM_ALCOHOL));
    const char* const* foods = cFoodAndDrinkManager::GetFoods();
    // Gives the name's index in the table, or NUM_FOODS when the name is not there.
    const auto at = [&](const char* name) {
        return std::find_if(foods, foods + cFoodAndDrinkManager::NUM_FOODS,
                            [&](const char* food) { return std::strcmp(food, name) == 0; }) -
               foods;
    };
    EXPECT_LT(at("BBQRibs"), at("Bacon")) << "upper case before lower";
    // A name that is the beginning of another sorts before it.
    EXPECT_LT(at("Chili"), at("Chili Dog"));
    EXPECT_STREQ(cFoodAndDrinkManager::GetAlcohol()[0], "Beer");

    food.Init();
    EXPECT_FLOAT_EQ(cFoodAndDrinkManager::sGlobalTuning, 1.25f);
    EXPECT_FLOAT_EQ(food.mTuning[0], 180.0f);
    EXPECT_FLOAT_EQ(food.mTuning[2], 360.0f);
    EXPECT_EQ(food.mTextIds[0], 50450);
    EXPECT_EQ(food.mTextIds[8], 50805);
    const struct {
        int32_t mIndex;
        const char* mName;
    } entries[] = {
        {0, cFEStringTable::GetString(50450)}, {8, cFEStringTable::GetString(50805)}, {9, nullptr}, {-1, nullptr}};
    // This compares pointers, not text: the entry must be the string table's own string. The valid
    // indexes are 0 to 8, and 9 and -1 give null.
    for (const auto& e : entries) EXPECT_EQ(food.GetListEntryName(e.mIndex), e.mName) << e.mIndex;
    EXPECT_EQ(food.mCount, 4);
    // Sorted in a copy, so the check does not depend on the shuffle and the manager's own order is
    // left as it is.
    int32_t slots[8];
    std::copy(food.mSlots, food.mSlots + 8, slots);
    std::sort(slots, slots + 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(slots[i], i + 1);
    // The shuffle covers only the first eight places; the ninth stays 0 and must not get mixed in.
    EXPECT_EQ(food.mSlots[8], 0);
}

TEST(SmallHelpers, FiveZombieClassesAreHitLow) {
    testsupport::cLoneZombie zombie;
    for (uint32_t hash : {0x63C381BCu, 0x87E3AA6Cu, 0x880599EEu, 0x8827AA68u, 0x887ECA6Bu}) {
        zombie.mDefinitionHash = hash;
        EXPECT_TRUE(zombie.IsLowHitClass()) << hash;
    }
    // The second value is one above the first hash in the list before, so the match has to be
    // exact. The gas zombie's hash is not among the five either.
    for (uint32_t hash : {0u, 0x63C381BDu, cPlayerConditionManager::GAS_DEFINITION_A}) {
        zombie.mDefinitionHash = hash;
        EXPECT_FALSE(zombie.IsLowHitClass()) << hash;
    }
}

TEST(SmallHelpers, SizeForKindAndTheSafeHouseLevels) {
    EXPECT_EQ(SizeForKind(1), 6144);
    EXPECT_EQ(SizeForKind(2), 1024);
    // Kinds on either side of the two known ones give 0 instead of the nearest size.
    EXPECT_EQ(SizeForKind(0), 0);
    EXPECT_EQ(SizeForKind(3), 0);
    EXPECT_TRUE(IsSafeHouseLevelKind(18));
    EXPECT_TRUE(IsSafeHouseLevelKind(40));
    EXPECT_FALSE(IsSafeHouseLevelKind(19));
}

TEST_F(SmallManagers, TheClothingClearNamesEveryPartOfEveryPlayerEmpty) {
    cClothingManager clothing(&mWorld.Scene());
    clothing.SetPartName(3, 6, "Hat");
    // Set by hand, so that Clear has something to reset besides the name.
    clothing.mChangePending = true;
    EXPECT_STREQ(clothing.GetPartName(3, 6)->GetText(), "Hat");
    clothing.Clear();
    EXPECT_FALSE(clothing.IsChangePending());
    // A cleared part still has a name object, with empty text. Null is kept for indexes out of
    // range: player 4 is past the last, and part -1 is before the first.
    EXPECT_STREQ(clothing.GetPartName(3, 6)->GetText(), "");
    EXPECT_EQ(clothing.GetPartName(4, 0), nullptr);
    EXPECT_EQ(clothing.GetPartName(0, -1), nullptr);
}

TEST(PlayerActionMemory, AChoiceLastsThroughAShortRunOfNoChoice) {
    // The value 17 stands for no choice. The hold runs from the last real choice and not from the
    // last call: 1.31 is only 0.01 after the previous call but 0.31 after the choice at 1.0, so 17
    // gets through.
    tPlayerActionMemory memory;
    EXPECT_EQ(memory.Choose(4, 1.0f, false), 4);
    EXPECT_EQ(memory.Choose(17, 1.2f, false), 4);
    EXPECT_EQ(memory.Choose(17, 1.3f, false), 4) << "0.3 s after the choice";
    EXPECT_EQ(memory.Choose(17, 1.31f, false), 17);
    // With the flag set the hold is shorter: 0.05 s after the choice at 2.0 the 5 still stands,
    // and at 0.15 s it is gone.
    EXPECT_EQ(memory.Choose(5, 2.0f, true), 5);
    EXPECT_EQ(memory.Choose(17, 2.05f, true), 5);
    EXPECT_EQ(memory.Choose(17, 2.15f, true), 17) << "0.1 s in state 60";
}

// Keeps what it would remove.
class cWatchedBeeMaggotManager : public cZombieBeeMaggotManager {
public:
    using cZombieBeeMaggotManager::cZombieBeeMaggotManager;
    std::vector<cDynamicProp*> mKilled;

protected:
    // Notes the larva instead of removing it, so the prop stays valid for the checks, and makes
    // sure that a replaced larva is given 2 seconds.
    void KillLarva(cDynamicProp* larva, float seconds) override {
        EXPECT_FLOAT_EQ(seconds, 2.0f);
        mKilled.push_back(larva);
    }
};

TEST_F(SmallManagers, LarvaeFillTwentyFourSlotsAndThenReplaceTheWeakestAndGasVentsAreKeptInSync) {
    cWatchedBeeMaggotManager bees(&mWorld.Scene());
    // Declared before the larvae and so destroyed after them, because each prop points at its
    // transform.
    std::vector<std::unique_ptr<tDynamicPropTransform>> transforms;
    std::vector<std::unique_ptr<cDynamicProp>> larvae;
    // Indexes 0 to 24 are larvae, one more than the 24 slots, and index 25 is the gas vent.
    for (int32_t i = 0; i < 26; ++i) {
        transforms.push_back(std::make_unique<tDynamicPropTransform>());
        larvae.push_back(std::make_unique<cDynamicProp>(&mWorld.Scene(), transforms.back().get(), i));
        larvae.back()->SetName(i == 25 ? "GasVent" : "Larvae");
        bees.OnPropCreated(reinterpret_cast<tAIWord>(larvae.back().get()), 0);
    }
    EXPECT_EQ(bees.GetLarvaCount(), 24);
    EXPECT_EQ(bees.GetSlot(0).mRemaining, 15.0f);
    ASSERT_EQ(bees.mKilled.size(), 1u) << "the 25th larva replaced one";
    // No update runs between the creations, so no larva has aged more than another and the choice
    // falls on the first slot. Larva 24 then sits in slot 0 with a full 15 remaining.
    EXPECT_EQ(bees.mKilled[0], larvae[0].get());
    EXPECT_EQ(bees.GetSlot(0).mObject, larvae[24].get());
    EXPECT_EQ(bees.GetGasVentCount(), 1);
    EXPECT_NE(transforms[25]->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC, 0u);
}

}  // namespace
