// A floor with 500 boxes stepped for 600 frames and 10,000 rays cast into it, once through the game's
// physics library and kit, once through Bullet directly: the difference is the cost of our layers.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"

namespace {

constexpr int BOX_COUNT = 500;
constexpr int FRAMES = 600;
constexpr int RAYS = 10000;
constexpr float FRAME = 1.0f / 60.0f;

COORD3 BoxPosition(int i) {
    return COORD3(static_cast<float>(i % 10) * 1.2f - 6.0f, 1.0f + static_cast<float>(i / 100) * 1.1f,
                  static_cast<float>((i / 10) % 10) * 1.2f - 6.0f);
}
COORD3 RayStart(int i) {
    return COORD3(static_cast<float>(i % 100) * 0.12f - 6.0f, 20.0f, static_cast<float>(i / 100) * 0.12f - 6.0f);
}

struct tLayerScene {
    physics::cShape* floor = nullptr;
    physics::cShape* box = nullptr;
    std::vector<cPhysicsObject> objects = std::vector<cPhysicsObject>(BOX_COUNT + 1);
    tLayerScene() {
        CreateLibPhysics(0x1300000);
        gLibPhysics->Setup(false);
        floor = physics::CreateBoxShape({50.0f, 1.0f, 50.0f});
        box = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        gLibPhysics->CreateRigidBody(floor, COORD3(0.0f, -1.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &objects[0], true,
                                     true);
        for (int i = 0; i < BOX_COUNT; ++i) {
            gLibPhysics->CreateRigidBody(box, BoxPosition(i), QUAT(), MOTION_DYNAMIC, 1.0f, &objects[i + 1], true,
                                         true);
        }
    }
    ~tLayerScene() {
        for (cPhysicsObject& object : objects) gLibPhysics->ReleaseEntity(&object, true);
        physics::DestroyShape(box);
        physics::DestroyShape(floor);
        DestroyLibPhysics();
    }
};

struct tBulletScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btAxisSweep3 broadphase{btVector3(-512, -512, -512), btVector3(512, 512, 512)};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floor{btVector3(50.0f, 1.0f, 50.0f)};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    tBulletScene() {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.getSolverInfo().m_numIterations = 4;
        Add(&floor, btVector3(0.0f, -1.0f, 0.0f), 0.0f);
        for (int i = 0; i < BOX_COUNT; ++i) {
            const COORD3 p = BoxPosition(i);
            Add(&box, btVector3(p.x, p.y, p.z), 1.0f);
        }
    }
    ~tBulletScene() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    void Add(btCollisionShape* shape, const btVector3& position, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
};

void BM_StepThroughLibrary(benchmark::State& state) {
    for (auto _ : state) {
        tLayerScene scene;
        for (int frame = 0; frame < FRAMES; ++frame) gLibPhysics->Update(FRAME);
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

void BM_StepThroughBullet(benchmark::State& state) {
    for (auto _ : state) {
        tBulletScene scene;
        for (int frame = 0; frame < FRAMES; ++frame) scene.world.stepSimulation(FRAME, 0, FRAME);
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

void BM_RaysThroughKit(benchmark::State& state) {
    tLayerScene scene;
    for (int frame = 0; frame < 120; ++frame) gLibPhysics->Update(FRAME);
    physics::cWorld* world = physics::cWorld::Get();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < RAYS; ++i) {
            const COORD3 from = RayStart(i);
            physics::tRayHit hit;
            hits += world->CastRayClosest({from.x, from.y, from.z}, {from.x, -5.0f, from.z}, &hit);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * RAYS);
}

void BM_RaysThroughBullet(benchmark::State& state) {
    tBulletScene scene;
    for (int frame = 0; frame < 120; ++frame) scene.world.stepSimulation(FRAME, 0, FRAME);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < RAYS; ++i) {
            const COORD3 from = RayStart(i);
            const btVector3 start(from.x, from.y, from.z), end(from.x, -5.0f, from.z);
            btCollisionWorld::ClosestRayResultCallback callback(start, end);
            scene.world.rayTest(start, end, callback);
            hits += callback.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * RAYS);
}

BENCHMARK(BM_StepThroughLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StepThroughBullet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RaysThroughKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaysThroughBullet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
