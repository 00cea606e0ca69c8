// The mission objectives: the host's test and report, the guide positions, and the thirteen kinds.
#include "source/common/ai/missionmanager/missionobjectives.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Valid player indices run from 0 to 3, so PLAYER_NONE, which is 4, lies one past the last of
// them.
constexpr int32_t NUM_PLAYERS = 4;

// Null goes in and null comes out, here and in the helpers below, so callers can chain the lookups
// and test only the last result.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

cScene* SceneOf(const cMission* mission) { return mission != nullptr ? mission->mScene : nullptr; }

// Squared, so that no square root is needed: points 3 apart in x and 4 in y give 25, which is
// compared with the square of a radius.
float DistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Strictly inside: a radius of 0 holds nothing.
bool Within(const COORD3& a, const COORD3& b, float radius) { return DistanceSq(a, b) < radius * radius; }

// Moves a bool as one byte in either direction. The value is written back only when the stream is
// reading, and a byte other than 0 counts as true. When the block fails the value keeps what it
// had.
bool SerialiseFlag(cSerializeStream* stream, uint32_t* cursor, uint32_t flags, bool& value) {
    uint8_t byte = value ? 1 : 0;
    if (!stream->SerializeBlock(*cursor, &byte, 1, flags)) return false;
    if (stream->IsReading()) value = byte != 0;
    return true;
}

// An empty name gives 0, which stands for "no name". Code that compares hashes has to refuse 0
// first, or two missing names would match each other.
uint32_t HashOf(const cStringName& name) { return name.GetLength() > 0 ? HashName(name.GetText()) : 0u; }

const cPlayerDataTracker* LocalTracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// An empty name finds nobody, so an objective that names no survivor gets null here and not some
// arbitrary actor.
cGameActor* FindNPC(cScene* scene, const cStringName& name) {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr && name.GetLength() > 0 ? actors->FindNPCByName(name.GetText(), false) : nullptr;
}

// Points into the prop's own transform, so the result is good only as long as that transform is.
// Null means no prop or no transform.
const COORD3* PropPosition(const cDynamicProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? &prop->mTransform->mPosition : nullptr;
}

}  // namespace

// ---- The base ----

cMissionObjective::cMissionObjective(const char* className, const char* name) : mType(HashName(className)) {
    // The object stays a plain cMissionObjective whatever class name is given. GetType and IsClass
    // answer with that class, but virtual calls run the base versions and the fields of the kind
    // do not exist, so it must not be cast to the named class.
    ApplyPropertyDefaults(*this);
    mName.Set(name);
    mSubject.Set(name);
}

// Tells by type hash whether the cast is allowed. The class list expands to a chain of
// comparisons, each ending in "||", which the test against the base's own TYPE closes. A new kind
// must be added to GM_MISSION_OBJECTIVE_CLASSES, or its objects give null here.
cMissionObjective* cMissionObjective::Of(cMissionAction* object) {
    if (object == nullptr) return nullptr;
    const uint32_t type = object->GetType();
#define GM_MISSION_OBJECTIVE_TYPE(name) type == name::TYPE ||
    const bool objective = GM_MISSION_OBJECTIVE_CLASSES(GM_MISSION_OBJECTIVE_TYPE) type == cMissionObjective::TYPE;
#undef GM_MISSION_OBJECTIVE_TYPE
    return objective ? static_cast<cMissionObjective*>(object) : nullptr;
}

void cMissionObjective::RegisterProperties() {
    cMissionAction::RegisterProperties();
    RegisterDeclaredProperties(*this);
}

// Tests and guide positions read these copies, not mWaypoint, so a waypoint changed later has no
// effect until this runs again. Kinds with a parse step of their own end by calling this one.
bool cMissionObjective::ParseSpecialProperty() {
    mLocation = mWaypoint.mPosition;
    mArea = mWaypoint.mLevel;
    return true;
}

