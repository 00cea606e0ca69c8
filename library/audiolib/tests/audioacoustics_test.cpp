// The reverb of the listener's place: the I3DL2 arithmetic, the choice among zone, rooms and default,
// blends of several rooms by depth, the hand-over to the main reverb; and the zone, emitter-volume,
// pair and portal records.
#include "library/audiolib/common/audioacoustics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwreverb.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// Builds a whole record from two numbers: the level fills the four integer fields and the decay,
// scaled, fills the rest. Preset(-1000, 2) has a decay ratio of 0.2, delays of 0.02, diffusion and
// density of 20 and a reference of 2000. Levels from -10000 to 0 with decays from 1 to 10 pass the
// clamp unchanged. All float fields being multiples of the decay, a weighted mix of two presets
// can be worked out from the mixed decay alone.
tI3DL2Reverb Preset(int32_t level, float decay) {
    tI3DL2Reverb r;
    r.mRoom = level;
    r.mRoomHF = level;
    r.mRoomRolloffFactor = decay;
    r.mDecayTime = decay;
    r.mDecayHFRatio = decay / 10.0f;
    r.mReflections = level;
    r.mReflectionsDelay = decay / 100.0f;
    r.mReverb = level;
    r.mReverbDelay = decay / 100.0f;
    r.mDiffusion = decay * 10.0f;
    r.mDensity = decay * 10.0f;
    r.mHFReference = decay * 1000.0f;
    return r;
}

// Integer fields must match exactly. Each float has a tolerance to suit its size, from 1e-5 for
// delays of hundredths to 1e-2 for references in the thousands. A field that is not a number
// fails, since no comparison with it holds.
void ExpectSettings(const tI3DL2Reverb& a, const tI3DL2Reverb& b) {
    EXPECT_EQ(a.mRoom, b.mRoom);
    EXPECT_EQ(a.mRoomHF, b.mRoomHF);
    EXPECT_NEAR(a.mRoomRolloffFactor, b.mRoomRolloffFactor, 1e-4f);
    EXPECT_NEAR(a.mDecayTime, b.mDecayTime, 1e-4f);
    EXPECT_NEAR(a.mDecayHFRatio, b.mDecayHFRatio, 1e-4f);
    EXPECT_EQ(a.mReflections, b.mReflections);
    EXPECT_NEAR(a.mReflectionsDelay, b.mReflectionsDelay, 1e-5f);
    EXPECT_EQ(a.mReverb, b.mReverb);
    EXPECT_NEAR(a.mReverbDelay, b.mReverbDelay, 1e-5f);
    EXPECT_NEAR(a.mDiffusion, b.mDiffusion, 1e-3f);
    EXPECT_NEAR(a.mDensity, b.mDensity, 1e-3f);
    EXPECT_NEAR(a.mHFReference, b.mHFReference, 1e-2f);
}

TEST(I3DL2Arithmetic, ScaleAccumulateAndClampField_by_field) {
    tI3DL2Reverb out;
    const tI3DL2Reverb a = Preset(-1001, 2.0f);
    I3DL2Scale(out, a, 0.5f);
    EXPECT_EQ(out.mRoom, -500);  // -500.5 truncated toward zero
    EXPECT_FLOAT_EQ(out.mDecayTime, 1.0f);
    // Accumulate adds to what out already holds: -500 plus the truncated -500.5 is -1000, where
    // truncating only the total of the two products would give -1001.
    I3DL2Accumulate(out, a, 0.5f);
    EXPECT_EQ(out.mRoom, -1000);  // the integer fields add the truncated product
    EXPECT_FLOAT_EQ(out.mHFReference, 2000.0f);
    struct tCase {
        const char* mName;
        tI3DL2Reverb mIn;
        tI3DL2Reverb mOut;
    };
    tI3DL2Reverb low, lowClamped, high, highClamped, nan, nanClamped;
    low = Preset(-20000, -1.0f);
    // The values stand in the record's field order, and each one is its field's minimum: the ratio
    // of -0.1 rises to 0.1, the reference of -1000 to 20.
    lowClamped = {-10000, -10000, 0.0f, 0.1f, 0.1f, -10000, 0.0f, -10000, 0.0f, 0.0f, 0.0f, 20.0f};
    high = Preset(5000, 50.0f);
    // The integer maxima differ by field, so the one input of 5000 becomes 0, 0, 1000 and 2000.
    // The two delays of 0.5 likewise end at 0.3 and 0.1.
    highClamped = {0, 0, 10.0f, 20.0f, 2.0f, 1000, 0.3f, 2000, 0.1f, 100.0f, 100.0f, 20000.0f};
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    // A field that is not a number must come out as its minimum. As comparisons with it are false,
    // a clamp that only replaced values found too low or too high would let it through.
    nan = tI3DL2Reverb();
    nan.mDecayTime = qnan;
    nan.mHFReference = qnan;
    nanClamped = tI3DL2Reverb();
    nanClamped.mDecayTime = 0.1f;
    nanClamped.mHFReference = 20.0f;
    const tCase cases[] = {{"below", low, lowClamped}, {"above", high, highClamped}, {"not a number", nan, nanClamped}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        tI3DL2Reverb clamped = c.mIn;
        I3DL2Clamp(clamped);
        ExpectSettings(clamped, c.mOut);
        // The asset objects' clamp is the same one.
        tI3DL2Reverb record = c.mIn;
        ClampAudioParameterRecord(record);
        ExpectSettings(record, c.mOut);
    }
    // Sums beyond 32 bits stay within them.
    tI3DL2Reverb big;
    // The record is both source and target: 2000000000 added to itself is 4000000000, above the
    // 32-bit maximum of 2147483647, so the sum has to stop there.
    big.mReverb = 2000000000;
    I3DL2Accumulate(big, big, 1.0f);
    EXPECT_EQ(big.mReverb, std::numeric_limits<int32_t>::max());
}

