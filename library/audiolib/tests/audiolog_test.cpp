// The audio log, the typed values, the engine settings and the library's small routines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiotypedvalue.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// The log callback is a plain function without a context argument, so what it receives has to be
// collected in a global. SetUp empties it before each case.
std::vector<std::pair<std::string, std::string>> gCalls;

// Both texts are copied into strings, so the entries stay valid after the log call has returned.
void Record(const char* channel, const char* text) { gCalls.emplace_back(channel, text); }

// The log's process-wide state as at start, around each case.
class AudioLogTest : public ::testing::Test {
protected:
    // The calling thread is registered as the log thread because AudioLog drops lines from other
    // threads; without this the cases would record nothing.
    void SetUp() override {
        InitThreads();
        gCalls.clear();
        SetAudioLogCallback(nullptr);
        RegisterAudioLogThread();
    }
    // Callback, file, enabled state and id are process-wide, so whatever a case leaves set would
    // otherwise reach the next one.
    void TearDown() override {
        SetAudioLogCallback(nullptr);
        CloseAudioLogFile();
        SetAudioLogEnabled(false);
        SetAudioLogId(0);
    }
};

// Read in binary mode so that the "\r\n" line ends stay as written and can be compared.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The kind the value already holds decides how the float is converted, and storing never changes
// that kind.
TEST(AudioTypedValueTest, AFloatIsStoredByTheKindAlreadyHeld) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        eAudioValueKind mKind;
        float mX;
        int32_t mInt;
        bool mBool;
    };
    // A boolean is judged by magnitude against a tiny threshold: 1e-21 counts as zero, while
    // -1e-20 counts as true. Integers are cut toward zero, so 2.7 gives 2 and -2.7 gives -2.
    // Values out of range stop at the limits, so 3e9 gives INT32_MAX, and NaN gives 0.
    const tCase cases[] = {
        {eAudioValueKind::BOOLEAN, 1e-21f, 0, false}, {eAudioValueKind::BOOLEAN, -1e-20f, 0, true},
        {eAudioValueKind::BOOLEAN, 0.0f, 0, false},   {eAudioValueKind::INTEGER, 2.7f, 2, false},
        {eAudioValueKind::INTEGER, -2.7f, -2, false},
        // Settings come from data: no undefined conversion for a NaN or a value beyond 32 bits.
        {eAudioValueKind::INTEGER, nan, 0, false},    {eAudioValueKind::INTEGER, 3e9f, INT32_MAX, false},
        {eAudioValueKind::INTEGER, -3e9f, INT32_MIN, false},
    };
    for (const tCase& c : cases) {
        cAudioTypedValue value(c.mKind);
        value.SetFromFloat(c.mX);
        EXPECT_EQ(value.GetKind(), c.mKind);
        // Only the column that belongs to the case's kind is compared; the other one is filler in
        // the table.
        if (c.mKind == eAudioValueKind::INTEGER) {
            EXPECT_EQ(value.GetInt(), c.mInt) << c.mX;
        } else {
            EXPECT_EQ(value.GetBool(), c.mBool) << c.mX;
        }
    }
    // A value without a kind has no conversion to apply, so the 5 is dropped and it reads as 0.
    cAudioTypedValue none;
    none.SetFromFloat(5.0f);
    EXPECT_EQ(none.GetKind(), eAudioValueKind::NONE);
    EXPECT_EQ(none.GetInt(), 0);
    cAudioTypedValue number(1.5f);
    number.SetFromFloat(-4.25f);
    EXPECT_EQ(number.GetFloat(), -4.25f);
}

