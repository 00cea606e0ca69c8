// The game's answers of the handler services that the zombie, session, damage, grapple, riding and
// creation events need of props, items, vehicles, effects and the zombie manager.
#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"

namespace {
// Gives null for a null prop as well as for a prop without an extension, so the callers below need
// just one test.
cDynamicPropExtension* ExtensionOf(const cDynamicProp* prop) { return prop != nullptr ? prop->GetExtension() : nullptr; }
// The zombie's own record of the scene's manager; none for a record the manager does not hold.
int32_t ManagedIndex(const cZombieManager* zombies, const cZombieInfo* zombie) {
    // Gives -1 when there is no manager or no zombie, so callers can treat any negative index as
    // nothing to act on.
    if (zombies == nullptr || zombie == nullptr) return -1;
    const int32_t index = zombie->GetZombieIndex();
    // The index a record reports is believed only if the manager holds that very record there. A
    // zombie that reports 7 while the manager's entry 7 is another record gives -1, so a copy or a
    // stray record cannot act on the wrong zombie.
    return zombies->GetZombieInfo(index) == zombie ? index : -1;
}
}  // namespace

int32_t cGameHandlerServices::GetZombieCount() {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    // This is the manager's capacity and not a tally of the zombies in play; without a manager it
    // is 0.
    return zombies != nullptr ? zombies->GetZombieCapacity() : 0;
}

void cGameHandlerServices::AcquireZombieForUse(cZombieInfo* zombie, int32_t mode) {
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    // Only a record the manager itself holds is queued; any other is passed over without a word to
    // the caller.
    if (ManagedIndex(zombies, zombie) >= 0) zombies->QueueForProcessing(zombie, mode);
}

// Destroys the zombie and then frees its slot in the same call, so a caller should not go on using
// the record as that zombie afterwards.
void cGameHandlerServices::DestroyZombieNow(cZombieInfo* zombie) {
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    // The index is taken once, before the destruction, and serves both calls, so the slot that is
    // freed is the one that was destroyed whatever the first call does to the record.
    const int32_t index = ManagedIndex(zombies, zombie);
    if (index < 0) return;
    zombies->DestroyZombieNow(index);
    zombies->FreeZombie(index);
}

int32_t cGameHandlerServices::GetPoolOfZombie(int32_t index) {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    const int32_t pool = zombies != nullptr ? zombies->GetPoolOfZombie(index) : cZombieManager::ALL_POOLS;
    // A missing manager was given ALL_POOLS above, which fails this test. No manager and no single
    // pool therefore both answer -1, and callers never see ALL_POOLS itself.
    return pool < cZombieManager::ALL_POOLS ? pool : -1;
}

bool cGameHandlerServices::HasFreeEventSlots(int32_t strict) {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    // Without a manager the answer is false, as if no slot were free, whether strict or not.
    return zombies != nullptr && zombies->HasFreeClipSlots(strict != 0);
}

void cGameHandlerServices::LoadEnemyAnimBank(int32_t kind) {
    if (cAssetManager* assets = cAssetManager::Instance()) assets->LoadEnemyAnimBank(kind);
}

void cGameHandlerServices::PlayZombieAnimation(cZombieInfo* zombie, int32_t state, int32_t key) {
    // The key is signed in this interface and unsigned in the zombie's: the cast keeps its bits,
    // so -1 arrives as 0xFFFFFFFF.
    if (zombie != nullptr) zombie->PlayAnimation(state, static_cast<uint32_t>(key));
}

// Carries the event's fields over to the AV manager's own record, where several have other names:
// the attack type becomes the hit type, the hit part the bone and the slice direction the
// direction. A field added to one record must be copied here to reach the other.
void cGameHandlerServices::PlayZombieHitEffects(const tZombieHitEffects& effects) {
    cAVManager* av = SceneAVManager();
    if (av == nullptr) return;
    cAVManager::tZombieHit hit;
    hit.mAttacker = effects.mActor;
    hit.mWeapon = effects.mProp;
    hit.mHitType = effects.mAttackType;
    hit.mZombie = effects.mVictim;
    hit.mPoint = effects.mWorldPoint;
    hit.mBone = effects.mHitPart;
    hit.mDirection = effects.mSliceDirection;
    av->PlayZombieHitEffects(hit);
}

