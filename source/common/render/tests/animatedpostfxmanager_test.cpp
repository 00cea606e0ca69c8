// Animated post effects: base values, the four slots with their generation handles, held sections,
// the juncture rules of absolute and additive tracks, clamp objects, the colour matrix, the load-time
// checks, and the sample events file of the game's data archive played through.
#include "source/common/render/animatedpostfxmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/lightingsettings.h"

namespace {

using testsupport::cAssertRecorder;
using tManager = cAnimatedPostFXManager;

// Drives a cAnimatedPostFXManager with event text held in strings, or with one packed events file,
// and reads back the values it mixes. Events are loaded, started by hashed name against the scene
// clock, then evaluated at chosen times in seconds, so the elapsed time is the evaluation time
// less the clock at the play. Evaluations carry state from one to the next: they free slots that
// have run out and move held plays back, so the order of the time steps matters. Lighting
// settings, the blur switch and the assert recorder are globals that the fixture resets around
// each case.
constexpr const char* RAMP_EVENT = R"(
cAnimatedPostFXEvent ramp
{
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture saturation { time = 0 value = 0 }
        cFloatJuncture saturation { time = 3 }
    }
}
cAnimatedPostFXEvent held
{
    held_start_time = 1
    held_end_time = 2
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture saturation { time = 0 value = 0 }
        cFloatJuncture saturation { time = 3 }
    }
}
)";

// A game scene whose clock the plays start on, the manager, and the settings and switches put back.
class AnimatedPostFX : public ::testing::Test {
protected:
    // The settings are reset before the world is built, and the recorder is cleared last, so that
    // an assert raised while building the world is not counted against the case.
    void SetUp() override {
        gCurrentLightingSettings = cLightingSettings();
        mWorld = std::make_unique<gametest::cGameWorld>();
        cAssertRecorder::Clear();
    }
    // The blur switch has to go back to true here because the base value case turns it off, and a
    // global left changed would reach the cases that run after it.
    void TearDown() override {
        mWorld.reset();
        gCurrentLightingSettings = cLightingSettings();
        gFixedCombinedCameraBlur = true;
        cAssertRecorder::Clear();
    }
    // The scene clock counts ticks while Evaluate takes seconds. A play takes its start from this
    // clock, so it must be set before PlayEvent; evaluating does not need it moved.
    void SetClock(float seconds) { mWorld->Scene().SetClock(SecondsToTicks(seconds)); }
    // The length passed leaves out the terminating zero. Loading replaces the events of an earlier
    // load and frees the slots playing them.
    void Load(const char* text) { mManager.LoadText(text, static_cast<int32_t>(std::strlen(text)), "test.txt"); }
    // A handle packs the slot in its low 16 bits and the slot's generation in the high 16. For
    // example, 131075 is 2 * 65536 + 3: slot 3, generation 2.
    static int32_t SlotOf(int32_t handle) { return handle & 0xFFFF; }
    // The mask after the shift drops the copies of the sign bit that shifting a negative handle
    // would bring in.
    static int32_t GenerationOf(int32_t handle) { return (handle >> 16) & 0xFFFF; }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    // Googletest builds a new fixture for each case, so every case begins with a manager without
    // events, with its clamps and slot generations at their starting values.
    tManager mManager;
};

TEST_F(AnimatedPostFX, EveryEvaluationStartsFromTheBaseValues) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mSaturation = 0.7f;
    settings.mContrast = 0.9f;
    settings.mContrastMidpoint = 0.4f;
    settings.mTintColour = COORD3(0.5f, 0.6f, 0.7f);
    settings.mCombinedCameraBlurScale = 0.35f;
    // Nothing is loaded, so what comes back is purely the base: the lighting settings for
    // saturation, contrast, midpoint and tint, and the manager's own values for the vignette.
    mManager.Evaluate(1.0f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::SATURATION), 0.7f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::CONTRAST), 0.9f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::CONTRAST_MIDPOINT), 0.4f);
    EXPECT_EQ(mManager.GetCOORD3(tManager::TINT), COORD3(0.5f, 0.6f, 0.7f));
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::VIGNETTE_POWER), 1.0f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::VIGNETTE_ALPHA), 0.4f);
    EXPECT_EQ(mManager.GetCOORD3(tManager::VIGNETTE_TINT), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::COMBINED_CAMERA_BLUR_SCALE), 0.2f) << "the fixed blur";
    // The radius' base of 1.414 is kept within the range every value starts with, 0 to 1.
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::VIGNETTE_RADIUS), 1.0f);
    // The clamp is applied during Evaluate, so widening it changes nothing until the next
    // evaluation. With a maximum of 2 the 1.414 passes whole, where the range of 0 to 1 had cut it
    // to 1.
    mManager.SetFloatClamp(tManager::VIGNETTE_RADIUS, 0.0f, 2.0f);
    // With the switch off, the blur scale follows the settings' 0.35 instead of the 0.2 seen
    // above.
    gFixedCombinedCameraBlur = false;
    mManager.Evaluate(1.0f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::VIGNETTE_RADIUS), 1.414f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::COMBINED_CAMERA_BLUR_SCALE), 0.35f);
    EXPECT_EQ(tManager::FindFloatVariable(HashName("combined_camera_blur_scale")),
              tManager::COMBINED_CAMERA_BLUR_SCALE);
    EXPECT_EQ(tManager::FindCOORD3Variable(HashName("vignette_tint")), tManager::VIGNETTE_TINT);
    // Float and COORD3 variables are looked up separately: tint exists, but only as a COORD3, so
    // the float lookup answers -1.
    EXPECT_EQ(tManager::FindFloatVariable(HashName("tint")), -1);
}

