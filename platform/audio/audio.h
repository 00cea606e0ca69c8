// The voice interface the audio back end calls, and our own mixer graph behind it: source voices that
// decode and resample PCM (8 and 16 bits) and MS ADPCM, submix voices in processing stages, one mastering
// voice on the chosen output device, level matrices and state-variable filters on voices and on sends,
// buffer queues with play and loop regions, and the effects of a mastering chain (volume meters, a
// limiter) and of a reverb submix (I3DL2 settings).
// Two output devices carry the final mix: SDL2 audio, and a recording null device that mixes only when
// asked (tests), or at the wall-clock rate in a headless run, optionally into a WAV file.
// The graph runs passes of PASS_FRAMES frames on its mixer thread. Calls from other threads change the
// graph under its lock and take effect at the next pass boundary; voice and engine callbacks are made
// after the pass, outside the lock. Destroying a voice returns once none of its callbacks runs or will.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// ---- Results ----
constexpr int32_t AUDIO_OK = 0;
constexpr int32_t AUDIO_E_INVALID_CALL = static_cast<int32_t>(0x88960001u);
constexpr int32_t AUDIO_E_DEVICE_INVALIDATED = static_cast<int32_t>(0x88960004u);
constexpr int32_t AUDIO_E_NOT_SUPPORTED = static_cast<int32_t>(0x88890008u);
constexpr int32_t AUDIO_E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t AUDIO_E_INVALID_DATA = static_cast<int32_t>(0x8007000Du);

// ---- Limits of the graph ----
constexpr int32_t PASS_FRAMES = 480;  // 10 ms at 48 kHz
constexpr int32_t MAX_CHANNELS = 6;   // front left, front right, centre, low frequency, back left, back right
constexpr int32_t MIN_SAMPLE_RATE = 1000;
constexpr int32_t MAX_SAMPLE_RATE = 200000;
constexpr float MAX_FREQUENCY_RATIO = 2.0f;
constexpr float MIN_FREQUENCY_RATIO = 1.0f / 1024.0f;
constexpr uint32_t MAX_QUEUED_BUFFERS = 64;
constexpr uint32_t LOOP_INFINITE = 255;
constexpr uint32_t MAX_LOOP_COUNT = 254;
constexpr float MAX_FILTER_FREQUENCY = 1.0f;
constexpr float MAX_FILTER_ONE_OVER_Q = 1.5f;

// ---- Flags ----
constexpr uint32_t VOICE_USE_FILTER = 0x0008;  // the voice's own filter is applied
constexpr uint32_t SEND_USE_FILTER = 0x0080;   // the send's output filter is applied
constexpr uint32_t END_OF_STREAM = 0x0040;     // buffer flag: the last buffer of its stream
constexpr uint32_t PLAY_TAILS = 0x0020;        // stop flag: effects run out their tails
constexpr uint32_t DEVICE_ROLE_DEFAULT_GAME = 0x0008;

// ---- Wave formats ----
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_ADPCM = 2;
constexpr uint16_t FORMAT_WMA2 = 353;
constexpr uint16_t FORMAT_WMA3 = 354;
constexpr uint16_t FORMAT_XMA2 = 358;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// The wave format block: the 18 bytes of the standard format, then the extra bytes of the longer
// formats (ADPCM: samples per block, coefficient count, the coefficient pairs).
struct tWaveFormat {
    static constexpr size_t BASE_BYTES = 18;
    static constexpr size_t EXTRA_BYTES = 34;
    uint16_t mFormatTag = 0;
    uint16_t mChannels = 0;
    uint32_t mSamplesPerSec = 0;
    uint32_t mAvgBytesPerSec = 0;
    uint16_t mBlockAlign = 0;
    uint16_t mBitsPerSample = 0;
    uint16_t mExtraSize = 0;
    uint8_t mExtra[EXTRA_BYTES] = {};
};

