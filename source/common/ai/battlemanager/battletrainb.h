// The train chase: the boss train of five cars runs round a looped track on the animated set piece
// while the players chase it. The host sets the train's speed each frame from where the players are
// (zones along the loop, ahead or behind, in the air) and sends it to the clients, which follow the
// host's animation time; the chase is won by getting onto the train and lost by falling too far behind.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/assignments/npcaitrainthrowerlogic.h"

class cAnimatedSetPiece;

// The train's speed modes, as stored.
enum tTrainSpeedMode : int32_t {
    TRAIN_SPEED_DEFAULT = 0,
    TRAIN_SPEED_LOSE = 1,
    TRAIN_SPEED_IN_AIR = 2,
    TRAIN_SPEED_VERY_FAST = 3,
    TRAIN_SPEED_FAST = 4,
    TRAIN_SPEED_VERY_FAR_BEHIND = 5,
    TRAIN_SPEED_FAR_BEHIND = 6,
    TRAIN_SPEED_BEHIND = 7,
    TRAIN_SPEED_SLOWDOWN = 8,
    TRAIN_SPEED_RAMP = 9,
};

class cBattleTrainB : public cBattleInterface {
public:
    static constexpr int32_t NUM_CARS = 5;
    // The chase's own bytes after the base record: its clip time and speed.
    static constexpr uint32_t SERIALISED_EXTRA = 8;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t MAX_ZONES = 64;
    static constexpr int32_t ZONE_NODE_TYPE = 4;
    static constexpr int32_t TRAIN_BOSS_KIND = 15;
    static constexpr int32_t WEAPON_GUN = 5;
    // The train actor's control state while it rides the set piece.
    static constexpr int32_t TRAIN_CONTROL_STATE = 3;
    static constexpr const char* TRAIN_CLIP = "subway_traincar01~prop.anm";
    static constexpr int32_t TRAIN_PLAYER = 0;
    // The built-in constants of the speed control.
    static constexpr float DEFAULT_BAND_NEAR = 20.0f;
    static constexpr float DEFAULT_BAND_WIDTH = 10.0f;
    static constexpr float DEFAULT_BAND_BONUS = 0.2f;
    static constexpr float IN_AIR_MARGIN = 1.5f;
    static constexpr float ON_TRAIN_CEILING = 7.5f;
    static constexpr float SPEED_EVENT_CHANGE = 0.1f;
    static constexpr float SPEED_EVENT_INTERVAL = 1.0f;
    static constexpr float RESYNC_THRESHOLD = 1.25f;
    static constexpr float RESYNC_CORRECTION = 0.75f;
    static constexpr float RAMP_AFTER = 15.0f;
    static constexpr float CRUISE_AFTER = 30.0f;
    static constexpr float VERY_FAST_ANGLE = 100.0f * 3.14159265f / 180.0f;
    static constexpr float FAST_ANGLE = 135.0f * 3.14159265f / 180.0f;
    static constexpr float FAR_BEHIND_RESTART = 5.0f;
    static constexpr float TICKER_FIRST = 15.0f;
    static constexpr float FAR_BEHIND_FIRST = 30.0f;
    static constexpr float RUMBLE_FIRST = 5.0f;
    static constexpr float RUMBLE_NEAR = 7.0f;
    static constexpr float TICKER_INTERVAL = 10.0f;
    static constexpr float TICKER_DURATION = 3.0f;
    static constexpr int32_t TICKER_STRINGS[2] = {85518, 85519};
    static constexpr float FAR_BEHIND_INTERVAL = 15.0f;
    static constexpr int32_t FAR_BEHIND_MESSAGE = 4;
    static constexpr const char* SPARKS_EFFECT = "trainsparks_env_dc_2";
    static constexpr float KNOCK_OFF_COOLDOWN = 5.0f;
    static constexpr int32_t KNOCK_RUMBLE = 9;
    static constexpr uint32_t CAR_RENDER_MARK = 2;
    static constexpr int32_t HIT_EXPLOSION = 15;
    static constexpr int32_t HIT_SHOT_FROM_TRAIN = 4;
    static constexpr int32_t HIT_BY_HELD_PROP = 3;
    static constexpr uint32_t PROP_HELD_KNOCKS = 0x2000;
    static constexpr int32_t NUM_THROWERS = 4;
    // The throw side of each thrower: the front pair over the rear, the others sideways.
    static constexpr int32_t THROWER_SIDES[NUM_THROWERS] = {0, 1, 2, 2};
    static constexpr uint32_t THROWER_PHYSICS_LAYER = 3;
    static constexpr float GUNNER_DROP = 2.5f;
    static constexpr float JUMP_BOOST_TIME = 3.0f;
    static constexpr float JUMP_BOOST_MIN_SPEED = 30.0f / 3.6f;
    static constexpr float JUMP_BOOST_HEIGHT = 1.0f;

