// The asynchronous object creator: rows of expected assets, their creation from loaded files, the
// missing-asset stand-ins and the building of the finished objects on the main thread.
#include "source/common/ai/zonemanager/asyncobjectcreator.h"

#include <cstdio>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zonemanager.h"

namespace {

// The resource heap stack that model creation and the zone's taking of a model are bracketed on;
// texture work uses RENDER_TEXTURE_HEAP_STACK instead.
constexpr int32_t MODEL_HEAP_STACK = 0;
// Marks a prop id as a streamed prop. A row's global id holds the index alone, so the bit is or-ed
// back on before the prop is named to another system: index 12 becomes 0x4000000C.
constexpr uint32_t STREAMED_PROP_BIT = 0x40000000u;

// A null name matches nothing, not even another null. The huge length limit makes the comparison
// run over both whole names instead of a prefix.
bool SameNameNoCase(const char* a, const char* b) {
    return a != nullptr && b != nullptr && CompareTextNoCase(a, b, 0x7FFFFFFF) == 0;
}

// Both texts must be non-null, because strlen runs before SameNameNoCase can test them. For
// "hero_LOD.tex" (12) and "_LOD.tex" (8) the comparison starts at offset 4; a text shorter than
// the tail is refused before the subtraction could wrap.
bool EndsWithNoCase(const char* text, const char* tail) {
    const size_t length = std::strlen(text), tailLength = std::strlen(tail);
    return length >= tailLength && SameNameNoCase(text + length - tailLength, tail);
}

// A resource of one kind released at once.
void ReleaseResourceNow(int32_t kind, int32_t handle) {
    // Kinds without a branch here, such as ASSETTYPE_ANIMATIONBANK and ASYNCASSET_NEVER, fall
    // through and release nothing. A bank's handle is a weapon slot number, not a render handle,
    // so it has its own release through the services.
    cSubmitRender& render = cSubmitRender::Instance();
    if (kind == ASSETTYPE_MODEL) render.ReleaseModel(handle);
    if (kind == ASSETTYPE_TEXTURESET || kind == ASSETTYPE_TEXTURESET2) render.ReleaseTextureSet(handle, true);
    if (kind == ASSETTYPE_ICONTEXTURE) render.ReleaseTexture(&handle, 0);
}

// An icon's .qzt image as a texture of the texture manager, shared by the entry's base name. The
// image is the caller's and is uploaded before this returns.
int32_t CreateIconTexture(const void* image, uint32_t size, const char* entryName, uint32_t category) {
    char name[tTexture::NAME_LENGTH];
    // The name is cut down the same way as in IsNameResident, so that an icon created here can be
    // found there by its base name.
    cSubmitRender::GetFileBaseName(entryName, name, sizeof(name));
    return cSubmitRender::Instance().CreateTextureFromFile(image, size, name, MAP_RENDER_MISC_TEX, category, 0);
}

// The entry's data for a creation; a compressed entry comes back in its own block, freed by the owner.
struct tEntryData {
    // Points at the entry for as long as this object lives. What is made from it has to be
    // finished with the bytes before the scope closes, since a copied block is freed there.
    void* mData = nullptr;
    uint32_t mSize = 0;
    bool mCopied = false;
    tEntryData(cBigFile& archive, int32_t index) {
        // Asked per entry, because one archive may mix entries that come back as their own block
        // with entries that do not. The answer decides whether the destructor frees anything.
        mCopied = archive.IsFileDataCopied(index);
        mData = archive.GetFileData(index, &mSize);
    }
    ~tEntryData() {
        if (mCopied) delete[] static_cast<uint8_t*>(mData);
    }
    // Two holders of one copied block would both delete it, so copying is ruled out.
    tEntryData(const tEntryData&) = delete;
    tEntryData& operator=(const tEntryData&) = delete;
};

}  // namespace

// The arrays are value-initialised, so each row starts out free and both queues start empty. They
// are sized once and never grow; a full one is handled where something is added to it.
cAsyncObjectCreator::cAsyncObjectCreator() {
    mRows = new tAsyncObjectRow[NUM_ROWS]();
    mQueueToFinishObjectCreation = new int32_t[FINISH_QUEUE_SIZE]();
    mDeferredReleases = new uint32_t[MAX_DEFERRED_RELEASES]();
}

cAsyncObjectCreator::~cAsyncObjectCreator() {
    // Callbacks the GPU helper still holds name this creator: they run while it is there.
    GetGPUAssetCreationHelper().ProcessQueue();
    // The callbacks that just ran may have put rows in the finish queue and handles in the release
    // list. Reset drops the former and carries out the latter, so it has to come before the arrays
    // are deleted.
    Reset();
    delete[] mRows;
    delete[] mQueueToFinishObjectCreation;
    delete[] mDeferredReleases;
}

// Builds the id under which the loader knows a row: async object type, the level counter (0
// without a world), zone 0 and the row number as index. It differs from the row's mId, which names
// the object the row is loaded for.
uint32_t cAsyncObjectCreator::MakeRowId(int32_t row) const {
    const uint32_t counter = mWorld != nullptr ? mWorld->Services().GetLevelCounter() : 0;
    return MakeGlobalObjectId(GLOBALOBJTYPE_ASYNCOBJ, counter, 0, static_cast<uint32_t>(row));
}

// Takes the row number back out of an id made by MakeRowId. An id of another type, such as a row's
// own mId, gives -1, and so does an index past the table.
int32_t cAsyncObjectCreator::GetRowIndex(uint32_t asyncId) {
    if (GLOBALOBJ_GET_TYPE(asyncId) != GLOBALOBJTYPE_ASYNCOBJ) return -1;
    const int32_t row = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(asyncId));
    return row < NUM_ROWS ? row : -1;
}

int32_t cAsyncObjectCreator::GetRowsInUse() const {
    int32_t count = 0;
    for (int32_t i = 0; i < NUM_ROWS; ++i) count += mRows[i].mInUse ? 1 : 0;
    return count;
}

// Read under the lock because QueueFinish changes the count from a GPU helper callback.
int32_t cAsyncObjectCreator::GetFinishQueueCount() {
    cMutexLock lock(mFinishMutex);
    return mFinishCount;
}

// Finds a free row by walking once round the table from mCursor. With the cursor at 5 and rows 5
// and 6 in use, row 7 is taken and the cursor moves to 8, so a row freed a moment ago is not the
// first to be reused. The caller still has to set mId and the expected assets before anything is
// created for the row.
int32_t cAsyncObjectCreator::AddRequest(int32_t rowType, int32_t modelHeap, int32_t textureHeap, int32_t thirdHeap,
                                        int32_t gpuBufferHeap, int32_t mode) {
    for (int32_t n = 0; n < NUM_ROWS; ++n) {
        const int32_t index = (mCursor + n) % NUM_ROWS;
        tAsyncObjectRow& row = mRows[index];
        if (row.mInUse) continue;
        mCursor = (index + 1) % NUM_ROWS;
        // Wipes whatever the last user left (pairs, pending count, given-up mark, handed-over bit)
        // before the new values go in.
        row = tAsyncObjectRow{};
        row.mRowType = rowType;
        row.mModelHeap = modelHeap;
        row.mTextureHeap = textureHeap;
        row.mThirdHeap = thirdHeap;
        row.mGpuBufferHeap = gpuBufferHeap;
        row.mMode = mode;
        row.mInUse = 1;
        return index;
    }
    // The requesters check for -1 and queue nothing for the object.
    cZoneManager::PushLoadLogName("Not enough slot for cAsyncObjectCreator");
    dbAssert(0 && "Not enough slot for cAsyncObjectCreator");
    return -1;
}

