// Effect data streams (sizes, the smallest fitting stream, owners, the table's life with its buffers) and
// particle blobs (capacity, removal, spawning from the instance update, motion, radius, items, the decal
// hits they become, drawing).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particledecalhitlist.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"

namespace {

using testsupport::cAssertRecorder;

float gRandom = 0.0f;

void ExpectNear(const COORD3& actual, const COORD3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Effect data streams ----

class EffectDataStreams : public ::testing::Test {
protected:
    void SetUp() override { ResetEffectDataStreams(); }
    void TearDown() override { ResetEffectDataStreams(); }
    tParticleEffectInstance mInstances[130];
};

TEST_F(EffectDataStreams, EntriesHoldTheirFramesAndBuffersTwiceThat) {
    const struct {
        int32_t mIndex;
        int32_t mCapacity;
    } cases[] = {{0, 600}, {1, 600}, {2, 300}, {11, 300}, {12, 150}, {27, 150}, {28, 60}, {127, 60}, {-1, 0}, {128, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetEffectDataStreamCapacity(c.mIndex), c.mCapacity) << c.mIndex;
    EXPECT_EQ(GetEffectDataStreamElementCount(600) * EFFECT_DATA_STREAM_ELEMENT_BYTES, 2 * 601 * 48);
    EXPECT_EQ(GetEffectDataStreamVertexBuffer(-1), -1);
    EXPECT_EQ(GetEffectDataStreamVertexBuffer(128), -1);
}

TEST_F(EffectDataStreams, TheSmallestFreeStreamThatFitsIsTaken) {
    // 60 frames: the highest free entry among the short ones, then the next.
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[0], 2.0f, 0.5f), 127);
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[1], 2.0f, 0.0f), 126);
    const tEffectDataStream& taken = GetEffectDataStream(127);
    EXPECT_EQ(taken.mOwner, &mInstances[0]);
    EXPECT_EQ(taken.mFramesNeeded, 60);
    EXPECT_EQ(taken.mStartOffset, 0.5f);
    EXPECT_EQ(taken.mBusy, 1);
    // 63 frames do not fit 60: one of 12 to 27.
    const int32_t longer = AllocateEffectDataStream(&mInstances[2], 2.1f, 0.0f);
    EXPECT_GE(longer, 12);
    EXPECT_LE(longer, 27);
    EXPECT_EQ(GetEffectDataStream(longer).mFramesNeeded, 63);
    EXPECT_EQ(GetEffectDataStreamsInUse(), 3);
    EXPECT_GE(GetEffectDataStreamsHighWater(), 3);

    // With every short stream taken, a short life moves up to the 150-frame streams.
    for (int32_t i = 3; i < 101; ++i) ASSERT_GE(AllocateEffectDataStream(&mInstances[i], 1.0f, 0.0f), 28) << i;
    const int32_t moved = AllocateEffectDataStream(&mInstances[101], 1.0f, 0.0f);
    EXPECT_GE(moved, 12);
    EXPECT_LE(moved, 27);
    EXPECT_EQ(GetEffectDataStreamsInUse(), 102);
}

TEST_F(EffectDataStreams, ALifeLongerThanEveryStreamGetsNoneAndIsLoggedOncePerDefinition) {
    cParticleEffect definition;
    std::snprintf(definition.mName, sizeof(definition.mName), "%s", "long_fire");
    mInstances[0].mDefinition = &definition;
    mInstances[1].mDefinition = &definition;
    testing::internal::CaptureStderr();
    // 20.5 s is 615 frames: stream 0 holds 600, and sharing it would write past its end.
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[0], 20.5f, 0.0f), -1);
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[1], 21.0f, 0.0f), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetEffectDataStreamsInUse(), 0);
    EXPECT_FALSE(GetEffectDataStream(0).mBusy);
    EXPECT_TRUE(definition.mEffectDataStreamTooShortLogged);
    const size_t first = log.find("long_fire");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("long_fire", first + 1), std::string::npos) << log;
    // Exactly 600 frames still fit the longest stream.
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[2], 20.0f, 0.0f), 1);
}

TEST_F(EffectDataStreams, EveryLongStreamBusyGivesNoneAndIsLoggedOncePerDefinition) {
    cParticleEffect definition;
    std::snprintf(definition.mName, sizeof(definition.mName), "%s", "slow_smoke");
    for (tParticleEffectInstance& instance : mInstances) instance.mDefinition = &definition;
    // 10 s is 300 frames: only the twelve streams 0 to 11 hold them.
    for (int32_t i = 0; i < 12; ++i) ASSERT_LE(AllocateEffectDataStream(&mInstances[i], 10.0f, 0.0f), 11) << i;
    testing::internal::CaptureStderr();
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[12], 10.0f, 0.0f), -1);
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[13], 10.0f, 0.0f), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t first = log.find("slow_smoke");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("slow_smoke", first + 1), std::string::npos) << log;
    EXPECT_EQ(GetEffectDataStreamsInUse(), 12);
    EXPECT_EQ(AllocateEffectDataStream(&mInstances[14], 2.0f, 0.0f), 127);  // short lives still fit

    // "No stream" reads an empty entry, not the busy stream 0.
    ASSERT_TRUE(GetEffectDataStream(0).mBusy);
    for (const int32_t index : {-1, 128}) {
        const tEffectDataStream& none = GetEffectDataStream(index);
        EXPECT_EQ(none.mVertexBuffer, -1) << index;
        EXPECT_EQ(none.mCapacity, 0) << index;
        EXPECT_FALSE(none.mBusy) << index;
        EXPECT_EQ(none.mOwner, nullptr) << index;
    }
}

