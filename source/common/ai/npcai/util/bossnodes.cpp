/*
 * Decides whether points and actors lie inside battle zones, distance bands and facing tolerances,
 * and how long ago a boss entered or left a state. The zone tests work on plain coordinates, while
 * the actor tests first fetch position and heading from the actor and then hand them to shared
 * helpers. The per-state tests add a band, an angle or a delay from the statedef table, looked up
 * by the kind of the current state, by a kind given or by the boss type in the character
 * definition. Battle zones and boss state are only read here; the debug functions send lines and
 * labels to a zone drawer.
 */
#include "source/common/ai/npcai/util/bossnodes.h"

#include <cmath>

#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"

namespace {

// Both limits are distances from the base, so below is given as a positive depth. With below 2 and
// above 5, a dy of -1.9 passes while -2 and 5 fail.
bool WithinHeightLimits(float dy, float below, float above) {
    if (below > 0.0f && !(dy > -below)) return false;
    if (above > 0.0f && !(dy < above)) return false;
    return true;
}

// With x as the first argument, heading 0 points along +z and pi/2 along +x. Two points that share
// x and z give 0.
float HeadingTowards(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

const COORD3& PositionOf(const cGameActor& actor) { return actor.GetStatusInfo().GetPosition(); }

// The result points into the actor's own status info and is no copy, so it must not outlive that
// status. A non-null result also proves that the actor is non-null, which callers rely on when
// they dereference it.
const cNPCAIBossStateInfo* BossStateInfoOf(const cGameActor* boss) {
    const cNPCStatusInfo* status = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    return status != nullptr ? &status->mBossStateInfo : nullptr;
}

float SceneSecondsOf(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Guards direct indexing of mExitTimes where no statedef lookup has already rejected the state.
bool IsBossStateSlot(int32_t state) { return state >= 0 && state < NUM_BOSS_STATE_SLOTS; }

}  // namespace

bool tCylinderZone::ContainsPoint(const COORD3& point, float below, float above) const {
    if (!WithinHeightLimits(point.y - mBaseHeight, below, above)) return false;
    const float dx = point.x - mCentreX;
    const float dz = point.z - mCentreZ;
    // Radius 5 with offsets 3 and 4 compares 25 > 25 and is outside. A radius of 0 holds nothing,
    // not even its centre.
    return mRadius * mRadius > dx * dx + dz * dz;
}

bool tSectorZone::ContainsPoint(const COORD3& point, float below, float above) const {
    // Without this, a zero arc would still accept points exactly on the axis, since 0 >= 0 holds
    // in the last test.
    if (!(mArcWidth > 0.0f)) return false;
    if (!WithinHeightLimits(point.y - mBaseHeight, below, above)) return false;
    const float dx = point.x - mCentreX;
    const float dz = point.z - mCentreZ;
    const float d2 = dx * dx + dz * dz;
    if (!(mInnerRadius * mInnerRadius <= d2 && d2 <= mOuterRadius * mOuterRadius)) return false;
    // Heading plus offset can pass pi, so the difference must end up within half a turn before it
    // is compared. With heading 3.0 and offset 0.5 the axis is 3.5; a point at heading -3.0 is 6.5
    // away, or about 0.22 after one turn, so an arc of 0.5 (0.25 to each side) holds it.
    float a = AngleDifference(std::atan2(dx, dz), mHeading + mHeadingOffset);
    if (a < -PI) a += TWO_PI;
    if (a > PI) a -= TWO_PI;
    return mArcWidth * 0.5f >= std::fabs(a);
}

int32_t DebugDrawCircleZone(const tCylinderZone& circle, uint32_t colour, const char* label, bool fine,
                            cZoneDebugDrawer& drawer) {
    if (!(circle.mRadius > 0.0f) || !std::isfinite(circle.mRadius)) return 0;
    const COORD3 centre(circle.mCentreX, circle.mBaseHeight, circle.mCentreZ);
    const int32_t segments = fine ? 12 : 4;
    const float step = fine ? DEBUG_CIRCLE_FINE_STEP : DEBUG_CIRCLE_COARSE_STEP;
    // Angles run as headings do, from +z towards +x, so the coarse form is a square with its
    // corners on the x and z axes.
    const auto point = [&](int32_t k) {
        const float angle = step * static_cast<float>(k);
        return centre + COORD3(std::sin(angle) * circle.mRadius, 0.0f, std::cos(angle) * circle.mRadius);
    };
    // The modulo joins the last segment to point 0 itself, so the ring closes exactly and not at a
    // rounded full turn.
    for (int32_t k = 0; k < segments; ++k) drawer.DrawLine(point(k), point((k + 1) % segments), colour);
    if (label != nullptr) drawer.DrawText(centre, label, colour);
    return segments;
}

int32_t tSectorZone::DebugDraw(uint32_t colour, const char* label, float raise, cZoneDebugDrawer& drawer) const {
    if (!(mOuterRadius > 0.0f) || !std::isfinite(mOuterRadius) || !std::isfinite(mArcWidth)) return 0;
    const COORD3 centre(mCentreX, mBaseHeight + raise, mCentreZ);
    const float start = mHeading + mHeadingOffset - mArcWidth * 0.5f;
    const float arc = std::fmax(mArcWidth, 0.0f);
    // Whole steps, then the shortened last one (an arc of whole steps, to rounding, has none); an arc
    // wider than a turn draws no more than a turn.
    const int32_t steps = static_cast<int32_t>(std::ceil(std::fmin(arc, TWO_PI) / DEBUG_ARC_STEP - 1e-4f));
    // The last index lands on start + arc and not on a multiple of the step, which is what
    // shortens the final step. An arc of 100 degrees gives 4 steps, with points at 0, 30, 60, 90
    // and 100 degrees from the start.
    const auto point = [&](float radius, int32_t k) {
        const float angle = k >= steps ? start + arc : start + DEBUG_ARC_STEP * static_cast<float>(k);
        return centre + COORD3(std::sin(angle) * radius, 0.0f, std::cos(angle) * radius);
    };
    for (const float radius : {mInnerRadius, mOuterRadius})
        for (int32_t k = 0; k < steps; ++k) drawer.DrawLine(point(radius, k), point(radius, k + 1), colour);
    drawer.DrawLine(point(mInnerRadius, 0), point(mOuterRadius, 0), colour);
    drawer.DrawLine(point(mInnerRadius, steps), point(mOuterRadius, steps), colour);
    if (label != nullptr) drawer.DrawText(centre, label, colour);
    // Each of the two arcs takes one line per step and the two straight ends add one each, so 4
    // steps make 10 lines. The label is not counted.
    return 2 * steps + 2;
}

bool IsPointInPolygonXZ(const COORD3& point, const COORD3* corners, int32_t count) {
    if (corners == nullptr || count < 3) return false;
    bool inside = false;
    for (int32_t i = 0; i < count; ++i) {
        const COORD3& a = corners[i];
        const COORD3& b = corners[(i + 1) % count];
        // Each crossing flips the answer, so an odd number means inside, whichever way round the
        // corners run. For the square (0,0), (4,0), (4,4), (0,4) and the point (1,2), only the
        // edge at x = 4 lies on the +x side, so one flip leaves it inside.
        if (EdgeCrossesRayXZ(point, a.x, a.z, b.x, b.z)) inside = !inside;
    }
    return inside;
}

bool IsPointInNodePolygon(const COORD3& point, const cBossNode* const* nodes, int32_t count) {
    // A battle has at most the 128 nodes of its placement file.
    constexpr int32_t MAX_NODES = 128;
    // The upper limit protects the fixed array below. A longer list is refused as a whole, because
    // a polygon cut short would have a different shape.
    if (nodes == nullptr || count < 3 || count > MAX_NODES) return false;
    COORD3 corners[MAX_NODES];
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i] == nullptr) return false;
        corners[i] = nodes[i]->mLocation;
    }
    return IsPointInPolygonXZ(point, corners, count);
}

