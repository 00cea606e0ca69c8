// The shape factory: kit shapes by kind, cached by name hash in counted records.
#include "source/common/ai/physics/shapefactory.h"

#include <cmath>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"

namespace {

constexpr float OCTAGON = 0.70710677f;
// The smallest half width of a point box, so even a flat one is 0.01 thick.
constexpr float POINT_BOX_MIN = 0.005f;
// Mesh points that spread less than this along an axis count as flat.
constexpr float FLAT_HULL = 0.001f;

// Null is let through so that the makers can hand on a failed creation without a test of their
// own.
void SetRadius(physics::cShape* shape) {
    if (shape) physics::SetShapeMargin(shape, cShapeFactory::CONVEX_RADIUS);
}

// The three values are half widths: a box of 1, 2, 3 measures 2 by 4 by 6.
physics::cShape* MakeBox(float x, float y, float z) {
    physics::cShape* shape = physics::CreateBoxShape({x, y, z});
    SetRadius(shape);
    return shape;
}

// The box around the points, centred at the shape origin rather than the points' centre.
physics::cShape* MakePointBox(const float* points, int32_t count) {
    // The bounds start inside out so that the first point replaces both. Without points, (-9999 -
    // 9999) * 0.5 gives -9999, which the floor below turns into 0.005: the result is a tiny box,
    // not null.
    float low[3] = {9999.0f, 9999.0f, 9999.0f};
    float high[3] = {-9999.0f, -9999.0f, -9999.0f};
    for (int32_t i = 0; points && i < count; ++i) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            low[axis] = std::fmin(low[axis], points[i * 3 + axis]);
            high[axis] = std::fmax(high[axis], points[i * 3 + axis]);
        }
    }
    float half[3];
    // Only the spread survives, not the position: points with x from 2 to 6 give a half width of
    // 2, and the box covers -2 to 2.
    for (int32_t axis = 0; axis < 3; ++axis) half[axis] = std::fmax((high[axis] - low[axis]) * 0.5f, POINT_BOX_MIN);
    return MakeBox(half[0], half[1], half[2]);
}

physics::cShape* MakeHull(const std::vector<physics::tVector>& points) {
    physics::cShape* shape = physics::CreateConvexHullShape(points.data(), static_cast<int32_t>(points.size()));
    SetRadius(shape);
    return shape;
}

// The eighteen points of a proxy: a top point, two rings of eight and a bottom point. Each ring is the
// octagon (or ellipse) of its half widths in x and z.
physics::cShape* MakeProxyHull(float top, float bottom, float upperY, float upperX, float upperZ, float lowerY,
                               float lowerX, float lowerZ) {
    std::vector<physics::tVector> points;
    points.push_back({0.0f, top, 0.0f});
    auto ring = [&points](float y, float x, float z) {
        // For a circle this is the octagon's diagonal point; for an ellipse the mean of both axes.
        const float cx = (OCTAGON * x + OCTAGON * z) * 0.5f;
        // With half widths of 2 in x and 1 in z, both coordinates come to (1.414 + 0.707) * 0.5,
        // about 1.06.
        const float cz = cx;
        points.push_back({x, y, 0.0f});
        points.push_back({cx, y, cz});
        points.push_back({0.0f, y, z});
        points.push_back({-cx, y, cz});
        points.push_back({-x, y, 0.0f});
        points.push_back({-cx, y, -cz});
        points.push_back({0.0f, y, -z});
        points.push_back({cx, y, -cz});
    };
    ring(upperY, upperX, upperZ);
    ring(lowerY, lowerX, lowerZ);
    points.push_back({0.0f, bottom, 0.0f});
    return MakeHull(points);
}

// One radius for both axes makes each ring a regular octagon.
physics::cShape* MakeRoundProxy(float top, float bottom, float upperY, float upperR, float lowerY, float lowerR) {
    return MakeProxyHull(top, bottom, upperY, upperR, upperR, lowerY, lowerR, lowerR);
}

// The lower-ring offsets of the shoulder-assist and elliptical proxies come from the first such proxy
// built in the process and are kept from then on.
float ShoulderOffset(float radius) {
    // The static is set on the first call only. If that call has radius 0.5, the offset is 0.44,
    // and a later call with radius 0.6 still gets 0.44.
    static const float offset = 0.88f * radius;
    return offset;
}
float EllipseOffset(float radius) {
    // This value is separate from the shoulder one, so the first elliptical proxy sets it whatever
    // was built before.
    static const float offset = 1.76f * radius;
    return offset;
}

