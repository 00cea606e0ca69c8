// The front end's packs, textures, fonts and string tables.
#include "library/frontendlib/common/fepackmanager.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Set by Create and cleared before the manager is deleted. The static functions and the load
// completion test it for null, which is how they notice that the manager is gone.
cFEPackManager* gPackManager = nullptr;
// Kept outside the manager, so the choice can be made before Create and outlives DestroyGlobal.
bool gPCIcons = false;

// The pad's icon names whose keyboard-and-mouse pictures are named "pc_" and the same name.
constexpr const char* CONTROLLER_ICON_NAMES[] = {
    "a_button",         "a_button_ig",       "analog",     "analog_move_center",
    "analog_move_left", "analog_move_right", "b_button",   "b_button_ig",
    "butstart",         "controller",        "dpad",       "dpad_up",
    "dpad_down",        "dpad_left",         "dpad_right", "L3",
    "LBbutton",         "LBbutton_ig",       "LTbutton",   "LTbutton_ig",
    "RBbutton",         "RBbutton_ig",       "RTbutton",   "RTbutton_ig",
    "x_button",         "x_button_ig",       "y_button",   "y_button_ig",
    "butback",
};
// "pc_" and the longest icon name (19 characters) with its terminator.
constexpr size_t PC_ICON_NAME_LENGTH = 24;

// The asynchronous loads report here, not to the manager: a load that finishes after the manager went
// must find no pointer into it.
class cPackTextureSetCompletion : public cAsyncLoadCompletion {
public:
    void OnLoadFinished(const tAsyncLoadInfo& info) override {
        char name[tTextureSetRecord::NAME_LENGTH];
        GetFileBaseNameNoPath(info.mFileName, name, sizeof(name));
        cSubmitRender& render = cSubmitRender::Instance();
        // The finished set is looked up by its file's base name. A handle of -1, for no renderer
        // or no such set, is still passed on to the manager, because the waiting slot has to leave
        // SET_LOADING after a failed load too.
        int32_t handle = RenderObjectExists() ? render.FindTextureSet(name, false, nullptr) : -1;
        if (gPackManager != nullptr) {
            gPackManager->OnTextureSetLoaded(info.mFileName, handle);
        } else if (handle != -1) {
            // With the manager gone no slot can own the set, so it is given back at once.
            render.ReleaseTextureSet(handle);
        }
    }
};
// QueueLoad is given this object's address, so it has to outlive the queued loads; at file scope
// it does not depend on the manager's life.
cPackTextureSetCompletion gTextureSetCompletion;

