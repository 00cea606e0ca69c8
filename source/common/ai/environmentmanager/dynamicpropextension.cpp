// The game object base: its defaults, which call the owning prop's own operations back, the held
// references of its links, and the attachment list that travels in saves and over the network.
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// GetGameObjectTypeName indexes this table directly by kind, so the rows of GM_GAMEOBJECT_CLASSES
// must stay in the order of the kind numbers.
constexpr const char* TYPE_NAMES[NUM_GAMEOBJECT_KINDS] = {
#define GM_GAMEOBJECT_NAME(id, cls, query, name, base) name,
    GM_GAMEOBJECT_CLASSES(GM_GAMEOBJECT_NAME)
#undef GM_GAMEOBJECT_NAME
};

// Masks the low nine bits of mAnimationSpeed (0 to 511). Writers replace only these bits and leave
// the rest of the word as it was.
constexpr int32_t ANIMATION_SPEED_BITS = 0x1FF;
constexpr int32_t MAX_CHILD_SLOTS = 256;  // the count byte cannot name more

// Gives 0 when there is no item or it is not a physics item. GetHealthFraction then reports a
// whole prop, and ApplyNetworkInfo accepts no health other than 0.
float MaximumDurability(const cBaseItem* item) {
    const cPhysicsItem* physics = item != nullptr ? item->As<cPhysicsItem>() : nullptr;
    return physics != nullptr ? physics->mDurability : 0.0f;
}

// Whether the prop hangs, through any number of owners, under the candidate.
bool IsAttachedUnder(const cEnvironmentManager& environment, const cDynamicProp& prop, const cDynamicProp& candidate) {
    const cDynamicProp* current = &prop;
    // The walk takes at most as many steps as there are prop slots, so it ends even if the owners
    // already form a ring.
    for (int32_t depth = 0; depth < cEnvironmentManager::NUM_PROP_SLOTS && current != nullptr; ++depth) {
        current = environment.FindAttachOwner(*current);
        if (current == &candidate) return true;
    }
    return false;
}

}  // namespace

// Tests one child named by a stream against the attachments as they stand now; SerializeChildren
// calls it before it moves anything. A child that already hangs on this owner passes the first
// test, so reading the same list twice is accepted.
bool cDynamicPropExtension::MayTakeChild(const cEnvironmentManager& environment, const cDynamicProp& child) const {
    const uint32_t id = static_cast<uint32_t>(child.GetInstanceId());
    // A prop that hangs on another owner stays where it is.
    const cDynamicProp* holder = environment.FindAttachOwner(child);
    if (holder != nullptr && holder != mOwnerProp) {
        dbLog("SerializeChildren: child 0x%x is attached elsewhere\n", id);
        return false;
    }
    // Nor may a prop hang under what hangs under it: the owners drawing their children would
    // never end.
    if (IsAttachedUnder(environment, *mOwnerProp, child)) {
        dbLog("SerializeChildren: child 0x%x holds its owner\n", id);
        return false;
    }
    return true;
}

// Any kind outside 0 to NUM_GAMEOBJECT_KINDS - 1 gives null, so callers must be ready for a
// missing name.
const char* GetGameObjectTypeName(int32_t type) {
    return type >= 0 && type < NUM_GAMEOBJECT_KINDS ? TYPE_NAMES[type] : nullptr;
}

// ---- Held references ----

tPropHandle tPropHandle::Of(const cDynamicProp* prop) {
    cEnvironmentManager* manager = prop != nullptr ? prop->GetEnvironment() : nullptr;
    if (manager == nullptr) return tPropHandle();
    tPropHandle handle;
    handle.mManager = manager;
    handle.mSlot = prop->GetSlot();
    handle.mGeneration = manager->GetSlotGeneration(prop->GetSlot());
    return handle;
}

cDynamicProp* tPropHandle::Get() const { return mManager != nullptr ? mManager->ResolveProp(*this) : nullptr; }