const cBossNode* FindNearestNode(const COORD3& point, const cBossNode* const* nodes, int32_t count, float minDistance,
                                 float maxDistance) {
    if (nodes == nullptr) return nullptr;
    // The limits are squared once so that the loop needs no square root. Because the band is
    // strict, a minimum of 0 still leaves out a node exactly at the point.
    const float min2 = minDistance * minDistance;
    const float max2 = maxDistance * maxDistance;
    const cBossNode* best = nullptr;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i] == nullptr) continue;
        const COORD3 offset = nodes[i]->mLocation - point;
        const float d2 = Dot(offset, offset);
        if (!(min2 < d2 && d2 < max2)) continue;
        // bestDistance is a squared distance and means nothing until best is set, so the null
        // check has to come first.
        if (best == nullptr || d2 < bestDistance) {
            best = nodes[i];
            bestDistance = d2;
        }
    }
    return best;
}

bool IsHeadingWithin(const cGameActor* actor, float heading, float tolerance) {
    if (actor == nullptr) return false;
    // The limit is inclusive and the sign of the tolerance is ignored, so callers may pass a
    // wrapped, possibly negative angle.
    return std::fabs(AngleDifference(heading, actor->GetHeading())) <= std::fabs(tolerance);
}

bool IsFacingPoint(const cGameActor* actor, const COORD3& point, float tolerance) {
    if (actor == nullptr) return false;
    // When the point shares the actor's x and z the heading towards it is 0, so the answer then
    // depends on whether the actor faces +z.
    return IsHeadingWithin(actor, HeadingTowards(PositionOf(*actor), point), tolerance);
}

