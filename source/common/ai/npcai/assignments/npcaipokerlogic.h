// An NPC seated at a poker table: the table idle, the reactions the poker game asks it to play and the
// card-holding pose, and two animation events of its own turned into chips and table actions.
#pragma once

#include <cstdint>

#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cBroadcastEvent;
class cGameActor;
class cPokerGameManager;
class cSceneObject;
struct tActorCommand;

class cNPCAIPokerLogic : public cNPCAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/npc/assignments/npcaipokerlogic";
    static constexpr int32_t LINE_TABLE_ACTION = 92;
    static constexpr int32_t LINE_REACTION_ACTION = 111;
    enum : int32_t {
        ANIM_STAND = 62,
        ANIM_LOCOMOTION = 450,
        ANIM_TABLE_IDLE = 536,
        ANIM_CARDS_REACTION = 537,
        ANIM_CARDS = 540,
        // A reaction that plays only with the script block's first flag set.
        ANIM_FLAGGED_REACTION = 547,
        REACTION_NONE = 1186,
    };
    // The reaction's phases: asked for by the poker game, playing, done.
    enum : int32_t { PHASE_ASKED = 1, PHASE_PLAYING = 2, PHASE_DONE = 3 };
    static constexpr uint32_t EVENT_CHIP = 0x6B07ED7Cu;
    static constexpr uint32_t EVENT_TABLE_ACTION = 0x547121F7u;
    static constexpr float CHIP_SECONDS = 2.25f;

    cNPCAIPokerLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id), mOnFoot({scene, nullptr}) {}

    // Broadcasts go through the sender while one is set (tests record them).
    void SetSender(tAILogicContext::tSend send) {
        mContext.mSend = send;
        mOnFoot.SetSender(send);
    }
    // The shared on-foot step, which this logic's own frame never asks.
    bool OnFootStep(cGameActor* actor, tActorCommand* command) { return mOnFoot.Execute(actor, command); }

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    // The table the NPC sits at, which the poker game manager gives as it seats it; null when unseated.
    virtual cSceneObject* GetPokerSeat(const cGameActor& actor) const;
    virtual cPokerGameManager* GetPokerManager(const cGameActor& actor) const;
    virtual float Now(const cGameActor& actor) const;
    virtual bool HasActiveAnimEvent(const cGameActor& actor, uint32_t event) const;
    // The main controller's animation has played to its end (normalised time 1.0 or more).
    virtual bool IsAnimationAtEnd(const cGameActor& actor) const;

private:
    // The reaction of poker event type 0: the seat player's pick, else the character's own.
    static int32_t DefaultReaction(const cGameActor& actor, cPokerGameManager& poker);
    void SendPokerAction(cGameActor& actor, cPokerGameManager& poker, int32_t kind, int32_t line);

    cAIOnFootLogic mOnFoot;
};
