// A zombie's per-frame update and its pooled resources: what starting and stopping to update or to
// render takes and gives back, the shared pose rules, the resume states, the fixed step order and a
// frame that allocates nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/allocationcount.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Runs a real zombie manager inside a fixture whose state handlers do nothing but note exits, and
// compares pool counts, reported steps and chosen states before and after each call. A test
// creates its zombies through the fixture, switches them to updating or rendering, then steps one
// zombie through UpdateBehaviour or the whole level through the manager's Update. Steps reach the
// fixture through an observer with a context pointer, exits through a static pointer to the
// current fixture. A new fixture per test, or per table row, starts with empty recordings.
constexpr float FRAME = 1.0f / 30.0f;

// The scene's zombie manager with a small level, quiet state tables whose exits are noted, and an
// observer noting each step the frame hands on.
class cUpdateWorld {
public:
    // The manager belongs to the scene inside mWorld, so mZombies can be bound here only because
    // mWorld is declared, and therefore constructed, before it. Every state gets a handler in each
    // of the four tables, so the driver finds an entry whichever state a test reaches. The tables
    // and the observer are registered by address and must stay alive until the destructor unhooks
    // them.
    cUpdateWorld() : mZombies(*mWorld.Scene().GetZombieManager()) {
        EXPECT_TRUE(testsupport::PrepareZombiePools(mZombies, 50));
        for (int32_t state = 0; state < ZOMBIESTATE_MAX; ++state) {
            mEnter[state] = NoEnter;
            mUpdate[state] = NoUpdate;
            mExit[state] = NoteExit;
            mCanLeave[state] = AllowsCanLeave;
        }
        // The last entry is the dead-reckoning snapshot writer. This fixture supplies none, as
        // these tests check no snapshots.
        mHandlers = {mEnter, mUpdate, mExit, mCanLeave, nullptr};
        mZombies.SetStateHandlers(&mHandlers);
        mZombies.SetStepObserver(NoteStep, this);
        // State handlers receive no context argument, so NoteExit can find the fixture only
        // through this pointer.
        gCurrent = this;
    }
    // Unhooks everything before the members go. The tables are declared after mWorld and are
    // destroyed ahead of it, so a manager that still held them during its own teardown would point
    // at dead arrays. Clearing gCurrent makes NoteExit ignore a late exit.
    ~cUpdateWorld() {
        mZombies.SetStepObserver(nullptr, nullptr);
        mZombies.SetStateHandlers(nullptr);
        gCurrent = nullptr;
    }

    cScene& Scene() { return mWorld.Scene(); }
    gametest::cGameWorld& World() { return mWorld; }
    cZombieManager& Zombies() { return mZombies; }
    // The set selects the kind of zombie and ends up as its body type, for example 23 for a
    // mercenary. The flags can make the zombie start updating as part of its creation, which saves
    // the SetUpdating call.
    cZombieInfo& Create(int32_t set = 0, uint32_t flags = 0) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mSet = set;
        request.mFlags = flags;
        cZombieInfo* zombie = mZombies.CreateZombie(request);
        EXPECT_NE(zombie, nullptr);
        return *zombie;
    }
    // One observed step. mZombie is -1 for a step reported without a zombie, and the meaning of
    // mValue depends on the step: seconds of burning for SET_ON_FIRE, seconds left for
    // FREEZE_SOLID.
    struct tStep {
        int32_t mStep;
        int32_t mZombie;
        float mValue;
    };
    std::vector<tStep> mSteps;
    std::vector<int32_t> mExits;  // the state each exit left
    // Called when the freeze effect is asked to freeze solid: the test's freeze.
    bool mFreezeSolid = false;

private:
    // Records the step first and only then plays the freeze effect, so a step that triggers the
    // freeze is still in mSteps.
    static void NoteStep(void* context, int32_t step, const cZombieInfo* zombie, float value) {
        auto* world = static_cast<cUpdateWorld*>(context);
        world->mSteps.push_back({step, zombie != nullptr ? zombie->GetZombieIndex() : -1, value});
        // The observer is called in the middle of the zombie's resume, so writing the frozen state
        // here lets the rest of that same resume see a frozen zombie. The "dead and frozen" row
        // depends on this.
        if (step == ZOMBIE_STEP_FREEZE_SOLID && world->mFreezeSolid && zombie != nullptr) {
            // Casting const away is legal because the manager's records are not const objects. The
            // update info can be null, as it is for a zombie that found the pool empty.
            tZombieUpdateInfo* info = const_cast<cZombieInfo*>(zombie)->GetUpdateInfo();
            if (info != nullptr) {
                info->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
                info->mTargetFreezeLevel = 1.0f;
            }
        }
    }
    // The state is read while the exit handler runs, when the zombie still reports the state it is
    // leaving; after the stop it reports NONE.
    static void NoteExit(cZombieInfo* zombie, cScene*) {
        if (gCurrent != nullptr) gCurrent->mExits.push_back(zombie->GetState());
    }
    // There is one slot for the whole program, so only one fixture may exist at a time. Tests that
    // loop over cases declare the fixture inside the loop body, which destroys it before the next
    // one is built.
    static inline cUpdateWorld* gCurrent = nullptr;
    // Keep this above mZombies and the tables: the order of declaration sets both the order of
    // construction and the reverse order of destruction that the constructor and destructor count
    // on.
    gametest::cGameWorld mWorld;
    cZombieManager& mZombies;
    tZombieStateEnter mEnter[ZOMBIESTATE_MAX];
    tZombieStateUpdate mUpdate[ZOMBIESTATE_MAX];
    tZombieStateExit mExit[ZOMBIESTATE_MAX];
    tZombieStateCanLeave mCanLeave[ZOMBIESTATE_MAX];
    tZombieStateHandlers mHandlers{};
};

