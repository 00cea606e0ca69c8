// The kinds of render view: their construction and the operations in which they differ from the plain
// view.
#include "source/common/render/renderviewkinds.h"

#include <algorithm>
#include <cmath>

#include "library/frontendlib/common/femanager.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fesystem.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"

// Bit n stands for mirror n; ids 0 and 2 drawn give 5. The mirror view's render rewrites the whole
// mask, to 0 when no mirror was stored, but a suspended mirror view leaves the last value
// standing.
uint32_t gMirrorsDrawnMask = 0;
// While zero, the object views go through the base render and draw their subjects instead of what
// is attached to their two objects.
uint8_t gObjectLinkDrawing = 1;
// While zero, camera movement no longer starts a new environment capture and only the elapsed time
// does.
uint8_t gEnvMapMoveTrigger = 1;
// A set bit n makes mirror n wait for its turn: it is built only on frames whose number modulo the
// mirror count is n. With 3 mirrors, a marked mirror is refreshed on one frame in three.
uint32_t gRoundRobinMirrorMask = 0;
// Measured from the mirror, not from the reflected eye: the mirror camera adds the eye's distance
// from the mirror plane to it.
float gMirrorFarDistance = 50.0f;
// With gObjectViewFar, the depth range the object views map to 0 to 1. The two may be equal: the
// projection then avoids the division.
float gObjectViewNear = 0.0f;
float gObjectViewFar = 10.0f;
uint8_t gEnvMapShowCube = 0;
// -1 shows nothing; any other value is drawn as a texture handle by the environment view's render.
int32_t gEnvMapDebugTexture = -1;

namespace {
constexpr int32_t DEFAULT_TEXTURE_FORMAT = 0;
// Depth 24, stencil 8.
constexpr int32_t MIRROR_DEPTH_FORMAT = 25;
// The most link slots an object's list is read for.
constexpr int32_t MAX_OBJECT_LINKS = 25;

// Every present subject draws the view, in slot order.
void DrawSubjects(cSceneBase* const (&subjects)[cRenderView::MAX_SUBJECTS], cRenderView& view) {
    for (cSceneBase* subject : subjects)
        if (subject != nullptr) {
            // The scope marks this view as the drawing one and puts the previous one back when it
            // ends, so a draw nested inside another view's draw returns to the right view.
            const cRenderView::tDrawingScope drawing(view);
            subject->DrawView(view);
        }
}
// Indexed by face number, which is also the cube face the filter writes. Faces 2 and 3 look along
// y and are tested for by number elsewhere, so the order must not change.
constexpr COORD3 FACE_LOOKS[cEnvMapRenderView::NUM_FACES] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f},
                                                             {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
                                                             {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
}  // namespace

// Copied into the fit inputs by each cascade's PostUpdate, so a change made here takes effect at
// the next fit.
tShadowTunables gShadowTunables;
int32_t gCascadeTargetBaseHandle = 1;
int32_t gCascadePassIdentifier = 0;

namespace {
// The light may come from straight above or below: the pull-back's cosine stays below 1 (finite) and at
// least 0 (light from below pulls nothing back).
constexpr float MAX_PULL_BACK_COSINE = 0.999f;
// The least light-space extent a fit divides by.
constexpr float MIN_CASCADE_EXTENT = 1e-4f;
// A slice reaches at least this far beyond its near distance, so split distances that are equal or
// out of order still give a slice with volume.
constexpr float SLICE_MIN_DEPTH = 0.01f;
// Offsets move in steps of 1/512. Clip space is 2 wide, so one step is a 1024th of the cascade's
// width.
constexpr float OFFSET_SNAP = 512.0f;
// The culling volume's two values beyond the depths.
constexpr float CASCADE_CULLING_MINIMUM_SIZE = 0.75f;
constexpr float CASCADE_CULLING_NEAR_RADIUS = 13.0f;
// Indexed by cascade number; the fit hands the value on as the view's level render zone.
constexpr int32_t CASCADE_ZONES[cCSMRenderView::NUM_CASCADES] = {2, 3, 4, 5};
// The shadow map's debug display: two triangles of a strip across the lower screen (fractions of the
// screen), the whole atlas over them, drawn by "CSMDebug" of the post-processing shader table.
constexpr int32_t CSM_DEBUG_SHADER = 10;
// Two separate triangles of three vertices; the position and texture coordinate tables below must
// stay in the same vertex order.
constexpr int32_t DEBUG_OVERLAY_VERTICES = 6;
constexpr COORD3 DEBUG_OVERLAY_POSITIONS[DEBUG_OVERLAY_VERTICES] = {{0.3f, 0.65f, 0.0f}, {0.9f, 0.65f, 0.0f},
                                                                    {0.3f, 0.8f, 0.0f},  {0.3f, 0.8f, 0.0f},
                                                                    {0.9f, 0.65f, 0.0f}, {0.9f, 0.8f, 0.0f}};
constexpr float DEBUG_OVERLAY_UVS[2 * DEBUG_OVERLAY_VERTICES] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f,
                                                                 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

COORD3 UnitOrZ(const COORD3& v) {
    COORD3 unit;
    v.GetNormalized(unit);  // (0, 0, 1) for a zero vector
    return unit;
}

// One infinity or NaN among the elements is enough to fail. The fit uses this as its last check
// before a matrix reaches the shaders.
bool IsFiniteMatrix(const MATRIX44& m) {
    for (float element : m.m)
        if (!std::isfinite(element)) return false;
    return true;
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
// One bad component replaces the whole vector, since a direction mixed from real and fallback
// components would point somewhere neither of them does.
COORD3 FiniteOr(const COORD3& value, const COORD3& fallback) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) ? value : fallback;
}

// The lighting tables and cinematics hand in whatever they read: values that are not numbers take the
// neutral ones, so that the fit never spreads them into a matrix.
tCascadeFitInputs FiniteInputs(const tCascadeFitInputs& in) {
    // The copy carries the integers and flags through unchanged; FitCascade itself clamps the
    // cascade number and the tile counts. Only the floating-point inputs are replaced below.
    tCascadeFitInputs out = in;
    const tCascadeFitInputs defaults;
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    // A zero direction is no dead end: UnitOrZ later turns it into (0, 0, 1).
    out.mKeyLightDirection = FiniteOr(in.mKeyLightDirection, zero);
    out.mAttenuatedLightDirection = FiniteOr(in.mAttenuatedLightDirection, zero);
    out.mSplitDistances.x = FiniteOr(in.mSplitDistances.x, defaults.mSplitDistances.x);
    out.mSplitDistances.y = FiniteOr(in.mSplitDistances.y, defaults.mSplitDistances.y);
    out.mSplitDistances.z = FiniteOr(in.mSplitDistances.z, defaults.mSplitDistances.z);
    out.mSplitDistances.w = FiniteOr(in.mSplitDistances.w, defaults.mSplitDistances.w);
    out.mPullBackHeight = FiniteOr(in.mPullBackHeight, defaults.mPullBackHeight);
    out.mTunables.mCascadeOverlap = FiniteOr(in.mTunables.mCascadeOverlap, defaults.mTunables.mCascadeOverlap);
    out.mTunables.mFirstCascadeStart = FiniteOr(in.mTunables.mFirstCascadeStart, defaults.mTunables.mFirstCascadeStart);
    // The fallback is 0 and not the default unit, because a unit of 0 switches texel snapping off
    // for this fit.
    out.mTunables.mTexelSnapUnit = FiniteOr(in.mTunables.mTexelSnapUnit, 0.0f);
    out.mCameraPosition = FiniteOr(in.mCameraPosition, zero);
    out.mCameraForward = FiniteOr(in.mCameraForward, defaults.mCameraForward);
    out.mCameraUp = FiniteOr(in.mCameraUp, defaults.mCameraUp);
    out.mFieldOfView = FiniteOr(in.mFieldOfView, defaults.mFieldOfView);
    out.mAspect = FiniteOr(in.mAspect, defaults.mAspect);
    return out;
}
}  // namespace

// Rounds the scale down to the nearest unit / n with n a whole number. With unit 1 and scale 0.3,
// 1 / 0.3 is 3.33, rounded up to 4, which gives 0.25. The result does not grow beyond the input,
// so what was scaled to fit still has the room. A unit or scale that is zero, negative or NaN
// returns the scale unchanged.
float SnapCascadeScale(float scale, float unit) {
    if (!(unit > 0.0f) || !(scale > 0.0f)) return scale;
    return unit / std::ceil(unit / scale);
}

// Rounds up to the next multiple of 1/512, so the offset moves by less than one step: 0.1 becomes
// 52/512, about 0.1016.
float SnapCascadeOffset(float offset) { return std::ceil(OFFSET_SNAP * offset) / OFFSET_SNAP; }

