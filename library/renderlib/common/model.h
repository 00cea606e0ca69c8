// Models and their instances: a loaded model holds the shared geometry and per-material data; an
// instance is what one object in the world draws, posed and lit on its own.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

struct tHWMaterial;
struct tTextureSlot;
struct tModelArchiveData;
struct tModelBlob;
struct tSceneMirror;
using tModelMirror = tSceneMirror;  // a "MirrorData" record is the mirror record mirror views take
struct tBoneHierarchyEntry;
struct tRenderStrip;
struct tHWDrawInfo;
struct tMeshModelContext;
class cNextGenMesh;
class cAnimationPoser;
class cAnimationPoseBuffer;
class cAnimatedGeometryManager;

// A material's place in the render object's build queue. A copied material record is not queued, so
// copying leaves the link empty.
struct tMaterialBuildLink {
    tHWMaterial* mPrevious = nullptr;
    tHWMaterial* mNext = nullptr;
    bool mQueued = false;

    tMaterialBuildLink() = default;
    tMaterialBuildLink(const tMaterialBuildLink&) {}
    tMaterialBuildLink& operator=(const tMaterialBuildLink&) { return *this; }
};

// What the render back end keeps of a model material: its environment value (the constant gEnvVar) and
// the constant word, the environment set's handle in the low half and the bound constant set's index in
// the high half (0xFFFF for none in either). While a model archive is read the word holds the bound
// set's hash; the loader replaces it.
struct tHWMaterial {
    static constexpr uint32_t NO_SET = 0xFFFF;
    static constexpr uint32_t NO_CONSTANTS = 0xFFFFFFFFu;

    COORD4 mEnvironment{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t mConstants = NO_CONSTANTS;
    tMaterialBuildLink mBuildLink;
    // As a model archive gives them: the 1-based material number and the material's texture slots.
    int32_t mNumber = 0;
    int32_t mNumTextureSlots = 0;
    tTextureSlot* mTextureSlots = nullptr;

    // The environment set: a shared preset's (one more reference) when the value is one of the presets
    // exactly, else a new set over this material's own value, which therefore must outlive the set.
    void BuildEnvironmentSet();
    // Takes the material out of the build queue, queues its environment set for release and drops its
    // reference on the bound set; a second call finds nothing left to release.
    void ReleaseConstants();
    // -1 when the material has none.
    int32_t GetEnvironmentSet() const;
    // The bound set index, keeping the environment set; no reference is taken or dropped.
    void SetMaterialShaderIndex(int32_t index);
};

// The material's bound constant set index, -1 for none.
int32_t GetMaterialConstantSetIndex(const tHWMaterial& material);

// The materials waiting for their environment set, chained through the materials themselves so that
// none is ever dropped and a released material leaves the queue at once. Every operation takes the
// queue's mutex.
class cMaterialBuildQueue {
public:
    explicit cMaterialBuildQueue(const char* mutexName) : mMutex(mutexName) {}
    // Queued materials are not touched: at exit their storage may be gone already.
    ~cMaterialBuildQueue() = default;
    cMaterialBuildQueue(const cMaterialBuildQueue&) = delete;
    cMaterialBuildQueue& operator=(const cMaterialBuildQueue&) = delete;

    // False when the material is queued already.
    bool Add(tHWMaterial& material);
    // False when it was not queued.
    bool Remove(tHWMaterial& material);
    // Builds the environment set of every queued material in queue order and empties the queue.
    void BuildAll();
    // Empties the queue, building nothing.
    void DropAll();
    int32_t GetCount() const { return mCount; }
    int32_t GetHighWaterMark() const { return mHighWaterMark; }

private:
    // Takes the first material out of the chain; the mutex is held.
    tHWMaterial* TakeFirst();