TEST(ZombieUpdate, ResourcesComeAndGoWithTheModes) {
    cUpdateWorld world;
    cZombieManager& zombies = world.Zombies();
    cZombieAssetAnimManager& anims = *zombies.GetAnimManager();
    cZombieAssetPhysicsManager& physics = *zombies.GetPhysicsManager();
    // Baselines are taken before the zombie exists, so the later checks read as differences: minus
    // one while something is held, equal again once it is back.
    const int32_t infos = zombies.GetFreeUpdateInfos(), records = zombies.GetFreeAnimInfos();
    const int32_t poses = anims.GetFreePoseRecords(), instances = anims.GetFreeControllers();
    const int32_t blends = anims.GetFreeExtraControllers(), bodies = physics.GetFreePhysicsEntries();
    const int32_t ragdolls = physics.GetInUseCount();
    EXPECT_EQ(infos, cZombieManager::NUM_UPDATE_INFOS);
    EXPECT_EQ(records, cZombieManager::NUM_ANIM_INFOS);

    cZombieInfo& zombie = world.Create();
    zombie.SetUpdating(true, &world.Scene());
    zombie.SetRendered(true);
    ASSERT_NE(zombie.GetUpdateInfo(), nullptr);
    ASSERT_NE(zombie.GetAnimInfo(), nullptr);
    // Starting to update sets a settle time of 2 seconds, which UpdateBehaviour later counts down.
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mSettleTime, 2.0f);
    EXPECT_TRUE(zombie.GetAnimInfo()->mChanged);
    EXPECT_FLOAT_EQ(zombie.GetAnimInfo()->mConstants[0], 0.5f);
    EXPECT_FLOAT_EQ(zombie.GetAnimInfo()->mConstants[1], 2.0f);
    // Rendering alone takes no pose buffer; it is acquired on demand, and the HOLDS_POSE_BUFFER
    // flag has to follow the pointer.
    ASSERT_NE(zombie.AcquirePoseBuffer(), nullptr);
    EXPECT_TRUE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::HOLDS_POSE_BUFFER));
    // What the animation, the body and the ragdoll would take while it plays.
    zombie.GetAnimInfo()->mSlots[0].mInstance = anims.AcquireController();
    zombie.GetAnimInfo()->mSlots[1].mInstance = anims.AcquireController();
    zombie.GetAnimInfo()->mBlend = anims.AcquireExtraController();
    tZombiePhysicsEntry* body = physics.AcquirePhysicsEntry();
    ASSERT_NE(body, nullptr);
    // These values are the opposite of what a released body must show, so each check after the
    // release proves that the field was really reset and did not merely keep its value.
    body->mInWorld = true;
    body->mKeyframed = false;
    body->mAsleep = false;
    body->mUser = &zombie;
    body->mCollisionFilter = 7;
    zombie.mPhysicsProxy = body;
    // The ragdoll hangs on the update info, so stopping has to return it before the info itself
    // goes back to its pool, or the only pointer to it would be lost.
    zombie.GetUpdateInfo()->mRagdoll = physics.AcquireRagdoll(1);
    ASSERT_NE(zombie.GetUpdateInfo()->mRagdoll, nullptr);
    EXPECT_EQ(zombies.GetFreeUpdateInfos(), infos - 1);
    EXPECT_EQ(zombies.GetFreeAnimInfos(), records - 1);
    EXPECT_EQ(anims.GetFreePoseRecords(), poses - 1);

    // Stopping while still rendered splits the resources. The update info, animation instances,
    // blend, body and ragdoll go back now, while the animation record and the pose buffer stay,
    // since drawing still needs them.
    zombie.SetUpdating(false, &world.Scene());
    EXPECT_EQ(zombie.GetUpdateInfo(), nullptr);
    EXPECT_EQ(zombies.GetFreeUpdateInfos(), infos);
    EXPECT_EQ(anims.GetFreeControllers(), instances);
    EXPECT_EQ(anims.GetFreeExtraControllers(), blends);
    EXPECT_EQ(physics.GetFreePhysicsEntries(), bodies);
    // This counter rises with use, unlike the free counts around it, so equality with the baseline
    // again means that the ragdoll was returned.
    EXPECT_EQ(physics.GetInUseCount(), ragdolls);
    EXPECT_EQ(zombie.mPhysicsProxy, nullptr);
    // The body goes back keyframed, asleep, with no owner and the released filter, in mode 0.
    EXPECT_FALSE(body->mInWorld);
    EXPECT_TRUE(body->mKeyframed);
    EXPECT_TRUE(body->mAsleep);
    EXPECT_EQ(body->mUser, nullptr);
    EXPECT_EQ(body->mCollisionFilter, 0x229b9fbu);
    EXPECT_EQ(body->mMode, 0);
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_NONE);
    // Still rendered: the record and the pose stay until it stops rendering.
    EXPECT_NE(zombie.GetAnimInfo(), nullptr);
    // Only now do the animation record and the pose buffer return, and the flag drops with the
    // pointer.
    zombie.SetRendered(false);
    EXPECT_EQ(zombie.GetAnimInfo(), nullptr);
    EXPECT_EQ(zombie.mPoseBuffer, nullptr);
    EXPECT_FALSE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::HOLDS_POSE_BUFFER));
    EXPECT_EQ(zombies.GetFreeAnimInfos(), records);
    EXPECT_EQ(anims.GetFreePoseRecords(), poses);

    // A record given back while its instances still play takes them back to their pools too.
    zombie.SetRendered(true);
    zombie.GetAnimInfo()->mSlots[0].mInstance = anims.AcquireController();
    // The zombie is no longer updating, so no SetUpdating call will collect the instance. Giving
    // back the record has to do it, or the controller pool would lose one entry.
    zombie.SetRendered(false);
    EXPECT_EQ(anims.GetFreeControllers(), instances);
    EXPECT_EQ(zombies.GetFreeAnimInfos(), records);
}

