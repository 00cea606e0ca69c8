// The zone file readers: every stored record is copied field by field into its native form after its
// entry was checked to hold it.
#include "source/common/ai/zonemanager/zonefile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

namespace {

// One entry's bytes, freed on leaving when the archive handed out a copy.
class cEntryBytes {
public:
    // A found entry whose data cannot be fetched stays Found but has size 0. The readers therefore
    // refuse it as too small instead of treating it as absent.
    cEntryBytes(cBigFile& archive, const char* name) {
        int32_t index = -1;
        if (!archive.FindFile(name, &index) || index < 0) return;
        mFound = true;
        // Ownership is asked both before and after the fetch, and either yes makes this object
        // free the bytes. Otherwise mData belongs to the archive, which must then outlive this
        // object.
        const bool copied = archive.IsFileDataCopied(index);
        mData = static_cast<const uint8_t*>(archive.GetFileData(index, &mSize));
        mCopied = copied || archive.IsFileDataCopied(index);
        if (mData == nullptr) mSize = 0;
    }
    ~cEntryBytes() {
        if (mCopied) delete[] mData;
    }
    // A copy would share mData and free the same block twice.
    cEntryBytes(const cEntryBytes&) = delete;
    cEntryBytes& operator=(const cEntryBytes&) = delete;

