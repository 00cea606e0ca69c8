// The actors' material variants and the switches the model drawing reads of the actor code: which bound
// constant sets a variant swaps for which, and whether the velocity pass is being drawn.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cModel;

namespace materialvariants {
constexpr int32_t NUM_KINDS = 8;
constexpr int32_t NUM_MATCHES = 7;       // per kind, by variant index
constexpr int32_t NUM_REPLACEMENTS = 8;  // by variant index; 7 is the selected one of a two-material pair
constexpr int32_t PAIR_INDEX = 4;        // the variant that tells the two materials of a pair apart
constexpr int32_t MAX_VELOCITY_MATRIX_SETS = 32;
}  // namespace materialvariants

// Bound constant set handles, -1 where the actor code has set none.
extern int32_t gMaterialVariantMatches[materialvariants::NUM_KINDS][materialvariants::NUM_MATCHES];
extern int32_t gMaterialVariantReplacements[materialvariants::NUM_REPLACEMENTS];
// The position (0 or 1) of the material of a two-material model that takes replacement 7.
extern int32_t gMaterialVariantSelector;

// On while the actor code draws its models for the velocity pass, with one matrix set per mesh.
extern bool gVelocitySkinningMode;
extern bool gVelocityMatrixMode;
extern int32_t gVelocityMatrixSets[materialvariants::MAX_VELOCITY_MATRIX_SETS];

// Every material of the model bound to the match entry (kind, index) is bound to its replacement. A
// kind or index outside the tables, or a match of -1, changes nothing; the pair index changes only a
// model of exactly two materials.
void ApplyMaterialVariant(int32_t kind, int32_t index, cModel& model);
// Back to no variants and no velocity pass (tests).
void ResetMaterialVariants();
