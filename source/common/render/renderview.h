// Render views: the game's eighteen views, each a camera coupled with a place in the render back end (a
// render target, a viewport of it and a camera record of that viewport), a frustum and a culling volume
// for the draws, two tick clocks and a post-processing object. Each frame a view updates its camera and
// writes the camera's matrices and viewport values into the back end's records.
#pragma once

#include <cstdint>

#include "library/renderlib/common/frustum.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/camera/camerarecord.h"

class cAnimationPoseBuffer;
class cCameraManager;
class cPostProcess;
class cSceneBase;
class cCameraLogicEvaluator;

// The part of the screen a view draws to, copied from the viewport shape of its layout name. A view
// covers the whole screen until it is given a layout.
struct tViewportLayout {
    uint32_t mNameOrNumber = 0;
    int32_t mClassIndex = -1;
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 1.0f;
    float mHeight = 1.0f;
    float mAspect = 0.0f;
    cStringName mName;
};

// Four (draw state, override) pairs and six floats; a pair of (0xFFFFFF, -1) sets nothing. The first
// three pairs are the pass parameters the view's render hands to the render object.
struct tRenderSettingsBlock {
    int32_t mPairs[8] = {0xFFFFFF, -1, 0xFFFFFF, -1, 0xFFFFFF, -1, 0xFFFFFF, -1};
    float mValues[6] = {};
};

// The main view's colour target, which its post-processing and the views that read the scene take;
// -1 until the game makes it.
extern int32_t gMainTargetHandle;

class cRenderView {
public:
    static constexpr int32_t NUM_VIEWS = 18;
    static constexpr int32_t MAIN_VIEW = 14;
    static constexpr int32_t MAX_SUBJECTS = 2;
    // The view whose subjects are drawing into it now (null between draws): what a subject's members
    // draw into beyond the view kind they are told. The scope marks a view for the length of its draw.
    static cRenderView* GetDrawing() { return sDrawing; }
    struct tDrawingScope {
        explicit tDrawingScope(cRenderView& view) : mPrevious(sDrawing) { sDrawing = &view; }
        ~tDrawingScope() { sDrawing = mPrevious; }
        tDrawingScope(const tDrawingScope&) = delete;
        tDrawingScope& operator=(const tDrawingScope&) = delete;
        cRenderView* mPrevious;
    };
    static constexpr float DEFAULT_ASPECT = 1.3333334f;
    static constexpr float MIN_FIELD_OF_VIEW = 1.0f;
    static constexpr float MAX_FIELD_OF_VIEW = 150.0f;
    // Where the main view's camera also goes while the game works on the main viewport: a camera record
    // of the back buffer's viewport and the depth prepass's.
    static constexpr int32_t MAIN_CAMERA_BACK_BUFFER_RECORD = 8;
    static constexpr int32_t DEPTH_PREPASS_RENDER_TARGET = 41;
    static constexpr int32_t DEPTH_PREPASS_CAMERA_RECORD = 2;

    // Views that draw the sky hold two one-matrix pose buffers for it.
    cRenderView(int32_t viewNumber, bool hasPoseBuffers);
    virtual ~cRenderView();
    cRenderView(const cRenderView&) = delete;
    cRenderView& operator=(const cRenderView&) = delete;

