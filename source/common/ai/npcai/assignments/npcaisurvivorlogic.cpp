// The survivor logic's frame and its target selection: whom each survivor attacks, re-evaluated once
// in ten frames from its perception list.
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"

#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/hash.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/npcai/rootmotioncache.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Measured from +z towards +x with height ignored: a point at (1, 0, 0) seen from the origin gives
// a quarter turn.
float HorizontalHeading(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// The heading the survivor's head faces: its head bone's forward column, the body's without a pose.
float HeadHeading(const cGameActor& actor) {
    // The head bone is looked up only once a pose has been built; before that the caller gets the
    // body's heading.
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
    // The defaults are written first, so an actor that is not a human still gets usable values.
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
    // With the timer at 0, KeepOrClear drops this choice at the next selection unless something
    // sets a lock in the meantime.
    target.mLockTimer = 0.0f;
}

// Keeps a locked target that is still there; otherwise the record starts empty.
void KeepOrClear(cNPCStatusInfo::tAttackTarget& target) {
    // All three conditions must hold: a target, lock time left, and a referenced enemy that still
    // exists. A lock alone does not keep a target that has gone.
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
    // The survivor's slot index decides on which frames it selects. In between, the attack target
    // and the smallest cost keep their last values, and the rest of the frame works with those.
    if (status == nullptr || actors == nullptr || !IsSlotsFramePhase(actors->GetNPCIndex(actor))) return;
    status->mTargetFramePhase = gAIFramePhase;
    if (actor->mSkeletonKind == FORWARD_SKELETON_KIND) {
        SelectTargetForward(actor);
        return;
    }
    cNPCStatusInfo::tAttackTarget& target = status->mAttackTarget;
    KeepOrClear(target);
    // A locked target ends the selection here, so the smallest candidate cost also stays as it
    // was.
    if (target.IsSet()) return;

    float angle = 0.0f, range = 0.0f, close = 0.0f;
    SightValues(*actor, angle, range, close);
    // During this activity a range of its own replaces the actor's, and a close radius of 0
    // switches off the near circle, so that only what lies in the cone, or a boss, is noticed.
    if (status->mSurvivor.mActivity == HOOK_ACTIVITY) {
        range = HOOK_ACTIVITY_RANGE;
        close = 0.0f;
    }
    // A survivor manning a vehicle weapon looks along its arc; the vehicle gunner gives the arc once
    // it is built, and until then no survivor mans one.
    const bool manning = false;
    const float centre = HeadHeading(*actor);
    // The sight angle is the whole cone in degrees. An angle of 90 gives about 0.785 radians to
    // each side of the head's heading.
    const float halfWidth = angle * DEGREES_TO_RADIANS * 0.5f;
    const bool gun = HoldsGun(actor);
    const float vertical = gun ? GUN_VERTICAL_TOLERANCE : VERTICAL_TOLERANCE;
    const COORD3 position = actor->GetPosition();

    const cPerceptionList& list = status->GetPerceptionList();
    bool accepted = false;
    float bestScore = 0.0f;
    // The start value stays when no candidate gets as far as the cost update, and Step then reads
    // it as no enemy near.
    float smallestCost = cNPCStatusInfo::NO_CANDIDATE_COST;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const tPerceptionCandidate& entry = *list.GetCandidate(i);
        const bool zombie = entry.mZombie.IsSet();
        cGameActor* enemy = entry.mActor.Get();
        // An entry refers to a zombie or to an actor. One whose actor or zombie no longer resolves
        // is skipped, so below this point enemy is not null whenever zombie is false.
        if (!zombie && enemy == nullptr) continue;
        if (zombie && entry.mZombie.Get() == nullptr) continue;
        const COORD3 d = entry.mPosition - position;
        const float distanceSquared = d.LengthSquared();
        const float a = WrapAngle(HorizontalHeading(position, entry.mPosition) - centre);
        float score = entry.mPriority;
        // Lower scores win. With a gun, candidates beyond the near limit pay for the turn they
        // would need: an angle of 0.5 adds 0.25 times the weight, an angle of 1.0 the full weight.
        if (distanceSquared > GUN_SCORE_NEAR && gun) score += a * a * GUN_SCORE_ANGLE_WEIGHT;
        // An equal score goes on and may replace the earlier choice. A worse one leaves here,
        // before the costly sight ray and also before it can lower the smallest cost.
        if (accepted && score > bestScore) continue;
        const bool boss = !zombie && IsBossActor(enemy);
        // A boss counts as seen at any angle and distance, and the line test below does not reject
        // it either.
        const bool seen = (std::fabs(a) < halfWidth && distanceSquared < range * range) || boss;
        // Outside the cone, a candidate within the close radius is still noticed, even behind the
        // survivor.
        if (!seen && !(distanceSquared < close * close && !manning)) continue;
        // Taken before the line test, so an enemy behind a wall still counts as near when Step
        // decides whether the survivor may fidget.
        if (entry.mDistanceSquared < smallestCost) smallestCost = entry.mDistanceSquared;
        // Both ends of the ray are raised by the same amount, so that it does not run along the
        // ground between the two positions.
        const COORD3 raise(0.0f, SIGHT_RAISE, 0.0f);
        // Players need no free line. The test for a zombie must stay first, because enemy may be
        // null for a zombie entry.
        const bool visible =
            (!zombie && enemy->IsPlayer()) || IsLineClear(entry, position + raise, entry.mPosition + raise);
        if (!visible && !boss) continue;
        if (zombie) {
            // The height limit applies to zombies alone and depends on whether a gun is held;
            // players and other actors are accepted at any height.
            if (std::fabs(entry.mPosition.y - position.y) > vertical) continue;
        }
        Accept(target, entry, position, zombie);
        accepted = true;
        bestScore = score;
    }
    status->mSmallestCandidateCost = smallestCost;
}

