// The hardware voices: 208 fixed slots, each wrapping one source voice of the output graph, claimed by
// priority, bound to a data format by the sound's surround mode (plain, positional with one submix per
// emitter, panned by a coefficient list), and driven by the play parameters the audio thread hands it.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/systemlib/common/thread.h"
#include "platform/audio/audio.h"

constexpr int32_t HW_VOICE_COUNT = 208;
constexpr uint16_t HW_NO_VOICE = 0xFFFF;
constexpr int32_t HW_MAX_SENDS = 8;
constexpr int16_t HW_STREAM_PRIORITY = 255;  // ignores the voice limit
constexpr int16_t HW_SAMPLE_PRIORITY = 127;

enum HWVoiceState : uint8_t {
    HWVOICE_FREE = 0,
    HWVOICE_ALLOCATED = 1,
    HWVOICE_BOUND = 2,
    HWVOICE_PLAYING = 3,
    HWVOICE_STOPPING = 4,
    HWVOICE_ERROR = 5,
};

// Routing flags of the play parameters read here.
enum : uint16_t {
    HW_ROUTE_REVERB_LFE = 0x08,  // the reverb matrix also feeds the low-frequency channel
    HW_ROUTE_SKIP_FIRST_EMITTER = 0x40,
    HW_ROUTE_REVERB_OR_MATRIX = 0x100,  // plain: send to the reverb; panned: apply the coefficient list
};

float DecibelsToLinear(float decibels);
float OctavesToRatio(float octaves);
float CutoffToFilterCoefficient(float frequency, float sampleRate);

// A level matrix on the stack: at most six sources and six destinations.
class cHWLevelMatrix {
public:
    static constexpr int32_t MAX_CHANNELS = 6;
    static constexpr int32_t MAX_COEFFICIENTS = MAX_CHANNELS * MAX_CHANNELS;

    cHWLevelMatrix(uint32_t sources, uint32_t destinations);
    explicit cHWLevelMatrix(uint32_t sources) : cHWLevelMatrix(sources, MAX_CHANNELS) {}
    virtual ~cHWLevelMatrix() = default;

    virtual float Get(uint32_t source, uint32_t destination) const;
    virtual const float* Data() const { return mCoefficients; }
    virtual int32_t CopyTo(float* buffer, uint32_t capacity) const;
    virtual int32_t GetSource(uint32_t source, float* out, uint32_t capacity) const;
    virtual int32_t Set(uint32_t source, uint32_t destination, float value);
    virtual int32_t Scale(uint32_t source, uint32_t destination, float factor);
    virtual int32_t CopyFrom(const float* data, uint32_t count, int32_t layout);
    virtual int32_t SetSource(uint32_t source, const float* values, uint32_t count);

    uint32_t GetCount() const { return static_cast<uint32_t>(mSources) * mDestinations; }
    uint32_t GetSources() const { return mSources; }
    uint32_t GetDestinations() const { return mDestinations; }

private:
    uint32_t IndexOf(uint32_t source, uint32_t destination) const;

    uint8_t mSources;
    uint8_t mDestinations;
    float mCoefficients[MAX_COEFFICIENTS] = {};
};

// The left/right split of a stereo source over the output, or the list taken as it is; -4 when the
// list is shorter than the destination count, -3 for a source it has no rule for.
int32_t BuildPanMatrix(cHWLevelMatrix& matrix, const cAudioPlayParams& params);
// The reverb send of every source; -20 when neither the list nor a send level is pending.
int32_t BuildReverbMatrix(cHWLevelMatrix& matrix, const cAudioPlayParams& params);
// One filter descriptor on a voice (no destination) or on its send towards the destination.
void ApplyFilter(audio::cVoice* voice, float sampleRate, audio::cVoice* destination,
                 const cAudioPlayParams::tFilter& descriptor);

class cHWVoice;

// What started a voice: told of every buffer the voice finishes, on the graph's processing thread.
class cHWVoiceOwner {
public:
    virtual ~cHWVoiceOwner() = default;
    virtual void OnVoiceBufferFinished(cHWVoice* voice, uint32_t ownerContext, void* bufferContext) = 0;
};

class cHWVoice : public audio::cVoiceCallback {
public:
    struct tSend {
        uint32_t mFlags = 0;  // audio::SEND_USE_FILTER when the send is filtered
        audio::cVoice* mVoice = nullptr;
    };

    cHWVoice() : mLock("cHWVoice") {}
    cHWVoice(const cHWVoice&) = delete;
    cHWVoice& operator=(const cHWVoice&) = delete;

    // ---- Notifications of the graph (its processing thread) ----
    void OnBufferEnd(void* bufferContext) override;
    void OnVoiceError(void* bufferContext, int32_t error) override;

    void BindData(const cAudioPlayParams& params, const audio::tWaveFormat& format, int16_t priority);
    void Start(cHWVoiceOwner* owner, uint32_t ownerContext);
    void Stop();
    void StopNow();
    void Release();
    // Takes the given parameters in (when given) and turns what changed into calls on the voice.
    void ApplyParams(const cAudioPlayParams* params);
    float GetPlaybackTime() const;

    HWVoiceState GetState() const;
    void SetState(HWVoiceState state);
    bool IsActive() const { return GetState() != HWVOICE_FREE; }
    int16_t GetPriority() const;
    int32_t GetBuffersDone() const;
    bool Claim(int16_t priority);

    audio::cSourceVoice* GetSourceVoice() const { return mSourceVoice; }
    uint32_t GetSendCount() const { return mSendCount; }
    bool OwnsSubmixes() const { return mOwnsSubmixes; }

private:
    void UpdateSends(const cAudioPlayParams& params);
    void ApplySendLevels(audio::cVoice* voice, const cAudioPlayParams& params, const tSend& direct,
                         const tSend& reverb);
    void DestroySubmixes(uint32_t count);
    friend class cHWMixer;

    audio::cSourceVoice* mSourceVoice = nullptr;
    tSend mSends[HW_MAX_SENDS];
    uint32_t mSendCount = 0;
    cHWVoiceOwner* mOwner = nullptr;
    uint32_t mOwnerContext = 0;
    mutable cMutex mLock;  // the state, the priority and the finished buffers
    bool mOwnsSubmixes = false;
    HWVoiceState mState = HWVOICE_FREE;
    int16_t mPriority = 63;
    int32_t mBuffersDone = 0;
    cAudioPlayParams mParams;
};

// The slot table of the process.
class cHWMixer {
public:
    // A slot id (0 to 207), or HW_NO_VOICE when every slot is taken.
    static uint16_t AllocateVoice(int16_t priority);
    static cHWVoice* GetVoice(uint32_t id);
    static void ReleaseVoice(uint32_t id);
    static void ReleaseAllVoices();
    // Stop with tails for the voice an instance holds.
    static void StopVoice(uint16_t id);

    static int32_t GetCreatedVoices() { return mCreatedVoices; }
    static int32_t GetNextVoice() { return mNextVoice; }

private:
    friend class cHWVoice;
    static cHWVoice mVoices[HW_VOICE_COUNT];
    static int32_t mNextVoice;
    static int32_t mCreatedVoices;  // slots holding a source voice, against the back end's limit
};
