// Prop utility operations: highlight marks, dispensed props and the stuck-prop list.
#include "source/common/ai/environmentmanager/proputilities.h"

#include <cstring>

#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// Moves props in and out of the places that refer to them: an actor's attachment entries, the
// interaction lists, the stuck list, the players' mission slots and a dispensing machine's outlet.
// The functions do not build on each other's results and keep no state here; they change the lists
// and props handed to them, and reach held objects and impulses through the prop reaction
// services. The fixed arrays stay packed, so a removal closes the gap and the count marks the end
// of the live entries. The rest answers questions about held items, gifts and obstacles, and hands
// queued dialogue to the players' records.
bool ActorHeldPropIs(cGameActor* actor, int32_t nameIndex) {
    if (actor == nullptr) return false;
    const cDynamicProp* held = GetPropReactionServices().GetHeldObject(*actor);
    return held != nullptr && IsItemNameOfKind(held->GetItemNameHash(), nameIndex);
}

// Without a posed model of at least 16 nodes the item starts at the machine's own position and
// goes out along world +Z. The position is set before the impulses, so the throw begins at the
// outlet.
void EjectDispensedProp(cDynamicProp* machine, cDynamicProp* item, float tossStrength) {
    if (machine == nullptr || item == nullptr || machine->mTransform == nullptr) return;
    COORD3 start = machine->mTransform->mPosition;
    COORD3 direction(0.0f, 0.0f, 1.0f);
    const cTransModel* instance = machine->mModelInstance;
    if (instance != nullptr && instance->GetPose() != nullptr && instance->GetNumNodes() > DISPENSE_NODE) {
        const MATRIX44& node = instance->GetPose()[DISPENSE_NODE];
        start = node.GetTranslation();
        // Column 2 of the node matrix is its Z axis. Its vertical part matters only to the slot
        // machine offset, because the throw below uses x and z alone.
        direction = COORD3(node.At(0, 2), node.At(1, 2), node.At(2, 2));
        if (IsSlotMachineItem(machine->mItemDef) || IsSlotMachineHugeItem(machine->mItemDef))
            start = start + direction * SLOT_MACHINE_DISPENSE_OFFSET;
    }
    item->SetPosition(start);
    // With a toss strength of 1, s is 1.5: a level axis along +Z gives an impulse of (0, 3.375,
    // 0.375), and the spin about x stays within 0.075 either way.
    const float s = DISPENSE_TOSS_SCALE * tossStrength;
    cPropReactionServices& physics = GetPropReactionServices();
    // The throw is always up and out; only the axis's level part says which way is out.
    physics.ApplyLinearImpulse(*item, COORD3(direction.x * 0.25f * s, 2.25f * s, direction.z * 0.25f * s));
    // Drawn one after the other: the order is part of what peers replay.
    const float r1 = RandomFloatRange(-0.05f, 0.05f);
    const float r2 = RandomFloatRange(-0.01f, 0.01f);
    const float r3 = RandomFloatRange(-0.05f, 0.05f);
    physics.ApplyAngularImpulse(*item, COORD3(r1 * s, r2 * s, r3 * s));
    const float now = item->mScene != nullptr ? item->mScene->GetElapsedSeconds() : 0.0f;
    item->mSettleTime = now + DISPENSE_SETTLE_SECONDS;
}

// The pointer is replaced before any check, so null clears the highlight and a prop without a
// control word is still stored. Only the new prop is marked; the marks on the one highlighted
// before are not touched here.
void SetHighlightedProp(cDynamicProp*& highlighted, uint32_t actorControlWord, cDynamicProp* prop) {
    highlighted = prop;
    if (prop == nullptr || prop->mControl == nullptr) return;
    const int32_t player = static_cast<int32_t>(actorControlWord & CONTROL_OWNER_BITS);
    if (player == CONTROL_NOBODY_PLAYER || player > 3) return;
    SetRenderLayerBits(*prop->mControl, player, 2, true);
}

// Takes out the first entry for the prop and keeps the order of the rest: removing B from A, B, C
// moves C to index 1, resets slot 2 and leaves a count of 2. An entry marked to die on release has
// its kill requested while it is still listed.
void cEnvironmentManager::RemoveStuckProp(tStuckPropList& list, cDynamicProp* prop) {
    if (prop == nullptr) return;
    for (int32_t i = 0; i < list.mCount && i < tStuckPropList::MAX_STUCK_PROPS; ++i) {
        if (list.mEntries[i].mProp != prop) continue;
        if (list.mEntries[i].mKillOnRelease) KillProp(prop, tStuckPropList::KILL_DELAY, true, true);
        for (int32_t j = i + 1; j < list.mCount && j < tStuckPropList::MAX_STUCK_PROPS; ++j)
            list.mEntries[j - 1] = list.mEntries[j];
        --list.mCount;
        list.mEntries[list.mCount] = tStuckProp{};
        break;
    }
    // An unlisted prop may still carry the mark from a list that lost it: it goes in any case.
    if (prop->mTransform != nullptr) prop->mTransform->mFlag2 &= ~tStuckPropList::FLAG2_STUCK;
}

