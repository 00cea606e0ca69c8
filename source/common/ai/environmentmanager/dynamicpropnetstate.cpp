// A dynamic prop's network state (the owner's sends, the others' snapping and steering) and its
// persistent record. Everything a peer or a save sends is checked before it moves a body.
#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Stands in while no services are installed, so GetPropNetServices can return a reference and
// callers need no null check.
cPropNetServices gDefaultServices;
cPropNetServices* gServices = nullptr;

// The money amount lives in the low ten bits of mReaction, so it ranges over 0..1023. The bits
// above it hold other data and must survive a load.
constexpr uint32_t MONEY_BITS = 0x3FF;
// A prop whose record names no streaming radius is steered within the props' default stream distance.
constexpr float DEFAULT_STREAMING_RADIUS = 100.0f;

// Left squared so that callers compare it with squared limits and need no root.
float LengthSq(const COORD3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float DistanceSquared(const COORD3& a, const COORD3& b) { return LengthSq(COORD3(a.x - b.x, a.y - b.y, a.z - b.z)); }

// The angle between two rotations; q and -q are the same rotation.
float AngleBetween(const QUAT& a, const QUAT& b) {
    // The absolute value makes q and -q give the same angle. Rounding can push the dot product of
    // two unit rotations slightly above 1, where acos has no result, hence the clamp. A dot of
    // 0.7071 gives about 1.571 radians, a quarter turn.
    const float dot = std::clamp(std::fabs(a.Dot(b)), 0.0f, 1.0f);
    return 2.0f * std::acos(dot);
}

// The rotation turned by an angular velocity over t seconds.
QUAT Turn(const QUAT& rotation, const COORD3& angularVelocity, float t) {
    const float speed = std::sqrt(LengthSq(angularVelocity));
    // Written as a negated comparison so that a NaN speed also returns the rotation unchanged. A
    // zero speed has no axis and would divide by zero below.
    if (!(speed > 0.0f) || t == 0.0f) return rotation;
    const COORD3 axis(angularVelocity.x / speed, angularVelocity.y / speed, angularVelocity.z / speed);
    // The angle is speed times time: a speed of 2 over 0.5 seconds turns by 1. Normalizing keeps
    // rounding from leaving a rotation that is not of unit length.
    return QUAT::Multiply(QUAT::FromAxisAngle(axis, speed * t, false), rotation).GetNormalized();
}

// Without a scene no time passes: the send timer stands still, and the correction limit in
// ApplyNetMotion becomes zero.
float FrameTime(const cDynamicProp& prop) { return prop.mScene != nullptr ? prop.mScene->GetFrameTime() : 0.0f; }

int32_t LocalUser(const cDynamicProp& prop) { return prop.mScene != nullptr ? prop.mScene->GetLocalUserPlayer() : 0; }

// Zero for an item that is not a physics item, which makes Serialize clamp any durability it reads
// to zero.
float MaximumDurabilityOf(const cBaseItem* item) {
    const cPhysicsItem* physics = item != nullptr ? item->As<cPhysicsItem>() : nullptr;
    return physics != nullptr ? physics->mDurability : 0.0f;
}

const cSprayItem* SprayOf(const cBaseItem* item) { return item != nullptr ? item->As<cSprayItem>() : nullptr; }

// A prop without a body counts as able to move, so ReceiveNetState does not treat it as fixed.
bool HasMovingMotion(const cPhysicsObject* object) {
    return object == nullptr || object->GetMotionType() == MOTION_DYNAMIC;
}

// Position, rotation and both velocities are replaced together, so no motion from before the snap
// carries on from the new place.
void Snap(cDynamicProp& prop, const COORD3& position, const QUAT& rotation, const COORD3& linear,
          const COORD3& angular) {
    prop.SetPosition(position);
    prop.SetRotation(rotation);
    prop.SetLinearVelocity(linear);
    prop.SetAngularVelocity(angular);
}

}  // namespace

