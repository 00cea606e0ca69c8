// The game's survivor world: the behaviours' clock, random draws, banks and reactions from the game
// scene and the asset manager's banks.
#include "source/common/ai/gameservices/survivorworldservices.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// Answers the survivor behaviours from the current game scene, which is looked up again on each
// call, so a missing game or scene gives a fallback value instead of a stale one. Questions about
// weapons go from the prop to its extension and on to the gun, and a prop that fails any step
// counts as no gun. The line of fire is a ray cast from the muzzle whose first hit, the shooter
// excepted, is classified. Dialogue goes through the scene's AI manager.
cGameSurvivorWorld gWorld;

// Only dynamic props carry an extension, and the type test has to come before the cast.
cDynamicPropExtension* ExtensionOf(const cProp* prop) {
    if (prop == nullptr || !prop->IsDynamic()) return nullptr;
    return static_cast<const cDynamicProp*>(prop)->GetExtension();
}

cGun* GunOf(const cProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    return extension != nullptr ? extension->AsGun() : nullptr;
}

const cScene* GameScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

}  // namespace

float cGameSurvivorWorld::GetFrameTime() {
    const cScene* scene = GameScene();
    // A frame time of zero or less is not passed on; the base world's own value stands in for it,
    // as it does without a scene.
    return scene != nullptr && scene->GetFrameTime() > 0.0f ? scene->GetFrameTime() : cSurvivorWorld::GetFrameTime();
}

float cGameSurvivorWorld::GetGameTime() {
    const cScene* scene = GameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

float cGameSurvivorWorld::Random(float low, float high) { return RandomFloatRange(low, high); }

void cGameSurvivorWorld::LoadAnimBank(const char* path, int32_t kind, int32_t flags, int32_t time) {
    cAssetManager* banks = cAssetManager::Instance();
    // A null or empty path means there is no bank to load.
    if (banks == nullptr || path == nullptr || path[0] == '\0') return;
    // A bank already loaded in the group answers false and keeps its slot: nothing to do then.
    int32_t slot = -1;
    banks->Load(path, kind, static_cast<uint32_t>(flags), time, 0, &slot, nullptr, 0, nullptr);
}

void cGameSurvivorWorld::PlayReaction(cGameActor* actor, int32_t animation, int32_t kind, const COORD3& position) {
    if (actor == nullptr) return;
    // The reaction plays as the actor's pending animation, facing the point it reacts to.
    const COORD3 at = actor->GetPosition();
    const float dx = position.x - at.x, dz = position.z - at.z;
    // The angle runs from +z towards +x: a point straight along +z gives 0, one along +x gives
    // about 1.57. Height plays no part. When the point shares the actor's x and z there is no
    // direction to face, so the present heading is kept.
    const float heading = dx != 0.0f || dz != 0.0f ? std::atan2(dx, dz) : actor->GetHeading();
    actor->GetStatusInfo().SetAnimRequest(animation, nullptr, nullptr, kind, at.x, at.y, at.z, heading, 0);
}

// Returns the item's own pointer, which may be null even for a valid survivor.
tSurvivorRecord* cGameSurvivorWorld::GetSurvivorRecord(const cSurvivorItem* survivor) {
    return survivor != nullptr ? survivor->mPersistentInfo : nullptr;
}

void InstallSurvivorWorld() { cSurvivorWorld::Install(&gWorld); }

void RemoveSurvivorWorld() {
    // Only this world is taken out. If another one has been installed since, it stays.
    if (&cSurvivorWorld::Get() == &gWorld) cSurvivorWorld::Install(nullptr);
}

// ---- Guns ----

bool cGameSurvivorWorld::IsGun(const cProp* prop) { return GunOf(prop) != nullptr; }

float cGameSurvivorWorld::GetPropHealth(const cProp* prop) {
    // A prop that is not dynamic has no durability and reads as 0, the same as one worn down to
    // nothing.
    cProp* dynamic = prop != nullptr ? const_cast<cProp*>(prop)->AsDynamicProp() : nullptr;
    return dynamic != nullptr ? static_cast<const cDynamicProp*>(dynamic)->mDurability : 0.0f;
}

void cGameSurvivorWorld::RestoreBodyMotion(cGameActor* actor) {
    if (actor != nullptr && actor->mProxy != nullptr) actor->mProxy->RestoreMotionType();
}

// Wider than IsGun: any extension that is a player weapon will do, gun or not.
bool cGameSurvivorWorld::CountsAsWeapon(const cProp* prop) {
    cDynamicPropExtension* extension = ExtensionOf(prop);
    return extension != nullptr && extension->AsPlayerWeapon() != nullptr;
}

// The rate stands in the firearm definition, reached through the gun's owner prop and its item. A
// gap anywhere on that path gives 0, so test for 0 before dividing by the result.
float cGameSurvivorWorld::GetRateOfFire(const cProp* prop) {
    const cGun* gun = GunOf(prop);
    const cDynamicProp* owner = gun != nullptr ? gun->GetOwner() : nullptr;
    const cFirearmItem* firearm = owner != nullptr && owner->mItemDef != nullptr ? owner->mItemDef->As<cFirearmItem>() : nullptr;
    return firearm != nullptr ? firearm->mFiringRate : 0.0f;
}

bool cGameSurvivorWorld::HasAmmunition(const cProp* prop) {
    const cGun* gun = GunOf(prop);
    // False means either that the prop is no gun or that its gun needs a reload.
    return gun != nullptr && !gun->NeedsReload();
}

void cGameSurvivorWorld::ResetReload(cProp* prop) {
    if (cGun* gun = GunOf(prop)) gun->CompleteReload();
}

void cGameSurvivorWorld::FillShot(cGunShotFiredBroadcastEvent& event, cGameActor* npc, cProp* weapon) {
    cGun* gun = GunOf(weapon);
    // The event is left as it was when the weapon is no gun or there is no shooter.
    if (gun == nullptr || npc == nullptr) return;
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, *npc, *gun, nullptr, nullptr);
    shot.FillEvent(event);
}

