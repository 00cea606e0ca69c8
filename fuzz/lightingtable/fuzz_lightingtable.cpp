// Fuzz target of the lighting table reader: any bytes as a table, then every hour blended towards the
// next one as the current settings and turned into the frame's scene sets, the post sets, the combined
// blur and the small settings-driven sets on the null device's recording stack. Every value pushed must
// be a finite number, and every push popped. Every hour also goes through the shadow cascades' fit, whose
// matrices must all be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/renderfuzz.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderviewkinds.h"

namespace {

using fuzzsupport::Check;

// What the scene sets are built for: a game scene over a running level, made once for the run.
struct tWorld {
    // Nothing here deletes these objects: every input runs on the same scene, level and managers,
    // so an input has to leave them balanced for the next.
    cSubmitRender* mRender = nullptr;
    cScene* mScene = nullptr;
    cLevel* mLevel = nullptr;
    cProtoShaderConstantManager* mConstants = nullptr;
    cAnimatedPostFXManager* mPostFX = nullptr;
};

// The lambda runs on the first call only, which LLVMFuzzerInitialize makes before any input
// arrives; later calls just repeat the check and return the same world.
tWorld& World() {
    static tWorld world = [] {
        tWorld made;
        made.mRender = &fuzzsupport::NullRenderObject();
        cGame::Create();
        made.mScene = new cScene;
        cGame::Instance()->SetObject(made.mScene);
        made.mScene->Reset();
        made.mLevel = new cLevel;
        made.mLevel->SetRunning(true);
        cLevel::SetInstance(made.mLevel);
        made.mConstants = cProtoShaderConstantManager::Create();
        made.mPostFX = cAnimatedPostFXManager::Create();
        return made;
    }();
    Check(world.mConstants != nullptr && world.mPostFX != nullptr);
    return world;
}

// A single NaN or infinity among the elements fails the whole matrix.
bool IsFinite(const MATRIX44& m) {
    for (float element : m.m)
        if (!std::isfinite(element)) return false;
    return true;
}

// Fits each cascade from the blended hour's light directions, split distances and pull-back
// height; any other field of the inputs keeps the value tCascadeFitInputs starts with.
void CheckCascadeFitsFinite(const cLightingSettings& settings) {
    for (int32_t cascade = 0; cascade < cCSMRenderView::NUM_CASCADES; ++cascade) {
        tCascadeFitInputs in;
        in.mCascade = cascade;
        in.mKeyLightDirection = settings.mKeyLightDirection;
        const COORD4& attenuated = settings.mAttenuatedLightDirection;
        in.mAttenuatedLightDirection = COORD3(attenuated.x, attenuated.y, attenuated.z);
        in.mSplitDistances = settings.mCascadedShadowDistances;
        in.mPullBackHeight = settings.mCSMMaxYHeight;
        tCascadeFit fit;
        FitCascade(in, fit);
        Check(IsFinite(fit.mLightView) && IsFinite(fit.mProjection) && IsFinite(fit.mViewProjection));
        Check(IsFinite(fit.mShadowMatrix) && IsFinite(fit.mInverseShadowMatrix));
        // Equal near and far distances pass; only a far plane in front of the near one fails.
        Check(std::isfinite(fit.mNear) && std::isfinite(fit.mFar) && fit.mFar >= fit.mNear);
    }
}

// Walks the nodes from firstNode to the end of the stack's list, so it sees only what was pushed
// since the caller took that count. It reads the sets through their handles and has to run before
// they are popped and released.
void CheckPushedValuesFinite(const cShaderConstantSetStack& stack, int32_t firstNode) {
    for (int32_t node = firstNode; node < stack.GetNodeCount(); ++node) {
        const cShaderConstantSet* set = stack.GetManager().GetSet(stack.GetNode(node)->mHandle);
        // A handle without a set gives null, and the loop condition then skips the node.
        for (uint16_t i = 0; set != nullptr && i < set->mCount; ++i) {
            const COORD4& value = *set->mPairs[i].mData;
            Check(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 1,048,576 bytes are passed over; one of exactly that size still runs.
    if (size > (1u << 20)) return 0;
    tWorld& world = World();
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    cLightingTable table;
    // Parsing has to succeed for any text, an empty one included: bad content may change the
    // values but not the result.
    Check(table.Parse(text.data()));

    cSubmitRender& render = *world.mRender;
    render.BeginFrame(0.0f);
    cShaderConstantSetStack& stack = *render.GetShaderConstantSetStack();
    // The first byte sets the blend and is also part of the text: 0 gives 0.0, 51 gives 0.2 and
    // 255 gives 1.0. An empty input has no such byte and blends halfway.
    const float fraction = size > 0 ? static_cast<float>(data[0]) / 255.0f : 0.5f;
    for (int32_t hour = 0; hour < cLightingTable::NUM_HOURS; ++hour) {
        // The blend goes straight into the global settings and the reference below names that same
        // object, so the checks and the arguments passed on all see this hour's values.
        table.GetHourBlend(hour, fraction, gCurrentLightingSettings);
        const cLightingSettings& settings = gCurrentLightingSettings;
        CheckCascadeFitsFinite(settings);
        world.mPostFX->Evaluate(static_cast<float>(hour));
        // Taken before the first push, so that the check below covers all of this hour's nodes and
        // none from before.
        const int32_t firstNode = stack.GetNodeCount();
        cProtoShaderConstantManager& constants = *world.mConstants;
        constants.PushSceneConstants(world.mScene);
        constants.PushPostFX(settings.mBrightThreshold, settings.mBrightOffset, settings.mBloomScale,
                             settings.mMiddleGray, settings.mLumScale, settings.mLwhite, settings.mMinLum,
                             settings.mTransitionRate, settings.mAvgLum, settings.mMaxLum, MATRIX44{}, MATRIX44{});
        constants.PushCombinedDOFVelocityBlur(cProtoShaderConstantManager::SCENE_RENDER_TARGET);
        constants.PushSkybox();
        constants.PushLuminanceToExposure();
        constants.PushCineLight(settings.mKeyLightColour);
        // Has to come while everything is still pushed, as the pops below hand the sets back.
        CheckPushedValuesFinite(stack, firstNode);
        // The pops mirror the pushes in reverse. PushPostFX accounts for two sets, so
        // SCSID_POST_FX2 comes off before SCSID_POST_FX1. Sets taken with the plain Pop are
        // released by hand.
        constants.PopCineLight();
        constants.PopLuminanceToExposure();
        constants.ReleaseSet(constants.Pop(SCSID_SKYBOX));
        constants.PopCombinedDOFVelocityBlur();
        constants.ReleaseSet(constants.Pop(SCSID_POST_FX2));
        constants.ReleaseSet(constants.Pop(SCSID_POST_FX1));
        constants.PopSceneConstants();
        // Checked after every hour, so an unmatched push stops the run at the hour that made it.
        Check(stack.GetDepth() == 0 && constants.GetPushRecordCount() == 0);
    }
    render.EndFrame();
    // The settings are global, so they go back to their defaults and the next input does not start
    // from this one's last hour.
    gCurrentLightingSettings = cLightingSettings();
    return 0;
}
