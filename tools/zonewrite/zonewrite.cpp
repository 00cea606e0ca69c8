// The zone writer: the stored layouts of the zone records, written little-endian field by field.
#include "tools/zonewrite/zonewrite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "tools/renderdata/renderdata.h"

namespace zonewrite {

namespace {

class cWriter {
public:
    explicit cWriter(uint32_t size) : mBytes(size, 0) {}
    void U32(uint32_t offset, uint32_t value) {
        for (int32_t i = 0; i < 4; ++i) mBytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void I32(uint32_t offset, int32_t value) { U32(offset, static_cast<uint32_t>(value)); }
    void F32(uint32_t offset, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        U32(offset, bits);
    }
    void Floats(uint32_t offset, const float* values, int32_t count) {
        for (int32_t i = 0; i < count; ++i) F32(offset + 4 * i, values[i]);
    }
    // Copies the whole field: the caller's record holds its terminator (or, for broken fixtures, not).
    void Name(uint32_t offset, const char* name, uint32_t size) { std::memcpy(&mBytes[offset], name, size); }
    tBytes Take() { return std::move(mBytes); }

private:
    tBytes mBytes;
};

void SetName(char* field, size_t size, const char* name) {
    // The record's name field: zero-filled behind the name, which is cut to fit with its terminator.
    std::memset(field, 0, size);
    std::snprintf(field, size, "%s", name);
}

template <typename T, typename F>
tBytes Concatenate(const std::vector<T>& records, F bytes) {
    tBytes out;
    for (const T& record : records) {
        const tBytes one = bytes(record);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

template <typename T, typename F>
void AddCounted(std::vector<tEntry>* entries, const char* countName, const char* arrayName,
                const std::vector<T>& records, F bytes) {
    if (records.empty()) return;
    entries->push_back({countName, CountBytes(static_cast<int32_t>(records.size()))});
    entries->push_back({arrayName, Concatenate(records, bytes)});
}

}  // namespace

tBytes CountBytes(int32_t count) {
    cWriter w(4);
    w.I32(0, count);
    return w.Take();
}

tBytes ZoneRecordBytes(const tZoneRecord& r) {
    cWriter w(ZONE_RECORD_SIZE);
    w.Name(0, r.mName, ZONE_NAME_SIZE);
    w.Floats(64, r.mBox, 6);
    w.U32(104, r.mMask);
    return w.Take();
}

tBytes InstanceBytes(const tModelInstanceRecord& r) {
    cWriter w(ZONE_INSTANCE_RECORD_SIZE);
    w.Name(0, r.mInstanceName, ZONE_RECORD_NAME_SIZE);
    w.Name(32, r.mModelName, ZONE_RECORD_NAME_SIZE);
    w.Floats(64, r.mScale, 3);
    w.Floats(76, r.mRotation, 4);
    w.Floats(92, r.mPosition, 3);
    w.Floats(104, r.mBox, 6);
    w.Floats(128, r.mSphereCentre, 3);
    w.F32(140, r.mSphereRadius);
    w.U32(144, r.mFlags);
    w.F32(148, r.mStreamDistance);
    w.I32(152, r.mGroupPlusOne);
    w.I32(156, r.mPartnerCount);
    w.I32(160, r.mPartner);
    w.F32(168, r.mNearDistance);
    for (int32_t i = 0; i < ZONE_MAX_VOLUME_HASHES; ++i) w.U32(172 + 4 * i, r.mVolumeHashes[i]);
    w.U32(196, r.mGroupKey);
    return w.Take();
}

tBytes GroupBytes(const tInstanceGroupRecord& r) {
    cWriter w(ZONE_GROUP_RECORD_SIZE);
    w.I32(0, r.mMemberCount);
    for (int32_t i = 0; i < ZONE_GROUP_MAX_MEMBERS; ++i) w.I32(4 + 4 * i, r.mMembers[i]);
    w.Floats(68, r.mBox, 6);
    return w.Take();
}

tBytes VolumeBytes(const tConvexVolume& v) {
    cWriter w(ZONE_CONVEX_VOLUME_SIZE);
    w.Floats(0, v.mBox, 6);
    w.Floats(24, v.mCentre, 3);
    w.F32(36, v.mRadius);
    w.I32(44, v.mFaceCount);
    for (int32_t c = 0; c < ZONE_VOLUME_CORNERS; ++c) w.Floats(48 + 12 * c, v.mCorners[c], 3);
    for (int32_t f = 0; f < ZONE_VOLUME_MAX_FACES; ++f) {
        const uint32_t at = 144 + 36 * f;
        w.Floats(at, v.mFaces[f].mNormal, 3);
        w.F32(at + 12, v.mFaces[f].mDistance);
        w.I32(at + 16, v.mFaces[f].mCornerCount);
        for (int32_t c = 0; c < ZONE_FACE_MAX_CORNERS; ++c) w.I32(at + 20 + 4 * c, v.mFaces[f].mCorners[c]);
    }
    return w.Take();
}

tBytes OccluderBytes(const tOccluderRecord& r) {
    tBytes out = VolumeBytes(r.mVolume);
    const tBytes word = CountBytes(static_cast<int32_t>(r.mRenderWord));
    out.insert(out.end(), word.begin(), word.end());
    return out;
}

tBytes ProbeBytes(const tLightingProbeRecord& r) {
    cWriter w(ZONE_PROBE_RECORD_SIZE);
    w.Floats(0, r.mCoefficients, ZONE_PROBE_COEFFICIENTS);
    w.Floats(192, r.mPosition, 3);
    return w.Take();
}

tBytes VolumeRecordBytes(const tVolumeRecord& r) {
    cWriter w(ZONE_VOLUME_RECORD_SIZE);
    w.U32(0, r.mNameHash);
    return w.Take();
}

tBytes LightBytes(const tZoneLightRecord& r) {
    cWriter w(ZONE_LIGHT_RECORD_SIZE);
    w.Name(0, r.mName, ZONE_RECORD_NAME_SIZE);
    w.U32(32, r.mNameHash);
    w.Floats(36, r.mPosition, 3);
    w.Floats(48, r.mColour, 4);
    w.F32(64, r.mPacked);
    w.F32(68, r.mRadius);
    w.F32(72, r.mCopied);
    w.I32(76, r.mColourOverride);
    return w.Take();
}

tBytes CollisionEntryBytes(const tCollisionListEntry& e) {
    cWriter w(ZONE_COLLISION_ENTRY_SIZE);
    w.Name(0, e.mName, ZONE_RECORD_NAME_SIZE);
    w.U32(32, e.mNameHash);
    w.U32(36, e.mGroupKey);
    return w.Take();
}

tZoneRecord MakeZoneRecord(const char* name, uint32_t mask) {
    tZoneRecord r{};
    SetName(r.mName, sizeof(r.mName), name);
    r.mMask = mask;
    return r;
}

tModelInstanceRecord MakeInstance(const char* instanceName, const char* modelName) {
    tModelInstanceRecord r{};
    SetName(r.mInstanceName, sizeof(r.mInstanceName), instanceName);
    SetName(r.mModelName, sizeof(r.mModelName), modelName);
    for (float& s : r.mScale) s = 1.0f;
    r.mRotation[3] = 1.0f;
    r.mPartner = -1;
    r.mStreamDistance = 100.0f;
    return r;
}

tCollisionListEntry MakeCollisionEntry(const char* meshName, const char* modelName, uint32_t groupKey) {
    tCollisionListEntry e{};
    SetName(e.mName, sizeof(e.mName), meshName);
    if (modelName != nullptr) {
        const std::string text = std::string("meshCOL_") + modelName;
        e.mNameHash = HashDataCrc(text.data(), text.size());
    }
    e.mGroupKey = groupKey;
    return e;
}

tConvexVolume MakeBoxVolume() {
    tConvexVolume v{};
    for (int i = 0; i < 3; ++i) {
        v.mBox[i] = -1.0f;
        v.mBox[i + 3] = 1.0f;
    }
    v.mRadius = std::sqrt(3.0f);
    for (int c = 0; c < ZONE_VOLUME_CORNERS; ++c)
        for (int axis = 0; axis < 3; ++axis) v.mCorners[c][axis] = (c >> axis) & 1 ? 1.0f : -1.0f;
    // +x, -x, +y, -y, +z, -z.
    const int32_t corners[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    v.mFaceCount = 6;
    for (int f = 0; f < 6; ++f) {
        v.mFaces[f].mNormal[f / 2] = (f % 2 == 0) ? 1.0f : -1.0f;
        v.mFaces[f].mDistance = -1.0f;
        v.mFaces[f].mCornerCount = 4;
        for (int c = 0; c < 4; ++c) v.mFaces[f].mCorners[c] = corners[f][c];
    }
    return v;
}

std::vector<tEntry> OrganisationEntries(const tZone& zone) {
    std::vector<tEntry> entries;
    cWriter info(64);
    info.Floats(0, zone.mInfoBox, 6);
    entries.push_back({"_ZONEINFO_", info.Take()});
    AddCounted(&entries, "NumModelInstGroups", "ModelInstGroups", zone.mGroups, GroupBytes);
    AddCounted(&entries, "NumModelInstance", "ModelInstanceArray", zone.mInstances, InstanceBytes);
    AddCounted(&entries, "NumModelInstance_Dynamic", "ModelInstanceArray_Dynamic", zone.mDynamicInstances,
               InstanceBytes);
    AddCounted(&entries, "NumOccluder", "OccluderArray2", zone.mOccluders, OccluderBytes);
    if (!zone.mProbes.empty()) entries.push_back({"_SHPROBEARRAY_", Concatenate(zone.mProbes, ProbeBytes)});
    AddCounted(&entries, "NumLODController", "LODControllerArray", zone.mLodControllers, VolumeBytes);
    AddCounted(&entries, "NumVolumeObj", "VolumeObjArray", zone.mVolumes, VolumeBytes);
    if (!zone.mVolumeRecords.empty())
        entries.push_back({"VolumeRecordArray", Concatenate(zone.mVolumeRecords, VolumeRecordBytes)});
    AddCounted(&entries, "NumLightObjects", "LightObjects", zone.mLights, LightBytes);
    return entries;
}

tBytes CollisionMeshBytes(const std::vector<float>& vertices, const std::vector<uint32_t>& indices, uint32_t flags) {
    const uint32_t vertexCount = static_cast<uint32_t>(vertices.size() / 3);
    const uint32_t triangleCount = static_cast<uint32_t>(indices.size() / 3);
    cWriter w(ZONE_COLLISION_MESH_HEADER_SIZE + 12 * vertexCount + 12 * triangleCount);
    w.U32(0, vertexCount);
    w.U32(4, triangleCount);
    w.U32(8, flags);
    uint32_t offset = ZONE_COLLISION_MESH_HEADER_SIZE;
    for (uint32_t i = 0; i < vertexCount * 3; ++i, offset += 4) w.F32(offset, vertices[i]);
    for (uint32_t i = 0; i < triangleCount * 3; ++i, offset += 4) w.U32(offset, indices[i]);
    return w.Take();
}

tBytes BoxCollisionMesh(const float (&low)[3], const float (&high)[3], uint32_t flags) {
    std::vector<float> vertices;
    for (uint32_t corner = 0; corner < 8; ++corner) {
        vertices.push_back((corner & 1) ? high[0] : low[0]);
        vertices.push_back((corner & 2) ? high[1] : low[1]);
        vertices.push_back((corner & 4) ? high[2] : low[2]);
    }
    // Two triangles a face, wound outwards.
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return CollisionMeshBytes(vertices, indices, flags);
}

std::vector<tEntry> CollisionEntries(const tZone& zone) {
    std::vector<tEntry> entries;
    entries.push_back({"_COLLISIONLIST_", Concatenate(zone.mCollision, CollisionEntryBytes)});
    std::set<std::string> meshes;
    for (const tCollisionListEntry& e : zone.mCollision) {
        const std::string name(e.mName, strnlen(e.mName, sizeof(e.mName)));
        if (name.empty() || !meshes.insert(name).second) continue;
        const tEntry* given = nullptr;
        for (const tEntry& mesh : zone.mCollisionMeshes)
            if (mesh.mName == name) given = &mesh;
        static constexpr float UNIT_LOW[3] = {-0.5f, 0.0f, -0.5f}, UNIT_HIGH[3] = {0.5f, 1.0f, 0.5f};
        entries.push_back({name, given != nullptr
                                     ? given->mBytes
                                     : BoxCollisionMesh(UNIT_LOW, UNIT_HIGH, SAMPLE_COLLISION_MESH_FLAGS)});
    }
    return entries;
}

bool ZoneEntries(const tZone& zone, std::vector<tEntry>* entries) {
    entries->clear();
    tBytes organisation;
    if (!MakeArchiveImage(OrganisationEntries(zone), &organisation)) return false;
    entries->push_back({"ZONE_ORGANIZATION.big", std::move(organisation)});
    if (zone.mHasCollision) {
        tBytes persistent;
        tBytes merged;
        if (!MakeArchiveImage(CollisionEntries(zone), &persistent)) return false;
        const char* name = zone.mOldPersistentName ? "persistant.big" : "persistent.big";
        if (!MakeArchiveImage({{name, std::move(persistent)}}, &merged)) return false;
        entries->push_back({"MERGED_COLLISION.big", std::move(merged)});
    }
    for (int32_t part = 0; part < zone.mCommonTextureParts; ++part) {
        char name[32];
        if (part == 0)
            std::snprintf(name, sizeof(name), "COMMON_TEXTURE.tex");
        else
            std::snprintf(name, sizeof(name), "COMMON_TEXTURE%d.tex", part);
        entries->push_back(
            {name, zone.mCommonTextureSet.empty() ? tBytes(32, static_cast<uint8_t>(part)) : zone.mCommonTextureSet});
    }
    entries->insert(entries->end(), zone.mExtraEntries.begin(), zone.mExtraEntries.end());
    return true;
}

bool WriteZoneList(const std::string& path, const std::vector<tZoneRecord>& zones) {
    return WriteArchive(path, {{"NumZones", CountBytes(static_cast<int32_t>(zones.size()))},
                               {"ZoneList", Concatenate(zones, ZoneRecordBytes)}});
}

bool WriteZone(const std::string& path, const tZone& zone) {
    std::vector<tEntry> entries;
    return ZoneEntries(zone, &entries) && WriteArchive(path, entries);
}

namespace {
tEntry ModelEntry(const std::string& name, const renderdata::tModelFile& model) {
    tBytes image;
    renderdata::MakeModelImage(model, &image);
    return {name + ".big", image};
}
// A texture archive of one texture of the stated size (packed, so the files stay small while the
// textures take their full size once made). Its bytes are zeros, not an image, so the shelves draw with
// the missing texture: an image would stream its levels, and a reload released while a movie plays frees
// level memory inside the movie's region.
tEntry SampleTextures(const std::string& file, const std::string& texture, uint32_t size) {
    tBytes image;
    MakeArchiveImage({{texture, tBytes(size, 0), 1}}, &image);
    return {file, image};
}
tEntry TextureSetEntry(const std::string& file, const std::vector<renderdata::tNamedImage>& textures) {
    tBytes image;
    renderdata::MakeTextureSetImage(textures, &image);
    return {file, image};
}

// The model's bounds over all its meshes.
void ModelBounds(const renderdata::tModelFile& model, float (&lo)[3], float (&hi)[3]) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        lo[axis] = model.mMeshes.empty() ? 0.0f : model.mMeshes[0].mBoxMin[axis];
        hi[axis] = model.mMeshes.empty() ? 0.0f : model.mMeshes[0].mBoxMax[axis];
        for (const renderdata::tModelMeshFile& mesh : model.mMeshes) {
            lo[axis] = std::min(lo[axis], mesh.mBoxMin[axis]);
            hi[axis] = std::max(hi[axis], mesh.mBoxMax[axis]);
        }
    }
}

// One instance of the model at the position, turned a quarter about the vertical when asked, with its
// box and sphere around the placed bounds.
tModelInstanceRecord PlacedInstance(const char* instance, const std::string& modelName,
                                    const renderdata::tModelFile& model, const float (&position)[3], bool turned) {
    tModelInstanceRecord record = MakeInstance(instance, modelName.c_str());
    float lo[3], hi[3];
    ModelBounds(model, lo, hi);
    if (turned) {
        // (x, z) becomes (z, -x).
        const float x[2] = {lo[0], hi[0]}, z[2] = {lo[2], hi[2]};
        lo[0] = z[0];
        hi[0] = z[1];
        lo[2] = -x[1];
        hi[2] = -x[0];
        record.mRotation[1] = std::sqrt(0.5f);
        record.mRotation[3] = std::sqrt(0.5f);
    }
    float radius = 0.0f;
    for (int32_t axis = 0; axis < 3; ++axis) {
        record.mPosition[axis] = position[axis];
        record.mBox[axis] = position[axis] + lo[axis];
        record.mBox[axis + 3] = position[axis] + hi[axis];
        record.mSphereCentre[axis] = position[axis] + (lo[axis] + hi[axis]) / 2.0f;
        radius += (hi[axis] - lo[axis]) * (hi[axis] - lo[axis]) / 4.0f;
    }
    record.mSphereRadius = std::sqrt(radius);
    record.mStreamDistance = 400.0f;
    return record;
}

// The room's instances, all in the first zone.
void AddCameraRoom(tZone& zone) {
    const std::vector<renderdata::tSampleLevelModel> models = renderdata::SampleLevelModels();
    for (const renderdata::tSampleLevelModel& model : models) {
        zone.mExtraEntries.push_back(ModelEntry(model.mName, model.mModel));
        zone.mExtraEntries.push_back(TextureSetEntry(model.mName + ".tex", model.mTextures));
    }
    for (const tSampleRoomPlacement& placement : SAMPLE_ROOM_PLACEMENTS)
        for (const renderdata::tSampleLevelModel& model : models)
            if (model.mName == placement.mModel)
                zone.mInstances.push_back(PlacedInstance(placement.mInstance, model.mName, model.mModel,
                                                         placement.mPosition, placement.mTurned));
}

// The room's point lights over the props the camera sees: a steady warm one by the crates, one of
// flicker type 1 by the glass case and one of type 3 by the right shelf; and a row of SH probes.
void AddRoomLights(tZone& zone) {
    struct tSampleLight {
        const char* mName;
        float mPosition[3];
        float mColour[4];
        float mRadius;
        int32_t mFlicker;
    };
    const tSampleLight lights[] = {
        {"room_light_crates", {-2.5f, 2.5f, 2.0f}, {1.0f, 0.55f, 0.25f, 1.0f}, 5.0f, 0},
        {"room_light_case", {3.0f, 2.5f, 1.0f}, {0.3f, 0.5f, 1.0f, 1.0f}, 4.0f, 1},
        {"room_light_shelf", {5.0f, 2.5f, 7.5f}, {1.0f, 0.2f, 0.2f, 1.0f}, 4.0f, 3},
    };
    for (const tSampleLight& light : lights) {
        tZoneLightRecord record{};
        std::snprintf(record.mName, sizeof(record.mName), "%s", light.mName);
        record.mNameHash = HashName(light.mName);
        std::memcpy(record.mPosition, light.mPosition, sizeof(record.mPosition));
        std::memcpy(record.mColour, light.mColour, sizeof(record.mColour));
        record.mPacked = 1.0f;
        record.mRadius = light.mRadius;
        record.mColourOverride = light.mFlicker;
        record.mLightIndex = -1;
        zone.mLights.push_back(record);
    }
    // Each probe a scaled copy of a soft sky: brighter to the left, dimmer to the right.
    const float scales[] = {1.4f, 1.0f, 0.6f};
    for (int32_t p = 0; p < 3; ++p) {
        tLightingProbeRecord probe{};
        for (int32_t i = 0; i < ZONE_PROBE_COEFFICIENTS; ++i) {
            const int32_t row = (i % 16) / 4, column = i % 4;
            probe.mCoefficients[i] = row == 3 && column == 3 ? 0.4f * scales[p] : (row == column ? 0.02f : 0.0f);
        }
        const float position[3] = {-5.0f + 5.0f * static_cast<float>(p), 1.0f, 5.0f};
        std::memcpy(probe.mPosition, position, sizeof(position));
        probe.mLightIndex = -1;
        zone.mProbes.push_back(probe);
    }
}
}  // namespace

// Half the width of the camera room's floor model.
constexpr float SAMPLE_ROOM_HALF_WIDTH = 10.0f;
// How far the first zone's ground reaches in front of its box (towards -z): under the lawn's rows.
constexpr float SAMPLE_FIRST_GROUND_FRONT = 30.0f;

namespace {
// The drawn top of a zone's ground: the floor's slab over the ground's extent, its top at 0, in the
// instance "<name>" of the model of that name; around the camera room's floor, which draws its own,
// when the ground holds the room.
void AddDrawnGround(tZone& zone, const std::string& name, const float (&low)[3], const float (&high)[3],
                    bool aroundRoom) {
    using tBox = std::pair<std::array<float, 6>, int32_t>;
    constexpr float TOP = 0.0f, BOTTOM = -0.1f, R = SAMPLE_ROOM_HALF_WIDTH;
    std::vector<tBox> boxes;
    const auto add = [&boxes](float x0, float z0, float x1, float z1) {
        if (x1 > x0 && z1 > z0) boxes.push_back({{x0, BOTTOM, z0, x1, TOP, z1}, 0});
    };
    if (aroundRoom) {
        add(low[0], low[2], high[0], -R);
        add(low[0], R, high[0], high[2]);
        add(low[0], -R, -R, R);
        add(R, -R, high[0], R);
    } else {
        add(low[0], low[2], high[0], high[2]);
    }
    const renderdata::tModelFile model = renderdata::SampleLitBoxes(name, {"level_floor"}, boxes);
    for (const renderdata::tSampleLevelModel& floor : renderdata::SampleLevelModels()) {
        if (floor.mName != "level_floor") continue;
        zone.mExtraEntries.push_back(ModelEntry(name, model));
        zone.mExtraEntries.push_back(TextureSetEntry(name + ".tex", floor.mTextures));
    }
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    zone.mInstances.push_back(PlacedInstance(name.c_str(), name, model, origin, false));
}
}  // namespace

const tSampleRoomPlacement SAMPLE_ROOM_PLACEMENTS[SAMPLE_ROOM_INSTANCES] = {
    {"room_floor", "level_floor", {0.0f, 0.0f, 0.0f}, false},
    {"room_wall_back", "level_wall", {0.0f, 0.0f, 10.0f}, false},
    {"room_wall_left", "level_wall", {-10.0f, 0.0f, 0.0f}, true},
    {"room_wall_right", "level_wall", {10.0f, 0.0f, 0.0f}, true},
    {"room_crate_01", "level_crate", {-3.0f, 0.0f, 3.0f}, false},
    {"room_crate_02", "level_crate", {-1.8f, 0.0f, 3.4f}, true},
    {"room_crate_03", "level_crate", {-2.5f, 1.0f, 3.2f}, false},
    {"room_shelf_01", "level_shelf", {-6.0f, 0.0f, 9.0f}, false},
    {"room_shelf_02", "level_shelf", {5.0f, 0.0f, 9.0f}, false},
    {"room_glasscase", "level_glasscase", {3.0f, 0.0f, 2.0f}, false},
    {"room_mirror", "level_mirror", {0.0f, 0.5f, 9.85f}, false},
};

// Each zone has a crate, a barrel (a prop model from the props folder) and a row of shelves whose
// textures are 2 MB at full detail and 128 KB at low detail: together more than the streaming
// texture heap holds, so that a run streams them by distance, runs short of texture memory and
// reloads the far ones at low detail. Every zone carries the render sample data's common texture set;
// the first also holds the room the main-menu camera looks into.
bool WriteSampleLevel(const std::string& root, const std::string& folder) {
    const std::string base = root + "/data/models/environment/";
    const char* names[] = {"zone_a", "zone_b", "zone_c"};
    std::vector<tZoneRecord> records;
    for (int32_t z = 0; z < 3; ++z) {
        tZoneRecord record = MakeZoneRecord((folder + "/" + names[z]).c_str(), 1u << z);
        const float box[6] = {z * 100.0f, 0.0f, 0.0f, z * 100.0f + 100.0f, 50.0f, 100.0f};
        std::memcpy(record.mBox, box, sizeof(box));
        records.push_back(record);

        tZone zone;
        std::memcpy(zone.mInfoBox, box, sizeof(box));
        tModelInstanceRecord crate = MakeInstance("crate_01", "crate");
        crate.mPosition[0] = z * 100.0f + 50.0f;
        tModelInstanceRecord barrel = MakeInstance("barrel_01", "barrel");
        barrel.mFlags = ZONE_INSTANCE_PROP_MODEL;
        zone.mInstances = {crate, barrel};
        // A dynamic instance: the zone hands it to the props as an item, placed above the ground.
        tModelInstanceRecord loose = MakeInstance("loose_crate", "SampleCrate");
        // The first zone's crate stands within the props' update radius of the menu camera, off to the
        // side of its view, so that the running game updates it (and loads its sound bank) from the start.
        const float loosePosition[3] = {z == 0 ? 16.0f : z * 100.0f + 30.0f, 2.0f, z == 0 ? 2.0f : 30.0f};
        std::memcpy(loose.mPosition, loosePosition, sizeof(loosePosition));
        loose.mStreamDistance = 400.0f;
        zone.mDynamicInstances = {loose};
        zone.mExtraEntries = {ModelEntry("crate", renderdata::SampleLevelCrate("crate_diffuse")),
                              TextureSetEntry("crate.tex", {renderdata::SampleWoodTexture("crate_diffuse")})};
        for (int32_t i = 0; i < SAMPLE_SHELVES_PER_ZONE; ++i) {
            char instance[32], model[32];
            std::snprintf(instance, sizeof(instance), "shelf_%02d", i);
            std::snprintf(model, sizeof(model), "shelf_%d_%d", z, i);
            tModelInstanceRecord shelf = MakeInstance(instance, model);
            const float x = z * 100.0f + 10.0f + 10.0f * static_cast<float>(i), y = 0.0f, depth = 50.0f;
            const float position[3] = {x, y, depth};
            std::memcpy(shelf.mPosition, position, sizeof(position));
            std::memcpy(shelf.mSphereCentre, position, sizeof(position));
            shelf.mSphereRadius = 2.0f;
            const float shelfBox[6] = {x - 2.0f, 0.0f, depth - 2.0f, x + 2.0f, 4.0f, depth + 2.0f};
            std::memcpy(shelf.mBox, shelfBox, sizeof(shelfBox));
            shelf.mStreamDistance = 400.0f;
            shelf.mNearDistance = 80.0f;
            zone.mInstances.push_back(shelf);
            const std::string texture = std::string(model) + "_diffuse";
            zone.mExtraEntries.push_back(ModelEntry(model, renderdata::SampleLevelShelf(texture)));
            zone.mExtraEntries.push_back(SampleTextures(std::string(model) + ".tex", texture, 2u << 20));
            zone.mExtraEntries.push_back(SampleTextures(std::string(model) + "_LOD.tex", texture, 128u << 10));
        }
        if (z == 0) AddCameraRoom(zone);
        if (z == 0) AddRoomLights(zone);
        zone.mCollision = {MakeCollisionEntry("crate_col", "crate", 7), MakeCollisionEntry("ground_col", nullptr, 0)};
        // The zone's ground: a slab whose top is the zone's floor at height 0, drawn where it lies. The
        // first zone's reaches under the whole camera room, whose floor runs from -10 m on both axes
        // (the players start at the room's middle, and what walks there must stand on something), and
        // in front of the zone under the lawn's rows.
        const float groundLow[3] = {box[0] - (z == 0 ? SAMPLE_ROOM_HALF_WIDTH : 0.0f), -1.0f,
                                    box[2] - (z == 0 ? SAMPLE_FIRST_GROUND_FRONT : 0.0f)},
                    groundHigh[3] = {box[3], 0.0f, box[5]};
        zone.mCollisionMeshes = {{"ground_col", BoxCollisionMesh(groundLow, groundHigh, SAMPLE_COLLISION_MESH_FLAGS)}};
        AddDrawnGround(zone, std::string(names[z]) + "_ground", groundLow, groundHigh, z == 0);
        zone.mCommonTextureParts = 1;
        if (!renderdata::MakeCommonTextureSet(&zone.mCommonTextureSet)) return false;
        if (!WriteZone(base + folder + "/" + names[z] + ".big", zone)) return false;
    }
    // The barrel is a prop model: its files are in the props folder.
    if (!renderdata::WriteModelFile(base + "props/barrel.big", renderdata::SampleLevelCrate("barrel_diffuse")))
        return false;
    if (!renderdata::WriteTextureSet(base + "props/barrel.tex", {renderdata::SampleWoodTexture("barrel_diffuse")}))
        return false;
    return WriteZoneList(base + folder + "/zonelist.big", records);
}

// The zone-mask bit that every minigame's arena mask holds.
constexpr uint32_t SAMPLE_ARENA_MINIGAMES_ZONE_BIT = 0x200u;

bool WriteSampleArena(const std::string& root) {
    const std::string base = root + "/data/models/environment/";
    tZoneRecord record = MakeZoneRecord((std::string(SAMPLE_ARENA_FOLDER) + "/stand").c_str(), 1u);
    const float box[6] = {-50.0f, -1.0f, -50.0f, 50.0f, 30.0f, 50.0f};
    std::memcpy(record.mBox, box, sizeof(box));
    tZone zone;
    std::memcpy(zone.mInfoBox, box, sizeof(box));
    // The floor of the sample level's models, and the stand the main-menu camera looks at.
    const renderdata::tSampleLevelModel stand = renderdata::SampleArenaStand();
    std::vector<renderdata::tSampleLevelModel> models = {stand};
    for (const renderdata::tSampleLevelModel& model : renderdata::SampleLevelModels())
        if (model.mName == "level_floor") models.push_back(model);
    for (const renderdata::tSampleLevelModel& model : models) {
        zone.mExtraEntries.push_back(ModelEntry(model.mName, model.mModel));
        zone.mExtraEntries.push_back(TextureSetEntry(model.mName + ".tex", model.mTextures));
    }
    const float floorAt[3] = {0.0f, 0.0f, 0.0f};
    zone.mInstances.push_back(PlacedInstance("arena_floor", models.back().mName, models.back().mModel, floorAt, false));
    zone.mInstances.push_back(
        PlacedInstance(SAMPLE_ARENA_STAND_INSTANCE, stand.mName, stand.mModel, SAMPLE_ARENA_STAND_POSITION, false));
    zone.mCollision = {MakeCollisionEntry("ground_col", nullptr, 0)};
    const float groundLow[3] = {box[0], -1.0f, box[2]}, groundHigh[3] = {box[3], 0.0f, box[5]};
    zone.mCollisionMeshes = {{"ground_col", BoxCollisionMesh(groundLow, groundHigh, SAMPLE_COLLISION_MESH_FLAGS)}};
    zone.mCommonTextureParts = 1;
    if (!renderdata::MakeCommonTextureSet(&zone.mCommonTextureSet)) return false;
    if (!WriteZone(base + SAMPLE_ARENA_FOLDER + "/stand.big", zone)) return false;
    if (!WriteZoneList(base + SAMPLE_ARENA_FOLDER + "/zonelist.big", {record})) return false;
    // The minigame arena (ARENA_MINIGAMES) stands in the same zone: its mask bit is the one every
    // minigame's zone mask keeps.
    tZoneRecord minigames =
        MakeZoneRecord((std::string(SAMPLE_ARENA_FOLDER) + "/stand").c_str(), SAMPLE_ARENA_MINIGAMES_ZONE_BIT);
    std::memcpy(minigames.mBox, box, sizeof(box));
    return WriteZoneList(base + SAMPLE_ARENA_FOLDER + "/zonelist_minigames.big", {minigames});
}

int Run(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "arena") == 0) {
        if (WriteSampleArena(argv[2])) return 0;
        std::fprintf(stderr, "zonewrite: cannot write the sample arena under %s\n", argv[2]);
        return 1;
    }
    if (argc != 4 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr,
                     "usage: zonewrite sample <data root> <level folder>\n       zonewrite arena <data root>\n");
        return 2;
    }
    if (!IsBareZoneName(argv[3])) {
        std::fprintf(stderr, "zonewrite: the level folder must be a bare name\n");
        return 2;
    }
    if (!WriteSampleLevel(argv[2], argv[3])) {
        std::fprintf(stderr, "zonewrite: cannot write the sample level under %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace zonewrite