// ---- MS ADPCM ----
constexpr int32_t ADPCM_MAX_COEFFICIENTS = 7;
struct tAdpcmLayout {
    int32_t mChannels = 0;
    int32_t mBlockAlign = 0;
    int32_t mSamplesPerBlock = 0;
    int32_t mCoefficientCount = 0;
    int16_t mCoefficients[ADPCM_MAX_COEFFICIENTS][2] = {};
};
// The layout an ADPCM format describes; false when its channels (1 or 2), block align, samples per block
// or coefficients do not fit together.
bool GetAdpcmLayout(const tWaveFormat& format, tAdpcmLayout* layout);
// Frames in `bytes` of ADPCM data: whole blocks, then a short last block.
uint32_t AdpcmFrameCount(const tAdpcmLayout& layout, size_t bytes);
// Decodes one block (at most mBlockAlign bytes; a short last block gives fewer frames) into interleaved
// 16-bit samples; returns the frames written (at most `capacity` frames), 0 for a malformed block.
uint32_t DecodeAdpcmBlock(const tAdpcmLayout& layout, const uint8_t* block, size_t bytes, int16_t* out,
                          uint32_t capacity);

// ---- Buffers, filters, sends, effects ----
struct tBuffer {
    uint32_t mFlags = 0;  // END_OF_STREAM
    const uint8_t* mAudioData = nullptr;  // the caller's; it must stay until the buffer's end
    uint32_t mAudioBytes = 0;
    uint32_t mPlayBegin = 0;   // frames
    uint32_t mPlayLength = 0;  // 0: to the end of the data
    uint32_t mLoopBegin = 0;
    uint32_t mLoopLength = 0;  // 0 with a loop count: to the end of the play region
    uint32_t mLoopCount = 0;   // 0 none, 1 to MAX_LOOP_COUNT, LOOP_INFINITE
    void* mContext = nullptr;
};

// The XWMA packet table of a buffer: for each packet the decoded bytes from the buffer's start to the
// packet's end. The caller's; it must stay until the buffer's end.
struct tBufferWma {
    const uint32_t* mDecodedPacketCumulativeBytes = nullptr;
    uint32_t mPacketCount = 0;
};

enum class eFilterType : int32_t { LowPass = 0, BandPass = 1, HighPass = 2, Notch = 3 };
// Frequency is the coefficient 2 sin(pi f / rate), at most 1.0; a low-pass at 1.0 is open.
struct tFilterParameters {
    eFilterType mType = eFilterType::LowPass;
    float mFrequency = MAX_FILTER_FREQUENCY;
    float mOneOverQ = 1.0f;
};
// The coefficient of a cut-off at a sample rate (the frequency capped at rate / 6, which gives 1.0).
float CutoffToFilterCoefficient(float cutoffHz, int32_t sampleRate);

class cVoice;
struct tSend {
    uint32_t mFlags = 0;  // SEND_USE_FILTER
    cVoice* mOutputVoice = nullptr;
};

// An effect of a voice's chain. Made by the Create functions below with one reference; a voice holds
// its own reference while the effect is in its chain.
class cEffect {
public:
    virtual ~cEffect() = default;
    void AddRef();
    void Release();

private:
    int32_t mReferences = 1;
};
cEffect* CreateVolumeMeter();
cEffect* CreateLimiter();
cEffect* CreateReverb();

struct tEffectDescriptor {
    cEffect* mEffect = nullptr;
    bool mInitialState = true;
    uint32_t mOutputChannels = 0;
};

