// The item and prop actions: spawning a named item and running its children against it, the per-level
// prop restrictions, pawn-shop prices, and the send-command-to-prop action's commands.
#include "source/common/ai/missionmanager/missionpropactions.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/missionmanager/missionobjectives.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Gives null for a null scene, so the helpers built on it pass the null along and a caller has to
// test only the final pointer.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
cEnvironmentManager* EnvironmentOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}
// A hash of 0 counts as no item and is not looked up. The cast is unchecked, so it holds only
// while whatever the item manager finds under the hash really is a cBaseItem.
cBaseItem* FindItem(uint32_t nameHash) {
    cItemManager* items = cItemManager::Instance();
    return items != nullptr && nameHash != 0 ? static_cast<cBaseItem*>(items->FindByHash(nameHash, nullptr)) : nullptr;
}
// Without a broadcast manager the event is dropped in silence. The line comes from the caller, so
// the origin passed on names the place that raised the event and not this helper.
void Send(cScene* scene, cBroadcastEvent& event, int32_t line) {
    if (cBroadcastManager* broadcasts = BroadcastsOf(scene)) broadcasts->Broadcast(event, __FILE__, line);
}
// The MissionTrigger kind of a mission's success.
constexpr int32_t MISSION_SUCCEEDED_TRIGGER = 3;
int32_t LocalPlayerIndex(cScene* scene) { return scene != nullptr ? scene->GetLocalUserPlayer() : 0; }
// Stands in "?" for a missing name, so that the %s of a log line is never handed a null pointer.
const char* NameOf(const cDynamicProp& prop) { return prop.GetName() != nullptr ? prop.GetName() : "?"; }

// The prop creation request of a mission's spawn: the parameters, the item's own texture unless one is
// named, and the fields every mission spawn sends.
void SendCreation(cEnvironmentManager& environment, cPropCreationParams& params, cBaseItem& item, int32_t category,
                  int32_t textureSubType, uint32_t requestFields, bool physicsOff, int32_t line) {
    // The request takes over the caller's parameters first and is then adjusted field by field, so
    // what is set below has the last word over what SetFromParams filled in.
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    request.mType = cMissionSpawnItem::KIND;
    // Joined with OR, so the bits already in the request's flags stay set beside the extra fields.
    request.mParams.mFlags |= requestFields;
    request.mBreakableSpawnCategory = category;
    // Only -1 asks for the item's own texture. A 0 is a real choice and is sent as it stands.
    request.mSubType = textureSubType == -1 ? item.GetTextureSubType() : textureSubType;
    request.mVisibleDistance = item.GetVisibleDistance();
    // The flag and the value belong together: mPropState is written only where FLAG_PROP_STATE is
    // raised, and otherwise both are left as they were.
    if (physicsOff) {
        request.mParams.mFlags |= cPropCreationRequestBroadcastEvent::FLAG_PROP_STATE;
        request.mPropState = cMissionSpawnItem::PHYSICS_OFF;
    }
    request.mRoutingMode = BROADCAST_LOCAL_ONLY;
    environment.SendCreationRequest(request, __FILE__, line);
}

}  // namespace

// Scales the four parts to unit length. For example (0, 3, 0, 4) has length 5 and becomes (0, 0.6,
// 0, 0.8).
QUAT NormaliseMissionRotation(const QUAT& rotation) {
    // Worked in doubles because the square of a large float can pass the float range. The sum of
    // four such squares still fits a double, so a finite input gives a finite length.
    const double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero turn or a text that was not a number would make no rotation at all; no turn is meant.
    if (!std::isfinite(length) || length == 0.0) return QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    return QUAT(static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length),
                static_cast<float>(w / length));
}

// ---- cMissionSpawnItem ----

bool cMissionSpawnItem::ParseSpecialProperty() {
    // Done once when the properties are read, so Execute can hand mRotation on unchanged. A
    // rotation that cannot be used is replaced by no turn and does not fail the parse.
    mRotation = NormaliseMissionRotation(mRotation);
    return true;
}

