// The vehicle logic: the player logic that gets a player actor into and out of vehicles, drives the
// ride while it sits in one, hands the combo garage its vehicle, and mounts, rides and leaves the mobile
// props (boards) and seat props. It writes one command into the actor's command record and sends a
// broadcast event for every enter and exit so that the co-op peers repeat them.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/playerai/playerlogics.h"

class cComboGarageManager;
class cDynamicProp;
class cGameActor;
class cHumanStatusInfo;
class cVehicle;

// The seat and exit points of a vehicle kind (0 to 7), in the vehicle's frame: seat side A, seat side
// B, behind, in front. Kinds 6 "Hummer", 5 "ChopperBikeSingle", 3 "GirlsBike", 2 the carts, 4
// "SportsCar", 0 and 1 by the vehicle's class queries, 7 every other vehicle.
constexpr int32_t NUM_VEHICLE_SEAT_KINDS = 8;
constexpr int32_t NUM_VEHICLE_EXIT_POINTS = 4;
extern const COORD3 VEHICLE_EXIT_POINTS[NUM_VEHICLE_SEAT_KINDS][NUM_VEHICLE_EXIT_POINTS];

// What the seat kind and origin read of a vehicle: its item's name hash and its three class queries.
// The first is a two-wheeler, the second the wheelchair bike and the third the wheelchair tank.
struct tVehicleClass {
    uint32_t mNameHash = 0;
    bool mFirstQuery = false;
    bool mSecondQuery = false;
    bool mThirdQuery = false;
    // One of the named bikes ("ChopperBikeSingle", "GirlsBike", "WheelchairBike", "KXRBike").
    bool mBikeKind = false;
};
tVehicleClass ClassOfVehicle(const cVehicle& vehicle);
int32_t GetVehicleSeatKind(const tVehicleClass& vehicle);
// The reference point's offset in the vehicle's frame.
COORD3 GetVehicleSeatOriginOffset(const tVehicleClass& vehicle);
int32_t GetVehicleSeatKind(const cVehicle& vehicle);
// The offset through the vehicle's world transform.
COORD3 GetVehicleSeatOrigin(const cVehicle& vehicle);
// A second seat side: the first class query, not a named bike and not the second query.
bool HasSecondSide(const tVehicleClass& vehicle);

// The seat-path probe's tuning: how far above the target the ground ray starts, how far above the
// ground the probed point is put, the lift of both ends of a proxy sweep, and how far behind the seat
// origin an exit probe starts: configuration values of the program, these defaults unless set.
struct tSeatProbeTuning {
    float mGroundLift = 1.0f;
    float mGroundOffset = 0.5f;
    float mSweepOffset = 0.9f;
    float mExitBackOff = 0.0f;
};