// The variant for the forward skeleton. It looks from a point one unit ahead along the body's
// forward vector, not from the head, casts no sight ray, has no height limit and leaves the
// smallest candidate cost alone.
void cNPCAISurvivorLogic::SelectTargetForward(cGameActor* actor) {
    cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    COORD3 forward = actor->GetObjectForwardVector();
    const float length = forward.Length();
    // A forward vector of length 0 cannot be normalized, so +z stands in for it.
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
        // The share is kept between 0 and 1, so the allowed angle below is never wider than the
        // sight cone itself.
        r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        float score = entry.mPriority;
        // The cone free of penalty widens with distance. A candidate outside it stays eligible but
        // loses to one inside it whose score is lower than its own with the penalty added.
        if (std::fabs(a) > r * width * 0.5f) score += FORWARD_OFF_CONE_PENALTY;
        // Here an equal score keeps the earlier entry, whereas SelectTarget lets the later one
        // replace it.
        if (accepted && !(score < bestScore)) continue;
        // Distance and offset are measured from the point ahead of the body, not from the actor's
        // position.
        Accept(target, entry, origin, zombie);
        accepted = true;
        bestScore = score;
    }
}

// Tells whether nothing solid stands between the two points, given whom the survivor looks at.
// Only the closest hit is examined, so an object that is let through is not followed by a second
// cast beyond it.
bool cNPCAISurvivorLogic::IsLineClear(const tPerceptionCandidate& entry, const COORD3& from, const COORD3& to) {
    const tSightHit hit = CastSightRay(from, to);
    if (!hit.mHit) return true;
    // A hit body without a physics object behind it cannot be matched to the enemy, so it blocks
    // the view.
    if (hit.mObject == nullptr) return false;
    // For a zombie, a prop that is held or attached does not block the view; any other object that
    // was hit does.
    if (entry.mZombie.IsSet()) return hit.mHeldOrAttachedProp;
    const cGameActor* enemy = entry.mActor.Get();
    if (enemy == nullptr) return false;
    // The enemy's own things: what it holds and whom it carries.
    const cHumanStatusInfo& theirs = enemy->GetStatusInfo();
    const cDynamicProp* held = theirs.GetHeldObject();
    if (held != nullptr && held->GetPhysicsObject() == hit.mObject) return true;
    const cGameActor* carried = theirs.mCarriedActor.Get();
    // The carried actor's proxy is compared as a base pointer, as the ray reports its hit in that
    // type.
    return carried != nullptr && static_cast<const cPhysicsObject*>(carried->mProxy) == hit.mObject;
}