// Reading and writing share this one path, so the order of the calls is the layout of the data.
// The succeeded flag travels through a local and reaches mDone only after all three bytes have
// gone through.
bool cMissionObjective::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (!cMissionAction::Serialise(stream, cursor, flags)) return false;
    bool succeeded = mDone;
    if (!SerialiseFlag(stream, cursor, flags, mFailed) || !SerialiseFlag(stream, cursor, flags, succeeded) ||
        !SerialiseFlag(stream, cursor, flags, mHidden))
        return false;
    mDone = succeeded;
    return true;
}

int32_t cMissionObjective::LocalPlayerOf(const cScene* scene) { return scene != nullptr ? scene->GetLocalUserPlayer() : 0; }

// Without a mission manager the answer is LEVEL_NONE. The level is that of the whole game as the
// manager knows it, not of a single player.
int32_t cMissionObjective::CurrentLevelOf(cScene* scene) {
    const cMissionManager* missions = MissionManagerOf(scene);
    return missions != nullptr ? missions->GetCurrentLevelId() : LEVEL_NONE;
}

// The flags tested first are the ones set through SetSucceeded and SetFailed, not by this method.
// Until they are set, each call runs the check again and sends again, so a check that also runs
// children can run them more than once.
void cMissionObjective::Update(cScene* scene, int32_t player, cMission* mission) {
    if (!IsHostOrOffline()) return;
    // The order of the operands matters: once success is recorded CheckSucceeded is no longer
    // called, which also ends its side effects.
    if (!IsSucceeded() && CheckSucceeded(mission)) {
        cMissionTriggerBroadcastEvent event;
        event.SetObjective(player, mission, this);
        SendResult(scene, event);
    }
    if (!HasFailed() && CheckFailed(mission)) {
        cMissionTriggerBroadcastEvent event;
        event.SetObjectiveKind10(player, mission, this);
        SendResult(scene, event);
    }
}

void cMissionObjective::GetWaypoint(COORD3& position, int32_t& level) {
    position = mLocation;
    level = mArea;
}

// Without a broadcast manager the event is dropped. Nothing is marked as sent, so the next Update
// that finds the condition still true tries again.
void cMissionObjective::SendResult(cScene* scene, cMissionTriggerBroadcastEvent& event) {
    cAIManager* ai = AIOf(scene);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// ---- Being at a place ----

bool cMissionObjectiveBeAtLocation::CheckSucceeded(cMission* mission) {
    // The level is compared before any distance, because the same coordinates in another level are
    // a different place.
    cScene* scene = SceneOf(mission);
    if (scene == nullptr || CurrentLevelOf(scene) != mArea) return false;
    // The first active player inside the sphere is enough. The children run with this machine's
    // local player, not with the index that was found.
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        const cPlayerActor* actor = scene->GetPlayer(p);
        if (actor == nullptr || actor->IsInactive() || !Within(actor->GetPosition(), mLocation, mRadius)) continue;
        RunChildren(scene, mission, LocalPlayerOf(scene));
        return true;
    }
    return false;
}

// ---- Prestige points ----

bool cMissionObjectivePP::CheckSucceeded(cMission*) {
    // Update runs this test only on the host or offline, so the points that count are those of
    // that machine's tracker. With the default figure of 0, any total that is not negative passes.
    const cPlayerDataTracker* tracker = LocalTracker();
    return tracker != nullptr && tracker->mPrestigePoints >= mPointsToGet;
}

// ---- Time passing ----

bool cMissionObjectiveOnTime::ParseSpecialProperty() {
    // Real time is turned into game seconds by the default time scale; the game time values are
    // used as they are. The four tests are not exclusive and the last positive one wins: 30 game
    // seconds together with 2 game minutes first gives 30, then 120. Values of 0 or less leave
    // mDuration alone.
    const float scale = static_cast<float>(cTimeManager::DEFAULT_TIME_SCALE);
    if (mSecondsRealTime > 0.0f) mDuration = mSecondsRealTime * scale;
    if (mSecondsGameTime > 0.0f) mDuration = mSecondsGameTime;
    if (mMinutesRealTime > 0.0f) mDuration = mMinutesRealTime * scale * 60.0f;
    if (mMinutesGameTime > 0.0f) mDuration = mMinutesGameTime * 60.0f;
    return cMissionObjective::ParseSpecialProperty();
}