TEST(ZombieUpdate, EmptyPoolsLeaveTheZombieWithoutTheRecord) {
    cUpdateWorld world;
    cZombieManager& zombies = world.Zombies();
    // Each pool is drained until it answers null. The vectors keep what was taken so that all of
    // it can be returned at the end.
    std::vector<tZombieUpdateInfo*> infos;
    while (tZombieUpdateInfo* info = zombies.TakeUpdateInfo()) infos.push_back(info);
    std::vector<tZombieAnimInfo*> records;
    while (tZombieAnimInfo* info = zombies.TakeAnimInfo()) records.push_back(info);
    std::vector<cAnimationPoseBuffer*> poses;
    while (cAnimationPoseBuffer* pose = zombies.GetAnimManager()->AcquirePoseBuffer()) poses.push_back(pose);

    cZombieInfo& zombie = world.Create();
    zombie.SetUpdating(true, &world.Scene());
    zombie.SetRendered(true);
    // The updating flag reports the mode that was asked for, not whether a record was obtained, so
    // code that sees the flag must still test the update info for null.
    EXPECT_TRUE(zombie.GetUpdating());
    EXPECT_EQ(zombie.GetUpdateInfo(), nullptr);
    EXPECT_EQ(zombie.GetAnimInfo(), nullptr);
    EXPECT_EQ(zombie.AcquirePoseBuffer(), nullptr);
    // Without an update info the frame has nothing to work on and reports false.
    EXPECT_FALSE(zombie.UpdateBehaviour(&world.Scene(), FRAME));
    zombie.SetUpdating(false, &world.Scene());
    zombie.SetRendered(false);
    // The zombie never held a record, so stopping must return none: the count stays at 0 instead
    // of rising to 1.
    EXPECT_EQ(zombies.GetFreeUpdateInfos(), 0);

    for (tZombieUpdateInfo* info : infos) zombies.GiveBackUpdateInfo(info);
    for (tZombieAnimInfo* info : records) zombies.GiveBackAnimInfo(info);
    for (cAnimationPoseBuffer* pose : poses) zombies.GetAnimManager()->ReleasePoseBuffer(pose);
    // A record that is not the pool's is refused.
    tZombieUpdateInfo stranger;
    // Taking in a record from the stack would leave the pool with a dangling entry once this test
    // returns. The refusal shows both in the result and in the count, which stays at its maximum.
    EXPECT_FALSE(zombies.GiveBackUpdateInfo(&stranger));
    EXPECT_EQ(zombies.GetFreeUpdateInfos(), cZombieManager::NUM_UPDATE_INFOS);
}

TEST(ZombieUpdate, AnUpdatingZombieNeverPosesIntoASharedBuffer) {
    cUpdateWorld world;
    cZombieAssetAnimManager& anims = *world.Zombies().GetAnimManager();
    // This buffer lives on the stack and not in the pool, so lending it must leave the pool's free
    // count unchanged.
    cAnimationPoseBuffer shared;
    cZombieInfo& idle = world.Create();
    cZombieInfo& active = world.Create();
    const int32_t poses = anims.GetFreePoseRecords();

    // This zombie is rendered without updating, the one combination here in which a shared pose is
    // accepted.
    idle.SetRendered(true);
    idle.SetSharedPoseBuffer(&shared);
    EXPECT_EQ(idle.mPoseBuffer, &shared);
    EXPECT_TRUE(idle.mSharedPoseBuffer);
    EXPECT_TRUE(idle.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::HOLDS_POSE_BUFFER));

    active.SetUpdating(true, &world.Scene());
    active.SetRendered(true);
    active.SetSharedPoseBuffer(&shared);
    EXPECT_EQ(active.mPoseBuffer, nullptr) << "an updating zombie is refused a shared pose";

    // One that came to share anyway takes its own buffer before posing.
    active.mPoseBuffer = &shared;
    // The fields are written directly because SetSharedPoseBuffer has just refused to produce this
    // state.
    active.mSharedPoseBuffer = true;
    active.UpdateBehaviour(&world.Scene(), FRAME);
    ASSERT_NE(active.mPoseBuffer, nullptr);
    EXPECT_NE(active.mPoseBuffer, &shared);
    EXPECT_FALSE(active.mSharedPoseBuffer);
    // Exactly one buffer has left the pool: the updating zombie's own. The idle zombie still poses
    // into the shared one.
    EXPECT_EQ(anims.GetFreePoseRecords(), poses - 1);

    // A shared buffer is never given to the pool.
    idle.SetRendered(false);
    // Ending rendering only drops the pointer to the shared buffer. The flag mSharedPoseBuffer is
    // what tells a borrowed buffer from one that must go back to the pool.
    EXPECT_EQ(idle.mPoseBuffer, nullptr);
    EXPECT_FALSE(anims.IsPoolPoseBuffer(&shared));
    active.SetRendered(false);
    EXPECT_EQ(anims.GetFreePoseRecords(), poses);
}

