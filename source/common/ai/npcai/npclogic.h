// The contract every AI-driven actor is driven through: logic objects that fill the actor's command
// record once a frame, in their owner's fixed priority, and the record itself, one primary goal and one
// upper-body goal with one parameter block per goal, which the owner then hands to the actor's goal
// block. Logics never touch the actor controller; the record is the only channel.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/assets/gameactors/actorcomponents.h"

struct cAnimRequest;
class cBroadcastEvent;
class cGameActor;
class cProp;
class cScene;
class cVehicle;
class cZombieInfo;

// What an actor does this frame: the logic that wrote it, the primary and upper-body goal ids and one
// parameter block per goal (the goal record the goal block copies in). A writer sets a goal id together
// with that goal's block and leaves the other blocks alone.
struct tActorCommand {
    static constexpr int32_t NO_ANIM_STATE = 891;
    static constexpr float SPIN_RATE = 12.217305f;  // radians per second: 700 degrees
    // The finishing test's tolerance is the controller's frame in its current time, never below this.
    static constexpr float MIN_FINISH_TOLERANCE = 0.01f;
    static constexpr float FRAME_SECONDS = 1.0f / 30.0f;

    tActorCommand();
    // Logic id, goal id and upper-body goal 0; every block the reset does not keep back to its reset
    // values. The owner resets its records at the start of each frame's logic pass.
    void Reset();
    // The boss goal with the state: position unset, heading 0, maximum turn pi, no face target, only
    // the sixth flag set. The caller sets heading, turn and flags on the block it gets.
    cBossGoal::tParams& RequestAnimState(int32_t state);
    // The upper-body goal the record asks for: 0 counts as clear-upper-body.
    int32_t GetUpperBodyGoal() const { return mUpperBodyType == GOAL_NONE ? GOAL_CLEARUPPERBODY : mUpperBodyType; }
    // Hands the record to the goal block for the owner's forwarding set (GOAL_FWD_N or GOAL_FWD_P): the
    // primary goal when the owner forwards it (nothing otherwise, so the block keeps its last goal),
    // then the upper-body goal the same way. The requests carry an empty tag and line 0.
    void Forward(cActorComponents& components, uint8_t owner) const;

    // The actor's main animation controller (controller 3): desired state s; desired s while the current
    // state is another; desired and current s; current s; current s and about to end (the normalised
    // time within the tolerance of 1.0, or the animation wrapped). False without a controller.
    static bool IsAnimStateDesired(const cGameActor* actor, int32_t state);
    static bool IsEnteringAnimState(const cGameActor* actor, int32_t state);
    static bool IsInAnimStateSettled(const cGameActor* actor, int32_t state);
    static bool IsInAnimState(const cGameActor* actor, int32_t state);
    static bool IsAnimStateFinishing(const cGameActor* actor, int32_t state);
    // The finishing tolerance: the current animation's length (frames) times 1/30 over the controller's
    // current time, at least 0.01; a current time of 0 or less gives 0.01 rather than dividing by it.
    static float FinishTolerance(float currentDuration, float currentTime);

    int32_t mLogicId = 0;
    int32_t mType = GOAL_NONE;
    int32_t mUpperBodyType = GOAL_NONE;
    // The player's on-foot logic's last word: whether the facial and zombie-near reactions let the
    // command's animation through (1) or hold it (0). Every other writer leaves it at 1.
    uint8_t mPermission = 1;
#define GM_COMMAND_BLOCK(kind, goalClass, id) goalClass::tParams m##kind;
    GM_GOAL_KINDS(GM_COMMAND_BLOCK)
#undef GM_COMMAND_BLOCK
};

// The script goal from a pending animation request: states, target, held object, value, flag byte,
// heading, the value after it and the flags of request bits 1, 2, 4 and 5; the position stays as the
// reset left it.
void FillScriptFromRequest(const cAnimRequest& request, tActorCommand& command);

// The shared record through which a logic reaches the game: the scene (managers, player interface,
// broadcast manager) and the way its broadcast events go out with their source path and line. A null
// scene means the actor's own; a null sender sends through the scene's broadcast manager.
struct tAILogicContext {
    using tSend = void (*)(const cGameActor& actor, cBroadcastEvent& event, const char* sourceFile, int32_t line);
    cScene* mScene = nullptr;
    tSend mSend = nullptr;
};

// The base of every NPC logic, every player-AI assignment and every boss logic. The owner calls
// Execute once a frame in its priority order; true means the logic wrote the command and no further
// logic is asked. Steps beyond the shared ones are each class's own and called from its own Execute.
class cAILogic {
public:
    // The source path the shared steps' broadcast events name.
    static constexpr const char* SOURCE_FILE = "source/common/ai/commonai/assignments/ailogic";
    // The states and events the shared jump looks at.
    static constexpr int32_t STATE_JUMP_WINDOW = 69;
    static constexpr uint32_t EVENT_JUMP_WINDOW = 0x198e3e9fu;
    static constexpr uint32_t EVENT_JUMP_RELEASE = 0xe66014adu;
    static constexpr int32_t MOVEMENT_MODE_FREE = 2;
    static constexpr float TARGET_WEIGHT = 0.25f;
    // A pending hit an actor in a vehicle keeps longer than this is cleared on every machine.
    static constexpr float VEHICLE_HIT_SECONDS = 1.0f;
    static constexpr int32_t LINE_VEHICLE_HIT_CLEAR = 168;