// A volume meter's parameter block: the caller's arrays, filled for its channel count from the
// meter's last pass.
struct tVolumeMeterLevels {
    float* mPeakLevels = nullptr;
    float* mRmsLevels = nullptr;
    uint32_t mChannelCount = 0;
};
// The limiter's parameters: release 1 to 20 (tens of milliseconds), loudness 1 to 1800; its ceiling is
// loudness / 1000 of full scale, never above full scale.
struct tLimiterParameters {
    uint32_t mRelease = 6;
    uint32_t mLoudness = 1000;
};
constexpr uint32_t LIMITER_MIN_RELEASE = 1, LIMITER_MAX_RELEASE = 20;
constexpr uint32_t LIMITER_MIN_LOUDNESS = 1, LIMITER_MAX_LOUDNESS = 1800;
// The reverb's parameters: the I3DL2 block itself (levels in hundredths of a decibel).
struct tReverbParameters {
    float mWetDryMix = 100.0f;
    int32_t mRoom = -10000;
    int32_t mRoomHF = 0;
    float mRoomRolloffFactor = 0.0f;
    float mDecayTime = 1.0f;
    float mDecayHFRatio = 0.5f;
    int32_t mReflections = -10000;
    float mReflectionsDelay = 0.02f;
    int32_t mReverb = -10000;
    float mReverbDelay = 0.04f;
    float mDiffusion = 100.0f;
    float mDensity = 100.0f;
    float mHFReference = 5000.0f;
};

// ---- Callbacks (made on the mixer thread, outside the graph's lock) ----
class cVoiceCallback {
public:
    virtual ~cVoiceCallback() = default;
    virtual void OnBufferStart(void* /*context*/) {}
    virtual void OnBufferEnd(void* /*context*/) {}
    virtual void OnLoopEnd(void* /*context*/) {}
    virtual void OnStreamEnd() {}
    virtual void OnVoiceError(void* /*context*/, int32_t /*error*/) {}
};
class cEngineCallback {
public:
    virtual ~cEngineCallback() = default;
    virtual void OnProcessingPassStart() = 0;
    virtual void OnProcessingPassEnd() = 0;
    virtual void OnCriticalError(int32_t error) = 0;
};

// ---- Voices ----
struct tVoiceDetails {
    uint32_t mCreationFlags = 0;
    uint32_t mInputChannels = 0;
    uint32_t mInputSampleRate = 0;
};
struct tVoiceState {
    void* mCurrentBufferContext = nullptr;
    uint32_t mBuffersQueued = 0;
    uint64_t mSamplesPlayed = 0;
};

struct tVoiceNode;
class cEngine;

class cVoice {
public:
    void GetVoiceDetails(tVoiceDetails* details) const;
    // Replaces the sends; none (null, 0) sends to the mastering voice. Every matrix starts as the identity
    // (channels matched by index).
    int32_t SetOutputVoices(const tSend* sends, uint32_t count);
    // Destination-major: entry [d * sourceChannels + s] is the gain of source channel s into channel d.
    int32_t SetOutputMatrix(cVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                            const float* matrix);
    void GetOutputMatrix(cVoice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                         float* matrix) const;
    int32_t SetVolume(float volume);
    void GetVolume(float* volume) const;
    // Refused without VOICE_USE_FILTER at creation.
    int32_t SetFilterParameters(const tFilterParameters& parameters);
    void GetFilterParameters(tFilterParameters* parameters) const;
    // Refused unless the send to the destination has SEND_USE_FILTER.
    int32_t SetOutputFilterParameters(cVoice* destination, const tFilterParameters& parameters);
    void GetOutputFilterParameters(cVoice* destination, tFilterParameters* parameters) const;
    int32_t EnableEffect(uint32_t index);
    int32_t DisableEffect(uint32_t index);
    void GetEffectState(uint32_t index, bool* enabled) const;
    int32_t SetEffectParameters(uint32_t index, const void* parameters, uint32_t bytes);
    int32_t GetEffectParameters(uint32_t index, void* parameters, uint32_t bytes) const;
    // Takes the voice out of the graph, waits until none of its callbacks runs, and deletes it.
    void DestroyVoice();

protected:
    explicit cVoice(tVoiceNode* node) : mNode(node) {}
    ~cVoice() = default;
    tVoiceNode* mNode;
    friend class cMixer;
};

