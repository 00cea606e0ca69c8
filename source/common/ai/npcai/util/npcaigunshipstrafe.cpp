/*
 * Keeps an aim point drifting towards the target, writes the resulting unit direction into the
 * owner's status info and broadcasts one gun shot per update for as long as the run lasts. Start
 * has to come first, since it sets the handles and the active flag without which Update does
 * nothing. Owner, target and gunner are kept as handles and looked up again in each call, so every
 * step copes with one that no longer resolves. A run ends by its elapsed time or by Cancel, and
 * both stamp the end time from the owner's scene.
 */
#include "source/common/ai/npcai/util/npcaigunshipstrafe.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaigunshipbarrage.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

void cGunshipStrafe::Start(cGameActor* owner, cGameActor* target, cDynamicProp* gunner, const COORD3& point) {
    mOwner = tActorHandle::Of(owner);
    mTarget = tActorHandle::Of(target);
    mGunner = tPropHandle::Of(gunner);
    mStartPoint = point;
    mAimPoint = point;
    mElapsed = 0.0f;
    mWasActive = false;
    mActive = true;
}

cGun* cGunshipStrafe::GetGunner() const {
    cDynamicProp* prop = mGunner.Get();
    cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
    return behaviour != nullptr ? behaviour->AsGun() : nullptr;
}

cBattleInterface* cGunshipStrafe::GetActiveBattle() const {
    const cGameActor* owner = mOwner.Get();
    return owner != nullptr ? FindRunningBattle(owner) : nullptr;
}

void cGunshipStrafe::Cancel() {
    const cGameActor* owner = mOwner.Get();
    const cScene* scene = owner != nullptr ? owner->GetGameScene() : nullptr;
    mActive = false;
    mWasActive = false;
    // Without an owner or scene there is no clock to read, so the previous end time is kept.
    mEndTime = scene != nullptr ? scene->GetElapsedSeconds() : mEndTime;
}

void cGunshipStrafe::UpdateAim(float /*seconds*/) {
    const cGameActor* target = mTarget.Get();
    cGameActor* owner = mOwner.Get();
    if (target == nullptr || owner == nullptr) return;
    // A fraction outside 0 to 1 would overshoot further every update.
    const float fraction = ClampF(gVodevidaBossTuning.mStarfeTargetCorrectionPerS, 0.0f, 1.0f);
    // With a fraction of 0.25 and a gap of 8, successive updates leave gaps of 6, then 4.5.
    mAimPoint += (target->GetStatusInfo().GetPosition() - mAimPoint) * fraction;
    const cGun* gun = GetGunner();
    // The aim point has already moved here; without a gun only the owner's direction stays as it
    // was.
    if (gun == nullptr) return;
    COORD3 muzzle;
    gun->GetMuzzle(muzzle, nullptr);
    const COORD3 way = mAimPoint - muzzle;
    const float length = std::sqrt(Dot(way, way));
    owner->GetStatusInfo().mAimDirection = length > 0.0f ? way * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
}

void cGunshipStrafe::Update(float seconds) {
    mWasActive = mActive;
    if (!mActive) return;
    UpdateAim(seconds);
    cGameActor* owner = mOwner.Get();
    const cGameActor* target = mTarget.Get();
    cScene* scene = owner != nullptr ? owner->GetGameScene() : nullptr;
    const cBattleGunship* battle = AsGunshipBattle(GetActiveBattle());
    cGun* gun = GetGunner();
    // With no gunship battle or no target this is false, so the gunner goes on firing along the
    // last direction.
    const bool besideBoss = battle != nullptr && target != nullptr &&
                            GetGunshipZoneClass(*battle, target->GetPosition()) == GUNSHIP_ZONE_MELEE;
    // The shot is a broadcast effect of the boss's air support: sent once, by the host or offline.
    if (owner != nullptr && gun != nullptr && !besideBoss && GetGunshipServices().IsHostOrOffline()) {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
            cShotInfo shot;
            cShotInfo::InitFromActor(shot, *owner, *gun, nullptr, nullptr);
            cGunShotFiredBroadcastEvent event;
            shot.FillEvent(event);
            broadcasts->Broadcast(event, __FILE__, __LINE__);
        }
    }
    // Time also runs while fire is held. The check follows the shot and is strict: with a limit of
    // 2 and steps of 0.5, the fifth update still fires and then ends the run.
    mElapsed += seconds;
    if (mElapsed <= gVodevidaBossTuning.mStrafeShootTime) return;
    mActive = false;
    mWasActive = false;
    mEndTime = scene != nullptr ? scene->GetElapsedSeconds() : mEndTime;
}
