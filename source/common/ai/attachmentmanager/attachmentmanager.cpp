/*
 * Keeps the links between an actor and what it holds, carries, drives, pushes or rides, and
 * between a parent prop and its children, consistent at both ends. The OnNotify deliveries at the
 * bottom turn raw words and cProp pointers into typed ones and hand them to an attach or detach
 * method. Attaching first asks FreeEntryFor for a place in the actor's list, then writes the
 * entry, the status handles and the prop's parent; detaching finds the entry with FindEntry and
 * undoes the same things. Both sides stop before touching the status when a linked object's entry
 * is refused or not found, so the entry list decides and the status handles follow it.
 * IsEverythingAttached reads the same entries to tell whether the attached props are fully
 * created.
 */
#include "source/common/ai/attachmentmanager/attachmentmanager.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

using tEntry = tActorAttachments::tEntry;

namespace {

// The rope between poles: the item kind whose props stay linked to what they hang on.
constexpr int32_t VELVET_ROPE_KIND = 332;
// Ties the number to the item table at compile time: if the table gives this name another kind,
// the build stops instead of the rope rule in OnActorTakesObject applying to the wrong props.
static_assert(FindItemKind(HashName("VelvetRope")) == VELVET_ROPE_KIND);

// The check must come before the static_cast, which does not test the type itself. A prop that is
// not dynamic becomes null here, and the methods the deliveries call return on a null prop.
cDynamicProp* DynamicOf(cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}
// The raisers pass props as their cProp.
cDynamicProp* PropOf(tAIWord word) { return DynamicOf(reinterpret_cast<cProp*>(word)); }
// The word is taken as a cGameActor pointer without a test, so the raiser must pass exactly that
// type. A null actor passes through and is turned away by GetAttachments.
cGameActor* ActorOf(tAIWord word) { return reinterpret_cast<cGameActor*>(word); }

cDynamicPropExtension* ExtensionOf(const cDynamicProp* prop) {
    return prop != nullptr ? prop->GetExtension() : nullptr;
}

// Expects a prop that is not null; PropReady tests that first. A prop without a transform counts
// as not stowed.
bool IsStowed(const cDynamicProp* prop) {
    return prop->mTransform != nullptr && (prop->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN) != 0;
}

}  // namespace

// ---- Hold slots ----

cDynamicProp* ReleaseHeldObject(cGameActor* actor, cDynamicProp* object) {
    if (actor != nullptr) actor->GetStatusInfo().ReleaseHeldObject(object);
    // The object comes back even without an actor, so the result does not tell whether a slot was
    // cleared.
    return object;
}

void SetHeldObjectByBone(cGameActor* actor, cDynamicProp* object) {
    if (actor != nullptr && object != nullptr) actor->GetStatusInfo().SetHeldObjectByBone(object, object->mAttachBone);
}

cAttachmentManager* ActorAttachments(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetAttachmentManager() : nullptr;
}

// ---- Entries ----

cGameActor* cAttachmentManager::GetActor(int32_t index) const {
    const cScene* scene = GetScene();
    if (scene == nullptr || index < 0 || index >= NUM_ACTORS) return nullptr;
    // The flat index covers players first and then NPC slots: 3 gives player 3, 4 gives NPC slot 0
    // and 13 gives NPC slot 9. The second argument picks the group, 0 for players and 1 for NPCs.
    return index < NUM_PLAYERS ? scene->GetPlayerOrNPC(index, 0) : scene->GetPlayerOrNPC(index - NUM_PLAYERS, 1);
}

// Looks for a free place and for a reason to refuse in one pass. With a prop given, entries are
// compared by prop, otherwise by actor.
int32_t cAttachmentManager::FreeEntryFor(const tActorAttachments& attachments, int32_t kind, const cDynamicProp* prop,
                                         const cGameActor* actor, bool single) {
    int32_t free = -1;
    for (int32_t i = 0; i < tActorAttachments::NUM_ENTRIES; ++i) {
        const tEntry& entry = attachments.mEntries[i];
        if (!entry.IsUsed()) {
            // Only the first free index is remembered and the scan goes on, because a matching
            // entry may lie behind it. With entry 0 free and the same prop in entry 2, free
            // becomes 0 but the answer is still -1.
            if (free < 0) free = i;
            continue;
        }
        if (entry.mKind != kind) continue;
        const bool same = prop != nullptr ? entry.mProp.Get() == prop : entry.mActor.Get() == actor;
        // With single set, one entry of the kind is enough to refuse, whatever object it holds;
        // without it, only the same object refuses.
        if (same || single) return -1;
    }
    // Still -1 here when every entry is used.
    return free;
}

