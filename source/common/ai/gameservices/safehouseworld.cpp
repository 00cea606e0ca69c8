// The game's safe-house world: the game scene's level, players, party, NPCs and broadcasts.
#include "source/common/ai/gameservices/safehouseworld.h"

#include <cmath>
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/missionmanager/missiontriggers.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/renderview.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Connects the safe-house manager to the running game. The helpers at the top look up the AI
// manager, tracker, clock and NPC manager anew on each call, and a missing link gives a neutral
// answer or drops the request. Spawning and destroying NPCs, cinematics and area changes leave as
// broadcast events through Send rather than as direct calls. The seat table is the state shared
// between methods: SetSeat fills it, GetSeat reads it and DestroyNPC clears it. The first-met
// flags travel with the profile in two steps, a staged read and a later commit, through hooks that
// InstallSafeHouseWorld registers.
cGameSafeHouseWorld gWorld;
// The sync point token the rescue sequence completes under on this machine.
constexpr uint32_t RESCUE_SYNC_POINT_TOKEN = 8;
constexpr int32_t SYNCPOINT_TYPE_SAFEHOUSE_RESCUE_SEQUENCE_DONE = 17;
constexpr const char* BOILER_ROOM_ENTRY = "BoilerRoomEntry";

// The result is not cached, so it follows the current scene; it is null while there is none, and
// each caller has to test it.
cAIManager* AI() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

cNPCManager* NPCs() {
    cAIManager* ai = AI();
    // The cast is unchecked: it relies on the AI_MEMBER_NPC_MANAGER entry holding a cNPCManager.
    return ai != nullptr ? static_cast<cNPCManager*>(ai->GetMember(AI_MEMBER_NPC_MANAGER)) : nullptr;
}

// The routing is written here, over anything the caller put in the event. Without a broadcast
// manager the event is dropped and the caller is not told. The line is the caller's own, so a
// broadcast can be traced to the method that sent it.
void Send(cBroadcastEvent& event, int32_t routing, int32_t line) {
    cAIManager* ai = AI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    event.mRoutingMode = routing;
    broadcasts->Broadcast(event, "safehousemanager", line);
}

cTimeManager* Clock() {
    cAIManager* ai = AI();
    return ai != nullptr ? ai->GetTimeManager() : nullptr;
}

}  // namespace

bool cGameSafeHouseWorld::IsCoopClientWaitingForPeers() { return ::IsCoopClientWaitingForPeers(); }

int32_t cGameSafeHouseWorld::GetLevelId() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : 0;
}

bool cGameSafeHouseWorld::IsPrologueNoteBook() {
    return gConfig.enable_prolog_experience != 0;
}

cGameActor* cGameSafeHouseWorld::GetLocalPlayer() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// No actor also gives 0, so a caller that must tell it from index 0 has to test the actor itself.
int32_t cGameSafeHouseWorld::GetPlayerIndex(cGameActor* actor) { return actor != nullptr ? actor->GetPlayerIndex() : 0; }

int32_t cGameSafeHouseWorld::GetActorKind(cGameActor* actor) { return actor != nullptr ? actor->mActorKind : 0; }

cNPCItem* cGameSafeHouseWorld::GetCharacterItem(cGameActor* actor) {
    return actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
}

cGameActor* cGameSafeHouseWorld::GetFirstDeliverable() {
    cAIManager* ai = AI();
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    return party != nullptr ? party->GetFirstDeliverable() : nullptr;
}

void cGameSafeHouseWorld::DropFromParty(cGameActor* actor) {
    cAIManager* ai = AI();
    cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    if (party != nullptr) party->OnSurvivorDelivered(actor);
}

void cGameSafeHouseWorld::RequestAnimState(cGameActor* actor, int32_t state, int32_t kind) {
    if (actor == nullptr) return;
    const COORD3 at = actor->GetPosition();
    // The request carries the actor's present position and heading, so the state is asked for at
    // the place where the actor stands.
    actor->GetStatusInfo().SetAnimRequest(state, nullptr, nullptr, kind, at.x, at.y, at.z, actor->GetHeading(), 0);
}

void cGameSafeHouseWorld::SetActivity(cGameActor* actor, int32_t activity) {
    if (cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr) status->mSurvivor.SetActivity(activity);
}

