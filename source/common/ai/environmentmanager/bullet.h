// A bullet in flight: what fired it, what it flies at, and how long it lives. The environment
// manager keeps a fixed pool of them for the whole of its life.
#pragma once

#include <cstdint>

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

    tBulletOwner mOwner;
    int32_t mId = -1;  // -1 while free
    float mTimer = NOT_LIVE;
    cDynamicProp* mTarget = nullptr;
    cGameActor* mShooter = nullptr;
    int32_t mFrameCount = 0;
};
