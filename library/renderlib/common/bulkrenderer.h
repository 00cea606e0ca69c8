// The bulk renderer: many instances of a fixed set of models drawn with few state changes. It is built
// once from its models; each frame the caller hands it the instances of one view, and it writes one block
// of command words per set (or one small block per draw record when instanced) into a command buffer of
// its own and adds it as a draw node.
#pragma once

#include <cstdint>

#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/math.h"

// ---- The bulk command buffers ----
// Two buffers of BULK_COMMAND_BUFFER_BYTES, one per frame in flight, so that the one written is never the
// one the draw thread replays. Both are registered command regions: draw nodes jump into their blocks.
constexpr uint32_t BULK_COMMAND_BUFFER_BYTES = 0x100000;
constexpr uint32_t BULK_COMMAND_BUFFER_WORDS = BULK_COMMAND_BUFFER_BYTES / 4;
// False (logged) when the memory or a region cannot be had; nothing is kept then.
bool CreateBulkCommandBuffers();
void ReleaseBulkCommandBuffers();
bool BulkCommandBuffersExist();
// At the frame boundary: the other buffer becomes current and both write positions return to their starts.
void SwapBulkCommandBuffers();
// The current write position when words more fit behind it; else null after "Out of command buffer
// budget." (a block is reserved whole, for its worst case, so nothing written into it can pass the end).
uint32_t* ReserveBulkCommands(uint32_t words);
// Moves the write position to the end of what was written: only to a position between the start and the
// buffer's end (else "Memory has been stomped or wrong argument." and the position stays).
void CommitBulkCommands(const uint32_t* end);
int32_t GetCurrentBulkCommandBuffer();
const uint32_t* GetBulkCommandBuffer(int32_t index);
uint32_t GetBulkCommandWordsUsed();
uint32_t GetBulkCommandHighWaterMark();  // in words

// What the owner of a model gives to change the bound constant set of its materials while the bulk
// renderer uses them, and to choose one per material variant. Indices are bound constant set indices.
// The owner may also have put markers (bit 15 set) into texture slots of the model's materials before
// the renderer is built: each instance then binds, for every marked slot its strips bind, the texture
// the remap resolves for the marker and the instance's material variant.
class cBulkMaterialRemap {
public:
    static constexpr int32_t TEXTURE_MARKER_BIT = 0x8000;
    static bool IsTextureMarker(int32_t handle) { return handle != -1 && (handle & TEXTURE_MARKER_BIT) != 0; }

    virtual ~cBulkMaterialRemap() = default;
    virtual int32_t RemapAtCreation(int32_t index, uint32_t flag) = 0;
    virtual int32_t RestoreAtDestruction(int32_t index) = 0;
    virtual int32_t LookUpVariant(int32_t index, int32_t materialVariant) = 0;
    // The texture handle a marked slot binds for the variant; -1 for none.
    virtual int32_t Resolve(int32_t marker, int32_t materialVariant) = 0;
};

// One model index of a bulk renderer: the loaded model (null for an empty slot), the table that gives its
// meshes their part masks and its material remap (null for none). All the caller's, outliving the renderer.
struct tBulkModelDescription {
    const cModel* mModel = nullptr;
    const tNamePatternMask* mPartNames = nullptr;
    int32_t mNumPartNames = 0;
    cBulkMaterialRemap* mRemap = nullptr;
};

// One skinned instance of DrawSkinnedInstances.
struct tBulkSkinnedInstance {
    const MATRIX44* mInstanceMatrix = nullptr;  // null: identity
    int32_t mModelIndex = 0;
    int32_t mMaterialVariant = 0;
    uint64_t mHideMask = 0;
    const COORD4* mPoseMatrices = nullptr;  // three COORD4 rows per matrix
    int32_t mConstantSet = -1;
    int32_t mCascadePass = 0;
};

class cClipInfoManager;
class cCommandWriter;

