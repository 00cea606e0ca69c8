// A zone's occluder read from an archive of the zone writer, turned into an occluder mesh and entry,
// and built into an occlusion volume.
#include "source/common/ai/zonemanager/zoneoccluder.h"

#include <gtest/gtest.h>

#include "library/systemlib/common/bigfile.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

TEST(ZoneOccluder, ARecordFromTheArchiveBuildsItsVolume) {
    zonewrite::tZone written;
    written.mOccluders = {tOccluderRecord{zonewrite::MakeBoxVolume(), 0x2A}};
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
