// bigpack: packing folders and list files with per-entry settings, listing, and safe extraction.
#include "tools/bigpack/bigpack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/compressedbuffer.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/bigfile_fixtures.h"
#include "platform/shell/crashhooks.h"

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

TEST_F(BigPackTest, ListAndExtractRefuseWhatIsNotAFile) {
    fs::create_directories(mFolder.File("folder"));
    ASSERT_EQ(std::system(("mkfifo '" + mFolder.File("pipe.big") + "'").c_str()), 0);
    for (const char* name : {"folder", "pipe.big"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunTool({"list", mFolder.File(name)}), 1);
        EXPECT_EQ(RunTool({"extract", mFolder.File(name), mFolder.File("out")}), 1);
    }
    EXPECT_FALSE(fs::exists(mFolder.File("out")));
}

// A list file or an input that is a pipe is refused at once, never waited on for a writer.
TEST_F(BigPackTest, PackRefusesAPipeAsListFileOrInput) {
    ASSERT_EQ(std::system(("mkfifo '" + mFolder.File("list.txt") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("mkfifo '" + mFolder.File("input.bin") + "'").c_str()), 0);
    const std::string archive = mFolder.File("out.big");
    EXPECT_EQ(RunTool({"pack", archive, "-l", mFolder.File("list.txt")}), 1);
    EXPECT_EQ(RunTool({"pack", archive, mFolder.File("input.bin")}), 1);
    EXPECT_FALSE(fs::exists(archive));
}

// Which files of the folder there are, and what they hold.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Contents(const std::string& folder) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            contents.emplace_back(entry.path().string(), ReadFile(entry.path().string()));
    std::sort(contents.begin(), contents.end());
    return contents;
}

TEST_F(BigPackTest, PackNeverChangesItsInputs) {
    Put("in/b.txt", Bytes("bee"));
    Put("in/c.txt", Bytes("sea"));
    Put("list.txt", Bytes("in/c.txt\n"));
    Put("old.big", Bytes("the previous archive"));
    fs::create_symlink(mFolder.File("in/b.txt"), mFolder.File("link.big"));
    const auto before = Contents(mFolder.Path());
    const std::vector<std::vector<std::string>> refused = {
        {"pack", mFolder.File("in/b.txt"), mFolder.File("in")},              // the archive is one of the files
        {"pack", mFolder.File("in/c.txt"), "-l", mFolder.File("list.txt")},  // ... or listed in a list file
        {"pack", mFolder.File("list.txt"), "-l", mFolder.File("list.txt")},  // ... or the list file itself
        {"pack", mFolder.File("link.big"), mFolder.File("in")},              // ... or a link to one
        {"pack", mFolder.File("in"), mFolder.File("in")},                    // ... or a folder given to pack
    };
    for (const auto& arguments : refused) {
        SCOPED_TRACE(arguments[1]);
        EXPECT_EQ(RunTool(arguments), 1);
        EXPECT_EQ(Contents(mFolder.Path()), before);
    }

    // A pack that fails while it reads leaves the previous archive as it was. A file that reports more
    // bytes than it holds, as the kernel's attribute files do, fails its read after the archive has
    // been started.
    const std::string shortRead = "/sys/kernel/uevent_seqnum";
    if (fs::exists(shortRead) && fs::file_size(shortRead) > ReadFile(shortRead).size()) {
        EXPECT_EQ(RunTool({"pack", mFolder.File("old.big"), mFolder.File("in/b.txt"), shortRead}), 1);
        EXPECT_EQ(Contents(mFolder.Path()), before);
    }

    // A pack that succeeds replaces the archive whole and leaves nothing else beside it.
    ASSERT_EQ(RunTool({"pack", mFolder.File("old.big"), mFolder.File("in")}), 0);
    std::vector<uint8_t> bytes = ReadFile(mFolder.File("old.big"));
    cBigFile bigFile(bytes.data(), bytes.size(), false);
    EXPECT_EQ(bigFile.GetNumFiles(), 2);
    auto after = Contents(mFolder.Path());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        if (after[i].first != mFolder.File("old.big")) {
            EXPECT_EQ(after[i].second, before[i].second);
        }
    }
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

