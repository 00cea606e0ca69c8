// The door: its staged setup from two placements, commands held until it is ready and mirrored to the
// sibling, the swing and slide with a scripted clock, use and its limits, the host's requests, the
// prompt ids, and the state sync with what a peer may not send.
#include "source/common/ai/environmentmanager/door.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// A quarter turn in radians. The swing tests add it to the closed angle and compare with
// EXPECT_EQ, so it has to be the same float value the door uses for its end position.
constexpr float HALF_PI = 1.57079632679f;

// What the door asked of the game: the events it sent, the messages and sounds.
class cRecordingDoorServices : public cDoorServices {
public:
    struct tSent {
        int32_t mKind;
        cGameActor* mActor;
        float mWidth;
    };
    bool IsHostOrOffline() override { return mHost; }
    // Only records the call. Nothing travels on to a door, so a test that wants the receiving side
    // calls HandleOpenRequest, Unlock or Teleport itself.
    void SendInteraction(cDoor&, int32_t kind, cGameActor* actor, float width) override {
        mSent.push_back({kind, actor, width});
    }
    cGameActor* GetCurrentPlayer(cScene*) override { return nullptr; }
    // Looks up by the hash that Place stored. A name without a placement gives null, which leaves
    // the door in setup stage 0.
    cDoorPlacement* FindPlacement(cScene*, uint32_t nameHash) override {
        auto found = mPlacements.find(nameHash);
        return found != mPlacements.end() ? found->second : nullptr;
    }
    bool IsMissionPlayable(uint32_t) override { return mMissionPlayable; }
    // The hash is recorded before the answer is given, so an offer that the mission declines is
    // recorded too.
    bool OfferMissionEvent(uint32_t hash, cGameActor*) override {
        mMissionEvents.push_back(hash);
        return mMissionTakes;
    }
    void RecordDoorState(const cDoor&) override { ++mRecorded; }
    // Only a door named "Recorded" has a saved state, 0 for locked. For other names -1 means
    // nothing was recorded, and the placement's initial state counts.
    int32_t GetRecordedDoorState(const char* name) override { return std::strcmp(name, "Recorded") == 0 ? 0 : -1; }
    void PlaySound(const char*, const char* asset, const char*, const COORD3&, float) override {
        mSounds.push_back(asset);
    }
    void PlayUserNegative(cGameActor*) override { ++mNegatives; }
    void ShowHudMessage(cDoor&, int32_t id) override { mMessages.push_back(id); }
    bool IsRayBlocked(cScene*, const COORD3&, const COORD3&) override { return mRaysBlocked; }
    void TeleportInLevel(cGameActor*, const char* spawnPoint) override { mTeleportedTo = spawnPoint; }
    void RequestLevelTeleport(cDoor&, int32_t, int32_t level, const char*) override { mLevelRequested = level; }

    // Reduces the sent events to their kinds in sending order, so one comparison with a whole
    // vector checks which events went out, how many and in what order.
    std::vector<int32_t> Kinds() const {
        std::vector<int32_t> kinds;
        for (const tSent& sent : mSent) kinds.push_back(sent.mKind);
        return kinds;
    }

    bool mHost = true;
    // Prerequisites count as met unless a test clears this, so using a locked door asks for the
    // unlock by default.
    bool mMissionPlayable = true;
    bool mMissionTakes = false;
    bool mRaysBlocked = false;
    std::map<uint32_t, cDoorPlacement*> mPlacements;
    std::vector<tSent> mSent;
    std::vector<uint32_t> mMissionEvents;
    std::vector<std::string> mSounds;
    std::vector<int32_t> mMessages;
    int32_t mRecorded = 0;
    int32_t mNegatives = 0;
    std::string mTeleportedTo;
    // Starts at a value no test expects, so a level request that was never made cannot pass for
    // level 0.
    int32_t mLevelRequested = -2;
};

// A physics object that only has a box: what the door's width and bounds centre are measured on.
class cBoxObject : public cPhysicsObject {
public:
    // Writes the minimum corner, then the maximum, both pushed outwards by the tolerance. With a
    // tolerance of 0.05, an x range of 1.0 to 2.9 comes out as 0.95 to 2.95, which is 2.0 wide.
    void GetAabb(float* out, float tolerance) const override {
        const float box[6] = {mMin.x - tolerance, mMin.y - tolerance, mMin.z - tolerance,
                              mMax.x + tolerance, mMax.y + tolerance, mMax.z + tolerance};
        for (int32_t i = 0; i < 6; ++i) out[i] = box[i];
    }
    COORD3 mMin, mMax;
};

