/*
 * Encodes small animations, reads them back and samples them through decompression buffers,
 * comparing the joints with values worked out by hand or with the keys the encoder reports. An
 * animation and a channel description are read first, a buffer is acquired for the description,
 * and Decode then fills an array of joint transforms for a time. A buffer keeps state between
 * calls: two streams that hold the keys on either side of the time, with their read positions.
 * Many checks therefore depend on the order of the samples, and some repeat a decode on a reset
 * buffer to compare. The rest covers block layout, the choice and return of pool blocks, copying
 * of state, and the statistics text.
 */
#include "library/renderlib/common/animdecompressionbuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tAnimationFile;
using renderdata::tAnimKeyFile;
using renderdata::tAnimTrackFile;
using renderdata::tBytes;
using testsupport::cAssertRecorder;

// Animations and descriptions built here carry the same key, because Decode refuses a pair whose
// keys differ. The tests for that refusal change the key on the description's side.
constexpr uint32_t KEY = 0x1234ABCDu;

// The values fill the front of the key's array and the braces set the rest to zero, so a
// translation gives three numbers and a camera key eight. Nothing checks the count: the list must
// not be longer than the array.
tAnimKeyFile Key(uint16_t frame, std::initializer_list<float> values) {
    tAnimKeyFile key{frame, {}};
    int32_t i = 0;
    for (float value : values) key.mValue[i++] = value;
    return key;
}
tAnimTrackFile Track(uint8_t joint, uint8_t type, std::vector<tAnimKeyFile> keys) {
    return tAnimTrackFile{joint, type, std::move(keys)};
}
// Takes the tracks in whatever order the test lists them; the writer sorts them by type, so an
// index into this list need not match the index in the encoded animation.
tAnimationFile File(uint16_t frames, float rate, std::vector<tAnimTrackFile> tracks) {
    tAnimationFile file;
    file.mSkeletonKey = KEY;
    file.mFrameRate = rate;
    file.mNumFrames = frames;
    file.mTracks = std::move(tracks);
    return file;
}
// A key of a rotation about y of that many radians.
tAnimKeyFile YKey(uint16_t frame, float angle) {
    // A rotation quaternion holds half the angle: 0.5 radians gives y = sin(0.25), about 0.247,
    // and w = cos(0.25), about 0.969. The checks below use the same half angles.
    return Key(frame, {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)});
}

// Stores the low byte first, as the header fields are laid out, and drops anything above 16 bits.
void Put16(tBytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutFloat(tBytes& b, size_t at, float f) {
    // The bits are copied out with memcpy, since reading a float through an integer pointer is
    // undefined. Shifting then writes them low byte first whatever the host's own order is.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int32_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Buffers for one animation's skeleton, from a size pool of the test's own, and the animation read back.
class AnimDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        // A global count that Decode raises on each refused pair, so it must start at zero for the
        // checks that expect exactly 1.
        gAnimSkeletonMismatch = 0;
        // No reserved pool is made, so Acquire is served from these four blocks. At 4096 bytes
        // they are larger than the layouts used with the fixture, which lets a test acquire
        // buffers for quite different descriptions.
        mManager.CreateSizePool(4, 4096);
    }
    void TearDown() override { cAssertRecorder::Clear(); }

    // The animation's bytes and a description of its key with room for it (N, S as given, 0: exactly).
    bool Make(const tAnimationFile& file, uint32_t valueSize = 0, uint32_t tracks = 0) {
        // Fills mDecoded with the keys as the encoding holds them, after rounding. Comparing with
        // these instead of the requested values allows much tighter tolerances.
        if (!renderdata::MakeAnimation(file, &mBytes, &mDecoded)) return false;
        if (!tAnimation::Read(mBytes.data(), static_cast<uint32_t>(mBytes.size()), &mAnimation)) return false;
        // The single run gives class 7 with a count, and that class stands for one track per
        // entry. Passing zero makes the description fit the animation exactly, so a decode that
        // writes beyond its share would reach the neighbouring data or the guard.
        mDescriptionBytes =
            renderdata::MakeAnimChannelInfo(file.mSkeletonKey, valueSize ? valueSize : mAnimation.mValueBytes,
                                            {{7, static_cast<uint8_t>(tracks ? tracks : mAnimation.mNumTracks)}});
        return tAnimChannelInfo::Read(mDescriptionBytes.data(), static_cast<uint32_t>(mDescriptionBytes.size()),
                                      &mDescription);
    }
    cAnimDecompressionBuffer* Buffer() {
        // Acquired once and then kept, even if Make runs again in the same test. A second
        // animation must therefore fit the layout of the first description, and the buffer still
        // holds the state of the first.
        if (mBuffer == nullptr) mBuffer = mManager.Acquire(mDescription);
        return mBuffer;
    }
    bool Sample(float time) {
        // The pointer for the extra value is what marks a target as a camera. With null there, a
        // camera track is passed over and the call still succeeds.
        tAnimDecodeTarget target{mJoints, 8, mCamera ? &mExtra : nullptr};
        return Buffer()->Decode(mDescription, mAnimation, target, time);
    }

    cAnimDecompressionBufferManager mManager;
    tBytes mBytes, mDescriptionBytes;
    std::vector<tAnimTrackFile> mDecoded;
    tAnimation mAnimation;
    tAnimChannelInfo mDescription;
    cAnimDecompressionBuffer* mBuffer = nullptr;
    TRANSFORM mJoints[8];
    // A value no camera key contains, so a decode that never wrote it cannot pass for a correct
    // one.
    float mExtra = -100.0f;
    bool mCamera = false;
};

// ---- The format ----

TEST(AnimStreamFormat, MaskBytesAndTheComputedDataOffsetFollowTheTrackCount) {
    // The counts sit around the byte limits: 8 tracks still fit into one mask byte, 9 need two and
    // 17 need three.
    for (uint8_t tracks : {1, 3, 8, 9, 17}) {
        tAnimationFile file = File(5, 30.0f, {});
        for (uint8_t t = 0; t < tracks; ++t)
            file.mTracks.push_back(Track(t, ANIM_TRACK_CONSTANT_ROTATION, {YKey(0, 0.1f)}));
        tBytes bytes;
        ASSERT_TRUE(renderdata::MakeAnimation(file, &bytes));
        tAnimation animation;
        ASSERT_TRUE(tAnimation::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &animation));
        const uint32_t mask = (tracks - 1) / 8 + 1;
        EXPECT_EQ(animation.mMaskBytes, mask) << int{tracks};
        EXPECT_EQ(bytes[14] | bytes[15] << 8, 0) << "the writer leaves the data offset to the reader";
        // Twenty header bytes, two bytes per track and two for the table's end give 22 + 2 *
        // tracks. One mask per frame for 5 frames follows, rounded up to a multiple of 4. For 9
        // tracks: 22 + 18 + 10 = 50, so the data starts at 52.
        EXPECT_EQ(animation.mDataOffset, (22 + 2u * tracks + mask * 5 + 3) & ~3u) << int{tracks};
    }
}