bool IsFacingTowards(const cGameActor* actor, const cGameActor* other, float tolerance) {
    if (actor == nullptr || other == nullptr) return false;
    return IsFacingPoint(actor, PositionOf(*other), tolerance);
}

// The 0 for a null actor is also the value for an exact match, so a caller that must tell them
// apart has to check for null itself.
float HeadingDifferenceTo(const cGameActor* actor, const cGameActor* other, float heading) {
    if (actor == nullptr || other == nullptr) return 0.0f;
    return AngleDifference(HeadingTowards(PositionOf(*actor), PositionOf(*other)), heading);
}

// Only actor is checked here because its heading is read at once; HeadingDifferenceTo handles a
// null other.
float HeadingOffsetTo(const cGameActor* actor, const cGameActor* other) {
    if (actor == nullptr) return 0.0f;
    return HeadingDifferenceTo(actor, other, actor->GetHeading());
}

bool IsInDistanceBand(const cGameActor* actor, const cGameActor* other, float minDistance, float maxDistance) {
    if (actor == nullptr || other == nullptr) return false;
    const COORD3& a = PositionOf(*actor);
    const COORD3& b = PositionOf(*other);
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float d2 = dx * dx + dz * dz;
    // For a band of 3 to 5, offsets 3 and 4 give 25 <= 25 and are inside. Squaring drops the sign,
    // so a minimum of -3 would act as 3; StateBandOf clamps its minimum to 0 before it gets here.
    return minDistance * minDistance <= d2 && d2 <= maxDistance * maxDistance;
}

bool IsInDistanceBandAndFacing(const cGameActor* actor, const cGameActor* other, float minDistance, float maxDistance,
                               float tolerance) {
    return IsInDistanceBand(actor, other, minDistance, maxDistance) && IsFacingTowards(actor, other, tolerance);
}

namespace {

// The state's band: min_dist when above 0, max_dist when above that, else no upper bound.
void StateBandOf(const tBossStateDef& def, float* minDistance, float* maxDistance) {
    *minDistance = MaxOf(0.0f, def.mMinDist);
    *maxDistance = def.mMaxDist > *minDistance ? def.mMaxDist : tBossStateDef::NO_DISTANCE_LIMIT;
}

// The kind comes from the state the boss is in now, while GetBossStateDefOf takes it from the
// character definition. The state asked about need not be the current one.
const tBossStateDef* CurrentKindStateDef(const cGameActor* boss, int32_t state) {
    const cNPCAIBossStateInfo* info = BossStateInfoOf(boss);
    if (info == nullptr || info->mCurrentState == nullptr) return nullptr;
    return GetBossStateDef(info->mCurrentState->mKind, state);
}

}  // namespace

