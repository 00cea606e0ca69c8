// Decoding a 112-joint animation forward frame by frame through a decompression buffer, side by side
// with sampling the same motion from an uncompressed array of keys (every joint's quaternion and the
// root's translation at every frame, blended the same way). Both report ns per joint and frame; the
// ratio is the decoder's time over the array's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/render/benchclock.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Encodes one synthetic animation, then plays it twice in each benchmark iteration: through a
// decompression buffer, and by blending raw keys. Both halves sample the same instants and write
// into the same array of joint transforms. The benchmark's own time covers the two together, so
// each half is clocked separately into its own total, from which the counters are worked out after
// the loop.
constexpr int32_t JOINTS = 112;
constexpr int32_t FRAMES = 240;
constexpr float RATE = 30.0f;
constexpr uint32_t SKELETON_KEY = 0x0B0E0112u;

void AnimationDecodeAgainstKeyArray(benchmark::State& state) {
    // The skeleton key and joint count must be the ones given to MakeChainChannelInfo below, since
    // the decoder is handed the animation and the description as a pair.
    const renderdata::tAnimationFile file = renderdata::MakeChainAnimation(SKELETON_KEY, JOINTS, FRAMES, RATE);
    renderdata::tBytes bytes;
    std::vector<renderdata::tAnimTrackFile> keys;
    const renderdata::tBytes descriptionBytes = renderdata::MakeChainChannelInfo(SKELETON_KEY, JOINTS);
    tAnimation animation;
    tAnimChannelInfo description;
    // MakeAnimation has to come first, as it fills the bytes that Read parses; the chain stops at
    // the first failure, so nothing is read after a failed encode.
    if (!renderdata::MakeAnimation(file, &bytes, &keys) ||
        !tAnimation::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &animation) ||
        !tAnimChannelInfo::Read(descriptionBytes.data(), static_cast<uint32_t>(descriptionBytes.size()),
                                &description)) {
        state.SkipWithError("the animation does not encode");
        return;
    }
    cAnimDecompressionBufferManager manager;
    manager.CreateReservedPool(description, 1);
    cAnimDecompressionBuffer* buffer = manager.Acquire(description);
    if (buffer == nullptr) {
        state.SkipWithError("no buffer");
        return;
    }
    // The uncompressed keys: the values the decoder holds, one record per frame and track.
    struct tArrayTrack {
        uint8_t mJoint;
        bool mRotation;
        std::vector<float> mValues;  // 4 floats a frame (translations leave the fourth 0)
    };
    std::vector<tArrayTrack> tracks;
    for (const renderdata::tAnimTrackFile& track : keys) {
        tArrayTrack array{track.mJoint, track.mType == ANIM_TRACK_ROTATION, {}};
        // Keys are laid end to end, four floats each, so frame 10 of a track starts at index 40.
        // The sampling loop relies on this.
        for (const renderdata::tAnimKeyFile& key : track.mKeys)
            for (int32_t i = 0; i < 4; ++i) array.mValues.push_back(key.mValue[i]);
        tracks.push_back(std::move(array));
    }
    std::vector<TRANSFORM> joints(JOINTS);
    const tAnimDecodeTarget target{joints.data(), JOINTS, nullptr};
    constexpr int32_t STEPS_PER_FRAME = 2;  // a 60 Hz game playing 30 Hz keys
    // 239 intervals of two steps make 478. Both loops include the last step, so a pass takes 479
    // samples and ends exactly on frame 239.
    const int32_t steps = (FRAMES - 1) * STEPS_PER_FRAME;
    double decodeSeconds = 0.0, arraySeconds = 0.0;
    int64_t refused = 0;
    for (auto _ : state) {
        // The previous iteration left the decoder at the end of the motion; each pass has to start
        // again from time 0 to run forward. This stays outside the clock.
        buffer->ResetDecoder();
        auto begin = std::chrono::steady_clock::now();
        // Times are in seconds: step 3 is 3 / 60 = 0.05 s, which the array half below reaches as
        // position 1.5.
        for (int32_t step = 0; step <= steps; ++step)
            if (!buffer->Decode(description, animation, target, static_cast<float>(step) / (RATE * STEPS_PER_FRAME)))
                ++refused;
        benchmark::DoNotOptimize(joints.data());
        decodeSeconds += Seconds(begin);

        begin = std::chrono::steady_clock::now();
        for (int32_t step = 0; step <= steps; ++step) {
            const float position = static_cast<float>(step) / STEPS_PER_FRAME;
            // The left key stops at frame 238 because the blend also reads the key after it. At
            // the last step position is 239, so frame is 238 and u is 1, which yields key 239
            // without reading past the end.
            const int32_t frame =
                static_cast<int32_t>(position) < FRAMES - 1 ? static_cast<int32_t>(position) : FRAMES - 2;
            const float u = position - static_cast<float>(frame);
            for (const tArrayTrack& track : tracks) {
                const float* l = &track.mValues[4 * static_cast<size_t>(frame)];
                const float* r = l + 4;
                float q[4];
                for (int32_t i = 0; i < 4; ++i) q[i] = l[i] + u * (r[i] - l[i]);
                TRANSFORM& joint = joints[track.mJoint];
                if (track.mRotation) {
                    // One step towards unit length without a square root: 1 / sqrt(n) is close to
                    // 1 - (n - 1) / 2 when n is near 1. A squared length of 0.98 gives a factor of
                    // 1.01 and a length of about 0.9999.
                    const float factor = 1.0f - (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] - 1.0f) * 0.5f;
                    joint.mRotation = {q[0] * factor, q[1] * factor, q[2] * factor, q[3] * factor};
                } else {
                    joint.mTranslation = {q[0], q[1], q[2]};
                }
            }
        }
        benchmark::DoNotOptimize(joints.data());
        arraySeconds += Seconds(begin);
    }
    manager.Release(buffer);
    if (refused > 0) state.SkipWithError("the decoder refused the animation");
    // Each of the 479 steps counts as a frame here, so one iteration adds 479 * 112 = 53648
    // samples.
    const double samples = static_cast<double>(steps + 1) * JOINTS * static_cast<double>(state.iterations());
    state.counters["decode ns/joint/frame"] = decodeSeconds * 1.0e9 / samples;
    state.counters["array ns/joint/frame"] = arraySeconds * 1.0e9 / samples;
    if (arraySeconds > 0.0) state.counters["ratio"] = decodeSeconds / arraySeconds;
    state.counters["compressed bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(AnimationDecodeAgainstKeyArray)->Unit(benchmark::kMillisecond);

}  // namespace
