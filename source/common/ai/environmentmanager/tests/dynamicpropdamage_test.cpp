// Dynamic prop damage: what ApplyDamage sends and refuses, the damage rules in their order, the
// carrying player's scaling, received damage events and destruction, the uses of consumables and
// the alternate and damaged textures.
#include "source/common/ai/environmentmanager/dynamicpropdamage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using testsupport::cTestGameObject;
using testsupport::MakeItem;

// A prop without a game object.
constexpr int32_t NO_OBJECT = -100;

// One recorded broadcast. Both observed event types share this record: a damage event fills the
// damage and the contact flag and leaves the action at -1, while a prop action leaves the damage
// at 0 and the flag false.
struct tSent {
    int32_t mType;
    float mDamage;
    bool mPointValid;
    int32_t mAction;
};
// Global because the observer is a free function with no fixture to reach. SetUp empties it, and
// tests clear it again before each step whose sends they count.
std::vector<tSent> gSent;

// The type tag is checked before each downcast, since the base event does not say which class it
// really is. Other event types are dropped, so the counts in gSent cover damage and prop action
// messages alone.
void ObserveSends(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cDynamicPropTakeDamageBroadcastEvent::TYPE) {
        const auto& damage = static_cast<const cDynamicPropTakeDamageBroadcastEvent&>(event);
        gSent.push_back({event.mBroadcastType, damage.mDamage, damage.mContactPointValid, -1});
    } else if (event.mBroadcastType == cPropActionBroadcastEvent::TYPE) {
        gSent.push_back(
            {event.mBroadcastType, 0.0f, false, static_cast<const cPropActionBroadcastEvent&>(event).mAction});
    }
}

// Stands in for the prop services. The money reaction is what the tests use to tell that a
// destruction went through: an entry in mMoney means it paid, an empty list means it was refused
// or never reached.
class cRecordingPropServices : public cDynamicPropServices {
public:
    bool IsMinigameRunning() override { return mMinigame; }
    void PlayMoneyReaction(cDynamicProp&, int32_t money) override { mMoney.push_back(money); }
    bool mMinigame = false;
    std::vector<int32_t> mMoney;
};

// Answers the damage code's queries from plain fields that a test sets, and logs what it is asked
// to do in mCalls as text. Because all actions share that one list, comparing it also checks their
// order.
class cRecordingDamageServices : public cPropDamageServices {
public:
    const cDynamicProp* GetPlayerVehicleProp(const cScene*) override { return mPlayerVehicle; }
    bool HasDriver(const cDynamicProp&) override { return mDriver; }
    // True for the use event alone, so code that asks about a different animation event gets false
    // even while mAnimationActive is set.
    bool IsAnimationEventActive(const cGameActor&, uint32_t event) override {
        return mAnimationActive && event == USE_ANIMATION_EVENT;
    }
    bool IsEffectRunning(const cDynamicProp&, int32_t code) override {
        return mUseEffect && code == EFFECT_TRIGGER_USE;
    }
    void PlayDestructionEffect(cDynamicProp&, int32_t player) override {
        mCalls.push_back("Effect:" + std::to_string(player));
    }
    void NotifyPrestigeOfDestroyedProp(cDynamicProp&) override { mCalls.push_back("Prestige"); }
    void PlayDamageSound(cDynamicProp&, const char* event, const char* bank) override {
        mCalls.push_back(std::string("Sound:") + event + "/" + bank);
    }
    int32_t GetStreamedDefinitionIndex(const cDynamicProp&) override { return mStreamedIndex; }
    // Ignores the index when it picks the new definition and always assigns mMovedDefinition. A
    // caller that builds its request from the definition it had before the move therefore produces
    // a visibly different id.
    bool MoveStreamedDefinition(cDynamicProp& prop, int32_t index) override {
        mCalls.push_back("Move:" + std::to_string(index));
        prop.mPropDefIndex = mMovedDefinition;
        return true;
    }
    int32_t GetLevelChannel() override { return mChannel; }
    // The two numbers and the flags are joined without separators, so the log entry ends in a
    // single run of digits such as 224. The request id is kept apart in mRequests.
    bool QueueTextureLoad(uint32_t request, const char* name, int32_t a, int32_t b, uint32_t flags) override {
        mRequests.push_back(request);
        mCalls.push_back(std::string("Load:") + name + ":" + std::to_string(a) + std::to_string(b) +
                         std::to_string(flags));
        return true;
    }
    const cDynamicProp* mPlayerVehicle = nullptr;
    bool mDriver = false;
    bool mAnimationActive = false;
    bool mUseEffect = false;
    int32_t mStreamedIndex = 0;
    int32_t mChannel = 0;
    // Index 7 with a high bit set on top. The expected request id 0x207F0007 shows that the 7 gets
    // through and the 0x40000000 does not.
    int32_t mMovedDefinition = 0x40000000 | 7;
    std::vector<std::string> mCalls;
    std::vector<uint32_t> mRequests;
};

