// Writes the seed corpus of the zone file fuzz target with the zone writer: a zone list, a whole zone
// archive, its organisation and its collision archive alone.
#include <cstdio>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/zonewrite/zonewrite.h"

// Builds one small zone whose parts refer to each other, then writes it whole and in pieces, so
// that the fuzzer starts from input that gets past the first checks of the readers.
int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_zonefile_seeds");
    if (folder.empty()) return 2;
    zonewrite::tZone zone;
    tModelInstanceRecord crate = zonewrite::MakeInstance("crate_01", "crate");
    // One more than the group's index, so 1 puts the crate in group 0, the only group made below.
    crate.mGroupPlusOne = 1;
    tModelInstanceRecord gun = zonewrite::MakeInstance("gun_01", "#w?pistol");
    gun.mPartner = 0;
    zone.mInstances = {crate, gun};
    tInstanceGroupRecord group{};
    // The group was zeroed, so member 0 is already instance 0, the crate. Only the gun, instance
    // 1, has to be written.
    group.mMemberCount = 2;
    group.mMembers[1] = 1;
    zone.mGroups = {group};
    tOccluderRecord occluder{};
    occluder.mVolume.mFaceCount = 1;
    occluder.mVolume.mFaces[0].mCornerCount = 3;
    // The face's three corners are therefore 0, 0 and 7.
    occluder.mVolume.mFaces[0].mCorners[2] = 7;
    zone.mOccluders = {occluder};
    zone.mProbes = {tLightingProbeRecord{}};
    // More lights than the fuzzed light manager holds, of every flicker type and one beyond them.
    for (int32_t l = 0; l < 5; ++l) {
        tZoneLightRecord light{};
        light.mNameHash = 100u + static_cast<uint32_t>(l);
        light.mRadius = 2.0f;
        // The five lights get the types 0, 1, 2, 3 and 7.
        light.mColourOverride = l < 4 ? l : 7;
        zone.mLights.push_back(light);
    }
    zone.mVolumes = {occluder.mVolume};
    zone.mVolumeRecords = {tVolumeRecord{3, 0}};
    zone.mDynamicInstances = {zonewrite::MakeInstance("bench", "bench")};
    zone.mCollision = {zonewrite::MakeCollisionEntry("crate_col", "crate", 7),
                       zonewrite::MakeCollisionEntry("ground", nullptr, 0)};
    zone.mCommonTextureParts = 2;

    int written = 0;
    // Counts the successes instead of stopping at the first failure, so one bad seed does not keep
    // the others from being written. The exit code is 0 only when all four were.
    const auto keep = [&](bool ok) { written += ok ? 1 : 0; };
    keep(zonewrite::WriteZoneList(folder + "/zonelist.big", {zonewrite::MakeZoneRecord("lvl/zone_a", 1),
                                                             zonewrite::MakeZoneRecord("lvl/zone_b", 6)}));
    keep(zonewrite::WriteZone(folder + "/zone.big", zone));
    keep(zonewrite::WriteArchive(folder + "/organisation.big", zonewrite::OrganisationEntries(zone)));
    zonewrite::tBytes persistent;
    // The collision entries are packed into an image first and that image becomes the one entry of
    // the outer archive, the nesting that the persistent collision is opened through. Either step
    // failing counts as one lost seed.
    keep(zonewrite::MakeArchiveImage(zonewrite::CollisionEntries(zone), &persistent) &&
         zonewrite::WriteArchive(folder + "/collision.big", {{"persistent.big", persistent}}));
    std::printf("%d seeds in %s\n", written, folder.c_str());
    return written == 4 ? 0 : 1;
}