TEST(AnimStreamFormat, KeyReadersDecodeTheBitFields) {
    // A delta word of form bit and dx = 1: only x moves, then the first-order renormalisation.
    const uint8_t delta[4] = {0x03, 0x00, 0x00, 0x00};
    const float previous[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float q[4];
    ReadAnimDeltaQuaternion(delta, previous, q);
    const float dx = 1.0f / 12700.0f;
    // The squared length is 1 + dx * dx, and first-order renormalisation multiplies by 1 - (length
    // squared - 1) / 2. With dx near 0.000079 the correction is too small to show in a float, so
    // the factor comes out as 1.
    const float factor = 1.0f - dx * dx * 0.5f;
    EXPECT_FLOAT_EQ(q[0], dx * factor);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_FLOAT_EQ(q[3], factor);
    // Only the form bit: the origin.
    const uint8_t packed[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    // Filled with nines so that a component the reader fails to write cannot pass as the expected
    // zero.
    float t[3] = {9.0f, 9.0f, 9.0f};
    ReadAnimPackedTranslation(packed, t);
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_EQ(t[2], 0.0f);
    // All 21 bits of x set: -1 step; the sign bit alone of z: the most negative step.
    const uint64_t v = 1 | uint64_t{0x1FFFFF} << 1 | uint64_t{0x100000} << 43;
    uint8_t bytes[8];
    for (int32_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    ReadAnimPackedTranslation(bytes, t);
    EXPECT_FLOAT_EQ(t[0], -0.000286102557f);
    EXPECT_FLOAT_EQ(t[2], -1048576.0f * 0.000286102557f);
    // An absolute quaternion of w = 32767 only.
    const uint8_t absolute[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0x7F};
    ReadAnimAbsoluteQuaternion(absolute, q);
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_FLOAT_EQ(q[3], 1.0f);
}

TEST(AnimStreamFormat, ChannelDescriptionCountsTracksByClass) {
    // Each pair is a track class and how many there are of it. The class decides how many tracks
    // one entry adds, so the total cannot be had by adding the counts.
    const tBytes bytes = renderdata::MakeAnimChannelInfo(7, 100, {{0, 5}, {1, 3}, {2, 2}, {4, 4}, {9, 1}});
    tAnimChannelInfo info;
    ASSERT_TRUE(tAnimChannelInfo::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &info));
    EXPECT_EQ(info.mSkeletonKey, 7u);
    EXPECT_EQ(info.mValueSize, 100u);
    // The five entries of class 0 add nothing, classes 1, 2 and 9 add one track each, and the four
    // of class 4 add two each: 0 + 3 + 2 + 8 + 1 = 14.
    EXPECT_EQ(info.mNumTracks, 0u + 3 + 2 + 8 + 1);
    EXPECT_EQ(info.GetRunClass(3), 4);
    // Runs past the entry, and a header cut short, are refused.
    EXPECT_FALSE(tAnimChannelInfo::Read(bytes.data(), static_cast<uint32_t>(bytes.size()) - 1, &info));
    // 15 bytes end inside the header. The reader must compare the size before it takes any field,
    // or it would read past the data it was given.
    EXPECT_FALSE(tAnimChannelInfo::Read(bytes.data(), 15, &info));
}

TEST(AnimStreamFormat, MalformedAnimationsAreRefusedBeforeAnyDecode) {
    tAnimationFile file =
        File(4, 30.0f,
             {Track(0, ANIM_TRACK_PACKED_TRANSLATION, {Key(0, {0, 1, 0}), Key(2, {0, 2, 0}), Key(3, {0, 3, 0})}),
              Track(1, ANIM_TRACK_ROTATION, {YKey(0, 0.0f), YKey(1, 0.01f), YKey(3, 1.0f)})});
    tBytes good;
    ASSERT_TRUE(renderdata::MakeAnimation(file, &good));
    tAnimation animation;
    // Shows that the unbroken bytes are accepted, so a refusal below comes from the one change
    // made to them. It also leaves a valid result in the variable, which a refused read must
    // clear.
    ASSERT_TRUE(tAnimation::Read(good.data(), static_cast<uint32_t>(good.size()), &animation));
    const uint32_t maskOffset = 22 + 2 * 2;
    struct tCase {
        const char* mWhat;
        // A plain function pointer is enough because the lambdas capture nothing. For that reason
        // they write the mask offset as the number 26 instead of using the variable.
        void (*mBreak)(tBytes&);
    };
    // The patches follow the header: duration at 4, frame rate at 8, mask offset at 12, data
    // offset at 14, frames at 16 and tracks at 18, then two bytes per track with the type in the
    // second. The masks of four frames lie at 26 to 29, one bit per track, and the keys start at
    // 32.
    const tCase cases[] = {
        {"a header cut short", [](tBytes& b) { b.resize(19); }},
        {"no frames", [](tBytes& b) { Put16(b, 16, 0); }},
        {"0xFFFF frames", [](tBytes& b) { Put16(b, 16, 0xFFFF); }},
        {"no tracks", [](tBytes& b) { Put16(b, 18, 0); }},
        {"a zero frame rate", [](tBytes& b) { PutFloat(b, 8, 0.0f); }},
        {"a duration of no number", [](tBytes& b) { PutFloat(b, 4, std::nanf("")); }},
        {"a duration far past the frames", [](tBytes& b) { PutFloat(b, 4, 1.0e30f); }},
        {"types out of order", [](tBytes& b) { b[21] = ANIM_TRACK_ROTATION, b[23] = ANIM_TRACK_PACKED_TRANSLATION; }},
        {"a table without its end", [](tBytes& b) { b[25] = ANIM_TRACK_ROTATION; }},
        {"masks past the end", [](tBytes& b) { Put16(b, 12, static_cast<uint32_t>(b.size() - 2)); }},
        {"masks over the table", [](tBytes& b) { Put16(b, 12, 20); }},
        {"a track not keyed at the last frame", [](tBytes& b) { b[26 + 3] &= static_cast<uint8_t>(~2u); }},
        {"a track not keyed at frame 0", [](tBytes& b) { b[26] &= static_cast<uint8_t>(~1u); }},
        {"keys cut short", [](tBytes& b) { b.resize(b.size() - 1); }},
        {"a data offset past the end", [](tBytes& b) { Put16(b, 14, static_cast<uint32_t>(b.size() + 4)); }},
        {"a first key of no number", [](tBytes& b) { PutFloat(b, 32, std::nanf("")); }},
    };
    // Ties the literal 26 in the cases to the formula. If the table's size changed, this would
    // fail first instead of the cases breaking some other byte.
    ASSERT_EQ(maskOffset, 26u);
    for (const tCase& c : cases) {
        tBytes bytes = good;
        c.mBreak(bytes);
        EXPECT_FALSE(tAnimation::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &animation)) << c.mWhat;
        // The same object was valid before, so a refused read has to invalidate it and not just
        // return false. Otherwise a caller could go on with the fields of the previous animation.
        EXPECT_FALSE(animation.IsValid()) << c.mWhat;
    }
}

// ---- Decoding ----

TEST_F(AnimDecodeTest, OneFrameDecodesFrameZeroIntoBothStreams) {
    ASSERT_TRUE(Make(File(1, 30.0f,
                          {Track(2, ANIM_TRACK_RAW_TRANSLATION, {Key(0, {1.0f, 2.0f, 3.0f})}),
                           Track(3, ANIM_TRACK_ROTATION, {YKey(0, 0.5f)})})));
    ASSERT_TRUE(Sample(0.0f));
    // With a single frame there is no later key to look ahead to, so both streams stop at frame 0
    // and the blend is between two equal values.
    EXPECT_EQ(Buffer()->GetStreamFrame(0), 0);
    EXPECT_EQ(Buffer()->GetStreamFrame(1), 0);
    EXPECT_EQ(mJoints[2].mTranslation, (COORD3{1.0f, 2.0f, 3.0f}));
    // u = 1 with both keys at frame 0: the frame-0 value, renormalised as the decoder holds it.
    EXPECT_NEAR(mJoints[3].mRotation.y, std::sin(0.25f), 1e-4f);
    EXPECT_NEAR(mJoints[3].mRotation.w, std::cos(0.25f), 1e-4f);
    EXPECT_EQ(mJoints[0].mRotation, QUAT{}) << "joints without a track keep their values";
}

TEST_F(AnimDecodeTest, ForwardReadsOnlyDueKeysAndEarlierTimesRestart) {
    // Track 0 keyed at every frame with small changes (4-byte deltas), track 1 only at 0 and 9.
    std::vector<tAnimKeyFile> every;
    // A step of 0.01 radians changes the quaternion by about 0.005, small enough for the short
    // delta form. The check on the read offset relies on each of these keys taking 4 bytes.
    for (uint16_t f = 0; f < 10; ++f) every.push_back(YKey(f, 0.01f * f));
    ASSERT_TRUE(Make(
        File(10, 10.0f,
             {Track(0, ANIM_TRACK_ROTATION, every), Track(1, ANIM_TRACK_ROTATION, {YKey(0, 0.0f), YKey(9, 0.9f)})})));
    ASSERT_TRUE(Sample(0.0f));
    EXPECT_EQ(Buffer()->GetStreamFrame(0), 0);
    // At time 0 the later stream already holds frame 1, ready for the blend. For track 1 that
    // stream must have read as far as the key at frame 9, its next one.
    EXPECT_EQ(Buffer()->GetStreamFrame(1), 1);
    ASSERT_TRUE(Sample(0.15f));
    // Either stream can be the later one, so the test picks the one with the higher frame each
    // time instead of assuming a fixed role.
    const uint32_t before =
        Buffer()->GetStreamReadOffset(Buffer()->GetStreamFrame(0) > Buffer()->GetStreamFrame(1) ? 0 : 1);
    ASSERT_TRUE(Sample(0.25f));  // one frame on: track 0's next delta only
    const int32_t right = Buffer()->GetStreamFrame(0) > Buffer()->GetStreamFrame(1) ? 0 : 1;
    EXPECT_EQ(Buffer()->GetStreamFrame(right), 3);
    // Time 0.25 is frame 2.5, so the window moves from frames 1 and 2 to frames 2 and 3. Track 1
    // has no key due, and the 4 bytes are track 0's delta for frame 3 alone.
    EXPECT_EQ(Buffer()->GetStreamReadOffset(right), before + 4);
    EXPECT_FALSE(Buffer()->IsStreamStarted(1 - right)) << "the earlier stream's positions are dropped";
    // Frame 2.5 at 0.01 radians a frame is an angle of 0.025, whose half is 0.0125.
    EXPECT_NEAR(mJoints[0].mRotation.y, std::sin(0.0125f), 2e-4f);
    // Track 1 blends its keys at frames 0 and 9 (0.9 radians apart), renormalised to first order.
    const float u = 0.25f / 0.9f, y = u * std::sin(0.45f), w = 1.0f + u * (std::cos(0.45f) - 1.0f);
    EXPECT_NEAR(mJoints[1].mRotation.y, y * (1.0f - (y * y + w * w - 1.0f) * 0.5f), 2e-4f);
    // One frame back: before the decoded window, so decoding restarts and gives the same pose as a fresh buffer.
    ASSERT_TRUE(Sample(0.15f));
    EXPECT_EQ(std::min(Buffer()->GetStreamFrame(0), Buffer()->GetStreamFrame(1)), 1);
    const QUAT again = mJoints[0].mRotation;
    Buffer()->ResetDecoder();
    EXPECT_EQ(Buffer()->GetStreamFrame(0), cAnimDecompressionBuffer::NO_FRAME);
    ASSERT_TRUE(Sample(0.15f));
    // Compared for equality and not within a tolerance: restarting must read the same keys in the
    // same order as a reset buffer, so not even a rounding may differ.
    EXPECT_EQ(mJoints[0].mRotation, again);
    EXPECT_TRUE(Buffer()->IsGuardIntact());
    // A guard word overwritten from outside is reported after the decode.
    uint8_t* guard = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(Buffer()->GetKeyFrames(1))) + 2 * 2;
    guard[0] = 0;
    cAssertRecorder::Clear();
    // The decode itself still succeeds, since the damaged guard is reported through the assert and
    // not through the result.
    ASSERT_TRUE(Sample(0.35f));
    EXPECT_TRUE(cAssertRecorder::Saw("0xdeadbeef"));
}