// Fits one cascade: the slice of the main camera's view it covers, the light's view of that slice,
// a projection just enclosing the slice's corners, and the matrix from the world to the cascade's
// tile of the atlas. The steps build on each other in that order. It uses no render object or
// global state, and bad numbers end in neutral results, so the caller can use the output without
// checking it.
void FitCascade(const tCascadeFitInputs& given, tCascadeFit& out) {
    const tCascadeFitInputs in = FiniteInputs(given);
    const int32_t cascade = std::clamp(in.mCascade, 0, cCSMRenderView::NUM_CASCADES - 1);
    const bool last = cascade == cCSMRenderView::NUM_CASCADES - 1;
    // The last cascade is lit by the attenuated light's direction and the others by the key
    // light's, so their light views can differ.
    const COORD3 d = UnitOrZ(last ? in.mAttenuatedLightDirection : in.mKeyLightDirection);
    out.mLightDirection = d;

    MATRIX44 discarded;
    // The light's view is built at the world origin and serves for its rotation; where the cascade
    // lies comes from the offsets fitted below. The projection this call also makes is not used.
    BuildLightViewProjection(COORD3(0.0f, 0.0f, 0.0f), d, in.mCameraForward, 1.0f, 0.0f, 1.0f, discarded,
                             out.mLightView, !in.mCameraAligned);

    // The cosine of the angle between the light and straight down.
    const float c = std::clamp(-d.y, 0.0f, MAX_PULL_BACK_COSINE);
    // How far back along the light a point the given height up lies: height times cosine over
    // sine. With d.y = -0.6 and height 40, that is 40 * 0.6 / 0.8 = 30. For a light from straight
    // above, the clamp limits the factor to about 22.3.
    out.mPullBack = in.mPullBackHeight * c / std::sqrt(1.0f - c * c);
    if (!std::isfinite(out.mPullBack)) out.mPullBack = 0.0f;

    // Half the overlap goes on either side of a split. With an overlap of 2 and a first split at
    // 10, the first slice ends at 11 and the second begins at 9, so neighbours share a band the
    // full overlap deep.
    const float h = in.mTunables.mCascadeOverlap * 0.5f;
    const float start = in.mTunables.mFirstCascadeStart;
    const COORD4& split = in.mSplitDistances;
    // The first three slices follow each other. The last starts again at the first cascade's start
    // and runs to the fourth distance, so it covers the others' range as well.
    const float slices[cCSMRenderView::NUM_CASCADES][2] = {
        {start - h, split.x + h}, {split.x - h, split.y + h}, {split.y - h, split.z + h}, {start - h, split.w + h}};
    out.mNear = slices[cascade][0];
    out.mFar = std::max(slices[cascade][1], out.mNear + SLICE_MIN_DEPTH);
    out.mLevelRenderZone = CASCADE_ZONES[cascade];

    // The slice's corners, near rectangle then far, each (-r, -u), (-r, +u), (+r, +u), (+r, -u).
    out.mFieldOfView = std::clamp(in.mFieldOfView, cRenderView::MIN_FIELD_OF_VIEW, cRenderView::MAX_FIELD_OF_VIEW);
    // The half height of the view at distance 1; 0.017453292 turns degrees into radians. At 90
    // degrees t is 1, so at distance 10 with aspect 1.5 the slice is 10 up and 15 sideways from
    // its axis.
    const float t = std::tan(out.mFieldOfView * 0.5f * 0.017453292f);
    const COORD3& f = in.mCameraForward;
    const COORD3& v = in.mCameraUp;
    const COORD3 right = Cross(f, v);
    const float depths[2] = {out.mNear, out.mFar};
    // Keep this order: the corners go to BuildShadowCasterPlanes as they are laid out here, near
    // rectangle first.
    static constexpr float SIGNS[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    for (int32_t k = 0; k < 2; ++k) {
        const float z = depths[k];
        for (int32_t i = 0; i < 4; ++i)
            out.mCorners[4 * k + i] =
                in.mCameraPosition + f * z + right * (SIGNS[i][0] * z * t * in.mAspect) + v * (SIGNS[i][1] * z * t);
    }

    // These planes bound what can cast a shadow into the slice. PostUpdate adds them to the
    // culling volume.
    BuildShadowCasterPlanes(out.mCasterPlanes, out.mCorners, out.mLightView, d);

    // The bounds start inverted near the limits of float, so the first corner replaces them
    // whatever its position.
    float xmin = 3.4e38f, xmax = -3.4e38f, ymin = 3.4e38f, ymax = -3.4e38f, zmin = 3.4e38f, zmax = -3.4e38f;
    for (const COORD3& corner : out.mCorners) {
        const COORD3 p = out.mLightView.TransformPoint(corner);
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    // Only the near side is drawn back towards the light. Casters standing between the light and
    // the slice thus keep a depth inside the range, though they lie outside the camera's slice.
    const float zn = zmin - out.mPullBack;
    const float depth = std::max(zmax - zn, MIN_CASCADE_EXTENT);
    MATRIX44 depthMatrix;
    // Maps zn to 0 and zmax to 1. With zmin 5, pull-back 30 and zmax 45, zn is -25 and the depth
    // 70: -25 gives (-25 + 25) / 70 = 0, and 45 gives 70 / 70 = 1.
    depthMatrix.m[10] = 1.0f / depth;
    depthMatrix.m[11] = -zn / depth;
    // Scale and offset carry the bounds to -1 and 1. For x from 10 to 30 the scale is 0.1 and the
    // offset -2, so 10 lands on -1 and 30 on 1.
    float sx = 2.0f / std::max(xmax - xmin, MIN_CASCADE_EXTENT);
    float sy = 2.0f / std::max(ymax - ymin, MIN_CASCADE_EXTENT);
    const bool snapping = in.mTunables.mTexelSnapping && in.mTunables.mTexelSnapUnit > 0.0f;
    // Scales and offsets held to fixed steps do not change with every slight camera movement,
    // which would make shadow edges shimmer. The scales must be snapped first, because the offsets
    // are computed from them.
    if (snapping) {
        sx = SnapCascadeScale(sx, in.mTunables.mTexelSnapUnit);
        sy = SnapCascadeScale(sy, in.mTunables.mTexelSnapUnit);
    }
    float ox = -0.5f * sx * (xmin + xmax);
    float oy = -0.5f * sy * (ymin + ymax);
    if (snapping) {
        ox = SnapCascadeOffset(ox);
        oy = SnapCascadeOffset(oy);
    }
    MATRIX44 scaleOffset;
    scaleOffset.m[0] = sx;
    scaleOffset.m[3] = ox;
    scaleOffset.m[5] = sy;
    scaleOffset.m[7] = oy;
    // The depth mapping and the x and y mapping touch different rows, so together they make one
    // orthographic projection.
    MATRIX44::Multiply(scaleOffset, depthMatrix, out.mProjection);
    MATRIX44::Multiply(out.mProjection, out.mLightView, out.mViewProjection);
    MATRIX44 inverse = out.mViewProjection;
    // The inverse's translation is the world point that lands on clip (0, 0, 0): the middle of the
    // light's near plane. Invert works in place and returns 0 when there is no inverse, in which
    // case the origin serves.
    out.mLightOrigin = inverse.Invert() != 0.0f ? inverse.GetTranslation() : COORD3(0.0f, 0.0f, 0.0f);
    out.mLightNear = zn;
    out.mLightFar = zmax;

    // At least one tile of at least one texel, so the divisions below stay finite for counts of
    // zero or less.
    const float tiles = static_cast<float>(std::max(in.mTileCount, 1));
    const float size = static_cast<float>(std::max(in.mTileSize, 1));
    MATRIX44 placement;
    // Squeezes the 0 to 1 range into the cascade's column. With four tiles, cascade 2 gets x from
    // 0.5 to 0.75.
    placement.m[0] = 1.0f / tiles;
    placement.m[3] = static_cast<float>(cascade) / tiles;
    MATRIX44 clipToTexture;
    MakeClipToTexture(clipToTexture, size * tiles, size);
    MATRIX44 placed;
    // The rightmost matrix acts first: world to light clip space, clip to texture coordinates,
    // then into the tile. Placing before the texture mapping would shift the wrong range.
    MATRIX44::Multiply(placement, clipToTexture, placed);
    MATRIX44::Multiply(placed, out.mViewProjection, out.mShadowMatrix);
    // The pass draws into the tile the matrix reads: drawn across the whole atlas it would cover the
    // other cascades' tiles. A cascade the atlas has no tile for draws nothing.
    out.mTileRect[0] = static_cast<float>(cascade) / tiles;
    // The tiles stand side by side in one row, so each has the full height. Cascade 1 of 4 gets
    // the rectangle 0.25, 0, 0.5, 1.
    out.mTileRect[1] = 0.0f;
    out.mTileRect[2] = static_cast<float>(cascade + 1) / tiles;
    out.mTileRect[3] = 1.0f;
    // The cascade number is compared with the tile count: with three tiles, cascade 3 has none and
    // its render skips the draw.
    out.mHasTile = cascade < std::max(in.mTileCount, 1);
    out.mInverseShadowMatrix = out.mShadowMatrix;
    if (out.mInverseShadowMatrix.Invert() == 0.0f || !IsFiniteMatrix(out.mInverseShadowMatrix))
        out.mInverseShadowMatrix = MATRIX44{};
    // Finite but huge inputs can still overflow on the way: such a fit shadows nothing this frame.
    if (!IsFiniteMatrix(out.mLightView) || !IsFiniteMatrix(out.mProjection) || !IsFiniteMatrix(out.mViewProjection) ||
        !IsFiniteMatrix(out.mShadowMatrix) || !std::isfinite(out.mLightNear) || !std::isfinite(out.mLightFar) ||
        !std::isfinite(out.mLightOrigin.x + out.mLightOrigin.y + out.mLightOrigin.z)) {
        // The default matrix is the identity. All the matrices are replaced together, since a mix
        // of valid and neutral ones would not describe one light view.
        out.mLightView = out.mProjection = out.mViewProjection = out.mShadowMatrix = out.mInverseShadowMatrix =
            MATRIX44{};
        out.mLightOrigin = COORD3(0.0f, 0.0f, 0.0f);
        out.mLightNear = 0.0f;
        out.mLightFar = 0.0f;
        // With no planes counted, the planes computed from the overflowing numbers do not get into
        // the culling volume.
        out.mCasterPlanes.mPlaneCount = 0;
    }
    // Replaced as a pair, so that far stays beyond near.
    if (!std::isfinite(out.mNear) || !std::isfinite(out.mFar)) {
        out.mNear = 0.0f;
        out.mFar = SLICE_MIN_DEPTH;
    }
    // The sum tests three components at once: an infinity or NaN in any of them leaves it not
    // finite. Such a corner collapses onto the camera position.
    for (COORD3& corner : out.mCorners)
        if (!std::isfinite(corner.x + corner.y + corner.z)) corner = in.mCameraPosition;
}

// The cascade number doubles as the view number, which is why view number 0 means the first
// cascade below. The main view is held by plain pointer and not deleted here, so it must outlive
// the cascade or stay null.
cCSMRenderView::cCSMRenderView(int32_t cascade, cRenderView* mainView, float nearDistance, float farDistance,
                               int32_t renderTarget)
    : cRenderView(cascade, false), mCascade(cascade), mMainView(mainView) {
    // Starting values only: PostUpdate overwrites both with the fitted slice's distances.
    mCamera.mNear = nearDistance;
    mCamera.mFar = farDistance;
    SetRenderTarget(renderTarget, 0);
    mHasCullingVolume = 1;
    // Made only once the shader archives have its program.
    cDynamicRenderer* dynamic = RenderObjectExists() ? cSubmitRender::Instance().GetDynamicRenderer() : nullptr;
    if (dynamic != nullptr && gPostProcessShaders[CSM_DEBUG_SHADER] != 0)
        mDebugOverlayModel =
            dynamic->AddDynamicModel(DEBUG_OVERLAY_POSITIONS, DEBUG_OVERLAY_VERTICES, DEBUG_OVERLAY_UVS,
                                     gPostProcessShaders[CSM_DEBUG_SHADER], 0, cDynamicRenderer::VERTEX_POSITION_UV, 0,
                                     0, PRIM_TRIANGLE_LIST, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
}

// Draws nothing without the model, the dynamic renderer or an atlas texture. The model is -1 when
// the program was not there at construction.
void cCSMRenderView::DrawDebugOverlay() {
    if (mDebugOverlayModel == -1 || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cDynamicRenderer* dynamic = render.GetDynamicRenderer();
    const int32_t atlas = render.mCascadedShadowMapTexture;
    if (dynamic == nullptr || atlas < 0) return;
    // Bound explicitly, because a render that skipped its draw has not moved to the final target.
    render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
    dynamic->DrawScaled(mDebugOverlayModel, atlas, COORD3(0.0f, 0.0f, 0.0f), COORD3(1.0f, 1.0f, 1.0f),
                        COORD4(1.0f, 1.0f, 1.0f, 1.0f));
}

// The model belongs to the dynamic renderer. When the render object is already gone there is
// nothing to give it back to, so the handle is simply dropped.
cCSMRenderView::~cCSMRenderView() {
    if (mDebugOverlayModel != -1 && RenderObjectExists()) {
        if (cDynamicRenderer* dynamic = cSubmitRender::Instance().GetDynamicRenderer())
            dynamic->ReleaseDynamicModel(mDebugOverlayModel);
    }
    mDebugOverlayModel = -1;
}

// mMatrixIndex names the first of two neighbouring matrices; the product applies it first and the
// next one after it. The last index has no neighbour and returns its matrix alone, and an index
// out of range returns the identity. The condition is logged once per view, as this can be asked
// many times a frame.
MATRIX44 cCSMRenderView::GetViewProjection() {
    const int32_t index = mMatrixIndex;
    if (index >= 0 && index + 1 < NUM_MATRICES) {
        MATRIX44 out;
        MATRIX44::Multiply(GetMatrix(index + 1), GetMatrix(index), out);
        return out;
    }
    if (!mMissingMatrixLogged) {
        dbLog("cCSMRenderView: matrix %d of %d has no matrix after it; the identity stands in\n", index, NUM_MATRICES);
        mMissingMatrixLogged = true;
    }
    return index == NUM_MATRICES - 1 ? GetMatrix(index) : MATRIX44();
}

// Answers -3 for the first three cascades in a casino level without a cinematic, and the plain
// view's -1 otherwise. The last cascade does not take part, and with no level loaded the answer is
// -1.
int32_t cCSMRenderView::GetPassNumber() const {
    const cLevel* level = cLevel::Instance();
    return !IsLastCascade() && level != nullptr && level->IsCasinoWithoutCinematic() ? -3 : -1;
}

// Fits the cascade to the main view and publishes the result: camera record, frustum, shader
// matrices and culling volume. It reads the main view's camera and frustum, so that view must have
// been updated first in the frame. Render later works from the mFit and mRect left here.
void cCSMRenderView::PostUpdate() {
    const bool render = RenderObjectExists();
    if (IsSuspended()) {
        // Only the first cascade sets the depth clear. It is 0 while the view is suspended,
        // against 1, the far end of the fitted depth range, when the cascades draw.
        if (render && mViewNumber == 0 && !IsLastCascade())
            cSubmitRender::Instance().SetRenderTargetDepthClear(mRenderTarget, true, 0.0f);
        return;
    }
    // With no main view there is nothing to fit, and the previous fit stays as it is.
    if (mMainView == nullptr) return;
    const cCameraRecord& main = mMainView->GetCamera();
    const cLightingSettings& settings = gCurrentLightingSettings;
    tCascadeFitInputs in;
    in.mCascade = mCascade;
    in.mKeyLightDirection = settings.mKeyLightDirection;
    const COORD4& attenuated = settings.mAttenuatedLightDirection;
    in.mAttenuatedLightDirection = COORD3(attenuated.x, attenuated.y, attenuated.z);
    in.mSplitDistances = settings.mCascadedShadowDistances;
    in.mPullBackHeight = settings.mCSMMaxYHeight;
    in.mTunables = gShadowTunables;
    in.mCameraPosition = main.mPosition;
    in.mCameraForward = main.mLook;
    in.mCameraUp = main.mUp;
    // The sum is passed unclamped; FitCascade limits it to the 1 to 150 degrees the views use.
    in.mFieldOfView = main.mFieldOfView + main.mZoom;
    in.mAspect = mMainView->GetAspect();
    in.mCameraAligned = mCameraAligned != 0;
    in.mTileSize = mCascadeTileSize;
    in.mTileCount = mCascadeTileCount;
    FitCascade(in, mFit);

    mCamera.mNear = mFit.mNear;
    mCamera.mFar = mFit.mFar;
    mLevelRenderZone = mFit.mLevelRenderZone;
    // An update recomputes the rectangle from the layout, so the tile has to be written again each
    // time. Render passes it to the render object.
    SetViewportRect(mFit.mTileRect);
    // The view's camera stands at the main eye, although the matrices it draws with are the
    // light's.
    mCamera.mPosition = main.mPosition;
    mSubViewCount = 1;
    if (render) {
        cSubmitRender& submit = cSubmitRender::Instance();
        // The camera record gets the light's matrices, while the viewport camera describes the
        // main camera's position, look and angle.
        submit.SetCameraRecord(mRenderTarget, mViewportIndex, mCameraIndex, mFit.mProjection, mFit.mLightView);
        submit.SetViewportCamera(mRenderTarget, mViewportIndex, COORD4(main.mPosition, 1.0f), COORD4(main.mLook, 1.0f),
                                 mFit.mFieldOfView);
    }
    // The depth range starts at 0 because mLightOrigin already lies on the light's near plane; its
    // length is the distance between the light's two planes.
    mFrustum = cFrustum(mFit.mLightOrigin, mFit.mLightDirection, 90.0f, 1.0f, 0.0f, mFit.mLightFar - mFit.mLightNear,
                        mFit.mViewProjection);
    // The current matrix must move to the previous slot before it is overwritten, or both would
    // hold this frame's.
    mViewProjection[1] = mViewProjection[0];
    mViewProjection[0] = mFit.mViewProjection;
    if (cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance()) {
        // Each cascade writes its own entry, so the order in which cascades update does not matter
        // to the shaders' tables.
        constants->mCascadedShadowLightMatrices[mCascade] = mFit.mShadowMatrix;
        constants->mInverseShadowMatrices[mCascade] = mFit.mInverseShadowMatrix;
    }
    for (cSceneBase* subject : mSubjects)
        if (subject != nullptr) subject->OnViewUpdated(this);

    const cFrustum& mainFrustum = mMainView->GetFrustum();
    // Culling starts from the main camera's volume, not the light's, so size and distance are
    // judged from the player's eye. The caster planes and the light's near and far planes are then
    // added to it. After a fit that overflowed there are no caster planes to add.
    mCullingVolume = cRenderCamera(main.mPosition, mMainView->BuildProjection(), mainFrustum.mNear, mainFrustum.mFar,
                                   CASCADE_CULLING_MINIMUM_SIZE, CASCADE_CULLING_NEAR_RADIUS);
    for (int32_t i = 0; i < mFit.mCasterPlanes.mPlaneCount; ++i) mCullingVolume.AddPlane(mFit.mCasterPlanes.mPlanes[i]);
    mCullingVolume.AddPlane(mFrustum.mPlanes[cFrustum::PLANE_NEAR]);
    mCullingVolume.AddPlane(mFrustum.mPlanes[cFrustum::PLANE_FAR]);
    mHasCullingVolume = 1;
}

// Draws the casters into the cascade's tile. Besides suspension, two things can stop the draw: a
// black key light while the skip switch is set, and a cascade without a tile. The debug display
// and the clock reset run in all cases.
void cCSMRenderView::Render() {
    cSubmitRender& render = cSubmitRender::Instance();
    const bool firstCascade = mViewNumber == 0;
    if (!IsSuspended()) {
        bool draw = true;
        if (gSkipShadowsUnderBlackKeyLight && !IsLastCascade()) {
            const COORD4& key = gCurrentLightingSettings.mKeyLightColour;
            if (cLevel::Instance() != nullptr && key.x == 0.0f && key.y == 0.0f && key.z == 0.0f && key.w == 0.0f)
                draw = false;
            // The first cascade decides the depth clear: 1 when it draws and 0 when the black
            // light skips it. The other cascades leave the setting alone.
            if (firstCascade) render.SetRenderTargetDepthClear(mRenderTarget, true, draw ? 1.0f : 0.0f);
        }
        if (!mFit.mHasTile) draw = false;
        if (draw) {
            // Byte 2 goes up before the pass is bound, and bytes 0 and 1 after the constants are
            // pushed. BeginLateDraw repeats this sequence, so a change here belongs there too, or
            // late draws would be submitted under another pass state.
            render.SetPassStateByte(2, 1);
            BindPass(&mFrustum);
            // Confines the pass to the tile PostUpdate left in mRect.
            render.SetViewportRect(mRenderTarget, mViewportIndex, mRect);
            cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
            const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
            render.SetPassStateByte(0, 1);
            render.SetPassStateByte(1, 1);
            DrawSubjects(mSubjects, *this);
            render.SetPassStateByte(0, 0);
            render.SetPassStateByte(1, 0);
            // Popped only when the push succeeded, which also means constants is not null.
            if (pushed) constants->PopViewConstants();
            render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
            render.SetPassStateByte(2, 0);
        }
    } else if (!IsLastCascade() && firstCascade) {
        render.SetRenderTargetDepthClear(mRenderTarget, true, 0.0f);
    }
    // Outside the suspension test, so the atlas can be looked at even while the cascade draws
    // nothing.
    if (firstCascade && gShadowMapDebugDisplay) DrawDebugOverlay();
    mClocks[1] = 0;
}

bool cCSMRenderView::BeginLateDraw() {
    if (!RenderObjectExists()) return false;
    // The depth pass as the cascade's own render binds it, without the main view's pass parameters.
    cSubmitRender& render = cSubmitRender::Instance();
    // The parameters are reset before the binding, because this runs in the middle of the main
    // view's draw with that view's own still set.
    render.ResetPassParameters();
    render.SetPassStateByte(2, 1);
    BindPass(&mFrustum);
    render.SetViewportRect(mRenderTarget, mViewportIndex, mRect);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
    render.SetPassStateByte(0, 1);
    render.SetPassStateByte(1, 1);
    // False does not mean the pass was not bound: only the constants are absent. With a render
    // object, EndLateDraw must follow in either case to lower the state bytes, and it needs this
    // result to keep push and pop in balance.
    return pushed;
}

// Undoes BeginLateDraw's state bytes and constants but does not bind another pass; the view whose
// draw was interrupted binds its own again through RestorePass.
void cCSMRenderView::EndLateDraw(bool pushed) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetPassStateByte(0, 0);
    render.SetPassStateByte(1, 0);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (pushed && constants != nullptr) constants->PopViewConstants();
    render.SetPassStateByte(2, 0);
}

// ---- The environment map ----

namespace {
// "Blend" of the post-processing shader table mixes two faces by the blend factor's w.
constexpr int32_t CUBE_FILTER_SHADER = 14;
// Filtering samples point-exact texels of the two face sets.
constexpr int32_t FILTER_TEXTURE_STATE = 1;
// The culling volume's two values beyond the depths, as the main view's.
constexpr float FACE_CULLING_MINIMUM_SIZE = 0.1f;
constexpr float FACE_CULLING_NEAR_RADIUS = 13.0f;
constexpr float RADIANS_TO_DEGREES = 57.295776f;

// Maps near to 0 and far to 1 after division by w, which is the view depth z. With near 1 and far
// 101, m[10] is 1.01 and m[11] is -1.01: z = 1 gives 0 and z = 101 gives 101 / 101 = 1. A zero
// aspect counts as 1, and equal near and far distances avoid the division. The angle is in
// degrees.
MATRIX44 PerspectiveProjection(float fieldOfView, float aspect, float nearDistance, float farDistance) {
    MATRIX44 p;
    const float c = 1.0f / std::tan(fieldOfView * DEGREES_TO_RADIANS * 0.5f);
    const float depth = farDistance - nearDistance;
    p.m[0] = aspect != 0.0f ? c / aspect : c;
    p.m[5] = c;
    p.m[10] = depth != 0.0f ? farDistance / depth : 1.0f;
    p.m[11] = depth != 0.0f ? -nearDistance * farDistance / depth : 0.0f;
    p.m[14] = 1.0f;
    p.m[15] = 0.0f;
    return p;
}

bool IsFrontEndMoviePlaying() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    return movies != nullptr && movies->IsPlaying();
}

// Null before the game exists or while it has no main viewport; callers fall back to the view's
// own values.
const cRenderView* MainView() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
}

// Walks every target number in the range. The faces in use then raise their own flags again, so a
// face not queued this frame stays lowered.
void ClearFaceTargetFlags() {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t target = cEnvMapRenderView::FIRST_CAPTURE_TARGET; target <= cEnvMapRenderView::LAST_FACE_TARGET;
         ++target)
        render.SetRenderTargetFlag(target, false);
}
}  // namespace

