// The prop and attachment events: what each sends and only from the machine that drives the actor,
// the drop rules, the overriding and aimed throws, the bee the queen stands for and the bone moves
// of held props.
#include "source/common/animation/events/propevents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/eventtestworld.h"

namespace {

using eventtest::cEventWorld;
using eventtest::Sent;

// Fixture for the event tests: the base world supplies a locally driven and a remote actor, and
// this class adds an environment that makes the one prop the tests hand around. mProp is a bare
// pointer into that environment, so it is good only while mEnvironment lives. Holding a prop here
// means filling a hold slot of the actor's status; no message is sent by that, so whatever Sent()
// lists comes from the event under test.
class PropEvents : public cEventWorld {
protected:
    void SetUp() override {
        cEventWorld::SetUp();
        mEnvironment = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mProp = testsupport::MakeNamedProp(*mEnvironment, "Plank", COORD3(1.0f, 0.0f, 2.0f));
    }
    void TearDown() override {
        // The hold slots are emptied before the environment goes, so neither actor keeps a handle
        // to a prop whose environment has been destroyed.
        for (cGameActor* actor : {&mLocal, &mRemote})
            for (tPropHandle& slot : actor->GetStatusInfo().mHoldSlots) slot.Clear();
        mEnvironment.reset();
        cEventWorld::TearDown();
    }
    // Fills only the actor's side of the hold. The prop's own attach bone and locator stay as they
    // were, which is why the bone switch test can read them as the work of the event.
    void Hold(cGameActor& actor, int32_t slot = cActorStatusInfo::HOLD_RIGHT_HAND) {
        actor.GetStatusInfo().mHoldSlots[slot] = tPropHandle::Of(mProp);
    }
    std::unique_ptr<cEnvironmentManager> mEnvironment;
    cDynamicProp* mProp = nullptr;
    cGameActor mSurvivor{&mWorld.Scene()};
};

TEST_F(PropEvents, OnlyTheMachineThatDrivesTheActorSendsItsPropChanges) {
    cDropPropEvent drop;
    cReleaseEvent release;
    cAttachEvent attachNPC;
    attachNPC.mAttachNPC = true;
    cReleaseEvent releaseNPC;
    releaseNPC.mReleaseNPC = true;
    // Both actors get the same prop, partner and events, with the remote one first. Any message
    // the remote actor caused would therefore stand in the list and break the count of four.
    for (cGameActor* actor : {&mRemote, &mLocal}) {
        Hold(*actor);
        // The two NPC events get a partner on both actors, so the remote actor's silence cannot be
        // put down to a missing survivor.
        actor->GetStatusInfo().mInteractionSurvivor = &mSurvivor;
        drop.OnActorGainFocus(actor);
        release.OnActorGainFocus(actor);
        attachNPC.OnActorGainFocus(actor);
        releaseNPC.OnActorGainFocus(actor);
    }
    ASSERT_EQ(Sent().size(), 4u);
    for (const eventtest::tSent& sent : Sent()) EXPECT_EQ(sent.mActor, &mLocal) << sent.mType;
    // The order follows the calls: drop and release each send the object message, then the NPC
    // attach and the NPC release each send the NPC message. Taking the types also empties the
    // list, which the silence check at the end of the test relies on.
    EXPECT_EQ(TakeSentTypes(),
              (std::vector<int32_t>{cPlayerAttachToObjectDataBroadcastEvent::TYPE,
                                    cPlayerAttachToObjectDataBroadcastEvent::TYPE, cAttachToNPCBroadcastEvent::TYPE,
                                    cAttachToNPCBroadcastEvent::TYPE}));
    // Ownership guards the status as well as the messages: the release leaves -1 in the local
    // actor's timer while the remote one's still reads 0.
    EXPECT_FLOAT_EQ(mLocal.GetStatusInfo().mAnimEvents.mReleaseTimer, -1.0f);
    EXPECT_FLOAT_EQ(mRemote.GetStatusInfo().mAnimEvents.mReleaseTimer, 0.0f);
    // Nothing held, nothing dropped; a missing actor is nothing at all.
    mLocal.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    drop.OnActorGainFocus(&mLocal);
    drop.OnActorGainFocus(nullptr);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PropEvents, DropsFollowTheLandingLargeBoxAndInventoryRules) {
    struct tCase {
        bool mLargeBoxOnly, mNonInventoryableOnly, mHeavyLanding, mPlayer;
        int32_t mKind;
        bool mFits, mDropped;
    };
    // Each row gives the three rule flags, whether the actor is a player, the prop's kind, whether
    // it fits, and the answer. With the large box rule a player keeps kind 3 but drops kind 5.
    // With the inventory rule only the fit decides: kind 3 goes when it does not fit and stays
    // when it does. A heavy landing drops kinds 2 and 6 even if they fit, and kind 3 only if it
    // does not fit; kind -1 is never dropped there. With no flag set the answer is no.
    const tCase cases[] = {
        {true, false, false, true, 3, false, false},  // a player keeps what is not a large box
        {true, false, false, false, 3, false, true},  // an NPC drops it
        {true, false, false, true, 5, true, true},    {false, true, false, true, 3, false, true},
        {false, true, false, true, 3, true, false},   {false, false, true, true, 2, true, true},
        {false, false, true, true, 6, true, true},    {false, false, true, true, 3, true, false},
        {false, false, true, true, 3, false, true},   {false, false, true, true, -1, false, false},
        {false, false, false, true, 5, false, false},
    };
    for (const tCase& c : cases) {
        cDropPropEvent event;
        event.mLargeBoxOnly = c.mLargeBoxOnly;
        event.mNonInventoryableOnly = c.mNonInventoryableOnly;
        event.mHeavyLanding = c.mHeavyLanding;
        EXPECT_EQ(event.ShouldDrop(c.mPlayer, c.mKind, c.mFits), c.mDropped)
            << c.mLargeBoxOnly << c.mNonInventoryableOnly << c.mHeavyLanding << c.mPlayer << " kind " << c.mKind;
    }
}

TEST_F(PropEvents, ThrowsLeaveAlongTheActorsFacingRaisedByTheirAngle) {
    // The force is the speed along the facing, not the length of the whole velocity. At 45 degrees
    // the upward part equals the forward part, so force 10 gives (0, 10, 10), about 14.1 long; a
    // vector of length 10 would have only 7.07 in each.
    const COORD3 v = cReleaseEvent::ThrowVelocity(COORD3(0.0f, 0.0f, 1.0f), 10.0f, 45.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 10.0f, 1e-4f);
    EXPECT_NEAR(v.z, 10.0f, 1e-6f);

    // The text gives no force, so the 10 checked below is the event's default, while the angle of
    // 45 comes from the text.
    cReleaseEvent* event = LoadEvent<cReleaseEvent>(
        CLASS_cReleaseEvent, "Throw = \"true\"\nOverrideThrowCharacteristics = \"true\"\nThrowAngle = \"45\"");
    ASSERT_NE(event, nullptr);
    EXPECT_FLOAT_EQ(event->mThrowForce, 10.0f);
    Hold(mLocal);
    // Set beforehand so that the last check can tell that the throw itself clears the flag. The
    // expected velocity also relies on the local actor facing along +z.
    mLocal.GetStatusInfo().mAnimEvents.mThrowPending = true;
    event->OnActorGainFocus(&mLocal);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cPropThrownBroadcastEvent::TYPE);
    EXPECT_NEAR(Sent()[0].mVelocity.y, 10.0f, 1e-4f);
    EXPECT_NEAR(Sent()[0].mVelocity.z, 10.0f, 1e-4f);
    EXPECT_FALSE(mLocal.GetStatusInfo().mAnimEvents.mThrowPending);
}