TEST(ZombieUpdate, BehaviourStopsEarlyAndFadesToADestroyRequest) {
    cUpdateWorld world;
    cZombieInfo& zombie = world.Create();
    zombie.SetUpdating(true, &world.Scene());
    zombie.SetRendered(true);
    // Starting to update and render may itself report steps, and the next checks are about the
    // frames alone.
    world.mSteps.clear();
    // A frame of zero length returns before the first step is reported.
    EXPECT_FALSE(zombie.UpdateBehaviour(&world.Scene(), 0.0f));
    EXPECT_TRUE(world.mSteps.empty());

    // The frame length comes off the cooldown, 1.0 - 0.25 = 0.75, and off the settle time, 2.0 -
    // 0.25 = 1.75.
    zombie.GetUpdateInfo()->mAttackCooldown = 1.0f;
    zombie.GetUpdateInfo()->mAnimationActive = true;
    EXPECT_TRUE(zombie.UpdateBehaviour(&world.Scene(), 0.25f));
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mAttackCooldown, 0.75f);
    // The settle time the zombie started updating with runs out with the frames, and stops at 0.
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mSettleTime, 1.75f);
    std::vector<int32_t> steps;
    for (const auto& step : world.mSteps) steps.push_back(step.mStep);
    // The whole list is compared, so an added, missing or reordered behaviour step fails here. The
    // freeze comes first and the animation advances before the state machine decides.
    EXPECT_EQ(steps, (std::vector<int32_t>{ZOMBIE_STEP_UPDATE_FREEZE, ZOMBIE_STEP_ADVANCE_ANIMATION,
                                           ZOMBIE_STEP_STATE_MACHINE, ZOMBIE_STEP_BLEED, ZOMBIE_STEP_UPDATE_INFO,
                                           ZOMBIE_STEP_ADVANCE_ANIM_EVENTS}));
    EXPECT_NE(zombie.GetState(), ZOMBIESTATE_NONE) << "the driver ran";

    // Results of StepFadeTimer: 0 for no fade and no render model slot, 1 for no fade but a slot
    // held, 2 for a fade in progress, 3 for a fade that is over. A negative timer means no fade,
    // and a fade is over at 2.0 seconds, so 1.99 with a time step of 0 still gives 2.
    struct tCase {
        float mTimer;
        int32_t mSlot;
        int32_t mResult;
    };
    // No frame of the manager has run: the fade's time step is still 0.
    for (const tCase& each : {tCase{-1.0f, -1, 0}, tCase{-1.0f, 3, 1}, tCase{0.0f, -1, 2}, tCase{1.99f, -1, 2},
                              tCase{2.0f, -1, 3}}) {
        zombie.GetUpdateInfo()->mFadeTimer = each.mTimer;
        zombie.GetUpdateInfo()->mRenderModelSlot = each.mSlot;
        EXPECT_EQ(zombie.StepFadeTimer(&world.Scene()), each.mResult) << each.mTimer;
    }
    // After a manager frame of half a second the fade steps by it: 1.5 reaches 2.0 and is over, 1.25 is not.
    world.Zombies().UpdateZombies(0.5f);
    for (const tCase& each : {tCase{1.5f, -1, 3}, tCase{1.25f, -1, 2}}) {
        zombie.GetUpdateInfo()->mFadeTimer = each.mTimer;
        EXPECT_EQ(zombie.StepFadeTimer(&world.Scene()), each.mResult) << each.mTimer;
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mFadeTimer, each.mTimer + 0.5f);
    }
    // Eight frames of 0.25 make 2 seconds, while at most 1.75 of the settle time is left, so a
    // countdown without a lower limit would end below zero.
    for (int32_t frame = 0; frame < 8; ++frame) zombie.UpdateBehaviour(&world.Scene(), 0.25f);
    EXPECT_EQ(zombie.GetUpdateInfo()->mSettleTime, 0.0f);
    // A finished fade makes the frame return false and files a destroy request. The zombie is only
    // queued at this point, and its record is still there to be read.
    zombie.GetUpdateInfo()->mFadeTimer = 2.0f;
    EXPECT_FALSE(zombie.UpdateBehaviour(&world.Scene(), 0.25f));
    EXPECT_TRUE(zombie.IsQueuedForRelease());
    ASSERT_EQ(world.Zombies().GetDestroyRequestCount(), 1);
    EXPECT_EQ(world.Zombies().GetDestroyRequest(0)->mKind, 1);
}

TEST(ZombieUpdate, ResumingChoosesTheDesiredStateInItsOrder) {
    // One row is the zombie's condition before it starts updating, and mExpected is the desired
    // state it must have afterwards. mDesired shows whether the old wish survives or is replaced.
    struct tCase {
        const char* mName;
        int32_t mSet;  // the BodyType: 22 looter, 23 mercenary
        int32_t mCurrent;
        int32_t mDesired;
        bool mDead;
        bool mCrawler;
        bool mRendered;
        bool mFrozen;
        int32_t mExpected;
    };
    // Rows set several conditions at once to pin down which one wins. "held" is also dead,
    // crawling and rendered, yet stays held; "dead zombie" is also a crawler, yet becomes DEAD;
    // "crawler" is also rendered, yet gets CRAWLIDLE rather than IDLE. The order is therefore
    // held, dead, crawler, slot machine, rendered, then a zombie nobody owns.
    const tCase cases[] = {
        {"held", 0, ZOMBIESTATE_HELDBYACTOR, ZOMBIESTATE_CHASE, true, true, true, false, ZOMBIESTATE_HELDBYACTOR},
        {"dead zombie", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, true, true, false, false, ZOMBIESTATE_DEAD},
        {"dead mercenary", 23, ZOMBIESTATE_NONE, MERCSTATE_IDLE, true, false, false, false, MERCSTATE_DEAD},
        {"dead looter", 22, ZOMBIESTATE_NONE, LOOTERSTATE_IDLE, true, false, false, false, LOOTERSTATE_DEAD},
        {"dead and frozen", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, true, false, false, true, ZOMBIESTATE_CHASE},
        {"crawler", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, false, true, true, false, ZOMBIESTATE_CRAWLIDLE},
        {"slot machine", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_SLOTFONDLING, false, false, true, false,
         ZOMBIESTATE_SLOTFONDLING},
        {"rendered", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, false, false, true, false, ZOMBIESTATE_IDLE},
        {"rendered mercenary", 23, ZOMBIESTATE_NONE, MERCSTATE_AIM, false, false, true, false, MERCSTATE_IDLE},
        {"nobody's zombie", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, false, false, false, false, ZOMBIESTATE_IDLE},
        {"nobody's looter", 22, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, false, false, false, false, LOOTERSTATE_IDLE},
        {"nobody's mercenary", 23, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, false, false, false, false, MERCSTATE_IDLE},
        {"kept updating", 0, ZOMBIESTATE_NONE, ZOMBIESTATE_CHASE, false, false, false, false, ZOMBIESTATE_CHASE},
    };
    // A new fixture per row keeps steps, flags and pool use of one row out of the next.
    for (const tCase& each : cases) {
        cUpdateWorld world;
        world.mFreezeSolid = each.mFrozen;
        cZombieInfo& zombie = world.Create(each.mSet);
        // Nobody owns it, so the local chances play no part.
        zombie.SetOwner(tZombieDeadReckonInfo::OWNER_NONE);
        // The current and desired states are set directly, so no enter or exit handler runs and
        // the resume is the first code to act on them.
        zombie.GetPriorityCalcInfo()->SetState(each.mCurrent);
        zombie.mDesiredState = static_cast<int8_t>(each.mDesired);
        // This flag is tied to the row's name rather than to a column, so renaming that row also
        // changes what it tests. With the flag set, an unowned and unrendered zombie keeps CHASE
        // instead of falling back to IDLE.
        zombie.GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::KEEP_UPDATING,
                                          std::string(each.mName) == "kept updating");
        if (each.mDead) zombie.SetHealth(0.0f);
        if (each.mCrawler) zombie.mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
        // Five seconds left on the freeze timer make the resume ask for FREEZE_SOLID, and NoteStep
        // answers by marking the zombie frozen. That is what lets a dead zombie keep CHASE here
        // instead of becoming DEAD.
        if (each.mFrozen) {
            zombie.mFireFlags |= cZombieInfo::FIRE_FREEZE_TIMER;
            zombie.mFreezeEndTime = world.Scene().GetElapsedSeconds() + 5.0f;
        }
        // Every row asks for the fire, so the checks at the end separate living from dead zombies
        // whatever state was chosen.
        zombie.mFireFlags |= cZombieInfo::FIRE_IGNITE_ON_UPDATE;
        if (each.mRendered) zombie.MarkRendered(true);
        // All conditions have to be in place before this call, because the resume choice is made
        // inside it.
        zombie.SetUpdating(true, &world.Scene());
        EXPECT_EQ(zombie.GetDesiredState(), each.mExpected) << each.mName;
        // The ready-made idle pose is wanted only when the zombie is already rendered and ends in
        // its plain idle state. A rendered crawler ends in CRAWLIDLE and so does not copy it.
        EXPECT_EQ(zombie.mCopyPrePosedIdle, each.mRendered && each.mExpected == (each.mSet == 23 ? MERCSTATE_IDLE : ZOMBIESTATE_IDLE))
            << each.mName;
        // A dead zombie does not catch fire again; a living one burns for 30 s.
        bool fire = false;
        for (const auto& step : world.mSteps)
            if (step.mStep == ZOMBIE_STEP_SET_ON_FIRE) fire = step.mValue == 30.0f;
        EXPECT_EQ(fire, !each.mDead) << each.mName;
        // Igniting leaves the request flag set on a living zombie, while a dead one has it
        // cleared.
        EXPECT_EQ((zombie.mFireFlags & cZombieInfo::FIRE_IGNITE_ON_UPDATE) != 0, !each.mDead) << each.mName;
    }
}

