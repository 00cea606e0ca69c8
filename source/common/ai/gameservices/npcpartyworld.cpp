// The game's NPC party world: the game scene's players, level, NPCs, locators, clock and records.
#include "source/common/ai/gameservices/npcpartyworld.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/moralemanager/moralemanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Answers the NPC party by walking from the current game scene to its AI manager, actor manager or
// level on each call, so no pointer outlives a scene change here. Where a link in that chain is
// missing, a query gives a neutral answer such as null, 0 or -1 and an action does nothing.
// Spawning, destroying, releasing and dooming travel as broadcast events through one shared
// sender, while follow items, natures and deaths are read from or written to the survivor's
// persistent record. The party reaches this object only once it has been installed.
cGameNPCPartyWorld gWorld;
constexpr int32_t AV_EVENT_SURVIVOR = 99;
// Serves both as the depth handed to the ground search and as the limit that tells a miss from a
// hit, so the two uses in FindGround have to share one value.
constexpr float GROUND_PROBE_DEPTH = 160.0f;
constexpr const char* MONEY_CASE = "MoneyCase";

cScene* Scene() { return GetGameServicesScene(); }

// Null whenever there is no game scene, so callers test the result before asking it for a manager.
cAIManager* AI() {
    cScene* scene = Scene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

cActorManager* Actors() {
    cScene* scene = Scene();
    return scene != nullptr ? scene->GetActorManager() : nullptr;
}

// The routing mode has to be in the event before it is broadcast, so it is written here and not by
// the callers. Without a broadcast manager the event is dropped and the caller is not told.
void Send(cBroadcastEvent& event, int32_t routing, int32_t line) {
    cAIManager* ai = AI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    event.mRoutingMode = routing;
    broadcasts->Broadcast(event, "npcpartymanager", line);
}

// The record hangs from the item the NPC was spawned from, not from the actor itself, so an actor
// without a spawn character has none. The pointer leads to the live record: writing through it
// changes the survivor's stored state.
cNPCPersistentInfo* RecordOf(const cGameActor* npc) {
    const cNPCItem* item = npc != nullptr ? npc->GetSpawnCharacter() : nullptr;
    return item != nullptr ? item->mPersistentInfo : nullptr;
}

// Clearing the whole buffer first leaves no stale bytes behind the new text, and copying at most
// NAME_BYTES - 1 characters keeps the last byte zero. Longer names are cut and a null text gives
// an empty name. The text must not lie inside the buffer, which is wiped before the copy. Taking
// the array by reference makes sizeof its full size and not that of a pointer.
void CopyName(char (&name)[tPartyMemberRecord::NAME_BYTES], const char* text) {
    std::memset(name, 0, sizeof(name));
    if (text != nullptr) std::memcpy(name, text, strnlen(text, sizeof(name) - 1));
}

}  // namespace

cGameActor* cGameNPCPartyWorld::GetLocalPlayer() {
    cScene* scene = Scene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// An index outside 0 to NUM_PLAYERS - 1 gives null without reaching the scene.
cGameActor* cGameNPCPartyWorld::GetPlayer(int32_t index) {
    cScene* scene = Scene();
    return scene != nullptr && index >= 0 && index < cNPCPartyManager::NUM_PLAYERS ? scene->GetPlayer(index) : nullptr;
}

int32_t cGameNPCPartyWorld::GetLevelId() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : cNPCPartyManager::NO_LEVEL;
}

bool cGameNPCPartyWorld::IsSafeHouseLevel() {
    const int32_t level = GetLevelId();
    return level == cSafeHouseManager::LEVEL_SAFEHOUSE || level == cSafeHouseManager::LEVEL_PROLOGUE_SAFEHOUSE;
}

// The leading :: selects the free function; without it the name would resolve to this method,
// which would call itself without end.
bool cGameNPCPartyWorld::IsHostOrOffline() { return ::IsHostOrOffline(); }

// Looks at the local user's attributes alone, and the first level of the party attribute is enough
// to turn the buff on.
bool cGameNPCPartyWorld::IsPartyBuffOn() {
    cScene* scene = Scene();
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    return attributes != nullptr && attributes->GetLevel(cPlayerAttributes::PARTY_ATTRIBUTE) > 0;
}

