// The props' join stream pieces: checksum, counts and the id queues.
#include "source/common/ai/environmentmanager/propjoinstream.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"

bool cPropStateChecksum::SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) {
    const int32_t hash = static_cast<int32_t>(HashDataCrc(data, size));
    mHash += static_cast<uint64_t>(static_cast<int64_t>(hash));
    cursor += size;
    return true;
}

bool SerialiseJoinCount(cSerializeStream& stream, uint32_t& cursor, int32_t& count, int32_t maximum) {
    uint32_t word = static_cast<uint32_t>(count);
    if (!SerializeWord(stream, cursor, word)) return false;
    if (!stream.IsReading()) return true;
    const int32_t value = static_cast<int32_t>(word);
    if (value < 0 || value > maximum) {
        dbLog("Join stream: count %d outside 0..%d refused\n", value, maximum);
        return false;
    }
    count = value;
    return true;
}

bool SerialiseJoinChecksum(cSerializeStream& stream, uint32_t& cursor, uint64_t computed) {
    uint32_t low = static_cast<uint32_t>(computed);
    uint32_t high = static_cast<uint32_t>(computed >> 32);
    if (!SerializeWord(stream, cursor, low) || !SerializeWord(stream, cursor, high)) return false;
    if (!stream.IsReading()) return true;
    if ((static_cast<uint64_t>(high) << 32 | low) != computed) {
        dbAssert(0 && "Error in prop serialization.");
        return false;
    }
    return true;
}

bool SerialiseJoinQueues(cPropInstanceIds& ids, cSerializeStream& stream, uint32_t& cursor) {
    constexpr int32_t SIZE = cPropInstanceIds::RECYCLE_QUEUE_SIZE;
    for (int32_t player = 0; player < JOIN_QUEUE_PLAYERS; ++player) {
        uint32_t header[3] = {static_cast<uint32_t>(ids.GetRecycleFrontIndex(player)),
                              static_cast<uint32_t>(ids.GetRecycleBackIndex(player)),
                              static_cast<uint32_t>(ids.GetNextRawInstanceId(player))};
        for (uint32_t& word : header)
            if (!SerializeWord(stream, cursor, word)) return false;
        int32_t entries[SIZE];
        for (int32_t i = 0; i < SIZE; ++i) {
            uint32_t word = static_cast<uint32_t>(ids.GetRecycleEntry(player, i));
            if (!SerializeWord(stream, cursor, word)) return false;
            entries[i] = static_cast<int32_t>(word);
        }
        if (stream.IsReading() &&
            !ids.SetRecycleRing(player, static_cast<int32_t>(header[0]), static_cast<int32_t>(header[1]),
                                static_cast<int32_t>(header[2]), entries))
            return false;
    }
    return true;
}
