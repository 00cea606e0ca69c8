// The grapple camera player: while a zombie holds the player it picks a grapple camera by the grapple's
// kind, blends from the gameplay view to a view around a spring-tracked target point between the two,
// and fades the zombies that stand between the camera and that point. The director holds it; the
// grapple cameras read its output view, target point and animated offset.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/zombiehandle.h"

class cAnimBankManager;
class cCameraManager;
class cModel;
class cGrappleCam;
class cScene;
class cSceneBase;
class cZombieInfo;

class cGrappleCameraPlayer {
public:
    static constexpr int32_t MAX_FADED_ZOMBIES = 30;
    // Below this distance to the target the current eye is not kept.
    static constexpr float MIN_KEPT_DISTANCE = 2.0f;
    // The pitch the gameplay camera takes when the grapple ends.
    static constexpr float END_PITCH = 0.4f;

    void Reset();
    // The grabbed actor and what the grapple notice carried; the grabbing zombie is read from the
    // actor's grapple. The start view is the gameplay view of the moment.
    void Start(cScene* scene, cCameraManager* manager, const cCameraView* gameplay, cGameActor* actor,
               intptr_t value);
    // Mode 4, once a frame: the camera chosen and set up while none is, then the blend, spring and fading.
    void Update(bool entered, float seconds);
    // The opacities back, the just-ended flag up and the gameplay camera turned to the blended view.
    void End();
    bool IsActive() const { return mActive; }
    bool HasJustEnded() const { return mJustEnded; }
    void ClearJustEnded() { mJustEnded = false; }
    // A grabbing actor that is gone since reads as none.
    cGameActor* GetActor() const { return mActor.Get(); }
    intptr_t GetValue() const { return mValue; }
    cGrappleCam* GetCamera() const { return mCamera; }
    // The grapple camera's target point: zero without a player or before its pose is built.
    COORD3 TargetPoint() const;

    // ---- The steps, each on its own ----
    // The grapple kind of a grapple state; 0 for a state outside the table.
    static int32_t GrappleKindOf(int32_t state);
    // The first of the kind's cameras, else the first of the list.
    static cGrappleCam* ChooseCamera(cGrappleCam* const* cameras, int32_t count, int32_t kind);
    // The Hermite weight of the blend; a transition time of 0 or less has ended.
    static float BlendWeight(float elapsed, float transitionTime);
    // One spring step towards target; a frame time of 0 leaves the point and velocity as they were.
    static void SpringStep(COORD3& point, COORD3& velocity, const COORD3& target, float k, float c, float seconds);
    // The opacity of a zombie between the eye plane and the spring point's plane along the horizontal
    // look; false when it stands outside, or when the eye lies on the spring point.
    static bool FadeOpacity(const COORD3& eye, const COORD3& look, const COORD3& spring, const COORD3& zombie,
                            float& opacity);
    // (o + a P + b Z) / (a + b) + o, P when a + b is 0.
    static COORD3 CombineTarget(const COORD3& player, const COORD3& zombie, float a, float b, const COORD3& offset);
    // The eye of the target view: the pole's end when it sees the player's bone, else the current
    // distance, else the pole's circle at that height, else a fixed offset from the target.
    using tClearLine = std::function<bool(const COORD3& from, const COORD3& to)>;
    static COORD3 PlaceEye(const COORD3& target, const COORD3& look, float distance, float pole,
                           const COORD3& playerBone, const tClearLine& clear);

    // The camera animation "<name>~cameras.anm" found in any bank, played looping on the camera
    // skeleton from its start; false, the sampler emptied, for an empty or over-long name, an
    // animation not found, or one the skeleton cannot play.
    bool LoadCameraAnimation(const char* name, const cAnimBankManager* banks, const cModel* skeleton);
    bool HasCameraAnimation() const { return mSampler != nullptr && mSampler->GetAnimation() != nullptr; }
    // The sampler a frame on: the offset is its rotation relative to the first frame's and its
    // translation; identity without an animation.
    void SampleCameraAnimation(float seconds);

    bool mActive = false;
    bool mJustEnded = false;
    cCameraView mStartView;
    cCameraView mOutputView;
    cCameraView mTargetView;
    // The spring-tracked target point and its velocity.
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};
    COORD3 mTargetVelocity{0.0f, 0.0f, 0.0f};
    // The camera animation's offset relative to its first frame; identity without one.
    QUAT mRotation;
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
    float mElapsed = 0.0f;

private:
    void SetUpCamera();
    void FadeZombies();
    void RestoreFaded();
    COORD3 PlayerBone(int32_t bone) const;

    cScene* mScene = nullptr;
    cCameraManager* mManager = nullptr;
    tActorHandle mActor;
    tZombieHandle mZombie;
    intptr_t mValue = 0;
    cGrappleCam* mCamera = nullptr;
    tZombieHandle mFaded[MAX_FADED_ZOMBIES];
    int32_t mFadedCount = 0;
    // The camera animation's sampler, the animation it plays and its first frame's rotation.
    std::unique_ptr<cCameraAnimationPoser> mSampler;
    tAnimation mAnimation;
    QUAT mFirstRotation;
};