TEST(ZombieUpdate, ResumingWithTimeLeftFreezesElseThaws) {
    // The two values put the end of the freeze 5 seconds ahead of the scene's clock and 1 second
    // behind it.
    for (const float left : {5.0f, -1.0f}) {
        cUpdateWorld world;
        cZombieInfo& zombie = world.Create();
        zombie.mFireFlags |= cZombieInfo::FIRE_FREEZE_TIMER;
        // The end is stored as an absolute scene time, so the time left is this value minus the
        // clock at the moment of resuming.
        zombie.mFreezeEndTime = world.Scene().GetElapsedSeconds() + left;
        zombie.SetUpdating(true, &world.Scene());
        // Keeps the freeze steps only. The range test relies on the step constants from
        // START_FREEZING to THAW being numbered without other steps between them.
        std::vector<std::pair<int32_t, float>> freeze;
        for (const auto& step : world.mSteps)
            if (step.mStep >= ZOMBIE_STEP_START_FREEZING && step.mStep <= ZOMBIE_STEP_THAW)
                freeze.push_back({step.mStep, step.mValue});
        // With time left there are two steps in order, the start of freezing and then freezing
        // solid for the remaining 5 seconds. With the time run out there is a single thaw.
        if (left > 0.0f) {
            ASSERT_EQ(freeze.size(), 2u);
            EXPECT_EQ(freeze[0].first, ZOMBIE_STEP_START_FREEZING);
            EXPECT_FLOAT_EQ(freeze[0].second, 0.05f);
            EXPECT_EQ(freeze[1].first, ZOMBIE_STEP_FREEZE_SOLID);
            // Adding to the clock and subtracting again can round in float, so the time left is
            // compared with a tolerance.
            EXPECT_NEAR(freeze[1].second, left, 1e-3f);
        } else {
            ASSERT_EQ(freeze.size(), 1u);
            EXPECT_EQ(freeze[0].first, ZOMBIE_STEP_THAW);
        }
    }
}

TEST(ZombieUpdate, AZombieQueuedForReleaseOnlyTakesTheFlags) {
    cUpdateWorld world;
    cZombieInfo& zombie = world.Create();
    // The request only queues the zombie. It is still in the array and can be called, which is the
    // situation under test.
    world.Zombies().RequestDestroyZombie(zombie.GetZombieIndex(), 1);
    ASSERT_TRUE(zombie.IsQueuedForRelease());
    // Read after the request, so the comparison below shows only what the two mode changes take.
    const int32_t infos = world.Zombies().GetFreeUpdateInfos();
    zombie.SetRendered(true);
    zombie.SetUpdating(true, &world.Scene());
    // Both views of the mode, the zombie's own and the flag in its priority info, must agree even
    // though no update info was taken.
    EXPECT_TRUE(zombie.GetUpdating());
    EXPECT_TRUE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::UPDATING));
    EXPECT_EQ(zombie.GetUpdateInfo(), nullptr);
    EXPECT_EQ(world.Zombies().GetFreeUpdateInfos(), infos);
    EXPECT_FALSE(zombie.UpdateBehaviour(&world.Scene(), FRAME));
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_NONE) << "the state machine does not run";
}

TEST(ZombieUpdate, StoppingEndsTheStateAndQueuesLimbsAndFadingBodies) {
    // mDestroyed is whether stopping must also queue the zombie for release. A severed limb is
    // queued and becomes dead as well; a fading body is queued without its health being touched. A
    // fade timer of 0.0 already counts as fading, and -1.0 does not.
    struct tCase {
        const char* mName;
        bool mSevered;
        float mFadeTimer;
        bool mDestroyed;
    };
    for (const tCase& each : {tCase{"plain", false, -1.0f, false}, tCase{"severed limb", true, -1.0f, true},
                              tCase{"fading", false, 0.0f, true}}) {
        cUpdateWorld world;
        cZombieInfo& zombie = world.Create();
        cZombieInfo& parent = world.Create();
        gametest::cTestActor actor(world.World());
        cGameActor* holder = &actor;
        zombie.SetOwner(tZombieDeadReckonInfo::OWNER_NONE);  // no chance of wandering
        zombie.SetUpdating(true, &world.Scene());
        zombie.SetRendered(true);
        // One frame takes the zombie from NONE to IDLE, so that stopping has a state to leave.
        zombie.UpdateBehaviour(&world.Scene(), FRAME);
        ASSERT_EQ(zombie.GetState(), ZOMBIESTATE_IDLE) << each.mName;
        // The limb, the fade and the grapple are set up after that frame, so it cannot react to
        // them and only the stop does.
        if (each.mSevered) zombie.GetUpdateInfo()->mSeveredParent = &parent;
        zombie.GetUpdateInfo()->mFadeTimer = each.mFadeTimer;
        zombie.GetUpdateInfo()->mHoldingActor = holder;
        // The grapple is linked from both sides. Stopping gives the update info back, so the
        // actor's pointer must be cleared too or it would go on naming a zombie that no longer
        // knows its holder.
        holder->GetStatusInfo().mGrappledZombie = &zombie;
        // Starts the list afresh, so the one entry expected below can come only from the stop.
        world.mExits.clear();
        zombie.SetUpdating(false, &world.Scene());
        EXPECT_EQ(world.mExits, std::vector<int32_t>{ZOMBIESTATE_IDLE}) << each.mName;
        EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_NONE) << each.mName;
        EXPECT_EQ(zombie.IsQueuedForRelease(), each.mDestroyed) << each.mName;
        EXPECT_EQ(zombie.IsDead(), each.mSevered) << each.mName;
        if (each.mSevered) {
            EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_DEAD);
        }
        EXPECT_EQ(holder->GetStatusInfo().mGrappledZombie, nullptr) << each.mName;
        // Asking twice changes nothing.
        zombie.SetUpdating(false, &world.Scene());
        // The second call finds the zombie already stopped. Still one exit in the list means that
        // the state was not ended twice.
        EXPECT_EQ(world.mExits.size(), 1u) << each.mName;
    }
}

