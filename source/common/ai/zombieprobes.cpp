// A zombie's probes of the world: ledges ahead, trips, reach, wander points and paths, each run for
// the few zombies its low-frequency pool picks this frame; the results wait in the update info until
// the zombie is picked again.
#include "source/common/ai/zombieprobes.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/pathscheduler/pathscheduler.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// Radians. A random number from 0 to 1 times this gives a wander direction.
constexpr float FULL_TURN = 6.28318530717959f;
// The low-frequency pools the probes run in.
constexpr int32_t POOL_LEDGE_AHEAD = 0;
constexpr int32_t POOL_LEDGE_LINE = 1;
constexpr int32_t POOL_TRIP = 2;
constexpr int32_t POOL_REACH = 3;
constexpr int32_t POOL_WANDER = 4;
// Looters have their own trip pool, so they do not compete with ordinary zombies for the same
// picks.
constexpr int32_t POOL_LOOTER_TRIP = 5;
constexpr int32_t POOL_TARGETS = 6;
// The ledge line.
constexpr float LEDGE_MIN_HEIGHT = 1.75f;
// Measured along the ground; the height difference has its own minimum.
constexpr float LEDGE_MAX_DISTANCE = 5.0f;
constexpr float LEDGE_EYE_HEIGHT = 1.3716166f;
constexpr float LEDGE_TARGET_HEIGHT = 0.65f;
constexpr float LEDGE_RESULT_LIMIT = 0.5f;
// The trip box: one foot larger than the body on every side, swept ahead and down.
constexpr float FOOT = 0.3048037f;
// Together with FOOT this gives the trip box a half width of about 0.55.
constexpr float BODY_HALF_WIDTH = 0.25f;
// The two trip distances are three and ten times FOOT.
constexpr float TRIP_PROBE_DISTANCE = 0.9144111f;
constexpr float TRIP_PROBE_DEPTH = 3.048037f;
// The smallest drop that can trip a zombie whatever its tuning says: the lowest trip band.
constexpr float STEP_LIMIT = 0.17f;
// How far above the feet the trip sweep starts, so that it never starts touching the floor.
constexpr float TRIP_SWEEP_LIFT = 0.05f;
// Reach.
constexpr float REACH_SIDE = 0.27f;
constexpr float REACH_HEIGHT = 1.6002194f;
// Twice REACH_SIDE.
constexpr float REACH_ZOMBIE = 0.54f;
constexpr float REACH_PROP = 0.9144111f;
constexpr float REACH_LOCATION = 1.0f;
constexpr float REACH_BEYOND_MARGIN = 0.6f;
constexpr float REACH_MARGIN_BLOCKED = 0.47f;
// The reach limit for a zombie without a behaviour item to supply its awareness distances.
constexpr float REACH_NO_RECORD = 100.0f;
constexpr uint32_t OBJECT_TYPE_TARGET = 16;
// Wander.
constexpr float WANDER_LIFT = FOOT;
constexpr float DEFAULT_WANDER_RANGE = 3.0f;
// Paths.
constexpr float PATH_NEAR = 0.5f;
constexpr int32_t BODYTYPE_NEVER_PATHS = 24;
constexpr float LINE_GREEN[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float LINE_RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};

cZombieProbeWorld gGameProbeWorld;
// A replacement for the game's own probe world. While it is null, GetZombieProbeWorld returns the
// game's.
cZombieProbeWorld* gProbeWorld = nullptr;

