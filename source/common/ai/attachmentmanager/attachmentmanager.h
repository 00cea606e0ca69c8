// The attachment manager: props attached to actors.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/gameactors/gameactor.h"

// What one actor has attached: 25 entries of a prop and its kind (4: a prop held in the hand), its
// exclusive attachment, its current one and what the hand slot of its attach bone holds. Props are
// held by handle, so one that went away reads as none.
struct tActorAttachments {
    static constexpr int32_t NUM_ENTRIES = 25;
    static constexpr int32_t KIND_NONE = 0;
    static constexpr int32_t KIND_HELD_PROP = 4;
    struct tEntry {
        tPropHandle mProp;
        int32_t mKind = KIND_NONE;
        bool IsUsed() const { return mKind != KIND_NONE && mProp.Get() != nullptr; }
    };
    tEntry mEntries[NUM_ENTRIES];
    tPropHandle mExclusive;
    tPropHandle mCurrent;
    tPropHandle mHandSlot;

    bool HasKind(int32_t kind) const {
        for (const tEntry& entry : mEntries)
            if (entry.IsUsed() && entry.mKind == kind) return true;
        return false;
    }
};

class cAttachmentManager : public cPlaceholderManager {
public:
    // The four players, then the ten NPC slots.
    static constexpr int32_t NUM_ACTORS = 14;

    using cPlaceholderManager::cPlaceholderManager;

    // Whether the attachments a starting level asked for are all in place.
    bool IsReady() const { return mReady; }
    bool mReady = true;

    // The actor's attachments; null for an actor outside the player and NPC slots.
    tActorAttachments* GetAttachments(const cGameActor* actor) {
        if (actor == nullptr || actor->mIndex < 0) return nullptr;
        if (actor->mRole == ROLE_PLAYER && actor->mIndex < 4) return &mActors[actor->mIndex];
        if (actor->mRole == ROLE_NPC && actor->mIndex < NUM_ACTORS - 4) return &mActors[4 + actor->mIndex];
        return nullptr;
    }

private:
    tActorAttachments mActors[NUM_ACTORS];
};
