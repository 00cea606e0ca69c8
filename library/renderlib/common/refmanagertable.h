// The render library's reference-counted handle tables: one per resource kind, each with its name,
// record size, capacity and memory analysis pool. The managers of the resource kinds are built from
// this one table; the statistics report reads it.
#pragma once

#include <cstdint>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/templates/refmanager.h"

// X(id, name, record bytes (the documented record size, count included; the statistics report prints
// the size of our own record instead), default capacity, capacity setting or null, analysis pool, named)
#define RENDER_REF_TABLES(X)                                                                                           \
    X(Textures, "cTextureManager", 104, 1024, &tRenderCapacities::mTextures, MAP_RENDER, false)                        \
    X(TextureSets, "cTextureSetManager", 112, 64, &tRenderCapacities::mTextureSets, MAP_RENDER, false)                 \
    X(TextureStates, "cTextureStateManager", 44, 256, &tRenderCapacities::mTextureStates, MAP_RENDER, false)           \
    X(VertexBuffers, "cVertexBufferManager", 68, 2304, &tRenderCapacities::mVertexBuffers, MAP_RENDER, false)          \
    X(IndexBuffers, "cIndexBufferManager", 64, 1024, &tRenderCapacities::mIndexBuffers, MAP_RENDER, false)             \
    X(Fonts, "cFontManager", 4424, 16, &tRenderCapacities::mFonts, MAP_RENDER, false)                                  \
    X(ModelRecords, "cModelRecordManager", 332, 256, &tRenderCapacities::mModels, MAP_RENDER, false)                   \
    X(DynamicRenderer, "cDynamicRenderer", 128, 1024, &tRenderCapacities::mDynamicRendererEntries, MAP_RENDER, false)  \
    X(DynamicDrawNodes, "cDynamicDrawNodeManager", 296, 128, &tRenderCapacities::mDynamicDrawNodes, MAP_RENDER, false) \
    X(DynamicTextureSets, "cDynamicTextureSetManager", 24, 128, &tRenderCapacities::mDynamicTextureSets, MAP_RENDER,   \
      false)                                                                                                           \
    X(CompiledShaderDefinitions, "cCompiledShaderDefinitionManager", 104, 128,                                         \
      &tRenderCapacities::mCompiledShaderDefinitions, MAP_RENDER_SHADERS, true)                                        \
    X(CompiledVertexShaderDefinitions, "cCompiledVertexShaderDefinitionManager", 36, 192, nullptr, MAP_RENDER_SHADERS, \
      true)                                                                                                            \
    X(CompiledPixelShaderDefinitions, "cCompiledPixelShaderDefinitionManager", 32, 420,                                \
      &tRenderCapacities::mCompiledPixelShaderDefinitions, MAP_RENDER_SHADERS, true)                                   \
    X(BoundShaderConstantSets, "cBoundShaderConstantSetManager", 96, 768, nullptr, MAP_RENDER_SHADERS, true)           \
    X(VertexShaders, "cVertexShaderManager", 16, 192, nullptr, MAP_RENDER_SHADERS, true)                               \
    X(PixelShaders, "cPixelShaderManager", 16, 384, &tRenderCapacities::mPixelShaders, MAP_RENDER_SHADERS, true)       \
    X(ShaderConstantSets, "cShaderConstantSetManager", 20, 13824, nullptr, MAP_RENDER_SHADERS, false)                  \
    X(VirtualShaderConstantRegisters, "virtual shader constant register records", 24, 256, nullptr,                    \
      MAP_RENDER_SHADERS, false)                                                                                       \
    X(VertexDeclarations, "vertex declaration records", 16, 128, nullptr, MAP_RENDER, false)                           \
    X(ClipInfos, "cClipInfoManager", 528, 80, nullptr, MAP_RENDER, false)

enum class eRefTable : uint8_t {
#define REF_TABLE_ID(id, ...) id,
    RENDER_REF_TABLES(REF_TABLE_ID)
#undef REF_TABLE_ID
        COUNT
};
constexpr int32_t NUM_REF_TABLES = static_cast<int32_t>(eRefTable::COUNT);
static_assert(NUM_REF_TABLES == 20, "the render library keeps 20 handle tables");

struct tRefTableInfo {
    const char* mName;
    int32_t mRecordBytes;
    int32_t mDefaultCapacity;
    int32_t tRenderCapacities::*mCapacitySetting;  // null: the table always has its default
    eMemAnalysisPool mPool;
    bool mNamed;
};

const tRefTableInfo& GetRefTableInfo(eRefTable table);
// What the table is built with: its render capacity setting as graphics start-up left it, else the
// default. The clip info table's creator passes its own count instead.
int32_t GetRefTableCapacity(eRefTable table);

// ---- The statistics report (cSubmitRender::PrintRefManagerStats) ----
// One row: name, record size, capacity, high-water mark, and the table's memory and the part of it never
// used, in MB. A table of no capacity wastes nothing.
void PrintRefManagerStatsRow(const char* name, int32_t recordBytes, int32_t capacity, int32_t highWaterMark);

// The row of one table kind: its record size is the size of the kind's record. A table that does not
// exist prints with nothing in it under the given name cut as a table keeps it, so a row reads the same
// whether or not its table was made.
template <typename T>
void PrintRefManagerStatsRow(const cRefManager<T>* table, const char* name) {
    if (table != nullptr) {
        PrintRefManagerStatsRow(table->GetName(), static_cast<int32_t>(sizeof(T)), table->GetCapacity(),
                                table->GetHighWaterMark());
        return;
    }
    char stored[cRefManager<T>::MAX_NAME_LENGTH];
    SafeStrCopy(stored, name != nullptr ? name : "", sizeof(stored));
    PrintRefManagerStatsRow(stored, static_cast<int32_t>(sizeof(T)), 0, 0);
}