// Runs doors as extensions of real props in a test world, with the recording services in place of
// the game's. The manager owns the props, and the fixture keeps plain pointers to their doors, so
// an entry in mDoors must not outlive its prop.
class DoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        SetDoorServices(&mServices);
        mItem = testsupport::MakeItem<cDoorItem>("door_wood");
    }
    void TearDown() override {
        // A test may have pointed a prop at a box on its own stack, and a failed ASSERT returns
        // before the test clears that pointer. Clearing it here keeps the manager's teardown from
        // reaching a dead object.
        for (cDoor* door : mDoors) door->GetOwner()->mPhysicsObject = nullptr;
        // The props go first, while the services, the item and the placements still exist. Left to
        // member destruction the order would be wrong: mServices, mItem and mPlacementStore are
        // declared after mManager and so die before it.
        mManager.reset();
        SetDoorServices(nullptr);
        cGameObjectFactory::DestroyInstance();
    }
    // Registers a closed placement under the name's hash and returns it for further changes. Make
    // those before MakeDoor, because setup already reads the placement while the prop is being
    // created. A second placement of the same name replaces the first in the lookup.
    cDoorPlacement& Place(const char* name) {
        mPlacementStore.push_back(std::make_unique<cDoorPlacement>());
        cDoorPlacement& placement = *mPlacementStore.back();
        placement.SetName(name, static_cast<int32_t>(std::strlen(name)));
        placement.mInitialState = 1;
        placement.mLocation = COORD3(2.0f, 0.0f, 3.0f);
        mServices.mPlacements[HashName(name)] = &placement;
        return placement;
    }
    // A door prop of that name; a loaded one has all four of its resources.
    cDoor* MakeDoor(const char* name, bool loaded = true) {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = name;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        // The flag is set only after CreateDynamicProp has returned, so the setup done during
        // creation sees a prop that has not loaded yet.
        if (loaded) prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        cDoor* door = prop->GetExtension()->AsDoor();
        // Null is kept out of the list because TearDown dereferences its entries without a check.
        if (door != nullptr) mDoors.push_back(door);
        return door;
    }
    // Drives Update directly, so the only time a door sees is what the test passes in. The steps
    // are separate frames: 0.5 seconds with 2 steps means two updates of half a second, not one of
    // a whole second.
    static void Step(cDoor* door, float seconds, int32_t steps = 1) {
        for (int32_t i = 0; i < steps; ++i) door->Update(seconds);
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    cRecordingDoorServices mServices;
    // The one item behind the doors of a test. Tests change its speed, reach or flags before they
    // call MakeDoor.
    std::unique_ptr<cDoorItem> mItem;
    // Holds pointers rather than placements, so the references Place returned and the addresses in
    // the services' map stay valid when the vector grows.
    std::vector<std::unique_ptr<cDoorPlacement>> mPlacementStore;
    std::vector<cDoor*> mDoors;
    cGameActor mUser{nullptr};
};

TEST_F(DoorTest, SetsUpFromItsPlacementAndAnUnsetInitialStateGivesAClosedDoor) {
    cDoorPlacement& placement = Place("FrontDoor");
    placement.mInitialState = -1;
    // Place fills in a placement by hand and never finalises it, so this test does it explicitly
    // to start from the unset value -1.
    ASSERT_TRUE(placement.Finalise());
    cDoor* door = MakeDoor("FrontDoor");
    ASSERT_NE(door, nullptr);
    // No Step has run yet: with a placement and no sibling to wait for, creation alone takes the
    // door through to stage 3.
    EXPECT_EQ(door->GetSetupStage(), 3);
    EXPECT_EQ(door->GetState(), cDoor::STATE_CLOSED);
    // The creation parameters carried no position, so this one can only come from the placement.
    EXPECT_EQ(door->GetOwner()->mTransform->mPosition, COORD3(2.0f, 0.0f, 3.0f));
    // Headings run from +z towards +x: an unturned placement's X axis points at pi/2.
    EXPECT_FLOAT_EQ(door->GetClosedAngle(), 0.0f);

    // A door the missions recorded takes the recorded state.
    Place("Recorded");
    // The placement asks for 1, closed, but the services report a recorded 0 for this name, and
    // the recorded state wins.
    EXPECT_EQ(MakeDoor("Recorded")->GetState(), cDoor::STATE_LOCKED);

    // Without a placement the door waits in stage 0 and its use does nothing.
    cDoor* stray = MakeDoor("NoPlacement");
    EXPECT_EQ(stray->GetSetupStage(), 0);
    // Two seconds is longer than the 1.1 the other tests wait before a use, so the interval
    // between uses is not what stops this one.
    Step(stray, 2.0f);
    stray->Use(&mUser);
    EXPECT_TRUE(mServices.mSent.empty());
    EXPECT_EQ(stray->GetInteractionTextId(), 50000);
}

