// The NPC actions: spawning, moving, removing, killing and commanding the story's named NPCs, and the
// spawner registry that lets a later spawn of an NPC stand in for an earlier one.
#include "source/common/ai/missionmanager/missionnpcactions.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missiontriggers.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

// Runs the mission actions that act on a story NPC, finding the actor by name each time and going
// through broadcast events, direct status changes or the character's persistent record. Spawning
// registers the action in a level-keyed registry and leaves it pending until the NPC has loaded
// for all players; only then do its children run. Destroying an NPC takes the mission's own spawn
// out of that registry and puts the NPC back to an earlier spawn if one remains. Scripted actions
// store their goal with the NPC's mission logic, and OnArrival later finishes them and runs their
// children.
const char* const NPC_BEHAVIOUR_NAMES[NUM_NPC_BEHAVIOURS] = {
    "None",    "Follow",   "GotoPoint",      "GetOnHero",    "OnHero",        "GetOffHero",   "Receive",
    "Give",    "Consume",  "Flee",           "Hide",         "Pursuit",       "Dodge",        "Strafe",
    "Idle",    "InConversation", "LookForPlayer", "Rescued", "RunFrightened", "HoldingHands", "Scripted",
    "Reunited", "Mourning", "Safehouse",     "Wander",       "BossBattle"};

// The code is the name's place in the table: "Follow" gives 1 and "Idle" gives 14. Case counts, so
// "idle" gives -1, as do a null or empty name. The table's order must therefore match the
// behaviour constants.
int32_t FindNPCBehaviour(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int32_t code = 0; code < NUM_NPC_BEHAVIOURS; ++code)
        if (std::strcmp(NPC_BEHAVIOUR_NAMES[code], name) == 0) return code;
    return -1;
}

// An empty name finds no one, so an action set up without an NPC name does nothing to any actor.
cNPCActor* FindMissionNPC(cScene* scene, const cStringName& name, bool loadedByAll) {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr || name.GetLength() == 0) return nullptr;
    return actors->FindNPCByName(name.GetText(), loadedByAll);
}

namespace {

// This and the helpers below pass a missing scene or manager on as null, so a caller tests one
// pointer and not each link of the chain.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
cNPCPartyManager* PartyOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
}
cNPCAI* NPCAIOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
}
// The record hangs on the character item, not on the actor, which is why cMissionKillNPC can still
// change it when no actor is there.
cNPCPersistentInfo* RecordOf(const cGameActor* npc) {
    const cNPCItem* item = npc != nullptr ? npc->GetSpawnCharacter() : nullptr;
    return item != nullptr ? item->mPersistentInfo : nullptr;
}
cGameActor* LocalPlayerOf(cScene* scene) {
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}
bool Rides(const cGameActor* actor) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    return status.mVehicle != nullptr || status.mRiddenProp != nullptr;
}
// Gives 0 for an actor without a character.
uint32_t NameHashOf(const cGameActor* npc) {
    const cNPCItem* item = npc != nullptr ? npc->GetSpawnCharacter() : nullptr;
    return item != nullptr ? item->GetNameHash() : 0;
}
// A warp, as the game places actors: the character proxy goes with the actor.
void Place(cGameActor* npc, const COORD3& at, float heading) {
    npc->SetHeading(heading);
    npc->SetPosition(at);
    npc->GetController().Warp(at, heading);
}
// Used to tell whether a goto point was set at all, so a point exactly at the origin counts as
// none.
bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// Sends nothing when there is no broadcast manager. The line number is the caller's, so the event
// is logged against the place that raised it and not against this helper.
void Send(cScene* scene, cBroadcastEvent& event, int32_t routing, int32_t line) {
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    if (broadcasts == nullptr) return;
    event.mRoutingMode = routing;
    broadcasts->Broadcast(event, __FILE__, line);
}

