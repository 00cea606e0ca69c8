// The safe house fuzz target's fixture: one manager without a scene, and its three readers: the
// save record, its co-op form and the profile's first-met flags.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"

namespace safehousefuzz {

constexpr int32_t NUM_READERS = 3;
constexpr int32_t FIRST_MET_READER = 2;

inline cSafeHouseManager& Manager() {
    static cSafeHouseManager* manager = new cSafeHouseManager(nullptr);
    return *manager;
}

inline bool Through(cSafeHouseManager& manager, int32_t reader, cSerializeStream& stream, uint32_t& cursor) {
    if (reader == FIRST_MET_READER) return manager.SerialiseFirstMetFlags(&stream, &cursor);
    return manager.Serialise(&stream, &cursor, reader == 1 ? cSafeHouseManager::SERIALISE_COOP : 0);
}

// What the reader's writer gives now.
inline std::vector<uint8_t> Written(cSafeHouseManager& manager, int32_t reader) {
    return WrittenBy([&](cSerializeStream& stream, uint32_t& cursor) { Through(manager, reader, stream, cursor); });
}

}  // namespace safehousefuzz
