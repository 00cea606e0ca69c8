// The zombie interaction and grapple events: the grapple's main step and its log, the zombie-side
// flags, the synchronised animation's choice and the zombies it blocks, tags and ragdoll parts that
// do not leak from one event to the next, and lying on the ground.
#include "source/common/animation/events/zombieevents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/eventtestworld.h"
#include "source/common/camera/cameradirector.h"

namespace {

using eventtest::cEventWorld;
using eventtest::Sent;

// Wires one zombie by hand to the body, update and animation records that the events read and
// write, and to a ragdoll pool. The tests set fields of these records directly and check them
// after a callback. The zombie only points at the records, which are members declared after it and
// so destroyed before it; TearDown therefore has to unhook them.
class ZombieEvents : public cEventWorld {
protected:
    void SetUp() override {
        cEventWorld::SetUp();
        mZombie.mBodyPart = &mBody;
        mZombie.mUpdateInfo = &mUpdate;
        mZombie.mAnimInfo = &mAnim;
        SetZombieRagdollPool(&mRagdolls);
    }
    void TearDown() override {
        // Has to come first, while the ragdoll pool is still registered and the zombie still has
        // its records.
        mZombie.ReleaseRagdoll();
        // The pool is registered through a free function and not in the fixture, so a pointer left
        // there would outlast mRagdolls and reach into the next test.
        SetZombieRagdollPool(nullptr);
        mZombie.mAnimInfo = nullptr;
        mZombie.mBodyPart = nullptr;
        mZombie.mUpdateInfo = nullptr;
        cEventWorld::TearDown();
    }
    cZombieAssetPhysicsManager mRagdolls{nullptr, nullptr};
    testsupport::cLoneZombie mZombie;
    tZombieBodyPart mBody;
    tZombieUpdateInfo mUpdate;
    tZombieAnimInfo mAnim;
};

// One event object goes through three situations in turn: a remote actor, a local actor without a
// zombie, and a local actor with one. The first two must leave no calls behind, or the exact list
// at the end would not match.
TEST_F(ZombieEvents, TheGrappleStepRunsOnlyOnTheDrivingMachineAndLogsAMissingZombie) {
    cZombieGrappleEvent* event = LoadEvent<cZombieGrappleEvent>(
        CLASS_cZombieGrappleEvent,
        "AttachVictimToZombie = \"true\"\nDetachVictimFromZombie = \"true\"\nTakePlayerToGround = \"true\"");
    ASSERT_NE(event, nullptr);
    // The remote actor is given a zombie too, so that its silence cannot be put down to a missing
    // one.
    mRemote.GetStatusInfo().mGrappledZombie = &mZombie;
    event->OnActorGainFocus(&mRemote);
    event->OnActorUpdate(&mRemote);
    EXPECT_TRUE(mAI->mCalls.empty());
    EXPECT_TRUE(Sent().empty());

    std::string log;
    {
        // The switch lasts only for this block. The capture is opened and closed around the single
        // call because gtest allows one stdout capture at a time, and a later expectation's output
        // must not be swallowed.
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        event->OnActorGainFocus(&mLocal);
        log = testing::internal::GetCapturedStdout();
    }
    // Searches for the message instead of comparing the whole text, so other log lines may stand
    // around it.
    EXPECT_NE(log.find("cZombieGrappleEvent::OnGainFocus - zombie_info is NULL!\n"), std::string::npos) << log;
    EXPECT_TRUE(mAI->mCalls.empty());

    mLocal.GetStatusInfo().mGrappledZombie = &mZombie;
    event->OnActorGainFocus(&mLocal);
    // The list is exact, so the victim is attached before being taken to the ground, and the
    // detach flag adds no call of its own on gaining focus.
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"attach victim", "to ground"}));
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cZombieGrappledVictimBroadcastEvent::TYPE}));
}