TEST_F(EffectDataStreams, OnlyTheOwnerGivesAStreamBack) {
    tParticleEffectInstance& owner = mInstances[0];
    tParticleEffectInstance& other = mInstances[1];
    owner.mStartTime = 3.0f;
    owner.mRestartTime = 7.0f;
    owner.mEffectDataStream = AllocateEffectDataStream(&owner, 2.0f, 0.0f);
    ASSERT_EQ(owner.mEffectDataStream, 127);
    other.mEffectDataStream = 127;
    other.mStartTime = 1.0f;
    other.mRestartTime = 2.0f;
    ReleaseEffectDataStream(other);
    EXPECT_TRUE(GetEffectDataStream(127).mBusy);
    EXPECT_EQ(other.mEffectDataStream, -1);
    EXPECT_EQ(other.mRestartTime, 1.0f);
    ReleaseEffectDataStream(owner);
    EXPECT_FALSE(GetEffectDataStream(127).mBusy);
    EXPECT_EQ(GetEffectDataStream(127).mOwner, nullptr);
    EXPECT_EQ(owner.mEffectDataStream, -1);
    EXPECT_EQ(owner.mRestartTime, 3.0f);
    EXPECT_EQ(GetEffectDataStreamsInUse(), 0);
    ReleaseEffectDataStream(owner);  // a second release changes nothing
    EXPECT_EQ(GetEffectDataStreamsInUse(), 0);

    ASSERT_NE(AllocateEffectDataStream(&owner, 2.0f, 0.0f), -1);
    ResetEffectDataStreams();
    EXPECT_EQ(GetEffectDataStreamsInUse(), 0);
    EXPECT_FALSE(GetEffectDataStream(127).mBusy);
}

TEST_F(EffectDataStreams, ATakeOverNeedsTheSameFramesAFinishedNonLoopingOwner) {
    tParticleEffectInstance& old = mInstances[0];
    tParticleEffectInstance& looping = mInstances[1];
    tParticleEffectInstance& newcomer = mInstances[2];
    old.mBurstCount = 1;
    old.mBurstEndTime[0] = 4.0f;
    looping.mBurstCount = 1;
    looping.mBurstEndTime[0] = 1.0f;
    looping.mFlags = tParticleEffectInstance::FLAG_LOOPING;
    ASSERT_EQ(AllocateEffectDataStream(&looping, 2.0f, 0.0f), 127);
    ASSERT_EQ(AllocateEffectDataStream(&old, 2.0f, 0.5f), 126);
    int32_t index = -9;
    const tParticleEffectInstance* previous = nullptr;
    // Other frames, or the old burst end plus the offset not yet passed: nothing.
    EXPECT_FALSE(TakeOverEffectDataStream(&newcomer, 9.0f, 3.0f, 0.0f, &index, &previous));
    EXPECT_FALSE(TakeOverEffectDataStream(&newcomer, 4.5f, 2.0f, 0.0f, &index, &previous));
    EXPECT_TRUE(TakeOverEffectDataStream(&newcomer, 4.6f, 2.0f, 0.25f, &index, &previous));
    EXPECT_EQ(index, 126);
    EXPECT_EQ(previous, &old);
    EXPECT_EQ(GetEffectDataStream(126).mOwner, &newcomer);
    EXPECT_EQ(GetEffectDataStream(126).mStartOffset, 0.25f);
    EXPECT_EQ(GetEffectDataStreamsInUse(), 2);
}

