// The numbered tests of conditions and conversation nodes, the node walk, and the mission manager's
// node lookups. Every walk over a tree is a loop bounded by the number of objects, so a deep or
// malformed tree cannot exhaust the stack or run for ever.
#include "source/common/ai/missionmanager/missionconditions.h"

#include <cstdlib>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// A conversation may go on while fewer than this many living zombies stand this close to the actor.
constexpr float ZOMBIES_NEAR_RADIUS = 4.0f;
constexpr int32_t ZOMBIES_NEAR_LIMIT = 2;

// The accessors here pass a missing scene or manager on as null, so a test with nothing to ask
// ends as false instead of failing on a null pointer.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
// Left squared, so callers compare it with a squared distance: test 3 of the dialogue conditions
// uses 100 for a reach of 10.
float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
bool IsNamed(const char* text) { return text != nullptr && text[0] != '\0'; }
// An empty name and an unknown mission both give null. The tests built on this answer false then,
// including those that ask for a mission that is not active or not succeeded.
cMission* FindNamedMission(cScene* scene, const char* name) {
    cMissionManager* missions = MissionManagerOf(scene);
    return missions != nullptr && IsNamed(name) ? missions->FindMission(name) : nullptr;
}
// A parameter read as an id: 0 for no number.
int32_t IdOf(const char* text) { return IsNamed(text) ? std::atoi(text) : 0; }
// Null when there is no prop or the prop has no item record; SameName turns that null into a plain
// mismatch.
const char* ItemNameOf(const cDynamicProp* prop) {
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr ? item->GetName() : nullptr;
}
// Compares by hash. An empty second name matches nothing, so a condition whose parameter was left
// blank does not hold.
bool SameName(const char* a, const char* b) { return a != nullptr && IsNamed(b) && HashName(a) == HashName(b); }
cDynamicProp* HeldProp(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
}
// False also when the manager or the name is missing. The tests that negate it (5 for missions, 14
// for dialogue) therefore hold in that case.
bool PropExists(cScene* scene, const char* name) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr && IsNamed(name) && environment->FindPropByNameString(name) != nullptr;
}
// As with PropExists, a missing inventory or a blank name counts as not having the item, which
// makes the negated mission test 10 true.
bool HasItemNamed(cScene* scene, int32_t player, const char* name) {
    cAIManager* ai = AIOf(scene);
    const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    return inventory != nullptr && IsNamed(name) && inventory->HasItemNamed(player, name);
}
// Looks through all the slots of the actor's inventory record, not just the item in hand. Empty
// slots are skipped, and an actor without a record holds nothing.
bool HoldsKeyItem(cScene* scene, cGameActor* actor) {
    cAIManager* ai = AIOf(scene);
    const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    const tInventoryInfo* record = inventory != nullptr ? inventory->GetInventoryInfo(actor) : nullptr;
    if (record == nullptr) return false;
    for (int32_t i = 0; i < tInventoryInfo::NUM_SLOTS; ++i) {
        const cDynamicProp* item = record->GetItem(i);
        if (item != nullptr && IsKeyItem(item->mItemDef)) return true;
    }
    return false;
}
// Without a mission manager the answer is LEVEL_COUNT, used here in place of a level id.
int32_t CurrentLevel(cScene* scene) {
    cMissionManager* missions = MissionManagerOf(scene);
    return missions != nullptr ? missions->GetCurrentLevelId() : LEVEL_COUNT;
}
// A blank name is on no level, so mission test 13 fails for it and its negation, 14, holds.
bool OnLevel(cScene* scene, const char* name) {
    return IsNamed(name) && GetLevelIdFromName(name) == CurrentLevel(scene);
}
bool SentRecently(cScene* scene, const char* name) {
    cMissionManager* missions = MissionManagerOf(scene);
    return missions != nullptr && IsNamed(name) && missions->WasEventSentRecently(HashName(name));
}
// An NPC that is found but not active is treated like one that does not exist, so tests on health,
// distance or party membership fail for it.
cNPCActor* ActiveNPC(cScene* scene, const char* name) {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    cNPCActor* npc = actors != nullptr && IsNamed(name) ? actors->FindNPCByName(name, false) : nullptr;
    return npc != nullptr && npc->IsActive() ? npc : nullptr;
}
bool InParty(cScene* scene, const cGameActor* npc) {
    cAIManager* ai = AIOf(scene);
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    return party != nullptr && party->IsMember(npc);
}
// Reads the safe house's stored record, not the actor, so the tests on a survivor's state do not
// need the NPC to be active in the scene.
cNPCPersistentInfo* SurvivorRecord(cScene* scene, const char* name) {
    cAIManager* ai = AIOf(scene);
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr && IsNamed(name) ? safeHouse->FindPersistentInfo(name) : nullptr;
}
// A survivor without a record is in no state at all: the tests for dead, rescued and at large are
// all false for it.
bool RecordInState(cScene* scene, const char* name, int32_t state) {
    const cNPCPersistentInfo* record = SurvivorRecord(scene, name);
    return record != nullptr && record->mState == state;
}
int32_t GameSeconds(cScene* scene) {
    cMissionManager* missions = MissionManagerOf(scene);
    return missions != nullptr ? missions->GetGameSeconds() : 0;
}

}  // namespace

