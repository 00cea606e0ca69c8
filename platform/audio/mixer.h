// The mixer graph shared by the output devices: the voices, their queues and sends, and one pass.
// Known to the audio layer's own sources and tests.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/dsp.h"

namespace audio {

class cMixer;

// What a device gives the graph: its list, and the stream the mastering voice plays into.
class cOutput {
public:
    virtual ~cOutput() = default;
    virtual int32_t CountDevices(uint32_t* count) = 0;
    virtual int32_t DescribeDevice(uint32_t index, tDeviceDetails* details) = 0;
    // The mastering voice is made on the device with these channels and rate: the device starts asking
    // the graph for passes (or is ready to be asked).
    virtual int32_t Open(uint32_t deviceIndex, uint32_t channels, uint32_t sampleRate) = 0;
    // Returns once no pass runs or will run.
    virtual void Close() = 0;
};

enum class eVoiceKind { Source, Submix, Master };

struct tSendNode {
    tVoiceNode* mDestination = nullptr;
    uint32_t mFlags = 0;
    std::vector<float> mMatrix;  // destination-major
    tFilterParameters mFilter;
    tFilterState mFilterState;
};

struct tEffectSlot {
    cEffectImpl* mEffect = nullptr;
    bool mEnabled = true;
};

struct tQueuedBuffer {
    tBuffer mBuffer;
    uint32_t mFrames = 0;  // frames in the data
    uint32_t mPlayEnd = 0;
    uint32_t mLoopBegin = 0;
    uint32_t mLoopEnd = 0;
    uint32_t mLoopsLeft = 0;
    bool mStarted = false;
};

struct tVoiceNode {
    cMixer* mMixer = nullptr;
    cVoice* mVoice = nullptr;
    uint32_t mNumber = 0;
    eVoiceKind mKind = eVoiceKind::Source;
    uint32_t mChannels = 0;
    uint32_t mSampleRate = 0;
    uint32_t mFlags = 0;
    uint32_t mStage = 0;
    float mVolume = 1.0f;
    tFilterParameters mFilter;
    tFilterState mFilterState;
    bool mDefaultSend = false;  // sends to the mastering voice, whichever it is
    std::vector<tSendNode> mSends;
    std::vector<tEffectSlot> mEffects;
    std::vector<float> mInput;  // planar, PASS_FRAMES per channel (submix and master)
    std::vector<float> mWork;
    // Source voices.
    tWaveFormat mFormat;
    tAdpcmLayout mAdpcm;
    bool mVendorFormat = false;
    cVoiceCallback* mCallback = nullptr;
    bool mPlaying = false;
    float mRatio = 1.0f;
    float mMaxRatio = MAX_FREQUENCY_RATIO;
    std::deque<tQueuedBuffer> mQueue;
    uint32_t mPosition = 0;
    uint64_t mSamplesPlayed = 0;
    bool mPrimed = false;
    bool mPreviousValid = false;
    bool mNextValid = false;
    float mPrevious[MAX_CHANNELS] = {};
    float mNext[MAX_CHANNELS] = {};
    double mFraction = 0.0;
    std::vector<int16_t> mBlock;
    const uint8_t* mBlockData = nullptr;
    int64_t mBlockIndex = -1;
};

class cMixer {
public:
    explicit cMixer(cOutput* output, bool recordCalls);
    ~cMixer();
    cMixer(const cMixer&) = delete;
    cMixer& operator=(const cMixer&) = delete;

    int32_t GetDeviceCount(uint32_t* count);
    int32_t GetDeviceDetails(uint32_t index, tDeviceDetails* details);
    int32_t RegisterForCallbacks(cEngineCallback* callback);
    void UnregisterForCallbacks(cEngineCallback* callback);
    int32_t CreateSourceVoice(cSourceVoice** voice, const tWaveFormat& format, uint32_t flags, float maxRatio,
                              cVoiceCallback* callback, const tSend* sends, uint32_t sendCount,
                              const tEffectDescriptor* effects, uint32_t effectCount);
    int32_t CreateSubmixVoice(cSubmixVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                              uint32_t stage, const tSend* sends, uint32_t sendCount, const tEffectDescriptor* effects,
                              uint32_t effectCount);
    int32_t CreateMasteringVoice(cMasteringVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                                 uint32_t deviceIndex, const tEffectDescriptor* effects, uint32_t effectCount);
    void GetPerformanceData(tPerformanceData* data);
    void SetDebugConfiguration(const tDebugConfiguration& configuration);

    // One pass of at most PASS_FRAMES frames into `out` (interleaved, the mastering voice's channels),
    // with its callbacks made after it. Silence without a mastering voice.
    void Render(float* out, uint32_t frames);
    uint32_t GetMasterChannels() const;

    void AllowVendorFormats(bool allow) { mAllowVendorFormats = allow; }
    void SetVoiceFailures(uint32_t kinds);
    void GetCalls(std::vector<tCall>* calls) const;
    void GetSubmissions(std::vector<tSubmission>* submissions) const;
    void ClearCalls();
    void RaiseCriticalError(int32_t error);
    // Called by the devices: no more passes, every voice destroyed.
    void DestroyAll();

