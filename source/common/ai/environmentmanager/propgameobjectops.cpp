// Contact filters, the prop mark listener and the motion extrapolation records.
#include "source/common/ai/environmentmanager/propgameobjectops.h"

#include <cmath>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"

namespace {

constexpr int32_t ALWAYS_IGNORED_KINDS[] = {8, 16, 32, 4096};
constexpr uint32_t FLAG2_NEVER_IGNORED = 0x200000;
constexpr uint32_t HUMMER_HASH = HashName("Hummer");
constexpr uint32_t SPORTS_CAR_HASH = HashName("SportsCar");
constexpr uint32_t MONEY_HASH = HashName("OneHundredDollars");

uint32_t ItemHashOf(const cDynamicProp* prop) {
    return prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->GetNameHash() : 0;
}

}  // namespace

bool IsPropSerialising(const cDynamicProp& prop) {
    const cEnvironmentManager* environment = prop.GetEnvironment();
    return environment != nullptr && environment->mSerialising != 0;
}

bool AcceptSmallPropContact(const tPropContact& contact) {
    if (contact.mKind != tPropContact::KIND_RIGID_BODY || contact.mProp == nullptr) return false;
    const cDynamicProp& prop = *contact.mProp;
    // A prop whose model is not loaded is accepted without asking its height.
    const bool modelLoaded =
        prop.mTransform != nullptr && (prop.mTransform->mFlag2 & tPropFlags::FLAG2_MODEL_LOADED) != 0;
    return !modelLoaded || prop.GetHeight() < 1.0f;
}

// A true result comes with mIgnore set; on false mIgnore is left as it came, not cleared. The
// listed kinds are settled first, before the prop pointer is looked at.
bool FilterVehiclePropContact(tPropContact& contact) {
    for (int32_t kind : ALWAYS_IGNORED_KINDS) {
        if (contact.mKind == kind) {
            contact.mIgnore = true;
            return true;
        }
    }
    if (contact.mKind != tPropContact::KIND_PROP) return false;
    const cDynamicProp* prop = contact.mProp;
    if (prop == nullptr || prop->mTransform == nullptr || prop->GetParentAsActor() != nullptr) return false;
    // This bit outranks every ground below: a prop carrying it is not ignored even if it may be
    // picked up.
    if ((prop->mTransform->mFlag2 & FLAG2_NEVER_IGNORED) != 0) return false;
    const uint32_t otherHash = ItemHashOf(contact.mOtherProp);
    const bool ignored = (prop->mTransform->mFlag & cDynamicProp::FLAG_MAY_BE_PICKED_UP) != 0 ||
                         otherHash == HUMMER_HASH || otherHash == SPORTS_CAR_HASH ||
                         AsItem<cZombieLureItem>(prop->mItemDef) != nullptr || ItemHashOf(prop) == MONEY_HASH;
    if (ignored) contact.mIgnore = true;
    return ignored;
}

void tPropMarkListener::Unmark(cDynamicProp* prop) {
    if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mFlag &= ~FLAG_MARKED_OFF;
}

void tPropMarkListener::Mark(cDynamicProp* prop) {
    if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mFlag |= FLAG_MARKED_OFF;
}

// A slot is free when its mProp is null, and it is reset before use so that no earlier motion
// remains. The prop is not searched for first: adding it twice takes two slots, and
// FindMotionRecord returns the lower one. A null prop or a full table gives null.
tMotionRecord* cMotionRecordTable::AddMotionRecord(cDynamicProp* prop) {
    if (prop == nullptr || mCount >= MAX_RECORDS) return nullptr;
    for (tMotionRecord& record : mRecords) {
        if (record.mProp != nullptr) continue;
        record = tMotionRecord();
        record.mProp = prop;
        ++mCount;
        return &record;
    }
    return nullptr;
}

tMotionRecord* cMotionRecordTable::FindMotionRecord(const cDynamicProp* prop) {
    // Free slots hold a null mProp, so without this test a null prop could match one of them.
    if (prop == nullptr || mCount == 0) return nullptr;
    for (tMotionRecord& record : mRecords)
        if (record.mProp == prop) return &record;
    return nullptr;
}

// Carries the stored pose forward by mElapsed at constant velocities; on false both outputs are
// untouched. With linear velocity (2, 0, 0) and 0.5 elapsed, the position moves 1 along x.
bool ExtrapolateMotion(const tMotionRecord& record, COORD3& outPosition, QUAT& outRotation) {
    if (record.mValid == 0) return false;
    const float t = record.mElapsed;
    outPosition = record.mPosition + record.mLinearVelocity * t;
    const COORD3 turn = record.mAngularVelocity * t;
    const float angle = turn.Length();
    // The turn's length is the angle and its direction the axis: (0, 4, 0) over 0.5 gives angle 2
    // about (0, 1, 0). The test keeps a zero turn from dividing by zero.
    const QUAT spin = angle > 0.0f ? QUAT::FromAxisAngle(turn * (1.0f / angle), angle, false) : QUAT();
    outRotation = QUAT::Multiply(record.mRotation, spin);
    return true;
}

// The result tells the caller of a death: null while the given health is above 0, otherwise the
// zombie's own flag word with the dead bit set.
uint32_t* SetZombieHealth(cZombieInfo& zombie, float health) {
    zombie.SetHealth(health);
    if (health > 0.0f) return nullptr;
    zombie.mFlags |= ZOMBIE_STATUS_DEAD;
    return &zombie.mFlags;
}

bool IsZombieHeldPropVisible(const cDynamicProp* heldProp) {
    return heldProp != nullptr && heldProp->mTransform != nullptr &&
           (heldProp->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN) == 0;
}
