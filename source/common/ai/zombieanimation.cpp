// A zombie's animation: one animation at a time from its kind's node with one outgoing animation
// blending out, the time, blend and event windows, the root motion that moves the zombie, head tracking,
// the pose built from the two slots and the entry each rendered zombie hands the renderer.
#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr float BLEND_EPSILON = 1e-20f;
// Played as the wander animation when the zombie has neither an override set nor a set of its own.
constexpr uint32_t NO_WANDER_SET_KEY = 0x20c9ed62;
// Head tracking.
constexpr float MAX_YAW = 0.9599311f;
// Radians, as the other head limits: about 10 degrees down, 55 degrees up, and 55 degrees to
// either side for yaw.
constexpr float MIN_PITCH = -0.1745329f;
constexpr float MAX_PITCH = 0.9599311f;
// Radians a second, about 150 degrees. At a step of 1/60 s the head turns by at most about 0.044.
constexpr float MAX_LOOK_RATE = 2.6179938f;
// Compared with the absolute yaw and pitch added together; at or below it the pose is left as
// built.
constexpr float LOOK_ACTS_ABOVE = 0.02f;
constexpr float LOOK_HEIGHT_DROP = 0.1f;
// The head of the zombie skeleton and the bones that turn with it.
constexpr int32_t NECK_BONE = 14;
constexpr int32_t HEAD_BONE = 15;
constexpr int32_t HEAD_END_BONE = 16;
// While this event is active the zombie tracks nothing and its head eases back to straight ahead.
constexpr uint32_t NO_LOOK_EVENT = 0x4845d6e6;
// While one of these animations is current the head still turns sideways toward the target, but
// its pitch goes back to 0.
constexpr uint32_t YAW_ONLY_KEYS[] = {0x6ccef107, 0x9b986666, 0xd9ed990a, 0xfb6276ab, 0x11c21307};
// A standing head's height above the feet: the targets' look heights are the probes' to give.
constexpr float TARGET_LOOK_HEIGHT = 1.5240185f;
// Remote smoothing.
constexpr float SMOOTHING_SHARE = 0.25f;
// Squared, so it is compared with the squared step. The step is a quarter of the gap, so a
// snapshot moves the zombie only from a gap of about 0.4 up.
constexpr float SMOOTHING_MIN_STEP_SQ = 0.010000001f;
constexpr int32_t NO_SMOOTHING_MINIGAMES[] = {1, 9};
constexpr float ZOMBIE_HEIGHT = 1.8288221f;

cZombieManager* ManagerOf(const cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

cZombieAssetAnimManager* AnimsOf(const cScene* scene) {
    cZombieManager* manager = ManagerOf(scene);
    return manager != nullptr ? manager->GetAnimManager() : nullptr;
}

QUAT HeadingRotation(float heading) { return QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false); }

// A missing animation counts as length 0, which makes the callers treat it as having no time to
// run.
float Length(const tAnimation* animation) { return animation != nullptr ? animation->mDuration : 0.0f; }

// The slot's animation sampled at its time into its instance's joints (once per time), with the root
// joint's translation kept beside them.
tPoseJoint* Sample(tZombieAnimSlot& slot) {
    tZombieAnimController* instance = slot.mInstance;
    cAnimationPoser* poser = instance != nullptr ? instance->mPoser : nullptr;
    if (poser == nullptr || slot.mResource == nullptr || poser->GetJointCount() <= 0) return nullptr;
    // A one-shot animation's time can run past its end, and clamping it here holds the last frame.
    const float time = std::clamp(slot.mTime, 0.0f, std::max(Length(slot.mResource), 0.0f));
    // The joints are sampled anew only when the time differs. Code that changes the joints in
    // place or switches the animation must set mSampledTime to -1, or the old joints are taken as
    // current.
    if (instance->mSampledTime != time) {
        poser->SampleAnimation(time, slot.mResource);
        const COORD3& root = poser->GetJoints()[0].mTranslation;
        // Kept apart from the joints because BuildPose zeroes the root joint's x and z, while root
        // motion still needs them.
        instance->mSampledRoot[0] = root.x;
        instance->mSampledRoot[1] = root.y;
        instance->mSampledRoot[2] = root.z;
        instance->mSampledTime = time;
    }
    return poser->GetJoints();
}

COORD3 SampledRoot(const tZombieAnimController& instance) {
    return COORD3(instance.mSampledRoot[0], instance.mSampledRoot[1], instance.mSampledRoot[2]);
}

// The root's translation at a time of the slot's animation, the sample left at that time.
COORD3 RootAt(tZombieAnimSlot& slot, float time) {
    // The slot needs an instance that can be sampled, as the result of Sample is not looked at
    // here. The slot's time is put back, but joints and kept root stay at the asked time, so the
    // caller has to sample again.
    const float saved = slot.mTime;
    slot.mTime = time;
    Sample(slot);
    slot.mTime = saved;
    return SampledRoot(*slot.mInstance);
}

// A displacement in the zombie's frame at a heading, in the world (headings from +z toward +x).
COORD3 ToWorld(const COORD3& local, float heading) {
    // At a heading of a quarter turn c is 0 and s is 1, so a local step of (0, 0, 1) becomes (1,
    // 0, 0). The height is dropped.
    const float c = std::cos(heading), s = std::sin(heading);
    return COORD3(local.x * c + local.z * s, 0.0f, -local.x * s + local.z * c);
}

// The state graph's reference of the animation a slot plays, whose event objects the zombie side runs:
// their windows are in frames of the reference's data rate, the slot's time in seconds.
const cAnimRef* StateGraphRefOf(const tZombieAnimSlot& slot) {
    if (slot.mEntry == nullptr || slot.mNode == nullptr) return nullptr;
    const cAnimRef* ref = FindZombieAnimRef(slot.mNode->mId, *slot.mEntry);
    // The callers multiply times by this rate, so a reference with a zero, negative or non-finite
    // rate is treated as none.
    return ref != nullptr && ref->mDataRate > 0.0f && std::isfinite(ref->mDataRate) ? ref : nullptr;
}