// The segment runs from r·up to a·(h − 2r) + r·up (+ 0.5·up for a capsule of its own).
physics::cShape* MakeCapsule(const tCollisionShapeDesc& description, bool listChild) {
    const float r = description.mCapsuleRadius;
    // The distance between the two sphere centres. With height 1.8, radius 0.3 and an upward axis
    // it is 1.2: the centres lie at y 0.3 and 1.5, so a list child reaches from 0 to 1.8. A
    // capsule of its own has its second centre at 2.0, while the first stays where it is.
    const float length = description.mCapsuleHeight - 2.0f * r;
    const COORD3& a = description.mCapsuleAxis;
    const float lift = listChild ? 0.0f : 0.5f;
    const physics::tVector centres[2] = {{0.0f, r, 0.0f},
                                         {a.x * length, a.y * length + r + lift, a.z * length}};
    const float radii[2] = {r, r};
    physics::cShape* shape = physics::CreateMultiSphereShape(centres, radii, 2);
    SetRadius(shape);
    return shape;
}

// The kind is an output because a flat mesh comes back as a box, and the record must say so.
physics::cShape* MakeHullFromDescription(const tCollisionShapeDesc& description, int32_t& kind) {
    kind = SHAPE_RECORD_HULL;
    const float* points = nullptr;
    int32_t count = 0;
    // The hull's points win when the description carries both a hull and a mesh.
    if (description.mHull) {
        points = description.mHull->mVertices;
        count = description.mHull->mVertexCount;
    } else if (description.mMesh) {
        points = description.mMesh->mVertices;
        count = description.mMesh->mVertexCount;
    }
    if (!points || count <= 0) return nullptr;
    // This runs before any bounds are taken, since fmin and fmax pass over a NaN in silence and
    // would hide it.
    for (size_t i = 0; i < static_cast<size_t>(count) * 3; ++i) {
        if (!std::isfinite(points[i])) {
            dbLog("cShapeFactory: a hull point that is not a number\n");
            return nullptr;
        }
    }
    // Points given as a hull skip this test and go to the hull maker as they are.
    if (!description.mHull) {
        // A hull of mesh points that lie in one plane has no volume: the box around them stands in.
        float low[3] = {points[0], points[1], points[2]};
        float high[3] = {points[0], points[1], points[2]};
        for (int32_t i = 1; i < count; ++i) {
            for (int32_t axis = 0; axis < 3; ++axis) {
                low[axis] = std::fmin(low[axis], points[i * 3 + axis]);
                high[axis] = std::fmax(high[axis], points[i * 3 + axis]);
            }
        }
        for (int32_t axis = 0; axis < 3; ++axis) {
            // One thin axis is enough. A floor patch of 4 by 0 by 2 becomes a box with half widths
            // 2, 0.005 and 1.
            if (high[axis] - low[axis] < FLAT_HULL) {
                kind = SHAPE_RECORD_BOX;
                return MakePointBox(points, count);
            }
        }
    }
    std::vector<physics::tVector> hull;
    for (int32_t i = 0; i < count; ++i) hull.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2]});
    return MakeHull(hull);
}

