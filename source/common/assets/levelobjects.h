// The level's run-time game objects that stand for placed world objects (waypoints, locators, the
// boss logics' markers, bank machines, grappling points), and the level's queries of its octree:
// the nearest light and probe to a box, the pieces of static props a blast breaks, the cull test of
// a zone instance, and the shared table of static models.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/octree.h"
#include "source/common/assets/worldobjects.h"

// ---- Level game objects ----

// What every level game object answers; it is named after its world object when spawned.
class cLevelGameObject {
public:
    static constexpr float QUERY_VALUE = -100.0f;

    virtual ~cLevelGameObject() = default;
    virtual void Init() {}
    virtual float QueryValue() const { return QUERY_VALUE; }
    virtual const char* GetTypeName() const { return ""; }

    void SetIdentity(const char* name);

    static constexpr int32_t NUM_LINKED_OBJECTS = 4;
    cStringName mName;
    uint32_t mNameHash = 0;
    COORD3 mPosition;
    // The objects its four linked ids name, resolved once the level has loaded.
    cLevelGameObject* mLinkedObjects[NUM_LINKED_OBJECTS] = {};
};
// Puts the object into link slot index 0 to 3; any other index does nothing.
void SetLinkedObject(cLevelGameObject& levelObject, int32_t index, cLevelGameObject* object);

// Sets a property of the placed world object at run time: the object registers its properties
// afresh and the value goes to the one whose name matches; an audio parameter record it holds is then
// kept within its limits. False without an object.
bool SetWorldObjectProperty(cAssetFactoryObject* object, const char* name, const char* value);

class cLevelWaypoint : public cLevelGameObject {
public:
    explicit cLevelWaypoint(cWaypoint* waypoint = nullptr) : mWaypoint(waypoint) {}
    const char* GetTypeName() const override { return "Waypoint"; }
    bool SetProperty(const char* name, const char* value) { return SetWorldObjectProperty(mWaypoint, name, value); }

    cWaypoint* mWaypoint;
    int32_t mIndex = -1;
};

class cLevelWorldLocator : public cLevelGameObject {
public:
    explicit cLevelWorldLocator(cWorldLocator* locator = nullptr) : mLocator(locator) {}
    const char* GetTypeName() const override { return "WorldLocator"; }

    float mScale = 1.0f;
    cWorldLocator* mLocator;
    int32_t mIndex = -1;
};

// What a marker's debug draw does for a view.
enum class eMarkerDraw : int32_t { NOTHING, SPHERE, SPHERE_AND_NAME };
constexpr float MARKER_DRAW_DISTANCE = 40.0f;
constexpr float MARKER_NAME_DISTANCE = 15.0f;
// Nothing beyond 40 or outside the view; the name too within 15.
eMarkerDraw ChooseMarkerDraw(const COORD3& viewPosition, const COORD3& markerPosition, bool inView);

// The debug sphere a marker class shares: built by the first object of the class that initialises.
struct tMarkerSphere {
    int32_t mVertexCount = 0;
    int32_t mBuffer = -1;
};
void BuildMarkerSphere(tMarkerSphere& sphere, const char* name, float radius);

constexpr float MARKER_SPHERE_RADIUS = 0.15240185f;
constexpr float GRAPPLING_SPHERE_RADIUS = 0.106681295f;

// A boss marker's game object: its sphere is shared by the class, its position is the marker's. Made
// at level load, it starts with no index and runs its Init.
template <typename tWorldObject, const char* NAME>
class cLevelMarker : public cLevelGameObject {
public:
    explicit cLevelMarker(tWorldObject* object = nullptr) : mObject(object) { cLevelMarker::Init(); }
    void Init() override { BuildMarkerSphere(Sphere(), NAME, MARKER_SPHERE_RADIUS); }
    // Only while the marker debug switch is on.
    eMarkerDraw DebugDraw(const COORD3& viewPosition, bool inView) const {
        return ChooseMarkerDraw(viewPosition, mPosition, inView);
    }
    static tMarkerSphere& Sphere() {
        static tMarkerSphere sphere;
        return sphere;
    }

    tWorldObject* mObject;
    int32_t mIndex = -1;
};

