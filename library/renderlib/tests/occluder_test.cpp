/*
 * Checks that BuildOccluderVolume turns a small convex mesh and an eye position into planes
 * bounding the space the mesh hides. Cube and Fan supply the meshes, Build runs the builder on one
 * of them, and IsOccluded tests points against the planes that come back. The tests cover which
 * faces and edges yield planes, the cap that replaces the face planes of larger meshes, the words
 * carried along, and the inputs that must hide nothing. Hiding nothing is itself a volume of one
 * plane, not an empty one.
 */
#include "library/renderlib/common/occluder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "library/systemlib/testing/testsupport.h"

namespace {

// The cube -1 .. 1: vertex i has x, y, z = +1 where bits 0, 1, 2 of i are set. Faces face outwards and
// wind counter-clockwise seen from outside, so edges shared by two faces run both ways.
tOccluderMesh Cube() {
    tOccluderMesh mesh;
    for (int32_t i = 0; i < 8; ++i)
        mesh.mVertices[i] = COORD3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    const struct {
        COORD3 mNormal;
        int32_t mVertices[4];
    } faces[6] = {
        {{1, 0, 0}, {1, 3, 7, 5}},  {{-1, 0, 0}, {0, 4, 6, 2}}, {{0, 1, 0}, {2, 6, 7, 3}},
        {{0, -1, 0}, {0, 1, 5, 4}}, {{0, 0, 1}, {4, 5, 7, 6}},  {{0, 0, -1}, {0, 2, 3, 1}},
    };
    mesh.mFaceCount = 6;
    for (int32_t f = 0; f < 6; ++f) {
        // The plane is zero on its face and positive outside the cube. For the -z face an eye at z
        // = -10 gives 10 - 1 = 9, so that face looks at the eye.
        mesh.mFaces[f].mPlane = COORD4(faces[f].mNormal, -1.0f);
        mesh.mFaces[f].mVertexCount = 4;
        for (int32_t v = 0; v < 4; ++v) mesh.mFaces[f].mVertices[v] = faces[f].mVertices[v];
    }
    return mesh;
}

// A flat hexagon at z = 0 facing -z, as a fan of six triangles about vertex 0.
tOccluderMesh Fan() {
    tOccluderMesh mesh;
    for (int32_t k = 0; k < 6; ++k) {
        const float angle = static_cast<float>(k) * PI / 3.0f;
        mesh.mVertices[k + 1] = COORD3(std::cos(angle), std::sin(angle), 0.0f);
    }
    mesh.mFaceCount = 6;
    for (int32_t k = 0; k < 6; ++k) {
        tOccluderFace& face = mesh.mFaces[k];
        face.mPlane = COORD4(0, 0, -1, 0);
        face.mVertexCount = 3;
        face.mVertices[0] = 0;
        // The rim index wraps, so the last triangle (k = 5) returns to vertex 1. Naming the later
        // rim vertex first winds the triangle counter-clockwise seen from -z, and each spoke then
        // runs both ways between neighbours and cancels, leaving only the rim.
        face.mVertices[1] = (k + 1) % 6 + 1;
        face.mVertices[2] = k + 1;
    }
    return mesh;
}

// A point is hidden only when it is strictly on the negative side of every plane, so a point on a
// plane stays visible. With no planes at all the loop would report everything hidden, which is why
// a volume that hides nothing needs a plane that no point passes.
bool IsOccluded(const tOccluderVolume& volume, const COORD3& p) {
    for (int32_t i = 0; i < volume.mPlaneCount; ++i) {
        const COORD4& plane = volume.mPlanes[i];
        if (!(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < 0.0f)) return false;
    }
    return true;
}

// Keeps the return value beside the volume, because an accepted mesh can still hide nothing, as
// with the eye inside it.
struct tBuilt {
    tOccluderVolume mVolume;
    bool mAccepted;
};

tBuilt Build(const tOccluderMesh& mesh, const COORD3& eye, const COORD3& direction = COORD3(0, 0, 1)) {
    tOccluderEntry entry;
    entry.mMesh = &mesh;
    tBuilt built;
    built.mAccepted = BuildOccluderVolume(entry, built.mVolume, eye, direction, 0);
    return built;
}

TEST(OccluderVolume, PlanesFollowTheFacesThatLookAtTheEye) {
    const tOccluderMesh cube = Cube();
    // The count is the uncancelled edges plus one plane for each front face. One face gives 4 + 1
    // = 5. Two faces have 8 edges, of which the shared one cancels in both directions, so 6 + 2 =
    // 8. Three faces at a corner give 12 - 6 + 3 = 9.
    const struct {
        const char* mName;
        COORD3 mEye;
        int32_t mPlanes;
    } cases[] = {
        {"face-on: four silhouette planes and the face", {0, 0, -10}, 5},
        {"across an edge: the shared edge cancels", {-10, 0, -10}, 8},
        {"across a corner", {-10, -10, -10}, 9},
        {"eye on the plane of the -z face: it looks at the eye", {5, 0, -1}, 8},
        {"eye just inside that plane", {5, 0, -0.999f}, 5},
    };
    for (const auto& c : cases) {
        const tBuilt built = Build(cube, c.mEye);
        EXPECT_TRUE(built.mAccepted) << c.mName;
        EXPECT_EQ(built.mVolume.mPlaneCount, c.mPlanes) << c.mName;
        for (int32_t i = 0; i < built.mVolume.mPlaneCount; ++i) {
            const COORD4& plane = built.mVolume.mPlanes[i];
            // A selector is 1 where the plane's component is zero or positive, so a zero component
            // counts as positive.
            EXPECT_EQ(built.mVolume.mSelectors[i][0], plane.x >= 0.0f ? 1u : 0u) << c.mName;
            EXPECT_EQ(built.mVolume.mSelectors[i][2], plane.z >= 0.0f ? 1u : 0u) << c.mName;
        }
    }
    // Face-on from -z: what lies straight behind the cube is hidden, what lies beside it or before it is not.
    const tBuilt faceOn = Build(cube, COORD3(0, 0, -10));
    EXPECT_EQ(faceOn.mVolume.mPlanes[4], COORD4(0, 0, -1, -1));  // the face's own plane comes last
    EXPECT_TRUE(IsOccluded(faceOn.mVolume, COORD3(0, 0, 10)));
    // The hidden space widens with distance: the front face is 9 from the eye with half width 1,
    // so at z = 20, 30 from the eye, the half width is about 3.3 and 1.5 lies inside. At z = 10 it
    // is about 2.2, so y = 3 below is outside.
    EXPECT_TRUE(IsOccluded(faceOn.mVolume, COORD3(1.5f, -1.5f, 20)));
    EXPECT_FALSE(IsOccluded(faceOn.mVolume, COORD3(-10, 0, 10)));
    EXPECT_FALSE(IsOccluded(faceOn.mVolume, COORD3(0, 0, -5)));
    EXPECT_FALSE(IsOccluded(faceOn.mVolume, COORD3(0, 3, 10)));
}

TEST(OccluderVolume, MoreThanFiveFrontFacesCloseWithACapPlane) {
    tOccluderMesh fan = Fan();
    tBuilt built = Build(fan, COORD3(0, 0, -10));
    // Six rim edges and one cap; every rim vertex ties at depth 0.
    ASSERT_EQ(built.mVolume.mPlaneCount, 7);
    EXPECT_EQ(built.mVolume.mPlanes[6], COORD4(0, 0, -1, 0));
    EXPECT_TRUE(IsOccluded(built.mVolume, COORD3(0.1f, 0.1f, 5)));
    EXPECT_FALSE(IsOccluded(built.mVolume, COORD3(0.1f, 0.1f, -5)));
    // The cap goes through the deepest silhouette vertex along the view direction.
    fan.mVertices[4].z = 0.5f;
    built = Build(fan, COORD3(0, 0, -10));
    EXPECT_EQ(built.mVolume.mPlanes[6], COORD4(0, 0, -1, 0.5f));
}

TEST(OccluderVolume, CarriesTheViewWordAndLeavesTheOwnersWord) {
    const tOccluderMesh cube = Cube();
    tOccluderEntry entry;
    entry.mMesh = &cube;
    entry.mViewWords[2] = 0xABCD;
    tOccluderVolume volume;
    volume.mOwnerWord = 77;
    EXPECT_TRUE(BuildOccluderVolume(entry, volume, COORD3(0, 0, -10), COORD3(0, 0, 1), 2));
    EXPECT_EQ(volume.mViewWord, 0xABCDu);
    EXPECT_EQ(volume.mOwnerWord, 77u);
}

TEST(OccluderVolume, RefusedMeshesAndAnEyeInsideOccludeNothing) {
    testsupport::cFinalSwitch logging(0);
    // Only face 5, the -z face, looks at the default eye, yet the damage to faces 0, 1 and 3 must
    // also refuse the mesh: faces turned away are checked too.
    const struct {
        const char* mName;
        std::function<void(tOccluderMesh&)> mBreak;
        bool mAccepted;
    } cases[] = {
        {"17 faces", [](tOccluderMesh& m) { m.mFaceCount = 17; }, false},
        {"negative face count", [](tOccluderMesh& m) { m.mFaceCount = -1; }, false},
        {"a face of one vertex", [](tOccluderMesh& m) { m.mFaces[3].mVertexCount = 1; }, false},
        {"a face of five vertices", [](tOccluderMesh& m) { m.mFaces[0].mVertexCount = 5; }, false},
        {"vertex index 8", [](tOccluderMesh& m) { m.mFaces[5].mVertices[2] = 8; }, false},
        {"negative vertex index", [](tOccluderMesh& m) { m.mFaces[1].mVertices[0] = -1; }, false},
        {"31 open edges: eight front quads that share no edge",
         [](tOccluderMesh& m) {
             m.mFaceCount = 8;
             for (int32_t f = 0; f < 8; ++f) m.mFaces[f] = m.mFaces[5];
         },
         false},
        {"more than 16 planes: five front quads that share no edge",
         [](tOccluderMesh& m) {
             m.mFaceCount = 5;
             // Copies of one face run their edges the same way, so none cancel: 5 * 4 edges and 5
             // faces would need 25 planes.
             for (int32_t f = 0; f < 5; ++f) m.mFaces[f] = m.mFaces[5];
         },
         false},
        {"the eye inside: no face looks at it", nullptr, true},
    };
    for (const auto& c : cases) {
        tOccluderMesh mesh = Cube();
        COORD3 eye(0, 0, -10);
        // An empty function marks the case that keeps the cube whole and moves the eye inside
        // instead.
        if (c.mBreak)
            c.mBreak(mesh);
        else
            eye = COORD3(0.5f, 0, 0);
        const tBuilt built = Build(mesh, eye);
        EXPECT_EQ(built.mAccepted, c.mAccepted) << c.mName;
        ASSERT_EQ(built.mVolume.mPlaneCount, 1) << c.mName;
        // This plane evaluates to 1 at every point, never below zero, so nothing passes as hidden.
        EXPECT_EQ(built.mVolume.mPlanes[0], COORD4(0, 0, 0, 1)) << c.mName;
        EXPECT_FALSE(IsOccluded(built.mVolume, COORD3(0, 0, 10))) << c.mName;
    }
    // However many meshes are refused, the log says so once.
    tOccluderMesh bad = Cube();
    bad.mFaceCount = 40;
    testing::internal::CaptureStdout();
    Build(bad, COORD3(0, 0, -10));
    Build(bad, COORD3(0, 0, -10));
    const std::string log = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = log.find("occluder mesh refused"); at != std::string::npos;
         at = log.find("occluder mesh refused", at + 1))
        ++lines;
    // Zero lines is also right, since the cases above were refused before the capture began and
    // may have used up the single message.
    EXPECT_LE(lines, 1u);
}

TEST(OccluderVolume, AnEntryWithoutAMeshOccludesNothing) {
    // Clears what earlier tests recorded, so that the count at the end covers this call alone.
    testsupport::cAssertRecorder::Clear();
    tOccluderEntry entry;
    tOccluderVolume volume;
    EXPECT_FALSE(BuildOccluderVolume(entry, volume, COORD3(), COORD3(0, 0, 1), 7));
    EXPECT_EQ(volume.mPlaneCount, 1);
    EXPECT_EQ(volume.mViewWord, 0u);
    EXPECT_EQ(testsupport::cAssertRecorder::Take().size(), 2u);  // no mesh, and no view 7
}

}  // namespace