// The frame's preemptive ragdoll step: a pending ragdoll that no held key, event or lost footing
// keeps is given back on the animated zombie's next frame.
TEST(ZombieUpdate, TheManagersFrameGivesBackAPendingRagdollNothingHolds) {
    cUpdateWorld world;
    // The flag makes the zombie updating from its creation, so the update info is there for the
    // ragdoll that StartRagdoll attaches.
    cZombieInfo& zombie = world.Create(0, tZombieCreateRequest::FLAG_START_UPDATING);
    zombie.SetOwner(world.Scene().GetLocalUserPlayer());
    ASSERT_NE(zombie.GetUpdateInfo(), nullptr);
    zombie.GetUpdateInfo()->mAnimationActive = true;
    // The setting is global to the program, so its value is kept and put back at the end for the
    // tests that run later.
    const bool preemptive = gConfig.zombie_enable_preemptive_ragdoll;
    gConfig.zombie_enable_preemptive_ragdoll = false;
    // This body is a local and not an entry from the physics manager's pool, so the test itself
    // has to detach it.
    tZombiePhysicsEntry body;
    zombie.mPhysicsProxy = &body;
    zombie.StartRagdoll(0, 0, false);
    ASSERT_NE(zombie.GetRagdoll(), nullptr);
    // A whole manager frame runs, because the step that gives the ragdoll back belongs to the
    // manager's sequence and not to UpdateBehaviour.
    world.Zombies().Update(FRAME);
    EXPECT_EQ(zombie.GetRagdoll(), nullptr);
    // The local body is destroyed before the world, so a zombie still pointing to it would reach a
    // dead object when the world is torn down.
    zombie.mPhysicsProxy = nullptr;
    gConfig.zombie_enable_preemptive_ragdoll = preemptive;
}

TEST(ZombieUpdate, TheManagerRunsTheStepsInTheirFixedOrder) {
    cUpdateWorld world;
    cZombieInfo& zombie = world.Create(0, tZombieCreateRequest::FLAG_START_UPDATING);
    // The second zombie has neither an owner nor an active animation, so the list below also shows
    // which steps are skipped for such a zombie.
    cZombieInfo& mercenary = world.Create(23, tZombieCreateRequest::FLAG_START_UPDATING);
    zombie.SetOwner(world.Scene().GetLocalUserPlayer());
    mercenary.SetOwner(tZombieDeadReckonInfo::OWNER_NONE);
    ASSERT_NE(zombie.GetUpdateInfo(), nullptr);
    zombie.GetUpdateInfo()->mAnimationActive = true;  // only this one rebuilds its pose
    world.mSteps.clear();
    world.Zombies().Update(FRAME);
    std::vector<std::string> order;
    // Turns a step into a short key, its number followed by "z" for the zombie or "m" for anything
    // else, so that a failure prints a readable order.
    const auto name = [&](const cUpdateWorld::tStep& step) {
        return std::to_string(step.mStep) + (step.mZombie == zombie.GetZombieIndex() ? "z" : "m");
    };
    // Keeps only the manager's own passes. Behaviour steps fall outside this range and are checked
    // separately below.
    for (const auto& step : world.mSteps)
        if (step.mStep >= ZOMBIE_STEP_PROBES && step.mStep <= ZOMBIE_STEP_LOOK_AT) order.push_back(name(step));
    const auto s = [](int32_t step, const char* who) { return std::to_string(step) + who; };
    // The order shows the shape of the passes. Probes run for both zombies before anything else,
    // while hit reaction and body mode run as a pair for one zombie before the next. The mercenary
    // appears in those passes only; the steps from FINISH_ANIMATION to LOOK_AT come for the
    // animated zombie alone.
    EXPECT_EQ(order, (std::vector<std::string>{
                         s(ZOMBIE_STEP_PROBES, "z"), s(ZOMBIE_STEP_PROBES, "m"),
                         s(ZOMBIE_STEP_NEAR_TARGET_TIME, "z"), s(ZOMBIE_STEP_COUNTDOWN, "z"),
                         s(ZOMBIE_STEP_HIT_REACTION_KIND, "z"), s(ZOMBIE_STEP_BODY_MODE, "z"),
                         s(ZOMBIE_STEP_HIT_REACTION_KIND, "m"), s(ZOMBIE_STEP_BODY_MODE, "m"),
                         s(ZOMBIE_STEP_FINISH_ANIMATION, "z"), s(ZOMBIE_STEP_PROBE_LEDGE, "z"),
                         s(ZOMBIE_STEP_PROBE_WANDER_TARGET, "z"), s(ZOMBIE_STEP_ROOT_MOTION, "z"),
                         s(ZOMBIE_STEP_DRIVE_BODY, "z"), s(ZOMBIE_STEP_PREEMPTIVE_RAGDOLL, "z"),
                         s(ZOMBIE_STEP_LOOK_AT, "z")}));
    // Every behaviour step comes before the first probe.
    bool probed = false;
    // A state machine step after the first probe would mean that a decision was made once probing
    // had already begun.
    for (const auto& step : world.mSteps) {
        if (step.mStep == ZOMBIE_STEP_PROBES) probed = true;
        if (step.mStep == ZOMBIE_STEP_STATE_MACHINE) {
            EXPECT_FALSE(probed);
        }
    }
    EXPECT_EQ(world.Zombies().GetClipTimeFactor(), FRAME);
}