// The early exit ends the grapple camera through the director, for the actor this machine drives and
// only with the flag; the director then leaves its grapple mode for the default one.
TEST_F(ZombieEvents, TheGrapplesEarlyExitEndsTheGrappleCamera) {
    cAVManager* av = mAI->GetAVManager();
    cCameraDirector* director = av != nullptr ? av->GetCameraDirector() : nullptr;
    ASSERT_NE(director, nullptr);
    // The default mode is read while this table is built, before any case changes the director's
    // mode.
    const struct {
        const char* mWhat;
        const char* mProperties;
        bool mLocal;
        int32_t mMode;
    } cases[] = {
        {"early exit", "NotifyCameraGrappleEarlyExit = \"true\"", true, director->GetDefaultMode()},
        {"early exit of a remote actor", "NotifyCameraGrappleEarlyExit = \"true\"", false,
         cCameraDirector::MODE_GRAPPLE},
        {"no early exit", "AttachVictimToZombie = \"true\"", true, cCameraDirector::MODE_GRAPPLE},
    };
    for (const auto& c : cases) {
        cZombieGrappleEvent* event = LoadEvent<cZombieGrappleEvent>(CLASS_cZombieGrappleEvent, c.mProperties);
        ASSERT_NE(event, nullptr) << c.mWhat;
        // The casts give both arms of the conditional the common base type, which it needs in
        // order to yield a reference.
        cGameActor& actor = c.mLocal ? static_cast<cGameActor&>(mLocal) : static_cast<cGameActor&>(mRemote);
        actor.GetStatusInfo().mGrappledZombie = &mZombie;
        // Set again for each case, as the first one leaves the director in its default mode and
        // the other two expect to find it still in the grapple mode.
        director->SetMode(cCameraDirector::MODE_GRAPPLE);
        event->OnActorGainFocus(&actor);
        EXPECT_EQ(director->GetMode(), c.mMode) << c.mWhat;
        actor.GetStatusInfo().mGrappledZombie = nullptr;
    }
}

// Only a speed above zero counts as given on the zombie's side: 2.5 adds the flag 0x10 to 0x02 and
// replaces the speed, while 0 and -1 raise 0x02 alone. The actor's side makes no such distinction
// and takes the number as it is, -1 included, until focus is lost.
TEST_F(ZombieEvents, PushBacksSetTheirSpeedOnlyWhenOneIsGiven) {
    struct tCase {
        float mOverride;
        uint32_t mFlags;
        float mSpeed;
    } cases[] = {{0.0f, 0x02, 7.0f}, {2.5f, 0x12, 2.5f}, {-1.0f, 0x02, 7.0f}};
    for (const tCase& c : cases) {
        cZombiePushBackEvent event;
        event.mOverrideVel = c.mOverride;
        mBody.mEventFlags = 0;
        // A starting speed that no case gives, so finding 7 afterwards shows that the event left
        // it alone.
        mBody.mPushBackSpeed = 7.0f;
        event.OnZombieBegin(&mZombie);
        EXPECT_EQ(mBody.mEventFlags, c.mFlags) << c.mOverride;
        EXPECT_FLOAT_EQ(mBody.mPushBackSpeed, c.mSpeed) << c.mOverride;
        event.OnZombieEnd(&mZombie);
        EXPECT_EQ(mBody.mEventFlags & tZombieBodyPart::EVENT_PUSH_BACK, 0u);
        event.OnActorGainFocus(&mLocal);
        EXPECT_FLOAT_EQ(mLocal.GetStatusInfo().mAnimEvents.mPushBackVelocity, c.mOverride);
        event.OnActorLoseFocus(&mLocal);
        EXPECT_FLOAT_EQ(mLocal.GetStatusInfo().mAnimEvents.mPushBackVelocity, 0.0f);
    }
}

