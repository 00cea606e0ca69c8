// The audio store: initialisation, the bank tables and lookups, the bank messages and dumps, and
// loading and unloading over archives written into a temporary folder, with the file system of the
// system library and the audio thread's pass stepped by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/testing/inertasset.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// An asset that records what it was made from and that it was released.
class cRecordingAsset : public cInertAudioAsset {
public:
    // The name is taken by value and moved, so the asset keeps its own copy and does not depend on
    // the source that named it.
    cRecordingAsset(int32_t kind, std::string name) : cInertAudioAsset(kind), mName(std::move(name)) {}
    void Release() override;

    std::string mName;
};

// Plain globals, because RecordingCreator is a free function with no object to keep state in.
// gMade holds "name=bytes" in the order the assets were created, gReleased holds bare names in
// release order, and SetUp empties both so that one case does not see another's entries.
std::vector<std::string> gMade;
std::vector<std::string> gReleased;

void cRecordingAsset::Release() {
    // The name is copied out before the delete, since mName goes with the object.
    gReleased.push_back(mName);
    // Matches the plain new in RecordingCreator. Once Release returns, the pointer is dead and
    // must not be used again.
    delete this;
}

// Data that begins "BAD" is refused; anything else becomes an asset of its file's kind.
int32_t RecordingCreator(const tAudioAssetSource& source, cAudioAsset** asset) {
    // Built from the pointer and the stated size, not as a terminated string, so a wrong size
    // shows up as missing or extra bytes in gMade.
    const std::string bytes(static_cast<const char*>(source.mData), source.mDataSize);
    // rfind with position 0 can match only at the start, so this is a prefix test. The refusal
    // comes before the asset is made, so a refused entry leaves no trace in gMade.
    if (bytes.rfind("BAD", 0) == 0) return AudioResult::ERROR_BAD_DATA;
    // The kind comes from the file's name alone. Whatever is not a sound effect becomes a sample,
    // which covers the two kinds SetUp registers this creator for.
    const int32_t type = GetAudioFileType(source.mName);
    *asset = new cRecordingAsset(type == AUDIO_FILE_SOUND_EFFECT ? AUDIO_ASSET_SOUND_EFFECT : AUDIO_ASSET_SAMPLE,
                                 source.mName);
    // An entry "a.wav" holding "A" is recorded as "a.wav=A", so one comparison checks order, name
    // and content together.
    gMade.push_back(std::string(source.mName) + "=" + bytes);
    return AudioResult::SUCCESS;
}

// The store's answers as they arrive.
class cAnswers : public cAudioMessageHandler {
public:
    struct tAnswer {
        uint32_t mKind;
        int32_t mHash;
        int32_t mResult;
    };
    void HandleMessage(cAudioMessage& message) override {
        // A missing Result is stored as 99 and not as 0, so an answer that lacks the field cannot
        // be counted as a success.
        mAnswers.push_back({message.GetKind(), message.GetInt("AssetHash", 0), message.GetInt("Result", 99)});
    }
    // Counts the answers that match both kind and result. It goes through the whole record, so it
    // tells how many came in all since the record was last cleared.
    int32_t Count(uint32_t kind, int32_t result) const {
        int32_t count = 0;
        for (const tAnswer& answer : mAnswers) count += answer.mKind == kind && answer.mResult == result ? 1 : 0;
        return count;
    }
    std::vector<tAnswer> mAnswers;
};

using tEntries = std::vector<std::pair<std::string, std::string>>;

// Writes an archive of the entries at the path and returns the finished file's bytes. Those bytes
// let a case put one archive inside another, or copy it over a different file.
std::string Archive(const std::string& path, const tEntries& entries) {
    // These pointers lead into the strings of entries, which outlive the writer because the caller
    // holds them for the whole call.
    std::vector<const char*> names;
    for (const auto& entry : entries) names.push_back(entry.first.c_str());
    // The names are all declared up front, and the loop below then gives each declared name its
    // data in the same order.
    tBigFileConstruction* writer = BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(names.size()), names.data());
    EXPECT_NE(writer, nullptr);
    for (const auto& entry : entries)
        EXPECT_TRUE(AddDataToBigFile(writer, entry.first.c_str(), static_cast<int32_t>(entry.second.size()),
                                     entry.second.data(), 16, BIG_FILE_COMPRESSION_NONE));
    EXPECT_TRUE(EndBigFileConstruction(writer, nullptr));
    // Read back only after the construction has ended, when the file on disk is complete.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The smallest store the cases share: one bank, number 0, with room for 16 assets, on the main
// audio heap and with no archive limit. Both pool sizes are 8, a power of two, so no rounding
// warning reaches the log.
tAudioStoreInit SmallInit() {
    tAudioStoreInit init;
    init.mMaxAssetInstances = 8;
    init.mMaxLoadRequests = 8;
    // With this flag the archive's name is part of an asset's hash, so equally named entries of
    // two archives have different hashes. That is why most lookups below pass an archive to Hash.
    init.mFlags = AUDIO_STORE_FLAG_ARCHIVE_IN_HASH;
    init.AddBank(0, "", 16, 0, 0, 0);
    return init;
}

// A main audio heap of its own for a case, taken back at its end.
class tAudioHeap {
public:
    // 1 << 20 is 1,048,576 bytes. The case with the huge entry relies on this size, as its 2 MB
    // entry must not fit.
    static constexpr size_t SIZE = 1 << 20;
    // aligned_alloc wants a size that is a multiple of the alignment, which holds here: 1,048,576
    // is 64 times 16,384. Keep that true if SIZE changes.
    tAudioHeap() : mBuffer(std::aligned_alloc(64, SIZE)) {
        mIndex = cMemSystem::RegisterHeap(mBuffer, SIZE, "Audio test heap", 0);
        SetAudioHeap(mIndex);
    }
    ~tAudioHeap() {
        // The store goes before its heap.
        cAudioStore::Destroy();
        // The main audio heap is set back to 0 before this heap is unregistered, so the setting
        // does not name an index that is gone. The memory itself is freed last.
        SetAudioHeap(0);
        cMemSystem::UnregisterHeap(mIndex);
        std::free(mBuffer);
    }

private:
    void* mBuffer;
    int32_t mIndex = 0;
};

