// The world objects a level's world file places: waypoints and locators, the boss logics' nodes,
// patrol paths and marked zones, grappling points, the level's audio description (acoustics, audio
// materials, environment volumes), trigger volumes and bank machines. Each checks its block when the
// block closes and turns the names it read into hashes, so nothing is looked up by name in play.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/layoutobjects.h"

class cProp;

constexpr uint32_t NO_NAME_HASH = 0xFFFFFFFFu;

// ---- Waypoints and locators ----

class cWaypoint : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cWaypoint");
    static constexpr int32_t NUM_CONNECTIONS = 3;
    cWaypoint();
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    // Packs the connection hashes, empty names skipped; a Type other than 0 to 2 fails.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
        v(PROPERTY_INT, "Type", mWaypointType, 0);
        v(PROPERTY_INT, "SubType", mSubType, 0);
    }
    static cStringName& StagedConnection(int32_t index);

    COORD3 mLocation;
    float mRadius = 0.0f;
    int32_t mWaypointType = 0;
    int32_t mSubType = 0;
    uint32_t mNameHashOfName = 0;
    bool mHasConnections = false;
    uint32_t mLinks[NUM_CONNECTIONS] = {};
    uint32_t mConnectionHashes[NUM_CONNECTIONS] = {NO_NAME_HASH, NO_NAME_HASH, NO_NAME_HASH};
};

// A named position and orientation; its Name line names it, the block's name token does not.
class cWorldLocator : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cWorldLocator");
    cWorldLocator() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    bool Finalise() override;
    void SetName(const char*, int32_t) override {}

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_ROTATION, "Rotation", mRotation, QUAT());
        v(PROPERTY_STRING, "Name", mName, "undefined");
        v(PROPERTY_INT, "Type", mLocatorType, 0);
    }

    COORD3 mLocation;
    QUAT mRotation;
    int32_t mLocatorType = 0;
    uint32_t mNameHashOfName = 0;
};

// ---- The boss logics' markers ----

constexpr int32_t NUM_BOSS_KINDS = 25;
constexpr int32_t BOSS_KIND_NONE = 25;
// Stands for an unset point in every boss point field: boss code tests for it.
constexpr float BOSS_INVALID_COORD = 1.0e20f;
constexpr COORD3 BOSS_INVALID_POSITION{BOSS_INVALID_COORD, BOSS_INVALID_COORD, BOSS_INVALID_COORD};
extern const char* const BOSS_KIND_NAMES[NUM_BOSS_KINDS];
// The index of a boss name compared exactly, or BOSS_KIND_NONE.
int32_t FindBossKind(const char* name);

// The name, the boss it belongs to (named in a "Boss" buffer the class shares and never resets, so a
// marker without a Boss line takes the previous one's) and their hashes.
class cBossMarker : public cNamedAssetObject {
public:
    cBossMarker() : cNamedAssetObject("undefined") {}

    int32_t mBossKind = BOSS_KIND_NONE;
    uint32_t mNameHashOfName = 0;

protected:
    // The marker's own fields back to their defaults: "undefined", no kind, hash 0.
    void ResetMarker();
    // Registers Name and the staged Boss line.
    void RegisterMarkerProperties(cStringName& stagedBoss);
    // The first boss kind matching the staged name; without a match, passes only when a kind was set.
    bool FinaliseMarker(const cStringName& stagedBoss);
};

