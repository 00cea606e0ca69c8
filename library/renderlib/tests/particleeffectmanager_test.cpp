// The particle effect manager: handles and their generations, the reserve and the overrides of the
// shared pool, bursts and their timing, movement, lookups by name, and definitions that go away while
// their instances run.
#include "library/renderlib/common/particleeffectmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/timer.h"
#include "tools/renderdata/renderdata.h"

namespace {

// What the fixture's random source returns. It sits at namespace scope because the lambda passed
// to SetParticleRandomSource captures nothing. Tests change it halfway through to choose a burst's
// seed and its retrigger delay.
float gRandom = 0.0f;

// Gives each test its own manager over an instance pool that is static and shared by all managers.
// Tests therefore count on SetUp having emptied the pool, so that their first start gets slot 0,
// their second slot 1, and so on.
class ParticleEffects : public ::testing::Test {
protected:
    void SetUp() override {
        gRandom = 0.0f;
        SetParticleRandomSource([] { return gRandom; });
        mParticles.ResetAll();
    }
    void TearDown() override {
        mParticles.ResetAll();
        // Null brings back the default source, the render random stream, so gRandom has no effect
        // outside this fixture.
        SetParticleRandomSource(nullptr);
    }
    // A definition of a burst of frames frames whose particles live life seconds.
    int32_t Define(const char* name, int32_t frames = 30, float life = 1.0f, int8_t priority = 0,
                   int32_t retriggerMin = 0, int32_t retriggerMax = 0) {
        const int32_t index = mParticles.AddDefinition(name);
        cParticleEffect& definition = *mParticles.GetDefinition(index);
        definition.mBurstLength = frames;
        definition.mParticleLife = life;
        definition.mPriority = priority;
        definition.mRetriggerDelayMin = retriggerMin;
        definition.mRetriggerDelayMax = retriggerMax;
        return index;
    }
    // Flag bit 1 makes the instance loop. The position (1, 2, 3) is what later checks on movement,
    // callbacks and bounds compare with.
    int32_t Start(int32_t index, int32_t flags = 0, const void* owner = nullptr) {
        return mParticles.StartEffect(index, owner, COORD3(1.0f, 2.0f, 3.0f), COORD3(), flags, 7);
    }
    // Dereferences without a check, so the handle must still name an instance: GetEffect returns
    // null for a stale one. References into the pool outlive the instance, because a slot is
    // reused and not freed, which is why some tests go on reading one after the instance has died.
    const tParticleEffectInstance& Of(int32_t handle) { return *mParticles.GetEffect(handle); }