TEST_F(DoorTest, ASiblingNamedByNoPropKeepsTheDoorInStageOneUntilItComes) {
    Place("LeftLeaf").mSiblingDoorName.Set("RightLeaf");
    Place("RightLeaf").mSiblingDoorName.Set("LeftLeaf");
    cDoor* left = MakeDoor("LeftLeaf");
    EXPECT_EQ(left->GetSetupStage(), 1);
    Step(left, 0.1f);
    EXPECT_EQ(left->GetSetupStage(), 1) << "retried each update";
    cDoor* right = MakeDoor("RightLeaf");
    // The left leaf already exists, so the right one finds it during creation and needs no update.
    // The left leaf still has to make its own retry, which is the next Step.
    EXPECT_EQ(right->GetSetupStage(), 3);
    EXPECT_TRUE(right->IsPairPrimary()) << "the first leaf to reach stage 2";
    Step(left, 0.1f);
    EXPECT_EQ(left->GetSetupStage(), 3);
    EXPECT_FALSE(left->IsPairPrimary());
    EXPECT_EQ(left->GetSibling(), right);
    EXPECT_EQ(right->GetSibling(), left);
    // A leaf whose sibling's prop goes away holds no sibling.
    mDoors.pop_back();
    // The right door was the last one made, so the pop above took it off the fixture's list. Had
    // it stayed there, TearDown would dereference a door that is gone.
    ASSERT_TRUE(mManager->DestroyProp(right->GetOwner()->GetSlot()));
    EXPECT_EQ(left->GetSibling(), nullptr);
}

TEST_F(DoorTest, CommandsWaitUntilTheDoorIsReadyAndAreMirroredToTheSibling) {
    Place("LeftLeaf").mSiblingDoorName.Set("RightLeaf");
    Place("RightLeaf").mSiblingDoorName.Set("LeftLeaf");
    // Both leaves are made unloaded, which keeps their commands pending long enough to be
    // compared.
    cDoor* right = MakeDoor("RightLeaf", false);
    cDoor* left = MakeDoor("LeftLeaf", false);
    // The right leaf was made before its sibling existed and needs one update to link up. A time
    // of 0 completes the setup without advancing any movement.
    Step(right, 0.0f);
    ASSERT_EQ(left->GetSibling(), right);
    ASSERT_EQ(right->GetSibling(), left);
    struct tCase {
        int32_t mCommand;
        int32_t mMirrored;
    };
    // Directed commands swap with their counterpart, 3 with 4 and 6 with 7, while 1 and 5 reach
    // the other leaf unchanged.
    const tCase cases[] = {{3, 4}, {4, 3}, {6, 7}, {7, 6}, {1, 1}, {5, 5}};
    for (const tCase& c : cases) {
        // A door holds a single pending command, so each pass replaces the one before and nothing
        // needs clearing in between.
        left->SetState(c.mCommand);
        EXPECT_EQ(left->GetPendingCommand(), c.mCommand);
        EXPECT_EQ(right->GetPendingCommand(), c.mMirrored) << c.mCommand;
        EXPECT_NE(left->GetOwner()->GetDynamicTransform()->mFlag3 & cDoor::FLAG3_PENDING_COMMAND, 0u);
    }
    // "None" is never mirrored and clears the pending bit.
    left->SetState(cDoor::COMMAND_NONE);
    EXPECT_EQ(left->GetOwner()->GetDynamicTransform()->mFlag3 & cDoor::FLAG3_PENDING_COMMAND, 0u);
    // The 5 is left over from the last case, which shows that clearing the left leaf did not touch
    // the right one.
    EXPECT_EQ(right->GetPendingCommand(), 5);

    // Once the prop is loaded the first update runs the command.
    left->SetState(cDoor::COMMAND_OPEN_POSITIVE_INSTANT);
    // Both leaves are marked loaded, but only the left is updated below. The right leaf's new
    // state therefore comes from the left one running its command.
    for (cDoor* door : {left, right}) door->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    Step(left, 0.0f);
    EXPECT_EQ(left->GetPendingCommand(), cDoor::COMMAND_NONE);
    EXPECT_EQ(left->GetState(), cDoor::STATE_OPEN_POSITIVE);
    EXPECT_EQ(right->GetState(), cDoor::STATE_OPEN_NEGATIVE) << "the other leaf opens the other way";
}