TEST_F(AnimDecodeTest, TimeIsClampedToTheAnimation) {
    // Three frames at one per second last 2 seconds. Time 1.5 lies halfway between the keys 1 and
    // 3 and gives 2, while 50 stays at the last key. The times before the start and the one that
    // is no number give the first key.
    ASSERT_TRUE(Make(File(
        3, 1.0f, {Track(0, ANIM_TRACK_RAW_TRANSLATION, {Key(0, {0, 0, 0}), Key(1, {1, 0, 0}), Key(2, {3, 0, 0})})})));
    const struct {
        float mTime;
        float mX;
    } cases[] = {{-5.0f, 0.0f}, {0.5f, 0.5f}, {1.5f, 2.0f}, {2.0f, 3.0f}, {50.0f, 3.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Sample(c.mTime));
        EXPECT_FLOAT_EQ(mJoints[0].mTranslation.x, c.mX) << c.mTime;
    }
}

TEST_F(AnimDecodeTest, CameraKeysSnapAcrossACut) {
    mCamera = true;
    // The quaternion comes first, then three numbers that stay at 0, 1, 0, then the extra value.
    // The angle is in degrees and is halved for the quaternion.
    auto camera = [](uint16_t frame, float degrees, float extra) {
        const float half = degrees * DEGREES_TO_RADIANS * 0.5f;
        return Key(frame, {0.0f, std::sin(half), 0.0f, std::cos(half), 0.0f, 1.0f, 0.0f, extra});
    };
    ASSERT_TRUE(Make(File(2, 1.0f, {Track(0, ANIM_TRACK_CAMERA, {camera(0, 0.0f, 40.0f), camera(1, 10.0f, 40.5f)})})));
    ASSERT_TRUE(Sample(0.4f));
    EXPECT_FLOAT_EQ(mJoints[0].mRotation.w, 1.0f) << "10 degrees apart: u 0.4 holds the earlier key";
    EXPECT_FLOAT_EQ(mExtra, 40.0f);
    // The snap switches between the two keys somewhere between the fractions 0.4 and 0.6. Rotation
    // and extra value change over together, so no mixture of the two shots appears.
    ASSERT_TRUE(Sample(0.6f));
    EXPECT_NEAR(mJoints[0].mRotation.y, std::sin(5.0f * DEGREES_TO_RADIANS), 1e-6f) << "u 0.6 takes the later";
    EXPECT_FLOAT_EQ(mExtra, 40.5f);
    // Two degrees apart is no cut: the keys blend.
    ASSERT_TRUE(Make(File(2, 1.0f, {Track(0, ANIM_TRACK_CAMERA, {camera(0, 0.0f, 40.0f), camera(1, 2.0f, 41.0f)})})));
    // The buffer from the first animation is still in use and its layout fits, as both have one
    // camera track. The reset makes this part independent of how a buffer notices a change of
    // animation.
    mBuffer->ResetDecoder();
    ASSERT_TRUE(Sample(0.5f));
    EXPECT_FLOAT_EQ(mExtra, 40.5f);
    EXPECT_NEAR(mJoints[0].mRotation.y, std::sin(0.5f * DEGREES_TO_RADIANS), 1e-4f);
    // A plain poser takes no camera track.
    mCamera = false;
    // Cleared because the earlier samples left a camera rotation here; only then does an identity
    // rotation show that the track was passed over.
    mJoints[0] = TRANSFORM{};
    ASSERT_TRUE(Sample(0.5f));
    EXPECT_EQ(mJoints[0].mRotation, QUAT{});
}

