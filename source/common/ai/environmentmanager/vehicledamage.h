// Vehicle damage and part animations: the seam through which a vehicle's part animations are
// sampled from the model's animation player, which tests replace with animations of known length.
#pragma once

#include <cstdint>

#include "library/renderlib/common/model.h"

class cVehiclePartAnimationSampler {
public:
    virtual ~cVehiclePartAnimationSampler() = default;
    // The player is set to the animation at the time and advanced by seconds; the answer is the time
    // it reached (the same time once the animation has ended) and pose the bone's pose there.
    virtual float Advance(cTransModel& instance, tModelAnimationPlayer& player, int32_t animation, float time,
                          float seconds, int32_t bone, tModelPoseJoint& pose);
};
void SetVehiclePartAnimationSampler(cVehiclePartAnimationSampler* sampler);
cVehiclePartAnimationSampler& GetVehiclePartAnimationSampler();

// The self-damage formula: the maximum scaled by speed over the top speed, none below the minimum
// speed; a top speed that is not positive gives none.
float VehicleSelfDamage(float maximum, float speed, float minimumSpeed, float topSpeed);