// A dummy peer mesh: its presence makes the session connected.
class cSilentMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

// An item with alternate textures; the names are the test's, not the factory pool's.
struct tTexturedItem {
    // Each pair gives a zero-based texture slot and its name. The info item receives raw pointers
    // into mNames, so this object must outlive every use of the item, and a slot must stay below
    // NUM_TEXTURES because nothing here checks it.
    explicit tTexturedItem(std::initializer_list<std::pair<int32_t, const char*>> names) {
        mItem = MakeItem<cPhysicsItem>("Crate");
        mItem->mDurability = 100.0f;
        mInfo = MakeItem<cAlternateTextureInfoItem>("Textures");
        for (const auto& [index, name] : names) {
            mNames[index].Set(name);
            mInfo->mTextureNames[index] = &mNames[index];
        }
        mItem->AddChild(mInfo.get());
    }
    // Members are destroyed in reverse order, so mNames goes before mInfo. Clearing the pointers
    // first keeps the info item from being left with addresses of strings that no longer exist.
    ~tTexturedItem() {
        for (cStringName*& name : mInfo->mTextureNames) name = nullptr;
    }
    std::unique_ptr<cPhysicsItem> mItem;
    std::unique_ptr<cAlternateTextureInfoItem> mInfo;
    cStringName mNames[cAlternateTextureInfoItem::NUM_TEXTURES];
};

// Shared setup for the tests: a game world, the two recording services, a manager that creates the
// props and a crate of durability 100. The services and the send observer are installed globally,
// so TearDown has to take them out again.
class PropDamage : public ::testing::Test {
protected:
    // The services and the observer are in place before the manager exists, so anything it does
    // from its construction onwards already meets the recording versions.
    void SetUp() override {
        gSent.clear();
        SetDynamicPropServices(&mPropServices);
        SetPropDamageServices(&mServices);
        mWorld.Broadcasts().SetSendObserver(ObserveSends);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mCrate = MakeItem<cPhysicsItem>("Crate");
        mCrate->mDurability = 100.0f;
    }
    void TearDown() override {
        // The game objects belong to mObjects, not to the props. Unhooking them while the manager
        // still holds the props means that destroying a prop cannot touch an object through its
        // extension pointer.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager->GetPropInSlot(slot))) prop->SetExtension(nullptr);
        mManager.reset();
        // The observer and both services are reset because they are reached through global state
        // or the world, and the service objects die with this fixture. The session goes back to a
        // host without a mesh, so a mesh local to one test is not left behind for the next.
        mWorld.Broadcasts().SetSendObserver(nullptr);
        SetPropDamageServices(nullptr);
        SetDynamicPropServices(nullptr);
        SetOnlineSessionState(true, nullptr);
    }
    // Creates a prop that is ready and at full durability, so a test needs to change just the
    // condition it is about. NO_OBJECT leaves the prop without an extension; any other value,
    // GAMEOBJECT_NONE included, attaches a test object, which is needed wherever GetExtension() is
    // dereferenced. The manager owns the prop and mObjects owns the object.
    cDynamicProp* Make(const cBaseItem* item, int32_t objectType = NO_OBJECT) {
        tDynamicPropParams params;
        params.mItem = item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mDurability = item != nullptr ? MaximumOf(item) : 0.0f;
        if (objectType != NO_OBJECT) {
            mObjects.push_back(std::make_unique<cTestGameObject>(prop, objectType));
            prop->SetExtension(mObjects.back().get());
        }
        return prop;
    }
    // The item must not be null; Make checks that first. An item that is not a physics item yields
    // 0, and a prop with durability 0 refuses damage.
    static float MaximumOf(const cBaseItem* item) {
        const cPhysicsItem* physics = item->As<cPhysicsItem>();
        return physics != nullptr ? physics->mDurability : 0.0f;
    }
    cBattleManager* Battles() { return mWorld.Scene().GetAIManager()->GetBattleManager(); }

