// The SDL2 output device: one device per SDL output device (the default one with the default-game
// role), opened at the mastering voice's channels (at most six: a 7.1 device is opened as 5.1) and rate
// with float samples; an SDL_AudioStream turns the graph's passes into what the device took.
#include <SDL.h>

#include <cstring>

#include "platform/audio/mixer.h"
#include "platform/kernel/kernel.h"

namespace audio {

namespace {

// Lists SDL's output devices, opens one of them and feeds it with what the mixer renders. The
// mixer holds this object as its cOutput, so public calls pass to mMixer while the private
// overrides answer for devices and for opening and closing. Start must succeed before the engine
// is handed out, since it fills mDevices, which Open indexes. Once Open unpauses the device, SDL
// calls Feed from its own thread; Feed shares mMixer, mPass and mStream with the rest, so they are
// set up before unpausing and given up after the device is closed.
class cSdlDevice final : public cEngine, private cOutput {
public:
    cSdlDevice() : mMixer(this, false) {}

    // The device is closed here in the body because Feed goes on using mMixer, mPass and mStream
    // until SDL_CloseAudioDevice returns, and the members are destroyed right after the body ends.
    ~cSdlDevice() override {
        mMixer.DestroyAll();
        Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Fails when SDL's audio subsystem cannot start. A machine that lists no device still
    // succeeds, with one fallback entry, so mDevices holds at least one entry afterwards.
    bool Start(std::string* reason) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (reason) *reason = SDL_GetError();
            return false;
        }
        mStarted = true;
        // SDL may return -1 when it cannot give a list; the loop then runs zero times and the
        // fallback entry below takes over.
        const int count = SDL_GetNumAudioDevices(0);
        char* defaultName = nullptr;
        SDL_AudioSpec defaultFormat;
        std::memset(&defaultFormat, 0, sizeof(defaultFormat));
        // SDL allocates defaultName, so it is released with SDL_free once the list is complete.
        const bool haveDefault = SDL_GetDefaultAudioInfo(&defaultName, &defaultFormat, 0) == 0;
        bool defaultFound = false;
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            SDL_AudioSpec format;
            std::memset(&format, 0, sizeof(format));
            tDeviceDetails device;
            device.mDeviceId = name ? name : "";
            device.mDisplayName = device.mDeviceId;
            const bool known = SDL_GetAudioDeviceSpec(i, 0, &format) == 0;
            // A device whose format SDL cannot tell, or reports as zero, is listed as stereo at
            // 48000.
            device.mChannels = known && format.channels > 0 ? format.channels : 2;
            device.mSampleRate = known && format.freq > 0 ? static_cast<uint32_t>(format.freq) : 48000u;
            // The default is recognised by name; when two devices share that name, the first one
            // alone takes the role.
            if (haveDefault && defaultName && name && std::strcmp(defaultName, name) == 0 && !defaultFound) {
                device.mRole = 0x000F;
                defaultFound = true;
            }
            mDevices.push_back(device);
        }
        if (mDevices.empty()) {
            // A driver with only its default device (the disk driver among them) lists none.
            tDeviceDetails device;
            device.mDeviceId = "";
            device.mDisplayName = haveDefault && defaultName ? defaultName : "Default audio output";
            device.mChannels = haveDefault && defaultFormat.channels > 0 ? defaultFormat.channels : 2;
            device.mSampleRate = haveDefault && defaultFormat.freq > 0 ? static_cast<uint32_t>(defaultFormat.freq) : 48000u;
            device.mRole = 0x000F;
            mDevices.push_back(device);
            defaultFound = true;
        }
        // When no listed name matched the default, the first device takes the role, so the loop
        // and this line together give it to exactly one entry.
        if (!defaultFound) mDevices[0].mRole = 0x000F;
        for (tDeviceDetails& device : mDevices) {
            // The count is cut before the mask is chosen, so a device with 8 channels and a limit
            // of 6 gets the six-channel mask 0x3F.
            device.mChannels = std::min<uint32_t>(device.mChannels, MAX_CHANNELS);
            // Each mask has as many bits set as the device has channels. Counts without a case of
            // their own take the lowest bits: 3 channels give (1 << 3) - 1 = 0x7.
            device.mChannelMask = device.mChannels == 1   ? 0x4u
                                  : device.mChannels == 2 ? 0x3u
                                  : device.mChannels == 4 ? 0x33u
                                  : device.mChannels == 6 ? 0x3Fu
                                                          : (1u << device.mChannels) - 1u;
            device.mBitsPerSample = 32;
        }
        SDL_free(defaultName);
        return true;
    }