// The first node of the mission's conversation for the NPC, stepping over condition nodes that have
// passed.
cMissionAction* FirstDialogueNode(cScene* scene, const cMission* mission, const cStringName& npcName) {
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions == nullptr || mission == nullptr) return nullptr;
    cMissionAction* node = missions->FindSpawnedNPCDialogue(mission->mName.GetText(), npcName.GetText());
    return StepOverPassedNodes(node, missions->GetMissionObjectBound());
}

// A null node is a valid argument: it takes the mission dialogue away from the NPC.
void SetDialogueNode(cNPCActor* npc, cMissionAction* node) {
    if (cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr) status->mMissionDialogue = node;
}

}  // namespace

// ---- The spawner registry ----

bool cMissionManager::RegisterSpawnAction(cMissionAction* action, int32_t level) {
    // True means the spawn may go ahead, not that it was stored: a full registry still answers
    // true.
    if (action == nullptr || action->GetType() != cMissionSpawnNPC::TYPE) return false;
    const uint32_t name = HashName(static_cast<const cMissionSpawnNPC*>(action)->mNPCName.GetText());
    // A loaded registry can hold gaps (an action its save named and this game lacks): every entry is
    // looked at, and a new action goes after the last one, so later entries stay the later spawns.
    int32_t at = -1;
    int32_t used = 0;
    // Finds the action's own entry and the place after the last filled one. With entries at 0 and
    // 2 and a gap at 1, used ends as 3 and a new action goes to 3; filling the gap would make it
    // look older than entry 2.
    for (int32_t i = 0; i < NUM_SPAWNER_ENTRIES; ++i) {
        if (mSpawners[i].mAction == nullptr) continue;
        if (mSpawners[i].mAction == action && at < 0) at = i;
        used = i + 1;
    }
    if (at < 0) {
        // A full registry still lets the spawn happen; it is only not remembered.
        if (used < NUM_SPAWNER_ENTRIES) mSpawners[used] = {action, level};
        return true;
    }
    // An action that runs again is refused if a later entry spawns the same NPC. With entries 0
    // and 2 both for one NPC, entry 0 is refused and entry 2 is allowed, so a repeated old spawn
    // can't undo a newer one.
    for (int32_t i = at + 1; i < NUM_SPAWNER_ENTRIES; ++i)
        if (mSpawners[i].mAction != nullptr &&
            HashName(static_cast<const cMissionSpawnNPC*>(mSpawners[i].mAction)->mNPCName.GetText()) == name)
            return false;
    return true;
}

void cMissionManager::UnregisterSpawnAction(const cMissionAction* action) {
    // Empty entries hold a null action, so without this return a null argument would match all of
    // them.
    if (action == nullptr) return;
    int32_t write = 0;
    // Moves the remaining entries down in their order, since order is what tells a later spawn
    // from an earlier one.
    for (int32_t read = 0; read < NUM_SPAWNER_ENTRIES; ++read)
        if (mSpawners[read].mAction != action) mSpawners[write++] = mSpawners[read];
    for (; write < NUM_SPAWNER_ENTRIES; ++write) mSpawners[write] = tSpawnerEntry();
}

cMissionAction* cMissionManager::FindLatestSpawnAction(uint32_t npcNameHash, int32_t level) const {
    // Searches from the end, so the first match is the latest spawn. Entries of other levels are
    // skipped, and the result is always a cMissionSpawnNPC, which callers rely on for their cast.
    for (int32_t i = NUM_SPAWNER_ENTRIES - 1; i >= 0; --i) {
        const tSpawnerEntry& entry = mSpawners[i];
        if (entry.mAction == nullptr || entry.mLevel != level || entry.mAction->GetType() != cMissionSpawnNPC::TYPE)
            continue;
        if (HashName(static_cast<const cMissionSpawnNPC*>(entry.mAction)->mNPCName.GetText()) == npcNameHash)
            return entry.mAction;
    }
    return nullptr;
}

// ---- cMissionSpawnNPC ----