bool cGameSafeHouseWorld::IsStoryIntact() {
    cAIManager* ai = AI();
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // Without a mission manager the story counts as not intact.
    return missions != nullptr && missions->IsStoryIntact();
}

namespace {

// The level of the nearest level trigger enclosing the object, -1 under none.
int32_t EnclosingTriggerLevel(const cAssetFactoryObject* object) {
    // The walk starts at the parent, so the object's own type is not considered, and the innermost
    // trigger wins. A spawn inside a trigger of level 5 that itself sits inside one of level 7
    // gives 5.
    for (const cAssetFactoryObject* at = object->GetParent(); at != nullptr; at = at->GetParent())
        if (at->GetType() == cMissionLevelReady::TYPE || at->GetType() == cMissionLevelLoading::TYPE)
            return static_cast<const cMissionLevelContainer*>(at)->mLevel;
    return -1;
}

bool IsSafeHouseLevel(int32_t level) {
    return level == cSafeHouseManager::LEVEL_SAFEHOUSE || level == cSafeHouseManager::LEVEL_PROLOGUE_SAFEHOUSE;
}

// Visits the spawn actions below the object depth first, a parent before its children; the object
// itself is not tested. The next sibling is read only after the callback returns, so the callback
// must leave the tree's links intact.
template <typename F>
void ForEachSpawnAction(cAssetFactoryObject* object, F&& each) {
    for (cAssetFactoryObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->GetType() == cMissionSpawnNPC::TYPE) each(*static_cast<cMissionSpawnNPC*>(child));
        ForEachSpawnAction(child, each);
    }
}

// Every spawn action of the manager's active missions, with its mission; onlyRunning keeps the missions
// whose state is active.
template <typename F>
void ForEachActiveSpawnAction(const cMissionManager& missions, bool onlyRunning, F&& each) {
    const tSortedMissionList& active = missions.GetActiveList();
    for (int32_t i = 0; i < active.mCount; ++i) {
        cMission* mission = active.mEntries[i];
        // A list entry may be null or lack a definition; there is no action tree to walk in either
        // case.
        if (mission == nullptr || mission->mDefinition == nullptr) continue;
        // Without onlyRunning, each mission on the list takes part, whatever its state.
        if (onlyRunning && mission->mState != MISSION_STATE_ACTIVE) continue;
        // The inner lambda adds the mission to each call, since the tree walk knows only the
        // definition's objects.
        ForEachSpawnAction(mission->mDefinition, [&](cMissionSpawnNPC& spawn) { each(*mission, spawn); });
    }
}

}  // namespace

int32_t cGameSafeHouseWorld::GetMissionSurvivorNames(char (*names)[32], int32_t max) {
    cAIManager* ai = AI();
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions == nullptr || names == nullptr || max <= 0) return 0;
    int32_t count = 0;
    // Each return in this lambda skips one spawn action and not the whole walk. Once max names are
    // held, the remaining actions are still visited but add nothing.
    ForEachActiveSpawnAction(*missions, true, [&](cMission&, cMissionSpawnNPC& spawn) {
        const char* name = spawn.mNPCName.GetText();
        if (count >= max || !IsSafeHouseLevel(EnclosingTriggerLevel(&spawn)) || name == nullptr || name[0] == '\0')
            return;
        char entry[32] = {};
        // At most 31 characters are copied into the zeroed buffer, so the entry always ends in a
        // null. A name of 40 characters keeps its first 31.
        std::memcpy(entry, name, strnlen(name, sizeof(entry) - 1));
        // The shortened form is compared, so two names that agree in their first 31 characters
        // count as one. An NPC named by several spawn actions is therefore listed once.
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(names[i], entry) == 0) return;
        // The whole 32 bytes are copied, terminator and zero padding included, so the caller's
        // array need not be cleared beforehand.
        std::memcpy(names[count++], entry, sizeof(entry));
    });
    return count;
}

void cGameSafeHouseWorld::RemoveMissionNPCs() {
    cAIManager* ai = AI();
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions == nullptr) return;
    // Unlike the other two walks, this one does not look at the trigger level: an NPC named by any
    // spawn action on the active list is removed. Missions on the list that are not in the active
    // state count too.
    ForEachActiveSpawnAction(*missions, false, [this](cMission&, cMissionSpawnNPC& spawn) {
        // FindNPC accepts a null name, so an action without one does nothing. Going through
        // DestroyNPC also frees the seat the NPC held.
        if (cGameActor* npc = FindNPC(spawn.mNPCName.GetText())) DestroyNPC(npc);
    });
}

