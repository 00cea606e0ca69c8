/*
 * Sorts a target into the circles, the arena or neither, stamps a change of zone with the logic's
 * clock, and draws the same shapes for debugging. UpdateTargetZone writes the zone and the stamp
 * that IsTargetGone and DrawZoneDebug read later, so it has to run first for their answers to
 * follow the target. The two hit listeners do nothing outside the magicians' battle and write the
 * static sMemory, which the instances share; a Reset of one logic therefore clears it for the
 * other as well.
 */
#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"

#include <bit>
#include <cmath>

#include "source/common/ai/battlemanager/battlehighrollers.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"

namespace {

constexpr float TWO_PI_F = 6.2831853f;

// The border counts as inside, and height counts too: with a radius of 5, a point 3 to the side
// and 4 up lies at exactly 5 and is still within.
bool WithinRadius(const COORD3& point, const COORD3& centre, float radius) {
    return (point - centre).Length() <= radius;
}

using bossgeometry::FlatDistance;

// The circle's centre in the world: battle-local through the running battle, as it is without one.
COORD3 CircleCentre(const cBattleInterface* battle, const COORD3& local) {
    return battle != nullptr ? battle->LocalToWorld(local) : local;
}

// The arena's corners, in the battle's node order; fewer than three make no polygon.
int32_t GatherArena(cBattleInterface* battle, const cScene* scene,
                    const cBossNode* (&nodes)[cNPCAIMagicianLogic::MAX_ARENA_NODES]) {
    if (battle == nullptr) return 0;
    cLevelBossNode* found[cNPCAIMagicianLogic::MAX_ARENA_NODES] = {};
    const int32_t count = battle->FindNodes(cNPCAIMagicianLogic::ARENA_NODE_KIND, cNPCAIMagicianLogic::ARENA_NODE_TYPE,
                                            found, cNPCAIMagicianLogic::MAX_ARENA_NODES);
    // The polygon test and the drawing read cBossNode, so a found level node goes through its
    // scene index to reach that form. A zero or negative count skips the loop, and a negative one
    // is answered as 0.
    for (int32_t i = 0; i < count; ++i) nodes[i] = BattleNodeAt(scene, BattleNodeIndexOf(scene, found[i]));
    return count < 0 ? 0 : count;
}

}  // namespace

cNPCAIMagicianLogic::cNPCAIMagicianLogic(cScene* scene) : cNPCAIBossLogic(scene) { cNPCAIMagicianLogic::Reset(); }

void cNPCAIMagicianLogic::Reset() {
    cNPCAIBossLogic::Reset();
    mTargetZone = ZONE_NONE;
    mTargetLocalPosition = COORD3(1.0e20f, 1.0e20f, 1.0e20f);
    // With the clock at 0, TimeSinceZoneChange now answers 100000, so a target not yet seen in a
    // zone counts as gone at once unless the zone duration is longer than that.
    mZoneChangeTime = ZONE_CHANGE_NEVER;
    sMemory = tMagicianMemory();
}

float cNPCAIMagicianLogic::DamageOf(tAIWord damage) {
    // The low 32 bits of the word are the float's bit pattern, not a whole number: 0x3F800000
    // gives 1.0, where a plain numeric cast would give 1065353216.
    return std::bit_cast<float>(static_cast<uint32_t>(static_cast<uintptr_t>(damage)));
}

// ---- The target zone ----

int32_t cNPCAIMagicianLogic::ClassifyTargetZone(const cGameActor* actor) const {
    if (actor == nullptr) return ZONE_NONE;
    cBattleInterface* battle = GetActiveBattle();
    const tMagicianZoneBossTuning& tuning = gMagicianZoneBossTuning;
    const COORD3 position = actor->GetPosition();
    if (WithinRadius(position, CircleCentre(battle, tuning.mZone1Center), tuning.mZone1Radius) ||
        WithinRadius(position, CircleCentre(battle, tuning.mZone1aCenter), tuning.mZone1aRadius))
        return ZONE_CIRCLES;
    // An arena of fewer nodes than the table holds takes the nodes there are.
    const cBossNode* nodes[MAX_ARENA_NODES] = {};
    const int32_t count = GatherArena(battle, GetScene(), nodes);
    return count > 0 && IsPointInNodePolygon(position, nodes, count) ? ZONE_ARENA : ZONE_NONE;
}

void cNPCAIMagicianLogic::UpdateTargetZone(const cGameActor* target) {
    int32_t zone = ZONE_NONE;
    // Without a target the last local position stays as it was; only the zone falls back to
    // ZONE_NONE.
    if (target != nullptr) {
        const cBattleInterface* battle = GetActiveBattle();
        mTargetLocalPosition = battle != nullptr ? battle->WorldToLocal(target->GetPosition()) : target->GetPosition();
        zone = ClassifyTargetZone(target);
    }
    // Leaving here keeps the stamp of the moment the zone was entered. Stamping on each call would
    // hold TimeSinceZoneChange near 0, and IsTargetGone could not come true.
    if (zone == mTargetZone) return;
    mTargetZone = zone;
    mZoneChangeTime = mClock;
}

