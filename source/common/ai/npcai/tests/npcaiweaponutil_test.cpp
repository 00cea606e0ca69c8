// The NPC weapon utility over a survivor of a game scene: which holding, attachment and reload events
// it sends, in which order, and that without a sender they go out through the prop's scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/util/npcaiweaponutil.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One event as the sender saw it, cut down to plain fields. The same struct serves as the expected
// row in the test tables, so its member order must match the brace lists there: type, value, prop,
// line.
struct tSent {
    int32_t mType;
    int32_t mValue;  // the attach value, the attachment's value; 0 for the reload
    const cDynamicProp* mProp;
    int32_t mLine;
};
// Global because the sender is handed over as a plain function and has no fixture to write to. It
// outlives each test, so the fixture's constructor empties it.
std::vector<tSent> gSent;

// Stands in for the sender and files each event in gSent in the order of arrival. The type decides
// the cast. Whatever is neither an attach nor an attachment update is read as a
// cDynamicPropBroadcastEvent, so a further kind of event that does not derive from it needs its
// own branch before the last one.
void Record(const cGameActor&, cBroadcastEvent& event, const char* file, int32_t line) {
    EXPECT_STREQ(file, NPC_WEAPON_SOURCE_FILE);
    tSent sent{event.mBroadcastType, 0, nullptr, line};
    if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
        const auto& attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event);
        EXPECT_EQ(attach.mBitfield, 1);
        sent.mValue = attach.mState;
        sent.mProp = attach.mProp;
    } else if (event.mBroadcastType == cUpdatePropAttachmentDataBroadcastEvent::TYPE) {
        const auto& update = static_cast<const cUpdatePropAttachmentDataBroadcastEvent&>(event);
        sent.mValue = update.mBone;
        sent.mProp = update.mProp;
    } else {
        sent.mProp = static_cast<const cDynamicPropBroadcastEvent&>(event).mProp;
    }
    gSent.push_back(sent);
}

class NPCWeaponUtil : public ::testing::Test {
protected:
    NPCWeaponUtil() {
        gSent.clear();
        mCharacter = std::make_unique<gametest::cNamed<cSurvivorItem>>("weapon_util");
        mCharacter->mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        tSpawnNPCRequest request;
        request.mCharacter = mCharacter.get();
        // Naming the slot keeps the spawn the same in every test; the request only borrows the
        // character, which the fixture owns.
        request.mRequestedSlot = 0;
        mNPC = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        mItem = testsupport::MakeItem<cPlayerWeaponItem>("Pistol");
        mHeld = mWorld.MakeProp("Pistol", mItem.get());
        // Both pistols come from the same item, so nothing but the pointer tells them apart. That
        // is why the tests compare mProp by address.
        mOther = mWorld.MakeProp("Pistol", mItem.get());
    }
    // Writes the right hand's slot directly, without going through the utility, so setting up a
    // case adds nothing to gSent. A null prop empties the hand.
    void Hold(cDynamicProp* prop) {
        mNPC->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    }

    // Members are built in this order, so the factory scope is in place before the world is made
    // and goes away after it.
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    std::unique_ptr<cNPCItem> mCharacter;
    std::unique_ptr<cPlayerWeaponItem> mItem;
    // The NPC and the two props are borrowed pointers; the fixture does not delete them.
    cNPCActor* mNPC = nullptr;
    cDynamicProp* mHeld = nullptr;
    cDynamicProp* mOther = nullptr;
};

}  // namespace

