// The ball an actor rides: entering and leaving, the drive, boost, brake and air forces, the hard-surface
// sound, the model's rolling and the gyroscope's turning, the light mesh and the drive force on the wire.
#include "source/common/ai/environmentmanager/rollable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/guardedstream.h"

// Read in Drive, so it touches only balls driven on this machine. With it set, a rider who gives
// no movement input is still pushed forward at boosted strength.
bool gRollableAlwaysBoost = false;
// Adds an angular impulse about the x axis, half the force's length, to each drive force that
// passes the minimum. It does not follow the drive direction.
bool gRollableDriveTorque = false;

namespace {

cRollableServices gDefaultRollableServices;
// A plain pointer that owns nothing: an installed object must outlive its use here, and passing
// null to SetRollableServices brings the default one back.
cRollableServices* gRollableServices = &gDefaultRollableServices;

// One record of the class serves every ball as its send record.
cRollableNetState gSharedRollableNetState;

// The gyroscope's directions by index.
constexpr COORD3 GYROSCOPE_DIRECTIONS[4] = {
    {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};

// Guards GYROSCOPE_DIRECTIONS against -1, the value for no direction, as well as against indices
// past its end.
bool IsDirectionIndex(int32_t index) { return index >= 0 && index < 4; }

// The axis a ball rolling along the direction turns about: the unit horizontal direction a quarter
// turn about the up axis. False for a direction with no horizontal length.
bool RollAxis(const COORD3& direction, COORD3& axis) {
    // Motion along +z (0,0,1) gives the axis (1,0,0), and motion along +x gives (0,0,-1). The y
    // part is dropped, so straight up or down leaves a zero vector.
    COORD3 flat(direction.z, 0.0f, -direction.x);
    // Written as a negated test so that a NaN length is refused along with zero. The caller's axis
    // is untouched on false.
    if (!(flat.Normalize() > 0.0f)) return false;
    axis = flat;
    return true;
}

const char* ItemNameOf(const cDynamicProp& prop) {
    return prop.mItemDef != nullptr ? prop.mItemDef->GetName() : nullptr;
}

}  // namespace

// ---- The network record ----

void cRollableNetState::CopyFrom(const cRollableNetState& other) {
    cPropNetState::CopyFrom(other);
    mForceX = other.mForceX;
    mForceZ = other.mForceZ;
}

int32_t cRollableNetState::WriteForce(uint8_t* out, int32_t size) const {
    // The size is checked before the stream is made, so a buffer that is too small is left
    // unwritten.
    if (size < FORCE_WIRE_SIZE) return -1;
    // The same stream call fills its argument when reading, so this const method hands it copies
    // of the fields.
    float x = mForceX, z = mForceZ;
    cGuardedStream stream = cGuardedStream::Writing(out, static_cast<size_t>(size));
    return stream.Value(x) && stream.Value(z) ? FORCE_WIRE_SIZE : -1;
}

bool cRollableNetState::ReadForce(const uint8_t* data, int32_t size) {
    if (size < FORCE_WIRE_SIZE) {
        dbLog("cRollableNetState::Read: the record ends before the drive force\n");
        return false;
    }
    // Both values go into locals first. The fields change only once x and z have been read and
    // found finite, so a failure halfway cannot leave a new x beside an old z.
    float x = 0.0f, z = 0.0f;
    cGuardedStream stream = cGuardedStream::Reading(data, static_cast<size_t>(size));
    if (!stream.Value(x) || !stream.Value(z)) return false;
    if (!std::isfinite(x) || !std::isfinite(z)) {
        dbLog("cRollableNetState::Read: the drive force is not finite\n");
        return false;
    }
    mForceX = x;
    mForceZ = z;
    return true;
}

int32_t cRollableNetState::Write(uint8_t* out, int32_t size) const {
    // The shared helper handles the base fields and calls WriteForce for the 8 bytes after them.
    // Read mirrors it with ReadForce, so the two must keep the same size and order.
    return WriteExtendedPropNetState(*this, out, size, FORCE_WIRE_SIZE, &cRollableNetState::WriteForce);
}

bool cRollableNetState::Read(const uint8_t* data, int32_t size, int32_t* consumed) {
    return ReadExtendedPropNetState(*this, data, size, consumed, FORCE_WIRE_SIZE, &cRollableNetState::ReadForce);
}

// ---- What the ball asks of the rest of the game ----

bool cRollableServices::IsBoostPressed(int32_t slot) { return cController::GetDigital(cRollable::BOOST_ACTION, slot); }

const char* cRollableServices::GetAudioRole(const cGameActor* actor) { return GetActorAudioRole(actor); }

bool cRollableServices::SweepSphere(const COORD3& from, const COORD3& to, float radius, cPhysicsObject* ball,
                                    cPhysicsObject*) {
    // The kit's sweep takes the ball's filter, which keeps the ball out of its own probe.
    return ball != nullptr &&
           WorldSphereSweep(ball, from, to, radius, nullptr, nullptr, nullptr, false, false, nullptr);
}

void cRollableServices::ApplyForce(cPhysicsObject& body, const COORD3& force, float seconds) {
    // The force becomes an impulse over the frame: 4000 for 1/50 s is an impulse of 80. Callers
    // pass the force and the time separately and must not multiply them first.
    body.ApplyLinearImpulse(force * seconds);
}

void cRollableServices::ApplyAngularImpulse(cPhysicsObject& body, const COORD3& impulse, float) {
    // Unlike ApplyForce, the value is already an impulse, so the time is ignored.
    body.ApplyAngularImpulse(impulse);
}

void cRollableServices::ApplyHardKeyFrame(cPhysicsObject& body, const COORD3& position, const QUAT& rotation,
                                          float inverseTime) {
    body.ApplyHardKeyFrame(position, rotation, inverseTime);
}

float cRollableServices::GetShapeRadius(const cPhysicsObject& body) {
    // The box holds the minimum corner, then the maximum, so indices 3 and 0 are the x extents. A
    // box from x = -1.2 to 1.2 gives a radius of 1.2. Only x is measured, which suits a round
    // shape.
    float box[6] = {};
    body.GetAabb(box, 0.0f);
    return (box[3] - box[0]) * 0.5f;
}

void SetRollableServices(cRollableServices* services) {
    gRollableServices = services != nullptr ? services : &gDefaultRollableServices;
}
cRollableServices& GetRollableServices() { return *gRollableServices; }

// ---- Life ----

cRollable::cRollable(cDynamicProp* owner) : cSlotAttachments(owner, TYPE_ID) {}

const cRollableItem* cRollable::GetItem() const { return AsItem<cRollableItem>(mOwnerProp->mItemDef); }

bool cRollable::IsGyroscopeItem() const {
    // The name comes from the owner's current definition at each call, so the answer changes with
    // the item and is false while there is none.
    const char* name = ItemNameOf(*mOwnerProp);
    return name != nullptr && std::strcmp(name, GYROSCOPE_ITEM) == 0;
}

// Without a scene the frame time is zero, which makes the forces scaled by it zero too.
float cRollable::FrameTime() const { return mScene != nullptr ? mScene->GetFrameTime() : 0.0f; }

void cRollable::Reset() {
    mOwnerProp->ResetState();
    mScene = mOwnerProp->mScene;
    mHitSoundCountdown = 0;
    mBoostTime = 0.0f;
    mSpeedFraction = 0.0f;
    mAirTime = 0.0f;
    mLightOn = false;
    // Starts from the orientation the prop already has, because UpdateModelRotation writes
    // mRotation back to the prop and would otherwise snap the model to another pose.
    mRotation = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mRotation : QUAT();
    // A negative radius means not measured yet. The next Update that finds a body measures it, and
    // the model does not turn until then.
    mRadius = -1.0f;
    mGyroscope = false;
    // A record received before the reset must not be applied after it.
    mNetBuffers.mPending = 0;
    mNetBuffers.mIndex = 0;
    for (tParentLink& slot : mAttachSlots) slot.Clear();
    mForce[0] = mForce[1] = 0.0f;
    mSentForce[0] = mSentForce[1] = 0.0f;
    tDynamicPropTransform* priority_info = mOwnerProp->GetDynamicTransform();
    dbAssert(priority_info && "We MUST have a priority calc info by now");
    if (priority_info != nullptr) priority_info->mFlag3 |= FLAG3_ROLLABLE;
}

cPhysicsObject* cRollable::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) {
    // The prop's own body: the prop's CreatePhysicsObject would hand the call straight back here.
    cPhysicsObject* object = mOwnerProp->CreateDynamicPhysics(world, name, index, forceKeyframed);
    // Without a body there is no motion type to set, and mGyroscope keeps its value.
    if (object == nullptr) return nullptr;
    if (IsGyroscopeItem()) {
        mGyroscope = true;
        // The gyroscope's body stays fixed until an actor enters. Enter then makes it keyframed,
        // which is the type UpdateModelRotation needs to turn it.
        GetPropPhysicsKit().SetMotionType(*object, FIXED_MOTION_TYPE);
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_SUB_PHYSICS;
    } else {
        MakeBodyDynamic(*object);
    }
    return object;
}