// One cut body of DrawPatches: its model, material variant, the parts it hides, its clip record (-1
// none) and its bone matrices (three COORD4 rows each).
struct tBulkPatchedInstance {
    int32_t mModelIndex = 0;
    int32_t mMaterialVariant = 0;
    uint64_t mHideMask = 0;
    int32_t mClipInfo = -1;
    const COORD4* mBoneMatrices = nullptr;
    int32_t mNumBoneMatrices = 0;  // how many matrices the array holds: a strip beyond them draws none
};

// The scratch record of one patched draw: the capping stencil values it hands out and the cut surfaces
// it collects. One for the whole system, so patched draws do not nest.
struct tBulkTempSpace {
    static constexpr int32_t TEMPSPACE_MAX_SURFACES = 1024;
    static constexpr int32_t TEMPSPACE_MAX_INSTANCES = 1024;
    static constexpr int32_t NUM_PLANES = 6;

    int32_t mMinStencil = 1;
    int32_t mMaxStencil = 253;
    int32_t mNextStencil = 1;
    uint8_t mBeingUsed = 0;
    int32_t mNumSurface = 0;
    int32_t mSurfaceClipInfo[TEMPSPACE_MAX_SURFACES] = {};
    int32_t mSurfacePlane[TEMPSPACE_MAX_SURFACES] = {};
    int32_t mSurfaceStencil[TEMPSPACE_MAX_SURFACES] = {};
    int32_t mSurfaceConstantSet[TEMPSPACE_MAX_SURFACES] = {};
    uint8_t mRecorded[TEMPSPACE_MAX_INSTANCES][NUM_PLANES] = {};

    static tBulkTempSpace& Get();
    void Begin(int32_t instances);
    void End();
    // The plane's stencil value, handed out when it has none this frame (2, 3, ..., 253, 1, 2, ...:
    // never 0, the cleared stencil, nor 254). With the register switch the surface is recorded once
    // per instance and plane. A full list (asserted) or an instance or plane outside the record stores
    // nothing.
    int32_t AddSurface(int32_t instance, int32_t plane, int32_t clipInfo, bool registerSurface, int32_t constantSet,
                       int32_t* stencilValues, uint8_t flags);
    // The list emptied and the instance's recorded marks cleared, so that a later pass records again.
    void ClearSurfaces(int32_t instance);
};

class cBulkRenderer {
public:
    // Flags.
    static constexpr uint32_t FLAG_INSTANCE_CONSTANT_SETS = 1u << 0;  // instances carry their own sets
    static constexpr uint32_t FLAG_REMAP = 1u << 1;                   // handed to the material remap
    static constexpr uint32_t FLAG_INSTANCED = 1u << 2;               // records get instance arrays
    // The sort key every bulk node of a view shares while the group flag is set.
    static constexpr uint32_t GROUP_SORT_KEY = 0x7FFFFFF;
    static constexpr uint32_t BULK_NODE_FLAGS = NODE_FLAG_RESET_ALL;
    static constexpr int32_t NUM_CUT_GROUP_VALUES = 6;
    static constexpr float CUT_GROUP_VALUE = 0.2f;
    // The words one instance adds to a record's block at most: two matrix uploads, the set, light, cascade
    // and bound set words, the draw; and one texture word per marked slot of the record.
    static constexpr uint32_t MAX_INSTANCE_WORDS = 4 + 4 + 6;
    // The marked texture slots a record's list re-binds per instance; more are bound as the list binds them.
    static constexpr int32_t MAX_MARKED_SLOTS = 4;
    // The draw tag of the instanced draws' shader context.
    static constexpr uint32_t BULK_INSTANCED_DRAW_TAG = 6;
    // How a record is drawn by the instanced draw in progress.
    enum : uint8_t { RECORD_NOT_DRAWN = 0, RECORD_UNROLLED = 1, RECORD_INSTANCED = 2 };

    // The shared instance that the zone's prop rendering keeps its instance sets on.
    static cBulkRenderer& Instance();