    cMutex mMutex;
    tHWMaterial* mHead = nullptr;
    tHWMaterial* mTail = nullptr;
    int32_t mCount = 0;
    int32_t mHighWaterMark = 0;
};

// The per-material values an instance may change (colour, animated texture offsets).
struct tModelMaterialData {
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    float mTextureOffset[2] = {0.0f, 0.0f};
};

// A node of the model's skeleton: its bind pose relative to its parent (-1 for a root). A loaded
// model's records carry the node entry's name, value, flag and scale as well.
struct tModelNode {
    static constexpr int32_t NAME_LENGTH = 32;
    uint32_t mNameHash = 0;
    int32_t mParent = -1;
    QUAT mBindRotation{};
    COORD3 mBindTranslation{0.0f, 0.0f, 0.0f};
    char mName[NAME_LENGTH] = {};
    uint32_t mValue = 0;
    bool mFlag = false;
    COORD3 mScale{0.0f, 0.0f, 0.0f};
};

// A typed locator of the model: a named point with its own frame, in model space or on a bone.
struct tModelLocator {
    static constexpr int32_t NAME_LENGTH = 40;
    int32_t mType = 0;
    uint32_t mNameHash = 0;
    char mName[NAME_LENGTH] = {};  // the locator's text, such as the effect it places
    QUAT mRotation{};
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
    int32_t mBone = -1;  // the node it rides on, -1 for none
    // A loaded locator's name in the model's string storage (null for none) and the two words the game
    // reads after its type.
    const char* mStoredName = nullptr;
    uint32_t mGameWords[2] = {};
};

// A keyed animation record of the model: what a play request with its keys starts. Kinds 5 to 10
// turn the node they name procedurally; the rate drives kinds 5 to 7.
struct tModelAnimationRecord {
    bool mEnabled = true;
    int32_t mKind = 0;
    uint32_t mKey = 0;
    uint32_t mSecondKey = 0;
    int32_t mRate = 0;
    int32_t mNode = -1;
};

// A mesh of the model by name; collision meshes give static props their shapes.
struct tModelMesh {
    static constexpr uint32_t FLAG_DAMAGEABLE = 0x10;  // shows damaged geometry after an impact
    uint32_t mNameHash = 0;
    bool mCollision = false;
    const char* mName = nullptr;  // the name's text, held by the model's maker; breaking cuts it into groups
    uint32_t mFlags = 0;
    COORD3 mBoxMin{0.0f, 0.0f, 0.0f};  // the bounding box in model space
    COORD3 mBoxMax{0.0f, 0.0f, 0.0f};
    int32_t mNumGeometries = 1;  // the whole geometry first, then the damage stages
    // A loaded mesh: the node that places it, its strips and command words, and its header entry.
    int32_t mNode = 0;
    int32_t mNumStrips = 0;
    int32_t mNumCommandWords = 0;
    const uint8_t* mHeader = nullptr;
};

// A box in some space; the empty box holds nothing, so that any box joined to it is that box.
struct tModelBox {
    static constexpr float EMPTY_EXTENT = 3.3e33f;
    COORD3 mMin{EMPTY_EXTENT, EMPTY_EXTENT, EMPTY_EXTENT};
    COORD3 mMax{-EMPTY_EXTENT, -EMPTY_EXTENT, -EMPTY_EXTENT};

