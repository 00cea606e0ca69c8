// The draw side's shader constant upload.
#include "library/renderlib/nextgen/shaderconstantmanager.h"

#include <algorithm>
#include <cstring>

#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/hwboundshaderconstantset.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/systemlib/common/debug.h"

namespace {
constexpr uint32_t REGISTER_BYTES = 16;
// The widest value one upload writes: every integer register, or a float block of the whole cache.
constexpr uint32_t MAX_UPLOAD_WORDS = cShaderConstantManager::NUM_CACHED_REGISTERS * 4;
}  // namespace

cShaderConstantManager::cShaderConstantManager(cShaderConstantNameRegistry& registry) : mRegistry(registry) {}

void cShaderConstantManager::SetStackNode(uint32_t argument) {
    argument &= NO_STACK_NODE;
    mActiveNode = argument == NO_STACK_NODE ? -1 : static_cast<int32_t>(argument);
}

void cShaderConstantManager::ApplyVertexConstants(const tShaderConstantDescriptor* descriptors, int32_t count,
                                                  const cHWBoundShaderConstantSet* set, uint32_t shaderHash) {
    Apply(eStage::Vertex, descriptors, count, set, shaderHash);
}

void cShaderConstantManager::ApplyPixelConstants(const tShaderConstantDescriptor* descriptors, int32_t count,
                                                 const cHWBoundShaderConstantSet* set, uint32_t shaderHash) {
    Apply(eStage::Pixel, descriptors, count, set, shaderHash);
}

void cShaderConstantManager::Activate() {
    // No node on either side: emptying the stacks again would only drop the range constants that a
    // residual texture bound into entry 0.
    if (mActiveNode == -1 && mRegistry.GetActiveNode() == -1) return;
    mRegistry.SetActiveNode(mActiveNode);
}

void cShaderConstantManager::Apply(eStage stage, const tShaderConstantDescriptor* descriptors, int32_t count,
                                   const cHWBoundShaderConstantSet* set, uint32_t shaderHash) {
    Activate();
    const bool pixel = stage == eStage::Pixel;
    // The viewport's pairs go on top of the chain for this stage only, and come off again below.
    const cShaderConstantSet* viewportPairs = pixel ? mViewportPairs : nullptr;
    if (viewportPairs) mRegistry.PushSetValues(*viewportPairs);
    for (int32_t i = 0; descriptors != nullptr && i < count; ++i) {
        const tShaderConstantDescriptor& descriptor = descriptors[i];
        mRegistry.SetLastReader(descriptor.mConstantIndex, &descriptor);
        if (descriptor.mUsed == 0) continue;
        const COORD4* value = mRegistry.GetCurrentValue(descriptor.mConstantIndex);
        if (value == nullptr) {
            ReportMissing(shaderHash, descriptor.mNameHash);
            continue;
        }
        const uint32_t registers = std::max(descriptor.mRegisterCount, 1u);
        if (pixel && descriptor.mRegisterType == SHADER_REGISTER_FLOAT &&
            !UpdateCache(descriptor.mFirstRegister, registers, value))
            continue;
        Upload(stage, descriptor.mRegisterType, descriptor.mFirstRegister, registers, value);
    }
    const uint32_t setStage = pixel ? SHADER_STAGE_PIXEL : SHADER_STAGE_VERTEX;
    for (int32_t i = 0; set != nullptr && i < set->GetPairCount(); ++i) {
        const tBoundShaderConstantPair& pair = *set->GetPair(i);
        if (pair.mStage != setStage) continue;
        // Register, count and type come from the shader that last declared the constant, this one when
        // it does.
        const tShaderConstantDescriptor* reader = mRegistry.GetLastReader(pair.mConstantIndex);
        if (reader == nullptr) continue;
        const uint32_t stored = std::max(pair.mRegisterCount, 1u);
        const void* values = stored == 1 ? static_cast<const void*>(pair.mValue.mInline) : pair.mValue.mBlock;
        if (values == nullptr) continue;
        const uint32_t type = reader->mRegisterType;
        if (type == SHADER_REGISTER_BOOLEAN) {
            if (std::max(reader->mRegisterCount, 1u) != 1) continue;
            const bool on = stored == 1 ? pair.mValue.mInline[0] != 0 : pair.mValue.mBlock[0] != 0;
            const int32_t flag = on ? 1 : 0;
            Upload(stage, type, reader->mFirstRegister, 1, &flag);
            continue;
        }
        // A set holding fewer registers than the shader declares gives only what it holds.
        const uint32_t registers = std::min(std::max(reader->mRegisterCount, 1u), stored);
        // The type is the shader's, the stored block the archive's: a block of booleans is a byte a
        // register, too small for the registers a shader reading the name as numbers takes.
        if (stored > 1 && pair.mValue.mBlockBytes < uint64_t{registers} * REGISTER_BYTES) {
            dbPrintf("bound constant 0x%x: its value block is smaller than the shader reads; not uploaded\n",
                     pair.mNameHash);
            continue;
        }
        if (pixel && type == SHADER_REGISTER_FLOAT && !UpdateCache(reader->mFirstRegister, registers, values)) continue;
        Upload(stage, type, reader->mFirstRegister, registers, values);
    }
    if (viewportPairs) mRegistry.PopSetValues(*viewportPairs);
}