cEnvMapRenderView::cEnvMapRenderView(int32_t viewNumber) : cRenderView(viewNumber, true) {
    const bool render = RenderObjectExists();
    for (int32_t i = 0; i < NUM_FACES; ++i) {
        mFaces[i].mFace = i;
        // Capture targets are two numbers apart, as are the filter targets.
        mFaces[i].mRenderTarget = FIRST_CAPTURE_TARGET + 2 * i;
        mFaces[i].mLook = FACE_LOOKS[i];
        // Until an update queues faces, position i answers face i.
        mQueued[i].mFace = i;
        mQueued[i].mRenderTarget = mFaces[i].mRenderTarget;
        mQueued[i].mFrustum.Reset();
        // The face's viewport covers its whole 128 x 128 texture.
        if (render) cSubmitRender::Instance().SetViewportRect(mFaces[i].mRenderTarget, 0, {0.0f, 0.0f, 1.0f, 1.0f});
    }
    CreateTextures();
}

void cEnvMapRenderView::CreateTextures() {
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    // Two sets of six: the back set receives new captures while the front set holds the last
    // complete one. The cube is what the two are mixed into.
    for (auto& set : mFaceTextures)
        for (int32_t& texture : set)
            texture = submit.CreateRenderTarget(FACE_SIZE, FACE_SIZE, DEFAULT_TEXTURE_FORMAT, 0, 0, 0);
    mCubeTexture =
        submit.CreateRenderTarget(FACE_SIZE, FACE_SIZE, DEFAULT_TEXTURE_FORMAT, 0, cSubmitRender::CATEGORY_CUBE, 0);
    // The render object publishes the cube through this field; ReleaseTextures takes it back.
    submit.mEnvironmentCubeTexture = mCubeTexture;
}