TEST_F(ZombieEvents, TheSynchronisedAnimationFacesTheHolderByTheRelativeAngle) {
    cZombieSyncAnimEvent* event =
        LoadEvent<cZombieSyncAnimEvent>(CLASS_cZombieSyncAnimEvent,
                                        "ZombieAnimFront = \"Z_HeldFront\"\nZombieAnimBack = \"Z_HeldBack\"\n"
                                        "ActorBoneNameToSyncWith = \"BONE_HEAD\"\nDontSyncAnimTime = \"true\"");
    ASSERT_NE(event, nullptr);
    // The properties name the animations without an extension; ".anm" is added before hashing, so
    // a hash of the bare name would not match.
    EXPECT_EQ(event->mFrontAnimation, HashName("Z_HeldFront.anm"));
    EXPECT_EQ(event->mBackAnimation, HashName("Z_HeldBack.anm"));
    EXPECT_EQ(event->mBone, 8);
    // The back animation is chosen when the angle's size is below a quarter turn: 1.5 still gives
    // back, while 1.5707964 on either side already gives front.
    struct tCase {
        float mAngle;
        bool mBack;
    } cases[] = {{1.5707964f, false}, {-1.5707964f, false}, {0.0f, true}, {1.5f, true}, {3.0f, false}};
    for (const tCase& c : cases)
        EXPECT_EQ(event->ChooseAnimation(c.mAngle), c.mBack ? event->mBackAnimation : event->mFrontAnimation)
            << c.mAngle;

    tAnimEventStatus& status = mLocal.GetStatusInfo().mAnimEvents;
    mLocal.GetStatusInfo().mGrapple.mHeldZombie = tGrappleZombieRef::Of(&mZombie);
    status.mGrappleRequest = true;
    // A relative angle of zero selects the back animation, which the zombie and the holder's
    // partner field must then both carry.
    mBody.mHolderRelativeAngle = 0.0f;
    event->OnActorGainFocus(&mLocal);
    EXPECT_EQ(mZombie.mAnimationState, cZombieSyncAnimEvent::ZOMBIE_ANIM_STATE);
    EXPECT_EQ(mZombie.mAnimationKey, event->mBackAnimation);
    EXPECT_EQ(status.mPartnerAnimation, event->mBackAnimation);
    EXPECT_FALSE(status.mSyncAnimTime);
    // The request was raised above, so finding it lowered, together with the "use withdrawn" call,
    // shows that gaining focus cancels a pending grapple request.
    EXPECT_FALSE(status.mGrappleRequest);
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"use withdrawn"}));

    // The zombie side keeps the holder's sync partner and lets it go at the end.
    mBody.mGrapplingActor = &mLocal;
    event->OnZombieBegin(&mZombie);
    EXPECT_EQ(mBody.mGrappleSyncBone, 8);
    EXPECT_EQ(status.mSyncPartner.Get(), &mZombie);
    // The previous holder is noted at the start, so the body still has a record of the actor once
    // the end has cleared mGrapplingActor.
    EXPECT_EQ(mBody.mPreviousHolder, &mLocal);
    // Ending the event breaks the hold from both sides, the zombie's pointer to the actor and the
    // actor's reference to the zombie, and puts the sync bone back to its default in place of the
    // event's 8.
    event->OnZombieEnd(&mZombie);
    EXPECT_EQ(mBody.mGrapplingActor, nullptr);
    EXPECT_FALSE(mLocal.GetStatusInfo().mGrapple.mHeldZombie.IsSet());
    EXPECT_EQ(mBody.mGrappleSyncBone, tZombieBodyPart::HELD_SYNC_BONE);
}

// A heading of 0 looks along +z, so a zombie at dz = 2 needs a heading near pi to look back at the
// actor at the origin. The 3 m limit is exclusive. A zero offset gives no direction to compare and
// still has to count as blocked.
TEST_F(ZombieEvents, ZombiesFacingTheActorCloseByAreBlocked) {
    struct tCase {
        float mHeading, mDx, mDz;
        bool mBlocked;
    } cases[] = {
        {3.1415927f, 0.0f, 2.0f, true},   // in front of the actor, facing it
        {0.0f, 0.0f, 2.0f, false},        // facing away
        {2.0f, 0.0f, 2.0f, true},         // 66 degrees off
        {3.1415927f, 0.0f, 3.0f, false},  // exactly 3 m away
        {3.1415927f, 0.0f, 0.0f, true},   // on the actor
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cZombieSyncAnimEvent::BlocksZombie(c.mHeading, c.mDx, c.mDz), c.mBlocked)
            << c.mHeading << " " << c.mDx << " " << c.mDz;
}

