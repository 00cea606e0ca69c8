// Fuzz target of the safe house's saved records: by the first byte any bytes as the save record, its
// co-op form or the profile's first-met flags. Nothing may crash or read past the bytes; a refused
// record leaves the manager as it was, and a taken one holds only valid states, finite numbers and
// terminated names.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/safehouse/safehousefixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static bool quiet = (fuzzsupport::QuietStart(), true);
    (void)quiet;
    cSafeHouseManager& manager = safehousefuzz::Manager();
    const int32_t reader = data[0] % safehousefuzz::NUM_READERS;
    const std::vector<uint8_t> before = safehousefuzz::Written(manager, reader);
    std::vector<uint8_t> bytes(data + 1, data + size);
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    const bool read = safehousefuzz::Through(manager, reader, stream, cursor);
    fuzzsupport::Check(cursor <= bytes.size());
    if (!read) fuzzsupport::Check(safehousefuzz::Written(manager, reader) == before);
    for (uint32_t i = 0; read && i < cSafeHouseManager::MAX_RECORDS; ++i) {
        const cNPCPersistentInfo& record = *manager.GetPersistentInfo(i);
        fuzzsupport::Check(cNPCPersistentInfo::IsValidState(record.mState));
        fuzzsupport::Check(std::isfinite(record.mBudget) && std::isfinite(record.mFollowDistance));
        fuzzsupport::Check(record.mDestinationName[cNPCPersistentInfo::NAME_BYTES - 1] == '\0');
        fuzzsupport::Check(record.mFollowItemName[cNPCPersistentInfo::NAME_BYTES - 1] == '\0');
    }
    if (read) {
        fuzzsupport::Check(manager.GetFillCursor() >= 0 && manager.GetFillCursor() < cSafeHouseManager::MAX_RECORDS);
        fuzzsupport::Check(cSafeHouseManager::GetRoomCapacity() >= 0 &&
                           cSafeHouseManager::GetRoomCapacity() <= cSafeHouseManager::ROOM_SEATS);
    }
    return 0;
}
