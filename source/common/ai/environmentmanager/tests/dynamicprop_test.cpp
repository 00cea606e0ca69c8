// Dynamic props and their game objects: a prop without a game object behaves as one with an
// all-default game object, the type queries of the 44 classes, the per-frame update, use scoring,
// item state, the alternate-state prop, held references and the attachment list read from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/renderlib/common/transmodel.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/propaudioemitter.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using testsupport::cAssertRecorder;
using testsupport::cTestGameObject;
using testsupport::MakeItem;

constexpr float PI = 3.14159265f;


// A prop definition that also answers one item query its class does not exist for yet.
class cQueryItem : public cPhysicsItem {
public:
    // The extra query is kept beside the base class's set, so one helper stands in for a door
    // item, a pushable item or another kind by the value passed here.
    explicit cQueryItem(eItemQuery extra) : mExtra(extra) {}
    // The base set stays in the answer and the extra query is added to it, so the item still
    // answers as a physics item. Returning the extra bit alone would change what the prop makes of
    // its definition.
    tItemQuerySet GetQueries() const override { return cPhysicsItem::QUERIES.With(mExtra); }
    eItemQuery mExtra;
};

// What the prop asks of the rest of the game, recorded.
class cRecordingServices : public cDynamicPropServices {
public:
    // Ids are recorded instead of pointers, the owner's first, so a test can compare the whole
    // list with literal pairs such as {0x20, 0x11} and see the order of attachment too.
    void OnPropAttached(cDynamicProp& owner, cDynamicProp& child) override {
        mAttached.push_back({owner.GetInstanceId(), child.GetInstanceId()});
    }
    // The actor is ignored: the prop that mHeld points to counts as held by whichever actor asks.
    // With mHeld null no prop matches, which is the state a test starts in.
    bool IsHeldBy(const cDynamicProp& prop, const cGameActor&) override { return &prop == mHeld; }
    const cGameActor* GetCloseFollowTarget() override { return mFollowed; }
    // Drawing is replaced by a note of which instance was handed over and the translation of its
    // matrix. Rotation and scale are not kept, so tests built on this list can check the place
    // alone.
    void DrawModel(cDynamicProp&, cTransModel& instance, const MATRIX44& matrix) override {
        mDrawn.push_back({&instance, matrix.GetTranslation()});
    }
    std::vector<std::pair<int32_t, int32_t>> mAttached;
    std::vector<std::pair<const cTransModel*, COORD3>> mDrawn;
    const cDynamicProp* mHeld = nullptr;
    const cGameActor* mFollowed = nullptr;
};

