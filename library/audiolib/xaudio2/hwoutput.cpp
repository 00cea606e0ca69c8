// The output graph of the back end: start-up, the device list, the mastering chain and its down-mix,
// the reverb submix, master controls and meters.
#include "library/audiolib/xaudio2/hwoutput.h"

#include <algorithm>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/systemlib/common/timer.h"

namespace {

// Every function here works on this one record, and its mXAudio2 pointer is the sign that the
// graph exists. HWInitialize picks a device, builds the mastering voice, then the down-mix where
// the device has fewer than six channels, then the reverb submix that feeds whichever of the two
// HWGetOutputVoice returns. Each step needs the voice made before it, so HWShutdown takes them
// down in reverse. Master controls and meters reach their effects by position in the mastering
// chain. No lock guards the record in this code.
tHWOutputState gState;

// The 6-to-2 coefficients (each row sums to 1).
constexpr float FRONT = 0.294545442f, CENTRE = 0.208181813f, LFE = 0.0909090936f, NEAR_BACK = 0.25181818f,
                FAR_BACK = 0.154545456f;

// The enumeration and chain lines are silenced with the rest of the logging in the final build.
#define HWLogDetail(...)                                           \
    do {                                                           \
        if (!gFinal) AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, __VA_ARGS__); \
    } while (0)

// Takes the pointer by reference and clears it, so a second call finds null and does nothing.
// HWShutdown relies on that for effects that were not created.
void Release(audio::cEffect*& effect) {
    if (effect) effect->Release();
    effect = nullptr;
}

// The same for voices: clearing the pointer also makes the getters return null for it afterwards.
template <typename tVoice>
void Destroy(tVoice*& voice) {
    if (voice) voice->DestroyVoice();
    voice = nullptr;
}

}  // namespace

// The caller's array must hold 6 * channels floats. On false it is left untouched, so its contents
// must not be used then.
bool HWGetDownMixMatrix(uint32_t channels, float* matrix) {
    if (!matrix || channels < 1 || channels > 5) return false;
    // Rows are the device's channels, columns the six sources: front left, front right, centre, low
    // frequency, back left, back right.
    static constexpr float MONO[6] = {FRONT / 2, FRONT / 2, CENTRE, LFE, (NEAR_BACK + FAR_BACK) / 2,
                                      (NEAR_BACK + FAR_BACK) / 2};
    // Each side takes the back speaker of its own side at about 0.25 and the opposite one at about
    // 0.15. The mono row above is the average of these two rows: front left gives (0.2945 + 0) /
    // 2, while the centre, equal in both, stays at 0.2082.
    static constexpr float STEREO[12] = {FRONT, 0, CENTRE, LFE, NEAR_BACK, FAR_BACK,
                                         0, FRONT, CENTRE, LFE, FAR_BACK, NEAR_BACK};
    // Left, right, centre: the stereo rows with the centre's two shares on its own channel.
    static constexpr float THREE[18] = {FRONT, 0, 0, LFE, NEAR_BACK, FAR_BACK,
                                        0, FRONT, 0, LFE, FAR_BACK, NEAR_BACK,
                                        0, 0, 2 * CENTRE, 0, 0, 0};
    // The centre is split evenly over the two fronts and the low frequency column is all zeros, so
    // that source is dropped. Front left and centre both at full scale give 0.5 + 0.5 = 1, which
    // does not exceed full scale.
    static constexpr float FOUR[24] = {0.5f, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0,
                                       0,    0, 0,    0, 1, 0, 0, 0,    0,    0, 0, 1};
    // Front left, front right, centre, back left, back right: the 6-to-4 rows with the centre kept.
    static constexpr float FIVE[30] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1,
                                       0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float* table = channels == 1 ? MONO : channels == 2 ? STEREO : channels == 3 ? THREE : channels == 4 ? FOUR : FIVE;
    // One row of six per device channel: a stereo device copies 12 values, a five-channel one 30,
    // which is the largest table.
    std::copy(table, table + 6 * channels, matrix);
    return true;
}

