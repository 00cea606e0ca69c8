// Resident samples on the null device: the buffer a play submits (once), loops and the "smpl" region,
// the voice limit and the looping bind, XWMA's chunks and packet tables on the recording switch, the
// categories' playing counts, paused and fading stops, and the store's creator of wave files.
#include "library/audiolib/common/audiosample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiofixtures.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// The time the library reads through TestClock. The clock is installed as a plain function
// pointer, so its value has to live outside the fixture. SetUp sets it to 10 and no case moves it,
// so time stands still during a test.
float gNow = 0.0f;
float TestClock() { return gNow; }

void Chunk(std::string& out, const char* id, const std::string& body) {
    // Appends exactly four characters, so the id must have at least four; "fmt " needs its
    // trailing space.
    out.append(id, 4);
    Put32(out, static_cast<uint32_t>(body.size()));
    out += body;  // unpadded, as the format reader takes it
}

// The defaults describe 16-bit mono at 48 kHz: 9600 data bytes at 2 bytes a frame are 4800 frames,
// a tenth of a second. Wave writes the values as they stand and checks none of them, so a case can
// describe a file that contradicts itself.
struct tWave {
    uint16_t mTag = audio::FORMAT_PCM;
    uint16_t mChannels = 1;
    uint32_t mRate = 48000;
    uint32_t mAvgBytes = 96000;
    uint16_t mBlockAlign = 2;
    uint16_t mBits = 16;
    uint32_t mDataBytes = 9600;
    bool mData = true;
    int32_t mSmplBytes = 0;  // 0: no "smpl" chunk
    uint32_t mLoopStart = 0;
    uint32_t mLoopEnd = 0;
};