// The table lives with the definitions; its buffers with the render object.
TEST(EffectDataStreamTable, TheFirstDefinitionMakesTheBuffersAndTheLastReleasesThem) {
    ASSERT_EQ(GetEffectDataStreamTableReferences(), 0);
    window::SelectDriver(window::eDriver::Headless);
    {
        rendertesting::cNullRenderObject render;
        ASSERT_TRUE(render.IsCreated());
        std::vector<int32_t> handles;
        {
            cParticleEffect first;
            cParticleEffect second;
            EXPECT_EQ(GetEffectDataStreamTableReferences(), 2);
            for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
                const rendertesting::tDeviceVertexBuffer buffer =
                    rendertesting::ReadVertexBuffer(GetEffectDataStreamVertexBuffer(index));
                ASSERT_TRUE(buffer.mValid) << index;
                EXPECT_EQ(buffer.mName, "Emitter motion data");
                EXPECT_EQ(buffer.mElementSize, 48);
                EXPECT_EQ(buffer.mCount, 2 * (GetEffectDataStreamCapacity(index) + 1)) << index;
                handles.push_back(GetEffectDataStreamVertexBuffer(index));
            }
            // An instance still holding a stream when the last definition goes gives it back.
            tParticleEffectInstance* pool = GetParticleEffectInstancePool();
            pool[5].mEffectDataStream = AllocateEffectDataStream(&pool[5], 2.0f, 0.0f);
            ASSERT_EQ(pool[5].mEffectDataStream, 127);
        }
        EXPECT_EQ(GetEffectDataStreamTableReferences(), 0);
        EXPECT_EQ(GetParticleEffectInstancePool()[5].mEffectDataStream, -1);
        EXPECT_EQ(GetEffectDataStreamsInUse(), 0);
        for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
            EXPECT_EQ(GetEffectDataStreamVertexBuffer(index), -1);
            EXPECT_FALSE(rendertesting::ReadVertexBuffer(handles[index]).mValid) << index;
        }
    }
    window::SelectDriver(window::eDriver::Automatic);
}

TEST(EffectDataStreamTable, BuffersFollowTheRenderObjectThatExists) {
    ASSERT_EQ(GetEffectDataStreamTableReferences(), 0);
    window::SelectDriver(window::eDriver::Headless);
    {
        cParticleEffect definition;  // before any render object: no buffers
        EXPECT_EQ(GetEffectDataStreamVertexBuffer(0), -1);
        tParticleEffectInstance instance;
        {
            rendertesting::cNullRenderObject render;
            ASSERT_TRUE(render.IsCreated());
            instance.mEffectDataStream = AllocateEffectDataStream(&instance, 2.0f, 0.0f);
            ASSERT_EQ(instance.mEffectDataStream, 127);
            const rendertesting::tDeviceVertexBuffer buffer =
                rendertesting::ReadVertexBuffer(GetEffectDataStreamVertexBuffer(127));
            EXPECT_TRUE(buffer.mValid);
            EXPECT_EQ(buffer.mCount, 122);
            ReleaseEffectDataStream(instance);
        }
        // The render object went first: its handles are forgotten, and a new one gets its own buffers.
        rendertesting::cNullRenderObject again;
        ASSERT_TRUE(again.IsCreated());
        instance.mEffectDataStream = AllocateEffectDataStream(&instance, 2.0f, 0.0f);
        EXPECT_TRUE(rendertesting::ReadVertexBuffer(GetEffectDataStreamVertexBuffer(127)).mValid);
        ReleaseEffectDataStream(instance);
    }
    EXPECT_EQ(GetEffectDataStreamVertexBuffer(127), -1);
    window::SelectDriver(window::eDriver::Automatic);
}

TEST(EffectDataStreamTable, ANewRenderObjectGivesEveryStreamABufferOfItsOwn) {
    ASSERT_EQ(GetEffectDataStreamTableReferences(), 0);
    window::SelectDriver(window::eDriver::Headless);
    {
        auto render = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(render->IsCreated());
        cParticleEffect definition;  // the table's buffers, then the sphere, in the first render object
        std::set<int32_t> handles;
        int32_t extra = -1;
        {
            cParticleBlobManager blobs(32);
            render.reset();
            render = std::make_unique<rendertesting::cNullRenderObject>();
            ASSERT_TRUE(render->IsCreated());
            // One buffer more before the table's: every handle kept from the first object is one off.
            extra = cSubmitRender::Instance().CreateVertexBufferForDeclaration(4, 48, MAP_RENDER_PARTICLES, "other", 0);
            ASSERT_NE(extra, -1);
            tParticleEffectInstance instance;
            instance.mEffectDataStream = AllocateEffectDataStream(&instance, 2.0f, 0.0f);
            for (int32_t index = 0; index < NUM_EFFECT_DATA_STREAMS; ++index) {
                const int32_t handle = GetEffectDataStreamVertexBuffer(index);
                const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(handle);
                ASSERT_TRUE(buffer.mValid) << index;
                EXPECT_EQ(buffer.mName, "Emitter motion data") << index;
                EXPECT_EQ(buffer.mCount, 2 * (GetEffectDataStreamCapacity(index) + 1)) << index;
                handles.insert(handle);
            }
            EXPECT_EQ(handles.size(), static_cast<size_t>(NUM_EFFECT_DATA_STREAMS)) << "two streams share a buffer";
            EXPECT_EQ(handles.count(extra), 0u);
            ReleaseEffectDataStream(instance);
        }
        // The blobs' sphere was the first object's: its handle now names a buffer of the second.
        EXPECT_TRUE(rendertesting::ReadVertexBuffer(extra).mValid);
        for (const int32_t handle : handles) EXPECT_TRUE(rendertesting::ReadVertexBuffer(handle).mValid) << handle;
    }
    window::SelectDriver(window::eDriver::Automatic);
}

// ---- Blobs ----