bool cMissionObjectiveOnTime::CheckSucceeded(cMission* mission) {
    if (mission == nullptr) return false;
    // A negative duration means that no loiter value was given. The definition's duration is then
    // stored in mDuration, so this happens on the first test only. Without a definition the
    // duration is 0 and the objective is done as soon as the clock reaches the start time.
    if (mDuration < 0.0f) mDuration = mission->mDefinition != nullptr ? static_cast<float>(mission->mDefinition->mDuration) : 0.0f;
    const cMissionManager* missions = MissionManagerOf(SceneOf(mission));
    const int32_t now = missions != nullptr ? missions->GetGameSeconds() : 0;
    // The sum is made in double because a float holds whole seconds exactly only up to 16,777,216.
    // A start of 1000 with a duration of 120 passes at 1120 and not yet at 1119.
    return static_cast<double>(now) >= static_cast<double>(mission->mStartTime) + mDuration;
}

// ---- Zombies in a sphere ----

bool cMissionObjectiveKillZombies::CheckSucceeded(cMission* mission) {
    cScene* scene = SceneOf(mission);
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    // The level has to match before counting: near the same coordinates in another level the count
    // could well be 0, which would satisfy the "at most" form at once.
    if (zombies == nullptr || CurrentLevelOf(scene) != mArea) return false;
    const int32_t inside = zombies->CountLivingZombiesNear(mLocation, mRadius);
    // With a figure of 3, bringing needs 3 or more inside and clearing needs 3 or fewer. The
    // default of 0 without BringThem asks for an empty sphere.
    const bool done = mBringThem ? inside >= mZombiesToHave : inside <= mZombiesToHave;
    if (done) RunChildren(scene, mission, LocalPlayerOf(scene));
    return done;
}

// ---- A boss battle ----

void cMissionObjectiveKillBoss::OnBattleEnded(cMission* mission, const char* battleName, bool playersWon,
                                              int32_t player) {
    // The name must match exactly, including upper and lower case. Endings of other battles leave
    // the objective untouched.
    if (battleName == nullptr || std::strcmp(battleName, mBossName.GetText()) != 0) return;
    // Both flags are false until the battle has ended and opposite afterwards. They only record
    // the result; Update reads them through the two checks and sends the outcome.
    mWon = playersWon;
    mLost = !playersWon;
    if (!playersWon) return;
    mPlayer = player;
    RunChildren(SceneOf(mission), mission, player);
}

void cMissionObjectiveKillBoss::GetWaypoint(COORD3& position, int32_t& level) {
    // The guide call brings no mission with it, so the owner has to be looked up from the
    // objective itself.
    cMission* mission = FindOwningMission(this);
    cScene* scene = SceneOf(mission);
    cAIManager* ai = AIOf(scene);
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetBattle(battles->FindBattleByName(mBossName.GetText())) : nullptr;
    // While the battle is running and the current level belongs to it, the guide gets the origin
    // with the battle's level in place of the waypoint.
    if (battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING && battle->IsInBattleLevel(CurrentLevelOf(scene))) {
        position = COORD3(0.0f, 0.0f, 0.0f);
        level = battle->mLevelId;
        return;
    }
    cMissionObjective::GetWaypoint(position, level);
}

void cMissionObjectiveKillBoss::Deactivate() {
    cAIManager* ai = AIOf(SceneOf(FindOwningMission(this)));
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const int32_t index = battles != nullptr ? battles->FindBattleByName(mBossName.GetText()) : -1;
    // An index below 0 means that there is no such battle or no battle manager. Returning here is
    // therefore also what guarantees that the pointer used on the next line is not null.
    if (index < 0 || index == KEEP_BATTLE_A || index == KEEP_BATTLE_B) return;
    battles->EndBattleByIndex(index);
}

bool cMissionObjectiveKillBoss::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return cMissionObjective::Serialise(stream, cursor, flags) && SerialiseFlag(stream, cursor, flags, mWon) &&
           SerialiseFlag(stream, cursor, flags, mLost);
}

// ---- Giving an item ----