// Both filters sit ahead of the base class's sending, so a spawn held back here sends nothing and
// its children do not run either. Execute does not repeat these tests.
void cMissionSpawnItem::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    if (mCoopOnly && !IsOnlineCoop()) return;
    const cBaseItem* item = FindItem(mItemName);
    cAIManager* ai = AIOf(scene);
    const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    const cPhysicsItem* physics = AsItem<cPhysicsItem>(item);
    // A unique item is held back when any player slot carries one of that name, not just the
    // player this action is sent for. Items that are not physics items, or not marked unique, skip
    // the search.
    if (physics != nullptr && physics->mUniqueItem && inventory != nullptr && item->GetName() != nullptr)
        for (int32_t p = 0; p < cInventoryManager::NUM_PLAYERS; ++p)
            if (inventory->HasItemNamed(p, item->GetName())) return;
    cMissionAction::SendExecute(scene, mission, player);
}

// True when the children are all prop commands of the watch, disable or enable kind. A single
// child of another type or with another command, such as a watch followed by command 3, makes the
// whole set wait for the prop.
bool cMissionSpawnItem::ChildrenNeedNoProp() const {
    for (const cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        // The type has to be tested before the cast below, since a child can be any kind of
        // mission action.
        if (child->GetType() != cMissionSendCommandToProp::TYPE) return false;
        const int32_t command = static_cast<const cMissionSendCommandToProp*>(child)->mPropCommand;
        if (command != cMissionSendCommandToProp::COMMAND_WATCH_PROP &&
            command != cMissionSendCommandToProp::COMMAND_DISABLE_PROP &&
            command != cMissionSendCommandToProp::COMMAND_ENABLE_PROP)
            return false;
    }
    return true;
}

// Sends the request for the prop and then deals with the children in one of three ways: there are
// none, they run at once, or the action goes on the manager's pending list and UpdatePending runs
// them when the prop is ready.
void cMissionSpawnItem::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cBaseItem* item = FindItem(mItemName);
    cEnvironmentManager* environment = EnvironmentOf(scene);
    if (item == nullptr || environment == nullptr) {
        dbLog("[MISSION] %s: no item to spawn\n", GetName());
        return;
    }
    cPropCreationParams params;
    params.mInstanceId = environment->AllocateDynamicInstanceId(environment->GetLocalPlayerIndex());
    params.mPosition = mLocation;
    params.mRotation = mRotation;
    params.mItemDefinition = item;
    // The prop is named after this action and not after the item. UpdatePending finds it again by
    // the hash of the same name, so the two must stay in step.
    params.mName.Set(GetName());
    if (mNonInteractableProp) params.mFlags |= CREATION_NOT_INTERACTIVE;
    if (mIsStatic) params.mFlags |= CREATION_STATIC;
    if (mFixOnPlacement) params.mFlags |= CREATION_FIXED;
    SendCreation(*environment, params, *item, mSpawnPropFromCategory, mTextureSubType, REQUEST_FIELDS,
                 mDisablePhysicsOnInitialPlacement, __LINE__);
    dbLog("[MISSION] %s: spawns %s as 0x%x\n", GetName(), item->GetName() != nullptr ? item->GetName() : "?",
          static_cast<uint32_t>(params.mInstanceId));
    if (GetFirstAction() == nullptr) return;
    // These children run straight after the request, with the mission and player of the record,
    // and the action never becomes pending.
    if (ChildrenNeedNoProp()) {
        ExecuteChildren(scene, record.mMission, record.mPlayerId, nullptr);
        return;
    }
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions == nullptr) return;
    // Kept because UpdatePending gets no record. The player is not kept, so children that run late
    // are given PLAYER_NONE.
    mPendingMission = record.mMission;
    // Raised again while pending, the spawn keeps one entry, so its children run once.
    missions->RemovePendingAction(this);
    missions->AddPendingAction(this);
}