const cBaseItem* cRollable::SetItemDefinition(const cBaseItem* definition) {
    // The base call goes first because IsGyroscopeItem looks at the owner's definition, not at the
    // argument.
    const cBaseItem* previous = cSlotAttachments::SetItemDefinition(definition);
    if (IsGyroscopeItem() && GetRollableServices().GetGameOption(GYROSCOPE_OPTION) <= 2) {
        mGyroscope = true;
        // The member and the prop are set together. With only the prop set, the next model update
        // would write the old mRotation over it.
        mRotation = GYROSCOPE_ROTATION;
        mOwnerProp->SetRotation(GYROSCOPE_ROTATION);
    }
    return previous;
}

void cRollable::PostPhysicsUpdate(float seconds) {
    if (mOwnerProp->IsReady()) cSlotAttachments::PostPhysicsUpdate(seconds);
}

void cRollable::Expire() {
    cGameActor* actor = GetActorInsideUs();
    // An empty ball has nobody to let out, so nothing is broadcast. The parent link is not cleared
    // here; that is left to the handling of the event.
    if (actor == nullptr) return;
    // Every machine lets the rider out.
    cAttachPropToPlayerBroadcastEvent event(ATTACH_EVENT_TYPE);
    event.mActor = actor;
    event.mProp = mOwnerProp;
    event.mAttachType = ATTACH_KIND_LEAVE;
    GetGameObjectServices().Broadcast(*mOwnerProp, event);
}

