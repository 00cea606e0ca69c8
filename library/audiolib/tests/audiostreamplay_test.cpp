// Streamed playback on the null device, from loose files and from stream archives our tool writes: the
// read sizes of plain, looping and headered files, the start countdown and a paused start, stitching,
// loops wrapping, a stop with a read in flight, a failed read ending the file, the limits of the asset
// list, and loop points from data checked.
#include "library/audiolib/common/audiostream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/audiolib/testing/audiofixtures.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/audiodata/audiodata.h"

namespace {

const char* const MIXER_TEXT = R"(cAudioMixer Mixer
{
    cAudioMixerChannel Master
    {
        decode_name = "Master"
        cAudioMixerChannel Music
        {
            decode_name = "Music"
        }
    }
}
)";

float gNow = 0.0f;
float TestClock() { return gNow; }


// A 16-bit PCM wave with the plain 44-byte header ("data" at 44) and the channels asked for.
std::string Wave44(int32_t channels, uint32_t dataBytes) {
    const uint32_t align = static_cast<uint32_t>(channels) * 2u;
    std::string out = "RIFF";
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(channels));
    Put32(out, 48000);
    Put32(out, 48000 * align);
    Put16(out, align);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    std::string data(dataBytes, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7) & 0x7F);
    return out + data;
}

// Headerless 16-bit mono data and the hint that describes it.
std::string Raw(uint32_t bytes) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 3) & 0x7F);
    return data;
}
uint32_t MonoHint() { return audiodata::FormatHintOf(audiodata::WavePcm16(1, 16, 440.0f)); }

struct tSubmitted {
    uint32_t mBytes;
    bool mEnd;
};

