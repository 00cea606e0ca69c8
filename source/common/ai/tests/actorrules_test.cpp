// The AI manager's per-frame actor rules: the geometry with positions and headings, then the rules
// run over a scene's players, NPCs and zombies.
#include "source/common/ai/actorrules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// Turns degrees into the radians that the rules and std::sin take: 30.0f * DEGREES is about
// 0.5236.
constexpr float DEGREES = 3.14159265f / 180.0f;

// Heading 0 points along +z and a positive heading turns towards +x, because x takes the sine and
// z the cosine. A bearing of 30 degrees at 0.5 gives about (0.25, 0, 0.433). The height is passed
// through and does not count towards the distance.
COORD3 AtBearing(float heading, float distance, float y = 0.0f) {
    return COORD3(std::sin(heading) * distance, y, std::cos(heading) * distance);
}

// Compares each component within 1e-4, which absorbs the rounding of the sines and cosines behind
// most expected vectors.
void ExpectNear(const COORD3& a, const COORD3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Runs the same table for three headings, since a rule that forgot to turn the offset by the
// pusher's heading would still pass at heading 0. The zombie offsets serve directly as positions,
// so the pusher has to stay at the origin.
TEST(ActorRules, ZombiesInFrontArePushedToTheSideTheyStandOn) {
    for (float heading : {0.0f, 1.0f, -2.5f}) {
        tPusher pusher;
        pusher.mHeading = heading;
        const struct {
            float mBearing;
            float mY;
            float mDistance;
            bool mPushed;
            // A row with mPushed true and NAN here expects the call to answer true with a zero
            // vector. That is the zombie dead ahead, which stands on neither side.
            float mPushHeading;  // NAN: no push
        } cases[] = {
            {0.0f, 0.0f, 0.5f, true, NAN},    {30.0f, 0.0f, 0.5f, true, 90.0f}, {-30.0f, 0.0f, 0.5f, true, -90.0f},
            {30.0f, 2.1f, 0.5f, false, NAN},  {30.0f, -2.1f, 0.5f, false, NAN}, {30.0f, 1.9f, 0.5f, true, 90.0f},
            {30.0f, 0.0f, 0.9f, false, NAN},   // 0.81 is beyond 0.7225
            {150.0f, 0.0f, 0.5f, false, NAN},  // behind
        };
        for (const auto& c : cases) {
            // Starts at a value no case expects, so a call that answers true without writing the
            // vector fails.
            COORD3 push(9.0f, 9.0f, 9.0f);
            const COORD3 zombie = AtBearing(heading + c.mBearing * DEGREES, c.mDistance, c.mY);
            EXPECT_EQ(ComputePushAside(zombie, pusher, &push), c.mPushed) << heading << " " << c.mBearing;
            if (!c.mPushed) continue;
            // The push is one unit long whatever the distance, and it is square to the pusher's
            // heading rather than along the zombie's bearing: a zombie at 30 degrees goes towards
            // 90.
            const COORD3 expected = std::isnan(c.mPushHeading) ? COORD3(0.0f, 0.0f, 0.0f)
                                                               : AtBearing(heading + c.mPushHeading * DEGREES, 1.0f);
            ExpectNear(push, expected, "push");
        }
    }
    tPusher wide;
    wide.mRadiusSquared = tPusher::WIDE_RADIUS_SQUARED;
    COORD3 push;
    // 2.3 squared is 5.29, far beyond the 0.7225 that refused a distance of 0.9 above, so only the
    // wide radius lets this one pass.
    EXPECT_TRUE(ComputePushAside(AtBearing(10.0f * DEGREES, 2.3f), wide, &push));
}

TEST(ActorRules, AZombieMovingIntoABodyLosesItsSpeedAlongEachNormal) {
    tZombieContact contact;
    contact.mOtherPosition = COORD3(1.0f, 0.0f, 0.0f);
    contact.mNormals[0] = COORD3(1.0f, 0.0f, 0.0f);
    contact.mNormals[1] = COORD3(0.0f, 0.0f, 1.0f);
    contact.mPointCount = 2;
    // The other body lies along +x and the velocity leads towards it. The x normal takes away the
    // 2 and the z normal the 3, which leaves just the 1 along y.
    ExpectNear(ApplyZombieContact(COORD3(0.0f, 0.0f, 0.0f), COORD3(2.0f, 1.0f, 3.0f), contact),
               COORD3(0.0f, 1.0f, 0.0f), "towards");
    // Moving away it keeps its velocity, and other kinds of contact never slow it.
    ExpectNear(ApplyZombieContact(COORD3(0.0f, 0.0f, 0.0f), COORD3(-2.0f, 0.0f, 3.0f), contact),
               COORD3(-2.0f, 0.0f, 3.0f), "away");
    // The same normals and a velocity towards the body again, so the kind alone decides that
    // nothing is taken away.
    contact.mKind = 3;
    ExpectNear(ApplyZombieContact(COORD3(0.0f, 0.0f, 0.0f), COORD3(2.0f, 0.0f, 3.0f), contact),
               COORD3(2.0f, 0.0f, 3.0f), "kind");
    // A count from a bad list is kept to the table.
    contact.mKind = tZombieContact::KIND_RIGID;
    contact.mPointCount = 1000;
    // No result is compared here. The call has to come back from a count of 1000 although only two
    // normals were filled in.
    ApplyZombieContact(COORD3(0.0f, 0.0f, 0.0f), COORD3(2.0f, 0.0f, 3.0f), contact);
}

// One input is reused throughout, with a field or two changed per step. A flag that is set has to
// be cleared again before the next step, or it would decide that step too.
TEST(ActorRules, SurvivorsStepAsideFromThePlayers) {
    const float heading = 0.5f;
    tSeparationInput input;
    input.mPlayerHeading = heading;
    // At distance zero there is no direction from player to survivor, so the push falls back to
    // straight behind the player's heading, at a strength of 4.5.
    input.mSurvivor = input.mPlayer;
    tSeparation at = ComputeSurvivorSeparation(input);
    ASSERT_TRUE(at.mPush);
    ExpectNear(at.mPushVector, AtBearing(heading, -4.5f), "on the player");
    EXPECT_TRUE(at.mRefilterProxy);

    // At 0.7 to the right: t = 0.4, strength (0.6)(0.2)(5), turned 60 degrees further right.
    input.mSurvivor = AtBearing(heading + 20.0f * DEGREES, 0.7f);
    tSeparation right = ComputeSurvivorSeparation(input);
    ASSERT_TRUE(right.mPush);
    ExpectNear(right.mPushVector, AtBearing(heading + 80.0f * DEGREES, 0.6f), "right");
    // The mirror image: 20 degrees to the left is turned 60 further left, to 80, with the same
    // strength of 0.6.
    input.mSurvivor = AtBearing(heading - 20.0f * DEGREES, 0.7f);
    ExpectNear(ComputeSurvivorSeparation(input).mPushVector, AtBearing(heading - 80.0f * DEGREES, 0.6f), "left");

    // 1.05 is out of the normal reach. The wide states extend the reach far enough to push here,
    // but without asking for the proxy to be filtered again.
    input.mSurvivor = AtBearing(heading, 1.05f);
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mPush);
    input.mSurvivorInWideStates = true;
    EXPECT_TRUE(ComputeSurvivorSeparation(input).mPush);
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mRefilterProxy);
    input.mSurvivorInWideStates = false;
    // 3.0 radians is about 172 degrees off the heading. At 0.5 the survivor is well within reach,
    // so its bearing alone prevents the push.
    input.mSurvivor = AtBearing(heading + 3.0f, 0.5f);  // well behind
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mPush);
    // A height difference of 1.9 already stops this push, whereas the zombie push above still acts
    // at 1.9.
    input.mSurvivor = AtBearing(heading, 0.5f, 1.9f);
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mPush);
    // Back on the player's level and in reach, so that the down flag alone explains the refusal.
    input.mSurvivor = AtBearing(heading, 0.5f);
    input.mSurvivorDown = true;
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mPush);
}

