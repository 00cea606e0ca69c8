// The vehicle logic's chain: forced exits, enter requests, the combo garage, entering with keys and
// seat-path probes, exits over four points and three probe modes, riding, and the mobile and seat props.
#include "source/common/ai/playerai/playeraivehiclelogic.h"

#include <cmath>
#include <iterator>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// ---- Seat kinds, points and origins ----

const COORD3 VEHICLE_EXIT_POINTS[NUM_VEHICLE_SEAT_KINDS][NUM_VEHICLE_EXIT_POINTS] = {
    {{1.1f, -0.4f, 0.0f}, {-1.1f, -0.4f, 0.0f}, {0.0f, -0.4f, -2.2f}, {0.0f, -0.4f, 2.2f}},
    {{0.0f, -0.2f, 1.4f}, {1.68f, -0.2f, 0.0f}, {-1.68f, -0.2f, 0.0f}, {0.0f, -0.2f, -2.2f}},
    {{1.68f, -0.4f, 0.0f}, {-1.68f, -0.4f, 0.0f}, {0.0f, -0.4f, -2.2f}, {0.0f, -0.4f, 2.2f}},
    {{0.57f, -0.09f, -0.56f}, {-0.8f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.2f}, {0.0f, 0.0f, 1.2f}},
    {{1.37f, -0.457f, -0.79f}, {-1.68f, -0.2f, 0.0f}, {0.0f, -0.2f, -2.2f}, {0.0f, -0.2f, 2.2f}},
    {{1.68f, -0.4f, 0.0f}, {-1.68f, -0.4f, 0.0f}, {0.0f, -0.4f, -2.2f}, {0.0f, -0.4f, 2.2f}},
    {{1.68f, -0.4f, 0.0f}, {-1.68f, -0.4f, 0.0f}, {0.0f, -0.4f, -2.2f}, {0.0f, -0.4f, 2.2f}},
    {{1.68f, -0.2f, 0.0f}, {-1.68f, -0.2f, 0.0f}, {0.0f, -0.2f, -2.2f}, {0.0f, -0.2f, 2.2f}},
};

namespace {

// These hashes are compared with the hash of the owner prop's item name, so a renamed item
// silently falls through to the class queries and the default kind.
constexpr uint32_t HUMMER = HashName("Hummer");
constexpr uint32_t CHOPPER_BIKE_SINGLE = HashName("ChopperBikeSingle");
constexpr uint32_t GIRLS_BIKE = HashName("GirlsBike");

// The kinds named before the class queries are asked, and those named after them; then kind 7.
struct tNamedSeatKind {
    // The item-name hash looked up, with the row of VEHICLE_EXIT_POINTS it selects.
    uint32_t mNameHash;
    int32_t mKind;
};
// These rows win over the class queries: a GirlsBike gets row 3 even when it also answers
// VehicleAsBike, which would otherwise give it row 0.
constexpr tNamedSeatKind NAMED_SEAT_KINDS_FIRST[] = {{HUMMER, 6}, {CHOPPER_BIKE_SINGLE, 5}, {GIRLS_BIKE, 3}};
// Searched only after the first and third queries have said no, so a SportsCar that answered the
// first query would get row 0 and not row 4.
constexpr tNamedSeatKind NAMED_SEAT_KINDS_LAST[] = {{HashName("IndustrialCart"), 2},
                                                    {HashName("SecurityCart"), 2},
                                                    {HashName("PostalCart"), 2},
                                                    {HashName("SportsCar"), 4}};
// Like the kinds in the two tables, these values index the rows of VEHICLE_EXIT_POINTS, so a new
// or moved row there has to be matched here.
constexpr int32_t KIND_FIRST_QUERY = 0;
constexpr int32_t KIND_THIRD_QUERY = 1;
constexpr int32_t KIND_OTHER = 7;

// The carts' reference heights, below the vehicle's position.
struct tCartOrigin {
    uint32_t mNameHash;
    // Added to y in the vehicle's own frame before it is rotated; the negative sign puts the
    // origin below the prop's position.
    float mHeight;
};
constexpr tCartOrigin CART_ORIGINS[] = {
    {HashName("IndustrialCart"), -0.7f}, {HashName("SecurityCart"), -0.8f}, {HashName("PostalCart"), -0.8f}};
constexpr float ORIGIN_LOW = -0.4f;
constexpr float ORIGIN_HIGH = -0.2f;

// Returns the kind of the first matching row, or -1. The kinds in the tables are zero or more, so
// callers can tell a miss by its sign.
int32_t FindNamedKind(const tNamedSeatKind* table, int32_t count, uint32_t hash) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i].mNameHash == hash) return table[i].mKind;
    return -1;
}

// The owner prop's rotation and position; identity and the origin without a transform.
QUAT RotationOf(const cVehicle& vehicle) {
    // A vehicle without an owner or transform counts as unturned, which lets the seat and exit
    // computations run without null tests of their own.
    const cDynamicProp* owner = vehicle.GetOwner();
    return owner != nullptr && owner->mTransform != nullptr ? owner->mTransform->mRotation : QUAT();
}

COORD3 PositionOf(const cVehicle& vehicle) {
    const cDynamicProp* owner = vehicle.GetOwner();
    return owner != nullptr && owner->mTransform != nullptr ? owner->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 Add(const COORD3& a, const COORD3& b) { return COORD3(a.x + b.x, a.y + b.y, a.z + b.z); }
COORD3 Scale(const COORD3& a, float s) { return COORD3(a.x * s, a.y * s, a.z * s); }

// A point of the vehicle's frame turned by the heading about the up axis only (headings from +z toward +x).
COORD3 TurnByHeading(const COORD3& point, float heading) {
    // At heading 0 the point is unchanged. At a quarter turn c is 0 and s is 1, so (1.68, -0.4, 0)
    // becomes (0, -0.4, -1.68). The height passes through, so pitch and roll never tilt an exit
    // point.
    const float c = std::cos(heading), s = std::sin(heading);
    return COORD3(point.x * c + point.z * s, point.y, -point.x * s + point.z * c);
}

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// The probe shape made for one probe, given back on every way out of it.
class cProbeShape {
public:
    // Creation can fail, so its result is kept and Get answers null in that case; IsSweepClear
    // then reports the path as blocked.
    explicit cProbeShape(cScene* scene) { mMade = CreateActorProxyShape(mHolder, scene); }
    // The release tests the record and not mMade, so a record left in the holder by a failed
    // creation is given back too. The shape is released by its record's name.
    ~cProbeShape() {
        if (mHolder.mShapeFactory != nullptr && mHolder.mRecord != nullptr)
            mHolder.mShapeFactory->ReleaseShape(mHolder.mRecord->mName);
    }
    // A copy would hold the same record, and both destructors would release the same name.
    cProbeShape(const cProbeShape&) = delete;
    cProbeShape& operator=(const cProbeShape&) = delete;
    // The pointer belongs to the holder and must not outlive this object.
    const physics::cShape* Get() const {
        return mMade && mHolder.mRecord != nullptr ? mHolder.mRecord->mShape : nullptr;
    }

private:
    tActorProxyShapeHolder mHolder;
    bool mMade = false;
};

}  // namespace

