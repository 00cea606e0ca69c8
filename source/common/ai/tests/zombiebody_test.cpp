// A zombie's body: the motion modes and filters its members and states choose, the turn toward a
// desired heading, and the velocity drive, on a body that records what it is told.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cAssertRecorder;

constexpr float FRAME = 1.0f / 30.0f;

// A body that keeps what the zombie does to it.
struct cRecordingBody : tZombiePhysicsEntry {
    void SetVelocity(const COORD3& velocity, float timeStep) override {
        mVelocity = velocity;
        mTimeStep = timeStep;
        ++mVelocityCalls;
    }
    void SetAngularVelocity(const COORD3& velocity) override { mAngular = velocity; }
    // The count moves only through this call. A test that writes mPosition directly, as the
    // physics step would, leaves mPlacements alone and can still tell whether the zombie placed
    // the body.
    void SetBodyPosition(const COORD3& position) override {
        mPosition = position;
        ++mPlacements;
    }
    void SetBodyRotation(const QUAT& rotation) override {
        mRotation = rotation;
        ++mRotations;
    }
    void SetCollisionFilter(uint32_t filter) override {
        mCollisionFilter = filter;
        ++mFilterUpdates;
    }
    // The tests use two answers: 2, on which the drive keeps the vertical speed at zero, and 0, on
    // which the fall builds up.
    int32_t CheckSupport() override { return mSupport; }

    // The nines and the negative time step are values no test expects, so a zero velocity later on
    // must have been written by the zombie.
    COORD3 mVelocity{9.0f, 9.0f, 9.0f};
    float mTimeStep = -1.0f;
    int32_t mVelocityCalls = 0;
    COORD3 mAngular{9.0f, 9.0f, 9.0f};
    QUAT mRotation{};
    int32_t mPlacements = 0;
    int32_t mRotations = 0;
    int32_t mFilterUpdates = 0;
    int32_t mSupport = 2;
};

// The scene's zombie manager with quiet state tables, one updating zombie and its recording body.
class cBodyWorld {
public:
    // Pools and state tables are ready before CreateZombie runs. The zombie then gets this
    // object's own body as its proxy instead of an entry from the physics manager.
    cBodyWorld() : mZombies(*mWorld.Scene().GetZombieManager()) {
        EXPECT_TRUE(testsupport::PrepareZombiePools(mZombies, 20));
        mStates.Install(mZombies);
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        mZombie = mZombies.CreateZombie(request);
        EXPECT_NE(mZombie, nullptr);
        mZombie->SetUpdating(true, &mWorld.Scene());
        mZombie->SetRendered(true);
        // The lift from the zombie's feet to the body's centre: a zombie at y = 0 has its body at
        // y = 0.9.
        mBodyType.mGroundOffset = 0.9f;
        mZombie->mBodyTypeInfo = &mBodyType;
        mBody.mMode = 0;
        mBody.mCollisionFilter = cZombieInfo::FILTER_ZOMBIE;
        mZombie->mPhysicsProxy = &mBody;
    }
    ~cBodyWorld() {
        // The recording body is a member here, not a pool entry, so it is taken off the zombie
        // before the zombie stops updating. The comparison is needed because a test may have
        // released the body or swapped it for a real entry.
        if (mZombie->mPhysicsProxy == &mBody) mZombie->mPhysicsProxy = nullptr;
        mZombie->SetUpdating(false, &mWorld.Scene());
        // mStates is destroyed before mWorld, so the manager must let go of the tables while they
        // still exist.
        mZombies.SetStateHandlers(nullptr);
        MiniGames().SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    }
    cZombieInfo& Zombie() { return *mZombie; }
    tZombieUpdateInfo& Info() { return *mZombie->GetUpdateInfo(); }
    cRecordingBody& Body() { return mBody; }
    cScene& Scene() { return mWorld.Scene(); }
    cMiniGameManager& MiniGames() { return *mWorld.Scene().GetAIManager()->GetMiniGameManager(); }
    // Writes the state number straight into the zombie's record, so a test can enter any state
    // without playing the transition to it.
    void SetState(int32_t state) { mZombie->GetPriorityCalcInfo()->SetState(state); }

private:
    // Declared first because mZombies refers into its scene, and destroyed last for the same
    // reason.
    gametest::cGameWorld mWorld;
    cZombieManager& mZombies;
    cZombieInfo* mZombie = nullptr;
    tZombieBodyTypeInfo mBodyType;
    cRecordingBody mBody;
    testsupport::tQuietZombieStates mStates;
};

