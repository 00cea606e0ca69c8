// The shader tables the render object loads from the seven shader archives at device creation: the
// compiled definitions, vertex and pixel definitions, device shaders, bound constant sets, the shader
// string list and the particle shader pass table; their linking and the draw's pass selection.
#pragma once

#include <cstdint>

#include "library/renderlib/nextgen/hwboundshaderconstantset.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/systemlib/common/stringhashlist.h"

class cBigFile;

// The archives in the order graphics start-up names them.
enum class eShaderArchive : uint8_t {
    Definitions,        // "sd"
    VertexDefinitions,  // "vd"
    PixelDefinitions,   // "pd"
    VertexShaders,      // "vs"
    PixelShaders,       // "ps", the particle shader pass table last
    BoundConstantSets,  // "sc"
    StringList,         // "ss"
    COUNT
};
constexpr int32_t NUM_SHADER_ARCHIVES = static_cast<int32_t>(eShaderArchive::COUNT);

// An entry of the first six archives is named by the hexadecimal text of its hash; a name that does not
// start with hexadecimal digits gives 0.
uint32_t ParseShaderEntryHash(const char* name);

struct tParticleShaderPass {
    int32_t mDefinitionId = -1;
    int32_t mPass = -1;
};
// What a flag without a matching pass gives.
inline constexpr tParticleShaderPass NO_PARTICLE_SHADER_PASS{};

struct tShaderTableCapacities {
    int32_t mDefinitions = cCompiledShaderDefinitionManager::DEFAULT_CAPACITY;
    int32_t mVertexDefinitions = cCompiledVertexShaderDefinitionManager::DEFAULT_CAPACITY;
    int32_t mPixelDefinitions = cCompiledPixelShaderDefinitionManager::DEFAULT_CAPACITY;
    int32_t mBoundConstantSets = cBoundShaderConstantSetManager::DEFAULT_CAPACITY;
    int32_t mVertexShaders = 192;
    int32_t mPixelShaders = 384;
    uint32_t mBoundConstantSetHeapBytes = 0;
};

// What the render object builds its tables with: the render capacity settings as graphics start-up
// left them.
tShaderTableCapacities GetShaderTableCapacities();

class cShaderArchives {
public:
    static constexpr int32_t ARCHIVE_NAME_LENGTH = 256;  // 255 characters kept
    static constexpr int32_t PARTICLE_SHADER_PASS_TABLE_SIZE = 512;
    static constexpr const char* PARTICLE_SHADER_TABLE_NAME = "particle_shader_table.bin";
    static constexpr const char* STRING_LIST_NAME = "ShaderLibStringHashListData";

    // The device, declarations and constant registry may be null (tests, fuzzing).
    cShaderArchives(const tShaderTableCapacities& capacities, graphics::cDevice* device,
                    cVertexDeclarationManager* declarations, cShaderConstantNameRegistry* constants);
    ~cShaderArchives();
    cShaderArchives(const cShaderArchives&) = delete;
    cShaderArchives& operator=(const cShaderArchives&) = delete;

    bool IsValid() const;
    void SetDevice(graphics::cDevice* device);

    // ---- Naming and loading ----
    // The seven names in the order sd, vd, pd, vs, ps, sc, ss, each cut to 255 characters.
    void SetArchiveNames(const char* const* names);
    const char* GetArchiveName(eShaderArchive archive) const;
    // Every archive by its name in the load order (ss, sd, vd, pd, vs, ps, sc), then the linking step;
    // false when any loader failed (the others still run).
    bool LoadAll(bool fixedFunction);
    // One archive opened by its name, each entry through LoadEntry in order; false at the first entry
    // that cannot be read (logged with archive and entry) or when the archive does not open.
    bool LoadArchive(eShaderArchive archive);
    // loaded, when given, receives how many leading entries were read.
    bool LoadArchive(eShaderArchive archive, cBigFile& bigFile, int32_t* loaded = nullptr);
    // One entry of an archive kind. For the pixel shader archive, last says that the entry is the
    // archive's last, where the particle shader pass table must be.
    bool LoadEntry(eShaderArchive archive, const char* name, const uint8_t* data, uint32_t size, bool last);
    // The bound sets a model archive brings (a known set gains a reference), and their release. The load
    // stops at the first set it refuses; taken receives how many leading entries took a reference, and the
    // release drops one for each of those only, so it never takes away a reference another holder has.
    bool LoadBoundConstantSets(cBigFile& bigFile, int32_t* taken);
    void UnloadBoundConstantSets(cBigFile& bigFile, int32_t taken);
    // Every pass receives the handles of its definitions (-1 when absent), every vertex definition
    // without a device shader the handle of its program, every pixel definition too unless in
    // fixed-function mode.
    void Link(bool fixedFunction);

    // ---- Queries ----
    // The pass for a draw's shader context: -1, the definition list logged, for an unknown id.
    int32_t SelectShaderPass(uint32_t definitionId, uint32_t context, bool exactKind);
    int32_t GetNthMarkedPass(uint32_t definitionId, int32_t n);
    // The vertex definition of a pass. On an unknown id, a pass without a vertex definition or one the
    // table does not hold: asserted, and the definition at handle 0 (null when there is none).
    const cCompiledVertexShaderDefinition* GetVertexShaderDefinition(uint32_t definitionId, int32_t pass);
    const cCompiledShaderDefinition* FindDefinition(uint32_t definitionId);
    // Changes whenever an entry is loaded or the tables are linked, and differs between archives: what
    // a caller found by id (a definition's id, a pass's vertex declaration) still holds while it is the
    // same.
    uint32_t GetLoadSerial() const { return mLoadSerial; }
    const tParticleShaderPass& GetParticleShaderPass(int32_t flags) const;
    const char* FindString(uint32_t hash) { return mStrings.FindString(hash); }

    cCompiledShaderDefinitionManager& GetDefinitions() { return mDefinitions; }
    cCompiledVertexShaderDefinitionManager& GetVertexDefinitions() { return mVertexDefinitions; }
    cCompiledPixelShaderDefinitionManager& GetPixelDefinitions() { return mPixelDefinitions; }
    cDeviceShaderManager& GetVertexShaders() { return mVertexShaders; }
    cDeviceShaderManager& GetPixelShaders() { return mPixelShaders; }
    cBoundShaderConstantSetManager& GetBoundConstantSets() { return mBoundConstantSets; }

private:
    bool LoadStringList(const uint8_t* data, uint32_t size);
    bool LoadParticleShaderPassTable(const uint8_t* data, uint32_t size);
    template <typename tManager>
    bool LoadDefinition(tManager& manager, uint32_t hash, const uint8_t* data, uint32_t size);
    tShaderLoadContext Context() { return {mDeclarations, mConstants, &mStrings}; }
    void NextLoadSerial();

    graphics::cDevice* mDevice;
    cVertexDeclarationManager* mDeclarations;
    cShaderConstantNameRegistry* mConstants;
    char mArchiveNames[NUM_SHADER_ARCHIVES][ARCHIVE_NAME_LENGTH] = {};
    cCompiledShaderDefinitionManager mDefinitions;
    cCompiledVertexShaderDefinitionManager mVertexDefinitions;
    cCompiledPixelShaderDefinitionManager mPixelDefinitions;
    cDeviceShaderManager mVertexShaders;
    cDeviceShaderManager mPixelShaders;
    cBoundShaderConstantSetManager mBoundConstantSets;
    cStringHashList mStrings;
    tParticleShaderPass mParticleShaderPassMappingTable[PARTICLE_SHADER_PASS_TABLE_SIZE];
    uint32_t mLoadSerial = 0;
};