// Gathers what the seat-kind and origin rules need into a plain value, so those rules can run
// without a live vehicle. Without an owner the name hash is 0, which leaves the queries and the
// defaults to decide.
tVehicleClass ClassOfVehicle(const cVehicle& vehicle) {
    tVehicleClass result;
    const cDynamicProp* owner = vehicle.GetOwner();
    result.mNameHash = owner != nullptr ? owner->GetItemNameHash() : 0;
    // The class queries are called through a non-const reference; the cast allows that from
    // callers that hold the vehicle const.
    cVehicle& self = const_cast<cVehicle&>(vehicle);
    result.mFirstQuery = self.VehicleAsBike() != nullptr;
    result.mSecondQuery = self.VehicleAsWheelchairBike() != nullptr;
    result.mThirdQuery = self.VehicleAsWheelchairTank() != nullptr;
    result.mBikeKind = vehicle.GetBikeKindIndex() != 0;
    return result;
}

// The order of the tests decides the result. A Hummer gives 6 whatever it answers to the queries,
// an unnamed vehicle answering the first query gives 0, a PostalCart answering neither query gives
// 2, and an unnamed vehicle answering neither gives 7.
int32_t GetVehicleSeatKind(const tVehicleClass& vehicle) {
    const int32_t named = FindNamedKind(NAMED_SEAT_KINDS_FIRST, static_cast<int32_t>(std::size(NAMED_SEAT_KINDS_FIRST)),
                                        vehicle.mNameHash);
    if (named >= 0) return named;
    if (vehicle.mFirstQuery) return KIND_FIRST_QUERY;
    if (vehicle.mThirdQuery) return KIND_THIRD_QUERY;
    const int32_t late =
        FindNamedKind(NAMED_SEAT_KINDS_LAST, static_cast<int32_t>(std::size(NAMED_SEAT_KINDS_LAST)), vehicle.mNameHash);
    return late >= 0 ? late : KIND_OTHER;
}

// Picks a drop along the vehicle's own up axis. A SecurityCart gets -0.8, the single chopper, the
// Hummer and a plain first-query vehicle get -0.2, and the rest, GirlsBike and second-query
// vehicles among them, get -0.4.
COORD3 GetVehicleSeatOriginOffset(const tVehicleClass& vehicle) {
    for (const tCartOrigin& cart : CART_ORIGINS)
        if (cart.mNameHash == vehicle.mNameHash) return COORD3(0.0f, cart.mHeight, 0.0f);
    if (vehicle.mNameHash == CHOPPER_BIKE_SINGLE) return COORD3(0.0f, ORIGIN_HIGH, 0.0f);
    // The chopper has already returned, so this branch holds vehicles outside the first query plus
    // the two exceptions within it. The Hummer is picked out again here because it would otherwise
    // take the low origin.
    if (!vehicle.mFirstQuery || vehicle.mNameHash == GIRLS_BIKE || vehicle.mSecondQuery)
        return COORD3(0.0f, vehicle.mNameHash == HUMMER ? ORIGIN_HIGH : ORIGIN_LOW, 0.0f);
    return COORD3(0.0f, ORIGIN_HIGH, 0.0f);
}

int32_t GetVehicleSeatKind(const cVehicle& vehicle) { return GetVehicleSeatKind(ClassOfVehicle(vehicle)); }

// The offset is turned by the full rotation, so it tilts with the vehicle, whereas exit points are
// turned by heading alone. A level IndustrialCart at height 10 has its origin at 9.3.
COORD3 GetVehicleSeatOrigin(const cVehicle& vehicle) {
    const COORD3 offset = GetVehicleSeatOriginOffset(ClassOfVehicle(vehicle));
    return Add(PositionOf(vehicle), RotationOf(vehicle).RotateVector(offset));
}

// Entering uses this to choose the point on the actor's side. Leaving uses it to reverse the point
// order at speed and to let point 1 count as a side exit.
bool HasSecondSide(const tVehicleClass& vehicle) {
    return vehicle.mFirstQuery && !vehicle.mBikeKind && !vehicle.mSecondQuery;
}

// ---- The logic ----

cPlayerAIVehicleLogic::cPlayerAIVehicleLogic(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

// Runs the handlers in a fixed order and stops at the first that claims the frame. True means the
// command has been filled in; false leaves the frame to other logic. A null actor or command
// claims nothing.
bool cPlayerAIVehicleLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cHumanStatusInfo::tVehicleUseStatus& use = status.mVehicleUse;
    // A thrown-out ride becomes the ejected command, or the dead one at zero health in the prologue.
    if (gConfig.enable_prolog_experience) {
        // In the prologue the forced-exit branch is not reached at all: a living actor falls
        // through to the normal chain even with mForcedExit set.
        if (status.GetHealth() <= 0.0f) {
            command->mType = GOAL_DEAD;
            return true;
        }
    } else if (use.mForcedExit != 0 && !status.IsInAnimStateSet376(true) && status.GetHealth() > 0.0f &&
               !status.IsInAnimStateSet173()) {
        command->mType = GOAL_EJECTED;
        // Only the values 2 and 3 set the fly flag; another non-zero value, such as 1, ejects the
        // actor without it.
        command->mEjected.mFly = use.mForcedExit == 2 || use.mForcedExit == 3;
        return true;
    }
    if (CheckVehicleEntry(actor, command)) return true;
    if (ExecuteQueuedAction(actor, command)) return true;
    // The automated player drives vehicles itself.
    if (IsAutomatedPlayerOn()) return false;
    cGameActor& a = *actor;
    tActorCommand& c = *command;
    // The exit has to be tried before HandleRideVehicle below, which claims any frame in which the
    // actor has a vehicle. FireVehicleWeapon returns false even when it has asked for a shot, so
    // the ride goal is still written in that frame.
    if (HandleComboGarage(a, c) || HandleEnterVehicle(a, c) || HandleExitVehicle(a, c) || FireVehicleWeapon(a, c))
        return true;
    // The money and touch pick-ups only raise their events; they never take the frame.
    HandleVehicleMoneyPickup(a);
    // Leaving comes before riding because the ride handlers claim the frame whenever a prop is
    // ridden. Leaving also comes before mounting: both read the use action without consuming it,
    // and an early return keeps one press from doing both.
    if (HandleRideVehicle(a, c) || HandleLeaveMobileProp(a, c) || HandleMountMobileProp(a, c) ||
        HandleRideMobileProp(a, c) || HandleLeaveSeatProp(a, c) || HandleMountSeatProp(a, c) ||
        HandleRideSeatProp(a, c))
        return true;
    // Reached only when no handler took the frame, so the block is lifted once the actor is
    // neither entering, riding nor leaving.
    use.mRideBlocked = 0;
    return false;
}

// ---- Shared tests ----

bool cPlayerAIVehicleLogic::HasLinkedActor(const cHumanStatusInfo& status) const {
    return status.mCarriedActor.Get() != nullptr;
}

bool cPlayerAIVehicleLogic::IsGrappled(const cHumanStatusInfo& status) const { return status.mGrappled; }

