// What the zombie, damage, riding and creation events ask of props, items, vehicles and the scene,
// answered by the game's handler services over real objects in a started game scene: the replacement
// prop a created zombie's dolly gets, the items by name, the ridden vehicle and its bones, the scene's
// clock and a broken prop's sound.
#include "source/common/ai/gameservices/handlerservices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Runs the handler services over real props in a started game scene. SetUp registers the fixture's
// own items with a borrowed item manager and installs it before the world is made. The tests then
// make props through the scene's environment manager and compare the services' answers with the
// props, zombies and game objects themselves. TearDown undoes this in the opposite order, props
// first, then the world, then the item manager and the factory, because the props point at the
// items and are reached through the world.
class HandlerZombiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is one shared instance, so the fixture makes it only when there is none. The
        // flag remembers this, and TearDown then leaves a factory that was already there in place.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
        mCrate->mDurability = 10.0f;
        mTank = testsupport::MakeItem<cPortableItem>("AcetyleneTank");
        mDolly = testsupport::MakeItem<cPushableItem>("Dolly");
        mCart = testsupport::MakeItem<cVehicleItem>("Cart");
        // The items are of three different classes, so each pointer is cast to the base class to
        // give the braced list the single element type it needs. The fixture keeps ownership of
        // the items.
        for (cBaseItem* item : {static_cast<cBaseItem*>(mCrate.get()), static_cast<cBaseItem*>(mTank.get()),
                                static_cast<cBaseItem*>(mDolly.get()), static_cast<cBaseItem*>(mCart.get())})
            mItems.AddTopLevel(item);
        cItemManager::SetInstance(&mItems);
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        // This runs even when a failed assertion ended the test early. The controller belongs to a
        // player of the scene and the vehicle to a prop, so the link is cut while both still
        // exist.
        if (mRidden != nullptr) mRidden->GetController().SetVehicle(nullptr);
        Environment()->DestroyAllObjects();
        mWorld.reset();
        // The installed pointer leads to a member of this fixture and must not stay behind when
        // the fixture is gone.
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    cHandlerServices& Services() { return Scene().GetAIManager()->GetHandlerServices(); }
    // Returns null when the environment manager makes no prop, so callers assert on the result
    // first. The item must not be null, because its name is read here. Each call uses up a raw
    // number, even a failed one, so no two props of a test share an id.
    cDynamicProp* Make(const cBaseItem* item, const COORD3& at, int32_t owner) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item->GetName();
        params.mPosition = at;
        params.mInstanceId = MakePropInstanceId(owner, mNextRaw++);
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop != nullptr) prop->mTransform->mPosition = at;
        return prop;
    }

    bool mOwnFactory = false;
    std::unique_ptr<cPortableItem> mCrate;
    std::unique_ptr<cPortableItem> mTank;
    std::unique_ptr<cPushableItem> mDolly;
    std::unique_ptr<cVehicleItem> mCart;
    testsupport::cBorrowedItems mItems;
    // Holds items that a single test makes for itself. They must stay here until the fixture goes,
    // since TearDown destroys the props made from them only after the test body has ended.
    std::vector<std::unique_ptr<cBaseItem>> mKeptItems;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    // Null means that no test has put an actor into a vehicle and TearDown has no link to cut.
    cGameActor* mRidden = nullptr;
    int32_t mNextRaw = 1;
};

// A prop registered on an updating zombie is listed in its update info and in the scene's registry;
// a zombie that updates without an update info may hold no props.
TEST_F(HandlerZombiesTest, ARegisteredPropIsListedOnTheZombieAndInTheScenesRegistry) {
    cDynamicProp* crate = Make(mCrate.get(), COORD3(1.0f, 0.0f, 1.0f), PROP_SHARED_OWNER);
    ASSERT_NE(crate, nullptr);
    testsupport::cLoneZombie zombie(&Scene());
    tZombieUpdateInfo info;
    cGameGameObjectServices objects;
    EXPECT_FALSE(objects.CanZombieHoldProps(zombie)) << "updating, but nowhere to list a prop";
    zombie.mUpdateInfo = &info;
    EXPECT_TRUE(objects.CanZombieHoldProps(zombie));
    Services().RegisterZombieProp(&zombie, crate);
    EXPECT_TRUE(zombie.HasAttachedProp(crate));
    EXPECT_EQ(Scene().GetZombieManager()->GetPropRegistry().Find(crate), &zombie);
    cDynamicProp* out[4] = {};
    // The array has room for four props and the call returns how many it wrote, here one.
    EXPECT_EQ(Services().GetZombieAttachedProps(&zombie, out, 4), 1);
    EXPECT_EQ(out[0], crate);
    // The registry belongs to the scene and outlives this local zombie, so the zombie's links are
    // released before it goes out of scope.
    Scene().GetZombieManager()->GetPropRegistry().ReleaseZombie(&zombie);
    // The update info was declared after the zombie and is destroyed before it, so the pointer is
    // cleared first.
    zombie.mUpdateInfo = nullptr;
}