// The fixture behind every case: an audio thread the test steps by hand, a store, and a handler
// that collects the store's answers. SetUp creates the store without initialising it, so a case
// calls Start, or Init itself when it needs no messages posted through the thread.
class AudioStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        gMade.clear();
        gReleased.clear();
        // The queue must exist before the thread starts and before the cases post to it.
        ASSERT_TRUE(mThread.InitQueue(64));
        mThread.Start();
        mStore = cAudioStore::Create();
        ASSERT_NE(mStore, nullptr);
        mThread.SetStore(mStore);
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, RecordingCreator);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, RecordingCreator);
        // Registered so that its token can be sent as the ResponseHandler of loads and unloads.
        // Without that the answers would not reach mAnswers.
        mThread.RegisterHandler(&mAnswers);
    }
    void TearDown() override {
        mThread.UnregisterHandler(&mAnswers);
        SetAudioAssetCreator(AUDIO_FILE_SOUND_EFFECT, nullptr);
        SetAudioAssetCreator(AUDIO_FILE_SAMPLE, nullptr);
        // A case with a tAudioHeap has destroyed the store by now, as its locals go before
        // TearDown runs. mStore then points at nothing valid, so the instance is asked first and
        // mStore is used only if a store is left.
        if (cAudioStore::Instance() != nullptr) mThread.UnregisterHandler(mStore);
        // The thread lets go of the store before the store is destroyed, so it does not keep a
        // pointer to a dead object.
        mThread.SetStore(nullptr);
        cAudioStore::Destroy();
        // The file system is shut down after the store that reads through it, and only if Start
        // created one.
        if (mFiles) cFileSystem::Shutdown();
    }
    // A store over the temporary folder, with the file system when loads are read.
    void Start(tAudioStoreInit init, bool files = true) {
        if (files) {
            // The ASSERT macros return from the function they are in, which is why the helpers
            // that use them are void.
            ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
            mFiles = true;
        }
        // mRootPath is a bare pointer, so the text is held in a member. The temporary made by
        // joining path and separator would be gone after this statement.
        mRoot = mFolder.Path() + "/";
        init.mRootPath = mRoot.c_str();
        ASSERT_TRUE(mStore->Init(init));
        // Registered only after Init has succeeded, so no posted message reaches a store without
        // its tables.
        mThread.RegisterHandler(mStore);
    }
    // A new store over the same folder and file system, with nothing answered yet.
    void Restart(const tAudioStoreInit& init) {
        // The old store is taken off the thread in two steps, as handler and as store, before it
        // is destroyed. The new one is given to the thread here and registered as a handler inside
        // Start.
        mThread.UnregisterHandler(mStore);
        mThread.SetStore(nullptr);
        cAudioStore::Destroy();
        mStore = cAudioStore::Create();
        mThread.SetStore(mStore);
        mAnswers.mAnswers.clear();
        // The file system is created only if there is none yet. In a loop of three restarts the
        // first passes true and creates it, and the other two pass false and share it.
        Start(init, !mFiles);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a load can ask for it.
        std::ofstream(mFolder.File(name), std::ios::binary) << bytes;
    }
    void Bank(const std::string& name, const tEntries& entries) { Archive(mFolder.File(name), entries); }
    // A posted message waits in the queue until the thread's pass dispatches it. Cases that need
    // the effect at once call the store's HandleMessage directly instead.
    void Post(const cAudioMessage& message) { PostToHandler(message, mStore->GetToken()); }
    // Posts a load that answers to mAnswers. Nothing happens until the case pumps, so several
    // calls in a row reach the store in one pass and in this order.
    void Load(const char* name, int32_t bank = 0, int32_t refs = 1, bool force = false) {
        cAudioMessage load(AUDIOMSG_LOAD_ASSET);
        load.SetString("AssetName", name);
        load.SetInt("BankId", bank);
        load.SetInt("RefCount", refs);
        load.SetInt("ResponseHandler", mAnswers.GetToken());
        // The field is added only when asked for, so ordinary loads also cover a message that does
        // not carry it.
        if (force) load.SetBool("ForceReload", true);
        Post(load);
    }
    void Unload(const char* name, int32_t bank = 0, int32_t refs = 1) {
        cAudioMessage unload(AUDIOMSG_UNLOAD_ASSET);
        unload.SetString("AssetName", name);
        unload.SetInt("BankId", bank);
        unload.SetInt("RefCount", refs);
        unload.SetInt("ResponseHandler", mAnswers.GetToken());
        Post(unload);
    }
    // Steps the thread's pass until the condition holds (the reads finish on the file system's thread).
    bool PumpUntil(const std::function<bool()>& done) {
        // Bounds the wait: 20,000 passes with a sleep of about 1 ms each come to some twenty
        // seconds, after which the case fails instead of hanging.
        for (int32_t i = 0; i < 20000; ++i) {
            mThread.RunPass();
            // Tested after the pass, so at least one pass runs even if the condition held
            // beforehand.
            if (done()) return true;
            SleepMs(1, false);
        }
        return false;
    }
    // The count is the total since the record was last cleared, not the number of new answers. A
    // case therefore asks for 1, then 2, then 3 as it goes on.
    bool PumpAnswers(size_t count) {
        return PumpUntil([&] { return mAnswers.mAnswers.size() >= count; });
    }
    int32_t Hash(const char* name, const char* archive = nullptr) const { return mStore->HashAssetName(name, archive); }
    int32_t Listed(int32_t list) const { return mStore->GetLoadList(list).GetCount(); }

    // Declared first and so destroyed last: members go in reverse order, and the messaging
    // outlives the thread and the answer handler below it.
    cAudioMessagingScope mScope;
    testsupport::cTempFolder mFolder;
    cAudioThread mThread;
    cAudioStore* mStore = nullptr;
    cAnswers mAnswers;
    std::string mRoot;
    bool mFiles = false;
};

}  // namespace

// Covers what Init makes of its settings: rounded pools, a clamped number of banks, and the heap
// each bank ends up with. The bank messages follow on the same store, because they depend on which
// banks have heaps.
TEST_F(AudioStoreTest, InitialisationRoundsPoolsClampsBanksAndMakesTheBanksHeaps) {
    struct tCase {
        int32_t mInstances;
        int32_t mPool;
        bool mWarned;
    };
    // 100 goes down to 64, the largest power of two not above it, and 128 stays as it is without a
    // warning. 0 has no power of two below it and becomes 1, with the warning.
    for (const tCase& c : {tCase{100, 64, true}, tCase{128, 128, false}, tCase{0, 1, true}}) {
        cAudioStore::Destroy();
        mStore = cAudioStore::Create();
        // The warning is counted per round, so the lines of the round before must go first.
        mScope.Log().Clear();
        tAudioStoreInit init;
        init.mMaxAssetInstances = c.mInstances;
        ASSERT_TRUE(mStore->Init(init));
        tAudioPoolFigures figures[cAudioStore::NUM_DUMPED_POOLS];
        ASSERT_EQ(mStore->GetPoolFigures(figures, cAudioStore::NUM_DUMPED_POOLS), cAudioStore::NUM_DUMPED_POOLS);
        // The figures come in a fixed order. The name is checked so that a change of order fails
        // here and not as a puzzling capacity below.
        EXPECT_STREQ(figures[6].mName, "mAssetInstancePool");
        EXPECT_EQ(figures[6].mCapacity, c.mPool) << c.mInstances;
        // The string pool follows the rounded size, not the given one: three strings for each
        // instance, so 100 asked for gives 3 * 64 = 192.
        EXPECT_EQ(GetStringPool()->GetCount(), 3 * c.mPool);
        EXPECT_EQ(mScope.Log().CountOf("Warning: init.mMaxAssetInstances is not a power of 2.  Rounding down."),
                  c.mWarned ? 1 : 0);
    }
    // The number of banks is kept between 1 and 10: 0 becomes 1, 12 becomes 10, and 3 is left
    // alone.
    for (auto [given, used] : {std::pair{0, 1}, std::pair{12, 10}, std::pair{3, 3}}) {
        cAudioStore::Destroy();
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mNumBanks = given;
        ASSERT_TRUE(mStore->Init(init));
        EXPECT_EQ(mStore->GetNumBanks(), used) << given;
    }
    // Heaps: the main audio heap, none, a sub-heap of its own, and one that cannot be had.
    cAudioStore::Destroy();
    tAudioHeap heap;
    mStore = cAudioStore::Create();
    mScope.Log().Clear();
    tAudioStoreInit init;
    // AddBank returns the number of banks the settings now span, the highest number plus one. Bank
    // 2 gives 3 although bank 1 is not filled in yet, and bank 10 is out of range and gives 0.
    EXPECT_EQ(init.AddBank(0, "Zero", 4, 0, 0, 0), 1);
    // A heap size of -1 asks for no heap, so the bank's index is -1 further down. The negative
    // archive limit is stored as 0.
    EXPECT_EQ(init.AddBank(2, "None", 4, -1, -3, 1), 3);
    EXPECT_EQ(init.AddBank(3, "Own Heap", 4, 64 * 1024, 2, 1), 4);
    EXPECT_EQ(init.AddBank(10, "Ignored", 4, 0, 0, 0), 0);
    // About 2 GB from a 1 MB main heap cannot be had, so the bank falls back to the main heap with
    // an error line and Init still succeeds. Bank 1 fills a gap, so the count stays 4.
    init.AddBank(1, "Too big", 4, 0x7FFFFFF0, 0, 0);
    init.mFlags = 5;
    ASSERT_TRUE(mStore->Init(init));
    EXPECT_EQ(mStore->GetNumBanks(), 4);
    EXPECT_EQ(mStore->GetFlags(), 5u);
    EXPECT_EQ(mStore->GetBankHeapIndex(0), GetAudioHeap());
    EXPECT_EQ(mStore->GetBankHeapIndex(1), GetAudioHeap());
    EXPECT_EQ(mStore->GetBankHeapIndex(2), -1);
    EXPECT_EQ(mStore->GetBankArchiveLimit(2), 0);
    const int32_t own = mStore->GetBankHeapIndex(3);
    // The index must differ from the main heap's for the dump and message checks below to mean
    // anything; the name shows that it is the bank's own.
    EXPECT_GT(own, 0);
    EXPECT_STREQ(cMemSystem::GetHeapName(own), "Own Heap");
    EXPECT_EQ(mStore->GetBankHeapIndex(10), -1);
    EXPECT_EQ(mScope.Log().CountOf("Storage: Bank 0 is using the main audio heap."), 1);
    EXPECT_EQ(mScope.Log().CountOf("Storage: Bank 3 is using a heap of size 64KB."), 1);
    EXPECT_EQ(mScope.Log().CountOf("Storage Error: Could not create sub-heap for bank 1; using main audio heap."), 1);
    // Only the bank with a heap of its own is dumped.
    mScope.Log().Clear();
    mStore->DumpBankMemory();
    const std::vector<std::string> lines = mScope.Log().Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the line is compared, since the free amount depends on how much the heap
    // spends on its own bookkeeping.
    EXPECT_EQ(lines[0].rfind("Audio Bank 3 Memory : Size = 65536, Total Free = ", 0), 0u) << lines[0];
    // The bank messages: an invalid bank is said, a bank with its own heap keeps it, 523 is logged.
    mScope.Log().Clear();
    cAudioMessage setHeap(AUDIOMSG_SET_BANK_HEAP);
    setHeap.SetInt("BankId", 12);
    setHeap.SetInt("HeapIndex", 7);
    // Handed straight to the store, so its effect can be checked on the next line without a pass
    // of the thread.
    mStore->HandleMessage(setHeap);
    EXPECT_EQ(mScope.Log().CountOf("Storage: Invalid Bank ID (12) for setting heap index"), 1);
    cAudioMessage ownHeap(AUDIOMSG_SET_BANK_HEAP);
    ownHeap.SetInt("BankId", 3);
    ownHeap.SetInt("HeapIndex", 7);
    mStore->HandleMessage(ownHeap);
    EXPECT_EQ(mStore->GetBankHeapIndex(3), own);
    cAudioMessage noHeap(AUDIOMSG_SET_BANK_HEAP);
    noHeap.SetInt("BankId", 2);
    noHeap.SetInt("HeapIndex", 7);
    // Bank 2 was set up without a heap, so it takes the index from the message, where bank 3 above
    // kept its own.
    mStore->HandleMessage(noHeap);
    EXPECT_EQ(mStore->GetBankHeapIndex(2), 7);
    cAudioMessage temp(AUDIOMSG_SET_STREAMING_TEMP_HEAP);
    temp.SetInt("HeapIndex", 4);
    mStore->HandleMessage(temp);
    EXPECT_EQ(mStore->GetStreamingTempHeap(), 4);
    EXPECT_EQ(mScope.Log().CountOf("Audio Store set StreamingSystemTempHeapIndex = 4."), 1);
    cAudioMessage defer(AUDIOMSG_SET_UNLOAD_DEFER);
    defer.SetBool("UnloadDeferOn", true);
    mStore->HandleMessage(defer);
    EXPECT_TRUE(mStore->IsUnloadDeferOn());
}

