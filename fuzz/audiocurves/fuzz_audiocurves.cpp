// Fuzz target of the curve store: arbitrary bytes read as "curves.txt" (not terminated: every scan must
// stay within their length); every curve, ready or not, is evaluated through its sampled lookup and
// through a legacy lookup over a sweep of inputs, and every result must be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"

namespace {

bool Setup() {
    gAssertNoBreak = 1;
    gFinal = 1;  // nothing logged: the run is about the reading
    InitThreads();
    return true;
}

void Check(float value) {
    if (!std::isfinite(value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    const std::vector<char> text(data, data + size);
    cAudioCurveStore store;
    store.LoadText(text.empty() ? nullptr : text.data(), static_cast<int32_t>(text.size()));
    for (int32_t i = 0; i < store.GetCount(); ++i) {
        const tAudioSampledCurve* curve = store.GetCurve(i);
        const tAudioSampledCurve* found = nullptr;
        if (store.FindCurve(curve->mNameHash, &found) != 0 || found == nullptr) std::abort();
        cLegacyCurveLookup lookup;
        lookup.mCurveName = curve->mNameHash;
        lookup.mInputMin = 0.0f;
        lookup.mInputMax = 2.0f;
        lookup.mOutputMin = -1.0f;
        lookup.mOutputMax = 1.0f;
        for (int32_t step = -4; step <= 24; ++step) {
            const float x = static_cast<float>(step) / 16.0f;
            Check(SampledCurveLookup(*curve, x));
            float out = 0.0f;
            if (lookup.Lookup(&store, x * 2.0f, &out) == 0) Check(out);
        }
    }
    return 0;
}
