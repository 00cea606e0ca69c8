// The world the NPC state stream's fuzz target reads in, shared with its seed writer: a game scene
// with its ten NPC slots, three characters a spawn event may name, and two props the held ids and
// attachments may name. A replayed spawn makes the NPC in the slot it names, as the spawn handler does.
#pragma once

#include <cstdint>
#include <cstring>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/npcai/npcstatestream.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace fuzznpcstream {

constexpr int32_t NUM_CHARACTERS = 3;

// The game world comes first, so the stream world's scene exists when it is handed over.
struct tGameWorldHolder {
    gametest::cGameWorld mWorld;
};

class cStreamWorld : private tGameWorldHolder, public cNPCStreamWorld {
public:
    cStreamWorld() : tGameWorldHolder(), cNPCStreamWorld(&mWorld.Scene()) {
        static const char* const NAMES[NUM_CHARACTERS] = {"srv_ann", "srv_bea", "npc_cal"};
        for (int32_t i = 0; i < NUM_CHARACTERS; ++i) mCharacters[i] = new gametest::cNamed<cNPCItem>(NAMES[i]);
        cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        mProps[0] = testsupport::MakeNamedProp(environment, "Crate", COORD3(1.0f, 0.0f, 0.0f));
        mProps[1] = testsupport::MakeNamedProp(environment, "Bat", COORD3(2.0f, 0.0f, 0.0f));
    }
    // The NPCs go before the characters they were spawned from.
    ~cStreamWorld() {
        Clear();
        for (cNPCItem* character : mCharacters) delete character;
    }
    cStreamWorld(const cStreamWorld&) = delete;
    cStreamWorld& operator=(const cStreamWorld&) = delete;
    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    cDynamicProp* Prop(int32_t i) { return mProps[i]; }
    cNPCItem* Character(int32_t i) { return mCharacters[i]; }
    // A spawn makes the NPC of a known character in its slot; the other events run as the game runs them.
    void Dispatch(cBroadcastEvent& event, int32_t line) override {
        if (event.mBroadcastType != cSpawnNPCBroadcastEvent::TYPE) return cNPCStreamWorld::Dispatch(event, line);
        const auto& spawn = static_cast<const cSpawnNPCBroadcastEvent&>(event);
        if (spawn.mIndexToUse < 0 || spawn.mIndexToUse >= NUM_NPC_SLOTS) return;
        for (cNPCItem* character : mCharacters) {
            if (std::strncmp(character->GetName(), spawn.mName, sizeof(spawn.mName)) != 0) continue;
            tSpawnNPCRequest request;
            request.mCharacter = character;
            request.mRequestedSlot = spawn.mIndexToUse;
            request.mX = spawn.mPosition.x;
            request.mY = spawn.mPosition.y;
            request.mZ = spawn.mPosition.z;
            Actors().SpawnNPC(request);
        }
    }
    // Every slot free again for the next input.
    void Clear() {
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot)
            if (Actors().GetNPC(slot)->GetSpawnCharacter() != nullptr) Actors().DespawnNPC(Actors().GetNPC(slot), 0);
    }

private:
    cNPCItem* mCharacters[NUM_CHARACTERS] = {};
    cDynamicProp* mProps[2] = {};
};

}  // namespace fuzznpcstream