void cEnvMapRenderView::ReleaseTextures() {
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    // The targets let go of the textures before they go.
    for (int32_t i = 0; i < NUM_FACES; ++i) {
        submit.SetRenderTargetInfo(FIRST_CAPTURE_TARGET + 2 * i, 0, -2);
        submit.SetRenderTargetInfo(FIRST_FILTER_TARGET + 2 * i, 0, -2);
    }
    for (auto& set : mFaceTextures)
        for (int32_t& texture : set) submit.ReleaseRenderTargetTexture(&texture);
    // Withdrawn only while the field still names this view's cube, so a cube put there by another
    // owner survives.
    if (submit.mEnvironmentCubeTexture == mCubeTexture) submit.mEnvironmentCubeTexture = -1;
    submit.ReleaseRenderTargetTexture(&mCubeTexture);
}

cEnvMapRenderView::~cEnvMapRenderView() { ReleaseTextures(); }

void cEnvMapRenderView::RecreateResources() {
    cRenderView::RecreateResources();
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    for (auto& set : mFaceTextures)
        for (int32_t texture : set)
            if (texture >= 0) submit.RecreateTextureResources(texture);
    if (mCubeTexture >= 0) submit.RecreateTextureResources(mCubeTexture);
    // What the textures held is gone: the next update captures everything again.
    mCaptureState = CAPTURE_FIRST;
}

// The projection of the face being drawn: RenderFace sets it together with mView before the view's
// constants are pushed.
void cEnvMapRenderView::GetProjection(MATRIX44& out) { out = mProjection; }

MATRIX44 cEnvMapRenderView::GetViewProjection() {
    MATRIX44 out;
    MATRIX44::Multiply(mProjection, mView, out);
    return out;
}

// Forgets the queued faces and makes a capture round begin again at face 0.
void* cEnvMapRenderView::ClearPassState() {
    mSubViewCount = 0;
    mNextFace = 0;
    return nullptr;
}

// A position beyond the six answers the view's own values.
const cFrustum& cEnvMapRenderView::GetSubViewFrustum(int32_t k) const {
    return IsFace(k) ? mQueued[k].mFrustum : cRenderView::GetSubViewFrustum(k);
}
int32_t cEnvMapRenderView::GetSubViewRenderTarget(int32_t k) const {
    return IsFace(k) ? mQueued[k].mRenderTarget : cRenderView::GetSubViewRenderTarget(k);
}
int32_t cEnvMapRenderView::GetSubViewViewport(int32_t k) const {
    return IsFace(k) ? mQueued[k].mViewport : cRenderView::GetSubViewViewport(k);
}
int32_t cEnvMapRenderView::GetSubViewCamera(int32_t k) const {
    return IsFace(k) ? mQueued[k].mCamera : cRenderView::GetSubViewCamera(k);
}
const cRenderCamera* cEnvMapRenderView::GetCullingVolume(int32_t k) const {
    return IsFace(k) ? &mQueued[k].mCullingVolume : cRenderView::GetCullingVolume(k);
}

