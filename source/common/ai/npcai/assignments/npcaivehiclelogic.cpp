// The vehicle logic's chain: the shared vehicle checks, boarding the leader's vehicle, leaving through
// the exit table, riding, and the gunner's aim and shots.
#include "source/common/ai/npcai/assignments/npcaivehiclelogic.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/physics/proxyshapetest.h"
#include "source/common/ai/playerai/playeraivehiclelogic.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// A point of the vehicle's frame turned by the heading about the up axis (headings from +z toward +x).
COORD3 TurnByHeading(const COORD3& point, float heading) {
    // Heading 0 leaves the point as it is. At 90 degrees c is 0 and s is 1, so a point one metre
    // ahead, (0, 0, 1), becomes (1, 0, 0). The height is kept.
    const float c = std::cos(heading), s = std::sin(heading);
    return COORD3(point.x * c + point.z * s, point.y, -point.x * s + point.z * c);
}

QUAT RotationOf(const cVehicle& vehicle) {
    const cDynamicProp* owner = vehicle.GetOwner();
    return owner != nullptr && owner->mTransform != nullptr ? owner->mTransform->mRotation : QUAT();
}

const cSurvivorItem* SurvivorItemOf(const cGameActor* actor) {
    cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return definition != nullptr ? static_cast<cSurvivorItem*>(definition->AnswerQuery(ITEM_QUERY_SURVIVOR)) : nullptr;
}

const char* NameOf(const cGameActor& actor) {
    const cNPCItem* definition = actor.GetCharacterDefinition();
    // Never null, because SendEnterExit passes the result straight to a %s in its log line.
    return definition != nullptr && definition->GetName() != nullptr ? definition->GetName() : "";
}

cGun* GunOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsGun() : nullptr;
}

}  // namespace

COORD3 NPCVehiclePosition(const cVehicle& vehicle) {
    const cDynamicProp* owner = vehicle.GetOwner();
    return owner != nullptr && owner->mTransform != nullptr ? owner->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

bool IsNPCVehicleWrecked(const cVehicle& vehicle) {
    const cDynamicProp* owner = vehicle.GetOwner();
    // A vehicle without an owner or an item definition doesn't count as wrecked, whatever its
    // durability. With both, a durability of exactly 0 does.
    return owner != nullptr && owner->mItemDef != nullptr && owner->GetDebugDurability() <= 0.0f;
}

bool HasNPCVehicleRiderWeapon(const cVehicle& vehicle) {
    // AsWeaponizedVehicle needs a non-const vehicle. The cast is used just to ask whether the
    // answer is null, and nothing is changed through it.
    return const_cast<cVehicle&>(vehicle).AsWeaponizedVehicle() != nullptr;
}

int32_t GetNPCVehicleEngineValue(const cVehicle& vehicle) { return vehicle.GetKitSpeedKmh(); }

// The checks run in order and the first to return true owns the frame's command, so the order is
// the priority: pending exits and entries come before boarding, and leaving comes before riding.
// LeaveVehicle may send its request and still return false, and then RideVehicle runs in the same
// frame.
bool cNPCAIVehicleLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr || actor->GetNPCStatusInfo() == nullptr) return false;
    if (CheckVehicleExit(actor, command) || CheckVehicleEntry(actor, command) || ExecuteQueuedAction(actor, command) ||
        BoardLeaderVehicle(actor, command) || LeaveVehicle(actor, command) || RideVehicle(actor, command))
        return true;
    // Reached only when no step claimed the frame, so the last vehicle is forgotten once the
    // survivor has nothing more to do with one.
    actor->GetStatusInfo().mLastVehicle = nullptr;
    return false;
}

// All boarding, leaving and hit requests pass through here. It changes nothing on the actor
// itself: the seat changes when the event is applied. The line number given is one of the header's
// constants.
void cNPCAIVehicleLogic::SendEnterExit(cGameActor& actor, cVehicle& vehicle, int32_t action, int32_t line,
                                       const COORD3* position) {
    cPlayerEnterExitVehicleBroadcastEvent event;
    event.mActor = &actor;
    event.mProp = vehicle.GetOwner();
    event.mAction = action;
    // Getting in asks the vehicle for any seat; the rest name the actor's own.
    event.mSeatIndex = action == ENTER ? -1 : vehicle.GetSeatOfActor(&actor);
    // Without a position the event keeps its own default seat position. In this logic EXIT_AT is
    // the action that gives one.
    if (position != nullptr) event.mSeatPosition = *position;
    // Only the host seats a rider; it tells every peer which seat it gave.
    if (action == ENTER) event.mRoutingMode = BROADCAST_TO_HOST_ONLY;
    const cDynamicProp* owner = vehicle.GetOwner();
    dbLog("[NPCAI] NPC %s vehicle %s: action %d, line %d\n", NameOf(actor),
          owner != nullptr && owner->GetName() != nullptr ? owner->GetName() : "", action, line);
    Send(actor, event, SOURCE_FILE, line);
}