using tMember = void (cZombieInfo::*)();

// Calls each member through a pointer on a fresh world, once from a foreign mode to see the switch
// and once more to see that a repeat does nothing.
TEST(ZombieBody, EachModeMemberTakesItsModeAndFilter) {
    struct tCase {
        const char* mName;
        tMember mMember;
        int32_t mMode;
        uint32_t mFilter;
        bool mPlacesPosition;
    };
    // A mode alone does not fix the filter: standing and crawling both take mode 3 but differ in
    // filter, as do dynamic and animated in mode 0. The last column says whether the change also
    // moves the body to the zombie.
    const tCase CASES[] = {
        {"standing", &cZombieInfo::SetBodyModeStanding, 3, 0x20a8c3, true},
        {"dynamic", &cZombieInfo::SetBodyModeDynamic, 0, 0x20a8c3, true},
        {"crawling", &cZombieInfo::SetBodyModeCrawling, 3, 0x229b9fb, true},
        {"reacting", &cZombieInfo::SetBodyModeReacting, 4, 0xb95b, true},
        {"animated", &cZombieInfo::SetBodyModeAnimated, 0, 0x229b9fb, false},
        {"one frame", &cZombieInfo::SetBodyModeOneFrame, 1, 0x229b9fb, false},
        {"held", &cZombieInfo::SetBodyModeHeld, 7, 0x229b9fb, true},
        {"held free", &cZombieInfo::SetBodyModeHeldFree, 3, 1, false},
    };
    for (const tCase& c : CASES) {
        cBodyWorld world;
        cRecordingBody& body = world.Body();
        body.mMode = 5;  // no member's mode: each one switches
        // Both switches start on, so finding them off shows that the mode change cleared them.
        body.mSwitches[0] = body.mSwitches[1] = true;
        world.Zombie().StorePosition(COORD3(1.0f, 0.0f, 2.0f));
        // Raised for each case, but checked only for the one-frame member, which must use the
        // request up.
        world.Info().mOneFrameRequest = true;
        (world.Zombie().*c.mMember)();
        EXPECT_EQ(body.mMode, c.mMode) << c.mName;
        EXPECT_EQ(body.mCollisionFilter, c.mFilter) << c.mName;
        EXPECT_FALSE(body.mSwitches[0] || body.mSwitches[1]) << c.mName;
        // The change stops the body and turns it to the zombie's heading.
        EXPECT_EQ(body.mVelocity, COORD3(0.0f, 0.0f, 0.0f)) << c.mName;
        EXPECT_EQ(body.mAngular, COORD3(0.0f, 0.0f, 0.0f)) << c.mName;
        // At least one rotation is asked for; how many the change makes is left open. The
        // placements below are counted exactly.
        EXPECT_GT(body.mRotations, 0) << c.mName;
        EXPECT_EQ(body.mPlacements, c.mPlacesPosition ? 1 : 0) << c.mName;
        if (c.mPlacesPosition) {
            // The zombie's (1, 0, 2) with the body type's 0.9 added to y.
            EXPECT_EQ(body.mPosition, COORD3(1.0f, 0.9f, 2.0f)) << c.mName << ": the body's centre";
        }
        if (c.mMember == &cZombieInfo::SetBodyModeOneFrame) {
            EXPECT_FALSE(world.Info().mOneFrameRequest);
        }

        // The same mode again changes nothing but the filter rules.
        const int32_t placements = body.mPlacements, calls = body.mModeCalls;
        (world.Zombie().*c.mMember)();
        EXPECT_EQ(body.mModeCalls, calls) << c.mName;
        EXPECT_EQ(body.mPlacements, placements) << c.mName;
    }
}