TEST_F(AnimDecodeTest, EveryTrackTypeRoundTripsThroughOurEncoder) {
    const float pi = PI;
    tAnimationFile file = File(
        5, 4.0f,
        {Track(0, ANIM_TRACK_CONSTANT_ROTATION, {YKey(0, 0.3f)}),
         Track(1, ANIM_TRACK_AXIS_ANGLE,
               {Key(0, {0, 0, 1, 0.2f}), Key(2, {0, 0, 1, -1.0f}), Key(4, {0, 0, 1, pi * 0.9f})}),
         Track(1, ANIM_TRACK_CONSTANT_TRANSLATION, {Key(0, {4, 5, 6})}),
         Track(2, ANIM_TRACK_ROTATION, {YKey(0, 0.0f), YKey(1, 0.004f), YKey(2, 1.2f), YKey(4, 1.21f)}),
         Track(
             2, ANIM_TRACK_PACKED_TRANSLATION,
             {Key(0, {1, 2, 3}), Key(1, {-250.0f, 0.5f, 299.0f}), Key(3, {1000.0f, 0, 0}), Key(4, {0.1f, 0.2f, 0.3f})}),
         Track(3, ANIM_TRACK_RAW_TRANSLATION, {Key(0, {1, 1, 1}), Key(4, {2, 2, 2})})});
    // At 4 frames a second the key of frame f is due at f / 4 seconds, a value a float holds
    // exactly, so sampling there meets the key without rounding in the time.
    ASSERT_TRUE(Make(file));
    // The writer put the tracks into type order and chose the short forms where they fit.
    EXPECT_EQ(mAnimation.GetTrackType(0), ANIM_TRACK_RAW_TRANSLATION);
    EXPECT_EQ(mAnimation.GetTrackType(5), ANIM_TRACK_CONSTANT_ROTATION);
    // Joints 1 and 2 have a rotation and a translation track each. The switch looks at the one
    // part that the current track drives and leaves the other to that track's own turn.
    for (const tAnimTrackFile& track : mDecoded) {
        for (const tAnimKeyFile& key : track.mKeys) {
            ASSERT_TRUE(Sample(static_cast<float>(key.mFrame) / 4.0f));
            const TRANSFORM& joint = mJoints[track.mJoint];
            const float* v = key.mValue;
            const std::string where = std::to_string(track.mType) + " at " + std::to_string(key.mFrame);
            switch (track.mType) {
                case ANIM_TRACK_RAW_TRANSLATION:
                case ANIM_TRACK_PACKED_TRANSLATION:
                case ANIM_TRACK_CONSTANT_TRANSLATION:
                    // u = 1 at the key: L + (R - L), within a rounding of R.
                    EXPECT_NEAR(joint.mTranslation.x, v[0], 1e-4f) << where;
                    EXPECT_NEAR(joint.mTranslation.z, v[2], 1e-4f) << where;
                    break;
                case ANIM_TRACK_AXIS_ANGLE:
                    // The fast sine is within a thousandth of the true one.
                    EXPECT_NEAR(joint.mRotation.z, std::sin(v[3] * 0.5f), 2e-3f) << where;
                    EXPECT_NEAR(joint.mRotation.w, std::cos(v[3] * 0.5f), 2e-3f) << where;
                    break;
                default:
                    EXPECT_NEAR(joint.mRotation.y, v[1], 1e-6f) << where;
                    EXPECT_NEAR(joint.mRotation.w, v[3], 1e-6f) << where;
                    break;
            }
        }
    }
    // The quantised keys lie within the formats' steps of what was asked for.
    for (size_t t = 0; t < file.mTracks.size(); ++t) {
        const tAnimTrackFile& asked = file.mTracks[t];
        for (const tAnimTrackFile& held : mDecoded) {
            // Tracks are paired by type and joint, because the writer has changed their order.
            if (held.mType != asked.mType || held.mJoint != asked.mJoint) continue;
            // The tolerance of 0.0002 is wider than half a packed translation step of 0.000286,
            // and wider than a whole rotation delta step of 1 / 12700, about 0.000079.
            for (size_t k = 0; k < asked.mKeys.size() && k < held.mKeys.size(); ++k)
                for (int32_t i = 0; i < GetAnimTrackValueFloats(asked.mType); ++i)
                    EXPECT_NEAR(held.mKeys[k].mValue[i], asked.mKeys[k].mValue[i], 2e-4f)
                        << int{asked.mType} << " key " << k << " value " << i;
        }
    }
}