TEST(ActorRules, AShovingPlayerMakesCloseSurvivorsFlinchExceptOne) {
    tSeparationInput input;
    input.mPlayerInShoveStates = true;
    input.mSurvivor = AtBearing(0.3f, 0.5f);
    const tSeparation flinch = ComputeSurvivorSeparation(input);
    EXPECT_TRUE(flinch.mRequestReaction);
    // With the player's heading left at its default, the reaction angle is the survivor's bearing.
    EXPECT_NEAR(flinch.mReactionAngle, 0.3f, 1e-5f);
    input.mSurvivorNeverFlinches = true;
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mRequestReaction);
    input.mSurvivorNeverFlinches = false;
    // The flinch reaches 0.5 but no longer 0.6. The flag is cleared first so that the distance is
    // what decides.
    input.mSurvivor = AtBearing(0.3f, 0.6f);
    EXPECT_FALSE(ComputeSurvivorSeparation(input).mRequestReaction);
}

// Puts three zombies with their update records into a real scene, so that the rules run through
// the AI manager's PrePhysicsUpdate. The world is declared first and therefore destroyed last,
// after the zombies its manager was given.
class ActorRulesInScene : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < 3; ++i) {
            // Zombie and record share an index, so mUpdates[i] shows what the rules did to
            // mZombies[i].
            mZombies[i].mUpdateInfo = &mUpdates[i];
            Zombies().AddUpdatingZombie(&mZombies[i]);
        }
    }
    // The zombies belong to the fixture and die before the world does, so the zombie manager must
    // let go of their addresses here.
    void TearDown() override { Zombies().ClearUpdatingZombies(); }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    cPlayerActor& Player() { return *mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()); }

    cGameWorld mWorld;
    testsupport::cLoneZombie mZombies[3];
    tZombieUpdateInfo mUpdates[3];
};