// A RIFF wave image of the description, its data a quiet ramp.
std::string Wave(const tWave& w) {
    // The form type is part of the body, so the RIFF size written at the end counts its four
    // bytes.
    std::string body = "WAVE";
    std::string fmt;
    Put16(fmt, w.mTag);
    Put16(fmt, w.mChannels);
    Put32(fmt, w.mRate);
    Put32(fmt, w.mAvgBytes);
    Put16(fmt, w.mBlockAlign);
    Put16(fmt, w.mBits);
    // The count of extra format bytes, here none. It brings the chunk to 18 bytes.
    Put16(fmt, 0);
    Chunk(body, "fmt ", fmt);
    if (w.mSmplBytes > 0) {
        std::string smpl(static_cast<size_t>(w.mSmplBytes), '\0');
        // The first loop's start and end are at offsets 44 and 48, so the chunk must have 52 bytes
        // to hold both. A shorter one stays all zeros and serves the case of a chunk that is cut
        // off.
        if (w.mSmplBytes >= 52) {
            std::string loop;
            Put32(loop, w.mLoopStart);
            Put32(loop, w.mLoopEnd);
            smpl.replace(44, 8, loop);
        }
        Chunk(body, "smpl", smpl);
    }
    if (w.mData) {
        std::string data(w.mDataBytes, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i & 0x0F);
        Chunk(body, "data", data);
    }
    std::string file = "RIFF";
    // For the default wave this is 4 + 26 + 9608 = 9638: the form type, the format chunk and the
    // data chunk with their 8-byte headers. The whole file is 8 bytes longer, 9646.
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

tWave Xwma(uint32_t packets, uint16_t align = 2048) {
    tWave w;
    w.mTag = audio::FORMAT_WMA2;
    w.mChannels = 2;
    w.mRate = 44100;
    w.mAvgBytes = 20000;
    w.mBlockAlign = align;
    w.mBits = 16;
    // A whole number of packets, so the packet count can be read back exactly: 300 packets of 2048
    // bytes are 614400. An align of 0 gives an empty data chunk.
    w.mDataBytes = packets * align;
    return w;
}

class AudioSampleTest : public ::testing::Test {
protected:
    AudioSampleTest() : mScope(StoreTestPools()) {}
    // The order follows what each step needs: the mixer is loaded before its SFX channel can be
    // looked up, the store is ready before it gives out a request, and the sample pool exists
    // before the creator is registered. The device comes last, because StartDevice clears the log
    // of everything logged up to then.
    void SetUp() override {
        gNow = 10.0f;
        SetAudioClock(TestClock);
        mMixer = new cAudioMixer;
        ASSERT_TRUE(mMixer->LoadText(TWO_CHANNEL_MIXER_TEXT, sizeof(TWO_CHANNEL_MIXER_TEXT) - 1));
        mMixer->Tick(0.0f);
        mSfx = mMixer->FindChannelQuiet("SFX");
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 8;
        init.AddBank(0, "", 16, 0, 0, 0);
        ASSERT_TRUE(mStore->Init(init));
        // Four records and no more. The store's case counts on this to run the pool out, and the
        // other cases must release their samples to stay within it.
        ASSERT_TRUE(cAudioSample::CreatePool(4, 0));
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, cAudioSample::Create);
        mRequest = mStore->GetRequestPool().Allocate();
        mRequest->mReqID = 7;
        mRequest->SetMixerCategory(mSfx);
        StartDevice(false);
    }
    void TearDown() override {
        // The device and its voices go before the store and the sample pool, so nothing is left
        // playing from data about to be freed. The creator, the clock and the device script are
        // global and are reset for the next test.
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, nullptr);
        cAudioStore::Destroy();
        cAudioSample::DestroyPool();
        delete mMixer;
        cAudioMixerParamMap::DestroyEntryBlockPool();
        SetAudioClock(nullptr);
    }
    // Also called in the middle of a case to change devices, so it first shuts down what is
    // running. vendorFormats lets the null device accept XWMA, and maxVoices limits the source
    // voices made, not the slots of the voice table. Calls and log are cleared last, so a case
    // counts only what it causes itself.
    void StartDevice(bool vendorFormats, int32_t maxVoices = 128) {
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::SelectDevice(audio::eDeviceChoice::Null);
        audio::tNullDeviceScript script;
        script.mDevices[0].mChannels = 2;
        script.mAllowVendorFormats = vendorFormats;
        audio::SetNullDeviceScript(script);
        tHWStartupSettings settings;
        settings.mMaxVoices = maxVoices;
        HWInitialize(nullptr, settings);
        ASSERT_NE(audio::GetNullEngine(), nullptr);
        audio::GetNullEngine()->ClearCalls();
        mScope.Log().Clear();
    }
    // Builds a sample straight through its creator, without the store, so the case has to release
    // it. Returns null if creation is refused. The file image is destroyed on return, so a sample
    // made here must have its own copy of the data.
    cAudioSample* Make(const tWave& w) {
        const std::string file = Wave(w);
        tAudioAssetSource source;
        source.mName = "case.wav";
        source.mData = file.data();
        source.mDataSize = static_cast<uint32_t>(file.size());
        source.mHeap = 0;
        cAudioAsset* asset = nullptr;
        if (cAudioSample::Create(source, &asset) != AudioResult::SUCCESS) return nullptr;
        // The log lines expected below print this hash both ways: 0x1234 is 4660.
        asset->SetAssetHash(0x1234);
        return static_cast<cAudioSample*>(asset);
    }
    // An instance of the sample for the case's request, with the loop count asked for.
    cAudioAssetInstance* Instance(cAudioSample* sample, int32_t loops = 0) {
        // Creating the instance already takes a voice slot, so this gives null when none is left.
        // The request, its id and the loop count are filled in afterwards, and must be there
        // before Resume, which builds the buffer from the loop count.
        cAudioAssetInstance* instance = sample->CreateInstance(mRequest);
        if (instance == nullptr) return nullptr;
        instance->mRequest = mRequest;
        instance->mReqID = mRequest->mReqID;
        instance->mPlayParams.SetLoopCount(loops);
        return instance;
    }
    std::vector<audio::tSubmission> TakeSubmissions() {
        std::vector<audio::tSubmission> submissions;
        // Reads the record without emptying it: submissions add up over calls until ClearCalls,
        // which is why cases call that before the step they measure.
        audio::GetNullEngine()->GetSubmissions(&submissions);
        return submissions;
    }
    int32_t CountCalls(audio::eCall kind) {
        std::vector<audio::tCall> calls;
        audio::GetNullEngine()->GetCalls(&calls);
        int32_t count = 0;
        for (const audio::tCall& call : calls) count += call.mCall == kind ? 1 : 0;
        return count;
    }
    // The value the mixer publishes for the category, which is held within the slot's range and so
    // can be lower than the real count.
    float Playing() const {
        return mMixer->GetChannel(mSfx)->GetSlot(cAudioMixerChannel::SLOT_ACTIVE_VOICE_COUNT).mPublished;
    }

    cAudioMessagingScope mScope;
    cAudioMixer* mMixer = nullptr;
    cAudioStore* mStore = nullptr;
    cAudioRequestState* mRequest = nullptr;
    int32_t mSfx = -1;
};