TEST_F(AnimDecodeTest, TheSampleWalkPlaysOnTheSampleCharacter) {
    cSubmitRender::Instance().Clear();
    // The pools have to exist before a model is loaded. At the end the model is emptied first and
    // the pools are shut down after it, so that nothing it holds outlives them.
    InitRenderLibraryPools();
    const renderdata::tModelFile character = renderdata::SampleCharacter();
    tBytes image;
    ASSERT_TRUE(renderdata::MakeModelImage(character, &image));
    cModel model;
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer("zombie.big", image.data(), image.size(), false, false));
    ASSERT_TRUE(
        LoadModelResource(model, archive, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
    tAnimChannelInfo description;
    // Here the description comes from the loaded model and not from the test. The decode works
    // only if the key in the model and the key in the walk agree.
    ASSERT_TRUE(GetModelAnimChannelInfo(&model, &description));
    EXPECT_EQ(description.mSkeletonKey, renderdata::SAMPLE_CHARACTER_SKELETON_KEY);
    std::vector<tAnimTrackFile> decoded;
    ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &mBytes, &decoded));
    ASSERT_TRUE(tAnimation::Read(mBytes.data(), static_cast<uint32_t>(mBytes.size()), &mAnimation));
    // The other animations in these tests leave the field at zero and let the reader compute it,
    // so this one covers the path where a stored offset is used.
    EXPECT_NE(mBytes[14] | mBytes[15] << 8, 0) << "the walk stores its data offset";
    EXPECT_FLOAT_EQ(mAnimation.mDuration, 1.0f);
    cAnimDecompressionBuffer* buffer = mManager.Acquire(description);
    ASSERT_NE(buffer, nullptr);
    // Forward a frame at a time, one joint per node of the model, as a poser bound to it samples.
    std::vector<TRANSFORM> joints(static_cast<size_t>(model.GetNumNodes()));
    const tAnimDecodeTarget target{joints.data(), model.GetNumNodes(), nullptr};
    const tAnimTrackFile& spine = decoded[2];
    // Pins down which track the index 2 refers to. If the writer sorted the tracks differently,
    // the loop below would compare another joint's keys with joint 1.
    ASSERT_EQ(spine.mJoint, 1);
    for (const tAnimKeyFile& key : spine.mKeys) {
        ASSERT_TRUE(buffer->Decode(description, mAnimation, target, static_cast<float>(key.mFrame) / 30.0f));
        EXPECT_NEAR(joints[1].mRotation.x, key.mValue[0], 1e-6f) << key.mFrame;
        EXPECT_NEAR(joints[1].mRotation.y, key.mValue[1], 1e-6f) << key.mFrame;
        // The pelvis is keyed every second frame: between keys it follows the chord of its bob.
        EXPECT_NEAR(joints[0].mTranslation.y, 1.0f + 0.03f * std::cos(2.0f * TWO_PI * key.mFrame / 30.0f), 3e-3f);
    }
    // A skeleton of two nodes has no joint for the head's track.
    const tAnimDecodeTarget small{joints.data(), 2, nullptr};
    // Key and layout still match; only the target is too short. Decode must compare the joint
    // numbers of the tracks with the target's count, or the head's track would be written past the
    // joints the caller offered.
    EXPECT_FALSE(buffer->Decode(description, mAnimation, small, 0.5f));
    EXPECT_EQ(gAnimSkeletonMismatch, 1);
    mManager.Release(buffer);
    model = cModel{};
    cSubmitRender::Instance().Clear();
    ShutdownRenderLibraryPools();
}

TEST_F(AnimDecodeTest, AnimationsThatDoNotFitTheSkeletonAreRefused) {
    // One translation of three floats and one rotation of four need 12 + 16 = 28 bytes per value
    // set. The cases below leave two of key, size and track count right and make the third one
    // wrong.
    const tAnimationFile file = File(2, 1.0f,
                                     {Track(0, ANIM_TRACK_RAW_TRANSLATION, {Key(0, {1, 1, 1}), Key(1, {2, 2, 2})}),
                                      Track(1, ANIM_TRACK_ROTATION, {YKey(0, 0.1f), YKey(1, 0.2f)})});
    struct tCase {
        const char* mWhat;
        uint32_t mKey;
        uint32_t mValueSize;
        uint32_t mTracks;
        const char* mMessage;
    } cases[] = {
        {"another skeleton key", KEY + 1, 28, 2,
         "*** the anim data does not match the skeleton that it is being played on! ***\n"},
        {"a value set too small", KEY, 24, 2, "does not fit"},
        {"too few tracks", KEY, 28, 1, "does not fit"},
    };
    for (const tCase& c : cases) {
        gAnimSkeletonMismatch = 0;
        ASSERT_TRUE(Make(file));
        const tBytes bytes =
            renderdata::MakeAnimChannelInfo(c.mKey, c.mValueSize, {{7, static_cast<uint8_t>(c.mTracks)}});
        tAnimChannelInfo description;
        ASSERT_TRUE(tAnimChannelInfo::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &description));
        // The pool's blocks are large enough for each of these descriptions, so Acquire succeeds
        // and the refusal has to come from Decode.
        cAnimDecompressionBuffer* buffer = mManager.Acquire(description);
        ASSERT_NE(buffer, nullptr);
        for (TRANSFORM& joint : mJoints) joint = TRANSFORM{};
        testing::internal::CaptureStdout();
        EXPECT_FALSE(buffer->Decode(description, mAnimation, tAnimDecodeTarget{mJoints, 8, nullptr}, 0.5f)) << c.mWhat;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.mMessage), std::string::npos) << c.mWhat;
        EXPECT_EQ(gAnimSkeletonMismatch, 1) << c.mWhat;
        // The refusal must come before any joint is written; a caller that ignores the result then
        // keeps its former pose instead of a half updated one.
        EXPECT_EQ(mJoints[0].mTranslation, (COORD3{0, 0, 0})) << c.mWhat;
        mManager.Release(buffer);
    }
}

TEST(AnimFastSine, StaysCloseToTheSine) {
    // The range goes past a full turn on both sides, about 6.28, so it includes angles that must
    // first be brought back into the basic period.
    for (float x = -7.0f; x <= 7.0f; x += 0.05f) {
        EXPECT_NEAR(AnimFastSin(x), std::sin(x), 1.2e-3f) << x;
        EXPECT_NEAR(AnimFastCos(x), std::cos(x), 1.2e-3f) << x;
    }
}

// ---- The buffer manager ----

tAnimChannelInfo Description(const tBytes& bytes) {
    // A non-fatal check, since the function returns a value. If the read fails, the test goes on
    // with an invalid description and its own checks fail.
    tAnimChannelInfo info;
    EXPECT_TRUE(tAnimChannelInfo::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &info));
    return info;
}

TEST(AnimDecompressionBufferManager, BlocksAreLaidOutByTheSizeFormulaWithTheGuard) {
    // N = 60, S = 4: sets at 52 and 112, key frames at 172 and 180, the guard at 188.
    const tBytes bytes = renderdata::MakeAnimChannelInfo(KEY, 60, {{4, 1}, {1, 2}});
    const tAnimChannelInfo info = Description(bytes);
    // A header of 52 bytes, two value sets of 60, two key frame arrays of 4 * 2 bytes and a guard
    // of 4: 52 + 120 + 16 + 4 = 192. The one entry of class 4 counts as two tracks, and with the
    // two of class 1 that makes S = 4.
    EXPECT_EQ(cAnimDecompressionBufferManager::GetBufferSize(info), 192u);
    cAnimDecompressionBufferManager manager;
    ASSERT_TRUE(manager.CreateReservedPool(info, 2));
    cAnimDecompressionBuffer* buffer = manager.Acquire(info);
    ASSERT_NE(buffer, nullptr);
    const uint8_t* block = reinterpret_cast<const uint8_t*>(buffer);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer->GetValues(0)) - block, 52);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer->GetValues(1)) - block, 112);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer->GetKeyFrames(0)) - block, 172);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer->GetKeyFrames(1)) - block, 180);
    // Read byte by byte, low byte first. The last byte is widened to unsigned before the shift,
    // because shifting 0xDE into the top bit of a signed int would overflow.
    EXPECT_EQ(block[188] | block[189] << 8 | block[190] << 16 | static_cast<uint32_t>(block[191]) << 24, 0xDEADBEEFu);
    EXPECT_EQ(buffer->GetBlockSize(), 192u);
    EXPECT_EQ(buffer->GetSkeletonKey(), KEY);
    // A new buffer must report no frame. A leftover frame number from the block's previous user
    // would make the first decode continue from keys that were never read.
    EXPECT_EQ(buffer->GetStreamFrame(0), cAnimDecompressionBuffer::NO_FRAME);
    EXPECT_EQ(manager.GetReservedPool(0).mUsed, 1);
}