// The game's registry loses a prop's link when the prop is let go, and when it leaves the world.
TEST_F(HandlerZombiesTest, ARegisteredPropsLinkGoesWhenItIsReleasedOrDestroyed) {
    cDynamicProp* crate = Make(mCrate.get(), COORD3(1.0f, 0.0f, 1.0f), PROP_SHARED_OWNER);
    ASSERT_NE(crate, nullptr);
    testsupport::cLoneZombie zombie(&Scene());
    tZombieUpdateInfo info;
    zombie.mUpdateInfo = &info;
    cZombiePropRegistry& registry = Scene().GetZombieManager()->GetPropRegistry();
    // The counts are compared with this starting value, so the test does not depend on an empty
    // registry.
    const int32_t before = registry.GetCount();
    Services().RegisterZombieProp(&zombie, crate);
    EXPECT_EQ(registry.GetCount(), before + 1);
    Services().UnregisterZombieProp(&zombie, crate);
    EXPECT_EQ(registry.Find(crate), nullptr);
    EXPECT_EQ(registry.GetCount(), before);
    // The release above removed the link, so the prop is registered again to try the second way of
    // losing it.
    Services().RegisterZombieProp(&zombie, crate);
    ASSERT_EQ(registry.Find(crate), &zombie);
    // The prop is gone after this call, so the checks below go through the registry's count and
    // the zombie and no longer use the crate.
    ASSERT_TRUE(Environment()->DestroyProp(crate->GetSlot()));
    EXPECT_EQ(registry.GetCount(), before) << "a destroyed prop keeps no link";
    EXPECT_EQ(zombie.GetAttachedProp(0), nullptr) << "nor is it reached through the zombie";
    zombie.mUpdateInfo = nullptr;
}

TEST_F(HandlerZombiesTest, AReplacementPropIsMadeAtOnceAtItsReferenceWithTheReferencesOwner) {
    cDynamicProp* dolly = Make(mDolly.get(), COORD3(4.0f, 0.0f, -2.0f), PROP_SHARED_OWNER);
    ASSERT_NE(dolly, nullptr);
    cDynamicProp* tank = Services().SpawnReplacementProp("AcetyleneTank", dolly, 1);
    ASSERT_NE(tank, nullptr);
    EXPECT_NE(tank, dolly);
    EXPECT_EQ(tank->mItemDef, mTank.get());
    EXPECT_EQ(tank->mTransform->mPosition, COORD3(4.0f, 0.0f, -2.0f));
    // The owner is held in bits 13 to 15 of the instance id. An id of 0x4001, for example, gives
    // 0x4001 >> 13 = 2, and the raw number 1 below those bits drops out.
    EXPECT_EQ((tank->GetInstanceId() >> 13) & 0x7, PROP_SHARED_OWNER) << "every machine names it alike";
    EXPECT_EQ(Environment()->GetDynamicPropByInstanceId(tank->GetInstanceId()), tank);

    // An unknown item name and a missing reference each give no prop; the other argument is valid
    // in both calls, so each cause is tried alone.
    EXPECT_EQ(Services().SpawnReplacementProp("NoSuchItem", dolly, 1), nullptr);
    EXPECT_EQ(Services().SpawnReplacementProp("AcetyleneTank", nullptr, 1), nullptr);
}

