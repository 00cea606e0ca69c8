// Temporary stand-ins for the fan's riding and arena layer, so that his states build and run until
// that layer lands in its own file, which replaces this one whole. The primitives and the bearing are
// as the riding layer gives them; DriveTo steers without manoeuvres and the arena stays empty.
#include <cmath>

#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/gameactor.h"

using Data = cNPCAIUltimateFanStateData;

// Every index gives the same ray: it starts at the bike and has a zero direction, so it points
// nowhere. Either output may be null when the caller wants just the other one.
void Data::ProbeRay(int32_t index, COORD3* origin, COORD3* direction) const {
    (void)index;
    if (origin != nullptr) *origin = mBike.mPosition;
    if (direction != nullptr) *direction = COORD3(0.0f, 0.0f, 0.0f);
}

// Stops the bike in two stages. It brakes fully down to 5 km/h, then zeroes the velocity and lets
// the brake go. At 30 km/h the brake input is 1; at 4 km/h all four inputs are 0 and the bike
// stands.
void cNPCAIUltimateFanLogic::BikeIdle(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    float brake = 1.0f;
    if (GetBikeSpeedKmh() < 5.0f) {
        SetBikeVelocity(COORD3(0.0f, 0.0f, 0.0f));
        brake = 0.0f;
    }
    SetRiderInputs({0.0f, brake, 0.0f, 0.0f});
    // The stop animation plays when the current state has chosen a variant. With no state info, or
    // with VARIANT_NONE, the rider keeps the riding pose.
    const bool show = mStateInfo != nullptr && mStateInfo->mChosenVariant != VARIANT_NONE;
    RequestAnimState(command, show ? ANIM_STOP : ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_IDLE;
}

// The throttle stays at 0 and the caller's brake value drives the reverse. The inputs alone look
// like braking in a turn, so the recorded mode is what marks this as reversing.
void cNPCAIUltimateFanLogic::BikeReverse(cGameActor* actor, tActorCommand* command, float brake, float steering) {
    (void)actor;
    SetRiderInputs({0.0f, brake, steering, 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_REVERSE;
}

void cNPCAIUltimateFanLogic::BikeDrive(cGameActor* actor, tActorCommand* command, float throttle, float steering,
                                       bool wheelie) {
    (void)actor;
    // The inputs are throttle, brake, steering and wheelie, in that order. The wheelie amount
    // comes from the tuning here, while BikeDonut uses the full 1.
    SetRiderInputs({throttle, 0.0f, steering, wheelie ? gUltimateFanBossTuning.mWheelieY : 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = Data::DRIVE_FORWARD;
}

// Full throttle against full brake, with the steering held hard to one side. Just the sign of
// direction counts: -0.2 steers -1 and records a left donut, while 0 or more steers 1 and records
// a right one.
void cNPCAIUltimateFanLogic::BikeDonut(cGameActor* actor, tActorCommand* command, float direction, bool wheelie) {
    (void)actor;
    SetRiderInputs({1.0f, 1.0f, direction < 0.0f ? -1.0f : 1.0f, wheelie ? 1.0f : 0.0f});
    RequestAnimState(command, ANIM_RIDE);
    if (Data* record = Record()) record->mDriveMode = direction < 0.0f ? Data::DRIVE_DONUT_LEFT : Data::DRIVE_DONUT_RIGHT;
}

void cNPCAIUltimateFanLogic::ApplySteeringBoost(const COORD3& point, float scale) {
    (void)point;
    (void)scale;
}

// Returns the signed angle in radians from the bike's heading to the point, within half a turn
// either way.
float cNPCAIUltimateFanLogic::BearingTo(const COORD3& point) const {
    const COORD3 at = GetBikePosition();
    const float turns = (std::atan2(point.x - at.x, point.z - at.z) - GetBikeHeading()) * INV_TWO_PI;
    // Taking off the nearest whole turn picks the shorter way round. With the point at 170 degrees
    // and the bike heading -170, the difference is 340 degrees or 0.944 turns; less 1 that is
    // -0.056 turns, or -20 degrees.
    return (turns - std::round(turns)) * TWO_PI;
}

float cNPCAIUltimateFanLogic::BearingToTarget() const { return BearingTo(TargetPosition()); }

void cNPCAIUltimateFanLogic::UpdateProbes(cGameActor* actor) { (void)actor; }

void cNPCAIUltimateFanLogic::DriveTo(cGameActor* actor, tActorCommand* command, const COORD3& point, float throttle,
                                     bool wheelie) {
    const float bearing = BearingTo(point);
    // Within 2 degrees (0.0349 radians) the bike goes straight, so it doesn't flick from side to
    // side when nearly aligned. Beyond that the steering is full and opposite in sign to the
    // bearing: 0.5 gives -1, -0.5 gives 1.
    const float steering = std::fabs(bearing) < 0.034906585f ? 0.0f : (bearing > 0.0f ? -1.0f : 1.0f);
    BikeDrive(actor, command, throttle, steering, wheelie);
}

void cNPCAIUltimateFanLogic::DriveToTarget(cGameActor* actor, tActorCommand* command, float throttle, bool wheelie) {
    DriveTo(actor, command, TargetPosition(), throttle, wheelie);
}

bool cNPCAIUltimateFanLogic::HasClearChargeLine(const cGameActor* target) const { return target != nullptr; }

bool cNPCAIUltimateFanLogic::IsClearLineRaised(const COORD3& from, const COORD3& to) const {
    (void)from;
    (void)to;
    return true;
}

// The polygons are tried first and the lowest index that holds the actor wins. Outside them all, x
// decides: -300 gives zone 6, -200 gives 4 and 0 gives 5. The limits themselves fall to the higher
// side, so exactly -250 gives 4.
int32_t cNPCAIUltimateFanLogic::ZoneOf(const cGameActor* actor) const {
    if (actor == nullptr) return Data::ZONE_UNKNOWN;
    const COORD3 at = actor->GetPosition();
    for (int32_t k = 0; k < NUM_POLYGONS; ++k)
        if (mZonePolygons[k].Contains(at)) return k;
    return at.x < -250.0f ? 6 : at.x < -110.0f ? 4 : 5;
}

void cNPCAIUltimateFanLogic::LoadArena() {}

void cNPCAIUltimateFanLogic::FillPolygonFromNodes(tFanPolygon& polygon, const cBattleAssetManager* level, int32_t kind,
                                                  int32_t type, int32_t subId) {
    (void)level;
    (void)kind;
    (void)type;
    (void)subId;
    polygon.Clear();
}

void cNPCAIUltimateFanLogic::FillPolygonFromPoints(tFanPolygon& polygon, const cBattleAssetManager* level,
                                                   int32_t first, int32_t end) {
    (void)level;
    (void)first;
    (void)end;
    polygon.Clear();
}

void cNPCAIUltimateFanLogic::DrawFanPolygon(cZoneDebugDrawer& drawer, const tFanPolygon& polygon,
                                            uint32_t colour) const {
    (void)drawer;
    (void)polygon;
    (void)colour;
}

int32_t cNPCAIUltimateFanLogic::NearestPathOfType(const COORD3& point, int32_t type) const {
    (void)point;
    (void)type;
    return 0;
}

int32_t cNPCAIUltimateFanLogic::NearestHomeOrSidePath(const COORD3& point) const {
    (void)point;
    return 0;
}

// Keeps to the path already recorded, and answers NO_PATH when there is no record to read.
int32_t cNPCAIUltimateFanLogic::ChoosePath(cGameActor* actor) {
    (void)actor;
    const Data* record = Record();
    return record != nullptr ? record->mCurrentPath : Data::NO_PATH;
}

bool cNPCAIUltimateFanLogic::PathHasClearPoint(const COORD3& from, int32_t index) const {
    (void)from;
    (void)index;
    return false;
}

int32_t cNPCAIUltimateFanLogic::SelectPath(cGameActor* actor, int32_t index) {
    (void)actor;
    Data* record = Record();
    if (record == nullptr) return 0;
    record->mCurrentPath = index;
    // Derived from the path just stored, so the two must change together. Selecting the home path
    // again clears the flag.
    record->mAwayFromHome = index != record->mHomePath;
    return 0;
}

bool cNPCAIUltimateFanLogic::CurrentPathPoint(COORD3* point) {
    (void)point;
    // The point is left unwritten, so a caller may read it only after a true result.
    return false;
}

void cNPCAIUltimateFanLogic::FollowPath(cGameActor* actor, tActorCommand* command, float throttle, bool wheelie) {
    (void)throttle;
    (void)wheelie;
    // Without path points to steer by, following a path means braking to a stop. The throttle and
    // the wheelie are ignored.
    BikeIdle(actor, command);
}

void cNPCAIUltimateFanLogic::UpdatePatrol(cGameActor* actor) { (void)actor; }

// This and PeekPreviousIndex both answer the current point, so looking ahead or back along a
// patrol doesn't move it.
int32_t cNPCAIUltimateFanLogic::PeekNextIndex(const tPatrolPathRecord& record) const { return record.mCurrentPoint; }

int32_t cNPCAIUltimateFanLogic::PeekPreviousIndex(const tPatrolPathRecord& record) const {
    return record.mCurrentPoint;
}

float cNPCAIUltimateFanLogic::NearestPointDistanceSq(const tPatrolPathRecord& record, const COORD3& point) const {
    (void)record;
    (void)point;
    // Larger than any squared distance in the arena, so a search for the nearest path never
    // prefers this result to a measured one.
    return 1e20f;
}

void cNPCAIUltimateFanLogic::UpdateStuckCheck(cGameActor* actor) { (void)actor; }

void cNPCAIUltimateFanLogic::KeepBikeInArena() {}
