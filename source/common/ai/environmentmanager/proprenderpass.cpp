// The dynamic prop render pass's rules.
#include "source/common/ai/environmentmanager/proprenderpass.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"

namespace {

// The FLAG_ constants are tested against mFlag and the FLAG2_ ones against mFlag2; a constant used
// on the other word would test an unrelated bit.
constexpr uint32_t FLAG_WITHDRAWN = 0x80000000u;
constexpr uint32_t FLAG_NO_MAIN_LIGHT = 0x200000;
constexpr uint32_t FLAG_DRAWS_ITSELF = 0x8000000;
constexpr uint32_t FLAG_OWN_RENDER = 0x1;
constexpr uint32_t FLAG_FADING = 0x10000000;
constexpr uint32_t FLAG2_PLACED = 0x80000;
constexpr uint32_t FLAG2_HIDDEN = 0x100000;

}  // namespace

bool IsPropConsideredForRender(const tPropTransform& transform, uint8_t renderByte, bool visible) {
    if ((transform.mFlag2 & FLAG2_PLACED) == 0) return false;
    // Comparing with the whole mask demands every FLAG2_READY bit; a plain nonzero test would let
    // a partly set up prop through.
    if ((transform.mFlag2 & tPropFlags::FLAG2_READY) != tPropFlags::FLAG2_READY) return false;
    if ((transform.mFlag & FLAG_WITHDRAWN) != 0 || (transform.mFlag2 & FLAG2_HIDDEN) != 0) return false;
    // Skip is tested before the all-lights bit and wins over it: render byte 0x3 gives false,
    // while 0x1 gives true even for a prop that is not visible.
    if ((renderByte & RENDER_BYTE_SKIP) != 0) return false;
    return visible || (renderByte & RENDER_BYTE_ALL_LIGHTS) != 0;
}

// Packs the usable lights into gapless cache indices, which are also the bit numbers of the masks.
// If only lights 1 and 3 of four qualify, cache index 0 maps to pass light 1, index 1 to pass
// light 3, and the all-lights mask is 0x3.
void cPropLightCache::Fill(const tPassLight* lights, int32_t count) {
    *this = cPropLightCache();
    // A null array or a count of 0 leaves the cache empty, with the main light at -1.
    for (int32_t i = 0; lights != nullptr && i < count; ++i) {
        const tPassLight& light = lights[i];
        if (!light.mEnabled || (light.mFlags & LIGHT_FLAG_PROPS) == 0) continue;
        // The masks hold 32 lights; a pass with more lights some props with fewer.
        if (mCount >= MAX_LIGHTS) {
            dbLog("cPropLightCache: light %d of the pass left out, the cache holds %d\n", i, MAX_LIGHTS);
            break;
        }
        // The capacity check above keeps mCount at 31 or less here, so the shift stays within the
        // 32 bits.
        const uint32_t bit = 1u << mCount;
        mPassIndex[mCount] = i;
        mAllLights |= bit;
        if (light.mKind >= 0 && light.mKind <= 2) mShadowing |= bit;
        // With several lights of the main kind, the last one cached is kept.
        if (light.mKind == MAIN_LIGHT_KIND) mMainLight = mCount;
        ++mCount;
    }
}

tPropLightMasks ComputePropLightMasks(const cPropLightCache& cache, uint32_t flag, uint8_t renderByte,
                                      const tPropLightTests& tests) {
    tPropLightMasks masks;
    if ((renderByte & RENDER_BYTE_ALL_LIGHTS) != 0) {
        // This path leaves mShadow at 0 and ignores FLAG_NO_MAIN_LIGHT, so the main light stays in
        // the mask here.
        masks.mLit = cache.GetAllLightsMask();
        return masks;
    }
    for (int32_t i = 0; i < cache.GetCount(); ++i) {
        // Without a main light GetMainLight is -1, which no loop index equals, so the flag then
        // excludes nothing.
        if (i == cache.GetMainLight() && (flag & FLAG_NO_MAIN_LIGHT) != 0) continue;
        // A missing containment test counts as a hit and a missing shadow test as no shadow. A
        // light sets its bit in one of the two masks at most.
        if (tests.mLightContainsBox != nullptr && !tests.mLightContainsBox(tests.mContext, i)) continue;
        const bool shadow = tests.mBoxInShadowRegion != nullptr && tests.mBoxInShadowRegion(tests.mContext, i);
        (shadow ? masks.mShadow : masks.mLit) |= 1u << i;
    }
    return masks;
}

ePropRenderPath ChoosePropRenderPath(uint32_t litMask, uint32_t flag, int32_t instancedModel, float opacity,
                                     const MATRIX44* matrix) {
    // The empty mask is answered first because RenderDynamicProps passes a null matrix in that
    // case; testing the matrix earlier would raise the assert for a prop that is merely unlit.
    if (litMask == 0) return ePropRenderPath::NONE;
    // The fading flag alone does not force the prop's own render: at opacity 1.0 it can still be
    // instanced, at 0.9 it cannot.
    if (instancedModel < 0 || (flag & (FLAG_DRAWS_ITSELF | FLAG_OWN_RENDER)) != 0 ||
        ((flag & FLAG_FADING) != 0 && opacity < 1.0f))
        return ePropRenderPath::OWN;
    if (matrix == nullptr) {
        // Submitting without a matrix would draw from nothing: the prop is left out this pass.
        dbAssert(0 && "NULL != matrix_ptr");
        return ePropRenderPath::NONE;
    }
    return ePropRenderPath::INSTANCED;
}