TEST_F(NPCWeaponUtil, SettingTheHeldPropLetsGoFirstAndSendsNothingForWhatItAlreadyHolds) {
    ASSERT_NE(mNPC, nullptr);
    ASSERT_NE(mHeld, nullptr);
    ASSERT_NE(mOther, nullptr);
    constexpr int32_t LET_GO = NPC_WEAPON_ATTACH_LET_GO, TAKE = NPC_WEAPON_ATTACH_TAKE;
    cDynamicProp* const none = nullptr;
    struct tCase {
        const char* mName;
        bool mHolds;          // the right hand holds the first pistol
        bool mOtherParented;  // the second already hangs on the NPC
        cDynamicProp* mNew;
        cDynamicProp* mCurrent;
        std::vector<tSent> mExpected;
    } cases[] = {
        {"the prop it holds, found in its hands", true, false, mHeld, none, {}},
        {"the prop named as current", false, false, mHeld, mHeld, {}},
        {"a prop already parented to it", true, true, mOther, none, {}},
        {"no new prop only lets go", true, false, none, none, {{6, LET_GO, mHeld, 138}}},
        {"a switch lets go, then takes", true, false, mOther, none, {{6, LET_GO, mHeld, 138}, {6, TAKE, mOther, 145}}},
        {"the named current prop is let go", false, false, mOther, mHeld,
         {{6, LET_GO, mHeld, 138}, {6, TAKE, mOther, 145}}},
        {"empty hands only take", false, false, mOther, none, {{6, TAKE, mOther, 145}}},
        {"nothing to hold and nothing held", false, false, none, none, {}},
    };
    // The loop and the clean-up after it go through this extension unchecked.
    ASSERT_NE(mOther->GetExtension(), nullptr);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gSent.clear();
        Hold(c.mHolds ? mHeld : nullptr);
        // Set or cleared for every row, because the props are shared: the parent left by the third
        // row would otherwise silence the later rows that expect mOther to be taken.
        if (c.mOtherParented)
            mOther->GetExtension()->mParentLink.mParent.SetActor(mNPC);
        else
            mOther->GetExtension()->mParentLink.mParent.Clear();
        NPCWeaponUtilSetHeldProp(mNPC, c.mNew, c.mCurrent, Record);
        // Must be fatal, since the loop below indexes both lists by the same i.
        ASSERT_EQ(gSent.size(), c.mExpected.size());
        for (size_t i = 0; i < gSent.size(); ++i) {
            EXPECT_EQ(gSent[i].mType, c.mExpected[i].mType) << i;
            EXPECT_EQ(gSent[i].mValue, c.mExpected[i].mValue) << i;
            EXPECT_EQ(gSent[i].mProp, c.mExpected[i].mProp) << i;
            EXPECT_EQ(gSent[i].mLine, c.mExpected[i].mLine) << i;
        }
    }
    // With the parent link gone, the missing actor is the one reason left for sending nothing.
    mOther->GetExtension()->mParentLink.mParent.Clear();
    gSent.clear();
    NPCWeaponUtilSetHeldProp(nullptr, mOther, mHeld, Record);
    EXPECT_EQ(gSent.size(), 0u);
}

TEST_F(NPCWeaponUtil, TheAttachmentMovesOnlyForTheHeldPropAndTheReloadNamesTheHeldGun) {
    ASSERT_NE(mNPC, nullptr);
    Hold(mHeld);
    const COORD3 position(0.1f, 0.2f, 0.3f);
    const QUAT rotation;
    // None of the three calls may send, so a single count afterwards covers them. The first names
    // a prop that exists in the scene but is not in the hand.
    NPCWeaponUtilUpdateAttachment(mNPC, mOther, 4, position, rotation, Record);
    NPCWeaponUtilUpdateAttachment(mNPC, nullptr, 4, position, rotation, Record);
    NPCWeaponUtilUpdateAttachment(nullptr, mHeld, 4, position, rotation, Record);
    EXPECT_EQ(gSent.size(), 0u) << "no event for a prop it does not hold, nor without actor or prop";
    NPCWeaponUtilUpdateAttachment(mNPC, mHeld, 4, position, rotation, Record);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cUpdatePropAttachmentDataBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[0].mValue, 4);
    EXPECT_EQ(gSent[0].mProp, mHeld);
    EXPECT_EQ(gSent[0].mLine, NPC_WEAPON_LINE_ATTACHMENT);

    gSent.clear();
    NPCWeaponUtilReload(nullptr, Record);
    EXPECT_EQ(gSent.size(), 0u);
    NPCWeaponUtilReload(mNPC, Record);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, NPC_WEAPON_EVENT_RELOAD);
    // The reload call is given no prop, so finding mHeld here shows that it was looked up in the
    // NPC's hand.
    EXPECT_EQ(gSent[0].mProp, mHeld);
    EXPECT_EQ(gSent[0].mLine, NPC_WEAPON_LINE_RELOAD);
    Hold(nullptr);
    gSent.clear();
    NPCWeaponUtilReload(mNPC, Record);
    EXPECT_EQ(gSent.size(), 0u) << "empty hands hold no gun to reload";
}

namespace {
std::vector<int32_t> gObserved;
// Sees the events at the broadcast manager instead of at a sender, and keeps the type alone, which
// is enough to check the order.
void Observe(cScene*, const cBroadcastEvent& event) { gObserved.push_back(event.mBroadcastType); }
}  // namespace

TEST_F(NPCWeaponUtil, WithoutASenderTheEventsGoThroughThePropsSceneBroadcastManager) {
    ASSERT_NE(mNPC, nullptr);
    gObserved.clear();
    mWorld.Broadcasts().SetSendObserver(Observe);
    Hold(mHeld);
    NPCWeaponUtilSetHeldProp(mNPC, mOther, nullptr);
    NPCWeaponUtilReload(mNPC);
    // Taken off before the check, so that later broadcasts of this world are not recorded.
    mWorld.Broadcasts().SetSendObserver(nullptr);
    // The two sixes are the switch, letting go of mHeld and taking mOther; the 8 is the reload. It
    // also needs a prop in the hand after the switch, as empty hands send no reload.
    EXPECT_EQ(gObserved, (std::vector<int32_t>{6, 6, 8}));
}
