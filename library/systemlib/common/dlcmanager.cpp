// The downloadable-content manager. Package folders come from the platform; nothing a package's own
// text says ever becomes a path, and its information text is read with includes off.
#include "library/systemlib/common/dlcmanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/fileinfocache.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/memory.h"

namespace {

// Finds the installed content packages and records, for each registered metadata file, the folders
// that hold a copy of it. Metadata files are registered first. An enumeration then adds the debug
// folders and asks the platform for one package at a time, and Update carries each finished
// request on to the mount, the reading of the package's text and the next request. An enumeration
// ends in OnEnumerationDone, which runs the done callbacks and sets mEnumerated. Unmounting the
// platform form leads to Reset, which clears the recorded folders but keeps the registrations.
bool gDebugContentDisabled = false;
bool gPlatformContentDisabled = false;
bool gContentDisabledOutright = false;
cDLCManager* gDLCManager = nullptr;

// The debug packages, one folder per package number.
const char* const DEBUG_PACKAGE_FOLDERS[cDLCManager::NUM_DEBUG_PACKAGES] = {
    "debugdlc/pack0",
    "debugdlc/pack1",
    "debugdlc/pack2",
    "debugdlc/pack3",
};

bool IsFileOnDiskHook(const char* path) { return gDLCManager != nullptr && gDLCManager->IsFileOnDisk(path); }

}  // namespace

void SetDownloadableContentSwitches(bool debugDisabled, bool platformDisabled, bool disabledOutright) {
    gDebugContentDisabled = debugDisabled;
    gPlatformContentDisabled = platformDisabled;
    gContentDisabledOutright = disabledOutright;
}

bool IsDebugContentDisabled() { return gDebugContentDisabled || gFinal; }
bool IsPlatformContentDisabled() { return gPlatformContentDisabled; }
// True means that content is switched off. One kind disabled is not enough: with debug content off
// and platform content on, this gives false and the manager still runs. While gFinal is set, the
// platform switch alone makes it true.
bool IsDownloadableContentSwitchOn() {
    return gContentDisabledOutright || (IsDebugContentDisabled() && IsPlatformContentDisabled());
}

// ---- cDLCManager ----

cDLCManager::cDLCManager() {
    // 0 is a real package number, so an empty folder slot holds -1.
    for (tMetaDataLibraryEntry& entry : mEntries) {
        for (int32_t i = 0; i < tMetaDataLibraryEntry::MAX_FOLDERS; ++i) entry.mPackageIds[i] = -1;
    }
}

cDLCManager::~cDLCManager() {
    // DestroySettings takes no argument, so the comparison makes sure that the object it destroys
    // is the one this manager holds and not another that has become current since.
    if (mSettings != nullptr && GetSettings() == mSettings) DestroySettings();
    mSettings = nullptr;
    // All six entries are walked, not just the first mEntryCount, because a registration that ran
    // out of memory leaves buffers in an entry that was never counted.
    for (int32_t e = MAX_METADATA_ENTRIES - 1; e >= 0; --e) {
        for (char*& path : mEntries[e].mRootPath) {
            operator delete[](path, MAP_MISC, 0, MEM_PERM);
            path = nullptr;
        }
        mEntries[e].mName.Set("", 0);
    }
}

void cDLCManager::Start() {
    if (!IsDownloadableContentSwitchOn()) BeginEnumeration();
}

void cDLCManager::Stop() {
    // An enumeration that is still running is left alone here, while StopAndWait unmounts in
    // either state.
    if (!IsDownloadableContentSwitchOn() && mEnumerated) UnmountAll();
}

void cDLCManager::StartAndWait() {
    if (IsDownloadableContentSwitchOn()) return;
    // The results of platform requests are picked up only in Update, so the loop below drives the
    // enumeration as well as waiting for it. If the content is already enumerated, nothing starts
    // and the loop is not entered.
    BeginEnumeration();
    while (!mEnumerated) Update();
}

void cDLCManager::StopAndWait() {
    if (IsDownloadableContentSwitchOn()) return;
    UnmountAll();
    while (mEnumerated) Update();
}

bool cDLCManager::BeginEnumerationBase() {
    // mEnumerated stays set until Reset, so a second enumeration needs an unmount first. The false
    // result tells the platform form to place no request.
    if (IsDownloadableContentSwitchOn() || mEnumerated) return false;
    mBusy = true;
    mEnumerated = false;
    mSucceeded = false;
    mPackageCount = 0;
    mPackagesPresent = 0;
    mPackagesNotFree = 0;
    mErrorSeen = false;
    if (mSettings == nullptr) {
        mSettings = CreateSettings(MEM_TEMP, SETTINGS_VALUE_WIDTH, SETTINGS_KEYS);
        // This is only logged because ParseDlcInfo tries to create the object again whenever
        // mSettings is null.
        if (mSettings == nullptr) dbLog("[DLC] no settings object for the package information\n");
    }
    // The debug folders go in before the platform's first package, so when both use the same
    // package number the debug folder is the one kept.
    AddDebugContent();
    return true;
}