// The answer points into the actor's live list, so callers clear the entry through it. One of prop
// and actor must be set: with both null, an entry of the kind whose actor handle resolves to null
// would match. The callers test this beforehand.
tEntry* cAttachmentManager::FindEntry(tActorAttachments& attachments, int32_t kind, const cDynamicProp* prop,
                                      const cGameActor* actor) {
    for (tEntry& entry : attachments.mEntries) {
        if (!entry.IsUsed() || entry.mKind != kind) continue;
        if (prop != nullptr ? entry.mProp.Get() == prop : entry.mActor.Get() == actor) return &entry;
    }
    return nullptr;
}

// The public lookups for props end here. The null test on prop matters because FindEntry would
// otherwise switch to comparing actors.
bool cAttachmentManager::Find(cGameActor* actor, int32_t kind, const cDynamicProp* prop, tEntry* out) const {
    tActorAttachments* attachments = GetAttachments(actor);
    if (attachments == nullptr || prop == nullptr) return false;
    const tEntry* entry = FindEntry(*attachments, kind, prop, nullptr);
    // The caller gets a copy, so changing it does not change the list; on a miss, out keeps what
    // it had.
    if (entry != nullptr && out != nullptr) *out = *entry;
    return entry != nullptr;
}

bool cAttachmentManager::FindAttachedActor(cGameActor* actor, const cGameActor* other, tEntry* out) const {
    tActorAttachments* attachments = GetAttachments(actor);
    if (attachments == nullptr || other == nullptr) return false;
    const tEntry* entry = FindEntry(*attachments, tActorAttachments::KIND_ACTOR, nullptr, other);
    if (entry != nullptr && out != nullptr) *out = *entry;
    return entry != nullptr;
}

bool cAttachmentManager::FindAttachment(cGameActor* actor, const cDynamicProp* prop, tEntry* out) const {
    return Find(actor, tActorAttachments::KIND_PROP, prop, out);
}
bool cAttachmentManager::FindAttachedVehicle(cGameActor* actor, const cDynamicProp* vehicle, tEntry* out) const {
    return Find(actor, tActorAttachments::KIND_VEHICLE, vehicle, out);
}
// This lookup and the next two search for KIND_PUSHABLE, KIND_ROLLABLE and KIND_CANNON, the same
// kinds that AttachLinked writes and DetachLinked removes.
bool cAttachmentManager::FindAttachmentKind4(cGameActor* actor, const cDynamicProp* pushable, tEntry* out) const {
    return Find(actor, tActorAttachments::KIND_PUSHABLE, pushable, out);
}
bool cAttachmentManager::FindAttachmentKind5(cGameActor* actor, const cDynamicProp* object, tEntry* out) const {
    return Find(actor, tActorAttachments::KIND_ROLLABLE, object, out);
}
bool cAttachmentManager::FindAttachmentKind6(cGameActor* actor, const cDynamicProp* object, tEntry* out) const {
    return Find(actor, tActorAttachments::KIND_CANNON, object, out);
}

