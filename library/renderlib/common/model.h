// Models and their instances: a loaded model holds the shared geometry and per-material data; an
// instance is what one object in the world draws, posed and lit on its own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"

struct tHWMaterial;
struct tTextureSlot;
struct tModelArchiveData;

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
    cMutex& GetMutex() { return mMutex; }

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

// A loaded model resource: what every instance of it shares.
class cModel {
public:
    static constexpr int32_t MAX_MATERIALS = 8;
    static constexpr uint32_t FLAG_SKINNED = 0x1;           // skinning or a second skinning record
    static constexpr uint32_t FLAG_ALTERNATE_AXIS = 0x2;    // node animations turn about the other axes
    static constexpr uint32_t FLAG_AXES = 0x4;              // locators are already in the holding frame
    static constexpr uint32_t FLAG_ANIMATION_PLAYER = 0x8;  // instances carry a keyed animation player
    static constexpr uint32_t FLAG_BOUNDING_BOX = 0x10;     // mBoxHalfExtents is a collision box

    cModel() = default;
    explicit cModel(int32_t numMaterials, int32_t numNodes);
    // A model owns what it loaded, so it moves but is not copied.
    ~cModel();
    cModel(cModel&& other) noexcept;
    cModel& operator=(cModel&& other) noexcept;
    cModel(const cModel&) = delete;
    cModel& operator=(const cModel&) = delete;

    // What the archive loader made, owned by the model from now on (the previous data is freed); the
    // tables above are pointed at it.
    void AdoptArchiveData(tModelArchiveData* data);
    tModelArchiveData* GetArchiveData() const { return mArchiveData; }
    // The loaded model's materials by table slot (material number - 1); null outside the table or for
    // a slot no material took.
    int32_t GetNumHWMaterials() const;
    tHWMaterial* GetHWMaterial(int32_t slot) const;
    uint32_t GetAttribute() const;

    int32_t GetNumMaterials() const { return mNumMaterials; }
    int32_t GetNumNodes() const { return mNumNodes; }
    const tModelMaterialData* GetMaterialData() const { return mMaterialData; }
    tModelMaterialData* GetMaterialData() { return mMaterialData; }

    // The model's tables, held by whoever made the model (the loader, or a test's builder).
    void SetNodes(const tModelNode* nodes, int32_t count);
    void SetLocators(const tModelLocator* locators, int32_t count);
    void SetAnimationRecords(const tModelAnimationRecord* records, int32_t count);
    void SetMeshes(const tModelMesh* meshes, int32_t count);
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
    // The first node or mesh of that name; -1 when there is none.
    int32_t FindNode(const char* name) const;
    int32_t FindMeshIndex(const char* name) const;
    const tModelMesh* FindMesh(const char* name) const { return GetMesh(FindMeshIndex(name)); }

    uint32_t mFlags = 0;
    COORD3 mBoxHalfExtents{0.0f, 0.0f, 0.0f};

private:
    int32_t mNumMaterials = 0;
    int32_t mNumNodes = 0;
    tModelMaterialData mMaterialData[MAX_MATERIALS];
    const tModelNode* mNodes = nullptr;
    const tModelLocator* mLocators = nullptr;
    int32_t mNumLocators = 0;
    const tModelAnimationRecord* mAnimationRecords = nullptr;
    int32_t mNumAnimationRecords = 0;
    const tModelMesh* mMeshes = nullptr;
    int32_t mNumMeshes = 0;
    tModelArchiveData* mArchiveData = nullptr;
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

// One joint of an instance's pose, relative to its parent.
struct tModelPoseJoint {
    QUAT mRotation{};
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
};

// The keyed animation an instance plays: which one, where it is and the value it was started with.
struct tModelAnimationPlayer {
    int32_t mAnimation = -1;
    float mTime = 0.0f;
    int32_t mValue = 0;
    bool HasAnimation() const { return mAnimation >= 0; }
};

// One drawn copy of a model. An empty instance (no model) draws nothing.
class cModelInstance {
public:
    cModelInstance() = default;
    explicit cModelInstance(const cModel& model);
    virtual ~cModelInstance();
    cModelInstance(const cModelInstance&) = delete;
    cModelInstance& operator=(const cModelInstance&) = delete;

    const cModel* GetModel() const { return mModel; }
    // The material data this instance draws with: its own copy, or the model's when shared.
    virtual const tModelMaterialData* GetMaterialData() const = 0;
    bool SharesMaterialData() const { return GetMaterialData() == (mModel ? mModel->GetMaterialData() : nullptr); }