    // ---- The operations of every kind of view ----
    // For each subject slot that holds an object, while the view is not suspended: the camera steps,
    // and its matrices and viewport values go into the back end's records.
    virtual void Update();
    virtual void PostUpdate() {}
    // For each subject, while the view is not suspended: the view's pass bound with its matrices and
    // constants, and the subject's draw of the view; then the view's post-processing when its flag is
    // set. Every render ends with the time since the view last rendered at 0.
    virtual void Render();
    // 0 a plain view, 1 a shadow cascade, 2 the environment map, 3 the mirror, 4 an object view, 5 the
    // follower.
    virtual int32_t GetKind() const { return 0; }
    virtual int32_t GetPassNumber() const { return -1; }
    virtual bool IsSuspended() const { return mSuspended != 0; }
    virtual bool QueryOption1() const { return true; }
    virtual bool QueryOption2() const { return true; }
    virtual void GetProjection(MATRIX44& out) { out = BuildProjection(); }
    // The field of view plus the extra angle, kept within 1 to 150 degrees; perspective, depth [near, far]
    // to [0, 1]; while the orthographic debug camera is on, a 640 x 360 box scaled by the angle / 100.
    virtual MATRIX44 BuildProjection();
    virtual const cFrustum& GetSubViewFrustum(int32_t) const { return mFrustum; }
    virtual int32_t GetSubViewRenderTarget(int32_t) const { return mRenderTarget; }
    virtual int32_t GetSubViewViewport(int32_t) const { return mViewportIndex; }
    virtual int32_t GetSubViewCamera(int32_t) const { return mCameraIndex; }
    virtual int32_t GetPassParameter() const;
    // The camera's view matrix, rebuilt when stale.
    virtual void GetViewMatrix(MATRIX44& out) { out = mCamera.GetViewMatrix(); }
    // The target a view draws for others to read: the main view's is the program-wide main target;
    // the other plain views have none (-1).
    virtual int32_t GetTargetHandle() const { return mViewNumber == MAIN_VIEW ? gMainTargetHandle : -1; }
    virtual MATRIX44 GetViewProjection();
    // The pass state the views keep between the update and the draw, cleared; the plain view keeps none.
    virtual void* ClearPassState() { return nullptr; }
    virtual void ClearFaceState() {}
    // The camera's field of view before the clamp: what the projection is built from.
    virtual float GetCameraScalar() const { return mCamera.mFieldOfView; }
    virtual void Resume() {}
    virtual void Release() {}
    virtual bool GetPassOption1() const { return true; }
    virtual bool GetPassOption2() const { return true; }
    // Null unless the view has a culling volume.
    virtual const cRenderCamera* GetCullingVolume(int32_t) const {
        return mHasCullingVolume ? &mCullingVolume : nullptr;
    }
    virtual void OnBeginPass(int32_t, int32_t, int32_t) {}
    // A draw for this view made from inside another view's draw (the frame's zombies are all submitted
    // from the main view's): the view's pass bound as its own render binds it (target, viewport, camera
    // record and layer) with its view constants; true when those constants were pushed. The draw nodes
    // sort by target and camera, so what is submitted late lands in this view's pass.
    virtual bool BeginLateDraw();
    virtual void EndLateDraw(bool pushed);
    // The view's own pass bound again after late draws for other views inside its draw.
    void RestorePass() const;
    virtual void NotifyLevelLoaded() { ++mLevelLoadedCount; }
    virtual void ReleaseLevel() { ++mLevelReleaseCount; }
    virtual void RecreateResources() { ++mRecreateCount; }

    // ---- Place in the back end ----
    // The target and the aspect of the given viewport of it; the stored viewport index stays.
    void SetRenderTarget(int32_t renderTarget, int32_t viewport);
    // The viewport index, and the aspect of that viewport of the stored target.
    void SetViewport(int32_t viewport);
    void SetCameraIndex(int32_t camera) { mCameraIndex = camera; }
    int32_t GetRenderTarget() const { return mRenderTarget; }
    int32_t GetViewportIndex() const { return mViewportIndex; }
    int32_t GetCameraIndex() const { return mCameraIndex; }
    float GetViewportAspect() const { return mViewportAspect; }
    float GetAspect() const { return mAspect; }
    void SetAspect(float aspect) { mAspect = aspect; }

    // Takes the values and the name of the viewport shape of that exact name; false, the layout left as
    // it was (the whole screen unless given one), when there is no such shape.
    bool SetViewportLayout(const char* name);
    const tViewportLayout& GetViewportLayout() const { return mLayout; }
    // x0, y0, x1, y1 as the last update computed them from the layout.
    const float (&GetViewportRect() const)[4] { return mRect; }
    // Until the next update recomputes it from the layout.
    void SetViewportRect(const float (&rect)[4]) {
        for (int32_t i = 0; i < 4; ++i) mRect[i] = rect[i];
    }

    // ---- Clocks and states ----
    // Unless the view is frozen, the scaled step is added to both clocks.
    void UpdateClock(tTicks elapsed);
    void SetSuspended(bool suspended) { mSuspended = suspended ? 1 : 0; }
    bool IsFrozen() const { return mFrozen != 0; }
    void SetFrozen(bool frozen) { mFrozen = frozen ? 1 : 0; }
    // The camera's angle: field of view plus the extra angle, kept within 1 to 150 degrees.
    float GetClampedFieldOfView() const;

    // ---- Subjects ----
    // The object the view's camera is driven for (slot 0); null detaches it.
    void AttachSceneObject(cSceneBase* subject);
    cSceneBase* GetAttachedScene() const { return mSubjects[0]; }

