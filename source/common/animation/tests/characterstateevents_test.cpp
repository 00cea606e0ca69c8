// The character state events: shape names and the shape a lose focus undoes, collision masks and
// their defaults, the NPC activities an animation may set, the vomit timing, skills and vehicles.
#include "source/common/animation/events/characterstateevents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/eventtestworld.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

using eventtest::cEventWorld;

// A proxy that takes every shape and counts the filter updates it is asked for.
class cRecordingProxy : public cActorProxyObject {
public:
    cRecordingProxy() : cActorProxyObject(8, 0, 0) {}
    // No real shape is built. Storing the index is enough, since the event compares it with its
    // own shape, and the list shows repeated selections that the index alone would hide.
    void SelectShape(int32_t index) override {
        mShapeIndex = index;
        mSelected.push_back(index);
    }
    void UpdateCollisionFilter(bool) override { ++mFilterUpdates; }
    std::vector<int32_t> mSelected;
    int32_t mFilterUpdates = 0;
};

class cRecordingPhysicsObject : public cPhysicsObject {
public:
    // Zombies are filtered through their physics object and not through a proxy, so this type
    // counts the updates asked for there.
    void UpdateCollisionFilter(bool) override { ++mFilterUpdates; }
    int32_t mFilterUpdates = 0;
};

class CharacterStateEvents : public cEventWorld {
protected:
    void SetUp() override {
        cEventWorld::SetUp();
        // The actor only borrows the proxy, which belongs to the fixture.
        mLocal.mProxy = &mProxy;
    }
    void TearDown() override {
        // Unhooked before the base class takes its world down, so the actor no longer points at
        // the fixture's proxy while it is cleaned up.
        mLocal.mProxy = nullptr;
        cEventWorld::TearDown();
    }
    cRecordingProxy mProxy;
};

TEST_F(CharacterStateEvents, ShapeNamesIgnoreCaseAndTheLoseFocusUndoesOnlyItsOwnShape) {
    // One object is loaded for each property string, in this order. The unknown name and the empty
    // string must both end at 11, which selects nothing.
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cSwapShapeEvent, {"ShapeName = \"crouch\"", "ShapeName = \"GrappleOnGround\"",
                                                        "ShapeName = \"Sideways\"", ""})));
    const int32_t shapes[] = {1, 10, 11, 11};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Object<cSwapShapeEvent>(CLASS_cSwapShapeEvent, i)->mShape, shapes[i]);

    const cSwapShapeEvent* crouch = Object<cSwapShapeEvent>(CLASS_cSwapShapeEvent, 0);
    crouch->OnActorGainFocus(&mLocal);
    crouch->OnActorUpdate(&mLocal);  // already crouched: nothing set again
    EXPECT_EQ(mProxy.mSelected, (std::vector<int32_t>{1}));
    mProxy.mShapeIndex = 4;
    crouch->OnActorUpdate(&mLocal);  // swapped away: set again
    EXPECT_EQ(mProxy.mSelected, (std::vector<int32_t>{1, 1}));
    // The shape is no longer the event's own 1, so something else has chosen it since. Going back
    // to 0 here would undo that later choice.
    mProxy.mShapeIndex = 4;
    crouch->OnActorLoseFocus(&mLocal);  // another shape now: kept
    EXPECT_EQ(mProxy.mSelected, (std::vector<int32_t>{1, 1}));
    mProxy.mShapeIndex = 1;
    crouch->OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mProxy.mSelected, (std::vector<int32_t>{1, 1, 0}));

    mProxy.mSelected.clear();
    const cSwapShapeEvent* unknown = Object<cSwapShapeEvent>(CLASS_cSwapShapeEvent, 2);
    // The proxy is set to the same 11 that the event holds. A lose focus that only compared the
    // two would match and select shape 0, so the unknown shape has to be ruled out on its own.
    mProxy.mShapeIndex = 11;
    unknown->OnActorGainFocus(&mLocal);
    unknown->OnActorUpdate(&mLocal);
    unknown->OnActorLoseFocus(&mLocal);
    EXPECT_TRUE(mProxy.mSelected.empty());
}

