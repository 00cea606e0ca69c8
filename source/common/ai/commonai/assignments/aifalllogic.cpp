// The shared fall logic's ledge steps: each refuses on the shared rules, tests the ledge record against
// its distance, clearance and height windows and, when the ledge fits, hangs the actor from it.
#include "source/common/ai/commonai/assignments/aifalllogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionqueries.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"

// Decides, step by step, whether an actor falls or takes a ledge, and writes the answer into the
// caller's command and the actor's status. Step asks the fall check first and tries a ledge only
// when that check says no. CheckFall passes most of its answers to ReportFalling, which keeps a
// pending flag on the status between calls so that the safety-floor recovery can wait for contact.
// The ledge steps read the ledge record on the status, and once every test has passed they finish
// through MakeLedgeHang and TakeLedge, so a refused ledge leaves status and command untouched.
void WriteAirCommand(tActorCommand& command, bool keepGoing, bool reachGrab, bool fallGrab, bool hang) {
    command.mType = GOAL_FALL;
    command.mFall.mLanded = keepGoing;
    command.mFall.mStop = reachGrab;
    command.mFall.mThirdByte = fallGrab;
    command.mFall.mUpright = hang;
}

tLedgeHang MakeLedgeHang(const tLedgeProbeRecord& ledge, float reach, float sideways, float height) {
    tLedgeHang hang;
    hang.mHeading = WrapTurnAngle(ledge.mEdgeHeading + cAIFallLogic::PI);
    const float s = std::sin(hang.mHeading);
    const float c = std::cos(hang.mHeading);
    // The result is negative once the edge is farther away than reach. With an edge heading of pi
    // the hang heading wraps to 0, so reach 0.5, distance 0.4 and sideways -0.12 give an offset of
    // x -0.12 and z 0.1.
    const float along = reach - ledge.mDistance;
    hang.mOffset = COORD3{s * along + c * sideways, height, c * along - s * sideways};
    return hang;
}

// The player logics' fall step is the shared logic's own step: a status that forbids falls keeps them up.
bool cAIFallLogic::FallStep(cGameActor* actor, tActorCommand* command) { return ExecuteFall(actor, command); }

bool cAIFallLogic::Step(cGameActor* actor, tActorCommand* command) {
    return ExecuteFall(actor, command) || LedgeStep(actor, command);
}

bool cAIFallLogic::LedgeStep(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // TryLedgeClimbUp does not test this switch itself, so each caller here has to test it before
    // the climb.
    if (status.mLedgeGrabOff) return false;
    if (actor->IsSurvivorNPC()) {
        // A survivor without an NPC status record is refused, just like one whose value is too
        // low; other actors skip this test.
        const cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
        if (npc == nullptr || npc->mLedgeValue < LEDGE_SURVIVOR_MIN) return false;
    }
    const tPathRecord& path = status.mPath;
    if (path.mCount == 0 || path.IsStale()) return false;
    const COORD3 next = PlanNextPoint(path);
    const COORD3& at = actor->GetPosition();
    // Taking x before z measures the angle from +z towards +x, the same convention as the sine and
    // cosine in MakeLedgeHang. Swapping the arguments would break the comparison with the actor's
    // heading.
    const float towards = std::atan2(next.x - at.x, next.z - at.z);
    // The difference is wrapped before its size is taken, so headings on either side of pi compare
    // correctly: -3.1 against 3.1 differs by -6.2, which wraps to about 0.08 and passes.
    if (std::fabs(WrapTurnAngle(towards - actor->GetHeading())) > LEDGE_HEADING_LIMIT) return false;
    return LedgeAction(actor, command);
}

bool cAIFallLogic::LedgeAction(cGameActor* actor, tActorCommand* command) { return TryLedgeClimbUp(actor, command); }

bool cAIFallLogic::ExecuteFall(cGameActor* actor, tActorCommand* command) {
    // With mNoFall set, CheckFall is skipped entirely, so this step neither updates the stored
    // falling state nor advances a pending landing.
    if (actor == nullptr || command == nullptr || actor->GetStatusInfo().mFallCheck.mNoFall) return false;
    return CheckFall(actor, command);
}

namespace {
bool NeverFalls(int32_t state) {
    // States 689 and 691 lie in the gaps between these ranges and can still fall.
    return (state >= 686 && state <= 688) || state == 690 || (state >= 692 && state <= 698);
}
}  // namespace

