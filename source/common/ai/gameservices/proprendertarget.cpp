// The dynamic prop render walk's pass in the running game.
#include "source/common/ai/gameservices/proprendertarget.h"

#include <algorithm>
#include <cstdio>

#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/renderview.h"

namespace {

// These four numbers are matched against values from elsewhere: the two light kinds go out in the
// pass lights, HELD_PASS goes to RenderAttached, and the view kinds are compared with what the
// view's GetKind returns. A change on either side has to be made on both.
constexpr int32_t KEY_LIGHT_KIND = cPropLightCache::MAIN_LIGHT_KIND;
constexpr int32_t POINT_LIGHT_KIND = 4;  // lights props, shadows nothing
constexpr int32_t HELD_PASS = 5;         // the pass an attached prop is placed in
constexpr int32_t SHADOW_VIEW_KIND = 1;
constexpr int32_t ENVIRONMENT_MAP_VIEW_KIND = 2;

// The frustum the view's render handed the render object (a mirror's for the mirror pass); the view's
// own without a render object.
const cFrustum& PassFrustum(const cRenderView& view) {
    // The submit object is asked for its frustum only once the render object is known to exist. It
    // may still have none bound, and then the view's own is used.
    const cFrustum* bound = RenderObjectExists() ? cSubmitRender::Instance().GetFrustum() : nullptr;
    return bound != nullptr ? *bound : view.GetFrustum();
}

// Boxes are laid out as minimum x, y, z, then maximum x, y, z, so axis + 3 is the far side of the
// same axis. One separated axis is enough to answer false. Touching counts as meeting: on one axis
// 0..1 and 1..2 meet, while 0..1 and 1.5..2 don't, since 1.5 > 1.
bool BoxesMeet(const float (&a)[6], const float (&b)[6]) {
    for (int32_t axis = 0; axis < 3; ++axis)
        if (a[axis] > b[axis + 3] || b[axis] > a[axis + 3]) return false;
    return true;
}

}  // namespace

// The view is kept by reference and the statistics by pointer, so both must outlive this object.
// Whether it is the main view, and its kind, are read once here and hold for the whole pass.
cGamePropRenderTarget::cGamePropRenderTarget(const cRenderView& view, float seconds, tPropPassStats* stats)
    : mView(view),
      mSeconds(seconds),
      mStats(stats),
      mMain(view.GetViewNumber() == cRenderView::MAIN_VIEW),
      mKind(view.GetKind()) {}

// The pass's counts reach the shared statistics only here, so one object has to stand for one
// pass, and the totals lack that pass until it is destroyed.
cGamePropRenderTarget::~cGamePropRenderTarget() {
    if (mStats == nullptr) return;
    if (mKind == SHADOW_VIEW_KIND || mKind == ENVIRONMENT_MAP_VIEW_KIND) {
        const bool shadow = mKind == SHADOW_VIEW_KIND;
        ++(shadow ? mStats->mShadowPasses : mStats->mFacePasses);
        (shadow ? mStats->mShadowDrawn : mStats->mFaceDrawn) += mDrawn;
    }
    if (!mMain) return;
    ++mStats->mMainPasses;
    mStats->mDrawn += mDrawn;
    mStats->mHeldDrawn += mHeldDrawn;
    mStats->mMostInAPass = std::max(mStats->mMostInAPass, mDrawn);
}

// Fills the caller's array and this object's bounds side by side, so that an index into one fits
// the other. LightContainsBox reads those bounds and answers false for each light until this has
// run. With a capacity of 3 and lights active at ids 1, 2 and 3, the key light takes entry 0, ids
// 1 and 2 take entries 1 and 2, and id 3 is left out.
int32_t cGamePropRenderTarget::CollectLights(tPassLight* lights, int32_t capacity) {
    mLightCount = 0;
    // The bounds arrays hold MAX_LIGHTS entries, so a larger capacity from the caller would write
    // past them.
    capacity = std::min(capacity, cPropLightCache::MAX_LIGHTS);
    if (lights == nullptr || capacity <= 0) return 0;
    lights[mLightCount] = tPassLight{true, cPropLightCache::LIGHT_FLAG_PROPS, KEY_LIGHT_KIND};
    // The key light has no box. Marking it unbounded keeps LightContainsBox from reading a box
    // that was never filled in for it.
    mBounded[mLightCount++] = false;
    const cLevel* level = cLevel::Instance();
    const cProtoLightManager* manager = level != nullptr ? level->GetLightManager() : nullptr;
    for (int32_t id = 0; manager != nullptr && id < manager->GetMaxLights() && mLightCount < capacity; ++id) {
        const tLightDesc* light = manager->GetLight(id);
        // Ids may have gaps. An empty one is passed over without using up an entry, so a light's
        // index in the pass is not its id in the manager.
        if (light == nullptr) continue;
        lights[mLightCount] = tPassLight{true, cPropLightCache::LIGHT_FLAG_PROPS, POINT_LIGHT_KIND};
        mBounded[mLightCount] = true;
        std::copy(std::begin(light->mBounds), std::end(light->mBounds), mBounds[mLightCount]);
        ++mLightCount;
    }
    return mLightCount;
}

