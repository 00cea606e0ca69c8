#include "source/common/ai/environmentmanager/propslifehandler.h"

#include <algorithm>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {
constexpr uint32_t FLAG_LOOSE = 0x2;
constexpr uint32_t FLAG_NOT_AGED = 0x1000000;
// The low four bits of FLAG2, all set: the prop breaks with its effects.
constexpr uint32_t BREAKS_WITH_EFFECTS = 0xF;
// The collision mask of a fading prop: objects of type 1, the static world.
constexpr uint32_t FADING_MASK = 1;
// The killer's state in which its move does not hold the prop back.
}  // namespace

void cPropsLifeHandler::SetMode(cDynamicProp& prop, int32_t mode) {
    prop.mLifeState = mode;
    if (prop.mTransform == nullptr) return;
    if (mode == LIFE_DYING)
        prop.mTransform->mFlag2 |= FLAG2_DYING;
    else
        prop.mTransform->mFlag2 &= ~FLAG2_DYING;
}

void cPropsLifeHandler::ScheduleDeath(cGameActor* killer, cDynamicProp& prop, float delay, bool fade, float now) {
    const int32_t slot = prop.GetSlot();
    if (slot < 0 || slot >= NUM_SLOTS) return;
    // A prop the killer holds in its move dies only once the move is over; an idle killer makes no move.
    if (killer != nullptr && prop.GetParentAsActor() == killer && !killer->GetStatusInfo().IsInAnimStateSet37())
        delay = std::max(delay, GetAnimTimeLeft(killer->GetAnimController(0)));
    SetMode(prop, LIFE_DYING);
    mLives[slot] = {now, now + delay, fade, std::min(delay, MAX_FADE_SECONDS), killer};
}

cPropsLifeHandler::eCheck cPropsLifeHandler::CheckDyingProp(cScene* scene, cDynamicProp& prop, float now,
                                                            bool targetedByBullet) {
    const int32_t slot = prop.GetSlot();
    if (slot < 0 || slot >= NUM_SLOTS || prop.mTransform == nullptr || prop.mLifeState != LIFE_DYING)
        return CHECK_NOTHING;
    const uint32_t flag2 = prop.mTransform->mFlag2;
    if ((flag2 & FLAG2_DYING) == 0 || (flag2 & FLAG2_PENDING_DESTROY) != 0) return CHECK_NOTHING;
    cPhysicsObject* body = prop.GetPhysicsObject();
    if (scene != nullptr && body != nullptr) scene->StopTimedEffectsOf(body);
    const tPropLife& life = mLives[slot];
    const float remaining = life.mEndTime - now;
    if (remaining <= 0.0f) return targetedByBullet ? CHECK_NOTHING : CHECK_REMOVE;
    if (!life.mFade || life.mFadeDuration < remaining || life.mFadeDuration <= 0.0f) return CHECK_NOTHING;
    prop.mFadeAlpha = std::clamp(remaining / life.mFadeDuration, 0.0f, 1.0f);
    // A prop fading away stops being in the way: it meets the static world only.
    if (prop.mFadeAlpha < SOLID_ALPHA && body != nullptr && body->mMask != FADING_MASK) {
        body->mMask = FADING_MASK;
        body->UpdateCollisionFilterFull();
    }
    return CHECK_FADING;
}

void cPropsLifeHandler::ConfirmRemovalSent(cDynamicProp& prop) { SetMode(prop, LIFE_REMOVAL_REQUESTED); }

void cPropsLifeHandler::BeginFrame() {
    mCandidate = nullptr;
    mLooseCount = 0;
}

void cPropsLifeHandler::CountLooseProp(cDynamicProp& prop) {
    const tDynamicPropTransform* transform = prop.GetDynamicTransform();
    if (transform == nullptr || (transform->mFlag & FLAG_LOOSE) == 0 ||
        (transform->mFlag3 & cDebrisLimiter::FLAG3_DEBRIS) != 0)
        return;
    ++mLooseCount;
    if ((transform->mFlag & FLAG_NOT_AGED) != 0) return;
    if (mCandidate == nullptr || prop.mHighlightTime < mCandidate->mHighlightTime) mCandidate = &prop;
}