cNPCAISurvivorLogic::tSightHit cNPCAISurvivorLogic::CastSightRay(const COORD3& from, const COORD3& to) {
    tSightHit result;
    const physics::cWorld* world = physics::cWorld::Get();
    physics::tRayHit hit;
    // Without a physics world the result stays empty, which IsLineClear takes as a free line.
    if (world == nullptr || !world->CastRayClosest({from.x, from.y, from.z}, {to.x, to.y, to.z}, &hit)) return result;
    result.mHit = true;
    const auto* object = static_cast<const cPhysicsObject*>(physics::GetUser(hit.body));
    result.mObject = object;
    // The type has to be checked before the cast: the owner is read as a prop only when the object
    // says that it belongs to one.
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

namespace {

// The group of the survivor's group leader goes when the survivor takes up another behaviour.
void LeaveGroup(cNPCStatusInfo& status) {
    cGameActor* leader = status.GetLeader();
    cNPCStatusInfo* theirs = leader != nullptr ? leader->GetNPCStatusInfo() : nullptr;
    // This ends the group for all its members, not just for this survivor. The leader reference is
    // then cleared even if the leader had no status to act on.
    if (theirs != nullptr) theirs->DisbandGroup();
    status.mLeader.Clear();
}

// The NPC nearest the actor that follows a player.
cGameActor* FindNearestFollowerNPC(cGameActor* actor) {
    cScene* scene = actor->GetGameScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    cGameActor* nearest = nullptr;
    float best = 0.0f;
    // The actors test is part of the loop condition, so a missing scene simply gives null. The
    // actor itself is skipped, as are NPCs that follow no one or follow someone other than a
    // player.
    for (int32_t slot = 0; actors != nullptr && slot < NUM_NPC_SLOTS; ++slot) {
        cGameActor* npc = actors->GetNPC(slot);
        const cNPCStatusInfo* theirs = npc != nullptr && npc != actor ? npc->GetNPCStatusInfo() : nullptr;
        const cGameActor* followed = theirs != nullptr ? theirs->mSurvivor.mFollowTarget : nullptr;
        if (followed == nullptr || !followed->IsPlayer()) continue;
        const float d = (npc->GetPosition() - actor->GetPosition()).LengthSquared();
        if (nearest == nullptr || d < best) {
            nearest = npc;
            best = d;
        }
    }
    return nearest;
}

cNPCPartyManager* PartyOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
}

cGameActor* LocalPlayerOf(cScene* scene) {
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// Without a scene the clock reads 0, so time differences taken from it are not meaningful.
float Now(cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

float DistanceSquared(const COORD3& a, const COORD3& b) { return (a - b).LengthSquared(); }

// Whether the zombie lies low (it crawls): the head looks lower for it.
bool IsLow(const cZombieInfo* zombie) {
    return zombie != nullptr && (zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0;
}

}  // namespace

bool NPCLogicCheckDeath(cGameActor* actor, tActorCommand* command) {
    // Health of exactly 0 counts as dead. Above that nothing is written, so the check can stand in
    // a chain of alternatives.
    if (actor == nullptr || command == nullptr || actor->GetStatusInfo().GetHealth() > 0.0f) return false;
    command->mType = GOAL_DEAD;
    return true;
}

// True for a short while after the activity was set. ReturnToSpot and FollowLeader wait this out,
// so the survivor does not set off at the very moment its activity changes.
bool cNPCAISurvivorLogic::ActivityJustChanged(cGameActor* actor) {
    const cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return status != nullptr && status->CanBeTargeted() &&
           Now(SceneFor(*actor)) - status->mSurvivor.mActivityTime < ACTIVITY_SETTLE_TIME;
}

// Expects an actor with an NPC status, which Step has checked. The order is the attacked zombie,
// the attacked actor, the group's leader, then the followed leader; the first one present decides,
// and the point is the origin when there is none.
void cNPCAISurvivorLogic::UpdateLookAt(cGameActor* actor) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    const COORD3 up(0.0f, 1.0f, 0.0f);
    const cNPCStatusInfo::tAttackTarget& target = status.mAttackTarget;
    if (const cZombieInfo* zombie = target.GetZombie()) {
        // A crawling zombie is looked at lower down than a standing one.
        status.mLookAtPoint = zombie->GetPosition() + up * (IsLow(zombie) ? LOOK_LOW : LOOK_HIGH);
    } else if (const cGameActor* enemy = target.GetActor()) {
        status.mLookAtPoint = enemy->GetPosition() + up * LOOK_HIGH;
    } else if (const cGameActor* groupLeader = status.GetLeader()) {
        status.mLookAtPoint = groupLeader->GetPosition() + up * LOOK_HIGH;
    } else if (const cGameActor* leader = status.mSurvivor.mFollowTarget) {
        const cHumanStatusInfo& theirs = leader->GetStatusInfo();
        const int32_t state = theirs.GetCurrentAnimState();
        // In these animation states the followed leader is low, so the look point comes down with
        // it.
        const bool low = state == STATE_LEADER_LOW || state == 123 || state == 32;
        status.mLookAtPoint = leader->GetPosition() + up * (low ? LOOK_LOW : LOOK_LEADER);
    } else {
        status.mLookAtPoint = COORD3(0.0f, 0.0f, 0.0f);
    }
}

bool cNPCAISurvivorLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (status == nullptr) return false;
    if (!actor->IsActive()) {
        command->mType = GOAL_IDLE;
        return true;
    }
    // The target is chosen first because the look point, the party hold and the final facing all
    // read it. On frames outside the survivor's turn they read the earlier choice.
    SelectTarget(actor);
    UpdateLookAt(actor);
    // A hit reaction under way plays to its end: while the goal block runs it and no new hit or death
    // asks for more, the logic writes nothing and the block keeps its goal.
    auto* human = dynamic_cast<cHumanActor*>(actor);
    const cActorComponents* goals = human != nullptr ? human->GetComponents() : nullptr;
    const bool reacting = goals != nullptr && goals->mCurrentGoal == GOAL_HITREACTION;
    // A held survivor only dies, reacts to hits or idles; none of the behaviours further down is
    // tried.
    if (status->mHoldFlag) {
        if (NPCLogicCheckDeath(actor, command) || OnFootStep(actor, command)) return true;
        if (reacting) return false;
        command->mType = GOAL_IDLE;
        return true;
    }

    // The fixed priority: the first behaviour that writes ends the list; those marked to leave take the
    // survivor out of its group.
    cSurvivorItem* survivor = SurvivorItemOf(actor);
    auto hook = [&]() { return survivor != nullptr && survivor->RunBehaviours(actor, command, this); };
    bool leave = false;
    // The order counts, since the first one that writes stops the rest. The on-foot step comes
    // before the death check here, while the hold branch above asks for death first.
    bool wrote = ExecuteQueuedAction(actor, command) || PlayReactionAnim(actor, command) ||
                 OnFootStep(actor, command) || NPCLogicCheckDeath(actor, command);
    // False with an untouched command lets the running hit reaction go on; the idle fallback below
    // would otherwise replace it.
    if (!wrote && reacting) return false;
    // For the hook activity, or in the hook's animation state, the item's behaviours run ahead of
    // the party hold and the movement. If they write nothing they may be asked again near the end
    // of the list.
    if (!wrote && ((status->mSurvivor.mActivity == HOOK_ACTIVITY && status->mActivityHook) ||
                   tActorCommand::IsInAnimState(actor, STATE_HOOK)))
        wrote = hook();
    if (!wrote && HoldWithParty(actor, command)) wrote = leave = true;
    if (!wrote) {
        // Called for its side effect: it may leave an animation request in the status but never
        // writes the command, so the behaviours after it still get their turn.
        WaveAtPlayer(actor, command);
        wrote = AnswerGreeting(actor, command) || HandleHeldObject(actor, command);
    }
    // All of these move the survivor about or take it over, so any of them ends its membership in
    // a group.
    if (!wrote && (ReturnToSpot(actor, command, 0) || StayNearProp(actor, command) || FollowLeader(actor, command) ||
                   JoinFollower(actor, command) || RunMode(actor, command)))
        wrote = leave = true;
    if (!wrote) wrote = hook() || GatherIdle(actor, command);
    if (!wrote) {
        command->mType = GOAL_IDLE;
        COORD3 point;
        // Reached only when no behaviour wrote; the idle survivor then turns to whatever FacePoint
        // names, or keeps its heading.
        if (FacePoint(actor, &point)) {
            const COORD3 at = actor->GetPosition();
            command->mIdle.mHeading = std::atan2(point.x - at.x, point.z - at.z);
            command->mIdle.mSetHeading = true;
        }
    }

    // The idle fidget, when no enemy is near or the survivor's reaction asks for it.
    cSurvivorItem* item = survivor;
    const float calm = item != nullptr ? item->mCalmDistance : 0.0f;
    if (command->mType == GOAL_IDLE && status->IsInAnimStateSet37() && status->CanBeTargeted() &&
        (status->mSmallestCandidateCost >= calm * calm || status->mSurvivor.mEventReaction == REACTION_FIDGET)) {
        // A wanted reaction heading comes first. While the survivor is too far from it the goal
        // stays idle and only turns, and the fidget starts in a later frame once it faces the
        // right way.
        if (status->mReactionHeadingSet &&
            std::fabs(AngleDifference(status->mReactionHeading, actor->GetHeading())) > FIDGET_TURN) {
            command->mIdle.mHeading = status->mReactionHeading;
            command->mIdle.mSetHeading = true;
        } else {
            status->ClearAnimRequest();
            command->mType = GOAL_SCRIPT;
            command->mScripted.mState = STATE_FIDGET;
            // The animation-override record is the animation graph's; until an NPC holds one the
            // script plays without restarting.
        }
    }
    // Done once at the end, whichever of the marked behaviours wrote. AnswerGreeting is not among
    // them because it leaves the group itself.
    if (leave && status->IsInGroup()) LeaveGroup(*status);
    return true;
}

bool cNPCAISurvivorLogic::OnFootStep(cGameActor* actor, tActorCommand* command) {
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // In this state the pending hit is cleared through an event and the step answers false, so the
    // behaviours after it still run this frame.
    if (status.IsAlive() && tActorCommand::IsInAnimState(actor, STATE_CLEAR_HIT)) {
        SendClearPendingHit(*actor, SOURCE_FILE, __LINE__);
        return false;
    }
    auto* human = dynamic_cast<cHumanActor*>(actor);
    const cActorComponents* goals = human != nullptr ? human->GetComponents() : nullptr;
    // While the survivor falls, a new hit is dropped and not saved up, so it does not play once
    // the fall is over.
    if (goals != nullptr && goals->mCurrentGoal == GOAL_FALL) {
        status.mPendingHit = false;
        return false;
    }
    return mOnFoot.Execute(actor, command);
}

bool cNPCAISurvivorLogic::PlayReactionAnim(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    if (status.mSurvivor.mEventReaction != REACTION_FIDGET) return false;
    status.ClearAnimRequest();
    command->mType = GOAL_SCRIPT;
    command->mScripted.mState = STATE_FIDGET;
    // This fidget restarts its animation, unlike the one at the end of Step, which does not touch
    // the restart flag.
    command->mScripted.mRestart = 1;
    return true;
}

// Keeps a waiting party member in place while the players are far off, and sends it back to its
// spot once one is near. For such a member with a scene it always writes a goal, so the behaviours
// after it in Step are not reached.
bool cNPCAISurvivorLogic::HoldWithParty(cGameActor* actor, tActorCommand* command) {
    if (!IsWaitingPartyMember(actor)) return false;
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    cScene* scene = SceneFor(*actor);
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return false;
    const COORD3 at = actor->GetPosition();
    const cNPCItem* definition = actor->GetCharacterDefinition();
    // The names are compared by hash, and only this one character gets the corridor rule below.
    const bool zaverud = definition != nullptr && HashName(definition->GetName()) == HashName(ZAVERUD);
    // Her corridor runs from the first point to the second: a player further along it than she is never
    // counts as far, however far away.
    const COORD3 corridorStart(-203.5f, -7.4f, 96.9f), corridorEnd(-355.0f, -7.4f, 157.3f);
    const COORD3 along = corridorEnd - corridorStart;
    // Starting and ending the hold use different distances, so a player standing near one limit
    // does not make the survivor switch back and forth.
    const float limit = status.mWaitingHold ? HOLD_NEAR : HOLD_FAR;
    int32_t examined = 0;
    bool allFar = true;
    cGameActor* last = nullptr;
    // The loop counts down, so last ends up as the active player with the lowest index; the facing
    // and kneeling below use that player, not the nearest one.
    for (int32_t i = MAX_ZAVERUD_PLAYERS - 1; i >= 0; --i) {
        cGameActor* player = actors->GetPlayer(i);
        if (player == nullptr || !player->IsActive()) continue;
        ++examined;
        last = player;
        bool far = DistanceSquared(player->GetPosition(), at) > limit * limit;
        // The dot products compare progress along the corridor, and no division is needed as both
        // carry the same factor. With her at the start (0) and a player at the end (about 26600),
        // the player is ahead and does not count as far.
        if (zaverud && Dot(player->GetPosition() - corridorStart, along) > Dot(at - corridorStart, along)) far = false;
        allFar = allFar && far;
    }
    // A reference into the command, so what is written here is the goal itself; this is why the
    // behaviours' run below needs a copy to restore.
    cIdleGoal::tParams& idle = command->mIdle;
    // The count must be checked as well: without active players allFar is still true and last is
    // null.
    if (examined > 0 && allFar) {
        const cNPCStatusInfo::tAttackTarget& target = status.mAttackTarget;
        const float now = Now(scene);
        // The hold starts only on the own-spot activity, after the wait has passed and with no
        // target close by. WaveAtPlayer stamps the same field, so a wave starts this wait anew.
        if (status.mSurvivor.mActivity == ACTIVITY_OWN_SPOT && now - status.mSpotWaitStamp > HOLD_AFTER &&
            (!target.IsSet() || target.mDistance > HOLD_TARGET_NEAR)) {
            status.mSpotWaitStamp = now;
            status.mWaitingHold = true;
        }
        // While holding, or without a target, the survivor looks to the player; otherwise it looks
        // along the offset to its target, as stored at the last selection.
        const COORD3 toward = status.mWaitingHold || !target.IsSet() ? last->GetPosition() - at : target.mOffset;
        idle.mHeading = std::atan2(toward.x, toward.z);
        idle.mSetHeading = status.mWaitingHold;
        idle.mForce = true;
        // A holding survivor kneels only if the player is at least as far from the survivor's spot
        // as the survivor is. With the player 8 away and the survivor 2, 64 >= 4 kneels; with the
        // player 1 away it stands.
        idle.mKneel = !status.mWaitingHold ||
                      DistanceSquared(last->GetPosition(), status.mOwnSpot) >= DistanceSquared(at, status.mOwnSpot);
    } else {
        // A near player, or no active player at all, ends the hold and resets the wait. Mode 1
        // then starts the way back at once, without the settling time that Step's own call
        // observes.
        status.mWaitingHold = false;
        status.mSpotWaitStamp = 0.0f;
        if (ReturnToSpot(actor, command, 1)) return true;
    }
    command->mType = GOAL_IDLE;
    if (cSurvivorItem* survivor = SurvivorItemOf(actor)) {
        // The behaviours hear of the hold; what they write does not count.
        const cIdleGoal::tParams kept = idle;
        survivor->RunBehaviours(actor, command, this);
        command->mType = GOAL_IDLE;
        command->mIdle = kept;
    }
    return true;
}

// Asks for a wave when the nearest player is beyond calling distance. It answers false on every
// path, so it never ends Step's list.
bool cNPCAISurvivorLogic::WaveAtPlayer(cGameActor* actor, tActorCommand* command) {
    (void)command;
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    cScene* scene = SceneFor(*actor);
    const float now = Now(scene);
    const COORD3 at = actor->GetPosition();
    // Only a survivor on its own-spot activity, in the right animation state and close to that
    // spot waves, and not before the interval since the last stamp has passed.
    if (status.mSurvivor.mActivity != ACTIVITY_OWN_SPOT || now - status.mSpotWaitStamp < WAVE_INTERVAL ||
        !status.IsInAnimStateSet37() || DistanceSquared(at, status.mOwnSpot) > WAVE_SPOT_RANGE_SQUARED)
        return false;
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    cGameActor* nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; actors != nullptr && i < MAX_ZAVERUD_PLAYERS; ++i) {
        cGameActor* player = actors->GetPlayer(i);
        if (player == nullptr) continue;
        const float d = DistanceSquared(player->GetPosition(), at);
        if (nearest == nullptr || d < best) {
            nearest = player;
            best = d;
        }
    }
    const cSurvivorItem* survivor = SurvivorItemOf(actor);
    const float call = survivor != nullptr ? survivor->mCallDistance : cNPCStatusInfo::CALL_DISTANCE;
    // Players within calling distance get no wave: with a call distance of 10, a nearest player at
    // 9 (81) is refused and one at 11 (121) is waved to.
    if (nearest == nullptr || best <= call * call) return false;
    const COORD3 to = nearest->GetPosition();
    // The request carries the survivor's own position, so it waves where it stands, with the
    // heading turned to the player.
    status.SetAnimRequest(STATE_WAVE, nullptr, nullptr, 0, at.x, at.y, at.z, std::atan2(to.x - at.x, to.z - at.z), 0);
    status.mSpotWaitStamp = now;
    return false;
}

