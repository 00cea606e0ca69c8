// Render meshes: one mesh of a model with its vertex and index buffers, vertex declarations and render
// strips, whose prebuilt command lists are checked once at load and patched from mesh-local numbers to
// runtime handles, so that drawing a strip only references its list.
#pragma once

#include <cstdint>

#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/memory.h"

class cBigFile;
class cModel;
struct tHWMaterial;
struct tTextureSlot;
class cTextureSet;

// The mesh header of a model archive (the entry a scene description record of type 0 or 11 names),
// decoded from its bytes: flags, the counts of the mesh's per-mesh records, its node and local box.
struct tMeshHeader {
    static constexpr uint32_t BYTES = 60;
    static constexpr uint32_t FLAG_INSTANCED = 1u << 0;       // has "%s InstanceSectionData"
    static constexpr uint32_t FLAG_KEEP_VERTICES = 1u << 1;   // keeps a CPU copy of its vertices
    static constexpr uint32_t FLAG_KEEP_SOURCE_VB = 1u << 9;  // the same, for the velocity path
    uint32_t mFlags = 0;
    int32_t mNumVertexBuffers = 0;
    int32_t mNumDeclarations = 0;
    int32_t mNumIndexBuffers = 0;
    int32_t mNumStrips = 0;
    int32_t mNode = 0;
    float mBoxMin[3] = {};
    float mBoxMax[3] = {};
    bool KeepsVertices() const { return (mFlags & (FLAG_KEEP_VERTICES | FLAG_KEEP_SOURCE_VB)) != 0; }
};

// A 28-byte render strip record, its seven words as stored.
struct tRenderStrip {
    static constexpr uint32_t BYTES = 28;
    static constexpr uint32_t NO_COMMANDS = 0x80000000u;  // word 5: the strip has no command list
    enum : int32_t {
        MATERIAL = 0,           // slot of the model's material table, -1 none
        FLAGS = 1,              // draw-node flags of the main entry
        BLOCK_FLAGS = 2,        // draw-node flags of the block entry
        FIRST_NODE_MATRIX = 3,  // first node matrix the strip uses
        NODE_MATRIX_COUNT = 4,  // consecutive node matrices it uses
        COMMAND_OFFSET = 5,     // byte offset of its list in "%s CommandBuffer"
        BLOCK_ENTRY = 6,        // word index of the block entry in its list
        WORDS = 7,
    };
    int32_t mWords[WORDS] = {-1, 0, 0, 0, 0, static_cast<int32_t>(NO_COMMANDS), 0};
};
static_assert(static_cast<int32_t>(tRenderStrip::WORDS) == static_cast<int32_t>(tDrawNodeInfo::STRIP_WORDS));

// What a mesh reads of its model while it loads and patches: the model's name and pool, its material
// table by slot (material number - 1; a slot may be empty) and its combined buffers, found by element
// size. The loader fills it from the model's own storage, which outlives the mesh.
struct tMeshModelContext {
    const char* mName = "";
    eMemAnalysisPool mPool = MAP_RENDER;
    tHWMaterial* const* mMaterials = nullptr;
    int32_t mNumMaterials = 0;
    const tBufferDescription* mCombinedVertexBuffers = nullptr;
    int32_t mNumCombinedVertexBuffers = 0;
    const tBufferDescription* mCombinedIndexBuffers = nullptr;
    int32_t mNumCombinedIndexBuffers = 0;

    // The material of a strip's slot, or null for -1, a slot outside the table or an empty slot.
    tHWMaterial* GetMaterial(int32_t slot) const;
    // The handle of the first combined buffer of that element size, -1 when none.
    int32_t FindCombinedVertexBuffer(int32_t elementSize) const;
    int32_t FindCombinedIndexBuffer(int32_t elementSize) const;
};

