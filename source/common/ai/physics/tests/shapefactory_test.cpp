// The shape factory: the cache by name and its counts, the built shapes by kind, and the checks on
// mesh data from files.
#include "source/common/ai/physics/shapefactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <ostream>

#include "library/systemlib/common/hash.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/tests/casename.h"

namespace {

// The three sizes are half extents: Box(1, 1, 1) is expected below to span -1 to 1 on each axis.
// The fields not set here keep the description's defaults.
tCollisionShapeDesc Box(float x, float y, float z) {
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_BOX;
    description.mSize[0] = x;
    description.mSize[1] = y;
    description.mSize[2] = z;
    return description;
}

// The kit's box of a sphere-swept shape carries the convex radius once more: grow names it.
void ExpectAabb(const physics::cShape* shape, physics::tVector low, physics::tVector high, float grow = 0.0f) {
    // The call fills min and max from the shape. low and high are the caller's expectation, passed
    // by value, so widening them here changes nothing outside.
    physics::tVector min, max;
    physics::GetShapeLocalAabb(shape, min, max);
    // Boxes pass no grow, because their half extents already include the 0.005 margin. Capsules
    // pass 0.005: an expected top of 2.5 is then compared as 2.505.
    low = {low.x - grow, low.y - grow, low.z - grow};
    high = {high.x + grow, high.y + grow, high.z + grow};
    EXPECT_NEAR(min.x, low.x, 1e-4f);
    EXPECT_NEAR(min.y, low.y, 1e-4f);
    EXPECT_NEAR(min.z, low.z, 1e-4f);
    EXPECT_NEAR(max.x, high.x, 1e-4f);
    EXPECT_NEAR(max.y, high.y, 1e-4f);
    EXPECT_NEAR(max.z, high.z, 1e-4f);
}

TEST(ShapeFactory, CachesByNameCountsUsersAndFreesOnTheLastRelease) {
    cShapeFactory factory;
    // The name's hash is the cache key, and the description matters only when that key has no
    // record yet.
    tCollisionShape* first = factory.CreateShape(HashName("crate"), Box(1.0f, 1.0f, 1.0f));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mKind, SHAPE_RECORD_BOX);
    EXPECT_EQ(first->mRefCount, 1);
    EXPECT_FLOAT_EQ(physics::GetShapeMargin(first->mShape), 0.005f);
    // The second description under the same name is ignored.
    EXPECT_EQ(factory.CreateShape(HashName("crate"), Box(5.0f, 5.0f, 5.0f)), first);
    EXPECT_EQ(first->mRefCount, 2);
    ExpectAabb(first->mShape, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    // The count goes from 2 to 1 here and the record comes back. The next release takes it to 0,
    // frees the record and returns null, so first must not be read after that.
    EXPECT_EQ(factory.ReleaseShape(HashName("crate")), first);
    EXPECT_EQ(factory.ReleaseShape(HashName("crate")), nullptr);
    EXPECT_EQ(factory.GetCount(), 0);
    // An unknown name also gives null, so a null answer does not tell a caller whether this call
    // freed the shape or found none.
    EXPECT_EQ(factory.ReleaseShape(HashName("crate")), nullptr);

    // Proxy names carry six decimals of the radius: radii that agree to six share one shape.
    char a[64], b[64], c[64];
    // The three names end in 0.350000, 0.350000 and 0.350001. The first two are equal as text and
    // so hash alike, although the floats behind them differ.
    snprintf(a, sizeof(a), "ACTORPROXY_DEFAULT_%.6f", 0.35f);
    snprintf(b, sizeof(b), "ACTORPROXY_DEFAULT_%.6f", 0.3500001f);
    snprintf(c, sizeof(c), "ACTORPROXY_DEFAULT_%.6f", 0.350001f);
    // The sizes differ on purpose: b gets the box of size 1 that a made, not the size 2 it asks
    // for. The factory ends with two records for three requests.
    tCollisionShape* shared = factory.CreateShape(HashName(a), Box(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(factory.CreateShape(HashName(b), Box(2.0f, 2.0f, 2.0f)), shared);
    EXPECT_NE(factory.CreateShape(HashName(c), Box(2.0f, 2.0f, 2.0f)), shared);
    EXPECT_EQ(factory.GetCount(), 2);
}

TEST(ShapeFactory, BoxesAroundPointsAreCentredAtTheOriginAndFlatHullsBecomeThem) {
    cShapeFactory factory;
    // The points span -1 to 3 in x, 0 to 4 in y, and lie at 2 in z. That gives half extents of 2,
    // 2 and 0, and the zero is raised to 0.005. Their middle at (1, 2, 2) is dropped, since the
    // shape is centred at the origin.
    const float points[] = {-1.0f, 0.0f, 2.0f, 3.0f, 4.0f, 2.0f, 1.0f, 2.0f, 2.0f};
    tCollisionMeshDesc mesh;
    mesh.mVertices = points;
    mesh.mVertexCount = 3;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_POINT_BOX;
    description.mMesh = &mesh;
    tCollisionShape* box = factory.CreateShape(1, description);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mKind, SHAPE_RECORD_BOX);
    ExpectAabb(box->mShape, {-2.0f, -2.0f, -0.005f}, {2.0f, 2.0f, 0.005f});

    // The same three points all lie in the plane z = 2 and enclose no volume, so the hull request
    // ends as a box record. Callers have to go by the record's kind, not by the kind they asked
    // for.
    description.mKind = SHAPE_DESC_HULL;
    tCollisionShape* flat = factory.CreateShape(2, description);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->mKind, SHAPE_RECORD_BOX);
    EXPECT_EQ(physics::GetShapeCode(flat->mShape), physics::SHAPE_BOX);

    // Without points a hull builds nothing and leaves no record; an empty point box is the least box.
    mesh.mVertexCount = 0;
    // Name 3 adds nothing to the cache. The count of 3 at the end stands for names 1, 2 and 4.
    EXPECT_EQ(factory.CreateShape(3, description), nullptr);
    description.mKind = SHAPE_DESC_POINT_BOX;
    tCollisionShape* least = factory.CreateShape(4, description);
    ASSERT_NE(least, nullptr);
    ExpectAabb(least->mShape, {-0.005f, -0.005f, -0.005f}, {0.005f, 0.005f, 0.005f});
    // A failed build must not be counted, otherwise this would be 4.
    EXPECT_EQ(factory.GetCount(), 3);
}

TEST(ShapeFactory, AHullWithAPointThatIsNotANumberBuildsNothing) {
    cShapeFactory factory;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One coordinate of a sound tetrahedron is spoilt per round, and the array is made anew so
    // that earlier damage does not carry over. Even places get a NaN and odd ones an infinity. As
    // a point has three coordinates, each axis meets both: x is place 0 with a NaN and place 3
    // with an infinity.
    for (int32_t bad = 0; bad < 12; ++bad) {
        float points[] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        points[bad] = bad % 2 == 0 ? nan : std::numeric_limits<float>::infinity();
        tCollisionHullDesc hull;
        hull.mVertices = points;
        hull.mVertexCount = 4;
        tCollisionShapeDesc description;
        description.mKind = SHAPE_DESC_HULL;
        description.mHull = &hull;
        // The name is the same in every round, so a record left behind by one failed build would
        // be returned by the next call and show up here.
        EXPECT_EQ(factory.CreateShape(HashName("hull"), description), nullptr) << "coordinate " << bad;
    }
    EXPECT_EQ(factory.GetCount(), 0);
}

TEST(ShapeFactory, CapsulesRunFromTheirRadiusAlongTheAxisWithHalfAMetreMore) {
    cShapeFactory factory;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_CAPSULE;
    // The height covers the round ends: 2.0 less twice 0.3 leaves 1.4 between the end centres. A
    // capsule built alone then gets 0.5 more, so its top is at 2.2 + 0.3 = 2.5.
    description.mCapsuleRadius = 0.3f;
    description.mCapsuleHeight = 2.0f;
    description.mCapsuleAxis = COORD3(0.0f, 1.0f, 0.0f);
    tCollisionShape* capsule = factory.CreateShape(1, description);
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->mKind, SHAPE_RECORD_CAPSULE);
    // Ends at 0.3 and 1.4 + 0.3 + 0.5, each widened by the radius.
    ExpectAabb(capsule->mShape, {-0.3f, 0.0f, -0.3f}, {0.3f, 2.5f, 0.3f}, 0.005f);

