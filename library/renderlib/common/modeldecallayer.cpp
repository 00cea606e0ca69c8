/*
 * Draws a chosen subset of a model's meshes as one decal layer. GetDecalLayerMeshes turns name
 * matches into a 64-bit set, bit m for mesh m, and DrawDecalLayer takes such a set and hides the
 * other meshes for a single draw. The mesh flags and the submit settings' draw tag are shared
 * state, so both are changed just before the draw and put back after it.
 */
#include "library/renderlib/common/modeldecallayer.h"

#include <algorithm>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"

cDecalLayerPassTag::cDecalLayerPassTag(int32_t pass) {
    tDrawSubmitSettings& settings = cSubmitRender::Instance().GetDrawSubmitSettings();
    mSaved = settings.mDrawTag;
    if (pass >= 0) settings.mDrawTag = static_cast<uint32_t>(pass);
}

cDecalLayerPassTag::~cDecalLayerPassTag() { cSubmitRender::Instance().GetDrawSubmitSettings().mDrawTag = mSaved; }

uint64_t GetDecalLayerMeshes(const cModel& model, const tNamePatternMask* table, int32_t count, uint64_t rows) {
    uint64_t meshes = 0;
    for (int32_t m = 0; m < model.GetNumMeshes() && m < 64; ++m) {
        const tModelMesh* mesh = model.GetMesh(m);
        if (mesh && mesh->mName && (GetNamePatternMask(table, count, mesh->mName) & rows) != 0)
            meshes |= uint64_t{1} << m;
    }
    return meshes;
}

uint32_t DrawDecalLayer(cModel& model, const cAnimationPoseBuffer* pose, uint64_t meshes, int32_t pass,
                        int32_t passType) {
    const int32_t entries = model.GetNumMeshEntries();
    if (meshes == 0 || entries == 0) return 0;
    // The meshes outside the set are hidden for this one draw; meshes past the 64th are in no set.
    std::vector<uint32_t> saved(static_cast<size_t>(entries));
    for (int32_t m = 0; m < entries; ++m) {
        tMeshInstanceEntry* entry = model.GetMeshEntry(m);
        saved[static_cast<size_t>(m)] = entry->mFlags;
        // With meshes 0b101 and four entries, entries 1 and 3 are hidden. The m >= 64 test comes
        // first because shifting a 64-bit value that far is undefined.
        if (m >= 64 || (meshes & (uint64_t{1} << m)) == 0) entry->mFlags |= tMeshInstanceEntry::HIDDEN;
    }
    uint32_t visible = 0;
    {
        // The tag must outlive the Draw call, and the block's end restores it.
        const cDecalLayerPassTag tag(pass);
        visible = model.Draw(pose, 0, false, 0, 0, false, 0, passType, 0);
    }
    // Whole flag words go back, so an entry that was already hidden stays hidden.
    for (int32_t m = 0; m < entries; ++m) model.GetMeshEntry(m)->mFlags = saved[static_cast<size_t>(m)];
    return visible;
}