    bool IsEmpty() const { return mMin.x > mMax.x || mMin.y > mMax.y || mMin.z > mMax.z; }
    void Add(const tModelBox& other);
    // The box round the eight corners put through the matrix; the empty box stays empty.
    tModelBox Transformed(const MATRIX44& matrix) const;
};

// An entry of a name pattern table: the mask of the names the pattern matches. A pattern is a list of
// ','-separated items, each matching the names that begin with it (up to a '*' in it); a pattern
// beginning with '*' is the default entry instead.
struct tNamePatternMask {
    uint32_t mMaskLow = 0;
    uint32_t mMaskHigh = 0;
    const char* mPattern = nullptr;
};
// The OR of the masks of the entries with an item matching the name; when that is 0, the mask of the
// last default entry (0 without one).
uint64_t GetNamePatternMask(const tNamePatternMask* table, int32_t count, const char* name);

// What an instance keeps per mesh: visibility and the passes that skip the mesh, its UV offsets, and
// its own box in the world.
struct tMeshInstanceEntry {
    static constexpr uint32_t HIDDEN = 0x80000000u;
    static constexpr uint32_t PASS_MASK = 0x7FFFFFFFu;
    enum : uint32_t { UV_OFFSETS = 0, UV_OFFSETS_AND_TEXTURE = 1, UV_NONE = 2 };
    uint32_t mFlags = 0;  // HIDDEN, and the pass mask bits that skip the mesh
    uint32_t mUVMode = UV_NONE;
    float mUOffset = 0.0f;
    float mVOffset = 0.0f;
    uint32_t mUnused = 0;
    float mOverrideTexture = 0.0f;  // the texture handle of UV_OFFSETS_AND_TEXTURE
    tModelBox mWorldBox;
};
static_assert(sizeof(tMeshInstanceEntry) == 48, "twelve words per mesh");

// One joint of an instance's pose, relative to its parent: the poser's joints when it has one.
using tModelPoseJoint = tPoseJoint;

// The keyed animation an instance plays: which one, where it is and the value it was started with.
struct tModelAnimationPlayer {
    int32_t mAnimation = -1;
    float mTime = 0.0f;
    int32_t mValue = 0;
    bool HasAnimation() const { return mAnimation >= 0; }
};

// One class for a loaded model and its instances. A loaded model owns its data (tModelArchiveData, or
// the tables a builder hands it); an instance copies the loaded model's description by value
// (CopySharedPart), shares its data and adds what differs per object: the pose, visibility and UV
// settings per mesh, boxes, a root matrix, a fade value. The game calls an instance a cTransModel.
// Instances hold no reference on the model record: the loaded model counts its live instances, and
// destroying it while instances remain asserts and leaves its data to the last instance.
class cModel {
public:
    static constexpr int32_t MAX_MATERIALS = 8;
    static constexpr uint32_t FLAG_SKINNED = 0x1;           // skinning or a second skinning record
    static constexpr uint32_t FLAG_ALTERNATE_AXIS = 0x2;    // node animations turn about the other axes
    static constexpr uint32_t FLAG_AXES = 0x4;              // locators are already in the holding frame
    static constexpr uint32_t FLAG_ANIMATION_PLAYER = 0x8;  // instances carry a keyed animation player
    static constexpr uint32_t FLAG_BOUNDING_BOX = 0x10;     // mBoxHalfExtents is a collision box
    static constexpr int32_t NAME_LENGTH = 32;
    static constexpr int32_t MAX_DAMAGE_MESHES = 64;

    // An empty loaded model, or an empty instance: nothing to draw.
    cModel() = default;
    // A loaded model a builder fills (tests and run-time models): its material and node counts.
    explicit cModel(int32_t numMaterials, int32_t numNodes);
    // A plain instance of the loaded model (null: an empty instance), with a poser and pose buffer when
    // asked; with ownMaterialData it keeps its own copy of the per-material values.
    explicit cModel(const cModel* source, bool withPose = true, bool ownMaterialData = false);
    virtual ~cModel();
    // A loaded model moves (its record holds it by value); instances do not move.
    cModel(cModel&& other) noexcept;
    cModel& operator=(cModel&& other) noexcept;
    cModel(const cModel&) = delete;
    cModel& operator=(const cModel&) = delete;

    // ---- The kinds of instance ----
    // Each charged to this loaded model's pool; null when this is not a loaded model.
    cModel* CreateInstance(bool withPose) const;
    // An instance with its own copies of the material records.
    cModel* CreateMaterialInstance(bool withPose) const;
    // An instance with its own copies of the meshes' draw infos and command lists.
    cModel* CreateCommandCopyInstance(bool withPose) const;
    // The copied draw infos of a command-copy instance (null for the other kinds), with their count.
    virtual tHWDrawInfo* GetCopiedDrawInfos(int32_t* count);
    // Takes another loaded model as source. A material-copy instance refuses (asserts, no change).
    virtual void Rebind(const cModel* source);
    bool IsInstance() const { return mIsInstance; }
    // The loaded model an instance was made from (null for a loaded model and an empty instance).
    const cModel* GetModel() const { return mSource; }
    bool HasRenderData() const { return mSource != nullptr; }
    int32_t GetInstanceCount() const { return mInstanceCount; }

