// What the camera logic component tests share: a recording fake of the evaluator's casts (walls as
// planes, a flat ground), a proxy whose velocity the test sets, a fake stick and buttons, and a fixture
// with a player actor tracked by a state record on a scene.
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/fe/frontendoptions.h"

namespace cameratest {
// ---- The recording fake of the casts ----

// A wall is a plane: a segment that crosses it, either way, hits it where it crosses, with the normal
// facing the segment's start.
struct tWall {
    COORD3 mPoint;
    COORD3 mNormal;
    cPhysicsObject* mObject = nullptr;
};

class tFakeCasts : public cCameraLogicCasts {
public:
    bool Environment(const COORD3& from, const COORD3& to, tCameraCastHit* hit) override {
        mRays.push_back({from, to});
        return Nearest(from, to, 0.0f, hit);
    }
    bool Ground(const COORD3& from, const COORD3& to, tCameraCastHit* hit, bool* moving) override {
        ++mGroundRays;
        if (!mHasGround || !(from.y >= mGroundY && to.y < mGroundY)) return false;
        const float t = (from.y - mGroundY) / (from.y - to.y);
        if (hit != nullptr) *hit = {from + (to - from) * t, t, COORD3(0.0f, 1.0f, 0.0f), nullptr};
        if (moving != nullptr) *moving = mGroundMoving;
        return true;
    }
    int32_t Transparency(const COORD3& from, const COORD3& to, tCameraCastHit* hits, int32_t max) override {
        mTransparencyRays.push_back({from, to});
        const int32_t count = std::min(static_cast<int32_t>(mTransparencyHits.size()), max);
        for (int32_t i = 0; i < count; ++i) hits[i] = mTransparencyHits[i];
        return count;
    }
    bool Sphere(const COORD3& from, const COORD3& to, float radius, tCameraCastHit* hit) override {
        mSpheres.push_back({from, to});
        mRadius = radius;
        return mSphereHits && Nearest(from, to, radius, hit);
    }

    bool Nearest(const COORD3& from, const COORD3& to, float radius, tCameraCastHit* hit) const {
        float best = 2.0f;
        tCameraCastHit found;
        for (const tWall& wall : mWalls) {
            float a = Dot(from - wall.mPoint, wall.mNormal), b = Dot(to - wall.mPoint, wall.mNormal);
            const float side = a < 0.0f ? -1.0f : 1.0f;
            a *= side;
            b *= side;
            // The sphere touches the plane once its centre is a radius from it.
            a -= radius;
            b -= radius;
            if (b >= 0.0f || a == b) continue;
            const float t = std::max(a / (a - b), 0.0f);
            if (t >= best) continue;
            best = t;
            const COORD3 normal = wall.mNormal * side;
            found = {from + (to - from) * t - normal * radius, t, normal, wall.mObject};
        }
        if (best > 1.0f) return false;
        if (hit != nullptr) *hit = found;
        return true;
    }
    void Clear() {
        mRays.clear();
        mSpheres.clear();
        mTransparencyRays.clear();
        mGroundRays = 0;
    }

    std::vector<tWall> mWalls;
    bool mSphereHits = true;
    bool mHasGround = true;
    float mGroundY = 0.0f;
    bool mGroundMoving = false;
    std::vector<tCameraCastHit> mTransparencyHits;
    std::vector<std::pair<COORD3, COORD3>> mRays, mSpheres, mTransparencyRays;
    int32_t mGroundRays = 0;
    float mRadius = 0.0f;
};

// A proxy whose velocity the test sets.
class tProxy : public cPhysicsProxyObject {
public:
    tProxy() : cPhysicsProxyObject(0, 0, 0) {}
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    void AddValue(uint32_t) override {}
    uint32_t* GetValue(int32_t) override { return nullptr; }
    void Activate(bool) override {}
    void Deactivate(bool) override {}
    float GetShapeOffset() const override { return 0.0f; }
    float GetShapeExtra() const override { return 0.0f; }
    void SelectShape(int32_t) override {}
    void SetShapeOffset(int32_t, float) override {}
    void SetShape(int32_t, physics::cShape*, float) override {}
    int32_t GetShapeSlotCount() const override { return 0; }
    physics::cShape* GetCurrentShape() const override { return nullptr; }
    physics::cShape* GetShape(int32_t) const override { return nullptr; }
    void CopyShapeValues(cPhysicsProxyObject&) override {}
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// The stick the components read: analog values, whether a mouse gave them, and held buttons.
inline std::map<int32_t, float> gStick;
inline bool gStickFromMouse = false;
inline std::map<int32_t, bool> gButtons;
inline float FakeStick(int32_t action, int32_t, bool* fromMouse) {
    if (fromMouse != nullptr) *fromMouse = gStickFromMouse;
    const auto found = gStick.find(action);
    return found != gStick.end() ? found->second : 0.0f;
}
inline bool FakeButton(int32_t action, int32_t) { return gButtons[action]; }

class CameraFollowTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        gStick.clear();
        gButtons.clear();
        gStickFromMouse = false;
        mSavedAnalog = gCameraLogicAnalog;
        mSavedDigital = gCameraLogicDigital;
        gCameraLogicAnalog = FakeStick;
        gCameraLogicDigital = FakeButton;
        gFrontEndOptions = tFrontEndOptions{};
        gCameraTurnValues = tCameraTurnValues{};
        mLogic.SetCasts(&mCasts);
        mActor = mScene.GetPlayer(mScene.GetLocalUserPlayer());
        ASSERT_NE(mActor, nullptr);
        mSavedProxy = mActor->mProxy;
        mActor->mProxy = nullptr;
        ASSERT_NE(mActor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER), nullptr);
        SetState(100);  // running: in none of the camera's state sets
        mActor->SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        mState.mActor = mActor;
        mState.mScene = &mScene;
        mState.mEvaluator = &mLogic;
        mState.mDeltaTime = 0.1f;
        mView.mPosition = COORD3(0.0f, 2.0f, -3.0f);
    }
    void TearDown() override {
        if (mActor != nullptr) mActor->mProxy = mSavedProxy;
        gCameraLogicAnalog = mSavedAnalog;
        gCameraLogicDigital = mSavedDigital;
        gFrontEndOptions = tFrontEndOptions{};
        CameraTest::TearDown();
    }
    void SetState(int32_t state) {
        mActor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = state;
    }
    // The next frame's resets, as the evaluator makes them.
    void BeginFrame() {
        mState.mPreviousPoleLength = mState.mPoleLength;
        mState.mMaxPoleLength = 1000.0f;
        mState.mUserSteering = false;
        mState.mPreviousPivot = mState.mPivot;
    }

    tScene mScene;
    cCameraLogicEvaluator mLogic;
    tFakeCasts mCasts;
    tCameraLogicState mState;
    cCameraRecord mView;
    cPlayerActor* mActor = nullptr;
    cPhysicsProxyObject* mSavedProxy = nullptr;
    tCameraLogicAnalog mSavedAnalog = nullptr;
    tCameraLogicDigital mSavedDigital = nullptr;
};

}  // namespace cameratest
