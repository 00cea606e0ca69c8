// The camera manager each render view owns, and the scripted camera a view can be driven by. The
// camera behaviours are not built yet: the manager keeps the camera where it is, and the scripted
// camera never has a source, so the camera stays put until something else moves it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cCameraView;
class cRenderView;
class cSceneBase;

// Where the main view's camera starts: the eye the sample level is built around, looking along +z.
struct tCameraPose {
    COORD3 mPosition;
    COORD3 mLook;
    COORD3 mUp;
};
inline constexpr tCameraPose MAIN_VIEW_START_POSE{{0.0f, 1.7f, -8.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};

class cCameraManager {
public:
    // The distance the focus rules fall back to when nothing is focused.
    static constexpr float DEFAULT_FOCUS_DISTANCE = 3.8f;

    explicit cCameraManager(cRenderView* owner) : mOwner(owner) {}
    cCameraManager(const cCameraManager&) = delete;
    cCameraManager& operator=(const cCameraManager&) = delete;

    // One step of the camera for a subject; the camera is left as it is.
    void Update(cSceneBase* subject, float seconds, cCameraView& camera);
    // The step while the scripted camera drives: nothing of the manager's own moves.
    void Update(float seconds);
    void FinishSubjectStep(cSceneBase* subject);
    // No behaviour keeps an item list of its own yet.
    bool HasItemList() const { return false; }
    float GetFocusDistance() const { return DEFAULT_FOCUS_DISTANCE; }
    void SetVersion(uint32_t version) { mVersion = version; }
    uint32_t GetVersion() const { return mVersion; }
    cRenderView* GetOwner() const { return mOwner; }
    int32_t GetUpdateCount() const { return mUpdateCount; }

private:
    cRenderView* mOwner;
    uint32_t mVersion = 0;
    int32_t mUpdateCount = 0;
};

// A camera behaviour a script or a cinematic runs in place of the manager while it has a source.
class cScriptedCamera {
public:
    bool HasSource() const { return false; }
    void Update(cSceneBase*, float) {}
    uint32_t GetVersion() const { return 0; }
    void CopyTo(cCameraView&) const {}
    void Release() {}
};