// The tracker comes from the game data singleton and stays null when there is none; the tests that
// need it check for that themselves. The actor may be null too.
tMissionTestContext tMissionTestContext::Of(cScene* scene, int32_t player, cGameActor* actor) {
    tMissionTestContext context;
    context.mScene = scene;
    const cGameData* data = cGameData::Instance();
    context.mTracker = data != nullptr ? data->GetTracker() : nullptr;
    context.mPlayer = player;
    context.mActor = actor;
    return context;
}

// Numbers without a case, such as 12, are false. Missing things usually fail a test, but the
// negated tests 5, 10 and 14 are written as the plain opposite and so hold when the thing cannot
// be looked up.
bool TestMissionCondition(const tMissionTestContext& context, int32_t code, const char* parameter) {
    cScene* scene = context.mScene;
    const cPlayerDataTracker* tracker = context.mTracker;
    switch (code) {
        // One lookup serves both: 0 asks for the skill, 1 for its absence. With the skill held,
        // code 0 compares true with true and holds, while code 1 compares true with false and
        // fails. An id of zero or less, or no tracker, fails both.
        case 0:
        case 1: {
            const int32_t id = IdOf(parameter);
            if (id <= 0 || tracker == nullptr) return false;
            return tracker->HasSkill(id) == (code == 0);
        }
        case 2: {
            cAIManager* ai = AIOf(scene);
            const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
            cGameActor* player = scene != nullptr ? scene->GetPlayer(context.mPlayer) : nullptr;
            return inventory != nullptr && SameName(ItemNameOf(inventory->GetCurrentItem(player)), parameter);
        }
        // Not the plain opposite of test 9: a mission that cannot be found fails both.
        case 3: {
            const cMission* mission = FindNamedMission(scene, parameter);
            return mission != nullptr && !mission->mActive;
        }
        case 4: {
            // The game-show record ranks the players of the last match from 0, the winner.
            const cGameData* data = cGameData::Instance();
            const cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
            const cGameModeGameShow* show = modes != nullptr ? modes->GetGameModeGameShow() : nullptr;
            // The parameter counts places from 1 and the rank from 0, so "1" matches rank 0 and
            // "2" matches rank 1.
            return show != nullptr && IsNamed(parameter) && std::atoi(parameter) == show->GetPlayerRank(context.mPlayer) + 1;
        }
        case 5: return !PropExists(scene, parameter);
        case 6:
        case 7:
        case 8: {
            const cMission* mission = FindNamedMission(scene, parameter);
            if (mission == nullptr) return false;
            // 6 asks for success, 7 for failure and 8 for a finished mission; an unknown mission
            // has already failed all three.
            return code == 6 ? mission->IsSucceeded() : code == 7 ? mission->IsFailed() : mission->IsFinished();
        }
        case 9: {
            const cMission* mission = FindNamedMission(scene, parameter);
            return mission != nullptr && mission->mActive;
        }
        case 10: return !HasItemNamed(scene, context.mPlayer, parameter);
        case 11: return SentRecently(scene, parameter);
        case 13: return OnLevel(scene, parameter);
        case 14: return !OnLevel(scene, parameter);
        // Holds for a mission that has failed or is still open, but not for a name that finds no
        // mission, so it differs from negating test 6.
        case 15: {
            const cMission* mission = FindNamedMission(scene, parameter);
            return mission != nullptr && !mission->IsSucceeded();
        }
        default: return false;
    }
}