// ---- Command lists of strips ----
// A list begins at word 0 and has a block entry at the strip's word 6. When the word there is CMD_RET
// the list is single-section (that word closes the main entry); else the main entry ends at its first
// CMD_END or CMD_RET and the block entry after it ends in a CMD_REF with bit 31 set, which leads back
// into the main entry. A CMD_REF counts from the first word of the section it lies in.
struct tCommandListShape {
    bool mMultiSection = false;
    uint32_t mMainEnd = 0;   // index of the main entry's closing word
    uint32_t mBlockEnd = 0;  // multi-section: index of the block entry's closing CMD_REF
    uint32_t mWords = 0;     // the words a copy of the list takes
};
// Checks the list of at most available words against the opcode table: every command known, whole and
// one a mesh list may hold (none that carries an address), the closing words present, the block entry
// on a command inside the list, every CMD_REF and CMD_CALL landing on a command of the list. False
// (with the reason in *why when given) for a list that must not be walked.
bool ValidateMeshCommandList(const uint32_t* words, uint32_t available, uint32_t blockEntry, tCommandListShape* shape,
                             const char** why = nullptr);

// The numbers of a mesh's resources that its archive lists name, and the handles they become. A number
// outside a table patches to none (0xFFFF, or 0xFFFFFF for a 24-bit argument).
struct tMeshResourceHandles {
    const int32_t* mDeclarations = nullptr;
    int32_t mNumDeclarations = 0;
    const tBufferDescription* mVertexBuffers = nullptr;
    int32_t mNumVertexBuffers = 0;
    const tBufferDescription* mIndexBuffers = nullptr;
    int32_t mNumIndexBuffers = 0;
};
// Patches a checked list in place: declarations, vertex and index buffers (plain and offset, combined
// ones by element size) and texture states from the material's slots. Each texture state the patch
// acquires is appended to acquired (room for the list's SET_TEXTURE_STATE words) for its owner to release;
// with no room given the words name none.
void PatchMeshCommandList(uint32_t* words, const tCommandListShape& shape, const tMeshResourceHandles& handles,
                          const tMeshModelContext& model, const tHWMaterial* material, int32_t* acquired,
                          int32_t* acquiredCount);
// Rewrites every SET_TEXTURE of a list with the texture of its sampler's slot in the material (none for
// a sampler the material has no slot for).
void RepatchCommandListTextures(uint32_t* words, const tCommandListShape& shape, const tHWMaterial* material);

// The collision blobs of a mesh, linked for the physics side, which reads them (null when absent).
struct tMeshCollision {
    struct tBlob {
        const uint8_t* mData = nullptr;
        uint32_t mSize = 0;
    };
    tBlob mShapeMesh;  // "%s hkCollisionShapeMesh" and what it names
    tBlob mVertices;
    tBlob mIndices;
    tBlob mMaterials;
    tBlob mMoppCode;
    tBlob mUDirections;
    tBlob mWeldingHeader;  // "%s WeldingHeader" and "%s WeldingInfo"
    tBlob mWeldingInfo;
    tBlob mConvexHull;  // "%s ConvexHull" and its vertices and planes
    tBlob mHullVertices;
    tBlob mHullPlanes;
};

// ---- The mesh interface the models hold ----
class cRenderMesh {
public:
    virtual ~cRenderMesh() = default;
    virtual int32_t GetStripCount() const = 0;
    virtual const tHWDrawInfo* GetDrawInfo(int32_t strip) const = 0;
    virtual int32_t GetCommandWordCount() const = 0;
    // Copies the draw infos and the command words into the given storage, the copies pointing at the
    // copied words; the words copied. The storage must lie in a registered command region.
    virtual int32_t CopyCommandLists(tHWDrawInfo* drawInfos, uint32_t* words) const = 0;
    // The mesh's command words again over the lists of the given draw infos (made by CopyCommandLists).
    virtual void RestoreCommandLists(tHWDrawInfo* drawInfos) const = 0;
    virtual void DrawStatic() const = 0;