TEST_F(DoorTest, SpeedOneSwingsAQuarterTurnInOneSecondAndEndsExactlyThere) {
    Place("FrontDoor");
    cDoor* door = MakeDoor("FrontDoor");
    EXPECT_EQ(door->SetState(cDoor::COMMAND_OPEN_POSITIVE), 0) << "moving states answer 0";
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPENING_POSITIVE);
    EXPECT_NE(door->GetOwner()->mTransform->mFlag2 & cDoor::FLAG2_DOOR_MOVING, 0u);
    EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"door_woodOpen"});
    Step(door, 0.0f);
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPENING_POSITIVE) << "a frame time of 0";
    // At speed one, half a second covers half of the quarter turn, so the door is still opening.
    // The second half brings it to the end.
    Step(door, 0.5f);
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPENING_POSITIVE);
    Step(door, 0.5f);
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPEN_POSITIVE);
    // Compared exactly, not within a tolerance: the finished swing has to rest on the target angle
    // itself, without rounding left over from the added steps.
    EXPECT_EQ(door->GetAngle(), door->GetClosedAngle() + HALF_PI);
    EXPECT_EQ(mServices.Kinds(), std::vector<int32_t>{cDoor::STATE_OPEN_POSITIVE}) << "the end is told";
    // The moving flag is checked one update after the swing has ended, not in the update that
    // ended it.
    Step(door, 0.1f);
    EXPECT_EQ(door->GetOwner()->mTransform->mFlag2 & cDoor::FLAG2_DOOR_MOVING, 0u);

    // An instant close leaves the direction at -1, so a later open without one goes that way.
    door->SetState(cDoor::COMMAND_CLOSE_INSTANT);
    EXPECT_EQ(door->GetState(), cDoor::STATE_CLOSED);
    EXPECT_EQ(door->GetDirection(), -1);
    door->GoToState(cDoor::STATE_OPEN_SLID);  // an instant open with no direction
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPEN_NEGATIVE);
    EXPECT_EQ(door->GetAngle(), door->GetClosedAngle() - HALF_PI);
}

TEST_F(DoorTest, ASlideSnapsNearItsEndAndALongStepCannotPassIt) {
    struct tCase {
        float mSpeed;
        float mStep;
        int32_t mStepsToOpen;
    };
    // 1.85 m wide: box 2 m less 0.15. Small steps snap within 0.2 m; a 1.5 m step passes the
    // end on its second step and still ends there.
    const tCase cases[] = {{1.0f, 0.25f, 7}, {10.0f, 0.15f, 2}};
    // At speed 1 a step covers 0.25 m: six steps make 1.5 and leave 0.35, the seventh leaves 0.1,
    // which is within the snap distance. At speed 10 the first step covers 1.5 and leaves 0.35,
    // and the second would overshoot.
    int32_t index = 0;
    for (const tCase& c : cases) {
        const std::string name = "Elevator" + std::to_string(index++);
        Place(name.c_str()).mMovementStyle = cDoor::STYLE_SLIDE;
        mItem->mSpeedFactor = c.mSpeed;
        cDoor* door = MakeDoor(name.c_str());
        cBoxObject box;
        box.mMin = COORD3(1.0f, 0.0f, 2.95f);
        box.mMax = COORD3(2.9f, 2.0f, 3.05f);
        // The box lives on the stack of this loop pass, so the pointer is cleared again before the
        // pass ends.
        door->GetOwner()->mPhysicsObject = &box;
        door->Open(&mUser, false, 0, false, 0);
        ASSERT_EQ(door->GetState(), cDoor::STATE_SLIDING_OPEN);
        door->PlayDoorEvent();
        const COORD3 start = door->GetOwner()->mTransform->mPosition;
        int32_t steps = 0;
        // The limit of 100 turns a door that never arrives into a failed step count instead of an
        // endless loop.
        while (door->GetState() == cDoor::STATE_SLIDING_OPEN && steps < 100) {
            Step(door, c.mStep);
            ++steps;
        }
        EXPECT_EQ(steps, c.mStepsToOpen) << c.mSpeed;
        EXPECT_EQ(door->GetState(), cDoor::STATE_OPEN_SLID);
        EXPECT_NEAR(door->GetOwner()->mTransform->mPosition.x, start.x - 1.85f, 1e-4f) << "it ends on its target";
        door->GetOwner()->mPhysicsObject = nullptr;
    }
}

TEST_F(DoorTest, SpeedFactorNotAboveZeroIsRefusedAtLoad) {
    // NaN compares false with everything, so a check for "at most 0" would let it through.
    // Refusing it takes a check that the speed is not above 0.
    const float speeds[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float speed : speeds) {
        cDoorItem item;
        item.mSpeedFactor = speed;
        EXPECT_FALSE(item.Finalise()) << speed;
    }
}

