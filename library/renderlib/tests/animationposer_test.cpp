// The poser on the sample character our writer makes: time and looping, the animation rules, sampling
// through decompression buffers, where joints come from, the camera poser, value tracks and the pools.
#include "library/renderlib/common/animationposer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Animations made with this key match the skeleton of the sample character, so a poser bound to
// that model accepts them. KEY + 1 serves below as the key of some other skeleton, which has to be
// refused.
constexpr uint32_t KEY = renderdata::SAMPLE_CHARACTER_SKELETON_KEY;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

// A view that only the time rules read.
tAnimation Timed(float duration, uint32_t frames = 2, uint32_t key = KEY) {
    // Carries no track data, so it suits the time arithmetic but cannot be decoded. Tests hand it
    // over through SetAnimationKeepTime, which takes it on a poser with neither model nor joints;
    // SetAnimation refuses such a poser.
    tAnimation a;
    a.mDuration = duration;
    a.mNumFrames = frames;
    a.mSkeletonKey = key;
    return a;
}

// Builds a rotation key about the y axis as a unit quaternion in x, y, z, w order, hence the half
// angle: an angle of 1.2 stores sin 0.6 in y and cos 0.6 in w. The empty braces leave x and z at
// zero.
tAnimKeyFile YKey(uint16_t frame, float angle) {
    tAnimKeyFile key{frame, {}};
    key.mValue[1] = std::sin(angle * 0.5f);
    key.mValue[3] = std::cos(angle * 0.5f);
    return key;
}