// A definition of one emitter with a blob type (interval 5 frames, a window of 0 to 5 s), run by the
// effect manager with a blob manager of 32.
class ParticleBlobs : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        gRandom = 0.0f;
        SetParticleRandomSource([] { return gRandom; });
        mParticles.ResetAll();
        mParticles.SetBlobManager(&mBlobs);
        mIndex = mParticles.AddDefinition("splash");
        cParticleEffect& definition = *mParticles.GetDefinition(mIndex);
        definition.mBurstLength = 30;
        definition.mParticleLife = 5.0f;
        definition.mEmitters = new cParticleEmitter[1];
        definition.mNumEmitters = 1;
        cParticleEmitter& emitter = Emitter();
        emitter.mOwner = &definition;
        emitter.mBlobType = 2;
        emitter.mBlobSpawnInterval = 5;
        emitter.mEmissionLength = 30;
        emitter.mEmissionStart = 0.0f;
        emitter.mEmissionEnd = 5.0f;
        emitter.mBlobRadiusMinimum = 0.1f;
        emitter.mBlobRadiusMaximum = 10.0f;
        emitter.mConstants.mBirthParams.x = 1.0f;
        emitter.mVelocityDamping = 1.0f;
    }
    void TearDown() override {
        mParticles.ResetAll();
        mParticles.SetBlobManager(nullptr);
        mParticles.Clear();
        SetParticleRandomSource(nullptr);
        cAssertRecorder::Clear();
    }
    cParticleEmitter& Emitter() { return mParticles.GetDefinition(mIndex)->mEmitters[0]; }
    // An instance started and updated once at time 0, its motion counted as recorded.
    int32_t StartRecorded() {
        const int32_t handle = mParticles.StartEffect(mIndex, nullptr, COORD3(1.0f, 2.0f, 3.0f), COORD3(), 0, 7);
        mParticles.Update(0.0f);
        mParticles.GetEffect(handle)->mFlags &=
            static_cast<uint8_t>(~tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED);
        return handle;
    }
    tParticleBlobSpawn SpawnOf(int32_t handle, float time = 0.0f) {
        tParticleBlobSpawn spawn;
        spawn.mInstanceHandle = handle;
        spawn.mSpawnTime = time;
        spawn.mPosition = COORD3(10.0f, 0.0f, 0.0f);
        return spawn;
    }
    cParticleEffectManager mParticles;
    cParticleBlobManager mBlobs{32};
    int32_t mIndex = -1;
};

TEST_F(ParticleBlobs, ThirtyTwoBlobsAtMostAndRemovingAnInactiveNodeChangesNothing) {
    const int32_t handle = StartRecorded();
    for (int32_t i = 0; i < 32; ++i) ASSERT_TRUE(mBlobs.Spawn(Emitter(), SpawnOf(handle))) << i;
    EXPECT_FALSE(mBlobs.Spawn(Emitter(), SpawnOf(handle)));
    EXPECT_EQ(mBlobs.GetActiveCount(), 32);
    mBlobs.Remove(3);
    EXPECT_EQ(mBlobs.GetActiveCount(), 31);
    for (int32_t node : {3, -1, 32, 1000}) mBlobs.Remove(node);  // 3 is free now
    EXPECT_EQ(mBlobs.GetActiveCount(), 31);
    EXPECT_TRUE(mBlobs.Spawn(Emitter(), SpawnOf(handle)));
    mBlobs.Reset();
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);
    EXPECT_EQ(mBlobs.GetItemCount(), 0);
}

TEST_F(ParticleBlobs, RemovingABlobResetsItsBurstsLife) {
    const int32_t handle = StartRecorded();
    tParticleBlobSpawn spawn = SpawnOf(handle);
    spawn.mBurst = 0;
    ASSERT_TRUE(mBlobs.Spawn(Emitter(), spawn));
    mBlobs.Update(1.0f);
    int32_t count = 0;
    const tParticleBlobItem* items = mBlobs.GetItems(&count);
    ASSERT_EQ(count, 1);
    const int32_t node = items[0].mNode;
    tParticleEffectInstance& instance = *mParticles.GetEffect(handle);
    instance.mBurstLife[0] = 3.0f;
    mBlobs.Remove(node);
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);
    EXPECT_EQ(instance.mBurstLifeReset[0], 1);
    // The next blob of the burst starts its life afresh at its own age, then keeps the largest.
    ASSERT_TRUE(mBlobs.Spawn(Emitter(), spawn));
    mBlobs.Update(0.5f);
    EXPECT_FLOAT_EQ(instance.mBurstLife[0], 0.5f);
    EXPECT_EQ(instance.mBurstLifeReset[0], 0);
    mBlobs.Update(1.5f);
    EXPECT_FLOAT_EQ(instance.mBurstLife[0], 1.5f);
    mBlobs.Update(1.0f);
    EXPECT_FLOAT_EQ(instance.mBurstLife[0], 1.5f);
}

