// The compressed animation writer: header, track table, key masks and the key stream in the order a
// forward-playing decoder reads it. Every later key is quantised against the value the decoder will hold
// for the key before it (read back through the decoder's own key readers), so deltas never drift.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/renderdata/renderdata_local.h"

namespace renderdata {

namespace {

// The step of a packed translation component: PACKED_LIMIT steps reach about 300 either way.
constexpr float SCALE_21 = 0.000286102557f;
// The step of a packed angle: 32767 steps make pi, so a 16-bit angle covers half a turn each way.
constexpr float SCALE_ANGLE = 0.000095876727f;
constexpr int32_t PACKED_LIMIT = (1 << 20) - 1;
// A delta key is taken only when the decoder's result lies this close to the wanted rotation.
constexpr float DELTA_TOLERANCE = 0.0002f;

// Low byte first, whatever the host's byte order.
void AppendU16(tBytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}
void AppendU64(tBytes& bytes, uint64_t value) {
    AppendU32(bytes, static_cast<uint32_t>(value));
    AppendU32(bytes, static_cast<uint32_t>(value >> 32));
}
// Aligns to the start of the buffer, so the buffer must hold the animation from its first byte and
// nothing before it.
void PadTo(tBytes& bytes, size_t alignment) {
    while (bytes.size() % alignment != 0) bytes.push_back(0);
}
// Rounds to the nearest step, then clamps, so a value out of range sticks at the limit instead of
// wrapping round to the other sign.
int32_t Quantise(float value, float scale, int32_t lo, int32_t hi) {
    const long rounded = std::lround(value / scale);
    return static_cast<int32_t>(std::clamp<long>(rounded, lo, hi));
}

// Packs x into bits 1 to 16, y into 17 to 31, z into 32 to 47 and w into 48 to 63. Bit 0 stays
// clear, which tells this form from a delta word, where it is set. Having given up that bit, y has
// only 15 bits and half the precision. It is masked so that the sign bits of a negative y do not
// run into z. The rotation (0, 0, 0, 1) becomes 0x7FFF000000000000.
uint64_t AbsoluteQuaternionBits(const float* q) {
    const uint64_t x = static_cast<uint16_t>(Quantise(q[0], 1.0f / 32767.0f, -32767, 32767));
    const uint64_t y = static_cast<uint64_t>(Quantise(q[1], 1.0f / 16383.0f, -16383, 16383)) & 0x7FFF;
    const uint64_t z = static_cast<uint16_t>(Quantise(q[2], 1.0f / 32767.0f, -32767, 32767));
    const uint64_t w = static_cast<uint16_t>(Quantise(q[3], 1.0f / 32767.0f, -32767, 32767));
    return x << 1 | y << 17 | z << 32 | w << 48;
}

// Reads the bytes back at once, so decoded holds the rounded rotation and not the one passed in.
void AppendAbsoluteQuaternion(tBytes& bytes, const float* q, float* decoded) {
    const size_t at = bytes.size();
    AppendU64(bytes, AbsoluteQuaternionBits(q));
    ReadAnimAbsoluteQuaternion(bytes.data() + at, decoded);
}

// A delta word when every component of the change fits and the result is close enough; false otherwise.
bool DeltaWord(const float* previous, const float* q, uint32_t* word, float* decoded) {
    // The y component has 7 bits against 8 for the others, hence the coarser step and lower limit.
    // Either way the largest positive change is 0.01: 127 / 12700 or 63 / 6300.
    const float scales[4] = {1.0f / 12700.0f, 1.0f / 6300.0f, 1.0f / 12700.0f, 1.0f / 12700.0f};
    const int32_t limits[4] = {127, 63, 127, 127};
    int32_t steps[4];
    for (int32_t i = 0; i < 4; ++i) {
        const long step = std::lround((q[i] - previous[i]) / scales[i]);
        // Two's complement reaches one step further down: -128 to 127, and -64 to 63 for y. A
        // change of 0.004 in x is 50.8 steps, stored as 51; one of 0.02 would be 254 and does not
        // fit.
        if (step > limits[i] || step < -limits[i] - 1) return false;
        steps[i] = static_cast<int32_t>(step);
    }
    *word = 1u | (static_cast<uint32_t>(steps[0]) & 0xFF) << 1 | (static_cast<uint32_t>(steps[1]) & 0x7F) << 9 |
            (static_cast<uint32_t>(steps[2]) & 0xFF) << 16 | (static_cast<uint32_t>(steps[3]) & 0xFF) << 24;
    // Laid out in file order, so that the reader sees the same bytes a decoder would.
    uint8_t bytes[4];
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(*word >> (8 * i));
    ReadAnimDeltaQuaternion(bytes, previous, decoded);
    // By now word and decoded are already overwritten, even when this returns false. The caller
    // then fills decoded again from the absolute form.
    for (int32_t i = 0; i < 4; ++i)
        if (std::fabs(decoded[i] - q[i]) > DELTA_TOLERANCE) return false;
    return true;
}

// Moves the float by at most one unit in its last place. The bits go through memcpy because
// reading a float through an integer pointer is undefined in C++.
float ClearFormBit(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    bits &= ~1u;
    std::memcpy(&value, &bits, sizeof(bits));
    return value;
}

// Writes one key of the track and gives the value the decoder will hold for it. first: frame 0's form.
void AppendKey(tBytes& bytes, const tAnimationFile& file, uint8_t type, bool first, const float* value,
               const float* previous, float* decoded) {
    // previous is null for frame 0, so only the branches for later keys may read it. It must be
    // the value the decoder holds, not the source key.
    const int32_t floats = GetAnimTrackValueFloats(type);
    switch (type) {
        case ANIM_TRACK_RAW_TRANSLATION:
        case ANIM_TRACK_CAMERA:
            // A two-byte axis-angle key may have left the stream between words. Frame 0's keys are
            // whole words and follow an aligned start, so they need no padding.
            if (!first) PadTo(bytes, 4);
            for (int32_t i = 0; i < floats; ++i) AppendF32(bytes, value[i]);
            std::copy(value, value + floats, decoded);
            return;
        case ANIM_TRACK_CONSTANT_TRANSLATION:
            if (first)
                for (int32_t i = 0; i < 3; ++i) AppendF32(bytes, value[i]);
            // Later keys add no bytes; the held value is simply carried on.
            std::copy(first ? value : previous, (first ? value : previous) + 3, decoded);
            return;
        case ANIM_TRACK_PACKED_TRANSLATION: {
            if (first) {
                for (int32_t i = 0; i < 3; ++i) AppendF32(bytes, value[i]);
                std::copy(value, value + 3, decoded);
                return;
            }
            PadTo(bytes, 4);
            bool fits = !file.mRawTranslationsOnly;
            // All three components must fit, as the form bit covers the whole key. Testing first
            // means the clamp in Quantise does not alter a packed value.
            for (int32_t i = 0; i < 3 && fits; ++i) fits = std::fabs(value[i] / SCALE_21) <= PACKED_LIMIT;
            if (fits) {
                // Bit 0 set marks the packed form; the three 21-bit fields start at bits 1, 22 and
                // 43 and fill the 64 bits exactly. A component of 1.0 is 3495.25 steps and is
                // stored as 3495, about 0.99993.
                uint64_t v = 1;
                for (int32_t i = 0; i < 3; ++i)
                    v |= (static_cast<uint64_t>(Quantise(value[i], SCALE_21, -PACKED_LIMIT - 1, PACKED_LIMIT)) &
                          0x1FFFFF)
                         << (1 + 21 * i);
                const size_t at = bytes.size();
                AppendU64(bytes, v);
                ReadAnimPackedTranslation(bytes.data() + at, decoded);
                return;
            }
            // Raw floats: the form bit is the low bit of the first float's mantissa.
            decoded[0] = ClearFormBit(value[0]);
            decoded[1] = value[1];
            decoded[2] = value[2];
            for (int32_t i = 0; i < 3; ++i) AppendF32(bytes, decoded[i]);
            return;
        }
        case ANIM_TRACK_ROTATION: {
            if (!first) PadTo(bytes, 4);
            uint32_t word = 0;
            // A delta takes 4 bytes where the absolute form takes 8, so it is tried first. Frame 0
            // has nothing to build on and is absolute.
            if (!first && !file.mAbsoluteRotationsOnly && DeltaWord(previous, value, &word, decoded)) {
                AppendU32(bytes, word);
                return;
            }
            AppendAbsoluteQuaternion(bytes, value, decoded);
            return;
        }
        case ANIM_TRACK_AXIS_ANGLE:
            if (first) {
                for (int32_t i = 0; i < 4; ++i) AppendF32(bytes, value[i]);
                std::copy(value, value + 4, decoded);
                return;
            }
            PadTo(bytes, 2);
            {
                // Later keys store only the angle, limited to pi either way: 0.5 becomes 5215
                // steps. The axis stays the one from frame 0, so an axis given in a later key has
                // no effect.
                const int32_t angle = Quantise(value[3], SCALE_ANGLE, -32767, 32767);
                AppendU16(bytes, static_cast<uint16_t>(angle));
                std::copy(previous, previous + 3, decoded);
                decoded[3] = static_cast<float>(static_cast<int16_t>(angle)) * SCALE_ANGLE;
            }
            return;
        case ANIM_TRACK_CONSTANT_ROTATION:
            if (first) {
                // Four signed 16-bit words with no form bit, unlike the absolute quaternion, so y
                // keeps full precision here.
                const size_t at = bytes.size();
                for (int32_t i = 0; i < 4; ++i)
                    AppendU16(bytes, static_cast<uint16_t>(Quantise(value[i], 1.0f / 32767.0f, -32767, 32767)));
                ReadAnimConstantRotation(bytes.data() + at, decoded);
            } else {
                std::copy(previous, previous + 4, decoded);
            }
            return;
        default: return;
    }
}

bool IsConstant(uint8_t type) {
    return type == ANIM_TRACK_CONSTANT_TRANSLATION || type == ANIM_TRACK_CONSTANT_ROTATION;
}

}  // namespace

// For callers that do not need the values as the decoder will hold them.
bool MakeAnimation(const tAnimationFile& animation, tBytes* bytes) { return MakeAnimation(animation, bytes, nullptr); }

// Checks and sorts a copy of the tracks, then writes header, track table, key masks and key stream
// in that order. Every refusal comes before out is cleared, so a false result leaves it as it was.
// The tracks returned in decoded are in the sorted order, not the caller's.
bool MakeAnimation(const tAnimationFile& file, tBytes* out, std::vector<tAnimTrackFile>* decoded) {
    const uint32_t frames = file.mNumFrames;
    std::vector<tAnimTrackFile> tracks = file.mTracks;
    // The track limit keeps the mask offset within its 16-bit header field: 0x7FF0 tracks give 22
    // + 2 * 32752 = 65526. With no tracks, count - 1 below would wrap round.
    if (frames < 1 || frames > tAnimation::MAX_FRAMES || tracks.empty() || tracks.size() > 0x7FF0) return false;
    for (tAnimTrackFile& track : tracks) {
        // A track needs a known type and a key at frame 0, as the stream opens with one value for
        // every track.
        if (GetAnimTrackOrder(track.mType) < 0 || track.mKeys.empty() || track.mKeys.front().mFrame != 0) return false;
        if (IsConstant(track.mType)) {
            // Only frame 0 carries the value; the mask still keys the last frame.
            tAnimKeyFile last = track.mKeys.front();
            last.mFrame = static_cast<uint16_t>(frames - 1);
            // Any other keys of a constant track are dropped, so only its first value counts.
            track.mKeys.resize(1);
            if (frames > 1) track.mKeys.push_back(last);
        }
        // Frames must strictly rise: a track has one mask bit a frame, so two keys on the same
        // frame could not be told apart.
        for (size_t k = 1; k < track.mKeys.size(); ++k)
            if (track.mKeys[k].mFrame <= track.mKeys[k - 1].mFrame) return false;
        // Each track must reach the last frame; with a single frame, the key at 0 is also the
        // last.
        if (track.mKeys.back().mFrame != frames - 1) return false;
    }
    // From here on a track's index means its sorted place, and the table, the mask bits and the
    // stream must all use it. The stable sort keeps tracks of equal order as the caller listed
    // them.
    std::stable_sort(tracks.begin(), tracks.end(), [](const tAnimTrackFile& a, const tAnimTrackFile& b) {
        return GetAnimTrackOrder(a.mType) < GetAnimTrackOrder(b.mType);
    });
    const uint32_t count = static_cast<uint32_t>(tracks.size());
    // One bit a track, rounded up to whole bytes: 8 tracks take 1 byte a frame, 9 take 2.
    const uint32_t maskBytes = (count - 1) / 8 + 1;
    // The header is 20 bytes, the track table 2 a track and its end mark 2 more.
    const uint32_t maskOffset = 22 + 2 * count;
    // Rounded up to a word. For 4 tracks over 31 frames the masks start at 30 and end at 61, so
    // the keys start at 64.
    const uint32_t dataOffset = (maskOffset + maskBytes * frames + 3) & ~3u;

    tBytes& bytes = *out;
    bytes.clear();
    AppendU32(bytes, file.mSkeletonKey);
    // A negative duration asks for the derived one, which counts the gaps between frames: 31
    // frames at 30 a second last 1 second.
    AppendF32(bytes, file.mDuration >= 0.0f ? file.mDuration : static_cast<float>(frames - 1) / file.mFrameRate);
    AppendF32(bytes, file.mFrameRate);
    AppendU16(bytes, static_cast<uint16_t>(maskOffset));
    // The field is 16 bits wide; 0 is written when the offset is not wanted or does not fit.
    AppendU16(bytes, file.mStoreDataOffset && dataOffset <= 0xFFFF ? static_cast<uint16_t>(dataOffset) : 0);
    AppendU16(bytes, static_cast<uint16_t>(frames));
    AppendU16(bytes, static_cast<uint16_t>(count));
    for (const tAnimTrackFile& track : tracks) {
        bytes.push_back(track.mJoint);
        bytes.push_back(track.mType);
    }
    bytes.push_back(0);
    bytes.push_back(0xFF);  // no track type: the table's end
    // Frame by frame, maskBytes each. With 2 mask bytes, track 9's key at frame 2 is bit 1 of byte
    // 2 * 2 + 1 = 5.
    std::vector<uint8_t> masks(static_cast<size_t>(maskBytes) * frames, 0);
    for (uint32_t t = 0; t < count; ++t)
        for (const tAnimKeyFile& key : tracks[t].mKeys) masks[key.mFrame * maskBytes + t / 8] |= 1u << (t % 8);
    bytes.insert(bytes.end(), masks.begin(), masks.end());
    // Brings the size up to the dataOffset computed above.
    PadTo(bytes, 4);

    // The decoder's view of every track: its current key and, as written, the keys it will hold.
    std::vector<tAnimTrackFile> held(count);
    // Starts at 1 because the loop below writes key 0 of all tracks first.
    std::vector<size_t> next(count, 1);
    std::vector<std::array<float, 8>> current(count);
    for (uint32_t t = 0; t < count; ++t) {
        held[t].mJoint = tracks[t].mJoint;
        held[t].mType = tracks[t].mType;
        tAnimKeyFile key{0, {}};
        AppendKey(bytes, file, tracks[t].mType, true, tracks[t].mKeys[0].mValue, nullptr, key.mValue);
        std::copy(key.mValue, key.mValue + 8, current[t].begin());
        held[t].mKeys.push_back(key);
    }
    // A key is written at the frame of the key before it, the moment a decoder playing forward
    // needs its next target. With keys at 0, 2 and 4, the key for 2 goes out at frame 0 and the
    // key for 4 at frame 2. Within a frame the tracks go in sorted order. Keys carry no frame or
    // track number in the stream, so changing either loop breaks the link with the masks.
    for (uint32_t n = 0; n + 1 < frames; ++n) {
        for (uint32_t t = 0; t < count; ++t) {
            const tAnimTrackFile& track = tracks[t];
            if (next[t] >= track.mKeys.size() || track.mKeys[next[t] - 1].mFrame != n) continue;
            const tAnimKeyFile& key = track.mKeys[next[t]++];
            tAnimKeyFile written{key.mFrame, {}};
            // Works from the held value and then replaces it with the new one, so a rounding error
            // is made good by the next key instead of adding up.
            AppendKey(bytes, file, track.mType, false, key.mValue, current[t].data(), written.mValue);
            std::copy(written.mValue, written.mValue + 8, current[t].begin());
            held[t].mKeys.push_back(written);
        }
    }
    if (decoded != nullptr) *decoded = std::move(held);
    return true;
}

// Four words (zero, the skeleton, the value size in bytes, the number of runs), then two bytes a
// run: its class and how many joints it covers.
tBytes MakeAnimChannelInfo(uint32_t skeletonKey, uint32_t valueSize, const std::vector<tAnimChannelRun>& runs) {
    tBytes bytes;
    AppendU32(bytes, 0);
    AppendU32(bytes, skeletonKey);
    AppendU32(bytes, valueSize);
    AppendU32(bytes, static_cast<uint32_t>(runs.size()));
    for (const tAnimChannelRun& run : runs) {
        bytes.push_back(run.mClass);
        bytes.push_back(run.mJoints);
    }
    return bytes;
}

// Samples the motion every step frames and adds the last frame if the steps miss it, as
// MakeAnimation demands a key there. Over 31 frames a step of 4 keys 0, 4 and so on to 28, then
// 30. numFrames must be at least 1, since the last key is read after the loop. A step of 0 or less
// counts as 1.
tAnimTrackFile SampleAnimTrack(uint8_t joint, uint8_t type, int32_t numFrames, float frameRate, int32_t step,
                               tAnimMotion motion) {
    tAnimTrackFile track;
    track.mJoint = joint;
    track.mType = type;
    const int32_t stride = step > 0 ? step : 1;
    for (int32_t frame = 0; frame < numFrames; frame += stride) {
        tAnimKeyFile key{static_cast<uint16_t>(frame), {}};
        motion(static_cast<float>(frame) / frameRate, joint, key.mValue);
        track.mKeys.push_back(key);
    }
    if (track.mKeys.back().mFrame != numFrames - 1) {
        tAnimKeyFile key{static_cast<uint16_t>(numFrames - 1), {}};
        motion(static_cast<float>(numFrames - 1) / frameRate, joint, key.mValue);
        track.mKeys.push_back(key);
    }
    return track;
}

namespace {

// The axis may have any length except zero, which would divide by zero.
void AxisAngleQuaternion(float x, float y, float z, float angle, float* q) {
    const float length = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle * 0.5f) / length;
    q[0] = x * s;
    q[1] = y * s;
    q[2] = z * s;
    q[3] = std::cos(angle * 0.5f);
}

// Each joint sways about an axis of its own, a little out of phase with its parent.
void ChainRotation(float time, int32_t joint, float* q) {
    const float phase = static_cast<float>(joint) * 0.37f;
    // The fixed 1.0 in y keeps the axis from ever being zero, whatever the phase.
    AxisAngleQuaternion(std::sin(phase), 1.0f, std::cos(phase), 0.1f * std::sin(TWO_PI * time + phase), q);
}
void ChainTranslation(float time, int32_t, float* t) {
    t[0] = 0.2f * std::sin(TWO_PI * time);
    t[1] = 1.0f + 0.05f * std::sin(2.0f * TWO_PI * time);
    t[2] = 1.5f * time;
}

// The walk: the pelvis bobs twice a cycle and sways, the spine leans and counter-turns, the head nods.
void WalkRotation(float time, int32_t joint, float* q) {
    // The motions repeat every second, so a 31-frame move at 30 a second ends in the pose it began
    // with.
    const float cycle = TWO_PI * time;
    if (joint == 0)
        AxisAngleQuaternion(0.0f, 1.0f, 0.0f, 0.09f * std::sin(cycle), q);
    else if (joint == 1)
        AxisAngleQuaternion(0.3f, -1.0f, 0.0f, 0.12f + 0.07f * std::sin(cycle), q);
    else
        AxisAngleQuaternion(1.0f, 0.0f, 0.0f, 0.05f * std::sin(2.0f * cycle), q);
}
void WalkTranslation(float time, int32_t, float* t) {
    t[0] = 0.02f * std::sin(TWO_PI * time);
    t[1] = 1.0f + 0.03f * std::cos(2.0f * TWO_PI * time);
    t[2] = 0.0f;
}

// Keeps the sway and the bob of the walk on the spot and replaces only the forward part.
void WalkForwardTranslation(float time, int32_t joint, float* t) {
    WalkTranslation(time, joint, t);
    t[2] = 1.4f * time;
}
void RunForwardTranslation(float time, int32_t, float* t) {
    t[0] = 0.03f * std::sin(TWO_PI * time);
    t[1] = 1.0f + 0.05f * std::cos(2.0f * TWO_PI * time);
    t[2] = 3.5f * time;
}
// The hero's run: 7.5 m a second, a quarter of a metre each thirtieth, well above the 0.2 m a
// thirtieth under which the automated player counts a runner as stuck.
void HeroRunTranslation(float time, int32_t joint, float* t) {
    RunForwardTranslation(time, joint, t);
    t[2] = 7.5f * time;
}
// The run's settle: from running pace to a stop over its one second, 0.6 m on.
void SettleTranslation(float time, int32_t, float* t) {
    t[0] = 0.0f;
    t[1] = 1.0f;
    // The speed falls evenly to zero at 1 second; three quarters of the way is done after half a
    // second. Past 1 second the formula would run backwards.
    t[2] = SETTLE_TRAVEL * time * (2.0f - time);
}

// The zombie's moves: the pelvis carries the ground-plane travel of the cycle (root motion), the
// idle only shuffles back and forth about where it stands.
void ZombieIdleTranslation(float time, int32_t, float* t) {
    t[0] = 0.0f;
    t[1] = 1.0f + 0.02f * std::cos(TWO_PI * time);
    // Back at 0 after a full second, so a looped idle adds no travel.
    t[2] = 0.08f * std::sin(TWO_PI * time);
}
void ZombieWanderTranslation(float time, int32_t, float* t) {
    t[0] = 0.02f * std::sin(TWO_PI * time);
    t[1] = 1.0f + 0.03f * std::cos(2.0f * TWO_PI * time);
    t[2] = 0.6f * time;
}
void ZombieChaseTranslation(float time, int32_t, float* t) {
    t[0] = 0.03f * std::sin(TWO_PI * time);
    t[1] = 1.0f + 0.05f * std::cos(2.0f * TWO_PI * time);
    t[2] = 1.5f * time;
}

// The sample character over 31 frames at 30 a second: its root moved by `translation` (written with
// `translationKeys` keys), its three joints swaying as in the walk.
tAnimationFile SampleCharacterMove(tAnimMotion translation, int32_t translationKeys) {
    constexpr int32_t FRAMES = 31;
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_CHARACTER_SKELETON_KEY;
    file.mFrameRate = 30.0f;
    file.mNumFrames = FRAMES;
    file.mStoreDataOffset = true;
    file.mTracks.push_back(
        SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, FRAMES, 30.0f, translationKeys, translation));
    for (uint8_t joint = 0; joint < 3; ++joint)
        file.mTracks.push_back(SampleAnimTrack(joint, ANIM_TRACK_ROTATION, FRAMES, 30.0f, 1, WalkRotation));
    return file;
}

