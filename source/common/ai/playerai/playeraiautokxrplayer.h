// The automated game-show player: the player logic (id 4) that plays the television game show's arena
// minigames by itself, for unattended soak runs. While "enable_kxr_soak_test" is on its update picks,
// each frame, a target point and often a target zombie for the local player by the running minigame;
// asked first by the player AI while a minigame runs, it tries the minigame's steps and then walks to
// the point. Like every player logic it acts only through the command record and the player
// interface's presses.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/playerai/playerlogics.h"
#include "source/common/ai/zombieinfo.h"

class cDynamicProp;
class cGameActor;
class cMiniGameInterface;
class cPlayerAI;
class cVehicle;
class cZombieInfo;
struct tActorCommand;

class cPlayerAIAutoKXRPlayer : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraiautokxrplayer";
    static constexpr int32_t LOGIC_ID = 4;

    // The minigame manager's numbering.
    enum : int32_t {
        MINIGAME_SHOOTING_GALLERY = 0,
        MINIGAME_LAWNMOWER = 1,
        MINIGAME_ELKHORN = 2,
        MINIGAME_HAMSTRO_BALL = 3,
        MINIGAME_HAT_TRICK = 4,
        MINIGAME_BIKE_TUTORIAL = 5,
        MINIGAME_BOUNTY_HUNTER = 6,
        MINIGAME_TANK = 7,
        MINIGAME_WHEELBARROW = 8,
        MINIGAME_PIKE = 9,
        MINIGAME_STICK_IT = 10,
        MINIGAME_NONE = 11
    };

    // Melee reach; walking stops closer than this.
    static constexpr float MELEE_REACH = 2.0f;
    // Bounty hunter: the aim point lies this far below the target's position.
    static constexpr float AIM_DROP = 0.5f;
    static constexpr float SHOT_STEP = 1.0f / 30.0f;
    static constexpr float SHOT_HEADING_OFFSET = 0.01f;
    static constexpr float THROW_HEADING_OFFSET = 0.04f;
    // The lawnmower: a waypoint is reached within 2 m (squared 4); each turn steps 4 m along x and
    // the route turns back beyond |x| = 10.
    static constexpr float WAYPOINT_REACHED_SQUARED = 4.0f;
    static constexpr float WAYPOINT_STEP = 4.0f;
    static constexpr float WAYPOINT_TURN_X = 10.0f;
    static constexpr float TANK_POINT_REACH = 4.0f;
    // Steering: the dead zone, the fine gain's limit and the sharp turn, in radians; the fine gain
    // applies beyond 10 m (squared 100).
    static constexpr float STEER_DEAD_ZONE = 0.03f;
    static constexpr float STEER_FINE_LIMIT = 0.3f;
    static constexpr float STEER_SHARP_TURN = 0.9f;
    static constexpr float STEER_FINE_DISTANCE_SQUARED = 100.0f;
    static constexpr float STEER_COARSE_GAIN = -100.0f;
    static constexpr float STEER_FINE_GAIN = -1.2732395f;
    static constexpr float LAWNMOWER_SHARP_BRAKE = 0.5f;
    // Hamstro ball and tank: a point is reached within 6 m.
    static constexpr float POINT_REACHED = 6.0f;
    // Tank: a frame moving less than 0.1 m counts as stuck; 4 s stuck gives a new corner.
    static constexpr float TANK_STUCK_MOVE = 0.1f;
    static constexpr float TANK_STUCK_SECONDS = 4.0f;
    // The zombie-near scan and the dodge.
    static constexpr float NEAR_RADIUS_SQUARED = 0.7225f;
    static constexpr float NEAR_HEIGHT_BAND = 1.0f;
    static constexpr float NEAR_TIME = 0.4f;
    static constexpr float RECENTLY_SEEN = 0.5f;
    static constexpr float DODGE_HOLD = 0.2f;
    // Only dispensers nearer than this count.
    static constexpr float DISPENSER_RANGE = 1000.0f;
    // The hat trick's clear-line test: from this height above the player to 0.5 m above the zombie.
    static constexpr float CLEAR_LINE_FROM_HEIGHT = 0.457206f;
    static constexpr float CLEAR_LINE_TO_HEIGHT = 0.5f;
    static constexpr float WAY_CLEAR_RADIUS = 0.65f;
    static constexpr uint8_t WAY_CLEAR_MASK = 0xFF;
    // The bounty hunter's ray: from 1.0 m above the player to 0.5 m above the zombie.
    static constexpr float RAY_FROM_HEIGHT = 1.0f;
    static constexpr float RAY_TO_HEIGHT = 0.5f;
    static constexpr int32_t HAMSTRO_POINTS = 11;
    static constexpr int32_t PIKE_ZONES = 9;
    static constexpr int32_t PIKE_DRAWS = 20;
    static constexpr int32_t NUM_HAT_TRICK_DISPENSERS = 4;
    static constexpr int32_t NUM_STICK_IT_DISPENSERS = 6;
    static constexpr const char* HAT_TRICK_DISPENSER_FORMAT = "RCBucketDrillDispenser%d";
    static const char* const STICK_IT_DISPENSER_NAMES[NUM_STICK_IT_DISPENSERS];
    // The lawnmower's first waypoint by player index.
    static const COORD3 LAWNMOWER_START[4];
    // The gallery throw is held back while this animation event is active on any controller.
    static constexpr uint32_t THROW_BLOCKING_EVENT = 1907657193u;
    // Zombie states that keep a hat-trick zombie from being a target.
    static constexpr int32_t HAT_TRICK_SKIP_STATES[3] = {2, 5, 6};
    // The command types the steps write.
    static constexpr int32_t COMMAND_MOVE = 2;
    static constexpr int32_t COMMAND_MELEE = 8;
    static constexpr int32_t COMMAND_VEHICLE = 10;
    static constexpr int32_t COMMAND_SHOOT = 15;
    static constexpr int32_t COMMAND_THROW = 16;
    static constexpr int32_t COMMAND_RIDE_MOBILE_PROP = 25;
    static constexpr int32_t COMMAND_DODGE = 32;
    static constexpr int32_t COMMAND_USE_OBJECT = 41;
    static constexpr int32_t COMMAND_PIKE = 48;
    // The player interface actions the melee step presses.
    static constexpr int32_t ACTION_QUICK_ATTACK = 4;
    static constexpr int32_t ACTION_MELEE_SECOND = 11;
    // The animation states the steps read.
    static constexpr int32_t ANIM_STATE_NONE = 891;
    static constexpr int32_t EXTRA_STATE_DODGE = 857;

    cPlayerAIAutoKXRPlayer(cScene* scene, int32_t id);

    void Reset() override;
    // Only with the switch on: Reset, then the ten dispensers looked up by name (none when a name is
    // not found).
    void Start();
    // Every frame while the switch is on: the current minigame and, while it runs, the target point.
    void Update(float dt);
    void UpdateSelf(float dt) override;
    void SetOwner(cPlayerAI* owner) { mOwner = owner; }
    cPlayerAI* GetOwner() const { return mOwner; }

    // ReadTimer() mod n as a signed 64-bit remainder; 0 for n = 0.
    static int32_t Random(int64_t n);
    // In use (0x100) and health above 0.
    static bool IsLiving(const cZombieInfo* zombie);
    // The target point for the actor by the minigame index; the zero vector means none.
    COORD3 ChooseTargetPoint(cGameActor& actor);
    cZombieInfo* GetTarget() const { return mTarget.Get(); }
    void SetTarget(cZombieInfo* zombie) { mTarget = tZombieHandle::Of(zombie); }

    // ---- The steps Execute tries, each true when it took the frame ----
    // The logic table's own form stays the base's (it steps).
    using cPlayerAIStandInLogic::Execute;
    bool Execute(cGameActor& actor, tActorCommand& command);
    bool MeleeAtTarget(cGameActor& actor, tActorCommand& command);
    bool ShootTarget(cGameActor& actor, tActorCommand& command);
    bool ThrowAtGalleryTarget(cGameActor& actor, tActorCommand& command);
    bool StayAtTankPoint(cGameActor& actor, tActorCommand& command);
    bool DriveLawnmower(cGameActor& actor, tActorCommand& command);
    bool DriveTank(cGameActor& actor, tActorCommand& command);
    bool RollBall(cGameActor& actor, tActorCommand& command);
    // Never takes the frame.
    bool TakeFromDispenser(cGameActor& actor, tActorCommand& command);
    bool UseMinigameObject(cGameActor& actor, tActorCommand& command);
    bool PikeStep(cGameActor& actor, tActorCommand& command);
    bool WalkToPoint(cGameActor& actor, tActorCommand& command);
    // ---- Supporting operations ----
    // The signed angle, in radians within [-pi, pi], from the ridden vehicle's heading to the point.
    float SteerAngleTo(cGameActor& actor, const COORD3& point);
    bool ScanZombiesAheadKXR(cGameActor& actor, bool keepFlags);
    bool DodgeZombies(cGameActor& actor, tActorCommand& command);
    bool RunCheckKXR(cGameActor& actor);

    // ---- Fields, in the record's order ----
    cPlayerAI* mOwner = nullptr;
    int32_t mMiniGameIndex = MINIGAME_NONE;
    cMiniGameInterface* mMiniGame = nullptr;
    // A reference across frames: a freed record resolves to none.
    tZombieHandle mTarget;
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};
    // The tank.
    COORD3 mPreviousVehiclePosition{0.0f, 0.0f, 0.0f};
    float mStuckTime = 0.0f;
    int32_t mTankCorner = -1;
    bool mAtTankPoint = false;
    cDynamicProp* mHatTrickDispensers[NUM_HAT_TRICK_DISPENSERS] = {};
    cDynamicProp* mStickItDispensers[NUM_STICK_IT_DISPENSERS] = {};
    bool mVisitDispenser = false;
    float mAimHeading = 0.0f;
    float mAimPitch = 0.0f;
    float mShotTimer = 0.0f;
    float mShotDelay = 0.0f;
    COORD3 mLawnmowerWaypoint{0.0f, 0.0f, 0.0f};
    int32_t mLawnmowerStep = 1;
    int32_t mHamstroPoint = -1;
    int32_t mPikeZone = -1;
    // The dodge's hold timer: its start (negative while it does not run).
    float mDodgeHoldStart = -1.0f;

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the game-show player asks; the game answers from the scene, tests themselves ----
    virtual bool IsSoakTestOn() const;
    virtual float Now() const;
    virtual float FrameTime() const;
    virtual cGameActor* LocalPlayer() const;
    // The player of an index (the actor manager); none outside 0..3.
    virtual cGameActor* PlayerOfIndex(int32_t index) const;
    // The minigame manager's current minigame (11 for none) and the minigame of a type.
    virtual int32_t CurrentMiniGameIndex() const;
    virtual cMiniGameInterface* MiniGameOfType(int32_t type) const;
    // The zombie manager's zombie array: its count, record i, and the pool that record belongs to.
    virtual int32_t ZombieCount() const;
    virtual cZombieInfo* ZombieAt(int32_t index) const;
    virtual int32_t PoolOfZombie(int32_t index) const;
    // The pool of the player's own zombies.
    virtual int32_t PoolOfPlayer(const cGameActor& actor) const;
    // The zombies updating this frame (the near scan).
    virtual int32_t UpdatingZombieCount() const;
    virtual cZombieInfo* UpdatingZombieAt(int32_t n) const;
    // The prop the zombie holds; none without.
    virtual const cDynamicProp* ZombieHeldProp(const cZombieInfo& zombie) const;
    // The clear-line test with probe type 3, probe values 0.65 and 255, no maximum distance and no
    // object ignored.
    virtual bool IsWayClear(const COORD3& from, const COORD3& to) const;
    // A world ray from one point to the zombie's: clear, or its hit body accepts the hit.
    virtual bool IsRayClearToZombie(const COORD3& from, const COORD3& to, const cZombieInfo& zombie) const;
    // A prop found by the name hash among the environment manager's props; none when absent.
    virtual cDynamicProp* FindPropByName(const char* name) const;
    virtual COORD3 PropPosition(const cDynamicProp& prop) const;
    // The held prop of the player; none without.
    virtual cDynamicProp* HeldProp(const cGameActor& actor) const;
    // The held prop's physics kind (-1 without).
    virtual int32_t HeldPropPhysicsKind(const cGameActor& actor) const;
    // The player's inventory count (-1 without an inventory record).
    virtual int32_t InventoryCount(const cGameActor& actor) const;
    // ---- Vehicles ----
    // The vehicle the player sits in; none on foot.
    virtual cVehicle* RiddenVehicle(const cGameActor& actor) const;
    virtual COORD3 VehiclePosition(const cVehicle& vehicle) const;
    virtual float VehicleHeading(const cVehicle& vehicle) const;
    virtual bool IsVehicleDriver(const cGameActor& actor, const cVehicle& vehicle) const;
    virtual bool IsVehicleAvailable(const cVehicle& vehicle) const;
    virtual float VehicleEasedDrive(const cVehicle& vehicle) const;
    // The vehicle inputs of a player index: steering, second axis, throttle, brake.
    virtual void SetVehicleInputs(int32_t playerIndex, float steer, float axis, float throttle, float brake);
    virtual void SetPropUserIndex(cVehicle& vehicle, int32_t index);
    // The mobile prop the player rides (hamstro ball); none without.
    virtual cDynamicProp* RiddenMobileProp(const cGameActor& actor) const;
    // ---- Fighting ----
    virtual void PressAction(cGameActor& actor, int32_t action);
    // The on-foot logic's melee move selection (without the special requirement).
    virtual bool MeleeMove(cGameActor& actor, tActorCommand& command);
    virtual bool IsWeaponAimActive() const;
    virtual void SetWeaponAim(int32_t value);
    virtual bool IsWeaponModeSet() const;
    // The gun definition's rate value of the held prop's gun.
    virtual float GunRate(const cDynamicProp& prop) const;
    // "GunShotFired" with a shot record for the actor and the held prop's gun.
    virtual void BroadcastGunShot(cGameActor& actor, cDynamicProp& prop);
    // The held item's throw query and its throw object's own query.
    virtual bool HeldItemThrows(const cDynamicProp& prop) const;
    virtual bool HeldThrowObjectThrows(const cDynamicProp& prop) const;
    virtual bool IsAnimEventActive(const cGameActor& actor, uint32_t eventHash) const;
    // A zombie grapples the player.
    virtual bool IsGrappled(const cGameActor& actor) const;
    // ---- Objects ----
    // The interaction target, when it is a dispenser (its behaviour kind) or an action spot.
    virtual cDynamicProp* InteractionDispenser(const cGameActor& actor) const;
    virtual cDynamicProp* InteractionActionSpot(const cGameActor& actor) const;
    virtual void Dispense(cDynamicProp& dispenser, cGameActor& actor);
    // The status info's minigame zone object; none without.
    virtual cDynamicProp* MiniGameZoneObject(const cGameActor& actor) const;

private:
    // The walk over the zombie array from index random(n): the last living one at or after it.
    cZombieInfo* LastLivingFrom(int32_t start) const;
    // The nearest of the dispensers by horizontal distance, nearer than 1000 m; none without.
    const cDynamicProp* NearestDispenser(const COORD3& from, cDynamicProp* const* dispensers, int32_t count) const;
    COORD3 ChooseTankCorner(cGameActor& actor);
    COORD3 ChoosePikeZone(cGameActor& actor);
};

// The game-show player of a player AI; null while its logic is not one.
cPlayerAIAutoKXRPlayer* AutoKXRPlayerOf(const cPlayerAI& ai);
