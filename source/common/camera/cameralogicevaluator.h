// The camera logic evaluator of a render view: when the view's camera is a logic camera, the evaluator
// runs that camera's component tree every frame on a shared state record and a working copy of the
// view, finishes the view from the state, applies the shakes and blends from the previous camera after
// a switch. It also holds what every component shares: the view from the state, the environment ray
// cast through the three phantoms that bound every cast, the camera target, the blend step and the
// pool of camera shakes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/camera/camerarecord.h"

class cBaseCam;
class cCameraLogicEvaluator;
class cGameActor;
class cPhysicsObject;
class cPhysicsPhantomObject;
class cScene;
class cSceneBase;
class cWorldPhysics;
class CameraBehavior;

// How a camera change blends: its duration in seconds, the time run so far and whether the horizon is
// kept level through it. A duration of 0 runs no blend.
struct tCameraBlend {
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    bool mLevelHorizon = true;
};

// The record the components of a view share. Angles in radians, headings from +z towards +x,
// distances in metres. The fields marked "frame" are set again at the start of every evaluation.
struct tCameraLogicState {
    cScene* mScene = nullptr;                     // frame
    cGameActor* mActor = nullptr;                 // frame: the camera target, taken afresh
    tPropHandle mWatchedObject;                   // the watch camera's object, taken on a cut
    int32_t mPlayerSlot = 0;                      // frame: the actor's controller slot, 0 without one
    cCameraLogicEvaluator* mEvaluator = nullptr;  // frame
    bool mFocusPointProjection = false;           // frame
    bool mTargetValid = false;                    // frame
    COORD3 mPivot{0.0f, 0.0f, 0.0f};
    COORD3 mPreviousPivot{0.0f, 0.0f, 0.0f};  // frame: the pivot as the frame starts
    COORD3 mCollisionPivot{0.0f, 0.0f, 0.0f};
    float mDesiredHeading = 0.0f;
    float mDesiredPitch = 0.0f;
    float mHeadingRate = 0.0f;
    float mPitchRate = 0.0f;
    float mDeltaTime = 0.0f;  // frame
    float mPoleLength = 5.0f;
    float mIdealPoleLength = 5.0f;
    float mMinPoleLength = 5.0f;
    float mPreviousPoleLength = 5.0f;  // frame
    float mMaxPoleLength = 1000.0f;    // frame
    float mHeightHoldTime = 0.0f;
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    float mRoll = 0.0f;  // frame
    float mMaxPitch = PI;
    float mMinPitch = -PI;
    float mPreviousHeading = 0.0f;  // frame
    float mPreviousPitch = 0.0f;    // frame
    bool mUserSteering = false;     // frame
    float mTimeSinceUserSteered = 0.0f;
    bool mViewPlaced = false;  // frame: a component placed the view itself
    float mCornerLookahead = 0.0f;
    float mAnticipationWeight = 0.0f;
    float mAnticipationHits = 0.0f;
    bool mLineOfSightClear = true;
    float mSideClearance = 1.0f;
    float mFollowSpeed = 0.0f;
    float mTargetFOV = 45.0f;
    float mCurrentFOV = 45.0f;
    float mVehicleEffect = 0.0f;
    COORD3 mSideOffset{0.0f, 0.0f, 0.0f};
    COORD3 mTrackedPoint{0.0f, 0.0f, 0.0f};
};

// Something that changes the finished view for a while (a shake). mFree is set while the object is
// in its pool.
class cCameraModifier {
public:
    virtual ~cCameraModifier() = default;
    virtual void Start() { mElapsed = 0.0f; }
    virtual void Update(cCameraView&, float dt) { mElapsed += dt; }
    virtual bool IsFinished() const { return true; }

    float mElapsed = 0.0f;
    bool mFree = true;
};

// A shake: the look and up pitch about the side axis and the look turns about the up vector by a sine
// under a falling envelope; the position stays.
class cCameraShake : public cCameraModifier {
public:
    void Update(cCameraView& view, float dt) override;
    bool IsFinished() const override { return !(mElapsed < mDuration); }
    // The envelope after the time given and the sine it scales (0 for a period of 0 or less).
    float GetEnvelope(float elapsed) const;
    float GetOscillation(float elapsed) const;

    float mPitchAmplitude = 0.0f;  // radians
    float mYawAmplitude = 0.0f;    // radians
    float mDuration = 0.0f;        // seconds
    float mPeriod = 0.0f;          // seconds
    float mEndScale = 0.0f;
};

// The program's ten shakes, made on first use. Null when all ten are taken.
constexpr int32_t NUM_CAMERA_SHAKES = 10;
cCameraShake* AcquireCameraShake();
int32_t CountFreeCameraShakes();
// Every shake free again (the game's exit; tests).
void ResetCameraShakePool();

