// What props ask of the players and the AI manager, answered in a started game scene with nothing
// faked: the players' skill flags for the slot machines and the poker seats, the local player's
// blocking byte for received prop states, a destroyed child prop leaving its parent's slot, a saved
// child hung by the attachment manager, the helicopter's debug marks.
#include <gtest/gtest.h>

#include <memory>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/pokertableseatservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class PropAnswersTest : public gametest::cStartedSceneTest {};

// A skill flag is set while its attribute has a level: the local player's count multiplies a slot
// machine's payout, each seated player's sets his poker skill.
TEST_F(PropAnswersTest, ThePlayersSkillFlagsAreCountedFromTheirAttributes) {
    const int32_t local = Scene().GetLocalUserPlayer();
    cPlayerAttributes* mine = Scene().GetPlayerAttributes(local);
    cPlayerAttributes* other = Scene().GetPlayerAttributes(local == 0 ? 1 : 0);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(other, nullptr);
    cGameSlotMachineServices slots;
    cGamePokerTableServices poker(Environment());
    EXPECT_EQ(slots.CountGamblingAttributes(), 0);

    mine->SetLevel(0, 1);
    mine->SetLevel(2, 3);
    mine->SetLevel(3, 2);  // past the three skill flags
    other->SetLevel(1, 1);
    EXPECT_EQ(slots.CountGamblingAttributes(), 2);
    EXPECT_EQ(poker.CountSkillFlags(local), 2);
    EXPECT_EQ(poker.CountSkillFlags(local == 0 ? 1 : 0), 1);
    EXPECT_EQ(poker.CountSkillFlags(7), 0) << "no such player";
    EXPECT_FLOAT_EQ(slots.SumGamblingBonus(), 0.0f) << "no theme active";
}

// The poker set-up's flush hands the queued lines to the user players' online records and empties
// the queue.
TEST_F(PropAnswersTest, ThePokerFlushDeliversTheQueuedLinesToThePlayersRecords) {
    cAIManager* ai = Scene().GetAIManager();
    ASSERT_NE(ai, nullptr);
    cDialogueManager* dialogue = ai->GetDialogueManager();
    cOnlineAI* online = ai->GetOnlineAI();
    ASSERT_NE(dialogue, nullptr);
    ASSERT_NE(online, nullptr);
    tOnlinePlayerRecord* record = online->GetPlayerRecord(1);
    ASSERT_NE(record, nullptr);
    const int32_t before = record->mNumLines;
    ASSERT_TRUE(dialogue->QueueLine(1, 0x51));
    cGamePokerTableServices poker(Environment());
    poker.FlushDialogueQueue();
    EXPECT_EQ(dialogue->GetNumQueuedLines(), 0);
    ASSERT_EQ(record->mNumLines, before + 1);
    EXPECT_EQ(record->mLines[before], 0x51u);
}

// While the local player's blocking byte is set, no received prop state applies.
TEST_F(PropAnswersTest, TheLocalPlayersBlockingByteBlocksReceivedPropStates) {
    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    cPropNetServices& services = GetPropNetServices();
    EXPECT_FALSE(services.IsLocalPlayerBlocked());
    player->GetStatusInfo().mBlocking = 1;
    EXPECT_TRUE(services.IsLocalPlayerBlocked());
    player->GetStatusInfo().mBlocking = 0;
}

// A child prop destroyed on its parent leaves the parent's attachment slot and its parent link.
TEST_F(PropAnswersTest, ADestroyedChildPropLeavesItsParentsSlot) {
    auto item = testsupport::MakeItem<cPlayerWeaponItem>("Bat");
    tDynamicPropParams params;
    params.mItem = item.get();
    cDynamicProp* parent = Environment().CreateDynamicProp(params);
    cDynamicProp* child = Environment().CreateDynamicProp(params);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    cDynamicPropExtension* parentObject = parent->GetExtension();
    cDynamicPropExtension* childObject = child->GetExtension();
    ASSERT_NE(parentObject, nullptr);
    ASSERT_NE(childObject, nullptr);
    ASSERT_GT(parentObject->GetNumAttachSlots(), 0);
    parentObject->GetAttachSlots()[0].mChild.SetProp(child);
    childObject->mParentLink.mParent.SetProp(parent);

    child->Destroy();
    EXPECT_EQ(parentObject->GetAttachSlots()[0].mChild.GetProp(), nullptr);
    EXPECT_EQ(childObject->mParentLink.mParent.GetProp(), nullptr);
}

