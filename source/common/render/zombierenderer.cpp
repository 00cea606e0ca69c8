#include "source/common/render/zombierenderer.h"

#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"

namespace {
// The opaque pass of the instance's strips.
constexpr int32_t DRAW_OPAQUE = 2;
}  // namespace

cZombieRenderer::~cZombieRenderer() { ReleaseModel(); }

int32_t cZombieRenderer::LoadModel(const char* path) {
    if (mModelHandle >= 0 || path == nullptr) return mModelHandle;
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t handle = render.LoadModelByName(path, 0);
    cModel* instance = handle >= 0 ? render.CreateModelInstance(handle) : nullptr;
    if (instance == nullptr) {
        dbLog("The zombie model \"%s\" cannot be loaded: zombies are not drawn\n", path);
        if (handle >= 0) render.ReleaseModel(handle);
        return -1;
    }
    mModelHandle = handle;
    mInstance = instance;
    return handle;
}

void cZombieRenderer::ReleaseModel() {
    // The instance goes before the model's last reference.
    delete mInstance;
    mInstance = nullptr;
    if (mModelHandle >= 0) cSubmitRender::Instance().ReleaseModel(mModelHandle);
    mModelHandle = -1;
}

MATRIX44 cZombieRenderer::WorldMatrix(const tZombieRenderRecord& record) {
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), record.mHeading, false);
    const float scale = std::isfinite(record.mScale) && record.mScale > 0.0f ? record.mScale : 1.0f;
    return MATRIX44::FromScaleQuatTranslation(COORD3(scale, scale, scale), turn, record.mPosition);
}

void cZombieRenderer::SubmitBatch(int32_t modelInstance, const cRenderViewCamera& camera,
                                  const tZombieRenderRecord* records, int32_t count) {
    if (mBatches == 0 && mInstance != nullptr && modelInstance == mModelHandle) {
        mMainRecords = records;
        mMainCount = records != nullptr ? count : 0;
    }
    if (mBatches >= MAX_BATCHES) return;
    mBatchCounts[mBatches] = count;
    mBatchFar[mBatches] = camera.mFar;
    ++mBatches;
}

int32_t cZombieRenderer::DrawZombies() {
    if (mInstance == nullptr || mMainRecords == nullptr) return 0;
    // A posed zombie draws its own pose, skinned here for the frame; one without a pose of the
    // model's skeleton (a shared idle not yet posed on it) draws the instance in its bind pose, made
    // again for each (the draw copies the matrices it uses).
    for (int32_t i = 0; i < mMainCount; ++i) {
        cAnimationPoseBuffer* pose = mMainRecords[i].mPose;
        const bool posed = pose != nullptr && pose->GetModel() == mInstance && pose->GetNumBones() > 0 &&
                           pose->GetNumBones() == mInstance->GetNumNodes();
        if (posed && pose->BuildSkinningMatrices(mInstance->GetNodeMatrices(), mInstance->GetModel()) != nullptr) {
            mInstance->Draw(pose, 0, false, 0, 0, false, 0, DRAW_OPAQUE, 0);
            ++mPosedDraws;
            continue;
        }
        mInstance->UpdatePose(WorldMatrix(mMainRecords[i]), true);
        mInstance->Draw(mInstance->GetPoseBuffer(), 0, false, 0, 0, false, 0, DRAW_OPAQUE, 0);
    }
    mModelDraws += mMainCount;
    // A change of the count is worth a line; the same count each frame is not.
    if (mMainCount != mLoggedCount) dbLog("Zombie renderer: %d zombies drawn\n", mMainCount);
    mLoggedCount = mMainCount;
    if (mPosedDraws > 0 && !mLoggedPosed) dbLog("Zombie renderer: zombies drawn in their own poses\n");
    mLoggedPosed = mPosedDraws > 0;
    return mMainCount;
}