TEST_F(AnimatedPostFX, PlaysTakeTheLastFreeSlotAndStaleHandlesAreIgnored) {
    Load(RAMP_EVENT);
    ASSERT_EQ(mManager.GetEventCount(), 2);
    SetClock(5.0f);
    int32_t handles[5];
    // Five plays compete for four slots. The slots are handed out from 3 down to 0, and the fifth
    // play gets a handle whose slot part is NO_SLOT.
    for (int32_t& handle : handles) handle = mManager.PlayEventHeld(HashName("held"));
    EXPECT_EQ(SlotOf(handles[0]), 3);
    EXPECT_EQ(SlotOf(handles[1]), 2);
    EXPECT_EQ(SlotOf(handles[2]), 1);
    EXPECT_EQ(SlotOf(handles[3]), 0);
    EXPECT_EQ(SlotOf(handles[4]), tManager::NO_SLOT);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GenerationOf(handles[i]), 1);
    // An unknown event name gives INVALID_HANDLE, which is a different answer from the NO_SLOT
    // handle of a known event that finds no room.
    EXPECT_EQ(mManager.PlayEvent(HashName("nothing")), tManager::INVALID_HANDLE);

    // Everything stops without a callback; the generations stay, so the old handles are stale.
    int32_t calls = 0;
    mManager.SetCompletionCallback(
        handles[0], [](void* count) { ++*static_cast<int32_t*>(count); }, &calls);
    mManager.StopAllEvents();
    EXPECT_EQ(calls, 0);
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(mManager.GetSlotEvent(slot), nullptr);
    // Slot 3 is free again and is taken first, now with generation 2. The handle from the first
    // round still names slot 3 but carries generation 1, which is how the manager tells the two
    // plays apart.
    const int32_t again = mManager.PlayEventHeld(HashName("held"));
    EXPECT_EQ(SlotOf(again), 3);
    EXPECT_EQ(GenerationOf(again), 2);
    // Three handles that must do nothing: a stale one for the slot now in use, the one that never
    // got a slot, and a negative one. Had the first been accepted, slot 3 would show as released
    // below.
    mManager.StopEvent(handles[0]);
    mManager.StopEvent(handles[4]);
    mManager.StopEvent(-1);
    EXPECT_FALSE(mManager.IsSlotReleased(3));
    // Stopping a held play only marks its slot released. The event stays in the slot and plays on
    // to its end, as the next case shows.
    mManager.StopEvent(again);
    EXPECT_TRUE(mManager.IsSlotReleased(3));

    // A play at clock 0 plays like any other.
    mManager.StopAllEvents();
    SetClock(0.0f);
    // The second play has to land in slot 2. If a start time of 0 were taken to mean an empty
    // slot, both plays would get slot 3.
    EXPECT_EQ(SlotOf(mManager.PlayEvent(HashName("ramp"))), 3);
    EXPECT_EQ(SlotOf(mManager.PlayEvent(HashName("ramp"))), 2);
}

