// The Bastien battle hands the chef his kitchen on the host: the grapple food down to the throwing pan
// in that order, then the pan, each as an attach of the prop to him.
#include "source/common/ai/battlemanager/battlebastien.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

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

TEST(BattleBastienTest, TheChefIsHandedHisKitchenFromTheGrappleFoodDownToThePan) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition("boss_chef", 0);
    ASSERT_NE(battletest::SpawnNPC(world, definition, 2, 2), nullptr);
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
