// The environment-driven services: documents folder, folder creation codes, the registry file and the
// user's language.
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/shell/crashhooks.h"

namespace {

// Sets environment variables for a scope and restores them.
class cEnvironment {
public:
    // A null value removes the variable. The old value is copied before the change, because setenv
    // and unsetenv may invalidate the pointer from getenv.
    void Set(const char* name, const char* value) {
        const char* old = getenv(name);
        mSaved.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Undoes the changes last to first, so a variable set several times ends with its original
    // value. The documents test sets XDG_DOCUMENTS_DIR three times; this puts back the unset
    // state, then the "docs" path, then what was there before the test.
    ~cEnvironment() {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->mHad)
                setenv(it->mName.c_str(), it->mValue.c_str(), 1);
            else
                unsetenv(it->mName.c_str());
        }
    }

private:
    struct tSaved {
        std::string mName, mValue;
        // Tells a variable that was unset from one that was empty, as both are saved with an empty
        // mValue.
        bool mHad;
    };
    std::vector<tSaved> mSaved;
};

// Gives each test a temporary folder of its own and undoes the registry redirection afterwards.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        mFolder = std::filesystem::temp_directory_path() / ("gm-shell-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override {
        // The registry path is a global of the shell code and outlives the fixture; left set, it
        // would point later tests into a deleted folder.
        shell::SetRegistryFile(nullptr);
        std::filesystem::remove_all(mFolder);
    }
    std::filesystem::path mFolder;
};

TEST_F(ShellTest, DocumentsFolderFromEnvironment) {
    // Its destructor puts the variables back even when an ASSERT leaves the test early.
    cEnvironment environment;
    const std::string documents = (mFolder / "docs").string();
    environment.Set("XDG_DOCUMENTS_DIR", documents.c_str());
    char path[260];
    ASSERT_TRUE(shell::GetDocumentsFolder(path, sizeof(path)));
    EXPECT_EQ(path, documents);
    EXPECT_TRUE(std::filesystem::is_directory(documents)) << "created when missing";
    char tiny[4];
    // The folder exists by now, so the refusal comes from the size check alone.
    EXPECT_FALSE(shell::GetDocumentsFolder(tiny, sizeof(tiny))) << "a path that does not fit is refused";

    // Removing the first choice makes the function fall back to HOME.
    environment.Set("XDG_DOCUMENTS_DIR", nullptr);
    environment.Set("HOME", mFolder.string().c_str());
    ASSERT_TRUE(shell::GetDocumentsFolder(path, sizeof(path)));
    EXPECT_EQ(path, (mFolder / "Documents").string());
    // With both variables gone there is no folder to offer, and the call fails before it creates
    // anything.
    environment.Set("HOME", nullptr);
    EXPECT_FALSE(shell::GetDocumentsFolder(path, sizeof(path)));
    // A documents path that is a file is no documents folder.
    const std::string file = (mFolder / "file").string();
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    environment.Set("XDG_DOCUMENTS_DIR", file.c_str());
    // mkdir reports that the name exists, stat sees a regular file, and the resulting
    // ERROR_FILE_EXISTS is not among the codes accepted for a documents folder.
    EXPECT_FALSE(shell::GetDocumentsFolder(path, sizeof(path)));
}

TEST_F(ShellTest, CreateFolderReportsExistingWith183) {
    const std::string folder = (mFolder / "My Games").string();
    // The trailing backslash is turned into a slash and dropped, so the next call without it meets
    // the same folder.
    EXPECT_EQ(shell::CreateFolder((folder + "\\").c_str()), shell::ERROR_NONE);
    EXPECT_EQ(shell::CreateFolder(folder.c_str()), shell::ERROR_ALREADY_EXISTS);
    // Two levels above "child" are missing and CreateFolder makes one at most, so this has to
    // fail.
    EXPECT_NE(shell::CreateFolder((mFolder / "missing/parent/child").string().c_str()), shell::ERROR_NONE);
    EXPECT_NE(shell::CreateFolder(""), shell::ERROR_NONE);
    // A file of that name is no folder: only a folder already there is 183.
    const std::string file = (mFolder / "file").string();
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_EQ(shell::CreateFolder(file.c_str()), shell::ERROR_FILE_EXISTS);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    // A link to a folder is that folder.
    std::filesystem::create_directory_symlink(folder, mFolder / "link");
    // Passes because the check uses stat, which looks at the link's target.
    EXPECT_EQ(shell::CreateFolder((mFolder / "link").string().c_str()), shell::ERROR_ALREADY_EXISTS);
}

TEST_F(ShellTest, RegistryValuesRoundTripThroughTheirFile) {
    // "sub" does not exist yet, so the first write also has to create the folder.
    shell::SetRegistryFile((mFolder / "sub" / "registry.txt").string().c_str());
    char text[64];
    const char* key = "SOFTWARE\\Halvik\\Gravemarch 2";
    EXPECT_FALSE(shell::ReadRegistryText(key, "Language", text, sizeof(text)));
    ASSERT_TRUE(shell::WriteRegistryText(key, "Language", "french"));
    ASSERT_TRUE(shell::WriteRegistryText(key, "Other", "x"));
    // Replaces the first entry with another one already behind it. Had the write appended a line
    // instead, the read below would still find "french", as the first match wins.
    ASSERT_TRUE(shell::WriteRegistryText(key, "Language", "german"));
    ASSERT_TRUE(shell::ReadRegistryText(key, "Language", text, sizeof(text)));
    EXPECT_STREQ(text, "german");
    // "german" needs 7 bytes with its terminator.
    EXPECT_FALSE(shell::ReadRegistryText(key, "Language", text, 3)) << "a value that does not fit is refused";
    // Refused before the file is opened, so the stored values are not touched.
    EXPECT_FALSE(shell::WriteRegistryText(key, "Bad", "two\nlines"));
}