// Common gate for mounting and leaving mobile and seat props. The ride handlers don't ask it, so
// an actor that becomes busy while riding keeps its ride goal and merely can't step off.
bool cPlayerAIVehicleLogic::IsBusyForProps(cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (HasLinkedActor(status) || IsWeaponModeSet() || status.IsCarryingState()) return true;
    // The attack presses are read without being consumed, so they remain for whoever handles them.
    if (IsActionPressed(actor, ACTION_ATTACK_A, false) || IsActionPressed(actor, ACTION_ATTACK_B, false)) return true;
    return status.IsInAnimStateSet22() || status.IsInAnimState458() || IsMoviePlaying() || status.GetHealth() <= 0.0f;
}

bool cPlayerAIVehicleLogic::IsEnterable(const cVehicle& vehicle) const {
    // A vehicle that waits to be put back on its wheels cannot be entered now; one whose item is
    // switched off is not ready.
    if ((vehicle.mVehicleFlags & cVehicle::VFLAG_NEEDS_RIGHTING) != 0) return false;
    return vehicle.IsReady();
}

bool cPlayerAIVehicleLogic::IsTippedOver(const cVehicle& vehicle) const { return vehicle.IsTippedOver(); }

// True when the item names a key and this vehicle is not in the accepted list. A true result also
// tells the caller that mItem and its key text exist.
bool cPlayerAIVehicleLogic::NeedsKey(const cVehicle& vehicle) const {
    if (vehicle.mItem == nullptr || vehicle.mItem->mKey.GetText() == nullptr || vehicle.mItem->mKey.GetText()[0] == 0)
        return false;
    // The list holds individual props, not key names: a second vehicle with the same key is still
    // checked by itself.
    for (int32_t i = 0; i < mNumKeyed; ++i)
        if (mKeyedVehicles[i].Get() == vehicle.GetOwner()) return false;
    return true;
}

// Adds the vehicle without looking for duplicates, so it should be called only after NeedsKey has
// said true for it.
void cPlayerAIVehicleLogic::AcceptKey(const cVehicle& vehicle) {
    // A full list forgets the oldest: that vehicle asks for its key again.
    if (mNumKeyed == NUM_KEYED_VEHICLES) {
        // Entries move down one place, so the oldest at index 0 is overwritten and the last place
        // is freed for the append below.
        for (int32_t i = 1; i < NUM_KEYED_VEHICLES; ++i) mKeyedVehicles[i - 1] = mKeyedVehicles[i];
        --mNumKeyed;
    }
    mKeyedVehicles[mNumKeyed++] = tPropHandle::Of(vehicle.GetOwner());
}

// Sets the goal type alone and leaves the heading fields as they are; WriteStandFacing is the one
// that pins the current heading.
void cPlayerAIVehicleLogic::WriteStand(tActorCommand& command) const { command.mType = GOAL_IDLE; }

void cPlayerAIVehicleLogic::WriteStandFacing(cGameActor& actor, tActorCommand& command) const {
    command.mType = GOAL_IDLE;
    command.mIdle.mHeading = actor.GetHeading();
    command.mIdle.mSetHeading = true;
}

// The entering flag is true only when a ride starts. Continued riding and the frame of an exit
// pass false.
void cPlayerAIVehicleLogic::WriteRide(cVehicle& vehicle, tActorCommand& command, bool entering) const {
    command.mType = GOAL_VEHICLE;
    command.mVehicle.mVehicle = &vehicle;
    command.mVehicle.mForceEntry = entering;
}

// Builds the one event used for all four enter and exit actions. The position is optional: only
// ENTER_SEAT and EXIT_AT pass one, and otherwise the event keeps its default seat position.
void cPlayerAIVehicleLogic::SendEnterExit(cGameActor& actor, cVehicle& vehicle, int32_t action, int32_t line,
                                          const COORD3* position) {
    cPlayerEnterExitVehicleBroadcastEvent event;
    event.mActor = &actor;
    event.mProp = vehicle.GetOwner();
    event.mAction = action;
    // Entering asks the vehicle for any seat; leaving names the actor's own.
    event.mSeatIndex = action == EXIT || action == EXIT_AT ? vehicle.GetSeatOfActor(&actor) : -1;
    if (position != nullptr) event.mSeatPosition = *position;
    const cDynamicProp* owner = vehicle.GetOwner();
    dbLog("[PlayerAI] Player %d vehicle %s: action %d, line %d\n", actor.GetPlayerIndex(),
          owner != nullptr && owner->GetName() != nullptr ? owner->GetName() : "", action, line);
    Send(actor, event, SOURCE_FILE, line);
}

// The value says what is asked for: MOBILE_MOUNT, SEAT_MOUNT or PROP_LEAVE. This only sends the
// event; who rides what is read back later from the attachment manager.
void cPlayerAIVehicleLogic::SendAttach(cGameActor& actor, cDynamicProp& prop, int32_t value, int32_t line) {
    cAttachPropToPlayerBroadcastEvent event(32);
    event.mActor = &actor;
    event.mProp = &prop;
    event.mAttachType = value;
    Send(actor, event, SOURCE_FILE, line);
}

// ---- The key and the probe ----

namespace {
// Null until the game data exists, which the callers treat as holding no keys.
cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}
}  // namespace

// Looks a key up among the tracker's skill slots by its hashed name and returns the slot index, or
// -1.
int32_t cPlayerAIVehicleLogic::FindTrackedKey(uint32_t keyId) const {
    const cPlayerDataTracker* tracker = Tracker();
    // Zero has to be refused first: a slot with id 0 counts as empty in MarkTrackedKeyUsed, so a
    // zero key would match an empty slot.
    if (tracker == nullptr || keyId == 0) return -1;
    for (int32_t n = 0; n < cPlayerDataTracker::NUM_SKILL_SLOTS; ++n)
        if (static_cast<uint32_t>(tracker->mSkillSlots[n].mSkillId) == keyId) return n;
    return -1;
}

// True only on the call that turns the flag from 0 to 1. Later calls for the same slot return
// false, which is how CheckVehicleKey tells a first use from a repeat.
bool cPlayerAIVehicleLogic::MarkTrackedKeyUsed(int32_t entry) {
    cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr || entry < 0 || entry >= cPlayerDataTracker::NUM_SKILL_SLOTS) return false;
    cPlayerDataTracker::tSkillSlot& slot = tracker->mSkillSlots[entry];
    if (slot.mSkillId == 0 || slot.mFlag != 0) return false;
    slot.mFlag = 1;
    return true;
}

// This check changes state: finding the key also marks it as used. Asking twice for one entry
// would give KEY_FIRST_USE and then KEY_USED_BEFORE, so the caller keeps the answer.
int32_t cPlayerAIVehicleLogic::CheckVehicleKey(const cVehicle& vehicle) {
    const char* name = vehicle.mItem != nullptr ? vehicle.mItem->mKey.GetText() : nullptr;
    // A vehicle without a key name is let in with the first-use answer, and no slot is touched.
    if (name == nullptr || name[0] == 0) return KEY_FIRST_USE;
    uint32_t keyId = 0;
    int32_t text = 0;
    // An unknown key name is reported as an error and refuses entry; a known key that is in no
    // slot is refused without the error.
    if (!FindKeyItem(name, keyId, text)) {
        dbPrintf(KEY_ERROR, name);
        return KEY_REFUSED;
    }
    const int32_t entry = FindTrackedKey(keyId);
    if (entry < 0) return KEY_REFUSED;
    return MarkTrackedKeyUsed(entry) ? KEY_FIRST_USE : KEY_USED_BEFORE;
}