// What steers the actor the logic cameras track: an override (the poker cameras), else the local
// player, or the debug look-at's NPC.
void SetCameraTargetOverride(cGameActor* actor);
cGameActor* GetCameraTargetOverride();
cGameActor* GetCameraTarget(cScene* scene);

// The environment cast's result.
struct tCameraCastHit {
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    float mFraction = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mObject = nullptr;
};

// The casts of the components, as the evaluator makes them through its phantoms; a test puts a
// recording fake in their place.
class cCameraLogicCasts {
public:
    virtual ~cCameraLogicCasts() = default;
    virtual bool Environment(const COORD3& from, const COORD3& to, tCameraCastHit* hit) = 0;
    // The ground probe; moving tells whether the body hit moves.
    virtual bool Ground(const COORD3& from, const COORD3& to, tCameraCastHit* hit, bool* moving) = 0;
    // Every hit of the transparency ray, nearest first, at most max.
    virtual int32_t Transparency(const COORD3& from, const COORD3& to, tCameraCastHit* hits, int32_t max) = 0;
    virtual bool Sphere(const COORD3& from, const COORD3& to, float radius, tCameraCastHit* hit) = 0;
    // The reticle's sweep; a fake that draws no line between the two answers as for any sphere.
    virtual bool Reticle(const COORD3& from, const COORD3& to, float radius, tCameraCastHit* hit) {
        return Sphere(from, to, radius, hit);
    }
};

// The four corners of the view's near plane for an aspect ratio: top left, top right, bottom left,
// bottom right. The height is the near distance times the tangent of the whole field of view.
void FrustumCorners(const cCameraRecord& view, float aspect, COORD3 (&corners)[4]);
// The aspect ratio of the main view (the default when there is none).
float GetMainViewAspect();

class cCameraLogicEvaluator {
public:
    static constexpr int32_t NUM_MODIFIERS = 10;
    static constexpr int32_t PHANTOM_ENVIRONMENT = 0;
    static constexpr int32_t PHANTOM_TRANSPARENCY = 1;
    static constexpr int32_t PHANTOM_GROUND = 2;
    static constexpr int32_t NUM_PHANTOMS = 3;
    // The phantom box on a cut, and how far beyond the camera distance it reaches otherwise.
    static constexpr float CUT_BOX_HALF_SIZE = 5.0f;
    static constexpr float BOX_DISTANCE_SCALE = 1.2f;
    // ComputeViewFromState's flags: clamp the distance, orbit the collision pivot.
    static constexpr uint32_t VIEW_CLAMP_DISTANCE = 1;
    static constexpr uint32_t VIEW_COLLISION_PIVOT = 2;

    cCameraLogicEvaluator() = default;
    ~cCameraLogicEvaluator();
    cCameraLogicEvaluator(const cCameraLogicEvaluator&) = delete;
    cCameraLogicEvaluator& operator=(const cCameraLogicEvaluator&) = delete;

    // The named camera's composite when it is a logic camera, else none; a change of composite (or a
    // cut pending) cuts and blends from the main view's current view.
    void SetActiveBehaviorByName(const char* name, const tCameraBlend& blend);
    // The same with a composite given, blending from this evaluator's own view.
    void SetActiveBehavior(CameraBehavior* behavior, const tCameraBlend& blend);
    bool HasLogicCamera() const { return mActiveBehavior != nullptr; }
    CameraBehavior* GetActiveBehavior() const { return mActiveBehavior; }
    const char* GetCameraName() const { return mCameraName.GetText(); }
    void SetHeadingPitch(float heading, float pitch);
    // The heading a camera reset turns the camera back to.
    void SetResetHeading(float heading) { mState.mDesiredHeading = heading; }
    // Started and kept in the first empty slot; false, the modifier untouched, when all are taken.
    bool AddModifier(cCameraModifier* modifier);
    // Every modifier back to its pool; the slots empty.
    void ReleaseModifiers();
    int32_t GetModifierCount() const;
    const cCameraModifier* GetModifier(int32_t slot) const {
        return slot >= 0 && slot < NUM_MODIFIERS ? mModifiers[slot] : nullptr;
    }
    // Once per physics world: the three box phantoms, empty, in the world. Released with the world.
    void CreatePhantoms(cScene* scene);
    void ReleasePhantoms();
    int32_t GetPhantomCount() const;
    void GetPhantomBox(int32_t index, COORD3& min, COORD3& max) const;
    // The box grown, when either point lies outside it, to hold both.
    void GrowPhantomBox(int32_t index, const COORD3& a, const COORD3& b);
    void SetWatchTarget(const tPropHandle& target) { mWatchTarget = target; }
    const tPropHandle& GetWatchTarget() const { return mWatchTarget; }
    void ClearWatchTarget();

