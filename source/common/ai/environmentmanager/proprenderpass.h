// The rules of the dynamic prop render pass: which props a pass considers, the cache of the pass's
// lights and the light masks of a prop, the choice between a prop's own render and the instanced
// renderer, and the streaming distance score.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cEnvironmentManager;
struct tPropTransform;

constexpr uint8_t RENDER_BYTE_ALL_LIGHTS = 0x1;
constexpr uint8_t RENDER_BYTE_SKIP = 0x2;
constexpr const char* PROP_RENDER_COUNTER = "Dynamic Props Rendering(num)";

// Placed, fully set up, not withdrawn, not hidden, not skipped, and visible or lit by every light.
bool IsPropConsideredForRender(const tPropTransform& transform, uint8_t renderByte, bool visible);

// One light of a pass as the cache sees it.
struct tPassLight {
    bool mEnabled = false;
    uint8_t mFlags = 0;  // 0x2: takes part in prop lighting
    int32_t mKind = 0;   // 0..2 shadowing, 3 the main light
};

// The pass's lights that light props, by cache index, with their masks. At most 32 lights fit the
// masks; the rest are left out.
class cPropLightCache {
public:
    static constexpr int32_t MAX_LIGHTS = 32;
    static constexpr uint8_t LIGHT_FLAG_PROPS = 0x2;
    static constexpr int32_t MAIN_LIGHT_KIND = 3;

    void Fill(const tPassLight* lights, int32_t count);
    int32_t GetCount() const { return mCount; }
    uint32_t GetAllLightsMask() const { return mAllLights; }
    uint32_t GetShadowingMask() const { return mShadowing; }
    int32_t GetMainLight() const { return mMainLight; }
    // The pass's index of a cached light.
    int32_t GetPassIndex(int32_t cacheIndex) const { return mPassIndex[cacheIndex]; }

private:
    int32_t mCount = 0;
    uint32_t mAllLights = 0;
    uint32_t mShadowing = 0;
    int32_t mMainLight = -1;
    int32_t mPassIndex[MAX_LIGHTS] = {};
};

// The render side's tests of a prop's box against a cached light.
struct tPropLightTests {
    void* mContext = nullptr;
    bool (*mLightContainsBox)(void* context, int32_t cacheIndex) = nullptr;
    bool (*mBoxInShadowRegion)(void* context, int32_t cacheIndex) = nullptr;
};
struct tPropLightMasks {
    uint32_t mLit = 0;
    uint32_t mShadow = 0;
};
// Render byte bit 0x1: every cached light, untested. Otherwise each light whose volume holds the box
// shadows or lights it; FLAG 0x200000 keeps the main light away.
tPropLightMasks ComputePropLightMasks(const cPropLightCache& cache, uint32_t flag, uint8_t renderByte,
                                      const tPropLightTests& tests);

enum class ePropRenderPath : uint8_t { NONE, OWN, INSTANCED };
// A prop with an empty lit mask is not drawn; one without an instanced model, with FLAG 0x8000000 or
// 0x1, or with FLAG 0x10000000 below full opacity draws itself; the rest go to the instanced renderer,
// which needs the prop's matrix: without one the prop is skipped.
ePropRenderPath ChoosePropRenderPath(uint32_t litMask, uint32_t flag, int32_t instancedModel, float opacity,
                                     const MATRIX44* matrix);

// The streaming world's view record: more than one sample measures in the view frame.
struct tStreamingView {
    int32_t mSamples = 0;
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    float mForwardFactor = 1.0f;
    float mSideFactor = 1.0f;
};
constexpr int32_t MAX_STREAMING_SCORE = 10000;
// Up to 10000 for a prop at the viewpoint, 0 at the reference distance, negative beyond it. A
// reference of 0 or less (or not finite) scores 0.
int32_t ComputeStreamingDistanceScore(const COORD3& position, float radius, float baseDistance, const COORD3& viewpoint,
                                      float threshold, float scaleA, float scaleB, const tStreamingView& view,
                                      float defaultDistance);

// The point of the segment nearest to the point, and its segment parameter; a segment shorter than
// the minimum gives its start.
COORD3 ClosestPointOnSegment(const COORD3& point, const COORD3& start, const COORD3& end, float& outFraction,
                             float minimumLength = 1e-6f);

// How the debug view draws one environment volume. Nothing for a hidden volume (flag 0x1) or one
// whose draw mask meets the global debug mask. The fill colour comes from the volume type at alpha
// 0.3; the outline is 0.3 opaque for an axes volume (flag 0x4), else 0.1. A volume with neither 0x4
// nor 0x8 is filled only in a context of kind 14 within 50 units of the camera. An axes volume shows
// its three axes, any other its outline.
constexpr int32_t VOLUME_DEBUG_FILL_CONTEXT = 14;
constexpr float VOLUME_DEBUG_FILL_DISTANCE_SQ = 2500.0f;
struct tVolumeDebugDraw {
    bool mDraw = false;
    bool mFilled = false;
    bool mAxes = false;  // "X+", "Y+" and "Z+" from the volume's transform
    float mFill[4] = {};
    float mOutlineAlpha = 0.0f;
};
tVolumeDebugDraw PlanEnvironmentVolumeDebug(uint32_t flags, uint32_t drawMask, uint32_t globalDrawMask, int32_t type,
                                            int32_t contextKind, float cameraDistanceSq);

// What the walk needs of one render pass, its render object and its props. Boxes are (min x, min y,
// min z, max x, max y, max z); light indices are the pass's.
class cPropRenderTarget {
public:
    virtual ~cPropRenderTarget() = default;
    virtual bool IsPropVisible(const cDynamicProp& prop) = 0;
    virtual uint8_t GetRenderByte(const cDynamicProp& prop) = 0;
    // The instanced prop renderer's model of the prop, below 0 for none.
    virtual int32_t GetInstancedModel(const cDynamicProp& prop) = 0;
    // The world matrix the instanced renderer takes (a skinned prop's skeleton matrix); null for none.
    virtual const MATRIX44* GetRenderMatrix(const cDynamicProp& prop) = 0;
    virtual bool AreOcclusionQueriesOff() = 0;
    virtual int32_t QueryOcclusion(const float (&box)[6]) = 0;
    virtual bool LightContainsBox(int32_t passLight, const float (&box)[6]) = 0;
    virtual bool BoxInShadowRegion(int32_t passLight, const float (&box)[6]) = 0;
    // The pass's own light, -1 for none, and whether the camera's frustum holds a box.
    virtual int32_t GetOwnLight() = 0;
    virtual bool FrustumContainsBox(const float (&box)[6]) = 0;
    virtual void SetSecondLight(bool on) = 0;
    virtual void DrawOwn(cDynamicProp& prop, uint32_t litMask, int32_t occlusion) = 0;
    virtual void SubmitInstanced(cDynamicProp& prop, int32_t model, const MATRIX44& matrix, uint32_t litMask,
                                 int32_t occlusion) = 0;
};
// The pass's props in slot order: each considered prop gets its light masks and is drawn by itself or
// instanced, and counts in "Dynamic Props Rendering(num)" even when no light reaches it. Answers how
// many were considered.
int32_t RenderDynamicProps(cEnvironmentManager& manager, const tPassLight* lights, int32_t lightCount,
                           cPropRenderTarget& pass, bool forceSecondLight = false);