    cParticleEffectManager mParticles;
};

// A handle holds the slot in its low 16 bits and the slot's generation above them, so 0x00050003
// would be slot 3 in its fifth generation. Each bad handle is put through every operation, and the
// one live instance is checked at the end: as it sits in slot 0, a write that fell through to that
// slot would show.
TEST_F(ParticleEffects, StaleHandlesAreIgnoredByEveryOperation) {
    const int32_t index = Define("spark");
    const int32_t handle = Start(index);
    ASSERT_NE(handle, -1);
    const int32_t slot = handle & 0xFFFF;
    EXPECT_EQ(cParticleEffectManager::GetSlot(handle), slot);
    EXPECT_EQ(cParticleEffectManager::MakeHandle(slot), handle);
    EXPECT_TRUE(cParticleEffectManager::IsHandleValid(handle));
    const uint32_t generation = static_cast<uint32_t>(handle) >> 16;
    const int32_t stale[] = {
        -1,
        static_cast<int32_t>(((generation + 1) << 16) | static_cast<uint32_t>(slot)),  // another generation
        static_cast<int32_t>((generation << 16) | 128u),                               // beyond the pool
        static_cast<int32_t>((generation << 16) | 0x7FFFu),
        static_cast<int32_t>(0xFFFF0000u | static_cast<uint32_t>(slot)),
    };
    for (int32_t bad : stale) {
        EXPECT_FALSE(cParticleEffectManager::IsHandleValid(bad)) << bad;
        EXPECT_EQ(cParticleEffectManager::GetSlot(bad), -1) << bad;
        EXPECT_EQ(mParticles.GetEffect(bad), nullptr) << bad;
        EXPECT_FALSE(mParticles.IsAlive(bad)) << bad;
        // The result -1 means that nothing was moved. A move too small to count gives the same
        // result for a good handle.
        EXPECT_EQ(mParticles.SetPosition(bad, COORD3(9.0f, 9.0f, 9.0f)), -1) << bad;
        const COORD3 axes[3] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        mParticles.SetTransform(bad, COORD3(9.0f, 9.0f, 9.0f), axes);
        mParticles.SetPositionAndDirection(bad, COORD3(9.0f, 9.0f, 9.0f), COORD3(1.0f, 0.0f, 0.0f));
        mParticles.StopEffect(bad);
        mParticles.SetStopRepeatTime(bad, 0.0f);
        mParticles.SetBlobParam(bad, 3.0f);
        const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        mParticles.SetClipPlane(bad, plane);
        mParticles.SetShapeModifierScale(bad, tEmitterShapeModifier{});
        // For a stale handle this gives the address of slot 0's position and not null, so a caller
        // can't tell a stale handle by testing the pointer.
        EXPECT_EQ(cParticleEffectManager::GetPositionPtr(bad),
                  &cParticleEffectManager::GetInstanceOfSlot(0)->mPosition);
        COORD3 low, high;
        EXPECT_FALSE(mParticles.GetWorldBounds(bad, low, high));
    }
    // The instance must still be as it was started: had one of the stale calls got through, the
    // position would be (9, 9, 9), the blob parameter 3 or the stop flag set.
    const tParticleEffectInstance& instance = Of(handle);
    EXPECT_EQ(instance.mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(instance.mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0);
    EXPECT_EQ(instance.mSecondFlags, 0);
    EXPECT_EQ(instance.mBlobParam, 0.0f);
    EXPECT_EQ(cParticleEffectManager::GetInstanceOfSlot(-1), nullptr);
    EXPECT_EQ(cParticleEffectManager::GetInstanceOfSlot(128), nullptr);
}

// Generations use 15 bits, which keeps the sign bit of a handle clear, so a real handle can't be
// mistaken for -1. After 0x7FFF comes 1.
TEST_F(ParticleEffects, GenerationsWrapWithoutANegativeHandleAndSurviveAReset) {
    const int32_t index = Define("spark");
    // Set just below the limit, so that the start moves it to 0x7FFF, the highest generation there
    // is.
    cParticleEffectManager::GetInstanceOfSlot(0)->mGeneration = 0x7FFE;
    const int32_t high = Start(index);
    EXPECT_EQ(high, 0x7FFF0000);
    mParticles.ResetAll();
    // The reset moves the generation on: the handle of before names nothing afterwards.
    EXPECT_FALSE(cParticleEffectManager::IsHandleValid(high));
    const int32_t wrapped = Start(index);
    EXPECT_EQ(wrapped, 0x00020000);  // the reset moved it on to 1, the start to 2
    EXPECT_NE(wrapped, high);
    // A slot given out over and over never matches a handle of 32768 uses before.
    int32_t previous = wrapped;
    // Each pass moves the generation on twice, once in the reset and once in the start, so these
    // passes go round the whole range about two times. The check for a positive handle would catch
    // a generation spilling into the sign bit.
    for (int32_t use = 0; use < 0x8000; ++use) {
        mParticles.ResetAll();
        const int32_t next = Start(index);
        ASSERT_GT(next, 0);
        ASSERT_NE(next, previous);
        previous = next;
    }
    EXPECT_TRUE(cParticleEffectManager::IsHandleValid(previous));
    // A handle from after the wraps must still reach its instance and not only pass the validity
    // check.
    mParticles.StopEffect(previous);
    EXPECT_NE(Of(previous).mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0);
}

// The pool has 128 slots, and the last four, 124 to 127, are the reserve. An ownerless start finds
// its slot among the first 124 or overrides an instance; a start with an owner may also use the
// free reserve slots.
TEST_F(ParticleEffects, TheReserveIsForOwnersAndOverridesGoByPriority) {
    const int32_t low = Define("low", 30, 1.0f, 1);
    const int32_t mid = Define("mid", 30, 1.0f, 5);
    const int32_t top = Define("top", 30, 1.0f, 9);
    int32_t handles[NUM_PARTICLE_EFFECT_INSTANCES];
    // Fills every slot outside the reserve, with one instance of lower priority at slot 40 so that
    // the choice of what to override can be seen.
    for (int32_t i = 0; i < 124; ++i) {
        handles[i] = Start(i == 40 ? low : mid, 0, PARTICLE_NO_OWNER);
        ASSERT_EQ(handles[i] & 0xFFFF, i);
    }
    // Ownerless: the lowest priority not above the new one's is overridden, not a reserve slot taken.
    const int32_t overriding = Start(mid, 0, PARTICLE_NO_OWNER);
    EXPECT_EQ(overriding & 0xFFFF, 40);
    EXPECT_FALSE(mParticles.IsAlive(handles[40]));
    EXPECT_EQ(mParticles.GetDefinition(low)->mLiveCount, 0);
    // The active list links definitions, not instances. With the only instance of "low" gone,
    // "mid" is the single entry left.
    EXPECT_EQ(mParticles.GetActiveList()->mNextActive, nullptr);  // "low" left the active list
    // Among equal priorities the lowest slot goes.
    EXPECT_EQ(Start(mid, 0, PARTICLE_NO_OWNER) & 0xFFFF, 0);

    // With an owner the reserve is taken, and that is logged.
    int owner = 0;
    testing::internal::CaptureStderr();
    const int32_t reserved = Start(top, 0, &owner);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reserved & 0xFFFF, 124);
    EXPECT_NE(log.find("We dipped into our effect instances reserve pool."), std::string::npos);
    for (int32_t slot = 125; slot < 128; ++slot) EXPECT_EQ(Start(top, 0, &owner) & 0xFFFF, slot);

    // Nothing of a priority at or below the new one's: the start fails, logged and flagged.
    for (int32_t slot = 0; slot < 124; ++slot) handles[slot] = Start(top, 0, PARTICLE_NO_OWNER);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(mid, 0, &owner), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "We ran out of effect instances and we were not able to find a suitable slot to override!"),
              std::string::npos);
    EXPECT_TRUE(HasRunOutOfParticleEffectInstances());
    EXPECT_EQ(mParticles.GetLiveCount(), 128);
}

