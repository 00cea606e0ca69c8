// Convex volume searches: the corner and sphere forms, the two-halves mask rule, the cached index, the
// key lookup of the per-kind query, the point search, and volumes from world data with too many planes.
#include "source/common/render/convexvolumes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Hand-built box volumes are put through the containment tests, and then through the searches that
// pick one volume out of an array. A plane's value at a point is its normal times the point plus
// its fourth number, and a volume contains something only when that value is below zero for every
// plane. The searches share one in-out value, an index or a key, that carries the last answer into
// the next call, so the order of the checks within a test matters. ALL_TILES sets bits in both
// 16-bit halves, so it passes the mask rule against any volume that has a bit in each half.
constexpr uint32_t ALL_TILES = 0xFFFFFFFFu;

// An axis-aligned box as six planes, each tested against the corner that lies furthest out along its
// normal (the max corner for +x, the min corner for -x ...): the box contains the bounds only whole.
tConvexVolumeRecord Box(uint32_t key, float minimum, float maximum, uint32_t mask = ALL_TILES) {
    // Only one normal component per plane is written below, so the box relies on a new record
    // having zeros in the other two.
    tConvexVolumeRecord volume;
    volume.mKey = key;
    volume.mMask = mask;
    volume.mPlaneCount = 6;
    for (int32_t axis = 0; axis < 3; ++axis) {
        float* positive = volume.mPlanes[axis * 2];
        float* negative = volume.mPlanes[axis * 2 + 1];
        positive[axis] = 1.0f;
        positive[3] = -maximum;  // x - max < 0
        negative[axis] = -1.0f;
        negative[3] = minimum;  // min - x < 0
        volume.mCornerSelectors[axis * 2][axis] = 1;
        volume.mCornerSelectors[axis * 2 + 1][axis] = 0;
    }
    return volume;
}

using tCorners = float[2][3];

TEST(ConvexVolumeTest, CornersAndSpheresMustLieWhollyBehindEveryPlane) {
    const tConvexVolumeRecord box = Box(1, -10.0f, 10.0f);
    const tCorners inside = {{-1, -1, -1}, {1, 1, 1}};
    // On the +x plane the far corner gives 11 - 10 = 1, which is in front; the face case below
    // gives exactly 0.
    const tCorners straddling = {{-1, -1, -1}, {11, 1, 1}};
    const tCorners onTheFace = {{-1, -1, -1}, {10, 1, 1}};
    EXPECT_TRUE(VolumeContainsCorners(box, inside));
    EXPECT_FALSE(VolumeContainsCorners(box, straddling));
    EXPECT_FALSE(VolumeContainsCorners(box, onTheFace)) << "zero is not behind";
    const float centre[3] = {5, 0, 0};
    // The centre's value on the +x plane is 5 - 10 = -5, so radius 4.5 leaves -0.5 and passes,
    // while radius 5 reaches 0 and fails.
    EXPECT_TRUE(VolumeContainsSphere(box, centre, 4.5f));
    EXPECT_FALSE(VolumeContainsSphere(box, centre, 5.0f)) << "the value plus the radius must be below zero";
    const float nan[3] = {std::nanf(""), 0, 0};
    // Comparisons with NaN are false, so the test has to accept on "below zero"; rejecting on
    // "zero or more" would let this centre through.
    EXPECT_FALSE(VolumeContainsSphere(box, nan, 0.0f));

    // No planes, or more planes than the record holds (world data), contain nothing.
    for (int32_t count : {0, -3, 17, 1000}) {
        // The six planes stay valid and would accept both queries, so the refusal comes from the
        // count alone. With a count of 0, a bare loop over the planes would find nothing to
        // reject.
        tConvexVolumeRecord odd = box;
        odd.mPlaneCount = count;
        EXPECT_FALSE(VolumeContainsCorners(odd, inside)) << count;
        EXPECT_FALSE(VolumeContainsSphere(odd, centre, 0.0f)) << count;
    }
    // Selectors other than 0 name the second corner; nothing outside the two points is read.
    tConvexVolumeRecord selectors = box;
    selectors.mCornerSelectors[0][0] = 77;
    EXPECT_TRUE(VolumeContainsCorners(selectors, inside));
}

