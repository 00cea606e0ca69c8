// The zombie manager's own pools (update infos and animation records) and the fixed order in which
// it runs the updating zombies' steps each frame.
#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"

// ---- The pools ----

void cZombieManager::CreateResourcePools() {
    mUpdateInfos = new (MAP_AI, 0, MEM_PERM) tZombieUpdateInfo[NUM_UPDATE_INFOS];
    mUpdateInfoSlots = new (MAP_AI, 0, MEM_PERM) tZombieUpdateInfo*[NUM_UPDATE_INFOS];
    mAnimInfos = new (MAP_AI, 0, MEM_PERM) tZombieAnimInfo[NUM_ANIM_INFOS];
    mAnimInfoSlots = new (MAP_AI, 0, MEM_PERM) tZombieAnimInfo*[NUM_ANIM_INFOS];
    const bool built = mUpdateInfos && mUpdateInfoSlots && mAnimInfos && mAnimInfoSlots;
    dbAssert(built && "The zombie update infos and animation records could not be built");
    if (mUpdateInfos != nullptr)
        for (int32_t i = 0; i < NUM_UPDATE_INFOS; ++i) cZombieInfo::ConstructUpdateInfo(mUpdateInfos[i]);
    ResetResourcePools();
}

void cZombieManager::DestroyResourcePools() {
    delete[] mUpdateInfos;
    delete[] mUpdateInfoSlots;
    delete[] mAnimInfos;
    delete[] mAnimInfoSlots;
    mUpdateInfos = nullptr;
    mUpdateInfoSlots = nullptr;
    mAnimInfos = nullptr;
    mAnimInfoSlots = nullptr;
    mUpdateInfoStack = tZombieStack<tZombieUpdateInfo>();
    mAnimInfoStack = tZombieStack<tZombieAnimInfo>();
}

// Every record back on its stack, the first on top. Only when no zombie holds one: the level's
// release gives them back first.
void cZombieManager::ResetResourcePools() {
    if (mUpdateInfos == nullptr || mUpdateInfoSlots == nullptr || mAnimInfos == nullptr || mAnimInfoSlots == nullptr)
        return;
    mUpdateInfoStack.Init(mUpdateInfoSlots, NUM_UPDATE_INFOS);
    for (int32_t i = NUM_UPDATE_INFOS - 1; i >= 0; --i) mUpdateInfoStack.Push(&mUpdateInfos[i]);
    mAnimInfoStack.Init(mAnimInfoSlots, NUM_ANIM_INFOS);
    for (int32_t i = NUM_ANIM_INFOS - 1; i >= 0; --i) mAnimInfoStack.Push(&mAnimInfos[i]);
}

tZombieUpdateInfo* cZombieManager::TakeUpdateInfo() { return mUpdateInfoStack.Pop(); }

tZombieAnimInfo* cZombieManager::TakeAnimInfo() { return mAnimInfoStack.Pop(); }

bool cZombieManager::GiveBackUpdateInfo(tZombieUpdateInfo* info) {
    if (info == nullptr || mUpdateInfos == nullptr || info < mUpdateInfos || info >= mUpdateInfos + NUM_UPDATE_INFOS)
        return false;
    return mUpdateInfoStack.Push(info);
}

bool cZombieManager::GiveBackAnimInfo(tZombieAnimInfo* info) {
    if (info == nullptr || mAnimInfos == nullptr || info < mAnimInfos || info >= mAnimInfos + NUM_ANIM_INFOS)
        return false;
    return mAnimInfoStack.Push(info);
}

void cZombieManager::CountFadeResult(int32_t result) {
    if (result == 1) ++mModelZombieCount;
    if (result == 2) ++mFadingZombieCount;
}

const tZombieStateHandlers& cZombieManager::GetStateHandlers() const {
    return mStateHandlers != nullptr ? *mStateHandlers : gZombieStateHandlers;
}

// ---- The frame ----

void cZombieManager::LogUpdateSummary() {
    if (mUpdateFrames > 0)
        dbLog("[AI] Zombie update: %d frames, at most %d updating, %d updating without an update info, %d and %d "
              "records lent\n",
              mUpdateFrames, mMostUpdating, mUpdatingWithoutInfo, NUM_UPDATE_INFOS - GetFreeUpdateInfos(),
              NUM_ANIM_INFOS - GetFreeAnimInfos());
    if (mUpdateFrames > 0)
        dbLog("[AI] Zombie animation: %d poses built, at most %d bodies held\n", mPosesBuilt, mMostBodies);
    mPosesBuilt = 0;
    mMostBodies = 0;
    mUpdateFrames = 0;
    mMostUpdating = 0;
    mUpdatingWithoutInfo = 0;
}

