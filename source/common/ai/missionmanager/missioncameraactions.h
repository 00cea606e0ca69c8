// The mission actions that move the player or the view: a cinematic played with the clock paused and
// its origin kept, the player (with a vehicle and the party) moved to a place or a spawn point, the
// gameplay camera turned, and a fixed look-at shot.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

class cGameActor;
class cNPCPartyManager;

// Degrees to radians, as the camera and spawn-point values are written.
constexpr float MISSION_DEGREES_TO_RADIANS = 0.017453292f;
// Party members nearer the reference point than this come along (compared squared).
constexpr float MISSION_PARTY_NEAR_SQUARED = 144.0f;
// A member in this activity (its own walk to a goto point) stays where it is.
constexpr int32_t MISSION_PARTY_ACTIVITY_GOTO = 2;

class cInitialActorFormation;
// The actor takes the formation's slot and is put down there; its character proxy, which it follows
// each frame, is warped with it. False when the slot is refused.
bool PlaceInFormation(cInitialActorFormation& formation, cGameActor* actor, int32_t slot);

// Whether a party member comes along with a teleported player: not while walking to its own point, and
// only near the reference point unless that is the zero vector (everyone counts as near).
bool IsPartyMemberTaken(int32_t activity, const COORD3& memberPosition, const COORD3& reference);

// Plays a cinematic on every machine that performs it, the clock paused and its origin kept.
class cMissionCinematic : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionCinematic, cMissionAction)
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr const char* TITLE_CINEMATIC = "002a_qv2_title";
    static constexpr const char* TRADEMARK_TITLE_CINEMATIC = "002b_qv2_title";
    static constexpr const char* ARRIVAL_STORY_CINEMATIC = "017_another_way_1";
    static constexpr int32_t NO_PLAYER = 4;
    // The title's second form under the front end's registered-trademark title.
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // The leader of the first party member that has one, else the player of the first member, else the
    // zero vector.
    static COORD3 FindCinematicOrigin(cScene* scene, const cNPCPartyManager& party);
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "CinematicName", mCinematicName, "");
        v(PROPERTY_BOOL, "UseLastPlayerWhoSwitchedLevel", mUseLastPlayerWhoSwitchedLevel, false);
    }
    cStringName mCinematicName;
    bool mUseLastPlayerWhoSwitchedLevel = false;
};

// Moves the player, its vehicle and the party near it to a spawn point or a place.
class cMissionTeleportPlayer : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionTeleportPlayer, cMissionAction)
    static constexpr float FORMATION_RADIUS = 4.0f;
    static constexpr int32_t IDLE_LAYER = 3;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_FLOAT, "Heading", mHeading, 0.0f);
        v(PROPERTY_STRING, "SpawnPoint", mSpawnPoint, "");
        v(PROPERTY_BOOL, "TeleportAllPlayers", mTeleportAllPlayers, false);
        v(PROPERTY_BOOL, "TeleportPlayerOnly_YourPartyStaysPut", mTeleportPlayerOnly, false);
        v(PROPERTY_BOOL, "MoveAllSurvivors", mMoveAllSurvivors, false);
    }
    COORD3 mLocation;
    float mHeading = 0.0f;
    cStringName mSpawnPoint;
    bool mTeleportAllPlayers = false;
    bool mTeleportPlayerOnly = false;
    bool mMoveAllSurvivors = false;
};

// Turns the gameplay camera to a heading and pitch (degrees) and cuts to it.
class cMissionSetCamera : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetCamera, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "CameraPitch", mCameraPitch, 0.0f);
        v(PROPERTY_FLOAT, "CameraHeading", mCameraHeading, 0.0f);
    }
    float mCameraPitch = 0.0f;
    float mCameraHeading = 0.0f;
};

// A fixed shot from a position looking at a target, on the machine of the player concerned.
class cMissionSetLookAtCamera : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetLookAtCamera, cMissionAction)
    static constexpr float SHOT_BLEND = 1.0f;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "CameraLookAtTarget", mCameraLookAtTarget, COORD3());
        v(PROPERTY_VECTOR, "CameraPosition", mCameraPosition, COORD3());
        v(PROPERTY_FLOAT, "CameraFOV", mCameraFOV, 0.0f);
        v(PROPERTY_FLOAT, "CameraLockDuration", mCameraLockDuration, 0.0f);
        v(PROPERTY_FLOAT, "FadeINDuration", mFadeINDuration, 0.0f);
        v(PROPERTY_FLOAT, "FadeOUTDuration", mFadeOUTDuration, 1.0f);
    }
    COORD3 mCameraLookAtTarget;
    COORD3 mCameraPosition;
    float mCameraFOV = 0.0f;
    float mCameraLockDuration = 0.0f;
    float mFadeINDuration = 0.0f;
    float mFadeOUTDuration = 1.0f;
};