TEST(ReverbPresets, TheSetHoldsTheDefaultAndTheBlendTargetAndCopiesByName) {
    // The presets are static and shared by all tests of the binary, so this test clears them
    // before and after itself.
    cAudioPresets::Clear();
    tReverbPreset preset;
    ASSERT_TRUE(cAudioPresets::CopyReverb(HashName("DefaultAcoustics"), &preset));
    ExpectSettings(preset.mReverb, tI3DL2Reverb());
    EXPECT_TRUE(cAudioPresets::CopyReverb(HashName("BlendAcoustics0"), &preset));
    // The record keeps its hash signed while HashName is compared unsigned elsewhere, hence the
    // cast.
    EXPECT_EQ(preset.mNameHash, static_cast<int32_t>(HashName("BlendAcoustics0")));
    EXPECT_FALSE(cAudioPresets::CopyReverb(HashName("Hall"), &preset));
    ASSERT_TRUE(cAudioPresets::RegisterReverb("Hall", Preset(-20000, 2.0f)));
    ASSERT_TRUE(cAudioPresets::CopyReverb(HashName("Hall"), &preset));
    EXPECT_EQ(preset.mReverb.mRoom, -10000);  // clamped on the way in
    char name[cAudioPresets::NAME_SIZE];
    ASSERT_TRUE(cAudioPresets::CopyReverbName(HashName("Hall"), name));
    EXPECT_STREQ(name, "Hall");
    // A preset registered by hash alone has no text, so its name is made up of '#' and the decimal
    // hash.
    ASSERT_TRUE(cAudioPresets::RegisterReverbByHash(77, tI3DL2Reverb()));
    ASSERT_TRUE(cAudioPresets::CopyReverbName(77, name));
    EXPECT_STREQ(name, "#77");
    // Emptied by the reset message, the built-in entries come back.
    cAudioPresets::ClearReverbs();
    EXPECT_FALSE(cAudioPresets::CopyReverb(HashName("Hall"), &preset));
    EXPECT_TRUE(cAudioPresets::CopyReverb(HashName("DefaultAcoustics"), &preset));
    // Materials by their place in the table.
    tAcousticMaterial material;
    EXPECT_FALSE(cAudioPresets::CopyMaterialAt(0, &material));
    // The ratio of 3 is above its limit and is stored as 1, so materials are clamped when
    // registered, as the reverbs are.
    material.mLowFreqRatio = 3.0f;
    ASSERT_TRUE(cAudioPresets::RegisterMaterial("Wood", material));
    ASSERT_TRUE(cAudioPresets::CopyMaterialAt(0, &material));
    EXPECT_FLOAT_EQ(material.mLowFreqRatio, 1.0f);
    EXPECT_FALSE(cAudioPresets::CopyMaterialAt(-1, &material));
    cAudioPresets::Clear();
}