TEST_F(CharacterStateEvents, CollisionMasksAlwaysHitStaticGeometryAndResetToTheKindsDefault) {
    struct tCase {
        const char* mProperties;
        // Bit 0x1 is in every mask, even when its property is not given. The flags are added to
        // it: a zombie alone gives 0x11, so in 0x91 the bullet is the 0x80.
        uint32_t mMask;
    } cases[] = {
        {"", 0x1},
        {"CollideWithStaticProp = \"true\"", 0x1},
        {"CollideWithDynamicProp = \"true\"\nCollideWithVehicle = \"true\"", 0x103},
        {"CollideWithNPC = \"true\"\nCollideWithPlayer = \"true\"", 0x1009},
        {"CollideWithZombie = \"true\"\nCollideWithBullet = \"true\"", 0x91},
    };
    for (const tCase& c : cases) {
        const auto* event = LoadEvent<cCollisionInfoChangeEvent>(CLASS_cCollisionInfoChangeEvent, c.mProperties);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->mMask, c.mMask) << c.mProperties;
    }
    cCollisionInfoChangeEvent event;
    event.mCollideWithZombie = true;
    // The mask is worked out from the flags here and not when they are set, so an event filled in
    // by hand needs this call before it is used.
    event.Finish();
    event.OnActorGainFocus(&mLocal);
    EXPECT_EQ(mProxy.mMask, 0x11u);
    EXPECT_EQ(mProxy.mFilterUpdates, 1);

    event.mResetToDefault = true;
    struct tReset {
        // The player and NPC kinds each have their own default. An actor that is neither keeps the
        // event's own mask of 0x11, even when a reset is asked for.
        bool mPlayer, mNPC;
        uint32_t mMask;
    } resets[] = {{true, false, 0x131F9DBu}, {false, true, 0x31B9DBu}, {false, false, 0x11u}};
    for (const tReset& r : resets) EXPECT_EQ(event.MaskFor(r.mPlayer, r.mNPC), r.mMask);

    cPlayerActor player(&mWorld.Scene(), 0, 0);
    cRecordingProxy playerProxy;
    player.mProxy = &playerProxy;
    event.OnActorGainFocus(&player);
    EXPECT_EQ(playerProxy.mMask, 0x131F9DBu);
    EXPECT_EQ(playerProxy.mFilterUpdates, 1);
    // The proxy is declared after the player and so is destroyed first. Without this the player
    // would hold a dangling pointer in its destructor.
    player.mProxy = nullptr;

    testsupport::cLoneZombie zombie;
    cRecordingPhysicsObject body;
    zombie.mPhysicsObject = &body;
    event.OnZombieUpdate(&zombie);
    EXPECT_EQ(body.mMask, 0x229B9FBu);
    event.mResetToDefault = false;
    // With the reset off again the same event gives its own mask. Both calls update the filter,
    // one time each, hence the count of 2.
    event.OnZombieUpdate(&zombie);
    EXPECT_EQ(body.mMask, 0x11u);
    EXPECT_EQ(body.mFilterUpdates, 2);
}