    // No models: draws nothing.
    cBulkRenderer() = default;
    // The model table and the draw records of every strip of every present model, sorted once.
    cBulkRenderer(const tBulkModelDescription* models, int32_t modelCount, int32_t instanceCapacity,
                  int32_t cutSurfaceCount, uint32_t flags, int32_t bulkTag);
    // Gives the models' materials back the bound sets they had and frees everything.
    ~cBulkRenderer();
    cBulkRenderer(const cBulkRenderer&) = delete;
    cBulkRenderer& operator=(const cBulkRenderer&) = delete;

    // One view's instances; arrays by instance. Pose matrices are runs of three COORD4 rows, instance
    // matrices may be null (identity) and so may the array; the set, visibility and cascade arrays may be
    // absent. The instancing switch draws through the records' instance arrays.
    void DrawInstances(const COORD4* const* poseMatrices, const MATRIX44* const* instanceMatrices,
                       const int32_t* modelIndices, const int32_t* materialVariants, const uint64_t* hideMasks,
                       const int32_t* constantSets, const uint32_t* visibilityMasks, uint32_t viewBit,
                       const int32_t* cascadePasses, int32_t count, int32_t unused, bool instanced);
    // Always unrolled; with the zero-key switch the block's node sorts with key 0.
    void DrawSkinnedInstances(const tBulkSkinnedInstance* instances, int32_t count, bool zeroKey);

    // The OR of the part masks of a model's meshes (0 without meshes or outside the table).
    uint64_t GetPartMaskUnion(int32_t modelIndex) const;
    uint64_t GetMeshPartMask(int32_t modelIndex, int32_t mesh) const;
    // The marked texture slots draw record n re-binds per instance in its main (or second) list.
    int32_t GetMarkedSlotCount(int32_t n, bool second) const;
    int32_t GetModelCount() const { return mModelCount; }
    int32_t GetDrawRecordCount() const { return mNumStrips; }
    const tDrawNodeInfo* GetDrawRecord(int32_t n) const { return n >= 0 && n < mNumStrips ? &mStrips[n] : nullptr; }
    void SetGroupSortKey(bool group) { mGroupSortKey = group; }
    int32_t GetInstanceCapacity() const { return mInstanceCapacity; }

    // ---- Patched instances and cut surfaces ----
    static constexpr int32_t MAX_CUT_GROUPS = 6;
    static constexpr int32_t CUT_SURFACE_VERTICES = 6;
    static constexpr int32_t CUT_SURFACE_VERTEX_FLOATS = 5;  // x, y, z, u, v
    static const float CUT_SURFACE_QUAD[CUT_SURFACE_VERTICES][CUT_SURFACE_VERTEX_FLOATS];
    // The model draw-state entries of the transparent passes (row 2, column 0, sub-passes 0 and 1).
    static constexpr int32_t TRANSPARENT_DEPTH_DRAW_STATE = 24;
    static constexpr int32_t TRANSPARENT_COLOUR_DRAW_STATE = 25;
    static constexpr uint32_t CUT_SURFACE_DRAW_STATE_A = 0xF80Eu;
    static constexpr uint32_t CUT_SURFACE_DRAW_STATE_B = 0x73u;

