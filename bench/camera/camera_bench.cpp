// The camera managers' cost of one frame: the eighteen views' managers each evaluating a camera that
// computes a fixed pose, side by side in the same run with writing the same poses into the records
// directly. The summary gives ns per view for both and their ratio. Beside them, eighteen logic
// evaluators each running an empty composite with three shakes, against the same view arithmetic
// written out directly. And the over-shoulder camera's boom collision over a small physics world with a
// wall across the boom, against the same rays cast alone. And a frame of the third-person camera's
// eleven components in their run order over a physics world with walls, against the same casts alone.
// And the main view's update with the gameplay over-shoulder boom following a walking hero in a walled
// room, beside the same update with the main menu's fixed camera.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/timesreporter.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/camerabehaviorlogic.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

// This count sizes the render views, the logic evaluators and the hand-written views alike, and
// the summary divides by it, so both sides of a per-view ratio cover the same amount of work.
constexpr int32_t VIEWS = cRenderView::NUM_VIEWS;

// A camera that puts every view at one pose.
class cFixedPoseCam : public cBaseCam {
public:
    uint32_t GetType() const override { return HashName("cFixedPoseCam"); }
    // The pose is read from the fields below, the same ones DirectWrites reads through
    // world.camera, so a changed pose reaches both benchmarks.
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& eye) override { eye = mEye; }
    void ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& look, COORD3& up,
                            float& fieldOfView) override {
        look = mLook;
        up = mUp;
        // DirectWrites passes this value as a literal of its own; change the two together, or the
        // two sides store different records.
        fieldOfView = 50.0f;
    }
    COORD3 mEye{1.0f, 2.0f, 3.0f};
    COORD3 mLook{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
};

class cBenchScene : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 0; }
};

// The construction order matters: the object factory makes the camera, the camera factory then
// files it under a name, and each view's manager asks for it by that name. The name given to
// SetCamera must match the one given to AddCamera.
struct tWorld {
    tWorld() {
        cGameObjectFactory::CreateInstance();
        cCameraFactory::Create();
        camera = cGameObjectFactory::Instance()->Create<cFixedPoseCam>();
        cCameraFactory::Instance()->AddCamera(camera, "FixedPose");
        for (int32_t i = 0; i < VIEWS; ++i) {
            views.emplace_back(std::make_unique<cRenderView>(i, false));
            views.back()->GetCameraManager()->SetCamera("FixedPose", true, 1, 0, tCameraBlend{});
        }
    }
    ~tWorld() {
        // Members are destroyed after the destructor's body has run, so without this explicit
        // clear the views and their managers would outlive both factories.
        views.clear();
        cCameraFactory::Destroy();
        cGameObjectFactory::DestroyInstance();
    }
    cFixedPoseCam* camera = nullptr;
    cBenchScene scene;
    std::vector<std::unique_ptr<cRenderView>> views;
};

// The world is built at the first call and shared by every benchmark that asks for it. tBoomWorld
// and tFollowWorld call this in their constructors, so this static is complete before theirs and
// is destroyed after them, which keeps the factories alive while their views and evaluators go
// down.
tWorld& World() {
    static tWorld world;
    return world;
}

void ManagerUpdates(benchmark::State& state) {
    // Fetching the world before the loop keeps its construction out of the measured time. The
    // other benchmarks here do the same.
    tWorld& world = World();
    for (auto _ : state) {
        // One iteration covers all the views, so the reported time is for the whole set and the
        // summary brings it down to one view.
        for (const std::unique_ptr<cRenderView>& view : world.views)
            view->GetCameraManager()->Update(&world.scene, 0.0f);
        benchmark::DoNotOptimize(world.views[0]->GetCamera().mPosition);
    }
}
BENCHMARK(ManagerUpdates);

void DirectWrites(benchmark::State& state) {
    tWorld& world = World();
    const cFixedPoseCam& camera = *world.camera;
    for (auto _ : state) {
        for (const std::unique_ptr<cRenderView>& view : world.views) {
            // These are the records the managers write to, so both benchmarks touch the same
            // memory and differ in how the values get there.
            cCameraRecord& record = view->GetCamera();
            record.SetPosition(camera.mEye);
            record.SetOrientation(camera.mLook, camera.mUp);
            record.SetFieldOfView(50.0f);
        }
        benchmark::DoNotOptimize(world.views[0]->GetCamera().mPosition);
    }
}
BENCHMARK(DirectWrites);

// ---- Logic evaluators ----