// The knock-down and the get-up: the pelvis drops from standing (1.0) to lying on its back (0.2),
// tipped back a little less than a quarter turn, over the first 0.6 s of a 1.5 s move; the get-up
// is the same the other way, after a 0.2 s pause. The squirm lies and wriggles.
constexpr float LIE_HEIGHT = 0.2f;
constexpr float LIE_TILT = -1.45f;
// Eases from 0 to 1 with no speed at either end and holds outside that range, so callers may pass
// times before or after the move. Smooth(0.25) is 0.0625 * 2.5 = 0.15625.
float Smooth(float x) {
    const float t = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
    return t * t * (3.0f - 2.0f * t);
}
float KnockDownFall(float time) { return Smooth(time / 0.6f); }
// Stays at 1 until 0.2 s and reaches 0 at 1.2 s; the rest of the move stands still.
float GetUpFall(float time) { return 1.0f - Smooth((time - 0.2f) / 1.0f); }
void LyingTranslation(float fall, float* t) {
    t[0] = 0.0f;
    t[1] = 1.0f - (1.0f - LIE_HEIGHT) * fall;
    t[2] = -0.3f * fall;
}
// Only joint 0 is tipped over; the wriggle goes to the other joints alone.
void LyingRotation(float fall, float wriggle, int32_t joint, float* q) {
    if (joint == 0)
        AxisAngleQuaternion(1.0f, 0.0f, 0.0f, LIE_TILT * fall, q);
    else
        AxisAngleQuaternion(0.0f, 1.0f, 0.0f, wriggle, q);
}
void KnockDownTranslation(float time, int32_t, float* t) { LyingTranslation(KnockDownFall(time), t); }
void KnockDownRotation(float time, int32_t joint, float* q) { LyingRotation(KnockDownFall(time), 0.0f, joint, q); }
void GetUpTranslation(float time, int32_t, float* t) { LyingTranslation(GetUpFall(time), t); }
void GetUpRotation(float time, int32_t joint, float* q) { LyingRotation(GetUpFall(time), 0.0f, joint, q); }
void SquirmTranslation(float, int32_t, float* t) { LyingTranslation(1.0f, t); }
// The swing: a step of 0.3 m forward into the blow over its first 0.4 s, the body leaning forward and
// back over the move.
void SwingTranslation(float time, int32_t, float* t) {
    t[0] = 0.0f;
    t[1] = 1.0f;
    // Smooth holds its end value, so the step is kept for the rest of the move and not taken back.
    t[2] = 0.3f * Smooth(time / 0.4f);
}
void SwingRotation(float time, int32_t, float* q) {
    // Half a sine wave over 0.8 s: the lean peaks at 0.5 radians at 0.4 s, when the step ends, and
    // is back to 0 at the end. The joint is ignored, so all three joints turn by the same angle.
    AxisAngleQuaternion(1.0f, 0.0f, 0.0f, 0.5f * std::sin(TWO_PI * 0.5f * time / 0.8f), q);
}
void SquirmRotation(float time, int32_t joint, float* q) {
    LyingRotation(1.0f, 0.2f * std::sin(2.0f * TWO_PI * time), joint, q);
}

