// A zone's occluder read from an archive of the zone writer, turned into an occluder mesh and entry,
// and built into an occlusion volume.
#include "source/common/ai/zonemanager/zoneoccluder.h"

#include <gtest/gtest.h>

#include "library/systemlib/common/bigfile.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

// The cube -1 .. 1 with its corners (bit 0, 1, 2 of the index for +x, +y, +z) and outward faces that
// wind counter-clockwise seen from outside.
tConvexVolume Cube() {
    tConvexVolume v{};
    for (int i = 0; i < 3; ++i) {
        v.mBox[i] = -1.0f;
        v.mBox[i + 3] = 1.0f;
    }
    v.mRadius = 1.8f;
    for (int c = 0; c < 8; ++c)
        for (int axis = 0; axis < 3; ++axis) v.mCorners[c][axis] = (c >> axis) & 1 ? 1.0f : -1.0f;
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

TEST(ZoneOccluder, ARecordFromTheArchiveBuildsItsVolume) {
    zonewrite::tZone written;
    written.mOccluders = {tOccluderRecord{Cube(), 0x2A}};
    zonewrite::tBytes image;
    ASSERT_TRUE(zonewrite::MakeArchiveImage(zonewrite::OrganisationEntries(written), &image));
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer("zone.big", image.data(), image.size(), false, true));
    tZoneOrganisation zone;
    ASSERT_TRUE(ReadZoneOrganisation(archive, &zone));
    ASSERT_EQ(zone.mOccluders.mCount, 1);

    tOccluderMesh mesh;
    MakeOccluderMesh(zone.mOccluders[0].mVolume, &mesh);
    tOccluderEntry entry;
    MakeOccluderEntry(zone.mOccluders[0], &mesh, &entry);
    EXPECT_EQ(entry.mWord, 0x2Au);
    EXPECT_EQ(mesh.mVertices[6], COORD3(-1, 1, 1));
    EXPECT_EQ(mesh.mFaces[5].mPlane, COORD4(0, 0, -1, -1));

    tOccluderVolume volume;
    EXPECT_TRUE(BuildOccluderVolume(entry, volume, COORD3(0, 0, -10), COORD3(0, 0, 1), 0));
    EXPECT_EQ(volume.mPlaneCount, 5);  // seen face-on
    EXPECT_TRUE(BuildOccluderVolume(entry, volume, COORD3(-10, 0, -10), COORD3(0.7f, 0, 0.7f), 1));
    EXPECT_EQ(volume.mPlaneCount, 8);  // across an edge

    // A face of no corners passes the zone reader; the builder refuses it.
    mesh.mFaces[2].mVertexCount = 0;
    EXPECT_FALSE(BuildOccluderVolume(entry, volume, COORD3(0, 0, -10), COORD3(0, 0, 1), 0));
    EXPECT_EQ(volume.mPlaneCount, 1);
}

}  // namespace
