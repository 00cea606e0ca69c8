// The on-foot logic: the player logic asked last, which always takes the frame. Once a frame and for one
// player actor it walks a fixed chain of handlers (the table below) and the first that takes the frame
// writes the command: queued animations, grapples, deaths, turns, melee, unarmed and outfit moves, the
// jump, dodges, recovering and walking with a limited turn rate; nothing taking it leaves the actor
// standing. It never moves the actor itself; the command record is its only channel.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/playerai/playerlogics.h"
#include "source/common/ai/zombieinfo.h"

class cActorStatusInfo;
class cDynamicProp;
class cGameActor;
class cGun;
class cHumanStatusInfo;
class cZombieManager;
struct tItemAction;

// ---- The gun and phone rows ----
// The target a gun keeps between frames: a zombie or an actor, held by generation handle so a freed
// or reused one resolves to none; its state and the scene time it was taken.
struct tGunTarget {
    tZombieHandle mZombie;
    tActorHandle mActor;
    int32_t mState = 0;
    float mTime = 0.0f;
    // A zombie that still exists and updates, or an actor that still exists.
    bool IsActive() const;
    void Clear() { *this = tGunTarget{}; }
};
// What the gun row reads of a weapon: its weapon type (4 is a beam), its rate in shots per second (0
// fires single shots), whether it counts its shots against a limit, whether it has an alternate mode,
// and its item's name hash.
struct tGunData {
    int32_t mType = 0;
    float mRate = 0.0f;
    bool mCountsShots = false;
    int32_t mShotLimit = 0;
    bool mHasAlternate = false;
    uint32_t mNameHash = 0;
};
// What the phone row reads of the mission manager's calls.
struct tPhoneCalls {
    float mLastChangeTime = 0.0f;
    int32_t mActiveQueueLevel = 0;
    bool mTopQueueHasEntry = false;
    bool mHasQueuedEntries = false;
};
// The player-AI log switch: on (the default) it silences the phone's log lines.
inline bool gPlayerAILogSwitch = true;

// The turn limit of a turning player: the wrapped error between the desired heading and the actor's,
// limited per frame when limited is set. dt <= 0 gives the desired heading; an error rate of at least
// 27.925268 rad/s is limited to dt x 9.948377, a slower one to dt x (0.9948377 + 8.953539 o^2) with
// o = rate x 0.035809863, so the limit is continuous at the cap. The scale multiplies the limit.
// carrying keeps the actor's heading when unlimited.
float LimitPlayerTurn(float actorHeading, float desiredHeading, float scale, float dt, bool limited, bool carrying);