bool IsYawOnlyKey(uint32_t key) {
    for (uint32_t k : YAW_ONLY_KEYS)
        if (k == key) return true;
    return false;
}

float MoveToward(float value, float target, float step) {
    if (target > value) return std::min(target, value + step);
    return std::max(target, value - step);
}

}  // namespace

// ---- Playing ----

int32_t cZombieInfo::GetAnimNode() const { return GetZombieKindInfo(GetKind()).mDefaultAnimNode; }

// Returns the first animation with the key, so a second one with the same key in a node is never
// reached.
const tZombieNodeAnimation* cZombieInfo::FindAnimation(const tZombieAnimNode* node, uint32_t key) {
    if (node == nullptr) return nullptr;
    for (int32_t i = 0; i < node->mCount; ++i)
        if (node->mAnimations[i].mKey == key) return &node->mAnimations[i];
    return nullptr;
}

// Puts the animation in slot 0 and moves what played there to the blend slot, or cuts when no
// blend is wanted or no extra controller is free. AdvanceAnimation then runs the time and weights,
// and BuildPose mixes both slots.
void cZombieInfo::PlayAnimation(int32_t nodeId, uint32_t key, float start, bool withBody) {
    cZombieManager* manager = ManagerOf(mScene);
    const tZombieAnimNode* node = FindZombieAnimNode(nodeId);
    const tZombieNodeAnimation* entry = FindAnimation(node, key);
    const tAnimation* resource = entry != nullptr && manager != nullptr
                                     ? ResolveZombieAnimation(manager->GetAnimBanks(), *entry)
                                     : nullptr;
    // An animation that cannot be found or loaded changes nothing: what plays goes on.
    if (resource == nullptr) return;
    // Written before the tests below, so the key is noted even when the zombie has no animation
    // info to play it with.
    if (mUpdateInfo != nullptr) mUpdateInfo->mCurrentAnimation = key;
    cZombieAssetAnimManager* anims = manager->GetAnimManager();
    if (mAnimInfo == nullptr || anims == nullptr) return;
    tZombieAnimInfo& info = *mAnimInfo;
    tZombieAnimSlot& slot = info.mSlots[0];
    // A looping animation that plays already goes on where it is.
    if (slot.mEntry == entry && slot.mLooping && slot.mInstance != nullptr) return;

    // Has to run while slot 0 still holds the old entry and time. Afterwards the open events of
    // the old animation could no longer be found and would stay active.
    EndAnimEvents(0);
    // A copy, because slot 0 is overwritten below while the blend slot still needs the old entry,
    // resource and time.
    const tZombieAnimSlot outgoing = slot;
    if (slot.mInstance != nullptr) anims->ReleaseController(slot.mInstance);
    slot.mInstance = anims->AcquireController();
    if (slot.mInstance == nullptr || AcquirePoseBuffer() == nullptr) return;
    const cAnimationPoser* preposed = mAnimSetItem != nullptr ? mAnimSetItem->mPrePosedIdleInstance : nullptr;
    if (mCopyPrePosedIdle && preposed != nullptr && slot.mInstance->mPoser != nullptr)
        slot.mInstance->mPoser->CopyPlaybackState(*preposed);
    mCopyPrePosedIdle = false;

    // Blending out what played: not from nothing, nor for an updating zombie that is not burning
    // after a ledge or in a taking-damage state asked to cut.
    const bool burning = mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::BURNING);
    bool blend = outgoing.mResource != nullptr;
    if (blend && GetUpdating() && mUpdateInfo != nullptr && !burning) {
        // While taking damage a blend time of exactly 0 asks for a cut; in the other states only
        // coming from the ledge state cuts.
        if (GetState() == ZOMBIESTATE_TAKINGDAMAGE)
            blend = mUpdateInfo->mBlendTime != 0.0f;
        else
            blend = mUpdateInfo->mPreviousState != ZOMBIESTATE_LEDGE;
    }
    tZombieAnimSlot& out = info.mSlots[tZombieAnimInfo::BLEND_SLOT];
    if (blend) {
        const bool taken = info.mBlend == nullptr;
        if (taken) info.mBlend = anims->AcquireExtraController();
        blend = info.mBlend != nullptr;
        // When a blend is already running, the more visible animation should blend out. With A
        // fading into B and C asked for, a blend weight of 0.7 leaves A in the blend slot and B is
        // dropped; at 0.3 B takes A's place. B also stays out if it is the entry already there,
        // unless that entry is the new one too.
        if (blend && (taken || (info.mBlendWeight < 0.5f && (outgoing.mEntry != out.mEntry || entry == out.mEntry)))) {
            out = outgoing;
            out.mInstance = info.mBlend;
            if (info.mBlend->mPoser != nullptr && outgoing.mInstance != nullptr && outgoing.mInstance->mPoser != nullptr)
                info.mBlend->mPoser->CopyPlaybackState(*outgoing.mInstance->mPoser);
            // The controller may hold joints sampled for another animation, and -1 matches no
            // clamped time, so the next Sample is forced.
            info.mBlend->mSampledTime = -1.0f;
        }
    }
    if (blend) {
        // Also for a blend that was running: the weight starts again from full for the new pair.
        info.mBlendWeight = 1.0f;
        out.mRootMotion = COORD3(0.0f, 0.0f, 0.0f);
        out.mRootMotionHeading = 0.0f;
        info.mBlend->mState = static_cast<int32_t>(out.mAnimation);
        info.mBlend->mTime = out.mTime;
    } else {
        // The extra controller goes back and the blend slot is emptied, but it keeps slot 0's
        // root, so both slots stand at the same place when the next blend starts.
        if (info.mBlend != nullptr) anims->ReleaseExtraController(info.mBlend);
        info.mBlend = nullptr;
        info.mBlendWeight = 0.0f;
        out = tZombieAnimSlot();
        out.mRootPosition = slot.mRootPosition;
        out.mRootHeading = slot.mRootHeading;
    }

    slot.mResource = resource;
    slot.mEntry = entry;
    slot.mNode = node;
    slot.mLooping = entry->mLooping;
    // A non-finite start would spread into the sample time and the event windows, so it begins at
    // 0.
    slot.mTime = std::isfinite(start) ? start : 0.0f;
    slot.mWeight = blend ? 0.0f : 1.0f;
    // Only the last motion is cleared. The slot's root position and heading stay, so the new
    // animation carries on from where the zombie stands.
    slot.mRootMotion = COORD3(0.0f, 0.0f, 0.0f);
    slot.mRootMotionHeading = 0.0f;
    slot.mHoldTime = 0.0f;
    slot.mAnimation = key;
    // Marks that there is no earlier root sample. Without it the first step would count the gap
    // between the two animations' roots as movement.
    slot.mLastRootTime = -1.0f;
    slot.mInstance->mState = static_cast<int32_t>(key);
    slot.mInstance->mTime = slot.mTime;
    slot.mInstance->mSampledTime = -1.0f;
    if (cAnimationPoser* poser = slot.mInstance->mPoser) {
        poser->SetAnimationKeepTime(resource);
        poser->mLooping = slot.mLooping ? 1 : 0;
        poser->mTime = slot.mTime;
    }
    mAnimSlotFinished = false;

    // Only an updating zombie may get a physics body here, and one that already has a body keeps
    // it.
    if (withBody) {
        if (!GetUpdating())
            dbAssertFailed("GetUpdating()", __FILE__, __LINE__);
        else if (mPhysicsProxy == nullptr)
            AcquirePhysicsBody();
    }
    info.mChanged = true;
    if (IsLocallyOwned() && mDeadReckonInfo != nullptr)
        mDeadReckonInfo->mFlags &= ~tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK;
}