void cGameSafeHouseWorld::RerunMissionSpawns() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = AI();
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (scene == nullptr || missions == nullptr) return;
    const int32_t player = scene->GetLocalUserPlayer();
    // Missions on the list take part whatever their state, but only spawn actions whose nearest
    // level trigger is a safe-house level are tried again.
    ForEachActiveSpawnAction(*missions, false, [&](cMission& mission, cMissionSpawnNPC& spawn) {
        if (IsSafeHouseLevel(EnclosingTriggerLevel(&spawn))) spawn.TryExecute(scene, &mission, player);
    });
}

void cGameSafeHouseWorld::SetRescueScene(bool on) {
    cAIManager* ai = AI();
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions != nullptr) missions->mRescueScene = on ? 1 : 0;
}

int32_t cGameSafeHouseWorld::GetStoryModule() {
    cAIManager* ai = AI();
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr ? missions->GetCurrentModule() : 0;
}

void cGameSafeHouseWorld::SetClockPaused(bool paused) {
    if (cTimeManager* clock = Clock()) clock->mPaused = paused;
}

int32_t cGameSafeHouseWorld::GetClockHour() {
    const cTimeManager* clock = Clock();
    // Without a clock the hour reads 12, so a missing time manager is not taken for hour 0.
    return clock != nullptr ? clock->mHours : 12;
}

int32_t cGameSafeHouseWorld::GetClockDay() {
    const cTimeManager* clock = Clock();
    return clock != nullptr ? clock->mDays : 0;
}

bool cGameSafeHouseWorld::IsMinigameArena() {
    cScene* scene = GetGameServicesScene();
    const cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    return arena != nullptr && arena->IsActive();
}

void cGameSafeHouseWorld::SetCameraMode(int32_t mode, bool) {
    if (cCameraDirector* director = GetGameCameraDirector()) director->SetMode(mode);
}

int32_t cGameSafeHouseWorld::GetCameraViewKind() {
    const cCameraDirector* director = GetGameCameraDirector();
    return director != nullptr ? director->GetMode() : 0;
}

void cGameSafeHouseWorld::PlayCinematic(const char* name, bool localOnly) {
    cScene* scene = GetGameServicesScene();
    // The 0 is never sent: with no scene, Send finds no AI manager either and drops the event.
    cPlayCinematicBroadcastEvent event(scene != nullptr ? scene->GetLocalUserPlayer() : 0, name, false);
    Send(event, localOnly ? BROADCAST_LOCAL_ONLY : BROADCAST_NORMAL, __LINE__);
}

void cGameSafeHouseWorld::DispatchAVEvent(int32_t event) {
    cAIManager* ai = AI();
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(tAVEvent(event));
}

void cGameSafeHouseWorld::PostAVResetEvent() {
    cAIManager* ai = AI();
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostResetEvent();
}

void cGameSafeHouseWorld::PostGiftQuote(cNPCItem* item, cGameActor* player) {
    cAIManager* ai = AI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr || item == nullptr) return;
    // The quote is posted for player 0 when no actor is given.
    av->PostEventWithData(item->mDisplayName, item, item->mGiftQuote, player != nullptr ? player->GetPlayerIndex() : 0);
}

// The pair's second word names the giver by its name hash: an item address does not fit the record.
bool cGameSafeHouseWorld::QueueGiftNotification(int32_t kind, cNPCItem* item) {
    cAIManager* ai = AI();
    cMissionTimerDisplay* hud = ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
    if (hud == nullptr || item == nullptr) return false;
    // The cast keeps the bits of the hash, but one above 0x7FFFFFFF becomes a negative number. A
    // reader of the pair has to cast it back to uint32_t before comparing it with a name hash.
    return hud->QueuePair(kind, static_cast<int32_t>(item->GetNameHash()));
}

// The main view's frustum as last drawn; without a main view nothing is in sight.
bool cGameSafeHouseWorld::IsSphereInMainView(const COORD3& centre, float radius) {
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    return view != nullptr && view->GetFrustum().IsSphereVisible(centre, radius);
}