// Mesh data comes from level and model files: every index must name a vertex, the material table
// must cover every triangle and the welding codes must be one a triangle.
physics::cShape* MakeMesh(const tCollisionShapeDesc& description, tCollisionShape& record) {
    const tCollisionMeshDesc* mesh = description.mMesh;
    if (!mesh) return nullptr;
    // An index size of 0 stands for four bytes.
    const int32_t size = mesh->mIndexSize == 0 ? 4 : mesh->mIndexSize;
    // The triangle limit of 16777216 also keeps three indices a triangle, about 50 million, well
    // inside an int32_t.
    if ((size != 1 && size != 2 && size != 4) || !mesh->mIndices || mesh->mTriangleCount <= 0 ||
        mesh->mVertexCount <= 0 || mesh->mTriangleCount > 0x1000000) {
        dbLog("cShapeFactory: a mesh with a bad index layout\n");
        return nullptr;
    }
    // The table is optional, and a longer one is accepted; only a short one would leave triangles
    // without an entry.
    if (mesh->mMaterials && mesh->mMaterialCount < mesh->mTriangleCount) {
        dbLog("cShapeFactory: a mesh material table shorter than its triangles\n");
        return nullptr;
    }
    if (description.mWelding.mCodes && description.mWelding.mCount != mesh->mTriangleCount) {
        dbLog("cShapeFactory: mesh welding codes that are not one a triangle\n");
        return nullptr;
    }
    const size_t indexCount = static_cast<size_t>(mesh->mTriangleCount) * 3;
    std::vector<int32_t> indices(indexCount);
    for (size_t i = 0; i < indexCount; ++i) {
        // The index is held in 64 bits so that a large unsigned one stays positive. 0xFFFFFFFF
        // narrowed to 32 bits would become -1, pass the test below and point before the first
        // vertex.
        int64_t index = 0;
        if (size == 1) index = static_cast<const uint8_t*>(mesh->mIndices)[i];
        else if (size == 2) index = static_cast<const uint16_t*>(mesh->mIndices)[i];
        else index = static_cast<const uint32_t*>(mesh->mIndices)[i];
        if (index >= mesh->mVertexCount) {
            dbLog("cShapeFactory: a mesh index past its vertices\n");
            return nullptr;
        }
        indices[i] = static_cast<int32_t>(index);
    }
    physics::cShape* shape =
        physics::CreateMeshShape(mesh->mVertices, mesh->mVertexCount, indices.data(), mesh->mTriangleCount);
    if (!shape) return nullptr;
    SetRadius(shape);
    // The mesh fields are filled only once the shape exists, so a failed build leaves none of them
    // half set.
    record.mCount = mesh->mTriangleCount;
    // The material table and the MOPP code are kept as pointers to the caller's data, which must
    // therefore outlive any use through the record. The surface velocity is copied by value.
    record.mMaterials = mesh->mMaterials;
    record.mMaterialCount = mesh->mMaterials ? mesh->mMaterialCount : 0;
    record.mMoppCode = mesh->mMoppCode;
    if (mesh->mSurfaceVelocity) record.mSurfaceVelocity = *mesh->mSurfaceVelocity;
    // The record takes its own copy of the geometry, with indices already widened to 32 bits.
    // mMesh is copied as it stands and still points at the caller's arrays; Store turns it to
    // these copies.
    record.mMeshVertices.assign(mesh->mVertices, mesh->mVertices + 3 * static_cast<size_t>(mesh->mVertexCount));
    record.mMeshIndices.assign(indices.begin(), indices.end());
    record.mMesh = *mesh;
    record.mHasMesh = true;
    return shape;
}

}  // namespace

// Records are freed whatever their reference count, so shape pointers handed out earlier must not
// be used after this. FreeRecord lowers mCount, which ends the loop, and taking the last record
// leaves nothing to move.
cShapeFactory::~cShapeFactory() {
    while (mCount > 0) FreeRecord(mRecords[mCount - 1]);
}

bool cShapeFactory::Init() {
    // A pool that already has objects is kept, so the create methods can call this each time.
    if (mPool.GetFirstObject() != nullptr) return true;
    return mPool.Init(MAX_RECORDS, MAP_PHYSICS, 0);
}

// A linear search over the live records. The name hash is the whole key: two descriptions under
// one hash count as the same shape.
tCollisionShape* cShapeFactory::Find(uint32_t name) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mRecords[i]->mName == name) return mRecords[i];
    return nullptr;
}

