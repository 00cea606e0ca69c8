// The survivor logic's frame and its target selection: whom each survivor attacks, re-evaluated once
// in ten frames from its perception list.
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"

#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/boneslots.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

float HorizontalHeading(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// The heading the survivor's head faces: its head bone's forward column, the body's without a pose.
float HeadHeading(const cGameActor& actor) {
    const MATRIX44* head =
        actor.GetPoseBuildCount() > 0 ? actor.FindBoneMatrix(actor.FindBoneIndex(BONE_HEAD)) : nullptr;
    if (head == nullptr) return actor.GetHeading();
    return std::atan2(head->At(0, 2), head->At(2, 2));
}

// The actor's own sight values: the shared ones unless every survivor reads its definition's.
void SightValues(const cGameActor& actor, float& angle, float& range, float& close) {
    angle = cHumanActor::DEFAULT_VIEW_ANGLE;
    range = cHumanActor::DEFAULT_FAR_RADIUS;
    close = cHumanActor::DEFAULT_NEAR_RADIUS;
    if (const auto* human = dynamic_cast<const cHumanActor*>(&actor)) human->GetSightValues(angle, range, close);
}

bool IsBossActor(const cGameActor* actor) { return actor != nullptr && actor->IsRerodipathNPC(); }

void Accept(cNPCStatusInfo::tAttackTarget& target, const tPerceptionCandidate& entry, const COORD3& origin,
            bool zombie) {
    if (zombie)
        target.mRef.mZombie = entry.mZombie;
    else
        target.mRef.mActor = entry.mActor;
    target.mDistance = (entry.mPosition - origin).Length();
    target.mOffset = entry.mPosition - origin;
    target.mLockTimer = 0.0f;
}

// Keeps a locked target that is still there; otherwise the record starts empty.
void KeepOrClear(cNPCStatusInfo::tAttackTarget& target) {
    if (target.IsSet() && target.mLockTimer > 0.0f && !ZombieRefIsGone(target.mRef)) return;
    target.Clear();
}

}  // namespace

// ---- Target selection ----

void cNPCAISurvivorLogic::SelectTarget(cGameActor* actor) {
    if (actor == nullptr) return;
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    cScene* scene = SceneFor(*actor);
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (status == nullptr || actors == nullptr || !IsSlotsFramePhase(actors->GetNPCIndex(actor))) return;
    if (actor->mSkeletonKind == FORWARD_SKELETON_KIND) {
        SelectTargetForward(actor);
        return;
    }
    cNPCStatusInfo::tAttackTarget& target = status->mAttackTarget;
    KeepOrClear(target);
    if (target.IsSet()) return;

    float angle = 0.0f, range = 0.0f, close = 0.0f;
    SightValues(*actor, angle, range, close);
    if (status->mSurvivor.mActivity == HOOK_ACTIVITY) {
        range = HOOK_ACTIVITY_RANGE;
        close = 0.0f;
    }
    // A survivor manning a vehicle weapon looks along its arc; the vehicle gunner gives the arc once
    // it is built, and until then no survivor mans one.
    const bool manning = false;
    const float centre = HeadHeading(*actor);
    const float halfWidth = angle * DEGREES_TO_RADIANS * 0.5f;
    const bool gun = HoldsGun(actor);
    const float vertical = gun ? GUN_VERTICAL_TOLERANCE : VERTICAL_TOLERANCE;
    const COORD3 position = actor->GetPosition();

    const cPerceptionList& list = status->GetPerceptionList();
    bool accepted = false;
    float bestScore = 0.0f;
    float smallestCost = cNPCStatusInfo::NO_CANDIDATE_COST;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const tPerceptionCandidate& entry = *list.GetCandidate(i);
        const bool zombie = entry.mZombie.IsSet();
        cGameActor* enemy = entry.mActor.Get();
        if (!zombie && enemy == nullptr) continue;
        if (zombie && entry.mZombie.Get() == nullptr) continue;
        const COORD3 d = entry.mPosition - position;
        const float distanceSquared = d.LengthSquared();
        const float a = WrapAngle(HorizontalHeading(position, entry.mPosition) - centre);
        float score = entry.mPriority;
        if (distanceSquared > GUN_SCORE_NEAR && gun) score += a * a * GUN_SCORE_ANGLE_WEIGHT;
        if (accepted && score > bestScore) continue;
        const bool boss = !zombie && IsBossActor(enemy);
        const bool seen = (std::fabs(a) < halfWidth && distanceSquared < range * range) || boss;
        if (!seen && !(distanceSquared < close * close && !manning)) continue;
        if (entry.mDistanceSquared < smallestCost) smallestCost = entry.mDistanceSquared;
        const COORD3 raise(0.0f, SIGHT_RAISE, 0.0f);
        const bool visible =
            (!zombie && enemy->IsPlayer()) || IsLineClear(entry, position + raise, entry.mPosition + raise);
        if (!visible && !boss) continue;
        if (zombie) {
            if (std::fabs(entry.mPosition.y - position.y) > vertical) continue;
        }
        Accept(target, entry, position, zombie);
        accepted = true;
        bestScore = score;
    }
    status->mSmallestCandidateCost = smallestCost;
}