bool cMissionObjectiveGiveItemToNPC::ParseSpecialProperty() {
    // The lookup keeps the first definition it finds, so the old one has to be cleared or a newly
    // parsed item name would still give the previous item.
    mItemDefinition = nullptr;
    ItemDefinition();
    return cMissionObjective::ParseSpecialProperty();
}

// Looks the item up once and keeps the pointer. A failed lookup is not remembered: if the item
// manager is absent or does not know the item at parse time, each later call tries again.
const cBaseItem* cMissionObjectiveGiveItemToNPC::ItemDefinition() {
    if (mItemDefinition != nullptr || mSubject.GetLength() == 0) return mItemDefinition;
    cItemManager* items = cItemManager::Instance();
    if (items != nullptr) mItemDefinition = static_cast<const cBaseItem*>(items->FindByHash(HashOf(mSubject), nullptr));
    return mItemDefinition;
}

bool cMissionObjectiveGiveItemToNPC::CheckSucceeded(cMission* mission) {
    // A gift has already run the children in OnItemGiven, so this path reports success without
    // running them again.
    if (mGiven) return true;
    // When an NPC is named only a gift can complete the objective. The ownership test below is for
    // objectives that name an item and no NPC.
    if (mNPCName.GetLength() > 0 || mSubject.GetLength() == 0) return false;
    cScene* scene = SceneOf(mission);
    const int32_t local = LocalPlayerOf(scene);
    const cBaseItem* definition = ItemDefinition();
    bool owned = false;
    if (const cKeyItem* key = definition != nullptr ? definition->As<cKeyItem>() : nullptr) {
        // An item that teaches a skill is owned once the skill is.
        const cPlayerDataTracker* tracker = LocalTracker();
        owned = tracker != nullptr && tracker->HasSkill(key->mKeyItemID);
    } else {
        cAIManager* ai = AIOf(scene);
        const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
        owned = inventory != nullptr && inventory->HasItemNamed(local, mSubject.GetText());
    }
    if (!owned) return false;
    RunChildren(scene, mission, local);
    return true;
}

void cMissionObjectiveGiveItemToNPC::OnItemGiven(cMission* mission, cGameActor* giver, cGameActor* npc,
                                                 cDynamicProp* prop, int32_t keyItem) {
    cScene* scene = SceneOf(mission);
    // The NPC is compared by identity with the one found by name. A null npc has to be refused
    // first, because FindNPC also gives null for an empty or absent name and the two would compare
    // equal.
    if (npc == nullptr || FindNPC(scene, mNPCName) != npc) return;
    if (prop != nullptr) {
        // The given prop must be of the named item.
        const cBaseItem* definition = ItemDefinition();
        // Compared by pointer, so the prop must carry the very definition found for the name. An
        // unknown item is refused outright; otherwise its null would match a prop that has no
        // definition.
        if (definition == nullptr || prop->mItemDef != definition) return;
    } else if (keyItem != QUELLIX_KEY_ITEM || std::strcmp(mSubject.GetText(), "Quellix") != 0) {
        return;
    }
    // With no giver the credit is PLAYER_NONE, and the children are run with that value as their
    // player.
    mPlayer = giver != nullptr ? giver->mIndex : PLAYER_NONE;
    RunChildren(scene, mission, mPlayer);
    // This only marks the gift. The host's next Update finds it through CheckSucceeded and sends
    // the result.
    mGiven = true;
}

bool cMissionObjectiveGiveItemToNPC::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return cMissionObjective::Serialise(stream, cursor, flags) && SerialiseFlag(stream, cursor, flags, mGiven);
}

// ---- A survivor's life ----

void cMissionObjectiveSurvivorLives::OnNPCDied(uint32_t nameHash) {
    // Hash 0 is refused because an objective without a name also hashes to 0 and would otherwise
    // take any nameless death as its own. Which flag is set depends on KillSurvivor: without it
    // CheckSucceeded is true from the start, and the death is what makes CheckFailed true.
    if (nameHash == 0 || nameHash != HashOf(mSubject)) return;
    if (mKillSurvivor)
        mDiedSuccess = true;
    else
        mDiedFailure = true;
}

