// The reaction answers of the audio-visual side.
#include "source/common/ai/gameservices/propreactionservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Carries out what prop reactions ask of the rest of the game: effects, broadcasts, holders,
// releases and explosives. Most calls are forwarded to a manager found through the scene, or to
// the prop's or actor's own methods, and do nothing or return a neutral value when a link is
// absent. The exception to that statelessness is the explosive description, which is written into
// records kept in this shared instance and handed out by pointer.
cGamePropReactionServices gServices;

}  // namespace

void cGamePropReactionServices::PlayEffect(cScene* scene, int32_t effectId, const COORD3& position,
                                           const COORD3& direction) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The effect looks along the direction; its right and up are taken against the world's up.
    COORD3 front = direction;
    // Normalize returns zero for a vector without length. Such a direction is replaced by +Z,
    // since no axes can be built from it.
    if (front.Normalize() == 0.0f) front = COORD3(0.0f, 0.0f, 1.0f);
    // With front (0, 0, 1) this gives right (1, 0, 0), and the second cross product then gives up
    // (0, 1, 0). The operand order sets the handedness; swapping it would mirror the effect.
    COORD3 right = Cross(COORD3(0.0f, 1.0f, 0.0f), front);
    // A front pointing straight up or down is parallel to the world's up and leaves no cross
    // product, so X stands in. For front (0, 1, 0) the up axis then becomes (0, 0, -1).
    if (right.Normalize() == 0.0f) right = COORD3(1.0f, 0.0f, 0.0f);
    // No normalizing is needed here: front and right are perpendicular unit vectors, so their
    // product already has length one.
    const COORD3 up = Cross(front, right);
    ai->SpawnEffectWithAxes(effectId, nullptr, -1, 0, -1, MATRIX44::FromAxes(right, up, front, position));
}

// Nothing is broken directly: the event names the prop by instance id and leaves the work to
// whoever listens. The part travels as the collision mesh index and the detail as the render mesh
// index, so the two must not be exchanged.
void cGamePropReactionServices::BreakStaticPart(cDynamicProp& victim, int32_t part, int32_t detail) {
    cAIManager* ai = victim.mScene != nullptr ? victim.mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cStaticPropDestroyedBroadcastEvent event;
    event.mPropId = victim.GetInstanceId();
    event.mColMeshIndex = part;
    event.mRenderMeshIndex = detail;
    broadcasts->Broadcast(event, "source/common/ai/avmanager/avmanager", __LINE__);
}

const cDynamicProp* cGamePropReactionServices::GetComboGarageVehicle() {
    cScene* scene = cGame::CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cComboGarageManager* garage = ai != nullptr ? ai->GetComboGarageManager() : nullptr;
    return garage != nullptr ? garage->GetVehicle() : nullptr;
}

// An actor that is not a player gives -1, just as null does.
int32_t cGamePropReactionServices::GetPlayerIndex(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() ? actor->GetPlayerIndex() : -1;
}

cGameActor* cGamePropReactionServices::GetPlayerActor(int32_t player) {
    cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetPlayer(player) : nullptr;
}

int32_t cGamePropReactionServices::GetLocalPlayer() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

// Null counts as not local, so a false answer does not prove that there is a remote actor.
bool cGamePropReactionServices::IsActorLocal(const cGameActor* actor) { return actor != nullptr && !actor->IsRemote(); }

cDynamicProp* cGamePropReactionServices::GetHeldObject(cGameActor& actor) {
    return actor.GetStatusInfo().GetHeldObject();
}

void cGamePropReactionServices::DropHeldObject(cGameActor& actor, cDynamicProp& held) {
    actor.GetStatusInfo().ReleaseHeldObject(&held);
}

void cGamePropReactionServices::ReturnInventoryItemToHands(cGameActor& actor) {
    if (cInventoryManager* inventory = ActorInventory(&actor)) inventory->RefreshHeldItem(&actor);
}

// The holder is kept as the prop's owner actor, which is also what GetLastHolder reads back;
// passing null here therefore clears the last holder too.
void cGamePropReactionServices::SetHolder(cDynamicProp& prop, cGameActor* holder) { prop.SetOwnerActor(holder); }

cGameActor* cGamePropReactionServices::GetLastHolder(const cDynamicProp& prop) { return prop.GetOwnerActor(); }

bool cGamePropReactionServices::IsLooselyAttached(const cDynamicProp& prop) {
    const cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr && (extension->mStateFlags & cDynamicPropExtension::STATE_LOOSELY_ATTACHED) != 0;
}

void cGamePropReactionServices::WakeFromRest(cDynamicProp& prop) { prop.WakeFromRest(); }

