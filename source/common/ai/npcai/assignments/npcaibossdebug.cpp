// The boss logics' debug display: what the base draws for every kind (the candidates' scores and the
// clearout circle) and the pass a running battle draws of its boss logic. Nothing here changes the game.
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/config.h"

// Both parts hang on their own config switch and work independently. The circle needs the actor
// and the state info, so either one being null skips it, while DebugTargetInfo makes its own null
// checks.
void cNPCAIBossLogic::DrawBaseDebugDisplay(cZoneDebugDrawer& drawer) {
    if (gConfig.show_boss_target_info) DebugTargetInfo(drawer);
    if (gConfig.show_boss_clearout_range && mActor != nullptr && mStateInfo != nullptr) {
        const COORD3 at = mActor->GetPosition();
        tCylinderZone circle;
        circle.mCentreX = at.x;
        circle.mBaseHeight = at.y;
        circle.mCentreZ = at.z;
        // The tuning holds the clearout range squared, but the circle takes a plain radius, hence
        // the root: a stored 9 draws a circle of radius 3.
        circle.mRadius = std::sqrt(mStateInfo->mTuning.mClearoutRangeSquared);
        DebugDrawCircleZone(circle, DEBUG_CLEAROUT_COLOUR, "clearout range", true, drawer);
    }
}

// Runs the base display first, then the kind's own DebugDisplay, and measures both together
// through the renderer's counters. In a final build it returns before touching the renderer or the
// log flag.
void cNPCAIBossLogic::DrawBattleDebugDisplay(cZoneDebugDrawer& drawer) {
    if (gFinal) return;
    const cDebugRender* render = GetDebugRender();
    // Block 0 may already hold texts and lines from elsewhere, so the totals are taken before
    // drawing and subtracted afterwards: 12 texts before and 19 after count as 7. Without a
    // renderer both sides are 0 and nothing gets logged.
    const int32_t texts = render != nullptr ? render->GetBlock(0).mTextCount : 0;
    const int32_t lines = render != nullptr ? render->GetBlock(0).mLineCount : 0;
    DrawBaseDebugDisplay(drawer);
    // The line count this returns is dropped; the log relies on the renderer's counters, which
    // cover texts and the base display as well.
    DebugDisplay(drawer);
    // Once a run, the first pass that drew says what it drew, for the runs that only read the log.
    const int32_t drawnTexts = render != nullptr ? render->GetBlock(0).mTextCount - texts : 0;
    const int32_t drawnLines = render != nullptr ? render->GetBlock(0).mLineCount - lines : 0;
    // The flag is set only by a pass that drew something. Passes with every display switched off
    // leave it clear, so switching one on later still produces the log line.
    if (!mLoggedDebugDisplay && drawnTexts + drawnLines > 0) {
        dbLog("[BOSS] Boss kind %d debug display: %d texts, %d lines\n", mBossKind, drawnTexts, drawnLines);
        mLoggedDebugDisplay = true;
    }
}