TEST_F(HandlerZombiesTest, ItemsAreFoundByTheirNameHashAndToldApartByClass) {
    struct tCase {
        uint32_t mHash;
        const cBaseItem* mItem;
        bool mPushable;
    };
    const tCase cases[] = {
        {HashName("Dolly"), mDolly.get(), true},
        {HashName("Crate"), mCrate.get(), false},
        {HashName("NoSuchItem"), nullptr, false},
        {0u, nullptr, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mHash);
        const cBaseItem* item = Services().FindItemByHash(c.mHash);
        EXPECT_EQ(item, c.mItem);
        // In the last two rows the item is null, so this also checks that a null item does not
        // count as pushable.
        EXPECT_EQ(Services().IsPushableItem(item), c.mPushable);
    }
}

TEST_F(HandlerZombiesTest, AnActorRidesTheVehicleItsControllerIsIn) {
    cDynamicProp* cart = Make(mCart.get(), COORD3(1.0f, 0.0f, 7.0f), 0);
    ASSERT_NE(cart, nullptr);
    // The test attaches no game object itself; the cart gets its vehicle when the prop is created.
    // A missing one becomes null here and stops the test at the assertion below.
    cVehicle* vehicle = cart->GetExtension() != nullptr ? cart->GetExtension()->AsVehicle() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Services().GetRiddenVehicle(player), nullptr);
    // Noted before the link is made, so TearDown cuts it whichever later check fails.
    mRidden = player;
    player->GetController().SetVehicle(vehicle);
    EXPECT_EQ(Services().GetRiddenVehicle(player), cart);
    // A bone the cart's model lacks stands at the vehicle's own place.
    const COORD3 node = Services().GetVehicleNodePosition(cart, 0);
    EXPECT_NEAR(node.x, 1.0f, 1e-5f);
    EXPECT_NEAR(node.z, 7.0f, 1e-5f);
    EXPECT_EQ(Services().GetRiddenVehicle(nullptr), nullptr);
}

TEST_F(HandlerZombiesTest, TheServicesClockIsTheScenesAndAMovedPropStandsWhereItIsPut) {
    Scene().SetElapsedSeconds(12.5f);
    EXPECT_FLOAT_EQ(Services().GetSceneTime(), 12.5f);
    // A second, different time shows that the services read the scene's clock on each call and do
    // not keep the first answer.
    Scene().SetElapsedSeconds(13.0f);
    EXPECT_FLOAT_EQ(Services().GetSceneTime(), 13.0f);

    cDynamicProp* crate = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), 0);
    ASSERT_NE(crate, nullptr);
    Services().SetPropPosition(crate, COORD3(2.0f, 1.0f, 3.0f));
    EXPECT_EQ(crate->mTransform->mPosition, COORD3(2.0f, 1.0f, 3.0f));
}

TEST_F(HandlerZombiesTest, ABrokenPropsBreakSoundPlaysOnce) {
    cDynamicProp* crate = Make(mCrate.get(), COORD3(0.0f, 0.0f, 0.0f), 0);
    ASSERT_NE(crate, nullptr);
    cStringName sound("Crate");
    cStringName bank("props_crate");
    mCrate->mAudioItemName = &sound;
    mCrate->mAudioFilename = &bank;
    cAudioManager& audio = cAudioManager::Instance();
    // The audio manager is shared, so events posted earlier are dropped to make the count below
    // start from zero.
    audio.ClearPostedEvents();
    Services().NotifyAVPropBroke(crate);
    ASSERT_EQ(audio.GetPostedEventCount(), 1);
    EXPECT_STREQ(audio.GetPostedEvent(0)->GetName(), "PropEvent");
    Services().NotifyAVPropBroke(crate);
    EXPECT_EQ(audio.GetPostedEventCount(), 1) << "a prop breaks once";
    audio.ClearPostedEvents();
    // Both names are locals of this test, while the crate's item lives on in the fixture, so its
    // pointers are cleared before the names go.
    mCrate->mAudioItemName = nullptr;
    mCrate->mAudioFilename = nullptr;
}