void cGameSafeHouseWorld::HandOverGift(cNPCItem* item, cGameActor*) {
    cPlayerDataTracker* tracker = Tracker();
    if (item == nullptr || tracker == nullptr) return;
    // The gift is either a skill or money: an item that has both hands over the skill alone. Money
    // below 1 gives nothing.
    if (item->mGift != 0) {
        tracker->AddSkill(item->mGift, false);
    } else if (item->mGiftMoney >= 1) {
        tracker->AddMoney(item->mGiftMoney, 0, false);
    }
}

void cGameSafeHouseWorld::SendRescueDoneSyncPoint() {
    cAIManager* ai = AI();
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    if (safeHouse == nullptr) return;
    // The callback is registered before the sync point goes out, so that a completion arriving
    // during the broadcast already finds it.
    cSyncPointBroadcastEvent::RegisterCallback(RESCUE_SYNC_POINT_TOKEN, cSafeHouseManager::OnRescueSyncPoint, safeHouse);
    // If the broadcast returns false, the handler is run directly with the same type and manager,
    // so the rescue sequence does not wait for a completion that was not requested.
    if (!BroadcastSyncPoint(GetGameServicesScene(), SYNCPOINT_TYPE_SAFEHOUSE_RESCUE_SEQUENCE_DONE,
                            RESCUE_SYNC_POINT_TOKEN, __FILE__, __LINE__))
        cSafeHouseManager::OnRescueSyncPoint(SYNCPOINT_TYPE_SAFEHOUSE_RESCUE_SEQUENCE_DONE, safeHouse);
}

cGameActor* cGameSafeHouseWorld::FindNPC(const char* name) {
    const cNPCManager* npcs = NPCs();
    // Null stands for no manager, no name or no match alike, which lets callers pass an unchecked
    // name.
    return npcs != nullptr && name != nullptr ? npcs->FindNPCByName(name) : nullptr;
}

int32_t cGameSafeHouseWorld::CountNPCs() {
    const cNPCManager* npcs = NPCs();
    return npcs != nullptr ? npcs->GetCount() : 0;
}

cGameActor* cGameSafeHouseWorld::GetNPCSlot(int32_t slot) {
    cScene* scene = GetGameServicesScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->GetNPC(slot) : nullptr;
}

void cGameSafeHouseWorld::SpawnNPC(const char* name, const COORD3& position, float heading, int32_t behaviour) {
    cSpawnNPCBroadcastEvent event(name, position, heading, behaviour);
    // The request is an event and hands back no actor; a caller that needs the NPC has to look it
    // up afterwards by its name.
    Send(event, BROADCAST_LOCAL_ONLY, __LINE__);
}

void cGameSafeHouseWorld::DestroyNPC(cGameActor* actor) {
    if (actor == nullptr) return;
    cDestroyNPCBroadcastEvent event;
    event.mAction = 0;
    event.AddNPC(actor);
    Send(event, BROADCAST_LOCAL_ONLY, __LINE__);
    // The seats are keyed by the actor's address. Left in the table, the entry would hold a slot
    // for good, and a later actor created at the same address would inherit the seat.
    for (tSeat& seat : mSeats)
        if (seat.mActor == actor) seat = tSeat();
}

bool cGameSafeHouseWorld::FindLocator(const char* name, tSafeHouseLocator* out) {
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // Locators are found by the hash of their name, so the text itself is not compared here.
    const tWorldObjectEntry* locator =
        environment != nullptr && name != nullptr ? environment->FindWorldLocator(HashName(name)) : nullptr;
    // On false, out is not written.
    if (locator == nullptr || out == nullptr) return false;
    out->mPosition = locator->mPosition;
    // The locators' facing is their orientation applied to +y.
    const COORD3 facing = locator->mRotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f));
    // The heading runs from +z towards +x: a facing of (0, 0, 1) gives 0 and (1, 0, 0) gives a
    // quarter turn. The y part is dropped, so tilt does not count. An unrotated locator faces
    // straight up, both remaining parts are 0, and its heading comes out as 0.
    out->mHeading = std::atan2(facing.x, facing.z);
    return true;
}

