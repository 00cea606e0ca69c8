// The layout's objects other than the shapes: item and door placements (props the environment
// manager spawns), spawn and join points, light context volumes, the zombie load sets and the zombie
// warehouse that stocks its shapes with zombies for the mission code.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/zombiebodytypes.h"

class cGameActor;

class cScene;
class cBaseItem;

// A quaternion of four zeros is no rotation at all: the placements refuse it.
inline bool IsZeroRotation(const QUAT& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 0.0f; }

// ---- Placements ----

// A prop to spawn.
class cItemPlacement : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cItemPlacement");
    // The first placement made while the breakable table is not loaded loads it.
    cItemPlacement();
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    bool Finalise() override { return !IsZeroRotation(mRotation); }

    virtual const COORD3& GetLocation() const { return mLocation; }
    virtual const QUAT& GetRotation() const { return mRotation; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_ROTATION, "Rotation", mRotation, QUAT());
        v(PROPERTY_STRING, "ItemName", mItemName, "undefined");
        v(PROPERTY_INT, "SpawnPropFromCategory", mSpawnPropFromCategory, -1);
        v(PROPERTY_BOOL, "ForceExplicitSpawnAtStart", mForceExplicitSpawnAtStart, false);
        v(PROPERTY_BOOL, "NonInteractableProp", mNonInteractableProp, false);
        v(PROPERTY_BOOL, "IsDispenser", mIsDispenser, false);
        v(PROPERTY_BOOL, "IsStatic", mIsStatic, false);
        v(PROPERTY_BOOL, "FixedOnInitialPlacement", mFixedOnInitialPlacement, false);
        v(PROPERTY_INT, "PropState", mPropState, -1);
        v(PROPERTY_INT, "TextureSubType", mTextureSubType, -1);
    }

    COORD3 mLocation;
    QUAT mRotation;
    cStringName mItemName;
    int32_t mSpawnPropFromCategory = 0;
    bool mForceExplicitSpawnAtStart = false;
    bool mNonInteractableProp = false;
    bool mIsDispenser = false;
    bool mIsStatic = false;
    bool mFixedOnInitialPlacement = false;
    int32_t mPropState = 0;
    int32_t mTextureSubType = 0;
    // Filled by the user of the placement; cleared whenever the properties are registered.
    uint32_t mUserWord = 0;
    bool mExtraFlag = false;
    // Set once the environment manager has sent the placement's prop; never spawned again.
    bool mSpawned = false;
    // The item definition the item name resolved to, found on first use.
    cBaseItem* mCachedItem = nullptr;
};

// A prop with up to five props attached to it, named by staged buffers the class shares.
class cItemWithAttachedPropsPlacement : public cItemPlacement {
public:
    static constexpr uint32_t TYPE = HashName("cItemWithAttachedPropsPlacement");
    static constexpr int32_t NUM_ATTACHED_PROPS = 5;
    cItemWithAttachedPropsPlacement();
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    bool Finalise() override;

    static cStringName& StagedAttachedProp(int32_t index);

    uint32_t mAttachedPropHashes[NUM_ATTACHED_PROPS];
};

class cDoorPlacement : public cItemPlacement {
public:
    static constexpr uint32_t TYPE = HashName("cDoorPlacement");
    cDoorPlacement() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cItemPlacement::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "InitialState", mInitialState, -1);
        v(PROPERTY_BOOL, "Invisible", mInvisible, false);
        v(PROPERTY_BOOL, "OpenOnly", mOpenOnly, false);
        v(PROPERTY_BOOL, "IsCooperative", mIsCooperative, false);
        v(PROPERTY_BOOL, "MoveVardoOnOpen", mMoveVardoOnOpen, false);
        v(PROPERTY_STRING, "SiblingDoorName", mSiblingDoorName, "");
        v(PROPERTY_TEXT_NUMBER, "CustomInteractionText", mCustomInteractionText, 0);
        v(PROPERTY_TEXT_NUMBER, "LockedMessage", mLockedMessage, 0);
        v(PROPERTY_TEXT_NUMBER, "UnlockedMessage", mUnlockedMessage, 0);
        v(PROPERTY_TEXT_NUMBER, "WhenUnlockedVardoSays", mWhenUnlockedVardoSays, 0);
        v(PROPERTY_TEXT_NUMBER, "KeyItem", mKeyItem, 0);
        v(PROPERTY_STRING, "PrerequisiteMission", mPrerequisiteMission, "");
        v(PROPERTY_INT, "MovementStyle", mMovementStyle, 0);
        v(PROPERTY_INT, "ForceDoorOpenDirection", mForceDoorOpenDirection, 0);
        v(PROPERTY_BOOL, "TeleportOnUse", mTeleportOnUse, false);
        v(PROPERTY_STRING, "Level", mLevel, "");
        v(PROPERTY_STRING, "LevelSpawnPoint", mLevelSpawnPoint, "");
        v(PROPERTY_HASHED_NAME, "AudioEnvVolume", mAudioEnvVolume, 0u);
    }

    int32_t mInitialState = 0;
    bool mInvisible = false;
    bool mOpenOnly = false;
    bool mIsCooperative = false;
    bool mMoveVardoOnOpen = false;
    cStringName mSiblingDoorName;
    int32_t mCustomInteractionText = 0;
    int32_t mLockedMessage = 0;
    int32_t mUnlockedMessage = 0;
    int32_t mWhenUnlockedVardoSays = 0;
    int32_t mKeyItem = 0;
    cStringName mPrerequisiteMission;
    int32_t mMovementStyle = 0;
    int32_t mForceDoorOpenDirection = 0;
    bool mTeleportOnUse = false;
    cStringName mLevel;
    cStringName mLevelSpawnPoint;
    uint32_t mAudioEnvVolume = 0;
    // Set at run time when the door becomes unlocked; cleared once its notice has been shown.
    bool mUnlockNotice = false;
};

