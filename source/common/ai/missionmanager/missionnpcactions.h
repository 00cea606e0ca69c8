// The mission actions that place, move, reconfigure and remove the story's named NPCs. NPCs are found
// by name through the actor manager; every action performs its effect on every machine, raised on the
// host.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/assetproperty.h"

class cNPCActor;

// The NPC logic's activity codes by name, index = code.
constexpr int32_t NUM_NPC_BEHAVIOURS = 26;
constexpr int32_t NPC_BEHAVIOUR_IDLE = 14;
constexpr int32_t NPC_BEHAVIOUR_GOTO_POINT = 2;
extern const char* const NPC_BEHAVIOUR_NAMES[NUM_NPC_BEHAVIOURS];
// The code of the name, matched exactly; -1 for none.
int32_t FindNPCBehaviour(const char* name);

// The named NPC of the scene, loaded or not; none without a name or a scene.
cNPCActor* FindMissionNPC(cScene* scene, const cStringName& name, bool loadedByAll);

// Spawns a named NPC at a point, or moves the existing one there; its children run once the NPC is
// in the world for every player.
class cMissionSpawnNPC : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSpawnNPC, cMissionAction)
    // The behaviour name becomes its code; a name outside the table leaves Idle.
    bool ParseSpecialProperty() override;
    // Nothing is raised while the poker table is in use and the local player rides something.
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "UseRotationAndLocationIfSpawned", mUseRotationAndLocationIfSpawned, false);
        v(PROPERTY_VECTOR, "SpawnPoint", mSpawnPoint, COORD3());
        v(PROPERTY_FLOAT, "Rotation", mRotation, 0.0f);
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_STRING, "DefaultBehaviour", mDefaultBehaviourName, "");
        v(PROPERTY_VECTOR, "GotoPoint", mGotoPoint, COORD3());
        v(PROPERTY_STRING, "WithProp", mWithProp, "");
        v(PROPERTY_BOOL, "OnVardosBike", mOnVardosBike, false);
    }
    // Puts the NPC where this action spawns it: heading, position and home, behaviour and goto point.
    void PlaceNPC(cScene* scene, cNPCActor* npc) const;

    bool mUseRotationAndLocationIfSpawned = false;
    COORD3 mSpawnPoint;
    float mRotation = 0.0f;
    cStringName mNPCName;
    cStringName mDefaultBehaviourName;
    int32_t mDefaultBehaviour = NPC_BEHAVIOUR_IDLE;
    COORD3 mGotoPoint;
    cStringName mWithProp;
    bool mOnVardosBike = false;
    // The mission of the record that made the action pending.
    cMission* mPendingMission = nullptr;
};

// Removes a named NPC, or puts it back where an earlier spawn action of this level left it.
class cMissionDestroyNPC : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionDestroyNPC, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
    }
    cStringName mNPCName;
};

// Kills a named NPC; with none of that name here, marks the character's persistent record: removed for
// boss kind 7, else dead (with AV event 99 for the character).
class cMissionKillNPC : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionKillNPC, cMissionAction)
    static constexpr int32_t BOSS_KIND_REMOVED_ONLY = 7;
    static constexpr int32_t AV_EVENT_OBJECT_KILLED = 99;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
    }
    cStringName mNPCName;
};

