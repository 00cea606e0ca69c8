// The queen bee's scene, session, actors and jar.
#include "source/common/ai/gameservices/queenbeeservices.h"

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/pathscheduler/pathscheduler.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Answers the queen bee's questions by reaching from the prop, actor or zombie handed in to the
// scene, the path scheduler and the zombie managers. One static object serves all bees and keeps
// nothing about them: a bee's path progress lives in the track record of its own path agent.
// FollowPath puts the goal on that record, has the scheduler advance it and reads the steering
// back, and ReleasePathAgent cancels the same agent. InstallQueenBeeServices must run before the
// bee code can reach this object through GetQueenBeeServices.
cGameQueenBeeServices gQueenBeeServices;
// The claim a player takes on a bee it commands.
constexpr uint32_t CLAIM = 2;

}  // namespace

cGameActor* cGameQueenBeeServices::GetLocalPlayer(const cDynamicProp& bee) {
    return bee.mScene != nullptr ? bee.mScene->GetPlayer(bee.mScene->GetLocalUserPlayer()) : nullptr;
}

bool cGameQueenBeeServices::IsHostOrOffline() { return ::IsHostOrOffline(); }

bool cGameQueenBeeServices::QueryNoAnimState(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet37(cActorStatusInfo::NO_ANIM_STATE);
}

bool cGameQueenBeeServices::IsRemote(const cGameActor& actor) { return actor.IsRemote(); }

int32_t cGameQueenBeeServices::GetHoldState(const cDynamicProp& prop) {
    const cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr && extension->GetParentActor() != nullptr ? 1 : 0;
}

void cGameQueenBeeServices::SetBusy(cDynamicProp& prop, bool busy) {
    if (prop.mTransform == nullptr) return;
    // The mark is a single bit, not a count: one call with false frees the prop however often it
    // was marked, and the other flags keep their values.
    if (busy)
        prop.mTransform->mFlag |= FLAG_BUSY;
    else
        prop.mTransform->mFlag &= ~FLAG_BUSY;
}

void cGameQueenBeeServices::ClaimProp(cDynamicProp& prop, const cGameActor& actor) {
    // The index tells whose claim is set, so a non-player, or an index outside 0 to
    // MAX_USER_PLAYERS - 1, is turned away before it reaches the control word.
    if (prop.mControl == nullptr || !actor.IsPlayer() || actor.mIndex < 0 || actor.mIndex >= MAX_USER_PLAYERS) return;
    SetRenderLayerBits(*prop.mControl, actor.mIndex, CLAIM, true);
}

namespace {

cPathRequestScheduler* SchedulerOf(const cDynamicProp& bee) {
    const cAIManager* ai = bee.mScene != nullptr ? bee.mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetPathScheduler() : nullptr;
}

}  // namespace

bool cGameQueenBeeServices::FollowPath(cDynamicProp& bee, const COORD3& goal, COORD3& direction, bool& lastNode) {
    cPathRequestScheduler* scheduler = SchedulerOf(bee);
    // The agent is rebuilt from the bee's address on each call. ReleasePathAgent builds it the
    // same way, which is how the cancel finds the agent that was followed here.
    const tAITarget agent = tAITarget::OfProp(&bee);
    tPathRecord* plan = agent.GetTrack();
    cWorkSpace* space = agent.GetWorkSpace();
    if (scheduler == nullptr || plan == nullptr || space == nullptr) return false;
    // A new search is set up only when the goal or the workspace differs from the one on the
    // record. Repeated calls with one goal therefore go on along the same plan instead of starting
    // over.
    if (plan->mRequestedGoal != goal || plan->mWorkSpace != space) {
        // The bee searches the mesh under it in the normal queue; it flies over what walkers avoid.
        tPathRequest request = DefaultPathRequest();
        request.mProbeType = cPathFinder::MESH_PROBE;
        request.mFlags = tPathRequest::FLAG_INCREMENTAL;
        // Only slots 1 and 2 are emptied; whatever DefaultPathRequest puts in slot 0 stays in
        // force.
        request.mValidators[1] = request.mValidators[2] = nullptr;
        cPathRequestScheduler::SetPathGoal(*plan, *space, goal, request);
    }
    // This runs on every call, including the one that has just set a goal, because the checks and
    // the steering below read what it leaves in the plan.
    scheduler->UpdateAgentPathFollow(agent, *plan, *space);
    // An empty or stale plan gives no steering. On every false return direction and lastNode keep
    // the caller's old values, so the result must be tested first.
    if (plan->mCount <= 0 || plan->IsStale()) return false;
    const COORD3 at = bee.mTransform != nullptr ? bee.mTransform->mPosition : agent.GetPosition();
    direction = COORD3::SafeNormalize(PlanPointAfterCursor(*plan, 0) - at);
    // With mCount 5 this turns true at cursor 4; a plan of one node is on its last node at cursor
    // 0.
    lastNode = plan->mCursor >= plan->mCount - 1;
    return true;
}

