// What the camera tests share: a camera that puts the view where it is told and counts what it was asked,
// a scene whose frame time the test sets, and a fixture with the camera family and a fake stick.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerabehaviormanual.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/postprocess.h"

namespace cameratest {

class tRecordingCam : public cBaseCam {
public:
    uint32_t GetType() const override { return HashName("tRecordingCam"); }
    int32_t GetCameraTypeId() const override { return mTypeId; }
    bool AllowsUserRotation() const override { return mRotates; }
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& eye) override {
        ++mEvaluations;
        eye = mEye;
    }
    void ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& look, COORD3& up,
                            float& fieldOfView) override {
        mSeenFieldOfView = fieldOfView;
        look = mLook;
        up = mUp;
        if (mFieldOfView > 0.0f) fieldOfView = mFieldOfView;
    }
    // Halfway from the record's eye: a damping the test can see.
    void DampPosition(cCameraRecord& record, COORD3& eye) override {
        ++mDampings;
        if (mDamps) eye = (record.mPosition + eye) * 0.5f;
    }
    void DampOrientation(cCameraRecord&, COORD3&, COORD3&, float&) override { ++mDampings; }

    COORD3 mEye{1.0f, 2.0f, 3.0f};
    COORD3 mLook{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    float mFieldOfView = -1.0f;
    float mSeenFieldOfView = 0.0f;
    int32_t mEvaluations = 0;
    int32_t mDampings = 0;
    int32_t mTypeId = 0;
    bool mRotates = true;
    bool mDamps = true;
};

// A game scene whose frame time the test sets.
class tScene : public cScene {
public:
    void SetFrameTime(float seconds) { mFrameTime = seconds; }
};

// The analog commands the fake stick answers, by command id.
inline std::map<int32_t, float> gAnalog;
inline float FakeAnalog(int32_t action, int32_t) {
    const auto found = gAnalog.find(action);
    return found != gAnalog.end() ? found->second : 0.0f;
}

// Each axis of a point within the tolerance, named in the failure.
inline void ExpectNear(const COORD3& a, const COORD3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedConfig = gConfig;
        mSavedInput = gCameraAnalogInput;
        gCameraAnalogInput = FakeAnalog;
        gAnalog.clear();
        cGameObjectFactory::CreateInstance();
        cCameraFactory::Create();
        gDebugFreeCamera = false;
        gDebugFreeCameraSlot = 16;
        gCameraReturnFlag = 0;
        gPostProcessTunables = tPostProcessTunables{};
        gCameraSensitivityOption = tCameraSensitivityOption{};
    }
    void TearDown() override {
        cCameraFactory::Destroy();
        cGameObjectFactory::DestroyInstance();
        gConfig = mSavedConfig;
        gCameraAnalogInput = mSavedInput;
        gDebugFreeCamera = false;
        gDebugFreeCameraSlot = 16;
        gDebugCameraController = -1;
        gCameraReturnFlag = 0;
        cManualCam::ReleaseHeldCommands();
        cManualCam::SetFixedStep(-1.0f);
        gPostProcessTunables = tPostProcessTunables{};
        gCameraSensitivityOption = tCameraSensitivityOption{};
    }
    // A recording camera of that name in the camera family.
    static tRecordingCam* AddCamera(const char* name) {
        tRecordingCam* camera = cGameObjectFactory::Instance()->Create<tRecordingCam>();
        cCameraFactory::Instance()->AddCamera(camera, name);
        return camera;
    }
    static cCameraFactory& Cameras() { return *cCameraFactory::Instance(); }

    tConfig mSavedConfig;
    tCameraAnalogInput mSavedInput = nullptr;
};

}  // namespace cameratest