    // ---- The loaded data ----
    // What the archive loader made, owned by the model from now on (the previous data is freed); the
    // tables are pointed at it.
    void AdoptArchiveData(tModelArchiveData* data);
    tModelArchiveData* GetArchiveData() const { return mArchiveData; }
    void SetName(const char* name);
    const char* GetName() const { return mName; }
    eMemAnalysisPool GetPool() const;
    // The materials by table slot (material number - 1); null outside the table or for an empty slot. A
    // material-copy instance answers with its own copies.
    int32_t GetNumHWMaterials() const { return mNumHWMaterials; }
    tHWMaterial* GetHWMaterial(int32_t slot) const;

    int32_t GetNumNodes() const { return mNumNodes; }
    // The per-material values this object draws with: an instance's own copy, or the loaded model's.
    const tModelMaterialData* GetMaterialData() const;
    tModelMaterialData* GetMaterialData();
    bool SharesMaterialData() const { return mSource != nullptr && GetMaterialData() == mSource->GetMaterialData(); }

    // The model's tables, held by whoever made the model (the loader, or a test's builder).
    void SetNodes(const tModelNode* nodes, int32_t count);
    void SetLocators(const tModelLocator* locators, int32_t count);
    void SetAnimationRecords(const tModelAnimationRecord* records, int32_t count);
    void SetMeshes(const tModelMesh* meshes, int32_t count);
    // The material table (material number - 1 to material) of a model made without an archive.
    void SetMaterials(tHWMaterial* const* table, int32_t count);
    const tModelNode* GetNode(int32_t index) const;
    // The first node of the name hash; -1 when there is none.
    int32_t FindNodeIndex(uint32_t nameHash) const;
    int32_t GetNumLocators() const { return mNumLocators; }
    const tModelLocator* GetLocator(int32_t index) const;
    // The first locator of the type and name hash (-1 matches any name); -1 when there is none.
    int32_t FindLocatorIndex(int32_t type, uint32_t nameHash) const;
    const tModelLocator* FindLocator(int32_t type, uint32_t nameHash) const {
        return GetLocator(FindLocatorIndex(type, nameHash));
    }
    int32_t GetNumAnimationRecords() const { return mNumAnimationRecords; }
    const tModelAnimationRecord* GetAnimationRecord(int32_t index) const;
    int32_t GetNumMeshes() const { return mNumMeshes; }
    const tModelMesh* GetMesh(int32_t index) const;
    // The animated entries: every texture slot of the materials, in table then slot order. An entry's
    // kind is its slot's UV animation mode (0 and 3 move nothing); its rate drives both of the slot's
    // U and V rates, so the slot's two steps give the direction and the rate the speed.
    int32_t GetNumAnimatedEntries() const;
    tTextureSlot* GetAnimatedEntry(int32_t index) const;
    static uint32_t GetAnimatedEntryKind(const tTextureSlot& entry);
    static void SetAnimatedEntryRate(tTextureSlot& entry, float rate);
    // The first node or mesh of that name; -1 when there is none.
    int32_t FindNode(const char* name) const;
    int32_t FindMeshIndex(const char* name) const;
    const tModelMesh* FindMesh(const char* name) const { return GetMesh(FindMeshIndex(name)); }
    int32_t FindCollisionMeshIndex(const char* name) const;
    const tModelMesh* FindCollisionMesh(const char* name) const;
    // The strips of the named mesh whose material has a slot of that texture name, into out; the count.
    int32_t FindStripsWithTexture(const char* mesh, const char* texture, const tRenderStrip** out,
                                  int32_t capacity) const;

    // ---- The drawing list ----
    int32_t GetNumDrawMeshes() const { return mRenderMeshes != nullptr ? mNumMeshes : 0; }
    cNextGenMesh* GetDrawMesh(int32_t mesh) const;
    // The strips of every drawn mesh in mesh order; a mesh's strips begin at GetFirstStripOfMesh.
    int32_t GetStripCount() const;
    int32_t GetFirstStripOfMesh(int32_t mesh) const;
    // An instance's draw info of a strip (global index): the mesh's own, or a command copy's.
    tHWDrawInfo* GetStripDrawInfo(int32_t strip) const;
    // Ownership bit 0: some mesh draws in the translucent group.
    bool IsTranslucentGroup() const;
    int32_t GetNumMirrors() const { return mNumMirrors; }
    const tModelMirror* GetMirror(int32_t index) const;
    // The loaded model's node animations, texture swaps and vertex animations, shared by its instances
    // (null without any).
    bool HasAnimatedGeometry() const { return mAnimatedGeometry != nullptr; }
    cAnimatedGeometryManager* GetAnimatedGeometry() const { return mAnimatedGeometry; }
    // Sets or clears strip flag bit 12 (0x1000) on every strip of every drawn mesh.
    void SetStripTranslucency(uint32_t bit);

