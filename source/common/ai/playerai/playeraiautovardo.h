// The automated player: the player logic (id 3) that plays the hero without a human at the pad, for
// unattended soak and coverage runs. While the automated-player switch is on the player AI asks it in
// the on-foot logic's place; once a frame it decides one thing in its mode (walk somewhere, attack,
// shoot, pick up, use, destroy, drive, interact) and says it the way the human's logics do: one
// command, presses in the player interface, broadcast events. It moves the actor itself only for its
// recovery teleports.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/pathscheduler/pathscheduler.h"
#include "source/common/ai/playerai/playerlogics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/nearbytargettable.h"

class cBattleInterface;
class cDynamicProp;
class cGameActor;
class cGun;
class cMission;
class cMissionDialogue;
class cMissionManager;
class cMissionObjective;
class cNPCPartyManager;
class cSurvivorRequestObject;
struct tInventoryInfo;
class cPlayerAI;
class cPlayerAIOnFootLogic;
class cProp;
class cTriggerVolumeProp;
class cVehicle;
struct tActorCommand;
struct tItemAction;

// Shared with the mission follower and the steps: the survivor the steps talk to, the mission the test
// interpreter named, the mission being followed, the pending survivor request, the join objective in
// use and the money target. One set for the process.
extern cStringName gAutoVardoSurvivorName;
extern cMission* gAutoVardoTestMission;
extern cMission* gAutoVardoFollowedMission;
extern cSurvivorRequestObject* gAutoVardoPendingSurvivorRequest;
extern cMissionObjective* gAutoVardoJoinObjective;
extern int32_t gAutoVardoMoneyTarget;
// The missions' marks for the test run: the finished flag (cleared when a mission sets a mode) and the
// end flag.
extern bool gAutoVardoFinished;
extern bool gAutoVardoEnd;

// The sum of money a survivor's request names (kind 10): the first run of ASCII digits in the name,
// read without the locale and held at the largest int32. False when the name holds no digit.
bool ParseRequestMoney(const char* name, int32_t* out);