bool cNPCAISurvivorLogic::AnswerGreeting(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    if (!status.mGreetingRequest) return false;
    status.ClearAnimRequest();
    command->mType = GOAL_IDLE;
    cGameActor* local = LocalPlayerOf(SceneFor(*actor));
    // The request stays up until the local player is in the giving state. Until then this answers
    // true with a plain idle goal in every frame that reaches it, so the survivor stays ready to
    // receive.
    if (local != nullptr && tActorCommand::IsInAnimState(local, STATE_GIVE)) {
        command->mIdle.mReceive = true;
        const COORD3 at = actor->GetPosition(), to = local->GetPosition();
        command->mIdle.mHeading = std::atan2(to.x - at.x, to.z - at.z);
        command->mIdle.mSetHeading = true;
        status.mGreetingRequest = false;
    }
    if (status.IsInGroup()) LeaveGroup(status);
    return true;
}

bool cNPCAISurvivorLogic::HandleHeldObject(cGameActor* actor, tActorCommand* command) {
    // Food in a survivor's hands is eaten: the held object's item answers the food query.
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    // Anything in its hands that is not food is left to the later behaviours.
    if (held == nullptr || !IsPropOfItemClass("cFoodItem", held)) return false;
    status.ClearAnimRequest();
    command->mType = GOAL_SCRIPT;
    command->mScripted.mState = STATE_HELD_OBJECT;
    command->mScripted.mHeldObject = held;
    return true;
}