// Called while the action is pending. A prop that is missing or not yet ready leaves the entry in
// place, so the test is simply made again on the next call.
void cMissionSpawnItem::UpdatePending(cScene* scene, float) {
    cEnvironmentManager* environment = EnvironmentOf(scene);
    cMissionManager* missions = MissionManagerOf(scene);
    if (environment == nullptr || missions == nullptr) return;
    const cDynamicProp* prop = environment->FindPropByNameHash(HashName(GetName()), true);
    if (prop == nullptr || !prop->IsReady()) return;
    dbLog("[MISSION] %s: its prop is ready; the children run\n", GetName());
    // Taken off the list before the children run. In the other order, a child that raised this
    // spawn again would have its new entry removed along with the old one.
    missions->RemovePendingAction(this);
    ExecuteChildren(scene, mPendingMission, cMission::PLAYER_NONE, nullptr);
}

// ---- cMissionPropSpawnRestrictions ----

bool cMissionPropSpawnRestrictions::ParseSpecialProperty() {
    // The level name is turned into its id once, on reading, because the ban calls and the test
    // for the current level in Execute work with ids.
    mLevel = GetLevelIdFromName(mLevelName.GetText());
    return true;
}

void cMissionPropSpawnRestrictions::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    // Set before anything is looked up, so the action counts as done even when there is no
    // environment manager to change.
    mDone = true;
    cEnvironmentManager* environment = EnvironmentOf(scene);
    cMissionManager* missions = MissionManagerOf(scene);
    if (environment == nullptr) return;
    const char* kind = mPropType.GetText();
    // Without mRemoveProp the action works the other way round: it lifts the ban on this kind of
    // prop for the level, for any player.
    if (!mRemoveProp) {
        environment->RemoveBannedItemClass(kind, cEnvironmentManager::ANY_PLAYER, mLevel);
        return;
    }
    // When the ban is not added, the props already in the world are left alone.
    if (!environment->AddBannedItemClass(kind, cEnvironmentManager::ANY_PLAYER, mLevel)) return;
    // Props are removed at once only if the banned level is the one being played. For another
    // level the ban is just recorded.
    if (missions != nullptr && missions->GetCurrentLevelId() == mLevel) environment->KillBannedProps(kind);
}

// ---- cMissionPawnShopAddItem ----

bool cMissionPawnShopAddItem::ParseSpecialProperty() {
    // The hash is the key Execute uses in the economy table. The text is still needed afterwards
    // for the log line.
    mItem = HashName(mItemName.GetText());
    return true;
}

void cMissionPawnShopAddItem::Execute(cScene*, const cMissionActionExecuteBroadcastEvent&) {
    cEconomyValues* values = GetEconomyValues();
    if (values == nullptr) return;
    // Sets the price under the item's hash. A refusal is only logged, and the mission carries on
    // without the price.
    if (!values->SetValue(mItem, mPrice))
        dbLog("[MISSION] %s: the economy table is full; %s keeps no price\n", GetName(), mItemName.GetText());
}

// ---- cMissionSendCommandToProp ----

const char* const cMissionSendCommandToProp::STORY_SURVIVORS[NUM_STORY_SURVIVORS] = {
    "srv_andy", "srv_brittany", "srv_cameron",    "srv_cinda",      "srv_elrod",
    "srv_gary", "srv_jeff",     "srv_kristopher", "srv_trixielynn", "srv_stuart"};

// Stops a spent once-only action before it is sent. Execute makes the same test again, which
// covers a record that reaches it by another way or after the first run.
void cMissionSendCommandToProp::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    if (mExecuteOnce && mExecuted) return;
    cMissionAction::SendExecute(scene, mission, player);
}

// mExecuted goes into the save with the action's common state, so a once-only command that has run
// stays spent after loading.
bool cMissionSendCommandToProp::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return SerialiseWithFlag(stream, cursor, flags, mExecuted);
}