// Stops at the first entry of the kind and answers what its handle resolves to. That is enough for
// its two callers, since AttachLinked allows one rollable and one cannon per actor.
cDynamicProp* cAttachmentManager::FirstOfKind(cGameActor* actor, int32_t kind) const {
    const tActorAttachments* attachments = GetAttachments(actor);
    if (attachments == nullptr) return nullptr;
    for (const tEntry& entry : attachments->mEntries)
        if (entry.IsUsed() && entry.mKind == kind) return entry.mProp.Get();
    return nullptr;
}
bool cAttachmentManager::CarriesItemNamed(cGameActor* player, uint32_t itemNameHash) const {
    const tActorAttachments* attachments = player != nullptr && player->IsPlayer() ? GetAttachments(player) : nullptr;
    // A hash of 0 is refused here, so it can never match an item.
    if (attachments == nullptr || itemNameHash == 0) return false;
    for (const tEntry& entry : attachments->mEntries) {
        const cDynamicProp* prop = entry.IsUsed() ? entry.mProp.Get() : nullptr;
        // The entry's kind is not looked at: a vehicle or pushable made from that item counts as
        // much as a held prop. Props without an item definition are passed over.
        if (prop != nullptr && prop->mItemDef != nullptr && prop->mItemDef->GetNameHash() == itemNameHash) return true;
    }
    return false;
}
cDynamicProp* cAttachmentManager::GetKind5Object(cGameActor* actor) const {
    return FirstOfKind(actor, tActorAttachments::KIND_ROLLABLE);
}
cDynamicProp* cAttachmentManager::GetKind6Object(cGameActor* actor) const {
    return FirstOfKind(actor, tActorAttachments::KIND_CANNON);
}

// Reads only the parent's slots, not the child's link back. A parent without an extension or
// without slots has no children.
bool cAttachmentManager::FindChildProp(cDynamicProp* parent, const cDynamicProp* child) const {
    cDynamicPropExtension* extension = ExtensionOf(parent);
    tParentLink* slots = extension != nullptr ? extension->GetAttachSlots() : nullptr;
    if (slots == nullptr || child == nullptr) return false;
    for (int32_t i = 0; i < extension->GetNumAttachSlots(); ++i)
        if (slots[i].mChild.GetProp() == child) return true;
    return false;
}

int32_t cAttachmentManager::CountAttachedProps(cDynamicProp* parent) {
    cDynamicPropExtension* extension = ExtensionOf(parent);
    tParentLink* slots = extension != nullptr ? extension->GetAttachSlots() : nullptr;
    if (slots == nullptr) return 0;
    int32_t count = 0;
    // The whole array is read, because DetachDynamicProps clears slots in place and can leave gaps
    // between filled ones.
    for (int32_t i = 0; i < extension->GetNumAttachSlots(); ++i)
        if (slots[i].mChild.GetProp() != nullptr) ++count;
    return count;
}

// ---- Attaching ----

void cAttachmentManager::OnActorCarryStart(cGameActor* actor, cGameActor* other) {
    tActorAttachments* attachments = GetAttachments(actor);
    if (attachments == nullptr || other == nullptr) return;
    // The last argument makes this a single kind: an actor that already carries someone is
    // refused, even for a different actor.
    const int32_t free = FreeEntryFor(*attachments, tActorAttachments::KIND_ACTOR, nullptr, other, true);
    if (free < 0) return;
    tEntry& entry = attachments->mEntries[free];
    entry.mActor = tActorHandle::Of(other);
    entry.mKind = tActorAttachments::KIND_ACTOR;
    // The link is kept at both ends, the carrier on the carried actor and the carried actor on the
    // carrier. OnActorCarryEnd must clear each of these fields again.
    cActorStatusInfo& carried = other->GetStatusInfo();
    carried.mCarrier = tActorHandle::Of(actor);
    carried.mCarried = true;
    actor->GetStatusInfo().mCarriedActor = tActorHandle::Of(other);
    // Posted after both ends are written, so the links are in place when the event goes out; a
    // refused carry returned earlier and posts nothing.
    broadcasthandlers::PostAVEvent(GetScene(), AV_CARRY_START, {reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(other)});
}

