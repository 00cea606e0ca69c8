// The program file's path and the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/kernel/kernel.h"

namespace {

// Checks that paths leave the kernel layer with backslashes and are accepted back in that form. A
// buffer that is too small must give false and an empty string, not a cut path.
TEST(ProgramFolder, ModuleFileNameUsesBackslashesAndIsRefusedWhenItDoesNotFit) {
    char path[4096];
    ASSERT_TRUE(kernel::GetModuleFileName(path, sizeof(path)));
    std::string text(path);
    EXPECT_EQ(text.find('/'), std::string::npos);
    EXPECT_EQ(text.front(), '\\');
    // Starts with text, so the empty string below must come from the call.
    char tiny[4] = "abc";
    EXPECT_FALSE(kernel::GetModuleFileName(tiny, sizeof(tiny)));
    EXPECT_STREQ(tiny, "");
}

TEST(ProgramFolder, CurrentDirectoryAcceptsEitherSeparator) {
    std::filesystem::path saved = std::filesystem::current_path();
    // A folder of this process's own: the binary also runs whole beside its single tests.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gm_programfolder_test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "inner");
    std::string windowsForm = (folder / "inner").string();
    for (char& character : windowsForm) {
        if (character == '/') character = '\\';
    }
    EXPECT_TRUE(kernel::SetCurrentDirectory(windowsForm.c_str()));
    // canonical resolves symbolic links, since the temporary folder may be reached through one
    // while the system reports the real path.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder / "inner"));
    EXPECT_FALSE(kernel::SetCurrentDirectory("\\no\\such\\folder\\anywhere"));
    EXPECT_FALSE(kernel::SetCurrentDirectory(""));
    // Steps out of the folder before it is removed, so later tests do not start in a deleted one.
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(folder);
}

}  // namespace
