// The lighting manager: the level's light context volumes and their tables, the per-frame blend by the
// hour, the cross-fade between tables, cinematic mode and the cinematic light override.
#include "source/common/render/lightingmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

// Turns a level's light context volumes into entries that index one shared array of lighting
// tables, then keeps the global current settings up to date from them. LoadLevel has to come
// first, since Update leaves the settings alone while there are no entries or tables. In gameplay,
// Update finds the volumes around the position it is given and runs a small state machine that
// takes a table, holds it or fades to another; in cinematic mode it blends the table chosen by
// SelectTable instead. The cinematic light override goes on last, over the finished blend.
tCinematicLightOverride gCinematicLightOverride;
uint8_t gLightContextVolumesOn = 1;
bool gShowLightContextNames = false;

namespace {

constexpr const char TABLE_FOLDER[] = "data/datafile/shader_settings/";
constexpr const char TEST_TABLE[] = "data/datafile/shader_settings/table_lighting_test.csv";
// Index into a table's hours for the settings that stand before the first blend.
constexpr int32_t DEFAULT_HOUR = 12;
// Fades are counted in updates, not in elapsed time, so this rate only turns seconds into a number
// of steps.
constexpr float FRAMES_PER_SECOND = 30.0f;

// What follows the last '\' or '/' of a file property (all of it without either).
const char* AfterFolder(const char* text) {
    // Null reads as empty text, so callers can measure, copy or hash the result unchecked.
    if (text == nullptr) return "";
    const char* cut = text;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/') cut = c + 1;
    // Points into the caller's text and lives as long as it does: "a\b/c.csv" gives "c.csv", and a
    // path ending in a slash gives "".
    return cut;
}

// A table is read only through the data file manager (its archive entry, else the loose file the file
// information cache knows), so that manager alone says whether one exists; asking the file system as
// well would open the disk for every absent override.
bool TableFileExists(const char* path) {
    return cDataFileManager::HasInstance() && cDataFileManager::Instance()->FileExists(path);
}

// Inside the polygon in plan (x and z), by the crossing count of its edges; the tolerance widens nothing
// but the test of points on an edge.
bool ContainsInPlan(const cPolygon& polygon, const COORD3& point, float tolerance) {
    // Counts only up to the first missing vertex, so the loop below can dereference each one.
    int32_t count = 0;
    while (polygon.GetVertex(count) != nullptr && count < polygon.GetVertexCount()) ++count;
    if (count < 3) return false;
    bool inside = false;
    for (int32_t i = 0, j = count - 1; i < count; j = i++) {
        const COORD3& a = *polygon.GetVertex(i);
        const COORD3& b = *polygon.GetVertex(j);
        // Only an edge with exactly one end above the point's z counts. That skips level edges,
        // which would divide by zero below, and counts a corner shared by two edges consistently.
        if ((a.z > point.z) == (b.z > point.z)) continue;
        // Where the edge crosses the point's z: from (x 0, z 0) to (x 4, z 8) with the point at z
        // 2, x is 0 + 2 * 4 / 8 = 1.
        const float x = a.x + (point.z - a.z) * (b.x - a.x) / (b.z - a.z);
        // Counts crossings on the greater x side; an odd number of flips leaves the point inside.
        if (point.x < x - tolerance) inside = !inside;
    }
    return inside;
}

// The hour within [0, 24): a negative hour would index the table outside, NaN reads 0.
float WrapHour(float hour) {
    if (!std::isfinite(hour)) return 0.0f;
    // fmod keeps the sign, hence the added day: 25.25 gives 1.25, and -1.5 gives 22.5.
    float wrapped = std::fmod(hour, 24.0f);
    if (wrapped < 0.0f) wrapped += 24.0f;
    // A tiny negative hour plus 24 can round to exactly 24.0, which would index one past the last
    // hour.
    return wrapped >= 24.0f ? 0.0f : wrapped;
}

// Cube numbers come from the tables: outside 0 to 31 they read 0, once logged for the table.
void CheckCubeNumbers(cLightingTable& table) {
    // Only the first bad hour is logged, but each one is reset.
    bool logged = false;
    for (cLightingSettings& hour : table.mHours) {
        if (hour.mColourCubeIdx >= 0 && hour.mColourCubeIdx <= tColourCubeState::MAX_CUBE) continue;
        if (!logged)
            dbLog("Lighting table %s: colour cube %d is outside 0 to %d and reads 0\n", table.mFileName.GetText(),
                  hour.mColourCubeIdx, tColourCubeState::MAX_CUBE);
        logged = true;
        // Corrected in the table itself, so later blends and cube steps read the valid number. The
        // log above has to come first to show the old one.
        hour.mColourCubeIdx = 0;
    }
}

// Falls back to the origin when there is no game or no main viewport.
COORD3 MainViewPosition() {
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    return main != nullptr ? main->GetCamera().mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace

int32_t cLightingManager::GetFadeFrames() {
    // 3 seconds give 90 frames; 0.01 seconds truncate to 0 and become 1.
    const float frames = std::trunc(sFadeSeconds * FRAMES_PER_SECOND);
    // The lower bound keeps Update from dividing by zero, and the cap keeps the cast within
    // int32_t. NaN and infinity also give 1.
    return frames >= 1.0f && std::isfinite(frames) ? static_cast<int32_t>(std::min(frames, 1e6f)) : 1;
}

cLightingManager::cLightingManager(cScene* scene) : mScene(scene) {
    mColourCubes.Init();
    // The settings are global, so a new manager clears what an earlier one left there.
    gCurrentLightingSettings = cLightingSettings();
}

cLightingManager::~cLightingManager() {
    ClearLevel();
    mColourCubes.Release();
}

// Nulling the pointers and zeroing the counts makes repeated calls harmless and stops Update
// early. Transition state and indices are left as they are; LoadLevel resets those of the
// transition.
void cLightingManager::ClearLevel() {
    delete[] mTables;
    mTables = nullptr;
    mTableCount = 0;
    delete[] mEntries;
    mEntries = nullptr;
    mEntryCount = 0;
    mHasVolumes = 0;
}

void cLightingManager::UnloadLevel() { ClearLevel(); }

// Numbers the tables in order of first appearance: volumes naming files a, b, a get tables 0, 1,
// 0. Both output arrays need room for MAX_TABLE_FILES. The file pointers refer to text held by the
// volumes, so they must be used while the volumes exist.
int32_t cLightingManager::MakeEntries(int32_t volumes, uint32_t* fileKeys, const char** files) {
    cLayoutObjectManager* layout = mScene->GetLayoutObjectManager();
    int32_t distinct = 0;
    bool reportedFull = false;
    int32_t i = 0;
    // The second bound matters because mEntries was sized by an earlier walk over the same
    // objects.
    for (cAssetFactoryObject* object = layout->GetNextObject(cLightContextVolume::TYPE, nullptr);
         object != nullptr && i < volumes; object = layout->GetNextObject(cLightContextVolume::TYPE, object), ++i) {
        auto* volume = static_cast<cLightContextVolume*>(object);
        tLightContextEntry& entry = mEntries[i];
        // The shape is only referenced; ClearLevel frees the entries but not the polygons.
        entry.mVolume = volume->ResolveQuad(*layout);
        entry.mIsDefault = 0;
        // The name without its folder and extension.
        const char* name = AfterFolder(volume->GetName());
        // Cuts at the last dot, so "cave.day.lgt" becomes "cave.day". A name too long for the
        // buffer is shortened, leaving room for the terminator that memcpy does not add.
        const char* dot = std::strrchr(name, '.');
        char shortName[cLightingTable::MAX_PATH_LENGTH];
        const size_t length =
            std::min(dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name), sizeof(shortName) - 1);
        std::memcpy(shortName, name, length);
        shortName[length] = '\0';
        entry.mName.Set(shortName);
        mHasVolumes = 1;

        const char* file = AfterFolder(volume->mContextFileName.GetText());
        // Files are matched by this key alone, with the folder already dropped, so the same file
        // name under two folders shares one table.
        const uint32_t key = HashTextCrc(file);
        int32_t table = -1;
        for (int32_t k = 0; k < distinct && table < 0; ++k)
            if (fileKeys[k] == key) table = k;
        if (table < 0 && distinct < MAX_TABLE_FILES) {
            fileKeys[distinct] = key;
            files[distinct] = file;
            table = distinct++;
        }
        if (table < 0) {
            if (!reportedFull)
                dbLog("cLightingManager: more than %d lighting table files; %s and those after it light by table 0\n",
                      MAX_TABLE_FILES, file);
            reportedFull = true;
            table = 0;
        }
        // In range for every entry: a known file's number, a new one, or 0 once the list is full.
        entry.mTable = table;
    }
    return distinct;
}

// A missing scene or layout manager counts as no volumes and takes the default branch.
void cLightingManager::LoadLevel() {
    ClearLevel();
    cLayoutObjectManager* layout = mScene != nullptr ? mScene->GetLayoutObjectManager() : nullptr;
    int32_t volumes = 0;
    if (layout != nullptr)
        for (cAssetFactoryObject* object = layout->GetNextObject(cLightContextVolume::TYPE, nullptr); object != nullptr;
             object = layout->GetNextObject(cLightContextVolume::TYPE, object))
            ++volumes;

    if (volumes > 0) {
        mEntries = new (MAP_RENDER, 0, MEM_PERM) tLightContextEntry[volumes];
        uint32_t keys[MAX_TABLE_FILES] = {};
        const char* files[MAX_TABLE_FILES] = {};
        mEntryCount = volumes;
        const int32_t distinct = MakeEntries(volumes, keys, files);
        // The paths of the distinct tables and of the override tables beside them.
        char paths[MAX_TABLE_FILES][cLightingTable::MAX_PATH_LENGTH];
        char overridePaths[MAX_TABLE_FILES][cLightingTable::MAX_PATH_LENGTH];
        int32_t overrideOf[MAX_TABLE_FILES];
        int32_t overrides = 0;
        for (int32_t k = 0; k < distinct; ++k) {
            // Stays -1 on each early continue below, meaning no override table.
            overrideOf[k] = -1;
            // snprintf returns the length it wanted, so a result of the buffer size or more means
            // the path was cut.
            const int32_t written = std::snprintf(paths[k], sizeof(paths[k]), "%s%s", TABLE_FOLDER, files[k]);
            if (written < 0 || written >= static_cast<int32_t>(sizeof(paths[k]))) {
                dbLog("cLightingManager: the lighting table path of %s is too long; the table keeps the defaults\n",
                      files[k]);
                // An empty path skips the load but keeps the slot, so the entries' table numbers
                // still match.
                paths[k][0] = '\0';
                continue;
            }
            const size_t length = static_cast<size_t>(written);
            constexpr size_t CSV = sizeof(".csv") - 1;
            if (length <= CSV || std::strcmp(paths[k] + length - CSV, ".csv") != 0) continue;
            // "cave.csv" looks for "cave.override.csv" in the same folder.
            const int32_t overrideLength =
                std::snprintf(overridePaths[k], sizeof(overridePaths[k]), "%.*s.override.csv",
                              static_cast<int32_t>(length - CSV), paths[k]);
            if (overrideLength < 0 || overrideLength >= static_cast<int32_t>(sizeof(overridePaths[k]))) continue;
            // Overrides are numbered after the distinct tables: with 3 files, of which 0 and 2
            // have overrides, those become tables 3 and 4, and the array holds 5.
            if (TableFileExists(overridePaths[k])) overrideOf[k] = distinct + overrides++;
        }
        mTableCount = distinct + overrides;
        mTables = new (MAP_RENDER, 0, MEM_PERM) cLightingTable[mTableCount];
        for (int32_t k = 0; k < distinct; ++k) {
            if (paths[k][0] != '\0') mTables[k].Load(paths[k]);
            mTables[k].mOverrideTable = overrideOf[k];
            if (overrideOf[k] >= 0) mTables[overrideOf[k]].Load(overridePaths[k]);
        }
    } else {
        // One entry without a shape, so that Update can use entry 0 and table 0 in a level without
        // volumes.
        mEntries = new (MAP_RENDER, 0, MEM_PERM) tLightContextEntry[1];
        mEntryCount = 1;
        mEntries[0].mIsDefault = 1;
        mEntries[0].mTable = 0;
        mTables = new (MAP_RENDER, 0, MEM_PERM) cLightingTable[1];
        mTableCount = 1;
        const cGame* game = cGame::Instance();
        if (game == nullptr || game->mTestLightingTableOff == 0) mTables[0].Load(TEST_TABLE);
    }
    // Covers the override tables too, and runs before any hour is copied or blended.
    for (int32_t k = 0; k < mTableCount; ++k) CheckCubeNumbers(mTables[k]);

    // Stands as the lighting if the update below returns early, as it does in cinematic mode or
    // with the volume switch off.
    gCurrentLightingSettings = mTables[0].mHours[DEFAULT_HOUR];
    // Makes the next gameplay update take its table at once, without a fade.
    mTransitionState = TRANSITION_NOT_STARTED;
    mCurrentTable = mCurrentEntry = 0;
    mTargetTable = 0;
    mTargetEntry = -1;
    mTransitionFrame = 0;
    ResetColourCubes();
    const COORD3 camera = MainViewPosition();
    Update(MODE_GAMEPLAY, mScene != nullptr ? mScene->ComputeHour() : 0.0f, camera);
    dbLog("[LIGHTING] %d light context volumes, %d tables; hour %.2f at (%.1f, %.1f, %.1f) by %s\n",
          mHasVolumes ? mEntryCount : 0, mTableCount, static_cast<double>(mHour), static_cast<double>(camera.x),
          static_cast<double>(camera.y), static_cast<double>(camera.z), mTables[mCurrentTable].mFileName.GetText());
}

// Needs at least one table, as a number out of range reads table 0. Only one step is followed: an
// override's own override is not looked up.
void cLightingManager::GetHourBlend(int32_t table, int32_t hour, float fraction, cLightingSettings& out) const {
    if (table < 0 || table >= mTableCount) table = 0;
    const int32_t override = mTables[table].mOverrideTable;
    if (mUseOverrides && override >= 0 && override < mTableCount) table = override;
    mTables[table].GetHourBlend(hour, fraction, out);
}

// Null for -1, which Update passes when there is no entry or target.
const cLightingTable* cLightingManager::EntryTable(int32_t entry) const {
    if (entry < 0 || entry >= mEntryCount) return nullptr;
    const int32_t table = mEntries[entry].mTable;
    return table >= 0 && table < mTableCount ? &mTables[table] : nullptr;
}

void cLightingManager::ColourCubeStep(float hour, int32_t entry, int32_t target, float weight) {
    mColourCubes.Step(hour, EntryTable(entry), EntryTable(target), weight);
}

void cLightingManager::Update(int32_t mode, float hour, const COORD3& position) {
    TraceServiceCall("cLightingManager::Update");
    const float frameTime = mScene != nullptr ? mScene->GetFrameTime() : 0.0f;
    // Time is counted before the mode check, so calls for the other mode advance it too. A NaN
    // added here would stay in the timer for good.
    if (std::isfinite(frameTime) && frameTime > 0.0f) mQueryTimer += frameTime;
    if (mode != mMode || mEntryCount == 0 || mTableCount == 0) return;

    float cinematicHour = 0.0f;
    cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    // A cinematic's own hour replaces the caller's before wrapping, so it gets the same range
    // check.
    if (cinematics != nullptr && cinematics->GetTimeOfDayOverride(&cinematicHour)) hour = cinematicHour;
    mHour = WrapHour(hour);
    // Hour and fraction for the blend: 13.5 gives 13 and 0.5.
    const int32_t h = static_cast<int32_t>(mHour);
    const float f = mHour - static_cast<float>(h);
    // Each new hour of the day is logged, so that a run shows the day passing.
    if (h != mLoggedHour) {
        mLoggedHour = h;
        dbLog("[LIGHTING] %02d:00\n", h);
    }

    // Volumes and transition state are not touched here, so a fade under way resumes where it
    // stopped once gameplay mode returns.
    if (mMode != MODE_GAMEPLAY) {
        GetHourBlend(mSelectedTable, h, f, gCurrentLightingSettings);
        ColourCubeStep(mHour, -1, -1, 1.0f);
        ApplyLightingSettings();
        return;
    }
    // Returns before the cinematic override as well, so the current settings stay exactly as they
    // are; the hour and query timer have still moved on.
    if (gLightContextVolumesOn == 0) return;

    int32_t candidates[MAX_CANDIDATES];
    int32_t candidateCount = 0;
    if (!mHasVolumes) {
        candidates[candidateCount++] = 0;
    } else if (mQueryTimer > QUERY_INTERVAL) {
        // Keeps the remainder, so 0.13 leaves 0.03, and a long frame causes one query, not
        // several. On frames between queries the candidate list is empty.
        mQueryTimer = std::fmod(mQueryTimer, QUERY_INTERVAL);
        bool reportedFull = false;
        for (int32_t i = 0; i < mEntryCount; ++i) {
            const cPolygon* shape = mEntries[i].mVolume;
            // Height is ignored: a camera above or below the shape still counts as inside.
            if (shape == nullptr || !ContainsInPlan(*shape, position, CONTAINMENT_TOLERANCE)) continue;
            if (candidateCount == MAX_CANDIDATES) {
                if (!reportedFull)
                    dbLog("cLightingManager: more than %d volumes hold the camera; the rest are not considered\n",
                          MAX_CANDIDATES);
                reportedFull = true;
                continue;
            }
            candidates[candidateCount++] = i;
        }
    }
    if (gShowLightContextNames && candidateCount > 0) {
        if (cDebugRender* debug = GetDebugRender()) {
            for (int32_t i = 0; i < candidateCount; ++i) {
                const cLightingTable& table = mTables[mEntries[candidates[i]].mTable];
                debug->DrawText(0.1f, 0.3f + 0.05f * static_cast<float>(i), 1.0f, 1.0f, 1.0f, 1.0f,
                                table.mFileName.GetText(), 0.0f, true, 1.0f);
            }
        }
    }

    switch (mTransitionState) {
        case TRANSITION_NOT_STARTED:
            // With no candidate, which includes frames without a query, entry 0 is taken.
            mCurrentEntry = candidateCount > 0 ? candidates[0] : 0;
            mCurrentTable = mEntries[mCurrentEntry].mTable;
            mTransitionState = TRANSITION_STEADY;
            GetHourBlend(mCurrentTable, h, f, gCurrentLightingSettings);
            ColourCubeStep(mHour, mCurrentEntry, mCurrentEntry, 0.0f);
            break;
        case TRANSITION_STEADY:
            // Two volumes at once, or none, keep the table there is.
            if (candidateCount == 1 && mEntries[candidates[0]].mTable != mCurrentTable) {
                // Tables are compared, not entries, so moving between volumes that share a table
                // starts no fade. The current one is still blended this frame; the fade begins
                // with the next update.
                mTargetEntry = candidates[0];
                mTargetTable = mEntries[mTargetEntry].mTable;
                mTransitionState = TRANSITION_FADING;
                dbLog("[LIGHTING] Cross-fading from %s to %s\n", mTables[mCurrentTable].mFileName.GetText(),
                      mTables[mTargetTable].mFileName.GetText());
            }
            GetHourBlend(mCurrentTable, h, f, gCurrentLightingSettings);
            ColourCubeStep(mHour, mCurrentEntry, mCurrentEntry, 0.0f);
            break;
        case TRANSITION_FADING: {
            // The fade waits for its cubes.
            if (mColourCubes.IsLoading()) break;
            const int32_t frames = GetFadeFrames();
            const int32_t k = mTransitionFrame++;
            if (k < frames) {
                // With 90 frames, t runs from 1/90 at k = 0 to 1 at k = 89; the update after that
                // makes the target current.
                const float t = static_cast<float>(k + 1) / static_cast<float>(frames);
                if (EntryTable(mCurrentEntry) != nullptr && EntryTable(mTargetEntry) != nullptr) {
                    cLightingSettings from;
                    cLightingSettings to;
                    // Both tables are blended at the present hour, so the time of day keeps moving
                    // during the fade.
                    GetHourBlend(mCurrentTable, h, f, from);
                    GetHourBlend(mTargetTable, h, f, to);
                    gCurrentLightingSettings.Lerp(from, to, t);
                    // The weight runs opposite to t, reaching 0 when the target has fully taken
                    // over.
                    ColourCubeStep(mHour, mCurrentEntry, mTargetEntry, 1.0f - t);
                }
            } else {
                mCurrentTable = mTargetTable;
                mCurrentEntry = mTargetEntry >= 0 ? mTargetEntry : mCurrentEntry;
                mTargetTable = 0;
                mTargetEntry = -1;
                // Without this reset the next fade would start at its end and jump.
                mTransitionFrame = 0;
                mTransitionState = TRANSITION_STEADY;
                GetHourBlend(mCurrentTable, h, f, gCurrentLightingSettings);
                ColourCubeStep(mHour, mCurrentEntry, mCurrentEntry, 0.0f);
            }
            break;
        }
        default: break;
    }
    // Has to follow the blend, which would otherwise write over the cinematic values.
    ApplyLightingSettings();
}

// Only cinematic mode reads the selection. Override tables are in the same array and can match
// too. LoadLevel does not reset the index; GetHourBlend reads one that no longer fits as table 0.
bool cLightingManager::SelectTable(uint32_t key) {
    for (int32_t k = 0; k < mTableCount; ++k) {
        if (mTables[k].mKey != key) continue;
        mSelectedTable = k;
        return true;
    }
    mSelectedTable = 0;
    return false;
}

// Looks at every hour of all tables, overrides included, so the result holds whichever table
// becomes current. Counts of 2, 3 and 6 give 4; no tables give 0.
int32_t cLightingManager::GetMaxShadowCascades() const {
    int32_t most = 0;
    for (int32_t k = 0; k < mTableCount; ++k)
        for (const cLightingSettings& hour : mTables[k].mHours) most = std::max(most, hour.mNumActiveShadowCascades);
    // The tables size the shadow atlas: never more cascades than it has.
    return std::clamp(most, 0, MAX_SHADOW_CASCADES);
}

// Writes over the global settings without saving the old values; they come back with the next
// blend after the override is switched off.
void ApplyLightingSettings() {
    TraceServiceCall("ApplyLightingSettings");
    const tCinematicLightOverride& light = gCinematicLightOverride;
    if (!light.mOn) return;
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mKeyLightColour = light.mKeyLightColour;
    settings.mKeyLightDirection = light.mKeyLightDirection;
    settings.mKeyLightMinSpecularColour = light.mKeyLightMinSpecularColour;
    settings.mCascadedShadowDistances = light.mCascadedShadowDistances;
    settings.mCSMMaxYHeight = light.mCSMMaxYHeight;
    // Derived here, as the override has no such field: the key light direction with 1 as the
    // fourth component.
    settings.mAttenuatedLightDirection = COORD4(light.mKeyLightDirection, 1.0f);
    settings.mShadowDepthBiases = light.mShadowDepthBiases;
    settings.mCSMAttenuationParameters = light.mCSMAttenuationParameters;
}