constexpr int32_t SHAKES_PER_VIEW = 3;
// Both the evaluators and the hand-written arithmetic step by this length, so their shakes run at
// the same pace.
constexpr float FRAME = 1.0f / 30.0f;

// Shakes that outlast the run, so that every frame runs all three.
cCameraShake LongShake(float amplitude) {
    cCameraShake shake;
    shake.mPitchAmplitude = amplitude;
    shake.mYawAmplitude = amplitude;
    // At 30 frames a second this is 3e10 frames, so no shake ends and drops out of the work during
    // a run. DirectLogicArithmetic repeats the duration, period, end scale and amplitudes as
    // literals; change them in both places.
    shake.mDuration = 1e9f;
    shake.mPeriod = 0.1f;
    shake.mEndScale = 0.5f;
    return shake;
}

// All evaluators share one composite without children, but each has shakes of its own. The
// evaluators are handed plain pointers to both, so the shakes sit in a fixed array that doesn't
// move, and the evaluators are declared after them so that they are destroyed first.
struct tLogicWorld {
    tLogicWorld() {
        for (int32_t i = 0; i < VIEWS; ++i) {
            evaluators.emplace_back(std::make_unique<cCameraLogicEvaluator>());
            evaluators.back()->SetActiveBehavior(&composite, tCameraBlend{});
            for (int32_t k = 0; k < SHAKES_PER_VIEW; ++k) {
                // The three amplitudes are 0.01, 0.02 and 0.03; the hand-written loop derives the
                // same values from k.
                shakes[i][k] = LongShake(0.01f * static_cast<float>(k + 1));
                evaluators.back()->AddModifier(&shakes[i][k]);
            }
        }
    }
    CameraBehavior composite;
    cCameraShake shakes[VIEWS][SHAKES_PER_VIEW];
    std::vector<std::unique_ptr<cCameraLogicEvaluator>> evaluators;
    cBenchScene scene;
};

tLogicWorld& LogicWorld() {
    static tLogicWorld world;
    return world;
}

void LogicEvaluations(benchmark::State& state) {
    tLogicWorld& world = LogicWorld();
    for (auto _ : state) {
        for (const std::unique_ptr<cCameraLogicEvaluator>& logic : world.evaluators)
            logic->Evaluate(&world.scene, FRAME);
        benchmark::DoNotOptimize(world.evaluators[0]->GetView().mLook);
    }
}
BENCHMARK(LogicEvaluations);

// What one view's evaluation computes, written out: the state's resets, the view from the state and
// the three shakes.
struct tDirectView {
    tCameraLogicState state;
    cCameraRecord view;
    float elapsed[SHAKES_PER_VIEW] = {};
};

