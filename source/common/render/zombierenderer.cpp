/*
 * Loads one part-named model for cut bodies and draws a zombie with it, hiding the parts in its
 * mask and clipping it at its cut planes. LoadCutModel has to succeed first; until then DrawCut
 * returns false and draws nothing. DrawCut builds the bone matrices with GetCutPose, borrows a
 * clip record through FindCutCopy, moves that record's planes from bone space into the world and
 * hands the result to the bulk renderer. The borrowed records are recycled by frame number, and
 * the source records keep their bone-space planes.
 */
#include "source/common/render/zombierenderer.h"

#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"

namespace {
// The cut model's meshes by name, one body segment's bit each.
const tNamePatternMask CUT_PART_NAMES[6] = {
    {cZombieRenderer::CUT_PART_MASKS[0], 0, "zombie_torso"}, {cZombieRenderer::CUT_PART_MASKS[1], 0, "zombie_head"},
    {cZombieRenderer::CUT_PART_MASKS[2], 0, "zombie_arm_b"}, {cZombieRenderer::CUT_PART_MASKS[3], 0, "zombie_arm_a"},
    {cZombieRenderer::CUT_PART_MASKS[4], 0, "zombie_leg_b"}, {cZombieRenderer::CUT_PART_MASKS[5], 0, "zombie_leg_a"},
};
}  // namespace

// The bulk renderer goes first because it was handed both mCutCopies and the model instance. The
// model handle goes last, after the instance made from it, and is skipped once the render object
// is gone.
cZombieRenderer::~cZombieRenderer() {
    ReleaseLoadSets();
    delete mCutRenderer;
    mCutRenderer = nullptr;
    delete mCutCopies;
    mCutCopies = nullptr;
    delete mCutModel;
    mCutModel = nullptr;
    if (mCutModelHandle >= 0 && RenderObjectExists()) cSubmitRender::Instance().ReleaseModel(mCutModelHandle);
}

// Once a model is in, further calls return true and ignore the path. A failed call leaves the
// members untouched, so it can be tried again.
bool cZombieRenderer::LoadCutModel(const char* path) {
    if (mCutRenderer != nullptr) return true;
    if (path == nullptr || !RenderObjectExists()) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t handle = render.LoadModelByName(path, 0);
    cModel* instance = handle >= 0 ? render.CreateModelInstance(handle) : nullptr;
    // A null instance covers both a failed load and a failed instantiation. DrawCut poses into an
    // array of MAX_CUT_BONES matrices, so a larger skeleton would be posed only in part.
    if (instance == nullptr || instance->GetNumNodes() > MAX_CUT_BONES) {
        dbLog("The cut zombie model \"%s\" cannot be loaded: cut zombies are drawn whole\n", path);
        delete instance;
        if (handle >= 0) render.ReleaseModel(handle);
        return false;
    }
    mCutModelHandle = handle;
    mCutModel = instance;
    const tBulkModelDescription description{instance, CUT_PART_NAMES, 6, nullptr};
    mCutRenderer = new (MAP_RENDER, 0, MEM_PERM) cBulkRenderer(&description, 1, MAX_CUT_BODIES, 1, 0, -1);
    mCutCopies = new (MAP_RENDER, 0, MEM_PERM) cClipInfoManager(MAX_CUT_BODIES);
    // Neither array has an initialiser; -1 marks a slot without a source or a record, which
    // FindCutCopy relies on.
    for (int32_t n = 0; n < MAX_CUT_BODIES; ++n) mCopySources[n] = mCopyHandles[n] = -1;
    mCutRenderer->SetCutSurfaces(mCutCopies, CUT_PART_MASKS, 6, 0, 0, render.FindShaderDefinition("CutSurface"), -1, 0,
                                 nullptr);
    dbLog("Zombie renderer: cut zombies drawn patched with \"%s\" (%d bones, %d parts)\n", path,
          instance->GetNumNodes(), instance->GetNumDrawMeshes());
    return true;
}

int32_t cZombieRenderer::GetCutPose(const MATRIX44& world, MATRIX44* out, int32_t capacity) const {
    if (mCutModel == nullptr || out == nullptr) return 0;
    const int32_t count = mCutModel->GetNumNodes() < capacity ? mCutModel->GetNumNodes() : capacity;
    for (int32_t k = 0; k < count; ++k) {
        const tModelNode* node = mCutModel->GetNode(k);
        const MATRIX44 local = node != nullptr ? MATRIX44::FromQuatTranslation(node->mBindRotation, node->mBindTranslation)
                                               : MATRIX44();
        // Parents come first; a parent outside the written run counts as the world matrix itself.
        const int32_t parent = node != nullptr ? node->mParent : -1;
        // A node 5 with parent 2 builds on out[2], which already includes the world matrix; a root
        // (-1) builds on world directly.
        const MATRIX44& base = parent >= 0 && parent < k ? out[parent] : world;
        MATRIX44::Multiply(base, local, out[k]);
    }
    return count;
}

