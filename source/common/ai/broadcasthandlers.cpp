// The handler table: what this machine does with each broadcast event type once the dispatch has
// accepted it. Every handler first checks that the envelope is of its own type and that the event is
// there. Types whose work is not built yet hold a stand-in that says so once.
#include "source/common/ai/broadcasthandlers.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

// Writes the routing mode into the caller's event and then broadcasts it, passing on the file and
// line of the call. Without a broadcast manager the event is dropped without a message and stays
// unchanged.
void Send(cScene* owner, cBroadcastEvent& event, int32_t routingMode, const char* file, int32_t line) {
    cBroadcastManager* broadcasts = Broadcasts(owner);
    if (!broadcasts) return;
    event.mRoutingMode = routingMode;
    broadcasts->Broadcast(event, file, line);
}

// Changes the one hidden bit and leaves the other bits of mFlag2 alone. It acts on this machine's
// prop only and sends nothing; a null prop or one without a transform is skipped.
void SetPropHidden(cDynamicProp* prop, bool hidden) {
    if (!prop || !prop->mTransform) return;
    if (hidden)
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    else
        prop->mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
}

// Puts players and NPCs into one index range: players keep their index and NPCs follow after
// MAX_EVENT_PLAYERS, so NPC 3 becomes MAX_EVENT_PLAYERS + 3. Each index is checked against its own
// limit before the shift, so an out-of-range player cannot pass for an NPC. Null, another kind of
// actor or an index out of range gives -1.
int32_t GetEffectActorIndex(cScene*, const cGameActor* actor) {
    if (!actor) return -1;
    if (actor->IsPlayer()) return actor->mIndex >= 0 && actor->mIndex < MAX_EVENT_PLAYERS ? actor->mIndex : -1;
    return actor->IsNPC() && actor->mIndex >= 0 && actor->mIndex < MAX_EVENT_NPCS ? actor->mIndex + MAX_EVENT_PLAYERS
                                                                                  : -1;
}

// An event from this machine's own user may name any player, so the index is not range-checked on
// that path. Another user may name only itself, and only as player 0 or 1: with local user 0,
// sender 1 may claim for player 1 but not for player 0, and sender 2 may not claim even for player
// 2.
bool IsOwnWeaponSlotClaim(int32_t senderUser, int32_t localUser, int32_t player) {
    if (senderUser == localUser) return true;
    return player == senderUser && (player == 0 || player == 1);
}

}  // namespace broadcasthandlers

namespace {

using tHandler = cBroadcastManager::tHandler;
using broadcasthandlers::Broadcasts;
using broadcasthandlers::IsFor;
using broadcasthandlers::IsOwnWeaponSlotClaim;

// The same envelope, retyped for the records a batch carries.
tBroadcastMessage Retyped(const tBroadcastMessage& envelope, int32_t type) {
    // Handlers compare the envelope's type with their own, so a batch's entries need an envelope
    // that carries the single type.
    tBroadcastMessage retyped = envelope;
    // The old type is masked out before the new one is set: type 2 merely or-ed over type 5 would
    // read as 7. The other flag bits are kept.
    retyped.mFlags = (envelope.mFlags & ~tBroadcastMessage::TYPE_MASK) |
                     (static_cast<uint32_t>(type) << tBroadcastMessage::TYPE_SHIFT);
    return retyped;
}

template <int32_t TYPE>
void StandInHandler(cScene*, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, TYPE)) return;
    // Each TYPE makes its own instance of the function with its own flag, so the message comes
    // once per type in the life of the process, not once per scene.
    static bool said = false;
    if (said) return;
    said = true;
    dbLog("cBroadcastManager: no handler for %s yet\n", cBroadcastEvent::GetTypeName(static_cast<uint32_t>(TYPE)));
}

#define BROADCAST_STAND_IN(type, name, eventClass) &StandInHandler<type>,
constexpr tHandler STAND_INS[NUM_BROADCAST_EVENT_TYPES] = {BROADCAST_EVENT_TYPES(BROADCAST_STAND_IN)};
#undef BROADCAST_STAND_IN

