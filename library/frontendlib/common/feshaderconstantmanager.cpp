// The front end's shader constants and materials.
#include "library/frontendlib/common/feshaderconstantmanager.h"

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"

namespace {

// Wraps one shader constant in a set of its own, puts that set on the renderer's stack for a draw
// and takes it off again. Both setters go through Push, which builds the set, pushes it and
// records its number in mSets; PopConstants undoes the latest one. A setter that answers true
// therefore needs one PopConstants, and one that answers false needs none. GetMaterial gives 0
// until Start has run with a renderer present.
constexpr const char* SOURCE = "library/frontendlib/common/feshaderconstantmanager";
constexpr const char* MATERIAL_NAMES[cFEShaderConstantManager::NUM_MATERIALS] = {"FEBitmap", "FEText", "FEMeter"};

}  // namespace

cFEShaderConstantManager& cFEShaderConstantManager::Instance() {
    static cFEShaderConstantManager manager;
    return manager;
}

void cFEShaderConstantManager::Start() {
    if (!RenderObjectExists()) return;
    for (int32_t i = 0; i < NUM_MATERIALS; ++i)
        mMaterials[i] = cSubmitRender::Instance().FindShaderDefinition(MATERIAL_NAMES[i]);
}

uint32_t cFEShaderConstantManager::GetMaterial(int32_t material) const {
    return material >= 0 && material < NUM_MATERIALS ? mMaterials[material] : 0;
}

bool cFEShaderConstantManager::Push(uint32_t nameHash, int32_t* index, const COORD4& value, int32_t line) {
    if (!RenderObjectExists() || mOpen >= MAX_OPEN) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    if (stack == nullptr) return false;
    // The constant's index is looked up once by its name and kept, while the renderer keeps its registry.
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    if (names == nullptr) return false;
    // An index is good only for the registry it was looked up in. When the renderer hands out
    // another registry both go back to -1, and as index points at one of these two members, the
    // test below then looks the name up afresh.
    if (names != mRegistry) {
        mRegistry = names;
        mColourIndex = mUVScaleIndex = -1;
    }
    if (*index == -1) {
        *index = names->GetConstantIndex(nameHash);
        if (*index == -1) return false;
    }
    // The set carries the manager's place in the source, which the render commands show.
    stack->BeginSet(SOURCE, line);
    stack->SetConstantCopy(nameHash, *index, 1, &value);
    const int32_t set = stack->EndSet();
    if (set == -1) return false;
    if (!PushedOnto(stack, [&] { stack->Push(set, SCSID_FE_SC_MANAGER); })) {
        // A set that did not land on the stack is released at once: it is not in mSets, so
        // PopConstants would never reach it.
        stack->ReleaseSet(set);
        return false;
    }
    mSets[mOpen++] = set;
    return true;
}

bool cFEShaderConstantManager::SetMaterialColour(const COORD4& colour) {
    return Push(HashTextCrc("gMatColour"), &mColourIndex, colour, __LINE__);
}

bool cFEShaderConstantManager::SetUVScale(float u, float v) {
    return Push(HashTextCrc("gUVScale"), &mUVScaleIndex, COORD4(u, v, 0.0f, 0.0f), __LINE__);
}

void cFEShaderConstantManager::PopConstants() {
    if (mOpen <= 0 || !RenderObjectExists()) return;
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    const int32_t set = mSets[--mOpen];
    if (stack == nullptr) return;
    stack->Pop(SCSID_FE_SC_MANAGER);
    stack->ReleaseSet(set);
}