// Copies the actor's generation at this moment. Get compares it with the actor's current one, so
// the handle goes stale as soon as that number changes.
tActorHandle tActorHandle::Of(cGameActor* actor) {
    tActorHandle handle;
    if (actor != nullptr) {
        handle.mActor = actor;
        handle.mGeneration = actor->mGeneration;
    }
    return handle;
}

// The generation is read through the stored pointer, so the actor's memory must stay readable for
// as long as a handle to it may be asked.
cGameActor* tActorHandle::Get() const {
    return mActor != nullptr && mActor->mGeneration == mGeneration ? mActor : nullptr;
}

// Clearing first means that a null actor leaves an empty reference instead of the previous target.
// SetProp and SetGameObject follow the same order.
void tObjectReference::SetActor(cGameActor* actor) {
    Clear();
    if (actor == nullptr) return;
    mKind = KIND_ACTOR;
    mActor = tActorHandle::Of(actor);
}

void tObjectReference::SetProp(cDynamicProp* prop) {
    Clear();
    if (prop == nullptr) return;
    mKind = KIND_PROP;
    mProp = tPropHandle::Of(prop);
}

// The object is held through its owning prop's handle, so the reference ends with the prop and no
// extension pointer is kept. A kind other than vehicle or pushable leaves the reference empty.
void tObjectReference::SetGameObject(int32_t kind, cDynamicPropExtension* object) {
    Clear();
    if (object == nullptr || (kind != KIND_VEHICLE && kind != KIND_PUSHABLE)) return;
    mKind = kind;
    mProp = tPropHandle::Of(object->GetOwner());
}

// Goes back from the prop handle to the prop's current extension and asks that for the vehicle. A
// different kind, a stale handle or a prop without an extension all give null.
cVehicle* tObjectReference::GetVehicle() const {
    cDynamicProp* prop = mKind == KIND_VEHICLE ? mProp.Get() : nullptr;
    return prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsVehicle() : nullptr;
}

cPushable* tObjectReference::GetPushable() const {
    cDynamicProp* prop = mKind == KIND_PUSHABLE ? mProp.Get() : nullptr;
    return prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsPushable() : nullptr;
}

// ---- The extension base ----

cDynamicPropExtension::cDynamicPropExtension(cDynamicProp* owner, int32_t type) : mOwnerProp(owner), mType(type) {
    dbAssert(owner != nullptr);
    mAnimationSpeed = (mAnimationSpeed & ~ANIMATION_SPEED_BITS) | DEFAULT_ANIMATION_SPEED;
}

void cDynamicPropExtension::PostPhysicsUpdate(float) { mOwnerProp->DefaultUpdate(); }

void cDynamicPropExtension::Throw(cGameActor* thrower, const COORD3& linearVelocity, const COORD3& angularVelocity) {
    mOwnerProp->Throw(thrower, linearVelocity, angularVelocity);
}

void cDynamicPropExtension::Launch(const COORD3& linearVelocity, const COORD3& angularVelocity) {
    mOwnerProp->Launch(linearVelocity, angularVelocity);
}

cPhysicsObject* cDynamicPropExtension::CreatePhysicsObject(cScene* world, const char* name, int32_t index,
                                                           bool forceKeyframed) {
    return mOwnerProp->CreateDynamicPhysics(world, name, index, forceKeyframed);
}

void cDynamicPropExtension::ReleasePhysicsObject(cScene* world) { mOwnerProp->ReleasePhysicsAndEffects(world, true); }

// Naming cProp's version picks it directly, so an override in cDynamicProp that asks its extension
// cannot loop back into this default. The velocity, world matrix and debug drawing defaults do the
// same.
cPhysicsObject* cDynamicPropExtension::GetPhysicsObjectAt(int32_t index) const {
    return mOwnerProp->cProp::GetPhysicsObjectAt(index);
}