// Opens a row for one piece of a zone's static geometry: heaps from the services, the object's id,
// and a model and a texture set to wait for. Returns -1 without a world or a free row, and then
// nothing has been marked as streaming.
int32_t cAsyncObjectCreator::AddStaticGeometryRequest(uint32_t levelCounter, int32_t zone, int32_t index) {
    if (mWorld == nullptr) return -1;
    cStreamingWorldServices& services = mWorld->Services();
    const int32_t row = AddRequest(ASYNCROW_STATIC_GEOMETRY, services.GetModelHeap(), services.GetTextureHeap(),
                                   services.GetCopiedDataHeap(), services.GetModelHeap(), MEM_PERM);
    if (row < 0) return -1;
    // CompleteRow and RemoveRows read the zone and index back out of this id to find the owner, so
    // it has to be in place before the first file arrives.
    mRows[row].mId = MakeGlobalObjectId(GLOBALOBJTYPE_STATICGEOMETRY, levelCounter, static_cast<uint32_t>(zone),
                                        static_cast<uint32_t>(index));
    AddExpectedAsset(row, ASSETTYPE_MODEL);
    AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
    // Tells the zone that the object is on its way. RemoveRows takes the mark back when the load
    // is given up.
    if (mWorld->mZoneManager != nullptr)
        if (cZone* owner = mWorld->mZoneManager->GetZone(zone)) owner->SetStreaming(index, true);
    return row;
}

// Adds a pair of kind and handle, where handle -1 means that the asset is still awaited. The row
// completes when no pair holds -1, so every asset must be announced before the first one arrives,
// or the row would complete early.
bool cAsyncObjectCreator::AddExpectedAsset(int32_t row, int32_t kind) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr || record->mPairCount >= tAsyncObjectRow::MAX_PAIRS) {
        dbAssert(0 && "Too many assets expected for one cAsyncObjectCreator row");
        return false;
    }
    record->mPairs[record->mPairCount++] = {kind, -1};
    return true;
}

// Fills the first pair of this kind that is still empty or already holds the same handle. A
// different handle does not replace one that is set: with the model pair at 7, setting 9 changes
// nothing. Setting -1 leaves an empty pair waiting, and a kind the row does not expect is ignored.
void cAsyncObjectCreator::SetAsset(int32_t row, int32_t kind, int32_t handle) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr) return;
    for (int32_t p = 0; p < record->mPairCount; ++p) {
        tAsyncObjectRow::tPair& pair = record->mPairs[p];
        if (pair.mKind == kind && (pair.mHandle == -1 || pair.mHandle == handle)) {
            pair.mHandle = handle;
            return;
        }
    }
}

// The answer -1 covers both an asset that has not arrived and a kind the row never expected;
// callers that must tell them apart go by IsComplete first.
int32_t cAsyncObjectCreator::GetAsset(int32_t row, int32_t kind) const {
    const tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr) return -1;
    for (int32_t p = 0; p < record->mPairCount; ++p)
        if (record->mPairs[p].mKind == kind) return record->mPairs[p].mHandle;
    return -1;
}

// The number handed to the renderer with each model, texture set and icon made for the row. It
// depends on the row type alone: 16 for static geometry, 17 for zone props, 3 for the rest.
uint32_t cAsyncObjectCreator::CreationFlags(const tAsyncObjectRow& row) const {
    if (row.mRowType == ASYNCROW_STATIC_GEOMETRY) return 16;
    if (row.mRowType == ASYNCROW_ZONE_PROP) return 17;
    return 3;
}

// Makes one asset from bytes in memory, records its handle in the row and then tries to complete
// the row. For a row in use the answer is false for models, texture sets and icons and true for
// animation banks and unknown kinds; a merged archive gives the combined answer of its pieces.
bool cAsyncObjectCreator::CreateObject(int32_t row, int32_t kind, const char* name, const void* buffer, uint32_t size,
                                       uint32_t flags) {
    tAsyncObjectRow* record = GetRow(row);
    // The row can have been completed or given back while its file was being read; the data is
    // then left alone and the answer is true.
    if (record == nullptr || !record->mInUse) return true;
    // Streamed objects arrive while the level plays, when the primary heap takes no permanent blocks:
    // their models, the character slots' instances made as a row completes, and their poses take
    // top-end blocks, released with their rows.
    const cModelHeapScope modelHeap(0, MEM_TEMP);
    cSubmitRender& render = cSubmitRender::Instance();
    const char* bareName = name != nullptr ? cFileSystem::GetFilenameWithoutPath(name) : "";
    const uint32_t creation = CreationFlags(*record);
    bool answer = false;
    switch (kind) {
        case ASSETTYPE_MODEL: {
            // Directs the model's memory to the heap chosen when the row was opened. The push and
            // the pop must stay paired on the same stack, or later creations would land in this
            // row's heap.
            cMemSystem::PushResourceHeap(MODEL_HEAP_STACK, record->mModelHeap, MEM_PERM);
            // Compares row types by their order, so a new type numbered up to ASYNCROW_ZONE_PROP
            // would get the switch too. It is raised around this one creation and lowered right
            // after, so that other models are not affected.
            const bool raise = mDeferSwitch && record->mRowType <= ASYNCROW_ZONE_PROP;
            if (raise) render.SetCreationSwitch(true);
            const int32_t handle = render.CreateModel(buffer, size, bareName, creation, flags | 0x10);
            if (raise) render.SetCreationSwitch(false);
            cMemSystem::PopResourceHeap(MODEL_HEAP_STACK);
            SetAsset(row, ASSETTYPE_MODEL, handle);
            // A character row's heap use is measured by the character slots once the slot is whole.
            break;
        }
        case ASSETTYPE_TEXTURESET:
        case ASSETTYPE_TEXTURESET2: {
            int32_t handle = -1;
            // The size is unsigned, so this means exactly zero. CreateAssetHandler lets such an
            // empty set through when it comes from an archive.
            if (size < 1 && record->mRowType == ASYNCROW_STATIC_GEOMETRY) {
                // An empty texture set: the prop uses its zone's own.
                if (mWorld != nullptr && mWorld->mZoneManager != nullptr)
                    handle = mWorld->mZoneManager->GetCommonTextureSet(
                        static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(record->mId)));
                // The zone keeps its common set, so the row takes a reference of its own;
                // releasing the prop's set later gives back this one and not the zone's.
                render.AddTextureSetReference(handle);
            } else {
                // The 8 is added, not or-ed, so the flags passed in must not already contain it: 0
                // becomes 8, but 8 would become 16 and change a different bit.
                uint32_t createFlags = flags;
                if (record->mRowType == ASYNCROW_ZONE_PROP || record->mRowType == ASYNCROW_ALTERNATE_TEXTURE_SET)
                    createFlags += 8;
                cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, record->mTextureHeap, MEM_PERM);
                const bool raise = mDeferSwitch && record->mRowType <= ASYNCROW_ZONE_PROP;
                if (raise) render.SetCreationSwitch(true);
                // The buffer stays the caller's: the set's textures are uploaded before this returns.
                if (buffer != nullptr && size > 0)
                    handle = render.LoadTextureSet(const_cast<void*>(buffer), size, bareName, MAP_RENDER_MISC_TEX,
                                                   creation, createFlags | cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
                if (raise) render.SetCreationSwitch(false);
                cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
            }
            // Stored under the kind that was asked for, not a fixed one, so that a prop's first
            // and second texture sets each fill their own pair.
            SetAsset(row, kind, handle);
            break;
        }
        case ASSETTYPE_ICONTEXTURE: {
            cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, record->mTextureHeap, MEM_PERM);
            const int32_t handle = CreateIconTexture(buffer, size, bareName, creation);
            cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
            SetAsset(row, ASSETTYPE_ICONTEXTURE, handle);
            break;
        }
        case ASSETTYPE_ANIMATIONBANK: {
            // The key packs the player into the low three bits and the weapon slot above them. Key
            // 42 is slot 5 of player 2, as 5 * 8 + 2 = 42. CompleteRow unpacks it in the same way.
            const int32_t player = record->mAnimationKey & 7;
            const int32_t slot = record->mAnimationKey >> 3;
            if (slot >= NUM_WEAPON_ANIMATION_SLOTS || player > MAX_PLAYER_INDEX) {
                dbLog("cAsyncObjectCreator: weapon animation slot %d of player %d is out of range\n", slot, player);
            } else if (mWorld != nullptr && mWorld->Services().LoadWeaponAnimationBank(player, slot, buffer, size)) {
                // What the row records as the bank's handle is its slot number. ReleaseRowAsset
                // passes it to ReleaseWeaponAnimationBank, and Reset leaves it out of the render
                // releases.
                SetAsset(row, ASSETTYPE_ANIMATIONBANK, slot);
                mWorld->Services().SetSlotModelState(slot, 3);
            }
            answer = true;
            break;
        }
        case ASSETTYPE_MERGEDARCHIVE: answer = CreateMergedArchive(row, name, buffer, size); break;
        default: answer = true; break;
    }
    // Reached by every kind, a merged archive included, although its pieces have each tried
    // already. For a row they completed and cleared this returns at once, because the row is no
    // longer in use.
    CompleteRow(row);
    return answer;
}