// Takes the prop from whatever has it, writes the entry and parent, and puts it into the hand. The
// entry part is skipped when free is -1 or the prop has no extension, since the extension is what
// stores the parent.
void cAttachmentManager::OnActorTakesObject(cGameActor* actor, cDynamicProp* prop) {
    tActorAttachments* attachments = GetAttachments(actor);
    if (attachments == nullptr || prop == nullptr) return;
    // Held already or no room in the list: no new entry, but the prop still goes into the hand.
    const int32_t free = FindAttachment(actor, prop)
                             ? -1
                             : FreeEntryFor(*attachments, tActorAttachments::KIND_PROP, prop, nullptr, false);
    cDynamicPropExtension* extension = prop->GetExtension();
    if (free >= 0 && extension != nullptr) {
        // Out of another actor's hands, or off the prop it hangs on, before this entry is written.
        cGameActor* holder = extension->GetParentActor();
        // OnPendingPickup clears the old holder's entry, the prop's parent and the old holder's
        // hold slot. When there is no other holder, the prop may instead hang on a parent prop,
        // which the second branch handles.
        if (holder != nullptr && holder != actor) {
            OnPendingPickup(holder, prop);
        } else if (cDynamicProp* parent = extension->mParentLink.mParent.GetProp()) {
            DetachDynamicProps(parent, prop);
            // A rope keeps its remaining props linked to its poles.
            if (cDynamicPropExtension* own = IsActorOfKind(parent, VELVET_ROPE_KIND) ? parent->GetExtension() : nullptr)
                own->NotifyChildren();
        }
        extension->NotifyChildren();
        tEntry& entry = attachments->mEntries[free];
        entry.mProp = tPropHandle::Of(prop);
        entry.mKind = tActorAttachments::KIND_PROP;
        // Has to follow the release from the old holder: OnPendingPickup calls ClearParent, which
        // would wipe the new parent if it ran later.
        extension->SetParent(actor);
    }
    SetHeldObjectByBone(actor, prop);
}

// The shared way in for vehicles, pushables, rollables and cannons. The entry is written first,
// then the status handle and the parent that belong to the kind; DetachLinked is its counterpart,
// so a field set here needs its reset there.
void cAttachmentManager::AttachLinked(cGameActor* actor, cDynamicProp* object, int32_t kind) {
    tActorAttachments* attachments = GetAttachments(actor);
    if (attachments == nullptr || object == nullptr) return;
    // One object of each of these kinds at a time.
    const int32_t free = FreeEntryFor(*attachments, kind, object, nullptr, true);
    // Leaving before any write keeps the status handles on the object attached earlier.
    if (free < 0) return;
    tEntry& entry = attachments->mEntries[free];
    entry.mProp = tPropHandle::Of(object);
    entry.mKind = kind;
    cActorStatusInfo& status = actor->GetStatusInfo();
    cDynamicPropExtension* extension = object->GetExtension();
    switch (kind) {
        // The entry and status handle are written even when the parent is not set, so an NPC, or a
        // player joining a vehicle that already has a parent, is attached without owning it.
        // DetachLinked compares the parent for this reason.
        case tActorAttachments::KIND_VEHICLE: {
            // A vehicle another actor already parents keeps that parent.
            if (extension != nullptr && actor->mRole == ROLE_PLAYER && extension->GetParentActor() == nullptr)
                extension->SetParent(actor);
            status.mAttachedVehicle = entry.mProp;
            // The drive record starts from its defaults, so nothing from an earlier vehicle
            // carries over.
            status.mDrive = cActorStatusInfo::tDriveRecord{};
            break;
        }
        // Of the linked kinds, only the pushable also goes into a hold slot, so its detach has to
        // release that slot too.
        case tActorAttachments::KIND_PUSHABLE:
            status.mAttachedPushable = entry.mProp;
            if (extension != nullptr) extension->SetParent(actor);
            SetHeldObjectByBone(actor, object);
            break;
        // Both kinds take the actor as parent without asking for an earlier one; they differ only
        // in the status handle they fill.
        case tActorAttachments::KIND_ROLLABLE:
        case tActorAttachments::KIND_CANNON:
            if (extension != nullptr) extension->SetParent(actor);
            (kind == tActorAttachments::KIND_ROLLABLE ? status.mAttachedRollable : status.mAttachedCannon) = entry.mProp;
            break;
        default: break;
    }
}

void cAttachmentManager::OnActorAttachVehicle(cGameActor* actor, cDynamicProp* vehicle) {
    AttachLinked(actor, vehicle, tActorAttachments::KIND_VEHICLE);
}
void cAttachmentManager::OnActorAttachPushable(cGameActor* actor, cDynamicProp* pushable) {
    AttachLinked(actor, pushable, tActorAttachments::KIND_PUSHABLE);
}
void cAttachmentManager::OnActorAttachKind5(cGameActor* actor, cDynamicProp* object) {
    AttachLinked(actor, object, tActorAttachments::KIND_ROLLABLE);
}
void cAttachmentManager::OnActorAttachKind6(cGameActor* actor, cDynamicProp* object) {
    AttachLinked(actor, object, tActorAttachments::KIND_CANNON);
}