// Builds the whole graph in dependency order. Failures are not returned: without an engine or a
// device mXAudio2 ends up null, and callers find out by HWGetEngine returning null.
void HWInitialize(audio::cEngineCallback* callback, const tHWStartupSettings& settings) {
    // A second call before HWShutdown is ignored, its callback and settings included.
    if (gState.mXAudio2) return;
    gState.mMaxVoices = settings.mMaxVoices >= 1 ? settings.mMaxVoices : 1;
    for (int32_t m = 0; m < 2; ++m) std::fill(std::begin(gState.mPeakMax[m]), std::end(gState.mPeakMax[m]), 0.0f);
    std::fill(std::begin(gState.mPeakHoldTime[0]), std::end(gState.mPeakHoldTime[0]), 0.0f);
    audio::cEngine* engine = nullptr;
    if (audio::CreateEngine(&engine) != audio::AUDIO_OK || !engine) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Unable to create XAudio2 instance.\n");
        return;
    }
    gState.mXAudio2 = engine;
    // Needs mXAudio2 to be set already, because the enumeration asks the engine stored in the
    // state.
    const int32_t device = HWEnumerateDevices();
    if (device < 0) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: No sound devices available for XAudio2.\n");
        // Puts the state back to "not started", so the getters return null and a later
        // HWInitialize can try again.
        engine->Release();
        gState.mXAudio2 = nullptr;
        return;
    }
    // Kept only when registration succeeded, so HWShutdown never unregisters a callback that the
    // engine did not accept.
    if (callback && engine->RegisterForCallbacks(callback) == audio::AUDIO_OK) gState.mCallback = callback;
    audio::tDeviceDetails details;
    engine->GetDeviceDetails(static_cast<uint32_t>(device), &details);
    // A reported count of 0 leaves the earlier speaker mode in place.
    if (details.mChannels == 1)
        gState.mSpeakerMode = 0;
    else if (details.mChannels == 2)
        gState.mSpeakerMode = 1;
    else if (details.mChannels != 0)
        gState.mSpeakerMode = 2;
    // Overwrites the rate in the local copy of the details, so the mastering voice, the down-mix
    // and the reverb submix are all created at the same forced rate.
    if (settings.mForcedSampleRate > 0) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Forcing master voice sample rate to %dHz.", settings.mForcedSampleRate);
        details.mSampleRate = static_cast<uint32_t>(settings.mForcedSampleRate);
    }
    HWCreateMasteringChain(static_cast<uint32_t>(device), details);

    gState.mReverbCount = 1;
    gState.mReverbEffects[0] = audio::CreateReverb();
    const audio::tEffectDescriptor reverb{gState.mReverbEffects[0], true, 2};
    // Created with the mastering voice (-1) as its destination, which is why the chain must exist
    // first; the send is moved to the output voice below. Its stage, 2, must stay below the
    // down-mix's 100, since XAudio2 lets a submix send only to a voice of a later stage.
    HWCreateSubmixVoice(&gState.mReverbVoices[0], -1, 2, details.mSampleRate, 2, &reverb, 1);
    for (int32_t i = 1; i < gState.mReverbCount; ++i) {
        gState.mReverbEffects[i] = audio::CreateReverb();
        const audio::tEffectDescriptor more{gState.mReverbEffects[i], true, 2};
        HWCreateSubmixVoice(&gState.mReverbVoices[i], -1, 2, details.mSampleRate, 1, &more, 1);
    }
    // A reverb voice exists only if there was a mastering voice to create it against, so the
    // output voice fetched here is not null.
    if (gState.mReverbCount > 0 && gState.mReverbVoices[0]) {
        audio::cVoice* output = HWGetOutputVoice();
        const audio::tSend send{0, output};
        gState.mReverbVoices[0]->SetOutputVoices(&send, 1);
        audio::tVoiceDetails target;
        output->GetVoiceDetails(&target);
        // Reverb left and right to the front and back pairs of a six-channel output; a mastering voice of
        // fewer channels (no down-mix could be made) takes the rows it has.
        static constexpr float TWO_TO_SIX[12] = {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1};
        gState.mReverbVoices[0]->SetOutputMatrix(output, 2, target.mInputChannels, TWO_TO_SIX);
        // The I3DL2 "default" preset; the reverb takes the I3DL2 block itself.
        const audio::tReverbParameters preset;
        gState.mReverbVoices[0]->SetEffectParameters(0, &preset, sizeof(preset));
    }
    gState.mX3DAudio.mSpeakerMask = 0x3F;
    gState.mX3DAudio.mSpeedOfSound = 343.5f;
    gState.mX3DAudio.mInitialised = true;
    HWSetDebugConfiguration();
}

