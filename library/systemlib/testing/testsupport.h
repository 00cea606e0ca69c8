// What every test binary shares: the recording assertion handler, a guard for the final switch and
// a temporary folder per test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The failed assertions since the last Clear, as "expression" texts. The test main installs the
// recorder as the assertion handler, so a failed assertion is observed and never traps.
class cAssertRecorder {
public:
    static std::vector<std::string> Take();  // returns and clears
    static size_t Count();
    static void Clear();
    static bool Saw(const std::string& expression);  // any recorded text containing this one
    static void Record(const char* expression, const char* file, int line);
};

// Sets gFinal for a scope and restores it.
class cFinalSwitch {
public:
    explicit cFinalSwitch(uint8_t value);
    ~cFinalSwitch();

private:
    uint8_t mSaved;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class cTempFolder {
public:
    cTempFolder();
    ~cTempFolder();
    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

}  // namespace testsupport