// Reads the time manager's clock, whereas GetSceneSeconds reads the scene's own elapsed time; the
// two should not be mixed in one time difference. A missing clock reads as 0.
int32_t cGameNPCPartyWorld::GetWholeSeconds() {
    cAIManager* ai = AI();
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    return clock != nullptr ? clock->GetWholeSeconds() : 0;
}

float cGameNPCPartyWorld::GetSceneSeconds() {
    const cScene* scene = Scene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

void cGameNPCPartyWorld::ProcessHit(tHitInfo& hit) {
    if (cAIManager* ai = AI()) ai->ProcessHit(hit);
}

// Letting go is told as an attach event whose attach type is PUSHABLE_GONE, so the prop is not
// touched directly here.
void cGameNPCPartyWorld::LetGoOfPushable(cGameActor* pusher, cDynamicProp* pushable) {
    cAttachPropToPlayerBroadcastEvent letGo(20);
    letGo.mActor = pusher;
    letGo.mProp = pushable;
    letGo.mAttachType = cNPCPartyManager::PUSHABLE_GONE;
    Send(letGo, BROADCAST_LOCAL_ONLY, __LINE__);
}

int32_t cGameNPCPartyWorld::GetActorIndex(cGameActor* actor) {
    const cActorManager* actors = Actors();
    return actors != nullptr && actor != nullptr ? actors->GetActorIndex(actor) : -1;
}

// The vehicle is found through the driver: the index picks an actor from the actor manager and
// that actor's status info names the vehicle. Nothing happens if the driver has no vehicle, and
// the seat is validated before the NPC is placed in it.
void cGameNPCPartyWorld::SeatInVehicle(cGameActor* npc, int32_t driverIndex, int32_t seat) {
    const cActorManager* actors = Actors();
    const cGameActor* driver = actors != nullptr ? actors->GetActor(driverIndex) : nullptr;
    cVehicle* vehicle = driver != nullptr ? driver->GetStatusInfo().GetVehicle() : nullptr;
    if (vehicle != nullptr && npc != nullptr && vehicle->IsValidSeat(seat)) vehicle->PlaceActorInSeat(npc, seat);
}

float cGameNPCPartyWorld::RandomRange(float low, float high) { return RandomFloatRange(low, high); }

cGameActor* cGameNPCPartyWorld::FindNPC(const char* name) {
    const cActorManager* actors = Actors();
    return actors != nullptr && name != nullptr && name[0] != '\0' ? actors->FindNPCByName(name, true) : nullptr;
}

// The event returns no actor, so the new NPC is fetched by name straight after sending. The result
// is null if no NPC of that name can be found at that moment, and also for a null or empty name,
// in which case nothing is sent.
cGameActor* cGameNPCPartyWorld::SpawnNPC(const char* name, const COORD3& position, float heading,
                                         const char* heldItem, int32_t heldValue) {
    cActorManager* actors = Actors();
    if (actors == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    cSpawnNPCBroadcastEvent event(name, position, heading, 0);
    // The held item has to be put into the event before it is sent. Its value travels as a float
    // durability, and the instance id falls back to -1 without an environment manager.
    if (heldItem != nullptr && heldItem[0] != '\0') {
        cAIManager* ai = AI();
        const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        event.SetSpawnWithDurability(heldItem, static_cast<float>(heldValue), 0,
                                     environment != nullptr ? environment->PeekNextInstanceId(0) : -1);
    }
    Send(event, BROADCAST_LOCAL_ONLY, __LINE__);
    return actors->FindNPCByName(name, true);
}

void cGameNPCPartyWorld::DestroyNPC(cGameActor* actor) {
    if (actor == nullptr) return;
    cDestroyNPCBroadcastEvent event;
    event.mAction = 0;
    event.AddNPC(actor);
    Send(event, BROADCAST_LOCAL_ONLY, __LINE__);
}

void cGameNPCPartyWorld::ReleaseCarried(cGameActor* carrier, cGameActor* npc) {
    if (carrier == nullptr || npc == nullptr) return;
    cAttachToNPCBroadcastEvent event;
    event.SetKind1(carrier, npc);
    // Sent with normal routing, unlike the spawn and destroy events above, which are marked local
    // only.
    Send(event, BROADCAST_NORMAL, __LINE__);
}

// On failure the point and heading keep their old values. A negative index never matches, because
// the count of candidates starts at 0 and only grows.
bool cGameNPCPartyWorld::FindStartPoint(const char* locator, int32_t index, COORD3* point, float* heading) {
    cAIManager* ai = AI();
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || locator == nullptr || point == nullptr || heading == nullptr) return false;
    const uint32_t hash = HashName(locator);
    int32_t seen = 0;
    for (const tWorldObjectEntry& entry : environment->GetWorldLocators().mEntries) {
        // Names are compared by hash alone, and entries without a definition or not registered are
        // skipped before counting, so they do not shift the index.
        if (entry.mDefinition == nullptr || !entry.mRegistered || entry.mNameHash != hash) continue;
        // The counter moves on with every match, wanted or not. With index 1 the first match
        // compares 0 and is passed over, the second compares 1 and is taken.
        if (seen++ != index) continue;
        *point = entry.mPosition;
        // The locators' facing is their orientation applied to +y.
        const COORD3 facing = entry.mRotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f));
        *heading = std::atan2(facing.x, facing.z);
        // The heading is in radians from +z towards +x: a facing of (0, 0, 1) gives 0 and (1, 0,
        // 0) gives about 1.571. The height of the facing plays no part.
        return true;
    }
    return false;
}

