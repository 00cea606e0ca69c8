// Fuzz target of the battle events a peer sends, through the handlers the game registers, over a game
// scene whose ultimate fan battle (index 21, in its least form) is running and ready: any bytes as one
// received event data unit, its envelope read from the wire form and the event rebuilt against the
// scene. An "UltimateFanAction" (105) goes through its handler to the battle's bike impact on the struck
// prop (the fixture's prop when the event names none); other types are rebuilt and dropped. Whatever
// the bytes, the prop's durability stays a number and the battle keeps running.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleultimatefan.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t FAN_BATTLE = 21;
constexpr float PROP_DURABILITY = 100.0f;

struct tWorld {
    std::unique_ptr<gametest::cGameWorld> mGame;
    cBattleUltimateFan* mBattle = nullptr;
    cDynamicProp* mProp = nullptr;
};

tWorld& World() {
    static tWorld* world = [] {
        fuzzsupport::QuietStart();
        if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
        static tWorld made;
        made.mGame = std::make_unique<gametest::cGameWorld>();
        cScene& scene = made.mGame->Scene();
        cBattleManager* battles = scene.GetAIManager()->GetBattleManager();
        made.mBattle = dynamic_cast<cBattleUltimateFan*>(battles != nullptr ? battles->GetBattle(FAN_BATTLE) : nullptr);
        if (made.mBattle != nullptr) {
            made.mBattle->mState = cBattleInterface::STATE_RUNNING;
            made.mBattle->mReady = true;
        }
        made.mProp = made.mGame->MakeProp("FuzzStruckProp");
        return &made;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    tWorld& world = World();
    if (world.mBattle == nullptr) return 0;
    // A copy of exactly the unit, so that any read past it is caught.
    std::vector<uint8_t> unit(data, data + size);
    tBroadcastMessage envelope;
    const int32_t consumed = envelope.ReadFromWire(unit.data(), static_cast<int32_t>(unit.size()));
    if (consumed < 0) return 0;
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    cScene& scene = world.mGame->Scene();
    cBroadcastEvent* event = RebuildBroadcastEvent(&scene, envelope, unit.data() + consumed,
                                                   static_cast<int32_t>(unit.size()) - consumed, storage,
                                                   sizeof(storage));
    if (event == nullptr) return 0;
    if (envelope.GetType() == cUltimateFanActionBroadcastEvent::TYPE) {
        auto* fan = static_cast<cUltimateFanActionBroadcastEvent*>(event);
        if (fan->mProp == nullptr) fan->mProp = world.mProp;
        if (world.mProp != nullptr) world.mProp->mDurability = PROP_DURABILITY;
        cBroadcastManager::tHandler handler = world.mGame->Broadcasts().GetHandler(cUltimateFanActionBroadcastEvent::TYPE);
        if (handler) handler(&scene, envelope, event);
        if (world.mProp != nullptr) Check(std::isfinite(world.mProp->mDurability));
        Check(world.mBattle->mState == cBattleInterface::STATE_RUNNING);
    }
    DestroyBroadcastEventInPlace(event);
    return 0;
}
