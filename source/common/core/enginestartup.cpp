// Engine start-up and shutdown: each a table of named steps run in order, so the order is written
// once and every step is logged and traced as it runs.
#include "source/common/core/enginestartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/renderresources.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/ratingsystem.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "platform/files/files.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/jobsystem.h"
#include "source/common/core/rumble.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/economy/economyvalues.h"

// Brings the engine layer up and down by running two tables of named steps through one loop, which
// traces each step and stops at the first that fails. Start-up first takes one large block for the
// primary heap, then makes the threads, file services and job manager, reads the settings into the
// configuration record, and last opens the data archive. The settings object lives only while the
// record is filled from it; the fix-ups then work on the record and the system switches. Shutdown
// has its own order, ending with the thread table and the memory tables. Apart from both tables,
// the changelist text is stored and checked first, and the build id line is then made from it.
int32_t gNannyRegionPermanent = -1;
int32_t gNannyRegionBackEnd = -1;
int32_t gNannyRegionLevel = -1;
int32_t gNannyRegionCinematic = -1;

cRatingSystem* gRatingSystem = nullptr;

char gChangelistText[CHANGELIST_TEXT_LENGTH] = {};
int32_t gChangelistNumber = 0;
// Set to 1 once a non-empty changelist text has been taken, even if its number is then rejected.
// BuildBuildIdText leaves the id empty without it.
uint8_t gChangelistRead = 0;
char gBuildIdText[BUILD_ID_TEXT_LENGTH] = {};

// Optional listener, called as well as the log; null means the log alone. The first two start-up
// steps are reported before the primary heap exists, so a listener must not depend on that heap.
tStartupTrace gStartupTrace = nullptr;

namespace {

constexpr int32_t ASYNC_FILE_SYSTEM_SLOTS = 288;
constexpr int32_t SOAK_TEST_DEFAULT_TIMEOUT = 120;
constexpr int32_t FILE_INFO_CACHE_FILES = 2048;
constexpr int32_t SETTINGS_VALUE_WIDTH = 64;
constexpr int32_t SETTINGS_CAPACITY = 2512;
constexpr int32_t DECOMPRESSION_QUEUE_ENTRIES = 10;
constexpr int32_t DECOMPRESSION_CALLBACKS = 10;
constexpr int32_t DECOMPRESSION_PROCESSOR = 4;
constexpr const char* DATA_ARCHIVE = "data/datafile.big";
constexpr int32_t CHARTZ_COUNTERS = 120;
constexpr int32_t CHARTZ_HISTORY = 150;
constexpr int32_t CHARTZ_FRAME_TRACKERS = 6;
// The game's pool sizes, copied over the render library's defaults before the render library starts.
constexpr tRenderPoolSettings GAME_POOL_SETTINGS = {3300, 1024, 1750, 4200, 1024, 1536, 576,  4300,
                                                    3000, 20,   16,   2560, 255,  1860, 1024, 1152};

// Kept so the block stays reachable: it goes back to the system with the process.
void* gPrimaryHeapBlock = nullptr;

// A step returns false only to end its phase. One whose failure the engine can live with logs it
// and returns true, so in these tables the primary heap step alone can stop the run.
struct tStep {
    const char* mName;
    bool (*mRun)();
};

// Steps already run are not undone when one fails: the caller gets false and the rest of the table
// is skipped. The trace comes before the call, so if a step hangs or crashes, its name is the last
// one traced by this loop.
bool RunSteps(const char* phase, const tStep* steps, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        TraceStartupStep(phase, steps[index].mName);
        if (!steps[index].mRun()) {
            dbLog("%s: %s failed\n", phase, steps[index].mName);
            return false;
        }
    }
    return true;
}

// Does nothing on purpose: once installed, a failed assertion returns to the code after it, so
// that code still needs its own check, as AcquirePrimaryHeapBlock has for a null allocator.
void IgnoreAssertion(const char*, const char*, int) {}

