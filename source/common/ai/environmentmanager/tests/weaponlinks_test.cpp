// A weapon's linked props: the child and partner its item names are spawned and linked both ways, the
// partner goes into an actor's hands and back out, and a weapon's flight travels in the peers' record to
// the part that flies.
#include "source/common/ai/environmentmanager/playerweapon.h"

#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/playerweaponservices.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

using gametest::cPropSessionTest;

class WeaponLinksTest : public cPropSessionTest {
protected:
    void SetUp() override {
        mSword = testsupport::MakeItem<cPlayerWeaponItem>("TestSword");
        mSheathInfo = std::make_unique<cSecondaryPropInfoItem>();
        mSheathInfo->mSecondaryPropAssetName.Set("TestSheath", 10);
        mShieldInfo = std::make_unique<cOverridePrimaryPropInfoItem>();
        mShieldInfo->mPrimaryPropAssetName.Set("TestShield", 10);
        mSword->AddChild(mSheathInfo.get());
        mSword->AddChild(mShieldInfo.get());
        mSword->Finalise();
        mSheath = testsupport::MakeItem<cPlayerWeaponItem>("TestSheath");
        mShield = testsupport::MakeItem<cPlayerWeaponItem>("TestShield");
        mBare = testsupport::MakeItem<cPlayerWeaponItem>("TestBareSword");
        StartSession({mSword.get(), mSheath.get(), mShield.get(), mBare.get()});
        InstallPlayerWeaponServices();
    }
    void TearDown() override {
        RemovePlayerWeaponServices();
        cPropSessionTest::TearDown();
    }
    cPlayerWeapon* Weapon(int32_t id) {
        cDynamicProp* prop = Prop(HOST, id);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    }
    static cPlayerWeapon* WeaponOf(cDynamicProp* prop) {
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    }

    std::unique_ptr<cPlayerWeaponItem> mSword, mSheath, mShield, mBare;
    std::unique_ptr<cSecondaryPropInfoItem> mSheathInfo;
    std::unique_ptr<cOverridePrimaryPropInfoItem> mShieldInfo;
};

// A weapon made in the game comes with the linked props its item names, each machine's its own: one
// shield and one sheath on either machine, none sent over.
TEST_F(WeaponLinksTest, AWeaponMadeInTheGameSpawnsItsLinkedPropsOnEachMachine) {
    const auto count = [&](int32_t machine, const cBaseItem* item) {
        int32_t n = 0;
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = Environment(machine).GetPropInSlot(slot);
            const cProp* dynamic = prop != nullptr ? prop->AsDynamicProp() : nullptr;
            n += dynamic != nullptr && static_cast<const cDynamicProp*>(dynamic)->mItemDef == item ? 1 : 0;
        }
        return n;
    };
    const int32_t id = SpawnOnBoth("TestSword", COORD3(2.0f, 1.0f, 3.0f));
    ASSERT_NE(id, -1);
    for (int32_t machine : {HOST, CLIENT}) {
        cDynamicProp* prop = Prop(machine, id);
        cPlayerWeapon* sword = WeaponOf(prop);
        ASSERT_NE(sword, nullptr) << machine;
        ASSERT_NE(sword->GetPartnerProp(), nullptr) << machine;
        ASSERT_NE(sword->GetChildProp(), nullptr) << machine;
        EXPECT_EQ(sword->GetPartnerProp()->mItemDef, mShield.get()) << machine;
        EXPECT_EQ(WeaponOf(sword->GetChildProp())->GetPartnerProp(), sword->GetPartnerProp()) << machine;
        EXPECT_EQ(count(machine, mShield.get()), 1) << machine;
        EXPECT_EQ(count(machine, mSheath.get()), 1) << machine;
    }

    // Picking up the child, which shares the partner, lets go of the partner the actor took.
    cPlayerWeapon* sword = WeaponOf(Prop(HOST, id));
    cDynamicProp* shield = sword->GetPartnerProp();
    cGameActor* actor = mSession->Scene(HOST).GetActorManager()->GetPlayer(0);
    ASSERT_NE(actor, nullptr);
    actor->mRole = ROLE_PLAYER;
    cAttachmentManager* attachments = ActorAttachments(actor);
    ASSERT_NE(attachments, nullptr);
    mSession->As(HOST, [&] { sword->GivePartnerToActor(actor); });
    ASSERT_TRUE(attachments->FindAttachment(actor, shield));
    mSession->As(HOST, [&] { WeaponOf(sword->GetChildProp())->OnPickedUp(actor); });
    EXPECT_FALSE(attachments->FindAttachment(actor, shield));
}

