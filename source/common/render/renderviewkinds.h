// The kinds of render view besides the plain one: the shadow cascades, the environment map with its six
// faces, the object views that draw into their own small texture, the follower and the mirror. Each
// answers its kind; what they draw and how their cameras move is theirs to fill in.
#pragma once

#include <cstdint>

#include "library/renderlib/common/viewmath.h"
#include "source/common/render/renderview.h"

class cDynamicPropExtension;

// The shadow tunables the cascades' fit reads; cinematics override them for their shots.
struct tShadowTunables {
    float mCascadeOverlap = 1.0f;
    float mFirstCascadeStart = 1.0f;
    float mTexelSnapUnit = 1.0f;
    bool mTexelSnapping = true;
};
extern tShadowTunables gShadowTunables;
// The first of the four pass identifiers the cascades hand their passes, reserved with the views.
extern int32_t gCascadePassIdentifier;
// The render target of cascade 0; cascade n draws into the one n after it.
extern int32_t gCascadeTargetBaseHandle;

// What one cascade's fit is made from: the lighting's values, the tunables, the main camera and the atlas.
struct tCascadeFitInputs {
    int32_t mCascade = 0;
    COORD3 mKeyLightDirection{0.0f, -1.0f, 0.0f};
    COORD3 mAttenuatedLightDirection{0.0f, -1.0f, 0.0f};
    COORD4 mSplitDistances{7.5f, 12.0f, 20.0f, 7.5f};
    float mPullBackHeight = 50.0f;
    tShadowTunables mTunables;
    COORD3 mCameraPosition{0.0f, 0.0f, 0.0f};
    COORD3 mCameraForward{0.0f, 0.0f, 1.0f};
    COORD3 mCameraUp{0.0f, 1.0f, 0.0f};
    // The camera's field of view plus its extra angle, in degrees, before the clamp.
    float mFieldOfView = 60.0f;
    float mAspect = 1.3333334f;
    bool mCameraAligned = true;
    int32_t mTileSize = 1024;
    int32_t mTileCount = 4;
};

// The light camera one cascade fits around its slice, and the matrices it publishes.
struct tCascadeFit {
    float mNear = 0.0f;
    float mFar = 0.0f;
    int32_t mLevelRenderZone = 0;
    float mFieldOfView = 0.0f;
    COORD3 mLightDirection{0.0f, 0.0f, 1.0f};
    COORD3 mCorners[8];
    float mPullBack = 0.0f;
    MATRIX44 mLightView;
    MATRIX44 mProjection;
    MATRIX44 mViewProjection;
    COORD3 mLightOrigin{0.0f, 0.0f, 0.0f};
    float mLightNear = 0.0f;
    float mLightFar = 0.0f;
    tShadowCasterPlanes mCasterPlanes;
    // Tile placement x clip-to-texture x projection x light view, and its inverse (identity when singular).
    MATRIX44 mShadowMatrix;
    MATRIX44 mInverseShadowMatrix;
    // The cascade's tile of the atlas as its pass's viewport rectangle (fractions of the atlas), and
    // whether the atlas has that tile.
    float mTileRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool mHasTile = true;
};

// Slices the camera's frustum for the cascade, fits a texel-snapped orthographic light camera around the
// slice and builds the caster volume and the shadow texture matrix. Every matrix is finite for any input.
void FitCascade(const tCascadeFitInputs& in, tCascadeFit& out);
// The scale of one axis snapped so that the visible width is a whole number of snap units; no snapping
// for a unit of 0 or less.
float SnapCascadeScale(float scale, float unit);
// An offset raised to the next multiple of 1/512.
float SnapCascadeOffset(float offset);