class StreamPlayback : public ::testing::Test {
protected:
    StreamPlayback() : mScope(Pools()) {}
    static tAudioTestPools Pools() {
        tAudioTestPools pools;
        pools.mFields = 512;
        pools.mStrings = 128;
        pools.mNodes = 128;
        return pools;
    }
    void SetUp() override {
        gNow = 10.0f;
        SetAudioClock(TestClock);
        mMixer = new cAudioMixer;
        ASSERT_TRUE(mMixer->LoadText(MIXER_TEXT, static_cast<int32_t>(std::strlen(MIXER_TEXT))));
        mMixer->Tick(0.0f);
        mMusic = mMixer->FindChannelQuiet("Music");
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mRoot = mFolder.Path() + "/";
        audio::SelectDevice(audio::eDeviceChoice::Null);
        audio::tNullDeviceScript script;
        audio::SetNullDeviceScript(script);
        HWInitialize(nullptr, tHWStartupSettings());
        ASSERT_NE(audio::GetNullEngine(), nullptr);
    }
    // The store over the folder (the archives the cases stream from registered), a stream and a request of the store.
    void Start(int32_t loops = 0) {
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 8;
        init.mRootPath = mRoot.c_str();
        init.AddBank(0, "", 16, 0, 0, 0);
        ASSERT_TRUE(mStore->Init(init));
        ASSERT_TRUE(mStore->OpenArchiveSet(34));
        // Those the case wrote; the others are not there.
        for (const char* archive : {"music.big", "streamfx.big"}) mStore->RegisterArchive(archive, 2, 2);
        mStream = std::make_unique<cAudioStreamEx>();
        mRequest = mStore->GetRequestPool().Allocate();
        ASSERT_NE(mRequest, nullptr);
        mRequest->mReqID = 21;
        mRequest->SetMixerCategory(mMusic);
        mRequest->SetLoopCount(loops);
        mStream->SetOwner(mRequest);
        audio::GetNullEngine()->ClearCalls();
        mScope.Log().Clear();
    }
    void TearDown() override {
        if (mStream && mInstance != nullptr) {
            mStream->Stop(mInstance);
            mStream->ReleaseInstance(mInstance);
        }
        mStream.reset();
        if (mStore != nullptr) {
            mStore->FreeRequest(mRequest);
            cAudioStore::Destroy();
        }
        HWShutdown();
        cHWMixer::ReleaseAllVoices();
        audio::ResetNullDeviceScript();
        audio::SelectDevice(audio::eDeviceChoice::Automatic);
        cFileSystem::Shutdown();
        delete mMixer;
        cAudioMixerParamMap::DestroyEntryBlockPool();
        SetAudioClock(nullptr);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(mFolder.File(name), std::ios::binary) << bytes;
    }
    // A stream archive with its table gathered into "cache.big".
    void StreamArchive(const std::string& name, const audiodata::tEntries& entries) {
        ASSERT_TRUE(audiodata::WriteArchive(mRoot + name + ".big", entries));
        ASSERT_TRUE(audiodata::WriteArchive(mRoot + "cache.big", {{name + ".$$$", audiodata::StreamTable(mRoot + name + ".big")}}));
    }
    cAudioAssetInstance* Play() {
        mInstance = mStream->CreateInstance(mRequest);
        if (mInstance != nullptr) mRequest->mInstance = mInstance;
        return mInstance;
    }
    // Passes of the audio thread (the reads' completions, the stream's update) with the device mixing
    // between them, until the condition holds.
    bool Drive(const std::function<bool()>& done, uint32_t frames = 4800) {
        for (int32_t i = 0; i < 20000; ++i) {
            GetAsyncFileSystemWithCallbacks()->Update(1, true);
            if (mInstance != nullptr) mStream->Update(mInstance);
            if (done()) return true;
            // The device plays only once the reads in flight have had their turn: on a busy machine the file
            // system's thread can lag the test's passes, which would starve a stream that keeps up in play.
            const bool reading = mStream->HWGetPacketCount() < 2 && mStream->GetPacketsInUse() > 0;
            if (mInstance != nullptr && mInstance->mState == AUDIO_INSTANCE_PLAYING && !reading)
                audio::GetNullEngine()->RunPass(frames);
            else
                SleepMs(1, false);
        }
        return false;
    }
    bool DriveToEnd() {
        return Drive([&] { return mInstance->mState == AUDIO_INSTANCE_FINISHED; });
    }
    std::vector<tSubmitted> Submitted() {
        std::vector<audio::tSubmission> submissions;
        audio::GetNullEngine()->GetSubmissions(&submissions);
        std::vector<tSubmitted> sizes;
        for (const audio::tSubmission& s : submissions)
            sizes.push_back({s.mBuffer.mAudioBytes, (s.mBuffer.mFlags & audio::END_OF_STREAM) != 0});
        return sizes;
    }
    int32_t Count(const std::string& line) { return mScope.Log().CountOf(line); }
    // Lines that hold the text.
    int32_t Lines(const std::string& text) {
        int32_t count = 0;
        for (const std::string& line : mScope.Log().Lines()) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    cAudioMessagingScope mScope;
    testsupport::cTempFolder mFolder;
    std::string mRoot;
    cAudioMixer* mMixer = nullptr;
    int32_t mMusic = -1;
    cAudioStore* mStore = nullptr;
    std::unique_ptr<cAudioStreamEx> mStream;
    cAudioRequestState* mRequest = nullptr;
    cAudioAssetInstance* mInstance = nullptr;
};

// The archive set is the cached kind only when "cache.big" loads; an archive is taken only once the set
// is made and only when it opens.
TEST_F(StreamPlayback, TheArchiveSetIsCachedOnlyWithCacheBigAndTakesTheArchivesThatOpen) {
    struct tCase {
        bool mCacheFile;
        const char* mKind;
    };
    // Without the cache file first: the shared archive, once loaded, stays.
    for (const tCase& c : {tCase{false, "without cache.big (kind 1)."}, tCase{true, "cache.big (kind 2)."}}) {
        SCOPED_TRACE(c.mKind);
        const audiodata::tEntries entries = {{"Music.wav", audiodata::WavePcm16(1, 2000, 330.0f)}};
        if (c.mCacheFile)
            StreamArchive("music", entries);
        else
            ASSERT_TRUE(audiodata::WriteArchive(mRoot + "music.big", entries));
        cAudioStore* store = cAudioStore::Create();
        tAudioStoreInit init;
        init.mMaxAssetInstances = 8;
        init.mRootPath = mRoot.c_str();
        init.AddBank(0, "", 16, 0, 0, 0);
        ASSERT_TRUE(store->Init(init));
        EXPECT_FALSE(store->RegisterArchive("music.big", 4, 2)) << "no set yet";
        mScope.Log().Clear();
        ASSERT_TRUE(store->OpenArchiveSet(34));
        int32_t said = 0;
        for (const std::string& line : mScope.Log().Lines()) {
            const std::string kind = c.mKind;
            said += line.rfind("Storage: Stream archive cache ", 0) == 0 && line.size() >= kind.size() &&
                            line.compare(line.size() - kind.size(), kind.size(), kind) == 0
                        ? 1
                        : 0;
        }
        EXPECT_EQ(said, 1) << testing::PrintToString(mScope.Log().Lines());
        EXPECT_TRUE(store->RegisterArchive("music.big", 4, 2));
        EXPECT_FALSE(store->RegisterArchive("crowd.big", 4, 2)) << "not there";
        EXPECT_FALSE(store->RegisterArchive("", 1, 1));
        cAudioStore::Destroy();
    }
}

TEST_F(StreamPlayback, FilesAreReadInPacketsOfTheirFormat) {
    // Loose files: what each submission carries, in order, until the stream is done.
    struct tCase {
        const char* mName;
        std::string mBytes;
        bool mHint;
        std::vector<tSubmitted> mExpected;
    };
    const std::vector<tCase> cases = {
        {"plain", Raw(300000), true, {{262144, false}, {37856, true}}},
        // The data at 44, whole blocks of 4: 262,100 bytes kept, read on from 262,144.
        {"align4", Wave44(2, 300000), false, {{262100, false}, {37900, true}}},
        // Blocks of 6: 262,100 mod 6 = 2 bytes cut and read again from 262,142.
        {"align6", Wave44(3, 300000), false, {{262098, false}, {37902, true}}},
        {"small", Raw(9600), true, {{9600, true}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Write(std::string(c.mName) + ".raw", c.mBytes);
        Start();
        if (c.mHint) mStream->HWSetFormat(MonoHint());
        mStream->AddAsset((std::string(c.mName) + ".raw").c_str(), "");
        ASSERT_NE(Play(), nullptr);
        EXPECT_EQ(mInstance->mState, AUDIO_INSTANCE_WAITING);
        ASSERT_TRUE(DriveToEnd());
        const std::vector<tSubmitted> got = Submitted();
        ASSERT_EQ(got.size(), c.mExpected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].mBytes, c.mExpected[i].mBytes) << i;
            EXPECT_EQ(got[i].mEnd, c.mExpected[i].mEnd) << i;
        }
        EXPECT_EQ(Count("cAudioStreamEx::Update - Voice Started : ReqID = 21"), 1);
        EXPECT_EQ(Count("cAudioStreamEx::Update - HWGetPacketCount() == 0 - Status set to DONE : ReqID = 21, ReadPackets = False"), 1);
        EXPECT_EQ(Lines("cAudioStreamEx::CloseFile: Released loose file Handle = "), 1);
        mStream->Stop(mInstance);
        mStream->ReleaseInstance(mInstance);
        mInstance = nullptr;
        EXPECT_EQ(mStream->GetPacketsInUse(), 0);
        EXPECT_LE(mStream->GetPacketHighWaterMark(), 3);
        mStore->FreeRequest(mRequest);
        mStream.reset();
        cAudioStore::Destroy();
        mStore = nullptr;
    }
}

TEST_F(StreamPlayback, ALoopingHeaderlessFileReadsHalfAPacketBeforeTheLoopEndAndWrapsToItsStart) {
    Write("loop.raw", Raw(300000));
    Start(255);
    mStream->HWSetFormat(MonoHint());
    mStream->AddAsset("loop.raw", "");
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(mStream->GetLoopStart(), 0);
    EXPECT_EQ(mStream->GetLoopEnd(), 300000);
    ASSERT_TRUE(Drive([&] { return Submitted().size() >= 6; }));
    const std::vector<tSubmitted> got = Submitted();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].mBytes, i % 2 == 0 ? 131072u : 168928u) << i;
        EXPECT_FALSE(got[i].mEnd) << i;
    }
    // Three passes over the loop so far; a looping stream never reaches its end.
    EXPECT_EQ(mInstance->mState, AUDIO_INSTANCE_PLAYING);
    EXPECT_EQ(Lines("Status set to DONE"), 0);
    EXPECT_EQ(Lines("Stream starvation"), 0);
}