void cEnvMapRenderView::SetQueuedFace(int32_t k, const tQueuedFace& queued) {
    if (IsFace(k)) mQueued[k] = queued;
}

// The up vector must not be parallel to the look. The faces looking along +y and -y therefore take
// -z and +z, and the others +y.
COORD3 cEnvMapRenderView::GetFaceUp(int32_t face) {
    if (face == 2) return COORD3(0.0f, 0.0f, -1.0f);
    if (face == 3) return COORD3(0.0f, 0.0f, 1.0f);
    return COORD3(0.0f, 1.0f, 0.0f);
}

// A point ahead of the main camera. Without a main view the last point is kept, so the measured
// movement is 0.
COORD3 cEnvMapRenderView::GetCapturePoint() const {
    const cRenderView* main = MainView();
    if (main == nullptr) return mCapturePoint;
    const cCameraRecord& camera = main->GetCamera();
    return camera.mPosition + camera.mLook * CAPTURE_AHEAD;
}

// A state machine stepped once per update. The first capture queues six faces at once and shows
// them immediately. Later rounds wait for time or movement, queue one face per update into the
// back set, then fade the cube over to them and swap the sets. Update only queues faces and sets
// the filter and swap requests; Render carries them out.
void cEnvMapRenderView::Update() {
    // Reset before the early returns, so that a suspended or movie frame leaves Render no face,
    // filter or swap to work on.
    mSubViewCount = 0;
    mFilterWanted = 0;
    mBlendWeight = 1.0f;
    mSwapWanted = 0;
    if (IsSuspended()) return;
    // The frame after the movie captures everything again.
    if (IsFrontEndMoviePlaying()) {
        mCaptureState = CAPTURE_FIRST;
        return;
    }
    if (RenderObjectExists()) ClearFaceTargetFlags();
    // The view's own clock, which runs on the scaled step and stops while the view is frozen; the
    // waits and fades below stop with it.
    const float now = TicksToSeconds(mClocks[0]);
    switch (mCaptureState) {
        case CAPTURE_FIRST:
            mCapturePoint = GetCapturePoint();
            for (const tFace& face : mFaces) SetUpFace(face);
            mFilterWanted = 1;
            mBlendWeight = 1.0f;
            // The new faces are in the back set. With weight 1 there is nothing to fade, and the
            // swap makes them the front set at the end of this frame's render.
            mSwapWanted = 1;
            mCaptureTime = now;
            mCaptureState = CAPTURE_IDLE;
            return;
        case CAPTURE_IDLE: {
            const COORD3 point = GetCapturePoint();
            const COORD3 moved = point - mCapturePoint;
            // Compared as squares, which spares the square root.
            const bool far = gEnvMapMoveTrigger && Dot(moved, moved) > RECAPTURE_DISTANCE_SQUARED;
            if (!(now - mCaptureTime > RECAPTURE_SECONDS || far)) return;
            // Fixed for the whole round. The six faces are captured on six different updates, and
            // faces taken from different points would not meet at the cube's edges.
            mCapturePoint = point;
            mNextFace = 0;
            mCaptureState = CAPTURE_FACES;
            // The first face is queued in the same update that starts the round.
            [[fallthrough]];
        }
        case CAPTURE_FACES: {
            // Face 0 is queued in the starting update n and face 5 in update n + 5, which goes
            // straight on to the fade.
            const int32_t face = std::clamp(mNextFace, 0, NUM_FACES - 1);
            SetUpFace(mFaces[face]);
            mNextFace = face + 1;
            if (face != NUM_FACES - 1) return;
            mCaptureState = CAPTURE_FADE;
            // Marks the start of the fade and, since the fade does not change it, also the start
            // of the next wait: the time to the next capture counts from the last face, not from
            // the end of the fade.
            mCaptureTime = now;
            [[fallthrough]];
        }
        case CAPTURE_FADE: {
            mFilterWanted = 1;
            // Begins at 0 in the update that queued the last face and reaches 1 after 1 /
            // FADE_RATE seconds.
            const float w = (now - mCaptureTime) * FADE_RATE;
            if (w < 1.0f) {
                mBlendWeight = w;
            } else {
                // Full weight and swap belong together. The cube shows the back set alone when the
                // sets change places, so the next fade starts from what is already visible.
                mBlendWeight = 1.0f;
                mSwapWanted = 1;
                mCaptureState = CAPTURE_IDLE;
            }
            return;
        }
        default: mCaptureState = CAPTURE_FIRST; return;
    }
}

// Appends one face to this frame's queue and writes its camera into the records of its target. The
// position in the queue is the sub-view number, not the face number: a later round's face 4 is
// sub-view 0 of its frame. A full queue ignores the call.
void cEnvMapRenderView::SetUpFace(const tFace& face) {
    const int32_t k = mSubViewCount;
    if (!IsFace(k)) return;
    tQueuedFace& queued = mQueued[k];
    queued.mFace = face.mFace;
    queued.mRenderTarget = face.mRenderTarget;
    queued.mViewport = mViewportIndex;
    queued.mCamera = mCameraIndex;
    const bool render = RenderObjectExists();
    if (render) cSubmitRender::Instance().SetRenderTargetFlag(face.mRenderTarget, true);

    const cRenderView* main = MainView();
    // The faces use the main camera's depth range when there is one, so the reflection reaches as
    // far as the scene.
    const float nearDistance = main != nullptr ? main->GetCamera().mNear : mCamera.mNear;
    const float farDistance = main != nullptr ? main->GetCamera().mFar : mCamera.mFar;
    const COORD3& eye = mCapturePoint;
    queued.mProjection = PerspectiveProjection(FACE_FIELD_OF_VIEW, 1.0f, nearDistance, farDistance);
    if (face.mFace == 2 || face.mFace == 3) {
        // Looking along y the usual up is the look itself: these two take z as up and x as side.
        queued.mView = MATRIX44::MakeRigidInverse(eye, face.mLook, GetFaceUp(face.mFace), COORD3(1.0f, 0.0f, 0.0f));
    } else {
        cCameraView camera;
        camera.mPosition = eye;
        camera.mLook = face.mLook;
        camera.mUp = GetFaceUp(face.mFace);
        queued.mView = camera.GetViewMatrix();
    }
    MATRIX44 viewProjection;
    MATRIX44::Multiply(queued.mProjection, queued.mView, viewProjection);
    if (render) {
        cSubmitRender& submit = cSubmitRender::Instance();
        submit.SetViewportRect(face.mRenderTarget, mViewportIndex, mRect);
        submit.SetCameraRecord(face.mRenderTarget, mViewportIndex, mCameraIndex, queued.mProjection, queued.mView);
        submit.SetViewportCamera(face.mRenderTarget, mViewportIndex, COORD4(eye, 1.0f), COORD4(face.mLook, 1.0f),
                                 FACE_RECORD_FIELD_OF_VIEW);
    }
    queued.mFrustum =
        cFrustum(eye, face.mLook, FACE_RECORD_FIELD_OF_VIEW, 1.0f, FACE_FRUSTUM_NEAR, farDistance, viewProjection);
    queued.mCullingVolume = cRenderCamera(eye, queued.mProjection, nearDistance, farDistance, FACE_CULLING_MINIMUM_SIZE,
                                          FACE_CULLING_NEAR_RADIUS);
    // The frustum's own planes narrow the volume to this face.
    for (const COORD4& plane : queued.mFrustum.mPlanes) queued.mCullingVolume.AddPlane(plane);
    // Counted before the subjects are told, so inside OnViewUpdated the new face is sub-view
    // mSubViewCount - 1. The subjects hear once per queued face.
    ++mSubViewCount;
    for (cSceneBase* subject : mSubjects)
        if (subject != nullptr) subject->OnViewUpdated(this);
}

// Carries out what Update requested: the queued faces are drawn into the back set, then the cube
// is mixed from both sets, then the sets are swapped. The debug pictures come first, so they also
// show while the view is suspended.
void cEnvMapRenderView::Render() {
    cSubmitRender& render = cSubmitRender::Instance();
    if (gEnvMapShowCube && mCubeTexture >= 0) {
        static constexpr float POSITION[2] = {0.05f, 0.05f};
        static constexpr float SIZE[2] = {0.2f, 0.2f};
        cGFX::DrawCubeTexture(mCubeTexture, POSITION, SIZE, true);
    }
    if (gEnvMapDebugTexture != -1) {
        static constexpr float POSITION[2] = {0.3f, 0.05f};
        static constexpr float SIZE[2] = {0.2f, 0.2f};
        static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        cGFX::DrawTexture2D(gEnvMapDebugTexture, POSITION, SIZE, true, WHITE, OVERLAY_DRAW_STATE_A,
                            OVERLAY_DRAW_STATE_B);
    }
    if (IsSuspended()) return;
    ClearFaceTargetFlags();
    if (IsFrontEndMoviePlaying()) return;
    for (int32_t k = 0; k < mSubViewCount && k < NUM_FACES; ++k) {
        const tFace& face = mFaces[ValidFace(mQueued[k].mFace)];
        // Attached anew for each draw, because a swap changes which textures make up the back set.
        render.SetRenderTargetInfo(face.mRenderTarget, 0, mFaceTextures[mBackSet][face.mFace]);
        render.SetRenderTargetFlag(face.mRenderTarget, true);
        RenderFace(face, k);
    }
    mSubViewCount = 0;
    if (mFilterWanted) {
        // The filter must come before the swap: it reads the sets by their front and back roles,
        // and after a swap the weight would favour the old faces.
        FilterCube(mBlendWeight);
        if (mSwapWanted) std::swap(mFrontSet, mBackSet);
    }
    mFilterWanted = 0;
    mBlendWeight = 1.0f;
    mSwapWanted = 0;
    mClocks[1] = 0;
}