    gametest::cGameWorld mWorld;
    cRecordingPropServices mPropServices;
    cRecordingDamageServices mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cPhysicsItem> mCrate;
    std::vector<std::unique_ptr<cTestGameObject>> mObjects;
};

// Covers the sending side: the amount is clamped and scaled before it goes out, and an accepted
// call returns true even when the amount sent is 0. A refusal is told apart by returning false
// with no message at all.
TEST_F(PropDamage, ApplyDamageSendsTheClampedScaledAmountAndARefusalSendsNothing) {
    auto car = MakeItem<cVehicleItem>("Car");
    car->mDurability = 100.0f;
    cBattleInterface battle(&mWorld.Scene());
    ASSERT_NE(Battles(), nullptr);
    // The battle table holds a plain pointer to a local object, which is why the entry is set back
    // to null after the loop, before the local goes out of scope.
    Battles()->mBattles[VEHICLE_DAMAGE_BATTLE] = &battle;
    struct tCase {
        const char* mName;
        bool mVehicle;
        int32_t mBattleState;
        float mAmount;
        float mSent;
    } cases[] = {
        {"negative damage goes out as 0", false, 0, -5.0f, 0.0f},
        {"damage that is not a number goes out as 0", false, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"plain damage", false, 1, 40.0f, 40.0f},
        {"a vehicle in battle 18's state 1 takes a quarter", true, 1, 40.0f, 10.0f},
        {"a vehicle outside that battle state takes it all", true, 0, 40.0f, 40.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gSent.clear();
        // The quarter needs both conditions. With state 1 a vehicle turns 40 into 10, a crate
        // still sends 40, and with state 0 the vehicle sends 40 too.
        battle.mState = c.mBattleState;
        cDynamicProp* prop = c.mVehicle ? Make(car.get(), GAMEOBJECT_VEHICLE) : Make(mCrate.get());
        const COORD3 point(1.0f, 2.0f, 3.0f);
        EXPECT_TRUE(prop->ApplyDamage(c.mAmount, &point));
        ASSERT_EQ(gSent.size(), 1u);
        EXPECT_FLOAT_EQ(gSent[0].mDamage, c.mSent);
        EXPECT_TRUE(gSent[0].mPointValid);
    }
    Battles()->mBattles[VEHICLE_DAMAGE_BATTLE] = nullptr;

    gSent.clear();
    cDynamicProp* plain = Make(mCrate.get());
    // No contact point is a valid call: the damage still goes out, with the point marked invalid
    // so that a receiver can tell it from a real position.
    EXPECT_TRUE(plain->ApplyDamage(1.0f, nullptr));
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_FALSE(gSent[0].mPointValid);
    gSent.clear();
    EXPECT_FALSE(Make(nullptr)->ApplyDamage(10.0f, nullptr));
    EXPECT_TRUE(gSent.empty());
}

// Covers how a prop takes over the owner of the prop that set it off. The lookup goes by instance
// id, a source owned by a user gives that user's player, otherwise the source's own owner actor is
// used, and then the reaction is triggered.
TEST_F(PropDamage, TheEventOwnerStepHandsOnTheSourcesOwnerThenRunsTheReaction) {
    cDynamicProp* prop = Make(mCrate.get());
    prop->mTransform->mInstanceId = 10;
    cDynamicProp* source = Make(mCrate.get());
    source->mTransform->mInstanceId = 11;
    cGameActor* player2 = mWorld.Scene().GetPlayer(2);
    cGameActor* holder = mWorld.Scene().GetPlayer(1);
    ASSERT_NE(player2, nullptr);
    struct tCase {
        const char* mWhat;
        int32_t mInstanceId;
        int32_t mOwnership;
        cGameActor* mSourceOwner;
        cGameActor* mOwnerAfter;
        size_t mSends;
    } cases[] = {
        {"its own prop: nothing", 10, 4, nullptr, nullptr, 0},
        {"no such prop: only the reaction", 999, 4, nullptr, nullptr, 1},
        {"owned by user 2: player 2", 11, 2, holder, player2, 1},
        {"no user: the source's owner", 11, 5, holder, holder, 1},
        {"no user and no owner: only the reaction", 11, 4, nullptr, nullptr, 1},
    };
    // The prop has id 10 and the source 11, so 10 means the prop set itself off and stops before
    // the reaction, while 999 matches nothing yet still reacts. In the third case the source's
    // owner actor is player 1, but ownership 2 wins and player 2 is handed on.
    for (const tCase& c : cases) {
        gSent.clear();
        // Cleared for each case, because the same prop is reused and an owner inherited in an
        // earlier one would otherwise look like a result of this one.
        prop->SetOwnerActor(nullptr);
        source->mNetworkOwner = c.mOwnership;
        source->SetOwnerActor(c.mSourceOwner);
        EXPECT_TRUE(mManager->InheritPropOwner({prop, cExplosiveExplodeBroadcastEvent::TYPE, c.mInstanceId})) << c.mWhat;
        EXPECT_EQ(prop->GetOwnerActor(), c.mOwnerAfter) << c.mWhat;
        ASSERT_EQ(gSent.size(), c.mSends) << c.mWhat;
        if (c.mSends == 1) {
            EXPECT_FLOAT_EQ(gSent[0].mDamage, 0.5f);  // no behaviour object: 0.5 damage
        }
    }
    // A behaviour object answers the reaction itself, and the KC train query goes through it.
    gSent.clear();
    // With a game object attached, TriggerEventReaction returns false and the default 0.5 damage
    // is not sent. The train query then has to tell apart the right object type, a prop without an
    // object, a neighbouring type and a null prop; the last three give null.
    cDynamicProp* train = Make(mCrate.get(), GAMEOBJECT_KC_TRAIN);
    EXPECT_FALSE(train->TriggerEventReaction());
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(static_cast<void*>(GameObjectAsKCTrain(train)), static_cast<void*>(train->GetExtension()));
    EXPECT_EQ(GameObjectAsKCTrain(prop), nullptr);
    EXPECT_EQ(GameObjectAsKCTrain(Make(mCrate.get(), GAMEOBJECT_KC_TRAIN + 1)), nullptr);
    EXPECT_EQ(GameObjectAsKCTrain(nullptr), nullptr);
}

// Each row starts from a prop that could take damage and changes one thing, so a false result
// points to the rule named in the row. The rows that expect true mark the limits of a rule, such
// as a protected vehicle with nobody driving it.
TEST_F(PropDamage, CanTakeDamageFollowsItsRules) {
    auto firearm = MakeItem<cFirearmItem>("Pistol");
    auto launcher = MakeItem<cProjectileLauncherItem>("Launcher");
    auto spray = MakeItem<cSprayItem>("Spray");
    auto knowledge = MakeItem<cKnowledgeItem>("Book");
    auto unlimited = MakeItem<cPhysicsItem>("Anvil");
    unlimited->mUnlimitedDurability = true;
    // Make copies the item's durability into the prop, and 0 is itself a reason to refuse. A
    // positive value leaves the item's kind and the flags to decide these rows.
    for (cPhysicsItem* item : {static_cast<cPhysicsItem*>(firearm.get()), static_cast<cPhysicsItem*>(launcher.get()),
                               static_cast<cPhysicsItem*>(spray.get()), static_cast<cPhysicsItem*>(knowledge.get())})
        item->mDurability = 10.0f;
    const cBaseItem* crate = mCrate.get();
    struct tCase {
        const char* mName;
        const cBaseItem* mItem;
        int32_t mObject;
        uint32_t mFlags;
        std::function<void(cDynamicProp&)> mSetUp;
        bool mExpected;
    } cases[] = {
        {"a plain crate", crate, NO_OBJECT, 0, nullptr, true},
        {"no item", nullptr, NO_OBJECT, 0, nullptr, false},
        {"state bit 0x40", crate, NO_OBJECT, 0, [](cDynamicProp& p) { p.mStateBits |= 0x40; }, false},
        {"spawn bit 1", crate, NO_OBJECT, 0, [](cDynamicProp& p) { p.mSpawnBits |= 0x2; }, false},
        {"attached game object", crate, GAMEOBJECT_NONE, 0,
         [](cDynamicProp& p) { p.GetExtension()->mStateFlags |= cDynamicPropExtension::STATE_ATTACHED; }, false},
        {"unlimited durability", unlimited.get(), NO_OBJECT, 0, nullptr, false},
        {"a throw kind", crate, NO_OBJECT, 0, [](cDynamicProp& p) { p.mThrowKind = 1; }, false},
        {"durability 0", crate, NO_OBJECT, 0, [](cDynamicProp& p) { p.mDurability = 0.0f; }, false},
        {"recently hit", crate, NO_OBJECT, 0, [](cDynamicProp& p) { p.mStateBits |= cDynamicProp::STATE_RECENTLY_HIT; },
         false},
        {"a vehicle while a minigame runs", crate, GAMEOBJECT_VEHICLE, 0,
         [this](cDynamicProp&) { mPropServices.mMinigame = true; }, false},
        {"the player's own vehicle", crate, GAMEOBJECT_VEHICLE, 0,
         [this](cDynamicProp& p) { mServices.mPlayerVehicle = &p; }, false},
        {"a rollable marked destroyed", crate, GAMEOBJECT_ROLLABLE, 0,
         [](cDynamicProp& p) { p.mTransform->mFlag |= cDynamicProp::FLAG_DAMAGED_STATE; }, false},
        {"a rollable", crate, GAMEOBJECT_ROLLABLE, 0, nullptr, true},
        {"a firearm without flag bit 0", firearm.get(), NO_OBJECT, 0, nullptr, false},
        {"a firearm with flag bit 0", firearm.get(), NO_OBJECT, 1, nullptr, true},
        {"a launcher with flag bit 0", launcher.get(), NO_OBJECT, 1, nullptr, false},
        {"a launcher without it", launcher.get(), NO_OBJECT, 0, nullptr, true},
        {"a spray with flag bit 0", spray.get(), NO_OBJECT, 1, nullptr, false},
        {"the no-damage cheat", crate, NO_OBJECT, 0, [](cDynamicProp&) { gConfig.infinite_prop_durability = true; },
         false},
        {"a protected vehicle with a driver", crate, GAMEOBJECT_VEHICLE, 0,
         [this](cDynamicProp&) { gVehicleProtectionOn = mServices.mDriver = true; }, false},
        {"a protected vehicle without a driver", crate, GAMEOBJECT_VEHICLE, 0,
         [](cDynamicProp&) { gVehicleProtectionOn = true; }, true},
        {"a knowledge item", knowledge.get(), NO_OBJECT, 0, nullptr, false},
    };
    // Flag bit 0 has opposite effects by item kind: a firearm takes damage only with it, a
    // launcher only without it, and a spray with it is refused.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A row's setup can switch on services, a cheat or vehicle protection, and these outlast
        // the row. Resetting them before each prop is made keeps one row's refusal from leaking
        // into the next.
        mPropServices.mMinigame = false;
        mServices.mPlayerVehicle = nullptr;
        gVehicleProtectionOn = mServices.mDriver = false;
        gConfig.infinite_prop_durability = false;
        cDynamicProp* prop = Make(c.mItem, c.mObject);
        // A prop without an item starts at durability 0, which would refuse damage by itself.
        // Raising it to 10 leaves the missing item as the thing being tested.
        if (c.mItem == nullptr) prop->mDurability = 10.0f;
        if (c.mSetUp) c.mSetUp(*prop);
        EXPECT_EQ(prop->CanTakeDamage(c.mFlags), c.mExpected);
    }
    // These two are globals that TearDown does not restore, so the last row's values would carry
    // over into later tests.
    gConfig.infinite_prop_durability = false;
    gVehicleProtectionOn = false;
}