TEST_F(StreamPlayback, AnArchiveMemberLoopsBetweenItsFormatWordsAndStitchedPartsPlayAsOne) {
    // The looping music of the sample data: its "smpl" loop, in bytes of data, in the table's words.
    StreamArchive("music", {{"Music.wav", audiodata::WavePcm16Looped(200000, 330.0f, 4800, 180000)}});
    Start(255);
    mStream->AddAsset("Music.wav", "music");
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Count("cAudioStreamEx::QueueNextAsset: Opening Asset = music:Music.wav, ReqID = 21"), 1);
    ASSERT_TRUE(Drive([&] { return Submitted().size() >= 5; }));
    // The header's loop replaces the words: from frame 4800 to 180000 after the data offset.
    const int32_t dataOffset = mStream->GetLoopStart() - 4800 * 2;
    EXPECT_GT(dataOffset, 0);
    EXPECT_EQ(mStream->GetLoopEnd(), dataOffset + 180000 * 2);
    EXPECT_EQ(Lines("Status set to DONE"), 0);
    mStream->Stop(mInstance);
    mStream->ReleaseInstance(mInstance);
    mInstance = nullptr;
    mStore->FreeRequest(mRequest);
    mStream.reset();
    cAudioStore::Destroy();
    mStore = nullptr;

    // Two parts of one format, stitched: every byte of both, one end of stream, the voice bound once.
    const std::string first = audiodata::WavePcm16(1, 150000, 550.0f);
    const std::string second = audiodata::WavePcm16(1, 20000, 660.0f);
    StreamArchive("streamfx", {{"Part_0.wav", first}, {"Part_1.wav", second}});
    Start();
    mStream->AddAsset("Part_0.wav", "streamfx");
    mStream->AddAsset("Part_1.wav", "streamfx");
    ASSERT_NE(Play(), nullptr);
    ASSERT_TRUE(DriveToEnd());
    uint32_t total = 0;
    int32_t ends = 0;
    const std::vector<tSubmitted> got = Submitted();
    for (const tSubmitted& s : got) {
        total += s.mBytes;
        ends += s.mEnd ? 1 : 0;
    }
    EXPECT_EQ(total, 300000u + 40000u);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(got.back().mEnd);
    EXPECT_EQ(Count("cAudioStreamEx::QueueNextAsset: Opening Asset = streamfx:Part_1.wav, ReqID = 21"), 1);
    EXPECT_EQ(Lines("cAudioStreamEx::ReadComplete: File Closed - Handle = "), 2);
    EXPECT_EQ(Lines("Stream starvation"), 0);
}