// Marks the approach only: it stores a handle and sets the pusher but writes no entry, which is
// left to OnActorAttachPushable. An actor already attached to this pushable is refused.
void cAttachmentManager::OnActorApproachPushable(cGameActor* actor, cDynamicProp* pushable) {
    // GetAttachments serves here as the test for a usable actor, covering null and slots out of
    // range, so the actor can be dereferenced below.
    if (GetAttachments(actor) == nullptr || pushable == nullptr || FindAttachmentKind4(actor, pushable)) return;
    actor->GetStatusInfo().mPushableApproach = tPropHandle::Of(pushable);
    cDynamicPropExtension* extension = pushable->GetExtension();
    if (cPushable* object = extension != nullptr ? extension->AsPushable() : nullptr) object->SetPusher(actor, false);
}

// Links the child into the parent's first empty slot and the parent into the child. The
// FindChildProp test keeps a child from taking two slots of the same parent.
void cAttachmentManager::OnPropAttachProp(cDynamicProp* parent, cDynamicProp* child) {
    cDynamicPropExtension* extension = ExtensionOf(parent);
    tParentLink* slots = extension != nullptr ? extension->GetAttachSlots() : nullptr;
    if (slots == nullptr || child == nullptr || FindChildProp(parent, child)) return;
    for (int32_t i = 0; i < extension->GetNumAttachSlots(); ++i) {
        if (slots[i].mChild.GetProp() != nullptr) continue;
        slots[i].mChild.SetProp(child);
        // A child without an extension has nowhere to store its parent, so the link is then known
        // from the parent's slot alone.
        if (cDynamicPropExtension* own = child->GetExtension()) own->mParentLink.mParent.SetProp(parent);
        return;
    }
    // A full parent keeps what it has: the child stays where it is.
    dbPrintf("cAttachmentManager: no free attachment slot on %s for %s\n", parent->GetName(), child->GetName());
}

// ---- Detaching ----

void cAttachmentManager::OnActorCarryEnd(cGameActor* actor, cGameActor* other) {
    tActorAttachments* attachments = GetAttachments(actor);
    tEntry* entry = attachments != nullptr && other != nullptr
                        ? FindEntry(*attachments, tActorAttachments::KIND_ACTOR, nullptr, other)
                        : nullptr;
    // Without a matching entry nothing is cleared and no event is posted, so ending a carry twice
    // has no second effect.
    if (entry == nullptr) return;
    *entry = tEntry{};
    cActorStatusInfo& carried = other->GetStatusInfo();
    carried.mCarrier.Clear();
    carried.mCarried = false;
    actor->GetStatusInfo().mCarriedActor.Clear();
    broadcasthandlers::PostAVEvent(GetScene(), AV_CARRY_END, {reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(other)});
}

// Undoes a hold completely: entry, parent and hold slot. Besides its own delivery, it serves
// OnActorTakesObject, to free a prop from its old holder, and OnObjectRemoved.
void cAttachmentManager::OnPendingPickup(cGameActor* actor, cDynamicProp* prop) {
    tActorAttachments* attachments = GetAttachments(actor);
    tEntry* entry =
        attachments != nullptr && prop != nullptr ? FindEntry(*attachments, tActorAttachments::KIND_PROP, prop, nullptr) : nullptr;
    // A prop that went into the hand without an entry, as OnActorTakesObject allows with a full
    // list, is left there by this return. OnObjectRemoved therefore clears the hold slots itself.
    if (entry == nullptr) return;
    *entry = tEntry{};
    if (cDynamicPropExtension* extension = prop->GetExtension()) extension->ClearParent();
    ReleaseHeldObject(actor, prop);
}

