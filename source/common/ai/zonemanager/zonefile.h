// The zone files: the zone list of a level and the entries of each zone archive. The stored records
// are little-endian with fixed sizes; every reader here checks counts and sizes against the entry
// before anything is allocated and copies the bytes into the native records below, so nothing is
// used in place and a malformed file is refused with a logged reason.
#pragma once

#include <cstdint>

class cBigFile;

constexpr int32_t ZONE_MAX_ZONES = 32;
constexpr int32_t ZONE_NAME_SIZE = 64;
constexpr int32_t ZONE_RECORD_NAME_SIZE = 32;
// Global object ids keep the instance index in 16 bits.
constexpr int32_t ZONE_MAX_INSTANCES = 0xFFFF;
constexpr int32_t ZONE_GROUP_MAX_MEMBERS = 16;
constexpr int32_t ZONE_VOLUME_MAX_FACES = 6;
constexpr int32_t ZONE_FACE_MAX_CORNERS = 4;
constexpr int32_t ZONE_VOLUME_CORNERS = 8;
constexpr int32_t ZONE_MAX_VOLUME_HASHES = 4;
// An instance index with this bit names a streamed prop definition instead of an instance.
constexpr int32_t ZONE_STREAMED_PROP_BIT = 1 << 30;

// Stored sizes.
constexpr uint32_t ZONE_RECORD_SIZE = 132;
constexpr uint32_t ZONE_INSTANCE_RECORD_SIZE = 208;
constexpr uint32_t ZONE_GROUP_RECORD_SIZE = 92;
constexpr uint32_t ZONE_CONVEX_VOLUME_SIZE = 360;
constexpr uint32_t ZONE_OCCLUDER_RECORD_SIZE = 364;
constexpr uint32_t ZONE_PROBE_RECORD_SIZE = 208;
constexpr uint32_t ZONE_VOLUME_RECORD_SIZE = 8;
constexpr uint32_t ZONE_LIGHT_RECORD_SIZE = 92;
constexpr uint32_t ZONE_COLLISION_ENTRY_SIZE = 40;
constexpr uint32_t ZONE_INFO_BOX_SIZE = 24;
constexpr int32_t ZONE_PROBE_COEFFICIENTS = 48;

enum eZoneState : int32_t {
    ZONE_STATE_UNLOADED = 0,
    ZONE_STATE_LOAD_PENDING = 1,
    ZONE_STATE_UNLOADING = 2,
    ZONE_STATE_LOADED = 3,
};

// Model instance flags.
constexpr uint32_t ZONE_INSTANCE_PROP_MODEL = 1u << 0;
constexpr uint32_t ZONE_INSTANCE_DESTROYED = 1u << 1;
constexpr uint32_t ZONE_INSTANCE_DISTANCE_FROM_RADIUS = 1u << 3;
constexpr uint32_t ZONE_INSTANCE_FIXED_BODY = 1u << 5;
constexpr uint32_t ZONE_INSTANCE_HALF_NEAR = 1u << 6;
// Run-time flags.
constexpr uint32_t ZONE_RUNTIME_SPAWNED = 1u << 0;
constexpr uint32_t ZONE_RUNTIME_HIDDEN = 1u << 2;

struct tZoneRecord {
    char mName[ZONE_NAME_SIZE];
    float mBox[6];  // minimum x, y, z; maximum x, y, z
    uint32_t mMask;
    int32_t mState;
    int32_t mLoaded;
};

struct tModelInstanceRecord {
    char mInstanceName[ZONE_RECORD_NAME_SIZE];
    char mModelName[ZONE_RECORD_NAME_SIZE];
    float mScale[3];
    float mRotation[4];
    float mPosition[3];
    float mBox[6];
    float mSphereCentre[3];
    float mSphereRadius;
    uint32_t mFlags;
    float mStreamDistance;
    int32_t mGroupPlusOne;
    int32_t mPartnerCount;
    int32_t mPartner;
    uint32_t mRunTimeFlags;
    float mNearDistance;
    uint32_t mVolumeHashes[ZONE_MAX_VOLUME_HASHES];
    uint32_t mGroupKey;
};

struct tInstanceGroupRecord {
    int32_t mMemberCount;
    int32_t mMembers[ZONE_GROUP_MAX_MEMBERS];
    float mBox[6];
};

struct tConvexFace {
    float mNormal[3];
    float mDistance;
    int32_t mCornerCount;
    int32_t mCorners[ZONE_FACE_MAX_CORNERS];
};

struct tConvexVolume {
    float mBox[6];
    float mCentre[3];
    float mRadius;
    int32_t mFaceCount;
    float mCorners[ZONE_VOLUME_CORNERS][3];
    tConvexFace mFaces[ZONE_VOLUME_MAX_FACES];
};

// A point is inside when it is behind every face.
bool IsPointInConvexVolume(const tConvexVolume& volume, const float (&point)[3]);

struct tOccluderRecord {
    tConvexVolume mVolume;
    uint32_t mRenderWord;
};

struct tLightingProbeRecord {
    float mCoefficients[ZONE_PROBE_COEFFICIENTS];
    float mPosition[3];
    int32_t mLightIndex;
};

struct tVolumeRecord {
    uint32_t mNameHash;
    int32_t mInside;
};

struct tZoneLightRecord {
    char mName[ZONE_RECORD_NAME_SIZE];
    uint32_t mNameHash;
    float mPosition[3];
    float mColour[4];
    float mPacked;
    float mRadius;
    float mCopied;
    int32_t mColourOverride;
    int32_t mLightIndex;  // run time: the light manager's index, -1 none
};

