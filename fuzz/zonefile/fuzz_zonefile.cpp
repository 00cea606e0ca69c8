// Fuzz target of the zone file readers: arbitrary bytes as a zone list, an organisation archive and a
// collision archive, and as a zone archive whose nested organisation and collision are read too.
// Whatever is accepted must stay inside the limits the readers promise, and the zone's lights and probes
// go through a light manager of small capacity: ids stay in its pools and removal in any order empties
// them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/bigfile.h"
#include "source/common/ai/zonemanager/zonefile.h"
#include "source/common/render/protolightmanager.h"

namespace {

using fuzzsupport::Check;

// Fills the manager from the zone's lights and probes, runs one update, then empties it again. The
// counts kept here are the model that the manager's own counters are checked against.
void ThroughLightManager(const tZoneOrganisation& zone) {
    constexpr int32_t CAPACITY = 4;
    cProtoLightManager lights(CAPACITY);
    int32_t ids[CAPACITY] = {};
    int32_t count = 0;
    for (int32_t l = 0; l < zone.mLights.mCount; ++l) {
        const tZoneLightRecord& record = zone.mLights[l];
        tLightDesc desc;
        desc.mNameHash = record.mNameHash;
        desc.mPosition = COORD3(record.mPosition[0], record.mPosition[1], record.mPosition[2]);
        desc.mBaseColour = COORD4(record.mColour[0], record.mColour[1], record.mColour[2], record.mColour[3]);
        desc.mParameter = record.mPacked;
        desc.mRange = record.mRadius;
        desc.mFlickerType = record.mColourOverride;
        const int32_t id = lights.AddLight(desc);
        // A refusal is -1. A light is taken only while fewer than CAPACITY are held, and since
        // this check comes before the store below, ids cannot be overrun.
        Check(id == -1 || (id >= 0 && id < CAPACITY && count < CAPACITY));
        if (id != -1) ids[count++] = id;
        // Called with a refused light's -1 as well, so building the constant set has to cope with
        // an id that names no light.
        lights.BuildLightConstantSet(id);
    }
    int32_t probes = 0;
    for (int32_t p = 0; p < zone.mProbes.mCount; ++p) {
        MATRIX44 matrices[3];
        // The record holds three matrices as one flat run of 48 values: element 5 of matrix 2 is
        // coefficient 37.
        for (int32_t m = 0; m < 3; ++m)
            for (int32_t i = 0; i < 16; ++i) matrices[m].m[i] = zone.mProbes[p].mCoefficients[16 * m + i];
        const tLightingProbeRecord& probe = zone.mProbes[p];
        const int32_t id = lights.AddSHProbe(COORD3(probe.mPosition[0], probe.mPosition[1], probe.mPosition[2]), matrices);
        Check(id == -1 || (id >= 0 && id < MAX_SH_PROBES));
        if (id != -1) ++probes;
    }
    Check(lights.GetProbeCount() == probes);
    lights.Update(1.0f / 60.0f);
    // Every other light first, each removed twice (the second changes nothing), then the rest.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = pass; i < count; i += 2) {
            // With four lights the order is 0, 2, 1, 3, so the pools are left with gaps between
            // live lights before they run empty.
            lights.RemoveLight(ids[i]);
            lights.RemoveLight(ids[i]);
        }
    Check(lights.GetLightCount() == 0);
    // Goes over every possible id from the top down, not just those given out, so removing an
    // empty probe slot has to be harmless too.
    for (int32_t id = MAX_SH_PROBES - 1; id >= 0; --id) lights.RemoveSHProbe(id);
    Check(lights.GetProbeCount() == 0);
}