bool cAIFallLogic::CheckFall(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr || actor->IsRemote()) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    // This return and the next one come before ReportFalling, so the falling state and the pending
    // landing stay as they were.
    if (NeverFalls(state)) return false;
    if (status.GetHealth() <= 0.0f && status.IsInAnimStateSet21(state)) return false;

    const bool carriedAlt = status.IsCarryingStateAlt();
    // Free movement rules out a fall unless the actor is in the alternate carrying state with a
    // negative carry value.
    const bool free = status.mMovementMode == MOVEMENT_MODE_FREE && !(carriedAlt && status.mCarryValue < 0.0f);
    // There are three ways to fall: the animation set alone, the alternate carrying state without
    // free movement, or no such carrying, no free movement and an airborne value above the limit.
    // In the last case 0.7 falls and exactly 0.68 does not.
    const bool falling = status.IsInAnimStateSet316() || (carriedAlt && !free) ||
                         (!carriedAlt && !free && status.GetAirborneValue() > AIRBORNE_LIMIT);
    // Suppression overrides a fall found above, yet still reports false, so it can end a fall and
    // start the landing handling.
    if (status.mFallCheck.mSuppressed) {
        ReportFalling(*actor, false);
        return false;
    }
    if (falling) {
        cScene* scene = SceneFor(*actor);
        cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
        float point[3] = {};
        float weight = 0.0f;
        // The input target sets the fall direction only when it is available and its weight is
        // above the threshold; otherwise the actor's forward vector is used.
        if (input != nullptr && input->GetTargetA(actor, point, &weight) && weight > TARGET_WEIGHT)
            command->mFall.mDirection = COORD3(point[0], point[1], point[2]);
        else
            command->mFall.mDirection = actor->GetObjectForwardVector();
        status.ClearAnimRequest();
        command->mType = GOAL_FALL;
        bool flag = false;
        // The alternate carrying state leaves the recorded start height and time alone, and
        // decides the upright flag by its own states or by the obstacle test.
        if (!carriedAlt) {
            status.mFallCheck.mStartHeight = actor->GetPosition().y;
            status.mFallCheck.mStartTime = status.Now();
            flag = !status.IsCarryingState() || state == 162 || state == 318 || state == 642 || state == 643;
        } else {
            flag = state == 770 || state == 158 || state == 160 || state == 161 || IsBlockedAhead(*actor);
        }
        // The flag is only ever raised here, so a false result keeps whatever value the command
        // already held.
        if (flag) command->mFall.mUpright = true;
        // A held prop takes precedence over a held zombie, so one pass lets go of at most one of
        // them.
        if (cDynamicProp* prop = status.GetHeldProp()) {
            prop->Launch(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f));
            cAttachPropToPlayerBroadcastEvent drop(EVENT_ATTACH_PUSHABLE_TO_PLAYER);
            drop.mActor = actor;
            drop.mProp = prop;
            drop.mAttachType = ATTACH_TYPE_DROP;
            Send(*actor, drop, SOURCE_FILE, LINE_DROP_PROP);
        } else if (cZombieInfo* zombie = status.mGrapple.GetHeldZombie()) {
            cZombieActorInteractBroadcastEvent release;
            release.SetKind2(zombie, actor);
            Send(*actor, release, SOURCE_FILE, LINE_RELEASE_ZOMBIE);
        }
    }
    ReportFalling(*actor, falling);
    return falling;
}

void cAIFallLogic::ReportFalling(cGameActor& actor, bool falling) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    bool& pending = status.mFallCheck.mLandingPending;
    // The flag outlives this call. If a fall ends with no support and no floor contact, it stays
    // set; a later pass that finds the safety floor clears it and runs the recovery.
    if (status.SetFalling(falling)) pending = true;
    if (falling) {
        pending = false;
        return;
    }
    if (!pending) return;
    // A fall ends within 0.68 of the ground, a frame or two before the proxy touches down on it: the
    // landing waits for that touch, and a landing anywhere but the safety floor drops it.
    if (TouchesSafetyFloor(actor)) {
        // Clearing the flag first means that later passes do not repeat the recovery for the same
        // landing.
        pending = false;
        RecoverOnFloor(actor);
    } else if (!AwaitsTouchDown(actor)) {
        pending = false;
    }
}

bool cAIFallLogic::AwaitsTouchDown(cGameActor& actor) {
    // Without a proxy or a physics world no touch can be detected, so the answer is false and the
    // caller drops the pending landing instead of waiting forever.
    return actor.mProxy != nullptr && gLibPhysics != nullptr && actor.GetStatusInfo().mControl.mSupport == 0;
}