// Numbered separately from the mission conditions: the same code means something else here. This
// function only reads state; what a passed test costs the player is taken in ApplyEffects, which
// switches on the same codes and has to be kept in step with them.
bool TestDialogueCondition(const tMissionTestContext& context, int32_t code, const char* first, const char* second) {
    cScene* scene = context.mScene;
    const cPlayerDataTracker* tracker = context.mTracker;
    cGameActor* actor = context.mActor;
    switch (code) {
        // The parameters are in the reverse of the usual order: the first is the least health, the
        // second the NPC's name. With "50", a health of exactly 50 passes.
        case 1: {
            const cNPCActor* npc = ActiveNPC(scene, second);
            return npc != nullptr && IsNamed(first) &&
                   npc->GetStatusInfo().GetHealth() >= static_cast<float>(std::atof(first));
        }
        // These three ask the same question and differ in their effects: 7 and 12 request that the
        // prop be handed over, 12 also gives an award, and 2 takes nothing.
        case 2:
        case 7:
        case 12: return SameName(ItemNameOf(HeldProp(actor)), first);
        // Both NPCs must be active and less than 10 apart, but only the first has to be in the
        // party. Offsets of 6 and 8 give 36 + 64 = 100, which is not below the limit, so that pair
        // fails.
        case 3: {
            const cNPCActor* a = ActiveNPC(scene, first);
            const cNPCActor* b = ActiveNPC(scene, second);
            return a != nullptr && b != nullptr && DistanceSquared(a->GetPosition(), b->GetPosition()) < 100.0f &&
                   InParty(scene, a);
        }
        // The item is looked for in the inventory of the player behind the actor. No actor, or an
        // actor with a negative player index, fails.
        case 4: {
            const int32_t player = actor != nullptr ? actor->GetStatusInfo().GetPlayerIndex() : -1;
            return player >= 0 && HasItemNamed(scene, player, first);
        }
        // Having exactly the price is enough. The money is only compared here; ApplyEffects
        // deducts it.
        case 10: return tracker != nullptr && IsNamed(first) && tracker->mMoney >= std::atoi(first);
        case 14: return !PropExists(scene, first);
        // The key item is kept among the tracker's skills, with KEY_ITEM as its id, and
        // ApplyEffects removes it from there. The parameters are not read.
        case 15: return tracker != nullptr && tracker->HasSkill(cMissionDialogueCondition::KEY_ITEM);
        case 16: {
            const cNPCPersistentInfo* record = SurvivorRecord(scene, first);
            return record != nullptr && record->mMet != 0;
        }
        case 17: return RecordInState(scene, first, cNPCPersistentInfo::STATE_DEAD);
        case 19: return RecordInState(scene, first, cNPCPersistentInfo::STATE_RESCUED);
        case 24: return RecordInState(scene, first, cNPCPersistentInfo::STATE_AT_LARGE);
        case 18: return SentRecently(scene, first);
        case 20: {
            const cNPCActor* npc = ActiveNPC(scene, first);
            return npc != nullptr && InParty(scene, npc);
        }
        case 21: {
            const int32_t id = IdOf(first);
            return id >= 1 && tracker != nullptr && tracker->HasSkill(id);
        }
        case 8: return HoldsKeyItem(scene, actor);
        // Without an actor there is no place to count around, so the test fails; without a zombie
        // manager there is nothing to count, so it passes. One zombie within the radius still
        // passes and two fail.
        case 9: {
            if (actor == nullptr) return false;
            const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
            return zombies == nullptr || zombies->CountLivingZombiesNear(actor->GetPosition(), ZOMBIES_NEAR_RADIUS) <
                                             ZOMBIES_NEAR_LIMIT;
        }
        case 11: {
            cAIManager* ai = AIOf(scene);
            const cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr;
            return attachments != nullptr && IsNamed(first) && attachments->CarriesItemNamed(actor, HashName(first));
        }
        // The order is the opposite of mission tests 6 and 7: here the lower number asks for
        // failure and the higher one for success.
        case 22:
        case 23: {
            const cMission* mission = FindNamedMission(scene, first);
            return mission != nullptr && (code == 22 ? mission->IsFailed() : mission->IsSucceeded());
        }
        // 5, 6, 13 and 25 read the held props' extra item records, which come with the props' item
        // records; until then they are false, as a missing thing is.
        default: return false;
    }
}

// ---- cMissionCondition ----

void cMissionCondition::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    // The test is made before anything is sent, with the player's number but no actor. When it
    // fails, the base class's sending is not reached.
    const tMissionTestContext context = tMissionTestContext::Of(scene, player, nullptr);
    if (!TestMissionCondition(context, mCondition, mConditionParameter.GetText())) return;
    cMissionAction::SendExecute(scene, mission, player);
}

// ---- The node walk ----

cMissionDialogueNode* cMissionDialogueNode::Of(cAssetFactoryObject* object) {
    // Checks the type number before the cast, so any action can be passed in; null means it is a
    // plain action or nothing at all, and the walks below rely on that to tell nodes from actions.
    if (object == nullptr) return nullptr;
    const uint32_t type = object->GetType();
    return type == cMissionDialogue::TYPE || type == cMissionDialogueCondition::TYPE
               ? static_cast<cMissionDialogueNode*>(object)
               : nullptr;
}

// A tracker set on the node takes precedence over the one from the game data. With no actor the
// player stays 0; with one, its own player index replaces that, and it can be negative, which
// dialogue test 4 checks for.
tMissionTestContext cMissionDialogueNode::ContextFor(cGameActor* actor) const {
    tMissionTestContext context = tMissionTestContext::Of(mScene, 0, actor);
    if (mTracker != nullptr) context.mTracker = mTracker;
    if (actor != nullptr) context.mPlayer = actor->GetStatusInfo().GetPlayerIndex();
    return context;
}