TEST_F(DoorTest, ASecondUseWithinTheIntervalIsIgnoredAndTheHostDecidesRequests) {
    Place("FrontDoor");
    cDoor* door = MakeDoor("FrontDoor");
    // Lets the interval between uses run out, so the first use counts and only the second, with no
    // time in between, is ignored.
    Step(door, 1.1f);
    door->Use(&mUser);
    door->Use(&mUser);
    ASSERT_EQ(mServices.Kinds(), std::vector<int32_t>{cDoor::KIND_OPEN_REQUEST});
    mServices.mSent.clear();

    // The host offers the mission event first, then sends the open.
    door->HandleOpenRequest(&mUser, 1.0f);
    EXPECT_EQ(mServices.mMissionEvents, std::vector<uint32_t>{HashName("FrontDoor_Opened")});
    EXPECT_EQ(mServices.Kinds(), std::vector<int32_t>{cDoor::KIND_OPEN});
    mServices.mSent.clear();
    mServices.mMissionTakes = true;
    door->HandleCloseRequest(&mUser, 1.0f);
    EXPECT_TRUE(mServices.mSent.empty()) << "a mission took it";
    // Reset so that the last check depends on the host flag alone: with a mission still taking
    // events, nothing would be sent on a host either.
    mServices.mMissionTakes = false;
    mServices.mHost = false;
    door->HandleOpenRequest(&mUser, 1.0f);
    EXPECT_TRUE(mServices.mSent.empty()) << "a client decides nothing";
}

TEST_F(DoorTest, ALockedDoorRepeatsItsMessageAtMostEveryThreeSecondsButItsSoundEveryTime) {
    cDoorPlacement& placement = Place("Vault");
    placement.mInitialState = 0;
    placement.mLockedMessage = 4242;
    placement.mPrerequisiteMission.Set("M01");
    mServices.mMissionPlayable = false;
    cDoor* door = MakeDoor("Vault");
    ASSERT_EQ(door->GetState(), cDoor::STATE_LOCKED);
    EXPECT_EQ(door->GetInteractionTextId(), 50455);
    // The attempts are 1.1 seconds apart, enough for each to count as a use but too little for the
    // three-second message interval.
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
        Step(door, 1.1f);
        door->Use(&mUser);
    }
    // 1.1, 2.2, 3.3 (shown, reset), 1.1: once in four attempts.
    EXPECT_EQ(mServices.mMessages, std::vector<int32_t>{4242});
    EXPECT_EQ(mServices.mNegatives, 4);
    // The parentheses matter: they make four copies of the kind, where braces would make a list of
    // two values.
    EXPECT_EQ(mServices.Kinds(), std::vector<int32_t>(4, cDoor::KIND_LOCKED_ATTEMPT));

    // Met prerequisites: the use asks for the unlock first.
    mServices.mMissionPlayable = true;
    mServices.mSent.clear();
    Step(door, 1.1f);
    door->Use(&mUser);
    // The unlock request goes out before the locked attempt. Both appear because the request is
    // only recorded, so the door is still locked for the rest of that use.
    EXPECT_EQ(mServices.Kinds(), (std::vector<int32_t>{cDoor::KIND_UNLOCK, cDoor::KIND_LOCKED_ATTEMPT}));
    door->Unlock();
    EXPECT_EQ(door->GetState(), cDoor::STATE_CLOSED);
    EXPECT_TRUE(placement.mUnlockNotice);
    EXPECT_EQ(mServices.mRecorded, 1);
}

TEST_F(DoorTest, AnOpenOnlyDoorNeverAsksToCloseAndRecordsReachingOpen) {
    Place("Gate").mOpenOnly = true;
    cDoor* door = MakeDoor("Gate");
    door->SetState(cDoor::COMMAND_OPEN_NEGATIVE);
    Step(door, 1.0f);
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPEN_NEGATIVE);
    // Reaching open is recorded for an open-only door, once for the whole swing.
    EXPECT_EQ(mServices.mRecorded, 1);
    EXPECT_TRUE(door->IsOpenState());
    // Drops the event sent at the end of the swing, so that anything found later comes from the
    // use.
    mServices.mSent.clear();
    Step(door, 1.1f);
    door->Use(&mUser);
    EXPECT_TRUE(mServices.mSent.empty());
}

// The use score: a closed door is scored at its opening; an open one is out of the way.
TEST_F(DoorTest, AnOpenDoorIsOutOfTheWayOfItsUsers) {
    Place("Gate").mOpenOnly = true;
    // A long reach and a full vision angle take distance and facing out of the score, so the
    // door's state alone makes the difference.
    mItem->mInteractDistance = 50.0f;
    mItem->mPlayerInteractVisionAngle = 180.0f;
    cDoor* door = MakeDoor("Gate");
    ASSERT_NE(door, nullptr);
    cDynamicProp& prop = *door->GetOwner();
    EXPECT_GT(prop.GetUseScoreForActor(mUser), cDynamicProp::UNUSABLE_SCORE) << "closed";
    door->SetState(cDoor::COMMAND_OPEN_NEGATIVE);
    Step(door, 1.0f);
    ASSERT_TRUE(door->IsOpenState());
    EXPECT_EQ(prop.GetUseScoreForActor(mUser), cDynamicProp::UNUSABLE_SCORE) << "open";
}

