// The poker table logic: the player logic for an actor seated at a poker table. While the actor has a
// table it always takes the frame with an animation request: leaving when no game runs, taking the
// seat, the seated idle and the reactions the poker game picks, and the phone at the table. The poker
// game itself (seats, hands, reactions) is the poker game manager's.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cBroadcastEvent;
class cDynamicProp;
class cGameActor;
class cPokerGameManager;
class cPlayerAIOnFootLogic;
struct tActorCommand;

class cPlayerAIPokerTableLogic : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraipokertablelogic";
    static constexpr int32_t LINE_ENTER_TABLE = 100;
    static constexpr int32_t LINE_START_HAND = 119;
    enum : int32_t {
        ANIM_LEAVE = 62,
        ANIM_SEATED = 450,
        ANIM_SEATED_IDLE = 536,
        ANIM_REACTION_HOLD = 537,
        ANIM_WAIT = 540,
        ANIM_PHONE = 543,
        ANIM_SIT_DOWN = 547,
        ANIM_NONE = 891,
        REACTION_DEFAULT = 21,
        REACTION_UNSET = 1186,
    };
    enum : int32_t { SEAT_NONE = 0, SEAT_TAKING = 1, SEAT_LOOPING = 2, SEAT_SEATED = 3 };
    static constexpr uint32_t EVENT_NEXT_REACTION = 1795681660u;
    static constexpr uint32_t EVENT_ENTER_TABLE = 1416700407u;
    static constexpr int32_t RANDOM_STREAM = 3;
    static constexpr float PHONE_UP_SPACING = 0.5f;
    static constexpr float PHONE_DOWN_SPACING = 0.25f;
    static constexpr float PHONE_PRESS_SECONDS = 1.5f;

    cPlayerAIPokerTableLogic(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

    // The phone change time back to 0.
    void Reset() override;
    // The poker table never plays a queued action of its own.
    bool ExecuteQueuedAction(cGameActor* actor, tActorCommand* command) override;
    // The on-foot logic whose phone press time the table shares; the player AI sets it.
    void SetOnFootLogic(cPlayerAIOnFootLogic* onFoot) { mOnFoot = onFoot; }

    // The phone while seated: it may set the command's animation and always answers false.
    bool HandlePokerPhone(cGameActor& actor, tActorCommand& command);
    float GetPhoneChangeTime() const { return mPhoneChangeTime; }

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    // The table the actor sits at: the status info's seat, which only the poker tables give.
    virtual cDynamicProp* GetPokerTable(const cGameActor& actor);
    virtual cPokerGameManager* GetPokerManager(const cGameActor& actor);
    virtual float Now() const;
    // A draw of the random stream 3.
    virtual uint32_t Rand3();
    virtual bool HasActiveAnimEvent(const cGameActor& actor, uint32_t event);
    // The animation controllers keep no loop count: the current state finishing (about to end or
    // wrapped) counts as one loop.
    virtual bool HasLooped(const cGameActor& actor);
    // The level kinds are the level's, which carry none yet: no level is a safe house.
    virtual bool IsSafeHouseLevel() const;
    virtual bool IsAnyPartnerOnPhone(const cGameActor& actor) const;
    virtual bool IsPhoneRequested(const cGameActor& actor);
    // The mission manager's calls: the active queue level; its call counters are the mission system's
    // priority queues', which keep none yet, so no call change is pending.
    virtual int32_t GetActiveQueueLevel() const;
    virtual bool HasPendingCallChange() const;
    // The AV sequencer keeps no mode yet: it is never in mode 14.
    virtual bool IsSequencerInMode14() const;
    virtual void NotifyAnswerPhone(cGameActor& actor);
    virtual void NotifyHangUpPhone(cGameActor& actor);
    virtual void NotifyUserWantsToBringUpThePhone(cGameActor& actor);
    virtual void Send(cGameActor& actor, cBroadcastEvent& event, int32_t line);

private:
    float& PhonePressTime(const cGameActor& actor);
    void SendPokerAction(cGameActor& actor, cDynamicProp& table, int32_t kind, int32_t line);

    cPlayerAIOnFootLogic* mOnFoot = nullptr;
    float mPhoneChangeTime = 0.0f;
    float mSparePhonePress = -999.0f;
};