// The event's name field is signed, so the hash is cast to it; a hash of 0xFFFFFFFF travels as -1,
// and a reader has to cast it back before comparing it as unsigned.
void cGameNPCPartyWorld::SendDoom(uint32_t nameHash) {
    cNPCPartyBroadcastEvent event;
    event.SetActorName(static_cast<int32_t>(nameHash));
    Send(event, BROADCAST_NORMAL, __LINE__);
}

// Returns true only for the call that turns a living record dead; an unknown hash or a record
// already dead gives false. That keeps the survivor event from being dispatched again for the same
// death.
bool cGameNPCPartyWorld::DoomRecord(uint32_t nameHash) {
    cAIManager* ai = AI();
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    cNPCPersistentInfo* record = safeHouse != nullptr ? safeHouse->FindPersistentInfoByHash(nameHash) : nullptr;
    if (record == nullptr || record->mState == cNPCPersistentInfo::STATE_DEAD) return false;
    // The AI manager needs no further test, since the record could only be found through it. A
    // missing AV manager skips the event but the record is still marked dead.
    if (cAVManager* av = ai->GetAVManager()) {
        tAVEventData event(AV_EVENT_SURVIVOR);
        event.mObjects[0] = record->GetSurvivorAlias();
        event.mValues[0] = 1;
        av->DispatchEvent(event);
    }
    record->mState = cNPCPersistentInfo::STATE_DEAD;
    return true;
}

void cGameNPCPartyWorld::AwardAchievement(int32_t id) { cAchievementManager::Instance().AwardAchievement(id); }

void cGameNPCPartyWorld::PlayMoneyReaction(cGameActor* carrier) {
    cDynamicProp* prop = carrier != nullptr ? carrier->GetStatusInfo().GetHeldObject() : nullptr;
    const char* name = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->GetName() : nullptr;
    cAIManager* ai = AI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    // The prop cannot be null here, because the name was taken from it. The name must match
    // exactly, including case.
    if (av != nullptr && name != nullptr && std::strcmp(name, MONEY_CASE) == 0) av->PlayMoneyReaction(prop, 1, false, 0);
}

// The angle is the world bearing from the NPC to the other actor, not relative to the way the NPC
// faces: an actor 3 units along +x gives atan2(3, 0), about 1.571. Without a second actor the
// angle keeps its default.
void cGameNPCPartyWorld::SendReaction(int32_t type, cGameActor* npc, cGameActor* towards) {
    cAIManager* ai = AI();
    // The cast is unchecked, so the member id and the manager type have to stay paired.
    auto* morale = ai != nullptr ? static_cast<cMoraleManager*>(ai->GetMember(AI_MEMBER_MORALE_MANAGER)) : nullptr;
    if (morale == nullptr || npc == nullptr) return;
    tMoraleReactionValues values;
    values.mActor = towards;
    if (towards != nullptr) {
        const COORD3 offset = towards->GetPosition() - npc->GetPosition();
        values.mAngle = std::atan2(offset.x, offset.z);
    }
    morale->SendReaction(type, npc, values);
}