inline constexpr char LEVEL_BOSS_NODE_INIT[] = "cLevelBossNode::Init()";
inline constexpr char LEVEL_PATROL_PATH_INIT[] = "cLevelPatrolPath::Init()";
inline constexpr char LEVEL_MARKED_ZONE_INIT[] = "cLevelMarkedZone::Init()";
inline constexpr char LEVEL_GRAPPLING_POINT_INIT[] = "cLevelGrapplingPoint::Init()";
using cLevelBossNode = cLevelMarker<cBossNode, LEVEL_BOSS_NODE_INIT>;
using cLevelPatrolPath = cLevelMarker<cPatrolPath, LEVEL_PATROL_PATH_INIT>;
using cLevelMarkedZone = cLevelMarker<cMarkedZone, LEVEL_MARKED_ZONE_INIT>;

class cLevelGrapplingPoint : public cLevelGameObject {
public:
    explicit cLevelGrapplingPoint(cGrapplingPoint* point = nullptr) : mPoint(point) { cLevelGrapplingPoint::Init(); }
    void Init() override { BuildMarkerSphere(Sphere(), LEVEL_GRAPPLING_POINT_INIT, GRAPPLING_SPHERE_RADIUS); }
    const char* GetTypeName() const override { return "Level Grappling Point"; }
    static tMarkerSphere& Sphere();

    cGrapplingPoint* mPoint;
    int32_t mIndex = -1;
};

class cLevelBankMachine : public cLevelGameObject {
public:
    explicit cLevelBankMachine(cBankMachineItem* machine = nullptr) : mMachine(machine) {}
    const char* GetTypeName() const override { return "cLevelBankMachine"; }
    void Reset() { mState = 0; }

    cBankMachineItem* mMachine;
    int32_t mState = 0;
};

// The game objects of the level's audio description. Each keeps the definition it stands for, its
// name and its index in the environment manager's registry.
class cLevelEnvironmentAcoustics : public cLevelGameObject {
public:
    explicit cLevelEnvironmentAcoustics(cAssetFactoryObject* definition = nullptr) : mDefinition(definition) {}
    // Sets one property of the preset from its text, has the preset taken up again, and makes these
    // the acoustics the listener hears. False without a definition.
    bool ApplyAcoustics(const char* name, const char* text);

    cAssetFactoryObject* mDefinition;
    int32_t mIndex = -1;
};

class cLevelEnvironmentVolume : public cLevelGameObject {
public:
    static constexpr uint32_t FLAG_CREATED = 0x1;
    static constexpr uint32_t FLAG_REGISTERED = 0x2;
    explicit cLevelEnvironmentVolume(cAssetFactoryObject* definition = nullptr) : mDefinition(definition) {}

    cAssetFactoryObject* mDefinition;
    uint32_t mFlags = FLAG_CREATED;
    int32_t mIndex = -1;
};

class cLevelAudioMaterial : public cLevelGameObject {
public:
    explicit cLevelAudioMaterial(cAssetFactoryObject* definition = nullptr) : mDefinition(definition) {}

    cAssetFactoryObject* mDefinition;
    int32_t mIndex = -1;
};

// ---- Lights and probes ----

// A light record of the light manager as the level's box query reads it.
struct tLevelLight {
    static constexpr uint32_t FLAG_EXCLUDABLE = 0x10;  // bit 4: the light can be excluded by identifier
    uint32_t mKey = 0;
    bool mDisabled = false;
    COORD3 mPosition;
    float mRadius = 0.0f;
    uint32_t mFlags = 0;
    COORD3 mBoxMin;
    COORD3 mBoxMax;
    uint32_t mNode = OCTREE_NO_NODE;
};

struct tLevelProbe {
    COORD3 mPosition;
};

// The nearest light and probe to a box.
struct tBoxQueryResult {
    int32_t mCount = 0;
    int32_t mLight = -1;
    int32_t mProbe = -1;
    uint32_t mTimeWords[2] = {};
};

// The records the level's box query reads through the octree's kind-3 and kind-4 keys.
class cLightProbeSource {
public:
    virtual ~cLightProbeSource() = default;
    virtual const tLevelLight* GetLight(uint32_t key) const = 0;
    virtual const tLevelProbe* GetProbe(uint32_t key) const = 0;
};