TEST_F(ParticleBlobs, BlobsMoveAndGrowByTheEmittersRules) {
    cParticleEmitter& emitter = Emitter();
    tParticleEmitterConstants& c = emitter.mConstants;
    emitter.mOffset = COORD3(1.0f, 0.0f, 0.0f);
    c.mInitialVelocity = COORD4(0.0f, 2.0f, 0.0f, 0.5f);  // w: the share of the instance's motion inherited
    c.mAcceleration = COORD4(0.0f, -10.0f, 0.0f, 0.0f);
    emitter.mVelocityDamping = 0.5f;
    c.mVelocityFudgeMin.w = std::log(0.5f);
    c.mVelocityFudgeMax = COORD4(0.4f, 0.2f, 0.0f, 0.0f);  // growth 0.2 a second
    c.mSizes = COORD4(1.0f, 2.0f, 4.0f, 8.0f);
    c.mTimeIntervals = COORD4(0.5f, 1.0f, 1.0f, 1.0f);
    const int32_t handle = StartRecorded();
    tParticleBlobSpawn spawn = SpawnOf(handle);
    spawn.mLastFrameMotion = COORD3(0.1f, 0.0f, 0.0f);
    spawn.mBlobParam = 0.2f;
    ASSERT_TRUE(mBlobs.Spawn(emitter, spawn));

    mBlobs.Update(1.0f);
    int32_t count = 0;
    const tParticleBlobItem* items = mBlobs.GetItems(&count);
    ASSERT_EQ(count, 1);
    const tParticleBlobItem& item = items[0];
    // base + offset + a t^2 / 2 + d t (v + q m 30), d = 0.5 after 1 s.
    ExpectNear(item.mPosition, COORD3(11.0f + 0.5f * 1.5f, -5.0f + 0.5f * 2.0f, 0.0f), 2e-3f);
    ExpectNear(item.mPreviousPosition, COORD3(10.0f, 0.0f, 0.0f));
    // Size key 0, the first interval whole and half the second, and the growth.
    EXPECT_NEAR(item.mRadius, 1.0f + 1.0f + 0.5f * 2.0f + 0.2f, 1e-5f);
    EXPECT_NEAR(item.mProgress, 0.2f + 0.8f * 1.0f / 5.0f, 1e-6f);
    EXPECT_EQ(item.mEmitter, &emitter);
    EXPECT_EQ(item.mSpawn->mBlobParam, 0.2f);
    const float r = item.mRadius;
    ExpectNear(item.mBoxMinimum, COORD3(10.0f - r, item.mPosition.y - r, -r));
    ExpectNear(item.mBoxMaximum, COORD3(item.mPosition.x + r, r, r));
    const COORD3 reached = item.mPosition;

    // The next update starts the segment where this one ended; late in the window the radius is capped.
    emitter.mBlobRadiusMaximum = 2.0f;
    mBlobs.Update(4.0f);
    items = mBlobs.GetItems(&count);
    ASSERT_EQ(count, 1);
    ExpectNear(items[0].mPreviousPosition, reached);
    EXPECT_EQ(items[0].mRadius, 2.0f);
}

TEST_F(ParticleBlobs, DampingAttachmentOrientationAndEmptyIntervals) {
    cParticleEmitter& emitter = Emitter();
    tParticleEmitterConstants& c = emitter.mConstants;
    emitter.mOffset = COORD3(1.0f, 0.0f, 0.0f);
    c.mInitialVelocity = COORD4(0.0f, 0.0f, 3.0f, 0.0f);
    c.mSizes = COORD4(1.0f, 1.0f, 1.0f, 1.0f);
    c.mTimeIntervals = COORD4(0.0f, 0.0f, 2.0f, 0.0f);
    const int32_t handle = StartRecorded();
    tParticleEffectInstance& instance = *mParticles.GetEffect(handle);
    struct tCase {
        const char* mName;
        float mDamping;
        int32_t mAttachment;
        bool mOriented;
        COORD3 mExpected;
    } cases[] = {
        // No damping (factor 1): the full initial velocity.
        {"undamped", 1.0f, 0, false, {11.0f, 0.0f, 3.0f}},
        // A factor not above 0 stops the initial motion rather than taking its logarithm.
        {"damping 0", 0.0f, 0, false, {11.0f, 0.0f, 0.0f}},
        {"damping -1", -1.0f, 0, false, {11.0f, 0.0f, 0.0f}},
        // Attached: from the instance's current position.
        {"attached", 1.0f, 2, false, {2.0f, 2.0f, 6.0f}},
        // Oriented: offset and velocity turned into the instance's axes (axis 2 forward along +x, axis 1 up).
        {"oriented", 1.0f, 0, true, {10.0f + 3.0f, 0.0f, -1.0f}},
    };
    for (const tCase& test : cases) {
        emitter.mVelocityDamping = test.mDamping;
        c.mVelocityFudgeMin.w = test.mDamping > 0.0f ? std::log(test.mDamping) : 0.0f;
        emitter.mAttachmentMode = test.mAttachment;
        emitter.mOrientedA = test.mOriented;
        mBlobs.Reset();
        tParticleBlobSpawn spawn = SpawnOf(handle);
        spawn.mAxis2 = COORD3(1.0f, 0.0f, 0.0f);
        spawn.mAxis1 = COORD3(0.0f, 1.0f, 0.0f);
        ASSERT_TRUE(mBlobs.Spawn(emitter, spawn));
        instance.mPosition = COORD3(1.0f, 2.0f, 3.0f);
        mBlobs.Update(1.0f);
        int32_t count = 0;
        const tParticleBlobItem* items = mBlobs.GetItems(&count);
        ASSERT_EQ(count, 1) << test.mName;
        SCOPED_TRACE(test.mName);
        ExpectNear(items[0].mPosition, test.mExpected);
        // Empty intervals count whole once reached: keys 1 and 2 at once, key 3 half way, key 4 not yet.
        EXPECT_NEAR(items[0].mRadius, 1.0f + 1.0f + 1.0f + 0.5f, 1e-5f);
    }
}