    // The owner switches cut surfaces on or off directly before its draws.
    void SetCutSurfacesEnabled(bool enabled) { mCutSurfacesEnabled = enabled; }
    // The clip record table, the cut groups (at most six part masks; more are not kept), the parts that
    // never cap, the quad's shader definition and texture, the heap of its vertex buffer and one float
    // per group. The quad is built again when the creation asked for cut surfaces.
    void SetCutSurfaces(cClipInfoManager* clipInfos, const uint64_t* groupMasks, int32_t groupCount,
                        uint32_t neverCappedLow, uint32_t neverCappedHigh, uint32_t quadShader, int32_t quadTexture,
                        int32_t heap, const float* groupValues);
    // The matrix planes are carried by (the transpose of the inverse of the matrix that carries points).
    void SetClipPlaneMatrix(const MATRIX44& matrix) { mClipMatrix = matrix; }
    // What the cut surfaces' quads are placed with: the matrix from the cut entries' space to the world
    // (identity at creation). The clip record keeps its planes in the body's space, not in the world's.
    void SetCutSurfaceMatrix(const MATRIX44& matrix) { mCutSurfaceMatrix = matrix; }
    // The first cut group sharing a bit with the part mask; 0 when none does.
    int32_t GetCutGroup(uint32_t low, uint32_t high) const;
    int32_t GetCutSurfaceVertexBuffer() const { return mCutSurfaceVertexBuffer; }
    // One patched instance: opaque in one pass, or transparent (transparency below 1) in three.
    void DrawPatches(const tBulkPatchedInstance& instance, const COORD3& worldPosition, int32_t instanceSet,
                     bool capping, float transparency, bool keepLayer);
    // One pass of a patched instance's visible meshes and, with the surfaces switch, its cut surfaces.
    void DrawPatchedInstance(const tBulkPatchedInstance& instance, bool depthOnly, bool cappingStencil,
                             bool surfaces, bool surfaceStencil);
    // Plane i of the clip record as user clip plane 0 and, with the stencil switch, the capping stencil
    // with that value as the base stencil state.
    void SetClipState(int32_t clipInfo, int32_t plane, bool stencil, int32_t stencilValue);
    // The same as command words at the writer: the plane, its enable mask and the stencil words, only
    // what differs from the state given; the flag bits of what was written (0x4000 planes, 0x10000 stencil).
    uint32_t WriteClipState(cCommandWriter& writer, int32_t clipInfo, int32_t plane, bool stencil,
                            int32_t stencilValue, const float* previousPlane, const cDrawState* previousStencil);
    // (n, -n . c) carried by the clip plane matrix.
    COORD4 TransformPlane(const COORD3& normal, const COORD3& centre) const;
    // The two-sided capping stencil of a value: front faces write it, back faces clear it.
    static cDrawState CappingStencil(int32_t value);
    // The clip record a patched instance names: null for none, an index outside the table or a record
    // not in use (then it is another body's, or nobody's).
    tClipInfoRecord* GetInstanceClipInfo(int32_t clipInfo) const;

    // ---- The shared instance's instance sets ----
    // The zone's prop rendering keeps one set per bulk type and asks for its draws by set; they are
    // recorded for the frame's readers.
    static constexpr int32_t MAX_SETS = 64;
    static constexpr int32_t MAX_DRAWS = 256;
    struct tDraw {
        int32_t mSet = -1;
        int32_t mCount = 0;
        uint32_t mViewportMask = 0;
        bool mHighDetail = false;
    };
    // A handle, or -1 when no set is left.
    int32_t CreateInstanceSet(int32_t model, int32_t capacity);
    void ReleaseInstanceSet(int32_t set);
    void DrawInstances(int32_t set, int32_t count, uint32_t viewportMask, bool highDetail);
    int32_t GetDrawCount() const { return mDrawCount; }
    const tDraw* GetDraw(int32_t n) const { return n >= 0 && n < mDrawCount ? &mDraws[n] : nullptr; }
    void Clear();

private:
    struct tModelData {
        const cModel* mModel = nullptr;
        int32_t mNumStrips = 0;
        int32_t mNumMeshes = 0;
        uint64_t* mPartMasks = nullptr;  // one per mesh
        cBulkMaterialRemap* mRemap = nullptr;
        int32_t mDrawInstances = 0;  // the instances of the draw in progress that name this model
    };
    // One instance as both draws see it.
    struct tInstanceView {
        const COORD4* mPose = nullptr;
        const MATRIX44* mMatrix = nullptr;
        int32_t mModelIndex = -1;
        int32_t mMaterialVariant = 0;
        uint64_t mHideMask = 0;
        int32_t mConstantSet = -1;
        int32_t mCascadePass = 0;
    };
    struct tInstanceSource;
    struct tBlockState;
    // The samplers of one list whose material slot holds a marker, and the markers.
    struct tMarkedSlots {
        int32_t mCount = 0;
        uint8_t mSampler[MAX_MARKED_SLOTS] = {};
        int32_t mMarker[MAX_MARKED_SLOTS] = {};
    };
    void FindMarkedSlots(const tDrawNodeInfo& record, bool second, tMarkedSlots& out) const;
    // Binds the record's marked slots for the variant through the model's remap; the words written.
    void WriteMarkedTextures(const tMarkedSlots& marked, const tModelData& data, int32_t variant,
                             cCommandWriter& writer) const;
    // The marked slots of a model's strip list, null when none of its samplers holds a marker.
    const tMarkedSlots* FindStripMarks(int32_t modelIndex, int32_t meshIndex, uint32_t commands) const;
    // A single draw of a strip whose textures vary: the list copied into a bulk block with the variant's
    // textures bound after the list's own, then its node. False when the block could not be written.
    bool AddMarkedDrawNode(const tHWDrawInfo& info, const tMarkedSlots& marked, const tModelData& data, int32_t variant,
                           int32_t boundConstantSet);

