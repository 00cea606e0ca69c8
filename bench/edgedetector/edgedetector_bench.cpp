// 150 zombies probing a street of steps, thin walls and platforms for ledges through the one edge
// detector of the level; then the nine-ray fan of a probe cast through the phantom, side by side with
// the same nine rays as separate world ray casts: the phantom's batch must not cost more than the rays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "bench/timesreporter.h"
#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/physics/zombieaabbphantom.h"

namespace {

// 50 obstacles of 3 m make a street of 150 m, so 150 zombies stand 1 m apart, three to an
// obstacle.
constexpr int32_t ZOMBIES = 150;
constexpr int32_t OBSTACLES = 50;
constexpr float OBSTACLE_WIDTH = 3.0f;
constexpr float FRONT = 0.9f;

// The street: a ground, and along it in turn a 1 m step, a thin wall to vault and a 0.5 m platform,
// each 3 m wide, their faces 0.9 m ahead of the zombies lined up on the pavement.
struct tStreet {
    std::unique_ptr<cPhysicsObjectFactory> objects;
    // The pair owns the object but not the shape, which is a plain pointer that the destructor
    // destroys by hand.
    std::vector<std::pair<std::unique_ptr<cPhysicsObject>, physics::cShape*>> bodies;
    cZombieAabbPhantom phantom;
    // The physics library comes first because Add creates its bodies through gLibPhysics. The
    // phantom is constructed last, when the whole street stands.
    tStreet() {
        CreateLibPhysics(0x1100000);
        gLibPhysics->Setup(false);
        objects = std::make_unique<cPhysicsObjectFactory>();
        SetPhysicsObjectFactory(objects.get());
        // The second argument is half the size: a centre at -0.5 with a half height of 0.5 puts
        // the top of the ground at y = 0, where the zombies stand.
        Add(COORD3(0.0f, -0.5f, 0.0f), COORD3(OBSTACLES * OBSTACLE_WIDTH, 0.5f, 20.0f));
        for (int32_t i = 0; i < OBSTACLES; ++i) {
            // Obstacle 0 is centred at x = -75 and obstacle 49 at x = 72, so the row covers -76.5
            // to 73.5.
            const float x = (static_cast<float>(i) - OBSTACLES * 0.5f) * OBSTACLE_WIDTH;
            // The remainder of i by 3 picks the obstacle: 0 is the step (1 m high, 3 m deep), 1
            // the wall (1 m high, 0.2 m deep), 2 the platform (0.5 m high, 3 m deep).
            const float height = i % 3 == 2 ? 0.5f : 1.0f;
            const float depth = i % 3 == 1 ? 0.2f : 3.0f;
            // Adding half the depth to FRONT keeps the near face at 0.9 whatever the depth: the
            // wall's centre is at 0.9 + 0.1 = 1.0.
            Add(COORD3(x, height * 0.5f, FRONT + depth * 0.5f),
                COORD3(OBSTACLE_WIDTH * 0.5f, height * 0.5f, depth * 0.5f));
        }
        phantom.Construct(nullptr);
    }
    // Takes things down in the reverse order of use: the bodies leave the world before their
    // shapes and objects are destroyed, and the global factory pointer is cleared before the
    // factory itself goes.
    ~tStreet() {
        for (auto& body : bodies) gLibPhysics->ReleaseEntity(body.first.get(), true);
        for (auto& body : bodies) physics::DestroyShape(body.second);
        bodies.clear();
        SetPhysicsObjectFactory(nullptr);
        objects.reset();
    }
    // Adds one fixed box. The body is given a plain pointer to the object, so the object is kept
    // in bodies until the body is released. Growth of the vector moves only the owning pointer,
    // and the object's address stays the same.
    void Add(const COORD3& centre, const COORD3& half) {
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        auto object = std::make_unique<cPhysicsObject>(cWorldPhysics::FLOOR_TYPE, 0x288DB3Eu, 0u);
        gLibPhysics->CreateRigidBody(shape, centre, QUAT(), MOTION_FIXED, 0.0f, object.get(), true, false);
        bodies.emplace_back(std::move(object), shape);
    }
    static tLedgeAgent Zombie(int32_t i) {
        tLedgeAgent agent;
        const float span = OBSTACLES * OBSTACLE_WIDTH;
        // With a span of 150 m, zombie 0 stands at x = -75.5 and each next one 1 m further along.
        // They all stand at z = 0, so the faces are FRONT ahead of them.
        agent.mPosition = COORD3((static_cast<float>(i) + 0.5f) * span / ZOMBIES - span * 0.5f - 1.0f, 0.0f, 0.0f);
        return agent;
    }
};

// Built on the first call and then shared by all the benches. Each bench calls it before its timed
// loop, so building the street is not measured.
tStreet& Street() {
    static tStreet street;
    return street;
}

const COORD3 AHEAD(0.0f, 0.0f, 1.0f);

void BM_FindLedgeFor150Zombies(benchmark::State& state) {
    tStreet& street = Street();
    int32_t found = 0;
    for (auto _ : state) {
        // Starting again on every iteration makes the "ledges" counter the number found in one
        // pass over the 150 zombies, however many iterations run.
        found = 0;
        for (int32_t i = 0; i < ZOMBIES; ++i) {
            tLedgeResult result;
            street.phantom.FindLedge(tStreet::Zombie(i), AHEAD, result);
            found += result.mValid;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["ledges"] = found;
}
// The summary prints these times as microseconds without converting them, so this unit and the
// text in main belong together.
BENCHMARK(BM_FindLedgeFor150Zombies)->Unit(benchmark::kMicrosecond);

void BM_FanThroughThePhantom(benchmark::State& state) {
    tStreet& street = Street();
    for (auto _ : state) {
        for (int32_t i = 0; i < ZOMBIES; ++i) {
            tLedgeAgent agent = tStreet::Zombie(i);
            agent.mKind = tLedgeAgent::KIND_ACTOR;  // the fan alone, without the foot probe
            tLedgeResult result;
            tLedgeEdge edge;
            // One phantom serves all the zombies, so its volume has to be set for this agent
            // before the scan casts through it. That cost is part of the measured fan.
            street.phantom.SetVolume(agent, AHEAD);
            street.phantom.ScanForEdge(agent, edge, AHEAD, result);
            benchmark::DoNotOptimize(result.mFanPoints[0]);
        }
    }
}
BENCHMARK(BM_FanThroughThePhantom)->Unit(benchmark::kMicrosecond);

void BM_FanAsSeparateWorldRays(benchmark::State& state) {
    // Called only for its effect: when this bench runs alone, nothing else has created the world
    // or set the factory that the next line asks for.
    Street();
    cPhysicsObject* filter = GetPhysicsObjectFactory()->GetQueryFilter(QUERY_ACTOR_SIMPLE);
    for (auto _ : state) {
        for (int32_t i = 0; i < ZOMBIES; ++i) {
            // The raise, the ray count, the step and the length are the phantom's own constants,
            // so these rays follow its fan if the constants change.
            const COORD3 origin = tStreet::Zombie(i).mPosition + COORD3(0.0f, cZombieAabbPhantom::ORIGIN_RAISE, 0.0f);
            for (int32_t ray = 0; ray < cZombieAabbPhantom::FAN_RAYS; ++ray) {
                const float angle = cZombieAabbPhantom::FAN_STEP * static_cast<float>(ray);
                // A unit vector in the plane of up and ahead: ray 0 points straight ahead, and
                // each further ray is tilted up by one more FAN_STEP. The sine and cosine are
                // computed inside the timed loop and count towards the rays.
                const COORD3 direction(0.0f, std::sin(angle), std::cos(angle));
                cRayCastHit hit;
                WorldRayCast(filter, origin, origin + direction * cZombieAabbPhantom::PROBE_LENGTH, &hit);
                benchmark::DoNotOptimize(hit.mFraction);
            }
        }
    }
}
BENCHMARK(BM_FanAsSeparateWorldRays)->Unit(benchmark::kMicrosecond);

}  // namespace

// An iteration covers 150 probes, so 300 us would print as 2 us per probe. For the world rays that
// is the time of a whole fan of nine, not of one ray. The look-up names are the function names, as
// these benches are registered without Name().
int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& reporter) {
        const double ledges = reporter.GetTime("BM_FindLedgeFor150Zombies");
        const double phantom = reporter.GetTime("BM_FanThroughThePhantom");
        const double rays = reporter.GetTime("BM_FanAsSeparateWorldRays");
        if (ledges > 0.0) std::printf("FindLedge: %.2f us per probe\n", ledges / ZOMBIES);
        if (phantom > 0.0 && rays > 0.0) {
            std::printf("Nine-ray fan: %.2f us per probe through the phantom, %.2f us as world rays, ratio %.2f\n",
                        phantom / ZOMBIES, rays / ZOMBIES, phantom / rays);
        }
    });
}