// ---- The frame ----

void cRollable::Update(float seconds) {
    cPhysicsObject* body = GetMainPhysicsObject();
    // Done here and not in Reset because the body may not exist yet at that point. OnRollRadius
    // can also supply the radius, and then this measurement is skipped.
    if (mRadius < 0.0f && body != nullptr) mRadius = GetRollableServices().GetShapeRadius(*body);
    mOwnerProp->Update(seconds);
    mOwnerProp->RefreshLightAssignment();
    if (cGameActor* rider = GetActorInsideUs()) {
        // Only the rider's own machine reads input. Elsewhere DriveRemote replays the last force
        // received, so both sides push their own copy of the body.
        if (!GetRollableServices().IsRemote(*rider))
            Drive();
        else
            DriveRemote();
    }
    // Follows the drive step and reads the velocity as the body has it then. A speed of 6 with a
    // top speed of 12 gives 0.5.
    UpdateSpeedFraction();
    PlayHitSound();
    const bool controlled = GetRollableServices().GetAIMode(mScene) == AI_MODE_CONTROLLED;
    // In AI mode 3 an empty ball is left to roll freely.
    if (!controlled && GetActorInsideUs() == nullptr) Brake(seconds);
    UpdateModelRotation(seconds);
}

void cRollable::UpdateSpeedFraction() {
    const cRollableItem* item = GetItem();
    const float top = item != nullptr ? item->mMaxSpeed : 0.0f;
    // A definition without a top speed has no fraction of it.
    mSpeedFraction = top > 0.0f ? std::clamp(mOwnerProp->GetLinearVelocity().Length() / top, 0.0f, 1.0f) : 0.0f;
}

void cRollable::Brake(float seconds) {
    cPhysicsObject* body = GetMainPhysicsObject();
    if (body == nullptr) return;
    // The force opposes the velocity and grows with it, so a fast ball is braked hard and a ball
    // at rest gets nothing.
    GetRollableServices().ApplyForce(*body, mOwnerProp->GetLinearVelocity() * (-BRAKE_FORCE * seconds), seconds);
}

bool cRollable::ProbeGround() {
    const tPropTransform* record = mOwnerProp->mTransform;
    if (record == nullptr) return false;
    cRollableServices& services = GetRollableServices();
    cGameActor* rider = GetActorInsideUs();
    const COORD3 centre = record->mPosition;
    // A sphere of radius 0.1 moves from 1.3 to 1.4 below the centre, so it feels for ground
    // between 1.2 and 1.5 below. These distances are constants and do not follow mRadius: a ball
    // of another size needs other values.
    return services.SweepSphere(centre - COORD3(0.0f, PROBE_TOP, 0.0f), centre - COORD3(0.0f, PROBE_BOTTOM, 0.0f),
                                PROBE_RADIUS, GetMainPhysicsObject(),
                                rider != nullptr ? services.GetProxyBody(*rider) : nullptr);
}