// Takes apart an archive that holds all the files of one prop and sends the pieces back through
// CreateObject. The order is fixed: entry 0 is the model, entry 1 the texture set, then the
// animation bank if there is one, then the icons. The names come from the prop's definition and
// serve as a check; an entry whose name differs is reported and, where the assert lets the code go
// on, still used.
bool cAsyncObjectCreator::CreateMergedArchive(int32_t row, const char* name, const void* buffer, uint32_t size) {
    // Indexed directly, because CreateObject has already looked the row up and found it in use.
    tAsyncObjectRow& record = mRows[row];
    const char* archiveName = name != nullptr ? name : "";
    cBigFile archive(buffer, size, false);
    // A null buffer counts as an archive without entries, which sends it into the short archive
    // branch below.
    const int32_t entries = buffer != nullptr ? archive.GetNumFiles() : 0;
    tStreamedPropFiles files;
    const tStreamedPropDefinition* definition =
        mWorld != nullptr && mWorld->mPropDefs != nullptr
            ? mWorld->mPropDefs->GetStreamedPropDefinition(static_cast<int32_t>(GLOBALOBJ_GET_INDEX(record.mId)) |
                                               STREAMED_PROP_BIT)
            : nullptr;
    if (definition != nullptr) mWorld->Services().GetStreamedPropFiles(*definition, &files);
    // A merged archive holds at least its model and texture set; a shorter one is refused whole and
    // the prop gets the missing-asset stand-ins.
    if (entries < 2) {
        dbLog("Merged big file (%s) holds %d entries, not the model and texture set!\n", archiveName, entries);
        cZoneManager::PushLoadLogName("Short merged big file!");
        // LoadMissingAsset takes the loader's id of the row, not the row number, so the id is
        // built here.
        const uint32_t id = MakeRowId(row);
        LoadMissingAsset(id, ASSETTYPE_MODEL, files.mModel);
        LoadMissingAsset(id, ASSETTYPE_TEXTURESET, files.mTextureSet);
        return true;
    }
    // The eight extra characters leave room for a four-letter extension such as ".big" and the
    // terminator after the longest name.
    char expected[tStreamedPropFiles::NAME_SIZE + 8];
    std::snprintf(expected, sizeof(expected), "%s.big", cFileSystem::GetFilenameWithoutPath(files.mModel));
    const char* stored = archive.GetFileName(0);
    if (!SameNameNoCase(stored, expected)) {
        dbLog("Wrong model file is stored in the merged big file (\"%s\" had \"%s\" instead of \"%s\")!!\n",
              archiveName, stored != nullptr ? stored : "", expected);
        dbLog("It's possible this is caused by old data - please run xbsybc.py:\n");
        cZoneManager::PushLoadLogName("Wrong model in a merged big file!");
        dbAssert(0);
    }
    bool answer = true;
    {
        // The braces end the entry's life before the next one is opened, so at most one
        // uncompressed copy is in memory at a time.
        tEntryData data(archive, 0);
        answer = CreateObject(row, ASSETTYPE_MODEL, stored, data.mData, data.mSize, ASYNCCREATE_MERGED_PIECE) && answer;
    }
    std::snprintf(expected, sizeof(expected), "%s.tex", cFileSystem::GetFilenameWithoutPath(files.mTextureSet));
    stored = archive.GetFileName(1);
    if (!SameNameNoCase(stored, expected)) {
        dbLog("Wrong texture set file is stored in the merged big file (\"%s\" had \"%s\" instead of \"%s\")!!\n",
              archiveName, stored != nullptr ? stored : "", expected);
        dbLog("It's possible this is caused by old data - please run xbsybc.py:\n");
        cZoneManager::PushLoadLogName("Wrong texture in a merged big file!");
        dbAssert(0);
    }
    // The model may have been all the row was waiting for. CompleteRow has then handed it over and
    // cleared the row, and the remaining entries have nowhere to go.
    if (!record.mInUse) return answer;
    {
        tEntryData data(archive, 1);
        // The call stands before the && on purpose. The model has normally answered false, so with
        // "answer &&" in front the texture set would be skipped and the row would wait for it
        // without end.
        answer =
            CreateObject(row, ASSETTYPE_TEXTURESET, stored, data.mData, data.mSize, ASYNCCREATE_MERGED_PIECE) && answer;
    }
    // An empty animation name in the definition means that the prop has none, and entry 2 is then
    // left to the icon step.
    if (files.mAnimation[0] != '\0' && record.mInUse) {
        if (entries < 3 ||
            !SameNameNoCase(cFileSystem::GetFilenameWithoutPath(files.mAnimation), archive.GetFileName(2)))
            dbAssert(0 &&
                     "0 == stricmp( cFileSystem::GetFilenameWithoutPath( anim_filename), bigfile.GetFileInfo( "
                     "index).mName) && \"Wrong file is stored in the merged big file!!\"");
        // The check above is an assert and may let the code run on, so the entry count is tested
        // again before entry 2 is opened.
        if (entries >= 3) {
            tEntryData data(archive, 2);
            answer = CreateObject(row, ASSETTYPE_ANIMATIONBANK, archive.GetFileName(2), data.mData, data.mSize,
                                  ASYNCCREATE_MERGED_PIECE) &&
                     answer;
        }
    }
    if (files.mIcon[0] != '\0' && record.mInUse) {
        // Icons start at entry 2 when that entry's name ends in .bct, and at entry 3 otherwise,
        // entry 2 then counting as the animation bank. Four entries with a bank at 2 leave 4 - 3 =
        // 1 icon; five entries with a .bct at 2 leave 5 - 2 = 3, which takes the icon group path.
        int32_t first = 2;
        if (entries >= 3 && !EndsWithNoCase(archive.GetFileName(2), ".bct")) first = 3;
        const char* iconName = cFileSystem::GetFilenameWithoutPath(files.mIcon);
        if (entries - first < 2) {
            // Stays null when the archive ends before the first icon, and the checks below report
            // that case first, before the name is compared.
            const char* entryName = first < entries ? archive.GetFileName(first) : nullptr;
            const char* failure = nullptr;
            if (entryName == nullptr || entryName[0] == '\0') {
                dbLog("Icon can not be found in big file for item: %s\n", files.mItemName);
                failure = "0 && \"Icon can not be found in big file!\"";
            } else if (!SameNameNoCase(entryName, iconName)) {
                dbLog("Icon file name in .big file and items.txt should match! Fix one of them for item: %s\n",
                      files.mItemName);
                failure = "0 && \"Icon file name in .big file and items.txt should match! Fix one of them!\"";
            } else if (archive.GetFileInfo(first).mUncompressedSize == 0) {
                dbLog("Cannot find the icon data for item: %s\n", files.mItemName);
                failure = "0 && \"Cannot find the icon data!\"";
            }
            if (failure != nullptr) {
                dbLog("If this item doesn't need an icon please delete the IconFilename line\n");
                dbAssert(!failure);
            }
            // A wrong name or an empty entry has been reported by now, yet the entry is still made
            // into a texture; only an entry that does not exist is skipped.
            if (first < entries) {
                tEntryData data(archive, first);
                answer = CreateObject(row, ASSETTYPE_ICONTEXTURE, entryName, data.mData, data.mSize,
                                      ASYNCCREATE_MERGED_PIECE) &&
                         answer;
            }
        } else {
            // Several icons: every one is a texture, and together they form the prop's icon group.
            int32_t textures[64];
            int32_t count = 0;
            cSubmitRender& render = cSubmitRender::Instance();
            cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, record.mTextureHeap, MEM_PERM);
            // Stops at 64 textures, the size of the array; further entries are left out of the
            // group.
            for (int32_t e = first; e < entries && count < 64; ++e) {
                tEntryData data(archive, e);
                const int32_t texture =
                    CreateIconTexture(data.mData, data.mSize, archive.GetFileName(e), CreationFlags(record));
                // A texture that failed takes no place, so the first count elements are all valid
                // handles when the group is made.
                if (texture < 0) continue;
                textures[count++] = texture;
                if (SameNameNoCase(archive.GetFileName(e), iconName)) {
                    // This texture is held twice, by the group and by the row's icon pair, and the
                    // two are released separately, so it needs a second reference.
                    render.AddTextureReference(texture);
                    SetAsset(row, ASSETTYPE_ICONTEXTURE, texture);
                }
            }
            cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
            // Has to be set before CompleteRow, which copies the group into the prop's visuals and
            // then wipes the row.
            record.mIconGroup = mWorld != nullptr ? mWorld->Services().CreateIconGroup(textures, count) : -1;
            CompleteRow(row);
        }
    }
    return answer;
}