bool cNPCAISurvivorLogic::ReturnToSpot(cGameActor* actor, tActorCommand* command, int32_t mode) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    // An independent survivor does not go back to its spot; RunMode handles it.
    if (status.mSurvivor.mActivity != ACTIVITY_OWN_SPOT || status.mIndependent) return false;
    // A waiting pause: outside the party, in a reaction slot whose entry is set, its timer run out.
    const int32_t slot = status.mSurvivor.mMissionSlot;
    // The slot's range is checked before it is used as an index, so a slot of -1 means no pause
    // and reads nothing.
    const bool pause = !status.mPartyMember && slot >= 0 && slot < tSurvivorStatus::NUM_ANIM_ENTRIES &&
                       status.mSurvivor.mAnimations[slot] != 0 && status.mSurvivor.mMissionTimer <= 0.0f;
    if (pause) return false;
    // Step passes 0 and lets a fresh activity settle first; the party hold passes 1 and skips that
    // wait.
    if (mode == 0 && ActivityJustChanged(actor)) return false;
    // From here on the survivor is on its way back, so a pending event reaction and the reaction
    // level are reset even if no move is written below.
    status.mSurvivor.mEventReaction = cNPCStatusInfo::NO_EVENT_REACTION;
    status.mReactionLevel = cNPCStatusInfo::DISBAND_REACTION_LEVEL;
    int32_t members = 0;
    if (const cNPCPartyManager* party = PartyOf(SceneFor(*actor))) {
        for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i)
            if (const cGameActor* member = party->GetMember(i))
                members += DistanceSquared(member->GetPosition(), status.mOwnSpot) < SPOT_MEMBER_RANGE_SQUARED ? 1 : 0;
    }
    // The settle that ends the run carries the survivor on past where it stops running, so the arrival
    // is widened by its travel.
    const COORD3& settled = status.mSettleOffset;
    // An offset of zero means the travel has not been looked up yet. Once found it is kept in the
    // status, so the search for the animation is not repeated each frame.
    if (settled.x == 0.0f && settled.y == 0.0f && settled.z == 0.0f &&
        !tActorCommand::IsInAnimState(actor, STATE_SETTLE)) {
        const cAnimationManager* animations = cAnimationManager::Instance();
        if (const cAnimRef* settle = FindFirstAnimRef(animations ? animations->GetStateNode(STATE_SETTLE) : nullptr))
            status.mSettleOffset = cRootMotionCache::Instance().Get(settle->mAnimHash, actor->mSkeletonKind);
    }
    // With two or more party members close to the spot the other arrival distance applies. A
    // settle offset of (0.3, 0, 0.4) adds its length of 0.5 to either one.
    const float radius = status.mSettleOffset.Length() + (members < 2 ? SPOT_ARRIVAL_FEW : SPOT_ARRIVAL_MANY);
    return MoveToPoint(actor, status.mOwnSpot, command, nullptr, false, radius, 0.0f);
}

