// The bulk prop instance renderer: the per-level arrangement of bulk types, their models and the
// per-viewport bulk draws.
#include "source/common/ai/zonemanager/propinstancerenderer.h"

#include <cstdio>
#include <cstring>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/assets/levelnames.h"

namespace {

// The bulk types are the texture-animated models, in the same order.
static_assert(UV_ANIMATED_MODEL_COUNT == cPropInstanceRenderer::NUM_TYPES);

// One bulk type in one level. The type is held as a name and turned into an index by TypeOfName
// when the table is read; the capacity sizes both the instance array and the bulk renderer's
// instance set.
struct tArrangement {
    int32_t mLevel;
    const char* mType;
    int32_t mCapacity;
};

// A level and type pair should appear once: LoadForLevel asserts on a second row and skips it, and
// GetArrangedCapacity answers with the first. A name that is not among the texture-animated models
// is passed over silently on loading. Capacities belong to the level, so "Chair_1" gets 192 in one
// casino and 64 in another.
constexpr tArrangement ARRANGEMENTS[] = {
    {LEVEL_CORVANE_CASINO, "slot_barnyard_bonanza", 60},
    {LEVEL_CORVANE_CASINO, "slot_barnyard_bonanza_WIN", 10},
    {LEVEL_CORVANE_CASINO, "slot_cash_diet", 60},
    {LEVEL_CORVANE_CASINO, "slot_cash_diet_WIN", 10},
    {LEVEL_CORVANE_CASINO, "slot_killer_blackjack", 80},
    {LEVEL_CORVANE_CASINO, "slot_lucky_lapdance", 60},
    {LEVEL_CORVANE_CASINO, "slot_lucky_lapdance_WIN", 10},
    {LEVEL_CORVANE_CASINO, "slot_reel_it_in", 40},
    {LEVEL_CORVANE_CASINO, "slot_reel_it_in_WIN", 10},
    {LEVEL_CORVANE_CASINO, "slot_sugar_daddy", 40},
    {LEVEL_CORVANE_CASINO, "slot_sugar_daddy_WIN", 10},
    {LEVEL_CORVANE_CASINO, "slot_trouble_turkeys", 50},
    {LEVEL_CORVANE_CASINO, "slot_trouble_turkeys_WIN", 10},
    {LEVEL_CORVANE_CASINO, "Chair_1", 192},
    {LEVEL_CORVANE_CASINO, "Chair_2", 64},
    {LEVEL_MAREMONT_CASINO, "slot_doctor_cash", 100},
    {LEVEL_MAREMONT_CASINO, "slot_doctor_cash_WIN", 20},
    {LEVEL_MAREMONT_CASINO, "slot_kings_crown", 50},
    {LEVEL_MAREMONT_CASINO, "slot_kings_crown_WIN", 8},
    {LEVEL_MAREMONT_CASINO, "slot_lucky_lapdance", 60},
    {LEVEL_MAREMONT_CASINO, "slot_lucky_lapdance_WIN", 10},
    {LEVEL_MAREMONT_CASINO, "slot_monster_moolah", 80},
    {LEVEL_MAREMONT_CASINO, "slot_monster_moolah_WIN", 10},
    {LEVEL_MAREMONT_CASINO, "slot_reel_it_in", 60},
    {LEVEL_MAREMONT_CASINO, "slot_reel_it_in_WIN", 10},
    {LEVEL_MAREMONT_CASINO, "slot_videopoker_draw", 20},
    {LEVEL_MAREMONT_CASINO, "slot_yachts_of_fun", 60},
    {LEVEL_MAREMONT_CASINO, "slot_yachts_of_fun_WIN", 16},
    {LEVEL_MAREMONT_CASINO, "Chair_6", 256},
    {LEVEL_CRESTFIELD, "slot_kings_crown", 24},
    {LEVEL_CRESTFIELD, "slot_kings_crown_WIN", 10},
    {LEVEL_PROLOGUE, "slot_barnyard_bonanza", 16},
    {LEVEL_PROLOGUE, "slot_barnyard_bonanza_WIN", 10},
    {LEVEL_PROLOGUE, "slot_trouble_turkeys", 16},
    {LEVEL_PROLOGUE, "slot_trouble_turkeys_WIN", 10},
    {LEVEL_PROLOGUE_DEPARTMENT, "slot_barnyard_bonanza", 5},
    {LEVEL_PROLOGUE_DEPARTMENT, "slot_barnyard_bonanza_WIN", 5},
    {LEVEL_FOOD_BARN, "slot_barnyard_bonanza", 70},
    {LEVEL_FOOD_BARN, "slot_barnyard_bonanza_WIN", 10},
    {LEVEL_FOOD_BARN, "slot_burning_rubber", 30},
    {LEVEL_FOOD_BARN, "slot_burning_rubber_WIN", 20},
    {LEVEL_FOOD_BARN, "slot_monster_moolah", 25},
    {LEVEL_FOOD_BARN, "slot_monster_moolah_WIN", 10},
    {LEVEL_FOOD_BARN, "slot_roaring_engines", 80},
    {LEVEL_FOOD_BARN, "slot_roaring_engines_WIN", 16},
    {LEVEL_FOOD_BARN, "slot_trouble_turkeys", 30},
    {LEVEL_FOOD_BARN, "slot_trouble_turkeys_WIN", 16},
    {LEVEL_FOOD_BARN, "slot_videopoker_draw", 30},
    {LEVEL_FOOD_BARN, "Chair_3", 32},
    {LEVEL_FOOD_BARN, "Chair_4", 32},
    {LEVEL_FOOD_BARN, "Chair_5", 128},
    {LEVEL_FOOD_BARN, "Chair_6", 170},
    {LEVEL_FOOD_BARN, "PatioTable", 70},
    {LEVEL_GLIMMER_EXTERIOR, "slot_barnyard_bonanza", 30},
    {LEVEL_GLIMMER_EXTERIOR, "slot_barnyard_bonanza_WIN", 8},
    {LEVEL_GLIMMER_EXTERIOR, "slot_kings_crown", 60},
    {LEVEL_GLIMMER_EXTERIOR, "slot_kings_crown_WIN", 16},
    {LEVEL_GLIMMER_EXTERIOR, "slot_roaring_engines", 20},
    {LEVEL_GLIMMER_EXTERIOR, "slot_roaring_engines_WIN", 10},
    {LEVEL_GLIMMER_EXTERIOR, "slot_sugar_daddy", 30},
    {LEVEL_GLIMMER_EXTERIOR, "slot_sugar_daddy_WIN", 10},
    {LEVEL_GLIMMER_EXTERIOR, "Chair_2", 64},
    {LEVEL_GLIMMER_EXTERIOR, "Chair_4", 32},
    {LEVEL_GLIMMER_EXTERIOR, "Chair_8", 32},
    {LEVEL_GLIMMER_EXTERIOR, "MetalBarricade", 32},
    {LEVEL_CROWN_POINT, "slot_roaring_engines", 10},
    {LEVEL_CROWN_POINT, "slot_roaring_engines_WIN", 6},
    {LEVEL_SAFEHOUSE, "slot_cash_diet", 10},
    {LEVEL_SAFEHOUSE, "slot_cash_diet_WIN", 6},
    {LEVEL_SAFEHOUSE, "slot_lucky_lapdance", 10},
    {LEVEL_SAFEHOUSE, "slot_lucky_lapdance_WIN", 6},
    {LEVEL_UNDERGROUND, "slot_cash_diet", 8},
    {LEVEL_UNDERGROUND, "slot_cash_diet_WIN", 4},
    {LEVEL_UNDERGROUND, "slot_barnyard_bonanza", 6},
    {LEVEL_UNDERGROUND, "slot_trouble_turkeys", 6},
    {LEVEL_ZOVUZIR_CASINO, "Chair_1", 64},
    {LEVEL_ZOVUZIR_CASINO, "Chair_2", 256},
    {LEVEL_ZOVUZIR_CASINO, "slot_doctor_cash_YUC", 60},
    {LEVEL_ZOVUZIR_CASINO, "slot_doctor_cash_YUC_WIN", 20},
    {LEVEL_ZOVUZIR_CASINO, "slot_kings_crown_YUC", 90},
    {LEVEL_ZOVUZIR_CASINO, "slot_kings_crown_YUC_WIN", 24},
    {LEVEL_ZOVUZIR_CASINO, "slot_volt_boy_YUC", 70},
    {LEVEL_ZOVUZIR_CASINO, "slot_volt_boy_YUC_WIN", 20},
    {LEVEL_ZOVUZIR_CASINO, "slot_sugar_daddy_YUC", 40},
    {LEVEL_ZOVUZIR_CASINO, "slot_sugar_daddy_YUC_WIN", 10},
    {LEVEL_ZOVUZIR_CASINO, "slot_trouble_turkeys_YUC", 50},
    {LEVEL_ZOVUZIR_CASINO, "slot_trouble_turkeys_YUC_WIN", 8},
    {LEVEL_ZOVUZIR_CASINO, "slot_videopoker_draw_YUC", 110},
};

// A null name matches nothing, not even another null, so an archive entry without a name fails the
// comparison instead of being read.
bool SameNameNoCase(const char* a, const char* b) {
    return a != nullptr && b != nullptr && CompareTextNoCase(a, b, 0x7FFFFFFF) == 0;
}

// The position in gUVAnimatedModelNames is the type number itself and also indexes mTypes, so
// reordering that table renumbers the bulk types. The scan ignores case and gives -1 for an
// unknown or null name.
int32_t TypeOfName(const char* name) {
    for (int32_t t = 0; t < cPropInstanceRenderer::NUM_TYPES; ++t)
        if (SameNameNoCase(gUVAnimatedModelNames[t], name)) return t;
    return -1;
}

}  // namespace