// Links already in the output folder lead out of it: a write through one would change the file or the
// folder it names.
TEST_F(BigPackTest, ExtractNeverWritesThroughALink) {
    Put("victim.txt", Bytes("victim"));
    Put("hard-victim.txt", Bytes("hard victim"));
    fs::create_directories(mFolder.File("elsewhere"));
    fs::create_directories(mFolder.File("out"));
    fs::create_symlink(mFolder.File("victim.txt"), mFolder.File("out/a.txt"));
    fs::create_symlink(mFolder.File("missing.txt"), mFolder.File("out/dangling.txt"));
    fs::create_hard_link(mFolder.File("hard-victim.txt"), mFolder.File("out/hard.txt"));
    fs::create_directory_symlink(mFolder.File("elsewhere"), mFolder.File("out/sub"));
    const std::string archive = mFolder.File("links.big");
    ASSERT_TRUE(WriteFile(archive, RawArchive(2, {{"a.txt", Bytes("A")},
                                                  {"dangling.txt", Bytes("D")},
                                                  {"hard.txt", Bytes("H")},
                                                  {"sub/b.txt", Bytes("B")},
                                                  {"sub/deeper/c.txt", Bytes("C")},
                                                  {"new/d.txt", Bytes("N")}})));
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTool({"extract", archive, mFolder.File("out")}), 1);  // the entries under the linked folder
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(mFolder.File("victim.txt")), Bytes("victim"));
    EXPECT_EQ(ReadFile(mFolder.File("hard-victim.txt")), Bytes("hard victim"));
    EXPECT_FALSE(fs::exists(mFolder.File("missing.txt")));
    EXPECT_TRUE(fs::is_empty(mFolder.File("elsewhere")));
    // A link or a file where an entry goes is replaced by the entry.
    const struct {
        const char* mName;
        const char* mContent;
    } written[] = {{"out/a.txt", "A"}, {"out/dangling.txt", "D"}, {"out/hard.txt", "H"}, {"out/new/d.txt", "N"}};
    for (const auto& file : written) {
        EXPECT_FALSE(fs::is_symlink(mFolder.File(file.mName))) << file.mName;
        EXPECT_EQ(ReadFile(mFolder.File(file.mName)), Bytes(file.mContent)) << file.mName;
    }
    // A linked folder on an entry's way is refused, with a message.
    EXPECT_TRUE(fs::is_symlink(mFolder.File("out/sub")));
    EXPECT_NE(log.find("\"sub\" is a link"), std::string::npos) << log;
}

// The temporary files beside a folder's archives, by name.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct tPackRun {
    std::string mArchive;
    std::string mInput;
    int mSignal;
};

// Run in a child process: the pack is stopped by the signal once its first entry is in the new archive.
void PackStoppedBySignal(void* context) {
    static int stopSignal = 0;
    const tPackRun& run = *static_cast<const tPackRun*>(context);
    stopSignal = run.mSignal;
    bigpack::SetPackEntryHook([] { std::raise(stopSignal); });
    RunTool({"pack", run.mArchive, run.mInput});
    shell::CrashExit(0);
}

TEST_F(BigPackTest, PackLeavesNoTemporaryFileWhenStopped) {
    Put("in/a.txt", Bytes("aaa"));
    Put("in/b.txt", Bytes("bbb"));
    tPackRun run{mFolder.File("out.big"), mFolder.File("in"), SIGTERM};
    // A signal that can be caught: the temporary file goes with the pack.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        run.mSignal = signal;
        const shell::tChildEnd end = shell::RunChildProcess(PackStoppedBySignal, &run, 30000);
        ASSERT_TRUE(end.mEnded);
        EXPECT_TRUE(end.mSignalled);
        EXPECT_EQ(end.mSignal, signal);
        EXPECT_EQ(Temporaries(mFolder.Path()), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(run.mArchive));
    }

    // A pack killed outright leaves its file; the next pack of that archive removes it, but neither the
    // file of a pack still under way (it holds a lock on it) nor files of other names.
    run.mSignal = SIGKILL;
    const shell::tChildEnd killed = shell::RunChildProcess(PackStoppedBySignal, &run, 30000);
    ASSERT_TRUE(killed.mEnded);
    EXPECT_EQ(killed.mSignal, SIGKILL);
    const std::vector<std::string> left = Temporaries(mFolder.Path());
    ASSERT_EQ(left.size(), 1u);
    Put("out.big.0123abcd.tmp", Bytes("left by an older pack"));
    Put("out.big.89abcdef.tmp", Bytes("a pack under way"));
    Put("out.big.notours.tmp", Bytes("another name"));
    Put("other.big.01234567.tmp", Bytes("another archive's"));
    const int underWay = open(mFolder.File("out.big.89abcdef.tmp").c_str(), O_RDONLY);
    ASSERT_GE(underWay, 0);
    ASSERT_EQ(flock(underWay, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTool({"pack", run.mArchive, run.mInput}), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    close(underWay);
    EXPECT_EQ(Temporaries(mFolder.Path()),
              (std::vector<std::string>{"other.big.01234567.tmp", "out.big.89abcdef.tmp", "out.big.notours.tmp"}));
    EXPECT_NE(log.find(left[0]), std::string::npos) << log;
    std::vector<uint8_t> bytes = ReadFile(run.mArchive);
    cBigFile bigFile(bytes.data(), bytes.size(), false);
    EXPECT_EQ(bigFile.GetNumFiles(), 2);
}

}  // namespace