    // ---- Nodes and pose ----
    const tBoneHierarchyEntry* GetBoneHierarchy() const { return mHierarchy; }
    const int32_t* GetBoneMap() const { return mBoneMap; }
    // The loaded model's inverse bind pose, one matrix per node (shared with instances); null until
    // AllocateNodeMatrices. A node whose bind matrix cannot be inverted gets identity, logged.
    const MATRIX44* GetNodeMatrices() const { return mNodeMatrices; }
    bool AllocateNodeMatrices(int32_t heap);
    cAnimationPoser* GetPoser() { return mPoser; }
    cAnimationPoseBuffer* GetPoseBuffer() { return mPoseBuffer; }
    const cAnimationPoseBuffer* GetPoseBuffer() const { return mPoseBuffer; }
    // The render pose from the matrix as root: once a render frame unless forced.
    void UpdatePose(const MATRIX44& world, bool force);

    // ---- Drawing (the submit side; transmodel.cpp) ----
    // Draws the instance's meshes with the pose for the current render pass: strips are culled, keyed by
    // the sort mode (and the key points, two positions, when given) and added as draw nodes with the
    // draw flags as their attach value; meshes whose entry shares a bit with the pass mask (or is hidden)
    // are left out. The second and seventh arguments are not read. 1 when the instance was forced, has
    // animated geometry or its world box was found in the frustum; else 0 (also when none was tested).
    uint32_t Draw(const cAnimationPoseBuffer* pose, int32_t unused, bool force, int32_t drawFlags, int32_t sortMode,
                  bool alternateFrustum, int32_t unusedToo, int32_t passType, uint32_t passMask,
                  const COORD3* keyPoints = nullptr);
    // The pose from the world matrix (once a render frame), then Draw with the instance's pose buffer
    // and pass mask 0.
    uint32_t DrawWithMatrix(const MATRIX44& world, bool force, int32_t unused, int32_t drawFlags, int32_t sortMode,
                            bool alternateFrustum, int32_t passType, const COORD3* keyPoints = nullptr);
    // The game pose (joints to world matrices) and the render pose; keepStamp keeps the pose stamp so
    // that a later update this frame does nothing.
    void SetWorldMatrix(const MATRIX44& world, bool force = false, bool keepStamp = false);
    // The pose from the matrix, then the pose buffer's node matrix of the mesh's first strip's first node
    // (the root matrix for a mesh without strips or outside the model).
    const MATRIX44* SetNodeMatrix(const MATRIX44& matrix, int32_t mesh);
    // Plays "_ANIM_" (or "_REV_ANIM_") on the poser; false without a poser or such an animation.
    bool PlayOwnAnimation(bool reverse);
    bool IsPlayingOwnAnimation() const;

    // The instance's joints, one per node, starting at the bind pose: the poser's when it has one, so
    // that what the game turns is what the render pose shows.
    tModelPoseJoint* GetJoints() { return mJoints; }
    const tModelPoseJoint* GetJoints() const { return mJoints; }
    // The game's node matrices in the world: the instance's own, or an external buffer of at least the
    // node count.
    const MATRIX44* GetPose() const { return mPose; }
    void SetPoseBuffer(MATRIX44* buffer) { mPose = buffer ? buffer : mOwnPose; }
    bool UsesOwnPose() const { return mPose == mOwnPose; }
    // Null for models without keyed animation.
    tModelAnimationPlayer* GetAnimationPlayer() { return HasAnimationPlayer() ? &mPlayer : nullptr; }
    bool HasAnimationPlayer() const { return mSource && (mFlags & FLAG_ANIMATION_PLAYER) != 0; }