cDynamicProp* cPropsLifeHandler::LimitLooseProps(float now) {
    if (mLooseCount <= MAX_LOOSE_PROPS || mCandidate == nullptr) return nullptr;
    cDynamicProp* victim = mCandidate;
    ScheduleDeath(nullptr, *victim, 0.0f, false, now);
    const tPropHandle handle = tPropHandle::Of(victim);
    if (handle.mSlot == mLastVictim.mSlot && handle.mGeneration == mLastVictim.mGeneration && mLastVictim.IsSet()) {
        // A prop that does not go away stops being picked.
        if (++mRepeatCount > MAX_REPEATS) victim->mHighlightTime = now;
    } else {
        mLastVictim = handle;
        mRepeatCount = 1;
    }
    return victim;
}

// ---- The environment manager's side ----

void cEnvironmentManager::KillProp(cDynamicProp* prop, float delay, bool fade, bool breakage) {
    if (prop == nullptr || prop->mTransform == nullptr) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (breakage && (prop->mTransform->mFlag2 & BREAKS_WITH_EFFECTS) == BREAKS_WITH_EFFECTS && ai != nullptr)
        if (cAVManager* av = ai->GetAVManager()) av->PropBreakEffect(prop);
    if (prop->mModelInstance != nullptr) prop->PlayAnimation(PROP_HIT_ANIMATION, 0, 0, PROP_HIT_ANIMATION_KEY, false);
    // Killed by no one: the callers end props they own or that broke.
    const float now = GetLifeClock();
    mLifeHandler.ScheduleDeath(nullptr, *prop, delay, fade, now);
    cDynamicPropExtension* extension = prop->GetExtension();
    if (extension == nullptr) return;
    if (cDynamicProp* parent = extension->mParentLink.mParent.GetProp()) {
        cDynamicPropExtension* parentExtension = parent->GetExtension();
        tParentLink* slots = parentExtension != nullptr ? parentExtension->GetAttachSlots() : nullptr;
        for (int32_t i = 0; slots != nullptr && i < parentExtension->GetNumAttachSlots(); ++i)
            if (slots[i].mChild.GetProp() == prop) slots[i].mChild.Clear();
        prop->DetachFromParent(parent);
    }
    // The prop a weapon carries with it dies with the weapon, unless someone holds the weapon and it
    // is not attached.
    cPlayerWeapon* weapon = extension->AsPlayerWeapon();
    cDynamicProp* companion = weapon != nullptr ? weapon->GetLinkedPropA() : nullptr;
    const bool attached = (extension->mStateFlags & cDynamicPropExtension::STATE_ATTACHED) != 0;
    if (companion != nullptr && (attached || prop->GetOwnerActor() == nullptr))
        mLifeHandler.ScheduleDeath(nullptr, *companion, delay, fade, now);
}

float cEnvironmentManager::GetLifeClock() const {
    cScene* scene = GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cEnvironmentManager::SendPropRemoval(cDynamicProp& prop) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cPropActionBroadcastEvent event;
    event.mAction = 8;  // remove
    event.mProp = &prop;
    event.mRoutingMode = BROADCAST_NORMAL;
    if (broadcasts == nullptr || !event.CanSend(scene)) return false;
    broadcasts->Broadcast(event, "propslifehandler", 213);
    return true;
}

void cEnvironmentManager::UpdatePropLives() {
    const float now = GetLifeClock();
    mLifeHandler.BeginFrame();
    for (cProp* slot : mProps) {
        if (slot == nullptr) continue;
        auto* prop = static_cast<cDynamicProp*>(slot);
        mLifeHandler.CountLooseProp(*prop);
        if (mLifeHandler.CheckDyingProp(GetScene(), *prop, now, IsPropTargetedByBullet(prop)) !=
            cPropsLifeHandler::CHECK_REMOVE)
            continue;
        // An unsent request leaves the prop dying, so the next frame asks again.
        if (SendPropRemoval(*prop)) mLifeHandler.ConfirmRemovalSent(*prop);
    }
    mLifeHandler.LimitLooseProps(now);
}
