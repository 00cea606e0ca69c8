// Animated geometry of a loaded model: node animations keyed into render matrices, texture swaps at
// timed events, and vertex animations whose frames live in extra vertex buffers that the meshes' command
// lists read on an extra stream at a moving offset. One manager per loaded model; its instances share it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "platform/graphics/graphics.h"

class cBigFile;
class cModel;
class cNextGenMesh;
struct tModelEntry;

namespace animatedgeometry {
constexpr int32_t FRAMES_PER_SECOND = 30;
constexpr int32_t MAX_ANIMATED_STRIPS = 10;     // strips of one vertex-animated mesh
constexpr int32_t MAX_STRIP_DECLARATIONS = 16;  // extended declarations one vertex animation holds
constexpr int32_t MAX_DECLARATION_ELEMENTS = 64;
constexpr int32_t NAME_LENGTH = 48;
// Type 16: node, duration, key count, two key words, a word the loader points at the keys; then keys of
// scale (3), rotation (4) and translation (3) floats.
constexpr uint32_t NODE_ANIMATION_HEADER_BYTES = 24;
constexpr uint32_t NODE_KEY_BYTES = 40;
// Type 17: the two names, a value, the pair count, the slot, then (mesh, key) pairs.
constexpr uint32_t TEXTURE_SWAP_HEADER_BYTES = 108;
constexpr uint32_t TEXTURE_SWAP_PAIR_BYTES = 8;
// Type 18: mesh, animation id, a value, the key, the vertex animation word (1: animated).
constexpr uint32_t VERTEX_ANIMATION_RECORD_BYTES = 20;
// A frame entry: buffer count, streams per entry, then the stream's element flags and vertex count.
constexpr uint32_t FRAME_ENTRY_HEADER_BYTES = 16;

// Element flags of an animated stream: what each bit adds to the vertex.
enum : uint32_t {
    ELEMENT_POSITION = 1u << 0,
    ELEMENT_NORMAL = 1u << 1,
    ELEMENT_COLOUR = 1u << 2,
    ELEMENT_EXTRA = 1u << 3
};
// 12, 12, 4 and 8 bytes by bit.
int32_t GetElementStride(uint32_t flags);
// The declaration's elements (end marker included, at most MAX_DECLARATION_ELEMENTS before it) followed,
// on the stream after the highest in use, by the animated position, normal and colour the flags name;
// out has room for MAX_DECLARATION_ELEMENTS + 4. The element count before the end marker, or -1 when
// the list or the new stream does not fit.
int32_t BuildExtendedElements(const graphics::tVertexElement* elements, uint32_t flags, graphics::tVertexElement* out);
}  // namespace animatedgeometry

// One key of a node animation.
struct tNodeAnimationKey {
    COORD3 mScale{1.0f, 1.0f, 1.0f};
    QUAT mRotation{};
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
};

// A type 16 record, checked and decoded: at least one key, a duration above 0, every value finite.
struct tNodeAnimation {
    int32_t mNode = 0;
    float mDuration = 0.0f;
    int32_t mNumKeys = 0;
    uint32_t mKey = 0;        // the word RestartByKey matches
    uint32_t mSecondKey = 0;  // the word SetSegmentsByKey and SetResetOnStop match
    tNodeAnimationKey* mKeys = nullptr;
};

// A node animation's play state.
struct tNodeAnimationState {
    uint8_t mResetOnStop = 0;
    uint32_t mWord = 0;
    int32_t mSegment = 0;
    int32_t mEndFrames[2] = {};  // both segments end at the key count until game code splits them
    uint32_t mMore[2] = {};
};

struct tTextureSwapEvent {
    int32_t mMesh = 0;
    int32_t mKey = 0;
    uint8_t mEnabled = 0;
    int32_t mStripPosition = 0;  // the instance's index of the mesh's first strip
    float mTime = -1.0f;
    uint8_t mFired = 0;
    int32_t mStrip = 0;  // within the mesh
};