TEST_F(StreamPlayback, APausedRequestIsReadyButWaitsUntilResumed) {
    Write("paused.raw", Raw(300000));
    Start();
    mRequest->mIsPaused = true;
    mStream->HWSetFormat(MonoHint());
    mStream->AddAsset("paused.raw", "");
    ASSERT_NE(Play(), nullptr);
    EXPECT_FALSE(mStream->IsReady());
    ASSERT_TRUE(Drive([&] { return mStream->IsReady(); }));
    EXPECT_EQ(mInstance->mState, AUDIO_INSTANCE_WAITING);
    EXPECT_EQ(Count("cAudioStreamEx::Update - Voice Ready : ReqID = 21"), 1);
    EXPECT_EQ(Lines("Voice Started"), 0);
    EXPECT_EQ(Submitted().size(), 2u);
    mRequest->mIsPaused = false;
    mInstance->Resume();
    EXPECT_EQ(mInstance->mState, AUDIO_INSTANCE_PLAYING);
    ASSERT_TRUE(DriveToEnd());
}

TEST_F(StreamPlayback, AStopWithAReadInFlightDropsThePacketWhenItLandsAndClosesItsFile) {
    Write("stop.raw", Raw(300000));
    Start();
    mStream->HWSetFormat(MonoHint());
    mStream->AddAsset("stop.raw", "");
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(mStream->GetPacketsInUse(), 1);
    EXPECT_EQ(mStream->Stop(mInstance), 1);
    EXPECT_EQ(mInstance->mState, AUDIO_INSTANCE_IDLE);
    EXPECT_EQ(mInstance->mVoice, HW_NO_VOICE);
    EXPECT_EQ(Count("cAudioStreamEx::Stop - Marked Async Read packet to be discarded : ReqID = 21"), 1);
    EXPECT_EQ(Lines("Released loose file"), 0);
    ASSERT_TRUE(Drive([&] { return mStream->GetPacketsInUse() == 0; }));
    EXPECT_EQ(Lines("cAudioStreamEx::AsyncFileRequestComplete: Discarding packet. Handle = "), 1);
    EXPECT_EQ(Lines("cAudioStreamEx::CloseFile: Released loose file Handle = "), 1);
    EXPECT_TRUE(Submitted().empty());
    mStream->ReleaseInstance(mInstance);
    mInstance = nullptr;
}

