// The camera, cinematic and teleport actions: the cinematic with its origin, the teleport with its
// vehicle and party, the camera turn and the look-at shot.
#include "source/common/ai/missionmanager/missioncameraactions.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/formation.h"
#include "source/common/core/scene.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"

namespace {

// Performs the mission actions that play a cinematic, move the player with vehicle and party, or
// direct the camera. A cinematic pauses the clock, leaves its origin and itself with the mission
// manager as held work, and then asks for playback. A teleport placed directly under it later
// reads that origin to decide which party members are near enough to come along. Placement goes
// through a spawn point or through the scene's formation, while the camera actions talk to the
// camera director alone.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
// The comparison is exact because the zero vector serves below as a marker for no reference point,
// not as a place to measure from.
bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The ridden vehicle stands on the target, raised by half its height, turned to the heading.
void MoveVehicle(cVehicle& vehicle, const COORD3& target, float heading) {
    cDynamicProp* prop = vehicle.GetOwner();
    if (prop == nullptr) return;
    // The prop is placed by a point half its height above the target: a vehicle 1.5 high goes up
    // by 0.75.
    prop->SetPosition(target + COORD3(0.0f, vehicle.GetHeight() * 0.5f, 0.0f));
    prop->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false));
}

}  // namespace

// A null actor or a refused slot returns false with nobody moved. The warp comes last because it
// reads the position and heading that PlaceActor has just given the actor.
bool PlaceInFormation(cInitialActorFormation& formation, cGameActor* actor, int32_t slot) {
    if (actor == nullptr || !formation.AddActor(actor, slot)) return false;
    formation.PlaceActor(actor);
    actor->GetController().Warp(actor->GetPosition(), actor->GetHeading());
    return true;
}

// The tests run in order: a member on the go-to activity stays behind whatever the distance, then
// a zero reference takes everyone else. Otherwise squared distances are compared, so a member 3
// and 4 units away on two axes counts as 25, and one exactly on the limit is not taken.
bool IsPartyMemberTaken(int32_t activity, const COORD3& memberPosition, const COORD3& reference) {
    if (activity == MISSION_PARTY_ACTIVITY_GOTO) return false;
    if (IsZero(reference)) return true;
    const COORD3 apart = memberPosition - reference;
    return Dot(apart, apart) < MISSION_PARTY_NEAR_SQUARED;
}

// ---- cMissionCinematic ----

bool cMissionCinematic::ParseSpecialProperty() {
    // The name is swapped while the data is parsed, so Execute compares, logs and plays the
    // replaced name without testing the title again.
    const char* name = mCinematicName.GetText();
    if (name != nullptr && std::strcmp(name, TITLE_CINEMATIC) == 0 && cFEManager::IsRegisteredTrademarkTitle())
        mCinematicName.Set(TRADEMARK_TITLE_CINEMATIC);
    return true;
}

