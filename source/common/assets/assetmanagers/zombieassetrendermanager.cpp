// The zombie render pass over the frame's views.
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"

#include <cmath>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/profilecounter.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/render/zombiespritemanager.h"

namespace {

// Draws the frame's zombies into its views from one shared set of records. Render first turns each
// rendering zombie into a record with its transform, pose, light and a mask of the views that see
// it, then hands the sprite zombies to the sprite manager. The renderer then goes over the same
// records for the main view, the shadow cascades in order and the other views that draw zombies.
// That order matters, because the main pass leaves marks that a later cascade reads. At the end
// the cascade counts go to the counters, and to the log when they change.
constexpr const char* CASCADE_COUNTERS[cZombieAssetRenderManager::NUM_SHADOW_CASCADES] = {
    "Zombies Rendered CSM0", "Zombies Rendered CSM1", "Zombies Rendered CSM2", "Zombies Rendered CSM3"};
// View numbers 0 to 31 each get a bit in a record's mask; shifting 1u by 32 or more would be
// undefined.
constexpr int32_t MAX_VIEW_BITS = 32;
// Half the width on x and z, so the box used to pick a light is 0.6096 across.
constexpr float ZOMBIE_HALF_WIDTH = 0.3048f;

// A cascade's slice starts this far along the main camera's axis.
float CascadeNear(const cRenderView& view) {
    const cCSMRenderView* cascade = dynamic_cast<const cCSMRenderView*>(&view);
    // A view that is not a cascade view answers with its camera's near plane instead.
    return cascade != nullptr ? cascade->GetNearDistance() : view.GetCamera().mNear;
}

int32_t CascadeIndex(const cRenderView& view) {
    const cCSMRenderView* cascade = dynamic_cast<const cCSMRenderView*>(&view);
    // A view of another class stands in with its view number, so such a view of kind 1 is matched
    // to a cascade by that number.
    return cascade != nullptr ? cascade->GetCascade() : view.GetViewNumber();
}

// The nearest of the level's lights whose box the zombie's box reaches.
int32_t NearestLight(const COORD3& at) {
    const cLevel* level = cLevel::Instance();
    if (level == nullptr) return tZombieRenderInfo::NO_LIGHT;
    // The minimum corner, then the maximum. The box rises from the zombie's position by the proxy
    // height, so the position is taken as its foot.
    const float box[6] = {at.x - ZOMBIE_HALF_WIDTH,   at.y,
                          at.z - ZOMBIE_HALF_WIDTH,   at.x + ZOMBIE_HALF_WIDTH,
                          at.y + ZOMBIE_PROXY_HEIGHT, at.z + ZOMBIE_HALF_WIDTH};
    int32_t light = -1, probe = -1;
    // An index equal to or above NO_LIGHT is refused too, so a real light can't be mistaken for
    // the marker that means none.
    if (level->SelectLights(box, &light, 1, &probe) < 1 || light < 0 || light >= tZombieRenderInfo::NO_LIGHT)
        return tZombieRenderInfo::NO_LIGHT;
    return light;
}

}  // namespace

cZombieAssetRenderManager::cZombieAssetRenderManager(cZombieManager* zombies) : mZombies(zombies) {
    // Both arrays are sized for the most zombies a frame can render and are reused each frame;
    // record n points at matrix n.
    mRecords = new (MAP_RENDER, 0, MEM_PERM) tZombieRenderInfo[cZombieManager::MAX_RENDERING_ZOMBIES];
    mWorlds = new (MAP_RENDER, 0, MEM_PERM) MATRIX44[cZombieManager::MAX_RENDERING_ZOMBIES];
    dbAssert(mRecords != nullptr && mWorlds != nullptr && "The zombie render records could not be built");
}

cZombieAssetRenderManager::~cZombieAssetRenderManager() {
    delete[] mRecords;
    delete[] mWorlds;
}