    // In a list the first end gets no lift; other child kinds are skipped and at most 64 are kept.
    tCollisionShapeDesc children[70];
    for (tCollisionShapeDesc& child : children) child = description;
    // If this box were kept, the list would reach 1 in x. The expected 0.3 shows it is skipped.
    // That leaves 69 capsules, of which 64 are kept.
    children[0] = Box(1.0f, 1.0f, 1.0f);
    tCollisionShape* list = factory.CreateListShape(2, children, 70);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mKind, SHAPE_RECORD_LIST);
    EXPECT_EQ(physics::GetCompoundChildCount(list->mShape), 64);
    // The top is at 2.0 here and not 2.5, as the extra half metre of a capsule built alone is
    // missing inside a list.
    ExpectAabb(list->mShape, {-0.3f, 0.0f, -0.3f}, {0.3f, 2.0f, 0.3f}, 0.005f);
    // Name 2 is already cached, so the children and the count of 1 are not looked at, and the call
    // merely adds a user.
    EXPECT_EQ(factory.CreateListShape(2, children, 1), list);
    EXPECT_EQ(list->mRefCount, 2);
    // A list of one is that one shape.
    EXPECT_EQ(factory.CreateListShape(3, children, 1)->mKind, SHAPE_RECORD_BOX);
}