TEST_F(AudioStoreTest, TheRootPathEndsInASeparatorAndIsCut) {
    struct tCase {
        std::string mGiven;
        std::string mKept;
    };
    // Longer than the store keeps: the result is 126 characters and the separator, 127 in all. The
    // cut leaves room for the separator, so even a shortened path ends in one.
    const std::string longPath(200, 'p');
    // A separator is added only where none is there, and a backslash counts as one, so the third
    // path comes back unchanged.
    for (const tCase& c : {tCase{"data/audio", "data/audio/"}, tCase{"data/audio/", "data/audio/"},
                           tCase{"data\\audio\\", "data\\audio\\"}, tCase{longPath, std::string(126, 'p') + "/"}}) {
        cAudioStore::Destroy();
        mStore = cAudioStore::Create();
        tAudioStoreInit init;
        init.mRootPath = c.mGiven.c_str();
        ASSERT_TRUE(mStore->Init(init));
        EXPECT_EQ(std::string(mStore->GetRootPath()), c.mKept);
    }
}

TEST_F(AudioStoreTest, AssetHashesNormaliseTheNameAndTextsAndPathsSplit) {
    // No file system is needed, since only names are hashed and split here.
    Start(SmallInit(), false);
    struct tCase {
        const char* mName;
        const char* mArchive;
        const char* mText;
    };
    // The table shows the rules one by one. An archive gets ".big" if it has no extension, ".Wav"
    // becomes ".wav" but ".WAV" stays, and a name without an extension gets ".sfx". The dot in
    // "dir.x/Hit" belongs to the folder and does not count as an extension.
    for (const tCase& c : {tCase{"GrainCrowd_Med01.Wav", "crowd", "crowd.big/GrainCrowd_Med01.wav"},
                           tCase{"GrainCrowd_Med01.wav", "crowd.big", "crowd.big/GrainCrowd_Med01.wav"},
                           tCase{"Tone.WAV", "fx", "fx.big/Tone.WAV"}, tCase{"Hit", "fx.big", "fx.big/Hit.sfx"},
                           tCase{"Hit", nullptr, "Hit.sfx"}, tCase{"dir.x/Hit", nullptr, "dir.x/Hit.sfx"}})
        EXPECT_EQ(Hash(c.mName, c.mArchive), static_cast<int32_t>(HashName(c.mText))) << c.mText;
    cAudioStore::Destroy();
    mStore = cAudioStore::Create();
    ASSERT_TRUE(mStore->Init(tAudioStoreInit()));  // no archive prefix without flag bit 0
    EXPECT_EQ(Hash("Tone.Wav", "crowd"), static_cast<int32_t>(HashName("Tone.wav")));
    // No text at all and an empty text give different values, -1 and 0, so a caller can tell them
    // apart.
    EXPECT_EQ(HashAudioText(nullptr, 0), -1);
    EXPECT_EQ(HashAudioText("", 0), 0);
    // The length cuts the text: only "abc" of "abcdef" is hashed.
    EXPECT_EQ(HashAudioText("abcdef", 3), static_cast<int32_t>(HashName("abc")));

    struct tSplit {
        const char* mPath;
        int32_t mResult;
        const char* mFile;
        const char* mFolder;
    };
    // The split is at the last separator. Buffers of four hold three characters and the
    // terminator, so "longfilename" becomes "lon" and "folder" becomes "fol", and the cut still
    // counts as success. "/x" has an empty folder before its separator and is refused.
    for (const tSplit& c : {tSplit{"a/b/c", 0, "c", "a/b"}, tSplit{"c", 0, "c", ""},
                            tSplit{"/x", AudioResult::ERROR_BAD_PARAMETERS, "", ""},
                            tSplit{"folder/longfilename", 0, "lon", "fol"}}) {
        // Filled beforehand, so the empty strings expected for "/x" prove that a refused split
        // clears both buffers.
        char file[4] = "zz";
        char folder[4] = "zz";
        EXPECT_EQ(SplitAssetPath(c.mPath, file, 4, folder, 4), c.mResult) << c.mPath;
        EXPECT_STREQ(file, c.mFile);
        EXPECT_STREQ(folder, c.mFolder);
    }
    char file[8] = "zz";
    // A missing folder buffer refuses the split, yet the file buffer that was given is still
    // emptied.
    EXPECT_EQ(SplitAssetPath("a/b", file, 8, nullptr, 8), AudioResult::ERROR_BAD_PARAMETERS);
    EXPECT_STREQ(file, "");
    EXPECT_EQ(SplitAssetPath("a/b", file, 0, file, 8), AudioResult::ERROR_BAD_PARAMETERS);
}