int32_t cZombieAssetRenderManager::Render(cRenderView* const* views, int32_t viewCount, int32_t frame) {
    // Cleared before the early returns, so a frame that draws nothing doesn't report the views of
    // an earlier one.
    mLastViewCount = 0;
    const int32_t zombies = mZombies != nullptr ? mZombies->GetRenderingCount() : 0;
    const int32_t sprites = mZombies != nullptr ? mZombies->GetSpriteCount() : 0;
    // Sprites alone are enough to go on: with 0 zombies and 3 sprites the pass still runs, with no
    // records.
    if (!mEnabled || (zombies <= 0 && sprites <= 0) || mRecords == nullptr || mWorlds == nullptr) return 0;
    cRenderView* main = nullptr;
    for (int32_t i = 0; views != nullptr && i < viewCount; ++i) {
        if (views[i] != nullptr && views[i]->GetIndex() == MAIN_VIEW_KIND) {
            main = views[i];
            break;
        }
    }
    if (main == nullptr) {
        dbAssert(false && "How come we don't have the main viewport?");
        return 0;
    }
    // Each zombie's record from its render entry: where and how it is drawn, its pose, and the views
    // whose frustums hold it.
    int32_t filled = 0;
    // filled counts apart from i because zombies without info are skipped. If the second of three
    // is null, the other two take records 0 and 1 with no gap between.
    for (int32_t i = 0; i < zombies && filled < cZombieManager::MAX_RENDERING_ZOMBIES; ++i) {
        cZombieInfo* zombie = mZombies->GetZombieInfo(mZombies->GetRenderingZombie(i));
        if (zombie == nullptr) continue;
        // Starts from a fresh record, since the flags and the view mask below are only ever added
        // to and would otherwise keep last frame's bits.
        tZombieRenderInfo& record = mRecords[filled] = tZombieRenderInfo();
        MATRIX44& world = mWorlds[filled];
        record.mWorld = &world;
        record.mZombie = zombie;
        record.mSet = zombie->mBodyType;
        record.mPosition = zombie->GetPosition();
        record.mPartMask = zombie->mPartMask;
        // A plain transform from position and heading, which stands when BuildRenderEntry returns
        // false; otherwise the entry's values replace it.
        world = cZombieRenderer::WorldMatrix(record.mPosition, zombie->mHeading, 1.0f);
        tZombieRenderEntry entry;
        zombie->UpdateFireEffectPositions();
        if (zombie->BuildRenderEntry(entry, false, nullptr, frame)) {
            world = entry.mWorld;
            record.mSet = entry.mBodyType;
            record.mVariation = static_cast<int32_t>(entry.mVariation);
            record.mPartMask = entry.mPartMask;
            record.mFade = entry.mAlpha;
            record.mClipHandle = entry.mClipInfoHandle;
            record.mPoseBuffer = entry.mPoseBuffer;
            record.mPosition = entry.mPosition;
            if ((entry.mFlags & tZombieRenderEntry::FLAG_STATUS8) != 0)
                record.mFlags |= tZombieRenderInfo::FLAG_FACE_DECAL;
        }
        if ((zombie->mPartFlags & cZombieInfo::PART_FLAG_BURNING) != 0)
            record.mFlags |= tZombieRenderInfo::FLAG_BURNING;
        const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
        record.mFireIntensity = update != nullptr && update->mOnFire ? 1.0f : 0.0f;
        // The zombie records carry no class record (its kind and low-profile flag) and no blood amount
        // yet: no record is marked low or bloody.
        record.mLightIndex = NearestLight(record.mPosition);
        for (int32_t v = 0; views != nullptr && v < viewCount; ++v) {
            const cRenderView* view = views[v];
            // A suspended view gets no bit, so the mask does not mark the zombie as visible there.
            if (view == nullptr || view->IsSuspended()) continue;
            const int32_t number = view->GetViewNumber();
            // The bit comes from the view's number, not its place in the array: a zombie seen by
            // views 0 and 3 has mask 9.
            if (number >= 0 && number < MAX_VIEW_BITS &&
                view->GetFrustum().IsSphereVisible(record.mPosition, cZombieRenderer::ZOMBIE_SPHERE_RADIUS))
                record.mViewMask |= 1u << number;
        }
        ++filled;
    }
    // Cleared even when no shadows are drawn, so a cascade that is skipped reports 0 and not its
    // last count.
    for (int32_t& count : mCascadeCounts) count = 0;
    // The zombies the selection left as sprites go to the sprite manager before the main pass draws them.
    cZombieSpriteManager* spriteManager = mRenderer != nullptr ? mRenderer->GetSpriteManager() : nullptr;
    for (int32_t n = 0; spriteManager != nullptr && n < sprites; ++n) {
        const cZombieInfo* zombie = mZombies->GetZombieInfo(mZombies->GetSpriteZombie(n));
        if (zombie == nullptr) continue;
        // The zombie records carry no class record whose flag lays a zombie low yet, so every sprite
        // stands.
        const bool upright = true;
        // The part mask is passed as two 32-bit halves, the low one first.
        spriteManager->AddSprite(zombie->GetPosition(), zombie->mBodyType, static_cast<int32_t>(zombie->mVariation),
                                 static_cast<uint32_t>(zombie->mPartMask),
                                 static_cast<uint32_t>(zombie->mPartMask >> 32), upright);
    }
    if (mRenderer != nullptr) {
        cSubmitRender* render = RenderObjectExists() ? &cSubmitRender::Instance() : nullptr;
        // The event name in force is kept and put back after the last view, so later work is not
        // labelled as part of the zombie pass.
        const char* outer = render != nullptr ? render->GetNamedEvent() : nullptr;
        if (render != nullptr) render->SetNamedEvent(RENDER_CONTEXT_NAME);
        // The main view first: it marks the zombies it saw, which the last cascade reads.
        mRenderer->Render(*main, mRecords, filled);
        mLastViews[mLastViewCount++] = main->GetViewNumber();
        // Must come after the main view and before the first cascade, so the cascades start from
        // cleared casters.
        mRenderer->ResetShadowCasters();
        // The cascades in their order, whatever order the views draw in; each submits into its own pass.
        const bool shadows = mShadowsEnabled && mSceneAllowsShadows;
        // The views are searched once per cascade, which gives the cascade order. A cascade whose
        // slice starts beyond MAX_SHADOW_CASCADE_NEAR is left out and keeps its count of 0.
        for (int32_t cascade = 0; shadows && cascade < NUM_SHADOW_CASCADES; ++cascade) {
            for (int32_t i = 0; views != nullptr && i < viewCount; ++i) {
                cRenderView* view = views[i];
                if (view == nullptr || view == main || view->GetKind() != 1 || view->IsSuspended() ||
                    CascadeIndex(*view) != cascade || CascadeNear(*view) > MAX_SHADOW_CASCADE_NEAR)
                    continue;
                // The result has to reach the matching EndLateDraw, which uses it to close what
                // was opened here.
                const bool pushed = view->BeginLateDraw();
                mRenderer->Render(*view, mRecords, filled);
                view->EndLateDraw(pushed);
                mCascadeCounts[cascade] = mRenderer->GetCascadeCount(cascade);
                if (mLastViewCount < MAX_VIEWS) mLastViews[mLastViewCount++] = view->GetViewNumber();
            }
        }
        // Every other view that draws zombies, into its own pass.
        for (int32_t i = 0; views != nullptr && i < viewCount; ++i) {
            cRenderView* view = views[i];
            // Kind 1 is left out altogether, so a cascade is not drawn twice and one skipped above
            // does not come back here.
            if (view == nullptr || view == main || view->GetKind() == 1 ||
                (view->mFlags & cRenderView::FLAG_DRAWS_ZOMBIES) == 0)
                continue;
            const bool pushed = view->BeginLateDraw();
            mRenderer->Render(*view, mRecords, filled);
            view->EndLateDraw(pushed);
            // When the list is full the view is still drawn; only its number goes unrecorded.
            if (mLastViewCount < MAX_VIEWS) mLastViews[mLastViewCount++] = view->GetViewNumber();
        }
        // A second listed view means another pass was opened after the main one, so the main
        // view's pass is put back for whatever draws next.
        if (mLastViewCount > 1) main->RestorePass();
        if (render != nullptr) render->SetNamedEvent(outer);
    }
    bool changed = false;
    for (int32_t cascade = 0; cascade < NUM_SHADOW_CASCADES; ++cascade) {
        AddSubmitValue(CASCADE_COUNTERS[cascade], static_cast<float>(mCascadeCounts[cascade]));
        // Compared before the logged copy is overwritten on the next line; the other way round no
        // change would ever show.
        changed = changed || mLoggedCascadeCounts[cascade] != mCascadeCounts[cascade];
        mLoggedCascadeCounts[cascade] = mCascadeCounts[cascade];
    }
    // The counters need the charts; a change of the counts is also worth a line.
    if (changed)
        dbLog("Zombie render pass: %s %d, %s %d, %s %d, %s %d\n", CASCADE_COUNTERS[0], mCascadeCounts[0],
              CASCADE_COUNTERS[1], mCascadeCounts[1], CASCADE_COUNTERS[2], mCascadeCounts[2], CASCADE_COUNTERS[3],
              mCascadeCounts[3]);
    // Counts records only: a frame with nothing but sprites returns 0 although the sprites were
    // handed over.
    return filled;
}
