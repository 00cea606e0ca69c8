// The pre-posed idles: zombies that render without updating share one pose per idle animation, posed
// once a frame, and dead zombies one of four default poses.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;
class cAnimationPoser;
class cModel;

// One idle: the animation of its hash, the instance that plays it, the posed matrices, the sampled
// root offset and the instance's scale.
struct tPrePosedIdlePose {
    uint32_t mAnimationHash = 0;
    tAnimation mAnimation;  // not valid while the banks lack the animation
    cAnimationPoser* mInstance = nullptr;
    cAnimationPoseBuffer* mMatrices = nullptr;
    COORD3 mRootOffset{0.0f, 0.0f, 0.0f};
    float mScale = 1.0f;
    // Whether the last pose came from the animation.
    bool mPosed = false;
};

struct tPrePosedIdleAnimations {
    tPrePosedIdlePose* mIdles = nullptr;
    int32_t mCount = 0;
    tPrePosedIdlePose mDefaults[4];
};

// The default poses' animations, by pose kind 0 to 3.
constexpr uint32_t DEFAULT_IDLE_POSE_HASHES[4] = {0xBEA396BA, 0xAB0DC5C1, 0x6C2642A6, 0xCE366C31};

// Where the idles find their animations and skeleton: the asset manager's banks and, once the zombie
// renderer (scene rendering) holds it, the zombie model (none: the poses stay at rest). Tests give
// their own.
struct tZombieIdleSources {
    // The animation of a name hash; false when no bank holds it.
    bool (*mFindAnimation)(uint32_t hash, tAnimation* out) = nullptr;
    const cModel* mSkeleton = nullptr;
};
bool FindZombieIdleAnimation(uint32_t hash, tAnimation* out);
