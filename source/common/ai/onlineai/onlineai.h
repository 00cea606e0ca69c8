// The online AI: the session's share of gameplay.
#pragma once

#include <cstdint>

#include "source/common/ai/onlineai/zombiesync.h"
#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;
class cEnvironmentManager;
class cHumanActor;
class cNPCActor;
class cZombieInfo;

// One player's props to interact with, as the session shares them: the entries with their two
// counts, which rise and fall together, and the props the list names besides its entries.
struct tInteractionList {
    static constexpr int32_t MAX_ENTRIES = 30;
    cDynamicProp* mEntries[MAX_ENTRIES] = {};
    int32_t mCount = 0;
    int32_t mSentCount = 0;
    cDynamicProp* mCurrent = nullptr;
    cDynamicProp* mLastUsed = nullptr;
};

// What the session keeps of one user player: the dialogue lines delivered to it.
struct tOnlinePlayerRecord {
    static constexpr int32_t MAX_LINES = 16;
    uint32_t mLines[MAX_LINES] = {};
    int32_t mNumLines = 0;
    // False (and nothing kept) when the record is full.
    bool AddLine(uint32_t line) {
        if (mNumLines >= MAX_LINES) return false;
        mLines[mNumLines++] = line;
        return true;
    }
};

// One player's zombies competing to be sent this frame: at most 30 kept, every one offered counted.
struct tZombieCandidateList {
    static constexpr int32_t MAX_CANDIDATES = 30;
    struct tEntry {
        cZombieInfo* mZombie = nullptr;
        float mScore = 0.0f;
    };
    int32_t mStoredCount = 0;
    int32_t mOfferedCount = 0;
    tEntry mEntries[MAX_CANDIDATES];
};

class cOnlineAI : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PLAYERS = 4;

    using cPlaceholderManager::cPlaceholderManager;

    // The frame's animation goal records of the NPCs this machine drives (SendNPCAnimGoalUpdates); the
    // local player's go out in the AI manager's late frame step (SendLocalPlayerAnimGoalStep).
    void Update(float dt) override;
    // In the gameplay and game-show flows, while the session may carry the records: the local player's
    // actor sends its animation goal update.
    void SendLocalPlayerAnimGoalStep(float dt);
    // Only in the gameplay and game-show flows: for NPC slots 0 to 9 in order, each NPC with a network
    // id that this machine drives and that is not disabled sends its record.
    void SendNPCAnimGoalUpdates(float dt);
    // Whether an NPC's record goes out: a network id, driven here and not disabled.
    static bool IsNPCAnimGoalSender(const cNPCActor* npc);

    // The character manager's notices of an actor's character load, started and finished: this machine's
    // slot of the actor's loaded flags is cleared at the start and set at the end, and in a connected
    // network game the peers hear it as a CharacterLoading event (1 started, 0 finished).
    void NoteCharacterLoading(cGameActor* actor, bool finished);

    // The props' share of the session's synchronisation, run once a frame after the physics step.
    virtual void SyncEnvironment(cEnvironmentManager& environment) { (void)environment; }
    // One step of the online layer, taken between props while a long join stream is read so that
    // the session keeps its heartbeats. The session layer has no step of its own yet: only counted.
    virtual void Pump() { ++mPumps; }
    int32_t GetPumpCount() const { return mPumps; }

    // ---- Animation goal records ----
    // A unit on the wire: the sender's kind (0 a player, 1 an NPC), its index (player 0 to 3, NPC
    // slot 0 to 9), then the 316-byte record.
    static constexpr int32_t ANIM_GOAL_SENDER_PLAYER = 0;
    static constexpr int32_t ANIM_GOAL_SENDER_NPC = 1;
    static constexpr int32_t ANIM_GOAL_HEADER = 2;
    static constexpr int32_t ANIM_GOAL_UNIT = ANIM_GOAL_HEADER + 316;
    // The session's flags for the records: connected, in a running network game, and the sync not
    // suspended.
    virtual bool CanSendAnimGoals() const;
    // The game's current flow is the gameplay or the game-show flow.
    virtual bool IsGameplayFlow() const;
    // The record's wire bytes to the peers for the sender; false when the mesh carries none.
    virtual bool SendAnimGoal(int32_t senderKind, int32_t senderIndex, const uint8_t* record, int32_t length);
    int32_t GetAnimGoalSendCount() const { return mAnimGoalSends; }
    // The frames whose actors the update weighed for a send.
    int32_t GetAnimGoalFrameCount() const { return mAnimGoalFrames; }
    // Applies the record last received from the peer for the actor, if one waits.
    virtual void ProcessRemoteAnimGoal(cHumanActor& actor);

    // The synchroniser's zombie dead-reckoning traffic.
    cZombieSynchroniser& GetZombieSynchroniser() { return mZombieSynchroniser; }

    // ---- Zombie candidates ----
    // Every player's list empty, both counts 0.
    void ClearZombieCandidates();
    // Offered to the local machine's player's list: counted, and kept while there is room.
    void AddZombieCandidate(cZombieInfo* zombie, float score);
    // Null outside players 0 to 3.
    const tZombieCandidateList* GetZombieCandidates(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? &mZombieCandidates[player] : nullptr;
    }

    // Null outside players 0 to 3.
    tInteractionList* GetInteractionList(int32_t player) {
        return player >= 0 && player < NUM_PLAYERS ? &mInteractionLists[player] : nullptr;
    }
    tOnlinePlayerRecord* GetPlayerRecord(int32_t player) {
        return player >= 0 && player < NUM_PLAYERS ? &mPlayerRecords[player] : nullptr;
    }

private:
    int32_t mPumps = 0;
    int32_t mAnimGoalSends = 0;
    int32_t mAnimGoalFrames = 0;
    bool mAnimGoalSyncSuspended = false;
    tInteractionList mInteractionLists[NUM_PLAYERS];
    tOnlinePlayerRecord mPlayerRecords[NUM_PLAYERS];
    tZombieCandidateList mZombieCandidates[NUM_PLAYERS];
    cZombieSynchroniser mZombieSynchroniser;
};