// This is Rodrigues' rotation formula, and the axis must have unit length or the result is scaled
// as well as turned. For example, v = (0, 0, 1) about (0, 1, 0) by a quarter turn has c = 0, s = 1
// and a zero dot product, which leaves the cross product, (1, 0, 0).
COORD3 TurnAbout(const COORD3& v, const COORD3& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

void DirectLogicArithmetic(benchmark::State& state) {
    // Being static, the views keep their state and shake clocks when the benchmark library calls
    // this function again with another iteration count.
    static tDirectView views[VIEWS];
    for (auto _ : state) {
        for (tDirectView& direct : views) {
            tCameraLogicState& s = direct.state;
            s.mDeltaTime = FRAME;
            // The previous values have to be taken before anything else in the frame changes the
            // current ones. This block has no branches because an empty composite adds no steering
            // or placement of its own.
            s.mPreviousPoleLength = s.mPoleLength;
            s.mMaxPoleLength = 1000.0f;
            s.mPreviousHeading = s.mHeading;
            s.mPreviousPitch = s.mPitch;
            s.mRoll = 0.0f;
            s.mFocusPointProjection = s.mTargetValid = s.mUserSteering = s.mViewPlaced = false;
            s.mPreviousPivot = s.mPivot;
            // The frame is built on a copy and stored whole at the end, so the shakes turn a view
            // freshly placed and aimed from the state instead of adding to the turns of the frame
            // before.
            cCameraRecord work = direct.view;
            const float cosPitch = std::cos(s.mPitch);
            // Heading and pitch give a unit direction from the pivot, which the pole length
            // scales. With heading 0, pitch 0 and a pole of 4 the eye stands at the pivot plus (0,
            // 0, 4); a positive pitch raises it and shortens the horizontal part by the cosine.
            work.SetPosition(s.mPivot + COORD3(cosPitch * std::sin(s.mHeading), std::sin(s.mPitch),
                                               cosPitch * std::cos(s.mHeading)) *
                                            s.mPoleLength);
            work.LookAt(s.mPivot);
            for (int32_t k = 0; k < SHAKES_PER_VIEW; ++k) {
                const float amplitude = 0.01f * static_cast<float>(k + 1);
                direct.elapsed[k] += FRAME;
                const float envelope = HermiteInterpolate(1.0f, 0.5f, -3.5f, 0.0f, direct.elapsed[k] / 1e9f);
                // With a period of 0.1 s and frames of 1/30 s, one oscillation takes three frames:
                // the sine is about 0.87, then -0.87, then 0, before the envelope scales it.
                const float sine = std::sin(2.0f * PI * direct.elapsed[k] / 0.1f) * envelope;
                // The up vector is saved because the pitch turn below changes work.mUp, while the
                // yaw turn that follows has to go about the up vector from before it.
                const COORD3 up = work.mUp;
                COORD3 side = Cross(work.mLook, work.mUp);
                // TurnAbout needs a unit axis, and the cross product has unit length only while
                // look and up are exactly perpendicular unit vectors.
                side.Normalize();
                work.mLook = TurnAbout(work.mLook, side, sine * amplitude);
                work.mUp = TurnAbout(work.mUp, side, sine * amplitude);
                work.mLook = TurnAbout(work.mLook, up, sine * amplitude);
            }
            // The shakes assign mLook and mUp directly, past the record's setters, so the record
            // is told separately that it has moved.
            work.MarkMoved();
            direct.view = work;
        }
        benchmark::DoNotOptimize(views[0].view.mLook);
    }
}
BENCHMARK(DirectLogicArithmetic);

// ---- The boom collision over a physics world ----

struct tRay {
    COORD3 mFrom, mTo;
};
// The list is filled once, while tBoomWorld is constructed, and is then read by the benchmarks and
// the summary. The flag below keeps the timed evaluations from growing it.
std::vector<tRay> gRecordedRays;
bool gRecordRays = false;

// This stays installed as the camera's cast function during the timed runs, where it costs one
// test of the flag per ray. It passes a null scene to WorldRayCast just as BoomRaysAlone does, so
// the two sides make identical calls.
bool RecordingWorldCast(cSceneBase*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    if (gRecordRays) gRecordedRays.push_back({from, to});
    return WorldRayCast(nullptr, from, to, hit);
}

// The steps depend on each other: the camera factory must exist before the text is loaded, the
// physics world before bodies are added, and the bodies, the cast function and the target position
// must all be in place before the one recorded evaluation.
struct tBoomWorld {
    tBoomWorld() {
        World();  // the camera family
        CreateLibPhysics(0x1100000);
        gLibPhysics->Setup(false);  // the physics world the queries cast in
        // Box sizes are half extents. Centred at z = 2.25 with a half depth of 0.25, the wall
        // spans z = 2.0 to 2.5, so a boom from the target at z = 0 to the eye at z = 4 meets it
        // halfway.
        wallShape = physics::CreateBoxShape({3.0f, 3.0f, 0.25f});
        wall = new cPhysicsObject(1, 0x288DF3E, 0);
        gLibPhysics->CreateRigidBody(wallShape, COORD3(0.0f, 1.0f, 2.25f), QUAT(), MOTION_FIXED, 0.0f, wall, true,
                                     false);
        postShape = physics::CreateBoxShape({0.25f, 1.0f, 1.0f});
        post = new cPhysicsObject(1, 0x288DF3E, 0);
        gLibPhysics->CreateRigidBody(postShape, COORD3(1.5f, 1.0f, -1.0f), QUAT(), MOTION_FIXED, 0.0f, post, true,
                                     false);
        cCameraFactory::Instance()->LoadText(
            "cOverShoulderCam BenchBoom\n{\n  PoleLength = 4\n  PosDamp = 0.5\n  TargetDamp = 0.5\n}\n", "bench");
        view = std::make_unique<cRenderView>(cRenderView::MAIN_VIEW, false);
        // The cast is valid because the text above declares BenchBoom as a cOverShoulderCam;
        // changing the class there means changing it here and in the member's type.
        camera = static_cast<cOverShoulderCam*>(cCameraFactory::Instance()->FindCamera("BenchBoom"));
        gCameraWorldCast = RecordingWorldCast;
        view->GetCameraManager()->SetTargetPosition(COORD3(0.0f, 1.0f, 0.0f));
        // One evaluation records the rays the collision casts.
        gRecordRays = true;
        Evaluate();
        gRecordRays = false;
    }
    // Calling AdjustPosition directly leaves the rest of the manager's update out of the
    // measurement. The eye is passed by reference and may be moved, so it is set to the
    // unobstructed position each time; otherwise a later evaluation would start from an eye
    // already pulled in.
    void Evaluate() {
        COORD3 eye(0.0f, 1.0f, 4.0f);
        camera->AdjustPosition(&scene, view->GetCameraManager(), view->GetCamera(), eye);
        view->GetCamera().mCameraChanged = false;
        benchmark::DoNotOptimize(eye);
    }
    cBenchScene scene;
    physics::cShape* wallShape = nullptr;
    physics::cShape* postShape = nullptr;
    cPhysicsObject* wall = nullptr;
    cPhysicsObject* post = nullptr;
    std::unique_ptr<cRenderView> view;
    cOverShoulderCam* camera = nullptr;
};

tBoomWorld& BoomWorld() {
    static tBoomWorld world;
    return world;
}

void BoomCollisionEvaluations(benchmark::State& state) {
    tBoomWorld& world = BoomWorld();
    for (auto _ : state) world.Evaluate();
    // The counter shows how many rays one evaluation cast when it was recorded; nothing is counted
    // during the timed loop.
    state.counters["rays"] = static_cast<double>(gRecordedRays.size());
}
BENCHMARK(BoomCollisionEvaluations);

void BoomRaysAlone(benchmark::State& state) {
    // The call is made for its effect: it builds the physics world and fills the ray list, which
    // would be empty if this benchmark ran by itself.
    BoomWorld();
    for (auto _ : state) {
        for (const tRay& ray : gRecordedRays) {
            cRayCastHit hit;
            benchmark::DoNotOptimize(WorldRayCast(nullptr, ray.mFrom, ray.mTo, &hit));
        }
    }
}
BENCHMARK(BoomRaysAlone);

// ---- The main view's gameplay camera beside its fixed camera ----

// The focus the boom follows: a hero walking round the room, a step a frame.
class cWalkingScene : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 0; }
    COORD3 GetFocusPoint(int32_t) override { return mFocus; }
    void Step() {
        mAngle += 0.02f;
        mFocus = COORD3(2.0f * std::sin(mAngle), 1.54f, 2.0f * std::cos(mAngle));
        CountFrame(1.0f / 30.0f);
    }
    COORD3 mFocus{0.0f, 1.54f, 0.0f};
    float mAngle = 0.0f;
};