// Returns -1 when all 16 slots are busy or no record can be allocated. A body drawn several times
// in a frame gets the same copy back.
int32_t cZombieRenderer::FindCutCopy(int32_t source) {
    const uint32_t frame = cSubmitRender::Instance().GetFrameNumber();
    int32_t free = -1;
    // The search runs on past a free slot, since a later one may already hold this source. At
    // frame 100 a copy last used in 99 is kept (difference 1) and one from 98 is free (2); the
    // unsigned difference stays right when the counter wraps.
    for (int32_t n = 0; n < MAX_CUT_BODIES; ++n) {
        if (mCopySources[n] == source) {
            mCopyFrames[n] = frame;
            return mCopyHandles[n];
        }
        // A copy no body drew last frame is free again.
        if (free < 0 && (mCopySources[n] < 0 || frame - mCopyFrames[n] > 1)) free = n;
    }
    if (free < 0) return -1;
    // Releasing before allocating leaves room in a manager created for just MAX_CUT_BODIES
    // records.
    if (mCopyHandles[free] >= 0) mCutCopies->Release(mCopyHandles[free]);
    mCopyHandles[free] = mCutCopies->Allocate();
    // After a failed allocation the source stays -1, so the next search sees the slot as free.
    mCopySources[free] = mCopyHandles[free] >= 0 ? source : -1;
    mCopyFrames[free] = frame;
    return mCopyHandles[free];
}

bool cZombieRenderer::DrawCut(const tZombieRenderInfo& record) {
    const tClipInfoRecord* source = mClipInfos != nullptr ? mClipInfos->FindRecord(record.mClipHandle) : nullptr;
    if (mCutRenderer == nullptr || source == nullptr || record.mWorld == nullptr) return false;
    cSubmitRender& render = cSubmitRender::Instance();
    const MATRIX44& world = *record.mWorld;
    MATRIX44 pose[MAX_CUT_BONES];
    const int32_t bones = GetCutPose(world, pose, MAX_CUT_BONES);
    const int32_t handle = FindCutCopy(record.mClipHandle);
    tClipInfoRecord* copy = handle >= 0 ? mCutCopies->FindRecord(handle) : nullptr;
    COORD4* rows = render.AllocateCOORD4s(3 * bones);
    if (copy == nullptr || rows == nullptr || bones == 0) return false;
    // Each bone takes three rows: bone 2 fills rows 6 to 8.
    for (int32_t k = 0; k < bones; ++k) pose[k].ToSkinningMatrix(&rows[3 * k].x);
    // The planes into the world through the bones they were cut on; the stencil values stay the copy's.
    copy->CopyFrom(*source);
    // The copy is refilled from the source on each draw, so these transforms start from bone space
    // and do not pile up.
    for (tClipInfoEntry& entry : copy->mEntries) {
        if (entry.mPlaneAttachedBone < 0) continue;
        const int32_t bone = entry.mCutBone >= 0 && entry.mCutBone < bones ? entry.mCutBone : 0;
        entry.mPlanePoint = pose[bone].TransformPoint(entry.mPlanePoint);
        const COORD3 normal = pose[bone].TransformVector(entry.mPlaneNormal);
        // The pose carries the body's scale, so a unit normal comes out with that scale as its
        // length.
        const float length = normal.Length();
        entry.mPlaneNormal = length > 0.0f ? normal * (1.0f / length) : COORD3(0.0f, 1.0f, 0.0f);
        const COORD3 up = pose[bone].TransformVector(entry.mEdgeDirection);
        const float upLength = up.Length();
        entry.mEdgeDirection = upLength > 0.0f ? up * (1.0f / upLength) : COORD3(1.0f, 0.0f, 0.0f);
        // The width grows with the body: at scale 1.1, a width of 0.2 becomes 0.22.
        entry.mCutWidth *= length > 0.0f ? length : 1.0f;
    }
    // World planes into clip space: the transpose of the inverse of the camera's matrix.
    MATRIX44 camera;
    MATRIX44::Multiply(*render.GetProjectionMatrix(), *render.GetViewMatrix(), camera);
    // A singular camera matrix ends the draw here, before the cut surfaces are switched on.
    if (camera.Invert() == 0.0f) return false;
    camera.TransposeInPlace();
    mCutRenderer->SetClipPlaneMatrix(camera);
    mCutRenderer->SetCutSurfaceMatrix(MATRIX44());
    mCutRenderer->SetCutSurfacesEnabled(true);
    // Set bits hide parts: 0x120 hides zombie_head (0x100) and zombie_arm_b (0x20).
    const uint64_t hidden = record.mPartMask;
    const tBulkPatchedInstance instance{0, 0, hidden, handle, rows, bones};
    // A fading body draws its cut in the three transparent passes.
    const float alpha = record.mFade;
    // A fade of 0.4 passes through; 0, 1 and NaN all become 1.
    const float transparency = std::isfinite(alpha) && alpha > 0.0f && alpha < 1.0f ? alpha : 1.0f;
    mCutRenderer->DrawPatches(instance, record.mPosition, -1, true, transparency, false);
    mCutRenderer->SetCutSurfacesEnabled(false);
    ++mPatchedDraws;
    if (!mLoggedPatched)
        dbLog("Zombie renderer: a cut zombie drawn patched, %d planes, %d cut surfaces, parts 0x%llx hidden\n",
              copy->mCount, tBulkTempSpace::Get().mNumSurface, static_cast<unsigned long long>(hidden));
    mLoggedPatched = true;
    return true;
}

MATRIX44 cZombieRenderer::WorldMatrix(const COORD3& position, float heading, float scale) {
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    // A zero, negative or non-finite scale counts as 1, which keeps the matrix invertible.
    const float size = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    return MATRIX44::FromScaleQuatTranslation(COORD3(size, size, size), turn, position);
}