// An actor without an attachment record gets nothing. The test for a prop already in hand comes
// before the exclusive branch, so it refuses exclusive attachments too.
bool AttachPropToActor(cAttachmentManager* manager, cGameActor* actor, cDynamicProp* prop, bool exclusive) {
    tActorAttachments* attachments = manager != nullptr ? manager->GetAttachments(actor) : nullptr;
    if (attachments == nullptr || prop == nullptr) return false;
    // One prop in the hand at a time.
    if (attachments->HasKind(tActorAttachments::KIND_HELD_PROP)) return false;
    cDynamicPropExtension* extension = prop->GetExtension();
    // The exclusive prop has a field of its own: the entries, the current attachment and the hand
    // slot stay as they were, and no bone is assigned.
    if (exclusive) {
        attachments->mExclusive = tPropHandle::Of(prop);
        if (extension != nullptr) extension->mParentLink.mParent.SetActor(actor);
        return true;
    }
    for (tActorAttachments::tEntry& entry : attachments->mEntries) {
        if (entry.IsUsed()) continue;
        entry.mProp = tPropHandle::Of(prop);
        entry.mKind = tActorAttachments::KIND_HELD_PROP;
        attachments->mCurrent = entry.mProp;
        if (extension != nullptr) extension->mParentLink.mParent.SetActor(actor);
        attachments->mHandSlot = entry.mProp;
        // A prop taken in hand goes to the right hand's prop bone.
        actor->GetStatusInfo().SetHeldObjectByBone(prop, BONE_RIGHT_HAND_PROP);
        return true;
    }
    // With every entry used, nothing has been changed by the time this is reached.
    return false;
}

// The count is clamped to the array before use. The current and last used references are cleared
// even when the prop has no entry, since either may outlive it.
void RemoveFromInteractionList(tInteractionList* list, const cDynamicProp* prop) {
    if (list == nullptr || prop == nullptr) return;
    const int32_t count = list->mCount < tInteractionList::MAX_ENTRIES ? list->mCount : tInteractionList::MAX_ENTRIES;
    for (int32_t i = 0; i < count; ++i) {
        if (list->mEntries[i] != prop) continue;
        for (int32_t j = i + 1; j < count; ++j) list->mEntries[j - 1] = list->mEntries[j];
        list->mEntries[count - 1] = nullptr;
        --list->mCount;
        // The sent count follows the entry count down but stops at zero: three entries with two
        // sent become two with one sent.
        if (list->mSentCount > 0) --list->mSentCount;
        break;
    }
    if (list->mCurrent == prop) list->mCurrent = nullptr;
    if (list->mLastUsed == prop) list->mLastUsed = nullptr;
}

void RemoveFromInteractionLists(cOnlineAI* online, const cDynamicProp* prop) {
    if (online == nullptr) return;
    for (int32_t player = 0; player < cOnlineAI::NUM_PLAYERS; ++player)
        RemoveFromInteractionList(online->GetInteractionList(player), prop);
}

// A weapon's prop may hang on another prop. The player is told of the mission prop itself, while
// the announcement and the destruction go to the parent when there is one. Destruction comes last
// because the notices still use the pointers.
void ReleaseMissionProps(cMissionManager* missions, cAIManager& ai, cEnvironmentManager& environment) {
    if (missions == nullptr) return;
    cScene* scene = ai.GetScene();
    for (int32_t player = 0; player < cMissionManager::NUM_PLAYER_PROPS; ++player) {
        cDynamicProp* prop = missions->GetPlayerProp(player);
        if (prop == nullptr) continue;
        // The slot is emptied first: the prop is gone before anything it tells can ask for it.
        missions->SetPlayerProp(player, nullptr);
        // Without a scene the actor is null, and the release is still announced.
        cGameActor* actor = scene != nullptr ? scene->GetPlayer(player) : nullptr;
        ai.NotifyPropReleased(actor, prop, 0);
        cDynamicProp* going = prop;
        cDynamicPropExtension* extension = prop->GetExtension();
        if (cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr) {
            if (cDynamicProp* parent = weapon->mParentLink.mParent.GetProp()) going = parent;
        }
        ai.OnNotify183(going);
        environment.DestroyPropByPointer(going);
    }
}