cPhysicsObject* cDynamicPropExtension::GetMainPhysicsObject() const { return mOwnerProp->mPhysicsObject; }

const cBaseItem* cDynamicPropExtension::SetItemDefinition(const cBaseItem* definition) {
    return mOwnerProp->SetItemDefinition(definition);
}

float cDynamicPropExtension::GetHeight() const { return mOwnerProp->GetPhysicsHeight(); }

COORD3 cDynamicPropExtension::GetLinearVelocity() const { return mOwnerProp->cProp::GetLinearVelocity(); }
void cDynamicPropExtension::SetLinearVelocity(const COORD3& velocity) {
    mOwnerProp->cProp::SetLinearVelocity(velocity);
}
COORD3 cDynamicPropExtension::GetAngularVelocity() const { return mOwnerProp->cProp::GetAngularVelocity(); }
void cDynamicPropExtension::SetAngularVelocity(const COORD3& velocity) {
    mOwnerProp->cProp::SetAngularVelocity(velocity);
}

// Only switching off does any work; switching on leaves the banks to be loaded elsewhere. A prop
// with no item, or with one that is not a physics item, still unloads.
void cDynamicPropExtension::SetActive(bool active) {
    if (active) return;
    const cPhysicsItem* item = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cPhysicsItem>() : nullptr;
    // Kind 4 keeps its banks loaded while inactive.
    if (item != nullptr && item->mPropAudioType == 4) return;
    mOwnerProp->UnloadAudioBanks();
}

MATRIX44 cDynamicPropExtension::GetWorldMatrix() const { return mOwnerProp->cProp::GetWorldMatrix(); }

void cDynamicPropExtension::DebugDraw(float cursor[2], float lineHeight) {
    mOwnerProp->cProp::DebugDraw(cursor, lineHeight);
}

void cDynamicPropExtension::OnPickedUp(cGameActor* actor) { mOwnerProp->PickUp(actor); }

void cDynamicPropExtension::OnReleased(cGameActor* actor) { mOwnerProp->ReleaseFromCarrier(actor); }

// Two switches can stop the spawn: one for the whole environment and one flag on the prop's
// transform. A prop lacking an environment or a transform simply skips that test and goes on to
// spawn.
void cDynamicPropExtension::SpawnAttachments(int32_t) {
    const cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (environment != nullptr && environment->IsSpawnOfAttachmentsOff()) return;
    if (mOwnerProp->mTransform != nullptr &&
        (mOwnerProp->mTransform->mFlag2 & cDynamicProp::FLAG2_NO_SPAWN_ATTACHMENTS) != 0)
        return;
    mOwnerProp->SpawnAlternateProp();
}

void cDynamicPropExtension::OnContact(cDynamicProp* other, const void* contact) {
    mOwnerProp->OnContact(other, contact);
}

void cDynamicPropExtension::Expire() {
    // The low ten bits of mReaction hold the amount, 0 to 1023. With 0x405 the money is 5, and the
    // clearing below leaves 0x400, so a second call pays nothing.
    const int32_t money = static_cast<int32_t>(mOwnerProp->mReaction & 0x3FFu);
    if (money <= 0) return;
    GetDynamicPropServices().PlayMoneyReaction(*mOwnerProp, money);
    mOwnerProp->mReaction &= ~0x3FFu;
}

// A durability of 50 against a maximum of 200 gives 0.25. The result is not clamped, so a
// durability above the maximum gives more than 1.
float cDynamicPropExtension::GetHealthFraction() const {
    // A definition without a positive maximum counts as whole.
    const float maximum = MaximumDurability(mOwnerProp->mItemDef);
    return maximum > 0.0f ? mOwnerProp->mDurability / maximum : 1.0f;
}

void cDynamicPropExtension::OnFireDamage() {
    // A prop whose parent link still resolves to an actor takes no fire damage.
    if (mParentLink.mParent.GetActor() != nullptr) return;
    mOwnerProp->ApplyDamage(FIRE_DAMAGE, nullptr);
}