const char* cPropInstanceRenderer::GetTypeName(int32_t type) {
    return type >= 0 && type < NUM_TYPES ? gUVAnimatedModelNames[type] : nullptr;
}

// Answers from the table, not from what is loaded, so a type whose files failed to load still
// reports its arranged capacity. For example, "slot_kings_crown" in LEVEL_CRESTFIELD gives 24; a
// type with no row for the level gives 0.
int32_t cPropInstanceRenderer::GetArrangedCapacity(int32_t levelId, int32_t type) {
    for (const tArrangement& row : ARRANGEMENTS)
        if (row.mLevel == levelId && TypeOfName(row.mType) == type) return row.mCapacity;
    return 0;
}

// Fills the type's two handles by the first route that applies: resources already loaded, separate
// model and texture files, or a merged archive taken from the level's bulk archive or from disk.
// Success depends on the model alone; a texture set handle of -1 is accepted. On false a handle
// may already be set, and the caller gives it back. bulkArchive may be null.
bool cPropInstanceRenderer::LoadTypeFiles(tType& type, const char* typeName, cBigFile* bulkArchive) {
    cStreamingWorldServices& services = mWorld->Services();
    tStreamedPropFiles files;
    services.GetItemFiles(typeName, &files);
    char model[tStreamedPropFiles::NAME_SIZE + 8], textures[tStreamedPropFiles::NAME_SIZE + 8];
    std::snprintf(model, sizeof(model), "%s.big", files.mModel);
    std::snprintf(textures, sizeof(textures), "%s.tex", files.mModel);
    cSubmitRender& render = cSubmitRender::Instance();
    bool complete = false;
    // The model is looked up by its bare file name, the texture set by its name with the path.
    const int32_t loadedModel = render.FindModel(cFileSystem::GetFilenameWithoutPath(model), &complete);
    const int32_t loadedTextures = render.FindTextureSet(textures, false, nullptr);
    // Both must be found for sharing; with just one of them loaded, the code goes on to the normal
    // load. The references taken here balance the releases that Release makes for this type.
    if (loadedModel >= 0 && loadedTextures >= 0) {
        render.AddReference(loadedModel);
        render.AddTextureSetReference(loadedTextures);
        type.mModelHandle = loadedModel;
        type.mTextureSetHandle = loadedTextures;
        return true;
    }
    // An item with no merged visual has its model and textures as separate files, loaded by name.
    if (files.mMergedVisual[0] == '\0') {
        type.mModelHandle = render.LoadModelByName(model, 0);
        type.mTextureSetHandle = render.LoadTextureSetByName(textures, MAP_RENDER_BULKRENDERER, 0, 0);
        return type.mModelHandle >= 0;
    }
    char merged[tStreamedPropFiles::NAME_SIZE + 8];
    std::snprintf(merged, sizeof(merged), "%s.big", files.mMergedVisual);
    // Declared at this level because archive may point to it until the end of the function.
    cBigFile loose;
    cBigFile* archive = nullptr;
    int32_t index = -1;
    // Outside final builds a merged file on disk overrides the copy in the bulk archive. In final
    // builds the bulk archive is asked first, and the disk serves when the entry is not there or
    // no bulk archive was passed.
    const bool preferLoose = !gFinal && services.FileExists(merged);
    if (!preferLoose && bulkArchive != nullptr &&
        bulkArchive->FindFile(cFileSystem::GetFilenameWithoutPath(merged), &index)) {
        archive = bulkArchive;
    } else if (services.FileExists(merged) &&
               loose.Load(merged, MAP_RENDER_BULKRENDERER, services.GetModelHeap(), MEM_PERM)) {
        archive = &loose;
    }
    if (archive == nullptr) {
        dbLog("Couldn't find required file \"%s\".\n", merged);
        dbAssert(0 && "Couldn't find required file.");
        return false;
    }
    cBigFile nested;
    cBigFile* pieces = archive;
    // The bulk archive holds each merged archive as an entry, so it takes one more step to reach
    // the model and textures. A loose file is the merged archive itself and is read directly.
    if (archive == bulkArchive) {
        if (!nested.OpenNested(bulkArchive, cFileSystem::GetFilenameWithoutPath(merged))) return false;
        pieces = &nested;
    }
    // Entry 0 is the model and entry 1 the texture set; a short or mismatched archive draws nothing.
    if (pieces->GetNumFiles() < 2 ||
        !SameNameNoCase(cFileSystem::GetFilenameWithoutPath(model), pieces->GetFileName(0)) ||
        !SameNameNoCase(cFileSystem::GetFilenameWithoutPath(textures), pieces->GetFileName(1))) {
        dbLog("Wrong file is stored in the merged big file (%s)!!\n", merged);
        dbAssert(0 && "Wrong file is stored in the merged big file!!");
        return false;
    }
    uint32_t size = 0;
    const void* data = pieces->GetFileData(0, &size);
    type.mModelHandle = render.CreateModel(data, size, pieces->GetFileName(0), 3, 0);
    // The set reads the entry where it lies; a decompressed copy is this call's to free.
    const bool copied = pieces->IsFileDataCopied(1);
    void* textureData = pieces->GetFileData(1, &size);
    // The flag follows where the bytes lie: data still inside the archive is marked
    // TEXTURE_SET_KEEP_IMAGE, a separate copy passes 0. Missing texture data gives -1 without a
    // load, and the type can still succeed with its model.
    type.mTextureSetHandle =
        textureData != nullptr
            ? render.LoadTextureSet(textureData, size, pieces->GetFileName(1), MAP_RENDER_BULKRENDERER, 3,
                                    copied ? 0 : cSubmitRender::TEXTURE_SET_KEEP_IMAGE)
            : -1;
    return type.mModelHandle >= 0;
}