void cGameQueenBeeServices::ReleasePathAgent(cDynamicProp& bee) {
    if (cPathRequestScheduler* scheduler = SchedulerOf(bee)) scheduler->CancelAgent(tAITarget::OfProp(&bee));
}

namespace {

constexpr uint32_t RENDER_BITS = 0x30;

}  // namespace

bool cGameQueenBeeServices::IsVisible(const cDynamicProp& prop) {
    // Both bits must be set: a flag word with only 0x10 masks to 0x10, which is not 0x30, so the
    // prop counts as hidden.
    return prop.mTransform != nullptr && (prop.mTransform->mFlag2 & RENDER_BITS) == RENDER_BITS;
}

void InstallQueenBeeServices() { SetQueenBeeServices(&gQueenBeeServices); }

void RemoveQueenBeeServices() {
    // Services that something else has installed since then are left in place.
    if (&GetQueenBeeServices() == &gQueenBeeServices) SetQueenBeeServices(nullptr);
}

cZombieBeeMaggotManager* cGameQueenBeeServices::GetBeeManager(const cDynamicProp& bee) {
    return GetZombieBeeManager(bee.mScene);
}

bool cGameQueenBeeServices::IsLocallyOwned(const cZombieInfo& zombie) { return zombie.IsLocallyOwned(); }

bool cGameQueenBeeServices::HasLeavePropFlag(const cZombieInfo& zombie) {
    const tZombiePriorityCalcInfo* info = zombie.GetPriorityCalcInfo();
    // A zombie without priority info counts as not carrying the mark.
    return info != nullptr && info->Has(tZombiePriorityCalcInfo::DEAD);
}

bool cGameQueenBeeServices::GetZombieHead(const cZombieInfo& zombie, int32_t node, COORD3& out) {
    MATRIX44 matrix;
    // Without a bone matrix, out is left as the caller had it.
    if (!zombie.GetPoseBoneMatrix(node, &matrix)) return false;
    out = matrix.GetTranslation();
    return true;
}

bool cGameQueenBeeServices::MarkBeeZombie(cZombieInfo& zombie) {
    cZombieEventsManager* events = GetZombieEventsManager(zombie.GetScene());
    if (events == nullptr) return false;
    const cZombieSpecialAnimSets& sets = events->GetSpecialAnimSets();
    // Any set of the queen kind refuses the change, not just the first one. A second call on a
    // zombie marked here thus returns false and leaves its record alone.
    if (sets.IsSpecialAnimSetOfKind(cZombieSpecialAnimSets::KIND_QUEEN, zombie.GetAnimSetItem())) return false;
    const cZombieAnimSetItem* first =
        sets.GetSet(cZombieSpecialAnimSets::FirstOfKind(cZombieSpecialAnimSets::KIND_QUEEN));
    if (first == nullptr) return false;
    zombie.SetSpawnRecord(first);
    return true;
}
