// The animation poser: the joints of a pose, drawn from the published joint pool when more than one is
// needed. Actors own one for their skeleton; a model instance takes one when its model moves its nodes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cModel;

struct tPoseJoint {
    QUAT mRotation{};
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
    float mScale = 1.0f;
};

template <typename T>
struct tRecordPool {
    T* mRecords = nullptr;
    int32_t mCapacity = 0;
    int32_t mUsed = 0;

    // count records from the pool, or null when they do not all fit (the caller then uses the heap).
    T* Take(int32_t count) {
        if (!mRecords || count <= 0 || count > mCapacity - mUsed) return nullptr;
        T* records = mRecords + mUsed;
        mUsed += count;
        return records;
    }
};

extern tRecordPool<tPoseJoint>* gCurrentJointPool;

class cAnimationPoser {
public:
    explicit cAnimationPoser(int32_t jointCount);
    ~cAnimationPoser();
    cAnimationPoser(const cAnimationPoser&) = delete;
    cAnimationPoser& operator=(const cAnimationPoser&) = delete;
    bool JointsFromHeap() const { return mJointsFromHeap; }
    int32_t GetJointCount() const { return mJointCount; }
    tPoseJoint* GetJoints() { return mJoints; }
    const tPoseJoint* GetJoints() const { return mJoints; }

    // A model's poser: the model whose nodes it poses and its channel description; the joints start at
    // the model's rest pose.
    void Bind(const cModel* model, const void* channelInfo);
    const cModel* GetModel() const { return mModel; }
    const void* GetChannelInfo() const { return mChannelInfo; }
    // What the poser plays: an animation blob of the model's, null for none.
    void Play(const void* animation) { mCurrentAnimation = animation; }
    const void* GetCurrentAnimation() const { return mCurrentAnimation; }

private:
    tPoseJoint* mJoints = nullptr;
    int32_t mJointCount = 0;
    bool mJointsFromHeap = false;
    const cModel* mModel = nullptr;
    const void* mChannelInfo = nullptr;
    const void* mCurrentAnimation = nullptr;
};