TEST_F(AnimatedPostFX, AHeldPlayRepeatsItsHeldSectionUntilStoppedThenRunsOut) {
    Load(RAMP_EVENT);
    SetClock(10.0f);
    const int32_t handle = mManager.PlayEventHeld(HashName("held"));
    int32_t calls = 0;
    mManager.SetCompletionCallback(
        handle, [](void* count) { ++*static_cast<int32_t*>(count); }, &calls);
    // The saturation runs from 0 back to its base of 1 over three seconds.
    struct tStep {
        float mTime;
        float mSaturation;
    };
    // Elapsed time is 0.5 and 1.9 at first. At 12.5 it is 2.5, past the held end of 2, so the play
    // moves back to exactly 1, not to 1.5 as a remainder would give. From there 13.4 is 1 + 0.9 =
    // 1.9, and 13.6 would be 2.1, so it goes back to 1 again. At 30.0 one jump is enough, however
    // long the gap.
    for (const tStep& step : {tStep{10.5f, 0.5f / 3}, tStep{11.9f, 1.9f / 3}, tStep{12.5f, 1.0f / 3},
                              tStep{13.4f, 1.9f / 3}, tStep{13.6f, 1.0f / 3}, tStep{30.0f, 1.0f / 3}}) {
        mManager.Evaluate(step.mTime);
        EXPECT_NEAR(mManager.GetFloat(tManager::SATURATION), step.mSaturation, 1e-5f) << step.mTime;
    }
    EXPECT_NE(mManager.GetSlotEvent(3), nullptr);
    mManager.StopEvent(handle);
    // The evaluation at 30.0 left the play at 1 second, so half a second later it stands at 1.5.
    // The release does not make it jump.
    mManager.Evaluate(30.5f);
    EXPECT_NEAR(mManager.GetFloat(tManager::SATURATION), 1.5f / 3, 1e-5f);
    // Now 1 + 2.1 = 3.1 seconds, past the last juncture at 3. Being released, the play is no
    // longer sent back at 2: it ends, frees its slot and calls the callback once.
    mManager.Evaluate(32.1f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::SATURATION), 1.0f);
    EXPECT_EQ(mManager.GetSlotEvent(3), nullptr);
    EXPECT_EQ(calls, 1);
    // Before its start a play applies nothing.
    SetClock(40.0f);
    mManager.PlayEvent(HashName("ramp"));
    // The ramp's first juncture sets saturation to 0, so treating the elapsed -1 second as 0 would
    // show up as 0 here instead of the base of 1.
    mManager.Evaluate(39.0f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::SATURATION), 1.0f);
}

TEST_F(AnimatedPostFX, TracksFollowTheJunctureRulesAndClampObjectsNarrowTheirRanges) {
    gCurrentLightingSettings.mSaturation = 0.5f;
    Load(R"(
cAnimatedPostFXEvent pulse
{
    cAnimatedPostFXTrack
    {
        cFloatJuncture saturation { time = 0.5 value = 0.3 }
        cFloatJuncture saturation { time = 1.0 value = 9 }
    }
}
cAnimatedPostFXEvent grade
{
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture contrast { time = 1 value = 0.2 }
        cFloatJuncture contrast { time = 2 }
    }
    cAnimatedPostFXTrack
    {
        cFloatJuncture contrast { time = 1 value = 0.5 }
        cFloatJuncture contrast { time = 2 }
    }
    cAnimatedPostFXTrack
    {
        cCOORD3Juncture vignette_tint { time = 1 value = "0.2,0.4,0.6" }
        cCOORD3Juncture vignette_tint { time = 2 }
    }
}
cAnimatedPostFXFloatClampValues vignette_alpha { min = 0.5 max = 0.75 }
)");
    SetClock(100.0f);
    mManager.PlayEvent(HashName("pulse"));
    struct tStep {
        float mTime;
        float mSaturation;
    };
    // 0.3 e / 0.5 before 0.5 s, back down to 0 by 1.0 s (the last juncture stands for the base), then 0.
    for (const tStep& step : {tStep{100.25f, 0.65f}, tStep{100.5f, 0.8f}, tStep{100.75f, 0.65f}, tStep{100.99f, 0.506f},
                              tStep{101.0f, 0.5f}}) {
        // The track is additive, so its value goes on top of the base of 0.5. At 0.25 s it is 0.3
        // * 0.25 / 0.5 = 0.15, giving 0.65, and at 0.99 s it is 0.3 * 0.01 / 0.5 = 0.006. The
        // value of 9 on the last juncture never shows.
        mManager.Evaluate(step.mTime);
        EXPECT_NEAR(mManager.GetFloat(tManager::SATURATION), step.mSaturation, 1e-3f) << step.mTime;
    }
    // Past its last juncture the play gives slot 3 back, so the next event starts there.
    mManager.Evaluate(101.2f);
    EXPECT_EQ(mManager.GetSlotEvent(3), nullptr);

    // An absolute track sets its variable; the additive one after it adds nothing.
    mManager.PlayEvent(HashName("grade"));
    // The clock still stands at 100, so grade is half a second in, although the evaluation before
    // it was at a later time.
    mManager.Evaluate(100.5f);
    // Before its first juncture an absolute track moves from the base towards the juncture's
    // value: halfway from 1 to 0.2 is 0.6. If the additive track counted, its 0.25 would give
    // 0.85, still inside the range of 0 to 1, so the clamp could not hide it.
    EXPECT_NEAR(mManager.GetFloat(tManager::CONTRAST), 1.0f + (0.2f - 1.0f) * 0.5f, 1e-5f);
    const COORD3 tint = mManager.GetCOORD3(tManager::VIGNETTE_TINT);
    // The vignette tint's base is 0, so half of the way to the juncture gives 0.2 / 2 = 0.1 and
    // 0.6 / 2 = 0.3.
    EXPECT_NEAR(tint.x, 0.1f, 1e-5f);
    EXPECT_NEAR(tint.z, 0.3f, 1e-5f);
    // The clamp object's range holds the base alpha of 0.4 at its minimum.
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::VIGNETTE_ALPHA), 0.5f);
}