bool IsInStateDistanceBand(const cGameActor* boss, const cGameActor* other, int32_t state) {
    const tBossStateDef* def = CurrentKindStateDef(boss, state);
    if (def == nullptr) return false;
    float minDistance = 0.0f, maxDistance = 0.0f;
    StateBandOf(*def, &minDistance, &maxDistance);
    return IsInDistanceBand(boss, other, minDistance, maxDistance);
}

bool IsInStateDistanceBandAndFacing(const cGameActor* boss, const cGameActor* other, int32_t state) {
    const cNPCAIBossStateInfo* info = BossStateInfoOf(boss);
    if (info == nullptr || info->mCurrentState == nullptr) return false;
    return IsInStateDistanceBandAndFacingOfKind(boss, other, info->mCurrentState->mKind, state);
}

bool IsInStateDistanceBandAndFacingOfKind(const cGameActor* boss, const cGameActor* other, int32_t kind,
                                          int32_t state) {
    const tBossStateDef* def = GetBossStateDef(kind, state);
    if (def == nullptr) return false;
    float minDistance = 0.0f, maxDistance = 0.0f;
    StateBandOf(*def, &minDistance, &maxDistance);
    // A null boss or other is caught by the band test. The sign of the wrapped angle does not
    // matter, because IsHeadingWithin takes its absolute value.
    return IsInDistanceBand(boss, other, minDistance, maxDistance) &&
           IsFacingTowards(boss, other, WrapAngle(def->mMaxAngle));
}

// Needs no current state, since the kind comes from the character definition.
const tBossStateDef* GetBossStateDefOf(const cGameActor* actor, int32_t state) {
    const cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return definition != nullptr ? GetBossStateDef(definition->mBossType, state) : nullptr;
}

// A result of 0 can also mean that the state was entered at this very moment; IsInBossState tells
// the two cases apart.
float TimeInBossState(const cGameActor* actor, int32_t state) {
    const cNPCAIBossStateInfo* info = BossStateInfoOf(actor);
    if (info == nullptr || info->mCurrentState == nullptr || info->GetCurrentStateId() != state) return 0.0f;
    return SceneSecondsOf(*actor) - info->mCurrentEnterTime;
}

bool IsInBossState(const cGameActor* actor, int32_t state) {
    const cNPCAIBossStateInfo* info = BossStateInfoOf(actor);
    return info != nullptr && info->mCurrentState != nullptr && info->GetCurrentStateId() == state;
}

bool BossStateDelayElapsed(const cGameActor* boss, int32_t state) {
    const cNPCAIBossStateInfo* info = BossStateInfoOf(boss);
    const cNPCItem* definition = boss != nullptr ? boss->GetCharacterDefinition() : nullptr;
    if (info == nullptr || definition == nullptr) return true;
    const tBossStateDef* def = GetBossStateDef(definition->mBossType, state);
    if (def == nullptr) return true;
    // The statedef check above must stay ahead of this index, since a state outside the table has
    // no statedef. A negative exit time marks a state never left.
    const float left = info->mExitTimes[state];
    if (left < 0.0f || !(def->mMinDelay > 0.0f)) return true;
    // With a delay of 5 and an exit at 100 seconds, the state is still held back at 105 and free
    // just after.
    return SceneSecondsOf(*boss) - left > def->mMinDelay;
}

float TimeSinceBossState(const cGameActor* boss, int32_t state) {
    const cNPCAIBossStateInfo* info = BossStateInfoOf(boss);
    // There is no statedef lookup here to reject a bad state, so the range is checked before
    // mExitTimes is indexed.
    if (info == nullptr || !IsBossStateSlot(state)) return BOSS_STATE_NEVER_LEFT_SECONDS;
    const float left = info->mExitTimes[state];
    if (left < 0.0f) return BOSS_STATE_NEVER_LEFT_SECONDS;
    // A state entered again can still carry the time of an earlier exit, which this line keeps
    // from being counted. The never-left test runs first, so a current state with a negative exit
    // time gives the never-left value and not 0.
    if (info->GetCurrentStateId() == state) return 0.0f;
    return SceneSecondsOf(*boss) - left;
}