// The loaded sample character, buffers for its skeleton, and animations on it.
class AnimationPoserTest : public ::testing::Test {
protected:
    // The renderer, the mismatch counter, the buffer manager and the assertion recorder are shared
    // by the whole process. Resetting them here lets a test expect exact values, such as a
    // mismatch count of 1 or no buffers in use.
    void SetUp() override {
        cAssertRecorder::Clear();
        Render().Clear();
        gAnimSkeletonMismatch = 0;
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(8, 4096);
    }
    // The instance goes first, while the model that created it, the decompression buffers and the
    // pools still exist. The recorder is read last, so an assertion raised during this teardown
    // also fails the test.
    void TearDown() override {
        mInstance.reset();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        ShutdownRenderLibraryPools();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // The model is created from a raw pointer into the image, so the fixture keeps the image until
    // after TearDown has cleared the renderer. Adding entries to the file before the call gives
    // the model extra archive content.
    cModel* Load(renderdata::tModelFile file = renderdata::SampleCharacter()) {
        tBytes image;
        EXPECT_TRUE(renderdata::MakeModelImage(file, &image));
        mImages.push_back(std::make_unique<tBytes>(std::move(image)));
        const tBytes& kept = *mImages.back();
        return Render().GetModel(
            Render().CreateModel(kept.data(), static_cast<uint32_t>(kept.size()), "zombie.big", 0, 0));
    }
    // The spine (joint 1) turning about y from 0 to `angle` over the frames, at 30 frames a second.
    const tAnimation* Turn(uint16_t frames, float angle, uint32_t key = KEY) {
        // Duration follows from the intervals between frames, not the frame count: 31 frames last
        // 30 / 30 = 1 s and 91 frames last 3 s. Pass at least 2 frames, or the two keys do not
        // land on a first and a later frame.
        tAnimationFile file;
        file.mSkeletonKey = key;
        file.mNumFrames = frames;
        file.mTracks = {
            tAnimTrackFile{1, ANIM_TRACK_ROTATION, {YKey(0, 0.0f), YKey(static_cast<uint16_t>(frames - 1), angle)}}};
        file.mAbsoluteRotationsOnly = true;
        // The bytes live behind a unique_ptr because the animation is read from their address
        // before they join the list. Moving the pointer into mImages, or growing that vector,
        // leaves the buffer where it is.
        auto bytes = std::make_unique<tBytes>();
        EXPECT_TRUE(renderdata::MakeAnimation(file, bytes.get()));
        auto animation = std::make_unique<tAnimation>();
        EXPECT_TRUE(tAnimation::Read(bytes->data(), static_cast<uint32_t>(bytes->size()), animation.get()));
        mImages.push_back(std::move(bytes));
        mAnimations.push_back(std::move(animation));
        return mAnimations.back().get();
    }
    // Holds both model images and encoded animations. Members are destroyed in reverse order, so
    // declaring this first makes the instance and the animations go before the bytes they were
    // made from.
    std::vector<std::unique_ptr<tBytes>> mImages;
    std::vector<std::unique_ptr<tAnimation>> mAnimations;
    std::unique_ptr<cModel> mInstance;
};

// The wrap takes effect only strictly past the end. From 1.5 a step of 1.0 gives 2.5, which loops
// to 0.5 or is held at 2.0; from 1.0 the same step lands exactly on 2.0 and stays there even when
// looping.
TEST(AnimationPoserTime, AdvanceWrapsOrHoldsAtTheEnd) {
    struct tCase {
        float mDuration, mStart, mStep;
        bool mLooping;
        float mExpected;
    } cases[] = {
        {2.0f, 1.5f, 1.0f, true, 0.5f},  {2.0f, 1.5f, 1.0f, false, 2.0f},  {2.0f, 1.0f, 1.0f, true, 2.0f},
        {2.0f, 1.0f, 1.0f, false, 2.0f}, {2.0f, 0.5f, -1.0f, true, -0.5f},  // negative steps are not clamped
        {0.0f, 0.0f, 0.5f, true, 0.0f},                                     // no remainder by a duration of nothing
        {-1.0f, 0.0f, 0.5f, true, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mDuration << " " << c.mStart << " " << c.mStep << " " << c.mLooping);
        const tAnimation animation = Timed(c.mDuration);
        cAnimationPoser poser;
        poser.SetAnimationKeepTime(&animation);
        poser.mTime = c.mStart;
        poser.mLooping = c.mLooping;
        poser.AdvanceTime(c.mStep);
        EXPECT_FLOAT_EQ(poser.mTime, c.mExpected);
        // The previous time is the time before the step, unwrapped. After looping from 1.5 to 0.5
        // it is greater than the current time, so code that compares the two must allow for that.
        EXPECT_FLOAT_EQ(poser.mPreviousTime, c.mStart);
    }
    cAnimationPoser idle;
    idle.mTime = 1.0f;
    idle.AdvanceTime(1.0f);
    EXPECT_FLOAT_EQ(idle.mTime, 1.0f);  // nothing without an animation
}

TEST(AnimationPoserTime, FramePositionsAndNormalisedTimes) {
    // 31 frames have 30 intervals, so the frame position is time / duration * 30, and half way is
    // frame 15. With a duration of 1 s, normalised times and seconds have the same number.
    const tAnimation animation = Timed(1.0f, 31);
    cAnimationPoser poser;
    EXPECT_FLOAT_EQ(poser.GetFramePosition(), 0.0f);
    poser.SetNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(poser.mTime, 0.0f);  // no animation
    poser.SetAnimationKeepTime(&animation);
    poser.SetNormalizedTime(0.5f);
    EXPECT_FLOAT_EQ(poser.GetFramePosition(), 15.0f);
    poser.mTime = -0.25f;
    EXPECT_FLOAT_EQ(poser.GetFramePosition(), 0.0f);
    // Normalised times are clamped to 0..1, so 7.0 becomes the end of the animation. A raw mTime
    // may lie outside the range, as -0.25 does above, and is clamped only when the frame position
    // is worked out.
    poser.SetNormalizedTime(7.0f);
    EXPECT_FLOAT_EQ(poser.mTime, 1.0f);
    EXPECT_FLOAT_EQ(poser.GetPreviousFramePosition(), 30.0f);  // without the flag, the time itself
    // Setting a previous time also raises the flag that makes it count. From then on the sample
    // time is 0.1 although mTime is still 1.0, and the previous frame position is 0.1 * 30 = 3.
    poser.SetNormalizedPreviousTime(0.1f);
    EXPECT_EQ(poser.mUsePreviousTime, 1);
    EXPECT_FLOAT_EQ(poser.GetSampleTime(), 0.1f);
    EXPECT_NEAR(poser.GetPreviousFramePosition(), 3.0f, 1e-5f);

    // A duration of zero has to give frame 0, as dividing 0.5 by it would give infinity.
    const tAnimation still = Timed(0.0f, 31);
    cAnimationPoser other;
    other.SetAnimationKeepTime(&still);
    other.mTime = 0.5f;
    EXPECT_FLOAT_EQ(other.GetFramePosition(), 0.0f);
}

// The return value says whether the animation changed, not whether one is playing: setting the
// current one again returns false, and so does a refusal, while dropping it with null returns
// true.
TEST_F(AnimationPoserTest, SetAnimationKeepsTheCurrentRefusesOtherSkeletonsAndNullDropsTheBuffer) {
    const cModel* model = Load();
    ASSERT_NE(model, nullptr);
    const tAnimation* turn = Turn(31, 1.0f);
    const tAnimation* alien = Turn(31, 1.0f, KEY + 1);
    cAnimationPoser poser(model);
    ASSERT_NE(poser.GetChannelInfo(), nullptr);
    ASSERT_EQ(poser.AllocateJoints(model->GetNumNodes(), MEM_PERM), 3);

    EXPECT_TRUE(poser.SetAnimation(turn));
    EXPECT_NE(poser.GetDecompressionBuffer(), nullptr);
    poser.mTime = 0.4f;
    // Repeating the current animation must not restart it. A caller may therefore set the same
    // animation every frame without losing the time of 0.4.
    EXPECT_FALSE(poser.SetAnimation(turn));
    EXPECT_FLOAT_EQ(poser.mTime, 0.4f);
    EXPECT_FALSE(poser.SetAnimation(alien));
    EXPECT_EQ(poser.GetAnimation(), turn);
    // Null rewinds the time and also hands the decompression buffer back, which the used count of
    // the size pool confirms. A buffer kept here would be lost to other posers.
    EXPECT_TRUE(poser.SetAnimation(nullptr));
    EXPECT_FLOAT_EQ(poser.mTime, 0.0f);
    EXPECT_EQ(poser.GetDecompressionBuffer(), nullptr);
    EXPECT_EQ(GetAnimDecompressionBufferManager().GetSizePool(0).mUsed, 0);

    // Nothing to decode with: no description, or no joints.
    cAnimationPoser unbound;
    unbound.AllocateJoints(3, MEM_PERM);
    EXPECT_FALSE(unbound.SetAnimation(turn));
    // The reverse case: the model supplies a channel description, but no joints were allocated to
    // receive the result. Sampling directly must not take a buffer either.
    cAnimationPoser jointless(model);
    EXPECT_FALSE(jointless.SetAnimation(turn));
    jointless.SampleAnimation(0.5f, turn);
    EXPECT_EQ(jointless.GetDecompressionBuffer(), nullptr);
}

TEST_F(AnimationPoserTest, SamplingWritesTheAnimatedJointsAndTheEndIsTheLastPose) {
    const cModel* model = Load();
    const tAnimation* turn = Turn(91, 1.2f);  // three seconds
    ASSERT_FLOAT_EQ(turn->mDuration, 3.0f);
    cAnimationPoser poser(model);
    poser.AllocateJoints(3, MEM_PERM);
    // AllocateJoints on a bound poser has already filled in the model's rest pose, so this copy is
    // what joint 0 must still hold after sampling an animation with a track for joint 1 only.
    const tPoseJoint rest0 = poser.GetJoints()[0];
    ASSERT_TRUE(poser.SetAnimation(turn));
    poser.mTime = 0.5f;
    // Samples the last pose without moving mTime: the Update below still works at 0.5 s. The full
    // turn of 1.2 appears as its half angle, 0.6, in the quaternion.
    poser.SampleAtEnd();
    EXPECT_NEAR(poser.GetJoints()[1].mRotation.y, std::sin(0.6f), 1e-4f);
    EXPECT_NEAR(poser.GetJoints()[1].mRotation.w, std::cos(0.6f), 1e-4f);
    // The pelvis has no track: it keeps its value.
    EXPECT_EQ(poser.GetJoints()[0].mTranslation.y, rest0.mTranslation.y);
    poser.Update();  // at 0.5 s of 3
    // At 0.5 s of 3 the turn has reached 1.2 / 6 = 0.2, so y should be near sin 0.1, about 0.0998.
    // The bounds lie on either side of that value, away from both the start pose and the end pose.
    const float y = poser.GetJoints()[1].mRotation.y;
    EXPECT_GT(y, 0.05f);
    EXPECT_LT(y, 0.15f);
    poser.SampleAtStart();
    EXPECT_NEAR(poser.GetJoints()[1].mRotation.y, 0.0f, 1e-4f);

    // A second poser carries on from the first one's decoder state.
    cAnimationPoser follower(model);
    follower.AllocateJoints(3, MEM_PERM);
    poser.mTime = 2.0f;
    poser.mLooping = 1;
    poser.Update();
    // The copy takes over animation, time and looping, but into a buffer of its own. Sharing one
    // buffer would let either poser move the other's decoding position; equal frames in both
    // streams let the follower continue from the same point.
    follower.CopyPlaybackState(poser);
    EXPECT_EQ(follower.GetAnimation(), turn);
    EXPECT_FLOAT_EQ(follower.mTime, 2.0f);
    EXPECT_EQ(follower.mLooping, 1);
    ASSERT_NE(follower.GetDecompressionBuffer(), nullptr);
    EXPECT_NE(follower.GetDecompressionBuffer(), poser.GetDecompressionBuffer());
    for (int32_t stream = 0; stream < 2; ++stream)
        EXPECT_EQ(follower.GetDecompressionBuffer()->GetStreamFrame(stream),
                  poser.GetDecompressionBuffer()->GetStreamFrame(stream));
    follower.Update();
    EXPECT_FLOAT_EQ(follower.GetJoints()[1].mRotation.y, poser.GetJoints()[1].mRotation.y);

    // An animation of another skeleton is refused with the report and leaves the joints.
    const tAnimation* alien = Turn(31, 1.0f, KEY + 1);
    // SampleAnimation takes its animation directly, without going through SetAnimation, so it
    // needs its own skeleton check. A refusal raises the counter and has to leave the last pose
    // untouched.
    const QUAT before = poser.GetJoints()[1].mRotation;
    poser.SampleAnimation(0.5f, alien);
    EXPECT_EQ(gAnimSkeletonMismatch, 1);
    EXPECT_EQ(poser.GetJoints()[1].mRotation, before);
}

// Where the joints live decides who frees them. OwnsJoints is true for pooled and heap blocks and
// false for the inline joint, an arena or a caller's array, so a poser must not release those last
// three.
TEST_F(AnimationPoserTest, JointsComeInlineFromTheArenaThePooledBlocksOrTheHeap) {
    InitRenderLibraryPools();
    const cModel* model = Load();
    const FactoryPool& mid = GetRenderPool(eRenderPool::MidBufForTextureSet);
    const FactoryPool& small = GetRenderPool(eRenderPool::BufForTextureSet);
    const int32_t midBefore = mid.GetCurrent();
    {
        cAnimationPoser one(model);
        one.AllocateJoints(1, MEM_PERM);
        EXPECT_FALSE(one.OwnsJoints());
        // The single joint lies between the start and the end of the poser object itself. Its
        // address is therefore valid only as long as the poser stays in place.
        EXPECT_GE(reinterpret_cast<const uint8_t*>(one.GetJoints()), reinterpret_cast<const uint8_t*>(&one));
        EXPECT_LT(reinterpret_cast<const uint8_t*>(one.GetJoints()), reinterpret_cast<const uint8_t*>(&one + 1));

        cAnimationPoser nine(model);
        // Nine joints are the most that fit a 256-byte block and ten go past it, to the heap.
        // Enlarging tPoseJoint moves this boundary and the expectations here with it.
        nine.AllocateJoints(9, MEM_PERM);
        EXPECT_TRUE(nine.OwnsJoints());
        EXPECT_TRUE(mid.InStorage(nine.GetJoints()));
        EXPECT_EQ(mid.GetCurrent(), midBefore + 1);
        cAnimationPoser two(model);
        two.AllocateJoints(2, MEM_PERM);
        // The 64-byte pool when the game sizes it, else the 256-byte one.
        EXPECT_TRUE(small.InStorage(two.GetJoints()) || mid.InStorage(two.GetJoints()));

        cAnimationPoser ten(model);
        ten.AllocateJoints(10, MEM_PERM);
        EXPECT_TRUE(ten.OwnsJoints());
        EXPECT_FALSE(mid.InStorage(ten.GetJoints()));
        EXPECT_FALSE(small.InStorage(ten.GetJoints()));
        // Joints past the model's three nodes rest at identity; the first three at the nodes' rest.
        EXPECT_NEAR(ten.GetJoints()[2].mTranslation.y, model->GetNode(2)->mBindTranslation.y, 1e-6f);
        for (int32_t i = 3; i < 10; ++i) {
            EXPECT_EQ(ten.GetJoints()[i].mRotation, QUAT{}) << i;
            EXPECT_EQ(ten.GetJoints()[i].mTranslation.y, 0.0f) << i;
        }

        // An installed arena serves first, and refuses past its capacity.
        std::vector<tPoseJoint> block(12);
        // The arena has room for 12 joints. The first poser takes 8, leaving 4, so the second
        // request for 8 is not served in part but falls through to a pooled block.
        tRecordPool<tPoseJoint> arena{block.data(), 12, 0};
        gCurrentJointPool = &arena;
        cAnimationPoser a(model), b(model);
        a.AllocateJoints(8, MEM_PERM);
        b.AllocateJoints(8, MEM_PERM);
        // The global points at a local arena, so it is cleared before the arena goes out of scope.
        // Joints already handed out stay valid, since the block itself outlives both posers.
        gCurrentJointPool = nullptr;
        EXPECT_EQ(a.GetJoints(), block.data());
        EXPECT_FALSE(a.OwnsJoints());
        EXPECT_EQ(arena.mUsed, 8);
        EXPECT_TRUE(mid.InStorage(b.GetJoints()));
    }
    // Pooled blocks go back when their posers go.
    EXPECT_EQ(mid.GetCurrent(), midBefore);
}

TEST_F(AnimationPoserTest, RestPosesAndRotationsStayInsideTheJoints) {
    const cModel* model = Load();
    ASSERT_EQ(model->GetNumNodes(), 3);
    // Fewer joints than nodes: only those joints are written (the array is exactly two long).
    std::vector<tPoseJoint> two(2);
    cAnimationPoser poser(model);
    // The caller keeps ownership of this array. The reset returns the number of joints written,
    // the smaller of 2 joints and 3 nodes.
    poser.SetJointArray(two.data(), 2);
    EXPECT_EQ(poser.ResetJointsToRest(), 2);
    EXPECT_NEAR(two[1].mTranslation.y, model->GetNode(1)->mBindTranslation.y, 1e-6f);
    const QUAT turn = QUAT::FromAxisAngle({0.0f, 1.0f, 0.0f}, 0.5f, false);
    poser.SetJointRotation(1, turn);
    // Index 2 is one past this array although the model does have a node 2, so the bound must be
    // the joint count, not the node count. Index -1 lies before the array and has to be ignored
    // too.
    poser.SetJointRotation(2, turn);
    poser.SetJointRotation(-1, turn);
    EXPECT_EQ(two[1].mRotation, turn);
    EXPECT_FALSE(poser.OwnsJoints());

    cAnimationPoser unbound;
    unbound.AllocateJoints(2, MEM_PERM);
    EXPECT_EQ(unbound.ResetJointsToRest(), 0);
    // The joints were allocated without a model, so there was no rest pose to write. Binding one
    // later fills the existing array with its rest values, with no second allocation.
    unbound.Rebind(model);
    EXPECT_NE(unbound.GetChannelInfo(), nullptr);
    EXPECT_NEAR(unbound.GetJoints()[1].mTranslation.y, model->GetNode(1)->mBindTranslation.y, 1e-6f);
    unbound.Rebind(nullptr);
    EXPECT_EQ(unbound.GetChannelInfo(), nullptr);
    EXPECT_EQ(unbound.GetJointCount(), 2);  // the array stays
}

// Both release functions take the pointer by reference and set it to null, so a repeated release
// finds null and leaves the pool count alone.
TEST_F(AnimationPoserTest, PosersAndBoneMapsComeFromTheirPools) {
    InitRenderLibraryPools();
    const cModel* model = Load();
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimationPoser);
    const int32_t before = pool.GetCurrent();
    cAnimationPoser* poser = CreateAnimationPoser(model);
    ASSERT_NE(poser, nullptr);
    EXPECT_TRUE(pool.InStorage(poser));
    EXPECT_EQ(pool.GetCurrent(), before + 1);
    EXPECT_EQ(poser->GetModel(), model);
    EXPECT_EQ(poser->AsCameraPoser(), nullptr);
    ReleaseAnimationPoser(poser);
    EXPECT_EQ(poser, nullptr);
    EXPECT_EQ(pool.GetCurrent(), before);
    ReleaseAnimationPoser(poser);  // null: nothing

