// Fuzz target of the shader archive loaders. The first byte picks the archive kind the rest is read as,
// one entry: 0 "sd", 1 "vd", 2 "pd", 3 "vs", 4 "ps" (5 the same as its last entry, named as the particle
// shader pass table), 6 "sc", 7 "ss"; 8 a bound constant set as a model archive brings it, loaded twice
// and unloaded twice. A definition read is linked and queried; the tables then let go of everything they
// made on the null device.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "platform/graphics/graphics.h"

namespace {

using fuzzsupport::Check;

constexpr uint32_t ENTRY_HASH = 0xC0100Eu;

void Query(cShaderArchives& tables) {
    tables.Link(false);
    for (uint32_t context : {0u, 1u, 0x13u, 0x80Fu, 0xFFFFu}) {
        const int32_t pass = tables.SelectShaderPass(ENTRY_HASH, context, (context & 1u) != 0);
        const cCompiledShaderDefinition* definition = tables.FindDefinition(ENTRY_HASH);
        Check(pass == -1 || (definition != nullptr && pass < definition->GetPassCount()));
        tables.GetVertexShaderDefinition(ENTRY_HASH, pass < 0 ? 0 : pass);
    }
    const int32_t marked = tables.GetNthMarkedPass(ENTRY_HASH, 0);
    const cCompiledShaderDefinition* definition = tables.FindDefinition(ENTRY_HASH);
    Check(marked == 0 || (definition != nullptr && marked < definition->GetPassCount()));
    for (int32_t flags = 0; flags < cShaderArchives::PARTICLE_SHADER_PASS_TABLE_SIZE; ++flags) {
        const tParticleShaderPass& entry = tables.GetParticleShaderPass(flags);
        Check((entry.mDefinitionId == -1) == (entry.mPass == -1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietStart();
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t reader = data[0] % 9;
    const uint8_t* entry = data + 1;
    const uint32_t entrySize = static_cast<uint32_t>(size - 1);

    graphics::cNullDevice device;
    cVertexDeclarationManager declarations(&device);
    {
        cShaderConstantSetManager sets(64);
        cShaderConstantNameRegistry constants(sets, 64);
        tShaderTableCapacities capacities;
        capacities.mBoundConstantSetHeapBytes = 131072;
        cShaderArchives tables(capacities, &device, &declarations, &constants);
        const eShaderArchive kinds[] = {eShaderArchive::Definitions,       eShaderArchive::VertexDefinitions,
                                        eShaderArchive::PixelDefinitions,  eShaderArchive::VertexShaders,
                                        eShaderArchive::PixelShaders,      eShaderArchive::PixelShaders,
                                        eShaderArchive::BoundConstantSets, eShaderArchive::StringList};
        if (reader < 8) {
            const char* name = reader == 5 ? cShaderArchives::PARTICLE_SHADER_TABLE_NAME : "00C0100E";
            const bool loaded = tables.LoadEntry(kinds[reader], name, entry, entrySize, reader >= 4 && reader <= 5);
            if (!loaded) {
                // A refused record leaves no record behind.
                Check(tables.GetDefinitions().GetCount() == 0 && tables.GetVertexDefinitions().GetCount() == 0 &&
                      tables.GetPixelDefinitions().GetCount() == 0 && tables.GetBoundConstantSets().GetCount() == 0);
                Check(declarations.GetCount() == 0);
            }
            Query(tables);
        } else {
            cBoundShaderConstantSetManager& bound = tables.GetBoundConstantSets();
            const int32_t first = bound.LoadSet(ENTRY_HASH, entry, entrySize, {&declarations, &constants, nullptr});
            const int32_t second = bound.LoadSet(ENTRY_HASH, entry, entrySize, {&declarations, &constants, nullptr});
            Check(first == second);
            if (first != -1) {
                const cHWBoundShaderConstantSet& set = bound.GetObject(first);
                Check(set.GetRefCount() == 2 && set.GetPairCount() <= cHWBoundShaderConstantSet::MAX_NUM_VALUE_PAIRS);
                Check(bound.GetHeapUsed() == set.GetValueBlockBytes());
            }
            bound.UnloadSet(ENTRY_HASH);
            bound.UnloadSet(ENTRY_HASH);
            Check(bound.GetCount() == 0 && bound.GetHeapUsed() == 0);
        }
    }
    Check(declarations.GetCount() == 0);
    return 0;
}