bool cAIFallLogic::IsBlockedAhead(cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!status.IsInAnimState386() || status.mFallCheck.mSecondFlag) return false;
    COORD3 v(0.0f, 0.0f, 0.0f);
    if (!ProxyVelocity(actor, v)) return false;
    // All bounds are exclusive, and the horizontal speed is compared squared: a velocity of (2,
    // -1, 2) gives 8 and passes, while (3, 0, 0) gives 9 and fails.
    if (!(v.y > BLOCK_MIN_VY && v.y < BLOCK_MAX_VY && v.x * v.x + v.z * v.z < BLOCK_MAX_SPEED_SQ)) return false;
    const COORD3 d = actor.GetObjectForwardVector();
    COORD3 side(-d.z, 0.0f, d.x);
    const float length = std::sqrt(side.x * side.x + side.z * side.z);
    // A forward vector with no horizontal part gives a zero side vector; the length test avoids
    // dividing by zero and leaves both side casts starting at the centre.
    if (length > 0.0f) side = side * (1.0f / length);
    const COORD3 up(0.0f, 1.0f, 0.0f);
    const COORD3 c = actor.GetPosition() + up;
    // For an actor at the origin facing +z, the casts start at x -0.3 and 0.3 at height 1, and at
    // heights 1.5 and 0.5 on the centre line.
    const COORD3 from[4] = {c + side * BLOCK_CAST_SIDE, c - side * BLOCK_CAST_SIDE, c + up * BLOCK_CAST_UP,
                            c - up * BLOCK_CAST_UP};
    return CastAhead(from, d);
}

bool cAIFallLogic::ProxyVelocity(cGameActor& actor, COORD3& velocity) {
    if (actor.mProxy == nullptr || gLibPhysics == nullptr) return false;
    velocity = actor.mProxy->GetLinearVelocity();
    return true;
}

bool cAIFallLogic::CastAhead(const COORD3 (&from)[4], const COORD3& direction) {
    // The casts go through the whole world: the box the obstacle test names (0.2 behind to 1.2 ahead,
    // 0.5 aside, 0.7 below to 1.2 above) holds every cast whole, so it only narrows the search.
    tShapeCastRay rays[4];
    for (int32_t i = 0; i < 4; ++i) {
        rays[i].mFrom = from[i];
        rays[i].mTo = from[i] + direction * BLOCK_CAST_LENGTH;
    }
    cRayCastHit hits[4];
    WorldShapeCast(nullptr, rays, hits, 4, false);
    // A hit counts only with an object and a non-negative fraction, and one such cast out of the
    // four is enough.
    for (const cRayCastHit& hit : hits)
        if (hit.mObject != nullptr && hit.mFraction >= 0.0f) return true;
    return false;
}

bool cAIFallLogic::TouchesSafetyFloor(cGameActor& actor) {
    cPhysicsObject* floor = GetFloorObject();
    return actor.mProxy != nullptr && gLibPhysics != nullptr && floor != nullptr && actor.mProxy->IsTouching(floor);
}

void cAIFallLogic::PlaceAtStart(cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    const cSpawnPoint* start = FindNamedSpawnPoint(scene, "Start");
    // If the mission manager or the marker cannot be found, the actor stays where it is.
    if (missions != nullptr && start != nullptr) PlaceCameraForMission(*missions, *start, actor, COORD3(0.0f, 0.0f, 0.0f));
}

cTelemetryManager* cAIFallLogic::Telemetry(cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetTelemetryManager() : nullptr;
}

void cAIFallLogic::OnLanded(cGameActor& actor) {
    // This path acts on floor contact at once and neither reads nor clears the pending flag that
    // ReportFalling uses.
    if (TouchesSafetyFloor(actor)) RecoverOnFloor(actor);
}

