// The occlusion volume builder: front faces, their silhouette, and the planes through the eye.
#include "library/renderlib/common/occluder.h"

#include <atomic>

#include "library/systemlib/common/debug.h"

namespace {

float PlaneValue(const COORD4& plane, const COORD3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

void SetPlane(tOccluderVolume& volume, int32_t index, const COORD4& plane) {
    volume.mPlanes[index] = plane;
    volume.mSelectors[index][0] = plane.x >= 0.0f ? 1u : 0u;
    volume.mSelectors[index][1] = plane.y >= 0.0f ? 1u : 0u;
    volume.mSelectors[index][2] = plane.z >= 0.0f ? 1u : 0u;
}

// One plane that everything is in front of: nothing is on the negative side of all planes. (No planes
// at all would hide everything.)
void OccludeNothing(tOccluderVolume& volume) {
    volume.mPlaneCount = 1;
    SetPlane(volume, 0, COORD4(0.0f, 0.0f, 0.0f, 1.0f));
}

bool RefuseMesh(tOccluderVolume& volume, const char* why) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) dbLog("ERROR: occluder mesh refused: %s\n", why);
    OccludeNothing(volume);
    return false;
}

bool IsMeshWithinLimits(const tOccluderMesh& mesh, const char** why) {
    if (mesh.mFaceCount < 0 || mesh.mFaceCount > OCCLUDER_MAX_FACES) {
        *why = "face count";
        return false;
    }
    for (int32_t f = 0; f < mesh.mFaceCount; ++f) {
        const tOccluderFace& face = mesh.mFaces[f];
        if (face.mVertexCount < 2 || face.mVertexCount > OCCLUDER_FACE_MAX_VERTICES) {
            *why = "vertex count of a face";
            return false;
        }
        for (int32_t v = 0; v < face.mVertexCount; ++v)
            if (face.mVertices[v] < 0 || face.mVertices[v] >= OCCLUDER_MAX_VERTICES) {
                *why = "vertex index";
                return false;
            }
    }
    return true;
}

struct tEdge {
    int32_t mFrom;
    int32_t mTo;
};

}  // namespace

bool BuildOccluderVolume(const tOccluderEntry& entry, tOccluderVolume& volume, const COORD3& eye,
                         const COORD3& direction, int32_t viewIndex) {
    const bool viewKnown = viewIndex >= 0 && viewIndex < OCCLUDER_MAX_VIEWS;
    dbAssert(viewKnown);
    volume.mViewWord = viewKnown ? entry.mViewWords[viewIndex] : 0;
    dbAssert(entry.mMesh != nullptr);
    if (entry.mMesh == nullptr) {
        OccludeNothing(volume);
        return false;
    }
    const tOccluderMesh& mesh = *entry.mMesh;
    const char* why = nullptr;
    if (!IsMeshWithinLimits(mesh, &why)) return RefuseMesh(volume, why);

    // An eye on a face's plane counts the face as looking at it.
    int32_t front[OCCLUDER_MAX_FACES];
    int32_t frontCount = 0;
    for (int32_t f = 0; f < mesh.mFaceCount; ++f)
        if (PlaneValue(mesh.mFaces[f].mPlane, eye) >= 0.0f) front[frontCount++] = f;
    // An eye inside the occluder sees past nothing.
    if (frontCount == 0) {
        OccludeNothing(volume);
        return true;
    }

    // Edges shared by two front faces run both ways and cancel; what stays open is the silhouette, in
    // the front faces' winding.
    tEdge edges[OCCLUDER_MAX_EDGES];
    int32_t edgeCount = 0;
    for (int32_t i = 0; i < frontCount; ++i) {
        const tOccluderFace& face = mesh.mFaces[front[i]];
        for (int32_t v = 0; v < face.mVertexCount; ++v) {
            const int32_t from = face.mVertices[v];
            const int32_t to = face.mVertices[(v + 1) % face.mVertexCount];
            int32_t reverse = -1;
            for (int32_t e = 0; e < edgeCount && reverse < 0; ++e)
                if (edges[e].mFrom == to && edges[e].mTo == from) reverse = e;
            if (reverse >= 0) {
                edges[reverse] = edges[--edgeCount];
                continue;
            }
            if (edgeCount == OCCLUDER_MAX_EDGES) return RefuseMesh(volume, "open edges");
            edges[edgeCount++] = {from, to};
        }
    }
    const bool capped = frontCount > 5;
    if (capped && edgeCount == 0) return RefuseMesh(volume, "no silhouette");
    const int32_t planeCount = edgeCount + (capped ? 1 : frontCount);
    if (planeCount > OCCLUDER_MAX_PLANES) return RefuseMesh(volume, "plane count");

    for (int32_t e = 0; e < edgeCount; ++e)
        SetPlane(volume, e, PlaneFromPoints(eye, mesh.mVertices[edges[e].mFrom], mesh.mVertices[edges[e].mTo]));
    if (capped) {
        // Across the silhouette's deepest vertex, facing the eye.
        const COORD3* deepest = &mesh.mVertices[edges[0].mFrom];
        for (int32_t e = 1; e < edgeCount; ++e) {
            const COORD3& v = mesh.mVertices[edges[e].mFrom];
            if (Dot(direction, v) > Dot(direction, *deepest)) deepest = &v;
        }
        SetPlane(volume, edgeCount, COORD4(-direction, Dot(direction, *deepest)));
    } else {
        for (int32_t i = 0; i < frontCount; ++i) SetPlane(volume, edgeCount + i, mesh.mFaces[front[i]].mPlane);
    }
    volume.mPlaneCount = planeCount;
    return true;
}