bool cMissionObjectiveSurvivorLives::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return cMissionObjective::Serialise(stream, cursor, flags) && SerialiseFlag(stream, cursor, flags, mDiedFailure) &&
           SerialiseFlag(stream, cursor, flags, mDiedSuccess);
}

// ---- A survivor joining ----

bool cMissionObjectiveNPCJoin::ParseSpecialProperty() {
    // The join and death handlers receive only a hash, so the name is hashed once here. An empty
    // name gives 0, which neither handler accepts.
    mNameHash = HashOf(mNPCName);
    mSubject = mNPCName;
    return cMissionObjective::ParseSpecialProperty();
}

bool cMissionObjectiveNPCJoin::CheckSucceeded(cMission* mission) {
    // With ANDRESCUED the joined flag plays no part: the safe house's record for the survivor must
    // be in exactly the rescued state, and without a safe house manager the test is false.
    if (!mAndRescued) return mJoined;
    cAIManager* ai = AIOf(SceneOf(mission));
    const cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr && safeHouse->GetSurvivorState(mNameHash) == RECORD_RESCUED;
}

void cMissionObjectiveNPCJoin::OnNPCJoined(uint32_t nameHash) {
    if (nameHash != 0 && nameHash == mNameHash) mJoined = true;
}

void cMissionObjectiveNPCJoin::OnNPCDied(uint32_t nameHash) {
    // The suppression is looked at only at the moment of death. A death that happens while it is
    // set is not made up for when it is cleared.
    if (nameHash != 0 && nameHash == mNameHash && !sSurvivorDeathSuppressed) mDied = true;
}

bool cMissionObjectiveNPCJoin::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return cMissionObjective::Serialise(stream, cursor, flags) && SerialiseFlag(stream, cursor, flags, mDied) &&
           SerialiseFlag(stream, cursor, flags, mJoined);
}

// ---- A named event ----

bool cMissionObjectiveEvent::TakeEvent(cScene* scene, cMission* mission, uint32_t eventHash, int32_t player) {
    // On a network client the event is left untaken even when the name matches, since only the
    // host may announce the success.
    if (eventHash == 0 || eventHash != HashOf(mEventString) || !IsHostOrOffline()) return false;
    // This kind has no CheckSucceeded of its own, so Update never reports its success. The
    // broadcast sent here is the only way the success goes out.
    cMissionTriggerBroadcastEvent event;
    event.SetObjective(player, mission, this);
    cAIManager* ai = AIOf(scene);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    return true;
}

void cMissionObjectiveEvent::OnSucceeded(cScene* scene, int32_t player, cMission* mission) {
    mPlayer = player;
    RunChildren(scene, mission, player);
}

// ---- Bringing an item ----

bool cMissionObjectiveBringItem::CheckSucceeded(cMission* mission) {
    // Once an event is named, the item, the level and the radius no longer matter for success.
    if (mEventToWaitFor.GetLength() > 0) return mEventArrived;
    cScene* scene = SceneOf(mission);
    if (scene == nullptr || CurrentLevelOf(scene) != mArea) return false;
    const uint32_t item = HashOf(mSubject);
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        cPlayerActor* actor = scene->GetPlayer(p);
        // Only an object in the hand counts; an item that is merely in the inventory does not. The
        // distance below is measured from the object, not from the player.
        const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
        const COORD3* at = PropPosition(held);
        // A position exists only when there is a held prop, so the check on it also covers the use
        // of held that follows.
        if (at != nullptr && item != 0 && held->mItemDefHash == item && Within(*at, mLocation, mRadius)) return true;
    }
    return false;
}

// Nothing is broadcast here. The arrival is stored, CheckSucceeded turns true and the host's
// Update reports it, while the player is kept for OnSucceeded.
bool cMissionObjectiveBringItem::TakeEvent(cScene*, cMission*, uint32_t eventHash, int32_t player) {
    if (eventHash == 0 || eventHash != HashOf(mEventToWaitFor)) return false;
    mEventArrived = true;
    mPlayer = player;
    return true;
}