// Without a scene the time is 0.
float Now(const cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

// The squared distance along the ground, with height ignored. Callers compare it with a squared
// limit and so avoid the square root.
float HorizontalSq(const COORD3& a, const COORD3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// Heading 0 points along positive z and a quarter turn along positive x, which matches the
// atan2(x, z) used to get a heading back from a direction.
COORD3 Forward(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }

void DrawProbeLine(const COORD3& from, const COORD3& to, bool clear) {
    if (cDebugRender* debug = GetDebugRender()) debug->DrawLineSimple(from, to, clear ? LINE_GREEN : LINE_RED, 0.0f, 0);
}

// The hit of a world ray as a probe hit; the zombie's own body never counts.
bool FirstHit(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, cRayCastHit* hits, int32_t count,
              tZombieProbeHit* hit) {
    const cPhysicsObject* own = zombie.mPhysicsObject;
    const cPhysicsObject* body = zombie.mPhysicsProxy != nullptr ? nullptr : nullptr;
    (void)body;
    // Starts above 1.0, the end of the ray, so that a hit at the very end is still accepted.
    float best = 2.0f;
    const cRayCastHit* nearest = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // Entries without an object, the zombie's own body and negative fractions are passed over.
        if (hits[i].mObject == nullptr || hits[i].mObject == own || hits[i].mFraction < 0.0f) continue;
        // Hits need not come sorted; the smallest fraction wins, and the first one on a tie.
        if (hits[i].mFraction < best) {
            best = hits[i].mFraction;
            nearest = &hits[i];
        }
    }
    if (nearest == nullptr) return false;
    if (hit != nullptr) {
        hit->mFraction = nearest->mFraction;
        // The point is worked out along the line from the fraction: a ray from height 2 to height
        // -2 with fraction 0.25 gives height 1.
        hit->mPoint = from + (to - from) * nearest->mFraction;
        // Reports the owner of the physics object, which is what ProbeReach compares with the
        // target's object.
        hit->mObject = nearest->mObject->mOwner;
        hit->mObjectType = nearest->mObject->mType;
    }
    return true;
}

}  // namespace

// The world is borrowed, so it must outlive its use here. Passing null goes back to the game's
// own.
void SetZombieProbeWorld(cZombieProbeWorld* world) { gProbeWorld = world; }

bool cZombieProbeWorld::OfferAttractors(cZombieInfo& zombie) {
    cZombieAttractionList* list = GetZombieAttractionList(zombie.GetScene());
    return list != nullptr && list->OfferTargets(&zombie);
}
// Ledge probes share one spacing held by the events manager; without that manager nothing holds
// them back.
bool cZombieProbeWorld::IsLedgeProbeAllowed(const cZombieInfo& zombie) {
    const cZombieEventsManager* events = GetZombieEventsManager(zombie.GetScene());
    return events == nullptr || events->IsLedgeSpacingOver();
}
// Stamps the moment from which the spacing tested by IsLedgeProbeAllowed runs.
void cZombieProbeWorld::NoteLedgeAhead(const cZombieInfo& zombie) {
    if (cZombieEventsManager* events = GetZombieEventsManager(zombie.GetScene())) events->StampLedge();
}
// Returns true while a way exists or is still being searched for. It also returns true when the
// scheduler, the track or the work space is absent, in which case cZombieInfo::RequestPath can lay
// a straight track instead.
bool cZombieProbeWorld::RequestPath(const cZombieInfo& zombie, const COORD3& goal) {
    const cAIManager* ai = zombie.GetScene() != nullptr ? zombie.GetScene()->GetAIManager() : nullptr;
    cPathRequestScheduler* scheduler = ai != nullptr ? ai->GetPathScheduler() : nullptr;
    const tAITarget agent = tAITarget::OfZombie(const_cast<cZombieInfo*>(&zombie));
    tPathRecord* plan = agent.GetTrack();
    cWorkSpace* space = agent.GetWorkSpace();
    if (scheduler == nullptr || plan == nullptr || space == nullptr) return true;
    // A new search is set up only when the goal or the work space differs from the last request.
    // Doing it on each call would keep replacing a search that is still under way.
    if (plan->mRequestedGoal != goal || plan->mWorkSpace != space) {
        // Zombies search the mesh in the normal queue, one search at a time in the shared work space.
        tPathRequest request = DefaultPathRequest();
        request.mProbeType = cPathFinder::MESH_PROBE;
        request.mFlags = tPathRequest::FLAG_INCREMENTAL;
        cPathRequestScheduler::SetPathGoal(*plan, *space, goal, request);
    }
    // Runs on every call, also for an unchanged goal, because following the path is moved on here.
    scheduler->UpdateAgentPathFollow(agent, *plan, *space);
    // A queued job counts as a path although the track has no points yet.
    return plan->mCount > 0 || scheduler->FindJob(*plan) != nullptr;
}

cZombieProbeWorld& GetZombieProbeWorld() { return gProbeWorld != nullptr ? *gProbeWorld : gGameProbeWorld; }

