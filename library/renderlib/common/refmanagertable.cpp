// The table of handle tables, written once from its X-macro, and the report of how full each table
// the render object owns ever was.
#include "library/renderlib/common/refmanagertable.h"

#include "library/renderlib/common/dynamicdrawnodes.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/nextgen/hwboundshaderconstantset.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/debug.h"

namespace {

// Expands the table list into one constant array and answers name and capacity lookups from it.
// Rows sit in enum order because the array and the enum expand the same list, so an enum value is
// its own index. The report runs the other way: it asks for each manager, passes it with its
// listed name to the template in the header, and that template calls the plain row printer here
// with numbers only.
constexpr tRefTableInfo REF_TABLE_INFO[NUM_REF_TABLES] = {
#define REF_TABLE_ROW(id, name, bytes, capacity, setting, pool, named) {name, bytes, capacity, setting, pool, named},
    RENDER_REF_TABLES(REF_TABLE_ROW)
#undef REF_TABLE_ROW
};

}  // namespace

// A value outside the list, such as COUNT (20), falls back to row 0, Textures, so the returned
// reference is valid for whatever enum value comes in.
const tRefTableInfo& GetRefTableInfo(eRefTable table) {
    const int32_t index = static_cast<int32_t>(table);
    return REF_TABLE_INFO[(index >= 0 && index < NUM_REF_TABLES) ? index : 0];
}

int32_t GetRefTableCapacity(eRefTable table) {
    const tRefTableInfo& info = GetRefTableInfo(table);
    // The setting is a pointer to member, applied to gRenderCapacities at the moment of the call,
    // so the answer follows the current setting. Textures reads mTextures and not its listed 1024,
    // while VertexShaders has a null setting and gives 192.
    return info.mCapacitySetting != nullptr ? gRenderCapacities.*info.mCapacitySetting : info.mDefaultCapacity;
}

void PrintRefManagerStatsRow(const char* name, int32_t recordBytes, int32_t capacity, int32_t highWaterMark) {
    if (gFinal) return;
    // Both factors become double before the multiplication, so a large table cannot overflow
    // int32_t. With 1024 records of 104 bytes the total is 106496 bytes, about 0.1016 MB; a
    // high-water mark of 256 leaves three quarters of it, about 0.0762 MB, unused.
    const double total = static_cast<double>(capacity) * static_cast<double>(recordBytes) / 1048576.0;
    // A table that was not made arrives with capacity 0, which would otherwise divide by zero.
    const double unused =
        capacity > 0 ? total * (1.0 - static_cast<double>(highWaterMark) / static_cast<double>(capacity)) : 0.0;
    dbPrintf("%-32s %6dB %9d %9d %2.6fMB %2.6fMB\n", name != nullptr ? name : "", recordBytes, capacity, highWaterMark,
             total, unused);
}

// The rows are written out by hand rather than expanded from the list, so a new table appears only
// once a call is added here. DynamicRenderer, VertexDeclarations and ClipInfos have no row.
void cSubmitRender::PrintRefManagerStats() {
    if (gFinal) return;
    dbPrintf(
        "\n\n---------------------------------------------------------------------------------------\n"
        "Ref Manager Stats\n");
    dbPrintf("%-32s %7s %9s %9s %-10s %-10s\n", "Ref Manager", "ObjSize", "MaxCount", "Watermark", "TotalSize",
             "WastedMemory");
    // The shader tables live in the shader archives; without them their rows print empty.
    cShaderArchives* shaders = GetShaderArchives();
    // The listed name is only the fallback: the template prints the name the table itself holds
    // when there is one.
    const auto name = [](eRefTable table) { return GetRefTableInfo(table).mName; };
    PrintRefManagerStatsRow(mModels.get(), name(eRefTable::ModelRecords));
    PrintRefManagerStatsRow(GetTextureManager(), name(eRefTable::Textures));
    PrintRefManagerStatsRow(GetTextureSetManager(), name(eRefTable::TextureSets));
    PrintRefManagerStatsRow(GetFontManager(), name(eRefTable::Fonts));
    PrintRefManagerStatsRow(RenderTargetState().mTextureStates, name(eRefTable::TextureStates));
    PrintRefManagerStatsRow(GetVertexBufferManager(), name(eRefTable::VertexBuffers));
    PrintRefManagerStatsRow(GetIndexBufferManager(), name(eRefTable::IndexBuffers));
    PrintRefManagerStatsRow(GetDynamicDrawNodeManager(), name(eRefTable::DynamicDrawNodes));
    // The conditional keeps the pointer's type even when it is null, so the template can still
    // deduce the record type and print its size; a bare nullptr would not compile.
    PrintRefManagerStatsRow(shaders != nullptr ? &shaders->GetDefinitions() : nullptr,
                            name(eRefTable::CompiledShaderDefinitions));
    PrintRefManagerStatsRow(shaders != nullptr ? &shaders->GetVertexDefinitions() : nullptr,
                            name(eRefTable::CompiledVertexShaderDefinitions));
    PrintRefManagerStatsRow(shaders != nullptr ? &shaders->GetPixelDefinitions() : nullptr,
                            name(eRefTable::CompiledPixelShaderDefinitions));
    PrintRefManagerStatsRow(shaders != nullptr ? &shaders->GetBoundConstantSets() : nullptr,
                            name(eRefTable::BoundShaderConstantSets));
    PrintRefManagerStatsRow(shaders != nullptr ? &shaders->GetVertexShaders() : nullptr,
                            name(eRefTable::VertexShaders));
    PrintRefManagerStatsRow(shaders != nullptr ? &shaders->GetPixelShaders() : nullptr, name(eRefTable::PixelShaders));
    PrintRefManagerStatsRow(GetShaderConstantSetManager(), name(eRefTable::ShaderConstantSets));
    PrintRefManagerStatsRow(GetDynamicTextureSetManager(), name(eRefTable::DynamicTextureSets));
    PrintRefManagerStatsRow(GetShaderConstantNameRegistry(), name(eRefTable::VirtualShaderConstantRegisters));
}
