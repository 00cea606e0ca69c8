// The NPC party fuzz target's fixture: one manager without a scene or world, and its two readers:
// the save record (read with the apply flag) and the co-op record.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"

namespace npcpartyfuzz {

constexpr int32_t NUM_READERS = 2;

inline cNPCPartyManager& Manager() {
    static cNPCPartyManager* manager = [] {
        auto* made = new cNPCPartyManager(nullptr);
        made->Init();
        return made;
    }();
    return *manager;
}

inline bool Through(cNPCPartyManager& manager, int32_t reader, cSerializeStream& stream, uint32_t& cursor) {
    return reader == 1 ? manager.SerialiseSections(&stream, &cursor, 0)
                       : manager.Serialise(&stream, &cursor, cNPCPartyManager::SERIALISE_APPLY);
}

// What the reader's writer gives now.
inline std::vector<uint8_t> Written(cNPCPartyManager& manager, int32_t reader) {
    return WrittenBy([&](cSerializeStream& stream, uint32_t& cursor) { Through(manager, reader, stream, cursor); });
}

}  // namespace npcpartyfuzz
