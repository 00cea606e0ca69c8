// A floor with 500 boxes stepped for 600 frames and 10,000 rays cast into it, once through the game's
// physics library and kit, once through Bullet directly: the difference is the cost of our layers.
// Then a world built and emptied one body at a time, through the kit and through Bullet side by side
// in each iteration: the cost of an add and of a removal must not grow with the world around it.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"

namespace {

constexpr int BOX_COUNT = 500;
constexpr int FRAMES = 600;
constexpr int RAYS = 10000;
// 600 frames of a sixtieth of a second make 10 simulated seconds.
constexpr float FRAME = 1.0f / 60.0f;

// Five layers of 10 by 10 boxes, 1.2 apart sideways and 1.1 in height, so the one-metre boxes
// start without touching. Box 234 goes to x = 4 * 1.2 - 6 = -1.2, y = 1 + 2 * 1.1 = 3.2, z = 3 *
// 1.2 - 6 = -2.4. The floor's top is at 0, so the lowest layer begins half a metre above it and
// falls.
COORD3 BoxPosition(int i) {
    return COORD3(static_cast<float>(i % 10) * 1.2f - 6.0f, 1.0f + static_cast<float>(i / 100) * 1.1f,
                  static_cast<float>((i / 10) % 10) * 1.2f - 6.0f);
}
// A grid of 100 by 100 starts, 0.12 apart, from -6 to 5.88 on both axes. The rays go straight down
// from 20 to -5 and the floor reaches 50 each way, so a ray that misses the boxes still meets the
// floor.
COORD3 RayStart(int i) {
    return COORD3(static_cast<float>(i % 100) * 0.12f - 6.0f, 20.0f, static_cast<float>(i / 100) * 0.12f - 6.0f);
}

// Works through the global gLibPhysics, which the constructor creates and the destructor destroys,
// so only one such scene may exist at a time.
struct tLayerScene {
    physics::cShape* floor = nullptr;
    physics::cShape* box = nullptr;
    // Sized in full at the start because the library is given the address of each element; growing
    // the vector later would move them. Element 0 is the floor and box i uses element i + 1.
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
        // The bodies are released before the shapes they share, and the library is destroyed only
        // when nothing made through it is left.
        for (cPhysicsObject& object : objects) gLibPhysics->ReleaseEntity(&object, true);
        physics::DestroyShape(box);
        physics::DestroyShape(floor);
        DestroyLibPhysics();
    }
};

// The world refers to the four members above it, so they must be declared, and thus constructed,
// before it. The bodies are declared last and die first, which is why the destructor takes them
// out of the world beforehand.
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
        // Bullet's default is 10 iterations. The count sets much of the cost of a step, so
        // changing it shifts the comparison with the library.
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
        // With mass 0 the inertia stays zero and Bullet treats the body as static, which is how
        // the floor is added.
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        // There is no motion state, so the body takes its starting place from this transform,
        // which must be set before the body is constructed.
        info.m_startWorldTransform.setOrigin(position);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
};