// Returns null when no shape can be made. The record's kind is written even then, so callers must
// test the shape first. The proxy cases leave the kind at hull, as set here. Most proxies are
// centred on the origin, from -h/2 to h/2; the cases that differ say so.
physics::cShape* cShapeFactory::BuildShape(const tCollisionShapeDesc& d, tCollisionShape& record) {
    const float h = d.mProxyHeight;
    const float r = d.mProxyRadius;
    record.mKind = SHAPE_RECORD_HULL;
    switch (d.mKind) {
        case SHAPE_DESC_MESH: record.mKind = SHAPE_RECORD_MESH; return MakeMesh(d, record);
        case SHAPE_DESC_BOX:
        // The sizes go in as half widths, unlike those of the elliptical proxies below, which are
        // full widths and get halved.
        case SHAPE_DESC_BOX2: record.mKind = SHAPE_RECORD_BOX; return MakeBox(d.mSize[0], d.mSize[1], d.mSize[2]);
        case SHAPE_DESC_POINT_BOX:
            record.mKind = SHAPE_RECORD_BOX;
            if (d.mHull) return MakePointBox(d.mHull->mVertices, d.mHull->mVertexCount);
            // Without hull or mesh this still yields the smallest box rather than null.
            return MakePointBox(d.mMesh ? d.mMesh->mVertices : nullptr, d.mMesh ? d.mMesh->mVertexCount : 0);
        case SHAPE_DESC_HULL: return MakeHullFromDescription(d, record.mKind);
        case SHAPE_DESC_PROXY_DEFAULT:
            // With height 1.8 and radius 0.3 the tips lie at 0.9 and -0.9, the upper ring at about
            // 0.595 and the lower one at -0.9 + 0.264 = -0.636.
            return MakeRoundProxy(h / 2, -h / 2, h / 2 - 0.3048037f, r, -h / 2 + 0.88f * r, r);
        case SHAPE_DESC_PROXY_FREEFALL:
        case SHAPE_DESC_PROXY_JUMP:
        case SHAPE_DESC_PROXY_FREEFALL2:
            // The lower ring shrinks to 0.4 of the radius, so the hull tapers towards the feet.
            return MakeRoundProxy(h / 2, -h / 2, h / 2 - 0.5334065f, r, -h / 2 + 0.21336259f, 0.4f * r);
        // The wide ring sits at the middle of the height, and the hull narrows from there both
        // ways.
        case SHAPE_DESC_PROXY_FREEFALL3: return MakeRoundProxy(h / 2, -h / 2, 0.0f, r, -h / 2 + 0.21336259f, 0.5f * r);
        case SHAPE_DESC_PROXY_CROUCH:
            // The top is at the origin, so the hull fills only the lower half of the full height:
            // with height 1.8 it runs from -0.9 to 0, and its bottom stays level with the default
            // proxy's.
            return MakeRoundProxy(0.0f, -h / 2, -0.45720553f, r, -h / 2 + 0.03048037f, 0.7f * r);
        case SHAPE_DESC_SHOULDER:
            // The upper ring is 1.3 times as wide as the lower one, which keeps the plain radius.
            return MakeRoundProxy(h / 2, -h / 2, h / 2 - 0.5334065f, 1.3f * r, -h / 2 + ShoulderOffset(r), r);
        // The bottom and the lower ring have fixed heights; only the top and the upper ring follow
        // the proxy height. With height 1.8 the hull runs from -0.08 to 0.9.
        case SHAPE_DESC_DROPKICK: return MakeRoundProxy(h / 2, -0.08f, h / 2 - 0.3048037f, r, 0.2248037f, 0.4f * r);
        case SHAPE_DESC_ZOMBIE: {
            const float zr = d.mCapsuleRadius;
            const float zh = d.mCapsuleHeight;
            // The origin is at the bottom here, so the hull runs from 0 to the height. It takes
            // its measures from the capsule fields, not the proxy fields.
            return MakeRoundProxy(zh, 0.0f, zh - 0.5334065f, zr, 0.88f * zr, zr);
        }
        case SHAPE_DESC_QUADRUPED:
        case SHAPE_DESC_PARTNER:
        case SHAPE_DESC_GRAPPLE: {
            const float w = d.mSize[0] * 0.5f;
            const float height = d.mSize[1];
            const float depth = d.mSize[2] * 0.5f;
            // The widths come from the size fields, but the lower ring's offset comes from the
            // proxy radius, so the description needs both.
            return MakeProxyHull(height / 2, -height / 2, height / 2 - 0.22860277f, w, depth,
                                 -height / 2 + EllipseOffset(r), w, depth);
        }
        case SHAPE_DESC_TWELVE_POINT: {
            std::vector<physics::tVector> points;
            // Two slices 0.22 apart in z hold six points each. All measures are fixed, and nothing
            // in the description changes them.
            for (float z : {-0.11f, 0.11f})
                for (float sign : {1.0f, -1.0f}) {
                    points.push_back({sign * 0.325f, 0.1f, z});
                    points.push_back({sign * 0.08f, 0.25f, z});
                    points.push_back({sign * 0.06f, -0.25f, z});
                }
            return MakeHull(points);
        }
        case SHAPE_DESC_CAPSULE: record.mKind = SHAPE_RECORD_CAPSULE; return MakeCapsule(d, false);
        case SHAPE_DESC_SPHERE: {
            record.mKind = SHAPE_RECORD_SPHERE;
            record.mRadius = d.mSize[0];
            // Written as a negated comparison so that a NaN radius is refused along with zero and
            // negative ones.
            if (!(d.mSize[0] > 0.0f)) return nullptr;
            return physics::CreateSphereShape(d.mSize[0]);
        }
        default: return nullptr;
    }
}

