/*
 * Turns the four wheels and swivels the two casters of the wheelchair bike and the wheelchair tank
 * by writing joint rotations of the owner prop's model instance. Creating the physics object looks
 * the bone indices up into mChairBones, and the procedural animation step then uses them, so until
 * a lookup has run the indices stay -1 and nothing is posed. Both vehicles share
 * tWheelchairRig::Update and differ in what they feed it: the bike takes its wheel points from the
 * bones, after its base has animated, and the tank takes them from the vehicle kit's wheels. Wheel
 * radii come from the item definition.
 */
#include "source/common/ai/environmentmanager/wheelchair.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/core/config.h"

namespace {

constexpr float PI_F = 3.14159265f;
constexpr const char* CHAIR_BONE_NAMES[tWheelchairRig::NUM_BONES] = {
    "car_frontwheel_left", "car_frontwheel_right", "car_rearwheel_left",
    "car_rearwheel_right", "wc_bracket_left",      "wc_bracket_right",
};

// The radius of the definition's wheel block that serves a wheel.
float WheelRadius(const cVehicleItem& item, int32_t wheel) {
    // A wheel without an axle set gets radius 0, which the roll step in tWheelchairRig::Update
    // rejects, so that wheel stands still instead of dividing by zero.
    const tAxleSet* axle = item.GetAxleSetForWheel(wheel);
    return axle != nullptr ? axle->mRadius : 0.0f;
}

}  // namespace

void tWheelchairRig::Lookup(const cDynamicProp& owner) {
    const cModel* model = owner.mModelInstance != nullptr ? owner.mModelInstance->GetModel() : nullptr;
    for (int32_t bone = 0; bone < NUM_BONES; ++bone) {
        // Written before the model test, so a lookup on a prop without a model also wipes the
        // indices of an earlier one.
        mBones[bone] = -1;
        if (model == nullptr) continue;
        char name[2 * cDynamicProp::NAME_LENGTH];
        std::snprintf(name, sizeof(name), "%s.%s", owner.GetName(), CHAIR_BONE_NAMES[bone]);
        mBones[bone] = model->FindNodeIndex(HashName(name));
    }
}