bool cRollable::CanDrive() const {
    if (GetActorInsideUs() == nullptr) return false;
    // A body that has not been added to the physics world cannot be pushed. A missing body passes
    // this test, and Drive checks for it before each force.
    if (cPhysicsObject* body = GetMainPhysicsObject(); body != nullptr && !GetPropPhysicsKit().HasEntity(*body))
        return false;
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    // A prop without a control context counts as owned by the local user, so it can still be
    // driven.
    const int32_t owner = mOwnerProp->mControl != nullptr ? GetPropContextOwner(*mOwnerProp->mControl) : local;
    if (owner != local) return false;
    cRollableServices& services = GetRollableServices();
    const int32_t state = services.GetControllerState();
    // State 4 drives only while the ball is in gyroscope mode; an ordinary ball ignores input in
    // that state.
    const bool driving = state == 1 || state == 64 || (mGyroscope && state == 4);
    return driving && !services.IsInputBlocked();
}

void cRollable::Drive() {
    if (!CanDrive()) return;
    cRollableServices& services = GetRollableServices();
    cGameActor& rider = *GetActorInsideUs();
    const cRollableItem* item = GetItem();
    const float maxSpeed = item != nullptr ? item->mMaxSpeed : 0.0f;
    // Each second of boost left is worth 40 of speed: a full 0.25 s adds 10, so a top speed of 12
    // becomes 22 and sinks back as the time runs out. It is worked out before the boost is read,
    // so a new boost raises it from the next call. A boost time below zero adds nothing.
    const float top = mBoostTime > 0.0f ? mBoostTime * BOOST_TOP_SPEED + maxSpeed : maxSpeed;
    const float frame = FrameTime();
    mAirTime += frame;
    const COORD3 velocity = mOwnerProp->GetLinearVelocity();
    // Any ground contact restarts the air time, so short hops under 0.2 s do not cost the rider
    // control.
    if (ProbeGround()) mAirTime = 0.0f;

    bool control = true;
    if (services.GetAIMode(mScene) == AI_MODE_CONTROLLED) {
        bool started = false;
        float time = 0.0f;
        // In AI mode 3 this needs the mode's object, and then either its start flag or a clock
        // below 10 seconds. The result gates only the boost; movement input is still taken.
        control = services.GetAIModeObject(mScene, started, time) && (started || time < AI_MODE_CONTROL_SECONDS);
    }
    cPhysicsObject* body = GetMainPhysicsObject();
    // In the air the ball gets a downward push in place of the drive, and input is not read.
    if (mAirTime > AIRBORNE_SECONDS) {
        if (body != nullptr) services.ApplyForce(*body, COORD3(0.0f, -AIRBORNE_FORCE, 0.0f), frame);
        return;
    }
    const bool boost = control && (services.IsBoostPressed(services.GetControllerSlot(rider)) || gRollableAlwaysBoost);

    COORD3 direction(0.0f, 0.0f, 0.0f);
    float weight = 0.0f;
    const bool moving = services.GetMovementInput(rider, direction, weight);
    COORD3 force(0.0f, 0.0f, 0.0f);
    if (moving || boost) {
        // A boost without movement input pushes along the rider's forward direction at full
        // weight.
        if (!moving) {
            direction = services.GetForwardVector(rider);
            weight = 1.0f;
        }
        float factor = DRIVE_FORCE;
        if (boost) {
            mBoostTime = BOOST_SECONDS;
            factor = DRIVE_FORCE * BOOST_FACTOR;
        }
        // With full weight, a frame of 1/30 s gives a force of about 3200, or 4800 when boosted; a
        // frame of 1/60 s gives half of that.
        force = direction * (weight * factor) * (frame * FRAME_RATE_SCALE);
        const float speed = velocity.Length();
        // A force against the motion passes unchanged even above top speed, so the rider can still
        // slow down. The speed test also guards the division below.
        if (speed >= top && speed > 0.0f && Dot(force, velocity) > 0.0f) {
            // At top speed only steering is left: the part along the motion goes.
            const float before = force.Length();
            const COORD3 along = velocity * (1.0f / speed);
            force = force - along * Dot(force, along);
            const float left = force.Length();
            // Steering gets its full strength back if enough is left of it. With a force of 3200
            // at 45 degrees to the motion, about 2263 remains, above 1600, so it is scaled to
            // 3200. At 20 degrees about 1094 remains and stays, which avoids blowing up a tiny
            // sideways part.
            if (left > TOP_SPEED_RESCALE) force = force * (before / left);
        }
    }
    const float length = force.Length();
    // Skips the physics calls for a force that is practically zero. The gyroscope is held in place
    // instead of pushed: its input only cancels its velocity.
    if (length > MIN_FORCE) {
        if (mGyroscope)
            mOwnerProp->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
        else if (body != nullptr)
            services.ApplyForce(*body, force, frame);
        if (gRollableDriveTorque && body != nullptr)
            services.ApplyAngularImpulse(*body, COORD3(TORQUE_SCALE * length, 0.0f, 0.0f), frame);
    }
    // Kept for the network: WriteNetworkExtra sends these two values and DriveRemote on the other
    // machines pushes with them. With no input they are zero, which stops the push there too.
    mForce[0] = force.x;
    mForce[1] = force.z;
    mBoostTime -= frame;
}

