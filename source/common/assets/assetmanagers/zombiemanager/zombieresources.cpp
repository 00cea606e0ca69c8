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
    // Each pool is a pair of equally long arrays: the records themselves, and the pointer slots
    // its stack keeps the free records in. The stack needs one slot for each record, so both sizes
    // come from the same constant.
    mUpdateInfos = new (MAP_AI, 0, MEM_PERM) tZombieUpdateInfo[NUM_UPDATE_INFOS];
    mUpdateInfoSlots = new (MAP_AI, 0, MEM_PERM) tZombieUpdateInfo*[NUM_UPDATE_INFOS];
    mAnimInfos = new (MAP_AI, 0, MEM_PERM) tZombieAnimInfo[NUM_ANIM_INFOS];
    mAnimInfoSlots = new (MAP_AI, 0, MEM_PERM) tZombieAnimInfo*[NUM_ANIM_INFOS];
    const bool built = mUpdateInfos && mUpdateInfoSlots && mAnimInfos && mAnimInfoSlots;
    dbAssert(built && "The zombie update infos and animation records could not be built");
    // Update infos are constructed once here. ResetResourcePools only refills the stacks, so a
    // record that goes back and out again is not constructed anew by it.
    if (mUpdateInfos != nullptr)
        for (int32_t i = 0; i < NUM_UPDATE_INFOS; ++i) cZombieInfo::ConstructUpdateInfo(mUpdateInfos[i]);
    ResetResourcePools();
}

void cZombieManager::DestroyResourcePools() {
    // delete[] accepts null, so a set that was only partly built is released the same way as a
    // full one.
    delete[] mUpdateInfos;
    delete[] mUpdateInfoSlots;
    delete[] mAnimInfos;
    delete[] mAnimInfoSlots;
    mUpdateInfos = nullptr;
    mUpdateInfoSlots = nullptr;
    mAnimInfos = nullptr;
    mAnimInfoSlots = nullptr;
    // The stacks were set up over the slot arrays just freed, so fresh ones replace them and
    // nothing can be popped from released memory.
    mUpdateInfoStack = tZombieStack<tZombieUpdateInfo>();
    mAnimInfoStack = tZombieStack<tZombieAnimInfo>();
}

// Every record back on its stack, the first on top. Only when no zombie holds one: the level's
// release gives them back first.
void cZombieManager::ResetResourcePools() {
    // All four arrays or nothing: with one missing, neither stack is touched.
    if (mUpdateInfos == nullptr || mUpdateInfoSlots == nullptr || mAnimInfos == nullptr || mAnimInfoSlots == nullptr)
        return;
    mUpdateInfoStack.Init(mUpdateInfoSlots, NUM_UPDATE_INFOS);
    // Pushed from the last index down to 0, so the pops that follow hand out record 0, then 1,
    // then 2.
    for (int32_t i = NUM_UPDATE_INFOS - 1; i >= 0; --i) mUpdateInfoStack.Push(&mUpdateInfos[i]);
    mAnimInfoStack.Init(mAnimInfoSlots, NUM_ANIM_INFOS);
    for (int32_t i = NUM_ANIM_INFOS - 1; i >= 0; --i) mAnimInfoStack.Push(&mAnimInfos[i]);
}

tZombieUpdateInfo* cZombieManager::TakeUpdateInfo() { return mUpdateInfoStack.Pop(); }

tZombieAnimInfo* cZombieManager::TakeAnimInfo() { return mAnimInfoStack.Pop(); }

bool cZombieManager::GiveBackUpdateInfo(tZombieUpdateInfo* info) {
    // The half-open range turns away null and any address outside the pool, including the one just
    // past its last record. Past that, the answer is whatever Push returns.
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
    // Only results 1 and 2 are counted; any other value leaves both counters alone.
    if (result == 1) ++mModelZombieCount;
    if (result == 2) ++mFadingZombieCount;
}

const tZombieStateHandlers& cZombieManager::GetStateHandlers() const {
    // Without a handler table of its own, the manager answers the global one, so the reference is
    // valid either way.
    return mStateHandlers != nullptr ? *mStateHandlers : gZombieStateHandlers;
}

// ---- The frame ----

void cZombieManager::LogUpdateSummary() {
    // The lent figures are the pool size less what is still free: with 3 records missing from the
    // stack, 3 are lent. Without a counted frame nothing is logged.
    if (mUpdateFrames > 0)
        dbLog("[AI] Zombie update: %d frames, at most %d updating, %d updating without an update info, %d and %d "
              "records lent\n",
              mUpdateFrames, mMostUpdating, mUpdatingWithoutInfo, NUM_UPDATE_INFOS - GetFreeUpdateInfos(),
              NUM_ANIM_INFOS - GetFreeAnimInfos());
    if (mUpdateFrames > 0)
        dbLog("[AI] Zombie crowd: at most %d updating, %d rendered and %d sprites in a frame\n", mMostUpdating,
              mMostRendering, mMostSprites);
    if (mUpdateFrames > 0)
        dbLog("[AI] Zombie animation: %d poses built, at most %d bodies held\n", mPosesBuilt, mMostBodies);
    if (mUpdateFrames > 0)
        dbLog("[AI] Zombie stepping: %d passes on the job threads, %d on the main thread\n", mThreadedPassTotal,
              mMainThreadPassTotal);
    // The counters are cleared even when nothing was logged, so the next summary covers only what
    // comes after this call.
    mThreadedPassTotal = 0;
    mMainThreadPassTotal = 0;
    mPosesBuilt = 0;
    mMostBodies = 0;
    mUpdateFrames = 0;
    mMostUpdating = 0;
    mMostRendering = 0;
    mMostSprites = 0;
    mUpdatingWithoutInfo = 0;
}

const cAnimBankManager* cZombieManager::GetAnimBanks() const {
    // The asset manager stands in until the manager is given banks of its own.
    return mAnimBanks != nullptr ? mAnimBanks : cAssetManager::Instance();
}