constexpr int32_t LEVEL_QUERY_RESULTS = 2048;
// The box query over a list of octree results: the overlapping light of all the mask's bits with
// the most negative gap (a light of bit 4 whose identifier is excluded is skipped), and, when asked,
// the probe nearest to the box's centre (the first of equals).
tBoxQueryResult QueryLightsAndProbes(const tOctreeEntry* results, int32_t count, const cLightProbeSource& source,
                                     const COORD3& boxMin, const COORD3& boxMax, uint32_t lightMask,
                                     const uint32_t* excluded, bool wantProbes);
// The same keeping up to `capacity` lights, smallest gap first (the first of equals stays ahead), for
// the objects whose light record has room for more than one; the count of lights written.
int32_t SelectLightsAndProbe(const tOctreeEntry* results, int32_t count, const cLightProbeSource& source,
                             const COORD3& boxMin, const COORD3& boxMax, uint32_t lightMask, const uint32_t* excluded,
                             bool wantProbes, int32_t* lights, int32_t capacity, int32_t* probe);

// ---- Static props ----

// Whether the sphere reaches the box: the squared distance from the centre to the box is at most r^2.
bool SphereTouchesBox(const COORD3& centre, float radius, const COORD3& boxMin, const COORD3& boxMax);

// The broken pieces of one static prop. The mask has one bit a piece, so only pieces 0 to 31 can
// break; a piece index past them is refused (a wider shift would be undefined).
class cBrokenPieces {
public:
    static constexpr int32_t MAX_PIECES = 32;
    // True when the piece broke now; false for a piece broken before or one that cannot break.
    bool Break(int32_t piece);
    bool IsBroken(int32_t piece) const;
    uint32_t GetMask() const { return mMask; }

private:
    uint32_t mMask = 0;
};

// A piece of a static prop's model: its name, flags (0x20: it can break), render flags (the top bit
// hides it) and its box in model space.
struct tPropPiece {
    static constexpr uint32_t FLAG_BREAKABLE = 0x20;
    static constexpr uint32_t RENDER_HIDDEN = 0x80000000u;
    const char* mName = "";
    uint32_t mFlags = 0;
    uint32_t mRenderFlags = 0;
    COORD3 mBoxMin;
    COORD3 mBoxMax;
};

// A static prop whose model has pieces. Breaking a piece hides it and, with debris, throws a debris
// prop from the piece's box; breaking it again does nothing.
class cBreakableStaticProp {
public:
    virtual ~cBreakableStaticProp() = default;
    // Every breakable piece: its collision mesh ("meshCOL_" and the piece's name) is detached when
    // the prop has one, then the piece breaks with debris. The result of the last piece broken.
    bool BreakPieces();
    bool BreakPiece(int32_t piece, bool withDebris);

    tPropPiece* mPieces = nullptr;
    int32_t mPieceCount = 0;
    const char* const* mCollisionMeshes = nullptr;
    int32_t mCollisionMeshCount = 0;
    TRANSFORM mWorld;
    COORD3 mBoxMin;  // the prop's world box
    COORD3 mBoxMax;
    cBrokenPieces mBroken;

protected:
    virtual void DetachCollisionMesh(int32_t) {}
    // A debris prop at the centre of the piece's world box, heading along its longer horizontal edge.
    virtual void SpawnDebris(const COORD3&, float) {}
};

// The level's static props by the keys of their octree entries (kind 0: zone slot and instance).
class cStaticPropSource {
public:
    virtual ~cStaticPropSource() = default;
    virtual cBreakableStaticProp* GetProp(uint32_t key) = 0;
};

// Breaks the pieces of every static prop the sphere touches (the octree's gameplay entries in its
// box); an instance group in the box is not supported and asserts. The result of the last break.
bool BreakPropPiecesInSphere(const cOctree& octree, const COORD3& centre, float radius, cStaticPropSource& props);