// ---- Points and volumes ----

// Where players appear: four position sets, of which the users choose one.
class cSpawnPoint : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cSpawnPoint");
    static constexpr int32_t NUM_POSITIONS = 4;
    cSpawnPoint() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "CameraHeading", mCameraHeading[0], 90.0f);
        v(PROPERTY_FLOAT, "CameraPitch", mCameraPitch[0], 0.0f);
        v(PROPERTY_VECTOR, "Location0", mLocation[0], COORD3());
        v(PROPERTY_VECTOR, "HoboCam", mHoboCam, COORD3());
        v(PROPERTY_FLOAT, "Rotation0", mRotation[0], 0.0f);
        v(PROPERTY_FLOAT, "RegionRadius", mRegionRadius, 1.5f);
        v(PROPERTY_BOOL, "DontApplyLimit", mDontApplyLimit, false);
        DeclareSet(v, 1, "CameraHeading1", "CameraPitch1", "Location1", "Rotation1");
        DeclareSet(v, 2, "CameraHeading2", "CameraPitch2", "Location2", "Rotation2");
        DeclareSet(v, 3, "CameraHeading3", "CameraPitch3", "Location3", "Rotation3");
    }

    float mCameraHeading[NUM_POSITIONS] = {};
    float mCameraPitch[NUM_POSITIONS] = {};
    COORD3 mLocation[NUM_POSITIONS];
    float mRotation[NUM_POSITIONS] = {};
    COORD3 mHoboCam;
    float mRegionRadius = 0.0f;
    bool mDontApplyLimit = false;

    // The actor goes to the formation slot of its player index about the first position; with the
    // party, the members it leads that are not walking to a point of their own and are near the
    // reference point (every member when it is the zero vector) follow into the next free slots.
    // With moveAll every member comes along, whoever leads it and however far it is.
    void PlaceActors(cGameActor* actor, bool withParty, const COORD3& reference, bool moveAll) const;

private:
    template <typename V>
    void DeclareSet(V& v, int32_t n, const char* heading, const char* pitch, const char* location,
                    const char* rotation) {
        v(PROPERTY_FLOAT, heading, mCameraHeading[n], 90.0f);
        v(PROPERTY_FLOAT, pitch, mCameraPitch[n], 0.0f);
        v(PROPERTY_VECTOR, location, mLocation[n], COORD3(0.0f, 500.0f, 0.0f));
        v(PROPERTY_FLOAT, rotation, mRotation[n], 0.0f);
    }
};

// One position with camera angles.
class cJoinPoint : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cJoinPoint");
    cJoinPoint() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "CameraHeading", mCameraHeading, 90.0f);
        v(PROPERTY_FLOAT, "CameraPitch", mCameraPitch, 0.0f);
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_FLOAT, "Rotation", mRotation, 0.0f);
    }

    float mCameraHeading = 0.0f;
    float mCameraPitch = 0.0f;
    COORD3 mLocation;
    float mRotation = 0.0f;
};

// A lighting zone outlined by a large polygon of the layout.
class cLightContextVolume : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cLightContextVolume");
    cLightContextVolume() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    // The layout object named by QuadName, kept only when it is a cPolygonLarge (else null).
    const cPolygonLarge* ResolveQuad(cProtoAssetFactory& layout);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "QuadName", mQuadName, "undefined");
        v(PROPERTY_STRING, "ContextFileName", mContextFileName, "undefined");
        v(PROPERTY_STRING, "ColourCubeFileName", mColourCubeFileName, "");
    }

    cStringName mQuadName;
    cStringName mContextFileName;
    cStringName mColourCubeFileName;
    const cPolygonLarge* mQuad = nullptr;
};