TEST_F(AudioStoreTest, LookupsSearchTheBanksInOrderAndRefuseWhatIsNotThere) {
    tAudioStoreInit init = SmallInit();
    // Banks 3 and 5 leave 1, 2 and 4 unused in between, which the loop over wrong banks needs.
    init.AddBank(3, "", 4, 0, 0, 0);
    init.AddBank(5, "", 4, 0, 0, 0);
    Start(init);
    Bank("three.big", {{"shared.wav", "3"}, {"only3.wav", "3b"}});
    Bank("five.big", {{"shared.wav", "5"}});
    Load("three.big", 3);
    Load("five.big", 5);
    ASSERT_TRUE(PumpAnswers(2));
    const int32_t shared3 = Hash("shared.wav", "three.big");
    const int32_t shared5 = Hash("shared.wav", "five.big");
    ASSERT_NE(mStore->GetAsset(3, shared3), nullptr);
    // The archive is part of the name's hash: give both the same hash to find the first bank's.
    cAudioAsset* five = mStore->GetAsset(5, shared5);
    ASSERT_NE(five, nullptr);
    // The bank is passed both ways: TRY_ALL goes in, and the bank that holds the hash comes out.
    int32_t bank = TRY_ALL;
    EXPECT_EQ(mStore->FindAsset(shared5, &bank), five);
    EXPECT_EQ(bank, 5);
    EXPECT_EQ(mStore->FindAssetIndexByName(3, "only3.wav", "three.big"), mStore->FindAssetIndex(3, Hash("only3.wav", "three.big")));
    EXPECT_GE(mStore->FindAssetIndexByName(3, "only3.wav", "three.big"), 0);
    // -2 is negative without being TRY_ALL, 1 lies in a gap between the banks, 6 is just past the
    // last bank, and 10 and 12 are beyond the most a store can have.
    for (int32_t wrong : {-2, 1, 6, 10, 12}) {
        // A copy, because FindAsset takes a pointer it can write through, and the value is needed
        // again on the following lines.
        int32_t b = wrong;
        EXPECT_EQ(mStore->FindAsset(shared3, &b), nullptr) << wrong;
        EXPECT_EQ(mStore->GetAssetAt(wrong, 0), nullptr);
    }
    EXPECT_EQ(mStore->GetAssetAt(3, -1), nullptr);
    // The bank holds two assets, so index 2 is the first one past the end although the bank has
    // room for four.
    EXPECT_EQ(mStore->GetAssetAt(3, 2), nullptr);
    EXPECT_NE(mStore->GetAssetAt(3, 1), nullptr);
    EXPECT_EQ(mStore->GetAsset(3, 12345), nullptr);
    // The entries are in hash order after the load's sort.
    EXPECT_LT(static_cast<int64_t>(mStore->GetAssetAt(3, 0)->GetAssetHash()),
              static_cast<int64_t>(mStore->GetAssetAt(3, 1)->GetAssetHash()));
}

TEST_F(AudioStoreTest, FindAssetAcrossBanksReturnsTheFirstBankThatHoldsTheHash) {
    tAudioStoreInit init = SmallInit();
    init.mFlags = 0;  // the hash is the name's alone, so both banks hold the same hash
    init.AddBank(3, "", 4, 0, 0, 0);
    init.AddBank(5, "", 4, 0, 0, 0);
    Start(init);
    Bank("three.big", {{"shared.wav", "3"}});
    Bank("five.big", {{"shared.wav", "5"}});
    // Bank 5 is loaded first on purpose. Finding bank 3 then shows that the search goes by bank
    // number and not by the order of loading.
    Load("five.big", 5);
    Load("three.big", 3);
    ASSERT_TRUE(PumpAnswers(2));
    const int32_t hash = Hash("shared.wav");
    int32_t bank = TRY_ALL;
    cAudioAsset* found = mStore->FindAsset(hash, &bank);
    EXPECT_EQ(bank, 3);
    EXPECT_EQ(found, mStore->GetAsset(3, hash));
    EXPECT_NE(found, mStore->GetAsset(5, hash));
}

TEST_F(AudioStoreTest, TwoLoadsOfOneAssetReadOnceAndBothHandlersAreAnswered) {
    Start(SmallInit());
    Bank("fx.big", {{"a.wav", "A"}, {"b.sfx", "B"}});
    cAnswers second;
    mThread.RegisterHandler(&second);
    // Neither message is dispatched before the first pass, so the second load meets a request for
    // the same archive that is still under way and joins it: 1 + 2 = 3 references on one read.
    Load("fx.big");
    // Built by hand because Load names mAnswers as the handler. It carries no BankId, and the load
    // goes to bank 0.
    cAudioMessage again(AUDIOMSG_LOAD_ASSET);
    again.SetString("AssetName", "fx.big");
    again.SetInt("RefCount", 2);
    again.SetInt("ResponseHandler", second.GetToken());
    Post(again);
    ASSERT_TRUE(PumpUntil([&] { return !mAnswers.mAnswers.empty() && !second.mAnswers.empty(); }));
    // One pass more after both have answered, so that a surplus answer would arrive and break the
    // counts below.
    mThread.RunPass();
    EXPECT_EQ(mAnswers.Count(AUDIOMSG_LOAD_ANSWER, 0), 1);
    EXPECT_EQ(second.Count(AUDIOMSG_LOAD_ANSWER, 0), 1);
    EXPECT_EQ(gMade, (std::vector<std::string>{"a.wav=A", "b.sfx=B"}));
    EXPECT_EQ(mStore->GetBankAssetCount(0), 2);
    EXPECT_EQ(mScope.Log().CountOf("Storage: 2/2 assets loaded from fx.big (3 refs)."), 1);
    // Loaded: a third load is answered at once and reads nothing.
    Load("fx.big");
    // The answer count is 2 for this handler, its first load and this one. The reference it adds
    // brings the archive from 3 to 4.
    ASSERT_TRUE(PumpAnswers(2));
    EXPECT_EQ(mScope.Log().CountOf("Storage: fx.big already loaded (4 refs)."), 1);
    EXPECT_EQ(gMade.size(), 2u);
    // Three of four references go; the last unloads the assets.
    Unload("fx.big", 0, 3);
    // 4 - 3 leaves 1 reference, so the unload succeeds, yet no asset is released.
    ASSERT_TRUE(PumpAnswers(3));
    EXPECT_EQ(mScope.Log().CountOf("Storage: Unloading fx.big from bank 0 (1 refs remaining)."), 1);
    EXPECT_TRUE(gReleased.empty());
    // One more than is held: the excess is said and the bank emptied.
    Unload("fx.big", 0, 2);
    // One reference is held and two are given back: one is used up, the other is the excess named
    // in the log, and the answer is still a success.
    ASSERT_TRUE(PumpAnswers(4));
    EXPECT_EQ(mScope.Log().CountOf("Storage Warning: 1 excess unload requests ignored for fx.big from bank 0."), 1);
    EXPECT_EQ(mScope.Log().CountOf("Storage: Unloading fx.big from bank 0 removed 2 assets."), 1);
    EXPECT_EQ(gReleased.size(), 2u);
    EXPECT_EQ(mStore->GetBankAssetCount(0), 0);
    EXPECT_EQ(mAnswers.Count(AUDIOMSG_UNLOAD_ANSWER, 0), 2);
    // Gone: an unload now finds nothing.
    Unload("fx.big");
    ASSERT_TRUE(PumpAnswers(5));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_DATA_NOT_FOUND);
    EXPECT_EQ(mScope.Log().CountOf("Storage: Could not find asset for unload: fx.big (-7)"), 1);
    // All three lists are summed, so a request left behind in whichever state would show.
    EXPECT_EQ(Listed(AUDIO_LOAD_LIST_LOADED) + Listed(AUDIO_LOAD_LIST_LOADING) + Listed(AUDIO_LOAD_LIST_PENDING), 0);
    // second is a local of this case and must be off the thread before it goes out of scope.
    mThread.UnregisterHandler(&second);
}