// Counts the root and everything below it, and gives 0 for a null root. The result serves as the
// step limit of the node walks, so it must visit objects the way NextInTree does.
int32_t CountTreeObjects(const cAssetFactoryObject* root) {
    int32_t count = 0;
    for (const cAssetFactoryObject* at = root; at != nullptr; at = NextInTree(at, root)) ++count;
    return count;
}

// Depth first, parent before children. For a root A with children B and C, where B has a child D,
// the order is A, B, D, C and then null.
cAssetFactoryObject* NextInTree(const cAssetFactoryObject* at, const cAssetFactoryObject* root) {
    if (at == nullptr) return nullptr;
    if (at->GetFirstChild() != nullptr) return at->GetFirstChild();
    // With no child left, climb until an ancestor has a next sibling. Stopping at the root keeps
    // the walk from running on into the root's own siblings, which belong to another tree.
    for (; at != nullptr && at != root; at = at->GetParent())
        if (at->GetNextSibling() != nullptr) return at->GetNextSibling();
    return nullptr;
}

namespace {
// The root of the tree the object stands in.
const cAssetFactoryObject* RootOf(const cAssetFactoryObject* object) {
    while (object != nullptr && object->GetParent() != nullptr) object = object->GetParent();
    return object;
}
// The bound of a walk from the node: every object of its tree, once.
int32_t WalkBound(const cAssetFactoryObject* node) { return CountTreeObjects(RootOf(node)) + 1; }
}  // namespace

// Skips conditions that are already done and returns the first node that is anything else: an open
// condition, a dialogue or a plain action. Null means the walk ran off the end; if the bound is
// used up, the node reached so far is returned.
cMissionAction* StepOverPassedNodes(cMissionAction* node, int32_t bound) {
    for (int32_t step = 0; node != nullptr && step <= bound; ++step) {
        cMissionDialogueNode* at = cMissionDialogueNode::Of(node);
        if (at == nullptr || at->AsCondition() == nullptr || !at->IsDone()) return node;
        node = at->GetNextNode(nullptr);
    }
    return node;
}

// The passed conditions in front are stepped over first, because the spent node may stand behind
// several of them. Null or anything but a dialogue gives false.
bool LeadsToSpentLoopNode(cMissionAction* node, int32_t bound) {
    cMissionDialogueNode* reached = cMissionDialogueNode::Of(StepOverPassedNodes(node, bound));
    cMissionDialogue* dialogue = reached != nullptr ? reached->AsDialogue() : nullptr;
    return dialogue != nullptr && dialogue->IsSpentLoopNode();
}

