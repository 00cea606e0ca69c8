// The bulk actors' sight phantom and rays.
#include "source/common/ai/gameservices/bulkactorworld.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/assets/gameactors/gameactor.h"

// Feeds the bulk actors' senses from the running game. One collision phantom is kept here to carry
// line-of-sight rays; the other answers are looked up on demand in the scene and its managers.
// CreatePhantom has to succeed before SetPhantomBox has anything to move or CastRays can find an
// obstacle, and without a phantom every ray comes back clear. A missing scene or manager ends in a
// neutral answer such as 0, false or -1 instead of a failure. The destructor releases the phantom
// if it is still held.
cGameBulkActorWorld::~cGameBulkActorWorld() { DestroyPhantom(); }

bool cGameBulkActorWorld::CreatePhantom() {
    // A repeated call keeps the phantom that is already in the world, so asking twice makes no
    // duplicate.
    if (mPhantom != nullptr) return true;
    // Nothing has been stored at this point, so a later call can still succeed once the physics
    // library is set up.
    if (gLibPhysics == nullptr || !gLibPhysics->IsSetUp()) return false;
    // Made at the first hold of the level's managers and gone at the level's reset: a temporary of the
    // level, made after its restart has closed the primary heap to permanent blocks.
    mPhantom = new (MAP_PHYSICS, 0, MEM_TEMP) cPhysicsPhantomObject(PHANTOM_TYPE, PHANTOM_MASK, 0);
    if (mPhantom == nullptr) return false;
    // The wrapper is made first because the engine phantom takes it as an argument. The useful box
    // comes later, from SetPhantomBox.
    mPhantom->mPhantom = physics::CreateAabbPhantom({}, {}, mPhantom, 0);
    if (mPhantom->mPhantom == nullptr) {
        // The rest of the class takes a non-null mPhantom to mean a usable one. A half-made
        // wrapper left here would make the next CreatePhantom report success and send rays through
        // a wrapper with no engine phantom.
        delete mPhantom;
        mPhantom = nullptr;
        return false;
    }
    mPhantom->AddToWorld();
    return true;
}

void cGameBulkActorWorld::DestroyPhantom() {
    if (mPhantom == nullptr) return;
    // Undoes CreatePhantom in reverse: out of the world, then the engine phantom, then the wrapper
    // that holds the pointer to it. Clearing the member afterwards turns a second call, such as
    // the destructor's, into a no-op.
    mPhantom->RemoveFromWorld();
    physics::DestroyPhantom(mPhantom->mPhantom);
    delete mPhantom;
    mPhantom = nullptr;
}

void cGameBulkActorWorld::SetPhantomBox(const COORD3& low, const COORD3& high) {
    if (mPhantom != nullptr) mPhantom->SetAabb(low, high);
}

void cGameBulkActorWorld::CastRays(tRay* rays, int32_t count) {
    for (int32_t i = 0; rays != nullptr && i < count; ++i) {
        cRayCastHit hit;
        // The null test comes first, so no cast is tried without a phantom. Only the yes or no of
        // the cast is kept; the hit record is scratch space.
        rays[i].mClear = mPhantom == nullptr || !WorldLinearCast(mPhantom, rays[i].mFrom, rays[i].mTo, &hit);
    }
}

bool cGameBulkActorWorld::IsBuilt(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->IsInUse() && zombie->GetUpdating();
}

COORD3 cGameBulkActorWorld::GetHoldBonePosition(const cGameActor* actor) {
    if (actor == nullptr) return GetActorPosition(actor);
    const MATRIX44* bone = actor->FindBoneMatrix(actor->FindBoneIndex(BONE_RIGHT_HAND_PROP));
    // A bone matrix can exist before any pose has been written to it, so the build count is
    // checked as well as the pointer.
    if (bone == nullptr || actor->GetPoseBuildCount() == 0) return GetActorPosition(actor);
    return bone->GetTranslation();
}

namespace {
// A zombie body's reach around its feet.
constexpr float BODY_RADIUS = 0.35f;
}  // namespace

// Compares each zombie's position with the sphere widened by BODY_RADIUS, in all three axes: a
// query of radius 2 accepts positions up to 2.35 away. Results come in the updating list's order,
// not nearest first, and stop at max, so a full array may leave out closer zombies.
int32_t cGameBulkActorWorld::QuerySphere(const COORD3& centre, float radius, cZombieInfo** out, int32_t max) {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr || out == nullptr) return 0;
    const float reach = radius + BODY_RADIUS;
    int32_t found = 0;
    for (int32_t n = 0; n < zombies->GetUpdatingCount() && found < max; ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        if (zombie == nullptr || !zombie->IsInUse()) continue;
        const COORD3& at = zombie->GetPosition();
        const float x = at.x - centre.x, y = at.y - centre.y, z = at.z - centre.z;
        // Squares are compared to spare a square root. With a reach of 2.35 the limit is 5.5225,
        // so an offset of (1, 1, 1), squared length 3, is accepted.
        if (x * x + y * y + z * z <= reach * reach) out[found++] = zombie;
    }
    return found;
}

const cZombieBehaviourItem* cGameBulkActorWorld::GetBehaviour(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->GetBehaviourItem() : nullptr;
}

COORD3 cGameBulkActorWorld::GetHomePoint(const cZombieInfo* zombie) {
    if (zombie == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Without an update record there is no post to read, so the zombie's present position stands
    // in for it.
    return info != nullptr ? info->mPost.mHome : zombie->GetPosition();
}

int32_t cGameBulkActorWorld::GetBattleState(int32_t index) {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetBattleState(index) : 0;
}

int32_t cGameBulkActorWorld::GetMissionMode() {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr ? missions->GetMissionMode() : 0;
}

bool cGameBulkActorWorld::IsPartyMember(const cGameActor* actor) {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    return party != nullptr && party->IsMember(actor);
}

bool cGameBulkActorWorld::IsHidden(const cGameActor* actor) { return actor != nullptr && actor->IsRenderHidden(); }

int32_t cGameBulkActorWorld::GetDay() {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    return clock != nullptr ? clock->mDays : 0;
}

namespace {

cMission* FindNamedMission(cScene* scene, const char* name) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // A null name finds no mission, just as a missing scene or manager does, so both callers need
    // only one null test.
    return missions != nullptr && name != nullptr ? missions->FindMission(name) : nullptr;
}

}  // namespace

int32_t cGameBulkActorWorld::GetMissionState(const char* name) {
    const cMission* mission = FindNamedMission(mScene, name);
    return mission != nullptr ? mission->mState : -1;
}

bool cGameBulkActorWorld::GetMissionFlag(const char* name) {
    const cMission* mission = FindNamedMission(mScene, name);
    // False covers three cases: no such mission, a mission without a definition, and a switch that
    // is off.
    return mission != nullptr && mission->mDefinition != nullptr && mission->mDefinition->mRemoveBeforeShip;
}

void cGameBulkActorWorld::TeleportLooters() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    auto* clothing =
        ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    // The capture itself runs inside this condition. The log line is reached both when there is no
    // clothing manager and when LooterCapture returns false.
    if (clothing == nullptr || !clothing->LooterCapture()) dbLog("[BULK] Looter teleport: no local player to take\n");
}
