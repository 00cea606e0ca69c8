// The data file manager: loose files against archive entries, the text form, unknown names, and
// archive reads that end short or unpack wrong; the definition loader on top of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"

namespace {

using bigfixtures::Bytes;

// Each test gets its own temporary folder with an archive of four entries and one loose file. The
// loose ui/x.txt shares its file name with the archive's x.txt but holds other text, so the text
// that comes back tells which source served the request.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown undoes these steps in reverse: the manager goes first, then the file system,
        // and the threads last.
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mData = mFolder.Path() + "/data";
        std::filesystem::create_directories(mData + "/ui");
        mArchivePath = mData + "/datafile.big";
        std::vector<bigfixtures::tEntry> entries = {
            {"x.txt", Bytes("from the archive"), 4, BIG_FILE_COMPRESSION_ZLIB},
            {"plain.bin", Bytes("plain bytes"), 4, BIG_FILE_COMPRESSION_NONE},
            {"big.txt", bigfixtures::TextLike(50000), 4, BIG_FILE_COMPRESSION_ZLIB},
            {"defs.txt", Bytes("Type A { v = 1 }\nType B { v = 2 }\n// ends in a comment"), 4,
             BIG_FILE_COMPRESSION_ZLIB},
        };
        mArchive = bigfixtures::WriteArchive(mArchivePath, entries);
        ASSERT_FALSE(mArchive.empty());
        ASSERT_TRUE(bigfixtures::WriteFile(mData + "/ui/x.txt", Bytes("loose file")));
        ASSERT_TRUE(cFileSystem::CreateFileInfoCache(2048, 0));
        // The scan comes last because the cache can hold only what is on disk when it is filled,
        // so the archive and the loose file must already be written.
        ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mData.c_str(), true, false));
    }
    void TearDown() override {
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
    }
    // SetUp leaves this call to the tests, since some must change the archive before it is opened
    // or check the state without an instance.
    cDataFileManager* Create() {
        cDataFileManager* manager = cDataFileManager::CreateInstance(mArchivePath.c_str());
        EXPECT_NE(manager, nullptr);
        EXPECT_NE(manager->GetArchiveHandle(), INVALID_HANDLE);
        return manager;
    }
    // Loads through the manager and copies the result into a string. The copy stops at the first
    // zero byte, so it relies on the text being terminated. The caller owns the buffer, which is
    // why it is freed here, and a null result becomes "(null)" so that failures can be compared
    // like any other text.
    std::string Text(const std::string& path, uint32_t* size = nullptr) {
        char* text = cDataFileManager::Instance()->LoadFile(path.c_str(), MAP_TEMP, 0, MEM_TEMP, 4, size);
        if (text == nullptr) return "(null)";
        std::string result(text);
        operator delete[](text);
        return result;
    }
    testsupport::cTempFolder mFolder;
    std::string mData;
    std::string mArchivePath;
    // The archive's bytes as written, kept so that a test can damage a copy.
    std::vector<uint8_t> mArchive;
};

TEST_F(DataFileTest, LooseFileWinsUnlessSilenced) {
    Create();
    uint32_t size = 0;
    EXPECT_EQ(Text(mData + "/ui/x.txt", &size), "loose file");
    EXPECT_EQ(size, 10u);
    // With the switch at 1 the same path passes over the loose copy and ends at the archive's
    // x.txt. The sizes confirm the source: "loose file" has 10 characters, "from the archive" has
    // 16.
    testsupport::cFinalSwitch final(1);
    EXPECT_EQ(Text(mData + "/ui/x.txt", &size), "from the archive");
    EXPECT_EQ(size, 16u);
}

TEST_F(DataFileTest, ArchiveEntriesByFileName) {
    Create();
    tDataFileRequest request;
    // No such folder exists. The archive is searched by the file name alone, so any folder in
    // front of plain.bin gives the same entry.
    const std::string path = "data/anywhere/plain.bin";
    request.mPath = path.c_str();
    uint32_t size = 99;
    request.mSizeOut = &size;
    void* data = cDataFileManager::Instance()->LoadFileEx(request);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 11u);
    // Built from pointer and size, so this check does not depend on a terminator after the raw
    // bytes.
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "plain bytes");
    operator delete[](data);

    const std::vector<uint8_t> expected = bigfixtures::TextLike(50000);
    // A backslash also separates the folder from the file name.
    EXPECT_EQ(Text("data\\big.txt", &size), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(size, 50000u);  // the uncompressed size, without the terminator
}

