// The throw record's props and the bomb-fly trail.
#include "source/common/ai/npcai/bossstates/bosslogic.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// ---- The throw record ----

namespace {

constexpr const char* STATE_INFO_SOURCE = "npc/bossstates/npcaibossstateinfo";
constexpr uint32_t THROW_PROP_RELEASE_FLAG = 0x1000000;
constexpr uint32_t THROW_PROP_HELD_FLAG = 0x10000;
constexpr uint32_t THROW_PROP_VISIBLE_FLAG = 0x4000;
constexpr uint32_t THROW_PROP_READY_FLAG2 = 0xF;  // the four low second flags
constexpr uint32_t THROW_PROP_SPAWN_KIND = 3;
constexpr float HALF_PI = 1.5707964f;

}  // namespace

// Forgets the prop ids without despawning anything, so props already created stay in the
// environment. A newly constructed record is not the same as a reset one: it starts with hold bone
// 0 and mSetFlag4000 false, where Reset gives 22 and true.
void tBossThrowDescription::Reset() {
    for (int32_t& id : mPropIds) id = NO_PROP_ID;
    mPropsToCreate = 0;
    mPropsCreated = 0;
    mValues[0] = mValues[1] = 0.0f;
    mItemName = cStringName();
    mCreationDone = false;
    mHoldBone = DEFAULT_HOLD_BONE;
    mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), -HALF_PI, false);
    mTarget = COORD3(0.0f, 0.0f, 0.0f);
    mArc = false;
    mPitch = 0.0f;
    // The spin is the logic's to keep from throw to throw.
    mFixedSpeed = false;
    mSpeed = 0.0f;
    mSetFlag4000 = true;
    mCollisionCallback = false;
    mSetWeaponValue = false;
    mCollisionValue = 0;
    mValueFive = 5.0f;
    mByteAfterFive = false;
    mValueThirty = 30.0f;
}

// Can be called repeatedly: mPropsCreated is both the count and the next free slot, so each call
// resumes where the last one stopped.
void tBossThrowDescription::CreateThrowProps(cEnvironmentManager* environment) {
    if (mCreationDone || environment == nullptr) return;
    // A negative count would index before the start of mPropIds.
    if (mPropsCreated < 0) mPropsCreated = 0;
    while (mPropsCreated < mPropsToCreate) {
        // With 20 asked, slots 0 to 15 fill and the next pass lowers the request to 16, so later
        // calls skip the loop and the message is not logged again.
        if (mPropsCreated >= NUM_PROP_IDS) {
            dbLog("Boss throw: %d props asked, %d kept\n", mPropsToCreate, NUM_PROP_IDS);
            mPropsToCreate = NUM_PROP_IDS;
            return;
        }
        tPropSpawnRequest request;
        request.Set(mItemName.GetText(), COORD3(0.0f, 0.0f, 0.0f), THROW_PROP_SPAWN_KIND, 0);
        const int32_t id = environment->RequestSpawnProp(request, STATE_INFO_SOURCE, __LINE__);
        // A refusal leaves the count alone. If 3 are asked and the second is refused, the count
        // stays 1 and the next call retries slot 1.
        if (id < 0) return;
        if (cDynamicProp* prop = environment->GetDynamicPropByInstanceId(id); prop != nullptr && prop->mTransform) {
            // ThrowPropReleaseCallback later clears the release flag but leaves the held flag set.
            prop->mTransform->mFlag |= THROW_PROP_RELEASE_FLAG | THROW_PROP_HELD_FLAG;
            cScene* scene = prop->mScene;
            if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
                ai->GetHandlerServices().SetActorFixedRenderClass(prop);
            // Both cases write the bit, so whatever the spawn left in it does not matter.
            if (mSetFlag4000)
                prop->mTransform->mFlag |= THROW_PROP_VISIBLE_FLAG;
            else
                prop->mTransform->mFlag &= ~THROW_PROP_VISIBLE_FLAG;
            if (mCollisionCallback) prop->ArmCallback(ThrowPropReleaseCallback, static_cast<float>(mCollisionValue));
        }
        // The id is recorded even when the lookup above found no prop or no transform; such a prop
        // gets no flags or callback here.
        mPropIds[mPropsCreated++] = id;
    }
}