// The level's box query: the octree's render entries in the box, then the nearest light and probe.
tBoxQueryResult QueryLevelBox(const cOctree& octree, const cLightProbeSource& source, const COORD3& boxMin,
                              const COORD3& boxMax, uint32_t lightMask, const uint32_t* excluded, bool wantProbes);
// The octree's render entries in the box through SelectLightsAndProbe.
int32_t SelectLevelLights(const cOctree& octree, const cLightProbeSource& source, const COORD3& boxMin,
                          const COORD3& boxMax, int32_t* lights, int32_t capacity, int32_t* probe);
// Puts a light's box into the octree (kind 3, render flag) and keeps the node in the light record.
void InsertLevelLight(cOctree& octree, tLevelLight& light);
// Takes it out again by its node.
void RemoveLevelLight(cOctree& octree, tLevelLight& light);

// The zones' answers to a box that changed: each instance and instance group in it is told.
class cZoneInstanceUpdater {
public:
    virtual ~cZoneInstanceUpdater() = default;
    virtual void UpdateInstance(uint32_t key, const COORD3& boxMin, const COORD3& boxMax) = 0;
    virtual void UpdateGroup(uint32_t key, const COORD3& boxMin, const COORD3& boxMax) = 0;
};
// The level's answer to an object that left the scene: the zone of every prop instance (kind 0) and
// instance group (kind 5) among the gameplay entries in its box hears of the box.
void TouchBox(const cOctree& octree, const COORD3& boxMin, const COORD3& boxMax, cZoneInstanceUpdater& zones);

// What building a render pass asks of the zones about a static model entry.
class cRenderPassSource {
public:
    virtual ~cRenderPassSource() = default;
    virtual bool IsInsideView(const tOctreeEntry& entry) const = 0;
    virtual bool CastsShadow(const tOctreeEntry& entry) const = 0;
    virtual float GetSortValue(const tOctreeEntry& entry, int32_t pass) const = 0;
};
constexpr int32_t RENDER_PASS_COUNT = 6;
constexpr int32_t RENDER_PASS_ENTRIES = 64;
constexpr int32_t RENDER_LIST_MAIN_ENTRIES = 20;
constexpr float RENDER_LIST_FOCUS_HALF_SIZE = 20.0f;
// The static model entries (kind 2) of a pass, in the order of their sort values (equal values keep
// their order), at most limit of them (and never more than 64): every pass but 1 keeps only what
// its view holds, the shadow passes 2 to 5 only what casts a shadow. Returns the count.
int32_t BuildRenderPassEntries(const tOctreeEntry* results, int32_t count, int32_t pass, int32_t limit,
                               const cRenderPassSource& source, tOctreeEntry* out);

// The name of the collision mesh that goes with a piece: "meshCOL_" and the piece's name.
void MakePieceCollisionMeshName(const char* pieceName, char* out, int32_t capacity);
// The index of the named mesh among count names (compared as text), -1 when none.
int32_t FindMeshByName(const char* const* names, int32_t count, const char* name);

// The cull test of a zone instance: hidden instances are culled; only levels with the exterior cull
// (29 and 39) cull by distance, keeping instances whose draw distance reaches the focus less their
// radius.
struct tCullInstance {
    static constexpr uint32_t FLAG_HIDDEN = 0x4;
    static constexpr uint32_t FLAG_KEEP_CULL_TICK = 0x200;
    uint32_t mFlags = 0;
    float mDrawDistance = 0.0f;
    float mRadius = 0.0f;
    COORD3 mCentre;
    uint32_t mLastCulledTick = 0;
};
bool IsExteriorCullLevel(int32_t levelId);
bool PassesCullTest(tCullInstance& instance, int32_t levelId, const COORD3& focus, uint32_t now);

// ---- Octree debug draw ----