// Asks for a conversation by broadcast and does not start it itself. True means the event went
// out; false means the NPC has no dialogue, a manager is missing, or there is nothing left to say.
bool SendStartTalking(cScene* scene, cGameActor* player, cGameActor* npc) {
    const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    cMissionManager* missions = MissionManagerOf(scene);
    cAIManager* ai = AIOf(scene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (status == nullptr || status->mMissionDialogue == nullptr || missions == nullptr || broadcasts == nullptr)
        return false;
    // A spent loop node has no first line and would only lead back to itself, so no talk is begun
    // for it. The bound covers all missions together, since the NPC does not tell which tree its
    // dialogue stands in.
    if (LeadsToSpentLoopNode(status->mMissionDialogue, missions->GetMissionObjectBound())) return false;
    cMissionTriggerBroadcastEvent talk;
    talk.Set(player, npc);
    broadcasts->Broadcast(talk, __FILE__, __LINE__);
    return true;
}

// A condition's next sibling is the way on when it is done or its test holds; its children are the
// branch for a test that fails. With a child X and a next sibling Y, passing leads to Y and
// failing to X. Null ends the conversation.
cMissionAction* cMissionDialogueCondition::GetNextNode(cGameActor* actor) {
    cMissionDialogueCondition* from = this;
    const int32_t bound = WalkBound(this);
    // The same step counter runs through the inner loop as well, so both together stay within the
    // one bound instead of multiplying it.
    for (int32_t step = 0; step < bound; ++step) {
        const bool onward = from->IsDone() || from->Test(actor);
        cMissionAction* start = AsAction(onward ? from->GetNextSibling() : from->GetFirstChild());
        cMissionDialogueNode* node = cMissionDialogueNode::Of(start);
        if (start == nullptr) return nullptr;
        if (node != nullptr && node->AsCondition() != nullptr) {
            // An open condition is handed back untested: the caller plays it, and its test and
            // effects happen then.
            if (!node->IsDone()) return start;
            // A passed condition leads on from itself.
            from = node->AsCondition();
            continue;
        }
        // Follow the chain from the start, past nodes that are done, to the first object still to
        // be played.
        cMissionAction* at = start;
        bool restarted = false;
        for (; step < bound; ++step) {
            cMissionDialogueNode* current = cMissionDialogueNode::Of(at);
            // A plain action has no done state for this walk, so it is returned as soon as it is
            // met, just like an open node.
            if (current == nullptr || !current->IsDone()) return at;
            cMissionAction* next = at->GetNextAction();
            if (next == nullptr) return nullptr;
            cMissionDialogueNode* nextNode = cMissionDialogueNode::Of(next);
            if (nextNode != nullptr && nextNode->AsCondition() != nullptr) {
                if (!nextNode->IsDone()) return next;
                // Its play: the effects of a test that holds, then its own next node.
                cMissionDialogueCondition* condition = nextNode->AsCondition();
                if (condition->Test(actor)) condition->ApplyEffects(actor);
                // The outer loop starts again from this condition, which picks its own sibling or
                // child branch.
                from = condition;
                restarted = true;
                break;
            }
            at = next;
        }
        // The inner loop ended without meeting a condition, which happens only when the steps ran
        // out.
        if (!restarted) return nullptr;
    }
    dbLog("[MISSION] The conversation below %s walks further than its tree; no next node\n",
          GetName() != nullptr ? GetName() : "");
    return nullptr;
}

// The effects come before the choice of the next node. Paying 100 out of 120 leaves 20, and the
// price test would now fail; the done mark set by ApplyEffects still sends a condition that does
// not loop down its passed branch.
cMissionAction* cMissionDialogueCondition::Play(cGameActor* actor) {
    if (Test(actor)) ApplyEffects(actor);
    return GetNextNode(actor);
}

// Code 0 stands for no test and does not hold, so such a condition leads to its children unless it
// is marked done.
bool cMissionDialogueCondition::Test(cGameActor* actor) {
    if (mDialogueCondition == 0) return false;
    return TestDialogueCondition(ContextFor(actor), mDialogueCondition, mConditionParameter1.GetText(),
                                 mConditionParameter2.GetText());
}

// Carries out what a passed test costs, once: a done condition returns at the top. Call it only
// after Test has held, since most cases do not check again. Cases 10 and 15 mark the node done
// only if they could act; the others do so regardless.
void cMissionDialogueCondition::ApplyEffects(cGameActor* actor) {
    if (mDone) return;
    const tMissionTestContext context = ContextFor(actor);
    cPlayerDataTracker* tracker = context.mTracker;
    // The controller flag set means another machine drives the actor: its own machine hands over.
    const bool local = actor != nullptr && !actor->IsRemote();
    switch (mDialogueCondition) {
        case 5:
        case 6:
        case 7:
        case 12:
        case 13:
        case 25:
            mDone = true;
            // Only a request is raised here; the prop itself stays in the actor's hand at this
            // point.
            if (local) actor->GetStatusInfo().mHandOverRequest = true;
            if (mDialogueCondition == 12) {
                cAIManager* ai = AIOf(mScene);
                if (cPrestigePointsManager* points = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
                    points->AwardAt(actor, HAND_OVER_AWARD, actor != nullptr ? actor->GetPosition() : COORD3());
            }
            break;
        case 10:
            // Paid only on the machine that drives the actor. Elsewhere, or without a tracker,
            // neither the money nor the done mark changes here.
            if (local && tracker != nullptr) {
                const int32_t price = std::atoi(mConditionParameter1.GetText());
                // Takes no more than there is: a price of 100 with 70 in hand takes 70. The check
                // for more than zero keeps a zero or negative price from adding money.
                const int32_t taken = tracker->mMoney < price ? tracker->mMoney : price;
                if (taken > 0) tracker->AddMoney(-taken, 0, false);
                mDone = true;
            }
            break;
        case 15:
            // Looks for the key item once more, so that the node is marked done only when an item
            // was really given up.
            if (tracker != nullptr && tracker->HasSkill(KEY_ITEM)) {
                tracker->RemoveSkill(KEY_ITEM);
                mDone = true;
            }
            break;
        default: mDone = true; break;
    }
    // Comes after the switch so that it overrides every case: a looping condition stays open and
    // is tested afresh the next time the walk arrives at it.
    if (mLooping) mDone = false;
}

void cMissionDialogueCondition::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // The children run for this machine's own player, not for the player the record names; without
    // a scene that is player 0.
    ExecuteChildren(scene, record.mMission, scene != nullptr ? scene->GetLocalUserPlayer() : 0, nullptr);
}

// ---- cMissionDialogue ----

void cMissionDialogue::RegisterProperties() {
    // The base class registers its own properties first, and the node's are added to them.
    cMissionAction::RegisterProperties();
    RegisterAssetProperty("AutoStart", &mAutoStart);
    RegisterAssetProperty("RandomDelay", &mRandomDelay);
    RegisterAssetProperty("LoopThisNode", &mLoopThisNode);
    // One row for each line of the conversation; the columns follow the order in which the loop
    // below registers the five parallel arrays. A new line needs a row here as well as a larger
    // NUM_LINES.
    static const char* const LINE_NAMES[NUM_LINES][5] = {
        {"Speaker0", "SpeakerID0", "Dialogue0", "ReactionAnim0", "ClearPreJoinAfterReaction0"},
        {"Speaker1", "SpeakerID1", "Dialogue1", "ReactionAnim1", "ClearPreJoinAfterReaction1"},
        {"Speaker2", "SpeakerID2", "Dialogue2", "ReactionAnim2", "ClearPreJoinAfterReaction2"},
        {"Speaker3", "SpeakerID3", "Dialogue3", "ReactionAnim3", "ClearPreJoinAfterReaction3"},
        {"Speaker4", "SpeakerID4", "Dialogue4", "ReactionAnim4", "ClearPreJoinAfterReaction4"}};
    for (int32_t n = 0; n < NUM_LINES; ++n) {
        // The speaker is kept as a name hash, which is why GetSpeaker can be compared with
        // HashName in Execute. The two numbers are written as text in the data.
        RegisterAssetProperty<PROPERTY_TYPE_HASHED_NAME>(LINE_NAMES[n][0], &mSpeaker[n]);
        RegisterAssetProperty<PROPERTY_TYPE_TEXT_NUMBER>(LINE_NAMES[n][1], &mSpeakerID[n]);
        RegisterAssetProperty<PROPERTY_TYPE_TEXT_NUMBER>(LINE_NAMES[n][2], &mDialogue[n]);
        RegisterAssetProperty(LINE_NAMES[n][3], &mReactionAnim[n]);
        RegisterAssetProperty(LINE_NAMES[n][4], &mClearPreJoinAfterReaction[n]);
    }
    RegisterAssetProperty("JoinVardoAfter", &mJoinVardoAfter);
    RegisterAssetProperty("LeadVardoAfter", &mLeadVardoAfter);
    static const char* const JOINERS[NUM_NAMES] = {"Joiner0", "Joiner1", "Joiner2", "Joiner3"};
    for (int32_t n = 0; n < NUM_NAMES; ++n) RegisterAssetProperty<PROPERTY_TYPE_HASHED_NAME>(JOINERS[n], &mNameHashes[n]);
}

// False only when all three flags are set together; any one or two of them are accepted.
bool cMissionDialogue::ParseSpecialProperty() { return !(mLoopThisNode && mJoinVardoAfter && mLeadVardoAfter); }

// Sets an absolute game second, not a countdown. The remainder runs from 0 to DELAY_SPREAD - 1, so
// the wait is at least DELAY_BASE. The cast to unsigned comes before the remainder, which keeps it
// from being negative.
void cMissionDialogue::StartDelay() {
    mNextAllowedStart = GameSeconds(mScene) + DELAY_BASE + static_cast<int32_t>(static_cast<uint32_t>(std::rand()) % DELAY_SPREAD);
}

// With a random delay, mAutoStart is not consulted and the clock alone decides: if the next start
// is 100, second 100 is refused and 101 accepted. A yes also draws the next delay, so ask only
// when the answer will be acted on.
bool cMissionDialogue::CanStart() {
    if (!mRandomDelay) return mAutoStart;
    if (GameSeconds(mScene) <= mNextAllowedStart) return false;
    StartDelay();
    return true;
}

void cMissionDialogue::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // A looping node is heard from its first line each time it is executed.
    if (mLoopThisNode) mLine = 0;
    cGameActor* speaker = nullptr;
    const uint32_t hash = GetSpeaker();
    // No speaker and Vardo are both left as a null speaker, without a search among the NPCs. An
    // NPC that is missing or inactive ends up the same way, and the node is queued all the same.
    if (hash != 0 && hash != HashName("Vardo")) {
        cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
        cNPCActor* npc = actors != nullptr ? actors->FindNPCByNameHash(hash, false) : nullptr;
        speaker = npc != nullptr && npc->IsActive() ? npc : nullptr;
    }
    cGameActor* player = scene != nullptr ? scene->GetPlayer(record.mPlayerId) : nullptr;
    cAIManager* ai = AIOf(scene);
    if (cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr)
        dialogue->QueueDialogueNode(player, this, speaker);
    // Counts the delay again from this execution, also when the node was started by something
    // other than CanStart.
    if (mRandomDelay) StartDelay();
}

