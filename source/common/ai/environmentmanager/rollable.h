// cRollable: a ball an actor rides by rolling it. What the rest of the game asks of a ball: how fast
// it rolls and which way, where it is, and a push on its rigid body.
#pragma once

#include "library/systemlib/common/math.h"

class cProp;

class cRollable {
public:
    explicit cRollable(cProp* ball = nullptr) : mBall(ball) {}
    virtual ~cRollable() = default;

    // The ball's speed value: what boosts and bumpers scale their pushes by.
    float GetSpeedValue() const { return mSpeedValue; }
    void SetMotion(const COORD3& velocity);
    // The unit direction the ball rolls in; false (and no direction) for a ball at rest.
    bool GetMotionDirection(COORD3& outDirection) const;
    // The height of the ball prop: riders are measured at the ball, not at their own feet.
    float GetBallHeight() const { return mPosition.y; }
    const COORD3& GetPosition() const { return mPosition; }
    void SetPosition(const COORD3& position) { mPosition = position; }
    // A push on the ball's rigid body; nothing for a ball without its prop.
    virtual void ApplyLinearImpulse(const COORD3& impulse);

private:
    cProp* mBall = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    float mSpeedValue = 0.0f;
};