// The sample's main-menu camera and over-shoulder boom (as the sample camera file defines them), each on
// a main view of its own, in a room of four walls 6 m from the centre; the stick turns the boom.
struct tGameplayCameraWorld {
    tGameplayCameraWorld() {
        BoomWorld();  // the camera family and the physics world
        for (int32_t i = 0; i < 4; ++i) {
            // Walls 0 and 1 run along x at z = 6.25 and -6.25, walls 2 and 3 along z at x = 6.25
            // and -6.25. Less the half thickness of 0.25, the inner faces lie 6 m from the centre,
            // and the half length of 6.5 closes the corners.
            const bool alongX = i < 2;
            const float side = (i % 2 == 0) ? 6.25f : -6.25f;
            wallShapes[i] = physics::CreateBoxShape(alongX ? physics::tVector{6.5f, 2.0f, 0.25f}
                                                           : physics::tVector{0.25f, 2.0f, 6.5f});
            walls[i] = new cPhysicsObject(1, 0x288DF3E, 0);
            const COORD3 at = alongX ? COORD3(0.0f, 2.0f, side) : COORD3(side, 2.0f, 0.0f);
            gLibPhysics->CreateRigidBody(wallShapes[i], at, QUAT(), MOTION_FIXED, 0.0f, walls[i], true, false);
        }
        cCameraFactory::Instance()->LoadText(
            "cStandardCam BenchMainMenuCam\n{\n  PosX = 0\n  PosY = 1.7\n  PosZ = -8\n  PosDamp = 1\n  Pitch = 0\n"
            "  Heading = 0\n  TargetDamp = 1\n  FOV = 45\n}\n"
            "cOverShoulderCam BenchOverShoulderCam\n{\n  PoleLength = 3.5\n  PoleLengthTowardsCam = 4.2\n"
            "  FOV = 50\n  PosDamp = 0.5\n  TargetDamp = 0.6\n  MinUserPitch = -15\n  MaxUserPitch = 30\n"
            "  BoomRotationDamp = 1\n  BoomLengthDamp = 1\n}\n",
            "bench");
        fixed = std::make_unique<cRenderView>(cRenderView::MAIN_VIEW, false);
        gameplay = std::make_unique<cRenderView>(cRenderView::MAIN_VIEW, false);
        fixed->GetCameraManager()->SetCamera("BenchMainMenuCam", true, 22, 0, tCameraBlend{});
        gameplay->GetCameraManager()->SetCamera("BenchOverShoulderCam", true, 1, 0, tCameraBlend{});
        gameplay->GetCameraManager()->SetHeadingPitch(3.1415927f, 0.0f);
    }
    // The fixed camera's frame steps the scene too, although its pose is fixed, so both benchmarks
    // pay for the step and the difference between them is the cameras' own.
    void FixedFrame() {
        scene.Step();
        fixed->GetCameraManager()->Update(&scene, 0.0f);
        benchmark::DoNotOptimize(fixed->GetCamera().mPosition);
    }
    void GameplayFrame() {
        scene.Step();
        cCameraManager& manager = *gameplay->GetCameraManager();
        // The stick's turn, as the input step gives it (the bench scene has no player to read it from).
        manager.SetHeadingPitch(manager.GetHeading() - cCameraManager::STICK_TURN_RATE * 0.5f, 0.0f);
        manager.Update(&scene, 0.0f);
        benchmark::DoNotOptimize(gameplay->GetCamera().mPosition);
    }
    cWalkingScene scene;
    physics::cShape* wallShapes[4] = {};
    cPhysicsObject* walls[4] = {};
    std::unique_ptr<cRenderView> fixed;
    std::unique_ptr<cRenderView> gameplay;
};