TEST(ConvexVolumeTest, MasksMustShareBitsInBothHalves) {
    struct tCase {
        uint32_t mVolume, mQuery;
        bool mTakesPart;
    } cases[] = {{0x00010001u, 0x00010001u, true},
                 {0x00010001u, 0x00000001u, false},
                 {0x00010001u, 0x00010000u, false},
                 {0x0003000Fu, 0x00020008u, true},
                 {0x00000000u, ALL_TILES, false}};
    const tCorners inside = {{-1, -1, -1}, {1, 1, 1}};
    for (const tCase& c : cases) {
        // The two masks are ANDed and each half of the result must be non-zero: 0x0003000F with
        // 0x00020008 leaves 0x00020008, a bit in both, while 0x00010001 with 0x00000001 leaves the
        // upper half empty.
        const tConvexVolumeRecord box = Box(1, -10.0f, 10.0f, c.mVolume);
        EXPECT_EQ(VolumeMatchesMask(box, c.mQuery), c.mTakesPart) << std::hex << c.mVolume << " " << c.mQuery;
        int32_t cached = -1;
        EXPECT_EQ(FindVolumeContainingCorners(&box, 1, &cached, inside, c.mQuery), c.mTakesPart);
        EXPECT_EQ(cached, c.mTakesPart ? 0 : -1);
    }
}

TEST(ConvexVolumeTest, TheCachedVolumeComesFirstElseTheLowestIndex) {
    // The query around the origin fits volumes 0 and 1 but not 2, so the index returned shows
    // which one was tried first.
    const tConvexVolumeRecord volumes[3] = {Box(10, -100, 100), Box(20, -50, 50), Box(30, 200, 300)};
    const tCorners inside = {{-1, -1, -1}, {1, 1, 1}};
    int32_t cached = 1;
    EXPECT_TRUE(FindVolumeContainingCorners(volumes, 3, &cached, inside, ALL_TILES));
    EXPECT_EQ(cached, 1) << "the cached volume still contains the query";
    cached = 2;
    EXPECT_TRUE(FindVolumeContainingCorners(volumes, 3, &cached, inside, ALL_TILES));
    EXPECT_EQ(cached, 0) << "else the lowest index that does";
    // No cached volume, an index equal to the count, and one far past it must all fall back to the
    // full search.
    for (int32_t stale : {-1, 3, 99}) {
        cached = stale;
        EXPECT_TRUE(FindVolumeContainingCorners(volumes, 3, &cached, inside, ALL_TILES));
        EXPECT_EQ(cached, 0);
    }
    const tCorners far = {{1000, 1000, 1000}, {1001, 1001, 1001}};
    EXPECT_FALSE(FindVolumeContainingCorners(volumes, 3, &cached, far, ALL_TILES));
    // A miss overwrites the 0 left by the search before it, so a caller can't carry an old index
    // forward.
    EXPECT_EQ(cached, -1);
    const float centre[3] = {250, 250, 250};
    EXPECT_TRUE(FindVolumeContainingSphere(volumes, 3, &cached, centre, 10.0f, ALL_TILES));
    EXPECT_EQ(cached, 2);
    // Volume 2 does contain this sphere and is still in the array, so a true answer here would
    // mean the cached index was used without checking it against the count of 2.
    cached = 2;
    EXPECT_FALSE(FindVolumeContainingSphere(volumes, 2, &cached, centre, 10.0f, ALL_TILES))
        << "a cached index beyond the count is not tested";
    EXPECT_EQ(FindVolumeIndexByKey(volumes, 3, 20), 1);
    EXPECT_EQ(FindVolumeIndexByKey(volumes, 3, 40), -1);
    // Key 10 sits at index 0, yet a negative count finds nothing.
    EXPECT_EQ(FindVolumeIndexByKey(volumes, -5, 10), -1);
}

