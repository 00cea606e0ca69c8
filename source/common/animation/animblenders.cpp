// The blenders' sets, prepared values and blends.
#include "source/common/animation/animblenders.h"

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/animation/animpools.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// The property names of the six sets, each as Duration, StopSrc, XZTrans and YTrans.
constexpr const char* SET_PROPERTY_NAMES[cBossLocomotionBlender::NUM_SETS][4] = {
    {"IdleIdleDuration", "IdleIdleStopSrc", "IdleIdleXZTrans", "IdleIdleYTrans"},
    {"IdlePivotDuration", "IdlePivotStopSrc", "IdlePivotXZTrans", "IdlePivotYTrans"},
    {"PivotIdleDuration", "PivotIdleStopSrc", "PivotIdleXZTrans", "PivotIdleYTrans"},
    {"RunRunDuration", "RunRunStopSrc", "RunRunXZTrans", "RunRunYTrans"},
    {"IdleRunDuration", "IdleRunStopSrc", "IdleRunXZTrans", "IdleRunYTrans"},
    {"RunIdleDuration", "RunIdleStopSrc", "RunIdleXZTrans", "RunIdleYTrans"},
};

// A null workspace counts as one without an actor, so the callers below can pass their workspace
// on untested and let ChooseSet answer NO_SET.
const cGameActor* ActorOf(const cAnimStateWorkspace* workspace) {
    return workspace != nullptr ? workspace->mActor : nullptr;
}

}  // namespace

// Each name is tied to the address of a member of this object, so reading the text writes the
// blend settings straight into the fields that Blend and the two translation-mode getters use.
void cGenericBlender::RegisterProperties() {
    cAnimStateBlender::RegisterProperties();
    RegisterAnimProperty("XZToUse", ANIM_PROPERTY_INT, &mXZToUse);
    RegisterAnimProperty("YToUse", ANIM_PROPERTY_INT, &mYToUse);
    RegisterAnimProperty("Duration", ANIM_PROPERTY_FLOAT, &mDuration);
    RegisterAnimProperty("StopSrcAnim", ANIM_PROPERTY_BOOL, &mStopSrcAnim);
}

bool cGenericBlender::Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
                            const tAnimBlendSettings&) {
    return BlendWorkspaces(elapsed, mDuration, mStopSrcAnim, source, destination);
}

void cBossLocomotionBlender::RegisterProperties() {
    cAnimStateBlender::RegisterProperties();
    // The row index in SET_PROPERTY_NAMES is the eSet code, so the order of the rows and of the
    // enum must stay the same; row 4, IdleRun, fills mSets[IDLE_RUN].
    for (int32_t set = 0; set < NUM_SETS; ++set) {
        RegisterAnimProperty(SET_PROPERTY_NAMES[set][0], ANIM_PROPERTY_FLOAT, &mSets[set].mDuration);
        RegisterAnimProperty(SET_PROPERTY_NAMES[set][1], ANIM_PROPERTY_BOOL, &mSets[set].mStopSrc);
        RegisterAnimProperty(SET_PROPERTY_NAMES[set][2], ANIM_PROPERTY_INT, &mSets[set].mXZTrans);
        RegisterAnimProperty(SET_PROPERTY_NAMES[set][3], ANIM_PROPERTY_INT, &mSets[set].mYTrans);
    }
}