    // ---- Meshes of an instance ----
    // Visibility per mesh; an index outside the meshes changes nothing.
    void HideMesh(int32_t mesh);
    void ShowMesh(int32_t mesh);
    bool IsMeshHidden(int32_t mesh) const;
    // Whether a draw of the pass mask leaves the mesh out: hidden, or any of the mask's bits set on it.
    bool IsMeshSkipped(int32_t mesh, uint32_t passMask) const;
    void ClearMeshPassMasks();
    // Each mesh's pass mask bits from the table's mask of its name; visibility is kept.
    void SetMeshPassMasksByName(const tNamePatternMask* table, int32_t count);
    const tMeshInstanceEntry* GetMeshEntry(int32_t mesh) const;
    tMeshInstanceEntry* GetMeshEntry(int32_t mesh);
    int32_t GetNumMeshEntries() const { return mNumMeshEntries; }

    // The node and its ancestors up to the root, in that order, into out; false (count -1) when they
    // do not fit or the node is not the model's.
    bool GetNodeChain(int32_t node, int32_t capacity, int32_t* out, int32_t* count) const;

    // ---- Boxes ----
    const tModelBox& GetLocalBox() const { return mLocalBox; }
    // Places the model: the world box is recomputed when forced or when the matrix differs from the
    // last one given. The world box.
    const tModelBox& SetRootMatrix(const MATRIX44& root, bool force);
    // The world box, recomputed from the pose buffer's render matrices when its stamp moved or forced.
    const tModelBox& GetWorldBox(const cAnimationPoseBuffer* pose, bool force);
    const tModelBox& GetWorldBox() const { return mWorldBox; }
    // A mesh's world box (refreshed the same way first); the empty box outside the meshes.
    const tModelBox& GetMeshWorldBox(int32_t mesh, const cAnimationPoseBuffer* pose);
    // One mesh's world box from its local box under the matrix.
    const tModelBox& SetRootMatrixForMesh(int32_t mesh, const MATRIX44& matrix);
    bool HasPerMeshBoxes() const { return mPerMeshBoxes; }
    void SetPerMeshBoxes(bool perMesh) { mPerMeshBoxes = perMesh; }
    int32_t GetBoxStamp() const { return mBoxStamp; }
    // How often the world box was computed (tests).
    int32_t GetWorldBoxComputations() const { return mWorldBoxComputations; }

    // ---- Textures ----
    // Instance forms work on the instance's strip draw infos (a command copy's own lists); the array
    // forms on the draw infos given, one per strip in the instance's strip order.
    int32_t SetTextureByName(const char* name, int32_t texture);
    int32_t SetTextureByName(tHWDrawInfo* const* drawInfos, const char* name, int32_t texture);
    int32_t SetTextureByHash(uint32_t nameHash, int32_t texture);
    int32_t SetTextureByHash(tHWDrawInfo* const* drawInfos, uint32_t nameHash, int32_t texture);
    void SetStripTexture(int32_t mesh, int32_t strip, int32_t slot, int32_t texture);
    void SetTextureSlotHandle(int32_t slot, int32_t texture);
    void ReplaceTextureState(int32_t texture, int32_t textureState);
    void ResolveTexturesByName(uint32_t usage, uint32_t owner);
    void SetTextureSet(int32_t textureSet);
    void RepatchTextures();
    // On the material records only, no re-patch.
    void ApplyTextureSet(int32_t textureSet, bool useMissing);
    void SetTextureHandleOnMaterials(uint32_t nameHash, int32_t texture);
    // In every SET_VERTEX_BUFFER of the stream in the mesh's strips, a handle equal to list entry k
    // (k below count - 1) becomes entry k + 1.
    void ReplaceStreamBuffers(int32_t mesh, int32_t stream, const int32_t* handles, int32_t count);

    // ---- Per instance values ----
    // Drawn from the render library's own random stream when the instance is made.
    uint32_t GetRandomValue() const { return mRandomValue; }

