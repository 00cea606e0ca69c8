// The boss logics' debug display: what the base draws for every kind (the candidates' scores and the
// clearout circle) and the pass a running battle draws of its boss logic. Nothing here changes the game.
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/config.h"

void cNPCAIBossLogic::DrawBaseDebugDisplay(cZoneDebugDrawer& drawer) {
    if (gConfig.show_boss_target_info) DebugTargetInfo(drawer);
    if (gConfig.show_boss_clearout_range && mActor != nullptr && mStateInfo != nullptr) {
        const COORD3 at = mActor->GetPosition();
        tCylinderZone circle;
        circle.mCentreX = at.x;
        circle.mBaseHeight = at.y;
        circle.mCentreZ = at.z;
        circle.mRadius = std::sqrt(mStateInfo->mTuning.mClearoutRangeSquared);
        DebugDrawCircleZone(circle, DEBUG_CLEAROUT_COLOUR, "clearout range", true, drawer);
    }
}

void cNPCAIBossLogic::DrawBattleDebugDisplay(cZoneDebugDrawer& drawer) {
    if (gFinal) return;
    const cDebugRender* render = GetDebugRender();
    const int32_t texts = render != nullptr ? render->GetBlock(0).mTextCount : 0;
    const int32_t lines = render != nullptr ? render->GetBlock(0).mLineCount : 0;
    DrawBaseDebugDisplay(drawer);
    DebugDisplay(drawer);
    // Once a run, the first pass that drew says what it drew, for the runs that only read the log.
    const int32_t drawnTexts = render != nullptr ? render->GetBlock(0).mTextCount - texts : 0;
    const int32_t drawnLines = render != nullptr ? render->GetBlock(0).mLineCount - lines : 0;
    if (!mLoggedDebugDisplay && drawnTexts + drawnLines > 0) {
        dbLog("[BOSS] Boss kind %d debug display: %d texts, %d lines\n", mBossKind, drawnTexts, drawnLines);
        mLoggedDebugDisplay = true;
    }
}

void cNPCAIBossLogic::DebugTargetInfo(cZoneDebugDrawer& drawer) const {
    if (mTarget == nullptr || mStateInfo == nullptr) return;
    for (int32_t place = 0; place < NUM_BOSS_CANDIDATES; ++place) {
        const int32_t index = mStateInfo->mScoreRanking[place].mIndex;
        if (index < 0 || index >= NUM_BOSS_CANDIDATES) continue;
        const tBossTargetCandidate& candidate = mStateInfo->mCandidates[index];
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || actor->IsRerodipathNPC()) continue;
        char lines[6][40];
        if (place == 0 && actor != mTarget) {
            const float topScored = candidate.mTopScored.IsTrue() ? mClock - candidate.mTopScored.mFalseTime : 0.0f;
            std::snprintf(lines[0], sizeof(lines[0]), "preferred = %d , %.2f ", place, topScored);
        } else {
            std::snprintf(lines[0], sizeof(lines[0]), "preferred = %d ", place);
        }
        std::snprintf(lines[1], sizeof(lines[1]), "score = %d            ", candidate.mScore);
        std::snprintf(lines[2], sizeof(lines[2]), "vs Boss = %d          ", candidate.mVsBossScore);
        std::snprintf(lines[3], sizeof(lines[3]), "vs Boss excessive = %d", candidate.mVsBossExcessiveScore);
        std::snprintf(lines[4], sizeof(lines[4]), "distance score = %d   ", candidate.mDistanceScore);
        std::snprintf(lines[5], sizeof(lines[5]), "battle zone = %d      ", candidate.mBattleZoneScore);
        COORD3 at = actor->GetPosition() + COORD3(0.0f, DEBUG_TEXT_RAISE, 0.0f);
        for (const char* line : lines) {
            drawer.DrawText(at, line, DEBUG_TEXT_COLOUR);
            at.y -= DEBUG_TEXT_LINE;
        }
        if (actor == mTarget)
            drawer.DrawText(at, "PRIMARY TARGET", DEBUG_PRIMARY_COLOUR);
        else
            drawer.DrawText(at, "NOT TARGET", DEBUG_NOT_TARGET_COLOUR);
    }
}