// The copy allows a read at any alignment, which a cast pointer would not. The caller must have
// eight bytes there.
uint64_t Word8(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

uint32_t Word4(const char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

// The texture index's hash of a name, a word at a time (the sets' own hash goes bit by bit): the last
// word overlaps the one before it, the length tells such names apart. Its high bits carry every byte.
// Kept only in the index, never stored.
inline uint64_t QuickNameHash(const char* name, size_t length) {
    uint64_t hash = 0x9E3779B97F4A7C15ull * (length + 1);
    if (length >= 8) {
        size_t at = 0;
        // The bound is "less than", so the last one to eight bytes are left to the tail read.
        // Length 12 reads bytes 0-7 here and 4-11 below; length 8 skips the loop; length 16 reads
        // 0-7 and then 8-15.
        for (; at + 8 < length; at += 8) hash = (hash ^ Word8(name + at)) * 0xFF51AFD7ED558CCDull;
        return (hash ^ Word8(name + length - 8)) * 0xC4CEB9FE1A85EC53ull;
    }
    uint64_t word = 0;
    // Names of four to seven bytes are covered by two words that may overlap: length 5 reads bytes
    // 0-3 and 1-4. For one to three bytes the first, middle and last are taken, which covers all
    // of them; length 2 takes bytes 0, 1 and 1.
    if (length >= 4)
        word = Word4(name) | uint64_t{Word4(name + length - 4)} << 32;
    else if (length > 0)
        word = static_cast<uint8_t>(name[0]) | static_cast<uint64_t>(static_cast<uint8_t>(name[length / 2])) << 8 |
               static_cast<uint64_t>(static_cast<uint8_t>(name[length - 1])) << 16;
    return (hash ^ word) * 0xC4CEB9FE1A85EC53ull;
}

// Whether two names of the same length are equal, a word at a time.
inline bool SameName(const char* a, const char* b, size_t length) {
    // Reads with the same overlap as the hash and never past the length. That matters because the
    // index stores its names without terminators, so a string compare would run into the next
    // name.
    if (length >= 8) {
        for (size_t at = 0; at + 8 < length; at += 8)
            if (Word8(a + at) != Word8(b + at)) return false;
        return Word8(a + length - 8) == Word8(b + length - 8);
    }
    if (length >= 4) return Word4(a) == Word4(b) && Word4(a + length - 4) == Word4(b + length - 4);
    for (size_t at = 0; at < length; ++at)
        if (a[at] != b[at]) return false;
    return true;
}

// The texture set's path made here is also what gets hashed to match a finished load to its slot,
// so both sides must keep the same spelling.
void FormatPackPath(char* out, size_t size, const char* name, const char* extension) {
    std::snprintf(out, size, "data/frontend/%s%s", name, extension);
}

}  // namespace

// Languages other than Japanese and Korean share the Latin fonts, so a switch between two of them
// counts as no change of kind.
int32_t cFEPackManager::GetLanguageKind(int32_t language) {
    return language == KIND_JAPANESE || language == KIND_KOREAN ? language : KIND_LATIN;
}

cFEPackManager* cFEPackManager::Create(int32_t language, const tFEHeaps& heaps) {
    // A second call returns the manager there is and ignores its arguments.
    if (gPackManager != nullptr) return gPackManager;
    gPackManager = new (MAP_FE, heaps.mStructures, MEM_PERM) cFEPackManager(language, heaps);
    return gPackManager;
}

cFEPackManager* cFEPackManager::Instance() { return gPackManager; }

void cFEPackManager::DestroyGlobal() {
    cFEPackManager* manager = gPackManager;
    // Cleared before the delete, so that code which asks for the manager during the destruction
    // finds none.
    gPackManager = nullptr;
    delete manager;
}

cFEPackManager::cFEPackManager(int32_t language, const tFEHeaps& heaps) : mHeaps(heaps), mLanguage(language) {
    const tFont fonts[NUM_FONTS] = {
        {"Default", 0, -1, KIND_LATIN, false},   {"arialblk18", 0, -1, KIND_LATIN, true},
        {"arialblk46", 0, -1, KIND_LATIN, true}, {"arialutf", 0, -1, KIND_JAPANESE, true},
        {"arialko", 0, -1, KIND_KOREAN, true},
    };
    // "Default" has no file: LoadFonts and ReleaseFonts pass over it and it keeps handle 0. The
    // others start at -1, meaning not loaded.
    for (int32_t i = 0; i < NUM_FONTS; ++i) {
        mFonts[i] = fonts[i];
        mFonts[i].mNameHash = HashName(fonts[i].mName, 0);
    }
}

cFEPackManager::~cFEPackManager() {
    // Covers a manager deleted directly and not through DestroyGlobal.
    if (gPackManager == this) gPackManager = nullptr;
    ReleaseFonts();
    delete mStringTables;
    mStringTables = nullptr;
    for (int32_t slot = 0; slot < NUM_PACK_SLOTS; ++slot) UnloadPackSlot(slot, false);
    // A set still loading is released by the completion, which finds no manager.
    if (mBackgroundTexture != -1) ReleaseTexture(&mBackgroundTexture, 0);
    if (mCommonLoaded) {
        // Unregistered before its contents are released, so that the list of loaded archives does
        // not keep a released one.
        UnregisterLoadedBigFile(&mCommonArchive);
        mCommonArchive.Release();
        mCommonLoaded = false;
    }
    FreeTextureIndex();
}

// The mini-game flag wins over a heap given by the caller; a heap of 0 or less means the assets
// heap.
int32_t cFEPackManager::TextureHeap(int32_t heap, bool miniGameHeap) const {
    if (miniGameHeap) return mHeaps.mMiniGameAssets;
    return heap > 0 ? heap : mHeaps.mAssets;
}

uint32_t cFEPackManager::LoadPack(const char* name, uint32_t flags, int32_t heap, uint32_t mode, int32_t priority,
                                  bool miniGameHeap) {
    // The result tells whether a slot was worked on, not whether the loads succeeded. The name's
    // hash comes back for an unusable name, a pack already there or no free slot; 1 comes back
    // otherwise, even when the archive or the set failed.
    const uint32_t hash = HashName(name, 0);
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= NAME_LENGTH) return hash;
    int32_t slot = -1;
    for (int32_t i = 0; i < NUM_PACK_SLOTS && slot < 0; ++i) {
        if (mSlots[i].mNameHash != hash) continue;
        // A set that is loading or cancelled counts as there, so a slot does not get a second load
        // while the first may still report. If neither requested part is there, the slot is used
        // again: a slot with only its archive can take its textures later.
        const bool textureSetThere = mSlots[i].mTextureSetState != SET_NONE || mSlots[i].mTextureSet != -1;
        if ((mSlots[i].mArchiveLoaded && (flags & LOAD_ARCHIVE) != 0) ||
            (textureSetThere && (flags & LOAD_TEXTURES) != 0))
            return hash;
        slot = i;
    }
    for (int32_t i = 0; i < NUM_PACK_SLOTS && slot < 0; ++i)
        if (mSlots[i].IsFree()) slot = i;
    if (slot < 0) return hash;
    tPackSlot& pack = mSlots[slot];
    // The slot is claimed by this hash before anything is loaded.
    pack.mNameHash = hash;
    char path[128];
    if ((flags & LOAD_ARCHIVE) != 0 && !pack.mArchiveLoaded) {
        dbLog("[FE] Loading bigfile %s.big (%d)\n", name, slot);
        FormatPackPath(path, sizeof(path), name, ".big");
        const bool loaded = (flags & LOAD_ARCHIVE_HEADER) != 0
                                ? pack.mArchive.LoadHeader(path, MAP_FE, mHeaps.mStructures, MEM_PERM)
                                : pack.mArchive.Load(path, MAP_FE, mHeaps.mStructures, MEM_PERM);
        // The archive counts as loaded only once it is registered as well; one that loads but
        // cannot be registered is released again, and the slot stays without it.
        if (loaded && RegisterLoadedBigFile(&pack.mArchive)) {
            pack.mArchiveLoaded = true;
        } else {
            dbLog("[FE] Bigfile %s could not be loaded\n", path);
            if (loaded) pack.mArchive.Release();
        }
    }
    const int32_t textureHeap = TextureHeap(heap, miniGameHeap);
    // The texture loads below allocate from this heap, so each path must reach the pop at the end;
    // a return added in between would leave the stack unbalanced. Mode 0 means MEM_PERM.
    cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, textureHeap, mode != 0 ? mode : MEM_PERM);
    if ((flags & LOAD_TEXTURES) != 0) {
        dbLog("[FE] Loading texture set %s.tex (%d)\n", name, slot);
        FormatPackPath(path, sizeof(path), name, ".tex");
        // The hash is of the whole path, not of the pack's name, because the completion reports
        // the file's path.
        pack.mTextureSetNameHash = HashName(path, 0);
        if (cFileSystem::GetFileLength(path, true) == 0) {
            // A missing set would never report back: the slot would wait for it for ever.
            dbLog("[FE] Texture set %s is missing\n", path);
        } else if ((flags & LOAD_TEXTURES_ASYNC) != 0) {
            // Set before the load is queued, since OnTextureSetLoaded gives the set only to a slot
            // in this state. A refused load puts it back, or IsAnyPackLoading would stay true.
            pack.mTextureSetState = SET_LOADING;
            if (GetAsyncLoadManager().QueueLoad(ASYNCLOAD_TEXTURE_SET, path, 0, nullptr, 0, textureHeap,
                                                &gTextureSetCompletion, nullptr, priority, 0) < 0) {
                dbLog("[FE] Texture set %s could not be queued\n", path);
                pack.mTextureSetState = SET_NONE;
            }
        } else if (RenderObjectExists()) {
            // The loaded set takes over this archive; only when the archive was not loaded is it
            // deleted here.
            cBigFile* archive = new (MAP_FE_TEXTURE, textureHeap, MEM_TEMP) cBigFile;
            if (archive != nullptr && archive->Load(path, MAP_FE_TEXTURE, textureHeap, MEM_TEMP)) {
                // The set is made over the archive, which goes with it.
                pack.mTextureSet =
                    cSubmitRender::Instance().LoadTextureSetFromArchive(archive, path, MAP_FE_TEXTURE, 0, 0);
            } else {
                delete archive;
            }
            pack.mTextureSetState = pack.mTextureSet != -1 ? SET_LOADED : SET_NONE;
            // The name index is only marked here; the next FindTexture rebuilds it, so several
            // packs loaded in a row cost one rebuild.
            mTextureIndexStale = true;
        }
    }
    cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    return 1;
}