    bool Found() const { return mFound; }
    const uint8_t* Data() const { return mData; }
    uint32_t Size() const { return mSize; }

private:
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    bool mFound = false;
    bool mCopied = false;
};

// Assembles the value byte by byte, lowest first, so p needs no alignment and the host's byte
// order does not matter: 04 01 00 00 gives 4 + 256 = 260.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
float F32(const uint8_t* p) {
    const uint32_t bits = U32(p);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
void Floats(const uint8_t* p, float* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = F32(p + 4 * i);
}
// False when the field holds no terminator.
bool Name(const uint8_t* p, char* out, int32_t size) {
    // Searches just the field's own bytes, so a name that fills the field is refused instead of
    // running on into the next one. A 32-byte field holds at most 31 characters.
    const void* end = std::memchr(p, 0, static_cast<size_t>(size));
    if (end == nullptr) return false;
    std::memcpy(out, p, static_cast<size_t>(size));
    return true;
}

// Returns false whatever is passed, so a caller can log and fail in one return statement.
bool Refuse(const char* what, const char* entry) {
    dbLog("ERROR: zone file refused: %s (%s)\n", what, entry);
    return false;
}

// A count entry: absent gives 0 (and found false); present must hold one value of at least 0.
bool ReadCount(cBigFile& archive, const char* name, int32_t* count, bool* found) {
    *count = 0;
    cEntryBytes bytes(archive, name);
    if (found != nullptr) *found = bytes.Found();
    if (!bytes.Found()) return true;
    // A longer entry is accepted and its first four bytes are the count.
    if (bytes.Size() < 4) return Refuse("count entry too small", name);
    const int32_t value = I32(bytes.Data());
    if (value < 0) return Refuse("negative count", name);
    *count = value;
    return true;
}

// A counted array entry: `count` records of `recordSize` read by `read`. An absent array is empty.
template <typename T, typename Reader>
bool ReadArray(cBigFile& archive, const char* name, int32_t count, uint32_t recordSize, tZoneArray<T>* out,
               Reader read) {
    // Emptied before any check, so a refusal or an absent entry leaves no records from an earlier
    // read.
    out->Release();
    if (count == 0) return true;
    cEntryBytes bytes(archive, name);
    // The stored count may be above 0 here while out->mCount stays 0. Callers must loop over
    // mCount, not over the count they passed in.
    if (!bytes.Found()) return true;
    // The product is taken in 64 bits because a stored count can overflow 32: 30,000,000 records
    // of 208 bytes are 6,240,000,000 bytes, which would wrap to 1,945,032,704. Bytes past the last
    // record are ignored.
    if (static_cast<uint64_t>(count) * recordSize > bytes.Size()) return Refuse("array shorter than its count", name);
    if (!out->Allocate(count)) return Refuse("out of memory", name);
    for (int32_t i = 0; i < count; ++i)
        if (!read(bytes.Data() + static_cast<size_t>(i) * recordSize, &(*out)[i])) {
            // One bad record discards the whole array, so callers do not see a partly filled one.
            out->Release();
            return Refuse("malformed record", name);
        }
    return true;
}

template <typename T, typename Reader>
bool ReadCountedArray(cBigFile& archive, const char* countName, const char* arrayName, uint32_t recordSize,
                      tZoneArray<T>* out, Reader read) {
    int32_t count = 0;
    // A refused count returns before ReadArray runs, so out is not emptied here.
    // ReadZoneOrganisation releases everything beforehand.
    if (!ReadCount(archive, countName, &count, nullptr)) return false;
    return ReadArray(archive, arrayName, count, recordSize, out, read);
}

// The offsets are those of the stored 208-byte record, not of the native struct. Bytes 188 to 195
// and 200 to 207 are not copied, which is why the group key sits at 196 and not right after the
// hashes.
bool ReadInstance(const uint8_t* p, tModelInstanceRecord* r) {
    if (!Name(p, r->mInstanceName, ZONE_RECORD_NAME_SIZE) || !Name(p + 32, r->mModelName, ZONE_RECORD_NAME_SIZE))
        return false;
    Floats(p + 64, r->mScale, 3);
    Floats(p + 76, r->mRotation, 4);
    Floats(p + 92, r->mPosition, 3);
    Floats(p + 104, r->mBox, 6);
    Floats(p + 128, r->mSphereCentre, 3);
    r->mSphereRadius = F32(p + 140);
    r->mFlags = U32(p + 144);
    r->mStreamDistance = F32(p + 148);
    // One-based: 0 means no group and 1 means mGroups[0]. The range is checked later in
    // CheckReferences, once the number of groups is known.
    r->mGroupPlusOne = I32(p + 152);
    r->mPartnerCount = I32(p + 156);
    r->mPartner = I32(p + 160);
    r->mRunTimeFlags = U32(p + 164);
    r->mNearDistance = F32(p + 168);
    for (int32_t i = 0; i < ZONE_MAX_VOLUME_HASHES; ++i) r->mVolumeHashes[i] = U32(p + 172 + 4 * i);
    r->mGroupKey = U32(p + 196);
    return true;
}

bool ReadGroup(const uint8_t* p, tInstanceGroupRecord* r) {
    r->mMemberCount = I32(p);
    // Later loops over mMembers run to this count, so it must fit the 16 slots. The slots are all
    // copied, but those past the count are not checked and must not be used as indices.
    if (r->mMemberCount < 0 || r->mMemberCount > ZONE_GROUP_MAX_MEMBERS) return false;
    for (int32_t i = 0; i < ZONE_GROUP_MAX_MEMBERS; ++i) r->mMembers[i] = I32(p + 4 + 4 * i);
    Floats(p + 68, r->mBox, 6);
    return true;
}

// The stored form fills 360 bytes: 48 of header, eight corners of 12 bytes up to 144, then six
// faces of 36. The word at 40 is skipped.
bool ReadVolume(const uint8_t* p, tConvexVolume* r) {
    Floats(p, r->mBox, 6);
    Floats(p + 24, r->mCentre, 3);
    r->mRadius = F32(p + 36);
    r->mFaceCount = I32(p + 44);
    if (r->mFaceCount < 0 || r->mFaceCount > ZONE_VOLUME_MAX_FACES) return false;
    for (int32_t c = 0; c < ZONE_VOLUME_CORNERS; ++c) Floats(p + 48 + 12 * c, r->mCorners[c], 3);
    for (int32_t f = 0; f < ZONE_VOLUME_MAX_FACES; ++f) {
        const uint8_t* face = p + 144 + 36 * f;
        tConvexFace& out = r->mFaces[f];
        Floats(face, out.mNormal, 3);
        out.mDistance = F32(face + 12);
        out.mCornerCount = I32(face + 16);
        for (int32_t c = 0; c < ZONE_FACE_MAX_CORNERS; ++c) out.mCorners[c] = I32(face + 20 + 4 * c);
        // Face slots past mFaceCount are copied but not validated, so their corner counts and
        // indices may hold anything. Code that walks the faces must stop at mFaceCount.
        if (f >= r->mFaceCount) continue;
        if (out.mCornerCount < 0 || out.mCornerCount > ZONE_FACE_MAX_CORNERS) return false;
        // The corners in use index mCorners of the volume, so each must be 0 to 7.
        for (int32_t c = 0; c < out.mCornerCount; ++c)
            if (out.mCorners[c] < 0 || out.mCorners[c] >= ZONE_VOLUME_CORNERS) return false;
    }
    return true;
}

bool ReadOccluder(const uint8_t* p, tOccluderRecord* r) {
    if (!ReadVolume(p, &r->mVolume)) return false;
    // The extra word follows directly after the 360 bytes of the embedded volume.
    r->mRenderWord = U32(p + ZONE_CONVEX_VOLUME_SIZE);
    return true;
}

bool ReadProbe(const uint8_t* p, tLightingProbeRecord* r) {
    // 48 floats take 192 bytes, which puts the position at 192. The last four bytes of the record
    // are not read.
    Floats(p, r->mCoefficients, ZONE_PROBE_COEFFICIENTS);
    Floats(p + 192, r->mPosition, 3);
    // The index is run-time state and starts as none, whatever the file holds.
    r->mLightIndex = -1;
    return true;
}

bool ReadVolumeRecord(const uint8_t* p, tVolumeRecord* r) {
    r->mNameHash = U32(p);
    // The second stored word is not read; the inside state starts at 0 on each load.
    r->mInside = 0;
    return true;
}

bool ReadLight(const uint8_t* p, tZoneLightRecord* r) {
    if (!Name(p, r->mName, ZONE_RECORD_NAME_SIZE)) return false;
    r->mNameHash = U32(p + 32);
    Floats(p + 36, r->mPosition, 3);
    Floats(p + 48, r->mColour, 4);
    r->mPacked = F32(p + 64);
    r->mRadius = F32(p + 68);
    r->mCopied = F32(p + 72);
    r->mColourOverride = I32(p + 76);
    r->mLightIndex = -1;
    return true;
}

bool ReadCollisionEntry(const uint8_t* p, tCollisionListEntry* r) {
    // Returning false here makes ReadArray refuse the whole collision list, not just this entry.
    if (!Name(p, r->mName, ZONE_RECORD_NAME_SIZE) || !IsBareZoneName(r->mName)) return false;
    r->mNameHash = U32(p + 32);
    r->mGroupKey = U32(p + 36);
    return true;
}

// State and loaded flag are set here rather than read, so a fresh list starts with its zones
// unloaded. Bytes 88 to 103 and those from 108 on are not copied.
bool ReadZoneRecord(const uint8_t* p, tZoneRecord* r) {
    if (!Name(p, r->mName, ZONE_NAME_SIZE) || !IsRelativeZonePath(r->mName)) return false;
    Floats(p + 64, r->mBox, 6);
    r->mMask = U32(p + 104);
    r->mState = ZONE_STATE_UNLOADED;
    r->mLoaded = 0;
    return true;
}

// Accepts a plain index or a streamed prop. 0x40000005 passes as definition 5; 0x40010000 fails
// because its low part is 0x10000. Callers must test the bit before indexing mInstances, as a
// passing value may lie far outside it.
bool IsInstanceReference(int32_t index, int32_t instanceCount) {
    if (index >= 0 && index < instanceCount) return true;
    // A streamed prop definition: bit 30 with a 16-bit index.
    return index >= 0 && (index & ZONE_STREAMED_PROP_BIT) != 0 && (index & ~ZONE_STREAMED_PROP_BIT) <= 0xFFFF;
}

// Needs the groups and instances both loaded, since each refers to the other. Only members below
// mMemberCount are looked at.
bool CheckReferences(const tZoneOrganisation& zone) {
    const int32_t instances = zone.mInstances.mCount;
    for (int32_t g = 0; g < zone.mGroups.mCount; ++g)
        for (int32_t m = 0; m < zone.mGroups[g].mMemberCount; ++m)
            if (!IsInstanceReference(zone.mGroups[g].mMembers[m], instances))
                return Refuse("group member outside the instances", "ModelInstGroups");
    for (int32_t i = 0; i < instances; ++i) {
        const tModelInstanceRecord& r = zone.mInstances[i];
        // The upper bound is inclusive because the value is one-based: with 3 groups, 3 names
        // mGroups[2] and 4 is refused.
        if (r.mGroupPlusOne < 0 || r.mGroupPlusOne > zone.mGroups.mCount)
            return Refuse("instance group outside the groups", "ModelInstanceArray");
        // -1 stands for no partner.
        if (r.mPartner != -1 && !IsInstanceReference(r.mPartner, instances))
            return Refuse("detail partner outside the instances", "ModelInstanceArray");
        char model[256];
        char texture[256];
        // The names are built just to learn whether they can be and are then dropped. An instance
        // that passes will give valid file names when it is loaded with buffers of this size.
        if (GetZoneModelFileNames(r, model, texture, sizeof(model)) == ZONE_MODEL_INVALID)
            return Refuse("model name cannot name a file", r.mModelName);
    }
    return true;
}

bool AppendName(char* out, int32_t size, const char* folder, const char* name, const char* extension) {
    // snprintf returns the length it wanted to write, so a result of size or more means the text
    // was cut. That is a failure, as a shortened path could name a different file.
    const int written = std::snprintf(out, static_cast<size_t>(size), "%s%s%s", folder, name, extension);
    return written >= 0 && written < size;
}

}  // namespace

// Each face is a plane with its normal pointing outward. With normal (1, 0, 0) and distance -5, x
// = 4 gives -1 and is inside, while x = 5 gives 0 and is outside. A volume with no faces contains
// every point.
bool IsPointInConvexVolume(const tConvexVolume& volume, const float (&point)[3]) {
    for (int32_t f = 0; f < volume.mFaceCount && f < ZONE_VOLUME_MAX_FACES; ++f) {
        const tConvexFace& face = volume.mFaces[f];
        const float side =
            face.mNormal[0] * point[0] + face.mNormal[1] * point[1] + face.mNormal[2] * point[2] + face.mDistance;
        // Written as a negated "less than" so that a NaN also counts as outside; testing side >= 0
        // would let it through.
        if (!(side < 0.0f)) return false;
    }
    return true;
}

bool IsBareZoneName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr || std::strchr(name, ':') != nullptr)
        return false;
    // Refuses two dots anywhere, so "a..b" fails too. A single "." passes, which is why
    // IsRelativeZonePath tests for it separately.
    return std::strstr(name, "..") == nullptr;
}