void cRollable::DriveRemote() {
    cRollableServices& services = GetRollableServices();
    const float frame = FrameTime();
    mAirTime += frame;
    // The air time is tracked here as well, so a remote ball falls under the same rule as a driven
    // one.
    if (ProbeGround()) mAirTime = 0.0f;
    cPhysicsObject* body = GetMainPhysicsObject();
    if (body == nullptr) return;
    if (mAirTime > AIRBORNE_SECONDS) {
        services.ApplyForce(*body, COORD3(0.0f, -AIRBORNE_FORCE, 0.0f), frame);
        return;
    }
    // A peer's force is held to what a boosted drive gives here this frame.
    COORD3 force(mForce[0], 0.0f, mForce[1]);
    // At a frame of 1/30 s the limit is about 4800. A longer force keeps its direction and is
    // shortened to it.
    const float limit = DRIVE_FORCE * BOOST_FACTOR * frame * FRAME_RATE_SCALE;
    const float length = force.Length();
    if (length > limit) force = length > 0.0f ? force * (limit / length) : COORD3(0.0f, 0.0f, 0.0f);
    services.ApplyForce(*body, force, frame);
}

void cRollable::PlayHitSound() {
    cGameActor* rider = GetActorInsideUs();
    cPhysicsObject* body = GetMainPhysicsObject();
    // Silent for an empty ball, one without a body, or one off the ground. The countdown stands
    // still in those frames too.
    if (rider == nullptr || body == nullptr || !ProbeGround()) return;
    const float s = mOwnerProp->GetLinearVelocity().LengthSquared();
    if (!(s > 0.0f)) return;
    --mHitSoundCountdown;
    // The squared speed is compared with a falling count, so a faster ball sounds more often.
    // After a sound the count is 50: at speed 8 (64) the next such frame sounds again, while at
    // speed 5 (25) it takes 26 frames, until the count is 24.
    if (!(s > static_cast<float>(mHitSoundCountdown))) return;
    const cBaseItem* item = mOwnerProp->mItemDef;
    const cPhysicsItem* physics = AsItem<cPhysicsItem>(item);
    char event[128];
    char bank[128];
    // The names are built from the item, and text too long for a buffer is cut off but still
    // terminated.
    std::snprintf(event, sizeof(event), "%sHitHardSurface", GetAudioName(item));
    const bool secondary = physics != nullptr && (static_cast<uint32_t>(physics->mAudioActionBits) &
                                                  cDynamicProp::ITEM_AUDIO_SECONDARY_BANK) != 0;
    std::snprintf(bank, sizeof(bank), secondary ? "%s_p" : "%s", GetModelName(item));
    cRollableServices& services = GetRollableServices();
    services.PlaySound(*mOwnerProp, event, bank, s * HIT_SOUND_PARAMETER_SCALE, services.GetAudioRole(rider));
    mHitSoundCountdown = HIT_SOUND_RESET;
}