// Uses the C heap because the engine's own heap is built inside the block this returns.
void* StandardHeapAllocate(size_t size) { return std::malloc(size); }

// Undoes the cast in MakeConfigSource: the context of the four readers below must be a cIniFile,
// and is only read through.
const cIniFile& SettingsOf(void* context) { return *static_cast<const cIniFile*>(context); }
float SettingsFloat(void* context, const char* key) { return SettingsOf(context).GetFloat(key); }
int32_t SettingsInt(void* context, const char* key) { return SettingsOf(context).GetInt(key); }
bool SettingsBool(void* context, const char* key) { return SettingsOf(context).GetBool(key); }
const char* SettingsText(void* context, const char* key) { return SettingsOf(context).GetValue(key); }

// The source borrows the settings object and does not own it, so it may be used only until
// SettingsObjectGone runs. The const_cast is there because the context is a plain void pointer;
// the readers turn it back to const.
tConfigSource MakeConfigSource(const cIniFile& settings) {
    tConfigSource source;
    source.mContext = const_cast<cIniFile*>(&settings);
    source.mGetFloat = SettingsFloat;
    source.mGetInt = SettingsInt;
    source.mGetBool = SettingsBool;
    source.mGetText = SettingsText;
    return source;
}

// ---- EngineStartup steps ----

bool AssertionHandling() {
    // Without a debugger a failed assertion neither logs nor breaks.
    if (!kernel::IsDebuggerPresent()) gAssertHandler = IgnoreAssertion;
    return true;
}

bool PrimaryHeap() {
    size_t granted = 0;
    gPrimaryHeapBlock =
        AcquirePrimaryHeapBlock(PRIMARY_HEAP_REQUEST, PRIMARY_HEAP_MINIMUM, StandardHeapAllocate, &granted);
    if (!gPrimaryHeapBlock) {
        shell::ShowMessageBox("Not enough memory to start the game.", "Error", shell::eMessageBoxIcon::Error);
        return false;
    }
    // The size granted is passed, not the size requested, since the block may be up to 291 MB
    // smaller than the request.
    cMemSystem::InitPrimaryHeap(gPrimaryHeapBlock, granted);
    dbLog("Primary heap: %zu bytes\n", granted);
    return true;
}

bool NannyOutsideRegions() {
    cMemoryNanny::AllowOutsideRegions(0, false);
    return true;
}

bool NannyRegions() {
    gNannyRegionPermanent = cMemoryNanny::RegisterRegion("Permanent", false);
    gNannyRegionBackEnd = cMemoryNanny::RegisterRegion("Back End", false);
    gNannyRegionLevel = cMemoryNanny::RegisterRegion("Level", false);
    gNannyRegionCinematic = cMemoryNanny::RegisterRegion("Cinematic", true);
    // The permanent region stays entered after this step; PermanentRegion ends it during shutdown,
    // using the index stored here.
    cMemoryNanny::EnterGlobalRegion(gNannyRegionPermanent);
    return true;
}

bool ThreadTable() {
    InitThreads();
    return true;
}

bool Timers() {
    InitTimer();
    return true;
}

bool BlockingWait() {
    cBlockingWait::Get();
    return true;
}

bool AsyncFileSystem() {
    if (!CreateAsyncFileSystem(ASYNC_FILE_SYSTEM_SLOTS)) dbLog("The asynchronous file system could not be made\n");
    return true;
}

bool FileInfoCache() {
    if (!cFileSystem::CreateFileInfoCache(FILE_INFO_CACHE_FILES, 0))
        dbLog("The file information cache could not be made\n");
    return true;
}

bool FileInfoCacheFill() {
    cFileSystem::RefreshFileInfoCache("data", true, false);
    return true;
}

bool JobThreads() {
    CreateJobManager(cJobSystem::JOB_CAPACITY, cJobSystem::TASK_COUNT, cJobSystem::QUEUE_CAPACITY);
    // The job system may be null here, in which case its threads are left unconfigured and
    // start-up goes on.
    if (cJobSystem* jobSystem = GetJobSystem()) jobSystem->ConfigureJobThreads();
    return true;
}