void BM_StepThroughLibrary(benchmark::State& state) {
    for (auto _ : state) {
        // A new scene for each iteration, so every run starts from the same boxes in the air.
        // Building and destroying it falls within the measured time, here and in the Bullet
        // version.
        tLayerScene scene;
        for (int frame = 0; frame < FRAMES; ++frame) gLibPhysics->Update(FRAME);
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

void BM_StepThroughBullet(benchmark::State& state) {
    for (auto _ : state) {
        tBulletScene scene;
        // With 0 substeps allowed, Bullet advances by exactly the time passed in, one step per
        // call, and does not divide it into fixed steps of its own.
        for (int frame = 0; frame < FRAMES; ++frame) scene.world.stepSimulation(FRAME, 0, FRAME);
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

void BM_RaysThroughKit(benchmark::State& state) {
    tLayerScene scene;
    // Two simulated seconds let the boxes fall before the timing starts. The world is not stepped
    // after that, so each iteration casts the same rays into the same scene.
    for (int frame = 0; frame < 120; ++frame) gLibPhysics->Update(FRAME);
    // The rays go straight to the kit's world; the library only builds and steps the scene.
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
            // The callback remembers the closest hit so far and uses it to cut the ray short, so
            // each ray needs a new one.
            btCollisionWorld::ClosestRayResultCallback callback(start, end);
            scene.world.rayTest(start, end, callback);
            hits += callback.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * RAYS);
}

// Boxes at rest on a floor, a given number to a spot (stacked into each other past the first), the
// spots on a grid: each add makes a pair with the floor and with the boxes of its spot.
COORD3 SpotPosition(int i, int perSpot) {
    constexpr int SIDE = 64;
    constexpr float SPACING = 1.5f;
    // Boxes that share a spot are consecutive and each sits 0.1 above the last. With 8 to a spot,
    // box 17 is the second at spot 2: x = 2 * 1.5 - 48 = -45, y = 0.6, z = -48. Spots are 1.5
    // apart, so boxes of different spots do not overlap. The largest case, 4,000 spots, ends in
    // row 62 at z = 45, still over the floor.
    const int spot = i / perSpot;
    return COORD3(static_cast<float>(spot % SIDE) * SPACING - 48.0f, 0.5f + 0.1f * static_cast<float>(i % perSpot),
                  static_cast<float>(spot / SIDE) * SPACING - 48.0f);
}

using tClock = std::chrono::steady_clock;
double SecondsSince(tClock::time_point start) { return std::chrono::duration<double>(tClock::now() - start).count(); }

// Seconds for all bodies of a build, and in BM_BuildOneBodyAtATime summed over the iterations too;
// they are divided by the number of bodies only when reported.
struct tBuildTimes {
    double adds = 0.0;
    double removes = 0.0;
    // Bullet alone: the first contacts of the pairs made, which the kit finds as each body goes in
    // and Bullet at its next step; a collision of the pairs alone, so that both did the same work.
    double contacts = 0.0;
};

tBuildTimes BuildThroughKit(int count, int perSpot) {
    physics::cWorld* world = physics::cWorld::Create(physics::tWorldInfo{});
    physics::cShape* floorShape = physics::CreateBoxShape({50.0f, 1.0f, 50.0f});
    physics::cShape* boxShape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    physics::tBodyInfo info;
    info.shape = floorShape;
    info.transform.position = {0.0f, -1.0f, 0.0f};
    physics::cBody* floor = physics::CreateBody(info);
    // The floor is in before the clock starts, so its own add is not counted and the boxes find it
    // there.
    world->AddBodies(&floor, 1);
    std::vector<physics::cBody*> bodies;
    // The same info is reused: what is not set again here carries over from the floor to the
    // boxes.
    info.shape = boxShape;
    info.motion = physics::eMotion::DYNAMIC;
    info.mass = 1.0f;
    for (int i = 0; i < count; ++i) {
        const COORD3 p = SpotPosition(i, perSpot);
        info.transform.position = {p.x, p.y, p.z};
        // All bodies are created ahead of the timing, so the measured loops hold nothing but adds
        // and removals.
        bodies.push_back(physics::CreateBody(info));
    }
    tBuildTimes times;
    tClock::time_point start = tClock::now();
    // One call for each body, on purpose: a single call with the whole list would not show what
    // one add costs as the world fills.
    for (physics::cBody* body : bodies) world->AddBodies(&body, 1);
    times.adds = SecondsSince(start);
    start = tClock::now();
    for (physics::cBody* body : bodies) world->RemoveBodies(&body, 1);
    times.removes = SecondsSince(start);
    world->RemoveBodies(&floor, 1);
    // The world goes once it is empty, then the bodies, and the two shapes last because the bodies
    // share them.
    physics::cWorld::Destroy();
    for (physics::cBody* body : bodies) physics::DestroyBody(body);
    physics::DestroyBody(floor);
    physics::DestroyShape(boxShape);
    physics::DestroyShape(floorShape);
    return times;
}

tBuildTimes BuildThroughBullet(int count, int perSpot) {
    // The same declaration order as in tBulletScene, for the same reason: the world refers to the
    // objects above it, and the bodies are removed from it before they are destroyed.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btAxisSweep3 broadphase(btVector3(-512, -512, -512), btVector3(512, 512, 512));
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btBoxShape floorShape(btVector3(50.0f, 1.0f, 50.0f));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0f, nullptr, &floorShape);
    floorInfo.m_startWorldTransform.setOrigin(btVector3(0.0f, -1.0f, 0.0f));
    btRigidBody floor(floorInfo);
    world.addRigidBody(&floor);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btVector3 inertia(0, 0, 0);
    boxShape.calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < count; ++i) {
        const COORD3 p = SpotPosition(i, perSpot);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        bodies.push_back(std::make_unique<btRigidBody>(info));
    }
    tBuildTimes times;
    tClock::time_point start = tClock::now();
    for (auto& body : bodies) world.addRigidBody(body.get());
    times.adds = SecondsSince(start);
    start = tClock::now();
    // Runs collision detection on the pairs the adds have made, without moving or solving
    // anything. It has to come between the adds and the removals, since removing a body drops its
    // pairs.
    dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(), &dispatcher);
    times.contacts = SecondsSince(start);
    start = tClock::now();
    for (auto& body : bodies) world.removeRigidBody(body.get());
    times.removes = SecondsSince(start);
    world.removeRigidBody(&floor);
    return times;
}