class cSourceVoice final : public cVoice {
public:
    int32_t Start();
    // With PLAY_TAILS the voice's effects may ring on; this graph's source voices have none, so both
    // forms fall silent at the next pass.
    int32_t Stop(uint32_t flags = 0);
    // An XWMA voice takes each buffer with its packet table; the other formats take none.
    int32_t SubmitSourceBuffer(const tBuffer& buffer, const tBufferWma* wma = nullptr);
    // Drops every queued buffer but the one playing; each dropped buffer gets its buffer-end callback.
    int32_t FlushSourceBuffers();
    int32_t Discontinuity();
    int32_t ExitLoop();
    void GetState(tVoiceState* state) const;
    int32_t SetFrequencyRatio(float ratio);
    void GetFrequencyRatio(float* ratio) const;

private:
    using cVoice::cVoice;
    ~cSourceVoice() = default;
    friend class cMixer;
};

class cSubmixVoice final : public cVoice {
private:
    using cVoice::cVoice;
    ~cSubmixVoice() = default;
    friend class cMixer;
};

class cMasteringVoice final : public cVoice {
private:
    using cVoice::cVoice;
    ~cMasteringVoice() = default;
    friend class cMixer;
};

// ---- The engine ----
struct tDeviceDetails {
    std::string mDeviceId;
    std::string mDisplayName;
    uint32_t mRole = 0;
    uint32_t mChannels = 0;
    uint32_t mChannelMask = 0;
    uint32_t mSampleRate = 0;
    uint32_t mBitsPerSample = 0;
};
struct tPerformanceData {
    uint64_t mPassesMixed = 0;
    uint64_t mFramesMixed = 0;
    uint32_t mActiveSourceVoices = 0;
    uint32_t mTotalSourceVoices = 0;
    uint32_t mActiveSubmixVoices = 0;
    uint32_t mCurrentLatencyFrames = 0;
};
struct tDebugConfiguration {
    uint32_t mTraceMask = 0;
    uint32_t mBreakMask = 0;
    bool mLogThreadId = false;
    bool mLogTiming = false;
};
constexpr uint32_t DEBUG_LOG_ERRORS = 0x0001;

class cEngine {
public:
    virtual ~cEngine() = default;
    virtual void Release() = 0;
    virtual int32_t GetDeviceCount(uint32_t* count) = 0;
    virtual int32_t GetDeviceDetails(uint32_t index, tDeviceDetails* details) = 0;
    virtual int32_t RegisterForCallbacks(cEngineCallback* callback) = 0;
    virtual void UnregisterForCallbacks(cEngineCallback* callback) = 0;
    // Formats: PCM of 8 or 16 bits and MS ADPCM, 1 to 6 channels; other tags are refused.
    virtual int32_t CreateSourceVoice(cSourceVoice** voice, const tWaveFormat& format, uint32_t flags,
                                      float maxFrequencyRatio, cVoiceCallback* callback, const tSend* sends,
                                      uint32_t sendCount, const tEffectDescriptor* effects,
                                      uint32_t effectCount) = 0;
    // Every submix runs at the mastering voice's rate, and sends only to a later stage or the master.
    virtual int32_t CreateSubmixVoice(cSubmixVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                                      uint32_t stage, const tSend* sends, uint32_t sendCount,
                                      const tEffectDescriptor* effects, uint32_t effectCount) = 0;
    // One at a time; a rate of 0 takes the device's.
    virtual int32_t CreateMasteringVoice(cMasteringVoice** voice, uint32_t channels, uint32_t sampleRate,
                                         uint32_t flags, uint32_t deviceIndex, const tEffectDescriptor* effects,
                                         uint32_t effectCount) = 0;
    virtual void GetPerformanceData(tPerformanceData* data) = 0;
    virtual void SetDebugConfiguration(const tDebugConfiguration& configuration) = 0;
};