// Returns the index of a device with the default game role, or -1. Devices without that role are
// logged but not chosen, so -1 is possible even when the count is above 0. If several have the
// role, the last one wins.
int32_t HWEnumerateDevices() {
    if (!gState.mXAudio2) return -1;
    static const char RULER[] = "================================================================";
    HWLogDetail("%s", RULER);
    HWLogDetail("XAudio2 Device Enumeration Details");
    HWLogDetail("%s", RULER);
    uint32_t count = 0;
    if (gState.mXAudio2->GetDeviceCount(&count) != audio::AUDIO_OK) count = 0;
    int32_t chosen = -1;
    for (uint32_t i = 0; i < count; ++i) {
        audio::tDeviceDetails details;
        // A device whose details cannot be read is skipped and cannot be chosen.
        if (gState.mXAudio2->GetDeviceDetails(i, &details) != audio::AUDIO_OK) continue;
        HWLogDetail("DeviceIndex = %d", static_cast<int32_t>(i));
        HWLogDetail("DeviceID = %.511s", details.mDeviceId.c_str());
        HWLogDetail("DisplayName = %.511s", details.mDisplayName.c_str());
        HWLogDetail("Role = 0x%X", details.mRole);
        HWLogDetail("Channels = %d (Mask = 0x%X)", static_cast<int32_t>(details.mChannels), details.mChannelMask);
        HWLogDetail("SampleRate = %dHz", static_cast<int32_t>(details.mSampleRate));
        HWLogDetail("BitsPerSample = %d", static_cast<int32_t>(details.mBitsPerSample));
        HWLogDetail("%s", "");
        if (details.mRole & audio::DEVICE_ROLE_DEFAULT_GAME) chosen = static_cast<int32_t>(i);
    }
    // Calls AudioLibLog directly, so unlike the detail lines it does not depend on gFinal.
    if (count == 0) AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: No XAudio2 devices available.");
    return chosen;
}

void HWCreateMasteringChain(uint32_t deviceIndex, const audio::tDeviceDetails& details) {
    if (!gState.mXAudio2) return;
    gState.mMeterPre = audio::CreateVolumeMeter();
    gState.mLimiter = audio::CreateLimiter();
    gState.mMeterPost = audio::CreateVolumeMeter();
    // The positions are fixed by other code: HWGetMetersAt reads effects 0 and 2,
    // HWSetMasteringLimiter drives effect 1. The limiter starts disabled until it is enabled
    // there.
    const audio::tEffectDescriptor chain[3] = {{gState.mMeterPre, true, details.mChannels},
                                               {gState.mLimiter, false, details.mChannels},
                                               {gState.mMeterPost, true, details.mChannels}};
    gState.mXAudio2->CreateMasteringVoice(&gState.mMasterVoice, details.mChannels, details.mSampleRate, 0, deviceIndex,
                                          chain, 3);
    // From six channels up the mastering voice takes the six-channel mix itself, and
    // HWGetOutputVoice falls back to it because mDownMixVoice stays null.
    if (!gState.mMasterVoice || details.mChannels >= 6) return;
    // No send list is given, and XAudio2 then routes a voice to the mastering voice. Stage 100
    // places it after the reverb submix, which feeds it.
    if (gState.mXAudio2->CreateSubmixVoice(&gState.mDownMixVoice, 6, details.mSampleRate, 0, 100, nullptr, 0, nullptr,
                                           0) != audio::AUDIO_OK)
        return;
    // Built at the device's own size: a matrix of another size never reaches the graph.
    float matrix[6 * 5];
    HWGetDownMixMatrix(details.mChannels, matrix);
    gState.mDownMixVoice->SetOutputMatrix(gState.mMasterVoice, 6, details.mChannels, matrix);
    HWLogDetail("6-to-%d DownMix Channel Created.", static_cast<int32_t>(details.mChannels));
}