// Views 0 to 3: one shadow cascade of the main view each, with its initial depth slice.
class cCSMRenderView : public cRenderView {
public:
    cCSMRenderView(int32_t cascade, cRenderView* mainView, float nearDistance, float farDistance, int32_t renderTarget);
    ~cCSMRenderView() override;
    static constexpr int32_t NUM_CASCADES = 4;
    int32_t GetKind() const override { return 1; }
    // The early update does nothing: the cascades follow the main view's camera once it has moved.
    void Update() override {}
    // The fit of this frame's slice, published to the back end's records and the shader constants.
    void PostUpdate() override;
    // The cascade's subjects draw into its depth map in one pass. Under a black key light the cascades
    // before the last draw nothing, and cascade 0's depth clears to 0 so that nothing reads as shadowed.
    void Render() override;
    bool BeginLateDraw() override;
    void EndLateDraw(bool pushed) override;
    int32_t GetPassNumber() const override;
    int32_t GetPassParameter() const override { return gCascadePassIdentifier + mCascade; }
    int32_t GetTargetHandle() const override { return mCascade + gCascadeTargetBaseHandle; }
    // The fit's matrices in the order they apply: the light view, then its projection.
    static constexpr int32_t NUM_MATRICES = 2;
    const MATRIX44& GetMatrix(int32_t index) const { return index == 1 ? mFit.mProjection : mFit.mLightView; }
    // Which of the matrices the view-projection starts from (0 at construction).
    void SetMatrixIndex(int32_t index) { mMatrixIndex = index; }
    int32_t GetMatrixIndex() const { return mMatrixIndex; }
    // The matrix at the index followed by the one after it. The last has none after it: the identity
    // stands in (logged once), and so it does for both outside the array.
    MATRIX44 GetViewProjection() override;
    MATRIX44 BuildProjection() override { return mFit.mProjection; }
    bool GetPassOption2() const override { return !IsLastCascade(); }
    int32_t GetCascade() const { return mCascade; }
    bool IsLastCascade() const { return mCascade == NUM_CASCADES - 1; }
    cRenderView* GetCascadeParent() const { return mMainView; }
    void SetCascadeTileCount(int32_t count) { mCascadeTileCount = count; }
    int32_t GetCascadeTileCount() const { return mCascadeTileCount; }
    void SetCascadeTileSize(int32_t size) { mCascadeTileSize = size; }
    // The slice of the main camera's view axis: the viewport array's cascade range.
    float GetNearDistance() const { return mCamera.mNear; }
    float GetFarDistance() const { return mCamera.mFar; }
    void SetCameraAligned(bool aligned) { mCameraAligned = aligned ? 1 : 0; }
    const tCascadeFit& GetFit() const { return mFit; }
    int32_t GetDebugOverlayModel() const { return mDebugOverlayModel; }
    // The shadow atlas on the screen's debug overlay (render target 84, viewport 0) through the overlay
    // quad; the first cascade's render draws it while the shadow map debug display is on.
    void DrawDebugOverlay();

private:
    int32_t mCascade;
    cRenderView* mMainView;
    int32_t mCascadeTileCount = 1;
    int32_t mCascadeTileSize = 32;
    int32_t mDebugOverlayModel = -1;
    uint8_t mCameraAligned = 1;
    tCascadeFit mFit;
    int32_t mMatrixIndex = 0;
    bool mMissingMatrixLogged = false;
};

// View 4: six faces, each captured into its own render target at 128 x 128, filtered into one cube. The
// first capture renders all six faces in one frame and shows them at once; later ones, started when
// more than 5 seconds of the view's clock have passed or the camera moved more than 50 units, render one
// face a frame into the other set while the shown cube stays, then cross-fade over 2 seconds.
class cEnvMapRenderView : public cRenderView {
public:
    static constexpr int32_t NUM_FACES = 6;
    static constexpr int32_t FACE_SIZE = 128;
    static constexpr int32_t FIRST_CAPTURE_TARGET = 8;
    static constexpr int32_t FIRST_FILTER_TARGET = 9;
    static constexpr int32_t LAST_FACE_TARGET = 19;
    static constexpr float CAPTURE_AHEAD = 5.0f;
    static constexpr float RECAPTURE_SECONDS = 5.0f;
    static constexpr float RECAPTURE_DISTANCE_SQUARED = 2500.0f;
    static constexpr float FADE_RATE = 0.5f;  // of the blend weight a second
    static constexpr float FACE_FIELD_OF_VIEW = 90.0f;
    // What the viewport record and the frustum take for a face.
    static constexpr float FACE_RECORD_FIELD_OF_VIEW = 45.0f;
    static constexpr float FACE_FRUSTUM_NEAR = 0.1f;
    enum eCaptureState : int32_t { CAPTURE_FIRST = 0, CAPTURE_IDLE = 1, CAPTURE_FACES = 2, CAPTURE_FADE = 3 };
    struct tFace {
        int32_t mFace = 0;
        int32_t mRenderTarget = 84;
        COORD3 mLook{0.0f, 0.0f, 1.0f};
    };
    // What the update stores for the face queued at one position of the frame's queue.
    struct tQueuedFace {
        int32_t mFace = 0;
        int32_t mRenderTarget = 84;
        int32_t mViewport = 0;
        int32_t mCamera = 0;
        MATRIX44 mProjection;
        MATRIX44 mView;
        cFrustum mFrustum;
        cRenderCamera mCullingVolume;
    };