void cFEPackManager::OnTextureSetLoaded(const char* path, int32_t handle) {
    const uint32_t hash = HashName(path, 0);
    // Unloading leaves the path's hash in a slot, so more than one slot may match. Slots that
    // neither load nor are cancelled are passed over and the search goes on.
    for (tPackSlot& pack : mSlots) {
        if (pack.mTextureSetNameHash != hash) continue;
        if (pack.mTextureSetState == SET_LOADING) {
            pack.mTextureSet = handle;
            pack.mTextureSetState = handle != -1 ? SET_LOADED : SET_NONE;
            mTextureIndexStale = true;
            return;
        }
        // The pack was unloaded while its set was on the way: the set is released on arrival, and
        // only now does the slot stop counting as occupied by it.
        if (pack.mTextureSetState == SET_CANCELLED) {
            if (handle != -1) cSubmitRender::Instance().ReleaseTextureSet(handle);
            pack.mTextureSet = -1;
            pack.mTextureSetState = SET_NONE;
            return;
        }
    }
    // No slot waits for it (its pack went and came back): the set is not kept.
    if (handle != -1) cSubmitRender::Instance().ReleaseTextureSet(handle);
}

void cFEPackManager::UnloadPackSlot(int32_t slot, bool keepArchive) {
    if (slot < 0 || slot >= NUM_PACK_SLOTS) return;
    tPackSlot& pack = mSlots[slot];
    if (pack.mArchiveLoaded && !keepArchive) {
        dbLog("[FE] Unloading bigfile %s (%d)\n", pack.mArchive.GetPath(), slot);
        UnregisterLoadedBigFile(&pack.mArchive);
        pack.mArchive.Release();
        pack.mArchiveLoaded = false;
    }
    switch (pack.mTextureSetState) {
        // A queued load is not called back here. The slot is marked instead, and
        // OnTextureSetLoaded releases the set when it comes.
        case SET_LOADING: pack.mTextureSetState = SET_CANCELLED; break;
        case SET_LOADED:
            dbLog("[FE] Unloading texture set (%d)\n", slot);
            if (pack.mTextureSet != -1) cSubmitRender::Instance().ReleaseTextureSet(pack.mTextureSet);
            pack.mTextureSet = -1;
            pack.mTextureSetState = SET_NONE;
            mTextureIndexStale = true;
            break;
        // A second unload forgets the wait. When the set arrives and no slot is waiting for that
        // path, OnTextureSetLoaded releases it at its end.
        case SET_CANCELLED: pack.mTextureSetState = SET_NONE; break;
        default: break;
    }
    // With the archive kept, the slot keeps its name too, so the pack is still found and LoadPack
    // can bring its textures back into the same slot.
    if (!keepArchive) pack.mNameHash = 0;
}