// Only the pointer is kept, so the services must outlive their use here. Passing null goes back to
// the default ones.
void SetPropNetServices(cPropNetServices* services) { gServices = services; }
cPropNetServices& GetPropNetServices() { return gServices != nullptr ? *gServices : gDefaultServices; }

// ---- The state the prop sends ----

const cPropNetState& cDynamicProp::GetNetState() const {
    // A game object's record is its own class's state, derived from the prop state.
    if (mExtension != nullptr)
        if (const void* record = mExtension->GetNetworkStateRecord()) return *static_cast<const cPropNetState*>(record);
    // The record above comes as an untyped pointer, so a class must hand out the address of its
    // cPropNetState part itself. Without a record, callers read the shared empty state.
    return GetEmptyPropNetState();
}

// Both ends must agree on this value: ReceivePropNetUnit refuses a unit whose header names another
// kind than the local prop reports.
int32_t cDynamicProp::GetNetKind() const {
    return mExtension != nullptr ? mExtension->GetNetKind() : cDynamicPropExtension::DEFAULT_NETWORK_STATE_TYPE;
}

int32_t cDynamicProp::GetNetSize() const {
    return mExtension != nullptr ? mExtension->GetNetSize() : cDynamicPropExtension::DEFAULT_NETWORK_STATE_SIZE;
}

// Decides whether the state is due to be sent. The force argument only bypasses the game object's
// own test; it does not make the answer true. The call can change the record, because it uses up
// mForce.
bool cDynamicProp::NeedsNetUpdate(tPropSendTracking& record, bool force) {
    if (!force && mExtension != nullptr && mExtension->HandlesNetworkSendTest())
        return mExtension->NeedsNetUpdate(record);
    cPhysicsObject* physics = GetPhysicsObject();
    if (GetDynamicPropServices().IsMinigameRunning() && physics != nullptr &&
        physics->GetMotionType() == MOTION_KEYFRAMED)
        return false;
    // A prop whose parent is a combo station stays silent. This test and the minigame one come
    // before mForce is read, so a requested send stays pending until they no longer hold.
    if (mExtension != nullptr) {
        const cDynamicProp* parent = mExtension->mParentLink.mParent.GetProp();
        if (parent != nullptr && parent->GetExtension() != nullptr &&
            parent->GetExtension()->AsComboStation() != nullptr)
            return false;
    }
    // A one-time request, cleared as it is answered. Asking a second time falls through to the
    // tests below.
    if (record.mForce) {
        record.mForce = false;
        return true;
    }
    // A negative time marks a send as due whatever the motion. FillNetUpdate sets the time to zero
    // when it acts on it.
    if (record.mTime < 0.0f) return true;
    // The velocities compared are those of the previous FillNetUpdate call, which stores them
    // whether or not it sent. This catches a jump between two calls, such as a collision.
    if (DistanceSquared(GetLinearVelocity(), record.mLinearVelocity) > NET_LINEAR_VELOCITY_CHANGE_SQ ||
        DistanceSquared(GetAngularVelocity(), record.mAngularVelocity) > NET_ANGULAR_VELOCITY_CHANGE_SQ)
        return true;
    // A prop with a body is judged by its velocity change alone. The drift test below is for props
    // that have only a transform.
    if (physics != nullptr || mTransform == nullptr) return false;
    // Dead reckoning from the last send: the others see the prop where the sent motion takes it.
    const float t = record.mTime;
    // With x sent as 10, a velocity of 2 and 1.5 seconds since the send, the others are expected
    // to show x at 13.
    const COORD3 predicted(record.mSentPosition.x + record.mSentLinearVelocity.x * t,
                           record.mSentPosition.y + record.mSentLinearVelocity.y * t,
                           record.mSentPosition.z + record.mSentLinearVelocity.z * t);
    const QUAT predictedRotation = Turn(record.mSentRotation, record.mSentAngularVelocity, t);
    // The whole angle between the two rotations is measured, so a tilt counts as much as a turn
    // about the vertical.
    if (AngleBetween(predictedRotation, mTransform->mRotation) > NET_HEADING_DRIFT) return true;
    return DistanceSquared(predicted, mTransform->mPosition) > NET_POSITION_DRIFT_SQ;
}