// What the on-foot logic keeps of one player between frames: the zombie-near scan, the stand and
// recover bytes, the requests the other steps leave for it, and the melee move under way.
struct tOnFootPlayerMemory {
    static constexpr float UNSET_TIME = -999.0f;
    // The zombie-near scan.
    float mNearTime = 0.0f;
    bool mSideFlags[2] = {false, false};
    bool mFound = false;
    float mLastSeenTime = UNSET_TIME;
    float mHoldStart = -1.0f;
    // The stand's hold byte, copied into every stand command; the stand-still byte the non-stand commands
    // clear; the turn scale of the turn limit.
    bool mHold = false;
    bool mStandStill = false;
    float mTurnScale = 1.0f;
    // Requests: the grapple release, the turn value, the recover stance, the special move, the queued
    // move, the struggle.
    bool mGrappleReleaseRequest = false;
    int32_t mTurnValue = 0;
    bool mRecover = false;
    float mRecoverTime = UNSET_TIME;
    bool mSpecialMoveRequest = false;
    int32_t mSpecialMoveId = -1;
    bool mMovePending = false;
    bool mAimState = false;
    float mPickUpPressTime = -1.0f;
    int32_t mLastRow = 0;
    // ---- The gun and phone rows ----
    // The gun's kept target, the aim timer, the shot counter and the recoil it resets with; the gun
    // and attack locks and the alternate lock; the shot-ready and auto-shot bytes the shooting
    // animations set; when the phone was last asked for.
    tGunTarget mGunTarget;
    float mAimTimer = 0.0f;
    int32_t mShotCounter = 0;
    float mRecoil[2] = {0.0f, 0.0f};
    float mRecoilBlock[10] = {};
    bool mGunLock = false;
    bool mAttackLock = false;
    bool mAlternateLock = false;
    bool mShotReady = false;
    bool mAutoShot = false;
    float mPhonePressTime = UNSET_TIME;
    // The melee move under way: the record, its index, its kind word and when it was made current.
    const tItemAction* mMeleeAction = nullptr;
    int32_t mMeleeIndex = -1;
    int32_t mMeleeKind = 0;
    bool mMeleeSkip = false;
    int32_t mMeleeRepeat = 0;
    float mMeleeStart = -1.0f;
    // ---- The object rows ----
    // Using: when the use action was last pressed and when a use last ran.
    float mUsePressTime = UNSET_TIME;
    float mLastUseTime = UNSET_TIME;
    // Picking up: the point the actor turns to before it picks up, the turn-to-pick and
    // drop-for-pick-up bytes and the pick-up angle (-1: the pick-up's own).
    COORD3 mPickPoint{0.0f, 0.0f, 0.0f};
    bool mTurnToPick = false;
    bool mDropForPickUp = false;
    float mPickUpAngle = 0.0f;
    // The drop for an item: when its action was last pressed.
    float mItemPressTime = UNSET_TIME;
    // The throw outcome the last throw command carried.
    int32_t mThrowOutcome = 0;
    // The story step the mission code points the player at: 0 and 1 ask for their step, which sets it
    // to 2; none while the missions ask for none.
    int32_t* mStoryStep = nullptr;
    void ClearMeleeAction() {
        mMeleeAction = nullptr;
        mMeleeIndex = -1;
        mMeleeKind = 0;
        mMeleeSkip = false;
        mMeleeRepeat = 0;
        mMeleeStart = -1.0f;
    }
};

// An item action the held item proposes for the actor, with the kind word and the bytes the melee
// selection reads.
struct tMeleeProposal {
    const tItemAction* mAction = nullptr;
    int32_t mIndex = -1;
    int32_t mKind = 0;
    bool mSkip = false;
    int32_t mRepeat = 0;
};

// The phone questions the on-foot, pushable and poker-table logics ask alike: whether another player of
// a network session is on a call, and whether the actor's player asks for the phone this frame.
bool IsAnyOtherPlayerOnPhone(const cScene* scene, const cGameActor& actor);
bool IsPhoneRequestedFor(cScene* scene, const cGameActor& actor);

