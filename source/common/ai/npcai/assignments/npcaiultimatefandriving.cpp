// The ultimate fan's riding and his arena: the rider inputs and the primitives that set them, the six
// obstacle probes, steering towards a point with the obstacle manoeuvres, the arena's zones, forbidden
// areas and paths with the choice of path and its upkeep, the stuck check and the bike kept in bounds.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

using Logic = cNPCAIUltimateFanLogic;
using Data = cNPCAIUltimateFanStateData;

// Radians in one degree; the angle constants multiplied by it are written in degrees.
constexpr float DEGREES = 0.017453294f;
// The upward tilt of probes 1 to 4: over the 7 units of a probe it rises about 1.2, so level
// ground ahead does not read as an obstacle. Probes 5 and 6 stay level.
constexpr float PROBE_PITCH = 10.0f * DEGREES;
constexpr float PROBE_SIDE = 20.0f * DEGREES;
// Measured from the bike's heading, not from its tail, so the two rear side probes point almost
// straight sideways and a little forward.
constexpr float PROBE_REAR_SIDE = 75.0f * DEGREES;
constexpr float PROBE_RADIUS = 0.15240185f;
constexpr float PROBE_LENGTH = 7.0f;
constexpr float FAR_BEARING = 1.3089969f;         // 75 degrees
constexpr float DEAD_AHEAD = 0.034906585f;        // 2 degrees
constexpr float PROPORTIONAL_BAND = 0.43633232f;  // 25 degrees
// Steering per radian of bearing: 10 degrees (0.1745) gives about 0.44 of full lock. The band ends
// at 25 degrees, so its last 2.5 degrees are already clamped to full lock.
constexpr float PROPORTIONAL_GAIN = 2.546479f;    // full lock at 22.5 degrees
// Squared flat distance, so 6 units. Closer than that DriveTo uses full lock instead of
// proportional steering.
constexpr float PROPORTIONAL_MIN_DISTANCE_SQ = 36.0f;
// Two thresholds on a probe's distance, in units: above 2.5 the way counts as free, above 1.0 it
// is merely open, enough for a slow turn or for backing off.
constexpr float PROBE_FREE = 2.5f;
constexpr float PROBE_OPEN = 1.0f;
constexpr float IDLE_STOP_KMH = 5.0f;
constexpr float WHEELIE_BELOW_KMH = 15.0f;
constexpr float CHARGE_LINE_RAISE = 0.8f;
constexpr float CHARGE_LINE_LEVEL = 1.0f;
constexpr float CLEAR_LINE_RAISE = 0.2f;
constexpr float DIRECTION_EPSILON = 1e-20f;
// Stands for a path that has no point to measure. It is larger than a real distance in the arena,
// so such a path loses the nearest comparisons.
constexpr float NO_POINT_DISTANCE_SQ = 1e20f;
constexpr float SIDE_PATH_MARGIN = 1.0f;
// Squared as well: a path point counts as reached within 3 units, and the one below as far beyond
// 6 units.
constexpr float REACHED_DISTANCE_SQ = 9.0f;
constexpr float FAR_POINT_DISTANCE_SQ = 36.0f;
constexpr float FACING_ANGLE = 0.2617994f;    // 15 degrees
constexpr float ALIGNED_ANGLE = 0.34906587f;  // 20 degrees
constexpr float STUCK_MOVE = 1.0f;
constexpr float STUCK_TURN = 0.43633232f;  // 25 degrees
constexpr float ARENA_TOP = 2.5f;
constexpr float ARENA_BOTTOM = -1.5f;
constexpr float GROUND_PROBE_HEIGHT = 1.2f;
constexpr float GROUND_PROBE_RADIUS = 1.1f;
constexpr float GROUND_PROBE_DEPTH = 160.0f;
constexpr float GROUND_CLEARANCE = 0.7f;
// World x limits that ZoneOf uses for positions outside the zone polygons.
constexpr float ZONE_FAR_WEST = -250.0f;
constexpr float ZONE_WEST = -110.0f;
constexpr uint32_t CHARGE_LINE_CLEAR_COLOUR = 0xFF40FF40u;
constexpr uint32_t CHARGE_LINE_BLOCKED_COLOUR = 0xFFFF4040u;

using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingFromTo;
using bossgeometry::Raised;

bool IsFinite(const COORD3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The record of that index when it holds a path; none for an index outside the records read.
const tPatrolPathRecord* PathAt(const Logic& logic, int32_t index) {
    // A record that was read but bound to no level path still takes up an index, so a valid index
    // can also give null here and callers have to check.
    if (index < 0 || index >= logic.mPathCount || index >= Logic::NUM_PATHS) return nullptr;
    return logic.mPaths[index].GetPath() != nullptr ? &logic.mPaths[index] : nullptr;
}

tPatrolPathRecord* PathAt(Logic& logic, int32_t index) {
    // Casting const away is sound because this overload is only reached with a logic that is not
    // const itself.
    return const_cast<tPatrolPathRecord*>(PathAt(static_cast<const Logic&>(logic), index));
}

int32_t PathTypeAt(const Logic& logic, int32_t index) {
    const tPatrolPathRecord* record = PathAt(logic, index);
    return record != nullptr ? record->GetPath()->mPathType : -1;
}

// An index without a path gives the huge distance rather than an error, so callers can compare
// candidates without checking them first.
float NearestDistanceSqAt(const Logic& logic, int32_t index, const COORD3& point) {
    const tPatrolPathRecord* record = PathAt(logic, index);
    return record != nullptr ? logic.NearestPointDistanceSq(*record, point) : NO_POINT_DISTANCE_SQ;
}

// The polygon from the positions, at most its 64 points, and their mean height; a position that is no
// number is left out.
void FillPolygon(tFanPolygon& polygon, const COORD3* points, int32_t count) {
    // The points keep the order they come in, and consecutive ones form the edges, so the order of
    // the source list decides the outline.
    polygon.Clear();
    float heights = 0.0f;
    for (int32_t i = 0; i < count && polygon.mCount < tFanPolygon::MAX_POINTS; ++i) {
        // Dropping a position joins its two neighbours directly and keeps the bad number out of
        // the mean height.
        if (!IsFinite(points[i])) continue;
        polygon.mPoints[polygon.mCount][0] = points[i].x;
        polygon.mPoints[polygon.mCount][1] = points[i].z;
        heights += points[i].y;
        ++polygon.mCount;
    }
    // The divisor is at least 1, so a polygon left without points gets height 0 instead of a
    // division by zero.
    polygon.mAverageHeight = heights / static_cast<float>(std::max(polygon.mCount, 1));
}

}  // namespace

