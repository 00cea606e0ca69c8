// The zombie attack, limb and body-effect events: the limb table, attack types that stay none, the
// slam's contact bones and reach, the breakable segments, limb flags, smash reactions and awards.
#include "source/common/animation/events/zombieattackevents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/eventtestworld.h"

namespace {

using eventtest::cEventWorld;
using eventtest::Sent;

// Gives the tests below their suite name and takes all its state from cEventWorld: a local actor,
// a remote actor, an AI double that lists its calls, and the broadcasts sent so far. A test loads
// an event from property text or builds one directly, calls its focus or zombie callbacks, then
// reads what was recorded. Calls and broadcasts pile up within a test, so a loop over cases has to
// empty them itself.
class ZombieAttackEvents : public cEventWorld {};

// Notes the prestige the awards hand to the player data tracker.
class cAwardServices : public cHandlerServices {
public:
    // Sums the points and ignores the actor and the place, so a test with several cases has to
    // zero mPoints before each one.
    void AwardPrestigePointsAt(cGameActor*, int32_t points, const COORD3&) override { mPoints += points; }
    int32_t mPoints = 0;
};


// Row order matters because other data names rows by index: the smash test further down expects
// row 5 for the upper body and row 0 for the head.
TEST_F(ZombieAttackEvents, TheLimbTableHoldsItsEightRowsInOrder) {
    struct tRow {
        const char* mExplodable;
        const char* mFrozen;
        int32_t mValues[6];
    } rows[] = {
        {"explodable_head", "", {1, 5, 0, 15, 1, 20}},
        {"explodable_arm", "", {3, 1, 0, 19, 2, 26}},
        {"explodable_arm", "", {2, 2, 0, 25, 3, 5}},
        {"explodable_leg", "frozen_leg", {5, 3, 0, 4, 4, 8}},
        {"explodable_leg", "frozen_leg", {4, 4, 0, 7, 5, 11}},
        {"explodable_upper_body", "frozen_upper_body", {0, 9, 0, 11, 6, 11}},
        {"explodable_full_body", "", {0, 8, 1, 11, 7, 11}},
        {"explodable_full_body", "", {0, 9, 0, 11, 0, 0}},
    };
    // The bound is the table's own count while rows is written out here, so a row added to the
    // table needs its twin in rows as well.
    for (int32_t i = 0; i < NUM_ZOMBIE_LIMB_ROWS; ++i) {
        const tZombieLimbRow& row = gZombieLimbTable[i];
        EXPECT_EQ(row.mExplodablePart, HashName(rows[i].mExplodable)) << i;
        EXPECT_EQ(row.mFrozenPart, HashName(rows[i].mFrozen)) << i;
        // Flattens a row in the order of the expected columns, which puts mFlag third. Row 6, {0,
        // 8, 1, 11, 7, 11}, is the only one with the flag set.
        const int32_t values[6] = {row.mValues[0],      row.mValues[1],      row.mFlag,
                                   row.mMoreValues[0], row.mMoreValues[1], row.mMoreValues[2]};
        for (int32_t v = 0; v < 6; ++v) EXPECT_EQ(values[v], rows[i].mValues[v]) << i << " " << v;
    }
}

// Either hack overrides the parsed type: a stomp is 10 on its own but 36 with CurbStompHack. Bone
// 61 is what a slam holds when nothing picks another, as the empty case shows. With LeftElbow an
// elbow drop takes bone 12 even under CurbStompHack, where a stomp takes 28.
TEST_F(ZombieAttackEvents, SlamsTakeTheirContactBoneAndKeepNoAttackTypeForTheHacks) {
    struct tCase {
        const char* mProperties;
        int32_t mBone;
        int32_t mAttackType;
    } cases[] = {
        {"AttackType = \"Stomp\"", 61, 10},
        {"AttackType = \"stomp\"\nCurbStompHack = \"true\"", 28, 36},
        {"AttackType = \"ElbowDrop\"\nDropKickHack = \"true\"", 4, 36},
        {"AttackType = \"ElbowDrop\"\nLeftElbow = \"true\"\nCurbStompHack = \"true\"", 12, 36},
        {"AttackType = \"sidekick\"", 61, 36},
        {"", 61, 36},
    };
    for (const tCase& c : cases) {
        const auto* slam = LoadEvent<cSlamGroundEvent>(CLASS_cSlamGroundEvent, c.mProperties);
        ASSERT_NE(slam, nullptr);
        EXPECT_EQ(slam->mContactBone, c.mBone) << c.mProperties;
        EXPECT_EQ(slam->mAttackType, c.mAttackType) << c.mProperties;
        // None of the cases sets this distance, so 0.35 has to come from the event itself each
        // time.
        EXPECT_FLOAT_EQ(slam->mMaxLimbDist, 0.35f);
    }
    // Names match whatever their case, and "none" parses to 36, which is why 36 in the cases above
    // reads as no attack type.
    EXPECT_EQ(ParseAttackType("JUMPKICK"), 35);
    EXPECT_EQ(ParseAttackType("none"), 36);
}

// The number in "slammed 10" is the attack type of a stomp. Either SendSlamEvent or
// ShakeCameraOnly is enough for the call, a plain stomp makes none, and CurbStompHack suppresses
// it even when SendSlamEvent is set.
TEST_F(ZombieAttackEvents, SlamEventsAreToldAndTheHacksOnlyPlayTheirEffect) {
    struct tCase {
        const char* mProperties;
        std::vector<std::string> mCalls;
    } cases[] = {
        {"AttackType = \"stomp\"\nSendSlamEvent = \"true\"", {"slammed 10"}},
        {"AttackType = \"stomp\"\nShakeCameraOnly = \"true\"", {"slammed 10"}},
        {"AttackType = \"stomp\"\nSendSlamEvent = \"true\"\nCurbStompHack = \"true\"", {}},
        {"AttackType = \"stomp\"", {}},
    };
    for (const tCase& c : cases) {
        const auto* slam = LoadEvent<cSlamGroundEvent>(CLASS_cSlamGroundEvent, c.mProperties);
        ASSERT_NE(slam, nullptr);
        // The AI double is shared by all the cases, so its list is emptied first. The remote actor
        // then goes before the local one: after the local call the list could no longer show that
        // the remote one added nothing.
        mAI->mCalls.clear();
        slam->OnActorGainFocus(&mRemote);
        EXPECT_TRUE(mAI->mCalls.empty());
        slam->OnActorGainFocus(&mLocal);
        EXPECT_EQ(mAI->mCalls, c.mCalls) << c.mProperties;
    }
}

// The relative cases fit t = (|drop| - 1.5) / 1.5 held to 0..1, with 1 + 5t limbs cut to a whole
// number and a reach of 0.5t. A drop of 2.25 gives t = 0.5, so 3.5 becomes 3 limbs and the reach
// is 0.25. A drop of -5 counts by its size and stops at the top, 6 and 0.5. Without the relative
// flag the drop has no effect.
TEST_F(ZombieAttackEvents, TheSlamsReachGrowsWithTheDrop) {
    struct tCase {
        bool mRelative;
        float mDrop;
        int32_t mLimbs;
        float mReach;
    } cases[] = {{false, 3.0f, 1, 0.0f}, {true, 1.0f, 1, 0.0f},  {true, 1.5f, 1, 0.0f},
                 {true, 2.25f, 3, 0.25f}, {true, 3.0f, 6, 0.5f}, {true, -5.0f, 6, 0.5f}};
    for (const tCase& c : cases) {
        // Both start at values that no case expects, so an output that SlamReach left unwritten
        // would fail.
        int32_t limbs = 0;
        float reach = -1.0f;
        cSlamGroundEvent::SlamReach(c.mRelative, c.mDrop, &limbs, &reach);
        EXPECT_EQ(limbs, c.mLimbs) << c.mRelative << " " << c.mDrop;
        EXPECT_NEAR(reach, c.mReach, 1e-5f) << c.mRelative << " " << c.mDrop;
    }
}

// The points on the x axis lie at 1, 2 and 3, so a segment built from the wrong pair shows up. The
// elbow drop runs downwards, from 1 above n40 to 0.25 below it. Both DDT segments run upwards from
// 0.5 above the actor, to 1.5 for the front one and 1.0 for the back one.
TEST_F(ZombieAttackEvents, BreakableRaysFollowTheMoveAndTheSmashesWithoutASegmentCastNothing) {
    const COORD3 n6(1, 0, 0), n12(2, 0, 0), n11(3, 0, 0), n40(0, 2, 0), actor(0, 0, 0);
    struct tCase {
        const char* mMove;
        bool mCasts;
        COORD3 mFrom, mTo;
    } cases[] = {
        {"SweepKick", true, n6, n12},
        {"JumpKick", true, n6, n11},
        {"DropKick", true, n6, n11},
        {"ElbowDrop", true, COORD3(0, 3, 0), COORD3(0, 1.75f, 0)},
        {"FrontDDT", true, COORD3(0, 0.5f, 0), COORD3(0, 1.5f, 0)},
        {"BackDDT", true, COORD3(0, 0.5f, 0), COORD3(0, 1.0f, 0)},
        {"ArmRipper", false, {}, {}},
        {"TossZombie", false, {}, {}},
        {"EnviroSmash", false, {}, {}},
        {"BellyFlop", false, {}, {}},
    };
    for (const tCase& c : cases) {
        // The property that selects a move is the move's own name set to true.
        const auto* event = LoadEvent<cCheckForBreakableEvent>(CLASS_cCheckForBreakableEvent,
                                                               std::string(c.mMove) + " = \"true\"");
        ASSERT_NE(event, nullptr);
        // The ends are compared only when ChooseSegment returns true; for a move that casts
        // nothing the return value is the whole result.
        COORD3 from(9, 9, 9), to(9, 9, 9);
        EXPECT_EQ(event->ChooseSegment(n6, n12, n11, n40, actor, &from, &to), c.mCasts) << c.mMove;
        if (!c.mCasts) continue;
        EXPECT_NEAR((from - c.mFrom).Length(), 0.0f, 1e-5f) << c.mMove;
        EXPECT_NEAR((to - c.mTo).Length(), 0.0f, 1e-5f) << c.mMove;
    }
}

// Seven properties set seven bits: 0xBF is 0x3F, the bits 0 to 5, plus 0x80. Bit 6 is passed over,
// so the flags do not run on without a gap.
TEST_F(ZombieAttackEvents, LimbFlagsSkipBit0x40AndGoOutForTheHeldZombie) {
    const auto* event = LoadEvent<cExplodeZombieLimbsEvent>(
        CLASS_cExplodeZombieLimbsEvent,
        "Head = \"true\"\nLeftArm = \"true\"\nRightArm = \"true\"\nLeftLeg = \"true\"\nRightLeg = \"true\"\n"
        "UpperBody = \"true\"\nFullBody = \"true\"");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mLimbFlags, 0xBF);

