// The props life handler: props that are killed die after a delay, fading out over at most 0.75 s,
// and are then removed on every machine. It also bounds the loose props: above 70, the oldest dies
// each frame.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cDynamicProp;
class cGameActor;
class cScene;

// The life record of a dying prop, kept per slot; the prop's mLifeState holds its mode.
struct tPropLife {
    float mStartTime = 0.0f;
    float mEndTime = 0.0f;
    bool mFade = false;
    float mFadeDuration = 0.0f;
    cGameActor* mKiller = nullptr;
};

class cPropsLifeHandler {
public:
    static constexpr int32_t LIFE_NORMAL = 0;
    static constexpr int32_t LIFE_REMOVAL_REQUESTED = 1;
    static constexpr int32_t LIFE_DYING = 2;
    static constexpr uint32_t FLAG2_DYING = 0x400000;
    static constexpr uint32_t FLAG2_PENDING_DESTROY = 0x2000000;
    static constexpr float MAX_FADE_SECONDS = 0.75f;
    static constexpr int32_t MAX_LOOSE_PROPS = 70;
    static constexpr int32_t MAX_REPEATS = 10;
    // Below this alpha a fading prop collides with the world only.
    static constexpr float SOLID_ALPHA = 0.95f;
    static constexpr int32_t NUM_SLOTS = 2048;

    enum eCheck { CHECK_NOTHING, CHECK_FADING, CHECK_REMOVE };

    // Mode 2 from now on, ending after the delay; a dying prop may be killed again.
    void ScheduleDeath(cGameActor* killer, cDynamicProp& prop, float delay, bool fade, float now);
    // Fades a dying prop, or says its time is up (a prop a live bullet targets waits); the timed
    // effects that follow a dying prop's body stop in the scene.
    eCheck CheckDyingProp(cScene* scene, cDynamicProp& prop, float now, bool targetedByBullet);
    // The removal request went out: the prop is not checked again.
    void ConfirmRemovalSent(cDynamicProp& prop);
    // The frame's loose prop count and oldest loose prop are gathered afresh.
    void BeginFrame();
    void CountLooseProp(cDynamicProp& prop);
    // Above 70 loose props the oldest dies now; the prop killed, or null.
    cDynamicProp* LimitLooseProps(float now);
    const tPropLife* GetLife(int32_t slot) const { return slot >= 0 && slot < NUM_SLOTS ? &mLives[slot] : nullptr; }
    int32_t GetLooseCount() const { return mLooseCount; }

private:
    static void SetMode(cDynamicProp& prop, int32_t mode);

    tPropLife mLives[NUM_SLOTS];
    tPropHandle mLastVictim;
    int32_t mRepeatCount = 0;
    cDynamicProp* mCandidate = nullptr;
    int32_t mLooseCount = 0;
};
