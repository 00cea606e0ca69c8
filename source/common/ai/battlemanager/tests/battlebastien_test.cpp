// The Bastien battle hands the chef his kitchen on the host: the grapple food down to the throwing pan
// in that order, then the pan, each as an attach of the prop to him.
#include "source/common/ai/battlemanager/battlebastien.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

std::vector<const cDynamicProp*>& Attached() {
    static std::vector<const cDynamicProp*> attached;
    return attached;
}
void Record(cScene*, const cBroadcastEvent& event) {
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        Attached().push_back(attach->mProp);
}

class cChef : public cNPCItem {
public:
    cChef() {
        SetName("boss_chef", 9);
        SetNameHash(HashName("boss_chef"));
        mBossType = 0;
    }
};

TEST(BattleBastienTest, TheChefIsHandedHisKitchenFromTheGrappleFoodDownToThePan) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    cChef definition;
    tSpawnNPCRequest request;
    request.mCharacter = &definition;
    request.mRequestedSlot = 2;
    cNPCActor* chef = world.Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(chef, nullptr);
    chef->mControlState = 2;
    cDynamicProp* props[cBattleBastien::NUM_PROPS] = {};
    for (int32_t i = 0; i < cBattleBastien::NUM_PROPS; ++i) props[i] = world.MakeProp(cBattleBastien::PROP_NAMES[i]);
    cBattleBastien battle(tBattleRecord{&world.Scene(), "Bastien", cBattleBastien::INDEX, 28});
    battle.RegisterBosses();
    EXPECT_TRUE(battle.UsesGrappleMeter());
    Attached().clear();
    world.Broadcasts().SetSendObserver(Record);
    battle.OnReadyHost();
    world.Broadcasts().SetSendObserver(nullptr);
    const std::vector<const cDynamicProp*> expected = {props[6], props[5], props[4], props[3],
                                                       props[2], props[1], props[0]};
    EXPECT_EQ(Attached(), expected);
}

}  // namespace