// Replaces whatever the previous level had loaded, then loads each type arranged for this level.
// The old types go first, even when there is no world, so a model handle found set during the loop
// can only come from an earlier row of the same level. A type that fails is left empty and the
// others still load.
void cPropInstanceRenderer::LoadForLevel(int32_t levelId, const char* levelBaseName) {
    Release();
    if (mWorld == nullptr) return;
    cStreamingWorldServices& services = mWorld->Services();
    const char* base = levelBaseName != nullptr ? levelBaseName : services.GetLevelBaseName(levelId);
    cBigFile bulk;
    bool haveBulk = false;
    if (base != nullptr && base[0] != '\0') {
        char path[256];
        const char* dot = std::strrchr(base, '.');
        // Only the text after the last dot is dropped: "casino.lvl" has its dot at 6, so the path
        // ends in bulk_casino.big. A name without a dot is used whole.
        const int32_t stem =
            dot != nullptr ? static_cast<int32_t>(dot - base) : static_cast<int32_t>(std::strlen(base));
        std::snprintf(path, sizeof(path), "data/models/special/bulk_%.*s.big", stem, base);
        // A level without a bulk archive is no error; its types then look for their own files.
        haveBulk =
            services.FileExists(path) && bulk.Load(path, MAP_RENDER_BULKRENDERER, services.GetModelHeap(), MEM_PERM);
    }
    for (const tArrangement& row : ARRANGEMENTS) {
        if (row.mLevel != levelId) continue;
        const int32_t index = TypeOfName(row.mType);
        if (index < 0) continue;
        tType& type = mTypes[index];
        if (type.mModelHandle != -1) {
            dbAssert(0 &&
                     "mInstancedPropGroups[type].mModelHandle == INVALID_HANDLE && \"This type was arranged twice in "
                     "the level\"");
            continue;
        }
        // The load can fail with a texture set already held but no model. Release skips types
        // whose model handle is -1, so both handles must be given back here, before the reset
        // forgets them.
        if (!LoadTypeFiles(type, row.mType, haveBulk ? &bulk : nullptr)) {
            cSubmitRender::Instance().ReleaseModel(type.mModelHandle);
            cSubmitRender::Instance().ReleaseTextureSet(type.mTextureSetHandle);
            type = tType{};
            continue;
        }
        // The array and the bulk set get the same size, so the one bound tested in AddInstance
        // holds for both.
        type.mCapacity = row.mCapacity;
        type.mInstances = new tInstance[static_cast<uint32_t>(row.mCapacity)];
        type.mBulkSet = cBulkRenderer::Instance().CreateInstanceSet(type.mModelHandle, row.mCapacity);
    }
    // Kept open until the loop ends because each type may take its pieces from it.
    if (haveBulk) bulk.Release();
}

