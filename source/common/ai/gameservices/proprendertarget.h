// The game's side of the dynamic prop render walk: the pass a render view has bound on the render
// object, its frustum for what the props show, and the lights a prop may take there (the scene's key
// light, then the level's point lights).
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/proprenderpass.h"

class cRenderView;

// What the scene's passes drew of the props, for its report at shutdown.
struct tPropPassStats {
    static constexpr int32_t NUM_SLOTS = 2048;
    int32_t mMainPasses = 0;  // main-view passes the walk ran in
    int32_t mDrawn = 0;       // props drawn in them, counted once a pass
    int32_t mHeldDrawn = 0;   // of those, props an actor held
    int32_t mMostInAPass = 0;
    int32_t mShadowPasses = 0;  // shadow-cascade passes, and the props drawn in them
    int32_t mShadowDrawn = 0;
    int32_t mFacePasses = 0;  // environment-map faces, and the props drawn in them
    int32_t mFaceDrawn = 0;
    // The instance id each slot's prop had when its first main-view draw was said (-1: none said), and
    // whether its first draw in an actor's hands was said as well.
    int32_t mSaid[NUM_SLOTS];
    bool mSaidHeld[NUM_SLOTS] = {};
    tPropPassStats() {
        for (int32_t& id : mSaid) id = -1;
    }
};

class cGamePropRenderTarget : public cPropRenderTarget {
public:
    // The pass of the view being drawn, on the scene's clock in seconds; the statistics may be null.
    cGamePropRenderTarget(const cRenderView& view, float seconds, tPropPassStats* stats);
    ~cGamePropRenderTarget() override;
    cGamePropRenderTarget(const cGamePropRenderTarget&) = delete;
    cGamePropRenderTarget& operator=(const cGamePropRenderTarget&) = delete;

    // The pass's lights, at most the capacity: the key light (the main light, reaching everywhere),
    // then each active light of the level's light manager with its bounds. The count.
    int32_t CollectLights(tPassLight* lights, int32_t capacity);

    // The prop's bounding sphere meets the view's frustum.
    bool IsPropVisible(const cDynamicProp& prop) override;
    // A prop its holder draws in the holder's own pass (a gripped weapon of a human actor) is skipped,
    // so that it is drawn once.
    uint8_t GetRenderByte(const cDynamicProp& prop) override;
    int32_t GetInstancedModel(const cDynamicProp& prop) override;
    const MATRIX44* GetRenderMatrix(const cDynamicProp& prop) override;
    // The render back end keeps no occlusion queries.
    bool AreOcclusionQueriesOff() override { return true; }
    int32_t QueryOcclusion(const float (&)[6]) override { return 0; }
    bool LightContainsBox(int32_t passLight, const float (&box)[6]) override;
    // The cascades shadow the key light's receivers in the same draw: no prop is left to a shadow pass.
    bool BoxInShadowRegion(int32_t, const float (&)[6]) override { return false; }
    int32_t GetOwnLight() override { return -1; }
    bool FrustumContainsBox(const float (&box)[6]) override;
    void SetSecondLight(bool on) override { mSecondLight = on; }
    // The prop's own render with the lit mask as its pass mask.
    void DrawOwn(cDynamicProp& prop, uint32_t litMask, int32_t occlusion) override;
    // The bulk renderer collects the zones' records only: an instanced prop draws itself.
    void SubmitInstanced(cDynamicProp& prop, int32_t model, const MATRIX44& matrix, uint32_t litMask,
                         int32_t occlusion) override;

private:
    const cRenderView& mView;
    float mSeconds = 0.0f;
    tPropPassStats* mStats = nullptr;
    bool mMain = false;
    int32_t mKind = 0;  // the view's kind
    bool mSecondLight = false;  // the render object's second-light flag: no draw here reads it
    int32_t mDrawn = 0;
    int32_t mHeldDrawn = 0;
    // Per pass light: bounded (a point light's box) or reaching everywhere (the key light).
    int32_t mLightCount = 0;
    bool mBounded[cPropLightCache::MAX_LIGHTS] = {};
    float mBounds[cPropLightCache::MAX_LIGHTS][6] = {};
};