void cShaderConstantManager::ReportMissing(uint32_t shaderHash, uint32_t nameHash) {
    // Once per shader and constant: a draw repeated every frame would otherwise flood the log.
    for (int32_t i = 0; i < mReportedCount; ++i)
        if (mReported[i].mShaderHash == shaderHash && mReported[i].mNameHash == nameHash) return;
    if (mReportedCount == MAX_REPORTED_MISSING) return;
    mReported[mReportedCount++] = {shaderHash, nameHash};
    dbPrintf("shader_hash=0x%x, shader_constant_hash=0x%x\n", shaderHash, nameHash);
    dbAssertFailed(
        "false && \"Shader requested functional constant, but it wasn't set on this node.  Shader behaviour will be "
        "undefined.\"",
        __FILE__, __LINE__);
}

bool cShaderConstantManager::UpdateCache(uint32_t first, uint32_t registers, const void* values) {
    if (uint64_t{first} + registers > NUM_CACHED_REGISTERS) return true;  // refused by Upload
    const uintptr_t address = reinterpret_cast<uintptr_t>(values);
    bool differs = false;
    for (uint32_t k = 0; k < registers; ++k) differs |= mRegisterCache[first + k] != address + REGISTER_BYTES * k;
    if (!differs) return false;
    for (uint32_t k = 0; k < registers; ++k) mRegisterCache[first + k] = address + REGISTER_BYTES * k;
    return true;
}

void cShaderConstantManager::Upload(eStage stage, uint32_t registerType, uint32_t first, uint32_t registers,
                                    const void* values) {
    // The registers come from the archives: a value reaching past its file is not written.
    const uint32_t file =
        GetShaderRegisterFileSize(stage == eStage::Pixel ? SHADER_STAGE_PIXEL : SHADER_STAGE_VERTEX, registerType);
    if (mDevice == nullptr || uint64_t{first} + registers > file) return;
    const bool pixel = stage == eStage::Pixel;
    switch (registerType) {
        case SHADER_REGISTER_FLOAT: {
            const float* floats = static_cast<const float*>(values);
            if (pixel)
                mDevice->SetPixelShaderConstantF(first, floats, registers);
            else
                mDevice->SetVertexShaderConstantF(first, floats, registers);
            break;
        }
        case SHADER_REGISTER_INTEGER:
        case SHADER_REGISTER_BOOLEAN: {
            // Integer registers are four words, boolean registers one; the words are taken as stored.
            const uint32_t words = registerType == SHADER_REGISTER_INTEGER ? registers * 4 : registers;
            int32_t integers[MAX_UPLOAD_WORDS];
            std::memcpy(integers, values, words * sizeof(int32_t));
            if (registerType == SHADER_REGISTER_INTEGER) {
                if (pixel)
                    mDevice->SetPixelShaderConstantI(first, integers, registers);
                else
                    mDevice->SetVertexShaderConstantI(first, integers, registers);
            } else if (pixel) {
                mDevice->SetPixelShaderConstantB(first, integers, registers);
            } else {
                mDevice->SetVertexShaderConstantB(first, integers, registers);
            }
            break;
        }
        default: break;
    }
}

void cShaderConstantManager::ResetFrame() {
    mRegistry.SetActiveNode(-1);
    mActiveNode = -1;
    std::fill(std::begin(mRegisterCache), std::end(mRegisterCache), uintptr_t{0});
}

uintptr_t cShaderConstantManager::GetCachedRegister(int32_t reg) const {
    return reg >= 0 && reg < NUM_CACHED_REGISTERS ? mRegisterCache[reg] : 0;
}