// A slot whose instance has died keeps its definition pointer until it is reused. Its death has
// already lowered the live count and unlinked it, so taking the slot over must not do either
// again: the count would fall to 0 and "low" would leave the active list with an instance still
// running.
TEST_F(ParticleEffects, OverridingADeadSlotLeavesItsDefinitionsCountAndListAlone) {
    const int32_t low = Define("low", 30, 1.0f, 1);
    const int32_t mid = Define("mid", 30, 1.0f, 5);
    int owner = 0;
    for (int32_t slot = 0; slot < 124; ++slot) ASSERT_EQ(Start(mid, 0, PARTICLE_NO_OWNER) & 0xFFFF, slot);
    const int32_t dead = Start(low, 0, &owner);
    const int32_t other = Start(low, 0, &owner);
    ASSERT_EQ(dead & 0xFFFF, 124);
    ASSERT_EQ(other & 0xFFFF, 125);
    // Starts all bursts at 10.0, to end at 11.0 with particles until 12.0. The stop cuts the burst
    // of slot 124 at 10.1, so its particles end at 11.1 and the update at 11.2 finds only that
    // instance finished.
    mParticles.Update(10.0f);
    mParticles.StopEffect(dead);
    mParticles.Update(10.1f);
    mParticles.Update(11.2f);  // the stopped one has died; its slot still names "low"
    ASSERT_FALSE(mParticles.IsAlive(dead));
    ASSERT_EQ(mParticles.GetDefinition(low)->mLiveCount, 1);

    // The dead reserve slot has the lowest priority of all and is taken over.
    EXPECT_EQ(Start(mid, 0, PARTICLE_NO_OWNER) & 0xFFFF, 124);
    EXPECT_EQ(mParticles.GetDefinition(low)->mLiveCount, 1);
    // Slot 125 heads the list of "low" now, and the takeover of slot 124 has to leave it there.
    EXPECT_EQ(mParticles.GetDefinition(low)->mFirstInstance, 125);
    EXPECT_TRUE(mParticles.GetDefinition(low)->mInActiveList);
    // So the other instance is still updated, and dies when its particles have gone.
    mParticles.Update(12.5f);
    EXPECT_FALSE(mParticles.IsAlive(other));
    EXPECT_EQ(mParticles.GetDefinition(low)->mLiveCount, 0);
    EXPECT_EQ(mParticles.GetDefinition(low)->mFirstInstance, -1);
}

// Effects are only for show, so drawing their random numbers from a gameplay stream would change
// what the game does next. The test seeds the render stream, lets a looping effect run, and checks
// that the state of every numbered stream is what it was.
TEST_F(ParticleEffects, TheDefaultRandomSourceIsTheRenderStreamNotAGameplayOne) {
    const int32_t index = Define("puff", 1, 0.1f, 0, 1, 30);
    SetParticleRandomSource(nullptr);
    SeedRenderRand(777);
    const float first = static_cast<float>(RenderRand()) / static_cast<float>(RANDOM_MAX);
    // Seeded again with the same number, so that the first draw inside Start repeats the one just
    // computed.
    SeedRenderRand(777);
    uint32_t before[NUM_RANDOM_STREAMS];
    for (int stream = 0; stream < NUM_RANDOM_STREAMS; ++stream) before[stream] = GetRandState(stream);

    const int32_t handle = Start(index, 1);  // looping, so every update retriggers
    // The seed is the random value scaled to 0 to 4095 and rounded to the nearest integer.
    EXPECT_EQ(Of(handle).mBurstSeed[0], static_cast<int32_t>(first * 4095.0f + 0.5f));
    // Three seconds at 30 updates a second. With one-frame bursts and delays of 1 to 30 frames,
    // this is long enough for new bursts, each of which draws random numbers again.
    for (int32_t frame = 0; frame < 90; ++frame) mParticles.Update(static_cast<float>(frame) / 30.0f);
    EXPECT_GT(Of(handle).mBurstCount, 1);
    for (int stream = 0; stream < NUM_RANDOM_STREAMS; ++stream)
        EXPECT_EQ(GetRandState(stream), before[stream]) << stream;
}

// A start only queues the first burst. The next update gives it that update's time as its start,
// so the time between the start and the update is not lost from the burst.
TEST_F(ParticleEffects, BurstsStartAtTheUpdateAndEndWithTheirParticles) {
    const int32_t index = Define("puff", 30, 2.0f);
    gRandom = 0.5f;
    const int32_t handle = Start(index);
    const tParticleEffectInstance& instance = Of(handle);
    EXPECT_EQ(instance.mBurstSeed[0], 2048);  // (int)(0.5 * 4095 + 0.5)
    // The stop-repeating time an instance has until SetStopRepeatTime sets another.
    EXPECT_EQ(instance.mStopRepeatTime, 35791396.0f);
    EXPECT_TRUE(instance.IsStartPending());
    // The queued burst is counted already, although it has no start time yet.
    EXPECT_EQ(instance.mBurstCount, 1);
    mParticles.Update(10.0f);
    EXPECT_FALSE(instance.IsStartPending());
    EXPECT_EQ(instance.mBurstStartTime[0], 10.0f);
    EXPECT_EQ(instance.mBurstEndTime[0], 11.0f);
    EXPECT_NE(instance.mFlags & tParticleEffectInstance::FLAG_FINITE_BURST, 0);
    // The burst ends at 11 and its particles live for 2 seconds, so 13.0 is the last moment at
    // which the instance is alive: the comparison is strict.
    mParticles.Update(13.0f);  // the burst's end plus the particles' life, not past it
    EXPECT_TRUE(mParticles.IsAlive(handle));
    mParticles.Update(13.01f);
    EXPECT_FALSE(mParticles.IsAlive(handle));
    EXPECT_EQ(mParticles.GetActiveList(), nullptr);
    EXPECT_EQ(mParticles.GetDefinition(index)->mFirstInstance, -1);
    // The highest number of instances alive at once, which stays when they die.
    EXPECT_EQ(mParticles.GetDefinition(index)->mMaxLiveCount, 1);
}

