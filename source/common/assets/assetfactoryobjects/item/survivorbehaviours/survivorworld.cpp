// The installed survivor world and its neutral stand-in, and the behaviours' shared measures.
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorbehaviours_local.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Gives the survivor behaviours one access point to players, items, level and broadcasts, and lets
// another implementation be put in its place. Get returns the installed world, or the neutral
// object when none is installed. The functions here fetch the scene and its managers on each call
// and answer with null, 0 or false when these are absent, so callers have to expect such answers.
cSurvivorWorld gNeutralWorld;
cSurvivorWorld* gInstalledWorld = nullptr;

}  // namespace

cSurvivorWorld& cSurvivorWorld::Get() { return gInstalledWorld != nullptr ? *gInstalledWorld : gNeutralWorld; }

// Only the pointer is stored, so the caller keeps ownership and the world must outlive its use.
// Passing null brings the neutral world back.
void cSurvivorWorld::Install(cSurvivorWorld* world) { gInstalledWorld = world; }

namespace {

cActorManager* Actors() {
    const cScene* scene = itemlocal::GameScene();
    return scene != nullptr ? scene->GetActorManager() : nullptr;
}

}  // namespace

// Only the five listed sets are known, and another number is answered with false. A behaviour that
// asks about a new set needs a case here.
bool cSurvivorWorld::IsInAnimStateSet(const cGameActor* actor, int32_t set) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    switch (set) {
        case 21: return status.IsInAnimStateSet21();
        case 22: return status.IsInAnimStateSet22();
        case 37: return status.IsInAnimStateSet37();
        case 156: return status.IsInAnimStateSet156();
        case 291: return status.IsInAnimStateSet291();
        default: return false;
    }
}

int32_t cSurvivorWorld::GetPlayerCount() {
    const cActorManager* actors = Actors();
    return actors != nullptr ? actors->GetOccupiedPlayerCount() : 0;
}

cGameActor* cSurvivorWorld::GetPlayer(int32_t index) {
    const cActorManager* actors = Actors();
    // The index is checked against the occupied count: with two players, 0 and 1 are passed on,
    // while -1 and 2 give null.
    return actors != nullptr && index >= 0 && index < GetPlayerCount() ? actors->GetPlayer(index) : nullptr;
}

cGameActor* cSurvivorWorld::GetLocalPlayer() {
    const cScene* scene = itemlocal::GameScene();
    // Going through GetPlayer puts the local index under the same range check, so an index outside
    // it also ends as null.
    return scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

cGameActor* cSurvivorWorld::FindActorByNameHash(uint32_t nameHash) {
    const cActorManager* actors = Actors();
    // Hash 0 means that no name was given and is not searched for, which is how a survivor without
    // a friend gets null here.
    return actors != nullptr && nameHash != 0 ? actors->FindNPCByNameHash(nameHash, true) : nullptr;
}

cSurvivorItem* cSurvivorWorld::GetSurvivorItem(const cGameActor* actor) {
    cNPCItem* character = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
    return character != nullptr ? character->As<cSurvivorItem>() : nullptr;
}

bool cSurvivorWorld::IsPreciousItemOf(const cProp* prop, const cGameActor* survivor) {
    const cSurvivorItem* item = GetSurvivorItem(survivor);
    const char* precious = item != nullptr ? item->mPreciousItem.GetText() : nullptr;
    // An empty name is ruled out before hashing, so a survivor without a precious item claims no
    // prop. Otherwise the match is by name hash, so another prop with the same item name counts
    // too.
    return prop != nullptr && precious != nullptr && precious[0] != '\0' && prop->GetItemNameHash() == HashName(precious);
}

// The actor plays no part: the level id is the same for all actors, and 0 stands for no level.
int32_t cSurvivorWorld::GetActorLevel(const cGameActor*) {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : 0;
}

void cSurvivorWorld::Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    const cScene* scene = itemlocal::GameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Without a broadcast manager the event is dropped and the caller is not told, so a defection
    // sent at that moment has no effect.
    if (broadcasts != nullptr) broadcasts->Broadcast(event, sourceFile, line);
}

namespace survivorlocal {

COORD3 TargetPosition(const tAITarget& target) {
    if (target.GetActor() != nullptr) return target.GetActor()->GetPosition();
    if (target.GetZombie() != nullptr) return target.GetZombie()->GetPosition();
    // A target with neither actor nor zombie gives the origin, which looks like a real place.
    // Callers test IsValid first, or they would measure the distance to 0, 0, 0.
    return COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace survivorlocal

cProp* cSurvivorWorld::GetHeldProp(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
}

bool cSurvivorWorld::HoldsAnything(const cGameActor* actor) {
    // Asks for the held object, where GetHeldProp asks for the held prop. In both, a null actor
    // counts as empty-handed.
    return actor != nullptr && actor->GetStatusInfo().GetHeldObject() != nullptr;
}