// Walks the candidates from best ranked to worst and stacks a column of text above each one's
// actor. It needs a current target: with mTarget null nothing is shown, even if candidates have
// scores.
void cNPCAIBossLogic::DebugTargetInfo(cZoneDebugDrawer& drawer) const {
    if (mTarget == nullptr || mStateInfo == nullptr) return;
    for (int32_t place = 0; place < NUM_BOSS_CANDIDATES; ++place) {
        const int32_t index = mStateInfo->mScoreRanking[place].mIndex;
        // The ranking stores indices into mCandidates, so an entry outside 0 to
        // NUM_BOSS_CANDIDATES - 1 must be skipped before it is used as a subscript. Skipped places
        // still use up their number, so the "preferred" values on screen can have gaps.
        if (index < 0 || index >= NUM_BOSS_CANDIDATES) continue;
        const tBossTargetCandidate& candidate = mStateInfo->mCandidates[index];
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || actor->IsRerodipathNPC()) continue;
        char lines[6][40];
        // Only a best-ranked candidate who is not yet the target gets the extra number: the
        // seconds since mTopScored was last false. With the clock at 20 and a false time of 17.5
        // it reads 2.50; while the condition is not true it reads 0.00.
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
        // The column starts DEBUG_TEXT_RAISE above the actor and each row lowers it by
        // DEBUG_TEXT_LINE. After six rows the point already stands at the seventh, where the
        // target label goes.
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

// ---- Vodevida ----

namespace {

// Indexed by melee type minus one, so the order must follow types 1 to 3.
constexpr const char* TACTIC_NAMES[] = {"tactic = MELEE", "tactic = KICK PROP", "tactic = KICK OFF"};
// Indexed directly by step zone, so the order must match the zones in the state data. A zone added
// without a name here would leave a null pointer at the end.
constexpr const char* STEP_NAMES[cNPCAIVodevidaStateData::NUM_STEP_ZONES] = {
    "STEP_FORWARD",    "STEP_LEFT",     "STEP_RIGHT",         "STEP_BACK",         "STEP_ROLL_LEFT",
    "STEP_ROLL_RIGHT", "STEP_TURN_180", "STEP_FORWARD_RIGHT", "STEP_FORWARD_LEFT", "STEP_ROLL_FORWARD"};

tCylinderZone CircleAt(const COORD3& centre, float radius) {
    tCylinderZone circle;
    circle.mCentreX = centre.x;
    circle.mBaseHeight = centre.y;
    circle.mCentreZ = centre.z;
    circle.mRadius = radius;
    return circle;
}

// Height is ignored: points 3 apart in x and 4 apart in z give 5, even when one is on a ledge.
float HorizontalDistance(const COORD3& a, const COORD3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace

// Types count from 1: type 2 reads entry 1, "tactic = KICK PROP". Type 0 and anything above 3 fall
// back to the unknown text instead of reading outside the table.
const char* cNPCAIVodevidaLogic::GetTacticName(int32_t meleeType) {
    return meleeType >= 1 && meleeType <= 3 ? TACTIC_NAMES[meleeType - 1] : "tactic = UNKNOWN";
}

const char* cNPCAIVodevidaLogic::GetStepName(int32_t step) {
    return step >= 0 && step < cNPCAIVodevidaStateData::NUM_STEP_ZONES ? STEP_NAMES[step] : "UNKNOWN";
}

// Each tuning switch adds its own layer, and the result is the number of lines drawn. Texts are
// not counted, so the tactic name alone returns 0.
int32_t cNPCAIVodevidaLogic::DrawBlockDebug(const cNPCAIVodevidaStateData& block, const COORD3& boss,
                                            cZoneDebugDrawer& drawer) {
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    char text[48];
    int32_t lines = 0;
    if (tuning.mShowTacticDebug)
        drawer.DrawText(boss + COORD3(0.0f, DEBUG_TEXT_RAISE, 0.0f), GetTacticName(block.mMeleeType),
                        DEBUG_TEXT_COLOUR);
    if (tuning.mDrawMeleecone) {
        const cNPCAIVodevidaStateData::tSector& cone = block.MeleeCone();
        lines += cone.mZone.DebugDraw(cone.mContainsTarget ? DEBUG_INSIDE_COLOUR : DEBUG_OUTSIDE_COLOUR,
                                      "melee trigger", DEBUG_CONE_RAISE, drawer);
    }
    if (tuning.mDrawStepCone)
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_STEP_ZONES; ++i) {
            const cNPCAIVodevidaStateData::tSector& zone = block.StepZone(i);
            lines += zone.mZone.DebugDraw(zone.mContainsTarget ? DEBUG_INSIDE_COLOUR : DEBUG_STEP_COLOUR,
                                          GetStepName(i), DEBUG_STEP_RAISE, drawer);
        }
    // The loop header also adds one to the count, for the single line drawn from the boss to each
    // landing point. A dodge's colour shows whether it is available, and its label gives the flat
    // distance.
    if (tuning.mDrawDodgeCheck)
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_DODGES; ++i, ++lines) {
            const cNPCAIVodevidaStateData::tTransition& dodge = block.mTransitions[i];
            const uint32_t colour = dodge.mAvailable != 0 ? DEBUG_INSIDE_COLOUR : DEBUG_OUTSIDE_COLOUR;
            drawer.DrawLine(boss, dodge.mLandingPoint, colour);
            std::snprintf(text, sizeof(text), "dodge %d = < %.2f >", i, HorizontalDistance(boss, dodge.mLandingPoint));
            drawer.DrawText(dodge.mLandingPoint, text, colour);
        }
    if (tuning.mDrawStepCheck)
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_STEP_ZONES; ++i, ++lines) {
            const cNPCAIVodevidaStateData::tTransition& step = block.StepRecord(i);
            const uint32_t colour = step.mAvailable != 0 ? DEBUG_INSIDE_COLOUR : DEBUG_OUTSIDE_COLOUR;
            drawer.DrawLine(boss, step.mLandingPoint, colour);
            drawer.DrawText(step.mLandingPoint, GetStepName(i), colour);
            // The distance goes one text row below the step's name, since both are anchored to the
            // same landing point and would otherwise overlap.
            std::snprintf(text, sizeof(text), "step < %.2f >", HorizontalDistance(boss, step.mLandingPoint));
            drawer.DrawText(step.mLandingPoint - COORD3(0.0f, DEBUG_TEXT_LINE, 0.0f), text, colour);
        }
    return lines;
}