// Reads an optional sign and then digits up to the first other character: "250" gives 250,
// "-12abc" gives -12, and text that does not start with a number gives 0. Leading spaces are not
// skipped.
int32_t cMissionSendCommandToProp::GetValueNumber() const {
    const char* text = mValue.GetText();
    if (text == nullptr) return 0;
    bool negative = false;
    // Steps over either sign, but only a minus is remembered.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // Summed in 64 bits and held at the int range, so a long run of digits cannot overflow.
    int64_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + (*text - '0');
        // The cap is one above the largest int, so that "-2147483648" can still be reached once
        // the sign is applied. For a positive number the later test takes off that last one, so
        // "99999999999" gives 2147483647.
        if (number > 2147483648LL) number = 2147483648LL;
    }
    if (negative) number = -number;
    if (number > 2147483647LL) number = 2147483647LL;
    return static_cast<int32_t>(number);
}

// Maps ten commands onto the door states 0 to 9, each state once; command 22, for instance, gives
// state 8. A result of -1 means the command sets no state through this table. Locking and
// unlocking, 37 and 38, are handled by RunDoorCommand itself.
int32_t cMissionSendCommandToProp::DoorStateOf(int32_t command) {
    switch (command) {
        case 8: return 0;
        case 9: return 3;
        case 10: return 4;
        case 11: return 5;
        case 12: return 2;
        case 13: return 6;
        case 14: return 7;
        case 22: return 8;
        case 23: return 9;
        case 32: return 1;
        default: return -1;
    }
}

// Tries the commands that use the name fields in their own way first, and stops if one of them
// took the command. Otherwise exactly one of the door, prop and no-prop steps runs, and the
// manager step follows whichever it was.
void cMissionSendCommandToProp::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (scene == nullptr || (mExecuteOnce && mExecuted)) return;
    // Marked before the command is carried out, so a once-only command is spent even if its target
    // is not found.
    mExecuted = true;
    if (RunFirstCommands(scene)) return;
    cEnvironmentManager* environment = EnvironmentOf(scene);
    // Without a name the command is for the manager alone: an unnamed prop is never its target.
    cDynamicProp* prop = environment != nullptr && mPropName.GetLength() != 0
                             ? environment->FindPropByNameHash(HashName(mPropName.GetText()), true)
                             : nullptr;
    dbLog("[MISSION] %s: command %d to %s\n", GetName(), mPropCommand,
          prop != nullptr              ? NameOf(*prop)
          : mPropName.GetLength() != 0 ? "no prop"
                                       : "the manager");
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    // A door is offered only the door commands. The cases of RunPropCommand, such as removal or a
    // change of texture, are not reached for a prop with a door extension.
    if (prop != nullptr && extension != nullptr && extension->AsDoor() != nullptr) {
        RunDoorCommand(scene, *prop);
    } else if (prop != nullptr) {
        RunPropCommand(scene, *prop);
    } else {
        RunNoPropCommand(scene);
    }
    RunManagerCommand(scene, record);
}