// Gives -1 both for a name that is no bulk type and for a bulk type not loaded in this level.
// Other results can be passed straight to AddInstance.
int32_t cPropInstanceRenderer::FindType(const char* modelName) const {
    const int32_t type = TypeOfName(modelName);
    return type >= 0 && mTypes[type].mModelHandle != -1 ? type : -1;
}

// Queues one instance for the next DrawAll. False means nothing was queued or counted, either
// because the type is not loaded or because its array is full.
bool cPropInstanceRenderer::AddInstance(int32_t type, const void* modelData, uint32_t viewportMask,
                                        int32_t lightingContext, int32_t drawTag, uint32_t colour, int32_t word0,
                                        int32_t word1) {
    if (type < 0 || type >= NUM_TYPES || mTypes[type].mModelHandle == -1) return false;
    tType& bulk = mTypes[type];
    // With a capacity of 60 the 60th instance takes slot 59 and the 61st is refused, since the
    // array does not grow.
    if (bulk.mCount >= bulk.mCapacity) {
        dbLog("Increase the max number of prop instances (Type : %d)\n", type);
        return false;
    }
    // Slots are reused after each draw or counter reset, so the whole struct is assigned and
    // nothing of the earlier instance stays behind.
    tInstance& instance = bulk.mInstances[bulk.mCount++];
    instance = tInstance{modelData, viewportMask, lightingContext, drawTag, colour, {word0, word1}, -1};
    // The counters let DrawAll skip views that no instance asked for. A mask of 5 raises counters
    // 0 and 2; bits from NUM_VIEWPORTS up count nowhere.
    for (int32_t view = 0; view < NUM_VIEWPORTS; ++view)
        if ((viewportMask & (1u << view)) != 0) ++bulk.mCounters[view];
    return true;
}