class cBossNode : public cBossMarker {
public:
    static constexpr uint32_t TYPE = HashName("cBossNode");
    cBossNode() { Reset(); }
    uint32_t GetType() const override { return TYPE; }
    // Every field back to its default.
    void Reset() {
        ResetMarker();
        ApplyPropertyDefaults(*this);
    }
    void RegisterProperties() override {
        RegisterMarkerProperties(StagedBoss());
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override { return FinaliseMarker(StagedBoss()); }
    static cStringName& StagedBoss();

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mNodeType, 15);
        v(PROPERTY_INT, "ID", mId, 0);
        v(PROPERTY_INT, "SubID", mSubId, 0);
        v(PROPERTY_VECTOR, "Location", mLocation, BOSS_INVALID_POSITION);
        v(PROPERTY_VECTOR, "Rotation", mRotation, BOSS_INVALID_POSITION);
        v(PROPERTY_VECTOR, "TargetLocation", mTargetLocation, BOSS_INVALID_POSITION);
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
        v(PROPERTY_BOOL, "IsRetreatNode", mIsRetreatNode, false);
        v(PROPERTY_BOOL, "IsTalkNode", mIsTalkNode, false);
        v(PROPERTY_BOOL, "IsMadShootNode", mIsMadShootNode, false);
    }

    int32_t mNodeType = 0;
    int32_t mId = 0;
    int32_t mSubId = 0;
    COORD3 mLocation;
    COORD3 mRotation;
    COORD3 mTargetLocation;
    float mRadius = 0.0f;
    bool mIsRetreatNode = false;
    bool mIsTalkNode = false;
    bool mIsMadShootNode = false;
};

class cPatrolPath : public cBossMarker {
public:
    static constexpr uint32_t TYPE = HashName("cPatrolPath");
    static constexpr int32_t MAX_POINTS = 24;
    cPatrolPath() { Reset(); }
    uint32_t GetType() const override { return TYPE; }
    void Reset() {
        ResetMarker();
        ApplyPropertyDefaults(*this);
    }
    // A path from the game object factory, reset, its slot's bookkeeping counted in the factory's
    // running total; null without a factory or a free slot.
    static cPatrolPath* Create();
    // Stores the point as point NumPoints and counts it; a full path (or a NumPoints outside 0 to 23)
    // refuses it, logged, and answers false.
    bool AddPoint(float x, float y, float z);
    void RegisterProperties() override {
        RegisterMarkerProperties(StagedBoss());
        RegisterDeclaredProperties(*this);
    }
    // A NumPoints outside 0 to 24 fails: the users walk that many of the 24 points.
    bool Finalise() override;
    static cStringName& StagedBoss();
    // The mean of the points in use (the first NumPoints), the origin for none.
    COORD3 GetMeanPoint() const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mPathType, 4);
        v(PROPERTY_INT, "NumPoints", mNumPoints, 0);
        v(PROPERTY_VECTOR, "Point", mPoints, MAX_POINTS, BOSS_INVALID_POSITION);
        v(PROPERTY_BOOL, "UseActivatePoint", mUseActivatePoint, false);
        v(PROPERTY_VECTOR, "ActivatePoint", mActivatePoint, BOSS_INVALID_POSITION);
        v(PROPERTY_BOOL, "Cycle", mCycle, false);
        v(PROPERTY_BOOL, "EnableShooting", mEnableShooting, false);
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
    }

    int32_t mPathType = 0;
    int32_t mNumPoints = 0;
    COORD3 mPoints[MAX_POINTS];
    bool mUseActivatePoint = false;
    COORD3 mActivatePoint;
    bool mCycle = false;
    bool mEnableShooting = false;
    float mRadius = 0.0f;
};

// Where the marked zones' debug drawing goes.
class cZoneDebugDrawer {
public:
    virtual ~cZoneDebugDrawer() = default;
    virtual void DrawLine(const COORD3& from, const COORD3& to, uint32_t colour) = 0;
    virtual void DrawText(const COORD3& at, const char* text, uint32_t colour) = 0;
};
// The debug renderer as the marked zones' drawer: lines and 3D text for one frame in an ARGB colour.
class cDebugRenderZoneDrawer : public cZoneDebugDrawer {
public:
    void DrawLine(const COORD3& from, const COORD3& to, uint32_t colour) override;
    void DrawText(const COORD3& at, const char* text, uint32_t colour) override;
};
// The angle between two points of a circle's debug ring.
constexpr float MARKED_ZONE_RING_STEP = 0.3926991f;  // pi / 8
// A point this close to a circle's centre (horizontally) counts as this far away.
constexpr float MARKED_ZONE_MIN_LENGTH = 1e-4f;