    // The frame: the target, the state's resets, the composite on a working view, the finish, the
    // blend. Nothing runs while an exclusive cinematic holds the view.
    void Evaluate(cSceneBase* scene, float dt);
    // The view from the state unless a component placed it, then the modifiers.
    void FinishView(cCameraRecord& view);
    static void ComputeViewFromState(cCameraRecord& view, const tCameraLogicState& state, uint32_t flags);
    // A ray through what the environment phantom overlaps, ignoring the body of the vehicle the tracked
    // actor drives; the radius callers have in mind plays no part.
    bool CastAgainstEnvironment(tCameraLogicState& state, cWorldPhysics* world, const COORD3& from, const COORD3& to,
                                tCameraCastHit* hit);
    // The ground probe through the ground phantom, passing over the vehicle the actor rides; moving
    // tells whether the body hit moves.
    bool CastGround(tCameraLogicState& state, const COORD3& from, const COORD3& to, tCameraCastHit* hit,
                    bool* moving);
    // Every hit of a ray through the transparency phantom, nearest first, at most max.
    int32_t CastTransparency(tCameraLogicState& state, const COORD3& from, const COORD3& to, tCameraCastHit* hits,
                             int32_t max);
    // The closest hit of a sphere swept through the world with the camera's filter.
    bool SweepSphere(tCameraLogicState& state, const COORD3& from, const COORD3& to, float radius,
                     tCameraCastHit* hit);
    // The aiming reticle's sweep: the closest hit, zombies included, that is not the ignored body.
    bool SweepReticle(tCameraLogicState& state, const COORD3& from, const COORD3& to, float radius,
                      const cPhysicsObject* ignored, tCameraCastHit* hit);
    // Tests: the casts answered by a fake (null: the phantoms again).
    void SetCasts(cCameraLogicCasts* casts) { mCasts = casts; }
    // One blend step: the blend's time on, the view between the two by the blend's weight.
    static void BlendStep(tCameraBlend& blend, const cCameraView& from, const cCameraView& to, cCameraView& view,
                          float dt);
    static float BlendWeight(float t) { return -t * t * t + t * t + t; }
    // The up vector rolled about the look so that the side vector is level.
    static void LevelHorizon(cCameraView& view);

    // The evaluator's view into the record; the record's camera pointer stays.
    void CopyTo(cCameraRecord& record) const;
    // The camera whose composite runs: null without one, or for a composite set directly.
    cBaseCam* GetCamera() const { return mActiveCamera; }
    // The focus the logic camera asks of the depth of field: none yet, the components will ask.
    bool WantsFocus() const { return false; }
    bool WantsCastFocus() const { return false; }
    COORD3 GetTrackedPoint() const { return mState.mPreviousPivot; }

    float GetHeading() const { return mState.mHeading; }
    float GetPitch() const { return mState.mPitch; }
    const tCameraBlend& GetBlend() const { return mBlend; }
    const cCameraView& GetBlendFrom() const { return mBlendFrom; }
    const cCameraRecord& GetView() const { return mView; }
    cCameraRecord& GetView() { return mView; }
    tCameraLogicState& GetState() { return mState; }
    const tCameraLogicState& GetState() const { return mState; }
    void ClearBlendFrom() { mBlendFromValid = false; }
    // The actor the last evaluation tracked (null: none).
    cGameActor* GetLastTarget() const { return mState.mActor; }

    bool mSnap = true;

private:
    void SetAllPhantomBoxes(const COORD3& min, const COORD3& max);
    // The main view's evaluator, or any evaluator while there is no game (tests).
    bool IsMainViewEvaluator() const;

    cCameraRecord mView;
    cStringName mCameraName;
    CameraBehavior* mActiveBehavior = nullptr;
    cBaseCam* mActiveCamera = nullptr;
    tCameraLogicState mState;
    tCameraBlend mBlend{0.0f, 0.0f, false};
    cCameraView mBlendFrom;
    bool mBlendFromValid = false;
    cCameraModifier* mModifiers[NUM_MODIFIERS] = {};
    cPhysicsPhantomObject* mPhantoms[NUM_PHANTOMS] = {};
    COORD3 mPhantomMin[NUM_PHANTOMS];
    COORD3 mPhantomMax[NUM_PHANTOMS];
    bool mPhantomsCreated = false;
    tPropHandle mWatchTarget;
    cCameraLogicCasts* mCasts = nullptr;
};