TEST_F(AudioStoreTest, AForcedReloadReadsAgainAndAPendingUnloadCancelsItsHandlers) {
    Start(SmallInit());
    Bank("one.big", {{"x.wav", "1"}});
    Bank("two.big", {{"y.wav", "2"}});
    Load("one.big");
    ASSERT_TRUE(PumpAnswers(1));
    // Archive builds the new contents in tmp.big and returns its bytes, which then replace one.big
    // on disk. tmp.big stays behind as an archive of its own and is the first load of the second
    // half.
    Write("one.big", Archive(mFolder.File("tmp.big"), {{"x.wav", "new"}}));
    Load("one.big", 0, 1, true);
    // Without the force flag this load would be answered as already loaded. With it the file is
    // read again, the new asset is made, and the old x.wav is released.
    ASSERT_TRUE(PumpAnswers(2));
    EXPECT_EQ(gMade, (std::vector<std::string>{"x.wav=1", "x.wav=new"}));
    EXPECT_EQ(gReleased, (std::vector<std::string>{"x.wav"}));
    // With one read at a time, a second archive waits pending while the first is read.
    Load("tmp.big");
    Load("two.big");
    // Posted before any pass, so the unload finds two.big still pending. It is dropped without
    // being read, and its load is answered as cancelled.
    Unload("two.big");
    ASSERT_TRUE(PumpUntil([&] { return mAnswers.Count(AUDIOMSG_LOAD_ANSWER, AudioResult::ERROR_REQUEST_CANCELLED) == 1; }));
    // Three successes: one.big, its forced reload, and tmp.big, which the cancelling did not
    // touch.
    ASSERT_TRUE(PumpUntil([&] { return mAnswers.Count(AUDIOMSG_LOAD_ANSWER, 0) == 3; }));
    EXPECT_EQ(mStore->GetAsset(0, Hash("y.wav", "two.big")), nullptr);
    EXPECT_EQ(Listed(AUDIO_LOAD_LIST_PENDING), 0);
}

TEST_F(AudioStoreTest, ArchiveLimitsEvictRefuseOrAreNotImplemented) {
    struct tCase {
        int32_t mPolicy;
        int32_t mResult;
        bool mEvicted;
    };
    // The bank takes two archives, and the policy decides about the third. 1 removes a.big to make
    // room, 0 refuses the new archive and keeps the old ones, and 7 is no known policy.
    for (const tCase& c : {tCase{1, 0, true}, tCase{0, AudioResult::ERROR_RESOURCE_EXHAUSTED, false},
                           tCase{7, AudioResult::ERROR_NOT_IMPLEMENTED, false}}) {
        tAudioStoreInit init = SmallInit();
        init.AddBank(4, "", 8, 0, 2, c.mPolicy);
        // Each round needs a fresh store because the policy is fixed at Init. Restart also clears
        // the answers, so the counts below begin at 0 again.
        Restart(init);
        Bank("a.big", {{"a.wav", "a"}});
        Bank("b.big", {{"b.wav", "b"}});
        Bank("c.big", {{"c.wav", "c"}});
        Load("a.big", 4);
        Load("b.big", 4);
        ASSERT_TRUE(PumpAnswers(2));
        Load("c.big", 4);
        ASSERT_TRUE(PumpAnswers(3));
        EXPECT_EQ(mAnswers.mAnswers.back().mResult, c.mResult) << c.mPolicy;
        // Evicting a.big and taking c.big go together, so the same flag is expected of both
        // checks.
        EXPECT_EQ(mStore->GetAsset(4, Hash("a.wav", "a.big")) == nullptr, c.mEvicted) << c.mPolicy;
        EXPECT_EQ(mStore->GetAsset(4, Hash("c.wav", "c.big")) != nullptr, c.mEvicted) << c.mPolicy;
        if (c.mPolicy == 0) {
            // Tested only in the round with policy 0, so the expected count is 1 although the log
            // is not cleared between rounds.
            EXPECT_EQ(mScope.Log().CountOf("Storage Warning: Max banks reached for bank 4.  Cannot load c.big.\n"), 1);
        }
    }
}

TEST_F(AudioStoreTest, ABadEntryFailsAloneAndBadArchivesAndBanksRegisterNothing) {
    tAudioStoreInit init = SmallInit();
    Start(init);
    // One entry the creator accepts, one it refuses for its "BAD" start, and one whose extension
    // belongs to no asset type and so reaches no creator.
    Bank("mixed.big", {{"good.wav", "ok"}, {"bad.wav", "BAD"}, {"what.txt", "?"}});
    // Nested five deep: the innermost level is beyond the bound.
    std::string inner = Archive(mFolder.File("n0.big"), {{"deep.wav", "deep"}});
    // Each turn wraps the archive of the turn before as its only entry. n3.big is thus four
    // archives deep and n4.big five, and in both the innermost archive carries the name
    // level1.big, which is why the log line names that one.
    for (int32_t level = 1; level <= 4; ++level) {
        Write("level.big", inner);
        inner = Archive(mFolder.File("n" + std::to_string(level) + ".big"), {{"level" + std::to_string(level) + ".big", inner}});
    }
    Write("notanarchive.big", "this is not an archive at all");
    Load("mixed.big");
    ASSERT_TRUE(PumpAnswers(1));
    // One failed entry is enough to make the whole load answer with an error, though good.wav
    // stays registered and can be looked up.
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_BAD_DATA);
    EXPECT_EQ(mScope.Log().CountOf("Storage: 1/3 assets loaded from mixed.big (1 refs)."), 1);
    EXPECT_EQ(mScope.Log().CountOf("Storage Error: Unknown asset type for file: what.txt"), 1);
    EXPECT_EQ(mScope.Log().CountOf("Storage Error: Asset mixed.big/bad.wav failed to load."), 1);
    EXPECT_NE(mStore->GetAsset(0, Hash("good.wav", "mixed.big")), nullptr);
    Load("n3.big");  // four archives deep: registered
    ASSERT_TRUE(PumpAnswers(2));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, 0);
    Load("n4.big");  // five: the innermost is refused
    ASSERT_TRUE(PumpAnswers(3));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_BAD_DATA);
    EXPECT_EQ(mScope.Log().CountOf("Storage Error: level1.big is nested deeper than 4 archives."), 1);
    Load("notanarchive.big");
    ASSERT_TRUE(PumpAnswers(4));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_BAD_DATA);
    // A bank the store does not have: refused, nothing read.
    const size_t made = gMade.size();
    // The store has only bank 0. The comparison with the count taken before shows that the load
    // was refused before an asset was made.
    Load("mixed.big", 7);
    ASSERT_TRUE(PumpAnswers(5));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_BAD_PARAMETERS);
    EXPECT_EQ(gMade.size(), made);
    // A missing file fails, its request goes, and a later unload finds nothing.
    Load("missing.big");
    ASSERT_TRUE(PumpAnswers(6));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_BAD_DATA);
    Unload("missing.big");
    ASSERT_TRUE(PumpAnswers(7));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_DATA_NOT_FOUND);
    EXPECT_EQ(Listed(AUDIO_LOAD_LIST_LOADING), 0);
    // A failed load must give its place back. If it did not, later loads would wait for a read
    // that has already ended.
    EXPECT_EQ(mStore->GetLoadsInFlight(), 0);
}