bool IsAimedAtPosition(const COORD3& muzzle, const COORD3& aimPoint, const COORD3& position, float missDistance) {
    const COORD3 toAim = aimPoint - muzzle;
    const COORD3 toTarget = position - muzzle;
    const float aimLength = std::sqrt(Dot(toAim, toAim));
    const float targetLength = std::sqrt(Dot(toTarget, toTarget));
    // A zero length has no direction and would divide by zero in the cosine.
    if (!(aimLength > 0.0f) || !(targetLength > 0.0f)) return false;
    // Rounding can carry the dot product of two unit vectors past 1, where acos has no answer.
    const float cosine = ClampF(Dot(toAim, toTarget) / (aimLength * targetLength), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // At a right angle or more the gun points away: tan is infinite or turns negative.
    if (!(angle < PI * 0.5f)) return false;
    const float horizontal = std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z);
    // Turns the angular error into a sideways distance at the target's ground range. At 20 metres,
    // an aim 3 degrees off misses by tan(3 degrees) * 20, about 1.05, which counts as aimed for a
    // miss distance of 1.5.
    const float miss = std::tan(angle) * horizontal;
    return std::isfinite(miss) && miss < missDistance;
}

bool IsBeingAimedAt(const cGameActor* boss, const cGameActor* shooter, float missDistance) {
    if (boss == nullptr || shooter == nullptr) return false;
    const cActorStatusInfo& status = shooter->GetStatusInfo();
    cDynamicProp* held = status.GetHeldProp();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    cGun* gun = extension != nullptr ? extension->AsGun() : nullptr;
    // A shooter with empty hands, or holding a prop that is no gun, ends here.
    if (gun == nullptr) return false;
    if (!IsAimedAtPosition(gun->GetMuzzlePosition(), gun->mShotRay.mAimEnd, PositionOf(*boss), missDistance))
        return false;
    // Either animation set is enough, but only once the gun's line has passed the geometric test.
    return status.IsInAnimStateSet291() || status.IsInAnimStateSet49();
}

bool IsPointInQuadZone(const cMarkedZone* zone, const COORD3& point, bool checkHeight) {
    if (zone == nullptr) return false;
    const bool inside = IsPointInPolygonXZ(point, zone->mPoints, cMarkedZone::NUM_POINTS);
    // Only the first corner's height sets the base, so the heights of the other corners have no
    // effect.
    const float base = zone->mPoints[0].y;
    return inside && (!checkHeight || (base <= point.y && point.y < base + zone->mHeight));
}

bool IsPointInMarkedZone(const cMarkedZone* zone, const COORD3& point, bool checkHeight) {
    if (zone == nullptr) return false;
    if (!zone->IsCircle()) return IsPointInQuadZone(zone, point, checkHeight);
    const float base = zone->mPoints[0].y;
    // The top is inclusive here, unlike in the quad test: with base 10 and height 3, a point at 13
    // is inside a cylinder but outside a quad.
    if (checkHeight && !(base <= point.y && point.y <= base + zone->mHeight)) return false;
    const tCylinderZone cylinder{zone->mPoints[0].x, base, zone->mPoints[0].z, zone->mCircleRadius};
    // Zero limits switch off the cylinder's own strict height test, as the height has already been
    // settled above when it was asked for.
    return cylinder.ContainsPoint(point, 0.0f, 0.0f);
}

int32_t GetGunshipZoneClass(const cBattleGunship& battle, const COORD3& point) {
    // The threshold is in feet and heights are in metres, so a threshold of 10 puts the cut at
    // about -3.05. This must run first, because the safe and barrage tests below ignore height and
    // would otherwise accept points far under the roof.
    if (point.y <= -(gVodevidaBossTuning.mOnRoofThreshold * BOSS_FOOT)) return GUNSHIP_ZONE_OTHER;
    // The first match wins, so the order settles overlaps: a point in both the safe and the
    // barrage zone counts as safe. A null melee zone matches nothing.
    if (IsPointInQuadZone(battle.mMeleeZone, point, true)) return GUNSHIP_ZONE_MELEE;
    if (battle.mSafeZone.ContainsPoint(point, 0.0f, 0.0f)) return GUNSHIP_ZONE_SAFE;
    if (battle.mBarrageZone.ContainsPoint(point, 0.0f, 0.0f)) return GUNSHIP_ZONE_BARRAGE;
    return GUNSHIP_ZONE_OTHER;
}