// Gathers up to four hits because the zombie's own body can be among them; FirstHit then picks the
// nearest of the others.
bool cZombieProbeWorld::CastLine(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, tZombieProbeHit* hit) {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cPhysicsObject* filter = factory != nullptr ? factory->GetQueryFilter(QUERY_ACTOR_SIMPLE) : nullptr;
    cRayCastHit hits[4];
    const int32_t count = WorldRayCastAll(filter, from, to, hits, 4);
    return FirstHit(zombie, from, to, hits, count, hit);
}

bool cZombieProbeWorld::CastBox(const cZombieInfo& zombie, const COORD3& from, const COORD3& to,
                                const COORD3& halfExtents, tZombieProbeHit* hit) {
    cZombieManager* manager = zombie.GetScene() != nullptr ? zombie.GetScene()->GetZombieManager() : nullptr;
    cZombieAabbPhantom* phantom = manager != nullptr ? manager->GetAabbPhantom() : nullptr;
    // Without a phantom there is nothing to sweep with, and the answer is the same as for no hit.
    if (phantom == nullptr || phantom->GetPhantom() == nullptr) return false;
    // The box as its four lower corners and its centre, each swept along the way.
    cPhysicsPhantomObject view;
    view.mPhantom = phantom->GetPhantom();
    // Entry 0 is the centre and the others are the corners. All five rays start at the bottom of
    // the box, since the offset takes the half height off.
    const float sx[5] = {0.0f, -halfExtents.x, halfExtents.x, -halfExtents.x, halfExtents.x};
    const float sz[5] = {0.0f, -halfExtents.z, -halfExtents.z, halfExtents.z, halfExtents.z};
    tShapeCastRay rays[5];
    cRayCastHit hits[5];
    for (int32_t i = 0; i < 5; ++i) {
        const COORD3 offset(sx[i], -halfExtents.y, sz[i]);
        rays[i].mFrom = from + offset;
        rays[i].mTo = to + offset;
    }
    WorldShapeCast(&view, rays, hits, 5, false);
    // The view only borrows the manager's phantom, so the pointer is taken out before the view
    // goes out of scope.
    view.mPhantom = nullptr;
    // The line passed on is that of the box's centre. The reported point therefore lies on the
    // centre's path at the hit's fraction, not at the corner that touched.
    return FirstHit(zombie, from, to, hits, 5, hit);
}

// Runs the manager's phantom as a ledge detector for this zombie and copies the answer into the
// probe's own form. Without a phantom or a result to fill it returns false and writes nothing.
bool cZombieProbeWorld::FindLedge(const cZombieInfo& zombie, const COORD3& facing, tZombieLedgeResult* result) {
    cZombieManager* manager = zombie.GetScene() != nullptr ? zombie.GetScene()->GetZombieManager() : nullptr;
    cZombieAabbPhantom* phantom = manager != nullptr ? manager->GetAabbPhantom() : nullptr;
    if (phantom == nullptr || phantom->GetPhantom() == nullptr || result == nullptr) return false;
    tLedgeAgent agent;
    agent.mKind = tLedgeAgent::KIND_ZOMBIE;
    agent.mPosition = zombie.GetPosition();
    agent.mScene = zombie.GetScene();
    tLedgeResult ledge;
    phantom->FindLedge(agent, facing, ledge);
    // Counts probes that were really run; the early return above does not reach this.
    manager->CountLedgeProbe();
    // The probe's "result value" is how high the ledge stands over the zombie's feet: only a low ledge
    // with a drop behind it is one a walking zombie steps off.
    result->mFound = ledge.mValid != 0;
    result->mDrop = ledge.mSideDrops;
    result->mValue = ledge.mClimbHeight;
    result->mFacing = ledge.mFacing;
    result->mHeight = ledge.mTopHeight;
    return result->mFound;
}

bool cZombieProbeWorld::IsPick(int32_t pool, const cZombieInfo& zombie) {
    return GetZombieHitServices().IsLowFrequencyPick(zombie, pool);
}

float cZombieProbeWorld::RandomUnit() { return GetZombieHitServices().RandomFloat(1.0f); }

// The factor is 1.0, which changes nothing, unless the actor has NPC status with its multiplier
// switched on.
float cZombieProbeWorld::GetNoiseFactor(const cGameActor* actor) {
    const cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr && npc->mNoiseMultiplierOn ? npc->mNoiseMultiplier : 1.0f;
}

