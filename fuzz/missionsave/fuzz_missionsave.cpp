// Fuzz target of the mission manager's and the story clock's saved records: by the first byte any bytes
// as the save record read with the apply flag, the co-op sync block (against a fixture of three
// missions), the clock's record, the clock's time-only record or the local player's effect record.
// Nothing may crash or read past the bytes, and a refused record must leave the manager as it was:
// written again, it gives the same bytes. A taken effect record leaves only effect types 1 to 8 with
// finite times that are not negative.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/missionsave/missionfixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static bool quiet = (fuzzsupport::QuietStart(), true);
    (void)quiet;
    missionfuzz::tWorld& world = missionfuzz::World();
    missionfuzz::Arrange(world);
    const int32_t reader = data[0] % missionfuzz::NUM_READERS;
    const std::vector<uint8_t> before = missionfuzz::Written(world, reader);
    std::vector<uint8_t> bytes(data + 1, data + size);
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    const bool read = missionfuzz::Through(world, reader, stream, cursor, cMission::SERIALISE_APPLY);
    fuzzsupport::Check(cursor <= bytes.size());
    if (!read) fuzzsupport::Check(missionfuzz::Written(world, reader) == before);
    if (read && reader == missionfuzz::EFFECTS_READER) {
        const tStatusEffect* effects = missionfuzz::LocalEffects(world);
        for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i)
            if (effects[i].mId != tStatusEffect::FREE)
                fuzzsupport::Check(effects[i].mId >= 1 && effects[i].mId <= cFoodAndDrinkManager::NUM_EFFECT_TYPES &&
                                   std::isfinite(effects[i].mTime) && effects[i].mTime >= 0.0f);
    }
    return 0;
}
