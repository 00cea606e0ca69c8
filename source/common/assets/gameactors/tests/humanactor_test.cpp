// The game and human actors: heading in turns, the reset's values, the controllers' order and root
// motion, the checked bone matrix, NPC kinds, the proxy's filters, the layers' default poses, velocity,
// head look-at and fading near the camera, and the replay record's sizes and read-back.
#include "source/common/assets/gameactors/humanactor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiepose.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/config.h"
#include "source/common/core/replay.h"

namespace {

// A full turn in radians, used to work out the wrapped headings expected below.
constexpr float TWO_PI = 6.2831855f;

// A human actor with the world's answers a test gives it.
class cFakeHuman : public cHumanActor {
public:
    // Built without a scene, so the answers an actor would look up in the world come from the
    // public fields below. By default it is a player with the upper-body layer, which makes four
    // controllers.
    explicit cFakeHuman(int32_t kind = BUILD_KIND_PLAYER, bool upperBody = true)
        : cHumanActor(nullptr, kind, 0, upperBody) {}
    // The position and the direction are written even when the answer is false, so a caller has to
    // go by the returned value.
    bool GetMainCamera(COORD3& position, COORD3& forward) const override {
        position = mCamera;
        forward = mCameraForward;
        return mHasCamera;
    }
    bool IsInIdleState() const override { return mIdle; }
    bool IsLocalPlayer() const override { return mLocal; }
    cNPCItem* GetCharacterDefinition() const override { return mDefinition; }
    bool HasNPCStatusInfo() const override { return mNPCStatus; }
    void OnStateEntered(cAnimStateController* controller, int32_t state, bool changed) override {
        // An NPC has no controller at index 0, so GetAnimController gives null there. Without the
        // second test a null controller would match that empty place and be noted as index 0.
        for (int32_t i = 0; i < NUM_ANIM_CONTROLLERS; ++i)
            if (GetAnimController(i) == controller && controller != nullptr) mEntered.push_back(i);
        // The real handler must still run: it raises the flag that makes the actor choose its
        // layer states again.
        cHumanActor::OnStateEntered(controller, state, changed);
    }
    // Opens the protected fade step to the test, which can then check it without a whole update.
    void Opacity() { UpdateOpacity(); }