TEST_F(AudioSampleTest, APcmSampleSubmitsItsBufferOncePlaysItToItsEndAndGivesTheVoiceBack) {
    cAudioSample* sample = Make(tWave());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetKind(), AUDIO_ASSET_SAMPLE);
    int32_t channels = 0;
    EXPECT_EQ(sample->GetChannelCount(0, &channels), 0);
    EXPECT_EQ(channels, 1);
    // A sample has one sound, so only index 0 is answered.
    EXPECT_EQ(sample->GetChannelCount(1, &channels), AudioResult::ERROR_NOT_IMPLEMENTED);
    EXPECT_EQ(sample->GetChannelCount(0, nullptr), AudioResult::ERROR_BAD_PARAMETERS);

    cAudioAssetInstance* instance = Instance(sample);
    ASSERT_NE(instance, nullptr);
    // Kept aside because the instance forgets its voice when it finishes, and the slot is looked
    // up again below to see that it is free.
    const uint16_t voice = instance->mVoice;
    EXPECT_NE(voice, HW_NO_VOICE);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_WAITING);
    // The category counts the instance from its creation, while it is still waiting. The sample's
    // own play count rises only with Resume.
    EXPECT_EQ(Playing(), 1.0f);

    instance->Resume();
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_PLAYING);
    EXPECT_EQ(sample->GetPlayRefCount(), 1);
    std::vector<audio::tSubmission> submitted = TakeSubmissions();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].mBuffer.mAudioBytes, 9600u);
    EXPECT_EQ(submitted[0].mBuffer.mFlags, audio::END_OF_STREAM);
    EXPECT_EQ(submitted[0].mBuffer.mLoopCount, 0u);
    // The PCM buffer carries its instance as context; the chunks of an XWMA sample carry none.
    EXPECT_EQ(submitted[0].mBuffer.mContext, instance);
    EXPECT_TRUE(submitted[0].mPacketTable.empty());

    // 4800 frames at 48 kHz: still playing after half of them, played out after all.
    instance->Update(gNow);
    audio::GetNullEngine()->RunPass(2400);
    instance->Update(gNow);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_PLAYING);
    // 2400 + 2880 = 5280 frames, 480 more than the sample has, so the buffer is sure to have run
    // out.
    audio::GetNullEngine()->RunPass(2880);
    // The instance learns of the end here, not during the device's pass. This update gives back
    // the voice, the play count and the place in the category.
    instance->Update(gNow);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    EXPECT_EQ(instance->mVoice, HW_NO_VOICE);
    EXPECT_EQ(cHWMixer::GetVoice(voice)->GetState(), HWVOICE_FREE);
    EXPECT_EQ(sample->GetPlayRefCount(), 0);
    EXPECT_EQ(Playing(), 0.0f);
    EXPECT_EQ(TakeSubmissions().size(), 1u);  // never submitted again

    // The instance is released before its sample, and after its voice is gone; otherwise
    // ReleaseInstance would log the line checked next.
    sample->ReleaseInstance(instance);
    EXPECT_EQ(mScope.Log().CountOf("cAudioSample::ReleaseInstance - Failed to release voice first!!"), 0);
    EXPECT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
    sample->Release();
    EXPECT_EQ(cAudioSample::GetPool().GetLiveCount(), 0);
}