// Writes the six cube faces, mixing the front set's texture in slot 0 with the back set's in slot
// 1 by the weight. The sources are the separate face textures and not the cube, so the cube is not
// read while it is being written.
void cEnvMapRenderView::FilterCube(float weight) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // Pushed once for the six faces and taken off after the loop.
    const bool blend = constants != nullptr && constants->PushBlendFactor(COORD4(0.0f, 0.0f, 0.0f, weight));
    const uint32_t shader = gPostProcessShaders[CUBE_FILTER_SHADER];
    for (int32_t f = 0; f < NUM_FACES; ++f) {
        const int32_t target = FIRST_FILTER_TARGET + 2 * f;
        render.SetRenderTargetFlag(target, true);
        // Nothing was pushed on failure, so this skips the matching pop along with the face.
        if (!render.PushRenderState()) continue;
        render.SetTexture(0, mFaceTextures[mFrontSet][f]);
        render.SetTextureState(0, FILTER_TEXTURE_STATE);
        render.SetTexture(1, mFaceTextures[mBackSet][f]);
        render.SetTextureState(1, FILTER_TEXTURE_STATE);
        // When the pass is refused the draw is left out, but the render state is still popped
        // below.
        if (render.SetRenderPass(target, 0, 0, 0, 0, 0, nullptr, nullptr)) {
            render.GetLayerStackTop().mSortKey = 0;
            render.SetRenderTargetInfo(target, 0, mCubeTexture);
            render.SetRenderTargetCubeFace(target, f);
            // Moves the view itself to the filter target, which also refreshes its viewport
            // aspect.
            SetRenderTarget(target, 0);
            SetViewport(0);
            // Depends on the target, so it is pushed and released inside the loop.
            const bool halfPixel = constants != nullptr && constants->PushHalfPixel(target);
            // Without its program the cube keeps what it showed.
            if (shader != 0)
                cGFX::DrawStream0(cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0, 4, shader, 0, OVERLAY_DRAW_STATE_A,
                                  OVERLAY_DRAW_STATE_B);
            if (halfPixel) constants->ReleaseSet(constants->Pop(SCSID_HALF_PIXEL));
        }
        render.PopRenderState();
    }
    if (blend) constants->ReleaseSet(constants->Pop(SCSID_BLEND_FACTOR));
}

// Makes the view stand for one queued face, then draws the subjects through it. Target, matrices,
// camera, frustum and culling volume must be in place before PushViewConstants, which is handed
// the view itself.
void cEnvMapRenderView::RenderFace(const tFace& face, int32_t k) {
    if (!IsFace(k)) return;
    const tQueuedFace& queued = mQueued[k];
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetRenderTargetFlag(face.mRenderTarget, true);
    render.SetRenderPass(face.mRenderTarget, mViewportIndex, mCameraIndex, render.GetPassStateByte(0),
                         render.GetPassStateByte(1), render.GetPassStateByte(2), nullptr, &queued.mFrustum);
    SetRenderTarget(face.mRenderTarget, 0);
    SetViewport(0);
    mProjection = queued.mProjection;
    mView = queued.mView;
    render.GetLayerStackTop().mSortKey = 0;
    mCamera.mPosition = mCapturePoint;
    mCamera.mLook = face.mLook;
    mCamera.mUp = GetFaceUp(face.mFace);
    // Marks the camera's matrix stale, so the next GetViewMatrix rebuilds it from the position and
    // axes just set.
    mCamera.mMatrixValid = 0;
    mFrustum = queued.mFrustum;
    mCullingVolume = queued.mCullingVolume;
    mHasCullingVolume = 1;

    // What the scene reflects is not drawn yet while its faces are: the reflection samples a neutral white.
    cDynamicTextureSetBuilder* builder = render.GetDynamicTextureSetBuilder();
    if (builder != nullptr) {
        static const uint32_t REFLECTION_TEXTURE_HASH = HashTextCrc("gReflectionTexture");
        builder->Begin();
        builder->Add(REFLECTION_TEXTURE_HASH, render.GetSystemTexture(cSubmitRender::WHITE_SYSTEM_TEXTURE));
        // Pushed for the length of the subjects' draw; the pop at the end must match it, and the
        // popped handle is passed on for release.
        builder->PushHandle(builder->Build());
    }
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
    DrawSubjects(mSubjects, *this);
    render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
    if (pushed) constants->PopViewConstants();
    if (builder != nullptr) builder->AddRelease(builder->PopHandle());
}

// Views start suspended, so nothing is captured or drawn until this is called.
void cEnvMapRenderView::Resume() {
    mSuspended = 0;
    mCaptureState = 0;
}

// Detaches the targets and suspends the view but keeps the textures, which are freed only by the
// destructor. Rendering after a Resume attaches them to the targets again.
void cEnvMapRenderView::Release() {
    if (RenderObjectExists()) {
        cSubmitRender& submit = cSubmitRender::Instance();
        for (int32_t i = 0; i < NUM_FACES; ++i) {
            submit.SetRenderTargetInfo(FIRST_CAPTURE_TARGET + 2 * i, 0, NO_RENDER_TARGET);
            submit.SetRenderTargetInfo(FIRST_FILTER_TARGET + 2 * i, 0, NO_RENDER_TARGET);
        }
    }
    mSuspended = 1;
}

// A set other than 0 or 1 gives -1, while the face number goes through ValidFace before it is used
// as an index.
int32_t cEnvMapRenderView::GetFaceTexture(int32_t set, int32_t face) const {
    if (set < 0 || set > 1) return -1;
    return mFaceTextures[set][ValidFace(face)];
}

// ---- The object views ----

cObjectRenderView::cObjectRenderView(int32_t viewNumber, int32_t renderTarget, int32_t size)
    : cRenderView(viewNumber, false) {
    // Set even without a render object, so the view knows its target either way.
    SetRenderTarget(renderTarget, 0);
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    mTexture = submit.CreateRenderTarget(size, size, DEFAULT_TEXTURE_FORMAT, 0, 0, 0);
    submit.SetRenderTargetInfo(renderTarget, 0, mTexture);
    // Depth starts at 1, the far end of the projection built in Update.
    submit.SetRenderTargetDepthClear(renderTarget, true, 1.0f);
    // The aspect of the target now that it has its texture.
    SetRenderTarget(renderTarget, 0);
}

cObjectRenderView::~cObjectRenderView() {
    if (!RenderObjectExists()) return;
    cSubmitRender& submit = cSubmitRender::Instance();
    // The target must let go of the texture before it is released.
    submit.SetRenderTargetInfo(mRenderTarget, 0, NO_RENDER_TARGET);
    submit.ReleaseRenderTargetTexture(&mTexture);
}

// Only the first object is asked; the second does not influence the width. The name is hashed once
// and kept.
float cObjectRenderView::GetHalfWidth() const {
    static const uint32_t WIDE_ITEM = HashName("srv_tundra");
    const cDynamicProp* prop = mFirstObject != nullptr ? mFirstObject->GetOwner() : nullptr;
    return prop != nullptr && prop->GetItemNameHash() == WIDE_ITEM ? WIDE_HALF_WIDTH : HALF_WIDTH;
}

// Places an orthographic camera at a fixed offset from the target point, looking at it, and writes
// the result to the camera record, the frustum and the subjects.
void cObjectRenderView::Update() {
    if (IsSuspended()) {
        mSubViewCount = 0;
        return;
    }
    const COORD3 eye = mTargetPoint + EYE_OFFSET;
    const COORD3 look = UnitOrZ(mTargetPoint - eye);
    // For a vertical look this product is zero and UnitOrZ gives (0, 0, 1), which is still at
    // right angles to the look, so the axes stay usable.
    const COORD3 side = UnitOrZ(Cross(COORD3(0.0f, 1.0f, 0.0f), look));
    const COORD3 up = UnitOrZ(Cross(look, side));
    const MATRIX44 view = MATRIX44::MakeRigidInverse(eye, look, up, side);
    const float g = GetHalfWidth();
    const float depth = gObjectViewFar - gObjectViewNear;
    mProjection = MATRIX44{};
    // With a half width of 2 the scale is 0.5, so x = -2 and 2 land on the picture's edges at -1
    // and 1.
    mProjection.m[0] = 2.0f / (2.0f * g);
    mProjection.m[5] = 2.0f / (2.0f * HALF_HEIGHT);
    mProjection.m[10] = depth != 0.0f ? 1.0f / depth : 1.0f;
    // With near 2 and far 12, m[10] is 0.1 and this is -0.2: depth 2 gives 0 and depth 12 gives 1.
    mProjection.m[11] = depth != 0.0f ? gObjectViewNear / (gObjectViewNear - gObjectViewFar) : 0.0f;
    mCamera.mPosition = eye;
    mCamera.mLook = look;
    mCamera.mUp = up;
    mCamera.mMatrixValid = 0;
    mSubViewCount = 1;
    // The angle goes to the viewport camera and the frustum only. The projection is orthographic
    // and does not use it.
    const float fieldOfView = GetClampedFieldOfView();
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        render.SetCameraRecord(mRenderTarget, mViewportIndex, mCameraIndex, mProjection, view);
        render.SetViewportCamera(mRenderTarget, mViewportIndex, COORD4(eye, 1.0f), COORD4(look, 1.0f), fieldOfView);
    }
    MATRIX44 viewProjection;
    MATRIX44::Multiply(mProjection, view, viewProjection);
    mFrustum = cFrustum(eye, look, fieldOfView, mAspect, gObjectViewNear, gObjectViewFar, viewProjection);
    for (cSceneBase* subject : mSubjects)
        if (subject != nullptr) subject->OnViewUpdated(this);
}

