// The target tracker, the attached effect and the firework explosion.
#include "source/common/ai/npcai/util/bosstargettracker.h"

#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Follows a target's position with smoothing, moves a particle effect along with a point, and
// spawns the firework explosion prop. The tracker blends mSmoothed towards the last seen position,
// and its visible and hidden times reset each other, so at most one of them grows at a time. The
// effect is driven through the handle that Start obtains, with -1 meaning that Update and Stop
// have nothing to do. The explosion is a single call that keeps no record.
constexpr const char* TRACKER_SOURCE_FILE = "source/common/ai/npcai/util/bosstargettracker";
constexpr int32_t FIREWORK_ITEM_TYPE = 3;
constexpr float FIREWORK_LAUNCH = -1.0f;

}  // namespace

void tTargetTracker::SetTarget(cGameActor* actor, float weight) {
    mWeight = ClampF(weight, 0.0f, 1.0f);
    // The weight is taken over even for the same actor, but the timers and the smoothed position
    // restart just on a change, so repeated calls do not disturb the tracking.
    if (mActor.Get() == actor) return;
    mActor = tActorHandle::Of(actor);
    // Starting at the new target's position avoids a slide across from the old one.
    if (actor != nullptr) mSmoothed = actor->GetStatusInfo().GetPosition();
    mVisibleTime = 0.0f;
    mHiddenTime = 0.0f;
}

void tTargetTracker::Update(float seconds, bool visible) {
    const cGameActor* actor = mActor.Get();
    if (visible && actor != nullptr) {
        UpdateSeenAt(seconds, actor->GetStatusInfo().GetPosition());
        return;
    }
    // Also reached when the handle no longer yields an actor, whatever visible says. The smoothing
    // goes on towards the last seen position.
    mHiddenTime += seconds;
    mVisibleTime = 0.0f;
    // The weight is a public field a logic may write: outside 0 to 1 the error would grow each update.
    const float weight = ClampF(mWeight, 0.0f, 1.0f);
    mSmoothed = mSmoothed * (1.0f - weight) + mLastSeen * weight;
}

void tTargetTracker::UpdateSeenAt(float seconds, const COORD3& seen) {
    mLastSeen = seen;
    mVisibleTime += seconds;
    mHiddenTime = 0.0f;
    const float weight = ClampF(mWeight, 0.0f, 1.0f);
    // The blend is per call, not per second: with weight 0.25 and a target at 8, a value of 0
    // becomes 2, then 3.5.
    mSmoothed = mSmoothed * (1.0f - weight) + mLastSeen * weight;
}

void tTargetTracker::FollowAt(float seconds, const COORD3& seen) {
    // Here the weight acts as a rate per second: 2 over 0.1 s blends by 0.2. Over 0.7 s it would
    // be 1.4, and the clamp makes it land on the target instead of passing it.
    const float step = ClampF(mWeight * seconds, 0.0f, 1.0f);
    mLastSeen = seen;
    mVisibleTime += seconds;
    mHiddenTime = 0.0f;
    mSmoothed = mSmoothed * (1.0f - step) + mLastSeen * step;
}

// ---- The attached effect ----

void AttachedEffectAxes(const COORD3& direction, COORD3 axes[3]) {
    const float length = std::sqrt(Dot(direction, direction));
    // A zero direction cannot be scaled to unit length, so the world axes stand in.
    if (!(length > 0.0f)) {
        axes[0] = COORD3(1.0f, 0.0f, 0.0f);
        axes[1] = COORD3(0.0f, 1.0f, 0.0f);
        axes[2] = COORD3(0.0f, 0.0f, 1.0f);
        return;
    }
    const COORD3 forward = direction * (1.0f / length);
    // Up completes the frame unless the direction runs (nearly) along it; then x does.
    const COORD3 helper = std::fabs(forward.y) < 0.99f ? COORD3(0.0f, 1.0f, 0.0f) : COORD3(1.0f, 0.0f, 0.0f);
    COORD3 side = Cross(helper, forward);
    // The helper is chosen away from the direction, so the cross product is at least about 0.14
    // long and the division stays finite.
    side = side * (1.0f / std::sqrt(Dot(side, side)));
    COORD3 second = Cross(forward, side);
    // Happens just with the x helper, for a nearly vertical direction whose x and y share a sign.
    // Turning both axes round keeps the frame's handedness; turning one would mirror the effect.
    if (second.y < 0.0f) {
        second = second * -1.0f;
        side = side * -1.0f;
    }
    axes[0] = side;
    axes[1] = second;
    axes[2] = forward;
}

bool tAttachedEffect::Start(cScene* /*scene*/, const void* object, const char* particle, int32_t flags) {
    mParticles = &cParticleEffectManager::Instance();
    // Cleared before the checks, so a failed start leaves a record on which Update and Stop do
    // nothing.
    mHandle = -1;
    mPosition = COORD3(0.0f, 0.0f, 0.0f);
    mDirection = COORD3(0.0f, 0.0f, 0.0f);
    if (particle == nullptr) return false;
    const int32_t index = mParticles->FindEffect(particle);
    if (index < 0) return false;
    // The effect starts at the origin with a zero direction; Update gives it its real place.
    mHandle = mParticles->StartEffect(index, object, mPosition, mDirection, flags, 0);
    return mHandle != -1;
}

void tAttachedEffect::Update(const COORD3& position, const COORD3& direction) {
    if (mHandle == -1 || mParticles == nullptr) return;
    COORD3 axes[3];
    AttachedEffectAxes(direction, axes);
    mPosition = position;
    mDirection = direction;
    mParticles->SetTransform(mHandle, position, axes);
}

void tAttachedEffect::Stop() {
    if (mHandle != -1 && mParticles != nullptr) mParticles->StopEffect(mHandle);
    // Forgetting the handle makes a second Stop harmless and ends the updates.
    mHandle = -1;
}

// ---- The firework explosion ----

int32_t SpawnFireworkExplosion(cDynamicProp* fireworks, const COORD3& offset) {
    // In an online session just the host spawns; elsewhere the result is -1, the same as for a
    // failure.
    if (fireworks == nullptr || !IsHostOrOffline()) return -1;
    const tPropTransform* transform = fireworks->GetEmbeddedRecord();
    cScene* scene = fireworks->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (transform == nullptr || environment == nullptr) return -1;
    const COORD3 at = transform->mPosition + offset;
    tPropSpawnRequest request;
    request.Set(FIREWORK_EXPLOSION_PROP, at, 0, FIREWORK_ITEM_TYPE);
    const int32_t id = environment->RequestSpawnProp(request, TRACKER_SOURCE_FILE, __LINE__);
    // Nothing was spawned: there is no prop to light.
    if (id == -1) return -1;
    auto* prop = dynamic_cast<cDynamicProp*>(environment->GetPropByInstanceId(id));
    // The spawn request succeeded even if the prop cannot be found as a dynamic prop, so the id is
    // still returned, without the flag, texture or throw.
    if (prop == nullptr) return id;
    if (tPropTransform* own = prop->GetEmbeddedRecord()) own->mFlag |= FIREWORK_RENDER_FLAG;
    prop->SetPosition(at);
    prop->LoadAlternateTexture(0);
    // The throw needs a physics body and is made with no throwing actor.
    if (prop->GetPhysicsObject() != nullptr) ai->GetHandlerServices().ThrowPropFromActor(nullptr, prop, FIREWORK_LAUNCH);
    return id;
}