tGameplayCameraWorld& GameplayCameraWorld() {
    static tGameplayCameraWorld world;
    return world;
}

void FixedCameraUpdates(benchmark::State& state) {
    tGameplayCameraWorld& world = GameplayCameraWorld();
    for (auto _ : state) world.FixedFrame();
}
BENCHMARK(FixedCameraUpdates);

void GameplayCameraUpdates(benchmark::State& state) {
    tGameplayCameraWorld& world = GameplayCameraWorld();
    for (auto _ : state) world.GameplayFrame();
}
BENCHMARK(GameplayCameraUpdates);

// ---- The third-person components over a physics world ----

// A proxy that runs: the corner logic works only for an actor on the move.
class cRunningProxy : public cPhysicsProxyObject {
public:
    cRunningProxy() : cPhysicsProxyObject(0, 0, 0) {}
    COORD3 GetLinearVelocity() const override { return COORD3(0.0f, 0.0f, 4.0f); }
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
};

// One frame's casts, taken through the evaluator's own phantoms and kept to be cast again alone.
struct tCast {
    int32_t mKind;  // 0 environment, 1 ground, 2 transparency, 3 sphere, 4 reticle
    COORD3 mFrom, mTo;
    float mRadius;
};

// While installed, this receives the evaluator's casts, notes the arguments and has the same
// evaluator carry each one out, so the recorded frame gets real hits and follows its usual course.
// That matters because a later cast may depend on an earlier result.
class cRecordingCasts : public cCameraLogicCasts {
public:
    explicit cRecordingCasts(cCameraLogicEvaluator* logic) : mLogic(logic) {}
    bool Environment(const COORD3& from, const COORD3& to, tCameraCastHit* hit) override {
        mCasts.push_back({0, from, to, 0.0f});
        Through();
        const bool result = mLogic->CastAgainstEnvironment(mLogic->GetState(), nullptr, from, to, hit);
        Back();
        return result;
    }
    bool Ground(const COORD3& from, const COORD3& to, tCameraCastHit* hit, bool* moving) override {
        mCasts.push_back({1, from, to, 0.0f});
        Through();
        const bool result = mLogic->CastGround(mLogic->GetState(), from, to, hit, moving);
        Back();
        return result;
    }
    int32_t Transparency(const COORD3& from, const COORD3& to, tCameraCastHit* hits, int32_t max) override {
        mCasts.push_back({2, from, to, 0.0f});
        Through();
        const int32_t result = mLogic->CastTransparency(mLogic->GetState(), from, to, hits, max);
        Back();
        return result;
    }
    bool Sphere(const COORD3& from, const COORD3& to, float radius, tCameraCastHit* hit) override {
        mCasts.push_back({3, from, to, radius});
        Through();
        const bool result = mLogic->SweepSphere(mLogic->GetState(), from, to, radius, hit);
        Back();
        return result;
    }
    bool Reticle(const COORD3& from, const COORD3& to, float radius, tCameraCastHit* hit) override {
        mCasts.push_back({4, from, to, radius});
        Through();
        // The actor's own proxy is handed to the sweep here, and CastAgain passes the same one, so
        // both sweeps get equal arguments.
        const cGameActor* actor = mLogic->GetState().mActor;
        const bool result = mLogic->SweepReticle(mLogic->GetState(), from, to, radius,
                                                 actor != nullptr ? actor->mProxy : nullptr, hit);
        Back();
        return result;
    }
    // The recorder takes itself out before passing a cast on, so that the evaluator does the cast
    // itself instead of handing it back here. Each Through needs its Back, or the rest of the
    // frame's casts would go unrecorded.
    void Through() { mLogic->SetCasts(nullptr); }
    void Back() { mLogic->SetCasts(this); }
    cCameraLogicEvaluator* mLogic;
    std::vector<tCast> mCasts;
};