    tParametricBonesMap* map = CreateParametricBonesMap();
    ASSERT_NE(map, nullptr);
    // Entries of a new map start at -1 rather than 0, because 0 is a valid node index.
    EXPECT_EQ(map->mNodes[19], -1);
    EXPECT_EQ(GetRenderPool(eRenderPool::ParametricBonesMap).GetCurrent(), 1);
    ReleaseParametricBonesMap(map);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(GetRenderPool(eRenderPool::ParametricBonesMap).GetCurrent(), 0);
}

TEST_F(AnimationPoserTest, TheCameraPoserHasOneJointOfItsOwn) {
    cCameraAnimationPoser camera;
    EXPECT_EQ(camera.AsCameraPoser(), &camera);
    EXPECT_EQ(camera.GetJointCount(), 1);
    EXPECT_FALSE(camera.OwnsJoints());
    camera.mExtraValue = 3.0f;
    camera.mTime = 2.0f;
    // Reset clears the time and the extra value and puts the joint back to identity, but keeps the
    // joint itself, so the camera poser can be used again without allocating.
    camera.Reset();
    EXPECT_EQ(camera.mExtraValue, 0.0f);
    EXPECT_EQ(camera.mTime, 0.0f);
    EXPECT_EQ(camera.GetJointCount(), 1);
    EXPECT_EQ(camera.GetJoints()[0].mRotation, QUAT{});
}