TEST(ShapeFactory, ProxyHullsAreEighteenPointsOnOctagonRings) {
    cShapeFactory factory;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_PROXY_DEFAULT;
    description.mProxyHeight = 1.8288f;
    description.mProxyRadius = 0.35f;
    tCollisionShape* proxy = factory.CreateShape(1, description);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->mKind, SHAPE_RECORD_HULL);
    EXPECT_FLOAT_EQ(physics::GetShapeMargin(proxy->mShape), 0.005f);
    // The order is one top point, eight points of the upper ring from index 1, eight of the lower
    // ring from index 9, and one bottom point at 17. The checks below rely on that order.
    physics::tVector points[18];
    ASSERT_EQ(physics::GetConvexHullPoints(proxy->mShape, points, 18), 18);
    // The hull is centred on its height: 1.8288 / 2 = 0.9144, with the bottom point at the
    // negative of it.
    EXPECT_FLOAT_EQ(points[0].y, 0.9144f);
    EXPECT_FLOAT_EQ(points[1].x, 0.35f);
    EXPECT_FLOAT_EQ(points[1].y, 0.9144f - 0.3048037f);
    // Index 2 is one step of 45 degrees along the ring, so x and z are both the radius times the
    // cosine of 45 degrees.
    EXPECT_FLOAT_EQ(points[2].x, 0.70710677f * 0.35f);
    EXPECT_FLOAT_EQ(points[2].z, 0.70710677f * 0.35f);
    // The lower ring's height depends on the radius: 0.88 * 0.35 = 0.308 above the bottom, which
    // is -0.6064.
    EXPECT_FLOAT_EQ(points[9].y, -0.9144f + 0.88f * 0.35f);
    EXPECT_FLOAT_EQ(points[17].y, -0.9144f);

    // The shoulder proxy's lower ring keeps the offset of the first one built.
    description.mKind = SHAPE_DESC_SHOULDER;
    tCollisionShape* first = factory.CreateShape(2, description);
    description.mProxyRadius = 0.5f;
    tCollisionShape* second = factory.CreateShape(3, description);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    physics::tVector a[18], b[18];
    physics::GetConvexHullPoints(first->mShape, a, 18);
    physics::GetConvexHullPoints(second->mShape, b, 18);
    // The two heights are compared with each other and not with a number, because the offset is
    // kept from one build to the next. The radii of 0.35 and 0.5 would otherwise give different
    // heights.
    EXPECT_FLOAT_EQ(a[9].y, b[9].y);
    // Only the ring's height is kept over, not its width: the second proxy has an upper ring of
    // 1.3 * 0.5 = 0.65 and a lower one of 0.5.
    EXPECT_FLOAT_EQ(b[1].x, 1.3f * 0.5f);
    EXPECT_FLOAT_EQ(b[9].x, 0.5f);

    description.mKind = SHAPE_DESC_TWELVE_POINT;
    tCollisionShape* fixed = factory.CreateShape(4, description);
    ASSERT_NE(fixed, nullptr);
    // There is room for 18 points, so 12 is the hull's own number and not a cut-off. Entries 12 to
    // 17 of a still hold points of the earlier hull.
    EXPECT_EQ(physics::GetConvexHullPoints(fixed->mShape, a, 18), 12);
    description.mKind = SHAPE_DESC_LIST;
    // Lists are built through CreateListShape, so this kind gives null here, as does a kind the
    // factory does not know. Name 5 can be tried twice because the first failure leaves no record.
    EXPECT_EQ(factory.CreateShape(5, description), nullptr);
    description.mKind = 22;
    EXPECT_EQ(factory.CreateShape(5, description), nullptr);
}