void cFEPackManager::UnloadPack(const char* name, bool keepArchive) {
    if (name == nullptr || name[0] == '\0') return;
    const uint32_t hash = HashName(name, 0);
    for (int32_t slot = 0; slot < NUM_PACK_SLOTS; ++slot)
        if (mSlots[slot].mNameHash == hash) UnloadPackSlot(slot, keepArchive);
}

void cFEPackManager::UnloadTemporaryPacks() {
    // Runs from the last slot down to the first temporary one; the test against 0 guards against a
    // negative temporary index.
    for (int32_t slot = NUM_PACK_SLOTS - 1; slot >= mTemporaryIndex && slot >= 0; --slot) UnloadPackSlot(slot, false);
}

cBigFile* cFEPackManager::FindPackArchive(const char* name) {
    const uint32_t hash = HashName(name, 0);
    for (tPackSlot& pack : mSlots)
        if (name != nullptr && pack.mNameHash == hash && pack.mArchiveLoaded) return &pack.mArchive;
    return nullptr;
}

bool cFEPackManager::LoadPack(const char* name) {
    if (gPackManager == nullptr || name == nullptr || name[0] == '\0') return false;
    gPackManager->LoadPack(name, LOAD_BY_NAME, 0, MEM_PERM, 0, false);
    // True also when the pack was there before the call, since the slot's name is what is tested
    // and not LoadPack's result.
    return IsPackLoaded(name);
}

void cFEPackManager::UnloadPack(const char* name) {
    if (gPackManager != nullptr) gPackManager->UnloadPack(name, false);
}

bool cFEPackManager::IsPackLoaded(const char* name) {
    if (gPackManager == nullptr || name == nullptr || name[0] == '\0') return false;
    const uint32_t hash = HashName(name, 0);
    for (const tPackSlot& pack : gPackManager->mSlots)
        if (pack.mNameHash == hash) return true;
    return false;
}

bool cFEPackManager::IsAnyPackLoading() {
    if (gPackManager == nullptr) return false;
    // A cancelled load does not count: its pack is no longer wanted, so there is nothing to wait
    // for.
    for (const tPackSlot& pack : gPackManager->mSlots)
        if (pack.mNameHash != 0 && pack.mTextureSetState == SET_LOADING) return true;
    return false;
}

int32_t cFEPackManager::GetLoadedPackCount() {
    int32_t count = 0;
    if (gPackManager != nullptr)
        for (const tPackSlot& pack : gPackManager->mSlots) count += pack.mNameHash != 0 ? 1 : 0;
    return count;
}

bool cFEPackManager::OpenCommonArchive(const char* path) {
    // The old archive goes before the new one is read, so a failed load leaves no common archive
    // open.
    if (mCommonLoaded) {
        UnregisterLoadedBigFile(&mCommonArchive);
        mCommonArchive.Release();
        mCommonLoaded = false;
    }
    if (!mCommonArchive.Load(path, MAP_FE, mHeaps.mStructures, MEM_PERM)) {
        dbLog("[FE] Bigfile %s could not be loaded\n", path);
        return false;
    }
    mCommonLoaded = true;
    // A failed registration is only logged: the manager reads this archive through its own member,
    // so it stays open and the call succeeds.
    if (!RegisterLoadedBigFile(&mCommonArchive)) dbLog("[FE] Bigfile %s not registered: 16 are\n", path);
    return true;
}

// ---- Textures ----

void cFEPackManager::SetPCIcons(bool on) { gPCIcons = on; }
bool cFEPackManager::GetPCIcons() { return gPCIcons; }

void cFEPackManager::SetLooseTextureSource(const char* folder, int32_t textureSet) {
    // A null folder together with a set of -1 turns the fallback off. When both are given,
    // FindTexture uses the set and not the folder.
    mHasLooseSource = folder != nullptr || textureSet != -1;
    SafeStrCopy(mLooseFolder, folder != nullptr ? folder : "", sizeof(mLooseFolder));
    mLooseTextureSet = textureSet;
}

int32_t cFEPackManager::FindTexture(const char* name) {
    // A result other than -1 comes with one reference for the caller, to be given back through
    // ReleaseTexture.
    if (name == nullptr || name[0] == '\0' || !RenderObjectExists()) return -1;
    cSubmitRender& render = cSubmitRender::Instance();
    const char* lookup = name;
    const cFEManager* manager = cFEManager::Instance();
    // Only these two whole names are swapped, in either case of letters; "a_button_ig" is not.
    if (manager != nullptr && manager->GetSwapButtons()) {
        if (strcasecmp(name, "a_button") == 0)
            lookup = "b_button";
        else if (strcasecmp(name, "b_button") == 0)
            lookup = "a_button";
    }
    // Declared outside the block below because lookup may point into it until the search is done.
    char pcName[PC_ICON_NAME_LENGTH];
    // The 4 is the prefix and the terminator, so names of up to 20 characters fit. The test goes
    // by the name asked for, so this replaces a swap made above. The table's spelling is used:
    // "A_Button" gives "pc_a_button".
    if (gPCIcons && std::strlen(name) + 4 <= sizeof(pcName)) {
        for (const char* icon : CONTROLLER_ICON_NAMES) {
            if (strcasecmp(name, icon) != 0) continue;
            std::snprintf(pcName, sizeof(pcName), "pc_%s", icon);
            lookup = pcName;
            break;
        }
    }
    if (mTextureIndexStale) RebuildTextureIndex();
    // Without an index, as when there was no memory for it, the sets are searched one by one with
    // the same slot order.
    int32_t texture =
        mTextureIndex != nullptr ? FindIndexedTexture(lookup, std::strlen(lookup)) : SearchLoadedSets(lookup);
    if (texture == -1 && mHasLooseSource) {
        cTextureSetManager* sets = render.GetTextureSetManager();
        // The loose source is asked for the original name, not for the swapped or "pc_" one.
        if (mLooseTextureSet != -1 && sets != nullptr) {
            if (cTextureSet* set = sets->GetTextureSet(mLooseTextureSet)) texture = set->FindTexture(name);
        } else if (mLooseTextureSet == -1) {
            char path[160];
            std::snprintf(path, sizeof(path), "%s/%s.qzt", mLooseFolder, name);
            // A new texture of its own: it has its reference already.
            return render.LoadTexture(path, MAP_FE_TEXTURE, 0, 0);
        }
    }
    // The texture belongs to its set; the added reference is the caller's own.
    if (texture != -1) render.AddTextureReference(texture);
    return texture;
}