// Changes a named NPC's behaviour, nature, health and flags.
class cMissionChangeNPCState : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionChangeNPCState, cMissionAction)
    static constexpr int32_t REUNITED = 21;
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_STRING, "Behaviour", mBehaviourName, "");
        v(PROPERTY_INT, "Nature", mNature, -1);
        v(PROPERTY_INT, "Health", mHealth, -1);
        v(PROPERTY_BOOL, "InvulnerableToGrapples", mInvulnerableToGrapples, false);
        v(PROPERTY_BOOL, "SurvivorLeavesTheParty", mSurvivorLeavesTheParty, false);
        v(PROPERTY_BOOL, "SurvivorAttacksDisabled", mSurvivorAttacksDisabled, false);
        v(PROPERTY_BOOL, "SurvivorInvulnerableToDamage", mSurvivorInvulnerableToDamage, false);
        v(PROPERTY_BOOL, "SurvivorVULNERABLEToDamage", mSurvivorVulnerableToDamage, false);
    }
    cStringName mNPCName;
    cStringName mBehaviourName;
    // -1: no behaviour named.
    int32_t mBehaviour = -1;
    int32_t mNature = -1;
    int32_t mHealth = -1;
    bool mInvulnerableToGrapples = false;
    bool mSurvivorLeavesTheParty = false;
    bool mSurvivorAttacksDisabled = false;
    bool mSurvivorInvulnerableToDamage = false;
    bool mSurvivorVulnerableToDamage = false;
};

// Plays a scripted animation on a named NPC and walks it to a point; the children run once it is
// there.
class cMissionSetNPCScriptedAction : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetNPCScriptedAction, cMissionAction)
    static constexpr int32_t STATE_MIREL_EXCITED = 320;
    static constexpr int32_t STATE_NATURE_EVENT_REACTION = 704;
    static constexpr int32_t REACTION_CLEAR_QUEUE = 18;
    static constexpr float REACTION_SECONDS = 5.0f;
    static constexpr float ARRIVED_SQUARED = 0.0025f;
    static constexpr float NUDGE = 0.05f;
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    // The state name becomes a state id without regard to case (ANIMSTATE_MAX for none).
    bool ParseSpecialProperty() override;
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // The common done flag, then the reached flag.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // Called by the NPC logic while the NPC stands near its scripted goto point: true once it has
    // arrived (its children then run), else the logic's nudge points it on.
    bool OnArrival(cScene* scene, cNPCActor* npc, const COORD3& point);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "ExecuteOnce", mExecuteOnce, false);
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_STRING, "ScriptedActionName", mScriptedActionName, "");
        v(PROPERTY_BOOL, "IsLooping", mIsLooping, false);
        v(PROPERTY_BOOL, "SnapToState", mSnapToState, true);
        v(PROPERTY_INT, "ReactionAnim", mReactionAnim, -1);
        v(PROPERTY_VECTOR, "GotoPoint", mGotoPoint, COORD3());
        v(PROPERTY_BOOL, "SetOrientation", mSetOrientation, false);
        v(PROPERTY_BOOL, "UseOrientation", mUseOrientation, false);
        v(PROPERTY_FLOAT, "Orientation", mOrientation, 0.0f);
        v(PROPERTY_BOOL, "Defect", mDefect, false);
    }
    bool mExecuteOnce = false;
    cStringName mNPCName;
    cStringName mScriptedActionName;
    int32_t mScriptedState = ANIMSTATE_MAX;
    bool mIsLooping = false;
    bool mSnapToState = true;
    int32_t mReactionAnim = -1;
    COORD3 mGotoPoint;
    bool mSetOrientation = false;
    bool mUseOrientation = false;
    float mOrientation = 0.0f;
    bool mDefect = false;
    bool mReached = false;
    cMission* mMission = nullptr;
};

// The item a named NPC follows, and how closely.
class cMissionSetNPCFollowItem : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetNPCFollowItem, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_STRING, "ItemName", mItemName, "");
        v(PROPERTY_FLOAT, "FollowDistanceMeters", mFollowDistanceMeters, 0.0f);
    }
    cStringName mNPCName;
    cStringName mItemName;
    float mFollowDistanceMeters = 0.0f;
};

// Blocks (1) or allows (2) dead survivors rising as zombies.
class cMissionSurvivorZombification : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSurvivorZombification, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "NPCCustomEvent", mNPCCustomEvent, 0);
    }
    int32_t mNPCCustomEvent = 0;
    // The switch is the scene's mission manager's, so a new game starts without it; set, the
    // survivors' deaths raise no zombies.
    static bool IsBlocked(cScene* scene);
};

