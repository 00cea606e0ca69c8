// The actor controller's cost: fourteen actors with their real proxies walking for 600 frames across
// a floor with a low step, through the actor controller (shape choice, movement states, the proxy step
// under the world lock and the support check). Side by side in the same run, the same proxies stepped
// directly with the same velocities. Both report ms per frame, and "ratio" is the controller's time
// over the direct steps'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

constexpr int32_t ACTORS = 14;
constexpr int32_t FRAMES = 600;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr float WALK_SPEED = 1.5f;

struct tWorld {
    bool mReady = false;
    cWorldPhysics* mPhysics = nullptr;
    std::vector<std::unique_ptr<cPhysicsObject>> mGround;
    std::vector<std::unique_ptr<cHumanActor>> mActors;
};

void AddBox(tWorld& world, const COORD3& halfExtents, const COORD3& centre) {
    physics::cShape* shape = physics::CreateBoxShape({halfExtents.x, halfExtents.y, halfExtents.z});
    auto object = std::make_unique<cPhysicsObject>(1u, 0x288DB3Eu, 0u);
    gLibPhysics->CreateRigidBody(shape, centre, QUAT(), MOTION_FIXED, 0.0f, object.get(), true, false);
    world.mGround.push_back(std::move(object));
}

bool Build(tWorld& world) {
    if (!CreateLibPhysics(0x1100000) || !gLibPhysics->Setup(false)) return false;
    world.mPhysics = new cWorldPhysics();
    if (!world.mPhysics->GetShapeFactory()->Init()) return false;
    AddBox(world, COORD3(40.0f, 0.5f, 40.0f), COORD3(0.0f, -0.5f, 0.0f));
    // A low step the walkers climb half way along.
    AddBox(world, COORD3(40.0f, 0.025f, 10.0f), COORD3(0.0f, 0.025f, 18.0f));
    for (int32_t i = 0; i < ACTORS; ++i) {
        auto actor = std::make_unique<cHumanActor>(nullptr, cGameActor::BUILD_KIND_PLAYER, 0, true);
        tActorProxyDescription description;
        description.mActor = actor.get();
        description.mFreeFall = true;
        actor->mProxy = CreateActorProxy(world.mPhysics, description);
        if (actor->mProxy == nullptr) return false;
        actor->SetInactive(false);
        actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 871;  // a run
        world.mActors.push_back(std::move(actor));
    }
    return true;
}

// Kept to the end of the program with the physics library it was built in.
tWorld& World() {
    static tWorld* world = new tWorld;
    if (!world->mReady) world->mReady = Build(*world);
    return *world;
}

COORD3 Start(int32_t i) { return COORD3(-13.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f); }

void BM_ActorControllerAgainstDirectProxySteps(benchmark::State& state) {
    tWorld& world = World();
    if (!world.mReady) {
        state.SkipWithError("the physics world or the proxies could not be built");
        return;
    }
    const COORD3 walk(0.0f, 0.0f, WALK_SPEED);
    double controllerSeconds = 0.0, directSeconds = 0.0;
    for (auto _ : state) {
        for (int32_t i = 0; i < ACTORS; ++i) world.mActors[i]->GetController().Warp(Start(i), 0.0f);
        auto begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (auto& actor : world.mActors) {
                // The frame's root motion, then the controller.
                cActorController& controller = actor->GetController();
                controller.mPreAnimationPosition = actor->GetPosition();
                actor->SetPosition(actor->GetPosition() + walk * FRAME_SECONDS);
                controller.Update(FRAME_SECONDS);
            }
        }
        controllerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        for (int32_t i = 0; i < ACTORS; ++i) world.mActors[i]->GetController().Warp(Start(i), 0.0f);
        begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (auto& actor : world.mActors) {
                actor->mProxy->SetVelocity(walk, FRAME_SECONDS);
                actor->mProxy->Integrate(FRAME_SECONDS);
            }
        }
        directSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    float reached = 0.0f;
    for (auto& actor : world.mActors) reached += actor->GetPosition().z;
    benchmark::DoNotOptimize(reached);
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["controller_ms_per_frame"] = controllerSeconds * 1e3 / frames;
    state.counters["direct_ms_per_frame"] = directSeconds * 1e3 / frames;
    state.counters["ratio"] = directSeconds > 0.0 ? controllerSeconds / directSeconds : 0.0;
}

BENCHMARK(BM_ActorControllerAgainstDirectProxySteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