// The first member in party order with a follow target decides the origin, even if others follow
// someone else. Without one, the player of the first party record is used, and failing that the
// zero vector, which a later teleport treats as no distance limit.
COORD3 cMissionCinematic::FindCinematicOrigin(cScene* scene, const cNPCPartyManager& party) {
    for (int32_t i = 0; i < party.GetMemberCount(); ++i) {
        const cGameActor* member = party.GetMember(i);
        const cNPCStatusInfo* status = member != nullptr ? member->GetNPCStatusInfo() : nullptr;
        const cGameActor* leader = status != nullptr ? status->mSurvivor.mFollowTarget : nullptr;
        if (leader != nullptr) return leader->GetPosition();
    }
    const tPartyMemberRecord* first = party.GetMemberCount() > 0 ? party.GetRecord(0) : nullptr;
    const cGameActor* player = first != nullptr && scene != nullptr ? scene->GetPlayer(first->mPlayer) : nullptr;
    return player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

void cMissionCinematic::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (scene == nullptr) return;
    // While the story is halted nothing is played or held: the children run at once, for this
    // machine's local player rather than the player in the record. Returning here also leaves the
    // clock unpaused.
    if (cTimeManager::IsStoryHalted()) {
        ExecuteChildren(scene, record.mMission, scene->GetLocalUserPlayer(), nullptr);
        mDone = true;
        return;
    }
    // A cinematic the settings skip never plays, so no cinematic end would release a hold on the
    // missions or the clock: its children run now, as they would at its end.
    if (gConfig.skip_cinematics != 0) {
        dbLog("[MISSION] %s: cinematic %.63s skipped by the settings\n", GetName(),
              mCinematicName.GetText() != nullptr ? mCinematicName.GetText() : "");
        ExecuteChildren(scene, record.mMission, record.mPlayerId, nullptr);
        mDone = true;
        return;
    }
    cAIManager* ai = AIOf(scene);
    cMissionManager* missions = MissionManagerOf(scene);
    cFEManager::NotifyCinematicStart();
    // The pause comes after both early returns, since those paths start no cinematic whose end
    // could resume the clock.
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->mPaused = true;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    const COORD3 origin = party != nullptr ? FindCinematicOrigin(scene, *party) : COORD3(0.0f, 0.0f, 0.0f);
    const char* name = mCinematicName.GetText() != nullptr ? mCinematicName.GetText() : "";
    if (std::strcmp(name, ARRIVAL_STORY_CINEMATIC) == 0)
        if (cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr)
            safeHouse->SetArrivalStoryEnabled(true);
    if (missions != nullptr) {
        // The origin is stored for teleports directly under this cinematic, which run after it and
        // measure party distances from this point instead of from the player's position at that
        // time.
        missions->mCinematicOrigin = origin;
        missions->mLastCinematicAction = this;
        missions->mLastCinematicPlayer = record.mPlayerId;
        // The actions under the cinematic wait for its end, which runs them for this player.
        missions->mHeldScriptedAction = this;
        missions->mHeldPlayer = record.mPlayerId;
        missions->mHeldCinematicAction = this;
    }
    // Only the player the cinematic is played for can change below. The held player stored above
    // stays the one from the record, so the children still run for that player.
    int32_t player = record.mPlayerId;
    if (mUseLastPlayerWhoSwitchedLevel) {
        cFlow* flow = cFlow::Instance();
        const GamestateMan* gameState = flow != nullptr ? flow->GetGameStateManager() : nullptr;
        // Without a flow or game state the result is NO_PLAYER, which keeps the record's player.
        const int32_t last = gameState != nullptr ? gameState->GetLastPlayerWhoSwitchedLevel() : NO_PLAYER;
        if (last != NO_PLAYER) player = last;
    }
    // The event's field holds 63 characters and the terminator.
    cPlayCinematicBroadcastEvent play(player, name, false);
    // Every machine performs this action itself, so each raises its own playback event and none
    // needs to be sent across the network.
    play.mRoutingMode = BROADCAST_LOCAL_ONLY;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(play, __FILE__, __LINE__);
    // Done is set although the children have not run yet. It stops a parent's ExecuteChildren from
    // starting the cinematic again while the children wait for its end.
    mDone = true;
    dbLog("[MISSION] %s: cinematic %.63s for player %d from %.2f %.2f %.2f\n", GetName(), name, player,
          static_cast<double>(origin.x), static_cast<double>(origin.y), static_cast<double>(origin.z));
}

// ---- cMissionTeleportPlayer ----

void cMissionTeleportPlayer::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (scene == nullptr) return;
    const int32_t local = scene->GetLocalUserPlayer();
    // When all players are teleported, each machine moves its own local player. Otherwise only the
    // machine whose local player is in the record goes on: for player 1, the machine with local
    // player 0 returns at the next line.
    const int32_t index = mTeleportAllPlayers ? local : record.mPlayerId;
    if (!mTeleportAllPlayers && index != local) return;
    cGameActor* player = scene->GetPlayer(index);
    if (player == nullptr) return;
    cAIManager* ai = AIOf(scene);
    cHumanStatusInfo& status = player->GetStatusInfo();
    cVehicle* vehicle = status.GetVehicle();
    // A player who carries someone or sits in a vehicle keeps the current animation state; only a
    // player free of both is asked to go idle.
    if (status.mCarriedActor.Get() == nullptr && vehicle == nullptr)
        player->RequestAnimState(cActorStatusInfo::CASUAL_IDLE_STATE, IDLE_LAYER);
    if (cZombieInfo* zombie = status.mGrapple.GetGrapplingZombie()) {
        // A blow of no attack and one point of damage lets the grappled player go.
        cZombieHitActorBroadcastEvent release;
        release.Set(zombie, player, 0, 1.0f, 0.0f);
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
            broadcasts->Broadcast(release, __FILE__, __LINE__);
    }
    const cSpawnPoint* spawnPoint = FindNamedSpawnPoint(scene, mSpawnPoint.GetText());
    const char* spawnName = mSpawnPoint.GetText() != nullptr ? mSpawnPoint.GetText() : "";
    if (spawnPoint == nullptr && spawnName[0] != '\0')
        dbLog("[MISSION] %s: no spawn point %s, the location is taken\n", GetName(), spawnName);
    // This must be read before any placement below moves the player, or party distances would be
    // measured from the destination instead of the departure point.
    COORD3 reference = player->GetPosition();
    const cAssetFactoryObject* parent = GetParent();
    cMissionManager* missions = MissionManagerOf(scene);
    // Only a direct parent counts: a teleport nested deeper under a cinematic keeps the player's
    // own position as its reference.
    if (parent != nullptr && parent->GetType() == cMissionCinematic::TYPE && missions != nullptr)
        reference = missions->mCinematicOrigin;
    // This comes last so that it overrides both earlier choices; the zero vector switches off the
    // distance test.
    if (mMoveAllSurvivors) reference = COORD3(0.0f, 0.0f, 0.0f);
    if (spawnPoint != nullptr) {
        // The spawn point places the player and the party itself, with the same reference and
        // survivor choice that the formation branch uses.
        spawnPoint->PlaceActors(player, true, reference, mMoveAllSurvivors);
        if (vehicle != nullptr)
            MoveVehicle(*vehicle, spawnPoint->mLocation[0], spawnPoint->mRotation[0] * MISSION_DEGREES_TO_RADIANS);
    } else {
        if (vehicle != nullptr) MoveVehicle(*vehicle, mLocation, mHeading);
        cInitialActorFormation* formation = scene->GetFormation();
        if (formation == nullptr) return;
        formation->Init(mLocation, FORMATION_RADIUS, mHeading, mHeading, 0.0f, true);
        // For a teleport of all players the slot is the player's own index, so machines moving
        // players 0 and 2 use slots 0 and 2 instead of both taking the first. A single player
        // takes slot 0.
        PlaceInFormation(*formation, player, mTeleportAllPlayers ? index : 0);
        const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
        // Members are considered after the player has a slot, so they fill what is left. A
        // player-only teleport skips the loop, as does a missing party manager.
        for (int32_t i = 0; party != nullptr && !mTeleportPlayerOnly && i < party->GetMemberCount(); ++i) {
            cGameActor* member = party->GetMember(i);
            const cNPCStatusInfo* npc = member != nullptr ? member->GetNPCStatusInfo() : nullptr;
            if (npc == nullptr || !IsPartyMemberTaken(npc->mSurvivor.mActivity, member->GetPosition(), reference))
                continue;
            // Another player's followers stay with their leader, as at a spawn point.
            if (!mMoveAllSurvivors && npc->mSurvivor.mFollowTarget != player) continue;
            // A negative slot means the formation is full; the loop stops and the remaining
            // members stay where they are.
            const int32_t slot = formation->GetFirstFreeSlot();
            if (slot < 0) break;
            PlaceInFormation(*formation, member, slot);
        }
    }
    const COORD3 at = player->GetPosition();
    dbLog("[MISSION] %s: player %d teleported to %.2f %.2f %.2f\n", GetName(), index, static_cast<double>(at.x),
          static_cast<double>(at.y), static_cast<double>(at.z));
}