bool cGameNPCPartyWorld::FindGround(COORD3* point) {
    if (point == nullptr) return false;
    const float ground = ::FindGroundHeight(*point, 0.0f, nullptr, nullptr, nullptr, GROUND_PROBE_DEPTH);
    // A height at or below the end of the probe counts as no ground. From y = 10 the limit is
    // -150: ground at -149 is accepted, -150 is a miss, and the point is then left unchanged.
    if (ground <= point->y - GROUND_PROBE_DEPTH) return false;
    point->y = ground;
    return true;
}

bool cGameNPCPartyWorld::IsOnNavMesh(COORD3* point) {
    cAIManager* ai = AI();
    auto* npcAI = ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    const cNavMesh* mesh = npcAI != nullptr ? npcAI->GetNavMesh() : nullptr;
    // A mesh with no polyhedra is treated like no mesh at all, and a null point is accepted as
    // well.
    if (mesh == nullptr || mesh->GetNumPolyhedra() == 0 || point == nullptr) return true;
    const int32_t polyhedron = mesh->FindPolyhedron(*point, 0xff, false, 2.0f);
    if (polyhedron < 0) return false;
    float height = point->y;
    // The point is moved to the mesh height only when it lies over the polyhedron found. Otherwise
    // it keeps its own y and still counts as being on the mesh.
    if (mesh->IsPointOverPolyhedron(polyhedron, *point, &height)) point->y = height;
    return true;
}

// False means the NPC has no record or no distance was asked for, and neither output has been
// written.
bool cGameNPCPartyWorld::GetFollowItem(cGameActor* npc, char (&name)[tPartyMemberRecord::NAME_BYTES],
                                       float* distance) {
    const cNPCPersistentInfo* record = RecordOf(npc);
    if (record == nullptr || distance == nullptr) return false;
    CopyName(name, record->mFollowItemName);
    *distance = record->mFollowDistance;
    return true;
}

void cGameNPCPartyWorld::SetFollowItem(cGameActor* npc, const char* name, float distance) {
    cNPCPersistentInfo* record = RecordOf(npc);
    if (record == nullptr) return;
    cNPCPersistentInfo::SetName(record->mFollowItemName, name);
    record->mFollowDistance = distance;
}

// Puts the record's nature back to the one defined in the survivor's item, undoing any change made
// to the record since. NPCs whose item is not a survivor item are left alone.
void cGameNPCPartyWorld::ResetNature(cGameActor* npc) {
    cNPCPersistentInfo* record = RecordOf(npc);
    const cNPCItem* item = npc != nullptr ? npc->GetSpawnCharacter() : nullptr;
    const cSurvivorItem* survivor = item != nullptr ? item->As<cSurvivorItem>() : nullptr;
    if (record != nullptr && survivor != nullptr) record->mNatureIndex = survivor->mNature;
}

// Gives the name and value in the form SpawnNPC takes for a held item. The cast drops any
// fraction, so a durability of 7.9 is reported as 7.
bool cGameNPCPartyWorld::GetHeldItem(cGameActor* npc, char (&name)[tPartyMemberRecord::NAME_BYTES], int32_t* value) {
    const cDynamicProp* prop = npc != nullptr ? npc->GetStatusInfo().GetHeldObject() : nullptr;
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    if (item == nullptr || value == nullptr) return false;
    CopyName(name, item->GetName());
    *value = static_cast<int32_t>(prop->GetDebugDurability());
    return true;
}

// This slot counts among the NPCs and goes with GetNPC; it is not interchangeable with the result
// of GetActorIndex.
int32_t cGameNPCPartyWorld::GetNPCSlot(cGameActor* actor) {
    const cActorManager* actors = Actors();
    return actors != nullptr && actor != nullptr ? actors->GetNPCIndex(actor) : -1;
}

cGameActor* cGameNPCPartyWorld::GetNPC(int32_t slot) {
    const cActorManager* actors = Actors();
    return actors != nullptr ? actors->GetNPC(slot) : nullptr;
}

void InstallNPCPartyWorld() { cNPCPartyWorld::Install(&gWorld); }
// Uninstalls only if this world is still the current one, so a world installed later by someone
// else stays in place.
void RemoveNPCPartyWorld() {
    if (cNPCPartyWorld::GetInstalled() == &gWorld) cNPCPartyWorld::Install(nullptr);
}