TEST_F(ParticleBlobs, BlobsDieAtTheWindowsEndOrWithTheirInstance) {
    const int32_t handle = StartRecorded();
    ASSERT_TRUE(mBlobs.Spawn(Emitter(), SpawnOf(handle, 1.0f)));
    ASSERT_TRUE(mBlobs.Spawn(Emitter(), SpawnOf(handle, 0.0f)));
    mBlobs.Update(1.0f);  // the first is 0 s old: kept, not published
    EXPECT_EQ(mBlobs.GetActiveCount(), 2);
    EXPECT_EQ(mBlobs.GetItemCount(), 1);
    mBlobs.Update(5.0f);  // the second has lived its 5 s window
    EXPECT_EQ(mBlobs.GetActiveCount(), 1);
    EXPECT_EQ(mBlobs.GetItemCount(), 1);
    mParticles.SetBlobManager(nullptr);  // so that the reset leaves the blobs to find out by themselves
    mParticles.ResetAll();               // every handle goes stale
    mParticles.SetBlobManager(&mBlobs);
    mBlobs.Update(5.5f);
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);
    EXPECT_EQ(mBlobs.GetItemCount(), 0);
    ASSERT_TRUE(mBlobs.Spawn(Emitter(), SpawnOf(-1, 5.0f)));
    mBlobs.Update(5.5f);
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);
}

TEST_F(ParticleBlobs, TheInstanceUpdateSpawnsOnEveryIntervalOfItsFrames) {
    const int32_t handle = StartRecorded();
    mParticles.Update(0.5f);  // frames 1 to 15: 5, 10 and 15
    ASSERT_EQ(mBlobs.GetActiveCount(), 3);
    int32_t count = 0;
    const tParticleBlobItem* items = mBlobs.GetItems(&count);
    ASSERT_EQ(count, 2);  // the blob of frame 15 is 0 s old
    EXPECT_FLOAT_EQ(items[0].mSpawn->mSpawnTime, 10.0f / 30.0f);
    EXPECT_FLOAT_EQ(items[1].mSpawn->mSpawnTime, 5.0f / 30.0f);
    EXPECT_EQ(items[0].mSpawn->mInstanceHandle, handle);
    EXPECT_EQ(items[0].mSpawn->mUserValue, 7);
    EXPECT_EQ(items[0].mSpawn->mBurst, 0);
    mParticles.Update(0.6f);  // frames 16 to 18: none
    EXPECT_EQ(mBlobs.GetActiveCount(), 3);
    mParticles.Update(0.7f);  // frames 19 to 21: 20
    EXPECT_EQ(mBlobs.GetActiveCount(), 4);
    // The burst's window is 31 frames: frame 30 is the last to spawn.
    mParticles.Update(3.0f);
    EXPECT_EQ(mBlobs.GetActiveCount(), 6);
}

TEST_F(ParticleBlobs, NothingSpawnsUntilTheMotionIsRecordedOrWithoutAType) {
    const int32_t handle = mParticles.StartEffect(mIndex, nullptr, COORD3(), COORD3(), 0, 0);
    mParticles.Update(0.0f);
    mParticles.Update(0.5f);
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);  // motion never recorded
    mParticles.GetEffect(handle)->mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED);
    Emitter().mBlobType = -1;
    mParticles.Update(1.0f);
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);
}

TEST_F(ParticleBlobs, ADelayNeverSpawnsForFramesBeforeTheBurst) {
    Emitter().mBlobSpawnDelay = 10;
    StartRecorded();
    mParticles.Update(0.5f);  // frames 1 to 15 less the delay: 0 and 5 (never -5)
    ASSERT_EQ(mBlobs.GetActiveCount(), 2);
    mBlobs.Update(0.5f);
    int32_t count = 0;
    const tParticleBlobItem* items = mBlobs.GetItems(&count);
    ASSERT_EQ(count, 2);
    for (int32_t i = 0; i < count; ++i) EXPECT_GE(items[i].mSpawn->mSpawnTime, 0.0f);
}