// A corpse-attracting lure holds zombies in its ten claims: a place the handler fills becomes a new
// claim, used until it is freed; an ordinary lure and a crate hold none. A slot machine's user is
// the zombie seated at it.
TEST_F(HandlerZombiesTest, ACorpseAttractorsPlacesAreItsClaimsAndASlotMachinesUserIsItsSeatedZombie) {
    // The props' items outlive the props, which the fixture destroys.
    mKeptItems.push_back(testsupport::MakeItem<cZombieLureItem>("Corpse_Attractor"));
    // The list holds base pointers, so the item just added is cast back to its own class to reach
    // the flag.
    static_cast<cZombieLureItem*>(mKeptItems.back().get())->mIsCorpseAttractor = true;
    mKeptItems.push_back(testsupport::MakeItem<cZombieLureItem>("Lure"));
    mKeptItems.push_back(testsupport::MakeItem<cSlotMachineItem>("slots_lucky"));
    cDynamicProp* attractor = Make(mKeptItems[0].get(), COORD3(0.0f, 0.0f, 0.0f), PROP_SHARED_OWNER);
    cDynamicProp* lure = Make(mKeptItems[1].get(), COORD3(2.0f, 0.0f, 0.0f), PROP_SHARED_OWNER);
    cDynamicProp* crate = Make(mCrate.get(), COORD3(4.0f, 0.0f, 0.0f), PROP_SHARED_OWNER);
    cDynamicProp* slots = Make(mKeptItems[2].get(), COORD3(6.0f, 0.0f, 0.0f), PROP_SHARED_OWNER);
    ASSERT_NE(attractor, nullptr);
    ASSERT_NE(lure, nullptr);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(slots, nullptr);
    cHandlerServices& services = Services();
    EXPECT_TRUE(services.IsZombieHolder(attractor));
    EXPECT_FALSE(services.IsZombieHolder(lure));
    EXPECT_FALSE(services.IsZombieHolder(crate));
    EXPECT_FALSE(services.IsZombieHolder(nullptr));

    testsupport::cLoneZombie zombie(&Scene());
    // Both results start with the opposite of what an empty place should give, so the checks below
    // prove that the call wrote them.
    cZombieInfo* held = &zombie;
    bool used = true;
    ASSERT_TRUE(services.GetHolderPlace(attractor, 3, &held, &used));
    EXPECT_EQ(held, nullptr);
    EXPECT_FALSE(used);
    services.SetHolderPlace(attractor, 3, &zombie);
    ASSERT_TRUE(services.GetHolderPlace(attractor, 3, &held, &used));
    EXPECT_EQ(held, &zombie);
    EXPECT_TRUE(used);
    // The claim is read from the lure itself, which shows that the services changed the game
    // object's own state.
    const cZombieLure* claims = attractor->GetExtension()->AsZombieLure();
    EXPECT_EQ(claims->GetClaimState(3), cZombieLure::CLAIM_NEW) << "the lure starts the new claim";
    // Places run from 0 to MAX_CLAIMS - 1, so this index is the first one past the end.
    EXPECT_FALSE(services.GetHolderPlace(attractor, cZombieLure::MAX_CLAIMS, &held, &used)) << "ten places";
    EXPECT_FALSE(services.GetHolderPlace(lure, 0, &held, &used));
    // The attractor lives until TearDown but the zombie is a local, so its claim is freed here.
    services.SetHolderPlace(attractor, 3, nullptr);

    EXPECT_EQ(services.GetSlotMachineUser(slots), nullptr);
    EXPECT_EQ(services.GetSlotMachineUser(crate), nullptr);
    services.SetSlotMachineUser(slots, &zombie);
    EXPECT_EQ(services.GetSlotMachineUser(slots), &zombie);
    EXPECT_EQ(slots->GetExtension()->AsSlotMachine()->GetAttachedZombie(), &zombie);
    testsupport::cLoneZombie other(&Scene(), 1);
    // The call reports nothing when the machine is taken, so the refusal shows only in the user
    // read back afterwards.
    services.SetSlotMachineUser(slots, &other);
    EXPECT_EQ(services.GetSlotMachineUser(slots), &zombie) << "a machine in use keeps its user";
    // The machine outlives the local zombie seated at it, so the zombie is detached before the
    // test returns.
    slots->GetExtension()->AsSlotMachine()->DetachZombie();
}

}  // namespace
