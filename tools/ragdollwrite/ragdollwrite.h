// The zombie ragdolls of the sample data: one animation skeleton and, for each of the nine ragdoll
// kinds (the whole body, the limbs, the head, the sides and the bottom half), a ragdoll over a subset
// of its bones with the two mappers between them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/physics/ragdoll.h"

namespace ragdollwrite {

constexpr int32_t NUM_KINDS = 9;
// Every body of the zombie ragdolls is a sphere of this radius on its bone.
constexpr float ZOMBIE_BODY_RADIUS = 0.07f;
// The file names the game loads, kind by kind.
extern const char* const (&FILE_NAMES)[NUM_KINDS];

physics::cSkeleton MakeZombieSkeleton();
// A straight chain standing up from 1 metre, a bone every step; bones are named the name and their index.
physics::cSkeleton MakeChainSkeleton(const char* name, int32_t bones, float step);
// A ragdoll of ragdollBones over the first bones of a chain of animBones, mapped bone for bone: the
// small ragdoll of tests and tools.
physics::tRagdollFile MakeChainRagdoll(int32_t animBones, int32_t ragdollBones, float step);
physics::tRagdollFile MakeZombieRagdoll(int32_t kind);
// Writes the nine files under gameDir; false with the failing path in error.
bool WriteSampleRagdolls(const std::string& gameDir, std::string& error);

}  // namespace ragdollwrite
