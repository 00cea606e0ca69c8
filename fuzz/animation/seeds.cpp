// Writes the seed corpus of the animation fuzz target: our encoder's animations (the sample walk, a
// chain of every length of mask, every track type, raw and packed, absolute and delta keys, one frame)
// each under the modes of the first byte.
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

// The values fill mValue from index 0 and the rest stay zero, so a key may give fewer than its
// array holds but must never give more.
renderdata::tAnimKeyFile Key(uint16_t frame, std::initializer_list<float> values) {
    renderdata::tAnimKeyFile key{frame, {}};
    int32_t i = 0;
    for (float value : values) key.mValue[i++] = value;
    return key;
}

}  // namespace

// Exits with 2 when there is no folder, 1 when any animation fails to encode or any seed fails to
// write, and 0 otherwise.
int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_animation_seeds");
    if (folder.empty()) return 2;
    std::vector<renderdata::tAnimationFile> files = {renderdata::SampleCharacterWalk(),
                                                     renderdata::MakeChainAnimation(5, 9, 12, 30.0f)};
    renderdata::tAnimationFile raw = renderdata::MakeChainAnimation(6, 3, 6, 15.0f);
    raw.mAbsoluteRotationsOnly = raw.mRawTranslationsOnly = raw.mStoreDataOffset = true;
    files.push_back(raw);
    renderdata::tAnimationFile every;
    every.mSkeletonKey = 7;
    every.mFrameRate = 2.0f;
    every.mNumFrames = 3;
    // Key frames ascend within each track and end at 2 at the latest, the last of the three frames
    // counted from 0.
    every.mTracks = {
        {0, ANIM_TRACK_RAW_TRANSLATION, {Key(0, {1, 2, 3}), Key(2, {3, 2, 1})}},
        {0,
         ANIM_TRACK_CAMERA,
         {Key(0, {0, 0, 0, 1, 0, 0, 0, 40}), Key(1, {0, 0.1f, 0, 0.995f, 1, 0, 0, 41}),
          Key(2, {0, 0, 0, 1, 3, 0, 0, 50})}},
        {1, ANIM_TRACK_AXIS_ANGLE, {Key(0, {0, 1, 0, 0.5f}), Key(2, {0, 1, 0, -2.0f})}},
        {2, ANIM_TRACK_CONSTANT_TRANSLATION, {Key(0, {0, 1, 0})}},
        {3, ANIM_TRACK_CONSTANT_ROTATION, {Key(0, {0, 0, 0, 1})}},
    };
    files.push_back(every);
    renderdata::tAnimationFile single = every;
    single.mNumFrames = 1;
    // Each track keeps only its first key, at frame 0. With one frame left, the keys at frames 1
    // and 2 would lie past the end.
    for (renderdata::tAnimTrackFile& track : single.mTracks) track.mKeys.resize(1);
    files.push_back(single);
    bool ok = true;
    for (size_t n = 0; n < files.size(); ++n) {
        renderdata::tBytes bytes;
        // The call stands left of "&& ok" so that it still runs after an earlier failure, while
        // one failure keeps ok false to the end.
        ok = renderdata::MakeAnimation(files[n], &bytes) && ok;
        // Gives modes 0, 3, 6, 9, 12 and 15, so each of the four low bits is seen both set and
        // clear. Five animations under six modes make 30 seeds.
        for (uint8_t mode = 0; mode < 16; mode += 3)
            ok = fuzzsupport::WriteSeed(folder + "/animation" + std::to_string(n) + "_" + std::to_string(mode), mode,
                                        bytes.data(), bytes.size()) &&
                 ok;
    }
    return ok ? 0 : 1;
}