void cZombieInfo::PlayGenericAnim(uint32_t key) {
    mGenericAnim = key;
    // Cleared here as well, since PlayAnimation returns before its own reset when the animation is
    // missing or already looping.
    mAnimSlotFinished = false;
    PlayAnimation(GetAnimNode(), key, 0.0f, true);
    mNextAnimStartTime = 0.0f;
    if (mUpdateInfo != nullptr) mUpdateInfo->mAnimationActive = true;
}

void cZombieInfo::PlayWanderAnimation() {
    // An override set on the update info goes before the zombie's own set.
    const cZombieAnimSetItem* set =
        mUpdateInfo != nullptr && mUpdateInfo->mOverrideAnimSet != nullptr ? mUpdateInfo->mOverrideAnimSet : mAnimSetItem;
    const uint32_t key = set != nullptr ? static_cast<uint32_t>(set->mWanderAnimation) : NO_WANDER_SET_KEY;
    // The blind sets' wander with an attached prop belongs to the zombie events manager's special sets.
    PlayAnimation(GetAnimNode(), key, mNextAnimStartTime, true);
    // The start time serves one animation; left standing it would also offset the next one.
    mNextAnimStartTime = 0.0f;
    if (mUpdateInfo != nullptr) mUpdateInfo->mAnimationActive = true;
}

// ---- Time, blend and events ----

void cZombieInfo::AdvanceAnimation(float dt) {
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (mAnimInfo == nullptr || !(dt > 0.0f) || !std::isfinite(dt)) return;
    // The partner sync of grapples belongs to the grapple's animation; the zombie runs on its own time.
    AdvanceBlend(dt);
    // In ragdoll mode 3 the time of slot 0 still runs, but its events are not fired.
    const bool ragdollAnimated =
        mUpdateInfo != nullptr && mUpdateInfo->mRagdoll != nullptr && mUpdateInfo->mRagdoll->mMode == 3;
    const float speed = mUpdateInfo != nullptr ? mUpdateInfo->mSpeedFactor : 1.0f;
    const float slowdown = mUpdateInfo != nullptr ? std::clamp(mUpdateInfo->mSlowdown, 0.0f, 1.0f) : 0.0f;
    for (int32_t n = 0; n < tZombieAnimInfo::NUM_SLOTS; ++n) {
        tZombieAnimSlot& slot = mAnimInfo->mSlots[n];
        if (slot.mInstance == nullptr) continue;
        // The hold counts down in real time, untouched by speed or slowdown. In the call where it
        // reaches 0 the animation moves on by the whole dt.
        slot.mHoldTime = std::max(0.0f, slot.mHoldTime - dt);
        const float length = Length(slot.mResource);
        // A slot at or past its end stands still. For a looping one that lasts until
        // AdvanceAnimEvents has wrapped it, so that has to run between two advances.
        if (slot.mHoldTime > 0.0f || slot.mResource == nullptr || !(slot.mTime < length)) continue;
        const float rate = slot.mNode != nullptr ? slot.mNode->mRate : 1.0f;
        // For example dt 0.1 at rate 1, speed 2 and slowdown 0.5 gives a step of 0.1. A slowdown
        // of 1 gives 0 and the slot is skipped.
        const float step = dt * rate * speed * (1.0f - slowdown);
        if (!(step > 0.0f) || !std::isfinite(step)) continue;
        const float from = slot.mTime;
        slot.mTime += step;
        mAnimInfo->mChanged = true;
        // The time may have gone past the end by now; the events up to it fire here and those
        // after the wrap in AdvanceAnimEvents.
        if (n == 0 && !ragdollAnimated) FireAnimEvents(0, from, slot.mTime);
        if (n == 0 && !slot.mLooping && slot.mTime >= length) mAnimSlotFinished = true;
    }
}

