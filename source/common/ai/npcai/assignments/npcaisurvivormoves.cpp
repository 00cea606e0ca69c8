// The survivor logic's move step, its groups and the requests of the survivor behaviours: one frame
// of walking along the survivor's path, gathering idle party members on circles, following, the
// wander point and the sight test.
#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/pathscheduler/pathscheduler.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// Turns a destination into one frame of walking for a survivor and answers the questions that
// decide where to walk. MoveToPoint, MoveToTarget, Follow and GatherIdle reduce their inputs to a
// point, some physics objects to ignore and an arrival radius, and end in MoveToPointIgnoring.
// That step reads the path record the actor keeps between frames, lets the path scheduler advance
// it and writes the command. When the move step returns false it has left the command untouched,
// so the caller may still choose something else. What must last between frames sits in the actor's
// status info and path record, not here.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

cNPCPartyManager* PartyOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
}

// The cast is unchecked, so the AI_MEMBER_NPC_AI slot must hold a cNPCAI. An empty slot comes
// through as null, which the callers test.
cNPCAI* NPCAIOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
}

// Without a scene the clock reads 0 instead of failing, so time differences still compute.
float Now(cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

}  // namespace

// Null for a missing actor or definition, or when the definition gives no answer to the survivor
// query. The callers use that null to skip survivor-only work.
cSurvivorItem* cNPCAISurvivorLogic::SurvivorItemOf(const cGameActor* actor) const {
    cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return definition != nullptr ? static_cast<cSurvivorItem*>(definition->AnswerQuery(ITEM_QUERY_SURVIVOR)) : nullptr;
}

bool cNPCAISurvivorLogic::IsWaitingPartyMember(const cGameActor* actor) const {
    const cNPCPartyManager* party = actor != nullptr ? PartyOf(SceneFor(*actor)) : nullptr;
    const tPartyMemberRecord* record = party != nullptr ? party->FindMember(actor) : nullptr;
    return record != nullptr && record->mRemoteLeftBehind != 0;
}

// ---- The move step ----

bool cNPCAISurvivorLogic::MoveToPoint(cGameActor* actor, const COORD3& point, tActorCommand* command,
                                      cGameActor* ignore, bool flag, float arrivalRadius, float value) {
    (void)flag;
    (void)value;
    // The array starts zeroed and the count stays 0 without a usable proxy, so the shared step is
    // handed null entries only beyond the count.
    cPhysicsObject* ignored[tPathRequest::MAX_IGNORED] = {};
    int32_t count = 0;
    if (ignore != nullptr && ignore->mProxy != nullptr) ignored[count++] = ignore->mProxy;
    return MoveToPointIgnoring(actor, point, command, ignored, count, arrivalRadius);
}

bool cNPCAISurvivorLogic::MoveToTarget(cGameActor* actor, const tAITarget& target, tActorCommand* command,
                                       cPhysicsObject* goalProxy, float arrivalRadius) {
    // The target's own physics object is ignored along with the goal's, as otherwise the thing
    // being walked to would block the path to it. The second slot counts only when goalProxy is
    // given.
    cPhysicsObject* ignored[tPathRequest::MAX_IGNORED] = {target.GetPhysicsObject(), goalProxy};
    return MoveToPointIgnoring(actor, target.GetPosition(), command, ignored, goalProxy != nullptr ? 2 : 1,
                               arrivalRadius);
}

