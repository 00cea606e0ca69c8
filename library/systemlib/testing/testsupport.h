// What every test binary shares: the recording assertion handler, the watchdog's time limit, a guard
// for the final switch, a heap of a test's own and a temporary folder per test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/common/bigfile.h"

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

// The watchdog ends the whole binary when a test runs past its limit: TEST_SECONDS, unless the test
// says at its start that it needs more (at most MAX_TEST_SECONDS, under the 120 seconds CTest gives a
// case). The processes a test starts are bounded by what is left of that one limit, so that a child
// that hangs is ended, and reported with its output, before the watchdog ends the test.
constexpr int TEST_SECONDS = 60;
constexpr int MAX_TEST_SECONDS = 110;
// For the running test only; a value outside 1..MAX_TEST_SECONDS is held to those bounds.
void SetTestSeconds(int seconds);
// What a child process started now may take: the running test's seconds left, less the time to end
// the child and report (CHILD_MARGIN_SECONDS); at least 1.
constexpr int CHILD_MARGIN_SECONDS = 10;
int ChildSeconds();

// Whether this build starts the game with gFinal on (the delivered configuration). Every test starts
// with the switch off whatever the build; a test that runs the game itself cannot switch it there.
bool BuildStartsFinal();

// Sets gFinal for a scope and restores it.
class cFinalSwitch {
public:
    explicit cFinalSwitch(uint8_t value);
    ~cFinalSwitch();

private:
    uint8_t mSaved;
};

// A game heap of its own over a block from the system, unregistered and freed with it, so that what
// a test's pools take from a heap is measurable. Index() is 0 or less when the heap could not be made.
class cTestHeap {
public:
    cTestHeap(size_t size, const char* name);
    ~cTestHeap();
    cTestHeap(const cTestHeap&) = delete;
    cTestHeap& operator=(const cTestHeap&) = delete;
    int32_t Index() const { return mIndex; }

private:
    void* mBuffer;
    int32_t mIndex;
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

// Writes an archive whose entries are the given names, each holding a few bytes; false when any
// part of the writing fails. Folders on the way are made.
bool WriteTestArchive(const std::string& path, const std::vector<std::string>& names);

// An archive of the given entries (name, text) in a folder of its own, opened whole and registered
// as a loaded archive while the object lives, so that files are found in it by name alone.
class cRegisteredTestArchive {
public:
    explicit cRegisteredTestArchive(std::initializer_list<std::pair<std::string, std::string>> entries);
    ~cRegisteredTestArchive();
    cRegisteredTestArchive(const cRegisteredTestArchive&) = delete;
    cRegisteredTestArchive& operator=(const cRegisteredTestArchive&) = delete;
    bool IsRegistered() const { return mRegistered; }

private:
    cTempFolder mFolder;
    void* mImage = nullptr;
    cBigFile mArchive;
    bool mRegistered = false;
};

}  // namespace testsupport