TEST_F(PropEvents, TheAimedThrowRisesOnlyWhenItsTargetCanBeReached) {
    struct tCase {
        float mSpeed, mGravity, mDistance, mHeight;
        bool mSolved;
    };
    // At speed 10 the longest level throw is v*v/g = 100/9.81, about 10.2, so 5 can be reached and
    // 50 cannot. In the last row the speed 0 is raised to 1, whose range of about 0.10 still
    // covers 0.05. Zero gravity fails for the same reason as zero distance: their product is 0.
    const tCase cases[] = {
        {10.0f, -9.81f, 5.0f, 0.0f, true},   {10.0f, -9.81f, 5.0f, 2.0f, true},
        {10.0f, -9.81f, 50.0f, 0.0f, false},                                     // out of reach: q is negative
        {10.0f, -9.81f, 0.0f, 3.0f, false},                                      // straight up: |G r| is 0
        {10.0f, 0.0f, 5.0f, 0.0f, false},    {0.0f, -9.81f, 0.05f, 0.0f, true},  // the speed is at least 1
    };
    for (const tCase& c : cases) {
        // A value no solution gives by chance: an unsolved throw must leave the caller's angle
        // untouched, so it is compared exactly.
        float angle = 123.0f;
        const bool solved = cReleaseEvent::AimedThrowElevation(c.mSpeed, c.mGravity, c.mDistance, c.mHeight, &angle);
        EXPECT_EQ(solved, c.mSolved) << c.mSpeed << " " << c.mDistance << " " << c.mHeight;
        if (!solved) {
            EXPECT_EQ(angle, 123.0f);
            continue;
        }
        EXPECT_TRUE(std::isfinite(angle));
        // The angle turns the forward axis about the side axis, so under downward gravity the flight
        // rises by its negative and reaches the height at the distance.
        const float v = std::fmax(c.mSpeed, 1.0f);
        const float rise = -angle;
        // Height of a thrown body at the distance; gravity is negative, so the second term pulls
        // it down. For speed 10, distance 5 and height 0 the low arc of about 14.7 degrees gives
        // 1.31 - 1.31 = 0. The high arc of about 75.3 degrees would pass too, so this check does
        // not fix which of the two is chosen.
        const float reached = c.mDistance * std::tan(rise) +
                              c.mGravity * c.mDistance * c.mDistance / (2.0f * v * v * std::cos(rise) * std::cos(rise));
        EXPECT_NEAR(reached, c.mHeight, 1e-3f) << c.mSpeed << " " << c.mDistance;
    }
}

