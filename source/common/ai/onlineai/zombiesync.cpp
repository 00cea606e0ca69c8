// The synchroniser's zombie data units: written from the owner's snapshot, read once at the receiver
// and handed to the zombie manager's cache with the sender the session knows.
#include "source/common/ai/onlineai/zombiesync.h"

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/online/onlinesession.h"

// Turns a zombie's dead-reckoning snapshot into one data unit and back. Outgoing,
// QueueZombieDeadReckoning packs the unit into a local buffer and gives it to the connected mesh;
// incoming, ReceiveZombieDeadReckoning parses the unit and passes the snapshot to the zombie
// manager's cache. A unit that cannot be packed, sent or parsed ends the path with false and is
// not counted.
int32_t WriteZombieDeadReckonUnit(int32_t index, const tZombieDeadReckonSnapshot& snapshot, uint8_t* out,
                                  int32_t size) {
    // The buffer must have the maximum size whatever this snapshot needs.
    if (out == nullptr || size < MAX_ZOMBIE_DEAD_RECKON_UNIT || index < 0 || index >= cZombieManager::MAX_ZOMBIES)
        return 0;
    cDataUnitZombie unit;
    unit.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_ZOMBIE);
    unit.SetZombie(index, snapshot);
    const int32_t written = unit.Pack(tUnitAddress(), out, size);
    return written > 0 ? written : 0;
}

bool ReadZombieDeadReckonUnit(const uint8_t* unit, int32_t length, int32_t* index,
                              tZombieDeadReckonSnapshot* snapshot) {
    tDataUnitHeader header;
    // The size must match exactly: a header announcing 40 bytes is refused when 39 or 41 follow
    // it.
    if (snapshot == nullptr || !header.Read(unit, length) || header.mKind != DATA_UNIT_ZOMBIE ||
        header.mSize != length - cDataUnit::GetHeaderLen()) {
        dbLog("zombie dead reckoning: a unit of kind %d with %d of %d bytes dropped\n", header.mKind, header.mSize,
              length);
        return false;
    }
    // Unpacked into a local unit, so the caller's snapshot and index change only on success.
    cDataUnitZombie read;
    if (read.Unpack(header, unit, length, static_cast<int32_t>(sizeof(read))) < 0) return false;
    *snapshot = read.GetRecord();
    if (index != nullptr) *index = read.GetZombieId();
    return true;
}

int32_t cZombieSynchroniser::GetState() const { return IsNetworkSessionActive() ? STATE_CONNECTED : STATE_IDLE; }

bool cZombieSynchroniser::QueueZombieDeadReckoning(int32_t index, const tZombieDeadReckonSnapshot& snapshot) {
    cP2PConnMesh* mesh = GetConnectedMesh();
    if (GetState() != STATE_CONNECTED || mesh == nullptr) return false;
    uint8_t unit[MAX_ZOMBIE_DEAD_RECKON_UNIT];
    const int32_t length = WriteZombieDeadReckonUnit(index, snapshot, unit, MAX_ZOMBIE_DEAD_RECKON_UNIT);
    if (length <= 0 || !mesh->SendZombieDeadReckonUnit(unit, length)) return false;
    ++mSent;
    return true;
}

bool cZombieSynchroniser::ReceiveZombieDeadReckoning(cZombieManager& zombies, const uint8_t* unit, int32_t length,
                                                     int32_t senderUser) {
    int32_t index = -1;
    tZombieDeadReckonSnapshot snapshot;
    if (!ReadZombieDeadReckonUnit(unit, length, &index, &snapshot)) return false;
    // Counts the units that parsed; the cache may still refuse the snapshot, and its answer is
    // what the caller gets.
    ++mReceived;
    return zombies.CacheZombieDeadReckonInfoFromNetwork(index, snapshot, senderUser);
}
