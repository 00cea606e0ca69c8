// The zone file readers over archives written by the zone writer: the stored layout read back field
// by field, the naming rules of model files, the collision list, and malformed files refused.
#include "source/common/ai/zonemanager/zonefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

using zonewrite::tBytes;
using zonewrite::tEntry;

// An archive image held for the reader.
class cImage {
public:
    // Takes the entries through the writer and hands the finished image to the archive. The checks
    // are EXPECT because gtest's fatal ASSERT macros return from the function and cannot be used
    // in a constructor, so a failed build is reported and the test body still runs.
    explicit cImage(const std::vector<tEntry>& entries) {
        EXPECT_TRUE(zonewrite::MakeArchiveImage(entries, &mBytes));
        EXPECT_TRUE(mArchive.SetBuffer("test.big", mBytes.data(), mBytes.size(), false, true));
    }
    cBigFile& Archive() { return mArchive; }

private:
    // The archive is given a pointer into this vector, so it is declared first: members are
    // destroyed in reverse order, and the bytes outlive mArchive. It must not be resized after
    // SetBuffer.
    tBytes mBytes;
    cBigFile mArchive;
};

// Returns a pointer into the caller's vector, good until entries are added or removed. An unknown
// name gives null.
tEntry* FindEntry(std::vector<tEntry>& entries, const char* name) {
    for (tEntry& entry : entries)
        if (entry.mName == name) return &entry;
    return nullptr;
}

