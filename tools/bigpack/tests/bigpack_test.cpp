// bigpack: packing folders and list files with per-entry settings, listing, and safe extraction.
#include "tools/bigpack/bigpack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"

namespace {

using namespace bigfixtures;
namespace fs = std::filesystem;

int RunTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "bigpack");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return bigpack::Run(static_cast<int>(argv.size()), argv.data());
}

class BigPackTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::cAssertRecorder::Clear(); }
    void TearDown() override { testsupport::cAssertRecorder::Clear(); }
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
        fs::path path = fs::path(mFolder.Path()) / relative;
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(WriteFile(path.string(), bytes));
    }
    testsupport::cTempFolder mFolder;
};

TEST_F(BigPackTest, PacksFoldersAndListFilesWithPerEntrySettings) {
    const std::vector<uint8_t> text = TextLike(20000), binary = Random(3000, 5);
    Put("in/b.txt", text);
    Put("in/sub/a.bin", binary);
    Put("in/empty.dat", {});
    Put("extra/tex.dds", Bytes("DDS texture"));
    Put("extra/list.txt", Bytes("# per-entry settings\ntex.dds 2048 zlib\n"));
    const std::string archive = mFolder.File("out.big");
    ASSERT_EQ(RunTool({"pack", archive, "-a", "16", "-z", mFolder.File("in"), "-n", "-a", "4", "-l",
                       mFolder.File("extra/list.txt")}),
              0);

    std::vector<uint8_t> bytes = ReadFile(archive);
    cBigFile bigFile(bytes.data(), bytes.size(), false);
    ASSERT_EQ(bigFile.GetNumFiles(), 3);  // the empty file is left out
    struct {
        const char* name;
        const std::vector<uint8_t>* data;
        uint32_t alignment, compression;
    } expected[] = {
        {"b.txt", &text, 16, 1},  // sorted: in/b.txt before in/sub/a.bin
        {"a.bin", &binary, 16, 1},
        {"tex.dds", nullptr, 2048, 1},
    };
    for (int32_t i = 0; i < 3; ++i) {
        tBigFileEntry entry;
        ASSERT_TRUE(bigFile.GetEntry(i, &entry));
        EXPECT_STREQ(bigFile.GetFileName(i), expected[i].name);
        EXPECT_EQ(entry.mAlignment, expected[i].alignment);
        EXPECT_EQ(entry.mCompression, expected[i].compression);
        EXPECT_EQ(entry.mDataOffset % entry.mAlignment, 0u);
        uint32_t size = 0;
        void* data = bigFile.GetFileData(i, &size);
        ASSERT_NE(data, nullptr);
        const std::vector<uint8_t> want = expected[i].data ? *expected[i].data : Bytes("DDS texture");
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), want);
        delete[] static_cast<uint8_t*>(data);
    }

    EXPECT_EQ(RunTool({"list", archive}), 0);
    ASSERT_EQ(RunTool({"extract", archive, mFolder.File("x")}), 0);
    EXPECT_EQ(ReadFile(mFolder.File("x/b.txt")), text);
    EXPECT_EQ(ReadFile(mFolder.File("x/a.bin")), binary);
    EXPECT_EQ(ReadFile(mFolder.File("x/tex.dds")), Bytes("DDS texture"));
}

TEST_F(BigPackTest, RefusesBadInputs) {
    Put("one/same.txt", Bytes("1"));
    Put("two/SAME.txt", Bytes("2"));
    const std::string archive = mFolder.File("bad.big");
    EXPECT_EQ(RunTool({"pack", archive, mFolder.File("one"), mFolder.File("two")}), 1);  // names would collide
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(RunTool({"pack", archive, "-a", "3", mFolder.File("one")}), 2);
    EXPECT_EQ(RunTool({"pack", archive, mFolder.File("missing")}), 1);
    EXPECT_EQ(RunTool({"frobnicate"}), 2);
    EXPECT_EQ(RunTool({"list", mFolder.File("one/same.txt")}), 1);  // not an archive
}

TEST_F(BigPackTest, ExtractWritesOnlyInsideItsFolder) {
    std::vector<uint8_t> hostile =
        RawArchive(2, {{"../escape.txt", Bytes("x")}, {"/abs.txt", Bytes("y")}, {"ok/fine.txt", Bytes("z")}});
    const std::string archive = mFolder.File("hostile.big");
    ASSERT_TRUE(WriteFile(archive, hostile));
    EXPECT_EQ(RunTool({"extract", archive, mFolder.File("out/in")}), 1);
    EXPECT_FALSE(fs::exists(mFolder.File("out/escape.txt")));
    EXPECT_FALSE(fs::exists("/abs.txt") && ReadFile("/abs.txt") == Bytes("y"));
    EXPECT_EQ(ReadFile(mFolder.File("out/in/ok/fine.txt")), Bytes("z"));
}

}  // namespace