void cGameHandlerServices::EndZombieLatch(cZombieInfo* zombie) {
    tZombieBodyPart* body = zombie != nullptr ? zombie->mBodyPart : nullptr;
    if (body == nullptr) return;
    // The flag and the prop are cleared together, so the body never names a latch prop after its
    // latch has ended. The prop itself is not changed here.
    body->mLatched = false;
    body->mLatchProp = nullptr;
}

// The leading :: picks the free function; without it the method would call itself without end.
int32_t cGameHandlerServices::GetSessionPlayerCount() { return ::GetSessionPlayerCount(); }

// The mode is 2 unless there is an active user, a session client and a connected mesh, all three.
// With them, the user's session type comes first and the client's game type is the fallback.
int32_t cGameHandlerServices::GetSessionMode() {
    cUser* user = cOnline::GetActiveUser();
    const cP2PClient* client = GetActiveSessionClient();
    if (user == nullptr || client == nullptr || GetConnectedMesh() == nullptr) return 2;
    int32_t type = 2;
    // The value in type counts only when the call reports success, so the 2 it starts with is not
    // what a failed read returns.
    return user->GetSessionGameType(&type) ? type : client->GetGameType();
}

tAIWord cGameHandlerServices::GetPeerRecord(int32_t slot) {
    const cP2PClient* client = GetActiveSessionClient();
    // The peer's address travels as an integer word, and 0 stands for no client. The word is no
    // copy: it is good only as long as the client keeps that peer record.
    return client != nullptr ? reinterpret_cast<tAIWord>(client->GetPeer(slot)) : 0;
}

// Asks the combat manager which blade vehicle belongs to the actor, whereas GetRiddenVehicle reads
// the actor's controller. The two can therefore differ, for instance when the vehicle ridden is
// not a blade vehicle.
cDynamicProp* cGameHandlerServices::GetRiddenBladeVehicle(cGameActor* actor) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cCombatManager* combat = ai != nullptr ? ai->GetCombatManager() : nullptr;
    cVehicle* vehicle = combat != nullptr ? combat->GetBladeVehicle(actor) : nullptr;
    return vehicle != nullptr ? vehicle->GetOwner() : nullptr;
}

cDynamicProp* cGameHandlerServices::GetRiddenVehicle(cGameActor* actor) {
    cVehicle* vehicle = actor != nullptr ? actor->GetController().GetVehicle() : nullptr;
    return vehicle != nullptr ? vehicle->GetOwner() : nullptr;
}

// A null prop gives the origin, which a caller cannot tell from a node that really lies there.
COORD3 cGameHandlerServices::GetVehicleNodePosition(cDynamicProp* prop, int32_t node) {
    if (prop == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    // The node's translation is relative to the prop, so the prop's world matrix has to carry it
    // into the world. With an unturned, unscaled prop at (10, 0, 5), a node at (0, 1, 2) comes out
    // at (10, 1, 7).
    return prop->GetWorldMatrix().TransformPoint(prop->GetVehicleBoneMatrix(node).GetTranslation());
}

void cGameHandlerServices::SpawnTimedOnProp(int32_t effect, int32_t actorIndex, cDynamicProp* prop, int32_t locator) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEffectSpawner* effects = ai != nullptr ? ai->GetEffectSpawner() : nullptr;
    if (effects == nullptr || prop == nullptr) return;
    // The actor index serves only as the owner key. The prop goes along twice, as a pointer and by
    // its instance id.
    effects->SpawnTimed(effect, static_cast<tEffectOwnerKey>(actorIndex), nullptr, nullptr, prop, locator,
                        COORD3(0.0f, 0.0f, 0.0f), true, 0, -1, nullptr, prop->GetInstanceId());
}

bool cGameHandlerServices::IsPlayerWeapon(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    // The test looks at the extension and not at the item, so a prop without an extension is no
    // player weapon whatever its item says.
    return extension != nullptr && extension->AsPlayerWeapon() != nullptr;
}

void cGameHandlerServices::SetPropPosition(cDynamicProp* prop, const COORD3& position) {
    if (prop != nullptr) prop->SetPosition(position);
}

const cBaseItem* cGameHandlerServices::FindItemByHash(uint32_t nameHash) {
    cItemManager* items = cItemManager::Instance();
    // A hash of 0 means no name and is never looked up. A missing manager gives null in the same
    // way as an unknown name.
    return items != nullptr && nameHash != 0 ? AsItem<cBaseItem>(items->FindByHash(nameHash, nullptr)) : nullptr;
}