// Sends a boarding request once every condition holds: the survivor may board, its leader is
// seated, and the vehicle is slow, near, free and whole. The tests on pointers come first because
// the later ones read through them.
bool cNPCAIVehicleLogic::BoardLeaderVehicle(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
    if (npc == nullptr || npc->mBoardingBlock != 0 || npc->mHoldFlag || actor->mSkeletonKind == SKELETON_NEVER_BOARDS)
        return false;
    const tSurvivorStatus& survivor = npc->mSurvivor;
    cGameActor* leader = survivor.mFollowTarget;
    if (leader == nullptr) return false;
    const cSurvivorItem* item = SurvivorItemOf(actor);
    // Skeleton kind 1 and survivors whose item sets mTetherSwitch don't board by following. They
    // can still board while their activity is ACTIVITY_NO_TETHER.
    const bool follows = actor->mSkeletonKind != 1 && !(item != nullptr && item->mTetherSwitch) &&
                         survivor.mActivity == cNPCAISurvivorLogic::ACTIVITY_FOLLOW;
    if (!follows && survivor.mActivity != cNPCAISurvivorLogic::ACTIVITY_NO_TETHER) return false;
    // While a boarding request is in flight these still hold, so it is asked for again.
    if (npc->mVehicle != nullptr || actor->GetController().GetVehicle() != nullptr) return false;
    // The leader's vehicle comes from the status and the seat state from the controller. Both must
    // agree that the leader is seated.
    cVehicle* vehicle = leader->GetStatusInfo().mVehicle;
    const int32_t leaderSeat = leader->GetController().mVehicleState;
    if (vehicle == nullptr || (leaderSeat != SEAT_ENTERED && leaderSeat != SEAT_RIDING)) return false;
    // Values 0 and 1 count as stopped and 2 is already too fast.
    if (EngineValue(*vehicle) > MAX_BOARD_ENGINE_VALUE) return false;
    // Measured to the vehicle's own position, not to a door. Exactly 5.5 still boards.
    if ((NPCVehiclePosition(*vehicle) - actor->GetPosition()).Length() > BOARD_DISTANCE) return false;
    if (!vehicle->HasFreeSeat() || IsNPCVehicleWrecked(*vehicle)) return false;
    SendEnterExit(*actor, *vehicle, ENTER, LINE_BOARD);
    command->mType = GOAL_IDLE;
    return true;
}

// Three things can happen here: a survivor marked SEAT_LEFT is stood up at once, a survivor whose
// ride is over asks to be let out, or nothing changes and RideVehicle keeps it seated.
bool cNPCAIVehicleLogic::LeaveVehicle(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
    if (npc == nullptr) return false;
    // A reference, so clearing it below writes to the controller and the stand-up is requested
    // once, not every frame.
    int32_t& seat = actor->GetController().mVehicleState;
    if (seat == SEAT_LEFT) {
        seat = 0;
        actor->RequestAnimState(actor->IsSurvivorNPC() ? STATE_STAND_SURVIVOR : STATE_STAND,
                                cGameActor::MAIN_ANIM_CONTROLLER);
        command->mType = GOAL_IDLE;
        return true;
    }
    cVehicle* vehicle = npc->mVehicle;
    if (vehicle == nullptr) return false;
    const cGameActor* driver = vehicle->GetDriver();
    // A wreck ends the ride here only if the vehicle also carries a rider weapon.
    const bool wrecked = IsNPCVehicleWrecked(*vehicle) && HasNPCVehicleRiderWeapon(*vehicle);
    const cGameActor* leader = npc->mSurvivor.mFollowTarget;
    // The ride with a leader is over when the leader isn't in this vehicle, when nobody drives, or
    // when the driver plays a state of set 138. A survivor without a leader never leaves for this
    // reason.
    const bool leaderGone = leader != nullptr && (leader->GetStatusInfo().mVehicle != vehicle || driver == nullptr ||
                                                  driver->GetStatusInfo().IsInAnimStateSet138());
    // An independent survivor leaves when nobody drives. With a driver it stays, unless one of the
    // other two reasons holds.
    if (!(npc->mIndependent && driver == nullptr) && !wrecked && !leaderGone) return false;

    // Layouts outside the table have no exits.
    const int32_t layout = GetVehicleSeatKind(*vehicle);
    if (layout < 0 || layout >= NUM_VEHICLE_SEAT_KINDS) return false;
    const COORD3 centre = NPCVehiclePosition(*vehicle);
    const float heading = vehicle->GetHeading();
    int32_t found = -1;
    COORD3 exitPoint(0.0f, 0.0f, 0.0f);
    // All four exits are tried in one pass before the next pass begins, so exit 0, the last in the
    // order, wins in the first pass over exit 1 in the second. The break leaves the inner loop and
    // the test on found ends the outer one.
    for (int32_t pass = 0; pass < cProxyShapeTest::NUM_PASSES && found < 0; ++pass) {
        for (int32_t index : EXIT_ORDER) {
            // The exit points belong to the vehicle's frame and are turned by its heading alone,
            // so a tilted vehicle gets the same points as a level one.
            const COORD3 point = centre + TurnByHeading(VEHICLE_EXIT_POINTS[layout][index], heading);
            if (!IsExitPathFree(centre, point, *actor, *vehicle, pass)) continue;
            found = index;
            exitPoint = point;
            break;
        }
    }
    // No clear exit: the survivor stays in its seat and looks again next frame.
    if (found < 0) return false;
    npc->mExitSlot = found;
    npc->mExitPosition = exitPoint;
    // Only a passenger using exit 1 of a vehicle that isn't a wreck gets the ordinary get-out. The
    // driver, the other exits and wrecks are put straight at the exit point.
    if (found != 1 || vehicle->IsDriver(actor) || wrecked) {
        SendEnterExit(*actor, *vehicle, EXIT_AT, LINE_LEAVE_AT, &exitPoint);
        command->mType = GOAL_IDLE;
        return true;
    }
    SendEnterExit(*actor, *vehicle, EXIT, LINE_LEAVE);
    // The next step keeps the vehicle goal while the get-out plays.
    command->mType = GOAL_VEHICLE;
    command->mVehicle.mVehicle = vehicle;
    return false;
}