// ---- The record's probes ----

void Data::ProbeRay(int32_t index, COORD3* origin, COORD3* direction) const {
    // Builds the ray from the pose held in the record, not from the live body. Heading 0 looks
    // along +z and grows towards +x: probe 3 at heading 0 points to about (0.34, 0.17, 0.93).
    // Probes 2 and 3 lie 20 degrees to the lower and higher heading side, 5 and 6 do the reverse
    // at the rear, with 5 on the higher side. Either output may be null.
    const float h = mBike.mHeading;
    float heading = h, pitch = PROBE_PITCH;
    COORD3 from = mBike.mFront;
    switch (index) {
        case 1: break;
        case 2: heading = h - PROBE_SIDE; break;
        case 3: heading = h + PROBE_SIDE; break;
        case 4:
            from = mBike.mRear;
            heading = h + PI;
            break;
        case 5:
            from = mBike.mRear;
            heading = h + PROBE_REAR_SIDE;
            pitch = 0.0f;
            break;
        case 6:
            from = mBike.mRear;
            heading = h - PROBE_REAR_SIDE;
            pitch = 0.0f;
            break;
        default:
            // An unknown index gives a ray without length from the bike's position, so the outputs
            // are set in every case.
            if (origin != nullptr) *origin = mBike.mPosition;
            if (direction != nullptr) *direction = COORD3(0.0f, 0.0f, 0.0f);
            return;
    }
    if (origin != nullptr) *origin = from;
    if (direction != nullptr)
        *direction = COORD3(std::cos(pitch) * std::sin(heading), std::sin(pitch), std::cos(pitch) * std::cos(heading));
}

// ---- The primitives ----