// The result says whether the command belongs here, not whether it succeeded. A missing NPC,
// mission or locator still gives true, so Execute does not go on to look for a prop.
bool cMissionSendCommandToProp::RunFirstCommands(cScene* scene) {
    switch (mPropCommand) {
        // Here mPropName names a mission action and not a prop. Its done flag is cleared.
        case 42: {
            cMissionObjectManager* objects = scene->GetMissionObjectManager();
            cAssetFactoryObject* object =
                objects != nullptr ? objects->FindByHash(HashName(mPropName.GetText()), nullptr) : nullptr;
            if (object != nullptr) AsAction(object)->mDone = false;
            return true;
        }
        // Moves the named NPC to a fixed locator in the world. Both must exist, or nothing is
        // moved.
        case 41: {
            cNPCActor* npc = FindMissionNPC(scene, mTargetNPCName, false);
            cEnvironmentManager* environment = EnvironmentOf(scene);
            const tWorldObjectEntry* spot =
                environment != nullptr ? environment->FindWorldLocator(HashName("DivaDeathSpawn")) : nullptr;
            if (npc == nullptr || spot == nullptr) return true;
            // A quarter turn about y, (0, 0.7071, 0, 0.7071), gives atan2(1, 0), a heading of
            // about 1.571 radians. No turn gives atan2(0, 1), which is 0.
            const QUAT& q = spot->mRotation;
            // The heading of the locator's forward (z) axis.
            const float heading = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            npc->SetHeading(heading);
            npc->SetPosition(spot->mPosition);
            // The controller is given the same place and heading as the actor, so the two agree
            // after the jump.
            npc->GetController().Warp(spot->mPosition, heading);
            return true;
        }
        case 1: {
            // The figure the NPC's status reports, which the missions' NPC condition compares.
            if (cNPCActor* npc = FindMissionNPC(scene, mTargetNPCName, false))
                npc->GetStatusInfo().SetHealth(STATUS_VALUE);
            return true;
        }
        // The fields are used differently here: mTargetNPCName holds the name of a mission and
        // mValue the name of the objective to reveal in it.
        case 44: {
            cMissionManager* missions = MissionManagerOf(scene);
            cMission* mission = missions != nullptr ? missions->FindMission(mTargetNPCName.GetText()) : nullptr;
            if (mission == nullptr) return true;
            const uint32_t wanted = HashName(mValue.GetText());
            // The objectives are searched before the prerequisites and the first match ends the
            // search, so a name found in both blocks reveals only the objective.
            for (cMissionAction* block : {mission->mObjectiveBlock, mission->mPrerequisiteBlock}) {
                for (cMissionAction* child = block != nullptr ? block->GetFirstAction() : nullptr; child != nullptr;
                     child = child->GetNextAction()) {
                    // HoldsObjective must agree before the cast below, because a name alone does
                    // not show that the child is an objective.
                    if (child->GetNameHash() != wanted || !mission->HoldsObjective(child)) continue;
                    static_cast<cMissionObjective*>(child)->mHidden = false;
                    return true;
                }
            }
            return true;
        }
        default: return false;
    }
}

// Relies on Execute having found both the extension and its door, so neither is tested again here.
void cMissionSendCommandToProp::RunDoorCommand(cScene*, cDynamicProp& prop) {
    cDoor* door = prop.GetExtension()->AsDoor();
    const int32_t state = DoorStateOf(mPropCommand);
    // State 0 is a real state, set by command 8, so only a negative result means that the table
    // has no entry.
    if (state >= 0) {
        // The state the door reports back can differ from the one asked for. It is used only for
        // the log.
        const int32_t reached = door->SetState(state);
        dbLog("[MISSION] %s: door %s command %d sets state %d (now %d)\n", GetName(), NameOf(prop), mPropCommand, state,
              reached);
    } else if (mPropCommand == 37) {
        door->SetState(cDoor::COMMAND_LOCK);
    } else if (mPropCommand == 38) {
        door->Unlock();
    }
}