    void Release() override {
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

private:
    int32_t CountDevices(uint32_t* count) final {
        if (!count) return AUDIO_E_INVALID_CALL;
        *count = static_cast<uint32_t>(mDevices.size());
        return AUDIO_OK;
    }
    int32_t DescribeDevice(uint32_t index, tDeviceDetails* details) final {
        if (!details || index >= mDevices.size()) return AUDIO_E_INVALID_CALL;
        *details = mDevices[index];
        return AUDIO_OK;
    }
    // Opens one device at a time: a second call is refused until Close has set mDevice back to 0.
    int32_t Open(uint32_t deviceIndex, uint32_t channels, uint32_t sampleRate) final {
        if (mDevice != 0 || deviceIndex >= mDevices.size()) return AUDIO_E_INVALID_CALL;
        SDL_AudioSpec want, have;
        std::memset(&want, 0, sizeof(want));
        want.freq = static_cast<int>(sampleRate);
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        want.callback = &cSdlDevice::Feed;
        want.userdata = this;
        // SDL takes a null name as a request for its default output, so an entry with an empty id
        // opens that.
        const char* name = mDevices[deviceIndex].mDeviceId.empty() ? nullptr : mDevices[deviceIndex].mDeviceId.c_str();
        // SDL may settle on another format, channel count or rate than asked; have then holds the
        // real values, and the stream below converts to them.
        mDevice = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (mDevice == 0) return AUDIO_E_DEVICE_INVALIDATED;
        mStream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), static_cast<int>(sampleRate),
                                     have.format, have.channels, have.freq);
        // The device goes back to 0 here so that a later Open is not refused as already open.
        if (!mStream) {
            SDL_CloseAudioDevice(mDevice);
            mDevice = 0;
            return AUDIO_E_DEVICE_INVALIDATED;
        }
        mChannels = channels;
        mPass.assign(static_cast<size_t>(PASS_FRAMES) * channels, 0.0f);
        // SDL opens a device paused. Unpausing comes last because Feed uses mStream and mPass
        // without checking them.
        SDL_PauseAudioDevice(mDevice, 0);
        return AUDIO_OK;
    }
    void Close() final {
        // Closing waits for the callback running now.
        if (mDevice != 0) SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        if (mStream) SDL_FreeAudioStream(mStream);
        mStream = nullptr;
    }

    // Runs on SDL's audio thread and must fill exactly length bytes. Whole passes are rendered
    // until the stream holds enough converted bytes; what a pass yields beyond length stays in the
    // stream for the next call.
    static void SDLCALL Feed(void* user, Uint8* bytes, int length) {
        kernel::cSystemMemoryScope scope;
        cSdlDevice* self = static_cast<cSdlDevice*>(user);
        while (SDL_AudioStreamAvailable(self->mStream) < length) {
            self->mMixer.Render(self->mPass.data(), PASS_FRAMES);
            // The size is in bytes, not samples. A failed put leaves the loop, which might
            // otherwise never reach length.
            if (SDL_AudioStreamPut(self->mStream, self->mPass.data(),
                                   static_cast<int>(self->mPass.size() * sizeof(float))) != 0)
                break;
        }
        // Get returns the bytes delivered, or -1 on failure. The rest is zeroed: with length 8192
        // and got 6000 the last 2192 bytes, with -1 the whole buffer.
        const int got = SDL_AudioStreamGet(self->mStream, bytes, length);
        if (got < length) std::memset(bytes + (got > 0 ? got : 0), 0, static_cast<size_t>(length - (got > 0 ? got : 0)));
    }

    cMixer mMixer;
    std::vector<tDeviceDetails> mDevices;
    bool mStarted = false;
    SDL_AudioDeviceID mDevice = 0;
    SDL_AudioStream* mStream = nullptr;
    uint32_t mChannels = 0;
    std::vector<float> mPass;
};

}  // namespace

// On success the caller owns the engine and ends it with Release. On failure *engine is null and
// reason, when given, holds SDL's error text.
int32_t CreateSdlEngine(cEngine** engine, std::string* reason) {
    if (!engine) return AUDIO_E_INVALID_CALL;
    *engine = nullptr;
    kernel::cSystemMemoryScope scope;
    cSdlDevice* device = new cSdlDevice();
    if (!device->Start(reason)) {
        delete device;
        return AUDIO_E_DEVICE_INVALIDATED;
    }
    *engine = device;
    return AUDIO_OK;
}

}  // namespace audio