// The filter a member chooses can depend on the running mini game and on the filter the body
// already has, so each case sets both before the call.
TEST(ZombieBody, ModeMembersKeepTheirSpecialFilters) {
    struct tCase {
        const char* mName;
        tMember mMember;
        int32_t mMiniGame;
        uint32_t mFilterBefore;
        uint32_t mFilter;
    };
    // In mini game 3 standing and dynamic end on 0x229b9fb where they otherwise take 0x20a8c3. In
    // mini game 7 a filter of 0 survives the change, while a non-zero one is replaced as usual.
    const tCase CASES[] = {
        {"hamstro ball standing", &cZombieInfo::SetBodyModeStanding, 3, 0x229b9fb, 0x229b9fb},
        {"hamstro ball dynamic", &cZombieInfo::SetBodyModeDynamic, 3, 0x20a8c3, 0x229b9fb},
        {"tank standing", &cZombieInfo::SetBodyModeStanding, 7, 0, 0},
        {"tank dynamic", &cZombieInfo::SetBodyModeDynamic, 7, 0, 0},
        {"tank reacting", &cZombieInfo::SetBodyModeReacting, 7, 0, 0},
        {"tank standing with a filter", &cZombieInfo::SetBodyModeStanding, 7, 0x229b9fb, 0x20a8c3},
        {"held free keeps nothing", &cZombieInfo::SetBodyModeHeldFree, 11, 0, 0},
    };
    for (const tCase& c : CASES) {
        cBodyWorld world;
        world.MiniGames().SetCurrentMiniGame(c.mMiniGame);
        world.Body().mCollisionFilter = c.mFilterBefore;
        (world.Zombie().*c.mMember)();
        EXPECT_EQ(world.Body().mCollisionFilter, c.mFilter) << c.mName;
    }
    // Held with both legs gone hangs in mode 6.
    cBodyWorld world;
    // Bits 3 and 4 are the legs. With both set, the held member picks mode 6 where it otherwise
    // picks 7.
    world.Zombie().mRemovedLimbs = (1u << 3) | (1u << 4);
    world.Zombie().SetBodyModeHeld();
    EXPECT_EQ(world.Body().mMode, 6);
    // Held free passes through everything while a held animation plays.
    world.Info().mCurrentAnimation = 0xa8166277;
    // Without such an animation this member sets filter 1, as the first test shows; with it the
    // filter is 0.
    world.Zombie().SetBodyModeHeldFree();
    EXPECT_EQ(world.Body().mCollisionFilter, 0u);
}

// Sets the inputs by hand and runs UpdatePhysicsBodyMode once, so each row shows the mode and
// filter one state leads to. Within a state the event kind, the status bytes and the animation can
// change the outcome.
TEST(ZombieBody, TheStatesChooseTheBodysModeAndFilter) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mEventKind;
        uint8_t mStatus0;
        uint8_t mStatus1;
        uint32_t mAnimation;
        int32_t mMode;
        uint32_t mFilter;
    };
    // Rows that expect mode 5 and filter 0x12345 are those whose rule leaves the body alone.
    // Taking damage is the state with the most branches: the same event kind 1 ends on 0x229b9fb
    // with the animated key and on 0x20a8c3 with 0x80 in the second status byte.
    const tCase CASES[] = {
        {"idle animates", ZOMBIESTATE_IDLE, 0, 0, 0, 0, 0, 0x229b9fb},
        {"dead stands", ZOMBIESTATE_DEAD, 0, 0, 0, 0, 3, 0x20a8c3},
        {"crawling", ZOMBIESTATE_CRAWLING, 0, 0, 0, 0, 3, 0x229b9fb},
        {"attack with its hit", ZOMBIESTATE_ATTACK, 2, 0, 0, 0, 3, 0x20a8c3},
        {"attack", ZOMBIESTATE_ATTACK, 0, 0, 0, 0, 0, 0x229b9fb},
        {"damage on an animated key", ZOMBIESTATE_TAKINGDAMAGE, 1, 0, 0, 0x43868b17, 0, 0x229b9fb},
        {"damage pushed", ZOMBIESTATE_TAKINGDAMAGE, 1, 0, 0x80, 0, 0, 0x20a8c3},
        {"damage reacting", ZOMBIESTATE_TAKINGDAMAGE, 0, 0x80, 0, 0, 4, 0xb95b},
        {"damage standing", ZOMBIESTATE_TAKINGDAMAGE, 5, 0, 0, 0, 3, 0x20a8c3},
        {"damage without a reason", ZOMBIESTATE_TAKINGDAMAGE, 0, 0, 0, 0, 5, 0x12345},
        {"get up animates", ZOMBIESTATE_GETUP, 0, 0, 0, 0, 0, 0x229b9fb},
        {"get up in a reaction", ZOMBIESTATE_GETUP, 6, 0, 0, 0, 5, 0x12345},
        {"grapple leaves it", ZOMBIESTATE_GRAPPLE, 0, 0, 0, 0, 5, 0x12345},
        {"squirm stands", ZOMBIESTATE_SQUIRM, 0, 0, 0, 0, 3, 0x20a8c3},
        {"held without a holder", ZOMBIESTATE_HELDBYACTOR, 0, 0, 0, 0, 3, 1},
    };
    for (const tCase& c : CASES) {
        cBodyWorld world;
        world.SetState(c.mState);
        // Neither this mode nor the filter below is the result of any rule in the table, so an
        // untouched body can be told from one that was set to the same values again.
        world.Body().mMode = 5;
        world.Body().mCollisionFilter = 0x12345;
        world.Info().mAnimEventKind = c.mEventKind;
        world.Info().mStatusBytes[0] = c.mStatus0;
        world.Info().mStatusBytes[1] = c.mStatus1;
        world.Info().mCurrentAnimation = c.mAnimation;
        world.Zombie().UpdatePhysicsBodyMode(FRAME);
        EXPECT_EQ(world.Body().mMode, c.mMode) << c.mName;
        EXPECT_EQ(world.Body().mCollisionFilter, c.mFilter) << c.mName;
    }
}

