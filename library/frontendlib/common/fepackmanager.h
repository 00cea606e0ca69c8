// The front end's packs, textures and fonts: up to nine packs (an archive of layouts and small files and a
// texture set each, "data/frontend/<name>.big" and ".tex") loaded and unloaded by name, texture names of
// layouts resolved across the loaded sets, single texture files, a small cache of textures made on
// demand, the fonts of the language at the display's height, and the string tables. What is kept across
// frames of something the manager does not own is a handle, never a pointer into a pack.
#pragma once

#include <cstdint>

#include "library/renderlib/common/asyncloadmanager.h"
#include "library/systemlib/common/bigfile.h"

class cFEStringTable;

// The heaps the front end allocates from: its structures, its assets and the minigames' assets.
struct tFEHeaps {
    int32_t mStructures = 0;
    int32_t mAssets = 0;
    int32_t mMiniGameAssets = 0;
};

class cFEPackManager {
public:
    static constexpr int32_t NUM_PACK_SLOTS = 9;
    static constexpr int32_t NAME_LENGTH = 32;
    // Load flags: the texture set asynchronously, the archive, the texture set, only the archive's
    // header and entry table (entries then read from disk as they are asked for).
    static constexpr uint32_t LOAD_TEXTURES_ASYNC = 1;
    static constexpr uint32_t LOAD_ARCHIVE = 2;
    static constexpr uint32_t LOAD_TEXTURES = 4;
    static constexpr uint32_t LOAD_ARCHIVE_HEADER = 8;
    // The by-name load: the archive whole, the texture set asynchronously.
    static constexpr uint32_t LOAD_BY_NAME = LOAD_TEXTURES_ASYNC | LOAD_ARCHIVE | LOAD_TEXTURES;
    enum eTextureSetState : int32_t { SET_NONE = 0, SET_LOADING = 1, SET_CANCELLED = 2, SET_LOADED = 3 };

    struct tPackSlot {
        uint32_t mNameHash = 0;
        uint32_t mTextureSetNameHash = 0;
        int32_t mTextureSet = -1;
        cBigFile mArchive;
        bool mArchiveLoaded = false;
        int32_t mTextureSetState = SET_NONE;
        bool IsFree() const { return !mArchiveLoaded && mTextureSet == -1 && mTextureSetState == SET_NONE; }
    };

    // The font table's entries: the renderer's default font, the two Latin faces and the Japanese and
    // Korean faces.
    static constexpr int32_t NUM_FONTS = 5;
    static constexpr int32_t KIND_LATIN = 0;
    static constexpr int32_t KIND_JAPANESE = 6;
    static constexpr int32_t KIND_KOREAN = 7;
    // Only Japanese and Korean have fonts of their own; every other language counts as Latin.
    static int32_t GetLanguageKind(int32_t language);

    // The one pack manager, made on the front end's structures heap (its tables and fonts come with
    // CreateStringTables); null when the allocation fails. A second Create gives the one there is.
    static cFEPackManager* Create(int32_t language, const tFEHeaps& heaps);
    static cFEPackManager* Instance();
    // Unloads every pack, frees the fonts and the tables and clears the global.
    static void DestroyGlobal();

    cFEPackManager(int32_t language, const tFEHeaps& heaps);
    ~cFEPackManager();
    cFEPackManager(const cFEPackManager&) = delete;
    cFEPackManager& operator=(const cFEPackManager&) = delete;

    // ---- Packs ----
    // 1 after loading; the name hash when nothing was done (loaded already, or all nine slots used: no
    // log). The texture set goes to the minigames' heap, else to the given heap (0: the assets heap).
    // The mode and the asynchronous load's priority are passed on.
    uint32_t LoadPack(const char* name, uint32_t flags, int32_t heap, uint32_t mode, int32_t priority,
                      bool miniGameHeap);
    void UnloadPack(const char* name, bool keepArchive);
    void UnloadPackSlot(int32_t slot, bool keepArchive);
    // Slots 8 down to the temporary-pack index.
    void UnloadTemporaryPacks();
    void SetTemporaryPackIndex(int32_t index) { mTemporaryIndex = index; }
    // Null unless the pack's archive is loaded.
    cBigFile* FindPackArchive(const char* name);
    const tPackSlot& GetSlot(int32_t slot) const { return mSlots[slot >= 0 && slot < NUM_PACK_SLOTS ? slot : 0]; }
    // An asynchronous texture-set load has finished: the set's slot takes it, or releases it when the
    // pack went meanwhile. The handle is the renderer's (-1 for a set that could not be made).
    void OnTextureSetLoaded(const char* path, int32_t handle);

    // The forms by name the game uses (the global's; nothing without one): the archive whole and the
    // texture set asynchronously. False when nothing was loaded for the name (no manager, an empty
    // name, or all slots used).
    static bool LoadPack(const char* name);
    static void UnloadPack(const char* name);
    static bool IsPackLoaded(const char* name);
    // Whether a pack's texture set is still on its way in.
    static bool IsAnyPackLoading();
    static int32_t GetLoadedPackCount();

    // The archive of the front end's common files (the loading screens'); false when it is missing.
    bool OpenCommonArchive(const char* path);
    cBigFile* GetCommonArchive() { return mCommonLoaded ? &mCommonArchive : nullptr; }