// The job passes between the steps are the zombie stepping's; here the steps run one after another
// over the updating zombies.
void cZombieManager::UpdateZombies(float dt) {
    mModelZombieCount = 0;
    mFadingZombieCount = 0;
    mClipTimeFactor = dt;
    // The list can change while the steps run (a zombie stops updating): the frame works on a copy.
    int32_t count = 0;
    for (int32_t n = 0; n < mUpdatingCount && count < MAX_UPDATING_ZOMBIES; ++n)
        if (mUpdating[n] != nullptr) mFrameZombies[count++] = mUpdating[n];
    ++mUpdateFrames;
    if (count > mMostUpdating) mMostUpdating = count;
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->GetUpdateInfo() == nullptr && !mFrameZombies[n]->IsQueuedForRelease()) ++mUpdatingWithoutInfo;
    // The bodies as the world's last step left them.
    if (physics::cWorld* world = physics::cWorld::Get()) {
        world->Lock();
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->ReadBackPhysicsBody();
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->PostPhysicsStep(mScene, dt);
        world->Unlock();
    } else {
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->ReadBackPhysicsBody();
        for (int32_t n = 0; n < count; ++n) mFrameZombies[n]->PostPhysicsStep(mScene, dt);
    }
    int32_t animated = 0;
    // 1. Behaviour; those whose pose is rebuilt take part in the animation passes.
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->UpdateBehaviour(mScene, dt)) mAnimatedZombies[animated++] = mFrameZombies[n];
    // 2. Probes.
    for (int32_t n = 0; n < count; ++n) {
        NoteZombieStep(ZOMBIE_STEP_PROBES, mFrameZombies[n]);
        PlaceProbePhantom(*mFrameZombies[n]);
        mFrameZombies[n]->UpdateProbes(dt);
    }
    // 3. The owner's near-target time and countdown, then everyone's hit reaction kind and body mode.
    for (int32_t n = 0; n < count; ++n) {
        cZombieInfo* zombie = mFrameZombies[n];
        if (zombie->IsLocallyOwned()) {
            NoteZombieStep(ZOMBIE_STEP_NEAR_TARGET_TIME, zombie);
            zombie->UpdateNearTargetTime(dt);
            NoteZombieStep(ZOMBIE_STEP_COUNTDOWN, zombie);
        }
        NoteZombieStep(ZOMBIE_STEP_HIT_REACTION_KIND, zombie);
        cZombieInfo::SetHitReactionKind(zombie, dt);
        NoteZombieStep(ZOMBIE_STEP_BODY_MODE, zombie);
        zombie->UpdatePhysicsBodyMode(dt);
    }
    // 4. The animation passes finish and queue their pose jobs, which then run as one batch.
    mPoseJobCount = 0;
    for (int32_t n = 0; n < animated; ++n) {
        NoteZombieStep(ZOMBIE_STEP_FINISH_ANIMATION, mAnimatedZombies[n]);
        mPoseJobCount = mAnimatedZombies[n]->FinishAnimation(mScene, dt, mPoseJobs, mPoseJobCount, MAX_POSE_JOBS);
    }
    for (int32_t n = 0; n < mPoseJobCount; ++n) mPoseJobs[n].mZombie->BuildPose(mPoseJobs[n].mWorld);
    mPosesBuilt += mPoseJobCount;
    int32_t bodies = 0;
    for (int32_t n = 0; n < count; ++n)
        if (mFrameZombies[n]->mPhysicsProxy != nullptr) ++bodies;
    if (bodies > mMostBodies) mMostBodies = bodies;
    // 5. Ledges and wander targets, for zombies only.
    for (int32_t n = 0; n < count; ++n) {
        cZombieInfo* zombie = mFrameZombies[n];
        if (zombie->IsMercenaryOrLooter()) continue;
        NoteZombieStep(ZOMBIE_STEP_PROBE_LEDGE, zombie);
        PlaceProbePhantom(*zombie);
        zombie->ProbeLedge();
        NoteZombieStep(ZOMBIE_STEP_PROBE_WANDER_TARGET, zombie);
        zombie->ProbeWanderTarget();
    }
    // 6. Root motion, the body, the preemptive ragdoll and the look-at of the animated zombies.
    for (int32_t n = 0; n < animated; ++n) {
        cZombieInfo* zombie = mAnimatedZombies[n];
        NoteZombieStep(ZOMBIE_STEP_ROOT_MOTION, zombie);
        zombie->ApplyRootMotion();
        NoteZombieStep(ZOMBIE_STEP_DRIVE_BODY, zombie);
        zombie->DrivePhysicsBody(dt);
        NoteZombieStep(ZOMBIE_STEP_PREEMPTIVE_RAGDOLL, zombie);
        NoteZombieStep(ZOMBIE_STEP_LOOK_AT, zombie);
        zombie->UpdateLookAt(dt);
    }
}

const cAnimBankManager* cZombieManager::GetAnimBanks() const {
    return mAnimBanks != nullptr ? mAnimBanks : cAssetManager::Instance();
}