int32_t cFEPackManager::SearchLoadedSets(const char* name) const {
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureSetManager* sets = render.GetTextureSetManager();
    if (sets == nullptr) return -1;
    int32_t texture = -1;
    // The name's hash once for the nine sets; a set's first texture of that hash is taken when its name is
    // the one asked for, else the set looks among the others of the hash.
    const uint32_t hash = HashTextCrc(name);
    // The highest slot wins: a name found in slots 2 and 5 gives the texture of slot 5.
    // RebuildTextureIndex fills its table in the same order, so both ways give one answer.
    for (int32_t slot = NUM_PACK_SLOTS - 1; slot >= 0 && texture == -1; --slot) {
        if (mSlots[slot].mTextureSetState != SET_LOADED) continue;
        cTextureSet* set = sets->GetTextureSet(mSlots[slot].mTextureSet);
        if (set == nullptr) continue;
        texture = set->FindTextureByHash(hash);
        if (texture == -1) continue;
        const tTexture* record = render.GetTexture(texture);
        // The hash matched another name. If the set does not have the wanted one either, the
        // result is -1 and the loop goes on to the next lower slot.
        if (record == nullptr || std::strcmp(record->mName, name) != 0) texture = set->FindTexture(name);
    }
    return texture;
}

int32_t cFEPackManager::FindIndexedTexture(const char* name, size_t length) const {
    // The high bits choose the first place and the low 32 bits are kept as a check, so most
    // different names are told apart without reading their characters.
    const uint64_t hash = QuickNameHash(name, length);
    const uint32_t check = static_cast<uint32_t>(hash);
    for (uint32_t place = static_cast<uint32_t>(hash >> mTextureIndexShift);; place = (place + 1) & mTextureIndexMask) {
        const tTextureIndexEntry& entry = mTextureIndex[place];
        // A free place ends the probe. The loop has no other bound, so it relies on the table
        // being at most half full. The caller must also have made sure that there is an index.
        if (entry.mTexture == -1) return -1;
        if (entry.mHash == check && entry.mLength == length && SameName(mTextureIndexNames + entry.mName, name, length))
            return entry.mTexture;
    }
}

void cFEPackManager::FreeTextureIndex() {
    // Entries and names share one block that was allocated as raw bytes, so it is freed as bytes
    // and the names pointer is only cleared.
    delete[] reinterpret_cast<uint8_t*>(mTextureIndex);
    mTextureIndex = nullptr;
    mTextureIndexNames = nullptr;
    mTextureIndexMask = 0;
}