// Each setter converts to the kind of the slot, whatever type the caller passes, so a slot can be
// written through SetBool, SetInt or SetFloat alike.
TEST(AudioEngineSettingsTest, EachSlotKeepsItsKindAndIndicesOutsideTheTableAreIgnored) {
    const eAudioValueKind kinds[AUDIO_ENGINE_SETTING_COUNT] = {
        eAudioValueKind::INTEGER, eAudioValueKind::BOOLEAN, eAudioValueKind::FLOAT, eAudioValueKind::NONE,
        eAudioValueKind::NONE,    eAudioValueKind::NONE,    eAudioValueKind::NONE,  eAudioValueKind::INTEGER};
    cAudioEngineSettings settings(kinds);
    settings.SetBool(0, true);
    EXPECT_EQ(settings.Get(0)->GetInt(), 1);
    // Slot 0 is an integer: -3.9 loses its fraction and becomes -3, not -4.
    settings.SetFloat(0, -3.9f);
    EXPECT_EQ(settings.Get(0)->GetInt(), -3);
    settings.SetInt(1, 7);
    EXPECT_TRUE(settings.Get(1)->GetBool());
    // The boolean slot was true from the 7 above. 1e-21 lies below the threshold for booleans and
    // turns it off again.
    settings.SetFloat(1, 1e-21f);
    EXPECT_FALSE(settings.GetBool(1));
    settings.SetBool(2, true);
    EXPECT_EQ(settings.Get(2)->GetFloat(), 1.0f);
    settings.SetInt(2, 0);
    EXPECT_FALSE(settings.GetBool(2));
    // GetBool applies a magnitude test to a float slot too, so even -2e-20 reads as true.
    settings.SetFloat(2, -2e-20f);
    EXPECT_TRUE(settings.GetBool(2));
    // A slot of kind NONE takes nothing, so it still reads false after being set to true.
    settings.SetBool(3, true);
    EXPECT_FALSE(settings.GetBool(3));
    // Index 8 is the first one past the table. Setters ignore such indices, GetBool answers false
    // and Get answers null, so a caller of Get must check for null.
    for (int32_t index : {-1, 8, 1000}) {
        settings.SetBool(index, true);
        settings.SetInt(index, 1);
        settings.SetFloat(index, 1.0f);
        EXPECT_FALSE(settings.GetBool(index));
        EXPECT_EQ(settings.Get(index), nullptr);
    }
    // The engine's own table: slot 0 (prefer loose files) is a boolean, off at start.
    cAudioEngineSettings engine;
    EXPECT_EQ(engine.Get(AUDIO_ENGINE_SETTING_PREFER_LOOSE)->GetKind(), eAudioValueKind::BOOLEAN);
    EXPECT_FALSE(engine.GetBool(AUDIO_ENGINE_SETTING_PREFER_LOOSE));
    // Without an engine nothing is kept.
    SetEngineSettingBool(0, true);
    EXPECT_FALSE(GetEngineSettingBool(0));
}

TEST(AudioSmallRoutinesTest, RefusalClassesFilterFrequenciesAndTheBoundedWait) {
    struct tRefusal {
        int32_t mCode;
        int32_t mClass;
    };
    // Running out of voices is class 2, and an exceeded limit or an expired request is class 4.
    // The other codes tried, including 0, fall into class 1.
    for (const tRefusal& c : {tRefusal{AudioResult::ERROR_NO_VOICES_AVAILABLE, 2},
                              tRefusal{AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT, 4},
                              tRefusal{AudioResult::ERROR_REQUEST_EXPIRED, 4}, tRefusal{AudioResult::ERROR_BAD_DATA, 1},
                              tRefusal{0, 1}})
        EXPECT_EQ(AudioRefusalClass(c.mCode), c.mClass) << c.mCode;
    struct tFilter {
        int32_t mKind;
        float mX;
        float mHz;
    };
    // For kind 1 the frequency falls as the position rises, from 8000 at 0 to 100 at 1. Kinds 0
    // and 5 both give 1000 at position 0.5.
    for (const tFilter& c : {tFilter{1, 0.0f, 8000.0f}, tFilter{1, 1.0f, 100.0f}, tFilter{2, 0.5f, 1005.0f},
                             tFilter{4, 1.0f, 2000.0f}, tFilter{0, 0.5f, 1000.0f}, tFilter{5, 0.5f, 1000.0f}})
        EXPECT_FLOAT_EQ(AudioFilterFrequency(c.mKind, c.mX), c.mHz) << c.mKind;
    cAudioMessagingScope scope;
    std::atomic<int32_t> idle{0};
    // A count already at zero succeeds even when no waiting time is allowed.
    EXPECT_TRUE(WaitForAudioBusyCount(idle, 0));
    // A count that never falls is waited for only as long as allowed, and said.
    std::atomic<int32_t> stuck{1};
    EXPECT_FALSE(WaitForAudioBusyCount(stuck, 100));
    EXPECT_EQ(scope.Log().CountOf("Warning: still 1 busy after waiting 100 ms."), 1);
}