class cPlayerAIVehicleLogic : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraivehiclelogic";
    static constexpr int32_t LINE_VEHICLE_FLIP = 276;
    static constexpr int32_t LINE_GARAGE_RESERVE = 365;
    static constexpr int32_t LINE_GARAGE_RELEASE = 382;
    static constexpr int32_t LINE_ENTER_SEAT = 395;
    static constexpr int32_t LINE_ENTER = 416;
    static constexpr int32_t LINE_EXIT = 714;
    static constexpr int32_t LINE_EXIT_AT = 720;
    static constexpr int32_t LINE_MOBILE_MOUNT = 900;
    static constexpr int32_t LINE_MOBILE_LEAVE = 970;
    static constexpr int32_t LINE_SEAT_MOUNT = 1082;
    static constexpr int32_t LINE_SEAT_LEAVE = 1127;
    static constexpr int32_t LINE_MONEY = 1277;

    static constexpr int32_t ACTION_USE = 6;
    static constexpr int32_t ACTION_ATTACK_A = 14;
    static constexpr int32_t ACTION_ATTACK_B = 15;
    static constexpr float ENTER_PRESS_SECONDS = 1.0f;
    static constexpr float EXIT_MAX_SPEED = 25.0f;
    static constexpr float SECOND_SIDE_SPEED = 0.1f;
    static constexpr float UPRIGHT_UP = 0.7f;
    static constexpr float MOBILE_LEAVE_SPEED = 4.0f;
    static constexpr float SEAT_TURN_STEP = 0.0349066f;
    static constexpr float SEAT_TURN_WEIGHT = 0.55f;
    static constexpr float TARGET_WEIGHT_MIN = 1e-20f;
    static constexpr int32_t KEY_TEXT_MISSING = 50407;
    static constexpr int32_t AV_EVENT_KEY_TEXT = 100;
    static constexpr uint32_t EVENT_SET_53_RELEASE = 0xe66014adu;
    static constexpr int32_t STATE_PARTY_BLOCKING = 666;
    static constexpr int32_t STATE_WALK_OFF = 62;
    static constexpr int32_t STATE_MOBILE_BLOCK = 458;
    static constexpr int32_t SCRIPT_STATE_NONE = 891;
    static constexpr int32_t SCRIPT_STATE_SEATED = 286;
    static constexpr int32_t STEER_COMMAND = 218;
    // The vehicle state of the actor's controller: on foot, riding, entering requested by the event
    // handlers, exit finished.
    enum : int32_t { VEHICLE_NONE = 0, VEHICLE_RIDING = 2, VEHICLE_ENTER_REQUESTED = 3, VEHICLE_EXIT_DONE = 6 };
    // The garage's co-op states.
    enum : int32_t { GARAGE_FREE = 0, GARAGE_ASKED = 1, GARAGE_ANSWERED = 2, GARAGE_RESERVED = 3 };
    // "PlayerEnterExitVehicle" actions and "ComboGarageInteraction" kinds this logic sends.
    enum : int32_t { ENTER = 0, EXIT = 1, ENTER_SEAT = 5, EXIT_AT = 6 };
    enum : int32_t { GARAGE_KIND_RELEASE = 7, GARAGE_KIND_RESERVE = 8 };
    // "AttachBasicMobilePropToPlayer" values.
    enum : int32_t { MOBILE_MOUNT = 0, SEAT_MOUNT = 1, PROP_LEAVE = 2 };
    // The seat-path probe modes: a sweep that ignores the actor, a sweep, a ground-placed line test.
    enum : int32_t { PROBE_SWEEP_IGNORING_ACTOR = 0, PROBE_SWEEP = 1, PROBE_GROUND_LINE = 2 };
    // The key test's answers.
    enum : int32_t { KEY_REFUSED = 0, KEY_FIRST_USE = 1, KEY_USED_BEFORE = 2 };
    static constexpr const char* KEY_ERROR = "Error retrieving vehicle key [%s].\n";

    cPlayerAIVehicleLogic(cScene* scene, int32_t id);
    // The interaction prompt reads the tipped-over and key tests.
    friend class cPlayerAI;

    // The key test: 1 when the definition names no key; 0 when the key's item is unknown (logged) or
    // the player data tracker does not hold it; else the entry is marked used, 1 on its first use and
    // 2 afterwards.
    int32_t CheckVehicleKey(const cVehicle& vehicle);
    // The way from one point to another is clear for the actor (see the probe modes); out gets the
    // probed point.
    bool TestSeatPath(const COORD3& from, const COORD3& to, cGameActor& actor, cVehicle& vehicle, int32_t mode,
                      COORD3& out);

    void SetSender(tAILogicContext::tSend send) { mContext.mSend = send; }
    // The steps of the chain, for the tests that check one alone.
    bool HandleComboGarage(cGameActor& actor, tActorCommand& command);
    bool HandleEnterVehicle(cGameActor& actor, tActorCommand& command);
    bool HandleExitVehicle(cGameActor& actor, tActorCommand& command);
    bool HandleRideVehicle(cGameActor& actor, tActorCommand& command);
    // Never takes the frame: a driver touching money gains it.
    bool HandleVehicleMoneyPickup(cGameActor& actor);
    bool HandleMountMobileProp(cGameActor& actor, tActorCommand& command);
    bool HandleRideMobileProp(cGameActor& actor, tActorCommand& command);
    bool HandleLeaveMobileProp(cGameActor& actor, tActorCommand& command);
    bool HandleMountSeatProp(cGameActor& actor, tActorCommand& command);
    bool HandleLeaveSeatProp(cGameActor& actor, tActorCommand& command);
    bool HandleRideSeatProp(cGameActor& actor, tActorCommand& command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the chain asks; the game answers from the scene, tests answer themselves ----
    virtual bool IsActionPressed(const cGameActor& actor, int32_t action, bool consume);
    virtual float Now() const;
    virtual bool IsAutomatedPlayerOn() const;
    // The vehicle switches: "vehicle_show_info" draws the probes; the prologue's switch
    // ("enable_prolog_experience", under which the enter handler ignores every way out) stops exits.
    virtual bool IsVehicleDebugOn() const;
    virtual bool AreVehiclesSwitchedOff() const;
    // The interaction target as a vehicle or a prop.
    virtual cVehicle* TargetVehicle(const cGameActor& actor);
    virtual cDynamicProp* TargetProp(const cGameActor& actor);
    virtual cComboGarageManager* Garage() const;
    // A co-op game, and whether this machine's client still waits for its peers. The online
    // session's loading state belongs to the online sessions, not built: until then nobody waits.
    virtual bool IsNetworkGame() const;
    // A co-op client that has not yet seen its peers.
    virtual bool IsClientWaitingForPeers() const;
    // The seat-path probe's physics: the ground height under a point (the ray's hit, else from minus
    // depth), the world's line test, and the actor's proxy shape swept from one point to another
    // (ignoring the actor, or not) through the vehicle.
    virtual float GroundHeightBelow(const COORD3& from, float depth);
    virtual bool IsLineClear(const COORD3& from, const COORD3& to, const cVehicle& vehicle);
    virtual bool IsSweepClear(const COORD3& from, const COORD3& to, cGameActor& actor, const cVehicle& vehicle,
                              bool ignoreActor);
    // The entry of the player data tracker's 64-entry key list that holds the key, -1 for none; marking
    // it used sets its flag, true the first time.
    virtual int32_t FindTrackedKey(uint32_t keyId) const;
    virtual bool MarkTrackedKeyUsed(int32_t entry);
    // The key item's name hash, display text and existence: the item definitions answer.
    virtual bool FindKeyItem(const char* name, uint32_t& keyId, int32_t& displayText) const;
    virtual bool IsAllKeysOn() const;
    virtual void PostKeyText(const cGameActor& actor, int32_t text, int32_t mode);
    // The audio events of the key, the refusal and the blocked exit. Game audio answers these once
    // built: until then they are logged.
    virtual void PlaySound(const cGameActor& actor, const char* name);
    // The weaponised vehicle the actor rides fires while fire is held; the step never takes the frame.
    virtual bool FireVehicleWeapon(cGameActor& actor, tActorCommand& command);
    // The scripted animation state of an actor under scripted control (891 when not). The human status
    // keeps no scripted state record yet; the mission scripts (missions and story clock) set it once
    // built: until then no rider is under scripted control.
    virtual int32_t ScriptedRideState(const cGameActor& actor) const {
        (void)actor;
        return SCRIPT_STATE_NONE;
    }
    // Whether a prop is a touch pick-up (money) that no one carries. The AI manager's touch pick-ups are
    // not built (AI manager, events and reactions): until they are, no prop is one.
    virtual bool IsTouchPickUp(const cDynamicProp& prop) const {
        (void)prop;
        return false;
    }
    // A party member in state 666, and an arena minigame that holds the player.
    virtual bool IsPartyMemberBlocking() const;
    virtual bool IsHeldByArenaMinigame(const cGameActor& actor) const;
    virtual bool IsWeaponModeSet() const;
    virtual bool IsMoviePlaying() const { return false; }
    // The mobile prop the attachment manager records on the actor, and whether a prop is one.
    virtual cDynamicProp* MobilePropOf(cGameActor& actor);
    virtual bool IsMobileProp(const cDynamicProp& prop) const;
    virtual float MobilePropSpeed(const cDynamicProp& prop) const;
    // The hamstro ball minigame and the economy's microgame of kind 7: their managers answer.
    virtual bool IsMobileLeaveBlocked() const;
    // The seat prop the actor sits on, whether a prop is one, its mount byte and whether the attachment
    // manager records it on the actor.
    virtual cDynamicProp* SeatPropOf(cGameActor& actor);
    virtual bool IsSeatProp(const cDynamicProp& prop) const;
    virtual bool SeatMountByte(const cDynamicProp& prop) const;
    virtual bool IsAttachedToActor(cGameActor& actor, const cDynamicProp& prop);
    // The player interface's third target of the actor and the analog value of a control command on its
    // controller slot. The player interface keeps no third target: until it does, none turns the seat.
    virtual bool GetTargetC(const cGameActor& actor, COORD3& offset, float& weight) {
        (void)actor;
        (void)offset;
        (void)weight;
        return false;
    }
    virtual float ControlAnalog(const cGameActor& actor, int32_t command) {
        (void)actor;
        (void)command;
        return 0.0f;
    }
    // The debug arrow of a probed way: green when clear, red when blocked.
    virtual void DrawProbe(const COORD3& from, const COORD3& to, bool clear);

private:
    // ---- Shared tests ----
    bool HasLinkedActor(const cHumanStatusInfo& status) const;
    bool IsGrappled(const cHumanStatusInfo& status) const;
    bool IsBusyForProps(cGameActor& actor);
    // The vehicle may be entered now: flag 8 clear and ready.
    bool IsEnterable(const cVehicle& vehicle) const;
    bool IsTippedOver(const cVehicle& vehicle) const;
    // The vehicle needs a key, and the key's acceptance (which clears it).
    bool NeedsKey(const cVehicle& vehicle) const;
    void AcceptKey(const cVehicle& vehicle);
    void WriteStand(tActorCommand& command) const;
    void WriteStandFacing(cGameActor& actor, tActorCommand& command) const;
    void WriteRide(cVehicle& vehicle, tActorCommand& command, bool entering) const;
    void SendEnterExit(cGameActor& actor, cVehicle& vehicle, int32_t action, int32_t line,
                       const COORD3* position = nullptr);
    void SendAttach(cGameActor& actor, cDynamicProp& prop, int32_t value, int32_t line);

    tSeatProbeTuning mTuning;
    // The vehicles whose key was accepted: their needs-key flag is clear. Keyed by prop handle so a
    // vehicle that goes is never mistaken for a new one.
    static constexpr int32_t NUM_KEYED_VEHICLES = 16;
    tPropHandle mKeyedVehicles[NUM_KEYED_VEHICLES];
    int32_t mNumKeyed = 0;
};