// Takes over the shape: it ends up in the record or is destroyed when the table or the pool is
// full, so callers must not destroy it themselves.
tCollisionShape* cShapeFactory::Store(uint32_t name, int32_t kind, physics::cShape* shape,
                                      const tCollisionShape& built) {
    tCollisionShape* record = mCount < MAX_RECORDS ? mPool.Allocate() : nullptr;
    if (!record) {
        physics::DestroyShape(shape);
        return nullptr;
    }
    *record = built;
    // The copied description still points at the caller's arrays. It is turned to the record's own
    // vectors only after the assignment, because the vectors of the built record die with it. The
    // index size becomes 4 to match the widened indices, and the pointers without an owned copy
    // are cleared.
    if (record->mHasMesh) {
        record->mMesh.mVertices = record->mMeshVertices.data();
        record->mMesh.mIndices = record->mMeshIndices.data();
        record->mMesh.mIndexSize = 4;
        record->mMesh.mMaterials = nullptr;
        record->mMesh.mMoppCode = nullptr;
        record->mMesh.mSurfaceVelocity = nullptr;
    }
    // The kind comes in separately because a list passes an empty built record.
    record->mKind = kind;
    record->mShape = shape;
    record->mName = name;
    // The first reference belongs to the caller that asked for the shape.
    record->mRefCount = 1;
    mRecords[mCount++] = record;
    return record;
}

tCollisionShape* cShapeFactory::CreateShape(uint32_t name, const tCollisionShapeDesc& description) {
    // On a hit the description is not looked at. Each successful call adds a reference and needs
    // its own ReleaseShape.
    if (tCollisionShape* cached = Find(name)) {
        ++cached->mRefCount;
        return cached;
    }
    if (!Init()) return nullptr;
    tCollisionShape built;
    physics::cShape* shape = BuildShape(description, built);
    if (!shape) return nullptr;
    return Store(name, built.mKind, shape, built);
}

tCollisionShape* cShapeFactory::CreateListShape(uint32_t name, const tCollisionShapeDesc* descriptions,
                                                int32_t count) {
    if (tCollisionShape* cached = Find(name)) {
        ++cached->mRefCount;
        return cached;
    }
    if (!descriptions || count <= 0) return nullptr;
    // A single description becomes a plain shape, with its own kind in the record and any
    // description kind allowed, not just the three that a list takes.
    if (count == 1) return CreateShape(name, descriptions[0]);
    if (!Init()) return nullptr;
    physics::cShape* list = physics::CreateCompoundShape();
    int32_t children = 0;
    // The limit counts the children taken, so skipped descriptions use up no place.
    for (int32_t i = 0; i < count && children < MAX_LIST_CHILDREN; ++i) {
        const tCollisionShapeDesc& child = descriptions[i];
        // Takes what BuildShape writes about a child; the list's record keeps none of it.
        tCollisionShape unused;
        physics::cShape* shape = nullptr;
        // Only hulls, spheres and capsules become children; other kinds are skipped. Capsules
        // bypass BuildShape because it would make them with the 0.5 lift of a shape of its own.
        if (child.mKind == SHAPE_DESC_HULL || child.mKind == SHAPE_DESC_SPHERE) shape = BuildShape(child, unused);
        else if (child.mKind == SHAPE_DESC_CAPSULE) shape = MakeCapsule(child, true);
        if (!shape) continue;
        // The default transform moves nothing: hull and capsule children carry their place in
        // their own points.
        physics::AdoptCompoundChild(list, shape, physics::tTransform{});
        ++children;
    }
    return Store(name, SHAPE_RECORD_LIST, list, tCollisionShape{});
}

tCollisionShape* cShapeFactory::ReleaseShape(uint32_t name) {
    tCollisionShape* record = Find(name);
    if (!record) return nullptr;
    // With two holders the first release returns the record and the second frees it. Null
    // therefore means either that the shape is gone or that the name was unknown.
    if (--record->mRefCount > 0) return record;
    FreeRecord(record);
    return nullptr;
}

void cShapeFactory::FreeRecord(tCollisionShape* record) {
    if (!record) return;
    physics::DestroyShape(record->mShape);
    record->mShape = nullptr;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mRecords[i] != record) continue;
        // The last record fills the gap, so the order of the table is not kept. Freeing slot 1 of
        // 4 moves the record of slot 3 there, clears slot 3 and leaves a count of 3. If the record
        // is itself the last, it is copied onto itself and then cleared.
        mRecords[i] = mRecords[--mCount];
        mRecords[mCount] = nullptr;
        break;
    }
    // Only a record that lies in the pool may go back to it; any other must have come from plain
    // new.
    if (mPool.Contains(record)) mPool.Free(record);
    else delete record;
}