// Tests the way between two points and writes the end point actually tested to out. That point is
// written even when the way is blocked, and HandleEnterVehicle relies on this when it sends the
// blocked seat position.
bool cPlayerAIVehicleLogic::TestSeatPath(const COORD3& from, const COORD3& to, cGameActor& actor, cVehicle& vehicle,
                                         int32_t mode, COORD3& out) {
    if (mode > PROBE_SWEEP) {
        // The search covers mGroundLift above and below the target. With a lift of 1 and a target
        // height of 5 it runs from 6 down to 4, and finding no ground gives 4.
        const COORD3 raised(to.x, to.y + mTuning.mGroundLift, to.z);
        const float ground = GroundHeightBelow(raised, 2.0f * mTuning.mGroundLift);
        out = COORD3(to.x, ground + mTuning.mGroundOffset, to.z);
        return IsLineClear(from, out, vehicle);
    }
    // Both ends are shifted by the same amount, so the sweep stays parallel to the requested path.
    // The shift is part of out as well.
    const COORD3 start(from.x, from.y + mTuning.mSweepOffset, from.z);
    out = COORD3(to.x, to.y + mTuning.mSweepOffset, to.z);
    return IsSweepClear(start, out, actor, vehicle, mode == PROBE_SWEEP_IGNORING_ACTOR);
}

// ---- The combo garage ----

bool cPlayerAIVehicleLogic::HandleComboGarage(cGameActor& actor, tActorCommand& command) {
    // Hands the use press to the garage instead of entering, when the targeted vehicle is the
    // garage's own and the garage accepts what the actor holds. It has to run before
    // HandleEnterVehicle, which would consume the same press.
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (HasLinkedActor(status) || IsGrappled(status) || status.mOnPhone) return false;
    if (!status.IsInAnimStateSet62()) return false;
    cVehicle* vehicle = TargetVehicle(actor);
    if (vehicle == nullptr || !IsEnterable(*vehicle) || IsTippedOver(*vehicle)) return false;
    cComboGarageManager* garage = Garage();
    if (garage == nullptr || garage->GetVehicle() != vehicle->GetOwner() || !garage->AcceptsHeldItem(&actor))
        return false;
    // The press is taken only when the garage takes the frame: any other vehicle's enter needs it.
    if (!IsActionPressed(actor, ACTION_USE, true)) return false;
    garage->Interact(&actor);
    WriteStand(command);
    return true;
}

// ---- Entering ----