// Each test gets its own world, services and manager. Members are destroyed in reverse order, so
// the game objects go first and the world last; that is harmless to the props because TearDown has
// already unlinked the objects and destroyed the manager by then.
class DynamicPropTest : public ::testing::Test {
protected:
    // The assert recorder is shared between tests, so it is emptied before anything runs that
    // might be counted. The services are in place before the manager exists, and so before a prop
    // can ask for them.
    void SetUp() override {
        cAssertRecorder::Clear();
        SetDynamicPropServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    void TearDown() override {
        // The tests' game objects are theirs, not the factory's.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager->GetPropInSlot(slot))) prop->SetExtension(nullptr);
        // The manager goes while the recording services are still installed, so whatever the props
        // ask for as they are destroyed still has a receiver. Swapping this line with the next
        // would take that receiver away.
        mManager.reset();
        SetDynamicPropServices(nullptr);
        cAssertRecorder::Clear();
    }
    cScene& Scene() { return mWorld.Scene(); }
    // A ready prop (all four resources loaded, no fade-in) with the id given.
    cDynamicProp* Make(const cBaseItem* item = nullptr, int32_t id = -1) {
        // A prop with an item gets no name in its parameters, and one without an item is called
        // "Crate". An id of -1 means that the id given at creation stays.
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item != nullptr ? nullptr : "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // These bits are set by hand because no resources are streamed in a test. Tests that need
        // an unready prop clear single bits of them again afterwards.
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mTransform->mFlag |= cDynamicProp::FLAG_NO_FADE_IN;
        // The id is written straight into the transform record after creation, so the manager does
        // not check it here. A test that passes ids has to keep them distinct itself.
        if (id != -1) prop->mTransform->mInstanceId = id;
        return prop;
    }
    // A prop with a test game object of that type id and slots.
    cDynamicProp* MakeWithObject(int32_t type, int32_t slots = 0, const cBaseItem* item = nullptr, int32_t id = -1) {
        cDynamicProp* prop = Make(item, id);
        // The fixture owns the object and the prop is given a plain pointer. The object lives
        // until the fixture is destroyed, even when its prop is destroyed earlier, so the prop has
        // to be unlinked before either goes.
        mObjects.push_back(std::make_unique<cTestGameObject>(prop, type, slots));
        prop->SetExtension(mObjects.back().get());
        return prop;
    }
    // This unlinks the object and does not delete it; mObjects still owns it. Tests that destroy a
    // prop themselves call it first, since the loop in TearDown reaches just the props still in
    // slots.
    void TearDownObject(cDynamicProp* prop) { prop->SetExtension(nullptr); }

    cGameWorld mWorld;
    cRecordingServices mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::vector<std::unique_ptr<cTestGameObject>> mObjects;
};

// ---- No game object and an all-default game object ----

struct tDelegationCase {
    // The name is used for the trace of a failing case. The operation beside it runs twice, on a
    // prop without a game object and on one with, and the two strings it returns must be equal.
    const char* mName;
    // Runs the operation on a prop and describes what it changed or answered.
    std::function<std::string(cDynamicProp&, cScene&)> mRun;
};

// Gathers the state that the operations can change into one string, so two props are compared in a
// single check. The instance id is left out because the two props need not share it. Floats are
// rounded, so a durability difference below about 0.0005 can go unseen.
std::string Describe(const cDynamicProp& prop) {
    const tDynamicPropTransform& record = *prop.GetDynamicTransform();
    char text[512];
    snprintf(text, sizeof(text),
             "flag=%x flag2=%x flag3=%x radius=%.3f alpha=%.3f durability=%.3f uses=%.3f carry=%d reaction=%x "
             "state=%x paint=%.2f hidden=%d",
             record.mFlag, record.mFlag2, record.mFlag3, record.mBoundingRadius, prop.mFadeAlpha, prop.mDurability,
             prop.mUses, prop.mCarryKind, prop.mReaction, prop.mStateBits, prop.mPaint, prop.IsHidden());
    return text;
}

// Each operation is run on a bare prop to get the expected text and then on a prop with a default
// game object. A new operation belongs in this table when it has one path with a game object and
// another without; the test checks that the paths agree, not that the values are right.
TEST_F(DynamicPropTest, PropWithoutGameObjectBehavesAsOneWithAllDefaultGameObject) {
    auto money = MakeItem<cMoneyItem>("Cash");
    auto spray = MakeItem<cSprayItem>("SprayPaint");
    auto crate = MakeItem<cPhysicsItem>("Crate");
    crate->mDurability = 8.0f;
    // The counter is static so that the callback can raise it without capturing anything. It keeps
    // its value between runs, which is why the callback case sets it to 0 first.
    static int32_t sCalls = 0;
    const tDelegationCase cases[] = {
        {"Tick fades and runs the update",
         [](cDynamicProp& p, cScene&) {
             // The fade starts part of the way up, so a tick has something to raise. At 1.0 a path
             // that forgot to fade would give the same text as one that did.
             p.mFadeAlpha = 0.25f;
             p.Tick(0.5f);
             return Describe(p);
         }},
        {"PostPhysicsUpdate runs the default update",
         [](cDynamicProp& p, cScene&) {
             p.PostPhysicsUpdate(0.1f);
             return Describe(p);
         }},
        {"Reset runs ResetState",
         [](cDynamicProp& p, cScene&) {
             // With every bit set beforehand, a bit that one path clears and the other leaves
             // shows up in the flag text. The paint value is moved off its start value for the
             // same reason.
             p.mTransform->mFlag = 0xFFFFFFFFu;
             p.mPaint = 0.5f;
             p.Reset();
             return Describe(p);
         }},
        {"ApplyItemDefinition sets the definition",
         [&](cDynamicProp& p, cScene&) {
             // The second definition is applied over the first, so values left behind by the spray
             // item are compared as well as those set by the money item. The last part of the text
             // tells whether the definition's hash followed the change.
             p.ApplyItemDefinition(spray.get());
             std::string a = Describe(p);
             p.ApplyItemDefinition(money.get());
             return a + "|" + Describe(p) + "|" + std::to_string(p.mItemDefHash == HashName("Cash"));
         }},
        {"velocities and matrices without physics",
         [](cDynamicProp& p, cScene&) {
             // Neither prop has a physics object, so this compares what is answered when there is
             // no body to hold a velocity. Elements 3, 7 and 11 are the ones printed from the
             // matrix.
             p.SetLinearVelocity(COORD3(1.0f, 2.0f, 3.0f));
             p.SetAngularVelocity(COORD3(1.0f, 0.0f, 0.0f));
             const COORD3 v = p.GetLinearVelocity(), w = p.GetAngularVelocity();
             const MATRIX44 m = p.GetWorldMatrix();
             char text[200];
             snprintf(text, sizeof(text), "%f %f %f %f %f %f %f", v.x, v.y, v.z, w.x, m.m[3], m.m[7], m.m[11]);
             return std::string(text) + std::to_string(p.GetPhysicsObject() == nullptr) +
                    std::to_string(p.GetPhysicsObjectAt(3) == nullptr);
         }},
        {"the small queries",
         [](cDynamicProp& p, cScene&) {
             return std::to_string(p.GetHiddenMeshMask()) + std::to_string(p.GetRenderTransformCount()) +
                    std::to_string(p.GetRenderTransformBuffer() == nullptr) + std::to_string(p.HasNamedNodes()) +
                    std::to_string(p.GetHeight()) + std::to_string(p.IsActive()) +
                    std::to_string(p.GetParentAsActor() == nullptr);
         }},
        {"render passes draw a ready prop",
         [](cDynamicProp& p, cScene&) {
             p.RenderPasses(nullptr, 1, 0.1f);
             p.RenderDirect(0.1f, nullptr);
             return Describe(p);
         }},
        {"fire damage takes 0.5",
         [&](cDynamicProp& p, cScene&) {
             // The crate definition gives a durability of 8 before the fire, so the loss shows in
             // the durability field of the text. Without it the prop would have no such starting
             // value.
             p.ApplyItemDefinition(crate.get());
             p.OnFireDamage();
             return Describe(p);
         }},
        {"the timed callback runs once",
         [](cDynamicProp& p, cScene& scene) {
             sCalls = 0;
             p.ArmCallback([](cDynamicProp&) { ++sCalls; }, 1.0f);
             // The clock moves 2 seconds on for a delay of 1 second, so the callback is due at the
             // first tick. The second tick would raise the count to 2 if the callback stayed
             // armed.
             scene.SetElapsedSeconds(scene.GetElapsedSeconds() + 2.0f);
             p.Tick(0.1f);
             p.Tick(0.1f);
             return Describe(p) + " calls=" + std::to_string(sCalls);
         }},
        {"HandleCommand",
         [](cDynamicProp& p, cScene&) {
             p.HandleCommand("SET_STATE_NON_INTERACTIVE");
             p.HandleCommand("SET_STATE_DISABLED");
             return Describe(p);
         }},
        {"taken and let go",
         [](cDynamicProp& p, cScene& scene) {
             cGameActor actor(&scene);
             p.OnTaken(&actor);
             const bool owned = p.GetOwnerActor() == &actor;
             p.ResetCarryState(&actor);
             // The actor is a local of this case, so the prop is made to let go of it before it
             // goes out of scope. Ownership was read into a bool earlier because it is gone by the
             // time the text is built.
             p.SetOwnerActor(nullptr);
             return Describe(p) + std::to_string(owned);
         }},
        {"SetActive false",
         [](cDynamicProp& p, cScene&) {
             p.SetActive(false);
             return Describe(p);
         }},
    };
    for (const tDelegationCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cDynamicProp* bare = Make();
        cDynamicProp* withObject = MakeWithObject(GAMEOBJECT_NONE);
        // The callback case moves the scene's clock. Putting it back before the second run lets
        // both props begin at the same time; otherwise timed steps could differ for a reason that
        // has nothing to do with the game object.
        const float start = Scene().GetElapsedSeconds();
        const std::string expected = c.mRun(*bare, Scene());
        Scene().SetElapsedSeconds(start);
        EXPECT_EQ(c.mRun(*withObject, Scene()), expected);
        // Both props are destroyed after each case, so a case cannot inherit state from the one
        // before and the table does not use up slots. The object is unlinked first because the
        // fixture still owns it.
        TearDownObject(withObject);
        mManager->DestroyProp(bare->GetSlot());
        mManager->DestroyProp(withObject->GetSlot());
    }
    // The callback case sets the count to 0 at the start of each of its two runs, so this is the
    // count of the run with a game object. The count of the bare run is part of the compared text.
    EXPECT_EQ(sCalls, 1);
}

// ---- Type queries ----

struct tQueryCase {
    // The id has to equal the row's position in the table, which the loop checks. A row put in the
    // wrong place therefore fails by itself and shifts the rows after it.
    int32_t mType;
    const char* mTypeName;
    std::vector<int32_t> mAnswers;  // itself first, then every class it derives from
};

// The table writes the class tree out by hand, so a changed base class must be changed here too.
// For example, the bear sentry gun answers for itself, the gun, the player weapon and the portable
// prop, which makes four bits in its set.
TEST(GameObjectQueries, EveryClassAnswersForItselfAndItsBasesOnly) {
    const tQueryCase cases[] = {
        {GAMEOBJECT_APPLIANCE, "Appliance", {GAMEOBJECT_APPLIANCE}},
        {GAMEOBJECT_BEAR_SENTRY_GUN,
         "BearSentryGun",
         {GAMEOBJECT_BEAR_SENTRY_GUN, GAMEOBJECT_GUN, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_BIKE, "Bike", {GAMEOBJECT_BIKE, GAMEOBJECT_WEAPONIZED_VEHICLE, GAMEOBJECT_VEHICLE}},
        {GAMEOBJECT_WHEELCHAIR_BIKE,
         "WheelchairBike",
         {GAMEOBJECT_WHEELCHAIR_BIKE, GAMEOBJECT_BIKE, GAMEOBJECT_WEAPONIZED_VEHICLE, GAMEOBJECT_VEHICLE}},
        {GAMEOBJECT_WHEELCHAIR_TANK,
         "WheelchairTank",
         {GAMEOBJECT_WHEELCHAIR_TANK, GAMEOBJECT_WEAPONIZED_VEHICLE, GAMEOBJECT_VEHICLE}},
        {GAMEOBJECT_BLOCKING_VOLUME, "BlockingVolume", {GAMEOBJECT_BLOCKING_VOLUME}},
        {GAMEOBJECT_BOUNCABLE, "Bouncable", {GAMEOBJECT_BOUNCABLE, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_BUMPER, "Bumper", {GAMEOBJECT_BUMPER}},
        {GAMEOBJECT_BUTTON_PROP, "ButtonProp", {GAMEOBJECT_BUTTON_PROP}},
        {GAMEOBJECT_CANNON, "Cannon", {GAMEOBJECT_CANNON}},
        {GAMEOBJECT_CLOTHING, "Clothing", {GAMEOBJECT_CLOTHING}},
        {GAMEOBJECT_CLOTHING_DISPENSER, "ClothingDispenser", {GAMEOBJECT_CLOTHING_DISPENSER}},
        {GAMEOBJECT_COMBO_STATION, "ComboStation", {GAMEOBJECT_COMBO_STATION}},
        {GAMEOBJECT_DOOR, "Door", {GAMEOBJECT_DOOR}},
        {GAMEOBJECT_DUMMY_OBJECT, "DummyObject", {GAMEOBJECT_DUMMY_OBJECT}},
        {GAMEOBJECT_EXPLOSIVE, "Explosive", {GAMEOBJECT_EXPLOSIVE, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_DELAYED_ACTIVATION,
         "DelayedActivation",
         {GAMEOBJECT_DELAYED_ACTIVATION, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_GUN, "Gun", {GAMEOBJECT_GUN, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_HELICOPTER, "cHelicopter", {GAMEOBJECT_HELICOPTER}},
        {GAMEOBJECT_ITEM_DISPENSER, "ItemDispenser", {GAMEOBJECT_ITEM_DISPENSER}},
        {GAMEOBJECT_KC_TRAIN, "cKCTrain", {GAMEOBJECT_KC_TRAIN}},
        {GAMEOBJECT_PLAYER_WEAPON, "PlayerWeapon", {GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_PROJECTILE_LAUNCHER,
         "ProjectileLauncher",
         {GAMEOBJECT_PROJECTILE_LAUNCHER, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_FIREWORKS_BAZOOKA,
         "FireworkBazooka",
         {GAMEOBJECT_FIREWORKS_BAZOOKA, GAMEOBJECT_PROJECTILE_LAUNCHER, GAMEOBJECT_PLAYER_WEAPON,
          GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_WEAPONIZED_VEHICLE, "Vehicle", {GAMEOBJECT_WEAPONIZED_VEHICLE, GAMEOBJECT_VEHICLE}},
        {GAMEOBJECT_POKER_TABLE, "PokerTable", {GAMEOBJECT_POKER_TABLE}},
        {GAMEOBJECT_PORTABLE_PROP, "PortableProp", {GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_PUSHABLE, "Pushable", {GAMEOBJECT_PUSHABLE, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_ROLLABLE, "Rollable", {GAMEOBJECT_ROLLABLE}},
        {GAMEOBJECT_SLOT_MACHINE, "SlotMachine", {GAMEOBJECT_SLOT_MACHINE}},
        {GAMEOBJECT_VEHICLE, "Vehicle", {GAMEOBJECT_VEHICLE}},
        {GAMEOBJECT_VENDING_MACHINE, "VendingMachine", {GAMEOBJECT_VENDING_MACHINE}},
        {GAMEOBJECT_ZOMBIE_TANK, "ZombieTank", {GAMEOBJECT_ZOMBIE_TANK, GAMEOBJECT_VEHICLE}},
        {GAMEOBJECT_MICRO_GAME,
         "MicroGame",
         {GAMEOBJECT_MICRO_GAME, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_ZOMBIE_LURE, "ZombieLure", {GAMEOBJECT_ZOMBIE_LURE}},
        {GAMEOBJECT_CLUSTER_LAUNCHER,
         "ClusterLauncher",
         {GAMEOBJECT_CLUSTER_LAUNCHER, GAMEOBJECT_PROJECTILE_LAUNCHER, GAMEOBJECT_PLAYER_WEAPON,
          GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_UTILITY_OBJECT, "UtilityObject", {GAMEOBJECT_UTILITY_OBJECT}},
        {GAMEOBJECT_PROJECTILE_LAUNCHING_GUN,
         "ProjectileLaunchingGun",
         {GAMEOBJECT_PROJECTILE_LAUNCHING_GUN, GAMEOBJECT_GUN, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_SLOT_MACHINE_HUGE, "SlotMachineHuge", {GAMEOBJECT_SLOT_MACHINE_HUGE}},
        {GAMEOBJECT_QUEEN_BEE, "QueenBee", {GAMEOBJECT_QUEEN_BEE}},
        // The pawn shop display keeps its own id, so the slot machine sweeps (type 29) pass it by.
        {GAMEOBJECT_PAWN_SHOP_DISPLAY, "PawnShopDisplay", {GAMEOBJECT_PAWN_SHOP_DISPLAY}},
        {GAMEOBJECT_RIDEABLE, "Rideable", {GAMEOBJECT_RIDEABLE, GAMEOBJECT_PLAYER_WEAPON, GAMEOBJECT_PORTABLE_PROP}},
        {GAMEOBJECT_SAFEHOUSE_GATE, "SafehouseGate", {GAMEOBJECT_SAFEHOUSE_GATE}},
        {GAMEOBJECT_WATCH_OBJECT, "WatchObject", {GAMEOBJECT_WATCH_OBJECT}},
    };
    // A new kind without a row stops the build here, before the loop could read past the end of
    // the table.
    static_assert(sizeof(cases) / sizeof(cases[0]) == NUM_GAMEOBJECT_KINDS);
    for (int32_t i = 0; i < NUM_GAMEOBJECT_KINDS; ++i) {
        const tQueryCase& c = cases[i];
        SCOPED_TRACE(c.mTypeName);
        EXPECT_EQ(c.mType, i);
        EXPECT_STREQ(GetGameObjectTypeName(c.mType), c.mTypeName);
        tGameObjectQuerySet expected;
        for (int32_t answer : c.mAnswers) expected = expected.With(answer);
        // The whole set is compared, not just the expected answers. A missing base and a query
        // answered by mistake both fail, which a check of single bits would not show.
        EXPECT_EQ(GetGameObjectQueries(c.mType).mBits, expected.mBits);
    }
    // These ids lie just past each end of the table: the last kind is 43. The name lookup answers
    // null for them and does not read outside its list.
    EXPECT_EQ(GetGameObjectTypeName(44), nullptr);
    EXPECT_EQ(GetGameObjectTypeName(-1), nullptr);
    EXPECT_EQ(GetGameObjectQueries(GAMEOBJECT_NONE).mBits, 0u);
}

// The vehicle family built with the class declarations, as its classes will be.
class cFamilyBase : public cDynamicPropExtension {
public:
    using cDynamicPropExtension::cDynamicPropExtension;
    // The bodies are empty because the tests look at type queries and names alone. A class derived
    // from this one needs no more than its declaration macro and a constructor.
    void Reset() override {}
    void Update(float) override {}
    void Render(void*, int32_t, float) override {}
    void PrepareRender(float, void*) override {}
    // The name comes from the type id through the same table the previous test checks, so a test
    // class reports the right name just when its id was passed up correctly.
    const char* GetTypeName() const override { return GetGameObjectTypeName(mType); }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
};
class cTestVehicle : public cFamilyBase {
    GM_GAMEOBJECT_CLASS(cTestVehicle, cFamilyBase, GAMEOBJECT_VEHICLE)
public:
    // The type is a parameter so that a derived class can pass its own id through to the base. The
    // default is for making this class itself; a derived constructor that left the argument out
    // would report the vehicle's id.
    cTestVehicle(cDynamicProp* owner, int32_t type = TYPE_ID) : cFamilyBase(owner, type) {}
};
class cTestWeaponizedVehicle : public cTestVehicle {
    GM_GAMEOBJECT_CLASS(cTestWeaponizedVehicle, cTestVehicle, GAMEOBJECT_WEAPONIZED_VEHICLE)
public:
    cTestWeaponizedVehicle(cDynamicProp* owner, int32_t type = TYPE_ID) : cTestVehicle(owner, type) {}
};
class cTestBike : public cTestWeaponizedVehicle {
    GM_GAMEOBJECT_CLASS(cTestBike, cTestWeaponizedVehicle, GAMEOBJECT_BIKE)
public:
    cTestBike(cDynamicProp* owner, int32_t type = TYPE_ID) : cTestWeaponizedVehicle(owner, type) {}
};
class cTestWheelchairBike : public cTestBike {
    GM_GAMEOBJECT_CLASS(cTestWheelchairBike, cTestBike, GAMEOBJECT_WHEELCHAIR_BIKE)
public:
    // A class with nothing derived from it takes no type and passes its own id. It travels up
    // through bike, weaponized vehicle and vehicle to the extension base, which is what GetType
    // answers from.
    explicit cTestWheelchairBike(cDynamicProp* owner) : cTestBike(owner, TYPE_ID) {}
};
class cTestWheelchairTank : public cTestWeaponizedVehicle {
    GM_GAMEOBJECT_CLASS(cTestWheelchairTank, cTestWeaponizedVehicle, GAMEOBJECT_WHEELCHAIR_TANK)
public:
    // This class hangs directly under the weaponized vehicle, beside the bike and not below it.
    // That is why it answers the weaponized query but not the bike query.
    explicit cTestWheelchairTank(cDynamicProp* owner) : cTestWeaponizedVehicle(owner, TYPE_ID) {}
};
class cTestZombieTank : public cTestVehicle {
    GM_GAMEOBJECT_CLASS(cTestZombieTank, cTestVehicle, GAMEOBJECT_ZOMBIE_TANK)
public:
    // The tank derives from the plain vehicle, so the weaponized query has to give null for it
    // although the vehicle query succeeds.
    explicit cTestZombieTank(cDynamicProp* owner) : cTestVehicle(owner, TYPE_ID) {}
};

// Drops the pointer type, so a query's result and a test class pointer can be compared by address
// alone. Callers cast to the expected base first, because a base part need not start at the same
// address as the whole object.
const void* Address(const void* p) { return p; }

// Two things are checked for each query: that it answers at all, and that it gives the address of
// the right base part. The unrelated queries, such as the door, have to stay null even though the
// object is a valid game object.
TEST_F(DynamicPropTest, DeclaredClassesAnswerTheirQueriesWithThemselves) {
    cDynamicProp* prop = Make();
    cTestWheelchairBike chairBike(prop);
    cTestWheelchairTank chairTank(prop);
    cTestZombieTank tank(prop);
    EXPECT_EQ(chairBike.GetType(), GAMEOBJECT_WHEELCHAIR_BIKE);
    EXPECT_STREQ(chairBike.GetTypeName(), "WheelchairBike");
    EXPECT_EQ(Address(chairBike.AsWheelchairBike()), Address(&chairBike));
    EXPECT_EQ(Address(chairBike.AsBike()), Address(static_cast<cTestBike*>(&chairBike)));
    EXPECT_EQ(Address(chairBike.AsWeaponizedVehicle()), Address(static_cast<cTestWeaponizedVehicle*>(&chairBike)));
    EXPECT_EQ(Address(chairBike.AsVehicle()), Address(static_cast<cTestVehicle*>(&chairBike)));
    EXPECT_EQ(chairBike.AsWheelchairTank(), nullptr);
    EXPECT_EQ(chairBike.AsDoor(), nullptr);
    EXPECT_EQ(chairTank.AsBike(), nullptr);
    EXPECT_NE(chairTank.AsWeaponizedVehicle(), nullptr);
    EXPECT_EQ(Address(tank.AsVehicle()), Address(static_cast<cTestVehicle*>(&tank)));
    EXPECT_EQ(tank.AsWeaponizedVehicle(), nullptr);
    // Both vehicle ids report the same name.
    EXPECT_STREQ(cTestWeaponizedVehicle(prop).GetTypeName(), "Vehicle");
    EXPECT_STREQ(cTestVehicle(prop).GetTypeName(), "Vehicle");
}

// ---- Reset, item definition and names ----

TEST_F(DynamicPropTest, ResetStateGivesTheStartValues) {
    auto weapon = MakeItem<cPlayerWeaponItem>("Bat");
    weapon->mMoneyPacksAvailableForItem = 3;
    cDynamicProp* prop = Make(weapon.get());
    // The fields are filled with values that differ from the start values, so a field the reset
    // forgets is seen. With all bits set in mFlag, the check below proves both that three bits are
    // on and that the other 29 are off.
    prop->mTransform->mFlag = 0xFFFFFFFFu;
    prop->mTransform->mFlag2 = 0xFFFFFFFFu;
    prop->GetDynamicTransform()->mBoundingRadius = 5.0f;
    prop->mAudioBankFlags = 0xFF;
    prop->mStateBits = 0xFF;
    prop->mPaint = 0.7f;
    prop->mDurability = 3.0f;
    // The clock is moved off its start so that the reset time can be told from a plain zero:
    // mResetTime must come out as 42.
    Scene().SetElapsedSeconds(42.0f);
    prop->ResetState();
    const tDynamicPropTransform& record = *prop->GetDynamicTransform();
    EXPECT_EQ(record.mFlag, 0x4000u | 0x80000u | 0x100000u);
    EXPECT_EQ(record.mFlag2 & tPropFlags::FLAG2_ACTIVE, 0u);
    EXPECT_EQ(record.mInstanceId, -1);
    EXPECT_EQ(record.mIds[5], -1);
    EXPECT_FLOAT_EQ(record.mBoundingRadius, 0.2f);
    EXPECT_FLOAT_EQ(record.mStreamingRadius, -1.0f);
    EXPECT_EQ(record.mFlag3, 4u);
    EXPECT_EQ(prop->mReaction, 3u | (1u << 10));
    EXPECT_EQ(prop->mAudioBankFlags, 0x80);
    EXPECT_EQ(prop->mStateBits, 0x3);
    EXPECT_FLOAT_EQ(prop->mPaint, -1.0f);
    // The reset leaves durability at 0 even though the prop has an item. The item's values come
    // from SetItemDefinition, so a prop that is reset needs its definition applied again to have
    // them.
    EXPECT_FLOAT_EQ(prop->mDurability, 0.0f);
    EXPECT_FLOAT_EQ(prop->mResetTime, 42.0f);
    EXPECT_EQ(prop->mLightSet, -1);
}

TEST_F(DynamicPropTest, ItemDefinitionSetsTheItemFlags) {
    struct tCase {
        const char* mName;
        std::unique_ptr<cBaseItem> mItem;
        // The expected value covers just the four bits masked in the check below, so other bits of
        // the second flag word may change without failing a row.
        uint32_t mFlag2;
    };
    // Sets bit 0x100 in the item's audio bits. The last two rows use the same name, "Bench", with
    // and without this bit, and the difference is flag 0x20 alone.
    auto withBank = [](std::unique_ptr<cPhysicsItem> item) {
        item->mAudioActionBits = 0x100;
        return item;
    };
    tCase cases[] = {
        {"money", withBank(MakeItem<cMoneyItem>("Cash")), 0x400},
        {"key", withBank(MakeItem<cKeyItem>("KeyCard")), 0x200},
        {"generator by name", withBank(MakeItem<cPhysicsItem>("Generator")), 0x200},
        {"spool wire by name", withBank(MakeItem<cPhysicsItem>("SpoolWire")), 0x200},
        {"gas barrel by name", withBank(MakeItem<cPhysicsItem>("GasBarrel")), 0x200},
        {"a plain prop", withBank(MakeItem<cPhysicsItem>("Bench")), 0x0},
        {"no secondary bank", MakeItem<cPhysicsItem>("Bench"), 0x20},
    };
    for (tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cDynamicProp* prop = Make();
        // All four bits are set beforehand, so the definition has to clear the wrong ones as well
        // as set the right one. The money row, for example, must end with 0x400 and without the
        // other three.
        prop->mTransform->mFlag2 |= 0x400 | 0x200 | 0x100 | 0x20;
        EXPECT_EQ(prop->SetItemDefinition(c.mItem.get()), c.mItem.get());
        EXPECT_EQ(prop->mTransform->mFlag2 & (0x400u | 0x200u | 0x100u | 0x20u), c.mFlag2);
        EXPECT_EQ(prop->mItemDefHash, c.mItem->GetNameHash());
    }
    auto spray = MakeItem<cSprayItem>("SprayPaint");
    spray->mSpraySupply = 7.0f;
    spray->mDurability = 12.0f;
    spray->mAttachPropToBoneType = 1;
    cDynamicProp* prop = Make();
    prop->SetItemDefinition(spray.get());
    // The supply fills both the current and the initial uses, so the amount left can later be
    // measured against the full amount. Durability is copied from the item in the same call.
    EXPECT_FLOAT_EQ(prop->mUses, 7.0f);
    EXPECT_FLOAT_EQ(prop->mUsesInitial, 7.0f);
    EXPECT_FLOAT_EQ(prop->mDurability, 12.0f);
    // The carry kind holds a layer and not the item's bone type: bone type 1 becomes 15, the same
    // pair the layer test below checks.
    EXPECT_EQ(prop->mCarryKind, 15);
}

TEST(DynamicPropLayers, CarryKindsGiveLayersAndHoldLocators) {
    // The kinds 0, 3 and -1 all give 22, so kinds without a layer of their own, and negative ones,
    // fall back to the same value as kind 0.
    const int32_t layers[][2] = {{0, 22}, {1, 15}, {2, 8}, {3, 22}, {-1, 22}};
    for (const auto& c : layers) EXPECT_EQ(PropKindToLayer(c[0]), c[1]) << c[0];
    // A locator type of 0 leaves the choice to the layer. A type that is set, such as 18 below,
    // wins over the layer and comes back unchanged.
    EXPECT_EQ(GetHoldLocatorType(0, 15), LOCATORTYPE_LEFT_HAND_HOLD_POSITION);
    EXPECT_EQ(GetHoldLocatorType(0, 8), LOCATORTYPE_HEADWEAR_POSITION);
    EXPECT_EQ(GetHoldLocatorType(0, 22), LOCATORTYPE_RIGHT_HAND_HOLD_POSITION);
    EXPECT_EQ(GetHoldLocatorType(18, 15), 18);
    // The numbers are pinned as well as the names, so renumbering the enum fails here and does not
    // quietly change which locator a stored number means.
    EXPECT_EQ(LOCATORTYPE_LEFT_HAND_HOLD_POSITION, 10);
    EXPECT_EQ(LOCATORTYPE_HEADWEAR_POSITION, 39);
    EXPECT_EQ(LOCATORTYPE_RIGHT_HAND_HOLD_POSITION, 9);
}

TEST_F(DynamicPropTest, NamesCommandsAndSnapValues) {
    cDynamicProp* prop = Make();
    EXPECT_STREQ(prop->GetTypeName(), "Dynamic Prop");
    EXPECT_FLOAT_EQ(prop->GetNetSnapDistanceSq(), 16.0f);
    EXPECT_FLOAT_EQ(prop->GetNetSnapPositionTolerance(), 0.01f);
    EXPECT_FLOAT_EQ(prop->GetNetSnapAngleTolerance(), 0.1f);
    // There is no model instance at this point, so there is no box to measure and the radius falls
    // to the least value of 0.2.
    prop->UpdateBoundingRadius();
    EXPECT_FLOAT_EQ(prop->GetDynamicTransform()->mBoundingRadius, 0.2f);

    // A reference is taken so that each check reads the live word. A copy would keep the value
    // from before the first command.
    uint32_t& flag = prop->mTransform->mFlag;
    prop->HandleCommand("SET_STATE_NON_INTERACTIVE");
    EXPECT_EQ(flag & cDynamicProp::FLAG_INTERACTIVE, 0u);
    prop->HandleCommand("SET_STATE_INTERACTIVE");
    EXPECT_NE(flag & cDynamicProp::FLAG_INTERACTIVE, 0u);
    prop->HandleCommand("SET_STATE_DISABLED");
    EXPECT_EQ(prop->IsHidden(), 1);
    // An unknown command must leave the state alone. The prop is hidden at this point, so a
    // command that reset anything would show.
    prop->HandleCommand("SET_STATE_UNKNOWN");
    EXPECT_EQ(prop->IsHidden(), 1);
    prop->HandleCommand("SET_STATE_ENABLED");
    EXPECT_EQ(prop->IsHidden(), 0);
    // No value is checked after the null command; the test needs just that the call returns.
    prop->HandleCommand(nullptr);
}

// The bounding radius is the corner of the instance's own box: the largest extent on each axis from
// the model's origin, the collision mesh left out. A model with no collision-box record (a plain box
// prop stood on its base) is sized by its meshes all the same; a box inside 0.2 keeps the least radius.
TEST_F(DynamicPropTest, TheBoundingRadiusIsTheCornerOfTheInstancesBox) {
    struct tCase {
        const char* mName;
        COORD3 mMin, mMax;
        float mRadius;
    };
    const tCase cases[] = {
        {"a crate on its base", {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, std::sqrt(1.5f)},
        {"off the origin", {-2.0f, -0.5f, 0.0f}, {1.0f, 0.25f, 3.0f}, std::sqrt(4.0f + 0.25f + 9.0f)},
        {"a pebble", {-0.01f, 0.0f, -0.01f}, {0.01f, 0.02f, 0.01f}, 0.2f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // In the first case the largest extents are 0.5, 1 and 0.5, giving the root of 1.5, about
        // 1.22. In the second they are 2, 0.5 and 3, taken from whichever side is farther out,
        // giving about 3.64. The pebble's corner is about 0.024 away and is raised to 0.2.
        tModelMesh meshes[2];
        meshes[0].mBoxMin = c.mMin;
        meshes[0].mBoxMax = c.mMax;
        // A collision mesh far larger than the drawn one counts for nothing.
        meshes[1].mCollision = true;
        // If this mesh counted, the radius would be the root of 243, about 15.6, in each case, so
        // a mistake here cannot hide within the tolerance.
        meshes[1].mBoxMin = COORD3(-9.0f, -9.0f, -9.0f);
        meshes[1].mBoxMax = COORD3(9.0f, 9.0f, 9.0f);
        cModel model;
        model.SetMeshes(meshes, 2);
        cTransModel instance(&model);
        cDynamicProp* prop = Make();
        prop->mModelInstance = &instance;
        prop->UpdateBoundingRadius();
        EXPECT_NEAR(prop->GetDynamicTransform()->mBoundingRadius, c.mRadius, 1e-5f);
        // The instance and the model are locals of the loop, while the prop stays in its slot
        // until TearDown. The pointer is taken back before they are gone.
        prop->mModelInstance = nullptr;
    }
}

// ---- The per-frame work ----

TEST_F(DynamicPropTest, UpdateFadesAtMostPointSixASecond) {
    cDynamicProp* prop = Make();
    prop->mFadeAlpha = 0.0f;
    // Half a second at 0.6 a second gives 0.3. The 2 seconds after that would add 1.2 and reach
    // 1.5, so the second check shows that the fade stops at 1.
    prop->Update(0.5f);
    EXPECT_NEAR(prop->mFadeAlpha, 0.3f, 1e-6f);
    prop->Update(2.0f);
    EXPECT_FLOAT_EQ(prop->mFadeAlpha, 1.0f);
    // A prop whose fade is held waits one update.
    prop->mFadeAlpha = 0.5f;
    // The flag holds the fade for a single update, which clears it without raising the alpha.
    // Whoever wants a longer hold has to set it again before each update.
    prop->mTransform->mFlag |= cDynamicProp::FLAG_FADE_HELD;
    prop->Update(0.5f);
    EXPECT_FLOAT_EQ(prop->mFadeAlpha, 0.5f);
    EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_FADE_HELD, 0u);
    // A prop that is not ready does no per-frame work.
    prop->mTransform->mFlag2 &= ~tPropFlags::FLAG2_INSTANTIATED;
    prop->mFadeAlpha = 0.0f;
    prop->Update(1.0f);
    EXPECT_FLOAT_EQ(prop->mFadeAlpha, 0.0f);
}

TEST_F(DynamicPropTest, TimedCallbackRunsOnceAndEndsTheUpdate) {
    cDynamicProp* prop = Make();
    static int32_t sCalls = 0;
    static uint32_t sFlagSeen = 0;
    // The statics outlive the test body, so the count is set to 0 here in case the test is
    // repeated in the same process.
    sCalls = 0;
    Scene().SetElapsedSeconds(10.0f);
    prop->ArmCallback(
        [](cDynamicProp& p) {
            ++sCalls;
            // The armed flag has to be clear already when the callback runs. A callback may then
            // arm the next one, which would be lost if the flag were cleared after the call.
            sFlagSeen = p.mTransform->mFlag & cDynamicProp::FLAG_CALLBACK_ARMED;
        },
        1.0f);
    // Armed at 10 seconds with a delay of 1, the callback is due at 11. This update at 10 must not
    // call it, and the one at 11.5 must.
    prop->Update(0.1f);
    EXPECT_EQ(sCalls, 0);
    Scene().SetElapsedSeconds(11.5f);
    // This bit serves as a marker: a step later in the update clears it. It survives the update
    // that makes the call and is gone after the next one, which shows where the update stopped.
    prop->mStateBits |= cDynamicProp::STATE_MAX_SPEED_RESET;
    prop->Update(0.1f);
    EXPECT_EQ(sCalls, 1);
    EXPECT_EQ(sFlagSeen, 0u);
    // The call ended the update: the later steps did not run.
    EXPECT_NE(prop->mStateBits & cDynamicProp::STATE_MAX_SPEED_RESET, 0);
    prop->Update(0.1f);
    EXPECT_EQ(sCalls, 1);
    EXPECT_EQ(prop->mStateBits & cDynamicProp::STATE_MAX_SPEED_RESET, 0);
}

TEST_F(DynamicPropTest, RecentlyHitBitClearsAfterTwoAndAHalfSeconds) {
    // The clock is set before the prop is made, so the time is counted from 100. The two updates
    // fall 0.1 seconds on either side of 102.5, one with the bit still set and one with it
    // cleared.
    Scene().SetElapsedSeconds(100.0f);
    cDynamicProp* prop = Make();
    prop->mStateBits |= cDynamicProp::STATE_RECENTLY_HIT;
    Scene().SetElapsedSeconds(102.4f);
    prop->Update(0.1f);
    EXPECT_NE(prop->mStateBits & cDynamicProp::STATE_RECENTLY_HIT, 0);
    Scene().SetElapsedSeconds(102.6f);
    prop->Update(0.1f);
    EXPECT_EQ(prop->mStateBits & cDynamicProp::STATE_RECENTLY_HIT, 0);
}

// The flight is recorded in two places, a flight bit and a flag in the transform. Both have to be
// cleared in the same tick, or the prop would be in flight by one record and landed by the other.
TEST_F(DynamicPropTest, TickEndsAFlightAtOnceWithoutPhysics) {
    cDynamicProp* prop = Make();
    // A launch needs a body; the flight state is what a launch leaves.
    prop->mFlightBits |= 0x1;
    prop->mTransform->mFlag |= cDynamicProp::FLAG_LAUNCHED;
    prop->Tick(0.1f);
    EXPECT_EQ(prop->mFlightBits & 0x1, 0);
    EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_LAUNCHED, 0u);
}

TEST_F(DynamicPropTest, OnlyDoorsDrawWhileTheWorkbenchCinematicPlays) {
    auto door = std::make_unique<cQueryItem>(ITEM_QUERY_DOOR);
    cDynamicProp* crate = Make();
    cDynamicProp* doorProp = Make(door.get());
    ASSERT_NE(Scene().GetCinematicManager(), nullptr);
    // This first render shows that the crate draws at all, so the refusals that follow can be put
    // down to the cinematic.
    EXPECT_TRUE(crate->Render(nullptr, 1, 0.1f));
    // The script is supplied from memory under the file name that StartCinematic looks up. Its
    // long duration keeps it playing through the checks until it is stopped by hand.
    gametest::cTestCinematics cinematics(mWorld, {{"workbench1.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    ASSERT_TRUE(Scene().GetCinematicManager()->StartCinematic(0, "workbench1"));
    EXPECT_FALSE(crate->Render(nullptr, 1, 0.1f));
    EXPECT_FALSE(crate->PrepareRender(0.1f, nullptr));
    EXPECT_TRUE(doorProp->Render(nullptr, 1, 0.1f));
    Scene().GetCinematicManager()->StopCinematic();
    EXPECT_TRUE(crate->Render(nullptr, 1, 0.1f));
    // With the cinematic over, the missing readiness bit is what stops the crate. One of the four
    // resources is enough to hold a prop back.
    crate->mTransform->mFlag2 &= ~tPropFlags::FLAG2_PHYSICS_CREATED;
    EXPECT_FALSE(crate->Render(nullptr, 1, 0.1f));
}

// The prop's render hands its instance to the render side at the prop's place; a prop faded out, not
// ready, or without an instance draws nothing.
TEST_F(DynamicPropTest, ARenderedPropDrawsItsInstanceWhereItStandsUnlessItShowsNothing) {
    cModel model;
    cTransModel instance(&model);
    cDynamicProp* crate = Make();
    crate->mTransform->mPosition = COORD3(16.0f, 2.0f, 2.0f);
    const struct {
        const char* mCase;
        float mFade;
        bool mReady;
        bool mInstance;
        size_t mDraws;
    } cases[] = {{"shown", 1.0f, true, true, 1}, {"faded out", 0.0f, true, true, 0},
                 {"not ready", 1.0f, false, true, 0}, {"no instance", 1.0f, true, false, 0}};
    for (const auto& c : cases) {
        // The list is emptied for each row because the same crate and services are used
        // throughout; draws from an earlier row would otherwise be counted again.
        mServices.mDrawn.clear();
        crate->mModelInstance = c.mInstance ? &instance : nullptr;
        crate->mFadeAlpha = c.mFade;
        // The bit is set as well as cleared, since the row before may have left the crate unready.
        // The rows can then be reordered freely.
        if (c.mReady)
            crate->mTransform->mFlag2 |= tPropFlags::FLAG2_PHYSICS_CREATED;
        else
            crate->mTransform->mFlag2 &= ~tPropFlags::FLAG2_PHYSICS_CREATED;
        crate->RenderPasses(nullptr, 1, 0.1f);
        ASSERT_EQ(mServices.mDrawn.size(), c.mDraws) << c.mCase;
        if (c.mDraws == 0) continue;
        EXPECT_EQ(mServices.mDrawn[0].first, &instance) << c.mCase;
        EXPECT_FLOAT_EQ(mServices.mDrawn[0].second.x, 16.0f) << c.mCase;
        EXPECT_FLOAT_EQ(mServices.mDrawn[0].second.z, 2.0f) << c.mCase;
    }
    crate->mModelInstance = nullptr;
}

TEST_F(DynamicPropTest, TheDrawnInstanceTakesTheFadeAndHidesInTheFaceOfAFollowedSubject) {
    cModel model;
    cTransModel instance(&model);
    cDynamicProp* crate = Make();
    crate->mModelInstance = &instance;
    // A half fade is used so that three results can be told apart: the prop's own fade, fully
    // hidden and fully shown.
    crate->mFadeAlpha = 0.5f;
    ASSERT_TRUE(crate->Render(nullptr, 1, 0.1f));
    EXPECT_FLOAT_EQ(instance.mFade, 0.5f) << "without a followed subject the fade alone";
    cGameActor subject(&Scene());
    mServices.mFollowed = &subject;
    const struct {
        COORD3 mAt;
        float mFade;
    } cases[] = {{COORD3(0.5f, 0.5f, 0.0f), 0.0f}, {COORD3(0.0f, 0.0f, 1.2f), 0.5f}};
    // The same crate goes from the near place to the far one. The second row gets 0.5 back, so
    // hiding changes the instance's fade for that frame and leaves the prop's own alpha as it was.
    for (const auto& c : cases) {
        crate->mTransform->mPosition = c.mAt;
        ASSERT_TRUE(crate->PrepareRender(0.1f, nullptr));
        EXPECT_FLOAT_EQ(instance.mFade, c.mFade) << c.mAt.x << " " << c.mAt.z;
    }
    // The subject and the instance are locals of this test, so the services and the prop drop
    // their pointers before TearDown runs.
    mServices.mFollowed = nullptr;
    crate->mModelInstance = nullptr;
}

TEST_F(DynamicPropTest, AnOwnerThatMovesItsChildrenTakesThemAlong) {
    cDynamicProp* owner = MakeWithObject(GAMEOBJECT_NONE, 2);
    cDynamicProp* child = Make();
    // The child sits in the second slot and the first stays empty, so the update has to step over
    // an empty slot to reach it.
    owner->GetExtension()->AttachProp(1, child);
    owner->mTransform->mPosition = COORD3(3.0f, 1.0f, -2.0f);
    // A game object that does not move its children leaves them.
    owner->Update(0.1f);
    // The owner stands at x = 3 and the child is still at 0, so being attached is not enough by
    // itself to be moved.
    EXPECT_FLOAT_EQ(child->mTransform->mPosition.x, 0.0f);
    // Without the hold locator in the model the child goes to the owner's position.
    static_cast<cTestGameObject*>(owner->GetExtension())->mMovesChildren = true;
    owner->Update(0.1f);
    EXPECT_FLOAT_EQ(child->mTransform->mPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(child->mTransform->mPosition.z, -2.0f);
    // A combo station places its children itself.
    cDynamicProp* station = MakeWithObject(GAMEOBJECT_COMBO_STATION, 1);
    static_cast<cTestGameObject*>(station->GetExtension())->mMovesChildren = true;
    cDynamicProp* ingredient = Make();
    station->GetExtension()->AttachProp(0, ingredient);
    station->mTransform->mPosition = COORD3(5.0f, 0.0f, 0.0f);
    station->Update(0.1f);
    EXPECT_FLOAT_EQ(ingredient->mTransform->mPosition.x, 0.0f);
}

TEST_F(DynamicPropTest, AttachedChildrenAreDrawnAtTheirOwnersMatrix) {
    cDynamicProp* owner = MakeWithObject(GAMEOBJECT_NONE, 1);
    cDynamicProp* child = Make();
    owner->GetExtension()->AttachProp(0, child);
    owner->mTransform->mPosition = COORD3(2.0f, 0.0f, 7.0f);
    // Nothing has updated the owner since it was moved, so the child's new place comes from the
    // render itself. Render therefore writes to the transforms of attached children.
    ASSERT_TRUE(owner->Render(nullptr, 1, 0.1f));
    // Without the locator in the model the child is drawn at the owner's world matrix.
    EXPECT_FLOAT_EQ(child->mTransform->mPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(child->mTransform->mPosition.z, 7.0f);
    // A hidden child is not drawn.
    child->SetVisible(false);
    owner->mTransform->mPosition = COORD3(4.0f, 0.0f, 0.0f);
    owner->Render(nullptr, 1, 0.1f);
    // The owner has moved on to x = 4 and the child still reads 2, the place of its last draw. A
    // hidden child is passed over before its transform is written.
    EXPECT_FLOAT_EQ(child->mTransform->mPosition.x, 2.0f);
    // Nor is one on an actor that is not shown.
    cGameActor actor(&Scene());
    actor.mDormant = true;
    cTestGameObject held(child);
    // The child gets a game object of its own here because its parent link is where the draw looks
    // for the actor. The child is made visible again just before, so the dormant actor is the one
    // reason left for refusing.
    held.mParentLink.mParent.SetActor(&actor);
    child->SetExtension(&held);
    child->SetVisible(true);
    EXPECT_FALSE(child->RenderAttached(owner->GetWorldMatrix(), 5));
    // The object is a local of this test, so the link is cut before it is destroyed; TearDown
    // would come too late for that.
    child->SetExtension(nullptr);
}

// ---- Use scoring ----

class UseScoreTest : public DynamicPropTest {
protected:
    // The base fixture is set up first because the actor needs its scene. The item has a reach of
    // 2 and an angle of 45 degrees, the numbers that the expected scores are worked out from.
    void SetUp() override {
        DynamicPropTest::SetUp();
        mItem = std::make_unique<cQueryItem>(ITEM_QUERY_DOOR);
        mItem->mInteractDistance = 2.0f;
        mItem->mPlayerInteractVisionAngle = 45.0f;
        mActor = std::make_unique<cGameActor>(&Scene());
        mActor->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mActor->SetHeading(0.0f);  // facing +z
    }
    // The actor leaves before the base fixture takes the manager down. The item is a member, so it
    // outlives the props that point to it.
    void TearDown() override {
        mActor.reset();
        DynamicPropTest::TearDown();
    }
    std::unique_ptr<cQueryItem> mItem;
    std::unique_ptr<cGameActor> mActor;
};

// In reach the score is the distance itself. Beyond it the score is negative: minus 0.1, less half
// the distance past the reach. At 3 that is -0.1 - 0.5 = -0.6, at 6 it is -0.1 - 2 = -2.1, and at
// exactly 2 it is -0.1, so the edge already counts as beyond.
TEST_F(UseScoreTest, ScoresByDistanceReachAndAngle) {
    cDynamicProp* prop = Make(mItem.get());
    const COORD3 from(0.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mName;
        COORD3 mTarget;
        float mScore;
    };
    const tCase cases[] = {
        {"beyond reach", COORD3(0.0f, 0.0f, 3.0f), -0.6f},
        {"far beyond reach", COORD3(0.0f, 0.0f, 6.0f), -2.1f},
        {"at the reach", COORD3(0.0f, 0.0f, 2.0f), -0.1f},
        {"in reach ahead", COORD3(0.0f, 0.0f, 1.5f), 1.5f},
        {"in reach within the angle", COORD3(0.5f, 0.0f, 1.0f), std::sqrt(1.25f)},
        {"in reach behind", COORD3(0.0f, 0.0f, -1.5f), cDynamicProp::UNUSABLE_SCORE},
        {"in reach to the side", COORD3(1.5f, 0.0f, 0.0f), cDynamicProp::UNUSABLE_SCORE},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // The point (0.5, 0, 1) lies about 26.6 degrees off the facing and is accepted, so the
        // item's 45 degrees are allowed on each side. The points at 90 and 180 degrees are within
        // reach but still unusable.
        EXPECT_NEAR(prop->GetUseScore(*mActor, from, c.mTarget), c.mScore, 1e-5f);
    }
    // A held prop is not used, unless it is used where it stands.
    mServices.mHeld = prop;
    // The same target scored 1.5 in the table above, so being held is what makes it unusable now.
    EXPECT_FLOAT_EQ(prop->GetUseScore(*mActor, from, COORD3(0.0f, 0.0f, 1.5f)), cDynamicProp::UNUSABLE_SCORE);
    auto pushable = std::make_unique<cQueryItem>(ITEM_QUERY_PUSHABLE);
    pushable->mInteractDistance = 2.0f;
    pushable->mPlayerInteractVisionAngle = 45.0f;
    // The prop is still marked as held; just its definition changes. The pushable query lifts the
    // refusal, and the score is the plain distance again.
    prop->SetItemDefinition(pushable.get());
    EXPECT_FLOAT_EQ(prop->GetUseScore(*mActor, from, COORD3(0.0f, 0.0f, 1.5f)), 1.5f);
}

// A door's reach is tested over real doors (door_test.cpp).
TEST_F(UseScoreTest, UseArcOfThePropLimitsTheActorsSide) {
    cDynamicProp* prop = Make(mItem.get());
    prop->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    // The arc 0..90 degrees: the actor must stand between the prop's +z and +x.
    mItem->mPropInteractSectorAngleMin = 0.0f;
    mItem->mPropInteractSectorAngleMax = 90.0f;
    // Angles run from the prop's +z towards its +x. The actor at (1, 1) stands at 45 degrees,
    // inside the arc, and the one at (-1, -1) at 225 degrees, outside it.
    mActor->SetPosition(COORD3(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(prop->IsInUseAngle(*mActor));
    mActor->SetPosition(COORD3(-1.0f, 0.0f, -1.0f));
    EXPECT_FALSE(prop->IsInUseAngle(*mActor));
    // An actor straight along +x or -z stands on the lower edge of 90..180 or 180..270 degrees: inside.
    for (const auto& [low, position] :
         {std::pair{90.0f, COORD3(1.0f, 0.0f, 0.0f)}, std::pair{180.0f, COORD3(0.0f, 0.0f, -1.0f)}}) {
        // With +x at 90 degrees and -z at 180, each actor stands exactly on the lower limit, so
        // the comparison there has to include the limit itself.
        mItem->mPropInteractSectorAngleMin = low;
        mItem->mPropInteractSectorAngleMax = low + 90.0f;
        mActor->SetPosition(position);
        EXPECT_TRUE(prop->IsInUseAngle(*mActor)) << low;
    }
    // An arc that wraps past 2 pi: 270..45 degrees.
    mItem->mPropInteractSectorAngleMin = 270.0f;
    mItem->mPropInteractSectorAngleMax = 45.0f;
    // This actor stands at about 281 degrees, past the lower limit of 270. The next one stands at
    // about 101, between 45 and 270, and is refused. When the lower limit is the larger number,
    // the arc runs through 0.
    mActor->SetPosition(COORD3(-1.0f, 0.0f, 0.2f));
    EXPECT_TRUE(prop->IsInUseAngle(*mActor));
    mActor->SetPosition(COORD3(1.0f, 0.0f, -0.2f));
    EXPECT_FALSE(prop->IsInUseAngle(*mActor));
    // Two equal angles accept every direction.
    mItem->mPropInteractSectorAngleMin = 30.0f;
    // The limits differ by 0.0001 degrees and still count as equal. The actor is left at about 101
    // degrees, far from 30, so an arc read literally would refuse it.
    mItem->mPropInteractSectorAngleMax = 30.0f + 0.0001f;
    EXPECT_TRUE(prop->IsInUseAngle(*mActor));
    // A turned prop turns its arc: 0..90 seen from a prop turned half round faces -z.
    mItem->mPropInteractSectorAngleMin = 0.0f;
    mItem->mPropInteractSectorAngleMax = 90.0f;
    // The actor at (-1, -1) stands at 225 degrees in the world. Less the prop's half turn of 180
    // that is 45, inside 0 to 90. The same place was refused before the prop was turned.
    prop->mTransform->mRotation = QUAT(0.0f, 1.0f, 0.0f, 0.0f);
    mActor->SetPosition(COORD3(-1.0f, 0.0f, -1.0f));
    EXPECT_TRUE(prop->IsInUseAngle(*mActor));
    // Without an item nothing is in reach.
    prop->SetItemDefinition(nullptr);
    EXPECT_FALSE(prop->IsInUseAngle(*mActor));
    EXPECT_FLOAT_EQ(prop->GetUseDistance(mActor.get()), 0.0f);
}

TEST_F(DynamicPropTest, AudioEmitterIsMadeFromTheItemAndFollowsTheProp) {
    auto item = MakeItem<cPhysicsItem>("Jukebox");
    item->mAudioActionBits = 0x105;
    // The count of live emitters is kept for the whole process, so the test compares with the
    // number at its start and does not expect 0.
    const int32_t live = cPropAudioEmitter::GetLiveCount();
    cDynamicProp* prop = Make(item.get());
    cPropAudioEmitter* emitter = prop->GetAudioEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetFlags(), 0x105u);
    EXPECT_TRUE(emitter->IsStarted());
    // Starting the audio a second time must keep the emitter the prop already has. A new one here
    // would replace or leak the first.
    prop->StartAudio();
    EXPECT_EQ(prop->GetAudioEmitter(), emitter);
    prop->SetHidden(true, &Scene(), 1);
    EXPECT_TRUE(emitter->IsHidden());
    prop->SetHidden(false, &Scene(), 1);
    EXPECT_FALSE(emitter->IsHidden());
    // The reset destroys the emitter and does not merely stop it, which the live count shows. The
    // local pointer must not be used after this line.
    prop->ResetState();
    EXPECT_EQ(prop->GetAudioEmitter(), nullptr);
    EXPECT_EQ(cPropAudioEmitter::GetLiveCount(), live);
    // No room in the audio heap, or no item: no emitter.
    cPropAudioEmitter::SetFreeHeapBytes(1023);
    prop->StartAudio();
    EXPECT_EQ(prop->GetAudioEmitter(), nullptr);
    cPropAudioEmitter::SetFreeHeapBytes(1024);
    prop->StartAudio();
    EXPECT_NE(prop->GetAudioEmitter(), nullptr);
    // The figure belongs to the emitter class and not to this prop, so it is not left at 1024 for
    // the tests that follow. The prop made next has no item, and that is why it has no emitter.
    cPropAudioEmitter::SetFreeHeapBytes(-1);
    EXPECT_EQ(Make()->GetAudioEmitter(), nullptr);
    // Destroying the prop has to free its emitter too, without a reset beforehand; the count
    // returns to where it began.
    mManager->DestroyProp(prop->GetSlot());
    EXPECT_EQ(cPropAudioEmitter::GetLiveCount(), live);
}

TEST_F(DynamicPropTest, EffectSlotsComeFromTheItemsFourEntries) {
    auto item = MakeItem<cPhysicsItem>("Barrel");
    // One slot in the middle is filled and the rest are left alone, so an index that is off by one
    // reads an empty entry. An empty entry gives effect 0 and the locator name 0xFFFFFFFF.
    item->mPropEffects[2].mPyroEffect = 77;
    item->mPropEffects[2].mLocator = 16;
    item->mPropEffects[2].mLocatorIndex = 3;
    cDynamicProp* prop = Make(item.get());
    EXPECT_EQ(prop->GetEffectId(2), 77);
    EXPECT_EQ(prop->GetEffectLocatorType(2), 16);
    EXPECT_EQ(prop->GetEffectLocatorName(2), 3u);
    EXPECT_EQ(prop->GetEffectId(0), 0);
    EXPECT_EQ(prop->GetEffectLocatorName(0), 0xFFFFFFFFu);
}

TEST_F(DynamicPropTest, LeavingTheWorldWhileCarriedAsserts) {
    cDynamicProp* prop = Make();
    prop->mLightSet = 5;
    // The first call is the ordinary one and must raise no assert. It also shows what leaving
    // clears: the light set, the light blend and the instantiated bit.
    prop->Deinstantiate(&Scene(), 0, 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(prop->mLightSet, -1);
    EXPECT_FLOAT_EQ(prop->mLightBlend, -1.0f);
    EXPECT_EQ(prop->mTransform->mFlag2 & tPropFlags::FLAG2_INSTANTIATED, 0u);
    // The bit alone marks the prop as carried; no actor is needed. The count goes from 0 to 1, so
    // the assert belongs to this second call.
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_PARENT_IS_ACTOR;
    prop->Deinstantiate(&Scene(), 0, 0);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
}

// ---- The alternate-state prop and held references ----

TEST_F(DynamicPropTest, SwitchToAlternatePropSwapsInTheHiddenAlternate) {
    cDynamicProp* prop = Make(nullptr, 0x101);
    // With no alternate linked there is nothing to swap, and -1 is the answer for that. Callers
    // have to check for it before they use the result as an id.
    EXPECT_EQ(prop->SwitchToAlternateProp(), -1);
    cDynamicProp* alternate = Make(nullptr, 0x202);
    alternate->SetVisible(false);
    prop->SetLinked(alternate);
    prop->mTransform->mPosition = COORD3(4.0f, 5.0f, 6.0f);
    // While the two are linked, the update keeps the hidden alternate at the prop's position, so
    // it appears in the right place when it is swapped in.
    prop->Update(0.1f);
    EXPECT_FLOAT_EQ(alternate->mTransform->mPosition.x, 4.0f);
    // The launched flag is set on the prop alone, and the check below finds it on the alternate,
    // so a swap during a flight does not end the flight.
    prop->mTransform->mFlag |= cDynamicProp::FLAG_LAUNCHED;
    EXPECT_EQ(prop->SwitchToAlternateProp(), 0x202);
    EXPECT_EQ(alternate->IsHidden(), 0);
    EXPECT_EQ(prop->IsHidden(), 1);
    EXPECT_NE(alternate->mTransform->mFlag & cDynamicProp::FLAG_LAUNCHED, 0u);
    // The link is used up by the swap. A second call answers -1 as if there had never been an
    // alternate.
    EXPECT_EQ(prop->GetLinked(), nullptr);
    EXPECT_EQ(prop->SwitchToAlternateProp(), -1);
}

TEST_F(DynamicPropTest, HeldReferencesToReusedSlotsGoStale) {
    cDynamicProp* prop = Make(nullptr, 0x101);
    cDynamicProp* alternate = Make(nullptr, 0x202);
    const int32_t slot = alternate->GetSlot();
    prop->SetLinked(alternate);
    const tPropHandle handle = tPropHandle::Of(alternate);
    // The handle is checked while its prop is alive, so the null after the destruction is known to
    // come from the destruction.
    EXPECT_EQ(handle.Get(), alternate);
    ASSERT_TRUE(mManager->DestroyProp(slot));
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(prop->GetLinked(), nullptr);
    // The slot's next prop is another prop to every reference taken before.
    cDynamicProp* next = Make(nullptr, 0x303);
    // The rest of the test means something just when the new prop lands in the freed slot, so the
    // test stops here if it does not. A reference that kept the slot number alone would now find
    // the new prop.
    ASSERT_EQ(next->GetSlot(), slot);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(prop->GetLinked(), nullptr);
    EXPECT_EQ(prop->SwitchToAlternateProp(), -1);

    cGameActor actor(&Scene());
    prop->SetOwnerActor(&actor);
    cTestGameObject object(prop);
    // The actor is held in two places, the prop's owner reference and the object's parent link.
    // Each is checked before and after, because each keeps its own record of the actor's
    // generation.
    object.mParentLink.mParent.SetActor(&actor);
    prop->SetExtension(&object);
    EXPECT_EQ(prop->GetOwnerActor(), &actor);
    EXPECT_EQ(prop->GetParentAsActor(), &actor);
    // The actor's slot is given to another character.
    ++actor.mGeneration;
    // The actor's address has not changed and the actor still exists; the generation alone
    // differs. References therefore have to be compared by generation and not by address.
    EXPECT_EQ(prop->GetOwnerActor(), nullptr);
    EXPECT_EQ(prop->GetParentAsActor(), nullptr);
    prop->SetExtension(nullptr);
}

TEST_F(DynamicPropTest, ReferencesReadOnlyAsTheirKind) {
    cDynamicProp* prop = Make();
    cGameActor actor(&Scene());
    tObjectReference reference;
    EXPECT_EQ(reference.mKind, tObjectReference::KIND_NONE);
    reference.SetActor(&actor);
    EXPECT_EQ(reference.GetActor(), &actor);
    EXPECT_EQ(reference.GetProp(), nullptr);
    // A reference holds one kind at a time. Setting the prop replaces the actor, and asking for
    // the old kind gives null instead of reading the new value as the wrong type.
    reference.SetProp(prop);
    EXPECT_EQ(reference.mKind, tObjectReference::KIND_PROP);
    EXPECT_EQ(reference.GetProp(), prop);
    EXPECT_EQ(reference.GetActor(), nullptr);
    // A vehicle is held through its prop and read through the type query.
    cTestZombieTank tank(prop);
    // The tank becomes the prop's game object before the reference is taken, because the reference
    // finds it again through the prop. Without this line the query would have nothing to reach.
    prop->SetExtension(&tank);
    reference.SetGameObject(tObjectReference::KIND_VEHICLE, &tank);
    EXPECT_EQ(Address(reference.GetVehicle()), Address(static_cast<cTestVehicle*>(&tank)));
    EXPECT_EQ(reference.GetPushable(), nullptr);
    // The reference goes through a prop but its kind is a vehicle, so asking it for a prop gives
    // null. Code that wants the prop has to go by way of the vehicle.
    EXPECT_EQ(reference.GetProp(), nullptr);
    reference.Clear();
    EXPECT_EQ(reference.GetVehicle(), nullptr);
    prop->SetExtension(nullptr);
}

TEST_F(DynamicPropTest, VehicleBoneMatrixIsTheIdentityForMissingBones) {
    cDynamicProp* prop = Make();
    const MATRIX44 identity;
    // The elements are compared exactly, without a tolerance. That suits a matrix that is handed
    // back untouched and would be too strict for one that was calculated.
    auto isIdentity = [&](const MATRIX44& m) {
        for (int32_t i = 0; i < 16; ++i)
            if (m.m[i] != identity.m[i]) return false;
        return true;
    };
    // At this point the prop has no table of node indices at all, so the lookup has to check for
    // the table before it reads from it.
    EXPECT_TRUE(isIdentity(prop->GetVehicleBoneMatrix(0)));
    prop->mNodeIndices = new int16_t[cDynamicProp::NUM_VEHICLE_BONES];
    // An entry of -1 says that the model lacks that bone. With the whole table set to -1, an index
    // within the table and the indices -1 and 13 are all answered with the identity.
    for (int32_t i = 0; i < cDynamicProp::NUM_VEHICLE_BONES; ++i) prop->mNodeIndices[i] = -1;
    EXPECT_TRUE(isIdentity(prop->GetVehicleBoneMatrix(2)));
    EXPECT_TRUE(isIdentity(prop->GetVehicleBoneMatrix(-1)));
    EXPECT_TRUE(isIdentity(prop->GetVehicleBoneMatrix(13)));
}

// ---- The extension base ----

TEST_F(DynamicPropTest, AnimationSpeedIsANineBitSignedValue) {
    cDynamicProp* prop = Make();
    cTestGameObject object(prop);
    EXPECT_EQ(object.GetAnimationSpeed(), 100);
    object.SetAnimationSpeed(511);
    // Nine bits hold -256 to 255. The value 511 has all nine set and reads as -1, 256 has just the
    // sign bit and reads as -256, and 412 reads as 412 - 512 = -100.
    EXPECT_EQ(object.GetAnimationSpeed(), -1);
    object.SetAnimationSpeed(256);
    EXPECT_EQ(object.GetAnimationSpeed(), -256);
    object.SetAnimationSpeed(512 - 100);
    EXPECT_EQ(object.GetAnimationSpeed(), -100);
    // The value 512 needs a tenth bit. It is refused and the earlier -100 stays; cutting it to
    // nine bits would have given 0.
    object.SetAnimationSpeed(512);
    EXPECT_EQ(object.GetAnimationSpeed(), -100);
    object.SetAnimationSpeed(255);
    EXPECT_EQ(object.GetAnimationSpeed(), 255);
}

TEST_F(DynamicPropTest, ExtensionDefaults) {
    auto item = MakeItem<cPhysicsItem>("Crate");
    item->mDurability = 10.0f;
    cDynamicProp* prop = MakeWithObject(GAMEOBJECT_NONE, 0, item.get());
    cDynamicPropExtension& object = *prop->GetExtension();
    EXPECT_EQ(object.GetNetKind(), 2);
    EXPECT_EQ(object.GetNetSize(), 64);
    EXPECT_TRUE(object.CanChangeOwner());
    EXPECT_EQ(object.GetOwner(), prop);
    EXPECT_EQ(object.mStateFlags, 0);
    EXPECT_EQ(object.GetPhysicsObjectAt(5), nullptr);
    EXPECT_FLOAT_EQ(object.GetHeight(), 0.0f);

    prop->mDurability = 4.0f;
    // The fraction is the prop's current durability over the item's maximum, here 4 of 10. The
    // maximum is read from the item at each call, so changing the item later changes the answer.
    EXPECT_FLOAT_EQ(object.GetHealthFraction(), 0.4f);
    // Fire damage travels as the damage event every machine applies.
    static std::vector<float> sent;
    sent.clear();
    mWorld.Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
        if (event.mBroadcastType == cDynamicPropTakeDamageBroadcastEvent::TYPE)
            sent.push_back(static_cast<const cDynamicPropTakeDamageBroadcastEvent&>(event).mDamage);
    });
    object.OnFireDamage();
    // Just one event of 0.5 is expected. A handler that also sent a second event, or a different
    // amount, would fail the comparison of the whole list.
    EXPECT_EQ(sent, std::vector<float>{0.5f});
    // A held prop takes no fire damage.
    cGameActor actor(&Scene());
    object.mParentLink.mParent.SetActor(&actor);
    object.OnFireDamage();
    // The list still has the one entry from before the actor was set, so the second call sent
    // nothing.
    EXPECT_EQ(sent.size(), 1u);
    mWorld.Broadcasts().SetSendObserver(nullptr);
    // A maximum of 0 counts as whole.
    item->mDurability = 0.0f;
    EXPECT_FLOAT_EQ(object.GetHealthFraction(), 1.0f);
    TearDownObject(prop);
}

TEST_F(DynamicPropTest, NetworkInfoFromAPeerIsAcceptedOnlyWithinRange) {
    auto item = MakeItem<cPhysicsItem>("Crate");
    item->mDurability = 10.0f;
    cDynamicProp* prop = MakeWithObject(GAMEOBJECT_NONE, 0, item.get());
    cDynamicPropExtension& object = *prop->GetExtension();
    // The prop starts from values that none of the refused rows carry, so a partly applied row
    // would be noticed.
    prop->mDurability = 5.0f;
    prop->mUses = 2.0f;
    prop->mAttachLocatorName = 3;
    cDynamicPropExtension::tNetworkInfo info;
    object.FillNetworkInfo(info);
    EXPECT_FLOAT_EQ(info.mHealth, 5.0f);
    EXPECT_FLOAT_EQ(info.mUses, 2.0f);
    EXPECT_EQ(info.mAttachLocatorName, 3u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows hold health, uses and locator name. Health must be a finite number from 0 to the
    // item's maximum of 10, and uses must be a number that is not negative. Not-a-number needs a
    // check of its own, since it compares false with both limits.
    const cDynamicPropExtension::tNetworkInfo refused[] = {
        {nan, 1.0f, 7}, {inf, 1.0f, 7}, {-0.5f, 1.0f, 7}, {10.5f, 1.0f, 7}, {4.0f, nan, 7}, {4.0f, -1.0f, 7},
    };
    for (const auto& r : refused) {
        // The rows with bad uses carry a valid health of 4 and still leave the durability at 5, so
        // everything is checked before anything is written.
        EXPECT_FALSE(object.ApplyNetworkInfo(r));
        EXPECT_FLOAT_EQ(prop->mDurability, 5.0f);
        EXPECT_EQ(prop->mAttachLocatorName, 3u);
    }
    // Health of exactly 10 equals the maximum and is accepted, so the upper limit is part of the
    // range.
    EXPECT_TRUE(object.ApplyNetworkInfo({10.0f, 1.0f, 7}));
    EXPECT_FLOAT_EQ(prop->mDurability, 10.0f);
    EXPECT_FLOAT_EQ(prop->mUses, 1.0f);
    EXPECT_EQ(prop->mAttachLocatorName, 7u);
    TearDownObject(prop);
}

// ---- The attachment list ----

std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words, uint8_t count) {
    std::vector<uint8_t> bytes{count};
    for (uint32_t w : words)
        for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

// The bytes are taken by value because the stream wants a pointer it may write through; the copy
// lives as long as the stream does. The cursor is handed back even when the read fails.
bool Read(cDynamicPropExtension& object, std::vector<uint8_t> bytes, uint32_t* end = nullptr) {
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    const bool ok = object.SerializeChildren(stream, cursor, 0);
    if (end != nullptr) *end = cursor;
    return ok;
}

TEST_F(DynamicPropTest, SerializeChildrenWritesACountThenIdAndLocatorOfEachChild) {
    cDynamicProp* owner = MakeWithObject(GAMEOBJECT_NONE, 5, nullptr, 0x10);
    auto& object = static_cast<cTestGameObject&>(*owner->GetExtension());
    uint8_t buffer[64] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(object.SerializeChildren(writer, cursor, 0));
    // An owner without children still writes its count, so the reader always finds one byte to
    // start from.
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(buffer[0], 0);

    cDynamicProp* a = Make(nullptr, 0x11);
    cDynamicProp* b = Make(nullptr, 0x12);
    a->mAttachLocatorName = 1;
    b->mAttachLocatorName = 4;
    // Slots 1 and 4 are used, with gaps between them. Empty slots write nothing, so a child's slot
    // number is not carried by the stream.
    object.AttachProp(1, a);
    object.AttachProp(4, b);
    cGameActor actor(&Scene());
    object.mSlots[2].mChild.SetActor(&actor);  // not a prop: not in the list
    // The cursor goes back to 0 and the second list is written over the first in the same buffer.
    cursor = 0;
    ASSERT_TRUE(object.SerializeChildren(writer, cursor, 0));
    // Two children take 1 + 2 * 8 = 17 bytes. The count is 2 and not 3, so the slot holding the
    // actor is left out of the count as well as out of the entries.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + cursor), Bytes({0x11, 1, 0x12, 4}, 2));

    // Read back by a fresh owner: the children attach at the weapon attachment locator.
    cDynamicProp* reader = MakeWithObject(GAMEOBJECT_NONE, 5, nullptr, 0x20);
    // The children have to leave the first owner, because a list that names a child of another
    // owner is refused.
    object.DetachProp(1);
    object.DetachProp(4);
    // The name is cleared so that the 1 found after reading must have come from the stream.
    a->mAttachLocatorName = 0;
    uint32_t end = 0;
    ASSERT_TRUE(Read(*reader->GetExtension(), std::vector<uint8_t>(buffer, buffer + cursor), &end));
    EXPECT_EQ(end, cursor);
    EXPECT_EQ(a->mAttachLocatorType, LOCATORTYPE_WEAPON_ATTACHMENT_POSITION);
    EXPECT_EQ(a->mAttachLocatorName, 1u);
    EXPECT_EQ(b->mAttachLocatorName, 4u);
    // The list holds the two attachments made by reading, under the reader's id 0x20. The direct
    // AttachProp calls above left no entry, so the notice is sent by the reading and not by
    // AttachProp itself.
    const std::vector<std::pair<int32_t, int32_t>> attached = {{0x20, 0x11}, {0x20, 0x12}};
    EXPECT_EQ(mServices.mAttached, attached);
    TearDownObject(owner);
    TearDownObject(reader);
}

TEST_F(DynamicPropTest, SerializeChildrenRefusesBadListsBeforeAttachingAny) {
    cDynamicProp* owner = MakeWithObject(GAMEOBJECT_NONE, 2, nullptr, 0x10);
    cDynamicProp* elsewhere = MakeWithObject(GAMEOBJECT_NONE, 1, nullptr, 0x30);
    cDynamicProp* a = Make(nullptr, 0x11);
    cDynamicProp* held = Make(nullptr, 0x12);
    // This gives the prop 0x12 another owner, which the case naming it below depends on.
    elsewhere->GetExtension()->AttachProp(0, held);
    struct tCase {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    // Most rows begin with a good entry, 0x11 at locator 1, and go wrong later. Code that attached
    // children while reading would already have attached that one when it met the fault.
    const tCase cases[] = {
        {"more children than slots", Bytes({0x11, 1, 0x11, 1, 0x11, 1}, 3)},
        {"a short stream", Bytes({0x11, 1, 0x11}, 2)},
        {"no count", {}},
        {"the owner itself", Bytes({0x11, 1, 0x10, 2}, 2)},
        {"the same child twice", Bytes({0x11, 1, 0x11, 2}, 2)},
        {"a child of another owner", Bytes({0x11, 1, 0x12, 2}, 2)},
        {"the id for none", Bytes({0x11, 1, 0xFFFFFFFFu, 2}, 2)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        EXPECT_FALSE(Read(*owner->GetExtension(), c.mBytes));
        // The same owner and child serve for all rows, so a child attached by mistake would also
        // disturb the rows after it. No notice and an unchanged locator type show that the list
        // was given up whole.
        EXPECT_TRUE(mServices.mAttached.empty());
        EXPECT_EQ(a->mAttachLocatorType, 0);
    }
    // A prop that holds the owner cannot become its child.
    cDynamicProp* holder = MakeWithObject(GAMEOBJECT_NONE, 1, nullptr, 0x40);
    holder->GetExtension()->AttachProp(0, owner);
    // The entry is well formed and 0x40 exists, but attaching it would make a ring: each prop
    // would hold the other. Walking from owner to child would then have no end.
    EXPECT_FALSE(Read(*owner->GetExtension(), Bytes({0x40, 1}, 1)));
    EXPECT_TRUE(mServices.mAttached.empty());
    holder->GetExtension()->DetachProp(0);
    // A child that is not here is passed over.
    EXPECT_TRUE(Read(*owner->GetExtension(), Bytes({0x99, 3, 0x11, 2}, 2)));
    EXPECT_EQ(mServices.mAttached.size(), 1u);
    EXPECT_EQ(a->mAttachLocatorName, 2u);
    TearDownObject(owner);
    TearDownObject(elsewhere);
}

TEST_F(DynamicPropTest, SerializeChildrenWithTooManySlotsAsserts) {
    // The count is written in one byte, which reaches 255. With 256 slots a full list could not be
    // counted, so the call refuses before it looks at how many slots are in use.
    cDynamicProp* owner = MakeWithObject(GAMEOBJECT_NONE, 256);
    uint8_t buffer[8] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    EXPECT_FALSE(owner->GetExtension()->SerializeChildren(writer, cursor, 0));
    EXPECT_TRUE(cAssertRecorder::Saw("max_children < 256"));
    // Nothing was written and the cursor did not move, so whatever is written next starts where
    // this list would have begun.
    EXPECT_EQ(cursor, 0u);
    TearDownObject(owner);
}

TEST_F(DynamicPropTest, NotifyChildrenHandsEveryChildPropItsOwnersScene) {
    cDynamicProp* owner = MakeWithObject(GAMEOBJECT_NONE, 3, nullptr, 0x10);
    cDynamicProp* child = Make(nullptr, 0x11);
    owner->GetExtension()->AttachProp(2, child);
    // The scene is cleared so that the child has to receive it from the call; it would otherwise
    // have had the owner's scene since it was made.
    child->mScene = nullptr;
    // The answer is 3 although there is one child, so it must not be read as the number of
    // children.
    EXPECT_EQ(owner->GetExtension()->NotifyChildren(), 3);
    EXPECT_EQ(child->mScene, owner->mScene);
    // Clearing the links empties the slots without destroying the props: the child stays in the
    // manager and is destroyed with it.
    owner->GetExtension()->ClearLinks();
    EXPECT_EQ(static_cast<cTestGameObject*>(owner->GetExtension())->mSlots[2].mChild.GetProp(), nullptr);
    TearDownObject(owner);
}

}  // namespace