    COORD3 mCamera{0.0f, 0.0f, 0.0f};
    COORD3 mCameraForward{0.0f, 0.0f, 1.0f};
    bool mHasCamera = true;
    // True by default, so small moves are ignored by the significant position until a test
    // switches it off.
    bool mIdle = true;
    bool mLocal = false;
    // Not owned. The tests declare the definition ahead of the actor, so it outlives the actor.
    cNPCItem* mDefinition = nullptr;
    bool mNPCStatus = false;
    // Controller indices in the order in which they entered a state; this is how the update order
    // becomes visible.
    std::vector<int32_t> mEntered;
};

// A proxy without a kit backing that keeps its filter word and motion type.
class cFilterProxy : public cActorProxyObject {
public:
    cFilterProxy() : cActorProxyObject(0, 0xFFu, 0) {}
    // Counts the call and does nothing more, since there is no physics body behind this proxy.
    void UpdateCollisionFilter(bool) override { ++mFilterUpdates; }
    void SetLinearVelocity(const COORD3& velocity) override { mLinear = velocity; }
    int32_t mFilterUpdates = 0;
    // Starts away from zero, so a zero found later proves that parking the actor wrote it.
    COORD3 mLinear{1.0f, 1.0f, 1.0f};
};

// A heading is kept within half a turn either way: 3.5 becomes 3.5 - 6.2832 = -2.7832. The
// animation heading follows by the short arc, so going from 3.1 to -3.1 crosses the seam.
TEST(GameActorHeading, HeadingsWorkInTurnsAndTheAnimationFrameTurnsTheShortWay) {
    cFakeHuman actor;
    actor.SetHeading(3.5f);
    EXPECT_NEAR(actor.GetHeading(), 3.5f - TWO_PI, 1e-5f);
    EXPECT_NEAR(actor.GetAnimHeading(), 3.5f - TWO_PI, 1e-5f);
    actor.SetHeading(3.1f);
    const float before = actor.GetAnimHeading();
    actor.SetHeading(-3.1f);
    EXPECT_NEAR(WrapAngle(actor.GetAnimHeading() - before), TWO_PI - 6.2f, 1e-3f);  // about +0.083, not -6.2
    EXPECT_NEAR(actor.GetAnimHeading(), -3.1f, 1e-4f);
    EXPECT_NEAR(actor.GetHeading(), -3.1f, 1e-5f);
    const float kept = actor.GetHeading();
    // A heading that is not a number is refused. The comparison below is exact because the old
    // value has to stay untouched.
    actor.SetHeading(std::nanf(""));
    EXPECT_EQ(actor.GetHeading(), kept);
}

// The fields are given other values first, so the expected ones can come only from Reset.
TEST(GameActorReset, AResetActorIsInactiveWithTheFootAndProbeValues) {
    cFakeHuman actor;
    actor.SetInactive(false);
    actor.mFootOffsets[1] = 5.0f;
    actor.mFootAngleLimit = 1.0f;
    actor.mGroundProbe = COORD3(1.0f, 2.0f, 3.0f);
    actor.mLimbs[2].mMode = 2;
    actor.Reset();
    EXPECT_TRUE(actor.IsInactive());
    EXPECT_FLOAT_EQ(actor.mFootOffsets[0], 0.001f);
    EXPECT_FLOAT_EQ(actor.mFootOffsets[1], 0.1106f);
    EXPECT_FLOAT_EQ(actor.mFootOffsets[2], 0.014f);
    EXPECT_FLOAT_EQ(actor.mFootAngleLimit, -0.775f);
    EXPECT_EQ(actor.mGroundProbe, COORD3(0.0f, 99999.0f, 0.0f));
    EXPECT_EQ(actor.mLimbs[2].mMode, 0);
    EXPECT_EQ(actor.mControlId, -1);

    // Inactive: the controllers stand.
    const int32_t updates = actor.GetAnimController(3)->GetUpdateCount();
    actor.Update(0.1f);
    EXPECT_EQ(actor.GetAnimController(3)->GetUpdateCount(), updates);
    // Activation alone does not advance the controllers; it takes the next update to move the
    // count by one.
    actor.SetInactive(false);
    actor.Update(0.1f);
    EXPECT_EQ(actor.GetAnimController(3)->GetUpdateCount(), updates + 1);
    EXPECT_EQ(actor.GetPrevRootMotion().mRotation, actor.GetRootMotion().mRotation);
    // A pause stills the controllers while it runs.
    actor.PauseAnimation(150);
    actor.Update(0.1f);
    EXPECT_EQ(actor.GetAnimController(3)->GetUpdateCount(), updates + 1);
    // The pause of 150 outlasts the first update of 0.1 s and ends within the second, so of the
    // three updates after it just one reaches the controllers.
    actor.Update(0.1f);
    actor.Update(0.1f);
    EXPECT_EQ(actor.GetAnimController(3)->GetUpdateCount(), updates + 2);
}

// A player built with the upper-body layer and an NPC built without it must both have a skeleton
// whose arrays match their bone count.
TEST(GameActorBones, TheKitSkeletonIsTheActorsOwnSizedToItsBones) {
    for (const auto& [kind, upperBody] : {std::pair{cGameActor::BUILD_KIND_PLAYER, true}, {cGameActor::BUILD_KIND_NPC, false}}) {
        cFakeHuman actor(kind, upperBody);
        const physics::cSkeleton& skeleton = actor.mSkeleton;
        // A count of one means that the actor is the sole holder of its skeleton.
        EXPECT_EQ(skeleton.mReferenceCount, 1);
        ASSERT_EQ(skeleton.GetNumBones(), actor.GetNumBones());
        EXPECT_EQ(skeleton.mParentIndices.size(), actor.GetNumBones());
        EXPECT_EQ(skeleton.mReferencePose.size(), actor.GetNumBones());
        // Looking at the last bone shows that the array really reaches that far and that its
        // entries were filled in, not just counted.
        EXPECT_EQ(skeleton.mBones[actor.GetNumBones() - 1].name[0], '\0');
        EXPECT_EQ(skeleton.mBones[actor.GetNumBones() - 1].lockTranslation, 0);
        // Leaving out the upper body leaves a null at index 0; the other controllers keep their
        // indices, and the count drops from four to three.
        EXPECT_EQ(actor.GetAnimController(0) != nullptr, upperBody);
        EXPECT_EQ(actor.CountControllers(), upperBody ? 4 : 3);
    }
}

// The refused indices are one below the range, the first one past its end and one far outside.
// FindBoneMatrix answers null for them, while GetBoneMatrix, which returns by value, gives a
// default matrix.
TEST(GameActorBones, TheCheckedBoneMatrixRefusesIndicesOutsideTheSkeleton) {
    cFakeHuman actor;
    // The expected slot below is looked up for kind 0, so the actor has to be of that kind.
    ASSERT_EQ(actor.mSkeletonKind, 0);
    const int32_t head = actor.FindBoneIndex(BONE_HEAD);
    EXPECT_EQ(head, GetBoneSlotIndex(0, BONE_HEAD));
    EXPECT_NE(actor.FindBoneMatrix(head), nullptr);
    for (int32_t bad : {-1, actor.GetNumBones(), 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(actor.FindBoneMatrix(bad), nullptr);
        EXPECT_TRUE(actor.GetBoneMatrix(bad).Equals(MATRIX44{}));
    }
    MATRIX44 held;
    // A marker value: if the call refuses the bone, it must still be here afterwards.
    held.m[0] = 5.0f;
    const MATRIX44 grip = MATRIX44::MakeTranslation(COORD3(0.0f, 0.1f, 0.0f));
    EXPECT_FALSE(actor.GetHeldPropNodeMatrix(-1, grip, held));  // no slot of that id: left alone
    EXPECT_FLOAT_EQ(held.m[0], 5.0f);
    actor.SetAnimFrame(COORD3(1.0f, 2.0f, 3.0f), 0.0f);
    MATRIX44 hand;
    // The bare hand matrix is the reference. The grip lifts by 0.1, and in this unposed skeleton
    // that appears unchanged as 0.1 in world height.
    actor.GetObjectNodeWorldMatrix(hand, actor.FindBoneIndex(BONE_RIGHT_HAND_PROP), false, 2);
    ASSERT_TRUE(actor.GetHeldPropNodeMatrix(BONE_RIGHT_HAND_PROP, grip, held));
    EXPECT_NEAR(held.GetTranslation().y, hand.GetTranslation().y + 0.1f, 1e-5f);
    // The zombie routines pose the actor through the same checked bone.
    MATRIX44 zombieBone;
    // Posed at x = 5 with heading 0, the head comes out at x = 5, which shows that the given place
    // is used and not the actor's own.
    EXPECT_TRUE(GetZombieBoneMatrixAtHeading(&actor, COORD3(5.0f, 0.0f, 0.0f), 0.0f, head, 0, 2,
                                             cGameActor::PoseForZombie, &zombieBone));
    EXPECT_NEAR(zombieBone.GetTranslation().x, 5.0f, 1e-5f);
    // The index -1 takes the same refusal path, here reported as false.
    EXPECT_FALSE(GetZombieBoneMatrixAtHeading(&actor, COORD3(5.0f, 0.0f, 0.0f), 0.0f, -1, 0, 2,
                                              cGameActor::PoseForZombie, &zombieBone));
}

// The first three rows vary the type with everything else in place. The last three take away the
// status info, the definition and the NPC role in turn, and each of these alone is enough to lose
// the survivor answer.
TEST(GameActorKinds, SurvivorsAndRerodipathsNeedAnNPCWithItsDefinitionsType) {
    struct tCase {
        int32_t mRole;
        bool mNPCStatus;
        bool mDefinition;
        int32_t mType;
        bool mSurvivor;
        bool mRerodipath;
    };
    const tCase cases[] = {
        {ROLE_NPC, true, true, cNPCItem::NPC_TYPE_SURVIVOR, true, false},
        {ROLE_NPC, true, true, cNPCItem::NPC_TYPE_BOSS_RERODIPATH, false, true},
        {ROLE_NPC, true, true, cNPCItem::NPC_TYPE_NON_INTERACTIVE, false, false},
        {ROLE_NPC, false, true, cNPCItem::NPC_TYPE_SURVIVOR, false, false},
        {ROLE_NPC, true, false, cNPCItem::NPC_TYPE_SURVIVOR, false, false},
        {ROLE_PLAYER, true, true, cNPCItem::NPC_TYPE_SURVIVOR, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.mRole << " type " << c.mType << " status " << c.mNPCStatus);
        // Declared before the actor that points to it, so it is destroyed after it.
        cNPCItem definition;
        definition.mNPCType = c.mType;
        cFakeHuman actor;
        actor.mRole = c.mRole;
        actor.mNPCStatus = c.mNPCStatus;
        actor.mDefinition = c.mDefinition ? &definition : nullptr;
        EXPECT_EQ(actor.IsSurvivorNPC(), c.mSurvivor);
        EXPECT_EQ(actor.IsRerodipathNPC(), c.mRerodipath);
    }
}

// Being carried empties the filter. Death is tested before the pushable: a dead survivor gets
// 0x20A8C3 inside one as well as outside, while a living one differs from the plain filter just
// there. Health of exactly 0 counts as dead.
TEST(HumanActorProxy, ActivationFiltersTheProxyByWhatTheActorIs) {
    struct tCase {
        const char* mWhat;
        bool mSurvivor;
        bool mCarried;
        float mHealth;
        bool mInPushable;
        uint32_t mFilter;
    };
    const tCase cases[] = {
        {"player", false, false, 1.0f, false, 0x131F9DB},
        {"carried player", false, true, 1.0f, false, 0},
        {"dead survivor", true, false, 0.0f, false, 0x20A8C3},
        {"survivor in a pushable", true, false, 1.0f, true, 0x131F9D1},
        {"dead survivor in a pushable", true, false, -1.0f, true, 0x20A8C3},
        {"survivor", true, false, 1.0f, false, 0x131F9DB},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cNPCItem definition;
        cFakeHuman actor;
        cFilterProxy proxy;
        if (c.mSurvivor) {
            actor.mRole = ROLE_NPC;
            actor.mNPCStatus = true;
            actor.mDefinition = &definition;
        }
        cFakeHuman carrier;
        // Carrying is told to the actor through its partner handle; a handle made from null stands
        // for nobody.
        actor.GetStatusInfo().mPartner = tActorHandle::Of(c.mCarried ? &carrier : nullptr);
        actor.GetStatusInfo().SetHealth(c.mHealth);
        cFakeHuman pushable;
        actor.GetStatusInfo().mRiddenPushable = c.mInPushable ? &pushable : nullptr;
        actor.mProxy = &proxy;
        // Activation chooses the filter, so partner, health and pushable must be set and the proxy
        // attached before this call.
        actor.SetInactive(false);
        EXPECT_EQ(proxy.mMask, c.mFilter);
        EXPECT_FALSE(actor.IsInactive());
        // Parked: keyframed, still, colliding with nothing.
        actor.SetInactive(true);
        EXPECT_EQ(proxy.mMask, 0u);
        EXPECT_EQ(proxy.mLinear, COORD3(0.0f, 0.0f, 0.0f));
        // One update for the activation and one for the parking; setting the mask without telling
        // the proxy would leave this short.
        EXPECT_EQ(proxy.mFilterUpdates, 2);
        // The proxy is declared after the actor and is destroyed first, so the actor must let go
        // of it here.
        actor.mProxy = nullptr;
    }
}

// ANIMSTATE_MAX stands for no state. Kind 9 has no default for either layer, so its controllers
// are left with nothing to play.
TEST(HumanActorLayers, TheSecondaryLayersDefaultPosesFollowTheSkeletonKind) {
    struct tCase {
        int32_t mKind;
        int32_t mFace;  // ANIMSTATE_MAX: none
        int32_t mHands;
    };
    const tCase cases[] = {{0, 139, 216}, {2, 151, 253}, {6, 144, 216}, {7, 140, 205},
                           {8, 145, 288}, {9, ANIMSTATE_MAX, ANIMSTATE_MAX}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        cFakeHuman actor;
        actor.mSkeletonKind = c.mKind;
        actor.ResetLayer1Pose(true);
        EXPECT_EQ(actor.GetDesiredAnimState(cGameActor::FACIAL_ANIM_CONTROLLER), c.mFace);
        actor.ResetLayer2Pose();
        EXPECT_EQ(actor.GetDesiredAnimState(cGameActor::HAND_ANIM_CONTROLLER), c.mHands);
        // A forced main state starts both layers again from their defaults.
        for (int32_t layer : {cGameActor::FACIAL_ANIM_CONTROLLER, cGameActor::HAND_ANIM_CONTROLLER})
            actor.GetAnimController(layer)->mDesiredState = ANIMSTATE_MAX;
        // The layers were emptied just before, so the default poses found afterwards come from
        // this forced main state and not from the two resets above.
        actor.ForceAnimState(871, cGameActor::MAIN_ANIM_CONTROLLER);
        EXPECT_EQ(actor.GetDesiredAnimState(cGameActor::FACIAL_ANIM_CONTROLLER), c.mFace);
        EXPECT_EQ(actor.GetDesiredAnimState(cGameActor::HAND_ANIM_CONTROLLER), c.mHands);
        EXPECT_EQ(actor.GetStatusInfo().mRequestedMainState, 871);
    }
    // The hand layer of kind 0 keeps still while it is locked.
    cFakeHuman locked;
    locked.GetStatusInfo().mLayer2Locked = true;
    // The lock does not leave the choice waiting: the request flag is used up, yet no hand state
    // is set.
    locked.mChooseLayer2State = true;
    locked.ChooseLayer2State();
    EXPECT_FALSE(locked.mChooseLayer2State);
    EXPECT_EQ(locked.GetDesiredAnimState(cGameActor::HAND_ANIM_CONTROLLER), ANIMSTATE_MAX);
}

// The state choice is not the same as the default pose. Kind 7 has a default face of 140 but gets
// none here, and kind 9 has no default face but gets 148. For kind 0 an aim behind changes the
// hands from 216 to 209, and a grapple changes the face from 139 to 143.
TEST(HumanActorLayers, TheLayerStateChoiceGivesHandsAndFaceByKind) {
    struct tCase {
        int32_t mKind;
        bool mAimBehind;
        bool mGrappled;
        int32_t mHands;
        int32_t mFace;
    };
    const tCase cases[] = {
        {0, false, false, 216, 139}, {0, true, false, 209, 139}, {0, false, true, 216, 143}, {2, false, false, 253, 151},
        {6, false, false, 216, 144}, {7, false, false, 205, ANIMSTATE_MAX}, {9, false, false, ANIMSTATE_MAX, 148},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.mKind << " aim " << c.mAimBehind << " grapple " << c.mGrappled);
        cFakeHuman actor;
        actor.mSkeletonKind = c.mKind;
        actor.GetStatusInfo().mFacialEnabled = true;
        actor.GetStatusInfo().mGrappled = c.mGrappled;
        // Its address is what counts: a non-null aim object makes the aim angle matter. The angle
        // of 2.0 is set in every row, yet rows without an object keep their usual hands.
        int32_t aimed = 0;
        actor.GetStatusInfo().mAimObject = c.mAimBehind ? &aimed : nullptr;
        actor.GetStatusInfo().mAimAngle = 2.0f;
        actor.mUpdateLayerStates = true;
        // An update of no time is enough, since the flag and not elapsed time triggers the choice.
        actor.Update(0.0f);
        EXPECT_FALSE(actor.mUpdateLayerStates);
        EXPECT_EQ(actor.GetDesiredAnimState(cGameActor::HAND_ANIM_CONTROLLER), c.mHands);
        EXPECT_EQ(actor.GetDesiredAnimState(cGameActor::FACIAL_ANIM_CONTROLLER), c.mFace);
    }
}

// The swap from 62 to 677 happens on the way in, so the controller and the recorded main state
// both hold 677. A player asking for 62 keeps it.
TEST(HumanActorRequests, ASurvivorsCasualIdleIsItsOwnAndMainStatesAreRecorded) {
    cNPCItem definition;
    cFakeHuman survivor(cGameActor::BUILD_KIND_NPC, false);
    survivor.mRole = ROLE_NPC;
    survivor.mNPCStatus = true;
    survivor.mDefinition = &definition;
    survivor.RequestAnimState(62, 3);
    EXPECT_EQ(survivor.GetDesiredAnimState(3), 677);
    EXPECT_EQ(survivor.GetStatusInfo().mRequestedMainState, 677);
    survivor.ForceAnimState(62, 2);  // another controller: nothing recorded
    EXPECT_EQ(survivor.GetStatusInfo().mRequestedMainState, 677);
    // The controllers run from 0 to 3, so index 4 does not exist, and index 0 is empty on this
    // NPC. Both requests must pass without effect.
    survivor.RequestAnimState(62, 4);
    survivor.RequestAnimState(62, 0);  // no upper-body layer
    EXPECT_EQ(survivor.GetAnimController(0), nullptr);
    cFakeHuman player;
    player.RequestAnimState(62, 3);
    EXPECT_EQ(player.GetDesiredAnimState(3), 62);
}

// A move of 1 in 0.5 s gives a velocity of 2.
TEST(HumanActorUpdate, VelocityKeepsItsValueOverAFrameOfNoTime) {
    cFakeHuman actor;
    actor.SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    actor.SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    actor.Update(0.5f);
    EXPECT_EQ(actor.GetVelocity(), COORD3(2.0f, 0.0f, 0.0f));
    actor.SetPosition(COORD3(3.0f, 0.0f, 0.0f));
    // The actor has moved by 2 more, but dividing by a time of 0 would give infinity, so the old
    // velocity stands.
    actor.Update(0.0f);
    EXPECT_EQ(actor.GetVelocity(), COORD3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(actor.GetVelocity().IsValid());
}

// Half a foot is 0.1524 m, and the two moves lie on either side of it: 0.15 leaves the significant
// position at 0, while 0.16 takes it along.
TEST(HumanActorUpdate, OnlyAMoveOfMoreThanHalfAFootIsSignificantWhileIdle) {
    for (const auto& [move, moved] : {std::pair{0.15f, false}, {0.16f, true}}) {
        SCOPED_TRACE(move);
        cFakeHuman actor;
        actor.SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        actor.SetPosition(COORD3(move, 0.0f, 0.0f));
        actor.Update(0.1f);
        EXPECT_FLOAT_EQ(actor.GetLastSignificantPosition().x, moved ? move : 0.0f);
        actor.mIdle = false;  // not idle: every position counts
        // The actor has not moved since the last update; the short move of 0.15 is now accepted
        // because of the idle flag alone.
        actor.Update(0.1f);
        EXPECT_FLOAT_EQ(actor.GetLastSignificantPosition().x, move);
    }
}

// The target is the identity when the point is refused, so that is the sign of not looking. The
// points nearly straight above and below are there because a direction parallel to the up axis
// leaves no sideways axis to build a rotation from.
TEST(HumanActorUpdate, TheHeadLooksOnlyWithinNinetyDegreesAndEasesBackAtSixtyPerSecond) {
    cFakeHuman actor;
    actor.SetInactive(false);
    actor.GetStatusInfo().mLookAtActive = true;
    // The head's frame in an unbound pose is the actor's: facing +z. Straight above gives no frame.
    struct tCase {
        COORD3 mPoint;
        bool mLooks;
    };
    const tCase cases[] = {{COORD3(1.0f, 0.7f, 10.0f), true},
                           {COORD3(0.7f, 1000.0f, 0.0f), false},
                           {COORD3(0.7f, -1000.0f, 0.0f), false},
                           {COORD3(0.7f, 0.7f, -10.0f), false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPoint.x << " " << c.mPoint.y << " " << c.mPoint.z);
        actor.GetStatusInfo().mLookAtPoint = c.mPoint;
        actor.Update(0.01f);
        const QUAT target = actor.GetHeadLookTarget();
        // Checked for refused points too: a failed frame must not leave values that are not
        // numbers in the target.
        EXPECT_TRUE(std::isfinite(target.x) && std::isfinite(target.w));
        EXPECT_EQ(target == QUAT{}, !c.mLooks);
        // The eased rotation carries over from row to row, so one bad value here would spoil the
        // rows that follow.
        EXPECT_TRUE(std::isfinite(actor.GetHeadLook().w));
    }
    // From a quarter turn off, identity comes back after 1.5 s at 60 degrees a second, not sooner.
    actor.GetStatusInfo().mLookAtActive = false;
    cFakeHuman turned;
    turned.GetStatusInfo().mLookAtActive = false;
    const QUAT quarter = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, false);
    // Puts the head a quarter turn off without going through a look-at, so the start of the easing
    // is known exactly.
    const_cast<QUAT&>(turned.GetHeadLook()) = quarter;
    turned.Update(1.0f);
    // The w of a unit quaternion is the cosine of half its angle, hence twice the arc cosine. The
    // absolute value is needed because q and -q are the same rotation. After one second 90 - 60 =
    // 30 degrees are left.
    EXPECT_NEAR(2.0f * std::acos(std::fabs(turned.GetHeadLook().w)), 1.5707964f - 1.0471976f, 1e-3f);
    // In 0.6 s the head could turn 36 degrees, but 30 remain, so it has to stop at the identity
    // and not swing past it.
    turned.Update(0.6f);
    EXPECT_NEAR(turned.GetHeadLook().w, 1.0f, 1e-5f);
}

// Opacity rises in a straight line from 0 at 0.3 to 1 at 0.75: at 0.525 it is 0.225 / 0.45 = 0.5.
// With the close fade a nearer range applies, which reaches one half at 0.4. The local player
// stays fully visible even at 0.2.
TEST(HumanActorUpdate, ActorsFadeWhenTheCameraComesCloseExceptTheLocalPlayer) {
    struct tCase {
        float mAlong;  // the camera this far behind the actor, along +z
        bool mCloseFade;
        bool mLocal;
        float mOpacity;
    };
    const tCase cases[] = {{0.3f, false, false, 0.0f},  {0.2f, false, false, 0.0f}, {0.525f, false, false, 0.5f},
                           {0.75f, false, false, 1.0f}, {2.0f, false, false, 1.0f}, {0.4f, true, false, 0.5f},
                           {0.2f, false, true, 1.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mAlong << (c.mCloseFade ? " close fade" : "") << (c.mLocal ? " local" : ""));
        cFakeHuman actor;
        actor.SetAnimFrame(COORD3(0.0f, 0.0f, 5.0f), 0.0f);
        actor.GetStatusInfo().mCloseFade = c.mCloseFade;
        actor.mLocal = c.mLocal;
        // The height is the same in every row, so the gap along z is what changes the result.
        actor.mCamera = COORD3(0.0f, 1.0f, 5.0f - c.mAlong);
        MATRIX44 built;
        // Called for its effect on the bones; the matrix it returns is not used.
        actor.GetObjectNodeWorldMatrix(built, 0, false, 2);  // the head where the actor stands
        actor.Opacity();
        EXPECT_NEAR(actor.GetOpacity(), c.mOpacity, 1e-4f);
    }
}

// The caller's bits are those in the mask 0xFFFF8001, which leaves bits 1 to 14. The control id
// takes bits 9 to 14, so an id of 3 is stored as 0x600. An id of -1 is stored as 63, and ids above
// 15 read back as -1.
TEST(HumanActorReplay, TheIdentityWordKeepsKindAndControlIdAndTheCallersBits) {
    struct tCase {
        int32_t mKind;
        int32_t mControlId;
        int32_t mReadId;
    };
    const tCase cases[] = {{1, 0, 0}, {2, 3, 3}, {1, 15, 15}, {1, 16, 16 > 15 ? -1 : 16}, {0, -1, -1}, {2, 62, -1}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mKind << " " << c.mControlId);
        const uint32_t word = cHumanActor::EncodeAnimWord(0x80000001u, c.mKind, c.mControlId);
        EXPECT_EQ(word & 0xFFFF8001u, 0x80000001u);
        // Neither value can come out of the decoding, so a field that was not written would show.
        int32_t kind = -5, control = -5;
        cHumanActor::DecodeAnimWord(word, kind, control);
        EXPECT_EQ(kind, c.mKind);
        EXPECT_EQ(control, c.mReadId);
    }
    EXPECT_EQ((cHumanActor::EncodeAnimWord(0, 1, -1) >> 9) & 0x3F, 63u);
}