TEST_F(DataFileTest, UnknownNameGivesNullWithoutReading) {
    Create();
    // The transfer counter is compared before and after: an unknown name must be turned down from
    // the tables already in memory, without a read from disk.
    const uint64_t before = GetAsyncFileSystem()->GetTransferredBytes();
    // Preset to a nonzero value, so the later check for 0 proves that a failed load writes the
    // size.
    uint32_t size = 5;
    tDataFileRequest request;
    request.mPath = "data/ui/nothere.txt";
    request.mSizeOut = &size;
    EXPECT_EQ(cDataFileManager::Instance()->LoadFileEx(request), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(GetAsyncFileSystem()->GetTransferredBytes(), before);
    EXPECT_FALSE(cDataFileManager::Instance()->FileExists("data/ui/nothere.txt"));
    // The existence check follows the same rules as loading: an archive entry is found whatever
    // folder is given, a loose file by its real path.
    EXPECT_TRUE(cDataFileManager::Instance()->FileExists("data/somewhere/big.txt"));
    EXPECT_TRUE(cDataFileManager::Instance()->FileExists((mData + "/ui/x.txt").c_str()));
}

TEST_F(DataFileTest, DamagedEntryIsAFailure) {
    // Flip bytes inside the stored stream of "big.txt": the archive's tables stay sound.
    cBigFile probe;
    ASSERT_TRUE(probe.LoadHeader(mArchivePath.c_str(), MAP_TEMP, 0, MEM_TEMP));
    int32_t index = -1;
    ASSERT_TRUE(probe.FindFile("big.txt", &index));
    tBigFileEntry entry;
    ASSERT_TRUE(probe.GetEntry(index, &entry));
    probe.Release();
    std::vector<uint8_t> damaged = mArchive;
    // Starts 8 bytes into the stored data and changes every third byte up to the entry's end. XOR
    // with a nonzero value always alters a byte, and the bytes of the other entries are left as
    // they were.
    for (uint32_t i = entry.mDataOffset + 8; i < entry.mDataOffset + entry.mStoredSize; i += 3) damaged[i] ^= 0x5A;
    ASSERT_TRUE(bigfixtures::WriteFile(mArchivePath, damaged));
    Create();
    uint32_t size = 7;
    EXPECT_EQ(Text("big.txt", &size), "(null)");
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Text("x.txt"), "from the archive");  // the other entries still load
}

// The probe only finds where the entry lies. The manager opens the whole archive before the file
// is cut, so the lookup still succeeds and the failure has to come from the read, which finds only
// half of the stored bytes.
TEST_F(DataFileTest, ShortArchiveReadIsAFailure) {
    cBigFile probe;
    ASSERT_TRUE(probe.LoadHeader(mArchivePath.c_str(), MAP_TEMP, 0, MEM_TEMP));
    int32_t index = -1;
    ASSERT_TRUE(probe.FindFile("defs.txt", &index));
    tBigFileEntry entry;
    ASSERT_TRUE(probe.GetEntry(index, &entry));
    probe.Release();
    Create();
    // The archive shrinks on disk after it was opened: the entry's bytes are no longer all there.
    std::filesystem::resize_file(mArchivePath, entry.mDataOffset + entry.mStoredSize / 2);
    uint32_t size = 7;
    EXPECT_EQ(Text("defs.txt", &size), "(null)");
    EXPECT_EQ(size, 0u);
}

TEST_F(DataFileTest, InstanceRules) {
    {
        // Assertions reach the recorder only while the switch is 0, and both misuse cases here are
        // recognised by their assertion text.
        testsupport::cFinalSwitch final(0);
        EXPECT_EQ(cDataFileManager::Instance(), nullptr);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Haven't called CreateInstance yet."));
        cDataFileManager* manager = Create();
        // Emptied so that the next check can match only an assertion raised by the second
        // CreateInstance, which hands back the existing manager.
        testsupport::cAssertRecorder::Clear();
        EXPECT_EQ(cDataFileManager::CreateInstance(mArchivePath.c_str()), manager);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Don't create two instances."));
    }
    cDataFileManager::DestroyInstance();
    EXPECT_FALSE(cDataFileManager::HasInstance());
    cDataFileManager::DestroyInstance();  // none: nothing happens

    // Without its archive the manager still serves loose files.
    cDataFileManager* manager = cDataFileManager::CreateInstance((mData + "/missing.big").c_str());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetArchiveHandle(), INVALID_HANDLE);
    // This bare name exists only as an archive entry, so without the archive it cannot be found,
    // while the full path below still leads to the loose file.
    EXPECT_EQ(Text("x.txt"), "(null)");
    EXPECT_EQ(Text(mData + "/ui/x.txt"), "loose file");
}

class cValueNode : public cTextNode {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        // Keys are compared by a hash that ignores case, so "V" would match too. Other keys are
        // ignored and leave mValue at 0.
        if (key.mNoCaseHash == HashNameNoCase("v")) mValue = value.ToInt();
    }
    int32_t mValue = 0;
};

cTextNode* CreateValueNode(void*, int32_t, int32_t, int32_t) { return new cValueNode(); }

TEST_F(DataFileTest, DefinitionLoaderReadsThroughTheManager) {
    Create();
    // Ties the word "Type" in the text to the factory above, by hash and by name. The count given
    // to the loader must match the length of this table.
    const tTextNodeType types[] = {{&CreateValueNode, HashName("Type"), "Type"}};
    cTextDefinitionLoader loader(1, types);
    ASSERT_TRUE(loader.LoadFile("data/defs.txt", 0, 0));
    // B is the second definition, so finding it with its own value 2 shows that parsing went past
    // A and kept the two nodes apart. The text ends inside a comment with no newline, which the
    // parser must accept as the end.
    auto* b = static_cast<cValueNode*>(loader.FindNodeByName("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mValue, 2);
    EXPECT_FALSE(loader.LoadFile("data/missing.txt", 0, 0));
    EXPECT_FALSE(loader.LoadFile("data/plain.bin", 0, 0));  // no reader for the extension
}

}  // namespace
