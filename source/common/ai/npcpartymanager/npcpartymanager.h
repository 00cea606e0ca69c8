// The NPC party manager: the players' followers, ten at most, each with its member flag.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

class cGameActor;

// What the straggler test reads of one party slot.
struct tPartyMemberState {
    bool mPresent = false;
    bool mBusy = false;
    bool mGathered = false;
    int32_t mActivity = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
};

// One member's record: its actor first, then whether the player told it to wait.
struct tPartyMemberRecord {
    cGameActor* mActor = nullptr;
    bool mWaiting = false;
    int32_t mLevel = 83;  // cNPCPartyManager::NO_LEVEL
};

class cNPCPartyManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_MEMBERS = 10;
    static constexpr float STRAGGLE_DISTANCE = 12.0f;
    static constexpr float GATHER_STRAGGLE_DISTANCE = 50.0f;
    static constexpr int32_t GATHER_ACTIVITY = 1;
    static constexpr float TARGET_STRAGGLE_DISTANCE = 15.0f;
    static constexpr float COVER_DISTANCE = 3.0f;

    using cPlaceholderManager::cPlaceholderManager;

    bool IsMember(const cGameActor* actor) const { return actor && IndexOf(actor) >= 0; }
    // A member already in the party stays where it is; false when the party is full.
    bool AddMember(cGameActor* actor);
    // The member whose character has the name hash leaves the party; false when none has.
    bool RemoveMemberByNameHash(uint32_t nameHash);
    cGameActor* GetMember(int32_t index) const {
        return index >= 0 && index < NUM_MEMBERS ? mRecords[index].mActor : nullptr;
    }
    // The member flag: the player told the member to wait.
    bool GetMemberFlag(int32_t index) const { return index >= 0 && index < NUM_MEMBERS && mRecords[index].mWaiting; }
    void SetMemberFlag(int32_t index, bool on) {
        if (index >= 0 && index < NUM_MEMBERS) mRecords[index].mWaiting = on;
    }
    // The first record whose actor is the one given, records without an actor skipped; null for none.
    const tPartyMemberRecord* FindMember(const cGameActor* actor) const {
        const int32_t index = actor != nullptr ? IndexOf(actor) : -1;
        return index >= 0 ? &mRecords[index] : nullptr;
    }
    // The number of members present.
    int32_t GetMemberCount() const {
        int32_t count = 0;
        for (const tPartyMemberRecord& record : mRecords) count += record.mActor != nullptr ? 1 : 0;
        return count;
    }

    // The level id on which a member left behind stays, without an actor: an entry without a member
    // but with a level is a survivor the player must go back for. 83 (none) by default; the party's
    // level changes set it.
    static constexpr int32_t NO_LEVEL = 83;
    int32_t GetMemberLevel(int32_t index) const {
        return index >= 0 && index < NUM_MEMBERS ? mRecords[index].mLevel : NO_LEVEL;
    }
    void SetMemberLevel(int32_t index, int32_t area) {
        if (index >= 0 && index < NUM_MEMBERS) mRecords[index].mLevel = area;
    }

    // The slots the host's party event lists as stragglers, one bit per slot: an empty slot, or a
    // member neither busy nor gathered that is too far from every player or from its own target,
    // unless another member within reach stands nearer to the closest player.
    static uint32_t FindStragglers(const tPartyMemberState (&members)[NUM_MEMBERS], const COORD3* players,
                                   int32_t numPlayers, bool gathering);

    // The party's focus actor, around which zombies are kept alive (updating); none by default. The
    // missions set it.
    cGameActor* GetFocusActor() const { return mFocusActor; }
    void SetFocusActor(cGameActor* actor) { mFocusActor = actor; }

private:
    int32_t IndexOf(const cGameActor* actor) const {
        for (int32_t i = 0; i < NUM_MEMBERS; ++i)
            if (mRecords[i].mActor == actor) return i;
        return -1;
    }

    tPartyMemberRecord mRecords[NUM_MEMBERS];
    cGameActor* mFocusActor = nullptr;
};