// Sends the state when it is due and otherwise advances the record's clock by one frame, so it is
// meant to run once a frame. The result is true only when the services report the unit as sent.
bool cDynamicProp::FillNetUpdate(tPropSendTracking& record, bool force) {
    if (!IsNetworkSessionActive() || mTransform == nullptr || mControl == nullptr) return false;
    if (!force && mExtension != nullptr && mExtension->HandlesNetworkWrite()) return mExtension->FillNetUpdate(record);
    const COORD3 linear = GetLinearVelocity();
    const COORD3 angular = GetAngularVelocity();
    bool sent = false;
    // False is passed even when this call is forced, so a class with its own send test still
    // decides the timing while the prop's code below builds the unit.
    if (NeedsNetUpdate(record, false)) {
        // The sequence and the sent values are stored before the unit is built. Later drift is
        // therefore measured from this attempt, even if the unit does not fit or is not sent.
        const int32_t sequence = AdvancePropSendSequence(*mControl);
        record.mTime = 0.0f;
        record.mSentPosition = mTransform->mPosition;
        record.mSentRotation = mTransform->mRotation;
        record.mSentLinearVelocity = linear;
        record.mSentAngularVelocity = angular;
        const int32_t user = LocalUser(*this);
        // The record chooses between short and full form, and the receiver chooses from its own
        // copy's record, so both must agree. CopyFrom has to precede Fill, or the record's old
        // motion would overwrite the current one.
        cPropNetState state(GetNetState().mShortForm != 0);
        state.CopyFrom(GetNetState());
        state.Fill(user, static_cast<int32_t>(GetControlMark(*mControl, user)), sequence, GetSessionContextParity(),
                   mTransform->mPosition, mTransform->mRotation, linear, angular);
        tPropNetHeader header;
        header.mKind = GetNetKind();
        header.mInstanceId = GetInstanceId();
        uint8_t unit[NET_UNIT_CAPACITY];
        const int32_t headerSize = header.Write(unit, NET_UNIT_CAPACITY);
        // A result of -1 stands for a failed header or state and skips both the extra fields and
        // the send.
        int32_t stateSize = headerSize > 0 ? state.Write(unit + headerSize, NET_UNIT_CAPACITY - headerSize) : -1;
        // A game object with fields of its own sends them after the prop state.
        if (stateSize > 0 && mExtension != nullptr) {
            const int32_t extra = mExtension->WriteNetworkExtra(unit + headerSize + stateSize,
                                                                NET_UNIT_CAPACITY - headerSize - stateSize);
            // Extra fields that do not fit cancel the whole unit, since the receiver would
            // otherwise get a state with its end missing.
            stateSize = extra < 0 ? -1 : stateSize + extra;
        }
        if (stateSize > 0)
            sent = GetPropNetServices().SendPropState(unit, headerSize + stateSize, GetNetKind(), GetNetSize());
    } else {
        // Time grows only on calls that do not send, so it is the age of the last sent state that
        // the prediction in NeedsNetUpdate uses.
        record.mTime += FrameTime(*this);
    }
    // Stored on both paths, as the next call compares against them.
    record.mLinearVelocity = linear;
    record.mAngularVelocity = angular;
    return sent;
}

// ---- The states the prop receives ----