class cMarkedZone : public cBossMarker {
public:
    static constexpr uint32_t TYPE = HashName("cMarkedZone");
    static constexpr int32_t NUM_POINTS = 4;
    cMarkedZone() { Reset(); }
    uint32_t GetType() const override { return TYPE; }
    void Reset() {
        ResetMarker();
        ApplyPropertyDefaults(*this);
    }
    void RegisterProperties() override {
        RegisterMarkerProperties(StagedBoss());
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override { return FinaliseMarker(StagedBoss()); }
    static cStringName& StagedBoss();
    // A zone with a CircleRadius above 0 is the circle of that radius around its first point;
    // otherwise the quad of its four points.
    bool IsCircle() const { return mCircleRadius > 0.0f; }
    // The circle's centre, or the mean of the quad's four corners.
    COORD3 GetCentre() const;
    // The point of the zone's edge closest to the point: for a circle the point at the radius in the
    // point's horizontal direction, at the centre's height; for a quad the closest point of its four
    // edges by horizontal distance.
    COORD3 GetClosestEdgePoint(const COORD3& point) const;
    // Draws the name at the centre, then the outline at the bottom and at the height, with the
    // vertical edges between.
    void DebugDraw(uint32_t colour, cZoneDebugDrawer& drawer) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Point", mPoints, NUM_POINTS, BOSS_INVALID_POSITION);
        v(PROPERTY_INT, "Type", mZoneType, -1);
        v(PROPERTY_FLOAT, "Height", mHeight, 0.0f);
        v(PROPERTY_FLOAT, "CircleRadius", mCircleRadius, 0.0f);
    }

    COORD3 mPoints[NUM_POINTS];
    int32_t mZoneType = 0;
    float mHeight = 0.0f;
    float mCircleRadius = 0.0f;
};

class cGrapplingPoint : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cGrapplingPoint");
    cGrapplingPoint() : cNamedAssetObject("undefined") { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    bool ReservedQuery() const override { return true; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_VECTOR, "Direction", mDirection, COORD3());
        v(PROPERTY_FLOAT, "HalfAimAngle", mHalfAimAngle, 45.0f);
        v(PROPERTY_FLOAT, "HalfPosAngle", mHalfPosAngle, 45.0f);
        v(PROPERTY_STRING, "ConnectedGP", mConnectedGP, "");
    }

    COORD3 mLocation;
    COORD3 mDirection;
    float mHalfAimAngle = 0.0f;
    float mHalfPosAngle = 0.0f;
    cStringName mConnectedGP;
    // The point it connects to, linked when the world objects are registered.
    cGrapplingPoint* mConnected = nullptr;
};

// ---- The level's audio description ----

class cEnvironmentAcoustics : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cEnvironmentAcoustics");
    cEnvironmentAcoustics() : cNamedAssetObject("undefined") {}
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    // Hands the preset to the audio side under the object's name.
    bool Finalise() override;
    // Keeps the preset within the limits its fields allow.
    void ClampAudioSettings() override { ClampAudioParameterRecord(mPreset); }

    tI3DL2Reverb mPreset;
};

class cAudioMaterial : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cAudioMaterial");
    cAudioMaterial() : cNamedAssetObject("undefined") {}
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    bool Finalise() override;

    tAcousticMaterial mMaterial;
};

