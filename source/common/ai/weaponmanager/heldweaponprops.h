// What combat does with the props its weapons are: a held prop placed at its holding bone, and the
// factor a vehicle's weapon gets from how the vehicle moves.
#pragma once

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cDynamicPropExtension;

// The prop's grip for its hold locator (its own locator type, else the one of its carry layer) is
// put on the bone: the prop takes the position and rotation of bone x grip, and its record follows
// its physics body.
void AlignPropToHand(cDynamicProp& prop, const MATRIX44& bone);
// Where that puts the prop: bone x grip, the frame its own nodes are read in while it is held; the bone
// itself for a prop whose model lacks its hold locator.
MATRIX44 HeldPropMatrix(cDynamicProp& prop, const MATRIX44& bone);

// A vehicle weapon's factor for a speed value: the vehicle's speed as a share of it, at most 1, while
// a wheel touches the ground; 0 in the air, for a speed value of 0 or less, and for a behaviour that is
// not a vehicle. The weapons that scale by it come with combat's vehicle weapons.
float VehicleWeaponSpeedFactor(const cDynamicPropExtension* behaviour, float speedValue);