bool ReceivePropNetUnit(cEnvironmentManager& environment, const uint8_t* unit, int32_t length, int32_t senderUser) {
    // The checks run from the cheapest to the most specific, and a failed one returns before the
    // prop's buffers are touched. An accepted state is only queued here; SendNetState applies it
    // later.
    tPropNetHeader header;
    if (!header.Read(unit, length)) {
        dbLog("ReceivePropNetUnit: a unit of %d bytes holds no header\n", length);
        return false;
    }
    cDynamicProp* prop = environment.GetDynamicPropByInstanceId(header.mInstanceId);
    if (prop == nullptr) {
        dbLog("ReceivePropNetUnit: no prop 0x%x here\n", static_cast<uint32_t>(header.mInstanceId));
        return false;
    }
    // The kind decides how the bytes are laid out, so it is compared before the state is read.
    if (header.mKind != prop->GetNetKind()) {
        dbLog("ReceivePropNetUnit: kind %d for a prop of kind %d\n", header.mKind, prop->GetNetKind());
        return false;
    }
    cPropNetState state(prop->GetNetState().mShortForm != 0);
    int32_t consumed = 0;
    cDynamicPropExtension* extension = prop->GetExtension();
    const bool ownRead = extension != nullptr && extension->HandlesNetworkRead();
    // A class without its own reader must have the unit used up exactly; left over bytes refuse
    // it. A class with one gets the rest through ReadNetworkExtra.
    if (!state.Read(unit + tPropNetHeader::WIRE_SIZE, length - tPropNetHeader::WIRE_SIZE, &consumed) ||
        (!ownRead && consumed != length - tPropNetHeader::WIRE_SIZE)) {
        dbLog("ReceivePropNetUnit: the state of %s is refused\n", prop->GetName());
        return false;
    }
    // The sender is who the connection says: a peer speaks for its own claim only.
    if (!IsPropNetSenderAllowed(state, senderUser, GetSessionHostUser())) {
        dbLog("ReceivePropNetUnit: user %d may not send a state of owner %d for %s\n", senderUser, state.GetOwner(),
              prop->GetName());
        return false;
    }
    // A class that reads for itself takes the state directly, and the prop's own buffers stay as
    // they were. This comes after the sender check, so that rule holds for these classes too.
    if (ownRead) {
        const int32_t offset = tPropNetHeader::WIRE_SIZE + consumed;
        if (extension->ReadNetworkExtra(state, unit + offset, length - offset)) return true;
        dbLog("ReceivePropNetUnit: the state of %s is refused\n", prop->GetName());
        return false;
    }
    prop->mNetBuffers.Next().CopyFrom(state);
    return true;
}

// Nothing goes out here: it takes a state queued by ReceivePropNetUnit and hands it to
// ReceiveNetState. Force skips the class's own handling and uses the prop's.
void cDynamicProp::SendNetState(bool force) {
    if (!IsNetworkSessionActive() || GetPropNetServices().IsLocalPlayerBlocked()) return;
    if (!force && mExtension != nullptr && mExtension->HandlesNetworkApply()) {
        mExtension->SendNetState();
        return;
    }
    if (mNetBuffers.mPending == 0 || mEnvironment == nullptr) return;
    cPropNetState state(false);
    state.CopyFrom(mNetBuffers.Take());
    ReceiveNetState(state, mEnvironment->GetPropSyncList());
}