// Damage is scaled only when the prop's game object has a player as its parent. A weapon divides
// by a number packed into the prop, a bike or a car by its own buff, and other items pass the
// amount through.
TEST_F(PropDamage, TheCarryingPlayerScalesDamageByDivisorOrBuff) {
    cPlayerActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cPlayerAttributes& attributes = *mWorld.Scene().GetPlayerAttributes(0);
    auto weapon = MakeItem<cPlayerWeaponItem>("Bat");
    auto bike = MakeItem<cBikeItem>("Bike");
    auto car = MakeItem<cVehicleItem>("Car");
    struct tCase {
        const char* mName;
        const cBaseItem* mItem;
        int32_t mDivisor;
        int32_t mBikeBuff, mCarBuff;
        float mExpected;
    } cases[] = {
        {"a weapon's divisor of 4", weapon.get(), 4, 0, 0, 10.0f},
        {"a divisor of 0 divides nothing", weapon.get(), 0, 0, 0, 40.0f},
        {"a negative divisor does not heal", weapon.get(), -2, 0, 0, 40.0f},
        {"the bike buff at level 1", bike.get(), 0, 1, 0, 40.0f / 3.0f},
        {"the vehicle buff at level 2", car.get(), 0, 0, 2, 40.0f / 6.0f},
        {"a vehicle without its buff", car.get(), 0, 1, 0, 40.0f},
        {"any other item", mCrate.get(), 4, 1, 1, 40.0f},
    };
    // The expected buff values fit a divisor of three times the level: level 1 gives 40 / 3, about
    // 13.33, and level 2 gives 40 / 6, about 6.67. The car row with just the bike buff set stays
    // at 40, which shows that each buff serves its own kind.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        attributes.SetLevel(BUFF_DURABILITY_BIKE, c.mBikeBuff);
        attributes.SetLevel(BUFF_DURABILITY_4_WHEEL_VEHICLE, c.mCarBuff);
        cDynamicProp* prop = Make(c.mItem, GAMEOBJECT_NONE);
        // The divisor sits above the low ten bits of mReaction, which hold the money. It is cut to
        // 16 bits first so that a negative one keeps its pattern without sign bits spreading
        // upwards: 4 becomes 0x1000 and -2 becomes 0x3FFF800.
        prop->mReaction = (static_cast<uint32_t>(static_cast<uint16_t>(c.mDivisor)) << 10);
        EXPECT_FLOAT_EQ(prop->ScaleDamage(40.0f), 40.0f) << "without a carrier";
        // Linking the parent after the first check lets one prop show both results, so the
        // difference comes from the carrier and not from the item or the divisor.
        prop->GetExtension()->mParentLink.mParent.SetActor(player);
        EXPECT_FLOAT_EQ(prop->ScaleDamage(40.0f), c.mExpected);
    }
    attributes.SetLevel(BUFF_DURABILITY_BIKE, 0);
    attributes.SetLevel(BUFF_DURABILITY_4_WHEEL_VEHICLE, 0);
}