bool cNPCAISurvivorLogic::MoveToPointIgnoring(cGameActor* actor, const COORD3& point, tActorCommand* command,
                                              cPhysicsObject* const* ignored, int32_t ignoredCount,
                                              float arrivalRadius) {
    if (actor == nullptr || command == nullptr) return false;
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    // The guard is set while RunBehaviours is called further down. A behaviour that asks for
    // another move then gets false here instead of recursing without end.
    if (status != nullptr && status->mMoveGuard) return false;
    cScene* scene = SceneFor(*actor);
    const COORD3 position = actor->GetPosition();
    const float dx = point.x - position.x, dz = point.z - position.z;
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    const float height = std::fabs(point.y - position.y);
    // For this skeleton kind the radius doubles: an arrival radius of 1.5 counts as reached within
    // 3.
    const float radius = actor->mSkeletonKind == FORWARD_SKELETON_KIND ? arrivalRadius * 2.0f : arrivalRadius;
    // Height is tested apart from the flat distance, so a point straight above or below, on
    // another floor, does not count as reached.
    const bool arrived = horizontal < radius && height < ARRIVAL_HEIGHT;

    const tAITarget agent = tAITarget::OfActor(actor);
    // This is the record as the previous frames left it. The staleness test has to come before the
    // scheduler call below, which may change the record.
    tPathRecord* plan = agent.GetTrack();
    // The path ran out short of the goal: the survivor's knowledge hears it cannot get there.
    if (plan != nullptr && plan->IsStale() && agent.HasTrack() && !arrived &&
        !(actor->IsSurvivorNPC() && status != nullptr && status->mIndependent) &&
        (status == nullptr || Now(scene) - status->mSurvivor.mActivityTime > NOTICE_AFTER_ACTIVITY)) {
        if (cSurvivorItem* survivor = SurvivorItemOf(actor)) {
            tSurvivorNatureEvent notice;
            notice.mKind = UNREACHABLE_NOTICE;
            notice.mNPC = actor;
            survivor->DispatchEvent(notice);
        }
    }

    if (arrived) {
        if (plan != nullptr && actor->IsNPC()) {
            // The plan is dropped only if it was made for about this same point. With a radius of
            // 2, a plan whose goal lies 5 away belongs to another destination and is kept.
            const float gx = point.x - plan->mPlanGoal.x, gz = point.z - plan->mPlanGoal.z;
            if (std::sqrt(gx * gx + gz * gz) < radius) plan->Reset();
        }
        // The arrival object of the actor's type is the missions' and hears of arrivals once they are
        // built.
        return false;
    }

    tPathRequest request = DefaultPathRequest();
    // Both the copy and the count are capped at MAX_IGNORED, so a longer list loses its tail and
    // never writes past the request's array.
    for (int32_t i = 0; i < ignoredCount && i < tPathRequest::MAX_IGNORED; ++i) request.mIgnored[i] = ignored[i];
    request.mNumIgnored = ignoredCount < tPathRequest::MAX_IGNORED ? ignoredCount : tPathRequest::MAX_IGNORED;
    cNPCAI* npcAI = NPCAIOf(scene);
    const cNavMesh* mesh = npcAI != nullptr ? npcAI->GetNavMesh() : nullptr;
    // Probing the mesh needs one with polyhedra in it. With an empty or missing mesh, or with the
    // config switch set, the request keeps its default probe.
    if (!gConfig.pathfinding_do_not_use_navigation_mesh && mesh != nullptr && mesh->GetNumPolyhedra() > 0)
        request.mProbeType = MESH_PROBE;
    request.mRestartExpansions = IsWaitingPartyMember(actor) ? 1 : 0;
    const cNPCItem* definition = actor->GetCharacterDefinition();
    if (mesh != nullptr && definition != nullptr && HashName(definition->GetName()) == HashName(ZAVERUD)) {
        // Her corridor is marked on the mesh: there she keeps to its polyhedra.
        const cNavPolyhedron* under =
            mesh->GetPolyhedron(mesh->FindPolyhedron(position, 0xFF, false, cNavMesh::ANY_HEIGHT));
        // The mask is applied only while she already stands on a marked polyhedron. Anywhere else
        // the default mask stays.
        if (under != nullptr && (under->GetMask() & ZAVERUD_MASK) != 0) request.mMask = ZAVERUD_MASK;
    }

    cAIManager* ai = AIOf(scene);
    cPathRequestScheduler* scheduler = ai != nullptr ? ai->GetPathScheduler() : nullptr;
    cWorkSpace* space = agent.GetWorkSpace();
    if (plan != nullptr && space != nullptr && scheduler != nullptr) {
        // The goal and request go into the plan first, because the follow step right after works
        // on that same plan and work space.
        cPathRequestScheduler::SetPathGoal(*plan, *space, point, request);
        scheduler->UpdateAgentPathFollow(agent, *plan, *space);
    }

    // Asked again after the scheduler has run, so the answer reflects this frame's request.
    // Outside the party, no track means an idle command and true: the move is answered, though
    // nobody walks.
    if (!agent.HasTrack()) {
        const bool member = status != nullptr && status->mPartyMember;
        if (!member) {
            command->mType = GOAL_IDLE;
            return true;
        }
        // A party member with no way there: its own behaviours decide, without moving again.
        status->mMoveGuard = true;
        cSurvivorItem* survivor = SurvivorItemOf(actor);
        if (survivor == nullptr || !survivor->RunBehaviours(actor, command, this)) command->mType = GOAL_IDLE;
        // The guard must come down again on this path, or each later move of this actor would be
        // refused at the top.
        status->mMoveGuard = false;
        return true;
    }
    // A plan that has gone stale gives false with no command. If it is still stale on a later
    // call, the notice near the top can go out.
    if (plan->IsStale()) return false;

    const COORD3 direction = cNPCAIBossLogic::SteerTowards(agent, point, 1.0f, 1.0f);
    command->mType = GOAL_RUN;
    command->mRun.mDirection = direction;
    // Headings run from +z toward +x, hence atan2(x, z): a direction of (1, 0, 0) gives about
    // 1.57.
    command->mRun.mHeading = std::atan2(direction.x, direction.z);
    command->mRun.mSpeed = 1.0f;
    // This call is not a pure question. A true answer stamps the strike time, so asking twice in a
    // frame could use up the strike.
    command->mRun.mPush = ShouldStrikeWhileMoving(actor);
    return true;
}