// Draws what is attached to the two objects, not the subjects, unless link drawing is switched
// off. The clock is reset on each path, the base render doing so for its own.
void cObjectRenderView::Render() {
    if (IsSuspended()) {
        mClocks[1] = 0;
        return;
    }
    if (!gObjectLinkDrawing) {
        cRenderView::Render();
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    const bool state = render.PushRenderState();
    // No culling frustum is bound for this pass.
    BindPass(nullptr);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
    if (mFirstObject != nullptr) DrawObjectLinks(*this, mFirstObject);
    if (mSecondObject != nullptr) DrawObjectLinks(*this, mSecondObject);
    if (pushed) constants->PopViewConstants();
    if (state) render.PopRenderState();
    mClocks[1] = 0;
}

// The attached object of each slot: actors (kind 1) draw through their render of the view; vehicle and
// pushable game objects (kinds 3 and 4, the other game objects a slot can hold) through their own render
// with no pass mask; props (kind 2) are drawn by their parents' own child drawing, not here.
void DrawObjectLinks(cRenderView& view, cDynamicPropExtension* object) {
    tParentLink* links = object != nullptr ? object->GetAttachSlots() : nullptr;
    if (links == nullptr) return;
    // Bounded by both the object's own slot count and the limit.
    const int32_t count = std::min(object->GetNumAttachSlots(), MAX_OBJECT_LINKS);
    for (int32_t i = 0; i < count; ++i) {
        const tObjectReference& linked = links[i].mChild;
        if (cGameActor* actor = linked.GetActor()) {
            actor->Render(&view);
            continue;
        }
        cDynamicPropExtension* other = nullptr;
        if (cVehicle* vehicle = linked.GetVehicle()) other = vehicle;
        if (cPushable* pushable = linked.GetPushable()) other = pushable;
        // Empty slots and slots holding a prop leave other null and are passed over.
        if (other != nullptr) other->Render(&view, 0, 0.0f);
    }
}

// ---- The follower and the mirror ----

cFollowerRenderView::cFollowerRenderView(int32_t viewNumber, cRenderView* followed, int32_t renderTarget)
    : cRenderView(viewNumber, false), mFollowed(followed) {
    SetRenderTarget(renderTarget, 0);
}

namespace {
constexpr int32_t WATCH_SCREEN = 54;  // "hud_watch"
}  // namespace

// Any one reason is enough. A missing or zero combined blur option suspends the view, while a
// missing game, scene, minigame manager or front end does not. The view's own flag is tested first
// and spares the rest.
bool cFollowerRenderView::IsSuspended() const {
    if (mSuspended) return true;
    const tScalabilityValue* combined = cScalabilityProfile::Instance().GetSelectedOption(COMBINED_BLUR);
    if (combined == nullptr || combined->mInt == 0) return true;
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    if (minigames != nullptr && minigames->IsActiveOrMinigameRunning()) return true;
    // The watch over the game, or a front-end movie in front of it, leaves the blur nothing to show.
    if (cFEManager::GetCurrentScreenId() == WATCH_SCREEN) return true;
    const cFESystem* frontEnd = cFESystem::Instance();
    return frontEnd != nullptr && frontEnd->IsMovieActive();
}

// Answers 0 while the game's flag is set, otherwise 4, also when there is no game.
int32_t cFollowerRenderView::GetPassNumber() const {
    const cGame* game = cGame::Instance();
    return game != nullptr && game->IsFollowerPassFlagSet() ? 0 : 4;
}

// This and the next two methods pass the question to the followed view, so the answers match it
// even before this view's own update; without one, the base answers.
void cFollowerRenderView::GetProjection(MATRIX44& out) {
    if (mFollowed != nullptr)
        mFollowed->GetProjection(out);
    else
        cRenderView::GetProjection(out);
}

MATRIX44 cFollowerRenderView::BuildProjection() {
    return mFollowed != nullptr ? mFollowed->BuildProjection() : cRenderView::BuildProjection();
}

MATRIX44 cFollowerRenderView::GetViewProjection() {
    return mFollowed != nullptr ? mFollowed->GetViewProjection() : cRenderView::GetViewProjection();
}

// Copies the followed view's camera into this view's own back end records. The followed view has
// to be updated first, or the copy is a frame behind.
void cFollowerRenderView::Update() {
    // Shifted before the suspension test, so the history advances on suspended frames too. After
    // one, the previous matrix is the identity and not an outdated camera.
    mViewProjection[1] = mViewProjection[0];
    if (IsSuspended() || mFollowed == nullptr) {
        mFrustumValid = 0;
        mViewProjection[0] = MATRIX44{};
        return;
    }
    cCameraRecord& followed = mFollowed->GetCamera();
    const MATRIX44 projection = mFollowed->BuildProjection();
    const MATRIX44 view = followed.GetViewMatrix();
    MATRIX44::Multiply(projection, view, mViewProjection[0]);
    const float fieldOfView = mFollowed->GetClampedFieldOfView();
    mCamera.mPosition = followed.mPosition;
    mCamera.mLook = followed.mLook;
    mCamera.mUp = followed.mUp;
    mCamera.mMatrixValid = 0;
    mSubViewCount = 1;
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        render.SetCameraRecord(mRenderTarget, mViewportIndex, mCameraIndex, projection, view);
        render.SetViewportCamera(mRenderTarget, mViewportIndex, COORD4(followed.mPosition, 1.0f),
                                 COORD4(followed.mLook, 1.0f), fieldOfView);
    }
    const cFrustum& source = mFollowed->GetFrustum();
    // The depth range comes from the followed view's frustum, the aspect from this view.
    mFrustum = cFrustum(followed.mPosition, followed.mLook, fieldOfView, mAspect, source.mNear, source.mFar,
                        mViewProjection[0]);
    mFrustumValid = 1;
}

cMirrorRenderView::cMirrorRenderView(int32_t viewNumber, int32_t renderTarget) : cRenderView(viewNumber, false) {
    SetRenderTarget(renderTarget, 0);
    // Gives the view a defined frustum until a mirror has been stored.
    mFrustum.Reset();
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    mDepthStencil =
        render.CreateDepthStencilTarget(TEXTURE_WIDTH, TEXTURE_HEIGHT, MIRROR_DEPTH_FORMAT, 0, 0, 0, "DepthStencil");
    mTexture = render.CreateRenderTarget(TEXTURE_WIDTH, TEXTURE_HEIGHT, DEFAULT_TEXTURE_FORMAT, 0, 0, 0);
    render.SetRenderTargetInfo(renderTarget, 0, mTexture);
    render.SetRenderTargetTexture(renderTarget, mDepthStencil);
    // Each reflection starts from black at the far depth, so that the scene's depth test sees only it.
    render.SetRenderTargetClear(renderTarget, true, true, COORD4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    // The target has the one viewport the mirror draws through, over the whole texture.
    render.SetViewportRect(renderTarget, 0, {0.0f, 0.0f, 1.0f, 1.0f});
    // Repeated now that the target has its texture and viewport, so that the aspect is taken from
    // them.
    SetRenderTarget(renderTarget, 0);
}

cMirrorRenderView::~cMirrorRenderView() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    if (mTexture >= 0) render.SetRenderTargetInfo(FIRST_MIRROR_TARGET, 0, -2);
    if (mDepthStencil >= 0) render.SetRenderTargetTexture(FIRST_MIRROR_TARGET, -2);
    render.ReleaseRenderTargetTexture(&mTexture);
    render.ReleaseRenderTargetTexture(&mDepthStencil);
}