// Carries out a command on a prop that is not a door. RunNoPropCommand also calls it for an item
// it finds in an inventory.
void cMissionSendCommandToProp::RunPropCommand(cScene* scene, cDynamicProp& prop) {
    cEnvironmentManager* environment = EnvironmentOf(scene);
    cAIManager* ai = AIOf(scene);
    tPropTransform* transform = prop.mTransform;
    switch (mPropCommand) {
        case 2: {
            cNPCActor* npc = FindMissionNPC(scene, mTargetNPCName, true);
            if (npc == nullptr) {
                ReportError("Failed to find the specified NPC.");
                return;
            }
            cPlayerAttachToObjectDataBroadcastEvent attach;
            attach.Set(npc, &prop, 0, true);
            Send(scene, attach, __LINE__);
            return;
        }
        case 3: {
            // The counter lives in the low ten bits of the prop's reaction word and wraps at 1024.
            const uint32_t added =
                static_cast<uint32_t>((prop.mReaction & COUNTER_MASK) + static_cast<uint32_t>(GetValueNumber() / 100)) &
                COUNTER_MASK;
            // Only the counter bits are replaced. The value counts in hundreds with the rest
            // dropped: "250" adds 2, so a counter at 1023 goes to 1. A negative value counts down
            // through the same mask: "-100" takes 5 to 4 and 0 to 1023.
            prop.mReaction = (prop.mReaction & ~COUNTER_MASK) | added;
            return;
        }
        case 4:
            // Thrown as the boss events throw what an actor holds: with the holder's own strength.
            if (ai != nullptr) ai->GetHandlerServices().ThrowPropFromActor(prop.GetParentAsActor(), &prop, -1.0f);
            return;
        case 16: prop.StopAllEffects(); return;
        // With a prop found, the two commands do the same. They part only in RunNoPropCommand,
        // where 21 looks through the players' inventories and 17 through what an NPC holds.
        case 17:
        case 21: {
            if (cGameActor* holder = prop.GetParentAsActor())
                if (ai != nullptr) ai->NotifyPropReleased(holder, &prop, 0);
            if (environment != nullptr) environment->DestroyPropByPointer(&prop);
            dbLog("[MISSION] %s: removes %s\n", GetName(), NameOf(prop));
            return;
        }
        case COMMAND_WATCH_PROP: {
            cMissionManager* missions = MissionManagerOf(scene);
            // The watched mark is set only if the manager accepted the prop. A prop without a
            // transform can still be watched but carries no mark.
            if (missions != nullptr && missions->WatchProp(&prop) && transform != nullptr)
                transform->mFlag |= FLAG_WATCHED;
            return;
        }
        // What the item's kinds mean belongs to the items; every item takes the disabled mark here.
        case COMMAND_DISABLE_PROP:
            if (transform != nullptr) transform->mFlag |= FLAG_DISABLED;
            return;
        case COMMAND_ENABLE_PROP:
            // Clears this one bit, so a watched mark in the same word survives.
            if (transform != nullptr) transform->mFlag &= ~FLAG_DISABLED;
            return;
        case 26: prop.mStateBits |= STATE_MISSION_MARK; return;
        // The value is the number of the texture, and text without a number asks for texture 0.
        case 27: prop.LoadAlternateTexture(GetValueNumber()); return;
        case 33: {
            cDynamicPropExtension* extension = prop.GetExtension();
            cSafehouseGate* gate = extension != nullptr ? extension->AsSafehouseGate() : nullptr;
            // Only a safehouse gate reacts; another kind of prop ignores the command.
            if (gate != nullptr) gate->SetGateStage(GetValueNumber());
            return;
        }
        case 35: {
            cDynamicPropExtension* extension = prop.GetExtension();
            // Disabling refreshes the machine's screen and logo shapes and stops the sounds it owns.
            if (cSlotMachine* machine = extension != nullptr ? extension->AsSlotMachine() : nullptr)
                machine->SetDisabled(true);
            return;
        }
        default: return;
    }
}

