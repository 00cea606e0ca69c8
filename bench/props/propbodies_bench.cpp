// The cost of our layer over the physics kit for prop bodies: 500 dynamic props, each with a
// collision description of 1 to 8 box meshes, get their bodies and give them back, side by side in
// each iteration with the same bodies made and destroyed directly through the kit. Reports
// microseconds per prop both ways and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"

namespace {

// The count is not a multiple of MAX_MESHES: 62 full rounds of 1 to 8 meshes give 2232 bodies and
// the last four props add 1 + 2 + 3 + 4, so one pass handles 2242 bodies, about 4.5 per prop.
constexpr int32_t PROPS = 500;
constexpr int32_t MAX_MESHES = 8;

void BM_PropBodiesThroughOurLayerAndDirect(benchmark::State& state) {
    // Setup runs only when CreateLibPhysics has succeeded. Leaving here happens before any prop,
    // shape or manager exists, so there is nothing to give back.
    if (!CreateLibPhysics(0x1300000) || !gLibPhysics->Setup(false)) {
        state.SkipWithError("no physics world");
        return;
    }
    auto worldPhysics = std::make_unique<cWorldPhysics>();
    auto manager = std::make_unique<cEnvironmentManager>(nullptr);
    physics::cShape* box = physics::CreateBoxShape({0.25f, 0.25f, 0.25f});
    tCollisionShape shapes[MAX_MESHES];
    for (tCollisionShape& shape : shapes) shape.mShape = box;
    tCollisionDefinition definitions[MAX_MESHES];
    // Each definition is a longer prefix of the one shapes array: definitions[0] covers one mesh
    // and definitions[7] all eight. Since they refer to that array and to the shared box, both
    // must outlive the props that use them.
    for (int32_t i = 0; i < MAX_MESHES; ++i) definitions[i] = tCollisionDefinition{shapes, i + 1};
    std::vector<cDynamicProp*> props;
    for (int32_t i = 0; i < PROPS; ++i) {
        tDynamicPropParams params;
        params.mName = "Crate";
        // A grid of 25 columns and 20 rows, 2 m apart; prop 27 stands at x = 4, z = 2. The props'
        // boxes are 0.5 m wide, so neighbours do not touch.
        params.mPosition = COORD3(static_cast<float>(i % 25) * 2.0f, 1.0f, static_cast<float>(i / 25) * 2.0f);
        cDynamicProp* prop = manager->CreateDynamicProp(params);
        prop->mCollisionDef = &definitions[i % MAX_MESHES];
        props.push_back(prop);
    }
    physics::cWorld* world = physics::cWorld::Get();
    std::vector<physics::cBody*> bodies;
    double layerSeconds = 0.0;
    double directSeconds = 0.0;
    using tClock = std::chrono::steady_clock;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        for (cDynamicProp* prop : props) prop->CreateDynamicPhysics(nullptr, "Crate", 0, false);
        // Releasing in a second loop means all 500 props hold their bodies at once, as the direct
        // half below also does. The world is not stepped in between, so the time is that of making
        // and removing bodies and not of simulation.
        for (cDynamicProp* prop : props) prop->ReleasePhysicsAndEffects(nullptr, true);
        const tClock::time_point middle = tClock::now();
        for (int32_t i = 0; i < PROPS; ++i) {
            const COORD3& at = props[i]->mTransform->mPosition;
            // The bound is inclusive to match definitions[i % MAX_MESHES]: prop 10 has 10 % 8 = 2
            // and gets three bodies, for meshes 0, 1 and 2. Changing one side without the other
            // would make the ratio meaningless.
            for (int32_t mesh = 0; mesh <= i % MAX_MESHES; ++mesh) {
                physics::tBodyInfo info;
                info.shape = box;
                info.transform.position = physics::tVector{at.x, at.y, at.z};
                info.motion = physics::eMotion::DYNAMIC;
                info.mass = cDynamicProp::DEFAULT_BODY_MASS;
                physics::cBody* body = physics::CreateBody(info);
                world->AddBodies(&body, 1);
                bodies.push_back(body);
            }
        }
        for (physics::cBody* body : bodies) {
            // A body leaves the world before it is destroyed, so the world holds no pointer to a
            // dead body.
            world->RemoveBodies(&body, 1);
            physics::DestroyBody(body);
        }
        // Clearing keeps the vector's capacity, so after the first iteration push_back no longer
        // allocates inside the timed part.
        bodies.clear();
        const tClock::time_point end = tClock::now();
        layerSeconds += std::chrono::duration<double>(middle - start).count();
        directSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // The divisor counts props, not bodies, so both results are the cost of an average prop with
    // its 4.5 bodies.
    const double made = static_cast<double>(state.iterations()) * PROPS;
    state.counters["layer_us_per_prop"] = layerSeconds * 1e6 / made;
    state.counters["direct_us_per_prop"] = directSeconds * 1e6 / made;
    state.counters["ratio_layer_to_direct"] = directSeconds > 0.0 ? layerSeconds / directSeconds : 0.0;
    // The manager and worldPhysics were declared before the shape arrays, so scope exit would
    // destroy them after the arrays and after DestroyLibPhysics. The explicit resets take them
    // down while the box and the physics library still exist.
    manager.reset();
    worldPhysics.reset();
    physics::DestroyShape(box);
    DestroyLibPhysics();
}
BENCHMARK(BM_PropBodiesThroughOurLayerAndDirect)->Unit(benchmark::kMillisecond);

}  // namespace