tLineOfFireHit cGameSurvivorWorld::CastLineOfFire(cGameActor* npc, cProp* weapon, float range) {
    tLineOfFireHit line;
    cDynamicProp* prop = weapon != nullptr && weapon->IsDynamic() ? static_cast<cDynamicProp*>(weapon) : nullptr;
    // A NaN or infinite range would spoil the ray's end point, so it returns the empty result, as
    // a range of zero or less does.
    if (prop == nullptr || prop->mTransform == nullptr || !std::isfinite(range) || range <= 0.0f) return line;
    const COORD3 from = GetWeaponMuzzle(prop);
    const COORD3 forward = prop->mTransform->mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    tShotHit hits[LINE_OF_FIRE_HITS];
    // The ray ends at the muzzle plus range along the weapon's turned +z axis. The weapon's own
    // physics object is passed along so that it does not block its own shot. Several hits are
    // asked for because the shooter may take up one of them.
    const int32_t count = ShotRayCastAllHits(from, from + forward * range, prop->GetPhysicsObject(), hits, LINE_OF_FIRE_HITS);
    for (int32_t i = 0; i < count; ++i) {
        const tShotTarget target = ClassifyShotHit(hits[i].mCollidable);
        // The shooter's own body is behind its muzzle, not in its line.
        if (target.mKind == SHOT_HIT_ACTOR && target.mObject == npc) continue;
        // Whatever is struck sets mHit, but only an actor or a zombie also fills its pointer. A
        // hit with neither is a prop or a wall.
        line.mHit = true;
        if (target.mKind == SHOT_HIT_ACTOR) line.mActor = static_cast<cGameActor*>(target.mObject);
        if (target.mKind == SHOT_HIT_ZOMBIE) line.mZombie = static_cast<cZombieInfo*>(target.mObject);
        break;
    }
    return line;
}

namespace {
// Null when the game, the scene, the AI manager or the dialogue manager is absent.
cDialogueManager* GameDialogue() {
    const cScene* scene = GameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetDialogueManager() : nullptr;
}
}  // namespace

bool cGameSurvivorWorld::DialogueQueueSpawnsNPC(uint32_t npcNameHash) {
    const cDialogueManager* dialogue = GameDialogue();
    const cMissionDialogue* node = dialogue != nullptr ? dialogue->GetQueuedNode() : nullptr;
    // Up from the node over its condition nodes to the spawn action that gave it.
    for (const cAssetFactoryObject* at = node; at != nullptr; at = at->GetParent()) {
        // The nearest spawn action settles it, even when its name does not match; the search does
        // not go on above it.
        if (at->GetType() == cMissionSpawnNPC::TYPE) {
            const auto* spawn = static_cast<const cMissionSpawnNPC*>(at);
            return HashName(spawn->mNPCName.GetText()) == npcNameHash;
        }
        // The starting node is exempt, being the dialogue itself. Above it only conditions may
        // stand before the spawn action, so node, condition, spawn is accepted, while any other
        // type in between ends the walk with false.
        if (at != node && at->GetType() != cMissionDialogueCondition::TYPE) return false;
    }
    return false;
}

void cGameSurvivorWorld::PlayDialogue(int32_t, int32_t line) {
    // The speaker is not used, and the line is queued without one.
    if (cDialogueManager* dialogue = GameDialogue()) dialogue->QueueSubtitleLine(nullptr, line);
}