TEST_F(AudioLogTest, LinesGoToTheCallbackWithTheirPrefixAndTooLongTextsAreReplaced) {
    AudioLog("before");  // no callback, no file: the log is off
    EXPECT_TRUE(gCalls.empty());
    SetAudioLogCallback(Record);
    EXPECT_TRUE(IsAudioLogEnabled());
    EXPECT_TRUE(HasAudioLogCallback());
    // The id is printed with at least four digits, so 12 appears as [0012] in the prefix.
    SetAudioLogId(12);
    AudioLog("value %d", 5);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].first, "alog");
    EXPECT_NE(gCalls[0].second.find(")[0012]value 5"), std::string::npos) << gCalls[0].second;
    EXPECT_EQ(gCalls[0].second[0], '(');
    const std::string huge(2000, 'x');
    // A text that does not fit is not cut but replaced as a whole by the fixed message, and that
    // message arrives without the usual prefix, as the exact comparison shows.
    AudioLog("%s", huge.c_str());
    EXPECT_EQ(gCalls.back().second, AUDIO_LOG_TOO_LONG);
    // The text report: cut at 1024 with the same text, under its own channel, no prefix.
    AudioTextReport("mixer", "%s", huge.c_str());
    EXPECT_EQ(gCalls.back(), (std::pair<std::string, std::string>("mixer", AUDIO_LOG_TOO_LONG)));
    AudioTextReport("mixer", "level %d", 3);
    EXPECT_EQ(gCalls.back(), (std::pair<std::string, std::string>("mixer", "level 3")));
    AudioLogRaw("raw text");
    EXPECT_EQ(gCalls.back().second, "raw text");
    // With no file open, the callback was the only destination, so removing it also turns the log
    // off. The report that follows then reaches nobody.
    SetAudioLogCallback(nullptr);
    EXPECT_FALSE(IsAudioLogEnabled());
    const size_t count = gCalls.size();
    AudioTextReport("mixer", "nobody");
    EXPECT_EQ(gCalls.size(), count);
}

TEST_F(AudioLogTest, OnlyTheLogThreadWritesAudioLogAndIdsComeFromTheCounter) {
    SetAudioLogCallback(Record);
    // AudioLog is dropped on this second thread, whereas AudioLogWithId gets through because it
    // brings its own id. That leaves exactly one recorded line.
    std::thread other([] {
        InitThreads();
        AudioLog("from elsewhere");
        AudioLogWithId(7, "with an id");
        // The refused call returns the current id unchanged, so its result equals what
        // GetAudioLogId reports.
        EXPECT_EQ(SetAudioLogId(99), GetAudioLogId());  // refused away from the log thread
    });
    // gCalls has no lock, so the other thread must have finished before the vector is read here.
    other.join();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_NE(gCalls[0].second.find("[0007]with an id"), std::string::npos);
    EXPECT_NE(GetAudioLogId(), 99);
    // NextAudioLogId does not just hand out a number; it also makes it the current id.
    const int32_t first = NextAudioLogId();
    EXPECT_EQ(NextAudioLogId(), first + 1);
    EXPECT_EQ(GetAudioLogId(), first + 1);
    // On the log thread SetAudioLogId returns the id it replaces, so a caller can restore it
    // later. A value of -1 is accepted as an id.
    EXPECT_EQ(SetAudioLogId(-1), first + 1);
    EXPECT_EQ(GetAudioLogId(), -1);
}

