// The army gunners' hover loop and their shots in range.
#include "source/common/ai/npcai/assignments/npcaiarmylogic.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {
// Floor for the divisor: a zero direction divided by it stays zero, where a division by zero would
// give NaN.
constexpr float MIN_GUN_DIRECTION_LENGTH = 1e-20f;
// A place or turn left unset (or that is no number) moves nothing.
bool IsSetPoint(const COORD3& point) {
    return point != BOSS_INVALID_POSITION && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
}  // namespace

cNPCAIArmyStateData* cNPCAIArmyLogic::Block() const {
    // The cast is unchecked, so the kind must be one whose block really is the army's.
    return mStateInfo != nullptr ? static_cast<cNPCAIArmyStateData*>(mStateInfo->GetKindBlock(mBossKind)) : nullptr;
}

cHelicopter* cNPCAIArmyLogic::Helicopter() const {
    const cNPCAIArmyStateData* block = Block();
    cDynamicProp* prop = block != nullptr ? block->mHelicopter.Get() : nullptr;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsHelicopter() : nullptr;
}

void cNPCAIArmyLogic::Update(cGameActor* actor, float dt) {
    (void)actor;
    (void)dt;
    cHelicopter* vehicle = Helicopter();
    if (vehicle == nullptr || mTarget == nullptr) return;
    // A player is handed over by index, anyone else by actor; without a target the vehicle keeps
    // the one it had.
    if (mTarget->IsPlayer())
        vehicle->SetTarget(mTarget->GetPlayerIndex());
    else
        vehicle->SetTargetActor(mTarget);
}

void cNPCAIArmyLogic::PostExecute(cGameActor* actor, int32_t state) {
    (void)state;
    BossUtilClearPendingHit(actor);
}

int32_t cNPCAIArmyLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (state == STATE_IDLE) {
        RunArmyStep(actor, command);
        return STATE_IDLE;
    }
    // Any other state is kept just for the frame in which it was entered, then falls back to Idle,
    // the one state with work to do here.
    return mStateInfo != nullptr && mStateInfo->mStateChanged ? state : STATE_IDLE;
}

bool cNPCAIArmyLogic::IsTargetVisible(cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() && cNPCAIBossLogic::IsTargetVisible(actor);
}

bool cNPCAIArmyLogic::PlaceHelicopter(const char* effectName, const cNPCAIArmyStateData::tPlacement* node) {
    cHelicopter* vehicle = Helicopter();
    cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    // Tested before the placement, so a hidden helicopter is neither moved nor animated.
    if (prop == nullptr || prop->IsHidden()) return false;
    if (node != nullptr) {
        // Place and angles are tested apart, so a node with one of them unset still applies the
        // other.
        if (IsSetPoint(node->mPosition)) prop->SetPosition(node->mPosition);
        if (IsSetPoint(node->mAngles))
            prop->SetRotation(QUAT::FromEuler(node->mAngles.x, node->mAngles.y, node->mAngles.z));
    }
    vehicle->PlayAnimation(effectName, false);
    return true;
}

void cNPCAIArmyLogic::RunArmyStep(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return;
    // Requested before the block and the helicopter are looked up, so the gunner holds his pose
    // even when he has neither.
    command->RequestAnimState(ANIM_GUNNER);
    cNPCAIArmyStateData* block = Block();
    cHelicopter* vehicle = Helicopter();
    if (block == nullptr || vehicle == nullptr) return;
    // The battle sets the index: only 0 and 1 name a loop.
    const int32_t loop = block->mLoopIndex;
    // Nothing starts while the helicopter still plays.
    if (loop >= 0 && loop < cNPCAIArmyStateData::NUM_LOOPS && !vehicle->IsBusy())
        PlaceHelicopter(LOOP_NAMES[loop], block->mPlaced[loop] ? &block->mPlacements[loop] : nullptr);
    cGameActor* gunner = vehicle->GetGunner();
    if (gunner == nullptr || mTarget == nullptr) return;
    COORD3 direction;
    vehicle->DirectionToTarget(direction);
    const float length = std::fmax(direction.Length(), MIN_GUN_DIRECTION_LENGTH);
    direction = direction / length;
    const COORD3 toTarget = mTarget->GetPosition() - gunner->GetPosition();
    // The range test is written as a negated less-than so that a NaN distance also ends the step;
    // with >= it would go on to shoot.
    if (!vehicle->IsOnTarget() || !vehicle->IsShooting() || !(toTarget.Length() < gArmyBossTuning.mAmbientFireDist))
        return;
    // Stored ahead of the remote check below, so the aim direction is kept current on machines
    // that do not fire as well.
    if (mStateInfo != nullptr) mStateInfo->mLocoWarp.mVectors[2] = direction;
    cDynamicProp* gunProp = vehicle->GetGun();
    cGun* gun = gunProp != nullptr && gunProp->GetExtension() != nullptr ? gunProp->GetExtension()->AsGun() : nullptr;
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Only the machine that drives the gunner shoots: the others play the shot it announces.
    if (gun == nullptr || broadcasts == nullptr || actor->IsRemote()) return;
    gunner->GetStatusInfo().mAimDirection = direction;
    // The shot is filled from the vehicle's gunner and his gun, and its event then carries it to
    // the other machines.
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, *gunner, *gun, nullptr, mTarget);
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    // The shooter is written after FillEvent so that this actor, the one the logic runs for,
    // stands in the event whatever was filled in before.
    event.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
    event.mShooter.mActor = actor;
    broadcasts->Broadcast(event, SOURCE_FILE, __LINE__);
}
