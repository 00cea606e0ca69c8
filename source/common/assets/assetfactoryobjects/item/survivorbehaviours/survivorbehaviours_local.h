// What the survivor behaviours share: the NPC's survivor definition and status, and the distances and
// headings they measure. Never included from outside this folder.
#pragma once

#include <cmath>
#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace survivorlocal {

inline cSurvivorWorld& World() { return cSurvivorWorld::Get(); }
inline cSurvivorItem* Survivor(const cGameActor* actor) {
    return actor != nullptr ? World().GetSurvivorItem(actor) : nullptr;
}
inline tSurvivorStatus& Status(cGameActor* actor) { return SurvivorStatusOf(actor); }
inline bool HasJoined(const cGameActor* actor) { return actor->GetStatusInfo().mPartyMember; }
inline bool IsHostile(const cGameActor* actor) { return SurvivorStatusOf(actor).mHostile; }
inline bool IsDead(const cGameActor* actor) { return actor->GetStatusInfo().GetHealth() <= 0.0f; }
inline int32_t CurrentAnimState(const cGameActor* actor) { return actor->GetStatusInfo().GetCurrentAnimState(); }
// An NPC that can be chosen as a target: not taken out of the rules, and not of kind 7.
inline bool CanBeTargeted(const cGameActor* actor) { return !actor->mFlagged && actor->mActorKind != 7; }

inline float Distance(const COORD3& a, const COORD3& b) { return (b - a).Length(); }
inline float Distance(const cGameActor* a, const cGameActor* b) { return Distance(a->GetPosition(), b->GetPosition()); }
// The heading from one point to another: atan2 of the horizontal offset, x over z.
inline float HeadingTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }
// The smallest angle between two headings.
inline float HeadingDifference(float a, float b) {
    float difference = std::fmod(std::fabs(a - b), 2.0f * 3.14159265f);
    if (difference > 3.14159265f) difference = 2.0f * 3.14159265f - difference;
    return difference;
}
// The target's position: its actor's, else its zombie's.
COORD3 TargetPosition(const tAITarget& target);

}  // namespace survivorlocal