void cDLCManager::BeginEnumeration() { BeginEnumerationBase(); }

void cDLCManager::OnEnumerationDone() {
    if (mSettings != nullptr && GetSettings() == mSettings) DestroySettings();
    mSettings = nullptr;
    // The callbacks run while mEnumerated is still false and mBusy still true, so a callback that
    // calls IsEnumerated gets false, although the recorded folders are already complete.
    for (int32_t e = 0; e < mEntryCount; ++e) {
        if (mEntries[e].mDoneCallback != nullptr) mEntries[e].mDoneCallback();
    }
    mEnumerated = true;
    mBusy = false;
}

void cDLCManager::Reset() {
    // The reset callbacks come before the clearing, so they can still read the recorded folders.
    // mErrorSeen is not cleared here but at the start of the next enumeration.
    for (int32_t e = 0; e < mEntryCount; ++e) {
        if (mEntries[e].mResetCallback != nullptr) mEntries[e].mResetCallback();
    }
    for (tMetaDataLibraryEntry& entry : mEntries) {
        for (int32_t i = 0; i < tMetaDataLibraryEntry::MAX_FOLDERS; ++i) {
            entry.mFlags[i] = 0;
            entry.mPackageIds[i] = -1;
            // The path buffers are emptied, not freed: the entry stays registered and
            // AddContentRoot copies into them again.
            if (entry.mRootPath[i] != nullptr) entry.mRootPath[i][0] = '\0';
        }
        entry.mCount = 0;
    }
    mEnumerated = false;
    mSucceeded = false;
    mPackageCount = 0;
    mPackagesPresent = 0;
    mPackagesNotFree = 0;
    mBusy = false;
}

void cDLCManager::RegisterMetadataFile(const char* name, tMetaDataLibraryEntry::tCallback done,
                                       tMetaDataLibraryEntry::tCallback reset) {
    // Files must be registered before the enumeration starts, because AddContentRoot visits only
    // the entries that exist when a folder comes in. A seventh file is ignored without a message.
    if (IsDownloadableContentSwitchOn() || mEntryCount >= MAX_METADATA_ENTRIES || name == nullptr) return;
    tMetaDataLibraryEntry& entry = mEntries[mEntryCount];
    for (int32_t i = 0; i < tMetaDataLibraryEntry::MAX_FOLDERS; ++i) {
        if (entry.mRootPath[i] == nullptr)
            entry.mRootPath[i] = new (MAP_MISC, 0, MEM_PERM) char[tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH];
        // mEntryCount goes up only at the end, so a half-filled entry stays out of sight. The
        // buffers it already has are used by the next registration or freed by the destructor.
        if (entry.mRootPath[i] == nullptr) return;  // no room: the file stays unregistered
        entry.mRootPath[i][0] = '\0';
        entry.mFlags[i] = 0;
        entry.mPackageIds[i] = -1;
    }
    entry.mName.Set(name);
    entry.mCount = 0;
    entry.mDoneCallback = done;
    entry.mResetCallback = reset;
    ++mEntryCount;
}

bool cDLCManager::FindMetadataEntry(const char* name, tMetaDataLibraryEntry** entry) {
    if (entry == nullptr) return false;
    if (IsDownloadableContentSwitchOn()) {
        *entry = nullptr;
        return false;
    }
    if (name == nullptr) return false;
    for (int32_t e = 0; e < mEntryCount; ++e) {
        if (mEntries[e].mName.IsEqual(name, true)) {
            *entry = &mEntries[e];
            return true;
        }
    }
    return false;
}