bool cMissionSpawnNPC::ParseSpecialProperty() {
    const int32_t code = FindNPCBehaviour(mDefaultBehaviourName.GetText());
    // A missing or unknown behaviour name falls back to idle and doesn't fail the load of the
    // action.
    mDefaultBehaviour = code >= 0 ? code : NPC_BEHAVIOUR_IDLE;
    return true;
}

void cMissionSpawnNPC::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    // The action is dropped here, not delayed: while a poker table is in use and the local player
    // rides, no execute event is sent.
    if (gPokerTableInUse && Rides(LocalPlayerOf(scene))) return;
    cMissionAction::SendExecute(scene, mission, player);
}

// cMissionDestroyNPC calls this on an earlier spawn action to bring a living NPC back to that
// spawn's place, behaviour and goto point.
void cMissionSpawnNPC::PlaceNPC(cScene* scene, cNPCActor* npc) const {
    Place(npc, mSpawnPoint, mRotation);
    if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) {
        status->mOwnSpot = mSpawnPoint;
        status->mSurvivor.SetActivity(mDefaultBehaviour, scene != nullptr ? scene->GetElapsedSeconds() : 0.0f);
    }
    if (cNPCAI* npcAI = NPCAIOf(scene))
        if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc)) logic->mGotoPoint = mGotoPoint;
}

void cMissionSpawnNPC::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions == nullptr || record.mMission == nullptr) return;
    cAIManager* ai = AIOf(scene);
    cSafeHouseManager* safeHouse = ai->GetSafeHouseManager();
    // Comes before the registration, so a survivor the safe house refuses leaves no entry that
    // could later count as a standing spawn. mOnVardosBike overrules the refusal.
    if (safeHouse != nullptr && !safeHouse->CanSpawnSurvivor(mNPCName.GetText()) && !mOnVardosBike) return;
    if (!missions->RegisterSpawnAction(this, missions->GetCurrentLevelId())) {
        dbLog("[MISSION] SpawnNPC %s: a later spawn of %s stands; refused\n", GetName(), mNPCName.GetText());
        return;
    }
    // Kept for UpdatePending, which runs later, without this event, and needs the mission for the
    // children.
    mPendingMission = record.mMission;
    missions->AddPendingAction(this);
    cNPCActor* npc = FindMissionNPC(scene, mNPCName, false);
    // Looked up once, ahead of the branch, because both an NPC already here and a newly spawned
    // one receive it.
    cMissionAction* node = FirstDialogueNode(scene, record.mMission, mNPCName);
    if (npc != nullptr) {
        SetDialogueNode(npc, node);
        cNPCPartyManager* party = PartyOf(scene);
        // A party member gets the new dialogue only. It keeps its place and behaviour, so it isn't
        // pulled away from its leader.
        if (party != nullptr && party->IsMember(npc)) return;
        // An NPC that already stands somewhere is moved only when the action asks for it. Its
        // behaviour and goto point change either way.
        if (mUseRotationAndLocationIfSpawned) {
            Place(npc, mSpawnPoint, mRotation);
            if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mOwnSpot = mSpawnPoint;
        }
        SurvivorStatusOf(npc).SetActivity(mDefaultBehaviour, scene->GetElapsedSeconds());
        if (cNPCAI* npcAI = NPCAIOf(scene))
            if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc)) logic->mGotoPoint = mGotoPoint;
        // A grappling zombie lets go: its hit breaks the hold.
        const cHumanStatusInfo& status = npc->GetStatusInfo();
        if (status.mGrappled && status.mGrappledZombie != nullptr) {
            cZombieHitActorBroadcastEvent hit;
            hit.Set(const_cast<cZombieInfo*>(status.mGrappledZombie), npc, 0, 1.0f, 0.0f);
            Send(scene, hit, BROADCAST_NORMAL, __LINE__);
        }
        return;
    }
    cActorManager* actors = scene->GetActorManager();
    const int32_t slot = actors != nullptr ? actors->FindFreeNPCSlot() : -1;
    if (slot < 0) {
        dbLog("[MISSION] SpawnNPC %s: no free NPC slot for %s\n", GetName(), mNPCName.GetText());
        return;
    }
    // The event's name field holds 31 characters; a longer name is cut there.
    cSpawnNPCBroadcastEvent spawn(mNPCName.GetText(), mSpawnPoint, mRotation, mDefaultBehaviour);
    spawn.mIndexToUse = slot;
    spawn.mGoToPoint = mGotoPoint;
    if (mWithProp.GetLength() > 0) {
        // The event also carries the next instance id for the local user's player, or -1 without
        // an environment manager.
        cEnvironmentManager* environment = ai->GetEnvironmentManager();
        spawn.SetSpawn(mWithProp.GetText(), EVENT_PLAYER_NONE,
                       environment != nullptr ? environment->PeekNextInstanceId(scene->GetLocalUserPlayer()) : -1);
    }
    Send(scene, spawn, BROADCAST_LOCAL_ONLY, __LINE__);
    // Looks the NPC up again straight after the event. If it isn't there yet, the dialogue, own
    // spot and goto point are not set here.
    npc = FindMissionNPC(scene, mNPCName, false);
    if (npc != nullptr) {
        SetDialogueNode(npc, node);
        if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mOwnSpot = mSpawnPoint;
        if (cNPCAI* npcAI = NPCAIOf(scene))
            if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc)) logic->mGotoPoint = mGotoPoint;
        dbLog("[MISSION] SpawnNPC %s: %s spawned at %.2f %.2f %.2f\n", GetName(), mNPCName.GetText(),
              static_cast<double>(mSpawnPoint.x), static_cast<double>(mSpawnPoint.y),
              static_cast<double>(mSpawnPoint.z));
    }
}