    explicit cEnvMapRenderView(int32_t viewNumber);
    ~cEnvMapRenderView() override;
    int32_t GetKind() const override { return 2; }
    int32_t GetPassNumber() const override { return 0; }
    // The capture states' step; the faces it queues are this frame's sub-views.
    void Update() override;
    // The queued faces drawn into the back set's textures, then the cube filtered and the sets swapped as
    // the update asked.
    void Render() override;
    void GetProjection(MATRIX44& out) override;
    MATRIX44 BuildProjection() override { return mProjection; }
    void GetViewMatrix(MATRIX44& out) override { out = mView; }
    // View first, then projection.
    MATRIX44 GetViewProjection() override;
    // This frame's face queue emptied and the face capture's cursor back to the first face.
    void* ClearPassState() override;
    // The face capture's cursor back to the first face.
    void ClearFaceState() override { mNextFace = 0; }
    int32_t GetNextFace() const { return mNextFace; }
    // Sub-view k is the face queued at position k this frame.
    const cFrustum& GetSubViewFrustum(int32_t k) const override;
    int32_t GetSubViewRenderTarget(int32_t k) const override;
    int32_t GetSubViewViewport(int32_t k) const override;
    int32_t GetSubViewCamera(int32_t k) const override;
    const cRenderCamera* GetCullingVolume(int32_t k) const override;
    void Resume() override;
    void Release() override;
    // The face textures and the output cube made again (the device was reset: their objects are gone).
    void RecreateResources() override;
    bool GetPassOption1() const override { return false; }
    // The next update captures all six faces again.
    void ResetCapture() { mCaptureState = CAPTURE_FIRST; }
    // One face queued at position k drawn into its target from the capture point, the stored matrices,
    // frustum and culling volume of k made the view's, with the neutral reflection texture bound.
    void RenderFace(const tFace& face, int32_t k);
    // Appends the face to this frame's queue with its matrices, frustum and records.
    void SetUpFace(const tFace& face);
    // Mixes the front and back sets' faces into the output cube, w = 1 the back set's alone.
    void FilterCube(float weight);
    // The point 5 units ahead of the main camera.
    COORD3 GetCapturePoint() const;
    void SetQueuedFace(int32_t k, const tQueuedFace& queued);
    void SetCapturePoint(const COORD3& point) { mCapturePoint = point; }
    // The camera's up axis for a face: the faces looking along y take z, the others y.
    static COORD3 GetFaceUp(int32_t face);

    const tFace& GetFace(int32_t face) const { return mFaces[ValidFace(face)]; }
    const tQueuedFace& GetQueuedFace(int32_t k) const { return mQueued[ValidFace(k)]; }
    int32_t GetCaptureState() const { return mCaptureState; }
    const COORD3& GetStoredCapturePoint() const { return mCapturePoint; }
    bool IsFilterWanted() const { return mFilterWanted != 0; }
    float GetBlendWeight() const { return mBlendWeight; }
    bool IsSwapWanted() const { return mSwapWanted != 0; }
    int32_t GetFrontSet() const { return mFrontSet; }
    int32_t GetBackSet() const { return mBackSet; }
    int32_t GetFaceTexture(int32_t set, int32_t face) const;
    int32_t GetCubeTexture() const { return mCubeTexture; }

private:
    static bool IsFace(int32_t face) { return face >= 0 && face < NUM_FACES; }
    static int32_t ValidFace(int32_t face) { return IsFace(face) ? face : 0; }
    void CreateTextures();
    void ReleaseTextures();