void cGamePropReactionServices::AnnounceGoingAway(cDynamicProp& prop) {
    if (cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr) ai->OnNotify47(&prop);
}

// The scene is taken from the prop, not the actor, so a prop outside a scene is let go without a
// notification.
void cGamePropReactionServices::LetGo(cGameActor& actor, cDynamicProp& prop) {
    if (cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr)
        ai->NotifyPropReleased(&actor, &prop, 0);
}

void cGamePropReactionServices::ReportReleasedProp(cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PropBreakEffect(&prop);
}

void cGamePropReactionServices::OnGameObjectHit(cDynamicProp& victim, const tPropHitRecord& hit) {
    cPortableProp* portable = GetPortableProp(&victim);
    // The transform is needed because its position serves as the point of the hit; props without a
    // portable part ignore the hit.
    if (portable == nullptr || victim.mTransform == nullptr) return;
    // The record keeps the push, not the point: the hit lands on the prop itself.
    portable->OnDamage(victim.mTransform->mPosition, hit.mImpulse);
}

namespace {

cExplosive* ExplosiveOf(const cDynamicProp& prop) {
    cDynamicPropExtension* object = prop.GetExtension();
    return object != nullptr ? object->AsExplosive() : nullptr;
}

}  // namespace

// The result points into a ring of records that later calls reuse, so a caller must copy what it
// wants to keep. With a ring of four, the fifth successful call overwrites the record returned by
// the first. A prop whose item is not an explosive returns null and uses up no record.
const tExplosiveInfo* cGamePropReactionServices::GetExplosiveInfo(const cDynamicProp& prop) {
    const cExplosiveItem* item = AsItem<cExplosiveItem>(prop.mItemDef);
    if (item == nullptr) return nullptr;
    tExplosiveInfo& info = mExplosiveInfos[mNextExplosiveInfo];
    mNextExplosiveInfo = (mNextExplosiveInfo + 1) % NUM_EXPLOSIVE_INFOS;
    // The record may still describe an earlier prop. Resetting it matters most for mSticky, which
    // is written only when the prop has an explosive object.
    info = tExplosiveInfo();
    // The two sides use different names for some values: the item's maximum damage becomes the
    // force, and its causing fire becomes the utility start.
    info.mRadius = item->mExplodeRadius;
    info.mForce = item->mMaxDamage;
    info.mPush = item->mExplosionCausesImpulse;
    info.mChainIgnition = item->mExplosionCausesExplosions;
    info.mUtilityStart = item->mExplosionCausesFire;
    info.mChain = item->mCanExplodeInExplosion;
    // Stickiness comes from the live explosive, unlike the other values, which come from the item
    // definition.
    if (const cExplosive* explosive = ExplosiveOf(prop)) info.mSticky = explosive->mInfo.mSticky;
    return &info;
}

cGameActor* cGamePropReactionServices::GetExplosiveThrower(const cDynamicProp& prop) {
    const cExplosive* explosive = ExplosiveOf(prop);
    return explosive != nullptr ? explosive->GetThrower() : nullptr;
}

void cGamePropReactionServices::SetExplosiveThrower(cDynamicProp& prop, cGameActor* thrower) {
    // A null thrower is passed on here, whereas Ignite leaves the present thrower alone when given
    // null.
    if (cExplosive* explosive = ExplosiveOf(prop)) explosive->ThrowBy(thrower);
}

// This asks the live explosive, while mChain in the explosive's description is read from the item
// definition, so a prop without an explosive object is refused here.
bool cGamePropReactionServices::CanExplodeInExplosion(const cDynamicProp& prop) {
    const cExplosive* explosive = ExplosiveOf(prop);
    return explosive != nullptr && explosive->CanExplodeInExplosion();
}

void cGamePropReactionServices::Ignite(cDynamicProp& prop, float defaultFuse, cGameActor* thrower) {
    cExplosive* explosive = ExplosiveOf(prop);
    if (explosive == nullptr) return;
    // The thrower is set before the fuse is lit, so that Ignite already runs with it in place.
    if (thrower != nullptr) explosive->ThrowBy(thrower);
    explosive->Ignite(defaultFuse);
}

void cGamePropReactionServices::NotifyLevelExplosion(cScene* scene, const COORD3& point, float radius) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The level is the one belonging to the given scene's AI manager, so an explosion in a scene
    // without a level is not reported.
    if (cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr) level->NotifyExplosion(point, radius);
}

void InstallPropReactionServices() { SetPropReactionServices(&gServices); }
void RemovePropReactionServices() { SetPropReactionServices(nullptr); }