// Splits at '/' and holds each part to the bare name rule: "city/block1" is checked as "city" and
// then "block1". A backslash or colon fails within its part.
bool IsRelativeZonePath(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    char part[ZONE_NAME_SIZE];
    const char* start = name;
    for (;;) {
        const char* end = std::strchr(start, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
        // An empty part comes from a leading, trailing or doubled slash, so "/city" and "city/"
        // are both refused. The upper bound keeps the part and its terminator inside the buffer.
        if (length == 0 || length >= sizeof(part)) return false;
        std::memcpy(part, start, length);
        part[length] = '\0';
        if (!IsBareZoneName(part) || std::strcmp(part, ".") == 0) return false;
        if (end == nullptr) return true;
        start = end + 1;
    }
}

void tZoneOrganisation::Release() {
    // mInfoBox keeps its old numbers; they mean something only while mHasInfo is true.
    mHasInfo = false;
    mGroups.Release();
    mInstances.Release();
    mDynamicInstances.Release();
    mOccluders.Release();
    mProbes.Release();
    mLodControllers.Release();
    mVolumes.Release();
    mVolumeRecords.Release();
    mLights.Release();
}

bool ReadZoneList(cBigFile& archive, tZoneArray<tZoneRecord>* zones) {
    zones->Release();
    int32_t count = 0;
    bool found = false;
    if (!ReadCount(archive, "NumZones", &count, &found)) return false;
    // ReadCount accepts an absent entry as 0, so the found flag is what tells a missing count from
    // a level with no zones.
    if (!found) return Refuse("no zone count", "NumZones");
    if (count > ZONE_MAX_ZONES) return Refuse("more than 32 zones", "NumZones");
    if (count == 0) return true;
    // Unlike the zone's own lists, a missing or short zone list is no list at all.
    int32_t index = -1;
    // Takes the size from the archive's file information without fetching the data; an absent
    // entry counts as size 0. ReadArray alone would return success with an empty list for it.
    const uint64_t size = archive.FindFile("ZoneList", &index) ? archive.GetFileInfo(index).mUncompressedSize : 0;
    if (static_cast<uint64_t>(count) * ZONE_RECORD_SIZE > size)
        return Refuse("zone list shorter than its count", "ZoneList");
    return ReadArray(archive, "ZoneList", count, ZONE_RECORD_SIZE, zones, ReadZoneRecord);
}

bool ReadZoneOrganisation(cBigFile& organisation, tZoneOrganisation* out) {
    out->Release();
    {
        cEntryBytes info(organisation, "_ZONEINFO_");
        // The box is optional: an absent or short entry leaves mHasInfo false and is not an error.
        if (info.Found() && info.Size() >= ZONE_INFO_BOX_SIZE) {
            Floats(info.Data(), out->mInfoBox, 6);
            out->mHasInfo = true;
        }
    }
    // The chain stops at the first refusal. Arrays read before it are still filled at that point
    // and are dropped by the release at the end.
    bool ok = ReadCountedArray(organisation, "NumModelInstGroups", "ModelInstGroups", ZONE_GROUP_RECORD_SIZE,
                               &out->mGroups, ReadGroup) &&
              ReadCountedArray(organisation, "NumModelInstance", "ModelInstanceArray", ZONE_INSTANCE_RECORD_SIZE,
                               &out->mInstances, ReadInstance) &&
              ReadCountedArray(organisation, "NumModelInstance_Dynamic", "ModelInstanceArray_Dynamic",
                               ZONE_INSTANCE_RECORD_SIZE, &out->mDynamicInstances, ReadInstance) &&
              ReadCountedArray(organisation, "NumOccluder", "OccluderArray2", ZONE_OCCLUDER_RECORD_SIZE,
                               &out->mOccluders, ReadOccluder) &&
              ReadCountedArray(organisation, "NumLODController", "LODControllerArray", ZONE_CONVEX_VOLUME_SIZE,
                               &out->mLodControllers, ReadVolume) &&
              ReadCountedArray(organisation, "NumLightObjects", "LightObjects", ZONE_LIGHT_RECORD_SIZE, &out->mLights,
                               ReadLight);
    if (ok) {
        int32_t volumes = 0;
        // Shapes and records share one count, so mVolumes[i] and mVolumeRecords[i] describe the
        // same volume.
        ok = ReadCount(organisation, "NumVolumeObj", &volumes, nullptr) &&
             ReadArray(organisation, "VolumeObjArray", volumes, ZONE_CONVEX_VOLUME_SIZE, &out->mVolumes, ReadVolume) &&
             ReadArray(organisation, "VolumeRecordArray", volumes, ZONE_VOLUME_RECORD_SIZE, &out->mVolumeRecords,
                       ReadVolumeRecord);
        // Shapes and records go together: one without the other is no volume.
        if (ok && out->mVolumes.mCount != out->mVolumeRecords.mCount) {
            out->mVolumes.Release();
            out->mVolumeRecords.Release();
        }
    }
    if (ok) {
        cEntryBytes probes(organisation, "_SHPROBEARRAY_");
        // Probes have no count entry, so the count comes from the size: 500 bytes hold 2 records
        // of 208 and the remaining 84 are ignored. An absent entry has size 0 and gives no probes.
        const int32_t count = static_cast<int32_t>(probes.Size() / ZONE_PROBE_RECORD_SIZE);
        if (count > 0)
            ok = ReadArray(organisation, "_SHPROBEARRAY_", count, ZONE_PROBE_RECORD_SIZE, &out->mProbes, ReadProbe);
    }
    if (ok && (out->mInstances.mCount > ZONE_MAX_INSTANCES || out->mGroups.mCount > ZONE_MAX_INSTANCES ||
               out->mOccluders.mCount > ZONE_MAX_INSTANCES || out->mDynamicInstances.mCount > ZONE_MAX_INSTANCES))
        ok = Refuse("more records than 16-bit ids can name", "ZONE_ORGANIZATION.big");
    // Runs last because group members are read before the instances they point to, so they cannot
    // be checked while being read.
    if (ok) ok = CheckReferences(*out);
    if (!ok) out->Release();
    return ok;
}

bool OpenPersistentCollision(cBigFile& mergedCollision, cBigFile* persistent) {
    if (!persistent->OpenNested(&mergedCollision, "persistent.big") &&
        !persistent->OpenNested(&mergedCollision, "persistant.big"))
        return Refuse("no persistent archive", "MERGED_COLLISION.big");
    return true;
}

bool ReadCollisionList(cBigFile& mergedCollision, tZoneArray<tCollisionListEntry>* list) {
    list->Release();
    cBigFile persistent;
    if (!OpenPersistentCollision(mergedCollision, &persistent)) return false;
    // Declared after the archive so that it is destroyed first, as its bytes may belong to the
    // archive. The list itself holds copies and outlives both.
    cEntryBytes bytes(persistent, "_COLLISIONLIST_");
    const int32_t count = static_cast<int32_t>(bytes.Size() / ZONE_COLLISION_ENTRY_SIZE);
    // A missing entry, or one shorter than a single 40-byte record, gives an empty list and still
    // succeeds.
    if (count == 0) return true;
    return ReadArray(persistent, "_COLLISIONLIST_", count, ZONE_COLLISION_ENTRY_SIZE, list, ReadCollisionEntry);
}

bool ReadCollisionMesh(cBigFile& persistent, const char* name, tZoneCollisionMesh* out) {
    // Cleared before the first check, so an early refusal does not leave the previous mesh in
    // place.
    out->mVertices.Release();
    out->mIndices.Release();
    out->mVertexCount = out->mTriangleCount = 0;
    out->mFlags = 0;
    // The name is set even when the mesh is then refused, and is cut to 31 characters if longer.
    std::snprintf(out->mName, sizeof(out->mName), "%s", name != nullptr ? name : "");
    if (name == nullptr || name[0] == '\0') return Refuse("collision mesh without a name", "_COLLISIONLIST_");
    cEntryBytes bytes(persistent, name);
    if (!bytes.Found()) return Refuse("collision mesh missing", name);
    if (bytes.Size() < ZONE_COLLISION_MESH_HEADER_SIZE) return Refuse("collision mesh too small", name);
    const uint8_t* p = bytes.Data();
    const uint32_t vertices = U32(p);
    const uint32_t triangles = U32(p + 4);
    // Limiting the counts first keeps the later arithmetic in range: 0x100000 * 3 is 3,145,728,
    // which fits an int32_t. A mesh without vertices or triangles is refused as well.
    if (vertices == 0 || triangles == 0 || vertices > ZONE_COLLISION_MESH_MAX_ELEMENTS ||
        triangles > ZONE_COLLISION_MESH_MAX_ELEMENTS)
        return Refuse("collision mesh counts out of range", name);
    // The size must match exactly, unlike the record arrays, which allow trailing bytes. 8
    // vertices and 12 triangles need 12 + 96 + 144 = 252 bytes.
    const uint64_t expected = ZONE_COLLISION_MESH_HEADER_SIZE + 12ull * vertices + 12ull * triangles;
    if (expected != bytes.Size()) return Refuse("collision mesh size disagrees with its counts", name);
    const int32_t vertexValues = static_cast<int32_t>(vertices * 3);
    const int32_t indexValues = static_cast<int32_t>(triangles * 3);
    if (!out->mVertices.Allocate(vertexValues) || !out->mIndices.Allocate(indexValues))
        return Refuse("out of memory", name);
    const uint8_t* v = p + ZONE_COLLISION_MESH_HEADER_SIZE;
    for (int32_t i = 0; i < vertexValues; ++i) {
        out->mVertices[i] = F32(v + 4 * i);
        if (!std::isfinite(out->mVertices[i])) {
            out->mVertices.Release();
            out->mIndices.Release();
            return Refuse("collision mesh vertex not finite", name);
        }
    }
    // The triangles start right after the vertices: 8 vertices are 24 values, so 96 bytes further
    // on.
    const uint8_t* t = v + 4ull * vertexValues;
    for (int32_t i = 0; i < indexValues; ++i) {
        out->mIndices[i] = U32(t + 4 * i);
        if (out->mIndices[i] >= vertices) {
            out->mVertices.Release();
            out->mIndices.Release();
            return Refuse("collision mesh index past its vertices", name);
        }
    }
    // Flags and counts are set only once all the data has passed, so a nonzero mVertexCount means
    // a complete mesh.
    out->mFlags = U32(p + 8);
    out->mVertexCount = static_cast<int32_t>(vertices);
    out->mTriangleCount = static_cast<int32_t>(triangles);
    return true;
}

// The record's own key wins without a look at the list. On false, *key is left as it was.
bool FindCollisionGroupKey(const tModelInstanceRecord& record, const tZoneArray<tCollisionListEntry>& list,
                           uint32_t* key) {
    if (record.mGroupKey != 0) {
        *key = record.mGroupKey;
        return true;
    }
    // "meshCOL_" is 8 characters and the model name at most 31, so with the terminator the buffer
    // fits exactly and the hashed text is not cut.
    char name[8 + ZONE_RECORD_NAME_SIZE];
    std::snprintf(name, sizeof(name), "meshCOL_%s", record.mModelName);
    const uint32_t hash = HashDataCrc(name, std::strlen(name));
    // The first match wins if two entries share a hash, and its key is returned even when it is 0.
    for (int32_t i = 0; i < list.mCount; ++i)
        if (list[i].mNameHash == hash) {
            *key = list[i].mGroupKey;
            return true;
        }
    return false;
}

// A '#' prefix decides the folder before the prop flag is looked at. "#w1pistol" becomes
// "data/models/weapons/pistol.big" and ".tex", whatever the flags say.
eZoneModelSource GetZoneModelFileNames(const tModelInstanceRecord& record, char* model, char* texture, int32_t size) {
    const char* name = record.mModelName;
    const char* folder = nullptr;
    if (name[0] == '#') {
        // The prefix takes three characters, so four is the shortest that leaves a name. The third
        // character is skipped unread.
        if (std::strlen(name) < 4) return ZONE_MODEL_INVALID;
        if (name[1] == 'w')
            folder = "data/models/weapons/";
        else if (name[1] == 'i')
            folder = "data/models/interactables/";
        else
            return ZONE_MODEL_INVALID;
        name += 3;
    } else if ((record.mFlags & ZONE_INSTANCE_PROP_MODEL) != 0) {
        folder = "data/models/environment/props/";
    }
    // Checked after the prefix is removed, so the test covers exactly the text that is joined to
    // the folder.
    if (!IsBareZoneName(name)) return ZONE_MODEL_INVALID;
    // Both buffers must hold size bytes. On ZONE_MODEL_INVALID their contents must not be used, as
    // one may hold a cut name or not be written at all.
    if (!AppendName(model, size, folder != nullptr ? folder : "", name, ".big") ||
        !AppendName(texture, size, folder != nullptr ? folder : "", name, ".tex"))
        return ZONE_MODEL_INVALID;
    // Without a folder the two names are entries to look up in the zone archive, not paths on
    // disk.
    return folder != nullptr ? ZONE_MODEL_FILE : ZONE_MODEL_ZONE_ENTRY;
}