// Voices are destroyed before the voices they feed: reverb, then down-mix, then mastering. XAudio2
// does not destroy a voice that another one still sends to, so this order must be kept.
void HWShutdown() {
    if (!gState.mXAudio2) return;
    cHWMixer::ReleaseAllVoices();
    for (int32_t i = 0; i < gState.mReverbCount && i < HW_MAX_REVERBS; ++i) {
        Destroy(gState.mReverbVoices[i]);
        Release(gState.mReverbEffects[i]);
    }
    gState.mReverbCount = 0;
    Destroy(gState.mDownMixVoice);
    Release(gState.mMeterPre);
    Release(gState.mLimiter);
    Release(gState.mMeterPost);
    Destroy(gState.mMasterVoice);
    // Has to come before the engine is released, as it is called on the engine.
    if (gState.mCallback) gState.mXAudio2->UnregisterForCallbacks(gState.mCallback);
    gState.mCallback = nullptr;
    gState.mXAudio2->Release();
    gState.mXAudio2 = nullptr;
    gState.mX3DAudio = tX3DAudioInstance();
}

audio::cEngine* HWGetEngine() { return gState.mXAudio2; }

audio::cMasteringVoice* HWGetMasterVoice() { return gState.mXAudio2 ? gState.mMasterVoice : nullptr; }

// The voice that six-channel sound should be sent to: the down-mix where there is one, otherwise
// the mastering voice.
audio::cVoice* HWGetOutputVoice() {
    if (!gState.mXAudio2) return nullptr;
    if (gState.mDownMixVoice) return gState.mDownMixVoice;
    return gState.mMasterVoice;
}

// Index -1 means the mastering voice itself, bypassing the down-mix. A reverb slot that was not
// filled gives null, like an index out of range.
audio::cVoice* HWGetSubmixVoice(int32_t index) {
    if (!gState.mXAudio2) return nullptr;
    if (index == -1) return gState.mMasterVoice;
    if (index >= 0 && index < HW_MAX_REVERBS) return gState.mReverbVoices[index];
    return nullptr;
}

int32_t HWGetSubmixCount(int32_t kind) {
    if (kind == 0) return 1;
    if (kind == 1) return gState.mReverbCount - 1;
    return 0;
}

// The out pointer is cleared first, so after a refused call it is null; HWInitialize tests the
// reverb voice that way instead of checking the result. A destination index that yields no voice
// is an invalid call.
int32_t HWCreateSubmixVoice(audio::cSubmixVoice** voice, int32_t destinationIndex, uint32_t channels,
                            uint32_t sampleRate, uint32_t stage, const audio::tEffectDescriptor* effects,
                            uint32_t effectCount) {
    if (!voice) return audio::AUDIO_E_INVALID_CALL;
    *voice = nullptr;
    audio::cVoice* destination = HWGetSubmixVoice(destinationIndex);
    if (!gState.mXAudio2 || !destination) return audio::AUDIO_E_INVALID_CALL;
    const audio::tSend send{0, destination};
    return gState.mXAudio2->CreateSubmixVoice(voice, channels, sampleRate, 0, stage, &send, 1, effects, effectCount);
}

void HWMuteMaster() {
    if (audio::cMasteringVoice* master = HWGetMasterVoice()) master->SetVolume(0.0f);
}

// Sets full volume, not whatever level was in force before the mute.
void HWUnmuteMaster() {
    if (audio::cMasteringVoice* master = HWGetMasterVoice()) master->SetVolume(1.0f);
}

// Returns 1 when there is no limiter or mastering voice, otherwise the result of setting the
// parameters. The values are passed on even when the limiter is being disabled.
int32_t HWSetMasteringLimiter(bool enable, float release, float loudness) {
    audio::cMasteringVoice* master = HWGetMasterVoice();
    if (!gState.mLimiter || !master) return 1;
    if (enable)
        master->EnableEffect(1);
    else
        master->DisableEffect(1);
    // Truncated toward zero, as the limiter takes whole numbers; a value outside its range is refused by it.
    gState.mLimiterRelease = release > 0.0f && release < 4294967040.0f ? static_cast<uint32_t>(release) : 0;
    // The bounds keep the cast defined: 4294967040 is the largest float below 2^32, and NaN fails
    // both comparisons. So 6.9 becomes 6, while -3 and NaN become 0.
    gState.mLimiterLoudness = loudness > 0.0f && loudness < 4294967040.0f ? static_cast<uint32_t>(loudness) : 0;
    const audio::tLimiterParameters parameters{gState.mLimiterRelease, gState.mLimiterLoudness};
    return master->SetEffectParameters(1, &parameters, sizeof(parameters));
}