void cDLCManager::AddContentRoot(const char* folder, int32_t flag, int32_t packageId) {
    if (folder == nullptr) return;
    constexpr int32_t LENGTH = tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH;
    for (int32_t e = 0; e < mEntryCount; ++e) {
        tMetaDataLibraryEntry& metadata = mEntries[e];
        bool known = false;
        for (int32_t i = 0; i < metadata.mCount; ++i) {
            // A package number is recorded once per entry. The first folder stays, and a later
            // call can raise the flag to 1 but never lower it: once debug package 2 is recorded, a
            // platform package with number 2 adds no folder.
            if (metadata.mPackageIds[i] == packageId) {
                if (flag == 1) metadata.mFlags[i] = 1;
                known = true;
                break;
            }
        }
        if (known) continue;

        // The whole path is formatted first, so that the game's check sees its real length. A cut path
        // would name another file and a cut folder another folder: both are reported, and then the
        // folder is not recorded.
        char buf[4 * LENGTH];
        std::snprintf(buf, sizeof(buf), "%s/%s", folder, metadata.mName.GetText());
        // clang-format off
        dbAssert( ( strlen(buf) < tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH && "buffer overrun, filename will be truncated" ) );
        // clang-format on
        if (std::strlen(buf) >= static_cast<size_t>(LENGTH)) continue;
        // The path tested is that of the metadata file inside the folder, so a package without its
        // own copy of this file adds nothing to the entry.
        if (!FolderExists(buf)) continue;
        if (metadata.mCount >= tMetaDataLibraryEntry::MAX_FOLDERS) continue;
        {
            // The check reads the folder through the slot it is meant for, as the game's text says.
            char* const slot = metadata.mRootPath[metadata.mCount];
            metadata.mRootPath[metadata.mCount] = const_cast<char*>(folder);
            const bool fits = std::strlen(folder) < static_cast<size_t>(LENGTH);
            // clang-format off
            dbAssert( ( strlen(metadata.mRootPath[metadata.mCount]) < tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH && "buffer overrun, filename will be truncated" ) );
            // clang-format on
            metadata.mRootPath[metadata.mCount] = slot;
            if (!fits) continue;
        }
        SafeStrCopy(metadata.mRootPath[metadata.mCount], folder, LENGTH);
        metadata.mFlags[metadata.mCount] = flag;
        metadata.mPackageIds[metadata.mCount] = packageId;
        ++metadata.mCount;
    }
}

// Debug packages get flag 1 and their place in the table as package number. They do not show in
// the package masks, which only ParseDlcInfo fills.
void cDLCManager::AddDebugContent() {
    if (gFinal || IsDebugContentDisabled()) return;
    for (int32_t id = 0; id < NUM_DEBUG_PACKAGES; ++id) AddContentRoot(DEBUG_PACKAGE_FOLDERS[id], 1, id);
}

// Adds one package to the masks and the count. packageNumber receives the highest bit set in the
// flag text and keeps its old value if there is none. The 0 returned on failure looks the same as
// that of a free package; mErrorSeen tells them apart.
int32_t cDLCManager::ParseDlcInfo(const char* text, int32_t* packageNumber) {
    if (mSettings == nullptr) mSettings = CreateSettings(MEM_TEMP, SETTINGS_VALUE_WIDTH, SETTINGS_KEYS);
    if (mSettings == nullptr || text == nullptr) {
        dbLog("[DLC] package information could not be read\n");
        mErrorSeen = true;
        return 0;
    }
    // Each package is read on its own: a key one package leaves out must not come from another.
    mSettings->Clear();
    mSettings->SetIncludesAllowed(false);
    char info[INFO_TEXT_LENGTH + 1];
    SafeStrCopy(info, text, sizeof(info));
    const char* cursor = info;
    mSettings->Parse("TempDLCData", &cursor);
    const char* flagText = mSettings->GetValue("DLCPackageFlag");
    const bool isFree = mSettings->GetBool("DLCPackageFree");

    uint64_t mask = 0;
    const int32_t length = flagText ? static_cast<int32_t>(std::strlen(flagText)) : 0;
    // The rightmost character is bit 0. For "0101" the loop meets a '1' at index 3 (distance 0)
    // and at index 1 (distance 2), so the mask is 5 and the package number ends as 2.
    for (int32_t i = length - 1; i >= 0; --i) {
        if (flagText[i] != '1') continue;
        const int32_t distance = length - 1 - i;
        // Shifting a 64-bit value by 64 or more is undefined, so digits that far left are ignored.
        if (distance >= 64) continue;
        mask |= uint64_t{1} << distance;
        if (packageNumber != nullptr) *packageNumber = distance;
    }
    mPackagesPresent |= mask;
    ++mPackageCount;
    // A free package counts as present but stays out of mPackagesNotFree, so HasAllNotFree does
    // not require it of another player's mask.
    if (isFree) return 0;
    mPackagesNotFree |= mask;
    return 1;
}