    // ---- What the view holds ----
    int32_t GetViewNumber() const { return mViewNumber; }
    int32_t GetIndex() const { return mViewNumber; }
    cCameraRecord& GetCamera() { return mCamera; }
    const cCameraRecord& GetCamera() const { return mCamera; }
    // The camera's placement in the world: rows side, up, look, with the eye as translation.
    MATRIX44 GetCameraTransform() const;
    cCameraManager* GetCameraManager() const { return mCameraManager; }
    cCameraLogicEvaluator* GetCameraLogicEvaluator() const { return mCameraLogicEvaluator; }
    cPostProcess* GetPostProcess() const { return mPostProcess; }
    const cFrustum& GetFrustum() const { return mFrustum; }
    // Projection x view as the last drawn subject saw it, and the one before it (the motion blur's
    // previous frame).
    const MATRIX44& GetCurrentViewProjection() const { return mViewProjection[0]; }
    const MATRIX44& GetPreviousViewProjection() const { return mViewProjection[1]; }
    int32_t GetSubViewCount() const { return mSubViewCount; }
    const tRenderSettingsBlock& GetRenderSettings() const { return mRenderSettings; }
    tRenderSettingsBlock& GetRenderSettings() { return mRenderSettings; }
    int32_t GetLevelRenderZone() const { return mLevelRenderZone; }
    void SetLevelRenderZone(int32_t zone) { mLevelRenderZone = zone; }
    // Null for views made without pose buffers.
    cAnimationPoseBuffer* GetPoseBuffer(int32_t n) const { return n == 0 || n == 1 ? mPoseBuffers[n] : nullptr; }
    // While set the view's render runs its post-processing; the game sets it with the view's targets.
    bool GetPostProcessFlag() const { return mPostProcessFlag != 0; }
    void SetPostProcessFlag(bool on) { mPostProcessFlag = on ? 1 : 0; }
    // The exposure texture its post-processing gives the shaders; -1 while it has none.
    int32_t GetExposureTexture() const;

    tTicks mClocks[2] = {};  // the view's total time and the time since it last rendered
    int32_t mLevelLoadedCount = 0;
    int32_t mLevelReleaseCount = 0;
    int32_t mRecreateCount = 0;
    bool mUsesExposure = false;
    // What the view draws beyond the world.
    static constexpr uint32_t FLAG_DRAWS_ZOMBIES = 0x20;
    uint32_t mFlags = 0;

protected:
    static inline cRenderView* sDrawing = nullptr;
    void UpdateForSubject(cSceneBase* subject);
    // The render object's current target, viewport and camera record become the view's, the layer value
    // 0, and with a frustum, the culling frustum that one.
    void BindPass(const cFrustum* frustum) const;
    // The base render: each subject drawn, the render target left unbound, the post step.
    void RenderSubjects();

    int32_t mViewNumber;
    int32_t mSubjectCount = 0;
    cSceneBase* mSubjects[MAX_SUBJECTS] = {};
    cCameraRecord mCamera;
    cCameraManager* mCameraManager = nullptr;
    cCameraLogicEvaluator* mCameraLogicEvaluator = nullptr;
    uint8_t mSuspended = 1;
    uint8_t mFrozen = 0;
    float mRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    tViewportLayout mLayout;
    float mAspect = DEFAULT_ASPECT;
    int32_t mCameraIndex = 0;
    int32_t mRenderTarget = 84;
    int32_t mViewportIndex = 0;
    float mViewportAspect = 1.0f;
    uint8_t mPostProcessFlag = 0;
    tRenderSettingsBlock mRenderSettings;
    cPostProcess* mPostProcess = nullptr;
    cFrustum mFrustum;
    MATRIX44 mViewProjection[2];  // this frame's, the previous frame's
    int32_t mLevelRenderZone = 0;
    int32_t mSubViewCount = 0;
    cRenderCamera mCullingVolume;
    uint8_t mHasCullingVolume = 0;
    uint8_t mHasPoseBuffers = 0;
    cAnimationPoseBuffer* mPoseBuffers[2] = {};
};

// The main view's layout name for a display of that aspect ratio (width over height): "MainView_16x9"
// above 1.7 or when 16:9 is forced, below 1.3 "MainView_5x4", below 1.5 "MainView_4x3", else
// "MainView_16x10"; letterboxed, the last three end in "_16x9_Letterbox".
const char* GetMainViewLayoutName(float aspect, bool force16x9, bool letterbox);
// The same for the render object's back buffer.
const char* GetMainViewLayoutName(bool letterbox);

// The global time scale applied to every view's step.
extern float gTimeScale;
// While set (at start), the next drawn subject takes this frame's view-projection as the previous one
// too, so motion blur does not smear across the first frame; the render clears it.
extern uint8_t gMotionHistoryReset;
// A texture shown over the screen's lower right quarter after each subject a base view draws (-1 off).
extern int32_t gDebugTextureHandle;
// While set, the views project orthographically (a debug aid).
extern uint8_t gOrthographicDebugCamera;
// While set (at start), the shadow cascades before the last draw nothing under a black key light.
extern uint8_t gSkipShadowsUnderBlackKeyLight;
// While set, the first shadow cascade shows the shadow atlas on the screen (a debug aid; off at start).
extern uint8_t gShadowMapDebugDisplay;
// The identifier the main view hands the passes as its pass parameter, reserved when the views are made.
extern int32_t gMainViewPassIdentifier;