// The stop is only a request until an update handles it. As the first burst has not started by
// then, cutting it at the current time would leave nothing to see, so it runs its 30 frames from
// 1.0 to 2.0 and only the looping is dropped. With half a second of particle life, the instance is
// alive at 2.4 and gone at 2.6.
TEST_F(ParticleEffects, AStopBeforeTheFirstUpdatePlaysTheFirstBurstWholeButDoesNotLoop) {
    const struct {
        const char* mName;
        int32_t mRetriggerMax;
        float mEnd;
    } cases[] = {
        {"repeating", 10, 2.0f},
        // Never ending when looping: it gets one burst's length instead of holding its slot for good.
        {"continual", 0, 2.0f},
    };
    for (const auto& c : cases) {
        const int32_t handle = Start(Define(c.mName, 30, 0.5f, 0, 5, c.mRetriggerMax), 1);
        mParticles.StopEffect(handle);
        mParticles.Update(1.0f);
        const tParticleEffectInstance& instance = Of(handle);
        EXPECT_FALSE(instance.IsLooping()) << c.mName;
        EXPECT_EQ(instance.mBurstEndTime[0], c.mEnd) << c.mName;
        mParticles.Update(2.4f);
        EXPECT_EQ(instance.mBurstCount, 1) << c.mName;
        mParticles.Update(2.6f);
        EXPECT_FALSE(mParticles.IsAlive(handle)) << c.mName;
    }
}

// The bursts are a ring of 30 entries. Finished ones are not removed while the effect loops, so
// the count climbs to 30 even though the particles of the early bursts are long gone; from then on
// each new burst overwrites the oldest.
TEST_F(ParticleEffects, ALoopingRepeatingEffectKeepsThirtyBurstsAndStopsCuttingTheNewest) {
    const int32_t index = Define("fountain", 3, 1.0f, 0, 6, 12);
    const int32_t handle = Start(index, 1);
    const tParticleEffectInstance& instance = Of(handle);
    float time = 0.0f;
    mParticles.Update(time);
    // The delay lies between minimum and maximum in proportion to the random value: 6 + 0.5 * (12
    // - 6) = 9 frames, or 0.3 seconds. The burst itself adds 3 frames, which puts its end at 0.4.
    gRandom = 0.5f;  // a delay of 9 frames
    for (int32_t burst = 1; burst < 30; ++burst) {
        // An update exactly at the end of the newest burst is enough to add the next one, so each
        // pass adds one burst.
        time = instance.mBurstEndTime[instance.GetNewestBurst()];
        mParticles.Update(time);
        ASSERT_EQ(instance.mBurstCount, burst + 1);
        const int32_t newest = instance.GetNewestBurst();
        EXPECT_FLOAT_EQ(instance.mBurstStartTime[newest], time + 0.3f);
        EXPECT_FLOAT_EQ(instance.mBurstEndTime[newest], time + 0.4f);
        EXPECT_EQ(instance.mBurstSeed[newest], 2048);
    }
    EXPECT_EQ(instance.mBurstStart, 0);
    // The 31st drops the oldest.
    time = instance.mBurstEndTime[instance.GetNewestBurst()];
    mParticles.Update(time);
    EXPECT_EQ(instance.mBurstCount, 30);
    EXPECT_EQ(instance.mBurstStart, 1);
    // The newest entry is (start + count - 1) modulo 30, here (1 + 30 - 1) % 30 = 0: the place the
    // oldest burst had.
    EXPECT_EQ(instance.GetNewestBurst(), 0);

    mParticles.StopEffect(handle);
    // The newest burst runs from time + 0.3 to time + 0.4, so this update falls inside it and the
    // stop shortens it to time + 0.35. One second of particle life later, at time + 1.35, the
    // instance is finished.
    mParticles.Update(time + 0.35f);
    EXPECT_FALSE(instance.IsLooping());
    EXPECT_FLOAT_EQ(instance.mBurstEndTime[0], time + 0.35f);
    mParticles.Update(time + 1.4f);
    EXPECT_FALSE(mParticles.IsAlive(handle));
}

// What the time does depends on the effect. One that repeats goes on looping and adds no bursts
// after it, while one without repeats has the end of its burst moved to it. That can also lengthen
// a burst: the one-shot would have ended at 1.0 and now ends at 4.0.
TEST_F(ParticleEffects, TheStopRepeatingTimeEndsRepeatsOrTheBurst) {
    const int32_t repeating = Start(Define("repeating", 30, 0.5f, 0, 0, 30), 1);
    const int32_t continual = Start(Define("continual", 30, 0.5f), 1);
    const int32_t oneShot = Start(Define("once", 30, 0.5f));
    mParticles.Update(0.0f);
    for (int32_t handle : {repeating, continual, oneShot}) mParticles.SetStopRepeatTime(handle, 4.0f);
    EXPECT_EQ(Of(repeating).mStopRepeatTime, 4.0f);
    EXPECT_TRUE(Of(repeating).IsLooping());
    for (int32_t handle : {continual, oneShot}) {
        EXPECT_EQ(Of(handle).mBurstEndTime[0], 4.0f);
        EXPECT_FALSE(Of(handle).IsLooping());
        EXPECT_EQ(Of(handle).mFlags & tParticleEffectInstance::FLAG_FINITE_BURST, 0);
    }
    // The moved burst ends at 4.0 and its particles at 4.5, so the continual effect is gone by
    // now.
    mParticles.Update(4.6f);
    EXPECT_FALSE(mParticles.IsAlive(continual));
    EXPECT_TRUE(mParticles.IsAlive(repeating));
    const int32_t bursts = Of(repeating).mBurstCount;
    mParticles.Update(6.0f);  // no new burst after the stop-repeating time
    EXPECT_EQ(Of(repeating).mBurstCount, bursts);
    mParticles.Update(6.6f);
    EXPECT_FALSE(mParticles.IsAlive(repeating));

    // Without definitions the stops do nothing.
    cParticleEffectManager empty;
    const int32_t kept = Start(Define("kept"));
    empty.StopEffect(kept);
    empty.SetStopRepeatTime(kept, 1.0f);
    EXPECT_EQ(Of(kept).mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0);
    EXPECT_EQ(Of(kept).mBurstEndTime[0], 0.0f);
}