// Does nothing until the NPC exists and all players have loaded it, so the children can count on
// it everywhere. Until then the action simply stays pending.
void cMissionSpawnNPC::UpdatePending(cScene* scene, float) {
    cMissionManager* missions = MissionManagerOf(scene);
    cNPCActor* npc = FindMissionNPC(scene, mNPCName, false);
    if (missions == nullptr || npc == nullptr || !IsActorLoadedByAllPlayers(npc)) return;
    if (mOnVardosBike) {
        cGameActor* player = LocalPlayerOf(scene);
        // With mOnVardosBike set, it also waits until the local player is riding something.
        if (!Rides(player)) return;
        // The seat on the player's vehicle comes with the vehicles' passenger seats; the NPC rides the
        // player until then.
        npc->GetStatusInfo().SetRiddenVehicle(player);
    }
    // The action leaves the pending table before its children run, so they run once for each
    // Execute that added it.
    missions->RemovePendingAction(this);
    ExecuteChildren(scene, mPendingMission, cMission::PLAYER_NONE, &cMissionManager::IsDialogueNode);
}

// ---- cMissionDestroyNPC ----

void cMissionDestroyNPC::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    cMissionManager* missions = MissionManagerOf(scene);
    if (actors == nullptr || missions == nullptr || mNPCName.GetLength() == 0) return;
    const uint32_t name = HashName(mNPCName.GetText());
    // Looks at every slot and doesn't stop at the first match, so each active NPC of that name is
    // dealt with.
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive() || NameHashOf(npc) != name) continue;
        // The mission's own spawn has to leave the registry first. Otherwise the search below
        // could find that very spawn and put the NPC back to it.
        if (cMissionAction* own = missions->FindSpawnAction(record.mMission, mNPCName.GetText()))
            missions->UnregisterSpawnAction(own);
        auto* earlier =
            static_cast<cMissionSpawnNPC*>(missions->FindLatestSpawnAction(name, missions->GetCurrentLevelId()));
        // If another spawn of this NPC still stands on this level, the NPC goes back to it and
        // isn't destroyed.
        if (earlier != nullptr) {
            // It leaves the party before it is placed, since a member would still be bound to its
            // leader at the old spot.
            if (cNPCPartyManager* party = PartyOf(scene)) party->RemoveMember(npc, 0);
            earlier->PlaceNPC(scene, npc);
            // The dialogue comes from the mission that owns the earlier spawn, not from the one
            // that runs this action.
            SetDialogueNode(npc, FirstDialogueNode(scene, FindOwningMission(earlier), mNPCName));
            if (earlier->mWithProp.GetLength() > 0)
                if (cEnvironmentManager* environment = AIOf(scene)->GetEnvironmentManager()) {
                    tPropSpawnRequest request;
                    request.Set(earlier->mWithProp.GetText(), earlier->mSpawnPoint, 0, 0);
                    // The prop belongs to the earlier spawn and is requested anew. It is attached
                    // only if it can be found by its id right away.
                    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
                    if (cDynamicProp* prop = environment->GetDynamicPropByInstanceId(id)) {
                        cPlayerAttachToObjectDataBroadcastEvent attach;
                        attach.Set(npc, prop, 0, true);
                        Send(scene, attach, BROADCAST_NORMAL, __LINE__);
                    }
                }
            dbLog("[MISSION] DestroyNPC %s: %s restored to spawn %s\n", GetName(), mNPCName.GetText(),
                  earlier->GetName());
            continue;
        }
        // Dialogue and mission logic are cleared before the destroy event goes out, so neither
        // still points to an action of this mission.
        SetDialogueNode(npc, nullptr);
        if (cNPCAI* npcAI = NPCAIOf(scene))
            if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc)) *logic = tNPCMissionLogic();
        cDestroyNPCBroadcastEvent destroy;
        destroy.mAction = 0;
        destroy.AddNPC(npc);
        Send(scene, destroy, BROADCAST_LOCAL_ONLY, __LINE__);
    }
}

