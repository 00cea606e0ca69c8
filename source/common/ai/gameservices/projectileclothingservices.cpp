// The projectile clothing's item definitions, through the game scene's environment manager, and its
// projectile's gravity, through the physics kit.
#include "source/common/ai/gameservices/projectileclothingservices.h"

#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// Answers the projectile clothing's questions by walking from the running game, the actor or the
// projectile to the object that holds the answer. Nothing is cached between calls, so this one
// instance can serve every caller once installed. A missing link on the way ends in null, false or
// no action.
cGameProjectileClothingServices gProjectileClothingServices;

}  // namespace

const cBaseItem* cGameProjectileClothingServices::FindItem(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindItemToSpawn(name) : nullptr;
}

bool cGameProjectileClothingServices::GetBoneWorldPosition(const cGameActor& actor, int32_t bone, COORD3& out) {
    const MATRIX44* matrix = actor.FindBoneMatrix(actor.FindBoneIndex(bone));
    // Finding the matrix is not enough: an actor whose pose build count is still zero is refused
    // as well. On false, out keeps whatever the caller had in it.
    if (matrix == nullptr || actor.GetPoseBuildCount() == 0) return false;
    out = matrix->GetTranslation();
    return true;
}

void cGameProjectileClothingServices::SetGravityFactor(cDynamicProp& projectile, float factor) {
    if (cPhysicsObject* body = projectile.GetPhysicsObject()) physics::SetGravityFactor(body->GetRigidBody(), factor);
}

void InstallProjectileClothingServices() { SetProjectileClothingServices(&gProjectileClothingServices); }

void RemoveProjectileClothingServices() {
    // The slot is cleared only while it still holds this instance, so a different set installed in
    // the meantime stays in place.
    if (&GetProjectileClothingServices() == &gProjectileClothingServices) SetProjectileClothingServices(nullptr);
}
