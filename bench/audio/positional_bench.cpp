// What one emitter's positional calculation costs: a six-channel emitter with all five distance curves
// (16 points each) moving round the listener, through the engine's full path into its play parameters,
// beside a plain reference in the same run that computes the same six channel distances and a stereo
// pan of the emitter. Counters: ns per call of both sides and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "library/audiolib/common/audioacoustics.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"

namespace {

using tClock = std::chrono::steady_clock;
constexpr int32_t POSITIONS = 64;
constexpr int32_t CHANNELS = 6;
// The order ties each name to a slot in emitter.mCurves. The same strings go into the curve text
// and into HashName, so a changed name has to change in this one place only.
const char* const CURVE_NAMES[cAudioEmitter::CURVES] = {"Volume", "Reverb", "LowPassDirect", "LowPassReverb",
                                                        "LowFrequency"};

std::string CurveText() {
    std::string text;
    for (int32_t c = 0; c < cAudioEmitter::CURVES; ++c) {
        // The declared point count has to match the inner loop, which writes 16 points.
        text += std::string("{\nName ") + CURVE_NAMES[c] + "\nPointCount 16\n";
        for (int32_t p = 0; p < 16; ++p) {
            const float x = static_cast<float>(p) / 15.0f;
            // Even curves fall as 1 - x * x and odd ones rise as x. At p = 6, x is 0.4, so an even
            // curve gives 0.84 and an odd one 0.4.
            const float y = c % 2 == 0 ? 1.0f - x * x : x;
            text += "Point " + std::to_string(x) + " " + std::to_string(y) + "\n";
        }
        text += "}\n";
    }
    return text;
}

void BM_CalculatePositionalBesideDistancesAndAStereoPan(benchmark::State& state) {
    if (GetCurrentThreadIndex() == -1) InitThreads();
    cAudioCurveStore curves;
    const std::string text = CurveText();
    curves.LoadText(text.data(), static_cast<int32_t>(text.size()));
    // The store and the world below are locals registered through global setters, so both are
    // unset at the end, before they are destroyed.
    SetAudioCurveStore(&curves);
    cSurroundEnvironmentManager world(8);
    SetRequestAcousticWorld(&world);
    cAudioEmitter emitter;
    emitter.mChannelCount = CHANNELS;
    emitter.mChannelRadius = 1.0f;
    emitter.mInnerRadius = 2.0f;
    emitter.mCurveDistanceScaler = 40.0f;
    emitter.mVelocity = COORD3(3.0f, 0.0f, 1.0f);
    // Angles in radians with 0 along +z, as the reference's sin for x and cos for z show. Channels
    // 2 and 3 share the straight-ahead direction.
    const float azimuths[CHANNELS] = {-0.52f, 0.52f, 0.0f, 0.0f, -1.9f, 1.9f};
    for (int32_t i = 0; i < CHANNELS; ++i) emitter.mAzimuths[i] = azimuths[i];
    for (int32_t c = 0; c < cAudioEmitter::CURVES; ++c) emitter.mCurves[c] = HashName(CURVE_NAMES[c]);
    COORD3 positions[POSITIONS];
    for (int32_t i = 0; i < POSITIONS; ++i) {
        // 64 steps of 0.098 make 6.272 radians, just short of a full turn, so the emitter circles
        // the origin once at radius 12 without visiting a point twice.
        const float angle = static_cast<float>(i) * 0.098f;
        positions[i] = COORD3(std::sin(angle) * 12.0f, 1.0f, std::cos(angle) * 12.0f);
    }
    cAudioPlayParams params;
    params.SetDopplerScaler(1.0f);
    tHWOcclusionState occlusion;
    double calcSeconds = 0.0, plainSeconds = 0.0;
    float sum = 0.0f;
    for (auto _ : state) {
        const auto t0 = tClock::now();
        for (const COORD3& position : positions) {
            // Only the position changes between calls. The parameters and the occlusion state are
            // reused, so each call starts from what the previous one left there.
            emitter.mPosition = position;
            CalculatePositional(emitter, params, occlusion);
            // Reading one matrix entry makes the result count towards sum, which is kept alive
            // after the timing.
            sum += params.mOutputMatrix[0];
        }
        const auto t1 = tClock::now();
        for (const COORD3& position : positions) {
            float gains[2] = {};
            for (int32_t c = 0; c < CHANNELS; ++c) {
                // The offset has length 1, matching mChannelRadius above, and the distance is
                // taken from the origin.
                const COORD3 channel(position.x + std::sin(azimuths[c]), position.y, position.z + std::cos(azimuths[c]));
                sum += std::sqrt(channel.x * channel.x + channel.y * channel.y + channel.z * channel.z);
            }
            // Maps the direction from -pi..pi onto 0..pi/2, so that cos and sin give a
            // constant-power pan. Straight ahead yields pi/4 and 0.707 on both sides; x = 12, z =
            // 0 yields about 1.178, with gains of about 0.38 and 0.92.
            const float pan = (std::atan2(position.x, position.z) / 3.14159265f + 1.0f) * 0.785398f;
            gains[0] = std::cos(pan);
            gains[1] = std::sin(pan);
            sum += gains[0] + gains[1];
        }
        const auto t2 = tClock::now();
        benchmark::DoNotOptimize(sum);
        calcSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // A call is one emitter position, with all six channels included.
    const double calls = static_cast<double>(state.iterations()) * POSITIONS;
    state.counters["calculate_ns"] = calcSeconds / calls * 1e9;
    state.counters["plain_ns"] = plainSeconds / calls * 1e9;
    state.counters["calculate_over_plain"] = plainSeconds > 0 ? calcSeconds / plainSeconds : 0.0;
    SetRequestAcousticWorld(nullptr);
    SetAudioCurveStore(nullptr);
}
BENCHMARK(BM_CalculatePositionalBesideDistancesAndAStereoPan)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
