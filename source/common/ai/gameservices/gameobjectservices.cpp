// The portable props' marks, tracking, layers and minigame test, answered by the control word, the
// prop tracker, the props' physics kit and the minigame manager.
#include "source/common/ai/gameservices/gameobjectservices.h"

#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Answers what prop code asks of the rest of the game, starting from the prop, zombie, actor or
// body it is given and walking to the manager or library that knows. Where a link on the way is
// null, the request is dropped or a neutral value is returned. InstallGameObjectServices puts this
// object in place, and RemoveGameObjectServices takes it out again.
cGameGameObjectServices gServices;

int32_t LocalPlayerOf(const cDynamicProp& prop) {
    // -1 when the prop is in no scene; SetLocalPlayerMark refuses it as a player.
    return prop.mScene != nullptr ? prop.mScene->GetLocalUserPlayer() : -1;
}

}  // namespace

void cGameGameObjectServices::TrackProp(cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (cPropTracker* tracker = ai != nullptr ? ai->GetPropTracker() : nullptr) tracker->TrackPropNoValue(&prop);
}

int32_t cGameGameObjectServices::GetLocalPlayerMark(const cDynamicProp& prop) {
    // A prop without a control word reads as mark 0.
    if (prop.mControl == nullptr) return 0;
    return static_cast<int32_t>(GetControlMark(*prop.mControl, LocalPlayerOf(prop)));
}

void cGameGameObjectServices::SetLocalPlayerMark(cDynamicProp& prop, int32_t mark) {
    const int32_t player = LocalPlayerOf(prop);
    // Marks are kept for players 0 to 3. Any other number is turned away here, before it can
    // choose bits of the control word.
    if (prop.mControl == nullptr || player < 0 || player >= 4) return;
    SetRenderLayerBits(*prop.mControl, player, static_cast<uint32_t>(mark), false);
}

bool cGameGameObjectServices::IsMinigameRunning() { return IsGameMinigameRunning(); }

int32_t cGameGameObjectServices::GetZombieBoneCount(const cZombieInfo& zombie) { return zombie.GetSkeletonBoneCount(); }

int32_t cGameGameObjectServices::GetZombieBoneParent(const cZombieInfo& zombie, int32_t bone) {
    return zombie.GetSkeletonBoneParent(bone);
}

bool cGameGameObjectServices::GetZombieBoneMatrix(const cZombieInfo& zombie, int32_t bone, MATRIX44& out) {
    return zombie.GetPoseBoneMatrix(bone, &out);
}

bool cGameGameObjectServices::CanZombieHoldProps(const cZombieInfo& zombie) {
    // A zombie that is not updating passes at once; one that is updating passes only while it has
    // its update info.
    return !zombie.GetUpdating() || zombie.GetUpdateInfo() != nullptr;
}

void cGameGameObjectServices::SetCollisionLayer(cPhysicsObject& body, int32_t layer) {
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.SetFilter(body, static_cast<uint32_t>(layer));
    // Has to follow SetFilter: run first, it would work from the old layer.
    kit.UpdateFilter(body);
}

void cGameGameObjectServices::SetGravityFactor(cPhysicsObject& body, uint16_t factor) {
    // The factor is the upper half of a 32-bit float, with the lower 16 bits taken as 0. 0x3F80
    // becomes 0x3F800000, which is 1.0, and 0 stays 0.0. The bits are copied with memcpy because a
    // plain conversion would turn 0x3F80 into 16256.0.
    const uint32_t bits = static_cast<uint32_t>(factor) << 16;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    physics::SetGravityFactor(body.GetRigidBody(), value);
}

void cGameGameObjectServices::SwapHeldProp(cGameActor& holder, cDynamicProp& held, cDynamicProp* replacement) {
    // The loop does not stop at the first match, so a prop held in several slots is replaced in
    // each of them; slots with other props stay as they are. A null replacement empties the slot.
    for (tPropHandle& slot : holder.GetStatusInfo().mHoldSlots) {
        if (slot.Get() != &held) continue;
        if (replacement != nullptr)
            slot = tPropHandle::Of(replacement);
        else
            slot.Clear();
    }
}

void InstallGameObjectServices() { SetGameObjectServices(&gServices); }

void RemoveGameObjectServices() {
    // Removes the services only while this object is the one in place, so services installed later
    // by someone else survive a late call.
    if (&GetGameObjectServices() == &gServices) SetGameObjectServices(nullptr);
}

bool cGameGameObjectServices::IsActorIdle(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet37();
}

void cGameGameObjectServices::HandlePropExpired(cGameActor& holder, cDynamicProp& prop) {
    cScene* scene = holder.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Needs the holder's scene, its AI manager and the player AI; if one is missing, the expiry
    // goes unreported.
    if (cPlayerAI* player = ai != nullptr ? cPlayerAI::Of(*ai) : nullptr) player->HandlePropExpired(&holder, &prop);
}

void cGameGameObjectServices::OnPropHit(cDynamicProp& prop, float seconds) {
    // Uses the prop's own link to its environment manager, not the way through the scene that
    // TrackProp takes. A prop without that link ignores the hit.
    if (cEnvironmentManager* environment = prop.GetEnvironment()) environment->OnPropHit(nullptr, &prop, seconds, 0, 0);
}