bool cZombieProbeWorld::IsZombifiedSurvivor(const cGameActor* actor) {
    const cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr && npc->mZombified;
}

// No scene, AI manager or theme manager means no reduction.
float cZombieProbeWorld::GetAttractionReduction(const cZombieInfo& zombie) {
    const cScene* scene = zombie.GetScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    return themes != nullptr ? themes->GetTotalBonus180() : 0.0f;
}

// ---- The probes ----

float cZombieInfo::GetTripChance(float drop, float low, float high) {
    // Tuning with its heights the wrong way round (or equal) trips at the low height, never divides.
    if (!(high > low)) return drop >= low ? 1.0f : 0.0f;
    // Rises evenly between the two heights: with low 0.2 and high 1.0 a drop of 0.6 gives a chance
    // of 0.5. Drops outside the band are held at 0 or 1.
    return std::clamp((drop - low) / (high - low), 0.0f, 1.0f);
}

// Looks along a line from the zombie's eyes to a point above a target that stands well over it,
// and records whether something is in the way and how far off. When the zombie is not picked, or
// the target is too low or too far, the last result stays in place.
void cZombieInfo::ProbeLedge() {
    if (mUpdateInfo == nullptr) return;
    cZombieProbeWorld& world = GetZombieProbeWorld();
    if (!world.IsPick(POOL_LEDGE_LINE, *this)) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    if (target == nullptr) return;
    const COORD3 position = GetPosition();
    const COORD3 goal = GetTargetPosition(*target);
    if (!(goal.y - position.y > LEDGE_MIN_HEIGHT) || HorizontalSq(position, goal) > LEDGE_MAX_DISTANCE * LEDGE_MAX_DISTANCE)
        return;
    const COORD3 from = position + COORD3(0.0f, LEDGE_EYE_HEIGHT, 0.0f);
    const COORD3 to = goal + COORD3(0.0f, LEDGE_TARGET_HEIGHT, 0.0f);
    tZombieProbeHit hit;
    const bool blocked = world.CastLine(*this, from, to, &hit);
    if (blocked) {
        info.mProbeStatus |= tZombieUpdateInfo::PROBE_LEDGE_BLOCKED;
        // The distance is taken along the ground from the zombie's feet, not along the sloping
        // line.
        info.mLedgeBlockedDistance = std::sqrt(HorizontalSq(position, hit.mPoint));
    } else {
        // The complement is computed as an int, so it is cast back to the width of the status
        // byte.
        info.mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_LEDGE_BLOCKED);
        info.mLedgeBlockedDistance = 0.0f;
    }
    if (gConfig.draw_edge_detector_lines) DrawProbeLine(from, blocked ? hit.mPoint : to, !blocked);
}

