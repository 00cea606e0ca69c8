// The shared test main: assertions are recorded instead of trapping, and a watchdog ends a test that
// hangs so that a threaded fault fails fast with the test's name; and the helpers the tests share.
#include "library/systemlib/testing/testsupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"

namespace testsupport {

namespace {
std::mutex gRecordLock;
std::vector<std::string> gRecorded;
}  // namespace

bool WriteTestArchive(const std::string& path, const std::vector<std::string>& names) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    std::vector<const char*> texts;
    for (const std::string& name : names) texts.push_back(name.c_str());
    tBigFileConstruction* construction =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(texts.size()), texts.data());
    if (construction == nullptr) return false;
    bool added = true;
    for (const std::string& name : names)
        added = AddDataToBigFile(construction, name.c_str(), 4, "data", 4, 0) && added;
    return EndBigFileConstruction(construction, nullptr) && added;
}

cRegisteredTestArchive::cRegisteredTestArchive(std::initializer_list<std::pair<std::string, std::string>> entries) {
    const std::string path = mFolder.File("registered.big");
    std::vector<const char*> names;
    for (const auto& entry : entries) names.push_back(entry.first.c_str());
    tBigFileConstruction* construction =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(names.size()), names.data());
    if (construction == nullptr) return;
    bool added = true;
    for (const auto& entry : entries)
        added = AddDataToBigFile(construction, entry.first.c_str(), static_cast<int32_t>(entry.second.size()),
                                 entry.second.data(), 4, 0) &&
                added;
    if (!EndBigFileConstruction(construction, nullptr) || !added) return;
    // Read here, not through the file system, which a test need not have started.
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t rounded = (bytes.size() + 255) / 256 * 256;
    mImage = std::aligned_alloc(256, rounded > 0 ? rounded : 256);
    if (mImage == nullptr) return;
    std::memcpy(mImage, bytes.data(), bytes.size());
    if (mArchive.SetBuffer(path.c_str(), mImage, bytes.size(), false, true))
        mRegistered = RegisterLoadedBigFile(&mArchive);
}

cRegisteredTestArchive::~cRegisteredTestArchive() {
    if (mRegistered) UnregisterLoadedBigFile(&mArchive);
    mArchive.Release();
    std::free(mImage);
}

cTestHeap::cTestHeap(size_t size, const char* name) : mBuffer(std::aligned_alloc(64, size)), mIndex(0) {
    if (mBuffer != nullptr) mIndex = cMemSystem::RegisterHeap(mBuffer, size, name, 0);
}

cTestHeap::~cTestHeap() {
    if (mIndex > 0) cMemSystem::UnregisterHeap(mIndex);
    std::free(mBuffer);
}

void cAssertRecorder::Record(const char* expression, const char* file, int line) {
    std::lock_guard<std::mutex> lock(gRecordLock);
    gRecorded.emplace_back(expression ? expression : "");
    (void)file;
    (void)line;
}

std::vector<std::string> cAssertRecorder::Take() {
    std::lock_guard<std::mutex> lock(gRecordLock);
    std::vector<std::string> taken;
    taken.swap(gRecorded);
    return taken;
}

size_t cAssertRecorder::Count() {
    std::lock_guard<std::mutex> lock(gRecordLock);
    return gRecorded.size();
}

void cAssertRecorder::Clear() {
    std::lock_guard<std::mutex> lock(gRecordLock);
    gRecorded.clear();
}

bool cAssertRecorder::Saw(const std::string& expression) {
    std::lock_guard<std::mutex> lock(gRecordLock);
    for (const std::string& text : gRecorded)
        if (text.find(expression) != std::string::npos) return true;
    return false;
}

namespace {
// Read before the first test changes it.
const bool gBuildStartsFinal = gFinal != 0;
}  // namespace

bool BuildStartsFinal() { return gBuildStartsFinal; }

cFinalSwitch::cFinalSwitch(uint8_t value) : mSaved(gFinal) { gFinal = value; }

cFinalSwitch::~cFinalSwitch() { gFinal = mSaved; }

cTempFolder::cTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gm-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) mPath = buffer.data();
}

cTempFolder::~cTempFolder() {
    std::error_code error;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, error);
}

namespace {

// What the watchdog reads. It outlives the listener, which the test framework deletes at exit while
// the watchdog thread still runs.
struct tWatch {
    char mName[256] = {};
    std::atomic<int64_t> mStarted{0};
    std::atomic<int> mSeconds{TEST_SECONDS};
};
tWatch* gWatch = new tWatch;

// Set by the watchdog once it runs. A new thread allocates while it starts; a test that forks during
// that time would give its child an allocator lock nobody releases, so the tests wait for it.
std::atomic<bool> gWatchRunning{false};

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

int64_t Ticks(int seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(seconds)).count();
}

void Watch() {
    gWatchRunning.store(true);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int64_t started = gWatch->mStarted.load();
        const int seconds = gWatch->mSeconds.load();
        if (started != 0 && Now() - started > Ticks(seconds)) {
            std::fprintf(stderr, "watchdog: %s ran longer than %d seconds\n", gWatch->mName, seconds);
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
}

// Restores the process-wide switches after every test and tells the watchdog which test runs. Every
// test starts with the development switch (gFinal off), whatever the build starts the game with: the
// tests observe assertion reports and log lines, which the switch silences, and a test of the delivered
// behaviour sets the switch itself (cFinalSwitch). Assertions exist in every build (dbAssert always
// evaluates its condition), so no test of one needs to be left out of the delivered configuration.
class cTestGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override {
        mSavedFinal = gFinal;
        gFinal = 0;
        cAssertRecorder::Clear();
        std::snprintf(gWatch->mName, sizeof(gWatch->mName), "%s.%s", info.test_suite_name(), info.name());
        gWatch->mSeconds.store(TEST_SECONDS);
        gWatch->mStarted.store(Now());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        gWatch->mStarted.store(0);
        gWatch->mSeconds.store(TEST_SECONDS);
        gFinal = mSavedFinal;
        gPreAssertHook = nullptr;
        gAssertHandler = cAssertRecorder::Record;
        gAssertNoBreak = 1;
    }

private:
    uint8_t mSavedFinal = 0;
};

}  // namespace

void SetTestSeconds(int seconds) {
    gWatch->mSeconds.store(seconds < 1 ? 1 : seconds > MAX_TEST_SECONDS ? MAX_TEST_SECONDS : seconds);
}

int ChildSeconds() {
    const int64_t started = gWatch->mStarted.load();
    const int64_t elapsed = started != 0 ? Now() - started : 0;
    const int64_t left = Ticks(gWatch->mSeconds.load()) - elapsed;
    const int64_t seconds = left / Ticks(1) - CHILD_MARGIN_SECONDS;
    return seconds < 1 ? 1 : static_cast<int>(seconds);
}

}  // namespace testsupport

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (testsupport::BuildStartsFinal())
        std::printf("gFinal starts on in this build (the delivered configuration); each test starts with it off "
                    "and the tests of the delivered behaviour switch it on themselves\n");
    gAssertHandler = testsupport::cAssertRecorder::Record;
    gAssertNoBreak = 1;
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::cTestGuard);
    std::thread(testsupport::Watch).detach();
    while (!testsupport::gWatchRunning.load()) std::this_thread::yield();
    return RUN_ALL_TESTS();
}