    testsupport::cLoneZombie zombie(&mWorld.Scene());
    event->OnActorGainFocus(&mLocal);  // nothing held
    EXPECT_TRUE(Sent().empty());
    // Both actors hold the zombie, so the remote actor's silence below comes from its being remote
    // and not from an empty hand.
    mLocal.GetStatusInfo().mGrapple.mHeldZombie = tGrappleZombieRef::Of(&zombie);
    mRemote.GetStatusInfo().mGrapple.mHeldZombie = tGrappleZombieRef::Of(&zombie);
    event->OnActorGainFocus(&mRemote);
    EXPECT_TRUE(Sent().empty());
    event->OnActorGainFocus(&mLocal);
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cZombieExplodeLimbsBroadcastEvent::TYPE}));
}

// The actor is found through the zombie's update info, as the entry of mTargets that
// mCurrentTarget names. The broadcast goes out for both targets; only the points depend on the
// target being local.
TEST_F(ZombieAttackEvents, AnArmRipperTellsTheTargetActorAndAwardsItsPointsOnlyToALocalOne) {
    cAwardServices services;
    mAI->SetHandlerServices(&services);
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    tZombieUpdateInfo update;
    update.mTargets[0].mKind = tZombieTarget::KIND_ACTOR;
    update.mNumTargets = 1;
    update.mCurrentTarget = 0;
    zombie.mUpdateInfo = &update;
    cExplodeZombieLimbsEvent ripper;
    ripper.mArmRipper = true;
    struct tCase {
        cGameActor* mTarget;
        bool mAwarded;
    } cases[] = {{&mRemote, false}, {&mLocal, true}};
    for (const tCase& c : cases) {
        services.mPoints = 0;
        update.mTargets[0].mObject = c.mTarget;
        ripper.OnZombieBegin(&zombie);
        // Taking the types also empties the list, which is why each pass can expect exactly one
        // broadcast.
        EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cZombieActorInteractBroadcastEvent::TYPE}));
        // A lower bound rather than an equality, which leaves room for a bonus on top of the 200
        // points.
        EXPECT_EQ(services.mPoints >= 200, c.mAwarded);
    }
    // The update info is declared after the zombie and so is destroyed before it; the pointer is
    // cleared while both still exist. The services are detached for the same reason, as mAI
    // outlives this function.
    zombie.mUpdateInfo = nullptr;
    mAI->SetHandlerServices(nullptr);
}