// The link is dropped when its target goes away, so the owner does not keep pointing at a removed
// prop.
void cDynamicPropExtension::OnPropRemoved(cDynamicProp* removed) {
    if (removed != nullptr && mOwnerProp->GetLinked() == removed) mOwnerProp->SetLinked(nullptr);
}

void cDynamicPropExtension::FillNetworkInfo(tNetworkInfo& out) const {
    out.mHealth = mOwnerProp->mDurability;
    out.mUses = mOwnerProp->mUses;
    out.mAttachLocatorName = mOwnerProp->mAttachLocatorName;
}

// Both numbers are checked before the first write, so refused info leaves the prop unchanged.
bool cDynamicPropExtension::ApplyNetworkInfo(const tNetworkInfo& info) {
    const float maximum = MaximumDurability(mOwnerProp->mItemDef);
    // The finite test is needed because NaN fails both comparisons and would otherwise be
    // accepted.
    if (!std::isfinite(info.mHealth) || info.mHealth < 0.0f || info.mHealth > maximum) {
        dbLog("ApplyNetworkInfo: health %f outside 0..%f refused\n", static_cast<double>(info.mHealth),
              static_cast<double>(maximum));
        return false;
    }
    if (!std::isfinite(info.mUses) || info.mUses < 0.0f) {
        dbLog("ApplyNetworkInfo: use count refused\n");
        return false;
    }
    mOwnerProp->mDurability = info.mHealth;
    mOwnerProp->mUses = info.mUses;
    mOwnerProp->mAttachLocatorName = info.mAttachLocatorName;
    return true;
}

// Writes or reads a count byte followed by an id and a locator name per child: two children travel
// as count, id, locator, id, locator. An owner without slots handles no bytes at all and succeeds,
// so writer and reader must agree on whether the object has slots or the cursor falls out of step.
bool cDynamicPropExtension::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t) {
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    const int32_t slotCount = GetNumAttachSlots();
    if (environment == nullptr || slotCount <= 0) return true;
    // The largest accepted slot count is 255, which fits the count byte and stays inside the local
    // arrays used for reading.
    if (slotCount >= MAX_CHILD_SLOTS) {
        dbAssert(0 && "max_children < 256");
        return false;
    }
    tParentLink* slots = GetAttachSlots();
    if (slots == nullptr) return true;

    if (!stream.IsReading()) {
        uint8_t count = 0;
        // Must count by the same test as the loop below, or the reader would expect a different
        // number of pairs than was written.
        for (int32_t i = 0; i < slotCount; ++i) count += slots[i].mChild.GetProp() != nullptr ? 1 : 0;
        if (!SerializeU8(stream, cursor, count)) return false;
        for (int32_t i = 0; i < slotCount; ++i) {
            const cDynamicProp* child = slots[i].mChild.GetProp();
            if (child == nullptr) continue;
            uint32_t id = static_cast<uint32_t>(child->GetInstanceId());
            uint32_t locator = child->mAttachLocatorName;
            if (!SerializeWord(stream, cursor, id) || !SerializeWord(stream, cursor, locator)) return false;
        }
        return true;
    }

    // A save or a peer names the children: the whole list is read and checked before any prop moves.
    uint8_t count = 0;
    if (!SerializeU8(stream, cursor, count)) return false;
    // This also bounds the array indexes below, as slotCount is already known to be under 256.
    if (count > slotCount) {
        dbLog("SerializeChildren: %d children for %d slots refused\n", count, slotCount);
        return false;
    }
    cDynamicProp* children[MAX_CHILD_SLOTS] = {};
    uint32_t locators[MAX_CHILD_SLOTS] = {};
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t locator = 0;
        if (!SerializeWord(stream, cursor, id) || !SerializeWord(stream, cursor, locator)) {
            dbLog("SerializeChildren: the list ends early\n");
            return false;
        }
        const int32_t instanceId = static_cast<int32_t>(id);
        // A prop cannot hang under itself. One bad id refuses the whole list, not just its own
        // entry.
        if (instanceId == -1 || instanceId == mOwnerProp->GetInstanceId()) {
            dbLog("SerializeChildren: child 0x%x refused\n", id);
            return false;
        }
        // The id may name a streamed or static prop: only a dynamic prop can hang here.
        cDynamicProp* child = environment->GetDynamicPropByInstanceId(instanceId);
        // Compares only children that were found, so two ids that both name missing props do not
        // count as duplicates.
        for (int32_t j = 0; child != nullptr && j < i; ++j) {
            if (children[j] == child) {
                dbLog("SerializeChildren: child 0x%x named twice\n", id);
                return false;
            }
        }
        if (child != nullptr && !MayTakeChild(*environment, *child)) return false;
        children[i] = child;
        locators[i] = locator;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A child that no longer exists here is skipped, as a missing prop always was.
        if (children[i] == nullptr) continue;
        // The locator fields are written after the attach call, so the streamed values stand
        // whatever that call sets.
        GetDynamicPropServices().OnPropAttached(*mOwnerProp, *children[i]);
        children[i]->mAttachLocatorType = LOCATORTYPE_WEAPON_ATTACHMENT_POSITION;
        children[i]->mAttachLocatorName = locators[i];
    }
    return true;
}