// The sample character over `frames` frames at 30 a second, its root and joints moved by the motions.
tAnimationFile SampleCharacterPose(int32_t frames, tAnimMotion translation, tAnimMotion rotation) {
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_CHARACTER_SKELETON_KEY;
    file.mFrameRate = 30.0f;
    file.mNumFrames = static_cast<uint16_t>(frames);
    file.mStoreDataOffset = true;
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, frames, 30.0f, 1, translation));
    for (uint8_t joint = 0; joint < 3; ++joint)
        file.mTracks.push_back(SampleAnimTrack(joint, ANIM_TRACK_ROTATION, frames, 30.0f, 1, rotation));
    return file;
}

}  // namespace

tAnimationFile SampleZombieKnockDown() { return SampleCharacterPose(46, KnockDownTranslation, KnockDownRotation); }
tAnimationFile SampleZombieGetUp() { return SampleCharacterPose(46, GetUpTranslation, GetUpRotation); }
tAnimationFile SampleZombieSquirm() { return SampleCharacterPose(31, SquirmTranslation, SquirmRotation); }
tAnimationFile SampleZombieAttack() { return SampleCharacterPose(25, SwingTranslation, SwingRotation); }

tAnimationFile SampleZombieIdle() { return SampleCharacterMove(ZombieIdleTranslation, 1); }
tAnimationFile SampleZombieWander() { return SampleCharacterMove(ZombieWanderTranslation, 1); }
tAnimationFile SampleZombieChase() { return SampleCharacterMove(ZombieChaseTranslation, 1); }