// Tests a world for 16 rooms by handing messages straight to its handler, so each effect can be
// checked as soon as Send returns. The helpers build the messages: 785 adds a volume, 791 removes
// one, 790 sets the state and 805 moves the listener.
class AcousticWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAudioPresets::Clear();
        // State 0 lets rooms be found; state 1 suspends the search, as the end of the first test
        // shows.
        Send(Message(790, [](cAudioMessage& m) { m.SetInt("State", 0); }));
    }
    void TearDown() override { cAudioPresets::Clear(); }
    template <typename F>
    static cAudioMessage Message(uint32_t kind, F fill) {
        cAudioMessage message(kind);
        fill(message);
        return message;
    }
    void Send(cAudioMessage message) { mWorld.HandleMessage(message); }
    // An axis-aligned box of the given centre and half extents, under a name, naming its acoustics.
    void AddBox(int32_t name, int32_t type, const COORD3& centre, const COORD3& extents, const char* acoustics,
                float levelMin = 0.0f) {
        Send(Message(785, [&](cAudioMessage& m) {
            m.SetInt("Name", name);
            m.SetInt("VolumeType", type);
            // With null acoustics the field is left out of the message altogether, which is how
            // the emitter volumes are added.
            if (acoustics != nullptr) m.SetInt("AcousticsNameHash", static_cast<int32_t>(HashName(acoustics)));
            m.SetCoord3("Obb.C", centre);
            // With unit axes the box spans centre minus extents to centre plus extents: centre 4
            // and extent 10 cover x from -6 to 14.
            m.SetCoord3("Obb.U0", COORD3(1, 0, 0));
            m.SetCoord3("Obb.U1", COORD3(0, 1, 0));
            m.SetCoord3("Obb.U2", COORD3(0, 0, 1));
            m.SetCoord3("Obb.E", extents);
            m.SetFloat("ReverbScalers.LevelMin", levelMin);
        }));
    }
    void MoveListener(const COORD3& position) {
        Send(Message(805, [&](cAudioMessage& m) { m.SetCoord3("Position", position); }));
    }

    // Declared before the world so that the message pools exist when the world is made and are
    // still there when it is destroyed.
    cAudioMessagingScope mScope;
    cSurroundEnvironmentManager mWorld{16};
};