void cFEPackManager::RebuildTextureIndex() {
    FreeTextureIndex();
    // Cleared even if the build fails below, so that a lack of memory is not met again on each
    // lookup; the next change of the loaded sets asks for a new attempt.
    mTextureIndexStale = false;
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureSetManager* sets = render.GetTextureSetManager();
    if (sets == nullptr) return;
    cTextureSet* loaded[NUM_PACK_SLOTS] = {};
    // A first pass counts textures and characters so that a single allocation can hold everything.
    // Names skipped later as duplicates only leave room unused.
    uint64_t total = 0;
    uint64_t characters = 0;
    for (int32_t slot = 0; slot < NUM_PACK_SLOTS; ++slot) {
        if (mSlots[slot].mTextureSetState != SET_LOADED) continue;
        loaded[slot] = sets->GetTextureSet(mSlots[slot].mTextureSet);
        for (int32_t n = 0; loaded[slot] != nullptr && n < loaded[slot]->GetHandleCount(); ++n) {
            if (const tTexture* record = render.GetTexture(loaded[slot]->GetTexture(n))) {
                ++total;
                characters += std::strlen(record->mName);
            }
        }
    }
    // At most half the places taken, so that a probe meets a free place soon.
    uint32_t bits = 4;
    while ((uint64_t{1} << bits) < 2 * total) ++bits;
    // A hundred textures need at least 200 places, so bits is 8: 256 places, mask 255 and shift
    // 56. The minimum of 4 bits also keeps the shift below 64, where shifting a 64-bit value would
    // be undefined.
    const uint64_t capacity = uint64_t{1} << bits;
    const uint64_t bytes = capacity * sizeof(tTextureIndexEntry) + characters;
    // Entries first, then the names. The limits keep places and name offsets within 32 bits, as
    // the entries store them.
    void* block =
        bits < 32 && bytes <= UINT32_MAX ? operator new[](bytes, MAP_FE, mHeaps.mStructures, MEM_PERM, 16) : nullptr;
    if (block == nullptr) {
        dbLog("[FE] Texture names of %llu textures are searched: no memory for their index\n",
              static_cast<unsigned long long>(total));
        return;
    }
    mTextureIndex = static_cast<tTextureIndexEntry*>(block);
    char* names = reinterpret_cast<char*>(mTextureIndex + capacity);
    mTextureIndexNames = names;
    mTextureIndexMask = static_cast<uint32_t>(capacity - 1);
    mTextureIndexShift = 64 - bits;
    // A texture of -1 marks a free place. This must be done before the fill below, which already
    // searches the table with FindIndexedTexture.
    for (uint64_t place = 0; place < capacity; ++place) mTextureIndex[place] = tTextureIndexEntry{0, -1, 0, 0};
    uint32_t used = 0;
    for (int32_t slot = NUM_PACK_SLOTS - 1; slot >= 0; --slot) {
        cTextureSet* set = loaded[slot];
        for (int32_t n = 0; set != nullptr && n < set->GetHandleCount(); ++n) {
            const tTexture* record = render.GetTexture(set->GetTexture(n));
            if (record == nullptr || record->mName[0] == '\0') continue;
            // A higher slot has the name already.
            const size_t length = std::strlen(record->mName);
            if (FindIndexedTexture(record->mName, length) != -1) continue;
            // The set's own answer for the name: of equal names in one set, the one it finds.
            const int32_t texture = set->FindTexture(record->mName);
            if (texture == -1) continue;
            const uint64_t hash = QuickNameHash(record->mName, length);
            // Steps exactly as FindIndexedTexture does, from the same first place; a different
            // step here would hide entries from the lookup.
            uint32_t place = static_cast<uint32_t>(hash >> mTextureIndexShift);
            while (mTextureIndex[place].mTexture != -1) place = (place + 1) & mTextureIndexMask;
            std::memcpy(names + used, record->mName, length);
            mTextureIndex[place] =
                tTextureIndexEntry{static_cast<uint32_t>(hash), texture, used, static_cast<uint32_t>(length)};
            used += static_cast<uint32_t>(length);
        }
    }
}

int32_t cFEPackManager::LoadTextureFile(cBigFile* archive, const char* name) {
    if (!RenderObjectExists()) return -1;
    cSubmitRender& render = cSubmitRender::Instance();
    // The missing texture is handed out with a reference of its own, so the caller releases it
    // like any other.
    if (archive == nullptr || name == nullptr) {
        const int32_t missing = render.GetMissingTexture();
        render.AddTextureReference(missing);
        return missing;
    }
    // The texture is loaded with the assets heap on top of the stack; the pop has to follow on
    // each path.
    cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, mHeaps.mAssets, MEM_PERM);
    const int32_t texture = render.LoadTextureFromArchive(*archive, name, MAP_FE_TEXTURE, 0, 0);
    cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    return texture;
}

int32_t cFEPackManager::SetBackgroundTexture(const char* name) {
    if (name == nullptr || name[0] == '\0') return mBackgroundTexture;
    char file[sizeof(mBackgroundName)];
    std::snprintf(file, sizeof(file), "%s.qzt", name);
    // The first call makes the texture. Later calls put a new image into the same texture, so a
    // handle given out before stays good and shows the new picture.
    if (mBackgroundTexture == -1) {
        mBackgroundTexture = LoadTextureFile(GetCommonArchive(), file);
        SafeStrCopy(mBackgroundName, file, sizeof(mBackgroundName));
        return mBackgroundTexture;
    }
    if (strcasecmp(file, mBackgroundName) == 0 || !mCommonLoaded || !RenderObjectExists()) return mBackgroundTexture;
    int32_t index = -1;
    if (!mCommonArchive.FindFile(file, &index)) return mBackgroundTexture;
    // The entry's size from the archive's own table, checked against each heap before anything is taken.
    const uint64_t size = mCommonArchive.GetFileInfo(index).mUncompressedSize;
    constexpr uint64_t MARGIN = 32768;
    int32_t heap = -1;
    for (int32_t candidate : {mHeaps.mStructures, mHeaps.mAssets, mHeaps.mMiniGameAssets}) {
        // The margin must be free beyond the image: one of 1048576 bytes needs a heap with more
        // than 1081344 free. The heaps are tried in the order listed and the first that fits is
        // taken.
        if (static_cast<uint64_t>(cMemSystem::GetTotalFree(candidate)) > size + MARGIN) {
            heap = candidate;
            break;
        }
    }
    // From here on a failure returns the unchanged handle, which still shows the former picture.
    if (heap < 0 || size == 0) return mBackgroundTexture;
    uint32_t read = 0;
    void* image = mCommonArchive.CopyFileByName(file, &read, MAP_FE_TEXTURE, heap, MEM_TEMP, 128);
    if (image == nullptr) return mBackgroundTexture;
    // The name is changed only when the image was replaced; after a failure the same name can be
    // asked for again without being taken for the current one.
    if (cSubmitRender::Instance().ReplaceTextureImage(mBackgroundTexture, image, read, MAP_FE_TEXTURE, 0, nullptr,
                                                      nullptr))
        SafeStrCopy(mBackgroundName, file, sizeof(mBackgroundName));
    delete[] static_cast<uint8_t*>(image);
    return mBackgroundTexture;
}