TEST_F(DoorTest, AForcedDirectionWinsWhateverSideTheUserStandsOn) {
    Place("OneWay").mForceDoorOpenDirection = -1;
    cDoor* door = MakeDoor("OneWay");
    // The placement stands at z 3, so these points lie two metres away on either side of it.
    const COORD3 sides[] = {COORD3(2.0f, 0.0f, 5.0f), COORD3(2.0f, 0.0f, 1.0f)};
    for (const COORD3& side : sides) {
        door->SetState(cDoor::COMMAND_CLOSE_INSTANT);
        door->ComputeUseSide(side, 1);
        EXPECT_EQ(door->GetDirection(), -1) << side.z;
    }
    // Free doors open away from the user: the side decides.
    Place("Free");
    cDoor* free = MakeDoor("Free");
    free->ComputeUseSide(COORD3(2.0f, 0.0f, 5.0f), 0);
    const int32_t front = free->GetDirection();
    free->ComputeUseSide(COORD3(2.0f, 0.0f, 1.0f), 0);
    // Only the reversal is checked, not which side gives which sign.
    EXPECT_EQ(free->GetDirection(), -front);
}

TEST_F(DoorTest, PromptIdsFollowTheStyleStateAndCustomText) {
    struct tCase {
        int32_t mStyle;
        int32_t mInitialState;
        int32_t mCustom;
        int32_t mExpected;
    };
    // A closed door prompts 50280 and one started in state 4 prompts 50281. A locked door and a
    // closed one of style 1 share 50455, and a custom text replaces the id altogether.
    const tCase cases[] = {
        {0, 1, 0, 50280}, {0, 4, 0, 50281}, {0, 0, 0, 50455}, {1, 1, 0, 50455}, {0, 1, 777, 777},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        const std::string name = "Prompt" + std::to_string(index++);
        cDoorPlacement& placement = Place(name.c_str());
        placement.mMovementStyle = c.mStyle;
        placement.mInitialState = c.mInitialState;
        placement.mCustomInteractionText = c.mCustom;
        // The start state waits as a command until the prop has loaded.
        cDoor* door = MakeDoor(name.c_str());
        Step(door, 0.0f);
        EXPECT_EQ(door->GetInteractionTextId(), c.mExpected) << name;
    }
}

TEST_F(DoorTest, TheSyncRoundTripsAndAPeersImpossibleStateIsDropped) {
    Place("Host");
    Place("Client");
    cDoor* host = MakeDoor("Host");
    cDoor* client = MakeDoor("Client");
    // The prop is loaded and the command instant, so the host has its final state and angle
    // without an update.
    host->SetState(cDoor::COMMAND_OPEN_POSITIVE_INSTANT);
    uint8_t bytes[tDoorSyncRecord::SIZE] = {};
    uint32_t cursor = 0;
    // The last argument picks the direction, false to write and true to read. SyncState serves
    // both, and the cursor is set back to 0 whenever the direction changes.
    cAIMemoryStream writer(bytes, sizeof(bytes), false);
    ASSERT_TRUE(host->SyncState(writer, cursor));
    EXPECT_EQ(cursor, tDoorSyncRecord::SIZE);
    cursor = 0;
    cAIMemoryStream reader(bytes, sizeof(bytes), true);
    ASSERT_TRUE(client->SyncState(reader, cursor));
    EXPECT_EQ(client->GetState(), cDoor::STATE_OPEN_POSITIVE);
    EXPECT_EQ(client->GetAngle(), host->GetAngle());

    // A short stream stops at the first failed field.
    cursor = 0;
    cAIMemoryStream shortReader(bytes, 10, true);
    EXPECT_FALSE(client->SyncState(shortReader, cursor));

    struct tCase {
        int32_t mState, mCommand, mDirection;
        float mAngle;
    };
    // Each row breaks one field: a state outside the range on either side, a command past the
    // last, a direction beyond 1, or an angle that is not finite.
    const tCase bad[] = {{9, 11, 0, 0.0f},
                         {-1, 11, 0, 0.0f},
                         {1, 12, 0, 0.0f},
                         {1, 11, 2, 0.0f},
                         {2, 11, 1, std::numeric_limits<float>::quiet_NaN()},
                         {2, 11, 1, std::numeric_limits<float>::infinity()}};
    for (const tCase& c : bad) {
        tDoorSyncRecord record;
        record.mState = c.mState;
        record.mPendingCommand = c.mCommand;
        record.mDirection = c.mDirection;
        record.mAngle = c.mAngle;
        cursor = 0;
        cAIMemoryStream out(bytes, sizeof(bytes), false);
        // Serialises the record directly, because a door's own SyncState would only write the
        // state it is really in.
        ASSERT_TRUE(SerializeDoorSync(out, cursor, record));
        cursor = 0;
        cAIMemoryStream in(bytes, sizeof(bytes), true);
        // A dropped record still answers true: its bytes were read in full, so the cursor stays
        // right for whatever follows. False is for a stream that ends too early.
        EXPECT_TRUE(client->SyncState(in, cursor));
        EXPECT_EQ(client->GetState(), cDoor::STATE_OPEN_POSITIVE) << c.mState << " " << c.mCommand;
        EXPECT_TRUE(std::isfinite(client->GetAngle()));
    }
}