TEST_F(ZombieEvents, TagsAndRagdollPartsDoNotLeakIntoTheNextEventOfTheirClass) {
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cZombieTagEvent, {"FaceBurnt = \"true\"", ""})));
    EXPECT_EQ(Object<cZombieTagEvent>(CLASS_cZombieTagEvent, 0)->mTagBits, cZombieTagEvent::TAG_FACE_BURNT);
    EXPECT_EQ(Object<cZombieTagEvent>(CLASS_cZombieTagEvent, 1)->mTagBits, 0);
    // The event's tag bit and the zombie's flag are separate sets; beginning the event carries the
    // one over to the other.
    Object<cZombieTagEvent>(CLASS_cZombieTagEvent, 0)->OnZombieBegin(&mZombie);
    EXPECT_NE(mZombie.mFlags & cZombieInfo::FLAG_FACE_BURNT, 0u);

    // The second graph is loaded into a renewed manager, so the event objects of the first graph
    // are not used past this point.
    RenewManager();
    // Empty events stand before and after the one with parts, so a part kept from an earlier load
    // would show as 5 instead of 0 in the third place.
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cForceRagdollEvent, {"", "HeadRagdoll = \"true\"\nRLegRagdoll = \"true\"", "",
                                                           "BottomRagdoll = \"true\""})));
    const int32_t parts[] = {0, 5, 0, 8};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Object<cForceRagdollEvent>(CLASS_cForceRagdollEvent, i)->mPart, parts[i]) << i;
}

// Beginning the event only asks for the ragdoll, which stays pending with the event's part. Ending
// it marks the same ragdoll as forced and lets the zombie go on both sides, as at the end of the
// synchronised animation.
TEST_F(ZombieEvents, AForcedRagdollStartsTheZombiesRagdollForItsPart) {
    cForceRagdollEvent event;
    event.mPart = 0;
    mBody.mGrapplingActor = &mLocal;
    mLocal.GetStatusInfo().mGrapple.mHeldZombie = tGrappleZombieRef::Of(&mZombie);
    event.OnZombieBegin(&mZombie);
    const cZombieRagdoll* ragdoll = mZombie.GetRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->mPart, 0);
    EXPECT_EQ(ragdoll->mState, cZombieRagdoll::STATE_PENDING);
    event.OnZombieEnd(&mZombie);
    EXPECT_TRUE(ragdoll->mForced);
    EXPECT_EQ(mBody.mGrapplingActor, nullptr);
    EXPECT_FALSE(mLocal.GetStatusInfo().mGrapple.mHeldZombie.IsSet());
    // A zombie that does not update gets none.
    testsupport::cLoneZombie idle;
    idle.mUpdateInfo = nullptr;
    EXPECT_FALSE(idle.StartRagdoll(0, 0, 0));
}