// Overwrites four bytes in little-endian order whatever the host's byte order: 0x7FFFFFFF is
// stored as FF FF FF 7F. The caller must make sure that offset + 4 lies inside the vector.
void SetWord(tBytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A cube from -1 to 1 on each axis that passes the reader's checks, used both as an occluder and
// as a trigger volume, so a test can break one field of it.
tConvexVolume Cube() {
    tConvexVolume v{};
    for (int i = 0; i < 3; ++i) {
        v.mBox[i] = -1.0f;
        v.mBox[i + 3] = 1.0f;
    }
    v.mFaceCount = 6;
    for (int f = 0; f < 6; ++f) {
        // Faces come in pairs per axis: f / 2 picks the axis and an even f points to the positive
        // side. Face 3 gives axis 1 with -1, the face at y = -1. With mDistance at -1, normal
        // times point plus distance is 0 on the face: (-1)(-1) - 1 = 0.
        v.mFaces[f].mNormal[f / 2] = (f % 2 == 0) ? 1.0f : -1.0f;
        v.mFaces[f].mDistance = -1.0f;
        v.mFaces[f].mCornerCount = 4;
        // The remainder keeps the indices in 0 to 7: f = 5 with c = 3 gives 8 % 8 = 0. They are
        // valid indices for the range check, not the true corners of the face.
        for (int c = 0; c < 4; ++c) v.mFaces[f].mCorners[c] = (f + c) % 8;
    }
    return v;
}

// The valid baseline of the organisation tests. Its cross references must stay consistent, because
// the malformed cases change one thing and expect that change alone to cause the refusal. Adding
// an instance or a group here can turn an out-of-range case into a valid one.
zonewrite::tZone FullZone() {
    zonewrite::tZone zone;
    for (int i = 0; i < 6; ++i) zone.mInfoBox[i] = static_cast<float>(i);
    tModelInstanceRecord crate = zonewrite::MakeInstance("crate_01", "crate");
    crate.mFlags = ZONE_INSTANCE_FIXED_BODY | ZONE_INSTANCE_HALF_NEAR;
    crate.mStreamDistance = 55.5f;
    // Counted from one: 1 means mGroups[0]. With a single group in the zone, the value 2 is
    // already out of range, which the "group outside" case uses.
    crate.mGroupPlusOne = 1;
    crate.mPartnerCount = 1;
    // Counted from zero, unlike the group: this is the second instance, crate_01_hi. With two
    // instances the valid partners are 0 and 1.
    crate.mPartner = 1;
    crate.mNearDistance = 12.0f;
    crate.mVolumeHashes[0] = 0xABCD;
    crate.mGroupKey = 77;
    crate.mPosition[1] = 3.5f;
    zone.mInstances = {crate, zonewrite::MakeInstance("crate_01_hi", "crate_hi")};
    tInstanceGroupRecord group{};
    group.mMemberCount = 2;
    group.mMembers[0] = 0;
    // A member with this bit set is not an index into the instance list: 5 is accepted here
    // although the zone has two instances, while a plain member of 2 is refused in the malformed
    // cases.
    group.mMembers[1] = ZONE_STREAMED_PROP_BIT | 5;
    zone.mGroups = {group};
    zone.mDynamicInstances = {zonewrite::MakeInstance("bench_spawn", "bench")};
    zone.mOccluders = {tOccluderRecord{Cube(), 0x1234}};
    tLightingProbeRecord probe{};
    probe.mCoefficients[47] = 9.0f;
    probe.mPosition[2] = 4.0f;
    // Two records, because the count of probes is worked out from the size of their entry: 2 * 208
    // = 416 bytes must read back as 2.
    zone.mProbes = {probe, probe};
    zone.mVolumes = {Cube()};
    // Carries the same hash as the crate's mVolumeHashes[0] and index 0 for the one volume above.
    zone.mVolumeRecords = {tVolumeRecord{0xABCD, 0}};
    tZoneLightRecord light{};
    std::strcpy(light.mName, "lamp");
    light.mNameHash = 42;
    light.mRadius = 8.0f;
    light.mColourOverride = 1;
    zone.mLights = {light};
    return zone;
}

TEST(ZoneFile, OrganisationReadsBackEveryRecordField) {
    cImage image(zonewrite::OrganisationEntries(FullZone()));
    tZoneOrganisation zone;
    // ASSERT is used here and on the list counts that guard an index, so that a failed read or a
    // wrong count ends the test instead of reading past a list.
    ASSERT_TRUE(ReadZoneOrganisation(image.Archive(), &zone));
    EXPECT_TRUE(zone.mHasInfo);
    EXPECT_EQ(zone.mInfoBox[5], 5.0f);
    ASSERT_EQ(zone.mInstances.mCount, 2);
    const tModelInstanceRecord& crate = zone.mInstances[0];
    EXPECT_STREQ(crate.mInstanceName, "crate_01");
    EXPECT_STREQ(crate.mModelName, "crate");
    EXPECT_EQ(crate.mFlags, ZONE_INSTANCE_FIXED_BODY | ZONE_INSTANCE_HALF_NEAR);
    EXPECT_EQ(crate.mStreamDistance, 55.5f);
    EXPECT_EQ(crate.mGroupPlusOne, 1);
    EXPECT_EQ(crate.mPartner, 1);
    EXPECT_EQ(crate.mNearDistance, 12.0f);
    EXPECT_EQ(crate.mVolumeHashes[0], 0xABCDu);
    EXPECT_EQ(crate.mGroupKey, 77u);
    EXPECT_EQ(crate.mPosition[1], 3.5f);
    // FullZone never sets the rotation, so this 1 comes from MakeInstance and shows that a default
    // written by the helper survives the trip as well.
    EXPECT_EQ(crate.mRotation[3], 1.0f);
    ASSERT_EQ(zone.mGroups.mCount, 1);
    EXPECT_EQ(zone.mGroups[0].mMembers[1], ZONE_STREAMED_PROP_BIT | 5);
    EXPECT_EQ(zone.mDynamicInstances.mCount, 1);
    ASSERT_EQ(zone.mOccluders.mCount, 1);
    EXPECT_EQ(zone.mOccluders[0].mRenderWord, 0x1234u);
    EXPECT_EQ(zone.mOccluders[0].mVolume.mFaceCount, 6);
    ASSERT_EQ(zone.mProbes.mCount, 2);  // the entry's size over 208
    EXPECT_EQ(zone.mProbes[1].mCoefficients[47], 9.0f);
    EXPECT_EQ(zone.mProbes[1].mPosition[2], 4.0f);
    ASSERT_EQ(zone.mVolumes.mCount, 1);
    EXPECT_EQ(zone.mVolumeRecords[0].mNameHash, 0xABCDu);
    ASSERT_EQ(zone.mLights.mCount, 1);
    EXPECT_STREQ(zone.mLights[0].mName, "lamp");
    EXPECT_EQ(zone.mLights[0].mRadius, 8.0f);
    EXPECT_EQ(zone.mLights[0].mColourOverride, 1);

    // All three coordinates lie within -1 to 1. The next point leaves the cube on y alone: against
    // the +y face, 1.5 - 1 = 0.5 is on the outer side.
    EXPECT_TRUE(IsPointInConvexVolume(zone.mVolumes[0], {0.0f, 0.5f, -0.5f}));
    EXPECT_FALSE(IsPointInConvexVolume(zone.mVolumes[0], {0.0f, 1.5f, 0.0f}));
}

// An absent entry is not an error: the read succeeds and the list is empty. This differs from an
// entry that is present but malformed, which refuses the zone.
TEST(ZoneFile, MissingEntriesGiveEmptyLists) {
    std::vector<tEntry> entries = zonewrite::OrganisationEntries(FullZone());
    std::vector<tEntry> kept;
    for (tEntry& entry : entries)
        if (entry.mName == "NumOccluder") kept.push_back(entry);  // a count without its array
    // The kept count says 1 occluder, yet the list must come back with 0, so a count is not
    // believed when its array is absent.
    cImage image(kept);
    tZoneOrganisation zone;
    ASSERT_TRUE(ReadZoneOrganisation(image.Archive(), &zone));
    EXPECT_FALSE(zone.mHasInfo);
    EXPECT_EQ(zone.mInstances.mCount, 0);
    EXPECT_EQ(zone.mOccluders.mCount, 0);
    EXPECT_EQ(zone.mProbes.mCount, 0);
    EXPECT_EQ(zone.mLights.mCount, 0);
    EXPECT_EQ(zone.mVolumes.mCount, 0);
}

// Each case breaks one thing in an otherwise valid organisation archive.
TEST(ZoneFile, MalformedOrganisationsAreRefusedWhole) {
    using tRecordEdit = std::function<void(zonewrite::tZone&)>;
    using tByteEdit = std::function<void(std::vector<tEntry>&)>;
    // A case sets one of the two edits and leaves the other null. mRecords changes the zone before
    // it is written; mBytes changes the written entries, which is the way to reach stored counts
    // and entry sizes that do not follow from the lists in tZone.
    struct tCase {
        const char* mWhat;
        tRecordEdit mRecords;
        tByteEdit mBytes;
    };
    // The result is used without a null check, so the name must be one that OrganisationEntries
    // writes. Edits through it may resize an entry's bytes but must not add entries to the vector
    // while the pointer is held.
    const auto bytesOf = [](std::vector<tEntry>& e, const char* name) { return &FindEntry(e, name)->mBytes; };
    // The bad values sit close to the limits: 3 instances counted over 2 stored, member 2 where 0
    // and 1 exist, corner index 8 where 7 is the last, 17 members, 7 faces. The name cases fill
    // all 32 bytes with 'a' so that no terminator is left.
    const tCase cases[] = {
        {"negative count", nullptr,
         [&](std::vector<tEntry>& e) { SetWord(*bytesOf(e, "NumLightObjects"), 0, 0xFFFFFFFFu); }},
        {"count beyond its array", nullptr,
         [&](std::vector<tEntry>& e) { SetWord(*bytesOf(e, "NumModelInstance"), 0, 3); }},
        {"huge count", nullptr, [&](std::vector<tEntry>& e) { SetWord(*bytesOf(e, "NumOccluder"), 0, 0x7FFFFFFFu); }},
        {"short count entry", nullptr, [&](std::vector<tEntry>& e) { bytesOf(e, "NumModelInstGroups")->resize(2); }},
        {"unterminated instance name", nullptr,
         [&](std::vector<tEntry>& e) { std::memset(bytesOf(e, "ModelInstanceArray")->data(), 'a', 32); }},
        {"unterminated light name", nullptr,
         [&](std::vector<tEntry>& e) { std::memset(bytesOf(e, "LightObjects")->data(), 'a', 32); }},
        {"17 group members", [](zonewrite::tZone& z) { z.mGroups[0].mMemberCount = 17; }, nullptr},
        {"group member outside", [](zonewrite::tZone& z) { z.mGroups[0].mMembers[0] = 2; }, nullptr},
        {"negative group member", [](zonewrite::tZone& z) { z.mGroups[0].mMembers[0] = -5; }, nullptr},
        {"seven faces", [](zonewrite::tZone& z) { z.mOccluders[0].mVolume.mFaceCount = 7; }, nullptr},
        {"five corners", [](zonewrite::tZone& z) { z.mVolumes[0].mFaces[2].mCornerCount = 5; }, nullptr},
        {"corner index 8", [](zonewrite::tZone& z) { z.mOccluders[0].mVolume.mFaces[0].mCorners[3] = 8; }, nullptr},
        {"partner outside", [](zonewrite::tZone& z) { z.mInstances[0].mPartner = 9; }, nullptr},
        {"group outside", [](zonewrite::tZone& z) { z.mInstances[1].mGroupPlusOne = 2; }, nullptr},
        {"short # name", [](zonewrite::tZone& z) { std::strcpy(z.mInstances[0].mModelName, "#w?"); }, nullptr},
        {"unknown # folder", [](zonewrite::tZone& z) { std::strcpy(z.mInstances[0].mModelName, "#x?gun"); }, nullptr},
        {"model path", [](zonewrite::tZone& z) { std::strcpy(z.mInstances[0].mModelName, "../../etc"); }, nullptr},
        {"weapon path", [](zonewrite::tZone& z) { std::strcpy(z.mInstances[0].mModelName, "#w?a/b"); }, nullptr},
    };
    for (const tCase& c : cases) {
        // A fresh zone per case, so that no edit carries over into the next one. The order
        // matters: record edits, then writing, then byte edits on the result.
        zonewrite::tZone zone = FullZone();
        if (c.mRecords) c.mRecords(zone);
        std::vector<tEntry> entries = zonewrite::OrganisationEntries(zone);
        if (c.mBytes) c.mBytes(entries);
        cImage image(entries);
        tZoneOrganisation out;
        EXPECT_FALSE(ReadZoneOrganisation(image.Archive(), &out)) << c.mWhat;
        // The output must be empty even when the fault is in another list. With a negative light
        // count the instances and groups are well formed, and still none of them may be left in
        // the output.
        EXPECT_EQ(out.mInstances.mCount, 0) << c.mWhat;
        EXPECT_EQ(out.mGroups.mCount, 0) << c.mWhat;
    }
}

// Instance indices of global object ids are 16 bits: a zone with more instances is refused.
TEST(ZoneFile, MoreInstancesThanIdsCanNameAreRefused) {
    // 0x10000 is the smallest count that does not fit in 16 bits. The array is given its full
    // size, so the refusal cannot come from a count that exceeds its data.
    std::vector<tEntry> entries = {{"NumModelInstance", zonewrite::CountBytes(0x10000)},
                                   {"ModelInstanceArray", tBytes(0x10000u * ZONE_INSTANCE_RECORD_SIZE, 0)}};
    tBytes& bytes = entries[1].mBytes;
    for (uint32_t i = 0; i < 0x10000u; ++i) {
        // Makes the zeroed records presentable: a one-letter instance name at 0 and a one-letter
        // model name at 32, right after the 32-byte name field, both ended by the zeros that
        // follow. An empty model name would be invalid by itself.
        bytes[i * ZONE_INSTANCE_RECORD_SIZE] = 'a';
        bytes[i * ZONE_INSTANCE_RECORD_SIZE + 32] = 'm';
        SetWord(bytes, i * ZONE_INSTANCE_RECORD_SIZE + 160, 0xFFFFFFFFu);
    }
    cImage image(entries);
    tZoneOrganisation zone;
    EXPECT_FALSE(ReadZoneOrganisation(image.Archive(), &zone));
    EXPECT_EQ(zone.mInstances.mCount, 0);
}

TEST(ZoneFile, ModelFileNamesFollowTheFolderRules) {
    struct tCase {
        const char* mModel;
        uint32_t mFlags;
        eZoneModelSource mSource;
        const char* mFile;
        const char* mTexture;
    };
    // A # name loses its first three characters and goes to the folder its letter selects:
    // "#w?pistol" becomes weapons/pistol. Without a prefix, the prop flag selects the props
    // folder, and otherwise the name stays bare, as an entry of the zone's own archive. Empty
    // names, ".." and backslashes are invalid.
    const tCase cases[] = {
        {"#w?pistol", 0, ZONE_MODEL_FILE, "data/models/weapons/pistol.big", "data/models/weapons/pistol.tex"},
        {"#i_vending", 1, ZONE_MODEL_FILE, "data/models/interactables/vending.big",
         "data/models/interactables/vending.tex"},
        {"barrel", ZONE_INSTANCE_PROP_MODEL, ZONE_MODEL_FILE, "data/models/environment/props/barrel.big",
         "data/models/environment/props/barrel.tex"},
        {"wall_a", 0, ZONE_MODEL_ZONE_ENTRY, "wall_a.big", "wall_a.tex"},
        {"", 0, ZONE_MODEL_INVALID, "", ""},
        {"#w?", 0, ZONE_MODEL_INVALID, "", ""},
        {"..", ZONE_INSTANCE_PROP_MODEL, ZONE_MODEL_INVALID, "", ""},
        {"a\\b", 0, ZONE_MODEL_INVALID, "", ""},
    };
    for (const tCase& c : cases) {
        tModelInstanceRecord record = zonewrite::MakeInstance("i", c.mModel);
        record.mFlags = c.mFlags;
        char model[128] = {};
        char texture[128] = {};
        // One size is passed for both buffers, so model and texture must be equally long.
        EXPECT_EQ(GetZoneModelFileNames(record, model, texture, sizeof(model)), c.mSource) << c.mModel;
        // For an invalid name the return value is all that is checked; the empty strings in those
        // rows are placeholders.
        if (c.mSource == ZONE_MODEL_INVALID) continue;
        EXPECT_STREQ(model, c.mFile);
        EXPECT_STREQ(texture, c.mTexture);
    }
}

TEST(ZoneFile, CollisionListComesFromEitherPersistentNameAndGivesGroupKeys) {
    // Runs the same checks with both spellings of the inner archive's name. "persistant.big" is
    // spelled that way on purpose: it is the older name, and the reader has to find either.
    for (const bool oldName : {false, true}) {
        zonewrite::tZone zone;
        zone.mOldPersistentName = oldName;
        zone.mCollision = {zonewrite::MakeCollisionEntry("crate_col", "crate", 7),
                           zonewrite::MakeCollisionEntry("ground", nullptr, 0)};
        tBytes persistent;
        tBytes merged;
        // The list sits two archives deep: its entries form the persistent image, which is then
        // stored as the one entry of the merged image.
        ASSERT_TRUE(zonewrite::MakeArchiveImage(zonewrite::CollisionEntries(zone), &persistent));
        ASSERT_TRUE(
            zonewrite::MakeArchiveImage({{oldName ? "persistant.big" : "persistent.big", persistent}}, &merged));
        // Declared after merged, whose bytes it is given, so the archive goes away before them.
        cBigFile archive;
        ASSERT_TRUE(archive.SetBuffer("MERGED_COLLISION.big", merged.data(), merged.size(), false, true));
        tZoneArray<tCollisionListEntry> list;
        ASSERT_TRUE(ReadCollisionList(archive, &list)) << oldName;
        ASSERT_EQ(list.mCount, 2);
        EXPECT_STREQ(list[0].mName, "crate_col");

        uint32_t key = 0;
        // The instance is named "c", so the match is made on its model name, "crate", which is the
        // second name of the collision entry.
        EXPECT_TRUE(FindCollisionGroupKey(zonewrite::MakeInstance("c", "crate"), list, &key));
        EXPECT_EQ(key, 7u);
        tModelInstanceRecord own = zonewrite::MakeInstance("c", "crate");
        // A key of the instance's own wins over the list: 99 comes back although the entry for
        // "crate" holds 7.
        own.mGroupKey = 99;
        EXPECT_TRUE(FindCollisionGroupKey(own, list, &key));
        EXPECT_EQ(key, 99u);
        // No entry names "door", and the "ground" entry, which has no model, must not serve as a
        // match for everything.
        EXPECT_FALSE(FindCollisionGroupKey(zonewrite::MakeInstance("d", "door"), list, &key));
    }
    cImage empty({{"other.big", tBytes(4, 0)}});
    tZoneArray<tCollisionListEntry> list;
    // With neither spelling present the read fails, unlike the missing entries of an organisation,
    // which give empty lists.
    EXPECT_FALSE(ReadCollisionList(empty.Archive(), &list));
}

// A collision mesh entry comes through whole, or not at all: every malformed form is refused.
TEST(ZoneFile, CollisionMeshesAreReadWholeOrRefused) {
    const float low[3] = {-1.0f, 0.0f, -2.0f}, high[3] = {1.0f, 3.0f, 2.0f};
    const tBytes box = zonewrite::BoxCollisionMesh(low, high, 0x21);
    {
        cImage image({{"box", box}});
        tZoneCollisionMesh mesh;
        ASSERT_TRUE(ReadCollisionMesh(image.Archive(), "box", &mesh));
        EXPECT_EQ(mesh.mVertexCount, 8);
        EXPECT_EQ(mesh.mTriangleCount, 12);
        EXPECT_EQ(mesh.mFlags, 0x21u);
        // Vertices are stored as three floats in a row, so this is y of vertex 7, the last one. It
        // equals high[1], which shows that the vertices were read to the end.
        EXPECT_EQ(mesh.mVertices[3 * 7 + 1], 3.0f);
        EXPECT_STREQ(mesh.mName, "box");
    }
    // Works on a copy, so box stays valid for the other cases. Offset 0 holds the vertex count and
    // offset 4 the triangle count.
    const auto with = [&](uint32_t offset, uint32_t value) {
        tBytes bytes = box;
        for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // The indices follow the vertices: header size plus 8 vertices of 12 bytes, so header + 96.
    // Writing 8 there names a vertex one past the last, 7.
    const uint32_t firstIndex = ZONE_COLLISION_MESH_HEADER_SIZE + 8 * 12;
    // 0x80000000 is negative when read as a signed 32-bit count, and 0x7FC00000 is the bit pattern
    // of a float NaN.
    struct tCase {
        const char* mWhat;
        tBytes mBytes;
    } cases[] = {
        {"too small for its header", tBytes(8, 0)},
        {"more vertices than it holds", with(0, 9)},
        {"no triangles", with(4, 0)},
        {"a count past the limit", with(0, 0x80000000u)},
        {"a vertex that is not finite", with(ZONE_COLLISION_MESH_HEADER_SIZE, 0x7FC00000u)},
        {"an index past the vertices", with(firstIndex, 8)},
        {"trailing bytes",
         [&] {
             // A single extra byte is enough: the entry's size must match its counts exactly, not
             // merely be large enough for them.
             tBytes bytes = box;
             bytes.push_back(0);
             return bytes;
         }()},
    };
    for (const tCase& c : cases) {
        cImage image({{"bad", c.mBytes}});
        tZoneCollisionMesh mesh;
        EXPECT_FALSE(ReadCollisionMesh(image.Archive(), "bad", &mesh)) << c.mWhat;
        EXPECT_EQ(mesh.mVertexCount, 0) << c.mWhat;
        EXPECT_EQ(mesh.mVertices.mCount, 0) << c.mWhat;
    }
    cImage image({{"box", box}});
    tZoneCollisionMesh mesh;
    EXPECT_FALSE(ReadCollisionMesh(image.Archive(), "missing", &mesh));
}

TEST(ZoneFile, ZoneListsHoldAtMost32ZonesWithSafeNames) {
    const auto list = [](int32_t count, const char* name) {
        std::vector<tZoneRecord> zones;
        // The remainder keeps the shift within 0 to 31, since shifting a 32-bit value by 32 is
        // undefined. The 33rd zone, i = 32, takes bit 0 again.
        for (int32_t i = 0; i < count; ++i) zones.push_back(zonewrite::MakeZoneRecord(name, 1u << (i % 32)));
        return std::vector<tEntry>{{"NumZones", zonewrite::CountBytes(count)},
                                   {"ZoneList", [&] {
                                        tBytes bytes;
                                        for (const tZoneRecord& z : zones) {
                                            const tBytes one = zonewrite::ZoneRecordBytes(z);
                                            bytes.insert(bytes.end(), one.begin(), one.end());
                                        }
                                        return bytes;
                                    }()}};
    };
    struct tCase {
        const char* mWhat;
        std::vector<tEntry> mEntries;
        int32_t mZones;  // -1 refused
    };
    std::vector<tEntry> shortList = list(3, "lvl/zone");
    // The count still says 3, but the data now ends 100 bytes into the third record. A partial
    // record refuses the list; it is not dropped to leave two.
    shortList[1].mBytes.resize(2 * ZONE_RECORD_SIZE + 100);
    std::vector<tEntry> unterminated = list(1, "lvl/zone");
    // Fills the whole name field, which lies at the start of the record, so no terminator is left
    // within it.
    std::memset(unterminated[1].mBytes.data(), 'z', ZONE_NAME_SIZE);
    std::vector<tEntry> noCount = list(1, "lvl/zone");
    // Removes NumZones and leaves the records. Here a missing count is an error and is not taken
    // as zero.
    noCount.erase(noCount.begin());
    // 32 and 33 stand on either side of the limit. Folders inside a name are allowed, as in
    // "lvl/zone", but a leading slash, an empty part and a ".." part are refused.
    const tCase cases[] = {
        {"none", list(0, "x"), 0},
        {"32", list(32, "lvl/zone"), 32},
        {"33", list(33, "lvl/zone"), -1},
        {"negative", {{"NumZones", zonewrite::CountBytes(-1)}}, -1},
        {"short list", shortList, -1},
        {"no count", noCount, -1},
        {"unterminated name", unterminated, -1},
        {"parent folder", list(1, "lvl/../../secret"), -1},
        {"absolute", list(1, "/etc/zone"), -1},
        {"empty part", list(1, "lvl//zone"), -1},
    };
    for (const tCase& c : cases) {
        cImage image(c.mEntries);
        tZoneArray<tZoneRecord> zones;
        EXPECT_EQ(ReadZoneList(image.Archive(), &zones), c.mZones >= 0) << c.mWhat;
        // A refused list must come back with 0 zones, so the -1 that marks a refusal is turned
        // into 0 for this check.
        EXPECT_EQ(zones.mCount, c.mZones >= 0 ? c.mZones : 0) << c.mWhat;
    }
}

}  // namespace