TEST_F(StreamPlayback, AFailedReadEndsTheFileAndTheStreamDrains) {
    // The table promises more than the archive holds: the read past its end fails.
    StreamArchive("streamfx", {{"Cut.wav", audiodata::WavePcm16(1, 200000, 550.0f)}});
    const std::string path = mRoot + "streamfx.big";
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100000);
    Start();
    mStream->AddAsset("Cut.wav", "streamfx");
    ASSERT_NE(Play(), nullptr);
    ASSERT_TRUE(DriveToEnd());
    EXPECT_TRUE(mStream->HadReadError());
    EXPECT_EQ(Lines("Read failed"), 1);
    EXPECT_EQ(Lines("Stream starvation"), 0);
    EXPECT_EQ(Submitted().size(), 1u);
    mStream->Stop(mInstance);
    mStream->ReleaseInstance(mInstance);
    mInstance = nullptr;
    EXPECT_EQ(mStream->GetPacketsInUse(), 0);
}

TEST_F(StreamPlayback, TheAssetListIsLimitedAndItsFilesShareAnExtension) {
    Write("a.raw", Raw(1000));
    Start();
    for (int32_t i = 0; i < 8; ++i) mStream->AddAsset("a.raw", "streamfx");
    EXPECT_EQ(mStream->mNumAssets, 7);
    EXPECT_EQ(Count("cAudioStreamEx::AddAsset: Attempted to add too many assets!"), 1);
    mStream->mNumAssets = 0;
    mStream->AddAsset("a.wav", "streamfx");
    mStream->AddAsset("b.xma", "streamfx");
    EXPECT_EQ(Play(), nullptr);
    EXPECT_EQ(Count("cAudioStreamEx::QueuePlayback: Format mismatch for stitched Asset - streamfx:b.xma, ReqID = 21"), 1);
    EXPECT_EQ(Lines("Opening"), 0);
    mStream->mNumAssets = 0;
    mStream->AddAsset("missing.raw", "");
    EXPECT_EQ(Play(), nullptr);
    EXPECT_EQ(Count("cAudioStreamEx::QueuePlayback - Unable to queue first asset = missing.raw:, ReqID = 21"), 1);
    EXPECT_EQ(GetAudioAssetInstancePool().GetLiveCount(), 0);
}

TEST_F(StreamPlayback, LoopPointsOutsideTheFileAreDroppedAndAHeaderWithoutUsableDataEndsTheStream) {
    // A table whose loop words run past the member (and a "smpl" loop past the data): no loop, the
    // file plays once.
    StreamArchive("music", {{"Bad.wav", audiodata::WavePcm16Looped(20000, 330.0f, 4800, 900000)}});
    Start(255);
    mStream->AddAsset("Bad.wav", "music");
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(mStream->GetLoopStart(), -1);
    EXPECT_EQ(mStream->GetLoopEnd(), -1);
    EXPECT_EQ(Lines("outside the file"), 1);
    ASSERT_TRUE(DriveToEnd());
    ASSERT_EQ(Submitted().size(), 1u);
    EXPECT_EQ(Submitted()[0].mBytes, 40000u);
    EXPECT_TRUE(Submitted()[0].mEnd);
    mStream->Stop(mInstance);
    mStream->ReleaseInstance(mInstance);
    mInstance = nullptr;
    mStore->FreeRequest(mRequest);
    mStream.reset();
    cAudioStore::Destroy();
    mStore = nullptr;

    // A header whose wave data starts past everything read: no format, the stream ends, nothing plays.
    std::string header = Wave44(1, 0).substr(0, 36);
    header += "junk";
    Put32(header, 400000);
    header += std::string(400000, 'x');
    header += "data";
    Put32(header, 16);
    header += std::string(16, '\0');
    Write("far.wav", header);
    Start();
    mStream->AddAsset("far.wav", "");
    ASSERT_NE(Play(), nullptr);
    ASSERT_TRUE(DriveToEnd());
    EXPECT_TRUE(Submitted().empty());
    EXPECT_EQ(Count("cHWAudioStream::HWBindVoice - Invalid stream format!"), 1);
}