// Reached when the name matched no prop in the world, or when no name was given. Depending on the
// command, the name fields then point to a carried item, an NPC or a mission.
void cMissionSendCommandToProp::RunNoPropCommand(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = EnvironmentOf(scene);
    switch (mPropCommand) {
        case 21: {
            // A carried item is dropped and then removed as a prop in the world would be.
            cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
            if (inventory == nullptr) return;
            const uint32_t wanted = HashName(mPropName.GetText());
            for (int32_t p = 0; p < cInventoryManager::NUM_PLAYERS; ++p)
                for (int32_t s = 0; s < cInventoryManager::NUM_SLOTS; ++s) {
                    // Goes player by player and slot by slot, and stops at the first item with the
                    // wanted name. A second one of that name stays where it is.
                    const cInventoryManager::tSlot* slot = inventory->GetSlot(p, s);
                    cDynamicProp* item = slot != nullptr ? slot->mItem.Get() : nullptr;
                    if (item == nullptr || item->mNameHash != wanted) continue;
                    // The release comes before the removal, so the player has let go of the item
                    // when it is destroyed. The AI manager needs no test here, because the
                    // inventory was reached through it.
                    if (cGameActor* player = scene->GetPlayer(p)) ai->NotifyPropReleased(player, item, 0);
                    // The command is still 21, so this lands in the removal case.
                    RunPropCommand(scene, *item);
                    return;
                }
            return;
        }
        case 17: {
            cNPCActor* npc = FindMissionNPC(scene, mTargetNPCName, false);
            if (npc == nullptr || environment == nullptr) return;
            // Unlike command 21, this does not stop at the first match: each prop whose parent is
            // the NPC is released and then destroyed.
            for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
                auto* held = static_cast<cDynamicProp*>(environment->GetPropInSlot(slot));
                if (held == nullptr || held->GetParentAsActor() != npc) continue;
                ai->NotifyPropReleased(npc, held, 0);
                environment->DestroyPropByPointer(held);
            }
            return;
        }
        // mPropName names a mission here. One that has already succeeded is left alone, so its
        // success is not raised twice.
        case 29: {
            cMissionManager* missions = MissionManagerOf(scene);
            cMission* mission = missions != nullptr ? missions->FindMission(mPropName.GetText()) : nullptr;
            if (mission == nullptr || mission->mState == MISSION_STATE_SUCCEEDED) return;
            cMissionTriggerBroadcastEvent succeeded;
            succeeded.SetMission(LocalPlayerIndex(scene), MISSION_SUCCEEDED_TRIGGER, mission, 0, 0);
            // The mission's state is not written here; success is announced as a trigger event and
            // left to whoever handles it.
            Send(scene, succeeded, __LINE__);
            return;
        }
        default: return;
    }
}

// Runs after the door, prop or no-prop step and acts only on the numbers listed here. Without a
// mission manager nothing is done, even for commands that go to another manager.
void cMissionSendCommandToProp::RunManagerCommand(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cMissionManager* missions = MissionManagerOf(scene);
    cAIManager* ai = AIOf(scene);
    if (missions == nullptr) return;
    cGameActor* localPlayer = scene->GetPlayer(LocalPlayerIndex(scene));
    switch (mPropCommand) {
        case 6: missions->RemovePendingActionsOfType(cMissionSpawnZombieCrate::TYPE); return;
        case 18: {
            cMinigamePointsChangeBroadcastEvent points;
            points.Set(LocalPlayerIndex(scene), 3, 0);
            Send(scene, points, __LINE__);
            return;
        }
        case 19: {
            if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
                av->PostEvent(cAVManager::AV_EVENT_PROP_DROPPED);
            cVehicle* vehicle = localPlayer != nullptr ? localPlayer->GetStatusInfo().mVehicle : nullptr;
            // The AV event above has been posted by now, so it is sent on foot as well. Only a
            // player in a vehicle goes on to the exit event.
            if (vehicle == nullptr) return;
            cPlayerEnterExitVehicleBroadcastEvent leave;
            leave.mActor = localPlayer;
            leave.mProp = vehicle->GetOwner();
            leave.mAction = 6;
            leave.mSeatPosition = localPlayer->GetPosition();
            Send(scene, leave, __LINE__);
            return;
        }
        case 24: {
            cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
            if (safeHouse == nullptr) return;
            // Each survivor in the list gets the same state, whatever state they were in before.
            for (const char* survivor : STORY_SURVIVORS)
                safeHouse->SetSurvivorState(HashName(survivor), STATE_CHOSEN_BY_STORY);
            return;
        }
        case 25: {
            const int32_t rate = GetValueNumber();
            // A rate of nothing would sit at the centre for ever: the shockwave stays off.
            if (rate <= 0 || localPlayer == nullptr) return;
            // The centre is where the local player stands at this moment; a value of "30" starts
            // the shockwave there with a rate of 30.
            const COORD3 at = localPlayer->GetPosition();
            missions->StartShockwave(at.x, at.y, at.z, static_cast<float>(rate));
            return;
        }
        case 28: RestoreTrophies(scene); return;
        case 30:
            if (cZombieManager* zombies = scene->GetZombieManager()) zombies->ClearMissionSpawnPercentage();
            return;
        case 31:
        case 34:
        case 46: {
            // Picks one of three story bytes: 31 gives 0, 34 gives 1 and 46 gives 2. Only a value
            // of exactly 1 sets the byte; a 2, or text without a number, clears it.
            const int32_t index = mPropCommand == 31 ? 0 : mPropCommand == 34 ? 1 : 2;
            missions->mStoryBytes[index] = GetValueNumber() == 1 ? 1 : 0;
            return;
        }
        case 36:
            // Only a value of 1 turns the filling on, and any other value turns it off.
            if (cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr)
                safeHouse->SetRoomFillingEnabled(GetValueNumber() == 1);
            return;
        case 43: {
            cMission* mission = missions->FindMission(mValue.GetText());
            // Leaves a request on the mission named by mValue. The mission's state is not changed
            // here.
            if (mission != nullptr) mission->mFlags |= cMission::FLAG_FAIL_REQUEST;
            return;
        }
        default: return;
    }
}

