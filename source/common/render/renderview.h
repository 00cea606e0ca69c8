// Render views: the game object's eighteen viewports, each a camera with two tick clocks, a pause flag
// and a disabled flag, and the scene object it follows.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"

class cAnimationPoseBuffer;
class cSceneBase;

struct tRenderCamera {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    float mFieldOfView = 45.0f;  // degrees, the base angle
    float mZoom = 0.0f;          // degrees added to the base angle
    float mAspect = 16.0f / 9.0f;
    float mNear = 0.1f;
    float mFar = 1000.0f;
    MATRIX44 mTransform;
};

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

class cRenderView {
public:
    enum class eRole : uint8_t { Cascade, CubeMap, Icon, Main, Pass, Second };

    // Views that draw the sky hold two one-matrix pose buffers for it.
    cRenderView(int32_t index, eRole role, float nearDistance, float farDistance, bool hasPoseBuffers = false);
    ~cRenderView();
    cRenderView(const cRenderView&) = delete;
    cRenderView& operator=(const cRenderView&) = delete;

    void Begin();
    void SecondStage();
    void Draw(bool marker);
    void NotifyLevelLoaded() { ++mLevelLoadedCount; }
    void ReleaseLevel() { ++mLevelReleaseCount; }
    void RecreateResources() { ++mRecreateCount; }

    // Both clocks advance by the scaled step unless the view is paused.
    void AdvanceClocks(tTicks step);
    bool IsDisabled() const { return mDisabled; }
    void SetDisabled(bool disabled) { mDisabled = disabled; }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    // The camera's angle: base plus zoom, kept within 1 to 150 degrees.
    float GetClampedFieldOfView() const;

    tRenderCamera& GetCamera() { return mCamera; }
    const tRenderCamera& GetCamera() const { return mCamera; }
    void AttachSceneObject(cSceneBase* scene) { mScene = scene; }
    cSceneBase* GetAttachedScene() const { return mScene; }
    void SetCascadeParent(cRenderView* parent) { mCascadeParent = parent; }
    cRenderView* GetCascadeParent() const { return mCascadeParent; }
    void SetCascadeTileCount(int32_t count) { mCascadeTileCount = count; }
    int32_t GetCascadeTileCount() const { return mCascadeTileCount; }
    int32_t GetIndex() const { return mIndex; }
    // Null for views made without pose buffers.
    cAnimationPoseBuffer* GetPoseBuffer(int32_t n) const { return n == 0 || n == 1 ? mPoseBuffers[n] : nullptr; }
    eRole GetRole() const { return mRole; }

    // Takes the values and the name of the viewport shape of that exact name from the animation
    // manager; false, the layout unchanged, when there is no such shape.
    bool SetViewportLayout(const char* name);
    const tViewportLayout& GetViewportLayout() const { return mLayout; }

    tTicks mClocks[2] = {};
    int32_t mBeginCount = 0;
    int32_t mSecondStageCount = 0;
    int32_t mDrawCount = 0;
    int32_t mLevelLoadedCount = 0;
    int32_t mLevelReleaseCount = 0;
    int32_t mRecreateCount = 0;
    bool mUsesExposure = false;
    // What the view draws beyond the world.
    static constexpr uint32_t FLAG_DRAWS_ZOMBIES = 0x20;
    uint32_t mFlags = 0;

private:
    int32_t mIndex;
    eRole mRole;
    tRenderCamera mCamera;
    cSceneBase* mScene = nullptr;
    cRenderView* mCascadeParent = nullptr;
    int32_t mCascadeTileCount = 0;
    bool mDisabled = false;
    bool mPaused = false;
    cAnimationPoseBuffer* mPoseBuffers[2] = {};
    tViewportLayout mLayout;
};

// The main view's layout name for a display of that aspect ratio (width over height): "MainView_16x9"
// above 1.7 or when 16:9 is forced, below 1.3 "MainView_5x4", below 1.5 "MainView_4x3", else
// "MainView_16x10"; letterboxed, the last three end in "_16x9_Letterbox".
const char* GetMainViewLayoutName(float aspect, bool force16x9, bool letterbox);
// The same for the render object's back buffer.
const char* GetMainViewLayoutName(bool letterbox);

// The global time scale applied to every viewport's step.
extern float gTimeScale;