bool cPlayerAIVehicleLogic::HandleEnterVehicle(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cHumanStatusInfo::tVehicleUseStatus& use = status.mVehicleUse;
    if (status.GetHealth() <= 0.0f || use.mForcedExit != 0 || status.IsInAnimStateSet376(true) ||
        HasLinkedActor(status) || IsGrappled(status) || status.mOnPhone)
        return false;
    int32_t& state = actor.GetController().mVehicleState;
    // Second half of an entry: the vehicle remembered when the entry was sent becomes the ride
    // goal. If the handle no longer leads to a vehicle, the state is left alone and the normal
    // target tests go on below.
    if (state == VEHICLE_ENTER_REQUESTED) {
        cDynamicProp* pendingProp = use.mPendingVehicle.Get();
        cDynamicPropExtension* behaviour = pendingProp != nullptr ? pendingProp->GetExtension() : nullptr;
        if (cVehicle* pending = behaviour != nullptr ? behaviour->AsVehicle() : nullptr) {
            WriteRide(*pending, command, true);
            state = VEHICLE_RIDING;
            use.mPendingVehicle.Clear();
            return true;
        }
    }
    cVehicle* vehicle = TargetVehicle(actor);
    if (vehicle == nullptr || !IsEnterable(*vehicle)) return false;
    const tVehicleClass kind = ClassOfVehicle(*vehicle);
    const COORD3 position = PositionOf(*vehicle);
    const COORD3 right = RotationOf(*vehicle).RotateVector(COORD3(1.0f, 0.0f, 0.0f));
    const COORD3& at = actor.GetPosition();
    // The dot product of the actor's offset with the vehicle's right axis is negative on the -x
    // side. For an unturned vehicle at the origin, an actor at x = -1 gives -1, so sideA is true.
    const bool sideA =
        (at.x - position.x) * right.x + (at.y - position.y) * right.y + (at.z - position.z) * right.z < 0.0f;
    // Point 1 is taken on the -x side of a two-sided vehicle, and for any vehicle whose seat 0 is
    // occupied, whichever side the actor stands on.
    const int32_t seatPoint = (HasSecondSide(kind) && sideA) || vehicle->GetSeatOccupant(0) != nullptr ? 1 : 0;
    const int32_t seatKind = GetVehicleSeatKind(kind);
    // Entering measures from the prop's position with its full rotation; leaving starts from the
    // lowered seat origin and turns by heading only. The two results differ on a tilted vehicle.
    const COORD3 seatWorld = Add(position, RotationOf(*vehicle).RotateVector(VEHICLE_EXIT_POINTS[seatKind][seatPoint]));
    // Drawn before the press is read, so the probe shows for any targeted enterable vehicle. It
    // costs an extra sweep in each such frame.
    if (IsVehicleDebugOn()) {
        COORD3 probed;
        DrawProbe(position, seatWorld,
                  TestSeatPath(position, seatWorld, actor, *vehicle, PROBE_SWEEP_IGNORING_ACTOR, probed));
    }
    if (!status.IsInAnimStateSet62() || status.mVehicle != nullptr) return false;

    cComboGarageManager* garage = Garage();
    const int32_t garageState = garage != nullptr ? garage->GetState() : GARAGE_FREE;
    // Network handshakes apply only once this client has finished waiting for its peers; until
    // then the garage steps below are skipped.
    const bool coop = IsNetworkGame() && !IsClientWaitingForPeers();
    // While the garage has been asked or has answered, the frame counts as pressed, which carries
    // the entry through the handshake without a new press.
    const bool pressed = IsActionPressed(actor, ACTION_USE, true) ||
                         ((garageState == GARAGE_ASKED || garageState == GARAGE_ANSWERED) && coop);
    const float now = Now();
    // A press opens a window of ENTER_PRESS_SECONDS in which the entry is retried each frame. A
    // press during a pending attempt does not extend it, so the pending flag is sure to be cleared
    // when the window ends.
    if (pressed && !use.mEnterPending) use.mEnterPressTime = now;
    if (now - use.mEnterPressTime > ENTER_PRESS_SECONDS) {
        use.mEnterPending = false;
        return false;
    }
    // A prop held in both hands is put down first; the enter goes on once it is.
    cDynamicProp* held = status.GetHeldObject();
    // Putting the prop down takes frames, so the window is restarted here; once the hands are free
    // a later frame carries on without another press.
    if (held != nullptr && IsTwoHandedCarry(held)) {
        const float heading = actor.GetHeading();
        command.mType = GOAL_PUTDOWN;
        command.mPutDown.mTarget = held;
        // Turns the heading into a level unit direction: heading 0 gives +z, and a quarter turn
        // gives +x.
        command.mPutDown.mDirection = COORD3(std::sin(heading), 0.0f, std::cos(heading));
        command.mPutDown.mByte = true;
        use.mEnterPressTime = now;
        use.mDropForEnter = true;
        return true;
    }
    // Claims the frame until the release event is active, so no later handler can act in the
    // meantime. The press window keeps running.
    if (status.IsInAnimStateSet53() && !actor.HasActiveAnimEvent(EVENT_SET_53_RELEASE)) {
        WriteStand(command);
        return true;
    }
    // A vehicle on its side or roof is asked to flip instead of being entered. This is tested
    // before the free seat, so a full vehicle can be flipped too.
    if (IsTippedOver(*vehicle)) {
        cDynamicPropBroadcastEvent flip(15, vehicle->GetOwner());
        Send(actor, flip, SOURCE_FILE, LINE_VEHICLE_FLIP);
        WriteStandFacing(actor, command);
        return true;
    }
    // A vehicle with a free seat lets the actor in.
    if (!vehicle->HasFreeSeat() || use.mEnterPending) return false;
    // Marks this window's attempt as made, so the test above turns later frames away until the
    // window ends. The garage handshake clears it again where it needs another frame.
    use.mEnterPending = true;

    if (NeedsKey(*vehicle)) {
        const int32_t key = CheckVehicleKey(*vehicle);
        // A key already used for another vehicle is accepted without text or sound; a first use
        // announces itself.
        if (key != KEY_USED_BEFORE) {
            if (IsAllKeysOn() || key == KEY_FIRST_USE) {
                uint32_t keyId = 0;
                int32_t text = 0;
                // CheckVehicleKey returns no display text, so the item is looked up again.
                // NeedsKey has already established that mItem and the key name exist, and text
                // stays 0 if the lookup fails.
                FindKeyItem(vehicle->mItem->mKey.GetText(), keyId, text);
                PostKeyText(actor, text, 0);
                PlaySound(actor, "HudKeyItemUsed");
            } else {
                // The pending flag stays set on this refusal, so the text is posted once per press
                // window and not in every frame.
                PostKeyText(actor, KEY_TEXT_MISSING, 2);
                PlaySound(actor, "VardoEmoteNegative");
                return false;
            }
        }
        // From here on NeedsKey says false for this vehicle, until newer entries push it out of
        // the list.
        AcceptKey(*vehicle);
    }

    COORD3 probed;
    // A blocked path doesn't cancel the entry: it selects ENTER_SEAT with the probed position in
    // place of the plain ENTER.
    const bool clear = TestSeatPath(position, seatWorld, actor, *vehicle, PROBE_SWEEP_IGNORING_ACTOR, probed);
    if (IsVehicleDebugOn()) DrawProbe(position, seatWorld, clear);

    // Applies only to the vehicle standing in the garage. In a co-op game the first frame sends
    // the reservation, the following ones stand and wait, and the frame that sees the answer
    // releases the garage and goes on to the entry below.
    if (garage != nullptr && garage->GetVehicle() == vehicle->GetOwner()) {
        if (garageState == GARAGE_RESERVED) return false;
        if (coop) {
            if (garageState == GARAGE_FREE) {
                // The press time is renewed and the pending flag cleared so that the next frame
                // gets past the tests above and can look at the garage again.
                use.mEnterPressTime = now;
                use.mEnterPending = false;
                garage->SetState(GARAGE_ASKED);
                cComboGarageInteractionBroadcastEvent reserve;
                reserve.mType = GARAGE_KIND_RESERVE;
                reserve.mActor = &actor;
                Send(actor, reserve, SOURCE_FILE, LINE_GARAGE_RESERVE);
                WriteStand(command);
                return true;
            }
            if (garageState == GARAGE_ASKED) {
                // Cleared in every waiting frame; left set, it would stop the next frame before it
                // reached the garage's answer.
                use.mEnterPending = false;
                WriteStand(command);
                return true;
            }
            // No return here: with the garage set free, the same frame falls through and sends the
            // enter event.
            if (garageState == GARAGE_ANSWERED) {
                garage->SetState(GARAGE_FREE);
                cComboGarageInteractionBroadcastEvent release;
                release.mType = GARAGE_KIND_RELEASE;
                release.mActor = &actor;
                Send(actor, release, SOURCE_FILE, LINE_GARAGE_RELEASE);
            }
        }
    }

    // Stored before the event goes out, because the frame that finds VEHICLE_ENTER_REQUESTED takes
    // its vehicle from here.
    use.mPendingVehicle = tPropHandle::Of(vehicle->GetOwner());
    if (clear) {
        SendEnterExit(actor, *vehicle, ENTER, LINE_ENTER);
        WriteStand(command);
        return true;
    }
    // Sends the end point of the blocked sweep, including its height shift, as the seat position.
    SendEnterExit(actor, *vehicle, ENTER_SEAT, LINE_ENTER_SEAT, &probed);
    // A co-op client still loading starts the ride at once: its peers seat it.
    if (IsNetworkGame() && IsClientWaitingForPeers())
        WriteRide(*vehicle, command, true);
    else
        WriteStand(command);
    return true;
}

// ---- Leaving ----

