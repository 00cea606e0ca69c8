// Fuzz target of the animated post-effect events reader: any bytes as an events file through the
// definition reader and the load-time checks, then every event read played (once through and held, up
// to the four slots), stopped part way and evaluated over a range of times before, during and after its
// tracks. Every value and the colour matrix must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/render/animatedpostfxmanager.h"

namespace {

using fuzzsupport::Check;

void CheckValuesFinite(const cAnimatedPostFXManager& manager) {
    for (int32_t v = 0; v < cAnimatedPostFXManager::NUM_FLOAT_VARIABLES; ++v) Check(std::isfinite(manager.GetFloat(v)));
    for (int32_t v = 0; v < cAnimatedPostFXManager::NUM_COORD3_VARIABLES; ++v) {
        const COORD3 value = manager.GetCOORD3(v);
        Check(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z));
    }
    MATRIX44 matrix;
    manager.BuildColourMatrix(matrix);
    for (float element : matrix.m) Check(std::isfinite(element));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    cAnimatedPostFXManager manager;
    manager.LoadText(text.data(), static_cast<int32_t>(size), "fuzz.txt");
    manager.UpdateForRender();

    int32_t handles[cAnimatedPostFXManager::NUM_SLOTS + 1] = {};
    const int32_t events = manager.GetEventCount();
    for (int32_t n = 0; n < events && n < 64; ++n) {
        const uint32_t name = manager.GetEventName(n);
        for (int32_t i = 0; i <= cAnimatedPostFXManager::NUM_SLOTS; ++i)
            handles[i] = i % 2 == 0 ? manager.PlayEvent(name) : manager.PlayEventHeld(name);
        for (float time = -1.0f; time < 12.0f; time += 0.25f) {
            manager.Evaluate(time);
            CheckValuesFinite(manager);
            if (time > 4.0f)
                for (int32_t handle : handles) manager.StopEvent(handle);
        }
        manager.StopAllEvents();
    }
    // Evaluations far out and a reload over events still playing.
    if (events > 0) manager.PlayEventHeld(manager.GetEventName(0));
    manager.Evaluate(1.0e30f);
    CheckValuesFinite(manager);
    manager.LoadText(text.data(), static_cast<int32_t>(size), "fuzz.txt");
    manager.Evaluate(0.5f);
    CheckValuesFinite(manager);
    return 0;
}