TEST_F(AudioSampleTest, LoopCountsAndTheSmplRegionReachTheBuffer) {
    // Counts up to 254 pass unchanged and anything from 255 on becomes 255, which loops for ever.
    // The region's end is inclusive: 100 to 199 is 199 - 100 + 1 = 100 frames, and 100 to 99 comes
    // to 0. A chunk of 51 bytes is too short for a region, so the loop covers the whole buffer.
    struct tCase {
        const char* mWhat;
        int32_t mLoops;
        int32_t mSmplBytes;
        uint32_t mStart, mEnd;
        uint32_t mLoopCount, mLoopBegin, mLoopLength;
    } cases[] = {
        {"one-shot", 0, 0, 0, 0, 0, 0, 0},
        {"once more", 1, 0, 0, 0, 1, 0, 0},
        {"254 times", 254, 0, 0, 0, 254, 0, 0},
        {"255 for ever", 255, 0, 0, 0, 255, 0, 0},
        {"300 for ever", 300, 0, 0, 0, 255, 0, 0},
        {"a smpl region", 2, 60, 100, 199, 2, 100, 100},
        {"end before start", 2, 60, 100, 99, 2, 100, 0},
        {"a smpl chunk of 51 bytes", 2, 51, 100, 199, 2, 0, 0},
        {"no loops clear the region", 0, 60, 100, 199, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tWave w;
        w.mSmplBytes = c.mSmplBytes;
        w.mLoopStart = c.mStart;
        w.mLoopEnd = c.mEnd;
        cAudioSample* sample = Make(w);
        ASSERT_NE(sample, nullptr);
        cAudioAssetInstance* instance = Instance(sample, c.mLoops);
        ASSERT_NE(instance, nullptr);
        audio::GetNullEngine()->ClearCalls();
        instance->Resume();
        const std::vector<audio::tSubmission> submitted = TakeSubmissions();
        ASSERT_EQ(submitted.size(), 1u);
        EXPECT_EQ(submitted[0].mBuffer.mLoopCount, c.mLoopCount);
        EXPECT_EQ(submitted[0].mBuffer.mLoopBegin, c.mLoopBegin);
        EXPECT_EQ(submitted[0].mBuffer.mLoopLength, c.mLoopLength);
        // Gives the voice back first, as ReleaseInstance expects.
        instance->Stop(false);
        sample->ReleaseInstance(instance);
        // True for the last case only. Playing without loops cleared the region in the sample
        // itself, not just in that instance's buffer, so a later play with 3 loops repeats the
        // whole buffer with a length of 0.
        if (c.mLoops == 0 && c.mSmplBytes > 0) {
            // The region is gone for the sample until it is loaded again.
            cAudioAssetInstance* again = Instance(sample, 3);
            audio::GetNullEngine()->ClearCalls();
            again->Resume();
            const std::vector<audio::tSubmission> later = TakeSubmissions();
            ASSERT_EQ(later.size(), 1u);
            EXPECT_EQ(later[0].mBuffer.mLoopCount, 3u);
            EXPECT_EQ(later[0].mBuffer.mLoopLength, 0u);
            again->Stop(false);
            sample->ReleaseInstance(again);
        }
        sample->Release();
    }
}

TEST_F(AudioSampleTest, WaveFilesTheSampleCannotTakeAreRefusedAtCreation) {
    // Each wave fails for one reason and must log its own line exactly once. The two XWMA cases
    // have a zero in a value that the packet arithmetic needs.
    struct tCase {
        const char* mWhat;
        tWave mWave;
        const char* mLog;
    } cases[] = {
        {"no data chunk", [] { tWave w; w.mData = false; return w; }(), "Warning: Missing data chunk in sample buffer.\n"},
        {"XWMA with a block align of 0", Xwma(4, 0), "Error: WMA sample has a block align of 0 and 20000 average bytes per second.\n"},
        {"XWMA without a byte rate", [] { tWave w = Xwma(4); w.mAvgBytes = 0; return w; }(),
         "Error: WMA sample has a block align of 2048 and 0 average bytes per second.\n"},
        {"a format of its own", [] { tWave w; w.mTag = 7; return w; }(), "Error: Sample format unsupported"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mScope.Log().Clear();
        EXPECT_EQ(Make(c.mWave), nullptr);
        EXPECT_EQ(mScope.Log().CountOf(c.mLog), 1);
        // A refused creation must put its record back, or the pool of four would run out as the
        // cases go on.
        EXPECT_EQ(cAudioSample::GetPool().GetLiveCount(), 0);
    }
    // A record already built is not built again.
    cAudioSample* sample = Make(tWave());
    const std::string file = Wave(tWave());
    // The sample already owns its data. A second build is refused with a warning and leaves the
    // record as it was.
    EXPECT_FALSE(sample->CreateSourceBuffer(file.data(), static_cast<uint32_t>(file.size()), 0, "again", -1));
    EXPECT_EQ(mScope.Log().CountOf("Warning: Attempted to recreate sample buffer.\n"), 1);
    sample->Release();
}

TEST_F(AudioSampleTest, VoicesRunOutAtTheSlotTableAndAtTheLimitWhichOnlyALoopingSamplePasses) {
    cAudioSample* sample = Make(tWave());
    // Every slot taken: no instance, the warning names the asset hash twice.
    std::vector<uint16_t> taken;
    // Takes slots until the table has none left. This limit is separate from the number of source
    // voices the device may make, which the second half tests.
    for (uint16_t id = cHWMixer::AllocateVoice(63); id != HW_NO_VOICE; id = cHWMixer::AllocateVoice(63))
        taken.push_back(id);
    EXPECT_EQ(taken.size(), static_cast<size_t>(HW_VOICE_COUNT));
    EXPECT_EQ(sample->CreateInstance(mRequest), nullptr);
    EXPECT_EQ(mScope.Log().CountOf("Warning: Failed to queue sample 4660 (0x1234)\n"), 1);
    // The failed creation leaves nothing behind: no instance is held and the category has not
    // counted one.
    EXPECT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
    EXPECT_EQ(mMixer->GetChannel(mSfx)->mUseCount, 0);
    for (uint16_t id : taken) cHWMixer::ReleaseVoice(id);

    // A limit of one made voice: the second one-shot binds nothing and finishes at its first update,
    // a looping one binds past the limit.
    StartDevice(false, 1);
    // Three instances exist together, each with a slot of its own. The limit of one matters only
    // when Resume asks the device for a source voice.
    cAudioAssetInstance* first = Instance(sample);
    cAudioAssetInstance* second = Instance(sample);
    cAudioAssetInstance* looping = Instance(sample, 255);
    first->Resume();
    second->Resume();
    looping->Resume();
    EXPECT_NE(cHWMixer::GetVoice(first->mVoice)->GetSourceVoice(), nullptr);
    // The instance still holds its slot, but nothing in the slot can play.
    EXPECT_EQ(cHWMixer::GetVoice(second->mVoice)->GetSourceVoice(), nullptr);
    EXPECT_NE(cHWMixer::GetVoice(looping->mVoice)->GetSourceVoice(), nullptr);
    EXPECT_EQ(TakeSubmissions().size(), 2u);
    EXPECT_EQ(sample->GetPlayRefCount(), 2);
    second->Update(gNow);
    EXPECT_EQ(second->mState, AUDIO_INSTANCE_FINISHED);
    EXPECT_EQ(sample->GetPlayRefCount(), 2);  // the refused play never counted
    // Three were counted at creation; the refused one left the category when its update finished
    // it.
    EXPECT_EQ(Playing(), 2.0f);
    for (cAudioAssetInstance* instance : {first, second, looping}) {
        // The second instance has already finished, so its stop changes nothing, but it still has
        // to be released like the others.
        instance->Stop(false);
        sample->ReleaseInstance(instance);
    }
    EXPECT_EQ(sample->GetPlayRefCount(), 0);
    EXPECT_EQ(Playing(), 0.0f);
    sample->Release();
}

TEST_F(AudioSampleTest, XwmaSamplesGoInChunksWithPacketTablesOnTheSwitchAndFinishAtOnceWithoutIt) {
    StartDevice(true);
    // A chunk holds at most 128 packets: 300 packets go as 128 + 128 + 44, with the end of stream
    // flagged on the short last one. 256 packets fill two chunks exactly, so neither carries the
    // flag and one discontinuity call marks the end instead.
    struct tCase {
        uint32_t mPackets;
        std::vector<uint32_t> mChunkPackets;
        std::vector<uint32_t> mFlags;
        int32_t mDiscontinuities;
    } cases[] = {
        {300, {128, 128, 44}, {0, 0, audio::END_OF_STREAM}, 0},
        {256, {128, 128}, {0, 0}, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mPackets);
        cAudioSample* sample = Make(Xwma(c.mPackets));
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->GetXwmaPacketCount(), c.mPackets);
        // Whole-number division: 176400 / 20000 is 8.82 and gives 8. The packet tables are built
        // from this rounded value.
        EXPECT_EQ(sample->GetXwmaRateRatio(), 4u * 44100u / 20000u);
        cAudioAssetInstance* instance = Instance(sample, 3);
        audio::GetNullEngine()->ClearCalls();
        mScope.Log().Clear();
        instance->Resume();
        // Three loops were asked for. The request is not refused: it is warned about, and every
        // chunk goes out with a loop count of 0.
        EXPECT_EQ(mScope.Log().CountOf("Warning: WMA format does not support looping.\n"), 1);
        const std::vector<audio::tSubmission> submitted = TakeSubmissions();
        ASSERT_EQ(submitted.size(), c.mChunkPackets.size());
        // Decoded bytes for one packet: 2 * 2048 * 8 * 2 = 65536.
        const uint32_t step = 2u * 2048u * 8u * 2u;  // channels, align, ratio, bytes per sample
        for (size_t k = 0; k < submitted.size(); ++k) {
            EXPECT_EQ(submitted[k].mBuffer.mAudioBytes, c.mChunkPackets[k] * 2048u);
            EXPECT_EQ(submitted[k].mBuffer.mFlags, c.mFlags[k]);
            EXPECT_EQ(submitted[k].mBuffer.mLoopCount, 0u);
            EXPECT_EQ(submitted[k].mBuffer.mContext, nullptr);
            // Chunks point into the sample's one block and are not copied: chunk k starts k *
            // 262144 bytes in.
            EXPECT_EQ(submitted[k].mBuffer.mAudioData,
                      sample->GetSourceBuffer().mAudioData + k * 128u * 2048u);
            ASSERT_EQ(submitted[k].mPacketTable.size(), c.mChunkPackets[k]);
            // The table is a running total that starts afresh in each chunk. The first entry is
            // 65536; the last is 128 * 65536 = 8388608 for a full chunk and 44 * 65536 = 2883584
            // for the short one.
            EXPECT_EQ(submitted[k].mPacketTable.front(), step);
            EXPECT_EQ(submitted[k].mPacketTable.back(), c.mChunkPackets[k] * step);
        }
        EXPECT_EQ(CountCalls(audio::eCall::Discontinuity), c.mDiscontinuities);
        // Its buffers are queued (the device never mixes them): it plays on.
        instance->Update(gNow);
        EXPECT_EQ(instance->mState, AUDIO_INSTANCE_PLAYING);
        instance->Stop(false);
        sample->ReleaseInstance(instance);
        sample->Release();
    }

    // The game's device refuses the format: no voice is made, the instance finishes at its first update.
    StartDevice(false);
    cAudioSample* sample = Make(Xwma(300));
    cAudioAssetInstance* instance = Instance(sample);
    instance->Resume();
    // Resume fails without ending the instance. Update then finds no playing voice and finishes
    // it, as with the one-shot refused at the voice limit.
    EXPECT_EQ(mScope.Log().CountOf("Error: Binding voice failed.  Releasing."), 1);
    EXPECT_TRUE(TakeSubmissions().empty());
    instance->Update(gNow);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    // The play was never counted, so finishing must not take one away either.
    EXPECT_EQ(sample->GetPlayRefCount(), 0);
    EXPECT_EQ(Playing(), 0.0f);
    sample->ReleaseInstance(instance);
    sample->Release();
}

TEST_F(AudioSampleTest, PausedAndFadingInstancesThatStopEndTheirPlay) {
    cAudioSample* sample = Make(tWave());
    cAudioAssetInstance* paused = Instance(sample);
    cAudioAssetInstance* fading = Instance(sample);
    paused->Resume();
    fading->Resume();
    EXPECT_EQ(sample->GetPlayRefCount(), 2);

    audio::GetNullEngine()->ClearCalls();
    // Pausing stops the voice but keeps it, along with the submitted buffer and the play count, so
    // that the next Resume has only to start it.
    paused->Pause();
    EXPECT_EQ(paused->mState, AUDIO_INSTANCE_PAUSED);
    EXPECT_EQ(CountCalls(audio::eCall::Stop), 1);
    // Played again while paused: the voice starts, nothing is submitted or counted again.
    audio::GetNullEngine()->ClearCalls();
    paused->Resume();
    EXPECT_EQ(CountCalls(audio::eCall::Start), 1);
    EXPECT_TRUE(TakeSubmissions().empty());
    EXPECT_EQ(sample->GetPlayRefCount(), 2);
    paused->Pause();
    // Stopped while paused, the instance still has a counted play, which must end here as it would
    // from the playing state.
    paused->Stop(false);
    EXPECT_EQ(paused->mVoice, HW_NO_VOICE);
    EXPECT_EQ(sample->GetPlayRefCount(), 1);

    fading->StartFadeOut(2.0f);
    EXPECT_EQ(fading->mState, AUDIO_INSTANCE_FADING);
    // The clock stands still, so the two-second fade cannot run out by itself. It is this stop
    // that ends the play and takes the instance out of the category.
    fading->Stop(false);
    EXPECT_EQ(sample->GetPlayRefCount(), 0);
    EXPECT_EQ(Playing(), 0.0f);
    // A stop of a stopped instance changes nothing.
    fading->Stop(false);
    // A second stop must not take the count below zero.
    EXPECT_EQ(sample->GetPlayRefCount(), 0);
    sample->ReleaseInstance(paused);
    sample->ReleaseInstance(fading);
    sample->Release();
}

TEST_F(AudioSampleTest, ASampleWithoutDataIsNeverGivenToAVoice) {
    // Taken straight from the pool, without a creator, so the record has no source buffer at all.
    cAudioSample* sample = cAudioSample::GetPool().Allocate();
    sample->SetAssetHash(0x1234);
    // An instance can still be made, with a voice slot, because the data is not looked at until
    // Resume.
    cAudioAssetInstance* instance = Instance(sample);
    audio::GetNullEngine()->ClearCalls();
    instance->Resume();
    instance->Update(gNow);
    cAudioAssetInstance* again = Instance(sample);
    again->Resume();
    // The check comes before the device is touched: no source voice is made and none is started.
    EXPECT_EQ(CountCalls(audio::eCall::CreateSourceVoice), 0);
    EXPECT_EQ(CountCalls(audio::eCall::Start), 0);
    // Two instances tried to play, but the report appears once.
    EXPECT_EQ(mScope.Log().CountOf("[AUDIO][QV-32274] Asset Hash = 4660 (0x1234)"), 1);
    EXPECT_EQ(mScope.Log().CountOf("mSourceBuffer.pAudioData invalid\n"), 1);
    EXPECT_EQ(instance->mState, AUDIO_INSTANCE_FINISHED);
    EXPECT_EQ(sample->GetPlayRefCount(), 0);
    sample->ReleaseInstance(instance);
    sample->ReleaseInstance(again);
    // The first instance gave its voice back when its update finished it. The second was never
    // updated or stopped, so it still holds one: ReleaseInstance logs that and frees the voice
    // itself.
    EXPECT_EQ(mScope.Log().CountOf("cAudioSample::ReleaseInstance - Failed to release voice first!!"), 1);
    EXPECT_EQ(cHWMixer::GetVoice(0)->GetState(), HWVOICE_FREE);
    sample->Release();
}

TEST_F(AudioSampleTest, PlayingCountsArePublishedWithinTheSlotsRange) {
    cAudioMixerChannel* channel = mMixer->GetChannel(mSfx);
    // The channel goes on counting past what it publishes: after 130 it shows 128 but remembers
    // 130. If the count itself were capped, the removals below would reach zero too early.
    for (int32_t i = 0; i < 130; ++i) mMixer->AddPlayingInstance(mSfx);
    EXPECT_EQ(Playing(), 128.0f);
    mMixer->RemovePlayingInstance(mSfx);
    EXPECT_EQ(Playing(), 128.0f);  // 129 playing, still the range's top
    // 129 are left after the removal above, so this brings the count to exactly zero.
    for (int32_t i = 0; i < 129; ++i) mMixer->RemovePlayingInstance(mSfx);
    EXPECT_EQ(Playing(), 0.0f);
    mMixer->RemovePlayingInstance(mSfx);
    // One removal too many leaves the count at zero instead of making it negative.
    EXPECT_EQ(channel->mUseCount, 0);
    // Indexes outside the tree are nobody's.
    mMixer->AddPlayingInstance(-1);
    // Valid indexes end one below the channel count, so this is the first one past the end.
    mMixer->AddPlayingInstance(mMixer->GetChannelCount());
    EXPECT_EQ(Playing(), 0.0f);
}

// A main audio heap of its own, taken back at the case's end.
class tCaseHeap {
public:
    // A multiple of the 64-byte alignment, as std::aligned_alloc requires of the size.
    static constexpr size_t SIZE = 64 * 1024;
    // The heap is registered in the constructor's body, not in the initialiser of mIndex: members
    // are initialised in the order they are declared, and mIndex comes before the mBuffer it would
    // need.
    tCaseHeap() : mBuffer(std::aligned_alloc(64, SIZE)) { mIndex = cMemSystem::RegisterHeap(mBuffer, SIZE, "Sample test heap", 0); }
    ~tCaseHeap() {
        // Unregistered before the memory is freed, so the memory system never lists a heap whose
        // block is gone.
        cMemSystem::UnregisterHeap(mIndex);
        std::free(mBuffer);
    }
    int32_t mIndex = 0;

private:
    void* mBuffer;
};

TEST_F(AudioSampleTest, TheStoreRegistersWaveFilesAsSamplesWithinTheHeapAndThePool) {
    cAudioLoadRequest load;
    load.mBankId = 0;
    std::snprintf(load.mAssetName, sizeof(load.mAssetName), "%s", "fx_case.big");
    load.mMemoryTracking = true;
    const std::string wave = Wave(tWave());
    // Goes through the store and the creator that SetUp registered, unlike Make. The same size is
    // passed twice because the file is held whole.
    auto registerWave = [&](const char* name, const std::string& file) {
        return mStore->RegisterAsset(&load, name, file.data(), static_cast<uint32_t>(file.size()),
                                     static_cast<uint32_t>(file.size()), AUDIO_FILE_SAMPLE);
    };
    EXPECT_EQ(registerWave("one.wav", wave), 0);
    int32_t bank = TRY_ALL;
    cAudioAsset* found = mStore->FindAsset(mStore->HashAssetName("one.wav", "fx_case.big"), &bank);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetKind(), AUDIO_ASSET_SAMPLE);
    // The serial that a relocation message uses to name the asset; the next test depends on it.
    EXPECT_GT(static_cast<cAudioSample*>(found)->GetAssetIndex(), 0);
    EXPECT_EQ(cAudioSample::GetPool().GetLiveCount(), 1);

    // XMA2 and other formats are refused at load; the record goes back.
    tWave xma;
    xma.mTag = audio::FORMAT_XMA2;
    mScope.Log().Clear();
    EXPECT_NE(registerWave("xma.wav", Wave(xma)), 0);
    EXPECT_EQ(mScope.Log().CountOf("Storage Error: Asset fx_case.big/xma.wav failed to load."), 1);
    // Still one.wav alone: the refused file took no lasting place in the pool.
    EXPECT_EQ(cAudioSample::GetPool().GetLiveCount(), 1);

    // The bank's heap must hold the file and the reserve.
    {
        tCaseHeap heap;
        tAudioAssetSource source;
        tWave big;
        // 71680 bytes of data cannot fit in a heap of 65536. The size in the log is that of the
        // whole file, 46 bytes more with its headers.
        big.mDataBytes = 70 * 1024;
        const std::string file = Wave(big);
        source.mName = "big.wav";
        source.mData = file.data();
        source.mDataSize = static_cast<uint32_t>(file.size());
        source.mHeap = heap.mIndex;
        cAudioAsset* asset = nullptr;
        mScope.Log().Clear();
        EXPECT_EQ(cAudioSample::Create(source, &asset), AudioResult::ERROR_BAD_DATA);
        // On failure the caller's pointer stays null, so nothing has to be released.
        EXPECT_EQ(asset, nullptr);
        const std::string line = "Storage Error: Out of Audio Sample Memory! - Asset = big.wav, Size Needed = " +
                                 std::to_string(file.size()) + ", Heap = " + std::to_string(heap.mIndex);
        EXPECT_EQ(mScope.Log().CountOf(line), 1);
        // One that fits is built in that heap.
        source.mData = wave.data();
        // 9646 bytes leave ample room in the 64 KB heap for the reserve as well.
        source.mDataSize = static_cast<uint32_t>(wave.size());
        ASSERT_EQ(cAudioSample::Create(source, &asset), AudioResult::SUCCESS);
        EXPECT_TRUE(cMemSystem::IsInHeap(heap.mIndex, static_cast<cAudioSample*>(asset)->GetSourceBuffer().mAudioData));
        // Released inside the block, since its data lies in a heap that ends with it.
        asset->Release();
    }

    // The pool of four: three more fit, the fifth does not.
    for (const char* name : {"two.wav", "three.wav", "four.wav"}) EXPECT_EQ(registerWave(name, wave), 0);
    EXPECT_NE(registerWave("five.wav", wave), 0);
    EXPECT_EQ(cAudioSample::GetPool().GetLiveCount(), 4);
}