TEST_F(AnimatedPostFX, TheColourMatrixAppliesContrastThenSaturationThenTint) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mSaturation = 0.5f;
    settings.mContrast = 0.8f;
    settings.mContrastMidpoint = 0.5f;
    settings.mTintColour = COORD3(1.0f, 0.5f, 0.25f);
    mManager.Evaluate(0.0f);
    MATRIX44 matrix;
    mManager.BuildColourMatrix(matrix);
    // The w of 1 matters: contrast turns about its midpoint, which adds a constant (0.5 - 0.8 *
    // 0.5 = 0.1), and a 4x4 matrix adds constants only in proportion to w.
    const COORD4 colour = matrix.TransformCOORD4(COORD4(0.2f, 0.4f, 0.6f, 1.0f));
    // The first channel becomes 0.8 * (0.2 - 0.5) + 0.5 = 0.26. Saturation then works on these
    // contrasted values, and the tint scales each channel last, so another order would give other
    // colours.
    const float contrasted[3] = {0.8f * (0.2f - 0.5f) + 0.5f, 0.8f * (0.4f - 0.5f) + 0.5f, 0.8f * (0.6f - 0.5f) + 0.5f};
    const float grey = 0.299f * contrasted[0] + 0.587f * contrasted[1] + 0.184f * contrasted[2];
    EXPECT_NEAR(colour.x, 1.0f * (0.5f * grey + 0.5f * contrasted[0]), 1e-5f);
    EXPECT_NEAR(colour.y, 0.5f * (0.5f * grey + 0.5f * contrasted[1]), 1e-5f);
    EXPECT_NEAR(colour.z, 0.25f * (0.5f * grey + 0.5f * contrasted[2]), 1e-5f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
}

TEST_F(AnimatedPostFX, TracksThatCannotPlayAreReportedAndLeftOut) {
    // Loading reports its errors on standard output, so the capture has to begin before Load. The
    // four tracks fail in turn on an unknown variable, two different variables, two different
    // types and a juncture earlier than the one before it.
    testing::internal::CaptureStdout();
    Load(R"(
cAnimatedPostFXEvent broken
{
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture brightness { time = 0 value = 0 }
        cFloatJuncture brightness { time = 1 }
    }
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture saturation { time = 0 value = 0 }
        cFloatJuncture contrast { time = 1 }
    }
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture saturation { time = 0 value = 0 }
        cCOORD3Juncture tint { time = 1 }
    }
    cAnimatedPostFXTrack
    {
        absolute = "true"
        cFloatJuncture saturation { time = 1 value = 0 }
        cFloatJuncture saturation { time = 0.5 value = 0 }
        cFloatJuncture saturation { time = 2 }
    }
}
)");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Error: Variable slot is invalid. Binding failed.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: Variable slots didn't match. All junctures in a single track must be of the same type "
                       "and bind to the same variable.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("cAnimatedPostFXManager::UpdateForRender, these junctures are not compatible.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("goes back in time"), std::string::npos) << log;
    EXPECT_TRUE(cAssertRecorder::Saw("juncture_a->GetVariableSlot() != INVALID_HANDLE"));
    EXPECT_EQ(cAssertRecorder::Count(), 3u);
    cAssertRecorder::Clear();
    SetClock(1.0f);
    mManager.PlayEvent(HashName("broken"));
    // Half a second in, the last three tracks would each have pulled saturation below its base had
    // they played. A value of exactly 1 therefore shows that they were dropped, while the event
    // itself can still be started.
    mManager.Evaluate(1.5f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::SATURATION), 1.0f);
    EXPECT_FLOAT_EQ(mManager.GetFloat(tManager::CONTRAST), 1.0f);

    // A new load frees the slots that played the old events.
    Load(RAMP_EVENT);
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(mManager.GetSlotEvent(slot), nullptr);
    mManager.Evaluate(2.0f);
}