bool cNPCAISurvivorLogic::StayNearProp(cGameActor* actor, tActorCommand* command) {
    const cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    const cSurvivorItem* survivor = SurvivorItemOf(actor);
    const cNPCItem* type = actor->GetCharacterDefinition();
    // The tether needs the survivor's switch, an activity that allows it and a prop name in the
    // character definition.
    if (survivor == nullptr || !survivor->mTetherSwitch || status.mSurvivor.mActivity == ACTIVITY_NO_TETHER ||
        type == nullptr || type->mTetherPropName.GetLength() == 0)
        return false;
    cScene* scene = SceneFor(*actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cDynamicProp* prop =
        environment != nullptr ? environment->FindPropByNameString2(type->mTetherPropName.GetText()) : nullptr;
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    // A prop someone carries tethers the survivor to its carrier.
    const cGameActor* holder = prop->GetParentAsActor();
    const COORD3 point = holder != nullptr ? holder->GetPosition() : prop->mTransform->mPosition;
    // Inside the tether distance nothing is written, and the later behaviours are free to move the
    // survivor. The distance here includes height.
    if ((point - actor->GetPosition()).Length() <= type->mTetherDistance) return false;
    return MoveToPoint(actor, point, command, nullptr, false, TETHER_ARRIVAL, 0.0f);
}

bool cNPCAISurvivorLogic::FollowLeader(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    const cSurvivorItem* survivor = SurvivorItemOf(actor);
    cGameActor* leader = status.mSurvivor.mFollowTarget;
    // A survivor with its tether switch on does not follow, even when StayNearProp had nothing to
    // do.
    if (actor->mSkeletonKind == 1 || (survivor != nullptr && survivor->mTetherSwitch) || leader == nullptr ||
        status.mSurvivor.mActivity != ACTIVITY_FOLLOW || ActivityJustChanged(actor))
        return false;
    // While catching up, or in that set of animation states, another following distance applies.
    // The flag is read before the move and may be cleared after it, so a change takes effect in
    // the next frame.
    const float distance =
        status.mLeaderCatchUp || status.IsInAnimStateSet298() ? FOLLOW_CATCH_UP_DISTANCE : FOLLOW_DISTANCE;
    const bool wrote = MoveToTarget(actor, tAITarget::OfActor(leader), command, leader->mProxy, distance);
    if (const cGameActor* local = LocalPlayerOf(SceneFor(*actor)))
        if ((local->GetPosition() - actor->GetPosition()).Length() <= FOLLOW_CATCH_UP_DISTANCE)
            status.mLeaderCatchUp = false;
    return wrote;
}

bool cNPCAISurvivorLogic::JoinFollower(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    // Besides the activity, the perception list must have found something; otherwise the survivor
    // stays where it is.
    if (status.mSurvivor.mActivity != ACTIVITY_JOIN_FOLLOWER || !status.GetPerceptionList().mFound) return false;
    const COORD3 at = actor->GetPosition();
    cGameActor* follower = FindNearestFollowerNPC(actor);
    if (follower == nullptr) return false;
    // A survivor with a gun stops at a distance of its own, and the same distance decides below
    // whether the local player is near enough to end the catch-up.
    const float distance = HoldsGun(actor) ? JOIN_DISTANCE_GUN : JOIN_DISTANCE;
    const bool wrote = MoveToTarget(actor, tAITarget::OfActor(follower), command, follower->mProxy, distance);
    if (const cGameActor* local = LocalPlayerOf(SceneFor(*actor)))
        if (distance > (local->GetPosition() - at).Length()) status.mLeaderCatchUp = false;
    return wrote;
}

bool cNPCAISurvivorLogic::RunMode(cGameActor* actor, tActorCommand* command) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    const cSurvivorItem* survivor = SurvivorItemOf(actor);
    if (!status.mIndependent || survivor == nullptr || !survivor->mIndependentBehaviour) return false;
    const int32_t mode = survivor->GetAttitudeMode(false);
    // True without a write: the list ends, and the command keeps the goal it came with.
    if (mode > 5) return true;
    // Modes 2 and 5 go on to the flight below; the others up to 5 only stand idle.
    if (mode != 2 && mode != 5) {
        command->mType = GOAL_IDLE;
        return true;
    }
    cScene* scene = SceneFor(*actor);
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const cGameActor* player = actors != nullptr ? actors->GetPlayer(0) : nullptr;
    const COORD3 at = actor->GetPosition();
    if (player != nullptr && DistanceSquared(player->GetPosition(), at) < FLEE_DISTANCE * FLEE_DISTANCE) {
        const COORD3 p = player->GetPosition();
        COORD3 away = at - p;
        const float length = away.Length();
        // A survivor exactly where the player stands has no direction to flee in, so it takes +z.
        away = length > 0.0f ? away * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
        // The goal lies on the line from the player through the survivor, at the survivor's
        // height. With the player at the origin and the survivor at (3, 0, 4), the direction is
        // (0.6, 0, 0.8).
        const COORD3 point(p.x + FLEE_DISTANCE * away.x, at.y, p.z + FLEE_DISTANCE * away.z);
        if (MoveToPoint(actor, point, command, nullptr, false, FLEE_ARRIVAL, 0.0f)) return true;
        // When the first point gives no move, the same point mirrored through the player is tried,
        // on the player's other side.
        if (MoveToPoint(actor, p * 2.0f - point, command, nullptr, false, FLEE_ARRIVAL, 0.0f)) return true;
    }
    command->mType = GOAL_IDLE;
    return true;
}