void cNPCAISurvivorLogic::SelectTargetForward(cGameActor* actor) {
    cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    COORD3 forward = actor->GetObjectForwardVector();
    const float length = forward.Length();
    forward = length > 0.0f ? forward * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 origin = actor->GetPosition() + forward;
    const float centre = std::atan2(forward.x, forward.z);
    float angle = 0.0f, range = 0.0f, close = 0.0f;
    SightValues(*actor, angle, range, close);
    const float width = angle * DEGREES_TO_RADIANS;

    cNPCStatusInfo::tAttackTarget& target = status->mAttackTarget;
    KeepOrClear(target);
    if (target.IsSet()) return;
    const cPerceptionList& list = status->GetPerceptionList();
    bool accepted = false;
    float bestScore = 0.0f;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const tPerceptionCandidate& entry = *list.GetCandidate(i);
        const bool zombie = entry.mZombie.IsSet();
        cGameActor* enemy = entry.mActor.Get();
        if (!zombie && enemy == nullptr) continue;
        if (zombie && entry.mZombie.Get() == nullptr) continue;
        const float a = WrapAngle(HorizontalHeading(origin, entry.mPosition) - centre);
        const float distanceSquared = (entry.mPosition - origin).LengthSquared();
        const bool seen = std::fabs(a) < width * 0.5f && distanceSquared < range * range;
        const bool boss = !zombie && IsBossActor(enemy);
        if (!boss && !seen && !(distanceSquared < close * close)) continue;
        // A range of 0 or less would divide by it: the whole cone counts as far.
        float r = range > 0.0f ? distanceSquared / range : 1.0f;
        r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        float score = entry.mPriority;
        if (std::fabs(a) > r * width * 0.5f) score += FORWARD_OFF_CONE_PENALTY;
        if (accepted && !(score < bestScore)) continue;
        Accept(target, entry, origin, zombie);
        accepted = true;
        bestScore = score;
    }
}

bool cNPCAISurvivorLogic::IsLineClear(const tPerceptionCandidate& entry, const COORD3& from, const COORD3& to) {
    const tSightHit hit = CastSightRay(from, to);
    if (!hit.mHit) return true;
    if (hit.mObject == nullptr) return false;
    if (entry.mZombie.IsSet()) return hit.mHeldOrAttachedProp;
    const cGameActor* enemy = entry.mActor.Get();
    if (enemy == nullptr) return false;
    // The enemy's own things: what it holds and whom it carries.
    const cHumanStatusInfo& theirs = enemy->GetStatusInfo();
    const cDynamicProp* held = theirs.GetHeldObject();
    if (held != nullptr && held->GetPhysicsObject() == hit.mObject) return true;
    const cGameActor* carried = theirs.mCarriedActor.Get();
    return carried != nullptr && static_cast<const cPhysicsObject*>(carried->mProxy) == hit.mObject;
}

cNPCAISurvivorLogic::tSightHit cNPCAISurvivorLogic::CastSightRay(const COORD3& from, const COORD3& to) {
    tSightHit result;
    const physics::cWorld* world = physics::cWorld::Get();
    physics::tRayHit hit;
    if (world == nullptr || !world->CastRayClosest({from.x, from.y, from.z}, {to.x, to.y, to.z}, &hit)) return result;
    result.mHit = true;
    const auto* object = static_cast<const cPhysicsObject*>(physics::GetUser(hit.body));
    result.mObject = object;
    if (object != nullptr && object->mOwner != nullptr && object->mType == cWorldCollisionListener::TYPE_PROP) {
        cProp* prop = static_cast<cProp*>(object->mOwner)->AsDynamicProp();
        result.mHeldOrAttachedProp = prop != nullptr && static_cast<cDynamicProp*>(prop)->IsHeldOrAttached();
    }
    return result;
}

bool cNPCAISurvivorLogic::HoldsGun(const cGameActor* actor) {
    cSurvivorWorld& world = cSurvivorWorld::Get();
    return world.IsGun(world.GetHeldProp(actor));
}

// ---- The frame ----

bool cNPCAISurvivorLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr) return false;
    SelectTarget(actor);
    if (mOnFoot.Execute(actor, command)) return true;
    cSurvivorItem* survivor = SurvivorItemOf(actor);
    return survivor != nullptr && survivor->RunBehaviours(actor, command, this);
}