// Two separate probes: one for a ledge to step off and one for a drop to trip over. Each waits for
// its own pool, so one can be refreshed while the other keeps its last result.
void cZombieInfo::ProbeGroundAhead() {
    if (mUpdateInfo == nullptr || GetState() == 22) return;
    cZombieProbeWorld& world = GetZombieProbeWorld();
    tZombieUpdateInfo& info = *mUpdateInfo;
    const COORD3 position = GetPosition();
    const COORD3 forward = Forward(mHeading);
    // The ledge ahead.
    if (!IsLooter() && world.IsPick(POOL_LEDGE_AHEAD, *this) && world.IsLedgeProbeAllowed(*this) &&
        mPhysicsProxy != nullptr) {
        tZombieLedgeResult ledge;
        const bool found = world.FindLedge(*this, forward, &ledge) && ledge.mFound;
        if (found) {
            // Heading and height are stored for any ledge found, even one that does not raise the
            // flag below. If the trip probe also runs in this call, it overwrites the heading.
            info.mLookAheadHeading = ledge.mFacing;
            info.mHeightDifference = ledge.mHeight - GetBodyPosition().y;
        }
        // The flag needs a ledge, a drop at its side and a height under 0.5. Only then is the
        // shared spacing started.
        if (found && ledge.mDrop && ledge.mValue < LEDGE_RESULT_LIMIT) {
            info.mProbeStatus |= tZombieUpdateInfo::PROBE_LEDGE_AHEAD;
            world.NoteLedgeAhead(*this);
        } else {
            info.mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_LEDGE_AHEAD);
        }
    }
    // The trip ahead.
    if (!world.IsPick(IsLooter() ? POOL_LOOTER_TRIP : POOL_TRIP, *this)) return;
    // Without a behaviour item both heights are 0, and GetTripChance then gives 1 for any drop of
    // 0 or more. STEP_LIMIT alone then keeps small drops from tripping the zombie.
    const float low = mBehaviourItem != nullptr ? mBehaviourItem->mHeightZeroChanceTripping : 0.0f;
    const float high = mBehaviourItem != nullptr ? mBehaviourItem->mHeightOneChanceTripping : 0.0f;
    const COORD3 half(BODY_HALF_WIDTH + FOOT, FOOT, BODY_HALF_WIDTH + FOOT);
    const COORD3 ahead = position + forward * TRIP_PROBE_DISTANCE + COORD3(0.0f, FOOT, 0.0f);
    // Ends the sweep ten FOOT below the zombie's position; the extra FOOT makes up for the raised
    // start.
    const COORD3 below = ahead - COORD3(0.0f, TRIP_PROBE_DEPTH + FOOT, 0.0f);
    tZombieProbeHit hit;
    // The box's bottom starts at the feet: for a zombie standing right on its floor the sweep would
    // start touching it, and a sweep reports nothing it starts in, so the floor would read as a drop
    // and the zombie trip on flat ground. The sweep starts a little higher.
    const bool ground = world.CastBox(*this, ahead + COORD3(0.0f, TRIP_SWEEP_LIFT, 0.0f), below, half, &hit);
    // When the sweep finds no ground, the full probe depth stands for the drop.
    const float drop = ground ? position.y - hit.mPoint.y : TRIP_PROBE_DEPTH;
    // A drop within the larger of the two limits rules a trip out before any chance is drawn.
    const bool mayTrip = !ground || drop > std::max(low, STEP_LIMIT);
    info.mStepHeight = drop;
    info.mStepDirection = mHeading;
    // Cleared first, because each pick decides afresh; a trip from an earlier pick must not
    // linger.
    info.mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_TRIP);
    // Missing ground or the plotting option trips the zombie without a random draw. Otherwise a
    // draw below the chance does: at a chance of 0.5, a draw of 0.3 trips and 0.7 does not.
    if (mayTrip && (gConfig.zombie_plot_tripping_test || !ground || world.RandomUnit() < GetTripChance(drop, low, high)))
        info.mProbeStatus |= tZombieUpdateInfo::PROBE_TRIP;
    if (gConfig.zombie_plot_tripping_test) DrawProbeLine(ahead, ground ? hit.mPoint : below, !mayTrip);
    info.mLookAheadHeading = mHeading;
    if (IsLooter() && (info.mProbeStatus & tZombieUpdateInfo::PROBE_TRIP) != 0) {
        // A tripping looter heads for where it lands.
        const COORD3 farther = position + forward * (2.0f * TRIP_PROBE_DISTANCE) + COORD3(0.0f, FOOT, 0.0f);
        tZombieProbeHit landing;
        // A second sweep, twice as far ahead, looks for the landing place. If it finds none, or
        // one with no sideways offset, the zombie's own heading set above stays.
        if (world.CastBox(*this, farther, farther - COORD3(0.0f, TRIP_PROBE_DEPTH + FOOT, 0.0f), half, &landing)) {
            const COORD3 to = landing.mPoint - position;
            if (to.x != 0.0f || to.z != 0.0f) info.mLookAheadHeading = std::atan2(to.x, to.z);
        }
    }
}