// ---- Zombie load sets ----

// The zombie body types by index; the zombie tables know four more (32 to 35) without names here.
constexpr int32_t MAX_BODY_TYPE = 35;
// The index of a body type name, compared exactly, or -1.
int32_t FindZombieBodyType(const char* name);

// A named container of load-set entries.
class cZombieLoadSet : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cZombieLoadSet");
    uint32_t GetType() const override { return TYPE; }
};

// The body types a load set loads between two game times (seconds).
class cZombieLoadSetEntry : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cZombieLoadSetEntry");
    static constexpr int32_t NUM_TYPES = 10;
    static constexpr int32_t DEFAULT_BODY_TYPE = 2;
    cZombieLoadSetEntry();
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // A number outside 0 to 10 fails the block: only ten names exist.
    bool Finalise() override;
    // The entry keeps the block's name but has none to show.
    const char* GetName() const override { return nullptr; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "start", mStart, 0);
        v(PROPERTY_INT, "end", mEnd, 0);
        v(PROPERTY_INT, "number", mNumber, 0);
        v(PROPERTY_STRING, "type", mTypeNames, NUM_TYPES, "");
    }

    int32_t mStart = 0;
    int32_t mEnd = 0;
    int32_t mNumber = 0;
    cStringName mTypeNames[NUM_TYPES];
    int32_t mBodyTypes[NUM_TYPES];
};

// ---- Zombie warehouse ----

// What a mission step asks the warehouse to place: eight kinds, each a body type and a count, and the
// clustering.
struct tZombieStockRequest {
    static constexpr int32_t NUM_KINDS = 8;
    int32_t mBodyTypes[NUM_KINDS] = {};
    int32_t mCounts[NUM_KINDS] = {};
    int32_t mClusterPercentage = 0;
    int32_t mClusterSize = 0;
    int32_t mClusterSpread = 0;
    float mClusterRadius = 0.0f;
    float mClusterExtraRadius = 0.0f;
    // Percent chances of creation flags 2 and 4 for each zombie.
    int32_t mChanceFlag2 = 0;
    int32_t mChanceFlag4 = 0;
    // The player whose pool the zombies come from (0 to 3); -1 for the shared pool.
    int32_t mPool = -1;
    // Made on this machine alone: every machine stocks the warehouse itself, from the same seeds.
    bool mLocalOnly = false;
};

// The physics world's answer whether the zombie spawn probe box placed at a point overlaps anything.
// The world physics manager has no box overlap test yet: until it does, this hook answers (tests
// script it), and without one nothing overlaps.
using tSpawnProbeOverlap = bool (*)(const COORD3& probePosition);
void SetZombieSpawnProbe(tSpawnProbeOverlap probe);
// Whether the spawn probe box placed 0.1 above the point overlaps anything.
bool ZombieSpawnProbeOverlaps(const COORD3& point);

// A place where mission code stocks zombies: its children are the shapes it fills.
class cZombieWarehouse : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cZombieWarehouse");
    static constexpr int32_t MAX_SHAPES = 32;
    static constexpr int32_t MAX_CLUSTERS = 100;
    static constexpr int32_t SPAWN_GENERATOR = 4;
    static constexpr int32_t MAX_SPAWN_TRIES = 32;
    static constexpr float PROBE_HEIGHT = 0.1f;
    static constexpr float HOLDING_STEP = 2.0f;

    uint32_t GetType() const override { return TYPE; }
    // Takes the line segments and polygons among its children, in child order, up to 32.
    bool Finalise() override;

    // Places the request's zombies in the shapes: a share in clusters, the rest spread by area.
    // Returns the number of creations sent.
    int32_t StockWithZombies(cScene* scene, const tZombieStockRequest& request, int32_t passThrough1,
                             int32_t passThrough2);
    // Sends the creation of count zombies of a body type, each in the shape, at the point, or (when no
    // free position is found) at the shared holding position. Returns the creations sent.
    int32_t SpawnZombies(cScene* scene, const cLayoutShape* shape, const COORD3* point, int32_t bodyType, int32_t count,
                         int32_t chanceFlag2, int32_t chanceFlag4, int32_t passThrough1, int32_t passThrough2,
                         int32_t routing, int32_t pool = -1);
    // The shape's GetRandomPoint with u and v drawn from generator 4, u first.
    static COORD3 GetRandomPointInShape(const cLayoutShape& shape);

    int32_t GetShapeCount() const { return mShapeCount; }
    const cLayoutShape* GetShape(int32_t index) const {
        return index >= 0 && index < mShapeCount ? mShapes[index] : nullptr;
    }

private:
    int32_t mShapeCount = 0;
    float mTotalArea = 0.0f;
    const cLayoutShape* mShapes[MAX_SHAPES] = {};
};