TEST_F(DoorTest, ALockedTeleportDoorIsALockedDoorAndOnceUnlockedEachUseTeleports) {
    // A locked teleport door is a locked door; once unlocked each use teleports.
    cDoorPlacement& placement = Place("Portal");
    placement.mTeleportOnUse = true;
    placement.mInitialState = 0;
    cDoor* door = MakeDoor("Portal");
    Step(door, 1.1f);
    door->Use(&mUser);
    // The default services report the prerequisites as met, so the unlock request comes first,
    // just as for an ordinary locked door.
    EXPECT_EQ(mServices.Kinds(), (std::vector<int32_t>{cDoor::KIND_UNLOCK, cDoor::KIND_LOCKED_ATTEMPT}));
    door->Unlock();
    mServices.mSent.clear();
    Step(door, 1.1f);
    door->Use(&mUser);
    EXPECT_EQ(mServices.Kinds(), std::vector<int32_t>{cDoor::KIND_TELEPORT});

    // Another level's spawn point is negotiated; the request's name is cut to 63 characters.
    placement.mLevel.Set("no_such_level");
    door->Teleport(&mUser);
    EXPECT_EQ(mServices.mLevelRequested, 0) << "an unknown level name is level 0";
    const std::string longName(80, 'S');
    tLevelSwitchInfo info;
    info.mLevel = 3;
    info.mSpawnPoint = longName.c_str();
    cNegotiateOperationBroadcastEvent request;
    request.SetRequest(0, 0, &info, false);
    // Measuring with strlen also shows that the shortened copy is still terminated, since the
    // 80-character source gives no end at 63.
    EXPECT_EQ(std::strlen(request.mSpawnPoint), 63u);
}

TEST_F(DoorTest, ABlockedSwingAreaRefusesTheUseOfADoorThatDoesNotMoveThePlayer) {
    mItem->mDontMoveCameraOrPlayer = true;
    Place("Hatch");
    cDoor* door = MakeDoor("Hatch");
    // With the door open, a use that gets through must be a request to close.
    door->SetState(cDoor::COMMAND_OPEN_POSITIVE_INSTANT);
    mServices.mRaysBlocked = true;
    mServices.mSent.clear();
    Step(door, 1.1f);
    door->Use(&mUser);
    EXPECT_TRUE(door->IsBlocked());
    EXPECT_TRUE(mServices.mSent.empty());
    mServices.mRaysBlocked = false;
    // Goes through with no Step since the refused attempt, so a blocked use does not start the
    // interval again.
    door->Use(&mUser);
    EXPECT_EQ(mServices.Kinds(), std::vector<int32_t>{cDoor::KIND_CLOSE_REQUEST});
}

TEST_F(DoorTest, TheHandlerSeamActsOnTheDoor) {
    Place("BackDoor").mInitialState = 0;
    cDoor* door = MakeDoor("BackDoor");
    cDynamicProp* prop = door->GetOwner();
    cHandlerServices services;
    EXPECT_EQ(services.GetExtension(prop), ePropExtension::DOOR);
    EXPECT_TRUE(services.DoorIsLocked(prop));
    EXPECT_STREQ(services.GetDoorDefinitionName(prop), "BackDoor");
    services.DoorOperation(prop, &mUser, cDoor::KIND_UNLOCK);
    EXPECT_EQ(door->GetState(), cDoor::STATE_CLOSED);
    // Called without any update, yet the door is fully open right after, so these arguments ask
    // for an instant opening in the positive direction.
    services.DoorOpen(prop, &mUser, 1, 1, 1, 0);
    EXPECT_EQ(door->GetState(), cDoor::STATE_OPEN_POSITIVE);
    services.DoorSetCooperative(prop, true);
    EXPECT_TRUE(door->IsCooperative());
    services.DoorChangeState(prop, &mUser, 1, 0, 0);
    EXPECT_EQ(door->GetState(), cDoor::STATE_CLOSED);
    // Any other prop answers the neutral values.
    EXPECT_EQ(services.GetExtension(nullptr), ePropExtension::NONE);
    // With no prop there is no door in the way, so the neutral answer is that the user can pass.
    EXPECT_TRUE(services.DoorCanPass(nullptr, &mUser));
}