// Follows received damage through to destruction: 100 - 60 leaves 40 and pays nothing, and the
// second 60 stops at 0 instead of going to -20.
TEST_F(PropDamage, TwoEventsOfSixtyDestroyAPropOfAHundredAndAThirdIsNotSent) {
    cDynamicProp* prop = Make(mCrate.get());
    prop->mReaction = 5;  // five hundred in money
    prop->OnDamageEvent(60.0f, nullptr);
    EXPECT_FLOAT_EQ(prop->mDurability, 40.0f);
    EXPECT_TRUE(mPropServices.mMoney.empty());
    prop->OnDamageEvent(60.0f, nullptr);
    EXPECT_FLOAT_EQ(prop->mDurability, 0.0f);
    EXPECT_EQ(mPropServices.mMoney, std::vector<int32_t>{5});
    // The money bits are emptied once they are paid, so the same prop has nothing left to pay a
    // second time.
    EXPECT_EQ(prop->mReaction & 0x3FFu, 0u);
    // The effect comes before the prestige notice, and with no one named as the source of the
    // damage the player number is -1.
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"Effect:-1", "Prestige"}));
    gSent.clear();
    // The spent prop is still in its slot, but at durability 0 it refuses further damage before
    // anything is broadcast.
    EXPECT_FALSE(prop->ApplyDamage(60.0f, nullptr));
    EXPECT_TRUE(gSent.empty());
}