TEST_F(AcousticWorldTest, TheReverbFollowsTheListenersZoneRoomsOrTheDefault) {
    // The three presets differ in level and decay, so the settings read back tell which volume
    // they came from.
    ASSERT_TRUE(cAudioPresets::RegisterReverb("Hall", Preset(-1000, 2.0f)));
    ASSERT_TRUE(cAudioPresets::RegisterReverb("Cave", Preset(-3000, 6.0f)));
    ASSERT_TRUE(cAudioPresets::RegisterReverb("Water", Preset(-200, 1.5f)));
    tReverbPreset hall, cave, water, fallback;
    cAudioPresets::CopyReverb(HashName("Hall"), &hall);
    cAudioPresets::CopyReverb(HashName("Cave"), &cave);
    cAudioPresets::CopyReverb(HashName("Water"), &water);
    cAudioPresets::CopyReverb(HashName("DefaultAcoustics"), &fallback);
    // No room yet: the default record's acoustics.
    MoveListener(COORD3(1, 0, 0));
    ExpectSettings(mWorld.GetReverbSettings(), fallback.mReverb);
    EXPECT_EQ(mWorld.GetReverbPresetHash(), HashName("DefaultAcoustics"));
    // One room round the listener (found as it is added), with its own preset.
    AddBox(1, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(0, 0, 0), COORD3(10, 10, 10), "Hall");
    EXPECT_EQ(mWorld.GetCurrentCount(), 1);
    ExpectSettings(mWorld.GetReverbSettings(), hall.mReverb);
    EXPECT_EQ(mWorld.GetReverbApplied(), 0u);
    EXPECT_EQ(mWorld.GetBlendRecord().mAcousticsHash, HashName("Hall"));
    // A room whose preset is missing falls back to "DefaultAcoustics".
    AddBox(2, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(100, 0, 0), COORD3(5, 5, 5), "Nowhere");
    // Room 2 covers x from 95 to 105, well outside room 1, so only the missing preset is in play.
    MoveListener(COORD3(100, 0, 0));
    ExpectSettings(mWorld.GetReverbSettings(), fallback.mReverb);
    // Two rooms: a blend (checked by weight below), written to the blend target.
    AddBox(3, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(4, 0, 0), COORD3(10, 10, 10), "Cave");
    MoveListener(COORD3(1, 0, 0));
    EXPECT_EQ(mWorld.GetCurrentCount(), 2);
    EXPECT_EQ(mWorld.GetReverbPresetHash(), HashName("BlendAcoustics0"));
    // An acoustic zone the listener stands in decides over the rooms.
    AddBox(4, cSurroundEnvironmentManager::VOLUME_ZONE, COORD3(0, 0, 0), COORD3(2, 2, 2), "Water");
    // The value is the zone's place in the zone list, not its name, which is 4.
    EXPECT_EQ(mWorld.GetCurrentZone(), 0);
    ExpectSettings(mWorld.GetReverbSettings(), water.mReverb);
    // Removing the zone and one room leaves the other room's.
    Send(Message(791, [](cAudioMessage& m) {
        // A removal names both the volume and its type. The listener does not move again, so the
        // checks below also show that a removal makes the choice anew.
        m.SetInt("Name", 4);
        m.SetInt("VolumeType", cSurroundEnvironmentManager::VOLUME_ZONE);
    }));
    Send(Message(791, [](cAudioMessage& m) {
        m.SetInt("Name", 3);
        m.SetInt("VolumeType", cSurroundEnvironmentManager::VOLUME_ROOM);
    }));
    EXPECT_EQ(mWorld.GetZoneCount(), 0);
    // Rooms 1 and 2 remain, but x = 1 lies only in room 1, so "Hall" is taken as it is, without a
    // blend.
    EXPECT_EQ(mWorld.GetRoomCount(), 2);
    ExpectSettings(mWorld.GetReverbSettings(), hall.mReverb);
    // Cleared: back to the default.
    Send(cAudioMessage(AUDIOMSG_RESET_ACOUSTICS));
    EXPECT_EQ(mWorld.GetRoomCount(), 0);
    ExpectSettings(mWorld.GetReverbSettings(), fallback.mReverb);
    // While suspended no room is found.
    AddBox(5, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(0, 0, 0), COORD3(10, 10, 10), "Hall");
    // The room is added before the suspension and the point asked for is its centre, so a count of
    // 0 can only come from the suspended state.
    Send(Message(790, [](cAudioMessage& m) { m.SetInt("State", 1); }));
    int32_t found = -1;
    EXPECT_EQ(mWorld.FindRoomsAt(COORD3(0, 0, 0), &found, 1, true), 0);
}