bool cGameHandlerServices::IsPushableItem(const cBaseItem* item) { return AsItem<cPushableItem>(item) != nullptr; }

// The search starts from the given position and uses the scene's own spawn placer. Callers must
// test the result before they read the found point, since the early return does not write it.
bool cGameHandlerServices::FindSpawnPoint(const COORD3& position, COORD3* found) {
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr || found == nullptr) return false;
    return zombies->GetSpawnPlacer().FindSpawnPosition(mScene, position.x, position.y, position.z, found);
}

// The last parameter has no name and no effect. The item name and the reference prop are both
// required; without either, nothing is spawned and the answer is null.
cDynamicProp* cGameHandlerServices::SpawnReplacementProp(const char* itemName, cDynamicProp* reference, int32_t) {
    cEnvironmentManager* environment = Environment();
    if (environment == nullptr || itemName == nullptr || reference == nullptr) return nullptr;
    cDynamicProp* made = nullptr;
    return environment->SpawnReplacementProp(made, itemName, reference, true, false);
}

bool cGameHandlerServices::HasExplosivePart(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    return extension != nullptr && extension->AsExplosive() != nullptr;
}

// Fills the record from the item in two independent steps, and what a step does not find keeps the
// record's default. The kind and radius need an explosive item, while the effect needs only a
// physics item, so a prop may report an effect without a radius.
cHandlerServices::tExplosiveInfo cGameHandlerServices::GetExplosiveInfo(const cDynamicProp* prop) {
    tExplosiveInfo info;
    if (prop == nullptr) return info;
    if (const cExplosiveItem* explosive = AsItem<cExplosiveItem>(prop->mItemDef)) {
        info.mKind = explosive->mExplosionAudioEffect;
        info.mRadius = explosive->mExplodeRadius;
    }
    // The effect is the item's effect entry of trigger code 13.
    if (const cPhysicsItem* item = AsItem<cPhysicsItem>(prop->mItemDef)) {
        for (const cPhysicsItem::tPropEffect& entry : item->mPropEffects) {
            if (entry.mOnCondition != EXPLOSION_EFFECT_CODE) continue;
            info.mEffect = entry.mPyroEffect;
            // The first entry with the code wins. With the codes 4, 13 and 13 the second entry
            // gives the effect and the third is never read.
            break;
        }
    }
    return info;
}

float cGameHandlerServices::GetSceneTime() {
    // Without a scene the base class answers. The qualified name is needed: a plain call would
    // come back to this method.
    return mScene != nullptr ? mScene->GetElapsedSeconds() : cHandlerServices::GetSceneTime();
}

// Plays both the effect and the sound of the break, or neither when the AV manager or the prop is
// missing. It only reports the break and does not break the prop.
void cGameHandlerServices::NotifyAVPropBroke(cDynamicProp* prop) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr || prop == nullptr) return;
    av->PropBreakEffect(prop);
    av->PropBreakSound(prop);
}

// ---- The zombie's pose and body ----

bool cGameHandlerServices::GetZombieBoneMatrix(const cZombieInfo* zombie, int32_t bone, MATRIX44* out) {
    return zombie != nullptr && zombie->GetPoseBoneMatrix(bone, out);
}

bool cGameHandlerServices::GetZombieRenderMatrix(const cZombieInfo* zombie, MATRIX44* out) {
    // The output is tested here because it is passed on as a reference, which must not be made
    // from a null pointer.
    if (zombie == nullptr || out == nullptr) return false;
    zombie->GetRenderMatrix(*out);
    return true;
}

float cGameHandlerServices::GetZombieRenderHeading(const cZombieInfo* zombie) {
    if (zombie == nullptr) return 0.0f;
    // The heading the zombie is drawn with lives in its animation info and may differ from its own
    // heading. A zombie without that info falls back to its own, and a null zombie gives 0.
    return zombie->GetAnimInfo() != nullptr ? zombie->GetAnimInfo()->mRenderHeading : zombie->mHeading;
}

int32_t cGameHandlerServices::GetZombieBoneCount(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->GetSkeletonBoneCount() : 0;
}

void cGameHandlerServices::StopZombieBody(cZombieInfo* zombie) {
    if (zombie != nullptr) zombie->StopBody();
}