void Logic::BikeIdle(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Full brake until the bike is below 5 km/h, then the rest of the speed is removed outright
    // and the brake let go. Brake without throttle is also the input BikeReverse sends, so it is
    // not held on a standing bike.
    float brake = 1.0f;
    if (GetBikeSpeedKmh() < IDLE_STOP_KMH) {
        SetBikeVelocity(COORD3(0.0f, 0.0f, 0.0f));
        brake = 0.0f;
    }
    // The four inputs are throttle, brake, steering and wheelie, in that order, here and in the
    // other primitives.
    SetRiderInputs({0.0f, brake, 0.0f, 0.0f});
    // The stop animation plays only while a variant is chosen; otherwise a standing fan keeps the
    // riding pose.
    const bool show = mStateInfo != nullptr && mStateInfo->mChosenVariant != VARIANT_NONE;
    RequestAnimState(command, show ? ANIM_STOP : ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_IDLE;
}

void Logic::BikeReverse(cGameActor* actor, tActorCommand* command, float brake, float steering) {
    (void)actor;
    // Reversing has no input of its own: it is the brake with zero throttle, and the brake value
    // sets how hard the bike backs up.
    SetRiderInputs({0.0f, brake, steering, 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_REVERSE;
}

void Logic::BikeDrive(cGameActor* actor, tActorCommand* command, float throttle, float steering, bool wheelie) {
    (void)actor;
    SetRiderInputs({throttle, 0.0f, steering, wheelie ? gUltimateFanBossTuning.mWheelieY : 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_FORWARD;
}

void Logic::BikeDonut(cGameActor* actor, tActorCommand* command, float direction, bool wheelie) {
    (void)actor;
    const bool negative = direction < 0.0f;
    // Throttle and brake together at full lock make the bike spin. Only the sign of the direction
    // matters, and 0 counts as positive.
    SetRiderInputs({1.0f, 1.0f, negative ? -1.0f : 1.0f, wheelie ? 1.0f : 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = negative ? Data::DRIVE_DONUT_LEFT : Data::DRIVE_DONUT_RIGHT;
}

// Pushes the bike sideways towards the point, on top of the steering input. The impulse has no
// part along the bike's forward axis, so it neither speeds it up nor brakes it.
void Logic::ApplySteeringBoost(const COORD3& point, float scale) {
    const cVehicle* bike = GetBike();
    cDynamicProp* prop = GetBikeProp();
    cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
    // A value that is no number would spoil the physics body's velocity, so the inputs are checked
    // here and the finished impulse once more before it is applied.
    if (bike == nullptr || body == nullptr || !IsFinite(point) || !std::isfinite(scale)) return;
    COORD3 d = point - GetBikePosition();
    // The length is held above a tiny value, so a point exactly at the bike gives a zero
    // direction, and with it no impulse, instead of a division by zero.
    d = d * (1.0f / std::max(d.Length(), DIRECTION_EPSILON));
    COORD3 f = bike->GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    f = f * (1.0f / std::max(f.Length(), DIRECTION_EPSILON));
    // The horizontal axis at right angles to the bike's forward, on the side of decreasing
    // heading.
    const COORD3 s(-f.z, 0.0f, f.x);
    // The strength comes from one of two tuning values, depending on whether the target is in a
    // vehicle.
    const bool rides = mTarget != nullptr && mTarget->GetStatusInfo().GetVehicle() != nullptr;
    const float boost =
        rides ? gUltimateFanBossTuning.mUfBikeSteeringBoostIv : gUltimateFanBossTuning.mUfBikeSteeringBoostOf;
    // The share of the direction along the side axis scales the push and gives its sign, so it
    // goes to the side the point is on: nothing for a point dead ahead, half for one 30 degrees
    // off, all for one square to the side.
    const COORD3 impulse = s * (Dot(d, s) * boost * scale);
    if (IsFinite(impulse)) body->ApplyLinearImpulse(impulse);
}

// ---- Bearings and probes ----

float Logic::BearingTo(const COORD3& point) const {
    // The signed angle from the bike's heading to the point. A result that is no number becomes 0,
    // which DriveTo takes as dead ahead.
    const float bearing = AngleDifference(HeadingFromTo(GetBikePosition(), point), GetBikeHeading());
    return std::isfinite(bearing) ? bearing : 0.0f;
}

float Logic::BearingToTarget() const { return BearingTo(TargetPosition()); }

// Refreshes the distances and the best probe that DriveTo decides by, so it has to run before
// DriveTo in a frame for the steering to see the current surroundings.
void Logic::UpdateProbes(cGameActor* actor) {
    (void)actor;
    Data* record = Record();
    if (record == nullptr) return;
    cDynamicProp* prop = GetBikeProp();
    // The probes start on the bike: its own body never stops them.
    cPhysicsObject* own = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
    // Stays 0 if no probe reads above zero. On a tie the lowest index wins, so with nothing around
    // at all the best is probe 1, straight ahead.
    record->mBestProbe = 0;
    float best = 0.0f;
    for (int32_t i = 1; i <= Data::NUM_PROBES; ++i) {
        COORD3 origin, direction;
        record->ProbeRay(i, &origin, &direction);
        // A probe that hits nothing, or whose ray is no number, keeps the full length and so reads
        // as clear.
        float distance = PROBE_LENGTH;
        COORD3 hit;
        if (IsFinite(origin) && IsFinite(direction) &&
            BossSphereSweep(origin, origin + direction * PROBE_LENGTH, PROBE_RADIUS, own, &hit)) {
            const float along = (hit - origin).Length();
            distance = std::isfinite(along) ? std::min(along, PROBE_LENGTH) : PROBE_LENGTH;
        }
        // Probes are numbered from 1 and the distances stored from 0, here and in the lambdas of
        // DriveTo.
        record->mProbeDistances[i - 1] = distance;
        if (distance > best) {
            best = distance;
            record->mBestProbe = i;
        }
    }
}

// ---- Steering towards a point ----

void Logic::DriveTo(cGameActor* actor, tActorCommand* command, const COORD3& point, float throttle, bool wheelie) {
    // Works out the wanted steering first, then rides on directly if nothing is in the way;
    // otherwise the manoeuvres below are tried in turn and the first that fits ends the call.
    // Their order is their priority, and later tests rely on the earlier ones having failed.
    Data* record = Record();
    if (record == nullptr || actor == nullptr) return;
    // The side chosen for a spin belongs to one run of a state, so the first frame of the next one
    // forgets it.
    if (IsFirstFrame()) {
        record->mTurnSign = 0.0f;
        record->mAvoidSide = 0.0f;
    }
    const float b = BearingTo(point);
    const bool far = std::fabs(b) > FAR_BEARING;
    // Negative steering turns towards increasing heading, where a positive bearing lies. This
    // starts as full lock either way, and the two tests below soften it.
    float steering = b > 0.0f ? -1.0f : 1.0f;
    if (std::fabs(b) < DEAD_AHEAD) steering = 0.0f;
    // Replaces the lock, and also the zero of the test above, when the point is nearly ahead and
    // over 6 units away. A bearing of 10 degrees gives about -0.44 at 10 units but stays at -1 at
    // 5 units.
    if (std::fabs(b) < PROPORTIONAL_BAND && FlatDistanceSq(point, actor->GetPosition()) > PROPORTIONAL_MIN_DISTANCE_SQ)
        steering = std::clamp(-PROPORTIONAL_GAIN * b, -1.0f, 1.0f);

    const int32_t k = record->mBestProbe;
    const auto distance = [&](int32_t i) { return record->mProbeDistances[i - 1]; };
    // The longest probe counts as free however short it is, so in a tight spot there is still one
    // direction the manoeuvres can take.
    const auto free = [&](int32_t i) { return distance(i) > PROBE_FREE || k == i; };
    const auto open = [&](int32_t i) { return distance(i) > PROBE_OPEN || k == i; };
    // Off the outer paths, once the fan has found the arena, an obstacle ahead or a point far to the
    // side calls for a manoeuvre.
    const bool manoeuvres = CurrentPathType() != PATH_TYPE_OUTER && record->mReachedArena;
    // The direct ride: on an outer path, before the arena is reached, or with the point within 75
    // degrees and probe 1 free. Below 15 km/h the wheelie is asked for even if the caller did not
    // want it.
    if (!manoeuvres || !(far || !free(1))) {
        BikeDrive(actor, command, throttle, steering, wheelie || GetBikeSpeedKmh() < WHEELIE_BELOW_KMH);
        return;
    }
    // The point is roughly ahead but the way is blocked: swerve at full lock with 80% of the
    // throttle. With one front side free the swerve goes there (-1 for probe 3, 1 for probe 2);
    // with both free it follows the wanted steering.
    if (!far && (free(3) || free(2))) {
        float side = 1.0f;
        if (free(3)) side = free(2) ? SignOf(steering) : -1.0f;
        BikeDrive(actor, command, 0.8f * throttle, side, wheelie);
        return;
    }
    // Probes 1, 2 and 3 are all blocked by now, so the bike backs straight out if the rear is
    // free.
    if (!far && free(4)) {
        BikeReverse(actor, command, 1.0f, 0.0f);
        return;
    }
    // Creeps round towards the wanted side while the front probe there is at least open and the
    // rear probe of the other side is not free. The next test is its mirror image.
    if (steering < 0.0f && open(3) && !free(6)) {
        BikeDrive(actor, command, 0.4f, steering, wheelie);
        return;
    }
    if (steering > 0.0f && open(2) && !free(5)) {
        BikeDrive(actor, command, 0.4f, steering, wheelie);
        return;
    }
    // Boxed in at the front with some room behind: back off gently with the steering reversed,
    // because in reverse the opposite lock still brings the nose round to the wanted side.
    if (open(4) && !free(1) && !free(3) && !free(2) && !(free(5) && free(6))) {
        BikeReverse(actor, command, 0.3f, -steering);
        return;
    }
    // A point more than 75 degrees off with room beside the rear wheel: turn on the spot instead
    // of riding a wide arc.
    if (far && (free(5) || free(6))) {
        // Compares the room on the two sides of the rear wheel; with both free, the side of probe
        // 5 is taken whichever is longer.
        const bool right = distance(5) > distance(6) || (free(5) && free(6));
        // The side holds until a state change clears it, so the spin does not flip between frames.
        if (record->mAvoidSide == 0.0f) record->mAvoidSide = right ? 1.0f : -1.0f;
        COORD3 origin, direction;
        record->ProbeRay(right ? 6 : 5, &origin, &direction);
        // The end of the ray's unit direction is used as the point, so the push goes to the side
        // opposite the roomier probe, at 0.3 of the tuned strength.
        ApplySteeringBoost(origin + direction, 0.3f);
        BikeDonut(actor, command, record->mAvoidSide, false);
        return;
    }
    // No manoeuvre fits, so the bike brakes until a later frame's probes show a way.
    BikeIdle(actor, command);
}

void Logic::DriveToTarget(cGameActor* actor, tActorCommand* command, float throttle, bool wheelie) {
    DriveTo(actor, command, TargetPosition(), throttle, wheelie);
}

bool Logic::HasClearChargeLine(const cGameActor* target) const {
    if (mActor == nullptr || target == nullptr) return false;
    const COORD3 from = Raised(mActor->GetPosition(), CHARGE_LINE_RAISE);
    const COORD3 to = Raised(target->GetPosition(), CHARGE_LINE_RAISE);
    // Heights more than 1 unit apart rule out a charge before the line is tested; in that case the
    // debug line is not drawn either.
    if (std::fabs(from.y - to.y) > CHARGE_LINE_LEVEL) return false;
    const bool clear = IsClearLine(mActiveScene, from, to, false, nullptr);
    if (gUltimateFanBossTuning.mUfShowChargeLine) {
        cDebugRenderZoneDrawer drawer;
        drawer.DrawLine(to, from, clear ? CHARGE_LINE_CLEAR_COLOUR : CHARGE_LINE_BLOCKED_COLOUR);
    }
    return clear;
}

// Both ends are lifted by 0.2, so a line between points lying on the ground does not run along its
// surface.
bool Logic::IsClearLineRaised(const COORD3& from, const COORD3& to) const {
    return IsClearLine(mActiveScene, Raised(from, CLEAR_LINE_RAISE), Raised(to, CLEAR_LINE_RAISE), false, nullptr);
}

// ---- Zones and the arena ----

int32_t Logic::ZoneOf(const cGameActor* actor) const {
    // The polygons are tried in index order, so where two overlap the lower index wins. Outside
    // them x alone decides: -300 gives 6, -180 gives 4 and -50 gives 5.
    if (actor == nullptr) return Data::ZONE_UNKNOWN;
    const COORD3 at = actor->GetPosition();
    for (int32_t k = 0; k < NUM_POLYGONS; ++k)
        if (mZonePolygons[k].Contains(at)) return k;
    if (at.x < ZONE_FAR_WEST) return 6;
    if (at.x < ZONE_WEST) return 4;
    return 5;
}

void Logic::LoadArena() {
    const cBattleInterface* battle = GetActiveBattle();
    const cBattleAssetManager* level = mActiveScene != nullptr ? mActiveScene->GetBattleAssetManager() : nullptr;
    // Leaves what was read earlier as it is, and a later call can still fill the lists that are
    // empty.
    if (battle == nullptr || level == nullptr) return;
    Data* record = Record();
    // Taken before the reading, because the count changes below; it decides between the two ways
    // of finding the home path and keeps the log to the call that read the paths.
    const bool readPaths = mPathCount == 0;
    // Each list is read only while it is empty: taken again, the paths would fill further records on
    // every frame of a level without fan nodes.
    if (mPathCount == 0) {
        cLevelPatrolPath* found[NUM_PATHS] = {};
        const int32_t count = battle->FindPatrolPaths(KIND, found, NUM_PATHS);
        for (int32_t i = 0; i < count && mPathCount < NUM_PATHS; ++i) {
            tPatrolPathRecord& path = mPaths[mPathCount];
            path = tPatrolPathRecord();
            path.Bind(level, found[i]);
            if (const cPatrolPath* bound = path.GetPath()) {
                path.mCentroid = bound->GetMeanPoint();
                // There is no early exit, so of several home paths the last one counts, both here
                // and in the search for a new record below.
                if (bound->mPathType == PATH_TYPE_HOME && record != nullptr) record->mHomePath = mPathCount;
            }
            ++mPathCount;
        }
    }
    // The paths outlive a boss whose record starts again (a new fight, another fan): his record takes
    // the home path from the records already read, as it would have from their reading.
    if (!readPaths && record != nullptr && record->mHomePath == Data::NO_PATH)
        for (int32_t i = 0; i < mPathCount && i < NUM_PATHS; ++i)
            if (PathTypeAt(*this, i) == PATH_TYPE_HOME) record->mHomePath = i;
    // Has to come before the reading of the nodes: setting the count to 0 is what makes the block
    // below read them again.
    if (AreFanNodesStale()) {
        dbLog("[BOSS] Ultimate fan arena: the battle's nodes changed, fan nodes read again\n");
        mFanNodeCount = 0;
    }
    if (mFanNodeCount == 0) {
        for (int32_t& node : mFanNodes) node = -1;
        cLevelBossNode* found[NUM_FAN_NODES] = {};
        const int32_t count = battle->FindNodes(KIND, NODE_TYPE_FAN, found, NUM_FAN_NODES);
        for (int32_t i = 0; i < count && mFanNodeCount < NUM_FAN_NODES; ++i) {
            // Only nodes whose index is found are stored, one after the other, so the slots below
            // the count are all filled and the rest stay -1.
            const int32_t index =
                found[i] != nullptr && found[i]->mObject != nullptr ? BattleNodeIndexOf(mActiveScene, found[i]) : -1;
            if (index >= 0) mFanNodes[mFanNodeCount++] = index;
        }
    }
    for (int32_t k = 0; k < NUM_POLYGONS; ++k) {
        // Filled only while empty, so a polygon whose nodes were not there yet is tried again on
        // the next call, and a finished one is left alone.
        if (mZonePolygons[k].mCount == 0) FillPolygonFromNodes(mZonePolygons[k], level, KIND, NODE_TYPE_ZONE, k);
        if (mForbiddenPolygons[k].mCount == 0)
            FillPolygonFromPoints(mForbiddenPolygons[k], level, FORBIDDEN_FIRST[k], FORBIDDEN_FIRST[k + 1] - 1);
    }
    if (readPaths && mPathCount > 0)
        dbLog(
            "[BOSS] Ultimate fan arena: %d paths, home path %d, %d fan nodes, zone points %d %d %d %d, forbidden "
            "points %d %d %d %d\n",
            mPathCount, record != nullptr ? record->mHomePath : Data::NO_PATH, mFanNodeCount, mZonePolygons[0].mCount,
            mZonePolygons[1].mCount, mZonePolygons[2].mCount, mZonePolygons[3].mCount, mForbiddenPolygons[0].mCount,
            mForbiddenPolygons[1].mCount, mForbiddenPolygons[2].mCount, mForbiddenPolygons[3].mCount);
}

const cBossNode* Logic::FanNode(int32_t index) const {
    if (index < 0 || index >= mFanNodeCount || index >= NUM_FAN_NODES) return nullptr;
    // The held value is an index, not a pointer, so the node is looked up each time and its type
    // checked: after a change of battle the same index may belong to another kind of node.
    const cBossNode* node = BattleNodeAt(mActiveScene, mFanNodes[index]);
    return node != nullptr && node->mNodeType == NODE_TYPE_FAN ? node : nullptr;
}

// The battle started anew (or ended) under the fan: other nodes, or none, may stand at the held indices.
bool Logic::AreFanNodesStale() const {
    for (int32_t i = 0; i < mFanNodeCount && i < NUM_FAN_NODES; ++i)
        if (FanNode(i) == nullptr) return true;
    return false;
}

void Logic::FillPolygonFromNodes(tFanPolygon& polygon, const cBattleAssetManager* level, int32_t kind, int32_t type,
                                 int32_t subId) {
    polygon.Clear();
    const cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr || level == nullptr) return;
    // As large as the level's whole list of boss nodes, so the search is not cut short before the
    // sub id picks out the nodes of this polygon.
    constexpr int32_t MAX_NODES = cBattleAssetManager::LIST_CAPACITIES[cBattleAssetManager::SPAWNED_BOSS_NODES];
    cLevelBossNode* found[MAX_NODES] = {};
    const int32_t count = battle->FindNodes(kind, type, found, MAX_NODES);
    COORD3 points[tFanPolygon::MAX_POINTS];
    int32_t used = 0;
    for (int32_t i = 0; i < count && used < tFanPolygon::MAX_POINTS; ++i) {
        const cBossNode* node = found[i] != nullptr ? found[i]->mObject : nullptr;
        if (node != nullptr && node->mSubId == subId) points[used++] = node->mLocation;
    }
    FillPolygon(polygon, points, used);
}

void Logic::FillPolygonFromPoints(tFanPolygon& polygon, const cBattleAssetManager* level, int32_t first, int32_t end) {
    polygon.Clear();
    if (level == nullptr || first < 0) return;
    const tSpawnedList& list = level->GetList(cBattleAssetManager::SPAWNED_WAYPOINTS);
    // The end is exclusive and cut to the list's length: first 10 and end 14 read waypoints 10 to
    // 13, or only 10 and 11 if the list holds 12.
    const int32_t last = std::min(end, list.mCount);
    COORD3 points[tFanPolygon::MAX_POINTS];
    int32_t used = 0;
    for (int32_t i = first; i < last && used < tFanPolygon::MAX_POINTS; ++i) {
        const auto* entry = list.mObjects != nullptr ? static_cast<const cLevelWaypoint*>(list.mObjects[i]) : nullptr;
        if (entry != nullptr) points[used++] = entry->mPosition;
    }
    FillPolygon(polygon, points, used);
}

void Logic::DrawFanPolygon(cZoneDebugDrawer& drawer, const tFanPolygon& polygon, uint32_t colour) const {
    const float y = polygon.mAverageHeight;
    for (int32_t i = 0; i < polygon.mCount; ++i) {
        // The remainder closes the outline: with 5 points the last edge runs from point 4 to point
        // 0. An empty polygon never gets here.
        const int32_t next = (i + 1) % polygon.mCount;
        drawer.DrawLine(COORD3(polygon.mPoints[i][0], y, polygon.mPoints[i][1]),
                        COORD3(polygon.mPoints[next][0], y, polygon.mPoints[next][1]), colour);
    }
}

// ---- The paths ----

float Logic::NearestPointDistanceSq(const tPatrolPathRecord& record, const COORD3& point) const {
    // Measures to the path's points and not to the legs between them, so a bike beside the middle
    // of a long leg can seem far from the path.
    float best = NO_POINT_DISTANCE_SQ;
    const int32_t count = record.GetPath() != nullptr ? record.GetPointCount() : 0;
    for (int32_t i = 0; i < count; ++i) best = std::min(best, FlatDistanceSq(record.GetPoint(i), point));
    return best;
}

int32_t Logic::NearestPathOfType(const COORD3& point, int32_t type) const {
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < mPathCount; ++i) {
        if (PathTypeAt(*this, i) != type) continue;
        const float d = NearestDistanceSqAt(*this, i, point);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    // Falls back to index 0 when no path has the type, so the result is not proof of the type;
    // callers that depend on it must ask PathTypeAt.
    return nearest < 0 ? 0 : nearest;
}

int32_t Logic::NearestHomeOrSidePath(const COORD3& point) const {
    const int32_t home = NearestPathOfType(point, PATH_TYPE_HOME);
    const int32_t side = NearestPathOfType(point, PATH_TYPE_SIDE);
    // The margin applies to squared distances: with home 5 units away (25) the side path wins only
    // at 24 or less, about 4.9 units. Near a tie home is kept.
    return NearestDistanceSqAt(*this, side, point) + SIDE_PATH_MARGIN <= NearestDistanceSqAt(*this, home, point) ? side
                                                                                                                 : home;
}

bool Logic::PathHasClearPoint(const COORD3& from, int32_t index) const {
    const tPatrolPathRecord* record = PathAt(*this, index);
    if (record == nullptr) return false;
    // Tests one line per point and stops at the first clear one, so a path out of view costs the
    // most.
    for (int32_t i = 0; i < record->GetPointCount(); ++i)
        if (IsClearLineRaised(from, record->GetPoint(i))) return true;
    return false;
}

int32_t Logic::PeekNextIndex(const tPatrolPathRecord& record) const {
    if (record.GetPath() == nullptr) return record.mCurrentPoint;
    // Looks ahead along the riding direction without moving the record; PeekPreviousIndex makes
    // the opposite choice, so the two give the neighbours on either side of the current point.
    return record.mDirection == tPatrolPathRecord::FORWARD ? record.NextIndex(nullptr)
                                                           : record.PreviousIndexReversing(nullptr);
}

int32_t Logic::PeekPreviousIndex(const tPatrolPathRecord& record) const {
    if (record.GetPath() == nullptr) return record.mCurrentPoint;
    return record.mDirection == tPatrolPathRecord::FORWARD ? record.PreviousIndexReversing(nullptr)
                                                           : record.NextIndex(nullptr);
}

int32_t Logic::SelectPath(cGameActor* actor, int32_t index) {
    (void)actor;
    Data* record = Record();
    if (record == nullptr) return 0;
    // Stored before the index is checked: with one that has no path, CurrentPathPoint later finds
    // nothing and FollowPath lets the bike idle.
    record->mCurrentPath = index;
    record->mAwayFromHome = index != record->mHomePath;
    tPatrolPathRecord* path = PathAt(*this, index);
    if (path == nullptr) return 0;
    const COORD3 bike = GetBikePosition();
    const float heading = GetBikeHeading();
    path->FindNearestPoint(bike);
    // Of the points in clear view, the one most nearly ahead of the bike.
    int32_t chosen = -1;
    float least = 0.0f;
    for (int32_t i = 0; i < path->GetPointCount(); ++i) {
        const COORD3 point = path->GetPoint(i);
        if (!IsClearLineRaised(bike, point)) continue;
        const float off = std::fabs(AngleDifference(HeadingFromTo(bike, point), heading));
        if (chosen < 0 || off < least) {
            chosen = i;
            least = off;
        }
    }
    // If no point is in clear view, the current point left by FindNearestPoint stands.
    if (chosen >= 0) path->mCurrentPoint = chosen;
    // Chosen last, when the current point is settled. The direction is also the return value, and
    // 0 means no path was selected.
    path->mDirection = path->ChooseDirection(bike);
    return path->mDirection;
}

bool Logic::CurrentPathPoint(COORD3* point) {
    Data* record = Record();
    tPatrolPathRecord* path = record != nullptr ? PathAt(*this, record->mCurrentPath) : nullptr;
    if (path == nullptr) return false;
    COORD3 at = path->GetPoint(path->mCurrentPoint);
    // Can change the record: when something blocks the view of the current point, the path is
    // selected again and may go on from another point in another direction. Outer paths are exempt
    // and keep their order even out of sight.
    if (path->GetPath()->mPathType != PATH_TYPE_OUTER && !IsClearLineRaised(GetBikePosition(), at)) {
        SelectPath(mActor, record->mCurrentPath);
        at = path->GetPoint(path->mCurrentPoint);
    }
    if (point != nullptr) *point = at;
    return true;
}

void Logic::FollowPath(cGameActor* actor, tActorCommand* command, float throttle, bool wheelie) {
    Data* record = Record();
    if (record == nullptr) return;
    // Joins the path afresh when a state begins, since the bike may have moved far from the point
    // it last aimed at.
    if (IsFirstFrame()) SelectPath(actor, record->mCurrentPath);
    COORD3 point;
    // A record without a path has no point to ride to: the fan waits where he is.
    if (!CurrentPathPoint(&point)) {
        BikeIdle(actor, command);
        return;
    }
    // A negative throttle asks for the speed UpdatePatrol worked out; zero is an ordinary value
    // and is used as given.
    DriveTo(actor, command, point, throttle < 0.0f ? record->mPatrolSpeed : throttle, wheelie);
}

int32_t Logic::ChoosePath(cGameActor* actor) {
    (void)actor;
    const Data* record = Record();
    if (record == nullptr) return Data::NO_PATH;
    const COORD3 bike = GetBikePosition();
    const COORD3 target = TargetPosition();
    // The fan's own zone comes first: in zone 6 he takes an outer path and in zones 0 and 1 an
    // inner one, wherever the target is.
    if (record->mFanZone == 6) return NearestPathOfType(bike, PATH_TYPE_OUTER);
    if (record->mFanZone == 0 || record->mFanZone == 1) return NearestPathOfType(bike, PATH_TYPE_INNER);
    const int32_t current = record->mCurrentPath;
    if (PathTypeAt(*this, current) == PATH_TYPE_OUTER) {
        // An outer path is ridden to two points before its end before the fan heads home.
        const tPatrolPathRecord* path = PathAt(*this, current);
        // With 10 points the fan stays on the path while the current point is below 8, then turns
        // to the home path.
        return path->mCurrentPoint < path->GetPointCount() - 2 ? current : record->mHomePath;
    }
    // One candidate near the bike and one near the target. The target's is preferred; the bike's
    // own is used only if neither that nor the home path can be seen.
    const int32_t a = NearestHomeOrSidePath(bike);
    const int32_t c =
        record->mTargetZone == 2 ? NearestPathOfType(target, PATH_TYPE_SIDE) : NearestHomeOrSidePath(target);
    // A path already ridden is kept without a view test; a new one needs at least one point in
    // clear view of the bike, so he does not head for it through a wall.
    if (c == current || PathHasClearPoint(bike, c)) return c;
    if (PathTypeAt(*this, current) == PATH_TYPE_HOME) return current;
    if (PathHasClearPoint(bike, record->mHomePath)) return record->mHomePath;
    if (PathHasClearPoint(bike, a)) return a;
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < mPathCount; ++i) {
        if (!PathHasClearPoint(bike, i)) continue;
        const float d = NearestDistanceSqAt(*this, i, bike);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    // With no path in view at all a random index is the last resort. SelectPath and FollowPath
    // cope with one that has no path.
    return nearest >= 0 ? nearest : RandomIntRange(0, mPathCount);
}

void Logic::UpdatePatrol(cGameActor* actor) {
    Data* record = Record();
    if (record == nullptr || actor == nullptr) return;
    int32_t row = ChoosePath(actor);
    if (row < 0) row = 0;
    const int32_t type = CurrentPathType();
    // On an outer path only a change to the home path is accepted, so another outer path that
    // happens to be nearer does not pull him off. After a change the points are not looked at
    // until the next call.
    if (row != record->mCurrentPath && !(type == PATH_TYPE_OUTER && row != record->mHomePath)) {
        SelectPath(actor, row);
        record->mPatrolSpeed = gUltimateFanBossTuning.mUfPatrolAcceleration;
        return;
    }
    tPatrolPathRecord* path = PathAt(*this, record->mCurrentPath);
    if (path == nullptr) return;
    const COORD3 p = path->GetPoint(path->mCurrentPoint);
    const COORD3 n = path->GetPoint(PeekNextIndex(*path));
    const COORD3 q = path->GetPoint(PeekPreviousIndex(*path));
    const COORD3 f = actor->GetPosition();
    const float h = GetBikeHeading();
    const float distanceSq = FlatDistanceSq(f, p);
    // Reached within 3 units, or once the bike has passed the point as seen from the previous one.
    // With the previous point at (0, 0), this one at (10, 0) and the bike at (11, 4), the product
    // is -10: passed, though over 4 units away. Without this a point missed at speed would draw
    // him back.
    const bool reached = distanceSq < REACHED_DISTANCE_SQ || Dot(q - p, f - p) < 0.0f;
    const bool far = distanceSq > FAR_POINT_DISTANCE_SQ;
    const bool facing = std::fabs(AngleDifference(HeadingFromTo(f, p), h)) < FACING_ANGLE;
    // Compares the heading with the line from the previous to the next point, which is the general
    // run of the path through this one.
    const bool aligned = std::fabs(AngleDifference(HeadingFromTo(q, n), h)) <= ALIGNED_ANGLE;
    const float turn = std::fabs(AngleDifference(HeadingFromTo(p, n), h));
    if (reached) {
        // Moves on only if the next point is in view, except on outer paths. Otherwise the path is
        // joined again at a visible point; row is the current path in that case, as the test above
        // let nothing else through.
        if (type == PATH_TYPE_OUTER || IsClearLineRaised(GetBikePosition(), n))
            path->Advance();
        else
            SelectPath(actor, row);
    }
    // The slow default for a bike not facing its point. The speed is judged from the points read
    // above, even if the path has just moved on.
    float speed = 0.3f;
    if (far && facing) {
        speed = 0.8f;
    } else if (facing && aligned) {
        // Slows down for the bend to come, with steps at 90, 45, 30 and 15 degrees: a turn of 40
        // degrees gives 0.6 and one of 10 degrees 0.9.
        speed = turn > PI * 0.5f    ? 0.2f
                : turn > 0.7853982f ? 0.5f
                : turn > 0.5235988f ? 0.6f
                : turn > 0.2617994f ? 0.7f
                                    : 0.9f;
    }
    // The caps come after the choice, so they only lower it: 0.9 becomes 0.7 on a side path and
    // 0.65 on an inner or outer one, while 0.3 stays.
    if (type == PATH_TYPE_SIDE) speed = std::min(speed, 0.7f);
    if (type == PATH_TYPE_INNER || type == PATH_TYPE_OUTER) speed = std::min(speed, 0.65f);
    record->mPatrolSpeed = speed;
}

// ---- Stuck and out of bounds ----

void Logic::UpdateStuckCheck(cGameActor* actor) {
    (void)actor;
    Data* record = Record();
    if (record == nullptr) return;
    // A time that is not above zero means no check is running, so this call only starts one and
    // judges nothing yet.
    if (!(record->mStuckCheckTime > 0.0f)) {
        RestartStuckCheck();
        return;
    }
    const int32_t state = CurrentStateId();
    // Only a turn towards increasing heading counts as freeing the bike; one the other way does not.
    const bool restart = (GetBikePosition() - record->mStuckCheckPosition).Length() > STUCK_MOVE ||
                         AngleDifference(GetBikeHeading(), record->mStuckCheckHeading) > STUCK_TURN ||
                         state == STATE_TAUNT || (state == STATE_SCRIPTED && mDesiredAnimState == ANIM_STOP);
    // Moving over 1 unit or turning over 25 degrees starts the time again. So do the taunt and the
    // scripted stop, where standing still is intended and must not count as stuck.
    if (restart) {
        RestartStuckCheck();
        return;
    }
    // Only ever sets the flag; this method does not take it back once the bike moves again.
    if (mClock - record->mStuckCheckTime > gUltimateFanBossTuning.mUfStuckTime) record->mStuck = true;
}

void Logic::KeepBikeInArena() {
    Data* record = Record();
    cVehicle* bike = GetBike();
    // The limits hold for the arena alone: elsewhere the heights and forbidden areas do not apply,
    // and the last good position is left as it was.
    if (record == nullptr || bike == nullptr || record->mFanZone != ZONE_ARENA) return;
    cDynamicProp* prop = GetBikeProp();
    cPhysicsObject* own = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
    // Testing both ends as well as the centre catches a bike whose wheel is already over a border.
    // The first bad point settles the correction and ends the call.
    const COORD3 points[3] = {record->mBike.mPosition, record->mBike.mFront, record->mBike.mRear};
    for (const COORD3& p : points) {
        if (!IsFinite(p)) continue;
        COORD3 candidate;
        bool bad = false;
        // Height is tested before the areas, because a bike that has dropped or climbed out needs
        // a new height: it is set 0.7 above the ground found under the point.
        if (p.y > ARENA_TOP || p.y < ARENA_BOTTOM) {
            const float ground =
                BossGroundHeight(COORD3(p.x, GROUND_PROBE_HEIGHT, p.z), GROUND_PROBE_RADIUS, own, GROUND_PROBE_DEPTH);
            candidate = COORD3(p.x, ground + GROUND_CLEARANCE, p.z);
            bad = true;
        } else {
            for (const tFanPolygon& forbidden : mForbiddenPolygons)
                if (forbidden.Contains(p)) bad = true;
            // Used only if the point lies in a forbidden area; the bike then goes back to where it
            // last passed all the tests.
            candidate = mLastSafePosition;
        }
        if (!bad) continue;
        // A candidate that is no number is not applied, but the bike is still stopped, so it does
        // not carry on in the direction that took it out.
        if (IsFinite(candidate)) bike->SetOwnerPosition(candidate);
        SetBikeVelocity(COORD3(0.0f, 0.0f, 0.0f));
        return;
    }
    // Reached only when no point was bad, so a position inside a forbidden area is never stored as
    // the one to return to.
    mLastSafePosition = record->mBike.mPosition;
}