// Decides whether the zombie can walk straight to its current target. Close targets pass at once,
// those beyond the awareness distance fail at once, and only those in between cost two rays.
void cZombieInfo::ProbeReach() {
    if (mUpdateInfo == nullptr) return;
    cZombieProbeWorld& world = GetZombieProbeWorld();
    if (!world.IsPick(POOL_REACH, *this)) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    if (target == nullptr) return;
    // A prop that nobody holds and that is not attached counts as reachable at any distance. A
    // held or attached one goes through the tests below.
    if (target->mKind == tZombieTarget::KIND_PROP && target->mObject != nullptr &&
        !static_cast<const cDynamicProp*>(target->mObject)->IsHeldOrAttached()) {
        info.mReachable = true;
        info.mReachMargin = 0.0f;
        return;
    }
    info.mReachable = false;
    // The location radius is the starting value; the other target kinds replace it with their own.
    float radius = REACH_LOCATION;
    if (target->mKind == tZombieTarget::KIND_ACTOR) radius = ACTOR_PROXY_RADIUS + REACH_SIDE;
    if (target->mKind == tZombieTarget::KIND_ZOMBIE) radius = REACH_ZOMBIE;
    if (target->mKind == tZombieTarget::KIND_PROP) radius = REACH_PROP;
    const COORD3 position = GetPosition();
    const COORD3 goal = GetTargetPosition(*target);
    const float distanceSq = HorizontalSq(position, goal);
    float limit = REACH_NO_RECORD;
    if (mBehaviourItem != nullptr)
        limit = std::max(mBehaviourItem->mAwareOfActorToPursueHearingDistance, mBehaviourItem->mAwareOfActorToPursueLOSDistance);
    bool reachable = false;
    // The target is already within touching distance, so no ray is cast.
    if (distanceSq <= radius * radius) {
        reachable = true;
    } else if (distanceSq <= limit * limit) {
        const COORD3 along = goal - position;
        const float length = std::sqrt(along.x * along.x + along.z * along.z);
        // The ground direction turned by a quarter: a target along positive z gives a side along
        // positive x.
        const COORD3 side = length > 0.0f ? COORD3(along.z / length, 0.0f, -along.x / length) : COORD3(1.0f, 0.0f, 0.0f);
        reachable = true;
        // The rays start 0.27 to either side and meet over the goal, which gives the zombie's
        // width some say. One blocked ray is enough to make the target unreachable.
        for (float offset : {-REACH_SIDE, REACH_SIDE}) {
            const COORD3 from = position + side * offset + COORD3(0.0f, REACH_HEIGHT, 0.0f);
            // The ray stays level at the zombie's height, so the target's own height plays no
            // part.
            const COORD3 to(goal.x, from.y, goal.z);
            tZombieProbeHit hit;
            bool clear = !world.CastLine(*this, from, to, &hit);
            if (!clear) {
                // The null test matters for targets without an object: a hit without an owner
                // would otherwise match them.
                const bool onTarget = (hit.mObject != nullptr && hit.mObject == target->mObject) ||
                                      hit.mObjectType == OBJECT_TYPE_TARGET;
                const float hitDistance = std::sqrt(HorizontalSq(from, hit.mPoint));
                // The margin comes from the previous run and makes the result slow to flip. After
                // a reachable result it is 0, so a hit 0.8 away is beyond 0.6 and ignored; after a
                // blocked one it is 0.47, so the same hit falls short of 1.07 and still blocks.
                clear = onTarget || hitDistance > info.mReachMargin + REACH_BEYOND_MARGIN;
            }
            if (gConfig.zombie_plot_reachability_test) DrawProbeLine(from, clear ? to : hit.mPoint, clear);
            reachable = reachable && clear;
        }
    }
    info.mReachable = reachable;
    info.mReachMargin = reachable ? 0.0f : REACH_MARGIN_BLOCKED;
}

// Picks a random point around the zombie and keeps it if a line to it is clear. A blocked try
// changes nothing, so the earlier wander target stays until a later pick succeeds.
void cZombieInfo::ProbeWanderTarget() {
    if (mUpdateInfo == nullptr || GetState() == 12) return;
    cZombieProbeWorld& world = GetZombieProbeWorld();
    if (!world.IsPick(POOL_WANDER, *this)) return;
    const float maxRange = mBehaviourItem != nullptr ? mBehaviourItem->mRangeWander : DEFAULT_WANDER_RANGE;
    // Points closer than half the range are not chosen. With a range of 3.0 the distance lies
    // between 1.5 and 3.0, and a draw of 0.5 gives 2.25.
    const float minRange = 0.5f * maxRange;
    const float direction = world.RandomUnit() * FULL_TURN;
    const float distance = minRange + world.RandomUnit() * (maxRange - minRange);
    const COORD3 position = GetPosition();
    const COORD3 point = position + Forward(direction) * distance;
    // The line is raised by one FOOT so that it does not run along the floor; the stored point is
    // not raised.
    const COORD3 lift(0.0f, WANDER_LIFT, 0.0f);
    tZombieProbeHit hit;
    const bool blocked = world.CastLine(*this, position + lift, point + lift, &hit);
    if (!blocked) {
        mUpdateInfo->mWanderTarget = point;
        mUpdateInfo->mHasWanderTarget = true;
    }
    if (gConfig.zombie_plot_reachability_test) DrawProbeLine(position + lift, point + lift, !blocked);
}