// Raises slot 0's weight and keeps the blend weight at one minus it. From 0, a dt of 0.05 with a
// blend time of 0.2 gives 0.25 and 0.75.
void cZombieInfo::AdvanceBlend(float dt) {
    if (mAnimInfo == nullptr) return;
    tZombieAnimInfo& info = *mAnimInfo;
    tZombieAnimSlot& slot = info.mSlots[0];
    // Both are tested because the weight can reach 1 in one call while the extra controller is
    // still held; the next call then gets past this line and gives it back.
    if (info.mBlend == nullptr && slot.mWeight >= 1.0f) return;
    const float asked = mUpdateInfo != nullptr ? mUpdateInfo->mBlendTime : 0.0f;
    const float blendTime = asked > 0.0f ? asked : DEFAULT_BLEND_TIME;
    if (slot.mWeight + dt < 1.0f - BLEND_EPSILON) {
        slot.mWeight = std::min(1.0f, slot.mWeight + dt / blendTime);
        info.mBlendWeight = 1.0f - slot.mWeight;
        return;
    }
    // A blend time that was asked for lasts for one blend; when it ends the default returns.
    if (mUpdateInfo != nullptr) {
        mUpdateInfo->mBlendRequest = false;
        mUpdateInfo->mBlendTime = DEFAULT_BLEND_TIME;
    }
    slot.mWeight = 1.0f;
    info.mBlendWeight = 0.0f;
    if (cZombieAssetAnimManager* anims = AnimsOf(mScene); anims != nullptr && info.mBlend != nullptr)
        anims->ReleaseExtraController(info.mBlend);
    info.mBlend = nullptr;
    tZombieAnimSlot& out = info.mSlots[tZombieAnimInfo::BLEND_SLOT];
    // Emptying the slot would also reset its root to the default, so position and heading are
    // carried over by hand.
    const COORD3 root = out.mRootPosition;
    const float heading = out.mRootHeading;
    out = tZombieAnimSlot();
    out.mRootPosition = root;
    out.mRootHeading = heading;
}

void cZombieInfo::AdvanceAnimEvents() {
    if (mAnimInfo == nullptr) return;
    for (int32_t n = 0; n < tZombieAnimInfo::NUM_SLOTS; ++n) {
        tZombieAnimSlot& slot = mAnimInfo->mSlots[n];
        const float length = Length(slot.mResource);
        if (slot.mInstance == nullptr || !slot.mLooping || !(length > 0.0f) || slot.mTime < length) continue;
        slot.mTime = std::clamp(slot.mTime - length, 0.0f, length);
        mAnimInfo->mChanged = true;
        if (n == 0) FireAnimEvents(0, 0.0f, slot.mTime);
    }
}

void cZombieInfo::FireAnimEvents(int32_t n, float from, float to) {
    if (mAnimInfo == nullptr || n < 0 || n >= tZombieAnimInfo::NUM_SLOTS) return;
    const tZombieAnimSlot& slot = mAnimInfo->mSlots[n];
    const tZombieNodeAnimation* entry = slot.mEntry;
    for (int32_t i = 0; entry != nullptr && i < entry->mEventCount; ++i) {
        const tZombieAnimEvent& event = entry->mEvents[i];
        if (event.mStart >= from && event.mStart < to) OnAnimEvent(event.mEvent, ANIM_EVENT_START);
        if (event.mStart <= to && event.mEnd >= from) OnAnimEvent(event.mEvent, ANIM_EVENT_ACTIVE);
        if (event.mEnd >= from && event.mEnd < to) OnAnimEvent(event.mEvent, ANIM_EVENT_END);
    }
    // Times are seconds here and data frames in the reference: at a rate of 30, 0.5 s is frame 15.
    if (const cAnimRef* ref = StateGraphRefOf(slot))
        DriveZombieEvents(*ref, from * ref->mDataRate, to * ref->mDataRate, this);
}

// Ends the events open at the slot's time, so none stays active when the animation is cut short.
// An event from 0.2 to 0.6 is ended at time 0.4, one starting at 0.5 is not.
void cZombieInfo::EndAnimEvents(int32_t n) {
    if (mAnimInfo == nullptr || n < 0 || n >= tZombieAnimInfo::NUM_SLOTS) return;
    const tZombieAnimSlot& slot = mAnimInfo->mSlots[n];
    for (int32_t i = 0; slot.mEntry != nullptr && i < slot.mEntry->mEventCount; ++i) {
        const tZombieAnimEvent& event = slot.mEntry->mEvents[i];
        if (event.mStart <= slot.mTime && event.mEnd > slot.mTime) OnAnimEvent(event.mEvent, ANIM_EVENT_END);
    }
    if (const cAnimRef* ref = StateGraphRefOf(slot)) EndZombieEventsAt(*ref, slot.mTime * ref->mDataRate, this);
}

void cZombieInfo::StartAnimEvents(int32_t n) {
    if (mAnimInfo == nullptr || n < 0 || n >= tZombieAnimInfo::NUM_SLOTS) return;
    const tZombieAnimSlot& slot = mAnimInfo->mSlots[n];
    for (int32_t i = 0; slot.mEntry != nullptr && i < slot.mEntry->mEventCount; ++i) {
        const tZombieAnimEvent& event = slot.mEntry->mEvents[i];
        // An event that begins exactly at the slot's time is left out, because FireAnimEvents
        // includes its lower bound and will start it in the next step.
        if (event.mStart < slot.mTime && event.mEnd >= slot.mTime) OnAnimEvent(event.mEvent, ANIM_EVENT_START);
    }
    if (const cAnimRef* ref = StateGraphRefOf(slot)) BeginZombieEventsAt(*ref, slot.mTime * ref->mDataRate, this);
}

void cZombieInfo::OnAnimEvent(uint32_t event, int32_t phase) {
    // An event already active is not added again, so that one END is enough to clear it. ACTIVE
    // changes no list, but the manager is told of all phases.
    if (phase == ANIM_EVENT_START && !HasActiveAnimEvent(event)) AddActiveAnimEvent(event);
    if (phase == ANIM_EVENT_END) RemoveActiveAnimEvent(event);
    if (cZombieManager* manager = ManagerOf(mScene))
        manager->NoteZombieStep(ZOMBIE_STEP_ANIM_EVENT, this, static_cast<float>(phase));
}