void cMissionObjectiveBringItem::OnSucceeded(cScene* scene, int32_t player, cMission* mission) {
    // The player who brought the event takes precedence over the one passed in. The children then
    // run whether or not the item is to be removed.
    if (mPlayer != PLAYER_NONE) player = mPlayer;
    RunChildren(scene, mission, player);
    if (!mRemoveItemAfterComplete || scene == nullptr) return;
    cPlayerActor* actor = scene->GetPlayer(player);
    cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    if (held == nullptr) return;
    cAIManager* ai = AIOf(scene);
    if (cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr)
        inventory->RemoveProp(actor, held);
    // The prop leaves the inventory and the hand before its destruction is requested. The request
    // goes by slot, so the slot is read while the pointer is still in use.
    actor->GetStatusInfo().ReleaseHeldObject(held);
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        environment->RequestDestroyProp(held->GetSlot());
}

cDynamicProp* cMissionObjectiveBringItem::FindItemProp(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const uint32_t item = HashOf(mSubject);
    if (environment == nullptr || item == 0) return nullptr;
    // Gives the prop in a slot only if it is dynamic, in the world and of the wanted item. The
    // scan and the remembered slot share this test.
    const auto live = [&](int32_t slot) -> cDynamicProp* {
        cProp* prop = environment->GetPropInSlot(slot);
        cProp* dynamic = prop != nullptr ? prop->AsDynamicProp() : nullptr;
        auto* found = static_cast<cDynamicProp*>(dynamic);
        const bool inWorld = found != nullptr && found->CheckFlag2(cDynamicProp::FLAG2_IN_WORLD);
        return inWorld && found->mItemDefHash == item ? found : nullptr;
    };
    // The remembered slot is tested again on each call because it may have been emptied or taken
    // by another prop. If slot 12 no longer holds the item, the search starts over from slot 0 and
    // the first match in slot order is remembered.
    if (mCachedSlot != NO_SLOT)
        if (cDynamicProp* cached = live(mCachedSlot)) return cached;
    mCachedSlot = NO_SLOT;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cDynamicProp* found = live(slot);
        if (found == nullptr) continue;
        mCachedSlot = slot;
        return found;
    }
    return nullptr;
}

void cMissionObjectiveBringItem::GetWaypoint(COORD3& position, int32_t& level) {
    cScene* scene = SceneOf(FindOwningMission(this));
    cAIManager* ai = AIOf(scene);
    const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    // This looks at the local player's inventory, so the guide can point to different places on
    // different machines.
    const bool carried = inventory != nullptr && inventory->HasItemNamed(LocalPlayerOf(scene), mSubject.GetText());
    if (carried || mEventArrived) {
        cMissionObjective::GetWaypoint(position, level);
        return;
    }
    const COORD3& at = mItemWaypoint.mPosition;
    // A position of exactly zero on all three axes means that no item waypoint was given, so one
    // cannot be placed at the origin.
    if (at.x != 0.0f || at.y != 0.0f || at.z != 0.0f) {
        position = at;
        level = mItemWaypoint.mLevel;
        return;
    }
    if (const cDynamicProp* prop = FindItemProp(scene)) {
        position = *PropPosition(prop);
        // The level of the last sighting is kept for the fallback below. If the item was seen in
        // level 3 and cannot be found after a change to level 5, the answer is the origin with
        // level 3. Before any sighting it is MISSION_AREA_NONE.
        mItemLevel = level = CurrentLevelOf(scene);
        return;
    }
    position = COORD3(0.0f, 0.0f, 0.0f);
    level = mItemLevel;
}

bool cMissionObjectiveBringItem::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    // A slot number means nothing once a different state has been loaded. Dropping it costs one
    // fresh scan, so it is done for saving as well as loading.
    mCachedSlot = NO_SLOT;
    return cMissionObjective::Serialise(stream, cursor, flags);
}

// ---- Another mission's state ----

cMission* cMissionObjectiveMissionStatus::Watched(cMission* mission) {
    // Only a mission that was found is remembered. While the lookup gives null, each test asks
    // again and the objective neither succeeds nor fails.
    if (mWatched != nullptr) return mWatched;
    cMissionManager* missions = MissionManagerOf(SceneOf(mission));
    if (missions != nullptr && mSubject.GetLength() > 0) mWatched = missions->FindMissionByHash(HashOf(mSubject));
    return mWatched;
}

