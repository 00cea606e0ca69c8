// Zone occluder records turned into occluder meshes and entries.
#include "source/common/ai/zonemanager/zoneoccluder.h"

// Copies a zone's convex volumes and occluder records into the structures the occlusion builder
// takes, with the array sizes compared here at compile time so that the copy loops need no bounds
// checks of their own.
static_assert(ZONE_VOLUME_CORNERS <= OCCLUDER_MAX_VERTICES && ZONE_VOLUME_MAX_FACES <= OCCLUDER_MAX_FACES &&
                  ZONE_FACE_MAX_CORNERS <= OCCLUDER_FACE_MAX_VERTICES,
              "an occluder mesh holds every zone volume");

void MakeOccluderMesh(const tConvexVolume& volume, tOccluderMesh* mesh) {
    *mesh = tOccluderMesh{};
    mesh->mFaceCount = volume.mFaceCount;
    for (int32_t c = 0; c < ZONE_VOLUME_CORNERS; ++c)
        mesh->mVertices[c] = COORD3(volume.mCorners[c][0], volume.mCorners[c][1], volume.mCorners[c][2]);
    for (int32_t f = 0; f < ZONE_VOLUME_MAX_FACES; ++f) {
        const tConvexFace& face = volume.mFaces[f];
        tOccluderFace& out = mesh->mFaces[f];
        out.mPlane = COORD4(face.mNormal[0], face.mNormal[1], face.mNormal[2], face.mDistance);
        out.mVertexCount = face.mCornerCount;
        // Unused corner slots are copied too; mVertexCount tells how many of them count.
        for (int32_t c = 0; c < ZONE_FACE_MAX_CORNERS; ++c) out.mVertices[c] = face.mCorners[c];
    }
}

void MakeOccluderEntry(const tOccluderRecord& record, const tOccluderMesh* mesh, tOccluderEntry* entry) {
    *entry = tOccluderEntry{};
    // The entry points at the caller's mesh, so the mesh has to outlive it.
    entry->mMesh = mesh;
    entry->mWord = record.mRenderWord;
}