    int32_t GetNumNodes() const { return mModel ? mModel->GetNumNodes() : 0; }
    // The pose's joints, one per node, starting at the bind pose.
    tModelPoseJoint* GetJoints() { return mJoints; }
    const tModelPoseJoint* GetJoints() const { return mJoints; }
    // The node matrices in the world: the instance's own, or an external buffer of at least the node count.
    const MATRIX44* GetPose() const { return mPose; }
    void SetPoseBuffer(MATRIX44* buffer) { mPose = buffer ? buffer : mOwnPose; }
    bool UsesOwnPose() const { return mPose == mOwnPose; }
    // Rebuilds every node's world matrix from the joints under the given root.
    void SetWorldMatrix(const MATRIX44& world);
    // Null for models without keyed animation.
    tModelAnimationPlayer* GetAnimationPlayer() { return HasAnimationPlayer() ? &mPlayer : nullptr; }
    bool HasAnimationPlayer() const { return mModel && (mModel->mFlags & cModel::FLAG_ANIMATION_PLAYER) != 0; }
    bool HasRenderData() const { return mModel != nullptr; }

    int32_t GetNumMeshes() const { return mModel ? mModel->GetNumMeshes() : 0; }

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

    // The node and its ancestors up to the root, in that order, into out; false (count -1) when they
    // do not fit or the node is not the model's.
    bool GetNodeChain(int32_t node, int32_t capacity, int32_t* out, int32_t* count) const;

    // The union of the meshes' boxes in model space.
    const tModelBox& GetLocalBox() const { return mLocalBox; }
    // Places the model: the world box is recomputed when forced or when the matrix differs from the
    // last one given. The world box.
    const tModelBox& SetRootMatrix(const MATRIX44& root, bool force);
    const tModelBox& GetWorldBox() const { return mWorldBox; }
    // How often the world box was computed (tests).
    int32_t GetWorldBoxComputations() const { return mWorldBoxComputations; }

    // Damage shown on a mesh: level L draws the mesh's first geometry followed by its last L - 1
    // (never more than the mesh has), and a variant of -1 keeps the material. Meshes after the 64th
    // show none.
    static constexpr int32_t MAX_DAMAGE_MESHES = 64;
    void ShowMeshDamage(int32_t mesh, int32_t level, int32_t materialVariant);
    int32_t GetMeshMaterialVariant(int32_t mesh) const;
    // The geometry indices the mesh draws, into out (room for the mesh's geometry count); the count.
    int32_t GetShownGeometries(int32_t mesh, int32_t* out, int32_t room) const;

    MATRIX44 mWorldMatrix;  // identity
    uint32_t mFlags = 0;
    // The meshes the instance leaves out, by mesh index (the first 64).
    uint64_t mHiddenMeshes = 0;
    bool mStaticInstance = false;     // a zone's scenery
    float mAnimationTime = 0.0f;      // the clock the instance's animated materials run on
    int32_t mMaterialAnimation = -1;  // the zone's material animation handed to the instance
    int32_t mTextureSet = -1;         // the texture set whose material animation the instance shows

private:
    const cModel* mModel = nullptr;
    tModelPoseJoint* mJoints = nullptr;
    MATRIX44* mOwnPose = nullptr;
    MATRIX44* mPose = nullptr;
    tModelAnimationPlayer mPlayer;
    tMeshInstanceEntry* mMeshEntries = nullptr;
    tModelBox mLocalBox;
    tModelBox mWorldBox;
    MATRIX44 mRootMatrix;
    bool mHasRootMatrix = false;
    int32_t mWorldBoxComputations = 0;
    uint8_t mMeshDamageLevels[MAX_DAMAGE_MESHES] = {};
    int16_t mMeshMaterialVariants[MAX_DAMAGE_MESHES] = {};  // the variant plus one; 0 keeps the material
};

// An instance with its own copy of the model's per-material data, so that it can be tinted and
// animated alone.
class cTransModel : public cModelInstance {
public:
    cTransModel() = default;
    explicit cTransModel(const cModel& model);
    const tModelMaterialData* GetMaterialData() const override { return GetModel() ? mMaterialData : nullptr; }

private:
    tModelMaterialData mMaterialData[cModel::MAX_MATERIALS];
};

// An instance that shares the model's per-material data: many copies of one model, drawn alike.
class cInstModel : public cModelInstance {
public:
    cInstModel() = default;
    explicit cInstModel(const cModel& model) : cModelInstance(model) {}
    const tModelMaterialData* GetMaterialData() const override {
        return GetModel() ? GetModel()->GetMaterialData() : nullptr;
    }
};