// ---- cMissionKillNPC ----

void cMissionKillNPC::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cNPCActor* npc = FindMissionNPC(scene, mNPCName, true);
    if (npc != nullptr) {
        cPlayerHealthChangeBroadcastEvent health;
        // The NPC is killed by setting its health to 0 through the usual health event, not by
        // changing its record here.
        health.Set(npc, 0.0f);
        Send(scene, health, BROADCAST_NORMAL, __LINE__);
        return;
    }
    // No NPC of that name here: the character's own record says it is gone.
    cItemManager* items = cItemManager::Instance();
    cNPCItem* character = items != nullptr && mNPCName.GetLength() > 0
                              ? AsItem<cNPCItem>(items->FindByName(mNPCName.GetText(), nullptr))
                              : nullptr;
    cNPCPersistentInfo* record = character != nullptr ? character->mPersistentInfo : nullptr;
    if (record == nullptr) {
        dbLog("[MISSION] KillNPC %s: no NPC or character record %s\n", GetName(), mNPCName.GetText());
        return;
    }
    // Characters of this kind are marked removed, not dead, and no kill event goes out for them.
    if (character->mBossType == BOSS_KIND_REMOVED_ONLY) {
        record->mState = cNPCPersistentInfo::STATE_REMOVED;
        return;
    }
    // Without this return, running the action twice would report the same character as killed
    // twice.
    if (record->mState == cNPCPersistentInfo::STATE_DEAD) return;
    cAIManager* ai = AIOf(scene);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) {
        tAVEventData event(AV_EVENT_OBJECT_KILLED);
        event.mObjects[0] = character;
        // Goes out before the record is marked dead, so a handler that looks at the record during
        // the event still sees the earlier state.
        av->DispatchEvent(event);
    }
    record->mState = cNPCPersistentInfo::STATE_DEAD;
}

// ---- cMissionChangeNPCState ----

bool cMissionChangeNPCState::ParseSpecialProperty() {
    // Unlike a spawn, an unknown name stays at -1, and Execute then leaves the NPC's activity
    // alone.
    mBehaviour = FindNPCBehaviour(mBehaviourName.GetText());
    return true;
}