TEST_F(AudioStoreTest, WithoutACreatorAKindIsNotImplementedAndSaysSo) {
    Start(SmallInit());
    // Taken away again after SetUp installed it. Clearing it a second time in TearDown changes
    // nothing.
    SetAudioAssetCreator(AUDIO_FILE_SAMPLE, nullptr);
    // A loose file, not an archive. The store treats it as holding itself, so the log names
    // lone.wav on both sides of the slash, and the four bytes of "RIFF" give 4/4.
    Write("lone.wav", "RIFF");
    Load("lone.wav");
    ASSERT_TRUE(PumpAnswers(1));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_NOT_IMPLEMENTED);
    EXPECT_EQ(mScope.Log().CountOf("Storage Error: Loading asset lone.wav/lone.wav (4/4 bytes). ERROR = -3\n"), 1);
}

TEST_F(AudioStoreTest, AFullUnresolvedListIsResolvedBeforeItOverflows) {
    tAudioStoreInit init = SmallInit();
    // Room for two unresolved sound effects against five in the archive, so the list fills twice
    // before the last one arrives.
    init.mMaxUnresolvedSfx = 2;
    Start(init);
    Bank("effects.big", {{"a.sfx", "a"}, {"b.sfx", "b"}, {"c.sfx", "c"}, {"d.sfx", "d"}, {"e.sfx", "e"}});
    Load("effects.big");
    ASSERT_TRUE(PumpAnswers(1));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, 0);
    EXPECT_EQ(mStore->GetBankAssetCount(0), 5);
    // The first, the middle and the last entry are looked up, one from before each filling of the
    // list and one after.
    for (const char* name : {"a.sfx", "c.sfx", "e.sfx"}) EXPECT_NE(mStore->GetAsset(0, Hash(name, "effects.big")), nullptr);
}

TEST_F(AudioStoreTest, AWaitingLoadIsPromotedAsItAgesAndAStaleCompletionIsDropped) {
    Start(SmallInit());
    Bank("slow.big", {{"s.wav", "s"}});
    Load("slow.big");
    mThread.DispatchBatched();  // the load starts; its completion is not taken yet
    ASSERT_EQ(Listed(AUDIO_LOAD_LIST_LOADING), 1);
    // The pointer stays good for the checks below because the request remains in the loading list
    // until its completion is taken, and no pass runs in between.
    const cAudioLoadRequest* request = mStore->GetLoadList(AUDIO_LOAD_LIST_LOADING).GetAt(0);
    ASSERT_NE(request, nullptr);
    // The time is passed in, so seven seconds of waiting are acted out at once. They take the
    // priority from 0 to 2.
    mStore->PromoteLoadingRequests(request->mStartTime + SecondsToTicks(7.0f));
    EXPECT_EQ(request->mPriority, 2);
    EXPECT_EQ(mScope.Log().CountOf("Storage: Promoted Queued/AFS Load slow.big Priority (0->2)"), 1);
    // At twenty seconds the request is already at 2, so nothing is raised and no second line is
    // written.
    mStore->PromoteLoadingRequests(request->mStartTime + SecondsToTicks(20.0f));
    EXPECT_EQ(mScope.Log().CountOf("Storage: Promoted Queued/AFS Load slow.big Priority (2->2)"), 0);
    // Raising by message: only upwards.
    cAudioMessage lower(AUDIOMSG_SET_LOAD_PRIORITY);
    lower.SetInt("AssetHash", request->mAssetHash);
    // 1 is below the current 2, so the message leaves the priority as it is.
    lower.SetInt("LoadPriority", 1);
    mStore->HandleMessage(lower);
    EXPECT_EQ(request->mPriority, 2);
    // A completion naming another use of the record is dropped with its buffer.
    cAudioMessage stale(AUDIOMSG_ASSET_LOADED);
    stale.SetInt("FileCompletionStatus", ASYNCFILESTATUS_DONE);
    // A block as the file system makes one: at the sector's alignment.
    stale.SetObject("DataPointer",
                    ::operator new[](16, std::align_val_t(std::max<uint32_t>(GetAsyncFileSystem()->GetSectorSize(), 4))));
    stale.SetInt("LoadRequestIndex", mStore->GetLoadRequestIndex(request));
    stale.SetInt("LoadRequestGeneration", request->mGeneration + 1);
    // The store takes over the block with the message and frees it when it drops the completion.
    // The real load is still in the list afterwards.
    mStore->HandleMessage(stale);
    EXPECT_EQ(Listed(AUDIO_LOAD_LIST_LOADING), 1);
    // An unload while the read is in flight waits for it.
    Unload("slow.big");
    // The unload is answered only after the read has ended: the load first succeeds and makes
    // s.wav, which is then released.
    ASSERT_TRUE(PumpUntil([&] { return mAnswers.Count(AUDIOMSG_UNLOAD_ANSWER, 0) == 1; }));
    EXPECT_EQ(mAnswers.Count(AUDIOMSG_LOAD_ANSWER, 0), 1);
    EXPECT_EQ(gReleased, (std::vector<std::string>{"s.wav"}));
}

TEST_F(AudioStoreTest, LooseFilesKnownToTheCacheAreSaidAndTheDumpListsThePools) {
    Start(SmallInit());
    Bank("known.big", {{"k.wav", "k"}});
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
    // The cache knows only files that were there when it was refreshed, so the archive has to be
    // written before this line.
    ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mFolder.Path().c_str(), true, false));
    Load("known.big");
    ASSERT_TRUE(PumpAnswers(1));
    EXPECT_EQ(mScope.Log().CountOf("Storage: Load Request / AFS - " + mRoot + "known.big (1/1)"), 1);
    mScope.Log().Clear();
    mStore->DumpPools();
    const std::vector<std::string> lines = mScope.Log().Lines();
    ASSERT_GE(lines.size(), static_cast<size_t>(cAudioStore::NUM_DUMPED_POOLS + 10));
    EXPECT_EQ(lines[0].rfind("ObjectPool<(*gMessageContentPool)> : ", 0), 0u);
    // One of the eight load requests is in use: the record of a loaded archive stays taken as long
    // as the archive is loaded.
    EXPECT_EQ(lines[3], "ObjectPool<mLoadRequestPool> : 1/8 (1)");
    EXPECT_EQ(lines[17].rfind("ObjectPool<cAudioMixerParamMap::GetEntryBlockPool()> : ", 0), 0u);
    EXPECT_EQ(lines[18], std::string(60, '='));
    EXPECT_EQ(lines[19], "LoadRequestList 0 Contents");
    // The request for known.big is in list 0, so a loaded archive is found there and no longer
    // among those being read.
    EXPECT_EQ(lines[21], "1: 0 0 known.big");
    EXPECT_EQ(lines[22], std::string(60, '='));
    EXPECT_EQ(lines[23], "LoadRequestList 1 Contents");
}

TEST_F(AudioStoreTest, AFolderLoadJoinsItsSlicesAndWaitsWhileAReadIsInFlight) {
    Start(SmallInit());
    // Forty more characters on the temporary folder's path make it likely to need more than one
    // slice.
    const std::string folder = mFolder.Path() + "/" + std::string(40, 'f');
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    Archive(folder + "/far.big", {{"far.wav", "far"}});
    Bank("near.big", {{"near.wav", "n"}});
    // Posted first so that its read is in flight when the folder load arrives, which then has to
    // wait its turn.
    Load("near.big");
    cAudioMessage load(AUDIOMSG_LOAD_ASSET);
    load.SetString("AssetName", "far.big");
    load.SetInt("ResponseHandler", mAnswers.GetToken());
    // The same field is set once for each slice, and the store joins them in that order. A path of
    // 100 characters goes as 63 and 37.
    for (size_t at = 0; at < folder.size(); at += 63) load.SetString("FolderPath", folder.substr(at, 63).c_str());
    Post(load);
    ASSERT_TRUE(PumpAnswers(2));
    EXPECT_EQ(mAnswers.Count(AUDIOMSG_LOAD_ANSWER, 0), 2);
    // The hash is made from the archive's name without the folder, so the asset is found just as
    // if it had been loaded from the root.
    EXPECT_NE(mStore->GetAsset(0, Hash("far.wav", "far.big")), nullptr);
}