TEST_F(AcousticWorldTest, BlendsWeighRoomsByTheListenersDepthInEach) {
    // Odd levels are used so that the weighted products have fractions and the truncation shows in
    // the result.
    const tI3DL2Reverb a = Preset(-1001, 2.0f);
    const tI3DL2Reverb b = Preset(-3003, 4.0f);
    ASSERT_TRUE(cAudioPresets::RegisterReverb("A", a));
    ASSERT_TRUE(cAudioPresets::RegisterReverb("B", b));
    // Listener at x = 3: 3 deep in A (x from 0 to 10), 1 deep in B (x from 2 to 4).
    AddBox(1, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(5, 0, 0), COORD3(5, 50, 50), "A", 0.4f);
    AddBox(2, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(3, 0, 0), COORD3(1, 50, 50), "B", 0.8f);
    // These are places in the room list in order of adding, not the names 1 and 2 given above.
    const int32_t rooms[2] = {0, 1};
    tSurroundEnvironment out;
    mWorld.BlendRooms(COORD3(3, 0, 0), rooms, 2, out);
    EXPECT_EQ(out.mAcousticsHash, HashName("BlendAcoustics0"));
    EXPECT_NEAR(out.mLevelMin, 0.75f * 0.4f + 0.25f * 0.8f, 1e-5f);
    tReverbPreset blended;
    ASSERT_TRUE(cAudioPresets::CopyReverb(HashName("BlendAcoustics0"), &blended));
    tI3DL2Reverb expected;
    // Each product is truncated before the sum: -750.75 and -750.75 both become -750, giving
    // -1500. Truncating the sum of -1501.5 would give -1501.
    expected.mRoom = static_cast<int32_t>(-1001 * 0.75f) + static_cast<int32_t>(-3003 * 0.25f);
    expected.mRoomHF = expected.mRoom;
    expected.mReflections = expected.mRoom;
    expected.mReverb = expected.mRoom;
    // The mixed decay is 1.5 + 1.0 = 2.5, and the other fields follow by Preset's factors: ratio
    // 0.25, delays 0.025, diffusion 25, reference 2500. All lie inside the clamp's ranges, so the
    // clamp does not alter them.
    expected.mRoomRolloffFactor = 0.75f * 2.0f + 0.25f * 4.0f;
    expected.mDecayTime = expected.mRoomRolloffFactor;
    expected.mDecayHFRatio = expected.mDecayTime / 10.0f;
    expected.mReflectionsDelay = expected.mDecayTime / 100.0f;
    expected.mReverbDelay = expected.mReflectionsDelay;
    expected.mDiffusion = expected.mDecayTime * 10.0f;
    expected.mDensity = expected.mDiffusion;
    expected.mHFReference = expected.mDecayTime * 1000.0f;
    EXPECT_EQ(expected.mRoom, -750 - 750);
    ExpectSettings(blended.mReverb, expected);

    // Touching two rooms at their surfaces (x from 10 to 12 and from 12 to 14 at x = 12): weights
    // 0 / 1e-20, every field 0, then the clamp's minima.
    AddBox(3, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(11, 0, 0), COORD3(1, 50, 50), "A");
    AddBox(4, cSurroundEnvironmentManager::VOLUME_ROOM, COORD3(13, 0, 0), COORD3(1, 50, 50), "B");
    // The rooms named 3 and 4 are at places 2 and 3. Their depths add up to 0, and the tiny
    // divisor keeps the weights from being 0 / 0, which is not a number.
    const int32_t touched[2] = {2, 3};
    mWorld.BlendRooms(COORD3(12, 0, 0), touched, 2, out);
    ASSERT_TRUE(cAudioPresets::CopyReverb(HashName("BlendAcoustics0"), &blended));
    // A room level of 0 is already within its range of -10000 to 0 and stays, while the decay and
    // the reference are lifted from 0 to their minima.
    EXPECT_EQ(blended.mReverb.mRoom, 0);
    EXPECT_FLOAT_EQ(blended.mReverb.mDecayTime, 0.1f);
    EXPECT_FLOAT_EQ(blended.mReverb.mDecayHFRatio, 0.1f);
    EXPECT_FLOAT_EQ(blended.mReverb.mHFReference, 20.0f);
    EXPECT_FLOAT_EQ(blended.mReverb.mDiffusion, 0.0f);

    // A late reverb summing above 2000 is clamped to 2000.
    tI3DL2Reverb loud;
    loud.mReverb = 2000;
    tI3DL2Reverb sum;
    // Scaling and accumulating do not limit the field to its range: 1500 + 1500 stands at 3000
    // until the separate clamp, so a blend has to end with one.
    I3DL2Scale(sum, loud, 0.75f);
    I3DL2Accumulate(sum, loud, 0.75f);
    EXPECT_EQ(sum.mReverb, 3000);
    I3DL2Clamp(sum);
    EXPECT_EQ(sum.mReverb, 2000);

    // Without the blend target the blend leaves everything but out's name alone.
    ASSERT_TRUE(cAudioPresets::RenameReverb(HashName("BlendAcoustics0"), HashName("Elsewhere")));
    tSurroundEnvironment untouched;
    untouched.mLevelMin = 0.5f;
    mWorld.BlendRooms(COORD3(3, 0, 0), rooms, 2, untouched);
    EXPECT_EQ(untouched.mAcousticsHash, HashName("BlendAcoustics0"));
    EXPECT_FLOAT_EQ(untouched.mLevelMin, 0.5f);
    // The listener in both rooms then hears the default acoustics.
    MoveListener(COORD3(3, 0, 0));
    EXPECT_EQ(mWorld.GetReverbPresetHash(), HashName("DefaultAcoustics"));
}

