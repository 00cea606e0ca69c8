// Small operations the boss logics and the battles share on props, actors and their records: the
// rotation of a game object, a prop placed on a carrier prop, the glove kinds a disarm looks for,
// whether a prop stands upright, the NPC activity test and the bossgoal block's start time.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/goals/vehiclegoals.h"

class cHumanStatusInfo;
class cDynamicPropExtension;
class cGameActor;
class cProp;

// The rotation of the object's owner prop's transform; the identity without one.
QUAT GetObjectRotation(const cDynamicPropExtension* object);
// The prop at the carrier's position plus the offset turned by the carrier's rotation, turned as the
// carrier then by yaw about up and by minus roll about x; flag 0x800000 marks it carried.
constexpr uint32_t PROP_ON_PROP_FLAG = 0x800000;
void PlacePropOnProp(cProp* prop, const cProp* carrier, const COORD3& offset, float yaw, float roll);
// The item-name table entries of the gloves, in the order they are tried.
constexpr int32_t LISTED_GLOVE_KINDS[] = {297, 298, 90, 142, 257};
bool IsActorOfListedKinds(const cProp* prop);
// True without a physics body. With one, true while the prop's up axis stays within about 45 degrees
// of the world's (either way up), the upright threshold the seats use as well.
constexpr float PROP_UPRIGHT_THRESHOLD = 0.7f;
bool IsPropUpright(const cProp* prop);
// The status info is an NPC's whose activity (its NPC mode word) is 10.
bool HasActivityKind10(const cHumanStatusInfo* status);
// The start time, or 0 when not above 0, with the start-at-time flag set only for a time above 0.
cBossGoal::tParams& SetBossGoalStartTime(cBossGoal::tParams& block, float time);