    tFace mFaces[NUM_FACES];
    tQueuedFace mQueued[NUM_FACES];
    COORD3 mCapturePoint{0.0f, 0.0f, 0.0f};
    MATRIX44 mProjection;
    MATRIX44 mView;
    int32_t mCaptureState = CAPTURE_FIRST;
    int32_t mFrontSet = 0;
    int32_t mBackSet = 1;
    int32_t mNextFace = 0;
    float mCaptureTime = 0.0f;
    uint8_t mFilterWanted = 0;
    float mBlendWeight = 1.0f;
    uint8_t mSwapWanted = 0;
    int32_t mFaceTextures[2][NUM_FACES] = {{-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}};
    int32_t mCubeTexture = -1;
};

// Views 5 to 13: a small square picture of one or two objects, drawn into the view's own texture.
class cObjectRenderView : public cRenderView {
public:
    cObjectRenderView(int32_t viewNumber, int32_t renderTarget, int32_t size);
    ~cObjectRenderView() override;
    int32_t GetKind() const override { return 4; }
    int32_t GetPassNumber() const override { return 24; }
    static constexpr COORD3 EYE_OFFSET{2.5f, 0.0f, 0.0f};
    static constexpr float HALF_WIDTH = 1.1f;
    static constexpr float WIDE_HALF_WIDTH = 2.0f;
    static constexpr float HALF_HEIGHT = 1.1f;
    int32_t GetTexture() const { return mTexture; }
    // The orthographic close-up camera from 2.5 units along x of the target point.
    void Update() override;
    // The shown objects' links drawn in the view's pass; with link drawing off, a plain view's render.
    void Render() override;
    MATRIX44 BuildProjection() override { return mProjection; }
    // The half-width the first shown object is seen with: wider for the one item that needs it.
    float GetHalfWidth() const;

    cDynamicPropExtension* mFirstObject = nullptr;
    cDynamicPropExtension* mSecondObject = nullptr;
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};

private:
    int32_t mTexture = -1;
    MATRIX44 mProjection;
};

// View 15: follows the main view into its own render target, the velocity buffer of the combined blur.
class cFollowerRenderView : public cRenderView {
public:
    static constexpr int32_t FRONT_END_SCREEN_SUSPENDS = 54;
    cFollowerRenderView(int32_t viewNumber, cRenderView* followed, int32_t renderTarget);
    int32_t GetKind() const override { return 5; }
    // Suspended by its own flag, or while the combined blur is off, a minigame runs or the front end
    // shows the screen that hides the game: it adds a pass only while the blur can use it.
    bool IsSuspended() const override;
    // 4, or 0 while the game's follower flag is set.
    int32_t GetPassNumber() const override;
    void GetProjection(MATRIX44& out) override;
    MATRIX44 BuildProjection() override;
    MATRIX44 GetViewProjection() override;
    // The followed view's camera this frame, written into the follower's records; suspended, the
    // view-projection becomes the identity and the frustum is invalid.
    void Update() override;
    // Draws nothing: with the combined blur on, the camera values its view constants leave in its
    // target's own set and the exposure texture are what the blur reads.
    void Render() override;
    cRenderView* GetFollowedView() const { return mFollowed; }
    bool HasValidFrustum() const { return mFrustumValid != 0; }

private:
    cRenderView* mFollowed;
    uint8_t mFrustumValid = 0;
};