// A failure is only logged: SettingsFiles and ConfigurationKeys both check for a null object, and
// the configuration then keeps what ResetConfiguration gave it.
bool SettingsObject() {
    if (!CreateSettings(MEM_TEMP, SETTINGS_VALUE_WIDTH, SETTINGS_CAPACITY)) dbLog("The settings could not be made\n");
    return true;
}

// The development settings: never read while gFinal is on, so every key keeps its default there.
bool SettingsFiles() {
    cIniFile* settings = GetSettings();
    if (gFinal || !settings) return true;
    settings->SetPrefixMatch(false);
    settings->Load("master.ini");
    settings->Load("user.ini");
    return true;
}

// The reset comes first so that nothing from an earlier load survives, with or without a settings
// object. The system switches must be read here too, because ApplyConfigurationFixUps looks one up
// after the object is gone.
bool ConfigurationKeys() {
    ResetConfiguration();
    if (const cIniFile* settings = GetSettings()) {
        ReadConfigurationKeys(MakeConfigSource(*settings));
        ReadSystemSwitches(*settings);
    }
    return true;
}

bool SettingsObjectGone() {
    DestroySettings();
    return true;
}

bool ConfigurationFixUps() {
    ApplyConfigurationFixUps();
    return true;
}

bool EconomyValues() {
    cEconomyValues::Create();
    return true;
}

bool RenderResourceLimits() {
    gRenderPoolSettings = GAME_POOL_SETTINGS;
    return true;
}

bool DecompressionQueue() {
    if (!CreateInPlaceDecompression(DECOMPRESSION_QUEUE_ENTRIES, DECOMPRESSION_CALLBACKS, DECOMPRESSION_PROCESSOR, 0)) {
        dbLog("The decompression queue could not be made\n");
    }
    return true;
}

bool ProfilerCharts() {
    InitChartz(CHARTZ_COUNTERS, CHARTZ_HISTORY, CHARTZ_FRAME_TRACKERS);
    return true;
}

bool DataArchive() {
    cDataFileManager::CreateInstance(DATA_ARCHIVE);
    return true;
}

// Order matters here. The heap precedes the charts that live in it, the thread table precedes the
// asynchronous file system with its thread, and the four settings steps stay together ahead of the
// fix-ups, which would otherwise correct values that are about to be reset.
const tStep ENGINE_STARTUP_STEPS[] = {
    {"assertion handling", AssertionHandling},
    {"primary heap", PrimaryHeap},
    {"nanny outside regions", NannyOutsideRegions},
    {"nanny regions", NannyRegions},
    {"thread table", ThreadTable},
    {"timers", Timers},
    {"blocking wait", BlockingWait},
    {"asynchronous file system", AsyncFileSystem},
    {"file information cache", FileInfoCache},
    {"file information cache fill", FileInfoCacheFill},
    {"job threads", JobThreads},
    {"settings object", SettingsObject},
    {"settings files", SettingsFiles},
    {"configuration keys", ConfigurationKeys},
    {"settings object destroyed", SettingsObjectGone},
    {"configuration fix-ups", ConfigurationFixUps},
    {"economy values", EconomyValues},
    {"render resource limits", RenderResourceLimits},
    {"decompression queue", DecompressionQueue},
    {"profiler charts", ProfilerCharts},
    {"data archive", DataArchive},
};

// ---- EngineShutdown steps ----

bool ReleaseDataArchive() {
    // The check lets shutdown run when no archive manager was made.
    if (cDataFileManager::HasInstance()) cDataFileManager::DestroyInstance();
    return true;
}

bool RenderResourceBlocks() {
    FreeRenderResourceBlocks();
    return true;
}

bool JobSystem() {
    ShutdownJobSystem();
    return true;
}