// Keeps the path of a mercenary or looter up to date and writes whether its target can be reached.
// Other zombies leave at once, since ProbeReach answers that for them.
void cZombieInfo::RequestPath() {
    if (mUpdateInfo == nullptr || !IsMercenaryOrLooter()) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    if (target == nullptr) return;
    // This body type is marked unreachable whatever its target, and no search is started.
    if (mBodyType == BODYTYPE_NEVER_PATHS) {
        info.mReachable = false;
        return;
    }
    const int32_t state = GetState();
    // In these states the zombie walks to its patrol point, though it still needs a current target
    // to get this far.
    const bool patrol = state == 27 || state == 40 || state == 43 || state == 50 || state == 51;
    const COORD3 goal = patrol ? info.mPatrolPoint : GetTargetPosition(*target);
    const bool standing = state == 26 || state == 30 || state == 34 || state == 42;
    // A zombie in a standing state, or within 0.5 of its goal, needs no path and counts as having
    // arrived.
    if (standing || HorizontalSq(GetPosition(), goal) <= PATH_NEAR * PATH_NEAR) {
        info.mPathRequested = false;
        info.mReachable = true;
        return;
    }
    const bool path = GetZombieProbeWorld().RequestPath(*this, goal);
    // A world without the scheduler (it keeps no work space in the track) leaves the straight track
    // to the goal.
    if (path && info.mPathTrack.mWorkSpace == nullptr && (info.mPathTrack.mCount == 0 || info.mPathTrack.mEnd != goal)) {
        info.mPathTrack.Clear();
        info.mPathTrack.AddPoint(GetPosition());
        info.mPathTrack.AddPoint(goal);
        // Point 0 is where the zombie stands now, so following starts at point 1, the goal.
        info.mPathTrack.mCursor = 1;
    }
    info.mPathRequested = true;
    // A path to the patrol point says nothing about the target, so a patrolling zombie never
    // reports it as reachable.
    info.mReachable = path && !patrol;
    // The time a way was last found: a looter that has found none for a while gives up and taunts.
    if (path) info.mPathRequestTime = Now(mScene);
}

// Runs the probes in a fixed order: targets first, then those probes that suit the kind of zombie.
// ProbeLedge and ProbeWanderTarget are not run from here.
void cZombieInfo::UpdateProbes(float dt) {
    (void)dt;
    if (mUpdateInfo == nullptr) return;
    // Targets whose objects went away since the last frame go first.
    ResolveTargets();
    cZombieProbeWorld& world = GetZombieProbeWorld();
    if (!IsMercenaryOrLooter()) {
        // Ordinary zombies review their targets only when picked, while mercenaries and looters
        // refresh their hearing on every call.
        if (world.IsPick(POOL_TARGETS, *this)) {
            // A zombie that has forgotten every target looks for the attractors again.
            if (mUpdateInfo->mNumTargets <= 0) world.OfferAttractors(*this);
            // Sorting follows the offer, so attractors taken up in this call are already ranked in
            // it.
            SortTargets();
            UpdateTargetInView();
            UpdateTargetHeard();
        }
    } else {
        UpdateTargetHeard();
    }
    // Asked only now because the steps above can drop or change the current target.
    if (mUpdateInfo->GetCurrentTarget() == nullptr) return;
    // Looters need both a path and a look at the ground, body types 23 to 26 only a path, and the
    // rest the ground and a straight reach.
    if (IsLooter()) {
        RequestPath();
        ProbeGroundAhead();
    } else if (IsBodyType23To26()) {
        RequestPath();
    } else {
        ProbeGroundAhead();
        ProbeReach();
    }
}