void cRollable::UpdateModelRotation(float seconds) {
    // Both branches divide by the radius, so nothing turns until it is known. SpinGyroscope relies
    // on this check and makes none of its own.
    if (!(mRadius > 0.0f)) return;
    if (!mGyroscope) {
        COORD3 velocity = mOwnerProp->GetLinearVelocity();
        if (velocity.y > 0.0f) {
            // Rolling up a slope still turns the ball forwards: the climb joins the horizontal motion.
            COORD3 flat(velocity.x, 0.0f, velocity.z);
            const float length = flat.Length();
            // A velocity of (3, 4, 0) becomes (7, 0, 0): the climb of 4 is added along the
            // horizontal direction. The length test keeps a nearly vertical motion from dividing
            // by almost zero.
            if (length > 0.01f) flat = flat + flat * (velocity.y / length);
            velocity = flat;
        }
        COORD3 axis;
        // The angle is the distance rolled over the radius: speed 2 for 0.1 s at radius 0.5 turns
        // the model 0.4 radians. A ball with no horizontal motion keeps its rotation.
        if (RollAxis(velocity, axis))
            mRotation =
                QUAT::Multiply(QUAT::FromAxisAngle(axis, velocity.Length() / mRadius * seconds, false), mRotation);
    } else {
        // The result is ignored: when no turn is made, mRotation is unchanged and the old pose is
        // written again below.
        SpinGyroscope(seconds);
    }
    cPhysicsObject* body = GetMainPhysicsObject();
    if (mGyroscope && body != nullptr && GetPropPhysicsKit().GetMotionType(*body) == KEYFRAMED_MOTION_TYPE) {
        // The keyframe moves the body there over one frame; without a frame there is nothing to move.
        if (seconds > 0.0f)
            GetRollableServices().ApplyHardKeyFrame(*body, GYROSCOPE_POSITION, mRotation.GetNormalized(),
                                                    1.0f / seconds);
        // The keyframed body carries the rotation here, so the prop's rotation is not set directly
        // as well.
        return;
    }
    mOwnerProp->SetRotation(mRotation);
}

bool cRollable::SpinGyroscope(float seconds) {
    cGameActor* rider = GetActorInsideUs();
    tGyroscopeCommand command;
    if (rider == nullptr || !GetRollableServices().GetGyroscopeCommand(*rider, command)) return false;
    // A source without a target means the turn is over, and the model eases back to its resting
    // rotation.
    if (command.mTarget == -1 && IsDirectionIndex(command.mSource)) {
        const QUAT current = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mRotation : mRotation;
        // Each call closes a tenth of the remaining angle, whatever the frame time; after ten
        // calls about 35 percent of it is left.
        mRotation = QUAT::Slerp(current, GYROSCOPE_ROTATION, GYROSCOPE_SETTLE);
        return true;
    }
    // Only a command with both directions and a phase in range names a turn; any other holds.
    const int32_t p = command.mPhase;
    if (!IsDirectionIndex(command.mSource) || !IsDirectionIndex(command.mTarget) || p < 0 || p > GYROSCOPE_LAST_PHASE)
        return false;
    const COORD3& source = GYROSCOPE_DIRECTIONS[command.mSource];
    const COORD3& target = GYROSCOPE_DIRECTIONS[command.mTarget];
    // Works because of the table's order: 0 and 3 are +z and -z, 1 and 2 are +x and -x. Reordering
    // GYROSCOPE_DIRECTIONS would break this test.
    const bool opposite = command.mSource + command.mTarget == 3;
    const float fromMiddle = std::fabs(static_cast<float>(p - 6));
    float speed = command.mSpeed;
    COORD3 direction;
    if (opposite) {
        // Between opposite directions the spin slows to a stop and restarts the other way: the
        // factor is 0.6 at phase 0, 0 at phase 6 and 0.6 again at phase 12. A blend of the two
        // directions would pass through zero length.
        speed = command.mSpeed * fromMiddle * 0.1f;
        direction = p >= 6 ? target : source;
    } else {
        const float e = fromMiddle / 6.0f;
        const float w = 1.0f - (1.0f - e) * (1.0f - e);
        const float d = p >= 6 ? w : 1.0f - w;
        const float h = static_cast<float>(p) / static_cast<float>(GYROSCOPE_LAST_PHASE);
        // The target's share is h * d: 0 at phase 0, 0.5625 at phase 9 and 1 at phase 12, so a
        // turn begins on the source direction and ends on the target.
        direction = target * (h * d) + source * (1.0f - h * d);
    }
    COORD3 axis;
    if (!RollAxis(direction, axis)) return false;
    mRotation = QUAT::Multiply(QUAT::FromAxisAngle(axis, seconds * speed * GYROSCOPE_SPIN / mRadius, false), mRotation);
    return true;
}

// ---- Drawing ----

void cRollable::ShowLight() {
    cTransModel* instance = mOwnerProp->mModelInstance;
    if (instance == nullptr) return;
    const cModel* model = instance->GetModel();
    // Looked up at each draw, so the bit fits whichever model the instance has at that moment.
    const int32_t mesh = model != nullptr ? FindModelMeshIndex(*model, LIGHT_MESH) : -1;
    // The hidden mask holds 64 meshes.
    if (mesh < 0 || mesh >= 64) {
        if (mLightOn) dbLog("[ROLLABLE] Warning: unable to find light mesh for hamstroball glow \n");
        return;
    }
    // The one is 64 bits wide because shifting a plain int by 32 or more is undefined.
    const uint64_t bit = uint64_t{1} << mesh;
    if (mLightOn)
        instance->mHiddenMeshes &= ~bit;
    else
        instance->mHiddenMeshes |= bit;
}