bool RatingSystem() {
    delete gRatingSystem;
    // Cleared so that a later BuildBuildIdText falls back to the rest-of-the-world region instead
    // of using a deleted object.
    gRatingSystem = nullptr;
    return true;
}

bool StopDecompressionQueue() {
    DestroyInPlaceDecompression();
    return true;
}

// The charts live in the primary heap, which goes at the end of shutdown: a later start-up must not
// find them.
bool StopProfilerCharts() {
    ShutdownChartz();
    return true;
}

bool PermanentRegion() {
    // Must run before MemoryTables, which sets the index back to -1; a negative index means the
    // region was never registered and there is nothing to end.
    if (gNannyRegionPermanent >= 0) cMemoryNanny::EndGlobalRegion(gNannyRegionPermanent);
    return true;
}

bool PreAssertionHook() {
    gPreAssertHook = nullptr;
    return true;
}

// Its thread must end before the thread table goes; the file information cache goes with it.
bool StopAsyncFileSystem() {
    cFileSystem::Shutdown();
    return true;
}

bool ReleaseThreadTable() {
    ShutdownThreads();
    return true;
}

bool MemoryTables() {
    // The primary heap's block is not freed: objects still held in it go with the process.
    cMemSystem::ResetAll();
    gNannyRegionPermanent = gNannyRegionBackEnd = gNannyRegionLevel = gNannyRegionCinematic = -1;
    return true;
}

// This is not start-up reversed: the data archive goes first, but the permanent region ends before
// the file system and threads do. The memory tables stay last, since the charts must be shut down
// while their heap still stands.
const tStep ENGINE_SHUTDOWN_STEPS[] = {
    {"data archive", ReleaseDataArchive},
    {"render resource blocks", RenderResourceBlocks},
    {"job system", JobSystem},
    {"rating system", RatingSystem},
    {"decompression queue", StopDecompressionQueue},
    {"profiler charts", StopProfilerCharts},
    {"permanent region", PermanentRegion},
    {"pre-assertion hook", PreAssertionHook},
    {"asynchronous file system", StopAsyncFileSystem},
    {"thread table", ReleaseThreadTable},
    {"memory tables", MemoryTables},
};

}  // namespace

// Runs the four settings steps directly, so they are neither traced nor stopped by a result. It
// replaces the whole configuration record and does not apply the fix-ups: a caller that wants them
// calls ApplyConfigurationFixUps afterwards.
void LoadConfiguration() {
    SettingsObject();
    SettingsFiles();
    ConfigurationKeys();
    SettingsObjectGone();
}

void ApplyConfigurationFixUps() {
    // Zero and negative timeouts both become 120 seconds; a positive one is kept as read.
    if (gConfig.soak_test_timeout_in_seconds <= 0) gConfig.soak_test_timeout_in_seconds = SOAK_TEST_DEFAULT_TIMEOUT;
    if (gFinal) gConfig.online_debug_dlc_disabled = 1;
    // The developer's quick menu is locked away in the delivered configuration only.
    gDebugFeaturesLock = gFinal ? 1 : 0;
    cMemSystem::SetTrackMemoryConditions(GetSystemSwitch(SWITCH_TRACK_MEMORY_CONDITIONS));
    // No controller rumbles until the front end's vibration option clears this.
    SetRumbleOff(true);
    cController::SetShowCursor(gConfig.always_show_mouse != 0);
}

void TraceStartupStep(const char* phase, const char* step) {
    dbLog("%s: %s\n", phase, step);
    if (gStartupTrace) gStartupTrace(phase, step);
}