// ---- cMissionSetCamera ----

void cMissionSetCamera::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    // The record's player is not compared here, so each machine that performs the action turns its
    // own camera.
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    if (director == nullptr) return;
    if (cCameraRecord* record = director->GetRecord())
        record->mFlags |= cCameraRecord::FLAG_SNAP_BOOM_ANGLES | cCameraRecord::FLAG_SNAP_BOOM_LENGTH;
    // Heading and pitch are authored in degrees and the director is given radians, so a heading of
    // 90 is passed as about 1.57.
    director->SetBaseHeadingPitch(mCameraHeading * MISSION_DEGREES_TO_RADIANS,
                                  mCameraPitch * MISSION_DEGREES_TO_RADIANS, true);
}

// ---- cMissionSetLookAtCamera ----

void cMissionSetLookAtCamera::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // The shot belongs to one player: machines whose local player differs from the record's leave
    // their camera alone.
    if (scene == nullptr || scene->GetLocalUserPlayer() != record.mPlayerId) return;
    cCameraDirector* director = scene->GetCameraDirector();
    if (director == nullptr) return;
    // The difference is tested with a negated comparison below because a NaN fails every ordering
    // test: its "greater than 0" is false, so the negation rejects it along with a zero length.
    const COORD3 apart = mCameraLookAtTarget - mCameraPosition;
    // A target on the camera itself gives no direction to look in.
    if (!(Dot(apart, apart) > 0.0f) || !std::isfinite(Dot(apart, apart))) {
        dbLog("[MISSION] %s: the look-at target is the camera's own position; no shot\n", GetName());
        return;
    }
    // A value the data file got wrong would carry into the director's blends and the view.
    const float values[] = {mCameraPosition.x, mCameraPosition.y, mCameraPosition.z, mCameraFOV,
                            mCameraLockDuration, mFadeINDuration, mFadeOUTDuration};
    // The target is missing from the list because the finite squared distance above, together with
    // a finite camera position, already rules out a bad target. All checks finish before the first
    // director call, so a rejected shot leaves the director's settings unchanged.
    for (const float value : values)
        if (!std::isfinite(value)) {
            dbLog("[MISSION] %s: error: the look-at shot has a value that is not a number; no shot\n", GetName());
            return;
        }
    cCameraView view;
    // The position is set before LookAt, which is given only the target and needs the camera's
    // place to work out the look and up directions passed on below.
    view.mPosition = mCameraPosition;
    view.LookAt(mCameraLookAtTarget);
    director->SetFadeInTime(mFadeINDuration);
    director->SetFixedShot(view.mPosition, view.mLook, view.mUp, mCameraFOV, SHOT_BLEND);
    director->SetFadeOutTime(mFadeOUTDuration);
    director->SetLockTime(mCameraLockDuration);
}