// The receiving side drops such amounts whole, whereas ApplyDamage turns a negative or non-number
// amount into 0 and sends it. One prop is used for all three, so each has to leave the durability
// at 100: -30 must not heal and infinity must not destroy.
TEST_F(PropDamage, APeersDamageThatIsNegativeOrNotFiniteChangesNothing) {
    cDynamicProp* prop = Make(mCrate.get());
    for (float amount : {-30.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        prop->OnDamageEvent(amount, nullptr);
        EXPECT_FLOAT_EQ(prop->mDurability, 100.0f);
    }
}

// Checks who may carry out a destruction while a mesh is connected. Ownership is read from the low
// three bits of the prop's control word; here 0 is the local player, 1 another player and 4 a
// shared prop, which the host settles.
TEST_F(PropDamage, OnlyTheOwnerDestroysInANetworkGameExceptForSlotMachines) {
    cSilentMesh mesh;
    auto slot = MakeItem<cSlotMachineItem>("Slots");
    slot->mDurability = 10.0f;
    struct tCase {
        const char* mName;
        bool mHost;
        uint32_t mOwner;
        bool mSlotMachine;
        bool mPaid;
    } cases[] = {
        {"another player's prop", true, 1, false, false},       {"our own prop", true, 0, false, true},
        {"another player's slot machine", true, 1, true, true}, {"a shared prop on the host", true, 4, false, true},
        {"a shared prop on a client", false, 4, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // The host role and the mesh are set for each row, since the two shared rows differ in
        // nothing else: owner 4 pays on the host and not on a client.
        SetOnlineSessionState(c.mHost, &mesh);
        mPropServices.mMoney.clear();
        cDynamicProp* prop = Make(c.mSlotMachine ? static_cast<const cBaseItem*>(slot.get()) : mCrate.get());
        *prop->mControl = (*prop->mControl & ~0x7u) | c.mOwner;
        // A non-zero amount is needed here, because the payment is the sign that Destroy was
        // allowed to go ahead.
        prop->mReaction = 3;
        prop->Destroy();
        EXPECT_EQ(mPropServices.mMoney.size(), c.mPaid ? 1u : 0u);
    }
    // The session holds the address of a mesh local to this test, so it is released before that
    // object goes out of scope.
    SetOnlineSessionState(true, nullptr);
}

// Spending needs a carrier, a running use effect and an active use animation. If each update takes
// the same amount, 0.25 lasting exactly three updates puts that amount at 0.0833 or more and below
// 0.125.
TEST_F(PropDamage, UsesOfAQuarterLastThreeFramesOfTheUseAnimation) {
    auto spray = MakeItem<cSprayItem>("Spray");
    cDynamicProp* prop = Make(spray.get(), GAMEOBJECT_NONE);
    prop->mReaction = 2;
    cGameActor actor(&mWorld.Scene());
    prop->GetExtension()->mParentLink.mParent.SetActor(&actor);
    prop->mUses = 0.25f;
    mServices.mUseEffect = true;
    mServices.mAnimationActive = true;
    prop->UpdateUses();
    prop->UpdateUses();
    EXPECT_GT(prop->mUses, 0.0f);
    EXPECT_TRUE(gSent.empty());
    // The third update reaches 0 and is the first to send anything: one prop action, followed by
    // the expiry that pays out the 2 in mReaction.
    prop->UpdateUses();
    EXPECT_FLOAT_EQ(prop->mUses, 0.0f);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cPropActionBroadcastEvent::TYPE);
    // The game object expires the spent prop.
    EXPECT_EQ(mPropServices.mMoney, std::vector<int32_t>{2});

    // Without the use animation nothing is spent, and the stop is announced.
    gSent.clear();
    prop->mUses = 0.25f;
    // The effect still counts as running while the animation does not, and that mismatch is what
    // leads to the stop message.
    mServices.mAnimationActive = false;
    prop->UpdateUses();
    EXPECT_FLOAT_EQ(prop->mUses, 0.25f);
    EXPECT_EQ(gSent.size(), 1u);

    // With the unlimited-uses cheat the last use spends nothing.
    gSent.clear();
    gUnlimitedUsesCheatOn = true;
    // Less than one update's worth, so without the cheat this update would use up the rest and
    // announce it. The empty list shows that the cheat holds that message back.
    prop->mUses = 0.05f;
    mServices.mAnimationActive = true;
    prop->UpdateUses();
    gUnlimitedUsesCheatOn = false;
    EXPECT_TRUE(gSent.empty());
}

// Follows an alternate texture from its request id to the queued load. A prop that is not ready
// keeps the index for later; a ready one first moves to the variant's definition and then queues
// the texture.
TEST_F(PropDamage, AlternateTexturesAreRequestedByChannelAndIndexOrKeptPending) {
    // The low 16 bits carry the definition index, so 5 ends in 0005 and -1 in FFFF. Even the large
    // channel 0x7FF leaves the leading digit at 2.
    EXPECT_EQ(MakeAlternateTextureRequestId(3, 5), 0x207F0005u);
    EXPECT_EQ(MakeAlternateTextureRequestId(0x7FF, -1), 0x2FFFFFFFu);

    tTexturedItem textured({{1, "crate_red"}, {3, "../../etc/passwd"}, {4, "/abs"}});
    ASSERT_TRUE(textured.mItem->Finalise());
    cDynamicProp* prop = Make(textured.mItem.get());
    mServices.mChannel = 3;

    prop->mTransform->mFlag2 &= ~tPropFlags::FLAG2_READY;
    // The false return does not mean the index is lost: bit 0 of mSpawnBits marks it as pending,
    // and no request has gone out.
    EXPECT_FALSE(prop->LoadAlternateTexture(-3));
    EXPECT_NE(prop->mSpawnBits & 0x1, 0);
    // The index is stored in five bits as two's complement, so -3 reads back as 32 - 3 = 29.
    EXPECT_EQ(prop->mTextureBits & 0x1Fu, 29u);
    EXPECT_TRUE(mServices.mRequests.empty());
    // An index that five bits cannot hold is refused, not cut into another one.
    prop->mSpawnBits = 0;
    prop->mTextureBits = 0;
    // Five signed bits span -16 to 15, and the pattern of 16 is also that of -16.
    EXPECT_FALSE(prop->LoadAlternateTexture(16));
    EXPECT_EQ(prop->mSpawnBits & 0x1, 0);

    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    // Variants count from 1 while the name slots count from 0, so variant 2 loads slot 1,
    // crate_red.
    EXPECT_TRUE(prop->LoadAlternateTexture(2));
    // The request names the definition the prop moved to (index 7), by which its texture finds it.
    EXPECT_EQ(mServices.mRequests, std::vector<uint32_t>{0x207F0007u});
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"Move:2", "Load:crate_red.tex:224"}));
    // While that load is queued, no other starts.
    EXPECT_FALSE(prop->LoadAlternateTexture(2));
    EXPECT_EQ(mServices.mRequests.size(), 1u);
    // A variant without a texture name, or one that leaves the data folder, loads nothing.
    for (int32_t index : {3, 4, 5, 6}) {
        // Clears any mark the queued load left in the state bits, so that the refusals below come
        // from the names. Slots 3 and 4 hold a path that climbs out and an absolute path; slots 5
        // and 6 were given no name.
        prop->mStateBits = 0;
        EXPECT_FALSE(prop->LoadAlternateTexture(index + 1)) << index;
    }
    EXPECT_EQ(mServices.mRequests.size(), 1u);
}