// Relocated data (message 516, by the tracking serial) is installed while nothing plays the sample, and
// waits for the end of the last play while one does.
TEST_F(AudioSampleTest, RelocatedDataIsInstalledOnlyWhileNoPlayOfItRuns) {
    cAudioLoadRequest load;
    load.mBankId = 0;
    std::snprintf(load.mAssetName, sizeof(load.mAssetName), "%s", "fx_case.big");
    load.mMemoryTracking = true;
    const std::string wave = Wave(tWave());
    ASSERT_EQ(mStore->RegisterAsset(&load, "one.wav", wave.data(), static_cast<uint32_t>(wave.size()),
                                    static_cast<uint32_t>(wave.size()), AUDIO_FILE_SAMPLE),
              0);
    int32_t bank = TRY_ALL;
    cAudioSample* sample =
        static_cast<cAudioSample*>(mStore->FindAsset(mStore->HashAssetName("one.wav", "fx_case.big"), &bank));
    ASSERT_NE(sample, nullptr);
    // Builds what a relocation brings: a new block with the same bytes, named by bank and serial.
    // The block is handed over with the message, and the returned pointer serves only to compare
    // addresses.
    auto relocate = [&](int32_t index) {
        uint8_t* block = new uint8_t[sample->GetSourceBuffer().mAudioBytes];
        std::memcpy(block, sample->GetSourceBuffer().mAudioData, sample->GetSourceBuffer().mAudioBytes);
        cAudioMessage message(AUDIOMSG_RELOCATE_ASSET);
        message.SetInt("BankId", 0);
        message.SetInt("AssetIndex", index);
        message.SetObject("NewDataPointer", block);
        // Called directly and not posted, so the store has dealt with the message by the time the
        // lambda returns.
        mStore->HandleMessage(message);
        return block;
    };
    // Nothing plays the sample yet, so the new block becomes its data at once.
    const uint8_t* idle = relocate(sample->GetAssetIndex());
    EXPECT_EQ(sample->GetSourceBuffer().mAudioData, idle);

    cAudioAssetInstance* instance = Instance(sample);
    instance->Resume();
    const uint8_t* waiting = relocate(sample->GetAssetIndex());
    EXPECT_EQ(sample->GetSourceBuffer().mAudioData, idle) << "the play reads the data it was given";
    // The block is kept aside, not dropped: the device was given the old address, and changing the
    // data now would take it away in the middle of the play.
    EXPECT_EQ(sample->GetWaitingBlock(), waiting);
    // Ending the only play brings the play count to zero, and that installs the waiting block. No
    // further message is needed.
    instance->Stop(false);
    EXPECT_EQ(sample->GetSourceBuffer().mAudioData, waiting);
    EXPECT_EQ(sample->GetWaitingBlock(), nullptr);
    // Only the instance is released here: the store holds the sample it registered, and TearDown
    // destroys the store.
    sample->ReleaseInstance(instance);
}

}  // namespace
