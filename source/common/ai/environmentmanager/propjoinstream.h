// The pieces of the props' join stream that stand on their own: the prop state checksum, the counts
// a joining machine reads (bounded by the slots they fill), the checksum's check and the id queues
// of players 0 and 1. A reader stops at the first failed read.
#pragma once

#include <cstdint>

#include "source/common/core/serializeguard.h"

class cPropInstanceIds;

// A writing stream that keeps nothing but the sum of the sign-extended buffer hash of every block.
class cPropStateChecksum : public cSerializeStream {
public:
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t flags) override;
    uint64_t mHash = 0;
};

constexpr int32_t MAX_JOIN_VOLUMES = 75;   // the trigger volume slots
constexpr int32_t MAX_JOIN_PROPS = 2048;   // the dynamic prop slots
constexpr int32_t JOIN_QUEUE_PLAYERS = 2;  // only players 0 and 1 travel
constexpr uint32_t JOIN_QUEUE_BYTES = 12 + 4 * 170;

// A count through the stream; a reading stream refuses one outside 0..maximum.
bool SerialiseJoinCount(cSerializeStream& stream, uint32_t& cursor, int32_t& count, int32_t maximum);
// The checksum, low word first. A reader compares it with the one it computed: a mismatch asserts
// "Error in prop serialization." and answers false.
bool SerialiseJoinChecksum(cSerializeStream& stream, uint32_t& cursor, uint64_t computed);
// The queues of players 0 and 1: front index, back index, next raw id, then the 170 ring entries. A
// reader applies a player's queue only when all of it was read and every value fits.
bool SerialiseJoinQueues(cPropInstanceIds& ids, cSerializeStream& stream, uint32_t& cursor);