TEST_F(ParticleBlobs, ASpawnIntervalOfZeroAssertsAndSpawnsNothing) {
    Emitter().mBlobSpawnInterval = 0;
    StartRecorded();
    mParticles.Update(0.5f);
    EXPECT_TRUE(cAssertRecorder::Saw("mEmitters[emitter].GetCachedBlobSpawnRate() > 0"));
    EXPECT_EQ(mBlobs.GetActiveCount(), 0);
}

TEST_F(ParticleBlobs, AFullManagerStopsTheFramesSpawns) {
    mParticles.GetDefinition(mIndex)->mBurstLength = 300;
    Emitter().mEmissionLength = 300;
    StartRecorded();
    Emitter().mBlobSpawnInterval = 1;
    mParticles.Update(2.0f);  // 60 frames due, 32 nodes
    EXPECT_EQ(mBlobs.GetActiveCount(), 32);
}

// The blobs of an emitter whose blob type is a decal type become the decal hit records of the frame:
// each blob one record, refreshed in place at the next call; a blob whose record the decal code took is
// used up and leaves the blobs; other blob types and other records are left alone.
TEST_F(ParticleBlobs, DecalTypedBlobsBecomeTheFramesDecalHitsAndATakenOneIsUsedUp) {
    struct tCase {
        int32_t mType;
        int32_t mRecords;
    };
    for (const tCase& c : {tCase{-1, 0}, tCase{0, 2}, tCase{104, 2}, tCase{105, 0}, tCase{-2, 0}}) {
        SCOPED_TRACE(c.mType);
        mBlobs.Reset();
        Emitter().mBlobType = static_cast<int8_t>(c.mType);
        const int32_t handle = StartRecorded();
        tParticleBlobSpawn spawn = SpawnOf(handle);
        spawn.mBlobParam = 0.25f;
        ASSERT_TRUE(mBlobs.Spawn(Emitter(), spawn));
        ASSERT_TRUE(mBlobs.Spawn(Emitter(), spawn));
        cParticleDecalHitList hits;
        tParticleDecalHit other;
        other.mDecalType = 12;
        other.mEndTime = 100.0f;
        ASSERT_TRUE(hits.Add(other));
        mBlobs.Update(0.5f);
        EXPECT_EQ(hits.TakeBlobs(mBlobs), c.mRecords);
        ASSERT_EQ(hits.GetCount(), 1 + c.mRecords);
        EXPECT_EQ(hits.Get(0).mDecalType, 12);
        if (c.mRecords == 0) continue;
        const tParticleDecalHit& first = hits.Get(1);
        EXPECT_EQ(first.mDecalType, c.mType);
        EXPECT_TRUE(first.mFromBlob);
        EXPECT_FLOAT_EQ(first.mParameter, 0.25f);
        EXPECT_EQ(first.mEmitter, handle);
        EXPECT_FLOAT_EQ(first.mEndTime, 5.0f);  // the spawn plus the emitter's 5 s window
        int32_t count = 0;
        const tParticleBlobItem* items = mBlobs.GetItems(&count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(first.mId, items[0].mNode);
        ExpectNear(first.mPrevious, items[0].mPreviousPosition);
        ExpectNear(first.mCurrent, items[0].mPosition);
        EXPECT_FLOAT_EQ(first.mSize, items[0].mRadius);
        ExpectNear(first.mBoxMin, items[0].mBoxMinimum);
        ExpectNear(first.mBoxMax, items[0].mBoxMaximum);
        // The decal code takes the first blob's record; the second's stays untaken.
        const int32_t taken = first.mId, left = hits.Get(2).mId;
        hits.RemoveAt(1);
        mBlobs.Update(1.0f);
        EXPECT_EQ(hits.TakeBlobs(mBlobs), 1);
        EXPECT_EQ(mBlobs.GetActiveCount(), 1) << "the taken blob is used up";
        ASSERT_EQ(hits.GetCount(), 2) << "one record a blob, never two";
        EXPECT_EQ(hits.Get(1).mId, left);
        EXPECT_NE(hits.Get(1).mId, taken);
        ExpectNear(hits.Get(1).mCurrent, mBlobs.GetItems(&count)[0].mPosition);
        // A taken blob that ended before the next call left its node to a new blob, which stays.
        hits.RemoveAt(1);
        mBlobs.Remove(left);
        ASSERT_TRUE(mBlobs.Spawn(Emitter(), SpawnOf(handle, 0.75f)));
        mBlobs.Update(1.5f);
        ASSERT_EQ(mBlobs.GetItems(&count)[0].mNode, left);
        EXPECT_EQ(hits.TakeBlobs(mBlobs), 1);
        EXPECT_EQ(mBlobs.GetActiveCount(), 1) << "the node's new blob stays";
    }
}

// ---- Drawing ----

// The render object on the null display with render target 2 (viewport 0 of ten layers) selected, layer 4
// as the sixth configured number, and the debug renderer made.
class ParticleBlobDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &mRender));
        mRender->InitRenderTarget(2, 1, "scene");
        mRender->SetViewportInfo(2, 0, 10, "main");
        mRender->SetRenderTargetInfo(2, 0, -1);
        const int32_t numbers[6] = {2, 0, 8, 9, -1, 4};
        for (int32_t i = 0; i < 6; ++i) mRender->SetConfiguredNumber(i, numbers[i]);
        mRender->BeginFrame(0.0f);
        ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
        mDebug = CreateDebugRender();
        ASSERT_NE(mDebug, nullptr);
        mDebug->CreateResource();
        mParticles.ResetAll();
    }
    void TearDown() override {
        mParticles.ResetAll();
        mParticles.Clear();
        DestroyDebugRender();
        ResetEffectDataStreams();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        cAssertRecorder::Clear();
    }
    tDrawNode LastNode() {
        const tDrawNode* node = mRender->GetViewportInfo(2, 0)->mLastNode;
        return node ? *node : tDrawNode{};
    }

    cDrawRender* mRender = nullptr;
    cDebugRender* mDebug = nullptr;
    cParticleEffectManager mParticles;
};

