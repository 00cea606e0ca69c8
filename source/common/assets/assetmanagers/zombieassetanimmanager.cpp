// The zombie animation records: built once, reset and re-stacked when a level starts.
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

// Builds fixed pools of zombie animation controllers, extra controllers and pose buffers, then
// lends them out through three stacks of pointers. All arrays are allocated in the constructor,
// and the acquire and release calls only move pointers, so lending allocates nothing. Controller,
// pose record and matrix buffer with the same index are tied together at construction, and
// PoseRecordOf relies on that pairing. SetSkeleton gives the controllers their posers and sizes
// the matrices; Reset puts every record back on its stack, whoever still holds it.
cZombieAssetAnimManager::cZombieAssetAnimManager(cZombieManager* zombies, const tZombieSkeletonInfo& skeleton)
    : mZombies(zombies), mBuiltBoneCount(skeleton.mBoneCount) {
    mControllers = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombieAnimController[NUM_CONTROLLERS];
    mExtraControllers = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombieAnimController[NUM_EXTRA_CONTROLLERS];
    mPoses = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombiePoseRecord[NUM_CONTROLLERS];
    mPoseNodes = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombiePoseNode[NUM_POSE_NODES];
    mWorkBuffer = new (MAP_ANIMATION_CORE, 0, MEM_PERM) uint8_t[WORK_BUFFER_SIZE];
    mControllerSlots = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombieAnimController*[NUM_CONTROLLERS];
    mExtraControllerSlots = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombieAnimController*[NUM_EXTRA_CONTROLLERS];
    mPoseSlots = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tZombiePoseRecord*[NUM_CONTROLLERS];
    mPoseBuffers = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) cAnimationPoseBuffer[NUM_CONTROLLERS];
    const bool built = mControllers && mExtraControllers && mPoses && mPoseNodes && mWorkBuffer && mControllerSlots &&
                       mExtraControllerSlots && mPoseSlots && mPoseBuffers;
    dbAssert(built && "The zombie animation records could not be built");
    // Stops before the loops below, which index the arrays and need all of them to exist.
    if (!built) return;
    mControllerStack.Init(mControllerSlots, NUM_CONTROLLERS);
    mExtraControllerStack.Init(mExtraControllerSlots, NUM_EXTRA_CONTROLLERS);
    mPoseStack.Init(mPoseSlots, NUM_CONTROLLERS);
    for (int32_t i = 0; i < NUM_CONTROLLERS; ++i) {
        mPoses[i].mIndex = i;
        mPoses[i].mBoneCount = skeleton.mBoneCount;
        mPoses[i].mBuffer = &mPoseBuffers[i];
        // The matrices are had once here, so that lending a buffer never allocates.
        if (skeleton.mBoneCount > 0) mPoseBuffers[i].AllocateMatrices(skeleton.mBoneCount);
        mControllers[i].mIndex = i;
        mControllers[i].mBoneCount = skeleton.mBoneCount;
        mControllers[i].mDefaultAnimSet = skeleton.mDefaultAnimSet;
        // The pairing is fixed here: controller 5 uses pose record 5, which uses buffer 5. The
        // extra controllers are given no pose record.
        mControllers[i].mPose = &mPoses[i];
    }
    for (int32_t i = 0; i < NUM_EXTRA_CONTROLLERS; ++i) {
        mExtraControllers[i].mIndex = i;
        mExtraControllers[i].mBoneCount = skeleton.mBoneCount;
        mExtraControllers[i].mDefaultAnimSet = skeleton.mDefaultAnimSet;
    }
    Reset();
}

cZombieAssetAnimManager::~cZombieAssetAnimManager() {
    // Must come before the arrays are deleted: it walks the controllers to release the posers they
    // hold.
    SetSkeleton(nullptr);
    delete[] mControllers;
    delete[] mExtraControllers;
    delete[] mPoses;
    delete[] mPoseNodes;
    delete[] mWorkBuffer;
    delete[] mControllerSlots;
    delete[] mExtraControllerSlots;
    delete[] mPoseSlots;
    delete[] mPoseBuffers;
}