void cFEPackManager::ReleaseTexture(int32_t* handle, int32_t frames) {
    if (handle == nullptr || *handle == -1) return;
    // The frames are a delay for textures that may still be drawn. The caller's handle becomes -1
    // even when there is no renderer.
    if (RenderObjectExists()) cSubmitRender::Instance().ReleaseTexture(handle, frames);
    *handle = -1;
}

// ---- Fonts ----

namespace {
// The back buffer's height: the display the fonts are drawn for.
int32_t DisplayHeight() {
    return RenderObjectExists() ? cSubmitRender::Instance().GetPresentParameters().mBackBufferHeight : 0;
}
}  // namespace

int32_t cFEPackManager::GetSnappedHeight(int32_t height) {
    constexpr int32_t KEPT[] = {480, 600, 720, 768, 900, 960, 1024, 1050, 1080, 1200};
    // Heights with fonts of their own pass unchanged; others go to one of the list by the bounds
    // below, which must stay in rising order. 1000 gives 1024, 1064 gives 1050, 1065 gives 1080
    // and 1440 gives 1200.
    for (int32_t kept : KEPT)
        if (height == kept) return height;
    if (height < 540) return 480;
    if (height < 660) return 600;
    if (height < 744) return 720;
    if (height < 884) return 768;
    if (height < 930) return 900;
    if (height < 992) return 960;
    if (height < 1037) return 1024;
    if (height <= 1064) return 1050;
    if (height < 1140) return 1080;
    return 1200;
}

void cFEPackManager::LoadFonts(int32_t languageKind) {
    // Stored even without a renderer, because FindFont and GetFontScale go by it.
    mFontKind = GetLanguageKind(languageKind);
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    // Latin fonts are chosen by the display's height; the Japanese and Korean ones come from the
    // 720 folder at each height, and GetFontScale makes up the difference.
    mFontHeight = mFontKind == KIND_LATIN ? GetSnappedHeight(DisplayHeight()) : 720;
    const cFontManager* fontManager = render.GetFontManager();
    const bool pushed = fontManager != nullptr;
    if (pushed) cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, fontManager->GetFontHeap(), MEM_PERM);
    for (tFont& font : mFonts) {
        // Fonts that have a handle are skipped, so a repeated call loads only what is missing.
        // Fonts of another kind are not released here; ReloadFonts does that first.
        if (!font.mHasFile || font.mKind != mFontKind || font.mHandle != -1) continue;
        char path[128];
        std::snprintf(path, sizeof(path), "data/system/%d/%s.qzf", mFontHeight, font.mName);
        font.mHandle = render.LoadFont(path);
        if (font.mHandle == -1) dbLog("[FE] Font %s could not be loaded\n", path);
    }
    if (pushed) cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
}

void cFEPackManager::ReleaseFonts() {
    for (tFont& font : mFonts) {
        if (!font.mHasFile || font.mHandle == -1) continue;
        if (RenderObjectExists()) cSubmitRender::Instance().ReleaseFont(&font.mHandle);
        font.mHandle = -1;
    }
}