// Tests the sphere of the prop's dynamic transform. A prop without that record has no position to
// test and counts as not visible.
bool cGamePropRenderTarget::IsPropVisible(const cDynamicProp& prop) {
    const tDynamicPropTransform* record = prop.GetDynamicTransform();
    if (record == nullptr) return false;
    return PassFrustum(mView).IsSphereVisible(record->mPosition, record->mBoundingRadius);
}

uint8_t cGamePropRenderTarget::GetRenderByte(const cDynamicProp& prop) {
    const cGameActor* holder = prop.GetParentAsActor();
    const bool drawnByHolder =
        holder != nullptr && dynamic_cast<const cHumanActor*>(holder) != nullptr && cHumanActor::DrawsHeldProp(&prop);
    return drawnByHolder ? RENDER_BYTE_SKIP : 0;
}

// The instance render type counts only while the prop's flag says it has one; otherwise the answer
// is -1, whatever the field holds.
int32_t cGamePropRenderTarget::GetInstancedModel(const cDynamicProp& prop) {
    const bool typed = prop.mTransform != nullptr && (prop.mTransform->mFlag2 & tPropFlags::FLAG2_INSTANCE_RENDER_TYPE) != 0;
    return typed ? prop.mInstanceRenderType : -1;
}

// Hands out a pointer into the model instance, not a copy, so it is good only as long as that
// instance lives.
const MATRIX44* cGamePropRenderTarget::GetRenderMatrix(const cDynamicProp& prop) {
    return prop.mModelInstance != nullptr ? &prop.mModelInstance->mWorldMatrix : nullptr;
}

bool cGamePropRenderTarget::LightContainsBox(int32_t passLight, const float (&box)[6]) {
    if (passLight < 0 || passLight >= mLightCount) return false;
    return !mBounded[passLight] || BoxesMeet(mBounds[passLight], box);
}

// Asks only that the box isn't culled, not that it lies wholly inside the frustum. The six floats
// become the low and the high corner.
bool cGamePropRenderTarget::FrustumContainsBox(const float (&box)[6]) {
    const COORD3 corners[2] = {COORD3(box[0], box[1], box[2]), COORD3(box[3], box[4], box[5])};
    return !PassFrustum(mView).IsBoxCulled(corners);
}

void cGamePropRenderTarget::DrawOwn(cDynamicProp& prop, uint32_t litMask, int32_t) {
    // A prop in an actor's hands is drawn where they hold it in this frame's pose, not where its last
    // update left it.
    const cGameActor* holder = prop.GetParentAsActor();
    MATRIX44 hands;
    // The matrix is filled only when the holder is a human actor who gives one for this prop. It
    // must be placed before RenderPasses, or the prop would be drawn where it was before.
    if (const auto* human = dynamic_cast<const cHumanActor*>(holder); human != nullptr && human->GetHeldPropMatrix(&prop, hands))
        prop.RenderAttached(hands, HELD_PASS);
    prop.RenderPasses(this, static_cast<int32_t>(litMask), mSeconds);
    const cTransModel* instance = prop.mModelInstance;
    // RenderPasses has already run here; what follows is only counting and logging. A prop without
    // a model instance, or faded out completely, is not counted as drawn.
    if (instance == nullptr || !(instance->mFade > 0.0f)) return;
    ++mDrawn;
    if (holder != nullptr) ++mHeldDrawn;
    if (!mMain || mStats == nullptr || prop.mTransform == nullptr) return;
    const int32_t slot = prop.GetSlot();
    // The slot indexes the fixed mSaid and mSaidHeld arrays, so a prop outside their range is
    // counted but never logged.
    if (slot < 0 || slot >= tPropPassStats::NUM_SLOTS) return;
    // Each prop says once where the main view first shows it, and once more where it first shows it held.
    const bool known = mStats->mSaid[slot] == prop.mTransform->mInstanceId;
    // A prop first seen on the ground is logged with mSaidHeld false. When an actor later holds
    // it, it is logged once more and the flag turns true, after which it stays quiet. A new prop
    // in the same slot has another instance id and starts over.
    if (known && (holder == nullptr || mStats->mSaidHeld[slot])) return;
    mStats->mSaid[slot] = prop.mTransform->mInstanceId;
    mStats->mSaidHeld[slot] = holder != nullptr;
    const COORD3& at = prop.mTransform->mPosition;
    const cBaseItem* item = prop.mItemDef;
    char held[48] = "";
    if (holder != nullptr) {
        if (holder->IsPlayer())
            std::snprintf(held, sizeof(held), ", held by player %d", holder->GetPlayerIndex());
        else
            std::snprintf(held, sizeof(held), ", held by an actor");
    }
    dbLog("[PROPS] Prop pass: %s (%s) drawn in the main view at (%.2f, %.2f, %.2f)%s\n", prop.GetName(),
          item != nullptr ? item->GetName() : "no item", at.x, at.y, at.z, held);
}

// The model and matrix are dropped, since DrawOwn takes both from the prop itself. An instanced
// prop therefore goes through the same counting and logging as the others.
void cGamePropRenderTarget::SubmitInstanced(cDynamicProp& prop, int32_t, const MATRIX44&, uint32_t litMask,
                                            int32_t occlusion) {
    DrawOwn(prop, litMask, occlusion);
}