bool cPlayerAIVehicleLogic::HandleExitVehicle(cGameActor& actor, tActorCommand& command) {
    // Steps out when asked, or when the vehicle is destroyed, at the first point a probe finds
    // clear. The prologue setting disables leaving completely, including the finishing step below.
    if (AreVehiclesSwitchedOff()) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cHumanStatusInfo::tVehicleUseStatus& use = status.mVehicleUse;
    int32_t& state = actor.GetController().mVehicleState;
    // A finished exit takes one frame: the state is cleared, the walk-off animation is requested
    // and the actor stands. Without the clearing it would repeat in the next frame.
    if (state == VEHICLE_EXIT_DONE) {
        state = VEHICLE_NONE;
        actor.RequestAnimState(STATE_WALK_OFF, cGameActor::MAIN_ANIM_CONTROLLER);
        WriteStand(command);
        return true;
    }
    cVehicle* vehicle = status.mVehicle;
    if (vehicle == nullptr) return false;
    // Starts the vehicle parameters from their defaults, so WriteRide below adds to no leftovers.
    command.mVehicle = cVehicleGoal::tParams{};
    const cDynamicProp* owner = vehicle->GetOwner();
    // Zero durability stands in for the press only. The speed, timing, party and minigame tests
    // still hold the actor in.
    const bool destroyed = owner != nullptr && owner->mItemDef != nullptr && owner->mDurability <= 0.0f;
    // The vehicle items keep no seat mode yet: no seat forces its occupant out.
    const bool forced = false;
    // Written as a negated less-than, so a speed that is not a number also refuses the exit.
    if (!(vehicle->GetSpeedKmh() < EXIT_MAX_SPEED) && !forced) return false;
    // Keeps the press that got the actor in from getting it straight out again. It comes before
    // the press is read, so a press made too early is not consumed here.
    if (Now() - use.mEnterPressTime < ENTER_PRESS_SECONDS) return false;
    // The press is consumed at this point, even if the party or minigame test below then refuses
    // the exit.
    if (!IsActionPressed(actor, ACTION_USE, true) && !destroyed) return false;
    if (IsPartyMemberBlocking() || IsHeldByArenaMinigame(actor)) return false;

    const tVehicleClass kind = ClassOfVehicle(*vehicle);
    const bool secondSide = HasSecondSide(kind);
    // The rows swap only the first two points. Points 2 and 3 stay the last resorts in both
    // orders.
    static constexpr int32_t ORDER[2][NUM_VEHICLE_EXIT_POINTS] = {{0, 1, 2, 3}, {1, 0, 2, 3}};
    // The actor in seat 1 tries point 1 first at any speed. On a two-sided vehicle, a speed above
    // SECOND_SIDE_SPEED reverses the order for the other seats too.
    const bool reversed =
        (secondSide && vehicle->GetSpeedKmh() > SECOND_SIDE_SPEED) || vehicle->GetSeatOfActor(&actor) == 1;
    const int32_t* order = ORDER[reversed ? 1 : 0];
    const int32_t seatKind = GetVehicleSeatKind(kind);
    const COORD3 origin = GetVehicleSeatOrigin(*vehicle);
    const float heading = vehicle->GetHeading();
    // The height of the vehicle's up axis is 1 when level, 0 on its side and -1 upside down.
    const bool upright = RotationOf(*vehicle).RotateVector(COORD3(0.0f, 1.0f, 0.0f)).y > UPRIGHT_UP;
    // All four points are tried in one mode before the next mode begins, so at worst twelve probes
    // run. A late point that passes the first mode is preferred to point 0 passing only the ground
    // line.
    for (int32_t mode = PROBE_SWEEP_IGNORING_ACTOR; mode <= PROBE_GROUND_LINE; ++mode) {
        for (int32_t n = 0; n < NUM_VEHICLE_EXIT_POINTS; ++n) {
            const int32_t index = order[n];
            const COORD3 direction = TurnByHeading(VEHICLE_EXIT_POINTS[seatKind][index], heading);
            const COORD3 exitPoint = Add(origin, direction);
            const float length =
                std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
            // A zero direction would divide by zero; it stays zero, and the probe then starts at
            // the origin itself.
            const COORD3 unit = length > 0.0f ? Scale(direction, 1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
            // With a positive mExitBackOff the start lies behind the origin, away from the exit
            // point. For direction (1.68, -0.4, 0) the length is about 1.73 and the unit about
            // (0.97, -0.23, 0), so the start moves mostly toward -x.
            const COORD3 start = Add(origin, Scale(unit, -mTuning.mExitBackOff));
            COORD3 probed;
            if (!TestSeatPath(start, exitPoint, actor, *vehicle, mode, probed)) continue;
            // The chosen side and probed point are kept in the status before the event is sent.
            use.mExitSide = index;
            use.mExitPoint = probed;
            // Point 0 counts as a side exit; point 1 does so only for a two-sided vehicle. Points
            // 2 and 3 do not, so leaving there sends EXIT_AT with the exact position.
            const bool sideExit = (index == 0 && !forced) || (index == 1 && (secondSide || forced));
            if (sideExit && (!destroyed || !forced || !kind.mSecondQuery) && upright)
                SendEnterExit(actor, *vehicle, EXIT, LINE_EXIT);
            else
                SendEnterExit(actor, *vehicle, EXIT_AT, LINE_EXIT_AT, &probed);
            // The vehicle is still the actor's in this frame, so the goal remains the ride. The
            // stand follows once the controller state reads VEHICLE_EXIT_DONE.
            WriteRide(*vehicle, command, false);
            if (actor.IsPlayer() && status.mCarriedActor.Get() != nullptr) status.DropHeldObject(1);
            return true;
        }
    }
    // All probes were blocked. Returning false lets Step reach HandleRideVehicle, so the actor
    // stays seated.
    PlaySound(actor, "FEError");
    return false;
}

// The vehicle needs a driver, but it need not be this actor, so a passenger's target counts too.
// The result is false on both ways out, and Step ignores it.
bool cPlayerAIVehicleLogic::HandleVehicleMoneyPickup(cGameActor& actor) {
    const cVehicle* vehicle = actor.GetStatusInfo().mVehicle;
    cDynamicProp* target = TargetProp(actor);
    if (vehicle == nullptr || vehicle->GetDriver() == nullptr || target == nullptr || !IsTouchPickUp(*target))
        return false;
    cPlayerGainsMoneyBroadcastEvent money(&actor, target);
    Send(actor, money, SOURCE_FILE, LINE_MONEY);
    return false;
}

// Holds the frame for as long as the actor has a vehicle, so nothing after it in the chain runs
// for a seated actor.
bool cPlayerAIVehicleLogic::HandleRideVehicle(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cVehicle* vehicle = status.mVehicle;
    if (vehicle == nullptr) return false;
    const int32_t scripted = ScriptedRideState(actor);
    if (scripted != SCRIPT_STATE_NONE && scripted != SCRIPT_STATE_SEATED) {
        // The scripted state's own goal plays it; its block carries no state of the logic's.
        command.mType = GOAL_REMOTE_ANIM;
        return true;
    }
    if (IsVehicleDebugOn()) {
        const tVehicleClass kind = ClassOfVehicle(*vehicle);
        const COORD3 origin = GetVehicleSeatOrigin(*vehicle);
        // Draws the row's four points with the ground-line probe straight from the seat origin,
        // without the back-off a real exit uses. The colors can therefore differ from what an exit
        // finds.
        for (const COORD3& point : VEHICLE_EXIT_POINTS[GetVehicleSeatKind(kind)]) {
            const COORD3 to = Add(origin, TurnByHeading(point, vehicle->GetHeading()));
            COORD3 probed;
            DrawProbe(origin, to, TestSeatPath(origin, to, actor, *vehicle, PROBE_GROUND_LINE, probed));
        }
    }
    WriteRide(*vehicle, command, false);
    return true;
}

// ---- Mobile props ----

bool cPlayerAIVehicleLogic::HandleMountMobileProp(cGameActor& actor, tActorCommand& command) {
    // Gets on a mobile prop, over several frames when the hands are full. The first press puts the
    // held prop down and sets mMobileMount, and a later frame mounts on that flag without a new
    // press.
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cHumanStatusInfo::tVehicleUseStatus& use = status.mVehicleUse;
    if (IsBusyForProps(actor)) return false;
    cDynamicProp* target = TargetProp(actor);
    if (target == nullptr || !IsMobileProp(*target) || MobilePropOf(actor) != nullptr) return false;
    if (!IsActionPressed(actor, ACTION_USE, false) && !use.mMobileMount) {
        use.mMobileMount = false;
        return false;
    }
    cDynamicProp* held = status.GetHeldObject();
    // A held prop that is a pick-up candidate does not stand in the way: the mount goes ahead with
    // it in hand.
    if (held != nullptr && !IsPickupCandidate(held)) {
        command.mType = GOAL_PUTDOWN;
        command.mPutDown.mTarget = held;
        command.mPutDown.mByte = false;
        use.mMobileMount = true;
        return true;
    }
    use.mMobileMount = false;
    SendAttach(actor, *target, MOBILE_MOUNT, LINE_MOBILE_MOUNT);
    // The goal is written in the same frame as the request, without waiting for the attachment
    // manager to report the prop as ridden.
    command.mType = GOAL_ROLLABLE;
    command.mRollable.mRollable = target;
    return true;
}

// No busy test here: a rider who is attacking or carrying still needs its ride goal in this frame.
bool cPlayerAIVehicleLogic::HandleRideMobileProp(cGameActor& actor, tActorCommand& command) {
    cDynamicProp* mobile = MobilePropOf(actor);
    if (mobile == nullptr) return false;
    command.mType = GOAL_ROLLABLE;
    command.mRollable.mRollable = mobile;
    return true;
}

// Steps off only when idle, slow and asking. A refusal returns false, and HandleRideMobileProp
// then keeps the rider on.
bool cPlayerAIVehicleLogic::HandleLeaveMobileProp(cGameActor& actor, tActorCommand& command) {
    cDynamicProp* mobile = MobilePropOf(actor);
    if (mobile == nullptr || IsBusyForProps(actor) || IsMobileLeaveBlocked()) return false;
    // The rider steps off a slow prop when it asks to: read without the ask, a standing rider would
    // step off in the frame after it got on.
    if (!(MobilePropSpeed(*mobile) < MOBILE_LEAVE_SPEED) || !IsActionPressed(actor, ACTION_USE, false)) return false;
    SendAttach(actor, *mobile, PROP_LEAVE, LINE_MOBILE_LEAVE);
    WriteStand(command);
    return true;
}

// ---- Seat props ----

bool cPlayerAIVehicleLogic::HandleMountSeatProp(cGameActor& actor, tActorCommand& command) {
    // The press is read last, after the target has been shown to be a seat the actor isn't already
    // on. It isn't consumed.
    if (actor.GetStatusInfo().GetHealth() <= 0.0f || IsBusyForProps(actor)) return false;
    cDynamicProp* target = TargetProp(actor);
    if (target == nullptr || !IsSeatProp(*target) || !SeatMountByte(*target) || IsAttachedToActor(actor, *target))
        return false;
    if (!IsActionPressed(actor, ACTION_USE, false)) return false;
    SendAttach(actor, *target, SEAT_MOUNT, LINE_SEAT_MOUNT);
    WriteStand(command);
    return true;
}

// The ask is needed only where the seat has its mount byte; a seat without it would be left at
// once.
bool cPlayerAIVehicleLogic::HandleLeaveSeatProp(cGameActor& actor, tActorCommand& command) {
    cDynamicProp* seat = SeatPropOf(actor);
    if (seat == nullptr || IsBusyForProps(actor)) return false;
    if (SeatMountByte(*seat) && !IsActionPressed(actor, ACTION_USE, false)) return false;
    SendAttach(actor, *seat, PROP_LEAVE, LINE_SEAT_LEAVE);
    WriteStand(command);
    return true;
}

// Keeps the rider on its seat through the cannon goal, which carries the heading to face. A
// pending hit takes over the frame and lets go of held things at zero health.
bool cPlayerAIVehicleLogic::HandleRideSeatProp(cGameActor& actor, tActorCommand& command) {
    cDynamicProp* seat = SeatPropOf(actor);
    if (seat == nullptr) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mPendingHit) {
        command.mType = GOAL_HITREACTION;
        command.mHitReaction.mReactionValue = status.mRequestedReaction;
        command.mHitReaction.mFacingOffset = status.mRequestedReactionValue;
        command.mHitReaction.mDropHeld = status.GetHealth() <= 0.0f;
        return true;
    }
    float heading = actor.GetHeading();
    COORD3 offset;
    float weight = 0.0f;
    // The weight must pass both thresholds before steering counts. Positive steering lowers the
    // heading: from 1.0, a stick value of 0.5 gives 1.0 minus half of SEAT_TURN_STEP.
    if (GetTargetC(actor, offset, weight) && weight > TARGET_WEIGHT_MIN && weight > SEAT_TURN_WEIGHT)
        heading -= SEAT_TURN_STEP * ControlAnalog(actor, STEER_COMMAND);
    command.mType = GOAL_CANNON;
    command.mCannon.mCannon = seat;
    command.mCannon.mHeading = heading;
    command.mCannon.mUseHeading = true;
    return true;
}