bool cNPCAIMagicianLogic::IsTargetGone() const {
    return mTargetZone == ZONE_NONE && TimeSinceZoneChange() > gMagicianOneBossTuning.mZoneDuration;
}

// ---- The battle ----

cBattleHighRollers* cNPCAIMagicianLogic::GetMagiciansBattle() const {
    return static_cast<cBattleHighRollers*>(GetActiveBattleWithIndex(BATTLE_MAGICIANS));
}

int32_t cNPCAIMagicianLogic::ForwardToBattle(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType,
                                             tAIWord damage, tAIWord detail) const {
    cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_MAGICIANS);
    if (battle == nullptr) return 0;
    battle->OnBossHitByBoss(attacker, victim, object, hitType, damage, detail);
    return 1;
}

// ---- The listener ----

void cNPCAIMagicianLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                           tAIWord damage, tAIWord detail) {
    if (GetMagiciansBattle() == nullptr) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    // The word carries the actor's pointer. A null one has reached the base's log by now but
    // leaves the last striker alone.
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    if (boss == nullptr) return;
    sMemory.mLastStriker = tActorHandle::Of(boss);
    sMemory.mLastStrikeTime = mClock;
}

void cNPCAIMagicianLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                             float damage, const COORD3* detail) {
    if (GetMagiciansBattle() == nullptr) return;
    AccumulateDamage(attacker, victim, hitType, damage);
    (void)weapon;
    (void)detail;
    // Written as a negation so that a NaN damage is turned away along with zero and negative
    // amounts.
    if (attacker == nullptr || victim == nullptr || !(damage > 0.0f)) return;
    if (FlatDistance(attacker->GetPosition(), victim->GetPosition()) > gMagicianZoneBossTuning.mEngageProximity) return;
    // Compared before the handle is overwritten, or a change could not be seen. Further hits on
    // the same boss renew mEngageTime alone.
    if (sMemory.mEngagedMagician.Get() != victim) sMemory.mEngageChangeTime = mClock;
    sMemory.mEngagedMagician = tActorHandle::Of(victim);
    sMemory.mEngageTime = mClock;
}

// ---- The debug picture ----

int32_t cNPCAIMagicianLogic::DrawZoneDebug(cZoneDebugDrawer& drawer) const {
    if (mClock == 0.0f) return 0;
    cBattleInterface* battle = GetActiveBattle();
    const tMagicianZoneBossTuning& tuning = gMagicianZoneBossTuning;
    const uint32_t circleColour = mTargetZone == ZONE_CIRCLES ? DEBUG_IN_ZONE_COLOUR : DEBUG_OUT_OF_ZONE_COLOUR;
    int32_t lines = 0;
    const struct {
        COORD3 mCentre;
        float mRadius;
    } circles[2] = {{CircleCentre(battle, tuning.mZone1Center), tuning.mZone1Radius},
                    {CircleCentre(battle, tuning.mZone1aCenter), tuning.mZone1aRadius}};
    for (const auto& circle : circles) {
        // This is the point for angle 0, where the sine is 0 and the cosine 1, so segment 1 starts
        // here and segment 12 comes back to it.
        COORD3 previous = circle.mCentre + COORD3(0.0f, 0.0f, circle.mRadius);
        for (int32_t i = 1; i <= DEBUG_CIRCLE_SEGMENTS; ++i) {
            const float angle = TWO_PI_F * static_cast<float>(i) / static_cast<float>(DEBUG_CIRCLE_SEGMENTS);
            const COORD3 point = circle.mCentre + COORD3(std::sin(angle), 0.0f, std::cos(angle)) * circle.mRadius;
            drawer.DrawLine(previous, point, circleColour);
            ++lines;
            // True for i = 3, 6, 9 and 12: a circle takes 12 segments and 4 spokes, and the two
            // circles together add 32 lines.
            if (i % 3 == 0) {
                drawer.DrawLine(point, circle.mCentre, circleColour);
                ++lines;
            }
            previous = point;
        }
    }
    const cBossNode* nodes[MAX_ARENA_NODES] = {};
    const int32_t count = GatherArena(battle, GetScene(), nodes);
    const uint32_t arenaColour = mTargetZone == ZONE_ARENA ? DEBUG_IN_ZONE_COLOUR : DEBUG_OUT_OF_ZONE_COLOUR;
    for (int32_t i = 0; i < count; ++i) {
        const cBossNode* from = nodes[i];
        // The remainder closes the polygon: with three nodes the edges run 0-1, 1-2 and 2-0. A
        // null node drops both edges that touch it.
        const cBossNode* to = nodes[(i + 1) % count];
        if (from == nullptr || to == nullptr) continue;
        drawer.DrawLine(from->mLocation, to->mLocation, arenaColour);
        ++lines;
    }
    return lines;
}

void cNPCAIMagicianLogic::DebugDisplay() {
    cDebugRenderZoneDrawer drawer;
    DrawZoneDebug(drawer);
}
