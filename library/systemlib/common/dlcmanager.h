// Downloadable content: finds the installed content packages, reads each package's "dlcinfo.txt",
// records for every registered metadata file the content folders that carry their own copy of it,
// and keeps the bit masks of the packages present that the online session compares between players.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "platform/online/content.h"

class cIniFile;

struct tMetaDataLibraryEntry {
    static constexpr int32_t MAX_METADATA_FILENAME_LENGTH = 260;  // with the terminator
    static constexpr int32_t MAX_FOLDERS = 16;
    using tCallback = void (*)();

    cStringName mName;
    int32_t mCount = 0;
    char* mRootPath[MAX_FOLDERS] = {};
    int32_t mFlags[MAX_FOLDERS] = {};
    int32_t mPackageIds[MAX_FOLDERS] = {};
    tCallback mDoneCallback = nullptr;
    tCallback mResetCallback = nullptr;
};

// The two configuration keys the manager answers to; engine start-up sets them from the settings.
// With both on the whole manager does nothing; process start-up may also switch it off outright
// (the experience keys), which is the third argument.
void SetDownloadableContentSwitches(bool debugDisabled, bool platformDisabled, bool disabledOutright = false);
bool IsDownloadableContentSwitchOn();
bool IsDebugContentDisabled();  // also while logging is silenced (gFinal)
bool IsPlatformContentDisabled();

class cDLCManager {
public:
    static constexpr int32_t MAX_METADATA_ENTRIES = 6;
    static constexpr int32_t INFO_TEXT_LENGTH = 255;  // bytes of "dlcinfo.txt" that are read
    static constexpr int32_t NUM_DEBUG_PACKAGES = 4;
    // The settings object that reads "dlcinfo.txt": it holds two keys, so a DLCPackageFlag value
    // can be 63 characters long.
    static constexpr int32_t SETTINGS_KEYS = 32;
    static constexpr int32_t SETTINGS_VALUE_WIDTH = 64;

    cDLCManager();
    virtual ~cDLCManager();
    cDLCManager(const cDLCManager&) = delete;
    cDLCManager& operator=(const cDLCManager&) = delete;

    virtual void Start();
    virtual void Stop();
    virtual void Update() {}
    virtual void BeginEnumeration();
    virtual void UnmountAll() { mBusy = true; }
    virtual void OnEnumerationDone();
    virtual void Reset();
    virtual bool FolderExists(const char*) { return false; }

    void StartAndWait();
    void StopAndWait();

    void RegisterMetadataFile(const char* name, tMetaDataLibraryEntry::tCallback done,
                              tMetaDataLibraryEntry::tCallback reset);
    // The first entry with exactly this name; out becomes null while the switch is on and stays as it
    // was when no entry matches.
    bool FindMetadataEntry(const char* name, tMetaDataLibraryEntry** entry);
    void AddContentRoot(const char* folder, int32_t flag, int32_t packageId);
    void AddDebugContent();
    // Reads a package's information text (at most its first 255 bytes, no includes) and gives the
    // flag for AddContentRoot: 0 for a free package, 1 otherwise.
    int32_t ParseDlcInfo(const char* text, int32_t* packageNumber);
    // False for a path that does not fit 255 characters.
    bool IsFileOnDisk(const char* path);

    static bool ContainsAll(uint64_t a, uint64_t b, uint64_t c, uint64_t d) { return (a & d) == a && (b & c) == c; }
    bool HasAllNotFree(uint64_t mask) const { return (mask & mPackagesNotFree) == mPackagesNotFree; }
    bool IsPresent(uint64_t mask) const { return (mask & mPackagesPresent) == mask; }

    bool IsEnumerated() const { return mEnumerated; }
    bool HasSucceeded() const { return mSucceeded; }
    bool IsBusy() const { return mBusy; }
    bool HasSeenError() const { return mErrorSeen; }
    int32_t GetPackageCount() const { return mPackageCount; }
    uint64_t GetPackagesPresent() const { return mPackagesPresent; }
    uint64_t GetPackagesNotFree() const { return mPackagesNotFree; }
    int32_t GetEntryCount() const { return mEntryCount; }
    const tMetaDataLibraryEntry& GetEntry(int32_t index) const { return mEntries[index]; }

protected:
    // The base step of every BeginEnumeration; false when nothing is to be done.
    bool BeginEnumerationBase();

    bool mEnumerated = false;
    bool mSucceeded = false;
    int32_t mPackageCount = 0;
    uint64_t mPackagesPresent = 0;
    uint64_t mPackagesNotFree = 0;
    bool mErrorSeen = false;
    int32_t mEntryCount = 0;
    tMetaDataLibraryEntry mEntries[MAX_METADATA_ENTRIES];
    bool mBusy = false;
    cIniFile* mSettings = nullptr;
};

// The form over the platform's content service: one package per overlapped request, each mounted
// into the next of 16 places, its "dlcinfo.txt" read from its root and its "Content" folder recorded.
class cPlatformDLCManager : public cDLCManager {
public:
    static constexpr int32_t MAX_REQUEST_RETRIES = 8;

    cPlatformDLCManager();
    ~cPlatformDLCManager() override;

    void Update() override;
    void BeginEnumeration() override;
    void UnmountAll() override;
    void OnEnumerationDone() override;
    void Reset() override;
    bool FolderExists(const char* path) override;

    int32_t GetState() const { return mState; }
    int32_t GetMountedCount() const { return mMountedCount; }

private:
    void ProcessPackage(bool packageReady);
    void MountPackage(uint32_t items);

    online::tOverlapped mRequest;
    int32_t mState = 0;  // 0 idle, 1 enumerating, 2 mounting or reading a package
    uint32_t mEnumerator = online::INVALID_CONTENT_HANDLE;
    online::tContentData mCurrent = {};
    int32_t mMounted[online::MAX_MOUNTED_CONTENT];
    int32_t mMountedCount = 0;
    void* mUserBuffer = nullptr;
};

// The process-wide manager: CreateDLCManager builds the platform form when none exists.
cDLCManager* CreateDLCManager();
void DestroyDLCManager();
cDLCManager* GetDLCManager();