// Where the octree's debug boxes go: min x, y, z, max x, y, z and a grey level (negative: the normal
// colour).
class cDebugBoxDrawer {
public:
    virtual ~cDebugBoxDrawer() = default;
    virtual void DrawBox(const float (&box)[6], float grey) = 0;
};
constexpr int32_t OCTREE_DEBUG_CYCLE = 50;
constexpr float OCTREE_DEBUG_GREY = 0.5f;
constexpr float OCTREE_DEBUG_SHRINK = 0.01f;
// One frame of the octree's debug draw: the counter advances modulo 50; every node draws its box
// shrunk by its depth x 0.01, in grey for the nodes whose visit number modulo 10 is the counter / 5.
void DrawOctreeDebug(const cOctree& octree, int32_t& counter, cDebugBoxDrawer& drawer);
// The octree's boxes as lines of the debug renderer, for one frame: the grey level, or white.
class cDebugRenderBoxDrawer : public cDebugBoxDrawer {
public:
    void DrawBox(const float (&box)[6], float grey) override;
};

// ---- Shared models ----

// The scene items of a model archive: "SceneHeader" holds the item count in its fourth word, and
// "SceneDescription" that many 36-byte records of a 32-byte name and a 32-bit type (11 = mesh).
constexpr int32_t SCENE_ITEM_SIZE = 36;
constexpr int32_t SCENE_ITEM_NAME_SIZE = 32;
constexpr int32_t SCENE_HEADER_MIN_SIZE = 16;
constexpr uint32_t SCENE_ITEM_MESH = 11;
// Releases the texture set of slot n of a level object's set slots (count of them) with the texture
// lock and empties the slot, whether or not the set was freed: the slot's reference is gone either way,
// and a handle kept without it would drop another holder's reference at its next release. The count
// left on the set; 0 for an empty slot or one outside the array.
int32_t ReleaseLevelTextureSetSlot(int32_t* slots, int32_t count, int32_t n);

// The meshes of the description, or -1 when the header is too short for its count or the description
// too short for the items the header announces: such a model is treated as missing.
int32_t CountSceneMeshes(const uint8_t* header, uint32_t headerSize, const uint8_t* description,
                         uint32_t descriptionSize);

// A loaded model of the shared table: the copy of its persistent archive, attached under
// "persistant.big", and its mesh count.
struct tSharedModel {
    cBigFile mPersistent;
    int32_t mMeshCount = 0;
    bool mMissingProp = false;  // the model could not be used and the missing prop stands in
};
constexpr char MISSING_PROP_MODEL[] = "data/models/special/missingprop.big";
// Loads the model archive of the path, from the parent archive's entry of the path's file name when
// a parent is given. An archive that cannot be read or whose scene items do not add up is replaced by
// the missing prop. True when the model has meshes (and so a persistent archive).
bool LoadSharedModel(const char* path, cBigFile* parent, int32_t heap, tSharedModel& out);

// The reference-counted rows of the shared model table, keyed by the name hash of their path.
class cSharedModelTable {
public:
    static constexpr int32_t MAX_ROWS = 512;

    // Models load into the given heap (the level's streaming-world heap in the game).
    explicit cSharedModelTable(int32_t heap = 0) : mHeap(heap) {}
    virtual ~cSharedModelTable();
    cSharedModelTable(const cSharedModelTable&) = delete;
    cSharedModelTable& operator=(const cSharedModelTable&) = delete;

    // The row of the path: a row that holds it gains a reference; otherwise a free row is taken with
    // one reference and its model is loaded. -1 when no row is free.
    int32_t GetModel(const char* path);
    // Drops a reference; the last one gives the row back. False for a row that is not in use.
    bool Release(int32_t row);
    // Releases, and with the last reference frees the row's model record.
    bool Unload(int32_t row);
    int32_t GetReferenceCount(int32_t row) const;
    // The row's model, null while it has none (no meshes, or not loaded).
    const tSharedModel* GetRecord(int32_t row) const { return IsValidRow(row) ? mRecords[row] : nullptr; }
    int32_t GetUsedRowCount() const;
    // A row index outside the table is refused (and logged) rather than taken as row 0.
    bool IsValidRow(int32_t row) const { return row >= 0 && row < MAX_ROWS; }

protected:
    // Loads the model of the path into the row: a model without meshes keeps no record.
    virtual void LoadModelIntoRow(int32_t row, const char* path);

private:
    int32_t mHeap;
    std::atomic<int32_t> mReferences[MAX_ROWS] = {};
    uint32_t mHashes[MAX_ROWS] = {};
    tSharedModel* mRecords[MAX_ROWS] = {};
};