// A type 17 record: the slot of the event strips' material switches from the before to the after texture.
struct tTextureSwapItem {
    char mBeforeName[animatedgeometry::NAME_LENGTH] = {};
    char mAfterName[animatedgeometry::NAME_LENGTH] = {};
    int32_t mBefore = -1;
    int32_t mAfter = -1;
    int32_t mNumEvents = 0;
    uint32_t mValue = 0;
    int32_t mSlot = 0;
    tTextureSwapEvent* mEvents = nullptr;
};

// Where a strip's animated stream is bound: its stream and the SET_OFFSET_VERTEX_BUFFER word whose extra
// word holds the offset as loaded (playback leaves it: each draw overrides it).
struct tVertexAnimationStripPatch {
    int32_t mStream = -1;
    uint32_t* mOffsetWord = nullptr;
};

// A type 18 record with the vertex buffers its frames were loaded into.
struct tVertexAnimation {
    int32_t mMesh = 0;
    int32_t mAnimation = -1;  // the id of its entries; -1: no vertex animation
    int32_t mNumStrips = 0;
    int32_t mNumVertexBuffers = 0;
    int32_t mStripBuffers[animatedgeometry::MAX_ANIMATED_STRIPS] = {};  // per strip, -1: not animated
    int32_t* mBuffers = nullptr;                                        // one handle per mesh vertex buffer
    tVertexAnimationStripPatch* mPatches = nullptr;                     // one per strip
    uint32_t mValue = 0;
    uint32_t mKey = 0;
    uint8_t mHasVertexAnimation = 0;
    int32_t mNumFrames = 0;  // frames loaded
    uint32_t mElementFlags = 0;
    float mStartTime = -1.0f;
    // The frame layout of the one animated stream: a frame is this many vertices of the stride.
    int32_t mVertexCount = 0;
    int32_t mStride = 0;
    cNextGenMesh* mRenderMesh = nullptr;
    int32_t mDeclarations[animatedgeometry::MAX_STRIP_DECLARATIONS] = {};
    int32_t mNumDeclarations = 0;
};

class cAnimatedGeometryManager {
public:
    cAnimatedGeometryManager(cModel* model, int32_t nodeCapacity, int32_t swapCapacity, int32_t vertexCapacity);
    virtual ~cAnimatedGeometryManager();
    cAnimatedGeometryManager(const cAnimatedGeometryManager&) = delete;
    cAnimatedGeometryManager& operator=(const cAnimatedGeometryManager&) = delete;

    // ---- Construction: each record is checked once; a refused record is logged and left out ----
    // Nodes in range of the model's node count.
    bool AddNodeAnimation(const tModelEntry& record, int32_t numNodes);
    // Pairs inside the record; pairs with a negative key or a mesh outside the meshes are not kept.
    bool AddTextureSwap(const tModelEntry& record, int32_t numMeshes);
    // For a record whose word 4 is 1: the mesh of word 0 among the model's meshes. A mesh of more than
    // MAX_ANIMATED_STRIPS strips gets a record without vertex animation.
    bool AddVertexAnimation(const tModelEntry& record, cNextGenMesh* const* meshes, int32_t numMeshes);
    // The frames of every vertex animation into one vertex buffer each ("_VERTEXANIM_%d_",
    // "ANIM_%d_FRAME_%d_"): one stream per frame entry, the same vertex count every frame (the frames
    // before a change are kept). An animation whose frames cannot load has no vertex animation.
    void LoadVertexAnimData(cBigFile& outer);
    // Once: every animated strip's declaration becomes the extended one and its offset vertex buffer the
    // animation's buffer; later calls do nothing.
    void PatchCommandBuffers();
    bool IsPatched() const { return mPatched != 0; }

