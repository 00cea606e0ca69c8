// Fuzz target of the model archive loader: any bytes as a model archive (scene description, materials
// and slots, hierarchy and nodes, buffer headers, meshes and strips, collision, locators, mirrors, the
// nested "persistent.big", node animations, texture swaps and vertex animation frames), loaded on the
// null device and, as the first byte says, reloaded from the same bytes or read as a blend shape archive
// instead. Whatever loads must hold only what it checked; freeing the model must leave no material queued.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/renderfuzz.h"
#include "library/renderlib/common/animatedgeometrymanager.h"
#include "library/renderlib/common/blendshapemanager.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/bigfile.h"

namespace {

using fuzzsupport::Check;

// States what has to hold for a loaded model, whatever the bytes were: indices within their
// tables, names that end, and pointers within the model's own arrays. It runs after the load and
// again after a reload.
void CheckModel(const cModel& model) {
    const tModelArchiveData& data = *model.GetArchiveData();
    for (int32_t slot = 0; slot < data.mNumMaterials; ++slot) {
        const tHWMaterial* material = model.GetHWMaterial(slot);
        // Material numbers count from one: slot 0 holds number 1.
        Check(material != nullptr && material->mNumber == slot + 1);
        // A material without texture slots may hold any pointer. Otherwise its whole run has to
        // lie in the model's array: with 10 slots in all, a material starting at slot 8 can own at
        // most 2.
        Check(material->mNumTextureSlots == 0 ||
              (material->mTextureSlots >= data.mTextureSlots &&
               material->mTextureSlots + material->mNumTextureSlots <= data.mTextureSlots + data.mNumTextureSlots));
    }
    for (int32_t i = 0; i < data.mNumTextureSlots; ++i)
        Check(std::memchr(data.mTextureSlots[i].mName, 0, tTextureSlot::NAME_LENGTH) != nullptr);
    for (int32_t i = 0; i < data.mNumNodes; ++i) {
        const int32_t parent = data.mNodes[i].mParent;
        // A parent of -1 means none; a node may not be its own parent.
        Check(parent >= -1 && parent < data.mNumNodes && parent != i);
        // The bone map and the hierarchy have to be each other's inverse: if node 3 maps to entry
        // 7, entry 7 has to name node 3.
        if (data.mBoneMap) Check(data.mHierarchy[data.mBoneMap[i]].mNode == i);
    }
    for (int32_t i = 0; i < data.mNumMeshes; ++i) {
        // A model without nodes still lets its meshes name node 0, hence the limit of 1.
        Check(data.mMeshes[i].mNode >= 0 && data.mMeshes[i].mNode < (data.mNumNodes > 0 ? data.mNumNodes : 1));
        Check(data.mMeshes[i].mName != nullptr);
    }
    Check(data.mNumCollisionMeshes <= modelarchive::MAX_COLLISION_MESHES);
    for (int32_t i = 0; i < data.mNumMatrixBlends; ++i)
        for (int32_t node : data.mMatrixBlends[i].mNodes) Check(node >= 0 && node < data.mNumNodes);
    for (int32_t i = 0; i < data.mNumLocators; ++i) {
        const tModelLocator& locator = data.mLocators[i];
        if (locator.mStoredName) Check(std::strlen(locator.mStoredName) < data.mPersistent.GetImageSize());
        Check(locator.mBone >= -1 && locator.mBone < data.mNumNodes);
    }
    if (const cAnimatedGeometryManager* manager = data.mAnimatedGeometry) {
        for (int32_t i = 0; i < manager->GetNumNodeAnimations(); ++i) {
            const tNodeAnimation& animation = *manager->GetNodeAnimation(i);
            Check(animation.mNumKeys > 0 && animation.mDuration > 0.0f && animation.mKeys != nullptr);
            Check(animation.mNode >= 0 && animation.mNode < (data.mNumNodes > 0 ? data.mNumNodes : 1));
        }
        for (int32_t i = 0; i < manager->GetNumTextureSwaps(); ++i) {
            const tTextureSwapItem& item = *manager->GetTextureSwap(i);
            Check(std::memchr(item.mBeforeName, 0, sizeof(item.mBeforeName)) != nullptr);
            Check(std::memchr(item.mAfterName, 0, sizeof(item.mAfterName)) != nullptr);
            for (int32_t e = 0; e < item.mNumEvents; ++e)
                Check(item.mEvents[e].mMesh >= 0 && item.mEvents[e].mMesh < data.mNumMeshes &&
                      item.mEvents[e].mKey >= 0);
        }
        for (int32_t i = 0; i < manager->GetNumVertexAnimations(); ++i) {
            const tVertexAnimation& animation = *manager->GetVertexAnimation(i);
            Check(animation.mMesh >= 0 && animation.mMesh < data.mNumMeshes);
            // Without vertex animation only the mesh index counts, and the strip fields are not
            // looked at.
            if (!animation.mHasVertexAnimation) continue;
            Check(animation.mNumStrips <= animatedgeometry::MAX_ANIMATED_STRIPS);
            // A strip has either no buffer (-1) or buffer 0, and 0 is allowed only when the
            // animation's first buffer exists.
            for (int32_t s = 0; s < animation.mNumStrips; ++s)
                Check(animation.mStripBuffers[s] == -1 ||
                      (animation.mStripBuffers[s] == 0 && animation.mBuffers[0] != -1));
        }
    }
}

// Whatever loaded plays on an instance at a few times without reading past what it holds.
void PlayAnimatedGeometry(cModel& model) {
    // A model without animated geometry, or one that gives no instance, is simply not played.
    cAnimatedGeometryManager* manager = model.GetAnimatedGeometry();
    if (manager == nullptr) return;
    cModel* instance = model.CreateInstance(false);
    if (instance == nullptr) return;
    manager->ResolveSwapTextures(model);
    manager->FindSwapStrips(model);
    // Restarting and triggering by the keys read from the model itself makes sure that the lookups
    // find something, whatever numbers the input holds.
    for (int32_t i = 0; i < manager->GetNumNodeAnimations(); ++i)
        manager->RestartByKey(manager->GetNodeAnimation(i)->mKey);
    for (int32_t i = 0; i < manager->GetNumTextureSwaps(); ++i)
        for (int32_t e = 0; e < manager->GetTextureSwap(i)->mNumEvents; ++e)
            manager->TriggerSwapByKey(*instance, manager->GetTextureSwap(i)->mEvents[e].mKey, 0.25f);
    // Three COORD4 rows for each of the four matrices that Update is told of.
    COORD4 matrices[3 * 4] = {};
    tDrawSubmitSettings& settings = cSubmitRender::Instance().GetDrawSubmitSettings();
    // The times run forward, jump far ahead and then return to zero, so the last step goes
    // backwards.
    for (float time : {0.1f, 0.5f, 7.25f, 0.0f}) {
        manager->SetTime(time);
        manager->Update(matrices, 4, *instance);
        // Starts at -1 to pass a mesh number outside the table as well.
        for (int32_t mesh = -1; mesh < model.GetNumMeshes(); ++mesh) {
            manager->AddVertexAnimationOffsets(0x7FFFFFFEu, mesh);
            // Cleared after each mesh so that offsets do not pile up from one call to the next.
            settings.mVertexOffsetCount = 0;
        }
        for (int32_t i = 0; i < manager->GetNumVertexAnimations(); ++i) {
            const int32_t frame = manager->GetVertexAnimationFrame(i, 12345u, true);
            const tVertexAnimation& animation = *manager->GetVertexAnimation(i);
            // An animation of 5 frames may answer 0 to 4; one without frames has to answer 0.
            Check(frame >= 0 && (animation.mNumFrames == 0 ? frame == 0 : frame < animation.mNumFrames));
        }
    }
    manager->SetSegmentsByKey(0, 1);
    manager->ResetAnimations(*instance);
    // The instance belongs to this function and goes last, since the manager's calls above still
    // use it.
    delete instance;
}

// Any bytes as a blend shape archive: a set that reads holds only parts inside its entries.
void CheckBlendShapes(uint8_t* image, size_t size) {
    cBigFile archive;
    if (!archive.SetBuffer("fuzz.big", image, size, false, false)) return;
    cBlendShapeSet set;
    if (!set.Read(archive)) {
        // A refused archive has to leave the set empty, with no shapes from a read that stopped
        // halfway.
        Check(set.GetNumShapes() == 0);
        return;
    }
    Check(set.GetNumShapes() >= 0 && set.GetNumShapes() <= cBlendShapeSet::MAX_SHAPES);
    for (int32_t i = 0; i < set.GetNumShapes(); ++i) {
        const tBlendShape& shape = *set.GetShape(i);
        Check(shape.mNumParts >= 0 && shape.mNumParts <= tBlendShape::MAX_PARTS);
        for (int32_t p = 0; p < shape.mNumParts; ++p) {
            // A part may start exactly at the end of the image, but the next check then allows it
            // no size.
            Check(shape.mPartSizes[p] >= 0 && shape.mParts[p] >= image && shape.mParts[p] <= image + size);
            // Each unit of a part's size takes 12 bytes: a part at offset 100 with size 3 needs an
            // image of at least 136 bytes.
            Check(static_cast<size_t>(shape.mParts[p] - image) + 12u * static_cast<size_t>(shape.mPartSizes[p]) <=
                  size);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    cSubmitRender& render = fuzzsupport::NullRenderObject();
    // Taken before anything loads, to be compared once the model is gone.
    const int32_t queued = render.GetQueuedMaterialCount();
    // Bit 4 selects the blend shape reader and returns before the other bits matter. Otherwise bit
    // 2 passes the "fz_" prefix and bit 1 adds a reload, so mode 3 does both.
    const uint8_t mode = data[0];
    // The loader writes node records into its own copy of persistent.big only, never into the image.
    uint8_t* image = new uint8_t[size];
    std::memcpy(image, data + 1, size - 1);
    if (mode & 4) {
        CheckBlendShapes(image, size - 1);
        delete[] image;
        return 0;
    }
    {
        // The inner scope destroys the archives and the model before the queue is counted and the
        // image freed. The archives are set on the image's own memory, which stays this function's
        // to delete.
        cModel model;
        cBigFile archive;
        if (archive.SetBuffer("fuzz.big", image, size - 1, false, false) &&
            LoadModelResource(model, archive, MAP_RENDER, nullptr, 0, (mode & 2) ? "fz_" : nullptr,
                              modelarchive::LOAD_CALLER_KEEPS_MEMORY)) {
            CheckModel(model);
            PlayAnimatedGeometry(model);
            // Compared after both loading and playing, so a write into the image by either one
            // shows.
            Check(std::memcmp(image, data + 1, size - 1) == 0);
            if (mode & 1) {
                // The same bytes have the same counts: the reload takes them.
                cBigFile again;
                Check(again.SetBuffer("fuzz.big", image, size - 1, false, false));
                Check(ReloadModelResource(model, again, nullptr, 0, nullptr));
                CheckModel(model);
            }
        }
    }
    // Holds for refused archives too: a load that fails partway may not leave materials queued.
    Check(render.GetQueuedMaterialCount() == queued);
    delete[] image;
    return 0;
}