TEST_F(AnimationPoserTest, AModelPlaysItsOwnAnimationsOnItsInstancesPoser) {
    renderdata::tModelFile file = renderdata::SampleCharacter();
    tBytes forward, reverse;
    tAnimationFile walk = renderdata::SampleCharacterWalk();
    ASSERT_TRUE(renderdata::MakeAnimation(walk, &forward));
    walk.mStoreDataOffset = !walk.mStoreDataOffset;  // other bytes of the same motion
    ASSERT_TRUE(renderdata::MakeAnimation(walk, &reverse));
    file.mEntries.push_back({"_ANIM_", forward, false});
    // Both entries hold the same motion in different encodings, so each has its own bytes while
    // the poses should agree.
    file.mEntries.push_back({"_REV_ANIM_", reverse, false});
    cModel* model = Load(file);
    ASSERT_NE(model, nullptr);
    mInstance.reset(model->CreateInstance(true));
    cAnimationPoser* poser = mInstance->GetPoser();
    ASSERT_NE(poser, nullptr);
    ASSERT_NE(poser->GetAnimation(), nullptr);  // the model's own animation from the start
    // Having an animation set is not the same as playing it: the poser holds the model's own from
    // creation, yet the instance reports playing only after PlayOwnAnimation.
    EXPECT_FALSE(mInstance->IsPlayingOwnAnimation());
    EXPECT_TRUE(mInstance->PlayOwnAnimation(true));
    EXPECT_TRUE(mInstance->IsPlayingOwnAnimation());
    poser->mTime = 0.25f;
    EXPECT_TRUE(mInstance->PlayOwnAnimation(true));  // already playing: played on
    EXPECT_FLOAT_EQ(poser->mTime, 0.25f);
    poser->Update();
    EXPECT_NE(poser->GetJoints()[1].mRotation, model->GetNode(1)->mBindRotation);
    {
        // A copy of the playback plays its own view of the model's animation, not the other poser's.
        cAnimationPoser follower(model);
        follower.AllocateJoints(3, MEM_PERM);
        follower.CopyPlaybackState(*poser);
        // Both posers read the same encoded bytes, but each through its own tAnimation. If the
        // follower kept a pointer to the other's view, it would dangle once that poser was
        // released or rebound.
        EXPECT_EQ(follower.GetModelAnimationBytes(), poser->GetModelAnimationBytes());
        EXPECT_NE(follower.GetAnimation(), poser->GetAnimation());
        follower.Update();
        EXPECT_EQ(follower.GetJoints()[1].mRotation, poser->GetJoints()[1].mRotation);
    }
    // The result reports that the call was carried out, not that the animation is playing: it is
    // true here while IsPlayingOwnAnimation turns false and the time goes back to 0.
    EXPECT_TRUE(mInstance->PlayOwnAnimation(false));
    EXPECT_FALSE(mInstance->IsPlayingOwnAnimation());
    EXPECT_FLOAT_EQ(poser->mTime, 0.0f);
}