    // Texture operations on a set of draw infos (the mesh's own, or a copy's), with the material table of
    // the owner whose lists they are; each re-patches what it changes unless said.
    virtual bool SetTextureByHash(tHWDrawInfo* drawInfos, uint32_t nameHash, int32_t texture,
                                  const tMeshModelContext& owner) = 0;
    virtual bool SetTextureByHashOfOwner(uint32_t nameHash, int32_t texture, const tMeshModelContext& owner) = 0;
    virtual void SetStripTexture(tHWDrawInfo* drawInfos, int32_t strip, int32_t texture, const tMeshModelContext& owner,
                                 int32_t slot) = 0;
    virtual bool SetTextureByName(tHWDrawInfo* drawInfos, const char* name, int32_t texture,
                                  const tMeshModelContext& owner) = 0;
    // No re-patch.
    virtual void SetTextureSlotHandle(int32_t slot, int32_t texture, const tMeshModelContext& owner) = 0;
    virtual void ReplaceTextureState(tHWDrawInfo* drawInfos, int32_t texture, int32_t textureState) = 0;
    virtual void ResolveTexturesByName(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, uint32_t usage,
                                       uint32_t ownerKey) = 0;
    virtual void ApplyTextureSet(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, int32_t textureSet) = 0;
    virtual int32_t FindStripsWithTexture(const char* name, const tRenderStrip** out, int32_t capacity) const = 0;
    virtual void RepatchStripTextures(tHWDrawInfo* drawInfos, int32_t strip, const tHWMaterial* material) = 0;
    virtual void Attach(void* object) = 0;
};

// The one mesh implementation.
class cNextGenMesh : public cRenderMesh {
public:
    static constexpr int32_t NAME_LENGTH = 32;
    // Load flag: buffer fills go through the GPU asset creation queue.
    static constexpr uint32_t LOAD_ASYNCHRONOUS = 0x10;
    // The words of the stream operand a SET_OFFSET_VERTEX_BUFFER may name: streams 0 to 3.
    static constexpr uint32_t MAX_VERTEX_STREAMS = 4;

    cNextGenMesh() = default;
    // Releases buffers, declarations, draw infos and the command region it registered.
    ~cNextGenMesh() override;
    cNextGenMesh(const cNextGenMesh&) = delete;
    cNextGenMesh& operator=(const cNextGenMesh&) = delete;

    // From the mesh header entry of that name in "persistent.big" and the per-mesh entries of both
    // archives. The model context must outlive the mesh. False (logged, nothing kept) when the mesh
    // header or a record it counts is missing or malformed; a strip whose list fails its check is
    // dropped (no commands) and the rest load.
    bool Load(cBigFile& outer, cBigFile& persistent, const char* name, cModel* model, const tMeshModelContext& context,
              uint32_t flags);
    // A reload: the loaded mesh's buffer and declaration handles move over to this one and the new data
    // is copied into those buffers, only when every buffer's count and size are equal (else refused,
    // logged, and the loaded mesh keeps everything).
    bool LoadShared(cBigFile& outer, cBigFile& persistent, const char* name, cModel* model,
                    const tMeshModelContext& context, cNextGenMesh& loaded);

    // Model-wide combined buffers: each header's data is the outer entry "Combined Vertices %d" (or
    // "Combined Indices %d") of its element size; index buffers are named "%s/C%d" (model, size).
    static void LoadCombinedVertexBuffers(cBigFile& outer, tBufferDescription* headers, int32_t count, uint32_t flags);
    static void ReleaseCombinedVertexBuffers(tBufferDescription* headers, int32_t count);
    static void LoadCombinedIndexBuffers(cBigFile& outer, const char* modelName, tBufferDescription* headers,
                                         int32_t count, uint32_t flags);
    static void ReleaseCombinedIndexBuffers(tBufferDescription* headers, int32_t count);

    // ---- cRenderMesh ----
    int32_t GetStripCount() const override { return mNumStrips; }
    const tHWDrawInfo* GetDrawInfo(int32_t strip) const override;
    int32_t GetCommandWordCount() const override;
    int32_t CopyCommandLists(tHWDrawInfo* drawInfos, uint32_t* words) const override;
    void RestoreCommandLists(tHWDrawInfo* drawInfos) const override;
    void DrawStatic() const override;
    bool SetTextureByHash(tHWDrawInfo* drawInfos, uint32_t nameHash, int32_t texture,
                          const tMeshModelContext& owner) override;
    bool SetTextureByHashOfOwner(uint32_t nameHash, int32_t texture, const tMeshModelContext& owner) override;
    void SetStripTexture(tHWDrawInfo* drawInfos, int32_t strip, int32_t texture, const tMeshModelContext& owner,
                         int32_t slot) override;
    bool SetTextureByName(tHWDrawInfo* drawInfos, const char* name, int32_t texture,
                          const tMeshModelContext& owner) override;
    void SetTextureSlotHandle(int32_t slot, int32_t texture, const tMeshModelContext& owner) override;
    void ReplaceTextureState(tHWDrawInfo* drawInfos, int32_t texture, int32_t textureState) override;
    void ResolveTexturesByName(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, uint32_t usage,
                               uint32_t ownerKey) override;
    void ApplyTextureSet(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, int32_t textureSet) override;
    int32_t FindStripsWithTexture(const char* name, const tRenderStrip** out, int32_t capacity) const override;
    void RepatchStripTextures(tHWDrawInfo* drawInfos, int32_t strip, const tHWMaterial* material) override;
    void Attach(void* object) override { mAttached = object; }