// Collects the string ids of the door's HUD messages. The id check has to come before the cast,
// because only that event is known to carry values, and the count check guards the read of the
// first one.
class cHudListener : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        // Only the door sends this event here, always with its values.
        if (event->mId != cDoor::HUD_MESSAGE_EVENT) return;
        const auto* values = static_cast<const tAVValuesEvent*>(event);
        if (values->mCount == 1) mStringIds.push_back(static_cast<int32_t>(values->mValues[0]));
    }
    std::vector<int32_t> mStringIds;
};

TEST_F(DoorTest, TheGamesServicesShowTheMessageOnTheScenesHud) {
    Place("Vault");
    cDoor* door = MakeDoor("Vault");
    cAVManager* av = mWorld.Scene().GetAIManager() ? mWorld.Scene().GetAIManager()->GetAVManager() : nullptr;
    ASSERT_NE(av, nullptr);
    cHudListener listener;
    av->AddListener(&listener);
    // The game's own services, called directly. The recording ones stay installed for the door
    // itself.
    cDoorServices game;
    game.ShowHudMessage(*door, 4242);
    // The listener is a local object, so it has to be taken off the manager before the test
    // returns.
    av->RemoveListener(&listener);
    EXPECT_EQ(listener.mStringIds, std::vector<int32_t>{4242});
}

TEST_F(DoorTest, AUserInAStateTheDoorMustNotBreakIntoIsNotAnimated) {
    Place("FrontDoor");
    cDoor* door = MakeDoor("FrontDoor");
    struct tCase {
        int32_t mAnimState;
        bool mBusy;
        bool mAnimates;
    };
    const tCase cases[] = {{891, false, true},  {305, false, false}, {461, false, false},
                           {878, false, false}, {816, false, false}, {891, true, false}};
    for (const tCase& c : cases) {
        // A new actor for each case, so no animation state or busy flag carries over. State 891
        // appears twice to show that being busy is enough to refuse a user who could otherwise
        // animate.
        cGameActor user(nullptr);
        PutInAnimState(user, c.mAnimState);
        user.mBusy = c.mBusy;
        EXPECT_EQ(door->CanUserAnimate(&user), c.mAnimates) << c.mAnimState << " " << c.mBusy;
    }
}

TEST_F(DoorTest, TheUseReachWidensByTheDoorsOwnStateNotByThePropsStateWord) {
    Place("FrontDoor");
    mItem->mInteractDistance = 2.0f;
    mItem->mPlayerInteractVisionAngle = 45.0f;
    cDoor* door = MakeDoor("FrontDoor");
    ASSERT_NE(door, nullptr);
    cDynamicProp& prop = *door->GetOwner();
    // Both points are passed to the score directly, so the placement's position plays no part and
    // the distance is exactly 3.
    const COORD3 from(0.0f, 0.0f, 0.0f);
    const COORD3 target(0.0f, 0.0f, 3.0f);
    const float beyond = -0.6f;  // reach 2 at distance 3
    const float within = 3.0f;   // reach 3.2: scored by the distance
    ASSERT_EQ(door->GetState(), cDoor::STATE_CLOSED);
    // The door stays closed throughout, so none of these words in the prop may widen the reach.
    for (int32_t word : {3, 4, 7}) {
        prop.mState = word;
        EXPECT_NEAR(prop.GetUseScore(mUser, from, target), beyond, 1e-5f) << "the prop's state word " << word;
    }
    prop.mState = 0;
    struct tCase {
        int32_t mCommand;
        int32_t mState;
        float mScore;
    };
    // Run in order on one door, alternating between open and not open, so the reach has to narrow
    // again as well as widen.
    const tCase cases[] = {
        {cDoor::COMMAND_OPEN_POSITIVE_INSTANT, cDoor::STATE_OPEN_POSITIVE, within},
        {cDoor::COMMAND_CLOSE_INSTANT, cDoor::STATE_CLOSED, beyond},
        {cDoor::COMMAND_OPEN_NEGATIVE_INSTANT, cDoor::STATE_OPEN_NEGATIVE, within},
        {cDoor::COMMAND_LOCK, cDoor::STATE_LOCKED, beyond},
    };
    for (const tCase& c : cases) {
        door->SetState(c.mCommand);
        Step(door, 0.1f);
        ASSERT_EQ(door->GetState(), c.mState) << c.mCommand;
        EXPECT_NEAR(prop.GetUseScore(mUser, from, target), c.mScore, 1e-5f) << c.mCommand;
    }
    // A linked door reaches farther whatever its state.
    prop.SetLinked(MakeDoor("NoPlacement")->GetOwner());
    EXPECT_NEAR(prop.GetUseScore(mUser, from, target), within, 1e-5f);
}

}  // namespace