// Creates a texture set from an archive that the loader has open, with the uploads left in the GPU
// helper's queue. The answer is false when that happened and true when nothing is outstanding, as
// for a model, another kind or a row no longer in use.
bool cAsyncObjectCreator::CreateFromArchive(int32_t row, int32_t kind, const char* name, cBigFile& archive,
                                            uint32_t flags) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr || !record->mInUse) return true;
    if (kind == ASSETTYPE_MODEL) {
        if (archive.GetNumFiles() < 1) {
            LoadMissingAsset(MakeRowId(row), ASSETTYPE_MODEL, name);
            return true;
        }
        tEntryData data(archive, 0);
        CreateObject(row, ASSETTYPE_MODEL, name, data.mData, data.mSize, flags);
        return true;
    }
    // Other kinds have nothing to create from here; the row just gets another chance to complete.
    if (kind != ASSETTYPE_TEXTURESET && kind != ASSETTYPE_TEXTURESET2) {
        CompleteRow(row);
        return true;
    }
    const char* bareName = name != nullptr ? cFileSystem::GetFilenameWithoutPath(name) : "";
    // Applied to the full texture sets of static geometry and not to their _LOD ones: "wall.tex"
    // is restored, "wall_LOD.tex" is not. It works on the archive itself and so must run before
    // the set is loaded from it.
    if (record->mRowType == ASYNCROW_STATIC_GEOMETRY && !EndsWithNoCase(bareName, "_LOD.tex") && mWorld != nullptr &&
        mWorld->mTextureManager != nullptr)
        mWorld->mTextureManager->RestoreFullDetail(archive);
    // Raised before the load and before the callback is queued. Were it raised afterwards, the row
    // could be completed, or the callback could come back, while the count was still 0.
    AddPending(row, 1);
    cSubmitRender& render = cSubmitRender::Instance();
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, record->mTextureHeap, MEM_PERM);
    // The archive object stays the caller's; the uploads are queued and the set completes behind them.
    const int32_t handle = render.LoadTextureSetFromArchive(
        &archive, bareName, MAP_RENDER_MISC_TEX, CreationFlags(*record),
        flags | cSubmitRender::TEXTURE_SET_KEEP_IMAGE | cSubmitRender::TEXTURE_SET_DEFERRED);
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    // The handle is recorded while its uploads may still be running; the pending count, not the
    // pair, is what holds the row back now.
    SetAsset(row, kind, handle);
    // The row completes once the uploads queued before this callback are done.
    if (!GetGPUAssetCreationHelper().QueueCallback(OnGpuWorkDone, this,
                                                   reinterpret_cast<void*>(static_cast<intptr_t>(row))))
        AddPending(row, -1);
    // The rest happens later: OnGpuWorkDone queues the row, and Update lowers the pending count
    // and completes it.
    return false;
}