bool cNPCAIVehicleLogic::RideVehicle(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cVehicle* vehicle = status.mVehicle;
    if (vehicle == nullptr) return false;
    // The gunner runs before the hit test, so a survivor hit in this frame can still aim and fire
    // in it.
    if (actor->IsSurvivorNPC() && HasNPCVehicleRiderWeapon(*vehicle)) UpdateGunner(actor);
    // The survivor stays seated when no hit is pending, or when CheckVehicleHit answers true.
    // Otherwise the hit is passed on and the frame is left unclaimed.
    if (!status.mPendingHit || CheckVehicleHit(actor, vehicle)) {
        command->mType = GOAL_VEHICLE;
        command->mVehicle.mVehicle = vehicle;
        return true;
    }
    // A hit of the kinds the vehicle takes over goes to it.
    SendEnterExit(*actor, *vehicle, EXIT_HIT, LINE_VEHICLE_HIT);
    return false;
}

// Works in order: pick a target, move the aim weight, set the aim points, ease the gun's frame
// toward the target, then fire if the time has come. Each early return leaves what follows as it
// was.
void cNPCAIVehicleLogic::UpdateGunner(cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || npc->mVehicle == nullptr) return;
    cDynamicProp* gunProp = npc->mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Get();
    cGun* gun = GunOf(gunProp);
    if (gun == nullptr || gunProp->mTransform == nullptr || IsPartyGettingIn(*actor)) return;
    SelectTarget(actor);
    const float dt = FrameTime(*actor);
    const cNPCStatusInfo::tAttackTarget& target = npc->mAttackTarget;
    cZombieInfo* zombie = target.GetZombie();
    // A zombie takes precedence, so at most one of the two pointers is set.
    cGameActor* enemy = zombie == nullptr ? target.GetActor() : nullptr;
    const bool seen = zombie != nullptr || enemy != nullptr;
    float& weight = npc->mGunnerAimWeight;
    // At 4 per second the weight goes from 0 to 1 in a quarter of a second, and falls back as fast
    // once the target is gone. At 30 frames a second that is 0.133 a frame.
    weight += (seen ? AIM_WEIGHT_RATE : -AIM_WEIGHT_RATE) * dt;
    weight = weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight;
    if (!seen) return;

    const COORD3 at = zombie != nullptr ? zombie->GetPosition() : enemy->GetPosition();
    // Two different heights: the gun aims 0.25 above the target's position, while the stored aim
    // point lies at head height, 1.8288 - 0.19 = 1.6388 above it.
    const COORD3 aim(at.x, at.y + AIM_RAISE, at.z);
    npc->mGunnerAimPoint = COORD3(at.x, at.y + ACTOR_HEIGHT - HEAD_DROP, at.z);
    npc->mGunnerAimSet = true;

    const cFirearmItem* firearm = gunProp->mItemDef != nullptr ? gunProp->mItemDef->As<cFirearmItem>() : nullptr;
    float minimum = firearm != nullptr ? firearm->mNPCMinCoolDown : -1.0f;
    float maximum = firearm != nullptr ? firearm->mNPCMaxCoolDown : -1.0f;
    // A negative limit means none is given, and each falls back on its own: 0.8 and -1 give 0.8 to
    // 1.5 seconds. Zero is kept as a real value.
    if (minimum < 0.0f) minimum = DEFAULT_MIN_INTERVAL;
    if (maximum < 0.0f) maximum = DEFAULT_MAX_INTERVAL;
    // Drawn in every frame with a target, not just when a shot is fired. Moving the draw would
    // change how many numbers are taken from the random source.
    const float interval = DrawShotInterval(minimum, maximum);
    const float now = npc->Now();
    // The first shot comes one interval after the target is first seen, never at once.
    if (npc->mGunnerNextShotTime < 0.0f) npc->mGunnerNextShotTime = now + interval;

    // The aim frame at the hand: from the gun toward the aim point, turned a little to the side.
    COORD3 direction = aim - gunProp->mTransform->mPosition;
    direction = TurnByHeading(direction, AIM_TURN);
    COORD3 forward;
    direction.GetNormalized(forward);
    const MATRIX44& hand = actor->GetBoneMatrix(AIM_BONE);
    COORD3 up = hand.TransformVector(COORD3(0.0f, 1.0f, 0.0f));
    COORD3 side = Cross(up, forward);
    // When the hand's up axis lies along the aim, the cross product has no length and gives no
    // side, so the world's up axis is used in its place.
    if (side.Normalize() <= 0.0f) side = Cross(COORD3(0.0f, 1.0f, 0.0f), forward), side.Normalize();
    // Worked out again from the other two, since the hand's own up axis is rarely square to the
    // aim.
    up = Cross(forward, side);
    const COORD3 reach = hand.GetTranslation() + forward * AIM_REACH;
    const MATRIX44 frame = MATRIX44::FromAxes(side, up, forward, reach);
    MATRIX44 toVehicle;
    // The wanted frame is turned into the vehicle's space, so the eased aim moves and turns with
    // the vehicle and isn't left behind in the world.
    GetInverseMatrix(MATRIX44::FromQuatTranslation(RotationOf(*npc->mVehicle), NPCVehiclePosition(*npc->mVehicle)),
                     toVehicle);
    MATRIX44 local;
    MATRIX44::Multiply(toVehicle, frame, local);
    const TRANSFORM wanted(local.GetTranslation(), local.ToQuat());
    // Limits the change per frame. At 30 frames a second the aim moves at most 0.027 metres and
    // turns at most 1.5 degrees.
    npc->mGunnerAim.MoveTowards(wanted, AIM_MOVE_RATE * dt, AIM_TURN_RATE * dt);

    // The comparison is strict, so even an interval of 0 can't fire in the frame that sets the
    // time.
    if (!(now > npc->mGunnerNextShotTime)) return;
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, *actor, *gun, zombie, enemy);
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    Send(*actor, event, SOURCE_FILE, LINE_SHOT);
    gun->ClearFireRequest();
    npc->mGunnerNextShotTime = now + interval;
}