// ---- The game's answers ----

bool cPlayerAIVehicleLogic::FireVehicleWeapon(cGameActor& actor, tActorCommand&) {
    if (actor.GetStatusInfo().mVehicle != nullptr) cWeaponizedVehicle::TryFire(actor);
    return false;
}

// Answers false without a scene or player interface. With consume set the press is asked for as
// taken, so handlers should make their other tests first.
bool cPlayerAIVehicleLogic::IsActionPressed(const cGameActor& actor, int32_t action, bool consume) {
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionPressed(&actor, action, consume);
}

// Reads 0 without a scene, which makes the press windows compare against a clock that stands
// still.
float cPlayerAIVehicleLogic::Now() const {
    return mContext.mScene != nullptr ? mContext.mScene->GetElapsedSeconds() : 0.0f;
}

bool cPlayerAIVehicleLogic::IsAutomatedPlayerOn() const { return gAutomatedPlayerEnabled; }

bool cPlayerAIVehicleLogic::IsVehicleDebugOn() const { return gConfig.vehicle_show_info != 0; }

bool cPlayerAIVehicleLogic::AreVehiclesSwitchedOff() const { return gConfig.enable_prolog_experience != 0; }

cDynamicProp* cPlayerAIVehicleLogic::TargetProp(const cGameActor& actor) { return actor.GetStatusInfo().mUseTarget; }

// Null unless the use target has an extension that is a vehicle, so one null test covers the whole
// chain for callers.
cVehicle* cPlayerAIVehicleLogic::TargetVehicle(const cGameActor& actor) {
    cDynamicProp* target = TargetProp(actor);
    cDynamicPropExtension* behaviour = target != nullptr ? target->GetExtension() : nullptr;
    return behaviour != nullptr ? behaviour->AsVehicle() : nullptr;
}

cComboGarageManager* cPlayerAIVehicleLogic::Garage() const {
    cAIManager* ai = AIOf(mContext.mScene);
    return ai != nullptr ? ai->GetComboGarageManager() : nullptr;
}

bool cPlayerAIVehicleLogic::IsNetworkGame() const { return IsNetworkGameConnected(); }

bool cPlayerAIVehicleLogic::IsClientWaitingForPeers() const { return IsCoopClientWaitingForPeers(); }

// Finds the ground height straight below a point. From height 6 with depth 2, a hit fraction of
// 0.25 gives 5.5; no hit, or a negative fraction, gives the bottom of the ray, 4.
float cPlayerAIVehicleLogic::GroundHeightBelow(const COORD3& from, float depth) {
    const COORD3 to(from.x, from.y - depth, from.z);
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit) || hit.mFraction < 0.0f) return to.y;
    return from.y - depth * hit.mFraction;
}

bool cPlayerAIVehicleLogic::IsLineClear(const COORD3& from, const COORD3& to, const cVehicle& vehicle) {
    // The vehicle's own body is where the line starts: only the rest of the world blocks it.
    static constexpr int32_t MAX_HITS = 8;
    cRayCastHit hits[MAX_HITS];
    const int32_t count = WorldRayCastAll(nullptr, from, to, hits, MAX_HITS);
    const cDynamicProp* owner = vehicle.GetOwner();
    const cPhysicsObject* body = owner != nullptr ? owner->GetPhysicsObject() : nullptr;
    // A hit without an object blocks the line, also when the vehicle has no body; otherwise two
    // null pointers would compare equal and pass. The second bound keeps the loop inside the array
    // should the count exceed it.
    for (int32_t i = 0; i < count && i < MAX_HITS; ++i)
        if (hits[i].mObject == nullptr || hits[i].mObject != body) return false;
    return true;
}