bool cNPCAISurvivorLogic::ShouldStrikeWhileMoving(cGameActor* actor) {
    if (actor == nullptr) return false;
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    // An actor without NPC status skips all the target and timing tests and may strike.
    if (status == nullptr) return true;
    const cZombieInfo* zombie = status->mAttackTarget.GetZombie();
    if (zombie == nullptr) return false;
    auto* human = dynamic_cast<cHumanActor*>(actor);
    const cActorComponents* goals = human != nullptr ? human->GetComponents() : nullptr;
    if (goals != nullptr && goals->mCurrentGoal == GOAL_SURVIVORATTACK) return false;
    if ((zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0) return false;
    if (status->mAttackTarget.mDistance > STRIKE_DISTANCE) return false;
    if (!status->IsInAnimStateSet298()) return false;
    cScene* scene = SceneFor(*actor);
    const float now = Now(scene);
    // The interval holds back a strike only while the actor is in this animation set, and a
    // negative time means there is no strike to wait for.
    if (status->IsInAnimStateSet650() && status->mLastStrikeTime >= 0.0f &&
        now - status->mLastStrikeTime < STRIKE_INTERVAL)
        return false;
    const COORD3& offset = status->mAttackTarget.mOffset;
    const float toTarget = std::atan2(offset.x, offset.z);
    // The difference is wrapped before comparing. A target at 3.0 and a heading of -3.0 differ by
    // 6.0, which wraps to about -0.28, nearly straight ahead.
    if (!(std::fabs(WrapAngle(toTarget - actor->GetHeading())) < STRIKE_HALF_ANGLE)) return false;
    status->mLastStrikeTime = now;
    return true;
}

// ---- Groups ----

bool cNPCAISurvivorLogic::GatherIdle(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr) return false;
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    cNPCPartyManager* party = PartyOf(SceneFor(*actor));
    // A small party never gathers, and this also ends the walk to a slot in a group that was
    // formed earlier.
    if (status == nullptr || party == nullptr || party->GetMemberCount() < MIN_PARTY_TO_GATHER) return false;
    if (status->CanGather()) {
        bool taken = false;
        int32_t summed = 0;
        COORD3 sum(0.0f, 0.0f, 0.0f);
        for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i) {
            cGameActor* member = party->GetMember(i);
            cNPCStatusInfo* theirs = member != nullptr && member != actor ? member->GetNPCStatusInfo() : nullptr;
            if (theirs == nullptr || !member->IsActive()) continue;
            // The first member whose group accepts the actor settles it. Joining is tried before
            // forming, so a new circle starts only when nobody took him.
            if (!taken && theirs->AddGroupMember(actor, true, this)) taken = true;
            if (theirs->CanGather() && theirs->CanJoin(actor, this)) {
                sum = sum + member->GetPosition();
                ++summed;
            }
        }
        // The centre is the mean of the others, while the size counts the actor too. Two willing
        // members at x = 2 and x = 6 give a group of 3 centred on x = 4.
        if (!taken && summed > 0)
            status->FormGroup(summed + 1, SURVIVOR_GROUP_TAG, sum * (1.0f / static_cast<float>(summed)));
    }
    // Reached also by an actor who was in a group already and could not gather anew. With no
    // command the group changes above still stand.
    if (!status->IsInGroup() || command == nullptr) return false;
    const COORD3 slot = status->GetOwnSlotPosition();
    if ((slot - actor->GetPosition()).Length() <= SLOT_REACHED) return false;
    const bool wrote = MoveToPoint(actor, slot, command, nullptr, false, SLOT_ARRIVAL_RADIUS, 0.0f);
    // An idle answer means there was no way to the slot, so it is reported as not gathering even
    // though the command was written.
    return wrote && command->mType != GOAL_IDLE;
}