// The answer depends on the virtual FolderExists: the base form finds nothing, the platform form
// looks on the disk. The file information cache reaches this through IsFileOnDiskHook.
bool cDLCManager::IsFileOnDisk(const char* path) {
    if (path == nullptr) return false;
    char copy[256];
    if (std::strlen(path) >= sizeof(copy)) return false;
    SafeStrCopy(copy, path, sizeof(copy));
    return FolderExists(copy);
}

// ---- cPlatformDLCManager ----

cPlatformDLCManager::cPlatformDLCManager() {
    for (int32_t& place : mMounted) place = 0;
    mUserBuffer = online::AllocateUserBuffer(online::CONTENT_USER_BUFFER_SIZE);
}

cPlatformDLCManager::~cPlatformDLCManager() {
    // The base destructor, which runs afterwards, knows nothing of the enumerator or the mounts,
    // so both are released here. Places closed by UnmountAll are marked 0 and are not closed
    // twice.
    if (mEnumerator != online::INVALID_CONTENT_HANDLE) online::CloseContentEnumerator(mEnumerator);
    for (int32_t place = 0; place < online::MAX_MOUNTED_CONTENT; ++place) {
        if (mMounted[place]) online::CloseContent(place);
    }
    online::FreeUserBuffer(mUserBuffer);
    mUserBuffer = nullptr;
}

void cPlatformDLCManager::BeginEnumeration() {
    if (IsDownloadableContentSwitchOn()) return;
    if (!BeginEnumerationBase()) return;
    // Without the platform's packages the enumeration still ends, so that waiting callers go on.
    if (IsPlatformContentDisabled()) {
        mSucceeded = true;
        OnEnumerationDone();
        return;
    }
    if (mUserBuffer == nullptr) {
        mSucceeded = false;
        // When the enumeration cannot start, mPackageCount carries a code instead of a count: -1
        // here, the platform's error number below. Check HasSucceeded before reading it as a
        // number of packages.
        mPackageCount = -1;
        OnEnumerationDone();
        return;
    }
    const uint32_t error = online::CreateContentEnumerator(1, &mEnumerator);
    if (error != online::ERROR_SUCCESS) {
        mPackageCount = static_cast<int32_t>(error);
        mSucceeded = false;
        OnEnumerationDone();
        return;
    }
    mState = 2;
    // Nothing is mounted yet, so this call skips the reading part and only places the first
    // request.
    ProcessPackage(false);
}

// Reads the package mounted last, if one is ready, and then asks for the next. A package that
// cannot be read only sets mErrorSeen, so it does not keep later packages out.
void cPlatformDLCManager::ProcessPackage(bool packageReady) {
    if (packageReady && mMountedCount > 0) {
        const int32_t place = mMountedCount - 1;
        char16_t root[online::CONTENT_ROOT_LENGTH];
        if (online::GetContentRoot(place, root, online::CONTENT_ROOT_LENGTH) == online::ERROR_SUCCESS) {
            online::tContentFile* file = online::OpenContentFile(place, "dlcinfo.txt");
            if (file == nullptr) {
                mErrorSeen = true;
            } else {
                char text[INFO_TEXT_LENGTH + 1] = {};
                const size_t read = online::ReadContentFile(file, text, INFO_TEXT_LENGTH);
                // At most 255 bytes are asked for and the buffer has 256, so the terminator fits
                // even after a full read.
                text[read] = '\0';
                int32_t packageNumber = -1;
                const int32_t flag = ParseDlcInfo(text, &packageNumber);
                // The platform's folder, as 8-bit text, with "/Content" after it.
                char folder[tMetaDataLibraryEntry::MAX_METADATA_FILENAME_LENGTH];
                size_t length = 0;
                for (; root[length] != 0 && length + 1 < sizeof(folder); ++length)
                    folder[length] = static_cast<char>(root[length] < 0x100 ? root[length] : '?');
                folder[length] = '\0';
                // A zero at root[length] shows that the whole folder was copied and not cut.
                // "/Content" takes 9 bytes with its terminator, so a folder of 251 characters just
                // fits the 260 and one of 252 does not.
                if (root[length] == 0 && length + sizeof("/Content") <= sizeof(folder)) {
                    std::memcpy(folder + length, "/Content", sizeof("/Content"));
                    AddContentRoot(folder, flag, packageNumber);
                } else {
                    dbLog("[DLC] a package's folder is too long\n");
                    mErrorSeen = true;
                }
                online::CloseContentFile(file);
            }
        } else {
            mErrorSeen = true;
        }
    }

    // Update decides by mState what a finished request means: in state 1 it goes to MountPackage,
    // in state 2 back to this method.
    mState = 1;
    for (int32_t attempt = 0;; ++attempt) {
        const uint32_t answer = online::EnumerateContent(mEnumerator, &mCurrent, &mRequest);
        if (answer == online::ERROR_IO_PENDING) return;  // Update takes over
        if (answer == online::ERROR_NO_MORE_FILES) {
            mSucceeded = true;
            OnEnumerationDone();
            return;
        }
        // A request the platform keeps refusing would otherwise be asked for forever.
        mErrorSeen = true;
        // Attempts run from 0 to 7, so the eighth refusal in a row ends the enumeration, with
        // mSucceeded still false.
        if (attempt + 1 >= MAX_REQUEST_RETRIES) {
            OnEnumerationDone();
            return;
        }
    }
}