// A track stores its joint in one byte, so more than 256 joints would repeat numbers. frames must
// be at least 1 for SampleAnimTrack.
tAnimationFile MakeChainAnimation(uint32_t skeletonKey, int32_t joints, int32_t frames, float frameRate) {
    tAnimationFile file;
    file.mSkeletonKey = skeletonKey;
    file.mFrameRate = frameRate;
    file.mNumFrames = static_cast<uint16_t>(frames);
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, frames, frameRate, 1, ChainTranslation));
    for (int32_t joint = 0; joint < joints; ++joint)
        file.mTracks.push_back(
            SampleAnimTrack(static_cast<uint8_t>(joint), ANIM_TRACK_ROTATION, frames, frameRate, 1, ChainRotation));
    return file;
}

tBytes MakeChainChannelInfo(uint32_t skeletonKey, int32_t joints) {
    // Joint 0 both moves and rotates and gets a run of its own; the others only rotate.
    std::vector<tAnimChannelRun> runs = {{4, 1}};
    // A run's joint count is one byte, so longer chains are split: 300 joints leave 299, written
    // as runs of 255 and 44.
    for (int32_t left = joints - 1; left > 0; left -= 255)
        runs.push_back({1, static_cast<uint8_t>(left > 255 ? 255 : left)});
    // Three floats for the one translation and four for each joint's rotation: 300 joints take 4 *
    // 1203 = 4812 bytes.
    return MakeAnimChannelInfo(skeletonKey, static_cast<uint32_t>(4 * (3 + 4 * joints)), runs);
}