    // One player as the speed control sees it: present with a zone (-1: none) and a place.
    struct tChasePlayer {
        bool mPresent = false;
        int32_t mZone = -1;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
    };
    // What one frame's choice reads: the train's zone and car 0, the players, the switches and timers.
    struct tChaseFrame {
        int32_t mZoneCount = 0;
        int32_t mTrainZone = -1;
        COORD3 mCarPosition{0.0f, 0.0f, 0.0f};
        COORD3 mCarForward{-1.0f, 0.0f, 0.0f};
        tChasePlayer mPlayers[NUM_PLAYERS];
        bool mRampFlag = false;
        float mElapsed = 0.0f;
    };
    // Its result: the mode and its target speed, whether someone fell too far behind (the lose flag)
    // and whether all are too far behind (the chase is lost).
    struct tChaseChoice {
        int32_t mMode = TRAIN_SPEED_DEFAULT;
        float mTarget = 0.0f;
        bool mSetLoseFlag = false;
        bool mLost = false;
    };

    explicit cBattleTrainB(const tBattleRecord& record);

    // ---- The rules, each on its own ----
    // Behind (positive) or, when the shorter way round is ahead, minus the zones ahead.
    static int32_t SignedZoneDifference(int32_t trainZone, int32_t playerZone, int32_t count);
    static float ModeSpeed(int32_t mode);
    // The mode by first match of the rules, with the lose flag as it stood.
    static tChaseChoice ChooseMode(const tChaseFrame& frame, bool loseFlag);
    // The cruise cycle over the chosen mode, from last frame's mode: it may replace the mode by the
    // slowdown or, early on, the ramp by the default.
    void ApplyCruiseCycle(tChaseChoice& choice, int32_t recordedMode, float elapsed);
    // The easy-time factor of the mode at the battle time.
    static float EasyFactor(int32_t mode, float elapsed);
    // The speed step: the acceleration, doubled from the ramp to the default.
    static float SpeedStep(int32_t previousMode, int32_t mode);
    // The train's measured speed: the distance over the frame time, the last value kept for no time.
    static float MeasuredSpeed(const COORD3& from, const COORD3& to, float dt, float last);
    // Whether a point stands on the car whose place and turn are given.
    static bool IsOnTrain(const COORD3& point, const COORD3& carPosition, const QUAT& carRotation);

    // ---- The battle operations ----
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    void RegisterBosses() override;
    void OnStart() override { SpawnWorldEnemies(); }
    void PrepareData() override {
        cBattleInterface::PrepareData();
        SpawnWorldEnemies();
    }
    void OnReadyHost() override;
    void OnReady() override;
    void OnEnd() override;
    void UpdateBattle(float dt) override;
    int32_t GetPlayersOutcome() override;
    float GetEndDelay() override { return 0.0f; }
    // The action-9 receiver: the host or offline takes only the speed; a client takes all three.
    void SetTiming(float time, float speed, float targetSpeed) override;