TEST(ZombieBody, EdgesOfTheStateRules) {
    {
        // A dead zombie with a render model ends the frame with the standing filter, even in a state
        // whose rule leaves the body alone.
        cBodyWorld world;
        // The table above shows that grapple by itself changes nothing, so the filter found at the
        // end can only come from the rule for the dead.
        world.SetState(ZOMBIESTATE_GRAPPLE);
        world.Zombie().SetHealth(0.0f);
        world.Info().mRenderModelSlot = 2;
        world.Zombie().UpdatePhysicsBodyMode(FRAME);
        EXPECT_EQ(world.Body().mCollisionFilter, 0x20a8c3u);
    }
    {
        // Held with the push animation and no holder: the body goes.
        cBodyWorld world;
        world.SetState(ZOMBIESTATE_HELDBYACTOR);
        // The body is dropped, not switched to another mode. The fixture's destructor allows for
        // this by comparing the proxy before it clears it.
        world.Info().mCurrentAnimation = 0x2ab8eee8;
        world.Zombie().UpdatePhysicsBodyMode(FRAME);
        EXPECT_EQ(world.Zombie().mPhysicsProxy, nullptr);
    }
    {
        // The hamstro ball gives every body the zombie filter at the end.
        cBodyWorld world;
        // Outside this mini game the dead state ends on 0x20a8c3. Finding 0x229b9fb shows that the
        // mini game's filter is applied after the state's own.
        world.MiniGames().SetCurrentMiniGame(3);
        world.SetState(ZOMBIESTATE_DEAD);
        world.Zombie().UpdatePhysicsBodyMode(FRAME);
        EXPECT_EQ(world.Body().mCollisionFilter, 0x229b9fbu);
    }
    {
        // A state that needs a body takes one from the physics entries, which hold zombie proxies.
        cBodyWorld world;
        world.Zombie().mPhysicsProxy = nullptr;
        cZombieAssetPhysicsManager& physics = *world.Scene().GetZombieManager()->GetPhysicsManager();
        // Taken before the update, so the count must drop by exactly one when the zombie takes a
        // body and return to this number on release.
        const int32_t free = physics.GetFreePhysicsEntries();
        world.SetState(ZOMBIESTATE_SQUIRM);
        world.Zombie().UpdatePhysicsBodyMode(FRAME);
        tZombiePhysicsEntry* body = world.Zombie().mPhysicsProxy;
        // Stops the test here if no body was taken, since the lines below read through the
        // pointer.
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body->mProxy, nullptr);
        EXPECT_EQ(physics.GetFreePhysicsEntries(), free - 1);
        EXPECT_EQ(body->GetMode(), 3);
        EXPECT_EQ(body->GetCollisionFilter(), 0x20a8c3u);
        // This body is a real pool entry, which the fixture's destructor does not look after, so
        // the test gives it back itself.
        world.Zombie().ReleasePhysicsBody();
        EXPECT_EQ(physics.GetFreePhysicsEntries(), free);
    }
}