TEST_F(CharacterStateEvents, OnlyTheListedNPCActivitiesCanBeSet) {
    // The range runs past the listed values on both sides, so -1 and 26 show that out-of-range
    // numbers are refused too.
    for (int32_t status = -1; status <= 26; ++status) {
        const bool settable = (status >= 0 && status <= 7) || status == 18 || status == 25;
        EXPECT_EQ(cNPCStatusChangeEvent::IsSettableStatus(status), settable) << status;
    }
    cNPCActor npc(&mWorld.Scene(), 0, nullptr, nullptr, nullptr, 0);
    cNPCStatusInfo* info = npc.GetNPCStatusInfo();
    ASSERT_NE(info, nullptr);
    info->mSurvivor.mActivity = 3;
    cNPCStatusChangeEvent event;
    // 10 is not in the list, so the activity must stay at 3. The accepted 18 then finds that 3 and
    // keeps it as the previous activity.
    event.mStatus = 10;
    event.OnActorGainFocus(&npc);
    EXPECT_EQ(info->mSurvivor.mActivity, 3);
    event.mStatus = 18;
    event.OnActorGainFocus(&npc);
    EXPECT_EQ(info->mSurvivor.mActivity, 18);
    EXPECT_EQ(info->mSurvivor.mPreviousActivity, 3);
    event.OnActorGainFocus(&mLocal);  // no NPC status info: nothing
}

TEST_F(CharacterStateEvents, TheNextVomitIsSpreadOverWhatIsLeftOfTheVomiting) {
    struct tCase {
        int32_t mRemaining;
        float mNow, mEnd, mLast;
        // The usable time ends 10 before the end and is shared among the remaining vomits, counted
        // from the last one. The later of that and now + 7 wins: 80 / 8 = 10 gives way to 17. A
        // result past the end less 10 becomes -1: 85 + 7 = 92 is over 90, while 83 + 7 = 90 still
        // counts.
        float mNext;
    } cases[] = {
        {-1, 0.0f, 100.0f, 0.0f, -1.0f},    // none left
        {0, 10.0f, 100.0f, 0.0f, 17.0f},    // now + 7
        {3, 10.0f, 100.0f, 5.0f, 31.6667f},  // (100 - 10 - 10) / 3 + 5
        {8, 10.0f, 100.0f, 0.0f, 17.0f},    // the spread is sooner than now + 7
        {0, 85.0f, 100.0f, 0.0f, -1.0f},    // past the end less 10
        {0, 83.0f, 100.0f, 0.0f, 90.0f},    // exactly the end less 10
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(cVomitEvent::NextVomitTime(c.mRemaining, c.mNow, c.mEnd, c.mLast), c.mNext, 1e-3f)
            << c.mRemaining << " " << c.mNow;

    cVomitEvent event;
    event.mCountAsFullVomit = true;
    tVomitRecord& vomit = mLocal.GetStatusInfo().mEventRecords.mVomit;
    vomit.mRemaining = 2;
    // Far enough away that the next time is not refused for lying too close to the end.
    vomit.mEndTime = 10000.0f;
    vomit.mPhase = tVomitRecord::PHASE_PLAYING;
    event.OnActorGainFocus(&mLocal);
    EXPECT_EQ(vomit.mRemaining, 1);
    EXPECT_EQ(vomit.mPhase, 0);
    EXPECT_GT(vomit.mNextTime, 0.0f);
}

TEST_F(CharacterStateEvents, SkillsOneToThreeAreToldAndAVomitDropsTheHeldPropButNotTheWalkieTalkie) {
    // The range goes one past each end, so 0 and 4 show that other skill numbers are not passed
    // on.
    for (int32_t skill = 0; skill <= 4; ++skill) {
        cGainedSkillEvent event;
        event.mGainedSkillType = skill;
        event.OnActorGainFocus(&mLocal);
    }
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"skill 1", "skill 2", "skill 3"}));
    mAI->mCalls.clear();

    cEnvironmentManager environment(&mWorld.Scene());
    cDynamicProp& prop = *testsupport::MakeNamedProp(environment, "Juice", COORD3(0.0f, 0.0f, 0.0f));
    cHumanStatusInfo& status = mLocal.GetStatusInfo();
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(&prop);
    // Without a held object the empty call lists below would pass for the wrong reason, so the
    // test stops here.
    ASSERT_EQ(status.GetHeldObject(), &prop);
    cVomitEvent event;
    event.mVomitStarted = true;
    status.mEventRecords.mVomit.mPhase = tVomitRecord::PHASE_PLAYING;
    event.OnActorGainFocus(&mLocal);  // already vomiting
    EXPECT_TRUE(mAI->mCalls.empty());
    status.mEventRecords.mVomit.mPhase = 0;
    // The held prop is now also the walkie-talkie, so starting to vomit must not drop it. Clearing
    // this handle is the only change before the call that does drop it.
    status.mWalkieTalkieProp = tPropHandle::Of(&prop);
    event.OnActorGainFocus(&mLocal);
    EXPECT_TRUE(mAI->mCalls.empty());
    status.mWalkieTalkieProp.Clear();
    event.OnActorGainFocus(&mLocal);
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"vomit drop"}));
    // The slot belongs to the fixture's actor and outlives the local environment that the prop was
    // made in, so it is emptied before that environment goes.
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
}

