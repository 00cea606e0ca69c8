// The game's world for the boss mover.
#include "source/common/ai/gameservices/bossmoverworld.h"

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Answers the boss mover's questions from the boss's own scene and the physics world. Probes come
// in two steps: SetProbeBox makes or resizes a phantom that the caller holds, and CastProbe sweeps
// that phantom between two points. Path and mesh questions go through the scene's NPC AI, and each
// gives a plain failure value when a link on the way is null. The object itself keeps no state, so
// one instance serves every boss.
cGameBossMoverWorld gGameBossMoverWorld;

constexpr uint32_t PROBE_PHANTOM_TYPE = 0;
constexpr uint32_t PROBE_PHANTOM_MASK = 0;

// The AI manager hands out its members by id, and the cast relies on AI_MEMBER_NPC_AI naming the
// NPC AI. Null when the actor has no scene or the scene no AI manager.
cNPCAI* NPCAIOf(const cGameActor& actor) {
    cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
}

// The order matters: the phantom leaves the world before its engine object is destroyed, and the
// wrapper goes last because mPhantom is read from it.
void ReleaseProbePhantom(cPhysicsPhantomObject* phantom) {
    if (phantom == nullptr) return;
    phantom->RemoveFromWorld();
    physics::DestroyPhantom(phantom->mPhantom);
    delete phantom;
}

}  // namespace

float cGameBossMoverWorld::GetSceneTime(const cGameActor& boss) {
    const cScene* scene = boss.GetGameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// The phantom is made on the first call that finds physics set up; later calls only move its box.
// If it can't be made the caller's pointer stays null, which CastProbe takes as no hit.
void cGameBossMoverWorld::SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>& phantom, const COORD3& low,
                                      const COORD3& high) {
    if (phantom == nullptr) {
        if (gLibPhysics == nullptr || !gLibPhysics->IsSetUp()) return;
        auto* made = new cPhysicsPhantomObject(PROBE_PHANTOM_TYPE, PROBE_PHANTOM_MASK, 0);
        made->mPhantom = physics::CreateAabbPhantom({}, {}, made, 0);
        if (made->mPhantom == nullptr) {
            // Not yet in the world and without an engine object, so a plain delete is enough here.
            delete made;
            return;
        }
        made->AddToWorld();
        // The deleter travels with the shared pointer, so the last holder to let go also takes the
        // phantom out of the world.
        phantom = std::shared_ptr<cPhysicsPhantomObject>(made, ReleaseProbePhantom);
    }
    phantom->SetAabb(low, high);
}

bool cGameBossMoverWorld::CastProbe(cPhysicsPhantomObject* phantom, const COORD3& from, const COORD3& to,
                                    bool extraFilter, tBossProbeHit* hit) {
    if (phantom == nullptr) return false;
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    // If the extra filter is asked for but no factory or filter exists, the probe falls back to
    // the unfiltered cast.
    cPhysicsObject* filter =
        extraFilter && factory != nullptr ? factory->GetQueryFilter(QUERY_BOSS_LOCOMOTION) : nullptr;
    cRayCastHit found;
    const bool hitSomething = filter != nullptr ? PhantomRayCastFiltered(filter, phantom, from, to, &found)
                                                : WorldLinearCast(phantom, from, to, &found);
    // On a miss the caller's hit is left untouched, so it may be read only after true.
    if (!hitSomething) return false;
    hit->mValue = found.mFraction;
    hit->mNormal = found.mNormal;
    return true;
}

void cGameBossMoverWorld::FindBossPath(cGameActor& boss, const COORD3& from, const COORD3& to,
                                       const tPathRequest& request, tPathRecord& plan) {
    // The result code is dropped, so the caller has only the plan to go by. It should not count on
    // the plan being written when the finder or work space is missing.
    FindAgentPath(boss, cNPCAI::PATH_FINDER_BOSSES, from, to, request, plan);
}

int32_t cGameBossMoverWorld::FindAgentPath(cGameActor& actor, int32_t finder, const COORD3& from, const COORD3& to,
                                           const tPathRequest& request, tPathRecord& plan) {
    constexpr int32_t NOT_FOUND = 3;
    cNPCAI* npcAI = NPCAIOf(actor);
    cPathFinder* found = npcAI != nullptr ? npcAI->GetPathFinder(finder) : nullptr;
    cWorkSpace* space = npcAI != nullptr ? npcAI->GetAgentWorkSpace(&actor) : nullptr;
    // An agent without a work space of its own uses the shared one.
    if (space == nullptr && npcAI != nullptr) space = npcAI->GetWorkSpace(cNPCAI::SHARED_WORK_SPACE);
    if (found == nullptr || space == nullptr) return NOT_FOUND;
    const tAITarget agent = tAITarget::OfActor(&actor);
    return FindPathForAgent(&agent, *found, *space, from, to, request, &plan);
}

// The point is moved only on success; every failure leaves it as it was.
bool cGameBossMoverWorld::SnapToNavMesh(cGameActor& boss, COORD3& point, float range, uint8_t mask) {
    cNPCAI* npcAI = NPCAIOf(boss);
    const cNavMesh* mesh = npcAI != nullptr ? npcAI->GetNavMesh() : nullptr;
    if (mesh == nullptr || mesh->GetNumPolyhedra() <= 0) return false;
    COORD3 nearest = point;
    if (mesh->FindNearestPolyhedron(point, mask, &nearest, 1.0f) < 0) return false;
    // The distance is measured in all three axes and the limit is inclusive. A nearest point 3
    // across and 4 up lies 5 away, so a range of 5 accepts it and a range of 4 refuses it.
    if ((nearest - point).Length() > range) return false;
    point = nearest;
    return true;
}

bool cGameBossMoverWorld::IsClearLineBetween(cGameActor& boss, const COORD3& from, const COORD3& to, int32_t probe,
                                             float radius) {
    tClearLineOptions options;
    options.mRadius = radius;
    // The leading colons choose the free function; the bare name would find this method instead.
    return ::IsClearLineBetween(boss.GetGameScene(), from, to, probe, options);
}

cGameActor* cGameBossMoverWorld::GetSlotActor(cGameActor& boss, int32_t slot) {
    cScene* scene = boss.GetGameScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->GetActor(slot) : nullptr;
}

void InstallBossMoverWorld() { SetBossMoverWorld(&gGameBossMoverWorld); }
void RemoveBossMoverWorld() { SetBossMoverWorld(nullptr); }
