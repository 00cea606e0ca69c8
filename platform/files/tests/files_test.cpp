// The file behaviours the game relies on: completions only in the issuer's alertable wait, end of file
// as error 38, open and share modes, the case-blind fallback, sorted searches and 1601-based times.
#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/shell/crashhooks.h"

namespace {

// A scratch folder for one test: the constructor makes it and the destructor removes it with
// everything inside, so tests cannot see each other's files. mPath has no trailing slash; File()
// adds the separator.
class cFolder {
public:
    cFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gm-files-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer
        // ending in a null. Copying the string's characters leaves that null out, hence the
        // push_back.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        mPath = mkdtemp(buffer.data());
    }
    ~cFolder() { std::filesystem::remove_all(mPath); }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        // Making the parent folders first lets a test write "Data/Sub/File.TXT" in one call. The
        // stream below is a temporary that closes at the end of its statement, so the bytes are in
        // the file when Write returns.
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    // Reads through the standard library, not through files::, so it can look at a file while a
    // files:: handle is open on it. A missing file also gives an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string mPath;
};

// What a completion reported. The error starts at 0xFFFFFFFF rather than 0, so a completion that
// never ran cannot pass for a success.
struct tResult {
    int mCalls = 0;
    uint32_t mError = 0xFFFFFFFFu;
    uint32_t mBytes = 0;
};

// The completion given to ReadAt and WriteAt. The context must be a tResult that is still alive
// when the completion runs; a second call would overwrite the first one's values but show in
// mCalls.
void Record(uint32_t error, uint32_t bytes, void* context) {
    tResult* result = static_cast<tResult*>(context);
    ++result->mCalls;
    result->mError = error;
    result->mBytes = bytes;
}

// Runs the calling thread's completions.
void Pump() {
    // Sleeps again for as long as the sleep reports that completions ran, so the queue is drained
    // whether one sleep runs a single completion or several.
    while (kernel::Sleep(0, true) == kernel::WAIT_IO_COMPLETION) {
    }
}