// Lines are copied out before the conversations are dropped, as dropping empties the queue they
// are read from. A line whose speaker has no online record goes undelivered without a log; a full
// record is logged.
void FlushDialogueQueue(cDialogueManager* dialogue, cOnlineAI* online) {
    if (dialogue == nullptr) return;
    for (int32_t i = 0; i < dialogue->GetNumQueuedLines(); ++i) {
        const tQueuedDialogueLine& line = dialogue->GetQueuedLine(i);
        tOnlinePlayerRecord* record = online != nullptr ? online->GetPlayerRecord(line.mSpeaker) : nullptr;
        if (record != nullptr && !record->AddLine(line.mLine))
            dbLog("FlushDialogueQueue: player %d's record is full; line 0x%x is not delivered\n", line.mSpeaker,
                  line.mLine);
    }
    // Each conversation leaves its player's list as it goes.
    dialogue->DropQueuedConversations();
}

bool TakePendingTargetPosition(cGun* weapon, COORD3& out) {
    if (weapon == nullptr) return false;
    const cZombieInfo* zombie = weapon->mPendingTarget.Get();
    // Cleared before the zombie is tested, so a target that no longer resolves is used up as well
    // and is not tried again on the next call.
    weapon->mPendingTarget.Clear();
    if (zombie == nullptr) return false;
    out = zombie->GetPosition() + COORD3(0.0f, PENDING_TARGET_RAISE, 0.0f);
    // Such a zombie keeps the raised position, for example y 2.0 becomes 3.0, and the holder's aim
    // request is left as it is. Otherwise the bone's place replaces the raised one entirely, with
    // no raise added.
    if (zombie->IsFlag45Bit0()) return true;
    if (const MATRIX44* bone = zombie->GetBoneMatrix(PENDING_TARGET_BONE)) out = bone->GetTranslation();
    if (cGameActor* holder = weapon->GetParentActor()) holder->GetStatusInfo().mAimRequested = false;
    return true;
}

namespace {

// Null when the actor has no scene or the scene no AI manager. WouldAcceptGift takes null to mean
// that no mission stands in the way.
const cMissionManager* MissionsOf(const cGameActor& actor) {
    const cAIManager* ai = actor.mGameScene != nullptr ? actor.mGameScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

}  // namespace

// The first actor receives and the other one holds the gift. Mission state is looked up for each
// separately, and the table of gifts is consulted only after the item and both actors have passed.
bool WouldAcceptGift(const cGameActor* actor, cGameActor* other, const uint8_t (&given)[12]) {
    static_assert(NUM_GIFT_ITEMS == 12, "one given byte per gift");
    if (actor == nullptr || other == nullptr) return false;
    const cDynamicProp* held = GetPropReactionServices().GetHeldObject(*other);
    if (held == nullptr) return false;
    const cWeaponItem* weapon = held->mItemDef != nullptr ? held->mItemDef->As<cWeaponItem>() : nullptr;
    const cMissionManager* missions = MissionsOf(*actor);
    if (actor->mSkeletonKind != GIFT_SKELETON_KIND || weapon == nullptr ||
        (missions != nullptr && !missions->HasNoType5Mission()))
        return false;
    const cMissionManager* otherMissions = MissionsOf(*other);
    if (!weapon->mGiftable || (otherMissions != nullptr && otherMissions->FindMissionOfType5())) return false;
    return IsNewGift(weapon->GetName(), given);
}

int32_t FindModelMeshIndex(const cModel& model, const char* name) { return model.FindMeshIndex(name); }

// Compares the item definition's name, or the prop's own name when it has no definition. The match
// is exact, including case; a null name is no match.
bool IsKeptHeldProp(const cDynamicProp& held) {
    const char* item = held.mItemDef != nullptr ? held.mItemDef->GetName() : held.GetName();
    return item != nullptr && std::strcmp(item, KEPT_HELD_ITEM) == 0;
}

// The point's height is ignored: with feet at y 2.0 and a point at y 5.0, both ends of the ray lie
// at 2.35.
bool IsPropBetweenActorAndPoint(const cGameActor* actor, const COORD3& point) {
    if (actor == nullptr) return false;
    const COORD3& feet = actor->GetPosition();
    const COORD3 from(feet.x, feet.y + PROP_BETWEEN_RAY_HEIGHT, feet.z);
    const COORD3 to(point.x, from.y, point.z);
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit) || hit.mObject == nullptr) return false;
    // The type is tested before the cast, because the owner pointer is a prop only for bodies of
    // this type.
    if (hit.mObject->mType != cWorldCollisionListener::TYPE_PROP) return false;
    const auto* prop = static_cast<const cProp*>(hit.mObject->mOwner);
    return prop != nullptr && prop->IsDynamic();
}