    // The voices' operations (cVoice forwards here).
    static cMixer* Of(const tVoiceNode* node);
    int32_t SetOutputVoices(tVoiceNode* node, const tSend* sends, uint32_t count);
    int32_t SetOutputMatrix(tVoiceNode* node, cVoice* destination, uint32_t sourceChannels,
                            uint32_t destinationChannels, const float* matrix);
    void GetOutputMatrix(const tVoiceNode* node, cVoice* destination, uint32_t sourceChannels,
                         uint32_t destinationChannels, float* matrix) const;
    int32_t SetVolume(tVoiceNode* node, float volume);
    void GetVolume(const tVoiceNode* node, float* volume) const;
    int32_t SetFilter(tVoiceNode* node, cVoice* destination, const tFilterParameters& parameters);
    void GetFilter(const tVoiceNode* node, cVoice* destination, tFilterParameters* parameters) const;
    int32_t SetEffectEnabled(tVoiceNode* node, uint32_t index, bool enabled);
    void GetEffectState(const tVoiceNode* node, uint32_t index, bool* enabled) const;
    int32_t SetEffectParameters(tVoiceNode* node, uint32_t index, const void* parameters, uint32_t bytes);
    int32_t GetEffectParameters(const tVoiceNode* node, uint32_t index, void* parameters, uint32_t bytes) const;
    void DestroyVoice(tVoiceNode* node);
    int32_t Start(tVoiceNode* node, bool start, uint32_t flags = 0);
    int32_t Submit(tVoiceNode* node, const tBuffer& buffer, const tBufferWma* wma);
    int32_t Discontinuity(tVoiceNode* node);
    int32_t Flush(tVoiceNode* node);
    int32_t ExitLoop(tVoiceNode* node);
    void GetState(const tVoiceNode* node, tVoiceState* state) const;
    int32_t SetFrequencyRatio(tVoiceNode* node, float ratio);
    void GetFrequencyRatio(const tVoiceNode* node, float* ratio) const;
    void GetDetails(const tVoiceNode* node, tVoiceDetails* details) const;

private:
    enum class eEvent { BufferStart, BufferEnd, LoopEnd, StreamEnd, VoiceError };
    struct tEvent {
        tVoiceNode* mNode;
        eEvent mEvent;
        void* mContext;
        int32_t mError;
    };

    void Record(eCall call, uint32_t voice, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
    void RecordSends(const tVoiceNode* node);
    bool IsLive(const tVoiceNode* node) const;
    tVoiceNode* NodeOf(cVoice* voice) const;
    int32_t BuildSends(tVoiceNode* node, const tSend* sends, uint32_t count, std::vector<tSendNode>* built) const;
    int32_t BuildEffects(uint32_t channels, const tEffectDescriptor* effects, uint32_t count,
                         std::vector<tEffectSlot>* built) const;
    void ReleaseEffects(tVoiceNode* node);
    tSendNode* FindSend(tVoiceNode* node, const tVoiceNode* destination);
    const tSendNode* FindSend(const tVoiceNode* node, const tVoiceNode* destination) const;
    void AddNode(tVoiceNode* node);
    void RemoveNode(tVoiceNode* node);
    // The pass's parts, under the lock.
    bool PullFrame(tVoiceNode* node, float* frame);
    bool ReadFrame(tVoiceNode* node, const tQueuedBuffer& queued, uint32_t position, float* frame);
    void RenderSource(tVoiceNode* node, uint32_t frames);
    void Deliver(tVoiceNode* node, float* data, uint32_t frames);
    void RunEffects(tVoiceNode* node, float* data, uint32_t frames);
    void Dispatch(std::vector<tEvent>& events);

    cOutput* mOutput;
    bool mRecordCalls;
    mutable std::mutex mLock;
    std::condition_variable mCallbackDone;
    std::vector<tVoiceNode*> mSources;
    std::vector<tVoiceNode*> mSubmixes;  // by ascending stage
    tVoiceNode* mMaster = nullptr;
    std::vector<cEngineCallback*> mEngineCallbacks;
    std::vector<tEvent> mEvents;
    // The callback running now, and on which thread: a voice is destroyed only once it is not running.
    const tVoiceNode* mCallbackNode = nullptr;
    std::thread::id mCallbackThread;
    uint32_t mNextNumber = 1;
    uint32_t mFailVoices = 0;
    bool mAllowVendorFormats = false;
    std::vector<tCall> mCalls;
    std::vector<tSubmission> mSubmissions;
    tPerformanceData mPerformance;
    tDebugConfiguration mDebug;
};

// The script the next null engine of the device choice is made with.
tNullDeviceScript GetNullDeviceScript();

// A float WAV file (format 3) that grows as the mix is written; its sizes are set at Finish.
class cWavWriter {
public:
    bool Open(const std::string& path, uint32_t channels, uint32_t sampleRate);
    void Write(const float* samples, size_t count);
    void Finish();
    ~cWavWriter() { Finish(); }

private:
    std::FILE* mFile = nullptr;
    uint64_t mBytes = 0;
};

}  // namespace audio