// A child named in its owner's saved record comes back hung: the record is written by the prop's own
// save step while the child hangs on the owner through the attachment manager, then read by the
// owner of a fresh scene, where the child is announced to the AI manager and hung again.
TEST_F(PropAnswersTest, AChildInItsOwnersSavedRecordIsHungAgainOnAFreshSceneByTheAttachmentManager) {
    auto item = testsupport::MakeItem<cPlayerWeaponItem>("Bat");
    tDynamicPropParams params;
    params.mItem = item.get();
    params.mInstanceId = Environment().NewPropInstanceId();
    cDynamicProp* owner = Environment().CreateDynamicProp(params);
    params.mInstanceId = Environment().NewPropInstanceId();
    cDynamicProp* child = Environment().CreateDynamicProp(params);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(owner->GetExtension(), nullptr);
    ASSERT_GT(owner->GetExtension()->GetNumAttachSlots(), 1);
    const int32_t ownerId = owner->GetInstanceId();
    const int32_t childId = child->GetInstanceId();
    ASSERT_NE(childId, -1);
    ASSERT_NE(childId, ownerId);
    GetDynamicPropServices().OnPropAttached(*owner, *child);
    ASSERT_EQ(owner->GetExtension()->GetAttachSlots()[0].mChild.GetProp(), child);
    constexpr uint32_t LOCATOR = 0x5a17c0deu;
    child->mAttachLocatorName = LOCATOR;

    uint8_t area[128] = {};
    cSaveStream writing = cSaveStream::Writing(area, sizeof(area));
    uint32_t cursor = 0;
    ASSERT_TRUE(owner->Serialize(writing, cursor, 0));
    const uint32_t written = cursor;

    // The props come back under their saved ids, the child hanging nowhere yet.
    StopScene();
    StartScene();
    params.mInstanceId = ownerId;
    cDynamicProp* restored = Environment().CreateDynamicProp(params);
    params.mInstanceId = childId;
    cDynamicProp* restoredChild = Environment().CreateDynamicProp(params);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restoredChild, nullptr);
    ASSERT_NE(restoredChild->GetExtension(), nullptr);
    tParentLink* slots = restored->GetExtension()->GetAttachSlots();
    ASSERT_EQ(slots[0].mChild.GetProp(), nullptr);
    ASSERT_EQ(restoredChild->mAttachLocatorName, 0u);

    cSaveStream reading = cSaveStream::Reading(area, written);
    cursor = 0;
    ASSERT_TRUE(restored->Serialize(reading, cursor, 0));
    EXPECT_EQ(cursor, written) << "the whole record is read";
    EXPECT_EQ(slots[0].mChild.GetProp(), restoredChild);
    EXPECT_EQ(slots[1].mChild.GetProp(), nullptr) << "hung once";
    EXPECT_EQ(restoredChild->GetExtension()->mParentLink.mParent.GetProp(), restored);
    EXPECT_EQ(restoredChild->mAttachLocatorType, LOCATORTYPE_WEAPON_ATTACHMENT_POSITION);
    EXPECT_EQ(restoredChild->mAttachLocatorName, LOCATOR);
}

// The helicopter's debug marks reach the debug renderer; its render flag goes on the named mesh only.
TEST_F(PropAnswersTest, TheHelicoptersDebugMarksReachTheDebugRenderer) {
    const bool made = GetDebugRender() == nullptr;
    cDebugRender* debug = made ? CreateDebugRender() : GetDebugRender();
    ASSERT_NE(debug, nullptr);
    const int32_t before = debug->GetBlock(0).mLineCount;
    cHelicopterServices& services = GetHelicopterServices();
    services.DrawDebugLine(COORD3(0.0f, 0.0f, 0.0f), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(debug->GetBlock(0).mLineCount, before + 1);
    services.DrawDebugSphere(COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_GT(debug->GetBlock(0).mLineCount, before + 1);

    auto item = testsupport::MakeItem<cPlayerWeaponItem>("Bat");
    tDynamicPropParams params;
    params.mItem = item.get();
    cDynamicProp* prop = Environment().CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    services.SetNodeRenderFlag(*prop, "geo_frameShape", 0x100);  // a prop without a model: nothing to mark
    if (made) DestroyDebugRender();
}

}  // namespace