void cGameSafeHouseWorld::SetSeat(cGameActor* actor, const COORD3& position, int32_t, float heading) {
    if (actor == nullptr) return;
    tSeat* free = nullptr;
    // One pass finds both candidates: the actor's own seat replaces an empty slot seen earlier,
    // and an empty slot is taken only while nothing has been found. With slots empty, B, A,
    // seating A first picks slot 0 and then moves to slot 2, so an actor never gets two seats.
    for (tSeat& seat : mSeats) {
        if (seat.mActor == actor) free = &seat;
        if (free == nullptr && seat.mActor == nullptr) free = &seat;
    }
    // With the table full and the actor not in it, the call ends here, and the NPC's own
    // safe-house heading is not set either.
    if (free == nullptr) return;
    *free = {actor, position, heading};
    // An actor with NPC status also carries the heading in its survivor data, so this copy has to
    // change together with the seat.
    if (cNPCStatusInfo* status = actor->GetNPCStatusInfo()) {
        status->mSurvivor.mSafehouseHeadingSet = true;
        status->mSurvivor.mSafehouseHeading = heading;
    }
}

bool cGameSafeHouseWorld::GetSeat(cGameActor* actor, COORD3* position, float* heading) {
    for (const tSeat& seat : mSeats) {
        // The null test is needed because empty slots hold a null actor, and a null argument would
        // otherwise match one of them.
        if (actor == nullptr || seat.mActor != actor) continue;
        *position = seat.mPosition;
        *heading = seat.mHeading;
        return true;
    }
    return false;
}