// The size is 15 floats, 60 bytes: one translation and three rotations.
tBytes SampleCharacterChannelInfo() {
    // The pelvis rotates and moves; the spine and the head rotate.
    return MakeAnimChannelInfo(SAMPLE_CHARACTER_SKELETON_KEY, 4 * (3 + 3 * 4), {{4, 1}, {1, 2}});
}

tAnimationFile SampleCharacterWalk() { return SampleCharacterMove(WalkTranslation, 2); }
tAnimationFile SampleCharacterWalkForward() { return SampleCharacterMove(WalkForwardTranslation, 1); }
tAnimationFile SampleCharacterRunForward() { return SampleCharacterMove(RunForwardTranslation, 1); }
tAnimationFile SampleCharacterHeroRun() { return SampleCharacterMove(HeroRunTranslation, 1); }
tAnimationFile SampleCharacterRunSettle() { return SampleCharacterMove(SettleTranslation, 1); }

// Splits a move by track type: channel 1 gets the packed translation tracks, and any other channel
// gets all the remaining tracks. The header settings are copied, so the parts keep the same length
// and rate.
tAnimationFile SampleActorChannelMove(const tAnimationFile& move, int32_t channel) {
    constexpr int32_t ROOT_CHANNEL = 1;
    tAnimationFile out = move;
    out.mTracks.clear();
    for (const tAnimTrackFile& track : move.mTracks) {
        const bool translation = track.mType == ANIM_TRACK_PACKED_TRANSLATION;
        if (translation != (channel == ROOT_CHANNEL)) continue;
        out.mTracks.push_back(track);
        // The root channel keeps only ground-plane travel. The heights are cleared in the copy;
        // the move passed in stays as it is.
        if (translation)
            for (tAnimKeyFile& key : out.mTracks.back().mKeys) key.mValue[1] = 0.0f;
    }
    return out;
}

