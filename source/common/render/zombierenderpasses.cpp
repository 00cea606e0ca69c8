// The zombie renderer's passes: for each view the render pass hands it, the records the view may see
// ranked by their screen size, cut into the detail levels under their caps (the main view and the
// mirror), or the nearest within the shadow budgets drawn at the coarsest level (the cascades).
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/render/zombiespritemanager.h"

namespace {

// Turns a full angle in degrees into half of it in radians: 90 degrees gives pi / 4, whose tangent
// is 1.
constexpr float HALF_DEGREE_IN_RADIANS = 3.14159265358979f / 360.0f;
constexpr float ZOMBIE_TEXT_HEIGHT = 0.9f;
constexpr float LOD_TEXT_X = 0.75f, LOD_TEXT_Y = 0.5f, LOD_TEXT_STEP = 0.05f;
constexpr float DEBUG_TEXT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* LOD_COUNTERS[cZombieRenderer::NUM_LODS] = {"LOD0 Zombie Count", "LOD1 Zombie Count",
                                                                 "LOD2 Zombie Count", "LOD3 Zombie Count"};
// Any other kind makes Render return before it counts a pass or submits a time.
constexpr int32_t KIND_PLAIN = 0, KIND_SHADOW = 1, KIND_MIRROR = 3;

// Larger keys go first. The test is strict, so equal keys keep the order in which they were
// listed.
bool KeyBefore(const tZombieRenderListEntry& a, const tZombieRenderListEntry& b) { return a.mKey > b.mKey; }

// A stable bottom-up merge sort through the scratch run, without allocating.
template <typename tBefore>
void MergeSort(tZombieRenderListEntry* entries, tZombieRenderListEntry* scratch, int32_t count, tBefore before) {
    // The two runs trade roles after each pass, so scratch needs room for count entries and its
    // old content is lost.
    tZombieRenderListEntry* from = entries;
    tZombieRenderListEntry* to = scratch;
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t left = 0; left < count; left += 2 * width) {
            // Both ends are clamped for a short tail. With five entries, width 2 and left 4,
            // middle and right are both 5, so the last entry is just copied over.
            const int32_t middle = left + width < count ? left + width : count;
            const int32_t right = left + 2 * width < count ? left + 2 * width : count;
            int32_t i = left, j = middle, k = left;
            // Taking the left run's entry unless the right one goes strictly before keeps equal keys in order.
            while (i < middle && j < right) to[k++] = before(from[j], from[i]) ? from[j++] : from[i++];
            while (i < middle) to[k++] = from[i++];
            while (j < right) to[k++] = from[j++];
        }
        tZombieRenderListEntry* swap = from;
        from = to;
        to = swap;
    }
    // An odd number of passes leaves the result in scratch: five entries take widths 1, 2 and 4
    // and must be copied back, while four entries take two passes and already lie in place.
    if (from != entries)
        for (int32_t n = 0; n < count; ++n) entries[n] = from[n];
}

// Null for a view of another class; the callers then fall back on the view number or on the view's
// own camera.
const cCSMRenderView* AsCascade(const cRenderView& view) { return dynamic_cast<const cCSMRenderView*>(&view); }

}  // namespace

tZombieRenderDebug& cZombieRenderer::Debug() {
    static tZombieRenderDebug debug;
    return debug;
}

// The cotangent of half the angle, divided by the aspect: 90 degrees at an aspect of 2 gives 0.5.
// A narrower angle gives a larger factor, so zooming in raises the keys.
float cZombieRenderer::ScreenSizeFactor(float fieldOfView, float aspect) {
    // The clamp keeps the half angle between 0.5 and 75 degrees, away from 0, where the division
    // fails, and from 90, where the tangent runs off.
    const float angle =
        std::isfinite(fieldOfView) ? (fieldOfView < 1.0f ? 1.0f : (fieldOfView > 150.0f ? 150.0f : fieldOfView)) : 1.0f;
    const float a = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
    return (1.0f / std::tan(angle * HALF_DEGREE_IN_RADIANS)) / a;
}

// The scaled cap is truncated, so 25 at a scale of 0.5 gives 12. A valid level keeps at least one
// place however small the scale is, and a level out of range gets none.
int32_t cZombieRenderer::EffectiveCap(int32_t lod, float scale) {
    if (lod < 0 || lod >= NUM_LODS) return 0;
    const int32_t cap = static_cast<int32_t>(static_cast<float>(LOD_CAPS[lod]) * scale);
    return cap < 1 ? 1 : (cap > RENDER_LIST_SIZE ? RENDER_LIST_SIZE : cap);
}