void cMissionChangeNPCState::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cNPCActor* npc = FindMissionNPC(scene, mNPCName, false);
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    tSurvivorStatus& survivor = status->mSurvivor;
    // An activity that is already running isn't set again, so its start time isn't moved.
    if (mBehaviour >= 0 && mBehaviour != survivor.mActivity) {
        // A reunited survivor keeps to its reunion rather than follow or walk off.
        const bool refused = survivor.mActivity == REUNITED && mBehaviour >= 1 && mBehaviour <= 3;
        if (!refused) survivor.SetActivity(mBehaviour, scene->GetElapsedSeconds());
    }
    cNPCPersistentInfo* record = RecordOf(npc);
    // A negative nature means no change.
    if (mNature >= 0 && record != nullptr) {
        record->mNatureIndex = mNature;
        // A survivor takes up the nature its record now names at once, not at its next spawn.
        cNPCItem* character = npc->GetSpawnCharacter();
        if (cSurvivorItem* survivor = character != nullptr ? character->As<cSurvivorItem>() : nullptr)
            survivor->SelectNature(mNature);
    }
    // A negative value leaves the health as it is, while 0 is a real value and sets it to 0.
    if (mHealth >= 0) status->SetHealth(static_cast<float>(mHealth));
    // Written on every run, with no value that means no change. An action meant only to change the
    // behaviour sets this flag as well.
    status->mInvulnerableToGrapples = mInvulnerableToGrapples;
    if (mSurvivorInvulnerableToDamage) status->mVulnerable = false;
    // Tested second, so with both flags set the NPC ends up vulnerable.
    if (mSurvivorVulnerableToDamage) status->mVulnerable = true;
    if (mSurvivorLeavesTheParty) {
        cGameActor* leader = survivor.mFollowTarget;
        // Only the host or an offline game sends the detach event, so one event goes out and not
        // one from each machine. Leaving the party below happens on every machine that runs this.
        if (leader != nullptr && IsHostOrOffline()) {
            cAttachToNPCBroadcastEvent detach;
            detach.SetKind1(leader, npc);
            Send(scene, detach, BROADCAST_NORMAL, __LINE__);
        }
        if (cNPCPartyManager* party = PartyOf(scene)) party->DropActor(npc);
        // Cleared last, because the event above needs the leader.
        survivor.mFollowTarget = nullptr;
    }
    if (cNPCAI* npcAI = NPCAIOf(scene))
        if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc)) logic->mAttacksDisabled = mSurvivorAttacksDisabled;
}

// ---- cMissionSetNPCScriptedAction ----

bool cMissionSetNPCScriptedAction::ParseSpecialProperty() {
    mScriptedState = FindAnimStateNoCase(mScriptedActionName.GetText());
    return true;
}

void cMissionSetNPCScriptedAction::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    cMissionManager* missions = MissionManagerOf(scene);
    cMission* facts = missions != nullptr ? missions->FindMission("TheFacts") : nullptr;
    // This one case is handled here and not sent on, so Execute never runs for it: the two NPCs
    // are only put in their places. An NPC that isn't found is passed over.
    if (mScriptedState == STATE_MIREL_EXCITED && facts != nullptr && facts->mActive) {
        // The scene's two characters are set in their places for it, and nothing more happens.
        const auto place = [scene](cNPCActor* npc, const COORD3& at) {
            if (npc == nullptr) return;
            Place(npc, at, 1.5f);
        };
        place(FindMissionNPC(scene, mNPCName, false), COORD3(-10.591f, -1.2f, 9.361f));
        cStringName ravede;
        ravede.Set("cast_ravede");
        place(FindMissionNPC(scene, ravede, false), COORD3(-10.599f, -1.166f, 9.076f));
        return;
    }
    cMissionAction::SendExecute(scene, mission, player);
}