// Removes the entry of one linked object and resets what AttachLinked set for its kind. An object
// that is not attached under that kind changes nothing, so callers need not look it up first.
void cAttachmentManager::DetachLinked(cGameActor* actor, cDynamicProp* object, int32_t kind) {
    tActorAttachments* attachments = GetAttachments(actor);
    tEntry* entry = attachments != nullptr && object != nullptr ? FindEntry(*attachments, kind, object, nullptr) : nullptr;
    if (entry == nullptr) return;
    *entry = tEntry{};
    cActorStatusInfo& status = actor->GetStatusInfo();
    cDynamicPropExtension* extension = object->GetExtension();
    switch (kind) {
        case tActorAttachments::KIND_VEHICLE: {
            // Only the actor that is the vehicle's parent clears it; another attached rider
            // leaving must not take the parent away.
            if (extension != nullptr && extension->GetParentActor() == actor) extension->ClearParent();
            status.mAttachedVehicle.Clear();
            // The raw pointer is dropped only if it is this object's vehicle. The controller's
            // vehicle and the vehicle state below are reset in either case.
            if (status.mVehicle != nullptr && extension != nullptr && status.mVehicle == extension->AsVehicle())
                status.mVehicle = nullptr;
            actor->GetController().SetVehicle(nullptr);
            status.mVehicleState = 0;
            break;
        }
        case tActorAttachments::KIND_PUSHABLE:
            if (extension != nullptr) extension->ClearParent();
            status.mAttachedPushable.Clear();
            ReleaseHeldObject(actor, object);
            break;
        case tActorAttachments::KIND_ROLLABLE:
        case tActorAttachments::KIND_CANNON:
            if (extension != nullptr) extension->ClearParent();
            (kind == tActorAttachments::KIND_ROLLABLE ? status.mAttachedRollable : status.mAttachedCannon).Clear();
            break;
        default: break;
    }
}

void cAttachmentManager::OnActorDetachVehicle(cGameActor* actor, cDynamicProp* vehicle) {
    DetachLinked(actor, vehicle, tActorAttachments::KIND_VEHICLE);
}
void cAttachmentManager::OnActorDetachPushable(cGameActor* actor, cDynamicProp* pushable) {
    DetachLinked(actor, pushable, tActorAttachments::KIND_PUSHABLE);
}
void cAttachmentManager::OnActorDetachKind5(cGameActor* actor, cDynamicProp* object) {
    DetachLinked(actor, object, tActorAttachments::KIND_ROLLABLE);
}
void cAttachmentManager::OnActorDetachKind6(cGameActor* actor, cDynamicProp* object) {
    DetachLinked(actor, object, tActorAttachments::KIND_CANNON);
}

// Ends what OnActorApproachPushable began: it turns the actor, clears the approach handle and
// takes the pusher off. The entry list is not changed; OnActorDetachPushable does that.
void cAttachmentManager::OnActorTurnToPushable(cGameActor* actor, cDynamicProp* pushable) {
    if (GetAttachments(actor) == nullptr || pushable == nullptr) return;
    cDynamicPropExtension* extension = pushable->GetExtension();
    if (extension != nullptr) {
        actor->SetHeading(extension->GetOwnerHeading());
    } else if (pushable->mTransform != nullptr) {
        // Without an extension the heading comes from the prop's rotated z axis. A forward of (0,
        // 0, 1) gives atan2(0, 1) = 0, and (1, 0, 0) gives atan2(1, 0), about 1.57 radians, so
        // heading 0 faces along z and grows towards x.
        const COORD3 forward = pushable->mTransform->mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        actor->SetHeading(std::atan2(forward.x, forward.z));
    }
    actor->GetStatusInfo().mPushableApproach.Clear();
    if (cPushable* object = extension != nullptr ? extension->AsPushable() : nullptr) object->SetPusher(nullptr, false);
}

// Breaks the link on both sides, first in the parent's slots and then in the child.
void cAttachmentManager::DetachDynamicProps(cDynamicProp* parent, cDynamicProp* child) {
    if (parent == nullptr || child == nullptr) {
        dbPrintf("[Detach(DP,DP)]: missing parent or child prop\n");
        return;
    }
    dbPrintf("[Detach(DP,DP)]: parent: %s, child: %s\n", parent->GetName(), child->GetName());
    cDynamicPropExtension* extension = parent->GetExtension();
    tParentLink* slots = extension != nullptr ? extension->GetAttachSlots() : nullptr;
    // The slots test is in the loop condition, so a parent without slots skips the loop but still
    // reaches the child's side below. The loop does not stop at the first match and clears every
    // slot holding the child.
    for (int32_t i = 0; slots != nullptr && i < extension->GetNumAttachSlots(); ++i)
        if (slots[i].mChild.GetProp() == child) slots[i].mChild.Clear();
    child->DetachFromParent(parent);
}

