// What the vehicle toolkit costs: a floor world stepped for 600 frames with 16 driven four-wheel
// vehicles built from one definition (the game's components on the kit's vehicle action), side by side
// in each iteration with the same 16 chassis as plain rigid bodies without the action. Reports
// milliseconds per frame both ways, their ratio, and the extra microseconds per vehicle and frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/physics/vehicle.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"

namespace {

constexpr int32_t VEHICLES = 16;
constexpr int32_t FRAMES = 600;
constexpr float FRAME = 1.0f / 30.0f;

void FillDefinition(cVehicleItem& item) {
    item.mNumberOfWheels = 4;
    item.mNumberOfWheelsPerAxle = 2;
    item.mGearsNumberOfGears = 4;
    for (int32_t g = 0; g < 4; ++g) item.mGearRatio[g] = 3.0f - 0.6f * static_cast<float>(g);
    for (tAxleSet& axle : item.mAxleSets) {
        axle.mSuspensionStrength = 40.0f;
        axle.mSuspensionDampingCompression = 3.0f;
        axle.mSuspensionDampingRelaxation = 3.0f;
        axle.mRadius = 0.35f;
        axle.mWheelsTorqueRatio = 0.25f;
        axle.mFriction = 1.5f;
        axle.mMaxFriction = 2.0f;
        axle.mViscosityFriction = 0.25f;
    }
    item.mAxleSets[0].mDoesWheelSteer = true;
    item.mSteeringMaxAngle = 30.0f;
}

// One world with a floor and 16 chassis in a row; with vehicles, each gets the kit vehicle and drives.
double StepWorld(bool withVehicles, const cVehicleItem& item, cEnvironmentManager& manager) {
    physics::cWorld* world = physics::cWorld::Create(physics::tWorldInfo{});
    if (world == nullptr) return 0.0;
    physics::cShape* floorShape = physics::CreateBoxShape({400.0f, 1.0f, 400.0f});
    physics::cShape* chassisShape = physics::CreateBoxShape({0.9f, 0.4f, 2.0f});
    physics::tBodyInfo floor;
    floor.shape = floorShape;
    // The floor is 1 m in half height, so its top lies at y = 0.
    floor.transform.position = {0.0f, -1.0f, 0.0f};
    physics::cBody* floorBody = physics::CreateBody(floor);
    world->AddBodies(&floorBody, 1);
    std::vector<physics::cBody*> bodies;
    // The objects are held by pointer, so their addresses stay the same while the vectors grow,
    // which matters for the kit vehicles handed to the world. At the end of the function the kits
    // go first, then the drivetrains, then the vehicles they were built from.
    std::vector<std::unique_ptr<cVehicle>> vehicles;
    std::vector<std::unique_ptr<tVehicleDrivetrain>> trains;
    std::vector<std::unique_ptr<physics::cVehicle>> kits;
    tWheelGeometry wheels[4];
    for (int32_t w = 0; w < 4; ++w) {
        // Bit 0 of w picks the side and w < 2 the front pair: wheel 0 is at (0.8, -0.2, 1.5) and
        // wheel 3 at (-0.8, -0.2, -1.5). The wheel bone hangs 0.3 m below its hardpoint.
        wheels[w].mHardPoint = COORD3((w & 1) != 0 ? -0.8f : 0.8f, -0.2f, w < 2 ? 1.5f : -1.5f);
        wheels[w].mBonePosition = wheels[w].mHardPoint + COORD3(0.0f, -0.3f, 0.0f);
    }
    for (int32_t i = 0; i < VEHICLES; ++i) {
        physics::tBodyInfo chassis;
        chassis.shape = chassisShape;
        chassis.motion = physics::eMotion::DYNAMIC;
        chassis.mass = 1200.0f;
        // The row runs from x = -40 to x = 35. A chassis is 1.8 m wide, which leaves 3.2 m between
        // neighbours. From y = 1 its underside is 0.6 m above the floor, and a wheel of radius
        // 0.35 centred at its bone position, y = 0.5, clears it by 0.15 m.
        chassis.transform.position = {static_cast<float>(i) * 5.0f - 40.0f, 1.0f, 0.0f};
        physics::cBody* body = physics::CreateBody(chassis);
        world->AddBodies(&body, 1);
        bodies.push_back(body);
        // The plain run stops here with the bare body, already in the world exactly as in the
        // vehicle run.
        if (!withVehicles) continue;
        tDynamicPropParams params;
        params.mItem = &item;
        // Each vehicle run asks the manager for 16 new props, 48 over the three iterations.
        vehicles.push_back(std::make_unique<cVehicle>(manager.CreateDynamicProp(params)));
        vehicles.back()->mItem = &item;
        trains.push_back(std::make_unique<tVehicleDrivetrain>());
        physics::tVehicleInfo info;
        BuildKitVehicle(*vehicles.back(), *trains.back(), info, COORD3(0.0f, -9.81f, 0.0f), item, wheels, 0);
        // BuildKitVehicle is not given the body, so the chassis is filled in here, before Create
        // reads the info.
        info.chassis = body;
        kits.emplace_back(physics::cVehicle::Create(info));
        physics::tDriverInputStatus status;
        status.accelerator = 0.8f;
        // Even vehicles steer one way and odd ones the other. The input is set once and holds for
        // all 600 frames, so no driver code runs inside the timed loop.
        status.steeringX = i % 2 == 0 ? 0.3f : -0.3f;
        kits.back()->SetDriverInputStatus(status);
        world->AddAction(kits.back().get());
    }
    using tClock = std::chrono::steady_clock;
    const tClock::time_point start = tClock::now();
    for (int32_t frame = 0; frame < FRAMES; ++frame) world->Step(FRAME);
    const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
    // The actions are taken out while both the world and the kit vehicles are alive. Then the
    // world goes, followed by the bodies and last the shapes they use.
    for (const auto& kit : kits) world->RemoveAction(kit.get());
    physics::cWorld::Destroy();
    for (physics::cBody* body : bodies) physics::DestroyBody(body);
    physics::DestroyBody(floorBody);
    physics::DestroyShape(chassisShape);
    physics::DestroyShape(floorShape);
    return seconds;
}

void BM_SixteenVehiclesAgainstPlainBodies(benchmark::State& state) {
    auto manager = std::make_unique<cEnvironmentManager>(nullptr);
    cVehicleItem item;
    FillDefinition(item);
    double vehicleSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state) {
        vehicleSeconds += StepWorld(true, item, *manager);
        plainSeconds += StepWorld(false, item, *manager);
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["vehicles_ms_per_frame"] = vehicleSeconds * 1e3 / frames;
    state.counters["plain_ms_per_frame"] = plainSeconds * 1e3 / frames;
    state.counters["ratio_vehicles_to_plain"] = plainSeconds > 0.0 ? vehicleSeconds / plainSeconds : 0.0;
    // The cost of the plain bodies is subtracted first. Three iterations make 1800 frames and
    // 28800 vehicle frames, so a difference of 0.288 s reads as 10 microseconds. Timing noise can
    // make a very small difference negative.
    state.counters["extra_us_per_vehicle_frame"] = (vehicleSeconds - plainSeconds) * 1e6 / (frames * VEHICLES);
    // Item was declared after the manager and would be destroyed before it; the reset removes the
    // props while the item they were created with still exists.
    manager.reset();
}
BENCHMARK(BM_SixteenVehiclesAgainstPlainBodies)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