// Reads the archive as an organisation and checks each index in it against the array it points
// into. A refused archive must leave no half-read instances or groups behind.
void ReadOrganisation(cBigFile& archive) {
    tZoneOrganisation zone;
    if (!ReadZoneOrganisation(archive, &zone)) {
        Check(zone.mInstances.mCount == 0 && zone.mGroups.mCount == 0);
        return;
    }
    Check(zone.mInstances.mCount <= ZONE_MAX_INSTANCES);
    for (int32_t g = 0; g < zone.mGroups.mCount; ++g) {
        Check(zone.mGroups[g].mMemberCount >= 0 && zone.mGroups[g].mMemberCount <= ZONE_GROUP_MAX_MEMBERS);
        for (int32_t m = 0; m < zone.mGroups[g].mMemberCount; ++m) {
            const int32_t member = zone.mGroups[g].mMembers[m];
            // A member with the streamed prop bit is no index into the instances, so only members
            // without the bit are held to the instance count.
            Check(member >= 0 && ((member & ZONE_STREAMED_PROP_BIT) != 0 || member < zone.mInstances.mCount));
        }
    }
    for (int32_t i = 0; i < zone.mInstances.mCount; ++i) {
        const tModelInstanceRecord& r = zone.mInstances[i];
        // The terminator must lie within the field itself, or code that uses the name as a C
        // string would run on into the next fields.
        Check(std::memchr(r.mInstanceName, 0, sizeof(r.mInstanceName)) != nullptr);
        // The value is one more than the group's index: 0 means no group and mCount names the last
        // group, which is why the upper bound is inclusive.
        Check(r.mGroupPlusOne >= 0 && r.mGroupPlusOne <= zone.mGroups.mCount);
        char model[256];
        char texture[256];
        // Both buffers have the same size, so the one size passed holds for each of them.
        Check(GetZoneModelFileNames(r, model, texture, sizeof(model)) != ZONE_MODEL_INVALID);
    }
    for (int32_t o = 0; o < zone.mOccluders.mCount; ++o) {
        const tConvexVolume& v = zone.mOccluders[o].mVolume;
        Check(v.mFaceCount >= 0 && v.mFaceCount <= ZONE_VOLUME_MAX_FACES);
        for (int32_t f = 0; f < v.mFaceCount; ++f)
            for (int32_t c = 0; c < v.mFaces[f].mCornerCount; ++c)
                Check(v.mFaces[f].mCorners[c] >= 0 && v.mFaces[f].mCorners[c] < ZONE_VOLUME_CORNERS);
        // Any point will do: the call is there to walk the faces and corners just checked, and its
        // result is not used.
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        IsPointInConvexVolume(v, origin);
    }
    // The two arrays run in parallel, one record to each volume, so unequal counts would leave one
    // without its partner.
    Check(zone.mVolumes.mCount == zone.mVolumeRecords.mCount);
    ThroughLightManager(zone);
}

// Reads the collision list first, because its names are the keys under which the meshes are looked
// up in the nested persistent archive.
void ReadCollision(cBigFile& archive) {
    tZoneArray<tCollisionListEntry> list;
    if (!ReadCollisionList(archive, &list)) return;
    for (int32_t e = 0; e < list.mCount; ++e) Check(IsBareZoneName(list[e].mName));
    uint32_t key = 0;
    // The record is zeroed and given a model name only, enough to run the key search over the
    // list. Whether a key is found does not matter here.
    tModelInstanceRecord record{};
    std::strcpy(record.mModelName, "crate");
    FindCollisionGroupKey(record, list, &key);
    cBigFile persistent;
    if (!OpenPersistentCollision(archive, &persistent)) return;
    for (int32_t e = 0; e < list.mCount; ++e) {
        tZoneCollisionMesh mesh;
        // A listed name may have no readable mesh. That refusal is allowed, so the loop goes on
        // with the next entry.
        if (!ReadCollisionMesh(persistent, list[e].mName, &mesh)) continue;
        // Three indices to a triangle. With no vertices no index can pass the check, so an
        // accepted mesh with triangles must have vertices too.
        for (int32_t i = 0; i < mesh.mTriangleCount * 3; ++i)
            Check(mesh.mIndices[i] < static_cast<uint32_t>(mesh.mVertexCount));
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so the quiet start is not repeated for each
// one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is caught.
    std::vector<uint8_t> image(data, data + size);
    // Declared after the image whose memory it is given, so it is destroyed first. The nested
    // archives below come later still and go before their parent.
    cBigFile archive;
    if (!archive.SetBuffer(nullptr, image.data(), image.size(), false, false)) return 0;
    tZoneArray<tZoneRecord> zones;
    if (ReadZoneList(archive, &zones)) {
        Check(zones.mCount >= 0 && zones.mCount <= ZONE_MAX_ZONES);
        for (int32_t z = 0; z < zones.mCount; ++z) Check(IsRelativeZonePath(zones[z].mName));
    }
    // The same archive is offered to each reader in turn, since the input does not say what kind
    // it is. A refusal by one does not stop the others.
    ReadOrganisation(archive);
    ReadCollision(archive);
    cBigFile organisation;
    if (organisation.OpenNested(&archive, "ZONE_ORGANIZATION.big")) ReadOrganisation(organisation);
    cBigFile collision;
    if (collision.OpenNested(&archive, "MERGED_COLLISION.big")) ReadCollision(collision);
    return 0;
}