class cPlayerAIOnFootLogic : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraionfootlogic";
    static constexpr int32_t LINE_DOWNED_CALL = 1279;
    static constexpr int32_t NUM_CHAIN_ROWS = 34;
    static constexpr float PI = 3.14159265f;
    // Moving and turning.
    static constexpr float TURN_ON_SPOT_ANGLE = 2.3561945f;
    static constexpr float TURN_RATE_CAP = 27.925268f;
    static constexpr float TURN_LIMIT_AT_CAP = 9.948377f;
    static constexpr float TURN_LIMIT_BASE = 0.9948377f;
    static constexpr float TURN_LIMIT_GAIN = 8.953539f;
    static constexpr float TURN_RATE_SCALE = 0.035809863f;
    static constexpr float TURN_VALUE_STEP = 0.0549779f;
    // The zombie-near scan.
    static constexpr float NEAR_RADIUS = 0.85f;
    static constexpr float NEAR_RADIUS_LINKED = 1.3f;
    static constexpr float NEAR_HEIGHT = 1.0f;
    static constexpr float NEAR_MIN_TIME = 0.4f;
    static constexpr float NEAR_SEEN_SECONDS = 0.5f;
    static constexpr float NEAR_HOLD_SECONDS = 0.2f;
    // The melee selection.
    static constexpr float MELEE_STALE_SECONDS = 0.7f;
    static constexpr float MELEE_TARGET_WEIGHT = 0.5f;
    static constexpr uint32_t EVENT_MELEE_REPROPOSE = 2436590784u;
    static constexpr int32_t DODGE_ABILITY = 5;
    // ---- The gun and phone rows ----
    static constexpr int32_t LINE_GUN_AIMED_SHOT = 2145;
    static constexpr int32_t LINE_GUN_SHOT = 2201;
    static constexpr int32_t LINE_PARTNER_TALK = 3362;
    static constexpr float GUN_TARGET_SECONDS = 0.7f;
    static constexpr float GUN_AIM_SECONDS = 0.5f;
    static constexpr int32_t BEAM_WEAPON_TYPE = 4;
    static constexpr uint32_t EVENT_FIRE_BLOCKED = 1907657193u;
    static constexpr uint32_t EVENT_GUN_IN_SET_162 = 1884839833u;
    static constexpr uint32_t EVENT_GUN_IN_STATE_69 = 428752543u;
    static constexpr uint32_t EVENT_GUN_IN_SET_152 = 0xe66014adu;
    static constexpr float PHONE_AFTER_CHANGE_SECONDS = 4.0f;
    static constexpr float PHONE_UP_SPACING = 0.5f;
    static constexpr float PHONE_DOWN_SPACING = 0.25f;

    // The player actions the chain reads (numbers of the player interface's action table).
    enum : int32_t {
        ACTION_JUMP = 0,
        ACTION_CALL_OUT = 13,
        ACTION_UNARMED_A = 14,
        ACTION_ALT_WEAPON_VIEW = 18,
        ACTION_DODGE = 28,
        ACTION_FIRE = 29,
        ACTION_PAUSE = 36,
        ACTION_RAPID_FIRE = 31,
        ACTION_UNARMED_B = 70,
        ACTION_STRUGGLE_FIRST = 79,
        ACTION_STRUGGLE_LAST = 82,
    };

    // One row of the chain: its number, name and handler; the first handler that answers true ends it.
    using tHandler = bool (cPlayerAIOnFootLogic::*)(cGameActor& actor, tActorCommand& command);
    struct tChainRow {
        int32_t mRow;
        const char* mName;
        tHandler mHandler;
    };
    static const tChainRow CHAIN[NUM_CHAIN_ROWS];

    cPlayerAIOnFootLogic(cScene* scene, int32_t id);

    // The phone change time back to 0 and every player's memory cleared.
    void Reset() override;
    // The pre-step run for every player actor before any logic is asked: the weapon view's press of a
    // player at this machine's controls turns the weapon aim on or off, a use press at a pushable
    // becomes its grab request, and the skill-move choice becomes the status info's requested move,
    // an earlier choice kept a short while (0.3 s, 0.1 s in state 60) when the interface chose none.
    void PreStep(cGameActor* actor);
    static constexpr float MOVE_CHOICE_HOLD = 0.3f;
    static constexpr float MOVE_CHOICE_HOLD_STATE_60 = 0.1f;
    int32_t GetPreStepCount() const { return mPreStepCount; }
    // The local player's pause button, after the logics of the frame: a press (taken) or the skip
    // command asks a skippable cinematic to end; without a cinematic the press asks the AI manager for
    // the pause menu, unless the phone is up for an urgent call or a front-end screen has the pads.
    void HandlePauseButton(cGameActor* actor);

    // The turn limit for the actor in its state: see LimitPlayerTurn.
    float PlayerTurnRate(const cGameActor& actor, float desiredHeading, float scale) const;
    // Command 1 with the wait flag (the idle's force), true.
    bool PlayerStandStill(cGameActor& actor, tActorCommand& command);
    // The heading blended toward the camera: camera yaw + pi (the actor's heading at no health), the
    // wrapped difference from the actor's heading scaled by (1 - the camera blend).
    float PlayerFaceHeading(const cGameActor& actor) const;
    // The gun row's weapon data of a gun: its own item's, or for the "SixShooter" in aim mode the
    // weapon manager's current aiming weapon's.
    static tGunData GunData(const cGun& gun);
    static bool IsBeamLike(const tGunData& data);
    // Whether the actor may fire its held gun: the gun, or null.
    cGun* CanFireHeldGun(cGameActor& actor);
    // Whether the actor may start a melee move, and the melee move selection the fall logic shares.
    bool CanMelee(cGameActor& actor);
    bool HandleMeleeMove(cGameActor& actor, tActorCommand& command, bool requireSpecial);
    // The zombie scan ahead of the actor; keepFlags keeps the side flags of the last scan.
    bool ScanZombiesAhead(cGameActor& actor, bool keepFlags);

    // The row that took the frame in the actor's last Execute (1 to 34; 0 when the held stand skipped
    // the chain).
    int32_t GetLastRow(const cGameActor& actor) { return Memory(actor).mLastRow; }
    tOnFootPlayerMemory& Memory(const cGameActor& actor);
    float GetPhoneChangeTime() const { return mPhoneChangeTime; }
    // Broadcasts go through the sender while one is set (tests record them).
    void SetSender(tAILogicContext::tSend send) { mContext.mSend = send; }

    // ---- The object rows and the steps they share with the other logics ----
    static constexpr int32_t LINE_USE_DOOR_APART = 1589;
    static constexpr int32_t LINE_USE_ENGAGEMENT = 1708;
    static constexpr int32_t LINE_INVENTORY_STORE = 1456;
    static constexpr int32_t LINE_INVENTORY_DROP = 1463;
    static constexpr int32_t LINE_INVENTORY_TAKE_OUT = 1478;
    static constexpr int32_t LINE_PICK_UP = 1157;
    static constexpr int32_t LINE_REVIVE = 1245;
    static constexpr int32_t LINE_STORY_STEP = 4039;
    static constexpr float USE_PRESS_SECONDS = 0.1f;
    static constexpr float USE_REPEAT_SECONDS = 0.5f;
    static constexpr float PICK_UP_PRESS_SECONDS = 1.0f;
    static constexpr float ITEM_PRESS_SECONDS = 0.5f;
    static constexpr float PHONE_HANG_UP_SECONDS = 0.5f;
    static constexpr float PICK_UP_HIGH = 1.37162f;  // 4.5 feet
    static constexpr float PICK_UP_MIDDLE = 0.762009f;  // 2.5 feet
    static constexpr float TURN_TOLERANCE = 0.174533f;  // 10 degrees
    static constexpr float TURN_TOLERANCE_FINE = 0.0349066f;  // 2 degrees
    static constexpr float PUT_DOWN_DISTANCE = 1.55f;
    static constexpr float PUT_DOWN_HEIGHT = 0.35f;
    static constexpr float THROW_AIM_ANALOG = 0.15f;
    static constexpr uint32_t EVENT_PICK_UP_WINDOW = 428752543u;
    static constexpr uint32_t EVENT_THROW_BLOCK = 1907657193u;
    static constexpr uint32_t EVENT_AIM_THROW_BLOCK = 0xfed4e4c2u;
    static constexpr uint32_t EVENT_BUSY_RELEASE = 0xe66014adu;
    // The inventory event's kinds, and the throw outcomes a throw command carries.
    enum : int32_t { INVENTORY_DROP = 4, INVENTORY_STORE = 6, INVENTORY_TAKE_OUT = 7 };
    enum : int32_t { THROW_IDLE, THROW_NORMAL, THROW_SPECIAL, THROW_ALTERNATE, THROW_GOLF, THROW_BOWLING };
    enum : int32_t {
        ACTION_USE = 3,
        ACTION_PICK_UP = 6,
        ACTION_THROW = 14,
        ACTION_THROW_RIGHT = 15,
        ACTION_GALLERY_THROW = 16,
        ACTION_QUICK_ATTACK = 4,
        ACTION_CHARGED_THROW = 17,
        ACTION_DROP_ITEM = 24,
        ACTION_HIDE_ITEMS = 25,
        ACTION_SPRAY = 45,
        ACTION_REVIVE = 52,
        // The same button presses the hat trick's arena button.
        ACTION_HAT_TRICK_BUTTON = 52,
    };
    // A press counts for the hat trick's button this long.
    static constexpr float HAT_TRICK_PRESS_SECONDS = 1.0f;
    // Command 50 toward the point when the reference heading (the locked one in the set of 37, else the
    // actor's) is more than 10 degrees off it (2 when fine); an actor in the set of 37 without the
    // pick-up window event gets it whatever the angle.
    bool TryTurnToFace(cGameActor& actor, tActorCommand& command, const COORD3& point, bool fine);
    // The shared put-down step: command 6 with the prop, the way to the first clear of three places
    // 1.55 ahead at height 0.35 (straight ahead, then 45 degrees to either side; the forward
    // point when none is clear) and the throw flag. True when a clear place was found.
    bool PutDownProp(cGameActor& actor, tActorCommand& command, cDynamicProp* prop, bool throwFlag);
    // Readies the actor to use the target: turning (command 50) or putting a held prop down (command
    // 6) take the frame; otherwise the actor stands still while it uses the target (a microgame whose
    // item is not of interaction kind 6 writes nothing).
    struct tPrepared {
        bool mTookFrame = false;
        bool mWroteCommand = false;
    };
    tPrepared PrepareToUse(cGameActor& actor, tActorCommand& command, cDynamicProp& target);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the chain asks; the game answers from the scene, tests answer themselves ----
    virtual bool IsActionPressed(const cGameActor& actor, int32_t action, bool consume);
    // The player interface's flag of the action (held now).
    virtual bool IsActionHeld(const cGameActor& actor, int32_t action);
    // The player interface's hand-to-hand decoder (17 for none).
    virtual int32_t ChooseSkillMove(cGameActor& actor);
    virtual bool GetTargetA(const cGameActor& actor, COORD3& offset, float& weight);
    virtual bool GetTargetB(const cGameActor& actor, COORD3& offset, float& weight);
    virtual float GetSlotValueA(const cGameActor& actor);
    virtual float GetSlotValueB(const cGameActor& actor);
    virtual void ClearActionTime(const cGameActor& actor, int32_t action);
    virtual float Now() const;
    virtual float FrameStep() const;
    // The weapon manager's aim mode flag.
    virtual bool IsWeaponModeSet() const;
    virtual bool IsWeaponAimActive() const;
    virtual void SetWeaponAimActive(bool active);
    // Whether the game's play state lets a player walk (states 1 and 64, not in the shooting gallery).
    virtual bool MayWalk() const;
    // Whether the player data tracker reports the ability.
    virtual bool HasAbility(const cGameActor& actor, int32_t ability) const;
    virtual const cZombieManager* Zombies() const;
    // The held item's proposed action for the actor: the weapon definition's choice; its kind word
    // stays 0, as the item action records keep none yet.
    virtual tMeleeProposal ProposeMeleeAction(const cGameActor& actor);
    // The operated object's interaction kind (6 lets the actor walk), its item's. The held prop's
    // physics kind belongs to the prop behaviours, which do not keep it yet: until then a held prop
    // counts as kind 0.
    static constexpr int32_t OPERATED_WALKABLE = 6;
    virtual int32_t OperatedObjectKind(const cGameActor& actor);
    virtual int32_t HeldPropPhysicsKind(const cGameActor& actor);
    // Whether the held prop's item offers item action records.
    virtual bool HeldItemHasActions(const cGameActor& actor);
    // ---- The world the object rows ask ----
    // The camera's yaw and blend (the camera director's).
    virtual void GetCameraView(float& yaw, float& blend) const;
    // The arena minigame running (the minigame manager's; MINIGAME_NONE for none).
    virtual int32_t ActiveMiniGame() const;
    virtual bool IsOnlineCoop() const;
    virtual bool IsHostOrOfflineHere() const;
    virtual bool ArePlayersTogetherAt(const COORD3& point) const;
    virtual bool MainHasTransition(const cGameActor& actor, int32_t state);
    // Whether the actor holds a prop it may revive a partner with (the status info's answer).
    virtual bool HasInteractiveHeldProp(const cGameActor& actor);
    // The inventory's answers for the actor.
    virtual bool CanUseInventory(cGameActor& actor);
    virtual bool HasFreeInventorySlot(cGameActor& actor);
    // The inventory's current item while it is put away; null when there is none or it is in hand.
    virtual cDynamicProp* StowedCurrentItem(cGameActor& actor);
    // Whether the way between the points is free of the world.
    virtual bool IsPlaceClear(const COORD3& from, const COORD3& to);
    // The AI manager's hang-up-phone notification for the actor.
    virtual void HangUpPhone(cGameActor& actor);
    virtual void ReportTelemetry(const char* report, const COORD3& position, const char* text);
    // The cinematic started for the actor's owner.
    virtual void StartCinematic(const cGameActor& actor, const char* name);

    // ---- What the gun and phone rows ask ----
    // The debug switch pair that stops manual firing, the AI manager's two actor flags and the global
    // attack lock belong to the debug menus and the AI manager's busy rules, not built: until then
    // none of them holds.
    virtual bool IsManualFiringDisabled() const { return false; }
    virtual bool IsFlaggedByAIManager(const cGameActor& actor) const;
    virtual bool IsGlobalAttackLocked() const { return false; }
    // The lock-on switch (on by default).
    virtual bool IsLockOnOn() const { return true; }
    // The player interface's recoil-reset byte of the actor's slot, taken.
    virtual bool TakeRecoilReset(const cGameActor& actor);
    // The weapon manager's current aiming weapon's data, or the gun's own without one.
    virtual tGunData AimWeaponData(const cGameActor& actor, const tGunData& own) const;
    // The zombie-reference search for a new gun target and whether a target still reports its
    // targeted flag belong to the zombie queries of the special states, not built: until then no
    // target is found and none reports the flag.
    virtual tGunTarget SearchGunTarget(const cGameActor& actor);
    virtual bool TargetReportsFlag(const tGunTarget& target) const;
    // The actor's two aim analog values of the player interface.
    virtual void GetAimAnalog(const cGameActor& actor, float& x, float& y);
    // The phone: the mission manager's calls, whether a network partner has its phone up, the player
    // interface's phone request and may-use test, the three AI-manager notifications and the log.
    virtual tPhoneCalls PhoneCalls() const;
    virtual bool IsAnyPartnerOnPhone(const cGameActor& actor) const;
    virtual bool IsPhoneRequested(const cGameActor& actor);
    virtual bool CanUsePhone(const cGameActor& actor);
    virtual void NotifyAnswerPhone(cGameActor& actor);
    virtual void NotifyHangUpPhone(cGameActor& actor);
    virtual void NotifyUserWantsToBringUpThePhone(cGameActor& actor);
    // ---- What the pause button asks ----
    // Whether the skip command is down on the actor's controller, whether a front-end screen or dialog
    // holds the pads, and the AI manager's open-pause-menu notification.
    virtual bool IsSkipCommandDown(const cGameActor& actor) const;
    virtual bool IsFrontEndHoldingInput() const;
    virtual void NotifyOpenPauseMenu(cGameActor& actor);
    virtual void PrintLog(const char* text);