    // ---- Textures ----
    // The texture of the name across the loaded packs' sets, the highest slot first, after the button
    // swap and the keyboard-icon renames; then the loose source. A hit carries one more reference; -1
    // when nothing knows the name.
    int32_t FindTexture(const char* name);
    // The loose source of textures no pack knows: a texture set, or a folder of ".qzt" files.
    void SetLooseTextureSource(const char* folder, int32_t textureSet);
    // The keyboard-and-mouse icons replace the pad's while this is set.
    static void SetPCIcons(bool on);
    static bool GetPCIcons();
    // A texture from a .qzt entry of the archive, named by the entry's base name; the renderer's missing
    // texture (with a reference) when the entry is not there; never -1.
    int32_t LoadTextureFile(cBigFile* archive, const char* name);
    // The shared background texture, its picture replaced in place when another is asked for; -1 until
    // one is loaded.
    int32_t SetBackgroundTexture(const char* name);
    void ReleaseTexture(int32_t* handle, int32_t frames);

    // ---- Fonts ----
    static int32_t GetSnappedHeight(int32_t displayHeight);
    void LoadFonts(int32_t languageKind);
    void ReleaseFonts();
    // Releases and loads the fonts of the kind again (a device reset, a change of language).
    void ReloadFonts(int32_t languageKind, bool flush);
    // The fonts of another language: nothing when the two count the same; else the fonts are loaded
    // again once the draw thread no longer uses them. True when the texture heap is then fragmented.
    bool SwitchLanguage(int32_t newLanguage, int32_t oldLanguage);
    void SetupLanguageFonts(int32_t language) { LoadFonts(GetLanguageKind(language)); }
    // -1 for the renderer's default font or a font not loaded.
    int32_t FindFont(uint32_t nameHash) const;
    float GetFontScale(uint32_t nameHash) const;
    int32_t GetLoadedFontKind() const { return mFontKind; }
    int32_t GetFontHeight() const { return mFontHeight; }

    // ---- String tables ----
    // The tables of the language (replacing those there are) and its fonts.
    void CreateStringTables(int32_t language);
    cFEStringTable* GetStringTables() { return mStringTables; }
    int32_t GetLanguage() const { return mLanguage; }
    const tFEHeaps& GetHeaps() const { return mHeaps; }

    // The memory-budget regions "FE Permanent", "FE Flow" and "FE Screen"; their indices into out.
    static void InitBudgetRegions(int32_t out[3]);

private:
    struct tFont {
        const char* mName;
        uint32_t mNameHash;
        int32_t mHandle;
        int32_t mKind;
        bool mHasFile;
    };
    int32_t TextureHeap(int32_t heap, bool miniGameHeap) const;
    // The loaded sets' texture names in one open-addressed index, each name giving the texture the
    // search of the sets from the highest slot gives; the names are copied behind the places. Rebuilt
    // at the first lookup after a set came or went; without it (no memory) the sets are searched.
    struct tTextureIndexEntry {
        uint32_t mHash;
        int32_t mTexture;  // -1: a free place
        uint32_t mName;    // the name's offset behind the places
        uint32_t mLength;
    };
    void RebuildTextureIndex();
    int32_t FindIndexedTexture(const char* name, size_t length) const;
    int32_t SearchLoadedSets(const char* name) const;
    void FreeTextureIndex();

    tPackSlot mSlots[NUM_PACK_SLOTS];
    cBigFile mCommonArchive;
    bool mCommonLoaded = false;
    tFEHeaps mHeaps;
    int32_t mLanguage = 0;
    cFEStringTable* mStringTables = nullptr;
    tFont mFonts[NUM_FONTS];
    int32_t mFontKind = KIND_LATIN;
    int32_t mFontHeight = 720;
    int32_t mBackgroundTexture = -1;
    char mBackgroundName[64] = {};
    char mLooseFolder[64] = {};
    int32_t mLooseTextureSet = -1;
    bool mHasLooseSource = false;
    int32_t mTemporaryIndex = NUM_PACK_SLOTS;
    tTextureIndexEntry* mTextureIndex = nullptr;
    const char* mTextureIndexNames = nullptr;
    uint32_t mTextureIndexMask = 0;
    uint32_t mTextureIndexShift = 0;
    bool mTextureIndexStale = true;
};

// Textures made on demand from an archive of its own, by key, in a ring: the oldest is replaced first.
class cFETextureCache {
public:
    static constexpr int32_t MAX_CAPACITY = 64;
    // The archive is loaded whole; a name missing from it falls back to the fallback name.
    cFETextureCache(int32_t capacity, const char* archivePath, const char* fallbackName, const char* pattern);
    ~cFETextureCache();
    cFETextureCache(const cFETextureCache&) = delete;
    cFETextureCache& operator=(const cFETextureCache&) = delete;

    // Key 0 gives -1. The texture of the name (or of the pattern with the key, for no name), kept by key.
    int32_t GetCachedTexture(uint32_t key, const char* name);
    int32_t GetCapacity() const { return mCapacity; }

private:
    struct tEntry {
        uint32_t mKey = 0;
        int32_t mTexture = -1;
    };
    int32_t mCapacity = 0;
    int32_t mRing = 0;
    tEntry mEntries[MAX_CAPACITY];
    cBigFile mArchive;
    bool mArchiveLoaded = false;
    char mFallback[64] = {};
    char mPattern[64] = {};
};
