// The player interface's own cost: every action record and both sticks of all sixteen slots, read
// from sixteen pads playing a scripted pattern, for 100,000 frames. Side by side in the same run, a
// plain loop reads the same 1,520 cController::GetDigital values into a flat array. Both report
// microseconds per frame, and "ratio" is the interface's time over the plain loop's: the cost of the
// windows, claims, thresholds and sticks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/testinputdevice.h"

namespace {

constexpr int32_t FRAMES = 100000;
constexpr float FRAME_SECONDS = 1.0f / 30.0f;
constexpr int32_t SLOTS = cPlayerInterface::NUM_PLAYER_SLOTS;
constexpr int32_t ACTIONS = cPlayerInterface::NUM_ACTIONS;
constexpr int32_t BUTTONS[] = {BUTTON_1, BUTTON_2, BUTTON_3, BUTTON_4, BUTTON_L1, BUTTON_R1, BUTTON_L2, BUTTON_R2};

// Every command of the action table on one of the eight buttons, and the move stick.
std::string MakeControlMap() {
    std::string map;
    for (int32_t action = 0; action < ACTIONS; ++action) {
        const int32_t command = gPlayerActions[action].mCommand;
        if (command == COMMAND_NO_COMMAND) continue;
        static const char* const names[] = {"BUTTON_1", "BUTTON_2", "BUTTON_3", "BUTTON_4",
                                            "BUTTON_L1", "BUTTON_R1", "BUTTON_L2", "BUTTON_R2"};
        map += std::string(GetControlActionName(command)) + "( " + names[action % 8] + ", held, NONE, none, none)\n";
    }
    map += "COMMAND_PLAYER_X( LEFT_THUMBSTICK_X, held, NONE, none, none)\n";
    map += "COMMAND_PLAYER_Y( LEFT_THUMBSTICK_Y, held, NONE, none, none)\n";
    map += "COMMAND_PLAYER_RUN_MAG( LEFT_THUMBSTICK_MAG, held, NONE, none, none)\n";
    return map;
}

// The pattern: each pad holds a different button for a few frames and swings its stick.
void PlayPattern(cTestInputDevice* pads, int32_t frame) {
    for (int32_t slot = 0; slot < SLOTS; ++slot) {
        const int32_t step = (frame + slot * 3) / 4;
        for (int32_t b = 0; b < 8; ++b) pads[slot].Set(BUTTONS[b], b == step % 8 ? 1.0f : 0.0f);
        const float x = (step % 5) * 0.25f - 0.5f;
        pads[slot].Set(LEFT_THUMBSTICK_X, x);
        pads[slot].Set(LEFT_THUMBSTICK_Y, -x);
        pads[slot].Set(LEFT_THUMBSTICK_MAG, step % 3 == 0 ? 0.0f : 0.8f);
    }
    cController::Update(nullptr);
}

void BM_PlayerInterfaceAgainstAPlainLoop(benchmark::State& state) {
    gFinal = 1;
    InitThreads();
    cController::Init(NUM_CONTROL_ACTIONS, GetControlActionMask, GetControlActionName);
    cController::mControllerUpdateMutex.Lock();
    auto pads = std::make_unique<cTestInputDevice[]>(SLOTS);
    const std::string map = MakeControlMap();
    for (int32_t slot = 0; slot < SLOTS; ++slot) {
        cController::SetDeviceInSlot(slot, &pads[slot]);
        cController::LoadControlMap(slot, map.c_str());
    }
    cController::SetState(1);
    auto input = std::make_unique<cPlayerInterface>();
    auto flat = std::make_unique<bool[]>(SLOTS * ACTIONS);

    double interfaceSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        float now = 0.0f;
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            PlayPattern(pads.get(), frame);
            const auto start = std::chrono::steady_clock::now();
            now += FRAME_SECONDS;
            input->SetNow(now);
            for (int32_t slot = 0; slot < SLOTS; ++slot) {
                for (int32_t action = 0; action < ACTIONS; ++action) input->UpdateAction(slot, action, FRAME_SECONDS);
                input->UpdateMoveStick(slot, FRAME_SECONDS, false);
                input->UpdateLookStick(slot, FRAME_SECONDS, false);
            }
            benchmark::ClobberMemory();
            const auto middle = std::chrono::steady_clock::now();
            for (int32_t slot = 0; slot < SLOTS; ++slot)
                for (int32_t action = 0; action < ACTIONS; ++action)
                    flat[slot * ACTIONS + action] = cController::GetDigital(gPlayerActions[action].mCommand, slot);
            benchmark::ClobberMemory();
            const auto end = std::chrono::steady_clock::now();
            interfaceSeconds += std::chrono::duration<double>(middle - start).count();
            plainSeconds += std::chrono::duration<double>(end - middle).count();
        }
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["interface_us_per_frame"] = interfaceSeconds * 1e6 / frames;
    state.counters["plain_us_per_frame"] = plainSeconds * 1e6 / frames;
    state.counters["ratio"] = plainSeconds > 0.0 ? interfaceSeconds / plainSeconds : 0.0;
    for (int32_t slot = 0; slot < SLOTS; ++slot) cController::SetDeviceInSlot(slot, nullptr);
    cController::mControllerUpdateMutex.Unlock();
    cController::Shutdown();
    ShutdownThreads();
}

}  // namespace

BENCHMARK(BM_PlayerInterfaceAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