bool cMissionObjectiveMissionStatus::CheckSucceeded(cMission* mission) {
    const cMission* watched = Watched(mission);
    if (watched == nullptr) return false;
    // The enabled conditions are alternatives, and one that holds is enough. With none of them
    // enabled the objective cannot succeed.
    return (mStarted && watched->mState == MISSION_STATE_ACTIVE) || (mFailedWatch && watched->IsFailed()) ||
           (mSuccess && watched->IsSucceeded());
}

bool cMissionObjectiveMissionStatus::CheckFailed(cMission* mission) {
    if (mDontFail) return false;
    const cMission* watched = Watched(mission);
    if (watched == nullptr) return false;
    return (mStarted && watched->IsFailed()) || (mFailedWatch && (watched->IsSucceeded() || watched->IsFailed()));
}

// ---- Bringing a survivor ----

bool cMissionObjectiveBringNPC::ParseSpecialProperty() {
    // This kind takes its level from "LevelName" and its place from "Location". The waypoint is
    // still copied by the base, but neither the test nor the guide position here uses it.
    mLevel = GetLevelIdFromName(mLevelName.GetText());
    return cMissionObjective::ParseSpecialProperty();
}

// Null covers both an empty name and an NPC who is not present; both callers then fall back to the
// fixed location.
cGameActor* cMissionObjectiveBringNPC::Destination(cScene* scene) const {
    return mNPCNameTo.GetLength() > 0 ? FindNPC(scene, mNPCNameTo) : nullptr;
}

bool cMissionObjectiveBringNPC::CheckSucceeded(cMission* mission) {
    cScene* scene = SceneOf(mission);
    if (scene == nullptr || CurrentLevelOf(scene) != mLevel) return false;
    const cGameActor* npc = FindNPC(scene, mSubject);
    if (npc == nullptr) return false;
    const cGameActor* to = Destination(scene);
    // Both positions are read afresh on each test, so the target moves along with the NPC. With a
    // radius of 5 a distance of 4.9 passes and exactly 5 does not; the default radius of 0 never
    // passes.
    return Within(npc->GetPosition(), to != nullptr ? to->GetPosition() : mTargetLocation, mRadius);
}

void cMissionObjectiveBringNPC::GetWaypoint(COORD3& position, int32_t& level) {
    const cGameActor* to = Destination(SceneOf(FindOwningMission(this)));
    position = to != nullptr ? to->GetPosition() : mTargetLocation;
    level = mLevel;
}

// ---- An item destroyed ----

void cMissionObjectiveItemDestroyed::OnItemDestroyed(cMission* mission, cDynamicProp* prop) {
    if (prop == nullptr || mSubject.GetLength() == 0 || prop->mItemDefHash != HashOf(mSubject)) return;
    if (mInstanceName.GetLength() > 0) {
        // The trophy keeps the name of its spawn.
        const bool trophy = std::strcmp(mSubject.GetText(), "ComedyTrophy") == 0 &&
                            std::strcmp(mInstanceName.GetText(), "TrophySpawn") == 0;
        const char* name = prop->GetName();
        // When an instance name is given, a prop without a name is refused, as is one with a
        // different name. For the trophy pair the name is not compared, so any prop of that item
        // counts.
        if (!trophy && (name == nullptr || std::strcmp(name, mInstanceName.GetText()) != 0)) return;
    }
    mDestroyed = true;
    cScene* scene = SceneOf(mission);
    // The manager is told to forget the prop before the children run, so none of them runs while
    // it is still being watched for this objective.
    if (cMissionManager* missions = MissionManagerOf(scene)) missions->ForgetWatchedProp(prop);
    RunChildren(scene, mission, LocalPlayerOf(scene));
}

bool cMissionObjectiveItemDestroyed::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return cMissionObjective::Serialise(stream, cursor, flags) && SerialiseFlag(stream, cursor, flags, mDestroyed);
}