    // The host's step and the client's, each of one frame.
    void UpdateHostSpeed(float dt);
    void UpdateClientSpeed(float dt);
    // The four throwers stand on car 0 at their offsets, facing its heading turned by their own; a
    // client places the gunner too.
    void PlaceThrowers();
    // The gunner at his post on car 0: "train_gunner_actor_offset", facing the car's heading turned by
    // "train_gunner_actor_rotation_offset" (the host's logic turns him from there); nothing without car 0.
    void AttachGunner(cGameActor* gunner);
    // The driving machine's throwers: one step each of the thrower logic with its record from the
    // gunner's train block, at the gunner's target.
    void UpdateThrowers(float dt);
    // Where a rider at an offset of the car stands, and its heading turned by the offset's.
    static COORD3 OnCar(const COORD3& carPosition, const QUAT& carRotation, const COORD3& offset);
    static float CarHeading(const QUAT& carRotation);
    // The host's sparks, ticker and far-behind message, and every machine's rumble, by their timers.
    void UpdateEffects();
    // The player's vehicle knocked by a hit of the type at the point, once in the knock-off cooldown:
    // the impulse it was given (zero when none was).
    COORD3 KnockOff(int32_t playerSlot, int32_t hitType, const COORD3& point);
    // The impulse a knock gives: the side at right angles to the horizontal direction of the push (from
    // the point to the player), by the force, plus the direction by 0.3 of it.
    static COORD3 KnockImpulse(const COORD3& from, const COORD3& player, int32_t hitType);
    void OnHit(tHitInfo& hit) override;
    // A vehicle struck by a prop that an actor in control state 2 holds, marked for it: the driver is
    // knocked.
    void OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord report, tAIWord) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* object, int32_t hitType, float damage,
                            const COORD3* point) override;
    // The local player's vehicle, in the air above the ground and fast, gets a push along its way until
    // its timer runs out: the impulse given (zero when none).
    COORD3 JumpBoost();
    // The local player on any car sets the outcome to won.
    void TestOnTrain();
    cAnimatedSetPiece* GetSetPiece() const;
    cDynamicProp* GetCar(int32_t car) const { return car >= 0 && car < NUM_CARS ? GetWeapon(car) : nullptr; }

    bool mLoseFlag = false;
    int32_t mOutcome = OUTCOME_UNDECIDED;
    bool mSpare = false;
    float mLastSpeedEventTime = 0.0f;
    float mTargetSpeed = 0.0f;
    float mSpeed = 0.0f;
    float mAnimTime = 0.0f;
    COORD3 mLastCarPos{0.0f, 0.0f, 0.0f};
    cLevelBossNode* mZones[MAX_ZONES] = {};
    int32_t mZoneCount = 0;
    int32_t mCruisePhase = 0;
    tIntervalTimer mCruiseTimer, mRumbleTimer, mSparksTimer, mTickerTimer, mFarBehindTimer;
    tIntervalTimer mKnockOffTimer[NUM_PLAYERS], mJumpBoostTimer[NUM_PLAYERS];
    // The train's own record of the chase, kept here until the train's boss logic holds it.
    struct tTrainRecord {
        int32_t mTrainZone = -1;
        int32_t mPlayerZones[NUM_PLAYERS] = {-1, -1, -1, -1};
        int32_t mMode = TRAIN_SPEED_DEFAULT;
        int32_t mPreviousMode = TRAIN_SPEED_DEFAULT;
        bool mRampFlag = false;
        float mMeasuredSpeed = 0.0f;
        float mSpeedFactor = 0.0f;
        float mNoShootUntil = 0.0f;
    } mTrain;
    // Speed events sent, and the outcome last logged.
    int32_t mSpeedEvents = 0;
    int32_t mSparksEffect = -1;
    cNPCAITrainThrowerLogic mThrowerLogic;

protected:
    void ResetBattle() override;

private:
    // The zone node nearest the point (3D), -1 when none is within the cap.
    int32_t NearestZone(const COORD3& point) const;
    void FindZones();
    void AdvanceTimers(float dt);
};