TEST_F(ParticleBlobDraw, BlobsDrawAsTranslucentSpheresOfTheirTypesColour) {
    const int32_t index = mParticles.AddDefinition("splash");
    mParticles.GetDefinition(index)->mParticleLife = 5.0f;
    const int32_t handle = mParticles.StartEffect(index, nullptr, COORD3(), COORD3(), 0, 0);
    cParticleBlobManager blobs(4);
    ASSERT_NO_FATAL_FAILURE(
        rendertesting::ExpectDebugSphere(blobs.GetSphereVertexBuffer(), "Particle Blob Render Sphere", 1.0f));
    cParticleEmitter emitter;
    emitter.mEmissionEnd = 5.0f;
    emitter.mBlobRadiusMinimum = 0.5f;
    emitter.mBlobRadiusMaximum = 0.5f;
    const struct {
        int8_t mType;
        COORD4 mColour;
    } cases[] = {{-1, {1.0f, 1.0f, 1.0f, 0.25f}}, {100, {1.0f, 1.0f, 1.0f, 0.25f}}};
    for (const auto& c : cases) {
        emitter.mBlobType = c.mType;
        blobs.Reset();
        tParticleBlobSpawn spawn;
        spawn.mInstanceHandle = handle;
        ASSERT_TRUE(blobs.Spawn(emitter, spawn));
        blobs.Update(1.0f);
        ASSERT_EQ(blobs.GetItemCount(), 1);
        const tDrawNode before = LastNode();
        blobs.Draw();
        const tDrawNode node = LastNode();
        ASSERT_FALSE(node.mKeyLow == before.mKeyLow && node.mKeyHigh == before.mKeyHigh) << "no draw";
        EXPECT_EQ(DrawNodeLayer(node), 4u);
        EXPECT_EQ(DrawNodeSortKey(node), 0xFFFFFF2u);
        const COORD4* colour = rendertesting::LastPushedConstant("gDiffuseColour");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(*colour, c.mColour) << static_cast<int>(c.mType);
    }
    // A known type has its own colour, translucent all the same.
    emitter.mBlobType = 1;
    blobs.Reset();
    tParticleBlobSpawn spawn;
    spawn.mInstanceHandle = handle;
    ASSERT_TRUE(blobs.Spawn(emitter, spawn));
    blobs.Update(1.0f);
    blobs.Draw();
    const COORD4* colour = rendertesting::LastPushedConstant("gDiffuseColour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->w, 0.25f);
    EXPECT_FALSE(colour->x == 1.0f && colour->y == 1.0f && colour->z == 1.0f);
    // The layer stack is as it was.
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 0u);

    // A secondary pass draws no blobs.
    ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 1, 0, 0, nullptr, nullptr));
    const tDrawNode before = LastNode();
    blobs.Draw();
    const tDrawNode after = LastNode();
    EXPECT_TRUE(after.mKeyLow == before.mKeyLow && after.mKeyHigh == before.mKeyHigh);
}

TEST_F(ParticleBlobDraw, TheStreamReportListsTheBusyStreams) {
    tParticleEffectInstance first, second;
    ASSERT_EQ(AllocateEffectDataStream(&first, 2.0f, 0.0f), 127);
    ASSERT_NE(AllocateEffectDataStream(&second, 4.0f, 0.0f), -1);
    DrawEffectDataStreamReport();
    const tDebugPrimitiveBlock& block = mDebug->GetBlock(0);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < block.mTextCount; ++i) texts.push_back(block.mTexts[i].mText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "   4.0s effect using 5.0s stream");
    EXPECT_FLOAT_EQ(block.mTexts[0].mX, 0.04f);
    EXPECT_FLOAT_EQ(block.mTexts[0].mY, 0.285f);
    EXPECT_EQ(texts[1], "   2.0s effect using 2.0s stream");
    EXPECT_FLOAT_EQ(block.mTexts[1].mY, 0.3f);
    EXPECT_EQ(texts[2], "2 active particle effect data streams");
    EXPECT_FLOAT_EQ(block.mTexts[2].mY, 0.27f);
}

}  // namespace