// View 16: the mirror's reflection, drawn into render target 20 + the mirror's id, seen from the main
// camera's eye reflected in the mirror's plane through the mirror's rectangle.
class cMirrorRenderView : public cRenderView {
public:
    static constexpr int32_t FIRST_MIRROR_TARGET = 20;
    static constexpr int32_t TEXTURE_WIDTH = 1024;
    static constexpr int32_t TEXTURE_HEIGHT = 256;
    // One mirror is drawn a frame.
    static constexpr int32_t MAX_STORED_MIRRORS = 1;
    // How near the eye may come to a mirror's centre or plane before the mirror is left out that frame.
    static constexpr float MIN_EYE_DISTANCE = 1e-6f;
    static constexpr float NEAR_BEYOND_MIRROR = 0.0005f;
    struct tStoredMirror {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mLook{0.0f, 0.0f, 1.0f};
        COORD3 mUp{0.0f, 1.0f, 0.0f};
        cFrustum mFrustum;
        int32_t mMirrorId = 0;
        MATRIX44 mProjection;
        MATRIX44 mView;
        int32_t mRenderTarget = FIRST_MIRROR_TARGET;
        int32_t mViewport = 0;
        int32_t mCamera = 0;
        float mFieldOfView = 0.0f;
    };
    // One mirror's camera seen from an eye: false when the mirror has no area or the eye sits on its
    // centre or its plane (nothing to divide by).
    static bool BuildMirrorCamera(const COORD3& centre, const COORD3& normal, float width, float height,
                                  const COORD3& eye, float farDistance, tStoredMirror& out);

    cMirrorRenderView(int32_t viewNumber, int32_t renderTarget);
    ~cMirrorRenderView() override;
    int32_t GetKind() const override { return 3; }
    // The mirror of the back end to draw this frame: the first whose turn it is (a mirror in the
    // round-robin mask only when its index is the frame number modulo the count), starting the search
    // at that index so that every mirror gets its turn.
    void Update() override;
    // Each stored mirror seen from its own camera into its target; the mask of the mirrors drawn is
    // published and the storage emptied, drawn or not.
    void Render() override;
    void GetProjection(MATRIX44& out) override;
    const cFrustum& GetSubViewFrustum(int32_t n) const override;
    int32_t GetSubViewRenderTarget(int32_t n) const override;
    int32_t GetSubViewViewport(int32_t n) const override;
    int32_t GetSubViewCamera(int32_t n) const override;
    // The update's store of a mirror for this frame's render; false once the frame holds one.
    bool StoreMirror(const tStoredMirror& mirror);
    int32_t GetStoredMirrorCount() const { return mStoredCount; }
    const tStoredMirror& GetStoredMirror(int32_t n) const { return mStored[n >= 0 && n < MAX_STORED_MIRRORS ? n : 0]; }

private:
    bool IsStored(int32_t n) const { return n >= 0 && n < mStoredCount; }
    tStoredMirror mStored[MAX_STORED_MIRRORS];
    int32_t mStoredCount = 0;
    int32_t mDrawnMirror = 0;
    int32_t mTexture = -1;
    int32_t mDepthStencil = -1;
};

// Draws the objects attached to the object's slots into the view: an actor by its render of the view,
// a vehicle or pushable game object by its own render; props and empty slots draw nothing.
void DrawObjectLinks(cRenderView& view, cDynamicPropExtension* object);

// Bit m set: mirror m was drawn in the last frame.
extern uint32_t gMirrorsDrawnMask;
// While set (at start), the object views draw their shown objects' links; off, they render as plain views.
extern uint8_t gObjectLinkDrawing;
// While set (at start), a camera move of more than 50 units starts a new environment capture.
extern uint8_t gEnvMapMoveTrigger;
// Bit m set: mirror m is prepared only in its turn.
extern uint32_t gRoundRobinMirrorMask;
// How deep a mirror's view reaches beyond the mirror's plane.
extern float gMirrorFarDistance;
// The object views' depth range.
extern float gObjectViewNear;
extern float gObjectViewFar;
// Debug aids of the environment map: the output cube drawn on the screen, and a chosen texture (-1 off).
extern uint8_t gEnvMapShowCube;
extern int32_t gEnvMapDebugTexture;