void cZombieInfo::RemoveActiveAnimEvent(uint32_t hash) {
    for (int32_t i = 0; i < mActiveAnimEventCount && i < MAX_ANIM_EVENTS; ++i) {
        if (mActiveAnimEvents[i] != hash) continue;
        // The last event takes the freed place, so the order of the list is not kept. One
        // occurrence is removed per call.
        mActiveAnimEvents[i] = mActiveAnimEvents[mActiveAnimEventCount - 1];
        --mActiveAnimEventCount;
        return;
    }
}

// ---- Root motion and the pose ----

void cZombieInfo::ComputeRootMotion() {
    // Without a change of time since the last run there is no new motion, and the previous and
    // current roots stay as they are.
    if (mAnimInfo == nullptr || mUpdateInfo == nullptr || !mUpdateInfo->mRootMotion || !mAnimInfo->mChanged) return;
    tZombieAnimInfo& info = *mAnimInfo;
    for (tZombieAnimSlot& slot : info.mSlots) {
        if (slot.mResource == nullptr || slot.mInstance == nullptr || Sample(slot) == nullptr) continue;
        // Taken by value, because RootAt below overwrites the instance's kept root.
        const COORD3 now = SampledRoot(*slot.mInstance);
        COORD3 moved(0.0f, 0.0f, 0.0f);
        if (slot.mLastRootTime >= 0.0f) {
            moved = now - slot.mLastRootSample;
            // A wrap went through the end: the rest of the last cycle, then the start of this one.
            if (slot.mTime < slot.mLastRootTime) {
                const COORD3 end = RootAt(slot, Length(slot.mResource));
                const COORD3 begin = RootAt(slot, 0.0f);
                // For a root at 0.9 last time, 1.0 at the end, 0 at the start and 0.05 now, this
                // gives 0.1 + 0.05 = 0.15 where the plain difference would give -0.85.
                moved = (end - slot.mLastRootSample) + (now - begin);
                // RootAt left the joints at time 0; this brings them back to the slot's time for
                // the code that reads them next.
                Sample(slot);
            }
        }
        slot.mLastRootSample = now;
        slot.mLastRootTime = slot.mTime;
        // Only the ground plane's part moves the zombie: the height stays the body's.
        const COORD3 world = ToWorld(moved, slot.mRootHeading);
        slot.mRootMotion = world;
        // The position adds up over time, so a single non-finite sample would spoil it for good.
        // Such a step is left out.
        if (std::isfinite(world.x) && std::isfinite(world.z)) slot.mRootPosition = slot.mRootPosition + world;
    }
    info.mPreviousRootPosition = info.mCurrentRootPosition;
    info.mPreviousRootHeading = info.mCurrentRootHeading;
    info.mCurrentRootPosition = info.mSlots[0].mRootPosition;
    info.mCurrentRootHeading = info.mSlots[0].mRootHeading;
    info.mChanged = false;
}

// Hands the ground position gathered by ComputeRootMotion to the zombie, so it acts on that
// method's last run. The height goes the other way, from the zombie to the slot, which keeps the
// render matrix at the body's height.
void cZombieInfo::ApplyRootMotion() {
    if (mAnimInfo == nullptr || mUpdateInfo == nullptr || !mUpdateInfo->mRootMotion || !mUpdateInfo->mAnimationActive)
        return;
    tZombieAnimSlot& slot = mAnimInfo->mSlots[0];
    const COORD3& position = GetPosition();
    const COORD3 root(slot.mRootPosition.x, position.y, slot.mRootPosition.z);
    if (!std::isfinite(root.x) || !std::isfinite(root.z)) return;
    StorePosition(root);
    slot.mRootPosition.y = position.y;
}

// Uses slot 0's root, not the zombie's stored position; the two can differ until ApplyRootMotion
// has run.
void cZombieInfo::GetRenderMatrix(MATRIX44& out) const {
    if (mAnimInfo == nullptr) {
        out = MATRIX44::FromQuatTranslation(HeadingRotation(mHeading), GetPosition());
        return;
    }
    const tZombieAnimSlot& slot = mAnimInfo->mSlots[0];
    out = MATRIX44::FromQuatTranslation(HeadingRotation(slot.mRootHeading), slot.mRootPosition);
}

// The joint as slot 0's poser holds it, with no parent's transform applied. After BuildPose it
// includes the blend, and the root joint's x and z are 0.
MATRIX44 cZombieInfo::GetAnimBoneTransform(int32_t bone) const {
    const tZombieAnimController* instance = mAnimInfo != nullptr ? mAnimInfo->mSlots[0].mInstance : nullptr;
    const cAnimationPoser* poser = instance != nullptr ? instance->mPoser : nullptr;
    if (poser == nullptr || bone < 0 || bone >= poser->GetJointCount()) return MATRIX44();
    const tPoseJoint& joint = poser->GetJoints()[bone];
    return MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation);
}

// Reads the heading from the head bone's negated third axis. When that axis points almost straight
// up or down its ground part is too short to give an angle, and the zombie's own heading is used.
float cZombieInfo::GetPoseHeading() const {
    const MATRIX44* head = GetBoneMatrix(HEAD_BONE);
    if (head == nullptr) return mHeading;
    const float x = -head->m[2], z = -head->m[10];
    return x * x + z * z > 1e-12f ? std::atan2(x, z) : mHeading;
}

