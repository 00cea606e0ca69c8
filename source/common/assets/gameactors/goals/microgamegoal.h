// The goals of games played on a prop: a casino microgame, a slot machine and a boss-battle button
// minigame.
#pragma once

#include <cstdint>

#include "source/common/ai/clothingmanager/standeereward.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cDynamicProp;
class cHumanActor;

// Places the actor at a node of the prop's model: its translation and facing heading; the proxy
// follows. Nothing when the prop or the node is missing.
void PlaceAtNode(cHumanActor& actor, cDynamicProp* prop, int32_t node);

// Plays the animation a microgame's kind and stage call for.
class cMicrogameGoal : public cGoal {
public:
    // The operated object a command names, or none.
    struct tParams {
        cDynamicProp* mProp = nullptr;
    };
    static constexpr int32_t NUM_KINDS = 16;
    static constexpr int32_t NUM_STAGES = 5;
    static constexpr int32_t KIND_GATE_HACK = 5;
    static constexpr int32_t KIND_STANDEE = 11;
    static constexpr int32_t STATE_KNOCKED_OUT = 383;
    struct tEntry {
        int32_t mState;
        bool mForce;  // forced when not current; otherwise requested
    };
    // The table entry of (kind, stage); null outside kinds 0 to 15 and stages 0 to 4.
    static const tEntry* FindEntry(int32_t kind, int32_t stage);

    static constexpr const char* BROADCAST_FILE = "source/common/assets/gameactors/goals/microgamegoal";
    static constexpr int32_t NODE_STAND = 23;
    static constexpr int32_t NODE_FACE = 11;
    static constexpr float BULL_DROP = 1.28f;

    using cGoal::cGoal;
    // Places the player by the microgame's kind and tells the peers where it stands.
    void Enter() override;
    // Plays the table with the kind and stage the prop's microgame reports (mKind and mStage).
    bool Update() override;
    // A connected network game's knocked-out gate hacker, else the entry of (kind, stage); nothing for
    // a kind or stage outside the table, which are words read from the prop.
    void Play(int32_t kind, int32_t stage, bool networkConnected);

    tParams mParams;
    cDynamicProp* mProp = nullptr;
    // A booth's kind is its item's "Type" and its stage the booth's state, which the running
    // microgame's handler sets; a requester playing on another prop sets them itself.
    int32_t mKind = 0;
    int32_t mStage = 0;
    // The photo standee's reward while the player stands behind it (kind 11).
    cStandeeReward mStandee;

private:
    // The kind and stage of the prop's booth, when it is one.
    void ReadBooth();
    // The entry last played, so the log tells each change once.
    int32_t mPlayedKind = -1;
    int32_t mPlayedStage = -1;
};

// Keeps the player at a slot machine in its playing state.
class cSlotMachineGoal : public cGoal {
public:
    struct tParams {};
    static constexpr int32_t STATE_SLOT_MACHINE_IDLE = 700;
    static constexpr int32_t NODE_STAND = 24;

    using cGoal::cGoal;
    void Enter() override;
    bool Update() override;

    tParams mParams;
    cDynamicProp* mProp = nullptr;
};

// Throws the player back up in the two closing stages of a boss battle's button minigame.
class cBossMinigameGoal : public cGoal {
public:
    // The minigame pose: 2 idle in the game, 3 the first stage, 4 the second.
    struct tParams {
        int32_t mStage = 0;
    };
    static constexpr int32_t STATE_GETUP = 173;

    using cGoal::cGoal;
    bool Update() override;

    tParams mParams;
};