TEST_F(PropEvents, TheQueenStandsForHerBeeAndBonesAreReadByName) {
    // The match regards case: the lower-case spelling comes back unchanged, as does any other name
    // tried here.
    EXPECT_STREQ(cSpawnDynamicPropEvent::SpawnedItemName("WingManQueen"), "WingmanBee");
    EXPECT_STREQ(cSpawnDynamicPropEvent::SpawnedItemName("wingmanqueen"), "wingmanqueen");
    EXPECT_STREQ(cSpawnDynamicPropEvent::SpawnedItemName("QueenBee"), "QueenBee");
    // Two events in one graph, and only the first names a bone. A bone value left over from
    // reading the first would show up in the second, which must hold NUM_BONE_SLOTS, the value for
    // no bone.
    ASSERT_TRUE(
        LoadGraph(Graph(CLASS_cSpawnDynamicPropEvent,
                        {"PropName = \"Plank\"\nBoneName = \"bone_right_hand_prop\"", "PropName = \"Crate\""})));
    const auto* named = Object<cSpawnDynamicPropEvent>(CLASS_cSpawnDynamicPropEvent, 0);
    const auto* unnamed = Object<cSpawnDynamicPropEvent>(CLASS_cSpawnDynamicPropEvent, 1);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(named->mBone, BONE_RIGHT_HAND_PROP);
    EXPECT_STREQ(named->mPropName.GetText(), "Plank");
    EXPECT_EQ(unnamed->mBone, NUM_BONE_SLOTS) << "an event without a bone does not take the previous one";
}

TEST_F(PropEvents, BoneSwitchesNeedAKnownBoneAndLocatorAndMoveTheHeldPropsSlot) {
    struct tCase {
        const char* mProperties;
        bool mFinished;
        int32_t mBone;
    } cases[] = {
        {"PropBoneType = \"BONE_LEFT_HAND_PROP\"\nLocator = \"LOCATORTYPE_LEFT_HAND_HOLD_POSITION\"", true, 15},
        {"PropBoneType = \"BONE_NOSUCH\"\nLocator = \"LOCATORTYPE_LEFT_HAND_HOLD_POSITION\"", false, 61},
        {"PropBoneType = \"BONE_HEAD\"", false, 8},
    };
    // Loading succeeds even for the unusable texts; Finish is what turns them down. An unknown
    // bone reads as 61, while the row without a locator keeps its valid bone 8 and is refused all
    // the same.
    for (const tCase& c : cases) {
        cSwitchPropBoneEvent* event = LoadEvent<cSwitchPropBoneEvent>(CLASS_cSwitchPropBoneEvent, c.mProperties);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->Finish(), c.mFinished) << c.mProperties;
        EXPECT_EQ(event->mBone, c.mBone) << c.mProperties;
    }

    // Filled in by hand, so no text and no Finish are involved. Gaining focus moves the prop from
    // the right slot to the left and sets its bone and locator; losing focus, with mResetOnExit
    // set, brings bone and slot back to the right hand.
    cSwitchPropBoneEvent toLeft;
    toLeft.mBone = BONE_LEFT_HAND_PROP;
    toLeft.mLocatorType = 10;
    toLeft.mResetOnExit = true;
    Hold(mLocal);
    toLeft.OnActorGainFocus(&mLocal);
    cHumanStatusInfo& status = mLocal.GetStatusInfo();
    EXPECT_EQ(mProp->mAttachBone, BONE_LEFT_HAND_PROP);
    EXPECT_EQ(mProp->mAttachLocatorType, 10);
    EXPECT_EQ(status.mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND].Get(), mProp);
    toLeft.OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mProp->mAttachBone, BONE_RIGHT_HAND_PROP);
    EXPECT_EQ(status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get(), mProp);
    EXPECT_TRUE(Sent().empty()) << "bone moves of held props act locally";
}

TEST_F(PropEvents, AZombieLetsGoOfItsPropOnlyOnTheMachineThatOwnsIt) {
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    tZombieBodyPart body;
    zombie.mBodyPart = &body;
    cReleaseEvent release;
    release.OnZombieUpdate(&zombie);
    EXPECT_TRUE(Sent().empty()) << "nothing held";
    // A zombie holds its prop through its body part and not through a hold slot, so Hold() is of
    // no use here.
    body.mHeldProp = mProp;
    release.OnZombieUpdate(&zombie);
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cZombieInteractWithObjectBroadcastEvent::TYPE}));
    zombie.SetOwner(2);
    release.OnZombieUpdate(&zombie);
    EXPECT_TRUE(Sent().empty()) << "another machine's zombie";
    // body is declared after zombie and is therefore destroyed first. Without this line the zombie
    // would be destroyed while still pointing at a dead body part.
    zombie.mBodyPart = nullptr;
}

}  // namespace