// Arguments: the number of boxes, and how many share a spot.
void BM_BuildOneBodyAtATime(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int perSpot = static_cast<int>(state.range(1));
    tBuildTimes kit, bullet;
    bool kitFirst = false;
    for (auto _ : state) {
        // Each goes first in turn, so that neither always meets the other's warm caches.
        kitFirst = !kitFirst;
        tBuildTimes first = kitFirst ? BuildThroughKit(count, perSpot) : BuildThroughBullet(count, perSpot);
        tBuildTimes second = kitFirst ? BuildThroughBullet(count, perSpot) : BuildThroughKit(count, perSpot);
        // The results come back in running order, and these references put them under the right
        // name whichever side ran first.
        tBuildTimes& kitTimes = kitFirst ? first : second;
        tBuildTimes& bulletTimes = kitFirst ? second : first;
        kit.adds += kitTimes.adds;
        kit.removes += kitTimes.removes;
        bullet.adds += bulletTimes.adds;
        bullet.removes += bulletTimes.removes;
        bullet.contacts += bulletTimes.contacts;
    }
    // Total bodies over all iterations, so each counter is an average in microseconds: 6
    // iterations of 4,000 boxes are 24,000 bodies, and 0.048 s of adds comes to 2 us each.
    const double bodies = static_cast<double>(state.iterations()) * count;
    state.counters["kit_us_per_add"] = kit.adds * 1e6 / bodies;
    state.counters["bullet_us_per_add"] = bullet.adds * 1e6 / bodies;
    state.counters["add_ratio"] = bullet.adds > 0.0 ? kit.adds / bullet.adds : 0.0;
    state.counters["bullet_us_per_add_and_contacts"] = (bullet.adds + bullet.contacts) * 1e6 / bodies;
    // The ratio to judge the kit's add by, as its adds include the contacts; add_ratio sets them
    // against Bullet's adds without that work.
    state.counters["add_and_contacts_ratio"] = kit.adds / (bullet.adds + bullet.contacts);
    state.counters["kit_us_per_remove"] = kit.removes * 1e6 / bodies;
    state.counters["bullet_us_per_remove"] = bullet.removes * 1e6 / bodies;
    state.counters["remove_ratio"] = bullet.removes > 0.0 ? kit.removes / bullet.removes : 0.0;
}

// A single iteration is already 600 frames, enough to time. The ray benchmarks leave the number of
// iterations to the library.
BENCHMARK(BM_StepThroughLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StepThroughBullet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RaysThroughKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaysThroughBullet)->Unit(benchmark::kMillisecond);
// Going from 1,000 to 4,000 boxes at one to a spot shows whether the cost per body grows with the
// world. The third case keeps 4,000 boxes but crowds them onto 500 spots, which shows the cost of
// more pairs per body.
BENCHMARK(BM_BuildOneBodyAtATime)
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Args({4000, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