// The members' order carries part of the lifetime rules: the scene comes first and so is destroyed
// last, and the evaluator precedes the recorder that points to it. The composite and its
// components come after the evaluator and are destroyed before it, which is why the destructor has
// to detach them by hand.
struct tFollowWorld {
    tFollowWorld() {
        World();  // the camera family
        CreateLibPhysics(0x1100000);
        // A scene without the game's data reports its missing files and goes on.
        gAssertNoBreak = 1;
        scene = std::make_unique<cScene>();  // with its physics world
        // These are half extents too. The side walls at x = -5.5 and 5.5 have inner faces at -5
        // and 5, the floor's top is at y = 0, and the post covers x from -2.5 to -1.45 and z from
        // 1.4 to 1.6.
        box = physics::CreateBoxShape({0.5f, 2.0f, 8.0f});
        floorShape = physics::CreateBoxShape({20.0f, 0.5f, 20.0f});
        postShape = physics::CreateBoxShape({0.525f, 2.0f, 0.1f});
        // A corridor ten metres wide on a floor, and a post that hides the way ahead from the camera
        // behind the actor's left, so that the corner logic searches.
        AddStatic(floorShape, COORD3(0.0f, -0.5f, 0.0f));
        AddStatic(box, COORD3(-5.5f, 2.0f, 4.0f));
        AddStatic(box, COORD3(5.5f, 2.0f, 4.0f));
        AddStatic(postShape, COORD3(-1.975f, 2.0f, 1.5f));
        logic.CreatePhantoms(scene.get());
        actor = scene->GetPlayer(scene->GetLocalUserPlayer());
        savedProxy = actor->mProxy;
        actor->mProxy = &proxy;
        actor->SetAnimFrame(COORD3(0.0f, 0.0f, 2.0f), 0.0f);
        // Running: a standing actor's camera leaves the corners alone.
        if (cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER))
            main->mCurrentState = 100;
        // Equal lengths forwards and backwards keep the pole's target the same whichever way the
        // actor runs relative to the camera.
        pole.mPoleLengthForward = pole.mPoleLengthBackwards = 4.0f;
        // The components run in the order they are added, so this list is part of what is
        // measured; moving an entry changes what the later ones find in the state.
        for (CameraBehaviorComponent* member : std::initializer_list<CameraBehaviorComponent*>{
                 &fov, &stick, &pole, &track, &follow, &corners, &collide, &anticipate, &smooth, &fade, &clear})
            composite.AddChild(member);
        // The analog input reads as a centred stick and not a mouse, so the heading comes from
        // Frame and the components and not from a device.
        gCameraLogicAnalog = [](int32_t, int32_t, bool* mouse) {
            if (mouse != nullptr) *mouse = false;
            return 0.0f;
        };
        SetCameraTargetOverride(actor);
        logic.SetActiveBehavior(&composite, tCameraBlend{});
        // Sixty frames are two seconds of camera time, enough for the smoothed values to settle
        // before one typical frame is recorded. The recorder is removed again afterwards, so the
        // timed frames don't pay for it.
        for (int32_t i = 0; i < 60; ++i) Frame();  // settled
        logic.SetCasts(&recorder);
        Frame();
        logic.SetCasts(nullptr);
    }
    ~tFollowWorld() {
        // The override is global and would go on pointing at an actor that is destroyed with the
        // scene. The behaviour is cleared next, while the composite the evaluator points to still
        // exists.
        SetCameraTargetOverride(nullptr);
        logic.SetActiveBehavior(nullptr, tCameraBlend{});
        // The components are members of this struct and not heap objects given to the composite,
        // so they are detached and their lifetime is left to the struct.
        composite.DetachMembers();
        actor->mProxy = savedProxy;
        logic.ReleasePhantoms();
        for (cPhysicsObject* object : bodies) {
            // Each body leaves the physics world before its object is deleted, so the world holds
            // no entry for freed memory.
            gLibPhysics->ReleaseEntity(object, true);
            delete object;
        }
    }
    void AddStatic(physics::cShape* shape, const COORD3& at) {
        auto* object = new cPhysicsObject(1, 0x288DF3E | 0x400 | 0x400000, 0);
        gLibPhysics->CreateRigidBody(shape, at, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        bodies.push_back(object);
    }
    void Frame() {
        // Every frame starts from the blocked heading, so that each one searches round the post.
        logic.SetHeadingPitch(PI + 0.9f, 0.1f);
        logic.Evaluate(scene.get(), 1.0f / 30.0f);
        benchmark::DoNotOptimize(logic.GetView().mPosition);
    }
    void CastsAlone() { CastAgain(logic, recorder); }
    // It is static and takes the evaluator and recorder as arguments so that the range camera's
    // benchmark can repeat its own casts through the same code.
    static void CastAgain(cCameraLogicEvaluator& logic, const cRecordingCasts& recorder) {
        tCameraLogicState& state = logic.GetState();
        // One buffer serves all kinds: the transparency cast may fill it up to MAX_HITS, and the
        // others write through the pointer to its first element.
        tCameraCastHit hits[MakePropsTransparent::MAX_HITS];
        const cPhysicsObject* own = state.mActor != nullptr ? state.mActor->mProxy : nullptr;
        for (const tCast& cast : recorder.mCasts) {
            switch (cast.mKind) {
                case 0: benchmark::DoNotOptimize(logic.CastAgainstEnvironment(state, nullptr, cast.mFrom, cast.mTo, hits)); break;
                case 1: benchmark::DoNotOptimize(logic.CastGround(state, cast.mFrom, cast.mTo, hits, nullptr)); break;
                case 2:
                    benchmark::DoNotOptimize(
                        logic.CastTransparency(state, cast.mFrom, cast.mTo, hits, MakePropsTransparent::MAX_HITS));
                    break;
                case 4:
                    benchmark::DoNotOptimize(logic.SweepReticle(state, cast.mFrom, cast.mTo, cast.mRadius, own, hits));
                    break;
                default: benchmark::DoNotOptimize(logic.SweepSphere(state, cast.mFrom, cast.mTo, cast.mRadius, hits));
            }
        }
    }
    std::unique_ptr<cScene> scene;
    physics::cShape* box = nullptr;
    physics::cShape* floorShape = nullptr;
    physics::cShape* postShape = nullptr;
    std::vector<cPhysicsObject*> bodies;
    cCameraLogicEvaluator logic;
    cRecordingCasts recorder{&logic};
    cPlayerActor* actor = nullptr;
    cPhysicsProxyObject* savedProxy = nullptr;
    cRunningProxy proxy;
    StaticFOV fov;
    ThumbStickControl stick;
    UpdatePoleLengthRelativeToPlayerRunDir pole;
    TrackPlayer track;
    FollowMovementDirection follow;
    TurnAroundCorners corners;
    CollideWithEnvironment collide;
    AnticipateEnvironmentCollisions anticipate;
    SmoothPoleLength smooth;
    MakePropsTransparent fade;
    KeepActorClearOfCamera clear;
    CameraBehavior composite;
};

