// cBike: a two-wheeled weaponised vehicle. Its wheel geometry comes from the bike bones and the two
// wheel locators; each frame it poses the forks, shocks, swing arm, wheels and pedals from the physics
// wheels; the rider leans it, charges hops, pitches it in the air and pulls wheelies and endos; and a
// bike whose life ends with nobody on it leaves the world.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/weaponizedvehicle.h"

class cBikeItem;

// The bone indices of the owner's vehicle bone table a bike reads.
enum eBikeBone : int32_t {
    BIKE_BONE_FRONT_FORKS = 0,
    BIKE_BONE_FRONT_SHOCKS = 1,
    BIKE_BONE_FRONT_WHEEL = 2,
    BIKE_BONE_REAR_FORKS = 3,
    BIKE_BONE_REAR_WHEEL = 4,
    BIKE_BONE_TRAIN_WHEEL = 9,
    BIKE_BONE_FOOTPAD = 10,
    BIKE_BONE_LEFT_FOOTPAD = 11,
    BIKE_BONE_RIGHT_FOOTPAD = 12,
};

// What a bike frame needs from the world besides the kit vehicle: the rider's inputs of the scene's
// vehicle input table and the physics clock.
struct tBikeInput {
    float mLean = 0.0f;   // -1..1
    float mPitch = 0.0f;  // -1..1, positive pulls back
    float mAccelerator = 0.0f;
    float mBrake = 0.0f;
    bool mHop = false;
    bool mDebugToggle = false;  // the rider's pad has the debug action pressed
};

// The lean the rider asks for from the lean input, the speed ratio, the wheelie factor, whether the
// rider's stop pose plays and whether the bike spins in a donut.
float GetBikeDesiredLean(const cBikeItem& item, float lean, float speedRatio, bool frontWheelUp, bool stopPose,
                         bool donut);
// One frame of the lean: model 0 damps towards the target, model 1 runs the rate with its limits;
// any other model keeps the angle.
void StepBikeLean(const cBikeItem& item, float error, float dt, float& leanAngle, float& leanRate);
// The hop's impulse scale for the seconds charged: the charge plus a quarter second, at most 4.
float GetHopCharge(float seconds);
// The fade of the continuous wheelie impulses: 1 level, 0 at the largest pitch and negative past it;
// 0 when the largest pitch is too small to divide by.
float GetWheelieFade(float maxWheelieAngleRadians, float forwardY);

class cBike : public cWeaponizedVehicle {
    GM_GAMEOBJECT_CLASS(cBike, cWeaponizedVehicle, GAMEOBJECT_BIKE)

public:
    static constexpr int32_t WHEELIE_NONE = 6;
    static constexpr int32_t WHEELIE_UP = 1;
    static constexpr int32_t WHEELIE_ENDO = 4;
    static constexpr int32_t FRONT_HARDPOINT_LOCATOR = 35;
    static constexpr int32_t REAR_HARDPOINT_LOCATOR = 36;
    static constexpr float STEEP_AXIS = 0.9f;
    static constexpr float PITCH_REQUEST = 0.65f;
    static constexpr float PEDAL_REQUEST = 0.4f;
    static constexpr float AIR_PITCH_INPUT = 0.75f;
    static constexpr int32_t ACTION_DEBUG_TOGGLE = 155;

    explicit cBike(cDynamicProp* owner, int32_t type = TYPE_ID);

    const char* GetTypeName() const override { return "Bike"; }
    // The weaponised update, then the expiry once the owner has no health left.
    void Update(float seconds) override;
    // The vehicle's, then the rest geometry of the forks and the swing arm.
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) override;
    // The vehicle's expiry; a bike nobody rides (nor a wheelchair's second seat) then leaves the world
    // through the manager's destroy list, once.
    void Expire() override;
    COORD3 GetAxleCentre(int32_t front) const override;
    COORD3 GetWheelBonePosition(int32_t wheel) const override;
    // The rear locator as it is; the front one projected onto the fork axis.
    COORD3 GetWheelHardPoint(int32_t wheel) const override;
    COORD3 GetWheelWorldPosition(int32_t wheel) const override;
    void UpdateProceduralAnimation(float seconds) override;
    // The vehicle's driving step, then the lean, the hop and the pitch in the air.
    void UpdateDriving() override;
    // The vehicle's balance step, then the wheelies and endos.
    void UpdateBalance() override;

    // The frame steps on given inputs, for the driving steps and for tests.
    void UpdateLeanAndHop(const tBikeInput& input, float now, float dt);
    void UpdateWheelies(const tBikeInput& input, float dt);
    const cBikeItem* GetBikeItem() const;

    int32_t mWheelieState = WHEELIE_NONE;
    bool mHopCharging = false;
    float mHopStartTime = 0.0f;
    bool mFlagA = false;
    bool mFlagB = false;
    float mTimeA = 0.0f;
    float mTimeB = 0.0f;
    MATRIX44 mRestInverse[4];
    float mSwingArmDrop = 0.0f;
    float mSwingArmLength = 0.0f;
    bool mExpiryPosted = false;

protected:
    // The model-space rest matrix of a bone of the table (the bind pose through its parents), the
    // identity for a missing bone; and its bind pose alone.
    MATRIX44 GetRestMatrix(int32_t bone) const;
    MATRIX44 GetLocalRestMatrix(int32_t bone) const;
    // The model node of a bone of the table, -1 when missing.
    int32_t GetBoneNode(int32_t bone) const;
    tModelPoseJoint* GetPoseJoint(int32_t node) const;
    tBikeInput ReadInput() const;
};