TEST(ZombieUpdate, CopyFromTakesTheOthersPlaceWithInstancesWhereItHasThem) {
    cUpdateWorld world;
    cZombieAssetAnimManager& anims = *world.Zombies().GetAnimManager();
    // The two start with different body types, so the copied type cannot be right by accident.
    cZombieInfo& other = world.Create(23);
    cZombieInfo& copy = world.Create(0);
    other.SetUpdating(true, &world.Scene());
    other.SetRendered(true);
    copy.SetUpdating(true, &world.Scene());
    copy.SetRendered(true);
    other.StorePosition(COORD3(3.0f, 1.0f, -2.0f));
    other.SetHeading(1.25f);
    other.mHealth = 40.0f;
    other.mDesiredState = MERCSTATE_AIM;
    other.mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
    // The source plays in slot 1 and the copy in slot 0. The copy must therefore return the
    // instance it has and take a new one, which tests both directions.
    other.GetAnimInfo()->mSlots[1].mInstance = anims.AcquireController();
    other.GetAnimInfo()->mSlots[1].mAnimation = 0x1234;
    copy.GetAnimInfo()->mSlots[0].mInstance = anims.AcquireController();
    ASSERT_NE(other.AcquirePoseBuffer(), nullptr);
    // Gives the source a pose with real content before it is copied.
    other.mPoseBuffer->AllocateMatrices(1);
    // Read after both instances were acquired, so one returned and one taken leave the count
    // unchanged.
    const int32_t instances = anims.GetFreeControllers();
    other.GetPriorityCalcInfo()->SetState(MERCSTATE_IDLE);

    // The second argument asks for the instances as well. The copy takes its own from the pool
    // rather than the source's pointer, since two owners would each give the same instance back.
    copy.CopyFrom(other, true);
    EXPECT_EQ(copy.GetPosition().x, 3.0f);
    EXPECT_EQ(copy.GetHeading(), 1.25f);
    EXPECT_EQ(copy.mBodyType, 23);
    EXPECT_EQ(copy.mHealth, 40.0f);
    EXPECT_EQ(copy.GetDesiredState(), MERCSTATE_AIM);
    EXPECT_NE(copy.mStatusFlags & cZombieInfo::STATUS_CRAWLER, 0);
    EXPECT_EQ(copy.GetAnimInfo()->mSlots[0].mInstance, nullptr);
    EXPECT_NE(copy.GetAnimInfo()->mSlots[1].mInstance, nullptr);
    EXPECT_EQ(copy.GetAnimInfo()->mSlots[1].mAnimation, 0x1234u);
    EXPECT_EQ(anims.GetFreeControllers(), instances) << "one given back, one taken";
    ASSERT_NE(copy.mPoseBuffer, nullptr);
    // The poses must be separate buffers and the copy's not marked as shared, so each zombie can
    // release its own.
    EXPECT_NE(copy.mPoseBuffer, other.mPoseBuffer);
    EXPECT_FALSE(copy.mSharedPoseBuffer);
    EXPECT_EQ(copy.GetState(), MERCSTATE_IDLE);
}

TEST(ZombieUpdate, TheLevelsReleaseGivesEveryRecordBackWithoutEndingStates) {
    cUpdateWorld world;
    cZombieManager& zombies = world.Zombies();
    cZombieAssetAnimManager& anims = *zombies.GetAnimManager();
    for (int32_t n = 0; n < 3; ++n) {
        // Starting to update at creation also brings the animation record, which the lines below
        // use without a call to SetRendered.
        cZombieInfo& zombie = world.Create(0, tZombieCreateRequest::FLAG_START_UPDATING);
        zombie.AcquirePoseBuffer();
        zombie.GetAnimInfo()->mSlots[0].mInstance = anims.AcquireController();
        // One frame puts each zombie in a real state. Without it the empty exit list below would
        // prove nothing.
        zombie.UpdateBehaviour(&world.Scene(), FRAME);
    }
    world.mExits.clear();
    zombies.UnloadLevel();
    // Unloading the level takes the records back without running exit handlers, unlike
    // SetUpdating(false), which ends the state first.
    EXPECT_TRUE(world.mExits.empty());
    EXPECT_EQ(zombies.GetFreeUpdateInfos(), cZombieManager::NUM_UPDATE_INFOS);
    EXPECT_EQ(zombies.GetFreeAnimInfos(), cZombieManager::NUM_ANIM_INFOS);
    // There are as many pose records as controllers, hence the same constant in both checks.
    EXPECT_EQ(anims.GetFreePoseRecords(), cZombieAssetAnimManager::NUM_CONTROLLERS);
    EXPECT_EQ(anims.GetFreeControllers(), cZombieAssetAnimManager::NUM_CONTROLLERS);
}