// ---- The device choice ----
// Automatic: SDL when the game has a real (SDL2) window, the null device headless.
enum class eDeviceChoice { Automatic, Sdl, Null };
void SelectDevice(eDeviceChoice choice);
// "sdl" or "null", as the start-up option gives them; false for anything else.
bool ParseDeviceChoice(const char* text, eDeviceChoice* choice);
// The engine of the chosen device; when SDL cannot open, the null device stands in (logged). Fails
// only when the null device's script says so.
int32_t CreateEngine(cEngine** engine);

// ---- The null device ----
enum class eCall : int32_t {
    CreateSourceVoice,
    CreateSubmixVoice,
    CreateMasteringVoice,
    DestroyVoice,
    SetOutputVoices,
    SetOutputMatrix,
    SetVolume,
    SetFilterParameters,
    SetOutputFilterParameters,
    EnableEffect,
    DisableEffect,
    SetEffectParameters,
    Start,
    Stop,
    SubmitSourceBuffer,
    FlushSourceBuffers,
    SetFrequencyRatio,
    RegisterForCallbacks,
    Send,  // one per send a voice is made with or given: destination number, flags, index
    Discontinuity,
};
// One recorded call: the voice it names (its creation number, 0 for the engine) and up to four
// arguments as given (floats by their bits; Stop: its flags).
struct tCall {
    eCall mCall = eCall::CreateSourceVoice;
    uint32_t mVoice = 0;
    uint32_t mArguments[4] = {};
};
constexpr size_t MAX_RECORDED_CALLS = 4096;

// One submitted buffer as given, with a copy of its packet table.
struct tSubmission {
    uint32_t mVoice = 0;
    tBuffer mBuffer;
    std::vector<uint32_t> mPacketTable;
};

constexpr uint32_t FAIL_SOURCE_VOICE = 1, FAIL_SUBMIX_VOICE = 2, FAIL_MASTERING_VOICE = 4;
struct tNullDeviceScript {
    std::vector<tDeviceDetails> mDevices;  // the default list: one stereo 48 kHz default-game device
    bool mFailEngine = false;              // engine creation fails
    bool mFailEnumeration = false;         // the device count cannot be read
    uint32_t mFailVoices = 0;              // FAIL_* kinds whose creation fails
    bool mAllowVendorFormats = false;      // XWMA and XMA2 voices are made (recorded, never mixed)
    bool mPaced = false;                   // a thread mixes at the wall-clock rate, as a device would
    std::string mWavPath;                  // the mix is also written here as a float WAV file
    tNullDeviceScript();
};

class cNullEngine : public cEngine {
public:
    // Mixes `frames` frames in passes of at most PASS_FRAMES, making the callbacks of each pass.
    virtual void RunPass(uint32_t frames) = 0;
    // The interleaved samples mixed since the last call (not kept while paced), the mastering voice's
    // channels per frame.
    virtual void TakeMix(std::vector<float>* samples, uint32_t* channels) = 0;
    virtual void GetCalls(std::vector<tCall>* calls) const = 0;
    // The buffers submitted since the last ClearCalls, in order (at most MAX_RECORDED_CALLS).
    virtual void GetSubmissions(std::vector<tSubmission>* submissions) const = 0;
    virtual void ClearCalls() = 0;
    virtual void SetVoiceFailures(uint32_t kinds) = 0;
    // Reports a critical error to the registered engine callbacks.
    virtual void RaiseCriticalError(int32_t error) = 0;
};
// The script the next null engine is made with (the game's headless runs: the default list, paced).
void SetNullDeviceScript(const tNullDeviceScript& script);
void ResetNullDeviceScript();
int32_t CreateNullEngine(const tNullDeviceScript& script, cNullEngine** engine);
// The null engine alive now, or null (tests reach the engine the back end made).
cNullEngine* GetNullEngine();

// ---- The SDL device ----
// Null, with the reason, when SDL's audio cannot start or has no output device.
int32_t CreateSdlEngine(cEngine** engine, std::string* reason);

}  // namespace audio