// ---- Removal, leaving, readiness ----

void cAttachmentManager::OnObjectRemoved(cDynamicProp* prop) {
    if (prop == nullptr) return;
    // Every player and NPC slot is visited, because several actors can have entries for one prop,
    // such as riders of the same vehicle.
    for (int32_t index = 0; index < NUM_ACTORS; ++index) {
        cGameActor* actor = GetActor(index);
        if (actor == nullptr) continue;
        if (FindAttachment(actor, prop)) OnPendingPickup(actor, prop);
        // The kind the prop is attached under is not known here, so each linked kind is tried;
        // DetachLinked does nothing for those without an entry.
        DetachLinked(actor, prop, tActorAttachments::KIND_VEHICLE);
        cActorStatusInfo& status = actor->GetStatusInfo();
        // An approach has no entry, so no detach call would clear this handle.
        if (status.mPushableApproach.Get() == prop) status.mPushableApproach.Clear();
        DetachLinked(actor, prop, tActorAttachments::KIND_PUSHABLE);
        DetachLinked(actor, prop, tActorAttachments::KIND_ROLLABLE);
        DetachLinked(actor, prop, tActorAttachments::KIND_CANNON);
        // The hold slots keep no prop that is going, whichever way it came there.
        for (tPropHandle& slot : status.mHoldSlots)
            if (slot.Get() == prop) slot.Clear();
    }
}

// Releases the leaving player from a vehicle and from a rollable it is the parent of. Held props,
// pushables and cannons are not handled here.
void cAttachmentManager::OnPlayerLeaving(int32_t player) {
    const cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // While a minigame runs the links stay as they are. Without a scene, AI manager or minigame
    // manager this test does not stop the method.
    if (minigames != nullptr && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE) return;
    // The range must be tested against the players here, since GetActor also accepts NPC indices:
    // 5 would otherwise reach NPC slot 1.
    cGameActor* actor = player >= 0 && player < NUM_PLAYERS ? GetActor(player) : nullptr;
    if (actor == nullptr) return;
    cActorStatusInfo& status = actor->GetStatusInfo();
    if (status.mVehicle != nullptr) status.mVehicle->RemovePassenger(actor, true);
    cDynamicProp* ridden = GetKind5Object(actor);
    cDynamicPropExtension* extension = ExtensionOf(ridden);
    if (extension != nullptr && extension->GetParentActor() == actor) DetachLinked(actor, ridden, tActorAttachments::KIND_ROLLABLE);
}

// An empty handle or a stowed prop counts as ready, so neither can hold up the start of a level.
bool cAttachmentManager::PropReady(int32_t actorIndex, const cDynamicProp* prop) {
    if (prop == nullptr || IsStowed(prop)) return true;
    // A prop without a transform reads as 0 and is therefore not ready.
    const uint32_t flag2 = prop->mTransform != nullptr ? prop->mTransform->mFlag2 : 0u;
    // All bits of the mask must be set, not just one: with the mask 0xf, 0x1f passes, while 0x17
    // leaves 0x7 and fails.
    if ((flag2 & FLAG2_CREATED) == FLAG2_CREATED) return true;
    if (gLoadLog) {
        dbPrintf("WAITING(actor = %d): boss weapon(%s) isn't created completely (flag1=0x%x flag2=0x%x)\n", actorIndex,
                 prop->GetName(), prop->mTransform != nullptr ? prop->mTransform->mFlag : 0u, flag2);
    }
    return false;
}