void cZombieInfo::BuildPose(const MATRIX44& world) {
    // A shared pose buffer is not this zombie's alone, so it is never written here.
    if (mAnimInfo == nullptr || mPoseBuffer == nullptr || mSharedPoseBuffer) return;
    tZombieAnimInfo& info = *mAnimInfo;
    tZombieAnimSlot& slot = info.mSlots[0];
    tPoseJoint* joints = Sample(slot);
    if (joints == nullptr) return;
    const int32_t count = slot.mInstance->mPoser->GetJointCount();
    tZombieAnimSlot& out = info.mSlots[tZombieAnimInfo::BLEND_SLOT];
    if (info.mBlend != nullptr && out.mInstance == info.mBlend && info.mBlendWeight > 0.0f) {
        if (const tPoseJoint* outgoing = Sample(out)) {
            // The two posers may have different joint counts; joints beyond the smaller one keep
            // the incoming pose.
            const int32_t both = std::min(count, out.mInstance->mPoser->GetJointCount());
            for (int32_t i = 0; i < both; ++i) {
                TRANSFORM mixed;
                mixed.Interpolate(outgoing[i], joints[i], slot.mWeight);
                // The mix is written over slot 0's own joints, by that slot's weight; the outgoing
                // slot's joints are only read.
                joints[i].mTranslation = mixed.mTranslation;
                joints[i].mRotation = mixed.mRotation;
            }
        }
    }
    // Root motion carries the ground-plane part of the root: the pose stands on the render matrix.
    joints[0].mTranslation.x = 0.0f;
    joints[0].mTranslation.z = 0.0f;
    // The joints now hold the mixed pose with a moved root. Without this, another build at the
    // same time would take them as a fresh sample and blend them a second time.
    slot.mInstance->mSampledTime = -1.0f;
    mPoseBuffer->SetFromJoints(world, joints, count);
}

bool cZombieInfo::HasAnimationToSample(int32_t slot) const {
    if (mAnimInfo == nullptr || slot < 0 || slot >= tZombieAnimInfo::NUM_SLOTS) return false;
    const tZombieAnimSlot& entry = mAnimInfo->mSlots[slot];
    if (entry.mResource == nullptr || entry.mInstance == nullptr || entry.mInstance->mPoser == nullptr) return false;
    // The outgoing slot is only sampled while its blend runs.
    return slot == 0 || (mAnimInfo->mBlend != nullptr && entry.mInstance == mAnimInfo->mBlend && mAnimInfo->mBlendWeight > 0.0f);
}

void cZombieInfo::SampleAnimationSlot(int32_t slot, bool onMainThread) {
    if (!HasAnimationToSample(slot)) return;
    tZombieAnimSlot& entry = mAnimInfo->mSlots[slot];
    // Off the main thread the sample is taken only if the poser already has its decompression
    // buffer, so PrepareAnimationSlot has to come first. Otherwise nothing is sampled here.
    if (onMainThread || entry.mInstance->mPoser->GetDecompressionBuffer() != nullptr) Sample(entry);
}

bool cZombieInfo::PrepareAnimationSlot(int32_t slot) {
    if (!HasAnimationToSample(slot)) return false;
    cAnimationPoser& poser = *mAnimInfo->mSlots[slot].mInstance->mPoser;
    poser.AcquireDecompressionBuffer(poser.GetChannelInfo());
    return poser.GetDecompressionBuffer() != nullptr;
}

// Adds at most one pose job and returns the new count. Root motion is computed first, so the job's
// matrix has this step's position. A full or missing job array leaves the count as it was, and the
// zombie gets no job.
int32_t cZombieInfo::FinishAnimation(cScene*, float, tZombiePoseJob* jobs, int32_t count, int32_t capacity) {
    if (mSharedPoseBuffer)
        dbAssertFailed("mSharedPoseBuffer == false && \"Zombies updating into shared pose buffers will cause bad "
                       "things to happen\"",
                       __FILE__, __LINE__);
    ComputeRootMotion();
    // A severed piece still linked to its parent separates once its ragdoll runs.
    if (mUpdateInfo != nullptr && mUpdateInfo->mRagdoll != nullptr && mUpdateInfo->mSeveredParent != nullptr)
        ReleaseSeveredPiece();
    // The ragdoll's blend from the animation and its settling are the ragdoll's own rules.
    if (mUpdateInfo == nullptr || !mUpdateInfo->mAnimationActive || mPoseBuffer == nullptr || mSharedPoseBuffer)
        return count;
    if (jobs == nullptr || count < 0 || count >= capacity) return count;
    jobs[count].mZombie = this;
    GetRenderMatrix(jobs[count].mWorld);
    return count + 1;
}

// ---- Head tracking ----