// The callback belongs to the definition and runs from Update, neither when the effect is started
// nor when a later burst is queued.
TEST_F(ParticleEffects, TheStartCallbackRunsOncePerBurstAtItsStart) {
    // Static, so that a lambda without captures can reach them. The count is set to 0 by hand
    // because statics keep their value if the test runs more than once in a process.
    static int32_t calls;
    static COORD3 where;
    calls = 0;
    const int32_t index = Define("ring", 3, 0.2f, 0, 30, 30);
    mParticles.SetStartCallback(
        index,
        [](const COORD3& position, int32_t data) {
            // Adds the number given at registration, which is 1, so the sum counts the calls and
            // also shows that the number is passed through.
            calls += data;
            where = position;
        },
        1);
    const int32_t handle = Start(index, 1);
    EXPECT_EQ(calls, 0);
    mParticles.Update(0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, COORD3(1.0f, 2.0f, 3.0f));
    // The first burst ends at 0.1 and the delay is 30 frames, so the second starts at 1.1: not yet
    // at 1.05, started at 1.12, and still the same burst at 1.15.
    mParticles.Update(0.1f);  // the next burst is added now and starts a second later
    EXPECT_EQ(calls, 1);
    mParticles.Update(1.05f);
    EXPECT_EQ(calls, 1);
    mParticles.Update(1.12f);
    EXPECT_EQ(calls, 2);
    mParticles.Update(1.15f);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(mParticles.IsAlive(handle));
}