// The sample events of the data archive the sample data build packs: every event the reactions and
// cinematics start by name plays through with every value finite and within its range.
TEST_F(AnimatedPostFX, TheSampleEventsFilePlays) {
    // The current directory belongs to the whole process. It is kept here and put back at the end,
    // so that later cases resolve their relative paths from the same place.
    const std::filesystem::path saved = std::filesystem::current_path();
    // Threads come first, then the asynchronous file system, then the archive on top of it. They
    // are taken down in the opposite order before any event plays, so the loaded events must not
    // depend on the open archive.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    const std::string archive = std::string(GM_GAME_DATA_DIR) + "/data/datafile.big";
    ASSERT_TRUE(std::filesystem::exists(archive)) << "the tests depend on gm_sampledata";
    ASSERT_NE(cDataFileManager::CreateInstance(archive.c_str()), nullptr);
    EXPECT_TRUE(mManager.Load(tManager::EVENTS_PATH));
    cDataFileManager::DestroyInstance();
    cFileSystem::Shutdown();
    ShutdownThreads();
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << "every sample track binds";

    const char* names[] = {
        "near_death",    "blinding_explosion_event", "explosion_event_small", "explosion_event_large",
        "grapple_event", "minigame_transition",      "weaponized_vehicle",    "cine_fade_up"};
    EXPECT_EQ(mManager.GetEventCount(), 8);
    SetClock(50.0f);
    for (const char* name : names) {
        // The clock stays at 50 and each event is evaluated from its own start. This works because
        // the event before it has run out and left slot 3 free, which the check after the loop
        // confirms.
        const int32_t handle = mManager.PlayEvent(HashName(name));
        ASSERT_NE(handle, tManager::INVALID_HANDLE) << name;
        // The steps reach just under 4 seconds, so an event that lasts longer would still hold its
        // slot and fail the check below.
        for (float e = 0.0f; e < 4.0f; e += 0.05f) {
            mManager.Evaluate(50.0f + e);
            for (int32_t v = 0; v < tManager::NUM_FLOAT_VARIABLES; ++v)
                EXPECT_TRUE(std::isfinite(mManager.GetFloat(v))) << name << " " << v;
            const COORD3 tint = mManager.GetCOORD3(tManager::TINT);
            EXPECT_TRUE(tint.x >= 0.0f && tint.x <= 2.0f) << name;
        }
        EXPECT_EQ(mManager.GetSlotEvent(3), nullptr) << name << " runs out";
    }
    // The fade up from black.
    mManager.PlayEvent(HashName("cine_fade_up"));
    mManager.Evaluate(50.0f);
    EXPECT_EQ(mManager.GetCOORD3(tManager::TINT), COORD3(0.0f, 0.0f, 0.0f));
    mManager.Evaluate(50.5f);
    EXPECT_NEAR(mManager.GetCOORD3(tManager::TINT).y, 0.5f, 1e-5f);
    // Close to death lasts until the player recovers.
    mManager.StopAllEvents();
    const int32_t dying = mManager.PlayEventHeld(HashName("near_death"));
    // Ten seconds on, the event is kept in its held section, so its effect is still at work.
    mManager.Evaluate(60.0f);
    EXPECT_NEAR(mManager.GetFloat(tManager::SATURATION), 0.3f, 1e-5f);
    EXPECT_NEAR(mManager.GetCOORD3(tManager::VIGNETTE_TINT).x, 0.4f, 1e-5f);
    mManager.StopEvent(dying);
    // Once released, the play runs past its end during the ten seconds since the last evaluation
    // and gives up its slot.
    mManager.Evaluate(70.0f);
    EXPECT_EQ(mManager.GetSlotEvent(3), nullptr);
    std::filesystem::current_path(saved);
}

}  // namespace