// Each attack type has its own height bands, and below the lowest the animation and the start are
// both zero, meaning no reaction. The same animation can serve two types with different starts:
// 0x6a826478 begins at 1.12 for type 20 and at 1.0 for type 18. For type 18 the direction alone
// changes the animation at height 0.9.
TEST_F(ZombieAttackEvents, SmashReactionsFollowTheHitHeight) {
    struct tCase {
        int32_t mAttackType;
        bool mForward;
        float mHeight;
        uint32_t mAnimation;
        float mStart;
    } cases[] = {
        {19, false, 1.3f, 0x2d76564du, 0.9f}, {19, false, 1.1f, 0xfadc33c5u, 0.6f}, {19, false, 0.7f, 0x91116574u, 0.01f},
        {19, false, 0.3f, 0x69c30e6eu, 1.0f}, {19, false, 0.1f, 0u, 0.0f},          {20, true, 1.3f, 0x6a826478u, 1.12f},
        {20, true, 1.0f, 0x0fc5d121u, 0.01f}, {20, true, 0.5f, 0x2ad7c329u, 1.0f},  {20, true, 0.2f, 0u, 0.0f},
        {18, true, 0.9f, 0x6a826478u, 1.0f},  {18, false, 0.9f, 0x69c30e6eu, 1.0f}, {18, false, 0.5f, 0u, 0.0f},
    };
    for (const tCase& c : cases) {
        const auto reaction = cSmashZombieOnEnviroEvent::ChooseReaction(c.mAttackType, c.mForward, c.mHeight);
        EXPECT_EQ(reaction.mAnimation, c.mAnimation) << c.mAttackType << " " << c.mForward << " " << c.mHeight;
        EXPECT_FLOAT_EQ(reaction.mStart, c.mStart) << c.mAttackType << " " << c.mHeight;
    }
    const auto* smash = LoadEvent<cSmashZombieOnEnviroEvent>(
        CLASS_cSmashZombieOnEnviroEvent, "UpperBody = \"true\"\nHead = \"true\"\nAttackType = \"FaceBreaker\"");
    ASSERT_NE(smash, nullptr);
    ASSERT_EQ(smash->mSweepCount, 5);
    // The upper body's three points come before the head's two, although bone 13 is in both sets.
    // The mask is one bit at the limb row's index: 1 << 5 is 0x20 and 1 << 0 is 0x01.
    const int32_t points[5][3] = {{13, 5, 0x20}, {12, 5, 0x20}, {11, 5, 0x20}, {15, 0, 0x01}, {13, 0, 0x01}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(smash->mSweepPoints[i].mBone, points[i][0]);
        EXPECT_EQ(smash->mSweepPoints[i].mLimbRow, points[i][1]);
        EXPECT_EQ(smash->mSweepPoints[i].mMask, points[i][2]);
    }
    EXPECT_EQ(smash->mAttackType, 19);
}