// Hands props out last created first.
cDynamicProp* tBossThrowDescription::TakeLastProp(cEnvironmentManager* environment) {
    // The count may come from a replay: only 1 to 16 names a slot.
    if (mPropsCreated <= 0 || mPropsCreated > NUM_PROP_IDS || environment == nullptr) return nullptr;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(mPropIds[mPropsCreated - 1]);
    // All four bits must be set: a mFlag2 of 0x7 is refused, while 0x1F passes because higher bits
    // are masked off.
    if (prop == nullptr || prop->mTransform == nullptr ||
        (prop->mTransform->mFlag2 & THROW_PROP_READY_FLAG2) != THROW_PROP_READY_FLAG2)
        return nullptr;
    // Decrementing first makes the count the index of the taken slot: from 3 it drops to 2, and
    // slot 2 is cleared.
    --mPropsCreated;
    mPropIds[mPropsCreated] = 0;
    return prop;
}

void ThrowPropReleaseCallback(cDynamicProp& prop) {
    // Cleared before the hit is reported, so OnPropHit sees the prop already released. It also
    // happens when no scene or manager can be reached.
    if (prop.mTransform != nullptr) prop.mTransform->mFlag &= ~THROW_PROP_RELEASE_FLAG;
    cScene* scene = prop.mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        environment->OnPropHit(nullptr, &prop, 0.0f, 1, 0);
}

// ---- The bomb-fly trail ----

void tBombFlyTrail::Update(float dt, cAIManager* ai) {
    if (!mActive) return;
    // A NaN added once would stay in mElapsed for good, so a non-finite step is dropped and the
    // trail holds its place for that frame.
    if (std::isfinite(dt)) mElapsed += dt;
    const float duration = gVodevidaBossTuning.mBarrageTrailTime;
    // Written as a negation so that a NaN duration also ends the trail. A duration of zero ends it
    // on the first update, before the division below.
    if (!(mElapsed < duration)) {
        mActive = false;
        if (mEffect != NONE) {
            if (ai != nullptr) ai->StopEffect(mEffect);
            mEffect = NONE;
        }
        // Clearing the handle lets a later flight start its own sound. mElapsed is not rewound
        // here, so whoever sets mActive again must also zero it.
        if (mAudioRequest != NONE) {
            cAudioManager::Instance().StopRequest(mAudioRequest);
            mAudioRequest = NONE;
        }
        return;
    }
    // duration > elapsed >= 0 here, so the fraction is finite.
    const float t = mElapsed / duration;
    // With a duration of 2 and 0.5 elapsed, t is 0.25, so a trail from x = 0 to x = 8 is at x = 2.
    const COORD3 point = mStart + (mEnd - mStart) * t;
    if (mEffect != NONE && ai != nullptr) ai->SetEffectPosition(mEffect, point);
    // A fixed value passed to the audio, not the trail's real speed along its path.
    const COORD3 velocity(3.0f, 3.0f, 3.0f);
    cAudioManager& audio = cAudioManager::Instance();
    // The sound starts on the first active update; a failed start leaves NONE, so the next update
    // tries again.
    if (mAudioRequest == NONE) {
        const int32_t request = audio.StartSound("GunshipBombFly", "fx_gunship", point, velocity,
                                                 cAudioManager::GetActorAudioRole(nullptr));
        // Any negative result is folded into NONE, the one value the checks above compare with.
        mAudioRequest = request >= 0 ? request : NONE;
    } else {
        audio.SetSoundMotion(mAudioRequest, point, velocity);
    }
}