void cZombieInfo::UpdateLookAt(float dt) {
    // Must run on a freshly built pose: the bones are turned in place, so a second call on the
    // same matrices would turn them again.
    if (mUpdateInfo == nullptr || !(dt > 0.0f) || !std::isfinite(dt)) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    const int32_t state = GetState();
    COORD3 point(0.0f, 0.0f, 0.0f);
    // Only a living zombie with a render model slot that is chasing or attacking follows its
    // target.
    bool tracks = target != nullptr && !IsDead() && info.mRenderModelSlot >= 0 && !HasActiveAnimEvent(NO_LOOK_EVENT) &&
                  (state == ZOMBIESTATE_CHASE || state == ZOMBIESTATE_ATTACK);
    // A frozen zombie keeps its head still (the freeze effects give the state).
    if (tracks && info.mFreezeState != 0 && info.mFreezeState != 4) tracks = false;
    if (tracks && target->mKind == tZombieTarget::KIND_ACTOR && target->mObject != nullptr) {
        point = static_cast<const cGameActor*>(target->mObject)->GetPosition();
    } else if (tracks && target->mKind == tZombieTarget::KIND_ZOMBIE && target->mObject != nullptr) {
        point = static_cast<const cZombieInfo*>(target->mObject)->GetPosition();
    } else {
        tracks = false;
    }
    // These stay 0 when nothing is tracked, so the head eases back to the front at the same
    // limited rate instead of snapping.
    float yaw = 0.0f, pitch = 0.0f;
    if (tracks) {
        const MATRIX44* head = GetBoneMatrix(HEAD_BONE);
        const COORD3 eye = head != nullptr ? head->GetTranslation() : GetPosition() + COORD3(0.0f, TARGET_LOOK_HEIGHT, 0.0f);
        const float facing = GetPoseHeading();
        // The point was the target's position; this raises it by 1.524 - 0.1, about 1.42, to near
        // its head.
        point.y += TARGET_LOOK_HEIGHT - LOOK_HEIGHT_DROP;
        const COORD3 to = point - eye;
        // Wrapped before it is clamped. A target at 3.0 with a facing of -3.0 differs by 6.0,
        // which wraps to about -0.28; clamped alone it would turn the head fully to the other
        // side.
        yaw = std::clamp(WrapAngle(std::atan2(to.x, to.z) - facing), -MAX_YAW, MAX_YAW);
        const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        // A target at the eye gives no direction to pitch to.
        if (distance >= 1e-6f && !IsYawOnlyKey(info.mCurrentAnimation))
            pitch = std::clamp(std::asin(std::clamp(to.y / distance, -1.0f, 1.0f)), MIN_PITCH, MAX_PITCH);
        if (!std::isfinite(yaw)) yaw = 0.0f;
        if (!std::isfinite(pitch)) pitch = 0.0f;
    }
    const float step = MAX_LOOK_RATE * dt;
    info.mLookYaw = std::clamp(MoveToward(info.mLookYaw, yaw, step), -MAX_YAW, MAX_YAW);
    info.mLookPitch = std::clamp(MoveToward(info.mLookPitch, pitch, step), MIN_PITCH, MAX_PITCH);
    if (std::fabs(info.mLookYaw) + std::fabs(info.mLookPitch) <= LOOK_ACTS_ABOVE) return;
    // The neck and head turn in the pose; a skeleton without them has nothing to turn.
    if (mPoseBuffer == nullptr || mSharedPoseBuffer || mPoseBuffer->GetNumBones() <= HEAD_END_BONE) return;
    MATRIX44* matrices = mPoseBuffer->GetMatrices();
    // Turns one bone about its own place: the translation is saved and put back, so only the
    // orientation changes. Each bone gets its share of the angles; a yaw of 0.5 turns the neck by
    // 0.1 and the head by 0.4.
    auto turn = [&](int32_t bone, float yawShare, float pitchShare) {
        const QUAT q = QUAT::Multiply(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), info.mLookYaw * yawShare, false),
                                      QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), info.mLookPitch * pitchShare, false));
        MATRIX44 local = MATRIX44::FromQuatTranslation(q, COORD3(0.0f, 0.0f, 0.0f));
        const COORD3 at = matrices[bone].GetTranslation();
        MATRIX44 rotated;
        MATRIX44::Multiply(matrices[bone], local, rotated);
        rotated.SetTranslation(at);
        matrices[bone] = rotated;
    };
    turn(NECK_BONE, 0.2f, 0.65f);
    turn(HEAD_BONE, 0.8f, 0.35f);
    // The head's end follows the head.
    matrices[HEAD_END_BONE].SetTranslation(matrices[HEAD_BONE].TransformPoint(COORD3(0.0f, 0.1f, 0.0f)));
}

// ---- The render entry ----