// Builds the camera that sees the scene through a mirror: the eye is reflected in the mirror's
// plane and looks through its rectangle. It returns false, with out untouched, for an empty
// rectangle, a zero normal, or an eye too close to the mirror's centre or plane. The direction in
// which the normal faces does not matter, because it enters the reflection twice.
bool cMirrorRenderView::BuildMirrorCamera(const COORD3& centre, const COORD3& normal, float width, float height,
                                          const COORD3& eye, float farDistance, tStoredMirror& out) {
    // Mirror records come from model data and the eye may stand on them.
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    const float normalLength = normal.Length();
    if (!(normalLength > 0.0f)) return false;
    const COORD3 n = normal * (1.0f / normalLength);
    const COORD3 toMirror = centre - eye;
    const float distance = toMirror.Length();
    if (!(distance > MIN_EYE_DISTANCE)) return false;
    const COORD3 d = toMirror * (1.0f / distance);
    // The eye mirrored in the mirror's plane, and its foot on the mirror's axis.
    const COORD3 reflected = centre + (n * (2.0f * Dot(d, n)) - d) * distance;
    // In the same example the foot is (0, 0, -4) and its distance a from the mirror is 4.
    const COORD3 foot = centre + n * Dot(reflected - centre, n);
    const float a = (foot - centre).Length();
    // An eye in the mirror's plane sees no reflection, and a is a divisor in the angle and the
    // shear.
    if (!(a > MIN_EYE_DISTANCE)) return false;

    // The angle at which the mirror's height exactly fills the picture from distance a. For height
    // 4 and a = 4 it is about 53.13 degrees, s is 2, and the upper edge lands on 2 * 2 / 4 = 1.
    const float fieldOfView = 2.0f * std::atan((height * 0.5f) / a) * RADIANS_TO_DEGREES;
    const float s = 1.0f / std::tan(fieldOfView * DEGREES_TO_RADIANS * 0.5f);
    const float aspect = width / height;
    // Drawing starts just past the mirror. What stands between the reflected eye and the mirror
    // lies behind the mirror's surface and would otherwise cover the reflection.
    const float nearDistance = a + NEAR_BEYOND_MIRROR;
    const float farPlane = a + farDistance;
    out.mProjection = PerspectiveProjection(fieldOfView, aspect, nearDistance, farPlane);
    out.mProjection.m[0] = s / aspect;
    out.mProjection.m[5] = s;

    const COORD3 look = UnitOrZ(centre - foot);
    // For a mirror lying flat the look is vertical, the product is zero and side becomes (0, 0,
    // 1), which is still at right angles to the look.
    const COORD3 side = UnitOrZ(Cross(COORD3(0.0f, 1.0f, 0.0f), look));
    const COORD3 up = UnitOrZ(Cross(look, side));
    const MATRIX44 atFoot = MATRIX44::MakeRigidInverse(foot, look, up, side);
    // Seen from the reflected eye through the mirror's rectangle: the eye moves across from the foot and
    // the picture is sheared by depth so that the mirror's centre stays at the centre of the image.
    const COORD3 offset = reflected - foot;
    const float ox = Dot(offset, side), oy = Dot(offset, up);
    // Adds offset * (z / a - 1) to x and y. In the example ox is 1 and a is 4: the reflected eye
    // at x = 1, z = 0 moves to 0, points at the mirror's depth 4 stay, and points at depth 8 move
    // by 1. The mirror's rectangle therefore fills the picture however far to the side the eye
    // stands.
    MATRIX44 shear;
    shear.m[2] = ox / a;
    shear.m[3] = -ox;
    shear.m[6] = oy / a;
    shear.m[7] = -oy;
    MATRIX44::Multiply(shear, atFoot, out.mView);

    // The shear leaves the view matrix no longer rigid, so the true eye is stored beside it for
    // the viewport camera and the view's constants.
    out.mPosition = reflected;
    out.mLook = look;
    out.mUp = up;
    out.mFieldOfView = fieldOfView;
    MATRIX44 viewProjection;
    MATRIX44::Multiply(out.mProjection, out.mView, viewProjection);
    out.mFrustum = cFrustum(foot, look, fieldOfView, aspect, a, farPlane, viewProjection);
    return true;
}

// Chooses the mirrors for this frame, builds a camera for each and stores them for Render. It
// reads the main view's camera, so that view must be updated first. When there are more mirrors
// than can be stored, the starting point moves on each frame and they take turns.
void cMirrorRenderView::Update() {
    mStoredCount = 0;
    mSubViewCount = 0;
    if (IsSuspended() || !RenderObjectExists()) return;
    const cGame* game = cGame::Instance();
    cRenderView* main = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    if (main == nullptr) return;
    // Called for the rebuild of a stale matrix; the result is not needed.
    main->GetCamera().GetViewMatrix();
    const COORD3 eye = main->GetCamera().mPosition;
    mViewportIndex = 0;
    SetViewport(0);
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t count = render.CountMirrorViews();
    if (count <= 0) return;
    // The render object keeps this many mirror views; the mirror render draws no others.
    const int32_t limit = render.GetMirrorViewLimit();
    // With 3 mirrors, frame 7 starts at 1 and the order is 1, 2, 0. The unsigned modulo keeps the
    // index from going negative for large frame numbers.
    const int32_t turn = static_cast<int32_t>(render.GetFrameNumber() % static_cast<uint32_t>(count));
    for (int32_t step = 0; step < count && mStoredCount < MAX_STORED_MIRRORS; ++step) {
        const int32_t i = (turn + step) % count;
        const int32_t id = i;
        // The limit keeps the id within the render object's mirror views, and 32 keeps the shift
        // below and the drawn mask within their bits.
        if (id >= limit || id >= 32) continue;
        if ((gRoundRobinMirrorMask & (1u << id)) != 0 && i != turn) continue;
        const tSceneMirror* record = nullptr;
        const float* placement = nullptr;
        render.GetMirrorView(i, &record, &placement);
        if (record == nullptr || placement == nullptr) continue;
        const MATRIX44 world = MATRIX44::FromSkinningMatrix(placement);
        tStoredMirror mirror;
        // The centre is transformed as a point and the normal as a vector, which takes no
        // translation. A mirror that cannot be seen through is passed over and takes no storage.
        if (!BuildMirrorCamera(world.TransformPoint(record->mCentre), world.TransformVector(record->mNormal),
                               record->mWidth, record->mHeight, eye, gMirrorFarDistance, mirror))
            continue;
        mirror.mMirrorId = id;
        mirror.mRenderTarget = FIRST_MIRROR_TARGET + id;
        mirror.mViewport = mViewportIndex;
        mirror.mCamera = mCameraIndex;
        render.SetViewportRect(mirror.mRenderTarget, mViewportIndex, mRect);
        render.SetCameraRecord(mirror.mRenderTarget, mViewportIndex, mCameraIndex, mirror.mProjection, mirror.mView);
        render.SetViewportCamera(mirror.mRenderTarget, mViewportIndex, COORD4(mirror.mPosition, 1.0f),
                                 COORD4(mirror.mLook, 1.0f), mirror.mFieldOfView);
        // Stored before the subjects are told, so they can already ask for this mirror as the
        // newest sub-view. The loop's condition guarantees the room.
        StoreMirror(mirror);
        ++mSubViewCount;
        for (cSceneBase* subject : mSubjects)
            if (subject != nullptr) subject->OnViewUpdated(this);
    }
}

// Answers for the first stored mirror. Render empties the store, so between a render and the next
// update the base view's projection is returned.
void cMirrorRenderView::GetProjection(MATRIX44& out) {
    if (IsStored(0)) {
        out = mStored[0].mProjection;
        return;
    }
    cRenderView::GetProjection(out);
}
// This and the next three answer for stored mirror n and fall back to the view's own values for
// any other number.
const cFrustum& cMirrorRenderView::GetSubViewFrustum(int32_t n) const {
    return IsStored(n) ? mStored[n].mFrustum : cRenderView::GetSubViewFrustum(n);
}
int32_t cMirrorRenderView::GetSubViewRenderTarget(int32_t n) const {
    return IsStored(n) ? mStored[n].mRenderTarget : cRenderView::GetSubViewRenderTarget(n);
}
int32_t cMirrorRenderView::GetSubViewViewport(int32_t n) const {
    return IsStored(n) ? mStored[n].mViewport : cRenderView::GetSubViewViewport(n);
}
int32_t cMirrorRenderView::GetSubViewCamera(int32_t n) const {
    return IsStored(n) ? mStored[n].mCamera : cRenderView::GetSubViewCamera(n);
}

bool cMirrorRenderView::StoreMirror(const tStoredMirror& mirror) {
    if (mStoredCount >= MAX_STORED_MIRRORS) return false;
    mStored[mStoredCount++] = mirror;
    return true;
}

// Draws the mirrors Update stored, each into the target of its id, and passes on which texture
// belongs to which mirror. The store is emptied at the end, so a second render without an update
// draws no mirror.
void cMirrorRenderView::Render() {
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetRenderTargetFlag(FIRST_MIRROR_TARGET, false);
    if (!IsSuspended()) {
        uint32_t mask = 0;
        // Ids past the render object's mirror records would name other targets and bits beyond the mask.
        const int32_t limit = render.GetMirrorViewLimit();
        cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
        for (int32_t k = 0; k < mStoredCount; ++k) {
            const tStoredMirror& mirror = mStored[k];
            const int32_t id = mirror.mMirrorId;
            if (id < 0 || id >= limit) {
                static bool logged = false;
                if (!logged) {
                    logged = true;
                    dbLog("Mirror %d is not drawn: the render object keeps %d mirror views\n", id, limit);
                }
                continue;
            }
            // Set before the constants are pushed and the subjects drawn, as both work from the
            // view and this names the stored mirror it stands for.
            mDrawnMirror = k;
            mask |= 1u << id;
            const int32_t target = FIRST_MIRROR_TARGET + id;
            // From here until the next mirror the view's own target is this one, so BindPass binds
            // it.
            SetRenderTarget(target, mViewportIndex);
            render.SetRenderTargetFlag(target, true);
            BindPass(&mirror.mFrustum);
            mCamera.mPosition = mirror.mPosition;
            mCamera.mLook = mirror.mLook;
            mCamera.mUp = mirror.mUp;
            mCamera.mMatrixValid = 0;
            const bool pushed = constants != nullptr && constants->PushViewConstants(*this);
            DrawSubjects(mSubjects, *this);
            if (pushed) constants->PopViewConstants();
            // The draw side finds the reflection by the mirror's identifier.
            const tSceneMirror* record = nullptr;
            // Update used the mirror's index as its id, so the id finds the same record again. The
            // record may be null, in which case no reflection is announced.
            render.GetMirrorView(id, &record, nullptr);
            if (record != nullptr)
                render.AddFramePair(static_cast<int32_t>(record->mIdentifier), render.GetRenderTargetValue(target, 0));
        }
        // Replaced as a whole after the loop, so a mirror drawn last frame but not in this one
        // loses its bit.
        gMirrorsDrawnMask = mask;
        render.SetCurrentRenderTarget(FINAL_RENDER_TARGET, 0);
    }
    mStoredCount = 0;
    mDrawnMirror = 0;
    mClocks[1] = 0;
}

// Submits no subject: the view's constants are pushed and taken off again at once, and only while
// the view is not suspended and the blur option is on.
void cFollowerRenderView::Render() {
    const tScalabilityValue* combined = cScalabilityProfile::Instance().GetSelectedOption(COMBINED_BLUR);
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    if (!IsSuspended() && combined != nullptr && combined->mInt != 0 && constants != nullptr &&
        constants->PushViewConstants(*this))
        constants->PopViewConstants();
    mClocks[1] = 0;
}
