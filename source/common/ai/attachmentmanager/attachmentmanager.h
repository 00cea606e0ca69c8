// The attachment manager: props attached to actors.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/gameactors/gameactor.h"

class cAttachmentManager : public cPlaceholderManager {
public:
    // The four players, then the ten NPC slots.
    static constexpr int32_t NUM_ACTORS = 14;

    using cPlaceholderManager::cPlaceholderManager;

    // Whether the attachments a starting level asked for are all in place.
    bool IsReady() const { return mReady; }
    bool mReady = true;

    // The actor's attachments, which its status keeps; null for an actor outside the player and NPC
    // slots.
    tActorAttachments* GetAttachments(cGameActor* actor) {
        if (actor == nullptr || actor->mIndex < 0) return nullptr;
        const bool player = actor->mRole == ROLE_PLAYER && actor->mIndex < 4;
        const bool npc = actor->mRole == ROLE_NPC && actor->mIndex < NUM_ACTORS - 4;
        return player || npc ? &actor->GetStatusInfo().mAttachments : nullptr;
    }
};