TEST(ZombieUpdate, FramesOfSelectionAndUpdateAllocateNothing) {
    cUpdateWorld world;
    world.Zombies().SetStateHandlers(nullptr);  // the game's own state tables
    // The observer appends to a vector, and those allocations would be counted as the manager's.
    world.Zombies().SetStepObserver(nullptr, nullptr);
    // One player at the origin, looked at from behind: every zombie is near enough to update.
    cZombieManager::tSelectionInputs inputs;
    inputs.mPlayers[0] = COORD3(0.0f, 0.0f, 0.0f);
    inputs.mHasPlayer[0] = true;
    inputs.mEye = COORD3(0.0f, 2.0f, -5.0f);
    inputs.mNoOcclusion = true;
    world.Zombies().SetSelectionInputs(&inputs);
    for (int32_t n = 0; n < 20; ++n) {
        // Every third zombie is a mercenary, 7 of the 20, so the measured frames run the state
        // tables of both kinds.
        cZombieInfo& zombie = world.Create(n % 3 == 0 ? 23 : 0);
        // Places them in a grid five wide and four deep in front of the player. Number 7, for
        // example, stands at x = 0, z = 2.
        zombie.StorePosition(COORD3(static_cast<float>(n % 5) - 2.0f, 0.0f, 1.0f + static_cast<float>(n / 5)));
        zombie.SetOwner(world.Scene().GetLocalUserPlayer());
    }
    // The first frame selects the zombies and takes their records from the pools. It runs before
    // the count is read, so only the steady state is measured.
    world.Zombies().Update(FRAME);
    // Every second updating zombie gets an active animation, so both the full path and the
    // shortened one are measured.
    for (int32_t n = 0; n < world.Zombies().GetUpdatingCount(); ++n)
        if (tZombieUpdateInfo* info = world.Zombies().GetUpdatingZombie(n)->GetUpdateInfo())
            info->mAnimationActive = n % 2 == 0;
    const uint64_t before = GetAllocationCount();
    for (int32_t frame = 0; frame < 100; ++frame) world.Zombies().Update(FRAME);
    EXPECT_EQ(GetAllocationCount() - before, 0u);
    EXPECT_EQ(world.Zombies().GetUpdatingCount(), 20);
    EXPECT_EQ(world.Zombies().GetRenderingCount(), 20);
    EXPECT_EQ(world.Zombies().GetFreeUpdateInfos(), cZombieManager::NUM_UPDATE_INFOS - 20);
    EXPECT_EQ(world.Zombies().GetFreeAnimInfos(), cZombieManager::NUM_ANIM_INFOS - 20);
    // The manager was given the address of a local, which is destroyed before the world, so it has
    // to let go of it here.
    world.Zombies().SetSelectionInputs(nullptr);
}

// Six zombies by the player under an updating budget of four (the rendering budget caps it: the
// renderer publishes room for eight). The selection ranks them by distance and updates those strictly
// below the fourth's priority: the three nearest. The second is killed. A whole body by the local player
// is kept, dead and updating, and nobody takes its place; once limbs 5 and 6 are gone too, its body
// fades, it is freed and leaves the updating list, and the nearest of those that waited takes its place.
TEST(ZombieUpdate, AKilledZombieLeavesTheUpdatingListWhenItsBodyGoesAndAWaitingOneTakesItsPlace) {
    cUpdateWorld world;
    world.Zombies().SetStateHandlers(nullptr);  // the game's own state tables
    world.Zombies().SetStepObserver(nullptr, nullptr);
    world.World().ActivePlayer(0);
    // This budget is a global of the program; the old value is restored at the end for other
    // tests.
    const int32_t savedRendering = gMaxRenderingZombies;
    gMaxRenderingZombies = 8;
    cZombieManager::tSelectionInputs inputs;
    inputs.mPlayers[0] = COORD3(0.0f, 0.0f, 0.0f);
    inputs.mHasPlayer[0] = true;
    inputs.mEye = COORD3(0.0f, 2.0f, -5.0f);
    inputs.mNoOcclusion = true;
    world.Zombies().SetSelectionInputs(&inputs);
    cZombieInfo* zombies[6] = {};
    for (int32_t n = 0; n < 6; ++n) {
        zombies[n] = &world.Create(0);
        // The zombies stand 2 units apart, at z = 0 to 10, so their ranking by distance is the
        // same as their index.
        zombies[n]->StorePosition(COORD3(0.0f, 0.0f, 2.0f * static_cast<float>(n)));
        zombies[n]->SetOwner(world.Scene().GetLocalUserPlayer());
    }
    // Lists the updating zombies by creation index and not in the manager's order, so the
    // comparisons do not depend on how that list is sorted. A zombie listed twice by the manager
    // would also show up twice.
    const auto updatingOnes = [&world, &zombies] {
        std::vector<int32_t> which;
        for (int32_t n = 0; n < 6; ++n)
            for (int32_t u = 0; u < world.Zombies().GetUpdatingCount(); ++u)
                if (world.Zombies().GetUpdatingZombie(u) == zombies[n]) which.push_back(n);
        return which;
    };
    for (int32_t frame = 0; frame < 3; ++frame) world.Zombies().Update(FRAME);
    ASSERT_EQ(world.Zombies().GetUpdateBudget(), 4);
    // Checked before the kill, so that later changes to the list can be put down to the victim.
    ASSERT_EQ(updatingOnes(), (std::vector<int32_t>{0, 1, 2}));

    cZombieInfo& victim = *zombies[1];
    victim.SetHealth(0.0f);
    victim.SetDesiredState(ZOMBIESTATE_DEAD, false);
    // Ninety frames are 3 seconds, during which the dead body has to keep its place in the list.
    for (int32_t frame = 0; frame < 90; ++frame) {
        world.Zombies().Update(FRAME);
        EXPECT_EQ(updatingOnes(), (std::vector<int32_t>{0, 1, 2})) << frame;
    }
    EXPECT_TRUE(victim.IsDead());
    EXPECT_TRUE(victim.IsInUse()) << "a whole body by the player is kept";

    // 0x60 is bits 5 and 6, 0x20 + 0x40, added to whatever limbs are already gone.
    victim.mRemovedLimbs |= 0x60;
    int32_t frames = 0;
    // The limit of 600 frames, 20 seconds, ends the test with a failure message instead of an
    // endless loop if the body is never freed.
    for (; frames < 600 && victim.IsInUse(); ++frames) {
        world.Zombies().Update(FRAME);
        // Fading, it still updates: nobody takes its place before it is freed.
        if (victim.IsInUse()) {
            EXPECT_EQ(updatingOnes(), (std::vector<int32_t>{0, 1, 2})) << frames;
        }
    }
    EXPECT_FALSE(victim.IsInUse()) << "the body is still in use after " << frames << " frames";
    // One more frame lets the selection run with the place free.
    world.Zombies().Update(FRAME);
    // Number 3 stands at distance 6, ahead of numbers 4 and 5 at 8 and 10, so it is the one to
    // move up.
    EXPECT_EQ(updatingOnes(), (std::vector<int32_t>{0, 2, 3}));
    world.Zombies().SetSelectionInputs(nullptr);
    gMaxRenderingZombies = savedRendering;
}

}  // namespace