    // ---- Playback, at the manager's time ----
    // Node animations into the render matrices (three rows a node, count nodes, as the pose placed them:
    // an animated node's rows become its parent's rows x its key, so the instance's placement stays) and
    // texture swap events on the instance. Vertex frames reach the draws through their own offsets, never
    // the shared words.
    void Update(COORD4* renderMatrices, int32_t count, cModel& instance);
    // One vertex-offset override per strip of the mesh's vertex animations (every mesh's for -1), for
    // the instance's random value.
    void AddVertexAnimationOffsets(uint32_t randomValue, int32_t mesh = -1) const;
    bool IsNodeAnimated(int32_t node) const;
    void SetNodeAnimationSegment(int32_t animation, int32_t segment);
    void SetSegmentsByKey(uint32_t key, int32_t segment);
    void RestartByKey(uint32_t key);
    void SetResetOnStop(uint32_t key, uint8_t value);
    // The swap textures by name (the missing texture for an unknown name) and each event's strip position.
    void ResolveSwapTextures(const cModel& model);
    // Each event's strip: the first of its mesh with a SET_TEXTURE of the before texture on the slot.
    void FindSwapStrips(const cModel& model);
    void TriggerSwapByKey(cModel& instance, int32_t key, float time);
    void ResetSwapByKey(cModel& instance, int32_t key);
    void ResetAllSwaps(cModel& instance);
    void ResetAnimations(cModel& instance);

    float GetTime() const { return mTime; }
    void SetTime(float time) { mTime = time; }
    void AdvanceTime(float seconds) { mTime += seconds; }
    // The frame a vertex animation shows for a random value (Update's frame for none), 0 when stopped.
    int32_t GetVertexAnimationFrame(int32_t animation, uint32_t randomValue, bool withRandomValue) const;

    int32_t GetNumNodeAnimations() const { return mNumNodeAnimations; }
    const tNodeAnimation* GetNodeAnimation(int32_t index) const;
    tNodeAnimationState* GetNodeAnimationState(int32_t index);
    float GetNodeAnimationStartTime(int32_t index) const;
    void SetNodeAnimationStartTime(int32_t index, float time);
    int32_t GetNumTextureSwaps() const { return mNumTextureSwaps; }
    const tTextureSwapItem* GetTextureSwap(int32_t index) const;
    tTextureSwapItem* GetTextureSwap(int32_t index);
    int32_t GetNumVertexAnimations() const { return mNumVertexAnimations; }
    const tVertexAnimation* GetVertexAnimation(int32_t index) const;
    void SetVertexAnimationStartTime(int32_t index, float time);

private:
    void ReleaseVertexAnimation(tVertexAnimation& animation);
    void PatchStrip(tVertexAnimation& animation, int32_t strip);
    int32_t ExtendedDeclaration(tVertexAnimation& animation, int32_t declaration);
    // Where the instance puts a node whose key replaces its own transform: its parent's rows, or for a
    // node without a parent its own rows without its rest transform.
    MATRIX44 Placement(const COORD4* renderMatrices, int32_t count, int32_t node) const;
    static void WritePlaced(COORD4* rows, const MATRIX44& placement, const MATRIX44& key);
    // How many parents lie above the node (bounded, so a loop in the records ends).
    int32_t NodeDepth(int32_t node) const;
    void SortByDepth();

    cModel* mModel;
    tNodeAnimation* mNodeAnimations = nullptr;
    tNodeAnimationState* mNodeStates = nullptr;
    int32_t mNodeCapacity = 0;
    int32_t mNumNodeAnimations = 0;
    float mTime = 0.0f;
    float* mStartTimes = nullptr;
    uint8_t* mApplied = nullptr;
    // The node animations in the order they are played each frame: parents before their children, so a
    // child's placement reads its parent's rows after the parent's key moved them.
    int32_t* mOrder = nullptr;
    tTextureSwapItem* mTextureSwaps = nullptr;
    int32_t mSwapCapacity = 0;
    int32_t mNumTextureSwaps = 0;
    int32_t mVertexCapacity = 0;
    int32_t mNumVertexAnimations = 0;
    tVertexAnimation** mVertexAnimations = nullptr;
    uint8_t mPatched = 0;
};

// From the pool (the heap before the render library's pools exist); null when the pool is empty.
cAnimatedGeometryManager* CreateAnimatedGeometryManager(cModel* model, int32_t nodeCount, int32_t swapCount,
                                                        int32_t vertexCount);
// Null does nothing; otherwise destroyed, its storage back to where it came from, the pointer cleared.
void ReleaseAnimatedGeometryManager(cAnimatedGeometryManager*& manager);
