/*
 * Rebinds the constant sets of a model's materials through global tables of handles that other
 * code fills. A kind and index select the handle to look for, and each material bound to it
 * receives the replacement for that index. The velocity switches are only stored and reset here.
 */
#include "source/common/assets/gameactors/materialvariants.h"

#include "library/renderlib/common/model.h"

using namespace materialvariants;

int32_t gMaterialVariantMatches[NUM_KINDS][NUM_MATCHES];
int32_t gMaterialVariantReplacements[NUM_REPLACEMENTS];
int32_t gMaterialVariantSelector = 0;
bool gVelocitySkinningMode = false;
bool gVelocityMatrixMode = false;
int32_t gVelocityMatrixSets[MAX_VELOCITY_MATRIX_SETS];

namespace {
struct tInitialTables {
    // Runs at static initialisation, because zeroed tables would hold 0, which counts as a handle,
    // instead of -1.
    tInitialTables() { ResetMaterialVariants(); }
} gInitialTables;
}  // namespace

void ResetMaterialVariants() {
    for (auto& row : gMaterialVariantMatches)
        for (int32_t& entry : row) entry = -1;
    for (int32_t& entry : gMaterialVariantReplacements) entry = -1;
    for (int32_t& entry : gVelocityMatrixSets) entry = -1;
    gMaterialVariantSelector = 0;
    gVelocitySkinningMode = false;
    gVelocityMatrixMode = false;
}

void ApplyMaterialVariant(int32_t kind, int32_t index, cModel& model) {
    if (kind < 0 || kind >= NUM_KINDS || index < 0 || index >= NUM_MATCHES) return;
    const int32_t match = gMaterialVariantMatches[kind][index];
    if (match == -1) return;
    const int32_t count = model.GetNumHWMaterials();
    if (index == PAIR_INDEX && count != 2) return;
    for (int32_t slot = 0; slot < count; ++slot) {
        tHWMaterial* material = model.GetHWMaterial(slot);
        if (material == nullptr || GetMaterialConstantSetIndex(*material) != match) continue;
        // For the pair index with selector 1, slot 0 takes replacement 4 and slot 1 takes
        // replacement 7.
        const int32_t replacement = index != PAIR_INDEX                 ? index
                                    : slot == gMaterialVariantSelector ? NUM_REPLACEMENTS - 1
                                                                       : PAIR_INDEX;
        material->SetMaterialShaderIndex(gMaterialVariantReplacements[replacement]);
    }
}