// Tries ever smaller sizes until the allocator grants one, and reports that size through the
// optional granted pointer, which holds 0 on failure. With the engine's constants it goes from 355
// MB down to 64 MB in 1 KB steps, both ends included, so at most 297,985 attempts.
void* AcquirePrimaryHeapBlock(size_t request, size_t minimum, tBlockAllocator allocate, size_t* granted) {
    if (granted) *granted = 0;
    dbAssert(allocate);
    if (!allocate) return nullptr;
    for (size_t size = request; size >= minimum && size > 0; size -= PRIMARY_HEAP_STEP) {
        if (void* block = allocate(size)) {
            if (granted) *granted = size;
            return block;
        }
        // Keeps the unsigned size from wrapping round to a huge value when the minimum is below
        // one step. With a request of 1500 and a minimum of 0, the sizes tried are 1500 and 476,
        // and the loop ends here.
        if (size < PRIMARY_HEAP_STEP) break;
    }
    return nullptr;
}

bool EngineStartup() {
    return RunSteps("EngineStartup", ENGINE_STARTUP_STEPS,
                    sizeof(ENGINE_STARTUP_STEPS) / sizeof(ENGINE_STARTUP_STEPS[0]));
}

// The result is dropped because no shutdown step returns false.
void EngineShutdown() {
    RunSteps("EngineShutdown", ENGINE_SHUTDOWN_STEPS, sizeof(ENGINE_SHUTDOWN_STEPS) / sizeof(ENGINE_SHUTDOWN_STEPS[0]));
}

// Null or empty text counts as success and changes nothing. Otherwise the globals are filled
// before the number is judged, so they hold the new text even when this returns false.
bool SetChangelistText(const char* text, size_t length) {
    if (!text || length == 0) return true;
    gChangelistRead = 1;
    // Leaves room for the terminator: at most 255 characters are kept, and the text passed in need
    // not be terminated.
    if (length > CHANGELIST_TEXT_LENGTH - 1) length = CHANGELIST_TEXT_LENGTH - 1;
    std::memcpy(gChangelistText, text, length);
    gChangelistText[length] = '\0';
    size_t end = std::strlen(gChangelistText);
    // Strips one line ending, the newline before the carriage return because that is their order
    // from the end. "305123\r\n" becomes "305123".
    if (end > 0 && gChangelistText[end - 1] == '\n') gChangelistText[--end] = '\0';
    if (end > 0 && gChangelistText[end - 1] == '\r') gChangelistText[--end] = '\0';
    gChangelistNumber = std::atoi(gChangelistText);
    // Both bounds are exclusive: 10001 to 304999 is rejected, while 10000 and 305000 pass. Text
    // that does not start with a number gives 0 and passes too.
    if (gChangelistNumber > 10000 && gChangelistNumber < 305000) {
        dbLog("your CL is bad, error code: 0xID 10T\n");
        return false;
    }
    return true;
}

// With gFinal on, or without the file, this succeeds and leaves the changelist unread, so the
// build id stays empty. False comes only from a number in the rejected range.
bool ReadChangelist() {
    if (gFinal) return true;
    std::FILE* file = files::OpenStream("cl.txt", "rb");
    if (!file) return true;
    char text[CHANGELIST_TEXT_LENGTH];
    size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    return SetChangelistText(text, length);
}

// Call this after the changelist has been read and the rating system made: without the first the
// id is empty, without the second it names the rest of the world. A typical line starts "CL:
// 305123 (pc) (Regression)", followed by the region name.
void BuildBuildIdText() {
    gBuildIdText[0] = '\0';
    if (gChangelistRead != 1) return;
    int32_t region = gRatingSystem ? gRatingSystem->GetIndex() : cRatingSystem::REST_OF_THE_WORLD_INDEX;
    const char* regionName = cRatingSystem::GetRegionName(region);
    char line[CHANGELIST_TEXT_LENGTH + 64];
    std::snprintf(line, sizeof(line), "CL: %s (%s) (%s) %s", gChangelistText, "pc", gFinal ? "gFinal" : "Regression",
                  regionName ? regionName : "");
    // The line can be far longer than the 64-byte id, so the copy is bounded by the id's size; the
    // region name, standing last, is the first part to be lost.
    SafeStrCopy(gBuildIdText, line, sizeof(gBuildIdText));
}