void cRollable::Render(void* passes, int32_t passMask, float seconds) {
    // The mask must be set before the owner draws. PrepareRender does the same, so the light is
    // right in whichever pass comes first.
    ShowLight();
    mOwnerProp->Render(passes, passMask, seconds);
}

void cRollable::PrepareRender(float seconds, void* passData) {
    ShowLight();
    mOwnerProp->PrepareRender(seconds, passData);
}

// ---- Entering and leaving ----

bool cRollable::Use(cGameActor* actor) {
    const cRollableItem* item = GetItem();
    if (actor == nullptr || item == nullptr || item->mPropType != ENTERABLE_TYPE) return false;
    ToggleActor(actor);
    // True means the ball can be entered, not that anyone moved: it is also returned when another
    // actor is already inside.
    return true;
}

void cRollable::ToggleActor(cGameActor* actor) {
    if (actor == nullptr) return;
    if (cGameActor* inside = GetActorInsideUs()) {
        // Only the actor inside can get out this way. Anyone else's request is ignored, which
        // keeps the ball to one rider.
        if (inside == actor) Leave(*actor);
        return;
    }
    Enter(*actor);
}

void cRollable::MakeBodyDynamic(cPhysicsObject& body) {
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    // The filter is updated after the motion type, so it is worked out for the type the body now
    // has.
    kit.SetMotionType(body, RIDING_MOTION_TYPE);
    kit.UpdateFilter(body);
}

void cRollable::Enter(cGameActor& actor) {
    cRollableServices& services = GetRollableServices();
    cPhysicsObject* body = GetMainPhysicsObject();
    // The body is keyframed while the actor's proxy is changed. An ordinary ball becomes dynamic
    // again below, but the gyroscope stays keyframed for the ride.
    if (body != nullptr) GetPropPhysicsKit().SetMotionType(*body, KEYFRAMED_MOTION_TYPE);
    dbAssert(GetActorInsideUs() == NULL && "How can we be prepping to attach when we already are?");
    services.SetProxyCollision(actor, RIDING_PROXY_FILTER, true);
    if (cDynamicProp* held = services.GetHeldProp(actor); held != nullptr && !IsKeptHeldProp(*held))
        services.DetachHeldObject(actor);
    if (!mGyroscope && body != nullptr) {
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_SUB_PHYSICS;
        MakeBodyDynamic(*body);
    }
    // Set last: this link is what GetActorInsideUs reads, so the ball counts as empty until the
    // body and proxy are ready.
    mParentLink.mParent.SetActor(&actor);
}

void cRollable::Leave(cGameActor& actor) {
    cRollableServices& services = GetRollableServices();
    services.RefreshHeldItem(actor);
    services.SetProxyCollision(actor, RELEASED_PROXY_FILTER, false);
    // Empties the ball, so Update stops driving it and brakes it instead, except in AI mode 3.
    ClearParent();
}