TEST(ReverbHandOver, TheMainReverbTakesTheSettingsOnItsEffectAndAMissingVoiceOrSettingsAreRefused) {
    cAudioMessagingScope scope;
    // The null device has to be selected before HWInitialize, which builds its voices on the
    // device chosen by then.
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
    EXPECT_EQ(HWSetReverbParams(nullptr, nullptr), 0);
    const tI3DL2Reverb settings = Preset(-1234, 3.0f);
    EXPECT_EQ(HWSetMainReverb(settings), 0);  // no graph, no reverb voice
    HWInitialize(nullptr, tHWStartupSettings());
    // Submix voice 0 carries the reverb; it exists only between HWInitialize and HWShutdown.
    audio::cVoice* reverb = HWGetSubmixVoice(0);
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(HWSetReverbParams(reverb, nullptr), 0);
    EXPECT_EQ(HWSetMainReverb(settings), 1);
    audio::tReverbParameters read;
    // Reading the block back from effect 0 checks what reached the effect, not just that the call
    // returned 1.
    ASSERT_EQ(reverb->GetEffectParameters(0, &read, sizeof(read)), audio::AUDIO_OK);
    // The I3DL2 record has no wet/dry field, so the hand-over fills this one in itself: 100 is
    // fully wet.
    EXPECT_FLOAT_EQ(read.mWetDryMix, 100.0f);
    EXPECT_EQ(read.mRoom, -1234);
    EXPECT_FLOAT_EQ(read.mDecayTime, 3.0f);
    EXPECT_FLOAT_EQ(read.mHFReference, 3000.0f);
    // The full-block call answers 1 for a null voice, unlike HWSetReverbParams, which answers 0.
    EXPECT_EQ(HWSetReverbParamsFull(nullptr, &read), 1);
    read.mRoom = -2000;
    EXPECT_EQ(HWSetReverbParamsFull(reverb, &read), 1);
    HWShutdown();
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}