TEST_F(ParticleEffects, MovesBelowAMillionthSquaredAreIgnored) {
    const int32_t handle = Start(Define("trail", 30, 1.5f));
    mParticles.Update(0.0f);
    const tParticleEffectInstance& instance = Of(handle);
    // A step of 0.0005 squares to 0.00000025, below the limit of a millionth, and is dropped; the
    // step of 0.002 below squares to 0.000004 and counts. Each step is measured from the stored
    // position, which a dropped move leaves as it was.
    EXPECT_EQ(mParticles.SetPosition(handle, COORD3(1.0005f, 2.0f, 3.0f)), -1);
    EXPECT_EQ(instance.mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(instance.mFlags & tParticleEffectInstance::FLAG_MOVED, 0);
    EXPECT_EQ(mParticles.SetPosition(handle, COORD3(1.002f, 2.0f, 3.0f)), 0);
    EXPECT_EQ(instance.mPosition, COORD3(1.002f, 2.0f, 3.0f));
    EXPECT_NE(instance.mFlags & tParticleEffectInstance::FLAG_MOVED, 0);
    EXPECT_EQ(instance.mMotionFramesRemaining, 45);  // (int)(1.5 * 30 + 0.5)
}

// Until the first update there is no motion to speak of, so a new transform sets the current and
// the previous axes alike. Once the effect plays, the previous axes keep the old orientation and
// the instance is flagged as moved. The position is the same throughout, so the turn alone causes
// this.
TEST_F(ParticleEffects, TurnsBeforeTheStartAreWhereItStarts) {
    const int32_t index = Define("cone");
    const COORD3 turned[3] = {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const int32_t pending = Start(index);
    mParticles.SetTransform(pending, COORD3(1.0f, 2.0f, 3.0f), turned);
    EXPECT_EQ(Of(pending).mAxes[0], turned[0]);
    EXPECT_EQ(Of(pending).mPreviousAxes[0], turned[0]);
    EXPECT_EQ(Of(pending).mFlags & tParticleEffectInstance::FLAG_MOVED, 0);
    const int32_t playing = Start(index);
    mParticles.Update(0.0f);
    mParticles.SetTransform(playing, COORD3(1.0f, 2.0f, 3.0f), turned);
    EXPECT_EQ(Of(playing).mAxes[2], turned[2]);
    EXPECT_EQ(Of(playing).mPreviousAxes[2], COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_NE(Of(playing).mFlags & tParticleEffectInstance::FLAG_MOVED, 0);
}

TEST_F(ParticleEffects, ADirectionBuildsTheAxesAndNearlyVerticalOnesKeepTheRoll) {
    const int32_t handle = Start(Define("jet"));
    const tParticleEffectInstance& instance = Of(handle);
    // Axis 2 is the direction, normalised, hence length 1 from an input of length 2.
    mParticles.SetPositionAndDirection(handle, COORD3(1.0f, 2.0f, 3.0f), COORD3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance.mAxes[2], COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance.mAxes[0], COORD3(0.0f, 0.0f, -1.0f));  // up x d
    EXPECT_EQ(instance.mAxes[1], COORD3(0.0f, 1.0f, 0.0f));   // d x axis 0
    // Within 5 degrees of straight up: axis 1 from the current axis 0, so the roll stays.
    const COORD3 up(0.0f, 1.0f, 0.05f);
    mParticles.SetPositionAndDirection(handle, COORD3(1.0f, 2.0f, 3.0f), up);
    const COORD3 d = COORD3::SafeNormalize(up);
    EXPECT_NEAR(Dot(instance.mAxes[2], d), 1.0f, 1e-6f);
    EXPECT_NEAR(instance.mAxes[0].x, 0.0f, 1e-6f);
    EXPECT_LT(instance.mAxes[0].z, -0.99f);  // still pointing where it did
    EXPECT_NEAR(Dot(instance.mAxes[0], instance.mAxes[1]), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(instance.mAxes[1], d), 0.0f, 1e-6f);
}

// Matching is by case and over the whole name, after ".qzp" is taken off. A name that isn't found
// gives the default definition, or -1 while there is none.
TEST_F(ParticleEffects, NamesAreFoundExactlyWithoutTheirExtensionOrAsTheMissingEffect) {
    EXPECT_EQ(mParticles.FindEffect("anything"), -1);  // nothing loaded
    const int32_t smoke = Define("smoke");
    const int32_t missing = Define("missing_effect");
    EXPECT_EQ(mParticles.FindEffect("nothing"), -1);  // the default is looked up by a load
    // Adding a definition doesn't refresh the default, so after adding by hand this call is needed
    // before unknown names lead to "missing_effect".
    mParticles.UpdateDefaultDefinition();
    EXPECT_EQ(mParticles.GetDefaultDefinition(), missing);
    const struct {
        const char* mName;
        int32_t mIndex;
    } cases[] = {{"smoke", smoke},         {"smoke.qzp", smoke}, {"Smoke", missing}, {"smok", missing},
                 {"smoke.qzp.qzp", smoke}, {"nothing", missing}, {".qzp", missing},  {"missing_effect", missing}};
    for (const auto& c : cases) EXPECT_EQ(mParticles.FindEffect(c.mName), c.mIndex) << c.mName;
    EXPECT_EQ(mParticles.GetDefinition(-1), nullptr);
    // There are two definitions, so 2 is the first index past the end.
    EXPECT_EQ(mParticles.GetDefinition(2), nullptr);
    EXPECT_EQ(mParticles.StartEffect(-1, nullptr, COORD3(), COORD3(), 0, 0), -1);
    EXPECT_EQ(mParticles.StartEffectAt(-1, nullptr, COORD3(), 0, 0), -1);
    EXPECT_EQ(mParticles.StartEffect(2, nullptr, COORD3(), COORD3(), 0, 0), -1);
    // An index out of range counts as always drawn, and setting it is ignored.
    EXPECT_TRUE(mParticles.IsAlwaysDrawn(-1));
    mParticles.SetAlwaysDrawn(smoke, false);
    EXPECT_FALSE(mParticles.IsAlwaysDrawn(smoke));
    mParticles.SetAlwaysDrawn(-1, false);
    // The debug switch lets only one definition start.
    gSingleEffectToPlayHandle = missing;
    EXPECT_EQ(mParticles.StartEffectAt(smoke, nullptr, COORD3(), 0, 0), -1);
    EXPECT_NE(mParticles.StartEffectAt(missing, nullptr, COORD3(), 0, 0), -1);
    gSingleEffectToPlayHandle = -1;
}

// Instances point into the definition table, so replacing the table has to end them and clear
// those pointers first. Otherwise the search for something to override would read priorities
// through pointers to a table that is gone.
TEST_F(ParticleEffects, DefinitionsThatGoAwayTakeTheirInstancesWithThem) {
    const int32_t old = Define("old", 30, 1.0f, 3);
    const int32_t handle = Start(old, 1);
    mParticles.Update(0.0f);
    // A new table: the instances of the old one end, and their handles go stale.
    cParticleEffect* table = CreateParticleEffects(2);
    std::snprintf(table[0].mName, sizeof(table[0].mName), "%s", "fresh");
    mParticles.SetDefinitions(table, 2);
    EXPECT_FALSE(mParticles.IsAlive(handle));
    EXPECT_FALSE(cParticleEffectManager::IsHandleValid(handle));
    EXPECT_EQ(mParticles.GetActiveList(), nullptr);
    EXPECT_EQ(cParticleEffectManager::GetInstanceOfSlot(handle & 0xFFFF)->mDefinition, nullptr);
    EXPECT_EQ(mParticles.FindEffect("fresh"), 0);
    // The override search reads no freed definition.
    for (int32_t i = 0; i < NUM_PARTICLE_EFFECT_INSTANCES; ++i) ASSERT_NE(Start(0, 1, &table), -1);
    EXPECT_EQ(Start(1, 1, &table) & 0xFFFF, 0);
    mParticles.Update(1.0f);
    EXPECT_EQ(mParticles.GetLiveCount(), NUM_PARTICLE_EFFECT_INSTANCES);
}

TEST_F(ParticleEffects, TwoManagersShareOnePool) {
    EXPECT_EQ(cParticleEffectManager::GetManager(1), &cParticleEffectManager::Instance());
    // Index 1 is the main instance, and the other indices used here give the second manager, or
    // null when there is none. The fixture's own manager is a third one beside them, yet all of
    // them draw on the same pool.
    cParticleEffectManager* scene = cParticleEffectManager::RecreateSecondManager();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(cParticleEffectManager::GetManager(0), scene);
    EXPECT_EQ(cParticleEffectManager::GetManager(2), scene);
    const int32_t ours = Start(Define("ours", 30, 1.0f, 2), 1);
    scene->AddDefinition("theirs");
    const int32_t theirs = scene->StartEffect(0, nullptr, COORD3(), COORD3(), 1, 0);
    EXPECT_EQ(ours & 0xFFFF, 0);
    EXPECT_EQ(theirs & 0xFFFF, 1);
    // Live counts are kept per manager, although the slots are shared.
    EXPECT_EQ(mParticles.GetLiveCount(), 1);
    EXPECT_EQ(scene->GetLiveCount(), 1);
    // Either manager's handles work through the pool; stopping is the owning manager's update's work.
    scene->Update(0.0f);
    mParticles.Update(0.0f);
    // Re-creating the scene's manager ends what its definitions ran.
    EXPECT_EQ(cParticleEffectManager::RecreateSecondManager()->GetDefinitionCount(), 0);
    EXPECT_FALSE(mParticles.IsAlive(theirs));
    EXPECT_TRUE(mParticles.IsAlive(ours));
    // A reset of one manager empties the shared pool for both.
    cParticleEffectManager::GetManager(2)->AddDefinition("again");
    const int32_t again = cParticleEffectManager::GetManager(2)->StartEffect(0, nullptr, COORD3(), COORD3(), 1, 0);
    mParticles.ResetAll();
    EXPECT_FALSE(mParticles.IsAlive(again));
    EXPECT_EQ(cParticleEffectManager::GetManager(2)->GetDefinition(0)->mFirstInstance, -1);
    // The reset unlinks the instance at once, but a definition leaves its manager's active list
    // only in that manager's own update.
    cParticleEffectManager::GetManager(2)->Update(1.0f);  // its definition leaves its list there
    EXPECT_EQ(cParticleEffectManager::GetManager(2)->GetActiveList(), nullptr);
    cParticleEffectManager::DestroySecondManager();
    EXPECT_EQ(cParticleEffectManager::GetManager(3), nullptr);
}

TEST_F(ParticleEffects, ClipPlanesShapeModifiersAndAttachmentsAreKeptPerInstance) {
    const int32_t handle = Start(Define("beam"));
    const float plane[4] = {0.0f, 1.0f, 0.0f, -2.0f};
    mParticles.SetClipPlane(handle, plane);
    EXPECT_NE(Of(handle).mSecondFlags & tParticleEffectInstance::SECOND_FLAG_CLIP_PLANE, 0);
    EXPECT_EQ(Of(handle).mClipPlane[3], -2.0f);
    mParticles.ClearClipPlane(handle);
    EXPECT_EQ(Of(handle).mSecondFlags & tParticleEffectInstance::SECOND_FLAG_CLIP_PLANE, 0);
    tEmitterShapeModifier modifier;
    // Only the scale is meant to be taken over: the call itself switches the modifier on and
    // clears the constant set handle, whatever the caller passes in those two fields.
    modifier.mEnabled = 0;
    modifier.mShaderConstantSetHandle = 12;
    modifier.mScale[1] = 0.5f;
    mParticles.SetShapeModifierScale(handle, modifier);
    EXPECT_EQ(Of(handle).mEmitterShapeModifier.mEnabled, 1);
    EXPECT_EQ(Of(handle).mEmitterShapeModifier.mShaderConstantSetHandle, -1);
    EXPECT_EQ(Of(handle).mEmitterShapeModifier.mScale[1], 0.5f);
    mParticles.SetBlobParam(handle, 0.25f);
    EXPECT_EQ(Of(handle).mBlobParam, 0.25f);
    cParticleEffectManager::GetInstanceOfSlot(handle & 0xFFFF)->mSceneLink = 5;
    // A static call that works on the pool, so it cuts the scene links of instances whichever
    // manager started them.
    cParticleEffectManager::ClearAttachments();
    EXPECT_EQ(Of(handle).mSceneLink, -1);
    mParticles.GetDefinition(0)->mBoundsMin = COORD3(-1.0f, 0.0f, -1.0f);
    mParticles.GetDefinition(0)->mBoundsMax = COORD3(1.0f, 4.0f, 1.0f);
    COORD3 low, high;
    ASSERT_TRUE(mParticles.GetWorldBounds(handle, low, high));
    // The bounds of the definition moved by the instance's position: (-1, 0, -1) + (1, 2, 3) = (0,
    // 2, 2) for the low corner, and (1, 4, 1) + (1, 2, 3) = (2, 6, 4) for the high one. The axes
    // are still the unrotated ones.
    EXPECT_EQ(low, COORD3(0.0f, 2.0f, 2.0f));
    EXPECT_EQ(high, COORD3(2.0f, 6.0f, 4.0f));
}

// Streams come in sizes, and the index tells the size: 28 and up serve the 60 frames asked for
// here, 12 to 27 the 63 frames further down. An instance that dies returns its stream and sets its
// index to -1.
TEST_F(ParticleEffects, DyingAndOverriddenInstancesGiveTheirDataStreamsBack) {
    const int32_t handle = Start(Define("smoke", 30, 2.0f));
    mParticles.Update(0.0f);
    tParticleEffectInstance& instance = *mParticles.GetEffect(handle);
    // The count covers every user of the streams, so the checks compare with this value and not
    // with 0.
    const int32_t before = GetEffectDataStreamsInUse();
    instance.mEffectDataStream = AllocateEffectDataStream(&instance, 2.0f, 0.0f);
    EXPECT_GE(instance.mEffectDataStream, 28);  // 60 frames: one of the short streams
    EXPECT_EQ(GetEffectDataStreamsInUse(), before + 1);
    // The burst ends at 1.0 and its particles at 3.0, so this update ends the instance and with it
    // the hold on the stream.
    mParticles.Update(3.5f);
    EXPECT_FALSE(mParticles.IsAlive(handle));
    EXPECT_EQ(instance.mEffectDataStream, -1);
    EXPECT_EQ(GetEffectDataStreamsInUse(), before);
    // No stream holds 615 frames: none is taken, rather than sharing stream 0 past its end.
    EXPECT_EQ(AllocateEffectDataStream(&instance, 20.5f, 0.0f), -1);
    EXPECT_EQ(GetEffectDataStreamsInUse(), before);
    const int32_t longer = AllocateEffectDataStream(&instance, 2.1f, 0.0f);  // 63 frames: entries 12 to 27
    EXPECT_GE(longer, 12);
    EXPECT_LE(longer, 27);
    ResetEffectDataStreams();
    EXPECT_EQ(GetEffectDataStreamsInUse(), 0);
}

TEST_F(ParticleEffects, DrawingWithoutARenderObjectOnlyRecordsTheMotion) {
    const int32_t index = Define("flare");
    const int32_t handle = Start(index);
    tParticleCameraView view;
    mParticles.Draw(0.0f, view, 0);
    EXPECT_NE(Of(handle).mFlags & tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED, 0);  // not started yet
    mParticles.Update(0.0f);
    mParticles.Draw(0.1f, view, 0);
    EXPECT_EQ(Of(handle).mFlags & tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED, 0);
    // Motion is recorded at 30 frames a second, so after a draw at 0.1 seconds the next frame is
    // 3.
    EXPECT_EQ(Of(handle).mNextMotionFrame, 3);
    EXPECT_EQ(mParticles.GetSharedSetHandle(), -1);
    cParticleBlobManager blobs(32);
    // The manager keeps a pointer to this local object. It is cleared before the test ends because
    // the fixture's manager lives longer and is used again in TearDown.
    mParticles.SetBlobManager(&blobs);
    // A global switch, on for the one draw that needs it and off again before other tests run.
    gDrawParticleBlobs = true;
    mParticles.Draw(0.2f, view, 1);
    gDrawParticleBlobs = false;
    EXPECT_EQ(blobs.GetLastUpdateTime(), 0.2f);  // a replayed draw updates the blobs
    mParticles.SetBlobManager(nullptr);
    mParticles.DrawMemoryReport();
}

TEST_F(ParticleEffects, AParticleFileReplacesTheDefinitionsAndNamesTheMissingEffect) {
    const int32_t handle = Start(Define("before"), 1);
    renderdata::tParticleFile file = renderdata::SampleParticleFile();
    renderdata::tBytes image;
    ASSERT_TRUE(renderdata::MakeParticleFileImage(file, &image));
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer("sample.qzp", image.data(), image.size(), false, false));
    mParticles.LoadDefinitions(archive);
    EXPECT_FALSE(mParticles.IsAlive(handle));  // its definition went with the old table
    EXPECT_EQ(mParticles.GetDefinitionCount(), 4);
    // Unlike adding definitions by hand, a load looks up the default itself.
    EXPECT_EQ(mParticles.GetDefaultDefinition(), mParticles.FindEffect("missing_effect"));
    EXPECT_EQ(mParticles.FindEffect("no_such_effect"), mParticles.GetDefaultDefinition());
    const int32_t ring = mParticles.FindEffect("sample_smoke_ring.qzp");
    // Compared with the default and not with -1, because a lookup that fails now returns the
    // default definition.
    ASSERT_NE(ring, mParticles.GetDefaultDefinition());
    EXPECT_STREQ(mParticles.GetDefinition(ring)->mName, "sample_smoke_ring");

    // The loaded burst length and particle life time the instance.
    const cParticleEffect& definition = *mParticles.GetDefinition(ring);
    // With no particle life, the two updates just before and just after the end would say nothing
    // about it.
    ASSERT_GT(definition.mParticleLife, 0.0f);
    const int32_t smoke = Start(ring);
    mParticles.Update(1.0f);
    const float end = 1.0f + static_cast<float>(definition.mBurstLength) / 30.0f;
    EXPECT_FLOAT_EQ(Of(smoke).mBurstEndTime[0], end);
    mParticles.Update(end + definition.mParticleLife - 0.01f);
    EXPECT_TRUE(mParticles.IsAlive(smoke));
    mParticles.Update(end + definition.mParticleLife + 0.01f);
    EXPECT_FALSE(mParticles.IsAlive(smoke));

    // A file without effect records leaves the table as it was.
    renderdata::tParticleFile empty;
    // The file is well formed and holds one entry, but no effect. A load that cleared the table
    // first would lose all four definitions, and the index of the ring with them.
    empty.mSceneRecords = {{"not_an_effect", 0}};
    empty.mEntries = {{"not_an_effect", renderdata::tBytes(8, 2)}};
    renderdata::tBytes emptyImage;
    ASSERT_TRUE(renderdata::MakeParticleFileImage(empty, &emptyImage));
    cBigFile other;
    ASSERT_TRUE(other.SetBuffer("empty.qzp", emptyImage.data(), emptyImage.size(), false, false));
    mParticles.LoadDefinitions(other);
    EXPECT_EQ(mParticles.GetDefinitionCount(), 4);
    EXPECT_EQ(mParticles.FindEffect("sample_smoke_ring"), ring);
}

}  // namespace
