// The pushable logic: the player logic for what an actor on foot works with at arm's length. It grabs,
// steers, pushes, pulls, turns and lets go of pushables (the push command), hands props to survivors,
// talks to them and leads them, waits for Mirel's call, and starts the action of the trigger volume the
// actor stands in. It holds no state: the status info keeps the requests and references it reads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cBroadcastEvent;
class cDynamicProp;
class cGameActor;
class cHumanStatusInfo;
class cPlayerAIOnFootLogic;
class cPushable;
class cTriggerVolumeProp;
struct tActorCommand;

class cPlayerAIPushableLogic : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraipushablelogic";
    static constexpr int32_t LINE_PREP_FOR_ATTACHMENT = 537;
    static constexpr int32_t LINE_MONEY = 653;
    static constexpr int32_t LINE_MIREL_ATTACH = 737;
    static constexpr int32_t LINE_MIREL_GIFT = 807;
    static constexpr int32_t LINE_MIREL_HAND_OVER = 849;
    static constexpr int32_t LINE_FOLLOWER_TRIGGER = 873;
    static constexpr int32_t LINE_LEAD = 982;
    static constexpr int32_t LINE_TALK = 993;
    // The push command's animation states.
    enum : int32_t {
        STATE_RELEASE = 62,
        STATE_STEER = 595,
        STATE_GRAB = 598,
        STATE_ARENA = 599,
        STATE_GRAB_MODE_ONE = 601,
        STATE_GRAB_HOLDING = 602,
        STATE_PUSH = 606,
        STATE_PULL = 609,
        STATE_TURN_RIGHT = 611,
        STATE_TURN_LEFT = 612,
        STATE_RIDER_BLOCKS = 666,
        STATE_HAND_OVER = 179,
    };
    // The actions it reads.
    enum : int32_t {
        ACTION_USE = 6,
        ACTION_DROP_ITEM = 24,
        ACTION_ARENA_PUSH = 87,
        ACTION_THROW = 14,
        ACTION_THROW_RIGHT = 15
    };
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    static constexpr float GRAB_SECONDS = 1.0f;
    static constexpr float MODE_ONE_GRAB_SECONDS = 0.7f;
    static constexpr uint32_t GRAB_FILTER = 0x131f9d9u;
    static constexpr uint32_t WALK_FILTER = 0x131f9dbu;
    // Mirel: her two cast names, the range every player must be within for her steps, the hour of her
    // hand-over (19 in the prologue), the spacing of two hand-overs in game seconds and its skill.
    static constexpr const char* MIREL = "cast_mirel";
    static constexpr const char* MIREL_PROLOGUE = "cast_mirel_prologue";
    static constexpr float MIREL_RANGE = 10.0f;
    static constexpr int32_t MIREL_HOUR = 7;
    static constexpr int32_t MIREL_HOUR_PROLOGUE = 19;
    static constexpr float MIREL_HAND_OVER_SPACING = 60.0f;
    static constexpr int32_t MIREL_SKILL = 85001;
    static constexpr const char* START_QUELLIX = "StartQuellix";

    cPlayerAIPushableLogic(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}
    // The interaction prompt reads Mirel's, the missions' and the followers' answers the logic asks.
    friend class cPlayerAI;

    // The on-foot logic whose put-down step the hand-overs share; the player AI sets it.
    void SetOnFootLogic(cPlayerAIOnFootLogic* onFoot) { mOnFoot = onFoot; }

    // The rules the pushable's own grab test asks of the actor: no linked actor, no zombie grappling it,
    // the phone down and its main controller not in state 600.
    static bool IsGrabBlockedFor(const cGameActor& actor);
    // Command 46 with the pushable's state, the angle and the flag (the goal reads the pushable from
    // the status info).
    static void WritePushCommand(tActorCommand& command, float angle, int32_t state, bool flag);

    // ---- The handlers, in the order Execute asks them ----
    bool HandlePushableIdleGrab(cGameActor& actor, tActorCommand& command);
    bool HandlePushableModeOneGrab(cGameActor& actor, tActorCommand& command);
    bool HandleSurvivorInteraction(cGameActor& actor, tActorCommand& command);
    bool HandleTriggerVolume(cGameActor& actor, tActorCommand& command);
    bool HandlePushableRelease(cGameActor& actor, tActorCommand& command);
    bool HandlePushableModeTwoSteer(cGameActor& actor, tActorCommand& command);
    bool HandleArenaPushable(cGameActor& actor, tActorCommand& command);
    bool HandlePushablePush(cGameActor& actor, tActorCommand& command);
    bool HandlePushablePull(cGameActor& actor, tActorCommand& command);
    bool HandlePushableTurn(cGameActor& actor, tActorCommand& command);
    bool HandlePushableMoneyPickup(cGameActor& actor, tActorCommand& command);
    bool HandlePushableHold(cGameActor& actor, tActorCommand& command);
    bool HandleGrabPushable(cGameActor& actor, tActorCommand& command);

    // The pushable the actor pushes (its status info's reference), none without one.
    static cPushable* PushableOf(const cGameActor& actor);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    virtual bool IsActionPressed(const cGameActor& actor, int32_t action, bool consume);
    virtual void ResetAction(const cGameActor& actor, int32_t action);
    virtual float Now() const;
    // The steer value and the push, pull and go bytes of the pushable's owner slot.
    virtual float GetSteer(int32_t slot);
    virtual bool GetPushByte(int32_t slot);
    virtual bool GetPullByte(int32_t slot);
    virtual bool GetGoByte(int32_t slot, bool first);
    // The player interface's pending NPC request for the actor's slot, and taking it.
    virtual int32_t GetPendingNPCRequest(const cGameActor& actor);
    virtual void ClearPendingNPCRequest(const cGameActor& actor);
    virtual bool IsMinigameArena();
    // The arena's wheelbarrow minigame (index 8): the held boost is taken while its meter allows one
    // (the local player only), starts its boost, and the push byte's clearing ends it. Without the
    // running wheelbarrow no push is taken.
    virtual bool ArenaAcceptsPush(const cGameActor& actor);
    virtual void AdvanceArena(const cGameActor& actor);
    virtual void ClearArenaPush(const cGameActor& actor);
    virtual bool CanUseInventory(cGameActor& actor);
    virtual bool HasInventoryRoom(cGameActor& actor);
    // The on-foot logic's timed reaction is not built: until it is, it is never due.
    virtual bool IsTimedReactionDue(const cGameActor& actor);
    virtual bool IsWeaponModeSet() const;
    virtual bool IsAnyPartnerOnPhone(const cGameActor& actor) const;
    // Mirel by her cast name (the prologue's during the prologue), whether the character table knows
    // her character, and whether every machine has her loaded.
    virtual bool IsPrologue() const;
    virtual cGameActor* FindNPCByName(const char* name);
    virtual bool IsCharacterKnown(const cGameActor& npc);
    virtual bool IsLoadedByAllPlayers(const cGameActor& npc);
    virtual bool ArePlayersWithinRange(const COORD3& point, float range);
    // The missions' side of Mirel's steps: whether a mission of type 5 runs, the call state, the last
    // hand-over's game time (the mission manager's hand-over clock), and the hand-over's skill (85001)
    // in the player data tracker. Until the mission manager keeps the call state it is 0.
    virtual bool HasNoType5Mission();
    virtual int32_t GetMissionCallState();
    virtual float GetLastHandOverTime();
    virtual void SetLastHandOverTime(float time);
    virtual bool HasHandOverSkill();
    // The time manager's hour and game clock (seconds).
    virtual int32_t GetHour();
    virtual float GetGameClock();
    virtual bool IsSafeHouseLevel();
    // Whether the NPC accepts the prop as a gift, and the offer of a prop it declines. The NPC status
    // info's gift rules are not built: until they are, an NPC accepts every gift.
    virtual bool AcceptsGift(const cGameActor& npc, const cDynamicProp& prop);
    virtual void OfferProp(const cGameActor& npc, cDynamicProp& prop);
    virtual bool HasFollowRecord(const cGameActor& npc);
    virtual bool IsFollowRecordBusy(const cGameActor& npc);
    virtual bool IsFollowerOf(const cGameActor& npc, const cGameActor& actor);
    // The NPC links back to the actor with activity 4 (the actor is its carrier, as the accompany logic
    // keeps it); the interaction target's talk block (not kept yet: no target blocks talk); the shared
    // clear-line test.
    virtual bool IsLinkedBackForTalk(const cGameActor& npc, const cGameActor& actor);
    virtual bool TargetBlocksTalk(const cGameActor& actor);
    virtual bool IsClearLine(const cGameActor& actor, const cGameActor& npc);
    // The actor's interaction target prop, none without one.
    virtual cDynamicProp* GetInteractionTarget(const cGameActor& actor);
    // The phone's hang-up notification and the state the main controller leaves toward 62 by.
    virtual void HangUpPhone(cGameActor& actor);
    virtual int32_t LeavingStateToward62(const cGameActor& actor);
    // The trigger volume of a registry index, none for -1 or a slot the level emptied.
    virtual cTriggerVolumeProp* ResolveTriggerVolume(int32_t index);
    virtual bool RunVolumeAction(cTriggerVolumeProp& volume, cGameActor& actor);
    virtual bool VolumeHasLevelMarker(const cTriggerVolumeProp& volume);
    virtual bool IsVolumeEmpty(const cTriggerVolumeProp& volume);
    virtual void Send(cGameActor& actor, cBroadcastEvent& event, int32_t line);

private:
    // The rider standing on the pushable is in state 666.
    static bool RiderBlocks(const cPushable& pushable);
    bool IsMirel(const cGameActor& npc);
    bool HandleMirelCall(cGameActor& actor, tActorCommand& command);
    float RateAngle(const cPushable& pushable, int32_t which, float steer) const;

    cPlayerAIOnFootLogic* mOnFoot = nullptr;
};
