// The NPC party manager: the players' followers, ten at most, each with its member flag.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cGameActor;

class cNPCPartyManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_MEMBERS = 10;

    using cPlaceholderManager::cPlaceholderManager;

    bool IsMember(const cGameActor* actor) const { return actor && IndexOf(actor) >= 0; }
    // A member already in the party stays where it is; false when the party is full.
    bool AddMember(cGameActor* actor);
    // The member whose character has the name hash leaves the party; false when none has.
    bool RemoveMemberByNameHash(uint32_t nameHash);
    cGameActor* GetMember(int32_t index) const { return index >= 0 && index < NUM_MEMBERS ? mMembers[index] : nullptr; }
    bool GetMemberFlag(int32_t index) const { return index >= 0 && index < NUM_MEMBERS && mMemberFlags[index]; }
    void SetMemberFlag(int32_t index, bool on) {
        if (index >= 0 && index < NUM_MEMBERS) mMemberFlags[index] = on;
    }

private:
    int32_t IndexOf(const cGameActor* actor) const {
        for (int32_t i = 0; i < NUM_MEMBERS; ++i)
            if (mMembers[i] == actor) return i;
        return -1;
    }

    cGameActor* mMembers[NUM_MEMBERS] = {};
    bool mMemberFlags[NUM_MEMBERS] = {};
};