bool cNPCAISurvivorLogic::FacePoint(cGameActor* actor, COORD3* point) {
    cNPCStatusInfo& status = *actor->GetNPCStatusInfo();
    // The group's look point needs neither the angle check nor the attitude check below.
    if (status.IsInGroup()) {
        *point = status.GetGroupLookPoint();
        return true;
    }
    const cSurvivorItem* survivor = SurvivorItemOf(actor);
    // A fidgeting survivor is not turned, and neither is one whose item switches automatic facing
    // off.
    if (tActorCommand::IsInAnimState(actor, STATE_FIDGET) || (survivor != nullptr && survivor->mIsNotAutoFacing))
        return false;
    cScene* scene = SceneFor(*actor);
    cGameActor* local = LocalPlayerOf(scene);
    const cNPCStatusInfo::tAttackTarget& target = status.mAttackTarget;
    // The first match decides: attacked zombie, attacked actor, a local player linked to this
    // survivor, the followed leader, and last the local player when queued dialogue belongs to
    // this survivor.
    if (const cZombieInfo* zombie = target.GetZombie())
        *point = zombie->GetPosition();
    else if (const cGameActor* enemy = target.GetActor())
        *point = enemy->GetPosition();
    else if (local != nullptr && local->GetStatusInfo().GetLinkedActor() == actor)
        *point = local->GetPosition();
    else if (status.mSurvivor.mActivity == ACTIVITY_FOLLOW && status.mSurvivor.mFollowTarget != nullptr)
        *point = status.mSurvivor.mFollowTarget->GetPosition();
    else if (local == nullptr)
        return false;
    else if (survivor != nullptr && cSurvivorWorld::Get().DialogueQueueSpawnsNPC(survivor->GetNameHash()))
        *point = local->GetPosition();
    else
        return false;
    const COORD3 at = actor->GetPosition();
    // Close enough already, so no turn is asked for. The point has been written by now, and
    // callers must go by the answer and not by the point.
    if (std::fabs(AngleDifference(std::atan2(point->x - at.x, point->z - at.z), actor->GetHeading())) <= FACE_TOLERANCE)
        return false;
    // Even with a point found, the survivor turns only if it is set to face always or its attitude
    // mode is not 0.
    return status.mAlwaysFace || (survivor != nullptr && survivor->GetAttitudeMode(false) != 0);
}