// A move with no packed translation track leaves channel 1 without tracks, which MakeAnimation
// refuses, so the whole call fails. Channels built before a failure stay filled.
bool MakeSampleActorChannelMoves(const tAnimationFile& move, tBytes channels[NUM_ANIM_BANK_CHANNELS]) {
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
        if (!MakeAnimation(SampleActorChannelMove(move, channel), &channels[channel])) return false;
    return true;
}

const char* const SAMPLE_ZOMBIE_BANK_PATH = "data/anim/zombies.big";

// Builds archives within an archive: one for each channel that has animations, then an outer one
// holding them under their channel names. The bank's compression setting goes to the entries of
// both levels.
bool MakeAnimBankImage(const tAnimBankFile& bank, tBytes* image) {
    std::vector<bigpack::tEntry> channels;
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        if (bank.mChannels[channel].empty()) continue;
        std::vector<bigpack::tEntry> animations;
        for (const tAnimBankAnimationFile& animation : bank.mChannels[channel])
            animations.push_back({animation.mName, animation.mBytes, bank.mCompression});
        tBytes archive;
        if (!bigpack::MakeArchiveImage(animations, &archive)) return false;
        channels.push_back({ANIM_BANK_CHANNEL_NAMES[channel], std::move(archive), bank.mCompression});
    }
    return bigpack::MakeArchiveImage(channels, image);
}