void cMissionSetNPCScriptedAction::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // Kept for OnArrival, which gets no mission of its own.
    mMission = record.mMission;
    // Once the goto point has been reached, a run of an execute-once action only passes on to its
    // children and leaves the NPC alone.
    if (mExecuteOnce && mReached) {
        ExecuteChildren(scene, record.mMission, record.mPlayerId, nullptr);
        return;
    }
    cNPCActor* npc = FindMissionNPC(scene, mNPCName, false);
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr || status->mDead) return;
    if (mReactionAnim != -1) {
        tPostedReaction reaction;
        reaction.mAnimation = mReactionAnim;
        reaction.mDuration = REACTION_SECONDS;
        // Mode 1 posts the reaction at level 1, and every other mode at level 2.
        reaction.mLevel = status->mSurvivor.mMode == 1 ? 1 : 2;
        status->mSurvivor.SetStateWithTimer(reaction);
        // Changes the action's own field, so the request below and later runs use the reaction
        // state in place of the one parsed at load.
        if (mSnapToState) mScriptedState = STATE_NATURE_EVENT_REACTION;
    }
    // This reaction value removes the waiting request, and no new one is made in its place.
    if (mReactionAnim == REACTION_CLEAR_QUEUE) {
        status->ClearAnimRequest();
    } else if (mScriptedState != ANIMSTATE_MAX || mSnapToState) {
        // ANIMSTATE_MAX stands for no state to play; without a snap, such an action sends no
        // request.
        float heading = npc->GetHeading();
        bool useHeading = false;
        const cGameActor* player = scene != nullptr ? scene->GetPlayer(record.mPlayerId) : nullptr;
        // Facing the player comes before the fixed orientation when both are set. If the player
        // isn't found, the fixed one is used.
        if (mSetOrientation && player != nullptr) {
            const COORD3 from = npc->GetPosition(), to = player->GetPosition();
            // The x difference is the first argument, so heading 0 looks along +z. A player 2
            // units away along +x gives atan2(2, 0), about 1.571, a quarter turn.
            heading = std::atan2(to.x - from.x, to.z - from.z);
            useHeading = true;
        } else if (mUseOrientation) {
            heading = mOrientation * DEGREES_TO_RADIANS;
            useHeading = true;
        }
        // The request's bit 1 restarts (snaps into) the state, bit 2 turns it to the heading; its value
        // says the state loops.
        const uint32_t flags = (mSnapToState ? 2u : 0u) | (useHeading ? 4u : 0u);
        const COORD3 at = npc->GetPosition();
        status->SetAnimRequest(mScriptedState, nullptr, nullptr, mIsLooping ? 1 : 0, at.x, at.y, at.z, heading, flags);
    }
    if (!IsZero(mGotoPoint)) {
        status->mSurvivor.SetActivity(NPC_BEHAVIOUR_GOTO_POINT, scene != nullptr ? scene->GetElapsedSeconds() : 0.0f);
        status->mOwnSpot = mGotoPoint;
        // The NPC carries the action's name while it walks, and OnArrival clears it.
        SafeStrCopy(status->mScriptedActionName, GetName() != nullptr ? GetName() : "",
                    cNPCStatusInfo::SCRIPTED_ACTION_NAME_LENGTH);
        if (cNPCAI* npcAI = NPCAIOf(scene))
            if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc)) {
                logic->mGotoPoint = mGotoPoint;
                // The mission logic keeps a pointer to this action, which ties the walk to the
                // action that asked for it.
                logic->mScriptedAction = this;
            }
    }
    if (mDefect) {
        cNPCPersistentInfo* persistent = RecordOf(npc);
        const bool gone = persistent != nullptr && (persistent->mState == cNPCPersistentInfo::STATE_REMOVED ||
                                                    persistent->mState == cNPCPersistentInfo::STATE_DEAD);
        // A maximum of 0 or less is replaced by 1, so the division below is always defined.
        const float maximum = status->mMaxHealth > 0.0f ? status->mMaxHealth : 1.0f;
        // The NPC defects only with at least a tenth of its health left: 50 of 100 gives 0.5 and
        // passes, 5 of 100 gives 0.05 and doesn't. Suspended survivor logic or a removed or dead
        // record also prevents it.
        if (!status->mAIPart.mSurvivorLogicSuspended && status->GetHealth() / maximum >= 0.1f && !gone) {
            cNPCPartyBroadcastEvent defect;
            defect.SetNameText(npc, mNPCName.GetText());
            Send(scene, defect, BROADCAST_HOST_ONLY, __LINE__);
        }
    }
}