// One call has to keep three things in step: the zombie's heading, the root of its animation slot
// and the rotation of its body.
TEST(ZombieBody, TheDesiredHeadingTurnsTheZombieItsRootAndItsBody) {
    cBodyWorld world;
    cZombieInfo& zombie = world.Zombie();
    zombie.StorePosition(COORD3(1.0f, 0.0f, 1.0f));
    zombie.SetHeading(0.5f);
    world.Info().mAnimationActive = true;
    tZombieAnimSlot& slot = zombie.GetAnimInfo()->mSlots[0];
    // One unit from the zombie along z, so a turn about the zombie moves the root to a place that
    // is easy to check.
    slot.mRootPosition = COORD3(1.0f, 0.0f, 2.0f);
    slot.mRootHeading = 0.5f;

    // The same heading touches nothing.
    zombie.SetDesiredHeading(0.5f, true);
    EXPECT_EQ(world.Body().mRotations, 0);
    EXPECT_EQ(slot.mRootPosition, COORD3(1.0f, 0.0f, 2.0f));

    // A quarter turn takes the root about the zombie with it and turns the body, stopped.
    const float quarter = 0.5f + static_cast<float>(M_PI) / 2.0f;
    zombie.SetDesiredHeading(quarter, true);
    EXPECT_FLOAT_EQ(zombie.GetHeading(), quarter);
    // The root's offset from the zombie is (0, 0, 1). A quarter turn about y makes it (1, 0, 0),
    // and added to the zombie's (1, 0, 1) that gives (2, 0, 1).
    EXPECT_NEAR(slot.mRootPosition.x, 2.0f, 1e-5f);
    EXPECT_NEAR(slot.mRootPosition.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(slot.mRootHeading, quarter);
    EXPECT_EQ(world.Body().mRotations, 1);
    EXPECT_EQ(world.Body().mAngular, COORD3(0.0f, 0.0f, 0.0f));

    // NaN becomes 0, after the assertion; without applyToBody the body stays.
    cAssertRecorder::Clear();
    // The recorder is emptied first, so the assertion found below must come from this call.
    zombie.SetDesiredHeading(std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_TRUE(cAssertRecorder::Saw("!IsNan(desired_heading)"));
    EXPECT_EQ(zombie.GetHeading(), 0.0f);
    // Still the one rotation from the quarter turn, although the heading has just changed to 0.
    EXPECT_EQ(world.Body().mRotations, 1);
    cAssertRecorder::Clear();
}

// The drive turns the gap between the body's stored place and the zombie's position into a
// velocity that closes it within the time step.
TEST(ZombieBody, TheDriveReachesThePositionInTheFrame) {
    cBodyWorld world;
    cZombieInfo& zombie = world.Zombie();
    tZombieUpdateInfo& info = world.Info();
    info.mAnimationActive = true;
    world.SetState(ZOMBIESTATE_CHASE);
    zombie.StorePosition(COORD3(1.0f, 0.0f, 0.0f));
    zombie.SetHeading(0.2f);
    // The start of the drive; the zombie's stored position is its target. The gap here is 1 unit
    // in x and 0.1 in heading.
    info.mBodyPosition = COORD3(0.0f, 0.0f, 0.0f);
    info.mBodyHeading = 0.1f;
    zombie.mProxyPush = COORD3(0.0f, 0.0f, 0.5f);
    info.mVelocityScale = 0.5f;
    zombie.DrivePhysicsBody(0.5f);
    // 1 unit in 0.5 s is 2.0, and the scale of 0.5 halves it to 1.0.
    EXPECT_NEAR(world.Body().mVelocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.Body().mVelocity.z, 0.5f, 1e-5f) << "the push joins the drive";
    EXPECT_EQ(world.Body().mVelocity.y, 0.0f) << "the body stands on ground";
    EXPECT_FLOAT_EQ(world.Body().mTimeStep, 0.5f);
    // A gap of 0.1 in 0.5 s gives 0.2. The velocity scale does not touch the turn, or this would
    // be 0.1.
    EXPECT_NEAR(world.Body().mAngular.y, 0.2f, 1e-5f);
    EXPECT_EQ(zombie.mProxyPush, COORD3(0.0f, 0.0f, 0.0f)) << "and is spent";

    // Off the ground the fall builds up frame by frame.
    world.Body().mSupport = 0;
    info.mVelocityScale = 1.0f;
    zombie.DrivePhysicsBody(0.5f);
    zombie.DrivePhysicsBody(0.5f);
    // Each call adds 9.81 * 0.5 = 4.905 downward, so two calls reach 9.81. The fall speed must
    // therefore carry over from one call to the next.
    EXPECT_NEAR(world.Body().mVelocity.y, -9.81f, 1e-4f);

    // A scale above 1 from a hit's animation event lasts one frame.
    info.mVelocityScale = 3.0f;
    info.mAnimEventKind = 2;
    info.mFlagByte2 = tZombieUpdateInfo::FLAG2_KNOCKED_BY_ZOMBIE;
    zombie.DrivePhysicsBody(0.5f);
    // The plain 1 unit in 0.5 s: with this event kind and flag the scale of 3 does not multiply
    // the drive. The call leaves the scale at 1 and the flag byte cleared.
    EXPECT_NEAR(world.Body().mVelocity.x, 2.0f, 1e-5f);
    EXPECT_EQ(info.mVelocityScale, 1.0f);
    EXPECT_EQ(info.mFlagByte2, 0u);
    // Without the event the scale stays and multiplies.
    info.mVelocityScale = 3.0f;
    info.mAnimEventKind = 0;
    zombie.DrivePhysicsBody(0.5f);
    // The same 2.0 as before, now times 3.
    EXPECT_NEAR(world.Body().mVelocity.x, 6.0f, 1e-5f);
    EXPECT_EQ(info.mVelocityScale, 3.0f);

    // The dead do not move.
    world.SetState(ZOMBIESTATE_DEAD);
    zombie.DrivePhysicsBody(0.5f);
    // The body is still unsupported, so a zero y shows that the fall built up above is dropped
    // along with the drive.
    EXPECT_EQ(world.Body().mVelocity, COORD3(0.0f, 0.0f, 0.0f));
}

// After the physics step the zombie stands where its body was let go (its feet the lift below the
// body's centre), and the animation goes on from there: what stopped the body stopped the zombie.
TEST(ZombieBody, AfterTheStepTheZombieStandsWhereItsBodyWasStopped) {
    cBodyWorld world;
    cZombieInfo& zombie = world.Zombie();
    ASSERT_NE(zombie.AcquirePoseBuffer(), nullptr);
    world.Info().mAnimationActive = true;
    world.SetState(ZOMBIESTATE_ATTACK);
    // Marks the body as being in the physics world, where a step could have moved it.
    world.Body().mInWorld = true;
    zombie.mHeightOffset = 0.1f;
    zombie.StorePosition(COORD3(0.0f, 0.0f, 1.3f));  // where its animation took it
    tZombieAnimSlot& slot = zombie.GetAnimInfo()->mSlots[0];
    // The root starts at the zombie's own position, so the same shift must bring both of them to
    // the body's x and z.
    slot.mRootPosition = COORD3(0.0f, 0.0f, 1.3f);
    // Written directly, so it does not count as a placement. The centre's y of 1.0 less the ground
    // offset 0.9 and the height offset 0.1 puts the feet at 0.
    world.Body().mPosition = COORD3(0.4f, 1.0f, 1.0f);  // where the step left the body

    zombie.PostPhysicsStep(&world.Scene(), FRAME);
    EXPECT_NEAR(zombie.GetPosition().x, 0.4f, 1e-5f);
    EXPECT_NEAR(zombie.GetPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(zombie.GetPosition().z, 1.0f, 1e-5f);
    EXPECT_NEAR(slot.mRootPosition.x, 0.4f, 1e-5f) << "the root moved with it";
    EXPECT_NEAR(slot.mRootPosition.z, 1.0f, 1e-5f);
    EXPECT_EQ(world.Body().mPlacements, 0) << "the body stays where it is";

    // A zombie launched by a vehicle keeps its own position.
    world.Info().mCurrentAnimation = 0x2AB8EEE8u;
    world.Body().mPosition = COORD3(3.0f, 1.0f, 3.0f);
    zombie.PostPhysicsStep(&world.Scene(), FRAME);
    // The 0.4 is left from the first step; following the body would have given 3.0.
    EXPECT_NEAR(zombie.GetPosition().x, 0.4f, 1e-5f);
}

TEST(ZombieBody, TheDriveStaysFiniteForEveryAcceptedFrameTime) {
    // Runs from the smallest time the drive accepts up to 100 s. At 1e-20 even a gap of 0.002
    // becomes a speed of about 2e17, which a float still holds.
    const float TIMES[] = {1e-20f, 1e-12f, 1e-6f, FRAME, 1.0f, 100.0f};
    for (float dt : TIMES) {
        // A fresh world for each time, so no fall speed is carried over from the case before.
        cBodyWorld world;
        world.Info().mAnimationActive = true;
        world.SetState(ZOMBIESTATE_WANDER);
        world.Body().mSupport = 0;
        world.Zombie().StorePosition(COORD3(0.001f, 0.0f, 0.002f));
        world.Zombie().SetHeading(3.0f);
        // The zombie's heading is 3.0, so the two lie on either side of the half turn and the
        // plain difference is 6 radians.
        world.Info().mBodyHeading = -3.0f;
        world.Zombie().DrivePhysicsBody(dt);
        const COORD3& v = world.Body().mVelocity;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << dt;
        EXPECT_TRUE(std::isfinite(world.Body().mAngular.y)) << dt;
    }
    // A shorter frame is refused before it divides.
    cBodyWorld world;
    world.Info().mAnimationActive = true;
    cAssertRecorder::Clear();
    world.Zombie().DrivePhysicsBody(1e-21f);
    world.Zombie().DrivePhysicsBody(0.0f);
    // No call at all is expected, which differs from a call with zero velocity: a refused frame
    // leaves the body's last velocity as it was.
    EXPECT_EQ(world.Body().mVelocityCalls, 0);
    EXPECT_TRUE(cAssertRecorder::Saw("dt >= 1e-20f"));
    cAssertRecorder::Clear();
}

TEST(ZombieBody, AHeldZombieHangsAtItsHoldersAttachBone) {
    struct tCase {
        uint32_t mAnimation;
        bool mReleased;
        float mHeight;  // below 0: the zombie stays where it was
    };
    // The holder's hand at height 1.5 with the holder standing at 0.2; the body type lifts by 0.9.
    const tCase CASES[] = {{0, false, 1.5f - 0.9f}, {0x0d9b173c, false, 0.2f}, {0x43868b17, false, 0.0f},
                           {0, true, -1.0f}};
    for (const tCase& c : CASES) {
        cBodyWorld world;
        cZombieInfo& zombie = world.Zombie();
        cGameActor holder(&world.Scene());
        ASSERT_NE(holder.GetPoseBuffer(), nullptr);
        // Two matrices, because the attach bone below is index 1.
        ASSERT_TRUE(holder.GetPoseBuffer()->AllocateMatrices(2));
        holder.SetPosition(COORD3(3.0f, 0.2f, 4.0f));
        const float quarter = static_cast<float>(M_PI) / 2.0f;
        const MATRIX44 hand =
            MATRIX44::FromQuatTranslation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), quarter, false),
                                          COORD3(3.0f, 1.5f, 4.0f));
        // Only bone 1 is filled in, so the expected x, z and quarter turn have to come from the
        // bone that mAttachBone names.
        holder.GetPoseBuffer()->GetMatrices()[1] = hand;
        tZombieUpdateInfo& info = world.Info();
        info.mAnimationActive = true;
        info.mHoldingActor = &holder;
        info.mAttachBone = 1;
        info.mHoldReleased = c.mReleased;
        info.mCurrentAnimation = c.mAnimation;
        cZombieAssetAnimManager& anims = *world.Scene().GetZombieManager()->GetAnimManager();
        zombie.GetAnimInfo()->mSlots[0].mInstance = anims.AcquireController();
        zombie.AttachToHolder(FRAME, false);
        if (c.mHeight < 0.0f) {
            EXPECT_EQ(zombie.GetPosition(), COORD3(0.0f, 0.0f, 0.0f)) << "a released hold leaves it";
            // The body was not placed either: a released hold returns before it moves anything.
            EXPECT_EQ(world.Body().mPlacements, 0);
        } else {
            EXPECT_NEAR(zombie.GetPosition().x, 3.0f, 1e-5f) << c.mAnimation;
            EXPECT_NEAR(zombie.GetPosition().y, c.mHeight, 1e-5f) << c.mAnimation;
            EXPECT_NEAR(zombie.GetPosition().z, 4.0f, 1e-5f) << c.mAnimation;
            EXPECT_NEAR(zombie.GetHeading(), quarter, 1e-5f);
            EXPECT_EQ(world.Body().mPosition.x, 3.0f) << "the body moves with it";
        }
        // The holder is declared after the world and so dies first. Clearing the pointer keeps the
        // world's destructor from working on a zombie that still names a dead holder.
        info.mHoldingActor = nullptr;
    }
}

}  // namespace
