// The automated player's mission follower (mode 4): it takes the followed, named or main mission,
// reads its first open objective or the pending survivor request into a sub-goal and a target, picks
// the point to walk to (the objective, the item, the survivor, a trigger volume towards another area)
// and on arrival sets the one-shot requests that make the interaction steps act.
#include <climits>
#include <cstdio>
#include <cstring>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

cStringName gAutoVardoSurvivorName;
cMission* gAutoVardoTestMission = nullptr;
cMission* gAutoVardoFollowedMission = nullptr;
cSurvivorRequestObject* gAutoVardoPendingSurvivorRequest = nullptr;
cMissionObjective* gAutoVardoJoinObjective = nullptr;
int32_t gAutoVardoMoneyTarget = 0;
bool gAutoVardoFinished = false;
bool gAutoVardoEnd = false;

namespace {

const COORD3 NONE{0.0f, 0.0f, 0.0f};

bool IsNone(const COORD3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

uint32_t HashOf(const cStringName& name) { return HashName(name.GetText()); }

// The request kinds whose item (or money) the player must bring.
bool IsBringKind(int32_t kind) {
    switch (kind) {
        case 2:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
        case 12: return true;
        default: return false;
    }
}

// The current request of the pending survivor request when it has a kind and is not done.
tSurvivorRequest* OpenRequest() {
    tSurvivorRequest* request =
        gAutoVardoPendingSurvivorRequest != nullptr ? gAutoVardoPendingSurvivorRequest->GetCurrentRequest() : nullptr;
    return request != nullptr && request->mKind != 0 && !request->mDone ? request : nullptr;
}

}  // namespace

bool ParseRequestMoney(const char* name, int32_t* out) {
    if (name == nullptr || out == nullptr) return false;
    const char* at = name;
    // Mission data, so only plain digits count: no sign, no locale, no white space rules.
    while (*at != '\0' && !(*at >= '0' && *at <= '9')) ++at;
    if (*at == '\0') return false;
    int64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        value = value * 10 + (*at - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

cMission* AutoVardo::Known(cMission* mission) const {
    const cMissionManager* missions = Missions();
    return missions != nullptr && missions->IsKnownMission(mission) ? mission : nullptr;
}

void AutoVardo::DropPendingRequest() { gAutoVardoPendingSurvivorRequest = nullptr; }

bool AutoVardo::IsSurvivorInParty() const {
    const cNPCPartyManager* party = Party();
    const cGameActor* survivor = FindNPCByName(gAutoVardoSurvivorName);
    return party != nullptr && survivor != nullptr && party->IsMember(survivor);
}

bool AutoVardo::InventoryHolds(cGameActor& actor, uint32_t itemNameHash) {
    const tInventoryInfo* inventory = InventoryOf(actor);
    if (inventory == nullptr || itemNameHash == 0) return false;
    for (int32_t slot = 0; slot < tInventoryInfo::NUM_SLOTS; ++slot) {
        const cDynamicProp* item = inventory->GetItem(slot);
        if (item != nullptr && ItemHash(*item) == itemNameHash) return true;
    }
    return false;
}

// ---- The destination of mode 4 ----

COORD3 AutoVardo::FollowMission(cGameActor& actor) {
    // 1. The mission: the followed one while it runs (a waiting one gives way to its follow-up),
    // else the interpreter's while it runs, else the main one.
    cMission* followed = Known(gAutoVardoFollowedMission);
    if (followed != nullptr && followed->mState == cMission::STATE_WAITING) {
        cMission* next = Known(followed->mFollowUps[0]);
        if (next == nullptr) next = Known(followed->mFollowUps[1]);
        if (next != nullptr) followed = next;
    }
    if (followed != nullptr && followed->IsOver()) followed = nullptr;
    gAutoVardoFollowedMission = followed;
    cMission* mission = followed;
    if (mission == nullptr) {
        cMission* named = Known(gAutoVardoTestMission);
        if (named != nullptr && named->mState == cMission::STATE_RUNNING) {
            mission = named;
        } else if (cMissionManager* missions = Missions()) {
            mission = missions->GetMainMission();
        }
    }
    if (mission == nullptr) return NONE;

    // 2. and 3. Its first open objective's place, and the sub-goal.
    COORD3 location = NONE;
    int32_t area = MISSION_AREA_NONE;
    mission->GetObjectivePosition(0, location, area);
    ReadObjective(mission, actor);

    // 4. Here, with a survivor's request or an item to give: the objective or the request's point;
    // elsewhere the way to that area.
    if (area == CurrentArea() || gAutoVardoPendingSurvivorRequest != nullptr || mMissionSubGoal == SUB_GOAL_GIVE_ITEM) {
        const COORD3 requested = RequestTarget(actor);
        return IsNone(requested) ? location : requested;
    }
    const COORD3 volume = FindTransitionVolume(area);
    mMissionSubGoal = SUB_GOAL_LEVEL_TRANSITION;
    return volume;
}

void AutoVardo::ReadObjective(cMission* mission, cGameActor& actor) {
    // 1. The survivor the player talked to last comes first while its request is open.
    if (gAutoVardoPendingSurvivorRequest != nullptr) {
        if (gAutoVardoPendingSurvivorRequest->GetCurrentRequest() != nullptr &&
            gAutoVardoPendingSurvivorRequest->IsSatisfiedByPlayer(&actor))
            gAutoVardoPendingSurvivorRequest->Complete();
        if (OpenRequest() != nullptr) {
            ActOnRequestKind(mission, actor);
            return;
        }
        DropPendingRequest();
    }

    // 2. The join objective while it is open, else the mission's first open objective.
    cMissionObjective* objective = nullptr;
    if (gAutoVardoJoinObjective != nullptr) {
        if (!gAutoVardoJoinObjective->IsSucceeded() && Known(gAutoVardoJoinObjective->mOwner) != nullptr)
            objective = gAutoVardoJoinObjective;
        else
            gAutoVardoJoinObjective = nullptr;
    }
    if (objective == nullptr && mission != nullptr) objective = mission->FirstOpenObjective();
    if (objective == nullptr) return;

    // 3. The sub-goal by the objective's class; other classes keep the sub-goal.
    const cMissionObjective& o = *objective;
    if (o.IsClass("cMissionObjectiveBeAtLocation") || o.IsClass("cMissionObjectiveEvent") ||
        o.IsClass("cMissionObjectiveOnTime") || o.IsClass("cMissionObjectiveSurvivorLives")) {
        mMissionSubGoal = SUB_GOAL_IDLE;
    } else if (o.IsClass("cMissionObjectiveMissionStatus")) {
        mMissionSubGoal = SUB_GOAL_IDLE;
        if (cMissionManager* missions = Missions())
            gAutoVardoFollowedMission = missions->FindMission(o.mSubject.GetText());
    } else if (o.IsClass("cMissionObjectiveBringNPC")) {
        mMissionSubGoal = SUB_GOAL_BRING_SURVIVOR;
        gAutoVardoSurvivorName = o.mSubject;
    } else if (o.IsClass("cMissionObjectiveBringItem")) {
        mMissionSubGoal = SUB_GOAL_GET_ITEM;
        mTargetItemNameHash = HashOf(o.mSubject);
    } else if (o.IsClass("cMissionObjectiveGiveItemToNPC")) {
        mMissionSubGoal = SUB_GOAL_GIVE_ITEM;
    } else if (o.IsClass("cMissionObjectiveKillBoss")) {
        mMissionSubGoal = SUB_GOAL_KILL_BOSS;
    } else if (o.IsClass("cMissionObjectiveKillZombies") || o.IsClass("cMissionObjectivePP")) {
        mMissionSubGoal = SUB_GOAL_KILL_NEAREST;
    } else if (o.IsClass("cMissionObjectiveNPCJoin")) {
        mMissionSubGoal = SUB_GOAL_JOIN_SURVIVOR;
        gAutoVardoSurvivorName = o.mNPCName;
    } else if (o.IsClass("cMissionObjectiveItemDestroyed")) {
        mMissionSubGoal = SUB_GOAL_DESTROY_ITEM;
        mTargetItemNameHash = HashOf(o.mSubject);
    }
}

void AutoVardo::ActOnRequestKind(cMission* mission, cGameActor& actor) {
    tSurvivorRequest& request = *OpenRequest();
    switch (request.mKind) {
        case 1: mRequestTargetNPC = true; break;
        case 2:
        case 4:
        case 7:
        case 12: mTargetItemNameHash = HashOf(request.mName); break;
        case 3: {
            // The survivor belongs to a dialogue: its mission is followed, and when that is the one
            // being read, its join objective is the one in use.
            cMission* dialogue = FindDialogueMission(request.mName);
            gAutoVardoFollowedMission = dialogue;
            if (dialogue != nullptr && dialogue == mission) gAutoVardoJoinObjective = FindJoinObjective(request.mName);
            DropPendingRequest();
            break;
        }
        case 5: mTargetItemNameHash = HashName("Apple"); break;
        case 6:
        case 13: mTargetItemNameHash = HashName("Beer"); break;
        case 8: mTargetItemNameHash = HashName("HandGun"); break;
        case 9: break;
        case 10: {
            // The sum is mission data: a name without a number asks for nothing the player can bring.
            int32_t sum = 0;
            if (!ParseRequestMoney(request.mName.GetText(), &sum)) {
                char line[128];
                std::snprintf(line, sizeof(line), "AutoVardo: the money request \"%s\" names no sum; dropped\n",
                              request.mName.GetText());
                Log(line);
                DropPendingRequest();
                break;
            }
            gAutoVardoMoneyTarget = sum;
            mTargetItemNameHash = HashName(MONEY_ITEM);
            break;
        }
        case 11: mRequestActivateTarget = true; break;
        case 14:
            mTargetItemNameHash = HashOf(request.mName);
            RemovePropNamed(actor, request.mName.GetText());
            DropPendingRequest();
            break;
        case 15: mTargetItemNameHash = HashName("Quellix"); break;
        default: DropPendingRequest(); break;
    }
}

COORD3 AutoVardo::RequestTarget(cGameActor& actor) {
    COORD3 result = NONE;
    const tSurvivorRequest* request = OpenRequest();
    const int32_t kind = request != nullptr ? request->mKind : 0;
    if (mMissionSubGoal != SUB_GOAL_GIVE_ITEM && !IsBringKind(kind)) {
        // 1. A survivor of the party waiting in another area: the way back there (the last wins).
        if (const cNPCPartyManager* party = Party()) {
            for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i) {
                const int32_t area = party->GetMemberLevel(i);
                if (party->GetMember(i) != nullptr || area == cNPCPartyManager::NO_LEVEL) continue;
                mMissionSubGoal = SUB_GOAL_LEVEL_TRANSITION;
                result = FindTransitionVolume(area);
            }
        }
    } else {
        // 2. The item in the inventory, or the money reached: nothing to fetch.
        const bool have =
            kind == 10 ? PlayerMoney() >= gAutoVardoMoneyTarget : InventoryHolds(actor, mTargetItemNameHash);
        if (have) {
            mMissionLocationA = mMissionLocationB = NONE;
        } else {
            // 3. Fetch it: where it lies, else a volume towards another area.
            mMissionSubGoal = SUB_GOAL_LEVEL_TRANSITION;
            result = FindNextTriggerVolume(mTargetItemNameHash, actor);
            if (!IsNone(mMissionLocationA))
                result = mMissionLocationA;
            else if (!IsNone(mMissionLocationB))
                result = mMissionLocationB;
        }
    }
    // 4. A survivor to bring or join: the survivor.
    if (mMissionSubGoal == SUB_GOAL_BRING_SURVIVOR || mMissionSubGoal == SUB_GOAL_JOIN_SURVIVOR)
        if (const cGameActor* npc = FindNPCByName(gAutoVardoSurvivorName)) result = npc->GetPosition();
    // 5. The open request's own point.
    if (OpenRequest() != nullptr) {
        tSurvivorRequest& open = *OpenRequest();
        if (open.mKind == 1 || open.mKind == 9) {
            if (const cGameActor* npc = FindNPCByName(gAutoVardoSurvivorName)) result = npc->GetPosition();
        } else if (open.mKind == 11) {
            if (IsWearingOutfitNamed(actor, open.mName.GetText()))
                DropPendingRequest();
            else
                ApplyOutfitNamed(actor, open.mName.GetText());
        }
    }
    return result;
}

void AutoVardo::OnArrived(cGameActor& actor) {
    tSurvivorRequest* request =
        gAutoVardoPendingSurvivorRequest != nullptr ? gAutoVardoPendingSurvivorRequest->GetCurrentRequest() : nullptr;
    if (request != nullptr) {
        // 1. The survivor's request: hand over what it asked for, or go and get it.
        const int32_t kind = request->mKind;
        if (kind < 2 || kind > 12 || kind == 3 || kind == 9 || kind == 11) {
            DropPendingRequest();
        } else if (kind == 10) {
            if (PlayerMoney() >= gAutoVardoMoneyTarget) mRequestJoiningSurvivor = true;
        } else if (HeldItemHash(actor) == mTargetItemNameHash) {
            // The item is in the hands: the survivor takes it, and that is all this arrival does.
            mRequestJoiningSurvivor = true;
            return;
        } else if (InventoryHolds(actor, mTargetItemNameHash)) {
            if (tInventoryInfo* inventory = InventoryOf(actor)) inventory->mCycleRequest = tInventoryInfo::CYCLE_LEFT;
        } else {
            mRequestPickUp = true;
        }
        if (mMissionSubGoal == SUB_GOAL_LEVEL_TRANSITION) mRequestActivateTrigger = true;
    } else {
        // 2. By the sub-goal.
        switch (mMissionSubGoal) {
            case SUB_GOAL_LEVEL_TRANSITION: mRequestActivateTrigger = true; break;
            case SUB_GOAL_BRING_SURVIVOR:
            case SUB_GOAL_JOIN_SURVIVOR:
                if (!IsSurvivorInParty()) mRequestJoiningSurvivor = true;
                break;
            case SUB_GOAL_GET_ITEM:
                if (HeldItemHash(actor) != mTargetItemNameHash) mRequestPickUp = true;
                break;
            case SUB_GOAL_GIVE_ITEM:
                if (HeldItemHash(actor) == mTargetItemNameHash) {
                    mRequestLinkedActor = true;
                    mMissionSubGoal = SUB_GOAL_IDLE;
                    return;
                }
                if (InventoryHolds(actor, mTargetItemNameHash)) {
                    if (tInventoryInfo* inventory = InventoryOf(actor))
                        inventory->mCycleRequest = tInventoryInfo::CYCLE_LEFT;
                } else {
                    mRequestPickUp = true;
                }
                break;
            case SUB_GOAL_DESTROY_ITEM: mRequestDestroyItem = true; break;
            default: break;
        }
    }
    // 3.
    mMissionSubGoal = SUB_GOAL_IDLE;
}

// ---- The look-ups ----

COORD3 AutoVardo::FindNextTriggerVolume(uint32_t itemNameHash, cGameActor& actor) {
    // 1. The item where it lies.
    COORD3 result = NONE;
    COORD3 at = NONE;
    if (itemNameHash != 0 && FindPropPosition(itemNameHash, at)) {
        result = at;
        mMissionLocationA = at;
    }
    if (!IsNone(result) || !IsNone(mMissionLocationB)) return result;
    // 2. Else a transition volume other than the nearest one, in level order.
    const COORD3 player = actor.GetPosition();
    const cTriggerVolumeProp* nearest = nullptr;
    float best = 0.0f;
    const int32_t count = TriggerVolumeCount();
    for (int32_t i = 0; i < count; ++i) {
        const cTriggerVolumeProp* volume = TriggerVolumeAt(i);
        if (volume == nullptr || VolumeKind(*volume) != TRANSITION_VOLUME_KIND) continue;
        const float d = DistanceSquared(VolumePosition(*volume), player);
        if (nearest != nullptr && !(d < best)) continue;
        nearest = volume;
        best = d;
    }
    for (int32_t i = 0; i < count; ++i) {
        const cTriggerVolumeProp* volume = TriggerVolumeAt(i);
        if (volume == nullptr || VolumeKind(*volume) != TRANSITION_VOLUME_KIND || volume == nearest) continue;
        mChosenVolume = volume;
        result = VolumePosition(*volume);
        mMissionLocationB = result;
        break;
    }
    return result;
}

COORD3 AutoVardo::FindTransitionVolume(int32_t area) {
    mChosenVolume = nullptr;
    const cMissionManager* missions = Missions();
    // Area ids index the route table: one outside it (83 is none) has no route and no volume.
    if (missions == nullptr || !cGuideRoute::IsArea(area)) return NONE;
    const cGuideRoute& routes = missions->GetGuideRoute();
    const int32_t current = CurrentArea();
    // 1. The route there (or the route from there back, reversed); one that goes nowhere gives way to
    // the route to the city exterior.
    cGuideRoute::tRoute route = routes.FindRoute(current, area);
    if (route.mCount <= 1) route = routes.FindRoute(current, CITY_EXTERIOR_AREA);
    if (route.mCount <= 1) return NONE;
    const int32_t next = route.mLevels[1];
    // 2. The first transition volume that leads to the next area.
    const int32_t count = TriggerVolumeCount();
    for (int32_t i = 0; i < count; ++i) {
        const cTriggerVolumeProp* volume = TriggerVolumeAt(i);
        if (volume == nullptr || VolumeKind(*volume) != TRANSITION_VOLUME_KIND) continue;
        if (VolumeDestinationArea(*volume) != next) continue;
        mChosenVolume = volume;
        return VolumePosition(*volume);
    }
    return NONE;
}

cMission* AutoVardo::FindDialogueMission(const cStringName& name) const {
    const cMissionManager* missions = Missions();
    if (missions == nullptr || name.GetLength() == 0) return nullptr;
    const uint32_t hash = HashOf(name);
    for (int32_t i = 0; i < missions->GetDialogueCount(); ++i) {
        const cMissionDialogue* dialogue = missions->GetDialogue(i);
        if (dialogue != nullptr && dialogue->Names(hash)) return dialogue->mOwner;
    }
    return nullptr;
}

cMissionObjective* AutoVardo::FindJoinObjective(const cStringName& name) const {
    const cMissionManager* missions = Missions();
    if (missions == nullptr || name.GetLength() == 0) return nullptr;
    const uint32_t hash = HashOf(name);
    for (int32_t m = 0; m < missions->GetMissionRecordCount(); ++m) {
        const cMission* mission = missions->GetMissionRecord(m);
        for (int32_t i = 0; i < mission->mObjectiveCount; ++i) {
            cMissionObjective* objective = mission->mObjectives[i];
            if (objective != nullptr && objective->IsClass("cMissionObjectiveNPCJoin") &&
                HashOf(objective->mSubject) == hash)
                return objective;
        }
    }
    return nullptr;
}

// The level transition of the walk needs a mission to ask for it: the followed one, the one the
// interpreter named or the main one.
bool AutoVardo::HasTransitionMission() const {
    const cMissionManager* missions = Missions();
    return Known(gAutoVardoFollowedMission) != nullptr || Known(gAutoVardoTestMission) != nullptr ||
           (missions != nullptr && missions->GetMainMission() != nullptr);
}

// ---- The world the follower asks, as the game answers it ----

void AutoVardo::PickMainMission() {
    if (cMissionManager* missions = Missions()) missions->PickMainMission();
}

namespace {

cAIManager* AIOfScene(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

cMissionManager* AutoVardo::Missions() const {
    const cAIManager* ai = AIOfScene(mContext.mScene);
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

const cNPCPartyManager* AutoVardo::Party() const {
    const cAIManager* ai = AIOfScene(mContext.mScene);
    return ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
}

int32_t AutoVardo::CurrentArea() const {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

int32_t AutoVardo::TriggerVolumeCount() const { return cEnvironmentManager::MAX_TRIGGER_VOLUMES; }

const cTriggerVolumeProp* AutoVardo::TriggerVolumeAt(int32_t index) const {
    const cAIManager* ai = AIOfScene(mContext.mScene);
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->GetTriggerVolume(index) : nullptr;
}

COORD3 AutoVardo::VolumePosition(const cTriggerVolumeProp& volume) const { return volume.mPosition; }

int32_t AutoVardo::VolumeKind(const cTriggerVolumeProp& volume) const {
    const cTriggerVolume* definition = volume.GetTriggerDefinition();
    return definition != nullptr ? definition->mActionType : -1;
}

int32_t AutoVardo::VolumeDestinationArea(const cTriggerVolumeProp& volume) const {
    const cTriggerVolume* definition = volume.GetTriggerDefinition();
    return definition != nullptr ? definition->GetLevelId() : MISSION_AREA_NONE;
}

bool AutoVardo::FindPropPosition(uint32_t nameHash, COORD3& position) const {
    const cAIManager* ai = AIOfScene(mContext.mScene);
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cDynamicProp* prop = environment != nullptr ? environment->FindPropByName(nameHash) : nullptr;
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    position = prop->mTransform->mPosition;
    return true;
}

void AutoVardo::RemovePropNamed(cGameActor& actor, const char* name) {
    const cAIManager* ai = AIOfScene(mContext.mScene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || name == nullptr) return;
    // The level's props of that name, and the one in the player's hands.
    environment->DestroyPropsNamed(name);
    const cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    if (held != nullptr && held->GetItemNameHash() == HashName(name)) environment->DestroyPropByPointer(held);
}

uint32_t AutoVardo::HeldItemHash(cGameActor& actor) const {
    const cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    return held != nullptr ? ItemHash(*held) : 0;
}

uint32_t AutoVardo::ItemHash(const cDynamicProp& prop) const {
    const cBaseItem* item = GetPropItem(&prop);
    return item != nullptr ? item->GetNameHash() : prop.GetItemNameHash();
}

tInventoryInfo* AutoVardo::InventoryOf(cGameActor& actor) {
    const cAIManager* ai = AIOfScene(mContext.mScene);
    cInventoryManager* inventories = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    return inventories != nullptr ? inventories->GetInventoryInfo(&actor) : nullptr;
}

int32_t AutoVardo::PlayerMoney() const {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mMoney : 0;
}

namespace {

cClothingManager* ClothingOf(const cScene* scene) {
    cAIManager* ai = AIOfScene(scene);
    return ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
}

}  // namespace

bool AutoVardo::IsWearingOutfitNamed(cGameActor& actor, const char* outfit) const {
    const cClothingManager* clothing = ClothingOf(mContext.mScene);
    if (clothing == nullptr || outfit == nullptr) return false;
    const int32_t index = clothing->GetOutfitTable().Find(outfit, static_cast<int32_t>(std::strlen(outfit)));
    return index >= 0 && clothing->IsWearingOutfit(&actor, index);
}

void AutoVardo::ApplyOutfitNamed(cGameActor& actor, const char* outfit) {
    cClothingManager* clothing = ClothingOf(mContext.mScene);
    if (clothing == nullptr || outfit == nullptr) return;
    const int32_t index = clothing->GetOutfitTable().Find(outfit, static_cast<int32_t>(std::strlen(outfit)));
    if (index >= 0) clothing->ApplyOutfit(clothing->GetPlayerSlotOfActor(&actor), index, false);
}
