// The two ridable wheelchairs: a bike dressed as a wheelchair and a weaponised four-wheeler. Both roll
// their four chair wheels and swivel their two casters on top of what their base poses.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/bike.h"

// The chair's six bones and the steps that pose them.
struct tWheelchairRig {
    enum : int32_t {
        FRONT_LEFT = 0,
        FRONT_RIGHT = 1,
        REAR_LEFT = 2,
        REAR_RIGHT = 3,
        BRACKET_LEFT = 4,
        BRACKET_RIGHT = 5,
        NUM_BONES = 6,
    };
    static constexpr float CASTER_MIN_SPEED_SQUARED = 0.001f;
    static constexpr float MIN_RADIUS = 1e-6f;

    // Each bone by "<prop name>.<bone name>"; -1 when the model lacks it.
    void Lookup(const cDynamicProp& owner);
    // The wheels turned by the distance rolled, the casters trailing their pivots. The big wheels'
    // points are the kit's wheels 2 and 3 when kitWheels is set, else their bones, as are the small
    // wheels' (kit wheels 0 and 1). A step whose bone is missing is skipped.
    void Update(cVehicle& vehicle, float dt, float bigRadius, float smallRadius, bool kitWheels) const;

    int32_t mBones[NUM_BONES] = {-1, -1, -1, -1, -1, -1};
};

class cWheelchairBike : public cBike {
    GM_GAMEOBJECT_CLASS(cWheelchairBike, cBike, GAMEOBJECT_WHEELCHAIR_BIKE)

public:
    explicit cWheelchairBike(cDynamicProp* owner) : cBike(owner, TYPE_ID) {}
    const char* GetTypeName() const override { return "WheelchairBike"; }
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) override;
    void UpdateProceduralAnimation(float seconds) override;

    tWheelchairRig mChairBones;
};

class cWheelchairTank : public cWeaponizedVehicle {
    GM_GAMEOBJECT_CLASS(cWheelchairTank, cWeaponizedVehicle, GAMEOBJECT_WHEELCHAIR_TANK)

public:
    explicit cWheelchairTank(cDynamicProp* owner) : cWeaponizedVehicle(owner, TYPE_ID) {}
    const char* GetTypeName() const override { return "WheelchairTank"; }
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) override;
    void UpdateProceduralAnimation(float seconds) override;

    tWheelchairRig mChairBones;
};