namespace {

// A streaming system that reads nothing itself: it records what it was handed and the case finishes
// each asset with the file's bytes in a block of the heap it was asked for.
class cTestStreaming : public cStreamingSystem {
public:
    // File name and parameters are copies, because the case finishes the asset long after
    // StartAsset has returned.
    struct tTaken {
        int32_t mHandle;
        int32_t mPriority;
        std::string mFile;
        tStreamParams mParams;
    };
    bool IsAvailable() override { return mAvailable; }
    // Ends a read the way a real reader would: the file's bytes go into a new block, and
    // OnAssetLoaded reports them as done. The path is given separately, so a case can supply an
    // archive entry's bytes from another file.
    void Finish(const tTaken& taken, const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Pool, heap, mode and alignment are those the store asked for, so the store gets a block
        // it can own and free as its own.
        void* block = operator new[](bytes.size(), static_cast<eMemAnalysisPool>(taken.mParams.mPool),
                                     taken.mParams.mHeap, static_cast<uint32_t>(taken.mParams.mMode),
                                     static_cast<uint32_t>(taken.mParams.mAlignment));
        std::memcpy(block, bytes.data(), bytes.size());
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        OnAssetLoaded(taken.mHandle, tAsyncFileOperation{-1, ASYNCFILESTATUS_DONE, size, block, size, size, -1});
    }
    bool mAvailable = true;
    // mAvailable says there is no reader at all, while mAccept false lets the store try and then
    // refuses the asset. The store takes a different path for each.
    bool mAccept = true;
    std::vector<tTaken> mTaken;

protected:
    // Returning false tells the base that the asset was not started. Nothing is recorded then, so
    // mTaken holds only what was really accepted.
    bool StartAsset(int32_t index, int32_t priority, void* data, uint32_t) override {
        const auto* asset = static_cast<const tStreamingAssetRequest*>(data);
        if (!mAccept || asset == nullptr || asset->mFileName == nullptr || asset->mParams == nullptr) return false;
        mTaken.push_back({index, priority, asset->mFileName, *asset->mParams});
        return true;
    }
};

// The store's loads with a streaming system installed and its switch on, taken back at the end.
class AudioStoreStreamingTest : public AudioStoreTest {
protected:
    void SetUp() override {
        // The base must come first, since it creates the thread and the store that the streaming
        // system is to serve.
        AudioStoreTest::SetUp();
        SetAudioStreamingSystem(&mStreaming);
        EnableStreamLoadPromotion();
    }
    void TearDown() override {
        DisableStreamLoadPromotion();
        // The archive a case installs is its own local, so the pointer to it is dropped before the
        // store is torn down.
        SetAudioStreamedAssetsArchive(nullptr, -1);
        AudioStoreTest::TearDown();
        // Removed last, after the base has destroyed the store, because the store may hold
        // streaming handles until then.
        SetAudioStreamingSystem(nullptr);
    }
    // A store over the folder whose files the file information cache knows.
    void StartKnown(tAudioStoreInit init) {
        // Call this after the case has written its files: the cache is filled once here, and a
        // file it does not know is not streamed.
        init.mMaxStreamingLoads = 2;
        Start(init);
        ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
        ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mFolder.Path().c_str(), true, false));
    }
    int32_t CountOf(const std::string& line) { return mScope.Log().CountOf(line); }

    cTestStreaming mStreaming;
};

}  // namespace

TEST_F(AudioStoreStreamingTest, LoadsGoThroughTheStreamingSystemUpToItsLimitAndAreCancelledBeforeTheyAreRead) {
    // Made before StartKnown, so that bank 0 takes this heap as the main audio heap when the store
    // is initialised.
    tAudioHeap heap;
    Bank("a.big", {{"a.wav", "A"}});
    Bank("b.big", {{"b.wav", "B"}});
    Bank("c.big", {{"c.wav", "C"}});
    StartKnown(SmallInit());
    Load("a.big");
    Load("b.big");
    Load("c.big");
    // One pass takes all three loads. Two start and fill the limit, and the third stays pending.
    mThread.RunPass();
    // Two at a time: the third waits.
    ASSERT_EQ(mStreaming.mTaken.size(), 2u);
    EXPECT_EQ(CountOf("Storage: Load Request / Streaming System: " + mRoot + "a.big (1/2)"), 1);
    EXPECT_EQ(CountOf("Storage: Load Request / Streaming System: " + mRoot + "b.big (2/2)"), 1);
    EXPECT_EQ(Listed(AUDIO_LOAD_LIST_PENDING), 1);
    const cTestStreaming::tTaken first = mStreaming.mTaken[0];
    EXPECT_EQ(first.mFile, mRoot + "a.big") << "a loose file goes by its path";
    EXPECT_EQ(first.mParams.mHeap, GetAudioHeap());
    EXPECT_EQ(first.mParams.mAlignment, 4);
    EXPECT_EQ(first.mPriority, 0);
    // A waiting streamed load is promoted in the streaming system too.
    const cAudioLoadRequest* b = mStore->GetLoadList(AUDIO_LOAD_LIST_LOADING).Find(0, Hash("b.big"));
    ASSERT_NE(b, nullptr);
    // The request and the streaming system share this handle, and promotion and cancelling both go
    // through it.
    EXPECT_EQ(b->mStreamingHandle, mStreaming.mTaken[1].mHandle);
    mStore->PromoteLoadingRequests(b->mStartTime + SecondsToTicks(7.0f));
    EXPECT_EQ(CountOf("Storage: Promoted Stream Load b.big Priority (0->2)"), 1);
    // The priority has to change in the streaming system as well as in the request, since the
    // streaming system orders the reads.
    EXPECT_EQ(mStreaming.GetPriority(b->mStreamingHandle), 2);
    // The first read ends: registered, its handle and callback given back, and the third starts.
    mStreaming.Finish(first, mRoot + "a.big");
    ASSERT_TRUE(PumpAnswers(1));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, 0);
    EXPECT_NE(mStore->GetAsset(0, Hash("a.wav", "a.big")), nullptr);
    // The handle must be empty again, otherwise finished loads would use up the streaming system's
    // places one by one.
    EXPECT_EQ(mStreaming.GetAssetStatus(first.mHandle), ASSET_EMPTY);
    ASSERT_TRUE(PumpUntil([&] { return mStreaming.mTaken.size() == 3u; }));
    EXPECT_EQ(CountOf("Storage: Load Request / Streaming System: " + mRoot + "c.big (2/2)"), 1);
    // The second, not read yet, is cancelled by its unload; its cancelled completion frees it.
    const int32_t handle = mStreaming.mTaken[1].mHandle;
    // b.big was accepted but Finish was not called for it, so the streaming system can still
    // cancel it.
    Unload("b.big");
    ASSERT_TRUE(PumpUntil([&] { return mAnswers.Count(AUDIOMSG_UNLOAD_ANSWER, 0) == 1; }));
    EXPECT_EQ(CountOf("Storage: Canceling load of b.big (handle = " + std::to_string(handle) + ")"), 1);
    // The unload is answered before the handle is free: the cancelled completion comes back as a
    // message of its own, and taking it releases the request.
    ASSERT_TRUE(PumpUntil([&] { return mStreaming.GetAssetStatus(handle) == ASSET_EMPTY; }));
    EXPECT_EQ(mStore->GetLoadList(AUDIO_LOAD_LIST_LOADING).Find(0, Hash("b.big")), nullptr);
    EXPECT_EQ(CountOf("Storage Warning: Unable to load b.big (AFS error code: " +
                      std::to_string(ASYNCFILESTATUS_CANCELLED) + ")."),
              1);
    // The third, already read, cannot be cancelled: its unload waits for it.
    const cTestStreaming::tTaken third = mStreaming.mTaken[2];
    // The read has ended, but its completion still waits in the queue. This is the moment at which
    // a cancel comes too late.
    mStreaming.Finish(third, mRoot + "c.big");
    cAudioMessage unload(AUDIOMSG_UNLOAD_ASSET);
    unload.SetString("AssetName", "c.big");
    unload.SetInt("ResponseHandler", mAnswers.GetToken());
    // Handed over directly, because a posted message would queue up behind the completion and find
    // the archive already loaded.
    mStore->HandleMessage(unload);
    EXPECT_EQ(CountOf("Storage Warning: Deferring unload of c.big (handle = " + std::to_string(third.mHandle) + ")."), 1);
    ASSERT_TRUE(PumpUntil([&] { return mAnswers.Count(AUDIOMSG_UNLOAD_ANSWER, 0) == 2; }));
    EXPECT_EQ(mStore->GetAsset(0, Hash("c.wav", "c.big")), nullptr);
    // Finished, cancelled and deferred loads must all have returned their callbacks, so none may
    // be live here.
    EXPECT_EQ(mStore->GetLoadCallbackPool().GetLiveCount(), 0);
    EXPECT_EQ(mStore->GetLoadsInFlight(), 0);
}