COORD3 cGameSafeHouseWorld::GetActorPosition(cGameActor* actor) {
    return actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

void cGameSafeHouseWorld::PlaceActor(cGameActor* actor, const COORD3& position, float heading) {
    if (actor != nullptr) actor->GetController().Warp(position, heading);
}

bool cGameSafeHouseWorld::AreCharacterAssetsLoaded(cNPCItem* item) {
    cCharacterManager* characters = cAssetManager::GetCharacterManager();
    // A missing manager or item counts as not loaded.
    return characters != nullptr && item != nullptr && characters->IsModelLoaded(item);
}

bool cGameSafeHouseWorld::AreAllCharactersLoaded() {
    cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager();
    // Here a missing slot manager counts as loaded, the reverse of AreCharacterAssetsLoaded, so a
    // wait on this answer does not hang when there are no slots to wait for.
    return slots == nullptr || slots->AreAllSlotsLoaded();
}

void cGameSafeHouseWorld::SendAreaChange(int32_t player, int32_t areaToEmpty, int32_t areaToFill) {
    cMissionTriggerBroadcastEvent event;
    event.SetSafehouse(player, areaToEmpty, areaToFill);
    // This event takes the normal routing, whereas the spawn and destroy events above are local
    // only.
    Send(event, BROADCAST_NORMAL, __LINE__);
}

int32_t cGameSafeHouseWorld::GetPokerOpponentValue(const char* characterName) {
    const cPlayerDataTracker* tracker = Tracker();
    // The answer is -1 when there is no tracker or no name to look up.
    return tracker != nullptr && characterName != nullptr ? tracker->GetPokerOpponentValue(characterName) : -1;
}

const char* cGameSafeHouseWorld::FindCharacterName(uint32_t nameHash) {
    return FindCharacterNameByHash(GetCharacterNameTable(), nameHash);
}

bool cGameSafeHouseWorld::MoveToBoilerRoom() {
    cGameActor* player = GetLocalPlayer();
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const tWorldObjectEntry* locator =
        environment != nullptr ? environment->FindWorldLocator(HashName(BOILER_ROOM_ENTRY)) : nullptr;
    // The player and the locator are both checked before anything moves, so false means that
    // player and camera stay where they were.
    if (player == nullptr || locator == nullptr) return false;
    // The level's locator entries carry one orientation, no heading and pitch per player: the
    // player faces the locator's way, level.
    tSafeHouseLocator entry;
    // This repeats the lookup that has just succeeded, now to get the heading worked out from the
    // rotation, so the result is not tested.
    FindLocator(BOILER_ROOM_ENTRY, &entry);
    player->GetController().Warp(locator->mPosition, entry.mHeading);
    // The view gets the player's heading plus half a turn: for heading 0 it is about 3.14. The sum
    // is not wrapped here, so it can exceed a full half turn. The pitch of 0 keeps the view level.
    if (cCameraDirector* director = GetGameCameraDirector()) director->SnapView(entry.mHeading + 3.14159265f, 0.0f);
    return true;
}

const char* cGameSafeHouseWorld::GetVolumeName(tAIWord volume) {
    // The word is taken as the address of a trigger volume prop. Nothing here can check that, so a
    // caller must pass such an address or 0.
    const cTriggerVolumeProp* prop = reinterpret_cast<const cTriggerVolumeProp*>(volume);
    return prop != nullptr ? prop->mName.GetText() : nullptr;
}

namespace {

// The profile's guarded stream as a save stream for the first-met flags.
class cProfileStream : public cSerializeStream {
public:
    // The guarded stream is held by reference and must outlive this wrapper, which is why the
    // wrapper is only made on the stack for a single call.
    explicit cProfileStream(cGuardedStream& stream) : mStream(stream) {}
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) override {
        // The cursor moves only after the bytes have gone through, so after a failure it still
        // marks the end of the last good block.
        if (!mStream.Bytes(data, size)) return false;
        cursor += size;
        return true;
    }
    bool IsReading() const override { return mStream.IsReading(); }

private:
    cGuardedStream& mStream;
};

cSafeHouseManager* SafeHouse() {
    cAIManager* ai = AI();
    return ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
}

// A read's flags, held whole until their section has been read and checked.
uint8_t gStagedFirstMet[cSafeHouseManager::MAX_RECORDS];
// True only between a complete read and its commit; the buffer's bytes mean nothing otherwise.
bool gHasStagedFirstMet = false;

// The first-met flags travel with the profile, a byte a record; without a game scene there is nothing
// to carry.
bool SerialiseFirstMetFlags(cGuardedStream& stream, uint32_t) {
    cSafeHouseManager* safeHouse = SafeHouse();
    if (safeHouse == nullptr) return true;
    // A write goes straight from the manager to the profile. A read only fills the staging buffer,
    // and the manager is not changed until CommitFirstMetFlags runs.
    if (!stream.IsReading()) {
        cProfileStream flags(stream);
        uint32_t position = 0;
        return safeHouse->SerialiseFirstMetFlags(&flags, &position);
    }
    // Cleared before the read, so that a short read cannot leave an earlier profile's flags
    // waiting to be committed.
    gHasStagedFirstMet = false;
    // The read takes exactly MAX_RECORDS bytes, one for each record, so what
    // SerialiseFirstMetFlags writes must keep that size.
    if (!stream.Bytes(gStagedFirstMet, sizeof(gStagedFirstMet))) {
        dbLog("[SAFEHOUSE] The saved first-met flags are short: nothing of them is read\n");
        return false;
    }
    gHasStagedFirstMet = true;
    return true;
}

void CommitFirstMetFlags(bool apply) {
    const bool staged = gHasStagedFirstMet;
    // The staging mark is dropped whether or not the flags are applied, so one read is committed
    // at most once and a refused one cannot come back later.
    gHasStagedFirstMet = false;
    cSafeHouseManager* safeHouse = staged && apply ? SafeHouse() : nullptr;
    if (safeHouse == nullptr) return;
    // The staged bytes are played back through the same routine that writes them, so the layout is
    // defined in one place.
    cAIMemoryStream reader(gStagedFirstMet, sizeof(gStagedFirstMet), true);
    uint32_t position = 0;
    safeHouse->SerialiseFirstMetFlags(&reader, &position);
}

}  // namespace

void InstallSafeHouseWorld() {
    cSafeHouseWorld::Install(&gWorld);
    // The stream hook and the commit hook belong together: with the first alone, a read would be
    // staged and never reach the manager.
    cGameData::SetSubStream(cGameData::eSubStream::SAFE_HOUSE, SerialiseFirstMetFlags);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::SAFE_HOUSE, CommitFirstMetFlags);
}

void RemoveSafeHouseWorld() {
    // A world installed by something else stays in place, while the two profile hooks below are
    // cleared in either case.
    if (cSafeHouseWorld::GetInstalled() == &gWorld) cSafeHouseWorld::Install(nullptr);
    cGameData::SetSubStream(cGameData::eSubStream::SAFE_HOUSE, nullptr);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::SAFE_HOUSE, nullptr);
}

int32_t cGameSafeHouseWorld::GetFrontEndScreen() { return cFEManager::GetCurrentScreenId(); }