bool cDynamicProp::ReceiveNetState(const cPropNetState& state, cPropSyncList& syncList) {
    if (mControl == nullptr || mTransform == nullptr) return false;
    // Checked before anything is changed, so a state from another context leaves the body and the
    // sync list alone.
    if (!CheckPropNetContext(*mControl, state, GetSessionContextParity(), GetInstanceId(), GetName())) return false;

    cPhysicsObject* physics = GetPhysicsObject();
    // A prop already being steered keeps its entry and only gets a new target. The camera distance
    // is tested just for props not yet in the list.
    tPropSyncEntry* entry = syncList.Find(GetInstanceId());
    if (entry == nullptr) {
        const tDynamicPropTransform* record = GetDynamicTransform();
        // A negative radius means none is named, while zero is a real radius. With the default of
        // 100 the squared limit is 10000, so a prop 80 away (6400) is steered and one 120 away
        // (14400) is not.
        const float radius = record->mStreamingRadius >= 0.0f ? record->mStreamingRadius
                                                              : DEFAULT_STREAMING_RADIUS;
        const COORD3 camera = GetPropNetServices().GetLevelCameraPosition();
        if (DistanceSquared(mTransform->mPosition, camera) <= radius * radius) {
            entry = syncList.Add(GetInstanceId());
            // A sent velocity means the prop moves on its owner's side, so a fixed or keyframed
            // body here is made dynamic before it is given that motion.
            if (physics != nullptr && physics->GetMotionType() != MOTION_DYNAMIC &&
                LengthSq(state.mLinearVelocity) != 0.0f) {
                dbLog("Warning: Motion type for %s(%d) was not set correctly.  Fixing the problem.\n", GetName(),
                      GetInstanceId());
                physics->SetMotionType(MOTION_DYNAMIC);
            }
        }
    }
    bool steered = false;
    // The target is stored even when the prop is too far off and snaps below, so that
    // ApplyNetMotion continues from the newest state.
    if (entry != nullptr) {
        entry->mPosition = state.mPosition;
        entry->mRotation = state.mRotation;
        entry->mLinearVelocity = state.mLinearVelocity;
        entry->mAngularVelocity = state.mAngularVelocity;
        steered = DistanceSquared(mTransform->mPosition, state.mPosition) <= GetNetSnapDistanceSq();
    }
    // ApplyNetMotion limits its step by the target's speed, so a target at rest would never draw a
    // fixed body closer. Such a body is placed at once instead.
    const bool stillAndFixed = !HasMovingMotion(physics) && state.mLinearVelocity.x == 0.0f &&
                               state.mLinearVelocity.y == 0.0f && state.mLinearVelocity.z == 0.0f;
    // Three cases snap: no entry because the camera is far, an error beyond the snap distance, and
    // a fixed body with a target at rest.
    if (!steered || stillAndFixed)
        Snap(*this, state.mPosition, state.mRotation, state.mLinearVelocity, state.mAngularVelocity);
    return true;
}

// Moves the prop one step towards its entry's target. The entry may be removed on the way, so a
// caller must not use it afterwards without looking it up again.
void cDynamicProp::ApplyNetMotion(tPropSyncEntry& entry, bool force, cPropSyncList& syncList) {
    if (!force && mExtension != nullptr && mExtension->HandlesNetworkCorrection()) {
        mExtension->ApplyNetMotion(entry);
        return;
    }
    if (mTransform == nullptr) return;
    cPhysicsObject* physics = GetPhysicsObject();
    // A reset entry costs a prop without a body one step, after which steering goes on as usual.
    if (entry.mReset && physics == nullptr) {
        entry.mReset = false;
        return;
    }
    const COORD3 current = mTransform->mPosition;
    const float errorSq = DistanceSquared(current, entry.mPosition);
    // Steering ends only when the target rests and both position and angle are close. The position
    // tolerance is held against a squared distance, so it must be a squared value itself.
    if (LengthSq(entry.mLinearVelocity) < NET_AT_REST_SQ && LengthSq(entry.mAngularVelocity) < NET_AT_REST_SQ &&
        errorSq < GetNetSnapPositionTolerance() &&
        AngleBetween(mTransform->mRotation, entry.mRotation) < GetNetSnapAngleTolerance()) {
        if (physics == nullptr)
            dbLog("Warning: %s-%d has no physics body and may be floating away somewhere\n", GetName(),
                  GetInstanceId());
        Snap(*this, entry.mPosition, entry.mRotation, entry.mLinearVelocity, entry.mAngularVelocity);
        // Removal comes last because Snap still reads the entry.
        syncList.Remove(entry.mInstanceId);
        return;
    }
    // The prop closes on the target no faster than the target itself moves.
    COORD3 correction(entry.mPosition.x - current.x, entry.mPosition.y - current.y, entry.mPosition.z - current.z);
    // A target speed of 6 and a frame of 0.05 seconds allow a step of 0.3, so an error of 1.2 is
    // scaled by 0.25. A target at rest allows no step, and then only the rotation follows.
    const float limit = std::sqrt(LengthSq(entry.mLinearVelocity)) * FrameTime(*this);
    const float length = std::sqrt(LengthSq(correction));
    if (length > limit) {
        const float scale = length > 0.0f ? limit / length : 0.0f;
        correction = COORD3(correction.x * scale, correction.y * scale, correction.z * scale);
    }
    SetPosition(COORD3(current.x + correction.x, current.y + correction.y, current.z + correction.z));
    SetRotation(entry.mRotation);
    // The squared error from before this step, not what remains after it.
    entry.mLastError = errorSq;
}

