// The vehicle physics object: its upright joint in the four axis modes, the self-righting of a
// vehicle in the air and the wheel queries.
#include "library/physicslib/common/vehiclephysicsobject.h"

#include <cmath>

#include "platform/physics/vehicle.h"

namespace {

// Indexed by axis mode. Mode 3, which holds yaw alone, has no entry, so GetConstraintsAxisName
// gives its fallback text for it.
const char* const AXIS_NAMES[] = {"eConstraintsAxis_Tilt", "eConstraintsAxis_PitchAndTilt",
                                  "eConstraintsAxis_TiltAndYaw"};
// The axes each mode's joint holds: 0 forward (tilt), 1 up (yaw), 2 side (pitch).
constexpr bool LOCKED_AXES[CONSTRAINTS_AXIS_COUNT][3] = {
    {true, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};

physics::tVector ToKit(const COORD3& v) { return {v.x, v.y, v.z}; }
COORD3 FromKit(const physics::tVector& v) { return {v.x, v.y, v.z}; }

// The unit vector, or the fallback when there is no direction to keep: a chassis standing on its
// nose makes some of the products below vanish.
COORD3 Normalised(COORD3 v, const COORD3& fallback) { return v.Normalize() > 0.0f ? v : fallback; }

COORD3 Rotate(const QUAT& q, const COORD3& v) { return MATRIX44::FromQuatTranslation(q, COORD3()).TransformVector(v); }

// Rows follow the axis numbering of LOCKED_AXES: forward is +Z, up is +Y and side is forward cross
// up, which is -X. WriteFrames keeps the same order and handedness.
physics::cWorld::tJointFrame ChassisFrame() {
    physics::cWorld::tJointFrame frame;
    frame.rows[0] = {0.0f, 0.0f, 1.0f};
    frame.rows[1] = {0.0f, 1.0f, 0.0f};
    frame.rows[2] = {-1.0f, 0.0f, 0.0f};
    return frame;
}

}  // namespace

cVehiclePhysicsObject::cVehiclePhysicsObject(uint32_t type, uint32_t mask, uint32_t groupBits, uint32_t secondType,
                                             uint32_t secondMask, uint32_t secondGroupBits)
    : cPhysicsObject(type, mask, groupBits), mSecond(secondType, secondMask, secondGroupBits) {}

// The joint is removed before the frame data it was built from is deleted.
cVehiclePhysicsObject::~cVehiclePhysicsObject() {
    RemoveUprightConstraint();
    for (tUprightConstraintData*& data : mConstraintData) {
        delete data;
        data = nullptr;
    }
    mSecond = cPhysicsObject();
}

void cVehiclePhysicsObject::SetOwner(void* owner) {
    cPhysicsObject::SetOwner(owner);
    mSecond.SetOwner(owner);
}

void cVehiclePhysicsObject::SetVehicle(physics::cVehicle* vehicle) {
    // The first call wins, even if it passes null; later calls are ignored.
    if (mVehicleSet) return;
    mVehicle = vehicle;
    mVehicleSet = true;
}

void cVehiclePhysicsObject::BuildUprightConstraints() {
    for (int32_t mode = 0; mode < CONSTRAINTS_AXIS_COUNT; ++mode) {
        // Existing blocks are reused, so building again resets frames and locks without leaking.
        // Until this has run for a mode, AddUprightConstraint does nothing.
        if (!mConstraintData[mode]) mConstraintData[mode] = new tUprightConstraintData();
        tUprightConstraintData& data = *mConstraintData[mode];
        data.mFrames[0] = ChassisFrame();  // on the world's fixed body
        data.mFrames[1] = ChassisFrame();  // on the chassis
        // These are indices into mFrames: 0 picks the target frame and 1 the chassis frame.
        mFrameAParam[mode] = 0;
        mFrameBParam[mode] = 1;
        for (int32_t axis = 0; axis < 3; ++axis) data.mLocked[axis] = LOCKED_AXES[mode][axis];
    }
}

// Call this with no joint in place, as both callers check: the new handle overwrites mConstraint,
// and the old joint could then no longer be removed.
void cVehiclePhysicsObject::AddUprightConstraint() {
    if (mAxisMode < 0 || mAxisMode >= CONSTRAINTS_AXIS_COUNT || !mConstraintData[mAxisMode] || !mEntity) return;
    physics::cWorld* world = physics::cWorld::Get();
    if (!world) return;
    const tUprightConstraintData& data = *mConstraintData[mAxisMode];
    world->Lock();
    mConstraint = world->AddUprightJoint(mEntity, data.mLocked, AXIS_LIMIT, data.mFrames[mFrameAParam[mAxisMode]],
                                         data.mFrames[mFrameBParam[mAxisMode]]);
    world->Unlock();
    mConstraintRemoved = 0;
}

void cVehiclePhysicsObject::RemoveUprightConstraint() {
    // A negative handle means there is no joint, so repeated calls are harmless and leave
    // mConstraintRemoved as it was.
    if (mConstraint < 0) return;
    if (physics::cWorld* world = physics::cWorld::Get()) {
        world->Lock();
        world->RemoveJoint(mConstraint);
        world->Unlock();
    }
    mConstraint = -1;
    mConstraintRemoved = 1;
}

void cVehiclePhysicsObject::SetConstraintsAxis(int32_t mode) {
    mAxisMode = mode;
    // While the joint is removed, the new mode is just recorded and is used when a joint is next
    // added.
    if (mConstraintRemoved == 1) return;
    RemoveUprightConstraint();
    // With wheels touching, this call creates the joint for the new mode and writes its frames.
    // With none touching it takes the self-righting path and leaves no joint, hence the add that
    // follows.
    UpdateUpright(1.0f / 30.0f, false, true);
    if (mConstraint < 0) AddUprightConstraint();
}

const char* cVehiclePhysicsObject::GetConstraintsAxisName() const {
    return mAxisMode >= 0 && mAxisMode < 3 ? AXIS_NAMES[mAxisMode] : "<unknown constraints>";
}

// Three outcomes: in the air with selfRight, the joint goes and the chassis is spun upright; when
// stuck, nothing changes; otherwise a joint is ensured and its frames are moved on. GetWheelCount
// is 0 without a vehicle, so mVehicle is not touched in that case.
void cVehiclePhysicsObject::UpdateUpright(float timeStep, bool useGround, bool selfRight) {
    if (!mEntity) return;
    const QUAT rotation = GetRotation();
    const COORD3 forward = Normalised(Rotate(rotation, COORD3(0.0f, 0.0f, 1.0f)), COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 up = Rotate(rotation, COORD3(0.0f, 1.0f, 0.0f));
    int32_t contacts = 0;
    COORD3 normals(0.0f, 0.0f, 0.0f);
    for (int32_t w = 0; w < GetWheelCount(); ++w) {
        if (!mVehicle->GetWheelContactBody(w)) continue;
        ++contacts;
        normals += FromKit(mVehicle->GetWheelContactNormal(w));
    }
    COORD3 referenceUp(0.0f, 1.0f, 0.0f);
    bool stuck = false;
    if (useGround && contacts > 0) {
        // Wheel normals are averaged into one ground direction; if they cancel out, the world's up
        // stays in use.
        referenceUp = Normalised(normals * (1.0f / static_cast<float>(contacts)), referenceUp);
        stuck = GetLinearVelocity().LengthSquared() < STUCK_SQUARED_SPEED && std::fabs(referenceUp.y) < STEEP_NORMAL_Y;
    }
    if (contacts == 0 && selfRight) {
        RemoveUprightConstraint();
        // Turn the chassis's up towards the sky about the horizontal axis between them.
        const COORD3 axis = Normalised(Cross(up, COORD3(0.0f, 1.0f, 0.0f)), forward);
        // The factor (1 - up.y) / 2 is 0 when upright, 0.5 on the side and 1 upside down. Exactly
        // upside down the cross product vanishes, so the axis falls back to forward and the
        // vehicle rolls over.
        const float speed = (1.0f - up.y) / 2.0f * SELF_RIGHT_GAIN * timeStep * SELF_RIGHT_RATE;
        SetAngularVelocity(axis * speed);
        return;
    }
    // Nearly still on a steep surface, the vehicle keeps whatever joint and frames it already has.
    if (stuck) return;
    if (mConstraint < 0) {
        // The smoothed target starts from the chassis's present up, so a new joint begins near the
        // current attitude instead of pulling at once towards the reference. The frames used to
        // create the joint are replaced straight away by WriteFrames.
        mTargetUp = up;
        AddUprightConstraint();
    }
    if (mConstraint >= 0) WriteFrames(timeStep, forward, up, referenceUp);
}

void cVehiclePhysicsObject::WriteFrames(float timeStep, const COORD3& f, const COORD3& u, const COORD3& referenceUp) {
    // Each call moves the target a tenth of the way, regardless of timeStep. Normalising aside,
    // the old direction's share is 0.9 after one call and 0.81 after two.
    mTargetUp = Normalised(mTargetUp * 0.9f + referenceUp * 0.1f, COORD3(0.0f, 1.0f, 0.0f));
    // d is the sine of the nose's angle above the plane across the target up. A nose pointing
    // level or down gives the tiny floor value instead of a negative weight.
    const float d = std::fmax(Dot(mTargetUp, f), 0.01f * timeStep);
    const COORD3 s0 = Cross(f, mTargetUp);
    // u0 is the target up with its part along forward removed. As the nose climbs, v leans towards
    // the chassis's own up: at d = 0.5, a climb of 30 degrees, both weigh the same.
    const COORD3 u0 = Normalised(Cross(s0, f), u);
    const COORD3 v = Normalised(u0 * (1.0f - d) + u * d, COORD3(0.0f, 0.0f, 1.0f));
    // Rebuilding side and then up by cross products makes the three axes perpendicular again after
    // the blend.
    const COORD3 side = Normalised(Cross(f, v), COORD3(-1.0f, 0.0f, 0.0f));
    COORD3 up = Normalised(Cross(side, f), u);
    COORD3 forward = f;
    // The pitch bias fades out as the chassis pitches towards the tilt limit; without a limit or a gain
    // there is none (the fraction would be 0 over 0).
    const float sinLimit = std::sin(mTiltLimit);
    if (mTiltGain != 0.0f && sinLimit != 0.0f) {
        // A level chassis gets the full gain; when |f.y| is half of sinLimit it gets half. Forward
        // and up are turned together about side, so the frame stays orthogonal.
        const float angle = mTiltGain * std::fmin(1.0f, (sinLimit - std::fabs(f.y)) / sinLimit);
        const MATRIX44 bias = MatrixFromAxisAngle(side, angle);
        forward = bias.TransformVector(forward);
        up = bias.TransformVector(up);
    }
    tUprightConstraintData& data = *mConstraintData[mAxisMode];
    // This frame sits on the world's fixed body, so its axes and origin are in world space and
    // have to follow the chassis on each call.
    physics::cWorld::tJointFrame& target = data.mFrames[mFrameAParam[mAxisMode]];
    target.rows[0] = ToKit(forward);
    target.rows[1] = ToKit(up);
    target.rows[2] = ToKit(side);
    target.origin = ToKit(GetPosition());
    physics::cWorld::tJointFrame& chassis = data.mFrames[mFrameBParam[mAxisMode]];
    // The lean turns the chassis-side frame about its own forward axis. At a lean of 0, w is (-1,
    // 0, 0) and w cross forward is (0, 1, 0), the same axes as ChassisFrame.
    const COORD3 w =
        MatrixFromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), mLeanAngle).TransformVector(COORD3(-1.0f, 0.0f, 0.0f));
    chassis.rows[0] = {0.0f, 0.0f, 1.0f};
    chassis.rows[1] = ToKit(Cross(w, COORD3(0.0f, 0.0f, 1.0f)));
    chassis.rows[2] = ToKit(w);
    if (physics::cWorld* world = physics::cWorld::Get()) world->SetJointFrames(mConstraint, target, chassis);
}