// ---- Non-virtual operations ----

void cDynamicPropExtension::SetOwnerPosition(const COORD3& position) { mOwnerProp->SetPosition(position); }
void cDynamicPropExtension::SetOwnerRotation(const QUAT& rotation) { mOwnerProp->SetRotation(rotation); }

float cDynamicPropExtension::GetOwnerHeading() const {
    if (mOwnerProp->mTransform == nullptr) return 0.0f;
    const QUAT& q = mOwnerProp->mTransform->mRotation;
    // The forward axis (0, 0, 1) turned by the rotation.
    const float x = 2.0f * (q.x * q.z + q.w * q.y);
    const float z = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return std::atan2(x, z);
}

// Undoes the owner's position first and then its rotation, the reverse of placing a model point in
// the world. Without a transform the point comes back unchanged.
COORD3 cDynamicPropExtension::ToOwnerModelSpace(const COORD3& world) const {
    const tPropTransform* transform = mOwnerProp != nullptr ? mOwnerProp->mTransform : nullptr;
    if (transform == nullptr) return world;
    const COORD3 offset = world - transform->mPosition;
    const QUAT& rotation = transform->mRotation;
    // A rotation of zero length has no inverse, so only the offset is returned. Written as a
    // negated test, it catches a NaN length too.
    if (!(rotation.Dot(rotation) > 0.0f)) return offset;
    return rotation.GetInverse().RotateVector(offset);
}

bool cDynamicPropExtension::IsParentActorLocal() const {
    const cGameActor* actor = GetParentActor();
    return actor != nullptr && !actor->IsRemote();
}

// Values of 512 and above are ignored and the old speed stays. A negative speed has to be passed
// as its nine-bit pattern, such as 511 for -1, because a plain negative number converts to a huge
// unsigned value.
void cDynamicPropExtension::SetAnimationSpeed(uint32_t value) {
    if (value >= 512) return;
    mAnimationSpeed = (mAnimationSpeed & ~ANIMATION_SPEED_BITS) | static_cast<int32_t>(value);
}

// Reads the nine bits as a signed number from -256 to 255: 255 stays 255, 256 becomes -256 and 511
// becomes -1.
int32_t cDynamicPropExtension::GetAnimationSpeed() const {
    const int32_t bits = mAnimationSpeed & ANIMATION_SPEED_BITS;
    return bits >= 256 ? bits - 512 : bits;
}

