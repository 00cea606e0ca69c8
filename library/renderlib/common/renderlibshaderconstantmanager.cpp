// The render library's own shader constant sets.
#include "library/renderlib/common/renderlibshaderconstantmanager.h"

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"

namespace {
// Builds small sets of named shader constants on the current submit stack and pushes each under
// its set id. The public methods share one path: fetch the stack, begin a set, add constants by
// name, end the set and push it. Names resolve to a hash and registry index that are kept after
// the first successful lookup. This array is indexed by eName, so its order must match that enum.
constexpr const char* CONSTANT_NAMES[] = {"gUVOffset01",           "gUVOffset23",
                                          "gUVOffset45",           "gTransparencyParameters",
                                          "gMirrorTexCoordMatrix", "gFinalGammaParameters"};
}  // namespace

// Only a reference is kept, so the registry must outlive this manager.
cRenderLibShaderConstantManager::cRenderLibShaderConstantManager(cShaderConstantNameRegistry& registry)
    : mRegistry(registry) {}

const cRenderLibShaderConstantManager::tName& cRenderLibShaderConstantManager::Name(eName name) {
    // Catches a name added to only one of the array and the enum; it checks the count, not the
    // order.
    static_assert(sizeof(CONSTANT_NAMES) / sizeof(CONSTANT_NAMES[0]) == NUM_NAMES);
    tName& entry = mNames[name];
    if (!mRegistered[name]) {
        entry.mHash = HashTextCrc(CONSTANT_NAMES[name]);
        entry.mIndex = mRegistry.GetConstantIndex(entry.mHash);
        // A full registry is retried next time rather than remembered as -1 for ever.
        mRegistered[name] = entry.mIndex != -1;
    }
    return entry;
}

bool cRenderLibShaderConstantManager::AddConstant(cShaderConstantSetStack& stack, eName name, int32_t count,
                                                  const COORD4* values) {
    const tName& entry = Name(name);
    return stack.SetConstantCopy(entry.mHash, entry.mIndex, count, values);
}

int32_t cRenderLibShaderConstantManager::EndAndPush(cShaderConstantSetStack& stack, int32_t id) {
    // A handle of -1 is still offered to the push; only the release is skipped for it.
    const int32_t handle = stack.EndSet();
    int32_t depth = 0;
    // A refused push leaves no set for a pop to release: it is released with the frame now.
    if (!PushedOnto(&stack, [&] { depth = stack.Push(handle, id); }) && handle != -1) stack.ReleaseSet(handle);
    return depth;
}

int32_t cRenderLibShaderConstantManager::SetUVOffsets(const float* pairs) {
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    // The stack is tested before BeginSet, so an early return leaves no set open.
    if (stack == nullptr) return -1;
    // Starts at zero, so null pairs need no branch of their own below.
    float uv[NUM_UV_OFFSET_PAIRS * 2] = {};
    if (pairs != nullptr)
        for (int32_t i = 0; i < NUM_UV_OFFSET_PAIRS * 2; ++i) uv[i] = pairs[i];
    stack->BeginSet(__FILE__, __LINE__);
    // Each constant packs two pairs: c = 1 takes uv[4] to uv[7], pairs 2 and 3, under
    // UV_OFFSET_23. The cast relies on the three offset names staying consecutive in eName.
    for (int32_t c = 0; c < 3; ++c) {
        const COORD4 value{uv[4 * c], uv[4 * c + 1], uv[4 * c + 2], uv[4 * c + 3]};
        AddConstant(*stack, static_cast<eName>(UV_OFFSET_01 + c), 1, &value);
    }
    const int32_t handle = stack->EndSet();
    // EndAndPush is not used here because it releases the set itself when the push is refused;
    // this method releases in either case, and doing both would release the set twice.
    stack->Push(handle, SCSID_UV_OFFSETS);
    if (handle == -1) return -1;
    // Queued now: the pushed set is freed once its frame is drawn, whoever pops it.
    return stack->ReleaseSet(handle);
}

int32_t cRenderLibShaderConstantManager::PushTransparencyParameters(const COORD4& parameters) {
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    if (stack == nullptr) return 0;
    stack->BeginSet(__FILE__, __LINE__);
    AddConstant(*stack, TRANSPARENCY_PARAMETERS, 1, &parameters);
    // The parameters travel as a set of one constant, and the depth returned is the one Push
    // reported.
    return EndAndPush(*stack, SCSID_TRANSPARENCY);
}

void cRenderLibShaderConstantManager::PushMirrorTexCoords(const float a[2], const float b[2], const MATRIX44& matrix) {
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    if (stack == nullptr) return;
    stack->BeginSet(__FILE__, __LINE__);
    // Both offsets share one four-component constant, a in x and y, b in z and w. It reuses the
    // name SetUVOffsets gives its first two pairs, but under another set id.
    const COORD4 offsets{a[0], a[1], b[0], b[1]};
    AddConstant(*stack, UV_OFFSET_01, 1, &offsets);
    COORD4 rows[4];
    for (int32_t row = 0; row < 4; ++row)
        rows[row] = COORD4{matrix.At(row, 0), matrix.At(row, 1), matrix.At(row, 2), matrix.At(row, 3)};
    // The count is in COORD4 values, so the matrix goes in as four rows under a single name.
    AddConstant(*stack, MIRROR_TEX_COORD_MATRIX, 4, rows);
    EndAndPush(*stack, SCSID_DEBUG_RECT);
}

int32_t cRenderLibShaderConstantManager::PushFinalGamma(float gamma) {
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    if (stack == nullptr) return 0;
    stack->BeginSet(__FILE__, __LINE__);
    // Constants are set in whole COORD4 units, so the single gamma value is padded with zeros.
    const COORD4 parameters{gamma, 0.0f, 0.0f, 0.0f};
    AddConstant(*stack, FINAL_GAMMA_PARAMETERS, 1, &parameters);
    return EndAndPush(*stack, SCSID_FINAL_GAMMA);
}
