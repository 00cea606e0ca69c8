// Textures: the texture manager's reference-counted records shared by name, their hardware words,
// the override slots the draw side shows one texture through another with, and the texture states.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/refmanager.h"

class cSubmitRender;

// The ten hardware words of a texture record: what the device made of it, and how. Type 0 is
// two-dimensional, 1 a cube map; levels is what the device is asked for (0: the full chain).
// Render-target textures keep a depth-stencil surface or a separate multisampled surface beside the
// texture object. Overrides save and restore these words whole.
struct tHWTexture {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFormat = 0;
    int32_t mLevels = 1;
    uint32_t mUsage = 0;
    int32_t mPool = 0;
    int32_t mMultiSampleLevel = 0;
    int32_t mMultiSampleType = 0;  // the device's, from the level
    bool mCube = false;
    uint32_t mCategoryFlags = 0;
    uint32_t mInternalFlag = 0;        // HWTEXTURE_FLAG_NOT_COMPLETED
    uint32_t mDeviceTexture = 0;       // owned: one reference of the device's object
    uint32_t mSurface = 0;             // depth-stencil usage: the surface itself
    uint32_t mMultiSampleSurface = 0;  // what a multisampled render target draws into
};

constexpr uint32_t HWTEXTURE_FLAG_NOT_COMPLETED = 2;

// A texture record of the texture manager's table.
struct tTexture : public cRefCounted {
    static constexpr int32_t NAME_LENGTH = 48;  // 47 characters and a terminator
    char mName[NAME_LENGTH] = {};
    uint32_t mCategory = 0;  // the creator's word; lookups compare it under a mask
    tHWTexture mHWTexture;
    int32_t mMipCount = 0;
    uint32_t mKey = 0;  // the image header's key word: creators passing flag 8 share by it
};

// What a particle definition (or another owner) names a texture by, and the handle it resolves to.
struct tTextureReference {
    static constexpr int32_t NAME_LENGTH = 64;
    char mName[NAME_LENGTH] = {};
    int32_t mHandle = -1;
};

// Creation flags of the texture operations.
constexpr uint32_t TEXTURE_FLAG_KEEP_IMAGE = 4;    // CreateTextureFromBuffer: the caller keeps the image
constexpr uint32_t TEXTURE_FLAG_SHARE_BY_KEY = 8;  // equal header keys share one texture
constexpr uint32_t TEXTURE_FLAG_DEFERRED = 0x10;   // upload (and free) through the GPU asset creation queue

class cTextureManager : public cRefManager<tTexture> {
    using tBase = cRefManager<tTexture>;

public:
    static constexpr int32_t MAX_OVERRIDES = 8;
    static constexpr int32_t NUM_BUDGET_WARNINGS = 10;
    static constexpr int32_t BUDGET_WARNING_NAME_LENGTH = 256;

    cTextureManager(cSubmitRender& render, int32_t capacity);
    ~cTextureManager() override;

    // The handle whose (category AND mask) equals value, or whose key equals a non-zero owner; -1 when
    // none. The name is cut as stored names are and compared as well as its hash.
    int32_t FindTexture(const char* name, uint32_t mask, uint32_t value, bool addReference, uint32_t owner);
    // A record with one reference under the name (47 characters at most) and category; -1 (asserted)
    // when the table is full.
    int32_t AllocateTexture(const char* name, uint32_t category);
    // The remaining count (0 when freed, and for -1). The last release restores an override first,
    // drops the range constants and the name entry and releases the device objects.
    int32_t ReleaseTexture(int32_t handle, bool takeLock);
    bool IsValid(int32_t handle);
    // The next handle in use after previous (-1: the first) whose category matches; -1 at the end.
    int32_t GetNextTexture(int32_t previous, uint32_t mask, uint32_t value);
    // Every matching texture in use loses all its references at once; its name and range entries go
    // now and its device objects after the next drawn frame.
    void ForgetTextures(uint32_t mask, uint32_t value);
    // The texture can no longer be found by its name; it lives on until its references go.
    void ForgetName(int32_t handle);
    void ClearNotCompleted(int32_t handle);
    // Exchanges the hardware words except usage and pool, the mip counts and the keys.
    bool SwapContents(int32_t a, int32_t b);

    // Nothing when the two are the same texture, either is not a texture, or 8 overrides are active.
    void OverrideTexture(int32_t target, int32_t source);
    // Every overridden texture gets its own hardware words back.
    void RestoreOverrides();
    int32_t GetOverrideCount() const { return mOverrideCount; }
    // The device object the texture shows now (0 when none).
    uint32_t GetDeviceTexture(int32_t texture) const;

    // Reports through the log.
    void PrintTextureList() const;
    void PrintTexture(int32_t handle) const;
    // "..\\..\\build\\PC\\" + the file name, as CSV; false when it cannot be written.
    bool WriteTextureFile(const char* fileName) const;
    // Before a device creation or lock failure is reported.
    void RunResourceCheck() const;

    // Device loss drops the default-pool textures' device objects; the reset makes them again.
    static void OnDeviceLost(bool lost, void* manager);
    static void OnDeviceReset(void* manager);

    cMutex& GetLock() { return mLock; }

private:
    struct tOverride {
        int32_t mHandle = -1;
        tHWTexture mSaved;
    };
    struct tBudgetWarning {
        char mName[BUDGET_WARNING_NAME_LENGTH] = {};
        int32_t mHeap = -1;
    };
    void RemoveNameEntry(int32_t handle);
    // The name entry and the stored name go (under the lock).
    void DropName(int32_t handle);
    // The first hash-list position of that name hash, or -1.
    int32_t FirstNameEntry(int32_t hash);

    cSubmitRender& mRender;
    cMutex mLock{""};
    cHashList mHashList;
    tOverride mOverrides[MAX_OVERRIDES];
    int32_t mOverrideCount = 0;
    tBudgetWarning mBudgetWarnings[NUM_BUDGET_WARNINGS];
    int32_t mBudgetWarningPosition = 0;
};
