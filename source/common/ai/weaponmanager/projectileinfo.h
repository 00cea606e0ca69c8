// One projectile's launch: the prop that flies, who launches it, and where and how it leaves.
#pragma once

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;

struct tProjectileInfo {
    cDynamicProp* mProjectile = nullptr;
    cGameActor* mActor = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSpin{0.0f, 0.0f, 0.0f};
    // Zero vectors and the identity rotation.
    void Init() { *this = tProjectileInfo{}; }
};