// Out speeds decide first: both non-zero is RUN_RUN, and just one gives RUN_IDLE or IDLE_RUN. With
// an outgoing speed of 0 and an incoming one of 2 the answer is IDLE_RUN, whatever the turn angles
// say. NO_SET equals NUM_SETS, one past the last element of mSets, so a caller must test for it
// before indexing.
int32_t cBossLocomotionBlender::ChooseSet(const cGameActor* actor) {
    const cBossMover* mover = actor != nullptr ? actor->GetStatusInfo().mBossMover : nullptr;
    const cNPCItem* character = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
    if (mover == nullptr || character == nullptr) return NO_SET;
    // The kind and both rows come from files: one the table does not hold names no set.
    const tBossLocoDefBlock* block = GetBossLocoDefBlock(character->mBossType);
    const auto isRow = [](int32_t row) { return row >= 0 && row < NUM_BOSS_LOCODEFS; };
    if (block == nullptr || !isRow(mover->mPreviousLocoDef) || !isRow(mover->mCurrentLocoDef)) return NO_SET;
    const tBossLocoDef& from = block->mDefs[mover->mPreviousLocoDef];
    const tBossLocoDef& to = block->mDefs[mover->mCurrentLocoDef];
    if (from.mOutSpeed != 0.0f && to.mOutSpeed != 0.0f) return RUN_RUN;
    if (from.mOutSpeed != 0.0f) return RUN_IDLE;
    if (to.mOutSpeed != 0.0f) return IDLE_RUN;
    // From here neither definition has an out speed. The outgoing one is judged first: without an
    // in speed, a turn angle makes it a pivot, and PIVOT_IDLE is given whatever follows. A pair
    // that passes all the tests below, such as one whose new definition is neither pivot nor
    // stationary, ends as RUN_RUN.
    if (from.mInSpeed == 0.0f && from.mTurnAngle == 0.0f && to.IsStationary()) return IDLE_IDLE;
    if (from.mInSpeed == 0.0f && from.mTurnAngle != 0.0f) return PIVOT_IDLE;
    if (to.IsPivot()) return IDLE_PIVOT;
    if (to.IsStationary()) return IDLE_IDLE;
    return RUN_RUN;
}

bool cBossLocomotionBlender::Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
                                   const tAnimBlendSettings&) {
    // The set is worked out anew at each call, here and in the two mode getters, from the mover's
    // present definitions; nothing is remembered from the start of the blend.
    const int32_t set = ChooseSet(ActorOf(source));
    if (set == NO_SET) return BlendWorkspaces(elapsed, 0.0f, false, source, destination);
    return BlendWorkspaces(elapsed, mSets[set].mDuration, mSets[set].mStopSrc, source, destination);
}

int32_t cBossLocomotionBlender::GetYTranslationMode(const cAnimStateWorkspace* outgoing, const cAnimStateWorkspace*,
                                                    const tAnimBlendSettings&) const {
    const int32_t set = ChooseSet(ActorOf(outgoing));
    // Without a set both getters answer mode 1, which goes with the zero duration that Blend uses
    // in the same case.
    return set == NO_SET ? 1 : mSets[set].mYTrans;
}

int32_t cBossLocomotionBlender::GetXZTranslationMode(const cAnimStateWorkspace* outgoing, const cAnimStateWorkspace*,
                                                     const tAnimBlendSettings&) const {
    const int32_t set = ChooseSet(ActorOf(outgoing));
    return set == NO_SET ? 1 : mSets[set].mXZTrans;
}

// The values go into the caller's settings and not into this object, so one blender can serve
// several actors whose blends overlap. The braces fill duration, XZ mode and Y mode in that order;
// swapping the last two would exchange the modes without a compile error.
void cWeaponActionBlender::Prepare(cGameActor* actor, tAnimBlendSettings& settings) {
    const tItemAction* action =
        actor != nullptr ? actor->GetStatusInfo().GetCurrentItemAction(actor->IsRemote()) : nullptr;
    settings = action != nullptr ? tAnimBlendSettings{action->mComboBlendDuration, action->mComboBlendXZToUse,
                                                      action->mComboBlendYToUse}
                                 : tAnimBlendSettings{0.0f, 1, 0};
}

bool cWeaponActionBlender::Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
                                 const tAnimBlendSettings& settings) {
    // Prepare must have filled the settings before this runs, since the duration has no other
    // source here.
    return BlendWorkspaces(elapsed, settings.mDuration, false, source, destination);
}

int32_t cWeaponActionBlender::GetYTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                                  const tAnimBlendSettings& settings) const {
    return settings.mYTranslationMode;
}

int32_t cWeaponActionBlender::GetXZTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                                   const tAnimBlendSettings& settings) const {
    return settings.mXZTranslationMode;
}
