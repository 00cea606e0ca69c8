// What pushable motion costs: a world with a floor, a ramp and a step stepped for 600 frames while 50
// pushables are pushed across it (four ground probes each a frame, cast into that world), side by side
// in each iteration with the same world stepped while the 50 stand parked. Reports milliseconds per
// frame both ways and their ratio: the share of the motion code.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "library/renderlib/common/model.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

constexpr int32_t PUSHABLES = 50;
// 600 frames of 1/30 s are 20 s, and at PUSH_SPEED that is 30 m. The pushers therefore go from z =
// -10 to z = 20, over the ramp around z = 5 and past the edge of the step at z = 15. A shorter run
// or a slower push could miss the step.
constexpr int32_t FRAMES = 600;
constexpr float FRAME = 1.0f / 30.0f;
constexpr float PUSH_SPEED = 1.5f;  // metres a second along +z

// The ground probes go into the bench's world; each pusher's hand walks along +z at its own x.
class cWorldServices : public cPushableServices, public cPlayerWeaponServices {
public:
    // Every actor counts as pushing for the whole run, so no player input has to be simulated.
    bool IsPushing(const cGameActor&) override { return true; }
    // The hand is 1 m above the actor's position, the same height as the handle hardpoint that the
    // benchmark gives the cart.
    COORD3 GetHandPosition(const cGameActor& actor) override {
        return GetActorPosition(actor) + COORD3{0.0f, 1.0f, 0.0f};
    }
    COORD3 GetActorPosition(const cGameActor& actor) override {
        const int32_t lane = actor.mIndex;
        // Lanes are 2 m apart: index 0 walks at x = -50 and index 49 at x = 48, both within the
        // floor's 60 m half width. All pushers share mTravel, so they advance in one line.
        return {static_cast<float>(lane) * 2.0f - 50.0f, 0.0f, mTravel - 10.0f};
    }
    // Returns false with no world or no hit, and then leaves fraction and normal as the caller had
    // them; they are valid only after true.
    bool CastGround(const COORD3& from, const COORD3& to, float& fraction, COORD3& normal) override {
        physics::tRayHit hit;
        if (mWorld == nullptr || !mWorld->CastRayClosest({from.x, from.y, from.z}, {to.x, to.y, to.z}, &hit))
            return false;
        fraction = hit.fraction;
        normal = {hit.normal.x, hit.normal.y, hit.normal.z};
        return true;
    }
    // Borrowed, not owned. StepWorld sets it for the length of one run and clears it afterwards,
    // so a cast between runs finds no world instead of a destroyed one.
    physics::cWorld* mWorld = nullptr;
    float mTravel = 0.0f;
};

// Adds a box with the given half extents, turned by pitch radians about the x axis. The shape is
// appended to shapes and the body is returned; the caller must destroy both, the body before its
// shape.
physics::cBody* AddFixedBox(physics::cWorld& world, std::vector<physics::cShape*>& shapes, const physics::tVector& half,
                            const physics::tVector& at, float pitch) {
    shapes.push_back(physics::CreateBoxShape(half));
    physics::tBodyInfo info;
    info.shape = shapes.back();
    info.transform.position = at;
    // A unit quaternion holds the sine and cosine of half the angle. The ramp's 0.12 rad gives
    // about (0.06, 0, 0, 0.998), and a pitch of 0 gives the identity.
    const float s = std::sin(pitch * 0.5f);
    info.transform.rotation = {s, 0.0f, 0.0f, std::cos(pitch * 0.5f)};
    physics::cBody* body = physics::CreateBody(info);
    world.AddBodies(&body, 1);
    return body;
}

// Builds a fresh world, times FRAMES steps of it and returns the seconds. Building and teardown
// lie outside the clock. A world that cannot be created returns 0, which adds nothing to the
// caller's sum.
double StepWorld(bool pushing, std::vector<std::unique_ptr<cPushable>>& pushables,
                 std::vector<std::unique_ptr<cPlayerActor>>& pushers, cWorldServices& services) {
    physics::cWorld* world = physics::cWorld::Create(physics::tWorldInfo{});
    if (world == nullptr) return 0.0;
    services.mWorld = world;
    // Back to the start line, since the same services object is reused and the previous pushed run
    // left it 30 m further on.
    services.mTravel = 0.0f;
    std::vector<physics::cShape*> shapes;
    std::vector<physics::cBody*> bodies;
    // The floor, a gentle ramp 5 m on, and a 0.2 m step 15 m on.
    bodies.push_back(AddFixedBox(*world, shapes, {60.0f, 1.0f, 60.0f}, {0.0f, -1.0f, 0.0f}, 0.0f));
    bodies.push_back(AddFixedBox(*world, shapes, {60.0f, 0.2f, 3.0f}, {0.0f, 0.0f, 5.0f}, 0.12f));
    bodies.push_back(AddFixedBox(*world, shapes, {60.0f, 0.1f, 30.0f}, {0.0f, 0.1f, 45.0f}, 0.0f));
    using tClock = std::chrono::steady_clock;
    const tClock::time_point start = tClock::now();
    for (int32_t frame = 0; frame < FRAMES; ++frame) {
        world->Step(FRAME);
        // The parked run pays for Step alone. The difference between the two runs is thus the
        // placement of the pushables together with the ray casts it makes.
        if (!pushing) continue;
        services.mTravel += PUSH_SPEED * FRAME;
        // Pushable i goes with pusher i. The bound is the real size, because the set-up loop may
        // stop early; it adds to both vectors together, so their lengths agree.
        for (size_t i = 0; i < pushables.size(); ++i) pushables[i]->PlaceForPusher(FRAME, *pushers[i]);
    }
    const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
    // The world goes first, while its bodies still exist, then the bodies, and the shapes last
    // because the bodies refer to them.
    physics::cWorld::Destroy();
    for (physics::cBody* body : bodies) physics::DestroyBody(body);
    for (physics::cShape* shape : shapes) physics::DestroyShape(shape);
    services.mWorld = nullptr;
    return seconds;
}