void cAsyncObjectCreator::LoadMissingAsset(uint32_t id, int32_t kind, const char* name) {
    if (kind == ASSETTYPE_MODEL)
        dbLog("Couldn't load file (%s), so using MissingProp object.\n", name != nullptr ? name : "");
    if (GLOBALOBJ_GET_TYPE(id) != GLOBALOBJTYPE_ASYNCOBJ || kind < ASSETTYPE_MODEL || kind > ASSETTYPE_ICONTEXTURE)
        return;
    const int32_t row = GetRowIndex(id);
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr || !record->mInUse || mWorld == nullptr) return;
    cStreamingWorldServices& services = mWorld->Services();
    int32_t handle = -1;
    if (kind == ASSETTYPE_MODEL) handle = services.TakeMissingPropModel();
    if (kind == ASSETTYPE_TEXTURESET || kind == ASSETTYPE_TEXTURESET2) handle = services.TakeDefaultTextureSet();
    if (kind == ASSETTYPE_ICONTEXTURE) handle = services.TakeDefaultIcon();
    if (handle < 0) {
        // Without a stand-in the row stops expecting the asset, so that the object still appears.
        for (int32_t p = 0; p < record->mPairCount; ++p) {
            if (record->mPairs[p].mKind != kind || record->mPairs[p].mHandle != -1) continue;
            // The last pair moves into the gap, since the order of the pairs has no meaning. With
            // model 5, texture set -1 and icon 9, dropping the set leaves model 5 and icon 9 and a
            // count of 2. When the dropped pair is itself the last, it is copied onto itself and
            // cleared by the next line.
            record->mPairs[p] = record->mPairs[--record->mPairCount];
            record->mPairs[record->mPairCount] = {};
            // One missing file removes one expectation, so a second pair of the same kind would go
            // on waiting.
            break;
        }
    } else {
        SetAsset(row, kind, handle);
    }
    CompleteRow(row);
}

// A row without pairs counts as complete. A pair that ReleaseRowAsset turned into ASYNCASSET_NEVER
// keeps the row incomplete for good, so a load that was given up is not handed over.
bool cAsyncObjectCreator::IsComplete(const tAsyncObjectRow& row) const {
    for (int32_t p = 0; p < row.mPairCount; ++p)
        if (row.mPairs[p].mHandle == -1 || row.mPairs[p].mKind == ASYNCASSET_NEVER) return false;
    return true;
}

// Forgets the handles without releasing them. Whoever calls it must first have passed them on or
// released them.
void cAsyncObjectCreator::ClearRow(tAsyncObjectRow& row) { row = tAsyncObjectRow{}; }

// Hands a row's assets to their owner once everything is there, then frees the row. It is called
// after each asset and each finished GPU job and simply returns false while something is
// outstanding. Character rows differ: they pass the model on early and return true even while they
// still wait.
bool cAsyncObjectCreator::CompleteRow(int32_t row) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr || !record->mInUse || record->mGivenUp) return false;
    {
        // Held just for reading the count. The services and the zone are called further down
        // without it, so they may come back to AddPending, which takes the same lock.
        cMutexLock lock(mRowMutex);
        if (record->mPending > 0) return false;
    }
    if (mWorld == nullptr) return false;
    // A row can complete outside its objects' creation (the loader's resident hold on it ending last):
    // what it makes then takes top-end blocks as well.
    const cModelHeapScope modelHeap(0, MEM_TEMP);
    cStreamingWorldServices& services = mWorld->Services();
    // The meaning of this field depends on the row type: a zone for static geometry and props, but
    // for a character row it is what SetCharacterModel is given as its second argument.
    const int32_t zone = static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(record->mId));
    const int32_t index = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(record->mId));
    switch (record->mRowType) {
        case ASYNCROW_STATIC_GEOMETRY: {
            if (!IsComplete(*record)) return false;
            const int32_t model = GetAsset(row, ASSETTYPE_MODEL), textures = GetAsset(row, ASSETTYPE_TEXTURESET);
            cZone* owner = mWorld->mZoneManager != nullptr ? mWorld->mZoneManager->GetZone(zone) : nullptr;
            // Whatever the zone allocates as it takes the object goes to the row's own model heap.
            cMemSystem::PushResourceHeap(MODEL_HEAP_STACK, record->mModelHeap, MEM_PERM);
            // A negative answer means that the zone refused the object, which is treated like a
            // zone that no longer exists.
            const bool taken = owner != nullptr && owner->OnObjectEvent(1, index, model, textures) >= 0;
            cMemSystem::PopResourceHeap(MODEL_HEAP_STACK);
            if (!taken) {
                // The zone went while the files loaded: nobody takes them.
                ReleaseResourceNow(ASSETTYPE_MODEL, model);
                ReleaseResourceNow(ASSETTYPE_TEXTURESET, textures);
            }
            // The handles are the zone's by now, or released, so the row can forget them.
            ClearRow(*record);
            return true;
        }
        case ASYNCROW_ZONE_PROP: {
            if (!IsComplete(*record)) return false;
            const uint32_t prop = static_cast<uint32_t>(index) | STREAMED_PROP_BIT;
            if (static_cast<uint32_t>(zone) == GLOBALOBJ_NO_ZONE) {
                tStreamedPropVisuals visuals;
                visuals.mModel = GetAsset(row, ASSETTYPE_MODEL);
                visuals.mTextureSet = GetAsset(row, ASSETTYPE_TEXTURESET);
                // GetAsset gives -1 for kinds this prop never expected, so the optional visuals
                // reach the services as -1.
                visuals.mTextureSet2 = GetAsset(row, ASSETTYPE_TEXTURESET2);
                visuals.mIcon = GetAsset(row, ASSETTYPE_ICONTEXTURE);
                visuals.mAnimation = GetAsset(row, ASSETTYPE_ANIMATIONBANK);
                visuals.mIconGroup = record->mIconGroup;
                services.SetStreamedPropVisuals(prop, visuals);
            }
            // The zone and the prop id were copied out above, so the row can be freed before the
            // unloader is told.
            ClearRow(*record);
            if (mWorld->mUnloader != nullptr)
                mWorld->mUnloader->Push(zone, static_cast<int32_t>(prop), mWorld->mUnloader->GetThreshold() + 1);
            return true;
        }
        case ASYNCROW_CHARACTER_MODEL: {
            // The model goes to its slot as soon as it exists, ahead of the texture set. Bit 0 of
            // mExtra records that; if the slot refuses, the bit stays clear and the next call
            // tries again. Reset reads the same bit to know whose the model is.
            const int32_t model = GetAsset(row, ASSETTYPE_MODEL);
            if (model >= 0 && (record->mExtra & 1) == 0 &&
                services.SetCharacterModel(model, zone, record->mModelHeap) >= 0)
                record->mExtra |= 1;  // handed over once
            if (IsComplete(*record)) {
                services.SetCharacterTextureSet(GetAsset(row, ASSETTYPE_TEXTURESET), zone, record->mModelHeap);
                ClearRow(*record);
            }
            return true;
        }
        case ASYNCROW_ALTERNATE_TEXTURE_SET: {
            if (!IsComplete(*record)) return false;
            const int32_t textures = GetAsset(row, ASSETTYPE_TEXTURESET);
            // When the prop does not take the set, it still belongs to this row and is released
            // here.
            if (!services.SetPropAlternateTextureSet(static_cast<uint32_t>(index) | STREAMED_PROP_BIT, textures))
                ReleaseResourceNow(ASSETTYPE_TEXTURESET, textures);
            ClearRow(*record);
            return true;
        }
        case ASYNCROW_WEAPON_ANIMATION: {
            if (!IsComplete(*record)) return false;
            // The bank itself was loaded in CreateObject. What remains is to bump the slot, which
            // is done when the key names the current player or MAX_PLAYER_INDEX.
            const int32_t player = record->mAnimationKey & 7;
            const int32_t slot = record->mAnimationKey >> 3;
            if (slot < NUM_WEAPON_ANIMATION_SLOTS &&
                (player == MAX_PLAYER_INDEX || player == services.GetCurrentPlayer()))
                services.BumpWeaponAnimationSlot(slot);
            ClearRow(*record);
            return true;
        }
        default: return false;
    }
}