// Draws three circles in one shared colour, picked by whether an aim was found, and returns their
// summed line count.
int32_t cNPCAIVodevidaLogic::DrawFlareDebug(const cNPCAIVodevidaStateData& block, cZoneDebugDrawer& drawer) {
    const bool aimFound = block.mFlareFlags[1];
    const uint32_t colour = aimFound ? DEBUG_INSIDE_COLOUR : DEBUG_OUTSIDE_COLOUR;
    // The tuned threshold is scaled by BOSS_FOOT to become a radius; the two target circles use
    // FLARE_TARGET_RADIUS as it stands.
    const float threshold = gVodevidaBossTuning.mFlareThrowRangeThreshold * BOSS_FOOT;
    // One after the other, in this order.
    int32_t lines =
        DebugDrawCircleZone(CircleAt(block.mFlareDebugCentre, threshold), colour, "Long Range Threshold", true, drawer);
    // Separate statements fix the drawing order. Summing the three calls in a single expression
    // would let the compiler evaluate them in any order.
    lines += DebugDrawCircleZone(CircleAt(block.mFlareAimPoint, FLARE_TARGET_RADIUS), colour, "Natural Flare Target",
                                 true, drawer);
    lines += DebugDrawCircleZone(CircleAt(block.mFlareLandingPoint, FLARE_TARGET_RADIUS), colour,
                                 "Adjusted Flare Target", true, drawer);
    return lines;
}

// Without a state block or an actor there is nothing to place the drawing on, so it returns 0
// lines.
int32_t cNPCAIVodevidaLogic::DebugDisplay(cZoneDebugDrawer& drawer) {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return 0;
    int32_t lines = DrawBlockDebug(*block, mActor->GetPosition(), drawer);
    const cBattleGunship* battle = Battle();
    // The flare circles wait until the battle has run for FLARE_DEBUG_DELAY and the block has
    // marked its flare data active. The null test on the battle must stay ahead of the read of
    // mElapsed.
    if (gVodevidaBossTuning.mDrawFlareDebug && block->mFlareDebugActive && battle != nullptr &&
        battle->mElapsed >= FLARE_DEBUG_DELAY)
        lines += DrawFlareDebug(*block, drawer);
    return lines;
}

// ---- The deviant ----

int32_t cNPCAIDeviantLogic::DrawBlockDebug(const cDeviantBossData& block, const COORD3& boss,
                                           cZoneDebugDrawer& drawer) {
    const tDeviantBossTuning& tuning = gDeviantBossTuning;
    int32_t lines = 0;
    if (tuning.mDeviantShowDebugEffort) {
        char text[48];
        // The buffer holds 47 characters and a terminator; snprintf cuts off a longer text rather
        // than writing past the end.
        std::snprintf(text, sizeof(text), "effort %.1f / %.1f", block.mEffort, tuning.mDeviantEffortMax);
        drawer.DrawText(boss + COORD3(0.0f, DEBUG_TEXT_RAISE, 0.0f), text, DEBUG_TEXT_COLOUR);
    }
    if (tuning.mDeviantShowDebugRanges)
        for (const tSectorZone& sector : block.mSectors)
            lines += sector.DebugDraw(sector.mUnused != 0 ? DEBUG_INSIDE_COLOUR : DEBUG_OUTSIDE_COLOUR, nullptr,
                                      DEBUG_SECTOR_RAISE, drawer);
    // The circle inside which he walks up to his target rather than charging.
    if (tuning.mDeviantDrawMeleeCone)
        lines += DebugDrawCircleZone(CircleAt(boss, tuning.mDeviantMeleeRangeApproach * BOSS_FOOT),
                                     DEBUG_APPROACH_COLOUR, "melee approach", true, drawer);
    // As with the other boss, only zone and circle lines are counted; the effort text adds
    // nothing.
    return lines;
}