TEST_F(WeaponLinksTest, TheItemsLinkedPropsAreSpawnedAndLinkedBackToTheWeapon) {
    const int32_t id = SpawnOnBoth("TestSword", COORD3(2.0f, 1.0f, 3.0f));
    const int32_t bare = SpawnOnBoth("TestBareSword", COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(id, -1);
    ASSERT_NE(bare, -1);
    cPlayerWeapon* sword = Weapon(id);
    ASSERT_NE(sword, nullptr);
    mSession->As(HOST, [&] {
        sword->SpawnPartner();
        sword->SpawnChild();
        // An item that names no linked props spawns none.
        Weapon(bare)->SpawnPartner();
        Weapon(bare)->SpawnChild();
    });
    EXPECT_EQ(Weapon(bare)->GetPartnerProp(), nullptr);
    EXPECT_EQ(Weapon(bare)->GetChildProp(), nullptr);

    cDynamicProp* shield = sword->GetPartnerProp();
    cDynamicProp* sheath = sword->GetChildProp();
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(sheath, nullptr);
    EXPECT_EQ(shield->mItemDef, mShield.get());
    EXPECT_EQ(sheath->mItemDef, mSheath.get());
    EXPECT_FLOAT_EQ(sheath->mTransform->mPosition.x, 2.0f) << "the child starts at its holder";
    EXPECT_EQ(WeaponOf(shield)->GetParentProp(), sword->GetOwner());
    EXPECT_EQ(WeaponOf(sheath)->GetParentProp(), sword->GetOwner());
    EXPECT_EQ(WeaponOf(sheath)->GetPartnerProp(), shield) << "the child shares the partner";
    EXPECT_EQ(shield->mTransform->mFlag & tPropFlags::FLAG_HIGHLIGHTED, 0u);

    // Clearing the partner unlinks both sides; a weapon is never its own partner.
    sword->ClearPartner();
    EXPECT_EQ(sword->GetPartnerProp(), nullptr);
    EXPECT_EQ(WeaponOf(shield)->GetParentProp(), nullptr);
    sword->SetPartner(sword->GetOwner());
    EXPECT_EQ(sword->GetPartnerProp(), nullptr);
}

TEST_F(WeaponLinksTest, ThePartnerGoesIntoTheActorsHandsAndLeavesThemAgain) {
    const int32_t id = SpawnOnBoth("TestSword", COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(id, -1);
    cPlayerWeapon* sword = Weapon(id);
    cGameActor* actor = mSession->Scene(HOST).GetActorManager()->GetPlayer(0);
    ASSERT_TRUE(sword != nullptr && actor != nullptr);
    cAttachmentManager* attachments = ActorAttachments(actor);
    ASSERT_NE(attachments, nullptr);
    // The session's player keeps its attachments once it plays the player's part.
    actor->mRole = ROLE_PLAYER;
    // Nothing to give without a partner (the one the sword came with is let go first).
    sword->ClearPartner();
    mSession->As(HOST, [&] { sword->GivePartnerToActor(actor); });
    mSession->As(HOST, [&] { sword->SpawnPartner(); });
    cDynamicProp* shield = sword->GetPartnerProp();
    ASSERT_NE(shield, nullptr);
    shield->mTransform->mFlag |= cPlayerWeapon::FLAG_PARTNER_KEPT;
    WeaponOf(shield)->Activate();

    mSession->As(HOST, [&] { sword->GivePartnerToActor(actor); });
    EXPECT_TRUE(attachments->FindAttachment(actor, shield));
    EXPECT_EQ(shield->GetExtension()->GetParentActor(), actor);
    EXPECT_EQ(shield->mTransform->mFlag & cPlayerWeapon::FLAG_PARTNER_KEPT, 0u);
    EXPECT_FALSE(WeaponOf(shield)->IsActiveWeapon());

    mSession->As(HOST, [&] { sword->TakePartnerFromActor(actor); });
    EXPECT_FALSE(attachments->FindAttachment(actor, shield));
    EXPECT_EQ(sword->GetPartnerProp(), shield) << "the weapon keeps its partner";

}

// A weapon made of parts reports its flight through its parent, and a peer's record sets it on the part
// that flies (the child of a weapon that is no one's part).
TEST_F(WeaponLinksTest, AFlightTravelsInThePeersRecordToThePartThatFlies) {
    const int32_t ids[3] = {SpawnOnBoth("TestSword", COORD3(0.0f, 1.0f, 0.0f)),
                            SpawnOnBoth("TestSheath", COORD3(0.0f, 1.0f, 0.0f)),
                            SpawnOnBoth("TestShield", COORD3(0.0f, 1.0f, 0.0f))};
    for (int32_t id : ids) ASSERT_NE(id, -1);
    cPlayerWeapon* parent = Weapon(ids[0]);
    cPlayerWeapon* part = Weapon(ids[1]);
    cDynamicProp* partner = Prop(HOST, ids[2]);
    constexpr uint8_t IN_FLIGHT = 0x1;

    struct tCase {
        const char* mWhat;
        bool mLinked;
        uint8_t mFlying;
        bool mReported;
    };
    const tCase cases[] = {
        {"a free weapon in flight", false, IN_FLIGHT, true},
        {"a free weapon at rest", false, 0, false},
        {"a part in flight, through its parent", true, IN_FLIGHT, true},
        {"a part at rest, through its parent", true, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        part->SetLinkedPropA(c.mLinked ? parent->GetOwner() : nullptr);
        part->SetHeldProp(c.mLinked ? partner : nullptr);
        parent->GetOwner()->mFlightBits = c.mFlying ? 0 : IN_FLIGHT;
        part->GetOwner()->mFlightBits = c.mFlying;
        cDynamicPropExtension::tNetworkInfo out;
        part->FillNetworkInfo(out);
        EXPECT_EQ(out.mInFlight, c.mReported);
        if (c.mLinked) { EXPECT_EQ(parent->GetOwner()->mFlightBits & IN_FLIGHT, c.mFlying); }
    }

    // Applied to a weapon that is no one's part, the flight goes to its child; a part keeps its own.
    part->SetLinkedPropA(nullptr);
    part->SetHeldProp(nullptr);
    parent->SetLinkedPropB(part->GetOwner());
    part->GetOwner()->mFlightBits = 0;
    cDynamicPropExtension::tNetworkInfo flying;
    parent->FillNetworkInfo(flying);
    flying.mInFlight = true;
    EXPECT_TRUE(parent->ApplyNetworkInfo(flying));
    EXPECT_EQ(part->GetOwner()->mFlightBits & IN_FLIGHT, IN_FLIGHT);
    part->SetLinkedPropA(parent->GetOwner());
    part->SetLinkedPropB(Prop(HOST, ids[2]));
    partner->mFlightBits = 0;
    EXPECT_TRUE(part->ApplyNetworkInfo(flying));
    EXPECT_EQ(partner->mFlightBits & IN_FLIGHT, 0);
}

}  // namespace