void cAIFallLogic::RecoverOnFloor(cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    if (scene == nullptr) return;
    const cNPCStatusInfo* npc = actor.GetNPCStatusInfo();
    if (actor.IsSurvivorNPC() && npc != nullptr && npc->mAIPart.mFollowingParty && !actor.IsRemote()) {
        // The survivor takes the player's position but keeps its own heading; without a local
        // player it is not moved.
        if (cPlayerActor* player = scene->GetPlayer(scene->GetLocalUserPlayer()))
            actor.GetController().Warp(player->GetPosition(), actor.GetHeading());
    }
    cTelemetryManager* telemetry = Telemetry(actor);
    // Reporting is optional: a missing manager or level 0 skips it, and the player placement below
    // still runs.
    if (telemetry != nullptr && telemetry->GetLevel() != 0) {
        const cNPCItem* definition = actor.GetCharacterDefinition();
        // The localised text table is not built: a set display name shows as the definition's name.
        const char* who = "Vardo";
        if (definition != nullptr)
            who = definition->mDisplayName != 0 && definition->GetName() != nullptr ? definition->GetName()
                                                                                    : "Missing Name";
        const COORD3& p = actor.GetPosition();
        char x[32], y[32], z[32];
        std::snprintf(x, sizeof(x), "%2.2f", static_cast<double>(p.x));
        std::snprintf(y, sizeof(y), "%2.2f", static_cast<double>(p.y));
        std::snprintf(z, sizeof(z), "%2.2f", static_cast<double>(p.z));
        telemetry->ReportEvent(TELEMETRY_SAFETY_FLOOR, telemetry->LevelName(), who, x, y, z);
        dbLog("[TELEMETRY] Safety floor: %s %s %s %s\n", who, x, y, z);
    }
    // This comes after the report, so the logged coordinates are those of the player before it is
    // sent back.
    if (actor.IsPlayer()) PlaceAtStart(actor);
}

bool cAIFallLogic::IsJumping(const cGameActor& actor) {
    // An actor that is not a player never counts as jumping here, so its ledge height windows are
    // the non-jumping ones.
    if (!actor.IsPlayer() || actor.GetController().GetMovementState() != cActorController::STATE_JUMPING) return false;
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionPressed(&actor, ACTION_JUMP, false);
}

bool cAIFallLogic::IsAutomatedPlayerOn() const { return gAutomatedPlayerEnabled; }

int32_t cAIFallLogic::HeldPropPhysicsKind(const cGameActor& actor) {
    (void)actor;
    return 0;
}

bool cAIFallLogic::RefusesLedges(const cGameActor& actor, bool hang) {
    if (actor.IsRemote() || actor.GetStatusInfo().IsInAnimStateSet62Alt()) return true;
    // The prop kinds matter only while a prop is held; with empty hands the shared rules refuse
    // nothing further.
    if (actor.GetStatusInfo().GetHeldProp() == nullptr) return false;
    const int32_t kind = HeldPropPhysicsKind(actor);
    return kind == PHYSICS_KIND_B || kind == PHYSICS_KIND_E || (hang && kind == PHYSICS_KIND_F);
}

void cAIFallLogic::TakeLedge(cHumanStatusInfo& status, const tLedgeHang& hang, tActorCommand& command, bool reachGrab,
                             bool fallGrab, bool hangFlag) {
    status.mHangHeading = hang.mHeading;
    status.mHangOffset = hang.mOffset;
    status.mHangWord = 0;
    status.ClearAnimRequest();
    WriteAirCommand(command, false, reachGrab, fallGrab, hangFlag);
}

bool cAIFallLogic::TryLedgeGrabFromFall(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mLedgeGrabOff) return false;
    // The climb goes first and covers edges from 1.5 up, while the grab covers 0.35 to 1.5. An
    // edge at exactly 1.5 fits both windows, and the climb wins if its other tests pass.
    const bool climbed = TryLedgeClimbUp(actor, command);
    if (climbed || gLedgeClimbOnly) return climbed;
    if (RefusesLedges(*actor, false)) return false;
    const bool jumping = IsJumping(*actor);
    const bool falling = status.IsFalling() || IsAutomatedPlayerOn();
    const tLedgeProbeRecord& ledge = status.mLedgeProbe;
    // The grab needs the status flag as well as the record's own found flag; the climb and the
    // hang check just the record.
    if (!(jumping || falling) || !status.mLedgeFound || !ledge.mFound || !ledge.mTopFace) return false;
    if (!(ledge.mDistance < FALL_GRAB_DISTANCE)) return false;
    const float clearance = status.mReducedLedgeClearance ? FALL_GRAB_CLEARANCE_REDUCED : FALL_GRAB_CLEARANCE;
    if (!(ledge.mHighClearance >= clearance)) return false;
    const float measured = ledge.mEdgeHeight - actor->GetPosition().y;
    const float high = jumping ? FALL_GRAB_HIGH_JUMPING : FALL_GRAB_HIGH;
    // The height is measured from the actor's position. An edge 1.2 above it passes for a falling
    // actor and gives a hang height of 1.0 - 1.2 = -0.2, but a jumping one is refused because its
    // limit is 1.1.
    if (!(measured >= FALL_GRAB_LOW && measured <= high)) return false;
    const float reach = status.IsInAnimStateSet158To161() ? FALL_GRAB_REACH_SET_158 : FALL_GRAB_REACH;
    const tLedgeHang hang = MakeLedgeHang(ledge, reach, FALL_GRAB_SIDEWAYS, FALL_GRAB_HANG_HEIGHT - measured);
    // The grab from a fall also counts as a reach.
    TakeLedge(status, hang, *command, true, true, false);
    return true;
}