class cEnvironmentVolume : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cEnvironmentVolume");
    static constexpr int32_t NUM_AUDIO_HASHES = 8;  // acoustics, event, then the faces +x, -x, +y, -y, +z, -z
    cEnvironmentVolume() : cNamedAssetObject("undefined") { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    const cEnvironmentVolume* AsEnvironmentVolumeDefinition() const override { return this; }
    void RegisterProperties() override;
    // Builds the box from the staged transform, hashes the staged names, clamps the send levels, then
    // resets the staged values for the next volume.
    bool Finalise() override;

    // The class's staged values, as the next volume starts with them.
    struct tStaged {
        COORD3 mScale{1.0f, 1.0f, 1.0f};
        QUAT mRotation;
        COORD3 mTranslation;
        cStringName mNames[NUM_AUDIO_HASHES];
    };
    static tStaged& Staged();

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "ReverbSendLevelMin", mReverbSendLevelMin, 0.0f);
        v(PROPERTY_FLOAT, "ReverbSendLevelMax", mReverbSendLevelMax, 1.0f);
        v(PROPERTY_FLOAT, "ReverbDirectionalBias", mReverbDirectionalBias, 0.0f);
        v(PROPERTY_FLOAT, "TransmitRatio", mTransmitRatio, 1.0f);
        v(PROPERTY_FLOAT, "DeactiveTransmitRatio", mDeactiveTransmitRatio, 0.0f);
        v(PROPERTY_FLOAT, "LPFRatio", mLPFRatio, 0.0f);
        v(PROPERTY_FLOAT, "DeactiveLPFRatio", mDeactiveLPFRatio, 1.0f);
    }

    float mReverbSendLevelMin = 0.0f;
    float mReverbSendLevelMax = 0.0f;
    float mReverbDirectionalBias = 0.0f;
    float mTransmitRatio = 0.0f;
    float mDeactiveTransmitRatio = 0.0f;
    float mLPFRatio = 0.0f;
    float mDeactiveLPFRatio = 0.0f;
    int32_t mVolumeType = 0;
    int32_t mVolumColor = 0;
    cBox mBox;
    int32_t mAudioHashes[NUM_AUDIO_HASHES] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// ---- Trigger volumes ----

// The values a trigger volume of an interaction kind takes for its radii.
struct tTriggerVolumeSettings {
    float mInteractRadius = 4.5f;
    float mInteractInteractionRadius = 2.0f;
    float mSpecialInteractionRadius = 2.0f;
};
tTriggerVolumeSettings& GetTriggerVolumeSettings();

// An item placement that acts when actors come near; its placement properties come first.
class cTriggerVolume : public cItemPlacement {
public:
    static constexpr uint32_t TYPE = HashName("cTriggerVolume");
    static constexpr uint32_t DEFAULT_COLOUR = 0x80FF8000u;
    cTriggerVolume() {
        ApplyPropertyDefaults(*this);
        mName.Set("");
    }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cItemPlacement::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override;
    const cTriggerVolume* AsTriggerVolumeDefinition() const override { return this; }

