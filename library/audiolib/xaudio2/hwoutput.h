// The back end's output graph: the engine on the chosen output device, the mastering voice with its
// chain (a meter, the limiter, a second meter), the six-channel down-mix submix for devices of fewer
// channels, the reverb submix, the positional instance, the platform constants the engine core reads,
// and the meters of the debug display. Free functions over one state record: one engine per process.
#pragma once

#include <cstdint>

#include "platform/audio/audio.h"

// The positional calculation's instance: the speakers it places sounds on and the speed of sound.
struct tX3DAudioInstance {
    uint32_t mSpeakerMask = 0;
    float mSpeedOfSound = 0.0f;
    bool mInitialised = false;
};

struct tHWStartupSettings {
    int32_t mMaxVoices = 128;
    int32_t mForcedSampleRate = 0;  // 0 or less: the device's own rate
};

constexpr int32_t HW_METER_CHANNELS = 6;
constexpr int32_t HW_MAX_REVERBS = 9;

struct tHWOutputState {
    audio::cEngine* mXAudio2 = nullptr;
    audio::cMasteringVoice* mMasterVoice = nullptr;
    audio::cEffect* mMeterPre = nullptr;
    audio::cEffect* mLimiter = nullptr;
    audio::cEffect* mMeterPost = nullptr;
    audio::cSubmixVoice* mDownMixVoice = nullptr;
    audio::cSubmixVoice* mReverbVoices[HW_MAX_REVERBS] = {};
    audio::cEffect* mReverbEffects[HW_MAX_REVERBS] = {};
    int32_t mReverbCount = 0;
    tX3DAudioInstance mX3DAudio;
    int32_t mSpeakerMode = 0;  // 0 mono, 1 stereo, 2 more than two channels
    uint32_t mLimiterRelease = 6;
    uint32_t mLimiterLoudness = 1000;
    int32_t mMaxVoices = 0;
    int32_t mSampleExtensionIndex = 0;
    float mPeakMax[2][HW_METER_CHANNELS] = {};
    float mPeakHold[2][HW_METER_CHANNELS] = {};
    float mPeakHoldTime[2][HW_METER_CHANNELS] = {};
    audio::cEngineCallback* mCallback = nullptr;
};

// What HWGetMeters fills: the caller's two level blocks (its arrays and channel count), the engine's
// performance data, and the highest and held peaks of both meters.
struct tHWMeterRecord {
    audio::tVolumeMeterLevels mLevels[2];
    audio::tPerformanceData mPerformance;
    const float* mPeakMax[2] = {};
    const float* mPeakHold[2] = {};
};

// ---- Start-up and shutdown ----
void HWInitialize(audio::cEngineCallback* callback, const tHWStartupSettings& settings);
void HWShutdown();
int32_t HWEnumerateDevices();
void HWCreateMasteringChain(uint32_t deviceIndex, const audio::tDeviceDetails& details);

// ---- The graph's voices (none before start-up and after shutdown) ----
audio::cEngine* HWGetEngine();
audio::cMasteringVoice* HWGetMasterVoice();
audio::cVoice* HWGetOutputVoice();
audio::cVoice* HWGetSubmixVoice(int32_t index);
int32_t HWGetSubmixCount(int32_t kind);
int32_t HWCreateSubmixVoice(audio::cSubmixVoice** voice, int32_t destinationIndex, uint32_t channels,
                            uint32_t sampleRate, uint32_t stage, const audio::tEffectDescriptor* effects,
                            uint32_t effectCount);

// ---- Master controls ----
void HWMuteMaster();
void HWUnmuteMaster();
int32_t HWSetMasteringLimiter(bool enable, float release, float loudness);
void HWSetDebugConfiguration();

// ---- Meters ----
int32_t HWGetMeters(tHWMeterRecord* record);
// The same at a given "now" in seconds.
int32_t HWGetMetersAt(tHWMeterRecord* record, float now);
void HWClearMeters();

// ---- Platform constants ----
inline int32_t HWGetUpdateRate() { return 150; }
inline int32_t HWGetAudioThreadProcessor() { return 0; }
inline int32_t HWGetMaxStreams() { return 8; }
inline void HWGetStreamBufferSizes(uint32_t* segment, uint32_t* alignment) {
    if (segment) *segment = 0x40000;
    if (alignment) *alignment = 8192;
}
inline float HWGetVolumeOffset() { return -12.0f; }
inline int32_t HWGetMatrixLayout() { return 1; }
inline int32_t HWGetAssetExtensionCount() { return 3; }

// ---- Other accessors ----
int32_t HWGetSpeakerMode();
void HWSetSpeakerMode(int32_t mode);
const tX3DAudioInstance* HWGetX3DAudioInstance();
int32_t HWGetMaxVoices();
void HWSetMaxVoices(int32_t count);
int32_t HWGetSampleExtensionIndex();
void HWSetSampleExtensionIndex(int32_t index);
// The state record itself (tests read its limiter pair and meters).
const tHWOutputState& HWGetOutputState();

// The down-mix matrix from six channels to a device of `channels` (1 to 5), destination-major; false
// for six or more.
bool HWGetDownMixMatrix(uint32_t channels, float* matrix);