int32_t cVehiclePhysicsObject::GetWheelCount() const { return mVehicle ? mVehicle->GetWheelCount() : 0; }

// With no vehicle or no wheels the loop does not run and the answer is true, whereas
// AnyWheelInContact answers false.
bool cVehiclePhysicsObject::AllWheelsInContact() const {
    for (int32_t w = 0; w < GetWheelCount(); ++w)
        if (!mVehicle->GetWheelContactBody(w)) return false;
    return true;
}

bool cVehiclePhysicsObject::AnyWheelInContact() const {
    for (int32_t w = 0; w < GetWheelCount(); ++w)
        if (mVehicle->GetWheelContactBody(w)) return true;
    return false;
}

bool cVehiclePhysicsObject::IsGrounded() const {
    // A body the kit has put to sleep counts as grounded without asking the wheels.
    return (mEntity && !physics::IsActive(mEntity)) || AnyWheelInContact();
}

void cVehiclePhysicsObject::SetWheelFriction(int32_t wheel, float friction) {
    if (mVehicle) mVehicle->SetWheelFriction(wheel, friction);
}

void cVehiclePhysicsObject::SetWheelViscosityFriction(int32_t wheel, float friction) {
    if (mVehicle) mVehicle->SetWheelViscosityFriction(wheel, friction);
}

float cVehiclePhysicsObject::GetEngineRpm() const { return mVehicle ? mVehicle->GetEngineRpm() : 0.0f; }

void cVehiclePhysicsObject::SetChassisCenterOfMass(const COORD3& center) {
    if (mVehicle) mVehicle->SetCenterOfMass(ToKit(center));
}

COORD3 cVehiclePhysicsObject::GetChassisCenterOfMassInWorld() const {
    // Without a vehicle or entity the result is the world origin, which callers cannot tell from a
    // real position.
    if (!mVehicle || !mEntity) return COORD3(0.0f, 0.0f, 0.0f);
    MATRIX44 pose;
    GetTransform(pose);
    // The kit's centre of mass is relative to the chassis, so the chassis pose carries it into the
    // world.
    return pose.TransformPoint(FromKit(mVehicle->GetCenterOfMass()));
}