// Each record of a batch goes to the handler of its single type, as if it had come alone.
template <class tBatch>
void RunBatch(cScene* owner, const tBroadcastMessage& envelope, tBatch& batch, int32_t entryType) {
    // The single handler is looked up in the manager's table at delivery, so a replaced handler
    // applies to batches too. With no manager or no handler the whole batch is dropped.
    cBroadcastManager* broadcasts = Broadcasts(owner);
    tHandler single = broadcasts ? broadcasts->GetHandler(entryType) : nullptr;
    if (!single) return;
    const tBroadcastMessage entryEnvelope = Retyped(envelope, entryType);
    // The count arrives with the event, so it is held to the array's size: NUM_ENTRIES + 5 runs
    // NUM_ENTRIES records, and a negative count runs none.
    const int32_t count = batch.mNumData < tBatch::NUM_ENTRIES ? batch.mNumData : tBatch::NUM_ENTRIES;
    for (int32_t i = 0; i < count; ++i) single(owner, entryEnvelope, &batch.mEntries[i]);
}

// The cast to the batch type is valid only after the type check, an order the other handlers here
// keep as well.
void BulkDestroyZombieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBulkDestroyZombieBroadcastEvent::TYPE)) return;
    RunBatch(owner, envelope, *static_cast<cBulkDestroyZombieBroadcastEvent*>(event),
             cDestroyZombieBroadcastEvent::TYPE);
}

// The program's batch is cleared first, so actions that the executed ones raise gather in a new one.
void BulkMissionActionExecuteHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBulkMissionActionExecuteBroadcastEvent::TYPE)) return;
    auto* batch = static_cast<cBulkMissionActionExecuteBroadcastEvent*>(event);
    // Delivered the program's own batch rather than a copy, it must be copied before it is cleared.
    cBulkMissionActionExecuteBroadcastEvent copy;
    if (batch == &cBroadcastManager::GetMissionActionBatch()) {
        // The copy is declared outside this block because the batch pointer refers to it until
        // RunBatch returns.
        copy = *batch;
        batch = &copy;
    }
    cBroadcastManager::ClearMissionActionBatch();
    RunBatch(owner, envelope, *batch, cMissionActionExecuteBroadcastEvent::TYPE);
}

// A sync point completes only on the machine that raised it, through the callback it registered
// under the token; one raised elsewhere is not run.
void SyncPointHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSyncPointBroadcastEvent::TYPE) || !owner) return;
    // The raiser is known by the user number in the event's header. The check has to come before
    // Complete, as another machine has no callback of its own under that token.
    if (event->GetHeaderUser() != owner->GetLocalUserPlayer()) return;
    static_cast<cSyncPointBroadcastEvent*>(event)->Complete();
}

// Returns null if the scene, its AI manager or the environment manager is absent; the handlers
// that use it then let the event pass without effect.
cEnvironmentManager* Environment(cScene* owner) {
    cAIManager* ai = owner ? owner->GetAIManager() : nullptr;
    return ai ? ai->GetEnvironmentManager() : nullptr;
}

void PropIDFreedHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropIDFreedBroadcastEvent::TYPE)) return;
    auto* freed = static_cast<cPropIDFreedBroadcastEvent*>(event);
    if (cEnvironmentManager* environment = Environment(owner))
        environment->PropIDFreedCallback(freed->mAction, freed->mPropID);
}

void RecycleQueueSyncHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cRecycleQueueSyncBroadcastEvent::TYPE)) return;
    auto* sync = static_cast<cRecycleQueueSyncBroadcastEvent*>(event);
    if (cEnvironmentManager* environment = Environment(owner))
        environment->RecycleQueueSyncCallback(sync->mPlayerID, sync->mFrontIndex, sync->mBackIndex,
                                              sync->mNextRawInstanceID, sync->mEntryCount, sync->mEntries);
}

// The hit prop is the one reference the record cannot do without; a shot from no prop names -1.
void BulletHitDynamicPropHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBulletHitDynamicPropBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = owner->GetAIManager();
    const auto* hit = static_cast<const cBulletHitDynamicPropBroadcastEvent*>(event);
    if (!ai || !hit->mProp) return;
    tBulletHitRecord record;
    // Puts the whole record into a defined state first, so fields not set below do not hold stack
    // garbage.
    record.Init();
    record.mPosition = hit->mHitPosition;
    record.mNormal = hit->mHitNormal;
    record.mZoneId = hit->mZoneId;
    record.mShooterPropId = hit->mWeapon ? hit->mWeapon->GetInstanceId() : -1;
    record.mHitPropId = hit->mProp->GetInstanceId();
    record.mMaterial = hit->mMaterial;
    // Both pointers travel as plain words. The record lives on this stack frame, so the receiver
    // may read it during the call but must not keep its address. The actor is passed as it came,
    // null included.
    ai->OnBulletHitProp(reinterpret_cast<tAIWord>(hit->mActor), reinterpret_cast<tAIWord>(&record));
}

void PropWeCareAboutHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, BROADCAST_TYPE_PROP_WE_CARE_ABOUT) || !owner) return;
    cAIManager* ai = owner->GetAIManager();
    cMissionManager* missions = ai ? ai->GetMissionManager() : nullptr;
    cDynamicProp* prop = static_cast<cDynamicPropBroadcastEvent*>(event)->mProp;
    // A prop without a transform is skipped just like a missing one, so the mission manager is
    // only given props that have one.
    if (!missions || !prop || !prop->mTransform) return;
    missions->WatchProp(prop);
}

// A weapon animation bank for a player's slot streams in through the level's streaming loader, which
// checks the peer's name, player and slot.
void PropWeaponAnimBankLoadHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropWeaponAnimBankLoadBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = owner->GetAIManager();
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    if (level == nullptr || level->GetStreamingLoader() == nullptr) return;
    const auto* load = static_cast<const cPropWeaponAnimBankLoadBroadcastEvent*>(event);
    // Comes before the loader is touched, so a refused claim leaves a log line and changes nothing
    // else.
    if (!IsOwnWeaponSlotClaim(load->GetHeaderUser(), owner->GetLocalUserPlayer(), load->mPlayerId)) {
        dbLog("PropWeaponAnimBankLoad: user %d may not claim player %d's slot %d, refused\n", load->GetHeaderUser(),
              load->mPlayerId, load->mSlotId);
        return;
    }
    // The event is read-only here and its name may fill the array without a terminator, so a local
    // copy is ended by force. A name that uses all FILENAME_LENGTH characters loses its last one.
    char name[cPropWeaponAnimBankLoadBroadcastEvent::FILENAME_LENGTH];
    std::memcpy(name, load->mFilename, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    level->GetStreamingLoader()->LoadWeaponAnimationBank(load->mAction, name, load->mPlayerId, load->mSlotId);
}

// Every machine puts the same part on: the clothing manager checks the actor, part and name.
void PlayerPutOnClothingHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayerPutOnClothingBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = owner->GetAIManager();
    // Members come back under a general type and the cast is unchecked, so this index must keep
    // holding the clothing manager.
    auto* clothing = ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    if (clothing != nullptr) clothing->HandlePutOnClothing(*static_cast<cPlayerPutOnClothingBroadcastEvent*>(event));
}

}  // namespace

void EmptyBroadcastHandler(cScene*, const tBroadcastMessage&, cBroadcastEvent*) {}

bool IsStandInBroadcastHandler(tHandler handler) {
    if (!handler) return false;
    for (tHandler standIn : STAND_INS) {
        if (standIn == handler) return true;
    }
    return false;
}

void RegisterBroadcastHandlers(tHandler (&table)[NUM_BROADCAST_EVENT_TYPES]) {
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) table[type] = STAND_INS[type];
    for (int32_t type : {0, 63, 122, 136}) table[type] = EmptyBroadcastHandler;
    table[cBulkDestroyZombieBroadcastEvent::TYPE] = BulkDestroyZombieHandler;
    table[cSyncPointBroadcastEvent::TYPE] = SyncPointHandler;
    table[cBulkMissionActionExecuteBroadcastEvent::TYPE] = BulkMissionActionExecuteHandler;
    table[cPropIDFreedBroadcastEvent::TYPE] = PropIDFreedHandler;
    table[cRecycleQueueSyncBroadcastEvent::TYPE] = RecycleQueueSyncHandler;
    table[cBulletHitDynamicPropBroadcastEvent::TYPE] = BulletHitDynamicPropHandler;
    table[BROADCAST_TYPE_PROP_WE_CARE_ABOUT] = PropWeCareAboutHandler;
    table[cPropWeaponAnimBankLoadBroadcastEvent::TYPE] = PropWeaponAnimBankLoadHandler;
    table[cPlayerPutOnClothingBroadcastEvent::TYPE] = PlayerPutOnClothingHandler;
    // The group registrations run after the entries above, so a type set in both places ends with
    // the group's handler, and among the groups the later call wins.
    broadcasthandlers::RegisterPropHandlers(table);
    broadcasthandlers::RegisterPlayerHandlers(table);
    broadcasthandlers::RegisterZombieHandlers(table);
    broadcasthandlers::RegisterActorHandlers(table);
    broadcasthandlers::RegisterCombatHandlers(table);
    broadcasthandlers::RegisterNegotiationHandler(table);
    broadcasthandlers::RegisterSessionHandlers(table);
    broadcasthandlers::RegisterMinigameHandlers(table);
    broadcasthandlers::RegisterCasinoHandlers(table);
}