TEST_F(CharacterStateEvents, VehicleActionsSetTheProxyAndTellTheirLeavingToEveryMachine) {
    cVehicle vehicle(nullptr);
    tCharacterEventRecords& records = mLocal.GetStatusInfo().mEventRecords;
    records.mInteractionVehicle = &vehicle;
    cVehicleEvent event;

    // The action alone is not enough. Until the interaction kind says vehicle, gaining focus must
    // leave the proxy untouched.
    records.mVehicleAction = cVehicleEvent::ACTION_GET_IN;
    event.OnActorGainFocus(&mLocal);  // not in a vehicle interaction yet
    EXPECT_EQ(mProxy.mFilterUpdates, 0);

    records.mInteractionKind = tCharacterEventRecords::INTERACTION_VEHICLE;
    struct tCase {
        int32_t mAction;
        uint32_t mMask;
        int32_t mFilterUpdates;
        int32_t mSentAction;  // -1: nothing sent at lose focus
    } cases[] = {{1, 0x1287FBEu, 1, 2}, {4, 0x777u, 0, 3}, {5, 0x131F9DBu, 1, -1}};
    const char* const told[] = {"vehicle entered", "vehicle left", nullptr};
    int32_t n = 0;
    for (const tCase& c : cases) {
        mAI->mCalls.clear();
        // A marker value. It shows whether the event wrote the mask or left it as it was.
        mProxy.mMask = 0x777u;
        mProxy.mFilterUpdates = 0;
        records.mVehicleAction = c.mAction;
        event.OnActorGainFocus(&mLocal);
        EXPECT_EQ(mProxy.mMask, c.mMask) << c.mAction;
        EXPECT_EQ(mProxy.mFilterUpdates, c.mFilterUpdates) << c.mAction;
        EXPECT_EQ(mAI->mCalls, told[n] != nullptr ? std::vector<std::string>{told[n]} : std::vector<std::string>{});
        ++n;
        // The list of sent events is shared, so it is emptied here to count only what losing focus
        // sends.
        eventtest::Sent().clear();
        event.OnActorLoseFocus(&mLocal);
        if (c.mSentAction < 0) {
            EXPECT_TRUE(eventtest::Sent().empty());
            // Action 5 sends nothing but ends the interaction by setting the action back to 0.
            EXPECT_EQ(records.mVehicleAction, 0);
        } else {
            ASSERT_EQ(eventtest::Sent().size(), 1u) << c.mAction;
            EXPECT_EQ(eventtest::Sent()[0].mType, cPlayerEnterExitVehicleBroadcastEvent::TYPE);
        }
    }
    // Another machine's actor changes nothing.
    mRemote.GetStatusInfo().mEventRecords = records;
    // The same records with action 1 did send an event for the local actor, so only the actor
    // being remote can keep the list empty here.
    mRemote.GetStatusInfo().mEventRecords.mVehicleAction = 1;
    eventtest::Sent().clear();
    event.OnActorLoseFocus(&mRemote);
    EXPECT_TRUE(eventtest::Sent().empty());
}

}  // namespace