bool cMissionDialogue::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    // The base class's part comes first, then four bytes for the line and one for the done flag.
    // The same calls read and write, so changing their order or sizes changes the stored layout.
    if (!cMissionAction::Serialise(stream, cursor, flags)) return false;
    // Copies go through the stream, and the members are set only after both blocks have succeeded.
    // A read that fails at either block leaves the line and the done flag as they were.
    int32_t line = mLine;
    uint8_t done = mDone ? 1 : 0;
    if (!stream->SerializeBlock(*cursor, reinterpret_cast<uint8_t*>(&line), 4, flags) ||
        !stream->SerializeBlock(*cursor, &done, 1, flags))
        return false;
    if (stream->IsReading()) {
        // A line outside the five reads as the first.
        mLine = line >= 0 && line < NUM_LINES ? line : 0;
        mDone = done != 0;
    }
    return true;
}

cMissionAction* cMissionDialogue::Play(cGameActor* actor) {
    // The child actions run on the first play only; mRun holds that. Later plays, as in a loop,
    // just look for the next node.
    if (!mRun) {
        const int32_t player = actor != nullptr ? actor->GetStatusInfo().GetPlayerIndex()
                               : mScene != nullptr ? mScene->GetLocalUserPlayer()
                                                   : 0;
        // The owner is set by RegisterDialoguesOf; a dialogue without one has its mission searched
        // for from the node itself.
        ExecuteChildren(mScene, mOwner != nullptr ? mOwner : FindOwningMission(this), player, nullptr);
        mRun = true;
        mDone = true;
    }
    if (mLoopThisNode) mLine = 0;
    return GetNextNode(actor);
}