// The casters are posed last, so the small wheels roll against the bracket rotation the joints
// held on entry.
void tWheelchairRig::Update(cVehicle& vehicle, float dt, float bigRadius, float smallRadius, bool kitWheels) const {
    cDynamicProp* owner = vehicle.GetOwner();
    cTransModel* instance = owner != nullptr ? owner->mModelInstance : nullptr;
    cVehicleKit* kit = vehicle.GetKit();
    if (instance == nullptr || instance->GetJoints() == nullptr || kit == nullptr) return;
    tModelPoseJoint* joints = instance->GetJoints();
    // The upper bound matters as well as -1: the index is used directly on the joint array.
    auto valid = [&](int32_t bone) { return mBones[bone] >= 0 && mBones[bone] < instance->GetNumNodes(); };
    const MATRIX44 world = vehicle.GetWorldMatrix();
    MATRIX44 toVehicle;
    GetInverseMatrix(world, toVehicle);
    // Positions and velocities in the vehicle's own space.
    auto velocityAt = [&](const COORD3& point) {
        // The point goes out to world space for the kit's velocity, which comes back as a
        // direction, so z is the speed along the vehicle's own length.
        return toVehicle.TransformVector(kit->GetPointVelocity(world.TransformPoint(point)));
    };
    auto wheelPoint = [&](int32_t bone, int32_t kitWheel) {
        if (kitWheels) return toVehicle.TransformPoint(vehicle.GetWheelWorldTransform(kitWheel, true).GetTranslation());
        return owner->GetNodeModelMatrix(mBones[bone]).GetTranslation();
    };
    // Adds to the rotation the joint already has, so the turn builds up over the steps. The angle
    // is distance over radius: 2 units per second for 0.1 seconds on a radius of 0.5 turns the
    // wheel 0.4 radians, and a negative speed turns it back.
    auto roll = [&](int32_t bone, float speed, float radius) {
        if (radius <= MIN_RADIUS) return;
        tModelPoseJoint& joint = joints[mBones[bone]];
        joint.mRotation =
            QUAT::Multiply(joint.mRotation, QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), speed * dt / radius, false));
    };

    const int32_t bigWheels[2][2] = {{REAR_LEFT, 2}, {REAR_RIGHT, 3}};
    for (const auto& [bone, kitWheel] : bigWheels)
        if (valid(bone)) roll(bone, velocityAt(wheelPoint(bone, kitWheel)).z, bigRadius);

    // Both small wheels turn in the left bracket's frame.
    const QUAT bracketFrame = valid(BRACKET_LEFT) ? joints[mBones[BRACKET_LEFT]].mRotation.GetInverse() : QUAT();
    const int32_t smallWheels[2][2] = {{FRONT_LEFT, 0}, {FRONT_RIGHT, 1}};
    for (const auto& [bone, kitWheel] : smallWheels)
        if (valid(bone)) roll(bone, bracketFrame.RotateVector(velocityAt(wheelPoint(bone, kitWheel))).z, smallRadius);

    const int32_t casters[2][2] = {{BRACKET_LEFT, FRONT_LEFT}, {BRACKET_RIGHT, FRONT_RIGHT}};
    for (const auto& [bracket, wheel] : casters) {
        if (!valid(bracket) || !valid(wheel)) continue;
        tModelPoseJoint& joint = joints[mBones[bracket]];
        const COORD3 pivot = owner->GetNodeModelMatrix(mBones[bracket]).GetTranslation();
        const COORD3 pivotVelocity = velocityAt(pivot);
        // The wheel joint's translation is relative to its bracket, so it is turned by the
        // bracket's present rotation to find where the wheel is now.
        const COORD3 wheelAt = pivot + joint.mRotation.RotateVector(joints[mBones[wheel]].mTranslation);
        // The offset from pivot to wheel once both have moved for dt. Its x and z give the
        // heading, and the added half turn makes a wheel straight behind the pivot the rest pose:
        // an offset of (0, 0, -0.1) gives pi + pi, a full circle, so no swivel.
        const COORD3 ahead = wheelAt + velocityAt(wheelAt) * dt - (pivot + pivotVelocity * dt);
        // Standing still the caster keeps its heading.
        if (pivotVelocity.x * pivotVelocity.x + pivotVelocity.z * pivotVelocity.z > CASTER_MIN_SPEED_SQUARED)
            joint.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), std::atan2(ahead.x, ahead.z) + PI_F, false);
    }
}

cPhysicsObject* cWheelchairBike::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) {
    cPhysicsObject* result = cBike::CreatePhysicsObject(world, name, index, activate);
    if (mOwnerProp != nullptr) mChairBones.Lookup(*mOwnerProp);
    return result;
}

void cWheelchairBike::UpdateProceduralAnimation(float seconds) {
    cBike::UpdateProceduralAnimation(seconds);
    if (gConfig.vehicle_disable_procedural_animation || mOwnerProp == nullptr) return;
    const cVehicleItem* item = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cVehicleItem>() : nullptr;
    const cWheelchairBikeItem* chair =
        mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cWheelchairBikeItem>() : nullptr;
    if (item == nullptr) return;
    // Only a wheelchair bike item names the big wheel radius; with another vehicle item it is 0
    // and the big wheels do not roll, while the small ones still do.
    mChairBones.Update(*this, seconds, chair != nullptr ? chair->mChairBigWheelRadius : 0.0f, WheelRadius(*item, 0),
                       false);
}

cPhysicsObject* cWheelchairTank::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) {
    cPhysicsObject* result = cWeaponizedVehicle::CreatePhysicsObject(world, name, index, activate);
    if (mOwnerProp != nullptr) mChairBones.Lookup(*mOwnerProp);
    return result;
}

void cWheelchairTank::UpdateProceduralAnimation(float seconds) {
    if (gConfig.vehicle_disable_procedural_animation || mOwnerProp == nullptr) return;
    const cVehicleItem* item = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cVehicleItem>() : nullptr;
    if (item == nullptr) return;
    // Wheels 2 and 0 supply the rear and front radii, matching the kit wheels the rig reads for
    // its big and small wheels.
    mChairBones.Update(*this, seconds, WheelRadius(*item, 2), WheelRadius(*item, 0), true);
}