// Adds a row at the tail of a ring that Update empties from the head. In a ring of 8 with head 6
// and count 3, the new row goes to position 1, as (6 + 3) % 8 = 1. The range check here is what
// lets Update index mRows without one.
bool cAsyncObjectCreator::QueueFinish(int32_t row) {
    if (row < 0 || row >= NUM_ROWS) return false;
    cMutexLock lock(mFinishMutex);
    if (mFinishCount >= FINISH_QUEUE_SIZE) {
        dbAssert(0 && "Queue is full. Increase the size!");
        return false;
    }
    mQueueToFinishObjectCreation[(mFinishHead + mFinishCount) % FINISH_QUEUE_SIZE] = row;
    ++mFinishCount;
    return true;
}

// Called by the GPU helper when the uploads queued ahead of it are done. It merely notes the row,
// carried in the pointer argument; completing it is left to Update.
void cAsyncObjectCreator::OnGpuWorkDone(void* creator, void* row) {
    static_cast<cAsyncObjectCreator*>(creator)->QueueFinish(static_cast<int32_t>(reinterpret_cast<intptr_t>(row)));
}

// Carries out on the main thread what the GPU helper's callbacks could just note down: first the
// releases, then the rows whose uploads are done. Rows can stay unfinished if this is not called
// regularly, since no other place lowers their pending count for them.
void cAsyncObjectCreator::Update() {
    // Releases the GPU helper let go of: render resources change on the main thread only.
    for (;;) {
        uint32_t release;
        {
            // One entry is taken per turn and the lock dropped before acting on it, so a callback
            // can add to the list while a resource is being released.
            cMutexLock lock(mFinishMutex);
            if (mDeferredReleaseCount == 0) break;
            release = mDeferredReleases[--mDeferredReleaseCount];
        }
        // The kind sits in the top 8 bits and the handle in the lower 24: 0x02000123 is kind 2,
        // handle 0x123.
        ReleaseResourceNow(static_cast<int32_t>(release >> 24), static_cast<int32_t>(release & 0xFFFFFFu));
    }
    for (;;) {
        int32_t row;
        {
            // Also released before CompleteRow runs, because the code called from there may queue
            // further rows and needs this lock.
            cMutexLock lock(mFinishMutex);
            if (mFinishCount == 0) return;
            row = mQueueToFinishObjectCreation[mFinishHead];
            mFinishHead = (mFinishHead + 1) % FINISH_QUEUE_SIZE;
            --mFinishCount;
        }
        tAsyncObjectRow& record = mRows[row];
        // Takes back the count raised when the callback was queued. It must come before
        // CompleteRow, which refuses a row with work pending.
        if (!record.mGivenUp) AddPending(row, -1);
        CompleteRow(row);
    }
}

// Changes how many GPU jobs a row waits for. It does not complete the row when the count reaches
// 0; the caller follows up with CompleteRow.
void cAsyncObjectCreator::AddPending(int32_t row, int32_t delta) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr) return;
    cMutexLock lock(mRowMutex);
    // A row that was given up accepts no new work but may still count down what was queued before.
    if (record->mGivenUp && delta > 0) return;
    record->mPending += delta;
    // A callback can arrive for a row that was cleared in the meantime, whose count is already 0;
    // the floor keeps it from reaching -1, which would cancel out a later job.
    if (record->mPending < 0) record->mPending = 0;
}

// The helper's callback for a handle that earlier GPU work may still use. It stores the packed
// value for Update, because render resources must not be released from here.
void cAsyncObjectCreator::OnDeferredRelease(void* creator, void* kindAndHandle) {
    cAsyncObjectCreator& self = *static_cast<cAsyncObjectCreator*>(creator);
    const uint32_t release = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(kindAndHandle));
    cMutexLock lock(self.mFinishMutex);
    if (self.mDeferredReleaseCount < MAX_DEFERRED_RELEASES)
        self.mDeferredReleases[self.mDeferredReleaseCount++] = release;
    else
        dbLog("cAsyncObjectCreator: the deferred release of handle %u is dropped\n", release & 0xFFFFFFu);
}

// Gives up one kind of asset in a row, releasing it if it has arrived. True means that no pair is
// still waiting and the row may be cleared; false means that other files of the object are still
// due, or that the call was refused.
bool cAsyncObjectCreator::ReleaseRowAsset(int32_t row, int32_t kind, bool defer) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr) return false;
    if (kind == ASSETTYPE_MERGEDARCHIVE) {
        // A merged archive stands for all the pieces it contains. The answers of the loop can be
        // ignored, because the last call looks at every pair of the row again.
        for (int32_t piece = ASSETTYPE_MODEL; piece <= ASSETTYPE_ICONTEXTURE; ++piece)
            ReleaseRowAsset(row, piece, defer);
        return ReleaseRowAsset(row, ASSETTYPE_ANIMATIONBANK, defer);
    }
    if (record->mGivenUp && !record->mInUse) return false;
    // Set before anything is released, so that CompleteRow can no longer hand the row's assets to
    // an owner.
    record->mGivenUp = 1;
    if (kind < ASSETTYPE_MODEL || kind > ASSETTYPE_ANIMATIONBANK) {
        dbAssert(0 && "Invalid asset type!");
        return false;
    }
    for (int32_t p = 0; p < record->mPairCount; ++p) {
        tAsyncObjectRow::tPair& pair = record->mPairs[p];
        if (pair.mKind != kind) continue;
        if (pair.mHandle >= 0) {
            if (kind == ASSETTYPE_ANIMATIONBANK) {
                if (mWorld != nullptr) mWorld->Services().ReleaseWeaponAnimationBank(pair.mHandle);
            } else if (!defer || !GetGPUAssetCreationHelper().QueueCallback(
                                     OnDeferredRelease, this,
                                     reinterpret_cast<void*>(
                                         static_cast<uintptr_t>(static_cast<uint32_t>(kind) << 24 |
                                                                (static_cast<uint32_t>(pair.mHandle) & 0xFFFFFFu))))) {
                // Taken when the release need not wait, and also when the helper would not accept
                // the callback.
                ReleaseResourceNow(kind, pair.mHandle);
            }
            // The group belongs with the icon pair, since CreateMergedArchive makes both together.
            // Setting it to -1 keeps it from being released a second time.
            if (kind == ASSETTYPE_ICONTEXTURE && record->mIconGroup >= 0 && mWorld != nullptr) {
                mWorld->Services().ReleaseIconGroup(record->mIconGroup);
                record->mIconGroup = -1;
            }
        }
        // Marks the pair as dealt with: the check below skips it, and IsComplete will not accept
        // the row again.
        pair.mKind = ASYNCASSET_NEVER;
        pair.mHandle = -1;
    }
    // With a model and a texture set both still awaited, giving up the model leaves the set at -1
    // and answers false; giving up the set as well answers true.
    for (int32_t p = 0; p < record->mPairCount; ++p)
        if (record->mPairs[p].mKind != ASYNCASSET_NEVER && record->mPairs[p].mHandle == -1) return false;
    return true;
}