bool cMissionSetNPCScriptedAction::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    // mReached is stored with the action's state, so an execute-once action that was finished
    // stays so after a load.
    return SerialiseWithFlag(stream, cursor, flags, mReached);
}

bool cMissionSetNPCScriptedAction::OnArrival(cScene* scene, cNPCActor* npc, const COORD3& point) {
    if (npc == nullptr || NameHashOf(npc) != HashName(mNPCName.GetText())) return false;
    // Compared exactly, because the goal was copied from mGotoPoint and not calculated. An arrival
    // at some other action's point is turned away here.
    if (point.x != mGotoPoint.x || point.y != mGotoPoint.y || point.z != mGotoPoint.z) return false;
    const COORD3 at = npc->GetPosition();
    // The height is left out, so a step or slope at the goal can't keep the NPC from arriving.
    const COORD3 to(point.x - at.x, 0.0f, point.z - at.z);
    const float squared = to.x * to.x + to.z * to.z;
    if (squared < ARRIVED_SQUARED) {
        mReached = true;
    } else if (cNPCAI* npcAI = NPCAIOf(scene)) {
        // Still short of the goal, the NPC gets a push of fixed length towards it. An offset of 3
        // in x and 4 in z has length 5, so the push is 0.6 and 0.8 times NUDGE.
        const float length = std::sqrt(squared);
        if (tNPCMissionLogic* logic = npcAI->GetMissionLogic(npc))
            logic->mSteeringNudge = COORD3(to.x / length * NUDGE, 0.0f, to.z / length * NUDGE);
    }
    // Once set, mReached stays set, so a later call for the same point goes on to the children
    // even if the NPC stands further off.
    if (!mReached) return false;
    if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mScriptedActionName[0] = '\0';
    dbLog("[MISSION] %s reached the goto point of %s\n", mNPCName.GetText(), GetName());
    // Falls back to the mission that owns the action when no Execute has set mMission.
    ExecuteChildren(scene, mMission != nullptr ? mMission : FindOwningMission(this), cMission::PLAYER_NONE, nullptr);
    return true;
}

// ---- cMissionSetNPCFollowItem ----

void cMissionSetNPCFollowItem::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cNPCActor* npc = FindMissionNPC(scene, mNPCName, false);
    cNPCPersistentInfo* record = RecordOf(npc);
    // The settings go to the persistent record, but it is reached through the actor, so the NPC
    // has to be present.
    if (record == nullptr) return;
    cNPCPersistentInfo::SetName(record->mFollowItemName, mItemName.GetText());
    record->mFollowDistance = mFollowDistanceMeters;
}

// ---- cMissionSurvivorZombification ----

bool cMissionSurvivorZombification::IsBlocked(cScene* scene) {
    const cMissionManager* missions = MissionManagerOf(scene);
    return missions != nullptr && missions->mSurvivorZombificationBlocked;
}

void cMissionSurvivorZombification::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions == nullptr) return;
    // 1 sets the block and 2 lifts it; any other value leaves it as it is. The block is one flag
    // for the whole mission manager, not one for each survivor.
    if (mNPCCustomEvent == 1) missions->mSurvivorZombificationBlocked = true;
    if (mNPCCustomEvent == 2) missions->mSurvivorZombificationBlocked = false;
}