// Gives the parent actor only while that actor has an attached pushable. It does not check which
// pushable that is.
cGameActor* tParentLink::GetUsableActor() const {
    cGameActor* actor = mParent.GetActor();
    return actor != nullptr && actor->GetStatusInfo().mAttachedPushable.Get() != nullptr ? actor : nullptr;
}

void cDynamicPropExtension::SetParent(cGameActor* parent) {
    if (parent == nullptr) {
        ClearParent();
        return;
    }
    // The link must be set before the ridden test below, because GetUsableActor reads the new
    // parent from it. It is set even when the prop has no dynamic transform to carry the flags.
    mParentLink.mParent.SetActor(parent);
    tDynamicPropTransform* transform = mOwnerProp != nullptr ? mOwnerProp->GetDynamicTransform() : nullptr;
    if (transform == nullptr) return;
    // Vehicles, cannons and rollables count as ridden under any parent, a pushable only while the
    // actor has one attached. Everything else gets the held collision flag.
    const bool ridden = AsVehicle() != nullptr || AsCannon() != nullptr || AsRollable() != nullptr ||
                        (AsPushable() != nullptr && mParentLink.GetUsableActor() != nullptr);
    if (ridden)
        transform->mFlag3 &= ~tPropFlags::FLAG3_HELD_COLLISION;
    else
        transform->mFlag3 |= tPropFlags::FLAG3_HELD_COLLISION;
    transform->mFlag2 |= tPropFlags::FLAG2_PARENT_IS_ACTOR;
    transform->mVisibility = cDynamicProp::FULL_VISIBILITY;
}

// Takes back both flags that SetParent may have set, but leaves the visibility as it is.
void cDynamicPropExtension::ClearParent() {
    mParentLink.mParent.Clear();
    tDynamicPropTransform* transform = mOwnerProp != nullptr ? mOwnerProp->GetDynamicTransform() : nullptr;
    if (transform == nullptr) return;
    transform->mFlag3 &= ~tPropFlags::FLAG3_HELD_COLLISION;
    transform->mFlag2 &= ~tPropFlags::FLAG2_PARENT_IS_ACTOR;
}

// Empties only this object's side of the links; the locator fields of the former children are not
// touched.
void cDynamicPropExtension::ClearLinks() {
    ClearParent();
    mParentLink.mChild.Clear();
    tParentLink* slots = GetAttachSlots();
    const int32_t count = GetNumAttachSlots();
    for (int32_t i = 0; slots != nullptr && i < count; ++i) slots[i].Clear();
}

// Returns the number of slots, not of children found, so empty slots count as well.
int32_t cDynamicPropExtension::NotifyChildren() {
    tParentLink* slots = GetAttachSlots();
    const int32_t count = GetNumAttachSlots();
    for (int32_t i = 0; slots != nullptr && i < count; ++i) {
        cDynamicProp* child = slots[i].mChild.GetProp();
        if (child == nullptr) continue;
        // No manager listens for the re-announcement; the child only follows its owner's scene.
        child->mScene = mOwnerProp->mScene;
    }
    return count;
}

void cDynamicPropExtension::Render(void* passes, int32_t passMask, float seconds) {
    mOwnerProp->Render(passes, passMask, seconds);
}

void cDynamicPropExtension::PrepareRender(float seconds, void* passData) {
    mOwnerProp->PrepareRender(seconds, passData);
}

// Accepts a null object and one without an extension, giving null for both, so callers need no
// test of their own first.
cKCTrain* GameObjectAsKCTrain(const cDynamicProp* object) {
    cDynamicPropExtension* behaviour = object != nullptr ? object->GetExtension() : nullptr;
    return behaviour != nullptr ? behaviour->AsKCTrain() : nullptr;
}

const cPrestigePointInfoItem* cDynamicPropExtension::GetPrestigeRule() const {
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    return item != nullptr ? item->GetPrestigeRule() : nullptr;
}