void BM_FiftyPushablesAgainstParked(benchmark::State& state) {
    auto manager = std::make_unique<cEnvironmentManager>(nullptr);
    cWorldServices services;
    // One local object serves both interfaces through global registration, so both pointers have
    // to be cleared again before this function returns.
    SetPushableServices(&services);
    SetPlayerWeaponServices(&services);
    cPushableItem item;
    item.mPushableType = 1;
    // A cart's handle and wheel hardpoints.
    tModelLocator locators[5];
    const int32_t types[5] = {cPushable::LOCATOR_HANDLE, cPushable::LOCATOR_LEFT_FRONT, cPushable::LOCATOR_RIGHT_FRONT,
                              cPushable::LOCATOR_LEFT_BACK, cPushable::LOCATOR_RIGHT_BACK};
    const COORD3 places[5] = {
        {0.0f, 1.0f, -0.5f}, {-0.4f, 0.0f, 1.0f}, {0.4f, 0.0f, 1.0f}, {-0.4f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}};
    for (int32_t i = 0; i < 5; ++i) {
        locators[i].mType = types[i];
        // Only the first locator, the handle, carries a name hash; the four wheels are told apart
        // by their type alone.
        locators[i].mNameHash = i == 0 ? cPushable::HANDLE_INDEX : 0;
        locators[i].mTranslation = places[i];
        locators[i].mBone = -1;
    }
    cModel model(1, 0);
    model.SetLocators(locators, 5);
    std::vector<std::unique_ptr<cTransModel>> instances;
    std::vector<std::unique_ptr<cPushable>> pushables;
    std::vector<std::unique_ptr<cPlayerActor>> pushers;
    for (int32_t i = 0; i < PUSHABLES; ++i) {
        tDynamicPropParams params;
        params.mItem = &item;
        params.mName = "UtilityCart";
        cDynamicProp* prop = manager->CreateDynamicProp(params);
        if (prop == nullptr) break;
        // The bench supplies the model instance itself, so it also sets the ready flag by hand.
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        instances.push_back(std::make_unique<cTransModel>(&model));
        // The prop gets a plain pointer while the instances vector keeps ownership, so the pointer
        // must be cleared before the instances go.
        prop->mModelInstance = instances.back().get();
        pushables.push_back(std::make_unique<cPushable>(prop));
        pushables.back()->SetItemDefinition(&item);
        pushers.push_back(std::make_unique<cPlayerActor>(nullptr, 0, 0));
        // The index selects the lane in GetActorPosition; without distinct values all pushers
        // would walk on one line.
        pushers.back()->mIndex = i;
    }
    double pushedSeconds = 0.0;
    double parkedSeconds = 0.0;
    for (auto _ : state) {
        pushedSeconds += StepWorld(true, pushables, pushers, services);
        parkedSeconds += StepWorld(false, pushables, pushers, services);
    }
    // Frames per way, not in total: three iterations give 1800 pushed and 1800 parked frames.
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["pushed_ms_per_frame"] = pushedSeconds * 1e3 / frames;
    state.counters["parked_ms_per_frame"] = parkedSeconds * 1e3 / frames;
    state.counters["ratio_pushed_to_parked"] = parkedSeconds > 0.0 ? pushedSeconds / parkedSeconds : 0.0;
    // This order matters. The props let go of the instances they do not own, the pushables go
    // while their props still exist, and then the manager goes. The reset is explicit because
    // item, whose address the props were given, was declared after the manager and would otherwise
    // be destroyed first.
    for (auto& pushable : pushables) pushable->GetOwner()->mModelInstance = nullptr;
    pushables.clear();
    manager.reset();
    SetPlayerWeaponServices(nullptr);
    SetPushableServices(nullptr);
}
BENCHMARK(BM_FiftyPushablesAgainstParked)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