TEST(AcousticRecords, ZonesStartUnboundedWithTheirNamesHashedAndResetToTheEmptyState) {
    // A null name leaves the hash with all bits set, and that value stands for no name.
    const tSurroundEnvironment nameless(nullptr, nullptr);
    EXPECT_EQ(nameless.mAcousticsHash, 0xFFFFFFFFu);
    EXPECT_EQ(nameless.mNameHash, 0xFFFFFFFFu);
    const tSurroundEnvironment named("DefaultEnvironment", "DefaultAcoustics");
    // The second argument is the text's length without its terminator, 16 here and 18 below; it
    // must change along with the literal.
    EXPECT_EQ(named.mAcousticsHash, HashString("DefaultAcoustics", 16, 33));
    EXPECT_EQ(named.mNameHash, HashString("DefaultEnvironment", 18, 33));
    for (const tSurroundEnvironment* zone : {&nameless, &named}) {
        // The box has half extents of 3.3e33, so a point 1e30 out on every axis is still inside.
        EXPECT_TRUE(zone->mBox.ContainsPoint(COORD3(1e30f, -1e30f, 1e30f)));
        EXPECT_FLOAT_EQ(zone->mBox.mHalfExtents[1], 3.3e33f);
        EXPECT_FLOAT_EQ(zone->mLevelMin, 0.0f);
        EXPECT_FLOAT_EQ(zone->mLevelMax, 1.0f);
        EXPECT_FLOAT_EQ(zone->mDirectionalBias, 0.0f);
        // The active and inactive ratios mirror each other: an active zone transmits fully with no
        // low-pass, an inactive one transmits nothing with full low-pass.
        EXPECT_FLOAT_EQ(zone->mTransmitRatio, 1.0f);
        EXPECT_FLOAT_EQ(zone->mDeactiveTransmitRatio, 0.0f);
        EXPECT_FLOAT_EQ(zone->mLPFRatio, 0.0f);
        EXPECT_FLOAT_EQ(zone->mDeactiveLPFRatio, 1.0f);
        EXPECT_EQ(zone->mMaterials, 0u);
        EXPECT_EQ(zone->mAdjacentCount, 0);
        EXPECT_EQ(zone->mKeyword, 0xFFFFFFFFu);
        EXPECT_TRUE(zone->mActive);
    }
    tSurroundEnvironment used("Lobby", "Hall");
    // The box and the fields below are moved off their defaults first, so a field that Reset
    // skipped would fail its check.
    used.mBox.Clear();
    used.mLevelMax = 0.3f;
    used.mTransmitRatio = 0.2f;
    used.mDeactiveLPFRatio = 0.4f;
    used.mMaterials = 0x1234u;
    used.mAdjacentCount = 5;
    used.mActive = false;
    used.Reset();
    EXPECT_EQ(used.mAcousticsHash, 0xFFFFFFFFu);
    EXPECT_EQ(used.mNameHash, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(used.mLevelMax, 1.0f);
    EXPECT_FLOAT_EQ(used.mTransmitRatio, 1.0f);
    EXPECT_FLOAT_EQ(used.mDeactiveLPFRatio, 1.0f);
    EXPECT_EQ(used.mMaterials, 0u);
    EXPECT_EQ(used.mAdjacentCount, 0);
    EXPECT_TRUE(used.mActive);
    EXPECT_TRUE(used.mBox.ContainsPoint(COORD3(1e30f, 0, 0)));
}

TEST_F(AcousticWorldTest, EmitterVolumesAreFoundByNameAndRemovedByEqualValues) {
    auto addVolume = [&](int32_t name, float x) {
        AddBox(name, cSurroundEnvironmentManager::VOLUME_EMITTER, COORD3(x, 0, 0), COORD3(1, 1, 1), nullptr);
    };
    addVolume(10, 0.0f);
    addVolume(20, 5.0f);
    addVolume(30, 9.0f);
    EXPECT_EQ(mWorld.GetEmitterVolumeCount(), 3);
    EXPECT_EQ(mWorld.GetRoomCount(), 0);  // a message of exactly bit 4 adds nothing else
    ASSERT_NE(mWorld.FindEmitterVolume(20), nullptr);
    EXPECT_FLOAT_EQ(mWorld.FindEmitterVolume(20)->mBox.mCentre.x, 5.0f);
    EXPECT_EQ(mWorld.FindEmitterVolume(40), nullptr);
    // The same name again replaces the box.
    addVolume(20, 6.0f);
    EXPECT_EQ(mWorld.GetEmitterVolumeCount(), 3);
    // A copy is taken because the entry is needed after the list has changed: removals move later
    // entries down, so a pointer into the list could come to mean another volume.
    tEmitterVolume second = *mWorld.FindEmitterVolume(20);
    EXPECT_FLOAT_EQ(second.mBox.mCentre.x, 6.0f);
    // A volume differing in one axis component removes nothing.
    tEmitterVolume other = second;
    // A difference of 0.001 on one axis is enough to spare the entry: values are compared exactly,
    // and the name alone does not decide.
    other.mBox.mAxes[1].z = 0.001f;
    mWorld.RemoveVolumeEntry(other);
    EXPECT_EQ(mWorld.GetEmitterVolumeCount(), 3);
    // The matching second goes: the old third takes its place.
    mWorld.RemoveVolumeEntry(second);
    EXPECT_EQ(mWorld.GetEmitterVolumeCount(), 2);
    EXPECT_EQ(mWorld.FindEmitterVolume(20), nullptr);
    ASSERT_NE(mWorld.FindEmitterVolume(30), nullptr);
    EXPECT_FLOAT_EQ(mWorld.FindEmitterVolume(30)->mBox.mCentre.x, 9.0f);
    // The list grows past its start size (half the room capacity) by sixteen at a time.
    for (int32_t i = 0; i < 20; ++i) addVolume(100 + i, static_cast<float>(i));
    EXPECT_EQ(mWorld.GetEmitterVolumeCount(), 22);
    EXPECT_NE(mWorld.FindEmitterVolume(119), nullptr);
}

TEST(AcousticRecords, FreshPairsAndPortalsHoldNothingWhateverMemoryTheyAreMadeIn) {
    // A table made in memory full of ones: every entry has no cost, no hops, and is not stale.
    constexpr int32_t N = 6;
    alignas(tEnvironmentPair) unsigned char memory[sizeof(tEnvironmentPair) * N];
    // With all bits set beforehand, each field expected to be zero below passes only if the
    // constructor writes it.
    std::memset(memory, 0xFF, sizeof(memory));
    // Placement new without parentheses adds no zeroing of its own, so what the entries hold is
    // the work of their constructor.
    tEnvironmentPair* pairs = new (memory) tEnvironmentPair[N];
    for (int32_t i = 0; i < N; ++i) {
        EXPECT_EQ(pairs[i].GetCost(), tEnvironmentPair::NO_COST);
        EXPECT_EQ(pairs[i].GetHopAtFirst(), 0xFFFu);
        EXPECT_EQ(pairs[i].GetHopAtSecond(), 0xFFFu);
        EXPECT_EQ(pairs[i].GetWave(), 0u);
        EXPECT_EQ(pairs[i].GetTransmission(), 0u);
        EXPECT_EQ(pairs[i].GetLowPass(), 0u);
        EXPECT_FALSE(pairs[i].IsStale());
        // The getters may not cover the bits from 26 up, so the raw word is checked as well.
        EXPECT_EQ(pairs[i].mWords[0] >> 26, 0u);  // no other bits carried over
    }
    alignas(tPortalPoint) unsigned char links[sizeof(tPortalPoint) * 4];
    // Filled with 0xAB rather than 0xFF, because memory full of ones would already read as the -1
    // expected of mOtherRoom.
    std::memset(links, 0xAB, sizeof(links));
    tPortalPoint* points = new (links) tPortalPoint[4];
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].mOtherRoom, -1);
        EXPECT_EQ(points[i].mNext, nullptr);
        EXPECT_FLOAT_EQ(points[i].mPosition.x, 0.0f);
    }
}

}  // namespace