// The streamed definition index selects an entry in mDamagedVariant, and that entry names the
// variant to load.
TEST_F(PropDamage, TheDamagedTextureComesFromTheTableOrNotAtAll) {
    tTexturedItem textured({{2, "crate_dmg"}});
    // Entry 1 points to variant 3, which counts from 1 and so means name slot 2, crate_dmg.
    textured.mInfo->mDamagedVariant[1] = 3;
    ASSERT_TRUE(textured.mItem->Finalise());
    cDynamicProp* prop = Make(textured.mItem.get());
    prop->mDurability = 20.0f;
    // Index 0 has no variant entered by this test, and the others lie outside the usable entries.
    // A refused switch must also leave the durability at 20, or a prop would be repaired without
    // changing its look.
    for (int32_t index : {0, -1, 9, 40}) {
        mServices.mStreamedIndex = index;
        EXPECT_FALSE(prop->SwitchToDamagedTexture()) << index;
    }
    EXPECT_FLOAT_EQ(prop->mDurability, 20.0f);
    mServices.mStreamedIndex = 1;
    EXPECT_TRUE(prop->SwitchToDamagedTexture());
    // A successful switch restores the durability from 20 to the item's full 100, so the damaged
    // form starts with a whole amount of its own.
    EXPECT_FLOAT_EQ(prop->mDurability, 100.0f);
    EXPECT_EQ(mServices.mRequests.size(), 1u);
    // The sound is the last call logged, after the move and the texture load.
    EXPECT_EQ(mServices.mCalls.back(), "Sound:Damage/");
}

