// The synchroniser's zombie dead-reckoning messages: written from the owner's snapshot, read once at
// the receiver and handed to the zombie manager's cache with the sender the session knows.
#include "source/common/ai/onlineai/zombiesync.h"

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/online/onlinesession.h"

int32_t WriteZombieDeadReckonUnit(int32_t index, const tZombieDeadReckonSnapshot& snapshot, uint8_t* out, int32_t size) {
    if (out == nullptr || size < MAX_ZOMBIE_DEAD_RECKON_UNIT || index < 0 || index >= cZombieManager::MAX_ZOMBIES) return 0;
    const int32_t body = snapshot.Write(index, out + ZOMBIE_DEAD_RECKON_HEADER, size - ZOMBIE_DEAD_RECKON_HEADER);
    if (body <= 0) return 0;
    cPacketBuffer header(out, ZOMBIE_DEAD_RECKON_HEADER, cPacketBuffer::MODE_BINARY);
    header.WriteUShort("mKind", ZOMBIE_DEAD_RECKON_MESSAGE);
    header.WriteUShort("mResourceId", static_cast<uint32_t>(index));
    header.WriteUShort("mLength", static_cast<uint32_t>(body));
    return ZOMBIE_DEAD_RECKON_HEADER + body;
}

bool ReadZombieDeadReckonUnit(const uint8_t* unit, int32_t length, int32_t* index, tZombieDeadReckonSnapshot* snapshot) {
    if (unit == nullptr || length < ZOMBIE_DEAD_RECKON_HEADER || snapshot == nullptr) {
        dbLog("zombie dead reckoning: a unit of %d bytes dropped\n", length);
        return false;
    }
    cPacketBuffer header(const_cast<uint8_t*>(unit), ZOMBIE_DEAD_RECKON_HEADER, cPacketBuffer::MODE_BINARY);
    const int32_t kind = header.ReadUShort();
    const int32_t resource = header.ReadUShort();
    const int32_t body = header.ReadUShort();
    if (kind != ZOMBIE_DEAD_RECKON_MESSAGE || body != length - ZOMBIE_DEAD_RECKON_HEADER) {
        dbLog("zombie dead reckoning: a unit of kind %d with %d of %d bytes dropped\n", kind, body, length);
        return false;
    }
    tZombieDeadReckonSnapshot read;
    int32_t bodyResource = -1;
    if (!read.Read(unit + ZOMBIE_DEAD_RECKON_HEADER, body, &bodyResource)) return false;
    if (bodyResource != resource) {
        dbLog("zombie dead reckoning: the body names zombie %d, the header %d, dropped\n", bodyResource, resource);
        return false;
    }
    *snapshot = read;
    if (index != nullptr) *index = resource;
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
    ++mReceived;
    return zombies.CacheZombieDeadReckonInfoFromNetwork(index, snapshot, senderUser);
}