class AutoVardo : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraiautovardo";
    static constexpr int32_t LOGIC_ID = 3;

    // The modes; the debug text's labels are LABELS.
    enum : int32_t {
        MODE_LOUNGER = 0,
        MODE_ITEM_PICKER = 1,
        MODE_ZOMBIE_KILLER = 2,
        MODE_EXPLORER = 3,
        MODE_MISSION_MASTER = 4,
        MODE_COOP_PLAYER = 5,
        MODE_COOP_VEHICLE = 6,
        NUM_MODES = 7
    };
    static const char* const LABELS[NUM_MODES];
    static constexpr const char* TITLE = "AUTOVARDO THE %s (%s)";
    static constexpr float TEXT_X = 0.3f;
    static constexpr float TEXT_Y = 0.03f;
    static constexpr float TEXT_STEP_Y = 0.066f;
    static constexpr float TEXT_SCALE = 2.0f;
    static constexpr float TEXT_COLOUR[4] = {0.97f, 0.31f, 0.0f, 1.0f};
    // The mission steps' labels by mission sub-goal (0 to 9).
    static constexpr int32_t NUM_SUB_GOALS = 10;
    static const char* const SUB_GOAL_LABELS[NUM_SUB_GOALS];
    enum : int32_t {
        SUB_GOAL_IDLE = 0,
        SUB_GOAL_LEVEL_TRANSITION = 1,
        SUB_GOAL_BRING_SURVIVOR = 2,
        SUB_GOAL_GET_ITEM = 3,
        SUB_GOAL_GIVE_ITEM = 4,
        SUB_GOAL_KILL_BOSS = 5,
        SUB_GOAL_KILL_NEAREST = 6,
        SUB_GOAL_JOIN_SURVIVOR = 7,
        SUB_GOAL_DESTROY_ITEM = 9
    };
    // The mission follower: the city exterior level that a short route leads to instead, the
    // transition volumes' kind, and the requests' fixed items.
    static constexpr int32_t CITY_EXTERIOR_AREA = 29;
    static constexpr int32_t TRANSITION_VOLUME_KIND = 3;
    static constexpr const char* MONEY_ITEM = "OneHundredDollars";

    // Attack and chase ranges, compared with squared distances by the target choice.
    static constexpr float RANGE_WIDE = 10.0f;
    static constexpr float RANGE_MISSION = 1.0f;
    static constexpr float RANGE_DEFAULT = 3.0f;
    // The update's timers.
    static constexpr float CHARGE_TOGGLE_SECONDS = 20.0f;
    static constexpr float PERIODIC_EVENT_SECONDS = 120.0f;
    static constexpr const char* TEST_DONE_EVENT = "TESTDONE";
    static constexpr int32_t PERIODIC_AV_EVENT_KIND = 5;
    // The movement watches count frames of a game stepping 30 times a second: a decision counts for
    // them (its step and its frame) once a thirtieth of a second of the scene's time has passed since
    // the last one that did, so that a faster frame rate neither shortens their times nor makes a
    // running player's steps look like standing still. A step a little short of it still counts, as
    // the frame steps are rounded.
    static constexpr float COUNT_STEP_SECONDS = 1.0f / 30.0f;
    static constexpr float COUNT_STEP_SLACK = 0.0005f;
    // The not-moving watch: a counted frame moving less than 0.3 m counts; 450 of them put the player
    // on the spawn point.
    static constexpr float NOT_MOVING_DISTANCE_SQUARED = 0.09f;
    static constexpr int32_t NOT_MOVING_FRAMES = 450;
    static constexpr int32_t SPAWN_VIEWPORT = 14;
    // The stuck recovery: a vault at 60 stuck frames, the recovery at 100; four reports within 2 m
    // advance the clock 4 days.
    static constexpr int32_t STUCK_VAULT_FRAMES = 60;
    static constexpr int32_t STUCK_RECOVERY_FRAMES = 100;
    static constexpr float SAME_PLACE_DISTANCE_SQUARED = 4.0f;
    static constexpr int32_t SAME_PLACE_REPORTS = 4;
    static constexpr int32_t SKIP_DAYS = 4;
    static constexpr int32_t TELEMETRY_STUCK_KIND = 9;
    static constexpr int32_t EXPLORE_TURN_DEGREES = 90;
    static constexpr float EXPLORE_DISTANCE = 10.0f;
    // The target's line of sight runs 1.524 m above both ends.
    static constexpr float SIGHT_HEIGHT = 1.524f;
    // The thrown prop: zombies within 3 m go, and after 120 frames (or 16 still ones) the prop comes
    // back 1.6 m above the player.
    static constexpr float THROWN_CLEAR_RADIUS = 3.0f;
    static constexpr int32_t THROWN_CLEAR_FRAMES = 120;
    static constexpr int32_t THROWN_STILL_FRAMES = 16;
    static constexpr float THROWN_STILL_DISTANCE_SQUARED = 0.2f;
    static constexpr float THROWN_LIFT = 1.6f;
    static constexpr int32_t ITEM_USAGE_FRAMES = 1200;
    static constexpr int32_t VEHICLE_TEST_FRAMES = 1800;
    // The vehicle test's 17 vehicles by vehicle index, each spawned beside and above the player with
    // request flags 3; "autovardo_vehicle_index" is held to the list.
    static constexpr int32_t NUM_TEST_VEHICLES = 17;
    static const char* const TEST_VEHICLES[NUM_TEST_VEHICLES];
    static constexpr float VEHICLE_SPAWN_OFFSET[3] = {1.0f, 2.0f, 0.0f};
    static constexpr uint32_t VEHICLE_SPAWN_FLAGS = 3;
    static int32_t ClampVehicleIndex(int32_t index);
    static constexpr int32_t BOSS_BATTLE_TARGET = 18;
    static constexpr float BATTLE_NUDGE_VALUE = 3.0f;
    // Movement: the arrival radii, the stuck step, the vault's way out, the path tolerances.
    static constexpr float ARRIVE_CHASE = 1.0f;
    static constexpr float ARRIVE_WALK = 1.5f;
    static constexpr float ARRIVE_THROWN = 0.7f;
    static constexpr float PARTY_TOGETHER_SQUARED = 144.0f;
    static constexpr float STUCK_STEP = 0.2f;
    static constexpr float VAULT_CLEAR = 0.4f;
    static constexpr float PATH_SIZE_SCALE = 0.24606f;
    static constexpr float PATH_TOLERANCE = 1.2f;
    static constexpr float DRIVE_TOLERANCE = 0.5f;
    static constexpr float PATH_SECOND_TOLERANCE = 0.5f;
    static constexpr int32_t PATH_AGENT_OBSTACLES = 4;
    static constexpr float SPEED_PER_METRE = 0.25f;
    static constexpr float DRIVE_THROTTLE = 0.75f;
    static constexpr float DRIVE_STEER_DEAD = 0.1f;
    // The action name keeps at most 63 characters.
    static constexpr int32_t ACTION_NAME_LENGTH = 63;
    // Combat (the attack step and its variants).
    static constexpr float ATTACK_SPACING = 0.55f;
    static constexpr float ATTACK_REACH_ITEM = 1.5f;
    static constexpr float ATTACK_REACH_BARE = 1.0f;
    static constexpr float SHOT_STEP = 1.0f / 30.0f;
    static constexpr int32_t PICK_UP_SLOTS = 2048;
    static constexpr float PICK_UP_SECONDS = 1.0f;

    // The current target: a zombie or an actor (generation handles, so a freed one resolves to none),
    // its distance and the offset from the player to it.
    struct tTarget {
        tZombieHandle mZombie;
        tActorHandle mActor;
        float mDistance = 0.0f;
        COORD3 mOffset{0.0f, 0.0f, 0.0f};
        void Clear() { *this = tTarget{}; }
    };
    // What the automated player asks of the path scheduler: the goal, how near the goal the path may
    // end, the radius it keeps to the plan's points and the agent type (4 steers around obstacles).
    // The scheduler's request is made from it.
    struct tPathRequest {
        COORD3 mGoal{0.0f, 0.0f, 0.0f};
        float mGoalTolerance = 0.0f;
        float mSecondTolerance = 0.0f;
        int32_t mAgentType = 0;
    };
    // The scheduler's request for the ask: mesh searches stepped under the priority queue, the
    // obstacle validators only for the obstacle agent type.
    static ::tPathRequest MakeSchedulerRequest(const tPathRequest& ask);

    AutoVardo(cScene* scene, int32_t id);
    // Its sync-point callbacks go with it.
    ~AutoVardo() override;

    void Reset() override;
    // The player AI owns it; it asks the owner for the on-foot logic's shared steps.
    void SetOwner(cPlayerAI* owner) { mOwner = owner; }
    cPlayerAI* GetOwner() const { return mOwner; }
    // With the switch on: Reset and the nearby-target table's refresh interval 1.0 s.
    void Start();
    // The per-frame update, run by the player AI's update while the switch is on.
    void Update(float dt);
    void UpdateSelf(float dt) override;
    // A prop goes away: every reference to it is dropped.
    void ForgetProp(const cDynamicProp* prop);
    float AttackRange() const;
    bool IsWaitingForThrownProp(cGameActor& actor);
    COORD3 NearestZombie();
    COORD3 ChooseDestination(cGameActor& actor);
    const tTarget& ChooseTarget(cGameActor& actor);
    // The debug text's lines, drawn through DrawDebugLine.
    void DebugText();
    // The mode's label as the debug text shows it.
    void FormatModeLabel(char* out, int32_t size) const;

    // ---- The steps Execute tries ----
    // Movement.
    bool GoToPoint(cGameActor& actor, tActorCommand& command, bool arriveOnly);
    bool Drive(cGameActor& actor, tActorCommand& command);
    // Combat.
    bool AttackZombie(cGameActor& actor, tActorCommand& command);
    bool ShootZombie(cGameActor& actor, tActorCommand& command);
    bool SwingAtTarget(cGameActor& actor, tActorCommand& command);
    bool CanThrowHeldProp(cGameActor& actor);
    bool ThrowAtTarget(cGameActor& actor, tActorCommand& command);
    bool DestroyItem(cGameActor& actor, tActorCommand& command);
    bool SpecialMoveInState(cGameActor& actor, tActorCommand& command);
    // Interactions.
    bool PickUpItem(cGameActor& actor, tActorCommand& command);
    COORD3 NextPickupItem();
    bool ActivateItem(cGameActor& actor, tActorCommand& command);
    bool OpenDoor(cGameActor& actor, tActorCommand& command);
    bool ActivateTrigger(cGameActor& actor, tActorCommand& command);
    bool InteractWithLinkedActor(cGameActor& actor, tActorCommand& command);
    bool InteractWithJoiningSurvivor(cGameActor& actor, tActorCommand& command);
    bool GoToFollowerInTrouble(cGameActor& actor, tActorCommand& command);
    bool GoToFlaggedFollower(cGameActor& actor, tActorCommand& command);
    // The mission follower (mode 4): its point, the objective or request read into a sub-goal, the
    // request's point, the arrival's one-shot requests and the look-ups they use.
    COORD3 FollowMission(cGameActor& actor);
    void ReadObjective(cMission* mission, cGameActor& actor);
    COORD3 RequestTarget(cGameActor& actor);
    void OnArrived(cGameActor& actor);
    COORD3 FindNextTriggerVolume(uint32_t itemNameHash, cGameActor& actor);
    COORD3 FindTransitionVolume(int32_t area);
    cMission* FindDialogueMission(const cStringName& name) const;
    cMissionObjective* FindJoinObjective(const cStringName& name) const;
    // The co-op weapon and vehicle tests: built with their own change; until then no test step.
    bool VehicleTestStep(cGameActor& actor, tActorCommand& command);
    bool HandleBrokenVehicle(cGameActor& actor, tActorCommand& command);
    // ---- The co-op weapon test ----
    // One step of the prop-sync handshake with the peer, and its two sync-point callbacks (n 1 to 4,
    // the automated player): each acts only in the states that wait for it.
    void UpdatePropSync(cGameActor& actor);
    static void OnSyncPointReached(int32_t n, void* vardo);
    static void OnPropSyncTurn(int32_t n, void* vardo);
    void SendPropSyncCheck();
    void ApplyPropSyncResult(bool match);
    // The peer's "AutoVardoPropSyncCheck": applied only while this machine runs the weapon test with
    // the handshake on and waits for a result (states 4 to 6); false when it changed nothing.
    bool ReceivePropSyncCheck(bool match);
    void ExpireHeldItem(cGameActor& actor);
    void RequestNextWeapon(cGameActor& actor);
    // The new prop's instance id, or -1.
    int32_t SpawnNextWeapon(cGameActor& actor);
    void AttachSpawnedProp(cGameActor& actor);
    // The wait for a spawned weapon: true when the frame ends here (command 1 written).
    bool WaitForSpawnedProp(cGameActor& actor, tActorCommand& command);
    void ChangeHeldProp(cGameActor& actor);
    void SupplyZombies(cGameActor& actor);
    // The throwing variant takes its thrown weapon back: true when the frame ends here; chosen is set
    // when the pick-up took the frame.
    bool TakeBackThrownProp(cGameActor& actor, tActorCommand& command, bool& chosen);
    // The item index of the n-th weapon of the item table (0 the first); the first weapon when there
    // are not that many.
    static int32_t WeaponItemIndex(int32_t n);
    // Never chooses: outside mode 5 it nudges a running boss battle.
    void NudgeBattle();
    // The end of a pass over a test list: the mission event "TESTDONE", except in an online co-op
    // game, where the peer's missions must not see one machine's pass end.
    void EndTestPass();

    // The action name, cut at 63 characters; a long one reuses its pool entry.
    void SetActionName(const char* text);
    const cStringName& GetActionName() const { return mActionName; }

    // ---- Fields, in the record's order ----
    cPlayerAI* mOwner = nullptr;
    COORD3 mMissionLocationA{0.0f, 0.0f, 0.0f};
    COORD3 mMissionLocationB{0.0f, 0.0f, 0.0f};
    COORD3 mNextPathPoint{0.0f, 0.0f, 0.0f};
    bool mNextPathPointValid = false;
    bool mStuckVaultUsed = false;
    COORD3 mLastStepPosition{0.0f, 0.0f, 0.0f};
    COORD3 mStuckReportPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVaultReference{0.0f, 0.0f, 0.0f};
    int32_t mStuckFrames = 0;
    int32_t mSamePlaceCount = 0;
    float mLastAttackTime = 0.0f;
    COORD3 mExploreDirection{1.0f, 0.0f, 0.0f};
    int32_t mMode = MODE_MISSION_MASTER;
    // The weapon test.
    int32_t mNextWeaponIndex = 0;
    int32_t mFirstWeaponIndex = 0;
    int32_t mVehicleIndex = 0;
    int32_t mSpawnedPropId = -1;
    int32_t mNoTargetFrames = 0;
    int32_t mItemUsageFrames = 0;
    int32_t mVehicleTestFrames = 0;
    int32_t mMissionFlagFrames = 0;
    bool mFirstRequest = true;
    bool mMissionFlag = false;
    int32_t mMissionSubGoal = 0;
    uint32_t mTargetItemNameHash = 0;
    cStringName mActionName;
    cNearbyTargetTable mNearbyTargets;
    tTarget mTarget;
    // Gun pacing.
    int32_t mShotsLeft = 0;
    float mShotDelay = 0.0f;
    float mShotTimer = 0.0f;
    COORD3 mDestination{0.0f, 0.0f, 0.0f};
    const cTriggerVolumeProp* mChosenVolume = nullptr;
    // Attack pacing.
    int32_t mRegularAttackCount = 0;
    bool mHasChargeAttack = false;
    bool mCharging = false;
    bool mLastWasCharge = false;
    float mChargeToggleTimer = 0.0f;
    bool mChargeToggle = true;
    float mPeriodicEventTimer = PERIODIC_EVENT_SECONDS;
    // The weapon test's props and prop sync.
    int32_t mLastWeaponIndex = 0;
    tPropHandle mPreviousHeldProp;
    int32_t mPropSyncState = 0;
    int32_t mPropSyncTurn = 0;
    bool mThrowingVariant = false;
    tPropHandle mThrownProp;
    COORD3 mThrownCheckPosition{0.0f, 0.0f, 0.0f};
    int32_t mThrownStillFrames = 0;
    int32_t mPropSyncClearFrames = 0;
    int32_t mAttachWaitFrames = 0;
    tPropHandle mLastDestroyedProp;
    // The weapon of the last spawn request, which the next request reports completed (-1 none).
    int32_t mCompletedWeaponIndex = -1;
    // Whether this automated player registered its sync-point callbacks.
    bool mSyncPointsRegistered = false;
    int32_t mNotMovingFrames = 0;
    COORD3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    // Whether this decision counts for the movement watches, and the scene time of the last one that
    // did (negative: none yet).
    bool mCountsThisFrame = true;
    float mLastCountTime = -1.0f;
    int32_t mPickupScanIndex = 0;
    // The seven one-shot requests, each consumed by one step.
    bool mRequestPickUp = false;
    bool mRequestActivateTrigger = false;
    bool mRequestLinkedActor = false;
    bool mRequestJoiningSurvivor = false;
    bool mRequestDestroyItem = false;
    bool mRequestTargetNPC = false;
    bool mRequestActivateTarget = false;

    // What the last Execute chose, for the tests and the debug display.
    bool mChoseThisFrame = false;
    // The mode the log last named (-1 after a reset).
    int32_t mLoggedMode = -1;

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
    // The decision of one frame; always true. The logic table's own form stays the base's (it steps).
    using cPlayerAIStandInLogic::Execute;
    bool Execute(cGameActor& actor, tActorCommand& command);
    // The recovery once the stuck counter reached 100.
    void RecoverFromStuck(cGameActor& actor);
    // True when a thirtieth of a second has passed since the last decision that counted (or none has).
    bool TakeCountingFrame();
    // Puts the player on the level's spawn point (or the given place) with the camera behind it.
    void PlaceOnSpawnPoint(cGameActor& actor);

    // ---- The world the automated player asks; the game answers from the scene, tests themselves ----
    virtual float Now() const;
    virtual bool IsLoggingSilenced() const;
    virtual void Log(const char* text);
    virtual cGameActor* LocalPlayer() const;
    // The nearby-target table refreshed for the actor (at most once per refresh interval).
    virtual void RefreshNearbyTargets(cGameActor& actor);
    // The game clock's pause flag and its advance (the time manager).
    virtual void SetClockPaused(bool paused);
    virtual void AdvanceClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
    // The mission manager's main mission pick.
    virtual void PickMainMission();
    virtual bool IsNetworkGameConnected() const;
    // An online co-op game: a connected mesh of peers.
    virtual bool IsOnlineCoopGame() const;
    // A mission event raised by name through the mission manager.
    virtual void SendMissionEvent(const char* name);
    virtual void DispatchAVEvent(int32_t kind);
    // The level's first spawn point: position, yaw and pitch in degrees; false without one.
    virtual bool FindSpawnPoint(COORD3& position, float& yawDegrees, float& pitchDegrees) const;
    virtual void SetSpawnCamera(float heading, float pitch);
    virtual void SetActorPosition(cGameActor& actor, const COORD3& position, float heading);
    virtual float MaxPlayerHealth() const;
    virtual void DestroyZombiesInRadius(const COORD3& centre, float radius);
    virtual bool IsLineClear(const COORD3& from, const COORD3& to) const;
    // The telemetry manager's stuck report (kind 9); false without a telemetry manager.
    virtual bool ReportStuck(const COORD3& position, const COORD3& destination);
    // Rand of stream 0, and generator 0's RandomInt and RandomFloatRange.
    virtual uint32_t RandStream0();
    virtual int32_t RandomInt(int32_t n);
    virtual float RandomFloatRange(float low, float high);
    // The active boss battle's kind (-1 for none), its running value and the actor in its boss slot 1.
    virtual int32_t BossBattleKind() const;
    virtual float BossBattleValue() const;
    virtual cGameActor* BossSlotActor() const;
    virtual void BroadcastBattleAction(int32_t a, int32_t b);
    const cBattleInterface* RunningBattle() const;
    virtual cGameActor* FindNPCByName(const cStringName& name) const;
    // The setting "zombie_attack_disabled" and "ignore_boss_damage".
    virtual void SetZombieAttackDisabled(bool on);
    virtual void SetIgnoreBossDamage(bool on);
    // ---- Paths ----
    // The path request for the player's agent, the path-follow step, and what the agent has.
    virtual void RequestPath(cGameActor& actor, const tPathRequest& request);
    virtual void UpdateAgentPathFollow(cGameActor& actor);
    virtual bool AgentHasPath(const cGameActor& actor) const;
    virtual bool AgentTrackStale(const cGameActor& actor) const;
    virtual COORD3 PlanPoint(const cGameActor& actor, int32_t index) const;
    virtual bool IsPathObstacleDataPresent() const;
    // The player's size value (the path tolerance shrinks by it) and the chosen volume's radius.
    virtual float PlayerSize(const cGameActor& actor) const;
    virtual float VolumeRadius(const cTriggerVolumeProp& volume) const;
    // The volume the player stands in; none outside every volume.
    virtual const cTriggerVolumeProp* CurrentVolume(const cGameActor& actor) const;
    // The level transition's mission (the followed one, the interpreter's, the main one): whether
    // there is one.
    virtual bool HasTransitionMission() const;
    // The NPC party's member positions; the count.
    virtual int32_t PartyPositions(COORD3* positions, int32_t capacity) const;
    // ---- What the mission follower asks ----
    // The mission manager (missions, requests, dialogues, the guide routes) and the NPC party.
    virtual cMissionManager* Missions() const;
    virtual const cNPCPartyManager* Party() const;
    // The area (level id) the player is in.
    virtual int32_t CurrentArea() const;
    // The environment manager's registry of trigger volumes, in level order: its size and the volume
    // at an index (none for a gap). A volume's position, kind and destination area.
    virtual int32_t TriggerVolumeCount() const;
    virtual const cTriggerVolumeProp* TriggerVolumeAt(int32_t index) const;
    virtual COORD3 VolumePosition(const cTriggerVolumeProp& volume) const;
    virtual int32_t VolumeKind(const cTriggerVolumeProp& volume) const;
    virtual int32_t VolumeDestinationArea(const cTriggerVolumeProp& volume) const;
    // A prop of that name hash that the environment manager knows: its position; false for none.
    virtual bool FindPropPosition(uint32_t nameHash, COORD3& position) const;
    // The prop of that name leaves the player's hands and the level.
    virtual void RemovePropNamed(cGameActor& actor, const char* name);
    // The item name hash of the held prop (0 for none) and of an inventory item.
    virtual uint32_t HeldItemHash(cGameActor& actor) const;
    virtual uint32_t ItemHash(const cDynamicProp& prop) const;
    virtual tInventoryInfo* InventoryOf(cGameActor& actor);
    // The player's money (the player data tracker).
    virtual int32_t PlayerMoney() const;
    // The outfit of that name on the player: whether it is worn, and putting it on.
    virtual bool IsWearingOutfitNamed(cGameActor& actor, const char* outfit) const;
    virtual void ApplyOutfitNamed(cGameActor& actor, const char* outfit);
    // The vehicle inputs of a player index: steering, second axis, throttle, brake.
    virtual void SetVehicleInputs(int32_t playerIndex, float steer, float axis, float throttle, float brake);
    // ---- What the vehicle test asks ----
    // The environment manager's first vehicle within 6.096074 m of the position.
    virtual cVehicle* FindVehicleNear(const COORD3& position) const;
    // The prop spawn request of a test vehicle: the instance id, or -1 when the item definitions lack
    // the name.
    virtual int32_t SpawnVehicle(const char* name, const COORD3& position);
    // The vehicle stands on the ground: one of its wheels touches, or it has no wheels to ask.
    virtual bool IsVehicleOnGround(const cVehicle& vehicle) const;
    // An empty wreck reported as hit to the environment manager.
    virtual void ReportVehicleHit(cDynamicProp& wreck);
    virtual void DrawDebugLine(float x, float y, const char* text);
    // The telemetry session text the debug title shows.
    virtual const char* SessionText() const;
    // Whether the held prop's behaviour lets this player use it.
    virtual bool CanPlayerUseHeldProp(const cGameActor& actor, const cDynamicProp& prop) const;
    // ---- What the fighting and interaction steps ask ----
    // The on-foot logic's melee move selection for the actor; false without an owner.
    virtual bool MeleeMove(cGameActor& actor, tActorCommand& command);
    // The item action the held item proposes for the actor, with its index; null for none.
    virtual const tItemAction* ProposedItemAction(cGameActor& actor, int32_t& index);
    // What the held prop's definition and behaviour report of its swings and throws.
    struct tHeldPropKinds {
        bool mSpecialProp = false;
        bool mHasSwingKind = false;
        bool mAlternateUse = false;
        bool mAlternateForm = false;
        bool mBusy = false;
        bool mBlockingKind = false;
        bool mMayBeThrown = true;
    };
    virtual tHeldPropKinds HeldPropKinds(const cDynamicProp& prop) const;
    // The player may use its held prop's special input and is in a state that takes it.
    virtual bool CanUseSpecialInput(const cGameActor& actor) const;
    virtual bool UpperBodyHasTransition(const cGameActor& actor, int32_t key) const;
    // The weapon manager's mode flag, the minigame manager's current minigame (-1 none), the game
    // flow's state, and whether this machine hosts or plays offline.
    virtual bool IsWeaponModeSet() const;
    virtual int32_t CurrentMiniGame() const;
    virtual int32_t GameFlowState() const;
    virtual bool IsHostOrOfflineHere() const;
    // The survivors' join prompt byte of the actor's slot: true when it was 1, and then cleared.
    virtual bool TakeJoinPrompt(cGameActor& actor);
    // Presses the action in the actor's player interface slot.
    virtual void PressAction(cGameActor& actor, int32_t action);
    // ---- What the co-op weapon test asks ----
    virtual int32_t LocalPlayerIndex() const;
    // A "SyncPoint" (value 1) whose callback is OnPropSyncTurn, else OnSyncPointReached.
    virtual void SendSyncPoint(bool turnCallback);
    // The active user's sync tracker: its prop sync check, whether one is pending, its failure byte.
    virtual void RequestPropSyncCheck();
    virtual bool IsPropSyncCheckPending() const;
    virtual bool HasPropSyncFailed() const;
    // "AutoVardoPropSyncCheck" to the peer (Net-only) with the match byte.
    virtual void SendPropSyncCheckEvent(bool match);
    // The game's active top-level object hears of a mismatch.
    virtual void SignalPropSyncMismatch();
    virtual bool IsTelemetryOn() const;
    // Telemetry kind 18: the item name and the spawned, attached and completed flags.
    virtual void ReportWeapon(const char* item, bool spawned, bool attached, bool completed);
    // A "PropCreationRequest" for the item's definition under the name at the place; the instance id,
    // or -1 without a definition.
    virtual int32_t RequestWeaponProp(cGameActor& actor, const char* item, const char* name, const COORD3& at);
    virtual cDynamicProp* PropByInstanceId(int32_t id) const;
    // "PlayerAttachToObjectData" with the attach value (0 attach, 4 let go) and flag byte 1.
    virtual void SendAttachToObject(cGameActor& actor, cDynamicProp& prop, int32_t value);
    // A "PropAction" of kind 0 for the actor and the prop: it is destroyed.
    virtual void SendDestroyProp(cGameActor& actor, cDynamicProp& prop);
    // The player AI's expiry of a held prop.
    virtual void HandleExpiredProp(cGameActor& actor, cDynamicProp& prop);
    virtual int32_t UpperBodyAnimState(const cGameActor& actor) const;
    // A spawned player weapon whose parts are not all loaded yet.
    virtual bool IsWeaponPartPending(const cDynamicProp& prop) const;
    // The zombie supply: "ZombieStartFadeOut" for up to the given number of dead updating zombies
    // (answers how many), the pool's free count, and a "CreateZombie" of set 2 (false when refused).
    virtual int32_t FadeOutDeadZombies(int32_t most);
    virtual int32_t ZombiePoolFreeCount(int32_t pool) const;
    virtual bool CreateSupplyZombie(int32_t pool, const COORD3& at, float heading);