TEST(FilesTransfer, CompletionRunsOnlyInTheIssuersAlertableWait) {
    cFolder folder;
    folder.Write("a.bin", "0123456789");
    // Starts at a value that is not a success, so the check for 0 below proves that Open wrote it.
    uint32_t error = 99;
    files::cFile* file = files::Open(folder.File("a.bin").c_str(), files::OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    char buffer[16] = {};
    tResult result;
    // A true answer means only that the read was issued; its outcome comes through Record. The
    // buffer and the result must therefore stay alive until the alertable sleep. Four bytes from
    // offset 4 of "0123456789" are "4567".
    ASSERT_TRUE(files::ReadAt(file, 4, buffer, 4, Record, &result, &error));
    EXPECT_EQ(result.mCalls, 0);
    kernel::Sleep(0, false);  // a wait that is not alertable runs nothing
    EXPECT_EQ(result.mCalls, 0);
    EXPECT_EQ(kernel::Sleep(0, true), kernel::WAIT_IO_COMPLETION);
    EXPECT_EQ(result.mCalls, 1);
    EXPECT_EQ(result.mError, 0u);
    EXPECT_EQ(result.mBytes, 4u);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    files::Close(file);
}

TEST(FilesTransfer, ReadsStopAtTheEndAndReportEndOfFile) {
    cFolder folder;
    folder.Write("a.bin", "0123456789");
    files::cFile* file = files::Open(folder.File("a.bin").c_str(), files::OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    // Reads over a 10-byte file. One that starts inside it succeeds with what is left: 4 bytes
    // asked at offset 8 give 2. One that starts at the end or past it, at 10 or 100, gives 0 bytes
    // and the end-of-file error.
    struct tCase {
        uint64_t mOffset;
        uint32_t mSize;
        uint32_t mError;
        uint32_t mBytes;
    } cases[] = {
        {0, 512, files::ERROR_NONE, 10},  // a sector-sized piece over a short file
        {8, 4, files::ERROR_NONE, 2},
        {10, 4, files::ERROR_HANDLE_EOF, 0},
        {100, 4, files::ERROR_HANDLE_EOF, 0},
    };
    for (const tCase& c : cases) {
        std::vector<char> buffer(c.mSize);
        tResult result;
        // Even a read past the end is issued successfully here: end of file is reported by the
        // completion, not by the return value.
        ASSERT_TRUE(files::ReadAt(file, c.mOffset, buffer.data(), c.mSize, Record, &result, nullptr));
        Pump();
        EXPECT_EQ(result.mCalls, 1) << c.mOffset;
        EXPECT_EQ(result.mError, c.mError) << c.mOffset;
        EXPECT_EQ(result.mBytes, c.mBytes) << c.mOffset;
    }
    files::Close(file);
}

TEST(FilesTransfer, WritesExactlyTheBytesAskedAndSetsLength) {
    cFolder folder;
    uint32_t error = 0;
    files::cFile* file = files::Open(folder.File("w.bin").c_str(), files::OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    tResult result;
    ASSERT_TRUE(files::WriteAt(file, 0, "hello", 5, Record, &result, &error));
    Pump();
    EXPECT_EQ(result.mBytes, 5u);
    EXPECT_EQ(folder.Read("w.bin"), "hello");
    uint64_t size = 0;
    // Cuts "hello" to its first two bytes. The new size is checked through the still open handle,
    // and the content, "he", again after the close.
    ASSERT_TRUE(files::SetLength(file, 2, &error));
    ASSERT_TRUE(files::GetSize(file, &size));
    EXPECT_EQ(size, 2u);
    files::Close(file);
    EXPECT_EQ(folder.Read("w.bin"), "he");
}

TEST(FilesTransfer, RefusesTransfersThatCannotBeIssued) {
    char buffer[4];
    tResult result;
    uint32_t error = 0;
    // A transfer refused at once answers false and sets the error itself, unlike one that fails
    // later through its completion.
    EXPECT_FALSE(files::ReadAt(nullptr, 0, buffer, 4, Record, &result, &error));
    EXPECT_EQ(error, files::ERROR_INVALID_HANDLE);
    cFolder folder;
    folder.Write("a.bin", "abc");
    files::cFile* file = files::Open(folder.File("a.bin").c_str(), files::OPEN_READ, nullptr);
    EXPECT_FALSE(files::ReadAt(file, 0, nullptr, 4, Record, &result, &error));
    EXPECT_EQ(error, files::ERROR_INVALID_PARAMETER);
    // Would run a completion queued by mistake for either refused read; the count staying at 0
    // shows that a refusal never calls back.
    Pump();
    EXPECT_EQ(result.mCalls, 0);
    files::Close(file);
}

TEST(FilesOpen, ModesAndSharing) {
    cFolder folder;
    folder.Write("a.bin", "abc");
    const std::string path = folder.File("a.bin");
    uint32_t error = 0;
    EXPECT_EQ(files::Open(folder.File("missing.bin").c_str(), files::OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, files::ERROR_FILE_NOT_FOUND);
    // For no mode at all and for a folder only the null result is checked, not which error comes
    // with it.
    EXPECT_EQ(files::Open(path.c_str(), files::OPEN_NONE, &error), nullptr);
    EXPECT_EQ(files::Open(folder.mPath.c_str(), files::OPEN_READ, &error), nullptr);

    files::cFile* reader = files::Open(path.c_str(), files::OPEN_READ, &error);
    files::cFile* second = files::Open(path.c_str(), files::OPEN_READ, &error);
    EXPECT_NE(reader, nullptr);
    EXPECT_NE(second, nullptr);
    // Two readers may share the file, but a writer is refused while they have it open. Both must
    // be closed before the writer below can succeed.
    EXPECT_EQ(files::Open(path.c_str(), files::OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, files::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(folder.Read("a.bin"), "abc");  // a refused writer empties nothing
    files::Close(reader);
    files::Close(second);

    // Opening for writing, even together with reading, empties an existing file. While this handle
    // is open a reader is refused too, so a writer shares with nobody.
    files::cFile* writer = files::Open(path.c_str(), files::OPEN_READ_WRITE, &error);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(folder.Read("a.bin"), "");  // created or emptied
    EXPECT_EQ(files::Open(path.c_str(), files::OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, files::ERROR_SHARING_VIOLATION);
    files::Close(writer);
}

// Run in a child process: an open that waits for a pipe's other end would never return.
void OpenEveryWay(void* context) {
    const std::vector<std::string>& paths = *static_cast<const std::vector<std::string>*>(context);
    // A bit for each function that misbehaved, so that one exit code can name several: 5 would
    // mean Open and TruncateFile.
    int32_t failures = 0;
    for (const std::string& path : paths) {
        for (int32_t mode : {files::OPEN_READ, files::OPEN_WRITE, files::OPEN_READ_WRITE}) {
            uint32_t error = 0;
            files::cFile* file = files::Open(path.c_str(), mode, &error);
            if (file != nullptr || error != files::ERROR_FILE_NOT_FOUND) failures |= 1;
            // In the expected case the file is null here, so this also relies on Close accepting
            // null.
            files::Close(file);
        }
        for (const char* mode : {"rb", "r+b", "wb", "w+", "ab", "a+"}) {
            if (std::FILE* stream = files::OpenStream(path.c_str(), mode)) {
                std::fclose(stream);
                failures |= 2;
            }
        }
        uint32_t error = 0;
        if (files::TruncateFile(path.c_str(), 0, &error) || error != files::ERROR_FILE_NOT_FOUND) failures |= 4;
    }
    // The child's only answer to the test besides its log: the mask becomes the exit code, which
    // the parent compares with 0.
    shell::CrashExit(failures);
}

TEST(FilesOpen, NonRegularFilesAreRefusedAsMissing) {
    cFolder folder;
    ASSERT_EQ(mkfifo(folder.File("pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.File("pipe.txt"), folder.File("link-to-pipe.txt"));
    // The second path differs in case from the link on disk, so the name must be matched and the
    // link followed before the pipe behind it is refused. The third is a device, not a pipe.
    std::vector<std::string> paths = {folder.File("pipe.txt"), folder.File("LINK-to-pipe.TXT"), "/dev/null"};
    testing::internal::CaptureStderr();
    const shell::tChildEnd end = shell::RunChildProcess(OpenEveryWay, &paths, 10000);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(end.mEnded) << "an open waited for the other end of a pipe";
    EXPECT_FALSE(end.mSignalled);
    EXPECT_EQ(end.mExitCode, 0) << "1: Open, 2: OpenStream, 4: TruncateFile";
    EXPECT_NE(log.find("pipe.txt\" is not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("\"/dev/null\" is not a regular file"), std::string::npos) << log;

    // A link to a regular file is that file; streams still create, empty and append.
    folder.Write("real.txt", "abc");
    std::filesystem::create_symlink(folder.File("real.txt"), folder.File("link.txt"));
    uint32_t error = 0;
    files::cFile* file = files::Open(folder.File("link.txt").c_str(), files::OPEN_READ, &error);
    EXPECT_NE(file, nullptr);
    files::Close(file);
    struct {
        const char* file;
        const char* mode;
        const char* text;
        const char* read;  // the file that then holds
        const char* after;
    } streams[] = {
        {"link.txt", "ab", "d", "real.txt", "abcd"},  // appended through the link
        {"new.txt", "w", "new", "new.txt", "new"},    // created
        {"new.txt", "r+", "N", "new.txt", "New"},     // changed in place
        {"new.txt", "wb", "", "new.txt", ""},         // emptied
    };
    // The rows run in order and build on each other: new.txt is created holding "new", "r+"
    // replaces only its first letter to give "New", and "wb" with no text leaves it empty.
    for (const auto& test : streams) {
        std::FILE* stream = files::OpenStream(folder.File(test.file).c_str(), test.mode);
        ASSERT_NE(stream, nullptr) << test.mode;
        std::fputs(test.text, stream);
        std::fclose(stream);
        EXPECT_EQ(folder.Read(test.read), test.after) << test.mode;
    }
    EXPECT_EQ(files::OpenStream(folder.File("missing.txt").c_str(), "rb"), nullptr);
    EXPECT_EQ(files::OpenStream(folder.mPath.c_str(), "rb"), nullptr);
}

TEST(FilesPaths, EitherSeparatorAndCaseBlindFallback) {
    cFolder folder;
    folder.Write("Data/Sub/File.TXT", "x");
    char out[files::MAX_PATH_LENGTH];
    std::string base = folder.mPath;
    // Backslashes come out as slashes, and each part below the base takes the spelling it has on
    // disk.
    ASSERT_TRUE(files::ResolvePath((base + "\\data\\sub\\file.txt").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), base + "/Data/Sub/File.TXT");
    ASSERT_TRUE(files::ResolvePath((base + "/Data/Sub/File.TXT").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), base + "/Data/Sub/File.TXT");
    // A missing file keeps its name under the matched folders, so it can be created there.
    ASSERT_TRUE(files::ResolvePath((base + "/DATA/sub/new.txt").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), base + "/Data/Sub/new.txt");
    // Four bytes cannot hold the path, and the call fails rather than giving a shortened one.
    EXPECT_FALSE(files::ResolvePath((base + "/Data").c_str(), out, 4));

    // A file added after the folder was listed is still found: the listing follows the folder.
    folder.Write("Data/Sub/Later.txt", "y");
    files::tFileInfo info;
    // The order matters: the lookups above have already searched Data/Sub, so a listing remembered
    // from then would not contain this file.
    ASSERT_TRUE(files::GetInfo((base + "\\data\\SUB\\later.TXT").c_str(), &info));
    EXPECT_EQ(info.mSize, 1u);
    EXPECT_FALSE(info.mIsDirectory);
}

TEST(FilesSearch, ListsInByteOrderWithDotEntriesAndWildcards) {
    cFolder folder;
    folder.Write("d/b.txt", "bb");
    folder.Write("d/a.txt", "a");
    folder.Write("d/C.dat", "");
    std::filesystem::create_directories(folder.File("d/sub"));
    // Collects the names a pattern finds, folders marked with a slash. FindFirst already fills in
    // the first entry, so it is recorded before FindNext is asked; a null search gives an empty
    // list.
    auto list = [&](const std::string& pattern) {
        std::vector<std::string> names;
        files::tFindData data;
        files::cFind* find = files::FindFirst(pattern.c_str(), &data);
        if (!find) return names;
        do names.push_back(std::string(data.mName) + (data.mIsDirectory ? "/" : ""));
        while (files::FindNext(find, &data));
        files::FindClose(find);
        return names;
    };
    // Byte order puts capitals before small letters, so C.dat comes ahead of a.txt.
    EXPECT_EQ(list(folder.mPath + "\\d\\*"),
              (std::vector<std::string>{"./", "../", "C.dat", "a.txt", "b.txt", "sub/"}));
    // The question mark stands for one character, and the extension matches whatever its case.
    EXPECT_EQ(list(folder.mPath + "/d/?.TXT"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(list(folder.mPath + "/d/c.*"), (std::vector<std::string>{"C.dat"}));
    EXPECT_TRUE(list(folder.mPath + "/d/zz*").empty());
    EXPECT_TRUE(list(folder.mPath + "/nothere/*").empty());
    files::tFindData data;
    files::cFind* find = files::FindFirst((folder.mPath + "/d/b.txt").c_str(), &data);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(data.mSize, 2u);
    EXPECT_FALSE(data.mIsLink);
    files::FindClose(find);

    // Symbolic links are entries of what they name, and say that they are links.
    std::filesystem::create_directory_symlink(".", folder.File("d/self"));
    std::filesystem::create_symlink("b.txt", folder.File("d/b-link.txt"));
    std::vector<std::string> links;
    find = files::FindFirst((folder.mPath + "/d/*").c_str(), &data);
    ASSERT_NE(find, nullptr);
    do
        if (data.mIsLink)
            links.push_back(std::string(data.mName) + (data.mIsDirectory ? "/" : "") + std::to_string(data.mSize));
    while (files::FindNext(find, &data));
    files::FindClose(find);
    // Each text is name, slash for a folder, then size: b-link.txt reports the 2 bytes of b.txt,
    // and self counts as a folder of size 0. The dot entries are not reported as links.
    EXPECT_EQ(links, (std::vector<std::string>{"b-link.txt2", "self/0"}));
}

TEST(FilesTimes, FileTimesCountFrom1601) {
    EXPECT_EQ(files::UnixToFileTime(0, 0), 116444736000000000ull);
    // Ticks are 100 ns long: one second adds 10000000, and 150 ns adds 1, the rest being dropped.
    EXPECT_EQ(files::UnixToFileTime(1, 150), 116444736010000001ull);
    // Days of the week count from Sunday as 0. In the leap-day row, 3723 seconds are 1 h 2 min 3 s
    // past midnight, and 456000000 ns become 456 ms.
    struct tCase {
        uint64_t mFileTime;
        uint16_t mYear, mMonth, mDayOfWeek, mDay, mHour, mMinute, mSecond, mMilliseconds;
    } cases[] = {
        {0, 1601, 1, 1, 1, 0, 0, 0, 0},                                                      // a Monday
        {116444736000000000ull, 1970, 1, 4, 1, 0, 0, 0, 0},                                  // a Thursday
        {files::UnixToFileTime(951782400 + 3723, 456000000), 2000, 2, 2, 29, 1, 2, 3, 456},  // leap day, Tuesday
        {files::UnixToFileTime(1798761599, 999000000), 2026, 12, 4, 31, 23, 59, 59, 999},
    };
    for (const tCase& c : cases) {
        files::tSystemTime time;
        ASSERT_TRUE(files::FileTimeToSystemTime(c.mFileTime, &time));
        EXPECT_EQ(time.mYear, c.mYear);
        EXPECT_EQ(time.mMonth, c.mMonth);
        EXPECT_EQ(time.mDayOfWeek, c.mDayOfWeek) << c.mYear;
        EXPECT_EQ(time.mDay, c.mDay);
        EXPECT_EQ(time.mHour, c.mHour);
        EXPECT_EQ(time.mMinute, c.mMinute);
        EXPECT_EQ(time.mSecond, c.mSecond);
        EXPECT_EQ(time.mMilliseconds, c.mMilliseconds);
    }
    cFolder folder;
    folder.Write("t.txt", "t");
    files::tFileInfo info;
    ASSERT_TRUE(files::GetInfo(folder.File("t.txt").c_str(), &info));
    // Read after the file was written, so the write time cannot be later than it. The lower bound
    // is 600 seconds of ticks, which would catch a wrong epoch or unit.
    uint64_t now = files::GetSystemTimeAsFileTime();
    EXPECT_LE(info.mLastWriteTime, now);
    EXPECT_GT(info.mLastWriteTime, now - 600ull * 10000000ull);
}

TEST(FilesByName, SectorSizeDeleteTruncateAndStreams) {
    // Zero selects the default size. It is set first so that the initial value is the default
    // whatever ran before, and again at the end so that 2048 does not stay for later tests.
    files::SetSectorSize(0);
    uint32_t initial = files::GetSectorSize();
    EXPECT_GE(initial, 512u);
    files::SetSectorSize(2048);
    EXPECT_EQ(files::GetSectorSize(), 2048u);
    files::SetSectorSize(0);
    EXPECT_EQ(files::GetSectorSize(), initial);

    cFolder folder;
    std::FILE* stream = files::OpenStream((folder.mPath + "\\s.bin").c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    std::fwrite("0123456789", 1, 10, stream);
    std::fclose(stream);
    uint32_t error = 0;
    // The file was created as s.bin through a backslash path and is found here as S.BIN, so
    // truncating by name uses the case-blind match too. Three of its ten bytes remain.
    ASSERT_TRUE(files::TruncateFile(folder.File("S.BIN").c_str(), 3, &error));
    EXPECT_EQ(folder.Read("s.bin"), "012");
    EXPECT_TRUE(files::DeleteFile(folder.File("s.bin").c_str()));
    // Deleting the same name again fails, which with the failing GetInfo below shows that the
    // first call really removed the file.
    EXPECT_FALSE(files::DeleteFile(folder.File("s.bin").c_str()));
    files::tFileInfo info;
    EXPECT_FALSE(files::GetInfo(folder.File("s.bin").c_str(), &info));
}

}  // namespace