// A packet with one actor's record and another object's after it; the reader views what the writer
// made.
struct tRecorded {
    // A word to recognise: reading it proves that a reader stands exactly at the data of the
    // second record.
    static constexpr uint32_t NEXT_RECORD_WORD = 0x600DF00Du;
    cReplayPacket mWriter;
    cReplayPacket mReader;
    int32_t mResult = 0;
    uint32_t mBytes = 0;
    // Record 7 is the actor's and record 9 the other object's. The result of the write is kept,
    // since an inactive actor has its record taken back.
    explicit tRecorded(cHumanActor& actor) {
        mWriter.Create(REPLAY_PACKET_SIZE);
        mWriter.BeginRecord(7);
        mResult = actor.WriteReplay(mWriter, REPLAY_REASON_FRAME);
        mWriter.EndRecord();
        // Taken before the second record is added, so it covers the actor's part alone and tells
        // the damage test how much to copy.
        mBytes = mWriter.GetTotalDataLength();
        // Another object's record after the actor's.
        mWriter.BeginRecord(9);
        mWriter.WriteU32(NEXT_RECORD_WORD);
        mWriter.EndRecord();
        // The view is made after the last write, because the writer's data and length have to be
        // final.
        mReader.View(mWriter.GetData(), mWriter.GetTotalDataLength());
    }
};