    void Draw(const tInstanceSource& source, bool instanced, bool zeroKey);
    // With a record list only the records it marks are drawn.
    void DrawUnrolled(const tInstanceSource& source, bool second, bool zeroKey, const uint8_t* records);
    void DrawInstanced(const tInstanceSource& source, bool second);
    // The node of a block of the current bulk buffer.
    void AddBlockNode(const uint32_t* commands, bool zeroKey);
    bool IsDrawn(const tInstanceSource& source, int32_t instance, const tDrawNodeInfo& record,
                 tInstanceView* view) const;
    // The state commands of a record up to its draw, filtered against the record copied before; false
    // when the record has no draw to repeat.
    bool CopyFilteredCommands(const tDrawNodeInfo& record, bool second, tBlockState& block);
    uint32_t GetStateWords(const tDrawNodeInfo& record, bool second) const;
    const tHWMaterial* GetRecordMaterial(const tDrawNodeInfo& record) const;
    const tModelData* GetModelData(int32_t modelIndex) const;
    bool HasDrawableNodes(const tDrawNodeInfo& record) const;
    void Release();
    void CreateCutSurfaceQuad(int32_t heap);
    void DrawCutSurfaces(bool depthOnly, bool stencil);
    void PushCutSurfaceConstants(const tClipInfoEntry& entry);

    uint32_t mFlags = 0;
    int32_t mBulkTag = -1;
    int32_t mInstanceCapacity = 0;
    int32_t mCutSurfaceCount = 0;
    int32_t mModelCount = 0;
    bool mGroupSortKey = true;
    MATRIX44 mClipMatrix;
    MATRIX44 mCutSurfaceMatrix;
    float mCutGroupValues[NUM_CUT_GROUP_VALUES] = {};
    int32_t mCutSurfaceVertexBuffer = -1;
    bool mCutSurfacesEnabled = false;
    cClipInfoManager* mClipInfos = nullptr;
    uint64_t mCutGroups[MAX_CUT_GROUPS] = {};
    int32_t mNumCutGroups = 0;
    uint64_t mNeverCappedMask = 0;
    uint32_t mCutSurfaceShader = 0;
    int32_t mCutSurfaceTexture = -1;
    uint32_t mColourShader = 0;
    tModelData** mModelTable = nullptr;
    tModelData* mModelData = nullptr;
    int32_t mNumModelData = 0;
    tDrawNodeInfo* mStrips = nullptr;
    int32_t mNumStrips = 0;
    // Per record: the words its two lists' state commands take at most (main, second).
    uint32_t* mStateWords = nullptr;
    // Per record, for the instanced draw in progress: how it is drawn.
    uint8_t* mRecordModes = nullptr;
    // Per record: whether its node matrices lie in its model's nodes and the register file (1), else it
    // is never drawn (0). The loader bounds them by the nodes only, and lets a count of 0 through.
    uint8_t* mRecordDrawable = nullptr;
    // Per record: its marked slots (main, second).
    tMarkedSlots* mMarkedSlots = nullptr;

    struct tSet {
        int32_t mModel = -1;
        int32_t mCapacity = 0;
        bool mLive = false;
    };
    tSet mSets[MAX_SETS];
    tDraw mDraws[MAX_DRAWS];
    int32_t mDrawCount = 0;
};