TEST(AnimDecompressionBufferManager, AFullReservedPoolFallsBackToSizePoolsAndReleaseGoesByAddress) {
    const tAnimChannelInfo info = Description(renderdata::MakeAnimChannelInfo(KEY, 60, {{4, 1}, {1, 2}}));
    cAnimDecompressionBufferManager manager;
    ASSERT_TRUE(manager.CreateReservedPool(info, 1));
    ASSERT_TRUE(manager.CreateSizePool(1, 128));  // too small: skipped
    ASSERT_TRUE(manager.CreateSizePool(1, 256));
    // The description needs 192 bytes. The first request takes the reserved block; the second
    // finds that pool full, passes the 128-byte pool and ends in the 256-byte one.
    cAnimDecompressionBuffer* reserved = manager.Acquire(info);
    cAnimDecompressionBuffer* sized = manager.Acquire(info);
    ASSERT_NE(reserved, nullptr);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(manager.Acquire(info), nullptr) << "every pool is full";
    EXPECT_EQ(manager.GetSizePool(1).mUsed, 1);
    // The size pool's block carries the skeleton's key, yet goes back where it came from.
    manager.Release(sized);
    EXPECT_EQ(manager.GetSizePool(1).mUsed, 0);
    EXPECT_EQ(manager.GetReservedPool(0).mUsed, 1);
    // Released twice, or a block of no pool: logged and kept out of the pools.
    testing::internal::CaptureStdout();
    // The block is already on the free list. Adding it again would let two later requests receive
    // the same memory, so the second release must change nothing but the log.
    manager.Release(sized);
    // A block on the stack, zeroed so that Release reads defined bytes if it looks into it. It
    // belongs to no pool, which can be told from its address alone.
    uint8_t stray[256] = {};
    manager.Release(reinterpret_cast<cAnimDecompressionBuffer*>(stray));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("released twice"), std::string::npos);
    EXPECT_NE(log.find("in no pool"), std::string::npos);
    EXPECT_EQ(manager.GetSizePool(1).mUsed, 0);
    manager.Release(reserved);
    EXPECT_EQ(manager.GetReservedPool(0).mUsed, 0);
    EXPECT_EQ(manager.Acquire(info), reserved) << "the freed block heads the free list";
}

TEST(AnimDecompressionBufferManager, ReservedPoolsNeedAKeyAndBlocksLargeEnough) {
    cAnimDecompressionBufferManager manager;
    // By the size formula this needs 52 + 56 + 8 + 4 = 120 bytes, and the large one with 22 tracks
    // needs 52 + 800 + 88 + 4 = 944. Both have the same key, so the key alone cannot decide
    // whether a reserved block will do.
    const tAnimChannelInfo small = Description(renderdata::MakeAnimChannelInfo(KEY, 28, {{4, 1}}));
    const tAnimChannelInfo large = Description(renderdata::MakeAnimChannelInfo(KEY, 400, {{4, 1}, {1, 20}}));
    const tAnimChannelInfo keyless = Description(renderdata::MakeAnimChannelInfo(0, 28, {{4, 1}}));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.CreateReservedPool(keyless, 4));
    EXPECT_TRUE(manager.CreateReservedPool(small, 4));
    // A skeleton of the same key that needs more than the pool's blocks: none of them, and no size pool.
    EXPECT_EQ(manager.Acquire(large), nullptr);
    ASSERT_TRUE(manager.CreateSizePool(2, 2048));
    cAnimDecompressionBuffer* buffer = manager.Acquire(large);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(manager.GetSizePool(0).mUsed, 1);
    EXPECT_EQ(manager.GetReservedPool(0).mUsed, 0);
    // Starts at 1 because one reserved pool was created above; the refused one without a key took
    // no place. Several pools may have the same key.
    for (int32_t i = 1; i < cAnimDecompressionBufferManager::NUM_RESERVED_POOLS; ++i)
        EXPECT_TRUE(manager.CreateReservedPool(small, 1));
    EXPECT_FALSE(manager.CreateReservedPool(small, 1)) << "ten reserved pools";
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager.GetNumReservedPools(), 10);
}

TEST_F(AnimDecodeTest, CopyFromContinuesTheOtherDecodeOnlyBetweenLikeBlocks) {
    std::vector<tAnimKeyFile> keys;
    // The angle grows with the square of the frame, so the change differs from frame to frame. A
    // copy that continued from the wrong key would give a visibly different rotation.
    for (uint16_t f = 0; f < 8; ++f) keys.push_back(YKey(f, 0.005f * f * f));
    ASSERT_TRUE(Make(File(8, 8.0f, {Track(0, ANIM_TRACK_ROTATION, keys)})));
    ASSERT_TRUE(Sample(0.6f));
    const QUAT first = mJoints[0].mRotation;
    cAnimDecompressionBuffer* copy = mManager.Acquire(mDescription);
    ASSERT_NE(copy, nullptr);
    // Takes over the values, key frames and read positions, so the copy goes on from frame 4.8 and
    // must not read the animation from the start. Both blocks were acquired with one description
    // and so have the same layout.
    copy->CopyFrom(*Buffer());
    EXPECT_EQ(copy->GetStreamFrame(0), Buffer()->GetStreamFrame(0));
    EXPECT_EQ(copy->GetStreamFrame(1), Buffer()->GetStreamFrame(1));
    TRANSFORM joints[8];
    ASSERT_TRUE(copy->Decode(mDescription, mAnimation, tAnimDecodeTarget{joints, 8, nullptr}, 0.6f));
    EXPECT_EQ(joints[0].mRotation, first);
    // A block of another layout does not take the state: it starts over.
    const tAnimChannelInfo other = Description(renderdata::MakeAnimChannelInfo(KEY, 400, {{1, 9}}));
    cAnimDecompressionBuffer* unlike = mManager.Acquire(other);
    ASSERT_NE(unlike, nullptr);
    unlike->CopyFrom(*Buffer());
    // Its layout has 9 tracks and 400 bytes per set. Taking the smaller block's header would
    // change the recorded size and move the arrays, so the block keeps its own layout and guard
    // and starts without a frame.
    EXPECT_EQ(unlike->GetStreamFrame(0), cAnimDecompressionBuffer::NO_FRAME);
    EXPECT_EQ(unlike->GetBlockSize(), cAnimDecompressionBufferManager::GetBufferSize(other));
    EXPECT_TRUE(unlike->IsGuardIntact());
}