// ---- The persistent record ----

bool cDynamicProp::Serialize(cSerializeStream& stream, uint32_t& cursor, int32_t channel) {
    // Writing and reading share one field order: flags, durability, uses, link kind, link
    // instance, money, children. A change to one branch must be made in the other as well, or the
    // cursor ends up on the wrong field.
    if (mTransform == nullptr) return false;
    const cSprayItem* spray = SprayOf(mItemDef);
    const float maximum = MaximumDurabilityOf(mItemDef);
    cDynamicProp* linked = GetLinked();

    if (!stream.IsReading()) {
        // One byte tells which optional values follow. The damaged and interactive states are
        // carried by their bits alone and add no bytes.
        uint8_t flags = 0;
        if (mDurability < maximum) flags |= PROP_SAVE_DURABILITY;
        if (spray != nullptr && mUses < spray->mSpraySupply) flags |= PROP_SAVE_USES;
        if (mLinkedId != -1 && linked != nullptr) flags |= PROP_SAVE_LINK;
        if ((mReaction & MONEY_BITS) != 0) flags |= PROP_SAVE_MONEY;
        if ((mTransform->mFlag & FLAG_DAMAGED_STATE) != 0) flags |= PROP_SAVE_DAMAGED;
        if ((mTransform->mFlag & FLAG_INTERACTIVE) != 0) flags |= PROP_SAVE_INTERACTIVE;
        float durability = mDurability;
        float uses = mUses;
        uint32_t linkedKind = static_cast<uint32_t>(mLinkedId);
        // The -1 never reaches the stream, because the link bit is set only when a linked prop
        // exists.
        uint32_t linkedInstance = static_cast<uint32_t>(linked != nullptr ? linked->GetInstanceId() : -1);
        uint16_t money = static_cast<uint16_t>(mReaction & MONEY_BITS);
        if (!SerializeU8(stream, cursor, flags)) return false;
        if ((flags & PROP_SAVE_DURABILITY) != 0 && !SerializeF32(stream, cursor, durability)) return false;
        if ((flags & PROP_SAVE_USES) != 0 && !SerializeF32(stream, cursor, uses)) return false;
        if ((flags & PROP_SAVE_LINK) != 0 &&
            (!SerializeU32(stream, cursor, linkedKind) || !SerializeU32(stream, cursor, linkedInstance)))
            return false;
        if ((flags & PROP_SAVE_MONEY) != 0 && !SerializeU16(stream, cursor, money)) return false;
        return mExtension == nullptr || mExtension->SerializeChildren(stream, cursor, channel);
    }

    // A save or a peer's sync: every value is read and checked before the prop changes.
    uint8_t flags = 0;
    // Durability and uses start from the prop's present values, so a clear bit keeps them. Money
    // differs: without its bit it becomes zero.
    float durability = mDurability;
    float uses = mUses;
    uint32_t linkedKind = 0;
    uint32_t linkedInstance = 0;
    uint16_t money = 0;
    if (!SerializeU8(stream, cursor, flags)) return false;
    if ((flags & PROP_SAVE_DURABILITY) != 0) {
        // NaN has to be refused before the clamp, which would let it through because every
        // comparison with it is false. Infinities are caught by the clamp: with a maximum of 100,
        // both 250 and infinity become 100.
        if (!SerializeF32(stream, cursor, durability) || std::isnan(durability)) {
            dbLog("Serialize: the durability of %s is refused\n", GetName());
            return false;
        }
        durability = std::clamp(durability, 0.0f, maximum);
    }
    if ((flags & PROP_SAVE_USES) != 0) {
        if (!SerializeF32(stream, cursor, uses) || std::isnan(uses)) {
            dbLog("Serialize: the uses of %s are refused\n", GetName());
            return false;
        }
        // An item that is not a spray has no supply, so whatever value was read becomes zero.
        uses = std::clamp(uses, 0.0f, spray != nullptr ? spray->mSpraySupply : 0.0f);
    }
    cDynamicProp* alternate = nullptr;
    if ((flags & PROP_SAVE_LINK) != 0) {
        if (!SerializeU32(stream, cursor, linkedKind) || !SerializeU32(stream, cursor, linkedInstance)) return false;
        const int32_t id = static_cast<int32_t>(linkedInstance);
        // The prop's own instance id resolves to null and is refused below, as a prop linked to
        // itself would be hidden and frozen.
        alternate = mEnvironment != nullptr && id != GetInstanceId() ? mEnvironment->GetDynamicPropByInstanceId(id)
                                                                     : nullptr;
        // The alternate is hidden and frozen here: only the prop of the alternate's kind may be.
        if (alternate == nullptr || alternate == this || !IsActorOfKind(alternate, static_cast<int32_t>(linkedKind))) {
            dbLog("Serialize: alternate prop 0x%x of kind %d refused for %s\n", linkedInstance,
                  static_cast<int32_t>(linkedKind), GetName());
            return false;
        }
    }
    if ((flags & PROP_SAVE_MONEY) != 0 && !SerializeU16(stream, cursor, money)) return false;

    mDurability = durability;
    mUses = uses;
    // The alternate is moved to this prop's place, then hidden and frozen, and its control word is
    // marked as hidden by a link.
    if (alternate != nullptr) {
        mLinkedId = static_cast<int32_t>(linkedKind);
        SetLinked(alternate);
        if (alternate->mTransform != nullptr) alternate->SetPosition(mTransform->mPosition);
        alternate->SetHidden(true, mScene, 0);
        alternate->FreezeAll(mScene);
        if (alternate->mControl != nullptr) *alternate->mControl |= PROP_CONTEXT_LINKED_HIDDEN;
    }
    // Only the low ten bits change: 0x1405 with a money value of 50 (0x32) becomes 0x1432. A read
    // value above 1023 keeps just its low ten bits, so 1025 becomes 1.
    mReaction = (mReaction & ~MONEY_BITS) | ((flags & PROP_SAVE_MONEY) != 0 ? (money & MONEY_BITS) : 0u);
    const auto setFlag = [&](uint32_t bit, bool on) {
        if (on)
            mTransform->mFlag |= bit;
        else
            mTransform->mFlag &= ~bit;
    };
    // Both flags are set or cleared to match the byte, so a clear bit also removes a flag the prop
    // has now.
    setFlag(FLAG_DAMAGED_STATE, (flags & PROP_SAVE_DAMAGED) != 0);
    setFlag(FLAG_INTERACTIVE, (flags & PROP_SAVE_INTERACTIVE) != 0);
    return mExtension == nullptr || mExtension->SerializeChildren(stream, cursor, channel);
}

