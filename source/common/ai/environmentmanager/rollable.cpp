// The ball an actor rides: its motion and the pushes its rigid body takes.
#include "source/common/ai/environmentmanager/rollable.h"

#include "source/common/ai/environmentmanager/prop.h"

void cRollable::SetMotion(const COORD3& velocity) {
    mVelocity = velocity;
    mSpeedValue = velocity.Length();
}

bool cRollable::GetMotionDirection(COORD3& outDirection) const {
    // A ball at rest has no direction to push it along.
    if (!(mSpeedValue > 0.0f)) return false;
    outDirection = mVelocity * (1.0f / mSpeedValue);
    return true;
}

void cRollable::ApplyLinearImpulse(const COORD3& impulse) {
    if (mBall != nullptr) mBall->ApplyLinearImpulse(impulse);
}
