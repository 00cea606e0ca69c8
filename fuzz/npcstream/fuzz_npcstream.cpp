// Fuzz target of the NPC state stream's read side: any bytes as the stream a host sent, read on a
// scene with its ten NPC slots. Nothing may crash or read outside the bytes, and every NPC the read
// leaves has a finite health, at most eight held ids without a repeat, and a request state of the table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/npcstream/npcstreamfixture.h"
#include "source/common/ai/aistreams.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"

namespace {

fuzznpcstream::cStreamWorld& World() {
    static fuzznpcstream::cStreamWorld* world = [] {
        fuzzsupport::QuietStart();
        return new fuzznpcstream::cStreamWorld;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzznpcstream::cStreamWorld& world = World();
    std::vector<uint8_t> bytes(data, data + (size > 65536 ? 65536 : size));
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    SerialiseNPCStateStream(world, stream, cursor);
    fuzzsupport::Check(cursor <= bytes.size());
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const cNPCActor* npc = world.Actors().GetNPC(slot);
        const cNPCStatusInfo* status = npc->GetNPCStatusInfo();
        if (npc->GetSpawnCharacter() == nullptr || status == nullptr) continue;
        fuzzsupport::Check(std::isfinite(status->GetHealth()));
        const int32_t* held = status->mAIPart.mHeldPropIds;
        for (int32_t i = 0; i < tNPCAIPart::NUM_HELD_PROP_IDS; ++i)
            for (int32_t j = i + 1; j < tNPCAIPart::NUM_HELD_PROP_IDS; ++j)
                fuzzsupport::Check(held[i] == tNPCAIPart::NO_PROP_ID || held[i] != held[j]);
        fuzzsupport::Check(status->mAnimRequest.mState >= 0 && status->mAnimRequest.mState <= NPC_STREAM_NO_STATE);
    }
    world.Clear();
    return 0;
}