// Scores linearly against a reference distance: with a reference of 100 and a measured distance of
// 25 the score is (100 - 25) / 100 * 10000 = 7500.
int32_t ComputeStreamingDistanceScore(const COORD3& position, float radius, float baseDistance, const COORD3& viewpoint,
                                      float threshold, float scaleA, float scaleB, const tStreamingView& view,
                                      float defaultDistance) {
    // Only a negative base distance takes the default; 0 is kept, makes the reference 0 and so
    // scores 0.
    if (baseDistance < 0.0f) baseDistance = defaultDistance;
    const float reference = threshold < baseDistance ? baseDistance * scaleA : baseDistance * scaleB;
    // The negated comparison also catches NaN, which a test for reference <= 0 would let through
    // to the division.
    if (!(reference > 0.0f) || !std::isfinite(reference)) return 0;
    const COORD3 offset = position - viewpoint;
    float distance = 0.0f;
    if (view.mSamples > 1) {
        const COORD3& d = view.mDirection;
        // The projection on the view direction is signed, and only the part in front is scaled; a
        // prop behind keeps its unscaled distance. The side part uses x and z alone, height enters
        // unscaled, and the radius plays no role in this branch.
        float forward = d.x * offset.x + d.y * offset.y + d.z * offset.z;
        if (forward > 0.0f) forward *= view.mForwardFactor;
        const float side = (d.z * offset.x - d.x * offset.z) * view.mSideFactor;
        distance = std::sqrt(side * side + offset.y * offset.y + forward * forward);
    } else {
        // The radius comes off after the max, so a viewpoint inside the sphere gives a negative
        // distance. Offset 2 with radius 5 gives -3, which at reference 100 scores 10300 and is
        // clamped to 10000.
        distance = std::max(0.0f, offset.Length()) - radius;
    }
    const float score = (reference - distance) / reference * static_cast<float>(MAX_STREAMING_SCORE);
    // A score far beyond the reference still fits the integer.
    return static_cast<int32_t>(std::clamp(score, -1e9f, static_cast<float>(MAX_STREAMING_SCORE)));
}

COORD3 ClosestPointOnSegment(const COORD3& point, const COORD3& start, const COORD3& end, float& outFraction,
                             float minimumLength) {
    const COORD3 segment = end - start;
    const float lengthSq = segment.LengthSquared();
    // Compares squared lengths to spare a square root; a positive minimum also keeps a zero length
    // segment away from the division below.
    if (lengthSq < minimumLength * minimumLength) {
        outFraction = 0.0f;
        return start;
    }
    const COORD3 toPoint = point - start;
    // Projects the point on the segment as a fraction of its length. From (0,0,0) to (10,0,0),
    // point (4,3,0) gives 40 / 100 = 0.4, while x = 15 gives 1.5 and is clamped to the end point.
    const float t = (toPoint.x * segment.x + toPoint.y * segment.y + toPoint.z * segment.z) / lengthSq;
    outFraction = std::clamp(t, 0.0f, 1.0f);
    return start + segment * outFraction;
}

tVolumeDebugDraw PlanEnvironmentVolumeDebug(uint32_t flags, uint32_t drawMask, uint32_t globalDrawMask, int32_t type,
                                            int32_t contextKind, float cameraDistanceSq) {
    constexpr uint32_t HIDDEN = 0x1, AXES = 0x4, ALWAYS_FILLED = 0x8;
    static constexpr float COLOURS[8][3] = {{0.1f, 0.6f, 1.0f}, {0.1f, 0.1f, 1.0f}, {1.0f, 0.1f, 1.0f},
                                            {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.1f, 0.1f},
                                            {0.7f, 0.4f, 0.1f}, {1.0f, 1.0f, 0.1f}};
    tVolumeDebugDraw draw;
    if ((flags & HIDDEN) != 0 || (drawMask & globalDrawMask) != 0) return draw;
    draw.mDraw = true;
    // Types outside 1 to 7 share colour 0, which also keeps the index inside the table.
    const float* colour = COLOURS[type >= 1 && type <= 7 ? type : 0];
    for (int32_t i = 0; i < 3; ++i) draw.mFill[i] = colour[i];
    draw.mFill[3] = 0.3f;
    draw.mAxes = (flags & AXES) != 0;
    draw.mOutlineAlpha = draw.mAxes ? 0.3f : 0.1f;
    // The distance is compared squared and strictly: 49 units (2401) fills the volume, exactly 50
    // (2500) does not.
    draw.mFilled = (flags & (AXES | ALWAYS_FILLED)) != 0 ||
                   (contextKind == VOLUME_DEBUG_FILL_CONTEXT && cameraDistanceSq < VOLUME_DEBUG_FILL_DISTANCE_SQ);
    return draw;
}