void cFEPackManager::ReloadFonts(int32_t languageKind, bool flush) {
    ReleaseFonts();
    // Waits between the release and the load, so that draws using the old fonts are finished
    // before new ones are loaded.
    if (flush && RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
    LoadFonts(languageKind);
}

bool cFEPackManager::SwitchLanguage(int32_t newLanguage, int32_t oldLanguage) {
    // The result does not tell whether the fonts were switched: it is true only when they were and
    // the font heap is fragmented afterwards. False also covers an unchanged kind.
    if (GetLanguageKind(newLanguage) == GetLanguageKind(oldLanguage)) return false;
    ReleaseFonts();
    if (RenderObjectExists()) {
        // The old fonts' releases are processed and the draws waited for before the new fonts are
        // set up.
        cSubmitRender::Instance().ProcessReleaseLists(true);
        cDrawRender::WaitForAllDrawsFinished();
    }
    SetupLanguageFonts(newLanguage);
    if (!RenderObjectExists() || cSubmitRender::Instance().GetFontManager() == nullptr) return false;
    return cMemSystem::IsHeapFragmented(cSubmitRender::Instance().GetFontManager()->GetFontHeap());
}

int32_t cFEPackManager::FindFont(uint32_t nameHash) const {
    static const uint32_t JAPANESE = HashName("arialutf", 0);
    static const uint32_t KOREAN = HashName("arialko", 0);
    // Under Japanese or Korean each name leads to that language's one font, so "arialblk18" gives
    // the handle of "arialutf" or "arialko". Under Latin the name itself is looked up, and -1
    // means unknown or not loaded.
    const uint32_t wanted = mFontKind == KIND_JAPANESE ? JAPANESE : mFontKind == KIND_KOREAN ? KOREAN : nameHash;
    for (const tFont& font : mFonts)
        if (font.mNameHash == wanted) return font.mHandle;
    return -1;
}

float cFEPackManager::GetFontScale(uint32_t nameHash) const {
    if (mFontKind == KIND_LATIN) return 1.0f;
    static const uint32_t LARGE = HashName("arialblk46", 0);
    static const uint32_t SMALL = HashName("arialblk18", 0);
    // One font stands in for several here, so the name's own size is restored by a factor, then
    // scaled from 720 to the display: "arialblk18" at 1080 gives 0.8333333 * 1080 / 720 = 1.25.
    const float factor = nameHash == LARGE ? 1.9166666f : nameHash == SMALL ? 0.8333333f : 1.0f;
    // The renderer draws text at its own scale of 1.
    const int32_t height = RenderObjectExists() ? GetSnappedHeight(DisplayHeight()) : 720;
    return factor * static_cast<float>(height) / 720.0f;
}

// ---- String tables ----

void cFEPackManager::CreateStringTables(int32_t language) {
    // The old tables go before the new ones are allocated, so the heap does not have to hold both.
    delete mStringTables;
    mStringTables = nullptr;
    mLanguage = language;
    mStringTables = new (MAP_FE, mHeaps.mStructures, MEM_PERM) cFEStringTable(language, mHeaps.mStructures);
    ReleaseFonts();
    SetupLanguageFonts(language);
}

void cFEPackManager::InitBudgetRegions(int32_t out[3]) {
    constexpr const char* NAMES[3] = {"FE Permanent", "FE Flow", "FE Screen"};
    for (int32_t i = 0; i < 3; ++i) {
        // Looked up by name first, so that a repeated call returns the same regions and registers
        // only those not yet known.
        const int32_t found = cMemoryNanny::FindRegion(NAMES[i]);
        out[i] = found >= 0 ? found : cMemoryNanny::RegisterRegion(NAMES[i], false);
    }
}

// ---- The texture cache ----

cFETextureCache::cFETextureCache(int32_t capacity, const char* archivePath, const char* fallbackName,
                                 const char* pattern)
    : mCapacity(capacity < 1              ? 1
                : capacity > MAX_CAPACITY ? MAX_CAPACITY
                                          : capacity) {
    SafeStrCopy(mFallback, fallbackName != nullptr ? fallbackName : "", sizeof(mFallback));
    SafeStrCopy(mPattern, pattern != nullptr ? pattern : "", sizeof(mPattern));
    const cFEPackManager* packs = cFEPackManager::Instance();
    const int32_t heap = packs != nullptr ? packs->GetHeaps().mStructures : 0;
    // Without an archive the cache still works: its lookups then give the missing texture.
    mArchiveLoaded = archivePath != nullptr && mArchive.Load(archivePath, MAP_FE, heap, MEM_PERM);
    if (archivePath != nullptr && !mArchiveLoaded) dbLog("[FE] Bigfile %s could not be loaded\n", archivePath);
}

cFETextureCache::~cFETextureCache() {
    for (tEntry& entry : mEntries) {
        // Released with a delay of one frame, as for replaced entries, since the draw thread may
        // still use the texture.
        if (entry.mTexture != -1 && RenderObjectExists()) cSubmitRender::Instance().ReleaseTexture(&entry.mTexture, 1);
        entry = tEntry{};
    }
    if (mArchiveLoaded) mArchive.Release();
}

int32_t cFETextureCache::GetCachedTexture(uint32_t key, const char* name) {
    // Key 0 is refused because it marks an empty entry. The handle returned remains the cache's:
    // no reference is added for the caller, and it holds only until the entry is replaced.
    if (key == 0 || !RenderObjectExists()) return -1;
    for (int32_t i = 0; i < mCapacity; ++i)
        if (mEntries[i].mKey == key) return mEntries[i].mTexture;
    cSubmitRender& render = cSubmitRender::Instance();
    char file[96];
    // A given name is used as the file's name; otherwise the key is written into the pattern.
    if (name != nullptr && name[0] != '\0')
        SafeStrCopy(file, name, sizeof(file));
    else
        FormatText(file, sizeof(file), mPattern, {tFEFormatArg(key)});
    cFEPackManager* packs = cFEPackManager::Instance();
    auto load = [&](const char* entry) {
        if (!mArchiveLoaded) {
            // The missing texture gets a reference here too, so that each entry holds one and can
            // be released in the same way as a loaded texture.
            const int32_t missing = render.GetMissingTexture();
            render.AddTextureReference(missing);
            return missing;
        }
        return packs != nullptr ? packs->LoadTextureFile(&mArchive, entry)
                                : render.LoadTextureFromArchive(mArchive, entry, MAP_FE_TEXTURE, 0, 0);
    };
    int32_t texture = load(file);
    // The first reference is given back before the fallback is tried. If that is missing as well,
    // the missing texture is stored under the key, and later requests do not read the archive
    // again.
    if (texture == render.GetMissingTexture() && mFallback[0] != '\0') {
        render.ReleaseTexture(&texture, 0);
        texture = load(mFallback);
    }
    // Entries are replaced in the order they were filled, and a hit does not renew one: with a
    // capacity of 4, the fifth new key takes the place of the first.
    tEntry& slot = mEntries[mRing];
    // The draw thread may still use the one replaced: it goes a frame later.
    if (slot.mTexture != -1) render.ReleaseTexture(&slot.mTexture, 1);
    slot.mKey = key;
    slot.mTexture = texture;
    // The constructor keeps the capacity at 1 or more, so this never divides by 0.
    mRing = (mRing + 1) % mCapacity;
    return texture;
}