TEST(ConvexVolumeTest, ThePointSearchKeepsTheMaskRuleTheCacheAndItsBounds) {
    const tConvexVolumeRecord volumes[3] = {Box(10, -100, 100, 0x00010001u), Box(20, -50, 50), Box(30, 200, 300)};
    const COORD3 origin{0, 0, 0};
    int32_t cached = 1;
    EXPECT_TRUE(FindContainingVolume(volumes, 3, &cached, origin, ALL_TILES));
    EXPECT_EQ(cached, 1) << "the cached volume first";
    cached = -1;
    // 0x00020002 has no bit in common with volume 0's 0x00010001, so the search moves on to volume
    // 1, whose mask has every bit.
    EXPECT_TRUE(FindContainingVolume(volumes, 3, &cached, origin, 0x00020002u));
    EXPECT_EQ(cached, 1) << "volume 0 shares no bit with the query";
    EXPECT_FALSE(FindContainingVolume(volumes, 3, &cached, origin, 0x00000002u)) << "bits in one half only";
    EXPECT_EQ(cached, -1);
    cached = 2;
    EXPECT_FALSE(FindContainingVolume(volumes, 2, &cached, COORD3{250, 250, 250}, ALL_TILES))
        << "a cached index at or past the count is not tested";
    EXPECT_EQ(cached, -1);
    for (int32_t stale : {-7, 3, 1 << 30}) {
        cached = stale;
        EXPECT_TRUE(FindContainingVolume(volumes, 3, &cached, COORD3{250, 250, 250}, ALL_TILES)) << stale;
        EXPECT_EQ(cached, 2);
    }
    // On volume 0's +x plane the point gives 100 - 100 = 0, and it lies outside the other two
    // boxes.
    EXPECT_FALSE(FindContainingVolume(volumes, 3, &cached, COORD3{100, 0, 0}, 0x00010001u)) << "a face is not inside";
    EXPECT_FALSE(FindContainingVolume(nullptr, 3, &cached, origin, ALL_TILES));
    EXPECT_FALSE(FindContainingVolume(volumes, -1, &cached, origin, ALL_TILES));
}

TEST(ConvexVolumeTest, TheKindQueryRemembersTheKeyAndSearchesNoMoreThanItsLimit) {
    static tConvexVolumeList list;
    // The list is static and outlives the test body, so it is reset here in case the test runs
    // more than once in a process.
    list = tConvexVolumeList();
    list.mVolumes[0] = Box(100, 500, 600);
    list.mVolumes[1] = Box(200, -50, 50);
    list.mVolumes[2] = Box(300, -100, 100);
    list.mCount = 3;
    const tCorners inside = {{-1, -1, -1}, {1, 1, 1}};
    // This query remembers a volume's key, not its index; -1 matches none of the three keys, so
    // the first call searches from index 0 and passes over the distant volume 100.
    int32_t key = -1;
    EXPECT_TRUE(QueryVolumeList(list, inside, &key, ALL_TILES, 64));
    EXPECT_EQ(key, 200);
    key = 300;
    EXPECT_TRUE(QueryVolumeList(list, inside, &key, ALL_TILES, 64));
    EXPECT_EQ(key, 300) << "the remembered volume is tested first";
    key = 300;
    // A limit of 2 covers indices 0 and 1. Key 300 is at index 2, so it is not tried even though
    // it contains the query, and the search settles on 200.
    EXPECT_TRUE(QueryVolumeList(list, inside, &key, ALL_TILES, 2));
    EXPECT_EQ(key, 200) << "volumes past the limit are not searched";
    EXPECT_FALSE(QueryVolumeList(list, inside, &key, ALL_TILES, 1));
    EXPECT_EQ(key, -1);
    // A count from the world beyond the list's 64 searches the 64 only.
    list.mCount = 100000;
    // Neither the count nor the limit is a usable bound here, so the list's own capacity has to
    // cap the search; volume 200 is still found.
    EXPECT_TRUE(QueryVolumeList(list, inside, &key, ALL_TILES, 1000000));
    list.mCount = -4;
    EXPECT_FALSE(QueryVolumeList(list, inside, &key, ALL_TILES, 64));
}

}  // namespace
