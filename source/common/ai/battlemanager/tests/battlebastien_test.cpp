// The Bastien battle hands the chef his kitchen on the host: the grapple food down to the throwing pan
// in that order, then the pan, each as an attach of the prop to him.
#include "source/common/ai/battlemanager/battlebastien.h"

#include <gtest/gtest.h>

#include "source/common/camera/cameradirector.h"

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
    battle.OnReady();
    EXPECT_EQ(props[cBattleBastien::THROWING_PAN_PROP]->mThrowKind, 22);
    EXPECT_EQ(props[cBattleBastien::THROWING_PAN_PROP]->mThrowValueB, 10);
}

// The chef's fall counts as beaten only while he holds nobody; the framing is his own.
TEST(BattleBastienTest, TheChefIsBeatenOnlyWhenHeHoldsNobody) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition("boss_chef", 0);
    cNPCActor* chef = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(chef, nullptr);
    cBattleBastien battle(tBattleRecord{&world.Scene(), "Bastien", cBattleBastien::INDEX, 28});
    battle.RegisterBosses();
    battle.OnStart();
    const tAIWord word = reinterpret_cast<tAIWord>(static_cast<cGameActor*>(chef));
    battle.OnBossGrappleStart(0, word);
    chef->GetStatusInfo().SetHealth(0.0f);
    battle.UpdateBattle(0.0f);
    EXPECT_FALSE(battle.mBeaten) << "he holds a player";
    battle.OnBossGrappleEnd(0, word, 3);
    battle.UpdateBattle(0.0f);
    EXPECT_TRUE(battle.mBeaten);
    tBattleCameraParams framing;
    battle.GetBattleCameraSettings(&framing);
    EXPECT_NEAR(framing.mYawOffset, 1.308997f, 1e-5f);
    EXPECT_NEAR(framing.mPitch, -0.872665f, 1e-5f);
    EXPECT_FLOAT_EQ(framing.mDistance, 3.0f);
    EXPECT_FLOAT_EQ(framing.mTargetOffsets[1].y, 1.3f);
    EXPECT_FLOAT_EQ(framing.mEyeOffsets[0].y, 2.5f);
}

}  // namespace