// Joins two effects of a contact: it ends a homing throw at once, but it wakes a sleeping prop
// only if the other prop brings momentum.
TEST_F(PropDamage, AContactEndsAHomingThrowAndOnlyMomentumWakesASleepingProp) {
    cDynamicProp* prop = Make(mCrate.get(), GAMEOBJECT_NONE);
    cDynamicProp* other = Make(mCrate.get());
    cGameActor target(&mWorld.Scene());
    // While this flag is set the prop counts as asleep; waking it means clearing the flag.
    prop->mTransform->mFlag2 |= cDynamicProp::FLAG2_WAKES_ON_MOMENTUM;
    prop->mHomingState = 2;
    prop->mHomingTarget = tActorHandle::Of(&target);
    // Through the game object's default, which runs the prop's step first.
    prop->GetExtension()->OnContact(nullptr, nullptr);
    // The state and the target are dropped together, so no handle to the actor remains once the
    // throw is over. The contact passed null for both arguments, so ending the throw does not
    // depend on knowing what was hit.
    EXPECT_EQ(prop->mHomingState, 0);
    EXPECT_FALSE(prop->mHomingTarget.IsSet());
    // A prop without a body carries no momentum: the sleeper stays asleep.
    EXPECT_FALSE(prop->OnContact(other, nullptr));
    EXPECT_NE(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_WAKES_ON_MOMENTUM, 0u);
    // The direct call needs no contact or momentum and clears the flag that the contact above left
    // set.
    prop->WakeSleepingProp();
    EXPECT_EQ(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_WAKES_ON_MOMENTUM, 0u);
}

}  // namespace