    // True when one of the mesh's vertex (index) buffer headers holds that handle.
    bool UsesVertexBuffer(int32_t handle) const;
    bool UsesIndexBuffer(int32_t handle) const;

    const char* GetName() const { return mName; }
    const tMeshHeader& GetHeader() const { return mHeader; }
    const tRenderStrip* GetStrip(int32_t strip) const;
    // The strip's list shape, or null when the strip has no list.
    const tCommandListShape* GetStripShape(int32_t strip) const;
    const tBufferDescription* GetVertexBuffer(int32_t n) const;
    const tBufferDescription* GetIndexBuffer(int32_t n) const;
    int32_t GetDeclaration(int32_t n) const;
    // Instanced meshes: the strip's instance section index, -1 none.
    int32_t GetInstanceSection(int32_t strip) const;

    // The six floats every mesh carries for its model's use.
    float mValues[6] = {};

private:
    void Release();
    bool ReadRecords(cBigFile& persistent, const char* name, cModel* model, const tMeshModelContext& context);
    void LinkCollision(cBigFile& persistent);
    void CreateDeclarations(cBigFile& persistent);
    void CreateBuffers(cBigFile& outer, uint32_t flags);
    // One buffer of a header from its data; false (handle -1) when it has none.
    bool CreateBuffer(tBufferDescription& description, const void* data, uint32_t size, bool index,
                      uint32_t flags) const;
    static void LoadCombinedBuffers(cBigFile& outer, const char* modelName, tBufferDescription* headers, int32_t count,
                                    uint32_t flags, bool index);
    static void ReleaseBuffers(tBufferDescription* headers, int32_t count, bool index);
    // A reload's buffer: the loaded mesh's handle moves over and takes the new data; false when it has none.
    bool RefillBuffer(tBufferDescription& description, tBufferDescription& loaded, const void* data, uint32_t size,
                      bool index);
    // False (logged) for a buffer the data cannot fill; the handle is then -1.
    bool CheckBufferData(tBufferDescription& description, const void* data, uint32_t size, const char* kind) const;
    void KeepVertexCopy(const tBufferDescription& description, const void* data);
    bool PrepareCommandLists(cBigFile& persistent);
    void BuildDrawInfos();
    void RepatchStrip(tHWDrawInfo* drawInfos, int32_t strip, const tHWMaterial* material);
    bool SetTextures(tHWDrawInfo* drawInfos, const tMeshModelContext& owner, int32_t texture,
                     bool (*matches)(const tTextureSlot&, const void*), const void* key);

    char mName[NAME_LENGTH] = {};
    cModel* mModel = nullptr;
    tMeshModelContext mContext;
    tMeshHeader mHeader;
    // Decoded records and the handles the buffers and declarations got.
    tBufferDescription* mVertexBuffers = nullptr;
    tBufferDescription* mIndexBuffers = nullptr;
    int32_t* mDeclarations = nullptr;
    tRenderStrip* mStrips = nullptr;
    tCommandListShape* mShapes = nullptr;  // mWords 0: the strip has no list
    int32_t* mInstanceSections = nullptr;
    // The texture states the patch acquired, released with the mesh.
    int32_t* mTextureStates = nullptr;
    int32_t mNumTextureStates = 0;
    // The strips' command words: in place in "persistent.big" when that lies in a registered command
    // region (the model's), else the mesh's own copy in a region it registered.
    uint32_t* mCommandWords = nullptr;
    uint32_t mNumCommandWords = 0;
    uint32_t* mOwnCommandWords = nullptr;
    int32_t mOwnRegion = -1;
    tMeshCollision mCollision;
    void* mAttached = nullptr;
    int32_t mNumStrips = 0;
    tHWDrawInfo* mDrawInfos = nullptr;
};
