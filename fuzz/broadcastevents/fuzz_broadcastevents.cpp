// Fuzz target of the event reader: any bytes as one received event data unit. The envelope is read
// from its wire form, the event is rebuilt from the bytes that follow, and a rebuilt event is dumped
// as text, as the receive log does. Nothing may read or write outside the unit or the storage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/onlinesession.h"

namespace {

// The receiving machine holds players 0 and 1, NPC slot 3, zombies below 100, prop 7 and volume slot
// 2, so readers hand both found and missing references on; none of them is ever dereferenced.
class cFuzzReferences : public cEventReferences {
public:
    cGameActor* GetPlayer(int32_t index) override { return index < 2 ? Object<cGameActor>(index) : nullptr; }
    cGameActor* GetNPC(int32_t slot) override { return slot == 3 ? Object<cGameActor>(4) : nullptr; }
    cZombieInfo* GetZombieInfo(int32_t index) override { return index < 100 ? Object<cZombieInfo>(8) : nullptr; }
    cDynamicProp* GetPropByInstanceId(int32_t id) override { return id == 7 ? Object<cDynamicProp>(9) : nullptr; }
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override {
        return slot == 2 ? Object<cTriggerVolumeProp>(10) : nullptr;
    }

private:
    template <class T>
    T* Object(int32_t n) {
        return reinterpret_cast<T*>(&mObjects[n]);
    }
    char mObjects[16] = {};
};
cFuzzReferences gReferences;
}  // namespace

// The event sources stand alone in this target; the scene's lookups are its own.
cEventReferences* GetEventReferences(cScene*) { return &gReferences; }
// Sending is not part of reading: no batch gathers anything here.
bool BatchDestroyZombie(cScene*, cDestroyZombieBroadcastEvent&) { return true; }
bool BatchMissionAction(cScene*, cMissionActionExecuteBroadcastEvent&) { return true; }
// Nor do the sending rules ask a session or a scene: the game is offline.
bool IsHostOrOffline() { return true; }
cP2PConnMesh* GetConnectedMesh() { return nullptr; }
bool HasMinigameManagers(cScene*) { return true; }
int32_t GetArenaMinigameState(cScene*) { return -1; }
bool SendSlicedZombieAsBladcycleKill(cScene*, cZombieTakingDamageBroadcastEvent&) { return true; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // A copy of exactly the unit, so that any read past it is caught.
    std::vector<uint8_t> unit(data, data + size);
    tBroadcastMessage envelope;
    int32_t consumed = envelope.ReadFromWire(unit.data(), static_cast<int32_t>(unit.size()));
    if (consumed < 0) return 0;
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    cBroadcastEvent* event =
        RebuildBroadcastEvent(nullptr, envelope, unit.data() + consumed, static_cast<int32_t>(unit.size()) - consumed,
                              storage, sizeof(storage));
    if (!event) return 0;
    char text[2048];
    cPacketBuffer dump(text, sizeof(text) - 1, cPacketBuffer::MODE_TEXT);
    event->DumpText(nullptr, dump);
    DestroyBroadcastEventInPlace(event);
    return 0;
}