void cRollable::ResetPhysics() {
    cPhysicsObject* body = GetMainPhysicsObject();
    if (body == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.SetLinearVelocity(*body, COORD3(0.0f, 0.0f, 0.0f));
    kit.SetAngularVelocity(*body, COORD3(0.0f, 0.0f, 0.0f));
}

void cRollable::EndGyroscope() {
    // The body turns dynamic and the mode is cleared together; from then on UpdateModelRotation
    // rolls the model from its motion. The rider is not let out here.
    if (cPhysicsObject* body = GetMainPhysicsObject()) MakeBodyDynamic(*body);
    mGyroscope = false;
    mRotation = GYROSCOPE_ROTATION;
    mOwnerProp->SetRotation(GYROSCOPE_ROTATION);
    if (tPropTransform* record = mOwnerProp->mTransform) {
        record->mFlag2 |= tPropFlags::FLAG2_ACTIVE;
        record->mFlag &= ~cDynamicProp::FLAG_SECOND_WORD_BIT;
    }
    GetRollableServices().SetCameraMode(GYROSCOPE_END_CAMERA_MODE);
}

// ---- What trigger volumes read ----

bool cRollable::GetMotionDirection(COORD3& outDirection) const {
    const COORD3 velocity = mOwnerProp->GetLinearVelocity();
    const float speed = velocity.Length();
    // A ball at rest has no direction to push it along.
    if (!(speed > 0.0f)) return false;
    outDirection = velocity * (1.0f / speed);
    return true;
}

float cRollable::GetBallHeight() const {
    return mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition.y : 0.0f;
}

void cRollable::ApplyLinearImpulse(const COORD3& impulse) { mOwnerProp->ApplyLinearImpulse(impulse); }

// ---- Network ----

void* cRollable::GetNetworkStateRecord() { return &gSharedRollableNetState; }

bool cRollable::NeedsNetUpdate(tPropSendTracking& tracking) {
    // The time limit is tested first, so a steady force is sent again even when the owner's own
    // test would find nothing to send.
    if (tracking.mTime > NET_RESEND_SECONDS) return true;
    return mOwnerProp->NeedsNetUpdate(tracking, true);
}

bool cRollable::FillNetUpdate(tPropSendTracking& tracking) {
    // The sent force is recorded only when the owner really filled an update.
    if (!mOwnerProp->FillNetUpdate(tracking, true)) return false;
    mSentForce[0] = mForce[0];
    mSentForce[1] = mForce[1];
    return true;
}

void cRollable::FillNetState(cRollableNetState& out) const {
    out.mForceX = mForce[0];
    out.mForceZ = mForce[1];
}

int32_t cRollable::WriteNetworkExtra(uint8_t* out, int32_t size) const {
    cRollableNetState state;
    FillNetState(state);
    return state.WriteForce(out, size);
}

bool cRollable::ReadNetworkExtra(const cPropNetState& base, const uint8_t* data, int32_t size) {
    // The base state arrives already read, so only the force is taken from the data here. The size
    // must be exactly 8, and a refused force leaves the receive buffer untouched.
    cRollableNetState received(base.mShortForm != 0);
    received.cPropNetState::CopyFrom(base);
    if (size != cRollableNetState::FORCE_WIRE_SIZE || !received.ReadForce(data, size)) return false;
    ReadNetworkState(received);
    return true;
}

void cRollable::ReadNetworkState(const cRollableNetState& received) {
    // Writes into the record that mIndex does not name. A second record that arrives before
    // ApplyNetworkState replaces the first, so only the newest is applied.
    mNetBuffers.mRecords[mNetBuffers.mIndex != 0 ? 0 : 1].CopyFrom(received);
    mNetBuffers.mPending = 1;
}

// Despite its name this sends nothing: it applies the waiting received record against the current
// session's parity.
void cRollable::SendNetState() { ApplyNetworkState(GetSessionContextParity()); }

bool cRollable::ApplyNetworkState(int32_t sessionParity) {
    if (mNetBuffers.mPending == 0) return false;
    // Cleared before the record is checked, so a discarded record is not tried again on the next
    // call.
    mNetBuffers.mPending = 0;
    const int32_t old = mNetBuffers.mIndex;
    mNetBuffers.mIndex = old != 0 ? 0 : 1;
    cRollableNetState record;
    // This picks the same record the new mIndex names. Working on a copy keeps the buffer free for
    // the next arrival.
    record.CopyFrom(mNetBuffers.mRecords[old != 0 ? 0 : 1]);
    if (mOwnerProp->GetEnvironment() != nullptr)
        mOwnerProp->ReceiveNetState(record, mOwnerProp->GetEnvironment()->GetPropSyncList());
    return ApplyReceivedForce(record, sessionParity);
}

bool cRollable::ApplyReceivedForce(const cRollableNetState& record, int32_t sessionParity) {
    // Only the lowest bit of the session value counts: in session 7 a record with parity 0 is
    // discarded, and the force from before stays in use.
    if (record.GetParity() != (sessionParity & 1)) {
        dbLog("cOnlineAI::RecvProps - discarding prop (%d %s) due to context mismatch\n", mOwnerProp->GetInstanceId(),
              GetModelName(mOwnerProp->mItemDef));
        return false;
    }
    // Read refuses a force that is not finite; a record made here is checked alike.
    if (!std::isfinite(record.mForceX) || !std::isfinite(record.mForceZ)) return false;
    mForce[0] = record.mForceX;
    mForce[1] = record.mForceZ;
    return true;
}

bool cRollable::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t) {
    // Other items put nothing in the stream, so reader and writer must agree on the item. The
    // definition has to be set before this runs, or the byte is missed and later data is misread.
    if (!IsGyroscopeItem()) return true;
    uint8_t gyroscope = mGyroscope ? 1 : 0;
    if (!SerializeU8(stream, cursor, gyroscope)) return false;
    // The mode changes only when loading, and only after the byte was read successfully.
    if (stream.IsReading()) mGyroscope = gyroscope != 0;
    return true;
}
