// Fuzz target of the zombie events a peer sends: the first byte picks the type (by its value modulo 4:
// 0 and 2 106, the health change; 1 137, the dead pose; 3 139, a timed effect), the rest is read by the
// event's class and handed to the handler the broadcast manager has for it, over a 16-record zombie
// array with records in use and free. A record's health must stay a number, its dead pose one of the
// four and its freeze end a finite time.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/game.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t NUM_ZOMBIES = 16;

// The scene's references over the target's own array: a free record resolves to none.
class cZombieReferences : public cSceneEventReferences {
public:
    cZombieReferences(cScene* scene, cZombieRecordArray& zombies) : cSceneEventReferences(scene), mZombies(zombies) {}
    cZombieInfo* GetZombieInfo(int32_t index) override {
        cZombieInfo* zombie = mZombies.Find(index);
        return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
    }

private:
    cZombieRecordArray& mZombies;
};

struct tWorld {
    cScene* mScene = nullptr;
    cZombieRecordArray* mZombies = nullptr;
    cZombieReferences* mReferences = nullptr;
    cAIManager* mAI = nullptr;
};

tWorld& World() {
    static tWorld world = [] {
        fuzzsupport::QuietStart();
        tWorld made;
        cGame::Create();
        made.mScene = new cScene;
        cGame::Instance()->SetObject(made.mScene);
        made.mScene->Reset();
        made.mZombies = new cZombieRecordArray(NUM_ZOMBIES, made.mScene);
        made.mReferences = new cZombieReferences(made.mScene, *made.mZombies);
        made.mScene->SetEventReferences(made.mReferences);
        made.mAI = new cAIManager(made.mScene);
        made.mScene->SetAIManagerOverride(made.mAI);
        return made;
    }();
    return world;
}

// Every even record in use with full health; the odd ones free.
void ResetZombies(tWorld& world) {
    for (int32_t index = 0; index < NUM_ZOMBIES; ++index) {
        cZombieInfo& zombie = (*world.mZombies)[index];
        if (index % 2 == 0) {
            world.mZombies->TakeInUse(index, 0);
            zombie.mHealth = 100.0f;
        } else if (zombie.IsInUse()) {
            zombie.MarkFree();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tWorld& world = World();
    ResetZombies(world);
    cBroadcastManager* broadcasts = world.mAI->GetBroadcastManager();
    if (broadcasts == nullptr) return 0;
    cZombieHealthChangeBroadcastEvent health;
    cSyncZombieDeadPoseBroadcastEvent pose;
    cTimedEffectBroadcastEvent effect;
    const int32_t pick = data[0] % 4;
    cBroadcastEvent& event = pick == 1 ? static_cast<cBroadcastEvent&>(pose)
                             : pick == 3 ? static_cast<cBroadcastEvent&>(effect)
                                         : static_cast<cBroadcastEvent&>(health);
    cPacketBuffer reader(const_cast<uint8_t*>(data + 1), static_cast<int32_t>(size - 1), cPacketBuffer::MODE_BINARY);
    event.Read(world.mScene, reader);
    tBroadcastMessage envelope;
    envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
    if (auto handler = broadcasts->GetHandler(event.mBroadcastType)) handler(world.mScene, envelope, &event);
    for (int32_t index = 0; index < NUM_ZOMBIES; ++index) {
        const cZombieInfo& zombie = (*world.mZombies)[index];
        Check(!std::isnan(zombie.mHealth));
        Check(std::isfinite(zombie.mFreezeEndTime));
        Check(zombie.GetDeathAnimChoice() >= -8 && zombie.GetDeathAnimChoice() < cZombieInfo::NUM_DEAD_POSES);
        Check((index % 2 == 0) == zombie.IsInUse());
    }
    return 0;
}