TEST_F(AnimationPoserTest, ARebindPlaysTheNewSourcesOwnAnimation) {
    // The old source's own animation lives in its archive, which may go before the instance does.
    tAnimationFile walk = renderdata::SampleCharacterWalk();
    tBytes first, second;
    ASSERT_TRUE(renderdata::MakeAnimation(walk, &first));
    walk.mStoreDataOffset = !walk.mStoreDataOffset;
    ASSERT_TRUE(renderdata::MakeAnimation(walk, &second));
    renderdata::tModelFile file = renderdata::SampleCharacter();
    file.mEntries.push_back({"_ANIM_", first, false});
    cModel* model = Load(file);
    // Only the animation bytes are replaced, so the second model has the same skeleton. That is
    // the condition under which a rebind keeps the poser, and with it the risk of keeping the old
    // animation as well.
    file.mEntries.back().mBytes = second;
    tBytes image;
    ASSERT_TRUE(renderdata::MakeModelImage(file, &image));
    mImages.push_back(std::make_unique<tBytes>(std::move(image)));
    cModel* other = Render().GetModel(Render().CreateModel(
        mImages.back()->data(), static_cast<uint32_t>(mImages.back()->size()), "zombie_other.big", 0, 0));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, model);
    mInstance.reset(model->CreateInstance(true));
    cAnimationPoser* poser = mInstance->GetPoser();
    ASSERT_NE(poser, nullptr);
    const uint8_t* before = poser->GetModelAnimationBytes();
    ASSERT_NE(before, nullptr);
    mInstance->Rebind(other);
    ASSERT_EQ(mInstance->GetPoser(), poser);  // the same skeleton keeps its poser
    // The poser object survives, so its pointer to the animation bytes must be replaced with the
    // new model's. Left as it was, it would dangle once the old archive was freed.
    EXPECT_NE(poser->GetModelAnimationBytes(), before);
    EXPECT_NE(poser->GetModelAnimationBytes(), nullptr);
    poser->Update();
    for (int32_t i = 0; i < poser->GetJointCount(); ++i) EXPECT_TRUE(std::isfinite(poser->GetJoints()[i].mRotation.w));
}