tFollowWorld& FollowWorld() {
    static tFollowWorld world;
    return world;
}

void ThirdPersonFrames(benchmark::State& state) {
    tFollowWorld& world = FollowWorld();
    for (auto _ : state) world.Frame();
    // This is the number of casts in the single recorded frame, which is also what
    // ThirdPersonCastsAlone repeats per iteration.
    state.counters["casts"] = static_cast<double>(world.recorder.mCasts.size());
}
BENCHMARK(ThirdPersonFrames);

void ThirdPersonCastsAlone(benchmark::State& state) {
    tFollowWorld& world = FollowWorld();
    for (auto _ : state) world.CastsAlone();
}
BENCHMARK(ThirdPersonCastsAlone);

// ---- The range camera's class over the same world: shoulder placement, collision and the reticle ----

struct tAimWorld {
    tAimWorld() : follow(FollowWorld()) {
        logic.CreatePhantoms(follow.scene.get());
        logic.SetActiveBehavior(&camera.mBehavior, tCameraBlend{});
        // Thirty frames give the camera one second to settle before the recorded frame. Unlike
        // tFollowWorld, no heading is forced, so each frame goes on from the last.
        for (int32_t i = 0; i < 30; ++i) Frame();
        logic.SetCasts(&recorder);
        Frame();
        logic.SetCasts(nullptr);
    }
    ~tAimWorld() {
        logic.SetActiveBehavior(nullptr, tCameraBlend{});
        logic.ReleasePhantoms();
    }
    void Frame() {
        logic.Evaluate(follow.scene.get(), 1.0f / 30.0f);
        benchmark::DoNotOptimize(logic.GetView().mPosition);
    }
    tFollowWorld& follow;
    cRangeModeCam camera;
    cCameraLogicEvaluator logic;
    cRecordingCasts recorder{&logic};
};

