// The recording null device: a scripted device list and failures, a capped call log, and the mix, which
// a test asks for pass by pass; paced, a thread asks at the wall-clock rate, as a device would.
#include <atomic>
#include <chrono>
#include <condition_variable>

#include "platform/audio/mixer.h"
#include "platform/kernel/kernel.h"

namespace audio {

namespace {

// Runs the mixer graph without hardware: device queries and failures are answered from a script,
// and the mix goes to memory, to a WAV file, or to both. cNullDevice forwards engine calls to its
// cMixer and is itself that mixer's cOutput, so the graph calls back into it for device details,
// Open and Close. Passes come from callers of RunPass or, with a paced script, also from a thread
// that Open starts and Close joins. The script for the device choice and the pointer to the newest
// engine are process-wide, the first under a lock, the second atomic.
tDeviceDetails DefaultDevice() {
    tDeviceDetails device;
    device.mDeviceId = "null:0";
    device.mDisplayName = "Null audio output";
    device.mRole = 0x000F;  // every role, the default-game one among them
    device.mChannels = 2;
    device.mChannelMask = 0x3;
    device.mSampleRate = 48000;
    device.mBitsPerSample = 32;
    return device;
}

tNullDeviceScript PacedScript() {
    tNullDeviceScript script;
    script.mPaced = true;
    return script;
}

// Guards gScript and the object it points to, which is replaced and deleted at run time.
std::mutex gScriptLock;
tNullDeviceScript* gScript = nullptr;  // null: the paced default
std::atomic<cNullEngine*> gLiveEngine{nullptr};

// mPassLock keeps passes one at a time, mMixLock covers the collected samples, and mPaceLock
// covers the stop flag. cOutput is a private base, so outside callers cannot reach Open or Close
// through the engine.
class cNullDevice final : public cNullEngine, private cOutput {
public:
    // The mixer receives this object while the members declared after it are still unbuilt. The
    // script's settings go in before a caller can create a voice.
    explicit cNullDevice(const tNullDeviceScript& script) : mScript(script), mMixer(this, true) {
        mMixer.AllowVendorFormats(script.mAllowVendorFormats);
        mMixer.SetVoiceFailures(script.mFailVoices);
    }

    ~cNullDevice() override {
        // Passes must end here, while the locks, the mix and the WAV writer still exist, because
        // members are destroyed only after this body.
        mMixer.DestroyAll();
        Close();
        cNullEngine* self = this;
        // Clears the global only if it still names this engine; when a newer engine has replaced
        // it, the exchange fails and the newer pointer stays.
        gLiveEngine.compare_exchange_strong(self, nullptr);
    }

    void Release() override {
        // The delete runs under the same kind of scope that CreateNullEngine holds for the new.
        kernel::cSystemMemoryScope scope;
        delete this;
    }
    int32_t GetDeviceCount(uint32_t* count) override { return mMixer.GetDeviceCount(count); }
    int32_t GetDeviceDetails(uint32_t index, tDeviceDetails* details) override {
        return mMixer.GetDeviceDetails(index, details);
    }
    int32_t RegisterForCallbacks(cEngineCallback* callback) override { return mMixer.RegisterForCallbacks(callback); }
    void UnregisterForCallbacks(cEngineCallback* callback) override { mMixer.UnregisterForCallbacks(callback); }
    int32_t CreateSourceVoice(cSourceVoice** voice, const tWaveFormat& format, uint32_t flags, float maxRatio,
                              cVoiceCallback* callback, const tSend* sends, uint32_t sendCount,
                              const tEffectDescriptor* effects, uint32_t effectCount) override {
        return mMixer.CreateSourceVoice(voice, format, flags, maxRatio, callback, sends, sendCount, effects,
                                        effectCount);
    }
    int32_t CreateSubmixVoice(cSubmixVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                              uint32_t stage, const tSend* sends, uint32_t sendCount, const tEffectDescriptor* effects,
                              uint32_t effectCount) override {
        return mMixer.CreateSubmixVoice(voice, channels, sampleRate, flags, stage, sends, sendCount, effects,
                                        effectCount);
    }
    int32_t CreateMasteringVoice(cMasteringVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                                 uint32_t deviceIndex, const tEffectDescriptor* effects, uint32_t effectCount) override {
        return mMixer.CreateMasteringVoice(voice, channels, sampleRate, flags, deviceIndex, effects, effectCount);
    }
    void GetPerformanceData(tPerformanceData* data) override { mMixer.GetPerformanceData(data); }
    void SetDebugConfiguration(const tDebugConfiguration& configuration) override {
        mMixer.SetDebugConfiguration(configuration);
    }