// ---- Value tracks ----

tBytes ValueTrack(float duration, uint16_t keys, uint32_t values, const std::vector<float>& data) {
    // Lays out a track by hand: duration at byte 4, key count at 16, values per key at 20 and the
    // floats from 24, with the rest of the header zero. The counts are not checked against the
    // data, which lets a test declare more keys than it supplies.
    tBytes b(tValueTrack::HEADER_BYTES + data.size() * 4, 0);
    std::memcpy(&b[4], &duration, 4);
    std::memcpy(&b[16], &keys, 2);
    std::memcpy(&b[20], &values, 4);
    // Without data the buffer may end at byte 24, and indexing there would be out of range.
    if (!data.empty()) std::memcpy(&b[24], data.data(), data.size() * 4);
    return b;
}

TEST(ValueTrackPlayer, KeysBlendInPairsAndTheLastIsHeld) {
    // Three keys of two values over 3 s: keys at b = 0, 1, 2 of b = K t / duration.
    const tBytes bytes = ValueTrack(3.0f, 3, 2, {0.0f, 10.0f, 2.0f, 20.0f, 4.0f, 40.0f});
    tValueTrack track;
    ASSERT_TRUE(tValueTrack::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &track));
    cValueTrackPlayer player;
    // Valid indices are therefore 0 to 21, whatever number of values a track carries.
    EXPECT_EQ(player.GetNumValues(), 22);
    player.Sample(0.5f, &track);
    EXPECT_EQ(player.GetValue(0), 0.0f);  // nothing before the first SetAnimation
    EXPECT_TRUE(player.SetAnimation(&track));
    struct tCase {
        float mTime, mFirst, mSecond;
    } cases[] = {
        {0.0f, 0.0f, 10.0f}, {0.5f, 1.0f, 15.0f}, {1.5f, 3.0f, 30.0f},  // keys 1 and 2, not key 0
        {2.5f, 4.0f, 40.0f}, {3.0f, 4.0f, 40.0f}, {9.0f, 4.0f, 40.0f}, {-1.0f, 0.0f, 10.0f},
    };
    // With three keys over 3 s, b equals the time in seconds. At 1.5 the player blends keys 1 and
    // 2 half way, giving 3 and 30; from b = 2 on there is no next key, so the last is held for the
    // final third. Times before 0 give the first key.
    for (const tCase& c : cases) {
        player.Sample(c.mTime, &track);
        EXPECT_FLOAT_EQ(player.GetValue(0), c.mFirst) << c.mTime;
        EXPECT_FLOAT_EQ(player.GetValue(1), c.mSecond) << c.mTime;
        EXPECT_EQ(player.GetValue(2), 0.0f) << "only N values are written";
    }
    player.mTime = 0.5f;
    player.Update();
    EXPECT_FLOAT_EQ(player.GetValue(0), 1.0f);

    // One key is held everywhere; no keys or no duration write nothing.
    const tBytes one = ValueTrack(1.0f, 1, 1, {7.0f});
    const tBytes none = ValueTrack(1.0f, 0, 1, {});
    const tBytes still = ValueTrack(0.0f, 2, 1, {5.0f, 6.0f});
    tValueTrack oneTrack, noneTrack, stillTrack;
    ASSERT_TRUE(tValueTrack::Read(one.data(), static_cast<uint32_t>(one.size()), &oneTrack));
    ASSERT_TRUE(tValueTrack::Read(none.data(), static_cast<uint32_t>(none.size()), &noneTrack));
    ASSERT_TRUE(tValueTrack::Read(still.data(), static_cast<uint32_t>(still.size()), &stillTrack));
    // Sample reads the track it is given, not the one set on the player. The 7 written here then
    // shows that the next two calls write nothing: the track without duration would otherwise have
    // left 5 or 6.
    player.Sample(0.9f, &oneTrack);
    EXPECT_FLOAT_EQ(player.GetValue(0), 7.0f);
    player.Sample(0.5f, &noneTrack);
    player.Sample(0.5f, &stillTrack);
    EXPECT_FLOAT_EQ(player.GetValue(0), 7.0f);

    // A track whose keys run past its bytes is refused.
    const tBytes cut = ValueTrack(1.0f, 4, 2, {1.0f, 2.0f});
    tValueTrack cutTrack;
    // Four keys of two values need 8 floats, or 32 bytes, and only 8 bytes follow the header. Read
    // has to compare the counts with the size, and on refusal the track keeps a null data pointer.
    EXPECT_FALSE(tValueTrack::Read(cut.data(), static_cast<uint32_t>(cut.size()), &cutTrack));
    EXPECT_EQ(cutTrack.mData, nullptr);
}

TEST(ValueTrackPlayer, ValuesOutsideTheSetAreIgnoredAndCopiesFillWithZero) {
    cValueTrackPlayer a, b;
    a.SetValue(-1, 5.0f);
    // 22 is the first index past the set and 21 the last inside it. Writes outside are dropped and
    // reads outside give 0, so callers need no range check.
    a.SetValue(22, 5.0f);
    a.SetValue(21, 4.0f);
    EXPECT_EQ(a.GetValue(22), 0.0f);
    EXPECT_EQ(a.GetValue(21), 4.0f);
    b.CopyValues(a);
    EXPECT_EQ(b.GetValue(21), 4.0f);
    a.mTime = 1.0f;
    // Clear resets the time as well as the values.
    a.Clear();
    EXPECT_EQ(a.GetValue(21), 0.0f);
    EXPECT_EQ(a.mTime, 0.0f);
    b.ZeroValues();
    EXPECT_EQ(b.GetValue(21), 0.0f);
}

}  // namespace