namespace {

// Carries the caller's data through the void pointer of tPropLightTests. It only points at locals
// of RenderDynamicProps, so it must not be kept beyond the mask computation.
struct tBoxTestContext {
    cPropRenderTarget* mPass;
    const cPropLightCache* mCache;
    const float (*mBox)[6];
};

// ComputePropLightMasks counts in cache indices but the pass knows its own, so both callbacks
// translate before asking.
bool BoxInLight(void* context, int32_t cacheIndex) {
    const auto& c = *static_cast<tBoxTestContext*>(context);
    return c.mPass->LightContainsBox(c.mCache->GetPassIndex(cacheIndex), *c.mBox);
}

bool BoxInShadow(void* context, int32_t cacheIndex) {
    const auto& c = *static_cast<tBoxTestContext*>(context);
    return c.mPass->BoxInShadowRegion(c.mCache->GetPassIndex(cacheIndex), *c.mBox);
}

// Gives 0 for a light that was not cached, and for -1, so the own light test in the walk then
// never succeeds.
uint32_t CacheBitOfPassLight(const cPropLightCache& cache, int32_t passLight) {
    for (int32_t i = 0; i < cache.GetCount(); ++i)
        if (cache.GetPassIndex(i) == passLight) return 1u << i;
    return 0;
}

}  // namespace

int32_t RenderDynamicProps(cEnvironmentManager& manager, const tPassLight* lights, int32_t lightCount,
                           cPropRenderTarget& pass, bool forceSecondLight) {
    cPropLightCache cache;
    cache.Fill(lights, lightCount);
    const bool occlusionOff = pass.AreOcclusionQueriesOff();
    const uint32_t ownLight = CacheBitOfPassLight(cache, pass.GetOwnLight());
    // Looked up once and kept, as the charts keep their counters for the program's life.
    static cChartzCounter* counter = nullptr;
    // The lookup is retried on each call until the chart manager has its counters; until then
    // props are drawn uncounted.
    if (counter == nullptr && gChartzManager.mCounters != nullptr)
        counter = cChartzManager::GetCounter(PROP_RENDER_COUNTER, cChartzManager::GetFrameTracker("submit"));
    int32_t considered = 0;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cProp* slotProp = manager.GetPropInSlot(slot);
        // The IsDynamic test is what makes the downcast below valid.
        if (slotProp == nullptr || !slotProp->IsDynamic()) continue;
        auto& prop = static_cast<cDynamicProp&>(*slotProp);
        if (prop.mTransform == nullptr) continue;
        const uint8_t renderByte = pass.GetRenderByte(prop);
        if (!IsPropConsideredForRender(*prop.mTransform, renderByte, pass.IsPropVisible(prop))) continue;
        const uint32_t flag = prop.mTransform->mFlag;
        const COORD3& at = prop.mTransform->mPosition;
        const float r = prop.GetDynamicTransform()->mBoundingRadius;
        // The cube around the bounding sphere: position (10,0,0) with radius 2 spans (8,-2,-2) to
        // (12,2,2).
        const float box[6] = {at.x - r, at.y - r, at.z - r, at.x + r, at.y + r, at.z + r};
        int32_t occlusion = 0;
        if ((renderByte & RENDER_BYTE_ALL_LIGHTS) == 0 && !occlusionOff) occlusion = pass.QueryOcclusion(box);
        tBoxTestContext context{&pass, &cache, &box};
        tPropLightMasks masks = ComputePropLightMasks(cache, flag, renderByte, {&context, &BoxInLight, &BoxInShadow});
        // When the pass's own light has the prop in shadow and the frustum holds its box, all
        // shadowing lights are dropped. With shadowing 0x3, lit 0x6 and own bit 0x1 in shadow, lit
        // becomes 0x4; if nothing remains, the prop is not drawn.
        if ((masks.mShadow & ownLight) != 0 && pass.FrustumContainsBox(box)) masks.mLit &= ~cache.GetShadowingMask();
        const uint32_t shadowing = cache.GetShadowingMask();
        // Reads the lit mask after the removal above, so dropping the shadowing lights can itself
        // switch the second light on.
        if (((masks.mShadow & shadowing) != 0 && (masks.mLit & shadowing) == 0) || forceSecondLight)
            pass.SetSecondLight(true);
        const int32_t model = pass.GetInstancedModel(prop);
        const MATRIX44* matrix = masks.mLit != 0 && model >= 0 ? pass.GetRenderMatrix(prop) : nullptr;
        switch (ChoosePropRenderPath(masks.mLit, flag, model, prop.mOpacity, matrix)) {
            case ePropRenderPath::OWN: pass.DrawOwn(prop, masks.mLit, occlusion); break;
            // INSTANCED is chosen only with a non-null matrix, so the dereference holds.
            case ePropRenderPath::INSTANCED: pass.SubmitInstanced(prop, model, *matrix, masks.mLit, occlusion); break;
            case ePropRenderPath::NONE: break;
        }
        // Switched off after each prop, or the setting would carry over to the next one.
        pass.SetSecondLight(false);
        if (counter != nullptr) counter->Add(1.0f);
        ++considered;
    }
    return considered;
}