// Dividing lets a level reach smaller zombies as its cap grows: a scale of 2 halves the threshold
// while EffectiveCap doubles the count.
float cZombieRenderer::EffectiveThreshold(int32_t lod, float scale) {
    if (lod < 0 || lod >= NUM_LODS) return LOD_THRESHOLDS[0];
    return LOD_THRESHOLDS[lod] / (scale > 0.0f ? scale : 1.0f);
}

// A missing option, one of another kind, or a value that is not finite and positive counts as 1,
// which leaves the caps and thresholds as they are.
float cZombieRenderer::SelectedZombieCountScale() {
    const tScalabilityValue* value = cScalabilityProfile::Instance().GetSelectedOption(ZOMBIE_COUNTS);
    const float scale = value != nullptr && value->mKind == tScalabilityValue::KIND_FLOAT ? value->mFloat : 1.0f;
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

bool cZombieRenderer::IsExclusiveCinematic() const {
    const cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    if (mScene == nullptr) return mExclusiveWithoutScene;
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying();
}

bool cZombieRenderer::IsNight() const {
    if (mScene == nullptr) return mNightWithoutScene;
    const cAIManager* ai = mScene->GetAIManager();
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    // A cinematic that forced night keeps it for as long as it is current.
    const cCinematicManager* cinematics = mScene->GetCinematicManager();
    // Tested before the clock, so a forced night also holds in a scene that has no AI manager or
    // clock.
    if (cinematics != nullptr && cinematics->GetForceNight()) return true;
    return clock != nullptr && clock->IsNightTime();
}

// The key is the factor over the depth, so it falls with distance: with a factor of 1, a depth of
// 10 gives 0.1 and a depth of 20 gives 0.05. A record without a pose buffer gets 0, which ranks it
// behind all positive keys.
float cZombieRenderer::KeyOf(const tZombieRenderInfo& info, const MATRIX44& view, float factor, bool exclusive) const {
    if (info.mPoseBuffer == nullptr) return 0.0f;
    const COORD3& p = info.mPosition;
    // The third row of the view matrix applied to the position gives the signed depth along the
    // view axis.
    const float depth = view.m[8] * p.x + view.m[9] * p.y + view.m[10] * p.z + view.m[11];
    float key = factor / depth;
    if ((info.mFlags & tZombieRenderInfo::FLAG_LOW_PROFILE) != 0) key *= LOW_PROFILE_KEY_FACTOR;
    // A broken position or camera draws nothing, and keeps the sort's order strict.
    if (!std::isfinite(key)) return 0.0f;
    // BuildRenderList skips the frustum test in an exclusive cinematic, so zombies with a negative
    // depth get this far; a key of 1 keeps them from sorting last. A depth of exactly zero has
    // already returned 0 above.
    if (exclusive && key < 0.0f) key = 1.0f;
    return key;
}

void cZombieRenderer::Render(cRenderView& view, tZombieRenderInfo* infos, int32_t count) {
    if (view.IsSuspended()) return;
    const tTicks start = ReadTimer();
    const int32_t kind = view.GetKind();
    if (kind == KIND_PLAIN || kind == KIND_MIRROR) {
        RenderMainPass(view, infos, count);
    } else if (kind == KIND_SHADOW) {
        RenderShadowPass(view, infos, count);
    } else {
        return;
    }
    ++mPasses;
    AddSubmitMilliseconds("cZombieRenderer::Render", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

// Fills the one list that all passes share, unsorted. The entries point into infos, so that array
// must stay in place until the pass has drawn, and the next call overwrites the list.
int32_t cZombieRenderer::BuildRenderList(cRenderView& view, tZombieRenderInfo* infos, int32_t count) {
    mRenderListCount = 0;
    if (infos == nullptr || count <= 0) return 0;
    if (count > RENDER_LIST_SIZE) {
        dbAssert(false && "Trying to render too many zombies, skipping some.");
        // The cut comes before culling and ranking, so it drops the records at the end of the
        // array, however near they are.
        count = RENDER_LIST_SIZE;
    }
    const bool shadow = view.GetKind() == KIND_SHADOW;
    const int32_t number = view.GetViewNumber();
    const cCSMRenderView* cascade = shadow ? AsCascade(view) : nullptr;
    const bool lastCascade = cascade != nullptr ? cascade->IsLastCascade() : number == NUM_CASCADES - 1;
    // The cascades rank by the main view's camera, so that they pick the zombies the main view does.
    cRenderView* keyView = &view;
    if (shadow) {
        cRenderView* main =
            cascade != nullptr && cascade->GetCascadeParent() != nullptr ? cascade->GetCascadeParent() : mMainView;
        // With neither a parent nor a remembered main view, the shadow view ranks by its own
        // camera.
        if (main != nullptr) keyView = main;
    }
    cCameraRecord& camera = keyView->GetCamera();
    const MATRIX44& viewMatrix = camera.GetViewMatrix();
    const float factor = ScreenSizeFactor(camera.GetEffectiveFieldOfView(), keyView->GetAspect());
    const COORD3 eye = camera.mPosition;
    const bool exclusive = IsExclusiveCinematic();
    // Culling uses the view's own frustum even when the keys come from the main view's camera.
    const cFrustum& frustum = view.GetFrustum();
    for (int32_t n = 0; n < count; ++n) {
        tZombieRenderInfo& info = infos[n];
        // The range test must come first, since the set number is used for the lookup in
        // IsSetLoaded.
        if (info.mSet < 0 || info.mSet >= FIRST_SURVIVOR_SET + NUM_SURVIVOR_SLOTS || !IsSetLoaded(info.mSet)) continue;
        if (shadow) {
            if (info.mClipHandle >= 0) continue;
            if ((info.mFlags & tZombieRenderInfo::FLAG_LOW_PROFILE) != 0 && (info.mPartMask & 0x2u) == 0) continue;
            const float dx = info.mPosition.x - eye.x, dz = info.mPosition.z - eye.z;
            // The distance is taken on the ground plane, without height. Written as a negated
            // "less than", the test also drops a position that is not a number.
            if (!(dx * dx + dz * dz < SHADOW_RADIUS * SHADOW_RADIUS)) continue;
            // The flag is set below when the main view lists a record, so the last cascade depends
            // on the main view having gone through the same records first.
            if (lastCascade && (info.mFlags & tZombieRenderInfo::FLAG_SEEN_IN_MAIN_VIEW) == 0) continue;
        }
        if (!exclusive && !frustum.IsSphereVisible(info.mPosition, ZOMBIE_SPHERE_RADIUS)) continue;
        // No bound check is needed: count was cut to the list's size and each record adds at most
        // one entry.
        tZombieRenderListEntry& entry = mRenderList[mRenderListCount++];
        entry.mKey = KeyOf(info, viewMatrix, factor, exclusive);
        entry.mInfo = &info;
        if (number == MAIN_VIEW) info.mFlags |= tZombieRenderInfo::FLAG_SEEN_IN_MAIN_VIEW;
    }
    return mRenderListCount;
}

void cZombieRenderer::SortByKey(tZombieRenderListEntry* entries, int32_t count) {
    MergeSort(entries, mSortScratch, count, KeyBefore);
}

void cZombieRenderer::UpdateEyeGlow() {
    // By day a zero is written too, which puts out the glow left from the night.
    const float glow = IsNight() ? NIGHT_EYE_GLOW : 0.0f;
    for (int32_t set = 0; set < NUM_SETS; ++set) {
        if (mSets[set] == nullptr || !IsZombieSet(set)) continue;
        for (tZombieLodModel& model : mSets[set]->mLods)
            if (model.mEyeGlow != nullptr) *model.mEyeGlow = COORD4(glow, 0.0f, 0.0f, 0.0f);
    }
}

// Leaves mRenderList in key order, with each level's start and count marking a run in it. Returns
// how many were listed, which can be more than the levels took.
int32_t cZombieRenderer::PrepareMainPass(cRenderView& view, tZombieRenderInfo* infos, int32_t count) {
    const int32_t listed = BuildRenderList(view, infos, count);
    SortByKey(mRenderList, listed);
    const tZombieRenderDebug& debug = Debug();
    int32_t first = 1, last = NUM_LODS - 1;
    if (view.GetViewNumber() == MIRROR_VIEW) first = last = 2;
    // The debug start level moves only the first level. In the mirror, whose last level is 2, a
    // start of 1 draws levels 1 and 2, and a start of 3 draws none.
    if (debug.mStartLod >= 0 && debug.mStartLod < NUM_LODS) first = debug.mStartLod;
    const float scale = SelectedZombieCountScale();
    int32_t total = 0;
    for (int32_t lod = 1; lod < NUM_LODS; ++lod) total += EffectiveCap(lod, scale);
    gMaxRenderingZombies = total < RENDER_LIST_SIZE ? total : RENDER_LIST_SIZE;
    // Levels outside first to last would otherwise keep their slices from the previous pass and be
    // drawn again.
    for (int32_t lod = 0; lod < NUM_LODS; ++lod) mSliceStarts[lod] = mSliceCounts[lod] = 0;
    // Each level takes what is left from the largest key down, to its cap and its threshold; what a
    // full level leaves falls to the next.
    int32_t at = 0;
    // Say levels 1 and 2 have caps of 2 and 3 and thresholds of 0.5 and 0.2, and the keys are 0.9,
    // 0.8, 0.7, 0.3 and 0.1. Level 1 is full after 0.8, level 2 takes 0.7 and 0.3, and 0.1 is left
    // for level 3 if its threshold allows.
    for (int32_t lod = first; lod <= last; ++lod) {
        const int32_t cap = EffectiveCap(lod, scale);
        const float threshold = EffectiveThreshold(lod, scale);
        int32_t taken = 0;
        while (taken < cap && at + taken < listed && mRenderList[at + taken].mKey >= threshold) ++taken;
        mSliceStarts[lod] = at;
        mSliceCounts[lod] = taken;
        at += taken;
    }
    return listed;
}

void cZombieRenderer::RenderMainPass(cRenderView& view, tZombieRenderInfo* infos, int32_t count) {
    const bool mainView = view.GetViewNumber() == MAIN_VIEW;
    // Kept for cascades without a parent view, which rank by this camera. The mirror must not
    // replace it.
    if (mainView) mMainView = &view;
    ++mMainPasses;
    UpdateEyeGlow();
    PrepareMainPass(view, infos, count);
    const tZombieRenderDebug& debug = Debug();
    if (mainView && (debug.mZombieText || debug.mLodText)) {
        cDebugRender* text = GetDebugRender();
        char line[64];
        for (int32_t lod = 0; lod < NUM_LODS; ++lod) {
            for (int32_t n = 0; debug.mZombieText && text != nullptr && n < mSliceCounts[lod]; ++n) {
                const tZombieRenderInfo& info = *mRenderList[mSliceStarts[lod] + n].mInfo;
                std::snprintf(line, sizeof(line), "0x%016llx|%d", static_cast<unsigned long long>(info.mPartMask),
                              info.mVariation);
                text->DrawText3D(line, info.mPosition.x, info.mPosition.y + ZOMBIE_TEXT_HEIGHT, info.mPosition.z,
                                 DEBUG_TEXT_COLOUR[0], DEBUG_TEXT_COLOUR[1], DEBUG_TEXT_COLOUR[2], DEBUG_TEXT_COLOUR[3],
                                 nullptr);
            }
            if (debug.mLodText && mSliceCounts[lod] > 0) {
                std::snprintf(line, sizeof(line), "LOD %d: %d", lod, mSliceCounts[lod]);
                cDebugRender::DrawScreenText(LOD_TEXT_X, LOD_TEXT_Y + LOD_TEXT_STEP * static_cast<float>(lod),
                                             DEBUG_TEXT_COLOUR, 1.0f, line);
            }
        }
    }
    for (int32_t lod = 0; lod < NUM_LODS; ++lod)
        AddSubmitValue(LOD_COUNTERS[lod], static_cast<float>(mSliceCounts[lod]));
    int32_t drawn = 0;
    // DrawSlice sets a level's count only when it is called, and shadow passes write here too, so
    // a skipped level would show an old number.
    for (int32_t& batched : mLodBatched) batched = 0;
    for (int32_t lod = 0; lod < NUM_LODS; ++lod) {
        // A negative filter lets all levels through.
        if (mSliceCounts[lod] <= 0 || (debug.mLodFilter >= 0 && debug.mLodFilter != lod) || debug.mLodDisabled[lod])
            continue;
        tZombieRenderListEntry* slice = mRenderList + mSliceStarts[lod];
        // This gives up the key order inside the slice, so it has to come after the levels are
        // cut. Sorting one slice at a time keeps each zombie in its level.
        MergeSort(slice, mSortScratch, mSliceCounts[lod], BatchesBefore);
        drawn += DrawSlice(lod, view, slice, mSliceCounts[lod]);
    }
    // The far zombies, as sprites, after the models.
    if (mainView && mSpriteManager != nullptr) mSpriteManager->Render(view);
    // The logged counts belong to the main view; if the mirror wrote them as well, the two would
    // differ in turn and fill the log.
    if (!mainView) return;
    // A change of the levels' counts is worth a line; the same counts each frame are not.
    bool changed = false;
    for (int32_t lod = 0; lod < NUM_LODS; ++lod) changed = changed || mLoggedLods[lod] != mSliceCounts[lod];
    if (changed)
        dbLog("Zombie renderer: main view LOD1 %d, LOD2 %d, LOD3 %d of %d listed\n", mSliceCounts[1], mSliceCounts[2],
              mSliceCounts[3], mRenderListCount);
    for (int32_t lod = 0; lod < NUM_LODS; ++lod) mLoggedLods[lod] = mSliceCounts[lod];
    if (drawn != mLoggedCount) dbLog("Zombie renderer: %d zombies drawn\n", drawn);
    // How many of each level went out in its batches, and in how many skinned-instance draws so far.
    bool batchesChanged = false;
    for (int32_t lod = 0; lod < NUM_LODS; ++lod)
        batchesChanged = batchesChanged || mLoggedBatched[lod] != mLodBatched[lod];
    if (batchesChanged)
        dbLog("Zombie renderer: main view batched LOD1 %d, LOD2 %d, LOD3 %d (%d, %d, %d batch draws)\n", mLodBatched[1],
              mLodBatched[2], mLodBatched[3], mLodBatchDraws[1], mLodBatchDraws[2], mLodBatchDraws[3]);
    for (int32_t lod = 0; lod < NUM_LODS; ++lod) mLoggedBatched[lod] = mLodBatched[lod];
    mLoggedCount = drawn;
    if (mPosedDraws > 0 && !mLoggedPosed) dbLog("Zombie renderer: zombies drawn in their own poses\n");
    // Following the current state lets the line appear again if posed draws stop and later resume.
    mLoggedPosed = mPosedDraws > 0;
}

void cZombieRenderer::RenderShadowPass(cRenderView& view, tZombieRenderInfo* infos, int32_t count) {
    const cCSMRenderView* cascade = AsCascade(view);
    const int32_t index = cascade != nullptr ? cascade->GetCascade() : view.GetViewNumber();
    const bool last = cascade != nullptr ? cascade->IsLastCascade() : index == NUM_CASCADES - 1;
    const float nearDistance = cascade != nullptr ? cascade->GetNearDistance() : view.GetCamera().mNear;
    // Cleared before the early returns, so a cascade that draws nothing reports zero.
    if (index >= 0 && index < NUM_CASCADES) mCascadeCounts[index] = 0;
    if (nearDistance > MAX_SHADOW_NEAR) return;
    const int32_t listed = BuildRenderList(view, infos, count);
    // The last cascade has a budget of its own; the others share what earlier ones left. With a
    // frame budget of 100 and 70 already cast, 30 remain.
    const int32_t budget = last ? LAST_CASCADE_SHADOW_BUDGET : FRAME_SHADOW_BUDGET - mShadowCasters;
    const int32_t n = listed < budget ? listed : budget;
    // The remainder can be negative, because the last cascade adds its casters to the same total
    // without being held to it.
    if (n <= 0) return;
    // Outside the last cascade, order matters only when the budget cuts the list; if all fit, the
    // sort is saved.
    if (last || n < listed) SortByKey(mRenderList, listed);
    if (index >= 0 && index < NUM_CASCADES) mCascadeCounts[index] = n;
    DrawSlice(SHADOW_LOD, view, mRenderList, n);
    mShadowCasters += n;
}

int32_t cZombieRenderer::DrawSlice(int32_t lod, cRenderView& view, const tZombieRenderListEntry* entries,
                                   int32_t count) {
    const int32_t drawn = DrawLod(lod, entries, count, view);
    // Read straight after DrawLod, before another call can change mLastBatched. This count is
    // replaced on each call, while the draw totals below keep adding up.
    mLodBatched[lod] = mLastBatched;
    mLodDraws[lod] += drawn;
    mModelDraws += drawn;
    return drawn;
}