void cZombieAssetAnimManager::SetSkeleton(const cModel* skeleton) {
    // Compared by address, so passing the same model again rebuilds nothing.
    if (skeleton == mSkeleton) return;
    mSkeleton = skeleton;
    const int32_t bones = skeleton != nullptr ? skeleton->GetNumNodes() : 0;
    // Releases the old poser before making a new one, so a change of skeleton does not leak it.
    // With a null skeleton it stops after the release, leaving the controller with no poser and a
    // bone count of 0.
    auto bind = [&](tZombieAnimController& controller) {
        if (controller.mPoser != nullptr) ReleaseAnimationPoser(controller.mPoser);
        controller.mPoser = nullptr;
        controller.mBoneCount = bones;
        if (skeleton == nullptr) return;
        controller.mPoser = CreateAnimationPoser(skeleton);
        if (controller.mPoser != nullptr && bones > 0) controller.mPoser->AllocateJoints(bones, MEM_PERM);
    };
    for (int32_t i = 0; mControllers != nullptr && i < NUM_CONTROLLERS; ++i) {
        bind(mControllers[i]);
        mPoses[i].mBoneCount = bones;
        // Grows but does not shrink for another skeleton: a buffer with 60 matrices keeps them
        // when a 40-bone skeleton arrives.
        if (bones > 0 && mPoseBuffers[i].GetNumAllocated() < bones) mPoseBuffers[i].AllocateMatrices(bones);
        // Without a skeleton the matrices a skeleton took go back, down to those the records were built with.
        if (skeleton == nullptr && mPoseBuffers[i].GetNumAllocated() > mBuiltBoneCount)
            mPoseBuffers[i].AllocateMatrices(mBuiltBoneCount);
        // Done after the matrices have been sized for the new bone count.
        mPoseBuffers[i].Rebind(skeleton);
    }
    for (int32_t i = 0; mExtraControllers != nullptr && i < NUM_EXTRA_CONTROLLERS; ++i) bind(mExtraControllers[i]);
}

// Takes everything back at once without asking who holds it. Pointers acquired earlier must be
// dropped, since the same records will be handed out again; releasing one afterwards would offer
// it for a second time.
void cZombieAssetAnimManager::Reset() {
    if (mControllerSlots == nullptr || mExtraControllerSlots == nullptr || mPoseSlots == nullptr) return;
    mControllerStack.Init(mControllerSlots, NUM_CONTROLLERS);
    mExtraControllerStack.Init(mExtraControllerSlots, NUM_EXTRA_CONTROLLERS);
    mPoseStack.Init(mPoseSlots, NUM_CONTROLLERS);
    // Pushed from the last so that the first record is the first handed out.
    for (int32_t i = NUM_CONTROLLERS - 1; i >= 0; --i) {
        mControllers[i].Reset();
        mControllerStack.Push(&mControllers[i]);
        mPoseStack.Push(&mPoses[i]);
    }
    for (int32_t i = NUM_EXTRA_CONTROLLERS - 1; i >= 0; --i) {
        mExtraControllers[i].Reset();
        mExtraControllerStack.Push(&mExtraControllers[i]);
    }
}

// Asserts when the pool is empty, as running out here is not expected, and passes the null on to
// the caller.
tZombieAnimController* cZombieAssetAnimManager::AcquireController() {
    tZombieAnimController* controller = mControllerStack.Pop();
    dbAssert(controller != nullptr && "Out of zombie animation controllers");
    return controller;
}

// An empty pool is an ordinary result here, with no assert, so the caller has to check for null.
tZombieAnimController* cZombieAssetAnimManager::AcquireExtraController() { return mExtraControllerStack.Pop(); }

// Accepts only addresses inside the main array. Null or a controller from the extra pool gives
// false and leaves the stack unchanged.
bool cZombieAssetAnimManager::ReleaseController(tZombieAnimController* controller) {
    if (controller == nullptr || mControllers == nullptr || controller < mControllers ||
        controller >= mControllers + NUM_CONTROLLERS)
        return false;
    // Its pose record is the pose pool's: only the controller's own state starts over.
    controller->mState = 0;
    controller->mTime = 0.0f;
    controller->mSampledTime = -1.0f;
    return mControllerStack.Push(controller);
}

bool cZombieAssetAnimManager::ReleaseExtraController(tZombieAnimController* controller) {
    if (controller == nullptr || mExtraControllers == nullptr || controller < mExtraControllers ||
        controller >= mExtraControllers + NUM_EXTRA_CONTROLLERS)
        return false;
    // Runs the full reset, unlike ReleaseController, which restores only three fields.
    controller->Reset();
    return mExtraControllerStack.Push(controller);
}

// The buffer's distance from the start of its array is the record's index: the sixth buffer gives
// mPoses[5]. A buffer from elsewhere gives null.
tZombiePoseRecord* cZombieAssetAnimManager::PoseRecordOf(const cAnimationPoseBuffer* buffer) const {
    if (buffer == nullptr || mPoseBuffers == nullptr || buffer < mPoseBuffers || buffer >= mPoseBuffers + NUM_CONTROLLERS)
        return nullptr;
    return &mPoses[buffer - mPoseBuffers];
}

// Cleaned when lent, not when returned: the record is reset and the matrices go to identity, so
// the borrower sees nothing of the previous pose. Null when the pool is used up.
cAnimationPoseBuffer* cZombieAssetAnimManager::AcquirePoseBuffer() {
    tZombiePoseRecord* record = mPoseStack.Pop();
    if (record == nullptr || record->mBuffer == nullptr) return nullptr;
    record->Reset();
    record->mBuffer->ResetToIdentity();
    return record->mBuffer;
}

// Returns false for a buffer this pool does not own. The matrices stay allocated for the next
// borrower.
bool cZombieAssetAnimManager::ReleasePoseBuffer(cAnimationPoseBuffer* buffer) {
    tZombiePoseRecord* record = PoseRecordOf(buffer);
    if (record == nullptr) return false;
    record->Reset();
    return mPoseStack.Push(record);
}