// Undoes the rows of a load request that was given up, one file at a time. Rows of static geometry
// and zone props are cleared and their objects may be loaded again; other owners keep their rows.
void cAsyncObjectCreator::RemoveRows(cZoneLoadRequest& request) {
    // Requests with this flag may have GPU work under way on their assets, so the releases go
    // through the helper's queue instead of happening at once.
    const bool defer = (request.mFlags & LOADREQ_GPU_BUFFER) != 0;
    tSingleFileLoad* files[MAX_ADDITIONAL_FILE_LOAD + 1];
    int32_t count = 0;
    for (int32_t i = 0; i < request.mNumAdditionalLoad && i < MAX_ADDITIONAL_FILE_LOAD; ++i)
        if (request.mAdditionalFiles[i] != nullptr) files[count++] = request.mAdditionalFiles[i];
    // The main file comes last and may be null; its id and kind are then read from the request
    // itself.
    files[count++] = request.mMainFile;
    for (int32_t f = 0; f < count; ++f) {
        const uint32_t fileId = files[f] != nullptr ? files[f]->mObjID : request.mObjID;
        const int32_t assetType = files[f] != nullptr ? files[f]->mAssetType : request.mAssetType;
        if (GLOBALOBJ_GET_TYPE(fileId) != GLOBALOBJTYPE_ASYNCOBJ) {
            dbAssert(GLOBALOBJTYPE_ASYNCOBJ == GLOBALOBJ_GET_TYPE(fileId));
            continue;
        }
        const int32_t row = GetRowIndex(fileId);
        tAsyncObjectRow* record = GetRow(row);
        // A row its owner already gave back (the game quitting releases rows before the loader's
        // cancellations arrive) holds nothing to remove.
        if (record == nullptr || !record->mInUse) continue;
        // The file's id just names the row. The type of the object behind it is in the row's own
        // mId.
        const uint32_t objectType = GLOBALOBJ_GET_TYPE(record->mId);
        if (objectType == GLOBALOBJTYPE_STREAMINGSYSTEMOBJ || objectType == GLOBALOBJTYPE_STREAMEDWORLDTEXTURE ||
            objectType == GLOBALOBJTYPE_CLOTHING || objectType == GLOBALOBJTYPE_CLOTHING_ALT) {
            // A character slot's model, a piece of clothing or a streamed texture given up while its
            // files were on their way (a despawn, a texture no longer wanted, the game quitting and
            // cancelling its reads): its owner keeps the row and releases what arrived.
            dbLog("cAsyncObjectCreator: the load of object 0x%08x was given up; its owner keeps the row\n",
                  static_cast<uint32_t>(record->mId));
            continue;
        }
        if (objectType != GLOBALOBJTYPE_STATICGEOMETRY && objectType != GLOBALOBJTYPE_ZONEPROP) {
            dbLog("cAsyncObjectCreator: the load of object 0x%08x (row %d) was given up\n",
                  static_cast<uint32_t>(record->mId), row);
            dbAssert(0 && "CheckValidity() returned VALIDITY_REMOVE for this type of object! Deal with this type!");
            continue;
        }
        // Other files of the same object are still due, so the row has to stay until they are
        // given up too.
        if (!ReleaseRowAsset(row, assetType, defer)) continue;
        // Read out before ClearRow wipes mId; the calls below still need both values.
        const int32_t zone = static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(record->mId));
        int32_t index = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(record->mId));
        // The loader knows streamed props by the id with the bit set, the same form that
        // CompleteRow gives the unloader.
        if (objectType == GLOBALOBJTYPE_ZONEPROP) index |= static_cast<int32_t>(STREAMED_PROP_BIT);
        ClearRow(*record);
        if (mWorld == nullptr) continue;
        // Takes back the mark set by AddStaticGeometryRequest, so that the zone no longer counts
        // the object as on its way.
        if (objectType == GLOBALOBJTYPE_STATICGEOMETRY && mWorld->mZoneManager != nullptr)
            if (cZone* owner = mWorld->mZoneManager->GetZone(zone)) owner->SetStreaming(index, false);
        // The object's load ended without it: it waits in the streaming list again.
        if (mWorld->mStreamingLoader != nullptr) mWorld->mStreamingLoader->OnLoadEnded(zone, index);
    }
}

// Looks an asset up in the renderer by its file name without the path. It takes no reference, so a
// caller that wants to keep the handle must add one. Complete is false when the asset exists but
// its creation has not finished; icons are reported as complete.
bool cAsyncObjectCreator::IsNameResident(int32_t kind, const char* name, int32_t* handle, bool* complete) const {
    const char* bare = name != nullptr ? cFileSystem::GetFilenameWithoutPath(name) : "";
    cSubmitRender& render = cSubmitRender::Instance();
    *complete = true;
    if (kind == ASSETTYPE_MODEL)
        *handle = render.FindModel(bare, complete);
    else if (kind == ASSETTYPE_TEXTURESET || kind == ASSETTYPE_TEXTURESET2) {
        // The texture set search reports the opposite sense, so the flag is turned round before it
        // is handed out.
        bool notCompleted = false;
        *handle = render.FindTextureSet(bare, false, &notCompleted);
        *complete = !notCompleted;
    } else if (kind == ASSETTYPE_ICONTEXTURE) {
        char base[tTexture::NAME_LENGTH];
        cSubmitRender::GetFileBaseName(bare, base, sizeof(base));
        *handle = render.FindTexture(base, 0, 0);
    } else
        *handle = -1;
    return *handle >= 0;
}

// Answers whether a prop could appear without loading any file. Names that are null or empty ask
// for nothing. An asset still being created counts as resident, since the complete flag is not
// looked at.
bool cAsyncObjectCreator::AreAssetsResident(const char* model, const char* textureSet, const char* textureSet2,
                                            const char* animation, const char* icon) const {
    const auto named = [](const char* name) { return name != nullptr && name[0] != '\0'; };
    int32_t handle;
    bool complete;
    // Banks cannot be looked up by name, so a prop with an animation has to be loaded.
    if (named(animation)) return false;
    if (named(model) && !IsNameResident(ASSETTYPE_MODEL, model, &handle, &complete)) return false;
    if (named(textureSet) && !IsNameResident(ASSETTYPE_TEXTURESET, textureSet, &handle, &complete)) return false;
    if (named(textureSet2) && !IsNameResident(ASSETTYPE_TEXTURESET2, textureSet2, &handle, &complete)) return false;
    return !named(icon) || IsNameResident(ASSETTYPE_ICONTEXTURE, icon, &handle, &complete);
}