// Puts the collected trophies back at their locators, then seats one rescued survivor. Both parts
// depend on the environment manager and the player data, so without either of them nothing is
// restored.
void cMissionSendCommandToProp::RestoreTrophies(cScene* scene) {
    cEnvironmentManager* environment = EnvironmentOf(scene);
    cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (environment == nullptr || tracker == nullptr) return;
    // The trophies are requested only by the host or in an offline game. The survivor's part below
    // lies outside this test, so a client runs it too.
    if (IsHostOrOffline()) {
        for (int32_t index = 0; index < cPlayerDataTracker::NUM_COLLECTIBLES; ++index) {
            const char* name = cPlayerDataTracker::GetCollectibleName(index);
            // Only a flag of exactly 1 brings a trophy back. "TunDra" is passed over here; the
            // survivor "srv_tundra" has a spawn of its own below.
            if (name == nullptr || tracker->GetCollectibleFlagByIndex(index) != 1 || std::strcmp(name, "TunDra") == 0)
                continue;
            char locatorName[96];
            // The locator's name is the collectible's name with "Locator" added, so "Abc" is
            // looked up as "AbcLocator". A name too long for the buffer is cut short and does not
            // overrun it.
            std::snprintf(locatorName, sizeof(locatorName), "%sLocator", name);
            const tWorldObjectEntry* locator = environment->FindWorldLocator(HashName(locatorName));
            cBaseItem* item = environment->FindItemToSpawn(name);
            // A collectible needs both a place and an item. If one is missing it is skipped and
            // the rest still follow.
            if (locator == nullptr || item == nullptr) continue;
            cPropCreationParams params;
            params.mInstanceId = environment->AllocateDynamicInstanceId(environment->GetLocalPlayerIndex());
            params.mPosition = locator->mPosition;
            params.mRotation = locator->mRotation;
            params.mItemDefinition = item;
            params.mName.Set(name);
            params.mFlags = cMissionSpawnItem::CREATION_NOT_INTERACTIVE;
            // The first -1 is the category and the second asks for the item's own texture. The
            // true switches the physics off.
            SendCreation(*environment, params, *item, -1, -1, 0x80, true, __LINE__);
        }
    }
    cAIManager* ai = AIOf(scene);
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    // Only the rescued state seats her; in another state the method ends here.
    if (safeHouse == nullptr || safeHouse->GetSurvivorState(HashName("srv_tundra")) != STATE_RESCUED) return;
    const tWorldObjectEntry* seat = environment->FindWorldLocator(HashName("tundrasit_location"));
    if (seat == nullptr) return;
    const QUAT& q = seat->mRotation;
    // Worked out as for command 41, because the spawn event takes a heading and not a full
    // rotation.
    const float heading = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    cSpawnNPCBroadcastEvent spawn("srv_tundra", seat->mPosition, heading, SAFEHOUSE_BEHAVIOUR);
    // Sent to this machine only, as the trophies' requests are.
    spawn.mRoutingMode = BROADCAST_LOCAL_ONLY;
    Send(scene, spawn, __LINE__);
}