    void RunPass(uint32_t frames) override {
        kernel::cSystemMemoryScope scope;
        // Held for the whole request, so a test's passes and the pacing thread's do not interleave
        // in the mix or the WAV file.
        std::lock_guard<std::mutex> pass(mPassLock);
        const uint32_t channels = mMixer.GetMasterChannels();
        // Without a mastering voice the channel count is 0; the block still gets room for one
        // channel, while count below becomes 0 and no samples are kept.
        std::vector<float> block(static_cast<size_t>(PASS_FRAMES) * (channels ? channels : 1));
        // Splits the request into blocks the mixer accepts: two and a half times PASS_FRAMES takes
        // three renders, the last one half full.
        while (frames > 0) {
            const uint32_t now = std::min(frames, static_cast<uint32_t>(PASS_FRAMES));
            mMixer.Render(block.data(), now);
            const size_t count = static_cast<size_t>(now) * channels;
            // Only an unpaced engine collects the mix. A paced one runs on its own with nobody
            // bound to call TakeMix, so the vector would grow without end.
            if (!mScript.mPaced) {
                std::lock_guard<std::mutex> hold(mMixLock);
                mMix.insert(mMix.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
            }
            mWav.Write(block.data(), count);
            frames -= now;
        }
    }

    void TakeMix(std::vector<float>* samples, uint32_t* channels) override {
        kernel::cSystemMemoryScope scope;
        std::lock_guard<std::mutex> hold(mMixLock);
        // The swap hands over the samples without copying; the clear then drops whatever the
        // caller's vector held. With null samples the collected mix is simply discarded.
        if (samples) samples->swap(mMix);
        mMix.clear();
        if (channels) *channels = mMixer.GetMasterChannels();
    }

    void GetCalls(std::vector<tCall>* calls) const override {
        kernel::cSystemMemoryScope scope;
        mMixer.GetCalls(calls);
    }
    void GetSubmissions(std::vector<tSubmission>* submissions) const override {
        kernel::cSystemMemoryScope scope;
        mMixer.GetSubmissions(submissions);
    }
    void ClearCalls() override { mMixer.ClearCalls(); }
    void SetVoiceFailures(uint32_t kinds) override { mMixer.SetVoiceFailures(kinds); }
    void RaiseCriticalError(int32_t error) override { mMixer.RaiseCriticalError(error); }

private:
    // ---- cOutput ----
    int32_t CountDevices(uint32_t* count) final {
        if (!count) return AUDIO_E_INVALID_CALL;
        // A scripted failure leaves the caller's count untouched.
        if (mScript.mFailEnumeration) return AUDIO_E_FAIL;
        *count = static_cast<uint32_t>(mScript.mDevices.size());
        return AUDIO_OK;
    }
    int32_t DescribeDevice(uint32_t index, tDeviceDetails* details) final {
        if (!details || index >= mScript.mDevices.size()) return AUDIO_E_INVALID_CALL;
        *details = mScript.mDevices[index];
        return AUDIO_OK;
    }
    // The device index is ignored. Close must come before a second paced Open, since assigning to
    // a thread that is still joinable ends the program.
    int32_t Open(uint32_t, uint32_t channels, uint32_t sampleRate) final {
        if (!mScript.mWavPath.empty()) mWav.Open(mScript.mWavPath, channels, sampleRate);
        if (mScript.mPaced) {
            mStop = false;
            mSampleRate = sampleRate;
            mPacer = std::thread([this] { Pace(); });
        }
        return AUDIO_OK;
    }
    void Close() final {
        {
            std::lock_guard<std::mutex> hold(mPaceLock);
            mStop = true;
        }
        mPaceWake.notify_all();
        // Joined with mPaceLock released, because the pacing thread must take it again to leave
        // its loop. The joinable test covers unpaced engines and repeated calls.
        if (mPacer.joinable()) mPacer.join();
        mWav.Finish();
    }

    // Passes at the wall-clock rate: the frames due since the start, at most a second's worth at once.
    void Pace() {
        kernel::cSystemMemoryScope scope;
        const auto start = std::chrono::steady_clock::now();
        uint64_t mixed = 0;
        std::unique_lock<std::mutex> wait(mPaceLock);
        while (!mStop) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const uint64_t due = static_cast<uint64_t>(seconds * mSampleRate);
            if (due > mixed) {
                const uint64_t frames = std::min<uint64_t>(due - mixed, mSampleRate);
                // The lock is dropped for the pass so that Close can set the stop flag without
                // waiting for the mixing.
                wait.unlock();
                RunPass(static_cast<uint32_t>(frames));
                wait.lock();
                // Forgets a backlog beyond one second. At 48000 Hz with 48000 mixed and 240000
                // due, this round mixes 48000 and mixed jumps to 192000, so the 96000 frames
                // between are skipped.
                mixed = std::max(mixed + frames, due > mSampleRate ? due - mSampleRate : 0);
            }
            // A notify sent while a pass is running finds nobody waiting; the timeout makes sure
            // the stop flag is still seen about 10 ms later.
            mPaceWake.wait_for(wait, std::chrono::milliseconds(10));
        }
    }

