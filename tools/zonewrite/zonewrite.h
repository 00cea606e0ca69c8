// zonewrite: writes zone list files and zone archives from native zone records, in the stored layout
// the game's zone readers take. The tests build their valid and broken fixtures with it, and the
// command line writes a small sample level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/common/ai/zonemanager/zonefile.h"
#include "tools/bigpack/bigpack.h"

namespace zonewrite {

using tBytes = std::vector<uint8_t>;

using bigpack::tEntry;

// Stored forms of single records; the bytes that are not read are zero.
tBytes CountBytes(int32_t count);
tBytes ZoneRecordBytes(const tZoneRecord& record);
tBytes InstanceBytes(const tModelInstanceRecord& record);
tBytes GroupBytes(const tInstanceGroupRecord& record);
tBytes VolumeBytes(const tConvexVolume& volume);
tBytes OccluderBytes(const tOccluderRecord& record);
tBytes ProbeBytes(const tLightingProbeRecord& record);
tBytes VolumeRecordBytes(const tVolumeRecord& record);
tBytes LightBytes(const tZoneLightRecord& record);
tBytes CollisionEntryBytes(const tCollisionListEntry& entry);

// Records with their names set and everything else neutral (scale 1, identity rotation, partner -1).
tZoneRecord MakeZoneRecord(const char* name, uint32_t mask);
tModelInstanceRecord MakeInstance(const char* instanceName, const char* modelName);
tCollisionListEntry MakeCollisionEntry(const char* meshName, const char* modelName, uint32_t groupKey);
// A collision mesh entry in the zone's stored form: the counts and flags, the vertices, the triangles.
tBytes CollisionMeshBytes(const std::vector<float>& vertices, const std::vector<uint32_t>& indices, uint32_t flags);
// The closed box between the corners as a collision mesh of twelve triangles.
tBytes BoxCollisionMesh(const float (&low)[3], const float (&high)[3], uint32_t flags);
// The flags of a static mesh that is static world, meets dynamic props and stops the cameras' casts.
constexpr uint32_t SAMPLE_COLLISION_MESH_FLAGS = 0x23;
// The closed box -1 .. 1 as a convex volume (an occluder's, say): corner c has x, y, z = +1 where bits
// 0, 1, 2 of c are set; the six faces face outwards and wind counter-clockwise seen from outside, so
// an edge that two faces share runs one way in each.
tConvexVolume MakeBoxVolume();

// A zone's contents. A count entry is written for every list that has records.
struct tZone {
    float mInfoBox[6] = {};
    std::vector<tInstanceGroupRecord> mGroups;
    std::vector<tModelInstanceRecord> mInstances;
    std::vector<tModelInstanceRecord> mDynamicInstances;
    std::vector<tOccluderRecord> mOccluders;
    std::vector<tLightingProbeRecord> mProbes;
    std::vector<tConvexVolume> mLodControllers;
    std::vector<tConvexVolume> mVolumes;
    std::vector<tVolumeRecord> mVolumeRecords;
    std::vector<tZoneLightRecord> mLights;
    // The collision list and one mesh entry per distinct name (its bytes from mCollisionMeshes, else a
    // unit box); no collision archive at all when mHasCollision is off.
    bool mHasCollision = true;
    bool mOldPersistentName = false;  // "persistant.big"
    std::vector<tCollisionListEntry> mCollision;
    std::vector<tEntry> mCollisionMeshes;
    int32_t mCommonTextureParts = 0;    // "COMMON_TEXTURE.tex", "COMMON_TEXTURE1.tex", ...
    tBytes mCommonTextureSet;           // each part's bytes; empty: a few filler bytes
    std::vector<tEntry> mExtraEntries;  // more entries of the zone archive (model files)
};

std::vector<tEntry> OrganisationEntries(const tZone& zone);
std::vector<tEntry> CollisionEntries(const tZone& zone);
// The zone archive's entries; nested archives are built in memory.
bool ZoneEntries(const tZone& zone, std::vector<tEntry>* entries);

// Archives are written by the archive packer's library.
using bigpack::MakeArchiveImage;
using bigpack::WriteArchive;
bool WriteZoneList(const std::string& path, const std::vector<tZoneRecord>& zones);
bool WriteZone(const std::string& path, const tZone& zone);

// The sample level: a zone list of three zones under <root>/data/models/environment/<folder>/, each
// with a crate, a barrel, this many shelves and its drawn ground, and in the first the room the
// main-menu camera looks into, of that many instances.
constexpr int32_t SAMPLE_SHELVES_PER_ZONE = 8;
constexpr int32_t SAMPLE_GROUND_INSTANCES = 1;
constexpr int32_t SAMPLE_ROOM_INSTANCES = 11;
bool WriteSampleLevel(const std::string& root, const std::string& folder);
// The room in front of the fixed main-menu camera (at (0, 1.7, -8), looking along +z): a floor, three
// walls, crates, two shelves and the glass case. Each instance places one of the render data's sample
// level models at the position, turned a quarter about the vertical when asked ((x, z) becomes (z, -x)).
struct tSampleRoomPlacement {
    const char* mInstance;
    const char* mModel;
    float mPosition[3];
    bool mTurned;
};
extern const tSampleRoomPlacement SAMPLE_ROOM_PLACEMENTS[SAMPLE_ROOM_INSTANCES];

// The sample arena (ARENA_STADIUM): its zone list "arena_stadium/zonelist.big" of one zone, "stand", under
// <root>/data/models/environment/: a floor and, ahead of the main-menu camera, the stand whose instance
// name ("__tapes_") gives it the sprite crowd's sheets.
constexpr const char* SAMPLE_ARENA_FOLDER = "arena_stadium";
constexpr const char* SAMPLE_ARENA_STAND_INSTANCE = "__tapes_stand";
constexpr float SAMPLE_ARENA_STAND_POSITION[3] = {0.0f, 0.0f, 2.0f};
bool WriteSampleArena(const std::string& root);

// The command line; 0 on success, 1 on a failure, 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace zonewrite
