// The vehicle logic: survivors ride in the vehicles their leader drives. It asks for a following
// survivor to be seated in its leader's vehicle, keeps a seated one in its seat (a survivor with a gun
// aims and shoots from it), and asks for it to be let out through the first clear exit when the ride
// is over. Boarding and leaving are requests: the vehicle applies them on every peer, and until it has,
// the logic asks again each frame.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"

class cGun;
class cVehicle;

class cNPCAIVehicleLogic : public cNPCAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/npc/assignments/npcaivehiclelogic";
    static constexpr int32_t LINE_BOARD = 136;
    static constexpr int32_t LINE_LEAVE = 273;
    static constexpr int32_t LINE_LEAVE_AT = 279;
    static constexpr int32_t LINE_SHOT = 420;
    static constexpr int32_t LINE_VEHICLE_HIT = 461;
    // "PlayerEnterExitVehicle" actions: get in, get out, the hit passed to the vehicle, put beside it.
    enum : int32_t { ENTER = 0, EXIT = 1, EXIT_HIT = 3, EXIT_AT = 6 };
    // The seat state while seated (getting in, riding) and the one that asks to stand up at once.
    enum : int32_t { SEAT_ENTERED = 1, SEAT_RIDING = 2, SEAT_LEFT = 6 };
    static constexpr int32_t SKELETON_NEVER_BOARDS = 9;
    static constexpr float BOARD_DISTANCE = 5.5f;
    // The vehicle counts as stopped up to this engine value.
    static constexpr int32_t MAX_BOARD_ENGINE_VALUE = 1;
    static constexpr int32_t STATE_STAND_SURVIVOR = 677;
    static constexpr int32_t STATE_STAND = 62;
    // The exits in the order they are tried, in each of the proxy test's passes.
    static constexpr int32_t EXIT_ORDER[4] = {1, 2, 3, 0};
    // ---- The gunner ----
    static constexpr float AIM_WEIGHT_RATE = 4.0f;  // per second
    static constexpr float AIM_RAISE = 0.25f;
    static constexpr float ACTOR_HEIGHT = 1.8288f;
    static constexpr float HEAD_DROP = 0.19f;
    static constexpr float DEFAULT_MIN_INTERVAL = 0.5f;
    static constexpr float DEFAULT_MAX_INTERVAL = 1.5f;
    static constexpr float AIM_TURN = -0.2617994f;  // -15 degrees about the up axis
    static constexpr int32_t AIM_BONE = 16;
    static constexpr float AIM_REACH = 0.64f;
    static constexpr float AIM_MOVE_RATE = 0.8f;        // metres per second
    static constexpr float AIM_TURN_RATE = 0.7853982f;  // 45 degrees per second
    // While a party member plays one of these (getting in), no gunner shoots.
    static constexpr int32_t STATE_GETTING_IN = 137;
    static constexpr int32_t STATE_GETTING_IN_SURVIVOR = 667;

    cNPCAIVehicleLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id), mTargeting(scene, id) {}

    bool BoardLeaderVehicle(cGameActor* actor, tActorCommand* command);
    bool LeaveVehicle(cGameActor* actor, tActorCommand* command);
    bool RideVehicle(cGameActor* actor, tActorCommand* command);
    // Aims and fires the gun in a seated survivor's right hand; nothing without one.
    void UpdateGunner(cGameActor* actor);

    void SetSender(tAILogicContext::tSend send) { mContext.mSend = send; }

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- What the logic asks of the world; the game answers, tests answer themselves ----
    // Whether the actor could go from the vehicle's centre to an exit point in the proxy test's pass.
    virtual bool IsExitPathFree(const COORD3& from, const COORD3& to, cGameActor& actor, cVehicle& vehicle,
                                int32_t pass);
    // A shot interval between the two, from the scene's random source.
    virtual float DrawShotInterval(float minimum, float maximum);
    // The target choice of the survivors (one survivor a frame in ten).
    virtual void SelectTarget(cGameActor* actor) { mTargeting.SelectTarget(actor); }
    // The scene's frame time.
    virtual float FrameTime(const cGameActor& actor) const;
    // A party member plays a get-in state.
    virtual bool IsPartyGettingIn(const cGameActor& actor) const;
    // The vehicle's engine value (the kit's speed).
    virtual int32_t EngineValue(const cVehicle& vehicle) const;

private:
    void SendEnterExit(cGameActor& actor, cVehicle& vehicle, int32_t action, int32_t line,
                       const COORD3* position = nullptr);

    cNPCAISurvivorLogic mTargeting;
};

// What the NPC logics read of a vehicle: its place, whether it is wrecked and whether it carries a
// weapon for its riders, and its engine value (the kit's speed, 0 without a kit).
COORD3 NPCVehiclePosition(const cVehicle& vehicle);
bool IsNPCVehicleWrecked(const cVehicle& vehicle);
bool HasNPCVehicleRiderWeapon(const cVehicle& vehicle);
int32_t GetNPCVehicleEngineValue(const cVehicle& vehicle);