private:
    // ---- The chain's rows ----
    bool RowQueuedAction(cGameActor& actor, tActorCommand& command);
    bool HandleGrappleRelease(cGameActor& actor, tActorCommand& command);
    bool HandleUseTarget(cGameActor& actor, tActorCommand& command);
    bool HandleStoryAssembleStep(cGameActor& actor, tActorCommand& command);
    bool OnFootStep(cGameActor& actor, tActorCommand& command);
    bool HandleDownedCall(cGameActor& actor, tActorCommand& command);
    bool RowHealth(cGameActor& actor, tActorCommand& command);
    bool HandleHeldPropMount(cGameActor& actor, tActorCommand& command);
    bool HandleGrappleStruggle(cGameActor& actor, tActorCommand& command);
    bool HandleTurnWithValue(cGameActor& actor, tActorCommand& command);
    bool HandlePikeZone(cGameActor& actor, tActorCommand& command);
    bool HandleTimedReaction(cGameActor& actor, tActorCommand& command);
    bool HandleQuickAttackSpecialLong(cGameActor& actor, tActorCommand& command);
    bool HandleQuickAttackSpecialShort(cGameActor& actor, tActorCommand& command);
    bool HandleHeldPropAction(cGameActor& actor, tActorCommand& command);
    bool HandlePhone(cGameActor& actor, tActorCommand& command);
    bool HandleHeldPropThrow(cGameActor& actor, tActorCommand& command);
    bool HandleEventReaction(cGameActor& actor, tActorCommand& command);
    bool RowMeleeMove(cGameActor& actor, tActorCommand& command);
    bool HandleUnarmedMove(cGameActor& actor, tActorCommand& command);
    bool HandleOutfitMove(cGameActor& actor, tActorCommand& command);
    bool RowInterfaceAction(cGameActor& actor, tActorCommand& command);
    bool HandleDodge(cGameActor& actor, tActorCommand& command);
    bool HandleGun(cGameActor& actor, tActorCommand& command);
    bool AimGun(cGameActor& actor, tActorCommand& command, const tGunData& data);
    void SendGunShot(cGameActor& actor, cGun& gun, int32_t line);
    bool CanTakePhoneCall(cGameActor& actor);
    void PhoneLog(const char* text);
    bool HandleRevivePartner(cGameActor& actor, tActorCommand& command);
    bool HandleHatTrickButton(cGameActor& actor, tActorCommand& command);
    bool HandleInventorySwitch(cGameActor& actor, tActorCommand& command);
    bool HandleDropForItem(cGameActor& actor, tActorCommand& command);
    bool RowTouchPickUps(cGameActor& actor, tActorCommand& command);
    bool HandlePickUp(cGameActor& actor, tActorCommand& command);
    bool HandleRecoverStance(cGameActor& actor, tActorCommand& command);
    bool HandleMove(cGameActor& actor, tActorCommand& command);
    bool HandleScriptedState(cGameActor& actor, tActorCommand& command);
    bool RowDefault(cGameActor& actor, tActorCommand& command);

    // ---- Shared tests ----
    bool HandleZombieBump(cGameActor& actor, tActorCommand& command);
    bool HandleRunCheck(cGameActor& actor);
    bool HasLinkedActor(const cHumanStatusInfo& status) const;
    bool IsPhoneUp(const cHumanStatusInfo& status) const;
    bool HasStationReference(const cHumanStatusInfo& status) const;
    bool CanStartUnarmedMove(cGameActor& actor);
    void WriteMove8(cGameActor& actor, tActorCommand& command, bool useTarget);
    void WriteStand(tActorCommand& command, const tOnFootPlayerMemory& memory);
    float StanceHeading(const cGameActor& actor) const;
    // The facial (extra) controller's current state; 891 without one.
    static int32_t ExtraState(const cGameActor& actor);
    static int32_t MainState(const cGameActor& actor, bool desired);
    void Finish(cGameActor& actor, tActorCommand& command, bool gunTookFrame);

    cAIOnFootLogic mSharedStep;
    tOnFootPlayerMemory mMemory[4];
    tOnFootPlayerMemory mNoPlayerMemory;
    float mPhoneChangeTime = 0.0f;
    int32_t mPreStepCount = 0;
};