bool cPlayerAIVehicleLogic::IsSweepClear(const COORD3& from, const COORD3& to, cGameActor& actor,
                                         const cVehicle& vehicle, bool ignoreActor) {
    // Lives to the end of the function, so the shape is released after the cast on each way out.
    // No shape means the path counts as blocked.
    cProbeShape shape(SceneFor(actor));
    if (shape.Get() == nullptr) return false;
    const cDynamicProp* owner = vehicle.GetOwner();
    cPhysicsObject* body = owner != nullptr ? owner->GetPhysicsObject() : nullptr;
    if (ignoreActor) return !IsShapeCastBlockedExceptActor(shape.Get(), from, to, body, &actor);
    return !IsShapeCastBlockedExceptObject(shape.Get(), from, to, body);
}

// The key id is the hash of the name itself, but only for a name that belongs to a known item. On
// failure both outputs are left untouched, so callers set them to 0 first.
bool cPlayerAIVehicleLogic::FindKeyItem(const char* name, uint32_t& keyId, int32_t& displayText) const {
    cAIManager* ai = AIOf(mContext.mScene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cBaseItem* item = environment != nullptr && name != nullptr ? environment->FindItemToSpawn(name) : nullptr;
    if (item == nullptr) return false;
    keyId = HashName(name);
    // The query answers with an untyped pointer, so the id asked for and the type in the cast have
    // to be changed together.
    const auto* physics = static_cast<const cPhysicsItem*>(item->AnswerQuery(ITEM_QUERY_PHYSICS));
    displayText = physics != nullptr ? physics->mDisplayName : 0;
    return true;
}

bool cPlayerAIVehicleLogic::IsAllKeysOn() const { return false; }

// Posts nothing without an audio-visual manager. The entry code passes mode 0 for an accepted key
// and 2 for a missing one.
void cPlayerAIVehicleLogic::PostKeyText(const cGameActor& actor, int32_t text, int32_t mode) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr) return;
    tAVEventData event(AV_EVENT_KEY_TEXT);
    event.mValues[0] = text;
    event.mValues[1] = mode;
    event.mObjects[0] = &actor;
    av->DispatchEvent(event);
}

// Writes the sound's name to the log; nothing is played from here.
void cPlayerAIVehicleLogic::PlaySound(const cGameActor& actor, const char* name) {
    dbLog("[PlayerAI] Player %d vehicle sound %s\n", actor.GetPlayerIndex(), name);
}

// One party member in the state is enough to hold the actor in. Empty places in the party are
// skipped.
bool cPlayerAIVehicleLogic::IsPartyMemberBlocking() const {
    cAIManager* ai = AIOf(mContext.mScene);
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    if (party == nullptr) return false;
    for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i) {
        const cGameActor* member = party->GetMember(i);
        if (member != nullptr && member->GetStatusInfo().IsInAnimState666()) return true;
    }
    return false;
}

bool cPlayerAIVehicleLogic::IsHeldByArenaMinigame(const cGameActor&) const {
    cAIManager* ai = AIOf(mContext.mScene);
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr) return false;
    // Only the minigames played seated (the lawnmower, the bike tutorial, the tank) keep the player in.
    const cMiniGameInterface* current = minigames->GetMiniGameByType(minigames->GetCurrentMiniGame());
    return current != nullptr && current->KeepsPlayerInVehicle();
}

bool cPlayerAIVehicleLogic::IsWeaponModeSet() const {
    cAIManager* ai = AIOf(mContext.mScene);
    // The member is fetched by index and cast to its class, so the index and the type have to stay
    // paired.
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr && weapons->GetAimMode() != 0;
}

// The attachment manager keeps one kind of ridden object for mobile props and seats alike. This
// and SeatPropOf read the same one and differ only in the type test.
cDynamicProp* cPlayerAIVehicleLogic::MobilePropOf(cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr;
    cDynamicProp* ridden = attachments != nullptr ? attachments->GetKind5Object(&actor) : nullptr;
    return ridden != nullptr && IsMobileProp(*ridden) ? ridden : nullptr;
}

bool cPlayerAIVehicleLogic::IsMobileProp(const cDynamicProp& prop) const {
    cAIManager* ai = AIOf(mContext.mScene);
    return ai != nullptr && ai->GetHandlerServices().GetExtension(&prop) == ePropExtension::BASIC_MOBILE;
}

// The full length of the velocity, falling included: (3, 0, 4) gives 5. A prop without a physics
// body counts as standing still.
float cPlayerAIVehicleLogic::MobilePropSpeed(const cDynamicProp& prop) const {
    const cPhysicsObject* body = prop.GetPhysicsObject();
    if (body == nullptr) return 0.0f;
    const COORD3 velocity = body->GetLinearVelocity();
    return std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
}

bool cPlayerAIVehicleLogic::IsMobileLeaveBlocked() const {
    // The hamstro ball minigame and the gyroscope microgame (kind 7) hold their rider.
    cAIManager* ai = AIOf(mContext.mScene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr;
    // Checked apart from the minigame test because the gyroscope is tracked by the economy AI and
    // not by the minigame manager.
    if (economy != nullptr && economy->GetRunningProp(cEconomyAI::KIND_GYROSCOPE) != nullptr) return true;
    return minigames != nullptr && minigames->GetCurrentMiniGame() == cMiniGameManager::MINIGAME_HAMSTROBALL;
}

cDynamicProp* cPlayerAIVehicleLogic::SeatPropOf(cGameActor& actor) {
    // The rideable the actor sits on is its ridden object in the attachment manager.
    cAIManager* ai = AIOf(SceneFor(actor));
    cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr;
    cDynamicProp* ridden = attachments != nullptr ? attachments->GetKind5Object(&actor) : nullptr;
    return ridden != nullptr && IsSeatProp(*ridden) ? ridden : nullptr;
}

// Decided by the prop's extension class, whereas IsMobileProp asks the handler services.
bool cPlayerAIVehicleLogic::IsSeatProp(const cDynamicProp& prop) const {
    const cDynamicPropExtension* behaviour = prop.GetExtension();
    return behaviour != nullptr && behaviour->Is(GAMEOBJECT_RIDEABLE);
}

// A rideable keeps no mount byte of its own: every one may be mounted, and leaving it takes the ask.
bool cPlayerAIVehicleLogic::SeatMountByte(const cDynamicProp&) const { return true; }

// Keeps HandleMountSeatProp from asking again for a seat the actor is already on.
bool cPlayerAIVehicleLogic::IsAttachedToActor(cGameActor& actor, const cDynamicProp& prop) {
    cAIManager* ai = AIOf(SceneFor(actor));
    cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr;
    return attachments != nullptr && attachments->FindAttachmentKind5(&actor, &prop);
}

// Green marks a clear path and red a blocked one. Without a debug renderer nothing is drawn.
void cPlayerAIVehicleLogic::DrawProbe(const COORD3& from, const COORD3& to, bool clear) {
    static constexpr float CLEAR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float BLOCKED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    if (cDebugRender* render = GetDebugRender()) render->DrawArrow(from, to, clear ? CLEAR : BLOCKED, 0.0f, 0);
}