// Attack types without an award, such as 2 and 36, give zero points rather than an error.
TEST_F(ZombieAttackEvents, SmashAwardsScaleByTheAttributeAndAreTruncated) {
    struct tCase {
        int32_t mAttackType;
        int32_t mPoints;
    } awards[] = {{20, 200}, {19, 75}, {2, 0}, {36, 0}};
    for (const tCase& c : awards) EXPECT_EQ(cSmashZombieOnEnviroEvent::SmashPoints(c.mAttackType), c.mPoints);
    // The result is amount * (1 + attribute) with the fraction dropped: 75 * 1.5 = 112.5 gives
    // 112, and 75 * 1.01 = 75.75 gives 75, so a small attribute may add nothing.
    struct tBonus {
        int32_t mAmount;
        float mAttribute;
        int32_t mPoints;
    } bonuses[] = {{200, 0.0f, 200}, {75, 0.5f, 112}, {75, 0.01f, 75}, {200, 1.0f, 400}};
    for (const tBonus& b : bonuses)
        EXPECT_EQ(PointsWithAttributeBonus(b.mAmount, b.mAttribute), b.mPoints) << b.mAmount << " " << b.mAttribute;

    cAwardServices services;
    mAI->SetHandlerServices(&services);
    // EXPECT_EQ takes its operands by reference, so mPoints is read after the award has been made.
    // The returned amount must equal what the services received, bonus included.
    EXPECT_EQ(AwardPointsWithAttributeBonus(&mWorld.Scene(), 75, COORD3(0, 0, 0)), services.mPoints);
    EXPECT_GE(services.mPoints, 75);
    mAI->SetHandlerServices(nullptr);
}

TEST_F(ZombieAttackEvents, BodyEffectsTakeTheirBoneAndSendTheirEffects) {
    // Both events sit in one graph so that the second, which has no properties, shows its own
    // default bone 61 and not the 8 read for the first.
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cBodyEffectsEvent, {"BoneName = \"BONE_HEAD\"\nBloodEffectID = \"12\"", ""})));
    const auto* head = Object<cBodyEffectsEvent>(CLASS_cBodyEffectsEvent, 0);
    const auto* none = Object<cBodyEffectsEvent>(CLASS_cBodyEffectsEvent, 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(head->mBone, 8);
    EXPECT_EQ(head->mBloodEffectID, 12);
    EXPECT_EQ(none->mBone, 61);
    head->OnActorGainFocus(&mLocal);
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    head->OnZombieUpdate(&zombie);
    // One broadcast comes from the actor's focus and one from the zombie's update: the same event
    // object serves both sides.
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cPlayHighLevelEffectsBroadcastEvent::TYPE,
                                                     cPlayHighLevelEffectsBroadcastEvent::TYPE}));
}

}  // namespace