// Draws the queued instances, one bulk draw per type and viewport, and empties the queue. Call it
// after the AddInstance calls whose instances it should show.
void cPropInstanceRenderer::DrawAll(uint32_t viewports, bool highDetail) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (tType& type : mTypes) {
        if (type.mCount == 0) continue;
        for (int32_t view = 0; view < NUM_VIEWPORTS; ++view) {
            // A view is drawn only if an instance asked for it and the caller's mask includes it;
            // with viewports at 1, only view 0 can be drawn.
            if (type.mCounters[view] <= 0 || (viewports & (1u << view)) == 0) continue;
            render.PushViewRenderState(view);
            // The full instance count goes in for every view, with a mask holding that view's bit
            // alone. The counter says whether to draw, not how many.
            cBulkRenderer::Instance().DrawInstances(type.mBulkSet, type.mCount, 1u << view, highDetail);
            render.PopViewRenderState();
            type.mCounters[view] = 0;
        }
        // Cleared after the view loop, not inside it, because each view's draw needs the same
        // count. The next AddInstance starts again at slot 0.
        type.mCount = 0;
    }
}

// Drops the queued instances without drawing them. Models, arrays and bulk sets stay, so
// AddInstance can go on at once from slot 0.
void cPropInstanceRenderer::ResetCounters() {
    for (tType& type : mTypes) {
        for (int32_t& counter : type.mCounters) counter = 0;
        type.mCount = 0;
    }
}

// The model handle marks a type as loaded; LoadForLevel leaves it at -1 on types that own nothing,
// so those are skipped. The bulk set goes before the model it was created from.
void cPropInstanceRenderer::Release() {
    for (tType& type : mTypes) {
        if (type.mModelHandle == -1) continue;
        delete[] type.mInstances;
        cBulkRenderer::Instance().ReleaseInstanceSet(type.mBulkSet);
        cSubmitRender::Instance().ReleaseModel(type.mModelHandle);
        cSubmitRender::Instance().ReleaseTextureSet(type.mTextureSetHandle);
        // Back to the unloaded state with handle -1, so a second Release passes over the type and
        // does not delete its array twice.
        type = tType{};
    }
}