// Run in a child process: a read or write that waits for a pipe's other end would never return.
void ReadAndWriteTheRegistry(void*) {
    const char* key = "SOFTWARE\\Halvik\\Gravemarch 2";
    char text[64];
    // One bit for each call that wrongly succeeds: 1 for the read, 2 for the write, 3 for both.
    // The parent receives it as the exit code.
    int32_t failures = 0;
    if (shell::ReadRegistryText(key, "Language", text, sizeof(text))) failures |= 1;
    if (shell::WriteRegistryText(key, "Language", "french")) failures |= 2;
    // Leaves at once with the mask; returning would make RunChildProcess exit with 0 and hide a
    // failure.
    shell::CrashExit(failures);
}

TEST_F(ShellTest, RegistryFileThatIsNoRegularFileReadsAsMissing) {
    const std::string pipe = (mFolder / "registry.txt").string();
    // Opening a pipe for reading normally blocks until a writer appears, and the other way round.
    // Nobody opens the other end here, so a plain open would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    shell::SetRegistryFile(pipe.c_str());
    // Has to start before the fork, so that the child inherits the redirected stderr and its
    // messages land in the log.
    testing::internal::CaptureStderr();
    const shell::tChildEnd end = shell::RunChildProcess(ReadAndWriteTheRegistry, nullptr, 10000);
    // Fetched before the first ASSERT, so that the capture is closed even if the test stops there.
    const std::string log = testing::internal::GetCapturedStderr();
    // Must come before the checks below: after a time-out mSignalled and mExitCode hold their
    // defaults, false and 0, and both checks would pass.
    ASSERT_TRUE(end.mEnded) << "the registry waited for the other end of a pipe";
    EXPECT_FALSE(end.mSignalled);
    EXPECT_EQ(end.mExitCode, 0) << "1: a value was read, 2: a value was written";
    // The registry functions print nothing themselves on this path, so the message has to come
    // from files::OpenStream.
    EXPECT_NE(log.find("registry.txt\" is not a regular file"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "the pipe is left as it was";
}

TEST(Shell, UserLanguageFromLocaleVariables) {
    // A null pointer stands for an unset variable. The second and third rows set several variables
    // to different languages and so check the order LC_ALL, LC_MESSAGES, LANG.
    const struct {
        const char* mAll;
        const char* mMessages;
        const char* mLang;
        bool mFound;
        const char* mLanguage;
        const char* mCountry;
    } cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", true, "fr", "FR"},
        {nullptr, "de_AT", "fr_FR.UTF-8", true, "de", "AT"},
        {"it_IT@euro", "de_AT", "fr_FR", true, "it", "IT"},
        {nullptr, nullptr, "C", false, "", ""},
        {nullptr, nullptr, "POSIX", false, "", ""},
        {nullptr, nullptr, nullptr, false, "", ""},
        {nullptr, nullptr, "ja", true, "ja", ""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each row's changes are undone before the next row starts.
        cEnvironment environment;
        // All three are set or removed in each row; otherwise the locale of the machine running
        // the test could decide the result.
        environment.Set("LC_ALL", c.mAll);
        environment.Set("LC_MESSAGES", c.mMessages);
        environment.Set("LANG", c.mLang);
        char language[8] = "", country[8] = "";
        EXPECT_EQ(shell::GetUserLanguage(language, sizeof(language), country, sizeof(country)), c.mFound)
            << (c.mLang ? c.mLang : "(none)");
        // The buffers are compared only on success, since a false result promises nothing about
        // them.
        if (c.mFound) {
            EXPECT_STREQ(language, c.mLanguage);
            EXPECT_STREQ(country, c.mCountry);
        }
    }
}

TEST(Shell, ScreenSaverAccessAndAdapterMemory) {
    // The time-out is shared by the whole process, so the test puts it back at the end.
    const int32_t saved = shell::GetScreenSaverTimeout();
    shell::SetScreenSaverTimeout(0);
    // The value is remembered whether or not SDL's video system is running.
    EXPECT_EQ(shell::GetScreenSaverTimeout(), 0);
    shell::SetScreenSaverTimeout(saved);
    EXPECT_EQ(shell::GetScreenSaverTimeout(), saved);
    EXPECT_TRUE(shell::VerifyGameAccess("gdf.dll"));
    // Holds only as long as nothing earlier in the same process has called SetAdapterMemory.
    EXPECT_EQ(shell::GetAdapterMemory(), 0u);
    testing::internal::CaptureStderr();
    // This test does not start SDL's video system, so the call is expected to print and return
    // without waiting for a click.
    shell::ShowMessageBox("An instance of this application is already running.", "Error",
                          shell::eMessageBoxIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: An instance of this application is already running.\n");
}

}  // namespace