void HWSetDebugConfiguration() {
    if (!gState.mXAudio2) return;
    audio::tDebugConfiguration configuration;
    configuration.mTraceMask = audio::DEBUG_LOG_ERRORS;
    configuration.mBreakMask = audio::DEBUG_LOG_ERRORS;
    configuration.mLogThreadId = true;
    configuration.mLogTiming = true;
    gState.mXAudio2->SetDebugConfiguration(configuration);
}

int32_t HWGetMeters(tHWMeterRecord* record) { return HWGetMetersAt(record, GetSecondsSinceStart()); }

// The caller supplies the level arrays and their channel count; a meter with a null peak array is
// skipped. Hold times are compared with "now", so successive calls must use the same clock.
int32_t HWGetMetersAt(tHWMeterRecord* record, float now) {
    if (!record) return 0;
    if (gState.mXAudio2) gState.mXAudio2->GetPerformanceData(&record->mPerformance);
    for (int32_t m = 0; m < 2; ++m) {
        audio::tVolumeMeterLevels& levels = record->mLevels[m];
        audio::cMasteringVoice* master = HWGetMasterVoice();
        // Meter 0 is effect 0, before the limiter, and meter 1 is effect 2, after it.
        if (master && levels.mPeakLevels) master->GetEffectParameters(m == 0 ? 0 : 2, &levels, sizeof(levels));
        // The state keeps six channels per meter, so a count of 8 updates only the first six.
        const uint32_t channels = std::min<uint32_t>(levels.mChannelCount, HW_METER_CHANNELS);
        for (uint32_t c = 0; levels.mPeakLevels && c < channels; ++c) {
            const float peak = levels.mPeakLevels[c];
            float& highest = gState.mPeakMax[m][c];
            float& held = gState.mPeakHold[m][c];
            float& heldTime = gState.mPeakHoldTime[m][c];
            highest = std::max(highest, peak);
            // A higher peak is taken at once and restarts the one-second hold. A peak of 0.8 at 10
            // s stays until just after 11 s, then loses 0.001 per call; the fall therefore follows
            // the call rate, and needs about 800 calls to reach 0.
            if (held < peak) {
                held = peak;
                heldTime = now;
            } else if (now - heldTime > 1.0f) {
                held = std::max(0.0f, held - 0.001f);
            }
        }
        // These point into the state record, so they show later updates too and are not a
        // snapshot.
        record->mPeakMax[m] = gState.mPeakMax[m];
        record->mPeakHold[m] = gState.mPeakHold[m];
    }
    return 0;
}

// Resets the highest peaks only; the held peaks go on falling by themselves in HWGetMetersAt.
void HWClearMeters() {
    for (int32_t m = 0; m < 2; ++m) std::fill(std::begin(gState.mPeakMax[m]), std::end(gState.mPeakMax[m]), 0.0f);
}

int32_t HWGetSpeakerMode() { return gState.mSpeakerMode; }

void HWSetSpeakerMode(int32_t mode) { gState.mSpeakerMode = mode; }

const tX3DAudioInstance* HWGetX3DAudioInstance() { return &gState.mX3DAudio; }

int32_t HWGetMaxVoices() { return gState.mMaxVoices; }

// Keeps the same minimum of 1 as HWInitialize, which overwrites this value when it starts the
// engine.
void HWSetMaxVoices(int32_t count) { gState.mMaxVoices = count >= 1 ? count : 1; }

int32_t HWGetSampleExtensionIndex() { return gState.mSampleExtensionIndex; }

// Out-of-range values move to the nearest end: 5 becomes 2, and -1 becomes 0.
void HWSetSampleExtensionIndex(int32_t index) { gState.mSampleExtensionIndex = std::clamp(index, 0, 2); }

const tHWOutputState& HWGetOutputState() { return gState; }