// ---- The saved state block ----

namespace {

// Lowest byte first on any machine, so the block does not depend on the host's byte order: 0x0102
// is stored as 02 01 00 00.
void WriteWord(uint8_t* out, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ReadWord(const uint8_t* data) {
    uint32_t value = 0;
    // Each byte is widened to 32 unsigned bits before the shift; otherwise a high byte of 0x80 or
    // more would be shifted into the sign of an int.
    for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(data[i]) << (8 * i);
    return value;
}

}  // namespace

// The block holds a kind word, a length word, the state from SAVED_STATE_HEADER_SIZE on, and zeros
// to the end. ApplySavedStateBlock refuses other bytes in that tail, so the whole block is cleared
// first.
void cDynamicProp::WriteSavedStateBlock(uint8_t (&block)[SAVED_STATE_BLOCK_SIZE]) const {
    std::fill(std::begin(block), std::end(block), uint8_t{0});
    if (mTransform == nullptr) return;
    const cVehicle* vehicle = mExtension != nullptr ? mExtension->AsVehicle() : nullptr;
    // One vehicle state serves both cases, since it contains the prop state. A prop that is not a
    // vehicle uses only the inherited part.
    cVehicleNetState state(false);
    const int32_t owner = mControl != nullptr ? GetPropContextOwner(*mControl) : PROP_NET_SHARED_OWNER;
    // Mark, sequence and parity are saved as zero, so the block carries nothing of the current
    // session's counters. The vehicle adds its own fields afterwards.
    state.Fill(owner, 0, 0, 0, mTransform->mPosition, mTransform->mRotation, GetLinearVelocity(),
               GetAngularVelocity());
    if (vehicle != nullptr) vehicle->FillNetState(state);
    uint8_t* body = block + SAVED_STATE_HEADER_SIZE;
    const int32_t room = SAVED_STATE_BLOCK_SIZE - SAVED_STATE_HEADER_SIZE;
    // The qualified call picks the prop's own format, so no vehicle fields are written for other
    // props.
    const int32_t written = vehicle != nullptr ? state.Write(body, room) : state.cPropNetState::Write(body, room);
    // A failed write may have left some bytes behind, so the block is cleared again and keeps an
    // empty header.
    if (written <= 0) {
        std::fill(std::begin(block), std::end(block), uint8_t{0});
        return;
    }
    WriteWord(block, static_cast<uint32_t>(vehicle != nullptr ? SAVED_STATE_VEHICLE : SAVED_STATE_PROP));
    WriteWord(block + 4, static_cast<uint32_t>(written));
}

// Everything in the block is checked before the Snap near the end, so a refused block leaves the
// prop as it was.
bool cDynamicProp::ApplySavedStateBlock(const uint8_t (&block)[SAVED_STATE_BLOCK_SIZE]) {
    cVehicle* vehicle = mExtension != nullptr ? mExtension->AsVehicle() : nullptr;
    const uint32_t kind = ReadWord(block);
    const uint32_t count = ReadWord(block + 4);
    // The expected kind and length come from what the prop is now, so a vehicle's block is refused
    // by a prop that is not one, and the reverse.
    const uint32_t expectedKind = vehicle != nullptr ? SAVED_STATE_VEHICLE : SAVED_STATE_PROP;
    const uint32_t expectedCount = static_cast<uint32_t>(vehicle != nullptr ? cVehicleNetState::FULL_WIRE_SIZE
                                                                            : cPropNetState::FULL_WIRE_SIZE);
    if (kind != expectedKind || count != expectedCount) {
        dbLog("ApplySavedStateBlock: a block of kind %u and %u bytes does not fit %s\n", kind, count, GetName());
        return false;
    }
    // The count already equals the fixed size here, so a damaged length word cannot steer the cast
    // or the start of this loop.
    for (int32_t i = SAVED_STATE_HEADER_SIZE + static_cast<int32_t>(count); i < SAVED_STATE_BLOCK_SIZE; ++i) {
        if (block[i] != 0) {
            dbLog("ApplySavedStateBlock: bytes after the state of %s\n", GetName());
            return false;
        }
    }
    cVehicleNetState state(false);
    const uint8_t* body = block + SAVED_STATE_HEADER_SIZE;
    int32_t consumed = 0;
    const bool read = vehicle != nullptr ? state.Read(body, static_cast<int32_t>(count), &consumed)
                                         : state.cPropNetState::Read(body, static_cast<int32_t>(count), &consumed);
    if (!read || consumed != static_cast<int32_t>(count)) {
        dbLog("ApplySavedStateBlock: the saved state of %s is refused\n", GetName());
        return false;
    }
    if (mTransform == nullptr) return false;
    Snap(*this, state.mPosition, state.mRotation, state.mLinearVelocity, state.mAngularVelocity);
    // Runs after the body is in place and passes the saved state's own parity, not the session's,
    // because the block was not written under the current session context.
    if (vehicle != nullptr) vehicle->ApplyReceivedInput(state, state.GetParity());
    return true;
}