TEST_F(ActorRulesInScene, ACarryingPlayerPushesZombiesAsideButNotTheOneItGrapples) {
    // The offsets are used as world positions, which suits a player at the origin facing +z. All
    // three zombies are within reach: even 0.6 squared is only 0.36.
    mZombies[0].StorePosition(AtBearing(30.0f * DEGREES, 0.5f));
    mZombies[1].StorePosition(AtBearing(-30.0f * DEGREES, 0.5f));
    mZombies[2].StorePosition(AtBearing(-30.0f * DEGREES, 0.6f));
    mZombies[2].mUpdateInfo = nullptr;  // no record: skipped rather than marked
    mWorld.Scene().GetAIManager()->PrePhysicsUpdate(0.016f);
    EXPECT_EQ(mUpdates[0].mPushedFlag, 0);  // nobody pushes yet

    Player().GetStatusInfo().mCarrying = true;
    mWorld.Scene().GetAIManager()->PrePhysicsUpdate(0.016f);
    ExpectNear(mZombies[0].mProxyPush, COORD3(1.0f, 0.0f, 0.0f), "right");
    ExpectNear(mZombies[1].mProxyPush, COORD3(-1.0f, 0.0f, 0.0f), "left");
    ExpectNear(mZombies[2].mProxyPush, COORD3(0.0f, 0.0f, 0.0f), "no record");
    EXPECT_EQ(mUpdates[0].mPushedFlag, 1);
    EXPECT_EQ(mUpdates[0].mPushedMode, 2);

    // With the carrying flag cleared, the animation state has to be what makes the player push.
    Player().GetStatusInfo().mCarrying = false;
    PutInAnimState(Player(), 188);
    Player().GetStatusInfo().mGrappledZombie = &mZombies[0];
    mWorld.Scene().GetAIManager()->PrePhysicsUpdate(0.016f);
    // Pushes add up in mProxyPush and nothing here clears them between steps. The grappled zombie
    // keeps the 1 from the carrying step, while the other goes from -1 to -2.
    ExpectNear(mZombies[0].mProxyPush, COORD3(1.0f, 0.0f, 0.0f), "grappled: unchanged");
    ExpectNear(mZombies[1].mProxyPush, COORD3(-2.0f, 0.0f, 0.0f), "pushed again");
}

TEST_F(ActorRulesInScene, NPCsPushByKindAndBossesOnlyWhatTheirCheckAllows) {
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    npc->mDormant = false;
    // Far from the player, so that a mark on the record can only come from the NPC.
    npc->SetPosition(COORD3(10.0f, 0.0f, 10.0f));
    // Two units is 4.0 squared, which the player's 0.7225 would refuse, so the row that expects a
    // push depends on a wider reach.
    mZombies[0].StorePosition(COORD3(10.0f, 0.0f, 10.0f) + AtBearing(20.0f * DEGREES, 2.0f));
    const struct {
        int32_t mKind;
        int32_t mControlState;
        bool mPushed;
    } cases[] = {{9, 1, true}, {1, 1, false}, {7, 1, false}, {9, 2, false}};
    for (const auto& c : cases) {
        npc->mActorKind = c.mKind;
        npc->mControlState = c.mControlState;
        // A fresh record for each row, or the mark left by the first row would make the later ones
        // look pushed.
        mUpdates[0] = tZombieUpdateInfo{};
        mWorld.Scene().GetAIManager()->PrePhysicsUpdate(0.016f);
        EXPECT_EQ(mUpdates[0].mPushedFlag == 1, c.mPushed) << c.mKind << " " << c.mControlState;
    }
    // Puts the NPC back to sleep, as the test had woken it.
    npc->mDormant = true;
}

TEST_F(ActorRulesInScene, PartySurvivorsNearAPlayerGetAPushRequest) {
    cNPCActor* survivor = mWorld.Scene().GetNPC(1);
    ASSERT_NE(survivor, nullptr);
    survivor->mDormant = false;
    // Exactly on the player, which is the zero-distance case of the separation rule: 4.5 straight
    // back from heading 0, hence -4.5 along z below.
    survivor->SetPosition(Player().GetPosition());
    mWorld.Scene().GetAIManager()->PrePhysicsUpdate(0.016f);
    // Being close is not enough: the same survivor at the same place gets no request until it is a
    // party member.
    EXPECT_FALSE(survivor->GetStatusInfo().mPushPending);
    survivor->GetStatusInfo().mPartyMember = true;
    mWorld.Scene().GetAIManager()->PrePhysicsUpdate(0.016f);
    EXPECT_TRUE(survivor->GetStatusInfo().mPushPending);
    EXPECT_NEAR(survivor->GetStatusInfo().mPushRequest.z, -4.5f, 1e-4f);
    survivor->mDormant = true;
}

}  // namespace