    explicit cAILogic(const tAILogicContext& context = {}) : mContext(context) {}
    virtual ~cAILogic() = default;
    cAILogic(const cAILogic&) = delete;
    cAILogic& operator=(const cAILogic&) = delete;

    virtual void Reset() {}
    // Every concrete logic supplies its own: true when it wrote this frame's command.
    virtual bool Execute(cGameActor* actor, tActorCommand* command) = 0;
    // The jump on action 0 of the actor's interface slot: refused by the status, unpressed, in the
    // states that cancel the press, in the states that hold it, or not free; otherwise the jump goal,
    // aimed at the interface's second target when it weighs more than 0.25.
    virtual bool ExecuteInterfaceAction(cGameActor* actor, tActorCommand* command);
    // The status's pending animation request as the script goal; false for none (state 891).
    virtual bool ExecuteQueuedAction(cGameActor* actor, tActorCommand* command);

    // The checks the vehicle and pushable-riding logics and the player AI share.
    // Leaving a vehicle: the ejected goal (flying for ride states 2 and 3) while alive and not in a
    // knock-down, else the actor is taken out; with "enable_prolog_experience" only death counts.
    bool CheckVehicleExit(cGameActor* actor, tActorCommand* command);
    // A hit while riding: kinds 11 and 14 go to the vehicle (false); a hit older than 1.0 s is cleared
    // on every machine; true otherwise.
    bool CheckVehicleHit(cGameActor* actor, cVehicle* vehicle);
    // Boarding: an entry state of 1 naming a vehicle becomes the vehicle goal with the enter flag, and
    // the entry goes on to state 2 with its timer at 0.
    bool CheckVehicleEntry(cGameActor* actor, tActorCommand* command);

    // ---- The survivor behaviours' requests ----
    // The survivor logic (survivors: target selection, the move step, groups) answers the moves, the
    // wander point and the sight test; until then each gives its neutral answer: nothing written,
    // nothing seen. The line is the clear-line test's.
    // Writes a move towards the point and returns true; ignore names an actor whose body the path
    // may pass through.
    virtual bool MoveToPoint(cGameActor* actor, const COORD3& point, tActorCommand* command, cGameActor* ignore,
                             bool flag, float arrivalRadius, float value) {
        (void)actor;
        (void)point;
        (void)command;
        (void)ignore;
        (void)flag;
        (void)arrivalRadius;
        (void)value;
        return false;
    }
    // Writes a follow of the target and returns true.
    virtual bool Follow(cGameActor* actor, cGameActor* target, tActorCommand* command) {
        (void)actor;
        (void)target;
        (void)command;
        return false;
    }
    // A new wander point around the anchor; the NPC's own position when there is none.
    virtual COORD3 GetWanderPoint(cGameActor* actor, const COORD3& position, float halfRadius, const COORD3& anchor,
                                  float radius) {
        (void)actor;
        (void)halfRadius;
        (void)anchor;
        (void)radius;
        return position;
    }
    // Whether the viewer sees the target within the range.
    virtual bool CanSee(const cGameActor* viewer, const cGameActor* target, float range) {
        (void)viewer;
        (void)target;
        (void)range;
        return false;
    }
    // Whether the way between the points is free for the probe type: the clear-line test in the
    // logic's scene (the game scene without one), with the radius, any navigation mask and no limit.
    virtual bool IsClearLineBetween(const COORD3& from, const COORD3& to, int32_t probe, float radius = 0.0f);
    // The two global tuning values the wander move adds together.
    virtual float GetWanderMoveValue() { return 0.0f; }

    const tAILogicContext& GetContext() const { return mContext; }

protected:
    // The scene the logic works in for the actor: the context's, else the actor's own.
    cScene* SceneFor(const cGameActor& actor) const;
    // Sends the event through the context with the source path and line.
    void Send(const cGameActor& actor, cBroadcastEvent& event, const char* sourceFile, int32_t line) const;
    // Posts ActorClearPendingHit for the actor.
    void SendClearPendingHit(cGameActor& actor, const char* sourceFile, int32_t line) const;

    tAILogicContext mContext;
};

// What the missions ask of one NPC's logic: a scripted goto point with the action told of the arrival,
// the steering nudge that action gives, and whether the NPC may attack. A record names its NPC by
// handle, so a slot's next NPC does not inherit it.
class cMissionSetNPCScriptedAction;
struct tNPCMissionLogic {
    // Within this of its scripted goto point the survivor's own walk has stopped (its spot arrival is
    // 1 or 3 plus the settle's travel); from there the nudge carries it the rest of the way.
    static constexpr float SCRIPTED_ARRIVAL_RADIUS = 3.0f;
    tActorHandle mActor;
    COORD3 mGotoPoint{0.0f, 0.0f, 0.0f};
    COORD3 mSteeringNudge{0.0f, 0.0f, 0.0f};
    cMissionSetNPCScriptedAction* mScriptedAction = nullptr;
    bool mAttacksDisabled = false;
    bool IsFor(const cGameActor* actor) const { return actor != nullptr && mActor.Get() == actor; }
};