    // Damage shown on a mesh: level L draws the mesh's first geometry followed by its last L - 1
    // (never more than the mesh has), and a variant of -1 keeps the material. Meshes after the 64th
    // show none.
    void ShowMeshDamage(int32_t mesh, int32_t level, int32_t materialVariant);
    int32_t GetMeshMaterialVariant(int32_t mesh) const;
    // The geometry indices the mesh draws, into out (room for the mesh's geometry count); the count.
    int32_t GetShownGeometries(int32_t mesh, int32_t* out, int32_t room) const;

    // The model's flags (shared part) and the builder's collision box.
    uint32_t mFlags = 0;
    COORD3 mBoxHalfExtents{0.0f, 0.0f, 0.0f};
    // Instance values the game and the draw set.
    float mFade = 1.0f;  // 1 opaque, below 1 fading
    float mUVAnimationTime = 0.0f;
    MATRIX44 mWorldMatrix;  // identity
    // The meshes the instance leaves out, by mesh index (the first 64).
    uint64_t mHiddenMeshes = 0;
    bool mStaticInstance = false;     // a zone's scenery
    float mAnimationTime = 0.0f;      // the clock the instance's animated materials run on
    int32_t mMaterialAnimation = -1;  // the zone's material animation handed to the instance
    int32_t mTextureSet = -1;         // the texture set whose material animation the instance shows

    // What the instance's draws of a render frame marked: bit 7 found in a view's frustum, bit 8 drawn
    // without a frustum test (forced, animated, or without boxes to test); none for another frame.
    static constexpr uint32_t DRAWN_IN_FRUSTUM = 0x80u;
    static constexpr uint32_t DRAWN_UNTESTED = 0x100u;
    uint32_t GetDrawnFlags(uint32_t frame) const { return mDrawnFrame == frame ? mDrawnFlags : 0u; }

protected:
    void MarkDrawn(uint32_t frame, uint32_t flag) {
        if (mDrawnFrame != frame) mDrawnFlags = 0;
        mDrawnFrame = frame;
        mDrawnFlags |= flag;
    }
    uint32_t mDrawnFlags = 0;
    uint32_t mDrawnFrame = ~0u;

    enum class eKind : uint8_t { Plain, Material, CommandCopy };
    // Copies another model's description by value (its data stays where it is). Only the construction
    // and Rebind call it: they resize the strips and mesh entries that follow it.
    void CopySharedPart(const cModel& source);
    // The instance construction after the shared part: strips, mesh entries, pose, boxes.
    void BuildInstance(bool withPose);
    // The poser (when the model needs one), the pose buffer and the joints; and their release.
    void BuildPose(bool withPose);
    void ReleasePose();
    void FillStripDrawInfos(tHWDrawInfo* copies);
    void ResetBoxes();
    void ComputeLocalBox();
    void MarkUVAnimatedStrips();
    void ReleaseInstance();
    void ReleaseLoadedData();
    // The mesh context for texture operations on this object's material table.
    void GetTextureContext(tMeshModelContext& context) const;
    // Walks the drawn meshes with this object's draw infos (or the array's); the meshes the call hit.
    template <typename tCall>
    int32_t ForEachMesh(tHWDrawInfo* const* drawInfos, tCall call);

    eKind mKind = eKind::Plain;

private:
    void MoveLoadedFrom(cModel& other);
    // An instance leaves its source: an orphaned source goes with its last instance, once the draw
    // thread can no longer draw it.
    static void LeaveSource(const cModel* source);

    // ---- Shared part: copied by value ----
    int32_t mNumMaterials = 0;
    int32_t mNumNodes = 0;
    const tModelNode* mNodes = nullptr;
    const tModelLocator* mLocators = nullptr;
    int32_t mNumLocators = 0;
    const tModelAnimationRecord* mAnimationRecords = nullptr;
    int32_t mNumAnimationRecords = 0;
    const tModelMesh* mMeshes = nullptr;
    int32_t mNumMeshes = 0;
    cNextGenMesh* const* mRenderMeshes = nullptr;
    const tBoneHierarchyEntry* mHierarchy = nullptr;
    const int32_t* mBoneMap = nullptr;
    int32_t mNumHWMaterials = 0;
    tHWMaterial* const* mMaterialTable = nullptr;
    int32_t mTotalStrips = 0;
    int32_t mTotalCommandWords = 0;
    const tModelMirror* mMirrors = nullptr;
    int32_t mNumMirrors = 0;
    const tModelBlob* mAnimationChannelInfo = nullptr;
    const tModelBlob* mAnimation = nullptr;
    const tModelBlob* mReverseAnimation = nullptr;
    uint8_t mOwnership = 0;
    const MATRIX44* mNodeMatrices = nullptr;
    cAnimatedGeometryManager* mAnimatedGeometry = nullptr;
    char mName[NAME_LENGTH] = {};
    tModelArchiveData* mArchiveData = nullptr;  // owned by the loaded model only