namespace {

// The reverb submix's current I3DL2 room level, or 1 without the voice.
int32_t MainReverbRoom() {
    audio::tReverbParameters read;
    audio::cVoice* reverb = HWGetSubmixVoice(0);
    // The clamp keeps room levels at 0 or below, so 1 cannot be mistaken for a real setting.
    if (reverb == nullptr || reverb->GetEffectParameters(0, &read, sizeof(read)) != audio::AUDIO_OK) return 1;
    return read.mRoom;
}

// Polls up to 200 times, 10 milliseconds apart, so it gives up after about two seconds. The engine
// need not have applied a change by the time the call that asked for it returns, hence the wait.
bool WaitForMainReverbRoom(int32_t room) {
    for (int32_t i = 0; i < 200; ++i) {
        if (MainReverbRoom() == room) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(AcousticsEngine, TheLevelsRoomHandsItsPresetToTheReverbSubmixAndItsRemovalTheDefault) {
    tAudioTestPools pools;
    // The engine's Init makes the pools, so the scope must not make them too.
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
    cAudioPresets::Clear();
    cAudioEngine* engine = cAudioEngine::Create(3, nullptr);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->Init(tAudioEngineConfig(), tAudioEngineOptions()));
    // Init has already handed the default acoustics to the reverb; -10000 is the default record's
    // room level.
    EXPECT_EQ(MainReverbRoom(), -10000);
    // The level's acoustics and a room round the listener naming them, as the level registers them.
    tI3DL2Reverb hall;
    hall.mRoom = -1000;
    hall.mDecayTime = 2.2f;
    ASSERT_TRUE(cAudioPresets::RegisterReverb("Hall", hall));
    tSurroundEnvironment room;
    // Two links by hash are needed: the name is what the removal below looks for, and the
    // acoustics hash leads to the preset registered above.
    room.mNameHash = HashName("Lobby");
    room.mAcousticsHash = HashName("Hall");
    // A fresh environment is unbounded, so the room is given a real size here: 120 by 40 by 80
    // units in full.
    room.mBox.SetHalfExtentsFrom(COORD3(60.0f, 20.0f, 40.0f));
    engine->SetSurroundState(0);
    engine->AddEnvironment(room, cSurroundEnvironmentManager::VOLUME_ROOM);
    EXPECT_TRUE(WaitForMainReverbRoom(-1000));
    // The hand-over is a parameter call on the reverb voice's effect 0 with the full block.
    std::vector<audio::tCall> calls;
    // The null device records the calls made to its voices. This list is taken after the wait, so
    // the room's hand-over is already in it.
    audio::GetNullEngine()->GetCalls(&calls);
    int32_t handed = 0;
    for (const audio::tCall& call : calls)
        handed += call.mCall == audio::eCall::SetEffectParameters && call.mArguments[0] == 0 &&
                  call.mArguments[1] == sizeof(audio::tReverbParameters);
    // A lower bound, since further hand-overs of the same settings would do no harm.
    EXPECT_GE(handed, 2);  // the start-up default, then the room's
    // The room goes with the level: the default acoustics again.
    engine->RemoveEnvironment(HashName("Lobby"), cSurroundEnvironmentManager::VOLUME_ROOM);
    // This equals the start-up level, so it proves something only because -1000 was seen in
    // between.
    EXPECT_TRUE(WaitForMainReverbRoom(-10000));
    // The engine stops first, then the library; the presets and the device choice are put back
    // only once nothing uses them.
    engine->Shutdown();
    cAudioEngine::ShutdownAudioLibrary();
    cAudioPresets::Clear();
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}

}  // namespace
