#include "library/renderlib/common/animationposer.h"

#include <new>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/memory.h"

tRecordPool<tPoseJoint>* gCurrentJointPool = nullptr;

cAnimationPoser::cAnimationPoser(int32_t jointCount) : mJointCount(jointCount > 0 ? jointCount : 0) {
    if (mJointCount > 1 && gCurrentJointPool) mJoints = gCurrentJointPool->Take(mJointCount);
    if (!mJoints && mJointCount > 0) {
        mJoints = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tPoseJoint[mJointCount];
        mJointsFromHeap = true;
    }
}

cAnimationPoser::~cAnimationPoser() {
    if (mJointsFromHeap) delete[] mJoints;
}

void cAnimationPoser::Bind(const cModel* model, const void* channelInfo) {
    mModel = model;
    mChannelInfo = channelInfo;
    mCurrentAnimation = nullptr;
    for (int32_t i = 0; i < mJointCount && mJoints != nullptr; ++i) {
        const tModelNode* node = model != nullptr ? model->GetNode(i) : nullptr;
        mJoints[i] = tPoseJoint{};
        if (node == nullptr) continue;
        mJoints[i].mRotation = node->mBindRotation;
        mJoints[i].mTranslation = node->mBindTranslation;
    }
}