// The sum for a player is 52 + 4 + 4 * 336 = 1400, and for an NPC with three controllers 52 + 4 +
// 3 * 336 = 1064. A change to what a controller writes shifts these sizes and with them the
// skipping of records.
TEST(HumanActorReplay, ARecordIsSkippedAsWrittenAndReadsBackChecked) {
    // 52 bytes, the identity word and 336 bytes a controller: a player of four, an NPC of three.
    struct tCase {
        int32_t mKind;
        bool mUpperBody;
        uint32_t mRecordBytes;
    };
    for (const tCase& c : {tCase{cGameActor::BUILD_KIND_PLAYER, true, 1400}, tCase{cGameActor::BUILD_KIND_NPC, false, 1064}}) {
        SCOPED_TRACE(c.mRecordBytes);
        cFakeHuman actor(c.mKind, c.mUpperBody);
        EXPECT_EQ(cAnimStateController::GetReplaySnapshotBytes(), 336u);
        EXPECT_EQ(actor.GetReplayRecordBytes(), c.mRecordBytes);
        {
            // The actor has not been activated yet, so this writes its inactive form; the inner
            // scope keeps it apart from the real record below.
            tRecorded inactive(actor);
            EXPECT_EQ(inactive.mResult, REPLAY_WROTE_CHANGE);
            EXPECT_FALSE(inactive.mReader.Seek(7));  // nothing written, the record taken back
        }
        actor.SetInactive(false);
        actor.mRole = ROLE_PLAYER;
        actor.mControlId = 2;
        actor.SetAnimFrame(COORD3(1.0f, 2.0f, 3.0f), 0.5f);
        tRecorded recorded(actor);
        EXPECT_EQ(recorded.mResult, REPLAY_WROTE_KEY);
        // Two headers surround the record, and the record of the other object is not yet counted.
        EXPECT_EQ(recorded.mBytes, REPLAY_HEADER_SIZE + c.mRecordBytes + REPLAY_HEADER_SIZE);
        uint32_t length = 0;
        // The stored length sits 8 bytes into the packet; it is copied out because the byte buffer
        // promises no alignment for a direct read.
        std::memcpy(&length, recorded.mWriter.GetData() + 8, 4);
        EXPECT_EQ(length, c.mRecordBytes);
        // The game actor's skip leaves exactly the animation word of the record.
        ASSERT_TRUE(recorded.mReader.Seek(7));
        // The qualified name calls the base version and not the override, which would also skip
        // the last word.
        EXPECT_TRUE(actor.cGameActor::SkipReplayRecord(0.0f, recorded.mReader));
        EXPECT_EQ(recorded.mReader.GetRecordBytesLeft(), 4u);
        // The human's skip goes on to the next record's data.
        ASSERT_TRUE(recorded.mReader.Seek(7));
        EXPECT_TRUE(actor.SkipReplayRecord(0.0f, recorded.mReader));
        uint32_t next = 0;
        EXPECT_TRUE(recorded.mReader.ReadU32(&next));
        EXPECT_EQ(next, tRecorded::NEXT_RECORD_WORD);

        cFakeHuman shown(c.mKind, c.mUpperBody);
        cReplayPacket earlier, later;
        earlier.View(recorded.mWriter.GetData(), recorded.mWriter.GetTotalDataLength());
        later.View(recorded.mWriter.GetData(), recorded.mWriter.GetTotalDataLength());
        ASSERT_TRUE(earlier.Seek(7) && later.Seek(7));
        // Both readers hold the same record, so blending at 0.5 must give back the written values
        // unchanged.
        shown.PlayReplay(earlier, later, 0.5f);
        // Both readers moved on to the next object's record.
        for (cReplayPacket* reader : {&earlier, &later}) {
            uint32_t word = 0;
            EXPECT_TRUE(reader->ReadU32(&word));
            EXPECT_EQ(word, tRecorded::NEXT_RECORD_WORD);
        }
        EXPECT_EQ(shown.GetRenderPosition(), COORD3(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(shown.GetRenderHeading(), 0.5f, 1e-5f);
        // The position is shown through the render position, so the root must not add it a second
        // time.
        EXPECT_EQ(shown.GetRenderRoot().mTranslation.x, 0.0f);
        EXPECT_EQ(shown.GetRenderRoot().mTranslation.z, 0.0f);
        // The role and the control id come out of the identity word at the end of the record, so
        // they also show that everything before it was read at the right length.
        EXPECT_EQ(shown.mRenderKind, ROLE_PLAYER);
        EXPECT_EQ(shown.mRenderControlId, 2);

        // While a cinematic supplies the pose nothing is read.
        cFakeHuman cinematic(c.mKind, c.mUpperBody);
        cinematic.mUseStoredPose = true;
        ASSERT_TRUE(earlier.Seek(7) && later.Seek(7));
        cinematic.PlayReplay(earlier, later, 0.5f);
        EXPECT_EQ(cinematic.GetRenderPosition(), COORD3(0.0f, 0.0f, 0.0f));
        // All the bytes are still unread, so the early return comes before the reader is touched.
        EXPECT_EQ(earlier.GetRecordBytesLeft(), c.mRecordBytes);
    }
}

// Playback has to check the record before it shows it: in both cases the actor stays at the origin
// and takes none of the values that would still be readable.
TEST(HumanActorReplay, ARecordWithABadValueOrCutShortShowsNothing) {
    cFakeHuman actor;
    actor.SetInactive(false);
    actor.SetAnimFrame(COORD3(1.0f, 2.0f, 3.0f), 0.5f);
    tRecorded recorded(actor);
    for (const char* damage : {"nan", "short"}) {
        SCOPED_TRACE(damage);
        // A copy is damaged, so the second round starts again from the intact record.
        std::vector<uint8_t> bytes(recorded.mWriter.GetData(), recorded.mWriter.GetData() + recorded.mBytes);
        uint32_t length = recorded.mBytes;
        if (std::string(damage) == "nan") {
            const float nan = std::nanf("");
            std::memcpy(&bytes[REPLAY_HEADER_SIZE + 4], &nan, 4);  // the position's y
        } else {
            // Leaves 40 bytes after the header, fewer than the 52 that come before the identity
            // word.
            length = REPLAY_HEADER_SIZE + 40;
        }
        cReplayPacket earlier, later;
        earlier.View(bytes.data(), length);
        later.View(bytes.data(), length);
        cFakeHuman shown;
        testsupport::cFinalSwitch quiet(0);
        // A cut record may be refused by Seek or by the playback itself; the test accepts either,
        // as long as nothing is shown.
        if (earlier.Seek(7) && later.Seek(7)) shown.PlayReplay(earlier, later, 0.5f);
        EXPECT_EQ(shown.GetRenderPosition(), COORD3(0.0f, 0.0f, 0.0f));
    }
}

// A boss NPC's record carries its boss state info after the animation word while "enable_boss_replay"
// is on; played back, the state info takes the earlier record's states and both readers move on.
TEST(HumanActorReplay, ABossNPCsRecordCarriesItsBossStateInfo) {
    // Serves both as the boss kind given to Reset and as the row of the state table, so the two
    // have to agree.
    constexpr int32_t DIVA = 18;
    // The configuration is shared with the other tests, so its value is kept here and put back at
    // the end.
    const auto saved = gConfig.enable_boss_replay;
    gConfig.enable_boss_replay = 1;
    cNPCActor boss(nullptr, 0, nullptr, nullptr, nullptr, 0);
    boss.SetInactive(false);
    cNPCAIBossStateInfo& info = boss.GetNPCStatusInfo()->mBossStateInfo;
    info.Reset(DIVA);
    // Two states are entered in turn, so that the record holds 4 as the previous and 9 as the
    // current one and a mix-up of the two would show.
    info.EnterState(&BossStateDefTable[DIVA][4], 1.0f);
    info.EnterState(&BossStateDefTable[DIVA][9], 2.0f);
    // Written after the states were entered, so that entering them cannot change the value
    // expected from the playback.
    info.mClock = 3.25f;
    info.mMover.mTarget = COORD3(5.0f, 0.0f, 1.0f);
    tRecorded recorded(boss);
    ASSERT_EQ(recorded.mResult, REPLAY_WROTE_KEY);
    // The boss part follows the human record: the common frame, then 4 bytes for this kind's own
    // block.
    EXPECT_EQ(recorded.mBytes,
              REPLAY_HEADER_SIZE + boss.GetReplayRecordBytes() + BOSS_REPLAY_FRAME_BYTES + 4 + REPLAY_HEADER_SIZE)
        << "the frame and the diva's one-word block after the human record";

    cNPCActor shown(nullptr, 0, nullptr, nullptr, nullptr, 0);
    cNPCAIBossStateInfo& copy = shown.GetNPCStatusInfo()->mBossStateInfo;
    // The receiving side is set to the same kind first, because the length and meaning of the
    // extra block depend on it.
    copy.Reset(DIVA);
    cReplayPacket earlier, later;
    earlier.View(recorded.mWriter.GetData(), recorded.mWriter.GetTotalDataLength());
    later.View(recorded.mWriter.GetData(), recorded.mWriter.GetTotalDataLength());
    ASSERT_TRUE(earlier.Seek(7) && later.Seek(7));
    shown.PlayReplay(earlier, later, 0.5f);
    EXPECT_EQ(copy.GetCurrentStateId(), 9);
    EXPECT_EQ(copy.GetPreviousStateId(), 4);
    EXPECT_FLOAT_EQ(copy.mClock, 3.25f);
    EXPECT_EQ(copy.mMover.mTarget, COORD3(5.0f, 0.0f, 1.0f));
    for (cReplayPacket* reader : {&earlier, &later}) {
        uint32_t word = 0;
        EXPECT_TRUE(reader->ReadU32(&word));
        EXPECT_EQ(word, tRecorded::NEXT_RECORD_WORD);
    }
    // Off, or for an NPC that is no boss, the record ends at the animation word.
    gConfig.enable_boss_replay = 0;
    // The temporary lives until the end of this expression, so its byte count can be read
    // directly.
    EXPECT_EQ(tRecorded(boss).mBytes, REPLAY_HEADER_SIZE + boss.GetReplayRecordBytes() + REPLAY_HEADER_SIZE);
    gConfig.enable_boss_replay = 1;
    // With the switch on again, the missing boss kind is now the sole reason for the shorter
    // record.
    info.Reset(BOSS_KIND_NONE);
    EXPECT_EQ(tRecorded(boss).mBytes, REPLAY_HEADER_SIZE + boss.GetReplayRecordBytes() + REPLAY_HEADER_SIZE);
    gConfig.enable_boss_replay = saved;
}

// The controllers' order within an update: each enters a forced state as it updates.
class GameActorGraph : public cAnimationManagerTest {};

// A forced state is entered while its controller updates, so the order of entries is the order of
// updates: 2, 1, 3 and then 0.
TEST_F(GameActorGraph, TheControllersUpdateHandFaceMainThenUpperBody) {
    ASSERT_TRUE(LoadGraph("cGenericAnimState 10 { }\n"));
    cFakeHuman actor;
    actor.SetInactive(false);
    // Forced on the controllers directly. The actor's ForceAnimState on the main controller would
    // start the hand and face layers again from their defaults and replace what is set here.
    for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) actor.GetAnimController(i)->ForceState(10, 0.0f);
    actor.Update(0.1f);
    EXPECT_EQ(actor.mEntered, (std::vector<int32_t>{2, 1, 3, 0}));
    EXPECT_TRUE(actor.mUpdateLayerStates);  // the main controller entered a state
    cFakeHuman npc(cGameActor::BUILD_KIND_NPC, false);
    npc.SetInactive(false);
    // Starts at 1 because an NPC without the upper body has null at index 0. The order of the
    // others stays the same.
    for (int32_t i = 1; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) npc.GetAnimController(i)->ForceState(10, 0.0f);
    npc.Update(0.1f);
    EXPECT_EQ(npc.mEntered, (std::vector<int32_t>{2, 1, 3}));
}

}  // namespace

namespace {

// A wrong index does not give null: the caller gets the current workspace and an assert is raised,
// so code that goes on still has an object to work with.
TEST(GameActorWorkspaces, TheWorkspaceAccessorTakesZeroOrOneAndElseAnswersTheCurrentOne) {
    cFakeHuman actor;
    cAnimStateController* controller = actor.GetAnimController(3);
    ASSERT_NE(controller, nullptr);
    // Drops asserts noted earlier, so the counts below belong to this test.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(controller->GetWorkspace(0), controller->GetLocalWorkspace(0));
    EXPECT_EQ(controller->GetWorkspace(1), controller->GetLocalWorkspace(1));
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    for (int32_t index : {-1, 2, 4}) EXPECT_EQ(controller->GetWorkspace(index), controller->GetCurrentWorkspace());
    // One assert for each of the three wrong indices, so none of them is let through quietly.
    EXPECT_EQ(testsupport::cAssertRecorder::Take().size(), 3u);
}

}  // namespace