// Nothing is written when the image cannot be made.
bool WriteAnimBankFile(const std::string& path, const tAnimBankFile& bank) {
    tBytes image;
    return MakeAnimBankImage(bank, &image) && WriteBytes(path, image);
}

tAnimBankFile SampleZombieBank() {
    tAnimBankFile bank;
    tBytes walk;
    // A move that MakeAnimation refuses is left out of the bank without an error, here and in the
    // loop below. All of them go into channel 0.
    if (MakeAnimation(SampleCharacterWalk(), &walk)) bank.mChannels[0].push_back({"walk", walk});
    const struct {
        const char* mName;
        tAnimationFile mAnimation;
    } moves[] = {{"zombie_idle", SampleZombieIdle()},   {"zombie_wander", SampleZombieWander()},
                 {"zombie_chase", SampleZombieChase()}, {"zombie_hit_knocked2ground", SampleZombieKnockDown()},
                 {"zombie_getup", SampleZombieGetUp()}, {"zombie_squirm", SampleZombieSquirm()},
                 {"zombie_attack", SampleZombieAttack()},
                 // The light reactions of the hit reaction choice, one a quadrant (also its default),
                 // played as short stumbles.
                 {"zombie_hit_light_q1", SampleCharacterPose(12, GetUpTranslation, GetUpRotation)},
                 {"zombie_hit_light_q2", SampleCharacterPose(14, GetUpTranslation, GetUpRotation)},
                 {"zombie_hit_light_q3", SampleCharacterPose(12, SquirmTranslation, SquirmRotation)},
                 {"zombie_hit_light_q4", SampleCharacterPose(14, SquirmTranslation, SquirmRotation)}};
    for (const auto& move : moves) {
        tBytes bytes;
        if (MakeAnimation(move.mAnimation, &bytes)) bank.mChannels[0].push_back({move.mName, bytes});
    }
    return bank;
}

// Checking channel 0 is enough, as SampleZombieBank fills no other. An empty bank counts as a
// failure.
bool MakeSampleZombieBank(tBytes* image) {
    const tAnimBankFile bank = SampleZombieBank();
    return !bank.mChannels[0].empty() && MakeAnimBankImage(bank, image);
}

}  // namespace renderdata