    // ---- Loaded model ----
    tModelMaterialData mMaterialData[MAX_MATERIALS];
    MATRIX44* mOwnNodeMatrices = nullptr;
    mutable int32_t mInstanceCount = 0;
    // Destroyed while instances remained: the last instance frees it.
    bool mOrphaned = false;

    // ---- Instance part ----
    bool mIsInstance = false;
    bool mOwnMaterialData = false;
    const cModel* mSource = nullptr;
    int32_t mNumStrips = 0;
    tHWDrawInfo** mStripDrawInfos = nullptr;
    tHWDrawInfo* mOneStripDrawInfo = nullptr;
    cAnimationPoser* mPoser = nullptr;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    int32_t mNumMeshEntries = 0;
    tMeshInstanceEntry* mMeshEntries = nullptr;
    tMeshInstanceEntry mOneMeshEntry;
    bool mPerMeshBoxes = false;
    tModelBox mWorldBox;
    tModelBox mLocalBox;
    int32_t mBoxNode = -1;
    MATRIX44 mRootMatrix;
    bool mHasRootMatrix = false;
    int32_t mBoxStamp = -1;
    uint32_t mRandomValue = 0;
    int32_t mPoseStamp = 0;
    int32_t mWorldBoxComputations = 0;

    // ---- The game's pose and damage of an instance ----
    tModelPoseJoint* mJoints = nullptr;
    bool mOwnsJoints = false;  // else they are the poser's
    MATRIX44* mOwnPose = nullptr;
    MATRIX44* mPose = nullptr;
    tModelAnimationPlayer mPlayer;
    uint8_t mMeshDamageLevels[MAX_DAMAGE_MESHES] = {};
    int16_t mMeshMaterialVariants[MAX_DAMAGE_MESHES] = {};  // the variant plus one; 0 keeps the material

    friend void ReleaseLoadedModel(cModel* model);
    friend class cMaterialModel;
    friend class cCommandCopyModel;
};

// Destroys a loaded model made with new; while instances of it are alive this asserts and leaves the
// model to the last of them, which destroys it.
void ReleaseLoadedModel(cModel* model);

// The game's name of an instance: every kind is a cModel.
using cTransModel = cModel;

// An instance with its own material records (each holds one more reference on its constant sets), so
// that its materials can change alone.
class cMaterialModel : public cModel {
public:
    cMaterialModel(const cModel* source, bool withPose);
    ~cMaterialModel() override;
    void Rebind(const cModel* source) override;

private:
    tHWMaterial** mOwnMaterialTable = nullptr;
    tHWMaterial* mOwnMaterials = nullptr;
};

// An instance with its own copies of the meshes' draw infos and command lists: texture operations on
// it change only its own commands.
class cCommandCopyModel : public cModel {
public:
    cCommandCopyModel(const cModel* source, bool withPose);
    // The copies go on the handle release list, freed once the draw thread can no longer read them.
    ~cCommandCopyModel() override;
    tHWDrawInfo* GetCopiedDrawInfos(int32_t* count) override;
    void Rebind(const cModel* source) override;

private:
    void MakeCopies();
    void ReleaseCopies();
    void CopyCommands();
    tHWDrawInfo* mCopiedDrawInfos = nullptr;
    uint32_t* mCopiedCommands = nullptr;
    int32_t mRegion = -1;  // the copied words as a command region
    int32_t mCopyStrips = 0;
    uint32_t mCopyWords = 0;
};

// The render library's own random stream, so that render work never advances a stream co-op peers
// keep in step. It starts as stream 1 does and is seeded the same way.
uint32_t RenderRand();
void SeedRenderRand(uint32_t seed);