// ---- What the survivor behaviours ask ----

bool cNPCAISurvivorLogic::Follow(cGameActor* actor, cGameActor* target, tActorCommand* command) {
    if (actor == nullptr || target == nullptr) return false;
    const cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    const bool close = status != nullptr && (status->mLeaderCatchUp || status->IsInAnimStateSet298());
    // The target's proxy goes in as the goal object, so the one being followed is not an obstacle
    // on the way to himself.
    return MoveToTarget(actor, tAITarget::OfActor(target), command, target->mProxy,
                        close ? FOLLOW_CATCH_UP_DISTANCE : FOLLOW_DISTANCE);
}

COORD3 cNPCAISurvivorLogic::GetWanderPoint(cGameActor* actor, const COORD3& position, float halfRadius,
                                           const COORD3& anchor, float radius) {
    cNPCAI* npcAI = actor != nullptr ? NPCAIOf(SceneFor(*actor)) : nullptr;
    if (npcAI == nullptr) return position;
    // An anchor of exactly (0, 0, 0) stands for none given, and the search then centres on the
    // position itself. The world origin therefore cannot serve as an anchor.
    const bool unset = anchor.x == 0.0f && anchor.y == 0.0f && anchor.z == 0.0f;
    bool found = false;
    const COORD3 point =
        npcAI->FindReachablePointNear(actor, position, halfRadius, unset ? position : anchor, radius, &found);
    // A failed search gives the starting position back, so the caller always has a usable point.
    return found ? point : position;
}

bool cNPCAISurvivorLogic::CanSee(const cGameActor* viewer, const cGameActor* target, float range) {
    if (viewer == nullptr || target == nullptr) return false;
    // The cheap distance test comes before the sight test. It measures in three dimensions, and a
    // target exactly at the range still passes.
    if ((target->GetPosition() - viewer->GetPosition()).Length() > range) return false;
    auto* human = dynamic_cast<cHumanActor*>(const_cast<cGameActor*>(viewer));
    // Only human actors can see here; any other viewer gets false.
    return human != nullptr && human->CanSeePoint(target->GetPosition(), true);
}
