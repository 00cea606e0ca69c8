// A bullet in flight: what fired it, what it flies at, and how long it lives. The environment
// manager keeps a fixed pool of them for the whole of its life.
#pragma once

#include <cstdint>

#include "library/renderlib/common/particleeffectmanager.h"
#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;

// What a bullet is given whenever it is reset: the manager it belongs to.
struct tBulletOwner {
    const void* mContext = nullptr;
};

class cBullet {
public:
    static constexpr float NOT_LIVE = -1.0f;

    virtual ~cBullet() = default;
    // Back to free: no id, no timer, no target or shooter; the owner record is kept when one is given.
    void Reset(const tBulletOwner* owner) {
        if (owner != nullptr) mOwner = *owner;
        mId = -1;
        mTimer = NOT_LIVE;
        mTarget = nullptr;
        mShooter = nullptr;
        mFrameCount = 0;
    }
    bool IsLive() const { return mTimer != NOT_LIVE; }
    // Both of the bullet's effects stop and are forgotten.
    void EndEffects(cParticleEffectManager& particles) {
        for (int32_t* effect : {&mTrailEffect, &mImpactEffect}) {
            if (*effect != -1) particles.StopEffect(*effect);
            *effect = -1;
        }
    }
    // One frame of the trail: it follows the trail point for the trail's length of frames, then the
    // bullet's effects end.
    void DrawTrail(cParticleEffectManager& particles) {
        if (mId == -1 || mTrailEffect == -1) return;
        if (mFrameCount <= mTrailLength) {
            particles.SetPosition(mTrailEffect, mTrailPoint);
            ++mFrameCount;
        } else {
            EndEffects(particles);
        }
    }

    tBulletOwner mOwner;
    int32_t mId = -1;  // -1 while free
    float mTimer = NOT_LIVE;
    cDynamicProp* mTarget = nullptr;
    cGameActor* mShooter = nullptr;
    int32_t mFrameCount = 0;
    int32_t mTrailEffect = -1;  // particle effect handles, -1 for none
    int32_t mImpactEffect = -1;
    int32_t mTrailLength = 0;  // frames
    COORD3 mTrailPoint{0.0f, 0.0f, 0.0f};
};
