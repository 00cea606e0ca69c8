// Records the boss logics and the bulk actor AI embed: the target tracker, a lagged and smoothed
// position of the actor aimed at, and the attached effect, a particle effect that follows a moving
// object. Also the firework explosion of a boss battle's fireworks object.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cDynamicProp;
class cGameActor;
class cParticleEffectManager;
class cScene;

// The tracked actor is looked up at use, so a removed actor leaves the tracker with none.
struct tTargetTracker {
    tActorHandle mActor;
    COORD3 mSmoothed{0.0f, 0.0f, 0.0f};
    COORD3 mLastSeen{0.0f, 0.0f, 0.0f};
    float mWeight = 1.0f;  // how far the smoothed position moves towards the last seen one an update
    float mVisibleTime = 0.0f;
    float mHiddenTime = 0.0f;

    cGameActor* GetActor() const { return mActor.Get(); }
    // The weight limited to 0..1; a new actor starts the smoothed position at its status position
    // and both times at 0. The same actor changes only the weight.
    void SetTarget(cGameActor* actor, float weight);
    // Seen: the last seen position becomes the actor's status position and the visible time grows;
    // else the hidden time grows. Then the smoothed position moves by the weight.
    void Update(float seconds, bool visible);
    // The same with the seen position given (a caller that knows it otherwise).
    void UpdateSeenAt(float seconds, const COORD3& seen);
    // The bulk actor AI's step: the weight is a rate per second, so one frame moves by weight x the
    // frame time (at most all the way) towards the position seen.
    void FollowAt(float seconds, const COORD3& seen);
};

// A particle instance attached to an object and moved with it.
struct tAttachedEffect {
    cParticleEffectManager* mParticles = nullptr;
    int32_t mHandle = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 0.0f};

    // Cleared, then the named particle started on the object at the record's position with the
    // flags; true when a handle was had.
    bool Start(cScene* scene, const void* object, const char* particle, int32_t flags);
    // Nothing without a handle. The instance goes to the position, its forward axis the direction
    // (the identity for a zero direction), its second axis never pointing down.
    void Update(const COORD3& position, const COORD3& direction);
    void Stop();
};

// The orientation Update gives: rows side, second, forward.
void AttachedEffectAxes(const COORD3& direction, COORD3 axes[3]);

// The firework explosion of a fireworks prop, on the host or offline only: the prop
// "KcFireworkExplosion" spawned at the prop's position plus the offset, its render flag and
// alternate texture set, and its physics part launched at once. The spawned prop's instance id;
// -1 when nothing was spawned.
constexpr const char* FIREWORK_EXPLOSION_PROP = "KcFireworkExplosion";
constexpr uint32_t FIREWORK_RENDER_FLAG = 0x1000000;
int32_t SpawnFireworkExplosion(cDynamicProp* fireworks, const COORD3& offset);