bool cZombieInfo::BuildRenderEntry(tZombieRenderEntry& entry, bool onlyUpdating, const cFrustumArray* views,
                                   int32_t frame) {
    // Fills the entry and returns true even for a zombie out of view, which is only marked as not
    // visible. It is false without a pose buffer, or when only updating zombies posed by a ragdoll
    // are asked for and this is not one.
    if (mPoseBuffer == nullptr) return false;
    if (onlyUpdating && !(GetUpdating() && mUpdateInfo != nullptr && mUpdateInfo->mRagdollPoseSource)) return false;
    cZombieManager* manager = ManagerOf(mScene);
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const int32_t minigame = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    COORD3 renderPosition = GetPosition();
    float renderHeading = mHeading;
    if (mAnimInfo != nullptr) {
        tZombieAnimInfo& info = *mAnimInfo;
        // An updating zombie is drawn at its animated root, one outside a network game at its
        // stored place. A zombie not updating in a network game keeps its last drawn place, which
        // the snapshots below move.
        if (GetUpdating()) {
            info.mRenderPosition = info.mSlots[0].mRootPosition;
            info.mRenderHeading = info.mSlots[0].mRootHeading;
        } else if (manager == nullptr || !manager->IsNetworkGame()) {
            info.mRenderPosition = GetPosition();
            info.mRenderHeading = mHeading;
        }
        const bool smoothing = minigame != NO_SMOOTHING_MINIGAMES[0] && minigame != NO_SMOOTHING_MINIGAMES[1];
        if (smoothing && !GetUpdating() && info.mSlots[0].mResource != nullptr && mDeadReckonInfo != nullptr &&
            (mDeadReckonInfo->mFlags & tZombieDeadReckonInfo::SNAPSHOT_WAITING) != 0) {
            // Cleared before the distance is checked, so each snapshot is used at most once, even
            // when its step is too small to take.
            mDeadReckonInfo->mFlags &= ~tZombieDeadReckonInfo::SNAPSHOT_WAITING;
            const tZombieDeadReckonSnapshot& snapshot = mDeadReckonInfo->GetCurrentSnapshot();
            const COORD3 step = (snapshot.mPosition - info.mRenderPosition) * SMOOTHING_SHARE;
            // A gap of 1.0 gives a step of 0.25, squared 0.0625, and is taken. A gap of 0.3 gives
            // 0.075, squared about 0.0056, and is not. The heading is only corrected along with a
            // step, and then in full.
            if (step.x * step.x + step.y * step.y + step.z * step.z >= SMOOTHING_MIN_STEP_SQ) {
                info.mRenderPosition = info.mRenderPosition + step;
                info.mRenderHeading += WrapAngle(snapshot.mHeading - info.mRenderHeading);
            }
        }
        renderPosition = info.mRenderPosition;
        renderHeading = info.mRenderHeading;
        // Skinning once a render frame: the renderer builds the matrices of the entries marked here.
        entry.mUpload = info.mLastUploadFrame != frame || mPoseBuffer->GetSkinningMatrices() == nullptr;
        info.mLastUploadFrame = frame;
    } else {
        entry.mUpload = mPoseBuffer->GetSkinningMatrices() == nullptr;
    }
    // The render model's attachment points follow their bones once the render models hold them.
    entry.mWorld = MATRIX44::FromQuatTranslation(HeadingRotation(renderHeading), renderPosition);
    entry.mBodyType = mBodyType;
    entry.mVariation = (mVariation & VARIATION_APPEARANCE_MASK) >> VARIATION_APPEARANCE_SHIFT;
    entry.mFlags = (IsDead() ? tZombieRenderEntry::FLAG_DEAD : 0u) | (mCharAmount > 0 ? tZombieRenderEntry::FLAG_CHARRED : 0u) |
                   (IsFrozen() ? tZombieRenderEntry::FLAG_FROZEN : 0u) |
                   ((mStatusFlags & STATUS_RENDER_FLAG8) != 0 ? tZombieRenderEntry::FLAG_STATUS8 : 0u);
    entry.mPartMask = mPartMask;
    float alpha = mUpdateInfo != nullptr ? mUpdateInfo->mAlpha : 1.0f;
    // A negative timer means no fade. From 0 the alpha falls over two units: 1 at 0, 0.5 at 1, 0
    // from 2 on. The lower of this and the zombie's own alpha counts.
    if (mUpdateInfo != nullptr && mUpdateInfo->mFadeTimer >= 0.0f)
        alpha = std::min(alpha, std::clamp((2.0f - mUpdateInfo->mFadeTimer) / 2.0f, 0.0f, 1.0f));
    entry.mAlpha = alpha;
    entry.mRenderModelSlot = mUpdateInfo != nullptr ? mUpdateInfo->mRenderModelSlot : -1;
    entry.mPoseBuffer = mPoseBuffer;
    const bool ragdoll = GetState() == ZOMBIESTATE_RAGDOLL || GetDesiredState() == ZOMBIESTATE_RAGDOLL;
    // The same lift PlaceBody gives the physics body; the two have to agree for the entry's
    // position to match it. A ragdoll gets none.
    const float lift = (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    entry.mPosition = ragdoll ? GetPosition() : GetPosition() + COORD3(0.0f, lift, 0.0f);
    // Names the outgoing animation only while its weight is still full, before the blend has
    // advanced; afterwards it is -1.
    entry.mBlendAnimation =
        mAnimInfo != nullptr && mAnimInfo->mBlendWeight >= 1.0f
            ? static_cast<int32_t>(mAnimInfo->mSlots[tZombieAnimInfo::BLEND_SLOT].mAnimation)
            : -1;
    // Without frustums to test, the zombie counts as visible. The sphere has half the zombie
    // height as radius, about 0.91.
    entry.mVisible = views == nullptr || views->IsSphereVisibleInAny(entry.mPosition, ZOMBIE_HEIGHT * 0.5f);
    entry.mZombie = this;
    entry.mClipInfoHandle = GetClipInfoHandle();
    return true;
}

// ---- What other subsystems read of the pose and body ----

int32_t cZombieInfo::GetSkeletonBoneCount() const {
    const cZombieAssetAnimManager* anims = AnimsOf(mScene);
    const cModel* skeleton = anims != nullptr ? anims->GetSkeleton() : nullptr;
    return skeleton != nullptr ? skeleton->GetNumNodes() : 0;
}

int32_t cZombieInfo::GetSkeletonBoneParent(int32_t bone) const {
    const cZombieAssetAnimManager* anims = AnimsOf(mScene);
    const cModel* skeleton = anims != nullptr ? anims->GetSkeleton() : nullptr;
    const tModelNode* node = skeleton != nullptr && bone >= 0 && bone < skeleton->GetNumNodes() ? skeleton->GetNode(bone)
                                                                                              : nullptr;
    // A parent that is not an earlier bone of the skeleton would let a walk up it go round.
    return node != nullptr && node->mParent >= 0 && node->mParent < bone ? node->mParent : -1;
}

bool cZombieInfo::GetPoseBoneMatrix(int32_t bone, MATRIX44* out) const {
    if (out == nullptr || bone < 0 || bone >= GetSkeletonBoneCount()) return false;
    // A bone of the skeleton that the pose buffer does not reach gets the render matrix instead,
    // so true means a usable place but not always a posed one.
    const MATRIX44* matrix = mPoseBuffer != nullptr && bone < mPoseBuffer->GetNumBones() ? GetBoneMatrix(bone) : nullptr;
    if (matrix != nullptr)
        *out = *matrix;
    else
        GetRenderMatrix(*out);
    return true;
}

// Puts the body at the zombie's stored position and heading, not at slot 0's root, so after root
// motion it belongs behind ApplyRootMotion.
void cZombieInfo::PlaceBody() {
    if (mPhysicsProxy == nullptr) return;
    const float lift = (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    mPhysicsProxy->SetBodyPosition(GetPosition() + COORD3(0.0f, lift, 0.0f));
    mPhysicsProxy->SetBodyRotation(HeadingRotation(mHeading));
}

void cZombieInfo::StopBody() {
    if (mPhysicsProxy == nullptr) return;
    mPhysicsProxy->SetVelocity(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    mPhysicsProxy->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    // The zombie's own vertical speed is kept apart from the body's velocity and has to be cleared
    // as well. A zombie without a body returns above and keeps it.
    if (mUpdateInfo != nullptr) mUpdateInfo->mVerticalSpeed = 0.0f;
}