// One row of mesh data. lastIndex becomes the sixth index of the triangles, and a weldingCount of
// 0 means that no welding table is passed at all.
struct tMeshCase {
    const char* what;
    int32_t indexSize;
    uint16_t lastIndex;
    int32_t materialCount;
    int32_t weldingCount;
    bool built;
};
// Cases show as their description, so that test names stay readable and stable.
void PrintTo(const tMeshCase& c, std::ostream* out) { *out << c.what; }


class ShapeFactoryMesh : public ::testing::TestWithParam<tMeshCase> {};

TEST_P(ShapeFactoryMesh, ChecksTheFileDataBeforeBuilding) {
    const tMeshCase& c = GetParam();
    // Four corners of a unit square in the plane y = 0. The triangles are 0, 1, 2 and 1, 3,
    // lastIndex, so a last index of 2 completes the square, while 4 is one past the highest
    // vertex.
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    const uint16_t indices[] = {0, 1, 2, 1, 3, c.lastIndex};
    const uint32_t materials[] = {7, 9};
    const uint16_t welding[] = {0, 0};
    const COORD3 belt(1.0f, 0.0f, 0.0f);
    tCollisionMeshDesc mesh;
    mesh.mVertexCount = 4;
    mesh.mTriangleCount = 2;
    mesh.mVertices = vertices;
    mesh.mIndices = indices;
    mesh.mIndexSize = c.indexSize;
    mesh.mMaterials = materials;
    mesh.mMaterialCount = c.materialCount;
    mesh.mSurfaceVelocity = &belt;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_MESH;
    description.mMesh = &mesh;
    description.mWelding.mCodes = c.weldingCount ? welding : nullptr;
    description.mWelding.mCount = c.weldingCount;
    // The factory is declared after the arrays and is therefore destroyed before them, so its
    // record never outlives the tables it was built from.
    cShapeFactory factory;
    tCollisionShape* record = factory.CreateShape(1, description);
    EXPECT_EQ(record != nullptr, c.built) << c.what;
    EXPECT_EQ(factory.GetCount(), c.built ? 1 : 0);
    if (!record) return;
    EXPECT_EQ(record->mKind, SHAPE_RECORD_MESH);
    EXPECT_EQ(record->mMaterialCount, 2);
    // The material table is held by pointer, unlike the vertices and indices copied below, so it
    // has to stay alive as long as the record reads it.
    EXPECT_EQ(record->mMaterials, materials);
    EXPECT_FLOAT_EQ(record->mSurfaceVelocity.x, 1.0f);
    EXPECT_EQ(physics::GetShapeCode(record->mShape), physics::SHAPE_MESH);
    // The record keeps its own copy of the mesh, with 4-byte indices, for the decals projected onto it:
    // the file's data may go once the shape is built.
    ASSERT_TRUE(record->mHasMesh);
    const tCollisionMeshDesc& kept = record->mMesh;
    EXPECT_NE(kept.mVertices, vertices);
    EXPECT_EQ(kept.mIndexSize, 4);
    // These counts are asserted because the loops below read 4 * 3 = 12 floats and 2 * 3 = 6
    // indices from the copy.
    ASSERT_EQ(kept.mVertexCount, 4);
    ASSERT_EQ(kept.mTriangleCount, 2);
    for (int32_t n = 0; n < 12; ++n) EXPECT_EQ(kept.mVertices[n], vertices[n]);
    // The source indices are 2 bytes wide and were widened in the copy. The cast is right only
    // because mIndexSize is 4.
    for (int32_t n = 0; n < 6; ++n) EXPECT_EQ(static_cast<const uint32_t*>(kept.mIndices)[n], indices[n]);
}

// The values are index size, last index, material count and welding count. Each refused row spoils
// one of them. A welding count of 0 is not the fault in its row, it just leaves the optional table
// out. Two triangles need two materials and, if there is a table, two welding codes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeFactoryMesh,
    ::testing::Values(tMeshCase{"sound", 2, 2, 2, 2, true}, tMeshCase{"index past the vertices", 2, 4, 2, 0, false},
                      tMeshCase{"short material table", 2, 2, 1, 0, false},
                      tMeshCase{"welding not one a triangle", 2, 2, 2, 1, false},
                      tMeshCase{"bad index width", 3, 2, 2, 0, false}),
    tCaseName());

}  // namespace