// A requested stream found only in numbered parts plays them as the stream tracks of a sound effect
// built for the request: one track per part in order, each routed to its speakers, looping with a
// looping request; the request starts paused until the parts' streams are ready, and the effect goes
// with the request.
TEST_F(StreamPlayback, AStreamFoundOnlyInItsPartsPlaysThemAsStreamTracksOfABuiltEffect) {
    StreamArchive("streamfx", {{"Whole.pcm", Raw(4096)},
                               {"Two_0.pcm", Raw(4096)},
                               {"Two_1.pcm", Raw(4096)},
                               {"Three_0.pcm", Raw(4096)},
                               {"Three_1.pcm", Raw(4096)},
                               {"Three_2.pcm", Raw(4096)},
                               {"Gap_1.pcm", Raw(4096)}});
    struct tCase {
        const char* mName;
        int32_t mLoops;
        bool mResolves;
        int32_t mParts;  // -1: a plain stream
        std::vector<std::pair<int32_t, int32_t>> mRows;  // the speakers of each part's two rows
    };
    const tCase cases[] = {
        {"Whole", 0, true, -1, {}},
        {"Two", 0, true, 2, {{0, 1}, {4, 5}}},
        {"Three", 1, true, 3, {{0, 1}, {2, 3}, {4, 5}}},
        {"Two", 1, true, 2, {{0, 1}, {4, 5}}},
        {"Gap", 0, false, 0, {}},
        {"Missing", 0, false, 0, {}},
    };
    // Room for one effect and three tracks: each case builds again only if the last one's effect went.
    ASSERT_TRUE(cSoundEffect::CreatePools(1, 3, 1, 0));
    Start();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mScope.Log().Clear();
        cAudioRequestState* request = mStore->GetRequestPool().Allocate();
        ASSERT_NE(request, nullptr);
        request->mReqID = 30;
        request->SetLoopCount(c.mLoops);
        ASSERT_TRUE(request->AddAsset(c.mName, "streamfx"));
        ASSERT_EQ(request->ResolveAssets(), c.mResolves);
        EXPECT_EQ(Lines("Cannot play the split stream"), 0);
        if (!c.mResolves) {
            EXPECT_EQ(Count(std::string("Warning: Cannot find stream ") + c.mName + " inside big file streamfx!"), 1);
        } else if (c.mParts < 0) {
            EXPECT_TRUE(request->mNeedsStream);
            EXPECT_EQ(request->GetAsset(0), nullptr);
            EXPECT_FALSE(request->mIsPaused);
        } else {
            ASSERT_NE(request->GetAsset(0), nullptr);
            ASSERT_EQ(request->GetAsset(0)->GetKind(), AUDIO_ASSET_SOUND_EFFECT);
            EXPECT_TRUE(request->mIsPaused);
            EXPECT_TRUE(request->mWaitForStream);
            auto* effect = static_cast<cSoundEffect*>(request->GetAsset(0));
            ASSERT_EQ(effect->GetTrackCount(), c.mParts);
            for (int32_t i = 0; i < c.mParts; ++i) {
                const cSfxTrack* track = effect->GetTrack(i);
                EXPECT_TRUE(track->mIsStream);
                EXPECT_EQ(std::string(track->mSample), std::string(c.mName) + "_" + std::to_string(i));
                EXPECT_EQ(std::string(track->mBigFile), "streamfx");
                EXPECT_EQ(track->mLoop, c.mLoops != 0);
                const auto* matrix = static_cast<const cSurroundMatrix*>(
                    cAudioObject::FindChildOfClass(track, cSurroundMatrix::CLASS_HASH));
                ASSERT_NE(matrix, nullptr);
                EXPECT_EQ(matrix->mRowCount, 2);
                for (int32_t row = 0; row < 2; ++row)
                    for (int32_t speaker = 0; speaker < cSurroundMatrix::SPEAKERS; ++speaker)
                        EXPECT_EQ(matrix->mLevels[row][speaker],
                                  speaker == (row == 0 ? c.mRows[i].first : c.mRows[i].second) ? 1.0f : 0.0f)
                            << i << " " << row << " " << speaker;
            }
        }
        mStore->FreeRequest(request);
        EXPECT_EQ(request->mSplitEffect, nullptr);
        for (int32_t pool = 0; pool < 2; ++pool) {
            int32_t used = -1, capacity = 0, highWater = 0;
            cSoundEffect::GetPoolFigures(pool, &used, &capacity, &highWater);
            EXPECT_EQ(used, 0) << "pool " << pool;
        }
    }
    cSoundEffect::DestroyPools();
}

}  // namespace
