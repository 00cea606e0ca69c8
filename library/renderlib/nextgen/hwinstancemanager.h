// Hardware instancing of models with instance sections: a per-instance vertex buffer per section list,
// vertex declarations extended with the per-instance stream, and instance models whose command lists
// draw with stream frequencies. Each model keeps its own sections and releases them with itself.
#pragma once

#include <cstdint>

#include "library/renderlib/common/drawdescription.h"
#include "platform/graphics/graphics.h"

class cBigFile;
class cModel;

// The four instance types and their per-instance data: a matrix (four FLOAT4 rows, 64 bytes), a colour
// (D3DCOLOR, 4 bytes), a texture coordinate pair (FLOAT2, 8 bytes) and padding (4 bytes, no element).
constexpr int32_t NUM_INSTANCE_TYPES = 4;
enum : int32_t {
    INSTANCE_FLAG_MATRIX = 0,
    INSTANCE_FLAG_COLOUR,
    INSTANCE_FLAG_TEXCOORD,
    INSTANCE_FLAG_PADDING,
    NUM_INSTANCE_FLAGS
};
// The flags of a type (0 for a type outside 0..3) and its per-instance vertex size.
bool GetInstanceTypeFlag(int32_t type, int32_t flag);
int32_t GetInstanceVertexSize(int32_t type);

// One 116-byte "_INSTANCESECTIONDATA_" record, decoded, with what loading makes of it.
struct tInstanceSection {
    static constexpr uint32_t BYTES = 116;
    static constexpr int32_t NUM_LISTS = 2;
    static constexpr int32_t MODELS_PER_LIST = 4;
    uint8_t mVisible = 0;  // written by section culling each frame
    int32_t mType = 0;
    int32_t mCounts[NUM_LISTS] = {};
    uint32_t mDataOffset = 0;  // in "_INSTANCEDATA_": list 0's instances, then list 1's
    int32_t mVertexBuffers[NUM_LISTS] = {-1, -1};
    cModel* mModels[NUM_LISTS * MODELS_PER_LIST] = {};  // list 0 models 0 to 3, list 1 models 0 to 3
};

// A model's sections, owned by the model and released with it (the destructor releases what is left),
// and the instancing declarations their patched lists name.
struct tModelInstancing {
    static constexpr int32_t MAX_DECLARATIONS = 32;
    tModelInstancing() = default;
    ~tModelInstancing();
    tModelInstancing(const tModelInstancing&) = delete;
    tModelInstancing& operator=(const tModelInstancing&) = delete;
    int32_t mNumSections = 0;
    tInstanceSection* mSections = nullptr;
    int32_t mDeclarations[MAX_DECLARATIONS] = {};
    int32_t mNumDeclarations = 0;
};

// What the model records side supplies to make instance models: a command-copy instance with the
// source's pose, its copied lists, its textures resolved by name, and its destruction. Without it (or
// without registered source models) no instance models are made.
class cInstanceModelMaker {
public:
    virtual ~cInstanceModelMaker() = default;
    virtual cModel* CreateCommandCopy(cModel& source) = 0;
    // The copy's strips' draw infos and their count; the lists are the copy's own words.
    virtual tHWDrawInfo* GetCopiedDrawInfos(cModel& copy, int32_t* count) = 0;
    virtual void ResolveTexturesByName(cModel& copy) = 0;
    virtual void Destroy(cModel* copy) = 0;
};
// The model records side's maker (command-copy instances of cModel), every manager's own at first.
cInstanceModelMaker& GetModelInstanceMaker();

class cHWInstanceManager {
public:
    static constexpr int32_t MAX_DECLARATION_ELEMENTS = 64;
    static constexpr int32_t SOURCE_MODELS_PER_LIST = tInstanceSection::MODELS_PER_LIST;

    cHWInstanceManager() = default;
    ~cHWInstanceManager() = default;
    cHWInstanceManager(const cHWInstanceManager&) = delete;
    cHWInstanceManager& operator=(const cHWInstanceManager&) = delete;

    // The source models an instance type's sections copy (outside the render library); null clears.
    void SetSourceModel(int32_t type, int32_t list, int32_t slot, cModel* model);
    cModel* GetSourceModel(int32_t type, int32_t list, int32_t slot) const;
    void SetInstanceModelMaker(cInstanceModelMaker* maker) { mMaker = maker; }

    // Reads "_INSTANCEHEADERS_" and "_INSTANCESECTIONDATA_" of "persistent.big" and "_INSTANCEDATA_"
    // of the outer archive into the model's sections (released first): every section checked (type
    // 0..3, counts below 2^30, data inside "_INSTANCEDATA_"); a malformed set loads no sections, logged.
    // Without the header entry nothing happens. The sections' vertex buffers and instance models are made.
    bool Load(cBigFile& outer, cBigFile& persistent, tModelInstancing& instancing);
    // The section's list buffers made again from the instance data (the whole "_INSTANCEDATA_" entry).
    void BuildSectionVertexBuffer(tInstanceSection& section, const uint8_t* instanceData, uint32_t instanceBytes);
    // Every list buffer and instance model of the model's sections goes.
    void Release(tModelInstancing& instancing);

    // Patches a copied list for drawing the section's list: the instancing declaration, the list's
    // buffer on stream 1, the instance count on stream 0's frequency, the instanced shader choice.
    // The walk ends at the first CMD_END or CMD_RET. The declarations it creates are kept in instancing
    // (null: the declaration words stay as they are).
    void PatchForInstancing(uint32_t* words, uint32_t available, const tInstanceSection& section, int32_t list,
                            tModelInstancing* instancing);
    // The declaration of the type's per-instance elements after a declaration's own (-1 refused).
    static int32_t CreateInstancingDeclaration(int32_t type, int32_t declaration);
    // The element list CreateInstancingDeclaration creates, end marker included, into room for
    // MAX_DECLARATION_ELEMENTS + 7; the count before the end marker, -1 when refused.
    static int32_t BuildInstancingElements(int32_t type, const graphics::tVertexElement* elements,
                                           graphics::tVertexElement* out);

private:
    void MakeInstanceModels(tInstanceSection& section, tModelInstancing& instancing);

    cModel* mSourceModels[NUM_INSTANCE_TYPES][tInstanceSection::NUM_LISTS][SOURCE_MODELS_PER_LIST] = {};
    cInstanceModelMaker* mMaker = &GetModelInstanceMaker();
};