// Animations placed in one allocation where a tag of their address halves and size would be equal, and
// later bytes of another animation at the same place, go through one buffer without a reset: each
// decode must give what a fresh buffer gives, reading nothing past the animation's own bytes.
TEST_F(AnimDecodeTest, ABufferTellsAnimationsApartWithoutAReset) {
    // A keys a rotation every frame in 8 bytes, B in 4: A's read position soon lies past all of B's bytes.
    tAnimationFile longFile = File(30, 10.0f, {});
    // Turning 0.3 radians a frame with absolute rotations makes each key 8 bytes long. B's small
    // steps fit into 4, so a read position carried over from A would point beyond B's end.
    std::vector<tAnimKeyFile> every;
    for (uint16_t f = 0; f < 30; ++f) every.push_back(YKey(f, 0.3f * f));
    longFile.mTracks.push_back(Track(0, ANIM_TRACK_ROTATION, every));
    longFile.mAbsoluteRotationsOnly = true;
    tAnimationFile shortFile = File(40, 10.0f, {});
    std::vector<tAnimKeyFile> small;
    for (uint16_t f = 0; f < 40; ++f) small.push_back(YKey(f, 0.01f * f));
    shortFile.mTracks.push_back(Track(0, ANIM_TRACK_ROTATION, small));
    // C keys nine tracks (two mask bytes a frame) only at its ends.
    tAnimationFile wideFile = File(30, 10.0f, {});
    for (uint8_t t = 0; t < 9; ++t)
        wideFile.mTracks.push_back(Track(t, ANIM_TRACK_ROTATION, {YKey(0, 0.1f * t), YKey(29, -0.1f * t)}));
    tBytes a, b, c;
    ASSERT_TRUE(renderdata::MakeAnimation(longFile, &a));
    ASSERT_TRUE(renderdata::MakeAnimation(shortFile, &b));
    ASSERT_TRUE(renderdata::MakeAnimation(wideFile, &c));
    // A at 0 of (padded) size sA, B at the end at offset o of its size: o ^ size(B) == sA.
    constexpr size_t ALIGNMENT = 2048;
    // Looks for an offset at which B's address and size give the same tag as A's. The padded size
    // of A must hold both A and C and must not reach into B, which is what the limits on s ensure.
    uint32_t offset = 0, sizeA = 0;
    for (uint32_t o = static_cast<uint32_t>(a.size() + 3) & ~3u; o + b.size() < ALIGNMENT && sizeA == 0; o += 4) {
        const uint32_t s = o ^ static_cast<uint32_t>(b.size());
        if (s >= a.size() && s >= c.size() && s <= o) offset = o, sizeA = s;
    }
    // If the sizes of the encoded animations ever allow no such offset, the test stops here
    // instead of passing without having met the case.
    ASSERT_NE(sizeA, 0u);
    const size_t total = offset + b.size();
    // From the C heap, which the address checker bounds to the byte: a read past B's end is caught.
    void* allocation = nullptr;
    // With a start that is a multiple of 2048, adding an offset below 2048 changes only low bits
    // that were zero, so the addition equals an exclusive or. The equal tags depend on this.
    ASSERT_EQ(posix_memalign(&allocation, ALIGNMENT, total), 0);
    uint8_t* memory = static_cast<uint8_t*>(allocation);
    std::memset(memory, 0, total);
    std::memcpy(memory, a.data(), a.size());
    std::memcpy(memory + offset, b.data(), b.size());
    tAnimation first, second;
    // A is read with its padded size, because that size is part of the tag. The zeros after its
    // real end belong to it as far as the reader is concerned.
    ASSERT_TRUE(tAnimation::Read(memory, sizeA, &first));
    ASSERT_TRUE(tAnimation::Read(memory + offset, static_cast<uint32_t>(b.size()), &second));
    auto tag = [](const tAnimation& animation) {
        const uint64_t address = reinterpret_cast<uintptr_t>(animation.mData);
        return static_cast<uint32_t>(address ^ (address >> 32)) ^ animation.mSize;
    };
    EXPECT_EQ(tag(first), tag(second));

    // Room for nine rotations of 16 bytes, which is what C needs. A and B have one track each and
    // fit as well, so one block can take all three without a new layout.
    const tBytes descriptionBytes = renderdata::MakeAnimChannelInfo(KEY, 9 * 16, {{7, 9}});
    const tAnimChannelInfo description = Description(descriptionBytes);
    cAnimDecompressionBuffer* shared = mManager.Acquire(description);
    cAnimDecompressionBuffer* fresh = mManager.Acquire(description);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(fresh, nullptr);
    TRANSFORM joints[16], expected[16];
    // The fresh buffer is reset before each decode and the shared one never is, so a difference
    // can only come from state carried over. A failed ASSERT leaves the lambda alone and not the
    // whole test.
    auto decodeBoth = [&](const tAnimation& animation, float time, const char* what) {
        fresh->ResetDecoder();
        ASSERT_TRUE(fresh->Decode(description, animation, tAnimDecodeTarget{expected, 16, nullptr}, time)) << what;
        ASSERT_TRUE(shared->Decode(description, animation, tAnimDecodeTarget{joints, 16, nullptr}, time)) << what;
        for (int32_t j = 0; j < 16; ++j) {
            EXPECT_EQ(joints[j].mRotation, expected[j].mRotation) << what << " joint " << j;
            EXPECT_EQ(joints[j].mTranslation, expected[j].mTranslation) << what << " joint " << j;
        }
        for (int32_t stream = 0; stream < 2; ++stream) {
            // Equal poses could come about by luck, so the positions are checked too: the frame
            // must lie inside this animation and the read offset within its bytes.
            EXPECT_LT(shared->GetStreamFrame(stream), animation.mNumFrames) << what;
            EXPECT_LE(shared->GetStreamReadOffset(stream), animation.mSize) << what;
        }
        EXPECT_TRUE(shared->IsGuardIntact()) << what;
    };
    decodeBoth(first, 2.5f, "A");
    // Time 3.0 is frame 30, after the frame 25 reached in A. By time alone this looks like playing
    // on, so the buffer has to notice the other animation to start again.
    decodeBoth(second, 3.0f, "B after A");
    decodeBoth(first, 2.5f, "A after B");
    // C's bytes where A's were, read at the same address and size: A's stream positions do not fit C.
    std::memset(memory, 0, sizeA);
    std::memcpy(memory, c.data(), c.size());
    tAnimation third;
    ASSERT_TRUE(tAnimation::Read(memory, sizeA, &third));
    // Address and size are now the same as for A, and frame 28 lies ahead of frame 25. Neither the
    // time nor the location gives the change away, so the contents have to.
    decodeBoth(third, 2.8f, "C where A was");
    std::free(allocation);
}