// Gives a row an asset that is already in memory, in place of a file load. The row takes its own
// reference first, as it will later hand the asset over or release it like one it created.
void cAsyncObjectCreator::RegisterResident(int32_t row, int32_t kind, int32_t handle, bool complete) {
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr || !record->mInUse) return;
    if (kind == ASSETTYPE_TEXTURESET || kind == ASSETTYPE_TEXTURESET2)
        cSubmitRender::Instance().AddTextureSetReference(handle);
    else if (kind == ASSETTYPE_ICONTEXTURE)
        cSubmitRender::Instance().AddTextureReference(handle);
    else
        cSubmitRender::Instance().AddReference(handle);
    SetAsset(row, kind, handle);
    if (!complete && kind != ASSETTYPE_ICONTEXTURE) {
        if (kind == ASSETTYPE_MODEL)
            dbLog("Model(%d) is not completed yet. So create it by using cGPUAssetCreationHelper\n", handle);
        else if (kind == ASSETTYPE_TEXTURESET)
            dbLog("Texture(%d) is not completed yet. So create it by using cGPUAssetCreationHelper\n", handle);
        else
            dbLog("Texture2(%d) is not completed yet. So create it by using cGPUAssetCreationHelper\n", handle);
        // The asset exists but its uploads are still running. The row waits behind them in the
        // same way as in CreateFromArchive, with the count raised before the callback is queued.
        AddPending(row, 1);
        if (!GetGPUAssetCreationHelper().QueueCallback(OnGpuWorkDone, this,
                                                       reinterpret_cast<void*>(static_cast<intptr_t>(row))))
            AddPending(row, -1);
        // Leaves without trying to complete the row; Update does that when the callback has come
        // back.
        return;
    }
    CompleteRow(row);
}

// Answers whether a request can be met from memory. With registerAssets the row also takes what
// was found, which may complete and clear it at once, so the row must not be relied on afterwards.
bool cAsyncObjectCreator::IsResident(const cZoneLoadRequest& request, bool registerAssets) {
    const int32_t row = GetRowIndex(request.mObjID);
    tAsyncObjectRow* record = GetRow(row);
    if (record == nullptr || !record->mInUse) return false;
    const int32_t kind = request.mAssetType;
    if (kind >= ASSETTYPE_MODEL && kind <= ASSETTYPE_ICONTEXTURE) {
        // The row already holds this kind, so nothing is looked up and no second reference is
        // taken.
        if (GetAsset(row, kind) >= 0) return true;
        int32_t handle;
        bool complete;
        if (!IsNameResident(kind, request.GetFileName(), &handle, &complete)) return false;
        if (registerAssets) RegisterResident(row, kind, handle, complete);
        return true;
    }
    if (kind == ASSETTYPE_MERGEDARCHIVE) {
        if (mWorld == nullptr || mWorld->mPropDefs == nullptr) return false;
        const tStreamedPropDefinition* definition = mWorld->mPropDefs->GetStreamedPropDefinition(
            static_cast<int32_t>(GLOBALOBJ_GET_INDEX(record->mId) | STREAMED_PROP_BIT));
        tStreamedPropFiles files;
        if (definition == nullptr || !mWorld->Services().GetStreamedPropFiles(*definition, &files)) return false;
        // A bank is never found resident by name: a merged archive with an animation always loads.
        if (files.mAnimation[0] != '\0') return false;
        char model[tStreamedPropFiles::NAME_SIZE + 8], textures[tStreamedPropFiles::NAME_SIZE + 8];
        // The definition's names have no extension for the model and the texture set, so it is
        // added here; the icon's name is used as it is.
        std::snprintf(model, sizeof(model), "%s.big", files.mModel);
        std::snprintf(textures, sizeof(textures), "%s.tex", files.mTextureSet);
        // The third place is filled and read just for a prop with an icon.
        int32_t handles[3];
        bool complete[3];
        if (!IsNameResident(ASSETTYPE_MODEL, model, &handles[0], &complete[0])) return false;
        if (!IsNameResident(ASSETTYPE_TEXTURESET, textures, &handles[1], &complete[1])) return false;
        const bool icon = files.mIcon[0] != '\0';
        if (icon && !IsNameResident(ASSETTYPE_ICONTEXTURE, files.mIcon, &handles[2], &complete[2])) return false;
        // Reached when every piece was found. Registering them one by one during the search could
        // leave the row half filled, with the archive still to be loaded on top.
        if (registerAssets) {
            RegisterResident(row, ASSETTYPE_MODEL, handles[0], complete[0]);
            RegisterResident(row, ASSETTYPE_TEXTURESET, handles[1], complete[1]);
            if (icon) RegisterResident(row, ASSETTYPE_ICONTEXTURE, handles[2], complete[2]);
        }
        return true;
    }
    if (kind == 11) dbAssert(0 && "How come this happens?!");
    return false;
}

bool cAsyncObjectCreator::CreateAssetHandler(void* creator, cZoneLoadRequest& request, tSingleFileLoad& file,
                                             const void* data, uint32_t size, bool main) {
    (void)main;
    cAsyncObjectCreator& self = *static_cast<cAsyncObjectCreator*>(creator);
    const int32_t row = GetRowIndex(file.mObjID);
    const char* name = file.mName != nullptr ? file.mName : request.GetFileName();
    // Models and merged archives are left out because CreateObject wants them as one block in
    // memory, even when they are archives themselves.
    if (file.mReader.GetNumFiles() > 0 && file.mAssetType != ASSETTYPE_MERGEDARCHIVE &&
        file.mAssetType != ASSETTYPE_MODEL)
        return self.CreateFromArchive(row, file.mAssetType, name, file.mReader, 0);
    // A texture set of size 0 inside an archive is a valid result, not a failed load: for static
    // geometry it means the zone's common set, which CreateObject looks up.
    if (data != nullptr ||
        (size == 0 && file.mAssetType == ASSETTYPE_TEXTURESET && (request.mFlags & LOADREQ_IN_ARCHIVE)))
        return self.CreateObject(row, file.mAssetType, name, data, size, 0);
    self.LoadMissingAsset(file.mObjID, file.mAssetType, name);
    return true;
}

void cAsyncObjectCreator::Reset() {
    // What rows still hold lives in the level's heaps, which may go next: it is released now.
    for (int32_t i = 0; i < NUM_ROWS; ++i) {
        tAsyncObjectRow& row = mRows[i];
        // A character row's model handed to its slot is the slot's, whose instances still use it.
        const bool modelHandedOver = row.mRowType == ASYNCROW_CHARACTER_MODEL && (row.mExtra & 1) != 0;
        for (int32_t p = 0; p < row.mPairCount && row.mInUse; ++p) {
            if (modelHandedOver && row.mPairs[p].mKind == ASSETTYPE_MODEL) continue;
            if (row.mPairs[p].mHandle >= 0 && row.mPairs[p].mKind != ASSETTYPE_ANIMATIONBANK)
                ReleaseResourceNow(row.mPairs[p].mKind, row.mPairs[p].mHandle);
        }
        row = tAsyncObjectRow{};
    }
    // The list is emptied in batches copied under the lock and released outside it. With 150
    // releases waiting the turns take 64, 64 and 22, and the next one finds none and ends the
    // loop.
    uint32_t releases[64];
    for (;;) {
        int32_t count = 0;
        {
            cMutexLock lock(mFinishMutex);
            // The rows these entries referred to were wiped above, so the finish queue is dropped
            // without being worked through.
            mFinishHead = mFinishCount = 0;
            while (count < 64 && mDeferredReleaseCount > 0)
                releases[count++] = mDeferredReleases[--mDeferredReleaseCount];
        }
        if (count == 0) break;
        for (int32_t i = 0; i < count; ++i)
            ReleaseResourceNow(static_cast<int32_t>(releases[i] >> 24), static_cast<int32_t>(releases[i] & 0xFFFFFFu));
    }
    mCursor = 0;
    ++mResets;
}