namespace {

constexpr uint32_t ZONE_BRIGHT = 0xFFFF4040u;
constexpr uint32_t ZONE_DIM = 0xFF808080u;
constexpr uint32_t ZONE_GROUP = 0xFF40A0FFu;
constexpr int32_t CYLINDER_SIDES = 16;

// Draws a single ring of 16 sides, 22.5 degrees each, at the base height; the cylinder's sides and
// top are not shown.
void DrawCylinder(const tCylinderZone& zone, const char* name, uint32_t colour, cZoneDebugDrawer& drawer) {
    const COORD3 centre(zone.mCentreX, zone.mBaseHeight, zone.mCentreZ);
    drawer.DrawText(centre, name, colour);
    for (int32_t i = 0; i < CYLINDER_SIDES; ++i) {
        const float a = TWO_PI * static_cast<float>(i) / CYLINDER_SIDES;
        const float b = TWO_PI * static_cast<float>(i + 1) / CYLINDER_SIDES;
        drawer.DrawLine(centre + COORD3(std::sin(a) * zone.mRadius, 0.0f, std::cos(a) * zone.mRadius),
                        centre + COORD3(std::sin(b) * zone.mRadius, 0.0f, std::cos(b) * zone.mRadius), colour);
    }
}

// Accepts null so that the zone groups can be walked without checking each entry.
void DrawZone(const cMarkedZone* zone, uint32_t colour, cZoneDebugDrawer& drawer) {
    if (zone != nullptr) zone->DebugDraw(colour, drawer);
}

}  // namespace

void DebugDrawBattleZones(const cBattleGunship& battle, const COORD3& localPlayer, cZoneDebugDrawer& drawer) {
    // Uses the same classification as the battle query, so the display follows its precedence: a
    // player in both the safe and the barrage zone lights up only the safe one.
    const int32_t zoneClass = GetGunshipZoneClass(battle, localPlayer);
    const auto colourOf = [&](int32_t c) { return zoneClass == c ? ZONE_BRIGHT : ZONE_DIM; };
    if (tGunshipZoneDebugSwitches::sBarrageZone)
        DrawCylinder(battle.mBarrageZone, "barrage zone", colourOf(GUNSHIP_ZONE_BARRAGE), drawer);
    if (tGunshipZoneDebugSwitches::sSafeZone)
        DrawCylinder(battle.mSafeZone, "safe zone", colourOf(GUNSHIP_ZONE_SAFE), drawer);
    if (tGunshipZoneDebugSwitches::sAllowableZone) {
        // The allowable zone is not one of the classes, so it needs its own test. A battle without
        // one counts as inside, though nothing is drawn for it then.
        const bool inside = battle.mAllowableZone == nullptr || IsPointInQuadZone(battle.mAllowableZone, localPlayer, true);
        DrawZone(battle.mAllowableZone, inside ? ZONE_BRIGHT : ZONE_DIM, drawer);
    }
    if (tGunshipZoneDebugSwitches::sMeleeZone) DrawZone(battle.mMeleeZone, colourOf(GUNSHIP_ZONE_MELEE), drawer);
    if (tGunshipZoneDebugSwitches::sZoneGroups) {
        // Group zones keep one fixed colour, wherever the player stands.
        for (const cMarkedZone* zone : battle.mFirstZoneGroup) DrawZone(zone, ZONE_GROUP, drawer);
        for (const cMarkedZone* zone : battle.mSecondZoneGroup) DrawZone(zone, ZONE_GROUP, drawer);
    }
    if (tGunshipZoneDebugSwitches::sSmallZoneGroup)
        for (const cMarkedZone* zone : battle.mSmallZoneGroup) DrawZone(zone, ZONE_GROUP, drawer);
}

void DebugDrawBattleZones(const cBattleGunship& battle) {
    const cScene* scene = battle.GetScene();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return;
    cDebugRenderZoneDrawer drawer;
    DebugDrawBattleZones(battle, player->GetPosition(), drawer);
}