TEST_F(AudioStoreStreamingTest, TheFileSystemReadsWhatTheStreamingSystemDoesNotTake) {
    struct tCase {
        const char* mName;
        bool mSwitch;
        bool mAvailable;
        bool mAccept;
        bool mKnown;        // the file information cache knows the file
        const char* mLine;  // with the root and the file's name
    };
    // Each row blocks streaming at another point: refused by the reader, switched off, no reader
    // available, or a file the cache does not know. The load must succeed in all four through the
    // file system.
    const tCase cases[] = {
        {"refused", true, true, false, true,
         "Storage: Load Request Failed / Streaming System: %s%s (1/2) / (will retry via AFS/BigFile)"},
        {"switch off", false, true, true, true, "Storage: Load Request / AFS - %s%s (1/1)"},
        {"no reader", true, false, true, true, "Storage: Load Request / AFS - %s%s (1/1)"},
        {"unknown file", true, true, true, false, nullptr},
    };
    tAudioStoreInit init = SmallInit();
    // The limits differ on purpose: streaming lines count up to 2 and file system lines up to 1,
    // so "(1/2)" and "(1/1)" tell the two ways apart.
    init.mMaxStreamingLoads = 2;
    Start(init);
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
    int32_t n = 0;
    for (const tCase& c : cases) {
        // A new name for each row, since a file loaded by an earlier row would be answered at once
        // and read nothing.
        const std::string name = "x" + std::to_string(n++) + ".big";
        if (c.mKnown) {
            Bank(name, {{"x.wav", "X"}});
            // Here the refresh follows the writing, so the cache knows the file. In the other
            // branch the order is reversed, and the file exists on disk without being in the
            // cache.
            ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mFolder.Path().c_str(), true, false));
        } else {
            ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mFolder.Path().c_str(), true, false));
            Bank(name, {{"x.wav", "X"}});
        }
        mScope.Log().Clear();
        mAnswers.mAnswers.clear();
        mStreaming.mTaken.clear();
        c.mSwitch ? EnableStreamLoadPromotion() : DisableStreamLoadPromotion();
        mStreaming.mAvailable = c.mAvailable;
        mStreaming.mAccept = c.mAccept;
        Load(name.c_str());
        ASSERT_TRUE(PumpAnswers(1)) << c.mName;
        EXPECT_EQ(mAnswers.mAnswers.back().mResult, 0) << c.mName;
        EXPECT_TRUE(mStreaming.mTaken.empty()) << c.mName;
        // The line is written when streaming is tried, before the reader has answered. It
        // therefore appears in the refused row too, followed by the line about the retry.
        EXPECT_EQ(CountOf("Storage: Load Request / Streaming System: " + mRoot + name + " (1/2)"),
                  c.mSwitch && c.mAvailable && c.mKnown ? 1 : 0)
            << c.mName;
        if (c.mLine != nullptr) {
            char line[512];
            std::snprintf(line, sizeof(line), c.mLine, mRoot.c_str(), name.c_str());
            EXPECT_EQ(CountOf(line), 1) << c.mName;
        }
        // All handles are checked because a refused start must give back the one it had reserved.
        for (int32_t h = 0; h < MAX_STREAMING_ASSETS; ++h) EXPECT_EQ(mStreaming.GetAssetStatus(h), ASSET_EMPTY) << c.mName;
        EXPECT_NE(mStore->GetAsset(0, Hash("x.wav", name.c_str())), nullptr) << c.mName;
    }
}

// A file the streamed-assets archive holds is read as its entry: by name through the streaming system
// while it takes it, else from the archive into a buffer of the load heap, which must have the room.
TEST_F(AudioStoreStreamingTest, AnEntryOfTheStreamedAssetsArchiveIsReadByItsName) {
    tAudioHeap heap;
    const std::string archivePath = mFolder.File("streamedassets.big");
    // 2 << 20 is 2 MB, twice the size of the test heap, so huge.wav cannot fit whatever else the
    // heap holds.
    Archive(archivePath, {{"e.wav", "EEEEE"}, {"huge.wav", std::string(2 << 20, 'h')}});
    Start(SmallInit());
    cBigFile archive;
    // Only the archive's header is read here. The entries' bytes stay on disk until a load asks
    // for them.
    ASSERT_TRUE(archive.LoadHeader(archivePath.c_str(), MAP_MISC, 0, MEM_PERM));
    SetAudioStreamedAssetsArchive(&archive, -1);
    // Through the streaming system: the entry's name is what it is given.
    Load("e.wav");
    // No e.wav lies in the folder. The store finds the name in the archive, so the streaming
    // system gets the bare name without the root.
    mThread.RunPass();
    ASSERT_EQ(mStreaming.mTaken.size(), 1u);
    EXPECT_EQ(mStreaming.mTaken[0].mFile, "e.wav");
    // Finish reads from a path, so the entry's five bytes are put into a file of their own for it.
    Write("payload.bin", "EEEEE");
    mStreaming.Finish(mStreaming.mTaken[0], mFolder.File("payload.bin"));
    ASSERT_TRUE(PumpAnswers(1));
    EXPECT_EQ(gMade, (std::vector<std::string>{"e.wav=EEEEE"}));
    // Without this the next load would find e.wav already loaded and read nothing.
    Unload("e.wav");
    ASSERT_TRUE(PumpAnswers(2));
    // Refused there: read from the archive, its exact bytes handed on.
    mStreaming.mAccept = false;
    Load("e.wav");
    ASSERT_TRUE(PumpAnswers(3));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, 0);
    EXPECT_EQ(CountOf("Storage: Load Request Failed / Streaming System: " + mRoot + "e.wav (1/1) / (will retry via AFS/BigFile)"), 1);
    EXPECT_EQ(CountOf("Storage: Load Request / BigFile - " + mRoot + "e.wav (1/1)"), 1);
    // The same five bytes both times: whatever rounding the read from the archive needs must not
    // reach the creator.
    EXPECT_EQ(gMade, (std::vector<std::string>{"e.wav=EEEEE", "e.wav=EEEEE"}));
    // An entry larger than the load heap's largest block fails at once.
    DisableStreamLoadPromotion();
    Load("huge.wav");
    // The load fails before a read is started and must still be answered, or its handler would
    // wait for ever.
    ASSERT_TRUE(PumpAnswers(4));
    EXPECT_EQ(mAnswers.mAnswers.back().mResult, AudioResult::ERROR_BAD_DATA);
    const std::vector<std::string> lines = mScope.Log().Lines();
    const std::string refused = "Storage: Error - Cannot load " + mRoot + "huge.wav.  Heap " + std::to_string(GetAudioHeap()) +
                                ".  Mem required: ";
    // Only the start of the line is compared, as the figures behind it depend on the state of the
    // heap.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(refused, 0) == 0; }), 1);
    EXPECT_EQ(gMade.size(), 2u);
    EXPECT_EQ(mStore->GetLoadsInFlight(), 0);
}