// A looping dialogue leads back to the outermost of the conditions directly around it, so that
// they are all considered again. Standing in condition B, itself in condition A, it returns A;
// with no condition around it, it returns itself. The climb stops at the first parent of another
// type.
cMissionAction* cMissionDialogue::GetNextNode(cGameActor*) {
    const int32_t bound = WalkBound(this);
    if (mLoopThisNode) {
        cMissionAction* outermost = this;
        cAssetFactoryObject* parent = GetParent();
        for (int32_t step = 0; step < bound && parent != nullptr && parent->GetType() == cMissionDialogueCondition::TYPE;
             ++step, parent = parent->GetParent())
            outermost = AsAction(parent);
        return outermost;
    }
    // Plain actions between the nodes are passed over. There is no climb to the parent here, so
    // the last node among its siblings ends the conversation with null.
    cAssetFactoryObject* next = GetNextSibling();
    for (int32_t step = 0; step < bound && next != nullptr; ++step, next = next->GetNextSibling())
        if (cMissionDialogueNode::Of(next) != nullptr) return AsAction(next);
    return nullptr;
}

// All of it must hold: the node has run, stands directly in a condition, has nothing after it, has
// no first line and loops. Playing such a node again would bring no new line, so SendStartTalking
// refuses it.
bool cMissionDialogue::IsSpentLoopNode() const {
    const cAssetFactoryObject* parent = GetParent();
    return mRun && parent != nullptr && parent->GetType() == cMissionDialogueCondition::TYPE &&
           GetNextSibling() == nullptr && mDialogue[0] == 0 && mLoopThisNode;
}

// ---- The mission manager's node lookups ----

bool cMissionManager::IsDialogueNode(const cMissionAction* object) {
    return object != nullptr &&
           (object->GetType() == cMissionDialogue::TYPE || object->GetType() == cMissionDialogueCondition::TYPE);
}

// Sums the trees of all missions and adds one: trees of 10 and 5 objects give 16. Empty mission
// slots are skipped, and a mission without a definition counts as 0.
int32_t cMissionManager::GetMissionObjectBound() const {
    int32_t bound = 0;
    for (int32_t m = 0; m < mMissionCount; ++m)
        if (mMissions[m] != nullptr) bound += CountTreeObjects(mMissions[m]->mDefinition);
    return bound + 1;
}

// The type is the outer loop, so dialogues of all missions are searched before the first
// condition. If both kinds share a name, the dialogue wins even when it stands in a later mission.
cMissionAction* cMissionManager::FindDialogueNode(const char* name) const {
    if (!IsNamed(name)) return nullptr;
    const uint32_t hash = HashName(name);
    for (uint32_t type : {cMissionDialogue::TYPE, cMissionDialogueCondition::TYPE})
        for (int32_t m = 0; m < mMissionCount; ++m) {
            const cAssetFactoryObject* root = mMissions[m] != nullptr ? mMissions[m]->mDefinition : nullptr;
            for (cAssetFactoryObject* at = const_cast<cAssetFactoryObject*>(root); at != nullptr; at = NextInTree(at, root))
                if (at->GetType() == type && at->GetNameHash() == hash) return cMissionAction::AsAction(at);
        }
    return nullptr;
}