TEST_F(ZombieEvents, ZombieFlagsComeAndGoWithTheirWindows) {
    cZombieGrappleEnableEvent enable;
    cZombieEarlyGetupEvent getup;
    cZombieFallToGroundEvent fall;
    fall.mInAir = true;
    enable.OnZombieBegin(&mZombie);
    getup.OnZombieBegin(&mZombie);
    fall.OnZombieBegin(&mZombie);
    // Compares the whole word, so the three events must set exactly one bit each and keep those
    // set before them.
    EXPECT_EQ(mBody.mEventFlags, tZombieBodyPart::EVENT_GRAPPLE_ALLOWED | tZombieBodyPart::EVENT_EARLY_GETUP |
                                     tZombieBodyPart::EVENT_FALLS_IN_AIR);
    enable.OnZombieEnd(&mZombie);
    fall.OnZombieEnd(&mZombie);
    // The early getup event has not ended, so its bit must survive the other two: each end clears
    // its own bit and does not reset the word.
    EXPECT_EQ(mBody.mEventFlags, tZombieBodyPart::EVENT_EARLY_GETUP);

    // The cases fit a step of 0.0165 times the id's last digit, added when the tens are even and
    // subtracted when they are odd. Id 13 gives 1 - 3 * 0.0165 = 0.9505, and id 109, with ten
    // tens, gives 1 + 9 * 0.0165 = 1.1485.
    struct tCase {
        int32_t mId;
        float mScale;
    } cases[] = {{0, 1.0f}, {3, 1.0495f}, {13, 0.9505f}, {29, 1.1485f}, {19, 0.8515f}, {109, 1.1485f}};
    for (const tCase& c : cases) EXPECT_NEAR(cZombieTimeScale::OwnTimeScale(c.mId), c.mScale, 1e-5f) << c.mId;
    cZombieTimeScale scale;
    // The zombie's index serves as the id, so this begin must give the same 0.9505 as the case for
    // 13.
    mZombie.mZombieIndex = 13;
    scale.OnZombieBegin(&mZombie);
    EXPECT_NEAR(mBody.mAnimTimeScale, 0.9505f, 1e-5f);
    scale.OnZombieEnd(&mZombie);
    EXPECT_FLOAT_EQ(mBody.mAnimTimeScale, 1.0f);
}

TEST_F(ZombieEvents, LyingOnTheGroundSwitchesTheProxysFilterAndPartnersAndConstraintsAreLetGo) {
    cLyingOnGroundEvent lie;
    cLyingOnGroundEvent stand;
    stand.mResetToDefault = true;
    tAnimEventStatus& status = mLocal.GetStatusInfo().mAnimEvents;
    lie.OnActorGainFocus(&mLocal);
    EXPECT_TRUE(status.mLyingOnGround);
    EXPECT_EQ(status.mProxyFilterValue, 0x0020a8c3u);
    // The default filter is brought back by a second event with mResetToDefault gaining focus,
    // while the first one has not lost its own.
    stand.OnActorGainFocus(&mLocal);
    EXPECT_FALSE(status.mLyingOnGround);
    EXPECT_EQ(status.mProxyFilterValue, 0x0131f9dbu);

    cActorStatusInfo& partner = mLocal.GetStatusInfo();
    partner.mAnimPartner = tActorHandle::Of(&mRemote);
    partner.mAnimPartnerState = 12;
    partner.mAnimPartnerFlag = true;
    // Losing focus resets all three partner fields together, so the state returns to 891 and does
    // not stay at the 12 set above.
    cAnimationPartnerEvent().OnActorLoseFocus(&mLocal);
    EXPECT_FALSE(partner.mAnimPartner.IsSet());
    EXPECT_EQ(partner.mAnimPartnerState, 891);
    EXPECT_FALSE(partner.mAnimPartnerFlag);

    cReleaseZombieConstraintEvent release;
    release.OnActorGainFocus(&mLocal);
    EXPECT_TRUE(Sent().empty()) << "no constraint, nothing sent";
    status.mZombieConstraint.mZombie = tZombieHandle::Of(&mZombie);
    release.OnActorGainFocus(&mLocal);
    EXPECT_FALSE(status.mZombieConstraint.mZombie.IsSet());
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cZombieConstraintBroadcastEvent::TYPE}));
    // A zombie that went and came back as another since the constraint was made is not let go by it.
    status.mZombieConstraint.mZombie = tZombieHandle::Of(&mZombie);
    // Comes after the handle is made: the handle belongs to the zombie's earlier use and no longer
    // matches, although the object is the same. In the other order the handle would be current and
    // the release would broadcast. The stale handle is still cleared, so it cannot be tried again.
    mZombie.TakeInUse(0, 0);
    release.OnActorGainFocus(&mLocal);
    EXPECT_FALSE(status.mZombieConstraint.mZombie.IsSet());
    EXPECT_TRUE(Sent().empty()) << "a stale constraint sends nothing";
}

}  // namespace