void cPlatformDLCManager::MountPackage(uint32_t items) {
    if (items == 0) {
        mSucceeded = true;
        OnEnumerationDone();
        return;
    }
    // Sixteen places: a seventeenth package is not mounted and the enumeration ends there.
    if (mMountedCount >= online::MAX_MOUNTED_CONTENT) {
        dbLog("[DLC] more than %d packages: the rest are not mounted\n", online::MAX_MOUNTED_CONTENT);
        mErrorSeen = true;
        OnEnumerationDone();
        return;
    }
    mState = 2;
    const int32_t place = mMountedCount;
    const uint32_t answer = online::MountContent(place, mCurrent, &mRequest);
    if (answer == online::ERROR_IO_PENDING || answer == online::ERROR_SUCCESS) {
        // The place is taken even while the mount is pending, because ProcessPackage later reads
        // place mMountedCount - 1.
        mMounted[place] = 1;
        ++mMountedCount;
        if (answer == online::ERROR_SUCCESS) ProcessPackage(true);
        return;  // pending: Update hands the package over when the mount is done
    }
    mErrorSeen = true;
    // A refused mount takes no place, so the next package is tried in the same one.
    ProcessPackage(false);
}

void cPlatformDLCManager::Update() {
    if (mState == 0) return;
    uint32_t items = 0;
    const uint32_t result = online::GetOverlappedResult(&mRequest, &items);
    if (result == online::ERROR_IO_INCOMPLETE) return;
    if (result == online::ERROR_SUCCESS) {
        if (mState == 1) {
            MountPackage(items);
        } else {
            ProcessPackage(true);
        }
        return;
    }
    // These two answers end the enumeration only while a package is being asked for. In state 2
    // they count as a failed mount, and the next package is requested below.
    if ((result == online::ERROR_NO_MORE_FILES || result == online::ERROR_FUNCTION_FAILED) && mState == 1) {
        OnEnumerationDone();
        return;
    }
    mErrorSeen = true;
    mState = 2;
    ProcessPackage(false);
}

void cPlatformDLCManager::UnmountAll() {
    // The base call sets mBusy, and Reset at the end clears it together with mEnumerated, which is
    // what lets StopAndWait leave its loop.
    cDLCManager::UnmountAll();
    for (int32_t place = 0; place < online::MAX_MOUNTED_CONTENT; ++place) {
        if (mMounted[place]) online::CloseContent(place);
        mMounted[place] = 0;
    }
    mMountedCount = 0;
    Reset();
}

void cPlatformDLCManager::OnEnumerationDone() {
    if (mEnumerator != online::INVALID_CONTENT_HANDLE) online::CloseContentEnumerator(mEnumerator);
    mEnumerator = online::INVALID_CONTENT_HANDLE;
    // The enumerator is closed and the state idle before the base step runs the done callbacks.
    mState = 0;
    cDLCManager::OnEnumerationDone();
}

void cPlatformDLCManager::Reset() {
    mState = 0;
    cDLCManager::Reset();
}

bool cPlatformDLCManager::FolderExists(const char* path) { return FileExistsOnDisk(path); }

// ---- The process-wide manager ----

cDLCManager* CreateDLCManager() {
    if (gDLCManager != nullptr) return gDLCManager;
    gDLCManager = new (MAP_MISC, 0, MEM_PERM) cPlatformDLCManager();
    // Creation installs the cache's test but starts no enumeration; that is left to Start or
    // StartAndWait.
    if (gDLCManager != nullptr) cFileInfoCache::SetDownloadableContentTest(&IsFileOnDiskHook);
    return gDLCManager;
}

void DestroyDLCManager() {
    if (gDLCManager == nullptr) return;
    // The test is taken out first, so the cache cannot call into a manager that is being deleted.
    cFileInfoCache::SetDownloadableContentTest(nullptr);
    delete gDLCManager;
    gDLCManager = nullptr;
}

cDLCManager* GetDLCManager() { return gDLCManager; }