    static constexpr int32_t NUM_VERTICES = 4;
    // "Vertex1" to "Vertex4" for i 0 to 3; the origin for any other i.
    COORD3 GetVertex(int32_t i) const;
    // Midway between the midpoints of (Vertex1, Vertex2) and (Vertex3, Vertex4), raised by half the
    // Height.
    COORD3 GetCentre() const;
    // The heading of the volume's rotation: where it turns the forward axis, about the vertical.
    float GetHeading() const;
    // The level id of the Level name; 0 for none.
    int32_t GetLevelId() const;
    // True when the volume names no item, or the held prop is of the item it names.
    bool AcceptsHeldItem(const cProp* held) const;
    // The DisplayName string id; 0 reads and is stored as 1.
    int32_t GetDisplayName() const { return mDisplayName != 0 ? mDisplayName : 1; }
    void SetDisplayName(int32_t id) { mDisplayName = id != 0 ? id : 1; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "ActionPoint", mActionPoint, COORD3());
        v(PROPERTY_FLOAT, "ActionActorRotation", mActionActorRotation, 0.0f);
        v(PROPERTY_FLOAT, "ActionCameraHeading", mActionCameraHeading, 0.0f);
        v(PROPERTY_FLOAT, "ActionCameraPitch", mActionCameraPitch, 0.0f);
        v(PROPERTY_TEXT_NUMBER, "DisplayName", mDisplayName, 0);
        v(PROPERTY_INT, "ActionType", mActionType, 0);
        v(PROPERTY_STRING, "Level", mLevel, "");
        v(PROPERTY_STRING, "LevelSpawnPoint", mLevelSpawnPoint, "");
        v(PROPERTY_FLOAT, "Radius", mRadius, 4.0f);
        v(PROPERTY_FLOAT, "InteractionRadius", mInteractionRadius, 4.0f);
        v(PROPERTY_FLOAT, "InteractionAngle", mInteractionAngle, 0.7853982f);
        v(PROPERTY_BOOL, "InteractButton", mInteractButton, false);
        v(PROPERTY_BOOL, "LookAt", mLookAt, false);
        v(PROPERTY_BOOL, "Cooperative", mCooperative, false);
        v(PROPERTY_VECTOR, "InteractionIconOffset", mInteractionIconOffset, COORD3());
        v(PROPERTY_INT, "Color", mColor, static_cast<int32_t>(DEFAULT_COLOUR));
        v(PROPERTY_BOOL, "DontRenderSphere", mDontRenderSphere, true);
        v(PROPERTY_INT, "ZombieAnimPoseHash", mZombieAnimPoseHash, 0);
        v(PROPERTY_INT, "AnimationChooser", mAnimationChooser, 0);
        v(PROPERTY_BOOL, "LineSegment", mLineSegment, false);
        v(PROPERTY_VECTOR, "Vertex1", mVertices[0], COORD3(-1.0f, 0.0f, 1.0f));
        v(PROPERTY_VECTOR, "Vertex2", mVertices[1], COORD3(1.0f, 0.0f, 1.0f));
        v(PROPERTY_VECTOR, "Vertex3", mVertices[2], COORD3(1.0f, 0.0f, -1.0f));
        v(PROPERTY_VECTOR, "Vertex4", mVertices[3], COORD3(-1.0f, 0.0f, -1.0f));
        v(PROPERTY_FLOAT, "Height", mHeight, 2.0f);
        v(PROPERTY_INT, "AchievementCategory", mAchievementCategory, -1);
    }

    COORD3 mActionPoint;
    float mActionActorRotation = 0.0f;
    float mActionCameraHeading = 0.0f;
    float mActionCameraPitch = 0.0f;
    int32_t mDisplayName = 0;
    int32_t mActionType = 0;
    cStringName mLevel;
    cStringName mLevelSpawnPoint;
    float mRadius = 0.0f;
    float mInteractionRadius = 0.0f;
    float mInteractionAngle = 0.0f;
    bool mInteractButton = false;
    bool mLookAt = false;
    bool mCooperative = false;
    COORD3 mInteractionIconOffset;
    int32_t mColor = 0;
    bool mDontRenderSphere = false;
    int32_t mZombieAnimPoseHash = 0;
    int32_t mAnimationChooser = 0;
    bool mLineSegment = false;
    COORD3 mVertices[4];
    float mHeight = 0.0f;
    int32_t mAchievementCategory = 0;
    // Set once the world objects' registration has handed it to the environment manager.
    bool mRegistered = false;
};

class cBankMachineItem : public cTriggerVolume {
public:
    static constexpr uint32_t TYPE = HashName("cBankMachineItem");
    cBankMachineItem() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cTriggerVolume::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // The trigger volume's check, then a Type of 0 fails.
    bool Finalise() override { return cTriggerVolume::Finalise() && mMachineType != 0; }
    virtual cBankMachineItem* AsBankMachine() { return this; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mMachineType, 0);
    }

    int32_t mMachineType = 0;
};
