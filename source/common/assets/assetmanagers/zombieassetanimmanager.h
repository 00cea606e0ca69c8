// The zombie manager's animation records: 250 controllers paired one to one with 250 pose records,
// 100 extra controllers, the pose nodes and the work buffer, all built when the scene is made and
// handed out from stacks, so that no zombie allocates while it plays.
#pragma once

#include <cstdint>

#include "source/common/assets/assetmanagers/zombiestack.h"

class cAnimationPoseBuffer;
class cAnimationPoser;
class cModel;
class cZombieManager;

// A pose record is a zombie's own pose buffer while it is lent: the record's buffer holds the
// zombie's matrices for the renderer.
struct tZombiePoseRecord {
    int32_t mIndex = -1;
    int32_t mBoneCount = 0;
    bool mPosed = false;
    cAnimationPoseBuffer* mBuffer = nullptr;
    void Reset() { mPosed = false; }
};

// A zombie's animation controller, built from the zombie skeleton with its bone count and default
// animation set; each has the pose record of the same index.
struct tZombieAnimController {
    int32_t mIndex = -1;
    int32_t mBoneCount = 0;
    uint32_t mDefaultAnimSet = 0;
    tZombiePoseRecord* mPose = nullptr;
    // The poser that samples the controller's animation, bound to the zombie skeleton; none until the
    // manager has the skeleton.
    cAnimationPoser* mPoser = nullptr;
    int32_t mState = 0;
    float mTime = 0.0f;
    // The time the poser's joints were last sampled at (below 0: they are not a plain sample) and the
    // root joint's translation there.
    float mSampledTime = -1.0f;
    float mSampledRoot[3] = {};
    void Reset() {
        mState = 0;
        mTime = 0.0f;
        mSampledTime = -1.0f;
        if (mPose != nullptr) mPose->Reset();
    }
};

// A node of the pose blending tree (28 bytes in the game's records).
struct tZombiePoseNode {
    int32_t mWords[7] = {};
};

// The zombie skeleton the records are built from; none until the asset manager holds it.
struct tZombieSkeletonInfo {
    int32_t mBoneCount = 0;
    uint32_t mDefaultAnimSet = 0;
};

class cZombieAssetAnimManager {
public:
    static constexpr int32_t NUM_CONTROLLERS = 250;
    static constexpr int32_t NUM_EXTRA_CONTROLLERS = 100;
    static constexpr int32_t NUM_POSE_NODES = 11000;
    static constexpr int32_t WORK_BUFFER_SIZE = 512000;
    static constexpr int32_t WORK_BUFFER_CAPACITY = 8000;

    explicit cZombieAssetAnimManager(cZombieManager* zombies, const tZombieSkeletonInfo& skeleton = {});
    ~cZombieAssetAnimManager();
    cZombieAssetAnimManager(const cZombieAssetAnimManager&) = delete;
    cZombieAssetAnimManager& operator=(const cZombieAssetAnimManager&) = delete;

    // Every controller and pose record reset and back on its stack, the extra controllers likewise.
    void Reset();
    // Binds every controller's poser and every pose buffer to the zombie skeleton (its joints and
    // matrices had here, once); a second model replaces the first. Null leaves them unbound.
    void SetSkeleton(const cModel* skeleton);
    const cModel* GetSkeleton() const { return mSkeleton; }
    // An empty stack asserts and gives null.
    tZombieAnimController* AcquireController();
    // Null when none is left.
    tZombieAnimController* AcquireExtraController();
    // Back onto their stacks, reset; a record that is not one of this manager's is refused.
    bool ReleaseController(tZombieAnimController* controller);
    bool ReleaseExtraController(tZombieAnimController* controller);
    // A pose record's buffer, reset to identity for the renderer; null when none is left.
    cAnimationPoseBuffer* AcquirePoseBuffer();
    // False for a buffer that is not one of the records' (a shared pre-posed one).
    bool ReleasePoseBuffer(cAnimationPoseBuffer* buffer);
    bool IsPoolPoseBuffer(const cAnimationPoseBuffer* buffer) const { return PoseRecordOf(buffer) != nullptr; }

    int32_t GetFreeControllers() const { return mControllerStack.GetCount(); }
    int32_t GetFreeExtraControllers() const { return mExtraControllerStack.GetCount(); }
    int32_t GetFreePoseRecords() const { return mPoseStack.GetCount(); }

private:
    tZombiePoseRecord* PoseRecordOf(const cAnimationPoseBuffer* buffer) const;
    [[maybe_unused]] cZombieManager* mZombies;
    int32_t mBuiltBoneCount = 0;  // the matrices each pose buffer keeps without a skeleton
    const cModel* mSkeleton = nullptr;
    cAnimationPoseBuffer* mPoseBuffers = nullptr;
    tZombieStack<tZombieAnimController> mControllerStack;
    tZombieStack<tZombieAnimController> mExtraControllerStack;
    tZombieStack<tZombiePoseRecord> mPoseStack;
    tZombiePoseNode* mPoseNodes = nullptr;
    uint8_t* mWorkBuffer = nullptr;
    tZombieAnimController* mControllers = nullptr;
    tZombieAnimController* mExtraControllers = nullptr;
    tZombiePoseRecord* mPoses = nullptr;
    tZombieAnimController** mControllerSlots = nullptr;
    tZombieAnimController** mExtraControllerSlots = nullptr;
    tZombiePoseRecord** mPoseSlots = nullptr;
};
