// The online AI synchroniser's zombie traffic: one zombie data unit per sent snapshot (the unit header
// names the kind and the record's size, the record's "mU32" the zombie), carried by the session's mesh
// to the peers.
#pragma once

#include <cstdint>

#include "source/common/ai/zombieinfo.h"
#include "source/common/online/on_resources/dataunit.h"

class cZombieManager;

constexpr int32_t MAX_ZOMBIE_DEAD_RECKON_UNIT = cDataUnit::GetHeaderLen() + tZombieDeadReckonSnapshot::MAX_WIRE_SIZE;

// The data unit of a zombie's snapshot; the bytes written, 0 when nothing may be sent (an index that
// does not fit 13 bits, a snapshot that is not finite, too small an output).
int32_t WriteZombieDeadReckonUnit(int32_t index, const tZombieDeadReckonSnapshot& snapshot, uint8_t* out, int32_t size);
// A peer's zombie data unit over exactly the bytes received: false (logged) for another kind, a size
// that does not match the bytes, or a record that does not read.
bool ReadZombieDeadReckonUnit(const uint8_t* unit, int32_t length, int32_t* index, tZombieDeadReckonSnapshot* snapshot);

class cZombieSynchroniser {
public:
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_CONNECTED = 3;
    // Connected while the session's mesh is up and its client ready.
    int32_t GetState() const;
    // Sends the zombie's snapshot to the peers at once (the session layer's priority queue stands in
    // the mesh until it exists); false when not connected or the mesh takes no zombie traffic.
    bool QueueZombieDeadReckoning(int32_t index, const tZombieDeadReckonSnapshot& snapshot);
    // A received unit from the peer the session knows as senderUser, into the manager's cache.
    bool ReceiveZombieDeadReckoning(cZombieManager& zombies, const uint8_t* unit, int32_t length, int32_t senderUser);

private:
    int32_t mSent = 0;
    int32_t mReceived = 0;
};