private:
    // The followed and test missions, and the join objective, only while the mission manager keeps
    // them: a mission file handed over again leaves no stale reference.
    cMission* Known(cMission* mission) const;
    // The mission follower's request steps: by kind, and whether a request of that kind is answered.
    void ActOnRequestKind(cMission* mission, cGameActor& actor);
    bool InventoryHolds(cGameActor& actor, uint32_t itemNameHash);
    bool IsSurvivorInParty() const;
    void DropPendingRequest();
    void MoveCommandStand(cGameActor& actor, tActorCommand& command) const;
    tPathRequest MakePathRequest(const cGameActor& actor, const COORD3& goal, float fallbackTolerance) const;
    bool IsLiveBodyZombie(const cZombieInfo* zombie) const;
    // Steps 3 to 6 of a shot (state, ammunition, burst, the broadcast), at the current target or at
    // none; the attack logs.
    bool FireHeldGun(cGameActor& actor, cGun& gun, bool atTarget);
    void LogAttack(const char* format, const cDynamicProp& prop, int32_t index);
    // The vehicle test: the wreck timer's count, and the player's four vehicle inputs set to 0.
    void CountVehicleTestFrame(cGameActor& actor);
    void ZeroVehicleInputs(cGameActor& actor);
};

// The automated player of a player AI; null while its logic is not one.
AutoVardo* AutoVardoOf(const cPlayerAI& ai);
// A peer's "AutoVardoPropSyncCheck" handed to the scene's automated player; false when nothing took it.
bool HandAutoVardoPropSyncCheck(cScene* scene, bool match);