tAimWorld& AimWorld() {
    static tAimWorld world;
    return world;
}

// A frame of the range camera against its casts alone.
void RangeModeFrames(benchmark::State& state) {
    tAimWorld& world = AimWorld();
    for (auto _ : state) world.Frame();
    state.counters["casts"] = static_cast<double>(world.recorder.mCasts.size());
}
BENCHMARK(RangeModeFrames);

void RangeModeCastsAlone(benchmark::State& state) {
    tAimWorld& world = AimWorld();
    for (auto _ : state) tFollowWorld::CastAgain(world.logic, world.recorder);
}
BENCHMARK(RangeModeCastsAlone);

}  // namespace

int main(int argc, char** argv) {
    // The summary runs on the collected times, in nanoseconds, and prints a line only when both of
    // its times are above zero, which also avoids dividing by zero. A missing first pair ends the
    // summary at once, while the three pairs after it are skipped one by one.
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double managers = times.GetTime("ManagerUpdates");
        const double direct = times.GetTime("DirectWrites");
        if (managers <= 0.0 || direct <= 0.0) return;
        // For example, times of 1800 and 900 ns for the whole set of eighteen print as 100.0 and
        // 50.0 ns per view with a ratio of 2.00.
        std::printf("camera managers: %.1f ns per view, direct writes: %.1f ns per view, ratio %.2f\n",
                    managers / VIEWS, direct / VIEWS, managers / direct);
        const double boom = times.GetTime("BoomCollisionEvaluations");
        const double rays = times.GetTime("BoomRaysAlone");
        if (boom > 0.0 && rays > 0.0)
            std::printf(
                "over-shoulder boom collision: %.2f us per evaluation (%zu rays), the same rays cast alone: "
                "%.2f us, ratio %.2f\n",
                boom / 1000.0, gRecordedRays.size(), rays / 1000.0, boom / rays);
        const double fixedCamera = times.GetTime("FixedCameraUpdates");
        const double gameplayCamera = times.GetTime("GameplayCameraUpdates");
        if (fixedCamera > 0.0 && gameplayCamera > 0.0)
            std::printf(
                "main view: the gameplay over-shoulder boom %.2f us per update, the main menu's fixed camera "
                "%.2f us, ratio %.2f\n",
                gameplayCamera / 1000.0, fixedCamera / 1000.0, gameplayCamera / fixedCamera);
        const double follow = times.GetTime("ThirdPersonFrames");
        const double casts = times.GetTime("ThirdPersonCastsAlone");
        // FollowWorld() is reached only when both of its benchmarks have times, so the world
        // already exists here and the call doesn't build it just for the summary.
        if (follow > 0.0 && casts > 0.0)
            std::printf(
                "third-person components: %.2f us per frame (%zu casts), the same casts alone: %.2f us, ratio "
                "%.2f\n",
                follow / 1000.0, FollowWorld().recorder.mCasts.size(), casts / 1000.0, follow / casts);
        const double logic = times.GetTime("LogicEvaluations");
        const double arithmetic = times.GetTime("DirectLogicArithmetic");
        if (logic <= 0.0 || arithmetic <= 0.0) return;
        std::printf(
            "logic evaluators (empty composite, 3 shakes): %.1f ns per view, the same arithmetic written "
            "directly: %.1f ns per view, ratio %.2f\n",
            logic / VIEWS, arithmetic / VIEWS, logic / arithmetic);
    });
}