// The walk does not stop at a match, so with several spawns of the same NPC the last in tree order
// is returned. Whether the mission is active does not matter here, unlike in
// FindSpawnedNPCDialogue.
cMissionAction* cMissionManager::FindSpawnAction(const cMission* mission, const char* npcName) const {
    const cAssetFactoryObject* root = mission != nullptr ? mission->mDefinition : nullptr;
    if (!IsNamed(npcName)) return nullptr;
    const uint32_t hash = HashName(npcName);
    cMissionAction* found = nullptr;
    for (cAssetFactoryObject* at = const_cast<cAssetFactoryObject*>(root); at != nullptr; at = NextInTree(at, root))
        if (at->GetType() == cMissionSpawnNPC::TYPE &&
            HashName(static_cast<cMissionSpawnNPC*>(at)->mNPCName.GetText()) == hash)
            found = cMissionAction::AsAction(at);
    return found;
}

// Serves active missions only. Of several spawns of the NPC, the last one that has a dialogue node
// decides; a later spawn without one does not clear what was found.
cMissionAction* cMissionManager::FindSpawnedNPCDialogue(const char* missionName, const char* npcName) {
    cMission* mission = FindMission(missionName);
    if (mission == nullptr || !mission->mActive) return nullptr;
    const cAssetFactoryObject* root = mission->mDefinition;
    const uint32_t hash = IsNamed(npcName) ? HashName(npcName) : 0;
    cMissionAction* found = nullptr;
    for (cAssetFactoryObject* at = const_cast<cAssetFactoryObject*>(root); at != nullptr; at = NextInTree(at, root)) {
        if (at->GetType() != cMissionSpawnNPC::TYPE || HashName(static_cast<cMissionSpawnNPC*>(at)->mNPCName.GetText()) != hash)
            continue;
        // Only direct children of the spawn are looked at, and the first node among them, dialogue
        // or condition, is where the conversation begins.
        for (cAssetFactoryObject* child = at->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            if (IsDialogueNode(cMissionAction::AsAction(child))) {
                found = cMissionAction::AsAction(child);
                break;
            }
    }
    return found;
}

// A ring of the last SENT_EVENT_LOG_SIZE events, where a new one overwrites the oldest. The index
// is brought into range before use, even from a negative value: -1 becomes the last slot. Sending
// the same event twice takes two slots.
void cMissionManager::NoteSentEvent(uint32_t nameHash) {
    mSentEventIndex = (mSentEventIndex % SENT_EVENT_LOG_SIZE + SENT_EVENT_LOG_SIZE) % SENT_EVENT_LOG_SIZE;
    mSentEventLog[mSentEventIndex] = static_cast<int32_t>(nameHash);
    mSentEventIndex = (mSentEventIndex + 1) % SENT_EVENT_LOG_SIZE;
}

// Recent is a matter of count, not of time: an event is remembered until enough others have pushed
// it out of the ring. Hash 0 is refused at once, so a slot holding 0 cannot pass for a sent event.
bool cMissionManager::WasEventSentRecently(uint32_t nameHash) const {
    if (nameHash == 0) return false;
    for (int32_t entry : mSentEventLog)
        if (static_cast<uint32_t>(entry) == nameHash) return true;
    return false;
}

// Ties the nodes of a mission to the running game. Nodes take their scene from here, and without
// it their tests find no managers and their delays no clock, so this belongs before the
// conversation is played. A null mission or an empty definition does nothing.
void cMissionManager::RegisterDialoguesOf(cMission* mission) {
    const cAssetFactoryObject* root = mission != nullptr ? mission->mDefinition : nullptr;
    for (cAssetFactoryObject* at = const_cast<cAssetFactoryObject*>(root); at != nullptr; at = NextInTree(at, root)) {
        cMissionDialogueNode* node = cMissionDialogueNode::Of(at);
        if (node == nullptr) continue;
        node->mScene = mScene;
        cMissionDialogue* dialogue = node->AsDialogue();
        if (dialogue == nullptr) continue;
        dialogue->mOwner = mission;
        // Climbs to the nearest spawn above the dialogue and notes whom it spawns. A dialogue
        // outside any spawn keeps mSpawnedNPC as it was.
        for (const cAssetFactoryObject* up = at->GetParent(); up != nullptr; up = up->GetParent())
            if (up->GetType() == cMissionSpawnNPC::TYPE) {
                dialogue->mSpawnedNPC.Set(static_cast<const cMissionSpawnNPC*>(up)->mNPCName.GetText());
                break;
            }
        // A refused dialogue is only logged. It keeps the scene and owner set above, and the walk
        // goes on with the nodes that follow.
        if (!RegisterDialogue(dialogue))
            dbLog("[MISSION] Dialogue %s of %s: the follower's list of %d is full\n", dialogue->GetName(),
                  mission->mName.GetText(), MAX_DIALOGUES);
    }
}