    tNullDeviceScript mScript;
    cMixer mMixer;
    std::mutex mPassLock;
    std::mutex mMixLock;
    std::vector<float> mMix;
    cWavWriter mWav;
    std::thread mPacer;
    std::mutex mPaceLock;
    std::condition_variable mPaceWake;
    bool mStop = false;
    uint32_t mSampleRate = 48000;
};

}  // namespace

// Each script starts with one device, so a test that wants none has to empty the list.
tNullDeviceScript::tNullDeviceScript() { mDevices.push_back(DefaultDevice()); }

void SetNullDeviceScript(const tNullDeviceScript& script) {
    kernel::cSystemMemoryScope scope;
    std::lock_guard<std::mutex> hold(gScriptLock);
    delete gScript;
    gScript = new tNullDeviceScript(script);
}

void ResetNullDeviceScript() {
    kernel::cSystemMemoryScope scope;
    std::lock_guard<std::mutex> hold(gScriptLock);
    delete gScript;
    gScript = nullptr;
}

tNullDeviceScript GetNullDeviceScript() {
    kernel::cSystemMemoryScope scope;
    std::lock_guard<std::mutex> hold(gScriptLock);
    // Returns a copy made under the lock, so a later set or reset cannot free it under the caller.
    return gScript ? *gScript : PacedScript();
}

int32_t CreateNullEngine(const tNullDeviceScript& script, cNullEngine** engine) {
    // The result is nulled before the scripted failure, so a failed call never leaves an old
    // pointer behind.
    if (!engine) return AUDIO_E_INVALID_CALL;
    *engine = nullptr;
    if (script.mFailEngine) return AUDIO_E_FAIL;
    kernel::cSystemMemoryScope scope;
    cNullDevice* device = new cNullDevice(script);
    gLiveEngine.store(device);
    *engine = device;
    return AUDIO_OK;
}

// The pointer is borrowed and ends with that engine's Release. It is null once the newest engine
// is gone, even if an older one lives on.
cNullEngine* GetNullEngine() { return gLiveEngine.load(); }

}  // namespace audio