TEST_F(AudioLogTest, TheFileTakesLinesOnlyWithoutACallbackAndTheMirrorWritesBoth) {
    testsupport::cTempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // The log file is created in the current folder, so the test moves into an empty temporary
    // one, where the log is then the only file to be found.
    std::filesystem::current_path(folder.Path());
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    StartAudioLog();
    EXPECT_TRUE(IsAudioLogOn());
    EXPECT_TRUE(IsAudioLogFileOpen());
    AudioLog("to the file");
    // From here on the callback takes the plain lines and the open file no longer gets them; only
    // AudioLogMirror writes to both.
    SetAudioLogCallback(Record);
    AudioLog("to the callback");
    AudioLogMirror("to both");
    SetAudioLogCallback(nullptr);
    // The log is closed and the file system shut down before the file is read back, so that its
    // lines have been written out by then.
    CloseAudioLogFile();
    cFileSystem::Shutdown();
    // The old folder is restored while the temporary one still exists, so the process is not left
    // standing in a removed folder.
    std::filesystem::current_path(before);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = std::filesystem::path(files[0]).filename().string();
    // audiolog_MM-DD-YYYY_hh-mm-ss.txt
    EXPECT_EQ(name.size(), std::string("audiolog_01-02-2027_03-04-05.txt").size()) << name;
    EXPECT_EQ(name.rfind("audiolog_", 0), 0u);
    const std::string text = ReadAll(files[0]);
    // The closing bracket shows that the file's lines carry the id prefix too, and the line end is
    // "\r\n".
    EXPECT_NE(text.find("]to the file\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("to the callback"), std::string::npos);
    EXPECT_NE(text.find("to both\r\n"), std::string::npos);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].second, "to both");
}

TEST_F(AudioLogTest, TheChannelMirrorsItsLinesIntoTheAudioLog) {
    SetAudioLogCallback(Record);
    tAudioLogSettings settings;
    settings.mCategoryMask = AUDIOLOG_STORAGE;
    // The channel present before the test is remembered and taken out, so that the new one can be
    // made and destroyed without touching it. It is put back further down.
    cLogChannel* installed = GetAudioLogChannel();
    SetAudioLogChannel(nullptr);
    cLogChannel* channel = CreateAudioLibLogChannel(settings);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(CreateAudioLibLogChannel(settings), nullptr);  // once
    EXPECT_EQ(channel->GetLevel(), 255);
    // Only the storage category is in the mask, so this line is mirrored into the audio log and
    // the request line after it is dropped.
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: %d", 4);
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "not in the mask");
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_NE(gCalls[0].second.find(")aprtf,32,3,Storage: 4"), std::string::npos) << gCalls[0].second;
    DestroyAudioLibLogChannel();
    EXPECT_EQ(GetAudioLogChannel(), nullptr);
    SetAudioLogChannel(installed);
    tAudioLogSettings off;
    // With no flags set no channel is made. The earlier one was destroyed by then, so this null
    // does not come from the rule that only one may exist.
    off.mFlags = 0;
    EXPECT_EQ(CreateAudioLibLogChannel(off), nullptr);
}

TEST(AudioMessagePoolUsageTest, TheUsedCountsOfThePoolsThatExist) {
    tAudioMessagePoolUsage usage;
    // An arbitrary mark: if it survives the next call, the function left the structure alone
    // because there were no pools to count.
    usage.mFields = 77;
    GetMessagePoolUsage(usage);  // no pools: nothing changes
    EXPECT_EQ(usage.mFields, 77);
    cAudioMessagingScope scope;
    cAudioMessage message(42);
    // Both fields share the message's one list, and only the text field needs a string record,
    // which gives the counts 1, 2 and 1 below.
    message.SetInt("A", 1);
    message.SetString("B", "text");
    GetMessagePoolUsage(usage);
    EXPECT_EQ(usage.mContents, 1);
    EXPECT_EQ(usage.mFields, 2);
    EXPECT_EQ(usage.mStrings, 1);
}