// ---- The game's answers ----

bool cNPCAIVehicleLogic::IsExitPathFree(const COORD3& from, const COORD3& to, cGameActor& actor, cVehicle& vehicle,
                                        int32_t pass) {
    const cProxyShapeTest test(SceneFor(actor));
    cDynamicProp* owner = vehicle.GetOwner();
    return test.IsPathFree(from, to, &actor, owner != nullptr ? owner->GetPhysicsObject() : nullptr, pass);
}

float cNPCAIVehicleLogic::DrawShotInterval(float minimum, float maximum) { return RandomFloatRange(minimum, maximum); }

float cNPCAIVehicleLogic::FrameTime(const cGameActor& actor) const {
    const cScene* scene = SceneFor(actor);
    // Without a scene the frame time is 0, so the gunner's weight and aim stand still.
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}

bool cNPCAIVehicleLogic::IsPartyGettingIn(const cGameActor& actor) const {
    const cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    // With no party manager nobody counts as getting in, and the gunner is free to shoot.
    if (party == nullptr) return false;
    for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i) {
        const cGameActor* member = party->GetMember(i);
        if (member == nullptr) continue;
        const int32_t state = member->GetStatusInfo().GetCurrentAnimState();
        if (state == STATE_GETTING_IN || state == STATE_GETTING_IN_SURVIVOR) return true;
    }
    return false;
}

int32_t cNPCAIVehicleLogic::EngineValue(const cVehicle& vehicle) const { return GetNPCVehicleEngineValue(vehicle); }