// (N 28, S 4) and (N 32, S 2) need blocks of one size with their sets and arrays in other places: a
// block of one layout refuses the other's description, and takes no copy of the other's state.
TEST_F(AnimDecodeTest, BlocksOfOneSizeButAnotherLayoutAreNotMixed) {
    const tBytes bytes28 = renderdata::MakeAnimChannelInfo(KEY, 28, {{7, 4}});
    const tBytes bytes32 = renderdata::MakeAnimChannelInfo(KEY, 32, {{7, 2}});
    const tAnimChannelInfo wide = Description(bytes28);
    const tAnimChannelInfo tall = Description(bytes32);
    // 52 + 2 * 28 + 2 * 8 + 4 and 52 + 2 * 32 + 2 * 4 + 4 both come to 128. A comparison of block
    // sizes alone would take the two layouts for the same.
    ASSERT_EQ(cAnimDecompressionBufferManager::GetBufferSize(wide), 128u);
    ASSERT_EQ(cAnimDecompressionBufferManager::GetBufferSize(tall), 128u);
    const tAnimationFile rotations = File(3, 1.0f,
                                          {Track(0, ANIM_TRACK_ROTATION, {YKey(0, 0.1f), YKey(2, 0.5f)}),
                                           Track(1, ANIM_TRACK_ROTATION, {YKey(0, 0.2f), YKey(2, 0.9f)})});
    const tAnimationFile mixed = File(3, 1.0f,
                                      {Track(0, ANIM_TRACK_RAW_TRANSLATION, {Key(0, {1, 1, 1}), Key(2, {2, 2, 2})}),
                                       Track(1, ANIM_TRACK_ROTATION, {YKey(0, 0.2f), YKey(2, 0.9f)})});
    tBytes rotationBytes, mixedBytes;
    ASSERT_TRUE(renderdata::MakeAnimation(rotations, &rotationBytes));
    ASSERT_TRUE(renderdata::MakeAnimation(mixed, &mixedBytes));
    tAnimation rotationAnimation, mixedAnimation;
    ASSERT_TRUE(
        tAnimation::Read(rotationBytes.data(), static_cast<uint32_t>(rotationBytes.size()), &rotationAnimation));
    ASSERT_TRUE(tAnimation::Read(mixedBytes.data(), static_cast<uint32_t>(mixedBytes.size()), &mixedAnimation));
    // Two rotations need 32 bytes and a translation with a rotation needs 28. Each animation thus
    // fits its own description exactly, which leaves the block as the part that does not match.
    ASSERT_EQ(rotationAnimation.mValueBytes, 32u);
    ASSERT_EQ(mixedAnimation.mValueBytes, 28u);
    cAnimDecompressionBuffer* wideBuffer = mManager.Acquire(wide);
    cAnimDecompressionBuffer* tallBuffer = mManager.Acquire(tall);
    ASSERT_NE(wideBuffer, nullptr);
    ASSERT_NE(tallBuffer, nullptr);
    const struct {
        const char* mWhat;
        cAnimDecompressionBuffer* mBuffer;
        const tAnimChannelInfo* mDescription;
        const tAnimation* mAnimation;
    } cases[] = {
        {"32 bytes of values in a block laid out for 28", wideBuffer, &tall, &rotationAnimation},
        {"a description of 4 tracks on a block laid out for 2", tallBuffer, &wide, &mixedAnimation},
    };
    for (const auto& c : cases) {
        gAnimSkeletonMismatch = 0;
        for (TRANSFORM& joint : mJoints) joint = TRANSFORM{};
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.mBuffer->Decode(*c.mDescription, *c.mAnimation, tAnimDecodeTarget{mJoints, 8, nullptr}, 0.5f))
            << c.mWhat;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("does not fit"), std::string::npos) << c.mWhat;
        EXPECT_EQ(gAnimSkeletonMismatch, 1) << c.mWhat;
        EXPECT_EQ(mJoints[0].mRotation, QUAT{}) << c.mWhat;
        // Values of 32 bytes written into a set laid out for 28 would run into the next set or
        // array. The intact guard adds to the evidence that the refusal came before any key was
        // stored.
        EXPECT_TRUE(c.mBuffer->IsGuardIntact()) << c.mWhat;
    }
    // Each decodes under its own description; a copy across the layouts restarts instead.
    ASSERT_TRUE(wideBuffer->Decode(wide, mixedAnimation, tAnimDecodeTarget{mJoints, 8, nullptr}, 0.5f));
    ASSERT_TRUE(tallBuffer->Decode(tall, rotationAnimation, tAnimDecodeTarget{mJoints, 8, nullptr}, 1.5f));
    tallBuffer->CopyFrom(*wideBuffer);
    EXPECT_EQ(tallBuffer->GetStreamFrame(0), cAnimDecompressionBuffer::NO_FRAME);
    // The first key frame array stays at 52 + 2 * 32 = 116. Had the other block's header been
    // copied, it would have moved to 52 + 2 * 28 = 108, inside this block's second value set.
    EXPECT_EQ(
        reinterpret_cast<const uint8_t*>(tallBuffer->GetKeyFrames(0)) - reinterpret_cast<const uint8_t*>(tallBuffer),
        116);
    TRANSFORM joints[8];
    ASSERT_TRUE(tallBuffer->Decode(tall, rotationAnimation, tAnimDecodeTarget{joints, 8, nullptr}, 1.5f));
    // mJoints still holds the pose from before the copy, so the restarted decode at the same time
    // must give those rotations again.
    for (int32_t j = 0; j < 2; ++j) EXPECT_EQ(joints[j].mRotation, mJoints[j].mRotation) << j;
    for (int32_t j = 0; j < 2; ++j) EXPECT_TRUE(std::isfinite(joints[j].mRotation.w)) << j;
    EXPECT_TRUE(tallBuffer->IsGuardIntact());
}

TEST(AnimDecompressionBufferManager, StatisticsListEveryPoolWhileTheSwitchIsOn) {
    cAnimDecompressionBufferManager manager;
    ASSERT_TRUE(manager.CreateReservedPool(Description(renderdata::MakeAnimChannelInfo(KEY, 60, {{4, 1}})), 3));
    ASSERT_TRUE(manager.CreateSizePool(5, 384));
    // The buffer is taken only to have one of the three reserved blocks in use, which is the 1 in
    // the row checked below.
    manager.Acquire(Description(renderdata::MakeAnimChannelInfo(KEY, 60, {{4, 1}})));
    cDebugRender* debug = CreateDebugRender();
    ASSERT_NE(debug, nullptr);
    manager.DrawStatistics();
    EXPECT_EQ(debug->GetBlock(0).mTextCount, 0) << "off unless set";
    cAnimDecompressionBufferManager::sDrawStatistics = true;
    manager.DrawStatistics();
    // The switch is shared by all managers, so it goes off before the first check that can end the
    // test early.
    cAnimDecompressionBufferManager::sDrawStatistics = false;
    const tDebugPrimitiveBlock& block = debug->GetBlock(0);
    // Two headings, then one row for each possible pool, including those that were never created.
    // Row positions in the text list therefore do not depend on how many pools exist.
    ASSERT_EQ(block.mTextCount, 2 + cAnimDecompressionBufferManager::NUM_RESERVED_POOLS +
                                    cAnimDecompressionBufferManager::NUM_SIZE_POOLS);
    EXPECT_STREQ(block.mTexts[0].mText, "Skeleton decomp buffers: ");
    EXPECT_FLOAT_EQ(block.mTexts[0].mX, 0.1f);
    EXPECT_FLOAT_EQ(block.mTexts[0].mY, 0.01f);
    EXPECT_STREQ(block.mTexts[1].mText, "0 :  1 / 3");
    EXPECT_FLOAT_EQ(block.mTexts[1].mX, 0.11f);
    // Lines are 0.025 apart, running from 0.01 to 0.035 to 0.06, and pool rows are indented by
    // 0.01 against their heading.
    EXPECT_FLOAT_EQ(block.mTexts[1].mY, 0.035f);
    EXPECT_FLOAT_EQ(block.mTexts[2].mY, 0.06f);
    // The heading is entry 0 and ten reserved pools take entries 1 to 10, which puts the second
    // heading at 11 and the first size pool at 12. Size pool rows show the block size in brackets
    // before the used and total counts.
    EXPECT_STREQ(block.mTexts[11].mText, "Size decomp buffers: ");
    EXPECT_STREQ(block.mTexts[12].mText, "0 ( 384 ) :  0 / 5");
    DestroyDebugRender();
}

}  // namespace