void cGameHandlerServices::PlaceZombieBody(cZombieInfo* zombie) {
    if (zombie != nullptr) zombie->PlaceBody();
}

void cGameHandlerServices::SetZombieHitMoveRequest(cZombieInfo* zombie, int32_t animation, float heading,
                                                   bool restart) {
    // Differs from SetZombieMoveRequest only in that the caller chooses the restart, which is
    // always false there.
    if (zombie != nullptr) zombie->SetMoveRequest(true, static_cast<uint32_t>(animation), heading, restart);
}

uint32_t cGameHandlerServices::SelectZombieHitReaction(const tHitInfo& hit, int32_t reaction, float* heading) {
    // As with the player count, :: reaches the free function of the same name; a plain call would
    // recurse.
    return ::SelectZombieHitReaction(hit, reaction, heading);
}

int32_t cGameHandlerServices::GetArbitrarySliceIndex(int32_t player) {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    // The player number is handed on as the pool to look at, and -1 says that there is no manager
    // to ask.
    return zombies != nullptr ? zombies->PeekPool(player) : -1;
}

void cGameHandlerServices::KillZombieByExplosion(cGameActor* attacker, cZombieInfo* zombie, cZombieInfo* partner,
                                                 const COORD3& point, const COORD3& normal, int32_t) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // The kill is carried out as a slice by the combat manager, with the given point and normal as
    // its plane data. Without a combat manager the zombie is left as it was, and the caller is not
    // told.
    if (cCombatManager* combat = ai != nullptr ? ai->GetCombatManager() : nullptr)
        combat->SliceZombie(attacker, zombie, partner, point, normal, true);
}

// Builds a hit by hand for the selector, because no real impact is at hand: only the victim and a
// direction are set, and the rest keeps the record's defaults.
int32_t cGameHandlerServices::ChooseBladeHitAnimation(cZombieInfo* zombie) {
    if (zombie == nullptr) return -1;
    tHitInfo hit;
    hit.mVictimZombie = zombie;
    // The direction is the zombie's own heading in radians as a flat unit vector: heading 0 gives
    // (0, 0, 1), and a quarter turn gives (1, 0, 0).
    hit.mImpactDirection = COORD3(std::sin(zombie->mHeading), 0.0f, std::cos(zombie->mHeading));
    // The selector takes the heading by pointer, so it gets a copy. Whatever it writes there is
    // dropped, and the zombie's own heading stays as it was.
    float heading = zombie->mHeading;
    return static_cast<int32_t>(::SelectZombieHitReaction(hit, cCombatManager::BLADE_REACTION, &heading));
}

bool cGameHandlerServices::ZombieHasAnimationPart(const cZombieInfo* zombie) {
    // This is the same condition under which GetZombieRenderHeading reads the render heading
    // instead of the zombie's own.
    return zombie != nullptr && zombie->GetAnimInfo() != nullptr;
}

void cGameHandlerServices::SetZombieMoveRequest(cZombieInfo* zombie, uint32_t animation, float heading) {
    if (zombie != nullptr) zombie->SetMoveRequest(true, animation, heading, false);
}

void cGameHandlerServices::AddZombieAttraction(cGameActor* actor, float radius, float maximum, float flag) {
    cZombieAttractionList* list = GetZombieAttractionList(mScene);
    if (list == nullptr || actor == nullptr) return;
    // The list takes the radius squared, so 5 goes in as 25; a caller must not square it
    // beforehand. The other two values lose their fraction in the cast: 3.9 becomes 3.
    list->Add(actor, radius * radius, static_cast<int32_t>(maximum), static_cast<int32_t>(flag));
}

void cGameHandlerServices::SpawnSeveredLimb(cZombieInfo* zombie, cGameActor* actor, int32_t row, int32_t callback) {
    if (zombie == nullptr) return;
    // Only the two known callback numbers pick a function. Any other value gives null, and the
    // limb is still spawned, just without a callback.
    const tSeveredLimbCallback chosen = callback == LIMB_CALLBACK_GRAPPLE  ? &cZombieInfo::SeveredLimbFlingCallback
                                        : callback == LIMB_CALLBACK_SECOND ? &cZombieInfo::SeveredLimbPinCallback
                                                                           : nullptr;
    zombie->SpawnSeveredLimb(actor, row, chosen, nullptr);
}