// Stops at the first thing not ready, so one call logs at most one wait. The caller has to ask
// again until it answers true.
bool cAttachmentManager::IsEverythingAttached() const {
    for (int32_t index = 0; index < NUM_ACTORS; ++index) {
        cGameActor* actor = GetActor(index);
        const tActorAttachments* attachments = GetAttachments(actor);
        // Also covers an empty slot, since GetAttachments answers null for a null actor; the
        // status below is read only after this test.
        if (attachments == nullptr) continue;
        const cActorStatusInfo& status = actor->GetStatusInfo();
        // A vehicle still to spawn is tested through its state, separately from the entries, which
        // can only show objects already attached.
        if (status.mVehicleSpawnState == cActorStatusInfo::VEHICLE_SPAWN_WAITING) {
            if (gLoadLog) {
                dbPrintf("WAITING(actor = %d): cAttachmentManager waiting for vehicle to spawn (state = %d)!\n", index,
                         status.mVehicleSpawnState);
            }
            return false;
        }
        for (const tEntry& entry : attachments->mEntries) {
            // Kinds numbered below KIND_PROP are skipped and do not delay readiness.
            if (!entry.IsUsed() || entry.mKind < tActorAttachments::KIND_PROP) continue;
            if (!PropReady(index, entry.mProp.Get())) return false;
        }
        // The boss weapon has its own handle in the status, so the loop over the entries does not
        // cover it.
        if (!PropReady(index, status.mBossWeapon.Get())) return false;
    }
    return true;
}

// ---- Stowing the held object ----

void cAttachmentManager::DetachHeldObject(cGameActor* actor) {
    if (actor == nullptr) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    // Stowed before the hold slot is released. Unlike OnPendingPickup, this method does not itself
    // clear the entry or the prop's parent.
    held->SetStowed(true, GetScene(), true);
    ReleaseHeldObject(actor, held);
}

// ---- Deliveries ----

void cAttachmentManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) { OnActorTakesObject(actor, DynamicOf(prop)); }
void cAttachmentManager::OnNotify14(tAIWord actor, tAIWord vehicle) { OnActorAttachVehicle(ActorOf(actor), PropOf(vehicle)); }
void cAttachmentManager::OnNotify15(tAIWord actor, tAIWord pushable) {
    OnActorAttachPushable(ActorOf(actor), PropOf(pushable));
}
// A grab marks only the approach; the attachment itself comes with OnNotify15.
void cAttachmentManager::OnPushableGrabbed(tAIWord actor, tAIWord pushable) {
    OnActorApproachPushable(ActorOf(actor), PropOf(pushable));
}
void cAttachmentManager::OnNotify17(tAIWord actor, tAIWord object) { OnActorAttachKind5(ActorOf(actor), PropOf(object)); }
void cAttachmentManager::OnNotify18(tAIWord actor, tAIWord object) { OnActorAttachKind6(ActorOf(actor), PropOf(object)); }
void cAttachmentManager::OnNotify19(cProp* parent, cProp* child) { OnPropAttachProp(DynamicOf(parent), DynamicOf(child)); }
void cAttachmentManager::OnNotify23(cGameActor* actor, cProp* prop) { OnPendingPickup(actor, DynamicOf(prop)); }
void cAttachmentManager::OnNotify24(tAIWord actor, tAIWord vehicle) { OnActorDetachVehicle(ActorOf(actor), PropOf(vehicle)); }
void cAttachmentManager::OnNotify25(tAIWord actor, tAIWord pushable) {
    OnActorDetachPushable(ActorOf(actor), PropOf(pushable));
}
// A release turns the actor and ends the approach; the entry goes with OnNotify25.
void cAttachmentManager::OnPushableReleased(tAIWord actor, tAIWord pushable) {
    OnActorTurnToPushable(ActorOf(actor), PropOf(pushable));
}
void cAttachmentManager::OnNotify28(tAIWord actor, tAIWord object) { OnActorDetachKind5(ActorOf(actor), PropOf(object)); }
void cAttachmentManager::OnNotify29(tAIWord actor, tAIWord object) { OnActorDetachKind6(ActorOf(actor), PropOf(object)); }
void cAttachmentManager::OnNotify30(tAIWord parent, tAIWord child) { DetachDynamicProps(PropOf(parent), PropOf(child)); }
void cAttachmentManager::OnNotify47(cProp* prop) { OnObjectRemoved(DynamicOf(prop)); }