struct tCollisionListEntry {
    char mName[ZONE_RECORD_NAME_SIZE];
    uint32_t mNameHash;
    uint32_t mGroupKey;
};

// A counted array of native records; owns its block.
template <typename T>
struct tZoneArray {
    T* mItems = nullptr;
    int32_t mCount = 0;

    tZoneArray() = default;
    tZoneArray(const tZoneArray&) = delete;
    tZoneArray& operator=(const tZoneArray&) = delete;
    ~tZoneArray() { Release(); }
    bool Allocate(int32_t count);
    void Release() {
        delete[] mItems;
        mItems = nullptr;
        mCount = 0;
    }
    T& operator[](int32_t index) { return mItems[index]; }
    const T& operator[](int32_t index) const { return mItems[index]; }
};

template <typename T>
bool tZoneArray<T>::Allocate(int32_t count) {
    Release();
    if (count <= 0) return true;
    mItems = new T[static_cast<uint32_t>(count)]();
    if (mItems == nullptr) return false;
    mCount = count;
    return true;
}

// What the zone code reads out of "ZONE_ORGANIZATION.big".
struct tZoneOrganisation {
    float mInfoBox[6] = {};
    bool mHasInfo = false;
    tZoneArray<tInstanceGroupRecord> mGroups;
    tZoneArray<tModelInstanceRecord> mInstances;
    tZoneArray<tModelInstanceRecord> mDynamicInstances;
    tZoneArray<tOccluderRecord> mOccluders;
    tZoneArray<tLightingProbeRecord> mProbes;
    tZoneArray<tConvexVolume> mLodControllers;
    tZoneArray<tConvexVolume> mVolumes;
    tZoneArray<tVolumeRecord> mVolumeRecords;
    tZoneArray<tZoneLightRecord> mLights;

    void Release();
};

// The zone list: "NumZones" (0 to 32) and "ZoneList", at least that many 132-byte records, each name
// terminated within its 64 bytes and a relative zone path. False (with a logged reason, the list left empty) otherwise.
bool ReadZoneList(cBigFile& archive, tZoneArray<tZoneRecord>* zones);

// The organisation archive's records. False (logged, everything released) when a count is negative or
// larger than its array entry, a name is unterminated, a name that becomes a path is not bare, or an
// index (group member, partner, group, corner) points outside its table.
bool ReadZoneOrganisation(cBigFile& organisation, tZoneOrganisation* out);

// The archive of a zone's collision inside "MERGED_COLLISION.big": "persistent.big", else
// "persistant.big". False (logged) when neither is there.
bool OpenPersistentCollision(cBigFile& mergedCollision, cBigFile* persistent);

// "_COLLISIONLIST_" of a collision archive: "persistent.big", else "persistant.big", inside it.
// False (logged, the list empty) when neither is there or the list is malformed.
bool ReadCollisionList(cBigFile& mergedCollision, tZoneArray<tCollisionListEntry>* list);

// A collision mesh entry of the persistent collision archive. The kit's own packing of these meshes
// has no reader here, so the entries hold a stored form of ours, little-endian: vertex count, triangle
// count and mesh flags (u32 each), the vertices (three floats each), then the triangles (three u32
// vertex indices each). The flags are those of a static mesh (1 static world, 0x20 meets dynamic
// props, 2 the camera, 4 decals, 8 the rest).
constexpr uint32_t ZONE_COLLISION_MESH_HEADER_SIZE = 12;
constexpr int32_t ZONE_COLLISION_MESH_MAX_ELEMENTS = 0x100000;
struct tZoneCollisionMesh {
    char mName[ZONE_RECORD_NAME_SIZE] = {};
    uint32_t mFlags = 0;
    int32_t mVertexCount = 0;
    int32_t mTriangleCount = 0;
    tZoneArray<float> mVertices;    // three a vertex
    tZoneArray<uint32_t> mIndices;  // three a triangle
};
// False (logged, the mesh empty) when the entry is missing, its counts disagree with its size or pass
// the limit, a vertex is not finite or an index names no vertex.
bool ReadCollisionMesh(cBigFile& persistent, const char* name, tZoneCollisionMesh* out);

// The instance's collision group key: its own when not 0, else the key of the list entry whose name
// hash is HashDataCrc("meshCOL_" + model name). False when neither gives one.
bool FindCollisionGroupKey(const tModelInstanceRecord& record, const tZoneArray<tCollisionListEntry>& list,
                           uint32_t* key);

enum eZoneModelSource : int32_t {
    ZONE_MODEL_INVALID = -1,
    ZONE_MODEL_ZONE_ENTRY = 0,  // entries of the zone archive
    ZONE_MODEL_FILE = 1,        // files of the data folders
};

// The model's archive and texture set names: "#w?N" in "data/models/weapons/", "#i?N" in
// "data/models/interactables/", flag bit 0 in "data/models/environment/props/", else the zone
// archive's entries "N.big" and "N.tex". ZONE_MODEL_INVALID for a name that is empty, a "#" name
// shorter than four characters or of an unknown folder, or one that is not bare.
eZoneModelSource GetZoneModelFileNames(const tModelInstanceRecord& record, char* model, char* texture, int32_t size);

// A name that becomes one part of a path: not empty, no folder separators, no "..", no drive colon.
bool IsBareZoneName(const char* name);
// A zone name, which names its file below the environment folder: bare parts joined by '/', none of
// them empty, "." or "..".
bool IsRelativeZonePath(const char* name);