bool cAIFallLogic::TryLedgeClimbUp(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr || RefusesLedges(*actor, false)) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    bool jumping = false;
    if (actor->IsPlayer()) {
        const int32_t state = status.GetCurrentAnimState();
        // A player must be in one of these four states, and the jump then only lowers the upper
        // height limit; other actors need the falling status instead.
        if (state != 316 && state != 317 && state != 639 && state != 640) return false;
        jumping = IsJumping(*actor);
    } else if (!status.IsFalling()) {
        return false;
    }
    const tLedgeProbeRecord& ledge = status.mLedgeProbe;
    if (!ledge.mFound || !ledge.mTopFace || !(ledge.mDistance < CLIMB_DISTANCE)) return false;
    const float measured = ledge.mEdgeHeight - actor->GetPosition().y;
    const float high = jumping ? CLIMB_HIGH_JUMPING : CLIMB_HIGH;
    // An edge 1.9 above the actor fits without a jump and gives a hang height of 1.5 - 1.9 = -0.4;
    // with a jump the limit of 1.8 refuses it.
    if (!(measured >= CLIMB_LOW && measured <= high)) return false;
    TakeLedge(status, MakeLedgeHang(ledge, CLIMB_REACH, 0.0f, CLIMB_HANG_HEIGHT - measured), *command, true, false,
              false);
    return true;
}

bool cAIFallLogic::TryLedgeHang(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mLedgeGrabOff || status.mLedgeHangBlocked || RefusesLedges(*actor, true)) return false;
    const bool jumping = IsJumping(*actor);
    // A jump is enough even when mLedgeNoHang is set; that flag blocks only actors that are merely
    // falling.
    if (!jumping && !(status.IsFalling() && !status.mLedgeNoHang)) return false;
    const tLedgeProbeRecord& ledge = status.mLedgeProbe;
    if (!ledge.mFound || !ledge.mTopFace || !ledge.mHang) return false;
    const bool carrying = status.mCarrying;
    // The longer reach of 1.25 needs both the animation set and free hands; carrying brings it
    // back to 0.65.
    const float reachLimit = status.IsInAnimStateSet298() && !carrying ? HANG_DISTANCE_SET_298 : HANG_DISTANCE;
    if (!(ledge.mDistance < reachLimit)) return false;
    // While carrying only the low clearance counts, and only its upper bound.
    if (carrying) {
        if (!(ledge.mLowClearance <= HANG_CLEARANCE_HIGH)) return false;
    } else if (!(ledge.mHighClearance >= HANG_CLEARANCE_LOW && ledge.mHighClearance <= HANG_CLEARANCE_HIGH)) {
        return false;
    }
    // A shallow top raises the edge the actor hangs from by half its depth.
    float edge = ledge.mEdgeHeight;
    // The raised edge is used for the window and for the hang height. An edge 0.95 up with depth
    // 0.2 counts as 1.05 and is refused, while depth 0.3 or more adds nothing.
    if (ledge.mDepth > 0.0f && ledge.mDepth < HANG_DEPTH_LIMIT) edge += 0.5f * ledge.mDepth;
    const float base = actor->GetPosition().y;
    const float measured = edge - base;
    // This value is both the lower end of the height window and the reach given to MakeLedgeHang,
    // so changing it also moves the hang point.
    const float start = status.IsInAnimStateSet158To161() ? HANG_WINDOW_START_SET_158 : HANG_WINDOW_START;
    if (!(measured >= start && measured <= HANG_WINDOW_END)) return false;
    float height = base - edge;
    // The height is already negative here, at most -start, so a positive ceiling changes nothing
    // and a lower one pulls the actor down: -0.9 with a ceiling of -1.0 becomes -1.0. Zero means
    // no ceiling limit.
    if (ledge.mCeiling != 0.0f) height = std::min(height, ledge.mCeiling);
    TakeLedge(status, MakeLedgeHang(ledge, start, 0.0f, height), *command, false, false, true);
    return true;
}
